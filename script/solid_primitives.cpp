// Solid primitives of the script language: the builders that append a closed
// solid to Document.solids and answer (n), its 1-based index, and the makers
// of point lists on ellipses, splines and patches (which add nothing). Also
// the argument readers of script/solid_arguments.h. The document owns every
// solid appended; point lists are new cells.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/primitive.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/sweep.h"
#include "model/solid_generation.h"
#include "model/document.h"
#include "script/held_refresh.h"
#include "script/primitives.h"
#include "script/solid_arguments.h"

// ---- Argument readers ---------------------------------------------------------

bool has_circular_argument(Cell *arguments) {
  ListWalk walk(arguments);
  while (walk.more())
    if (is_circular(walk.next())) return true;
  return walk.came_round;
}

int number_run(Cell *arguments, int from, double *values, int count) {
  int read = 0;
  Cell *rest = arguments;
  for (int i = 0; i < from; i++) rest = cdr(rest);
  for (; read < count && is_pair(rest) && is_finite_number(car(rest)); rest = cdr(rest)) values[read++] = car(rest)->number;
  return from + read;
}

long long truncate_count(double value) {
  if (std::isnan(value)) return 0;
  if (value > 1e9) return 1000000000LL;
  if (value < -1e9) return -1000000000LL;
  return static_cast<long long>(value);
}

void read_point(Cell *list, Vector *point) {
  double *slots[3] = {&point->x, &point->y, &point->z};
  for (int i = 0; i < 3 && is_pair(list) && is_finite_number(car(list)); i++, list = cdr(list)) *slots[i] = car(list)->number;
}

bool read_full_point(Cell *list, Vector *point) {
  Cell *x = car(list), *y = cadr(list), *z = car(cddr(list));
  if (!is_pair(list) || !is_finite_number(x) || !is_finite_number(y) || !is_finite_number(z)) return false;
  point->x = x->number;
  point->y = y->number;
  point->z = z->number;
  return true;
}

Cell *point_cell(const Vector *point) {
  ListBuilder b;
  b.add(make_number(point->x));
  b.add(make_number(point->y));
  b.add(make_number(point->z));
  return b.head;
}

Polyline *profile_polyline(Cell *list, int stride) {
  Polyline *polyline = kwNewPolyline();
  if (!polyline) return nullptr;
  double values[3] = {0, 0, 0};
  int filled = 0;
  for (; is_pair(list); list = cdr(list)) {
    if (!is_finite_number(car(list))) continue;
    values[filled++] = car(list)->number;
    if (filled < stride) continue;
    Vector p{values[0], values[1], stride == 3 ? values[2] : 0, 1};
    if (polyline->coordinates->count >= kMaxProfilePoints) {
      mmClearList(polyline->coordinates);  // too long to be checked or capped in time
      return polyline;
    }
    if (!kwAppendPolylinePoint(polyline, &p)) {
      kwFreePolyline(polyline);
      return nullptr;
    }
    filled = 0;
  }
  return polyline;
}

long long bounded_smoothing(long long steps, long long points) {
  if (steps <= 1 || points < 1) return steps;
  return std::min(steps, std::max(1LL, kMaxProfilePoints / points));
}

Solid *solid_at(double index) {
  run_held_refresh();  // the solids as the refreshes asked for so far left them
  if (!vlVelor || !vlVelor->solids || !(index >= 1) || index > vlVelor->solids->count) return nullptr;
  vlNoteSolidsChanged();  // the caller may change it
  return static_cast<Solid *>(mmNthItem(vlVelor->solids, static_cast<uint32_t>(index) - 1));
}

Cell *append_solid(Solid *solid) {
  if (!solid) return nil_cell;
  run_held_refresh();  // the new solid's index counts the regenerated ones
  if (!vlVelor || !vlVelor->solids || !mmAppendItem(vlVelor->solids, solid)) {
    kwFreeSolid(solid);
    return nil_cell;
  }
  return cons(make_number(vlVelor->solids->count), nil_cell);
}

// ---- Builders ------------------------------------------------------------------------

