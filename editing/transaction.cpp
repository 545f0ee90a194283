// The transaction road: push, undo, redo, the performer table and the
// routines the floor-wide performers share. See editing/transaction.h.
#include "editing/transaction.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "app/bridge.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/document_check.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/solid_generation.h"
#include "model/text.h"
#include "model/wall.h"
#include "model/user.h"
#include "editing/attribute_tools.h"
#include "editing/deletion.h"
#include "editing/displacement.h"
#include "editing/expansion.h"
#include "editing/geometral.h"
#include "editing/element_edits.h"
#include "editing/insertion.h"
#include "editing/insertion_other.h"
#include "editing/property_setters.h"
#include "editing/rotation.h"
#include "editing/table_actions.h"

// Performers by transaction type. Null entries: types no transaction is ever
// made of (redo, undo, origin, selection, view and query tools, no-op
// actions) and types whose tools are not built yet; a transaction of a null
// entry changes only its done flag.
const TransactionHandler vlTransactionHandlers[vlActionCount] = {
    // 0-9
    nullptr, nullptr, nullptr, nullptr, vlPerformGeometral, vlPerformAnchorInsertion, vlPerformBeamInsertion,
    vlPerformCameraInsertion, vlPerformColumnInsertion, vlPerformDependencyInsertion,
    // 10-19
    vlPerformDimensionInsertion, nullptr, vlPerformElevationInsertion, vlPerformFloorInsertion, nullptr,
    vlPerformLightInsertion, vlPerformOpeningInsertion, vlPerformOptimal, nullptr, vlPerformPathInsertion,
    // 20-29
    nullptr, vlPerformRasterInsertion, vlPerformSignInsertion, vlPerformSlabInsertion, vlPerformSpaceInsertion,
    vlPerformTaskInsertion, vlPerformTextInsertion, nullptr, vlPerformVertexInsertion, vlPerformViewInsertion,
    // 30-39
    vlPerformWallInsertion, nullptr, nullptr, nullptr, nullptr, nullptr, vlPerformBoolean, nullptr,
    vlPerformDisplacement, vlPerformDuplication,
    // 40-49
    vlPerformWidth, vlPerformSmooth, vlPerformColour, vlPerformFlooding, vlPerformStipple, vlPerformDeletion,
    vlPerformVertexRemoval, vlPerformRotation, vlPerformExpansion, vlPerformSymmetry,
    // 50-59: selection, view and query tools (nothing to perform)
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 60-69
    nullptr, vlPerformAnchorAbscissa, vlPerformAnchorOrdinate, vlPerformBeamHeight, vlPerformCameraViewerHeight,
    vlPerformCameraTargetHeight,
    vlPerformColumnLength, vlPerformColumnHeight,
    vlPerformColumnAngle, vlPerformDimensionDistance,
    // 70-79
    nullptr, vlPerformFloorMajorScale, vlPerformFloorMinorScale, nullptr, nullptr, vlPerformLightHeight,
    vlPerformOpeningApron, vlPerformOpeningHeight,
    vlPerformOpeningAngle, vlPerformOpeningStyle,
    // 80-89
    vlPerformOpeningHinge, vlPerformSignHeight, vlPerformSignStyle, vlPerformSlabHeight,
    vlPerformSlabInfluence, vlPerformSlabInclination, vlPerformSpaceArea, vlPerformSpaceHeight,
    vlPerformSpaceRename, vlPerformTaskStyle,
    // 90-97
    vlPerformTaskPriority, vlPerformTaskCompletion, vlPerformTaskWeight, vlPerformTextHeight,
    vlPerformTextAngle, vlPerformTextRename, vlPerformWallHeight, vlPerformWallInclination,
    // 98-107: groups and attribute tables
    vlPerformGroupInsertion, vlPerformGroupImport, vlPerformGroupRename, vlPerformGroupChange,
    vlPerformGroupRemove, vlPerformGroupVisibility, vlPerformFieldInsertion, vlPerformFieldUpdate,
    vlPerformFieldRemove, vlPerformAttributeUpdate,
    // 108-117: planning tables
    vlPerformTaskChange, vlPerformTaskParentChange, vlPerformResourceInsertion, vlPerformResourceRename,
    vlPerformResourceUpdate, vlPerformResourceRemove, vlPerformAssignmentInsertion,
    vlPerformAssignmentUpdate, vlPerformAssignmentRate, vlPerformAssignmentRemove,
    // 118-129: construction catalogue
    vlPerformCompositeInsertion, vlPerformCompositeRename, vlPerformCompositeRemove,
    vlPerformCompositeChange, vlPerformLayerInsertion, vlPerformLayerType, vlPerformLayerThickness,
    vlPerformLayerRemove, vlPerformMaterialInsertion, vlPerformMaterialRename, vlPerformMaterialUpdate,
    vlPerformMaterialRemove,
    // 130-142: knowledge base
    vlPerformConceptInsertion, vlPerformConceptRename, vlPerformConceptUpdate, vlPerformConceptRemove,
    vlPerformFactInsertion, vlPerformFactConcept, vlPerformFactOperator, vlPerformFactValue,
    vlPerformFactCertainty, vlPerformFactRemove, vlPerformRuleInsertion, vlPerformRuleRename,
    vlPerformRuleRemove,
};

