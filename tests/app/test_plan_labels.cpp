// The plan's labels and rulers in the running application: a dimension's
// text over its line, ruler labels along the edges, and a view far from the
// model origin (georeferenced coordinates) that paints its rulers at once.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/interface_text.h"
#include "model/text_conversion.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"
#include "views/gl_text.h"
#include "views/plan_labels.h"
#include "views/plan_overlays.h"
#include "views/page_dc.h"
#include "model/settings.h"
#include <wx/dcmemory.h>
#include "views/plan_scene.h"
#include "app/shell/refresh.h"
#include "model/camera.h"
#include "model/group.h"
#include "model/light.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "panels/topics/distribution_topic.h"
#include "views/scene/plan_overlays.h"

using namespace apptest;

namespace {

// A pixel that is not the white of the plan: the rulers are light grey.
bool marked(const wxImage &image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return false;
  return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 235;
}

// Drawn pixels in the window rectangle [x1, x2] x [y1, y2] (y from the
// bottom, as the overlays place them).
int drawnIn(const wxImage &image, int x1, int x2, int y1, int y2) {
  int drawn = 0;
  for (int x = x1; x <= x2; x++)
    for (int y = y1; y <= y2; y++) drawn += marked(image, x, image.GetHeight() - 1 - y);
  return drawn;
}

// Shows model point (cx, cy) in the middle of the plan at 40 pixels a metre,
// with a grid step of one metre and the rulers on.
void lookAt(double cx, double cy, int grid) {
  Document *d = vlVelor;
  const wxSize size = floorCanvas()->GetClientSize();
  Matrix &m = d->viewTransforms[vlPlanTransform][0];
  const double s = 80.0 / size.x;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (i != j && i != 3) m.m[i][j] = 0;
  m.m[0][0] = m.m[1][1] = s;
  m.m[3][0] = -cx * s, m.m[3][1] = -cy * s;
  d->gridStep.x = d->gridStep.y = 1;
  vlDefaultGrid = grid;
}

// Text pixels in the left ruler: just above each horizontal grid line near
// the left edge, away from the vertical lines.
int leftRulerText(const wxImage &image) {
  int drawn = 0;
  const double step = dPlanGridPixelsY;
  const int height = image.GetHeight();
  for (double v = dPlanOriginY - std::floor(dPlanOriginY / step) * step; v < height - 20; v += step)
    for (int x = 6; x <= 30; x++) {
      const double fromLine = std::fmod(x - dPlanOriginX + 1000 * dPlanGridPixelsX, dPlanGridPixelsX);
      if (fromLine < 3 || fromLine > dPlanGridPixelsX - 3) continue;
      drawn += drawnIn(image, x, x, (int)v + 2, (int)v + 9);
    }
  return drawn;
}

TEST(PlanLabels, RulersShowTheirNumbersOnlyWhenTheGridIsOn) {
  lookAt(0.3, 0.3, 1);
  wxImage image = planImage();
  ASSERT_TRUE(image.IsOk());
  const int on = leftRulerText(image);
  lookAt(0.3, 0.3, 0);
  image = planImage();
  const int off = leftRulerText(image);
  EXPECT_GT(on, 20);
  EXPECT_LT(off, on / 4);
}

TEST(PlanLabels, AGeoreferencedViewPaintsItsRulers) {
  // Far beyond 2^30 pixels from the model origin at this scale.
  lookAt(3.5e6 + 0.3, 5.0e6 + 0.3, 1);
  wxImage image = planImage();
  ASSERT_TRUE(image.IsOk());
  EXPECT_GT(leftRulerText(image), 20);
  lookAt(0.3, 0.3, 0);
}

TEST(PlanLabels, ADimensionShowsItsLengthOverItsLine) {
  Document *d = vlVelor;
  ASSERT_TRUE(d && d->currentFloor);
  lookAt(0, 0, 0);
  Dimension *dimension = vlNewDimension();
  ASSERT_TRUE(dimension);
  const Vector start{-3, -1, 0, 1}, end{3, -1, 0, 1};
  vlPlaceDimension(dimension, &start, &end, 0);
  wxImage image = planImage();
  const wxSize size = floorCanvas()->GetClientSize();
  const int cx = size.x / 2, cy = size.y / 2 - 40;
  const int before = drawnIn(image, cx - 20, cx + 20, cy + 3, cy + 12);
  mmAppendItem(d->currentFloor->dimensions, dimension);
  image = planImage();
  const int after = drawnIn(image, cx - 20, cx + 20, cy + 3, cy + 12);
  mmRemoveItem(d->currentFloor->dimensions, dimension);
  vlFreeDimension(dimension);
  EXPECT_GT(after, before + 10);  // "6.00" (or the set precision) in 8 points
}

// Replays shapes over a white window with the plan's blending and reads the
// pixel at (x, y) back: opaque shapes cover what is under them, translucent
// ones are mixed with it and a colour of no opacity leaves it as it was.
struct Rgb {
  int r, g, b;
};
Rgb replayedPixel(const std::vector<kvDrawOp> &ops, int x, int y, kvGLTextCache *cache = nullptr) {
  kvFloorCanvas *canvas = floorCanvas();
  if (!canvas->MakeCurrent()) return {-1, -1, -1};
  const wxSize size = canvas->GetClientSize();
  glViewport(0, 0, size.x, size.y);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST), glDisable(GL_LIGHTING), glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, size.x, 0, size.y, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (cache) cache->BeginBatch(size.x, size.y);
  kvReplayOverlay(ops, cache);
  if (cache) cache->EndBatch();
  const bool blending = glIsEnabled(GL_BLEND);
  unsigned char rgb[3] = {0, 0, 0};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  if (!blending) return {-2, -2, -2};  // the blending must be given back
  return {rgb[0], rgb[1], rgb[2]};
}

