// Builders under hostile counts: the half sphere and the dome, built directly,
// are the solids the booleans they stand for give; every builder whose faces
// multiply two counts stays under the face budget however large the counts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "geometry/sweep.h"
#include "tests/geometry/test_polyline_support.h"
#include "tests/geometry/test_solid_support.h"

namespace {

// The half sphere and the dome as the sphere, cylinder and subtraction make them.
Solid* halfSphereByBooleans(double r, long long n, long long m) {
  SolidPtr sphere(kwNewSphere(r, n, m)), cylinder(kwNewCylinder(r, r, n));
  return kwIntersectSolids(sphere.get(), cylinder.get());
}
Solid* domeByBooleans(double r, double t, long long n, long long m) {
  SolidPtr half(halfSphereByBooleans(r, n, m)), hollow(kwNewSphere(r - t, n, m));
  return kwSubtractSolids(half.get(), hollow.get());
}

void expectSameSolid(const Solid* built, const Solid* reference) {
  EXPECT_NEAR(kwSolidVolume(built), kwSolidVolume(reference), 1e-9);
  EXPECT_NEAR(kwSolidArea(built), kwSolidArea(reference), 1e-9);
  for (double Vector::*axis : {&Vector::x, &Vector::y, &Vector::z}) {
    EXPECT_NEAR(built->bounds.minimum.*axis, reference->bounds.minimum.*axis, 1e-9);
    EXPECT_NEAR(built->bounds.maximum.*axis, reference->bounds.maximum.*axis, 1e-9);
  }
}

TEST(BuilderLimits, HalfSphereAndDomeEqualTheirBooleans) {
  struct Case {
    double r, t;
    long long n, m;
  };
  // Even and odd parallel counts (the equator is a ring, or the cut plane
  // crosses a band), and a thickness of more than the radius (nothing hollowed).
  const Case cases[] = {{1, 0.1, 16, 8}, {1, 0.1, 12, 7}, {2, 0.5, 9, 5}, {1.5, 0.3, 8, 3}, {1, 1.5, 8, 6}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "r " << c.r << " t " << c.t << " n " << c.n << " m " << c.m);
    SolidPtr half(kwNewHalfSphere(c.r, c.n, c.m)), halfReference(halfSphereByBooleans(c.r, c.n, c.m));
    ASSERT_TRUE(SolidIsSound(half.get()));
    EXPECT_EQ(half->kind, KW_HALF_SPHERE);
    expectSameSolid(half.get(), halfReference.get());
    SolidPtr dome(kwNewDome(c.r, c.t, c.n, c.m)), domeReference(domeByBooleans(c.r, c.t, c.n, c.m));
    ASSERT_TRUE(SolidIsSound(dome.get()));
    EXPECT_EQ(dome->kind, KW_DOME);
    expectSameSolid(dome.get(), domeReference.get());
  }
  // An inner sphere as large as the outer one leaves nothing.
  SolidPtr nothing(kwNewDome(1, -0.5, 8, 6));
  ASSERT_NE(nothing.get(), nullptr);
  EXPECT_EQ(nothing->faces->count, 0u);
  EXPECT_EQ(nothing->kind, KW_DOME);
}

TEST(BuilderLimits, CountsThatMultiplyStayUnderTheFaceBudget) {
  const long long huge = 1000000000;
  int n = 0, m = 0;
  kwClampResolutions(huge, huge, 2, 3, &n, &m);
  EXPECT_EQ(n, m);
  EXPECT_LE(2LL * n * m, KW_MAX_FACES);
  EXPECT_GT(2LL * (n + 1) * (m + 1), KW_MAX_FACES);  // lowered no further than needed
  kwClampResolutions(16, 1LL << 40, 2, 3, &n, &m);
  EXPECT_EQ(n, 16);
  EXPECT_LE(2LL * n * m, KW_MAX_FACES);
  kwClampResolutions(-5, 7, 2, 3, &n, &m);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(m, 7);

  const Vector p[9] = {{0, 0, 0, 1}, {5, 0, 5, 1}, {10, 0, 0, 1}, {0, 5, 0, 1}, {5, 5, 5, 1},
                       {10, 5, 0, 1}, {0, 10, 0, 1}, {5, 10, 5, 1}, {10, 10, 0, 1}};
  RegionPtr contours(NewRegionOf({{{0, 0}, {5, 5}, {10, 0}}, {{2, 8}, {8, 8}}}, 1));
  SolidPtr solids[] = {
      SolidPtr(kwNewDome(1, 0.1, huge, huge)),
      SolidPtr(kwNewTorus(1, huge, 0.5, huge)),
      SolidPtr(kwNewShell(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], huge, huge, 0.1)),
      SolidPtr(kwNewLandscape(contours.get(), huge, huge, 0.1)),
  };
  for (const SolidPtr &s : solids) {
    ASSERT_NE(s.get(), nullptr);
    EXPECT_LE(s->faces->count, static_cast<uint32_t>(KW_MAX_FACES));
    EXPECT_GT(s->faces->count, static_cast<uint32_t>(KW_MAX_FACES / 8));  // still fine
  }
}

// A profile too long to turn three times within the budget is refused; a
// long one turns fewer times.
TEST(BuilderLimits, LongProfilesTurnFewerTimes) {
  auto circle = [](int points) {
    Points p;
    for (int i = 0; i < points; i++)
      p.push_back({3 + std::cos(2 * kwPi * i / points), std::sin(2 * kwPi * i / points)});
    return PolylinePtr(NewOutline(p));
  };
  PolylinePtr longProfile = circle(2000);
  SolidPtr turned(kwNewRevolution(longProfile.get(), 1000, 1));
  ASSERT_NE(turned.get(), nullptr);
  EXPECT_EQ(turned->faces->count, 2u * 2000 * (KW_MAX_FACES / 4000));
  EXPECT_TRUE(SolidIsSound(turned.get()));
  PolylinePtr tooLong = circle(static_cast<int>(KW_MAX_FACES / 6 + 1));
  EXPECT_EQ(kwNewRevolution(tooLong.get(), 3, 1), nullptr);
}

}  // namespace
