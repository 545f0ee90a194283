// Property setters and change actions of the property grid. See
// editing/property_setters.h for the transaction layouts.
#include "editing/property_setters.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/transaction.h"
#include "model/task.h"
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
  // Stored as the transaction's type, so it must be the number under which the matching performer
  // is called.
  int32_t action;
  int32_t type;   // ObjectType of the elements it changes
  int done;       // status texts
  int undone;
  // Used for comparing, saving and writing alike. It must be the exact size of the member: a
  // larger one would also overwrite what follows it.
  size_t size;    // bytes of the field
  // Gives the address of the member inside an element. The same function serves the prototype, the
  // selected elements and the performer.
  void *(*field)(ObjectHeader *element);
  // The element of the document that carries the new value; the setters take no argument and read
  // it from here.
  ObjectHeader *(*prototype)(Document *d);
  int refresh = kElementViews;  // views made again after the change; 0 none
  // Passed on to kvRefreshViews together with the views.
  int flags = 2;
  // The prototype value is refused (nothing recorded, text 1105) when this
  // says no: an index outside its list, a text without its terminator.
  bool (*accept)(const void *value) = nullptr;
  // Around the write in the performer: an element taken out of its
  // junctions before and placed again after (beams), else null.
  void (*before)(ObjectHeader *element) = nullptr;
  // Runs once per element with the new value already in place, on undo as well.
  void (*after)(ObjectHeader *element) = nullptr;
  // Every selected element is recorded, also those already of the value
  // (the floor scales); not while connected.
  bool everyElement = false;
  // After every element is written: the raster of the last anchor is placed
  // again from its anchors.
  bool placeRaster = false;
};

// These small functions look the prototype up at each call, so a descriptor never holds a pointer
// into a particular document.
static ObjectHeader *wallPrototype(Document *d) { return d->prototypes.wall; }
static ObjectHeader *openingPrototype(Document *d) { return d->prototypes.opening; }

static ObjectHeader *columnPrototype(Document *d) { return d->prototypes.column; }
static ObjectHeader *lightPrototype(Document *d) { return d->prototypes.light; }
static ObjectHeader *signPrototype(Document *d) { return d->prototypes.sign; }
static ObjectHeader *slabPrototype(Document *d) { return d->prototypes.slab; }
static ObjectHeader *spacePrototype(Document *d) { return d->prototypes.space; }
static ObjectHeader *taskPrototype(Document *d) { return d->prototypes.task; }
static ObjectHeader *textPrototype(Document *d) { return d->prototypes.text; }

// Both limits are allowed. The value is copied out because it arrives as plain bytes without a
// type.
static bool int32Within(const void *value, int32_t lowest, int32_t highest) {
  int32_t v;
  std::memcpy(&v, value, sizeof v);
  return v >= lowest && v <= highest;
}
// 0 and 15 pass; -1 and 16 are refused.
static bool signStyle(const void *value) { return int32Within(value, 0, 15); }
// Relies on the task types being numbered without gaps between these two constants.
static bool taskType(const void *value) { return int32Within(value, vlTaskTypeProgram, vlTaskTypeActivity); }
static bool terminatedText(const void *value) {
  // Looks no further than the field itself, so a text that fills all vlAttributeSize bytes without
  // a zero is refused.
  return std::memchr(value, 0, vlAttributeSize) != nullptr;
}

// Makes a lambda without captures, which converts to the plain function pointer in FieldSetter.
// The cast is right only if Type matches the descriptor's ObjectType. The member may be nested,
// such as viewer.z.
#define KV_FIELD(Type, member) \
  [](ObjectHeader *e) -> void * { return &static_cast<Type *>(e)->member; }

// The values follow the member order of FieldSetter: action, type, the texts for done and undone,
// size, field, prototype. What is left out keeps its default, here kElementViews, flags 2 and no
// hooks.
static const FieldSetter kOpeningApron{76, vlTypeOpening, 234, 235, sizeof(double), KV_FIELD(Opening, apron),
                                       openingPrototype};
static const FieldSetter kOpeningHeight{77, vlTypeOpening, 236, 237, sizeof(double),
                                        KV_FIELD(Opening, height), openingPrototype};
static const FieldSetter kOpeningAngle{78, vlTypeOpening, 238, 239, sizeof(double), KV_FIELD(Opening, angle),
                                       openingPrototype};
// An integer field, so only the bytes of an int32_t are compared and copied.
static const FieldSetter kOpeningStyle{79, vlTypeOpening, 240, 241, sizeof(int32_t), KV_FIELD(Opening, style),
                                       openingPrototype};
static const FieldSetter kOpeningHinge{80, vlTypeOpening, 242, 243, sizeof(int32_t), KV_FIELD(Opening, hinge),
                                       openingPrototype};
