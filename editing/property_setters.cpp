// Property setters and change actions of the property grid. See
// editing/property_setters.h for the transaction layouts.
#include "editing/property_setters.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/transaction.h"
#include "engineering/task.h"
#include "geometry/list.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/dimension.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/object.h"
#include "model/light.h"
#include "model/opening.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/wall.h"

// Views that show walls and openings: plan, elevation, 3-D and the pages that
// list them; their building solids are made again.
static constexpr int kElementViews = 0x4707;

// ---- Field setters ------------------------------------------------------------------------

// One setter: the field it writes in an element of its kind, byte for byte.
struct FieldSetter {
  int32_t action;
  int32_t type;   // ObjectType of the elements it changes
  int done;       // status texts
  int undone;
  size_t size;    // bytes of the field
  void *(*field)(ObjectHeader *element);
  ObjectHeader *(*prototype)(Document *d);
  int refresh = kElementViews;  // views made again after the change; 0 none
  int flags = 2;
  // The prototype value is refused (nothing recorded, text 1105) when this
  // says no: an index outside its list, a text without its terminator.
  bool (*accept)(const void *value) = nullptr;
  // Around the write in the performer: an element taken out of its
  // junctions before and placed again after (beams), else null.
  void (*before)(ObjectHeader *element) = nullptr;
  void (*after)(ObjectHeader *element) = nullptr;
  // Every selected element is recorded, also those already of the value
  // (the floor scales); not while connected.
  bool everyElement = false;
  // After every element is written: the raster of the last anchor is placed
  // again from its anchors.
  bool placeRaster = false;
};

static ObjectHeader *wallPrototype(Document *d) { return d->prototypes.wall; }
static ObjectHeader *openingPrototype(Document *d) { return d->prototypes.opening; }

static ObjectHeader *columnPrototype(Document *d) { return d->prototypes.column; }
static ObjectHeader *lightPrototype(Document *d) { return d->prototypes.light; }
static ObjectHeader *signPrototype(Document *d) { return d->prototypes.sign; }
static ObjectHeader *slabPrototype(Document *d) { return d->prototypes.slab; }
static ObjectHeader *spacePrototype(Document *d) { return d->prototypes.space; }
static ObjectHeader *taskPrototype(Document *d) { return d->prototypes.task; }
static ObjectHeader *textPrototype(Document *d) { return d->prototypes.text; }

static bool int32Within(const void *value, int32_t lowest, int32_t highest) {
  int32_t v;
  std::memcpy(&v, value, sizeof v);
  return v >= lowest && v <= highest;
}
static bool signStyle(const void *value) { return int32Within(value, 0, 15); }
static bool taskType(const void *value) { return int32Within(value, vlTaskTypeProgram, vlTaskTypeActivity); }
static bool terminatedText(const void *value) {
  return std::memchr(value, 0, vlAttributeSize) != nullptr;
}

#define KV_FIELD(Type, member) \
  [](ObjectHeader *e) -> void * { return &static_cast<Type *>(e)->member; }

static const FieldSetter kOpeningApron{76, vlTypeOpening, 234, 235, sizeof(double), KV_FIELD(Opening, apron),
                                       openingPrototype};
static const FieldSetter kOpeningHeight{77, vlTypeOpening, 236, 237, sizeof(double),
                                        KV_FIELD(Opening, height), openingPrototype};
static const FieldSetter kOpeningAngle{78, vlTypeOpening, 238, 239, sizeof(double), KV_FIELD(Opening, angle),
                                       openingPrototype};
static const FieldSetter kOpeningStyle{79, vlTypeOpening, 240, 241, sizeof(int32_t), KV_FIELD(Opening, style),
                                       openingPrototype};
static const FieldSetter kOpeningHinge{80, vlTypeOpening, 242, 243, sizeof(int32_t), KV_FIELD(Opening, hinge),
                                       openingPrototype};
static const FieldSetter kWallHeight{96, vlTypeWall, 221, 222, sizeof(double), KV_FIELD(Wall, height),
                                     wallPrototype};
static const FieldSetter kWallInclination{97, vlTypeWall, 223, 224, sizeof(double),
                                          KV_FIELD(Wall, inclination), wallPrototype};
