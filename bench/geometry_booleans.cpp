// Benchmarks of the solid booleans on the shapes building models make: a
// finely tessellated sphere drilled by a cylinder, a wall cut by a door and
// two windows, boxes along a helix united one by one, a thousand walls with
// two windows each, and the growth of the cost with the tessellation (a
// sphere of N x N segments minus a cylinder of N segments).
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"

namespace {

// Sphere of 64 x 64 segments minus a cylinder of 64 segments through it.
void BM_BooleanSphere64MinusCylinder64(benchmark::State& state) {
  Solid* sphere = kwNewSphere(1, 64, 64);
  Solid* drill = kwNewCylinder(3, 0.3, 64);
  kwTranslateSolid(drill, 0.1, 0.05, -1.5);
  for (auto _ : state) {
    Solid* r = kwSubtractSolids(sphere, drill);
    state.counters["faces"] = r->faces->count;
    kwFreeSolid(r);
  }
  kwFreeSolid(sphere);
  kwFreeSolid(drill);
}
BENCHMARK(BM_BooleanSphere64MinusCylinder64)->Unit(benchmark::kMillisecond);

// A wall 5 x 0.3 x 3 at x0 minus a door through its foot and `windows` windows.
Solid* WallWithDoorAndWindows(double x0, int windows) {
  Solid* wall = kwNewBox(5, 0.3, 3, 0);
  kwTranslateSolid(wall, x0, 0, 0);
  for (int k = 0; k <= windows; ++k) {
    Solid* hole = k == 0 ? kwNewBox(0.9, 0.5, 2.2, 0) : kwNewBox(1, 0.5, 1.2, 0);
    if (k == 0)
      kwTranslateSolid(hole, x0 + 0.4, -0.1, -0.1);
    else
      kwTranslateSolid(hole, x0 + 0.3 + 1.6 * k, -0.1, 0.9);
    Solid* next = kwSubtractSolids(wall, hole);
    kwFreeSolid(wall);
    kwFreeSolid(hole);
    wall = next;
  }
  return wall;
}

void BM_BooleanWallMinusDoorAndTwoWindows(benchmark::State& state) {
  for (auto _ : state) {
    Solid* wall = WallWithDoorAndWindows(0, 2);
    state.counters["faces"] = wall->faces->count;
    kwFreeSolid(wall);
  }
}
BENCHMARK(BM_BooleanWallMinusDoorAndTwoWindows)->Unit(benchmark::kMicrosecond);

void BM_BooleanThousandWallsTwoWindowsEach(benchmark::State& state) {
  for (auto _ : state) {
    for (int w = 0; w < 1000; ++w) {
      Solid* wall = WallWithDoorAndWindows(w * 6.0, 2);
      benchmark::DoNotOptimize(wall);
      kwFreeSolid(wall);
    }
  }
}
BENCHMARK(BM_BooleanThousandWallsTwoWindowsEach)->Unit(benchmark::kMillisecond);

// 100 boxes 1 x 0.4 x 0.3 along a helix of radius 2 (a turn every 20 boxes,
// rising 0.1 per box), each turned to follow it, united one after another.
void BM_BooleanUnionOfHundredHelixBoxes(benchmark::State& state) {
  for (auto _ : state) {
    Solid* body = nullptr;
    for (int k = 0; k < 100; ++k) {
      Solid* box = kwNewBox(1, 0.4, 0.3, 0);
      const double angle = k * 2 * kwPi / 20;
      kwTranslateSolid(box, -0.5, -0.2, 0);
      kwRotateSolid(box, 0, 0, angle + kwPi / 2);
      kwTranslateSolid(box, 2 * std::cos(angle), 2 * std::sin(angle), 0.1 * k);
      if (!body) {
        body = box;
        continue;
      }
      Solid* next = kwUnionSolids(body, box);
      kwFreeSolid(body);
      kwFreeSolid(box);
      body = next;
    }
    state.counters["faces"] = body->faces->count;
    kwFreeSolid(body);
  }
}
BENCHMARK(BM_BooleanUnionOfHundredHelixBoxes)->Unit(benchmark::kMillisecond);

// Growth with the tessellation: N x N sphere minus an N-segment cylinder.
void BM_BooleanSphereMinusCylinderGrowth(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Solid* sphere = kwNewSphere(1, n, n);
  Solid* drill = kwNewCylinder(3, 0.3, n);
  kwTranslateSolid(drill, 0.1, 0.05, -1.5);
  for (auto _ : state) {
    Solid* r = kwSubtractSolids(sphere, drill);
    benchmark::DoNotOptimize(r);
    kwFreeSolid(r);
  }
  state.SetComplexityN(sphere->faces->count + drill->faces->count);
  state.counters["operand faces"] = sphere->faces->count + drill->faces->count;
  kwFreeSolid(sphere);
  kwFreeSolid(drill);
}
BENCHMARK(BM_BooleanSphereMinusCylinderGrowth)
    ->RangeMultiplier(2)
    ->Range(16, 256)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
