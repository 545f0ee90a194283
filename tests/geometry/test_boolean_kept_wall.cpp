// A wall kept as read with many windows flush with its sides: its long side
// faces are fans from the wall's end corners to every window, so a new
// window cut anywhere reaches faces that share a corner with hundreds of
// others. Simplified only about the cut, the result must be the surface the
// same cut gives with every face simplified: the same triangles by
// position, the same records at each position, closed, the same volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_combined_support.h"
#include "tests/geometry/test_solid_support.h"

namespace {

using Position = std::tuple<double, double, double>;
using Triangle = std::array<Position, 3>;

Position at(const SolidMesh& m, uint32_t v) { return {m.points[v].x, m.points[v].y, m.points[v].z}; }

// Each face by its corners' positions, started at its least corner, sorted.
std::vector<Triangle> trianglesByPosition(const SolidMesh& m) {
  std::vector<Triangle> out;
  for (const auto& f : m.faces) {
    Triangle t{at(m, f[0]), at(m, f[1]), at(m, f[2])};
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::map<Position, int> recordsPerPosition(const SolidMesh& m) {
  std::map<Position, int> out;
  for (uint32_t v = 0; v < m.points.size(); ++v) ++out[at(m, v)];
  return out;
}

// Every edge used once each way by record.
bool closedByRecord(const SolidMesh& m) {
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  for (const auto& f : m.faces)
    for (int k = 0; k < 3; ++k) ++uses[{f[k], f[(k + 1) % 3]}];
  for (const auto& [edge, n] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    if (n != 1 || back == uses.end() || back->second != 1) return false;
  }
  return true;
}

double volumeOf(const SolidMesh& m) {
  CombinedSolids c;
  c.points = m.points;
  c.triangles = m.faces;
  return CombinedVolume(c);
}

constexpr int kWindows = 60;
constexpr double kStep = 1.25, kThickness = 0.3, kHeight = 3;
constexpr double kLength = kStep * (kWindows + 2);

struct Box {
  double x0, y0, z0, x1, y1, z1;
};

struct Placement {
  double turn;    // about the vertical, in radians
  double offset;  // along x and y
};

Solid* placed(const Box& b, const Placement& p) {
  Solid* s = kwNewBox(b.x1 - b.x0, b.y1 - b.y0, b.z1 - b.z0, 0);
  kwTranslateSolid(s, b.x0, b.y0, b.z0);
  if (p.turn != 0) {
    Matrix turn;
    kwRotationMatrix(&turn, 0, 0, p.turn);
    kwTransformSolid(s, &turn);
  }
  kwTranslateSolid(s, p.offset, p.offset, 0);
  return s;
}

// The k-th window, flush with both sides of the wall.
Box window(int k) { return {0.25 + kStep * k, 0, 0.9, 1.25 + kStep * k, kThickness, 2.1}; }

struct AboutTheCut {
  explicit AboutTheCut(bool allowed) { kwSimplifyOnlyAboutTheCut(allowed); }
  ~AboutTheCut() { kwSimplifyOnlyAboutTheCut(true); }
};

struct Cut {
  const char* name;
  Box cutter;
};

class KeptWall : public ::testing::TestWithParam<std::tuple<Cut, Placement>> {
 protected:
  // The wall with kWindows windows put in one by one, kept as read.
  static const SolidMesh& wall(const Placement& p) {
    static std::map<std::pair<double, double>, SolidMesh> walls;
    auto [it, added] = walls.try_emplace({p.turn, p.offset});
    if (added) {
      SolidPtr body(placed({0, 0, 0, kLength, kThickness, kHeight}, p));
      SolidMesh read, next;
      kwReadSolidMesh(body.s, &read);
      for (int k = 0; k < kWindows; ++k) {
        SolidPtr hole(placed(window(k), p));
        EXPECT_TRUE(kwSubtractFromRead(read, hole.s, &next));
        std::swap(read, next);
      }
      it->second = std::move(read);
    }
    return it->second;
  }
};

TEST_P(KeptWall, OneMoreWindowGivesTheSurfaceOfTheCutSimplifiedEverywhere) {
  const auto& [c, p] = GetParam();
  const SolidMesh& body = wall(p);
  ASSERT_GT(body.simplifiedAt, 0);
  SolidPtr cutter(placed(c.cutter, p));
  SolidMesh local, everywhere;
  {
    AboutTheCut allowed(true);
    ASSERT_TRUE(kwSubtractFromRead(body, cutter.s, &local));
    EXPECT_TRUE(kwLastSimplifiedOnlyAboutTheCut());
  }
  {
    AboutTheCut never(false);
    ASSERT_TRUE(kwSubtractFromRead(body, cutter.s, &everywhere));
    EXPECT_FALSE(kwLastSimplifiedOnlyAboutTheCut());
  }
  EXPECT_TRUE(closedByRecord(local));
  EXPECT_TRUE(trianglesByPosition(local) == trianglesByPosition(everywhere)) << "the triangles differ";
  EXPECT_TRUE(recordsPerPosition(local) == recordsPerPosition(everywhere)) << "the records at a position differ";
  const double v = volumeOf(everywhere);
  EXPECT_NEAR(volumeOf(local), v, 1e-12 * (1 + std::fabs(v)));
  // The window took out the wall's volume it meets, but for the holes.
  auto common = [](const Box& a, const Box& b) {
    const double x = std::min(a.x1, b.x1) - std::max(a.x0, b.x0), y = std::min(a.y1, b.y1) - std::max(a.y0, b.y0),
                 z = std::min(a.z1, b.z1) - std::max(a.z0, b.z0);
    return x > 0 && y > 0 && z > 0 ? x * y * z : 0.0;
  };
  double inside = common(c.cutter, {0, 0, 0, kLength, kThickness, kHeight});
  for (int k = 0; k < kWindows; ++k) inside -= common(c.cutter, window(k));
  EXPECT_NEAR(volumeOf(body) - v, inside, 1e-9 * kLength * kThickness * kHeight);
}

const Cut kCuts[] = {
    // Past the last window, towards the far end corners.
    {"at_the_end", window(kWindows)},
    // In the gap between two windows in the middle, flush with the sides.
    {"in_the_middle", {0.25 + kStep * 30 + 1.05, 0, 0.5, 0.25 + kStep * 30 + 1.2, kThickness, 2.5}},
    // Between the wall's end and the first window, a hair from the end
    // corners' fans.
    {"next_to_a_corner", {0.02, 0, 0.02, 0.2, kThickness, 1.5}},
    // Through the wall's end, taking its corners' edge with it.
    {"through_the_end", {-0.1, -0.1, 2.5, 0.1, kThickness + 0.1, kHeight + 0.1}},
    // Across the top of one window and the wall's top face.
    {"through_the_top", {0.25 + kStep * 20 + 0.3, -0.1, 1.8, 0.25 + kStep * 20 + 0.7, kThickness + 0.1, kHeight}},
};

INSTANTIATE_TEST_SUITE_P(Cuts, KeptWall,
                         ::testing::Combine(::testing::ValuesIn(kCuts),
                                            ::testing::Values(Placement{0, 0}, Placement{0.7, 1e3})),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param).offset == 0 ? "" : "_turned_at_1e3");
                         });

}  // namespace
