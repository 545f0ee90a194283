// Sweep and composite solid builders: the prism of a polygon (optionally on a
// sloped base), the extrusion of a region with holes, the loft through stacked
// profiles, the solid of revolution and the torus, the shell of a curved patch
// and the terrain block on it; the half sphere, dome, half cylinder and arch
// composed with the solid booleans. Polygon caps are triangulated by the
// kernel's triangulator (triangulate.h). Every builder returns a new Solid owned by the caller (kwFreeSolid),
// or null as stated; the conventions of primitive.h hold (sizes raised to their
// floors, resolution counts through kwClampResolution).
#pragma once

#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "geometry/solid.h"

// 1 when the corner at positions u, v, w of the index array V (the first
// `count` entries live) is an ear of the polygon: convex in x-y and no other
// live vertex inside the triangle or on its edges. 0 otherwise, and for
// positions out of range.
int kwIsEar(const Polyline* polygon, int u, int v, int w, int count, const int* V);

// Prism of a polygon (either orientation: caps and sides are wound by it, so
// the faces point outwards): the base is the polygon moved by M, the top that
// base raised by `height`. Null under 3 vertices or when a cap
// cannot be triangulated. Kind KW_EXTRUSION.
Solid* kwExtrudePolygon(const Polyline* polygon, double height, const Matrix* m);
// Prism whose base is tilted by `slope` degrees about the polygon's first edge
// (plan unchanged); height at least 1e-10. Null under 3 vertices, when a cap
// cannot be triangulated, or when the slope is vertical (+/-90 degrees) or not
// finite. Kind KW_EXTRUSION.
Solid* kwExtrudeSlopedPolygon(const Polyline* polygon, double height, double slope);
// The outer boundary's prism minus each hole's prism, smoothed with n samples
// per span first when n is not 1. Null when the height is not above 0 or the
// outer prism fails (a vertical slope included); a failing hole ends the
// subtraction with the holes done so far. Kind KW_EXTRUSION, or
// KW_SUBTRACTION once a hole was subtracted.
Solid* kwExtrudeRegion(const Region* region, long long n, double height, double slope);
// Loft through the region's polylines taken as stacked profiles, wound by the
// first profile's orientation. Null unless
// there are at least 2 profiles of one vertex count (at least 3) and both caps
// triangulate. Kind KW_LOFT.
Solid* kwNewLoft(const Region* region);
// Ring solid of a closed x-y profile (x the distance from the z axis, y the
// height) turned about z in n steps (at least 3), smoothed into a closed
// spline first when `smoothing` is not 1. A clockwise profile is reversed in
// place. Null when the profile used (the smoothed one included) has at most 2
// points, crosses itself or comes within 1e-10 of the axis. Kind KW_REVOLUTION.
Solid* kwNewRevolution(Polyline* profile, long long n, long long smoothing);
// Torus of major radius R (m steps) and minor radius r (n segments); null when
// the tube would reach the axis. Kind KW_TORUS.
Solid* kwNewTorus(double R, long long m, double r, long long n);
// Closed shell of thickness t over the quadratic patch of nine control points
// (p7, p8, p9 null: six points), sampled with n and m. Kind KW_SHELL.
Solid* kwNewShell(const Vector* p1, const Vector* p2, const Vector* p3, const Vector* p4,
                  const Vector* p5, const Vector* p6, const Vector* p7, const Vector* p8,
                  const Vector* p9, long long n, long long m, double thickness);
// Terrain block over the plan box of the contour polylines: a flat shell whose
// top layer takes its heights from the contours by inverse-distance weighting.
// Kind KW_SHELL.
Solid* kwNewLandscape(const Region* region, long long n, long long m, double thickness);
// Upper half of a sphere (n meridians, m parallels). Kind KW_HALF_SPHERE.
Solid* kwNewHalfSphere(double r, long long n, long long m);
// Half sphere of radius r hollowed by a sphere of radius r - t. Kind KW_DOME.
Solid* kwNewDome(double r, double t, long long n, long long m);
// The half (y >= 0) of the cylinder of radius r and length L along z.
// Kind KW_INTERSECTION.
Solid* kwNewHalfCylinder(double r, double length, long long n);
// Block of width a (x), height b (y) and depth c (z) with an arched head:
// segmental when a / 2 >= b, semicircular otherwise. Kind KW_INTERSECTION or
// KW_UNION.
Solid* kwNewArch(double width, double height, double depth, long long n);
