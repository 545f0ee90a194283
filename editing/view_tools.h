// The view tools of the action table: pan (51), zoom in and out (52, 53),
// extents (54) and information (55). They change the model-to-view matrix of
// the current view kind's pair in Document.viewTransforms (plan, elevation,
// schedule, criteria chart, presentation page) and the current GL matrix, and
// make no transaction. Any other view kind is left alone.
#pragma once

// Handlers of vlPerformAction; all input from the document.
int vlPanTool();
// Zoom in (action 52) or out (53): a click scales by 1/0.9 or 0.9 about the
// clicked point; a box fits nine tenths of the window (in) or shrinks the
// window into nine tenths of the box (out). A box or window that gives no
// finite positive factor leaves the view as it was (text 183).
int vlZoomTool();
// Fits the view to what it shows: the selection first in the plan and the
// schedule. Nothing to fit: text 183 and the view unchanged.
int vlExtentsTool();
int vlInformationTool();