// With KV_CHECK_EACH_TRANSACTION (the sanitizer build of the tests) every
// transaction, undo and redo ends with the document checker: an edit that
// breaks an invariant stops the program there, naming it, instead of leaving a
// later step to fail somewhere else.
static void checkDocumentAfter([[maybe_unused]] const char *what) {
#ifdef KV_CHECK_EACH_TRANSACTION
  if (!vlCheckDocument()) {
    std::fprintf(stderr, "the document is unsound after %s: %s\n", what, vlDocumentFault());
    std::abort();
  }
#endif
}

// Calls the performer of the transaction's type, when it has one. Returns 1
// when the transaction is now in the state its done flag asks for; 0 when the
// performer refused (it flipped the flag back and left the model as it was).
// Transactions whose performer changes only the elements it names (and the
// joins of those): the regeneration of the solids after them can be limited
// to those elements. The displacement, the rotation and the expansion name
// them in their objects, as does the insertion of an element of any kind but
// a floor (which adds its element, or takes it out again when undone; kinds
// that make no solid make none), that of an opening (which changes its wall's
// solids, in number too), the insertion and removal of a vertex (its slab's
// outline), the duplication and the symmetry (which add their copies, or take
// them out again when undone); the field setters of building elements, lamps,
// cameras, signs and spaces and the flood tool name each one after its old
// value, and the completion of a task names the task's elements (their
// colours follow it in the sequence display). The deletion takes its elements
// out, or puts them back when undone; the elements of a deleted task stay and
// go to the root task (and back), so they are made again. The boolean of
// slabs takes its operands out and puts its results in (or the reverse).
// The floor scales and the geometral edit of a camera or of another user's
// current item touch no solid: their edit names nothing. A deletion or
// insertion of floors and the geometral edit of the local user's floor or
// elevation stay whole regenerations: the floors built, or the cut of every
// solid, change.
// The table pages: an element given another task or construction is named
// before its old one; the edits of a construction's layers name the
// construction's users (a change of thickness refits them, and their joins
// follow; one of material recolours them); a material's update names the
// users of every construction with a layer of it; a group's visibility names
// the group's members (their solids leave the list or come back into it, and
// their junctions are made again), and elements moved to another group are
// named (they take its visibility and the attributes their procedures are read
// from), as are the members of a removed group, which go to the primary one.
// Resources, assignments, the links between tasks, and the records of
// constructions and materials that no element uses make no solid: their edits
// name nothing.
enum class Named {
  none, nothing, objects, afterValues, tasksAfterValues, beforeValues, deletion, boolean,
  compositeUsers, materialUsers, groupMembers, groupChanges, groupRemoval
};

static bool touchesNoSolid(const Transaction *t) {
  if (t->type == 71 || t->type == 72) return true;  // the floor scales
  if (t->type != 4) return false;
  // The geometral edit: a camera is no solid's; another user's item is not this document's current one.
  auto intAt = [](const List *list, uint32_t i) {
    const int32_t *v = static_cast<const int32_t *>(mmNthItem(list, i));
    return v ? *v : -1;
  };
  const Document *d = vlVelor;
  const int32_t user = intAt(t->objects, 0);
  return intAt(t->objects, 1) == vlTypeCamera ||
         (d->connected && (user < 0 || vlNthUser(d, static_cast<uint32_t>(user)) != d->currentUser));
}

