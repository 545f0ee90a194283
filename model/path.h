// Paths: open polylines with drawing attributes, drawn by hand or made by the
// DXF, shapefile and point-list imports. The floor owns its paths
// (Floor.paths, vlFreePath); a path owns its polyline.
#pragma once

#include <cstdint>

#include "model/object.h"

struct Polyline;

// Type code vlTypePath. Task and floor come from TaskFloorObject.
struct Path : TaskFloorObject {
  Polyline *polyline = nullptr;  // the vertices, open; owned
  int32_t colour = 1;     // line palette index
  int32_t lineWidth = 1;
  int32_t smoothing = 1;  // 1 straight segments; n > 1 an open spline of n steps per span
  int32_t stipple = 0;    // stipple pattern
};

// An unregistered path with its attribute list, an empty open polyline and
// the defaults of vlInitPath; null when allocation fails (nothing is left).
Path *vlNewPath();
// Not selected; no group, task or floor; colour 1, width 1, smoothing 1,
// stipple 0. The polyline is left as it is.
void vlInitPath(Path *path);
// Frees the attribute list and the polyline with its coordinates, gives the
// id back and releases the path; it does not unlink. Null is ignored. Free
// function of Floor.paths.
void vlFreePath(void *path);
// A registered copy: same group, attribute copies, task, floor, colour,
// width, smoothing, stipple and a new coordinate for every vertex (positions
// copied). Not linked. Null when allocation fails (nothing is registered).
Path *vlCopyPath(const Path *source);
// Appends the path to its group's records, its task's elements and its
// floor's paths (each when present).
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkPath(Path *path);
// Removes the path from the same lists.
void vlUnlinkPath(Path *path);

// Length in metres: the polyline's open length with smoothing 1 or less,
// else the length of the open spline of that many steps per span.
double vlPathLength(const Path *path);