static const FieldSetter kWallHeight{96, vlTypeWall, 221, 222, sizeof(double), KV_FIELD(Wall, height),
                                     wallPrototype};
static const FieldSetter kWallInclination{97, vlTypeWall, 223, 224, sizeof(double),
                                          KV_FIELD(Wall, inclination), wallPrototype};
static ObjectHeader *beamPrototype(Document *d) { return d->prototypes.beam; }
// Runs while the beam still has its old height, so its joints are undone in the state in which
// they were made.
static void unjoinBeam(ObjectHeader *e) { vlDisconnectBeam(static_cast<Beam *>(e)); }
// The section's new height gives new outlines and joints.
static void rejoinBeam(ObjectHeader *e) {
  Beam *beam = static_cast<Beam *>(e);
  // Copies, so that the points handed to vlPlaceBeam do not lie in the beam it is working on.
  const Vector start = beam->start, end = beam->end;
  vlPlaceBeam(beam, &start, &end);
  // Comes after placing, because joints are made from the new outline.
  vlConnectBeam(beam);
}
// The null stands for accept. It has to be written out to reach the two hooks after it, since the
// values go by position.
static const FieldSetter kBeamHeight{63, vlTypeBeam, 266, 267, sizeof(double), KV_FIELD(Beam, height),
                                     beamPrototype, 0x24307, 2, nullptr, unjoinBeam, rejoinBeam};
static ObjectHeader *cameraPrototype(Document *d) { return d->prototypes.camera; }
// The view of a camera follows its new eye or target point.
static void placeCamera(ObjectHeader *e) {
  Camera *camera = static_cast<Camera *>(e);
  // Both points are passed on, although each setter changes the z of only one of them.
  const Vector viewer = camera->viewer, target = camera->target;
  vlPlaceCamera(camera, &viewer, &target);
}
// Writes only the z of the eye point; x and y keep their place in the plan.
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
  // The offset already holds the new value here, or the old one on undo, because the hook runs
  // after the write.
  vlPlaceDimension(dimension, &start, &end, dimension->offset);
}
static const FieldSetter kDimensionDistance{69, vlTypeDimension, 291, 292, sizeof(double),
                                            KV_FIELD(Dimension, offset), dimensionPrototype, 0x201, 1, nullptr,
                                            nullptr, placeDimension};
static ObjectHeader *floorPrototype(Document *d) { return d->prototypes.floor; }
// The final true is everyElement: each selected floor is recorded even if it already has this
// scale, and the action does nothing while connected.
static const FieldSetter kFloorMajorScale{71, vlTypeFloor, 424, 425, sizeof(double), KV_FIELD(Floor, majorScale),
                                          floorPrototype, 0x1, 2, nullptr, nullptr, nullptr, true};
static const FieldSetter kFloorMinorScale{72, vlTypeFloor, 426, 427, sizeof(double), KV_FIELD(Floor, minorScale),
                                          floorPrototype, 0x1, 2, nullptr, nullptr, nullptr, true};
static ObjectHeader *anchorPrototype(Document *d) { return d->prototypes.anchor; }
// The last two values are everyElement, off, and placeRaster, on: moving an anchor point also
// means placing its raster again.
static const FieldSetter kAnchorAbscissa{61, vlTypeAnchor, 392, 393, sizeof(double), KV_FIELD(Anchor, modelPoint.x),
                                         anchorPrototype, 0x1, 1, nullptr, nullptr, nullptr, false, true};
static const FieldSetter kAnchorOrdinate{62, vlTypeAnchor, 394, 395, sizeof(double), KV_FIELD(Anchor, modelPoint.y),
                                         anchorPrototype, 0x1, 1, nullptr, nullptr, nullptr, false, true};
static const FieldSetter kColumnLength{66, vlTypeColumn, 275, 276, sizeof(double), KV_FIELD(Column, length),
                                       columnPrototype, 0x24307};
static const FieldSetter kColumnHeight{67, vlTypeColumn, 279, 280, sizeof(double), KV_FIELD(Column, height),
                                       columnPrototype, 0x24307};
// Refreshes the views of the length and height setters except for the bit 0x20000.
static const FieldSetter kColumnAngle{68, vlTypeColumn, 281, 282, sizeof(double), KV_FIELD(Column, angle),
                                      columnPrototype, 0x4307};
// Changes the z of the position alone, so the light stays where it is in the plan.
static const FieldSetter kLightHeight{75, vlTypeLight, 403, 404, sizeof(double), KV_FIELD(Light, position.z),
                                      lightPrototype, 0x4004};
