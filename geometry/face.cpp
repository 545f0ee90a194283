// Faces and lines: the mesh triangle with its plane, bounds and
// point-in-triangle test, and the line/ray/segment with projections,
// crossings and the ray-against-box test. Exports the kw* functions of face.h;
// a Face never owns its Coordinates.
#include "geometry/face.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "geometry/list.h"
#include "geometry/matrix.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- Faces ------------------------------------------------------------------

Face* kwNewFace(Solid* solid, Coordinate* first, Coordinate* second, Coordinate* third) {
  Face* face = mmNew<Face>();
  if (!face) return nullptr;
  face->vertices[0] = first;
  face->vertices[1] = second;
  face->vertices[2] = third;
  kwTriangleNormal(&face->normal, &first->position, &second->position, &third->position);
  face->solid = solid;
  return face;
}

#if defined(__SSE2__)
namespace {

// The three components of a vector of each face, one face per lane (the
// first face low).
struct Pair {
  __m128d x, y, z;
};

Pair corner(const Face* a, const Face* b, int i) {
  const Vector& p = a->vertices[i]->position;
  const Vector& q = b->vertices[i]->position;
  return {_mm_set_pd(q.x, p.x), _mm_set_pd(q.y, p.y), _mm_set_pd(q.z, p.z)};
}

Pair minus(const Pair& p, const Pair& q) {
  return {_mm_sub_pd(p.x, q.x), _mm_sub_pd(p.y, q.y), _mm_sub_pd(p.z, q.z)};
}

// kwNormaliseVector in each lane: v / |v| with |v| the root of
// (x x + y y) + z z, in that order; a vector of length 0 stays as it is
// (divided by 1 there, which is exact).
Pair normalise(const Pair& v) {
  const __m128d squared =
      _mm_add_pd(_mm_add_pd(_mm_mul_pd(v.x, v.x), _mm_mul_pd(v.y, v.y)), _mm_mul_pd(v.z, v.z));
  const __m128d length = _mm_sqrt_pd(squared);
  const __m128d zero = _mm_cmpeq_pd(length, _mm_setzero_pd());
  const __m128d by = _mm_or_pd(_mm_and_pd(zero, _mm_set1_pd(1.0)), _mm_andnot_pd(zero, length));
  return {_mm_div_pd(v.x, by), _mm_div_pd(v.y, by), _mm_div_pd(v.z, by)};
}

}  // namespace

// kwTriangleNormal's steps, each the same rounded operation in its lane.
void kwSetFaceNormals(Face* first, Face* second) {
  if (!second) {
    kwTriangleNormal(&first->normal, &first->vertices[0]->position, &first->vertices[1]->position,
                     &first->vertices[2]->position);
    return;
  }
  const Pair base = corner(first, second, 0);
  const Pair u = normalise(minus(corner(first, second, 1), base));
  const Pair v = normalise(minus(corner(first, second, 2), base));
  const Pair n{_mm_sub_pd(_mm_mul_pd(u.y, v.z), _mm_mul_pd(u.z, v.y)),
               _mm_sub_pd(_mm_mul_pd(u.z, v.x), _mm_mul_pd(u.x, v.z)),
               _mm_sub_pd(_mm_mul_pd(u.x, v.y), _mm_mul_pd(u.y, v.x))};
  const Pair out = normalise(n);
  double x[2], y[2], z[2];
  _mm_storeu_pd(x, out.x);
  _mm_storeu_pd(y, out.y);
  _mm_storeu_pd(z, out.z);
  first->normal = Vector{x[0], y[0], z[0], 1};
  second->normal = Vector{x[1], y[1], z[1], 1};
}
#else
void kwSetFaceNormals(Face* first, Face* second) {
  for (Face* f : {first, second})
    if (f)
      kwTriangleNormal(&f->normal, &f->vertices[0]->position, &f->vertices[1]->position,
                       &f->vertices[2]->position);
}
#endif

void kwFreeFace(void* face) { mmDelete(static_cast<Face*>(face)); }

