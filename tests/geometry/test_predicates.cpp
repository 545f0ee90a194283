// Exact orientation signs and their perturbed tie-breaking: the signs the
// solid booleans decide every crossing from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/predicates.h"
#include "geometry/solid.h"

namespace {

TEST(Predicates, OrientationIsExactWhereRoundingWouldGuess) {
  const Vector p{0, 0, 0, 1}, q{1, 0, 0, 1}, r{0, 1, 0, 1};
  // A point a hair above, below and in the plane z = 0, seen through a
  // plane through far-off points so that the plain double expression loses it.
  const Vector far1{1e10, 0, 0, 1}, far2{0, 1e10, 0, 1};
  const struct {
    double z;
    int sign;
  } cases[] = {{1e-300, 1}, {-1e-300, -1}, {0, 0}, {std::nextafter(0.0, 1.0), 1}};
  for (const auto& k : cases) {
    const Vector s{0.3, 0.7, k.z, 1};
    EXPECT_EQ(kwOrient3d(&p, &q, &r, &s), k.sign) << k.z;
    EXPECT_EQ(kwOrient3d(&p, &far1, &far2, &s), k.sign) << k.z;
  }
  // The plane x = y through points whose differences do not round exactly:
  // a point on it is 0, one a unit in the last place off it is not.
  const Vector a{0.1, 0.1, 0.1, 1}, b{0.3, 0.3, 0.7, 1}, c{0.7, 0.7, 0.2, 1};
  const Vector on{0.9, 0.9, 0.5, 1}, off{0.9, std::nextafter(0.9, 1.0), 0.5, 1};
  EXPECT_EQ(kwOrient3d(&a, &b, &c, &on), 0);
  EXPECT_NE(kwOrient3d(&a, &b, &c, &off), 0);
  EXPECT_EQ(kwOrient3d(&a, &b, &c, &off), -kwOrient3d(&b, &a, &c, &off));
}

TEST(Predicates, PerturbedSignsNeverTieAndAgreeWithEachOther) {
  // A triangle of one solid and a point of the other lying in its plane: the
  // perturbed sign is never 0, and is the same whichever solid is the moved one
  // when the roles of face and point are exchanged consistently.
  const Vector a{0, 0, 0, 1}, b{1, 0, 0, 1}, c{0, 1, 0, 1};
  const Vector inPlane{0.25, 0.25, 0, 1};
  const int faceMoved = kwOrient3dPerturbed(&a, &b, &c, &inPlane, 7);
  const int pointMoved = kwOrient3dPerturbed(&a, &b, &c, &inPlane, 8);
  EXPECT_NE(faceMoved, 0);
  EXPECT_EQ(faceMoved, -pointMoved);  // moving the face one way is moving the point the other
  // Swapping two corners flips the sign, perturbed or not.
  EXPECT_EQ(kwOrient3dPerturbed(&b, &a, &c, &inPlane, 7), -faceMoved);
  // Grown along its normal (0, 0, 1) the face passes above the point; shrunk, below.
  const Vector up{0, 0, 1, 0}, down{0, 0, -1, 0};
  EXPECT_EQ(kwOrient3dMoved(&a, &b, &c, &inPlane, &up, &up, &up, nullptr, 7), -1);
  EXPECT_EQ(kwOrient3dMoved(&a, &b, &c, &inPlane, &down, &down, &down, nullptr, 7), 1);
  // Two edges of the two solids meeting exactly: decided, and opposite for
  // the edge taken the other way round.
  const Vector u{0.5, -1, 0, 1}, w{0.5, 1, 0, 1}, e0{0, 0, 0, 1}, e1{1, 0, 0, 1};
  const int t = kwOrient3dPerturbed(&u, &w, &e0, &e1, 12);
  EXPECT_NE(t, 0);
  EXPECT_EQ(kwOrient3dPerturbed(&w, &u, &e0, &e1, 12), -t);
}

TEST(Predicates, CrossingsAlongAnEdgeAreOrderedEvenWhenTheyCoincide) {
  // The edge from (0.5, 0.5, -1) up to (0.5, 0.5, 1) of the first solid meets
  // two faces of the moved solid: one in z = 0, one in z = 0.5, and, the
  // hard case, two faces that share the edge the segment passes through.
  const Vector u{0.5, 0.5, -1, 1}, w{0.5, 0.5, 1, 1};
  const Vector low[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
  const Vector high[3] = {{0, 0, 0.5, 1}, {1, 0, 0.5, 1}, {0, 1, 0.5, 1}};
  const Vector* lowFace[3] = {&low[0], &low[1], &low[2]};
  const Vector* highFace[3] = {&high[0], &high[1], &high[2]};
  const Vector* none[3] = {nullptr, nullptr, nullptr};
  const Vector* noEdge[2] = {nullptr, nullptr};
  const int sLow = kwOrient3dPerturbed(&low[0], &low[1], &low[2], &u, 7);
  const int sHigh = kwOrient3dPerturbed(&high[0], &high[1], &high[2], &u, 7);
  EXPECT_EQ(kwCompareCrossings(&u, &w, 0, lowFace, highFace, sLow, sHigh, noEdge, none, none), -1);
  EXPECT_EQ(kwCompareCrossings(&u, &w, 0, highFace, lowFace, sHigh, sLow, noEdge, none, none), 1);
  // Two faces through the line x + y = 1 at z = 0 (a fold of the moved
  // solid), the segment passing through that line: the two crossings are at
  // one point, and the order is decided and antisymmetric.
  const Vector s0{1, 0, 0, 1}, s1{0, 1, 0, 1}, left{0, 0, -0.2, 1}, right{1, 1, 0.3, 1};
  const Vector* one[3] = {&s0, &s1, &left};
  const Vector* two[3] = {&s1, &s0, &right};
  const int s1u = kwOrient3dPerturbed(one[0], one[1], one[2], &u, 7);
  const int s2u = kwOrient3dPerturbed(two[0], two[1], two[2], &u, 7);
  const int order = kwCompareCrossings(&u, &w, 0, one, two, s1u, s2u, noEdge, none, none);
  EXPECT_NE(order, 0);
  EXPECT_EQ(kwCompareCrossings(&u, &w, 0, two, one, s2u, s1u, noEdge, none, none), -order);
}

TEST(Predicates, ManyCrossingsAUnitInTheLastPlaceApartSortInTheirOrder) {
  // A segment straight up through forty tilted faces, the k-th meeting it
  // exactly at height h + k * unit (a unit in the last place of h), near the
  // origin and 2^23 from it. Each face's plane is z = height + a (x - cx) +
  // b (y - cy) with tilts in sixteenths, so that its corners are exact
  // doubles; the rounded orientations cannot tell the crossings apart, and
  // the sort must still give them bottom to top.
  const double places[] = {1.0, 8388608.0};
  const double tilts[][2] = {{0.25, 0.125}, {-0.5, 0.0625}, {0.0625, -0.375}, {1.0, 1.0}, {-0.125, -0.25}};
  for (double at : places) {
    SCOPED_TRACE(at);
    const double unit = std::nextafter(at, 2 * at) - at;
    const double cx = at + 0.5, cy = at + 0.5;
    const Vector u{cx, cy, at - 1, 1}, w{cx, cy, at + 1, 1};
    constexpr int kFaces = 40;
    std::vector<int> height(kFaces);
    for (int k = 0; k < kFaces; ++k) height[k] = k;
    std::shuffle(height.begin(), height.end(), std::mt19937(7));
    std::vector<std::array<Vector, 3>> corners(kFaces);
    const double dx[3] = {-1.5, 1.5, -0.5}, dy[3] = {-1.5, -0.5, 1.5};
    CrossingsAlongSegment crossings;
    const Vector* noEdge[2] = {nullptr, nullptr};
    const Vector* none[3] = {nullptr, nullptr, nullptr};
    crossings.start(&u, &w, 0, noEdge);
    for (int k = 0; k < kFaces; ++k) {
      const double h = at + height[k] * unit, a = tilts[k % 5][0], b = tilts[k % 5][1];
      for (int i = 0; i < 3; ++i) corners[k][i] = {cx + dx[i], cy + dy[i], h + a * dx[i] + b * dy[i], 1};
      const Vector* face[3] = {&corners[k][0], &corners[k][1], &corners[k][2]};
      crossings.add(face, none, kwOrient3dPerturbed(face[0], face[1], face[2], &u, 7));
    }
    std::vector<uint32_t> order(kFaces);
    for (uint32_t k = 0; k < kFaces; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return crossings.compare(x, y) < 0; });
    for (int k = 0; k < kFaces; ++k) EXPECT_EQ(height[order[k]], k) << "place " << k;
  }
}

// The greatest common divisor g of a and b, with a x + b y = g.
int64_t wholeGcd(int64_t a, int64_t b, int64_t* x, int64_t* y) {
  if (b == 0) {
    *x = a < 0 ? -1 : 1;
    *y = 0;
    return a < 0 ? -a : a;
  }
  int64_t x1 = 0, y1 = 0;
  const int64_t g = wholeGcd(b, a % b, &x1, &y1);
  *x = y1;
  *y = x1 - (a / b) * y1;
  return g;
}

// Crossings a hair apart along an edge, against whole-number arithmetic: a
// crossing's parameter along the edge is D0 / (D0 - D1), D0 and D1 the
// orientations of the edge's ends against the face, and two are ordered by
// multiplying across in 128-bit integers. The second face is the first with
// one corner raised by one; half the edges pass a unit beside the line of
// the other two corners, where that corner weighs almost nothing and the two
// crossings are less than a unit in the last place apart: doubles alone
// cannot tell them.
TEST(Predicates, CrossingsAHairApartAreOrderedAsWholeNumbersOrderThem) {
  using Wide = __int128;
  std::mt19937_64 rng(11);
  auto draw = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
  auto orient = [](const int64_t f[3][3], const int64_t s[3]) {
    Wide u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) u[k] = f[1][k] - f[0][k], v[k] = f[2][k] - f[0][k], w[k] = s[k] - f[0][k];
    return u[0] * (v[1] * w[2] - v[2] * w[1]) + u[1] * (v[2] * w[0] - v[0] * w[2]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
  };
  auto vec = [](const int64_t p[3]) {
    return Vector{static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]), 1};
  };
  const Vector* none[3] = {nullptr, nullptr, nullptr};
  const Vector* noEdge[2] = {nullptr, nullptr};
  constexpr int64_t kHeight = int64_t{1} << 20;
  int decided = 0, hairApart = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const bool beside = trial % 2 == 1;
    // Corners 1 and 2 a whole-number step apart (its coordinates sharing no
    // factor, so that whole-number points lie as close as 1 / |step| beside
    // their line), corner 0 off it.
    const int64_t dx = draw(1 << 16, 1 << 17) * (rng() % 2 ? 1 : -1), dy = draw(1 << 16, 1 << 17) * (rng() % 2 ? 1 : -1);
    int64_t bx = 0, by = 0;  // dx by - dy bx = 1
    if (wholeGcd(dx, dy, &by, &bx) != 1) continue;
    bx = -bx;
    int64_t face[2][3][3];
    const int64_t height = draw(-4096, 4096);
    face[0][1][0] = draw(-1 << 16, 1 << 16), face[0][1][1] = draw(-1 << 16, 1 << 16);
    face[0][2][0] = face[0][1][0] + dx, face[0][2][1] = face[0][1][1] + dy;
    face[0][0][0] = draw(-1 << 18, 1 << 18), face[0][0][1] = draw(-1 << 18, 1 << 18);
    for (int k = 0; k < 3; ++k) face[0][k][2] = height + draw(-256, 256);
    std::copy(&face[0][0][0], &face[0][0][0] + 9, &face[1][0][0]);
    face[1][0][2] += 1;
    // The edge runs up through the whole-number point nearest the middle of
    // corners 1 and 2 beside their line, or anywhere about the face.
    int64_t x, y;
    if (beside) {
      const double along = (static_cast<double>(bx) * dx + static_cast<double>(by) * dy) /
                           (static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
      const int64_t k = static_cast<int64_t>(std::llround(0.5 - along));
      x = face[0][1][0] + bx + k * dx;
      y = face[0][1][1] + by + k * dy;
    } else {
      x = draw(-1 << 17, 1 << 17), y = draw(-1 << 17, 1 << 17);
    }
    const int64_t low[3] = {x, y, -kHeight}, high[3] = {x, y, kHeight};
    Wide d0[2], d1[2];
    for (int i = 0; i < 2; ++i) d0[i] = orient(face[i], low), d1[i] = orient(face[i], high);
    if (d0[0] == 0 || d0[1] == 0 || (d0[0] > 0) == (d1[0] > 0) || (d0[1] > 0) == (d1[1] > 0)) continue;
    // t0 < t1 exactly when d0[0] (d0[1] - d1[1]) - d0[1] (d0[0] - d1[0]) has
    // the sign opposite to that of the two denominators' product.
    const Wide across = d0[0] * (d0[1] - d1[1]) - d0[1] * (d0[0] - d1[0]);
    if (across == 0) continue;
    const bool denominatorsAgree = (d0[0] - d1[0] > 0) == (d0[1] - d1[1] > 0);
    const int expected = (across < 0) == denominatorsAgree ? -1 : 1;
    const Wide size = d0[0] * (d0[1] - d1[1]);
    if ((across < 0 ? -across : across) < (size < 0 ? -size : size) / (Wide(1) << 53)) ++hairApart;
    ++decided;
    Vector corner[2][3];
    const Vector* faces[2][3];
    for (int i = 0; i < 2; ++i)
      for (int k = 0; k < 3; ++k) corner[i][k] = vec(face[i][k]), faces[i][k] = &corner[i][k];
    const Vector u = vec(low), w = vec(high);
    const int s0 = kwOrient3dPerturbed(faces[0][0], faces[0][1], faces[0][2], &u, 7);
    const int s1 = kwOrient3dPerturbed(faces[1][0], faces[1][1], faces[1][2], &u, 7);
    ASSERT_EQ(kwCompareCrossings(&u, &w, 0, faces[0], faces[1], s0, s1, noEdge, none, none), expected)
        << "trial " << trial;
    ASSERT_EQ(kwCompareCrossings(&u, &w, 0, faces[1], faces[0], s1, s0, noEdge, none, none), -expected)
        << "trial " << trial;
  }
  EXPECT_GT(decided, 2000);
  EXPECT_GT(hairApart, 100);
}

