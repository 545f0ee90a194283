// Objects: the header that begins every placed element, the ObjectType codes,
// the object table that gives elements their ids, the accessors that read a
// field chosen by type code, selection, the current-item setters and the
// attribute query. The object table owns nothing; elements are owned by the
// document or floor lists they are linked into (or by a transaction).
#pragma once

#include <unordered_map>

#include <cstddef>
#include <cstdint>

#include "geometry/vector.h"

struct List;
struct ListNode;
struct Group;
struct Task;
struct Floor;
struct Composite;
struct Wall;
struct Raster;
struct Document;
struct ObjectHeader;

// ---- Type codes ----------------------------------------------------------------
// One bit per placed record type. The code is also the type's bit in every type
// mask of the system (vlCollectSelectedOfTypes, vlAnalyseBeams, ...).
enum ObjectType : int32_t {
  vlTypeAnchor = 1,
  vlTypeBeam = 2,
  vlTypeCamera = 4,
  vlTypeColumn = 8,  // "Post" in the interface
  vlTypeDependency = 16,
  vlTypeDimension = 32,
  vlTypeElevation = 64,
  vlTypeFloor = 128,
  vlTypeLegend = 256,
  vlTypeLight = 512,  // "Lamp" in the interface
  vlTypeOpening = 1024,
  vlTypePath = 2048,
  vlTypeRaster = 4096,
  vlTypeSign = 8192,  // "Symbol" in the interface
  vlTypeSlab = 0x4000,
  vlTypeSpace = 0x8000,
  vlTypeTask = 0x10000,
  vlTypeText = 0x20000,
  vlTypeView = 0x40000,
  vlTypeWall = 0x80000,
};

// The union of every placed type's bit.
inline constexpr int32_t vlAllObjectTypes = 0xFFFFF;

// Action number of a type's insertion tool and property-grid topic (the slot
// of vlPerformAction): anchor 5, beam 6, ..., wall 30. 0 for a value that is
// not exactly one type code.
int32_t vlObjectTypeAction(int32_t type);

// Size of every attribute string buffer, bytes including the terminating NUL.
inline constexpr int vlAttributeSize = 256;

// ---- The header -------------------------------------------------------------------
// Every placed record derives from ObjectHeader (or from one of the layouts
// below) as its one, non-virtual base, so the header sits at the front of the
// record and an element pointer read from a List item can be taken as an
// ObjectHeader (vlHeader). Catalogue records (Material, Layer, Composite,
// Group, Concept, Fact, Rule, ThermalZone, ThermalSpecification, User,
// Junction) have no header, no type code and no id.
//
// Element -> its selected flag before the first change seen while the watch
// was open (vlOpenSelectionWatch).
using SelectionWatch = std::unordered_map<ObjectHeader *, int32_t>;

// The selected flag reads, compares and is assigned as the int32_t it holds.
// It is the one record of the selection's changes, whoever sets the flag
// (tools, files, scripts, undo): every change notes the element in (or out
// of) the register of selected elements, so that vlCollectSelection costs
// what is selected instead of a walk of every floor, and notes the flag it
// had before into every open watch. An element made as a copy of another
// starts with its source's flag without being noted (it was not in the model
// before), and an element destroyed leaves the register and every watch, so
// that a watch never names an element that is gone. A flag lives only in its
// header: it cannot be copied out on its own (read it into an int32_t).
class SelectedFlag {
 public:
  SelectedFlag() = default;
  SelectedFlag(const SelectedFlag &) = delete;
  SelectedFlag &operator=(const SelectedFlag &other) { return *this = other.value_; }
  SelectedFlag &operator=(int32_t value) {
    if (value != value_) change(value, true);
    return *this;
  }
  ~SelectedFlag() {
    if (value_ || watchesOpen_) forget();
  }
  operator int32_t() const { return value_; }

 private:
  friend struct ObjectHeader;
  friend void vlOpenSelectionWatch(SelectionWatch *watch);
  friend void vlCloseSelectionWatch(SelectionWatch *watch);
  // object.cpp: keep the register, and the open watches when `watched`.
  void change(int32_t value, bool watched);
  void forget();
  int32_t value_ = 0;
  static inline size_t watchesOpen_ = 0;
};

