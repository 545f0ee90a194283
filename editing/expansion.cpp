// The expansion tool (see editing/expansion.h).
#include "editing/expansion.h"

#include <cmath>

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/tool_support.h"
#include "editing/transaction.h"
#include "model/task.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/slab.h"
#include "model/solid_generation.h"
#include "model/space.h"
#include "model/transaction.h"
#include "model/wall.h"

namespace {

// Stretches one picked element by a handle. The press chooses the handle and notes its origin,
// each drag event writes the new geometry straight into the element, and the release records
// moving minus origin as a transaction of type 48 already marked done. vlPerformExpansion later
// replays or reverses that record from the transaction alone, without this state. The three phases
// share the state and must run in that order; the release leaves element null on every path, so a
// non-null element means a stretch is in progress.
struct Expansion {
  ObjectHeader *element = nullptr;
  // -1 for none; 0 for the start or viewer, 1 for the end or target. An opening also uses 2 (its
  // start dragged past its end) and 3 (its end dragged past its start). For a path or slab this is
  // a vertex index, for a space the index of a relation.
  int32_t handle = -1;
  // Where the handle is now. It follows what was really applied, so a clamped task end or an
  // opening side held on the wall's axis is recorded as placed, not as pointed at.
  Vector moving;  // M
  Vector origin;  // O
  // For a wall, the length after the latest drag event; for an opening, the distance along the
  // wall of the side that stays put.
  double length = -1;  // L
  OutlineFault outline = vlOutlineSound;  // a slab outline's fault at the press
} expansion;

void resetState() { expansion = Expansion(); }

// The element the press took, as the list the edit of its release names: the
// joins it had at the press count for the regeneration after the release.
// Made at the first press that can have it (a press while memory runs out
// goes without: its release regenerates everything).
List *pressedElement() {
  static List *element = nullptr;
  if (!element) element = mmNewList(nullptr, nullptr);
  return element;
}

Vector planPoint(const Vector &p) { return vlToolPoint(p.x, p.y, 0); }

// 0 when the pointer is strictly nearer a than b, else 1.
int32_t nearerEnd(const Vector &pointer, const Vector &a, const Vector &b) {
  return kwDistance(&pointer, &a) < kwDistance(&pointer, &b) ? 0 : 1;
}

// Null for a missing outline or a negative index. Drag, release and the performer test the result
// before writing; the press checks the index against the count first and then uses it directly.
Coordinate *outlinePoint(Polyline *outline, int32_t index) {
  return outline && index >= 0 ? static_cast<Coordinate *>(mmNthItem(outline->coordinates, index)) : nullptr;
}

// Counts the outlines inside the slab's region. The press goes on only with exactly one, because a
// handle is a bare vertex index and could not say which of several outlines it means.
int32_t regionCount(const Slab *slab) {
  return slab->region && slab->region->polylines ? static_cast<int32_t>(slab->region->polylines->count) : 0;
}

// The wall's unit axis (start to end) and its length; (0, 0) for a wall of
// no length.
double wallAxis(const Wall *w, double *ux, double *uy) {
  // Worked in the plan, without z: a wall from (0, 0) to (3, 4) gives length 5 and axis (0.6,
  // 0.8). The test for a positive length avoids a division by zero.
  const double dx = w->end.x - w->start.x, dy = w->end.y - w->start.y;
  const double length = std::hypot(dx, dy);
  *ux = length > 0 ? dx / length : 0;
  *uy = length > 0 ? dy / length : 0;
  return length;
}

// The length of v, negative when v points against the direction.
double signedLength(const Vector &v, double dx, double dy) {
  // The direction need not be a unit vector, since just the sign of the dot product is used: v
  // (-3, -4) against (6, 8) gives -50, so the result is -5.
  const double length = std::hypot(v.x, v.y);
  return v.x * dx + v.y * dy < 0 ? -length : length;
}

// Steps through 0, 1, 2 and round again. Going back adds 2 instead of subtracting 1, so that 0
// becomes 2 and not a negative remainder. The stored best chromosome is dropped even when no
// relation was found at the index.
void cycleRelation(Space *space, int32_t index, int forward) {
  int32_t *value = space && index >= 0 ? static_cast<int32_t *>(mmNthItem(space->relations, index)) : nullptr;
  if (value) *value = forward ? (*value + 1) % 3 : (*value + 2) % 3;
  vlVelor->bestChromosome = nullptr;
}

// The refresh after an expansion of the element's kind.
void refreshFor(const ObjectHeader *element) {
  switch (vlObjectType(element)) {
    case vlTypeSpace: kvRefreshViews(0x800207, 3); break;
    case vlTypeTask: kvRefreshViews(0x210, 1); break;
    case vlTypeCamera: kvRefreshViews(0x24317, 15); break;
    default: kvRefreshViews(0x24317, 7); break;
  }
}

void press(Document *doc) {
  Expansion &s = expansion;
  resetState();
  ObjectHeader *e = doc->picked;
  if (vlObjectType(e) == -1 || doc->hitKind == 1) {
    kvShowStatus(89, "");
    return;
  }
  const Vector &p = doc->pointer;
  s.element = e;
  // Done before the first drag event, because a dragged wall leaves its joins and those it had at
  // the press could no longer be gathered. If the append fails the list stays empty, which the
  // release detects.
  if (List *pressed = pressedElement()) {
    mmClearList(pressed);
    if (mmAppendItem(pressed, e)) vlPrepareElementEdit(pressed);
  }
  switch (vlObjectType(e)) {
    case vlTypeBeam:
    case vlTypeWall: {
      // Walls and beams are read through one type here; the cast through void depends on both
      // starting with the layout of JunctionMember.
      JunctionMember *m = static_cast<JunctionMember *>(static_cast<void *>(e));
      s.handle = nearerEnd(p, m->start, m->end);
      s.origin = s.handle ? m->end : m->start;
      s.length = kwDistance(&m->start, &m->end);
      break;
    }
    case vlTypeCamera: {
      Camera *c = static_cast<Camera *>(static_cast<void *>(e));
      s.handle = nearerEnd(p, c->viewer, c->target);
      // Taken at height 0, and the drag likewise sets moving.z back to 0 after placing the camera,
      // so the recorded move does not carry the camera's own height. Dimensions follow the same
      // rule.
      s.origin = planPoint(s.handle ? c->target : c->viewer);
      break;
    }
    case vlTypeDimension: {
      Dimension *m = static_cast<Dimension *>(static_cast<void *>(e));
      s.handle = nearerEnd(p, m->start, m->end);
      s.origin = planPoint(s.handle ? m->end : m->start);
      break;
    }
    case vlTypeElevation: {
      Elevation *m = static_cast<Elevation *>(static_cast<void *>(e));
      s.handle = nearerEnd(p, m->start, m->end);
      s.origin = s.handle ? m->end : m->start;
      break;
    }
    case vlTypeTask: {
      Task *m = static_cast<Task *>(static_cast<void *>(e));
      s.handle = nearerEnd(p, m->start, m->end);
      s.origin = s.handle ? m->end : m->start;
      break;
    }
    case vlTypeOpening: {
      Opening *o = static_cast<Opening *>(static_cast<void *>(e));
      const Wall *w = o->wall;
      if (!w) break;
      double ux, uy;
      wallAxis(w, &ux, &uy);
      const double along = kwDistance(&p, &w->start);
      const double tol = doc->pickTolerance * doc->viewTransforms[vlPlanTransform][1].m[0][0];
      // The start moves when the pointer is within tolerance of it or nearer to it than to the
      // end. For an opening from 100 to 190, a pointer at 130 is 30 from the start and 60 from the
      // end, so the start moves. Exactly midway, outside the tolerance, the end moves.
      const bool startMoves = std::fabs(o->start - along) < tol || o->end - along > along - o->start;
      s.handle = startMoves ? 0 : 1;
      const double at = startMoves ? o->start : o->end;
      s.origin = vlToolPoint(w->start.x + ux * at, w->start.y + uy * at, 0);
      // The side that stays, which dragOpening compares with the pointer to see whether the two
      // sides have changed places.
      s.length = startMoves ? o->end : o->start;
      break;
    }
    case vlTypePath:
    case vlTypeSlab: {
      if (vlObjectType(e) == vlTypeSlab && regionCount(static_cast<Slab *>(static_cast<void *>(e))) != 1) {
        resetState();
        return;
      }
      Polyline *outline = vlVertexOutline(e);
      const int32_t n = outline ? static_cast<int32_t>(outline->coordinates->count) : 0;
      const int32_t i = doc->hitIndex;
      if (!n || i < 0 || i > n) {
        resetState();
        kvShowStatus(89, "");
        return;
      }
      auto at = [&](int32_t k) { return &outlinePoint(outline, k)->position; };
      // Index i stands for the edge between vertices i - 1 and i, and n for the closing edge. With
      // four vertices, 2 chooses the nearer of vertices 1 and 2, 4 chooses between 3 and 0, and 0
      // takes vertex 0 directly.
      if (i == 0)
        s.handle = 0;
      else if (i < n)
        s.handle = kwDistance(&p, at(i - 1)) < kwDistance(&p, at(i)) ? i - 1 : i;
      else
        s.handle = kwDistance(&p, at(n - 1)) < kwDistance(&p, at(0)) ? n - 1 : 0;
      s.origin = *at(s.handle);
      // Must be read before the drag changes the outline: the release weighs the fault found then
      // against this one.
      if (vlObjectType(e) == vlTypeSlab) s.outline = vlOutlineFault(outline, e);
      break;
    }
    case vlTypeSpace:
      s.handle = doc->hitIndex;
      // For a space the press is the whole edit. The drag has no case for it, and the release
      // records a zero move whose handle alone tells the performer which relation to cycle.
      cycleRelation(static_cast<Space *>(static_cast<void *>(e)), s.handle, 1);
      break;
    default: break;
  }
  // A click without a drag therefore records a zero move.
  s.moving = s.origin;
  kvShowStatus(86, "");
}

void dragOpening(Document *doc, Opening *o, const Vector &pointer) {
  Expansion &s = expansion;
  Wall *w = o->wall;
  ObjectHeader *under = doc->picked;
  // An opening under the pointer stands for its wall, so the drag goes on while the pointer is
  // over this opening or another in the same wall. Over anything else the opening keeps its last
  // place.
  if (vlObjectType(under) == vlTypeOpening) under = static_cast<Opening *>(static_cast<void *>(under))->wall;
  if (!w || under != w) {
    kvShowStatus(90, "");
    return;
  }
  // The pointer's place along the wall's axis: the moving side stays on the
  // axis, so the recorded move is exactly the change of its distance.
  double ux, uy;
  wallAxis(w, &ux, &uy);
  // The dot product with the unit axis drops the sideways part: on a wall running along x from (0,
  // 0), a pointer at (130, 7) gives 130.
  const double b = (pointer.x - w->start.x) * ux + (pointer.y - w->start.y) * uy;
  s.moving = vlToolPoint(w->start.x + ux * b, w->start.y + uy * b, 0);
  const double L = s.length;
  // The handle records whether the moving side has crossed the fixed one, and changes back if it
  // returns. With the fixed end at 190, a start dragged from 100 to 250 gives handle 2 and an
  // opening from 190 to 250; dragged back to 150 it gives handle 0 and 150 to 190.
  switch (s.handle) {
    case 0: case 2:
      s.handle = b > L ? 2 : 0;
      break;
    default:
      s.handle = b < L ? 3 : 1;
      break;
  }
  if (b > L) {
    o->start = L;
    o->end = b;
  } else {
    o->start = b;
    o->end = L;
  }
}

// Each event puts the handle at the pointer's own place instead of adding a step, so skipped
// events add up to no error.
void drag(Document *doc) {
  Expansion &s = expansion;
  ObjectHeader *e = s.element;
  const Vector p = planPoint(doc->pointer);
  switch (vlObjectType(e)) {
    case vlTypeBeam: {
      Beam *b = static_cast<Beam *>(static_cast<void *>(e));
      s.moving = p;
      Vector start = b->start, end = b->end;
      if (s.handle) vlPlaceBeam(b, &start, &s.moving);
      else vlPlaceBeam(b, &s.moving, &end);
      break;
    }
    case vlTypeWall: {
      Wall *w = static_cast<Wall *>(static_cast<void *>(e));
      s.moving = p;
      Vector start = w->start, end = w->end;
      // The wall leaves its joins while its old ends still stand, and joins again once both the
      // new ends and the shifted openings are in place.
      vlDetachWall(w);
      double c;
      if (s.handle) {
        vlPlaceWall(w, &start, &s.moving);
        c = kwDistance(&start, &s.moving);
      } else {
        vlPlaceWall(w, &s.moving, &end);
        c = kwDistance(&end, &s.moving);
        // Openings are measured from the wall's start, so moving the start must change their
        // distances to hold them still in the plan: a wall growing from 400 to 450 adds 50 to both
        // sides of each opening.
        const double shift = c - s.length;
        vlEachItem<Opening>(w->openings, [&](Opening *o) {
          o->start += shift;
          o->end += shift;
        });
      }
      // Kept up to date at each event, because the next shift is counted from here; otherwise the
      // openings would receive the earlier shifts again.
      s.length = c;
      vlJoinWall(w);
      break;
    }
    case vlTypeCamera: {
      Camera *c = static_cast<Camera *>(static_cast<void *>(e));
      s.moving = p;
      s.moving.z = s.handle ? c->target.z : c->viewer.z;
      if (s.handle) vlPlaceCamera(c, &c->viewer, &s.moving);
      else vlPlaceCamera(c, &s.moving, &c->target);
      s.moving.z = 0;
      break;
    }
    case vlTypeDimension: {
      Dimension *m = static_cast<Dimension *>(static_cast<void *>(e));
      s.moving = p;
      s.moving.z = s.handle ? m->end.z : m->start.z;
      Vector start = m->start, end = m->end;
      if (s.handle) vlPlaceDimension(m, &start, &s.moving, m->offset);
      else vlPlaceDimension(m, &s.moving, &end, m->offset);
      s.moving.z = 0;
      break;
    }
    case vlTypeElevation: {
      Elevation *m = static_cast<Elevation *>(static_cast<void *>(e));
      s.moving = p;
      (s.handle ? m->end : m->start) = s.moving;
      break;
    }
    case vlTypePath:
    case vlTypeSlab: {
      Coordinate *c = outlinePoint(vlVertexOutline(e), s.handle);
      if (!c) break;
      s.moving = p;
      c->position = s.moving;
      break;
    }
    case vlTypeTask: {
      Task *t = static_cast<Task *>(static_cast<void *>(e));
      // Task ends land on whole x values, and both take y from the start, so the drag moves them
      // along x.
      const double x = std::round(doc->pointer.x);
      s.moving = vlToolPoint(x, t->start.y, 0);
      if (s.handle) {
        // An end cannot pass the start: with the start at 10 and the pointer at 7 the end stops at
        // 10. moving.x is clamped too, so that the recorded move matches what was applied.
        if (x > t->start.x) {
          t->end = s.moving;
        } else {
          s.moving.x = t->start.x;
          t->end.x = t->start.x;
        }
      } else {
        if (x < t->end.x) {
          t->start = s.moving;
        } else {
          s.moving.x = t->end.x;
          t->start.x = t->end.x;
        }
      }
      break;
    }
    case vlTypeOpening: dragOpening(doc, static_cast<Opening *>(static_cast<void *>(e)), p); break;
    default: break;
  }
  kvShowPointerInfo(&doc->pointer);
}

// Reverses a slab's outline when its signed area is negative; 1 when it did.
int keepCounterClockwise(Polyline *outline) {
  // A zero area counts as no reversal, so the order of the points is then left alone.
  if (!outline || kwPolygonArea(outline) >= 0) return 0;
  mmReverseList(outline->coordinates);
  return 1;
}

void release(Document *doc) {
  Expansion &s = expansion;
  ObjectHeader *e = s.element;
  if (!e) {
    kvShowStatus(64, "");
    return;
  }
  // A slab corner dragged onto the corner beside it, onto another side or
  // across one, or an outline left without the area it had: the corner goes
  // back where it was and nothing is recorded (no solid could be made, or an
  // open of the saved file would drop the corner).
  if (vlObjectType(e) == vlTypeSlab) {
    Polyline *outline = vlVertexOutline(e);
    if (vlOutlineEditRefused(s.outline, vlOutlineFault(outline, e))) {
      if (Coordinate *c = outlinePoint(outline, s.handle)) c->position = s.origin;
      kvRefreshViews(0x24317, 7);
      kvShowStatus(vlTextOutlineEditRefused, "");
      resetState();
      return;
    }
  }
  // Type 0 until everything is in place: freeing it then frees no value.
  Transaction *t = vlNewTransaction();
  int32_t *handle = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
  Vector *move = kwNewVector();
  int32_t *reversed = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
  // Counts the values the list has taken. Each append waits for the one before, which fixes the
  // order handle, move, reversed that the performer reads by index. If one fails, the code below
  // frees all three itself, whether listed or not.
  int appended = 0;
  if (t && handle && move && reversed && mmAppendItem(t->objects, e)) {
    *handle = s.handle;
    *reversed = 0;
    kwSubtractVectors(move, &s.moving, &s.origin);
    if (mmAppendItem(t->values, handle)) appended = 1;
    if (appended == 1 && mmAppendItem(t->values, move)) appended = 2;
    if (appended == 2 && mmAppendItem(t->values, reversed)) appended = 3;
  }
  if (appended < 3) {
    // The edit stays as dragged; it cannot be recorded.
    if (appended < 1) mmRelease(handle);
    if (appended < 2) kwFreeVector(move);
    mmRelease(reversed);
    if (appended >= 1) mmRelease(handle);
    if (appended >= 2) kwFreeVector(move);
    if (t) vlFreeTransaction(t);
    resetState();
    return;
  }
  t->type = 48;
  t->done = 1;
  if (!vlPushTransaction(t)) {
    resetState();
    return;
  }
  // The solids of the element (and what it was and is joined to) are made
  // again, not the whole model's.
  List *pressed = pressedElement();
  // False when the press could not list the element; the edit then runs without the begin and end
  // calls around it.
  const bool followed = pressed && pressed->first && pressed->first->item == e;
  if (followed) vlBeginElementEdit(pressed);
  switch (vlObjectType(e)) {
    // Written through the pointer the transaction already holds, so the record sees it. The handle
    // keeps naming the corner by its index before the turn.
    case vlTypeSlab: *reversed = keepCounterClockwise(vlVertexOutline(e)); break;
    case vlTypeWall: {
      Wall *w = static_cast<Wall *>(static_cast<void *>(e));
      vlDetachWall(w);
      vlJoinWall(w);
      break;
    }
    // The drag places a beam without touching its connections, so they are taken again here at the
    // final ends.
    case vlTypeBeam: {
      Beam *b = static_cast<Beam *>(static_cast<void *>(e));
      vlDisconnectBeam(b);
      vlConnectBeam(b);
      break;
    }
    default: break;
  }
  if (!doc->connected) {
    refreshFor(e);
    kvShowStatus(87, "");
  }
  if (followed) {
    vlEndElementEdit();
    mmClearList(pressed);
  }
  vlPrepareElementEdit(nullptr);  // unused while connected
  resetState();
}

}  // namespace

