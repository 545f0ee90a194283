// The triangulator of planar loops on long outlines (a star and a noisy
// circle, with and without holes, and a needle of no area) and the slab of a
// long outline, at 1,000 to 20,000 vertices, and rectangles with 20 to 4,000
// square holes: the times should grow as n log n.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/list.h"
#include "geometry/sweep.h"
#include "geometry/triangulate.h"

namespace {

struct Outline {
  std::vector<Vector> points;
  std::vector<std::vector<uint32_t>> loops;
};

// n vertices on a circle of radius 50: every other one pulled in to 30 (a
// star) or each moved by up to 2% of the radius (a noisy circle).
Outline outline(int n, bool star) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> noise(0.98, 1.02);
  Outline o;
  o.loops.emplace_back();
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kwPi * i / n, r = star ? (i % 2 ? 30 : 50) : 50 * noise(random);
    o.loops[0].push_back(static_cast<uint32_t>(o.points.size()));
    o.points.push_back(Vector{r * std::cos(a), r * std::sin(a), 0, 1});
  }
  return o;
}

// Adds 20 square holes of 4 vertices inside radius 25, clockwise.
void addHoles(Outline& o) {
  for (int k = 0; k < 20; ++k) {
    const double x = -22 + 10 * (k % 5), y = -17 + 10 * (k / 5);
    const double corners[4][2] = {{0, 0}, {0, 3}, {3, 3}, {3, 0}};
    o.loops.emplace_back();
    for (const auto& c : corners) {
      o.loops.back().push_back(static_cast<uint32_t>(o.points.size()));
      o.points.push_back(Vector{x + c[0], y + c[1], 0, 1});
    }
  }
}

void triangulate(benchmark::State& state, const Outline& o) {
  std::vector<std::array<uint32_t, 3>> triangles;
  for (auto _ : state) {
    triangles.clear();
    kwTriangulateLoops(o.points.data(), o.points.size(), o.loops, Vector{0, 0, 1, 0}, &triangles);
    benchmark::DoNotOptimize(triangles.data());
  }
  state.SetComplexityN(state.range(0));
}

void triangulate(benchmark::State& state, bool star, bool holes) {
  Outline o = outline(static_cast<int>(state.range(0)), star);
  if (holes) addHoles(o);
  triangulate(state, o);
}

void TriangulateStar(benchmark::State& state) { triangulate(state, true, false); }
void TriangulateNoisyCircle(benchmark::State& state) { triangulate(state, false, false); }
void TriangulateNoisyCircleWithHoles(benchmark::State& state) { triangulate(state, false, true); }
BENCHMARK(TriangulateStar)->Arg(1000)->Arg(10000)->Arg(20000)->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TriangulateNoisyCircle)->Arg(1000)->Arg(10000)->Arg(20000)->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TriangulateNoisyCircleWithHoles)->Arg(1000)->Arg(10000)->Arg(20000)->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

// A loop of no area: n points along a line and back. Every corner needs the
// exact signs, and the needle's tips are cut one after the other.
void TriangulateNeedle(benchmark::State& state) {
  Outline o;
  o.loops.emplace_back();
  const int n = static_cast<int>(state.range(0)) / 2 + 1;
  for (int i = 0; i < n; ++i) o.points.push_back(Vector{1.0 * i, 0.5 * i, 0, 1});
  for (int i = 0; i < n; ++i) o.loops[0].push_back(static_cast<uint32_t>(i));
  for (int i = n - 2; i >= 1; --i) {
    o.loops[0].push_back(static_cast<uint32_t>(o.points.size()));
    o.points.push_back(Vector{1.0 * i, 0.5 * i, 0, 1});
  }
  triangulate(state, o);
}
BENCHMARK(TriangulateNeedle)->Arg(1000)->Arg(10000)->Arg(20000)->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

// A rectangle with k square holes of 4 vertices: in one row, as the face of
// a wall with k windows, or in a square grid. The times should grow as
// k log k.
Outline withSquareHoles(int k, bool row) {
  const int columns = row ? k : static_cast<int>(std::ceil(std::sqrt(k)));
  const int rows = (k + columns - 1) / columns;
  Outline o;
  const double width = 2.0 * columns + 1, height = 2.0 * rows + 1;
  o.points = {Vector{0, 0, 0, 1}, Vector{width, 0, 0, 1}, Vector{width, height, 0, 1}, Vector{0, height, 0, 1}};
  o.loops.push_back({0, 1, 2, 3});
  for (int i = 0; i < k; ++i) {
    const double x = 1 + 2.0 * (i % columns), y = 1 + 2.0 * (i / columns);
    const double corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    o.loops.emplace_back();
    for (const auto& c : corners) {
      o.loops.back().push_back(static_cast<uint32_t>(o.points.size()));
      o.points.push_back(Vector{x + c[0], y + c[1], 0, 1});
    }
  }
  return o;
}

void TriangulateRowOfHoles(benchmark::State& state) {
  triangulate(state, withSquareHoles(static_cast<int>(state.range(0)), true));
}
void TriangulateGridOfHoles(benchmark::State& state) {
  triangulate(state, withSquareHoles(static_cast<int>(state.range(0)), false));
}
BENCHMARK(TriangulateRowOfHoles)->Arg(20)->Arg(80)->Arg(200)->Arg(1000)->Arg(4000)->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(TriangulateGridOfHoles)->Arg(20)->Arg(80)->Arg(200)->Arg(1000)->Arg(4000)->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

// The prism of a long outline, as a slab is made: caps, sides and the solid.
void ExtrudeLongOutline(benchmark::State& state) {
  Outline o = outline(static_cast<int>(state.range(0)), false);
  Polyline* polygon = kwNewPolyline();
  for (const Vector& p : o.points) kwAppendPolylinePoint(polygon, &p);
  polygon->open = 0;
  Matrix identity;
  kwIdentityMatrix(&identity);
  for (auto _ : state) {
    Solid* prism = kwExtrudePolygon(polygon, 0.3, &identity);
    benchmark::DoNotOptimize(prism);
    kwFreeSolid(prism);
  }
  kwFreePolyline(polygon);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ExtrudeLongOutline)->Arg(1000)->Arg(10000)->Arg(20000)->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
