// Building-model primitives of the script language: insertion of walls, slabs,
// signs, paths, openings, lamps, floors, elevations, posts, cameras and
// dimensions, vertex edits, removal, the geometral edit, undo, redo and
// selection. Every edit takes the tools' road: a copy of the type's prototype
// made while the given group, floor and composite are current, one
// transaction of the tool's action number, pushed and applied by vlRedo, whose
// performer links, shows the status text and refreshes. Commands from the
// collaboration relay arrive as calls of these primitives, so every argument,
// index and id is checked to name a live element of the expected kind before
// anything changes; a failed check answers false, as does a list argument
// made circular (no walk over it would end). A size no building can have and
// a slab outline of no area are refused with a status that says why; the
// outlines a slab takes are normalised as every region keeps them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/deletion.h"
#include "editing/element_edits.h"
#include "editing/tool_support.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/dimension.h"
#include "model/building_sizes.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/elevation.h"
#include "model/exchange_import.h"
#include "model/floor.h"
#include "model/light.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/palette.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/user.h"
#include "model/wall.h"
#include "script/held_refresh.h"
#include "script/primitives.h"
#include "script/solid_arguments.h"

namespace {

// The value as %g writes it, or with the few more digits that give it
// exactly (100000.5 is not refused as "100000"); a value that needs many
// digits is shown with six, or as many as keep it out of the range.
std::string shown(double value, const vlFieldRange &range) {
  char text[64];
  auto write = [&](int digits, double *back) {
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    const auto b = std::from_chars(text, r.ptr, *back);
    if (b.ec != std::errc()) *back = value;
    return std::string(text, r.ptr);
  };
  double back = 0;
  for (int digits = 6; digits <= 10; digits++) {
    std::string s = write(digits, &back);
    if (back == value || !std::isfinite(value)) return s;
  }
  for (int digits = 6;; digits++) {
    std::string s = write(digits, &back);
    if (digits >= 17 || !range.holds(back)) return s;
  }
}

// Refuses a size no building can have (a negative, non-finite or huge
// height, thickness, width or length, a style or index past its list, or a
// point beyond the import limit): the status says so with the value, and the
// primitive answers false.
Cell *refuse_size(double value, const vlFieldRange &range = vlSizeRange) {
  kvShowStatus(vlTextSizeRefused, shown(value, range).c_str());
  return false_cell;
}

// One argument's value and the range of its field.
struct Field {
  double value;
  vlFieldRange range;
};

// Plan and space coordinates: within the import limit, beyond which the
// solids lose all precision.
constexpr vlFieldRange kCoordinate{-vlImportLimit, vlImportLimit};

// Refuses the first field out of its range (refuse_size); null when every
// one holds. The one check of every insertion's sizes, styles and indexes.
Cell *refused(std::initializer_list<Field> fields) {
  for (const Field &f : fields)
    if (!f.range.holds(f.value)) return refuse_size(f.value, f.range);
  return nullptr;
}

// A number argument; false when it is none. A number that is not finite
// (an infinity or NaN made by arithmetic) is no size, position or level of
// anything: it is refused with the size message.
bool number_at(Cell *arguments, int index, double *out) {
  Cell *c = argument(arguments, index);
  if (!c || c->tag != kNumber) return false;
  if (!std::isfinite(c->number)) {
    refuse_size(c->number);
    return false;
  }
  *out = c->number;
  return true;
}

// A 0-based position in `list` from a number argument; null when the argument
// is not a number or names no item.
void *item_argument(Cell *arguments, int index, const List *list) {
  long long i;
  if (!list || !integer_argument(arguments, index, &i) || i < 0 || i >= list->count) return nullptr;
  return mmNthItem(list, static_cast<uint32_t>(i));
}

// An id argument naming an element of a type in `mask` that is part of the
// model; null otherwise. An element that a done removal or an undone
// insertion holds still has its id, but its transaction owns it and may free
// it when the history is cut: no new edit may point at it.
ObjectHeader *element_argument(Cell *arguments, int index, int32_t mask) {
  long long id;
  if (!integer_argument(arguments, index, &id) || id < 0 || id > INT32_MAX) return nullptr;
  ObjectHeader *element = vlObjectOfTypes(static_cast<int32_t>(id), mask);
  return vlIsElementInModel(element) ? element : nullptr;
}

// The numbers of a list argument, exactly `count` of them (further elements
// are ignored); false when one is missing or is not a finite number.
bool numbers_of_list(Cell *arguments, int index, double *out, int count) {
  Cell *list = argument(arguments, index);
  if (!list || !is_pair(list)) return false;
  for (int i = 0; i < count; i++, list = cdr(list)) {
    if (!is_pair(list) || !is_number(car(list)) || !std::isfinite(car(list)->number)) return false;
    out[i] = car(list)->number;
  }
  return true;
}

// A flat list x y x y ... as a new polyline; null when an element is not a
// finite number or an x lacks its y (or memory is exhausted).
Polyline *outline_argument(Cell *list) {
  if (!is_pair(list)) return nullptr;
  Polyline *polyline = kwNewPolyline();
  if (!polyline) return nullptr;
  for (; is_pair(list); list = cddr(list)) {
    Cell *x = car(list), *y = cadr(list);
    if (!is_number(x) || !is_pair(cdr(list)) || !is_number(y) || !std::isfinite(x->number) ||
        !std::isfinite(y->number)) {
      kwFreePolyline(polyline);
      return nullptr;
    }
    Vector p{x->number, y->number, 0, 1};
    if (!kwAppendPolylinePoint(polyline, &p)) {
      kwFreePolyline(polyline);
      return nullptr;
    }
  }
  if (list != nil_cell) {  // an improper tail
    kwFreePolyline(polyline);
    return nullptr;
  }
  return polyline;
}

// A plan point is taken when both coordinates lie within the import limit;
// else the bad coordinate.
const double *bad_point(const double *xy) {
  for (int i = 0; i < 2; i++)
    if (!kCoordinate.holds(xy[i])) return &xy[i];
  return nullptr;
}

// The first coordinate of the outline beyond the import limit, or its width
// or depth when that is beyond the size limit; false when the outline is of a
// size a building can have.
bool outline_out_of_size(const Polyline *outline, double *value) {
  double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
  for (ListNode *n = outline->coordinates->first; n; n = n->next) {
    const Vector &p = static_cast<const Coordinate *>(n->item)->position;
    const double xy[2] = {p.x, p.y};
    if (const double *bad = bad_point(xy)) {
      *value = *bad;
      return true;
    }
    for (int i = 0; i < 2; i++) low[i] = std::fmin(low[i], xy[i]), high[i] = std::fmax(high[i], xy[i]);
  }
  for (int i = 0; i < 2; i++)
    if (!vlIsBuildingSize(high[i] - low[i])) {
      *value = high[i] - low[i];
      return true;
    }
  return false;
}

// The current group, floor and composite, remembered before an insertion
// makes the given ones current and put back after the copy.
struct CurrentItems {
  Group *group;
  Floor *floor;
  Composite *composite;
  CurrentItems() : group(vlVelor->currentGroup), floor(vlVelor->currentFloor), composite(vlVelor->currentComposite) {}
  void restore() const {
    if (group) vlSetCurrentGroup(group);
    if (vlVelor->currentFloor != floor) vlSetCurrentFloor(floor);
    if (vlVelor->currentComposite != composite) vlSetCurrentComposite(composite, 1);
  }
};

// Makes the group (and the floor, the opening frame's composite and the
// composite, when given) current.
void make_current(Group *group, Floor *floor, Composite *composite, Composite *frame = nullptr) {
  vlSetCurrentGroup(group);
  if (floor) vlSetCurrentFloor(floor);
  if (frame) vlSetCurrentComposite(frame, 2);
  if (composite) vlSetCurrentComposite(composite, 1);
}

int32_t *new_int(int32_t value) {
  int32_t *p = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
  if (p) *p = value;
  return p;
}

// Puts an item into a transaction's list; when the node cannot be made the
// item, which no list holds yet, is released (when `release` is given).
bool put(List *list, void *item, void (*release)(void *)) {
  if (mmAppendItem(list, item)) return true;
  if (release) release(item);
  return false;
}

// Applies a filled transaction the way the tools do: push (dropping the undone
// tail), then redo. True when it was pushed.
Cell *push(Transaction *t) {
  if (!vlPushTransaction(t)) return false_cell;
  vlRedo();
  return true_cell;
}

// Commits an element insertion of `type`: objects the element, values the
// given items (not owned). An undone insertion owns its element, so a failure
// after the element is in the transaction frees it with the transaction.
Cell *commit(int32_t type, void *element, std::initializer_list<void *> values, void (*release)(void *)) {
  Transaction *t = vlNewTransaction();
  if (!t) {
    release(element);
    return false_cell;
  }
  t->type = type;
  if (!put(t->objects, element, release)) {
    vlFreeTransaction(t);
    return false_cell;
  }
  for (void *v : values)
    if (!put(t->values, v, nullptr)) {
      vlFreeTransaction(t);
      return false_cell;
    }
  return push(t);
}

void free_wall(void *e) { vlFreeWall(e); }

// The insertion road once the arguments are checked: the group (and the
// floor and composite, when given) made current, a copy of the prototype
// filled by `fill`, the remembered current items put back, then the commit.
template <class T, class Fill>
Cell *insert(Group *group, Floor *floor, Composite *composite, T *(*copy)(const T *), const T *prototype, Fill fill,
             int32_t type, std::initializer_list<void *> values, void (*release)(void *), Composite *frame = nullptr) {
  CurrentItems saved;
  make_current(group, floor, composite, frame);
  T *element = copy(prototype);
  if (element) fill(element);
  saved.restore();
  return element ? commit(type, element, values, release) : false_cell;
}

Cell *nth_argument_or_nil(Cell *arguments, int index) {
  Cell *c = argument(arguments, index);
  return c ? c : nil_cell;
}

}  // namespace

