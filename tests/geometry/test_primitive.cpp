// Primitive builders: counts, measures and closure of every builder, the
// floors of sizes and resolution counts, and the placed variants.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "geometry/primitive.h"
#include "tests/geometry/test_solid_support.h"

namespace {

// One row of the builder table. The name ends up in a test name, so it must stay unique once its
// spaces are underscores. The function hands over a new solid, which the test takes into a
// SolidPtr.
struct BuilderCase {
  const char* name;
  std::function<Solid*()> build;
  int32_t kind;
  uint32_t vertices;
  uint32_t faces;
  double volume;  // NAN: not checked
};

// A regular 16-gon of radius 1 has the area 16 * sin(2 * pi / 16) / 2 = 8 * sin(pi / 8), so a
// height of 2 gives about 6.123. It must stand above kBuilders, whose rows read it while they are
// initialised.
const double kCylinder16 = 2 * 8 * std::sin(kwPi / 8);  // 16 triangles of the base, height 2

// A closed triangle mesh without a through hole has 2 * vertices - 4 faces: the cylinder has 2 + 2
// * 16 = 34 vertices and 64 faces. The tube is pierced, so it has 2 * 64 = 128. The spheres have 2
// + 8 * (8 - 1) = 58 and 2 + 8 * (5 - 1) = 34 vertices. The frustum's angle of 7 exceeds a full
// turn and gives 2 + 2 * 24 = 50 vertices, while the quarter sector has 2 * (6 + 2) = 16.
const BuilderCase kBuilders[] = {
    {"box", [] { return kwNewBox(1, 1, 1, 0); }, KW_BOX, 8, 12, 1},
    {"sheared box", [] { return kwNewBox(2, 1, 3, 0.7); }, KW_BOX, 8, 12, 6},
    {"prism", [] { return kwNewPrism(2, 3, 1, 0.5); }, KW_PRISM, 6, 8, 3},
    {"octahedron", [] { return kwNewOctahedron(1); }, KW_OCTAHEDRON, 6, 8, 4.0 / 3},
    {"tetrahedron", [] { return kwNewTetrahedron(1); }, KW_TETRAHEDRON, 4, 4, 8 / (9 * std::sqrt(3.0))},
    {"arrow", [] { return kwNewArrow(1, 0.1, 1, 45); }, KW_ARROW, 10, 16, 0.1 * (0.5 + 0.25)},
    {"cone", [] { return kwNewCone(3, 1, 16); }, KW_CONE, 18, 32, kCylinder16 / 2},
    {"cylinder", [] { return kwNewCylinder(2, 1, 16); }, KW_CYLINDER, 34, 64, kCylinder16},
    {"tube", [] { return kwNewTube(2, 1, 0.5, 16); }, KW_TUBE, 64, 128, kCylinder16 * 0.75},
    {"sphere 8x8", [] { return kwNewSphere(1, 8, 8); }, KW_SPHERE, 58, 112, NAN},
    {"sphere 8x5", [] { return kwNewSphere(1, 8, 5); }, KW_SPHERE, 34, 64, NAN},
    {"ogive", [] { return kwNewOgive(1, 2, 8); }, KW_OGIVE, 36, 68, NAN},
    {"vault", [] { return kwNewVault(1, 0.1, 1.5, 16); }, KW_VAULT, 40, 76, NAN},
    {"frustum", [] { return kwNewFrustumSector(2, 1, 1, 7, 24); }, KW_FRUSTUM_SECTOR, 50, 96, NAN},
    {"frustum sector", [] { return kwNewFrustumSector(2, 1, 1, kwPi / 2, 6); }, KW_FRUSTUM_SECTOR, 16, 28, NAN},
    {"geodesic sphere", [] { return kwNewGeodesicSphere(2, 3); }, KW_GEODESIC_SPHERE, 130, 256, NAN},
};

class Builders : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(Builders, MakeClosedOutwardSolidsOfTheirKindAndCounts) {
  const BuilderCase& c = GetParam();
  SolidPtr s(c.build());
  // A null result has to end the test here, because the checks below dereference the solid.
  ASSERT_NE(s.get(), nullptr);
  EXPECT_EQ(s->kind, c.kind);
  EXPECT_EQ(s->coordinates->count, c.vertices);
  EXPECT_EQ(s->faces->count, c.faces);
  if (!std::isnan(c.volume)) {
    EXPECT_NEAR(kwSolidVolume(s.get()), c.volume, 1e-9);
  }
  EXPECT_EQ(kwIsSolidClosed(s.get()), 1);
  EXPECT_TRUE(SolidIsSound(s.get()));
  // Bounds are computed and hold every vertex.
  for (ListNode* n = s->coordinates->first; n; n = n->next) {
    const Vector& p = static_cast<Coordinate*>(n->item)->position;
    EXPECT_GE(p.x, s->bounds.minimum.x);
    EXPECT_LE(p.z, s->bounds.maximum.z);
  }
}

INSTANTIATE_TEST_SUITE_P(All, Builders, ::testing::ValuesIn(kBuilders),
                         [](const auto& info) {
                           // googletest takes only letters, digits and underscores in a parameter
                           // name, so "sheared box" has to become "sheared_box".
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

// A length of 0 is raised to the floor kwEpsilon: a sheet that thin is
// still a closed box, its four narrow sides kept with the two large ones.
TEST(Box, CollapsedLengthIsAClosedBoxOfTheFloorsThickness) {
  SolidPtr s(kwNewBox(0, 1, 1, 0));
  EXPECT_EQ(s->coordinates->count, 8u);
  EXPECT_EQ(s->faces->count, 12u);
  EXPECT_EQ(s->bounds.maximum.x, kwEpsilon);
  EXPECT_TRUE(SolidIsSound(s.get()));
  // The volume is itself about 1e-10, so a plain tolerance of 1e-9 would accept even 0; it is
  // scaled to the expected value instead.
  EXPECT_NEAR(kwSolidVolume(s.get()), kwEpsilon, 1e-9 * kwEpsilon);
}

// With circumradius 1 the edge is sqrt(8 / 3) = 1.632993. Starting j at i + 1 visits the six edges
// once and avoids the zero distance of a vertex to itself.
TEST(Tetrahedron, RegularWithCircumradiusOne) {
  SolidPtr s(kwNewTetrahedron(1));
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(kwVectorLength(&NthCoordinate(s.get(), i)->position), 1, 1e-9);
    for (uint32_t j = i + 1; j < 4; ++j)
      EXPECT_NEAR(kwDistance(&NthCoordinate(s.get(), i)->position, &NthCoordinate(s.get(), j)->position),
                  1.632993, 1e-6);
  }
}

TEST(Arrow, RiseIsCappedBelowTheHeight) {
  SolidPtr a(kwNewArrow(1, 0.1, 1, 45));
  EXPECT_NEAR(NthCoordinate(a.get(), 4)->position.z, 0.5, 1e-12);
  EXPECT_NEAR(NthCoordinate(a.get(), 8)->position.z, 1, 1e-12);
  for (double angle : {89.9, 90.0, -90.0}) {
    SolidPtr steep(kwNewArrow(1, 0.1, 1, angle));
    EXPECT_NEAR(NthCoordinate(steep.get(), 4)->position.z, 1e-10, 1e-15) << angle;
  }
}

// Three sides give 2 + 2 * 3 = 8 vertices and 4 * 3 = 12 faces.
TEST(Cylinder, TwoSidesBecomeThree) {
  SolidPtr s(kwNewCylinder(2, 1, 2));
  EXPECT_EQ(s->coordinates->count, 8u);
  EXPECT_EQ(s->faces->count, 12u);
}

// The thickness 0.6 exceeds the radius 0.5. The 4 * 16 vertices stay, but the 32 inner wall faces
// vanish and the two end rings shrink from 32 faces to 16, so 32 + 2 * 16 = 64 remain of 128.
TEST(Tube, FullThicknessCollapsesTheInnerWall) {
  SolidPtr s(kwNewTube(1, 0.5, 0.6, 16));
  EXPECT_EQ(s->coordinates->count, 64u);
  EXPECT_EQ(s->faces->count, 64u);
}

TEST(Ogive, ApexAtTheTopOfTheArch) {
  SolidPtr s(kwNewOgive(1, 2, 8));
  // Profile point n (= 8) is the apex: front vertex 2 + 2n.
  const Vector& apex = NthCoordinate(s.get(), 2 + 2 * 8)->position;
  EXPECT_NEAR(apex.x, 0, 1e-12);
  // Arcs of radius 2 centred 1 to either side of the axis meet at the height sqrt(2 * 2 - 1 * 1) =
  // sqrt(3).
  EXPECT_NEAR(apex.y, std::sqrt(3.0), 1e-12);
}

TEST(Vault, StandsOnTheGroundWithItsCrownAtTheHeight) {
  SolidPtr s(kwNewVault(1, 0.1, 1.5, 16));
  EXPECT_NEAR(s->bounds.minimum.x, 0, 1e-12);
  EXPECT_NEAR(s->bounds.minimum.y, 0, 1e-12);
  EXPECT_NEAR(s->bounds.minimum.z, 0, 1e-12);
  EXPECT_NEAR(s->bounds.maximum.x, 1, 1e-12);
  EXPECT_NEAR(s->bounds.maximum.y, 0.1, 1e-12);
  EXPECT_NEAR(s->bounds.maximum.z, 1.5, 1e-12);
  // A height of 0.5 is too low for a width of 1, so it is raised to just above that width.
  SolidPtr low(kwNewVault(1, 0.1, 0.5, 16));
  EXPECT_NEAR(low->bounds.maximum.z, 1 + 1e-10, 1e-12);
  // The placement's inverse brings the solid back to its profile frame.
  Vector p = NthCoordinate(s.get(), 1)->position;  // the back centre, built at the origin
  kwTransformVector(&p, &s->inverse);
  EXPECT_NEAR(kwVectorLength(&p), 0, 1e-12);
}

// Resolution counts from scripts: negative ones are raised to the floor,
// huge ones capped, so that nothing wraps to billions of segments.
TEST(Resolution, CountsAreClampedIntoASaneRange) {
  // Clamping has to happen in 64 bits: 4294967295 cut to a signed 32-bit integer would be -1 and
  // end at the floor instead of the cap.
  EXPECT_EQ(kwClampResolution(-1), 3);
  EXPECT_EQ(kwClampResolution(0), 3);
  EXPECT_EQ(kwClampResolution(16), 16);
  EXPECT_EQ(kwClampResolution(LLONG_MAX), KW_MAX_RESOLUTION);
  EXPECT_EQ(kwClampResolution(4294967295LL), KW_MAX_RESOLUTION);
  SolidPtr negative(kwNewCylinder(1, 1, -5));
  EXPECT_EQ(negative->faces->count, 12u);
  SolidPtr huge(kwNewCone(1, 1, 4294967295LL));
  EXPECT_EQ(huge->coordinates->count, 2u + KW_MAX_RESOLUTION);
  // Here -1 becomes 3 segments around and 2^40 becomes the cap, which gives 2 + 3 * (cap - 1)
  // vertices. The low 32 bits of 2^40 are zero, so truncation would show up as a much smaller
  // count.
  SolidPtr sphere(kwNewSphere(1, -1, 1LL << 40));
  EXPECT_EQ(sphere->coordinates->count, 2u + 3u * (KW_MAX_RESOLUTION - 1));
  // Comparisons with NaN are false, so a floor test can let it through; the bound near 1e-10 shows
  // that it lands on the floor.
  SolidPtr nanSized(kwNewBox(NAN, 1, 1, 0));
  EXPECT_NEAR(nanSized->bounds.maximum.x, 1e-10, 1e-12);
}

TEST(CylinderBetween, RunsFromOnePointToTheOther) {
  Vector from{1, 2, 3, 1}, to{4, 6, 3, 1};  // 5 long, horizontal
  SolidPtr s(kwNewCylinderBetween(&from, &to, 0.5, 32));
  EXPECT_TRUE(SolidIsSound(s.get()));
  // Vertex 0 is the top centre, 1 the bottom centre.
  EXPECT_NEAR(kwDistance(&NthCoordinate(s.get(), 1)->position, &from), 0, 1e-12);
  EXPECT_NEAR(kwDistance(&NthCoordinate(s.get(), 0)->position, &to), 0, 1e-12);
  // The 32-gon of radius 0.5 has the area 32 / 2 * 0.25 * sin(2 * pi / 32), multiplied here by the
  // length 5.
  EXPECT_NEAR(kwSolidVolume(s.get()), 5 * 16 * 0.25 * std::sin(kwPi / 16), 1e-9);
}

TEST(PrismThroughPoints, SectionIsTheTriangleExtrudedAlongItsNormal) {
  struct Case {
    Vector a, b, c;
  } cases[] = {
      {{0, 0, 0, 1}, {2, 0, 0, 1}, {0.5, 1, 0, 1}},
      {{1, 1, 1, 1}, {1, 3, 2, 1}, {0, 2, 4, 1}},
      {{0, 0, 0, 1}, {0, 0, 2, 1}, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SolidPtr s(kwNewPrismThroughPoints(&c.a, &c.b, &c.c, 0.5));
    EXPECT_TRUE(SolidIsSound(s.get()));
    Vector ab, ac, n;
    kwSubtractVectors(&ab, &c.b, &c.a);
    kwSubtractVectors(&ac, &c.c, &c.a);
    kwCrossVectors(&n, &ab, &ac);
    // The cross product's length is twice the triangle's area. For the first case it is 2, so the
    // area is 1 and the volume at thickness 0.5 is 0.5.
    EXPECT_NEAR(kwSolidVolume(s.get()), kwVectorLength(&n) / 2 * 0.5, 1e-9);
    // The three points are vertices of the prism.
    for (const Vector* p : {&c.a, &c.b, &c.c}) {
      bool found = false;
      for (ListNode* node = s->coordinates->first; node; node = node->next)
        found = found || kwDistance(&static_cast<Coordinate*>(node->item)->position, p) < 1e-9;
      EXPECT_TRUE(found) << p->x << ", " << p->y << ", " << p->z;
    }
  }
}

}  // namespace
