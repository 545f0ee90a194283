// Polylines: measures, planar tests, splitting and sampled curves.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/primitive.h"
#include "tests/geometry/test_polyline_support.h"

namespace {

// Builds small outlines with coordinates that are easy to check by hand, runs the polyline
// functions on them and compares point counts, positions and status marks. Outlines are closed
// unless open is 1, and PolylinePtr owns each one, so a temporary lives just long enough for the
// call it is passed to. The patch functions return plain lists of polylines instead, which their
// test frees itself. Points are read back by index, so the order in which a function emits them is
// part of what is tested.
PolylinePtr make(std::initializer_list<std::pair<double, double>> points, int open = 0) {
  return PolylinePtr(NewOutline(points, 0, open));
}

// Counter-clockwise from the origin, which makes its area +1.
PolylinePtr unitSquare(int open = 0) { return make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, open); }

// Refers into the polyline's own coordinate, so the result is valid only while the polyline lives,
// and i must be below its count.
const Vector& at(const Polyline* p, uint32_t i) {
  return static_cast<Coordinate*>(mmNthItem(p->coordinates, i))->position;
}

Vector point(double x, double y, double z = 0) { return Vector{x, y, z, 1}; }

}  // namespace

TEST(Polyline, NewAndCopy) {
  PolylinePtr empty(kwNewPolyline());
  EXPECT_EQ(empty->open, 1);
  EXPECT_EQ(empty->coordinates->count, 0u);
  PolylinePtr square = unitSquare();
  // A mark that the copy must not take over: positions and the open flag are copied, the status
  // starts again at 0.
  static_cast<Coordinate*>(square->coordinates->first->item)->status = 3;
  PolylinePtr copy(kwCopyPolyline(square.get()));
  ASSERT_EQ(copy->coordinates->count, 4u);
  EXPECT_EQ(copy->open, 0);
  // The coordinates are duplicated, not shared, so each polyline can be changed and freed on its
  // own.
  EXPECT_NE(copy->coordinates->first->item, square->coordinates->first->item);
  EXPECT_EQ(static_cast<Coordinate*>(copy->coordinates->first->item)->status, 0);
  EXPECT_DOUBLE_EQ(at(copy.get(), 2).x, 1);
  kwFreePolyline(nullptr);
}

TEST(Polyline, Measures) {
  PolylinePtr square = unitSquare();
  EXPECT_DOUBLE_EQ(kwPolygonArea(square.get()), 1);
  EXPECT_DOUBLE_EQ(kwPolylineLength(square.get()), 4);
  square->open = 1;
  EXPECT_DOUBLE_EQ(kwPolygonArea(square.get()), 1);  // the area always closes
  // Open, the outline loses its closing side: 3 instead of 4.
  EXPECT_DOUBLE_EQ(kwPolylineLength(square.get()), 3);
  mmReverseList(square->coordinates);
  // The sign gives the direction: reversed, the square runs clockwise. It is still marked open
  // here, which the area ignores.
  EXPECT_DOUBLE_EQ(kwPolygonArea(square.get()), -1);
  PolylinePtr empty(kwNewPolyline());
  EXPECT_EQ(kwPolygonArea(empty.get()), 0);
  EXPECT_EQ(kwPolylineLength(empty.get()), 0);
}

