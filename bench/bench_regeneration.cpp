// Regeneration of a large building: the first regeneration (every solid made
// anew, then the cut at the elevation), and one wall moved and the move undone
// with the refresh's regeneration after each, at 10 floors of 100, 1,000 and
// 9,900 walls with one window per two walls. Peak memory (VmHWM) is reported
// as a counter. A whole build gives a wall of the same body and holes as one
// cut before it a copy of that cut, and a junction of the same outline as one
// before it a copy of its extrusion: `reused` counts those walls and
// junctions, and FirstRegenerationOneFloor builds the same number of walls on
// one floor, where no floor repeats another's walls. Run by hand: build/bench/bench_regeneration; one core with
// `taskset -c 0`, threads with KV_REGENERATION_THREADS.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "editing/transaction.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/solid_builders.h"
#include "model/solid_generation.h"
#include "model/wall.h"
#include "app/shell/headless/recording_bridge.h"

// The benchmark building (bench/benchmark_building.cpp).
void kvBuildBenchmarkBuilding(int floors, int walls, int openings);

// The benchmarks' shared edits (bench/benchmark_edits.cpp).
void kvMoveBenchmarkWall(Wall *wall, double dx);

// The process's peak resident memory (bench/benchmark_memory.cpp).
double kvPeakMegabytes();

namespace {

// KV_REGENERATION_THREADS=n builds with n threads (default: one per core).
const bool threadsSet = [] {
  if (const char *n = std::getenv("KV_REGENERATION_THREADS")) vlSetRegenerationThreads(std::atoi(n));
  return true;
}();

void regenerate() {
  vlRegenerateBuildingSolids();
  vlCutSolidsAtElevation();
}

// The first regeneration of `floors` floors of `walls` walls each.
void firstRegeneration(benchmark::State &state, int floors, int walls) {
  if (!vlVelor) vlCreateDocument(0);
  bridge().reset();
  kvBuildBenchmarkBuilding(floors, walls, walls / 2);
  for (auto _ : state) {
    state.PauseTiming();
    vlForgetCachedSolids();
    mmClearList(vlVelor->solids);
    state.ResumeTiming();
    regenerate();
    benchmark::DoNotOptimize(vlVelor->solids->count);
  }
  state.counters["walls"] = static_cast<double>(floors) * walls;
  state.counters["solids"] = static_cast<double>(vlVelor->solids->count);
  state.counters["reused"] = static_cast<double>(solid_generation::solidsReused());
  state.counters["peak_MB"] = kvPeakMegabytes();
  vlDestroyDocument();
}

void FirstRegeneration(benchmark::State &state) { firstRegeneration(state, 10, static_cast<int>(state.range(0))); }
BENCHMARK(FirstRegeneration)->Arg(100)->Arg(1000)->Arg(9900)->Iterations(1)->Unit(benchmark::kMillisecond);

void FirstRegenerationOneFloor(benchmark::State &state) {
  firstRegeneration(state, 1, 10 * static_cast<int>(state.range(0)));
}
BENCHMARK(FirstRegenerationOneFloor)->Arg(100)->Arg(1000)->Arg(9900)->Iterations(1)->Unit(benchmark::kMillisecond);

// Moves the wall by (dx, 0) as the displacement tool records it at the release.
void moveWall(Wall *wall, double dx) { kvMoveBenchmarkWall(wall, dx); }

// One iteration: the move and its regeneration, then the undo and its. The
// performers' refresh regenerates and cuts, as the application's does.
void MoveWallAndUndo(benchmark::State &state) {
  if (!vlVelor) vlCreateDocument(0);
  bridge().reset();
  bridge().refresh = [](int, int flags) {
    if (flags & 2) vlRegenerateBuildingSolids();
    if (flags & 6) vlCutSolidsAtElevation();
  };
  const int walls = static_cast<int>(state.range(0));
  kvBuildBenchmarkBuilding(10, walls, walls / 2);
  regenerate();
  Floor *floor = static_cast<Floor *>(mmNthItem(vlVelor->floors, 9));
  Wall *wall = static_cast<Wall *>(floor->walls->first->item);
  for (auto _ : state) {
    moveWall(wall, 0.5);
    vlUndo();
    benchmark::DoNotOptimize(vlVelor->solids->count);
  }
  state.counters["walls"] = 10.0 * walls;
  state.counters["peak_MB"] = kvPeakMegabytes();
  bridge().reset();
  vlDestroyDocument();
}
BENCHMARK(MoveWallAndUndo)->Arg(100)->Arg(1000)->Arg(9900)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
