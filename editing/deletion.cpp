// The deletion tools: the delete tool (action 45) removes every selected
// element, the delete-vertex tool (46) one vertex of a path or slab outline.
// The two hand the pointer to each other while it hovers. A deleted element is
// never freed by the deletion: it leaves every list of the model, keeps its own
// lists and id, and belongs to the transaction while the deletion is done.
#include "editing/deletion.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/bridge.h"
#include "editing/tool_support.h"
#include "editing/action.h"
#include "editing/journal.h"
#include "editing/transaction.h"
#include "model/assignment.h"
#include "model/dependency.h"
#include "model/task.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/light.h"
#include "model/membership.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/transaction.h"
#include "model/user.h"
#include "model/view.h"
#include "model/wall.h"

namespace {


List *recordsOf(void *e) {
  Group *g = vlHeader(e)->group;
  return g ? g->records : nullptr;
}

List *usersOf(Composite *c) { return c ? c->users : nullptr; }

// The lists an opening of a deleted wall leaves besides its wall's list.
int joinOpeningOfWall(Opening *o) {
  Task *task = vlGetObjectTask(o);
  return vlJoinLists(o, {{recordsOf(o)},
                         {task ? task->elements : nullptr},
                         {usersOf(o->frameComposite)},
                         {usersOf(o->glazingComposite)}});
}

void leaveOpeningOfWall(Opening *o) {
  Task *task = vlGetObjectTask(o);
  for (List *list : {recordsOf(o), task ? task->elements : nullptr, usersOf(o->frameComposite),
                     usersOf(o->glazingComposite)})
    vlLeaveList(list, o);
}

// A floor leaving, coming back: the solids made from elements are dropped
// and the views are asked to regenerate them with the model procedure. The
// procedure is not evaluated here: a performer can run inside a script text,
// which must go on after the edit. Solids read from a 3-D file stay.
void refreshFloors() {
  Document *d = vlVelor;
  if (d->solids) {
    ListNode *n = d->solids->first;
    while (n) {
      ListNode *next = n->next;
      Solid *s = static_cast<Solid *>(n->item);
      if (!s || s->elementId != -1) {
        kwFreeSolid(s);
        mmRemoveNode(d->solids, n);
      }
      n = next;
    }
  }
  kvUpdateBrowser(vlTypeFloor, 1);
}

// Moves a task's elements, assignments and children up (delete) or back.
int deleteTask(Task *task) {
  Document *d = vlVelor;
  Task *root = d->tasks->first ? static_cast<Task *>(d->tasks->first->item) : nullptr;
  if (!root || root == task) return 0;
  // Appends first, so that a failure leaves everything as it was.
  uint32_t elements = 0, assignments = 0, children = 0;
  bool ok = true;
  vlEachItem<ObjectHeader>(task->elements, [&](ObjectHeader *e) {
    if (ok && (ok = mmAppendItem(root->elements, e) != nullptr)) elements++;
  });
  vlEachItem<Assignment>(task->assignments, [&](Assignment *a) {
    if (ok && (ok = mmAppendItem(root->assignments, a) != nullptr)) assignments++;
  });
  vlEachItem<Task>(task->children, [&](Task *c) {
    if (ok && task->parent && (ok = mmAppendItem(task->parent->children, c) != nullptr)) children++;
  });
  if (!ok) {
    for (; elements; elements--) mmRemoveLast(root->elements);
    for (; assignments; assignments--) mmRemoveLast(root->assignments);
    for (; children; children--) mmRemoveLast(task->parent->children);
    return 0;
  }
  vlEachItem<ObjectHeader>(task->elements, [&](ObjectHeader *e) { vlSetObjectTask(e, root); });
  vlEachItem<Assignment>(task->assignments, [&](Assignment *a) { a->task = root; });
  vlEachItem<Task>(task->children, [&](Task *c) { c->parent = task->parent; });
  vlUnlinkTask(task);
  vlSortTasks();
  return 1;
}

int restoreTask(Task *task) {
  Document *d = vlVelor;
  Task *root = d->tasks->first ? static_cast<Task *>(d->tasks->first->item) : nullptr;
  if (!vlLinkTask(task)) return 0;
  vlEachItem<ObjectHeader>(task->elements, [&](ObjectHeader *e) {
    vlSetObjectTask(e, task);
    if (root) mmRemoveItem(root->elements, e);
  });
  vlEachItem<Assignment>(task->assignments, [&](Assignment *a) {
    a->task = task;
    if (root) mmRemoveItem(root->assignments, a);
  });
  vlEachItem<Task>(task->children, [&](Task *c) {
    if (c->parent) mmRemoveItem(c->parent->children, c);
    c->parent = task;
  });
  vlSortTasks();
  return 1;
}

// Takes one element out of the model; 0, with the element as it was, when
// memory ran out.
int takeOut(void *e) {
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeAnchor: vlUnlinkAnchor(static_cast<Anchor *>(e)); return 1;
    case vlTypeBeam:
      vlUnlinkBeam(static_cast<Beam *>(e));
      vlDisconnectBeam(static_cast<Beam *>(e));
      return 1;
    case vlTypeCamera:
      vlUnlinkCamera(static_cast<Camera *>(e));
      kvUpdateBrowser(vlTypeCamera, 1);
      return 1;
    case vlTypeColumn: vlUnlinkColumn(static_cast<Column *>(e)); return 1;
    case vlTypeDependency: vlUnlinkDependency(static_cast<Dependency *>(e)); return 1;
    case vlTypeDimension: vlUnlinkDimension(static_cast<Dimension *>(e)); return 1;
    case vlTypeElevation:
      vlUnlinkElevation(static_cast<Elevation *>(e));
      kvUpdateBrowser(vlTypeElevation, 1);
      return 1;
    case vlTypeFloor: {
      Floor *f = static_cast<Floor *>(e);
      vlLinkFloorGroupRecords(f, 0);
      vlLinkFloorTaskElements(f, 0);
      vlLinkFloorCompositeUsers(f, 0);
      vlUnlinkFloor(f);
      refreshFloors();
      return 1;
    }
    case vlTypeLight: vlUnlinkLight(static_cast<Light *>(e)); return 1;
    case vlTypeOpening: vlUnlinkOpening(static_cast<Opening *>(e)); return 1;
    case vlTypePath: vlUnlinkPath(static_cast<Path *>(e)); return 1;
    case vlTypeRaster: {
      Raster *r = static_cast<Raster *>(e);
      vlUnlinkRaster(r);
      vlEachItem<Anchor>(r->anchors, [](Anchor *a) { vlLeaveList(recordsOf(a), a); });
      return 1;
    }
    case vlTypeSign: vlUnlinkSign(static_cast<Sign *>(e)); return 1;
    case vlTypeSlab: vlUnlinkSlab(static_cast<Slab *>(e)); return 1;
    case vlTypeSpace: return vlUnlinkSpace(static_cast<Space *>(e));
    case vlTypeTask: return deleteTask(static_cast<Task *>(e));
    case vlTypeText: vlUnlinkText(static_cast<Text *>(e)); return 1;
    case vlTypeView: vlUnlinkView(static_cast<View *>(e)); return 1;
    case vlTypeWall: {
      Wall *w = static_cast<Wall *>(e);
      vlUnlinkWall(w);
      vlDetachWall(w);
      vlEachItem<Opening>(w->openings, [](Opening *o) { leaveOpeningOfWall(o); });
      return 1;
    }
    default: return 1;
  }
}