TEST(Polyline, Centre) {
  // The 9s show which components are written.
  Vector out = point(9, 9, 9);
  kwPolylineCentre(&out, unitSquare().get());
  EXPECT_NEAR(out.x, 0.5, 1e-12);
  EXPECT_NEAR(out.y, 0.5, 1e-12);
  EXPECT_EQ(out.z, 9);  // the area centroid writes x and y only

  out = point(9, 9);
  // An open polyline has its centre halfway along its length: 2 + 2 = 4, and 2 from the start is
  // the corner (2, 0).
  kwPolylineCentre(&out, make({{0, 0}, {2, 0}, {2, 2}}, 1).get());
  EXPECT_DOUBLE_EQ(out.x, 2);
  EXPECT_DOUBLE_EQ(out.y, 0);

  out = point(9, 9);
  kwPolylineCentre(&out, make({{0, 0}, {4, 0}, {4, 4}}, 1).get());
  EXPECT_DOUBLE_EQ(out.x, 4);
  EXPECT_DOUBLE_EQ(out.y, 0);

  out = point(9, 9);
  // Two points enclose no area even when closed; the centre is then the middle of their segment.
  kwPolylineCentre(&out, make({{0, 0}, {2, 2}}, 0).get());
  EXPECT_DOUBLE_EQ(out.x, 1);
  EXPECT_DOUBLE_EQ(out.y, 1);

  out = point(9, 9);  // zero area and empty leave out unchanged
  // Three points on one line: a centroid would divide by the zero area.
  kwPolylineCentre(&out, make({{0, 0}, {1, 0}, {2, 0}}, 0).get());
  kwPolylineCentre(&out, PolylinePtr(kwNewPolyline()).get());
  EXPECT_EQ(out.x, 9);
  EXPECT_EQ(out.y, 9);
}

TEST(Polyline, PointInPolygon) {
  struct Case {
    double x, y;
    int expected;
  };
  // The result is 1 inside, 2 outside and 3 on the outline, vertices included. Both values of the
  // open flag must agree, since the test always treats the outline as closed.
  for (int open : {0, 1}) {
    PolylinePtr square = unitSquare(open);
    for (Case c : {Case{0.5, 0.5, 1}, Case{2, 0.5, 2}, Case{1, 0.5, 3}, Case{0, 0, 3},
                   Case{0.5, 1, 3}, Case{-0.5, 0.5, 2}, Case{0.5, -1, 2}}) {
      Vector p = point(c.x, c.y);
      EXPECT_EQ(kwPointInPolygon(square.get(), &p), c.expected)
          << c.x << ", " << c.y << " open " << open;
    }
  }
  // An empty polygon contains nothing (and touches no missing vertex).
  Vector p = point(0, 0);
  EXPECT_EQ(kwPointInPolygon(PolylinePtr(kwNewPolyline()).get(), &p), 2);
}

