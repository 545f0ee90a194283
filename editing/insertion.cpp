// The insertion tools of walls, beams, posts, slabs and openings and the
// performers of their transactions. See editing/insertion.h.
//
// Texts shown (interface-text numbers), per tool: prompt at hover, progress
// while dragging, done / undone by the performer, a warning when the element
// came out degenerate, a failure when nothing could be made.
#include "editing/insertion.h"

#include <cmath>

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/displacement.h"
#include "editing/geometral.h"
#include "editing/insertion_other.h"
#include "editing/tool_support.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "geometry/vector.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/document.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/slab.h"
#include "model/solid_generation.h"
#include "model/transaction.h"
#include "model/wall.h"

// The element a tool is drawing. The id is kept beside the pointer so that an
// element freed behind the tool's back (its transaction dropped, the document
// reset) is noticed before it is touched.
struct Construction {
  ObjectHeader *element = nullptr;
  int32_t id = -1;
};

static ObjectHeader *held(Construction &c) {
  if (c.element && vlObjectById(c.id) != c.element) c = Construction();
  return c.element;
}

static void hold(Construction &c, ObjectHeader *element) {
  c.element = element;
  c.id = element ? element->id : -1;
}

static void forget(Construction &c) { c = Construction(); }

// Wraps the new element in a transaction of the tool's type, pushes and
// applies it. On any failure the element is freed (by the transaction when it
// got that far) and 0 is returned.
static int commitInsertion(int32_t type, ObjectHeader *element, void (*release)(void *)) {
  Transaction *t = vlNewTransaction();
  if (!t || !mmAppendItem(t->objects, element)) {
    vlFreeTransaction(t);
    release(element);
    return 0;
  }
  t->type = type;
  return vlCommitTransaction(t);
}

// The common performer: apply when done, reverse when undone, the done text
// or the one after it, then the refresh. Apply and reverse return 0 when they
// could not be done and left the model as it was: the performer then shows
// the tool's failure text and flips the done flag back (the transaction road
// restores the history position).
static void performInsertion(Transaction *t, int (*apply)(void *), int (*reverse)(void *),
                             int doneText, int failureText, int mask) {
  void *element = mmNthItem(t->objects, 0);
  if (!element) return;
  if (!(t->done ? apply(element) : reverse(element))) {
    t->done = !t->done;
    kvShowStatus(failureText, "");
    return;
  }
  kvShowStatus(t->done ? doneText : doneText + 1, "");
  kvRefreshViews(mask, 2);
}

// Apply of the members: link, then join; a join that fails is unlinked again.
template <class T>
static int linkAndJoin(void *e, int (*link)(T *), int (*join)(T *), void (*unlink)(T *)) {
  T *member = static_cast<T *>(e);
  if (!link(member)) return 0;
  if (join(member)) return 1;
  unlink(member);
  return 0;
}

// ---- Walls and beams: two-point members ------------------------------------------------

struct MemberTool {
  int32_t action;
  int prompt, progress, done, same, failure;
  JunctionMember *(*copy)(const Document *d);
  void (*place)(JunctionMember *m, const Vector *start, const Vector *end);
  void (*detach)(JunctionMember *m);
  void (*join)(JunctionMember *m);
  void (*release)(void *m);
  Construction slot;
  // The objects of the insertion's transaction while the member is drawn:
  // the release regenerates the solids of the member and of its joins, at
  // the press and now, as the edit of those objects.
  const List *inserted = nullptr;
};

static MemberTool wallTool = {
    30, 215, 216, 217, 219, 220,
    [](const Document *d) -> JunctionMember * {
      return d->prototypes.wall ? vlCopyWall(d->prototypes.wall) : nullptr;
    },
    [](JunctionMember *m, const Vector *s, const Vector *e) { vlPlaceWall(static_cast<Wall *>(m), s, e); },
    [](JunctionMember *m) { vlDetachWall(static_cast<Wall *>(m)); },
    [](JunctionMember *m) { vlJoinWall(static_cast<Wall *>(m)); },
    vlFreeWall, {}};

