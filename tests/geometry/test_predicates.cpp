// Exact orientation signs and their perturbed tie-breaking: the signs the
// solid booleans decide every crossing from.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/predicates.h"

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

}  // namespace
