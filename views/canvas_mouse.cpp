// The canvases' mouse road (see canvas_mouse.h).
#include "views/canvas_mouse.h"

#include <GL/gl.h>
#include <wx/glcanvas.h>
#include <wx/utils.h>

#include "app/bridge.h"
#include "editing/action.h"
#include "model/document.h"

void kvRouteCanvasMouse(wxGLCanvas *canvas, wxMouseEvent &event, int viewKind) {
  Document *d = vlVelor;
  if (!d || d->currentAction == 0) return;
  const int32_t savedKind = d->viewKind;
  const bool wasDragging = d->phase == 1;
  d->viewKind = viewKind;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // wxWidgets counts y down from the top, the engine up from the bottom: in a viewport 600 high,
  // an event at 100 becomes 500.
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
    if (!control && !shift) {
      const int32_t action = d->currentAction;
      // The plain wheel borrows action 52 or 53 and plays a whole press, drag and release at the
      // pointer, then gives the former action back.
      d->currentAction = rotation < 0 ? 52 : 53;
      vlPointerEvent(x, y, vlPhasePress);
      vlPointerEvent(x, y, vlPhaseDrag);
      vlPointerEvent(x, y, vlPhaseRelease);
      // The global is read again after the pointer events, so nothing is written back if no
      // document is left.
      if (vlVelor) vlVelor->currentAction = action;
    } else {
      Vector a, b;
      vlUnprojectPoint(&a, 0, 0, 0);
      vlUnprojectPoint(&b, viewport[2], viewport[3], 0);
      const Vector drag = d->drag;
      // With the corners 8 by 6 apart and the wheel turned forward, Ctrl gives x = -0.8 and Shift
      // gives y = 0.6. A key that is not held contributes 0, and both together pan diagonally.
      d->drag.x = (b.x - a.x) * 0.1 * (control ? (rotation > 0 ? -1 : 1) : 0);
      d->drag.y = (b.y - a.y) * 0.1 * (shift ? (rotation > 0 ? 1 : -1) : 0);
      d->drag.z = 0;
      const int32_t action = d->currentAction;
      // Action 51 gets a release alone, as the drag vector is already set above; the press and
      // drag of a real pan are not needed.
      d->currentAction = 51;
      vlPointerEvent(x, y, vlPhaseRelease);
      if (vlVelor) {
        vlVelor->currentAction = action;
        vlVelor->drag = drag;
      }
    }
  } else if (event.Entering() && d->phase == 3) {
    canvas->SetFocus();
  } else if (event.Leaving()) {
    if (d->phase == 1) vlPointerEvent(x, y, vlPhaseRelease);
  } else {
    vlPointerEvent(x, y, vlPhaseHover);
  }
  if (wasDragging && vlVelor && vlVelor->phase != 1) canvas->Refresh(false);
  if (vlVelor) vlVelor->viewKind = savedKind;
}