// ---- Insertion -----------------------------------------------------------------------

Cell *knWallProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  Floor *floor = static_cast<Floor *>(item_argument(a, 1, vlVelor->floors));
  double justification;
  Composite *composite = static_cast<Composite *>(item_argument(a, 3, vlVelor->composites));
  double height, line[4];
  if (!group || !floor || !number_at(a, 2, &justification) || !composite || !number_at(a, 4, &height) ||
      !numbers_of_list(a, 5, line, 4))
    return false_cell;
  const double length = std::hypot(line[2] - line[0], line[3] - line[1]);
  if (Cell *no = refused({{justification, vlChoiceRange(vlJustificationCount)},
                          {line[0], kCoordinate},
                          {line[1], kCoordinate},
                          {line[2], kCoordinate},
                          {line[3], kCoordinate},
                          {height, vlSizeRange},
                          {length, vlLengthRange}}))
    return no;
  auto fill = [&](Wall *wall) {
    wall->justification = static_cast<int32_t>(justification);
    wall->height = height;
    Vector start{line[0], line[1], 0, 1}, end{line[2], line[3], 0, 1};
    vlPlaceWall(wall, &start, &end);
  };
  return insert(group, floor, composite, vlCopyWall, vlVelor->prototypes.wall, fill, 30, {}, free_wall);
}

