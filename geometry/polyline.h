// Polylines: the kernel's planar outline (slab and space footprints, paths,
// extrusion and revolution profiles, contour lines, script curves). Exports
// the record, its measures, the planar tests of the editing tools and the 2-D
// booleans, the splitting of one outline by another, and the sampled curves
// (quadratic curves and patches, Catmull-Rom splines). All planar tests work in
// x-y; z is carried along. A polyline owns its Coordinates; every function that
// returns a Polyline or a List hands it to the caller.
#pragma once

#include <cstdint>

#include "geometry/vector.h"

struct List;
struct Line;

// open: 1 an open polyline (the default), 0 a closed polygon whose last vertex
// joins the first. A polygon of positive signed area runs counter-clockwise.
struct Polyline {
  List* coordinates = nullptr;  // Coordinates, kwCompareCoordinates / kwFreeCoordinate
  int32_t open = 1;
};

// ---- Records --------------------------------------------------------------------

// An empty open polyline; null when memory is exhausted.
Polyline* kwNewPolyline();
// New Coordinates (position copied, status 0, empty adjacency) and the same
// open flag. Null when memory is exhausted (nothing is left allocated).
Polyline* kwCopyPolyline(const Polyline* polyline);
// Frees the vertices and the record; null is allowed. The free function of
// every list of polylines, hence void*.
void kwFreePolyline(void* polyline);
// Appends a new Coordinate at the point (status 0); null when memory is
// exhausted.
Coordinate* kwAppendPolylinePoint(Polyline* polyline, const Vector* point);

// ---- Measures ---------------------------------------------------------------------

// Sum of the segment lengths, the closing one only when closed; 0 when empty.
double kwPolylineLength(const Polyline* polyline);
// Signed x-y area by the shoelace formula, always closed; positive for
// counter-clockwise order; 0 when empty.
double kwPolygonArea(const Polyline* polyline);
// Centre into out: the midpoint of a closed two-point polyline; the area
// centroid (x and y only, out unchanged for a zero area) of other closed ones;
// the point at half the length of an open one. An empty polyline leaves out.
void kwPolylineCentre(Vector* out, const Polyline* polyline);

// ---- Planar tests (x-y) ---------------------------------------------------------

// 3 on the boundary, 1 inside, 2 outside; the polygon is always taken as
// closed. An empty polygon gives 2.
int kwPointInPolygon(const Polyline* polygon, const Vector* point);
// 1 when two segments cross (a vertex touching the inside of another segment
// counts, adjacent segments meeting at their shared vertex do not); else 0,
// also for an empty polyline.
int kwPolylineSelfIntersects(const Polyline* polyline);
// 1 when the segment (point to point + direction) has an end strictly inside
// the polygon or crosses one of its segments (the closing one when closed).
int kwSegmentCrossesPolygon(const Polyline* polygon, const Line* segment);
// 2 when a is closed and a vertex of b is strictly inside a; else 1 when a
// segment of b crosses a; else 0 (also when either is empty). Not symmetric.
int kwPolygonOverlap(const Polyline* a, const Polyline* b);

// ---- Splitting ----------------------------------------------------------------------

// Inserts into a, in order along each of its segments, the points where they
// cross b's segments (status 3); a's own vertices lying on b get status 3.
// b is not changed.
void kwSplitPolyline(Polyline* a, const Polyline* b);

// ---- Sampled curves (new open polylines; counts clamped to 1..KW_MAX_RESOLUTION,
// see kwClampResolution in primitive.h) --

// c null: the segment a-b at n + 1 points. Else the quadratic Bezier curve
// from a to c through b at its middle, 2n + 1 points, b the middle one.
Polyline* kwQuadraticCurve(const Vector* a, const Vector* b, const Vector* c, long long n);
// A List of Polylines (mmCompareAddresses / kwFreePolyline) sampling the
// quadratic patch of nine control points (p6 not null: rows p0-p2, p3-p5,
// p6-p8; 2n + 1 curves of 2m + 1 points) or of six (p6, p7, p8 null: rows
// p0-p2 and p3-p5 joined by straight lines of 2m + 1 points).
List* kwPatchCurves(const Vector* p0, const Vector* p1, const Vector* p2, const Vector* p3,
                    const Vector* p4, const Vector* p5, const Vector* p6, const Vector* p7,
                    const Vector* p8, long long n, long long m);
// The patch whose control points are moved by the thickness (1 below 1e-10)
// along the normal of the sampled patch; the same shape as kwPatchCurves.
List* kwOffsetPatch(const Vector* p0, const Vector* p1, const Vector* p2, const Vector* p3,
                    const Vector* p4, const Vector* p5, const Vector* p6, const Vector* p7,
                    const Vector* p8, long long n, long long m, double thickness);
// One point per cell of the sampled patch, raised by the distance (1 below
// 1e-10) along the cell's normal: 2n polylines of 2m points.
List* kwShrinkPatch(const Vector* p0, const Vector* p1, const Vector* p2, const Vector* p3,
                    const Vector* p4, const Vector* p5, const Vector* p6, const Vector* p7,
                    const Vector* p8, long long n, long long m, double distance);
// Closed uniform Catmull-Rom spline through the vertices, n samples per span;
// empty under 3 vertices. The result is open (1): callers set 0 as needed.
Polyline* kwClosedSpline(const Polyline* polygon, long long n);
// Open Catmull-Rom spline through the vertices: 2 vertices a straight curve,
// 3 a quadratic curve, 4 or more the spline; empty under 2 vertices.
Polyline* kwOpenSpline(const Polyline* polyline, long long n);
