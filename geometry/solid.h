// Solids: the system's only 3-D body, a triangle mesh whose faces run
// counter-clockwise seen from outside (normals outwards, volume positive).
// Exports the Solid record, its filling (vertex de-duplication, face refusal),
// transforms, measures, the closure test and the solid checker. A solid owns
// its Coordinates and Faces; whoever holds the solid frees it with kwFreeSolid.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "geometry/bounds.h"
#include "geometry/matrix.h"
#include "geometry/vector.h"

struct List;
struct Face;
struct Material;
struct SolidVertexIndex;
struct SolidBlock;

// Kind bits: the builder or operation that made a solid. A solid carries
// exactly one; builders assign it after kwNewSolid, copies keep it.
enum : int32_t {
  KW_MESH = 2,
  KW_UNION = 4,
  KW_SUBTRACTION = 8,
  KW_INTERSECTION = 16,
  KW_BOX = 0x20,
  KW_CONE = 0x40,
  KW_OGIVE = 0x80,
  KW_CYLINDER = 0x100,
  KW_TUBE = 0x200,
  KW_OCTAHEDRON = 0x400,
  KW_EXTRUSION = 0x800,
  KW_PRISM = 0x1000,
  KW_GEODESIC_SPHERE = 0x2000,
  KW_SPHERE = 0x4000,
  KW_TETRAHEDRON = 0x8000,
  KW_TORUS = 0x10000,
  KW_FRUSTUM_SECTOR = 0x20000,
  KW_VAULT = 0x40000,
  KW_HALF_SPHERE = 0x80000,
  KW_DOME = 0x100000,
  KW_ARROW = 0x200000,
  KW_REVOLUTION = 0x400000,
  KW_SHELL = 0x800000,
  KW_LOFT = 0x1000000,
};

struct Solid {
  int32_t elementId = 0;  // element whose generation made it; 0 script/builders, -1 3DS
  int32_t kind = KW_MESH;  // one kind bit
  int32_t origin = 0;      // 0 builder/script, 1 element, 2 element procedure, 3 3DS file
  int32_t tag = 0;         // 0..66, set by the script's tag primitive
  char tagText[256] = {};  // UTF-8, NUL-terminated
  List* coordinates = nullptr;  // Coordinates, kwCompareCoordinates / kwFreeCoordinate
  List* faces = nullptr;        // Faces, kwCompareFaces / kwFreeFace
  Bounds bounds;                // box of all coordinates (both corners at the origin when empty)
  Matrix inverse;               // inverse of all transforms applied since building
  double colour[4] = {1, 1, 1, 1};  // red, green, blue, alpha (opacity) in 0..1
  int32_t texture = 0;              // procedural texture 0..7 of the ray tracer
  double textureScale = 1.0;
  Material* material = nullptr;     // never owned
  // Spatial hash over the coordinate list that lets kwAddCoordinate find a
  // vertex without scanning the list. Built lazily, private to solid.cpp.
  SolidVertexIndex* vertexIndex = nullptr;
  // The blocks of records made at once (kwFillSolid), each holding
  // Coordinates, Faces and list nodes of this solid; released by kwFreeSolid.
  // Private to solid.cpp.
  SolidBlock* blocks = nullptr;
};

// ---- Creation and release ---------------------------------------------------

// A new empty Solid with the defaults above; null when memory is exhausted.
Solid* kwNewSolid();
// Frees the coordinates (with their adjacency lists), the faces and the record;
// never the material. Null is ignored. Takes void* so that a list of solids
// can use it as its free function.
void kwFreeSolid(void* solid);
// A copy that shares no record with the source: identity fields, colour, texture, material; then each face
// (in order) copied as it stands, never refused, on copies of its Coordinates (third, second, first; each once,
// status 0, never merged by position); last the bounds and inverse. Coordinates used by no face are dropped.
// Null on failure.
Solid* kwCopySolid(const Solid* solid);
// Copies what a solid holds besides its records (element, kind, origin, tag,
// colour, texture, material) onto another.
void kwCopySolidAttributes(Solid* copy, const Solid* source);

// ---- Filling ---------------------------------------------------------------

// Fills an empty solid with a mesh given as arrays: every point a Coordinate
// (in order, never merged), every triangle a Face on them (in order, never
// refused: a triangle of no area is part of a closed surface). The records
// and list nodes of a large mesh come from one block the solid owns, so that
// it costs one allocation; they stay ordinary records of its lists (removed,
// freed one by one, edited, transformed as any other), and their memory
// returns with the solid. False, the solid left as it was, when memory is
// exhausted, the solid is not empty or a corner names no point.
bool kwFillSolid(Solid* solid, const Vector* points, size_t pointCount, const std::array<uint32_t, 3>* triangles,
                 size_t triangleCount);
