// Windows cut one by one into a wall kept as read: once the wall's body came
// out of an operation, each cut simplifies only about the faces it reached.
// After every cut the result must be the surface the same chain gives with
// every face simplified: the same read form bit for bit, the same triangles
// by position, the same records at each position, closed by record and by
// position, the same volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

// The faces by the positions of their corners, each started at its least
// corner (its way round kept), sorted.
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

// How many records each position has.
std::map<Position, int> recordsPerPosition(const SolidMesh& m) {
  std::map<Position, int> out;
  for (uint32_t v = 0; v < m.points.size(); ++v) ++out[at(m, v)];
  return out;
}

// Every edge used once each way, by record and by position: the uses one
// way and the other of each edge, and no edge used twice the same way.
template <class Key>
::testing::AssertionResult closedBy(const SolidMesh& m, Key key, const char* by) {
  std::map<std::pair<decltype(key(0)), decltype(key(0))>, int> uses;
  for (const auto& f : m.faces)
    for (int k = 0; k < 3; ++k) ++uses[{key(f[k]), key(f[(k + 1) % 3])}];
  for (const auto& [edge, n] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    if (n != 1 || back == uses.end() || back->second != 1)
      return ::testing::AssertionFailure() << "an edge used " << n << " times one way, by " << by;
  }
  return ::testing::AssertionSuccess();
}

double volumeOf(const SolidMesh& m) {
  CombinedSolids c;
  c.points = m.points;
  c.triangles = m.faces;
  return CombinedVolume(c);
}

struct Box {
  double x0, y0, z0, x1, y1, z1;
};

constexpr double kLength = 30, kThickness = 0.3, kHeight = 3;

// Forty windows at varied spacing: through the wall and flush with its
// faces, some flush with the one before (the holes become one), one a
// double past the one before, some through the wall's ends and its top.
std::vector<Box> windows() {
  std::vector<Box> out;
  double x = 0.35;
  for (int i = 0; i < 40; ++i) {
    const double width = 0.3 + 0.05 * (i % 4);
    const bool flush = i % 2 == 1;  // y flush with the wall's faces
    const double y0 = flush ? 0 : -0.1, y1 = flush ? kThickness : kThickness + 0.1;
    double z0 = 0.9 + 0.1 * (i % 3), z1 = 2.1;
    if (i % 9 == 4) z1 = kHeight;        // flush with the top
    if (i % 9 == 7) z1 = kHeight + 0.5;  // a notch through the top
    out.push_back({x, y0, z0, x + width, y1, z1});
    const double end = x + width;
    if (i % 7 == 2)
      x = end;  // the next flush with this one
    else if (i == 20)
      x = std::nextafter(end, HUGE_VAL);  // a double past this one
    else
      x = end + 0.2 + 0.1 * (i % 5);
  }
  // Through each end of the wall.
  out.push_back({-0.2, -0.1, 1.0, 0.2, kThickness + 0.1, 2.0});
  out.push_back({kLength - 0.25, 0, 0.4, kLength, kThickness, 1.1});
  out.push_back({kLength - 0.1, -0.1, 2.0, kLength + 0.3, kThickness + 0.1, 2.5});
  return out;
}