uint32_t listCount(const List *list) { return list ? list->count : 0; }

// Joins each item of the list from the last; the number joined before the
// first that could not be.
template <class T, class Join>
uint32_t joinBackwards(List *list, Join join) {
  uint32_t joined = 0;
  for (ListNode *n = list ? list->last : nullptr; n; n = n->previous, joined++)
    if (n->item && !join(static_cast<T *>(n->item))) break;
  return joined;
}

// Takes the `joined` last items of the list out again, the latest joined first.
template <class T, class Leave>
void leaveForwards(List *list, uint32_t joined, Leave leave) {
  ListNode *n = list ? list->last : nullptr;
  for (uint32_t i = 1; i < joined && n; i++) n = n->previous;
  for (; joined && n; n = n->next, joined--)
    if (n->item) leave(static_cast<T *>(n->item));
}

// ---- Joining many walls and beams again -------------------------------------------------
//
// A wall or beam that comes back joins the coinciding ends of the others of
// its floor list, which vlJoinWall finds by walking that list: the undo of a
// removal of n walls would walk the floor n times. An undo of many elements
// hashes the ends of each floor list once, at its first returning member,
// and joins every returning member through that index (MemberEnds), which
// finds the partners, junctions and corners the walk would find: the member
// is the list's last, and the index holds the list before it in its order.
// A member that comes back to the middle of its list (its place before the
// deletion) joins through vlJoinMember.

