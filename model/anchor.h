// Anchors: control points of a raster, each pairing a point of the image
// with the model point where it belongs. The raster owns its anchors
// (Raster.anchors, vlFreeAnchor).
#pragma once

#include "geometry/vector.h"
#include "model/object.h"

// Type code vlTypeAnchor. The raster comes from AnchorObject.
struct Anchor : AnchorObject {
  Vector imagePoint;  // x and y on the image
  Vector modelPoint;  // x and y are the anchor's abscissa and ordinate
};

// An unregistered anchor with its attribute list and the defaults of
// vlInitAnchor; null when allocation fails.
Anchor *vlNewAnchor();
// Not selected, no group or raster, both points (0, 0, 0, 1).
void vlInitAnchor(Anchor *anchor);
// Frees the attribute list, gives the id back and releases the anchor; it
// does not unlink. Null is ignored. Free function of Raster.anchors.
void vlFreeAnchor(void *anchor);
// A registered copy: same group, attribute copies, raster and both points.
// Not linked. Null when allocation fails.
Anchor *vlCopyAnchor(const Anchor *source);
// Appends the anchor to its group's records and its raster's anchors.
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkAnchor(Anchor *anchor);
// Removes the anchor from the same lists.
void vlUnlinkAnchor(Anchor *anchor);