static Named elementsNamed(const Transaction *t) {
  if (touchesNoSolid(t)) return Named::nothing;
  switch (t->type) {
    case 45: return Named::deletion;
    case 36: return Named::boolean;
    case 5: case 6: case 7: case 8: case 10: case 12: case 15: case 16:  // insertions
    case 19: case 21: case 22: case 23: case 24: case 25: case 26: case 29: case 30:
    case 28: case 46:                          // vertex insertion, vertex removal
    case 38: case 47: case 48:
    case 39: case 49:                          // duplication, symmetry
      return Named::objects;
    case 43:                                   // flooding
    case 63:                                   // beam height
    case 64: case 65:                          // camera eye and target heights
    case 66: case 67: case 68:                 // post length, height, angle
    case 75:                                   // lamp height
    case 76: case 77: case 78: case 79: case 80:  // opening apron, height, angle, style, hinge
    case 81:                                   // sign height
    case 83: case 84: case 85:                 // slab height, influence, inclination
    case 86: case 87:                          // space area, height
    case 96: case 97:                          // wall height, inclination
      return Named::afterValues;
    case 91:                                   // task completion
      return Named::tasksAfterValues;
    case 108:                                  // an element's task
    case 121:                                  // an element's construction
      return Named::beforeValues;
    case 122: case 123: case 124: case 125:    // a layer put in, of another material, thickness, removed
      return Named::compositeUsers;
    case 128:                                  // a material's value
      return Named::materialUsers;
    case 103:                                  // a group's visibility
      return Named::groupMembers;
    case 101:                                  // elements moved to another group
      return Named::groupChanges;
    case 102:                                  // a group removed, its members going to the primary group
      return Named::groupRemoval;
    case 109:                                  // a task's parent
    case 110: case 111: case 112: case 113:    // resources
    case 114: case 115: case 116: case 117:    // assignments
    case 118: case 119: case 120:              // a construction put in, renamed, removed (unused)
    case 126: case 127: case 129:              // a material put in, renamed, removed (unused)
      return Named::nothing;
    default:
      return Named::none;
  }
}

// The insertions, whose undo takes their element out of the model. (The undo
// of an opening's insertion is not a leaving: its wall stays and is made again.)
static bool isInsertion(int32_t type) {
  switch (type) {
    case 5: case 6: case 7: case 8: case 10: case 12: case 15: case 19: case 21: case 22: case 23: case 24:
    case 25: case 26: case 29: case 30: case 39: case 49:
      return true;
    default:
      return false;
  }
}

// The elements an edit names to the solid cache: a list of its own where the
// transaction's is not the one (`ok` false when it could not be made: the
// regeneration is then the whole one), and the elements that stay when the
// others leave, in a vector (no allocation of the model's own that a failure
// injected into an undo or redo could meet).
struct EditLists {
  const List *elements = nullptr;
  std::vector<void *> staying;
  bool leaving = false;
  List none;  // the empty list of an edit that touches no solid
  List *made = nullptr;
  bool ok = true;

  ~EditLists() { mmFreeList(made); }
  void add(void *e) {
    if (ok && !mmAppendItem(made, e)) ok = false;
  }
};

// Calls `visit` on each element of `item` when it is a task.
template <class Visit>
static void forEachTaskElement(void *item, Visit visit) {
  const Task *task = item && vlObjectType(vlHeader(item)) == vlTypeTask ? static_cast<const Task *>(item) : nullptr;
  for (ListNode *e = task && task->elements ? task->elements->first : nullptr; e; e = e->next) visit(e->item);
}

// The item at `index` of the list, or null.
static void *itemAt(const List *list, uint32_t index) { return list ? mmNthItem(list, index) : nullptr; }

// The construction of the layer a layer edit changes (put in: its value; the others: its object).
static const Composite *layerComposite(const Transaction *t) {
  const Layer *layer = static_cast<const Layer *>(itemAt(t->type == 122 ? t->values : t->objects, 0));
  return layer ? layer->composite : nullptr;
}

