// Floors: one storey of the building, a level and the lists of every element
// that stands on it. Document.floors owns the floors (vlFreeFloor) and keeps
// them sorted by level; a floor owns the elements of its ten lists and its
// junctions, and frees them with itself.
#pragma once

#include <cstdint>

#include "model/object.h"

struct List;
struct Beam;
struct Column;
struct Dimension;
struct Junction;
struct Path;
struct Raster;
struct Slab;
struct Sign;
struct Text;
struct Wall;

// Type code vlTypeFloor. Every list compares by address; each frees its items
// with the free function of their type (vlFreeBeam, vlFreeColumn,
// vlFreeDimension, vlFreeJunction, vlFreePath, vlFreeRaster, vlFreeSlab,
// vlFreeSign, vlFreeText, vlFreeWall). Every element in them points back to
// the floor through its floor field.
struct Floor : ObjectHeader {
  double level = 0;              // height of the storey's base, metres; the sort key
  double minorScale = 1000000;
  double majorScale = 1;
  List *beams = nullptr;         // Beam
  List *columns = nullptr;       // Column (posts)
  List *dimensions = nullptr;    // Dimension
  List *junctions = nullptr;     // Junction of its beams and of its walls
  List *paths = nullptr;         // Path
  List *rasters = nullptr;       // Raster
  List *slabs = nullptr;         // Slab
  List *signs = nullptr;         // Sign
  List *texts = nullptr;         // Text
  List *walls = nullptr;         // Wall, each owning its openings
};

// An unregistered floor with its attribute list, its ten lists and the
// defaults of vlInitFloor; null when allocation fails (nothing is left).
Floor *vlNewFloor();
// Not selected, no group, level 0, minor scale 1000000, major scale 1. The
// lists are left as they are.
void vlInitFloor(Floor *floor);
// Frees, in this order, the attribute list, beams, columns, dimensions,
// walls, junctions, paths, rasters, slabs, signs and texts with their
// records, gives the id back and releases the floor. It does not unlink.
// Null is ignored. Free function of Document.floors.
void vlFreeFloor(void *floor);
// A deep copy, registered: same group, attribute copies, level and scales,
// and a copy of every element of every list whose floor is the new floor
// (walls with their openings). Beam and wall copies are joined as they are
// appended, so the copy builds its own junctions; the source's junctions are
// not copied. Neither the floor nor the element copies are linked into
// groups, tasks, constructions or the document. Null when allocation fails
// (nothing is then left registered).
Floor *vlCopyFloor(const Floor *source);

// Index at which the floor goes into Document.floors: after every floor of
// lower or equal level (0 for an empty list).
uint32_t vlFloorInsertPosition(const Floor *floor);
// Appends the floor to its group's records and inserts it into
// Document.floors at vlFloorInsertPosition (computed before any change).
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkFloor(Floor *floor);
// Removes the floor from its group's records and from Document.floors; its
// elements stay in its lists.
void vlUnlinkFloor(Floor *floor);

// The Link of walls, beams and posts: appends the element to its group's
// records, its task's elements, its floor's list `kind` (&Floor::walls, ...)
// and its construction's users, in that order, each when present.
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkFloorElement(ConstructedObject *element, List *Floor::*kind);
// Their Unlink: removes the element from the same four lists.
void vlUnlinkFloorElement(ConstructedObject *element, List *Floor::*kind);
