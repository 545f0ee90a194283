// Posts ("Post" in the interface, the Column record): a rectangular section
// standing at a point with a height. The section runs from -length/2 to
// length/2 along the post's own x axis and from -thickness/2 to thickness/2
// along y (thickness of the construction), turned by the angle about z and
// moved to the position. The floor owns its posts (Floor.columns,
// vlFreeColumn).
#pragma once

#include "geometry/vector.h"
#include "model/object.h"

// Type code vlTypeColumn. The task, floor and composite come from
// ConstructedObject.
struct Column : ConstructedObject {
  Vector position;       // centre point of the section
  double length = 0.2;   // first side of the section, along the post's x axis
  double height = 3.0;   // metres
  double angle = 0;      // rotation of the section about z, degrees
};

// An unregistered post with its attribute list and the defaults of
// vlInitColumn; null when allocation fails.
Column *vlNewColumn();
// Not selected; no group, task, floor or composite; position (0, 0, 0, 1),
// length 0.2, height 3, angle 0.
void vlInitColumn(Column *column);
// Frees the attribute list, gives the id back and releases the post. It does
// not unlink. Null is ignored. Free function of Floor.columns.
void vlFreeColumn(void *column);
// A registered copy: same group, attribute copies, task, floor, composite,
// position, length, height and angle. Not linked. Null when allocation fails.
Column *vlCopyColumn(const Column *source);
// Appends the post to its group's records, its task's elements, its floor's
// columns and its composite's users, in that order (each when present).
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkColumn(Column *column);
// Removes the post from the same four lists.
void vlUnlinkColumn(Column *column);

// The four corners of the post's section in plan, counter-clockwise from
// (-length/2, -thickness/2) before the turn, at z = position.z. A post of
// length 0 or of a construction without layers has coinciding corners.
// OUT: corners.
void vlColumnSection(const Column *column, Vector corners[4]);
