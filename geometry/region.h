// Regions: the kernel's planar area (an outer boundary with holes) and the 2-D
// booleans on it: intersection, subtraction, union and exclusion. Both operands
// are copied and split at their mutual crossings, every boundary piece (Edge)
// is classified as inside, outside or on the other operand, the kept pieces are
// linked into a vertex graph and traced into counter-clockwise polygons, which
// are grouped into Regions. Regions returned or appended are owned by the
// caller (kwFreeRegion).
#pragma once

#include <cstdint>

#include "geometry/polyline.h"
#include "geometry/vector.h"

struct List;

// Every polyline is closed and counter-clockwise; the first is the outer
// boundary, the others are holes. Area = outer minus holes.
struct Region {
  List* polylines = nullptr;  // Polylines; no compare function, free kwFreePolyline
  List* edges = nullptr;      // Edges, filled by the booleans only; free kwFreeEdge
};

// A directed boundary piece with the region on its left (the outer boundary in
// its own order, the holes reversed).
// status: 0 unclassified, 1 inside the other region, 2 outside, 3 on its
// boundary in the same direction, 4 on it in the opposite direction.
struct Edge {
  Coordinate* first = nullptr;   // owned by a polyline of the region
  Coordinate* second = nullptr;
  int32_t status = 0;
};

// The work record of one 2-D boolean.
struct RegionBoolean {
  Region* first = nullptr;   // copy of the first operand
  Region* second = nullptr;  // copy of the second operand
  List* graph = nullptr;     // vertices of the kept edges, one per position (not owned)
};

// ---- Regions -------------------------------------------------------------------

// Empty polyline and edge lists; null when memory is exhausted.
Region* kwNewRegion();
// Frees both lists with their polylines and edges, and the record; null is
// allowed. Takes void* so that a list of regions can use it as its free function.
void kwFreeRegion(void* region);
// A copy of every polyline, in order (edges are not copied); null on failure.
Region* kwCopyRegion(const Region* region);
// Total number of vertices of all polylines.
int32_t kwRegionCoordinateCount(const Region* region);
// Area of the outer boundary minus the holes; 0 without polylines.
double kwRegionArea(const Region* region);
// Sum of the lengths of all polylines.
double kwRegionPerimeter(const Region* region);
// 2 outside, 3 on a boundary (outer or hole), 1 inside; 2 without polylines.
int kwPointInRegion(const Region* region, const Vector* point);
// 1 when b's outer boundary overlaps a (vertex inside a but not swallowed by a
// hole, or crossing a's boundary); 0 otherwise or when either is empty.
int kwRegionsOverlap(const Region* a, const Region* b);
// The same test with a polyline in the place of b's outer boundary.
int kwRegionOverlapsPolygon(const Region* region, const Polyline* polyline);
// A new Region of the closed splines (n samples per span, n clamped to
// 1..KW_MAX_RESOLUTION) of every polyline of more than 2 vertices, copies of
// the others; all closed.
Region* kwSmoothRegion(const Region* region, long long n);
// Intermediate profiles of a loft through the region's polylines (profiles of
// equal vertex count): splines through corresponding vertices, sampled back
// into closed counter-clockwise profiles; crossing or degenerate ones dropped.
// Profiles of different vertex counts give an empty Region.
Region* kwLoftRegion(const Region* region, long long n);
// Area-weighted centroid of outer boundary minus holes into out.x and out.y;
// out unchanged when the net area is not positive.
void kwRegionCentroid(Vector* out, const Region* region);

// Makes a closed outline what every polyline of a region is, whatever way it
// came in (script, tool, file): consecutive points within kwEpsilon of each
// other in x-y become one, a last point repeating the first (a common way to
// close an outline) goes, a spike out and back (a tip where the outline turns
// straight back over its last side) goes with the repeat it returns to, and a
// clockwise order is turned counter-clockwise keeping the first point first.
// Marks the polyline closed. Returns 1, or 0 when fewer than three distinct
// points remain or the outline encloses no area (its points in line, or a
// bow-tie whose loops cancel); the polyline is left cleaned all the same. Two
// calls give what one gives.
int kwNormaliseOutline(Polyline* outline);

