// Cameras: the eye point and target of the 3-D view, with the viewing frame
// derived from them. Document.cameras owns the cameras (vlFreeCamera).
#pragma once

#include "geometry/matrix.h"
#include "geometry/vector.h"
#include "model/object.h"

// Type code vlTypeCamera. Everything but the two points and the field of
// view is derived by vlPlaceCamera.
struct Camera : ObjectHeader {
  Vector viewer{5, 0, 2, 1};  // eye point
  Vector target{0, 0, 1, 1};  // point looked at
  Vector side;                // unit horizontal, at right angles to the line of sight
  Vector up;                  // side x direction (unit)
  Vector direction;           // unit vector from target to viewer
  double zenith = 0;          // acos of the direction's z
  double azimuth = 0;         // atan2 of the direction's y and x
  double distance = 0;        // from target to viewer
  Matrix matrix;              // kwViewMatrix(distance, azimuth, zenith)
  double fieldOfView = 0;     // radians; 60 degrees by default
};

// An unregistered camera with its attribute list and the defaults of
// vlInitCamera; null when allocation fails.
Camera *vlNewCamera();
// Not selected, no group, placed at viewer (5, 0, 2) and target (0, 0, 1)
// with azimuth 0 before placing, field of view 60 degrees.
void vlInitCamera(Camera *camera);
// Frees the attribute list, gives the id back and releases the camera; it
// does not unlink. Null is ignored. Free function of Document.cameras.
void vlFreeCamera(void *camera);
// A registered copy placed at the source's viewer and target (every derived
// field recomputed), with its field of view. Not linked. Null when
// allocation fails (nothing is registered).
Camera *vlCopyCamera(const Camera *source);
// Appends the camera to Document.cameras and its group's records.
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkCamera(Camera *camera);
// Removes the camera from the same lists.
void vlUnlinkCamera(Camera *camera);

// Places the camera: copies both points; direction = unit(viewer - target),
// distance = |viewer - target|, azimuth and zenith of the direction, the view
// matrix; h = the unit horizontal part of the direction, side = (0, 0, 1) x
// h, up = side x direction: a unit frame for every line of sight. When the
// line of sight is vertical, h is taken along the camera's previous azimuth
// (which stays), so side and up never vanish. Returns 1; returns 0 and changes nothing when viewer and target
// coincide (within 1e-10 on each axis) or are not finite.
int vlPlaceCamera(Camera *camera, const Vector *viewer, const Vector *target);
