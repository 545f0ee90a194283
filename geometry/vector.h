// Vectors, coordinates and angles: the homogeneous point/direction type of the
// whole system and the shared vertex of the geometry kernel (a position with a
// boolean classification status and an adjacency list), plus the angle
// conversions. Out-parameters come first; scalar results are doubles.
#pragma once

#include <cmath>
#include <cstdint>

struct List;

// A point (w = 1) or a direction. Embedded by value in most records.
struct Vector {
  double x = 0;
  double y = 0;
  double z = 0;
  double w = 1;
};

// The shared vertex of solids, polylines and regions.
// status: 0 unclassified, 1 inside, 2 outside, 3 boundary (on the other operand).
// adjacent: Coordinates joined by an edge; compares addresses, frees nothing.
// Null until the first kwLinkCoordinates (no neighbours): every reader
// accepts null, best through the vertex-graph functions below.
struct Coordinate {
  Vector position;
  int32_t status = 0;
  List* adjacent = nullptr;
};

// The kernel's tolerance: 1e-10 held in single precision.
constexpr double kwEpsilon = static_cast<double>(1e-10f);
constexpr double kwPi = 3.141592653589793;

// A coordinate as the native file stores it, in single precision; a value
// beyond the float range or not a number comes back as it is. Two points
// whose stored coordinates are equal are one point once a file is opened.
double kwStoredCoordinate(double value);

// ---- Allocation ------------------------------------------------------------

Vector* kwNewVector();                 // (0, 0, 0, 1); null on failure
void kwFreeVector(Vector* vector);
// Position (0, 0, 0, 1), status 0, no adjacency list yet; null on failure.
Coordinate* kwNewCoordinate();
// Frees the adjacency list (nodes only) and the record; the free function of
// every coordinate list, hence void*.
void kwFreeCoordinate(void* coordinate);

// ---- Arithmetic (out may be an operand unless said otherwise) --------------

// The small arithmetic below is defined here so that the kernel's inner
// loops (the booleans test and measure triangles by the million) inline it.
inline Vector* kwAddVectors(Vector* out, const Vector* a, const Vector* b) {  // w = a.w b.w
  *out = {a->x + b->x, a->y + b->y, a->z + b->z, a->w * b->w};
  return out;
}
inline void kwSubtractVectors(Vector* out, const Vector* a, const Vector* b) {  // w = a.w b.w
  *out = {a->x - b->x, a->y - b->y, a->z - b->z, a->w * b->w};
}
inline void kwScaleVector(Vector* out, const Vector* v, double s) {  // w = v.w
  *out = {s * v->x, s * v->y, s * v->z, v->w};
}
// a + t (b - a); w = a.w.
inline Vector* kwInterpolateVectors(Vector* out, const Vector* a, const Vector* b, double t) {
  *out = {a->x + t * (b->x - a->x), a->y + t * (b->y - a->y), a->z + t * (b->z - a->z), a->w};
  return out;
}
// a x b; out must be neither a nor b. w = a.w b.w.
inline void kwCrossVectors(Vector* out, const Vector* a, const Vector* b) {
  out->x = a->y * b->z - a->z * b->y;
  out->y = a->z * b->x - a->x * b->z;
  out->z = a->x * b->y - a->y * b->x;
  out->w = a->w * b->w;
}
// v / |v|; a copy of v when |v| = 0. w = v.w.
inline void kwNormaliseVector(Vector* out, const Vector* v) {
  const double length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  if (length == 0) {
    *out = *v;
    return;
  }
  *out = {v->x / length, v->y / length, v->z / length, v->w};
}
// The point at distance d from a towards b; a when they coincide. w = a.w.
void kwMoveTowards(Vector* out, const Vector* a, const Vector* b, double d);
// Unit normal of the triangle base, p, q (counter-clockwise from its front). w = 1.
void kwTriangleNormal(Vector* out, const Vector* base, const Vector* p, const Vector* q);
// Uniform Catmull-Rom point between p1 (t = 0) and p2 (t = 1); out must not be
// p1, p2 or p3. w = product of the four w.
void kwCatmullRomPoint(Vector* out, const Vector* p0, const Vector* p1, const Vector* p2,
                       const Vector* p3, double t);

// ---- Measures ---------------------------------------------------------------

inline double kwDotVectors(const Vector* a, const Vector* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
inline double kwSquaredLength(const Vector* v) { return kwDotVectors(v, v); }
inline double kwVectorLength(const Vector* v) { return std::sqrt(kwSquaredLength(v)); }
inline double kwDistance(const Vector* a, const Vector* b) {
  Vector d;
  kwSubtractVectors(&d, b, a);
  return kwVectorLength(&d);
}
// Radians between two directions, never NaN; π/2 with a zero vector.
double kwAngleBetween(const Vector* a, const Vector* b);
// mode 1: azimuth atan2(y, x) in -π..π; mode 3: zenith acos(z) in 0..π; else 0.
double kwDirectionAngle(const Vector* v, int mode);

// ---- Comparison and printing -----------------------------------------------

// 0 when x, y and z each differ by less than kwEpsilon (w ignored), else 1.
int32_t kwCompareVectors(const Vector* a, const Vector* b);
// Whether x, y and z are each exactly the same (w ignored; 0 and -0 alike):
// the one position test of the exact kernel, where kwCompareVectors' margin
// would join points that are apart.
inline bool kwSamePosition(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
// kwCompareVectors of two Coordinates' positions: the compare function of
// every coordinate list.
int32_t kwCompareCoordinates(const void* a, const void* b);
void kwPrintVector(const Vector* v);

// ---- Vertex graph -----------------------------------------------------------

// Appends b to a's adjacency list unless already there (one way only),
// making the list (mmCompareAddresses, no free function) when a has none.
// When memory is exhausted the two stay unlinked.
void kwLinkCoordinates(Coordinate* a, Coordinate* b);
// The number of a Coordinate's neighbours (0 without an adjacency list).
uint32_t kwAdjacentCount(const Coordinate* coordinate);
// Removes b from a's neighbours (one way only); nothing when it is not there.
void kwUnlinkCoordinates(Coordinate* a, Coordinate* b);
// Forgets every neighbour: the adjacency list is released and left null.
void kwClearAdjacency(Coordinate* coordinate);
// Sets the Coordinate's status and spreads it to every Coordinate reachable
// through Coordinates of status 0. Uses a work list, not the call stack.
void kwSpreadStatus(Coordinate* coordinate, int32_t status);

// ---- Angles -------------------------------------------------------------------

double kwDegrees(double radians);
double kwRadians(double degrees);
// Into 0..2π (0..360); any finite angle, however large. NaN stays NaN.
double kwNormaliseRadians(double a);
double kwNormaliseDegrees(double a);

// Plane through three points: unit normal (a, b, c) and d = -(normal . p0).
void kwPlaneEquation(const Vector* p0, const Vector* p1, const Vector* p2, double* a, double* b,
                     double* c, double* d);
// 1 when the three points lie on one line; 0 when any two are closer than kwEpsilon.
int kwAreCollinear(const Vector* a, const Vector* b, const Vector* c);
