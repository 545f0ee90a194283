// Rebuilds of the task topic on a 5,000-task plan whose links close a loop
// and of the space topic among 500 selected spaces: each must stay well
// under a frame (16 ms).
// Run by hand: build/bench/bench_shell --benchmark_filter=Topic
#include <benchmark/benchmark.h>

#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/space.h"
#include "panels/topics/topic.h"
#include "tests/shell/task_plan.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

void BM_TopicTaskOfFiveThousand(benchmark::State &state) {
  vlCreateDocument(0);
  bridge().reset();
  std::vector<Task *> tasks = kvMakeLoopedPlan(5000);
  vlUnselectAll();
  tasks[2500]->selected = 1;
  vlVelor->picked = tasks[2500];
  for (auto _ : state) {
    vlVelor->currentAction = 50;
    kvTopic topic = kvBuildTopic();
    benchmark::DoNotOptimize(topic.rows.data());
  }
  vlDestroyDocument();
}
BENCHMARK(BM_TopicTaskOfFiveThousand)->Unit(benchmark::kMicrosecond);

void BM_TopicSpaceOfFiveHundred(benchmark::State &state) {
  vlCreateDocument(0);
  bridge().reset();
  Document *d = vlVelor;
  Space *first = static_cast<Space *>(d->spaces->first->item);
  for (int i = 0; i < 499; i++) {
    Space *s = vlCopySpace(first);
    mmAppendItem(d->spaces, s);
    s->selected = 1;
  }
  first->selected = 1;
  d->picked = first;
  for (auto _ : state) {
    d->currentAction = 50;
    kvTopic topic = kvBuildTopic();
    benchmark::DoNotOptimize(topic.rows.data());
  }
  vlDestroyDocument();
}
BENCHMARK(BM_TopicSpaceOfFiveHundred)->Unit(benchmark::kMicrosecond);

}  // namespace
