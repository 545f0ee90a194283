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

// The insertions whose performer only links and unlinks the element.
void perform_insertion(Transaction *t, void (*link)(void *), void (*unlink)(void *), int text, bool regenerate) {
  void *element = mmNthItem(t->objects, 0);
  if (!element) return;
  if (t->done)
    link(element);
  else
    unlink(element);
  show(t, text);
  if (regenerate)
    kvRefreshViews(kRegenerateMask, 2);
  else
    kvRefreshViews(kRepaintMask, 1);
}

// Links or unlinks (mode 1 or 0) one removable element, with the junctions of
// walls and beams.
void link_element(void *e, int mode) {
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeWall:
      if (mode) {
        vlLinkWall(static_cast<Wall *>(e));
        vlJoinWall(static_cast<Wall *>(e));
      } else {
        vlUnlinkWall(static_cast<Wall *>(e));
        vlDetachWall(static_cast<Wall *>(e));
      }
      break;
    case vlTypeBeam:
      if (mode) {
        vlLinkBeam(static_cast<Beam *>(e));
        vlConnectBeam(static_cast<Beam *>(e));
      } else {
        vlUnlinkBeam(static_cast<Beam *>(e));
        vlDisconnectBeam(static_cast<Beam *>(e));
      }
      break;
    case vlTypeColumn: mode ? (void)vlLinkColumn(static_cast<Column *>(e)) : vlUnlinkColumn(static_cast<Column *>(e)); break;
    case vlTypeDimension: mode ? (void)vlLinkDimension(static_cast<Dimension *>(e)) : vlUnlinkDimension(static_cast<Dimension *>(e)); break;
    case vlTypeLight: mode ? (void)vlLinkLight(static_cast<Light *>(e)) : vlUnlinkLight(static_cast<Light *>(e)); break;
    case vlTypeOpening: mode ? (void)vlLinkOpening(static_cast<Opening *>(e)) : vlUnlinkOpening(static_cast<Opening *>(e)); break;
    case vlTypePath: mode ? (void)vlLinkPath(static_cast<Path *>(e)) : vlUnlinkPath(static_cast<Path *>(e)); break;
    case vlTypeSign: mode ? (void)vlLinkSign(static_cast<Sign *>(e)) : vlUnlinkSign(static_cast<Sign *>(e)); break;
    case vlTypeSlab: mode ? (void)vlLinkSlab(static_cast<Slab *>(e)) : vlUnlinkSlab(static_cast<Slab *>(e)); break;
    case vlTypeText: mode ? (void)vlLinkText(static_cast<Text *>(e)) : vlUnlinkText(static_cast<Text *>(e)); break;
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
void put_vertex(Transaction *t, bool insert) {
  Polyline *polyline = edited_polyline(mmNthItem(t->objects, 0));
  Coordinate *vertex = static_cast<Coordinate *>(mmNthItem(t->values, 1));
  int32_t index = int_at(t->values, 0);
  if (!polyline || !vertex || index < 0) return;
  if (insert) {
    uint32_t at = static_cast<uint32_t>(index) < polyline->coordinates->count ? static_cast<uint32_t>(index)
                                                                              : polyline->coordinates->count;
    mmInsertItem(polyline->coordinates, vertex, at);
  } else {
    mmRemoveItem(polyline->coordinates, vertex);
  }
}

}  // namespace

void vlPerformSignInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { vlLinkSign(static_cast<Sign *>(e)); }, [](void *e) { vlUnlinkSign(static_cast<Sign *>(e)); },
      297, true);
}

void vlPerformPathInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { vlLinkPath(static_cast<Path *>(e)); }, [](void *e) { vlUnlinkPath(static_cast<Path *>(e)); },
      210, false);
}

void vlPerformLightInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { vlLinkLight(static_cast<Light *>(e)); },
      [](void *e) { vlUnlinkLight(static_cast<Light *>(e)); }, 400, false);
}

void vlPerformDimensionInsertion(Transaction *t) {
  perform_insertion(
      t, [](void *e) { vlLinkDimension(static_cast<Dimension *>(e)); },
      [](void *e) { vlUnlinkDimension(static_cast<Dimension *>(e)); }, 287, false);
}

void vlPerformFloorInsertion(Transaction *t) {
  Floor *floor = static_cast<Floor *>(mmNthItem(t->objects, 0));
  if (!floor) return;
  if (t->done) {
    vlLinkFloor(floor);
    vlSetCurrentFloor(floor);
  } else {
    vlUnlinkFloor(floor);
    vlSetCurrentFloor(static_cast<Floor *>(mmNthItem(t->values, 0)));
  }
  show(t, 421);
  kvUpdateBrowser(vlTypeFloor, 1);
  kvRefreshViews(kRepaintMask, 1);
}

void vlPerformElevationInsertion(Transaction *t) {
  Elevation *elevation = static_cast<Elevation *>(mmNthItem(t->objects, 0));
  if (!elevation) return;
  if (t->done) {
    vlLinkElevation(elevation);
    vlSetCurrentElevation(elevation);
  } else {
    vlUnlinkElevation(elevation);
    vlSetCurrentElevation(static_cast<Elevation *>(mmNthItem(t->values, 0)));
  }
  show(t, 432);
  kvRefreshViews(kRepaintMask, 1);
}

void vlPerformCameraInsertion(Transaction *t) {
  Camera *camera = static_cast<Camera *>(mmNthItem(t->objects, 0));
  if (!camera) return;
  if (t->done) {
    vlLinkCamera(camera);
    vlSetCurrentCamera(camera);
  } else {
    vlUnlinkCamera(camera);
    vlSetCurrentCamera(static_cast<Camera *>(mmNthItem(t->values, 0)));
  }
  show(t, 409);
  kvRefreshViews(kRepaintMask, 1);
}

void vlPerformVertexInsertion(Transaction *t) {
  put_vertex(t, t->done != 0);
  kvRefreshViews(kRegenerateMask, 2);
}

void vlPerformVertexRemoval(Transaction *t) {
  put_vertex(t, t->done == 0);
  show(t, 148);
  kvRefreshViews(kRegenerateMask, 2);
}

void vlPerformDeletion(Transaction *t) {
  if (t->done) {
    for (ListNode *n = t->objects->first; n; n = n->next) link_element(n->item, 0);
  } else {
    for (ListNode *n = t->objects->last; n; n = n->previous) link_element(n->item, 1);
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
