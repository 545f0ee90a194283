// The section flow solver: steps per second on grids of 200 x 150 and
// 800 x 600 cells with a block in the section, and the memory of a run; the
// elevation's edge lines of a 100k-face model through the kept edge map.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "views/scene/flow_solver.h"
#include "views/scene/section_edges.h"

namespace {

void BM_FlowSolverStep(benchmark::State &state) {
  const int w = (int)state.range(0), h = (int)state.range(1);
  std::vector<unsigned char> rgb((size_t)w * h * 3, 255);
  for (int r = h / 3; r < h * 2 / 3; r++)
    for (int c = w / 3; c < w / 2; c++)
      for (int k = 0; k < 3; k++) rgb[((size_t)r * w + c) * 3 + k] = 0;
  kvFlowGrid grid = kvNewFlowGrid(w, h);
  kvSetFlowMask(grid, rgb.data(), w, h);
  for (auto _ : state) benchmark::DoNotOptimize(kvFlowStep(grid));
  state.counters["steps/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["MB"] = grid.Bytes() / 1e6;
}
BENCHMARK(BM_FlowSolverStep)->Args({200, 150})->Args({800, 600})->Unit(benchmark::kMillisecond);

// Spheres until the faces number `triangles`; the lines of every solid as one
// elevation paint asks for them (the maps are made by the first pass).
void BM_SectionEdgeLines(benchmark::State &state) {
  std::vector<Solid *> solids;
  long faces = 0;
  for (int i = 0; faces < state.range(0); i++) {
    Solid *s = kwNewSphere(0.4, 64, 64);
    Matrix m;
    kwTranslationMatrix(&m, i % 12, i / 12, 0);
    kwTransformSolid(s, &m);
    faces += s->faces->count;
    solids.push_back(s);
  }
  const Vector d{0, 1, 0, 0}, shift{0, -0.001, 0, 0};
  std::vector<Vector> lines;
  for (auto _ : state) {
    lines.clear();
    for (const Solid *s : solids) kvSectionEdgeLines(s, d, shift, &lines);
    kvTrimSectionEdgeMaps();
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["faces"] = (double)faces;
  for (Solid *s : solids) kwFreeSolid(s);
  kvTrimSectionEdgeMaps();
  kvTrimSectionEdgeMaps();
}
BENCHMARK(BM_SectionEdgeLines)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