// Points exactly in one plane, moved along their own directions: the sign is
// that of the first-order term, det[dq - dp, r - p, s - p] + det[q - p,
// dr - dp, s - p] + det[q - p, r - p, ds - dp]. With whole-number inputs the
// term is computed exactly in 128-bit integers, an independent reference.
// Half the cases are random; in the other half the last direction is chosen
// so that the term nearly cancels while its parts are large (three points
// close together, the fourth far off), where doubles round the parts by more
// than the term and only the exact path can tell.
TEST(Predicates, MovedSignsOfPointsInOnePlaneMatchWholeNumberArithmetic) {
  using Wide = __int128;
  struct Whole {
    Wide x, y, z;
  };
  auto det = [](const Whole& u, const Whole& v, const Whole& w) {
    return u.x * (v.y * w.z - v.z * w.y) + u.y * (v.z * w.x - v.x * w.z) + u.z * (v.x * w.y - v.y * w.x);
  };
  auto minus = [](const Whole& a, const Whole& b) { return Whole{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto vec = [](const Whole& a, double w) {
    return Vector{static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(a.z), w};
  };
  std::mt19937_64 rng(7);
  auto draw = [&](int64_t span) { return Wide(std::uniform_int_distribution<int64_t>(-span, span)(rng)); };
  int decided = 0, nearlyCancelled = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const bool cancel = trial % 2 == 1;
    // The plane z = a x + b y.
    const Wide a = draw(3), b = draw(3);
    Whole point[4], direction[4];
    for (int k = 0; k < 4; ++k) {
      const int64_t span = !cancel ? 1024 : (k < 3 ? 2 : (int64_t{1} << 30));
      point[k].x = draw(span);
      point[k].y = draw(span);
      point[k].z = a * point[k].x + b * point[k].y;
    }
    bool moved[4];
    for (int k = 0; k < 4; ++k) {
      moved[k] = cancel || (rng() % 4) != 0;
      const int64_t span = cancel ? (int64_t{1} << 18) : 2;
      direction[k] = moved[k] ? Whole{draw(span), draw(span), draw(span)} : Whole{0, 0, 0};
    }
    const Whole u = minus(point[1], point[0]), v = minus(point[2], point[0]), w = minus(point[3], point[0]);
    auto firstOrder = [&] {
      return det(minus(direction[1], direction[0]), v, w) + det(u, minus(direction[2], direction[0]), w) +
             det(u, v, minus(direction[3], direction[0]));
    };
    if (cancel) {
      // The term is linear in the last direction along n = u x v: move that
      // direction's largest-n component to bring the term to within |n_i|.
      const Whole n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
      Wide* component[3] = {&direction[3].x, &direction[3].y, &direction[3].z};
      const Wide along[3] = {n.x, n.y, n.z};
      int i = 0;
      for (int k = 1; k < 3; ++k)
        if ((along[k] < 0 ? -along[k] : along[k]) > (along[i] < 0 ? -along[i] : along[i])) i = k;
      if (along[i] == 0) continue;
      *component[i] -= firstOrder() / along[i];
      *component[i] += draw(1);
      ++nearlyCancelled;
    }
    const Wide first = firstOrder();
    if (first == 0) continue;  // decided by higher orders
    // Every input is a whole number that a double holds exactly.
    for (const Whole* set : {point, direction})
      for (int k = 0; k < 4; ++k)
        for (Wide c : {set[k].x, set[k].y, set[k].z}) ASSERT_LT(c < 0 ? -c : c, Wide(1) << 53);
    ++decided;
    Vector p[4], d[4];
    for (int k = 0; k < 4; ++k) {
      p[k] = vec(point[k], 1);
      d[k] = vec(direction[k], 0);
    }
    const int sign = kwOrient3dMoved(&p[0], &p[1], &p[2], &p[3], moved[0] ? &d[0] : nullptr,
                                     moved[1] ? &d[1] : nullptr, moved[2] ? &d[2] : nullptr,
                                     moved[3] ? &d[3] : nullptr, 8);
    ASSERT_EQ(sign, first > 0 ? 1 : -1) << "trial " << trial;
    // The deciding term is that first-order one, and its value is the
    // reference's (where a segment crosses a plane only by the motion, the
    // ratio of two such terms places the crossing).
    int order = -1;
    const double term = kwOrient3dMovedTerm(&p[0], &p[1], &p[2], &p[3], moved[0] ? &d[0] : nullptr,
                                            moved[1] ? &d[1] : nullptr, moved[2] ? &d[2] : nullptr,
                                            moved[3] ? &d[3] : nullptr, 8, &order);
    ASSERT_EQ(order, 1) << "trial " << trial;
    const double reference = static_cast<double>(first);
    ASSERT_NEAR(term, reference, 1e-15 * std::fabs(reference)) << "trial " << trial;
  }
  EXPECT_GT(decided, 2000);
  EXPECT_GT(nearlyCancelled, 1500);
}

// The point where a segment meets a plane, against the same formula in
// quadruple precision (113-bit significands: the orientations come out
// exact for coordinates of a few units, and the point to far below a unit
// in the last place of a double). Each coordinate must be that value
// rounded; the plain formula in doubles misses it by several units.
TEST(Predicates, CrossingPointIsTheExactOneRounded) {
  using Quad = __float128;
  auto reference = [](const Vector& u, const Vector& w, const Vector& a, const Vector& b, const Vector& c) {
    const Quad ab[3] = {Quad(b.x) - a.x, Quad(b.y) - a.y, Quad(b.z) - a.z};
    const Quad ac[3] = {Quad(c.x) - a.x, Quad(c.y) - a.y, Quad(c.z) - a.z};
    const Quad n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
    const Quad du = n[0] * (Quad(u.x) - a.x) + n[1] * (Quad(u.y) - a.y) + n[2] * (Quad(u.z) - a.z);
    const Quad dw = n[0] * (Quad(w.x) - a.x) + n[1] * (Quad(w.y) - a.y) + n[2] * (Quad(w.z) - a.z);
    const Quad t = du / (du - dw);
    return Vector{double(u.x + t * (Quad(w.x) - u.x)), double(u.y + t * (Quad(w.y) - u.y)),
                  double(u.z + t * (Quad(w.z) - u.z)), 1};
  };
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-2, 2);
  auto any = [&] { return Vector{coordinate(random), coordinate(random), coordinate(random), 1}; };
  int checked = 0;
  while (checked < 2000) {
    const Vector a = any(), b = any(), c = any(), u = any(), w = any();
    if (kwOrient3d(&a, &b, &c, &u) * kwOrient3d(&a, &b, &c, &w) >= 0) continue;
    ++checked;
    Vector p;
    ASSERT_TRUE(kwCrossingPoint(&u, &w, &a, &b, &c, &p));
    const Vector expected = reference(u, w, a, b, c);
    ASSERT_EQ(p.x, expected.x) << checked;
    ASSERT_EQ(p.y, expected.y) << checked;
    ASSERT_EQ(p.z, expected.z) << checked;
  }
  // A crossing with a tilted plane at a point that is a double: that point.
  const Vector a{1.75, 1.25, 1.25, 1}, b{-0.25, 1.25, 2.25, 1}, c{0.1, 3.3, 2.7, 1};
  const Vector u{0.75 - 0.3, 1.25 - 0.5, 1.75 - 0.7, 1}, w{0.75 + 0.9, 1.25 + 1.5, 1.75 + 2.1, 1};
  Vector p;
  ASSERT_TRUE(kwCrossingPoint(&u, &w, &a, &b, &c, &p));
  const Vector expected = reference(u, w, a, b, c);
  EXPECT_EQ(p.x, expected.x);
  EXPECT_EQ(p.y, expected.y);
  EXPECT_EQ(p.z, expected.z);
  // A segment in the plane, or parallel to it, has no crossing point.
  const Vector in1{0.75, 1.25, 1.75, 1}, in2{1.75, 1.25, 1.25, 1};
  EXPECT_FALSE(kwCrossingPoint(&in1, &in2, &a, &b, &c, &p));
}

}  // namespace

