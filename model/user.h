// Users: one record per participant of a collaboration (the first is the
// local user) with the floor, elevation and camera it is on and its origin
// point for snapping and imports. Users have no header and no id;
// Document.users owns them (vlFreeUser).
#pragma once

#include <cstdint>

#include "geometry/vector.h"

struct User {
  char name[256] = "-";   // UTF-8
  int32_t state = 0;      // set by the script's user-update primitive
  int32_t spare = 0;
  int32_t floorId = -1;      // id of the user's current floor
  int32_t elevationId = -1;  // id of the user's current elevation
  int32_t cameraId = -1;     // id of the user's current camera
  Vector origin;             // origin of snapping, imports and the origin tool
};

// A user named "-" on the first floor, elevation and camera of the document
// (id -1 for a list that is empty or missing), origin (0, 0, 0, 1). Null
// when allocation fails.
User *vlNewUser();
// Releases the user; null is ignored. Free function of Document.users.
void vlFreeUser(void *user);
