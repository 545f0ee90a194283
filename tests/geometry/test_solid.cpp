// Solids: filling with de-duplication, face refusal, measures, closure,
// transforms with the stored inverse, copying, and the checker itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/matrix.h"
#include "geometry/primitive.h"
#include "tests/geometry/test_solid_support.h"

namespace {

Vector P(double x, double y, double z) { return Vector{x, y, z, 1}; }

// A solid of `count` scattered vertices, so that the vertex search runs either
// as a plain scan (few vertices) or through the spatial hash (many).
Solid* ScatteredVertices(int count) {
  Solid* s = kwNewSolid();
  for (int i = 0; i < count; ++i) {
    Vector p = P(i * 0.37, std::sin(i) * 3, i % 7);
    kwAddCoordinate(s, &p, 0);
  }
  return s;
}

class AddCoordinate : public ::testing::TestWithParam<int> {};

TEST_P(AddCoordinate, FindsTheVertexWithinTheToleranceAndSetsItsStatus) {
  SolidPtr s(ScatteredVertices(GetParam()));
  const uint32_t before = s->coordinates->count;
  Coordinate* target = NthCoordinate(s.get(), before / 2);
  Vector near = target->position;
  near.x += 0.9e-10;
  near.y -= 0.9e-10;
  near.z += 0.5e-10;
  EXPECT_EQ(kwAddCoordinate(s.get(), &near, 3), target);
  EXPECT_EQ(target->status, 3);
  EXPECT_EQ(s->coordinates->count, before);

  Vector apart = target->position;
  apart.y += 2e-10;
  Coordinate* added = kwAddCoordinate(s.get(), &apart, 1);
  EXPECT_NE(added, target);
  EXPECT_EQ(s->coordinates->count, before + 1);
  EXPECT_EQ(NthCoordinate(s.get(), before), added);
  EXPECT_EQ(added->position.y, apart.y);
}

TEST_P(AddCoordinate, ReturnsTheFirstOfSeveralEqualVerticesInListOrder) {
  // Builders append without searching, so a list may hold equal positions.
  SolidPtr s(ScatteredVertices(GetParam()));
  Coordinate* first = kwNewCoordinate();
  Coordinate* second = kwNewCoordinate();
  first->position = P(100, 100, 100);
  second->position = P(100, 100, 100 + 0.5e-10);
  mmAppendItem(s->coordinates, first);
  mmAppendItem(s->coordinates, second);
  Vector q = P(100, 100, 100 + 0.9e-10);
  EXPECT_EQ(kwAddCoordinate(s.get(), &q, 0), first);
}

TEST_P(AddCoordinate, SeesPositionsMovedByATransform) {
  SolidPtr s(ScatteredVertices(GetParam()));
  Coordinate* c = NthCoordinate(s.get(), 0);
  Vector original = c->position;
  kwTranslateSolid(s.get(), 10, 0, 0);
  Vector moved = P(original.x + 10, original.y, original.z);
  EXPECT_EQ(kwAddCoordinate(s.get(), &moved, 0), c);
  const uint32_t count = s->coordinates->count;
  kwAddCoordinate(s.get(), &original, 0);  // nothing lies there any more
  EXPECT_EQ(s->coordinates->count, count + 1);
}

INSTANTIATE_TEST_SUITE_P(ScanAndHash, AddCoordinate, ::testing::Values(5, 2000));

TEST(AddFace, RefusesRepeatedAndCollinearCorners) {
  SolidPtr s(kwNewSolid());
  Vector pa = P(0, 0, 0), pb = P(1, 0, 0), pc = P(2, 0, 0), pd = P(0, 1, 0);
  Coordinate* a = kwAddCoordinate(s.get(), &pa, 0);
  Coordinate* b = kwAddCoordinate(s.get(), &pb, 0);
  Coordinate* c = kwAddCoordinate(s.get(), &pc, 0);
  Coordinate* d = kwAddCoordinate(s.get(), &pd, 0);
  EXPECT_EQ(kwAddFace(s.get(), a, a, b), nullptr);
  EXPECT_EQ(kwAddFace(s.get(), a, b, c), nullptr);  // area 0
  EXPECT_EQ(s->faces->count, 0u);
  Face* f = kwAddFace(s.get(), a, b, d);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->solid, s.get());
  EXPECT_NEAR(f->normal.z, 1, 1e-12);
  EXPECT_EQ(s->faces->count, 1u);
}

