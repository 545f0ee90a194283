// Thin faces: a face is refused only when it has no area at all (two corners
// at one vertex, a corner not finite, or the three exactly in line), so thin
// solids that are really there keep every face and stay closed, near the
// origin and far from it; and a copy keeps even a face of no area that a
// surface holds.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/mesh_simplify.h"
#include "geometry/primitive.h"
#include "tests/geometry/test_solid_support.h"

namespace {

Vector P(double x, double y, double z) { return Vector{x, y, z, 1}; }

TEST(AddFace, RefusesOnlyFacesWithoutArea) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double big = 1e8;  // the next double above it is big + 2^-26
  const struct {
    const char* name;
    Vector a, b, c;
    bool taken;
  } cases[] = {
      {"two corners at one vertex", P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), false},
      {"corners within the vertex equality", P(0, 0, 0), P(1, 0, 0), P(1, 1e-11, 0), false},
      {"in line along an axis", P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), false},
      {"in line obliquely", P(1, 2, 3), P(2, 4, 6), P(4, 8, 12), false},
      {"in line far from the origin", P(big, big, big), P(big + 1, big + 2, big + 3),
       P(big + 0.5, big + 1, big + 1.5), false},
      {"a corner not finite", P(0, 0, 0), P(1, 0, 0), P(nan, 1, 0), false},
      {"a needle of area 5e-21", P(0, 0, 0), P(1, 0, 0), P(0.5, 1e-20, 0), true},
      {"a sliver 1e-12 wide", P(0, 0, 0), P(3, 0, 0), P(1.5, 0, 1e-12), true},
      {"one unit in the last place off the line, far out", P(big, big, big), P(big + 1, big + 2, big + 3),
       P(big + 0.5, big + 1, std::nextafter(big + 1.5, 2 * big)), true},
      {"an ordinary triangle", P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), true},
  };
  for (const auto& k : cases) {
    SolidPtr s(kwNewSolid());
    // Appended by hand, as the builders do, so that no corner is merged before the face is asked for.
    Coordinate* c[3];
    const Vector* at[3] = {&k.a, &k.b, &k.c};
    for (int i = 0; i < 3; ++i) {
      c[i] = kwNewCoordinate();
      c[i]->position = *at[i];
      mmAppendItem(s->coordinates, c[i]);
    }
    Face* f = kwAddFace(s.get(), c[0], c[1], c[2]);
    EXPECT_EQ(f != nullptr, k.taken) << k.name;
    EXPECT_EQ(s->faces->count, k.taken ? 1u : 0u) << k.name;
    if (f) EXPECT_EQ(f->solid, s.get()) << k.name;
  }
}