// Gives the blocks of `from` to `into`: for code that moves the records of one
// solid into another and then frees the first.
void kwTakeSolidBlocks(Solid* into, Solid* from);

// The solid's Coordinate at the point's position: the first one in list order
// equal within kwEpsilon on every axis, else a new one (a copy of x, y, z, w)
// appended to the list. Its status is set to `status` in both cases.
// Null only when memory is exhausted.
Coordinate* kwAddCoordinate(Solid* solid, const Vector* point, int32_t status);
inline Coordinate* kwAddCoordinate(Solid* solid, const Coordinate* point, int32_t status) {
  return kwAddCoordinate(solid, &point->position, status);
}
// 1 when the three points lie exactly on one line (two of them equal
// included), decided by exact orientation signs.
bool kwPointsInLine(const Vector* a, const Vector* b, const Vector* c);
// 1 when the cross product (b - a) x (c - a) computed in doubles has a
// component beyond its rounding bound (1e-14 of its two terms): the points
// are certainly not in line, and the face they make is no sliver a hair
// high. 0 proves nothing (kwPointsInLine decides exactly).
bool kwClearlyNotInLine(const Vector* a, const Vector* b, const Vector* c);
// The new Face (a, b, c) appended to the face list; null, with nothing added,
// when two of the corners are at equal positions (the vertex equality of
// kwAddCoordinate), a corner is not finite, or the three lie exactly on one
// line (by exact signs: a face of any area above 0 is taken, however thin),
// or memory is exhausted.
Face* kwAddFace(Solid* solid, Coordinate* a, Coordinate* b, Coordinate* c);
// Recomputes every face's normal from its Coordinates (a face's box is
// always made from them when asked).
void kwUpdateFacePlanes(Solid* solid);
// Code that moves or removes Coordinates of a solid by hand and then adds more
// vertices must call this first, so that the vertex search sees the new
// positions. (The transforms below call it themselves; appending is seen.)
void kwForgetSolidIndex(Solid* solid);

// ---- Transforms (p' = p M) -------------------------------------------------

// Every position becomes p M, bounds and face planes are recomputed, and the
// stored inverse becomes M^-1 x inverse. A singular M moves the vertices but
// leaves the inverse as it was.
void kwTransformSolid(Solid* solid, const Matrix* m);
// Scale (a factor of exactly 0 is taken as 1); an odd number of mirrored axes
// reverses every face so that the normals point outwards again.
void kwScaleSolid(Solid* solid, double sx, double sy, double sz);
// Radians, about x, then y, then z.
void kwRotateSolid(Solid* solid, double ax, double ay, double az);
void kwTranslateSolid(Solid* solid, double tx, double ty, double tz);

// ---- Measures ----------------------------------------------------------------

// Signed volume: sum over the faces of det[a - o; b - o; c - o] / 6, with o
// the first corner of the first face (so that a solid far from the origin
// keeps its volume). 0 without faces.
double kwSolidVolume(const Solid* solid);
// Centroid of the volume into out (w = 1), its tetrahedra taken about the
// same point as the volume's. The origin when the solid has no faces or its
// signed volume is 0.
void kwSolidCentroid(Vector* out, const Solid* solid);
// Sum of the face areas.
double kwSolidArea(const Solid* solid);
// 1 when the mesh is closed and consistently oriented: every edge is used by
// exactly two faces, once in each direction. 0 otherwise (also without faces).
int kwIsSolidClosed(const Solid* solid);

// ---- Checker ----------------------------------------------------------------

// Options of kwCheckSolid.
enum : int {
  // Accept edges used by more than two faces (bodies that touch along an edge
  // or at a face), as long as each edge is used equally often in both directions.
  KW_CHECK_SHARED_EDGES = 1,
  // Accept a solid without faces (the empty result of a boolean).
  KW_CHECK_ALLOW_EMPTY = 2,
};
// Walks the whole solid and checks its invariants: every coordinate finite,
// every face on three distinct Coordinates of this solid's list, owned by it,
// every edge used exactly twice in opposite directions (see the options),
// positive volume. Returns 1 when sound; else 0 with a description of the
// first fault in `problem` (when not null, cut to problemSize bytes).
int kwCheckSolid(const Solid* solid, int options = 0, char* problem = nullptr,
                 size_t problemSize = 0);

// ---- Diagnostics ----------------------------------------------------------------

// Writes the coordinates and faces to standard output (a debugging aid).
void kwPrintSolid(const Solid* solid);
// Tests the point against the solid's bounds and returns 2 whatever the outcome.
int kwClassifyPointInSolidBounds(const Solid* solid, const Vector* point);
