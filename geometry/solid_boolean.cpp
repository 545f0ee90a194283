// Solid booleans (see solid_boolean.h).
#include "geometry/solid_boolean.h"

#include <algorithm>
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
  thread_local std::vector<uint8_t> outOfReach;
  place.assign(c.points.size(), UINT32_MAX);
  read->points.clear();
  read->points.reserve(c.points.size());
  read->faces.clear();
  read->faces.reserve(c.triangles.size());
  // Each face's corners numbered in the order of their first use.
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
  // The faces known to be out of reach lead; of the others, those out of
  // reach follow them in their order, then the rest in theirs.
  const size_t known = std::min(c.outOfReachFirst, c.triangles.size());
  for (size_t t = 0; t < known; ++t) readFace(c.triangles[t]);
  outOfReach.resize(c.triangles.size() - known);
  for (size_t t = known; t < c.triangles.size(); ++t) {
    outOfReach[t - known] = kwOutOfReach(c.triangles[t], c.reached);
    if (outOfReach[t - known]) readFace(c.triangles[t]);
  }
  for (size_t t = known; t < c.triangles.size(); ++t)
    if (!outOfReach[t - known]) readFace(c.triangles[t]);
  read->simplifiedAt = c.simplifiedAt;
  read->bounds = Bounds{};
  if (!read->points.empty()) {
    // As kwGrowBounds grows it, point by point.
    double low[3] = {read->points[0].x, read->points[0].y, read->points[0].z};
    double high[3] = {low[0], low[1], low[2]};
    auto grow = [](double x, double& lowest, double& highest) {
      if (x > highest)
        highest = x;
      else if (x < lowest)
        lowest = x;
    };
    for (const Vector& p : read->points) {
      grow(p.x, low[0], high[0]);
      grow(p.y, low[1], high[1]);
      grow(p.z, low[2], high[2]);
    }
    read->bounds.minimum = read->points[0];
    read->bounds.maximum = read->points[0];
    read->bounds.minimum.x = low[0], read->bounds.minimum.y = low[1], read->bounds.minimum.z = low[2];
    read->bounds.maximum.x = high[0], read->bounds.maximum.y = high[1], read->bounds.maximum.z = high[2];
  }
  kwLetGoIfLarge(place);
  kwLetGoIfLarge(outOfReach);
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

Solid* kwPlacedSolidOfRead(const SolidMesh& read, int32_t kind, const Matrix& placing) {
  thread_local std::vector<Vector> points;
  points.assign(read.points.begin(), read.points.end());
  for (Vector& p : points) kwTransformVector(&p, &placing);
  Solid* result = kwNewSolid();
  const bool filled =
      result && kwFillSolid(result, points.data(), points.size(), read.faces.data(), read.faces.size());
  if (!filled) {
    if (points.capacity() > 65536) std::vector<Vector>().swap(points);
    if (result) kwFreeSolid(result);
    return nullptr;
  }
  result->kind = kind;
  // What kwTransformSolid does after moving the points.
  kwForgetSolidIndex(result);
  // The coordinates hold the moved points in their order: their box is read
  // from the points rather than along the list.
  kwComputeBoundsOfPoints(&result->bounds, points.data(), points.size());
  if (points.capacity() > 65536) std::vector<Vector>().swap(points);
  Matrix inverse;
  if (kwInvertMatrix(&inverse, &placing)) kwMultiplyMatrices(&result->inverse, &inverse, &result->inverse);
  return result;
}