// A thin solid, built, placed and measured: closed, sound and of its volume.
TEST(ThinSolids, KeepTheirEndsAndTheirVolume) {
  const double pi = kwPi;
  const struct {
    const char* name;
    std::function<Solid*()> build;
    double volume;  // the closed form
    double thinnest;
  } shapes[] = {
      {"bar 1e-6 x 1e-6 x 3", [] { return kwNewBox(1e-6, 1e-6, 3, 0); }, 3e-12, 1e-6},
      {"bar 1e-7 x 1e-7 x 2", [] { return kwNewBox(1e-7, 2, 1e-7, 0); }, 2e-14, 1e-7},
      {"plate 3 x 2 x 1e-7", [] { return kwNewBox(3, 2, 1e-7, 0); }, 6e-7, 1e-7},
      {"leaning bar 1e-6 x 1e-6 x 1, top shifted 0.5", [] { return kwNewBox(1e-6, 1e-6, 1, 0.5); }, 1e-12, 1e-6},
      // Section: base 1e-6, height 1e-6, ridge at 3e-7; length 2.
      {"prism 1e-6 x 2 x 1e-6", [] { return kwNewPrism(1e-6, 2, 1e-6, 3e-7); }, 1e-12, 1e-6},
      {"prism 2 x 1e-7 x 1e-7", [] { return kwNewPrism(2, 1e-7, 1e-7, 1); }, 1e-14, 1e-7},
      // A regular 16-gon of circumradius r has area 8 r^2 sin(2 pi / 16).
      {"cylinder of radius 1e-6, 16 sides", [] { return kwNewCylinder(3, 1e-6, 16); },
       3 * 8 * 1e-12 * std::sin(2 * pi / 16), 1e-6},
  };
  const struct {
    const char* name;
    Vector move;
    bool turn;
  } placements[] = {
      {"at the origin", P(0, 0, 0), false},
      {"turned about an oblique axis", P(0, 0, 0), true},
      {"at (1e5, -2e5, 3e4)", P(1e5, -2e5, 3e4), false},
      {"turned at (-3e5, 1e5, 2e5)", P(-3e5, 1e5, 2e5), true},
  };
  constexpr double eps = std::numeric_limits<double>::epsilon();
  for (const auto& shape : shapes) {
    for (const auto& place : placements) {
      const std::string name = std::string(shape.name) + ", " + place.name;
      SolidPtr s(shape.build());
      ASSERT_NE(s.get(), nullptr) << name;
      if (place.turn) {
        Matrix m;
        kwAxisRotationMatrix(&m, 0, 0, 0, 0.3, -0.5, 0.81, 0.7);
        kwTransformSolid(s.get(), &m);
      }
      kwTranslateSolid(s.get(), place.move.x, place.move.y, place.move.z);
      EXPECT_EQ(kwIsSolidClosed(s.get()), 1) << name;
      EXPECT_TRUE(SolidIsSound(s.get())) << name;
      // Placing rounds each coordinate by half a unit in the last place of
      // the largest coordinate M (a turn by a few): the thinnest extent, and
      // so the volume, changes by at most that many units relative to it.
      const double m = std::fmax(std::fmax(std::fabs(place.move.x), std::fabs(place.move.y)),
                                 std::fmax(std::fabs(place.move.z), 3.0));
      const double relative = 1e-9 + 16 * eps * m / shape.thinnest;
      EXPECT_NEAR(kwSolidVolume(s.get()), shape.volume, relative * shape.volume) << name;
    }
  }
}

// A closed tetrahedron whose edge A-B is split at its midpoint M on one side
// only, the other side closed by the needle A, B, M of no area: the kind of
// surface a boolean leaves where a crossing lies exactly on an edge. Its copy
// must keep every face, the needle too, or it opens.
TEST(SolidCopy, KeepsANeedleAndTheSurfaceClosed) {
  SolidPtr s(kwNewSolid());
  const Vector at[5] = {P(0, 0, 0), P(2, 0, 0), P(0, 2, 0), P(0, 0, 2), P(1, 0, 0)};  // A B C D M
  Coordinate* c[5];
  for (int i = 0; i < 5; ++i) {
    c[i] = kwNewCoordinate();
    c[i]->position = at[i];
    mmAppendItem(s->coordinates, c[i]);
  }
  enum { A, B, C, D, M };
  const int faces[6][3] = {{A, C, B}, {A, M, D}, {M, B, D}, {A, D, C}, {B, C, D}, {A, B, M}};
  for (const auto& f : faces) mmAppendItem(s->faces, kwNewFace(s.get(), c[f[0]], c[f[1]], c[f[2]]));
  kwComputeBounds(&s->bounds, s->coordinates);
  ASSERT_TRUE(SolidIsSound(s.get()));

  SolidPtr copy(kwCopySolid(s.get()));
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(copy->faces->count, 6u);
  EXPECT_EQ(copy->coordinates->count, 5u);
  EXPECT_TRUE(SolidIsSound(copy.get()));
  EXPECT_NEAR(kwSolidVolume(copy.get()), 8.0 / 6, 1e-15);
}

