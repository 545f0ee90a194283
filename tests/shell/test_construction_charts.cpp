// The construction charts drawn into a recording surface: the phase-shift
// chart's lines read back against periodic conduction theory (lag =
// x sqrt(86400/pi) / 7200 / sqrt(a) hours), a line leaving through the top,
// composites as squares, the warning without marks; the heat-flow profile's
// flow and face temperatures against the steady-state series of resistances
// in the three directions, and its drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/interface_text.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/settings.h"
#include "pages/construction/heat_profile.h"
#include "pages/construction/phase_chart.h"
#include "pages/construction/pictures.h"
#include "tests/model/element_fixture.h"
#include "tests/support/chart_recorder.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

// Lag in minutes of x metres of a material of diffusivity a (m2/s).
double lagMinutes(double x, double a) { return x * std::sqrt(86400 / M_PI) / 7200 / std::sqrt(a) * 60; }

class ConstructionChartTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    bridge().reset();
  }
  // A marked material in the document's list (after a first one, the air).
  Material *material(const char *name, double conductivity, double density, double heat) {
    if (vlVelor->materials->count == 0) mmAppendItem(vlVelor->materials, own(vlNewMaterial(), vlFreeMaterial));
    Material *m = own(vlNewMaterial(), vlFreeMaterial);
    std::snprintf(m->name, sizeof m->name, "%s", name);
    m->conductivity = conductivity;
    m->density = density;
    m->specificHeat = heat;
    m->selected = 1;
    mmAppendItem(vlVelor->materials, m);
    return m;
  }
  kvPhaseChartResult draw(kvChartRecorder &r, int w = 560, int h = 960) {
    kvPhaseChartInput in;
    in.width = w;
    in.height = h;
    in.materialColour[0] = 21;
    in.compositeColour[0] = 22;
    return kvDrawPhaseChart(r, in);
  }
};

// A pixel read back through the stored inverse: (thickness mm, minutes).
void unmap(double x, double y, double *t, double *T) {
  Vector v{x, y, 0, 1};
  kwTransformVector(&v, &vlVelor->viewTransforms[vlPhaseShiftTransform][1]);
  *t = v.x;
  *T = v.y;
}

TEST_F(ConstructionChartTest, MaterialLineFollowsTheLagOfItsDiffusivity) {
  EXPECT_NEAR(lagMinutes(0.010, 1e-6), 13.82, 0.005);
  EXPECT_NEAR(lagMinutes(0.500, 1e-6), 690.99, 0.005);
  material("a6", 1.0, 1000, 1000);  // a = 1e-6
  kvChartRecorder r;
  // 500 mm over 500 pixels and 900 minutes over 900 pixels.
  const kvPhaseChartResult result = draw(r);
  EXPECT_EQ(result.drawn, 1);
  const kvRecordedStroke *line = nullptr;
  for (const kvRecordedStroke &s : r.lines)
    if (s.r == 21) line = &s;
  ASSERT_NE(line, nullptr);
  double t1, T1, t2, T2;
  unmap(line->x1, line->y1, &t1, &T1);
  unmap(line->x2, line->y2, &t2, &T2);
  EXPECT_NEAR(t1, 10, 1);
  EXPECT_NEAR(T1, lagMinutes(0.010, 1e-6), 1);
  EXPECT_NEAR(t2, 500, 1);
  EXPECT_NEAR(T2, lagMinutes(0.500, 1e-6), 1);
  // The end circle at the right edge, inside the plot, and the name.
  EXPECT_NE(r.find(L"a6"), nullptr);
  EXPECT_TRUE(bridge().statuses.empty());
  EXPECT_EQ(r.clipDepth, 0);
}

// a = 1e-7 reaches 900 minutes at about 206 mm: the second circle sits where
// the line leaves the plot through its top edge.
TEST_F(ConstructionChartTest, LineLeavingThroughTheTopIsMarkedThere) {
  material("a7", 0.1, 1000, 1000);
  kvChartRecorder r;
  draw(r);
  const double crossing = 900 / lagMinutes(0.001, 1e-7);  // mm
  EXPECT_NEAR(crossing, 206, 1);
  int atTop = 0;
  for (const kvRecordedFill &f : r.fills)
    if (f.kind == 'd' && f.coords[1] == 30) {
      ++atTop;
      EXPECT_NEAR(f.coords[0], 30 + crossing, 2);
    }
  EXPECT_EQ(atTop, 1);
}

