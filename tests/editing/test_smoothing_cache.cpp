// The smoothed outlines kept for hover picking follow every change of the
// region they were made from.
#include <gtest/gtest.h>

#include "editing/smoothing_cache.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"

namespace {

TEST(SmoothingCache, KeepsTheResultUntilTheOutlineChanges) {
  Region *region = kwNewRegion();
  Polyline *square = kwNewPolyline();
  square->open = 0;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}) {
    Vector v{x, y, 0, 1};
    kwAppendPolylinePoint(square, &v);
  }
  mmAppendItem(region->polylines, square);

  const Region *first = vlCachedSmoothRegion(region, 3);
  ASSERT_NE(first, nullptr);
  const double area = kwRegionArea(first);
  EXPECT_EQ(vlCachedSmoothRegion(region, 3), first);  // unchanged: the same result

  // A moved corner, another step count: made again.
  static_cast<Coordinate *>(square->coordinates->last->item)->position.y = 8;
  const Region *moved = vlCachedSmoothRegion(region, 3);
  ASSERT_NE(moved, nullptr);
  EXPECT_GT(kwRegionArea(moved), area);
  const Region *finer = vlCachedSmoothRegion(region, 5);
  ASSERT_NE(finer, nullptr);
  EXPECT_GT(kwRegionCoordinateCount(finer), kwRegionCoordinateCount(region));
  kwFreeRegion(region);
}

}  // namespace
