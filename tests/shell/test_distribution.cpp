// The distribution overlay's numbers: interval bounds and classes, the
// colour sequence, chart sizes and the legend's reference scale.
#include <gtest/gtest.h>

#include <cmath>

#include "views/scene/distribution.h"

namespace {

TEST(Distribution, BoundsAndClasses) {
  const auto bounds = kvDistributionBounds("0-10-20");
  ASSERT_EQ(bounds, (std::vector<double>{0, 10, 20}));
  const struct {
    double value;
    int k;
  } cases[] = {{5, 0}, {0, 0}, {10, 1}, {15, 1}, {20, -1}, {25, -1}, {-1, -1}, {INFINITY, -1}, {NAN, -1}};
  for (const auto &c : cases) EXPECT_EQ(kvDistributionClass(bounds, c.value), c.k) << c.value;
  EXPECT_EQ(kvDistributionBounds("x-5--"), (std::vector<double>{0, 5, 0, 0}));
  EXPECT_TRUE(kvDistributionBounds(nullptr).empty());
  EXPECT_EQ(kvDistributionClass(kvDistributionBounds("20-10"), 15), -1);  // out of order: holds nothing
}

TEST(Distribution, ColoursStayInThePalette) {
  const struct {
    int index, offset, next;
  } cases[] = {{5, 1, 6}, {249, 1, 0}, {250, 0, 0}, {240, 30, 20}, {3, -10, 243}, {2147483647, 1, 148}};
  for (const auto &c : cases) EXPECT_EQ(kvDistributionNextColour(c.index, c.offset), c.next) << c.index;
}

TEST(Distribution, ChartSizesSkipANonPositiveMaximum) {
  EXPECT_EQ(kvDistributionSize(100, 10, 20), 50);
  EXPECT_EQ(kvDistributionSize(100, 10, 0), 0);
  EXPECT_EQ(kvDistributionSize(100, 10, -5), 0);
  EXPECT_EQ(kvDistributionSize(100, INFINITY, 20), 0);
  EXPECT_EQ(kvDistributionSize(100, 10, NAN), 0);
}

TEST(Distribution, LegendScale) {
  const kvLegendScale s = kvDistributionLegendScale(73, 100);
  ASSERT_TRUE(s.shown);
  EXPECT_NEAR(s.q, 0.73, 1e-12);
  EXPECT_EQ(s.k, 2);
  EXPECT_NEAR(s.values[0], 78, 1e-9);
  EXPECT_NEAR(s.values[1], 36.5, 1e-9);
  EXPECT_NEAR(s.values[2], 18.25, 1e-9);
  EXPECT_EQ(s.size, 106);
  EXPECT_EQ(kvDistributionLegendScale(-73, 100).k, 2);
  EXPECT_EQ(kvDistributionLegendScale(0.5, 100).k, 0);
  // An infinite attribute ("inf", "1e999") or an empty column: no scale, and
  // no endless division.
  for (double mc : {double(INFINITY), -double(INFINITY), double(NAN), 0.0}) EXPECT_FALSE(kvDistributionLegendScale(mc, 100).shown) << mc;
}

}  // namespace
