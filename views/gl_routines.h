// Plain OpenGL helpers shared by the views and the charts: arcs, ellipses and
// circles in window pixels and the drag feedback. The projections between model
// and window (vlProjectPoint, vlUnprojectPoint) and the matrix helpers
// (vlGlTranslate, vlGlScale) are bridge functions, declared in app/bridge.h.
// All work on the GL context that is current.
#pragma once

// Arc of the ellipse (cx, cy, rx, ry) from `startAngle` to `endAngle`
// (radians) in `steps` spans: a line strip when mode is GL_LINE, else a
// triangle fan from the centre in the current polygon mode.
void vlDrawArc(int cx, int cy, int rx, int ry, double startAngle, double endAngle, int steps, int mode);

// Closed ellipse of `steps` vertices in polygon mode `mode` (left set).
void vlDrawEllipse(int cx, int cy, int rx, int ry, int steps, int mode);
void vlDrawCircle(int cx, int cy, int r, int steps, int mode);

// Dashed line (actions 37, 47, 49, 51) or rectangle (50, 52, 53) between the
// press point and the pointer, projected with the given matrices; nothing
// for other actions. Leaves line width 1, stipple off, colour (0, 0.8, 0.8).
void vlDrawDragFeedback(const double modelview[16], const double projection[16], const int viewport[4]);

// Drawing in window pixels over a view: saves the projection and modelview
// matrices and loads a projection of the width x height window in pixels, the
// origin at the bottom left (at the top left when `yDown`), with an identity
// modelview. kvPopPixelProjection restores both and leaves the modelview
// matrix current.
void kvPushPixelProjection(int width, int height, bool yDown = false);
void kvPopPixelProjection();

// The marker of what a drag on a chart picked, at window point (x, y), in
// colour (1, 0.5, 0.1): hit kind 0 a small circle with its diagonals, 1 a
// square, 2 a bow tie, 5 a cross in a square; nothing for other kinds.
// Leaves line width 1 and polygon mode fill.
void vlDrawPickMarker(int hitKind, double x, double y);
