// Regions: measures, point and overlap tests, smoothing and lofting, and the
// four 2-D booleans over a table of overlapping, nested, touching and disjoint
// squares and L shapes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/list.h"
#include "geometry/region.h"
#include "tests/geometry/test_polyline_support.h"

namespace {

Polyline* polygon(const Points& points, double z = 0) { return NewOutline(points, z); }
Points square(double x0, double y0, double x1, double y1) { return Rectangle(x0, y0, x1, y1); }
RegionPtr region(std::initializer_list<Points> rings) { return NewRegionOf(rings); }

// Lets a unique_ptr release a list through mmFreeList, so that results are freed even when an
// ASSERT leaves the test early.
struct ListDeleter {
  void operator()(List* l) const { mmFreeList(l); }
};
using ListPtr = std::unique_ptr<List, ListDeleter>;

// Result lists carry kwFreeRegion as their item destructor, so the regions that the booleans put
// in them go with the list.
ListPtr newRegionList() { return ListPtr(mmNewList(mmCompareAddresses, kwFreeRegion)); }

Vector point(double x, double y) { return Vector{x, y, 0, 1}; }

// Every region of a boolean result obeys the region conventions: closed,
// counter-clockwise polylines, holes inside the outer boundary.
void expectWellFormed(const List* out) {
  for (ListNode* n = out->first; n; n = n->next) {
    Region* r = static_cast<Region*>(n->item);
    // ASSERT returns from this helper but not from its caller, so the caller's own checks still
    // run after a failure here.
    ASSERT_GE(r->polylines->count, 1u);
    for (ListNode* p = r->polylines->first; p; p = p->next) {
      Polyline* polyline = static_cast<Polyline*>(p->item);
      EXPECT_EQ(polyline->open, 0);
      // The area is signed, so a positive value proves the direction as well as a real extent.
      // Holes must pass too, as they run the same way as the outer boundary.
      EXPECT_GT(kwPolygonArea(polyline), 0);
      EXPECT_GE(polyline->coordinates->count, 3u);
    }
  }
}

}  // namespace

TEST(Region, Measures) {
  RegionPtr r = region({square(0, 0, 4, 4), square(1, 1, 2, 2), square(2.5, 2.5, 3, 3)});
  EXPECT_EQ(kwRegionCoordinateCount(r.get()), 12);
  // The first polyline is the outer boundary and the others are holes, whose areas are subtracted.
  // Perimeters are added instead, since the edge of a hole is also an edge of the region.
  EXPECT_DOUBLE_EQ(kwRegionArea(r.get()), 16 - 1 - 0.25);
  EXPECT_DOUBLE_EQ(kwRegionPerimeter(r.get()), 16 + 4 + 2);
  Vector c = point(9, 9);
  // The outer area 8 is centred at x = 2 and the hole's 4 at x = 1, so x = (8 * 2 - 4 * 1) / (8 -
  // 4) = 3. The temporary region lives until the end of this statement, long enough for the call.
  kwRegionCentroid(&c, region({square(0, 0, 4, 2), square(0, 0, 2, 2)}).get());
  EXPECT_NEAR(c.x, 3, 1e-12);
  EXPECT_NEAR(c.y, 1, 1e-12);

  RegionPtr empty(kwNewRegion());
  EXPECT_EQ(kwRegionArea(empty.get()), 0);
  EXPECT_EQ(kwRegionPerimeter(empty.get()), 0);
  EXPECT_EQ(kwRegionCoordinateCount(empty.get()), 0);
  // An empty region has no centroid, so the output must be left as it was; the 9 set here would
  // reveal a write.
  c = point(9, 9);
  kwRegionCentroid(&c, empty.get());
  EXPECT_EQ(c.x, 9);

  RegionPtr copy(kwCopyRegion(r.get()));
  EXPECT_EQ(copy->polylines->count, 3u);
  EXPECT_DOUBLE_EQ(kwRegionArea(copy.get()), kwRegionArea(r.get()));
}

