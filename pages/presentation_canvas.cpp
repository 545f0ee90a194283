// The presentation page (see presentation_canvas.h).
#include "pages/presentation_canvas.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/application.h"
#include "editing/action.h"
#include "geometry/matrix.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "views/page_dc.h"
#include "views/scene/overlays.h"
#include "views/scene/page_drawing.h"

wxBEGIN_EVENT_TABLE(kvPresentationCanvas, wxPanel)
  EVT_PAINT(kvPresentationCanvas::OnPaint)
  EVT_ERASE_BACKGROUND(kvPresentationCanvas::OnEraseBackground)
  EVT_LEFT_DOWN(kvPresentationCanvas::OnMouse)
  EVT_LEFT_UP(kvPresentationCanvas::OnMouse)
  EVT_MIDDLE_DOWN(kvPresentationCanvas::OnMouse)
  EVT_MIDDLE_UP(kvPresentationCanvas::OnMouse)
  EVT_RIGHT_DOWN(kvPresentationCanvas::OnMouse)
  EVT_RIGHT_UP(kvPresentationCanvas::OnMouse)
  EVT_MOTION(kvPresentationCanvas::OnMouse)
  EVT_LEFT_DCLICK(kvPresentationCanvas::OnMouse)
  EVT_MIDDLE_DCLICK(kvPresentationCanvas::OnMouse)
  EVT_RIGHT_DCLICK(kvPresentationCanvas::OnMouse)
  EVT_LEAVE_WINDOW(kvPresentationCanvas::OnMouse)
  EVT_ENTER_WINDOW(kvPresentationCanvas::OnMouse)
  EVT_MOUSEWHEEL(kvPresentationCanvas::OnMouse)
wxEND_EVENT_TABLE()

wxWindow *kvNewPresentationCanvas(wxWindow *parent, int id) { return new kvPresentationCanvas(parent, id); }

kvPresentationCanvas::kvPresentationCanvas(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel") {
  // The paint clears the ground itself, as the buffered device context needs.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (vlDefaultLanguage == 1) SetLayoutDirection(wxLayout_LeftToRight);  // a sheet is never mirrored
  // Each time the page comes into view its first paint looks for the sheet.
  Bind(wxEVT_SHOW, [this](wxShowEvent &event) {
    event.Skip();
    if (event.IsShown()) placeSheet = true;
  });
}

bool kvPlaceSheetInView(int width, int height) {
  Document *d = vlVelor;
  if (!d || width <= 0 || height <= 0) return false;
  Matrix *pair = d->viewTransforms[vlPresentationTransform];
  double w = 0, h = 0;
  vlPaperSize(vlDefaultPresentationFormat, &w, &h);
  if (vlDefaultPresentationOrientation == 1) std::swap(w, h);
  if (!(w > 0 && h > 0)) return false;
  // The sheet and its shadow (a fiftieth of the sheet's width across and
  // down) in window pixels.
  Vector o{0, 0, 0, 1}, p{w, h, 0, 1};
  kwTransformVector(&o, &pair[0]);
  kwTransformVector(&p, &pair[0]);
  const double shadow = std::fabs(p.x - o.x) / 50;
  const double left = std::min(o.x, p.x), right = std::max(o.x, p.x) + shadow;
  const double top = std::min(o.y, p.y), bottom = std::max(o.y, p.y) + shadow;
  if (!std::isfinite(left + right + top + bottom)) return false;
  if (right > 0 && left < width && bottom > 0 && top < height) return false;  // some of it shows
  // Fitted with a margin of a twentieth of the page, centred, y upward.
  const double margin = std::min(width, height) / 20.0;
  const double scale = std::min((width - 2 * margin) / (w + w / 50), (height - 2 * margin) / (h + w / 50));
  if (!(scale > 0)) return false;
  Matrix fitted;
  kwScaleMatrix(&fitted, scale, -scale, 1);
  fitted.m[3][0] = (width - scale * (w + w / 50)) / 2;
  fitted.m[3][1] = (height - scale * (h + w / 50)) / 2 + scale * h;
  Matrix inverse;
  if (!kwInvertMatrix(&inverse, &fitted)) return false;
  pair[0] = fitted;
  pair[1] = inverse;
  return true;
}

