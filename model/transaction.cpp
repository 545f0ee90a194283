// The Transaction record, what each type owns, the history cursor and the
// modified rule. See model/transaction.h.
#include "model/transaction.h"

#include "model/assignment.h"
#include "model/dependency.h"
#include "model/resource.h"
#include "model/task.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/vector.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/concept.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/fact.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/layer.h"
#include "model/legend.h"
#include "model/light.h"
#include "model/material.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/rule.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/view.h"
#include "model/wall.h"

// The saved mark after its transaction was freed: the saved state can no
// longer be reached by undo or redo, so the document stays modified until the
// next save. Never dereferenced, never equal to a live record or to null.
static Transaction lostSave;

Transaction *vlNewTransaction() {
  Transaction *t = mmNew<Transaction>();
  if (!t) return nullptr;
  t->objects = mmNewList(mmCompareAddresses, nullptr);
  t->values = mmNewList(nullptr, nullptr);
  if (!t->objects || !t->values) {
    mmFreeList(t->objects);
    mmFreeList(t->values);
    mmDelete(t);
    return nullptr;
  }
  t->type = 0;
  t->done = 0;
  return t;
}

// A placed element of any kind, freed by its type's free function (a floor
// with everything on it, a wall with its openings).
static void freeElement(void *element) {
  if (!element) return;
  switch (vlObjectType(vlHeader(element))) {
    case vlTypeAnchor: vlFreeAnchor(element); break;
    case vlTypeBeam: vlFreeBeam(element); break;
    case vlTypeCamera: vlFreeCamera(element); break;
    case vlTypeColumn: vlFreeColumn(element); break;
    case vlTypeDependency: vlFreeDependency(element); break;
    case vlTypeDimension: vlFreeDimension(element); break;
    case vlTypeElevation: vlFreeElevation(element); break;
    case vlTypeFloor: vlFreeFloor(element); break;
    case vlTypeLegend: vlFreeLegend(element); break;
    case vlTypeLight: vlFreeLight(element); break;
    case vlTypeOpening: vlFreeOpening(element); break;
    case vlTypePath: vlFreePath(element); break;
    case vlTypeRaster: vlFreeRaster(element); break;
    case vlTypeSign: vlFreeSign(element); break;
    case vlTypeSlab: vlFreeSlab(element); break;
    case vlTypeSpace: vlFreeSpace(element); break;
    case vlTypeTask: vlFreeTask(element); break;
    case vlTypeText: vlFreeText(element); break;
    case vlTypeView: vlFreeView(element); break;
    case vlTypeWall: vlFreeWall(element); break;
    default: break;  // not an element: left alone rather than guessed at
  }
}

static void freeVector(void *v) { kwFreeVector(static_cast<Vector *>(v)); }
static void freeMatrix(void *m) { kwFreeMatrix(static_cast<Matrix *>(m)); }

static void freeNth(const List *list, uint32_t index, void (*release)(void *)) {
  void *item = mmNthItem(list, index);
  if (item) release(item);
}

// Every item from `from` on.
static void freeFrom(const List *list, uint32_t from, void (*release)(void *)) {
  uint32_t i = 0;
  for (ListNode *n = list->first; n; n = n->next, i++)
    if (i >= from && n->item) release(n->item);
}

// The old-value copies of (copy, element) pairs: items 0, 2, 4, ...
static void freeOldValues(const List *list) {
  uint32_t i = 0;
  for (ListNode *n = list->first; n; n = n->next, i++)
    if (i % 2 == 0 && n->item) mmRelease(n->item);
}

// Every third item (2, 5, 8, ...): the Lists of (element, old group, List)
// triples.
static void freeTripleLists(const List *list) {
  uint32_t i = 0;
  for (ListNode *n = list->first; n; n = n->next, i++)
    if (i % 3 == 2 && n->item) mmFreeList(n->item);
}

static bool isAttributeSetter(int32_t type) {
  return (type >= 40 && type <= 44) || (type >= 61 && type <= 69) || type == 71 ||
         type == 72 || (type >= 75 && type <= 97);
}

