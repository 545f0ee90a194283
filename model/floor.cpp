// Floors: records, the deep copy with its own junctions, and the links that
// keep Document.floors sorted by level.
#include "model/floor.h"

#include <type_traits>

#include "model/task.h"
#include "geometry/list.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/membership.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/text.h"
#include "model/wall.h"

Floor *vlNewFloor() {
  Floor *floor = mmNew<Floor>();
  if (!floor) return nullptr;
  struct {
    List **list;
    ListFree free;
  } lists[] = {{&floor->beams, vlFreeBeam},     {&floor->columns, vlFreeColumn},
               {&floor->dimensions, vlFreeDimension}, {&floor->junctions, vlFreeJunction},
               {&floor->paths, vlFreePath},     {&floor->rasters, vlFreeRaster},
               {&floor->slabs, vlFreeSlab},     {&floor->signs, vlFreeSign},
               {&floor->texts, vlFreeText},     {&floor->walls, vlFreeWall}};
  bool made = vlInitObjectHeader(floor, vlTypeFloor);
  for (auto &entry : lists) {
    *entry.list = mmNewList(mmCompareAddresses, entry.free);
    made = made && *entry.list;
    // Every element leaving the floor is searched for in its list.
    if (*entry.list) mmKeepIndex(*entry.list);
  }
  if (!made) {
    vlFreeFloor(floor);
    return nullptr;
  }
  vlInitFloor(floor);
  return floor;
}

void vlInitFloor(Floor *floor) {
  floor->selected = 0;
  floor->group = nullptr;
  floor->level = 0;
  floor->minorScale = 1000000;
  floor->majorScale = 1;
}

void vlFreeFloor(void *item) {
  Floor *floor = static_cast<Floor *>(item);
  if (!floor) return;
  vlForgetFloorEnds(floor);
  vlFreeObjectHeader(floor);
  // Walls before junctions: freeing a wall does not read its junctions.
  List *lists[] = {floor->beams, floor->columns, floor->dimensions, floor->walls,
                   floor->junctions, floor->paths, floor->rasters, floor->slabs,
                   floor->signs, floor->texts};
  for (List *list : lists) mmFreeList(list);
  vlUnregisterObject(floor);
  mmDelete(floor);
}

// Appends to `to` a copy of every element of `from`, each set on the floor and
// joined (when the kind has junctions) right after it is appended. Returns 0
// when a copy cannot be made or joined; what was copied stays in `to`.
template <class T>
static int copyElements(List *to, const List *from, Floor *floor, T *(*copy)(const T *),
                        MemberEnds *ends = nullptr) {
  for (ListNode *node = from->first; node; node = node->next) {
    if (!node->item) continue;
    T *element = copy(static_cast<const T *>(node->item));
    if (!element) return 0;
    element->floor = floor;
    if (!mmAppendItem(to, element)) {
      to->free(element);
      return 0;
    }
    if constexpr (std::is_base_of_v<JunctionMember, T>)
      if (ends && !ends->join(element)) return 0;
  }
  return 1;
}

Floor *vlCopyFloor(const Floor *source) {
  Floor *copy = vlNewFloor();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeFloor(copy);
    return nullptr;
  }
  copy->level = source->level;
  copy->minorScale = source->minorScale;
  copy->majorScale = source->majorScale;
  // Each beam and wall copy is joined as it is appended, through the hashed
  // ends of the copies before it (the same junctions as vlConnectBeam and
  // vlJoinWall would make, without scanning the floor per copy).
  MemberEnds beamEnds, wallEnds;
  bool done = copyElements(copy->beams, source->beams, copy, vlCopyBeam, &beamEnds) &&
              copyElements(copy->columns, source->columns, copy, vlCopyColumn) &&
              copyElements(copy->dimensions, source->dimensions, copy, vlCopyDimension) &&
              copyElements(copy->paths, source->paths, copy, vlCopyPath) &&
              copyElements(copy->rasters, source->rasters, copy, vlCopyRaster) &&
              copyElements(copy->signs, source->signs, copy, vlCopySign) &&
              copyElements(copy->slabs, source->slabs, copy, vlCopySlab) &&
              copyElements(copy->texts, source->texts, copy, vlCopyText) &&
              copyElements(copy->walls, source->walls, copy, vlCopyWall, &wallEnds);
  if (!done) {
    vlFreeFloor(copy);
    return nullptr;
  }
  return copy;
}

uint32_t vlFloorInsertPosition(const Floor *floor) {
  uint32_t index = 0;
  for (ListNode *node = vlVelor->floors->first; node; node = node->next, index++)
    if (node->item && static_cast<const Floor *>(node->item)->level > floor->level) return index;
  return index;
}

int vlLinkFloor(Floor *floor) {
  uint32_t index = vlFloorInsertPosition(floor);
  return vlJoinLists(floor, {{floor->group ? floor->group->records : nullptr},
                             {vlVelor->floors, index}});
}

void vlUnlinkFloor(Floor *floor) {
  if (floor->group) vlLeaveList(floor->group->records, floor);
  vlLeaveList(vlVelor->floors, floor);
}

int vlLinkFloorElement(ConstructedObject *element, List *Floor::*kind) {
  return vlJoinLists(element, {{element->group ? element->group->records : nullptr},
                               {element->task ? element->task->elements : nullptr},
                               {element->floor ? element->floor->*kind : nullptr},
                               {element->composite ? element->composite->users : nullptr}});
}

void vlUnlinkFloorElement(ConstructedObject *element, List *Floor::*kind) {
  if (element->group) vlLeaveList(element->group->records, element);
  if (element->task) vlLeaveList(element->task->elements, element);
  if (element->floor) vlLeaveList(element->floor->*kind, element);
  if (element->composite) vlLeaveList(element->composite->users, element);
}
