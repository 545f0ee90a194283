// The tools that insert nothing from a prototype: redo and undo (actions 2
// and 3), geometral (4: switch the current floor, elevation or camera),
// vertex (28: a new vertex on a path or slab edge, handed over by the path and
// slab tools), boolean (36: a region boolean of two slabs) and origin (37: the
// current user's origin and the origin rubber line), with the performer of
// the boolean. The geometral and vertex performers are in element_edits.cpp,
// shared with the script's primitives.
#include "editing/geometral.h"

#include <cmath>
#include <cstdio>

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/element_edits.h"
#include "editing/journal.h"
#include "editing/tool_support.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/transaction.h"
#include "model/user.h"

namespace {

Vector flat(const Vector &p) {
  Vector v;
  v.x = p.x;
  v.y = p.y;
  v.z = 0;
  v.w = 1;
  return v;
}

uint32_t polylineCount(const ObjectHeader *e) {
  const Region *r = static_cast<const Slab *>(static_cast<const void *>(e))->region;
  return r && r->polylines ? r->polylines->count : 0;
}


bool onEdge(const Document *d) { return d->hitKind == 2 || d->hitKind == 3; }

// The vertex tool's state between events.
struct VertexState {
  ObjectHeader *hovered = nullptr;
  int32_t type = 0x800000;
  int32_t index = -1;
  Coordinate *vertex = nullptr;     // the vertex inserted at the press
  Transaction *transaction = nullptr;
  ObjectHeader *element = nullptr;  // the path or slab it went into
  int32_t elementId = -1;
  OutlineFault outline = vlOutlineSound;  // a slab outline's fault before the insertion
} vertexState;

void forgetVertex() {
  vertexState.vertex = nullptr;
  vertexState.transaction = nullptr;
  vertexState.element = nullptr;
  vertexState.elementId = -1;
}

// The inserted vertex, while its transaction is the newest done one and its
// element still lives.
Coordinate *heldVertex() {
  VertexState &s = vertexState;
  if (!s.vertex) return nullptr;
  if (vlLastDoneTransaction() != s.transaction || vlObjectById(s.elementId) != s.element) {
    forgetVertex();
    return nullptr;
  }
  return s.vertex;
}

// The boolean tool's pressed slab.
ObjectHeader *pressedSlab = nullptr;
int32_t pressedSlabId = -1;

}  // namespace

int vlRedoTool() {
  if (vlVelor->phase == vlPhaseRelease) {
    if (vlVelor->connected)
      vlSendCommand(vlRedoCommand());
    else
      vlRedo();
  }
  return 0;
}

int vlUndoTool() {
  if (vlVelor->phase == vlPhaseRelease) {
    if (vlVelor->connected)
      vlSendCommand(vlUndoCommand());
    else
      vlUndo();
  }
  return 0;
}

int vlGeometralTool() {
  Document *d = vlVelor;
  if (d->phase != vlPhaseRelease) return 0;
  int numbers[4];
  if (std::sscanf(vlDefaultSelectQuery, "%d %d %d %d", &numbers[0], &numbers[1], &numbers[2], &numbers[3]) != 4)
    return 0;
  if (d->connected) {
    vlSendCommand(vlGeometralCommand(numbers[0], numbers[1], numbers[2], numbers[3]));
    return 0;
  }
  Transaction *t = vlNewTransaction();
  if (!t) return 0;
  t->type = 4;
  for (int i = 0; i < 4; i++) {
    int32_t *n = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
    if (!n) {
      vlFreeTransaction(t);
      return 0;
    }
    *n = numbers[i];
    if (!mmAppendItem(i < 2 ? t->objects : t->values, n)) {
      mmRelease(n);
      vlFreeTransaction(t);
      return 0;
    }
  }
  if (vlCommitTransaction(t)) kvShowStatus(57, "");
  return 0;
}