static ObjectHeader *beamPrototype(Document *d) { return d->prototypes.beam; }
static void unjoinBeam(ObjectHeader *e) { vlDisconnectBeam(static_cast<Beam *>(e)); }
// The section's new height gives new outlines and joints.
static void rejoinBeam(ObjectHeader *e) {
  Beam *beam = static_cast<Beam *>(e);
  const Vector start = beam->start, end = beam->end;
  vlPlaceBeam(beam, &start, &end);
  vlConnectBeam(beam);
}
static const FieldSetter kBeamHeight{63, vlTypeBeam, 266, 267, sizeof(double), KV_FIELD(Beam, height),
                                     beamPrototype, 0x24307, 2, nullptr, unjoinBeam, rejoinBeam};
static ObjectHeader *cameraPrototype(Document *d) { return d->prototypes.camera; }
// The view of a camera follows its new eye or target point.
static void placeCamera(ObjectHeader *e) {
  Camera *camera = static_cast<Camera *>(e);
  const Vector viewer = camera->viewer, target = camera->target;
  vlPlaceCamera(camera, &viewer, &target);
}
static const FieldSetter kCameraViewerHeight{64, vlTypeCamera, 413, 414, sizeof(double),
                                             KV_FIELD(Camera, viewer.z), cameraPrototype, 0x4004, 2, nullptr,
                                             nullptr, placeCamera};
static const FieldSetter kCameraTargetHeight{65, vlTypeCamera, 415, 416, sizeof(double),
                                             KV_FIELD(Camera, target.z), cameraPrototype, 0x4004, 2, nullptr,
                                             nullptr, placeCamera};
static ObjectHeader *dimensionPrototype(Document *d) { return d->prototypes.dimension; }
// The dimension line moves to the new offset.
static void placeDimension(ObjectHeader *e) {
  Dimension *dimension = static_cast<Dimension *>(e);
  const Vector start = dimension->start, end = dimension->end;
  vlPlaceDimension(dimension, &start, &end, dimension->offset);
}
static const FieldSetter kDimensionDistance{69, vlTypeDimension, 291, 292, sizeof(double),
                                            KV_FIELD(Dimension, offset), dimensionPrototype, 0x201, 1, nullptr,
                                            nullptr, placeDimension};
static ObjectHeader *floorPrototype(Document *d) { return d->prototypes.floor; }
static const FieldSetter kFloorMajorScale{71, vlTypeFloor, 424, 425, sizeof(double), KV_FIELD(Floor, majorScale),
                                          floorPrototype, 0x1, 2, nullptr, nullptr, nullptr, true};
static const FieldSetter kFloorMinorScale{72, vlTypeFloor, 426, 427, sizeof(double), KV_FIELD(Floor, minorScale),
                                          floorPrototype, 0x1, 2, nullptr, nullptr, nullptr, true};
static ObjectHeader *anchorPrototype(Document *d) { return d->prototypes.anchor; }
static const FieldSetter kAnchorAbscissa{61, vlTypeAnchor, 392, 393, sizeof(double), KV_FIELD(Anchor, modelPoint.x),
                                         anchorPrototype, 0x1, 1, nullptr, nullptr, nullptr, false, true};
static const FieldSetter kAnchorOrdinate{62, vlTypeAnchor, 394, 395, sizeof(double), KV_FIELD(Anchor, modelPoint.y),
                                         anchorPrototype, 0x1, 1, nullptr, nullptr, nullptr, false, true};
static const FieldSetter kColumnLength{66, vlTypeColumn, 275, 276, sizeof(double), KV_FIELD(Column, length),
                                       columnPrototype, 0x24307};
static const FieldSetter kColumnHeight{67, vlTypeColumn, 279, 280, sizeof(double), KV_FIELD(Column, height),
                                       columnPrototype, 0x24307};
static const FieldSetter kColumnAngle{68, vlTypeColumn, 281, 282, sizeof(double), KV_FIELD(Column, angle),
                                      columnPrototype, 0x4307};
static const FieldSetter kLightHeight{75, vlTypeLight, 403, 404, sizeof(double), KV_FIELD(Light, position.z),
                                      lightPrototype, 0x4004};