class Rejoins {
 public:
  // Joins the member that has just come back at the end of its floor list;
  // 1, or 0 when memory ran out (as vlJoinMember).
  int join(JunctionMember *m) {
    List *list = !m->floor ? nullptr : vlObjectType(m) == vlTypeWall ? m->floor->walls : m->floor->beams;
    if (!list || !list->last || list->last->item != m) return vlJoinMember(m);
    std::unique_ptr<MemberEnds> &ends = ends_[list];
    if (!ends) {
      ends = std::make_unique<MemberEnds>();
      for (ListNode *n = list->first; n != list->last; n = n->next)
        if (n->item) ends->add(static_cast<JunctionMember *>(n->item));
    }
    return ends->join(m);
  }

 private:
  std::unordered_map<const List *, std::unique_ptr<MemberEnds>> ends_;
};

// Puts one element back; 0, with the element still out, when memory ran out.
// Walls and beams join through `rejoins` when one is given. What left the
// model's lists with the element (a wall's openings, a raster's anchors)
// comes back first, latest first, so that each item finds the neighbours it
// had when it left.
int putBack(void *e, Rejoins *rejoins) {
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeAnchor: return vlLinkAnchor(static_cast<Anchor *>(e));
    case vlTypeBeam: {
      Beam *b = static_cast<Beam *>(e);
      if (!vlLinkBeam(b)) return 0;
      if (rejoins ? rejoins->join(b) : vlConnectBeam(b)) return 1;
      vlUnlinkBeam(b);
      return 0;
    }
    case vlTypeCamera:
      if (!vlLinkCamera(static_cast<Camera *>(e))) return 0;
      kvUpdateBrowser(vlTypeCamera, 1);
      return 1;
    case vlTypeColumn: return vlLinkColumn(static_cast<Column *>(e));
    case vlTypeDependency: return vlLinkDependency(static_cast<Dependency *>(e));
    case vlTypeDimension: return vlLinkDimension(static_cast<Dimension *>(e));
    case vlTypeElevation:
      if (!vlLinkElevation(static_cast<Elevation *>(e))) return 0;
      kvUpdateBrowser(vlTypeElevation, 1);
      return 1;
    case vlTypeFloor: {
      Floor *f = static_cast<Floor *>(e);
      if (!vlLinkFloorGroupRecords(f, 1)) return 0;
      if (!vlLinkFloorTaskElements(f, 1)) {
        vlLinkFloorGroupRecords(f, 0);
        return 0;
      }
      if (!vlLinkFloorCompositeUsers(f, 1) || !vlLinkFloor(f)) {
        vlLinkFloorCompositeUsers(f, 0);
        vlLinkFloorTaskElements(f, 0);
        vlLinkFloorGroupRecords(f, 0);
        return 0;
      }
      refreshFloors();
      return 1;
    }
    case vlTypeLight: return vlLinkLight(static_cast<Light *>(e));
    case vlTypeOpening: return vlLinkOpening(static_cast<Opening *>(e));
    case vlTypePath: return vlLinkPath(static_cast<Path *>(e));
    case vlTypeRaster: {
      Raster *r = static_cast<Raster *>(e);
      const uint32_t joined = joinBackwards<Anchor>(r->anchors, [](Anchor *a) { return vlJoinLists(a, {{recordsOf(a)}}); });
      if (joined == listCount(r->anchors) && vlLinkRaster(r)) return 1;
      leaveForwards<Anchor>(r->anchors, joined, [](Anchor *a) { vlLeaveList(recordsOf(a), a); });
      return 0;
    }
    case vlTypeSign: return vlLinkSign(static_cast<Sign *>(e));
    case vlTypeSlab: return vlLinkSlab(static_cast<Slab *>(e));
    case vlTypeSpace: return vlLinkSpace(static_cast<Space *>(e));
    case vlTypeTask: return restoreTask(static_cast<Task *>(e));
    case vlTypeText: return vlLinkText(static_cast<Text *>(e));
    case vlTypeView: return vlLinkView(static_cast<View *>(e));
    case vlTypeWall: {
      Wall *w = static_cast<Wall *>(e);
      const uint32_t joined = joinBackwards<Opening>(w->openings, joinOpeningOfWall);
      if (joined == listCount(w->openings)) {
        if (vlLinkWall(w)) {
          if (rejoins ? rejoins->join(w) : vlJoinWall(w)) return 1;
          vlUnlinkWall(w);
          vlDetachWall(w);
        }
      }
      leaveForwards<Opening>(w->openings, joined, leaveOpeningOfWall);
      return 0;
    }
    default: return 1;
  }
}