namespace {

// Whether segment u-w crosses triangle a-b-c, every sign decided by the
// simulated motion of the points (numbered as given): 0 when it does not,
// else the side of u against the triangle (+1 in front, where its normal
// points).
int SimulatedCrossing(const Vector* pts[5], const uint64_t id[5]) {
  // pts: u, w, a, b, c.
  auto orient = [&](int i, int j, int k, int l) {
    const uint64_t index[4] = {id[i], id[j], id[k], id[l]};
    return kwOrient3dSimulated(pts[i], pts[j], pts[k], pts[l], index);
  };
  const int side = orient(2, 3, 4, 0);
  if (side == orient(2, 3, 4, 1)) return 0;
  const int t0 = orient(0, 1, 2, 3), t1 = orient(0, 1, 3, 4), t2 = orient(0, 1, 4, 2);
  return t0 == t1 && t1 == t2 ? side : 0;
}

}  // namespace

TEST(Predicates, SimulatedSignsNeverTieAndSwapWithThePoints) {
  // Degenerate sets: four points in a plane, three on a line, two at one place.
  const Vector sets[][4] = {{{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}},
                            {{0, 0, 0, 1}, {1, 1, 1, 1}, {2, 2, 2, 1}, {0, 1, 0, 1}},
                            {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}},
                            {{0.1, 0.2, 0.3, 1}, {0.1, 0.2, 0.3, 1}, {0.1, 0.2, 0.3, 1}, {0.1, 0.2, 0.3, 1}}};
  const uint64_t numbers[][4] = {{0, 1, 2, 3}, {7, 3, 11, 5}, {40, 2, 9, 1}};
  for (const auto& set : sets)
    for (const auto& id : numbers) {
      const int sign = kwOrient3dSimulated(&set[0], &set[1], &set[2], &set[3], id);
      EXPECT_NE(sign, 0);
      // An odd permutation of the points with their numbers reverses the sign,
      // an even one keeps it.
      const uint64_t swapped[4] = {id[1], id[0], id[2], id[3]};
      EXPECT_EQ(kwOrient3dSimulated(&set[1], &set[0], &set[2], &set[3], swapped), -sign);
      const uint64_t turned[4] = {id[1], id[2], id[0], id[3]};
      EXPECT_EQ(kwOrient3dSimulated(&set[1], &set[2], &set[0], &set[3], turned), sign);
    }
  // Where the plain sign is decided, it is that sign.
  const Vector p{0, 0, 0, 1}, q{1, 0, 0, 1}, r{0, 1, 0, 1}, s{0, 0, 1, 1};
  const uint64_t id[4] = {3, 2, 1, 0};
  EXPECT_EQ(kwOrient3dSimulated(&p, &q, &r, &s, id), kwOrient3d(&p, &q, &r, &s));
}