static const FieldSetter kSignHeight{81, vlTypeSign, 300, 301, sizeof(double), KV_FIELD(Sign, position.z),
                                     signPrototype, 0x4307};
static const FieldSetter kSignStyle{82, vlTypeSign, 302, 303, sizeof(int32_t), KV_FIELD(Sign, style),
                                    signPrototype, 0x201, 1, signStyle};
static const FieldSetter kSlabHeight{83, vlTypeSlab, 311, 312, sizeof(double), KV_FIELD(Slab, height),
                                     slabPrototype, 0x4307};
static const FieldSetter kSlabInfluence{84, vlTypeSlab, 313, 314, sizeof(double), KV_FIELD(Slab, influence),
                                        slabPrototype, 0};
static const FieldSetter kSlabInclination{85, vlTypeSlab, 315, 316, sizeof(double),
                                          KV_FIELD(Slab, inclination), slabPrototype, 0x4307};
static const FieldSetter kSpaceArea{86, vlTypeSpace, 324, 325, sizeof(double), KV_FIELD(Space, area),
                                    spacePrototype, 0x800207, 3};
static const FieldSetter kSpaceHeight{87, vlTypeSpace, 326, 327, sizeof(double), KV_FIELD(Space, height),
                                      spacePrototype, 0x800207, 3};
static const FieldSetter kSpaceName{88, vlTypeSpace, 328, 329, vlAttributeSize, KV_FIELD(Space, name),
                                    spacePrototype, 0x800200, 1, terminatedText};
static const FieldSetter kTaskStyle{89, vlTypeTask, 338, 339, sizeof(int32_t), KV_FIELD(Task, taskType),
                                    taskPrototype, 0, 2, taskType};
static const FieldSetter kTaskPriority{90, vlTypeTask, 340, 341, sizeof(int32_t), KV_FIELD(Task, priority),
                                       taskPrototype, 0};
static const FieldSetter kTaskCompletion{91, vlTypeTask, 342, 343, sizeof(double), KV_FIELD(Task, completion),
                                         taskPrototype, 0x15};
static const FieldSetter kTaskWeight{92, vlTypeTask, 346, 347, sizeof(double), KV_FIELD(Task, weight),
                                     taskPrototype, 0x10, 1};
static const FieldSetter kTextHeight{93, vlTypeText, 348, 349, sizeof(double), KV_FIELD(Text, height),
                                     textPrototype, 0x201, 1};
static const FieldSetter kTextAngle{94, vlTypeText, 350, 351, sizeof(double), KV_FIELD(Text, angle),
                                    textPrototype, 0x201, 1};
static const FieldSetter kTextString{95, vlTypeText, 352, 353, vlAttributeSize, KV_FIELD(Text, string),
                                     textPrototype, 0x201, 1, terminatedText};
#undef KV_FIELD

// The selected elements of the kinds in `mask`, in the order of
// vlCollectSelectedOfTypes; null when the list cannot be made.
static List *selectedOf(int32_t mask) {
  List *list = mmNewList(mmCompareAddresses, nullptr);
  if (list) vlCollectSelectedOfTypes(list, mask);
  return list;
}

// Appends both items or neither; false when memory ran out.
static bool appendPair(List *list, void *a, void *b) {
  ListNode *first = mmAppendItem(list, a);
  if (!first) return false;
  if (mmAppendItem(list, b)) return true;
  mmRemoveLast(list);
  return false;
}

// Commits the transaction when it recorded something; otherwise frees it and
// shows `emptyText` (0: no text). Returns 1 when it was committed.
static int commitOrDrop(Transaction *t, int emptyText) {
  if (!t->objects->first) {
    vlFreeTransaction(t);
    if (emptyText) kvShowStatus(emptyText, "");
    return 0;
  }
  if (!vlCommitTransaction(t)) return 0;
  if (vlVelor) kvDrawSnapMarker(&vlVelor->markerPoint, 4);
  return 1;
}