TEST(Polyline, SelfIntersection) {
  // The diagonals (0, 0)-(1, 1) and (1, 0)-(0, 1) cross at (0.5, 0.5).
  EXPECT_EQ(kwPolylineSelfIntersects(make({{0, 0}, {1, 1}, {1, 0}, {0, 1}}).get()), 1);
  // Neighbouring sides share a vertex, which must not count as an intersection.
  EXPECT_EQ(kwPolylineSelfIntersects(unitSquare().get()), 0);
  // Open, the bow-tie is a zig-zag whose first and third segments still cross.
  EXPECT_EQ(kwPolylineSelfIntersects(make({{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 1).get()), 1);
  // The last segment meets y = 0 at x = 4/3, inside the first one.
  EXPECT_EQ(kwPolylineSelfIntersects(make({{0, 0}, {2, 0}, {2, 2}, {1, -1}}, 1).get()), 1);
  // A vertex touching the inside of another segment counts.
  EXPECT_EQ(kwPolylineSelfIntersects(make({{0, 0}, {2, 0}, {2, 2}, {1, 0}}, 1).get()), 1);
  EXPECT_EQ(kwPolylineSelfIntersects(PolylinePtr(kwNewPolyline()).get()), 0);
  EXPECT_EQ(kwPolylineSelfIntersects(make({{0, 0}}).get()), 0);
}

TEST(Polyline, SegmentAndOverlap) {
  PolylinePtr square = unitSquare();
  // A Line is a start point and a direction, not two end points: this one runs from (0.5, 0.5) to
  // (3.5, 0.5) and leaves the square once.
  Line inside{point(0.5, 0.5), point(3, 0)};
  Line across{point(-1, 0.5), point(3, 0)};
  // Runs from (2, 2) to (3, 2) and stays clear of the square.
  Line away{point(2, 2), point(1, 0)};
  EXPECT_EQ(kwSegmentCrossesPolygon(square.get(), &inside), 1);
  EXPECT_EQ(kwSegmentCrossesPolygon(square.get(), &across), 1);
  EXPECT_EQ(kwSegmentCrossesPolygon(square.get(), &away), 0);
  EXPECT_EQ(kwSegmentCrossesPolygon(PolylinePtr(kwNewPolyline()).get(), &across), 0);

  PolylinePtr inner = make({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}});
  PolylinePtr crossing = make({{0.5, -1}, {0.6, 2}, {-1, 2}});
  PolylinePtr far = make({{5, 5}, {6, 5}, {6, 6}});
  PolylinePtr big = make({{-1, -1}, {3, -1}, {3, 3}, {-1, 3}});
  // The result is 2 when the second polygon lies inside the first, 1 when the outlines cross and 0
  // otherwise. A first polygon lying inside the second therefore gives 0 as well, so callers that
  // want any overlap have to ask both ways round.
  EXPECT_EQ(kwPolygonOverlap(square.get(), inner.get()), 2);
  EXPECT_EQ(kwPolygonOverlap(square.get(), crossing.get()), 1);
  EXPECT_EQ(kwPolygonOverlap(square.get(), far.get()), 0);
  EXPECT_EQ(kwPolygonOverlap(square.get(), big.get()), 0);  // not symmetric
  EXPECT_EQ(kwPolygonOverlap(big.get(), square.get()), 2);
  PolylinePtr empty(kwNewPolyline());
  EXPECT_EQ(kwPolygonOverlap(square.get(), empty.get()), 0);
  EXPECT_EQ(kwPolygonOverlap(empty.get(), square.get()), 0);
}

TEST(Polyline, Split) {
  PolylinePtr a = make({{0, 0}, {4, 0}}, 1);
  PolylinePtr b = make({{1, -1}, {1, 1}, {3, 1}, {3, -1}}, 1);
  // Only the first polyline changes. b crosses the x axis at 1 and 3, and a gains a vertex at each
  // place, with status 3 for lying on b.
  kwSplitPolyline(a.get(), b.get());
  ASSERT_EQ(a->coordinates->count, 4u);
  EXPECT_DOUBLE_EQ(at(a.get(), 1).x, 1);
  EXPECT_DOUBLE_EQ(at(a.get(), 2).x, 3);
  EXPECT_EQ(static_cast<Coordinate*>(mmNthItem(a->coordinates, 1))->status, 3);
  EXPECT_EQ(static_cast<Coordinate*>(mmNthItem(a->coordinates, 2))->status, 3);
  EXPECT_EQ(b->coordinates->count, 4u);

  // Closed polygons: both crossings of one segment in order, the closing
  // segment split too, a vertex lying on b marked without a new point.
  PolylinePtr square = make({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  // The cut meets the bottom side at (2, 0), the top side at (1, 4), the corner (0, 4) and the
  // closing side at (0, 2). The corner is already a vertex, so only three points are added to the
  // four.
  PolylinePtr cut = make({{3, -1}, {1, 1}, {1, 5}, {-1, 3}, {0.5, 1.5}}, 1);
  kwSplitPolyline(square.get(), cut.get());
  std::vector<std::pair<double, double>> got;
  for (ListNode* n = square->coordinates->first; n; n = n->next) {
    auto* c = static_cast<Coordinate*>(n->item);
    got.emplace_back(c->position.x, c->position.y);
  }
  std::vector<std::pair<double, double>> want = {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {1, 4}, {0, 4}, {0, 2}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-12) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-12) << i;
  }
  EXPECT_EQ(static_cast<Coordinate*>(mmNthItem(square->coordinates, 5))->status, 3);
  // (4, 4) does not lie on the cut and keeps status 0.
  EXPECT_EQ(static_cast<Coordinate*>(mmNthItem(square->coordinates, 3))->status, 0);
}

TEST(Polyline, QuadraticCurve) {
  Vector a = point(0, 0), b = point(1, 1), c = point(2, 0);
  // Without a third point the result is the straight line from a to b: 4 steps, hence 5 points.
  PolylinePtr line(kwQuadraticCurve(&a, &b, nullptr, 4));
  EXPECT_EQ(line->coordinates->count, 5u);
  EXPECT_EQ(line->open, 1);
  EXPECT_DOUBLE_EQ(at(line.get(), 4).x, 1);
  PolylinePtr curve(kwQuadraticCurve(&a, &b, &c, 4));
  // Two spans of 4 steps share the point at b, which gives 2 * 4 + 1 = 9. The curve passes through
  // b at index 4 and does not merely bend towards it.
  ASSERT_EQ(curve->coordinates->count, 9u);
  EXPECT_NEAR(at(curve.get(), 4).x, 1, 1e-12);
  EXPECT_NEAR(at(curve.get(), 4).y, 1, 1e-12);
  EXPECT_NEAR(at(curve.get(), 8).x, 2, 1e-12);
  // Step counts: 0 is 1; negative counts do not wrap; huge ones are capped.
  EXPECT_EQ(PolylinePtr(kwQuadraticCurve(&a, &b, nullptr, 0))->coordinates->count, 2u);
  EXPECT_EQ(PolylinePtr(kwQuadraticCurve(&a, &b, nullptr, -5))->coordinates->count, 2u);
  // 2^40 needs 64 bits; cut to 32 bits it would become 0 and give a single step.
  EXPECT_EQ(PolylinePtr(kwQuadraticCurve(&a, &b, nullptr, 1LL << 40))->coordinates->count,
            KW_MAX_RESOLUTION + 1u);
}

TEST(Polyline, PatchCurves) {
  Vector p[9];
  // A 3 x 3 grid with control r * 3 + k at (k, r) and the middle one raised to z = 1, so that the
  // patch is not flat.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) p[r * 3 + k] = point(k, r, (r == 1 && k == 1) ? 1 : 0);
  // n counts the steps between neighbouring columns and m those between rows. Different values
  // make a mix-up of the two directions visible in the counts.
  const int n = 2, m = 3;
  List* nine = kwPatchCurves(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], n, m);
  ASSERT_EQ(nine->count, 2u * n + 1);
  // Point j of curve i. The reference points into the list and ends with it.
  auto G = [&](List* l, uint32_t i, uint32_t j) -> const Vector& {
    return at(static_cast<Polyline*>(mmNthItem(l, i)), j);
  };
  EXPECT_EQ(static_cast<Polyline*>(nine->first->item)->coordinates->count, 2u * m + 1);
  struct Expect {
    int control;
    uint32_t i, j;
  };
  // The surface passes through all nine controls: control r * 3 + k sits at curve k * n, point r *
  // m. Control 5, with r = 1 and k = 2, is point 3 of curve 4.
  for (Expect e : {Expect{0, 0, 0}, Expect{1, n, 0}, Expect{2, 2 * n, 0}, Expect{3, 0, m},
                   Expect{4, n, m}, Expect{5, 2 * n, m}, Expect{6, 0, 2 * m}, Expect{7, n, 2 * m},
                   Expect{8, 2 * n, 2 * m}}) {
    EXPECT_EQ(kwCompareVectors(&G(nine, e.i, e.j), &p[e.control]), 0) << e.control;
  }
  // Without the third row the patch spans two rows only, so the second one moves from point m to
  // the far end, 2 * m.
  List* six = kwPatchCurves(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], nullptr, nullptr, nullptr, n, m);
  ASSERT_EQ(six->count, 2u * n + 1);
  EXPECT_EQ(kwCompareVectors(&G(six, n, 2 * m), &p[4]), 0);
  EXPECT_EQ(kwCompareVectors(&G(six, 2 * n, 2 * m), &p[5]), 0);
  EXPECT_NEAR(G(six, 0, m).y, 0.5, 1e-12);  // a straight line between the rows

  // The offset of a flat patch moves every point by the thickness across it.
  Vector q[9];
  for (int i = 0; i < 9; ++i) q[i] = point(i % 3, i / 3);
  List* flat = kwPatchCurves(&q[0], &q[1], &q[2], &q[3], &q[4], &q[5], &q[6], &q[7], &q[8], n, m);
  List* offset =
      kwOffsetPatch(&q[0], &q[1], &q[2], &q[3], &q[4], &q[5], &q[6], &q[7], &q[8], n, m, 0.5);
  ASSERT_EQ(offset->count, flat->count);
  for (uint32_t i = 0; i < flat->count; ++i)
    for (uint32_t j = 0; j < 2u * m + 1; ++j) {
      EXPECT_NEAR(G(offset, i, j).x, G(flat, i, j).x, 1e-12);
      // The side of the offset depends on the direction of the patch normal, so only the distance
      // is checked.
      EXPECT_NEAR(std::abs(G(offset, i, j).z), 0.5, 1e-12);
    }
  List* shrunk =
      kwShrinkPatch(&q[0], &q[1], &q[2], &q[3], &q[4], &q[5], &q[6], &q[7], &q[8], n, m, 0.25);
  // One fewer each way than the full grid: 4 curves of 6 points here, against 5 of 7.
  ASSERT_EQ(shrunk->count, 2u * n);
  EXPECT_EQ(static_cast<Polyline*>(shrunk->first->item)->coordinates->count, 2u * m);
  EXPECT_NEAR(std::abs(G(shrunk, 0, 0).z), 0.25, 1e-12);
  // Freed last, after the final use of G on any of them.
  for (List* l : {nine, six, flat, offset, shrunk}) mmFreeList(l);
}

