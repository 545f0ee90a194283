// The actions of the table pages and their performers. See
// editing/table_actions.h.
#include "editing/table_actions.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/transaction.h"
#include "engineering/assignment.h"
#include "engineering/planning.h"
#include "engineering/resource.h"
#include "engineering/task.h"
#include "geometry/list.h"
#include "model/composite.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/exchange_import.h"
#include "model/fact.h"
#include "model/group.h"
#include "model/interface_text.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/object.h"
#include "model/rule.h"
#include "model/settings.h"
#include "model/table_exchange.h"
#include "model/text_conversion.h"
#include "model/transaction.h"

namespace {

// Refusal texts this system adds to the pages' own.
constexpr int textMaterialInUse = 1137;      // a material some layer is made of
constexpr int textConceptHasFacts = 1138;    // a concept facts speak about
constexpr int textLastRule = 1141;           // the knowledge base keeps one rule
constexpr int textNoSuchMaterial = 1139;     // a layer of a material that does not exist
constexpr int textNotANumber = 1140;         // a value that is not a finite number

constexpr int textSize = 256;  // every name, field name, attribute and value text

Document *doc() { return vlVelor; }

// The handler runs: a release event with a document.
bool released() { return doc() && doc()->phase == vlPhaseRelease; }
bool connected() { return doc()->connected != 0; }

// x or y of the raw window point, truncated toward zero; -1 when it is not
// finite or does not fit an int, so that it names nothing.
int pointerIndex(double v) {
  if (!std::isfinite(v) || v <= -1.0 || v >= static_cast<double>(INT_MAX)) return -1;
  return static_cast<int>(v);
}
int px() { return pointerIndex(doc()->pointer.x); }
int py() { return pointerIndex(doc()->pointer.y); }

// The item at the 0-based index; null when the index is outside the list.
void *nth(const List *list, int index) {
  if (!list || index < 0 || static_cast<uint32_t>(index) >= list->count) return nullptr;
  return mmNthItem(list, static_cast<uint32_t>(index));
}
template <class T>
T *at(const List *list, int index) {
  return static_cast<T *>(nth(list, index));
}

// vlDefaultSelectValue when it is a finite number; else refused with a text.
bool valueDouble(double *out) {
  if (!std::isfinite(vlDefaultSelectValue)) {
    kvShowStatus(textNotANumber, "");
    return false;
  }
  *out = vlDefaultSelectValue;
  return true;
}
// The same, truncated to an int; a value outside the int range is refused.
bool valueInt(int *out) {
  double v;
  if (!valueDouble(&v)) return false;
  if (v <= static_cast<double>(INT_MIN) - 1.0 || v >= static_cast<double>(INT_MAX) + 1.0) {
    kvShowStatus(textNotANumber, "");
    return false;
  }
  *out = static_cast<int>(v);
  return true;
}

// A new text buffer holding `text` cut to 255 bytes at a character boundary.
char *newText(const char *text) {
  char *buffer = static_cast<char *>(mmAllocate(textSize));
  if (!buffer) return nullptr;
  size_t length = strnlen(text, textSize - 1);
  // A character the cut (or the text itself) leaves incomplete is dropped.
  size_t lead = length;
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) lead--;
  if (lead > 0) {
    const unsigned char c = static_cast<unsigned char>(text[lead - 1]);
    const size_t size = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (lead - 1 + size > length) length = lead - 1;
  }
  memcpy(buffer, text, length);
  return buffer;
}
char *nameCopy() { return newText(vlDefaultSelectQuery); }
char *emptyText() { return static_cast<char *>(mmAllocate(textSize)); }

int *newInt(int value) {
  int *p = static_cast<int *>(mmAllocate(sizeof(int)));
  if (p) *p = value;
  return p;
}
double *newDouble(double value) {
  double *p = static_cast<double *>(mmAllocate(sizeof(double)));
  if (p) *p = value;
  return p;
}

// Exchanges two 256-byte texts.
void swapTexts(char *a, char *b) {
  char tmp[textSize];
  memcpy(tmp, a, textSize);
  memcpy(a, b, textSize);
  memcpy(b, tmp, textSize);
  a[textSize - 1] = b[textSize - 1] = 0;
}
void swapInts(int *a, int *b) {
  int tmp = *a;
  *a = *b;
  *b = tmp;
}
void swapDoubles(double *a, double *b) {
  double tmp = *a;
  *a = *b;
  *b = tmp;
}

// Removes the node holding exactly this item (the newest such node), whatever
// the list's compare function; nothing when it is not there.
void removeExact(List *list, const void *item) {
  if (!list) return;
  for (ListNode *n = list->last; n; n = n->previous)
    if (n->item == item) {
      mmRemoveNode(list, n);
      return;
    }
}
// Inserts at the index, or appends when the list became shorter.
ListNode *insertAt(List *list, void *item, int index) {
  if (!list) return nullptr;
  if (index < 0 || static_cast<uint32_t>(index) > list->count) return mmAppendItem(list, item);
  return mmInsertItem(list, item, static_cast<uint32_t>(index));
}
// Appends when the list exists; true also when there is no list to touch.
bool appendTo(List *list, void *item) { return !list || mmAppendItem(list, item); }