TEST_F(ConstructionChartTest, CompositesAsSquaresAndWarningWithoutMarks) {
  kvChartRecorder empty;
  EXPECT_EQ(draw(empty).drawn, 0);
  ASSERT_EQ(bridge().statuses.size(), 1u);
  EXPECT_EQ(bridge().statuses[0].text, 740);
  // Frame, scales and titles are drawn all the same: a grid line every 50 mm
  // and every half hour, labels on the whole hours, none on the frame.
  int vertical = 0, horizontal = 0;
  for (const kvRecordedStroke &s : empty.lines) {
    if (s.width != 1) continue;
    if (s.x1 == s.x2) ++vertical;
    if (s.y1 == s.y2) ++horizontal;
  }
  EXPECT_EQ(vertical, 9);
  EXPECT_EQ(horizontal, 29);
  for (const wchar_t *label : {L"1", L"14", L"50", L"400"}) EXPECT_NE(empty.find(label), nullptr) << label;
  EXPECT_EQ(empty.find(L"15"), nullptr);
  // 450 would stand under the thickness title, which ends at the right edge:
  // the label gives way.
  EXPECT_EQ(empty.find(L"450"), nullptr);
  EXPECT_NE(empty.find(std::wstring(vlGetText(818)) + vlGetText(588)), nullptr);

  bridge().reset();
  Composite *wall = newComposite({{0.2, 1.0, 1000}});
  static_cast<Layer *>(wall->layers->first->item)->material->specificHeat = 1000;
  std::snprintf(wall->name, sizeof wall->name, "%s", "wall");
  wall->selected = 1;
  kvChartRecorder r;
  EXPECT_EQ(draw(r).drawn, 1);
  EXPECT_TRUE(bridge().statuses.empty());
  ASSERT_EQ(r.fills.size(), 1u);
  EXPECT_EQ(r.fills[0].kind, 'r');
  // 200 mm and the lag of 0.2 m at a = 1e-6, centred in the 10-pixel square.
  double t, T;
  unmap(r.fills[0].coords[0] + 5, r.fills[0].coords[1] + 5, &t, &T);
  EXPECT_NEAR(t, 200, 1);
  EXPECT_NEAR(T, lagMinutes(0.2, 1e-6), 1);
  EXPECT_NE(r.find(L"wall"), nullptr);
}

// te = -5, ti = 18.5, calm (Rse 0.08), 0.2 m of lambda 1.0 that is not the
// first material: q = 23.5 / 0.41, faces ti - q Rsi and that less q 0.2.
TEST_F(ConstructionChartTest, HeatProfileFlowAndFaceTemperatures) {
  const int32_t wind = vlDefaultWindSpeed;
  vlDefaultWindSpeed = 0;
  Composite *c = newComposite({{0.2, 1.0, 1000}});
  struct Case {
    int direction;
    double flow, first, second;
  } cases[] = {
      {0, 57.317, 11.049, -0.415},  // inside face first
      {1, 61.842, 1.184, 13.553},   // upward: the outside face on top
      {2, 23.5 / 0.45, 18.5 - 23.5 / 0.45 * 0.17, 18.5 - 23.5 / 0.45 * 0.37},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.direction);
    kvHeatProfileInput in{400, 300, k.direction, -5, 18.5};
    const kvHeatProfile p = kvComputeHeatProfile(c, in);
    EXPECT_NEAR(p.flow, k.flow, 0.001);
    ASSERT_EQ(p.faces.size(), 2u);
    EXPECT_NEAR(p.faces[0], k.first, 0.001);
    EXPECT_NEAR(p.faces[1], k.second, 0.001);
  }
  vlDefaultWindSpeed = wind;
}

