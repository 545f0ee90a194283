// Planning dependencies: the links between two tasks of the plan, drawn in
// the schedule chart and followed by the early and late dates. A dependency
// is a placed element (it begins with the ObjectHeader). Document.dependencies
// owns the dependencies (vlFreeDependency); the tasks' dependency lists hold
// them without owning them.
#pragma once

#include <cstdint>

#include "model/object.h"

struct Task;

// How the link ties the two tasks' dates.
enum DependencyKind : int32_t {
  vlStartToStart = 0,
  vlStartToFinish = 1,
  vlFinishToStart = 2,
  vlFinishToFinish = 3,
};

// Type code vlTypeDependency.
struct Dependency : ObjectHeader {
  Task *predecessor = nullptr;  // the task the link starts from (not owned)
  Task *successor = nullptr;    // the task the link leads to (not owned)
  int32_t kind = vlFinishToStart;  // DependencyKind
};

// An unregistered dependency (type code vlTypeDependency, id -1) with an
// attribute list that frees its strings and the defaults of
// vlInitDependency; null when allocation fails.
Dependency *vlNewDependency();
// No predecessor, no successor, kind 2 (finish to start); not selected, no
// group.
void vlInitDependency(Dependency *dependency);
// A registered copy: same group, copies of the attribute strings, the same
// predecessor, successor and kind. Linked nowhere. Null when allocation
// fails (nothing is left registered).
Dependency *vlCopyDependency(const Dependency *source);
// Frees the attribute strings, gives the id back and releases the record. It
// does not unlink. Null is ignored. Free function of Document.dependencies.
void vlFreeDependency(void *dependency);
// Appends the dependency to its group's records, to the predecessor's and the
// successor's dependency lists (each task that is present) and to
// Document.dependencies.
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkDependency(Dependency *dependency);
// Removes it from those four lists.
void vlUnlinkDependency(Dependency *dependency);
