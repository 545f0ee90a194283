// The beam diagrams drawn into a recording surface: the plotted extremes of
// the moment and deflection curves read back through the stored transform
// against closed-form statics (simple span, two and three equal spans), a
// chain with a beam drawn from its far end, the scale ranges, graduations that
// never fall on the frame, the kept analysis, and what is drawn without one
// selected beam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engineering/beam_analysis.h"
#include "geometry/list.h"
#include "model/beam.h"
#include "model/document.h"
#include "model/junction.h"
#include "model/settings.h"
#include "pages/beams/beam_chart.h"
#include "tests/model/element_fixture.h"
#include "tests/support/chart_recorder.h"
#include "views/scene/model_scene.h"

namespace {

constexpr double kDensity = 2500, kModulus = 30000, kWidth = 0.2, kDepth = 0.5;
// Curve colours told apart by their red component.
constexpr unsigned char kShear = 11, kMoment = 12, kRotation = 13, kDeflection = 14;

class BeamChartTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    limitState_ = vlDefaultLimitStateDesign;
    vlDefaultLimitStateDesign = 0;  // service loads: no factor on the weights
    concrete_ = newComposite({{kWidth, 1.7, kDensity}});
    static_cast<Layer *>(concrete_->layers->first->item)->material->elasticModulus = kModulus;
    floor_ = newFloor();
    kvForgetBeamAnalysis();
  }
  void TearDown() override {
    vlDefaultLimitStateDesign = limitState_;
    ElementTest::TearDown();
  }

  static double load() { return kDepth * vlDefaultGravity * kWidth * kDensity; }  // N/m
  static double stiffness() { return kModulus * kWidth * kDepth * kDepth * kDepth / 12; }

  Beam *beam(double x0, double x1) {
    Beam *b = mmNew<Beam>();
    EXPECT_EQ(vlInitObjectHeader(b, vlTypeBeam), 1);
    EXPECT_EQ(vlRegisterObject(b), 1);
    own(b, vlFreeBeam);
    b->floor = floor_;
    b->composite = concrete_;
    b->height = kDepth;
    b->start = Vector{x0, 0, 0, 1};
    b->end = Vector{x1, 0, 0, 1};
    mmAppendItem(floor_->beams, b);
    return b;
  }
  // A junction at x joining the beams that end there.
  void join(double x, std::initializer_list<Beam *> members) {
    Junction *j = own(vlNewJunction(), vlFreeJunction);
    j->point = Vector{x, 0, 0, 1};
    for (Beam *b : members) {
      mmAppendItem(j->members, b);
      if (std::fabs(b->start.x - x) < 1e-9) b->startJunction = j;
      else b->endJunction = j;
    }
  }

  kvBeamPlot draw(kvChartRecorder &r, int w = 1260, int h = 1260) {
    kvBeamChartInput in;
    in.width = w;
    in.height = h;
    const unsigned char reds[4] = {kShear, kMoment, kRotation, kDeflection};
    for (int q = 0; q < 4; ++q) in.colour[q][0] = reds[q];
    return kvDrawBeamDiagramsWith(r, in);
  }

  Composite *concrete_ = nullptr;
  Floor *floor_ = nullptr;

 private:
  int32_t limitState_ = 1;
};

// The extremes of one curve read back from its plotted pixels: moment and
// shear through pair 9, rotation and deflection through pair 10.
struct Extremes {
  double low = 1e300, high = -1e300;
};
Extremes plotted(const kvChartRecorder &r, unsigned char red, const Matrix pair[2], bool lower) {
  Extremes e;
  for (const kvRecordedStroke &s : r.lines) {
    if (s.r != red || s.width != 2) continue;
    for (int k = 0; k < 2; ++k) {
      double out[3];
      const double x = k ? s.x2 : s.x1, v = k ? s.y2 : s.y1;
      kvBeamUnmap(pair, x, lower ? 0 : v, lower ? v : 0, out);
      const double value = lower ? out[2] : out[1];
      e.low = std::min(e.low, value);
      e.high = std::max(e.high, value);
    }
  }
  return e;
}

