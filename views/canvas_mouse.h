// The mouse road shared by the OpenGL canvases whose tools live in the
// editing engine (plan, Gantt schedule, criteria chart): press, drag and
// release of the left button, the wheel's zoom (actions 52 and 53) and, with
// Ctrl or Shift, pan by a tenth of the view (action 51), focus on entering,
// hover otherwise, and a release when a drag leaves the canvas.
#pragma once

class wxGLCanvas;
class wxMouseEvent;

// Passes the event to vlPointerEvent with Document.viewKind set to
// `viewKind` for the duration (window y measured from the bottom of the
// current GL viewport); the canvas's context must be current and hold the
// canvas's matrices. Nothing when the current action is 0. A drag that ended
// repaints the canvas so that its feedback goes.
void kvRouteCanvasMouse(wxGLCanvas *canvas, wxMouseEvent &event, int viewKind);
