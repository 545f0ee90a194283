// The plan's ruler graduations, read-out numbers and text sizes as data.
#include <gtest/gtest.h>

#include <cmath>

#include "views/scene/rulers.h"

namespace {

TEST(PlanRulers, NearTheOriginEveryVisibleLineReadsItsOwnValue) {
  // Grid step 1 shown 25 px wide, model origin at 100 px, user origin x = 2.
  const auto lines = kvRulerGraduations(100, 25, 300, 1, 2);
  ASSERT_EQ(lines.size(), 11u);  // 25, 50, ..., 275
  EXPECT_DOUBLE_EQ(lines.front().position, 25);
  EXPECT_EQ(lines.front().n, -3);
  EXPECT_DOUBLE_EQ(lines.front().value, -5);
  EXPECT_DOUBLE_EQ(lines.back().position, 275);
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_DOUBLE_EQ(lines[i].position, 100 + lines[i].n * 25.0);
    EXPECT_DOUBLE_EQ(lines[i].value, lines[i].n - 2.0);
    if (i) {
      EXPECT_EQ(lines[i].n, lines[i - 1].n + 1);
    }
  }
  EXPECT_EQ(kvFormatPlanNumber(lines[3].value, 2), "-2.00");  // the origin's line
}

TEST(PlanRulers, FarFromTheOriginOnlyTheVisibleLinesAreListed) {
  // A georeferenced view: the model origin lies 3.5e6 m (at 40 px per metre)
  // to the left of the window, beyond 2^30 pixels.
  const double origin = -3.5e6 * 40 + 10;
  const auto lines = kvRulerGraduations(origin, 40, 800, 1, 0);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front().n, 3500000);
  EXPECT_DOUBLE_EQ(lines.front().position, 10);
  EXPECT_DOUBLE_EQ(lines.front().value, 3.5e6);
  EXPECT_DOUBLE_EQ(lines.back().position, 770);
  EXPECT_EQ(kvFormatPlanNumber(lines.back().value, 2), "3500019.00");
}

TEST(PlanRulers, DegenerateStepsShowNothing) {
  const struct {
    double origin, pixels, extent;
  } cases[] = {{0, 19, 500}, {0, NAN, 500}, {INFINITY, 40, 500}, {0, 40, 0}, {-1e300, 40, 500}};
  for (const auto &c : cases) EXPECT_TRUE(kvRulerGraduations(c.origin, c.pixels, c.extent, 1, 0).empty());
}

TEST(PlanRulers, OriginLineOnTheEdgeIsKept) {
  const auto lines = kvRulerGraduations(0, 50, 200, 2, 0);
  ASSERT_EQ(lines.size(), 4u);  // 0, 50, 100, 150
  EXPECT_EQ(lines.front().n, 0);
  EXPECT_DOUBLE_EQ(lines[2].value, 4);
}

TEST(PlanRulers, TextPointSizes) {
  const struct {
    double height, pixel;
    int expected;
  } cases[] = {
      {0.5, 0.01, 40},  // 0.8 of 50 pixels
      {0.5, 1, 0},      // truncates to nothing
      {100, 0.001, 0},  // taller than the view: skipped
      {NAN, 0.01, 0},
      {2, 0, 2},  // no pixel size yet: one point per unit
  };
  for (const auto &c : cases) EXPECT_EQ(kvTextPointSize(c.height, c.pixel, 800, 600), c.expected) << c.height;
}

}  // namespace