static int runSetter(const FieldSetter &s) {
  Document *d = vlVelor;
  if (!d || d->phase != vlPhaseRelease || (s.everyElement && d->connected)) return 0;
  ObjectHeader *prototype = s.prototype(d);
  if (!prototype) return 0;
  const void *value = s.field(prototype);
  // A value the grid never stores (not a number, an index outside its list,
  // an unterminated text) is refused before anything is recorded.
  if (s.size == sizeof(double) && !std::isfinite(*static_cast<const double *>(value))) {
    kvShowStatus(1105, "");
    return 0;
  }
  if (s.accept && !s.accept(value)) {
    kvShowStatus(1105, "");
    return 0;
  }
  List *selected = selectedOf(s.type);
  Transaction *t = selected ? vlNewTransaction() : nullptr;
  if (!t) {
    mmFreeList(selected);
    return 0;
  }
  t->type = s.action;
  bool ok = true;
  for (ListNode *n = selected->first; n && ok; n = n->next) {
    ObjectHeader *e = vlHeader(n->item);
    if (!s.everyElement && std::memcmp(s.field(e), value, s.size) == 0) continue;
    void *old = mmAllocate(s.size);
    if (!old) {
      ok = false;
      break;
    }
    std::memcpy(old, s.field(e), s.size);
    if (!appendPair(t->objects, old, e)) {
      mmRelease(old);
      ok = false;
    }
  }
  mmFreeList(selected);
  void *newValue = ok && t->objects->first ? mmAllocate(s.size) : nullptr;
  if (newValue) {
    std::memcpy(newValue, value, s.size);
    if (!mmAppendItem(t->values, newValue)) {
      mmRelease(newValue);
      ok = false;
    }
  } else if (t->objects->first) {
    ok = false;
  }
  if (!ok) {
    vlFreeTransaction(t);
    return 0;
  }
  return commitOrDrop(t, 64);
}

static void performSetter(Transaction *t, const FieldSetter &s) {
  const void *newValue = t->values->first ? t->values->first->item : nullptr;
  for (ListNode *n = t->objects->first; n && n->next; n = n->next->next) {
    const void *value = t->done ? newValue : n->item;
    ObjectHeader *e = vlHeader(n->next->item);
    if (!value) continue;
    if (s.before) s.before(e);
    std::memcpy(s.field(e), value, s.size);
    if (s.after) s.after(e);
  }
  if (s.placeRaster && t->objects->last) {
    Anchor *last = static_cast<Anchor *>(vlHeader(t->objects->last->item));
    if (last->raster) kvPlaceRaster(last->raster);
  }
  // Walls were mitred with their old height; the solids follow the new one.
  kvShowStatus(t->done ? s.done : s.undone, "");
  kvUpdateParameters();
  if (s.refresh) kvRefreshViews(s.refresh, s.flags);
}

int vlSetOpeningApron() { return runSetter(kOpeningApron); }
int vlSetOpeningHeight() { return runSetter(kOpeningHeight); }
int vlSetOpeningAngle() { return runSetter(kOpeningAngle); }
int vlSetOpeningStyle() { return runSetter(kOpeningStyle); }
int vlSetOpeningHinge() { return runSetter(kOpeningHinge); }
int vlSetWallHeight() { return runSetter(kWallHeight); }
int vlSetWallInclination() { return runSetter(kWallInclination); }
int vlSetBeamHeight() { return runSetter(kBeamHeight); }
int vlSetCameraViewerHeight() { return runSetter(kCameraViewerHeight); }
int vlSetCameraTargetHeight() { return runSetter(kCameraTargetHeight); }
int vlSetDimensionDistance() { return runSetter(kDimensionDistance); }
int vlSetFloorMajorScale() { return runSetter(kFloorMajorScale); }
int vlSetFloorMinorScale() { return runSetter(kFloorMinorScale); }
int vlSetAnchorAbscissa() { return runSetter(kAnchorAbscissa); }
int vlSetAnchorOrdinate() { return runSetter(kAnchorOrdinate); }
int vlSetColumnLength() { return runSetter(kColumnLength); }
int vlSetColumnHeight() { return runSetter(kColumnHeight); }
int vlSetColumnAngle() { return runSetter(kColumnAngle); }
int vlSetLightHeight() { return runSetter(kLightHeight); }
int vlSetSignHeight() { return runSetter(kSignHeight); }
int vlSetSignStyle() { return runSetter(kSignStyle); }
int vlSetSlabHeight() { return runSetter(kSlabHeight); }
int vlSetSlabInfluence() { return runSetter(kSlabInfluence); }
int vlSetSlabInclination() { return runSetter(kSlabInclination); }
int vlSetSpaceArea() { return runSetter(kSpaceArea); }
int vlSetSpaceHeight() { return runSetter(kSpaceHeight); }
int vlSetSpaceName() { return runSetter(kSpaceName); }
int vlSetTaskStyle() { return runSetter(kTaskStyle); }
int vlSetTaskPriority() { return runSetter(kTaskPriority); }
int vlSetTaskCompletion() { return runSetter(kTaskCompletion); }
int vlSetTaskWeight() { return runSetter(kTaskWeight); }
int vlSetTextHeight() { return runSetter(kTextHeight); }
int vlSetTextAngle() { return runSetter(kTextAngle); }
int vlSetTextString() { return runSetter(kTextString); }

