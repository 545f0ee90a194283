// The triangulator of planar loops on long outlines (a star and a noisy
// circle, with and without holes) and the slab of a long outline, at 1,000 to
// 20,000 vertices: the times should grow as n log n.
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

void triangulate(benchmark::State& state, bool star, bool holes) {
  Outline o = outline(static_cast<int>(state.range(0)), star);
  if (holes) addHoles(o);
  std::vector<std::array<uint32_t, 3>> triangles;
  for (auto _ : state) {
    triangles.clear();
    kwTriangulateLoops(o.points.data(), o.points.size(), o.loops, Vector{0, 0, 1, 0}, &triangles);
    benchmark::DoNotOptimize(triangles.data());
  }
  state.SetComplexityN(state.range(0));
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
