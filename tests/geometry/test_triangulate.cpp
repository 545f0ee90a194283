// The triangulator of planar loops: on every face of a table (valid polygons
// with holes, and the degenerate ones rounding makes: needles, repeated
// places, loops crossing by 1e-12) the triangles' edges must be the loops'
// edges once each in their direction and every other edge once each way, no
// vertex left out or made up; where the face is valid the triangles must also
// cover it once, none turned over, and where only rounding made it invalid
// they may overlap by no more than the rounding did.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/sweep.h"
#include "geometry/triangulate.h"
#include "tests/geometry/test_polyline_support.h"
#include "tests/geometry/test_solid_support.h"

namespace {

using Loops = std::vector<std::vector<uint32_t>>;
using Triangles = std::vector<std::array<uint32_t, 3>>;

// A face under construction in the plane z = 0, normal +z.
struct LoopFace {
  std::string name;
  std::vector<Vector> points;
  Loops loops;
  Vector normal{0, 0, 1, 0};
  // Over-covered area allowed: 0 for a valid face (the triangles cover it
  // once; flat ones are allowed), about the rounding for one that rounding
  // made invalid, the least possible for one that no triangles can cover
  // once.
  double overlap = 0;
  // The number of triangles the face needs, where a test depends on it: a
  // face cut into regions that meet at points needs two fewer per region
  // more than one cycle through those points would take.
  int triangles = -1;