// One pixel of a quantity's scale on a 1260-pixel page: 2R / 1200.
double pixelOf(const kvBeamPlot &plot, int q) { return 2 * plot.range[q].range / 1200; }

TEST(BeamRange, RoundsEachExtremeAndKeepsTheLarger) {
  struct Case {
    const char *what;
    double low, high;
    bool small;
    double range, unit;
  } cases[] = {
      {"deflection", -0.0042, 0.0005, true, 0.005, 0.001},
      {"shear", -12345, 8000, false, 20000, 10000},
      {"moment", 0, 7.5, false, 8, 1},
      {"rotation of 1 or more", -2.5, 0.1, true, 3, 1},
      {"equal extremes take the minimum's", -0.03, 0.03, true, 0.03, 0.01},
      // Zero everywhere: one unit each way, never an infinite pixel scale.
      {"all zero", 0, 0, false, 1, 1},
      {"all zero, small", 0, 0, true, 1, 1},
      {"not finite", std::nan(""), INFINITY, false, 1, 1},
      // Extremes a double can hold but a scale cannot: the unit scale, never a
      // range of 0 or infinity (nor a title of [0e+00]).
      {"subnormal, small", -1e-320, 1e-320, true, 1, 1},
      {"subnormal, large", -1e-320, 0, false, 1, 1},
      {"subnormal beside a normal extreme", -1e-320, 0.0042, true, 0.005, 0.001},
      {"rounding overflows, large", -1.7e308, 5, false, 1, 1},
      {"span from -R to R overflows, small", 1.7e308, 0, true, 1, 1},
      {"span overflows, large", 1e308, 0, false, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const kvBeamRange r = kvBeamRangeOf(c.low, c.high, c.small);
    EXPECT_NEAR(r.range, c.range, c.range * 1e-12);
    EXPECT_NEAR(r.unit, c.unit, c.unit * 1e-12);
  }
}

TEST_F(BeamChartTest, SimpleSpanAgainstClosedForms) {
  const double L = 4;
  Beam *b = beam(0, L);
  b->selected = 1;
  kvChartRecorder r;
  const kvBeamPlot plot = draw(r);
  ASSERT_TRUE(plot.drawn);
  EXPECT_EQ(plot.total, 400u);
  const double w = load();
  const Extremes moment = plotted(r, kMoment, plot.pair9, true);
  EXPECT_NEAR(moment.high, w * L * L / 8, 2 * pixelOf(plot, kvBeamMoment));
  EXPECT_NEAR(moment.low, 0, 2 * pixelOf(plot, kvBeamMoment));
  const Extremes shear = plotted(r, kShear, plot.pair9, false);
  EXPECT_NEAR(shear.high, w * L / 2, 2 * pixelOf(plot, kvBeamShear));
  EXPECT_NEAR(shear.low, -w * L / 2, 2 * pixelOf(plot, kvBeamShear));
  // The deflection curve is drawn as -deflection: its sag reads positive.
  const Extremes sag = plotted(r, kDeflection, plot.pair10, true);
  EXPECT_NEAR(sag.high, 5 * w * std::pow(L, 4) / (384 * stiffness()), 2 * pixelOf(plot, kvBeamDeflection));
  const Extremes slope = plotted(r, kRotation, plot.pair10, false);
  EXPECT_NEAR(slope.high, w * std::pow(L, 3) / (24 * stiffness()), 2 * pixelOf(plot, kvBeamRotation));
  // The transforms are kept in the document for the pointer read-out.
  EXPECT_EQ(vlVelor->viewTransforms[vlBeamTransform][0].m[0][0], plot.pair9[0].m[0][0]);
  EXPECT_EQ(vlVelor->viewTransforms[vlBeamTransform2][0].m[1][1], plot.pair10[0].m[1][1]);
  // The read-out of the page's middle is the mid-span length.
  double mid[3];
  kvBeamUnmap(vlVelor->viewTransforms[vlBeamTransform], 630, 0, 0, mid);
  EXPECT_NEAR(mid[0], 200, 1e-9);
}

TEST_F(BeamChartTest, EqualSpansAgainstThreeMomentEquations) {
  const double L = 3, w = load();
  struct Case {
    int spans;
    double support;  // interior support moment / (w L^2), hogging
    double span;     // largest sagging moment / (w L^2)
  } cases[] = {{2, 1.0 / 8, 9.0 / 128}, {3, 1.0 / 10, 0.08}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.spans);
    std::vector<Beam *> beams;
    for (int i = 0; i < c.spans; ++i) beams.push_back(beam(i * L, (i + 1) * L));
    for (int i = 1; i < c.spans; ++i) join(i * L, {beams[i - 1], beams[i]});
    beams[0]->selected = 1;
    kvForgetBeamAnalysis();
    kvChartRecorder r;
    const kvBeamPlot plot = draw(r);
    ASSERT_TRUE(plot.drawn);
    EXPECT_EQ(plot.total, uint32_t(300 * c.spans));
    const Extremes moment = plotted(r, kMoment, plot.pair9, true);
    const double tolerance = 2 * pixelOf(plot, kvBeamMoment);
    EXPECT_NEAR(moment.low, -c.support * w * L * L, tolerance);
    EXPECT_NEAR(moment.high, c.span * w * L * L, tolerance);
    beams[0]->selected = 0;
    mmFreeList(floor_->beams);
    floor_->beams = mmNewList(mmCompareAddresses, nullptr);
  }
}

