// The mouse of the plan, elevation, schedule and criteria canvases as pointer events of the
// editing engine: press, drag, release and hover go to vlPointerEvent with
// the point measured from the bottom, the wheel zooms (actions 52 and 53) or,
// with Ctrl or Shift, pans (action 51) by a tenth of the view's span. The
// document's view kind, and for the wheel its action and drag vector, are
// put back when the event is done.
#pragma once

#include <wx/event.h>

#include "geometry/vector.h"

class wxGLCanvas;

// The drag vector of a wheel pan: `span` is the model vector from the view's
// bottom-left to its top-right corner, `rotation` the wheel's.
using kvPanDrag = Vector (*)(const Vector &span, bool control, bool shift, int rotation);

// The pan of the plan and the charts drawn like it: across with Ctrl, up and
// down with Shift, a tenth of the span against the wheel's turn.
Vector kvPlanPan(const Vector &span, bool control, bool shift, int rotation);

// Forwards one mouse event of `canvas`, whose GL context the caller has made
// current, as view kind `viewKind`. Nothing when no action is current.
void kvForwardCanvasMouse(wxGLCanvas *canvas, wxMouseEvent &event, int viewKind, kvPanDrag panDrag);