// Why a slab outline would make no solid, by the one rule every way an
// outline comes in keeps (script, vertex tools and primitives, imports):
enum : int {
  KW_OUTLINE_SOUND = 0,
  KW_OUTLINE_NO_AREA = 1,     // fewer than three distinct points, or all in line
  KW_OUTLINE_CROSSING = 2,    // two sides cross or touch: a bow-tie, a corner on another side, a point passed twice
  KW_OUTLINE_ARCS_CROSS = 3,  // sound as drawn, but the closed spline of its smoothing crosses itself
};
// kwNormaliseOutline, then judges what is left: crossing sides (exactly, so
// that a touch is found whatever the rounding), no area, and, when
// `smoothing` is above 1, the closed spline of that many steps per span that
// the slab's solid and quantities are made from (kwSmoothRegion), whose arcs
// can overshoot a sharp corner and cross. Returns a KW_OUTLINE_ value; a
// crossing outline is said to cross even when its loops cancel. Sides are
// swept by x, so ordinary outlines of many points are judged in n log n.
int kwMendOutline(Polyline* outline, long long smoothing);
// kwNormaliseOutline on every polyline of the region, the holes too (holes
// run counter-clockwise like the outer boundary: the area subtracts them).
// Returns 1, or 0 when the region has no polyline or one of them encloses no
// area.
int kwNormaliseRegion(Region* region);

// ---- Edges -------------------------------------------------------------------------

// Status 0; null when memory is exhausted.
Edge* kwNewEdge(Coordinate* first, Coordinate* second);
// Releases the record only (never its Coordinates); void* for lists.
void kwFreeEdge(void* edge);
// The unit normal on the right of the edge in x-y: (d.y, -d.x, 0).
void kwEdgeNormal(Vector* out, const Edge* edge);
// Reverses every edge of status 1.
void kwFlipInsideEdges(Region* region);
// Gives the edge the status 1 or 2 of the first of its ends that has one and
// returns 1; 0 with the edge unchanged otherwise.
int kwEdgeStatusFromCoordinates(Edge* edge);

// ---- Boolean machinery -------------------------------------------------------------

// Splits every polyline of a at its crossings with every polyline of b and
// builds a's Edges.
void kwSplitRegion(Region* a, const Region* b);
// Sets the edge's status against the other region by a ray along its normal.
void kwClassifyEdge(Edge* edge, const Region* other);
// Classifies all Edges of a against b, spreading each result along the
// boundary up to the next crossing.
void kwClassifyRegionEdges(Region* a, const Region* b);
// Copies, split both ways and classified both ways; the operands are never
// modified. Null when memory is exhausted.
RegionBoolean* kwNewRegionBoolean(const Region* a, const Region* b);
void kwFreeRegionBoolean(RegionBoolean* boolean);
// Links the ends of the region's Edges of status s1 or s2 into the graph.
void kwLinkRegionEdges(RegionBoolean* boolean, Region* region, int32_t s1, int32_t s2);
// Links the kept edges (a1/a2 of the first copy, b1/b2 of the second), traces
// the polygons and appends the Regions they form to out.
void kwBuildBooleanRegions(RegionBoolean* boolean, int32_t a1, int32_t a2, int32_t b1, int32_t b2,
                           List* out);

// ---- The four operations: result Regions appended to out (none, one or several) --

void kwIntersectRegions(const Region* a, const Region* b, List* out);
void kwSubtractRegions(const Region* a, const Region* b, List* out);
void kwUnionRegions(const Region* a, const Region* b, List* out);
void kwExcludeRegions(const Region* a, const Region* b, List* out);
