// The displacement and duplication tools and the per-kind move they share
// (see editing/displacement.h). The displacement edits the model live while
// the pointer is dragged and pushes its transaction already done at the
// release; the duplication links its copies at the press and moves them.
#include "editing/displacement.h"

#include <cmath>

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/deletion.h"
#include "editing/element_points.h"
#include "editing/expansion.h"
#include "editing/rotation.h"
#include "editing/tool_support.h"
#include "editing/transaction.h"
#include "model/dependency.h"
#include "model/task.h"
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
#include "model/raster.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/solid_generation.h"
#include "model/text.h"
#include "model/transaction.h"
#include "model/view.h"
#include "model/wall.h"

namespace {

// The signed length of d along the wall's axis (start to end); 0 for a wall
// of no length.
double alongWall(const Wall *wall, const Vector *d) {
  // Projects d on the wall's axis by a dot product over the length. For a wall from (0,0) to
  // (4,0), d = (3,5) gives 3; with the wall's ends swapped it gives -3. The z of d plays no part.
  const double dx = wall->end.x - wall->start.x, dy = wall->end.y - wall->start.y;
  const double length = std::hypot(dx, dy);
  // Written as a negated test so that a NaN length also returns 0 and never reaches the division.
  if (!(length > 0)) return 0;
  return (d->x * dx + d->y * dy) / length;
}

void *firstOf(const List *list) { return list && list->first ? list->first->item : nullptr; }

// The live move of the two moving tools between press and release: each
// drag moves the elements by the pointer's step since the last pointer event,
// their wall joins following (walls and beams find their partners through
// the index of member ends, so a step costs what it moves).
struct LiveMove {
  // Pointer position up to which the elements have already been moved.
  Vector last;

  void start(const Vector &pointer) { last = pointer; }
  void step(List *elements, const Vector &pointer) {
    // The steps add up to the whole drag: with the pointer's x at 2, 5, then 4, the elements move
    // by 3 and then -1, which is 2 from the start.
    Vector d;
    kwSubtractVectors(&d, &pointer, &last);
    vlEachItem<ObjectHeader>(elements, [&](ObjectHeader *e) { vlMoveElement(e, &d); });
    // Without this, the next step would add the distance just covered a second time.
    last = pointer;
  }
  void end() { last = Vector(); }
};

// The tools' state between press and release.
struct Displacement {
  // Null outside a gesture; vlModificationInProgress relies on that. The tool owns the list until
  // the release frees it or gives it to a transaction.
  List *moved = nullptr;
  LiveMove move;
} displacement;

struct Duplication {
  // Committed at the press already, so the release just drops this pointer and does not free it.
  Transaction *transaction = nullptr;
  LiveMove move;
} duplication;

// Puts every floor among the moved elements back in its place by level;
// true when there was one.
bool resortMovedFloors(List *elements) {
  bool floors = false;
  vlEachItem<ObjectHeader>(elements, [&](ObjectHeader *e) {
    if (vlObjectType(e) == vlTypeFloor) {
      // Changes the document's floor list, not the list being walked here, so the walk is not
      // disturbed.
      vlResortFloor(e);
      floors = true;
    }
  });
  return floors;
}

}  // namespace

int vlModificationInProgress() {
  const Document *d = vlVelor;
  if (!d || (d->phase != vlPhasePress && d->phase != vlPhaseDrag)) return 0;
  switch (d->currentAction) {
    case 38: return displacement.moved != nullptr;
    case 39: return duplication.transaction != nullptr;
    case 47: case 49: return vlTurnInProgress();
    case 48: return vlExpansionInProgress();
    default: return 0;
  }
}

