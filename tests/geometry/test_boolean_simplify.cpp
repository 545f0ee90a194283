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
#include "tests/geometry/test_combined_support.h"

namespace {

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

// The records the faces use at each position.
std::map<std::array<double, 3>, std::vector<uint32_t>> RecordsByPosition(const CombinedSolids& c) {
  std::map<std::array<double, 3>, std::vector<uint32_t>> at;
  for (const auto& t : c.triangles)
    for (uint32_t v : t) {
      auto& records = at[{c.points[v].x, c.points[v].y, c.points[v].z}];
      if (std::find(records.begin(), records.end(), v) == records.end()) records.push_back(v);
    }
  return at;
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

// Two slivers back to back along the top's front edge 4 - 5: (4, 5, m) on
// the top's side, (5, 4, n) on the front's, m and n a unit in the last place
// in front of the edge (at the origin the slivers have no normal in doubles)
// and a few times the tolerance apart, so neither is made one with the
// other. About m the
// top is a fan over two points raised 1e-3 and 2e-3 above it, about n the
// front a fan over two points as far inside (the box keeps its volume), so
// neither m nor n can move along the edge onto a corner, nor a sliver's edge
// turn onto the other sliver: only m and n made one take both away.
void SliversBackToBack(CombinedSolids& c) {
  const Vector o = c.points[0];
  const double tolerance = kSimplifyUnits * DBL_EPSILON * (o.x + 1);
  const double y = std::nextafter(o.y, -1e300);
  const uint32_t m = AddPoint(c, Vector{o.x + 0.5, y, o.z + 1, 1});
  const uint32_t n = AddPoint(c, Vector{o.x + 0.5 + 4 * tolerance, y, o.z + 1, 1});
  // The top's fan in its own coordinates (x, y, height above it), and the
  // front's as its mirror image: x kept, the top's y becoming the front's
  // depth below the top, the height the depth inside the front.
  const uint32_t k1 = AddPoint(c, Vector{o.x + 0.25, o.y + 0.5, o.z + 1 + 1e-3, 1});
  const uint32_t k2 = AddPoint(c, Vector{o.x + 0.75, o.y + 0.5, o.z + 1 + 2e-3, 1});
  const uint32_t k3 = AddPoint(c, Vector{o.x + 0.25, o.y + 1e-3, o.z + 0.5, 1});
  const uint32_t k4 = AddPoint(c, Vector{o.x + 0.75, o.y + 2e-3, o.z + 0.5, 1});
  const Triangles top = {{4, m, k1}, {m, k2, k1}, {m, 5, k2}, {5, 7, k2}, {7, 6, k2}, {k2, 6, k1}, {6, 4, k1}};
  auto mirror = [&](uint32_t v) { return v == m ? n : v == k1 ? k3 : v == k2 ? k4 : v == 6 ? 0u : v == 7 ? 1u : v; };
  Triangles kept;
  for (size_t f = 0; f < c.triangles.size(); ++f)
    if (f != 2 && f != 3 && f != 4 && f != 5) kept.push_back(c.triangles[f]);
  for (const auto& t : top) {
    kept.push_back(t);
    kept.push_back({mirror(t[0]), mirror(t[2]), mirror(t[1])});
  }
  kept.push_back({4, 5, m});
  kept.push_back({5, 4, n});
  c.triangles = kept;
}

// Two faces on the same corners facing each other inside the box.
void SheetInside(CombinedSolids& c) {
  c.triangles.push_back({0, 3, 5});
  c.triangles.push_back({0, 5, 3});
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
      {"two slivers back to back", SliversBackToBack, 0},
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
      EXPECT_NEAR(CombinedVolume(c), 1, 1e-9 * (1 + offset));
    }
}

// The top face as a fan about a made point m a millimetre above its middle
// (a low pyramid: m carries shape and stays), with a second made point n
// beside m: farther from it than the tolerance (so the two are not merged),
// a little above the plane of the pyramid's side (6, 4, m), and within the
// tolerance of the lines from m to two of the top's corners (so the faces
// m - n cuts off are thin). Either end of m - n may go as far as the tolerance goes; the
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
      constexpr double lift = 1e-3;
      const uint32_t m = AddPoint(c, Vector{offset + 0.5, offset + 0.5, offset + 1 + lift, 1});
      // From m towards the middle of 4 - 6 (u), and off the side's plane (w).
      const double lu = std::hypot(0.5, lift), lw = std::hypot(lift, 0.5);
      const double u[2] = {-0.5 / lu, -lift / lu}, w[2] = {-lift / lw, 0.5 / lw};  // x, z
      const uint32_t n = AddPoint(c, Vector{offset + 0.5 + 1.2 * tolerance * u[0] + 0.3 * tolerance * w[0], offset + 0.5,
                                            offset + 1 + lift + 1.2 * tolerance * u[1] + 0.3 * tolerance * w[1], 1});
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
      EXPECT_NEAR(std::fabs(CombinedVolume(c)), 1 + lift / 3, 1e-9 * (1 + offset));
    }
}

