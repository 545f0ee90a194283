// Solid generation: regenerating the building solids of a 10-floor building
// of 1,000 walls with 300 openings, and the cut at the elevation. Run by
// hand: build/bench/bench_model. The building is also what the file
// benchmarks save and open (kvBuildBenchmarkBuilding).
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

// A new document holding `floors` storeys 3 m apart, each with `walls` walls
// 4 m long in rows of ten (joined end to end) and `openings` windows in the
// first walls of the storey; the top floor is current.
void kvBuildBenchmarkBuilding(int floors, int walls, int openings) {
  if (!vlVelor) vlCreateDocument(0);
  vlInitDocument();
  Document *d = vlVelor;
  Material *brick = vlNewMaterial();
  std::snprintf(brick->name, sizeof brick->name, "%s", "brick");
  brick->colour = 40;
  mmAppendItem(d->materials, brick);
  Composite *c = vlNewComposite();
  Layer *layer = vlNewLayer();
  layer->composite = c;
  layer->material = brick;
  layer->thickness = 0.2;
  mmAppendItem(c->layers, layer);
  mmAppendItem(brick->users, layer);
  mmAppendItem(d->composites, c);
  Floor *floor = static_cast<Floor *>(d->floors->first->item);
  for (int f = 0; f < floors; f++) {
    if (f > 0) {
      floor = vlCopyFloor(d->prototypes.floor);
      floor->level = 3.0 * f;
      vlLinkFloor(floor);
    }
    MemberEnds ends;  // joins as vlJoinWall would, without a scan per wall
    for (int i = 0; i < walls; i++) {
      Wall *w = vlCopyWall(d->prototypes.wall);
      w->floor = floor;
      w->composite = c;
      w->height = 3;
      Vector a{4.0 * (i % 10), 4.0 * (i / 10), 0, 1}, b{a.x + 4, a.y, 0, 1};
      vlPlaceWall(w, &a, &b);
      vlLinkWall(w);
      if (i < openings) {
        Opening *o = vlCopyOpening(d->prototypes.opening);
        o->wall = w;
        o->start = 1;
        o->end = 2.2;
        o->apron = 0.9;
        o->height = 1.2;
        o->frameComposite = c;
        o->glazingComposite = c;
        vlLinkOpening(o);
      }
      ends.join(w);
    }
  }
  vlSetCurrentFloor(static_cast<Floor *>(d->floors->last->item));
}

namespace {

void RegenerateBuilding(benchmark::State &state) {
  kvBuildBenchmarkBuilding(10, 100, 30);
  for (auto _ : state) {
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
    vlRegenerateBuildingSolids();
    benchmark::DoNotOptimize(vlVelor->solids->count);
  }
  vlInitDocument();
}
BENCHMARK(RegenerateWallsWithoutOpenings)->Unit(benchmark::kMillisecond);

}  // namespace