void vlMoveElement(void *element, const Vector *d) {
  // Shifts x and y and leaves z as it was, so a vertical displacement shows in the level of floors
  // alone.
  const auto move = [d](Vector p) {
    p.x += d->x;
    p.y += d->y;
    return p;
  };
  switch (vlObjectType(vlHeader(element))) {
    // Changes the level but not the floor's place in the document's list. Callers must follow with
    // vlResortFloor; a drag does so once, at the release, rather than at each step.
    case vlTypeFloor: static_cast<Floor *>(element)->level += d->z; break;
    case vlTypeOpening: {
      Opening *o = static_cast<Opening *>(element);
      // An opening's position is measured along its wall, so without a wall there is no axis to
      // move it on.
      if (!o->wall) break;
      const double s = alongWall(o->wall, d);
      // Both ends shift by the same amount, which keeps the width. On a wall from (0,0) to (0,4),
      // d = (3,1) gives s = 1, and an opening from 1 to 2 goes to 2 to 3.
      o->start += s;
      o->end += s;
      break;
    }
    case vlTypeTask: {
      Task *t = static_cast<Task *>(element);
      t->start = move(t->start);
      t->end = move(t->end);
      break;
    }
    case vlTypeView: vlMapPolylinePoints(static_cast<View *>(element)->rectangle, move); break;
    default: vlMapElementPoints(element, move); break;  // anchors, dependencies and spaces stay
  }
}

void vlResortFloor(void *element) {
  Document *d = vlVelor;
  Floor *f = static_cast<Floor *>(element);
  // Taken before the removal, as the place to fall back on if the insertion by level fails. It is
  // negative for a floor that is not in the list, which is then not inserted either.
  const int32_t at = mmIndexOf(d->floors, f);
  if (at >= 0) {
    mmRemoveItem(d->floors, f);
    // The position is computed once f is out of the list, thus among the other floors.
    if (!mmInsertItem(d->floors, f, vlFloorInsertPosition(f))) mmInsertItem(d->floors, f, static_cast<uint32_t>(at));
  }
  vlRefreshFloorSolids();
}

void vlPerformDisplacement(Transaction *t) {
  Vector *stored = static_cast<Vector *>(mmNthItem(t->values, 0));
  Vector d = stored ? *stored : Vector();
  // Undo reuses the stored vector with its sign turned: (2,0,3) moves back by (-2,0,-3).
  if (!t->done) kwScaleVector(&d, &d, -1);
  vlEachItem<ObjectHeader>(t->objects, [&](ObjectHeader *e) {
    vlMoveElement(e, &d);
    if (vlObjectType(e) == vlTypeFloor) vlResortFloor(e);
  });
  kvShowStatus(t->done ? 75 : 76, "");
  kvRefreshViews(0x24317, 6);
}

