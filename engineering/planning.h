// Planning computations: everything the planning views show about tasks,
// computed on demand from the task tree, the dependencies and the resource
// assignments and never stored: work-breakdown numbers, weighted completion,
// costs, committed and spent cost, early and late dates over met
// finish-to-start links, and the end points of a link in the schedule chart.
#pragma once

#include <cstddef>
#include <cstdint>

struct List;
struct Task;
struct Dependency;
struct Resource;
struct Assignment;
struct Vector;

// ---- The tree ------------------------------------------------------------------

// The number of ancestors (0 for the root task). A parent chain that loops
// back on itself (a damaged file) is counted up to the first repeat.
int32_t vlTaskDepth(const Task *task);
// The number of descendants at every depth.
int32_t vlCountSubtasks(const Task *task);
// 1 when `ancestor` is met walking up the parents of `task` (a task is not
// its own ancestor), else 0. The walk stops at the first repeated task of a
// looping parent chain.
int32_t vlIsAncestorTask(const Task *ancestor, const Task *task);
// Writes the work-breakdown number into `text` of `size` bytes: "1" for a
// task without parent, else the parent's number and ".%d" with the task's
// 1-based position among its parent's children (0 when it is not among them,
// as for a copy not yet linked). A number that does not fit is cut at the
// last whole ".%d" part that fits. Returns 1 when the whole number fitted,
// else 0. Nothing is written when size is 0.
int32_t vlTaskNumber(const Task *task, char *text, size_t size);

// ---- Completion and cost ------------------------------------------------------

// A leaf: completion x weight / 100. A parent: the mean over its children of
// (completion x weight for a leaf child, vlTaskCompletion x 100 for a parent
// child) / 100.
double vlTaskCompletion(const Task *task);
// quantity x the resource's rate of the assignment's rate kind (its fraction
// dropped); 0 for a kind outside 0..3 (NaN included) or without a resource.
double vlAssignmentCost(const Assignment *assignment);
// Sum of the costs of the resource's assignments.
double vlResourceCost(const Resource *resource);
// A parent: the sum of its children's costs (its own assignments do not
// count). A leaf: the sum of its assignments' costs.
double vlTaskCost(const Task *task);
// vlTaskCompletion x vlTaskCost.
double vlTaskValue(const Task *task);
// Over the descendants: a constraint child (type 7) adds its cost when it has
// an assignment and is not descended; any other child adds its own commitment.
double vlTaskCommitment(const Task *task);
// Over the descendants: a constraint child at exactly 100 % adds its cost when
// it has an assignment and is not descended; any other child (a constraint
// below 100 % included) adds its own expense.
double vlTaskExpense(const Task *task);
// vlTaskCommitment - vlTaskExpense.
double vlTaskOutstanding(const Task *task);

// ---- Dates and links ----------------------------------------------------------

// 1 when the predecessor's end x is not greater than the successor's start x,
// whatever the kind; 0 otherwise and for a link missing either task.
int32_t vlIsDependencyMet(const Dependency *dependency);

// Early and late dates in days, duration d = |end.x - start.x|:
// early start = the largest early end of the predecessors over the met
// finish-to-start links into the task, else its own start x; early end =
// early start + d; late end = the smallest late start of the successors over
// the met finish-to-start links out of the task, else its own end x; late
// start = late end - d. Each call walks the links once with its own memo, so
// it takes time linear in the tasks and links it reaches. A link that leads
// back to a task whose date is still being computed (a loop of met links,
// possible with zero-length or reversed tasks) takes no part.
double vlTaskEarlyStart(const Task *task);
double vlTaskEarlyEnd(const Task *task);
double vlTaskLateStart(const Task *task);
double vlTaskLateEnd(const Task *task);

// The four dates of one task.
struct TaskDates {
  double earlyStart = 0;
  double earlyEnd = 0;
  double lateStart = 0;
  double lateEnd = 0;
};
// The dates of every task of `tasks` in one walk (each task and link visited
// once), for the views that show every task: OUT dates[i] for item i of the
// list, which must have room for tasks->count entries. Null items get zeros.
// Returns the number of links left out because they close a loop (0 for a
// plan without loops). The dates agree with the one-task functions whenever
// the plan has no loop.
int32_t vlComputeTaskDates(const List *tasks, TaskDates *dates);

// The two points between which the schedule chart draws the link, by kind:
// 0 predecessor start to successor start, 1 predecessor start to successor
// end, 2 predecessor end to successor start, 3 predecessor end to successor
// end. For any other kind, or a link missing a task, OUT start and OUT end are
// left as they were.
void vlDependencyEndPoints(const Dependency *dependency, Vector *start, Vector *end);
