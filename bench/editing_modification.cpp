// The displacement tool's drag on a large floor: 5,000 walls in rows of 100
// joined end to end, 500 of them (five rows) selected and dragged by the
// pointer, one drag event per iteration. Run by hand:
// build/bench/bench_editing --benchmark_filter=Drag
#include <benchmark/benchmark.h>

#include "editing/action.h"
#include "editing/displacement.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/wall.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

void buildFloor(int walls) {
  for (int i = 0; i < walls; i++) {
    Wall *wall = vlCopyWall(vlVelor->prototypes.wall);
    Vector start{double(i % 100), double(i / 100), 0, 1};
    Vector end{double(i % 100 + 1), double(i / 100), 0, 1};
    vlPlaceWall(wall, &start, &end);
    vlLinkWall(wall);
    vlJoinWall(wall);
  }
}

void BM_DragFiveHundredWallsOnAFloorOfFiveThousand(benchmark::State &state) {
  vlCreateDocument(0);
  bridge().reset();
  buildFloor(5000);
  Document *d = vlVelor;
  d->viewKind = 1;
  int selected = 0;
  for (ListNode *n = d->currentFloor->walls->first; n && selected < 500; n = n->next, selected++)
    static_cast<Wall *>(n->item)->selected = 1;
  d->pointer = Vector{200, 200, 0, 1};
  d->startPoint = d->pointer;
  d->phase = vlPhasePress;
  vlDisplaceTool();
  double step = 0.25;
  for (auto _ : state) {
    d->pointer.x += step;
    step = -step;  // back and forth, so the rows meet their old partners again
    d->phase = vlPhaseDrag;
    vlDisplaceTool();
  }
  d->phase = vlPhaseRelease;
  vlDisplaceTool();
  state.SetItemsProcessed(state.iterations() * 500);
  vlDestroyDocument();
}
BENCHMARK(BM_DragFiveHundredWallsOnAFloorOfFiveThousand)->Unit(benchmark::kMillisecond);

}  // namespace