int vlDisplaceTool() {
  Document *doc = vlVelor;
  Displacement &s = displacement;
  switch (doc->phase) {
    case vlPhaseHover: kvShowStatus(73, ""); break;
    case vlPhasePress: {
      // Drops the list of an earlier press that never reached its release.
      if (s.moved) mmFreeList(s.moved);
      s.move.start(doc->pointer);
      s.moved = mmNewList(mmCompareAddresses, nullptr);
      if (!s.moved) break;
      vlCollectSelection(s.moved);
      if (!s.moved->count) {
        mmFreeList(s.moved);
        // Null makes the drag and the release that follow do nothing.
        s.moved = nullptr;
        kvShowStatus(64, "");
        break;
      }
      // Must come before the first step, while the elements still stand at their old places.
      vlPrepareElementEdit(s.moved);
      kvShowStatus(74, "");
      break;
    }
    case vlPhaseDrag: {
      if (!s.moved) break;
      s.move.step(s.moved, doc->pointer);
      kvShowPointerInfo(&doc->drag);
      break;
    }
    case vlPhaseRelease: {
      if (!s.moved) break;
      // Lives until this case is left by whichever break, so it outlasts the vlRefreshElementEdit
      // below.
      ForgetPreparedEdit forget;
      List *moved = s.moved;
      // Cleared before the early exits, so that none of them leaves a move in progress. From here
      // the local pointer owns the list.
      s.moved = nullptr;
      s.move.end();
      if (kwVectorLength(&doc->drag) == 0) {
        mmFreeList(moved);
        break;
      }
      // The steps changed only the levels; the order of the floors is put right here, before the
      // history is touched.
      if (resortMovedFloors(moved)) kvEvaluateText("(\xd9\x85\xd8\xac\xd8\xb3\xd9\x85)", 0);
      if (doc->connected) {
        mmFreeList(moved);
        break;
      }
      Transaction *t = vlNewTransaction();
      Vector *total = kwNewVector();
      if (!t || !total || !mmAppendItem(t->values, total)) {
        // The move stays as dragged; it cannot be recorded.
        if (t) vlFreeTransaction(t);
        // In each of these failures the vector never got into t->values, so freeing the
        // transaction does not cover it.
        kwFreeVector(total);
        mmFreeList(moved);
        break;
      }
      *total = doc->drag;
      // The transaction's own list gives way to the gathered one, which it owns from now on; moved
      // must not be freed after this.
      mmFreeList(t->objects);
      t->objects = moved;
      t->type = 38;
      // The drag has already moved the elements. Performing the transaction now would apply the
      // displacement twice, a drag of 3 ending at 6.
      t->done = 1;
      if (!vlPushTransaction(t)) break;
      vlRefreshElementEdit(t->objects, 0x24317, 6);
      kvShowStatus(75, "");
      break;
    }
    default: break;
  }
  return 0;
}

// Links the copies first to last, or takes them out last to first, as t->done asks. On a failure
// it reverses what it had handled, flips t->done back to match the model and returns 0.
int vlLinkCopies(Transaction *t) {
  Document *d = vlVelor;
  if (t->done) {
    for (ListNode *n = t->objects->first; n; n = n->next) {
      void *e = n->item;
      const bool ok = vlPutElementBack(e);
      if (ok && vlObjectType(vlHeader(e)) == vlTypeTask) vlSortTasks();
      if (!ok) {
        // If the third copy fails, the second and then the first are taken out again.
        for (ListNode *back = n->previous; back; back = back->previous) vlTakeElementOut(back->item);
        t->done = 0;
        return 0;
      }
    }
    return 1;
  }
  for (ListNode *n = t->objects->last; n; n = n->previous) {
    void *e = n->item;
    if (!vlTakeElementOut(e)) {
      for (ListNode *back = n->next; back; back = back->next) vlPutElementBack(back->item);
      t->done = 1;
      return 0;
    }
    // A current camera, elevation or floor must not stay on a copy that has left the model. The
    // copy is already out of its list here, so firstOf cannot return it again.
    switch (vlObjectType(vlHeader(e))) {
      case vlTypeCamera:
        if (d->currentCamera == e) d->currentCamera = static_cast<Camera *>(firstOf(d->cameras));
        break;
      case vlTypeElevation:
        if (d->currentElevation == e) vlSetCurrentElevation(static_cast<Elevation *>(firstOf(d->elevations)));
        break;
      case vlTypeFloor:
        if (d->currentFloor == e) vlSetCurrentFloor(static_cast<Floor *>(firstOf(d->floors)));
        break;
      default: break;
    }
  }
  return 1;
}

void vlPerformDuplication(Transaction *t) {
  // After a failure the model is as before, so neither text nor refresh follows.
  if (!vlLinkCopies(t)) return;
  kvShowStatus(t->done ? 108 : 109, "");
  kvRefreshViews(0x317, 2);
}

