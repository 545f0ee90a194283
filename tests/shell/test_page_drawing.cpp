// The presentation page as recorded drawing calls: shadow, sheet and margin
// frame at A4 and A0 in both orientations, the clip around them, and the
// outline of the sheet views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/settings.h"
#include "model/view.h"
#include "views/scene/page_drawing.h"

namespace {

// Records the calls a page painter makes on its device, then checks their order, coordinates and
// colours without a window. Recorder appends a Call for each override, and only picks out the
// calls of one name. The frame test sets the global paper and clip settings before it draws, and
// passes pageMatrix directly. The presentation test goes through a document instead, so it stores
// that matrix in the document's transforms first. The last test is separate arithmetic on page and
// view sizes.
struct Call {
  std::string what;
  int v[4] = {};
  kvPageColour colour;
};

class Recorder : public kvPageDevice {
 public:
  std::vector<Call> calls;
  void SetClip(int l, int t, int w, int h) override { calls.push_back({"clip", {l, t, w, h}, {}}); }
  void ClearClip() override { calls.push_back({"unclip", {}, {}}); }
  void SetPen(kvPageColour c) override { calls.push_back({"pen", {}, c}); }
  void SetBrush(kvPageColour c) override { calls.push_back({"brush", {}, c}); }
  void Rectangle(int l, int t, int w, int h) override { calls.push_back({"rect", {l, t, w, h}, {}}); }
  // Keeps just the first two points, as x0, y0, x1, y1, because a Call holds four numbers. Later
  // corners are dropped and cannot be checked.
  void Polygon(const int (*p)[2], int n) override {
    Call call{"polygon", {}, {}};
    for (int i = 0; i < n && i < 2; i++) call.v[2 * i] = p[i][0], call.v[2 * i + 1] = p[i][1];
    calls.push_back(call);
  }
  // Copies the matching calls in the order they were made. Their position among other kinds of
  // call is lost, so tests of the overall sequence index calls directly.
  std::vector<Call> only(const std::string &what) const {
    std::vector<Call> out;
    for (const Call &c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }
};

// Page centimetres to pixels: 10 px a centimetre, y down, origin at (20, 900).
Matrix pageMatrix() {
  Matrix m;
  kwScaleMatrix(&m, 10, -10, 1);
  // The translation sits in the fourth row. A page point (2, 10) becomes x = 20 + 20 = 40 and y =
  // 900 - 100 = 800.
  m.m[3][0] = 20, m.m[3][1] = 900;
  return m;
}

TEST(PageDrawing, FrameAtEachPaperSizeAndOrientation) {
  // w and h are the size expected after the format is held to the range 0 to 4, so -3 is drawn as
  // A0.
  const struct {
    int format, orientation;
    double w, h;  // page size in cm
  } cases[] = {{4, 0, 29.7, 21.0}, {4, 1, 21.0, 29.7}, {0, 0, 118.9, 84.1}, {0, 1, 84.1, 118.9},
               {7, 0, 29.7, 21.0},   // a format past A4 from a file: the nearest, A4
               {-3, 0, 118.9, 84.1}};
  dPageClipLeft = 0, dPageClipTop = 0, dPageClipWidth = 800.9, dPageClipHeight = 600;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format * 10 + c.orientation);
    vlDefaultPresentationFormat = c.format;
    vlDefaultPresentationOrientation = c.orientation;
    Recorder r;
    kvDrawPageFrame(r, pageMatrix());
    ASSERT_GE(r.calls.size(), 3u);
    // The order matters here: the pen is made transparent, then any earlier clip is lifted before
    // the new one is set.
    EXPECT_EQ(r.calls[0].what, "pen");
    EXPECT_TRUE(r.calls[0].colour.transparent);
    EXPECT_EQ(r.calls[1].what, "unclip");
    EXPECT_EQ(r.calls[2].what, "clip");
    EXPECT_EQ(r.calls[2].v[2], 800);  // truncated
    const auto rects = r.only("rect");
    ASSERT_EQ(rects.size(), 3u);
    // The shadow is shifted right and down by a fiftieth of the page width. For A4 landscape that
    // is 297 / 50 = 5.94 pixels both ways.
    const double s = c.w * 10 / 50;
    const double shadow[4] = {20 + s, 900 - c.h * 10 + s, c.w * 10, c.h * 10};
    const double sheet[4] = {20, 900 - c.h * 10, c.w * 10, c.h * 10};
    // The margin lies 1 cm, or 10 pixels, inside each edge. A4 landscape gives left 30, top 700,
    // width 277 and height 190.
    const double margin[4] = {30, 900 - (c.h - 1) * 10, (c.w - 2) * 10, (c.h - 2) * 10};
    // The device takes whole pixels while the expected values have fractions, hence the tolerance
    // of 1.
    for (int i = 0; i < 4; i++) {
      EXPECT_NEAR(rects[0].v[i], shadow[i], 1) << i;
      EXPECT_NEAR(rects[1].v[i], sheet[i], 1) << i;
      EXPECT_NEAR(rects[2].v[i], margin[i], 1) << i;
    }
    // Brushes come in the same order as the rectangles: the grey 108 fills the shadow, the 255 the
    // sheet.
    const auto brushes = r.only("brush");
    EXPECT_EQ(brushes[0].colour.r, 108);
    EXPECT_EQ(brushes[1].colour.r, 255);
    // The clip is lifted and the defaults restored at the end.
    const size_t n = r.calls.size();
    EXPECT_EQ(r.calls[n - 3].what, "unclip");
    EXPECT_EQ(r.calls[n - 2].what, "pen");
    EXPECT_FALSE(r.calls[n - 2].colour.transparent);
    EXPECT_EQ(r.calls[n - 2].colour.r, 0);
  }
  // These settings are global; without the reset, the format -3 of the last case would carry over
  // to later tests in the process.
  vlDefaultPresentationFormat = 0;
  vlDefaultPresentationOrientation = 0;
}

