// Sweep and composite builders: every solid they make is checked closed, with
// every edge used twice in opposite directions and a positive volume.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/sweep.h"
#include "tests/geometry/test_polyline_support.h"
#include "tests/geometry/test_solid_support.h"

namespace {

uint32_t vertexCount(const Solid* s) { return s->coordinates->count; }
uint32_t faceCount(const Solid* s) { return s->faces->count; }

// Every builder's solid must pass the checker.
::testing::AssertionResult Sound(const Solid* s) {
  if (!s) return ::testing::AssertionFailure() << "no solid";
  return SolidIsSound(s);
}

Polyline* polygon(const Points& points, double z = 0) { return NewOutline(points, z); }
Points square(double x0, double y0, double x1, double y1) { return Rectangle(x0, y0, x1, y1); }
RegionPtr region(std::initializer_list<Points> rings, double zStep = 0) {
  return NewRegionOf(rings, zStep);
}

}  // namespace

TEST(Sweep, ExtrudePolygon) {
  PolylinePtr unit(polygon(square(0, 0, 1, 1)));
  Matrix identity;
  SolidPtr prism(kwExtrudePolygon(unit.get(), 1, &identity));
  ASSERT_TRUE(Sound(prism.get()));
  EXPECT_EQ(prism->kind, KW_EXTRUSION);
  EXPECT_EQ(vertexCount(prism.get()), 8u);
  EXPECT_EQ(faceCount(prism.get()), 12u);
  EXPECT_NEAR(kwSolidVolume(prism.get()), 1, 1e-12);
  // Tops first.
  EXPECT_EQ(static_cast<Coordinate*>(prism->coordinates->first->item)->position.z, 1);
  EXPECT_EQ(static_cast<Coordinate*>(prism->coordinates->last->item)->position.z, 0);

  // A concave outline (an L) is capped by ear clipping.
  PolylinePtr l(polygon({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}));
  Matrix lift;
  kwTranslationMatrix(&lift, 0, 0, 2);
  SolidPtr lPrism(kwExtrudePolygon(l.get(), 0.5, &lift));
  ASSERT_TRUE(Sound(lPrism.get()));
  EXPECT_NEAR(kwSolidVolume(lPrism.get()), 2.5, 1e-12);
  EXPECT_NEAR(lPrism->bounds.minimum.z, 2, 1e-12);

  // A clockwise outline gives the same closed, outward-facing prism.
  PolylinePtr clockwise(polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
  SolidPtr reversed(kwExtrudePolygon(clockwise.get(), 1, &identity));
  ASSERT_TRUE(Sound(reversed.get()));
  EXPECT_NEAR(kwSolidVolume(reversed.get()), 1, 1e-12);
  SolidPtr reversedSloped(kwExtrudeSlopedPolygon(clockwise.get(), 1, 30));
  ASSERT_TRUE(Sound(reversedSloped.get()));

  EXPECT_EQ(kwExtrudePolygon(PolylinePtr(polygon({{0, 0}, {1, 0}})).get(), 1, &identity), nullptr);
  // Caps that cannot be made of proper faces refuse the prism rather than
  // leave it open: a polygon touching itself at a repeated point.
  PolylinePtr refused(polygon({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}));
  EXPECT_EQ(kwExtrudePolygon(refused.get(), 1, &identity), nullptr);
  EXPECT_EQ(kwExtrudeSlopedPolygon(refused.get(), 1, 10), nullptr);
  // A triangle of area 7.5e-11 is thin but has an area: its prism is closed.
  PolylinePtr thin(polygon({{0, 0}, {1, 0}, {0.5, 1.5e-10}}));
  SolidPtr thinPrism(kwExtrudePolygon(thin.get(), 1, &identity));
  ASSERT_TRUE(Sound(thinPrism.get()));
  EXPECT_NEAR(kwSolidVolume(thinPrism.get()), 7.5e-11, 1e-9 * 7.5e-11);
}

TEST(Sweep, IsEar) {
  PolylinePtr l(polygon({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}));
  int V[6] = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(kwIsEar(l.get(), 0, 1, 2, 6, V), 1);
  EXPECT_EQ(kwIsEar(l.get(), 2, 3, 4, 6, V), 0);  // the reflex corner
  EXPECT_EQ(kwIsEar(l.get(), 5, 0, 1, 6, V), 0);  // (1, 1) lies inside
  EXPECT_EQ(kwIsEar(l.get(), 0, 1, 7, 6, V), 0);  // out of range
}

TEST(Sweep, SlopedExtrusion) {
  RegionPtr unit = region({square(0, 0, 1, 1)});
  SolidPtr sloped(kwExtrudeRegion(unit.get(), 1, 1, 45));
  ASSERT_TRUE(Sound(sloped.get()));
  EXPECT_NEAR(sloped->bounds.maximum.z, 2, 1e-12);  // the far edge's top
  EXPECT_NEAR(sloped->bounds.maximum.y, 1, 1e-12);  // the plan is unchanged
  EXPECT_NEAR(kwSolidVolume(sloped.get()), 1, 1e-12);

  PolylinePtr outline(polygon(square(0, 0, 1, 1)));
  SolidPtr direct(kwExtrudeSlopedPolygon(outline.get(), 1, 45));
  ASSERT_TRUE(Sound(direct.get()));
  EXPECT_NEAR(direct->bounds.maximum.z, 2, 1e-12);
  SolidPtr thin(kwExtrudeSlopedPolygon(outline.get(), 0, 0));  // height raised to 1e-10
  ASSERT_NE(thin.get(), nullptr);
  EXPECT_GT(thin->bounds.maximum.z, 0);

  // A vertical base has no finite tilt: refused instead of dividing by zero.
  for (double slope : {90.0, -90.0, 270.0, std::nan("")}) {
    EXPECT_EQ(kwExtrudeSlopedPolygon(outline.get(), 1, slope), nullptr) << slope;
    EXPECT_EQ(kwExtrudeRegion(unit.get(), 1, 1, slope), nullptr) << slope;
  }
}

TEST(Sweep, ExtrudeRegion) {
  RegionPtr holed = region({square(0, 0, 4, 4), square(1, 1, 2, 2)});
  SolidPtr s(kwExtrudeRegion(holed.get(), 1, 1, 0));
  ASSERT_TRUE(Sound(s.get()));
  EXPECT_EQ(s->kind, KW_SUBTRACTION);
  EXPECT_NEAR(kwSolidVolume(s.get()), 15, 1e-9);

  // A hole whose prism fails leaves the outer prism alone.
  RegionPtr bad = region({square(0, 0, 4, 4), {{1, 1}, {2, 1}}});
  SolidPtr outer(kwExtrudeRegion(bad.get(), 1, 1, 0));
  ASSERT_TRUE(Sound(outer.get()));
  EXPECT_EQ(outer->kind, KW_EXTRUSION);
  EXPECT_NEAR(kwSolidVolume(outer.get()), 16, 1e-9);

  EXPECT_EQ(kwExtrudeRegion(holed.get(), 1, 0, 0), nullptr);
  EXPECT_EQ(kwExtrudeRegion(holed.get(), 1, -1, 0), nullptr);
  EXPECT_EQ(kwExtrudeRegion(RegionPtr(kwNewRegion()).get(), 1, 1, 0), nullptr);

  // Smoothed: the outline becomes a closed spline through the square's corners.
  RegionPtr plain = region({square(0, 0, 4, 4)});
  SolidPtr smooth(kwExtrudeRegion(plain.get(), 4, 1, 0));
  ASSERT_TRUE(Sound(smooth.get()));
  EXPECT_EQ(vertexCount(smooth.get()), 2u * 16);
  // The spline through the corners bulges past the straight sides.
  EXPECT_GT(kwSolidVolume(smooth.get()), 16);
  EXPECT_LT(kwSolidVolume(smooth.get()), 25);
}

TEST(Sweep, Loft) {
  RegionPtr cube = region({square(0, 0, 1, 1), square(0, 0, 1, 1)}, 1);
  SolidPtr loft(kwNewLoft(cube.get()));
  ASSERT_TRUE(Sound(loft.get()));
  EXPECT_EQ(loft->kind, KW_LOFT);
  EXPECT_EQ(vertexCount(loft.get()), 8u);
  EXPECT_EQ(faceCount(loft.get()), 12u);
  EXPECT_NEAR(kwSolidVolume(loft.get()), 1, 1e-12);

  RegionPtr tapered = region({square(0, 0, 2, 2), square(0.5, 0.5, 1.5, 1.5), square(0, 0, 2, 2)}, 1);
  SolidPtr waist(kwNewLoft(tapered.get()));
  ASSERT_TRUE(Sound(waist.get()));

  RegionPtr clockwise = region({{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, 1);
  SolidPtr reversed(kwNewLoft(clockwise.get()));
  ASSERT_TRUE(Sound(reversed.get()));
  EXPECT_NEAR(kwSolidVolume(reversed.get()), 1, 1e-12);

  RegionPtr mismatched = region({square(0, 0, 1, 1), {{0, 0}, {1, 0}, {0, 1}}}, 1);
  EXPECT_EQ(kwNewLoft(mismatched.get()), nullptr);
  EXPECT_EQ(kwNewLoft(region({square(0, 0, 1, 1)}).get()), nullptr);
  EXPECT_EQ(kwNewLoft(region({{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}}, 1).get()), nullptr);

  // The loft through the profiles of kwLoftRegion.
  RegionPtr profiles(kwLoftRegion(tapered.get(), 3));
  SolidPtr smooth(kwNewLoft(profiles.get()));
  ASSERT_TRUE(Sound(smooth.get()));
}

TEST(Sweep, Revolution) {
  PolylinePtr ring(polygon(square(1, 0, 2, 1)));
  SolidPtr s(kwNewRevolution(ring.get(), 16, 1));
  ASSERT_TRUE(Sound(s.get()));
  EXPECT_EQ(s->kind, KW_REVOLUTION);
  EXPECT_EQ(vertexCount(s.get()), 64u);
  EXPECT_EQ(faceCount(s.get()), 128u);
  // A 16-gon annulus of radii 1 and 2, 1 high.
  EXPECT_NEAR(kwSolidVolume(s.get()), 8 * std::sin(2 * kwPi / 16) * 3, 1e-9);

  // Clockwise: the caller's profile is reversed in place.
  PolylinePtr clockwise(polygon({{1, 0}, {1, 1}, {2, 1}, {2, 0}}));
  SolidPtr turned(kwNewRevolution(clockwise.get(), 8, 1));
  ASSERT_TRUE(Sound(turned.get()));
  EXPECT_GT(kwPolygonArea(clockwise.get()), 0);

  EXPECT_EQ(kwNewRevolution(PolylinePtr(polygon(square(0, 0, 1, 1))).get(), 8, 1), nullptr);
  EXPECT_EQ(kwNewRevolution(PolylinePtr(polygon({{1, 0}, {2, 0}})).get(), 8, 1), nullptr);
  EXPECT_EQ(kwNewRevolution(PolylinePtr(polygon({{1, 0}, {2, 1}, {2, 0}, {1, 1}})).get(), 8, 1),
            nullptr);

  // Smoothing: the spline through a thin rectangle's corners bulges past the
  // axis, so the profile actually turned is refused.
  PolylinePtr nearAxis(polygon(square(0.001, 0, 2, 1)));
  EXPECT_NE(SolidPtr(kwNewRevolution(nearAxis.get(), 8, 1)).get(), nullptr);
  EXPECT_EQ(kwNewRevolution(nearAxis.get(), 8, 4), nullptr);
  PolylinePtr far(polygon(square(3, 0, 4, 1)));
  SolidPtr rounded(kwNewRevolution(far.get(), 8, 4));
  ASSERT_TRUE(Sound(rounded.get()));
  EXPECT_EQ(vertexCount(rounded.get()), 8u * 16);

  // Step counts: negative counts give the floor, huge ones the cap.
  EXPECT_EQ(vertexCount(SolidPtr(kwNewRevolution(ring.get(), -7, 1)).get()), 3u * 4);
  EXPECT_EQ(vertexCount(SolidPtr(kwNewRevolution(ring.get(), 1LL << 40, 1)).get()),
            static_cast<uint32_t>(KW_MAX_RESOLUTION) * 4);
}

TEST(Sweep, Torus) {
  SolidPtr torus(kwNewTorus(2, 16, 0.5, 12));
  ASSERT_TRUE(Sound(torus.get()));
  EXPECT_EQ(torus->kind, KW_TORUS);
  EXPECT_EQ(vertexCount(torus.get()), 192u);
  EXPECT_EQ(faceCount(torus.get()), 384u);
  // Pappus: the 12-gon section's area times the length of the 16-gon path of
  // its centre (the section's centroid stays at radius 2).
  double section = 12 * 0.25 * std::sin(2 * kwPi / 12) / 2;
  double path = 16 * 2 * 2 * std::sin(kwPi / 16);
  EXPECT_NEAR(kwSolidVolume(torus.get()), section * path * std::cos(kwPi / 16), 0.05);
  // A negative minor radius runs the profile clockwise; it is turned round.
  SolidPtr inverted(kwNewTorus(2, 8, -0.5, 8));
  ASSERT_TRUE(Sound(inverted.get()));
  // A tube that reaches the axis cannot be turned.
  EXPECT_EQ(kwNewTorus(1, 8, -1, 8), nullptr);
  EXPECT_EQ(vertexCount(SolidPtr(kwNewTorus(2, -1, 0.5, -1)).get()), 9u);
}

TEST(Sweep, Shell) {
  Vector p[9];
  for (int k = 0; k < 9; ++k) p[k] = Vector{double(k % 3), double(k / 3), k == 4 ? 0.5 : 0, 1};
  SolidPtr shell(kwNewShell(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], 2, 3, 0.1));
  ASSERT_TRUE(Sound(shell.get()));
  EXPECT_EQ(shell->kind, KW_SHELL);
  EXPECT_EQ(vertexCount(shell.get()), 2u * 5 * 7);
  SolidPtr six(kwNewShell(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], nullptr, nullptr, nullptr, 2, 2, 0.1));
  ASSERT_TRUE(Sound(six.get()));
  SolidPtr coarse(kwNewShell(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], 0, -4, 0.1));
  ASSERT_TRUE(Sound(coarse.get()));
  EXPECT_EQ(vertexCount(coarse.get()), 2u * 3 * 3);
}

