// Hover picking over a large floor: every mouse move in the plan runs the
// plan picker over the whole current floor. A floor of 5,000 walls (in rows,
// joined end to end) and one slab whose outline has 10,000 vertices, hovered
// through the pointer road with the select tool. Run by hand:
// build/bench/bench_editing --benchmark_filter=Hover
#include <benchmark/benchmark.h>

#include <cmath>

#include "editing/action.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/slab.h"
#include "model/wall.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

void buildFloor(int smoothing) {
  for (int i = 0; i < 5000; i++) {
    Wall *wall = vlCopyWall(vlVelor->prototypes.wall);
    Vector start{double(i % 100), double(i / 100), 0, 1};
    Vector end{double(i % 100 + 1), double(i / 100), 0, 1};
    vlPlaceWall(wall, &start, &end);
    Transaction *t = vlNewTransaction();
    t->type = 30;
    mmAppendItem(t->objects, wall);
    vlCommitTransaction(t);
  }
  Slab *slab = vlCopySlab(vlVelor->prototypes.slab);
  Polyline *outline = kwNewPolyline();
  outline->open = 0;
  for (int i = 0; i < 10000; i++) {
    const double a = 2 * M_PI * i / 10000;
    Vector p{50 + 40 * std::cos(a), 25 + 20 * std::sin(a), 0, 1};
    kwAppendPolylinePoint(outline, &p);
  }
  mmAppendItem(slab->region->polylines, outline);
  slab->smoothing = smoothing;
  Transaction *t = vlNewTransaction();
  t->type = 23;
  mmAppendItem(t->objects, slab);
  vlCommitTransaction(t);
}

void BM_HoverLargeFloor(benchmark::State &state) {
  vlCreateDocument(0);
  bridge().reset();
  bridge().setOrtho(0, 100, 0, 60);
  vlVelor->viewKind = 1;
  buildFloor(static_cast<int>(state.range(0)));
  vlVelor->currentAction = 50;
  int x = 0;
  for (auto _ : state) {
    vlPointerEvent(x % 800, 300, vlPhaseHover);
    x += 7;
    if (bridge().statuses.size() > 1000) bridge().reset(), bridge().setOrtho(0, 100, 0, 60);
  }
  vlDestroyDocument();
}
// Argument: the slab's smoothing steps (1 as drawn, 4 a spline of its outline).
BENCHMARK(BM_HoverLargeFloor)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
