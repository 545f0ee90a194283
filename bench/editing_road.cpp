// The transaction road under load: 10,000 wall insertions pushed and applied
// one by one, then every one undone and redone. Run by hand:
// build/bench/bench_editing --benchmark_filter=Road
#include <benchmark/benchmark.h>

#include "editing/transaction.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/wall.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

constexpr int kWalls = 10000;

// Walls in rows of 100, each joined to the next at a shared end, committed as
// the wall tool does.
void insertWalls(int count) {
  for (int i = 0; i < count; i++) {
    Wall *wall = vlCopyWall(vlVelor->prototypes.wall);
    Vector start{double(i % 100), double(i / 100), 0, 1};
    Vector end{double(i % 100 + 1), double(i / 100), 0, 1};
    vlPlaceWall(wall, &start, &end);
    Transaction *t = vlNewTransaction();
    t->type = 30;
    mmAppendItem(t->objects, wall);
    vlPushTransaction(t);
    vlRedo();
  }
}

void BM_RoadWallInsertions(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    vlCreateDocument(0);
    bridge().reset();
    state.ResumeTiming();
    insertWalls(kWalls);
    state.PauseTiming();
    vlDestroyDocument();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWalls);
}
BENCHMARK(BM_RoadWallInsertions)->Unit(benchmark::kMillisecond);

void BM_RoadUndoRedoAll(benchmark::State &state) {
  vlCreateDocument(0);
  insertWalls(kWalls);
  for (auto _ : state) {
    bridge().reset();
    while (vlUndo()) {
    }
    while (vlRedo()) {
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * kWalls);
  vlDestroyDocument();
}
BENCHMARK(BM_RoadUndoRedoAll)->Unit(benchmark::kMillisecond);

// The history walk alone: transactions without a performer, so each undo and
// redo costs only finding its transaction (constant with the kept cursor).
void BM_RoadHistoryWalk(benchmark::State &state) {
  vlCreateDocument(0);
  for (int i = 0; i < kWalls; i++) {
    vlPushTransaction(vlNewTransaction());
    vlRedo();
  }
  for (auto _ : state) {
    while (vlUndo()) {
    }
    while (vlRedo()) {
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * kWalls);
  vlDestroyDocument();
}
BENCHMARK(BM_RoadHistoryWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