// The booleans' simplification on a solid whose bottom holds a needle of
// operand vertices with no normal in doubles: B, C, A a hair off one line
// (C and A 1.25e-10 apart, as an earlier turn by a hair leaves them), closed
// by the face (D, B, A) across its long edge, whose turn leaves a face of
// C, A and D as thin. Neither C nor A may move (each is a corner of a face
// across the line), so the needle goes by that turn: every face keeps a
// normal, the surface stays closed and keeps its volume and its vertices.
TEST(BooleanSimplify, TakesANeedleWithoutANormalAwayByTopology) {
  CombinedSolids c;
  enum { D, B, C, A, Q, R, Qt, Rt, T1, T2 };
  c.points = {P(4.4458776753019271e-10, 1.2500000939795872e-10, -1),
              P(7.2229382811009961e-10, 0.50000001373960989, -1),
              P(1.7222938006308799e-09, 1, -1),
              P(1.72229380088088e-09, 1.000000000125, -1),
              P(1, 1, -1),
              P(1, 0, -1),
              P(1, 1, 0),
              P(1, 0, 0),
              P(0, 0, 0),
              P(0, 1, 0)};
  // Every face but the needle faces away from a point inside; the needle
  // runs along A - B the other way from the face across.
  const Vector inside = P(0.5, 0.5, -0.5);
  auto outward = [&](uint32_t i, uint32_t j, uint32_t k) {
    Vector u, v, w, n;
    kwSubtractVectors(&u, &c.points[j], &c.points[i]);
    kwSubtractVectors(&v, &c.points[k], &c.points[i]);
    kwSubtractVectors(&w, &c.points[i], &inside);
    kwCrossVectors(&n, &u, &v);
    return kwDotVectors(&n, &w) > 0 ? std::array<uint32_t, 3>{i, j, k} : std::array<uint32_t, 3>{i, k, j};
  };
  const std::array<uint32_t, 3> across = outward(D, B, A);
  const bool backwards = across == std::array<uint32_t, 3>{D, B, A};
  c.triangles = {backwards ? std::array<uint32_t, 3>{B, C, A} : std::array<uint32_t, 3>{A, C, B}, across, outward(D, A, Q), outward(D, Q, R), outward(Rt, Qt, T2),
                 outward(Rt, T2, T1), outward(R, Q, Qt), outward(R, Qt, Rt), outward(D, R, Rt),
                 outward(D, Rt, T1), outward(A, Qt, Q), outward(D, T1, B), outward(B, T1, T2),
                 outward(B, T2, C), outward(C, T2, Qt), outward(C, Qt, A)};
  auto normal = [&](const std::array<uint32_t, 3>& t) {
    Vector n;
    kwTriangleNormal(&n, &c.points[t[0]], &c.points[t[1]], &c.points[t[2]]);
    return n;
  };
  auto volume = [&] {
    double v = 0;
    for (const auto& t : c.triangles) {
      Vector n, a = c.points[t[0]], b = c.points[t[1]], d = c.points[t[2]];
      kwCrossVectors(&n, &b, &d);
      v += kwDotVectors(&a, &n) / 6;
    }
    return v;
  };
  const Vector needle = normal(c.triangles[0]);
  ASSERT_TRUE(needle.x == 0 && needle.y == 0 && needle.z == 0) << "the fixture's needle has a normal";
  const double before = volume();
  const uint32_t operandPoints = static_cast<uint32_t>(c.points.size());
  ASSERT_TRUE(kwSimplifyCombined(&c, operandPoints, kSimplifyUnits * DBL_EPSILON));
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  std::vector<bool> used(c.points.size(), false);
  for (const auto& t : c.triangles) {
    const Vector n = normal(t);
    EXPECT_FALSE(n.x == 0 && n.y == 0 && n.z == 0) << t[0] << " " << t[1] << " " << t[2];
    for (int k = 0; k < 3; ++k) {
      ++uses[{t[k], t[(k + 1) % 3]}];
      used[t[k]] = true;
    }
  }
  for (const auto& [edge, count] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    EXPECT_TRUE(count == 1 && back != uses.end() && back->second == 1) << edge.first << " - " << edge.second;
  }
  for (uint32_t v = 0; v < operandPoints; ++v) EXPECT_TRUE(used[v]) << "vertex " << v;
  EXPECT_NEAR(volume(), before, 1e-12);
}

}  // namespace