static MemberTool beamTool = {
    6, 258, 259, 260, 262, 263,
    [](const Document *d) -> JunctionMember * {
      return d->prototypes.beam ? vlCopyBeam(d->prototypes.beam) : nullptr;
    },
    [](JunctionMember *m, const Vector *s, const Vector *e) { vlPlaceBeam(static_cast<Beam *>(m), s, e); },
    [](JunctionMember *m) { vlDisconnectBeam(static_cast<Beam *>(m)); },
    [](JunctionMember *m) { vlConnectBeam(static_cast<Beam *>(m)); },
    vlFreeBeam, {}};

static int runMemberTool(MemberTool &tool) {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover:
      kvShowStatus(tool.prompt, "");
      break;
    case vlPhasePress:
      forget(tool.slot);  // a lost release: the earlier member stays in the model
      if (d->viewKind == 1 && !d->connected) {
        JunctionMember *m = tool.copy(d);
        if (m) {
          Vector start = d->startPoint;
          tool.place(m, &start, &start);
          if (commitInsertion(tool.action, m, tool.release)) {
            hold(tool.slot, m);
            tool.inserted = static_cast<Transaction *>(vlLastDoneNode()->item)->objects;
            vlPrepareElementEdit(tool.inserted);
          }
        }
      }
      if (!held(tool.slot)) kvShowStatus(tool.failure, "");
      break;
    case vlPhaseDrag:
      if (held(tool.slot) && d->viewKind == 1) {
        JunctionMember *m = static_cast<JunctionMember *>(tool.slot.element);
        Vector start = m->start, end = d->pointer;
        tool.place(m, &start, &end);
        tool.detach(m);
        tool.join(m);
        kvShowStatus(tool.progress, "");
        kvShowPointerInfo(&m->end);
      }
      break;
    case vlPhaseRelease:
      if (held(tool.slot)) {
        JunctionMember *m = static_cast<JunctionMember *>(tool.slot.element);
        kvShowStatus(kwCompareVectors(&m->start, &m->end) ? tool.done : tool.same, "");
        const List *inserted = vlLastDoneNode() && static_cast<Transaction *>(vlLastDoneNode()->item)->objects ==
                                   tool.inserted ? tool.inserted : nullptr;
        vlRefreshElementEdit(inserted, 0x4707, 2);
        forget(tool.slot);
      }
      vlPrepareElementEdit(nullptr);
      tool.inserted = nullptr;
      break;
  }
  return 0;
}

int vlWallTool() { return runMemberTool(wallTool); }
int vlBeamTool() { return runMemberTool(beamTool); }

void vlPerformWallInsertion(Transaction *t) {
  performInsertion(
      t, [](void *e) { return linkAndJoin<Wall>(e, vlLinkWall, vlJoinWall, vlUnlinkWall); },
      [](void *e) {
        vlUnlinkWall(static_cast<Wall *>(e));
        vlDetachWall(static_cast<Wall *>(e));
        return 1;
      },
      217, 220, 0x4707);
}

void vlPerformBeamInsertion(Transaction *t) {
  performInsertion(
      t, [](void *e) { return linkAndJoin<Beam>(e, vlLinkBeam, vlConnectBeam, vlUnlinkBeam); },
      [](void *e) {
        vlUnlinkBeam(static_cast<Beam *>(e));
        vlDisconnectBeam(static_cast<Beam *>(e));
        return 1;
      },
      260, 263, 0x24707);
}

// ---- Posts: committed at the release -----------------------------------------------------

static Construction columnSlot;

// A post copied at a press is not in the model until its release commits it;
// one that will never be committed is freed so that its id does not stay taken.
static void dropUncommittedColumn() {
  if (ObjectHeader *column = held(columnSlot)) vlFreeColumn(column);
  forget(columnSlot);
}

int vlColumnTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover:
      kvShowStatus(270, "");
      break;
    case vlPhasePress:
      dropUncommittedColumn();
      if (d->viewKind == 1 && d->prototypes.column) {
        Column *column = vlCopyColumn(d->prototypes.column);
        if (column) {
          column->position.x = d->startPoint.x;
          column->position.y = d->startPoint.y;
          hold(columnSlot, column);
          kvShowPointerInfo(&column->position);
          kvShowStatus(271, "");
        }
      }
      if (!held(columnSlot)) kvShowStatus(274, "");
      break;
    case vlPhaseDrag:
      if (held(columnSlot)) kvShowPointerInfo(&d->pointer);
      break;
    case vlPhaseRelease:
      if (ObjectHeader *column = held(columnSlot)) {
        if (!d->connected) {
          forget(columnSlot);  // the transaction owns it from here, even on failure
          if (!commitInsertion(8, column, vlFreeColumn)) kvShowStatus(274, "");
          kvDrawSnapMarker(&d->markerPoint, 4);
        } else {
          dropUncommittedColumn();  // never committed while connected
        }
      }
      break;
  }
  return 0;
}

