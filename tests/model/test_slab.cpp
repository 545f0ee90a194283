// Slabs: quantities with worked numbers, smoothing, the rectangle test,
// copies (also under failing allocations) and membership.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/settings.h"
#include "model/slab.h"
#include "tests/model/element_fixture.h"

namespace {

using Points = std::vector<Vector>;

// Points go in in the order given, so the winding of the list becomes the winding of the polyline.
// The result is not passed to own(): slab() appends it to a region's list.
Polyline *closedPolyline(const Points &points) {
  Polyline *polyline = kwNewPolyline();
  polyline->open = 0;
  for (const Vector &p : points) kwAppendPolylinePoint(polyline, &p);
  return polyline;
}

// Reaches through both lists without a check, so the slab needs at least one polyline with at
// least one point. The pointer leads into the slab itself, and writing through it changes the
// slab.
Coordinate *firstVertex(const Slab *slab) {
  const Polyline *outline = static_cast<Polyline *>(slab->region->polylines->first->item);
  return static_cast<Coordinate *>(outline->coordinates->first->item);
}

// Counter-clockwise, with area 16 and perimeter 16.
const Points square4 = {{0, 0, 0, 1}, {4, 0, 0, 1}, {4, 4, 0, 1}, {0, 4, 0, 1}};
const Points holeCcw = {{1, 1, 0, 1}, {2, 1, 0, 1}, {2, 2, 0, 1}, {1, 2, 0, 1}};
// The corners of holeCcw walked the other way, so the signed area is -1 instead of 1 while the
// perimeter stays 4.
const Points holeCw = {{1, 1, 0, 1}, {1, 2, 0, 1}, {2, 2, 0, 1}, {2, 1, 0, 1}};

class SlabTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    // The setting is a global shared with other tests, so TearDown puts back the value found here.
    savedLimitState = vlDefaultLimitStateDesign;
    vlDefaultLimitStateDesign = 0;
  }
  void TearDown() override {
    vlDefaultLimitStateDesign = savedLimitState;
    ElementTest::TearDown();
  }
  // A registered slab whose region holds the given closed polylines.
  Slab *slab(std::initializer_list<Points> polylines) {
    // The prototype is only filled. What the tests receive is its copy, so each use of this helper
    // also runs through vlCopySlab.
    Slab *prototype = own(vlNewSlab(), vlFreeSlab);
    for (const Points &points : polylines)
      mmAppendItem(prototype->region->polylines, closedPolyline(points));
    return own(vlCopySlab(prototype), vlFreeSlab);
  }
  int32_t savedLimitState = 0;
};

