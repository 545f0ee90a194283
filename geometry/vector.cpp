// Vectors, coordinates and angles: arithmetic on homogeneous points, the
// Coordinate vertex with its adjacency graph and status spread, and angle
// conversions. Exports the kw* functions of vector.h; Coordinates are owned by
// the coordinate list that holds them.
#include "geometry/vector.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/list.h"

// ---- Allocation ------------------------------------------------------------

Vector* kwNewVector() { return mmNew<Vector>(); }

void kwFreeVector(Vector* vector) { mmDelete(vector); }

// Through a volatile float: GCC 12 at -O2 drops the rounding of neighbouring
// fields converted to float and back, taking the pair as unchanged.
double kwStoredCoordinate(double value) {
  if (!(std::fabs(value) <= FLT_MAX)) return value;
  volatile float stored = static_cast<float>(value);
  return stored;
}

// The adjacency list is made by the first kwLinkCoordinates: the meshes of a
// large model hold millions of Coordinates, and only the few operations that
// walk the vertex graph ever link one.
Coordinate* kwNewCoordinate() { return mmNew<Coordinate>(); }

void kwFreeCoordinate(void* record) {
  Coordinate* coordinate = static_cast<Coordinate*>(record);
  if (!coordinate) return;
  mmFreeList(coordinate->adjacent);
  mmDelete(coordinate);
}

// ---- Arithmetic -------------------------------------------------------------

void kwMoveTowards(Vector* out, const Vector* a, const Vector* b, double d) {
  double length = kwDistance(a, b);
  if (!(length > 0)) {
    *out = *a;
    return;
  }
  kwInterpolateVectors(out, a, b, d / length);
}

void kwTriangleNormal(Vector* out, const Vector* base, const Vector* p, const Vector* q) {
  Vector u, v, n;
  kwSubtractVectors(&u, p, base);
  kwSubtractVectors(&v, q, base);
  kwNormaliseVector(&u, &u);
  kwNormaliseVector(&v, &v);
  kwCrossVectors(&n, &u, &v);
  kwNormaliseVector(out, &n);
  out->w = 1;
}

void kwCatmullRomPoint(Vector* out, const Vector* p0, const Vector* p1, const Vector* p2,
                       const Vector* p3, double t) {
  double t2 = t * t, t3 = t2 * t;
  double c0 = (-t3 + 2 * t2 - t) / 2;
  double c1 = (3 * t3 - 5 * t2 + 2) / 2;
  double c2 = (-3 * t3 + 4 * t2 + t) / 2;
  double c3 = (t3 - t2) / 2;
  out->x = c0 * p0->x + c1 * p1->x + c2 * p2->x + c3 * p3->x;
  out->y = c0 * p0->y + c1 * p1->y + c2 * p2->y + c3 * p3->y;
  out->z = c0 * p0->z + c1 * p1->z + c2 * p2->z + c3 * p3->z;
  out->w = p0->w * p1->w * p2->w * p3->w;
}

// ---- Measures -----------------------------------------------------------------

double kwAngleBetween(const Vector* a, const Vector* b) {
  Vector u, v;
  kwNormaliseVector(&u, a);
  kwNormaliseVector(&v, b);
  double dot = kwDotVectors(&u, &v);
  if (dot > 1) dot = 1;
  if (dot < -1) dot = -1;
  return acos(dot);
}

double kwDirectionAngle(const Vector* v, int mode) {
  Vector u;
  kwNormaliseVector(&u, v);
  if (mode == 1) return atan2(u.y, u.x);
  if (mode == 3) {
    double z = u.z;
    if (z > 1) z = 1;  // a unit vector's z may exceed 1 by the last bit
    if (z < -1) z = -1;
    return acos(z);
  }
  return 0;
}

// ---- Comparison and printing ---------------------------------------------------

int32_t kwCompareVectors(const Vector* a, const Vector* b) {
  return fabs(a->x - b->x) < kwEpsilon && fabs(a->y - b->y) < kwEpsilon &&
                 fabs(a->z - b->z) < kwEpsilon
             ? 0
             : 1;
}

int32_t kwCompareCoordinates(const void* a, const void* b) {
  return kwCompareVectors(&static_cast<const Coordinate*>(a)->position,
                          &static_cast<const Coordinate*>(b)->position);
}

void kwPrintVector(const Vector* v) { printf("%.7f, %7f, %7f, %7f\n", v->x, v->y, v->z, v->w); }

// ---- Vertex graph ----------------------------------------------------------------

void kwLinkCoordinates(Coordinate* a, Coordinate* b) {
  if (!a->adjacent) {
    a->adjacent = mmNewList(mmCompareAddresses, nullptr);
    if (!a->adjacent) return;  // no memory: left unlinked, as a failed append leaves it
  }
  if (mmIndexOf(a->adjacent, b) < 0) mmAppendItem(a->adjacent, b);
}

uint32_t kwAdjacentCount(const Coordinate* coordinate) {
  return coordinate->adjacent ? coordinate->adjacent->count : 0;
}

void kwUnlinkCoordinates(Coordinate* a, Coordinate* b) {
  if (a->adjacent) mmRemoveItem(a->adjacent, b);
}

void kwClearAdjacency(Coordinate* coordinate) {
  mmFreeList(coordinate->adjacent);
  coordinate->adjacent = nullptr;
}

void kwSpreadStatus(Coordinate* coordinate, int32_t status) {
  // Depth-first with an explicit stack: a mesh of a million vertices must not
  // grow the call stack. A Coordinate gets its status when it is pushed, so
  // it is pushed at most once.
  coordinate->status = status;
  if (status == 0) return;  // a zero status would never stop the spread
  std::vector<Coordinate*> pending{coordinate};
  while (!pending.empty()) {
    Coordinate* current = pending.back();
    pending.pop_back();
    if (!current->adjacent) continue;
    for (ListNode* node = current->adjacent->first; node; node = node->next) {
      Coordinate* next = static_cast<Coordinate*>(node->item);
      if (next && next->status == 0) {
        next->status = status;
        pending.push_back(next);
      }
    }
  }
}

// ---- Angles ------------------------------------------------------------------------

double kwDegrees(double radians) { return radians * 180 / kwPi; }

double kwRadians(double degrees) { return degrees * kwPi / 180; }

// The remainder by fmod keeps any finite angle finite and in range; the
// result is in 0..full (a tiny negative remainder may round up to full).
static double normaliseAngle(double a, double full) {
  double r = fmod(a, full);
  if (r < 0) r += full;
  return r;
}

double kwNormaliseRadians(double a) { return normaliseAngle(a, 2 * kwPi); }

double kwNormaliseDegrees(double a) { return normaliseAngle(a, 360); }

void kwPlaneEquation(const Vector* p0, const Vector* p1, const Vector* p2, double* a, double* b,
                     double* c, double* d) {
  Vector n;
  kwTriangleNormal(&n, p0, p1, p2);
  *a = n.x;
  *b = n.y;
  *c = n.z;
  *d = -kwDotVectors(&n, p0);
}

int kwAreCollinear(const Vector* a, const Vector* b, const Vector* c) {
  if (kwDistance(a, b) < kwEpsilon || kwDistance(a, c) < kwEpsilon ||
      kwDistance(b, c) < kwEpsilon)
    return 0;
  Vector ab, ac;
  kwSubtractVectors(&ab, a, b);
  kwSubtractVectors(&ac, a, c);
  double angle = kwAngleBetween(&ab, &ac);
  return angle < 1e-10 || angle > 3.141592653489793 ? 1 : 0;
}