// The answer is 1 inside, 2 outside and 3 on a boundary. The inside of a hole counts as outside,
// so (1.5, 1.5) gives 2, while (1, 1.5) on the hole's edge and (4, 2) on the outer edge both give
// 3.
TEST(Region, PointInRegion) {
  RegionPtr r = region({square(0, 0, 4, 4), square(1, 1, 2, 2)});
  struct Case {
    double x, y;
    int expected;
  };
  for (Case c : {Case{3, 3, 1}, Case{1.5, 1.5, 2}, Case{1, 1.5, 3}, Case{4, 2, 3}, Case{5, 5, 2}}) {
    Vector p = point(c.x, c.y);
    EXPECT_EQ(kwPointInRegion(r.get(), &p), c.expected) << c.x << ", " << c.y;
  }
  Vector p = point(0, 0);
  EXPECT_EQ(kwPointInRegion(RegionPtr(kwNewRegion()).get(), &p), 2);
}

TEST(Region, Overlap) {
  RegionPtr holed = region({square(0, 0, 4, 4), square(1, 1, 3, 3)});
  struct Case {
    Points b;
    int expected;
    const char* what;
  };
  // The square from 0.5 to 1.5 has its corner (1.5, 1.5) in the hole and gives 0, although it
  // shares area with the ring. The triangle has no vertex there, but its long side x + y = 2.5
  // cuts the hole's corner (1, 1), and it gives 1. A change of the algorithm towards exact overlap
  // would alter the first of these.
  for (const Case& c : {Case{square(1.5, 1.5, 2.5, 2.5), 0, "inside the hole"},
                        Case{square(0.2, 0.2, 0.8, 0.8), 1, "inside the ring"},
                        // A vertex inside a hole decides before any crossing is
                        // looked at: the test is a quick approximation.
                        Case{square(0.5, 0.5, 1.5, 1.5), 0, "a vertex in the hole"},
                        Case{{{0.5, 0.5}, {2, 0.5}, {0.5, 2}}, 1, "across the hole's boundary"},
                        Case{square(3, 3, 5, 5), 1, "across the outer boundary"},
                        Case{square(5, 5, 6, 6), 0, "disjoint"}}) {
    EXPECT_EQ(kwRegionsOverlap(holed.get(), region({c.b}).get()), c.expected) << c.what;
    // The polygon form must agree with the region form for the same shape. This polyline belongs
    // to no region, so it is freed by hand.
    Polyline* p = polygon(c.b);
    EXPECT_EQ(kwRegionOverlapsPolygon(holed.get(), p), c.expected) << c.what;
    kwFreePolyline(p);
  }
  RegionPtr empty(kwNewRegion());
  EXPECT_EQ(kwRegionsOverlap(holed.get(), empty.get()), 0);
  EXPECT_EQ(kwRegionsOverlap(empty.get(), holed.get()), 0);
}

TEST(Region, EdgesAndNormals) {
  // The end points live on the stack and the edge just refers to them: they are changed through a
  // and b below, and freeing the edge must leave them alone.
  Coordinate a, b;
  a.position = point(0, 0);
  b.position = point(2, 0);
  Edge* e = kwNewEdge(&a, &b);
  Vector n;
  kwEdgeNormal(&n, e);
  EXPECT_NEAR(n.x, 0, 1e-15);
  // The normal points to the right of the edge's direction, which is outwards for a
  // counter-clockwise boundary.
  EXPECT_NEAR(n.y, -1, 1e-15);
  EXPECT_EQ(e->status, 0);
  EXPECT_EQ(kwEdgeStatusFromCoordinates(e), 0);
  // Status 3, on the boundary, doesn't tell which side the edge lies on, and the other end is
  // still unclassified, so the edge stays undecided. Once that end is 2, the edge takes over the 2
  // and the call reports success with 1.
  b.status = 3;
  a.status = 0;
  EXPECT_EQ(kwEdgeStatusFromCoordinates(e), 0);
  a.status = 2;
  EXPECT_EQ(kwEdgeStatusFromCoordinates(e), 1);
  EXPECT_EQ(e->status, 2);
  kwFreeEdge(e);
}

// One case of the boolean table: the result of each operation as the number of
// regions, the number of holes over all of them and the total area.
struct Expected {
  int regions, holes;
  double area;
};
// One row of the boolean table. In both operands the first ring is the outer boundary and later
// ones are holes. The name is used unchanged as a test name, so it must be unique and free of
// spaces.
struct BooleanCase {
  const char* name;
  std::vector<Points> a, b;
  Expected intersection, subtraction, unionOf, exclusion;
};

// googletest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// BooleanCase. Without it a failure would show the raw bytes of the row.
void PrintTo(const BooleanCase& c, std::ostream* os) { *os << c.name; }

class RegionBooleans : public ::testing::TestWithParam<BooleanCase> {};