// ---- Back to the same places ------------------------------------------------------------
//
// Where each element deleted by a transaction stood in every list it left,
// until the undo puts it back there (the order of the lists is seen by files
// and scripts). Kept only for deletions; an element freed with its
// transaction leaves its entry behind, which a later deletion of a record
// at the same address replaces before any undo reads it.

std::unordered_map<const void *, ListPlaces> placesLeft;

// Takes the element out, keeping its places when `keep` is set.
int removeElement(void *e, bool keep = false) {
  if (!keep) return takeOut(e);
  ListPlaces &places = placesLeft[e];
  places.clear();
  int done;
  {
    KeepPlaces keeping(places);
    done = takeOut(e);
  }
  if (!done) placesLeft.erase(e);
  return done;
}

// Puts the element back, at the places its deletion kept when `toPlaces` is
// set and there are some.
int restoreElement(void *e, Rejoins *rejoins = nullptr, bool toPlaces = false) {
  auto found = toPlaces ? placesLeft.find(e) : placesLeft.end();
  if (found == placesLeft.end()) return putBack(e, rejoins);
  ListPlaces &places = found->second;
  int done;
  {
    // What leaves again on the way back (a failure) notes its places anew.
    KeepPlaces keeping(places);
    ReturnToPlaces returning(places);
    done = putBack(e, rejoins);
  }
  if (done) placesLeft.erase(e);
  return done;
}

// Undos of fewer elements join each wall and beam through its floor's list.
constexpr uint32_t kRejoinFrom = 8;

// The users' and the document's current items, and the root entries, that
// a deletion never takes, with the text that tells so.
struct Refusal {
  const void *item;
  int text;
};

void *firstOf(const List *list) { return list && list->first ? list->first->item : nullptr; }

// Takes the item out of the gathered list when it is there: unselected,
// its text shown. Returns 1 when it was.
int refuse(List *gathered, void *item, int text) {
  if (!item || !mmFindItem(gathered, item)) return 0;
  mmRemoveItem(gathered, item);
  vlHeader(item)->selected = 0;
  kvShowStatus(text, "");
  return 1;
}


uint32_t regionPolylines(ObjectHeader *e) {
  Region *r = static_cast<Slab *>(static_cast<void *>(e))->region;
  return r && r->polylines ? r->polylines->count : 0;
}

