// Dimensions: a measured segment of the plan and the dimension line drawn
// beside it at an offset. The floor owns its dimensions (Floor.dimensions,
// vlFreeDimension).
#pragma once

#include "geometry/vector.h"
#include "model/object.h"

// Type code vlTypeDimension. The floor comes from FloorObject.
struct Dimension : FloorObject {
  Vector start;      // first measured point
  Vector end;        // second measured point
  Vector lineStart;  // start of the dimension line (derived by vlPlaceDimension)
  Vector lineEnd;    // end of the dimension line (derived)
  double offset = 1.0;  // distance of the line to the left of start-to-end; negative: right
};

// An unregistered dimension with its attribute list and the defaults of
// vlInitDimension; null when allocation fails.
Dimension *vlNewDimension();
// Not selected, no group or floor, the four points (0, 0, 0, 1), offset 1.
void vlInitDimension(Dimension *dimension);
// Frees the attribute list, gives the id back and releases the dimension; it
// does not unlink. Null is ignored. Free function of Floor.dimensions.
void vlFreeDimension(void *dimension);
// A registered copy: same group, attribute copies, floor, the four points and
// the offset. Not linked. Null when allocation fails (nothing is registered).
Dimension *vlCopyDimension(const Dimension *source);
// Appends the dimension to its group's records and its floor's dimensions.
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkDimension(Dimension *dimension);
// Removes the dimension from the same lists.
void vlUnlinkDimension(Dimension *dimension);

// Sets the x and y of both measured points and the offset, then the line:
// with d = end - start, the points (0, offset) and (|d|, offset) of the frame
// whose x axis runs from start along d, placed at (start.x, start.y, 0).
void vlPlaceDimension(Dimension *dimension, const Vector *start, const Vector *end, double offset);