  uint32_t point(double x, double y) {
    points.push_back(Vector{x, y, 0, 1});
    return static_cast<uint32_t>(points.size() - 1);
  }
  // A loop through new points, in the order given.
  LoopFace& loop(const Points& ring) {
    std::vector<uint32_t> l;
    for (auto [x, y] : ring) l.push_back(point(x, y));
    loops.push_back(l);
    return *this;
  }
  LoopFace& loopOf(const std::vector<uint32_t>& indices) {
    loops.push_back(indices);
    return *this;
  }
};

Points reversed(Points p) { return Points(p.rbegin(), p.rend()); }
Points square(double x0, double y0, double x1, double y1) { return Rectangle(x0, y0, x1, y1); }

Points circle(double cx, double cy, double r, int n, double noise = 0, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(1 - noise, 1 + noise);
  Points p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kwPi * i / n, radius = r * (noise > 0 ? jitter(random) : 1);
    p.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return p;
}

Points star(double r, double inner, int tips) {
  Points p;
  for (int i = 0; i < 2 * tips; ++i) {
    const double a = kwPi * i / tips, radius = i % 2 ? inner : r;
    p.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  return p;
}

// Twice the signed area of a, b, c about the unit normal n.
double twiceArea(const Vector& a, const Vector& b, const Vector& c, const Vector& n) {
  Vector u, v, w;
  kwSubtractVectors(&u, &b, &a);
  kwSubtractVectors(&v, &c, &a);
  kwCrossVectors(&w, &u, &v);
  return kwDotVectors(&w, &n);
}

// The guarantees on the triangles of a face, and that they cover it once
// (none turned over, their areas summing to the loops') but for the overlap
// the face allows.
::testing::AssertionResult Triangulates(const LoopFace& f, const Triangles& triangles) {
  std::set<uint32_t> used, looped;
  std::map<std::pair<uint32_t, uint32_t>, int> edges, loopEdges;
  for (const auto& loop : f.loops)
    for (size_t i = 0; i < loop.size(); ++i) {
      looped.insert(loop[i]);
      ++loopEdges[{loop[i], loop[(i + 1) % loop.size()]}];
    }
  for (const auto& t : triangles)
    for (int k = 0; k < 3; ++k) {
      used.insert(t[k]);
      ++edges[{t[k], t[(k + 1) % 3]}];
      if (!looped.count(t[k])) return ::testing::AssertionFailure() << "vertex " << t[k] << " made up";
    }
  if (used != looped) return ::testing::AssertionFailure() << "a loop vertex is left out";
  if (f.triangles >= 0 && triangles.size() != static_cast<size_t>(f.triangles))
    return ::testing::AssertionFailure() << triangles.size() << " triangles for " << f.triangles;
  auto count = [](const auto& map, std::pair<uint32_t, uint32_t> key) {
    auto found = map.find(key);
    return found == map.end() ? 0 : found->second;
  };
  for (const auto& [edge, n] : edges) {
    const std::pair<uint32_t, uint32_t> back{edge.second, edge.first};
    const bool onLoop = count(loopEdges, edge) || count(loopEdges, back);
    const int wanted = onLoop ? count(loopEdges, edge) : 1;
    if (n != wanted || (!onLoop && count(edges, back) != 1))
      return ::testing::AssertionFailure() << "edge " << edge.first << "-" << edge.second << " used " << n
                                           << " times, its reverse " << count(edges, back);
  }
  for (const auto& [edge, n] : loopEdges)
    if (count(edges, edge) != n)
      return ::testing::AssertionFailure() << "loop edge " << edge.first << "-" << edge.second << " missing";

  Vector n;
  kwNormaliseVector(&n, &f.normal);
  const Vector& o = f.points[f.loops[0][0]];
  double loopsArea = 0, signedSum = 0, absoluteSum = 0, scale = 0;
  for (const auto& loop : f.loops)
    for (size_t i = 0; i < loop.size(); ++i) {
      loopsArea += twiceArea(o, f.points[loop[i]], f.points[loop[(i + 1) % loop.size()]], n) / 2;
      scale = std::max(scale, kwDistance(&o, &f.points[loop[i]]));
    }
  for (const auto& t : triangles) {
    const double a = twiceArea(f.points[t[0]], f.points[t[1]], f.points[t[2]], n) / 2;
    signedSum += a;
    absoluteSum += std::fabs(a);
  }
  const double tolerance = 1e-9 * scale * scale + 1e-12;
  if (std::fabs(signedSum - loopsArea) > tolerance)
    return ::testing::AssertionFailure() << "area " << signedSum << " for loops of " << loopsArea;
  if (absoluteSum - std::fabs(loopsArea) > tolerance + f.overlap)
    return ::testing::AssertionFailure() << "triangles overlap: " << absoluteSum << " covered for " << loopsArea;
  return ::testing::AssertionSuccess();
}

// A new face of the table, named.
LoopFace& addFace(std::vector<LoopFace>& table, const std::string& name) {
  table.push_back(LoopFace{});
  table.back().name = name;
  return table.back();
}

std::vector<LoopFace> faces() {
  std::vector<LoopFace> table;
  auto add = [&](const std::string& name) -> LoopFace& { return addFace(table, name); };
  add("triangle").loop({{0, 0}, {1, 0}, {0, 1}});
  add("convex").loop(circle(0, 0, 1, 12));
  {
    Points comb{{0, 0}, {20, 0}, {20, 3}};
    for (int k = 9; k >= 0; --k) {
      comb.push_back({2.0 * k + 1.5, 3});
      comb.push_back({2.0 * k + 1, 1});
      comb.push_back({2.0 * k + 0.5, 3});
    }
    comb.push_back({0, 3});
    add("concave comb").loop(comb);
  }
  {
    // A strip wound three times round the centre.
    Points outside, inside;
    for (int i = 0; i <= 300; ++i) {
      const double a = 6 * kwPi * i / 300, r = 1 + 0.5 * a;
      outside.push_back({(r + 0.4) * std::cos(a), (r + 0.4) * std::sin(a)});
      inside.push_back({r * std::cos(a), r * std::sin(a)});
    }
    add("spiral").loop([&] {
      Points p = inside;
      for (auto it = outside.rbegin(); it != outside.rend(); ++it) p.push_back(*it);
      return reversed(p);
    }());
  }
  add("star").loop(star(10, 3, 40));
  {
    LoopFace& f = add("several holes, listed first");
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) f.loop(reversed(square(1 + 3 * i, 1 + 3 * j, 2 + 3 * i, 2 + 3 * j)));
    f.loop(reversed(circle(6.5, 6.5, 0.3, 7)));
    f.loop(square(0, 0, 10, 10));
  }
  add("island in a hole").loop(square(0, 0, 10, 10)).loop(reversed(square(2, 2, 8, 8))).loop(square(4, 4, 6, 6));
  {
    LoopFace& f = add("hole touching the boundary at a shared vertex");
    f.loop(square(0, 0, 4, 4));
    const uint32_t corner = f.loops[0][0];
    f.loopOf({corner, f.point(1, 2), f.point(2, 1)});
  }
  {
    LoopFace& f = add("hole touching the boundary at a vertex of the same place");
    f.loop(square(0, 0, 4, 4)).loop({{0, 0}, {1, 2}, {2, 1}});
  }
  {
    // The hole cuts the square into a left and a right region that meet at
    // the two shared vertices: each region is a pentagon of three triangles,
    // and each use of a shared vertex keeps its own fan (one cycle through
    // both would take two triangles more, of no area or overlapping).
    LoopFace& f = add("hole touching the boundary at two shared vertices");
    const uint32_t bottom = f.point(2, 0), top = f.point(2, 4);
    f.loopOf({f.point(0, 0), bottom, f.point(4, 0), f.point(4, 4), top, f.point(0, 4)});
    f.loopOf({bottom, f.point(1, 2), top, f.point(3, 2)});
    f.triangles = 6;
  }
  {
    LoopFace& f = add("two holes sharing a vertex");
    f.loop(square(0, 0, 6, 6));
    const uint32_t middle = f.point(3, 3);
    f.loopOf({middle, f.point(2, 1), f.point(1, 2)});
    f.loopOf({middle, f.point(4, 5), f.point(5, 4)});
  }
  {
    Points runs;  // five points on every side of a square
    for (int side = 0; side < 4; ++side)
      for (int k = 0; k < 5; ++k) {
        const double t = k / 5.0;
        const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        runs.push_back({corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                        corners[side][1] + t * (corners[side + 1][1] - corners[side][1])});
      }
    add("collinear runs").loop(runs).loop(reversed({{0.2, 0.2}, {0.4, 0.2}, {0.6, 0.2}, {0.6, 0.4}, {0.2, 0.4}}));
  }
  {
    LoopFace& f = add("a hole's edge along the boundary's edge");
    f.loop({{0, 0}, {2, 0}, {2, 2}, {0, 2}}).loop(reversed({{2, 0.5}, {2, 1.5}, {1, 1}}));
  }
  {
    LoopFace& f = add("zero-area needle loop");
    f.loop({{0, 0}, {1, 0}, {2, 0}, {1, 0}});
  }
  {
    LoopFace& f = add("needle inside a square");
    f.loop(square(0, 0, 4, 4)).loop({{1, 1}, {2, 2}, {3, 3}, {2, 2}});
  }
  {
    LoopFace& f = add("two loops overlapping by 1e-12");
    f.overlap = 1e-9;
    f.loop(square(0, 0, 1, 1)).loop(square(1 - 1e-12, 0, 2, 1));
  }
  {
    LoopFace& f = add("hole crossing its boundary by 1e-12");
    f.overlap = 1e-9;
    f.loop(square(0, 0, 4, 4)).loop(reversed(square(1, -1e-12, 2, 1)));
  }
  {
    LoopFace& f = add("hole outside its boundary");
    f.overlap = 2;  // its own area twice, the least any triangles can do
    f.loop(square(0, 0, 4, 4)).loop(reversed(square(4 + 1e-12, 1, 5, 2)));
  }
  {
    LoopFace& f = add("thin hole just outside its boundary");
    f.overlap = 1e-9;
    f.loop(square(0, 0, 4, 4)).loop({{1, -1e-12}, {2, -1e-12}, {1.5, -3e-12}});
  }
  {
    LoopFace& f = add("repeated places in a row");
    f.loop({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}, {0, 1}});
  }
  {
    LoopFace& f = add("outline touching itself");  // two triangles meeting at (1, 1)
    f.loop({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}});
  }
  {
    LoopFace& f = add("loop through one vertex twice");
    f.loop({{0, 0}, {4, 0}, {4, 4}});
    const uint32_t pinch = f.loops[0][2];
    f.loops[0] = {f.loops[0][0], f.loops[0][1], pinch, f.point(2, 4), f.point(0, 4), pinch};
  }
  {
    LoopFace& f = add("bow tie crossing itself");
    f.overlap = 4;  // the least with no vertex where it crosses
    f.loop({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
  }
  {
    LoopFace& f = add("given clockwise about its normal");
    f.loop(reversed(square(0, 0, 2, 1))).loop(square(0.5, 0.25, 1, 0.75));
  }
  add("noisy circle with holes")
      .loop(circle(0, 0, 10, 500, 0.05))
      .loop(reversed(circle(-4, 0, 2, 60, 0.1, 2)))
      .loop(reversed(circle(4, 0, 2, 60, 0.1, 3)))
      .loop(reversed(circle(0, 5, 1, 30, 0.1, 4)));
  return table;
}

// The face turned about an oblique axis and moved far from the origin, its
// normal turned with it.
LoopFace placed(LoopFace f) {
  Matrix m, step;
  kwRotationMatrix(&m, 0.7, -0.4, 1.9);
  kwTranslationMatrix(&step, 3e5, -2e5, 1e5);
  kwMultiplyMatrices(&m, &m, &step);
  for (Vector& p : f.points) kwTransformVector(&p, &m);
  Vector origin{0, 0, 0, 1}, tip = f.normal;
  tip.w = 1;
  kwTransformVector(&origin, &m);
  kwTransformVector(&tip, &m);
  kwSubtractVectors(&f.normal, &tip, &origin);
  f.name += ", turned and far";
  return f;
}

}  // namespace