namespace {

void expectResult(const List* out, const Expected& e, const std::string& what) {
  SCOPED_TRACE(what);
  expectWellFormed(out);
  EXPECT_EQ(static_cast<int>(out->count), e.regions);
  int holes = 0;
  double area = 0;
  for (ListNode* n = out->first; n; n = n->next) {
    Region* r = static_cast<Region*>(n->item);
    // The first polyline of a region is its outer boundary and the rest are holes. The cast comes
    // before the subtraction to keep the arithmetic signed.
    holes += static_cast<int>(r->polylines->count) - 1;
    area += kwRegionArea(r);
  }
  EXPECT_EQ(holes, e.holes);
  EXPECT_NEAR(area, e.area, 1e-9);
}

}  // namespace

TEST_P(RegionBooleans, Table) {
  const BooleanCase& c = GetParam();
  RegionPtr a = NewRegionOf(c.a), b = NewRegionOf(c.b);
  // The copies are taken before the first operation, as a reference for the operands' sizes
  // afterwards. Since the four operations share a and b, a change made by one would also disturb
  // the next.
  RegionPtr aBefore(kwCopyRegion(a.get())), bBefore(kwCopyRegion(b.get()));
  struct Op {
    void (*run)(const Region*, const Region*, List*);
    Expected expected;
    const char* name;
  };
  for (const Op& op : {Op{kwIntersectRegions, c.intersection, "intersection"},
                       Op{kwSubtractRegions, c.subtraction, "subtraction"},
                       Op{kwUnionRegions, c.unionOf, "union"},
                       Op{kwExcludeRegions, c.exclusion, "exclusion"}}) {
    // A fresh list for each operation keeps the counts and areas of the previous one out of the
    // check.
    ListPtr out = newRegionList();
    op.run(a.get(), b.get(), out.get());
    expectResult(out.get(), op.expected, op.name);
  }
  // The operands are never modified.
  EXPECT_EQ(kwRegionCoordinateCount(a.get()), kwRegionCoordinateCount(aBefore.get()));
  EXPECT_EQ(kwRegionCoordinateCount(b.get()), kwRegionCoordinateCount(bBefore.get()));
  // The booleans build and classify edges in copies of their own, so no edge may appear in the
  // operand and no status may be left on its points.
  EXPECT_EQ(a->edges->count, 0u);
  for (ListNode* p = a->polylines->first; p; p = p->next)
    for (ListNode* n = static_cast<Polyline*>(p->item)->coordinates->first; n; n = n->next)
      EXPECT_EQ(static_cast<Coordinate*>(n->item)->status, 0);
}

namespace {

// The lower bar is 3 * 1 and the upright above it 1 * 2, together 5.
const Points kL = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};  // area 5
Points shifted(const Points& p, double dx, double dy) {
  Points out;
  for (auto [x, y] : p) out.emplace_back(x + dx, y + dy);
  return out;
}

}  // namespace