int32_t kwCompareFaces(const void* first, const void* second) {
  const Face* a = static_cast<const Face*>(first);
  const Face* b = static_cast<const Face*>(second);
  for (int shift = 0; shift < 3; shift++) {
    bool same = true;
    for (int i = 0; i < 3 && same; i++)
      same = kwCompareCoordinates(a->vertices[i], b->vertices[(i + shift) % 3]) == 0;
    if (same) return 0;
  }
  return 1;
}

double kwFacePlaneDistance(const Face* face, const Vector* point) {
  return kwDotVectors(&face->normal, point) -
         kwDotVectors(&face->normal, &face->vertices[0]->position);
}

void kwFaceCentroid(Vector* out, const Face* face) {
  const Vector *a = &face->vertices[0]->position, *b = &face->vertices[1]->position,
               *c = &face->vertices[2]->position;
  const double third = 0.3333333333333333;
  *out = {(a->x + b->x + c->x) * third, (a->y + b->y + c->y) * third,
          (a->z + b->z + c->z) * third, 1};
}

// |u| |v| sin(angle) / 2, with |u| |v| sin(angle) taken as the length of
// u x v: the same value, but exact to the rounding also for a triangle of
// nearly no area, where the angle read back from its cosine is off by about
// 1e-8 and would give a needle of area 1e-18 an area of 1e-9.
double kwFaceArea(const Face* face) {
  Vector u, v, n;
  kwSubtractVectors(&u, &face->vertices[1]->position, &face->vertices[0]->position);
  kwSubtractVectors(&v, &face->vertices[2]->position, &face->vertices[0]->position);
  kwCrossVectors(&n, &u, &v);
  return kwVectorLength(&n) / 2;
}

bool kwTriangleAreaExceeds(const Vector* a, const Vector* b, const Vector* c, double least, double* crossArea) {
  Vector u, v, n;
  kwSubtractVectors(&u, b, a);
  kwSubtractVectors(&v, c, a);
  kwCrossVectors(&n, &u, &v);
  const double area = kwVectorLength(&n) / 2;
  if (crossArea) *crossArea = area;
  // kwFaceArea's own measure; a NaN area is not above any bound.
  return area > least;
}

bool kwFaceAreaExceeds(const Face* face, double least) {
  return kwTriangleAreaExceeds(&face->vertices[0]->position, &face->vertices[1]->position,
                               &face->vertices[2]->position, least);
}

double kwFacePerimeter(const Face* face) {
  double sum = 0;
  for (int i = 0; i < 3; i++)
    sum += kwDistance(&face->vertices[i]->position, &face->vertices[(i + 1) % 3]->position);
  return sum;
}

void kwFlipFace(Face* face) {
  Coordinate* first = face->vertices[0];
  face->vertices[0] = face->vertices[1];
  face->vertices[1] = first;
  face->normal.x = -face->normal.x;
  face->normal.y = -face->normal.y;
  face->normal.z = -face->normal.z;
}

int kwFaceStatusFromCoordinates(Face* face) {
  for (Coordinate* vertex : face->vertices) {
    if (vertex->status == 1 || vertex->status == 2) {
      face->status = vertex->status;
      return 1;
    }
  }
  return 0;
}

// Edge side in one projection: the parameter axis p and the compared axis c
// of the edge a->b against the point.
static int edgeSide(double ap, double ac, double bp, double bc, double pointP, double pointC) {
  if (fabs(ap - bp) <= kwEpsilon) return 0;
  double low = fmin(ap, bp) - kwEpsilon, high = fmax(ap, bp) + kwEpsilon;
  if (pointP < low || pointP > high) return 0;
  double c = ac + (bc - ac) * (pointP - ap) / (bp - ap);
  if (c - pointC > kwEpsilon) return 4;
  if (pointC - c > kwEpsilon) return 5;
  return 2;
}

int kwEdgeSideYZ(const Coordinate* a, const Coordinate* b, const Vector* point) {
  return edgeSide(a->position.y, a->position.z, b->position.y, b->position.z, point->y, point->z);
}

int kwEdgeSideXZ(const Coordinate* a, const Coordinate* b, const Vector* point) {
  return edgeSide(a->position.x, a->position.z, b->position.x, b->position.z, point->x, point->z);
}