int vlExpansionInProgress() { return expansion.element ? 1 : 0; }

int vlExpandTool() {
  Document *doc = vlVelor;
  switch (doc->phase) {
    case vlPhaseHover: kvShowStatus(85, ""); break;
    case vlPhasePress: press(doc); break;
    case vlPhaseDrag: drag(doc); break;
    case vlPhaseRelease: release(doc); break;
    default: break;
  }
  return 0;
}

void vlPerformExpansion(Transaction *t) {
  Document *doc = vlVelor;
  ObjectHeader *e = static_cast<ObjectHeader *>(mmNthItem(t->objects, 0));
  const int32_t *handlePtr = static_cast<int32_t *>(mmNthItem(t->values, 0));
  const Vector *stored = static_cast<Vector *>(mmNthItem(t->values, 1));
  const int32_t *reversedPtr = static_cast<int32_t *>(mmNthItem(t->values, 2));
  // The reversal flag may be absent and then counts as not reversed; without the element, handle
  // or move nothing is changed.
  if (!e || !handlePtr || !stored) return;
  const int32_t handle = *handlePtr;
  const bool doing = t->done != 0;
  Vector v = *stored;
  if (!doing) kwScaleVector(&v, &v, -1);
  switch (vlObjectType(e)) {
    case vlTypeBeam: {
      Beam *b = static_cast<Beam *>(static_cast<void *>(e));
      Vector start = b->start, end = b->end;
      kwAddVectors(handle ? &end : &start, handle ? &end : &start, &v);
      vlDisconnectBeam(b);
      vlPlaceBeam(b, &start, &end);
      vlConnectBeam(b);
      break;
    }
    case vlTypeWall: {
      Wall *w = static_cast<Wall *>(static_cast<void *>(e));
      Vector start = w->start, end = w->end;
      if (handle) {
        kwAddVectors(&end, &end, &v);
      } else {
        // The openings keep their place in the plan: they shift by the
        // change of the wall's length, whatever the direction of the move.
        const double before = kwDistance(&start, &end);
        kwAddVectors(&start, &start, &v);
        // Undo needs no case of its own: if the move lengthened the wall from 400 to 450,
        // reversing it gives 400 - 450 = -50 and the openings return to their earlier distances.
        const double shift = kwDistance(&start, &end) - before;
        vlEachItem<Opening>(w->openings, [&](Opening *o) {
          o->start += shift;
          o->end += shift;
        });
      }
      vlDetachWall(w);
      vlPlaceWall(w, &start, &end);
      vlJoinWall(w);
      break;
    }
    case vlTypeCamera: {
      Camera *c = static_cast<Camera *>(static_cast<void *>(e));
      Vector viewer = c->viewer, target = c->target;
      kwAddVectors(handle ? &target : &viewer, handle ? &target : &viewer, &v);
      vlPlaceCamera(c, &viewer, &target);
      break;
    }
    case vlTypeDimension: {
      Dimension *m = static_cast<Dimension *>(static_cast<void *>(e));
      Vector start = m->start, end = m->end;
      kwAddVectors(handle ? &end : &start, handle ? &end : &start, &v);
      vlPlaceDimension(m, &start, &end, m->offset);
      break;
    }
    case vlTypeElevation: {
      Elevation *m = static_cast<Elevation *>(static_cast<void *>(e));
      Vector *point = handle ? &m->end : &m->start;
      kwAddVectors(point, point, &v);
      point->z = 0;
      break;
    }
    case vlTypeTask: {
      Task *m = static_cast<Task *>(static_cast<void *>(e));
      Vector *point = handle ? &m->end : &m->start;
      kwAddVectors(point, point, &v);
      point->z = 0;
      break;
    }
    case vlTypePath:
    case vlTypeSlab: {
      Polyline *outline = vlVertexOutline(e);
      const bool reversed = vlObjectType(e) == vlTypeSlab && reversedPtr && *reversedPtr;
      // The release may have reversed the outline after the move: undoing
      // turns it back first, so the handle names the vertex that moved.
      if (reversed && !doing) mmReverseList(outline->coordinates);
      if (Coordinate *c = outlinePoint(outline, handle)) kwAddVectors(&c->position, &c->position, &v);
      // Redo repeats the release's order, move first and turn after. In an outline of four, the
      // corner at index 1 sits at 2 once turned, so turning first would move another corner.
      if (reversed && doing) mmReverseList(outline->coordinates);
      break;
    }
    case vlTypeOpening: {
      Opening *o = static_cast<Opening *>(static_cast<void *>(e));
      if (!o->wall) break;
      const double dx = o->wall->end.x - o->wall->start.x, dy = o->wall->end.y - o->wall->start.y;
      // The drag kept the moving side on the wall's axis, so the length of the move is the change
      // in distance; its sign tells towards the wall's end or its start. For undo v is already
      // negated.
      const double m = signedLength(v, dx, dy);
      const double start = o->start, end = o->end;
      switch (handle) {
        case 0: o->start = start + m; break;
        case 1: o->end = end + m; break;
        // In the crossed case each side comes from the other's old value, hence the copies above.
        // Start 100 and end 190 with m = 150 become 190 and 100 + 150 = 250; undone with m = -150
        // they become 250 - 150 = 100 and 190. Case 3 mirrors this for the end.
        case 2:
          o->start = doing ? end : end + m;
          o->end = doing ? start + m : start;
          break;
        case 3:
          o->start = doing ? end + m : end;
          o->end = doing ? start : start + m;
          break;
        default: break;
      }
      break;
    }
    // The move plays no part here: doing steps the relation forward and undoing steps it back.
    case vlTypeSpace: cycleRelation(static_cast<Space *>(static_cast<void *>(e)), handle, doing); break;
    default: break;
  }
  kvShowStatus(doing ? 87 : 88, "");
  doc->picked = nullptr;
  kvUpdateParameters();
  refreshFor(e);
}