// Appends (or inserts) items into lists all together or not at all: after
// the first node that cannot be made, finish() takes out what was put in
// and answers false. Performers make every append first, then the removals
// and field changes, which cannot fail.
class Appender {
 public:
  void append(List *list, void *item) { insert(list, item, -1); }
  // At the index, or appended when it is -1 or past the end.
  void insert(List *list, void *item, int index) {
    if (!list || !ok_) return;
    if (!insertAt(list, item, index)) {
      ok_ = false;
      return;
    }
    made_.push_back({list, item});
  }
  bool finish() {
    if (!ok_)
      for (auto it = made_.rbegin(); it != made_.rend(); ++it) removeExact(it->first, it->second);
    return ok_;
  }

 private:
  bool ok_ = true;
  std::vector<std::pair<List *, void *>> made_;
};

int intAt(const List *list, int index) {
  const int *p = at<int>(list, index);
  return p ? *p : -1;
}

// Builds a transaction; any allocation that fails marks it failed, and an
// item that could not be stored is released by the release function given.
struct Builder {
  Transaction *t = vlNewTransaction();
  bool ok = t != nullptr;

  Builder(int type) {
    if (t) t->type = type;
  }
  void put(List *Transaction::*list, void *item, void (*release)(void *) = nullptr) {
    if (!ok || !item || !mmAppendItem(t->*list, item)) {
      ok = false;
      if (item && release) release(item);
    }
  }
  // A null item is legal (an element's missing task or material).
  void putMaybeNull(List *Transaction::*list, void *item) {
    if (ok && !mmAppendItem(t->*list, item)) ok = false;
  }
  void object(void *item, void (*release)(void *) = nullptr) { put(&Transaction::objects, item, release); }
  void value(void *item, void (*release)(void *) = nullptr) { put(&Transaction::values, item, release); }
  // Pushes and applies the transaction; on any failure it is freed with what
  // it owns while undone, which is all it holds before it is applied.
  int commit() {
    if (!ok) {
      vlFreeTransaction(t);
      return 0;
    }
    return vlCommitTransaction(t);
  }
};

// The transaction of a rename or a new text: the record (or the text) and a
// copy of the query to exchange with it.
int commitText(int type, void *record) {
  Builder b(type);
  b.object(record);
  b.value(nameCopy(), mmRelease);
  return b.commit();
}

void status(const Transaction *t, int doneText) { kvShowStatus(t->done ? doneText : doneText + 1, ""); }
// A performer that cannot apply its transaction leaves the model as it was
// and flips the done flag back, so the road keeps the history position.
void failed(Transaction *t) { t->done = !t->done; }

// A record the transaction inserts: appended when done, that very record
// taken out when undone. False (the done flag flipped back) when the node
// cannot be made.
bool appendOrRemove(Transaction *t, List *list, void *item) {
  if (!t->done) {
    removeExact(list, item);
    return true;
  }
  if (mmAppendItem(list, item)) return true;
  failed(t);
  return false;
}
// A record the transaction removes: taken out when done, put back at the
// stored row when undone.
bool removeOrInsert(Transaction *t, List *list, void *item) {
  if (t->done) {
    removeExact(list, item);
    return true;
  }
  if (insertAt(list, item, intAt(t->values, 0))) return true;
  failed(t);
  return false;
}

void refuse(int text, int mask) {
  kvShowStatus(text, "");
  kvRefreshViews(mask, 1);
}
void refuseCurrentView(int text) {
  kvShowStatus(text, "");
  kvRefreshCurrentView();
}

template <class T>
T *nameInList(const List *list, const char *name) {
  if (!list) return nullptr;
  for (ListNode *n = list->first; n; n = n->next)
    if (n->item && strcmp(static_cast<T *>(n->item)->name, name) == 0) return static_cast<T *>(n->item);
  return nullptr;
}
bool textInList(const List *list, const char *text) {
  if (!list) return false;
  for (ListNode *n = list->first; n; n = n->next)
    if (n->item && strcmp(static_cast<const char *>(n->item), text) == 0) return true;
  return false;
}

void *item(const Transaction *t, List *Transaction::*list, int index) { return nth(t->*list, index); }
template <class T>
T *obj(const Transaction *t, int index) {
  return static_cast<T *>(item(t, &Transaction::objects, index));
}
template <class T>
T *val(const Transaction *t, int index) {
  return static_cast<T *>(item(t, &Transaction::values, index));
}

// Exchanges the record's 256-byte name with the transaction's text.
template <class T>
void exchangeName(Transaction *t) {
  T *record = obj<T>(t, 0);
  char *name = val<char>(t, 0);
  if (record && name) swapTexts(record->name, name);
}

// A List of `count` empty texts, the attribute list of an element (compare
// by address, standard free); null when memory runs out.
List *emptyTexts(uint32_t count) {
  List *list = mmNewList(mmCompareAddresses, mmRelease);
  for (uint32_t i = 0; list && i < count; i++) {
    char *text = emptyText();
    if (!text || !mmAppendItem(list, text)) {
      mmRelease(text);
      mmFreeList(list);
      list = nullptr;
    }
  }
  return list;
}
void freeList(void *list) { mmFreeList(list); }

void selectTool() { doc()->currentAction = 50; }

}  // namespace

// ==== Group and attribute-table actions ==================================================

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
    size_t n = strnlen(vlDefaultSelectQuery, sizeof group->name - 1);
    memcpy(group->name, vlDefaultSelectQuery, n);
    group->name[n] = 0;
  }
  b.object(group, vlFreeGroup);
  b.putMaybeNull(&Transaction::values, d->currentGroup);
  return b.commit();
}