int kwEdgeSideXY(const Coordinate* a, const Coordinate* b, const Vector* point) {
  return edgeSide(a->position.x, a->position.y, b->position.x, b->position.y, point->x, point->y);
}

int kwPointInFace(const Face* face, const Vector* point) {
  int (*side)(const Coordinate*, const Coordinate*, const Vector*) =
      fabs(face->normal.x) > kwEpsilon   ? kwEdgeSideYZ
      : fabs(face->normal.y) > kwEpsilon ? kwEdgeSideXZ
                                         : kwEdgeSideXY;
  bool above = false, below = false;
  for (int i = 0; i < 3; i++) {
    int result = side(face->vertices[i], face->vertices[(i + 1) % 3], point);
    if (result == 2) return 1;
    if (result == 4) above = true;
    if (result == 5) below = true;
  }
  return above && below ? 1 : 0;
}

// ---- Lines ----------------------------------------------------------------------

Line* kwNewLine() { return mmNew<Line>(); }

void kwFreeLine(void* line) { mmDelete(static_cast<Line*>(line)); }

void kwLineThroughPoints(Line* line, const Vector* a, const Vector* b) {
  Vector d;
  kwSubtractVectors(&d, b, a);
  line->point = *a;
  kwNormaliseVector(&line->direction, &d);
}

int kwProjectOnLine(const Line* line, const Vector* point, Vector* foot, double* along) {
  const Vector* start = &line->point;
  const Vector* direction = &line->direction;
  double squared = kwSquaredLength(direction);
  // A zero-length segment has every foot at its start.
  double t = 0;
  if (squared > 0) {
    Vector offset;
    kwSubtractVectors(&offset, point, start);
    t = kwDotVectors(direction, &offset) / squared;
  }
  if (foot) *foot = {start->x + t * direction->x, start->y + t * direction->y,
                     start->z + t * direction->z, 1};
  if (along) *along = t * sqrt(squared);
  return t < 0 ? 1 : t > 1 ? 3 : 2;
}

double kwSignedDistanceAlongLine(const Line* line, const Vector* point) {
  Vector offset, unit;
  kwSubtractVectors(&offset, point, &line->point);
  kwNormaliseVector(&unit, &offset);
  double distance = kwVectorLength(&offset);
  return kwDotVectors(&unit, &line->direction) < 0 ? -distance : distance;
}

int kwIntersectLinePlane(const Line* line, const Vector* normal, const Vector* planePoint,
                         Vector* out, double* distance) {
  double e = kwDotVectors(normal, &line->direction);
  double d = kwDotVectors(normal, &line->point) - kwDotVectors(normal, planePoint);
  if (fabs(e) < kwEpsilon) {
    if (fabs(d) >= kwEpsilon) {
      if (distance) *distance = DBL_MAX;
      return 0;
    }
    if (out) *out = line->point;
    if (distance) *distance = 0;
    return 1;
  }
  double t = -d / e;
  Vector step;
  kwScaleVector(&step, &line->direction, t);
  if (out) *out = {line->point.x + step.x, line->point.y + step.y, line->point.z + step.z, 1};
  if (distance) {
    double length = kwVectorLength(&step);
    *distance = t < 0 ? -length : length;
  }
  return 1;
}

// Parameter t of the first line where it meets the second in the projection
// onto axes i and j; false when they are parallel there.
static bool crossingInProjection(const Vector* p1, const Vector* d1, const Vector* p2,
                                 const Vector* d2, int i, int j, double* t) {
  const double a[3] = {d1->x, d1->y, d1->z}, b[3] = {d2->x, d2->y, d2->z};
  const double w[3] = {p2->x - p1->x, p2->y - p1->y, p2->z - p1->z};
  double determinant = a[i] * b[j] - a[j] * b[i];
  if (!(fabs(determinant) > kwEpsilon)) return false;
  *t = (w[i] * b[j] - w[j] * b[i]) / determinant;
  return true;
}