TEST(PageDrawing, ViewsAreOutlinedOnlyOnThePresentationPage) {
  ASSERT_TRUE(vlCreateDocument(0));
  Document *d = vlVelor;
  d->viewTransforms[vlPresentationTransform][0] = pageMatrix();
  View *view = vlNewView();
  ASSERT_TRUE(view);
  const double corners[4][2] = {{2, 10}, {2, 3}, {12, 3}, {12, 10}};
  int i = 0;
  // The i < 4 bound keeps the walk inside corners, even if the rectangle's list holds more points.
  for (ListNode *n = view->rectangle->coordinates->first; n && i < 4; n = n->next, i++) {
    static_cast<Coordinate *>(n->item)->position = Vector{corners[i][0], corners[i][1], 0, 1};
  }
  view->selected = 1;
  mmAppendItem(d->views, view);

  // The same selected view is in the document for both drawings, so the view kind alone explains
  // why the first one records nothing.
  d->viewKind = 1;
  Recorder plan;
  kvDrawPresentationPage(plan);
  EXPECT_TRUE(plan.calls.empty());

  d->viewKind = 0x200;
  Recorder page;
  kvDrawPresentationPage(page);
  const auto polygons = page.only("polygon");
  ASSERT_EQ(polygons.size(), 1u);
  // The first corner (2, 10) maps to (40, 800), and the second, (2, 3), to y = 900 - 30 = 870.
  EXPECT_EQ(polygons[0].v[0], 40);
  EXPECT_EQ(polygons[0].v[1], 800);
  EXPECT_EQ(polygons[0].v[3], 870);
  const auto pens = page.only("pen");
  // One more pen call follows the outline's, so its colour is the last but one.
  EXPECT_EQ(pens[pens.size() - 2].colour.g, 255);  // cyan for the selected view
  EXPECT_EQ(pens[pens.size() - 2].colour.r, 0);
  vlDestroyDocument();
}

}  // namespace

// The printed area of a view on a page: the smaller ratio, centred; a view or
// page without area has nothing to print.
TEST(PageDrawing, PrintAreaFitsTheViewToThePage) {
  // First row: 4000 / 800 = 5 and 6000 / 600 = 10, so the scale is 5. The view prints 4000 by
  // 3000, and the spare 3000 of height is halved into a top of 1500.
  const struct {
    int pw, ph, vw, vh;
    bool fits;
    double s, left, top, width, height;
  } cases[] = {
      {4000, 6000, 800, 600, true, 5, 0, 1500, 4000, 3000},
      {6000, 4000, 600, 800, true, 5, 1500, 0, 3000, 4000},
      {1000, 1000, 500, 500, true, 2, 0, 0, 1000, 1000},
      {2100, 2970, 3, 7, true, 2970.0 / 7, (2100 - 3 * 2970.0 / 7) / 2, 0, 3 * 2970.0 / 7, 2970},
      {4000, 6000, 0, 600, false, 0, 0, 0, 0, 0},
      {4000, 6000, 800, -1, false, 0, 0, 0, 0, 0},
      {0, 6000, 800, 600, false, 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    kvPrintArea area;
    // A marker that no fitting case expects; finding it again after a failed fit shows that left
    // was not written.
    area.left = -7;
    EXPECT_EQ(kvFitPrintArea(c.pw, c.ph, c.vw, c.vh, &area), c.fits) << c.vw << "x" << c.vh;
    if (!c.fits) {
      EXPECT_EQ(area.left, -7);  // untouched
      continue;
    }
    EXPECT_DOUBLE_EQ(area.scale, c.s);
    EXPECT_DOUBLE_EQ(area.left, c.left);
    EXPECT_DOUBLE_EQ(area.top, c.top);
    EXPECT_DOUBLE_EQ(area.width, c.width);
    EXPECT_DOUBLE_EQ(area.height, c.height);
  }
}
