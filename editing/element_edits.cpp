// Performers of the element edits made by the script primitives. See
// editing/element_edits.h.
#include "editing/element_edits.h"

#include "app/bridge.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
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
#include "model/sign.h"
#include "model/slab.h"
#include "model/solid_generation.h"
#include "model/text.h"
#include "model/transaction.h"
#include "model/user.h"
#include "model/wall.h"

namespace {

// What a refresh after the edit does: regenerate the building solids (the
// element has a solid) or repaint the plan, elevation and 3-D views only.
constexpr int kRegenerateMask = 0x4707;
constexpr int kRepaintMask = 7;

void show(const Transaction *t, int doneText) {
  if (doneText) kvShowStatus(t->done ? doneText : doneText + 1, "");
}

// A performer that cannot apply its transaction (a link ran out of memory)
// flips the done flag back, so the transaction road leaves the history where
// it was; the model is as before and no text is shown.
void refuse(Transaction *t) { t->done = !t->done; }

// The insertions whose performer only links and unlinks the element.
void perform_insertion(Transaction *t, int (*link)(void *), void (*unlink)(void *), int text, bool regenerate) {
  void *element = mmNthItem(t->objects, 0);
  if (!element) return;
  if (t->done) {
    if (!link(element)) return refuse(t);
  } else {
    unlink(element);
  }
  show(t, text);
  if (regenerate)
    kvRefreshViews(kRegenerateMask, 2);
  else
    kvRefreshViews(kRepaintMask, 1);
}

// Links a removable element back, with the junctions of walls and beams; 0,
// with the element left out, when memory runs out.
int link_element(void *e) {
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeWall: {
      Wall *wall = static_cast<Wall *>(e);
      if (!vlLinkWall(wall)) return 0;
      if (vlJoinWall(wall)) return 1;
      vlUnlinkWall(wall);
      return 0;
    }
    case vlTypeBeam: {
      Beam *beam = static_cast<Beam *>(e);
      if (!vlLinkBeam(beam)) return 0;
      if (vlConnectBeam(beam)) return 1;
      vlUnlinkBeam(beam);
      return 0;
    }
    case vlTypeColumn: return vlLinkColumn(static_cast<Column *>(e));
    case vlTypeDimension: return vlLinkDimension(static_cast<Dimension *>(e));
    case vlTypeLight: return vlLinkLight(static_cast<Light *>(e));
    case vlTypeOpening: return vlLinkOpening(static_cast<Opening *>(e));
    case vlTypePath: return vlLinkPath(static_cast<Path *>(e));
    case vlTypeSign: return vlLinkSign(static_cast<Sign *>(e));
    case vlTypeSlab: return vlLinkSlab(static_cast<Slab *>(e));
    case vlTypeText: return vlLinkText(static_cast<Text *>(e));
    default: return 1;
  }
}

// Takes a removable element out of the model, with its junctions.
void unlink_element(void *e) {
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeWall:
      vlUnlinkWall(static_cast<Wall *>(e));
      vlDetachWall(static_cast<Wall *>(e));
      break;
    case vlTypeBeam:
      vlUnlinkBeam(static_cast<Beam *>(e));
      vlDisconnectBeam(static_cast<Beam *>(e));
      break;
    case vlTypeColumn: vlUnlinkColumn(static_cast<Column *>(e)); break;
    case vlTypeDimension: vlUnlinkDimension(static_cast<Dimension *>(e)); break;
    case vlTypeLight: vlUnlinkLight(static_cast<Light *>(e)); break;
    case vlTypeOpening: vlUnlinkOpening(static_cast<Opening *>(e)); break;
    case vlTypePath: vlUnlinkPath(static_cast<Path *>(e)); break;
    case vlTypeSign: vlUnlinkSign(static_cast<Sign *>(e)); break;
    case vlTypeSlab: vlUnlinkSlab(static_cast<Slab *>(e)); break;
    case vlTypeText: vlUnlinkText(static_cast<Text *>(e)); break;
    default: break;
  }
}

// The polyline whose vertices a vertex edit changes (see the header).
Polyline *edited_polyline(void *element) {
  switch (vlObjectType(vlHeader(element))) {
    case vlTypePath: return static_cast<Path *>(element)->polyline;
    case vlTypeSlab: {
      Region *region = static_cast<Slab *>(element)->region;
      return region ? static_cast<Polyline *>(mmNthItem(region->polylines, 0)) : nullptr;
    }
    default: return nullptr;
  }
}

int32_t int_at(const List *list, uint32_t index) {
  const int32_t *p = static_cast<const int32_t *>(mmNthItem(list, index));
  return p ? *p : -1;
}

// Puts the vertex into the polyline at the index (clamped to the end), or
// takes it out; the performers of types 28 and 46 are each other's reverse.
// 0 when the vertex could not be put back (memory ran out).
int put_vertex(Transaction *t, bool insert) {
  Polyline *polyline = edited_polyline(mmNthItem(t->objects, 0));
  Coordinate *vertex = static_cast<Coordinate *>(mmNthItem(t->values, 1));
  int32_t index = int_at(t->values, 0);
  if (!polyline || !vertex || index < 0) return 1;
  if (!insert) {
    mmRemoveItem(polyline->coordinates, vertex);
    return 1;
  }
  uint32_t count = polyline->coordinates->count;
  uint32_t at = static_cast<uint32_t>(index) < count ? static_cast<uint32_t>(index) : count;
  return mmInsertItem(polyline->coordinates, vertex, at) ? 1 : 0;
}