TEST(SolidMeasures, UnitCube) {
  SolidPtr cube(kwNewBox(1, 1, 1, 0));
  EXPECT_NEAR(kwSolidVolume(cube.get()), 1, 1e-12);
  EXPECT_NEAR(kwSolidArea(cube.get()), 6, 1e-12);
  Vector c;
  kwSolidCentroid(&c, cube.get());
  EXPECT_NEAR(c.x, 0.5, 1e-12);
  EXPECT_NEAR(c.y, 0.5, 1e-12);
  EXPECT_NEAR(c.z, 0.5, 1e-12);
  EXPECT_EQ(c.w, 1);
  EXPECT_EQ(kwIsSolidClosed(cube.get()), 1);
  EXPECT_TRUE(SolidIsSound(cube.get()));
}

TEST(SolidMeasures, CentroidOfAMovedSolidFollowsIt) {
  SolidPtr s(kwNewSphere(2, 12, 8));
  kwTranslateSolid(s.get(), 100, -50, 7);
  Vector c;
  kwSolidCentroid(&c, s.get());
  EXPECT_NEAR(c.x, 100, 1e-9);
  EXPECT_NEAR(c.y, -50, 1e-9);
  EXPECT_NEAR(c.z, 7, 1e-9);
}

// Solids far from the origin, as in georeferenced models, keep their volume
// and centroid. Each solid is checked against the closed form of its mesh:
// a box l w h; a prism of a regular n-gon of radius r (n/2 r^2 sin(2 pi/n)
// per unit height; a third of that for the pyramid); the latitude-longitude
// sphere as a stack of frusta of such n-gons between its rings (its side
// faces between two rings are planar trapezoids). Moving the solid to T
// rounds each coordinate by up to half an ulp of T, which moves the volume by
// at most sqrt(3) * ulp(T) / 2 times the surface area; the tolerance is twice
// that, plus the rounding of the sum itself.
double NGonArea(int n, double r) { return n / 2.0 * r * r * std::sin(2 * kwPi / n); }

double SphereVolume(double r, int n, int m) {
  double v = 0;
  for (int k = 0; k < m; ++k) {
    const double p0 = k * kwPi / m, p1 = (k + 1) * kwPi / m;
    const double a0 = NGonArea(n, r * std::sin(p0)), a1 = NGonArea(n, r * std::sin(p1));
    v += (r * std::cos(p0) - r * std::cos(p1)) / 3 * (a0 + a1 + std::sqrt(a0 * a1));
  }
  return v;
}

