// Signs ("Symbol" in the interface): point symbols placed on a floor. The
// floor owns its signs (Floor.signs, vlFreeSign).
#pragma once

#include <cstdint>

#include "geometry/vector.h"
#include "model/object.h"

// Type code vlTypeSign. Task and floor come from TaskFloorObject.
struct Sign : TaskFloorObject {
  Vector position;      // the symbol's point; z is its height property
  int32_t style = 0;    // which of the sixteen symbols (0 to 15) the views draw
  int32_t colour = 8;   // fill palette index
};

// An unregistered sign with its attribute list and the defaults of
// vlInitSign; null when allocation fails.
Sign *vlNewSign();
// Not selected; no group, task or floor; position (0, 0, 0, 1), style 0,
// colour 8.
void vlInitSign(Sign *sign);
// Frees the attribute list, gives the id back and releases the sign; it does
// not unlink. Null is ignored. Free function of Floor.signs.
void vlFreeSign(void *sign);
// A registered copy: same group, attribute copies, task, floor, position,
// style and colour. Not linked. Null when allocation fails.
Sign *vlCopySign(const Sign *source);
// Appends the sign to its group's records, its task's elements and its
// floor's signs (each when present).
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkSign(Sign *sign);
// Removes the sign from the same lists.
void vlUnlinkSign(Sign *sign);
