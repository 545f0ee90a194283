// Solid booleans: union, difference and intersection of two closed meshes,
// each returned as a new Solid owned by the caller (kwFreeSolid). The operands
// are never changed.
//
// Method: the result's surface is decided once by kwCombineSolids
// (mesh_arrangement.h): every crossing of an edge with a face an exact sign,
// shared by every face that uses it, each piece of a face kept as the
// operands' winding numbers say, and only then are positions computed. Each
// point of that surface is a vertex of the result of its own, so for closed
// operands the result is closed, with every edge used once each way, and no
// seam is welded, filled or made again afterwards.
#pragma once

#include "geometry/solid.h"

// The points inside a or b. Kind KW_UNION.
Solid* kwUnionSolids(const Solid* a, const Solid* b);
// The points inside a and not inside b. Kind KW_SUBTRACTION.
Solid* kwSubtractSolids(const Solid* a, const Solid* b);
// The points inside both. Kind KW_INTERSECTION.
Solid* kwIntersectSolids(const Solid* a, const Solid* b);