TEST_F(SlabTest, QuantitiesOfASquareWithAHole) {
  // 0.2 m of a 2500 kg/m3 material, so 0.2 x 2500 x g N per square metre.
  Composite *concrete = newComposite({{0.2, 2.0, 2500}});
  // The hole's signed area is taken from the outline's 16: 16 - 1 = 15 or 16 - (-1) = 17.
  // Perimeters add up whatever the winding, 16 + 4 = 20, and the outline figures ignore the hole.
  // Volumes are area times the 0.2 thickness, such as 15 x 0.2 = 3.0.
  struct Case {
    const char *name;
    Points hole;
    double area, outlineArea, perimeter, outlinePerimeter, volume, outlineVolume;
  } cases[] = {
      {"counter-clockwise hole", holeCcw, 15, 16, 20, 16, 3.0, 3.2},
      {"clockwise hole adds its signed area", holeCw, 17, 16, 20, 16, 3.4, 3.2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Slab *s = slab({square4, c.hole});
    s->composite = concrete;
    s->influence = 2.5;
    EXPECT_NEAR(vlSlabArea(s), c.area, 1e-12);
    EXPECT_NEAR(vlSlabOutlineArea(s), c.outlineArea, 1e-12);
    EXPECT_NEAR(vlSlabPerimeter(s), c.perimeter, 1e-12);
    EXPECT_NEAR(vlSlabOutlinePerimeter(s), c.outlinePerimeter, 1e-12);
    EXPECT_NEAR(vlSlabVolume(s), c.volume, 1e-12);
    EXPECT_NEAR(vlSlabOutlineVolume(s), c.outlineVolume, 1e-12);
    // The tolerance is wider than above because neighbouring doubles in the tens of thousands
    // already lie more than 1e-12 apart.
    EXPECT_NEAR(vlSlabWeight(s), c.area * 0.2 * 2500 * vlDefaultGravity, 1e-9);
    // The load is area times influence, 15 x 2.5 = 37.5 for the first case, and does not involve
    // the composite.
    EXPECT_NEAR(vlSlabLoad(s), c.area * 2.5, 1e-12);
  }
}

TEST_F(SlabTest, MissingOrEmptyConstructionGivesThicknessZero) {
  Composite *empty = newComposite({});
  // The cast gives both list entries the same type; a bare nullptr next to a Composite pointer
  // would not let the list's type be deduced.
  for (Composite *composite : {static_cast<Composite *>(nullptr), empty}) {
    Slab *s = slab({square4});
    s->composite = composite;
    EXPECT_EQ(vlSlabVolume(s), 0);
    EXPECT_EQ(vlSlabOutlineVolume(s), 0);
    EXPECT_EQ(vlSlabWeight(s), 0);
    // Area comes from the region alone and must not drop to zero along with the thickness.
    EXPECT_NEAR(vlSlabArea(s), 16, 1e-12);
  }
}

TEST_F(SlabTest, EmptyRegionMeasuresZero) {
  Slab *s = slab({});
  // A level above 1, so that smoothing is also asked of a region with no points to run a curve
  // through.
  s->smoothing = 6;
  EXPECT_EQ(vlSlabArea(s), 0);
  EXPECT_EQ(vlSlabOutlineArea(s), 0);
  EXPECT_EQ(vlSlabPerimeter(s), 0);
  EXPECT_EQ(vlSlabOutlinePerimeter(s), 0);
}

TEST_F(SlabTest, SmoothingMeasuresTheSplineAndLeavesTheRegion) {
  Slab *s = slab({square4});
  // Levels 0 and 1 both measure the straight outline.
  for (int32_t level : {0, 1}) {
    s->smoothing = level;
    EXPECT_NEAR(vlSlabOutlineArea(s), 16, 1e-12) << level;
    EXPECT_NEAR(vlSlabOutlinePerimeter(s), 16, 1e-12) << level;
  }
  s->smoothing = 8;
  // The closed spline runs through the four corners and rounds the square
  // off: its area lies between those of the square's inscribed and
  // circumscribed circles, away from the square's own 16.
  double area = vlSlabOutlineArea(s);
  // The bounds are about 12.57 (radius 2) and 25.13 (radius 2 x sqrt 2). As 16 lies between them
  // too, the difference check below is what rules out an unsmoothed outline.
  EXPECT_GT(area, kwPi * 2 * 2);
  EXPECT_LT(area, kwPi * 8);
  EXPECT_GT(std::fabs(area - 16), 0.1);
  EXPECT_NEAR(vlSlabArea(s), area, 1e-12);
  // The stored region keeps its four corners, so measuring must not write the spline's points
  // back.
  EXPECT_EQ(kwRegionCoordinateCount(s->region), 4);
}

TEST_F(SlabTest, RectangleTest) {
  // Near misses matter here. The parallelogram has equal opposite sides, but its diagonals are
  // about 5.66 and 4.47. With coincident opposite vertices the four sides are all 3 and both
  // diagonals 0, so comparing lengths alone would accept it.
  struct Case {
    const char *name;
    Points outline;
    int expected;
  } cases[] = {
      {"3 x 4 rectangle", {{0, 0, 0, 1}, {3, 0, 0, 1}, {3, 4, 0, 1}, {0, 4, 0, 1}}, 1},
      {"turned rectangle", {{0, 0, 0, 1}, {3, 3, 0, 1}, {1, 5, 0, 1}, {-2, 2, 0, 1}}, 1},
      {"five vertices", {{0, 0, 0, 1}, {3, 0, 0, 1}, {3, 4, 0, 1}, {1, 5, 0, 1}, {0, 4, 0, 1}}, 0},
      {"parallelogram", {{0, 0, 0, 1}, {3, 0, 0, 1}, {4, 4, 0, 1}, {1, 4, 0, 1}}, 0},
      {"coincident opposite vertices", {{0, 0, 0, 1}, {3, 0, 0, 1}, {0, 0, 0, 1}, {3, 0, 0, 1}}, 0},
      {"triangle", {{0, 0, 0, 1}, {3, 0, 0, 1}, {3, 4, 0, 1}}, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(vlSlabIsRectangle(slab({c.outline})), c.expected) << c.name;
  EXPECT_EQ(vlSlabIsRectangle(slab({})), 0);
}

TEST_F(SlabTest, CopyIsDeepClosedAndUnlinked) {
  Floor *floor = newFloor();
  Group *group = newGroup("slabs", {"name"});
  Composite *composite = newComposite({{0.2, 2.0, 2500}});
  Slab *source = slab({square4, holeCcw});
  // slab() delivers closed polylines, so one is opened here to show that the copy closes it again.
  static_cast<Polyline *>(source->region->polylines->first->item)->open = 1;
  source->group = group;
  vlAppendAttribute(source, "deck");
  source->floor = floor;
  source->composite = composite;
  // Height, colours, line width, smoothing and stipple differ from what vlNewSlab sets, so a field
  // the copy left out would show up as a default.
  source->height = 2.8;
  source->influence = 1.5;
  source->inclination = 0.1;
  source->fillColour = 30;
  source->lineColour = 4;
  source->lineWidth = 2;
  source->smoothing = 3;
  source->stipple = 5;

  Slab *copy = own(vlCopySlab(source), vlFreeSlab);
  EXPECT_NE(copy->id, source->id);
  EXPECT_EQ(copy->group, group);
  EXPECT_STREQ(static_cast<char *>(copy->attributes->first->item), "deck");
  EXPECT_EQ(copy->floor, floor);
  EXPECT_EQ(copy->composite, composite);
  EXPECT_EQ(copy->height, 2.8);
  EXPECT_EQ(copy->influence, 1.5);
  EXPECT_EQ(copy->inclination, 0.1);
  EXPECT_EQ(copy->fillColour, 30);
  EXPECT_EQ(copy->lineColour, 4);
  EXPECT_EQ(copy->lineWidth, 2);
  EXPECT_EQ(copy->smoothing, 3);
  EXPECT_EQ(copy->stipple, 5);
  // The loop below ends on the source's list alone, so a shorter copy would make b null and crash.
  // The assertion stops the test first, as the one on the coordinate counts does for the inner
  // loop.
  ASSERT_EQ(copy->region->polylines->count, 2u);
  for (ListNode *a = source->region->polylines->first, *b = copy->region->polylines->first; a;
       a = a->next, b = b->next) {
    const Polyline *from = static_cast<Polyline *>(a->item);
    const Polyline *to = static_cast<Polyline *>(b->item);
    EXPECT_NE(from, to);
    EXPECT_EQ(to->open, 0);  // every polyline of a slab is closed
    ASSERT_EQ(to->coordinates->count, from->coordinates->count);
    for (ListNode *p = from->coordinates->first, *q = to->coordinates->first; p;
         p = p->next, q = q->next) {
      // Different objects with equal contents: a shared coordinate would pass the comparison but
      // fail this line.
      EXPECT_NE(p->item, q->item);
      EXPECT_EQ(kwCompareCoordinates(p->item, q->item), 0);
    }
  }
  firstVertex(copy)->position.x = 9;
  EXPECT_EQ(firstVertex(source)->position.x, 0);
  // The copy points at its floor, group and composite, yet their lists must not contain it;
  // joining them is the job of vlLinkSlab.
  EXPECT_EQ(mmIndexOf(floor->slabs, copy), -1);
  EXPECT_EQ(mmIndexOf(group->records, copy), -1);
  EXPECT_EQ(mmIndexOf(composite->users, copy), -1);
  expectSound();
}

TEST_F(SlabTest, NewAndCopyUnderFailingAllocations) {
  Slab *source = slab({square4, holeCcw});
  expectSurvivesFailingAllocations("new", [] { return vlNewSlab(); }, vlFreeSlab);
  // A copy that succeeds must be complete: four coordinates of the square plus four of the hole
  // make 8.
  expectSurvivesFailingAllocations(
      "copy", [source] { return vlCopySlab(source); }, vlFreeSlab,
      [](void *copy) { EXPECT_EQ(kwRegionCoordinateCount(static_cast<Slab *>(copy)->region), 8); });
  expectSound();
}

TEST_F(SlabTest, LinkJoinsGroupTaskFloorAndConstruction) {
  Floor *floor = newFloor();
  Group *group = newGroup("slabs", {"name"});
  Composite *composite = newComposite({{0.2, 2.0, 2500}});
  Task *task = newTask();
  Slab *s = slab({square4});
  // These pointers name the owners and do not enter the slab in any list. They are set before
  // linking because vlLinkSlab takes just the slab and has to find the four lists through them.
  s->group = group;
  s->task = task;
  s->floor = floor;
  s->composite = composite;
  expectMembership(
      s, [s] { vlLinkSlab(s); }, [s] { vlUnlinkSlab(s); },
      {group->records, task->elements, floor->slabs, composite->users});
}

TEST_F(SlabTest, NewSlabDefaults) {
  Slab *s = own(vlNewSlab(), vlFreeSlab);
  EXPECT_EQ(s->id, -1);
  EXPECT_EQ(s->type, vlTypeSlab);
  // The region and its list exist from the start, though empty, which lets slab() append polylines
  // straight away.
  EXPECT_EQ(s->region->polylines->count, 0u);
  EXPECT_EQ(s->fillColour, 8);
  EXPECT_EQ(s->lineColour, 1);
  EXPECT_EQ(s->lineWidth, 1);
  EXPECT_EQ(s->smoothing, 1);
  EXPECT_EQ(s->stipple, 0);
  EXPECT_EQ(s->height, 0);
}

}  // namespace
