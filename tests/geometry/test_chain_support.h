// Helpers shared by the tests that replay the booleans' fuzz chains: a solid
// combined again and again with its own copy turned by a hair, each result
// handed on as the operations hand it on, and the last step's union and
// intersection checked for records at one position.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/mesh_arrangement.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_combined_support.h"
#include "tests/geometry/test_solid_support.h"

enum class ChainOp { kUnion, kIntersection, kDifference };

inline const char* ChainOpName(ChainOp op) {
  return op == ChainOp::kUnion ? "union" : op == ChainOp::kIntersection ? "intersection" : "difference";
}

inline bool CombineAs(const Solid* a, const Solid* b, ChainOp op, CombinedSolids* out) {
  switch (op) {
    case ChainOp::kUnion: return kwCombineSolids(a, b, 1, 1, 1, -1, out);
    case ChainOp::kIntersection: return kwCombineSolids(a, b, -1, 0, 0, 1, out);
    default: return kwCombineSolids(a, b, 1, 1, 0, -1, out);
  }
}

// The result made a solid as the operations hand it on: read (its points
// numbered as they number them, which decides the ties of the exact signs
// in the next step) and made a solid of its kind.
inline Solid* HandedOn(const CombinedSolids& c, ChainOp op) {
  SolidMesh read;
  kwReadCombination(c, &read);
  return kwSolidOfRead(read, op == ChainOp::kUnion          ? KW_UNION
                             : op == ChainOp::kIntersection ? KW_INTERSECTION
                                                            : KW_SUBTRACTION);
}

using Position = std::tuple<double, double, double>;

// The points used by a triangle, by position.
inline std::map<Position, std::set<uint32_t>> RecordsByPosition(const CombinedSolids& c) {
  std::map<Position, std::set<uint32_t>> at;
  for (const auto& t : c.triangles)
    for (uint32_t v : t) at[{c.points[v].x + 0.0, c.points[v].y + 0.0, c.points[v].z + 0.0}].insert(v);
  return at;
}

// The positions that several points used by a triangle hold.
inline std::vector<Position> SharedPositions(const CombinedSolids& c) {
  std::vector<Position> shared;
  for (const auto& [position, records] : RecordsByPosition(c))
    if (records.size() > 1) shared.push_back(position);
  return shared;
}

// Every edge used once each way by record.
inline bool ClosedByRecord(const CombinedSolids& c) {
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  for (const auto& t : c.triangles)
    for (int k = 0; k < 3; ++k) ++uses[{t[k], t[(k + 1) % 3]}];
  for (const auto& [edge, count] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    if (count != 1 || back == uses.end() || back->second != 1) return false;
  }
  return true;
}

// A turn by a hair as the fuzz chains read it from three bytes: the axis
// through the centre of the solid's box at `longitude` 256ths of a full turn
// and height `z` / 127.5 - 1, the angle 10^(-9 + 3 `angle` / 255) radians.
struct Hair {
  int longitude, z, angle;
};
inline Solid* HairTurned(const Solid* s, const Hair& h) {
  return TurnedAboutItsCentre(s, h.longitude * 2 * kwPi / 256, h.z / 127.5 - 1,
                              std::pow(10.0, -9 + 3 * h.angle / 255.0));
}

// A copy turned again and again, as the fuzz chains' step that turns the
// copy it turned before: each call turns the last copy by `h` and hands on
// a copy of the result.
class TurnedAgainAndAgain {
 public:
  explicit TurnedAgainAndAgain(const Solid* s) : turning_(kwCopySolid(s)) {}
  Solid* Next(const Hair& h) {
    Solid* again = HairTurned(turning_.get(), h);
    kwFreeSolid(turning_.s);
    turning_.s = again;
    return kwCopySolid(again);
  }

 private:
  SolidPtr turning_;
};

// The union and the intersection of `a` and `b` (or the union alone) closed
// by record, each position held by one record, and of volume above zero;
// the intersection of slivers a hair wide with their copy turned by as much
// may be empty.
enum class Checked { kBoth, kIntersectionMayBeEmpty, kUnionOnly };
inline void ExpectOneRecordPerPosition(const Solid* a, const Solid* b, Checked checked) {
  for (ChainOp op : {ChainOp::kUnion, ChainOp::kIntersection}) {
    if (op == ChainOp::kIntersection && checked == Checked::kUnionOnly) continue;
    SCOPED_TRACE(ChainOpName(op));
    CombinedSolids out;
    ASSERT_TRUE(CombineAs(a, b, op, &out));
    EXPECT_TRUE(ClosedByRecord(out));
    const auto shared = SharedPositions(out);
    EXPECT_TRUE(shared.empty()) << shared.size() << " positions, the first (" << std::get<0>(shared.front()) << ", "
                                << std::get<1>(shared.front()) << ", " << std::get<2>(shared.front()) << ")";
    if (op == ChainOp::kIntersection && checked == Checked::kIntersectionMayBeEmpty && out.triangles.empty()) continue;
    EXPECT_GT(CombinedVolume(out), 0);
  }
}

// A chain from `start` (taken over): at each of `steps` steps the result so
// far is combined with `other(step, current)`, keeping `kept(step)`, and
// handed on; before the last step is kept, its operands' union and
// intersection are checked as above.
inline void ExpectChainEndsWithOneRecordPerPosition(Solid* start, size_t steps,
                                                    const std::function<Solid*(size_t, const Solid*)>& other,
                                                    const std::function<ChainOp(size_t)>& kept, Checked checked) {
  SolidPtr current(start);
  for (size_t i = 0; i < steps; ++i) {
    SolidPtr second(other(i, current.get()));
    if (i + 1 == steps) ExpectOneRecordPerPosition(current.get(), second.get(), checked);
    CombinedSolids result;
    ASSERT_TRUE(CombineAs(current.get(), second.get(), kept(i), &result)) << "step " << i;
    kwFreeSolid(current.s);
    current.s = HandedOn(result, kept(i));
    ASSERT_TRUE(current.get()) << "step " << i;
  }
}
