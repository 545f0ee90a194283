// The actions of the group page and its attribute tables, and their
// performers. See editing/table_actions.h.
#include "editing/table_actions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/bridge.h"
#include "editing/table_action_support.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/exchange_import.h"
#include "model/group.h"
#include "model/interface_text.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/table_exchange.h"
#include "model/text_conversion.h"
#include "model/transaction.h"

using namespace table_actions;

// Builds transaction 98 and leaves the list change to vlPerformGroupInsertion. A name already in
// the document's group list is refused before anything is allocated. The objects hold the new
// group, with vlFreeGroup as its release, and the values hold the group that was current, which
// undo selects again.
int vlInsertGroup() {
  if (!released()) return 0;
  Document *d = doc();
  if (nameInList<Group>(d->groups, vlDefaultSelectQuery)) {
    refuse(906, 0x1000);
    return 0;
  }
  if (connected()) return 0;
  Builder b(98);
  Group *group = vlNewGroup();
  if (group) {
    // The copy stops one byte short of the array, so the terminator has room even when the query
    // text is longer than a group name may be.
    size_t n = strnlen(vlDefaultSelectQuery, sizeof group->name - 1);
    memcpy(group->name, vlDefaultSelectQuery, n);
    group->name[n] = 0;
  }
  b.object(group, vlFreeGroup);
  // There may be no current group. The null still takes its place in the values, because the
  // performer reads the item by index.
  b.putMaybeNull(&Transaction::values, d->currentGroup);
  return b.commit();
}

// Done, the group goes to the end of the list and becomes current; undone, it leaves the list and
// the earlier group becomes current again.
void vlPerformGroupInsertion(Transaction *t) {
  Document *d = doc();
  Group *group = obj<Group>(t, 0);
  if (t->done) {
    // The append is the step that can run out of memory, so it comes before the current group
    // changes and a failure leaves the document as it was.
    if (!mmAppendItem(d->groups, group)) return failed(t);
    vlSetCurrentGroup(group);
  } else {
    removeExact(d->groups, group);
    vlSetCurrentGroup(val<Group>(t, 0));
  }
  status(t, 904);
  selectTool();
  kvUpdateParameters();
  kvRefreshViews(0x1000, 1);
}

// The rows of the tab-separated file at vlDefaultFileName (a UTF-8 path);
// OUT `notes`: the cells cut to their size.
static bool readImportRows(List *rows, ImportNotes *notes) {
  FILE *file = fopen(vlDefaultFileName, "rb");
  if (!file) return false;
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  // fread returns 0 at the end of the file and on an error alike. The error flag tells them apart
  // and must be read before fclose, so that a half-read file is not parsed.
  const bool readOk = !ferror(file);
  fclose(file);
  return readOk && vlReadTsvBytes(bytes.data(), bytes.size(), rows, notes);
}

// Replaces the current group's field names and its records' attributes from a file. The file needs
// one row of names and then one row per record, in record order: a group of 3 records takes
// exactly 4 rows. The rows must have equal cell counts, but that count may differ from the group's
// present number of fields.
int vlImportGroup() {
  if (!released()) return 0;
  Document *d = doc();
  Group *group = d->currentGroup;
  List *rows = mmNewList(mmCompareAddresses, freeList);
  if (!rows) return 0;
  ImportNotes notes;
  // The order of the tests matters: the group is checked before its records are counted, and a row
  // count above zero guarantees the first row that is read below.
  bool fits = group && readImportRows(rows, &notes) && rows->count > 0 && rows->count == group->records->count + 1;
  if (fits) {
    const uint32_t cells = static_cast<List *>(rows->first->item)->count;
    for (ListNode *n = rows->first; n; n = n->next)
      if (static_cast<List *>(n->item)->count != cells) fits = false;
  }
  if (!fits) {
    mmFreeList(rows);
    refuse(909, 0x1000);
    return 0;
  }
  Builder b(99);
  b.object(group);
  // The rows become field-name and attribute lists: compare by address and
  // the standard free, as the lists they replace.
  while (rows->first) {
    List *row = static_cast<List *>(rows->first->item);
    row->compare = mmCompareAddresses;
    row->free = mmRelease;
    // The row changes owner here. It leaves the temporary list before the transaction takes it
    // with freeList, so that freeing the temporary list does not free it too.
    mmRemoveFirst(rows);
    b.value(row, freeList);
  }
  mmFreeList(rows);
  const int done = b.commit();
  // After the commit's own status, so that the cut cells are what is said.
  if (done) vlShowImportNotes(vlDefaultFileName, notes, false, 0);
  return done;
}