TEST(PlanOverlays, OpaqueShapesCoverAndTranslucentOnesMix) {
  struct Case {
    const char *what;
    double r, g, b, a;  // the colour of the square over a black one
    Rgb expected;
  };
  const Case cases[] = {
      {"opaque red", 1, 0, 0, 1, {255, 0, 0}},
      {"half red", 1, 0, 0, 0.5, {128, 0, 0}},
      {"no opacity", 1, 1, 1, 0, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    kvOverlayRecorder out;
    out.fill(true);
    const std::vector<double> square{10, 10, 40, 10, 40, 40, 10, 40};
    out.colour(0, 0, 0);
    out.shape(kvDrawOp::Quads, square);
    // Lines in between, as an outline would come, so that the two fills
    // are not one run.
    out.shape(kvDrawOp::Lines, {50, 50, 60, 50});
    out.colour(c.r, c.g, c.b, c.a);
    out.shape(kvDrawOp::Quads, square);
    const Rgb pixel = replayedPixel(out.ops, 25, 25);
    EXPECT_NEAR(pixel.r, c.expected.r, 2) << c.what;
    EXPECT_NEAR(pixel.g, c.expected.g, 2) << c.what;
    EXPECT_NEAR(pixel.b, c.expected.b, 2) << c.what;
  }
}

// A dashed circle outline drawn after a text, as the heliodon draws its sun
// path's hour marks after their labels: the text fills its quads, the circle
// stays an outline, with labels drawn one by one or queued in a batch.
TEST(PlanOverlays, AnOutlineAfterATextStaysAnOutline) {
  ASSERT_TRUE(floorCanvas()->MakeCurrent());
  for (bool batched : {false, true}) {
    kvGLTextCache cache;
    kvOverlayRecorder out;
    out.colour(0, 0, 0);
    out.stipple(true);
    out.ellipse(100, 100, 20, 20, 24, false);
    out.text("12", 200, 100, 0, 8);
    out.ellipse(100, 100, 20, 20, 24, false);
    const Rgb centre = replayedPixel(out.ops, 100, 100, batched ? &cache : nullptr);
    EXPECT_EQ(centre.r, 255) << (batched ? "queued text" : "text drawn at once");
    EXPECT_EQ(centre.g, 255);
    cache.Clear();
  }
}

// The window pixels of [x, y, x + w) x [y, y + h) after replaying `ops`
// as replayedPixel does (rows from the bottom, RGB).
std::vector<unsigned char> replayedBlock(const std::vector<kvDrawOp> &ops, int x, int y, int w, int h,
                                         kvGLTextCache *cache) {
  std::vector<unsigned char> rgb((size_t)w * h * 3);
  if (replayedPixel(ops, 0, 0, cache).r < 0) return {};
  glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

// A queued label is drawn over its ink only and cut to the window; it must
// show the very pixels of the whole label drawn at once, whatever its
// quarter turn and wherever it crosses the window's edge.
TEST(PlanLabels, AQueuedLabelShowsThePixelsOfTheWholeLabel) {
  ASSERT_TRUE(floorCanvas()->MakeCurrent());
  const wxSize size = floorCanvas()->GetClientSize();
  struct Place {
    int x, y;  // the label's corner
  };
  const Place places[] = {{100, 100}, {-8, 100}, {size.x - 9, 100}, {100, -4}, {100, size.y - 5}, {-7, -6}};
  for (const Place &p : places)
    for (const char *text : {"Ag_1", "'", "D1234", "\xC3\x89t\xC3\xA9"})
      for (int angle : {0, 90, 180, 270}) {
        kvOverlayRecorder out;
        out.colour(0.2, 0.4, 0.6);
        out.fill(true);
        out.shape(kvDrawOp::Quads, {p.x - 40.0, p.y - 40.0, p.x + 40.0, p.y - 40.0, p.x + 40.0, p.y + 40.0, p.x - 40.0, p.y + 40.0});
        out.colour(0.9, 0.1, 0.1);
        out.text(text, p.x, p.y, angle, 8);
        kvGLTextCache cache;
        const int left = std::clamp(p.x - 50, 0, size.x - 100), bottom = std::clamp(p.y - 50, 0, size.y - 100);
        const std::vector<unsigned char> alone = replayedBlock(out.ops, left, bottom, 100, 100, nullptr);
        const std::vector<unsigned char> queued = replayedBlock(out.ops, left, bottom, 100, 100, &cache);
        ASSERT_FALSE(alone.empty());
        EXPECT_TRUE(alone == queued) << text << " at " << angle << " degrees, corner " << p.x << ", " << p.y;
        cache.Clear();
      }
}

// A text recorded with the label it was measured with is drawn from that
// label only while the cache still holds it: after the cache has dropped its
// labels the text is made again, not read from the dropped one.
TEST(PlanLabels, ATextMeasuredBeforeTheCacheDroppedItsLabelIsMadeAgain) {
  ASSERT_TRUE(floorCanvas()->MakeCurrent());
  for (bool dropped : {false, true}) {
    kvGLTextCache cache;
    const kvGLTextCache::Label *label = cache.Get(nullptr, std::string_view("D1234"), 8);
    ASSERT_NE(label, nullptr);
    kvOverlayRecorder out;
    out.colour(0, 0, 0);
    out.text("D1234", 100, 100, 0, 8, kvTextExtent{label->width, label->height, label, cache.Generation()});
    if (dropped) cache.Clear();
    const std::vector<unsigned char> alone = replayedBlock(out.ops, 90, 90, 60, 30, nullptr);
    const std::vector<unsigned char> queued = replayedBlock(out.ops, 90, 90, 60, 30, &cache);
    ASSERT_FALSE(alone.empty());
    EXPECT_TRUE(alone == queued) << (dropped ? "labels dropped" : "labels kept");
    cache.Clear();
  }
}

// The plan asks for its labels by their UTF-8 text, other views by wide
// text: either way one label is made and found again, accents included.
TEST(PlanLabels, ALabelIsMadeOnceWhateverItsTextIsAskedIn) {
  ASSERT_TRUE(floorCanvas()->MakeCurrent());
  kvGLTextCache cache;
  const std::string utf8 = "\xC3\x89t\xC3\xA9 2";  // "Été 2"
  const kvGLTextCache::Label *wide = cache.Get(nullptr, wxString::FromUTF8(utf8.c_str()), 8);
  ASSERT_NE(wide, nullptr);
  EXPECT_GT(wide->width, 10);
  EXPECT_EQ(cache.Get(nullptr, std::string_view(utf8), 8), wide);
  EXPECT_EQ(cache.Find(utf8, 8), wide);
  EXPECT_TRUE(cache.Has(wxString::FromUTF8(utf8.c_str()), 8));
  EXPECT_EQ(cache.Made(), 1u);
  // Another size or text is another label, and Find makes none.
  EXPECT_EQ(cache.Find(utf8, 9), nullptr);
  EXPECT_EQ(cache.Find("Ete 2", 8), nullptr);
  EXPECT_EQ(cache.Made(), 1u);
  EXPECT_NE(cache.Get(nullptr, std::string_view(utf8), 9), wide);
  EXPECT_EQ(cache.Made(), 2u);
  cache.Clear();
}

TEST(PresentationPage, FrameOnADeviceContext) {
  // An A4 landscape sheet at 10 px a centimetre, its top-left corner at
  // (20, 20): the sheet is white, its shadow dark grey, the margin frame
  // light grey one centimetre inside.
  wxBitmap bitmap(400, 300);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  Matrix page;
  kwScaleMatrix(&page, 10, -10, 1);
  page.m[3][0] = 20, page.m[3][1] = 230;
  vlDefaultPresentationFormat = 4;
  dPageClipLeft = 0, dPageClipTop = 0, dPageClipWidth = 400, dPageClipHeight = 300;
  kvPageDC device(dc);
  kvDrawPageFrame(device, page);
  dc.SelectObject(wxNullBitmap);
  vlDefaultPresentationFormat = 0;
  const wxImage image = bitmap.ConvertToImage();
  auto grey = [&](int x, int y) { return image.GetRed(x, y) * 1000000 + image.GetGreen(x, y) * 1000 + image.GetBlue(x, y); };
  EXPECT_EQ(grey(100, 100), 255255255);  // the sheet
  EXPECT_EQ(grey(30, 60), 192192192);    // the margin frame's left side
  EXPECT_EQ(grey(314, 234), 108108108);  // the shadow past the sheet's corner
  EXPECT_EQ(grey(10, 10), 0);            // outside the page
}

}  // namespace

// ---- Heliodon, markers and the distribution overlay -------------------------------

namespace {

// Window point of a model point under lookAt (40 pixels a metre), y upward.
wxPoint windowOf(double x, double y, double cx, double cy) {
  const wxSize size = floorCanvas()->GetClientSize();
  return wxPoint(size.x / 2 + (int)std::lround((x - cx) * 40), size.y / 2 + (int)std::lround((y - cy) * 40));
}

TEST(PlanOverlays, HeliodonRingOrNorthArrow) {
  lookAt(0.3, 0.3, 0);
  const wxSize size = floorCanvas()->GetClientSize();
  const kvHeliodonFrame f = kvHeliodonGeometry(size.x, size.y);
  ASSERT_GT(f.r0, 100);
  vlDefaultHeliodon = 1;
  const wxImage on = planImage();
  vlDefaultHeliodon = 0;
  const wxImage off = planImage();
  vlDefaultHeliodon = 1;
  // The horizon ring east of the centre, dashed grey.
  EXPECT_GT(drawnIn(on, f.cx + f.r0 - 1, f.cx + f.r0 + 1, f.cy - 30, f.cy + 30), 10);
  EXPECT_EQ(drawnIn(off, f.cx + f.r0 - 1, f.cx + f.r0 + 1, f.cy - 30, f.cy + 30), 0);
  // The north arrow's north arm above its anchor (80, H - 80), or
  // (W - 80, H - 80) in the mirrored Arabic interface.
  const int x0 = vlDefaultLanguage == 1 ? size.x - 80 : 80;
  const int arm = drawnIn(off, x0 - 3, x0 + 3, size.y - 70, size.y - 40);
  EXPECT_GT(arm, 30);
  EXPECT_LT(drawnIn(on, x0 - 3, x0 + 3, size.y - 70, size.y - 40), arm / 4);
}

// Window box of a recorded text: its measured extent turned by its angle
// (0 or 90 degrees in the plan's overlays) about its anchor.
static wxRect boxOf(const kvDrawOp &text) {
  const double a = text.angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const int w = text.measured.w, h = text.measured.h;
  double left = text.x, right = text.x, bottom = text.y, top = text.y;
  for (auto [u, v] : {std::pair{w, 0}, std::pair{0, h}, std::pair{w, h}}) {
    const double x = text.x + u * c - v * s, y = text.y + u * s + v * c;
    left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
  }
  return wxRect((int)std::lround(left), (int)std::lround(bottom), (int)std::lround(right - left),
                (int)std::lround(top - bottom));
}

// The north arrow's label is not written over the rulers' figures: with a
// ruler line every 40 pixels and, closer, every 22 (the upright figures along
// the top edge then leave no gap as wide as the label), its box as painted
// meets none of theirs and stays in the view.
TEST(PlanOverlays, NorthLabelStaysClearOfTheRulers) {
  const int heliodon = vlDefaultHeliodon;
  vlDefaultHeliodon = 0;
  const std::string north = kvWideToUtf8String(vlGetText(491));
  for (double step : {1.0, 0.55}) {
    SCOPED_TRACE(testing::Message() << "grid step " << step);
    lookAt(0.3, 0.3, 1);
    vlVelor->gridStep.x = vlVelor->gridStep.y = step;
    ASSERT_TRUE(planImage().IsOk());
    const kvDrawOp *label = nullptr;
    for (const kvDrawOp &op : kvLastPlanOverlays())
      if (op.kind == kvDrawOp::Text && op.text == north) label = &op;
    ASSERT_TRUE(label);
    ASSERT_GT(label->measured.w, 0);
    const wxRect box = boxOf(*label);
    EXPECT_TRUE(wxRect(floorCanvas()->GetClientSize()).Contains(box));
    int figures = 0;
    for (const kvDrawOp &op : kvLastPlanRulers()) {
      if (op.kind != kvDrawOp::Text) continue;
      figures++;
      EXPECT_FALSE(box.Intersects(boxOf(op))) << "\"" << north << "\" over the ruler's \"" << op.text << "\" at ("
                                              << op.x << ", " << op.y << ")";
    }
    EXPECT_GT(figures, 10);
  }
  vlDefaultHeliodon = heliodon;
  lookAt(0.3, 0.3, 0);
}

// With the heliodon on, its texts (the compass's degrees and quarters, the sun
// paths' dates) and the rulers' figures are not written over one another:
// with the grid on, a large view's compass ring reaches the figures along the
// edges ("South" lay over the bottom ruler's "8.00"). The view's offset from
// the grid moves the figures under a still ring.
TEST(PlanOverlays, HeliodonTextsAndRulerFiguresStandApart) {
  const int heliodon = vlDefaultHeliodon;
  vlDefaultHeliodon = 1;
  for (double offset : {0.05, 0.3, 0.55, 0.8}) {
    SCOPED_TRACE(testing::Message() << "offset " << offset);
    lookAt(offset, offset, 1);
    ASSERT_TRUE(planImage().IsOk());
    std::vector<wxRect> heliodonTexts;
    for (const kvDrawOp &op : kvLastPlanOverlays())
      if (op.kind == kvDrawOp::Text && op.measured.w > 0) heliodonTexts.push_back(boxOf(op));
    ASSERT_GT(heliodonTexts.size(), 30u);
    int figures = 0;
    for (const kvDrawOp &op : kvLastPlanRulers()) {
      if (op.kind != kvDrawOp::Text) continue;
      figures++;
      for (const wxRect &text : heliodonTexts)
        EXPECT_FALSE(text.Intersects(boxOf(op)))
            << "ruler's \"" << op.text << "\" at (" << op.x << ", " << op.y << ") under a heliodon text at ("
            << text.x << ", " << text.y << ")";
    }
    EXPECT_GT(figures, 20);
  }
  vlDefaultHeliodon = heliodon;
  lookAt(0.3, 0.3, 0);
}

// The rulers' figures never cover one another: in the view's corners, where
// the side rulers' figures meet the upright ones along the bottom and top
// edges, whatever the view's offset from the grid; the side rulers keep
// their figures between the corners.
TEST(PlanLabels, RulerFiguresLeaveTheCornersClear) {
  // Without the heliodon, whose texts take the figures under them away.
  const int heliodon = vlDefaultHeliodon;
  vlDefaultHeliodon = 0;
  for (double offset : {0.05, 0.3, 0.55, 0.8}) {
    SCOPED_TRACE(testing::Message() << "offset " << offset);
    lookAt(offset, offset, 1);
    ASSERT_TRUE(planImage().IsOk());
    std::vector<const kvDrawOp *> figures;
    int side = 0;
    for (const kvDrawOp &op : kvLastPlanRulers())
      if (op.kind == kvDrawOp::Text) figures.push_back(&op), side += op.angle == 0;
    EXPECT_GT(side, 10);
    for (size_t i = 0; i < figures.size(); i++)
      for (size_t j = i + 1; j < figures.size(); j++)
        EXPECT_FALSE(boxOf(*figures[i]).Intersects(boxOf(*figures[j])))
            << "\"" << figures[i]->text << "\" at (" << figures[i]->x << ", " << figures[i]->y << ") and \""
            << figures[j]->text << "\" at (" << figures[j]->x << ", " << figures[j]->y << ")";
  }
  vlDefaultHeliodon = heliodon;
  lookAt(0.3, 0.3, 0);
}

TEST(PlanOverlays, LampAndCameraMarkersStandAtTheirPoints) {
  Document *d = vlVelor;
  lookAt(0, 0, 0);
  vlDefaultHeliodon = 0;
  const wxPoint lamp = windowOf(-3, 2, 0, 0), camera = windowOf(3, -2, 0, 0);
  const wxImage before = planImage();
  Light *light = vlNewLight();
  light->position = Vector{-3, 2, 3, 1};
  light->colour = 0;
  mmAppendItem(d->lights, light);
  Camera *view = vlNewCamera();
  view->viewer = Vector{3, -2, 2, 1}, view->target = Vector{6, -2, 1, 1};
  mmAppendItem(d->cameras, view);
  const wxImage after = planImage();
  mmRemoveItem(d->lights, light);
  vlFreeLight(light);
  mmRemoveItem(d->cameras, view);
  vlFreeCamera(view);
  vlDefaultHeliodon = 1;
  EXPECT_GT(drawnIn(after, lamp.x - 10, lamp.x + 10, lamp.y - 10, lamp.y + 10),
            drawnIn(before, lamp.x - 10, lamp.x + 10, lamp.y - 10, lamp.y + 10) + 20);
  // The camera's body lies behind the viewer, away from its target.
  EXPECT_GT(drawnIn(after, camera.x - 15, camera.x - 5, camera.y - 5, camera.y + 5),
            drawnIn(before, camera.x - 15, camera.x - 5, camera.y - 5, camera.y + 5) + 10);
}

TEST(PlanOverlays, DistributionSquaresInTheFirstColour) {
  Document *d = vlVelor;
  lookAt(0, 0, 0);
  vlDefaultHeliodon = 0;
  Group *group = vlNewGroup();
  for (const char *name : {"Name", "Area"}) {
    char *field = static_cast<char *>(mmAllocate(256));
    std::snprintf(field, 256, "%s", name);
    mmAppendItem(group->fieldNames, field);
  }
  Sign *sign = vlNewSign();
  sign->position = Vector{-2, -1, 0, 1};
  vlAppendAttribute(sign, "s");
  vlAppendAttribute(sign, "50");
  mmAppendItem(group->records, sign);
  Group *saved = d->currentGroup;
  d->currentGroup = group;
  vlDefaultDistribution = 1, vlDefaultDistributionStyle = 1, vlDefaultDistributionColumn = 1;
  const wxImage image = planImage();
  vlDefaultDistribution = 0, vlDefaultDistributionStyle = 0;
  d->currentGroup = saved;
  vlFreeGroup(group);
  vlFreeSign(sign);
  vlDefaultHeliodon = 1;
  // A square of vlDefaultDistributionHeight pixels centred on the sign,
  // filled with the slab prototype's colour.
  const wxPoint at = windowOf(-2, -1, 0, 0);
  const int x = at.x + vlDefaultDistributionHeight / 2 - 8, y = image.GetHeight() - 1 - (at.y + vlDefaultDistributionHeight / 2 - 8);
  unsigned char r = 0, g = 0, b = 0;
  vlPaletteColour(d->prototypes.slab->fillColour, &r, &g, &b);
  EXPECT_NEAR(image.GetRed(x, y), r, 2);
  EXPECT_NEAR(image.GetGreen(x, y), g, 2);
  EXPECT_NEAR(image.GetBlue(x, y), b, 2);
}

}  // namespace