TEST(Triangulate, TableOfFaces) {
  for (const LoopFace& flat : faces())
    for (const LoopFace& f : {flat, placed(flat)}) {
      Triangles triangles;
      ASSERT_TRUE(kwTriangulateLoops(f.points.data(), f.points.size(), f.loops, f.normal, &triangles)) << f.name;
      EXPECT_TRUE(Triangulates(f, triangles)) << f.name;
    }
}

// Faces with many holes, as the front of a wall with many windows: besides
// the guarantees and the cover, no triangle may lie in line (the holes' edges
// and the bridges between them run along common lines, where a careless
// order of cuts leaves flat triangles).
std::vector<LoopFace> facesWithManyHoles() {
  std::vector<LoopFace> table;
  auto add = [&](const std::string& name) -> LoopFace& { return addFace(table, name); };
  // A rectangle with unit square holes one apart, `columns` by `rows`.
  auto squareHoles = [&](const std::string& name, int columns, int rows) {
    LoopFace& f = add(name);
    f.loop(square(0, 0, 2.0 * columns + 1, 2.0 * rows + 1));
    for (int k = 0; k < columns * rows; ++k) {
      const double x = 1 + 2.0 * (k % columns), y = 1 + 2.0 * (k / columns);
      f.loop(reversed(square(x, y, x + 1, y + 1)));
    }
  };
  squareHoles("wall with 200 windows in a row", 200, 1);
  squareHoles("grid of 20 by 20 square holes", 20, 20);
  {
    LoopFace& f = add("plate with 100 round holes");
    f.loop(square(0, 0, 30, 30));
    for (int k = 0; k < 100; ++k) f.loop(reversed(circle(1.5 + 3 * (k % 10), 1.5 + 3 * (k / 10), 1, 16)));
  }
  {
    // Each hole a triangle whose lowest corner is a vertex of the outline.
    LoopFace& f = add("60 holes touching the outline at a point");
    std::vector<uint32_t> outline{f.point(0, 0)};
    std::vector<uint32_t> touching;
    for (int k = 0; k < 60; ++k) touching.push_back(outline.emplace_back(f.point(1 + 2.0 * k, 0)));
    for (uint32_t i : {f.point(121, 0), f.point(121, 2), f.point(0, 2)}) outline.push_back(i);
    f.loopOf(outline);
    for (int k = 0; k < 60; ++k) f.loopOf({touching[k], f.point(0.5 + 2.0 * k, 1), f.point(1.5 + 2.0 * k, 1)});
  }
  // A thousand holes and more, where a search along the whole cycle for each
  // hole's bridge, or through every corner for each cut, would be slow.
  squareHoles("wall with 1,000 windows in a row", 1000, 1);
  squareHoles("wall with 1,000 windows in a column", 1, 1000);
  squareHoles("grid of 40 by 30 square holes", 40, 30);
  // Diamonds in groups, each sharing its left and right corners with its
  // neighbours in the group; the first of a group has its lowest corner on
  // the outline, a vertex of it, and with `ring` the last too, so that the
  // group and the outline close a region off between them.
  auto diamonds = [&](const std::string& name, int count, int group, bool ring) {
    LoopFace& f = add(name);
    std::vector<uint32_t> outline{f.point(0, 0)};
    std::vector<std::vector<uint32_t>> holes;
    uint32_t left = 0;
    for (int k = 0; k < count; ++k) {
      const double x = 1 + 2.0 * k + k / group;
      const bool first = k % group == 0, touches = first || (ring && k % group == group - 1);
      if (first) left = f.point(x, 1);
      const uint32_t right = f.point(x + 2, 1);
      const uint32_t bottom = touches ? outline.emplace_back(f.point(x + 1, 0)) : f.point(x + 1, 0.25);
      holes.push_back({left, f.point(x + 1, 2), right, bottom});
      left = right;
    }
    const double width = 2.0 * count + count / group + 2;
    for (uint32_t i : {f.point(width, 0), f.point(width, 3), f.point(0, 3)}) outline.push_back(i);
    f.loopOf(outline);
    for (const auto& hole : holes) f.loopOf(hole);
  };
  diamonds("1,000 holes touching each other and the outline", 1000, 4, false);
  diamonds("1,000 holes closing regions off against the outline", 1000, 4, true);
  return table;
}