TEST(SolidMeasures, VolumeAndCentroidFarFromTheOrigin) {
  const struct {
    const char* name;
    Solid* (*make)();
    double volume;
    Vector centroid;  // as built
  } solids[] = {
      {"unit cube", [] { return kwNewBox(1, 1, 1, 0); }, 1, P(0.5, 0.5, 0.5)},
      {"box 3 x 0.2 x 0.01", [] { return kwNewBox(3, 0.2, 0.01, 0); }, 3 * 0.2 * 0.01, P(1.5, 0.1, 0.005)},
      {"sphere 24 x 16", [] { return kwNewSphere(1, 24, 16); }, SphereVolume(1, 24, 16), P(0, 0, 0)},
      {"sphere 7 x 5 of radius 40", [] { return kwNewSphere(40, 7, 5); }, SphereVolume(40, 7, 5), P(0, 0, 0)},
      {"cylinder 32", [] { return kwNewCylinder(2, 0.5, 32); }, NGonArea(32, 0.5) * 2, P(0, 0, 1)},
      {"cone 12", [] { return kwNewCone(3, 1, 12); }, NGonArea(12, 1) * 3 / 3, P(0, 0, 0.75)},
  };
  for (const auto& k : solids) {
    for (double far : {0.0, 1e6, 1e7, 1e8, -3e8}) {
      SolidPtr s(k.make());
      kwTranslateSolid(s.get(), far, far, far / 2);
      const double ulp = std::nextafter(std::fabs(far), INFINITY) - std::fabs(far);
      const double area = kwSolidArea(s.get());
      const double tolerance = 2 * std::sqrt(3.0) * ulp / 2 * area + 1e-13 * k.volume;
      const std::string at = std::string(k.name) + " at " + std::to_string(far);
      EXPECT_NEAR(kwSolidVolume(s.get()), k.volume, tolerance) << at;
      EXPECT_TRUE(SolidIsSound(s.get())) << at;
      // The centroid moves with the solid; its own rounding is that of T.
      Vector c;
      kwSolidCentroid(&c, s.get());
      const double place = 4 * ulp + 1e-12;
      EXPECT_NEAR(c.x, k.centroid.x + far, place) << at;
      EXPECT_NEAR(c.y, k.centroid.y + far, place) << at;
      EXPECT_NEAR(c.z, k.centroid.z + far / 2, place) << at;
    }
  }
}

TEST(SolidMeasures, EmptySolidHasNoVolumeAreaOrCentroidAndDefinedBounds) {
  SolidPtr s(kwNewSolid());
  EXPECT_EQ(kwSolidVolume(s.get()), 0);
  EXPECT_EQ(kwSolidArea(s.get()), 0);
  Vector c{5, 5, 5, 5};
  kwSolidCentroid(&c, s.get());
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(c.z, 0);
  EXPECT_EQ(c.w, 1);
  EXPECT_EQ(s->bounds.minimum.x, 0);
  EXPECT_EQ(s->bounds.maximum.z, 0);
  EXPECT_EQ(kwIsSolidClosed(s.get()), 0);
  EXPECT_FALSE(SolidIsSound(s.get()));
  EXPECT_TRUE(SolidIsSound(s.get(), KW_CHECK_ALLOW_EMPTY));
}

TEST(SolidDefaults, NewSolid) {
  SolidPtr s(kwNewSolid());
  EXPECT_EQ(s->elementId, 0);
  EXPECT_EQ(s->kind, KW_MESH);
  EXPECT_EQ(s->origin, 0);
  EXPECT_EQ(s->tag, 0);
  EXPECT_EQ(s->tagText[0], 0);
  EXPECT_EQ(s->colour[0], 1);
  EXPECT_EQ(s->colour[3], 1);
  EXPECT_EQ(s->texture, 0);
  EXPECT_EQ(s->textureScale, 1.0);
  EXPECT_EQ(s->material, nullptr);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(s->inverse.m[r][c], r == c ? 1 : 0);
}

