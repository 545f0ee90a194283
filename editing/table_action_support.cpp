// What the actions of the table pages share. See editing/table_action_support.h.
#include "editing/table_action_support.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "app/bridge.h"
#include "editing/action.h"
#include "model/document.h"
#include "model/settings.h"

namespace table_actions {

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
// the list's compare function; nothing when it is not there. A long list
// answers from its index instead of a walk.
void removeExact(List *list, const void *item) {
  if (!list) return;
  if (ListNode *n = mmFindLastNode(list, item)) mmRemoveNode(list, n);
}
// Inserts at the index, or appends when the list became shorter.
ListNode *insertAt(List *list, void *item, int index) {
  if (!list) return nullptr;
  if (index < 0 || static_cast<uint32_t>(index) > list->count) return mmAppendItem(list, item);
  return mmInsertItem(list, item, static_cast<uint32_t>(index));
}
// Appends when the list exists; true also when there is no list to touch.
bool appendTo(List *list, void *item) { return !list || mmAppendItem(list, item); }

int intAt(const List *list, int index) {
  const int *p = at<int>(list, index);
  return p ? *p : -1;
}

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

bool textInList(const List *list, const char *text) {
  if (!list) return false;
  for (ListNode *n = list->first; n; n = n->next)
    if (n->item && strcmp(static_cast<const char *>(n->item), text) == 0) return true;
  return false;
}

void *item(const Transaction *t, List *Transaction::*list, int index) { return nth(t->*list, index); }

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
// The shared body of the handlers that store a new double at an address.
int commitDouble(int type, double *address) {
  double value;
  if (!address || !valueDouble(&value) || connected()) return 0;
  Builder b(type);
  b.object(address);
  b.value(newDouble(value), mmRelease);
  return b.commit();
}
// The same for an int.
int commitInt(int type, int *address) {
  int value;
  if (!address || !valueInt(&value) || connected()) return 0;
  Builder b(type);
  b.object(address);
  b.value(newInt(value), mmRelease);
  return b.commit();
}
// Exchanges the stored double (or int) with the value; true when there was one.
bool exchangeDouble(Transaction *t) {
  double *address = obj<double>(t, 0), *value = val<double>(t, 0);
  if (!address || !value) return false;
  swapDoubles(address, value);
  return true;
}
bool exchangeInt(Transaction *t) {
  int *address = obj<int>(t, 0), *value = val<int>(t, 0);
  if (!address || !value) return false;
  swapInts(address, value);
  return true;
}

}  // namespace table_actions