// The areas of a row check each other: union = a + b - intersection, and exclusion = union -
// intersection. For the ring of 16 - 4 = 12 and the square of 9, which share 3, that is 18 and 15.
// Shared sides or corners give no intersection region. Squares that share a side merge into one
// region, but squares that meet at a corner stay two. When two outlines cross, their common part
// can become a hole of the exclusion, as with the overlapping squares.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionBooleans,
    ::testing::Values(
        BooleanCase{"OverlappingSquares", {square(0, 0, 2, 2)}, {square(1, 1, 3, 3)},
                    {1, 0, 1}, {1, 0, 3}, {1, 0, 7}, {1, 1, 6}},
        BooleanCase{"NestedSquares", {square(0, 0, 4, 4)}, {square(1, 1, 2, 2)},
                    {1, 0, 1}, {1, 1, 15}, {1, 0, 16}, {1, 1, 15}},
        BooleanCase{"ContainingSquare", {square(1, 1, 2, 2)}, {square(0, 0, 4, 4)},
                    {1, 0, 1}, {0, 0, 0}, {1, 0, 16}, {1, 1, 15}},
        BooleanCase{"SquaresSharingASide", {square(0, 0, 1, 1)}, {square(1, 0, 2, 1)},
                    {0, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 0, 2}},
        BooleanCase{"SquaresSharingPartOfASide", {square(0, 0, 2, 2)}, {square(2, 1, 3, 3)},
                    {0, 0, 0}, {1, 0, 4}, {1, 0, 6}, {1, 0, 6}},
        BooleanCase{"SquaresTouchingAtACorner", {square(0, 0, 1, 1)}, {square(1, 1, 2, 2)},
                    {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {2, 0, 2}},
        BooleanCase{"DisjointSquares", {square(0, 0, 1, 1)}, {square(5, 5, 6, 6)},
                    {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {2, 0, 2}},
        BooleanCase{"IdenticalSquares", {square(0, 0, 1, 1)}, {square(0, 0, 1, 1)},
                    {1, 0, 1}, {0, 0, 0}, {1, 0, 1}, {0, 0, 0}},
        BooleanCase{"LAndSquare", {kL}, {square(0.5, 0.5, 2, 2)},
                    {1, 0, 1.25}, {1, 0, 3.75}, {1, 0, 6}, {1, 1, 4.75}},
        BooleanCase{"LShapesTouchingAlongTwoSides", {kL}, {shifted(kL, 1, 1)},
                    {0, 0, 0}, {1, 0, 5}, {1, 0, 10}, {1, 0, 10}},
        BooleanCase{"LShapesOverlapping", {kL}, {shifted(kL, 0.5, 0.5)},
                    {1, 0, 2.25}, {1, 0, 2.75}, {1, 0, 7.75}, {1, 1, 5.5}},
        BooleanCase{"RingAndSquareAcrossItsHole",
                    {square(0, 0, 4, 4), square(1, 1, 3, 3)}, {square(2, -1, 5, 2)},
                    {1, 0, 3}, {1, 0, 9}, {1, 1, 18}, {2, 1, 15}}),
    [](const ::testing::TestParamInfo<BooleanCase>& info) { return info.param.name; });

TEST(Region, BooleanDetails) {
  // The shared side of two neighbouring squares lies on the other operand in
  // the opposite direction, in both copies.
  RegionPtr a = region({square(0, 0, 1, 1)}), b = region({square(1, 0, 2, 1)});
  RegionBoolean* boolean = kwNewRegionBoolean(a.get(), b.get());
  ASSERT_NE(boolean, nullptr);
  // Looks an edge up by its exact end points and direction, so the reversed edge doesn't match.
  // Exact comparison works because the corners are whole numbers that are copied and not computed.
  // An edge that isn't found gives -1, which equals none of the expected statuses.
  auto statusOf = [](Region* r, double x0, double y0, double x1, double y1) {
    for (ListNode* n = r->edges->first; n; n = n->next) {
      Edge* e = static_cast<Edge*>(n->item);
      if (e->first->position.x == x0 && e->first->position.y == y0 &&
          e->second->position.x == x1 && e->second->position.y == y1)
        return e->status;
    }
    return -1;
  };
  EXPECT_EQ(statusOf(boolean->first, 1, 0, 1, 1), 4);
  EXPECT_EQ(statusOf(boolean->second, 1, 1, 1, 0), 4);
  // Status 2 marks an edge outside the other operand, as in the point test.
  EXPECT_EQ(statusOf(boolean->first, 0, 0, 1, 0), 2);
  kwFreeRegionBoolean(boolean);

  ListPtr out = newRegionList();
  kwUnionRegions(a.get(), b.get(), out.get());
  ASSERT_EQ(out->count, 1u);
  Region* u = static_cast<Region*>(out->first->item);
  // The 2 by 1 rectangle has four corners, and the ends of the shared side, (1, 0) and (1, 1),
  // remain as vertices although they lie in line with their neighbours.
  EXPECT_EQ(static_cast<Polyline*>(u->polylines->first->item)->coordinates->count, 6u);

  // Overlapping squares: the union outline has 8 vertices; the exclusion is
  // that outline with the common square as its hole.
  RegionPtr c = region({square(0, 0, 2, 2)}), d = region({square(1, 1, 3, 3)});
  // Assigning a new list frees the old one with its regions, so u dangles until it is set again
  // below.
  out = newRegionList();
  kwUnionRegions(c.get(), d.get(), out.get());
  ASSERT_EQ(out->count, 1u);
  u = static_cast<Region*>(out->first->item);
  // Each square keeps three of its own corners, and the crossings (2, 1) and (1, 2) make eight.
  EXPECT_EQ(static_cast<Polyline*>(u->polylines->first->item)->coordinates->count, 8u);
  out = newRegionList();
  kwExcludeRegions(c.get(), d.get(), out.get());
  ASSERT_EQ(out->count, 1u);
  Region* x = static_cast<Region*>(out->first->item);
  ASSERT_EQ(x->polylines->count, 2u);
  // The outer boundary comes first, so the last of the two polylines is the hole.
  Polyline* hole = static_cast<Polyline*>(x->polylines->last->item);
  EXPECT_DOUBLE_EQ(kwPolygonArea(hole), 1);
  for (ListNode* n = hole->coordinates->first; n; n = n->next) {
    const Vector& p = static_cast<Coordinate*>(n->item)->position;
    EXPECT_TRUE((p.x == 1 || p.x == 2) && (p.y == 1 || p.y == 2));
  }
}

// Outlines as they come from scripts, tools and files, and what a region
// keeps of them: the points in order, first point first, counter-clockwise.
TEST(Region, NormalisedOutlines) {
  const double tiny = 1e-12;
  struct Case {
    const char* name;
    Points given;
    // 1 for a usable outline and 0 for one without area. In the bow-tie the terms of the area sum
    // are -16, 8 and 8, which cancel to 0 although the loops themselves have area.
    int sound;
    // The points expected afterwards. Turning a clockwise ring keeps its first point and reverses
    // the rest: (0,0), (0,4), (4,4), (4,0) becomes (0,0), (4,0), (4,4), (0,4). Of two repeats the
    // earlier one stays: 4.0000001 rounds to 4 in single precision, where neighbouring values near
    // 4 lie about 5e-7 apart. Unsound outlines lose their repeats too, but keep points that are
    // merely in line.
    Points kept;
  } cases[] = {
      {"counter-clockwise as it is", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"closing repeat dropped", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, 1, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"clockwise turned, first point kept", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, 1,
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"clockwise with closing repeat", {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}, 1,
       {{1, 1}, {2, 1}, {2, 2}, {1, 2}}},
      {"consecutive repeats, within the tolerance too", {{0, 0}, {4, 0}, {4, tiny}, {4, 4}, {4, 4}, {0, 4}}, 1,
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"points apart only below the file's single precision", {{0, 0}, {4, 0}, {4, 4}, {4.0000001, 4}, {0, 4}}, 1,
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"several closing repeats", {{0, 0}, {4, 0}, {0, 4}, {0, 0}, {0, 0}}, 1, {{0, 0}, {4, 0}, {0, 4}}},
      {"points in line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"in line with rounding", {{0.1, 0.1}, {0.3, 0.3}, {0.7, 0.7}}, 0, {{0.1, 0.1}, {0.3, 0.3}, {0.7, 0.7}}},
      {"bow-tie whose loops cancel", {{0, 0}, {2, 2}, {4, 4}, {4, 0}, {2, 2}, {0, 4}}, 0,
       {{0, 0}, {2, 2}, {4, 4}, {4, 0}, {2, 2}, {0, 4}}},
      {"two distinct points", {{0, 0}, {4, 0}, {0, 0}}, 0, {{0, 0}, {4, 0}}},
      {"one point repeated", {{1, 1}, {1, 1}, {1, 1}}, 0, {{1, 1}}},
      {"not a number", {{0, 0}, {NAN, 0}, {0, 1}}, 0, {{0, 0}, {NAN, 0}, {0, 1}}},
      {"a small real triangle", {{0, 0}, {1e-4, 0}, {0, 1e-4}}, 1, {{0, 0}, {1e-4, 0}, {0, 1e-4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolylinePtr p(NewOutline(c.given, 0, 1));
    EXPECT_EQ(kwNormaliseOutline(p.get()), c.sound);
    // The outline counts as closed afterwards even when it is unsound.
    EXPECT_EQ(p->open, 0);
    Points kept;
    for (ListNode* n = p->coordinates->first; n; n = n->next) {
      const Vector& v = static_cast<Coordinate*>(n->item)->position;
      kept.push_back({v.x, v.y});
    }
    ASSERT_EQ(kept.size(), c.kept.size());
    for (size_t i = 0; i < kept.size(); i++) {
      // NaN equals nothing, not even itself, so comparing this point would fail although it was
      // kept.
      if (std::isnan(c.kept[i].first)) continue;
      // Exact equality is meant: points may be dropped or reordered, but those that stay must not
      // move.
      EXPECT_EQ(kept[i], c.kept[i]) << i;
    }
    // A second pass changes nothing.
    if (c.sound) {
      EXPECT_EQ(kwNormaliseOutline(p.get()), 1);
      EXPECT_EQ(p->coordinates->count, c.kept.size());
      EXPECT_GT(kwPolygonArea(p.get()), 0);
    }
  }
}

// Holes run counter-clockwise like the outer boundary, so that the region's
// area subtracts them; one ring of no area makes the region unsound.
TEST(Region, NormalisedRegion) {
  // Both rings run clockwise and repeat their first point. If the hole stayed clockwise, its area
  // of -1 would be subtracted and the region would measure 17 instead of 15.
  RegionPtr r = region({{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}});
  EXPECT_EQ(kwNormaliseRegion(r.get()), 1);
  EXPECT_DOUBLE_EQ(kwRegionArea(r.get()), 15);
  RegionPtr flatHole = region({square(0, 0, 4, 4), {{1, 1}, {2, 2}, {3, 3}}});
  EXPECT_EQ(kwNormaliseRegion(flatHole.get()), 0);
  RegionPtr empty(kwNewRegion());
  // A region without any ring is unsound as well, so callers can't take 1 for an empty one.
  EXPECT_EQ(kwNormaliseRegion(empty.get()), 0);
}

TEST(Region, Smooth) {
  RegionPtr r = region({{{0, 0}, {4, 0}, {0, 4}}, {{1, 1}, {2, 1}}});
  static_cast<Polyline*>(r->polylines->last->item)->open = 1;
  // The triangle's 3 spans with 4 samples each give 12 points. Two points are too few for a
  // spline, so that polyline keeps its points, yet it comes out closed although it was marked
  // open.
  RegionPtr smooth(kwSmoothRegion(r.get(), 4));
  ASSERT_EQ(smooth->polylines->count, 2u);
  Polyline* spline = static_cast<Polyline*>(smooth->polylines->first->item);
  Polyline* pair = static_cast<Polyline*>(smooth->polylines->last->item);
  EXPECT_EQ(spline->coordinates->count, 12u);
  EXPECT_EQ(spline->open, 0);
  EXPECT_EQ(pair->coordinates->count, 2u);
  EXPECT_EQ(pair->open, 0);
  // A negative or huge sample count neither wraps nor runs away.
  RegionPtr capped(kwSmoothRegion(r.get(), -3));
  // The count -3 is raised to one sample per span, which gives back 3 points.
  EXPECT_EQ(static_cast<Polyline*>(capped->polylines->first->item)->coordinates->count, 3u);
}

TEST(Region, Loft) {
  // Three stacked squares: profiles are sampled along splines through their
  // corresponding corners; every profile is a closed counter-clockwise square.
  RegionPtr r(kwNewRegion());
  // The region takes over the appended polylines. They all have four corners, because corners are
  // joined by their position in the list.
  mmAppendItem(r->polylines, polygon(square(0, 0, 1, 1), 0));
  mmAppendItem(r->polylines, polygon(square(0, 0, 1, 1), 1));
  mmAppendItem(r->polylines, polygon(square(0, 0, 1, 1), 2));
  for (ListNode* n = r->polylines->first; n; n = n->next)  // clockwise profiles come out reversed
    mmReverseList(static_cast<Polyline*>(n->item)->coordinates);
  RegionPtr loft(kwLoftRegion(r.get(), 2));
  // Splines through 3 points are quadratic curves of 2n + 1 points.
  ASSERT_EQ(loft->polylines->count, 5u);
  for (ListNode* n = loft->polylines->first; n; n = n->next) {
    Polyline* p = static_cast<Polyline*>(n->item);
    // The input squares were reversed above, so a positive area here shows that the loft has
    // turned its profiles round.
    EXPECT_EQ(p->open, 0);
    EXPECT_EQ(p->coordinates->count, 4u);
    EXPECT_GT(kwPolygonArea(p), 0);
  }
  // Profiles of different sizes are refused rather than read past their end.
  mmAppendItem(r->polylines, polygon({{0, 0}, {1, 0}, {0, 1}}, 3));
  // The fourth profile has three points where the others have four. The refusal is an empty region
  // and not a null pointer, so the result can be read and freed as usual.
  EXPECT_EQ(RegionPtr(kwLoftRegion(r.get(), 2))->polylines->count, 0u);
}

namespace {

// Total area of the regions of a result list.
double totalArea(const List* out) {
  double area = 0;
  for (ListNode* n = out->first; n; n = n->next) area += kwRegionArea(static_cast<Region*>(n->item));
  return area;
}

}  // namespace

// Inclusion-exclusion over random placements: area(a u b) + area(a n b) =
// area(a) + area(b), area(a - b) = area(a) - area(a n b), and the exclusion is
// the union less the intersection. The operands are turned rectangles against
// turned rectangles and L shapes (crossings anywhere, through vertices too),
// rectangles on a unit grid (shared sides and corners) and a ring against a
// rectangle on a half grid (crossings of the hole).
TEST(Region, BooleanAreasOverRandomPlacements) {
  // The fixed seed repeats the same placements from run to run with the same standard library. The
  // trials share this one generator, so adding or moving a draw changes the trials after it.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> place(-1.5, 1.5), size(0.5, 3), turn(0, 2 * kwPi);
  std::uniform_int_distribution<int> cell(0, 6), cells(1, 4);
  // Turns the shape about its own origin first and then moves it. Rotation keeps area and
  // direction, so the result is still a valid counter-clockwise ring. Each call draws a new angle.
  auto turned = [&](const Points& shape, double dx, double dy) {
    double angle = turn(random), c = std::cos(angle), s = std::sin(angle);
    Points out;
    for (auto [x, y] : shape) out.emplace_back(dx + x * c - y * s, dy + x * s + y * c);
    return out;
  };
  for (int trial = 0; trial < 400; ++trial) {
    // Names the trial in a failure message. To reproduce one, the earlier trials have to run as
    // well, since they advance the generator.
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::vector<Points> first, second;
    switch (trial % 4) {
      case 0:
      case 1: {
        double w = size(random), h = size(random);
        first.push_back(turned(Rectangle(-w / 2, -h / 2, w / 2, h / 2), 0, 0));
        double dx = place(random), dy = place(random);
        w = size(random);
        h = size(random);
        // Cases 0 and 1 share this code: a remainder of 0 takes the L shape and 1 takes a second
        // rectangle.
        second.push_back(trial % 4 ? turned(Rectangle(-w / 2, -h / 2, w / 2, h / 2), dx, dy)
                                   : turned({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, dx, dy));
        break;
      }
      case 2:
        for (std::vector<Points>* operand : {&first, &second}) {
          // Corners from 0 to 6 and sides from 1 to 4 on whole numbers make coinciding sides and
          // corners frequent, which turned shapes would hardly ever produce.
          int x = cell(random), y = cell(random);
          operand->push_back(Rectangle(x, y, x + cells(random), y + cells(random)));
        }
        break;
      default: {
        first = {Rectangle(0, 0, 6, 6), Rectangle(2, 2, 4, 4)};
        // The corner lies between 0 and 3 in steps of 0.5 and the sides are 1 to 4 long, so the
        // rectangle can miss the hole from 2 to 4, cut it, cover it or reach past the outer edge
        // at 6.
        double x = cell(random) * 0.5, y = cell(random) * 0.5;
        second.push_back(Rectangle(x, y, x + cells(random), y + cells(random)));
      }
    }
    RegionPtr a = NewRegionOf(first), b = NewRegionOf(second);
    double areaA = kwRegionArea(a.get()), areaB = kwRegionArea(b.get());
    ListPtr u = newRegionList(), i = newRegionList(), d = newRegionList(), x = newRegionList();
    kwUnionRegions(a.get(), b.get(), u.get());
    kwIntersectRegions(a.get(), b.get(), i.get());
    kwSubtractRegions(a.get(), b.get(), d.get());
    kwExcludeRegions(a.get(), b.get(), x.get());
    // This runs before the sums because areas alone could agree by chance while a ring is open or
    // runs the wrong way.
    for (const List* out : {u.get(), i.get(), d.get(), x.get()}) expectWellFormed(out);
    double areaU = totalArea(u.get()), areaI = totalArea(i.get());
    // With the squares 0 to 2 and 1 to 3 the three checks read 7 + 1 = 4 + 4, 3 = 4 - 1 and 6 = 7
    // - 1. They need no expected values per trial, just the operands' own areas.
    EXPECT_NEAR(areaU + areaI, areaA + areaB, 1e-9);
    EXPECT_NEAR(totalArea(d.get()), areaA - areaI, 1e-9);
    EXPECT_NEAR(totalArea(x.get()), areaU - areaI, 1e-9);
  }
}
