// Planning dependencies: records, copies and the links into the group, both
// tasks and the document's dependency list.
#include "model/dependency.h"

#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/membership.h"
#include "model/task.h"

// Builds, copies and frees the records that tie two tasks, and enters them in or takes them out of
// up to four lists. A new record gets its header first and its own defaults after; a copy is also
// registered before it takes over the source's data. Linking and unlinking both pick the lists
// from the group, predecessor and successor held in the record, so these must stay unchanged
// between the two calls.
Dependency *vlNewDependency() {
  Dependency *dependency = mmNew<Dependency>();
  if (!dependency) return nullptr;
  if (!vlInitObjectHeader(dependency, vlTypeDependency)) {
    vlFreeDependency(dependency);
    return nullptr;
  }
  vlInitDependency(dependency);
  return dependency;
}

void vlInitDependency(Dependency *dependency) {
  dependency->selected = 0;
  dependency->group = nullptr;
  dependency->predecessor = nullptr;
  dependency->successor = nullptr;
  dependency->kind = vlFinishToStart;
}

Dependency *vlCopyDependency(const Dependency *source) {
  Dependency *copy = vlNewDependency();
  if (!copy) return nullptr;
  // Registration runs first, so a failed header copy can leave an id taken; vlFreeDependency gives
  // it back on either failure.
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeDependency(copy);
    return nullptr;
  }
  copy->predecessor = source->predecessor;
  copy->successor = source->successor;
  copy->kind = source->kind;
  return copy;
}

void vlFreeDependency(void *item) {
  Dependency *dependency = static_cast<Dependency *>(item);
  if (!dependency) return;
  vlFreeObjectHeader(dependency);
  // Also reached by records that were never registered, such as one whose header could not be set
  // up.
  vlUnregisterObject(dependency);
  mmDelete(dependency);
}

int vlLinkDependency(Dependency *dependency) {
  Task *predecessor = dependency->predecessor, *successor = dependency->successor;
  // An absent group or task passes a null list in its place.
  return vlJoinLists(dependency, {{dependency->group ? dependency->group->records : nullptr},
                                  {predecessor ? predecessor->dependencies : nullptr},
                                  {successor ? successor->dependencies : nullptr},
                                  {vlVelor->dependencies}});
}

void vlUnlinkDependency(Dependency *dependency) {
  if (dependency->group) vlLeaveList(dependency->group->records, dependency);
  if (dependency->predecessor) vlLeaveList(dependency->predecessor->dependencies, dependency);
  if (dependency->successor) vlLeaveList(dependency->successor->dependencies, dependency);
  vlLeaveList(vlVelor->dependencies, dependency);
}