struct Placement {
  const char* name;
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

// Switches simplifying only about the cut back on however a test ends.
struct AboutTheCut {
  explicit AboutTheCut(bool allowed) { kwSimplifyOnlyAboutTheCut(allowed); }
  ~AboutTheCut() { kwSimplifyOnlyAboutTheCut(true); }
};

// Switches leaving far corners as they are (kwFreezeFarCorners) on or off
// for a test, and off again however it ends.
struct FarCorners {
  explicit FarCorners(bool frozen) { kwFreezeFarCorners(frozen); }
  ~FarCorners() { kwFreezeFarCorners(false); }
};

// The tests run with far corners left as they are and not.
std::string frozenOrNot(bool frozen) { return frozen ? "_far_corners_frozen" : ""; }

// body - cutter from the read form, simplified about the cut or everywhere;
// `aboutTheCut` says which way it went.
bool cut(const SolidMesh& body, const Solid* cutter, bool allowed, SolidMesh* out, bool* aboutTheCut) {
  AboutTheCut switched(allowed);
  const bool made = kwSubtractFromRead(body, cutter, out);
  *aboutTheCut = kwLastSimplifiedOnlyAboutTheCut();
  return made;
}

// The two read forms bit for bit: a later cut on either numbers its points
// alike, so the chains stay alike however ties are broken.
bool sameReadForm(const SolidMesh& a, const SolidMesh& b) {
  return a.faces == b.faces && a.points.size() == b.points.size() &&
         std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(Vector)) == 0 &&
         std::memcmp(&a.bounds, &b.bounds, sizeof(Bounds)) == 0;
}

void expectSameSurface(const SolidMesh& local, const SolidMesh& everywhere) {
  EXPECT_TRUE(sameReadForm(local, everywhere)) << "the read forms differ";
  EXPECT_TRUE(trianglesByPosition(local) == trianglesByPosition(everywhere)) << "the triangles differ";
  EXPECT_TRUE(recordsPerPosition(local) == recordsPerPosition(everywhere)) << "the records at a position differ";
  EXPECT_TRUE(closedBy(local, [](uint32_t v) { return v; }, "record"));
  // By position as the whole simplification leaves it: a turned wall far
  // out can keep an edge used twice by position where a window meets the
  // top at a hole's side, either way.
  EXPECT_EQ(closedBy(local, [&](uint32_t v) { return at(local, v); }, "position"),
            closedBy(everywhere, [&](uint32_t v) { return at(everywhere, v); }, "position"));
  const double v = volumeOf(everywhere);
  EXPECT_NEAR(volumeOf(local), v, 1e-12 * (1 + std::fabs(v)));
}

// body - cutter simplifies every face, allowed to keep to the cut or not,
// and gives one surface either way.
void expectSimplifiedEverywhere(const SolidMesh& body, const Solid* cutter) {
  SolidMesh allowed, everywhere;
  bool aboutTheCut = true, never = true;
  ASSERT_TRUE(cut(body, cutter, true, &allowed, &aboutTheCut));
  ASSERT_TRUE(cut(body, cutter, false, &everywhere, &never));
  EXPECT_FALSE(aboutTheCut);
  EXPECT_FALSE(never);
  expectSameSurface(allowed, everywhere);
}

// The combination's read form is the same whether or not it says how many
// of its first faces are out of the cut's reach: those it says are, and the
// read form lists the faces out of reach first either way.
void expectReadAlikeWithoutTheKnownFaces(const SolidMesh& body, const Solid* cutter) {
  CombinedSolids c;
  ASSERT_TRUE(kwCombineSolids(body, cutter, 1, 1, 0, -1, &c));
  ASSERT_LE(c.outOfReachFirst, c.triangles.size());
  for (size_t t = 0; t < c.outOfReachFirst; ++t)
    ASSERT_TRUE(kwOutOfReach(c.triangles[t], c.reached)) << "face " << t;
  SolidMesh known, asked;
  kwReadCombination(c, &known);
  c.outOfReachFirst = 0;
  kwReadCombination(c, &asked);
  EXPECT_TRUE(known.faces == asked.faces);
  ASSERT_EQ(known.points.size(), asked.points.size());
  for (size_t v = 0; v < known.points.size(); ++v)
    ASSERT_TRUE(std::memcmp(&known.points[v], &asked.points[v], sizeof(Vector)) == 0) << "point " << v;
  EXPECT_TRUE(std::memcmp(&known.bounds, &asked.bounds, sizeof(Bounds)) == 0);
}

class BooleanRegion : public ::testing::TestWithParam<std::tuple<Placement, bool>> {};