// 1 when the delete-vertex tool can take the vertex under the pointer.
bool onRemovableVertex(const Document *d) {
  Polyline *outline = vlVertexOutline(d->picked);
  if (!outline || d->hitKind != 0 || outline->coordinates->count <= 2) return false;
  if (vlObjectType(d->picked) == vlTypeSlab && regionPolylines(d->picked) != 1) return false;
  return true;
}

struct VertexPress {
  ObjectHeader *element = nullptr;
  int32_t id = -1;
  int32_t index = -1;
  Coordinate *vertex = nullptr;
} vertexPress;

}  // namespace

void vlRefreshFloorSolids() { refreshFloors(); }
int vlTakeElementOut(void *element) { return removeElement(element); }
int vlPutElementBack(void *element) { return restoreElement(element); }

void vlDeletionRefusals(List *gathered, bool *anyRefused) {
  Document *d = vlVelor;
  const Refusal refusals[] = {
      {d->currentTask, 140},         {d->currentFloor, 141},     {d->currentElevation, 142},
      {d->currentCamera, 143},       {firstOf(d->lights), 144},  {firstOf(d->tasks), 145},
      {firstOf(d->spaces), 146},
  };
  for (const Refusal &r : refusals)
    if (refuse(gathered, const_cast<void *>(r.item), r.text)) *anyRefused = true;
}

int vlDeleteTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover:
      if (onRemovableVertex(d))
        d->currentAction = 46;
      else
        kvShowStatus(136, "");
      break;
    case vlPhasePress:
      if (vlObjectType(d->picked) == -1) {
        kvShowStatus(64, "");
      } else {
        d->picked->selected = 1;
        kvShowStatus(137, "");
      }
      break;
    case vlPhaseDrag: kvShowPointerInfo(&d->pointer); break;
    case vlPhaseRelease: {
      // A deleted task takes its dependencies with it. The current task and
      // the root task are never deleted, so theirs stay.
      Task *root = static_cast<Task *>(firstOf(d->tasks));
      vlEachItem<Task>(d->tasks, [&](Task *t) {
        if (t->selected == 1 && t != d->currentTask && t != root)
          vlEachItem<Dependency>(t->dependencies, [](Dependency *dep) { dep->selected = 1; });
      });
      List *gathered = mmNewList(mmCompareAddresses, nullptr);
      if (!gathered) break;
      vlCollectSelectedOfTypes(gathered, 0xfffff);
      if (d->connected) {
        // Shared: every participant deletes when the relay sends the command
        // back; nobody loses the floor, elevation or camera it works in.
        bool refused = false;
        vlUsersDeletionRefusals(gathered, &refused);
        if (gathered->count) vlSendCommand(vlDeletionCommand(gathered));
        mmFreeList(gathered);
        break;
      }
      bool refused = false;
      vlDeletionRefusals(gathered, &refused);
      if (gathered->count == 0) {
        mmFreeList(gathered);
        if (refused) {
          kvRefreshViews(0x800017, 1);
          kvDrawSnapMarker(&d->markerPoint, 4);
        }
        break;
      }
      Transaction *t = vlNewTransaction();
      if (!t) {
        mmFreeList(gathered);
        break;
      }
      mmFreeList(t->objects);
      t->objects = gathered;
      t->type = 45;
      vlCommitTransaction(t);
      kvDrawSnapMarker(&d->markerPoint, 4);
      break;
    }
    default: break;
  }
  return 0;
}

bool vlCornerRemovalRefused(const ObjectHeader *element, uint32_t index) {
  if (vlObjectType(element) != vlTypeSlab) return false;
  const Polyline *outline = vlVertexOutline(element);
  if (!outline || !outline->coordinates || index >= outline->coordinates->count) return false;
  if (outline->coordinates->count <= 3) return true;
  // Judged on a copy, so that a refused removal never touches the slab nor
  // enters the history. A copy that cannot be made refuses.
  Polyline *without = kwCopyPolyline(outline);
  if (!without) return true;
  kwFreeCoordinate(mmNthItem(without->coordinates, index));
  mmRemoveAt(without->coordinates, index);
  const bool worse = vlOutlineEditRefused(vlOutlineFault(outline, element), vlOutlineFault(without, element));
  kwFreePolyline(without);
  return worse;
}

int vlDeleteVertexTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: {
      const int32_t type = vlObjectType(d->picked);
      if ((type == vlTypePath || type == vlTypeSlab) && !onRemovableVertex(d))
        d->currentAction = 45;
      else
        kvShowStatus(147, "");
      break;
    }
    case vlPhasePress: {
      vertexPress = VertexPress();
      Polyline *outline = vlVertexOutline(d->picked);
      if (outline && d->hitIndex >= 0) {
        vertexPress.element = d->picked;
        vertexPress.id = d->picked->id;
        vertexPress.index = d->hitIndex;
        vertexPress.vertex = static_cast<Coordinate *>(mmNthItem(outline->coordinates, d->hitIndex));
      }
      break;
    }
    case vlPhaseDrag:
      if (vertexPress.element) kvShowPointerInfo(&d->pointer);
      break;
    case vlPhaseRelease: {
      ObjectHeader *e = vertexPress.element;
      Polyline *outline = e && vlObjectById(vertexPress.id) == e ? vlVertexOutline(e) : nullptr;
      // The vertex must still be where it was pressed, and the outline keep
      // at least two points.
      if (!outline || !vertexPress.vertex ||
          mmNthItem(outline->coordinates, vertexPress.index) != vertexPress.vertex ||
          outline->coordinates->count <= 2) {
        kvShowStatus(64, "");
        vertexPress = VertexPress();
        break;
      }
      if (vlCornerRemovalRefused(e, static_cast<uint32_t>(vertexPress.index))) {
        kvShowStatus(1200, "");
        vertexPress = VertexPress();
        d->currentAction = 45;
        break;
      }
      if (d->connected) {
        vlSendCommand(vlVertexRemovalCommand(vertexPress.id, vertexPress.index));
      } else {
        Transaction *t = vlNewTransaction();
        int32_t *index = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
        if (t && index) {
          *index = vertexPress.index;
          t->type = 46;
          if (mmAppendItem(t->objects, e) && mmAppendItem(t->values, index)) {
            index = nullptr;  // the transaction owns it
            if (mmAppendItem(t->values, vertexPress.vertex)) {
              vlCommitTransaction(t);
              t = nullptr;
            }
          }
        }
        if (t) vlFreeTransaction(t);  // not done: frees the index only
        mmRelease(index);
        kvDrawSnapMarker(&d->markerPoint, 4);
      }
      vertexPress = VertexPress();
      d->currentAction = 45;
      break;
    }
    default: break;
  }
  return 0;
}

void vlPerformDeletion(Transaction *t) {
  if (t->done) {
    // Members leave before their owners.
    for (ListNode *n = t->objects->last; n; n = n->previous)
      if (!removeElement(n->item, true)) {
        for (ListNode *back = n->next; back; back = back->next) restoreElement(back->item, nullptr, true);
        t->done = 0;
        return;
      }
  } else {
    // Owners come back before their members.
    Rejoins rejoins;
    Rejoins *many = t->objects->count >= kRejoinFrom ? &rejoins : nullptr;
    for (ListNode *n = t->objects->first; n; n = n->next)
      if (!restoreElement(n->item, many, true)) {
        for (ListNode *back = n->previous; back; back = back->previous) removeElement(back->item, true);
        t->done = 1;
        return;
      }
  }
  kvShowStatus(t->done ? 138 : 139, "");
  bool floors = false;
  vlEachItem<ObjectHeader>(t->objects, [&](ObjectHeader *e) { floors |= vlObjectType(e) == vlTypeFloor; });
  kvRefreshViews(0x804317, floors ? 2 | 4 : 2);
}