TEST(Sweep, Landscape) {
  // One contour at height 5 over the box (0, 0)-(4, 2): every top vertex at 5.
  RegionPtr contour(kwNewRegion());
  mmAppendItem(contour->polylines, polygon({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, 5));
  SolidPtr land(kwNewLandscape(contour.get(), 2, 2, 1));
  ASSERT_TRUE(Sound(land.get()));
  EXPECT_EQ(land->kind, KW_SHELL);
  uint32_t half = vertexCount(land.get()) / 2, i = 0;
  for (ListNode* n = land->coordinates->first; n; n = n->next, ++i)
    EXPECT_NEAR(static_cast<Coordinate*>(n->item)->position.z, i < half ? 0 : 5, 1e-12) << i;
  EXPECT_NEAR(kwSolidVolume(land.get()), 8 * 5, 1e-9);
  EXPECT_NEAR(land->bounds.maximum.z, 5, 1e-12);

  // Two contours: heights between them by inverse-distance weighting.
  mmAppendItem(contour->polylines, polygon({{2, 1}}, 9));
  SolidPtr hill(kwNewLandscape(contour.get(), 2, 2, 1));
  ASSERT_TRUE(Sound(hill.get()));
  EXPECT_NEAR(hill->bounds.maximum.z, 9, 1e-12);

  // A thickness below its floor still lifts only the top layer.
  SolidPtr thin(kwNewLandscape(contour.get(), 2, 2, 0));
  ASSERT_TRUE(Sound(thin.get()));
  EXPECT_EQ(thin->bounds.minimum.z, 0);
}

TEST(Sweep, Composites) {
  SolidPtr half(kwNewHalfSphere(1, 16, 8));
  ASSERT_TRUE(Sound(half.get()));
  EXPECT_EQ(half->kind, KW_HALF_SPHERE);
  EXPECT_NEAR(half->bounds.minimum.z, 0, 1e-9);
  EXPECT_NEAR(kwSolidVolume(half.get()), kwSolidVolume(SolidPtr(kwNewSphere(1, 16, 8)).get()) / 2,
              1e-9);

  SolidPtr dome(kwNewDome(1, 0.1, 16, 8));
  ASSERT_TRUE(Sound(dome.get()));
  EXPECT_EQ(dome->kind, KW_DOME);
  EXPECT_LT(kwSolidVolume(dome.get()), kwSolidVolume(half.get()));

  // The resolution users push domes to.
  SolidPtr fine(kwNewDome(5, 0.3, 64, 64));
  ASSERT_TRUE(Sound(fine.get()));
  EXPECT_NEAR(kwSolidVolume(fine.get()), 2 * kwPi / 3 * (125 - std::pow(4.7, 3)), 0.2);

  SolidPtr halfCylinder(kwNewHalfCylinder(1, 2, 16));
  ASSERT_TRUE(Sound(halfCylinder.get()));
  EXPECT_EQ(halfCylinder->kind, KW_INTERSECTION);
  EXPECT_NEAR(halfCylinder->bounds.minimum.y, 0, 1e-9);
  EXPECT_NEAR(kwSolidVolume(halfCylinder.get()), 2 * 8 * std::sin(2 * kwPi / 16) / 2, 1e-9);

  SolidPtr segmental(kwNewArch(2, 1, 0.3, 16));
  ASSERT_TRUE(Sound(segmental.get()));
  EXPECT_EQ(segmental->kind, KW_INTERSECTION);
  EXPECT_NEAR(segmental->bounds.maximum.y, 1, 1e-9);
  SolidPtr round(kwNewArch(1, 2, 0.3, 16));
  ASSERT_TRUE(Sound(round.get()));
  EXPECT_EQ(round->kind, KW_UNION);
  EXPECT_NEAR(round->bounds.maximum.y, 2, 1e-9);
  EXPECT_NEAR(round->bounds.maximum.x, 1, 1e-9);
}

// Random star-shaped outlines (simple, concave, counter-clockwise): their
// prisms on any base slope, their lofts and their revolutions are sound, and
// a prism's volume is the plan area times the height whatever the slope.
TEST(Sweep, RandomOutlines) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> radius(0.3, 2), unit(0, 1), slope(-60, 60);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    int n = 3 + trial % 17;
    std::vector<double> angles;
    for (int i = 0; i < n; ++i) angles.push_back(2 * kwPi * (i + 0.8 * unit(random)) / n);
    Points star;
    for (double a : angles) {
      double r = radius(random);
      star.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    PolylinePtr outline(polygon(star));
    double area = kwPolygonArea(outline.get()), h = 0.1 + unit(random);
    ASSERT_GT(area, 0);
    double s = slope(random);
    SolidPtr prism(kwExtrudeSlopedPolygon(outline.get(), h, s));
    ASSERT_TRUE(Sound(prism.get())) << "slope " << s;
    EXPECT_NEAR(kwSolidVolume(prism.get()), area * h, 1e-9 * (1 + area * h));

    RegionPtr stack = NewRegionOf({star, star}, h);
    SolidPtr loft(kwNewLoft(stack.get()));
    ASSERT_TRUE(Sound(loft.get()));
    EXPECT_NEAR(kwSolidVolume(loft.get()), area * h, 1e-9 * (1 + area * h));

    Points away;
    for (auto [x, y] : star) away.emplace_back(x + 2.5, y);
    PolylinePtr profile(polygon(away));
    SolidPtr ring(kwNewRevolution(profile.get(), 12, 1));
    ASSERT_TRUE(Sound(ring.get()));
  }
}