TEST_P(BooleanRegion, WindowAfterWindowGivesTheSurfaceOfTheCutSimplifiedEverywhere) {
  const auto& [p, frozen] = GetParam();
  const FarCorners switched(frozen);
  SolidPtr wall(placed({0, 0, 0, kLength, kThickness, kHeight}, p));
  SolidMesh local, everywhere;
  kwReadSolidMesh(wall.s, &local);
  everywhere = local;
  int cutsAboutTheCut = 0, cuts = 0;
  for (const Box& w : windows()) {
    SCOPED_TRACE("window " + std::to_string(cuts));
    SolidPtr cutter(placed(w, p));
    SolidMesh nextLocal, nextEverywhere;
    bool aboutTheCut = false, never = false;
    ASSERT_TRUE(cut(local, cutter.s, true, &nextLocal, &aboutTheCut));
    ASSERT_TRUE(cut(everywhere, cutter.s, false, &nextEverywhere, &never));
    EXPECT_FALSE(never);
    // A wall read from a solid is not known to be simplified.
    // Only about the cut where the wall came out of an operation (not read
    // from a solid) with no two records at one position, and the window
    // lies within its reach (the tolerance the same).
    auto largest = [](const Bounds& b) {
      return std::max({std::fabs(b.minimum.x), std::fabs(b.minimum.y), std::fabs(b.minimum.z),
                       std::fabs(b.maximum.x), std::fabs(b.maximum.y), std::fabs(b.maximum.z)});
    };
    const bool within = largest(cutter->bounds) <= largest(local.bounds);
    if (local.simplifiedAt > 0 && within) EXPECT_TRUE(aboutTheCut);
    if (cuts == 0 || !within) EXPECT_FALSE(aboutTheCut);
    cutsAboutTheCut += aboutTheCut;
    if (aboutTheCut) expectReadAlikeWithoutTheKnownFaces(local, cutter.s);
    ++cuts;
    expectSameSurface(nextLocal, nextEverywhere);
    if (::testing::Test::HasFailure()) return;
    local = std::move(nextLocal);
    everywhere = std::move(nextEverywhere);
  }
  // Most cuts compared the two ways.
  EXPECT_GT(2 * cutsAboutTheCut, cuts);
}