void kvPresentationCanvas::OnEraseBackground(wxEraseEvent &) {}

namespace {

// A page point (centimetres) in window pixels through the presentation matrix.
wxPoint onWindow(const Vector &point) {
  Vector p = point;
  p.w = 1;
  kwTransformVector(&p, &vlVelor->viewTransforms[vlPresentationTransform][0]);
  return wxPoint(kvWindowCoordinate(p.x), kvWindowCoordinate(p.y));
}

// The marker strokes of `kind` at window point `at`.
void drawMarker(wxDC &dc, int kind, const wxPoint &at) {
  const kvMarkerStrokes strokes = kvMarkerStrokesFor(kind, at.x, at.y);
  for (int i = 0; i < strokes.lineCount; i++)
    dc.DrawLine(strokes.lines[i][0], strokes.lines[i][1], strokes.lines[i][2], strokes.lines[i][3]);
  if (strokes.circle) dc.DrawCircle(at, 5);
  if (strokes.square) dc.DrawRectangle(at.x - 5, at.y - 5, 11, 11);
}

// The snap markers and rubber bands the tools left on the page, then the
// plus at the pointer: kept as state and drawn last in every paint.
void drawOverlays(wxDC &dc) {
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  for (const kvOverlayShape &shape : kvOverlayShapes(0x200)) {
    if (shape.kind < 0) {
      dc.SetPen(wxPen(wxColour(128, 128, 128)));
      const wxPoint a = onWindow(shape.first), b = onWindow(shape.second);
      dc.DrawRectangle(wxRect(a, b));
      continue;
    }
    dc.SetPen(wxPen(wxColour(0, 255, 255)));
    drawMarker(dc, shape.kind, onWindow(shape.first));
  }
  dc.SetPen(*wxBLACK_PEN);
  drawMarker(dc, 5, onWindow(vlVelor->pointer));
}

}  // namespace

void kvPresentationCanvas::DrawPage(wxDC &dc, int width, int height) {
  Document *d = vlVelor;
  if (!d) return;
  dc.SetBackground(wxBrush(wxColour(192, 192, 192)));
  dc.Clear();
  dc.SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));
  dPageClipLeft = 0, dPageClipTop = 0, dPageClipWidth = width, dPageClipHeight = height;
  dc.DestroyClippingRegion();
  dc.SetClippingRegion(0, 0, width, height);
  kvDesk *desk = kvGetDesk();
  if (desk) desk->SetDrawingDC(&dc);
  const int32_t kind = d->viewKind;
  d->viewKind = 0x200;
  kvPageDC device(dc);
  kvDrawPresentationPage(device);
  drawOverlays(dc);
  if (desk) desk->SetDrawingDC(nullptr);
  dc.DestroyClippingRegion();
  d->viewKind = kind;
}

static int paintCount = 0;

int kvPresentationCanvas::PaintCount() { return paintCount; }

void kvPresentationCanvas::OnPaint(wxPaintEvent &) {
  wxAutoBufferedPaintDC dc(this);  // a paint handler always makes its DC
  paintCount++;
  if (!vlVelor || vlVelor->currentAction == 0) return;
  const wxSize size = dc.GetSize();
  // A sheet wholly outside the page would leave it an empty grey ground: a
  // new document's placement puts an A0 sheet below a page of less than 590
  // pixels. A sheet the user left partly in view stays where it is.
  if (placeSheet && size.x > 0 && size.y > 0) {
    placeSheet = false;
    kvPlaceSheetInView(size.x, size.y);
  }
  DrawPage(dc, size.x, size.y);
}

