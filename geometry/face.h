// Faces and lines: the triangle of the kernel's meshes (corners shared with the
// owning solid's coordinate list, normal, bounds, boolean status, sun class)
// and the line, ray or segment (start point and direction; as a segment the
// direction is the whole segment). Tolerance kwEpsilon throughout.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "geometry/bounds.h"
#include "geometry/vector.h"

struct Solid;

// status: 0 unclassified, 1 inside, 2 outside, 3 on the other solid's surface
// with the same orientation, 4 with the opposite orientation.
// facing: the ray tracer's front-face mark. sunClass: 0 (most exposed) .. 11
// (kwFaceSunExposure, model/sun_exposure.h).
// A model keeps millions of faces, so the record holds only what cannot be
// found again cheaply: the box of the corners is made from them when asked
// (bounds()), and the three small fields take a byte each (their values
// are far inside -128..127; they read and assign as integers).
struct Face {
  Coordinate* vertices[3] = {nullptr, nullptr, nullptr};  // not owned
  Vector normal;
  Solid* solid = nullptr;  // the owner, not owned
  int8_t sunClass = 0;
  int8_t facing = 0;
  int8_t status = 0;
  // The box of the three corners as they are now (kwFaceBounds), flag 0.
  Bounds bounds() const;
};

struct Line {
  Vector point;
  Vector direction;
};

// ---- Faces ------------------------------------------------------------------

// A Face on three Coordinates with normal and bounds computed; null on failure.
// Solids make faces through kwAddFace, which refuses degenerate triangles.
Face* kwNewFace(Solid* solid, Coordinate* first, Coordinate* second, Coordinate* third);
// Sets the normals of two faces (the second may be null) from their corners,
// each bit for bit what kwTriangleNormal gives; the two are worked out side
// by side, which halves the square roots and divisions of a whole solid.
void kwSetFaceNormals(Face* first, Face* second);
// Releases the record only; the free function of every face list.
void kwFreeFace(void* face);
// 0 when b has a's three corner positions in the same cyclic order, else 1;
// the compare function of every face list.
int32_t kwCompareFaces(const void* a, const void* b);
// The box of the triangle a, b, c: both corners at a (w = 1), grown by b and
// c. Inline: the booleans ask for the boxes of faces by the million.
inline void kwTriangleBounds(Bounds* bounds, const Vector& a, const Vector& b, const Vector& c) {
  bounds->minimum = bounds->maximum = {a.x, a.y, a.z, 1};
  for (const Vector* q : {&b, &c}) {
    const Vector& p = *q;
    if (p.x > bounds->maximum.x) bounds->maximum.x = p.x;
    else if (p.x < bounds->minimum.x) bounds->minimum.x = p.x;
    if (p.y > bounds->maximum.y) bounds->maximum.y = p.y;
    else if (p.y < bounds->minimum.y) bounds->minimum.y = p.y;
    if (p.z > bounds->maximum.z) bounds->maximum.z = p.z;
    else if (p.z < bounds->minimum.z) bounds->minimum.z = p.z;
  }
}
// The box of the face's three corners.
inline void kwFaceBounds(Bounds* bounds, const Face* face) {
  kwTriangleBounds(bounds, face->vertices[0]->position, face->vertices[1]->position, face->vertices[2]->position);
}
inline Bounds Face::bounds() const {
  Bounds box;
  kwFaceBounds(&box, this);
  return box;
}
// Signed distance from the face's plane, positive on the normal's side.
double kwFacePlaneDistance(const Face* face, const Vector* point);
void kwFaceCentroid(Vector* out, const Face* face);
double kwFaceArea(const Face* face);
// Whether kwFaceArea(face) > least, answered from the cross product alone
// when the two measures cannot disagree (the angle's cosine loses at most
// about 3e-8 of a radian near 0 and pi), so that most faces skip the
// trigonometry. False for non-finite corners.
bool kwFaceAreaExceeds(const Face* face, double least);
// The same for the triangle a, b, c. When `crossArea` is not null it
// receives |(b - a) x (c - a)| / 2, the area from the cross product.
bool kwTriangleAreaExceeds(const Vector* a, const Vector* b, const Vector* c, double least,
                           double* crossArea = nullptr);
double kwFacePerimeter(const Face* face);
// Exchanges the first two vertices and negates the normal.
void kwFlipFace(Face* face);
// Takes the status of the first vertex whose status is 1 or 2 and returns 1;
// 0 (status unchanged) when there is none.
int kwFaceStatusFromCoordinates(Face* face);
// 1 when a point of the face's plane is inside the triangle or on its border.
int kwPointInFace(const Face* face, const Vector* point);
// Position of the edge a->b relative to the point in one projection:
// 0 no answer (edge perpendicular to the parameter axis or point outside its
// span), 4 the edge passes above, 5 below, 2 through the point.
int kwEdgeSideYZ(const Coordinate* a, const Coordinate* b, const Vector* point);
int kwEdgeSideXZ(const Coordinate* a, const Coordinate* b, const Vector* point);
int kwEdgeSideXY(const Coordinate* a, const Coordinate* b, const Vector* point);

// ---- Lines --------------------------------------------------------------------

Line* kwNewLine();  // point and direction (0, 0, 0, 1); null on failure
// The free function of the document's list of lines.
void kwFreeLine(void* line);
// point = a, direction = unit(b - a) (zero when the points coincide).
void kwLineThroughPoints(Line* line, const Vector* a, const Vector* b);
// Perpendicular foot of the point on the segment: foot and along (signed
// distance of the foot from the start) when not null. Result 1 before the
// start, 3 beyond the end, else 2. A zero-length segment gives foot = start,
// along 0, result 2.
int kwProjectOnLine(const Line* line, const Vector* point, Vector* foot, double* along);
// Distance from Line.point to the point, negative behind the start.
double kwSignedDistanceAlongLine(const Line* line, const Vector* point);
// Crossing with the plane through planePoint with the given normal: 1 with out
// and distance (negative behind the start); 0 with distance = largest double
// when the line is parallel and off the plane.
int kwIntersectLinePlane(const Line* line, const Vector* normal, const Vector* planePoint,
                         Vector* out, double* distance);
// Crossing of two lines, solved in the first projection (x-y, x-z, y-z) where
// they are not parallel; out lies on the first line. 1 before its start, 3
// beyond its end (its direction being the segment), else 2; 0 with along1 =
// largest double when parallel in all three. along1, along2 may be null.
int kwIntersectLines(const Line* first, const Line* second, Vector* out, double* along1,
                     double* along2);
// The line where the planes of two faces meet; zero direction when parallel.
void kwIntersectFacePlanes(Line* line, const Face* a, const Face* b);
// Adds 0..1e-5 (from rand()) to each direction component.
void kwJitterLine(Line* line);
// 1 when the ray from the point along the direction meets the box.
int kwLineHitsBounds(const Line* line, const Bounds* bounds);
