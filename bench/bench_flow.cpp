// The section flow solver: steps per second and the memory of a run on
// sections of 200 x 150 and 800 x 600 pixels, and on a pane of 603 x 441
// (a default elevation pane), with a block standing in the section and a
// channel's walls along its top and bottom. A default run (Time 100) makes
// at most 100,000 steps: its length is that count over the steps per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "views/scene/flow_solver.h"

namespace {

void BM_FlowSolverStep(benchmark::State &state) {
  const int w = (int)state.range(0), h = (int)state.range(1);
  std::vector<unsigned char> rgb((size_t)w * h * 3, 255);
  auto darken = [&](int r0, int r1, int c0, int c1) {
    for (int r = r0; r <= r1; r++)
      for (int c = c0; c <= c1; c++)
        for (int k = 0; k < 3; k++) rgb[((size_t)r * w + c) * 3 + k] = 0;
  };
  darken(h / 3, h * 2 / 3, w / 3, w / 2);
  darken(0, h / 20, 0, w - 1);
  darken(h - 1 - h / 20, h - 1, 0, w - 1);
  kvFlowGrid grid = kvNewFlowGrid(w, h);
  kvSetFlowMask(grid, rgb.data(), w, h);
  for (auto _ : state) benchmark::DoNotOptimize(kvFlowStep(grid));
  state.counters["steps/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  // Seconds of a default run of 100,000 steps at this rate.
  state.counters["default run s"] =
      benchmark::Counter((double)state.iterations() / 100000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["MB"] = grid.Bytes() / 1e6;
}
BENCHMARK(BM_FlowSolverStep)->Args({200, 150})->Args({603, 441})->Args({800, 600})->Unit(benchmark::kMillisecond);

}  // namespace
