// Vectors, coordinates and angles: the tolerance of comparisons, degenerate
// inputs absorbed without NaN, w handling, the status spread over large
// graphs, and angle normalisation of huge angles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/vector.h"

namespace {

void expectVector(const Vector& v, double x, double y, double z, double w, double tolerance = 1e-12) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
  EXPECT_EQ(v.w, w);
}

TEST(Vector, NewRecords) {
  Vector* v = kwNewVector();
  ASSERT_NE(v, nullptr);
  expectVector(*v, 0, 0, 0, 1);
  kwFreeVector(v);
  Coordinate* c = kwNewCoordinate();
  ASSERT_NE(c, nullptr);
  expectVector(c->position, 0, 0, 0, 1);
  EXPECT_EQ(c->status, 0);
  // No neighbours yet, and no list for them until the first link.
  EXPECT_EQ(c->adjacent, nullptr);
  EXPECT_EQ(kwAdjacentCount(c), 0u);
  kwFreeCoordinate(c);
}

TEST(Vector, NewCoordinateFailsCleanly) {
  mmFailAllocation(1);
  EXPECT_EQ(kwNewCoordinate(), nullptr);
  mmFailAllocation(0);
  // A link whose list cannot be made leaves both Coordinates as they were.
  Coordinate* a = kwNewCoordinate();
  Coordinate* b = kwNewCoordinate();
  mmFailAllocation(1);
  kwLinkCoordinates(a, b);
  mmFailAllocation(0);
  EXPECT_EQ(kwAdjacentCount(a), 0u);
  kwSpreadStatus(a, 2);
  EXPECT_EQ(b->status, 0);
  kwFreeCoordinate(a);
  kwFreeCoordinate(b);
}

// Every reader of the vertex graph takes a Coordinate that was never linked
// (no list) as one without neighbours, and one whose links were all removed
// or cleared likewise.
TEST(Vector, CoordinatesWithoutAdjacencyListHaveNoNeighbours) {
  Coordinate* a = kwNewCoordinate();
  Coordinate* b = kwNewCoordinate();
  EXPECT_EQ(kwAdjacentCount(a), 0u);
  kwUnlinkCoordinates(a, b);  // nothing to remove
  kwClearAdjacency(a);        // nothing to clear
  kwSpreadStatus(a, 1);       // spreads nowhere
  EXPECT_EQ(a->status, 1);
  EXPECT_EQ(b->status, 0);
  kwFreeCoordinate(a);        // nothing but the record to free
  a = kwNewCoordinate();
  kwLinkCoordinates(a, b);
  ASSERT_NE(a->adjacent, nullptr);
  EXPECT_EQ(a->adjacent->compare, mmCompareAddresses);
  EXPECT_EQ(a->adjacent->free, nullptr);
  kwUnlinkCoordinates(a, b);
  EXPECT_EQ(kwAdjacentCount(a), 0u);
  kwLinkCoordinates(a, b);
  kwClearAdjacency(a);
  EXPECT_EQ(a->adjacent, nullptr);
  kwSpreadStatus(a, 2);
  EXPECT_EQ(b->status, 0);
  kwFreeCoordinate(a);
  kwFreeCoordinate(b);
}

TEST(Vector, CompareWithinTolerance) {
  struct Case {
    Vector a, b;
    int32_t expected;
  };
  const Case cases[] = {
      {{0, 0, 0, 1}, {0.99e-10, 0.99e-10, 0.99e-10, 1}, 0},
      {{0, 0, 0, 1}, {2e-10, 0, 0, 1}, 1},
      {{0, 0, 0, 1}, {0, 2e-10, 0, 1}, 1},
      {{0, 0, 0, 1}, {0, 0, -2e-10, 1}, 1},
      {{1, 2, 3, 1}, {1, 2, 3, 0}, 0},  // w ignored
  };
  for (const Case& c : cases) EXPECT_EQ(kwCompareVectors(&c.a, &c.b), c.expected);
  Coordinate a, b;
  b.position.x = 5e-11;
  EXPECT_EQ(kwCompareCoordinates(&a, &b), 0);
}

TEST(Vector, ArithmeticKeepsWeights) {
  Vector point{1, 2, 3, 1}, other{4, 5, 6, 1}, direction{1, 0, 0, 0}, out;
  expectVector(*kwAddVectors(&out, &point, &other), 5, 7, 9, 1);
  expectVector(*kwAddVectors(&out, &point, &direction), 2, 2, 3, 0);
  kwSubtractVectors(&out, &other, &point);
  expectVector(out, 3, 3, 3, 1);
  kwScaleVector(&out, &point, 2);
  expectVector(out, 2, 4, 6, 1);
  // out may be an operand
  out = point;
  kwAddVectors(&out, &out, &out);
  expectVector(out, 2, 4, 6, 1);
  expectVector(*kwInterpolateVectors(&out, &point, &other, 0.5), 2.5, 3.5, 4.5, 1);
  expectVector(*kwInterpolateVectors(&out, &point, &other, 2), 7, 8, 9, 1);
  Vector x{1, 0, 0, 1}, y{0, 1, 0, 1};
  kwCrossVectors(&out, &x, &y);
  expectVector(out, 0, 0, 1, 1);
}