static bool isElementInsertion(int32_t type) {
  switch (type) {
    case 5: case 6: case 7: case 8: case 9: case 10: case 12: case 13: case 15:
    case 16: case 19: case 21: case 22: case 23: case 24: case 25: case 26: case 29:
    case 30:
      return true;
    default:
      return false;
  }
}

static bool isRenameOrUpdate(int32_t type) {
  switch (type) {
    case 100: case 103: case 105: case 107: case 111: case 112: case 116: case 119:
    case 124: case 127: case 128: case 131: case 132: case 136: case 137: case 138:
    case 141:
      return true;
    default:
      return false;
  }
}

// Releases what the transaction owns in its current state; the lists and the
// record are the caller's.
static void freeOwned(const Transaction *t) {
  const List *o = t->objects, *v = t->values;
  const bool done = t->done != 0;
  if (isElementInsertion(t->type)) {
    if (!done) freeNth(o, 0, freeElement);
    return;
  }
  if (isAttributeSetter(t->type)) {
    freeOldValues(o);
    freeNth(v, 0, mmRelease);
    return;
  }
  if (isRenameOrUpdate(t->type)) {
    freeNth(v, 0, mmRelease);
    return;
  }
  switch (t->type) {
    case 4:  // geometral: the previous and new ids
      freeNth(o, 0, mmRelease);
      freeNth(o, 1, mmRelease);
      freeNth(v, 0, mmRelease);
      freeNth(v, 1, mmRelease);
      break;
    case 17:  // optimisation: the generations list that is not the document's
      freeNth(o, done ? 0 : 1, mmFreeList);
      break;
    case 28:  // vertex insertion: the index and the reversal record, and the vertex while undone
      freeNth(v, 0, mmRelease);
      freeNth(v, 2, mmRelease);
      if (!done) freeNth(v, 1, kwFreeCoordinate);
      break;
    case 46:  // vertex deletion: the index and the reversal record, and the vertex while done
      freeNth(v, 0, mmRelease);
      freeNth(v, 2, mmRelease);
      if (done) freeNth(v, 1, kwFreeCoordinate);
      break;
    case 36:  // boolean: operands while done, results while undone
      freeFrom(done ? o : v, 0, vlFreeSlab);
      break;
    case 38:  // displacement vector
      freeNth(v, 0, freeVector);
      break;
    case 39:  // duplication and symmetry: the copies while undone
    case 49:
      if (!done) freeFrom(o, 0, freeElement);
      break;
    case 45:  // deletion: the deleted elements while done
      if (done) freeFrom(o, 0, freeElement);
      break;
    case 47:  // rotation: the matrices that apply and reverse the turn
      freeNth(v, 0, freeMatrix);
      freeNth(v, 1, freeMatrix);
      break;
    case 48:  // expansion: the handle, the move and the outline's reversal
      freeNth(v, 0, mmRelease);
      freeNth(v, 1, freeVector);
      freeNth(v, 2, mmRelease);
      break;
    case 98:
      if (!done) freeNth(o, 0, vlFreeGroup);
      break;
    case 99:
      freeFrom(v, 0, mmFreeList);
      break;
    case 101:
      freeTripleLists(o);
      break;
    case 102:
      freeNth(v, 0, mmRelease);
      if (done) {
        freeNth(o, 0, vlFreeGroup);
        freeFrom(o, 1, mmFreeList);
      } else {
        freeFrom(v, 1, mmFreeList);
      }
      break;
    case 104:
      if (!done) freeFrom(v, 0, mmRelease);
      break;
    case 106:
      freeNth(o, 1, mmRelease);
      if (done) freeFrom(v, 0, mmRelease);
      break;
    case 110: if (!done) freeNth(o, 0, vlFreeResource); break;
    case 113: freeNth(v, 0, mmRelease); if (done) freeNth(o, 0, vlFreeResource); break;
    case 114: if (!done) freeNth(v, 0, vlFreeAssignment); break;
    case 117: freeNth(v, 0, mmRelease); if (done) freeNth(o, 0, vlFreeAssignment); break;
    case 118: if (!done) freeNth(o, 0, vlFreeComposite); break;
    case 120: freeNth(v, 0, mmRelease); if (done) freeNth(o, 0, vlFreeComposite); break;
    case 122: if (!done) freeNth(v, 0, vlFreeLayer); break;
    case 125: freeNth(v, 0, mmRelease); if (done) freeNth(o, 0, vlFreeLayer); break;
    case 126: if (!done) freeNth(v, 0, vlFreeMaterial); break;
    case 129: freeNth(v, 0, mmRelease); if (done) freeNth(o, 0, vlFreeMaterial); break;
    case 130: if (!done) freeNth(v, 0, vlFreeConcept); break;
    case 133: freeNth(v, 0, mmRelease); if (done) freeNth(o, 0, vlFreeConcept); break;
    case 134: if (!done) freeNth(o, 0, vlFreeFact); break;
    case 139: if (done) freeNth(o, 0, vlFreeFact); break;
    case 140: if (!done) freeNth(v, 0, vlFreeRule); break;
    case 142: freeNth(v, 0, mmRelease); if (done) freeNth(o, 0, vlFreeRule); break;
    default:  // 17, 70, 108, 109, 115, 121, 123, 135 and the rest own nothing
      break;
  }
}