Cell *knSlabProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  Floor *floor = static_cast<Floor *>(item_argument(a, 1, vlVelor->floors));
  Composite *composite = static_cast<Composite *>(item_argument(a, 2, vlVelor->composites));
  double colour, fifth;
  if (!group || !floor || !composite || !number_at(a, 3, &colour) || !number_at(a, 4, &fifth) ||
      !is_pair(cddr(cddr(cdr(a)))))
    return false_cell;
  if (Cell *no = refused({{colour, vlChoiceRange(vlPaletteSize)}})) return no;
  Region *region = kwNewRegion();
  if (!region) return false_cell;
  // Every outline is read before any is judged, so that a list that is not
  // an outline answers false whatever comes before it.
  for (Cell *rest = cddr(cddr(cdr(a))); is_pair(rest); rest = cdr(rest)) {
    Polyline *outline = outline_argument(car(rest));
    // An outline too long to be checked for crossings in time is refused.
    if (!outline || outline->coordinates->count > kMaxProfilePoints || !mmAppendItem(region->polylines, outline)) {
      kwFreePolyline(outline);
      kwFreeRegion(region);
      return false_cell;
    }
  }
  // Kept as a save and an open give it back: no closing repeat, no repeated
  // points, counter-clockwise, so that vertex indexes name the same corners
  // before and after. An outline of no area would make no solid.
  const int outlines = static_cast<int>(region->polylines->count);
  int index = 0;
  for (ListNode *n = region->polylines->first; n; n = n->next) {
    Polyline *outline = static_cast<Polyline *>(n->item);
    index++;
    double size;
    if (outline_out_of_size(outline, &size)) {
      kwFreeRegion(region);
      return refuse_size(size);
    }
    // A spike out and back is dropped; an outline that would still make no
    // solid, drawn or smoothed as the new slab will be, is refused saying why.
    const int fault = kwMendOutline(outline, vlVelor->prototypes.slab ? vlVelor->prototypes.slab->smoothing : 1);
    if (fault != KW_OUTLINE_SOUND) {
      kwFreeRegion(region);
      int text = vlTextOutlineNoArea;
      if (fault == KW_OUTLINE_CROSSING) text = vlTextOutlineCrossing;
      if (fault == KW_OUTLINE_ARCS_CROSS) text = vlTextOutlineArcsCross;
      kvShowStatus(text, vlImportText(vlTextOutlineOf, {std::to_string(index), std::to_string(outlines)}).c_str());
      return false_cell;
    }
  }
  bool taken = false;
  auto fill = [&](Slab *slab) {
    slab->fillColour = static_cast<int32_t>(colour);
    kwFreeRegion(slab->region);
    slab->region = region;
    taken = true;
  };
  Cell *result = insert(group, floor, composite, vlCopySlab, vlVelor->prototypes.slab, fill, 23, {}, vlFreeSlab);
  if (!taken) kwFreeRegion(region);
  return result;
}

