// Picking in the elevation view (floors by their level), the schedule (tasks
// and dependency links), the criteria chart (spaces and their relation cells)
// and the presentation page (view rectangles). Each writes Document.picked,
// hitKind and hitIndex as the plan picker does and may move the pointer.
#include "editing/pick_views.h"

#include <cmath>

#include "app/bridge.h"
#include "editing/tool_support.h"
#include "model/dependency.h"
#include "engineering/planning.h"
#include "model/task.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/space.h"
#include "model/user.h"
#include "model/view.h"

namespace {

// Finds what lies under the pointer in four views and leaves the result in the document's pick
// fields. Each picker first clears the last result. The elevation picker compares floor levels,
// the schedule and page pickers feed segments and corners to the shared Picker, and the criteria
// picker tests small polygons rebuilt for every call. Picker writes its hits straight into
// Document.pointer, so its callers copy that back when they were given another vector. Where
// nothing is hit, the pointer is rounded to a step, except in the criteria chart, which leaves it
// alone.
constexpr double kFar = 1.7976931348623157e+308;

// Has to run before any test: the loops below read Document.picked to see whether something was
// already hit, so a leftover pick would stop them.
void start(Document *d) {
  d->picked = nullptr;
  d->hitKind = -1;
  d->hitIndex = -1;
}

// Pick tolerance on the screen: divided by the x scale of the view's matrix.
double tolerance(const Document *d, int pair) {
  // A pickTolerance of 8 at a scale of 4 gives 2 model units. A scale of zero or less would give
  // no usable quotient, so the tolerance is then returned undivided.
  Vector s;
  kwGetScale(&s, &d->viewTransforms[pair][0]);
  return s.x > 0 ? d->pickTolerance / s.x : d->pickTolerance;
}

// Rounds c to a multiple of step, then shifts it by the distance of the origin from its own
// nearest multiple, so the results form a grid that contains the origin. With c 7.4, step 5 and
// origin 1: 1 + 5 - 0 = 6.
double snapThrough(double c, double step, double origin) {
  if (step == 0 || !std::isfinite(step)) return c;
  return origin + step * std::floor(c / step + 0.5) - step * std::floor(origin / step + 0.5);
}

// Halves go up, also below zero: with step 5, 12.5 becomes 15 and -12.5 becomes -10. A zero or
// non-finite step returns c unchanged.
double roundTo(double c, double step) {
  if (step == 0 || !std::isfinite(step)) return c;
  return step * std::floor(c / step + 0.5);
}


// The edge and vertex tests of the plan picker over a segment and its ends.
struct Picker {
  Document *d;
  Vector P;  // the pointer as it arrived
  // The best distance is shared by all edges and corners fed to one Picker, so a later element
  // must be strictly nearer to take over. P stays fixed while Document.pointer moves with each
  // hit.
  double t, best = kFar;

