// Dimensions: records, copies, links and the placing of the dimension line.
#include "model/dimension.h"

#include <cmath>

#include "geometry/list.h"
#include "geometry/matrix.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/membership.h"

// Builds, copies, frees and links the records of measured segments, and computes where the
// dimension line lies. Linking follows the group and floor pointers in the record, so both are set
// before vlLinkDimension and kept until vlUnlinkDimension. The line's end points are stored
// results: whoever moves a measured point calls vlPlaceDimension again.
Dimension *vlNewDimension() {
  Dimension *dimension = mmNew<Dimension>();
  if (!dimension) return nullptr;
  if (!vlInitObjectHeader(dimension, vlTypeDimension)) {
    vlFreeDimension(dimension);
    return nullptr;
  }
  vlInitDimension(dimension);
  return dimension;
}

void vlInitDimension(Dimension *dimension) {
  dimension->selected = 0;
  dimension->group = nullptr;
  dimension->floor = nullptr;
  dimension->start = Vector{};
  dimension->end = Vector{};
  dimension->lineStart = Vector{};
  dimension->lineEnd = Vector{};
  dimension->offset = 1.0;
}

void vlFreeDimension(void *item) {
  Dimension *dimension = static_cast<Dimension *>(item);
  if (!dimension) return;
  vlFreeObjectHeader(dimension);
  vlUnregisterObject(dimension);
  mmDelete(dimension);
}

Dimension *vlCopyDimension(const Dimension *source) {
  Dimension *copy = vlNewDimension();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeDimension(copy);
    return nullptr;
  }
  copy->floor = source->floor;
  copy->start = source->start;
  copy->end = source->end;
  // The derived line is copied as stored, not computed again from the points and the offset.
  copy->lineStart = source->lineStart;
  copy->lineEnd = source->lineEnd;
  copy->offset = source->offset;
  return copy;
}

int vlLinkDimension(Dimension *dimension) {
  return vlJoinLists(dimension, {{dimension->group ? dimension->group->records : nullptr},
                                 {dimension->floor ? dimension->floor->dimensions : nullptr}});
}

void vlUnlinkDimension(Dimension *dimension) {
  if (dimension->group) vlLeaveList(dimension->group->records, dimension);
  if (dimension->floor) vlLeaveList(dimension->floor->dimensions, dimension);
}

void vlPlaceDimension(Dimension *dimension, const Vector *start, const Vector *end, double offset) {
  // Only x and y are taken over; z of the measured points stays as it was, while the line's points
  // are rewritten whole.
  dimension->start.x = start->x;
  dimension->start.y = start->y;
  dimension->end.x = end->x;
  dimension->end.y = end->y;
  dimension->offset = offset;
  double dx = end->x - start->x;
  double dy = end->y - start->y;
  // The line's own frame: x along the measured segment, y to its left.
  Matrix rotation, translation, frame;
  // Coinciding points give angle 0 and length 0, so both line ends land at the offset straight
  // above start.
  kwRotationMatrix(&rotation, 0, 0, std::atan2(dy, dx));
  kwTranslationMatrix(&translation, start->x, start->y, 0);
  // The turn about the origin comes before the shift to start; the other way round, start itself
  // would be swung about the origin.
  kwMultiplyMatrices(&frame, &rotation, &translation);
  dimension->lineStart = Vector{0, offset, 0, 1};
  // From (1, 2) to (4, 6) with offset 1 the length is 5, and the line runs from (0.2, 2.6) to
  // (3.2, 6.6).
  dimension->lineEnd = Vector{std::hypot(dx, dy), offset, 0, 1};
  kwTransformVector(&dimension->lineStart, &frame);
  kwTransformVector(&dimension->lineEnd, &frame);
}