// The horizontal section: symmetric face lines with the band between them,
// the temperature line from the inside face at H / 3 down to the outside
// face by the temperature drop, and the side labels in the margins outside
// the faces (widened from W / 8 to the labels' width).
TEST_F(ConstructionChartTest, HeatProfileDrawing) {
  const int32_t wind = vlDefaultWindSpeed;
  vlDefaultWindSpeed = 0;
  Composite *c = newComposite({{0.2, 1.0, 1000}});
  kvChartRecorder r;
  kvDrawHeatProfile(r, c, {400, 300, 0, -5, 18.5});
  std::vector<int> faces;
  for (const kvRecordedStroke &s : r.lines)
    if (s.width == 2 && s.x1 == s.x2) faces.push_back(s.x1);
  ASSERT_EQ(faces.size(), 2u);
  const int x0 = faces[0], x1 = faces[1];
  EXPECT_GE(x0, 50);
  EXPECT_NEAR(x0 + x1, 400, 1) << "the section stands in the middle";
  // The red temperature line from the inside face to the outside face:
  // 11.05 - (-0.41) degrees at 100 pixels for 23.5 degrees.
  bool line = false;
  for (const kvRecordedStroke &s : r.lines)
    line = line || (s.r == 255 && s.x1 == x0 && s.y1 == 100 && s.x2 == x1 && s.y2 == 148);
  EXPECT_TRUE(line);
  bool band = false;
  for (const kvRecordedFill &f : r.fills)
    band = band || (f.kind == 'r' && f.coords == std::vector<int>{x0 + 1, 20, x1 - x0 - 1, 260});
  EXPECT_TRUE(band);
  for (const wchar_t *label : {L"11.0", L"-0.4"}) {
    bool found = false;
    for (const kvRecordedText &t : r.texts) found = found || t.text.rfind(label, 0) == 0;
    EXPECT_TRUE(found) << label;
  }
  // The names and air temperatures (the recorder's texts are 8 pixels a
  // letter) stand left of the inside face or right of the outside face.
  int sides = 0;
  for (const kvRecordedText &t : r.texts) {
    if (t.angle != 0 || t.y == 0) continue;
    ++sides;
    const int right = t.x + 8 * int(t.text.size());
    EXPECT_TRUE(right < x0 - 3 || t.x > x1 + 3) << std::string(t.text.begin(), t.text.end()) << " at " << t.x;
  }
  EXPECT_EQ(sides, 4);

  // A panel too narrow for margins that wide, under a title on two lines:
  // the section keeps its W / 8 margins and starts below the title, and the
  // labels stand under it.
  kvChartRecorder small;
  kvDrawHeatProfile(small, c, {120, 160, 0, -5, 18.5});
  int titleBottom = 0, sectionTop = 160, sectionBottom = 0;
  for (const kvRecordedText &t : small.texts)
    if (t.text.find(L"57.32") != std::wstring::npos) titleBottom = t.y + 12;
  ASSERT_GT(titleBottom, 12) << "the title wraps";
  for (const kvRecordedStroke &s : small.lines)
    if (s.width == 2) {
      EXPECT_TRUE(s.x1 == 15 || s.x1 == 105) << s.x1;
      sectionTop = std::min(sectionTop, std::min(s.y1, s.y2));
      sectionBottom = std::max(sectionBottom, std::max(s.y1, s.y2));
    }
  EXPECT_GT(sectionTop, titleBottom);
  int under = 0;
  for (const kvRecordedText &t : small.texts)
    if (t.angle == 0 && t.y >= sectionBottom) ++under;
  EXPECT_EQ(under, 4) << "both names and temperatures under the section";

  // Without layers: the inside face at the middle and its circle at H / 3.
  Composite *bare = newComposite({});
  kvChartRecorder b;
  kvDrawHeatProfile(b, bare, {400, 300, 0, -5, 18.5});
  bool middle = false;
  for (const kvRecordedFill &f : b.fills) middle = middle || (f.kind == 'd' && f.coords[0] == 200 && f.coords[1] == 100);
  EXPECT_TRUE(middle);
  // Equal temperatures: a level line, nothing infinite.
  kvChartRecorder level;
  kvDrawHeatProfile(level, c, {400, 300, 0, 20, 20});
  for (const kvRecordedStroke &s : level.lines)
    if (s.r == 255 && s.width == 1) EXPECT_EQ(s.y1, s.y2);
  // A narrow page (the composite page beside its grids): the inside and
  // outside labels and temperatures stay within the chart's width.
  kvChartRecorder narrow;
  kvDrawHeatProfile(narrow, c, {290, 200, 0, -5, 18.5});
  int labels = 0;
  for (const kvRecordedText &t : narrow.texts) {
    if (t.angle != 0) continue;
    ++labels;
    EXPECT_GE(t.x, 0) << std::string(t.text.begin(), t.text.end());
    EXPECT_LE(t.x + 8 * int(t.text.size()), 290) << std::string(t.text.begin(), t.text.end());
  }
  EXPECT_EQ(labels, 5);  // the title and the two faces' name and temperature
  vlDefaultWindSpeed = wind;
}

TEST(ConstructionPictures, LookupsStayInsideTheTables) {
  struct Case {
    double value;
    int count, index;
  } cases[] = {{5.7, 34, 5},  {0, 34, 0},    {33.9, 34, 33}, {34, 34, -1},
               {-1, 34, -1},  {-0.5, 8, 0},  {7, 8, 7},      {8, 8, -1},
               {NAN, 8, -1},  {1e300, 8, -1}};
  for (const Case &c : cases) EXPECT_EQ(kvPictureIndex(c.value, c.count), c.index) << c.value;
  EXPECT_NE(kvHatchPicture(0), nullptr);
  EXPECT_EQ(kvHatchPicture(34), nullptr);
  EXPECT_EQ(kvTexturePicture(-1), nullptr);
  // Picture 0 is fully transparent; every other hatch has black pixels.
  EXPECT_STREQ(kvHatchPicture(0)[0], "16 16 1 1");
  for (int i = 1; i < kvHatchPictureCount; ++i) {
    bool ink = false;
    for (int row = 0; row < 16; ++row) ink = ink || std::string(kvHatchPicture(i)[3 + row]).find('.') != std::string::npos;
    EXPECT_TRUE(ink) << i;
  }
}

}  // namespace