void vlPerformGroupInsertion(Transaction *t) {
  Document *d = doc();
  Group *group = obj<Group>(t, 0);
  if (t->done) {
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
  const bool readOk = !ferror(file);
  fclose(file);
  return readOk && vlReadTsvBytes(bytes.data(), bytes.size(), rows, notes);
}

int vlImportGroup() {
  if (!released()) return 0;
  Document *d = doc();
  Group *group = d->currentGroup;
  List *rows = mmNewList(mmCompareAddresses, freeList);
  if (!rows) return 0;
  ImportNotes notes;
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
    mmRemoveFirst(rows);
    b.value(row, freeList);
  }
  mmFreeList(rows);
  const int done = b.commit();
  // After the commit's own status, so that the cut cells are what is said.
  if (done) vlShowImportNotes(vlDefaultFileName, notes, false, 0);
  return done;
}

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

int vlChangeGroup() {
  if (!released() || connected()) return 0;
  Document *d = doc();
  Group *target = d->currentGroup;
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
    List *attributes = emptyTexts(target->fieldNames->count);
    if (!attributes) {
      b.ok = false;
      break;
    }
    b.object(element);
    b.putMaybeNull(&Transaction::objects, element->group);
    b.object(attributes, freeList);
  }
  mmFreeList(selected);
  b.putMaybeNull(&Transaction::values, target);
  return b.commit();
}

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
    attributesNode->item = attributes;
    if (vlObjectType(element) == vlTypeFloor) kvUpdateBrowser(128, 0);
    last = element;
  });
  d->picked = last;
  status(t, 916);
  kvUpdateParameters();
  kvRefreshViews(0x800213, 1);
}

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
  b.value(newInt(y), mmRelease);
  for (ListNode *r = group->records->first; r && b.ok; r = r->next) {
    b.putMaybeNull(&Transaction::objects, vlHeader(r->item)->attributes);
    b.value(emptyTexts(primary->fieldNames->count), freeList);
  }
  return b.commit();
}

void vlPerformGroupRemove(Transaction *t) {
  Document *d = doc();
  Group *group = obj<Group>(t, 0);
  Group *primary = at<Group>(d->groups, 0);
  if (!group || !primary || !t->values->first) return;
  Appender into;
  if (t->done) {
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
    vlSetCurrentGroup(primary);
  } else {
    vlSetCurrentGroup(group);
  }
  for (ListNode *r = group->records->first; r; r = r->next, lists = lists ? lists->next : nullptr) {
    ObjectHeader *element = vlHeader(r->item);
    element->group = t->done ? primary : group;
    if (!t->done) removeExact(primary->records, element);
    if (lists) element->attributes = static_cast<List *>(lists->item);
  }
  status(t, 918);
  selectTool();
  kvUpdateParameters();
  kvUpdateBrowser(196, 0);
  kvRefreshViews(0x1213, 1);
}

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
  if (visible && value) swapInts(visible, value);
  status(t, 916);
  kvUpdateParameters();
  kvRefreshViews(0x1207, 2);
}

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
    if (!mmAppendItem(group->fieldNames, v->item)) return failed(t);
    v = v->next;
    ListNode *r = group->records->first;
    for (; r && v; r = r->next, v = v->next)
      if (!mmAppendItem(vlHeader(r->item)->attributes, v->item)) break;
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
  char *field = group ? at<char>(group->fieldNames, px() - 2) : nullptr;
  if (!field) return 0;
  if (textInList(group->fieldNames, vlDefaultSelectQuery)) {
    refuse(927, 0x1000);
    return 0;
  }
  if (connected()) return 0;
  return commitText(105, field);
}

void vlPerformFieldUpdate(Transaction *t) {
  char *field = obj<char>(t, 0), *name = val<char>(t, 0);
  if (field && name) swapTexts(field, name);
  status(t, 925);
  selectTool();
  kvUpdateParameters();
  kvRefreshViews(0x1000, 1);
}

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
  for (ListNode *n = record->attributes->first; n && n->item != text; n = n->next) index++;
  const char *field = at<char>(record->group->fieldNames, index);
  if (!field) return false;
  return kvWideToUtf8String(vlGetText(745)) == field;
}

void vlPerformAttributeUpdate(Transaction *t) {
  ObjectHeader *record = vlHeader(obj<void>(t, 0));
  char *text = obj<char>(t, 1), *value = val<char>(t, 0);
  if (!record || !text || !value) return;
  swapTexts(text, value);
  refreshBranchOf(record);
  doc()->picked = record;
  kvUpdateParameters();
  status(t, 931);
  if (isProcedureField(record, text))
    kvRefreshViews(0x7, 2);
  else
    kvRefreshViews(0x213, 1);
}

// ==== Planning-table actions ===============================================================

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
  b.putMaybeNull(&Transaction::values, target);
  for (ListNode *n = selected->first; n && b.ok; n = n->next) {
    ObjectHeader *element = vlHeader(n->item);
    Task *old = vlGetObjectTask(element);
    if (old == target) continue;
    b.object(element);
    b.putMaybeNull(&Transaction::objects, old);
  }
  mmFreeList(selected);
  return b.commit();
}