void vlPerformOpeningApron(Transaction *t) { performSetter(t, kOpeningApron); }
void vlPerformOpeningHeight(Transaction *t) { performSetter(t, kOpeningHeight); }
void vlPerformOpeningAngle(Transaction *t) { performSetter(t, kOpeningAngle); }
void vlPerformOpeningStyle(Transaction *t) { performSetter(t, kOpeningStyle); }
void vlPerformOpeningHinge(Transaction *t) { performSetter(t, kOpeningHinge); }
void vlPerformWallHeight(Transaction *t) { performSetter(t, kWallHeight); }
void vlPerformWallInclination(Transaction *t) { performSetter(t, kWallInclination); }
void vlPerformBeamHeight(Transaction *t) { performSetter(t, kBeamHeight); }
void vlPerformCameraViewerHeight(Transaction *t) { performSetter(t, kCameraViewerHeight); }
void vlPerformCameraTargetHeight(Transaction *t) { performSetter(t, kCameraTargetHeight); }
void vlPerformDimensionDistance(Transaction *t) { performSetter(t, kDimensionDistance); }
void vlPerformFloorMajorScale(Transaction *t) { performSetter(t, kFloorMajorScale); }
void vlPerformFloorMinorScale(Transaction *t) { performSetter(t, kFloorMinorScale); }
void vlPerformAnchorAbscissa(Transaction *t) { performSetter(t, kAnchorAbscissa); }
void vlPerformAnchorOrdinate(Transaction *t) { performSetter(t, kAnchorOrdinate); }
void vlPerformColumnLength(Transaction *t) { performSetter(t, kColumnLength); }
void vlPerformColumnHeight(Transaction *t) { performSetter(t, kColumnHeight); }
void vlPerformColumnAngle(Transaction *t) { performSetter(t, kColumnAngle); }
void vlPerformLightHeight(Transaction *t) { performSetter(t, kLightHeight); }
void vlPerformSignHeight(Transaction *t) { performSetter(t, kSignHeight); }
void vlPerformSignStyle(Transaction *t) { performSetter(t, kSignStyle); }
void vlPerformSlabHeight(Transaction *t) { performSetter(t, kSlabHeight); }
void vlPerformSlabInfluence(Transaction *t) { performSetter(t, kSlabInfluence); }
void vlPerformSlabInclination(Transaction *t) { performSetter(t, kSlabInclination); }
void vlPerformSpaceArea(Transaction *t) { performSetter(t, kSpaceArea); }
void vlPerformSpaceHeight(Transaction *t) { performSetter(t, kSpaceHeight); }
void vlPerformSpaceRename(Transaction *t) { performSetter(t, kSpaceName); }
void vlPerformTaskStyle(Transaction *t) { performSetter(t, kTaskStyle); }
void vlPerformTaskPriority(Transaction *t) { performSetter(t, kTaskPriority); }
void vlPerformTaskCompletion(Transaction *t) { performSetter(t, kTaskCompletion); }
void vlPerformTaskWeight(Transaction *t) { performSetter(t, kTaskWeight); }
void vlPerformTextHeight(Transaction *t) { performSetter(t, kTextHeight); }
void vlPerformTextAngle(Transaction *t) { performSetter(t, kTextAngle); }
void vlPerformTextRename(Transaction *t) { performSetter(t, kTextString); }