// The material that holds the value a material's update changes (its object
// is the address of the value), or null.
static const Material *materialHolding(const void *value) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(value);
  for (ListNode *n = vlVelor->materials ? vlVelor->materials->first : nullptr; n; n = n->next) {
    const uintptr_t m = reinterpret_cast<uintptr_t>(n->item);
    if (n->item && address >= m && address < m + sizeof(Material)) return static_cast<const Material *>(n->item);
  }
  return nullptr;
}

// The group whose visibility flag a visibility edit changes (its object), or null.
static const Group *groupShown(const void *flag) {
  for (ListNode *n = vlVelor->groups ? vlVelor->groups->first : nullptr; n; n = n->next)
    if (n->item && &static_cast<const Group *>(n->item)->visible == flag) return static_cast<const Group *>(n->item);
  return nullptr;
}

static void nameElements(const Transaction *t, EditLists &edit) {
  const Named named = elementsNamed(t);
  // A list of the transaction's own making; each element named once.
  std::unordered_set<const void *> seen;
  auto make = [&edit]() {
    edit.made = mmNewList(nullptr, nullptr);
    edit.ok = edit.made != nullptr;
    edit.elements = edit.made;
  };
  auto addOnce = [&edit, &seen](void *e) {
    if (e && seen.insert(e).second) edit.add(e);
  };
  auto addUsers = [&](const Composite *composite) {
    for (ListNode *u = composite && composite->users ? composite->users->first : nullptr; u; u = u->next)
      addOnce(u->item);
  };
  switch (named) {
    case Named::none: return;
    case Named::nothing: edit.elements = &edit.none; return;
    case Named::beforeValues:
    case Named::groupChanges: {
      // (element, old value) pairs; (element, old group, attributes) triples.
      make();
      const int stride = named == Named::groupChanges ? 3 : 2;
      for (ListNode *n = t->objects->first; n;) {
        addOnce(n->item);
        for (int k = 0; k < stride && n; k++) n = n->next;
      }
      return;
    }
    // A construction, material or group that cannot be found: the regeneration is the whole one.
    case Named::compositeUsers: {
      make();
      const Composite *composite = layerComposite(t);
      if (!composite) edit.ok = false;
      addUsers(composite);
      return;
    }
    case Named::materialUsers: {
      make();
      const Material *material = materialHolding(itemAt(t->objects, 0));
      if (!material) edit.ok = false;
      for (ListNode *l = material && material->users ? material->users->first : nullptr; l; l = l->next)
        if (l->item) addUsers(static_cast<const Layer *>(l->item)->composite);
      return;
    }
    case Named::groupMembers:
    case Named::groupRemoval: {
      make();
      const void *object = itemAt(t->objects, 0);
      const Group *group =
          named == Named::groupRemoval ? static_cast<const Group *>(object) : groupShown(object);
      if (!group) edit.ok = false;
      for (ListNode *r = group && group->records ? group->records->first : nullptr; r; r = r->next) addOnce(r->item);
      return;
    }
    case Named::objects:
      edit.elements = t->objects;
      edit.leaving = isInsertion(t->type) && !t->done;
      return;
    case Named::afterValues:
    case Named::tasksAfterValues: {
      // The elements of (old value, element) pairs, or of the tasks of those.
      make();
      for (ListNode *n = t->objects->first; n && n->next; n = n->next->next)
        if (named == Named::afterValues)
          edit.add(n->next->item);
        else
          forEachTaskElement(n->next->item, [&](void *e) { edit.add(e); });
      return;
    }
    case Named::deletion: {
      // Undone, nothing leaves: the tasks' elements are made again with the rest.
      edit.elements = t->objects;
      edit.leaving = t->done;
      std::unordered_set<const void *> deleted;
      for (ListNode *n = t->objects->first; n; n = n->next) deleted.insert(n->item);
      for (ListNode *n = t->objects->first; n; n = n->next)
        forEachTaskElement(n->item, [&](void *e) {
          if (!deleted.count(e)) edit.staying.push_back(e);
        });
      return;
    }
    case Named::boolean: {
      edit.elements = t->done ? t->objects : t->values;
      edit.leaving = true;
      const List *arriving = t->done ? t->values : t->objects;
      for (ListNode *n = arriving->first; n; n = n->next) edit.staying.push_back(n->item);
      return;
    }
  }
}