void vlPerformColumnInsertion(Transaction *t) {
  performInsertion(
      t, [](void *e) { return vlLinkColumn(static_cast<Column *>(e)); },
      [](void *e) {
        vlUnlinkColumn(static_cast<Column *>(e));
        return 1;
      },
      272, 274, 0x24307);
}

// ---- Slabs ------------------------------------------------------------------------------------

// The type code under the pointer at the last hover; 0x800000 (no type)
// initially and after every release.
static int32_t slabHoverType = 0x800000;
static Construction slabSlot;
static Coordinate *slabMoving = nullptr;  // the second vertex, which follows the pointer

// A new closed outline of two vertices at the press point on the slab's region.
static int startSlabOutline(Slab *slab, const Vector *point) {
  Polyline *outline = kwNewPolyline();
  if (!outline) return 0;
  outline->open = 0;
  if (!mmAppendItem(slab->region->polylines, outline)) {
    kwFreePolyline(outline);
    return 0;
  }
  // Freed with the region when a vertex cannot be made.
  return kwAppendPolylinePoint(outline, point) && kwAppendPolylinePoint(outline, point);
}

// Ends the gesture of the slab under construction. One that ends with the
// slab's two corners at one place (a click, or a drag back to the press
// point) leaves a slab that a save and an open would not give back, since the
// file reader merges a corner on its neighbour: its insertion is undone and
// leaves the history, and the status says why; 1 when it was. A slab of two
// distinct corners stays: the vertex tool adds the rest.
static int endSlabGesture() {
  ObjectHeader *slab = held(slabSlot);
  forget(slabSlot);  // no longer under construction, so that undo may run
  slabMoving = nullptr;
  Transaction *t = vlLastDoneTransaction();
  if (!slab || vlOutlineFault(vlVertexOutline(slab)) != vlCornerOnNeighbour || !t || t->type != 23 ||
      mmNthItem(t->objects, 0) != slab || !vlWithdrawTransaction(t))  // frees the slab, which it owns undone
    return 0;
  kvShowStatus(1200, "");
  return 1;
}

int vlSlabTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: {
      slabHoverType = d->picked ? vlObjectType(d->picked) : -1;
      Slab *slab = slabHoverType == vlTypeSlab ? static_cast<Slab *>(d->picked) : nullptr;
      if (slab && (d->hitKind == 2 || d->hitKind == 3) && slab->region &&
          slab->region->polylines && slab->region->polylines->count == 1) {
        d->returnAction = 23;  // the vertex tool adds vertices on this edge
        d->currentAction = 28;
      } else {
        kvShowStatus(306, "");
      }
      break;
    }
    case vlPhasePress:
      // A press whose gesture never had its release: the slab it started
      // stays unless its corners are at one place.
      endSlabGesture();
      if (d->viewKind == 1 && !(slabHoverType == vlTypeSlab && d->hitKind != 0) && !d->connected &&
          d->prototypes.slab) {
        Slab *slab = vlCopySlab(d->prototypes.slab);
        if (slab && slab->region && startSlabOutline(slab, &d->startPoint)) {
          Polyline *outline = static_cast<Polyline *>(slab->region->polylines->last->item);
          Coordinate *moving = static_cast<Coordinate *>(outline->coordinates->last->item);
          if (commitInsertion(23, slab, vlFreeSlab)) {
            hold(slabSlot, slab);
            slabMoving = moving;
          }
        } else {
          vlFreeSlab(slab);
        }
      }
      if (!held(slabSlot)) kvShowStatus(310, "");
      break;
    case vlPhaseDrag:
      if (held(slabSlot) && d->viewKind == 1 && slabMoving) {
        slabMoving->position = d->pointer;
        kvShowStatus(307, "");
        kvShowPointerInfo(&slabMoving->position);
      }
      break;
    case vlPhaseRelease:
      if (held(slabSlot)) {
        // The objects of the slab's insertion, while it is the newest done
        // transaction: the release makes again that slab's solids alone.
        const Transaction *t = vlLastDoneTransaction();
        const List *inserted =
            t && t->type == 23 && mmNthItem(t->objects, 0) == slabSlot.element ? t->objects : nullptr;
        if (!endSlabGesture()) {
          kvShowStatus(308, "");
          vlRefreshElementEdit(inserted, 0x4307, 2);
        }
        slabHoverType = 0x800000;
      }
      break;
  }
  return 0;
}

