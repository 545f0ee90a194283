// Solid booleans (see solid_boolean.h).
#include "geometry/solid_boolean.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/mesh_arrangement.h"

namespace {

// The length of the common start of the arrays x and y of n items each,
// compared in blocks first: a cut passes most of a large body's faces.
template <class T>
size_t commonStart(const T* x, const T* y, size_t n) {
  constexpr size_t kBlock = 64;
  size_t i = 0;
  while (n - i >= kBlock && std::memcmp(x + i, y + i, kBlock * sizeof(T)) == 0) i += kBlock;
  while (i < n && std::memcmp(x + i, y + i, sizeof(T)) == 0) ++i;
  return i;
}

// Copies n vectors, two halves at a time: the arrays copied here are large,
// and a loop of moves costs a few instructions a vector however the C
// library's copy of a large block is made.
[[gnu::optimize("no-tree-loop-distribute-patterns")]] void copyVectors(Vector* to, const Vector* from, size_t n) {
#if defined(__SSE2__)
  for (size_t i = 0; i < n; ++i) {
    const __m128d xy = _mm_loadu_pd(&from[i].x), zw = _mm_loadu_pd(&from[i].z);
    _mm_storeu_pd(&to[i].x, xy);
    _mm_storeu_pd(&to[i].z, zw);
  }
#else
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
#endif
}

// The largest of n numbers below 2^31 (0 for none), four at a time.
uint32_t largestBelowTwoToThe31(const uint32_t* x, size_t n) {
  size_t i = 0;
  uint32_t most = 0;
#if defined(__SSE2__)
  __m128i m = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    const __m128i larger = _mm_cmpgt_epi32(v, m);
    m = _mm_or_si128(_mm_and_si128(larger, v), _mm_andnot_si128(larger, m));
  }
  uint32_t lanes[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), m);
  most = std::max({lanes[0], lanes[1], lanes[2], lanes[3]});
#endif
  for (; i < n; ++i) most = std::max(most, x[i]);
  return most;
}

// The combination as read (see kwReadCombination). Where `from` is given, it
// is the first operand as read, its points numbered in the order of their
// first use (a result as read): the faces out of the cut's reach that lead
// the combination as they lead `from` are then on its first points, in
// their order, and are taken in one piece; `shared` receives how many faces
// and points lead both (see ReadShared).
void readCombination(const CombinedSolids& c, const SolidMesh* from, SolidMesh* read, ReadShared* shared) {
  thread_local std::vector<uint32_t> place;
  thread_local std::vector<uint8_t> outOfReach;
  place.assign(c.points.size(), UINT32_MAX);
  read->points.clear();
  read->points.reserve(c.points.size());
  read->faces.clear();
  read->faces.reserve(c.triangles.size());
  const size_t known = std::min(c.outOfReachFirst, c.triangles.size());
  // The faces that lead both: numbered in the order of their first use,
  // their corners are the points 0 to the largest of them, each its own
  // place.
  size_t taken = 0;
  if (from) {
    taken = commonStart(c.triangles.data(), from->faces.data(), std::min(known, from->faces.size()));
    // Corners name points of the combination: below 2^31 where it has fewer.
    if (c.points.size() >= (size_t{1} << 31)) taken = 0;
    const size_t used = taken ? size_t{largestBelowTwoToThe31(c.triangles.data()->data(), 3 * taken)} + 1 : 0;
    if (used > c.points.size()) {
      taken = 0;  // not numbered in the order of first use after all
    } else {
      read->faces.assign(c.triangles.begin(), c.triangles.begin() + static_cast<std::ptrdiff_t>(taken));
      read->points.assign(c.points.begin(), c.points.begin() + static_cast<std::ptrdiff_t>(used));
      for (uint32_t p = 0; p < used; ++p) place[p] = p;
      for (Vector& p : read->points) p.w = 1;
    }
    if (shared) {
      shared->faces = taken;
      shared->points = taken ? commonStart(read->points.data(), from->points.data(), std::min(used, from->points.size())) : 0;
      // A face on a point that moved keeps its corners' numbers but not its plane.
      if (shared->points < used) shared->faces = 0;
    }
  }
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
  for (size_t t = taken; t < known; ++t) readFace(c.triangles[t]);
  outOfReach.resize(c.triangles.size() - known);
  for (size_t t = known; t < c.triangles.size(); ++t) {
    outOfReach[t - known] = kwOutOfReach(c.triangles[t], c.reached);
    if (outOfReach[t - known]) readFace(c.triangles[t]);
  }
  for (size_t t = known; t < c.triangles.size(); ++t)
    if (!outOfReach[t - known]) readFace(c.triangles[t]);
  read->simplifiedAt = c.simplifiedAt;
  read->bounds = Bounds{};
  kwComputeBoundsOfPoints(&read->bounds, read->points.data(), read->points.size());
  kwLetGoIfLarge(place);
  kwLetGoIfLarge(outOfReach);
}

}  // namespace