bool holds(const List *list, const void *item) { return list && item && mmIndexOf(list, item) >= 0; }

}  // namespace

int vlIsElementInModel(const ObjectHeader *element) {
  Document *d = vlVelor;
  if (!d || !element) return 0;
  void *e = const_cast<ObjectHeader *>(element);
  Floor *floor = vlGetObjectFloor(element);
  bool onFloor = holds(d->floors, floor);
  switch (vlObjectType(element)) {
    case vlTypeWall: return onFloor && holds(floor->walls, e);
    case vlTypeBeam: return onFloor && holds(floor->beams, e);
    case vlTypeColumn: return onFloor && holds(floor->columns, e);
    case vlTypeSlab: return onFloor && holds(floor->slabs, e);
    case vlTypePath: return onFloor && holds(floor->paths, e);
    case vlTypeSign: return onFloor && holds(floor->signs, e);
    case vlTypeText: return onFloor && holds(floor->texts, e);
    case vlTypeDimension: return onFloor && holds(floor->dimensions, e);
    case vlTypeOpening: {
      Wall *wall = static_cast<Opening *>(e)->wall;
      return wall && holds(wall->openings, e) && vlIsElementInModel(wall);
    }
    case vlTypeLight: return holds(d->lights, e);
    case vlTypeCamera: return holds(d->cameras, e);
    case vlTypeElevation: return holds(d->elevations, e);
    case vlTypeFloor: return holds(d->floors, e);
    default: return 0;
  }
}

void vlPerformSignInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { return vlLinkSign(static_cast<Sign *>(e)); }, [](void *e) { vlUnlinkSign(static_cast<Sign *>(e)); },
      297, true);
}

void vlPerformPathInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { return vlLinkPath(static_cast<Path *>(e)); }, [](void *e) { vlUnlinkPath(static_cast<Path *>(e)); },
      210, false);
}

void vlPerformLightInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { return vlLinkLight(static_cast<Light *>(e)); },
      [](void *e) { vlUnlinkLight(static_cast<Light *>(e)); }, 400, false);
}

void vlPerformDimensionInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { return vlLinkDimension(static_cast<Dimension *>(e)); },
      [](void *e) { vlUnlinkDimension(static_cast<Dimension *>(e)); }, 287, false);
}

namespace {
// Floors, elevations and cameras: the new one becomes current when done, the
// one current before (values) when undone.
template <class T>
void perform_current_insertion(Transaction *t, int (*link)(T *), void (*unlink)(T *), void (*make_current)(T *),
                               int text) {
  T *element = static_cast<T *>(mmNthItem(t->objects, 0));
  if (!element) return;
  if (t->done) {
    if (!link(element)) return refuse(t);
    make_current(element);
  } else {
    unlink(element);
    make_current(static_cast<T *>(mmNthItem(t->values, 0)));
  }
  show(t, text);
}
}  // namespace

void vlPerformFloorInsertion(Transaction *t) {
  perform_current_insertion<Floor>(t, vlLinkFloor, vlUnlinkFloor, vlSetCurrentFloor, 421);
  kvUpdateBrowser(vlTypeFloor, 1);
  kvRefreshViews(kRepaintMask, 1);
}

void vlPerformElevationInsertion(Transaction *t) {
  perform_current_insertion<Elevation>(t, vlLinkElevation, vlUnlinkElevation, vlSetCurrentElevation, 432);
  kvRefreshViews(kRepaintMask, 1);
}

void vlPerformCameraInsertion(Transaction *t) {
  perform_current_insertion<Camera>(t, vlLinkCamera, vlUnlinkCamera, vlSetCurrentCamera, 409);
  kvRefreshViews(kRepaintMask, 1);
}

void vlPerformVertexInsertion(Transaction *t) {
  if (!put_vertex(t, t->done != 0)) return refuse(t);
  kvRefreshViews(kRegenerateMask, 2);
}

void vlPerformVertexRemoval(Transaction *t) {
  if (!put_vertex(t, t->done == 0)) return refuse(t);
  show(t, 148);
  kvRefreshViews(kRegenerateMask, 2);
}

void vlPerformDeletion(Transaction *t) {
  if (t->done) {
    for (ListNode *n = t->objects->first; n; n = n->next) unlink_element(n->item);
  } else {
    // Put back in reverse order; when one cannot be linked, those already
    // back are taken out again and the deletion stays done.
    for (ListNode *n = t->objects->last; n; n = n->previous)
      if (!link_element(n->item)) {
        for (ListNode *back = n->next; back; back = back->next) unlink_element(back->item);
        return refuse(t);
      }
  }
  show(t, 138);
  kvRefreshViews(kRegenerateMask, 2);
}

void vlPerformGeometral(Transaction *t) {
  Document *d = vlVelor;
  int32_t userIndex = int_at(t->objects, 0), kind = int_at(t->objects, 1);
  int32_t id = int_at(t->values, t->done ? 0 : 1);
  User *user = userIndex >= 0 ? static_cast<User *>(mmNthItem(d->users, static_cast<uint32_t>(userIndex))) : nullptr;
  ObjectHeader *element = vlObjectOfTypes(id, kind);
  if (d->connected && user && element) {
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
  show(t, 57);
  kvRefreshViews(kRegenerateMask, 2 | 4);
}