// The second beam drawn from its far end: its shear and rotation change sign
// along the chain, so the curves are those of the same chain drawn forward.
TEST_F(BeamChartTest, BeamDrawnFromItsFarEndIsTurned) {
  Beam *a = beam(0, 3), *b = beam(6, 3);
  join(3, {a, b});
  a->selected = 1;
  kvChartRecorder r;
  const kvBeamPlot plot = draw(r);
  ASSERT_TRUE(plot.drawn);
  const Extremes shear = plotted(r, kShear, plot.pair9, false);
  const Extremes moment = plotted(r, kMoment, plot.pair9, true);
  const double w = load(), L = 3;
  // Two equal spans: end reactions 3wL/8, shear beside the middle support 5wL/8.
  EXPECT_NEAR(shear.high, 5 * w * L / 8, 2 * pixelOf(plot, kvBeamShear));
  EXPECT_NEAR(shear.low, -5 * w * L / 8, 2 * pixelOf(plot, kvBeamShear));
  EXPECT_NEAR(moment.low, -w * L * L / 8, 2 * pixelOf(plot, kvBeamMoment));
  // The shear is continuous over each span: the only steps are the jumps at
  // the first and the middle support (3wL/8 and 5wL/4).
  int jumps = 0;
  for (const kvRecordedStroke &s : r.lines)
    if (s.r == kShear && std::abs(s.y2 - s.y1) > 20) ++jumps;
  EXPECT_EQ(jumps, 2);
  // The band of the selected beam and of the other one.
  int bands = 0;
  for (const kvRecordedFill &f : r.fills)
    if (f.kind == 'r') ++bands;
  EXPECT_EQ(bands, 2);
}

