// Records at one position where a solid and its own copy turned by a hair
// lie on each other: the turn rounds a corner of the copy onto the very
// position of a corner of the solid, and faces about that corner onto faces
// of the solid facing the same way. The two solids overlap there, they do
// not merely touch at the corner, so a fan the result keeps apart at that
// position was pinched by the operation, and a reader matching vertices by
// position (STL, IFC) must find one vertex record per position. Solids that
// really touch at a corner keep their records at one position
// (test_boolean_record_pairs.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_combined_support.h"
#include "tests/geometry/test_solid_support.h"

namespace {

const double kPi = 3.14159265358979323846;

enum class Op { kUnion, kIntersection };

bool Combine(const Solid* a, const Solid* b, Op op, CombinedSolids* out) {
  return op == Op::kUnion ? kwCombineSolids(a, b, 1, 1, 1, -1, out) : kwCombineSolids(a, b, -1, 0, 0, 1, out);
}

using Position = std::tuple<double, double, double>;

// The positions held by more than one point that a triangle uses.
std::vector<Position> SharedPositions(const CombinedSolids& c) {
  std::map<Position, std::set<uint32_t>> at;
  for (const auto& t : c.triangles)
    for (uint32_t v : t) at[{c.points[v].x + 0.0, c.points[v].y + 0.0, c.points[v].z + 0.0}].insert(v);
  std::vector<Position> shared;
  for (const auto& [position, records] : at)
    if (records.size() > 1) shared.push_back(position);
  return shared;
}

// Every edge used once each way by record.
bool ClosedByRecord(const CombinedSolids& c) {
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  for (const auto& t : c.triangles)
    for (int k = 0; k < 3; ++k) ++uses[{t[k], t[(k + 1) % 3]}];
  for (const auto& [edge, count] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    if (count != 1 || back == uses.end() || back->second != 1) return false;
  }
  return true;
}

// A chain as the booleans' fuzz chains make it: a box placed on the coarse
// grid, then again and again united with its own copy turned by a hair
// about the centre of its bounds (the axis at `longitude` 256ths of a full
// turn and height `z` / 127.5 - 1, the angle 10^(-9 + 3 `angle` / 255)
// radians), each result handed on as the operations hand it on (read, its
// points numbered as they number them, made a solid). After `unions` steps
// the union and the intersection with one more such copy are checked.
struct Chain {
  const char* name;
  double size[3];
  double move[3];
  int longitude, z, angle;
  int unions;
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

Solid* HairTurned(const Solid* s, const Chain& chain) {
  return TurnedAboutItsCentre(s, chain.longitude * 2 * kPi / 256, chain.z / 127.5 - 1,
                              std::pow(10.0, -9 + 3 * chain.angle / 255.0));
}

class PairsInChains : public ::testing::TestWithParam<Chain> {};

TEST_P(PairsInChains, UnionAndIntersectionWithTheNextCopyHoldOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr placed(kwNewBox(chain.size[0], chain.size[1], chain.size[2], 0));
  kwRotateSolid(placed.get(), 0, 0, 0);
  kwTranslateSolid(placed.get(), chain.move[0], chain.move[1], chain.move[2]);
  SolidPtr current(kwCopySolid(placed.get()));
  for (int step = 0; step < chain.unions; ++step) {
    SolidPtr other(HairTurned(current.get(), chain));
    CombinedSolids kept;
    ASSERT_TRUE(Combine(current.get(), other.get(), Op::kUnion, &kept)) << "step " << step;
    SolidMesh read;
    kwReadCombination(kept, &read);
    kwFreeSolid(current.s);
    current.s = kwSolidOfRead(read, KW_UNION);
    ASSERT_TRUE(current.get()) << "step " << step;
  }
  SolidPtr other(HairTurned(current.get(), chain));
  for (Op op : {Op::kUnion, Op::kIntersection}) {
    SCOPED_TRACE(op == Op::kUnion ? "union" : "intersection");
    CombinedSolids out;
    ASSERT_TRUE(Combine(current.get(), other.get(), op, &out));
    EXPECT_TRUE(ClosedByRecord(out));
    EXPECT_GT(CombinedVolume(out), 0);
    const auto shared = SharedPositions(out);
    EXPECT_TRUE(shared.empty()) << shared.size() << " positions, the first (" << std::get<0>(shared.front()) << ", "
                                << std::get<1>(shared.front()) << ", " << std::get<2>(shared.front()) << ")";
  }
}

// A solid that touches itself at a corner (two unit boxes on one corner,
// kept as the union left them: a record for each box there), united with a
// copy of the box it has there: the copy lies on that box, face on face, yet
// the two boxes of the solid still only touch, so the result keeps a record
// for each at that corner, and one record everywhere else.
TEST(PairsInChains, SolidTouchingItselfWithACopyOfOnePartKeepsTheTouch) {
  SolidPtr low(kwNewBox(1, 1, 1, 0)), high(kwNewBox(1, 1, 1, 0)), copy(kwNewBox(1, 1, 1, 0));
  kwTranslateSolid(high.get(), 1, 1, 1);
  kwTranslateSolid(copy.get(), 1, 1, 1);
  CombinedSolids both;
  ASSERT_TRUE(Combine(low.get(), high.get(), Op::kUnion, &both));
  ASSERT_EQ(SharedPositions(both), std::vector<Position>{Position(1, 1, 1)});
  SolidPtr touching(SolidAsItStands(both));
  for (const bool copyFirst : {false, true}) {
    SCOPED_TRACE(copyFirst ? "copy first" : "copy second");
    CombinedSolids out;
    ASSERT_TRUE(copyFirst ? Combine(copy.get(), touching.get(), Op::kUnion, &out)
                          : Combine(touching.get(), copy.get(), Op::kUnion, &out));
    EXPECT_TRUE(ClosedByRecord(out));
    EXPECT_NEAR(CombinedVolume(out), 2, 1e-12);
    EXPECT_EQ(SharedPositions(out), std::vector<Position>{Position(1, 1, 1)});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PairsInChains,
    ::testing::Values(
        // A flat box united four times with its copy turned by 1.7e-8 about
        // a slanting axis: the fifth copy's corner rounds onto a corner of
        // the slivers' set, its faces there onto theirs, and the
        // intersection kept a fan of the set alone beside the fan they share.
        Chain{"FlatBoxUnitedFourTimesWithItsTurnedCopy", {1.03125, 1, 0.25}, {0.25, -1, -0.625}, 105, 105, 105, 4}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace
