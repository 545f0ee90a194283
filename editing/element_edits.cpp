// Performers of the element edits made by the script primitives. See
// editing/element_edits.h.
#include "editing/element_edits.h"

#include <unordered_map>
#include <unordered_set>

#include "editing/tool_support.h"

#include "app/bridge.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/dependency.h"
#include "model/task.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/light.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/space.h"
#include "model/view.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/solid_generation.h"
#include "model/text.h"
#include "model/transaction.h"
#include "model/user.h"
#include "model/wall.h"

namespace {

void show(const Transaction *t, int doneText) {
  if (doneText) kvShowStatus(t->done ? doneText : doneText + 1, "");
}

// A performer that cannot apply its transaction (a link ran out of memory)
// flips the done flag back, so the transaction road leaves the history where
// it was; the model is as before and no text is shown.
void refuse(Transaction *t) { t->done = !t->done; }

// The insertions whose performer only links and unlinks the element.
void perform_insertion(Transaction *t, int (*link)(void *), void (*unlink)(void *), int text, int mask, int flags) {
  void *element = mmNthItem(t->objects, 0);
  if (!element) return;
  if (t->done) {
    if (!link(element)) return refuse(t);
  } else {
    unlink(element);
  }
  show(t, text);
  kvRefreshViews(mask, flags);
}


int32_t int_at(const List *list, uint32_t index) {
  const int32_t *p = static_cast<const int32_t *>(mmNthItem(list, index));
  return p ? *p : -1;
}

// Puts the vertex into the polyline at the index (clamped to the end), or
// takes it out; the performers of types 28 and 46 are each other's reverse.
// 0 when the vertex could not be put back (memory ran out).
int put_vertex(Transaction *t, bool insert) {
  Polyline *polyline = vlVertexOutline(vlHeader(mmNthItem(t->objects, 0)));
  Coordinate *vertex = static_cast<Coordinate *>(mmNthItem(t->values, 1));
  int32_t index = int_at(t->values, 0);
  if (!polyline || !vertex || index < 0) return 1;
  if (!insert) {
    // By identity: the list compares coordinates by position, and another
    // vertex at the same place must stay.
    for (ListNode *n = polyline->coordinates->first; n; n = n->next)
      if (n->item == vertex) {
        mmRemoveNode(polyline->coordinates, n);
        break;
      }
    return 1;
  }
  uint32_t count = polyline->coordinates->count;
  uint32_t at = static_cast<uint32_t>(index) < count ? static_cast<uint32_t>(index) : count;
  return mmInsertItem(polyline->coordinates, vertex, at) ? 1 : 0;
}

bool holds(const List *list, const void *item) { return list && item && mmIndexOf(list, item) >= 0; }

// Membership in the lists of the model for many elements at once: a list is
// walked the first time it is asked about, and from the second time on its
// items are looked up in a set made of them, so that checking n elements of
// one list costs in proportion to n and the list, not their product.
class ListMembership {
 public:
  bool operator()(const List *list, const void *item) {
    if (!list || !item) return false;
    auto [entry, first] = sets_.try_emplace(list);
    if (first) return holds(list, item);
    std::unordered_set<const void *> &items = entry->second;
    if (items.empty())
      for (ListNode *n = list->first; n; n = n->next) items.insert(n->item);
    return items.count(item) != 0;
  }

 private:
  std::unordered_map<const List *, std::unordered_set<const void *>> sets_;
};

// 1 when the element is part of the model (see vlIsElementInModel), with
// `in(list, item)` telling whether an item is in a list.
template <class In>
int inModel(const ObjectHeader *element, In &in) {
  Document *d = vlVelor;
  if (!d || !element) return 0;
  void *e = const_cast<ObjectHeader *>(element);
  Floor *floor = vlGetObjectFloor(element);
  auto onFloor = [&](List *Floor::*kind) { return in(d->floors, floor) && in(floor->*kind, e); };
  switch (vlObjectType(element)) {
    case vlTypeWall: return onFloor(&Floor::walls);
    case vlTypeBeam: return onFloor(&Floor::beams);
    case vlTypeColumn: return onFloor(&Floor::columns);
    case vlTypeSlab: return onFloor(&Floor::slabs);
    case vlTypePath: return onFloor(&Floor::paths);
    case vlTypeSign: return onFloor(&Floor::signs);
    case vlTypeText: return onFloor(&Floor::texts);
    case vlTypeDimension: return onFloor(&Floor::dimensions);
    case vlTypeOpening: {
      Wall *wall = static_cast<Opening *>(e)->wall;
      return wall && in(wall->openings, e) && inModel(wall, in);
    }
    case vlTypeLight: return in(d->lights, e);
    case vlTypeCamera: return in(d->cameras, e);
    case vlTypeElevation: return in(d->elevations, e);
    case vlTypeFloor: return in(d->floors, e);
    case vlTypeRaster: return onFloor(&Floor::rasters);
    case vlTypeAnchor: {
      Raster *raster = static_cast<Anchor *>(e)->raster;
      return raster && in(raster->anchors, e) && inModel(raster, in);
    }
    case vlTypeTask: return in(d->tasks, e);
    case vlTypeDependency: return in(d->dependencies, e);
    case vlTypeSpace: return in(d->spaces, e);
    case vlTypeView: return in(d->views, e);
    default: return 0;
  }
}

}  // namespace

int vlIsElementInModel(const ObjectHeader *element) { return inModel(element, holds); }

void vlKeepElementsInModel(std::vector<ObjectHeader *> *elements) {
  ListMembership in;
  std::erase_if(*elements, [&](const ObjectHeader *e) { return !inModel(e, in); });
}

void vlPerformSignInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { return vlLinkSign(static_cast<Sign *>(e)); }, [](void *e) { vlUnlinkSign(static_cast<Sign *>(e)); },
      297, 0x4307, 2);
}

void vlPerformPathInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { return vlLinkPath(static_cast<Path *>(e)); }, [](void *e) { vlUnlinkPath(static_cast<Path *>(e)); },
      210, 0x201, 1);
}

void vlPerformLightInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { return vlLinkLight(static_cast<Light *>(e)); },
      [](void *e) { vlUnlinkLight(static_cast<Light *>(e)); }, 400, 0x5, 1);
}

void vlPerformDimensionInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { return vlLinkDimension(static_cast<Dimension *>(e)); },
      [](void *e) { vlUnlinkDimension(static_cast<Dimension *>(e)); }, 287, 0x201, 1);
}

namespace {
// Floors, elevations and cameras: applying links the new one without making
// it current; reversing unlinks it and, when it was current, makes the one
// current at the press (values) current again.
template <class T>
void perform_current_insertion(Transaction *t, int (*link)(T *), void (*unlink)(T *), void (*make_current)(T *),
                               T *current, int text) {
  T *element = static_cast<T *>(mmNthItem(t->objects, 0));
  if (!element) return;
  if (t->done) {
    if (!link(element)) return refuse(t);
  } else {
    unlink(element);
    T *previous = static_cast<T *>(mmNthItem(t->values, 0));
    if (current == element && previous) make_current(previous);
  }
  show(t, text);
}
}  // namespace

void vlPerformFloorInsertion(Transaction *t) {
  perform_current_insertion<Floor>(t, vlLinkFloor, vlUnlinkFloor, vlSetCurrentFloor, vlVelor->currentFloor, 421);
  kvUpdateBrowser(vlTypeFloor, 1);
  kvRefreshViews(0x2, 1);
}

void vlPerformElevationInsertion(Transaction *t) {
  perform_current_insertion<Elevation>(t, vlLinkElevation, vlUnlinkElevation, vlSetCurrentElevation,
                                       vlVelor->currentElevation, 432);
  kvUpdateBrowser(vlTypeElevation, 1);
  kvRefreshViews(0x1, 1);
}

void vlPerformCameraInsertion(Transaction *t) {
  perform_current_insertion<Camera>(t, vlLinkCamera, vlUnlinkCamera, vlSetCurrentCamera, vlVelor->currentCamera,
                                    409);
  kvUpdateBrowser(vlTypeCamera, 1);
  kvRefreshViews(0x1, 1);
}

namespace {
// The record of a vertex insertion's reversal: values 2, an int that is 1
// while the outline stands reversed because of the insertion (its drag or its
// performer turned a clockwise outline round). Made on the first apply when
// the transaction has none; null when memory runs out.
int32_t *reversal_of(Transaction *t) {
  if (int32_t *flag = static_cast<int32_t *>(mmNthItem(t->values, 2))) return flag;
  if (t->values->count != 2) return nullptr;
  int32_t *flag = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
  if (!flag) return nullptr;
  *flag = 0;
  if (!mmAppendItem(t->values, flag)) {
    mmRelease(flag);
    return nullptr;
  }
  return flag;
}
}  // namespace

int32_t *vlVertexReversal(Transaction *transaction) { return reversal_of(transaction); }

namespace {
// Applies a vertex edit (`insert`: the edit puts the vertex in) or reverses
// it, by the transaction's done flag. Applied, the vertex goes in or out and
// a slab outline left clockwise (the corner taken out held the rest on its
// left, or the new one lies across) is turned round, the turn recorded;
// reversed, the recorded turn is undone first, so that the vertex goes back
// to its index and the outline regains its exact order. What is in memory is
// then what a save and an open give back. 0 when the vertex could not be put
// back (memory ran out), the outline as it stood.
int edit_vertex(Transaction *t, bool insert) {
  void *element = mmNthItem(t->objects, 0);
  Polyline *polyline = vlVertexOutline(vlHeader(element));
  const bool slab = vlObjectType(vlHeader(element)) == vlTypeSlab;
  int32_t *reversed = reversal_of(t);
  if (!reversed) return 0;
  if (t->done) {
    if (!put_vertex(t, insert)) return 0;
    *reversed = 0;
    if (slab && polyline && kwPolygonArea(polyline) < 0) {
      mmReverseList(polyline->coordinates);
      *reversed = 1;
    }
    return 1;
  }
  if (*reversed && polyline) mmReverseList(polyline->coordinates);
  if (!put_vertex(t, !insert)) {
    if (*reversed && polyline) mmReverseList(polyline->coordinates);  // as it stood
    return 0;
  }
  *reversed = 0;
  return 1;
}
}  // namespace

void vlPerformVertexInsertion(Transaction *t) {
  if (!edit_vertex(t, true)) return refuse(t);
  show(t, 373);
  kvRefreshViews(0x4307, 2);
}

void vlPerformVertexRemoval(Transaction *t) {
  if (!edit_vertex(t, false)) return refuse(t);
  show(t, 148);
  kvRefreshViews(0x4307, 2);
}

void vlPerformGeometral(Transaction *t) {
  Document *d = vlVelor;
  int32_t userIndex = int_at(t->objects, 0), kind = int_at(t->objects, 1);
  int32_t id = int_at(t->values, t->done ? 0 : 1);
  User *user = userIndex >= 0 ? vlNthUser(d, static_cast<uint32_t>(userIndex)) : nullptr;
  ObjectHeader *element = vlObjectOfTypes(id, kind);
  if (d->connected) {
    // A command from the relay: the participant's record keeps its current
    // item; only the local participant's views switch.
    if (user && element) {
      bool local = user == d->currentUser;
      if (kind == vlTypeCamera) {
        user->cameraId = id;
        if (local) vlSetCurrentCamera(static_cast<Camera *>(static_cast<void *>(element)));
      } else if (kind == vlTypeElevation) {
        user->elevationId = id;
        if (local) vlSetCurrentElevation(static_cast<Elevation *>(static_cast<void *>(element)));
      } else if (kind == vlTypeFloor) {
        user->floorId = id;
        if (local) vlSetCurrentFloor(static_cast<Floor *>(static_cast<void *>(element)));
      }
    }
  } else if (element) {
    // Not connected: the document's own current item switches.
    if (kind == vlTypeElevation)
      vlSetCurrentElevation(static_cast<Elevation *>(static_cast<void *>(element)));
    else if (kind == vlTypeFloor)
      vlSetCurrentFloor(static_cast<Floor *>(static_cast<void *>(element)));
    else if (kind == vlTypeCamera)
      vlSetCurrentCamera(static_cast<Camera *>(static_cast<void *>(element)));
  }
  if (kind == vlTypeCamera || kind == vlTypeElevation || kind == vlTypeFloor) kvUpdateBrowser(kind, 0);
  show(t, 57);
  kvRefreshViews(0x7, 6);
}