// ---- Change actions --------------------------------------------------------------------------

// The phase and connection test every change action starts with.
static Document *changeDocument() {
  Document *d = vlVelor;
  if (!d || d->phase != vlPhaseRelease || d->connected) return nullptr;
  return d;
}

// Moves `element` from one membership list to another (either may be null).
// False when the append ran out of memory: nothing changed then.
static bool moveMember(List *from, List *to, void *element) {
  if (from == to) return true;
  if (to && !mmAppendItem(to, element)) return false;
  if (from) mmRemoveItem(from, element);
  return true;
}

// A new attribute list for a member of `group`: one empty 256-byte value per
// field name. Null when memory ran out.
static List *emptyAttributes(const Group *group) {
  List *list = mmNewList(mmCompareAddresses, mmRelease);
  if (!list) return nullptr;
  if (group && group->fieldNames)
    for (ListNode *n = group->fieldNames->first; n; n = n->next) {
      char *value = static_cast<char *>(mmAllocate(vlAttributeSize));
      if (!value || !mmAppendItem(list, value)) {
        mmRelease(value);
        mmFreeList(list);
        return nullptr;
      }
      value[0] = 0;
    }
  return list;
}

int vlChangeGroup() {
  Document *d = changeDocument();
  if (!d || !d->currentGroup) return 0;
  List *selected = selectedOf(0x9FFFD);
  Transaction *t = selected ? vlNewTransaction() : nullptr;
  if (!t) {
    mmFreeList(selected);
    return 0;
  }
  t->type = 101;
  bool ok = true;
  for (ListNode *n = selected->first; n && ok; n = n->next) {
    ObjectHeader *e = vlHeader(n->item);
    if (e->group == d->currentGroup) continue;
    List *attributes = emptyAttributes(d->currentGroup);
    ok = attributes && appendPair(t->objects, e, e->group);
    if (ok && !mmAppendItem(t->objects, attributes)) {
      mmRemoveLast(t->objects);
      mmRemoveLast(t->objects);
      ok = false;
    }
    if (!ok) mmFreeList(attributes);
  }
  mmFreeList(selected);
  if (!ok) {
    vlFreeTransaction(t);
    return 0;
  }
  if (t->objects->first && !mmAppendItem(t->values, d->currentGroup)) {
    vlFreeTransaction(t);
    return 0;
  }
  return commitOrDrop(t, 0);
}

// Gives the element of a triple the group and the attribute list it does not
// wear, keeping the other in the triple.
static void swapGroup(ListNode *triple, Group *group) {
  ObjectHeader *e = vlHeader(triple->item);
  List *worn = e->attributes;
  e->attributes = static_cast<List *>(triple->next->next->item);
  triple->next->next->item = worn;
  e->group = group;
}

void vlPerformGroupChange(Transaction *t) {
  Group *newGroup = t->values->first ? static_cast<Group *>(t->values->first->item) : nullptr;
  auto ends = [&](const ListNode *n, Group **from, Group **to) {
    Group *old = static_cast<Group *>(n->next->item);
    *from = t->done ? old : newGroup;
    *to = t->done ? newGroup : old;
  };
  for (ListNode *n = t->objects->first; n && n->next && n->next->next; n = n->next->next->next) {
    Group *from, *to;
    ends(n, &from, &to);
    if (!moveMember(from ? from->records : nullptr, to ? to->records : nullptr, n->item)) {
      // Put the elements already moved back; the road reports the refusal.
      for (ListNode *m = t->objects->first; m != n; m = m->next->next->next) {
        ends(m, &from, &to);
        moveMember(to ? to->records : nullptr, from ? from->records : nullptr, m->item);
        swapGroup(m, from);
      }
      t->done = !t->done;
      return;
    }
    swapGroup(n, to);
  }
  kvShowStatus(t->done ? 916 : 917, "");
  kvUpdateBrowser(vlTypeFloor | vlTypeElevation | vlTypeCamera, 0);
  kvUpdateParameters();
  kvRefreshViews(0x213, 1);
}