int vlVertexTool() {
  Document *d = vlVelor;
  VertexState &s = vertexState;
  switch (d->phase) {
    case vlPhaseHover: {
      s.hovered = d->picked;
      s.type = d->picked ? vlObjectType(d->picked) : 0x800000;
      s.index = d->hitIndex;
      if (d->returnAction == 23) {
        if (s.type == vlTypeSlab && polylineCount(d->picked) <= 1 && onEdge(d))
          kvShowStatus(371, "");
        else
          d->currentAction = 23;
      } else if (d->returnAction == 19) {
        if (s.type == vlTypePath && onEdge(d))
          kvShowStatus(371, "");
        else
          d->currentAction = 19;
      } else {
        kvShowStatus(371, "");
      }
      break;
    }
    case vlPhasePress: {
      forgetVertex();
      const bool fits = (s.type == vlTypeSlab && s.hovered && vlObjectById(s.hovered->id) == s.hovered &&
                         polylineCount(s.hovered) == 1) ||
                        (s.type == vlTypePath && s.hovered && vlObjectById(s.hovered->id) == s.hovered);
      if (!fits || !onEdge(d) || s.index < 0) {
        s.hovered = nullptr;
        kvShowStatus(375, "");
        break;
      }
      if (d->connected) break;  // nothing is inserted while connected
      Coordinate *vertex = kwNewCoordinate();
      Transaction *t = vertex ? vlNewTransaction() : nullptr;
      int32_t *index = t ? static_cast<int32_t *>(mmAllocate(sizeof(int32_t))) : nullptr;
      if (!index) {
        kwFreeCoordinate(vertex);
        vlFreeTransaction(t);
        kvShowStatus(375, "");
        break;
      }
      vertex->position = flat(d->pointer);
      *index = s.index;
      s.outline = s.type == vlTypeSlab ? vlOutlineFault(vlVertexOutline(s.hovered), s.hovered) : vlOutlineSound;
      t->type = 28;
      if (!mmAppendItem(t->objects, s.hovered) || !mmAppendItem(t->values, index)) {
        mmRelease(index);
        kwFreeCoordinate(vertex);
        vlFreeTransaction(t);
        kvShowStatus(375, "");
        break;
      }
      if (!mmAppendItem(t->values, vertex)) {
        kwFreeCoordinate(vertex);
        vlFreeTransaction(t);  // frees the index
        kvShowStatus(375, "");
        break;
      }
      if (!vlCommitTransaction(t)) {  // freed with the vertex
        kvShowStatus(375, "");
        break;
      }
      s.vertex = vertex;
      s.transaction = t;
      s.element = s.hovered;
      s.elementId = s.hovered->id;
      break;
    }
    case vlPhaseDrag: {
      Coordinate *vertex = heldVertex();
      if (!vertex) break;
      vertex->position = flat(d->pointer);
      if (vlObjectType(s.element) == vlTypeSlab) {
        Polyline *outline = vlVertexOutline(s.element);
        if (outline && kwPolygonArea(outline) < 0) {
          // Kept counter-clockwise; the transaction records the turn so that
          // undo gives back the exact order.
          mmReverseList(outline->coordinates);
          if (int32_t *reversed = vlVertexReversal(s.transaction)) *reversed = !*reversed;
        }
      }
      kvShowStatus(372, "");
      kvShowPointerInfo(&vertex->position);
      break;
    }
    case vlPhaseRelease: {
      // A new slab corner released on the corner beside it, out and back
      // along its edge, or leaving sides that cross or touch or the outline
      // without the area it had: the insertion is undone and leaves the
      // history (no solid could be made, or an open of the saved file would
      // drop the corner).
      if (heldVertex() && vlObjectType(s.element) == vlTypeSlab &&
          vlOutlineEditRefused(s.outline, vlOutlineFault(vlVertexOutline(s.element), s.element))) {
        vlWithdrawTransaction(s.transaction);  // frees the vertex, which it owns undone
        kvShowStatus(vlTextOutlineEditRefused, "");
      } else {
        kvShowStatus(373, "");
        // Only the slab the vertex went into is made again (a path makes no solid).
        vlRefreshElementEdit(heldVertex() ? s.transaction->objects : nullptr, 0x4307, 2);
      }
      forgetVertex();
      s.hovered = nullptr;
      s.type = 0x800000;
      s.index = -1;
      break;
    }
    default: break;
  }
  return 0;
}

Coordinate *vlVertexUnderConstruction() {
  Document *d = vlVelor;
  if (!d || (d->phase != vlPhasePress && d->phase != vlPhaseDrag)) return nullptr;
  return heldVertex();
}

// A boolean's result made what every entry keeps (kwNormaliseOutline): a hole
// of no area is left out, and false when the boundary has none. An operand of
// no area (a slab just started by the slab tool has two corners) would
// otherwise give outlines and holes of no area.
static bool keepOutlinesWithArea(Region *region) {
  List *outlines = region->polylines;
  for (ListNode *n = outlines ? outlines->first : nullptr; n;) {
    ListNode *next = n->next;
    Polyline *outline = static_cast<Polyline *>(n->item);
    if (!kwNormaliseOutline(outline)) {
      if (n == outlines->first) return false;
      mmRemoveNode(outlines, n);
      kwFreePolyline(outline);
    }
    n = next;
  }
  return outlines && outlines->count > 0;
}

int vlBooleanTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(99, ""); break;
    case vlPhasePress:
      if (vlObjectType(d->picked) == vlTypeSlab) {
        pressedSlab = d->picked;
        pressedSlabId = d->picked->id;
        kvShowStatus(100, "");
      } else {
        pressedSlab = nullptr;
        kvShowStatus(103, "");
      }
      break;
    case vlPhaseDrag: kvShowPointerInfo(&d->pointer); break;
    case vlPhaseRelease: {
      Slab *pressed = pressedSlab && vlObjectById(pressedSlabId) == pressedSlab
                          ? static_cast<Slab *>(static_cast<void *>(pressedSlab))
                          : nullptr;
      pressedSlab = nullptr;
      Slab *selected = nullptr;
      List *gathered = mmNewList(mmCompareAddresses, nullptr);
      if (gathered) {
        vlCollectSelection(gathered);
        for (ListNode *n = gathered->first; n && !selected; n = n->next)
          if (vlObjectType(vlHeader(n->item)) == vlTypeSlab && n->item != pressed)
            selected = static_cast<Slab *>(n->item);
        mmFreeList(gathered);
      }
      if (!pressed || !selected || !pressed->region || !selected->region) {
        kvShowStatus(103, "");
        kvRefreshViews(0x1, 1);
        break;
      }
      Transaction *t = vlNewTransaction();
      List *regions = mmNewList(nullptr, kwFreeRegion);
      bool ok = t && regions;
      if (ok) {
        switch (vlDefaultBoolean) {
          case 0: kwIntersectRegions(selected->region, pressed->region, regions); break;
          case 1: kwSubtractRegions(selected->region, pressed->region, regions); break;
          case 2: kwUnionRegions(selected->region, pressed->region, regions); break;
          case 3: kwExcludeRegions(selected->region, pressed->region, regions); break;
          default: break;
        }
        t->type = 36;
        ok = mmAppendItem(t->objects, selected) && mmAppendItem(t->objects, pressed);
      }
      // Each result region with an area goes to a copy of the selected slab.
      while (ok && regions->first) {
        Region *region = static_cast<Region *>(regions->first->item);
        if (!keepOutlinesWithArea(region)) {
          mmRemoveNode(regions, regions->first);
          kwFreeRegion(region);
          continue;
        }
        Slab *copy = vlCopySlab(selected);
        if (!copy) {
          ok = false;
          break;
        }
        kwFreeRegion(copy->region);
        copy->region = region;
        regions->first->item = nullptr;
        mmRemoveNode(regions, regions->first);
        if (!mmAppendItem(t->values, copy)) {
          vlFreeSlab(copy);
          ok = false;
        }
      }
      if (regions) mmFreeList(regions);
      if (!ok) {
        // Not applied: the transaction (undone) frees the copies it holds.
        if (t) {
          while (t->objects->count) mmRemoveLast(t->objects);
          vlFreeTransaction(t);
        }
        kvShowStatus(103, "");
        break;
      }
      vlCommitTransaction(t);
      kvDrawSnapMarker(&d->markerPoint, 4);
      break;
    }
    default: break;
  }
  return 0;
}

void vlPerformBoolean(Transaction *t) {
  List *out = t->done ? t->objects : t->values;
  List *in = t->done ? t->values : t->objects;
  // Every list a slab belongs to (group, task, floor, construction).
  for (ListNode *n = out->first; n; n = n->next) vlUnlinkSlab(static_cast<Slab *>(n->item));
  for (ListNode *n = in->first; n; n = n->next)
    if (!vlLinkSlab(static_cast<Slab *>(n->item))) {
      for (ListNode *back = n->previous; back; back = back->previous) vlUnlinkSlab(static_cast<Slab *>(back->item));
      for (ListNode *o = out->first; o; o = o->next) vlLinkSlab(static_cast<Slab *>(o->item));
      t->done = !t->done;
      return;
    }
  kvShowStatus(t->done ? 101 : 102, "");
  kvRefreshViews(0x4307, 2);
}

int vlOriginTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(67, ""); break;
    case vlPhasePress: kvShowStatus(68, ""); break;
    case vlPhaseRelease: {
      if (d->currentUser) d->currentUser->origin = d->startPoint;
      Vector v;
      kwSubtractVectors(&v, &d->pointer, &d->startPoint);
      const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      if (length > 1e-10 && std::isfinite(length)) {
        vlDefaultOriginRubberLength = length;
        vlDefaultOriginRubberAngle = kwDirectionAngle(&v, 1);
      }
      kvUpdateParameters();
      kvShowStatus(69, "");
      kvRefreshViews(0x207, 1);
      break;
    }
    default: break;
  }
  return 0;
}
