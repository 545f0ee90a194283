// The surfaces of two closed solids cut along each other, each piece
// classified as inside or outside the other solid: the ground from which the
// solid booleans assemble their results.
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

struct ArrangedSolids {
  // The vertices of the first solid, then those of the second, then the
  // points where an edge of one crosses a face of the other.
  std::vector<Vector> points;
  struct Triangle {
    uint32_t v[3];      // counter-clockwise seen from outside its own solid
    uint8_t solid;      // 0 the first solid, 1 the second
    int32_t status;     // KW_INSIDE or KW_OUTSIDE the other solid
    bool whole;         // a face of its solid that nothing cut, as it stands there
  };
  std::vector<Triangle> triangles;
  // Face pairs whose crossings did not pair up (a face of no area, or an
  // operand that is not closed): the cut there may be incomplete.
  size_t unpaired = 0;
};

// How the second solid's vertices move first (see kwArrangeSolids).
enum ArrangeMotion {
  // Across every face around the vertex, as far as the faces allow.
  KW_MOVE_ACROSS_EVERY_FACE = 0,
  // Along the sum of the area vectors of the faces around the vertex.
  KW_MOVE_ALONG_AREA_NORMAL = 1,
};

// Added to a motion: where the curves that two faces of one solid cut across
// a face of the other cross each other (a body crossing itself, two sheets
// left a rounding apart by earlier cuts), the three faces are also cut
// through the point where the curves cross.
constexpr int KW_CUT_THROUGH_CROSSINGS = 2;
// Added to a motion: as KW_CUT_THROUGH_CROSSINGS, and where an end of one
// such curve lies on another, to the rounding of the points, that one is
// cut there too; a face whose curves still leave one that no region holds
// is cut as a planar graph, its regions traced by the angles of the curves.
constexpr int KW_CUT_WHERE_CURVES_TOUCH = 4;

// Cuts the surfaces of a and b along each other and classifies the pieces.
// `grow` +1 thinks of b as grown by an infinitely small amount, -1 as shrunk:
// where the surfaces lie on each other, that decides which side a face is
// on, so that faces shared by the operands leave the result or stay in it
// once (grown for the union and the difference, shrunk for the
// intersection). Each vertex of b moves first in a direction of its own,
// which `motion` chooses (with KW_CUT_THROUGH_CROSSINGS added, curves that
// cross are cut through). False when an operand is missing.
bool kwArrangeSolids(const Solid* a, const Solid* b, int grow, ArrangedSolids* out,
                     int motion = KW_MOVE_ACROSS_EVERY_FACE);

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
// sign that is never 0 (b moved by the infinitely small motion of
// kwArrangeSolids, `grow` as there, then the points' numbers deciding any
// tie), made once and shared by every face that uses it; the winding numbers
// follow from one exact count per connected part, carried along the edges
// through the signed crossings. So each face's pieces close into loops by
// their topology alone, and the loops are triangulated keeping every
// vertex and edge: every edge of the result is used once each way, whatever
// the rounding of the crossing points, for any closed operands (also ones
// that cross themselves).
struct CombinedSolids {
  // The vertices of the first solid, then those of the second, then the
  // crossing points; some are used by no triangle.
  std::vector<Vector> points;
  std::vector<std::array<uint32_t, 3>> triangles;  // counter-clockwise seen from outside
  // Face pairs whose crossings do not pair up, and faces whose pieces do
  // not close into loops: 0 for closed operands (a check of the design).
  size_t unpaired = 0;
  size_t unclosed = 0;
};
bool kwCombineSolids(const Solid* a, const Solid* b, int grow, int first, int second, int both,
                     CombinedSolids* out);