TEST(Triangulate, FacesWithManyHoles) {
  for (const LoopFace& flat : facesWithManyHoles())
    for (bool turned : {false, true}) {
      const LoopFace f = turned ? placed(flat) : flat;
      Triangles triangles;
      ASSERT_TRUE(kwTriangulateLoops(f.points.data(), f.points.size(), f.loops, f.normal, &triangles)) << f.name;
      EXPECT_TRUE(Triangulates(f, triangles)) << f.name;
      if (turned) continue;
      // Flat, the corners' coordinates are exact and so is each triangle's area.
      size_t inLine = 0;
      for (const auto& t : triangles)
        if (twiceArea(f.points[t[0]], f.points[t[1]], f.points[t[2]], f.normal) == 0) ++inLine;
      EXPECT_EQ(inLine, 0u) << f.name;
    }
}

// Loops of random points in any order: nothing about them is valid, and the
// edges must still come out right.
TEST(Triangulate, RandomLoopsKeepTheirEdges) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    LoopFace f;
    f.overlap = std::numeric_limits<double>::infinity();
    std::uniform_real_distribution<double> coordinate(-1, 1);
    std::uniform_int_distribution<int> grid(0, 3);  // many repeated places and collinear runs
    const int loops = 1 + round % 4;
    for (int l = 0; l < loops; ++l) {
      Points ring;
      const int size = 3 + static_cast<int>(random() % 12);
      for (int k = 0; k < size; ++k)
        ring.push_back(round % 2 ? std::pair{coordinate(random), coordinate(random)}
                                 : std::pair{double(grid(random)), double(grid(random))});
      f.loop(ring);
    }
    Triangles triangles;
    ASSERT_TRUE(kwTriangulateLoops(f.points.data(), f.points.size(), f.loops, f.normal, &triangles));
    EXPECT_TRUE(Triangulates(f, triangles)) << "round " << round;
  }
}

