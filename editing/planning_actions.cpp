// The actions of the planning pages: tasks, resources and assignments, and their
// performers. See editing/table_actions.h.
#include "editing/table_actions.h"

#include <cstring>

#include "app/bridge.h"
#include "editing/table_action_support.h"
#include "model/assignment.h"
#include "engineering/planning.h"
#include "model/resource.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/transaction.h"

using namespace table_actions;

// Changes tasks, resources and assignments through transactions, in pairs of functions. The first
// of a pair checks the state and the selected row, records what is needed in a transaction's
// objects and values, and commits it. The vlPerform function of the pair reads these entries back
// by position, so both must agree on their order. It serves both directions: where the two differ,
// t->done chooses between applying the change and taking it back. Where an item moves between
// lists, it is appended to the new list before it leaves the old one, so running out of memory
// does not lose it.
int vlChangeTask() {
  if (!released() || connected()) return 0;
  Document *d = doc();
  Task *target = d->currentTask;
  List *selected = mmNewList(mmCompareAddresses, nullptr);
  if (!selected) return 0;
  vlCollectSelectedOfTypes(selected, 0x8ec08);
  if (selected->count == 0) {
    mmFreeList(selected);
    return 0;
  }
  Builder b(108);
  // The target may be null, meaning no task, and still takes its place as value 0.
  b.putMaybeNull(&Transaction::values, target);
  for (ListNode *n = selected->first; n && b.ok; n = n->next) {
    ObjectHeader *element = vlHeader(n->item);
    Task *old = vlGetObjectTask(element);
    // Also skips elements without a task when the target is null, since both are null then.
    if (old == target) continue;
    // Element and former task are stored in turn, and the performer steps through them two at a
    // time. A null task must be stored too, or every later pair would shift.
    b.object(element);
    b.putMaybeNull(&Transaction::objects, old);
  }
  mmFreeList(selected);
  return b.commit();
}

void vlPerformTaskChange(Transaction *t) {
  Task *target = val<Task>(t, 0);
  // Walks the pairs of element and former task; a last entry without a partner is not visited.
  auto each = [t](auto visit) {
    for (ListNode *n = t->objects->first; n && n->next; n = n->next->next)
      visit(vlHeader(n->item), static_cast<Task *>(n->next->item));
  };
  // A task that is none (an unresolved index from a file) has no list.
  Appender into;
  // The first pass only appends to the receiving lists. Nothing is taken out of a list until
  // finish() has reported success, so a failure can still be given up as a whole.
  each([&](ObjectHeader *element, Task *old) {
    Task *to = t->done ? target : old;
    if (to) into.append(to->elements, element);
  });
  if (!into.finish()) return failed(t);
  ObjectHeader *last = nullptr;
  each([&](ObjectHeader *element, Task *old) {
    // Undo swaps the roles: elements leave the target and go back to the task each of them had.
    Task *from = t->done ? old : target, *to = t->done ? target : old;
    if (from) removeExact(from->elements, element);
    vlSetObjectTask(element, to);
    status(t, 933);
    last = element;
  });
  doc()->picked = last;
  kvUpdateParameters();
  // With the sequence shown, an element's colour follows its task's completion.
  kvRefreshViews(0x5, vlDefaultSequence ? 3 : 1);
}

int vlChangeTaskParent() {
  if (!released() || connected()) return 0;
  Document *d = doc();
  Task *parent = d->currentTask;
  List *selected = mmNewList(mmCompareAddresses, nullptr);
  if (!selected) return 0;
  vlCollectSelectedOfTypes(selected, 0x10000);
  Builder b(109);
  b.putMaybeNull(&Transaction::values, parent);
  // Without a current task nothing is collected, and the call ends in the refusal below.
  for (ListNode *n = selected->first; n && b.ok && parent; n = n->next) {
    Task *task = static_cast<Task *>(n->item);
    // Leaves out the parent itself, tasks already under it and those the ancestry test rejects;
    // otherwise the task tree could close into a loop.
    if (task == parent || task->parent == parent || vlIsAncestorTask(task, parent) == 1) continue;
    b.object(task);
    b.putMaybeNull(&Transaction::objects, task->parent);
  }
  mmFreeList(selected);
  // Only an intact but empty transaction is refused with a text. One that failed while being built
  // goes on to commit().
  if (b.ok && b.t->objects->count == 0) {
    vlFreeTransaction(b.t);
    refuse(937, 0x10);
    return 0;
  }
  return b.commit();
}