Cell *knSignProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  Floor *floor = static_cast<Floor *>(item_argument(a, 1, vlVelor->floors));
  double style, colour, x, y;
  if (!group || !floor || !number_at(a, 2, &style) || !number_at(a, 3, &colour) || !number_at(a, 4, &x) ||
      !number_at(a, 5, &y))
    return false_cell;
  if (Cell *no = refused({{style, vlChoiceRange(vlSignStyleCount)},
                          {colour, vlChoiceRange(vlPaletteSize)},
                          {x, kCoordinate},
                          {y, kCoordinate}}))
    return no;
  auto fill = [&](Sign *sign) {
    sign->style = static_cast<int32_t>(style);
    sign->colour = static_cast<int32_t>(colour);
    sign->position = Vector{x, y, 0, 1};
  };
  return insert(group, floor, nullptr, vlCopySign, vlVelor->prototypes.sign, fill, 22, {}, vlFreeSign);
}

Cell *knPathProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  Floor *floor = static_cast<Floor *>(item_argument(a, 1, vlVelor->floors));
  double colour, width;
  if (!group || !floor || !number_at(a, 2, &colour) || !number_at(a, 3, &width)) return false_cell;
  Polyline *points = outline_argument(nth_argument_or_nil(a, 4));
  if (!points) return false_cell;
  if (points->coordinates->count < 1) {
    kwFreePolyline(points);
    return false_cell;
  }
  double size;
  Cell *no = refused({{colour, vlChoiceRange(vlPaletteSize)}, {width, vlLineWidthRange}});
  if (!no && outline_out_of_size(points, &size)) no = refuse_size(size);
  if (no) {
    kwFreePolyline(points);
    return no;
  }
  points->open = 0;
  bool taken = false;
  auto fill = [&](Path *path) {
    path->colour = static_cast<int32_t>(colour);
    path->lineWidth = static_cast<int32_t>(width);
    kwFreePolyline(path->polyline);
    path->polyline = points;
    taken = true;
  };
  Cell *result = insert(group, floor, nullptr, vlCopyPath, vlVelor->prototypes.path, fill, 19, {}, vlFreePath);
  if (!taken) kwFreePolyline(points);
  return result;
}

