// Solid booleans (see solid_boolean.h).
#include "geometry/solid_boolean.h"

#include <cstdint>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/mesh_arrangement.h"

namespace {

// The operation whose result bounds the points where
//   first * wa + second * wb + both * wa * wb
// is 1 (wa, wb the operands' winding numbers; see kwCombineSolids), made
// into a solid of kind `kind`. Each point of the combination is a vertex of
// its own: the combination already made points a rounding apart one, and
// the copies it keeps at one position (parts that touch) are never joined,
// so the topology the combination decided is the result's. Null when an
// operand is missing or not closed, or memory is exhausted.
Solid* combined(const Solid* a, const Solid* b, int grow, int first, int second, int both, int32_t kind) {
  thread_local CombinedSolids c;
  if (!kwCombineSolids(a, b, grow, first, second, both, &c)) return nullptr;
  Solid* result = kwNewSolid();
  if (!result) return nullptr;
  thread_local std::vector<Coordinate*> made;
  made.assign(c.points.size(), nullptr);
  auto vertex = [&](uint32_t i) -> Coordinate* {
    if (made[i]) return made[i];
    Coordinate* v = kwNewCoordinate();
    if (!v) return nullptr;
    v->position = c.points[i];
    v->position.w = 1;
    if (!mmAppendItem(result->coordinates, v)) {
      kwFreeCoordinate(v);
      return nullptr;
    }
    return made[i] = v;
  };
  for (const auto& t : c.triangles) {
    Coordinate* v0 = vertex(t[0]);
    Coordinate* v1 = v0 ? vertex(t[1]) : nullptr;
    Coordinate* v2 = v1 ? vertex(t[2]) : nullptr;
    // Every triangle is kept, also one of no area: it is part of the
    // closed surface.
    Face* f = v2 ? kwNewFace(result, v0, v1, v2) : nullptr;
    if (!f || !mmAppendItem(result->faces, f)) {
      if (f) kwFreeFace(f);
      kwFreeSolid(result);
      return nullptr;
    }
  }
  kwComputeBounds(&result->bounds, result->coordinates);
  result->kind = kind;
  kwLetGoIfLarge(c.points);
  kwLetGoIfLarge(c.triangles);
  kwLetGoIfLarge(made);
  return result;
}

}  // namespace

// The union keeps the points inside either operand (1, 1, -1), the
// difference those inside a and not b (1, 0, -1), the intersection those
// inside both (0, 0, 1). Where the surfaces lie on each other, b is thought
// of as grown for the union and the difference and shrunk for the
// intersection: a face the operands share facing the same way is kept once
// by the union and the intersection and not by the difference; where they
// face each other, the union and the intersection keep neither and the
// difference keeps b's, reversed.
Solid* kwUnionSolids(const Solid* a, const Solid* b) { return combined(a, b, 1, 1, 1, -1, KW_UNION); }

Solid* kwSubtractSolids(const Solid* a, const Solid* b) { return combined(a, b, 1, 1, 0, -1, KW_SUBTRACTION); }

Solid* kwIntersectSolids(const Solid* a, const Solid* b) { return combined(a, b, -1, 0, 0, 1, KW_INTERSECTION); }