  // Drops a perpendicular from P onto the segment and takes its foot as the snapped point.
  void edge(ObjectHeader *e, const Vector &a, const Vector &b, int index) {
    Line line;
    line.point = a;
    kwSubtractVectors(&line.direction, &b, &a);
    double length = std::sqrt(line.direction.x * line.direction.x + line.direction.y * line.direction.y +
                              line.direction.z * line.direction.z);
    // Ends that coincide give no direction, and the division by the squared length below would
    // fail.
    if (length <= 1e-10) return;
    Vector ap;
    kwSubtractVectors(&ap, &P, &a);
    // Position of the foot along the segment, 0 at a and 1 at b. For a (0,0), b (10,0) and P (4,1)
    // it is 40 / 100 = 0.4, so the foot is (4,0) at distance 1.
    double along = (ap.x * line.direction.x + ap.y * line.direction.y + ap.z * line.direction.z) / (length * length);
    if (along < 0 || along > 1) return;
    Vector foot = a;
    foot.x += line.direction.x * along;
    foot.y += line.direction.y * along;
    foot.z += line.direction.z * along;
    const double dist = kwDistance(&P, &foot);
    if (dist < t && dist < best) {
      best = dist;
      d->pointer = foot;
      d->pointer.w = 1;
      d->picked = e;
      d->hitKind = 2;
      // A caller whose edges have no number passes -1, and hitIndex is left as it was.
      if (index >= 0) d->hitIndex = index;
    }
  }
  void vertex(ObjectHeader *e, const Vector &v, int index) {
    const double dist = kwDistance(&P, &v);
    if (dist >= t) return;
    // A corner beats the edge of its own element even when it is farther away, as long as it is
    // within t. The best distance keeps the edge's value, so with the edge at 0.5 and the corner
    // at 1.5 another element still has to come nearer than 0.5.
    if (d->picked == e) {
      d->pointer = v;
      d->hitKind = 0;
      d->hitIndex = index;
    } else if (dist < best) {
      best = dist;
      d->pointer = v;
      d->picked = e;
      d->hitKind = 0;
      d->hitIndex = index;
    }
  }
};



// Builds a temporary polygon and frees it again; if it cannot be made, the point counts as
// outside.
bool inside(const Vector *points, int count, const Vector &p) {
  Polyline *polygon = vlClosedPolygon(points, count, true);
  if (!polygon) return false;
  const bool in = kwPointInPolygon(polygon, &p) == 1;
  kwFreePolyline(polygon);
  return in;
}

}  // namespace

void vlPickElevation(Vector *pointer) {
  Document *d = vlVelor;
  if (!d || !pointer) return;
  start(d);
  const double t = tolerance(d, vlElevationTransform);
  double best = kFar;
  vlEachItem<Floor>(d->floors, [&](Floor *f) {
    const double dist = std::fabs(pointer->z - f->level);
    if (dist < t && dist < best) {
      pointer->z = f->level;
      d->picked = f;
      d->hitKind = 2;
      best = dist;
    }
  });
  // On a floor only z has moved; x and y stay unsnapped.
  if (d->picked) return;
  const Vector o = d->currentUser ? d->currentUser->origin : vlToolPoint(0, 0);
  pointer->x = snapThrough(pointer->x, d->snapStep.x, o.x);
  pointer->y = snapThrough(pointer->y, d->snapStep.y, o.y);
  pointer->z = snapThrough(pointer->z, d->snapStep.z, o.z);
  d->hitKind = 5;
}

void vlPickSchedule(Vector *pointer) {
  Document *d = vlVelor;
  if (!d || !pointer) return;
  start(d);
  Picker pick{d, *pointer, tolerance(d, vlScheduleTransform)};
  vlEachItem<Task>(d->tasks, [&](Task *task) {
    // The bar goes before its ends, so that the task is already picked when the ends are tested
    // and an end within tolerance wins over the bar.
    pick.edge(task, task->start, task->end, -1);
    pick.vertex(task, task->start, 0);
    pick.vertex(task, task->end, 1);
  });
  vlEachItem<Dependency>(d->dependencies, [&](Dependency *dep) {
    Vector a = vlToolPoint(0, 0), b = vlToolPoint(0, 0);
    vlDependencyEndPoints(dep, &a, &b);
    pick.edge(dep, a, b, -1);
    pick.vertex(dep, a, 0);
    pick.vertex(dep, b, 1);
  });
  if (pointer != &d->pointer) *pointer = d->pointer;
  // A point on a link stays exactly there. A picked task does not prevent the rounding, so the
  // pointer may leave the bar again.
  if (vlObjectType(d->picked) != vlTypeDependency) {
    pointer->x = roundTo(pointer->x, d->sheetSnapStep.x);
    pointer->y = roundTo(pointer->y, d->sheetSnapStep.y);
  }
}

