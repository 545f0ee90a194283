// The printout (see printout.h).
#include "pages/printout.h"

#include <wx/dc.h>
#include <wx/image.h>

#include <cmath>
#include <memory>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/view_export.h"
#include "geometry/matrix.h"
#include "model/document.h"
#include "views/page_dc.h"
#include "views/scene/page_drawing.h"

namespace {

const wxPaperSize papers[5] = {wxPAPER_A0, wxPAPER_A1, wxPAPER_A2, wxPAPER_A3, wxPAPER_A4};

// Truncation toward zero of a page coordinate (finite and in range here).
int truncated(double v) { return int(std::trunc(v)); }

// Draws the presentation page into `dc`, whose logical (0, 0) is the top-left
// corner of the printed area, with the page transform scaled by `s` about the
// view's origin. The transform pair is put back exactly as it was, so that
// printing never moves the page on the screen.
void drawScaledPresentation(wxDC &dc, Document *d, int index, double s, int width, int height) {
  const Matrix kept[2] = {d->viewTransforms[index][0], d->viewTransforms[index][1]};
  Vector o{0, 0, 0, 1};
  kwTransformVector(&o, &kept[1]);
  vlTranslateViewTransform(o);
  vlScaleViewTransform(Vector{s, s, s, 1});
  vlTranslateViewTransform(Vector{-o.x, -o.y, -o.z, 1});
  // The drawing clips to the printed area in the device context's own
  // coordinates, which start at the area's corner.
  const double clip[4] = {dPageClipLeft, dPageClipTop, dPageClipWidth, dPageClipHeight};
  dPageClipLeft = 0, dPageClipTop = 0, dPageClipWidth = width, dPageClipHeight = height;
  kvPageDC device(dc);
  kvDrawPresentationPage(device);
  dPageClipLeft = clip[0], dPageClipTop = clip[1], dPageClipWidth = clip[2], dPageClipHeight = clip[3];
  d->viewTransforms[index][0] = kept[0];
  d->viewTransforms[index][1] = kept[1];
}

}  // namespace

int kvPaperOfFormat(int format) { return papers[format >= 0 && format <= 4 ? format : 4]; }

int kvFormatOfPaper(int paper) {
  for (int f = 0; f < 5; f++)
    if (papers[f] == paper) return f;
  return 4;
}

kvPrintout::kvPrintout() : wxPrintout("Printout") {}

bool kvPrintout::OnBeginDocument(int startPage, int endPage) {
  return wxPrintout::OnBeginDocument(startPage, endPage);
}

bool kvPrintout::HasPage(int page) { return page == 1; }

void kvPrintout::GetPageInfo(int *minPage, int *maxPage, int *selectedFrom, int *selectedTo) {
  *minPage = *maxPage = *selectedFrom = *selectedTo = 1;
}

bool kvPrintout::OnPrintPage(int) {
  wxDC *dc = GetDC();
  Document *d = vlVelor;
  if (!dc || !d) return false;
  // Device units throughout: the preview's zoom must not scale the geometry.
  dc->SetUserScale(1, 1);
  dc->SetDeviceOrigin(0, 0);
  dc->SetBackground(*wxWHITE_BRUSH);
  dc->Clear();
  const int kind = d->viewKind;
  const int index = vlViewTransformIndex(kind);
  int pw = 0, ph = 0, vw = 0, vh = 0;
  dc->GetSize(&pw, &ph);
  kvGetViewSize(&vw, &vh);
  kvPrintArea area;
  if ((kind != 1 && kind != 2 && kind != 0x200) || index < 0 || !kvFitPrintArea(pw, ph, vw, vh, &area))
    return false;
  // The plan and the elevation print the picture they show; without one
  // there is nothing to print and the page says so.
  std::unique_ptr<wxImage> picture;
  if (kind != 0x200 && !(picture = kvViewImage(kind))) return false;

  dPageClipLeft = area.left, dPageClipTop = area.top, dPageClipWidth = area.width, dPageClipHeight = area.height;
  kvDesk *desk = kvGetDesk();
  if (desk) desk->SetDrawingDC(dc);
  const int left = truncated(area.left), top = truncated(area.top);
  const int width = truncated(area.width), height = truncated(area.height);
  dc->SetClippingRegion(left, top, width, height);
  dc->SetDeviceOrigin(left, top);
  if (picture) {
    if (width > 0 && height > 0) dc->DrawBitmap(wxBitmap(picture->Scale(width, height, wxIMAGE_QUALITY_HIGH)), 0, 0);
  } else {
    drawScaledPresentation(*dc, d, index, area.scale, width, height);
  }
  if (desk) desk->SetDrawingDC(nullptr);
  dc->SetPen(*wxBLACK_PEN);
  dc->SetBrush(*wxTRANSPARENT_BRUSH);
  dc->DrawRectangle(0, 0, width, height);
  dc->DestroyClippingRegion();
  dc->SetDeviceOrigin(0, 0);
  return true;
}