TEST(Vector, DegenerateInputsStayFinite) {
  Vector zero{0, 0, 0, 1}, out;
  kwNormaliseVector(&out, &zero);
  expectVector(out, 0, 0, 0, 1);
  Vector a{1, 1, 1, 1};
  kwMoveTowards(&out, &a, &a, 5);
  expectVector(out, 1, 1, 1, 1);
  Vector b{4, 5, 1, 1};
  kwMoveTowards(&out, &a, &b, 2.5);
  expectVector(out, 2.5, 3, 1, 1);
  EXPECT_NEAR(kwAngleBetween(&zero, &a), kwPi / 2, 1e-15);
  EXPECT_EQ(kwDirectionAngle(&zero, 1), 0);
  EXPECT_NEAR(kwDirectionAngle(&zero, 3), kwPi / 2, 1e-15);
}

TEST(Vector, AngleBetweenNeverNaN) {
  // Directions whose unit dot product rounds to just beyond ±1 without the clamp.
  const Vector directions[] = {{1, 1, 1, 1}, {0.1, 0.7, 0.3, 1}, {1e-3, 3, 7, 1},
                               {123.456, -0.001, 9.87, 1}};
  for (const Vector& v : directions) {
    Vector minus{-v.x, -v.y, -v.z, 1};
    // The unit dot product may round just below 1: the angle is then the
    // acos of the last bit, tiny but never NaN.
    EXPECT_NEAR(kwAngleBetween(&v, &v), 0, 1e-7);
    EXPECT_NEAR(kwAngleBetween(&v, &minus), kwPi, 1e-7);
  }
}

TEST(Vector, DirectionAngles) {
  Vector down{0, -1, 0, 1}, up{0, 0, 5, 1}, diagonal{1, 1, 0, 1};
  EXPECT_NEAR(kwDirectionAngle(&down, 1), -kwPi / 2, 1e-15);
  EXPECT_EQ(kwDirectionAngle(&down, 2), 0);
  EXPECT_EQ(kwDirectionAngle(&up, 3), 0);
  EXPECT_NEAR(kwDirectionAngle(&diagonal, 1), kwPi / 4, 1e-15);
  EXPECT_NEAR(kwDirectionAngle(&diagonal, 3), kwPi / 2, 1e-15);
}

TEST(Vector, TriangleNormalAndPlane) {
  Vector o{0, 0, 0, 1}, p{3, 0, 0, 1}, q{0, 7, 0, 1}, n;
  kwTriangleNormal(&n, &o, &p, &q);
  expectVector(n, 0, 0, 1, 1);
  kwTriangleNormal(&n, &o, &q, &p);
  expectVector(n, 0, 0, -1, 1);
  Vector a{0, 0, 2, 1}, b{1, 0, 2, 1}, c{0, 1, 2, 1};
  double pa, pb, pc, pd;
  kwPlaneEquation(&a, &b, &c, &pa, &pb, &pc, &pd);
  EXPECT_NEAR(pc, 1, 1e-15);
  EXPECT_NEAR(pd, -2, 1e-15);
}

TEST(Vector, CatmullRomPassesThroughItsInnerPoints) {
  Vector p0{0, 0, 0, 1}, p1{1, 1, 0, 1}, p2{2, 0, 0, 1}, p3{3, 1, 0, 1}, out;
  kwCatmullRomPoint(&out, &p0, &p1, &p2, &p3, 0);
  expectVector(out, 1, 1, 0, 1);
  kwCatmullRomPoint(&out, &p0, &p1, &p2, &p3, 1);
  expectVector(out, 2, 0, 0, 1);
  kwCatmullRomPoint(&out, &p0, &p1, &p2, &p3, 0.5);
  expectVector(out, 1.5, 0.5, 0, 1);
}

TEST(Vector, Collinearity) {
  Vector a{0, 0, 0, 1}, b{1, 1, 1, 1}, c{3, 3, 3, 1}, d{1, 0, 0, 1};
  EXPECT_EQ(kwAreCollinear(&a, &b, &c), 1);
  EXPECT_EQ(kwAreCollinear(&b, &a, &c), 1);  // a between b and c: angle π
  EXPECT_EQ(kwAreCollinear(&a, &b, &d), 0);
  EXPECT_EQ(kwAreCollinear(&a, &a, &c), 0);  // coinciding points
}