void vlPickCriteria(Vector *pointer) {
  Document *d = vlVelor;
  if (!d || !pointer) return;
  start(d);
  const double r = vlDefaultSpaceLabelWidth, L = vlDefaultSpaceLabelLength;
  const Vector p = vlToolPoint(pointer->x, pointer->y);
  int i = 0;
  vlEachItem<Space>(d->spaces, [&](Space *s) {
    // The walk cannot be broken off from inside the callback, so once a space is hit the remaining
    // ones return at once.
    if (d->picked) return;
    // Row i lies between y = r * i and r * (i + 1); the fifth corner forms a point that sticks out
    // by r / 2 at the right.
    const Vector label[5] = {vlToolPoint(0, r * i), vlToolPoint(L, r * i), vlToolPoint(L + r / 2, r * i + r / 2), vlToolPoint(L, r * (i + 1)),
                             vlToolPoint(0, r * (i + 1))};
    if (inside(label, 5, p)) {
      d->picked = s;
      d->hitKind = 1;
      return;
    }
    int j = 0;
    vlEachItem<int32_t>(s->relations, [&](int32_t *) {
      if (d->picked) return;
      // Cells are diamonds, each half a row further right and down than the one before. With r 10,
      // L 50, i 1 and j 0 the corners are (50,10), (55,5), (60,10) and (55,15).
      const Vector cell[4] = {vlToolPoint(L + j * r / 2, r * i - j * r / 2), vlToolPoint(L + (j + 1) * r / 2, r * i - (j + 1) * r / 2),
                              vlToolPoint(L + (j + 1) * r / 2 + r / 2, r * i - (j + 1) * r / 2 + r / 2),
                              vlToolPoint(L + j * r / 2 + r / 2, r * i - j * r / 2 + r / 2)};
      if (inside(cell, 4, p)) {
        d->picked = s;
        d->hitKind = 0;
        d->hitIndex = j;
      }
      j++;
    });
    i++;
  });
  if (!d->picked) d->hitKind = 5;
}

void vlPickPresentation(Vector *pointer) {
  Document *d = vlVelor;
  if (!d || !pointer) return;
  start(d);
  Picker pick{d, *pointer, d->pickTolerance * d->viewTransforms[vlPresentationTransform][1].m[0][0]};
  // A mirrored axis gives a negative factor, and no distance is below a negative tolerance.
  pick.t = std::fabs(pick.t);
  const Vector p = vlToolPoint(pointer->x, pointer->y);
  // Runs from the end of the list, so of overlapping views the later one is found first.
  for (ListNode *n = d->views ? d->views->last : nullptr; n; n = n->previous) {
    View *v = static_cast<View *>(n->item);
    if (!v || !v->rectangle) continue;
    bool in = false;
    if (!d->picked && kwPointInPolygon(v->rectangle, &p) == 1) {
      d->picked = v;
      // The best distance is not touched here, so the sides and corners tested next can still turn
      // this into an edge or corner hit.
      d->hitKind = 1;
      in = true;
    }
    int i = 0;
    for (ListNode *c = v->rectangle->coordinates->first; c; c = c->next, i++) {
      const Vector &a = static_cast<Coordinate *>(c->item)->position;
      // The last corner is joined to the first to close the outline.
      ListNode *next = c->next ? c->next : v->rectangle->coordinates->first;
      // Sides count from 1 and corners from 0: the side that starts at corner 0 has index 1.
      pick.edge(v, a, static_cast<Coordinate *>(next->item)->position, i + 1);
      pick.vertex(v, a, i);
    }
    // Views earlier in the list are hidden behind the one that holds the pointer and are not
    // tested.
    if (in) break;
  }
  if (pointer != &d->pointer) *pointer = d->pointer;
  kvDrawSnapMarker(&d->markerPoint, 4);
  if (!d->picked) {
    pointer->x = roundTo(pointer->x, d->sheetSnapStep.x);
    pointer->y = roundTo(pointer->y, d->sheetSnapStep.y);
    kvDrawSnapMarker(pointer, 5);
  } else {
    kvDrawSnapMarker(pointer, d->hitKind == 0 ? 0 : d->hitKind == 1 ? 1 : 2);
  }
}
