// Planning tasks: records, copies, the links into the group, the parent's
// children and the document's task list, and the walk of a task's tree.
#include "model/task.h"

#include <unordered_set>
#include <vector>

#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/membership.h"

Task *vlNewTask() {
  Task *task = mmNew<Task>();
  if (!task) return nullptr;
  task->children = mmNewList(mmCompareAddresses, nullptr);
  task->dependencies = mmNewList(mmCompareAddresses, nullptr);
  task->assignments = mmNewList(mmCompareAddresses, nullptr);
  task->elements = mmNewList(mmCompareAddresses, nullptr);
  if (!task->children || !task->dependencies || !task->assignments || !task->elements ||
      !vlInitObjectHeader(task, vlTypeTask)) {
    vlFreeTask(task);
    return nullptr;
  }
  // Searched for every element or task that leaves the task.
  mmKeepIndex(task->elements);
  mmKeepIndex(task->children);
  vlInitTask(task);
  return task;
}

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
  copy->parent = source->parent;
  copy->start = source->start;
  copy->end = source->end;
  copy->taskType = source->taskType;
  copy->priority = source->priority;
  copy->completion = source->completion;
  copy->weight = source->weight;
  return copy;
}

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

int vlLinkTask(Task *task) {
  return vlJoinLists(task, {{task->group ? task->group->records : nullptr},
                            {task->parent ? task->parent->children : nullptr},
                            {vlVelor->tasks}});
}

void vlUnlinkTask(Task *task) {
  if (task->group) vlLeaveList(task->group->records, task);
  if (task->parent) vlLeaveList(task->parent->children, task);
  vlLeaveList(vlVelor->tasks, task);
}

void vlCollectTaskTree(List *list, Task *task) {
  // Iterative pre-order; a task met a second time (children lists that loop
  // or share a task, as only a damaged file gives) is not appended again, so
  // that the list never holds a task twice.
  std::unordered_set<const Task *> seen;
  std::vector<ListNode *> stack;
  if (!task || !seen.insert(task).second || !mmAppendItem(list, task)) return;
  stack.push_back(task->children->first);
  while (!stack.empty()) {
    ListNode *node = stack.back();
    if (!node) {
      stack.pop_back();
      continue;
    }
    stack.back() = node->next;
    Task *child = static_cast<Task *>(node->item);
    if (!child || !seen.insert(child).second || !mmAppendItem(list, child)) continue;
    stack.push_back(child->children->first);
  }
}
