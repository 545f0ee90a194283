// The line and fill attribute tools (see editing/attribute_tools.h): one
// family, told once by the table of what differs between its members.
#include "editing/attribute_tools.h"

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/transaction.h"

namespace {

// Runs five attribute tools through one press and release cycle, with a table row for what differs
// between them. A press marks the picked element as selected; the release collects the selected
// elements, clears the selection and commits one transaction with the new value and a pair (old
// value, element) for each element it records. performAttribute then writes either the new value
// or each old one through the row's setter. The action number picks the row and also becomes the
// transaction's type, so tool and performer work from the same row.
struct AttributeTool {
  int32_t type;
  int32_t pressKinds;  // kinds a press adds to the selection
  int pressText;
  int hoverText;       // 0: none
  int32_t releaseMask; // kinds the release works on
  int32_t (*get)(const ObjectHeader *);
  int32_t (*set)(ObjectHeader *, int32_t);
  int doneText;
  int refreshMask;
  int refreshFlags;
  bool onlyChanged;    // records only the elements whose value differs
};

constexpr int32_t lineKinds = vlTypePath | vlTypeSlab;

// Rows stand in order of type without gaps, because toolOf uses type - 40 as the index: 43 reads
// tools[3]. An undo shows doneText + 1, so type 40 uses 111 when done and 112 when undone.
const AttributeTool tools[] = {
    {40, lineKinds, 110, 0, 0x4800, vlGetObjectLineWidth, vlSetObjectLineWidth, 111, 0x201, 1, false},
    {41, lineKinds, 113, 0, 0x4800, vlGetObjectLineSmooth, vlSetObjectLineSmooth, 114, 0x201, 1, false},
    {42, lineKinds | vlTypeText, 119, 118, 0x24800, vlGetObjectLineBrush, vlSetObjectLineBrush, 120, 0x201, 1,
     false},
    {43, vlTypeLight | vlTypeSign | vlTypeSlab | vlTypeSpace, 125, 124, 0xe200, vlGetObjectFlooding,
     vlSetObjectFlooding, 126, 0x804205, 2, true},
    {44, lineKinds, 131, 0, 0x4800, vlGetObjectLineStipple, vlSetObjectLineStipple, 132, 0x201, 1, false},
};

// There is no range check, so type must be 40 to 44.
const AttributeTool &toolOf(int32_t type) { return tools[type - 40]; }

// Read at the release, not at the press. Without a slab prototype the flood value falls back to 8.
int32_t newValue(int32_t type) {
  switch (type) {
    case 40: return vlDefaultLineWidth;
    case 41: return vlDefaultLineSmooth;
    case 42: return vlDefaultLineBrush;
    case 43: {
      const Slab *prototype = vlVelor->prototypes.slab;
      return prototype ? prototype->fillColour : 8;
    }
    default: return vlDefaultLineStipple;
  }
}

void release(const AttributeTool &tool) {
  Document *d = vlVelor;
  List *selected = mmNewList(nullptr, nullptr);
  if (!selected) return;
  vlCollectSelectedOfTypes(selected, tool.releaseMask);
  // Must follow the collecting, which reads the selection. The returns below therefore leave the
  // selection cleared, even when nothing is committed.
  vlUnselectAll();
  if (!selected->count) {
    mmFreeList(selected);
    if (tool.onlyChanged && vlDefaultDistribution == 1) kvRefreshViews(0x201, 1);
    kvShowStatus(64, "");
    return;
  }
  if (d->connected) {
    mmFreeList(selected);
    return;
  }
  Transaction *t = vlNewTransaction();
  int32_t *value = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
  // The transaction has no type yet and does not free its values, so a failure here has to release
  // the value by hand.
  if (!t || !value || !mmAppendItem(t->values, value)) {
    mmRelease(value);
    if (t) vlFreeTransaction(t);
    mmFreeList(selected);
    return;
  }
  *value = newValue(tool.type);
  t->type = tool.type;  // from here on the transaction frees its values
  bool ok = true;
  while (selected->first && ok) {
    ObjectHeader *e = static_cast<ObjectHeader *>(selected->first->item);
    mmRemoveFirst(selected);
    if (!(vlObjectType(e) & tool.releaseMask)) continue;
    const int32_t old = tool.get(e);
    // An element that already has the value gets no pair. If that leaves no pairs at all, the
    // transaction is dropped below instead of being committed empty.
    if (tool.onlyChanged && old == *value) continue;
    int32_t *oldCopy = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
    if (!oldCopy || !mmAppendItem(t->objects, oldCopy)) {
      mmRelease(oldCopy);
      ok = false;
      break;
    }
    *oldCopy = old;
    // The old value is already in the list. If its element cannot follow, the value is taken out
    // again before it is released, so that freeing the transaction does not meet it a second time.
    if (!mmAppendItem(t->objects, e)) {
      mmRemoveLast(t->objects);
      mmRelease(oldCopy);
      ok = false;
    }
  }
  mmFreeList(selected);
  if (!ok) {
    vlFreeTransaction(t);
    return;
  }
  if (tool.onlyChanged && !t->objects->count) {
    vlFreeTransaction(t);
    kvShowStatus(64, "");
    return;
  }
  vlCommitTransaction(t);
  kvDrawSnapMarker(&d->markerPoint, 4);
}

int attributeTool(int32_t type) {
  const AttributeTool &tool = toolOf(type);
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover:
      if (tool.hoverText) kvShowStatus(tool.hoverText, "");
      break;
    case vlPhasePress:
      // The test for -1 is needed on its own: -1 has all bits set and would match any mask of
      // kinds.
      if (vlObjectType(d->picked) != -1 && (vlObjectType(d->picked) & tool.pressKinds)) {
        d->picked->selected = 1;
        kvShowStatus(tool.pressText, "");
      } else {
        kvShowStatus(64, "");
      }
      break;
    case vlPhaseDrag: kvShowPointerInfo(&d->pointer); break;
    case vlPhaseRelease: release(tool); break;
    default: break;
  }
  return 0;
}

void performAttribute(Transaction *t) {
  const AttributeTool &tool = toolOf(t->type);
  const int32_t *value = static_cast<int32_t *>(mmNthItem(t->values, 0));
  // Steps over two nodes at a time, old value first and element second, in the order release()
  // appended them.
  for (ListNode *n = t->objects->first; n && n->next; n = n->next->next) {
    const int32_t *old = static_cast<int32_t *>(n->item);
    ObjectHeader *e = static_cast<ObjectHeader *>(n->next->item);
    const int32_t *v = t->done ? value : old;
    if (v && e) tool.set(e, *v);
  }
  kvShowStatus(t->done ? tool.doneText : tool.doneText + 1, "");
  kvRefreshViews(tool.refreshMask, tool.refreshFlags);
}

}  // namespace

int vlWidthTool() { return attributeTool(40); }
int vlSmoothTool() { return attributeTool(41); }
int vlColourTool() { return attributeTool(42); }
int vlFloodTool() { return attributeTool(43); }
int vlStippleTool() { return attributeTool(44); }

// The five performers are alike because the row comes from the transaction's type, not from which
// of them is called.
void vlPerformWidth(Transaction *t) { performAttribute(t); }
void vlPerformSmooth(Transaction *t) { performAttribute(t); }
void vlPerformColour(Transaction *t) { performAttribute(t); }
void vlPerformFlooding(Transaction *t) { performAttribute(t); }
void vlPerformStipple(Transaction *t) { performAttribute(t); }
