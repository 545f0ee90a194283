// What openings on one wall and the removal of many walls cost as their
// number grows:
//   CutHoles          the holes of k windows cut from one wall body (the
//                     subtraction alone, vlCutHoles)
//   OpeningsOnWall    regenerating one wall that holds k windows (its frames,
//                     glazing and holes), nothing cached
//   WindowsOneByOne   k windows inserted one at a time on one wall, each with
//                     the refresh its performer asks for (the total)
//   RemoveWalls       one removal naming every wall of a building of n walls
//                     (10 floors, joined in rows), without the refresh, and
//                     with the refresh its performer asks for (the building
//                     regenerated first)
//   UndoRemoveWalls   the undo of that removal, which joins every wall again,
//                     without and with the refresh
// Run by hand: build/bench/bench_openings (one size per process with
// --benchmark_filter='/1000$' keeps the allocations of sizes apart).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/shell/headless/recording_bridge.h"
#include "app/shell/refresh.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/opening_solids.h"
#include "model/solid_generation.h"
#include "model/transaction.h"
#include "model/wall.h"

// The benchmark building (bench/benchmark_building.cpp).
void kvBuildBenchmarkBuilding(int floors, int walls, int openings);

namespace {

// The wall is 2.05 m per window: windows 1.2 m wide, 0.85 m apart.
constexpr double kPitch = 2.05;

void refreshAsTheApplication() {
  bridge().reset();
  bridge().refresh = [](int mask, int flags) { kvRefreshViewsWith(mask, flags, kvRefreshWindows{}); };
}

void closeModel() {
  bridge().reset();
  vlForgetCachedSolids();
  vlInitDocument();
}

// A new document holding one wall 2.05 k m long (0.2 m thick, 3 m high) on
// its only floor, and the construction its windows use.
Wall *lonelyWall(int k, Composite **construction) {
  if (!vlVelor) vlCreateDocument(0);
  kvBuildBenchmarkBuilding(1, 0, 0);
  Composite *c = static_cast<Composite *>(vlVelor->composites->last->item);
  Wall *w = vlCopyWall(vlVelor->prototypes.wall);
  w->floor = vlVelor->currentFloor;
  w->composite = c;
  w->height = 3;
  Vector a{0, 0, 0, 1}, b{kPitch * k, 0, 0, 1};
  vlPlaceWall(w, &a, &b);
  vlLinkWall(w);
  *construction = c;
  return w;
}

// The i-th window of the wall: 1.2 m wide, 1.2 m high on a 0.9 m sill.
Opening *window(Wall *wall, Composite *c, int i) {
  Opening *o = vlCopyOpening(vlVelor->prototypes.opening);
  o->wall = wall;
  o->start = 0.5 + kPitch * i;
  o->end = o->start + 1.2;
  o->apron = 0.9;
  o->height = 1.2;
  o->frameComposite = c;
  o->glazingComposite = c;
  return o;
}

void CutHoles(benchmark::State &state) {
  const int k = static_cast<int>(state.range(0));
  uint32_t faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Solid *> holes;
    for (int i = 0; i < k; i++) {
      Solid *h = kwNewBox(1.2, 0.2, 1.2, 0);
      kwTranslateSolid(h, 0.5 + kPitch * i, 0, 0.9);
      holes.push_back(h);
    }
    Solid *body = kwNewBox(kPitch * k, 0.2, 3, 0);
    state.ResumeTiming();
    body = vlCutHoles(body, holes);
    state.PauseTiming();
    faces = body->faces->count;
    kwFreeSolid(body);
    state.ResumeTiming();
  }
  state.counters["faces"] = faces;
}

void OpeningsOnWall(benchmark::State &state) {
  const int k = static_cast<int>(state.range(0));
  Composite *c = nullptr;
  Wall *wall = lonelyWall(k, &c);
  for (int i = 0; i < k; i++) vlLinkOpening(window(wall, c, i));
  for (auto _ : state) {
    vlForgetCachedSolids();
    vlRegenerateBuildingSolids();
  }
  state.counters["solids"] = vlVelor->solids->count;
  closeModel();
}

void WindowsOneByOne(benchmark::State &state) {
  const int k = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    closeModel();
    Composite *c = nullptr;
    Wall *wall = lonelyWall(k, &c);
    refreshAsTheApplication();
    vlRegenerateBuildingSolids();
    state.ResumeTiming();
    for (int i = 0; i < k; i++) {
      Transaction *t = vlNewTransaction();
      t->type = 16;
      mmAppendItem(t->objects, window(wall, c, i));
      vlCommitTransaction(t);
    }
  }
  state.counters["solids"] = vlVelor->solids->count;
  closeModel();
}

// Every wall of the building, floor by floor, in a transaction's object list.
List *everyWall() {
  List *walls = mmNewList(mmCompareAddresses, nullptr);
  for (ListNode *f = vlVelor->floors->first; f; f = f->next)
    for (ListNode *w = static_cast<Floor *>(f->item)->walls->first; w; w = w->next)
      mmAppendItem(walls, w->item);
  return walls;
}

// The removal (type 45) of every wall of a building of n walls, as the
// removal primitive makes it; `undo` times the undo instead.
void removeWalls(benchmark::State &state, bool undo, bool refresh) {
  const int n = static_cast<int>(state.range(0));
  kvBuildBenchmarkBuilding(10, n / 10, n / 20);
  bridge().reset();
  if (refresh) {
    vlSetCurrentFloor(static_cast<Floor *>(vlVelor->floors->last->item));  // every floor shows
    vlRegenerateBuildingSolids();
    refreshAsTheApplication();
  }
  for (auto _ : state) {
    state.PauseTiming();
    Transaction *t = vlNewTransaction();
    mmFreeList(t->objects);
    t->objects = everyWall();
    t->type = 45;
    if (undo) {
      vlCommitTransaction(t);
      state.ResumeTiming();
      vlUndo();
    } else {
      state.ResumeTiming();
      vlCommitTransaction(t);
      state.PauseTiming();
      vlUndo();
      state.ResumeTiming();
    }
  }
  closeModel();
}


void counts(benchmark::internal::Benchmark *b) {
  b->Arg(20)->Arg(40)->Arg(80)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
}

// Each insertion regenerates the wall with the windows it holds, so k
// insertions cost at least k times one wall: up to 200.
void insertions(benchmark::internal::Benchmark *b) {
  b->Arg(20)->Arg(40)->Arg(80)->Arg(200)->Unit(benchmark::kMillisecond);
}

void walls(benchmark::internal::Benchmark *b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(CutHoles)->Apply(counts);
BENCHMARK(OpeningsOnWall)->Apply(counts);
BENCHMARK(WindowsOneByOne)->Apply(insertions);
BENCHMARK_CAPTURE(removeWalls, RemoveWalls, false, false)->Apply(walls);
BENCHMARK_CAPTURE(removeWalls, RemoveWallsWithRefresh, false, true)->Apply(walls);
BENCHMARK_CAPTURE(removeWalls, UndoRemoveWalls, true, false)->Apply(walls);
BENCHMARK_CAPTURE(removeWalls, UndoRemoveWallsWithRefresh, true, true)->Apply(walls);

}  // namespace