void *vlCopyElement(void *e) {
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeBeam: return vlCopyBeam(static_cast<Beam *>(e));
    case vlTypeCamera: return vlCopyCamera(static_cast<Camera *>(e));
    case vlTypeColumn: return vlCopyColumn(static_cast<Column *>(e));
    case vlTypeDimension: return vlCopyDimension(static_cast<Dimension *>(e));
    case vlTypeElevation: return vlCopyElevation(static_cast<Elevation *>(e));
    case vlTypeFloor: return vlCopyFloor(static_cast<Floor *>(e));
    case vlTypeLight: return vlCopyLight(static_cast<Light *>(e));
    case vlTypeOpening: return vlCopyOpening(static_cast<Opening *>(e));
    case vlTypePath: return vlCopyPath(static_cast<Path *>(e));
    case vlTypeRaster: return vlCopyRaster(static_cast<Raster *>(e));
    case vlTypeSign: return vlCopySign(static_cast<Sign *>(e));
    case vlTypeSlab: return vlCopySlab(static_cast<Slab *>(e));
    case vlTypeTask: return vlCopyTask(static_cast<Task *>(e));
    case vlTypeText: return vlCopyText(static_cast<Text *>(e));
    case vlTypeWall: return vlCopyWall(static_cast<Wall *>(e));
    // Anchors, dependencies, spaces and views end here; vlCommitCopies takes null as a reason to
    // drop the source.
    default: return nullptr;
  }
}

// Changes sources: what gave no copy is removed, so the remaining sources and t->objects match
// place by place. From A, B, C with B not copied, sources keeps A, C beside the copies of A and C.
// Returns null when nothing was committed.
Transaction *vlCommitCopies(List *sources, int32_t type) {
  Transaction *t = vlNewTransaction();
  if (!t) return nullptr;
  t->type = type;
  for (ListNode *n = sources->first; n;) {
    // Read first, since the node may be removed below.
    ListNode *next = n->next;
    void *copy = vlCopyElement(n->item);
    if (!copy) {
      mmRemoveNode(sources, n);  // a kind that is not copied (or no memory)
    } else if (!mmAppendItem(t->objects, copy)) {
      t->done = 0;  // undone: the transaction frees its copies
      vlFreeTransaction(t);
      return nullptr;
    }
    n = next;
  }
  return vlCommitTransaction(t) ? t : nullptr;
}

int vlDuplicateTool() {
  Document *doc = vlVelor;
  Duplication &s = duplication;
  switch (doc->phase) {
    case vlPhaseHover: kvShowStatus(106, ""); break;
    case vlPhasePress: {
      s.transaction = nullptr;
      s.move.start(doc->pointer);
      // With the transaction left null, the drag and the release do nothing in a shared session.
      if (doc->connected) break;
      List *sources = mmNewList(mmCompareAddresses, nullptr);
      if (!sources) break;
      vlCollectSelection(sources);
      Task *root = static_cast<Task *>(firstOf(doc->tasks));
      // The root task is never duplicated; it is also unselected.
      if (root && mmFindItem(sources, root)) {
        mmRemoveItem(sources, root);
        root->selected = 0;
      }
      s.transaction = vlCommitCopies(sources, 39);
      mmFreeList(sources);
      // The release makes again the solids of the copies and of what they
      // were joined to here, on their sources, and are joined to there.
      if (s.transaction) vlPrepareElementEdit(s.transaction->objects);
      break;
    }
    case vlPhaseDrag: {
      Transaction *t = s.transaction;
      if (!t || !t->objects->count) break;
      // Moves the copies inside a transaction already committed. No vector is recorded: undo and
      // redo only unlink and link the copies, which keep the coordinates they were dragged to.
      s.move.step(t->objects, doc->pointer);
      kvShowStatus(107, "");
      kvShowPointerInfo(&doc->pointer);
      break;
    }
    case vlPhaseRelease: {
      ForgetPreparedEdit forget;
      Transaction *t = s.transaction;
      s.transaction = nullptr;
      s.move.end();
      if (!t || !t->objects->count) break;
      // Dragged floor copies may have changed level, so they are placed anew before the views are
      // refreshed.
      resortMovedFloors(t->objects);
      vlRefreshElementEdit(t->objects, 0x317, 2);
      break;
    }
    default: break;
  }
  return 0;
}