void vlPerformTaskParentChange(Transaction *t) {
  Task *parent = val<Task>(t, 0);
  auto each = [t](auto visit) {
    for (ListNode *n = t->objects->first; n && n->next; n = n->next->next)
      visit(static_cast<Task *>(n->item), static_cast<Task *>(n->next->item));
  };
  Appender into;
  // As with the elements of a task, all new child entries are made before the first old one is
  // removed.
  each([&](Task *task, Task *old) {
    Task *to = t->done ? parent : old;
    if (to) into.append(to->children, task);
  });
  if (!into.finish()) return failed(t);
  Task *last = nullptr;
  each([&](Task *task, Task *old) {
    Task *to = t->done ? parent : old;
    // Out of the present parent's children: the node just appended to the
    // new parent is the newest, so the older one goes when they are the same.
    if (task->parent) {
      List *children = task->parent->children;
      for (ListNode *c = children->first; c; c = c->next)
        if (c->item == task) {
          mmRemoveNode(children, c);
          break;
        }
    }
    // Set only after the removal above, which needs the old parent to find the list.
    task->parent = to;
    status(t, 933);
    last = task;
  });
  doc()->picked = last;
  kvUpdateParameters();
  kvRefreshViews(0x10, 1);
}

int vlInsertResource() {
  if (!released()) return 0;
  // The name typed into the query must be new; this is tested before the connection, so the text
  // about it appears in either case.
  if (nameInList<Resource>(doc()->resources, vlDefaultSelectQuery)) {
    refuse(941, 0x2000);
    return 0;
  }
  if (connected()) return 0;
  Builder b(110);
  Resource *resource = vlNewResource();
  if (resource) {
    // The name is a temporary copy: its bytes go into the resource and the copy is released here.
    char *name = nameCopy();
    if (name) memcpy(resource->name, name, textSize);
    mmRelease(name);
  }
  b.object(resource, vlFreeResource);
  return b.commit();
}

void vlPerformResourceInsertion(Transaction *t) {
  Resource *resource = obj<Resource>(t, 0);
  // On a false result the status text and the refresh are skipped.
  if (!appendOrRemove(t, doc()->resources, resource)) return;
  status(t, 939);
  kvUpdateParameters();
  kvRefreshViews(0x2000, 1);
}

int vlRenameResource() {
  if (!released()) return 0;
  Resource *resource = at<Resource>(doc()->resources, py());
  if (!resource) return 0;
  if (nameInList<Resource>(doc()->resources, vlDefaultSelectQuery)) {
    refuse(944, 0x2000);
    return 0;
  }
  if (connected()) return 0;
  return commitText(111, resource);
}

void vlPerformResourceRename(Transaction *t) {
  exchangeName<Resource>(t);
  status(t, 942);
  kvRefreshViews(0x2000, 1);
}

// Value x of a resource, in the order of the page's columns.
static double *resourceValue(Resource *resource, int x) {
  // Columns 2 to 5 map to rates[0] to rates[3], so x 4 is rates[2]. Any other column has no field
  // and gives null.
  switch (x) {
    case 0: return &resource->style;
    case 1: return &resource->unit;
    case 2: case 3: case 4: case 5: return &resource->rates[x - 2];
    default: return nullptr;
  }
}
int vlUpdateResource() {
  if (!released()) return 0;
  Resource *resource = at<Resource>(doc()->resources, py());
  return commitDouble(112, resource ? resourceValue(resource, px()) : nullptr);
}

void vlPerformResourceUpdate(Transaction *t) {
  exchangeDouble(t);
  status(t, 945);
  kvUpdateParameters();
  kvRefreshViews(0x2000, 1);
}

int vlRemoveResource() {
  if (!released()) return 0;
  Document *d = doc();
  const int y = py();
  Resource *resource = at<Resource>(d->resources, y);
  if (!resource) return 0;
  // The first resource cannot be removed. This keeps an entry at row 0 for the performer to fall
  // back on when the current resource goes.
  if (y == 0) {
    refuseCurrentView(950);
    return 0;
  }
  if (connected()) return 0;
  Builder b(113);
  // Objects hold the resource and then the current resource, and value 0 is the row; the performer
  // reads them in these places.
  b.object(resource);
  // The current resource before the removal, given back by undo.
  b.putMaybeNull(&Transaction::objects, d->currentResource);
  b.value(newInt(y), mmRelease);
  return b.commit();
}

void vlPerformResourceRemove(Transaction *t) {
  Document *d = doc();
  Resource *resource = obj<Resource>(t, 0);
  if (!resource) return;
  if (t->done) {
    removeExact(d->resources, resource);
    // Only the tasks let go of the assignments. The resource keeps its own list of them, and undo
    // walks that list to attach them again.
    for (ListNode *n = resource->assignments->first; n; n = n->next) {
      Assignment *a = static_cast<Assignment *>(n->item);
      if (a && a->task) removeExact(a->task->assignments, a);
    }
    // The current resource never names a resource outside the list.
    if (d->currentResource == resource) d->currentResource = at<Resource>(d->resources, 0);
  } else {
    Appender into;
    // Undo puts the resource back at its recorded row, while its assignments go to the end of
    // their tasks' lists.
    into.insert(d->resources, resource, intAt(t->values, 0));
    for (ListNode *n = resource->assignments->first; n; n = n->next) {
      Assignment *a = static_cast<Assignment *>(n->item);
      if (a && a->task) into.append(a->task->assignments, a);
    }
    if (!into.finish()) return failed(t);
    // Read from object 1, so undo restores the resource that was current before, even if it was
    // another one or none.
    d->currentResource = obj<Resource>(t, 1);
  }
  status(t, 948);
  kvUpdateParameters();
  kvRefreshViews(0x2000, 2);
}