Cell *knOpeningProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  Composite *frame = static_cast<Composite *>(item_argument(a, 1, vlVelor->composites));
  Composite *composite = static_cast<Composite *>(item_argument(a, 2, vlVelor->composites));
  Wall *wall = static_cast<Wall *>(static_cast<void *>(element_argument(a, 3, vlTypeWall)));
  double start, end, sill, height, style;
  if (!group || !frame || !composite || !wall || !number_at(a, 4, &start) || !number_at(a, 5, &end) ||
      !number_at(a, 6, &sill) || !number_at(a, 7, &height) || !number_at(a, 8, &style))
    return false_cell;
  // Positions along the wall from its start, within its length; the width
  // end - start is a length too (an opening of negative width would add to
  // its wall's area, one of none is no opening).
  const double width = end - start;
  const vlFieldRange along{0, std::hypot(wall->end.x - wall->start.x, wall->end.y - wall->start.y)};
  if (Cell *no = refused({{start, along},
                          {end, along},
                          {width, vlLengthRange},
                          {sill, vlSizeRange},
                          {height, vlSizeRange},
                          {style, vlChoiceRange(vlOpeningStyleCount)}}))
    return no;
  auto fill = [&](Opening *opening) {
    opening->wall = wall;
    opening->start = start;
    opening->end = end;
    opening->apron = sill;
    opening->height = height;
    opening->style = static_cast<int32_t>(style);
  };
  // The prototype's frame keeps the one given: only the composite is put back.
  return insert(group, nullptr, composite, vlCopyOpening, vlVelor->prototypes.opening, fill, 16, {}, vlFreeOpening,
                frame);
}

Cell *knLightProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  double p[3];
  if (!group || !numbers_of_list(a, 1, p, 3)) return false_cell;
  if (Cell *no = refused({{p[0], kCoordinate}, {p[1], kCoordinate}, {p[2], vlLevelRange}})) return no;
  auto fill = [&](Light *light) { light->position = Vector{p[0], p[1], p[2], 1}; };
  return insert(group, nullptr, nullptr, vlCopyLight, vlVelor->prototypes.light, fill, 15, {}, vlFreeLight);
}

Cell *knFloorProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  double level, major, minor;
  if (!group || !number_at(a, 1, &level) || !number_at(a, 2, &major) || !number_at(a, 3, &minor)) return false_cell;
  // A level below 0 is a basement; one beyond the size limit either way is
  // no storey.
  if (Cell *no = refused({{level, vlLevelRange}, {major, vlScaleRange}, {minor, vlScaleRange}})) return no;
  for (ListNode *n = vlVelor->floors->first; n; n = n->next) {
    Floor *existing = static_cast<Floor *>(n->item);
    if (existing && existing->level == level) {
      // The current floor decides which floors the building solids are made
      // of, and this asks for no regeneration: the held one runs on the
      // floors it was asked with.
      run_held_refresh();
      vlSetCurrentFloor(existing);
      kvUpdateBrowser(128, 1);
      kvRefreshViews(7, 1);
      kvShowStatus(423, "");
      return true_cell;
    }
  }
  auto fill = [&](Floor *floor) {
    floor->level = level;
    floor->majorScale = major;
    floor->minorScale = minor;
  };
  return insert(group, nullptr, nullptr, vlCopyFloor, vlVelor->prototypes.floor, fill, 13, {vlVelor->currentFloor},
                vlFreeFloor);
}

Cell *knElevationProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  double line[4];
  if (!group || !numbers_of_list(a, 1, line, 4)) return false_cell;
  // A section line of no length has no direction to look along.
  const double length = std::hypot(line[2] - line[0], line[3] - line[1]);
  if (Cell *no = refused({{line[0], kCoordinate},
                          {line[1], kCoordinate},
                          {line[2], kCoordinate},
                          {line[3], kCoordinate},
                          {length, vlLengthRange}}))
    return no;
  auto fill = [&](Elevation *elevation) {
    elevation->start = Vector{line[0], line[1], 0, 1};
    elevation->end = Vector{line[2], line[3], 0, 1};
  };
  return insert(group, nullptr, nullptr, vlCopyElevation, vlVelor->prototypes.elevation, fill, 12,
                {vlVelor->currentElevation}, vlFreeElevation);
}

