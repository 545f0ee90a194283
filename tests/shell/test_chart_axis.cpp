// The charts' shared scales and graduations: lines placed from a whole count
// land on the frame's ends even where adding the step to itself drifts, bad
// steps and ranges give no lines instead of an endless loop, and the frame
// and axes draw what a reader expects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pages/charts/chart_axis.h"
#include "tests/support/chart_recorder.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ChartTicks, WholeCountPlacesBothEnds) {
  struct Case {
    double low, high, step;
    size_t count;
    double first, last;
  } cases[] = {
      {-0.8, 0.8, 0.1, 17, -0.8, 0.8},          // v += 0.1 from -0.8 misses 0.8 by rounding
      {-0.0004, 0.0004, 0.0001, 9, -0.0004, 0.0004},
      {0.05, 0.95, 0.1, 9, 0.1, 0.9},           // first whole multiple inside
      {3.5e6, 3.5e6 + 100, 10, 11, 3.5e6, 3.5e6 + 100},
      {10, 0, 5, 3, 0, 10},                     // reversed range
      {0, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<double> t = kvChartTicks(c.low, c.high, c.step);
    ASSERT_EQ(t.size(), c.count) << c.low << " " << c.high << " " << c.step;
    EXPECT_NEAR(t.front(), c.first, c.step * 1e-9);
    EXPECT_NEAR(t.back(), c.last, c.step * 1e-9);
  }
  // A graduation on zero reads as zero, not as a rounding residue.
  for (double v : kvChartTicks(-0.3, 0.3, 0.1))
    if (std::fabs(v) < 0.05) EXPECT_EQ(v, 0.0);
}

TEST(ChartTicks, BadStepsAndRangesGiveNoneOrABoundedList) {
  const double bad[][3] = {{0, 1, 0}, {0, 1, -1}, {0, 1, kNaN}, {0, 1, kInf}, {kNaN, 1, 0.1}, {0, kInf, 1}};
  for (const auto& b : bad) EXPECT_TRUE(kvChartTicks(b[0], b[1], b[2]).empty());
  EXPECT_EQ(kvChartTicks(0, 1e12, 1e-3).size(), 2000u);
  EXPECT_EQ(kvChartTicks(0, 1e12, 1e-3, 50).size(), 50u);
}

TEST(ChartScale, MapsBothWaysAndSurvivesEmptyRanges) {
  const kvChartScale y{0, 40, 300, 100};  // upwards
  EXPECT_EQ(y.toPixel(0), 300);
  EXPECT_EQ(y.toPixel(40), 100);
  EXPECT_EQ(y.toPixel(10), 250);
  EXPECT_DOUBLE_EQ(y.value(200), 20);
  const kvChartScale empty{5, 5, 0, 100};
  EXPECT_FALSE(empty.valid());
  EXPECT_EQ(empty.toPixel(7), 0);
  EXPECT_EQ(empty.value(50), 5);
  EXPECT_EQ(y.toPixel(1e300), -1000000);  // held within reach of an int
  EXPECT_EQ(y.toPixel(kNaN), 300);
}

TEST(ChartNiceStep, OneTwoFive) {
  const double cases[][3] = {{10, 10, 1}, {100, 4, 20}, {0.8, 8, 0.1}, {7, 1, 5}, {0, 5, 1}, {kInf, 5, 1}};
  for (const auto& c : cases) EXPECT_NEAR(kvChartNiceStep(c[0], static_cast<int>(c[1])), c[2], c[2] * 1e-12) << c[0];
}

TEST(ChartLabel, NegativeZeroReadsZero) {
  EXPECT_EQ(kvChartLabel(-0.0001, 2), L"0.00");
  EXPECT_EQ(kvChartLabel(-1.5, 1), L"-1.5");
  EXPECT_EQ(kvChartLabel(12, 0), L"12");
}

TEST(ChartAxis, FrameTitleAndGraduations) {
  kvChartRecorder r;
  const kvChartRect plot{50, 40, 200, 100};
  kvDrawChartFrame(r, plot, L"Title");
  ASSERT_EQ(r.lines.size(), 4u);
  const kvRecordedText* title = r.find(L"Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->x, 50 + 100 - 20);
  EXPECT_LT(title->y + 12, plot.top);

  kvChartRecorder a;
  kvDrawChartAxis(a, plot, kvChartScale{-0.8, 0.8, plot.left, plot.right()}, true, 0.1, 1, true);
  // 17 graduations, each a dashed grid line and a tick; the last on the right edge.
  EXPECT_EQ(a.texts.size(), 17u);
  EXPECT_EQ(a.lines.size(), 34u);
  EXPECT_EQ(a.texts.back().text, L"0.8");
  EXPECT_EQ(a.lines.back().x1, plot.right());
  EXPECT_NE(a.find(L"0.0"), nullptr);
}

}  // namespace
