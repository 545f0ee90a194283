// Edit to repaint: after the release of a displacement that moves one wall
// (with its window, joined to its neighbours) of the 10-floor, 1,000-wall,
// 300-opening benchmark building, the transaction is applied and the
// building solids are regenerated and cut at the elevation, as the refresh
// does before the views paint. Run by hand:
// build/bench/bench_editing --benchmark_filter=EditToRepaint
#include <benchmark/benchmark.h>

#include "editing/transaction.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/solid_generation.h"
#include "model/wall.h"
#include "app/shell/headless/recording_bridge.h"

// The benchmark building (bench/benchmark_building.cpp).
void kvBuildBenchmarkBuilding(int floors, int walls, int openings);

// The benchmarks' shared edits (bench/benchmark_edits.cpp).
void kvMoveBenchmarkWall(Wall *wall, double dx);

namespace {

// Moves the wall by (dx, 0) as the displacement tool records it at the release.
void moveWall(Wall *wall, double dx) { kvMoveBenchmarkWall(wall, dx); }

void regenerate() {
  vlRegenerateBuildingSolids();
  vlCutSolidsAtElevation();
}

void EditToRepaint(benchmark::State &state, bool cached) {
  if (!vlVelor) vlCreateDocument(0);
  bridge().reset();
  kvBuildBenchmarkBuilding(10, 100, 30);
  regenerate();
  // The first wall of the middle floor: it has a window and a neighbour.
  Floor *floor = static_cast<Floor *>(mmNthItem(vlVelor->floors, 5));
  Wall *wall = static_cast<Wall *>(floor->walls->first->item);
  double dx = 0.5;
  for (auto _ : state) {
    moveWall(wall, dx);
    dx = -dx;
    if (!cached) vlForgetCachedSolids();
    regenerate();
    benchmark::DoNotOptimize(vlVelor->solids->count);
  }
  state.counters["solids"] = static_cast<double>(vlVelor->solids->count);
  vlDestroyDocument();
}
BENCHMARK_CAPTURE(EditToRepaint, OneMovedWall, true)->Unit(benchmark::kMillisecond);
// The same with every solid made again, for comparison.
BENCHMARK_CAPTURE(EditToRepaint, OneMovedWallFullRegeneration, false)->Unit(benchmark::kMillisecond);

}  // namespace