TEST(Vector, LinkCoordinatesOneWayWithoutDuplicates) {
  Coordinate* a = kwNewCoordinate();
  Coordinate* b = kwNewCoordinate();
  kwLinkCoordinates(a, b);
  kwLinkCoordinates(a, b);
  EXPECT_EQ(a->adjacent->count, 1u);
  EXPECT_EQ(a->adjacent->first->item, b);
  EXPECT_EQ(kwAdjacentCount(b), 0u);
  kwFreeCoordinate(a);
  kwFreeCoordinate(b);
}

// A chain of n Coordinates linked both ways; freed by the returned list.
List* chain(int n) {
  List* list = mmNewList(kwCompareCoordinates, kwFreeCoordinate);
  Coordinate* previous = nullptr;
  for (int i = 0; i < n; i++) {
    Coordinate* c = kwNewCoordinate();
    mmAppendItem(list, c);
    if (previous) {
      kwLinkCoordinates(previous, c);
      kwLinkCoordinates(c, previous);
    }
    previous = c;
  }
  return list;
}

TEST(Vector, SpreadStopsAtClassifiedCoordinates) {
  List* list = chain(3);
  Coordinate* a = static_cast<Coordinate*>(mmNthItem(list, 0));
  Coordinate* b = static_cast<Coordinate*>(mmNthItem(list, 1));
  Coordinate* c = static_cast<Coordinate*>(mmNthItem(list, 2));
  b->status = 2;
  kwSpreadStatus(a, 1);
  EXPECT_EQ(a->status, 1);
  EXPECT_EQ(b->status, 2);
  EXPECT_EQ(c->status, 0);
  kwSpreadStatus(c, 3);
  EXPECT_EQ(c->status, 3);
  EXPECT_EQ(b->status, 2);
  mmFreeList(list);
}

TEST(Vector, SpreadReachesCyclesAndBranches) {
  // A ring of 6 with a spur, one vertex pre-classified.
  std::vector<Coordinate*> c;
  for (int i = 0; i < 8; i++) c.push_back(kwNewCoordinate());
  auto link = [&](int i, int j) {
    kwLinkCoordinates(c[i], c[j]);
    kwLinkCoordinates(c[j], c[i]);
  };
  for (int i = 0; i < 6; i++) link(i, (i + 1) % 6);
  link(3, 6);
  c[7]->status = 1;  // not connected
  kwSpreadStatus(c[0], 2);
  for (int i = 0; i < 7; i++) EXPECT_EQ(c[i]->status, 2) << i;
  EXPECT_EQ(c[7]->status, 1);
  // A zero status is set on the start only; it cannot spread (nor loop).
  kwSpreadStatus(c[0], 0);
  EXPECT_EQ(c[0]->status, 0);
  EXPECT_EQ(c[1]->status, 2);
  for (Coordinate* x : c) kwFreeCoordinate(x);
}

TEST(Vector, SpreadOverAMillionVerticesDoesNotOverflowTheStack) {
  const int n = 1000000;
  List* list = chain(n);
  kwSpreadStatus(static_cast<Coordinate*>(list->first->item), 1);
  EXPECT_EQ(static_cast<Coordinate*>(list->last->item)->status, 1);
  int unset = 0;
  for (ListNode* node = list->first; node; node = node->next)
    unset += static_cast<Coordinate*>(node->item)->status != 1;
  EXPECT_EQ(unset, 0);
  mmFreeList(list);
}

TEST(Vector, AngleNormalisation) {
  struct Case {
    double angle, degrees, radians;  // input; results of the two normalisers
  };
  const double twoPi = 2 * kwPi;
  const Case cases[] = {
      {-90, 270, std::fmod(-90, twoPi) + twoPi},
      {720, 0, std::fmod(720, twoPi)},
      {-kwPi / 2, 360 - kwPi / 2, 3 * kwPi / 2},
      {45, 45, 45 - 7 * twoPi},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(kwNormaliseDegrees(c.angle), c.degrees, 1e-9) << c.angle;
    EXPECT_NEAR(kwNormaliseRadians(c.angle), c.radians, 1e-9) << c.angle;
  }
  // Angles far beyond a 32-bit count of turns, as scripts may pass them.
  const double huge[] = {1e300, -1e300, 3e12, -7.5e15, 1.7976931348623157e308};
  for (double a : huge) {
    double d = kwNormaliseDegrees(a), r = kwNormaliseRadians(a);
    EXPECT_TRUE(d >= 0 && d <= 360) << a << " " << d;
    EXPECT_TRUE(r >= 0 && r <= twoPi) << a << " " << r;
  }
  EXPECT_NEAR(kwNormaliseDegrees(3600000000000.0 + 30), 30, 1e-3);
  EXPECT_TRUE(std::isnan(kwNormaliseDegrees(NAN)));
  EXPECT_NEAR(kwDegrees(kwPi), 180, 1e-12);
  EXPECT_NEAR(kwRadians(90), kwPi / 2, 1e-15);
}

}  // namespace
