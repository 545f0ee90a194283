// The property grid's rebuild: the wall topic for a picked wall among 1,000
// selected walls, with 20 tasks, 20 groups and 20 composites in the choice
// lists and a group of 8 fields for the attribute section. The grid is
// rebuilt on every refresh, so this must stay well under a frame (16 ms).
// Run by hand: build/bench/bench_shell --benchmark_filter=Topic
#include <benchmark/benchmark.h>

#include <cstdio>

#include "editing/transaction.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/group.h"
#include "model/object.h"
#include "model/wall.h"
#include "panels/topics/topic.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

void makeDocument() {
  vlCreateDocument(0);
  bridge().reset();
  Document *d = vlVelor;
  for (int i = 0; i < 20; i++) {
    Composite *c = vlNewComposite();
    std::snprintf(c->name, sizeof c->name, "Composite %d", i);
    mmAppendItem(d->composites, c);
    Group *g = vlNewGroup();
    std::snprintf(g->name, sizeof g->name, "Group %d", i);
    mmAppendItem(d->groups, g);
  }
  for (int i = 0; i < 8; i++) {
    char *field = static_cast<char *>(mmAllocate(vlAttributeSize));
    std::snprintf(field, vlAttributeSize, "Field %d", i);
    mmAppendItem(d->currentGroup->fieldNames, field);
  }
  vlSetCurrentGroup(d->currentGroup);
  for (int i = 0; i < 1000; i++) {
    Wall *wall = vlCopyWall(d->prototypes.wall);
    Vector start{double(i % 100), double(i / 100), 0, 1};
    Vector end{double(i % 100) + 0.8, double(i / 100), 0, 1};
    vlPlaceWall(wall, &start, &end);
    Transaction *t = vlNewTransaction();
    t->type = 30;
    mmAppendItem(t->objects, wall);
    vlPushTransaction(t);
    vlRedo();
    wall->selected = 1;
    d->picked = wall;
  }
}

void BM_TopicWallOfThousandSelected(benchmark::State &state) {
  makeDocument();
  for (auto _ : state) {
    vlVelor->currentAction = 50;
    kvTopic topic = kvBuildTopic();
    benchmark::DoNotOptimize(topic.rows.data());
  }
  vlDestroyDocument();
}
BENCHMARK(BM_TopicWallOfThousandSelected)->Unit(benchmark::kMicrosecond);

}  // namespace
