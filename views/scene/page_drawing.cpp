/*
 * Draws the presentation page through an abstract drawing device and works out where a printed
 * view goes on its paper. The page routine takes the presentation transform from the open
 * document, draws the frame and then the view outlines over it; the order matters because the
 * frame fills the sheet with white. Positions in page centimetres go through `mapped` to device
 * pixels and are truncated to int. The frame is clipped to the global clip rectangle, which starts
 * at zero size, so the caller sets it first.
 */
#include "views/scene/page_drawing.h"

#include <algorithm>
#include <cmath>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/view.h"

double dPageClipLeft = 0, dPageClipTop = 0, dPageClipWidth = 0, dPageClipHeight = 0;

namespace {

// Truncation toward zero, kept inside the int range (NaN gives 0).
int truncated(double v) {
  if (!(v == v)) return 0;
  // The clamp works on doubles, which hold both int limits exactly, so the cast cannot leave the
  // range.
  return (int)std::clamp(v, -2147483648.0, 2147483647.0);
}

Vector mapped(double x, double y, const Matrix &page) {
  Vector v{x, y, 0, 1};
  kwTransformVector(&v, &page);
  return v;
}

const kvPageColour black{0, 0, 0, false}, white{255, 255, 255, false}, none{0, 0, 0, true};

}  // namespace

void kvDrawPageFrame(kvPageDevice &device, const Matrix &page) {
  device.SetPen(none);
  device.ClearClip();
  device.SetClip(truncated(dPageClipLeft), truncated(dPageClipTop), truncated(dPageClipWidth), truncated(dPageClipHeight));
  double w = 0, h = 0;
  vlPaperSize(vlDefaultPresentationFormat, &w, &h);
  if (vlDefaultPresentationOrientation == 1) std::swap(w, h);
  const Vector o = mapped(0, 0, page), p = mapped(w, h, page);
  const Vector a = mapped(vlDefaultPresentationLeftMargin, vlDefaultPresentationBottomMargin, page);
  const Vector b = mapped(w - vlDefaultPresentationRightMargin, h - vlDefaultPresentationTopMargin, page);
  // The shadow is shifted right and down by a fiftieth of the sheet's width: 10 pixels for a sheet
  // of 500. It is drawn first, so the sheet covers the rest of it.
  const double s = (p.x - o.x) / 50;
  device.SetBrush({108, 108, 108, false});
  device.Rectangle(truncated(o.x + s), truncated(p.y + s), truncated(p.x - o.x), truncated(o.y - p.y));
  device.SetBrush(white);
  device.Rectangle(truncated(o.x), truncated(p.y), truncated(p.x - o.x), truncated(o.y - p.y));
  device.SetPen({192, 192, 192, false});
  device.Rectangle(truncated(a.x), truncated(b.y), truncated(b.x - a.x), truncated(a.y - b.y));
  device.ClearClip();
  device.SetPen(black);
  device.SetBrush(white);
}

void kvDrawSheetView(kvPageDevice &device, const Matrix &page, const View *view) {
  const List *corners = view && view->rectangle ? view->rectangle->coordinates : nullptr;
  int points[4][2];
  int count = 0;
  for (const ListNode *n = corners ? corners->first : nullptr; n && count < 4; n = n->next) {
    if (!n->item) break;
    const Vector &c = static_cast<const Coordinate *>(n->item)->position;
    const Vector v = mapped(c.x, c.y, page);
    points[count][0] = truncated(v.x), points[count][1] = truncated(v.y);
    count++;
  }
  if (count < 4) return;
  device.SetBrush(none);
  device.SetPen(view->selected ? kvPageColour{0, 255, 255, false} : black);
  device.Polygon(points, 4);
  device.SetPen(black);
  device.SetBrush(white);
}

void kvDrawPresentationPage(kvPageDevice &device) {
  const Document *d = vlVelor;
  if (!d || d->viewKind != 0x200) return;
  const Matrix &page = d->viewTransforms[vlPresentationTransform][0];
  kvDrawPageFrame(device, page);
  for (const ListNode *n = d->views ? d->views->first : nullptr; n; n = n->next)
    if (n->item) kvDrawSheetView(device, page, static_cast<const View *>(n->item));
}

bool kvFitPrintArea(int pw, int ph, int vw, int vh, kvPrintArea *area) {
  if (pw <= 0 || ph <= 0 || vw <= 0 || vh <= 0 || !area) return false;
  // A page of 1000 x 800 and a view of 500 x 200 give ratios 2 and 4; the scale is 2, the area
  // 1000 x 400, with left 0 and top 200.
  const double sx = double(pw) / vw, sy = double(ph) / vh;
  const double s = sy > sx ? sx : sy;
  area->scale = s;
  area->width = vw * s;
  area->height = vh * s;
  area->left = (pw - area->width) / 2;
  area->top = (ph - area->height) / 2;
  return true;
}