int kwIntersectLines(const Line* first, const Line* second, Vector* out, double* along1,
                     double* along2) {
  const Vector *p1 = &first->point, *d1 = &first->direction;
  const Vector *p2 = &second->point, *d2 = &second->direction;
  double t;
  if (!crossingInProjection(p1, d1, p2, d2, 0, 1, &t) &&
      !crossingInProjection(p1, d1, p2, d2, 0, 2, &t) &&
      !crossingInProjection(p1, d1, p2, d2, 1, 2, &t)) {
    if (along1) *along1 = DBL_MAX;
    return 0;
  }
  Vector point{p1->x + t * d1->x, p1->y + t * d1->y, p1->z + t * d1->z, 1};
  if (out) *out = point;
  if (along1) {
    double length = fabs(t) * kwVectorLength(d1);
    *along1 = t < 0 ? -length : length;
  }
  if (along2) *along2 = kwSignedDistanceAlongLine(second, &point);
  return t < 0 ? 1 : t > 1 ? 3 : 2;
}

void kwIntersectFacePlanes(Line* line, const Face* a, const Face* b) {
  Vector na, nb, cross;
  kwTriangleNormal(&na, &a->vertices[0]->position, &a->vertices[1]->position,
                   &a->vertices[2]->position);
  kwTriangleNormal(&nb, &b->vertices[0]->position, &b->vertices[1]->position,
                   &b->vertices[2]->position);
  kwCrossVectors(&cross, &na, &nb);
  cross.w = 1;
  line->point = Vector{0, 0, 0, 1};
  kwNormaliseVector(&line->direction, &cross);
  if (kwVectorLength(&cross) < kwEpsilon) {  // parallel planes: zero direction
    line->direction = Vector{0, 0, 0, 1};
    return;
  }
  // Solve the two plane equations n . p = n . (first vertex) with the
  // coordinate along the line's largest enough component set to 0.
  double da = kwDotVectors(&na, &a->vertices[0]->position);
  double db = kwDotVectors(&nb, &b->vertices[0]->position);
  const double ua[3] = {na.x, na.y, na.z}, ub[3] = {nb.x, nb.y, nb.z};
  int zero = fabs(line->direction.x) > kwEpsilon ? 0 : fabs(line->direction.y) > kwEpsilon ? 1 : 2;
  int i = (zero + 1) % 3, j = (zero + 2) % 3;
  double determinant = ua[i] * ub[j] - ua[j] * ub[i];
  double p[3] = {0, 0, 0};
  p[i] = (da * ub[j] - ua[j] * db) / determinant;
  p[j] = (ua[i] * db - da * ub[i]) / determinant;
  line->point = Vector{p[0], p[1], p[2], 1};
}

void kwJitterLine(Line* line) {
  line->direction.x += rand() * 1e-5 / 2147483647;
  line->direction.y += rand() * 1e-5 / 2147483647;
  line->direction.z += rand() * 1e-5 / 2147483647;
}

// The slab of one axis: the ray parameters of entry and exit; false when the
// ray runs parallel to the slab outside it.
static bool slab(double p, double d, double low, double high, double* entry, double* exit) {
  if (d > 0) {
    *entry = (low - p) / d;
    *exit = (high - p) / d;
  } else if (d < 0) {
    *entry = (high - p) / d;
    *exit = (low - p) / d;
  } else {
    if (p < low || p > high) return false;
    *entry = -INFINITY;
    *exit = INFINITY;
  }
  return true;
}

int kwLineHitsBounds(const Line* line, const Bounds* bounds) {
  const Vector *p = &line->point, *d = &line->direction;
  const Vector *lo = &bounds->minimum, *hi = &bounds->maximum;
  double entry, exit, axisEntry, axisExit;
  if (!slab(p->x, d->x, lo->x, hi->x, &entry, &exit)) return 0;
  const double points[2] = {p->y, p->z}, directions[2] = {d->y, d->z};
  const double lows[2] = {lo->y, lo->z}, highs[2] = {hi->y, hi->z};
  for (int i = 0; i < 2; i++) {
    if (!slab(points[i], directions[i], lows[i], highs[i], &axisEntry, &axisExit)) return 0;
    if (entry > axisExit || exit < axisEntry) return 0;
    entry = fmax(entry, axisEntry);
    exit = fmin(exit, axisExit);
  }
  return entry < DBL_MAX && exit > 0 ? 1 : 0;
}