// Closure pairs every edge with its reverse: the torus-like tube is closed,
// the cube without its top is not, and neither are two loose triangles (which
// the vertex/face/edge count took for closed) nor a face listed twice.
TEST(SolidClosure, EveryEdgeUsedOnceEachWay) {
  SolidPtr cube(kwNewBox(1, 1, 1, 0));
  SolidPtr tube(kwNewTube(1, 1, 0.2, 16));
  EXPECT_EQ(kwIsSolidClosed(tube.get()), 1);
  EXPECT_TRUE(SolidIsSound(tube.get()));

  // Cube faces 7 and 8, (6, 7, 4) and (6, 4, 5), are its top.
  for (int i = 0; i < 2; ++i) {
    Face* top = NthFace(cube.get(), 6);
    mmRemoveAt(cube->faces, 6);
    kwFreeFace(top);
  }
  EXPECT_EQ(kwIsSolidClosed(cube.get()), 0);
  EXPECT_FALSE(SolidIsSound(cube.get()));

  SolidPtr loose(kwNewSolid());
  Vector p[6] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(5, 0, 0), P(6, 0, 0), P(5, 1, 0)};
  Coordinate* c[6];
  for (int i = 0; i < 6; ++i) c[i] = kwAddCoordinate(loose.get(), &p[i], 0);
  kwAddFace(loose.get(), c[0], c[1], c[2]);
  kwAddFace(loose.get(), c[3], c[4], c[5]);
  EXPECT_EQ(kwIsSolidClosed(loose.get()), 0);

  SolidPtr doubled(kwNewBox(1, 1, 1, 0));
  Face* f = NthFace(doubled.get(), 0);
  kwAddFace(doubled.get(), f->vertices[0], f->vertices[1], f->vertices[2]);
  EXPECT_EQ(kwIsSolidClosed(doubled.get()), 0);
}

TEST(SolidChecker, ReportsNonFiniteCoordinatesAndInwardFaces) {
  SolidPtr inward(kwNewBox(1, 1, 1, 0));
  for (ListNode* n = inward->faces->first; n; n = n->next) kwFlipFace(static_cast<Face*>(n->item));
  EXPECT_EQ(kwIsSolidClosed(inward.get()), 1);
  EXPECT_FALSE(SolidIsSound(inward.get()));  // volume -1

  SolidPtr broken(kwNewBox(1, 1, 1, 0));
  NthCoordinate(broken.get(), 3)->position.y = NAN;
  EXPECT_FALSE(SolidIsSound(broken.get()));

  // Two cubes that share only an edge: four faces on that edge, two each way.
  SolidPtr pair(kwNewSolid());
  SolidPtr a(kwNewBox(1, 1, 1, 0)), b(kwNewBox(1, 1, 1, 0));
  kwTranslateSolid(b.get(), 1, 1, 0);
  for (Solid* part : {a.get(), b.get()}) {
    for (ListNode* n = part->faces->first; n; n = n->next) {
      Face* f = static_cast<Face*>(n->item);
      Coordinate* c[3];
      for (int i = 0; i < 3; ++i) c[i] = kwAddCoordinate(pair.get(), f->vertices[i], 0);
      kwAddFace(pair.get(), c[0], c[1], c[2]);
    }
  }
  EXPECT_FALSE(SolidIsSound(pair.get()));
  EXPECT_TRUE(SolidIsSound(pair.get(), KW_CHECK_SHARED_EDGES));
}

TEST(SolidTransforms, MirrorKeepsTheFacesOutwards) {
  SolidPtr cube(kwNewBox(1, 1, 1, 0));
  kwScaleSolid(cube.get(), -1, 1, 1);
  EXPECT_NEAR(cube->bounds.minimum.x, -1, 1e-12);
  EXPECT_NEAR(cube->bounds.maximum.x, 0, 1e-12);
  EXPECT_NEAR(kwSolidVolume(cube.get()), 1, 1e-12);
  EXPECT_TRUE(SolidIsSound(cube.get()));
  // Every normal points away from the centre.
  for (ListNode* n = cube->faces->first; n; n = n->next) {
    Face* f = static_cast<Face*>(n->item);
    Vector centre{-0.5, 0.5, 0.5, 1};
    EXPECT_NEAR(kwFacePlaneDistance(f, &centre), -0.5, 1e-12) << "face points inwards";
  }

  SolidPtr flat(kwNewBox(1, 1, 1, 0));
  kwScaleSolid(flat.get(), 0, 2, 2);  // a factor 0 is taken as 1
  EXPECT_NEAR(flat->bounds.maximum.x, 1, 1e-12);
  EXPECT_NEAR(flat->bounds.maximum.y, 2, 1e-12);
  EXPECT_NEAR(kwSolidVolume(flat.get()), 4, 1e-12);
}

