// Elevations: vertical section planes given by a line in plan; the elevation
// view looks through the current one. Document.elevations owns them
// (vlFreeElevation).
#pragma once

#include "geometry/matrix.h"
#include "geometry/vector.h"
#include "model/object.h"

// Type code vlTypeElevation.
struct Elevation : ObjectHeader {
  Vector start{0, -1, 0, 1};  // plan line of the section
  Vector end{10, -1, 0, 1};
};

// An unregistered elevation with its attribute list and the defaults of
// vlInitElevation; null when allocation fails.
Elevation *vlNewElevation();
// Not selected, no group, start (0, -1, 0, 1), end (10, -1, 0, 1).
void vlInitElevation(Elevation *elevation);
// Frees the attribute list, gives the id back and releases the elevation; it
// does not unlink. Null is ignored. Free function of Document.elevations.
void vlFreeElevation(void *elevation);
// A registered copy: same group, attribute copies, both points. Not linked.
// Null when allocation fails.
Elevation *vlCopyElevation(const Elevation *source);
// Appends the elevation to Document.elevations and its group's records.
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkElevation(Elevation *elevation);
// Removes the elevation from the same lists.
void vlUnlinkElevation(Elevation *elevation);

// The unit horizontal normal of the section on the left of start-to-end,
// (0, 0, 1) x unit(end - start), w 0: the direction the elevation view looks
// in. Returns 1; returns 0 with out (0, 0, 0, 0) when the two plan points
// coincide (within 1e-10 in x and y).
int vlElevationDirection(Vector *out, const Elevation *elevation);
// Model space to the elevation's drawing frame: the translation by -start,
// then the rotation about z by pi/2 - a, a the azimuth of the direction; the
// section line runs along +x from the origin and the view looks along +y. A
// degenerate elevation (coinciding points) gets the translation alone.
void vlElevationMatrix(Matrix *out, const Elevation *elevation);