// Swaps lists between the group and the transaction without looking at the done flag, so running
// it a second time restores the first state. Item 0 of the values pairs with the field names and
// item k + 1 with record k, which relies on the record order being the one the action saw.
void vlPerformGroupImport(Transaction *t) {
  Group *group = obj<Group>(t, 0);
  if (!group) return;
  ListNode *row = t->values->first;
  if (row) {
    List *names = group->fieldNames;
    group->fieldNames = static_cast<List *>(row->item);
    row->item = names;
    row = row->next;
  }
  for (ListNode *r = group->records->first; r && row; r = r->next, row = row->next) {
    ObjectHeader *record = vlHeader(r->item);
    List *attributes = record->attributes;
    record->attributes = static_cast<List *>(row->item);
    // The list just replaced goes into the transaction's node, ready to be put back by the next
    // run.
    row->item = attributes;
  }
  // The field count may have changed: the prototypes take the group's new
  // field list, so elements made later carry one attribute per field.
  vlSetCurrentGroup(group);
  status(t, 907);
  selectTool();
  kvUpdateParameters();
  kvRefreshViews(0x1213, 1);
}

int vlRenameGroup() {
  if (!released()) return 0;
  Document *d = doc();
  Group *group = at<Group>(d->groups, py());
  if (!group) return 0;
  // The search covers the whole list and makes no exception for the group being renamed.
  if (nameInList<Group>(d->groups, vlDefaultSelectQuery)) {
    refuse(915, 0x1000);
    return 0;
  }
  if (connected()) return 0;
  return commitText(100, group);
}

void vlPerformGroupRename(Transaction *t) {
  exchangeName<Group>(t);
  status(t, 913);
  selectTool();
  kvUpdateParameters();
  kvRefreshViews(0x1000, 1);
}

// Moves the selected elements to the current group. The objects are laid out in threes (element,
// old group, new attribute list) and the target stands once in the values. Elements already in the
// target are left out.
int vlChangeGroup() {
  if (!released() || connected()) return 0;
  Document *d = doc();
  Group *target = d->currentGroup;
  // This list has no free function because it only borrows the elements: freeing it must not free
  // them.
  List *selected = mmNewList(mmCompareAddresses, nullptr);
  if (!selected) return 0;
  vlCollectSelectedOfTypes(selected, 0x9fffd);
  if (selected->count == 0 || !target) {
    mmFreeList(selected);
    return 0;
  }
  Builder b(101);
  for (ListNode *n = selected->first; n && b.ok; n = n->next) {
    ObjectHeader *element = vlHeader(n->item);
    if (element->group == target) continue;
    // One empty text per field of the target keeps attribute positions in step with the target's
    // field names. The element's old texts are kept for undo.
    List *attributes = emptyTexts(target->fieldNames->count);
    if (!attributes) {
      b.ok = false;
      break;
    }
    b.object(element);
    // An element may have no group. The null must still fill its place, or the performer's walk in
    // steps of three would go out of step.
    b.putMaybeNull(&Transaction::objects, element->group);
    b.object(attributes, freeList);
  }
  mmFreeList(selected);
  b.putMaybeNull(&Transaction::values, target);
  return b.commit();
}

