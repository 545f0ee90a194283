// Cameras: records, copies, links and the placing that derives the viewing
// frame from the eye point and the target.
#include "model/camera.h"

#include <cmath>

#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/membership.h"

Camera *vlNewCamera() {
  Camera *camera = mmNew<Camera>();
  if (!camera) return nullptr;
  if (!vlInitObjectHeader(camera, vlTypeCamera)) {
    vlFreeCamera(camera);
    return nullptr;
  }
  vlInitCamera(camera);
  return camera;
}

void vlInitCamera(Camera *camera) {
  camera->selected = 0;
  camera->group = nullptr;
  camera->azimuth = 0;  // the heading a vertical line of sight falls back on
  const Vector viewer{5, 0, 2, 1};
  const Vector target{0, 0, 1, 1};
  vlPlaceCamera(camera, &viewer, &target);
  camera->fieldOfView = kwRadians(60);
}

void vlFreeCamera(void *item) {
  Camera *camera = static_cast<Camera *>(item);
  if (!camera) return;
  vlFreeObjectHeader(camera);
  vlUnregisterObject(camera);
  mmDelete(camera);
}

Camera *vlCopyCamera(const Camera *source) {
  Camera *copy = vlNewCamera();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeCamera(copy);
    return nullptr;
  }
  // The derived fields are copied first so that a source whose points cannot
  // be placed (they coincide) still gives an exact copy.
  copy->viewer = source->viewer;
  copy->target = source->target;
  copy->side = source->side;
  copy->up = source->up;
  copy->direction = source->direction;
  copy->zenith = source->zenith;
  copy->azimuth = source->azimuth;
  copy->distance = source->distance;
  copy->matrix = source->matrix;
  vlPlaceCamera(copy, &source->viewer, &source->target);
  copy->fieldOfView = source->fieldOfView;
  return copy;
}

int vlLinkCamera(Camera *camera) {
  return vlJoinLists(camera, {{vlVelor->cameras}, {camera->group ? camera->group->records : nullptr}});
}

void vlUnlinkCamera(Camera *camera) {
  vlLeaveList(vlVelor->cameras, camera);
  if (camera->group) vlLeaveList(camera->group->records, camera);
}

static bool isFinite(const Vector *v) {
  return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
}

int vlPlaceCamera(Camera *camera, const Vector *viewer, const Vector *target) {
  if (!isFinite(viewer) || !isFinite(target) || !kwCompareVectors(viewer, target)) return 0;
  camera->viewer = *viewer;
  camera->target = *target;
  Vector direction;
  kwSubtractVectors(&direction, viewer, target);
  direction.w = 0;
  camera->distance = kwVectorLength(&direction);
  kwNormaliseVector(&camera->direction, &direction);
  Vector horizontal{camera->direction.x, camera->direction.y, 0, 0};
  if (kwVectorLength(&horizontal) > kwEpsilon) {
    camera->azimuth = kwDirectionAngle(&camera->direction, 1);
    kwNormaliseVector(&horizontal, &horizontal);
  } else {
    // Looking straight up or down: the horizontal direction has no length of
    // its own, so keep the heading the camera had.
    horizontal = Vector{std::cos(camera->azimuth), std::sin(camera->azimuth), 0, 0};
  }
  camera->zenith = kwDirectionAngle(&camera->direction, 3);
  kwViewMatrix(&camera->matrix, camera->distance, camera->azimuth, camera->zenith);
  // The side is the unit horizontal at right angles to the line of sight,
  // (0, 0, 1) x h. (direction x h points the same way while the viewer is
  // above the target, but it shrinks with the direction's z and vanishes
  // for a level line of sight.)
  camera->side = Vector{-horizontal.y, horizontal.x, 0, 0};
  kwCrossVectors(&camera->up, &camera->side, &camera->direction);
  camera->up.w = 0;
  return 1;
}
