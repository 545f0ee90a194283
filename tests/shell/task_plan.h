// A plan for the task topic's tests and benchmark: `count` tasks under the
// document's root task, each linked finish-to-start to the next, the last
// three zero-length and linked in a loop (as a damaged file can hold).
// The document's lists own the records made here.
#pragma once

#include <vector>

#include "model/dependency.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/object.h"

inline Task *kvPlanTask(Task *parent, double start, double end) {
  Task *t = vlNewTask();
  if (!t || vlRegisterObject(t) != 1) return nullptr;
  t->parent = parent;
  t->start.x = start;
  t->end.x = end;
  vlLinkTask(t);
  return t;
}

inline Dependency *kvPlanLink(Task *from, Task *to) {
  Dependency *d = vlNewDependency();
  if (!d || vlRegisterObject(d) != 1) return nullptr;
  d->predecessor = from;
  d->successor = to;
  d->kind = vlFinishToStart;
  vlLinkDependency(d);
  return d;
}

inline std::vector<Task *> kvMakeLoopedPlan(int count) {
  Task *root = static_cast<Task *>(vlVelor->tasks->first->item);
  std::vector<Task *> tasks;
  for (int i = 0; i < count; i++) {
    const double start = i < count - 3 ? i : count - 3;
    const double end = i < count - 3 ? i + 1 : count - 3;
    tasks.push_back(kvPlanTask(root, start, end));
    if (i > 0) kvPlanLink(tasks[(size_t)i - 1], tasks[(size_t)i]);
  }
  if (count >= 3) kvPlanLink(tasks[(size_t)count - 1], tasks[(size_t)count - 3]);
  return tasks;
}