// Two unit boxes corner to corner, the second's corner 0 beside the first's
// corner 7: within the tolerance, or moved onto it by the assembly's snap
// (its earlier position handed to the stage). The boxes do not meet; made
// one, the two corners are a point with two fans, which the repair parts by
// topology. Each fan's copy must have a position of its own, so a reader
// matching vertices by position sees two closed boxes: the second corner
// back where it was, the first box's corners unmoved. Two corners at one
// position before the merge touch there, and stay so.
TEST(BooleanSimplify, FansPinchedByTheMergeArePartedByPosition) {
  struct Row {
    const char* name;
    double apart;  // in tolerances
    bool snapped;
  };
  const Row rows[] = {
      {"within the tolerance", 0.25, false}, {"moved by the snap", 0.25, true}, {"at one position", 0, false}};
  for (const Row& row : rows)
    for (double offset : {0.0, 1e3, 1e6}) {
      SCOPED_TRACE(testing::Message() << row.name << " at " << offset);
      const double tolerance = kSimplifyUnits * DBL_EPSILON * (offset + 2);
      CombinedSolids c = Box(offset);
      const CombinedSolids second = Box(offset + 1 + row.apart * tolerance);
      for (const Vector& p : second.points) c.points.push_back(p);
      for (const auto& t : second.triangles) c.triangles.push_back({t[0] + 8, t[1] + 8, t[2] + 8});
      const Vector was = c.points[8];
      std::vector<std::pair<uint32_t, Vector>> unsnapped;
      if (row.snapped) {
        unsnapped.emplace_back(8, was);
        c.points[8] = c.points[7];
      }
      ASSERT_TRUE(kwSimplifyCombined(&c, 8, tolerance, unsnapped));
      EXPECT_EQ(c.triangles.size(), 24u);
      EXPECT_NEAR(std::fabs(CombinedVolume(c)), 2, 1e-9 * (1 + offset));
      auto at = RecordsByPosition(c);
      for (uint32_t v = 0; v < 8; ++v) EXPECT_EQ(at.count({c.points[v].x, c.points[v].y, c.points[v].z}), 1u) << v;
      const std::array<double, 3> corner{offset + 1, offset + 1, offset + 1};
      if (row.apart == 0) {
        EXPECT_EQ(at.size(), 15u);
        EXPECT_EQ(at[corner].size(), 2u);
        continue;
      }
      EXPECT_EQ(at.size(), 16u);
      for (const auto& [position, records] : at) EXPECT_EQ(records.size(), 1u) << position[0] << " " << position[1];
      EXPECT_EQ(at.count({was.x, was.y, was.z}), 1u);
    }
}