Cell *knColumnProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  Floor *floor = static_cast<Floor *>(item_argument(a, 1, vlVelor->floors));
  Composite *composite = static_cast<Composite *>(item_argument(a, 2, vlVelor->composites));
  double height, x, y;
  if (!group || !floor || !composite || !number_at(a, 3, &height) || !number_at(a, 4, &x) || !number_at(a, 5, &y))
    return false_cell;
  if (Cell *no = refused({{height, vlSizeRange}, {x, kCoordinate}, {y, kCoordinate}})) return no;
  auto fill = [&](Column *column) {
    column->height = height;
    column->position = Vector{x, y, 0, 1};
  };
  return insert(group, floor, composite, vlCopyColumn, vlVelor->prototypes.column, fill, 8, {}, vlFreeColumn);
}

Cell *knCameraProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  double v[6];
  if (!group || !numbers_of_list(a, 1, v, 6)) return false_cell;
  if (Cell *no = refused({{v[0], kCoordinate},
                          {v[1], kCoordinate},
                          {v[2], kCoordinate},
                          {v[3], kCoordinate},
                          {v[4], kCoordinate},
                          {v[5], kCoordinate}}))
    return no;
  Vector viewer{v[0], v[1], v[2], 1}, target{v[3], v[4], v[5], 1};
  // A viewer on the target gives no line of sight: refused before a camera
  // (and its id) is made.
  if (std::fabs(v[0] - v[3]) <= 1e-10 && std::fabs(v[1] - v[4]) <= 1e-10 && std::fabs(v[2] - v[5]) <= 1e-10)
    return false_cell;
  // Checked above, so the placing cannot fail.
  auto fill = [&](Camera *camera) { vlPlaceCamera(camera, &viewer, &target); };
  return insert(group, nullptr, nullptr, vlCopyCamera, vlVelor->prototypes.camera, fill, 7, {vlVelor->currentCamera},
                vlFreeCamera);
}

Cell *knDimensionProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  Group *group = static_cast<Group *>(item_argument(a, 0, vlVelor->groups));
  Floor *floor = static_cast<Floor *>(item_argument(a, 1, vlVelor->floors));
  double offset, x1, y1, x2, y2;
  if (!group || !floor || !number_at(a, 2, &offset) || !number_at(a, 3, &x1) || !number_at(a, 4, &y1) ||
      !number_at(a, 5, &x2) || !number_at(a, 6, &y2))
    return false_cell;
  if (Cell *no = refused({{offset, vlLevelRange},
                          {x1, kCoordinate},
                          {y1, kCoordinate},
                          {x2, kCoordinate},
                          {y2, kCoordinate},
                          {std::hypot(x2 - x1, y2 - y1), vlLengthRange}}))
    return no;
  auto fill = [&](Dimension *dimension) {
    Vector start{x1, y1, 0, 1}, end{x2, y2, 0, 1};
    vlPlaceDimension(dimension, &start, &end, offset);
  };
  return insert(group, floor, nullptr, vlCopyDimension, vlVelor->prototypes.dimension, fill, 10, {}, vlFreeDimension);
}

// ---- Vertices ------------------------------------------------------------------------

namespace {
// The polyline whose vertices the vertex primitives edit: a path's, or the
// outer boundary of a slab's region; null for anything else.
Polyline *vertex_polyline(ObjectHeader *element) {
  if (!element) return nullptr;
  if (vlObjectType(element) == vlTypePath) return static_cast<Path *>(static_cast<void *>(element))->polyline;
  Slab *slab = static_cast<Slab *>(static_cast<void *>(element));
  return slab->region ? static_cast<Polyline *>(mmNthItem(slab->region->polylines, 0)) : nullptr;
}
}  // namespace

