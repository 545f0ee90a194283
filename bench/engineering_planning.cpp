// Planning benchmarks: the early and late dates of a 2,000-task plan with
// layered finish-to-start links (every task of a layer linked to every task
// of the layer before), all tasks at once and one task alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/dependency.h"
#include "engineering/planning.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"

namespace {

// A bare document holding a layered plan of layers x width one-day tasks
// under one root; freed by the destructor.
struct LayeredPlan {
  std::vector<Task *> tasks;
  std::vector<Dependency *> links;

  LayeredPlan(int layers, int width) {
    vlVelor = mmNew<Document>();
    vlVelor->tasks = mmNewList(mmCompareAddresses, nullptr);
    vlVelor->dependencies = mmNewList(mmCompareAddresses, nullptr);
    Task *root = vlNewTask();
    vlLinkTask(root);
    tasks.push_back(root);
    std::vector<Task *> previous, current;
    for (int layer = 0; layer < layers; layer++) {
      current.clear();
      for (int i = 0; i < width; i++) {
        Task *t = vlNewTask();
        t->parent = root;
        t->start.x = layer;
        t->end.x = layer + 1;
        vlLinkTask(t);
        tasks.push_back(t);
        for (Task *p : previous) {
          Dependency *d = vlNewDependency();
          d->predecessor = p;
          d->successor = t;
          vlLinkDependency(d);
          links.push_back(d);
        }
        current.push_back(t);
      }
      previous.swap(current);
    }
  }
  ~LayeredPlan() {
    for (Dependency *d : links) vlFreeDependency(d);
    for (Task *t : tasks) vlFreeTask(t);
    mmFreeList(vlVelor->tasks);
    mmFreeList(vlVelor->dependencies);
    mmDelete(vlVelor);
    vlVelor = nullptr;
  }
};

// Every task's four dates; range(0) is the layer width (2,000 tasks in all).
void BM_PlanDatesAllTasks(benchmark::State &state) {
  int width = static_cast<int>(state.range(0));
  LayeredPlan plan(2000 / width, width);
  std::vector<TaskDates> dates(vlVelor->tasks->count);
  for (auto _ : state) benchmark::DoNotOptimize(vlComputeTaskDates(vlVelor->tasks, dates.data()));
  state.counters["links"] = static_cast<double>(plan.links.size());
}
BENCHMARK(BM_PlanDatesAllTasks)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// The early start of the last task and the late end of the first, each of
// which walks the whole plan.
void BM_PlanDatesOneTask(benchmark::State &state) {
  LayeredPlan plan(200, 10);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vlTaskEarlyStart(plan.tasks.back()));
    benchmark::DoNotOptimize(vlTaskLateEnd(plan.tasks[1]));
  }
}
BENCHMARK(BM_PlanDatesOneTask)->Unit(benchmark::kMicrosecond);

}  // namespace
