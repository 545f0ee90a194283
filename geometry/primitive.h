// Primitive solid builders: box, triangular prism, octahedron, tetrahedron,
// arrow, cone, cylinder, tube, sphere, ogive, barrel vault, the two placed
// variants, the frustum sector and the geodesic sphere. Each returns a new
// closed Solid (faces counter-clockwise from outside) in a fixed local frame,
// owned by the caller (kwFreeSolid); null only when memory is exhausted.
//
// Conventions shared by every builder (and by the sweep builders):
// - sizes below their floor (usually kwEpsilon) are raised to it, NaN too;
// - resolution counts go through kwClampResolution: below 3 they become 3,
//   above KW_MAX_RESOLUTION they become that, so a negative or huge count
//   from a script neither wraps to billions nor runs away; counts that
//   multiply are lowered further to keep the result under KW_MAX_FACES;
// - vertices are appended without de-duplication, faces go through kwAddFace
//   (faces that collapse below the tolerances are simply missing).
#pragma once

#include "geometry/solid.h"

// The largest resolution count a builder accepts.
constexpr int KW_MAX_RESOLUTION = 1024;
// The most faces one builder call makes. Builders whose face count grows with
// the product of two counts (or of a count and a profile's length) lower their
// counts in proportion to stay under it, so that every call ends in well under
// a second and a few hundred megabytes, whatever the counts asked for.
constexpr long long KW_MAX_FACES = 1LL << 19;

// n clamped into floor..KW_MAX_RESOLUTION.
int kwClampResolution(long long n, int floor = 3);
// Two counts clamped with kwClampResolution(floor), then both lowered in
// proportion (never below the floor) until facesPerCell * n * m is at most
// KW_MAX_FACES.
void kwClampResolutions(long long n, long long m, long long facesPerCell, int floor, int* outN, int* outM);
// x when x >= floor, else floor (also for NaN).
double kwAtLeast(double x, double floor);

// A parallelepiped l x w x h whose top is shifted by o along x.
Solid* kwNewBox(double length, double width, double height, double offset);
// Triangular section in x-z (base 0..l, ridge at x = o, height h) along y 0..w.
Solid* kwNewPrism(double length, double width, double height, double offset);
Solid* kwNewOctahedron(double size);
// Regular tetrahedron of circumradius `size`, one vertex on +z.
Solid* kwNewTetrahedron(double size);
// A block w x d topped by a gable of slope `angle` degrees, total height h.
Solid* kwNewArrow(double width, double depth, double height, double angle);
Solid* kwNewCone(double height, double radius, long long n);
Solid* kwNewCylinder(double height, double radius, long long n);
// Cylindrical tube of outer radius R and wall thickness t.
Solid* kwNewTube(double height, double radius, double thickness, long long n);
// n meridians, m parallels (both lowered to keep 2nm under KW_MAX_FACES).
Solid* kwNewSphere(double radius, long long n, long long m);
// Equilateral pointed arch of span s extruded along z from 0 to depth.
Solid* kwNewOgive(double depth, double span, long long n);
// Barrel vault standing on z = 0: x 0..span, y 0..depth, crown at z = height.
Solid* kwNewVault(double span, double depth, double height, long long n);
// Triangular prism whose section is the triangle a, b, c and whose length is
// `size` along the triangle's normal.
Solid* kwNewPrismThroughPoints(const Vector* a, const Vector* b, const Vector* c, double size);
// Cylinder of radius r with its axis from `from` to `to`.
Solid* kwNewCylinderBetween(const Vector* from, const Vector* to, double radius, long long n);
// Sector of a truncated cone about z: radii at z = 0 and z = height, opening
// angle in radians from +x (not in (0, 2π]: a full turn).
Solid* kwNewFrustumSector(double bottomRadius, double topRadius, double height, double angle,
                          long long n);
// Tetrahedron subdivided n times (each face into four) onto the sphere.
Solid* kwNewGeodesicSphere(double radius, long long n);
