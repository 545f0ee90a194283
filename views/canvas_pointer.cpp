// Mouse events of the 2-D canvases as pointer events (see canvas_pointer.h).
#include "views/canvas_pointer.h"

#include <GL/gl.h>
#include <wx/glcanvas.h>
#include <wx/utils.h>

#include "app/bridge.h"
#include "editing/action.h"
#include "model/document.h"

Vector kvPlanPan(const Vector &span, bool control, bool shift, int rotation) {
  return Vector{span.x * 0.1 * (control ? (rotation > 0 ? -1 : 1) : 0),
                span.y * 0.1 * (shift ? (rotation > 0 ? 1 : -1) : 0), 0, 0};
}

void kvForwardCanvasMouse(wxGLCanvas *canvas, wxMouseEvent &event, int viewKind, kvPanDrag panDrag) {
  Document *d = vlVelor;
  if (!d || d->currentAction == 0) return;
  const int32_t savedViewKind = d->viewKind;
  const bool wasDragging = d->phase == 1;
  d->viewKind = viewKind;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int x = event.GetX(), y = viewport[3] - event.GetY();

  if (event.LeftDown() || event.ButtonDClick()) {
    vlPointerEvent(x, y, vlPhasePress);
  } else if (event.Dragging() && event.LeftIsDown() && (d->phase == 0 || d->phase == 1)) {
    vlPointerEvent(x, y, vlPhaseDrag);
    canvas->Refresh(false);
  } else if (event.LeftUp() && (d->phase == 0 || d->phase == 1)) {
    vlPointerEvent(x, y, vlPhaseRelease);
  } else if (event.GetEventType() == wxEVT_MOUSEWHEEL && event.GetWheelRotation() != 0) {
    const bool control = wxGetKeyState(WXK_CONTROL), shift = wxGetKeyState(WXK_SHIFT);
    const int rotation = event.GetWheelRotation();
    // The wheel borrows the zoom or pan tool: the tool in hand and the drag
    // vector are given back whatever the borrowed tool did.
    const int32_t action = d->currentAction;
    const Vector drag = d->drag;
    if (!control && !shift) {
      d->currentAction = rotation < 0 ? 52 : 53;
      vlPointerEvent(x, y, vlPhasePress);
      vlPointerEvent(x, y, vlPhaseDrag);
      vlPointerEvent(x, y, vlPhaseRelease);
    } else {
      Vector a, b, span;
      vlUnprojectPoint(&a, 0, 0, 0);
      vlUnprojectPoint(&b, viewport[2], viewport[3], 0);
      kwSubtractVectors(&span, &b, &a);
      Vector moved = panDrag(span, control, shift, rotation);
      moved.w = drag.w;
      d->drag = moved;
      d->currentAction = 51;
      vlPointerEvent(x, y, vlPhaseRelease);
    }
    if (vlVelor) {
      vlVelor->currentAction = action;
      vlVelor->drag = drag;
    }
  } else if (event.Entering() && d->phase == 3) {
    canvas->SetFocus();
  } else if (event.Leaving()) {
    if (d->phase == 1) vlPointerEvent(x, y, vlPhaseRelease);
  } else {
    vlPointerEvent(x, y, vlPhaseHover);
  }
  // The drag feedback is part of the paint: a drag that ended repaints so
  // that its dashed line or rectangle goes.
  if (wasDragging && vlVelor && vlVelor->phase != 1) canvas->Refresh(false);
  if (vlVelor) vlVelor->viewKind = savedViewKind;
}