TEST(SolidTransforms, InverseMapsVerticesBackToWhereTheyWereBuilt) {
  SolidPtr s(kwNewBox(1, 2, 3, 0.5));
  SolidPtr original(kwNewBox(1, 2, 3, 0.5));
  kwTranslateSolid(s.get(), 1, 2, 3);
  kwRotateSolid(s.get(), 0, 0, kwPi / 2);
  kwScaleSolid(s.get(), 2, 2, 2);
  ASSERT_EQ(s->coordinates->count, original->coordinates->count);
  for (ListNode *n = s->coordinates->first, *o = original->coordinates->first; n; n = n->next, o = o->next) {
    Vector p = static_cast<Coordinate*>(n->item)->position;
    kwTransformVector(&p, &s->inverse);
    const Vector& q = static_cast<Coordinate*>(o->item)->position;
    EXPECT_NEAR(p.x, q.x, 1e-12);
    EXPECT_NEAR(p.y, q.y, 1e-12);
    EXPECT_NEAR(p.z, q.z, 1e-12);
  }
  // Bounds and face planes follow the vertices.
  EXPECT_NEAR(s->bounds.maximum.y, 2 * 2.5, 1e-12);
  EXPECT_TRUE(SolidIsSound(s.get()));
}

TEST(SolidCopy, DropsUnusedCoordinatesAndClearsStatuses) {
  SolidPtr s(kwNewBox(1, 1, 1, 0));
  Vector lonely = P(9, 9, 9);
  kwAddCoordinate(s.get(), &lonely, 2);
  for (ListNode* n = s->coordinates->first; n; n = n->next) static_cast<Coordinate*>(n->item)->status = 1;
  s->elementId = 42;
  s->tag = 7;
  std::snprintf(s->tagText, sizeof s->tagText, "north wing");
  s->colour[1] = 0.25;
  SolidPtr copy(kwCopySolid(s.get()));
  EXPECT_EQ(copy->coordinates->count, 8u);
  EXPECT_EQ(copy->faces->count, 12u);
  for (ListNode* n = copy->coordinates->first; n; n = n->next) {
    EXPECT_EQ(static_cast<Coordinate*>(n->item)->status, 0);
    for (ListNode* m = s->coordinates->first; m; m = m->next) EXPECT_NE(n->item, m->item);
  }
  EXPECT_EQ(copy->kind, KW_BOX);
  EXPECT_EQ(copy->elementId, 42);
  EXPECT_EQ(copy->tag, 7);
  EXPECT_STREQ(copy->tagText, "north wing");
  EXPECT_EQ(copy->colour[1], 0.25);
  EXPECT_NEAR(kwSolidVolume(copy.get()), 1, 1e-12);
  EXPECT_TRUE(SolidIsSound(copy.get()));
}

}  // namespace

// The checker names the first unpaired edge in the order of the faces: the
// same message from run to run, whatever the addresses of the corners.
TEST(CheckSolid, NamesTheFirstOpenEdgeInFaceOrder) {
  // A tetrahedron with its base missing, its faces listed from the one whose
  // open edge starts at (1, 0, 0).
  SolidPtr s(kwNewSolid());
  const Vector p[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  Coordinate* c[4];
  for (int i = 0; i < 4; ++i) c[i] = kwAddCoordinate(s.get(), &p[i], 0);
  ASSERT_NE(kwAddFace(s.get(), c[1], c[2], c[3]), nullptr);
  ASSERT_NE(kwAddFace(s.get(), c[0], c[1], c[3]), nullptr);
  ASSERT_NE(kwAddFace(s.get(), c[0], c[3], c[2]), nullptr);
  for (int options : {0, static_cast<int>(KW_CHECK_SHARED_EDGES)}) {
    char why[128] = "";
    EXPECT_EQ(kwCheckSolid(s.get(), options, why, sizeof why), 0);
    EXPECT_STREQ(why, "open or non-manifold edge from (1, 0, 0)");
  }
}