TEST(Polyline, Splines) {
  PolylinePtr triangle = make({{0, 0}, {4, 0}, {0, 4}});
  // Three spans of 5 steps give 15 points. The start is not repeated at the end although the
  // result is marked open, so a caller that draws it has to close it.
  PolylinePtr closed(kwClosedSpline(triangle.get(), 5));
  EXPECT_EQ(closed->coordinates->count, 15u);
  EXPECT_EQ(closed->open, 1);
  EXPECT_EQ(kwCompareVectors(&at(closed.get(), 0), &at(triangle.get(), 0)), 0);
  EXPECT_EQ(kwCompareVectors(&at(closed.get(), 5), &at(triangle.get(), 1)), 0);
  // Fewer than three vertices give an empty polyline, not a null pointer.
  EXPECT_EQ(PolylinePtr(kwClosedSpline(make({{0, 0}, {1, 0}}).get(), 4))->coordinates->count, 0u);
  // Coincident vertices do not repeat points.
  PolylinePtr doubled = make({{0, 0}, {0, 0}, {4, 0}, {0, 4}});
  // The repeated vertex is dropped first, so three spans of one step remain.
  PolylinePtr spline(kwClosedSpline(doubled.get(), 1));
  EXPECT_EQ(spline->coordinates->count, 3u);

  PolylinePtr three = make({{0, 0}, {1, 1}, {2, 0}}, 1);
  // Two spans of 4 steps and the last vertex make 9 points, with vertex k at index 4 * k.
  PolylinePtr open3(kwOpenSpline(three.get(), 4));
  ASSERT_EQ(open3->coordinates->count, 9u);
  EXPECT_EQ(kwCompareVectors(&at(open3.get(), 0), &at(three.get(), 0)), 0);
  EXPECT_EQ(kwCompareVectors(&at(open3.get(), 4), &at(three.get(), 1)), 0);
  EXPECT_EQ(kwCompareVectors(&at(open3.get(), 8), &at(three.get(), 2)), 0);
  // Two vertices still give a line, 3 steps and 4 points; a single vertex gives nothing.
  EXPECT_EQ(PolylinePtr(kwOpenSpline(make({{0, 0}, {1, 1}}, 1).get(), 3))->coordinates->count, 4u);
  EXPECT_EQ(PolylinePtr(kwOpenSpline(make({{0, 0}}, 1).get(), 3))->coordinates->count, 0u);

  PolylinePtr five = make({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, 1);
  PolylinePtr open5(kwOpenSpline(five.get(), 4));
  EXPECT_EQ(open5->coordinates->count, 17u);  // 4 spans of 4, then the last vertex
  // Inner vertices must be hit too, not only the ends: vertex 2 is at index 2 * 4 = 8.
  EXPECT_EQ(kwCompareVectors(&at(open5.get(), 8), &at(five.get(), 2)), 0);
  EXPECT_EQ(kwCompareVectors(&at(open5.get(), 16), &at(five.get(), 4)), 0);
}
