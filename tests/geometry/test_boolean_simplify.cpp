// The booleans' simplification stage on small assembled surfaces: a unit box
// whose triangles carry the faults an assembly leaves (a point a hair from a
// corner, a sliver along an edge whose normal may come out as no direction
// in doubles, a sheet of no thickness inside), near the origin and far from
// it. Each result must be closed by record, keep the box's volume, hold no
// face within the tolerance of a line, and keep the operand's vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/mesh_arrangement.h"
#include "geometry/mesh_simplify.h"
#include "tests/geometry/one_stage_from_environment.h"

namespace {

const bool kOneStage = kvOneStageFromEnvironment();

using Triangles = std::vector<std::array<uint32_t, 3>>;

// Corner v of the box at x + 2 y + 4 z; faces counter-clockwise from outside.
CombinedSolids Box(double offset) {
  CombinedSolids c;
  for (uint32_t v = 0; v < 8; ++v) c.points.push_back(Vector{offset + (v & 1), offset + (v >> 1 & 1), offset + (v >> 2), 1});
  c.triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                 {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return c;
}

uint32_t AddPoint(CombinedSolids& c, Vector p) {
  c.points.push_back(p);
  return static_cast<uint32_t>(c.points.size() - 1);
}

// A made point a unit in the last place beside corner 7, used by one face.
void PointBesideACorner(CombinedSolids& c) {
  const Vector& p = c.points[7];
  const uint32_t m = AddPoint(c, Vector{std::nextafter(p.x, 1e300), p.y, p.z, 1});
  c.triangles[11] = {3, m, 5};
}

// The top face's edge 4 - 5 cut at a made point a hair above its middle,
// with the sliver (4, 5, m) closing the surface.
void SliverAlongAnEdge(CombinedSolids& c) {
  const Vector &a = c.points[4], &b = c.points[5];
  const uint32_t m = AddPoint(c, Vector{(a.x + b.x) / 2, a.y, a.z + 1e-17, 1});
  c.triangles[2] = {4, m, 6};
  c.triangles.push_back({m, 5, 6});
  c.triangles.push_back({4, 5, m});
}

// Two faces on the same corners facing each other inside the box.
void SheetInside(CombinedSolids& c) {
  c.triangles.push_back({0, 3, 5});
  c.triangles.push_back({0, 5, 3});
}

double Volume(const CombinedSolids& c) {
  double v = 0;
  const Vector& o = c.points[0];
  for (const auto& t : c.triangles) {
    Vector a, b, d, n;
    kwSubtractVectors(&a, &c.points[t[0]], &o);
    kwSubtractVectors(&b, &c.points[t[1]], &o);
    kwSubtractVectors(&d, &c.points[t[2]], &o);
    kwCrossVectors(&n, &b, &d);
    v += kwDotVectors(&a, &n) / 6;
  }
  return v;
}

// The height of the corner opposite the longest edge over that edge.
double Height(const CombinedSolids& c, const std::array<uint32_t, 3>& t) {
  double best = -1, height = 0;
  for (int k = 0; k < 3; ++k) {
    const Vector &a = c.points[t[k]], &b = c.points[t[(k + 1) % 3]], &p = c.points[t[(k + 2) % 3]];
    Vector e, r;
    kwSubtractVectors(&e, &b, &a);
    kwSubtractVectors(&r, &p, &a);
    const double l = kwSquaredLength(&e);
    if (l <= best) continue;
    best = l;
    const double s = kwDotVectors(&r, &e) / l;
    height = std::hypot(r.x - s * e.x, r.y - s * e.y, r.z - s * e.z);
  }
  return height;
}

TEST(BooleanSimplify, LeavesABoxClosedWithoutThinFaces) {
  const struct {
    const char* name;
    void (*fault)(CombinedSolids&);
    size_t faces;  // 0: any count
  } cases[] = {
      {"a point beside a corner", PointBesideACorner, 12},
      {"a sliver along an edge", SliverAlongAnEdge, 0},
      {"a sheet inside", SheetInside, 12},
  };
  for (const auto& k : cases)
    for (double offset : {0.0, 1e3, 1e6}) {
      SCOPED_TRACE(testing::Message() << k.name << " at " << offset);
      CombinedSolids c = Box(offset);
      k.fault(c);
      const double tolerance = kSimplifyUnits * DBL_EPSILON * (offset + 1);
      ASSERT_TRUE(kwSimplifyCombined(&c, 8, tolerance));
      std::map<std::pair<uint32_t, uint32_t>, int> uses;
      for (const auto& t : c.triangles) {
        EXPECT_GT(Height(c, t), tolerance);
        Vector ab, ac, n;
        kwSubtractVectors(&ab, &c.points[t[1]], &c.points[t[0]]);
        kwSubtractVectors(&ac, &c.points[t[2]], &c.points[t[0]]);
        kwCrossVectors(&n, &ab, &ac);
        EXPECT_FALSE(n.x == 0 && n.y == 0 && n.z == 0);
        for (int i = 0; i < 3; ++i) ++uses[{t[i], t[(i + 1) % 3]}];
      }
      for (const auto& [edge, count] : uses) {
        EXPECT_EQ(count, 1);
        const auto back = uses.find({edge.second, edge.first});
        EXPECT_TRUE(back != uses.end() && back->second == 1);
      }
      if (k.faces) {
        EXPECT_EQ(c.triangles.size(), k.faces);
      }
      // Every corner of the box is still used, at its own position.
      for (uint32_t v = 0; v < 8; ++v)
        EXPECT_TRUE(std::any_of(c.triangles.begin(), c.triangles.end(), [&](const auto& t) {
          return std::find(t.begin(), t.end(), v) != t.end();
        })) << "corner " << v;
      EXPECT_NEAR(Volume(c), 1, 1e-9 * (1 + offset));
    }
}

// The top face as a fan about a made point m in its middle, with a second
// made point n beside m: farther from it than the tolerance (so the two are
// not merged), a little above the plane, and within the tolerance of the
// lines from m to two of the top's corners (so the faces m - n cuts off
// are thin). Either end of m - n may go as far as the tolerance goes; the
// one that moves the surface less is n, a single face's corner, not m, the
// corner of the whole top. With `inward` every face is turned about, as one
// part of a solid faces the other along a surface they share: the same
// point must go, whichever way the faces run.
TEST(BooleanSimplify, OfTwoMadePointsAHairApartTheOneThatMovesLessGoesWhicheverWayTheFacesRun) {
  for (bool inward : {false, true})
    for (double offset : {0.0, 1e3, 1e6}) {
      SCOPED_TRACE(testing::Message() << (inward ? "faces turned about" : "faces outward") << " at " << offset);
      CombinedSolids c = Box(offset);
      const double tolerance = kSimplifyUnits * DBL_EPSILON * (offset + 1);
      const uint32_t m = AddPoint(c, Vector{offset + 0.5, offset + 0.5, offset + 1, 1});
      const uint32_t n = AddPoint(c, Vector{offset + 0.5 - 1.2 * tolerance, offset + 0.5, offset + 1 + 0.3 * tolerance, 1});
      c.triangles[2] = {4, 5, m};
      c.triangles[3] = {5, 7, m};
      c.triangles.push_back({7, 6, m});
      c.triangles.push_back({6, 4, n});
      c.triangles.push_back({4, m, n});
      c.triangles.push_back({n, m, 6});
      if (inward)
        for (auto& t : c.triangles) std::swap(t[1], t[2]);
      ASSERT_TRUE(kwSimplifyCombined(&c, 8, tolerance));
      auto used = [&](uint32_t v) {
        return std::any_of(c.triangles.begin(), c.triangles.end(),
                           [&](const auto& t) { return std::find(t.begin(), t.end(), v) != t.end(); });
      };
      EXPECT_TRUE(used(m));
      EXPECT_FALSE(used(n));
      EXPECT_EQ(c.triangles.size(), 14u);
      EXPECT_NEAR(std::fabs(Volume(c)), 1, 1e-9 * (1 + offset));
    }
}

// Faces of the top lying on each other facing opposite ways, as the
// rounding leaves them where a point made on a hair-thin wedge lands
// exactly on the plane of its other side: a fan of three faces on the top's
// plane, (u, p, 7) and (7, q, u) facing out and (p, u, q) folded back under
// them, which as signed areas amount to the face (p, 7, q). With `pinched`
// u is corner 4, whose own fan covers the rest of the top, so the corner
// meets itself there (two records at one position once its fans are
// parted); else u is a made point inside the top and no other face covers
// the fold. The fold must go: a fan through it that lies on the plane is
// replaced by the faces it amounts to, leaving one record per position, no
// two faces lying on each other, and the box's volume.
TEST(BooleanSimplify, AFanFoldedFlatOnAPlaneGivesWayToTheFaceItAmountsTo) {
  for (bool pinched : {true, false})
    for (double offset : {0.0, 1e3, 1e6}) {
      SCOPED_TRACE(testing::Message() << (pinched ? "at a corner" : "about a made point") << " at " << offset);
      CombinedSolids c = Box(offset);
      const double tolerance = kSimplifyUnits * DBL_EPSILON * (offset + 1);
      const double top = offset + 1;
      const uint32_t p = AddPoint(c, Vector{offset + 0.5, offset + 0.25, top, 1});
      const uint32_t q = AddPoint(c, Vector{offset + 0.25, offset + 0.5, top, 1});
      const uint32_t s = AddPoint(c, Vector{offset + 0.25, offset + 0.25, top, 1});
      const uint32_t u = pinched ? 4 : AddPoint(c, Vector{offset + 0.125, offset + 0.1875, top, 1});
      // The top without the triangle (p, 7, q).
      c.triangles[2] = {4, 5, p};
      c.triangles[3] = {5, 7, p};
      for (std::array<uint32_t, 3> t : {std::array<uint32_t, 3>{7, 6, q}, {6, 4, q}, {4, p, s}, {p, q, s}, {q, 4, s}})
        c.triangles.push_back(t);
      // The folded fan.
      c.triangles.push_back({u, p, 7});
      c.triangles.push_back({7, q, u});
      c.triangles.push_back({p, u, q});
      const size_t faces = c.triangles.size() - 2;
      ASSERT_TRUE(kwSimplifyCombined(&c, 8, tolerance));
      EXPECT_LE(c.triangles.size(), faces);
      std::map<std::pair<uint32_t, uint32_t>, int> uses;
      std::map<std::tuple<double, double, double>, std::vector<uint32_t>> records;
      for (const auto& t : c.triangles)
        for (int i = 0; i < 3; ++i) {
          ++uses[{t[i], t[(i + 1) % 3]}];
          const Vector& at = c.points[t[i]];
          auto& here = records[{at.x, at.y, at.z}];
          if (std::find(here.begin(), here.end(), t[i]) == here.end()) here.push_back(t[i]);
        }
      for (const auto& [edge, count] : uses) {
        EXPECT_EQ(count, 1);
        const auto back = uses.find({edge.second, edge.first});
        EXPECT_TRUE(back != uses.end() && back->second == 1);
      }
      for (const auto& [place, used] : records)
        EXPECT_EQ(used.size(), 1u) << "records at (" << std::get<0>(place) << " " << std::get<1>(place) << " "
                                   << std::get<2>(place) << ")";
      // No two faces of the top lie on each other: the top's faces cover
      // its area once.
      double area = 0, covered = 0;
      for (const auto& t : c.triangles) {
        const Vector &a = c.points[t[0]], &b = c.points[t[1]], &d = c.points[t[2]];
        if (a.z != top || b.z != top || d.z != top) continue;
        const double twice = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
        area += twice / 2;
        covered += std::fabs(twice) / 2;
      }
      EXPECT_NEAR(area, 1, 1e-9);
      EXPECT_NEAR(covered, 1, 1e-9);
      EXPECT_NEAR(Volume(c), 1, 1e-9 * (1 + offset));
    }
}

}  // namespace