Cell *knVertexProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  ObjectHeader *element = element_argument(a, 0, vlTypePath | vlTypeSlab);
  long long index;
  double x, y;
  if (!element || !integer_argument(a, 1, &index) || !number_at(a, 2, &x) || !number_at(a, 3, &y))
    return false_cell;
  Polyline *polyline = vertex_polyline(element);
  // A new vertex goes before the one at `index`, or after the last.
  if (!polyline || index < 0 || index > polyline->coordinates->count) return false_cell;
  // Judged on a copy with the vertex in place, so that a refused insertion
  // never touches the element nor enters the history: a point no building
  // can reach is refused with the size message, and a slab outline left worse
  // than it was by the rule every entry keeps (a corner on the one beside it,
  // sides that cross or touch, no area, arcs that cross) with the message the
  // vertex tools give.
  Polyline *edited = kwCopyPolyline(polyline);
  const Vector point{x, y, 0, 1};
  Coordinate *added = edited ? kwNewCoordinate() : nullptr;
  if (!added || !mmInsertItem(edited->coordinates, added, static_cast<uint32_t>(index))) {
    kwFreeCoordinate(added);
    kwFreePolyline(edited);
    return false_cell;
  }
  added->position = point;
  double size;
  const bool oversize = outline_out_of_size(edited, &size);
  const bool worse = !oversize && vlObjectType(element) == vlTypeSlab &&
                     vlOutlineEditRefused(vlOutlineFault(polyline, element), vlOutlineFault(edited, element));
  kwFreePolyline(edited);
  if (oversize) return refuse_size(size);
  if (worse) {
    kvShowStatus(vlTextOutlineEditRefused, "");
    return false_cell;
  }
  Coordinate *vertex = kwNewCoordinate();
  if (!vertex) return false_cell;
  vertex->position = Vector{x, y, 0, 1};
  Transaction *t = vlNewTransaction();
  if (!t) {
    kwFreeCoordinate(vertex);
    return false_cell;
  }
  // The transaction owns the index always and the vertex while undone.
  t->type = 28;
  int32_t *position = new_int(static_cast<int32_t>(index));
  if (!position || !put(t->objects, element, nullptr) || !put(t->values, position, mmRelease) ||
      !put(t->values, vertex, kwFreeCoordinate)) {
    if (!position || t->values->count == 0) kwFreeCoordinate(vertex);
    vlFreeTransaction(t);
    return false_cell;
  }
  return push(t);
}

Cell *knRemoveVertexProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  ObjectHeader *element = element_argument(a, 0, vlTypePath | vlTypeSlab);
  long long index;
  if (!element || !integer_argument(a, 1, &index)) return false_cell;
  Polyline *polyline = vertex_polyline(element);
  if (!polyline || index < 0 || index >= polyline->coordinates->count) return false_cell;
  // A path keeps one vertex at least. A slab outline keeps three, and a
  // removal that leaves a corner on its neighbour or takes away the area the
  // outline had is refused saying why, the slab and the history untouched.
  if (vlObjectType(element) != vlTypeSlab && polyline->coordinates->count <= 1) return false_cell;
  if (vlCornerRemovalRefused(element, static_cast<uint32_t>(index))) {
    kvShowStatus(vlTextOutlineEditRefused, "");
    return false_cell;
  }
  Transaction *t = vlNewTransaction();
  if (!t) return false_cell;
  t->type = 46;
  // The vertex stays the polyline's until the performer takes it out.
  int32_t *position = new_int(static_cast<int32_t>(index));
  if (!position || !put(t->objects, element, nullptr) || !put(t->values, position, mmRelease) ||
      !put(t->values, mmNthItem(polyline->coordinates, static_cast<uint32_t>(index)), nullptr)) {
    vlFreeTransaction(t);
    return false_cell;
  }
  return push(t);
}

// ---- Removal, geometral edit, undo and redo -------------------------------------------

