// Spaces: the entries of the room programme. A space is a named area with a
// height and a colour, and a row of the triangular criteria matrix that the
// genetic layout optimisation reads: the space at index i of Document.spaces
// holds i relation values, value k being its relation to the space at index
// i - k - 1 (0 unknown, 1 relation, 2 adjacency). Document.spaces owns its
// spaces (vlFreeSpace); a space owns its relation values.
#pragma once

#include <cstdint>

#include "model/object.h"

struct List;

// Relation value that Unlink leaves in a space's row to mark where the space
// stood; never a relation itself.
inline constexpr int32_t vlSpaceMarker = 3;

// Type code vlTypeSpace. The task comes from TaskObject.
struct Space : TaskObject {
  int32_t spare = 0;      // copied and stored with the space
  int32_t colour = 8;     // fill palette index
  double area = 0;        // required floor area, square metres
  double height = 3.0;    // metres
  char name[256] = "-";   // the space's label, UTF-8
  List *relations = nullptr;  // int32 values, each in its own mmAllocate block (owned)
};

// An unregistered space with its attribute list, an empty relation list
// (free function mmRelease) and the defaults of vlInitSpace;
// null when allocation fails.
Space *vlNewSpace();
// Not selected, no group and no task, spare 0, colour 8, area 0, height 3,
// name "-". The relation list is left as it is.
void vlInitSpace(Space *space);
// Frees the attributes and the relation values, gives the id back and
// releases the space; it does not unlink. Null is ignored. Free function of
// Document.spaces.
void vlFreeSpace(void *space);
// A registered copy: same group, attribute copies, task, spare, colour, area,
// height, name and a copy of every relation value. Linked nowhere. Null when
// allocation fails (nothing is then registered).
Space *vlCopySpace(const Space *source);

// Appends one newly allocated relation value to the space's row. Returns 1, or
// 0 when allocation fails (the row is unchanged).
int vlAppendSpaceRelation(Space *space, int32_t value);

// Takes the space out of its group's records, its task's elements and
// Document.spaces, keeping the criteria matrix triangular: the marker is
// appended to the space's row, followed by the relation of every later space
// to it (moved out of the later rows). A space that is not in Document.spaces
// gets no marker. Returns 1, or 0 when the row cannot grow (memory
// exhausted): the space then stays linked and every row is as it was.
int vlUnlinkSpace(Space *space);
// Puts the space back: when its row carries the marker left by vlUnlinkSpace,
// the values after the marker go back into the rows of the spaces that
// followed it, the row is cut back to the values before the marker and the
// space returns to its old index; otherwise it is appended to Document.spaces.
// Then it joins its group's records and its task's elements. Returns 1, or 0
// when a node cannot be allocated: the space, its row and every other row are
// then exactly as they were.
int vlLinkSpace(Space *space);