void kvPresentationCanvas::OnWheel(wxMouseEvent &event) {
  Document *d = vlVelor;
  const int x = event.GetX(), y = event.GetY();
  const int32_t action = d->currentAction;
  const bool ctrl = event.ControlDown(), shift = event.ShiftDown();
  if (!ctrl && !shift) {
    // A whole press, drag and release of the zoom tool at the pointer.
    d->currentAction = event.GetWheelRotation() < 0 ? 52 : 53;
    vlPointerEvent(x, y, vlPhasePress);
    vlPointerEvent(x, y, vlPhaseDrag);
    vlPointerEvent(x, y, vlPhaseRelease);
  } else {
    // A tenth of the page: Ctrl across, Shift down, against the wheel's turn.
    int w = 0, h = 0;
    kvGetViewSize(&w, &h);
    int cx = ctrl ? 1 : 0, cy = shift ? 1 : 0;
    if (event.GetWheelRotation() > 0) cx = -cx, cy = -cy;
    const Matrix &inverse = d->viewTransforms[vlPresentationTransform][1];
    Vector start{0, 0, 0, 1}, pointer{w * cx / 10.0, h * cy / 10.0, 0, 1};
    kwTransformVector(&start, &inverse);
    kwTransformVector(&pointer, &inverse);
    d->startPoint = start;
    d->pointer = pointer;
    kwSubtractVectors(&d->drag, &pointer, &start);
    d->currentAction = 51;
    // The release runs the pan tool with this drag; the press that would
    // reset it is not sent.
    d->phase = vlPhasePress;
    vlPointerEvent(x, y, vlPhaseRelease);
  }
  if (vlVelor) vlVelor->currentAction = action;
}

namespace {

// What a pointer hover can change in the page's drawing: the tools' markers
// and rubber bands, the plus at the pointer and the placement of the sheet.
struct PageLook {
  std::vector<kvOverlayShape> overlays;
  wxPoint plus;
  Matrix transform;
  bool operator==(const PageLook &other) const {
    if (overlays.size() != other.overlays.size() || plus != other.plus ||
        std::memcmp(&transform, &other.transform, sizeof transform) != 0)
      return false;
    for (size_t i = 0; i < overlays.size(); i++) {
      const kvOverlayShape &a = overlays[i], &b = other.overlays[i];
      if (a.kind != b.kind || std::memcmp(&a.first, &b.first, sizeof a.first) != 0 ||
          std::memcmp(&a.second, &b.second, sizeof a.second) != 0)
        return false;
    }
    return true;
  }
};

PageLook pageLook() {
  return PageLook{kvOverlayShapes(0x200), onWindow(vlVelor->pointer),
                  vlVelor->viewTransforms[vlPresentationTransform][0]};
}

}  // namespace

void kvPresentationCanvas::Refresh(bool eraseBackground, const wxRect *rect) {
  // A hover's tool erases its marker and draws it again, each asking for a
  // repaint; the hover repaints at its end only when the drawing changed.
  if (hovering) return;
  wxPanel::Refresh(eraseBackground, rect);
}

void kvPresentationCanvas::OnMouse(wxMouseEvent &event) {
  event.Skip();
  Document *d = vlVelor;
  // The page answers the pointer only while this application is the active one.
  if (!d || d->currentAction == 0 || !wxTheApp || !wxTheApp->IsActive()) return;
  const int x = event.GetX(), y = event.GetY();  // y downward, as the page draws
  const int32_t kind = d->viewKind;
  d->viewKind = 0x200;
  const bool inGesture = d->phase == vlPhasePress || d->phase == vlPhaseDrag;
  const PageLook before = pageLook();
  if (event.LeftDown() || event.ButtonDClick()) {
    vlPointerEvent(x, y, vlPhasePress);
  } else if (event.Dragging() && event.LeftIsDown() && inGesture) {
    vlPointerEvent(x, y, vlPhaseDrag);
  } else if (event.LeftUp() && inGesture) {
    vlPointerEvent(x, y, vlPhaseRelease);
  } else if (event.GetEventType() == wxEVT_MOUSEWHEEL && event.GetWheelRotation() != 0) {
    OnWheel(event);
  } else if (event.Entering()) {
    if (d->phase == vlPhaseHover) {
      SetFocus();
      kvDrawSnapMarker(&d->markerPoint, 4);
    }
  } else if (event.Leaving()) {
    if (d->phase == vlPhaseDrag) vlPointerEvent(x, y, vlPhaseRelease);
    if (vlVelor) kvDrawSnapMarker(&vlVelor->markerPoint, 4);
  } else {
    // A hover edits nothing: the repaints its tool asks for wait for the
    // comparison below.
    hovering = true;
    vlPointerEvent(x, y, vlPhaseHover);
    hovering = false;
  }
  if (!vlVelor) return;
  vlVelor->viewKind = kind;
  // The page repaints only when what it draws changed; the edits of the other
  // events have asked for their own repaints already.
  if (!(pageLook() == before)) Refresh(false);
}
