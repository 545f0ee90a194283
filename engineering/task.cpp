// Planning tasks: records, copies and the links into the group, the parent's
// children and the document's task list.
#include "engineering/task.h"

#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/membership.h"

// Builds the four lists and the object header first, then the default field values. The result is
// in no group, parent or document list until vlLinkTask runs.
Task *vlNewTask() {
  Task *task = mmNew<Task>();
  if (!task) return nullptr;
  task->children = mmNewList(mmCompareAddresses, nullptr);
  task->dependencies = mmNewList(mmCompareAddresses, nullptr);
  task->assignments = mmNewList(mmCompareAddresses, nullptr);
  task->elements = mmNewList(mmCompareAddresses, nullptr);
  // The header is initialised only once all four lists exist; any failure gives the partly built
  // task to vlFreeTask.
  if (!task->children || !task->dependencies || !task->assignments || !task->elements ||
      !vlInitObjectHeader(task, vlTypeTask)) {
    vlFreeTask(task);
    return nullptr;
  }
  vlInitTask(task);
  return task;
}

// Clears group and parent without touching their lists, so a linked task must go through
// vlUnlinkTask first.
void vlInitTask(Task *task) {
  task->selected = 0;
  task->group = nullptr;
  task->start = Vector{};
  task->end = Vector{};
  task->taskType = vlTaskTypeProject;
  task->priority = 2;
  task->completion = 0;
  task->weight = 100;
  task->parent = nullptr;
}

Task *vlCopyTask(const Task *source) {
  Task *copy = vlNewTask();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeTask(copy);
    return nullptr;
  }
  // Only the pointer is copied: the parent's children gain the copy when vlLinkTask runs.
  copy->parent = source->parent;
  copy->start = source->start;
  copy->end = source->end;
  copy->taskType = source->taskType;
  copy->priority = source->priority;
  copy->completion = source->completion;
  copy->weight = source->weight;
  return copy;
}

// Does not take the task out of the lists joined by vlLinkTask; call vlUnlinkTask before this,
// while the task is still readable.
void vlFreeTask(void *item) {
  Task *task = static_cast<Task *>(item);
  if (!task) return;
  vlFreeObjectHeader(task);
  mmFreeList(task->children);
  mmFreeList(task->dependencies);
  mmFreeList(task->assignments);
  mmFreeList(task->elements);
  vlUnregisterObject(task);
  mmDelete(task);
}

// Set group and parent beforehand, since they select the lists; a null one passes a null list.
int vlLinkTask(Task *task) {
  return vlJoinLists(task, {{task->group ? task->group->records : nullptr},
                            {task->parent ? task->parent->children : nullptr},
                            {vlVelor->tasks}});
}

// Group and parent must still be those used for linking, or the old lists keep the task.
void vlUnlinkTask(Task *task) {
  if (task->group) mmRemoveItem(task->group->records, task);
  if (task->parent) mmRemoveItem(task->parent->children, task);
  mmRemoveItem(vlVelor->tasks, task);
}