namespace {

// The numbers of a builder's argument run, defaults first.
template <int N>
struct Run {
  double v[N];
  int end;  // position after the run
  Run(Cell *arguments, std::initializer_list<double> defaults, int from = 0) {
    int i = 0;
    for (double d : defaults) v[i++] = d;
    end = number_run(arguments, from, v, N);
  }
};

// Leading list arguments (at most `max`) read into points over their
// defaults; returns how many lists were taken.
int read_points(Cell *arguments, Vector *points, int max) {
  int n = 0;
  for (Cell *rest = arguments; n < max && is_pair(rest) && is_pair(car(rest)); rest = cdr(rest)) read_point(car(rest), &points[n++]);
  return n;
}

// A region of the closed profiles of the list arguments from `from` on
// (pairs or triples): fewer than 3 points or a self-crossing one is dropped, a
// clockwise one reversed. Null when memory is exhausted.
Region *profile_region(Cell *arguments, int from, int stride) {
  Region *region = kwNewRegion();
  if (!region) return nullptr;
  Cell *rest = arguments;
  for (int i = 0; i < from; i++) rest = cdr(rest);
  for (; is_pair(rest); rest = cdr(rest)) {
    Polyline *polyline = profile_polyline(car(rest), stride);
    if (!polyline) continue;
    polyline->open = 0;
    if (polyline->coordinates->count < 3 || kwPolylineSelfIntersects(polyline)) {
      kwFreePolyline(polyline);
      continue;
    }
    if (kwPolygonArea(polyline) < 0) mmReverseList(polyline->coordinates);
    if (!mmAppendItem(region->polylines, polyline)) kwFreePolyline(polyline);
  }
  return region;
}

Cell *nth(Cell *arguments, int index) {
  Cell *c = argument(arguments, index);
  return c ? c : nil_cell;
}

// The nine patch points over the defaults of a 3 x 3 grid (x and y in 0, step,
// 2 step; the middle column raised by `rise`); returns the number of leading
// list arguments read.
int patch_points(Cell *arguments, Vector points[9], double step, double rise) {
  for (int i = 0; i < 9; i++) {
    int column = i % 3, row = i / 3;
    points[i] = Vector{column * step, row * step, column == 1 ? rise : 0, 1};
  }
  return read_points(arguments, points, 9);
}

}  // namespace

Cell *knCubeProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<1> r(a, {1});
  return append_solid(kwNewBox(r.v[0], r.v[0], r.v[0], 0));
}

Cell *knParallelepipedProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<4> r(a, {1, 1, 1, 0});
  return append_solid(kwNewBox(r.v[0], r.v[1], r.v[2], r.v[3]));
}

Cell *knConeProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<3> r(a, {1, 0.5, 3});
  return append_solid(kwNewCone(r.v[0], r.v[1], truncate_count(r.v[2])));
}

Cell *knCylinderProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  if (is_pair(nth(a, 0))) {
    Vector points[2] = {{0, 0, 0, 1}, {0, 0, 1, 1}};
    int lists = read_points(a, points, 2);
    Run<2> r(a, {0.01, 3}, lists);
    return append_solid(kwNewCylinderBetween(&points[0], &points[1], r.v[0], truncate_count(r.v[1])));
  }
  Run<3> r(a, {1, 0.01, 3});
  return append_solid(kwNewCylinder(r.v[0], r.v[1], truncate_count(r.v[2])));
}

Cell *knOgiveProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<3> r(a, {1, 0.01, 3});
  return append_solid(kwNewOgive(r.v[0], r.v[1], truncate_count(r.v[2])));
}

Cell *knOctahedronProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<1> r(a, {1});
  return append_solid(kwNewOctahedron(r.v[0]));
}

Cell *knTetrahedronProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<1> r(a, {1});
  return append_solid(kwNewTetrahedron(r.v[0]));
}

Cell *knPrismProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  if (is_pair(nth(a, 0))) {
    Vector points[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0.5, 1, 0, 1}};
    int lists = read_points(a, points, 3);
    Run<1> r(a, {0.01}, lists);
    return append_solid(kwNewPrismThroughPoints(&points[0], &points[1], &points[2], r.v[0]));
  }
  Run<4> r(a, {1, 1, 1, 0});
  return append_solid(kwNewPrism(r.v[0], r.v[1], r.v[2], r.v[3]));
}

Cell *knSphereProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<2> r(a, {1, 16});
  long long n = truncate_count(r.v[1]);
  return append_solid(kwNewSphere(r.v[0], n, n));
}

