// Solid generation: regenerating every building solid of a 10-floor building
// of 1,000 walls with 300 openings, and the cut at the elevation. Run by
// hand: build/bench/bench_model. What an edit costs is in
// bench/editing_repaint.cpp.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/solid_generation.h"
#include "model/wall.h"

// The benchmark building (bench/benchmark_building.cpp).
void kvBuildBenchmarkBuilding(int floors, int walls, int openings);

namespace {

// Every solid made anew: the element cache is emptied first.
void RegenerateBuilding(benchmark::State &state) {
  kvBuildBenchmarkBuilding(10, 100, 30);
  for (auto _ : state) {
    vlForgetCachedSolids();
    vlRegenerateBuildingSolids();
    vlCutSolidsAtElevation();
    benchmark::DoNotOptimize(vlVelor->solids->count);
  }
  state.counters["solids"] = static_cast<double>(vlVelor->solids->count);
  vlInitDocument();
}
BENCHMARK(RegenerateBuilding)->Unit(benchmark::kMillisecond);

// The walls alone, without openings: what the boolean subtractions cost.
void RegenerateWallsWithoutOpenings(benchmark::State &state) {
  kvBuildBenchmarkBuilding(10, 100, 0);
  for (auto _ : state) {
    vlForgetCachedSolids();
    vlRegenerateBuildingSolids();
    benchmark::DoNotOptimize(vlVelor->solids->count);
  }
  vlInitDocument();
}
BENCHMARK(RegenerateWallsWithoutOpenings)->Unit(benchmark::kMillisecond);

}  // namespace
