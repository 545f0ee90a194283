// The simplification stage on a unit box whose top (and front) carry points
// the operation made: a point that carries no shape (on the top's plane to
// within the tolerance, or on the edge between top and front) goes, and
// the box is its twelve faces again; a point that carries shape (raised
// off the plane by more than the tolerance) or is an operand's vertex
// stays. Near the origin and far from it.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <map>
#include <utility>
#include <vector>

#include "geometry/mesh_arrangement.h"
#include "geometry/mesh_simplify.h"
#include "tests/geometry/test_combined_support.h"

namespace {

// Corner v of the box at x + 2 y + 4 z; faces counter-clockwise from outside.
// The top (z = 1) is 4, 5, 7, 6, the front (y = 0) 0, 1, 5, 4.
CombinedSolids Box(double offset) {
  CombinedSolids c;
  for (uint32_t v = 0; v < 8; ++v)
    c.points.push_back(Vector{offset + (v & 1), offset + (v >> 1 & 1), offset + (v >> 2), 1});
  c.triangles = {{0, 2, 1}, {1, 2, 3}, {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                 {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return c;
}

uint32_t AddPoint(CombinedSolids& c, double x, double y, double z) {
  const Vector& o = c.points[0];
  c.points.push_back(Vector{o.x + x, o.y + y, o.z + z, 1});
  return static_cast<uint32_t>(c.points.size() - 1);
}

// The top as a fan about one point `lift` above its middle.
void TopAboutAPoint(CombinedSolids& c, double lift) {
  const uint32_t m = AddPoint(c, 0.5, 0.5, 1 + lift);
  c.triangles.insert(c.triangles.end(), {{4, 5, m}, {5, 7, m}, {7, 6, m}, {6, 4, m}});
}

// The top cut along its middle line x = 0.5 at three points, as a
// triangulation of the two halves' outlines.
void TopCutAcross(CombinedSolids& c, double) {
  const uint32_t a = AddPoint(c, 0.5, 0, 1), b = AddPoint(c, 0.5, 0.5, 1), d = AddPoint(c, 0.5, 1, 1);
  c.triangles.insert(c.triangles.end(), {{4, a, b}, {4, b, 6}, {6, b, d}, {a, 5, b}, {5, 7, b}, {b, 7, d}});
  // The front's edge 4 - 5 is cut at a too.
  c.triangles[3] = {1, 5, a};
  c.triangles.push_back({1, a, 4});
  // And the back's edge 7 - 6 at d.
  c.triangles[5] = {3, 6, d};
  c.triangles.push_back({3, d, 7});
}

// The edge between top and front cut at a point in its middle: a point on
// the bend, `lift` above it.
void PointOnTheBend(CombinedSolids& c, double lift) {
  const uint32_t m = AddPoint(c, 0.5, 0, 1 + lift);
  c.triangles.insert(c.triangles.end(), {{4, m, 6}, {m, 5, 6}, {5, 7, 6}});
  c.triangles[3] = {1, 5, m};
  c.triangles.push_back({1, m, 4});
}

TEST(SimplifyMadePoints, PointsThatCarryNoShapeGoAndOthersStay) {
  const double tol = kSimplifyUnits * DBL_EPSILON;  // times the largest coordinate
  const struct {
    const char* name;
    void (*build)(CombinedSolids&, double);
    double tolerances, length;  // the lift: tolerances plus a length
    bool operand;               // the points added count as the operands'
    size_t faces;               // after the stage
  } cases[] = {
      {"a point in the middle of the top", TopAboutAPoint, 0, 0, false, 12},
      {"a point a fifth of the tolerance above the top", TopAboutAPoint, 0.2, 0, false, 12},
      {"a point half the tolerance above the top", TopAboutAPoint, 0.5, 0, false, 14},
      {"a point four tolerances above the top", TopAboutAPoint, 4, 0, false, 14},
      {"a pyramid on the top", TopAboutAPoint, 0, 1e-3, false, 14},
      {"an operand's vertex in the middle of the top", TopAboutAPoint, 0, 0, true, 14},
      {"three points across the top and its edges", TopCutAcross, 0, 0, false, 12},
      {"a point on the edge between top and front", PointOnTheBend, 0, 0, false, 12},
      {"a point four tolerances above that edge", PointOnTheBend, 4, 0, false, 14},
  };
  for (const auto& k : cases)
    for (double offset : {0.0, 1e3, 1e6}) {
      SCOPED_TRACE(testing::Message() << k.name << " at " << offset);
      const double tolerance = tol * (offset + 1);
      CombinedSolids c = Box(offset);
      k.build(c, k.tolerances * tolerance + k.length);
      const uint32_t firstMade = k.operand ? static_cast<uint32_t>(c.points.size()) : 8;
      const double volume = CombinedVolume(c);
      ASSERT_TRUE(kwSimplifyCombined(&c, firstMade, tolerance));
      EXPECT_EQ(c.triangles.size(), k.faces);
      std::map<std::pair<uint32_t, uint32_t>, int> uses;
      for (const auto& t : c.triangles)
        for (int i = 0; i < 3; ++i) ++uses[{t[i], t[(i + 1) % 3]}];
      for (const auto& [edge, count] : uses) {
        EXPECT_EQ(count, 1);
        const auto back = uses.find({edge.second, edge.first});
        EXPECT_TRUE(back != uses.end() && back->second == 1);
      }
      // The box's corners stay where they were; the surface moved by no
      // more than the tolerance over the top.
      for (uint32_t v = 0; v < 8; ++v) EXPECT_EQ(c.points[v].x, Box(offset).points[v].x);
      EXPECT_NEAR(CombinedVolume(c), volume, 2 * tolerance);
    }
}

}  // namespace
