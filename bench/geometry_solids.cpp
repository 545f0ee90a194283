// Benchmarks of solids: loading a large mesh through the vertex search. The
// booleans have their own file (geometry_booleans.cpp).
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/list.h"
#include "geometry/solid.h"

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

}  // namespace
