// Planning computations over the task tree, the dependencies and the resource
// assignments. Nothing is stored: every call walks the records again.
//
// The early and late dates follow met finish-to-start links, which may reach
// a task along many paths (a layered plan has exponentially many) and may
// close a loop. Each computation therefore walks the links depth first with
// an explicit stack and a memo of the dates already known, so every task and
// link is visited once, and a link back to a task whose date is still open is
// left out instead of being followed forever.
#include "engineering/planning.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/list.h"
#include "geometry/vector.h"
#include "model/assignment.h"
#include "model/dependency.h"
#include "model/resource.h"
#include "model/task.h"

// ---- The tree ------------------------------------------------------------------

// Calls visit(ancestor) for each ancestor of the task, nearest first, until
// the chain ends, visit returns false, or a task repeats (a looping chain).
template <class Visit>
static void walkAncestors(const Task *task, Visit visit) {
  std::unordered_set<const Task *> seen{task};
  for (const Task *up = task->parent; up && seen.insert(up).second; up = up->parent)
    if (!visit(up)) return;
}

int32_t vlTaskDepth(const Task *task) {
  int32_t depth = 0;
  walkAncestors(task, [&](const Task *) { return ++depth, true; });
  return depth;
}

int32_t vlCountSubtasks(const Task *task) {
  int32_t count = 0;
  for (ListNode *node = task->children->first; node; node = node->next)
    if (node->item) count += 1 + vlCountSubtasks(static_cast<const Task *>(node->item));
  return count;
}

int32_t vlIsAncestorTask(const Task *ancestor, const Task *task) {
  int32_t found = 0;
  walkAncestors(task, [&](const Task *up) { return !(found = up == ancestor); });
  return found;
}

int32_t vlTaskNumber(const Task *task, char *text, size_t size) {
  if (size == 0) return 0;
  std::vector<int32_t> positions;  // from the task up to the root's child
  const Task *current = task;
  walkAncestors(task, [&](const Task *up) {
    positions.push_back(mmIndexOf(up->children, current) + 1);
    current = up;
    return true;
  });
  size_t used = static_cast<size_t>(snprintf(text, size, "1"));
  if (used >= size) {
    text[0] = 0;
    return 0;
  }
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    char part[16];
    size_t length = static_cast<size_t>(snprintf(part, sizeof part, ".%d", *it));
    if (used + length >= size) return 0;
    memcpy(text + used, part, length + 1);
    used += length;
  }
  return 1;
}

// ---- Completion and cost ------------------------------------------------------

static bool hasChildren(const Task *task) { return task->children && task->children->count > 0; }

// The value of `root` folded bottom-up over its subtree: value(t) =
// combine(t, childValue) where childValue(c) gives the value of child c. The
// walk is iterative (a tree thousands of levels deep needs no deep stack) and
// visits each task once: a child met again on the walk (a child list that
// leads back to an ancestor, as a damaged file can hold) counts as a task
// without children.
template <class Combine>
static double foldTree(const Task *root, Combine combine) {
  std::vector<const Task *> order;  // pre-order
  std::unordered_set<const Task *> seen{root};
  std::vector<const Task *> stack{root};
  while (!stack.empty()) {
    const Task *t = stack.back();
    stack.pop_back();
    order.push_back(t);
    if (!hasChildren(t)) continue;
    for (ListNode *n = t->children->first; n; n = n->next) {
      const Task *child = static_cast<const Task *>(n->item);
      if (child && seen.insert(child).second) stack.push_back(child);
    }
  }
  std::unordered_map<const Task *, double> values;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Task *t = *it;
    values[t] = combine(t, [&](const Task *child) {
      const auto found = values.find(child);
      return found != values.end() ? found->second : combine(child, [](const Task *) { return 0.0; });
    });
  }
  return values[root];
}

double vlTaskCompletion(const Task *task) {
  return foldTree(task, [](const Task *t, auto value) {
    if (!hasChildren(t)) return t->completion * t->weight / 100;
    double sum = 0;
    for (ListNode *node = t->children->first; node; node = node->next) {
      const Task *child = static_cast<const Task *>(node->item);
      if (!child) continue;
      sum += hasChildren(child) ? value(child) * 100 : child->completion * child->weight;
    }
    return sum / (t->children->count * 100.0);
  });
}

double vlAssignmentCost(const Assignment *assignment) {
  const Resource *resource = assignment->resource;
  double kind = assignment->rateKind;
  // Truncate only a kind known to be in range: NaN and huge values never
  // reach the integer conversion.
  if (!resource || !(kind > -1 && kind < vlRateKindCount)) return 0;
  return assignment->quantity * resource->rates[static_cast<int>(kind)];
}

double vlResourceCost(const Resource *resource) {
  double sum = 0;
  for (ListNode *node = resource->assignments->first; node; node = node->next)
    if (node->item) sum += vlAssignmentCost(static_cast<const Assignment *>(node->item));
  return sum;
}

// The cost of a task without children: the sum of its assignments' costs.
static double ownCost(const Task *task) {
  double sum = 0;
  for (ListNode *node = task->assignments ? task->assignments->first : nullptr; node; node = node->next)
    if (node->item) sum += vlAssignmentCost(static_cast<const Assignment *>(node->item));
  return sum;
}

double vlTaskCost(const Task *task) {
  return foldTree(task, [](const Task *t, auto value) {
    if (!hasChildren(t)) return ownCost(t);
    double sum = 0;
    for (ListNode *node = t->children->first; node; node = node->next)
      if (node->item) sum += value(static_cast<const Task *>(node->item));
    return sum;
  });
}

double vlTaskValue(const Task *task) { return vlTaskCompletion(task) * vlTaskCost(task); }