TEST(Predicates, SegmentThroughSharedEdgeOrVertexCrossesTheFanOnce) {
  // A flat fan of faces around a centre o, and segments that pass exactly
  // through o or through a spoke: with every sign decided by the simulated
  // motion, the fan is crossed once counted with the sides (the faces'
  // normals point up), as by any segment passing near o. With faces of some
  // area only, exactly one face is crossed. A face of no area (spokes 4 and
  // 5 along one line) is part of the fan: it may be crossed too, the other
  // way, with one more face of the fan.
  const Vector o{0, 0, 0, 1};
  const Vector rim[] = {{2, 0, 0, 1}, {1, 2, 0, 1}, {-1, 2, 0, 1}, {-2, 0, 0, 1}, {-1, -1, 0, 1}, {-2, -2, 0, 1},
                        {1, -2, 0, 1}};
  const int n = static_cast<int>(std::size(rim));
  const Vector segments[][2] = {{{0, 0, -1, 1}, {0, 0, 1, 1}},      // through o
                                {{1, 0, 1, 1}, {1, 0, -1, 1}},      // through spoke 0
                                {{0.3, -1, -2, 1}, {-0.3, 1, 2, 1}},  // through o, slanted
                                {{-0.5, -0.5, 1, 1}, {-0.5, -0.5, -3, 1}}};  // through spokes 4 and 5
  const uint64_t orders[][2] = {{100, 101}, {0, 1}, {5, 50}};
  for (const auto& seg : segments)
    for (const auto& ends : orders) {
      int signedCount = 0, crossedWithArea = 0;
      for (int i = 0; i < n; ++i) {
        const Vector* pts[5] = {&seg[0], &seg[1], &o, &rim[i], &rim[(i + 1) % n]};
        const uint64_t id[5] = {ends[0], ends[1], 10, static_cast<uint64_t>(20 + i),
                                static_cast<uint64_t>(20 + (i + 1) % n)};
        const int crossing = SimulatedCrossing(pts, id);
        signedCount += crossing;
        if (crossing != 0 && i != 4) ++crossedWithArea;
      }
      const int expected = seg[0].z > 0 ? 1 : -1;
      EXPECT_EQ(signedCount, expected) << seg[0].x << " " << seg[0].y << " ids " << ends[0];
      EXPECT_LE(crossedWithArea, 2);
    }
}