void kwReadCombination(const CombinedSolids& c, SolidMesh* read) { readCombination(c, nullptr, read, nullptr); }

namespace {

// The operation whose result bounds the points where
//   first * wa + second * wb + both * wa * wb
// is 1 (wa, wb the operands' winding numbers; see kwCombineSolids), as read.
// Each point of the combination is a vertex of its own: the combination
// already made points a rounding apart one, and the copies it keeps at one
// position (parts that touch) are never joined, so the topology the
// combination decided is the result's. False when an operand is missing or
// not closed.
// `from`, `shared`: as for readCombination.
template <class First>
bool combined(const First& a, const Solid* b, int grow, int first, int second, int both, SolidMesh* read,
              const SolidMesh* from = nullptr, ReadShared* shared = nullptr) {
  thread_local CombinedSolids c;
  const bool made = kwCombineSolids(a, b, grow, first, second, both, &c);
  if (made) readCombination(c, from, read, shared);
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

bool kwSubtractFromResult(const SolidMesh& a, const Solid* b, SolidMesh* result, ReadShared* shared) {
  *shared = ReadShared{};
  if (combined(a, b, 1, 1, 0, -1, result, &a, shared)) return true;
  *shared = ReadShared{};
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
  return kwPlacedSolidOfRead(read, kind, placing, nullptr, ReadShared{}, nullptr);
}

Solid* kwPlacedSolidOfRead(const SolidMesh& read, int32_t kind, const Matrix& placing, const PlacedRead* before,
                           const ReadShared& shared, PlacedRead* made) {
  thread_local std::vector<Vector> scratch;
  std::vector<Vector>& points = made ? made->points : scratch;
  // What `before` holds of the points and faces shared, moved as these are.
  size_t samePoints = 0, sameFaces = 0;
  if (before && std::memcmp(&before->placing, &placing, sizeof placing) == 0) {
    samePoints = std::min({shared.points, before->points.size(), read.points.size()});
    if (samePoints == shared.points) sameFaces = std::min({shared.faces, before->normals.size(), read.faces.size()});
  }
  // The points shared as `before` moved them, the others moved here.
  points.resize(read.points.size());
  copyVectors(points.data(), before ? before->points.data() : nullptr, samePoints);
  for (size_t i = samePoints; i < points.size(); ++i) {
    points[i] = read.points[i];
    kwTransformVector(&points[i], &placing);
  }
  Vector* normals = nullptr;
  if (made) {
    made->placing = placing;
    made->normals.resize(read.faces.size());
    normals = made->normals.data();
    copyVectors(normals, before ? before->normals.data() : nullptr, sameFaces);
  }
  Solid* result = kwNewSolid();
  const bool filled = result && kwFillSolidWithNormals(result, points.data(), points.size(), read.faces.data(),
                                                       read.faces.size(), normals, made ? sameFaces : 0);
  if (!filled) {
    if (scratch.capacity() > 65536) std::vector<Vector>().swap(scratch);
    if (made) *made = PlacedRead{};
    if (result) kwFreeSolid(result);
    return nullptr;
  }
  result->kind = kind;
  // What kwTransformSolid does after moving the points.
  kwForgetSolidIndex(result);
  // The coordinates hold the moved points in their order: their box is read
  // from the points rather than along the list.
  kwComputeBoundsOfPoints(&result->bounds, points.data(), points.size());
  if (scratch.capacity() > 65536) std::vector<Vector>().swap(scratch);
  Matrix inverse;
  if (kwInvertMatrix(&inverse, &placing)) kwMultiplyMatrices(&result->inverse, &inverse, &result->inverse);
  return result;
}
