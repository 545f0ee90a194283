// Solid booleans (see solid_boolean.h).
#include "geometry/solid_boolean.h"

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/mesh_arrangement.h"

// The combination as read: its points used by a triangle, in the order of
// their first use, and its triangles on them, those out of the cut's reach
// first (see kwOutOfReach); the box of those points.
void kwReadCombination(const CombinedSolids& c, SolidMesh* read) {
  thread_local std::vector<uint32_t> place;
  place.assign(c.points.size(), UINT32_MAX);
  read->points.clear();
  read->faces.clear();
  read->faces.reserve(c.triangles.size());
  auto readFace = [&](const std::array<uint32_t, 3>& t) {
    std::array<uint32_t, 3> face;
    for (int i = 0; i < 3; ++i) {
      uint32_t& at = place[t[i]];
      if (at == UINT32_MAX) {
        at = static_cast<uint32_t>(read->points.size());
        read->points.push_back(c.points[t[i]]);
        read->points.back().w = 1;
      }
      face[i] = at;
    }
    read->faces.push_back(face);
  };
  for (const auto& t : c.triangles)
    if (kwOutOfReach(t, c.reached)) readFace(t);
  for (const auto& t : c.triangles)
    if (!kwOutOfReach(t, c.reached)) readFace(t);
  read->simplifiedAt = c.simplifiedAt;
  read->bounds = Bounds{};
  if (!read->points.empty()) {
    read->bounds.minimum = read->bounds.maximum = read->points[0];
    for (const Vector& p : read->points) kwGrowBounds(&read->bounds, &p);
  }
  kwLetGoIfLarge(place);
}

namespace {

// The operation whose result bounds the points where
//   first * wa + second * wb + both * wa * wb
// is 1 (wa, wb the operands' winding numbers; see kwCombineSolids), as read.
// Each point of the combination is a vertex of its own: the combination
// already made points a rounding apart one, and the copies it keeps at one
// position (parts that touch) are never joined, so the topology the
// combination decided is the result's. False when an operand is missing or
// not closed.
template <class First>
bool combined(const First& a, const Solid* b, int grow, int first, int second, int both, SolidMesh* read) {
  thread_local CombinedSolids c;
  const bool made = kwCombineSolids(a, b, grow, first, second, both, &c);
  if (made) kwReadCombination(c, read);
  kwLetGoIfLarge(c.points);
  kwLetGoIfLarge(c.triangles);
  kwLetGoIfLarge(c.reached);
  return made;
}

// The same made into a solid of kind `kind`; null also when memory is exhausted.
Solid* combined(const Solid* a, const Solid* b, int grow, int first, int second, int both, int32_t kind) {
  if (!a) return nullptr;
  thread_local SolidMesh read;
  Solid* result = combined(a, b, grow, first, second, both, &read) ? kwSolidOfRead(read, kind) : nullptr;
  kwLetGoIfLarge(read.points);
  kwLetGoIfLarge(read.faces);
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

bool kwSubtractFromRead(const SolidMesh& a, const Solid* b, SolidMesh* result) {
  if (combined(a, b, 1, 1, 0, -1, result)) return true;
  result->points.clear();
  result->faces.clear();
  result->simplifiedAt = 0;
  return false;
}

Solid* kwSolidOfRead(const SolidMesh& read, int32_t kind) {
  Solid* result = kwNewSolid();
  if (!result) return nullptr;
  // Every triangle is kept, also one of no area: it is part of the closed
  // surface. The records come from one block the solid owns.
  if (!kwFillSolid(result, read.points.data(), read.points.size(), read.faces.data(), read.faces.size())) {
    kwFreeSolid(result);
    return nullptr;
  }
  result->bounds = read.bounds;
  result->kind = kind;
  return result;
}
