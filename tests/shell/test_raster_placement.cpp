// Placing a raster from its anchors: the similarity through the first two
// anchors, its corners, and the fall-back to the placement rectangle when the
// anchors do not allow georeferencing.
#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/raster_placement.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/vector.h"
#include "model/anchor.h"
#include "model/raster.h"

namespace {

// An image point (u, v) and the model point (X, Y) it has to land on.
struct Pair {
  double u, v, X, Y;
};

class RasterPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    raster = vlNewRaster();
    ASSERT_NE(raster, nullptr);
    raster->width = 100;
    raster->height = 50;
    // Corner order is top left, bottom left, bottom right, top right, the order in which the
    // fall-back test reads the corners back.
    const Vector rectangle[4] = {{1, 6, 0, 1}, {1, 1, 0, 1}, {11, 1, 0, 1}, {11, 6, 0, 1}};
    int i = 0;
    for (ListNode *n = raster->rectangle->coordinates->first; n && i < 4; n = n->next)
      static_cast<Coordinate *>(n->item)->position = rectangle[i++];
  }
  void TearDown() override { vlFreeRaster(raster); }
  // Appends to the end of the list, so the order of calls decides which two anchors define the
  // similarity.
  void anchor(const Pair &p) {
    Anchor *a = vlNewAnchor();
    a->raster = raster;
    a->imagePoint = Vector{p.u, p.v, 0, 1};
    a->modelPoint = Vector{p.X, p.Y, 0, 1};
    mmAppendItem(raster->anchors, a);
  }
  Raster *raster = nullptr;
};

TEST_F(RasterPlacement, SimilarityThroughTheFirstTwoAnchors) {
  struct Case {
    const char *name;
    std::vector<Pair> anchors;
    // With scale k and rotation r, a = k cos r and b = k sin r. The quarter turn has a = 0, b = 1
    // and sends (u, v) to (-v, u), so the top left (0, 50) lands on (-50, 0).
    double a, b;
    Vector topLeft, bottomRight;  // images of (0, H) and (W, 0)
  } cases[] = {
      {"shifted", {{10, 5, 12, 8}, {60, 45, 62, 48}}, 1, 0, {2, 53, 0, 1}, {102, 3, 0, 1}},
      {"quarter turn", {{0, 0, 0, 0}, {100, 10, -10, 100}}, 0, 1, {-50, 0, 0, 1}, {0, 100, 0, 1}},
      {"half scale", {{0, 0, 0, 0}, {20, 40, 10, 20}}, 0.5, 0, {0, 25, 0, 1}, {50, 0, 0, 1}},
      // Only the first two anchors count.
      {"third ignored", {{0, 0, 0, 0}, {20, 40, 10, 20}, {7, 9, 500, 500}}, 0.5, 0, {0, 25, 0, 1}, {50, 0, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The raster is shared by all cases of a test; anchors left from the previous case would stay
    // first and decide the result.
    mmClearList(raster->anchors);
    for (const Pair &p : c.anchors) anchor(p);
    RasterSimilarity s;
    ASSERT_EQ(kvRasterSimilarity(raster, &s), 1);
    EXPECT_NEAR(s.a, c.a, 1e-12);
    EXPECT_NEAR(s.b, c.b, 1e-12);
    Vector corners[4];
    ASSERT_EQ(kvRasterGeoCorners(raster, corners), 1);
    EXPECT_NEAR(corners[0].x, c.topLeft.x, 1e-9);
    EXPECT_NEAR(corners[0].y, c.topLeft.y, 1e-9);
    EXPECT_NEAR(corners[2].x, c.bottomRight.x, 1e-9);
    EXPECT_NEAR(corners[2].y, c.bottomRight.y, 1e-9);
    // Each anchor's image point lands on its model point.
    for (int k = 0; k < 2; k++) {
      // The third anchor is left out: at half scale (7, 9) maps to (3.5, 4.5), not to its model
      // point (500, 500).
      const Pair &p = c.anchors[k];
      EXPECT_NEAR(s.a * p.u - s.b * p.v + s.c, p.X, 1e-9);
      EXPECT_NEAR(s.b * p.u + s.a * p.v + s.d, p.Y, 1e-9);
    }
  }
}

// Coincident image points would need a division by zero, coincident model points give scale 0, and
// 1e300 / 1e-300 overflows a double.
TEST_F(RasterPlacement, RectangleWhenTheAnchorsDoNotPlaceIt) {
  struct Case {
    const char *name;
    std::vector<Pair> anchors;
  } cases[] = {
      {"none", {}},
      {"one", {{0, 0, 0, 0}}},
      {"same image point", {{5, 5, 0, 0}, {5, 5, 3, 3}}},
      {"same model point", {{0, 0, 1, 1}, {9, 9, 1, 1}}},
      {"not finite", {{0, 0, 0, 0}, {1e-300, 1e-300, 1e300, 1e300}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    mmClearList(raster->anchors);
    for (const Pair &p : c.anchors) anchor(p);
    RasterSimilarity s;
    EXPECT_EQ(kvRasterSimilarity(raster, &s), 0);
    Vector corners[4];
    // A return of 0 still fills the corners, here from the placement rectangle.
    EXPECT_EQ(kvRasterGeoCorners(raster, corners), 0);
    EXPECT_EQ(corners[0].x, 1);
    EXPECT_EQ(corners[0].y, 6);
    EXPECT_EQ(corners[3].x, 11);
  }
}

}  // namespace