int vlInsertAssignment() {
  if (!released() || connected()) return 0;
  Document *d = doc();
  if (!d->currentResource || !d->currentTask) return 0;
  Builder b(114);
  Assignment *a = vlNewAssignment();
  // The assignment knows its resource and task from here on, but enters their lists only in the
  // performer.
  if (a) {
    a->resource = d->currentResource;
    a->task = d->currentTask;
  }
  b.value(a, vlFreeAssignment);
  return b.commit();
}

void vlPerformAssignmentInsertion(Transaction *t) {
  Assignment *a = val<Assignment>(t, 0);
  if (!a || !a->resource) return;
  List *tasks = a->task ? a->task->assignments : nullptr;
  if (t->done) {
    if (!mmAppendItem(a->resource->assignments, a)) return failed(t);
    // An assignment belongs in the lists of both its resource and its task. If the second append
    // fails, the first is taken back so that the two agree.
    if (!appendTo(tasks, a)) {
      removeExact(a->resource->assignments, a);
      return failed(t);
    }
  } else {
    // This assignment, not whatever was appended last since.
    removeExact(a->resource->assignments, a);
    removeExact(tasks, a);
  }
  status(t, 952);
  kvRefreshViews(0x2000, 2);
}

// Rows count within the current resource's assignments; without a current resource there is no
// row.
static Assignment *assignmentAt(int y) {
  Resource *resource = doc()->currentResource;
  return resource ? at<Assignment>(resource->assignments, y) : nullptr;
}

int vlUpdateAssignment() {
  if (!released()) return 0;
  Assignment *a = assignmentAt(py());
  if (!a || connected()) return 0;
  Builder b(115);
  b.object(a);
  // The former task is object 1 and the new one value 0. Either may be null and is stored all the
  // same, to keep its place.
  b.putMaybeNull(&Transaction::objects, a->task);
  b.putMaybeNull(&Transaction::values, doc()->currentTask);
  return b.commit();
}

void vlPerformAssignmentUpdate(Transaction *t) {
  Assignment *a = obj<Assignment>(t, 0);
  if (!a) return;
  Task *old = obj<Task>(t, 1), *next = val<Task>(t, 0);
  Task *from = t->done ? old : next, *to = t->done ? next : old;
  // Done before anything else changes, so that on failure the assignment still has its old task
  // and list entry.
  if (to && !appendTo(to->assignments, a)) return failed(t);
  a->task = to;
  if (from) removeExact(from->assignments, a);
  status(t, 955);
  kvUpdateParameters();
  kvRefreshViews(0x2000, 2);
}

int vlSetAssignmentRate() {
  if (!released()) return 0;
  Assignment *a = assignmentAt(py());
  const int x = px();
  // Column 0 is rateKind and column 1 is quantity; a missing row or another column gives a null
  // address.
  double *address = !a ? nullptr : x == 0 ? &a->rateKind : x == 1 ? &a->quantity : nullptr;
  return commitDouble(116, address);
}

void vlPerformAssignmentRate(Transaction *t) {
  exchangeDouble(t);
  status(t, 958);
  kvUpdateParameters();
  kvRefreshViews(0x2000, 1);
}

int vlRemoveAssignment() {
  if (!released()) return 0;
  const int y = py();
  Assignment *a = assignmentAt(y);
  if (!a || !a->resource || connected()) return 0;
  Builder b(117);
  b.object(a);
  // Undo puts it back where the row was: the row number, never a text left
  // in the query by an earlier action.
  b.value(newInt(y), mmRelease);
  return b.commit();
}

void vlPerformAssignmentRemove(Transaction *t) {
  Assignment *a = obj<Assignment>(t, 0);
  if (!a || !a->resource) return;
  List *tasks = a->task ? a->task->assignments : nullptr;
  if (t->done) {
    // The assignment keeps its resource and task pointers after leaving both lists; undo finds the
    // lists through them.
    removeExact(a->resource->assignments, a);
    removeExact(tasks, a);
  } else {
    // The row is restored in the resource's list only; in the task's list the assignment returns
    // at the end.
    if (!insertAt(a->resource->assignments, a, intAt(t->values, 0))) return failed(t);
    if (!appendTo(tasks, a)) {
      removeExact(a->resource->assignments, a);
      return failed(t);
    }
  }
  status(t, 961);
  kvUpdateParameters();
  kvRefreshViews(0x2000, 2);
}