static int perform(Transaction *t) {
  int32_t wanted = t->done;
  EditLists edit;
  nameElements(t, edit);
  const bool followed = edit.ok && edit.elements;
  if (followed) vlBeginElementEdit(edit.elements, edit.leaving, &edit.staying);
  if (t->type > 0 && t->type < vlActionCount && vlTransactionHandlers[t->type])
    vlTransactionHandlers[t->type](t);
  if (followed) vlEndElementEdit();
  return t->done == wanted;
}

int vlPushTransaction(Transaction *transaction) {
  if (!transaction || !vlVelor) return 0;
  List *list = vlVelor->transactions;
  while (list->last) {
    Transaction *last = static_cast<Transaction *>(list->last->item);
    if (last && last->done != 0) break;
    vlFreeTransaction(last);
    mmRemoveLast(list);
  }
  ListNode *newestDone = vlLastDoneNode();
  ListNode *node = mmAppendItem(list, transaction);
  if (!node) {
    vlFreeTransaction(transaction);
    return 0;
  }
  if (transaction->done) newestDone = node;
  vlSetTransactionCursor(newestDone);
  checkDocumentAfter("a transaction");
  return 1;
}

// Applies the oldest undone transaction; the gesture test is the caller's.
static int redoNext() {
  ListNode *node = vlFirstUndoneNode();
  if (!node) {
    kvShowStatus(56, "");
    return 0;
  }
  Transaction *t = static_cast<Transaction *>(node->item);
  ListNode *newestDone = node->previous;
  t->done = 1;
  vlSetTransactionCursor(node);
  const int redone = perform(t);
  if (!redone) vlSetTransactionCursor(newestDone);  // it stays the oldest undone
  checkDocumentAfter("a redo");
  return redone;
}

int vlRedo() {
  if (vlGestureInProgress()) return 0;
  return redoNext();
}

int vlUndo() {
  if (vlGestureInProgress()) return 0;
  ListNode *node = vlLastDoneNode();
  if (!node) {
    kvShowStatus(52, "");
    return 0;
  }
  Transaction *t = static_cast<Transaction *>(node->item);
  t->done = 0;
  vlSetTransactionCursor(node->previous);
  const int undone = perform(t);
  if (!undone) vlSetTransactionCursor(node);  // it stays the newest done
  checkDocumentAfter("an undo");
  return undone;
}

int vlCommitTransaction(Transaction *transaction) {
  if (!transaction || !vlVelor) return 0;
  List *list = vlVelor->transactions;
  // The transaction goes in right after the newest done one and the undone
  // tail is dropped only once it has been applied: a commit that fails leaves
  // the history, and the undone edits that can still be redone, as they were.
  // It is linked by node, not by index: a long history is not walked.
  ListNode *newestDone = vlLastDoneNode();
  ListNode *node = mmNewNode();
  if (!node) {
    vlFreeTransaction(transaction);
    return 0;
  }
  node->item = transaction;
  mmLinkNodeBefore(list, newestDone ? newestDone->next : list->first, node);
  transaction->done = 1;
  vlSetTransactionCursor(node);
  if (!perform(transaction)) {
    vlFreeTransaction(transaction);  // undone: it frees the element it holds
    mmRemoveNode(list, node);
    vlSetTransactionCursor(newestDone);
    checkDocumentAfter("a refused transaction");
    return 0;
  }
  while (list->last != node) {
    vlFreeTransaction(list->last->item);
    mmRemoveLast(list);
  }
  vlSetTransactionCursor(node);
  checkDocumentAfter("a transaction");
  return 1;
}

// ---- Floor-wide links ------------------------------------------------------------

namespace {
// One pass of a floor-wide link: appends (mode 1) or removes each element
// into or from its list. An append pass stops appending at the first node
// that cannot be allocated; the removal pass that undoes it is limited to the
// `limit` appends that were made, which come first in the same walk.
struct FloorLink {
  int mode;
  uint32_t limit = UINT32_MAX;
  uint32_t done = 0;  // lists changed in this pass
  bool failed = false;

  void operator()(List *list, void *element) {
    if (!list || failed || done >= limit) return;
    if (mode != 1) {
      mmRemoveItem(list, element);
    } else if (!mmAppendItem(list, element)) {
      failed = true;
      return;
    }
    done++;
  }
};
}  // namespace