// Works in two passes over the triples. The first gathers the additions to the receiving groups;
// only when they succeed does the second remove elements from their former groups and swap group
// pointers and attribute lists.
void vlPerformGroupChange(Transaction *t) {
  Document *d = doc();
  Group *target = val<Group>(t, 0);
  // Triples (element, old group, attribute List).
  auto each = [t](auto visit) {
    for (ListNode *n = t->objects->first; n && n->next && n->next->next; n = n->next->next->next)
      visit(vlHeader(n->item), static_cast<Group *>(n->next->item), n->next->next);
  };
  Appender into;
  each([&](ObjectHeader *element, Group *old, ListNode *) {
    Group *to = t->done ? target : old;
    if (to) into.append(to->records, element);
  });
  if (!into.finish()) return failed(t);
  ObjectHeader *last = nullptr;
  each([&](ObjectHeader *element, Group *old, ListNode *attributesNode) {
    Group *from = t->done ? old : target, *to = t->done ? target : old;
    if (from) removeExact(from->records, element);
    element->group = to;
    List *attributes = element->attributes;
    element->attributes = static_cast<List *>(attributesNode->item);
    // The node keeps whichever list the element is not using, so the next undo or redo finds it
    // there.
    attributesNode->item = attributes;
    if (vlObjectType(element) == vlTypeFloor) kvUpdateBrowser(128, 0);
    last = element;
  });
  d->picked = last;
  status(t, 916);
  kvUpdateParameters();
  // The elements take the visibility of their new group (and the attributes
  // their procedures are read from): their solids are made again.
  kvRefreshViews(0x800213, 3);
}

// Removes a group and hands its records to the primary group, which is row 0 and therefore cannot
// be removed itself. After the group, the objects hold each record's own attribute list; after the
// row number, the values hold an empty list for each record, in the same order.
int vlRemoveGroup() {
  if (!released()) return 0;
  Document *d = doc();
  const int y = py();
  Group *group = at<Group>(d->groups, y);
  if (!group) return 0;
  if (y == 0) {
    refuse(920, 0x1000);
    return 0;
  }
  if (connected()) return 0;
  Group *primary = at<Group>(d->groups, 0);
  Builder b(102);
  b.object(group);
  // The row is kept so that undo puts the group back where it stood.
  b.value(newInt(y), mmRelease);
  for (ListNode *r = group->records->first; r && b.ok; r = r->next) {
    b.putMaybeNull(&Transaction::objects, vlHeader(r->item)->attributes);
    b.value(emptyTexts(primary->fieldNames->count), freeList);
  }
  return b.commit();
}

// The removed group's own record list is never emptied. It is what undo walks to find the elements
// to take back, and its order is what pairs them with the saved attribute lists.
void vlPerformGroupRemove(Transaction *t) {
  Document *d = doc();
  Group *group = obj<Group>(t, 0);
  Group *primary = at<Group>(d->groups, 0);
  if (!group || !primary || !t->values->first) return;
  Appender into;
  if (t->done) {
    // Additions to lists come first and are settled by finish(), before any element, group pointer
    // or current group is changed.
    for (ListNode *r = group->records->first; r; r = r->next) into.append(primary->records, r->item);
  } else {
    into.insert(d->groups, group, intAt(t->values, 0));
  }
  if (!into.finish()) return failed(t);
  // The records' attribute Lists: the primary group's empty ones in
  // `values` (from item 1), their own in `objects` (from item 1).
  ListNode *lists = t->done ? t->values->first->next : t->objects->first->next;
  if (t->done) {
    removeExact(d->groups, group);
    // The removed group must not stay current once it is out of the document's list.
    vlSetCurrentGroup(primary);
  } else {
    vlSetCurrentGroup(group);
  }
  for (ListNode *r = group->records->first; r; r = r->next, lists = lists ? lists->next : nullptr) {
    ObjectHeader *element = vlHeader(r->item);
    element->group = t->done ? primary : group;
    // Only undo takes elements out of a record list, because the primary group gained them when
    // the removal was done.
    if (!t->done) removeExact(primary->records, element);
    if (lists) element->attributes = static_cast<List *>(lists->item);
  }
  status(t, 918);
  selectTool();
  kvUpdateParameters();
  kvUpdateBrowser(196, 0);
  // The members take the primary group's visibility and attributes: their
  // solids are made again.
  kvRefreshViews(0x1213, 3);
}

// The transaction's object is the address of the group's visibility flag, not the group, so the
// performer needs no lookup.
int vlSetGroupVisibility() {
  if (!released()) return 0;
  Group *group = at<Group>(doc()->groups, py());
  int visible;
  if (!group || !valueInt(&visible) || connected()) return 0;
  Builder b(103);
  b.object(&group->visible);
  b.value(newInt(visible), mmRelease);
  return b.commit();
}

