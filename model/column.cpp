// Posts: records, copies, links and the plan section.
#include "model/column.h"

#include <cmath>

#include "geometry/list.h"
#include "model/composite.h"
#include "model/floor.h"

Column *vlNewColumn() {
  Column *column = mmNew<Column>();
  if (!column) return nullptr;
  if (!vlInitObjectHeader(column, vlTypeColumn)) {
    vlFreeColumn(column);
    return nullptr;
  }
  vlInitColumn(column);
  return column;
}

void vlInitColumn(Column *column) {
  column->selected = 0;
  column->group = nullptr;
  column->task = nullptr;
  column->floor = nullptr;
  column->composite = nullptr;
  column->position = Vector{};
  column->length = 0.2;
  column->height = 3.0;
  column->angle = 0;
}

void vlFreeColumn(void *item) {
  Column *column = static_cast<Column *>(item);
  if (!column) return;
  vlFreeObjectHeader(column);
  vlUnregisterObject(column);
  mmDelete(column);
}

Column *vlCopyColumn(const Column *source) {
  Column *copy = vlNewColumn();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeColumn(copy);
    return nullptr;
  }
  // These pointers are shared with the source, but none of the objects they name lists the copy
  // until vlLinkColumn is called.
  copy->task = source->task;
  copy->floor = source->floor;
  copy->composite = source->composite;
  copy->position = source->position;
  copy->length = source->length;
  copy->height = source->height;
  copy->angle = source->angle;
  return copy;
}

// The member pointer picks the floor's list; linking and unlinking must name the same one, or the
// post stays in the list it joined.
int vlLinkColumn(Column *column) { return vlLinkFloorElement(column, &Floor::columns); }
void vlUnlinkColumn(Column *column) { vlUnlinkFloorElement(column, &Floor::columns); }

void vlColumnSection(const Column *column, Vector corners[4]) {
  double halfLength = column->length / 2;
  // A null composite counts as thickness 0, which folds the section onto the post's own x axis.
  double halfThickness = vlCompositeThickness(column->composite) / 2;
  const double local[4][2] = {{-halfLength, -halfThickness},
                              {halfLength, -halfThickness},
                              {halfLength, halfThickness},
                              {-halfLength, halfThickness}};
  double angle = kwRadians(column->angle);
  double c = cos(angle), s = sin(angle);
  // Turning comes before moving, so the post revolves about its own centre. With length 0.2,
  // thickness 0.3 and angle 90, c is practically 0 and s is 1: the first corner, locally (-0.1,
  // -0.15), lands at (0.15, -0.1) from the position.
  for (int i = 0; i < 4; i++)
    corners[i] = Vector{column->position.x + local[i][0] * c - local[i][1] * s,
                        column->position.y + local[i][0] * s + local[i][1] * c,
                        column->position.z, 1};
}