Cell *knTorusProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<4> r(a, {1, 32, 0.5, 16});
  return append_solid(kwNewTorus(r.v[0], truncate_count(r.v[1]), r.v[2], truncate_count(r.v[3])));
}

Cell *knTubeProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<4> r(a, {1, 0.5, 0.1, 16});
  return append_solid(kwNewTube(r.v[0], r.v[1], r.v[2], truncate_count(r.v[3])));
}

Cell *knVaultProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<4> r(a, {1, 0.1, 1.5, 16});
  return append_solid(kwNewVault(r.v[0], r.v[1], r.v[2], truncate_count(r.v[3])));
}

Cell *knDomeProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<3> r(a, {1, 0.1, 16});
  long long n = truncate_count(r.v[2]);
  return append_solid(kwNewDome(r.v[0], r.v[1], n, n));
}

Cell *knArrowProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<4> r(a, {1, 0.1, 1, 45});
  return append_solid(kwNewArrow(r.v[0], r.v[1], r.v[2], r.v[3]));
}

Cell *knLandscapeProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<3> r(a, {10, 10, 0.01});
  Region *region = kwNewRegion();
  Polyline *polyline = kwNewPolyline();
  if (!region || !polyline || !mmAppendItem(region->polylines, polyline)) {
    kwFreePolyline(polyline);
    kwFreeRegion(region);
    return nil_cell;
  }
  Vector p;
  for (Cell *rest = nth(a, r.end); is_pair(rest) && read_full_point(car(rest), &p); rest = cdr(rest))
    if (!kwAppendPolylinePoint(polyline, &p)) break;
  Solid *solid = kwNewLandscape(region, truncate_count(r.v[0]), truncate_count(r.v[1]), r.v[2]);
  kwFreeRegion(region);
  return append_solid(solid);
}

Cell *knShellProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Vector p[9];
  int lists = patch_points(a, p, 5, 5);
  Run<3> r(a, {1, 1, 0.01}, lists);
  bool nine = lists == 9;
  return append_solid(kwNewShell(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], nine ? &p[6] : nullptr,
                                 nine ? &p[7] : nullptr, nine ? &p[8] : nullptr, truncate_count(r.v[0]),
                                 truncate_count(r.v[1]), r.v[2]));
}

namespace {
// The loft and the extrusion: two leading numbers (their defaults given),
// then the profiles as a region; `fallback` stands in when no profile is
// usable. `build` gets the region and the two numbers.
Cell *region_solid(Cell *a, double first, double smoothing, int stride, Solid *(*build)(const Region *, double, long long),
                   Solid *(*fallback)()) {
  Run<2> r(a, {first, smoothing});
  Region *region = profile_region(a, r.end, stride);
  if (!region) return nil_cell;
  Solid *solid = region->polylines->count > 0 ? build(region, r.v[0], truncate_count(r.v[1])) : fallback();
  kwFreeRegion(region);
  return append_solid(solid);
}
}  // namespace

namespace {
// The most points of the region's polylines.
long long longest_profile(const Region *region) {
  long long longest = 0;
  for (ListNode *n = region->polylines->first; n; n = n->next)
    longest = std::max<long long>(longest, static_cast<Polyline *>(n->item)->coordinates->count);
  return longest;
}
}  // namespace

Cell *knLoftProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  return region_solid(
      a, 1, 1, 3,
      [](const Region *region, double steps, long long smoothing) -> Solid * {
        Region *smooth = kwSmoothRegion(region, bounded_smoothing(smoothing, longest_profile(region)));
        // Two faces per point between each pair of profiles, and a check
        // for crossings of every intermediate profile (its points squared):
        // fewer intermediate profiles for long ones, within both budgets.
        long long profiles = smooth ? smooth->polylines->count : 0, points = smooth ? longest_profile(smooth) : 0;
        long long n = truncate_count(steps);
        if (profiles > 1 && points > 0) {
          const long long spans = profiles - 1, checks = 1LL << 26;
          n = std::min({n, std::max(1LL, KW_MAX_FACES / (2 * points * spans)),
                        std::max(1LL, checks / (points * points * spans))});
        }
        Region *lofted = smooth ? kwLoftRegion(smooth, n) : nullptr;
        Solid *solid = lofted ? kwNewLoft(lofted) : nullptr;
        kwFreeRegion(lofted);
        kwFreeRegion(smooth);
        return solid;
      },
      [] { return kwNewBox(1, 1, 1, 0); });
}