void vlPerformTaskChange(Transaction *t) {
  Task *target = val<Task>(t, 0);
  auto each = [t](auto visit) {
    for (ListNode *n = t->objects->first; n && n->next; n = n->next->next)
      visit(vlHeader(n->item), static_cast<Task *>(n->next->item));
  };
  // A task that is none (an unresolved index from a file) has no list.
  Appender into;
  each([&](ObjectHeader *element, Task *old) {
    Task *to = t->done ? target : old;
    if (to) into.append(to->elements, element);
  });
  if (!into.finish()) return failed(t);
  ObjectHeader *last = nullptr;
  each([&](ObjectHeader *element, Task *old) {
    Task *from = t->done ? old : target, *to = t->done ? target : old;
    if (from) removeExact(from->elements, element);
    vlSetObjectTask(element, to);
    status(t, 933);
    last = element;
  });
  doc()->picked = last;
  kvUpdateParameters();
  kvRefreshViews(0x5, 1);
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
  for (ListNode *n = selected->first; n && b.ok && parent; n = n->next) {
    Task *task = static_cast<Task *>(n->item);
    if (task == parent || task->parent == parent || vlIsAncestorTask(task, parent) == 1) continue;
    b.object(task);
    b.putMaybeNull(&Transaction::objects, task->parent);
  }
  mmFreeList(selected);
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
  if (nameInList<Resource>(doc()->resources, vlDefaultSelectQuery)) {
    refuse(941, 0x2000);
    return 0;
  }
  if (connected()) return 0;
  Builder b(110);
  Resource *resource = vlNewResource();
  if (resource) {
    char *name = nameCopy();
    if (name) memcpy(resource->name, name, textSize);
    mmRelease(name);
  }
  b.object(resource, vlFreeResource);
  return b.commit();
}

void vlPerformResourceInsertion(Transaction *t) {
  Resource *resource = obj<Resource>(t, 0);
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
  switch (x) {
    case 0: return &resource->style;
    case 1: return &resource->unit;
    case 2: case 3: case 4: case 5: return &resource->rates[x - 2];
    default: return nullptr;
  }
}

// The shared body of the handlers that store a new double at an address.
static int commitDouble(int type, double *address) {
  double value;
  if (!address || !valueDouble(&value) || connected()) return 0;
  Builder b(type);
  b.object(address);
  b.value(newDouble(value), mmRelease);
  return b.commit();
}
// The same for an int.
static int commitInt(int type, int *address) {
  int value;
  if (!address || !valueInt(&value) || connected()) return 0;
  Builder b(type);
  b.object(address);
  b.value(newInt(value), mmRelease);
  return b.commit();
}
// Exchanges the stored double (or int) with the value; true when there was one.
static bool exchangeDouble(Transaction *t) {
  double *address = obj<double>(t, 0), *value = val<double>(t, 0);
  if (!address || !value) return false;
  swapDoubles(address, value);
  return true;
}
static bool exchangeInt(Transaction *t) {
  int *address = obj<int>(t, 0), *value = val<int>(t, 0);
  if (!address || !value) return false;
  swapInts(address, value);
  return true;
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
  if (y == 0) {
    refuseCurrentView(950);
    return 0;
  }
  if (connected()) return 0;
  Builder b(113);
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
    for (ListNode *n = resource->assignments->first; n; n = n->next) {
      Assignment *a = static_cast<Assignment *>(n->item);
      if (a && a->task) removeExact(a->task->assignments, a);
    }
    // The current resource never names a resource outside the list.
    if (d->currentResource == resource) d->currentResource = at<Resource>(d->resources, 0);
  } else {
    Appender into;
    into.insert(d->resources, resource, intAt(t->values, 0));
    for (ListNode *n = resource->assignments->first; n; n = n->next) {
      Assignment *a = static_cast<Assignment *>(n->item);
      if (a && a->task) into.append(a->task->assignments, a);
    }
    if (!into.finish()) return failed(t);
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
  b.putMaybeNull(&Transaction::objects, a->task);
  b.putMaybeNull(&Transaction::values, doc()->currentTask);
  return b.commit();
}