INSTANTIATE_TEST_SUITE_P(Walls, BooleanRegion,
                         ::testing::Combine(::testing::Values(Placement{"at_the_origin", 0, 0},
                                                              Placement{"turned", 0.3, 0},
                                                              Placement{"turned_at_1e3", 1.1, 1e3},
                                                              Placement{"at_1e6", 0, 1e6},
                                                              Placement{"turned_at_1e6", 0.7, 1e6}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + frozenOrNot(std::get<1>(info.param));
                         });

// Cuts after which the next one simplifies every face, with the same result
// either way: a cutter far larger than the wall (a bar reaching a thousand
// times past it) makes the operation's tolerance larger than the wall's,
// whose faces are then not known to be clean at it; two windows meeting at
// an edge leave the wall's body pinched along it (two records at each
// position there).
struct FallBack {
  const char* name;
  std::vector<Box> windows;
  Box cutter;
};

class BooleanRegionFallsBack : public ::testing::TestWithParam<FallBack> {};

TEST_P(BooleanRegionFallsBack, TheNextCutSimplifiesEveryFace) {
  const Placement p{"at_the_origin", 0, 0};
  SolidPtr wall(placed({0, 0, 0, kLength, kThickness, kHeight}, p));
  SolidMesh body, next;
  kwReadSolidMesh(wall.s, &body);
  for (const Box& w : GetParam().windows) {
    SolidPtr window(placed(w, p));
    bool aboutTheCut = false;
    ASSERT_TRUE(cut(body, window.s, true, &next, &aboutTheCut));
    std::swap(body, next);
  }
  SolidPtr cutter(placed(GetParam().cutter, p));
  expectSimplifiedEverywhere(body, cutter.s);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, BooleanRegionFallsBack,
    ::testing::Values(FallBack{"a_growing_tolerance",
                               {{1, -0.1, 1, 2, kThickness + 0.1, 2}, {4, -0.1, 1, 5, kThickness + 0.1, 2}},
                               {kLength - 1, -0.1, 2.5, 3e4, kThickness + 0.1, 2.7}},
                      FallBack{"a_wall_pinched_along_an_edge",
                               {{1, -0.1, 1, 2, kThickness + 0.1, 2}, {2, -0.1, 2, 3, kThickness + 0.1, 2.5}},
                               {5, -0.1, 1, 6, kThickness + 0.1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A wall whose windows are all flush with both its sides: its long side
// faces are fans from the wall's end corners to every window, so one more
// cut anywhere reaches faces that share a corner with many others. Cut once
// more about those fans, simplified only about the cut, it gives the surface
// of the cut simplified everywhere.
struct OneMore {
  const char* name;
  Box cutter;
};

constexpr int kFlushWindows = 22;
constexpr double kFlushStep = 1.25;
// The k-th window, flush with both sides of the wall.
Box flushWindow(int k) { return {0.25 + kFlushStep * k, 0, 0.9, 1.25 + kFlushStep * k, kThickness, 2.1}; }

class BooleanRegionOneMore : public ::testing::TestWithParam<std::tuple<OneMore, Placement, bool>> {};

TEST_P(BooleanRegionOneMore, GivesTheSurfaceOfTheCutSimplifiedEverywhere) {
  const auto& [c, p, frozen] = GetParam();
  const FarCorners switched(frozen);
  SolidPtr wall(placed({0, 0, 0, kLength, kThickness, kHeight}, p));
  SolidMesh body, next;
  kwReadSolidMesh(wall.s, &body);
  for (int k = 0; k < kFlushWindows; ++k) {
    SolidPtr window(placed(flushWindow(k), p));
    bool aboutTheCut = false;
    ASSERT_TRUE(cut(body, window.s, true, &next, &aboutTheCut));
    std::swap(body, next);
  }
  SolidPtr cutter(placed(c.cutter, p));
  SolidMesh local, everywhere;
  bool aboutTheCut = false, never = true;
  ASSERT_TRUE(cut(body, cutter.s, true, &local, &aboutTheCut));
  ASSERT_TRUE(cut(body, cutter.s, false, &everywhere, &never));
  EXPECT_TRUE(aboutTheCut);
  EXPECT_FALSE(never);
  expectSameSurface(local, everywhere);
}

const OneMore kOneMore[] = {
    // Past the last window, towards the far end corners.
    {"at_the_end", flushWindow(kFlushWindows)},
    // In the gap between two windows in the middle, flush with the sides.
    {"in_the_middle", {0.25 + kFlushStep * 10 + 1.05, 0, 0.5, 0.25 + kFlushStep * 10 + 1.2, kThickness, 2.5}},
    // Between the wall's end and the first window, a hair from the end
    // corners' fans.
    {"next_to_a_corner", {0.02, 0, 0.02, 0.2, kThickness, 1.5}},
    // Through the wall's end, taking its corners' edge with it.
    {"through_the_end", {-0.1, -0.1, 2.5, 0.1, kThickness + 0.1, kHeight + 0.1}},
    // Across the top of one window and the wall's top face.
    {"through_the_top", {0.25 + kFlushStep * 8 + 0.3, -0.1, 1.8, 0.25 + kFlushStep * 8 + 0.7, kThickness + 0.1, kHeight}},
};

INSTANTIATE_TEST_SUITE_P(Cuts, BooleanRegionOneMore,
                         ::testing::Combine(::testing::ValuesIn(kOneMore),
                                            ::testing::Values(Placement{"at_the_origin", 0, 0},
                                                              Placement{"turned_at_1e3", 0.7, 1e3}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
                                  frozenOrNot(std::get<2>(info.param));
                         });

}  // namespace