TEST_F(BeamChartTest, LengthScaleAndValueGraduations) {
  Beam *b = beam(0, 3.2);
  b->selected = 1;
  kvChartRecorder r;
  const int W = 700, H = 500;
  const kvBeamPlot plot = draw(r, W, H);
  ASSERT_TRUE(plot.drawn);
  for (const wchar_t *label : {L"1", L"2", L"3"}) EXPECT_NE(r.find(label), nullptr) << label;
  // Support triangles at both ends of the plot.
  int supports = 0;
  for (const kvRecordedFill &f : r.fills)
    if (f.kind == 'p' && (f.coords[0] == 30 || f.coords[0] == W - 30)) ++supports;
  EXPECT_EQ(supports, 2);
  // Every horizontal grid line lies strictly inside the frame.
  for (const kvRecordedStroke &s : r.lines)
    if (s.width == 1 && s.r == 192 && s.y1 == s.y2 && s.x1 == 30 && s.x2 == W - 30) {
      EXPECT_GT(s.y1, 30);
      EXPECT_LT(s.y1, H - 30);
    }
}

// Graduations at -R + i u from a whole i: for R/u = 8 (a range of 0.0008 in
// steps of 0.0001, where adding 0.0001 to itself drifts below R) exactly the
// 15 lines inside the frame, none on it.
TEST_F(BeamChartTest, GraduationsFromAWholeCount) {
  std::vector<kvBeamSpan> chain(1);
  chain[0].selected = true;
  for (int q = 0; q < 4; ++q) chain[0].values[q].assign(301, 0.0);
  chain[0].values[kvBeamDeflection][150] = -0.00075;  // range 0.0008, unit 0.0001
  chain[0].values[kvBeamShear][0] = 7.5;              // range 8, unit 1
  const int W = 500, H = 460;
  kvChartRecorder r;
  kvBeamChartInput in;
  in.width = W;
  in.height = H;
  const kvBeamPlot plot = kvDrawBeamChart(r, &chain, in);
  EXPECT_NEAR(plot.range[kvBeamDeflection].range, 0.0008, 1e-15);
  EXPECT_NEAR(plot.range[kvBeamDeflection].unit, 0.0001, 1e-15);
  // Rotation, deflection and shear grids are dashed: the rotation (all zero:
  // R = u = 1) has one line, the deflection and the shear 15 each.
  int dashed = 0;
  for (const kvRecordedStroke &s : r.lines)
    if (s.dashed && s.y1 == s.y2 && s.x1 == 30 && s.x2 == W - 30) {
      ++dashed;
      EXPECT_GT(s.y1, 30);
      EXPECT_LT(s.y1, H - 30);
    }
  EXPECT_EQ(dashed, 1 + 15 + 15);
  // The deflection title carries its unit.
  bool unit = false;
  for (const kvRecordedText &t : r.texts) unit = unit || t.text.find(L"[1e-04]") != std::wstring::npos;
  EXPECT_TRUE(unit);
}

TEST_F(BeamChartTest, TitleOnlyWithoutOneSelectedBeam) {
  Beam *a = beam(0, 3), *b = beam(0, 3);
  b->start.y = b->end.y = 5;
  const Matrix before = vlVelor->viewTransforms[vlBeamTransform][0];
  for (int selected : {0, 2}) {
    SCOPED_TRACE(selected);
    a->selected = selected >= 1;
    b->selected = selected >= 2;
    kvChartRecorder r;
    EXPECT_FALSE(draw(r).drawn);
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(vlVelor->viewTransforms[vlBeamTransform][0].m[0][0], before.m[0][0]);
  }
}

// The analysis runs again only when the model or the structural settings changed.
TEST_F(BeamChartTest, AnalysisKeptUntilTheModelChanges) {
  Beam *b = beam(0, 3);
  b->selected = 1;
  kvChartRecorder r;
  const unsigned start = kvBeamAnalysisCount();
  draw(r);
  draw(r);
  EXPECT_EQ(kvBeamAnalysisCount(), start + 1);
  kvSolidsChanged();  // a regeneration
  draw(r);
  EXPECT_EQ(kvBeamAnalysisCount(), start + 2);
  const double fcj = vlDefaultFcj;
  vlDefaultFcj = fcj + 5;
  draw(r);
  vlDefaultFcj = fcj;
  EXPECT_EQ(kvBeamAnalysisCount(), start + 3);
}

}  // namespace