int vlUpdateAttribute() {
  Document *d = changeDocument();
  if (!d || !d->currentGroup) return 0;
  const double x = d->pointer.x, y = d->pointer.y;
  // Indexes arrive as window numbers: -1 (an element not in its group's
  // records) and anything out of range change nothing.
  if (!(x >= 0 && y >= 0 && x < 2147483647.0 && y < 2147483647.0)) return 0;
  ObjectHeader *e = vlHeader(mmNthItem(d->currentGroup->records, (uint32_t)y));
  if (!e || !e->attributes) return 0;
  char *buffer = static_cast<char *>(mmNthItem(e->attributes, (uint32_t)x));
  if (!buffer) return 0;
  Transaction *t = vlNewTransaction();
  char *old = static_cast<char *>(mmAllocate(vlAttributeSize));
  if (!t || !old || !appendPair(t->objects, e, buffer) || !mmAppendItem(t->values, old)) {
    mmRelease(old);
    vlFreeTransaction(t);
    return 0;
  }
  std::memcpy(old, buffer, vlAttributeSize);
  t->type = 107;
  t->done = 1;
  if (!vlPushTransaction(t)) return 0;  // freed with its copy; the value is untouched
  // The query is bounded by its own size; the copy keeps the terminator.
  std::memcpy(buffer, vlDefaultSelectQuery, vlAttributeSize);
  buffer[vlAttributeSize - 1] = 0;
  const int32_t kind = vlObjectType(e);
  if (kind == vlTypeFloor || kind == vlTypeElevation || kind == vlTypeCamera) kvUpdateBrowser(kind, 0);
  kvShowStatus(931, "");
  kvRefreshViews(0x213, 1);
  return 1;
}

void vlPerformAttributeUpdate(Transaction *t) {
  if (!t->objects->first || !t->objects->first->next || !t->values->first) return;
  ObjectHeader *e = vlHeader(t->objects->first->item);
  char *buffer = static_cast<char *>(t->objects->first->next->item);
  char *other = static_cast<char *>(t->values->first->item);
  char swap[vlAttributeSize];
  std::memcpy(swap, buffer, vlAttributeSize);
  std::memcpy(buffer, other, vlAttributeSize);
  std::memcpy(other, swap, vlAttributeSize);
  const int32_t kind = vlObjectType(e);
  if (kind == vlTypeFloor || kind == vlTypeElevation || kind == vlTypeCamera) kvUpdateBrowser(kind, 0);
  kvShowStatus(t->done ? 931 : 932, "");
  kvUpdateParameters();
  kvRefreshViews(0x213, 1);
}

int vlChangeTask() {
  Document *d = changeDocument();
  if (!d || !d->currentTask) return 0;
  List *selected = selectedOf(0x8EC08);
  Transaction *t = selected ? vlNewTransaction() : nullptr;
  if (!t) {
    mmFreeList(selected);
    return 0;
  }
  t->type = 108;
  bool ok = mmAppendItem(t->values, d->currentTask) != nullptr;
  for (ListNode *n = selected->first; n && ok; n = n->next) {
    ObjectHeader *e = vlHeader(n->item);
    Task *task = vlGetObjectTask(e);
    if (task != d->currentTask) ok = appendPair(t->objects, e, task);
  }
  mmFreeList(selected);
  if (!ok) {
    vlFreeTransaction(t);
    return 0;
  }
  return commitOrDrop(t, 0);
}

// How a pairs transaction (element, old owner), values[0] the new owner,
// moves an element: the owner's member list and the element's own reference.
struct OwnerMove {
  List *(*members)(void *owner);
  void (*set)(ObjectHeader *element, void *owner, int32_t selector);
};