Cell *knExtrudedProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  return region_solid(
      a, 0.01, 1, 2,
      [](const Region *region, double height, long long smoothing) -> Solid * {
        Region *smooth = kwSmoothRegion(region, bounded_smoothing(smoothing, longest_profile(region)));
        // A height that is not positive makes no solid: nothing is appended.
        Solid *solid = smooth ? kwExtrudeRegion(smooth, 1, height, 0) : nullptr;
        kwFreeRegion(smooth);
        return solid;
      },
      [] { return kwNewBox(2, 1, 0.1, 0); });
}

Cell *knRevolvedProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<2> r(a, {32, 1});
  Polyline *profile = profile_polyline(nth(a, r.end), 2);
  if (!profile) return nil_cell;
  Solid *solid = kwNewRevolution(profile, truncate_count(r.v[0]),
                                 bounded_smoothing(truncate_count(r.v[1]), profile->coordinates->count));
  kwFreePolyline(profile);
  return append_solid(solid ? solid : kwNewBox(2, 1, 0.1, 0));
}

// ---- Point lists ------------------------------------------------------------------------

Cell *knEllipseProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Run<4> r(a, {1, 1, 10, 3});
  long long count = truncate_count(std::fabs(r.v[3]));
  // The points are consed in order, so the last one comes first. Capped like
  // every script count so that a huge count cannot exhaust the heap.
  if (count > 100000) count = 100000;
  double step = r.v[2] * kwPi / 180;
  Cell *result = nil_cell;
  for (long long i = 0; i < count; i++) {
    Vector p{r.v[0] * std::cos(i * step), r.v[1] * std::sin(i * step), 0, 1};
    result = cons(point_cell(&p), result);
  }
  return result;
}

namespace {
// The points of a polyline as (x y z) lists in order.
Cell *polyline_cells(const Polyline *polyline) {
  ListBuilder b;
  if (polyline)
    for (ListNode *n = polyline->coordinates->first; n; n = n->next)
      b.add(point_cell(&static_cast<Coordinate *>(n->item)->position));
  return b.head;
}

// A list of polylines as a list of point lists.
Cell *polylines_cells(const List *polylines) {
  ListBuilder b;
  if (polylines)
    for (ListNode *n = polylines->first; n; n = n->next) b.add(polyline_cells(static_cast<Polyline *>(n->item)));
  return b.head;
}
}  // namespace

Cell *knLineProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Polyline *through = kwNewPolyline();
  if (!through) return nil_cell;
  double steps = 1;
  for (Cell *rest = a; is_pair(rest); rest = cdr(rest)) {
    Vector p;
    if (is_number(car(rest))) {
      steps = car(rest)->number;
      break;
    }
    if (read_full_point(car(rest), &p) && !kwAppendPolylinePoint(through, &p)) break;
  }
  Polyline *spline = kwOpenSpline(through, truncate_count(steps));
  kwFreePolyline(through);
  Cell *result = polyline_cells(spline);
  kwFreePolyline(spline);
  return result;
}

namespace {
// The patch and shrink primitives: up to nine points, then n and m (default
// `counts`) and the shrink's distance; exactly six point lists make a
// six-point patch.
typedef List *(*PatchMaker)(const Vector *const p[9], long long n, long long m, double distance);

Cell *patch_points_list(Cell *a, double counts, double distance, PatchMaker make) {
  Vector p[9];
  int lists = patch_points(a, p, 1, 1);
  Run<3> r(a, {counts, counts, distance}, lists);
  const Vector *points[9];
  for (int i = 0; i < 9; i++) points[i] = lists == 6 && i >= 6 ? nullptr : &p[i];
  List *rows = make(points, truncate_count(r.v[0]), truncate_count(r.v[1]), r.v[2]);
  Cell *result = polylines_cells(rows);
  mmFreeList(rows);
  return result;
}
}  // namespace

Cell *knPatchProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  return patch_points_list(a, 3, 0, [](const Vector *const p[9], long long n, long long m, double) {
    return kwPatchCurves(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], n, m);
  });
}

Cell *knShrinkProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  return patch_points_list(a, 1, 0.1, [](const Vector *const p[9], long long n, long long m, double distance) {
    return kwShrinkPatch(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], n, m, distance);
  });
}