void vlPerformAssignmentUpdate(Transaction *t) {
  Assignment *a = obj<Assignment>(t, 0);
  if (!a) return;
  Task *old = obj<Task>(t, 1), *next = val<Task>(t, 0);
  Task *from = t->done ? old : next, *to = t->done ? next : old;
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
    removeExact(a->resource->assignments, a);
    removeExact(tasks, a);
  } else {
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

// ==== Construction-catalogue actions =========================================================

int vlInsertComposite() {
  if (!released() || connected()) return 0;
  Document *d = doc();
  Builder b(118);
  Composite *composite = vlNewComposite();
  // The first layer is of the first material; with no material at all the
  // composite starts without layers rather than with a layer of nothing.
  Material *first = at<Material>(d->materials, 0);
  Layer *layer = composite && first ? vlNewLayer() : nullptr;
  if (composite && (!first || (layer && mmAppendItem(composite->layers, layer)))) {
    if (layer) {
      layer->composite = composite;
      layer->material = first;
      layer->thickness = 0.25;
    }
    char *name = nameCopy();
    if (name) memcpy(composite->name, name, textSize);
    mmRelease(name);
  } else {
    vlFreeLayer(layer);
    vlFreeComposite(composite);
    composite = nullptr;
  }
  b.object(composite, vlFreeComposite);
  b.putMaybeNull(&Transaction::values, d->currentComposite);
  return b.commit();
}

void vlPerformCompositeInsertion(Transaction *t) {
  Document *d = doc();
  Composite *composite = obj<Composite>(t, 0);
  if (!composite) return;
  Layer *layer = at<Layer>(composite->layers, 0);
  List *users = layer && layer->material ? layer->material->users : nullptr;
  if (t->done) {
    if (!mmAppendItem(d->composites, composite)) return failed(t);
    if (layer && !appendTo(users, layer)) {
      removeExact(d->composites, composite);
      return failed(t);
    }
    vlSetCurrentComposite(composite, 7);
  } else {
    removeExact(d->composites, composite);
    vlSetCurrentComposite(val<Composite>(t, 0), 7);
    removeExact(users, layer);
  }
  status(t, 965);
  kvUpdateParameters();
  kvRefreshViews(0x707, 2);
}

int vlRenameComposite() {
  if (!released()) return 0;
  Composite *composite = at<Composite>(doc()->composites, py());
  if (!composite || connected()) return 0;
  return commitText(119, composite);
}

void vlPerformCompositeRename(Transaction *t) {
  exchangeName<Composite>(t);
  status(t, 968);
  kvUpdateParameters();
  kvRefreshViews(0x400, 1);
}

int vlRemoveComposite() {
  if (!released()) return 0;
  const int y = py();
  Composite *composite = at<Composite>(doc()->composites, y);
  if (!composite) return 0;
  // The first composite, and any composite an element is built of, stay:
  // freeing one in use would leave its elements pointing at nothing.
  if (y == 0 || composite->users->count > 0) {
    refuseCurrentView(976);
    return 0;
  }
  if (connected()) return 0;
  Builder b(120);
  b.object(composite);
  b.value(newInt(y), mmRelease);
  return b.commit();
}

void vlPerformCompositeRemove(Transaction *t) {
  Document *d = doc();
  Composite *composite = obj<Composite>(t, 0);
  if (!composite) return;
  if (t->done) {
    removeExact(d->composites, composite);
    vlSetCurrentComposite(at<Composite>(d->composites, 0), 7);
    for (ListNode *n = composite->layers->first; n; n = n->next) {
      Layer *layer = static_cast<Layer *>(n->item);
      if (layer && layer->material) removeExact(layer->material->users, layer);
    }
  } else {
    Appender into;
    into.insert(d->composites, composite, intAt(t->values, 0));
    for (ListNode *n = composite->layers->first; n; n = n->next) {
      Layer *layer = static_cast<Layer *>(n->item);
      if (layer && layer->material) into.append(layer->material->users, layer);
    }
    if (!into.finish()) return failed(t);
    vlSetCurrentComposite(composite, 7);
  }
  status(t, 974);
  kvUpdateParameters();
  kvRefreshViews(0x707, 2);
}

// Selector constants stored in composite-change transactions, which own
// nothing: the selector is read through the address.
static const int selectors[3] = {0, 1, 2};

int vlChangeComposite() {
  if (!released() || connected()) return 0;
  Document *d = doc();
  double value = vlDefaultSelectValue;
  if (!(value >= 1 && value < 3)) return 0;  // 1 or 2 once truncated; NaN fails too
  const int selector = static_cast<int>(value);
  List *selected = mmNewList(mmCompareAddresses, nullptr);
  if (!selected) return 0;
  vlCollectSelectedOfTypes(selected, 0x8440a);
  if (selected->count == 0) {
    mmFreeList(selected);
    return 0;
  }
  Composite *target = d->currentComposite;
  Builder b(121);
  b.putMaybeNull(&Transaction::values, target);
  b.putMaybeNull(&Transaction::values, const_cast<int *>(&selectors[selector]));
  for (ListNode *n = selected->first; n && b.ok; n = n->next) {
    ObjectHeader *element = vlHeader(n->item);
    Composite *old = vlGetObjectComposite(element, selector);
    if (old == target) continue;
    b.object(element);
    b.putMaybeNull(&Transaction::objects, old);
  }
  mmFreeList(selected);
  return b.commit();
}

void vlPerformCompositeChange(Transaction *t) {
  Composite *target = val<Composite>(t, 0);
  const int *selector = val<int>(t, 1);
  if (!selector) return;
  auto each = [t](auto visit) {
    for (ListNode *n = t->objects->first; n && n->next; n = n->next->next)
      visit(vlHeader(n->item), static_cast<Composite *>(n->next->item));
  };
  // A composite that is none (an unresolved index from a file) has no users.
  Appender into;
  each([&](ObjectHeader *element, Composite *old) {
    Composite *to = t->done ? target : old;
    if (to) into.append(to->users, element);
  });
  if (!into.finish()) return failed(t);
  ObjectHeader *last = nullptr;
  each([&](ObjectHeader *element, Composite *old) {
    Composite *from = t->done ? old : target, *to = t->done ? target : old;
    if (from) {
      // The older node: the one just appended is the newest when from == to.
      for (ListNode *u = from->users->first; u; u = u->next)
        if (u->item == element) {
          mmRemoveNode(from->users, u);
          break;
        }
    }
    vlSetObjectComposite(element, to, *selector);
    status(t, 977);
    last = element;
  });
  each([](ObjectHeader *element, Composite *) { vlRefitElement(element); });
  doc()->picked = last;
  kvUpdateParameters();
  kvRefreshViews(0x24707, 2);
}

int vlInsertLayer() {
  if (!released()) return 0;
  Document *d = doc();
  Material *material = nameInList<Material>(d->materials, vlDefaultSelectQuery);
  if (!material) {
    refuseCurrentView(textNoSuchMaterial);
    return 0;
  }
  if (connected() || !d->currentComposite) return 0;
  Builder b(122);
  Layer *layer = vlNewLayer();
  if (layer) {
    layer->composite = d->currentComposite;
    layer->material = material;
  }
  b.value(layer, vlFreeLayer);
  return b.commit();
}

void vlPerformLayerInsertion(Transaction *t) {
  Layer *layer = val<Layer>(t, 0);
  if (!layer || !layer->composite || !layer->material) return;
  if (t->done) {
    if (!mmAppendItem(layer->composite->layers, layer)) return failed(t);
    if (!mmAppendItem(layer->material->users, layer)) {
      removeExact(layer->composite->layers, layer);
      return failed(t);
    }
  } else {
    // This layer, not whatever was appended last since.
    removeExact(layer->composite->layers, layer);
    removeExact(layer->material->users, layer);
  }
  vlRefitCompositeUsers(layer->composite);
  status(t, 980);
  kvUpdateParameters();
  kvRefreshViews(0x24707, 2);
}

static Layer *layerAt(int y) {
  Composite *composite = doc()->currentComposite;
  return composite ? at<Layer>(composite->layers, y) : nullptr;
}

int vlSetLayerType() {
  if (!released()) return 0;
  Layer *layer = layerAt(py());
  if (!layer) return 0;
  Material *material = nameInList<Material>(doc()->materials, vlDefaultSelectQuery);
  if (!material) {
    refuseCurrentView(textNoSuchMaterial);
    return 0;
  }
  if (connected()) return 0;
  Builder b(123);
  b.object(layer);
  b.putMaybeNull(&Transaction::objects, layer->material);
  b.value(material);
  return b.commit();
}

void vlPerformLayerType(Transaction *t) {
  Layer *layer = obj<Layer>(t, 0);
  if (!layer) return;
  Material *old = obj<Material>(t, 1), *next = val<Material>(t, 0);
  Material *from = t->done ? old : next, *to = t->done ? next : old;
  if (to && !appendTo(to->users, layer)) return failed(t);
  layer->material = to;
  if (from) removeExact(from->users, layer);
  status(t, 983);
  kvUpdateParameters();
  kvRefreshViews(0x20707, 2);
}

int vlSetLayerThickness() {
  if (!released()) return 0;
  Layer *layer = layerAt(py());
  if (!layer) return 0;
  // The text must be a finite number; a negative one is taken as 0.
  char *end = nullptr;
  const double value = strtod(vlDefaultSelectQuery, &end);
  if (end == vlDefaultSelectQuery || !std::isfinite(value)) {
    refuseCurrentView(textNotANumber);
    return 0;
  }
  if (connected()) return 0;
  Builder b(124);
  b.object(layer);
  b.value(newDouble(value < 0 ? 0 : value), mmRelease);
  return b.commit();
}

void vlPerformLayerThickness(Transaction *t) {
  Layer *layer = obj<Layer>(t, 0);
  double *value = val<double>(t, 0);
  if (!layer || !value) return;
  swapDoubles(&layer->thickness, value);
  vlRefitCompositeUsers(layer->composite);
  status(t, 986);
  kvUpdateParameters();
  kvRefreshViews(0x24707, 2);
}

int vlRemoveLayer() {
  if (!released()) return 0;
  const int y = py();
  Layer *layer = layerAt(y);
  if (!layer) return 0;
  if (y == 0) {
    refuseCurrentView(991);
    return 0;
  }
  if (connected() || !layer->composite) return 0;
  Builder b(125);
  b.object(layer);
  // Undo re-inserts at the row, never at a number left in the query.
  b.value(newInt(y), mmRelease);
  return b.commit();
}

void vlPerformLayerRemove(Transaction *t) {
  Layer *layer = obj<Layer>(t, 0);
  if (!layer || !layer->composite) return;
  List *users = layer->material ? layer->material->users : nullptr;
  if (t->done) {
    removeExact(layer->composite->layers, layer);
    removeExact(users, layer);
  } else {
    if (!insertAt(layer->composite->layers, layer, intAt(t->values, 0))) return failed(t);
    if (!appendTo(users, layer)) {
      removeExact(layer->composite->layers, layer);
      return failed(t);
    }
  }
  vlRefitCompositeUsers(layer->composite);
  status(t, 989);
  kvUpdateParameters();
  kvRefreshViews(0x24707, 2);
}

int vlInsertMaterial() {
  if (!released() || connected()) return 0;
  Builder b(126);
  Material *material = vlNewMaterial();
  if (material) {
    char *name = nameCopy();
    if (name) memcpy(material->name, name, textSize);
    mmRelease(name);
  }
  b.value(material, vlFreeMaterial);
  return b.commit();
}

void vlPerformMaterialInsertion(Transaction *t) {
  Material *material = val<Material>(t, 0);
  if (!appendOrRemove(t, doc()->materials, material)) return;
  status(t, 993);
  kvRefreshViews(0x400, 1);
}

int vlRenameMaterial() {
  if (!released()) return 0;
  Material *material = at<Material>(doc()->materials, py());
  if (!material || connected()) return 0;
  return commitText(127, material);
}

void vlPerformMaterialRename(Transaction *t) {
  exchangeName<Material>(t);
  status(t, 996);
  kvRefreshViews(0x400, 1);
}

// Value x of a material, in the order of the page's columns.
static double *materialValue(Material *m, int x) {
  double *values[12] = {&m->density,        &m->conductivity, &m->specificHeat, &m->humidityResistance,
                        &m->elasticModulus, &m->hatch,        &m->texture,      &m->scale,
                        &m->colour,         &m->alpha,        &m->delta,        &m->xi};
  return x >= 0 && x < 12 ? values[x] : nullptr;
}

int vlUpdateMaterial() {
  if (!released()) return 0;
  Material *material = at<Material>(doc()->materials, py());
  return commitDouble(128, material ? materialValue(material, px()) : nullptr);
}

void vlPerformMaterialUpdate(Transaction *t) {
  exchangeDouble(t);
  status(t, 999);
  kvUpdateParameters();
  kvRefreshViews(0x20404, 3);
}

int vlRemoveMaterial() {
  if (!released()) return 0;
  const int y = py();
  Material *material = at<Material>(doc()->materials, y);
  if (!material) return 0;
  // The first material is air, whose resistance the thermal values take
  // from their own table; a material layers are made of would leave them
  // pointing at nothing.
  if (y == 0) {
    refuseCurrentView(1004);
    return 0;
  }
  if (material->users->count > 0) {
    refuseCurrentView(textMaterialInUse);
    return 0;
  }
  if (connected()) return 0;
  Builder b(129);
  b.object(material);
  b.value(newInt(y), mmRelease);
  return b.commit();
}

void vlPerformMaterialRemove(Transaction *t) {
  Material *material = obj<Material>(t, 0);
  if (!material) return;
  if (!removeOrInsert(t, doc()->materials, material)) return;
  status(t, 1002);
  kvRefreshViews(0x400, 1);
}

// ==== Knowledge-base actions ==================================================================

static void repaintKnowledge() { kvRefreshViews(0x40000, 1); }

// A concept or rule record named with a copy of the query.
template <class T>
static T *named(T *record) {
  if (record) {
    char *name = nameCopy();
    if (name) memcpy(record->name, name, textSize);
    mmRelease(name);
  }
  return record;
}

int vlInsertConcept() {
  if (!released() || connected()) return 0;
  Builder b(130);
  b.value(named(vlNewConcept()), vlFreeConcept);
  return b.commit();
}

void vlPerformConceptInsertion(Transaction *t) {
  Concept *concept_ = val<Concept>(t, 0);
  if (!appendOrRemove(t, doc()->concepts, concept_)) return;
  status(t, 1006);
  repaintKnowledge();
}

int vlRenameConcept() {
  if (!released()) return 0;
  Concept *concept_ = at<Concept>(doc()->concepts, py());
  if (!concept_ || connected()) return 0;
  return commitText(131, concept_);
}

void vlPerformConceptRename(Transaction *t) {
  exchangeName<Concept>(t);
  status(t, 1009);
  repaintKnowledge();
}

int vlUpdateConcept() {
  if (!released()) return 0;
  Concept *c = at<Concept>(doc()->concepts, py());
  const int x = px();
  int *address = !c ? nullptr : x == 0 ? &c->type : x == 1 ? &c->request : x == 2 ? &c->display : nullptr;
  return commitInt(132, address);
}

void vlPerformConceptUpdate(Transaction *t) {
  exchangeInt(t);
  status(t, 1012);
  kvUpdateParameters();
  repaintKnowledge();
}

int vlRemoveConcept() {
  if (!released()) return 0;
  const int y = py();
  Concept *concept_ = at<Concept>(doc()->concepts, y);
  if (!concept_) return 0;
  if (y == 0) {
    refuse(1017, 0x40000);
    return 0;
  }
  // Facts that speak of the concept would keep pointing at it once freed.
  if (concept_->facts->count > 0) {
    refuse(textConceptHasFacts, 0x40000);
    return 0;
  }
  if (connected()) return 0;
  Builder b(133);
  b.object(concept_);
  b.value(newInt(y), mmRelease);
  return b.commit();
}

void vlPerformConceptRemove(Transaction *t) {
  Concept *concept_ = obj<Concept>(t, 0);
  if (!concept_) return;
  if (!removeOrInsert(t, doc()->concepts, concept_)) return;
  status(t, 1015);
  repaintKnowledge();
}

// The fact list chosen by the grid: 1 the working memory, 2 the current
// rule's premises, 4 its conclusions; null for anything else.
static List *factList(int x) {
  Document *d = doc();
  switch (x) {
    case 1: return d->workingMemory;
    case 2: return d->currentRule ? d->currentRule->premises : nullptr;
    case 4: return d->currentRule ? d->currentRule->conclusions : nullptr;
    default: return nullptr;
  }
}

int vlInsertFact() {
  if (!released()) return 0;
  Document *d = doc();
  Concept *concept_ = nameInList<Concept>(d->concepts, vlDefaultSelectQuery);
  const int x = px();
  // A fact outside the three lists would belong to nothing.
  List *list = factList(x);
  if (connected() || !list) return 0;
  Fact *fact = vlNewFact();
  if (!fact) return 0;
  fact->concept_ = concept_;
  for (ListNode *n = list->first; n; n = n->next)
    if (n->item && vlCompareFacts(static_cast<Fact *>(n->item), fact) == 0) {
      vlFreeFact(fact);
      refuse(1021, 0x40000);
      return 0;
    }
  switch (x) {
    case 2: fact->flags = 10; fact->premiseOf = d->currentRule; break;
    case 4: fact->flags = 12; fact->conclusionOf = d->currentRule; break;
    default: fact->flags = 9; break;
  }
  Builder b(134);
  b.object(fact, vlFreeFact);
  return b.commit();
}

void vlPerformFactInsertion(Transaction *t) {
  Fact *fact = obj<Fact>(t, 0);
  if (!fact) return;
  if (t->done) {
    if (!vlLinkFact(fact)) return failed(t);
  } else {
    vlUnlinkFact(fact);
  }
  status(t, 1019);
  kvUpdateParameters();
  repaintKnowledge();
}

static Fact *factAt(int x, int y) { return at<Fact>(factList(x), y); }

int vlSetFactConcept() {
  if (!released()) return 0;
  Concept *concept_ = nameInList<Concept>(doc()->concepts, vlDefaultSelectQuery);
  Fact *fact = factAt(px(), py());
  if (!fact || connected()) return 0;
  Builder b(135);
  b.object(fact);
  b.putMaybeNull(&Transaction::objects, fact->concept_);
  b.putMaybeNull(&Transaction::values, concept_);
  return b.commit();
}

void vlPerformFactConcept(Transaction *t) {
  Fact *fact = obj<Fact>(t, 0);
  if (!fact) return;
  Concept *old = obj<Concept>(t, 1), *next = val<Concept>(t, 0);
  Concept *from = t->done ? old : next, *to = t->done ? next : old;
  // A concept that is none has no list to touch.
  if (to && !appendTo(to->facts, fact)) return failed(t);
  fact->concept_ = to;
  if (from) removeExact(from->facts, fact);
  status(t, 1022);
  kvUpdateParameters();
  repaintKnowledge();
}

int vlSetFactOperator() {
  if (!released()) return 0;
  Fact *fact = factAt(px(), py());
  return commitInt(136, fact ? &fact->operator_ : nullptr);
}

void vlPerformFactOperator(Transaction *t) {
  exchangeInt(t);
  status(t, 1022);
  kvUpdateParameters();
  repaintKnowledge();
}

int vlSetFactValue() {
  if (!released()) return 0;
  Fact *fact = factAt(px(), py());
  if (!fact || connected()) return 0;
  return commitText(137, fact);
}

void vlPerformFactValue(Transaction *t) {
  Fact *fact = obj<Fact>(t, 0);
  char *value = val<char>(t, 0);
  if (fact && value) swapTexts(fact->value, value);
  status(t, 1022);
  repaintKnowledge();
}

int vlSetFactCertainty() {
  if (!released()) return 0;
  Fact *fact = factAt(px(), py());
  return commitInt(138, fact ? &fact->certainty : nullptr);
}

void vlPerformFactCertainty(Transaction *t) {
  exchangeInt(t);
  status(t, 1022);
  kvUpdateParameters();
  repaintKnowledge();
}

int vlRemoveFact() {
  if (!released()) return 0;
  Fact *fact = factAt(px(), py());
  if (!fact || connected()) return 0;
  Builder b(139);
  b.object(fact);
  return b.commit();
}

void vlPerformFactRemove(Transaction *t) {
  Fact *fact = obj<Fact>(t, 0);
  if (!fact) return;
  if (t->done) {
    vlUnlinkFact(fact);
  } else if (!vlLinkFact(fact)) {
    return failed(t);
  }
  status(t, 1025);
  kvUpdateParameters();
  repaintKnowledge();
}

int vlInsertRule() {
  if (!released() || connected()) return 0;
  Builder b(140);
  b.value(named(vlNewRule()), vlFreeRule);
  return b.commit();
}

void vlPerformRuleInsertion(Transaction *t) {
  Rule *rule = val<Rule>(t, 0);
  if (!appendOrRemove(t, doc()->rules, rule)) return;
  status(t, 1029);
  repaintKnowledge();
}

int vlRenameRule() {
  if (!released()) return 0;
  Rule *rule = at<Rule>(doc()->rules, py());
  if (!rule || connected()) return 0;
  return commitText(141, rule);
}

void vlPerformRuleRename(Transaction *t) {
  exchangeName<Rule>(t);
  status(t, 1032);
  repaintKnowledge();
}

int vlRemoveRule() {
  if (!released()) return 0;
  Document *d = doc();
  const int y = py();
  Rule *rule = at<Rule>(d->rules, y);
  if (!rule || connected()) return 0;
  // The page always has a current rule to show and edit.
  if (d->rules->count <= 1) {
    refuse(textLastRule, 0x40000);
    return 0;
  }
  Builder b(142);
  b.object(rule);
  // The current rule before the removal, given back by undo.
  b.putMaybeNull(&Transaction::objects, d->currentRule);
  b.value(newInt(y), mmRelease);
  return b.commit();
}

// The facts of the rule in its concepts' fact lists and in the working
// memory: a removed rule's facts leave them (they are freed with the rule
// when the removal is forgotten) and come back on undo.
static bool linkRuleFacts(Rule *rule, bool link) {
  Document *d = doc();
  for (List *list : {rule->premises, rule->conclusions})
    for (ListNode *n = list->first; n; n = n->next) {
      Fact *fact = static_cast<Fact *>(n->item);
      if (!fact) continue;
      List *concepts = fact->concept_ ? fact->concept_->facts : nullptr;
      List *memory = (fact->flags & vlFactInWorkingMemory) ? d->workingMemory : nullptr;
      if (!link) {
        removeExact(concepts, fact);
        removeExact(memory, fact);
      } else if (!appendTo(concepts, fact) || !appendTo(memory, fact)) {
        return false;
      }
    }
  return true;
}

void vlPerformRuleRemove(Transaction *t) {
  Document *d = doc();
  Rule *rule = obj<Rule>(t, 0);
  if (!rule) return;
  if (t->done) {
    removeExact(d->rules, rule);
    linkRuleFacts(rule, false);
    // The current rule never names a rule outside the list.
    if (d->currentRule == rule) d->currentRule = at<Rule>(d->rules, 0);
  } else {
    if (!insertAt(d->rules, rule, intAt(t->values, 0))) return failed(t);
    if (!linkRuleFacts(rule, true)) {
      linkRuleFacts(rule, false);
      removeExact(d->rules, rule);
      return failed(t);
    }
    d->currentRule = obj<Rule>(t, 1);
  }
  status(t, 1035);
  repaintKnowledge();
}