// The cost a constraint child brings: its cost when it has an assignment.
static double constraintCost(const Task *child) {
  return child->assignments->count > 0 ? vlTaskCost(child) : 0;
}

double vlTaskCommitment(const Task *task) {
  return foldTree(task, [](const Task *t, auto value) {
    double sum = 0;
    for (ListNode *node = t->children ? t->children->first : nullptr; node; node = node->next) {
      const Task *child = static_cast<const Task *>(node->item);
      if (!child) continue;
      sum += child->taskType == vlTaskTypeConstraint ? constraintCost(child) : value(child);
    }
    return sum;
  });
}

double vlTaskExpense(const Task *task) {
  return foldTree(task, [](const Task *t, auto value) {
    double sum = 0;
    for (ListNode *node = t->children ? t->children->first : nullptr; node; node = node->next) {
      const Task *child = static_cast<const Task *>(node->item);
      if (!child) continue;
      bool spent = child->taskType == vlTaskTypeConstraint && child->completion == 100;
      sum += spent ? constraintCost(child) : value(child);
    }
    return sum;
  });
}

double vlTaskOutstanding(const Task *task) { return vlTaskCommitment(task) - vlTaskExpense(task); }

// ---- Dates and links ----------------------------------------------------------

int32_t vlIsDependencyMet(const Dependency *dependency) {
  if (!dependency->predecessor || !dependency->successor) return 0;
  return dependency->predecessor->end.x <= dependency->successor->start.x ? 1 : 0;
}

namespace {

double duration(const Task *task) { return std::fabs(task->end.x - task->start.x); }

// One direction of the date computation with its memo. Early: the memo holds
// early starts and follows links into the task back to their predecessors.
// Late: it holds late ends and follows links out of the task to their
// successors.
class DateWalk {
 public:
  explicit DateWalk(bool early) : early_(early) {}

  // The early start (late end) of the task.
  double date(const Task *task) {
    auto known = memo_.find(task);
    if (known != memo_.end()) return known->second;
    open_.insert(task);
    stack_.push_back(Frame{task, firstLink(task)});
    while (!stack_.empty()) {
      Frame &frame = stack_.back();
      if (frame.node) {
        const Task *other = neighbour(static_cast<const Dependency *>(frame.node->item), frame.task);
        if (!other) {
          frame.node = frame.node->next;
          continue;
        }
        auto found = memo_.find(other);
        if (found != memo_.end()) {
          take(frame, found->second, other);
          frame.node = frame.node->next;
        } else if (open_.count(other)) {
          loops_++;  // the link closes a loop: it takes no part
          frame.node = frame.node->next;
        } else {
          open_.insert(other);
          stack_.push_back(Frame{other, firstLink(other)});  // frame is stale from here
        }
        continue;
      }
      double value = frame.any ? frame.best : (early_ ? frame.task->start.x : frame.task->end.x);
      memo_[frame.task] = value;
      open_.erase(frame.task);
      stack_.pop_back();
    }
    return memo_[task];
  }

  int32_t loops() const { return loops_; }

 private:
  struct Frame {
    const Task *task;
    ListNode *node;      // next link of the task to look at
    double best = 0;     // largest early end (smallest late start) so far
    bool any = false;    // a link has given a date
  };

  static ListNode *firstLink(const Task *task) {
    return task->dependencies ? task->dependencies->first : nullptr;
  }

  // The task at the other end of a link that takes part in the date of
  // `task`: a met finish-to-start link into it (early) or out of it (late).
  const Task *neighbour(const Dependency *link, const Task *task) const {
    if (!link || link->kind != vlFinishToStart || !vlIsDependencyMet(link)) return nullptr;
    if (early_) return link->successor == task ? link->predecessor : nullptr;
    return link->predecessor == task ? link->successor : nullptr;
  }

  // Combines the known date of the task at the other end into the frame.
  void take(Frame &frame, double otherDate, const Task *other) const {
    double value = early_ ? otherDate + duration(other) : otherDate - duration(other);
    if (!frame.any || (early_ ? value > frame.best : value < frame.best)) frame.best = value;
    frame.any = true;
  }

  bool early_;
  int32_t loops_ = 0;
  std::unordered_map<const Task *, double> memo_;
  std::unordered_set<const Task *> open_;
  std::vector<Frame> stack_;
};

}  // namespace

double vlTaskEarlyStart(const Task *task) { return DateWalk(true).date(task); }
double vlTaskEarlyEnd(const Task *task) { return vlTaskEarlyStart(task) + duration(task); }
double vlTaskLateEnd(const Task *task) { return DateWalk(false).date(task); }
double vlTaskLateStart(const Task *task) { return vlTaskLateEnd(task) - duration(task); }

int32_t vlComputeTaskDates(const List *tasks, TaskDates *dates) {
  DateWalk early(true), late(false);
  uint32_t i = 0;
  for (ListNode *node = tasks->first; node; node = node->next, i++) {
    const Task *task = static_cast<const Task *>(node->item);
    TaskDates &out = dates[i];
    out = TaskDates{};
    if (!task) continue;
    out.earlyStart = early.date(task);
    out.earlyEnd = out.earlyStart + duration(task);
    out.lateEnd = late.date(task);
    out.lateStart = out.lateEnd - duration(task);
  }
  return early.loops() + late.loops();
}

void vlDependencyEndPoints(const Dependency *dependency, Vector *start, Vector *end) {
  const Task *from = dependency->predecessor, *to = dependency->successor;
  if (!from || !to) return;
  switch (dependency->kind) {
    case vlStartToStart: *start = from->start, *end = to->start; break;
    case vlStartToFinish: *start = from->start, *end = to->end; break;
    case vlFinishToStart: *start = from->end, *end = to->start; break;
    case vlFinishToFinish: *start = from->end, *end = to->end; break;
    default: break;
  }
}