Cell *knRemoveProc(Cell *a) {
  if (!vlVelor) return false_cell;
  // Every id is checked before anything changes: one that names nothing in
  // the model is skipped, a repeated id is taken once, so no element is
  // unlinked or freed twice. The relay sends whole selections as one call:
  // the ids are read in one walk, repeats found through a set and the model
  // checked for all of them at once, so the cost follows the number of ids.
  std::vector<ObjectHeader *> elements;
  std::unordered_set<const ObjectHeader *> seen;
  for (Cell *rest = a; is_pair(rest) && is_number(car(rest)); rest = cdr(rest)) {
    long long id;
    if (!integer_argument(rest, 0, &id) || id < 0 || id > INT32_MAX) continue;
    ObjectHeader *element = vlObjectOfTypes(static_cast<int32_t>(id), vlRemovableTypes);
    if (element && seen.insert(element).second) elements.push_back(element);
  }
  vlKeepElementsInModel(&elements);
  if (elements.empty()) return false_cell;
  // Owners before their members, as the delete tool gathers them: the
  // deletion takes members out first and puts owners back first.
  auto rank = [](ObjectHeader *e) {
    switch (vlObjectType(e)) {
      case vlTypeFloor: return 0;
      case vlTypeOpening: case vlTypeAnchor: return 2;
      default: return 1;
    }
  };
  std::stable_sort(elements.begin(), elements.end(),
                   [&](ObjectHeader *a, ObjectHeader *b) { return rank(a) < rank(b); });
  Transaction *t = vlNewTransaction();
  if (!t) return false_cell;
  t->type = 45;
  for (ObjectHeader *e : elements)
    if (!put(t->objects, e, nullptr)) {
      vlFreeTransaction(t);  // not done: owns nothing
      return false_cell;
    }
  // The current items and the root entries stay, as with the delete tool.
  bool refused = false;
  vlDeletionRefusals(t->objects, &refused);
  if (t->objects->count == 0) {
    vlFreeTransaction(t);
    return false_cell;
  }
  return push(t);
}

Cell *knGeometralProc(Cell *a) {
  if (has_circular_argument(a)) return false_cell;
  if (!vlVelor) return false_cell;
  long long user, kind;
  if (!integer_argument(a, 0, &user) || user < 0 || user > UINT32_MAX ||
      !vlNthUser(vlVelor, static_cast<uint32_t>(user)) || !integer_argument(a, 1, &kind) ||
      (kind != vlTypeCamera && kind != vlTypeElevation && kind != vlTypeFloor))
    return false_cell;
  ObjectHeader *now = element_argument(a, 2, static_cast<int32_t>(kind));
  ObjectHeader *before = element_argument(a, 3, static_cast<int32_t>(kind));
  if (!now || !before) return false_cell;
  Transaction *t = vlNewTransaction();
  if (!t) return false_cell;
  t->type = 4;
  int32_t *items[4] = {new_int(static_cast<int32_t>(user)), new_int(static_cast<int32_t>(kind)), new_int(now->id),
                       new_int(before->id)};
  bool ok = true;
  for (int i = 0; i < 4; i++) {
    if (!items[i]) ok = false;
    if (!ok) {
      mmRelease(items[i]);
      continue;
    }
    ok = put(i < 2 ? t->objects : t->values, items[i], mmRelease);
  }
  if (!ok) {
    vlFreeTransaction(t);
    return false_cell;
  }
  return push(t);
}

// The undo of a floor's, an elevation's or a camera's insertion makes the one
// current before it current again without asking for a regeneration: the held
// refresh runs first.
Cell *knUndoProc(Cell *) {
  run_held_refresh();
  if (vlVelor) vlUndo();
  return true_cell;
}

Cell *knRedoProc(Cell *) {
  if (vlVelor) vlRedo();
  return true_cell;
}

// ---- Selection -----------------------------------------------------------------------
// Selected elements' solids have the selection colour, and these primitives
// change the selection without asking for a regeneration: the held refresh
// runs first, with the selection it was asked with.

Cell *knUnselectProc(Cell *) {
  run_held_refresh();
  if (vlVelor) vlUnselectAll();
  return true_cell;
}

Cell *knSelectProc(Cell *a) {
  Cell *text = argument(a, 0);
  if (!vlVelor || !text || text->tag != kString) return false_cell;
  run_held_refresh();
  kvWideToUtf8(vlDefaultSelectQuery, sizeof vlDefaultSelectQuery, text->string);
  int32_t previous = vlVelor->currentAction;
  vlVelor->currentAction = 57;
  vlPointerEvent(0, 0, vlPhaseRelease);
  vlVelor->currentAction = previous;
  return true_cell;
}

Cell *knQueryProc(Cell *a) {
  char texts[5][256];
  for (int i = 0; i < 5; i++) {
    Cell *c = argument(a, i);
    if (!c || c->tag != kString) return false_cell;
    kvWideToUtf8(texts[i], sizeof texts[i], c->string);
  }
  run_held_refresh();
  if (vlVelor) vlSelectByAttribute(texts[0], texts[1], texts[2], texts[3], texts[4]);
  return true_cell;
}
