// Planning tasks: the nodes of the work-breakdown tree, with their dates on
// the schedule's time axis, type, priority, completion and weight. A task is
// a placed element (it begins with the ObjectHeader). Document.tasks owns the
// tasks (vlFreeTask); a task's own lists (children, dependencies,
// assignments, elements) own nothing.
#pragma once

#include <cstdint>

#include "geometry/vector.h"
#include "model/object.h"

struct List;

// Task types, indexes into the type choice of the interface. Only
// vlTaskTypeConstraint changes a computation (the committed and spent costs).
enum TaskType : int32_t {
  vlTaskTypeProgram = 0,
  vlTaskTypeProject = 1,
  vlTaskTypeSlice = 2,
  vlTaskTypeOperation = 3,
  vlTaskTypeCommitment = 4,
  vlTaskTypeEmission = 5,
  vlTaskTypeControl = 6,
  vlTaskTypeConstraint = 7,
  vlTaskTypeProcessing = 8,
  vlTaskTypeActivity = 9,
};

// Type code vlTypeTask.
struct Task : ObjectHeader {
  Vector start;              // x: start date in days on the schedule's axis
  Vector end;                // x: end date; duration = |end.x - start.x|
  int32_t taskType = vlTaskTypeProject;  // TaskType
  int32_t priority = 2;
  double completion = 0;     // percent done, 0..100
  Task *parent = nullptr;    // the task above; none only for the root task
  List *children = nullptr;      // Task, in order (owns nothing)
  List *dependencies = nullptr;  // Dependency in which the task is predecessor
                                 // or successor (owns nothing)
  List *assignments = nullptr;   // Assignment (owns nothing)
  List *elements = nullptr;      // placed elements the task builds (owns nothing)
  double weight = 100;       // weight of a leaf's completion
};

// An unregistered task (type code vlTypeTask, id -1) with an attribute list
// that frees its strings, empty children, dependency, assignment and element
// lists and the defaults of vlInitTask; null when allocation fails (nothing
// is left allocated).
Task *vlNewTask();
// Start and end points at the origin (w = 1), type 1, priority 2, completion
// 0, weight 100, no parent; not selected, no group. The lists are left as
// they are.
void vlInitTask(Task *task);
// A registered copy: same group and parent, copies of the attribute strings,
// start and end points, type, priority, completion and weight; its own lists
// start empty. Linked nowhere. Null when allocation fails (nothing is left
// registered).
Task *vlCopyTask(const Task *source);
// Frees the attribute strings and the four lists (not the tasks,
// dependencies, assignments or elements in them), gives the id back and
// releases the record. It does not unlink. Null is ignored. Free function of
// Document.tasks.
void vlFreeTask(void *task);
// Appends the task to its group's records, to its parent's children and to
// Document.tasks. The task must have a parent (a task without one joins only
// its group's records and Document.tasks).
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkTask(Task *task);
// Removes the task from the same three lists.
void vlUnlinkTask(Task *task);

// Appends the task, then each child followed by its own subtree, children in
// their order (pre-order).
void vlCollectTaskTree(List *list, Task *task);