struct ObjectHeader {
  int32_t id = -1;        // slot in Document.objects; -1 while not registered
  int32_t type = 0;       // ObjectType, set by the type's New and never changed
  SelectedFlag selected;  // 1 while selected
  Group *group = nullptr;     // attribute table the element belongs to; not owned
  List *attributes = nullptr;  // 256-byte UTF-8 buffers, one per field of the
                               // group; the first is the name. Owns them.

  ObjectHeader() = default;
  ObjectHeader(const ObjectHeader &other)
      : id(other.id), type(other.type), group(other.group), attributes(other.attributes) {
    if (other.selected) selected.change(other.selected, false);
  }
  ObjectHeader &operator=(const ObjectHeader &other) = default;
};

// The leading fields after the header, shared by several types so that the
// accessors by type code can reach them. A record derives from the layout of
// its type and continues with its own fields:
//   Space                                   TaskObject
//   Path, Sign, Text                        TaskFloorObject
//   Beam, Column, Slab, Wall                ConstructedObject
//   Opening                                 OpeningObject
//   Dimension, Legend, Raster               FloorObject
//   Anchor                                  AnchorObject
//   Camera, Elevation, Light, Floor, View,
//   Task, Dependency                        ObjectHeader
struct TaskObject : ObjectHeader {
  Task *task = nullptr;  // planning task; not owned
};
struct TaskFloorObject : TaskObject {
  Floor *floor = nullptr;  // the floor that owns the element
};
struct ConstructedObject : TaskFloorObject {
  Composite *composite = nullptr;  // construction; not owned
};
struct OpeningObject : TaskObject {
  Composite *frameComposite = nullptr;    // construction of the frame
  Composite *glazingComposite = nullptr;  // construction of the glazing or leaf
  Wall *wall = nullptr;                   // host wall, which owns the opening
};
struct FloorObject : ObjectHeader {
  Floor *floor = nullptr;  // the floor that owns the element
};
struct AnchorObject : ObjectHeader {
  Raster *raster = nullptr;  // the raster the anchor belongs to (owner)
};

// The header of an element held as an untyped pointer (a List item, a
// prototype slot); null stays null.
inline ObjectHeader *vlHeader(void *element) { return static_cast<ObjectHeader *>(element); }

// Creates the header's attribute list (free function: the standard release,
// compare by address) and writes the type code, id -1, not selected, no group.
// For the types' New functions. Returns 1, or 0 when the list cannot be made.
int vlInitObjectHeader(ObjectHeader *header, int32_t type);
// Frees the attribute list with its strings (the header's other fields stay).
void vlFreeObjectHeader(ObjectHeader *header);
// The header part of a Copy: the same group and a copy of every attribute
// string of `source` into new 256-byte buffers appended to `copy`'s list, in
// order. Returns 1, or 0 when an allocation fails (the strings copied so far
// stay in the copy's list and are freed with it).
int vlCopyObjectHeader(ObjectHeader *copy, const ObjectHeader *source);
// Appends a new 256-byte attribute buffer holding `value` (cut at a UTF-8
// character boundary to fit) to the element's attributes. Returns the buffer,
// or null when allocation fails.
char *vlAppendAttribute(ObjectHeader *element, const char *value);

// ---- Object table ------------------------------------------------------------------
// Document.objects: item i is the element whose id is i, or null when id i is
// free. The table owns nothing and is never compacted, so ids are stable for
// the life of the document. Registration gives the lowest free id or appends;
// an index beside the list (rebuilt when the list is changed behind its back,
// for example cleared by a document reset) makes registration O(log n) and
// lookup by id O(1). Slots must be emptied only through vlUnregisterObject.

// Gives the element the lowest free id: the first null slot of the table, or
// the table's count when no slot is free (the element is appended). Writes
// ObjectHeader.id. Returns 1, or 0 when the table could not grow (no document,
// or allocation failure; the id is then -1).
int vlRegisterObject(ObjectHeader *element);
// Empties the element's slot and sets its id to -1. Returns the slot's node,
// or null when the element holds no id of the table (never registered, a
// stale id, or a slot that holds another element: nothing is changed then).
ListNode *vlUnregisterObject(ObjectHeader *element);
// The live element whose id is `id`; null for a free or out-of-range id.
ObjectHeader *vlObjectById(int32_t id);
// The element with that id when it is alive and its type bit is in `mask`.
ObjectHeader *vlObjectOfTypes(int32_t id, int32_t mask);

// ---- Accessors by type code --------------------------------------------------------
// Each reads the type code first; a null element has type -1. Setters return
// the type code (or -1) and change nothing for types that lack the field;
// getters give null or 0 for them.

int32_t vlObjectType(const ObjectHeader *element);
// Beam, Column, Opening, Path, Sign, Slab, Space, Text, Wall.
Task *vlGetObjectTask(const ObjectHeader *element);
int32_t vlSetObjectTask(ObjectHeader *element, Task *task);
// Beam, Column, Path, Sign, Slab, Text, Wall: the floor after the task;
// Dimension, Legend, Raster: the floor right after the header.
Floor *vlGetObjectFloor(const ObjectHeader *element);
// Beam, Column, Slab, Wall: the composite; Opening: the frame composite when
// the selector is 2, else the glazing composite.
Composite *vlGetObjectComposite(const ObjectHeader *element, int32_t selector);
int32_t vlSetObjectComposite(ObjectHeader *element, Composite *composite, int32_t selector);

// Drawing attributes (palette indexes, widths, smoothing, stipple) as they are
// stored; the code that draws with them range-checks them.
// Path, Slab: line width.
int32_t vlGetObjectLineWidth(const ObjectHeader *element);
int32_t vlSetObjectLineWidth(ObjectHeader *element, int32_t value);
// Path, Slab: smoothing level.
int32_t vlGetObjectLineSmooth(const ObjectHeader *element);
int32_t vlSetObjectLineSmooth(ObjectHeader *element, int32_t value);
// Path, Slab, Text: line colour index.
int32_t vlGetObjectLineBrush(const ObjectHeader *element);
int32_t vlSetObjectLineBrush(ObjectHeader *element, int32_t value);
// Light, Sign, Slab, Space: fill colour index.
int32_t vlGetObjectFlooding(const ObjectHeader *element);
int32_t vlSetObjectFlooding(ObjectHeader *element, int32_t value);
// Path, Slab: stipple pattern.
int32_t vlGetObjectLineStipple(const ObjectHeader *element);
int32_t vlSetObjectLineStipple(ObjectHeader *element, int32_t value);

// The reference point of the element into OUT `out`: the midpoint of a beam's
// or wall's end points, of a camera's viewer and target, of an elevation's
// plan points, of a dimension's measured points, of a legend's corners; the
// position of a column, light, sign or text; the centre of a path's polyline,
// of a raster's rectangle (the georeferenced one when vlDefaultGeoreference
// is set) or of a slab's outer boundary. `out` is left unchanged for other
// types and for elements without geometry.
void vlObjectCentre(Vector *out, const ObjectHeader *element);

// ---- Attributes ----------------------------------------------------------------------

// The element's attribute string of the group field named `fieldName` (exact
// byte comparison); null when the element has no group, the group has no such
// field, or the element has fewer strings.
char *vlGetAttribute(const ObjectHeader *element, const char *fieldName);
// Index of `fieldName` among the group's field names; -1 when absent.
int32_t vlFieldIndex(const Group *group, const char *fieldName);

// Attribute query, the worker of the script's query primitive. `op` must be
// exactly "=", "!=" or "*"; the group is the first of Document.groups named
// `groupName`; the column is the index of `fieldName` (column 0, the name,
// when the group has no such field). For each of the group's records in
// order: "=" matches a string equal to `value` byte for byte, "!=" a string
// that differs (a record without a string in the column matches neither),
// "*" every record. Mode "+" selects every matching element, any other mode
// unselects it. An unknown operator or group changes nothing.
void vlSelectByAttribute(const char *mode, const char *groupName, const char *fieldName,
                         const char *op, const char *value);

// ---- Task order -------------------------------------------------------------------------

// Rebuilds Document.tasks in tree order: the first task (the root of the
// plan), then its descendants in pre-order. Tasks that do not descend from
// the root keep their previous order after the tree, so no task leaves the
// document. The list is a new one (compare by address, free vlFreeTask);
// the old list is released without freeing its tasks. When memory runs out
// no task is lost: the old list stays, or the new one holds every task.
void vlSortTasks();

// ---- Zones --------------------------------------------------------------------------------
// Floors named after a zoning theme hold slabs that act as zones.

// The name (first attribute) of the first slab of the first floor named
// `floorName` that contains the element: beams and walls by both end points
// strictly inside, columns, signs and texts by their position, openings by
// both end points of their wall, paths when the slab's region overlaps their
// polyline, slabs when the regions overlap either way (a named slab of that
// floor itself is its own zone). Null when there is no such floor or slab, or
// for other types.
const char *vlZoneName(const ObjectHeader *element, const char *floorName);
// The same search (texts are in no zone, slabs use the overlap test only);
// the containing slab's attribute of the field named by interface text 815
// ("Thermal resistance") read as a number. 0 when the floor is not found, no
// slab contains the element, or the slab's group has no such field.
double vlZoneResistance(const ObjectHeader *element, const char *floorName);

// ---- Selection ------------------------------------------------------------------------

// Sets an element's selected flag: the same as assigning it (the flag keeps
// the register and the open watches itself).
void vlSetSelected(ObjectHeader *element, int32_t selected);
// Watches open and close in nested order; every open watch notes every change
// of a flag made while it is open (an element destroyed meanwhile leaves it).
void vlOpenSelectionWatch(SelectionWatch *watch);
void vlCloseSelectionWatch(SelectionWatch *watch);

// Clears the selected flag of every element of the document: cameras,
// lights, elevations, floors with everything on them (a raster's anchors, a
// wall's openings), tasks, dependencies, spaces and views. Returns vlVelor.
Document *vlUnselectAll();
// Appends to `list` the selected elements of the current view kind
// (Document.viewKind): plan 1, elevation 2, schedule 0x10, presentation
// 0x200, criteria 0x800000; nothing for any other view kind. The plan gives
// cameras, elevations and lights, then per floor its beams, columns,
// dimensions, paths, rasters (a raster when selected, else its selected
// anchors), slabs, signs, texts and walls (a wall when selected, else its
// selected openings). The elevation gives floors, the schedule dependencies
// then tasks, the presentation views, the criteria chart spaces.
void vlCollectSelection(List *list);
// The number of elements vlCollectSelection would gather.
int32_t vlCountSelection();
// Appends every selected element whose type bit is in `mask`, whatever the
// view: cameras, elevations, lights; per floor the floor itself, then what
// stands on it in the order above, each raster followed by its anchors and
// each wall by its openings (gathered whether or not their owner is); then
// tasks, dependencies, spaces, views.
void vlCollectSelectedOfTypes(List *list, int32_t mask);

// ---- Current items --------------------------------------------------------------------
// Each writes the document field and copies the reference into the prototypes,
// so that elements copied from them later inherit it. Every prototype must exist.

// Mask bit 1: beam, column, slab and wall prototypes' composite; bit 2: the
// opening prototype's frame; bit 4: its glazing.
void vlSetCurrentComposite(Composite *composite, int32_t mask);
// The floor of the beam, column, dimension, legend, path, raster, sign, slab,
// text and wall prototypes.
void vlSetCurrentFloor(Floor *floor);
void vlSetCurrentSpace(struct Space *space);
// The task of the beam, column, opening, path, sign, slab, space, text and
// wall prototypes, and the parent of the task prototype.
void vlSetCurrentTask(Task *task);
