// What the actions of the four table pages share (editing/group_actions.cpp,
// planning_actions.cpp, catalogue_actions.cpp, knowledge_actions.cpp): the
// input read from the document, text and number buffers, list edits that
// succeed together or not at all, and the transaction builder.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "editing/transaction.h"
#include "geometry/list.h"
#include "model/transaction.h"

struct Document;

namespace table_actions {

// Refusal texts this system adds to the pages' own.
constexpr int textMaterialInUse = 1137;      // a material some layer is made of
constexpr int textConceptHasFacts = 1138;    // a concept facts speak about
constexpr int textLastRule = 1141;           // the knowledge base keeps one rule
constexpr int textNoSuchMaterial = 1139;     // a layer of a material that does not exist
constexpr int textNotANumber = 1140;         // a value that is not a finite number

constexpr int textSize = 256;  // every name, field name, attribute and value text

Document *doc();

// The handler runs: a release event with a document.
bool released();
bool connected();

// x or y of the raw window point, truncated toward zero; -1 when it is not
// finite or does not fit an int, so that it names nothing.
int pointerIndex(double v);
int px();
int py();

// The item at the 0-based index; null when the index is outside the list.
void *nth(const List *list, int index);
template <class T>
T *at(const List *list, int index) {
  return static_cast<T *>(nth(list, index));
}

// vlDefaultSelectValue when it is a finite number; else refused with a text.
bool valueDouble(double *out);
// The same, truncated to an int; a value outside the int range is refused.
bool valueInt(int *out);

// A new text buffer holding `text` cut to 255 bytes at a character boundary.
char *newText(const char *text);
char *nameCopy();
char *emptyText();

int *newInt(int value);
double *newDouble(double value);

// Exchanges two 256-byte texts.
void swapTexts(char *a, char *b);
void swapInts(int *a, int *b);
void swapDoubles(double *a, double *b);

// Removes the node holding exactly this item (the newest such node), whatever
// the list's compare function; nothing when it is not there.
void removeExact(List *list, const void *item);
// Inserts at the index, or appends when the list became shorter.
ListNode *insertAt(List *list, void *item, int index);
// Appends when the list exists; true also when there is no list to touch.
bool appendTo(List *list, void *item);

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

int intAt(const List *list, int index);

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
int commitText(int type, void *record);
// The shared body of the handlers that store a new double at an address.
int commitDouble(int type, double *address);
// The same for an int.
int commitInt(int type, int *address);

void status(const Transaction *t, int doneText);
// A performer that cannot apply its transaction leaves the model as it was
// and flips the done flag back, so the road keeps the history position.
void failed(Transaction *t);

// A record the transaction inserts: appended when done, that very record
// taken out when undone. False (the done flag flipped back) when the node
// cannot be made.
bool appendOrRemove(Transaction *t, List *list, void *item);
// A record the transaction removes: taken out when done, put back at the
// stored row when undone.
bool removeOrInsert(Transaction *t, List *list, void *item);

void refuse(int text, int mask);
void refuseCurrentView(int text);

template <class T>
T *nameInList(const List *list, const char *name) {
  if (!list) return nullptr;
  for (ListNode *n = list->first; n; n = n->next)
    if (n->item && strcmp(static_cast<T *>(n->item)->name, name) == 0) return static_cast<T *>(n->item);
  return nullptr;
}
bool textInList(const List *list, const char *text);

void *item(const Transaction *t, List *Transaction::*list, int index);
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
// Exchanges the stored double (or int) with the value; true when there was one.
bool exchangeDouble(Transaction *t);
bool exchangeInt(Transaction *t);

// A List of `count` empty texts, the attribute list of an element (compare
// by address, standard free); null when memory runs out.
List *emptyTexts(uint32_t count);
void freeList(void *list);

void selectTool();

}  // namespace table_actions
