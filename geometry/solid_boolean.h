// Solid booleans: union, difference and intersection of two closed meshes,
// each returned as a new Solid owned by the caller (kwFreeSolid). The operands
// are never changed.
//
// Method: the result's surface is decided once by kwCombineSolids
// (mesh_arrangement.h): every crossing of an edge with a face an exact sign,
// shared by every face that uses it, each piece of a face kept as the
// operands' winding numbers say, and only then are positions computed.
// Points the cuts rounded apart within a few units in the last place are one
// point before the coincidences are settled, so the result has one vertex per
// position except where its parts really meet (each then has its own copy),
// every edge is used once each way, and no face has its corners in line.
// Operands that are not closed give null rather than an open result; no seam
// is welded, filled or made again afterwards.
#pragma once

#include <vector>

#include "geometry/matrix.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/solid.h"

// The points inside a or b. Kind KW_UNION.
Solid* kwUnionSolids(const Solid* a, const Solid* b);
// The points inside a and not inside b. Kind KW_SUBTRACTION.
Solid* kwSubtractSolids(const Solid* a, const Solid* b);
// The points inside both. Kind KW_INTERSECTION.
Solid* kwIntersectSolids(const Solid* a, const Solid* b);

// A chain of subtractions that reads each result again (a wall's body cut
// window after window) keeps the results as read (SolidMesh) and makes a
// solid of the last one only: kwSolidOfRead(r, KW_SUBTRACTION) of the result
// r of kwSubtractFromRead(a, b, &r) is the solid kwSubtractSolids gives for
// the solid `a` was read from, and reading that solid gives r again.
// False (r left empty) where kwSubtractSolids gives null.
bool kwSubtractFromRead(const SolidMesh& a, const Solid* b, SolidMesh* result);
// What a result as read shares with the operand it was cut from as read:
// its first `faces` faces are the operand's first faces, corner for corner,
// and its first `points` points are the operand's first points, each at the
// same position (so those faces also lie on the same planes).
struct ReadShared {
  size_t faces = 0;
  size_t points = 0;
};
// kwSubtractFromRead where `a` is itself a result as read (its points
// numbered in the order of their first use, as kwReadCombination numbers
// them): the faces the cut passed by that lead `a` lead the result on the
// same points, and are taken over in one piece. `shared` receives what the
// result shares with `a` (nothing where it is false). The result is the one
// kwSubtractFromRead gives.
bool kwSubtractFromResult(const SolidMesh& a, const Solid* b, SolidMesh* result, ReadShared* shared);
// A combination (kwCombineSolids) as its result is read: the points its
// triangles use, numbered in the order of first use, and the triangles on
// them, those out of the cut's reach first (kwOutOfReach), so a chain of
// operations numbers every result's points alike whichever way it is run.
void kwReadCombination(const CombinedSolids& c, SolidMesh* read);
// The solid of a result as read: its points as coordinates and its faces, in
// their order, of kind `kind`; null when memory is exhausted.
Solid* kwSolidOfRead(const SolidMesh& read, int32_t kind);
// The same solid moved by `placing` (kwTransformSolid), made in one pass:
// the points are moved before the records are made, so the faces' planes
// are worked out once, from the moved corners; bit for bit the solid
// kwSolidOfRead then kwTransformSolid give.
Solid* kwPlacedSolidOfRead(const SolidMesh& read, int32_t kind, const Matrix& placing);
// kwFillSolid (solid.h) where `normals`, if given, holds one normal per
// triangle: the first `givenNormals` are the faces' normals, taken as they
// are (those of the same corners at the same positions, worked out before),
// and the others are set to the normals worked out.
bool kwFillSolidWithNormals(Solid* solid, const Vector* points, size_t pointCount,
                            const std::array<uint32_t, 3>* triangles, size_t triangleCount, Vector* normals,
                            size_t givenNormals);
// What a placed solid was made of, in the order of its read form: the
// placing, the moved points and each face's normal.
struct PlacedRead {
  Matrix placing;
  std::vector<Vector> points, normals;
};
// The same, where `read` shares `shared` (kwSubtractFromResult) with the
// read form a solid was made of (`before`, may be null): where that solid was
// placed alike, the shared points' moved positions and the shared faces'
// normals are taken from it rather than worked out again (the same
// operations on the same numbers gave them). `made` (may be null) receives
// what this solid is made of. Bit for bit the solid kwPlacedSolidOfRead gives.
Solid* kwPlacedSolidOfRead(const SolidMesh& read, int32_t kind, const Matrix& placing, const PlacedRead* before,
                           const ReadShared& shared, PlacedRead* made);
