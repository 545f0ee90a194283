// Plan picking and snapping on a few elements linked straight into the
// current floor. The tolerance is 0.1 m: 0.01 on the screen over the plan
// matrix's scale 0.1. The default elevation (y = -1), camera (x > 9) and
// lamp (10, -5) of a new document lie away from the points used here.
#include "editing_fixture.h"

#include "editing/pick_plan.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/light.h"
#include "model/opening.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/user.h"
#include "model/wall.h"

namespace {

class PickPlanTest : public EditingTest {
 protected:
  Wall *addWall(double x0, double y0, double x1, double y1) {
    Wall *wall = vlCopyWall(doc()->prototypes.wall);
    EXPECT_NE(wall, nullptr);
    Vector a{x0, y0, 0, 1}, b{x1, y1, 0, 1};
    vlPlaceWall(wall, &a, &b);
    vlLinkWall(wall);
    vlJoinWall(wall);
    return wall;
  }
  Slab *addSlab(std::initializer_list<std::pair<double, double>> corners) {
    Slab *slab = vlCopySlab(doc()->prototypes.slab);
    EXPECT_NE(slab, nullptr);
    Polyline *outline = kwNewPolyline();
    outline->open = 0;
    for (auto [x, y] : corners) {
      Vector v{x, y, 0, 1};
      kwAppendPolylinePoint(outline, &v);
    }
    mmAppendItem(slab->region->polylines, outline);
    vlLinkSlab(slab);
    return slab;
  }
  Vector pick(double x, double y) {
    doc()->pointer = Vector{x, y, 0, 1};
    vlPickPlan(&doc()->pointer);
    return doc()->pointer;
  }
};

TEST_F(PickPlanTest, CrossingWallsSnapToTheirCrossing) {
  Wall *a = addWall(1, 1, 8, 1);
  Wall *b = addWall(5, -3, 5, 5);
  Vector r = pick(5.03, 1.04);
  EXPECT_EQ(doc()->hitKind, 3);
  EXPECT_EQ(doc()->picked, b);
  EXPECT_NEAR(r.x, 5, 1e-9);
  EXPECT_NEAR(r.y, 1, 1e-9);
  (void)a;
}

// Parallel or nearly parallel edges, both within the tolerance: their lines
// meet far from the pointer (or never), so the nearer foot is taken.
TEST_F(PickPlanTest, NearlyParallelEdgesSnapToTheNearerFoot) {
  struct Case {
    const char *name;
    double y0, y1;  // second wall from (0, y0) to (8, y1), over a wall on y = 0
    double px, py;
    double footY;
  } cases[] = {
      {"parallel", 0.05, 0.05, 4, 0.03, 0.05},
      {"never crossing", 0.05, 0.06, 4, 0.04, 0.055},
      {"crossing far away", -0.04, 0.04, 7, 0.02, 0.03},
  };
  for (const Case &c : cases) {
    vlInitDocument();
    doc()->viewKind = 1;
    addWall(0, 0, 8, 0);
    Wall *second = addWall(0, c.y0, 8, c.y1);
    Vector r = pick(c.px, c.py);
    EXPECT_EQ(doc()->hitKind, 2) << c.name;
    EXPECT_EQ(doc()->picked, second) << c.name;
    EXPECT_NEAR(r.x, c.px, 1e-3) << c.name;
    EXPECT_NEAR(r.y, c.footY, 1e-3) << c.name;
  }
}

TEST_F(PickPlanTest, WallEndsAndEdgesKeepTheirIndexes) {
  Wall *wall = addWall(1, 1, 5, 1);
  Vector r = pick(3, 1.05);
  EXPECT_EQ(doc()->hitKind, 2);
  EXPECT_EQ(doc()->hitIndex, -1);  // an edge hit leaves the index as it stood
  EXPECT_NEAR(r.y, 1, 1e-12);
  r = pick(5.05, 1.02);
  EXPECT_EQ(doc()->picked, wall);
  EXPECT_EQ(doc()->hitKind, 0);
  EXPECT_EQ(doc()->hitIndex, 1);
  EXPECT_DOUBLE_EQ(r.x, 5);
}

TEST_F(PickPlanTest, CornerOfTwoWallsIsAVertex) {
  addWall(1, 1, 5, 1);
  addWall(5, 1, 5, 4);
  Vector r = pick(5.02, 0.97);  // beyond both axes, near their shared end
  EXPECT_EQ(doc()->hitKind, 0);
  EXPECT_DOUBLE_EQ(r.x, 5);
  EXPECT_DOUBLE_EQ(r.y, 1);
}

TEST_F(PickPlanTest, OpeningsArePickedOnTheirWallAndSnapToTheirSides) {
  Wall *wall = addWall(1, 1, 8, 1);
  Opening *opening = vlCopyOpening(doc()->prototypes.opening);
  opening->wall = wall;
  opening->start = 2;
  opening->end = 4;
  vlLinkOpening(opening);
  pick(4, 1.03);  // in the middle of the opening
  EXPECT_EQ(doc()->picked, opening);
  EXPECT_EQ(doc()->hitKind, 2);
  Vector r = pick(3.05, 1.02);  // near its start, 2 m along the wall
  EXPECT_EQ(doc()->picked, opening);
  EXPECT_EQ(doc()->hitKind, 0);
  EXPECT_EQ(doc()->hitIndex, 0);
  EXPECT_NEAR(r.x, 3, 1e-12);
  r = pick(4.97, 0.98);
  EXPECT_EQ(doc()->hitIndex, 1);
  EXPECT_NEAR(r.x, 5, 1e-12);
}

TEST_F(PickPlanTest, LampWithinToleranceOverridesACloserWall) {
  addWall(1, 1, 5, 1);
  Light *lamp = static_cast<Light *>(doc()->lights->first->item);
  lamp->position = Vector{3, 1.06, 3, 1};
  Vector r = pick(3, 1.01);
  EXPECT_EQ(doc()->picked, lamp);
  EXPECT_EQ(doc()->hitKind, 0);
  EXPECT_DOUBLE_EQ(r.y, 1.06);
  EXPECT_DOUBLE_EQ(r.z, 3);
}

TEST_F(PickPlanTest, SlabsLaterInTheListArePickedFirst) {
  addSlab({{1, 1}, {5, 1}, {5, 5}, {1, 5}});
  Slab *later = addSlab({{2, 2}, {6, 2}, {6, 6}, {2, 6}});
  pick(3, 3);
  EXPECT_EQ(doc()->picked, later);
  EXPECT_EQ(doc()->hitKind, 1);
  // Near its edge the same slab gives an edge hit with the edge's index.
  pick(4, 2.04);
  EXPECT_EQ(doc()->picked, later);
  EXPECT_EQ(doc()->hitKind, 2);
  EXPECT_EQ(doc()->hitIndex, 1);
}

TEST_F(PickPlanTest, NothingNearSnapsToTheGridThroughTheUserOrigin) {
  struct Case {
    double stepX, stepY, originX;
    double x, y, expectX, expectY;
  } cases[] = {
      {0.5, 0.5, 0, 1.3, 2.8, 1.5, 3.0},
      {0.5, 0.5, 0.2, 1.3, 2.8, 1.7, 3.0},
      {0, 0, 0, 1.3, 2.8, 1.3, 2.8},
      {2, 0, 0, 2.9, 2.8, 2, 2.8},
  };
  for (const Case &c : cases) {
    doc()->snapStep = Vector{c.stepX, c.stepY, 0.5, 1};
    doc()->currentUser->origin = Vector{c.originX, 0, 0, 1};
    Vector r = pick(c.x, c.y);
    EXPECT_EQ(doc()->hitKind, 5);
    EXPECT_EQ(doc()->picked, nullptr);
    EXPECT_NEAR(r.x, c.expectX, 1e-12);
    EXPECT_NEAR(r.y, c.expectY, 1e-12);
  }
}

TEST_F(PickPlanTest, OriginRubberPointsSnapAndHugeSubdivisionsAreBounded) {
  vlDefaultOriginRubberLength = 4;
  vlDefaultOriginRubberAngle = 0;
  vlDefaultOriginSubdivision = 4;
  Vector r = pick(3.04, 0.03);
  EXPECT_EQ(doc()->hitKind, 0);
  EXPECT_DOUBLE_EQ(r.x, 3);
  EXPECT_EQ(doc()->picked, nullptr);
  vlDefaultOriginSubdivision = 0;  // no division by zero: the line's two ends
  r = pick(4.02, 0.01);
  EXPECT_DOUBLE_EQ(r.x, 4);
  vlDefaultOriginSubdivision = 2000000000;
  pick(1.3, 2.8);
  EXPECT_EQ(doc()->hitKind, 5);
  vlDefaultOriginRubberLength = 0;
  vlDefaultOriginSubdivision = 1;
}

}  // namespace
