// Benchmarks of solids and booleans: loading a large mesh through the vertex
// search, and the boolean workloads of building models (a drilled dome-sized
// sphere, walls with openings, many overlapping boxes).
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"

namespace {

// A mesh of n x n grid squares (two triangles each) over a wavy surface, fed
// face by face through kwAddCoordinate as a file reader would: every vertex
// is looked up about six times.
void BM_LoadMesh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Solid* s = kwNewSolid();
    auto at = [&](int i, int j) {
      Vector p{i * 0.01, j * 0.01, 0.1 * std::sin(i * 0.05) * std::cos(j * 0.05), 1};
      return kwAddCoordinate(s, &p, 0);
    };
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        Coordinate* a = at(i, j);
        Coordinate* b = at(i + 1, j);
        Coordinate* c = at(i + 1, j + 1);
        Coordinate* d = at(i, j + 1);
        kwAddFace(s, a, b, c);
        kwAddFace(s, a, c, d);
      }
    state.counters["vertices"] = s->coordinates->count;
    kwFreeSolid(s);
  }
}
BENCHMARK(BM_LoadMesh)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

void BM_SphereMinusCylinder(benchmark::State& state) {
  Solid* sphere = kwNewSphere(1, 64, 64);
  Solid* drill = kwNewCylinder(3, 0.3, 32);
  kwTranslateSolid(drill, 0.1, 0.05, -1.5);
  for (auto _ : state) {
    Solid* r = kwSubtractSolids(sphere, drill);
    benchmark::DoNotOptimize(r);
    kwFreeSolid(r);
  }
  kwFreeSolid(sphere);
  kwFreeSolid(drill);
}
BENCHMARK(BM_SphereMinusCylinder)->Unit(benchmark::kMillisecond);

// A wall 5 x 0.3 x 3 with `openings` windows of 1 x 1.2, cut one after another.
Solid* WallWithOpenings(double x0, int openings) {
  Solid* wall = kwNewBox(5, 0.3, 3, 0);
  kwTranslateSolid(wall, x0, 0, 0);
  for (int k = 0; k < openings; ++k) {
    Solid* hole = kwNewBox(1, 0.5, 1.2, 0);
    kwTranslateSolid(hole, x0 + 0.5 + 1.5 * k, -0.1, 0.9);
    Solid* next = kwSubtractSolids(wall, hole);
    kwFreeSolid(wall);
    kwFreeSolid(hole);
    wall = next;
  }
  return wall;
}

void BM_WallMinusThreeOpenings(benchmark::State& state) {
  for (auto _ : state) {
    Solid* wall = WallWithOpenings(0, 3);
    benchmark::DoNotOptimize(wall);
    kwFreeSolid(wall);
  }
}
BENCHMARK(BM_WallMinusThreeOpenings)->Unit(benchmark::kMicrosecond);

void BM_ThousandWallsTwoOpeningsEach(benchmark::State& state) {
  for (auto _ : state) {
    for (int w = 0; w < 1000; ++w) {
      Solid* wall = WallWithOpenings(w * 6.0, 2);
      benchmark::DoNotOptimize(wall);
      kwFreeSolid(wall);
    }
  }
}
BENCHMARK(BM_ThousandWallsTwoOpeningsEach)->Unit(benchmark::kMillisecond);

// 100 unit boxes in a staggered row, each overlapping the previous one, united
// one after another into one body.
void BM_UnionOfHundredBoxes(benchmark::State& state) {
  for (auto _ : state) {
    Solid* body = kwNewBox(1, 1, 1, 0);
    for (int k = 1; k < 100; ++k) {
      Solid* box = kwNewBox(1, 1, 1, 0);
      kwTranslateSolid(box, 0.6 * k, 0.3 * (k % 3), 0.2 * (k % 2));
      Solid* next = kwUnionSolids(body, box);
      kwFreeSolid(body);
      kwFreeSolid(box);
      body = next;
    }
    state.counters["faces"] = body->faces->count;
    kwFreeSolid(body);
  }
}
BENCHMARK(BM_UnionOfHundredBoxes)->Unit(benchmark::kMillisecond);

}  // namespace
