// Property setters and change actions of the property grid. See
// editing/property_setters.h for the transaction layouts.
#include "editing/property_setters.h"

#include <cstdint>
#include <cstring>

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/transaction.h"
#include "engineering/task.h"
#include "geometry/list.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/group.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/settings.h"
#include "model/wall.h"

// Views that show walls and openings: plan, elevation, 3-D and the pages that
// list them; their building solids are made again.
static constexpr int kElementViews = 0x4707;

// ---- Field setters ------------------------------------------------------------------------

// One setter: the field it writes in an element of its kind, byte for byte.
struct FieldSetter {
  int32_t action;
  int32_t type;   // ObjectType of the elements it changes
  int done;       // status texts
  int undone;
  size_t size;    // bytes of the field
  void *(*field)(ObjectHeader *element);
  ObjectHeader *(*prototype)(Document *d);
};

static ObjectHeader *wallPrototype(Document *d) { return d->prototypes.wall; }
static ObjectHeader *openingPrototype(Document *d) { return d->prototypes.opening; }

#define KV_FIELD(Type, member) \
  [](ObjectHeader *e) -> void * { return &static_cast<Type *>(e)->member; }

static const FieldSetter kOpeningApron{76, vlTypeOpening, 234, 235, sizeof(double), KV_FIELD(Opening, apron),
                                       openingPrototype};
static const FieldSetter kOpeningHeight{77, vlTypeOpening, 236, 237, sizeof(double),
                                        KV_FIELD(Opening, height), openingPrototype};
static const FieldSetter kOpeningAngle{78, vlTypeOpening, 238, 239, sizeof(double), KV_FIELD(Opening, angle),
                                       openingPrototype};
static const FieldSetter kOpeningStyle{79, vlTypeOpening, 240, 241, sizeof(int32_t), KV_FIELD(Opening, style),
                                       openingPrototype};
static const FieldSetter kOpeningHinge{80, vlTypeOpening, 242, 243, sizeof(int32_t), KV_FIELD(Opening, hinge),
                                       openingPrototype};
static const FieldSetter kWallHeight{96, vlTypeWall, 221, 222, sizeof(double), KV_FIELD(Wall, height),
                                     wallPrototype};
static const FieldSetter kWallInclination{97, vlTypeWall, 223, 224, sizeof(double),
                                          KV_FIELD(Wall, inclination), wallPrototype};
#undef KV_FIELD

// The selected elements of the kinds in `mask`, in the order of
// vlCollectSelectedOfTypes; null when the list cannot be made.
static List *selectedOf(int32_t mask) {
  List *list = mmNewList(mmCompareAddresses, nullptr);
  if (list) vlCollectSelectedOfTypes(list, mask);
  return list;
}

// Appends both items or neither; false when memory ran out.
static bool appendPair(List *list, void *a, void *b) {
  ListNode *first = mmAppendItem(list, a);
  if (!first) return false;
  if (mmAppendItem(list, b)) return true;
  mmRemoveLast(list);
  return false;
}

// Commits the transaction when it recorded something; otherwise frees it and
// shows `emptyText` (0: no text). Returns 1 when it was committed.
static int commitOrDrop(Transaction *t, int emptyText) {
  if (!t->objects->first) {
    vlFreeTransaction(t);
    if (emptyText) kvShowStatus(emptyText, "");
    return 0;
  }
  if (!vlCommitTransaction(t)) return 0;
  if (vlVelor) kvDrawSnapMarker(&vlVelor->markerPoint, 4);
  return 1;
}

static int runSetter(const FieldSetter &s) {
  Document *d = vlVelor;
  if (!d || d->phase != vlPhaseRelease) return 0;
  ObjectHeader *prototype = s.prototype(d);
  if (!prototype) return 0;
  const void *value = s.field(prototype);
  List *selected = selectedOf(s.type);
  Transaction *t = selected ? vlNewTransaction() : nullptr;
  if (!t) {
    mmFreeList(selected);
    return 0;
  }
  t->type = s.action;
  bool ok = true;
  for (ListNode *n = selected->first; n && ok; n = n->next) {
    ObjectHeader *e = vlHeader(n->item);
    if (std::memcmp(s.field(e), value, s.size) == 0) continue;
    void *old = mmAllocate(s.size);
    if (!old) {
      ok = false;
      break;
    }
    std::memcpy(old, s.field(e), s.size);
    if (!appendPair(t->objects, old, e)) {
      mmRelease(old);
      ok = false;
    }
  }
  mmFreeList(selected);
  void *newValue = ok && t->objects->first ? mmAllocate(s.size) : nullptr;
  if (newValue) {
    std::memcpy(newValue, value, s.size);
    if (!mmAppendItem(t->values, newValue)) {
      mmRelease(newValue);
      ok = false;
    }
  } else if (t->objects->first) {
    ok = false;
  }
  if (!ok) {
    vlFreeTransaction(t);
    return 0;
  }
  return commitOrDrop(t, 64);
}

static void performSetter(Transaction *t, const FieldSetter &s) {
  const void *newValue = t->values->first ? t->values->first->item : nullptr;
  for (ListNode *n = t->objects->first; n && n->next; n = n->next->next) {
    const void *value = t->done ? newValue : n->item;
    if (value) std::memcpy(s.field(vlHeader(n->next->item)), value, s.size);
  }
  // Walls were mitred with their old height; the solids follow the new one.
  kvShowStatus(t->done ? s.done : s.undone, "");
  kvUpdateParameters();
  kvRefreshViews(kElementViews, 2);
}

int vlSetOpeningApron() { return runSetter(kOpeningApron); }
int vlSetOpeningHeight() { return runSetter(kOpeningHeight); }
int vlSetOpeningAngle() { return runSetter(kOpeningAngle); }
int vlSetOpeningStyle() { return runSetter(kOpeningStyle); }
int vlSetOpeningHinge() { return runSetter(kOpeningHinge); }
int vlSetWallHeight() { return runSetter(kWallHeight); }
int vlSetWallInclination() { return runSetter(kWallInclination); }

void vlPerformOpeningApron(Transaction *t) { performSetter(t, kOpeningApron); }
void vlPerformOpeningHeight(Transaction *t) { performSetter(t, kOpeningHeight); }
void vlPerformOpeningAngle(Transaction *t) { performSetter(t, kOpeningAngle); }
void vlPerformOpeningStyle(Transaction *t) { performSetter(t, kOpeningStyle); }
void vlPerformOpeningHinge(Transaction *t) { performSetter(t, kOpeningHinge); }
void vlPerformWallHeight(Transaction *t) { performSetter(t, kWallHeight); }
void vlPerformWallInclination(Transaction *t) { performSetter(t, kWallInclination); }
