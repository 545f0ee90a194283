// Paths: records, copies, links and the path's length.
#include "model/path.h"

#include "model/task.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/membership.h"

// Calls vlFreePath on failure, so a half-built path goes through the same teardown as a finished
// one. The path is not registered here; vlCopyPath does that for its copy.
Path *vlNewPath() {
  Path *path = mmNew<Path>();
  if (!path) return nullptr;
  path->polyline = kwNewPolyline();
  if (!path->polyline || !vlInitObjectHeader(path, vlTypePath)) {
    vlFreePath(path);
    return nullptr;
  }
  vlInitPath(path);
  return path;
}

void vlInitPath(Path *path) {
  path->selected = 0;
  path->group = nullptr;
  path->task = nullptr;
  path->floor = nullptr;
  path->colour = 1;
  path->lineWidth = 1;
  path->smoothing = 1;
  path->stipple = 0;
}

void vlFreePath(void *item) {
  Path *path = static_cast<Path *>(item);
  if (!path) return;
  vlFreeObjectHeader(path);
  kwFreePolyline(path->polyline);
  vlUnregisterObject(path);
  mmDelete(path);
}

Path *vlCopyPath(const Path *source) {
  Path *copy = vlNewPath();
  if (!copy) return nullptr;
  // Built apart from the copy's own empty polyline, so that on failure each of the two is freed
  // exactly once: this one directly, the other by vlFreePath.
  Polyline *polyline = source->polyline ? kwCopyPolyline(source->polyline) : kwNewPolyline();
  if (!polyline || !vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    kwFreePolyline(polyline);
    vlFreePath(copy);
    return nullptr;
  }
  // The empty polyline from vlNewPath must go before its pointer is overwritten, or it would leak.
  kwFreePolyline(copy->polyline);
  copy->polyline = polyline;
  // Task and floor are shared with the source, but neither lists the copy until vlLinkPath runs.
  copy->task = source->task;
  copy->floor = source->floor;
  copy->colour = source->colour;
  copy->lineWidth = source->lineWidth;
  copy->smoothing = source->smoothing;
  copy->stipple = source->stipple;
  return copy;
}

int vlLinkPath(Path *path) {
  return vlJoinLists(path, {{path->group ? path->group->records : nullptr},
                            {path->task ? path->task->elements : nullptr},
                            {path->floor ? path->floor->paths : nullptr}});
}

// Finds the lists through the current group, task and floor, so call it before changing any of
// them; otherwise the path stays listed by its former owner.
void vlUnlinkPath(Path *path) {
  if (path->group) vlLeaveList(path->group->records, path);
  if (path->task) vlLeaveList(path->task->elements, path);
  if (path->floor) vlLeaveList(path->floor->paths, path);
}

double vlPathLength(const Path *path) {
  if (!path->polyline) return 0;
  if (path->smoothing <= 1) return kwPolylineLength(path->polyline);
  Polyline *spline = kwOpenSpline(path->polyline, path->smoothing);
  // A failed spline reads as length 0, just like a path without a polyline.
  if (!spline) return 0;
  double length = kwPolylineLength(spline);
  kwFreePolyline(spline);
  return length;
}