// Two unit boxes corner to corner on one record, as the assembly leaves a
// point whose crossings it rounded onto one: the repair parts the two fans.
// Where that point was made by the operation (crossings a rounding apart,
// a neck of the exact result), the copy moves a few doubles into its own
// box, so a reader matching vertices by position sees two boxes; where it
// is an operand's vertex (the operands may touch there), both fans keep
// the position.
TEST(BooleanSimplify, FansOfOneRecordArePartedByPositionOnlyWhereTheOperationMadeIt) {
  for (const bool made : {true, false})
    for (double offset : {0.0, 1e3, 1e6}) {
      SCOPED_TRACE(testing::Message() << (made ? "a made point" : "an operand's vertex") << " at " << offset);
      const double tolerance = kSimplifyUnits * DBL_EPSILON * (offset + 2);
      CombinedSolids c = Box(offset);
      const CombinedSolids second = Box(offset + 1);
      // The second box's corner 0 is the first's corner 7; its others follow.
      for (uint32_t v = 1; v < 8; ++v) c.points.push_back(second.points[v]);
      for (const auto& t : second.triangles) c.triangles.push_back({t[0] ? t[0] + 7 : 7, t[1] ? t[1] + 7 : 7, t[2] ? t[2] + 7 : 7});
      ASSERT_TRUE(kwSimplifyCombined(&c, made ? 7 : 8, tolerance));
      EXPECT_EQ(c.triangles.size(), 24u);
      EXPECT_NEAR(std::fabs(CombinedVolume(c)), 2, 1e-9 * (1 + offset));
      auto at = RecordsByPosition(c);
      const std::array<double, 3> corner{offset + 1, offset + 1, offset + 1};
      EXPECT_EQ(at.size(), made ? 16u : 15u);
      EXPECT_EQ(at[corner].size(), made ? 1u : 2u);
      // Every face keeps a normal.
      for (const auto& t : c.triangles) {
        Vector n;
        kwTriangleNormal(&n, &c.points[t[0]], &c.points[t[1]], &c.points[t[2]]);
        EXPECT_GT(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 0.99);
      }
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
      EXPECT_NEAR(CombinedVolume(c), 1, 1e-9 * (1 + offset));
    }
}

}  // namespace

// Two unit boxes on shared records, touching along an edge or at a corner:
// the pairing keeps each box's faces together along the shared edge, and
// the split gives each box copies of its own of the records they share, so
// every edge is used once each way and the boxes share no record. Parts of
// no volume are then looked for: both boxes stay, each its own part.
TEST(BooleanSimplify, PartsTouchingAtAPointOrAlongAnEdgeGetRecordsOfTheirOwn) {
  struct Row {
    const char* name;
    Vector shift;   // of the second box
    bool sharedEdge;  // an edge used by four faces
    size_t sharedRecords;
  };
  const Row rows[] = {{"along an edge", {1, 1, 0, 1}, true, 2}, {"at a corner", {1, 1, 1, 1}, false, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CombinedSolids c = Box(0);
    const CombinedSolids second = Box(0);
    // The second box's corners, on the first box's records where they meet.
    std::vector<uint32_t> record;
    for (const Vector& p : second.points) {
      const Vector q{p.x + row.shift.x, p.y + row.shift.y, p.z + row.shift.z, 1};
      uint32_t found = UINT32_MAX;
      for (uint32_t v = 0; v < 8; ++v)
        if (c.points[v].x == q.x && c.points[v].y == q.y && c.points[v].z == q.z) found = v;
      record.push_back(found != UINT32_MAX ? found : AddPoint(c, q));
    }
    for (const auto& t : second.triangles) c.triangles.push_back({record[t[0]], record[t[1]], record[t[2]]});

    std::vector<uint32_t> partner;
    EXPECT_EQ(kwPairEdgeUses(c, partner), row.sharedEdge);
    ASSERT_EQ(std::count(partner.begin(), partner.end(), kNoPartner), 0);
    for (uint32_t use = 0; use < partner.size(); ++use) ASSERT_EQ(partner[partner[use]], use);
    kwSplitSharedVertices(&c, partner);

    std::map<std::pair<uint32_t, uint32_t>, int> uses;
    for (const auto& t : c.triangles)
      for (int k = 0; k < 3; ++k) ++uses[{t[k], t[(k + 1) % 3]}];
    for (const auto& [edge, count] : uses) {
      EXPECT_EQ(count, 1) << edge.first << " " << edge.second;
      EXPECT_EQ(uses.count({edge.second, edge.first}), 1u) << edge.first << " " << edge.second;
    }
    std::vector<uint32_t> firstBox, secondBox;
    for (size_t f = 0; f < c.triangles.size(); ++f)
      for (uint32_t v : c.triangles[f]) (f < 12 ? firstBox : secondBox).push_back(v);
    for (uint32_t v : secondBox) EXPECT_EQ(std::count(firstBox.begin(), firstBox.end(), v), 0) << v;
    size_t twice = 0;
    for (const auto& [position, records] : RecordsByPosition(c)) twice += records.size() == 2 ? 1 : 0;
    EXPECT_EQ(twice, row.sharedRecords);

    kwPairEdgeUses(c, partner);
    kwDropPartsOfNoVolume(&c, partner);
    EXPECT_EQ(c.triangles.size(), 24u);
    EXPECT_NEAR(CombinedVolume(c), 2, 1e-12);
  }
}