static const FieldSetter kSignHeight{81, vlTypeSign, 300, 301, sizeof(double), KV_FIELD(Sign, position.z),
                                     signPrototype, 0x4307};
// Here the eighth and ninth values replace the default views and flags, and signStyle checks the
// value before it is recorded.
static const FieldSetter kSignStyle{82, vlTypeSign, 302, 303, sizeof(int32_t), KV_FIELD(Sign, style),
                                    signPrototype, 0x201, 1, signStyle};
static const FieldSetter kSlabHeight{83, vlTypeSlab, 311, 312, sizeof(double), KV_FIELD(Slab, height),
                                     slabPrototype, 0x4307};
// With 0 as views nothing is redrawn; the status text and the parameters are still updated.
static const FieldSetter kSlabInfluence{84, vlTypeSlab, 313, 314, sizeof(double), KV_FIELD(Slab, influence),
                                        slabPrototype, 0};
static const FieldSetter kSlabInclination{85, vlTypeSlab, 315, 316, sizeof(double),
                                          KV_FIELD(Slab, inclination), slabPrototype, 0x4307};
static const FieldSetter kSpaceArea{86, vlTypeSpace, 324, 325, sizeof(double), KV_FIELD(Space, area),
                                    spacePrototype, 0x800207, 3};
static const FieldSetter kSpaceHeight{87, vlTypeSpace, 326, 327, sizeof(double), KV_FIELD(Space, height),
                                      spacePrototype, 0x800207, 3};
// The whole buffer of vlAttributeSize bytes is compared and copied, including what follows the
// terminator. Two names that read the same can therefore count as different.
static const FieldSetter kSpaceName{88, vlTypeSpace, 328, 329, vlAttributeSize, KV_FIELD(Space, name),
                                    spacePrototype, 0x800200, 1, terminatedText};
// The 0 and the 2 repeat no view and the default flags only so that taskType can be given after
// them.
static const FieldSetter kTaskStyle{89, vlTypeTask, 338, 339, sizeof(int32_t), KV_FIELD(Task, taskType),
                                    taskPrototype, 0, 2, taskType};
static const FieldSetter kTaskPriority{90, vlTypeTask, 340, 341, sizeof(int32_t), KV_FIELD(Task, priority),
                                       taskPrototype, 0};
// 0x15 joins the views that are refreshed when elements change their task, 0x5, and when tasks
// change their parent, 0x10.
static const FieldSetter kTaskCompletion{91, vlTypeTask, 342, 343, sizeof(double), KV_FIELD(Task, completion),
                                         taskPrototype, 0x15};
static const FieldSetter kTaskWeight{92, vlTypeTask, 346, 347, sizeof(double), KV_FIELD(Task, weight),
                                     taskPrototype, 0x10, 1};
static const FieldSetter kTextHeight{93, vlTypeText, 348, 349, sizeof(double), KV_FIELD(Text, height),
                                     textPrototype, 0x201, 1};
static const FieldSetter kTextAngle{94, vlTypeText, 350, 351, sizeof(double), KV_FIELD(Text, angle),
                                    textPrototype, 0x201, 1};
// Handled like the space name: the full buffer is copied, and a text without a terminator is
// refused.
static const FieldSetter kTextString{95, vlTypeText, 352, 353, vlAttributeSize, KV_FIELD(Text, string),
                                     textPrototype, 0x201, 1, terminatedText};
#undef KV_FIELD

// The selected elements of the kinds in `mask`, in the order of
// vlCollectSelectedOfTypes; null when the list cannot be made.
static List *selectedOf(int32_t mask) {
  // The caller owns the list and frees it with mmFreeList.
  List *list = mmNewList(mmCompareAddresses, nullptr);
  if (list) vlCollectSelectedOfTypes(list, mask);
  return list;
}

// Appends both items or neither; false when memory ran out.
static bool appendPair(List *list, void *a, void *b) {
  // The performer steps through the objects two at a time, so a single entry left over would pair
  // up wrongly with whatever came next. The first item is taken off again when the second fails,
  // and the caller still has to release what it allocated.
  ListNode *first = mmAppendItem(list, a);
  if (!first) return false;
  if (mmAppendItem(list, b)) return true;
  mmRemoveLast(list);
  return false;
}

// Commits the transaction when it recorded something; otherwise frees it and
// shows `emptyText` (0: no text). Returns 1 when it was committed.
static int commitOrDrop(Transaction *t, int emptyText) {
  // Keeps an action that changes nothing from being committed as an empty step.
  if (!t->objects->first) {
    vlFreeTransaction(t);
    if (emptyText) kvShowStatus(emptyText, "");
    return 0;
  }
  if (!vlCommitTransaction(t)) return 0;
  // Drawn only after a successful commit and only while a document is there.
  if (vlVelor) kvDrawSnapMarker(&vlVelor->markerPoint, 4);
  return 1;
}

// Turns the prototype's value into a transaction. Each element that differs is stored as a copy of
// its old bytes followed by the element, and the new value is stored once. With walls 250, 300 and
// 250 high and a prototype of 300, the objects become 250, first wall, 250, third wall, and the
// values hold 300. The elements themselves are not changed here.
static int runSetter(const FieldSetter &s) {
  Document *d = vlVelor;
  if (!d || d->phase != vlPhaseRelease || (s.everyElement && d->connected)) return 0;
  ObjectHeader *prototype = s.prototype(d);
  if (!prototype) return 0;
  // Points into the prototype, which can change later; the transaction therefore gets its own copy
  // further down.
  const void *value = s.field(prototype);
  // A value the grid never stores (not a number, an index outside its list,
  // an unterminated text) is refused before anything is recorded.
  if (s.size == sizeof(double) && !std::isfinite(*static_cast<const double *>(value))) {
    kvShowStatus(1105, "");
    return 0;
  }
  // Runs before the selection is collected, so a refused value leaves nothing to clean up.
  if (s.accept && !s.accept(value)) {
    kvShowStatus(1105, "");
    return 0;
  }
  // The element type serves directly as the selection mask.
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
    // Compares bytes, not numbers: 0.0 and -0.0 count as different and are recorded.
    if (!s.everyElement && std::memcmp(s.field(e), value, s.size) == 0) continue;
    void *old = mmAllocate(s.size);
    if (!old) {
      ok = false;
      break;
    }
    std::memcpy(old, s.field(e), s.size);
    // The old value goes first and the element second, the order in which the performer reads
    // them. If the pair is not stored, the copy is still owned here and is released.
    if (!appendPair(t->objects, old, e)) {
      mmRelease(old);
      ok = false;
    }
  }
  mmFreeList(selected);
  // With nothing recorded no value is allocated, and commitOrDrop shows text 64 instead.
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

// Writes the recorded values, forwards or back, for one descriptor. Going forwards all elements
// get the one new value; undo gives each its own old bytes. In the example of the three walls,
// undo writes 250 to the first and the third and never touches the second.
static void performSetter(Transaction *t, const FieldSetter &s) {
  const void *newValue = t->values->first ? t->values->first->item : nullptr;
  for (ListNode *n = t->objects->first; n && n->next; n = n->next->next) {
    const void *value = t->done ? newValue : n->item;
    ObjectHeader *e = vlHeader(n->next->item);
    if (!value) continue;
    // The order is fixed: before sees the old value, after sees the new one. Swapping them around
    // the copy would take a beam out of its joints with the wrong height.
    if (s.before) s.before(e);
    std::memcpy(s.field(e), value, s.size);
    if (s.after) s.after(e);
  }
  // The last object is the element of the last pair, since each pair ends with its element.
  // Waiting until the loop is over places the raster once, with all anchors already written.
  if (s.placeRaster && t->objects->last) {
    Anchor *last = static_cast<Anchor *>(vlHeader(t->objects->last->item));
    // An anchor need not belong to a raster.
    if (last->raster) kvPlaceRaster(last->raster);
  }
  // Walls were mitred with their old height; the solids follow the new one.
  kvShowStatus(t->done ? s.done : s.undone, "");
  kvUpdateParameters();
  if (s.refresh) kvRefreshViews(s.refresh, s.flags);
}

// The setters below differ only in their descriptor. Each returns 1 when a transaction was
// committed and 0 when nothing was changed or the value was refused.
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
// Unlike the setters around them, the two floor scales return 0 while the document is connected.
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

// Each performer must use the descriptor of its setter: the recorded copies are exactly as long as
// that descriptor's size, and another one could read past their end.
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
// Counterpart of vlSetSpaceName, despite the different ending of its name.
void vlPerformSpaceRename(Transaction *t) { performSetter(t, kSpaceName); }
void vlPerformTaskStyle(Transaction *t) { performSetter(t, kTaskStyle); }
void vlPerformTaskPriority(Transaction *t) { performSetter(t, kTaskPriority); }
void vlPerformTaskCompletion(Transaction *t) { performSetter(t, kTaskCompletion); }
void vlPerformTaskWeight(Transaction *t) { performSetter(t, kTaskWeight); }
void vlPerformTextHeight(Transaction *t) { performSetter(t, kTextHeight); }
void vlPerformTextAngle(Transaction *t) { performSetter(t, kTextAngle); }
// Counterpart of vlSetTextString; both use kTextString.
void vlPerformTextRename(Transaction *t) { performSetter(t, kTextString); }
