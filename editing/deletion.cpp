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

// Puts the item into each list or none; the lists may be null.
int joinAll(void *item, std::initializer_list<List *> lists) {
  std::vector<List *> done;
  for (List *l : lists) {
    if (!l) continue;
    if (!mmAppendItem(l, item)) {
      for (List *back : done) mmRemoveItem(back, item);
      return 0;
    }
    done.push_back(l);
  }
  return 1;
}

void leaveAll(void *item, std::initializer_list<List *> lists) {
  for (List *l : lists)
    if (l) mmRemoveItem(l, item);
}

List *usersOf(Composite *c) { return c ? c->users : nullptr; }

// The lists an opening of a deleted wall leaves besides its wall's list.
int joinOpeningOfWall(Opening *o) {
  Task *task = vlGetObjectTask(o);
  return joinAll(o, {recordsOf(o), task ? task->elements : nullptr, usersOf(o->frameComposite),
                     usersOf(o->glazingComposite)});
}

void leaveOpeningOfWall(Opening *o) {
  Task *task = vlGetObjectTask(o);
  leaveAll(o, {recordsOf(o), task ? task->elements : nullptr, usersOf(o->frameComposite),
               usersOf(o->glazingComposite)});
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
int removeElement(void *e) {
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
      vlEachItem<Anchor>(r->anchors, [](Anchor *a) { leaveAll(a, {recordsOf(a)}); });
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

// ---- Joining many walls and beams again -------------------------------------------------
//
// A wall or beam that comes back joins the coinciding ends of the others of
// its floor list, which vlJoinWall finds by walking that list: the undo of a
// removal of n walls would walk the floor n times. An undo of many elements
// hashes the ends of each floor list once, at its first returning member,
// and joins every returning member through that index (MemberEnds), which
// finds the partners, junctions and corners the walk would find: the member
// is the list's last, and the index holds the list before it in its order.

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
// Walls and beams join through `rejoins` when one is given.
int restoreElement(void *e, Rejoins *rejoins = nullptr) {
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
      if (!vlLinkRaster(r)) return 0;
      bool ok = true;
      uint32_t joined = 0;
      vlEachItem<Anchor>(r->anchors, [&](Anchor *a) {
        if (ok && (ok = joinAll(a, {recordsOf(a)}) != 0)) joined++;
      });
      if (ok) return 1;
      vlEachItem<Anchor>(r->anchors, [&](Anchor *a) {
        if (joined) {
          leaveAll(a, {recordsOf(a)});
          joined--;
        }
      });
      vlUnlinkRaster(r);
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
      if (!vlLinkWall(w)) return 0;
      if (!(rejoins ? rejoins->join(w) : vlJoinWall(w))) {
        vlUnlinkWall(w);
        return 0;
      }
      bool ok = true;
      uint32_t joined = 0;
      vlEachItem<Opening>(w->openings, [&](Opening *o) {
        if (ok && (ok = joinOpeningOfWall(o) != 0)) joined++;
      });
      if (ok) return 1;
      vlEachItem<Opening>(w->openings, [&](Opening *o) {
        if (joined) {
          leaveOpeningOfWall(o);
          joined--;
        }
      });
      vlUnlinkWall(w);
      vlDetachWall(w);
      return 0;
    }
    default: return 1;
  }
}

// ---- Many elements at once -------------------------------------------------------------
//
// An element leaves each list of the model that holds it by a search from the
// list's front, so a deletion of many elements (a whole selection, a removal
// sent by the relay) would walk the model's large lists (a group's records,
// a task's elements, a floor's walls) once per element. Before such a
// deletion the elements' nodes are brought to the front of each of those
// lists in the order in which the elements will leave it, so that every
// search ends at the first node. Only the departing nodes move: the items
// that stay keep their order, and the lists end as the element-by-element
// removal leaves them. A list this misses only costs its searches.

class DepartureOrder {
 public:
  // The item will leave the list next after those already named for it.
  void leaves(List *list, void *item) {
    if (!list || !item) return;
    auto [entry, first] = order_.try_emplace(list);
    if (first) lists_.push_back(list);
    entry->second.push_back(item);
  }

  // Takes out the junction that the member's leaving empties (down to one
  // member), as vlDetachMember will, from its floor's list.
  void leavesJunctions(JunctionMember *m) {
    auto leave = [&](Junction *j) {
      if (!j || !j->members) return;
      auto [entry, first] = remaining_.try_emplace(j, j->members->count);
      if (entry->second < 2) return;  // already taken out: no member points at it
      if (--entry->second < 2 && m->floor) leaves(m->floor->junctions, j);
    };
    leave(m->startJunction);
    if (m->endJunction != m->startJunction) leave(m->endJunction);
  }