// ---- The history cursor ---------------------------------------------------------------

static struct {
  bool valid = false;
  const List *list = nullptr;
  ListNode *node = nullptr;       // newest done; null for none
  Transaction *item = nullptr;    // its transaction
} cursor;

static Transaction *itemOf(const ListNode *node) {
  return node ? static_cast<Transaction *>(node->item) : nullptr;
}

static List *history() { return vlVelor ? vlVelor->transactions : nullptr; }

// The cursor still names the boundary between the done and the undone run.
static bool cursorHolds(const List *list) {
  if (!cursor.valid || cursor.list != list) return false;
  if (!cursor.node) {
    Transaction *first = itemOf(list->first);
    return !first || first->done == 0;
  }
  if (cursor.node->item != cursor.item || !cursor.item || cursor.item->done != 1) return false;
  Transaction *next = itemOf(cursor.node->next);
  return !next || next->done == 0;
}

void vlSetTransactionCursor(ListNode *node) {
  cursor.valid = history() != nullptr;
  cursor.list = history();
  cursor.node = node;
  cursor.item = itemOf(node);
}

ListNode *vlLastDoneNode() {
  List *list = history();
  if (!list) return nullptr;
  if (!cursorHolds(list)) {
    ListNode *n = list->last;
    while (n && (!itemOf(n) || itemOf(n)->done == 0)) n = n->previous;
    vlSetTransactionCursor(n);
  }
  return cursor.node;
}

ListNode *vlFirstUndoneNode() {
  List *list = history();
  if (!list) return nullptr;
  ListNode *done = vlLastDoneNode();
  ListNode *n = done ? done->next : list->first;
  // The run after the newest done is undone by the list's invariant; a list
  // built by hand that breaks it is walked as the oldest undone rule says.
  if (n && itemOf(n) && itemOf(n)->done == 0) return n;
  for (n = list->first; n; n = n->next)
    if (itemOf(n) && itemOf(n)->done != 1) return n;
  return nullptr;
}

Transaction *vlLastDoneTransaction() { return itemOf(vlLastDoneNode()); }
Transaction *vlFirstUndoneTransaction() { return itemOf(vlFirstUndoneNode()); }

void vlFreeTransaction(void *record) {
  Transaction *t = static_cast<Transaction *>(record);
  if (!t) return;
  if (vlVelor && vlVelor->savedTransaction == t) vlVelor->savedTransaction = &lostSave;
  if (cursor.item == t) cursor.valid = false;
  freeOwned(t);
  mmFreeList(t->objects);
  mmFreeList(t->values);
  mmDelete(t);
}

void vlMarkDocumentModified() {
  if (vlVelor) vlVelor->savedTransaction = &lostSave;
}

int vlDocumentModified() {
  if (!vlVelor) return 0;
  return vlVelor->savedTransaction != vlLastDoneTransaction() ? 1 : 0;
}
