// Elevations: records, copies, links, the viewing direction and the
// transform into the elevation's drawing frame.
#include "model/elevation.h"

#include <cmath>

#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/membership.h"

// Makes, copies, links and frees elevations, and derives from the plan line of one its viewing
// direction and the matrix into its drawing frame. A new elevation is neither registered nor
// linked; a copy is registered, and linking stays a separate step for the caller. Freeing leaves
// the lists alone, so an elevation freed by itself is unlinked first. Direction and matrix are
// worked out from the points at each call, so nothing needs refreshing when start or end moves.
Elevation *vlNewElevation() {
  Elevation *elevation = mmNew<Elevation>();
  if (!elevation) return nullptr;
  if (!vlInitObjectHeader(elevation, vlTypeElevation)) {
    vlFreeElevation(elevation);
    return nullptr;
  }
  vlInitElevation(elevation);
  return elevation;
}

void vlInitElevation(Elevation *elevation) {
  elevation->selected = 0;
  elevation->group = nullptr;
  elevation->start = Vector{0, -1, 0, 1};
  elevation->end = Vector{10, -1, 0, 1};
}

void vlFreeElevation(void *item) {
  Elevation *elevation = static_cast<Elevation *>(item);
  if (!elevation) return;
  vlFreeObjectHeader(elevation);
  vlUnregisterObject(elevation);
  mmDelete(elevation);
}

Elevation *vlCopyElevation(const Elevation *source) {
  Elevation *copy = vlNewElevation();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeElevation(copy);
    return nullptr;
  }
  copy->start = source->start;
  copy->end = source->end;
  return copy;
}

int vlLinkElevation(Elevation *elevation) {
  return vlJoinLists(elevation, {{vlVelor->elevations},
                                 {elevation->group ? elevation->group->records : nullptr}});
}

// Looks the group up in the elevation as it is now, so it has to run before the group field
// changes.
void vlUnlinkElevation(Elevation *elevation) {
  vlLeaveList(vlVelor->elevations, elevation);
  if (elevation->group) vlLeaveList(elevation->group->records, elevation);
}

int vlElevationDirection(Vector *out, const Elevation *elevation) {
  double dx = elevation->end.x - elevation->start.x;
  double dy = elevation->end.y - elevation->start.y;
  double length = std::hypot(dx, dy);
  // Negated so that a NaN length counts as degenerate too.
  if (!(length > kwEpsilon)) {
    *out = Vector{0, 0, 0, 0};
    return 0;
  }
  // (0, 0, 1) x (dx, dy, 0) / length.
  *out = Vector{-dy / length, dx / length, 0, 0};
  return 1;
}

void vlElevationMatrix(Matrix *out, const Elevation *elevation) {
  const Vector &start = elevation->start;
  kwTranslationMatrix(out, -start.x, -start.y, -start.z);
  Vector direction;
  if (!vlElevationDirection(&direction, elevation)) return;
  // For the default line, (0, -1) to (10, -1), the direction is (0, 1), the azimuth pi/2 and the
  // turn 0.
  double azimuth = std::atan2(direction.y, direction.x);
  kwApplyRotation(out, 0, 0, kwPi / 2 - azimuth);
}
