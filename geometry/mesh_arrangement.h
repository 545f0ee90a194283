// The surfaces of two closed solids cut along each other and combined into
// the surface of a boolean of them: the ground of the solid booleans.
//
// Every decision (does this edge cross that face, which side of that plane is
// this vertex on) is an exact orientation sign, with the second solid thought
// of as moved by an infinitely small distance so that no vertex of one solid
// lies exactly on the surface of the other (kwOrient3dPerturbed). Each crossing
// of an edge with a face is decided and computed once and shared by every face
// that uses it, so the cut curves close up whatever the rounding of the
// computed points, and the pieces of both surfaces meet edge to edge.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/vector.h"

struct Solid;

// The surface of a boolean combination of two closed solids, its topology
// decided once from exact signs and positions computed only afterwards.
//
// Each solid's winding number (how many times its surface wraps around a
// point) is wa or wb. The result bounds the region where
//   first * wa + second * wb + both * wa * wb
// is 1 (union 1, 1, -1; difference 1, 0, -1; intersection 0, 0, 1): every
// piece of a face of a is kept `first + both * wb` times (reversed where
// negative), of b `second + both * wa` times, and every segment where a face
// of a crosses a face of b is an edge of both pieces. Every decision (does
// this edge cross that face, which side of it is this vertex on) is an exact
// sign that is never 0 (b moved by an infinitely small motion, outwards
// across every face around each vertex where `grow` is +1 and inwards where
// it is -1, then the points' numbers deciding any tie: where the surfaces
// lie on each other, that decides which side a face is on, so that faces
// shared by the operands leave the result or stay in it once), made once
// and shared by every face that uses it; the winding numbers follow from
// one exact count per connected part, carried along the edges
// through the signed crossings. So each face's pieces close into loops by
// their topology alone, and the loops are triangulated keeping every
// vertex and edge: every edge of the result is used once each way, whatever
// the rounding of the crossing points, for any closed operands (also ones
// that cross themselves).
struct CombinedSolids {
  // The vertices of the first solid, then those of the second, then the
  // crossing points, then copies of points where parts of the result meet
  // (each part has its own); some are used by no triangle.
  std::vector<Vector> points;
  std::vector<std::array<uint32_t, 3>> triangles;  // counter-clockwise seen from outside
};
bool kwCombineSolids(const Solid* a, const Solid* b, int grow, int first, int second, int both,
                     CombinedSolids* out);