// Runs the walk in the mode; an append pass that fails is walked again as a
// removal of what it appended. Returns 1, or 0 after such a failure.
template <class Walk>
static int linkFloor(Walk walk, int mode) {
  FloorLink link{mode};
  walk(link);
  if (!link.failed) return 1;
  FloorLink undo{0, link.done};
  walk(undo);
  return 0;
}

static List *groupRecords(void *element) {
  Group *group = vlHeader(element)->group;
  return group ? group->records : nullptr;
}

static List *taskElements(void *element) {
  Task *task = vlGetObjectTask(vlHeader(element));
  return task ? task->elements : nullptr;
}

static List *compositeUsers(Composite *composite) {
  return composite ? composite->users : nullptr;
}

// Calls visit on every item of the floor's element lists named.
template <class Visit>
static void forEach(const List *list, Visit visit) {
  if (!list) return;
  for (ListNode *n = list->first; n; n = n->next)
    if (n->item) visit(n->item);
}

// Visits the floor's beams, columns, paths, rasters with their anchors (when
// asked), signs, slabs, dimensions, texts, and walls each followed by its
// openings: every element whose Link puts it into a group or task list.
template <class Visit>
static void forEachPlaced(const Floor *floor, bool rasters, Visit visit) {
  forEach(floor->beams, visit);
  forEach(floor->columns, visit);
  forEach(floor->paths, visit);
  if (rasters)
    forEach(floor->rasters, [&](void *e) {
      visit(e);
      forEach(static_cast<Raster *>(e)->anchors, visit);
    });
  forEach(floor->signs, visit);
  forEach(floor->slabs, visit);
  // Dimensions have no task: only their group's records take them.
  forEach(floor->dimensions, visit);
  forEach(floor->texts, visit);
  forEach(floor->walls, [&](void *e) {
    visit(e);
    forEach(static_cast<Wall *>(e)->openings, visit);
  });
}

int vlLinkFloorGroupRecords(Floor *floor, int mode) {
  if (!floor) return 1;
  return linkFloor(
      [floor](FloorLink &into) { forEachPlaced(floor, true, [&into](void *e) { into(groupRecords(e), e); }); },
      mode);
}

int vlLinkFloorTaskElements(Floor *floor, int mode) {
  if (!floor) return 1;
  // Rasters and anchors have no task.
  return linkFloor(
      [floor](FloorLink &into) { forEachPlaced(floor, false, [&into](void *e) { into(taskElements(e), e); }); },
      mode);
}

int vlLinkFloorCompositeUsers(Floor *floor, int mode) {
  if (!floor) return 1;
  return linkFloor(
      [floor](FloorLink &into) {
        forEach(floor->beams, [&](void *e) { into(compositeUsers(static_cast<Beam *>(e)->composite), e); });
        forEach(floor->columns, [&](void *e) { into(compositeUsers(static_cast<Column *>(e)->composite), e); });
        forEach(floor->slabs, [&](void *e) { into(compositeUsers(static_cast<Slab *>(e)->composite), e); });
        forEach(floor->walls, [&](void *e) {
          Wall *wall = static_cast<Wall *>(e);
          into(compositeUsers(wall->composite), wall);
          forEach(wall->openings, [&](void *o) {
            Opening *opening = static_cast<Opening *>(o);
            into(compositeUsers(opening->frameComposite), opening);
            into(compositeUsers(opening->glazingComposite), opening);
          });
        });
      },
      mode);
}

void vlRefitCompositeUsers(Composite *composite) {
  if (!composite || !composite->users) return;
  forEach(composite->users, vlRefitElement);
}

void vlRefitElement(void *e) {
  if (!e) return;
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeWall: {
      Wall *wall = static_cast<Wall *>(e);
      Vector start = wall->start, end = wall->end;
      vlDetachWall(wall);
      vlPlaceWall(wall, &start, &end);
      vlJoinWall(wall);
      break;
    }
    case vlTypeBeam: {
      Beam *beam = static_cast<Beam *>(e);
      Vector start = beam->start, end = beam->end;
      vlDisconnectBeam(beam);
      vlPlaceBeam(beam, &start, &end);
      vlConnectBeam(beam);
      break;
    }
    default:
      break;
  }
}