void vlPerformSlabInsertion(Transaction *t) {
  performInsertion(
      t, [](void *e) { return vlLinkSlab(static_cast<Slab *>(e)); },
      [](void *e) {
        vlUnlinkSlab(static_cast<Slab *>(e));
        return 1;
      },
      308, 310, 0x4307);
}

// ---- Openings ------------------------------------------------------------------------------

static Construction openingSlot;
static double openingPressDistance = 0;

int vlOpeningTool() {
  Document *d = vlVelor;
  // Pointing at an opening counts as pointing at its wall.
  if (vlObjectType(d->picked) == vlTypeOpening)
    d->picked = static_cast<Opening *>(d->picked)->wall;
  Wall *pickedWall =
      vlObjectType(d->picked) == vlTypeWall ? static_cast<Wall *>(d->picked) : nullptr;
  switch (d->phase) {
    case vlPhaseHover:
      kvShowStatus(227, "");
      break;
    case vlPhasePress:
      forget(openingSlot);
      if (pickedWall && !d->connected && d->prototypes.opening) {
        Opening *opening = vlCopyOpening(d->prototypes.opening);
        if (opening) {
          opening->wall = pickedWall;
          double at = kwDistance(&d->pointer, &pickedWall->start);
          openingPressDistance = at;
          opening->start = at;
          opening->end = at;
          if (commitInsertion(16, opening, vlFreeOpening)) hold(openingSlot, opening);
        }
      }
      if (!held(openingSlot)) kvShowStatus(233, "");
      break;
    case vlPhaseDrag:
      if (held(openingSlot)) {
        Opening *opening = static_cast<Opening *>(openingSlot.element);
        if (pickedWall && pickedWall == opening->wall) {
          double at = kwDistance(&d->pointer, &pickedWall->start);
          opening->start = std::fmin(at, openingPressDistance);
          opening->end = std::fmax(at, openingPressDistance);
          kvShowStatus(228, "");
          kvShowPointerInfo(&d->pointer);
        } else {
          kvShowStatus(231, "");
        }
      }
      break;
    case vlPhaseRelease:
      if (held(openingSlot)) {
        Opening *opening = static_cast<Opening *>(openingSlot.element);
        kvShowStatus(std::fabs(opening->end - opening->start) > 1e-10 ? 229 : 232, "");
        // The drag changed this opening alone: only its wall is made again.
        List *edited = mmNewList(nullptr, nullptr);
        const bool named = edited && mmAppendItem(edited, opening);
        vlRefreshElementEdit(named ? edited : nullptr, 0x4707, 2);
        mmFreeList(edited);
        forget(openingSlot);
        openingPressDistance = 0;
      }
      break;
  }
  return 0;
}

void vlPerformOpeningInsertion(Transaction *t) {
  performInsertion(
      t, [](void *e) { return vlLinkOpening(static_cast<Opening *>(e)); },
      [](void *e) {
        vlUnlinkOpening(static_cast<Opening *>(e));
        return 1;
      },
      229, 233, 0x4307);
}

// ---- The gesture ---------------------------------------------------------------------------

ObjectHeader *vlElementUnderConstruction() {
  Document *d = vlVelor;
  if (!d || (d->phase != vlPhasePress && d->phase != vlPhaseDrag)) return nullptr;
  switch (d->currentAction) {
    case 30: return held(wallTool.slot);
    case 6: return held(beamTool.slot);
    case 8: return held(columnSlot);
    case 23: return held(slabSlot);
    case 16: return held(openingSlot);
    default: return nullptr;
  }
}

int vlGestureInProgress() {
  return vlElementUnderConstruction() || vlOtherElementUnderConstruction() || vlVertexUnderConstruction() ||
                 vlModificationInProgress()
             ? 1
             : 0;
}
