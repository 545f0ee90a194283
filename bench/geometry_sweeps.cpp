// Sweep and composite builders and the 2-D booleans at the sizes users push
// them to: domes up to the largest resolution, a slab outline with many holes, a torus of fine
// resolution, and region booleans of outlines with hundreds of vertices.
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/list.h"
#include "geometry/sweep.h"
#include "tests/geometry/test_polyline_support.h"

namespace {

Polyline* circle(double cx, double cy, double r, int n) {
  Polyline* p = kwNewPolyline();
  for (int i = 0; i < n; ++i) {
    double a = 2 * kwPi * i / n;
    Vector v{cx + r * std::cos(a), cy + r * std::sin(a), 0, 1};
    kwAppendPolylinePoint(p, &v);
  }
  p->open = 0;
  return p;
}

Polyline* square(double x0, double y0, double x1, double y1) {
  return NewOutline(Rectangle(x0, y0, x1, y1));
}

void Dome(benchmark::State& state) {
  long long n = state.range(0);
  for (auto _ : state) {
    Solid* dome = kwNewDome(5, 0.3, n, n);
    benchmark::DoNotOptimize(dome);
    kwFreeSolid(dome);
  }
}
BENCHMARK(Dome)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// Counts a script may ask for: 10^9 rows and columns, lowered to the face budget.
void HugeShellAndLandscape(benchmark::State& state) {
  const long long huge = 1000000000;
  const Vector p[9] = {{0, 0, 0, 1}, {5, 0, 5, 1}, {10, 0, 0, 1}, {0, 5, 0, 1}, {5, 5, 5, 1},
                       {10, 5, 0, 1}, {0, 10, 0, 1}, {5, 10, 5, 1}, {10, 10, 0, 1}};
  RegionPtr contours(NewRegionOf({{{0, 0}, {5, 5}, {10, 0}}, {{2, 8}, {8, 8}}}, 1));
  for (auto _ : state) {
    Solid* solid = state.range(0) == 0
                       ? kwNewShell(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], huge, huge, 0.1)
                       : kwNewLandscape(contours.get(), huge, huge, 0.1);
    benchmark::DoNotOptimize(solid);
    kwFreeSolid(solid);
  }
}
BENCHMARK(HugeShellAndLandscape)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 20 x 20 slab with k square holes in a row.
void SlabWithHoles(benchmark::State& state) {
  Region* slab = kwNewRegion();
  mmAppendItem(slab->polylines, square(0, 0, 20, 20));
  for (int k = 0; k < state.range(0); ++k)
    mmAppendItem(slab->polylines, square(1 + k * 1.5, 5, 2 + k * 1.5, 6));
  for (auto _ : state) {
    Solid* s = kwExtrudeRegion(slab, 1, 0.2, 0);
    benchmark::DoNotOptimize(s);
    kwFreeSolid(s);
  }
  kwFreeRegion(slab);
}
BENCHMARK(SlabWithHoles)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);

void Torus(benchmark::State& state) {
  for (auto _ : state) {
    Solid* s = kwNewTorus(3, state.range(0), 1, state.range(0));
    benchmark::DoNotOptimize(s);
    kwFreeSolid(s);
  }
}
BENCHMARK(Torus)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

// Union of two overlapping circles of n vertices each.
void RegionUnion(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Region* a = kwNewRegion();
  Region* b = kwNewRegion();
  mmAppendItem(a->polylines, circle(0, 0, 1, n));
  mmAppendItem(b->polylines, circle(1, 0.1, 1, n));
  for (auto _ : state) {
    List* out = mmNewList(mmCompareAddresses, kwFreeRegion);
    kwUnionRegions(a, b, out);
    benchmark::DoNotOptimize(out->count);
    mmFreeList(out);
  }
  kwFreeRegion(a);
  kwFreeRegion(b);
}
BENCHMARK(RegionUnion)->Arg(32)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace
