// Objects: the header shared by every placed element, the object table with
// its index, the accessors by type code, attributes and the attribute query,
// selection and the current-item setters.
#include "model/object.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/interface_text.h"
#include "model/legend.h"
#include "model/light.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/task.h"
#include "model/text.h"
#include "model/text_conversion.h"
#include "model/wall.h"

// ---- Type codes ----------------------------------------------------------------

namespace {
struct TypeAction {
  int32_t type;
  int32_t action;
};
}  // namespace

// Insertion tool and property-grid topic of every placed type.
static const TypeAction typeActions[] = {
    {vlTypeAnchor, 5},      {vlTypeBeam, 6},    {vlTypeCamera, 7},   {vlTypeColumn, 8},
    {vlTypeDependency, 9},  {vlTypeDimension, 10}, {vlTypeElevation, 12}, {vlTypeFloor, 13},
    {vlTypeLegend, 14},     {vlTypeLight, 15},  {vlTypeOpening, 16}, {vlTypePath, 19},
    {vlTypeRaster, 21},     {vlTypeSign, 22},   {vlTypeSlab, 23},    {vlTypeSpace, 24},
    {vlTypeTask, 25},       {vlTypeText, 26},   {vlTypeView, 29},    {vlTypeWall, 30},
};

int32_t vlObjectTypeAction(int32_t type) {
  for (const TypeAction &entry : typeActions)
    if (entry.type == type) return entry.action;
  return 0;
}

// ---- The header -------------------------------------------------------------------

// Copies a UTF-8 text into a 256-byte attribute buffer; a text too long is cut
// before the character that would not fit, never inside one.
static void copyAttribute(char *buffer, const char *value) {
  const size_t length = value ? kvUtf8CutLength(value, strlen(value), vlAttributeSize - 1) : 0;
  if (length) memcpy(buffer, value, length);
  buffer[length] = '\0';
}

int vlInitObjectHeader(ObjectHeader *header, int32_t type) {
  header->id = -1;
  header->type = type;
  header->selected = 0;
  header->group = nullptr;
  header->attributes = mmNewList(mmCompareAddresses, mmRelease);
  return header->attributes != nullptr;
}

void vlFreeObjectHeader(ObjectHeader *header) {
  if (!header || !header->attributes) return;
  mmFreeList(header->attributes);
  header->attributes = nullptr;
}

char *vlAppendAttribute(ObjectHeader *element, const char *value) {
  if (!element || !element->attributes) return nullptr;
  char *buffer = static_cast<char *>(mmAllocate(vlAttributeSize));
  if (!buffer) return nullptr;
  copyAttribute(buffer, value);
  if (!mmAppendItem(element->attributes, buffer)) {
    mmRelease(buffer);
    return nullptr;
  }
  return buffer;
}

int vlCopyObjectHeader(ObjectHeader *copy, const ObjectHeader *source) {
  copy->group = source->group;
  if (!source->attributes) return 1;
  for (ListNode *node = source->attributes->first; node; node = node->next)
    if (!vlAppendAttribute(copy, static_cast<const char *>(node->item))) return 0;
  return 1;
}

// ---- Object table ------------------------------------------------------------------
// The table stays the plain List that the rest of the system walks. Beside it
// the index keeps the node of every id (lookup without a walk) and the set of
// free ids (the lowest is the first element of the set). The index belongs to
// one table; when the table it was built for is not the document's table any
// more, or its count or ends no longer match, it is rebuilt by one walk.

namespace {
struct ObjectIndex {
  const List *table = nullptr;
  std::vector<ListNode *> nodes;  // nodes[id] is the node of id
  std::set<int32_t> freeIds;      // ids whose slot is null
};
}  // namespace

// Allocated once and never freed, so that records freed by static
// destructors at exit still find it.
static ObjectIndex &objectIndex = *new ObjectIndex;

static bool indexMatches(const List *table) {
  const ObjectIndex &x = objectIndex;
  if (x.table != table || x.nodes.size() != table->count) return false;
  return table->count == 0 || (x.nodes.front() == table->first && x.nodes.back() == table->last);
}

// The document's table with an index that matches it; null without a document.
static List *indexedTable() {
  if (!vlVelor || !vlVelor->objects) return nullptr;
  List *table = vlVelor->objects;
  if (indexMatches(table)) return table;
  ObjectIndex &x = objectIndex;
  x.table = table;
  x.nodes.clear();
  x.freeIds.clear();
  x.nodes.reserve(table->count);
  int32_t id = 0;
  for (ListNode *node = table->first; node; node = node->next, id++) {
    x.nodes.push_back(node);
    if (!node->item) x.freeIds.insert(id);
  }
  return table;
}

int vlRegisterObject(ObjectHeader *element) {
  if (!element) return 0;
  List *table = indexedTable();
  if (!table) {
    element->id = -1;
    return 0;
  }
  ObjectIndex &x = objectIndex;
  while (!x.freeIds.empty()) {
    int32_t id = *x.freeIds.begin();
    x.freeIds.erase(x.freeIds.begin());
    // A slot filled by hand since it was freed is not free any more.
    if (static_cast<size_t>(id) < x.nodes.size() && !x.nodes[id]->item) {
      x.nodes[id]->item = element;
      element->id = id;
      return 1;
    }
  }
  ListNode *node = mmAppendItem(table, element);
  if (!node) {
    element->id = -1;
    return 0;
  }
  x.nodes.push_back(node);
  element->id = static_cast<int32_t>(x.nodes.size() - 1);
  return 1;
}

ListNode *vlUnregisterObject(ObjectHeader *element) {
  if (!element || element->id < 0) return nullptr;
  if (!indexedTable()) return nullptr;
  ObjectIndex &x = objectIndex;
  int32_t id = element->id;
  if (static_cast<size_t>(id) >= x.nodes.size()) return nullptr;
  ListNode *node = x.nodes[id];
  // Only the element's own slot is emptied: a stale id must not free another.
  if (node->item != element) return nullptr;
  node->item = nullptr;
  x.freeIds.insert(id);
  element->id = -1;
  return node;
}

ObjectHeader *vlObjectById(int32_t id) {
  if (id < 0 || !indexedTable()) return nullptr;
  ObjectIndex &x = objectIndex;
  if (static_cast<size_t>(id) >= x.nodes.size()) return nullptr;
  return vlHeader(x.nodes[id]->item);
}

ObjectHeader *vlObjectOfTypes(int32_t id, int32_t mask) {
  ObjectHeader *element = vlObjectById(id);
  return element && (element->type & mask) ? element : nullptr;
}

// ---- Accessors by type code --------------------------------------------------------

static constexpr int32_t taskTypes = vlTypeBeam | vlTypeColumn | vlTypeOpening | vlTypePath |
                                     vlTypeSign | vlTypeSlab | vlTypeSpace | vlTypeText |
                                     vlTypeWall;
static constexpr int32_t taskFloorTypes =
    vlTypeBeam | vlTypeColumn | vlTypePath | vlTypeSign | vlTypeSlab | vlTypeText | vlTypeWall;
static constexpr int32_t floorTypes = vlTypeDimension | vlTypeLegend | vlTypeRaster;
static constexpr int32_t constructedTypes = vlTypeBeam | vlTypeColumn | vlTypeSlab | vlTypeWall;

// True when the type is exactly one of the types of the mask.
static bool isOneOf(int32_t type, int32_t mask) {
  return type > 0 && (type & (type - 1)) == 0 && (type & mask);
}

int32_t vlObjectType(const ObjectHeader *element) { return element ? element->type : -1; }

Task *vlGetObjectTask(const ObjectHeader *element) {
  if (!isOneOf(vlObjectType(element), taskTypes)) return nullptr;
  return static_cast<const TaskObject *>(element)->task;
}

int32_t vlSetObjectTask(ObjectHeader *element, Task *task) {
  int32_t type = vlObjectType(element);
  if (isOneOf(type, taskTypes)) static_cast<TaskObject *>(element)->task = task;
  return type;
}

Floor *vlGetObjectFloor(const ObjectHeader *element) {
  int32_t type = vlObjectType(element);
  if (isOneOf(type, taskFloorTypes)) return static_cast<const TaskFloorObject *>(element)->floor;
  if (isOneOf(type, floorTypes)) return static_cast<const FloorObject *>(element)->floor;
  return nullptr;
}

Composite *vlGetObjectComposite(const ObjectHeader *element, int32_t selector) {
  int32_t type = vlObjectType(element);
  if (isOneOf(type, constructedTypes))
    return static_cast<const ConstructedObject *>(element)->composite;
  if (type == vlTypeOpening) {
    const OpeningObject *opening = static_cast<const OpeningObject *>(element);
    return selector == 2 ? opening->frameComposite : opening->glazingComposite;
  }
  return nullptr;
}

int32_t vlSetObjectComposite(ObjectHeader *element, Composite *composite, int32_t selector) {
  int32_t type = vlObjectType(element);
  if (isOneOf(type, constructedTypes)) {
    static_cast<ConstructedObject *>(element)->composite = composite;
  } else if (type == vlTypeOpening) {
    OpeningObject *opening = static_cast<OpeningObject *>(element);
    (selector == 2 ? opening->frameComposite : opening->glazingComposite) = composite;
  }
  return type;
}

// The drawing attributes: one table says which field of which type each
// accessor reaches, so getters and setters share one walk.
namespace {
enum DrawingField { lineWidth, lineSmooth, lineBrush, flooding, lineStipple };
}  // namespace

// The field of the element that the accessor reaches; null for other types.
static int32_t *drawingField(const ObjectHeader *element, DrawingField field) {
  ObjectHeader *e = const_cast<ObjectHeader *>(element);
  switch (vlObjectType(element)) {
    case vlTypePath: {
      Path *path = static_cast<Path *>(e);
      switch (field) {
        case lineWidth: return &path->lineWidth;
        case lineSmooth: return &path->smoothing;
        case lineBrush: return &path->colour;
        case lineStipple: return &path->stipple;
        default: return nullptr;
      }
    }
    case vlTypeSlab: {
      Slab *slab = static_cast<Slab *>(e);
      switch (field) {
        case lineWidth: return &slab->lineWidth;
        case lineSmooth: return &slab->smoothing;
        case lineBrush: return &slab->lineColour;
        case flooding: return &slab->fillColour;
        case lineStipple: return &slab->stipple;
      }
      return nullptr;
    }
    case vlTypeText: return field == lineBrush ? &static_cast<Text *>(e)->colour : nullptr;
    case vlTypeLight: return field == flooding ? &static_cast<Light *>(e)->colour : nullptr;
    case vlTypeSign: return field == flooding ? &static_cast<Sign *>(e)->colour : nullptr;
    case vlTypeSpace: return field == flooding ? &static_cast<Space *>(e)->colour : nullptr;
    default: return nullptr;
  }
}

static int32_t getDrawing(const ObjectHeader *element, DrawingField field) {
  int32_t *value = drawingField(element, field);
  return value ? *value : 0;
}

static int32_t setDrawing(ObjectHeader *element, DrawingField field, int32_t value) {
  if (int32_t *stored = drawingField(element, field)) *stored = value;
  return vlObjectType(element);
}

int32_t vlGetObjectLineWidth(const ObjectHeader *e) { return getDrawing(e, lineWidth); }
int32_t vlSetObjectLineWidth(ObjectHeader *e, int32_t v) { return setDrawing(e, lineWidth, v); }
int32_t vlGetObjectLineSmooth(const ObjectHeader *e) { return getDrawing(e, lineSmooth); }
int32_t vlSetObjectLineSmooth(ObjectHeader *e, int32_t v) { return setDrawing(e, lineSmooth, v); }
int32_t vlGetObjectLineBrush(const ObjectHeader *e) { return getDrawing(e, lineBrush); }
int32_t vlSetObjectLineBrush(ObjectHeader *e, int32_t v) { return setDrawing(e, lineBrush, v); }
int32_t vlGetObjectFlooding(const ObjectHeader *e) { return getDrawing(e, flooding); }
int32_t vlSetObjectFlooding(ObjectHeader *e, int32_t v) { return setDrawing(e, flooding, v); }
int32_t vlGetObjectLineStipple(const ObjectHeader *e) { return getDrawing(e, lineStipple); }
int32_t vlSetObjectLineStipple(ObjectHeader *e, int32_t v) { return setDrawing(e, lineStipple, v); }

static void midpoint(Vector *out, const Vector &a, const Vector &b) {
  kwInterpolateVectors(out, &a, &b, 0.5);
}

// Centre of a polyline when it has vertices; `out` is left otherwise.
static void polylineCentre(Vector *out, const Polyline *polyline) {
  if (polyline && polyline->coordinates && polyline->coordinates->count)
    kwPolylineCentre(out, polyline);
}

// The outer boundary of a region (its first polyline); null when empty.
static const Polyline *outerBoundary(const Region *region) {
  if (!region || !region->polylines) return nullptr;
  return static_cast<const Polyline *>(mmNthItem(region->polylines, 0));
}

void vlObjectCentre(Vector *out, const ObjectHeader *element) {
  switch (vlObjectType(element)) {
    case vlTypeBeam:
    case vlTypeWall: {
      const JunctionMember *member = static_cast<const JunctionMember *>(element);
      midpoint(out, member->start, member->end);
      break;
    }
    case vlTypeCamera: {
      const Camera *camera = static_cast<const Camera *>(element);
      midpoint(out, camera->viewer, camera->target);
      break;
    }
    case vlTypeElevation: {
      const Elevation *elevation = static_cast<const Elevation *>(element);
      midpoint(out, elevation->start, elevation->end);
      break;
    }
    case vlTypeDimension: {
      const Dimension *dimension = static_cast<const Dimension *>(element);
      midpoint(out, dimension->start, dimension->end);
      break;
    }
    case vlTypeLegend: {
      const Legend *legend = static_cast<const Legend *>(element);
      midpoint(out, legend->corner1, legend->corner2);
      break;
    }
    case vlTypeColumn: *out = static_cast<const Column *>(element)->position; break;
    case vlTypeLight: *out = static_cast<const Light *>(element)->position; break;
    case vlTypeSign: *out = static_cast<const Sign *>(element)->position; break;
    case vlTypeText: *out = static_cast<const Text *>(element)->position; break;
    case vlTypePath: polylineCentre(out, static_cast<const Path *>(element)->polyline); break;
    case vlTypeRaster: {
      const Raster *raster = static_cast<const Raster *>(element);
      polylineCentre(out, vlDefaultGeoreference ? raster->geoRectangle : raster->rectangle);
      break;
    }
    case vlTypeSlab:
      polylineCentre(out, outerBoundary(static_cast<const Slab *>(element)->region));
      break;
    default: break;
  }
}

// ---- Attributes ----------------------------------------------------------------------

int32_t vlFieldIndex(const Group *group, const char *fieldName) {
  if (!group || !group->fieldNames || !fieldName) return -1;
  int32_t index = 0;
  for (ListNode *node = group->fieldNames->first; node; node = node->next, index++)
    if (node->item && strcmp(static_cast<const char *>(node->item), fieldName) == 0) return index;
  return -1;
}

char *vlGetAttribute(const ObjectHeader *element, const char *fieldName) {
  if (!element || !element->attributes) return nullptr;
  int32_t index = vlFieldIndex(element->group, fieldName);
  if (index < 0) return nullptr;
  return static_cast<char *>(mmNthItem(element->attributes, static_cast<uint32_t>(index)));
}

void vlSelectByAttribute(const char *mode, const char *groupName, const char *fieldName,
                         const char *op, const char *value) {
  if (!vlVelor || !vlVelor->groups || !op || !groupName) return;
  enum { equal, different, any } kind;
  if (strcmp(op, "=") == 0) kind = equal;
  else if (strcmp(op, "!=") == 0) kind = different;
  else if (strcmp(op, "*") == 0) kind = any;
  else return;

  Group *group = nullptr;
  for (ListNode *node = vlVelor->groups->first; node && !group; node = node->next) {
    Group *candidate = static_cast<Group *>(node->item);
    if (candidate && strcmp(candidate->name, groupName) == 0) group = candidate;
  }
  if (!group || !group->records) return;

  int32_t column = vlFieldIndex(group, fieldName);
  if (column < 0) column = 0;  // an unknown field compares the names
  int32_t selected = mode && strcmp(mode, "+") == 0 ? 1 : 0;
  const char *wanted = value ? value : "";
  for (ListNode *node = group->records->first; node; node = node->next) {
    ObjectHeader *element = vlHeader(node->item);
    if (!element) continue;
    bool matches = kind == any;
    if (!matches) {
      const char *text = element->attributes
                             ? static_cast<const char *>(
                                   mmNthItem(element->attributes, static_cast<uint32_t>(column)))
                             : nullptr;
      if (text) matches = (strcmp(text, wanted) == 0) == (kind == equal);
    }
    if (matches) vlSetSelected(element, selected);
  }
}

// ---- Task order -------------------------------------------------------------------------

void vlSortTasks() {
  Document *d = vlVelor;
  if (!d || !d->tasks || !d->tasks->first) return;
  List *old = d->tasks;
  List *tree = mmNewList(mmCompareAddresses, vlFreeTask);
  List *collected = mmNewList(mmCompareAddresses, nullptr);
  bool complete = tree && collected;
  if (complete) vlCollectTaskTree(collected, static_cast<Task *>(old->first->item));
  std::unordered_set<const void *> placed;
  auto place = [&](void *task) {
    if (complete && task && placed.insert(task).second && !mmAppendItem(tree, task)) complete = false;
  };
  if (complete)
    for (ListNode *node = collected->first; node; node = node->next) place(node->item);
  // A task outside the root's tree (its parent gone) stays in the document.
  for (ListNode *node = old->first; node; node = node->next) place(node->item);
  if (collected) mmFreeList(collected);
  if (!complete) {
    if (tree) {
      tree->free = nullptr;  // the tasks stay in the old list
      mmFreeList(tree);
    }
    return;
  }
  old->free = nullptr;
  mmFreeList(old);
  d->tasks = tree;
}

// ---- Zones --------------------------------------------------------------------------------

// The element's name: its first attribute; null when it has none.
static const char *elementName(const ObjectHeader *element) {
  if (!element || !element->attributes) return nullptr;
  return static_cast<const char *>(mmNthItem(element->attributes, 0));
}

// The first floor of the document whose name is `name`.
static const Floor *floorNamed(const char *name) {
  if (!vlVelor || !vlVelor->floors || !name) return nullptr;
  for (ListNode *node = vlVelor->floors->first; node; node = node->next) {
    const char *floorName = elementName(vlHeader(node->item));
    if (floorName && strcmp(floorName, name) == 0) return static_cast<const Floor *>(node->item);
  }
  return nullptr;
}

static bool strictlyInside(const Region *region, const Vector &point) {
  return region && kwPointInRegion(region, &point) == 1;
}

// Whether the zone slab contains the element. `forName` makes texts count
// (by position) as the zone name asks; the resistance leaves them out.
static bool zoneContains(const Slab *zone, const ObjectHeader *element, bool forName) {
  const Region *region = zone->region;
  switch (element->type) {
    case vlTypeBeam:
    case vlTypeWall: {
      const JunctionMember *member = static_cast<const JunctionMember *>(element);
      return strictlyInside(region, member->start) && strictlyInside(region, member->end);
    }
    case vlTypeColumn: return strictlyInside(region, static_cast<const Column *>(element)->position);
    case vlTypeOpening: {
      const Wall *wall = static_cast<const Opening *>(element)->wall;
      return wall && strictlyInside(region, wall->start) && strictlyInside(region, wall->end);
    }
    case vlTypePath: {
      const Polyline *polyline = static_cast<const Path *>(element)->polyline;
      return region && polyline && kwRegionOverlapsPolygon(region, polyline) == 1;
    }
    case vlTypeSign: return strictlyInside(region, static_cast<const Sign *>(element)->position);
    case vlTypeText:
      return forName && strictlyInside(region, static_cast<const Text *>(element)->position);
    case vlTypeSlab: {
      const Region *other = static_cast<const Slab *>(element)->region;
      return region && other && (kwRegionsOverlap(region, other) == 1 || kwRegionsOverlap(other, region) == 1);
    }
    default: return false;
  }
}

// The first slab of the zoning floor that contains the element.
static const Slab *containingZone(const Floor *floor, const ObjectHeader *element, bool forName) {
  if (!floor || !floor->slabs || !element) return nullptr;
  for (ListNode *node = floor->slabs->first; node; node = node->next) {
    const Slab *zone = static_cast<const Slab *>(node->item);
    if (zone && zoneContains(zone, element, forName)) return zone;
  }
  return nullptr;
}

const char *vlZoneName(const ObjectHeader *element, const char *floorName) {
  const Floor *floor = floorNamed(floorName);
  if (!floor || !element) return nullptr;
  if (element->type == vlTypeSlab && static_cast<const Slab *>(element)->floor == floor) {
    if (const char *own = elementName(element)) return own;
  }
  return elementName(containingZone(floor, element, true));
}

double vlZoneResistance(const ObjectHeader *element, const char *floorName) {
  const Slab *zone = containingZone(floorNamed(floorName), element, false);
  if (!zone) return 0;
  char field[vlAttributeSize];
  kvWideToUtf8(field, sizeof field, vlGetText(815));
  const char *value = vlGetAttribute(zone, field);
  return value ? strtod(value, nullptr) : 0;
}

// ---- Selection ------------------------------------------------------------------------

// Calls visit(element) for every element of a list of elements.
template <class Visit>
static void forEach(const List *list, Visit visit) {
  if (!list) return;
  for (ListNode *node = list->first; node; node = node->next)
    if (node->item) visit(vlHeader(node->item));
}

// Calls visit(element, owner) for everything that stands on the floor, in the
// floor's order: beams, columns, dimensions, paths, rasters each followed by
// its anchors, slabs, signs, texts, walls each followed by its openings. The
// owner is the raster of an anchor and the wall of an opening, else null.
template <class Visit>
static void forEachOnFloor(const Floor *floor, Visit visit) {
  auto plain = [&visit](ObjectHeader *element) { visit(element, nullptr); };
  forEach(floor->beams, plain);
  forEach(floor->columns, plain);
  forEach(floor->dimensions, plain);
  forEach(floor->paths, plain);
  forEach(floor->rasters, [&visit](ObjectHeader *raster) {
    visit(raster, nullptr);
    forEach(static_cast<Raster *>(raster)->anchors,
            [&visit, raster](ObjectHeader *anchor) { visit(anchor, raster); });
  });
  forEach(floor->slabs, plain);
  forEach(floor->signs, plain);
  forEach(floor->texts, plain);
  forEach(floor->walls, [&visit](ObjectHeader *wall) {
    visit(wall, nullptr);
    forEach(static_cast<Wall *>(wall)->openings,
            [&visit, wall](ObjectHeader *opening) { visit(opening, wall); });
  });
}

// The walks write to a vector rather than a List: they make no allocation of
// the list layer, so that a test's injected failure never falls in them.
using Walked = std::vector<const ObjectHeader *>;

static void appendSelected(Walked &out, const List *list) {
  forEach(list, [&out](ObjectHeader *element) {
    if (element->selected) out.push_back(element);
  });
}

void vlSetSelected(ObjectHeader *element, int32_t selected) { element->selected = selected; }

static void unselect(const List *list) {
  forEach(list, [](ObjectHeader *element) { vlSetSelected(element, 0); });
}

Document *vlUnselectAll() {
  Document *d = vlVelor;
  if (!d) return d;
  unselect(d->cameras);
  unselect(d->lights);
  unselect(d->elevations);
  forEach(d->floors, [](ObjectHeader *floor) {
    vlSetSelected(floor, 0);
    forEachOnFloor(static_cast<Floor *>(floor),
                   [](ObjectHeader *element, ObjectHeader *) { vlSetSelected(element, 0); });
  });
  unselect(d->tasks);
  unselect(d->dependencies);
  unselect(d->spaces);
  unselect(d->views);
  return d;
}

// Every element whose selected flag is set: kept by the flag itself.
static std::unordered_set<const ObjectHeader *> &selectedRegister() {
  static auto *elements = new std::unordered_set<const ObjectHeader *>;  // outlives every element
  return *elements;
}

// The open watches, innermost last; outlives every element too.
static std::vector<SelectionWatch *> &selectionWatches() {
  static auto *watches = new std::vector<SelectionWatch *>;
  return *watches;
}

void vlOpenSelectionWatch(SelectionWatch *watch) {
  selectionWatches().push_back(watch);
  SelectedFlag::watchesOpen_ = selectionWatches().size();
}

void vlCloseSelectionWatch(SelectionWatch *watch) {
  if (!selectionWatches().empty() && selectionWatches().back() == watch) selectionWatches().pop_back();
  SelectedFlag::watchesOpen_ = selectionWatches().size();
}

// The header that holds the flag.
static ObjectHeader *ownerOf(SelectedFlag *flag) {
  static_assert(std::is_standard_layout_v<ObjectHeader>);
  return reinterpret_cast<ObjectHeader *>(reinterpret_cast<char *>(flag) - offsetof(ObjectHeader, selected));
}

void SelectedFlag::change(int32_t value, bool watched) {
  ObjectHeader *owner = ownerOf(this);
  if (watched)
    for (SelectionWatch *watch : selectionWatches()) watch->try_emplace(owner, value_);
  if (value)
    selectedRegister().insert(owner);
  else
    selectedRegister().erase(owner);
  value_ = value;
}

void SelectedFlag::forget() {
  ObjectHeader *owner = ownerOf(this);
  if (value_) selectedRegister().erase(owner);
  for (SelectionWatch *watch : selectionWatches()) watch->erase(owner);
  value_ = 0;
}

// The walk of the model in vlCollectSelection's order: the reference that the
// register's gathering must equal (debug builds compare the two).
[[maybe_unused]] static void walkSelection(Walked &list) {
  Document *d = vlVelor;
  switch (d->viewKind) {
    case 1:
      appendSelected(list, d->cameras);
      appendSelected(list, d->elevations);
      appendSelected(list, d->lights);
      // An anchor or opening counts only when its raster or wall does not.
      forEach(d->floors, [&list](ObjectHeader *floor) {
        forEachOnFloor(static_cast<Floor *>(floor), [&list](ObjectHeader *element, ObjectHeader *owner) {
          if (element->selected && !(owner && owner->selected)) list.push_back(element);
        });
      });
      break;
    case 2: appendSelected(list, d->floors); break;
    case 0x10:
      appendSelected(list, d->dependencies);
      appendSelected(list, d->tasks);
      break;
    case 0x200: appendSelected(list, d->views); break;
    case 0x800000: appendSelected(list, d->spaces); break;
    default: break;
  }
}

namespace {

// Where a gathered element stands in the walk: the walk's section (a list of
// the document, or one kind of list of one floor), its node's position in that
// list, and for an opening or anchor its position in its wall's or raster's
// list after the owner (-1 for the owner itself).
struct Place {
  ObjectHeader *element = nullptr;
  int64_t section = 0;
  const List *list = nullptr;  // the section's list (the owner's for an opening or anchor)
  const ListNode *node = nullptr;
  const List *innerList = nullptr;  // the owner's openings or anchors
  const ListNode *inner = nullptr;
};

// The node holding exactly `item`; null when the list does not hold it. A long
// list that compares by address answers from its index.
const ListNode *nodeOf(List *list, const void *item) {
  if (!list) return nullptr;
  if (list->compare == mmCompareAddresses) {
    const ListNode *node = mmFindNode(list, item);
    return node && node->item == item ? node : nullptr;
  }
  for (const ListNode *node = list->first; node; node = node->next)
    if (node->item == item) return node;
  return nullptr;
}

// The position of each node named in `positions` (keys of one list each) in its
// list. A list with one such node needs none (0). Otherwise its nodes are
// looked for from both ends at once, so the cost is the stretch of the list
// the selection spans from the nearer end, not the whole list.
void findPositions(std::unordered_map<const List *, std::vector<const ListNode *>> &byList,
                   std::unordered_map<const ListNode *, int64_t> &positions) {
  for (auto &[list, nodes] : byList) {
    if (nodes.size() < 2) continue;
    size_t found = 0;
    const ListNode *front = list->first, *back = list->last;
    int64_t f = 0, b = static_cast<int64_t>(list->count) - 1;
    auto note = [&](const ListNode *node, int64_t at) {
      auto it = positions.find(node);
      if (it != positions.end() && it->second < 0) {
        it->second = at;
        found++;
      }
    };
    while (found < nodes.size() && front && back && f <= b) {
      note(front, f);
      if (back != front) note(back, b);
      front = front->next;
      back = back->previous;
      f++;
      b--;
    }
  }
}

// Where an element that stands on a floor is kept: its floor, the floor's list
// of its kind (the owner's for an opening or anchor) with the kind's rank in
// the floor's order, and for an opening or anchor its owner and the owner's
// list that holds it. No floor for an element of any other kind.
struct FloorSlot {
  const Floor *floor = nullptr;
  List *Floor::*kind = nullptr;
  int64_t rank = 0;
  ObjectHeader *owner = nullptr;
  List *ownerList = nullptr;
};

FloorSlot floorSlot(ObjectHeader *e) {
  switch (e->type) {
    case vlTypeBeam: return {static_cast<Beam *>(e)->floor, &Floor::beams, 0};
    case vlTypeColumn: return {static_cast<Column *>(e)->floor, &Floor::columns, 1};
    case vlTypeDimension: return {static_cast<Dimension *>(e)->floor, &Floor::dimensions, 2};
    case vlTypePath: return {static_cast<Path *>(e)->floor, &Floor::paths, 3};
    case vlTypeRaster: return {static_cast<Raster *>(e)->floor, &Floor::rasters, 4};
    case vlTypeAnchor:
      if (Raster *raster = static_cast<Anchor *>(e)->raster)
        return {raster->floor, &Floor::rasters, 4, raster, raster->anchors};
      return {};
    case vlTypeSlab: return {static_cast<Slab *>(e)->floor, &Floor::slabs, 5};
    case vlTypeSign: return {static_cast<Sign *>(e)->floor, &Floor::signs, 6};
    case vlTypeText: return {static_cast<Text *>(e)->floor, &Floor::texts, 7};
    case vlTypeWall: return {static_cast<Wall *>(e)->floor, &Floor::walls, 8};
    case vlTypeOpening:
      if (Wall *wall = static_cast<Opening *>(e)->wall) return {wall->floor, &Floor::walls, 8, wall, wall->openings};
      return {};
    default: return {};
  }
}

// Gathers places from the register of selected elements. Each element is
// looked up in the list that holds it (an element out of the model, e.g.
// held by the undo history, is not gathered). The sections of the document's
// lists come first (their numbers are the caller's); a floor's sections
// follow from `floorsFrom`, `perFloor` per floor, the floor itself at its
// first and its kinds from `kindsFrom` on.
struct Gatherer {
  std::vector<Place> &places;
  std::unordered_map<const Floor *, int64_t> floorRank;
  int64_t floorsFrom = 0, perFloor = 0, kindsFrom = 0;

  void rankFloors(const Document *d) {
    int64_t rank = 0;
    for (const ListNode *node = d->floors ? d->floors->first : nullptr; node; node = node->next)
      if (node->item) floorRank.emplace(static_cast<const Floor *>(node->item), rank++);
  }
  void top(ObjectHeader *e, List *list, int64_t section) {
    if (const ListNode *node = nodeOf(list, e)) places.push_back({e, section, list, node, nullptr, nullptr});
  }
  // The floor itself, in its own section.
  void floor(ObjectHeader *e, List *floors) {
    auto rank = floorRank.find(static_cast<const Floor *>(e));
    if (rank != floorRank.end()) top(e, floors, floorsFrom + rank->second * perFloor);
  }
  // An element on a floor; an opening or anchor is left out when
  // `ownerStandsFor` and its owner is selected.
  void onFloor(ObjectHeader *e, const FloorSlot &slot, bool ownerStandsFor) {
    auto rank = floorRank.find(slot.floor);
    if (!slot.floor || rank == floorRank.end()) return;
    const int64_t section = floorsFrom + rank->second * perFloor + kindsFrom + slot.rank;
    List *list = slot.floor->*slot.kind;
    if (!slot.owner) {
      if (const ListNode *node = nodeOf(list, e)) places.push_back({e, section, list, node, nullptr, nullptr});
      return;
    }
    if (ownerStandsFor && slot.owner->selected) return;
    const ListNode *node = nodeOf(list, slot.owner);
    const ListNode *inner = node ? nodeOf(slot.ownerList, e) : nullptr;
    if (inner) places.push_back({e, section, list, node, slot.ownerList, inner});
  }
};

// Sorts the places into the walk's order: by section, by position in the
// section's list, an owner before what it holds.
void orderPlaces(std::vector<Place> &places) {
  if (places.size() < 2) return;
  // Positions are needed only among nodes that share a list.
  std::unordered_map<const List *, std::vector<const ListNode *>> byList;
  std::unordered_map<const ListNode *, int64_t> positions;
  auto need = [&](const List *list, const ListNode *node) {
    if (positions.emplace(node, -1).second) byList[list].push_back(node);
  };
  for (const Place &p : places) {
    need(p.list, p.node);
    if (p.inner) need(p.innerList, p.inner);
  }
  findPositions(byList, positions);
  auto at = [&](const ListNode *node) { return node ? positions[node] : -1; };
  std::sort(places.begin(), places.end(), [&](const Place &x, const Place &y) {
    if (x.section != y.section) return x.section < y.section;
    if (x.node != y.node) return at(x.node) < at(y.node);
    // The owner itself before what it holds (an inner node's position is -1
    // too when it is the only one of its list gathered).
    if (!x.inner || !y.inner) return !x.inner && y.inner;
    return at(x.inner) < at(y.inner);
  });
}

// The selected elements of the view kind, in the walk's order when `ordered`.
void gatherSelection(std::vector<Place> &places, bool ordered) {
  Document *d = vlVelor;
  // A section of the document's lists: the first nine numbers; a floor's
  // lists follow, nine (its kinds) per floor.
  Gatherer g{places, {}, 9, 9, 0};
  if (d->viewKind == 1) g.rankFloors(d);
  for (const ObjectHeader *known : selectedRegister()) {
    ObjectHeader *e = const_cast<ObjectHeader *>(known);
    if (!e->selected) continue;
    switch (d->viewKind) {
      case 1:
        switch (e->type) {
          case vlTypeCamera: g.top(e, d->cameras, 0); break;
          case vlTypeElevation: g.top(e, d->elevations, 1); break;
          case vlTypeLight: g.top(e, d->lights, 2); break;
          default: g.onFloor(e, floorSlot(e), true); break;
        }
        break;
      case 2:
        if (e->type == vlTypeFloor) g.top(e, d->floors, 0);
        break;
      case 0x10:
        if (e->type == vlTypeDependency) g.top(e, d->dependencies, 0);
        if (e->type == vlTypeTask) g.top(e, d->tasks, 1);
        break;
      case 0x200:
        if (e->type == vlTypeView) g.top(e, d->views, 0);
        break;
      case 0x800000:
        if (e->type == vlTypeSpace) g.top(e, d->spaces, 0);
        break;
      default: break;
    }
  }
  if (ordered) orderPlaces(places);
}

// The selected elements whose type bit is in the mask, in the order of
// walkSelectedOfTypes: cameras, elevations, lights (sections 0-2), each floor
// and what stands on it (ten sections per floor), then tasks, dependencies,
// spaces and views.
void gatherSelectedOfTypes(std::vector<Place> &places, int32_t mask) {
  Document *d = vlVelor;
  Gatherer g{places, {}, 3, 10, 1};
  g.rankFloors(d);
  const int64_t after = 3 + static_cast<int64_t>(g.floorRank.size()) * 10;
  for (const ObjectHeader *known : selectedRegister()) {
    ObjectHeader *e = const_cast<ObjectHeader *>(known);
    if (!e->selected || !(e->type & mask)) continue;
    switch (e->type) {
      case vlTypeCamera: g.top(e, d->cameras, 0); break;
      case vlTypeElevation: g.top(e, d->elevations, 1); break;
      case vlTypeLight: g.top(e, d->lights, 2); break;
      case vlTypeFloor: g.floor(e, d->floors); break;
      case vlTypeTask: g.top(e, d->tasks, after); break;
      case vlTypeDependency: g.top(e, d->dependencies, after + 1); break;
      case vlTypeSpace: g.top(e, d->spaces, after + 2); break;
      case vlTypeView: g.top(e, d->views, after + 3); break;
      default: g.onFloor(e, floorSlot(e), false); break;
    }
  }
  orderPlaces(places);
}

}  // namespace

// The walk of the model in vlCollectSelectedOfTypes's order: the reference
// that the register's gathering must equal (debug builds compare the two).
[[maybe_unused]] static void walkSelectedOfTypes(Walked &list, int32_t mask) {
  Document *d = vlVelor;
  auto take = [&list, mask](ObjectHeader *element) {
    if (element->selected && (element->type & mask)) list.push_back(element);
  };
  forEach(d->cameras, take);
  forEach(d->elevations, take);
  forEach(d->lights, take);
  forEach(d->floors, [&take](ObjectHeader *floor) {
    take(floor);
    forEachOnFloor(static_cast<Floor *>(floor),
                   [&take](ObjectHeader *element, ObjectHeader *) { take(element); });
  });
  forEach(d->tasks, take);
  forEach(d->dependencies, take);
  forEach(d->spaces, take);
  forEach(d->views, take);
}

// Aborts when the gathered places are not what the walk appends, in order.
template <class Walk>
[[maybe_unused]] static void checkAgainstWalk(const std::vector<Place> &places, Walk walk) {
  Walked walked;
  walk(walked);
  bool same = walked.size() == places.size();
  for (size_t i = 0; same && i < places.size(); i++) same = walked[i] == places[i].element;
  if (!same) {
    std::fprintf(stderr, "the register of selected elements disagrees with the model\n");
    std::abort();
  }
}

void vlCollectSelection(List *list) {
  Document *d = vlVelor;
  if (!d || !list) return;
  std::vector<Place> places;
  gatherSelection(places, true);
#ifndef NDEBUG
  // The register must give what the walk gives, in the same order.
  checkAgainstWalk(places, walkSelection);
#endif
  for (const Place &p : places) mmAppendItem(list, p.element);
}

int32_t vlCountSelection() {
  if (!vlVelor) return 0;
#ifndef NDEBUG
  List *list = mmNewList(mmCompareAddresses, nullptr);
  if (list) {
    vlCollectSelection(list);  // checks the register against the walk
    mmFreeList(list);
  }
#endif
  std::vector<Place> places;
  gatherSelection(places, false);
  return static_cast<int32_t>(places.size());
}

void vlCollectSelectedOfTypes(List *list, int32_t mask) {
  Document *d = vlVelor;
  if (!d || !list) return;
  // From the register of selected elements: the cost is what is selected,
  // not a walk of every floor.
  std::vector<Place> places;
  gatherSelectedOfTypes(places, mask);
#ifndef NDEBUG
  checkAgainstWalk(places, [mask](Walked &walked) { walkSelectedOfTypes(walked, mask); });
#endif
  for (const Place &p : places) mmAppendItem(list, p.element);
}

// ---- Current items --------------------------------------------------------------------

// The prototype's leading fields, by the layout its type derives from.
template <class Layout>
static Layout *prototype(void *record) {
  return static_cast<Layout *>(vlHeader(record));
}

void vlSetCurrentComposite(Composite *composite, int32_t mask) {
  Document *d = vlVelor;
  if (!d) return;
  d->currentComposite = composite;
  DocumentPrototypes &p = d->prototypes;
  if (mask & 1) {
    for (void *record : {static_cast<void *>(p.beam), static_cast<void *>(p.column),
                         static_cast<void *>(p.slab), static_cast<void *>(p.wall)})
      if (record) prototype<ConstructedObject>(record)->composite = composite;
  }
  if (p.opening) {
    if (mask & 2) prototype<OpeningObject>(p.opening)->frameComposite = composite;
    if (mask & 4) prototype<OpeningObject>(p.opening)->glazingComposite = composite;
  }
}

void vlSetCurrentFloor(Floor *floor) {
  Document *d = vlVelor;
  if (!d) return;
  d->currentFloor = floor;
  DocumentPrototypes &p = d->prototypes;
  for (void *record : {static_cast<void *>(p.beam), static_cast<void *>(p.column),
                       static_cast<void *>(p.path), static_cast<void *>(p.sign),
                       static_cast<void *>(p.slab), static_cast<void *>(p.text),
                       static_cast<void *>(p.wall)})
    if (record) prototype<TaskFloorObject>(record)->floor = floor;
  for (void *record : {static_cast<void *>(p.dimension), static_cast<void *>(p.legend),
                       static_cast<void *>(p.raster)})
    if (record) prototype<FloorObject>(record)->floor = floor;
}

void vlSetCurrentSpace(Space *space) {
  if (vlVelor) vlVelor->currentSpace = space;
}

void vlSetCurrentTask(Task *task) {
  Document *d = vlVelor;
  if (!d) return;
  d->currentTask = task;
  DocumentPrototypes &p = d->prototypes;
  for (void *record :
       {static_cast<void *>(p.beam), static_cast<void *>(p.column), static_cast<void *>(p.opening),
        static_cast<void *>(p.path), static_cast<void *>(p.sign), static_cast<void *>(p.slab),
        static_cast<void *>(p.space), static_cast<void *>(p.text), static_cast<void *>(p.wall)})
    if (record) prototype<TaskObject>(record)->task = task;
  if (p.task) p.task->parent = task;
}