void vlPerformGroupVisibility(Transaction *t) {
  int *visible = obj<int>(t, 0), *value = val<int>(t, 0);
  // With a flag of 1 and a stored 0, the first run leaves 0 in the group and 1 in the transaction;
  // the next run swaps them back.
  if (visible && value) swapInts(visible, value);
  status(t, 916);
  kvUpdateParameters();
  kvRefreshViews(0x1207, 2);
}

// The values hold the field's name, then one empty text for each record in record order, so that
// the new column has a text in each record.
int vlInsertField() {
  if (!released()) return 0;
  Group *group = at<Group>(doc()->groups, py());
  if (!group) return 0;
  if (textInList(group->fieldNames, vlDefaultSelectQuery)) {
    refuse(924, 0x1000);
    return 0;
  }
  if (connected()) return 0;
  Builder b(104);
  b.object(group);
  b.value(nameCopy(), mmRelease);
  for (uint32_t k = 0; k < group->records->count && b.ok; k++) b.value(emptyText(), mmRelease);
  return b.commit();
}

void vlPerformFieldInsertion(Transaction *t) {
  Group *group = obj<Group>(t, 0);
  if (!group || !t->values->first) return;
  ListNode *v = t->values->first;
  if (t->done) {
    // Nothing has been added yet at this point, so a failure here needs no rollback.
    if (!mmAppendItem(group->fieldNames, v->item)) return failed(t);
    v = v->next;
    ListNode *r = group->records->first;
    for (; r && v; r = r->next, v = v->next)
      if (!mmAppendItem(vlHeader(r->item)->attributes, v->item)) break;
    // Both pointers are still set only if the loop broke off, and r is then the record whose
    // append failed. If the second of three records fails, the rollback below removes the name and
    // the first record's text, then stops at r.
    if (r && v) {  // memory ran out: take back what was appended
      removeExact(group->fieldNames, t->values->first->item);
      for (ListNode *u = t->values->first->next, *s = group->records->first; s != r; u = u->next, s = s->next)
        removeExact(vlHeader(s->item)->attributes, u->item);
      return failed(t);
    }
  } else {
    // The texts this insertion appended, wherever later edits left them.
    removeExact(group->fieldNames, v->item);
    v = v->next;
    for (ListNode *r = group->records->first; r && v; r = r->next, v = v->next)
      removeExact(vlHeader(r->item)->attributes, v->item);
  }
  vlSetCurrentGroup(group);
  status(t, 922);
  selectTool();
  kvUpdateParameters();
  kvRefreshViews(0x1000, 1);
}

int vlRenameField() {
  if (!released()) return 0;
  Group *group = at<Group>(doc()->groups, py());
  // Fields start at column 2 of the table, so a press in column 5 means field index 3.
  char *field = group ? at<char>(group->fieldNames, px() - 2) : nullptr;
  if (!field) return 0;
  if (textInList(group->fieldNames, vlDefaultSelectQuery)) {
    refuse(927, 0x1000);
    return 0;
  }
  if (connected()) return 0;
  return commitText(105, field);
}

// The contents of the two buffers are swapped, not the pointers, so the field list keeps pointing
// at the same text and one swap serves both undo and redo.
void vlPerformFieldUpdate(Transaction *t) {
  char *field = obj<char>(t, 0), *name = val<char>(t, 0);
  if (field && name) swapTexts(field, name);
  status(t, 925);
  selectTool();
  kvUpdateParameters();
  kvRefreshViews(0x1000, 1);
}

// Records what the removal takes away: the group and the field index in the objects, the name and
// then each record's text at that index in the values.
int vlRemoveField() {
  if (!released()) return 0;
  Group *group = at<Group>(doc()->groups, py());
  const int index = px() - 2;
  char *field = group ? at<char>(group->fieldNames, index) : nullptr;
  if (!field || connected()) return 0;
  Builder b(106);
  b.object(group);
  b.object(newInt(index), mmRelease);
  b.value(field);
  // A record without an attribute at the index (a short list read from an
  // older file) keeps a null place: nothing is taken from it or put back.
  for (ListNode *r = group->records->first; r && b.ok; r = r->next)
    b.putMaybeNull(&Transaction::values, nth(vlHeader(r->item)->attributes, index));
  return b.commit();
}