// Moves every element of the transaction to the owner its done flag asks for.
// When a member list cannot grow, the elements already moved go back, the
// done flag flips back and the result is false.
static bool moveOwners(Transaction *t, const OwnerMove &move, int32_t selector) {
  void *newOwner = t->values->first ? t->values->first->item : nullptr;
  auto ends = [&](const ListNode *n, void **from, void **to) {
    *from = t->done ? n->next->item : newOwner;
    *to = t->done ? newOwner : n->next->item;
  };
  auto members = [&](void *owner) { return owner ? move.members(owner) : nullptr; };
  for (ListNode *n = t->objects->first; n && n->next; n = n->next->next) {
    void *from, *to;
    ends(n, &from, &to);
    if (!moveMember(members(from), members(to), n->item)) {
      for (ListNode *m = t->objects->first; m != n; m = m->next->next) {
        ends(m, &from, &to);
        moveMember(members(to), members(from), m->item);
        move.set(vlHeader(m->item), from, selector);
      }
      t->done = !t->done;
      return false;
    }
    move.set(vlHeader(n->item), to, selector);
  }
  return true;
}

static const OwnerMove kTaskMove{
    [](void *task) { return static_cast<Task *>(task)->elements; },
    [](ObjectHeader *e, void *task, int32_t) { vlSetObjectTask(e, static_cast<Task *>(task)); }};

void vlPerformTaskChange(Transaction *t) {
  if (!moveOwners(t, kTaskMove, 0)) return;  // the road reports the refusal
  kvShowStatus(t->done ? 933 : 934, "");
  kvUpdateParameters();
  kvRefreshViews(0x10 | kElementViews, 1);
}

// The selector travels in the transaction as an integer in a pointer slot.
static void *selectorItem(int32_t selector) { return reinterpret_cast<void *>((intptr_t)selector); }
static int32_t selectorOf(const Transaction *t) {
  const ListNode *n = t->values->first ? t->values->first->next : nullptr;
  return n ? (int32_t)reinterpret_cast<intptr_t>(n->item) : 1;
}

int vlChangeComposite() {
  Document *d = changeDocument();
  if (!d || !d->currentComposite) return 0;
  const double value = vlDefaultSelectValue;
  const int32_t selector = (value >= -2147483648.0 && value <= 2147483647.0) ? (int32_t)value : 1;
  List *selected = selectedOf(0x8440A);
  Transaction *t = selected ? vlNewTransaction() : nullptr;
  if (!t) {
    mmFreeList(selected);
    return 0;
  }
  t->type = 121;
  bool ok = appendPair(t->values, d->currentComposite, selectorItem(selector));
  for (ListNode *n = selected->first; n && ok; n = n->next) {
    ObjectHeader *e = vlHeader(n->item);
    Composite *old = vlGetObjectComposite(e, selector);
    if (old != d->currentComposite) ok = appendPair(t->objects, e, old);
  }
  mmFreeList(selected);
  if (!ok) {
    vlFreeTransaction(t);
    return 0;
  }
  return commitOrDrop(t, 0);
}

// Places a wall or beam again on its own end points, so that its outline and
// its junctions follow its composite's thickness.
static void refit(ObjectHeader *e) {
  if (vlObjectType(e) == vlTypeWall) {
    Wall *wall = static_cast<Wall *>(e);
    Vector start = wall->start, end = wall->end;
    vlDetachWall(wall);
    vlPlaceWall(wall, &start, &end);
    vlJoinWall(wall);
  } else if (vlObjectType(e) == vlTypeBeam) {
    Beam *beam = static_cast<Beam *>(e);
    Vector start = beam->start, end = beam->end;
    vlDisconnectBeam(beam);
    vlPlaceBeam(beam, &start, &end);
    vlConnectBeam(beam);
  }
}

static const OwnerMove kCompositeMove{
    [](void *composite) { return static_cast<Composite *>(composite)->users; },
    [](ObjectHeader *e, void *composite, int32_t selector) {
      vlSetObjectComposite(e, static_cast<Composite *>(composite), selector);
      refit(e);
    }};

void vlPerformCompositeChange(Transaction *t) {
  if (!moveOwners(t, kCompositeMove, selectorOf(t))) return;  // the road reports the refusal
  kvShowStatus(t->done ? 977 : 978, "");
  // The last element changed becomes the picked one, so the grid shows it.
  const ListNode *last = t->objects->last;
  if (last && last->previous && vlVelor) vlVelor->picked = vlHeader(last->previous->item);
  kvUpdateParameters();
  kvRefreshViews(kElementViews, 2);
}