  // The element and what leaves with it, in the order removeElement takes
  // them out; kinds not named here are searched for as before.
  void element(void *e) {
    ObjectHeader *h = vlHeader(e);
    Floor *floor = vlGetObjectFloor(h);
    List *Floor::*kind = nullptr;
    switch (vlObjectType(h)) {
      case vlTypeWall: kind = &Floor::walls; break;
      case vlTypeBeam: kind = &Floor::beams; break;
      case vlTypeColumn: kind = &Floor::columns; break;
      case vlTypeSlab: kind = &Floor::slabs; break;
      case vlTypePath: kind = &Floor::paths; break;
      case vlTypeSign: kind = &Floor::signs; break;
      case vlTypeText: kind = &Floor::texts; break;
      case vlTypeDimension: kind = &Floor::dimensions; break;
      case vlTypeOpening: opening(static_cast<Opening *>(e), true); return;
      default: return;
    }
    common(e);
    if (floor) leaves(floor->*kind, e);
    leaves(usersOf(vlGetObjectComposite(h, 0)), e);
    const int32_t type = vlObjectType(h);
    if (type == vlTypeWall || type == vlTypeBeam) leavesJunctions(static_cast<JunctionMember *>(e));
    if (type == vlTypeWall)
      vlEachItem<Opening>(static_cast<Wall *>(e)->openings, [&](Opening *o) { opening(o, false); });
  }

  // Moves the departing nodes to the front of their lists.
  void lineUp() {
    for (List *list : lists_) {
      std::vector<void *> &items = order_[list];
      if (items.size() < 2) continue;  // one search costs no more than the walk
      // An item may leave a list more than once (an opening whose frame and
      // glazing share a construction is twice among its users): each
      // departure gets one of the item's nodes, the first ones, which the
      // searches would find. slot: item -> its number; start[i] .. start[i +
      // 1]: the places of item i's nodes in `nodes`; taken[i]: how many found.
      std::unordered_map<void *, uint32_t> slot;
      slot.reserve(items.size());
      std::vector<uint32_t> start;  // each item's count first, then where its places begin
      for (void *item : items) {
        auto [entry, fresh] = slot.try_emplace(item, static_cast<uint32_t>(start.size()));
        if (fresh) start.push_back(0);
        start[entry->second]++;
      }
      uint32_t sum = 0;
      for (uint32_t &x : start) sum += std::exchange(x, sum);
      start.push_back(sum);
      std::vector<uint32_t> taken(start.size() - 1, 0);
      std::vector<ListNode *> nodes(items.size(), nullptr);
      for (ListNode *n = list->first; n; n = n->next) {
        auto found = slot.find(n->item);
        if (found == slot.end()) continue;
        const uint32_t i = found->second;
        if (start[i] + taken[i] < start[i + 1]) nodes[start[i] + taken[i]++] = n;
      }
      for (size_t k = items.size(); k-- > 0;) {
        const uint32_t i = slot[items[k]];
        if (taken[i] == 0) continue;
        mmMoveToFront(list, nodes[start[i] + --taken[i]]);
      }
    }
  }

 private:
  // The group's records and the task's elements.
  void common(void *e) {
    leaves(recordsOf(e), e);
    Task *task = vlGetObjectTask(vlHeader(e));
    leaves(task ? task->elements : nullptr, e);
  }

  // An opening removed itself (vlUnlinkOpening) or with its wall.
  void opening(Opening *o, bool itself) {
    common(o);
    leaves(usersOf(o->frameComposite), o);
    leaves(usersOf(o->glazingComposite), o);
    if (itself && o->wall) leaves(o->wall->openings, o);
  }

  std::unordered_map<List *, std::vector<void *>> order_;
  std::vector<List *> lists_;  // in the order first named
  std::unordered_map<Junction *, uint32_t> remaining_;
};

// Deletions of fewer elements search as they always did.
constexpr uint32_t kLineUpFrom = 8;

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
    if (t->objects->count >= kLineUpFrom) {
      DepartureOrder order;
      for (ListNode *n = t->objects->last; n; n = n->previous) order.element(n->item);
      order.lineUp();
    }
    // Members leave before their owners.
    for (ListNode *n = t->objects->last; n; n = n->previous)
      if (!removeElement(n->item)) {
        for (ListNode *back = n->next; back; back = back->next) restoreElement(back->item);
        t->done = 0;
        return;
      }
  } else {
    // Owners come back before their members.
    Rejoins rejoins;
    Rejoins *many = t->objects->count >= kLineUpFrom ? &rejoins : nullptr;
    for (ListNode *n = t->objects->first; n; n = n->next)
      if (!restoreElement(n->item, many)) {
        for (ListNode *back = n->previous; back; back = back->previous) removeElement(back->item);
        t->done = 1;
        return;
      }
  }
  kvShowStatus(t->done ? 138 : 139, "");
  bool floors = false;
  vlEachItem<ObjectHeader>(t->objects, [&](ObjectHeader *e) { floors |= vlObjectType(e) == vlTypeFloor; });
  kvRefreshViews(0x804317, floors ? 2 | 4 : 2);
}