// Star-shaped outlines with random radii and a few square holes placed where
// they fit: valid faces of every shape the noise makes.
TEST(Triangulate, RandomValidFaces) {
  std::mt19937 random(11);
  for (int round = 0; round < 100; ++round) {
    std::uniform_real_distribution<double> radius(4, 10);
    Points outline;
    const int n = 8 + static_cast<int>(random() % 200);
    for (int i = 0; i < n; ++i) {
      const double a = 2 * kwPi * i / n, r = radius(random);
      outline.push_back({r * std::cos(a), r * std::sin(a)});
    }
    LoopFace f;
    f.loop(outline);
    // Holes within the radius every outline keeps.
    const int holes = static_cast<int>(random() % 4);
    for (int h = 0; h < holes; ++h) {
      const double x = -2.5 + 2 * h;
      f.loop(reversed(square(x, -0.5, x + 1, 0.5)));
    }
    const LoopFace variants[] = {f, placed(f)};
    for (const LoopFace& g : variants) {
      Triangles triangles;
      ASSERT_TRUE(kwTriangulateLoops(g.points.data(), g.points.size(), g.loops, g.normal, &triangles));
      EXPECT_TRUE(Triangulates(g, triangles)) << "round " << round << g.name;
    }
  }
}

TEST(Triangulate, RefusesLoopsItCannotRead) {
  LoopFace f;
  f.loop(square(0, 0, 1, 1));
  Triangles triangles{{7, 8, 9}};
  const Triangles before = triangles;
  struct Case {
    const char* name;
    Loops loops;
  } cases[] = {
      {"a loop of two vertices", {{0, 1, 2, 3}, {0, 1}}},
      {"an index out of range", {{0, 1, 2, 4}}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(kwTriangulateLoops(f.points.data(), f.points.size(), c.loops, f.normal, &triangles)) << c.name;
    EXPECT_EQ(triangles, before) << c.name;
  }
  // A zero or unusable normal falls back to the loops' own.
  for (Vector normal : {Vector{0, 0, 0, 0}, Vector{std::nan(""), 0, 1, 0}}) {
    Triangles t;
    ASSERT_TRUE(kwTriangulateLoops(f.points.data(), f.points.size(), f.loops, normal, &t));
    EXPECT_TRUE(Triangulates(f, t));
  }
}

// The slab of a long outline: a closed prism of the outline's area times
// its height.
TEST(Triangulate, ExtrusionOfALongOutline) {
  Points outline = circle(0, 0, 50, 20000, 0.02);
  PolylinePtr polygon(NewOutline(outline));
  Matrix identity;
  SolidPtr prism(kwExtrudePolygon(polygon.get(), 0.3, &identity));
  ASSERT_TRUE(SolidIsSound(prism.get()));
  EXPECT_NEAR(kwSolidVolume(prism.get()), 0.3 * kwPolygonArea(polygon.get()), 1e-6);
  EXPECT_EQ(prism->faces->count, 4u * 20000 - 4);
}

// Closed surfaces of four corners a, b, d, e and a point c on the edge a - b,
// each with one triangle of no area at c: a tetrahedron whose bottom is split
// at c while its front is not (the needle closes the gap), and a tetrahedron
// on a, c, d, e whose front reaches out to b and folds back to c. Split, the
// first keeps its volume with the front cut at c; in the second the fold
// cancels and the plain front is left. Then two needles back to back on
// a - b (four corners in line): the bottom split at c, the front at g (or h)
// on the other side of c, each needle closing the gap on its side; neither
// needle's neighbour across a - b can be cut, so the two go together and
// each side is cut at the other's point. Last, two surfaces where joining the
// two sides makes an edge the surface already has (g - e, g - d): two needles back to
// back on a, g, c, b, and a fan of three needles about b on a, g, c; each
// becomes two tetrahedra meeting at that edge, which is then used twice each
// way. That is allowed only before the pairing of shared edges, which gives
// each part its own copy (`shares`); a strictly closed surface keeps them.
// A fan of four needles about b whose border a, c, g, h runs up, down and up
// again folds like a fork (prongs a - c and g - c meet the stem c - h at c):
// the faces beyond are cut at every border point inside their border edge,
// which only a caller that pairs the uses afterwards may have. Two needles on
// the same three points facing each other are a closed part that covers
// nothing: it goes whole, beside a tetrahedron.
// Also before the pairing, a needle whose neighbour has an edge that another
// solid touching there uses too (b - e, of the tetrahedron b, e, q, r) is
// split all the same.
TEST(Triangulate, NeedlesOfAClosedSurfaceAreSplitAway) {
  // k, l inside the bottom; m, n (o, p) inside the front beside g (h), so
  // that c and g (h) have four faces each; q, r behind the front.
  const std::vector<Vector> points{
      {0, 0, 0, 1},         {2, 0, 0, 1},         {1, 0, 0, 1},         {0, 2, 0, 1},         {0, 0, 2, 1},
      {0.5, 0, 0, 1},       {1.5, 0, 0, 1},       {0.25, 0.5, 0, 1},    {0.75, 0.5, 0, 1},    {0.25, 0, 0.5, 1},
      {0.75, 0, 0.5, 1},    {1.25, 0, 0.5, 1},    {1.75, 0, 0.5, 1},    {2, -1, 2, 1},        {2, -1, 0, 1}};
  enum : uint32_t { a, b, c, d, e, g, h, k, l, m, n, o, p, q, r };
  const struct {
    const char* name;
    Triangles surface;
    double volume;
    size_t faces;
    bool shares = false;
  } cases[] = {
      {"bottom split at c", {{a, d, c}, {c, d, b}, {a, b, e}, {b, a, c}, {a, e, d}, {b, d, e}}, 8.0 / 6, 6},
      {"front folded back to c", {{a, d, c}, {a, b, e}, {b, c, e}, {b, a, c}, {a, e, d}, {c, d, e}}, 4.0 / 6, 4},
      {"back to back, g before c",
       {{a, d, k}, {k, d, l}, {l, d, b}, {b, c, l}, {l, c, k}, {c, a, k},
        {a, g, m}, {g, n, m}, {g, b, n}, {b, e, n}, {n, e, m}, {m, e, a},
        {a, c, b}, {a, b, g}, {a, e, d}, {b, d, e}},
       8.0 / 6,
       16},
      {"back to back, h after c",
       {{a, d, k}, {k, d, l}, {l, d, b}, {b, c, l}, {l, c, k}, {c, a, k},
        {a, h, o}, {h, p, o}, {h, b, p}, {b, e, p}, {p, e, o}, {o, e, a},
        {a, c, b}, {a, b, h}, {a, e, d}, {b, d, e}},
       8.0 / 6,
       16},
      {"back to back, joined at an edge already there",
       {{g, b, a}, {b, c, a}, {d, g, a}, {k, b, g}, {k, c, b}, {c, e, a}, {e, k, g}, {c, k, e}, {g, d, e}, {d, a, e}},
       5.0 / 12,
       8,
       true},
      {"beside a solid touching it along b - e",
       {{a, d, k}, {k, d, l}, {l, d, b}, {b, c, l}, {l, c, k}, {c, a, k}, {a, c, b}, {a, b, e}, {a, e, d}, {b, d, e},
        {b, e, q}, {b, r, e}, {e, r, q}, {b, q, r}},
       2,
       14,
       true},
      {"fan about b, joined at an edge already there",
       {{g, b, c}, {b, g, a}, {c, b, a}, {d, c, a}, {e, g, c}, {a, g, m}, {m, g, d}, {e, d, g}, {m, d, a}, {c, d, e}},
       5.0 / 12,
       8,
       true},
      {"fan about b whose border runs up to c, down to g and up again",
       {{h, a, b}, {b, a, c}, {h, b, g}, {g, b, c}, {c, a, d}, {g, c, q}, {h, g, q}, {a, h, r},
        {e, d, a}, {e, c, d}, {e, q, c}, {e, h, q}, {e, r, h}, {e, a, r}},
       1,
       12,
       true},
      {"two needles on g, c, h facing each other beside a tetrahedron",
       {{a, d, b}, {a, b, e}, {a, e, d}, {b, d, e}, {g, c, h}, {g, h, c}},
       8.0 / 6,
       4},
  };
  for (const auto& k : cases) {
    if (k.shares) {
      Triangles strict = k.surface;
      EXPECT_GT(kwSplitNeedles(points.data(), &strict), 0u) << k.name;
      EXPECT_EQ(strict, k.surface) << k.name;
    }
    Triangles t = k.surface;
    EXPECT_EQ(kwSplitNeedles(points.data(), &t, k.shares), 0u) << k.name;
    EXPECT_EQ(t.size(), k.faces) << k.name;
    std::map<std::pair<uint32_t, uint32_t>, int> uses;
    double volume = 0;
    for (const auto& f : t) {
      for (int i = 0; i < 3; ++i) ++uses[{f[i], f[(i + 1) % 3]}];
      EXPECT_FALSE(kwPointsInLine(&points[f[0]], &points[f[1]], &points[f[2]])) << k.name;
      Vector u;
      kwCrossVectors(&u, &points[f[1]], &points[f[2]]);
      volume += kwDotVectors(&points[f[0]], &u) / 6;
    }
    for (const auto& [edge, n] : uses) {
      if (!k.shares) {
        EXPECT_EQ(n, 1) << k.name << ": edge " << edge.first << "-" << edge.second;
      }
      const auto back = uses.find({edge.second, edge.first});
      EXPECT_EQ(n, back == uses.end() ? 0 : back->second) << k.name << ": edge " << edge.first << "-" << edge.second;
    }
    EXPECT_NEAR(volume, k.volume, 1e-15) << k.name;
  }
}