// Three points in line, and the same with one point moved by a unit in one
// coordinate, checked against the cross product in 128-bit whole numbers.
// Two kinds of line: points up to 2^50 apart on whole coordinates (the
// products in doubles keep about half their bits, so the unit is lost in
// their rounding), and points a, a / 2^i, a / 2^j on a line through the
// origin, a of 53 significant bits, whose differences round (the products
// of two components differ in doubles though the points are in line). The
// test in doubles settles only what its bound allows, the exact signs the
// rest. Powers of two as scales keep the coordinates exact.
TEST(Predicates, PointsInLineAgreeWithWholeNumberCrossProducts) {
  using Wide = __int128;
  std::mt19937_64 random(7);
  auto uniform = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(random); };
  // Whole coordinates of a, b, c; their true positions are these times
  // `unit`.
  struct Points {
    int64_t a[3], b[3], c[3];
    double unit;
  };
  auto spread = [&](int k) {
    Points p{};
    const int bits = static_cast<int>(uniform(2, 24));
    const int64_t m = uniform(-(int64_t{1} << (49 - bits)), int64_t{1} << (49 - bits));
    const int64_t n = uniform(-(int64_t{1} << (49 - bits)), int64_t{1} << (49 - bits));
    for (int i = 0; i < 3; ++i) {
      const int64_t d = uniform(-(int64_t{1} << bits), int64_t{1} << bits);
      p.a[i] = uniform(-(int64_t{1} << 50), int64_t{1} << 50);
      p.b[i] = p.a[i] + m * d;
      p.c[i] = p.a[i] + n * d;
    }
    if (k % 2) p.c[k % 3] += k % 4 == 1 ? 1 : -1;
    p.unit = 1;
    return p;
  };
  auto throughOrigin = [&](int k) {
    Points p{};
    const int i = static_cast<int>(uniform(1, 8)), j = static_cast<int>(uniform(1, 8));
    for (int axis = 0; axis < 3; ++axis) {
      int64_t a = uniform(int64_t{1} << 52, (int64_t{1} << 53) - 1) | 1;
      if (uniform(0, 1)) a = -a;
      p.a[axis] = a << 8;
      p.b[axis] = a << (8 - i);
      p.c[axis] = a << (8 - j);
    }
    if (k % 2) p.c[k % 3] += (int64_t{1} << (8 - j)) * (k % 4 == 1 ? 1 : -1);  // a unit in its last place
    p.unit = std::ldexp(1.0, -8);
    return p;
  };
  int inLine = 0, apart = 0;
  for (const double scale : {std::ldexp(1.0, -100), 1.0, std::ldexp(1.0, 100)})
    for (int k = 0; k < 6000; ++k) {
      const Points p = k < 3000 ? spread(k) : throughOrigin(k);
      Wide u[3], v[3];
      for (int i = 0; i < 3; ++i) u[i] = Wide{p.b[i]} - p.a[i], v[i] = Wide{p.c[i]} - p.a[i];
      const bool expected =
          u[1] * v[2] == u[2] * v[1] && u[2] * v[0] == u[0] * v[2] && u[0] * v[1] == u[1] * v[0];
      auto at = [&](const int64_t q[3]) {
        const double s = p.unit * scale;
        return Vector{static_cast<double>(q[0]) * s, static_cast<double>(q[1]) * s, static_cast<double>(q[2]) * s, 1};
      };
      const Vector pa = at(p.a), pb = at(p.b), pc = at(p.c);
      ASSERT_EQ(kwPointsInLine(&pa, &pb, &pc), expected) << scale << " case " << k;
      ASSERT_EQ(kwPointsInLine(&pc, &pa, &pb), expected) << scale << " case " << k;
      (expected ? inLine : apart) += 1;
    }
  // Both answers were met (a unit off the line is sometimes still on it,
  // where the line runs along that axis alone).
  EXPECT_GT(inLine, 8000);
  EXPECT_GT(apart, 8000);
}