// Done, the texts are removed by address; undone, they are inserted again at the stored index.
// Removing index 1 from A, B, C leaves A, C, and undo puts B back at 1.
void vlPerformFieldRemove(Transaction *t) {
  Group *group = obj<Group>(t, 0);
  const int index = intAt(t->objects, 1);
  if (!group || !t->values->first) return;
  ListNode *first = t->values->first;
  if (t->done) {
    removeExact(group->fieldNames, first->item);
    ListNode *v = first->next;
    for (ListNode *r = group->records->first; r && v; r = r->next, v = v->next)
      if (v->item) removeExact(vlHeader(r->item)->attributes, v->item);
  } else {
    Appender into;
    into.insert(group->fieldNames, first->item, index);
    ListNode *v = first->next;
    for (ListNode *r = group->records->first; r && v; r = r->next, v = v->next)
      if (v->item) into.insert(vlHeader(r->item)->attributes, v->item, index);
    // The name and the record texts are settled together, so a shortage of memory is reported
    // before the group is selected again.
    if (!into.finish()) return failed(t);
  }
  vlSetCurrentGroup(group);
  status(t, 928);
  selectTool();
  kvUpdateParameters();
  kvUpdateBrowser(196, 0);
  kvRefreshViews(0x1213, 1);
}

// The browser branch of a floor, elevation or camera whose name may have changed.
static void refreshBranchOf(ObjectHeader *record) {
  switch (vlObjectType(record)) {
    case vlTypeFloor: kvUpdateBrowser(128, 0); break;
    case vlTypeElevation: kvUpdateBrowser(64, 0); break;
    case vlTypeCamera: kvUpdateBrowser(4, 0); break;
    default: break;
  }
}

int vlUpdateAttribute() {
  if (!released()) return 0;
  Document *d = doc();
  Group *group = d->currentGroup;
  ObjectHeader *record = group ? vlHeader(nth(group->records, py())) : nullptr;
  // Here the column is the attribute index itself, without the offset of 2 used for the field
  // columns.
  char *text = record ? at<char>(record->attributes, px()) : nullptr;
  if (!text || connected()) return 0;
  Builder b(107);
  b.object(record);
  b.object(text);
  b.value(nameCopy(), mmRelease);
  if (!b.ok) return b.commit();
  // Applied here: the record takes the new text and the transaction keeps
  // the old one. The caller regenerates what the change needs.
  b.t->done = 1;
  // The push comes before the swap, so a failed push leaves the record's text unchanged.
  if (!vlPushTransaction(b.t)) return 0;
  swapTexts(text, val<char>(b.t, 0));
  refreshBranchOf(record);
  kvShowStatus(931, "");
  kvRefreshViews(0x213, 1);
  return 1;
}

// 1 when the field of the record's attribute text is the procedure field,
// whose text the building solids are generated from.
static bool isProcedureField(ObjectHeader *record, const char *text) {
  if (!record->group || !record->attributes) return false;
  int index = 0;
  // The text is found by address, since several attributes may hold equal texts. Its position
  // gives the field: the third text has index 2 and belongs to the third field name.
  for (ListNode *n = record->attributes->first; n && n->item != text; n = n->next) index++;
  const char *field = at<char>(record->group->fieldNames, index);
  if (!field) return false;
  // The field is recognised by its name being equal to interface text 745, so a field under
  // another name does not count.
  return kvWideToUtf8String(vlGetText(745)) == field;
}

// Swaps the stored and the current text, whichever way the history moves, then picks the record so
// that the change can be seen.
void vlPerformAttributeUpdate(Transaction *t) {
  ObjectHeader *record = vlHeader(obj<void>(t, 0));
  char *text = obj<char>(t, 1), *value = val<char>(t, 0);
  if (!record || !text || !value) return;
  swapTexts(text, value);
  refreshBranchOf(record);
  doc()->picked = record;
  kvUpdateParameters();
  status(t, 931);
  // The test compares addresses, so it gives the same answer after the swap as before it.
  if (isProcedureField(record, text))
    kvRefreshViews(0x7, 2);
  else
    kvRefreshViews(0x213, 1);
}
