// Records at one position in results whose exact surface is a manifold. A
// solid combined with its own copy turned by a hair meets that copy only
// where the turn leaves it in place, and there the two surfaces are graphs
// over one plane, so their union and their intersection are manifolds: a
// reader matching vertices by position (STL, IFC) must find each position
// held by one vertex record. Where the rounding pinches such a result at a
// vertex of an operand (the other surface passing a rounding from it), the
// parts it keeps apart by topology must be apart by position too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

struct Turn {
  double longitude, z, angle;
};
// A turn by a hair on the steps of the booleans' fuzz chains: the axis at
// `longitude` 256ths of a full turn and height `z` / 127.5 - 1, the angle
// 10^(-9 + 3 `angle` / 255) radians.
Turn HairTurn(int longitude, int z, int angle) {
  return {longitude * 2 * kwPi / 256, z / 127.5 - 1, std::pow(10.0, -9 + 3 * angle / 255.0)};
}
// A step: the result so far combined with its own copy turned by a hair,
// keeping `kept`.
struct Step {
  Turn turn;
  ChainOp kept;
};
struct Chain {
  const char* name;
  double size[3];
  double move[3];
  std::vector<Step> steps;  // the last step's union and intersection are checked
  bool unionOnly = false;   // the intersection may be empty: slivers a hair wide turned by as much
  // The box placed as the fuzz chains place it (turned by nothing, then
  // copied) and each result handed on as the operations hand it on (read,
  // its points numbered as they number them, and made a solid), not as it
  // stands: the order of the points decides the ties of the exact signs.
  bool handedOn = false;
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

class RecordPairs : public ::testing::TestWithParam<Chain> {};

TEST_P(RecordPairs, UnionAndIntersectionWithAHairTurnedCopyHoldOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr current(kwNewBox(chain.size[0], chain.size[1], chain.size[2], 0));
  if (chain.handedOn) kwRotateSolid(current.get(), 0, 0, 0);
  kwTranslateSolid(current.get(), chain.move[0], chain.move[1], chain.move[2]);
  if (chain.handedOn) {
    Solid* copy = kwCopySolid(current.get());
    kwFreeSolid(current.s);
    current.s = copy;
  }
  for (size_t i = 0; i < chain.steps.size(); ++i) {
    const Turn& turn = chain.steps[i].turn;
    SolidPtr other(TurnedAboutItsCentre(current.get(), turn.longitude, turn.z, turn.angle));
    if (i + 1 == chain.steps.size())
      ExpectOneRecordPerPosition(current.get(), other.get(), chain.unionOnly ? Checked::kUnionOnly : Checked::kBoth);
    CombinedSolids kept;
    ASSERT_TRUE(CombineAs(current.get(), other.get(), chain.steps[i].kept, &kept)) << "step " << i;
    kwFreeSolid(current.s);
    current.s = chain.handedOn ? HandedOn(kept, chain.steps[i].kept) : SolidAsItStands(kept);
    ASSERT_TRUE(current.get()) << "step " << i;
  }
}

// Operands that really touch: a unit box and another on a corner or along
// an edge, and a unit box and an octahedron whose vertex lies on the inside
// of the box's edge (in either order). Their union is pinched there by the
// operands themselves, the other surface passing through the very position
// of the vertex, so each part keeps a record of its own at that position
// (none is moved apart; where the exact signs leave the box's edge whole
// past the vertex, the vertex keeps its one record there), and every other
// position holds one record.
Solid* BoxAt(double x, double y, double z) {
  Solid* s = kwNewBox(1, 1, 1, 0);
  kwTranslateSolid(s, x, y, z);
  return s;
}
Solid* OctahedronOnTheBoxEdge() {
  Solid* s = kwNewOctahedron(1);  // vertices at 1 along each axis either way
  kwTranslateSolid(s, 2, 0.5, 1);
  return s;
}

TEST(RecordPairs, OperandsTouchingAtAVertexKeepTheirRecordsAtOnePosition) {
  struct Row {
    const char* name;
    Solid* (*other)();
    bool otherFirst;
    std::vector<std::pair<Position, size_t>> touching;  // with the records there
  };
  const Row rows[] = {
      {"box on a corner", [] { return BoxAt(1, 1, 1); }, false, {{{1, 1, 1}, 2}}},
      {"box along an edge", [] { return BoxAt(1, 1, 0); }, false, {{{1, 1, 0}, 2}, {{1, 1, 1}, 2}}},
      {"octahedron's vertex on the box's edge", OctahedronOnTheBoxEdge, false, {{{1, 0.5, 1}, 2}}},
      {"box's edge through the octahedron's vertex", OctahedronOnTheBoxEdge, true, {{{1, 0.5, 1}, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SolidPtr box(BoxAt(0, 0, 0)), other(row.other());
    CombinedSolids out;
    ASSERT_TRUE(row.otherFirst ? CombineAs(other.get(), box.get(), ChainOp::kUnion, &out)
                               : CombineAs(box.get(), other.get(), ChainOp::kUnion, &out));
    EXPECT_TRUE(ClosedByRecord(out));
    EXPECT_NEAR(CombinedVolume(out), kwSolidVolume(box.get()) + kwSolidVolume(other.get()), 1e-12);
    const auto at = RecordsByPosition(out);
    for (const auto& [p, records] : row.touching) {
      const auto here = at.find(p);
      ASSERT_NE(here, at.end());
      EXPECT_EQ(here->second.size(), records);
    }
    for (const auto& [position, records] : at) {
      if (std::any_of(row.touching.begin(), row.touching.end(), [&](const auto& t) { return t.first == position; }))
        continue;
      EXPECT_EQ(records.size(), 1u) << "at (" << std::get<0>(position) << " " << std::get<1>(position) << " "
                                    << std::get<2>(position) << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, RecordPairs,
    ::testing::Values(
        // A unit cube united with its copy turned about the upright axis,
        // that minus its copy turned 1.1e-7 about a slanting axis, then with
        // its copy turned 1e-9 about the upright axis again: the union
        // pinched a vertex of the slivers' set where the copy's surface
        // passes a rounding from it.
        Chain{"CubeUnitedThenSliversOfIt",
              {1, 1, 1},
              {0, 0, -1},
              {{{47 * 2 * kwPi / 256, -1, 1e-9}, ChainOp::kUnion},
               {{0, 82 / 127.5 - 1, std::pow(10.0, -9 + 3 * 174 / 255.0)}, ChainOp::kDifference},
               {{0, -1, 1e-9}, ChainOp::kDifference}}},
        // A cube minus its own copy turned by a hair, again and again: the
        // slivers left lie along one another, so that its union with the
        // last copy has an edge used four times each way, by one part
        // meeting itself there, and the slits that open the part along it
        // put their points in one place.
        Chain{"CubeMinusThreeCopiesTurnedByAHair",
              {1, 1, 1},
              {-0.375, 1, 0.75},
              {{HairTurn(66, 96, 96), ChainOp::kDifference},
               {HairTurn(18, 0, 0), ChainOp::kDifference},
               {HairTurn(118, 8, 8), ChainOp::kDifference},
               {HairTurn(49, 0, 0), ChainOp::kDifference}},
              true},
        // A cube minus its copy turned by a hair about the upright axis,
        // then with its own copy turned about an axis beside it: a flat
        // fold the simplification takes away leaves an edge along the
        // cube's side used twice each way, and the later repair parts the
        // fans about its ends there.
        // A small cube minus its copy turned by a hair about a slanting
        // axis, then with its own copy turned alike: a crossing of an edge
        // of one with a face of the other rounds onto the position of a
        // corner of the face though exactly it lies apart from it, and the
        // union, pinched there by the rounding alone, is parted there.
        Chain{"SmallCubeMinusItsCopyThenWithItsOwnCopy",
              {0.25, 0.25, 0.25},
              {-0.625, -0.625, -0.625},
              {{HairTurn(122, 122, 122), ChainOp::kDifference}, {HairTurn(122, 122, 122), ChainOp::kDifference}},
              true},
        // A cube minus its copy turned by a hair, then with its own copy
        // turned about the same axis by less: a corner of the copy lies
        // exactly in the plane of a face of the slivers, inside it, its
        // edges on both sides, so the surfaces cross at the corner and only
        // the motion of the exact signs puts the crossings there apart from
        // it; the union, pinched there by the snap, is parted there.
        Chain{"CubeMinusItsCopyThenWithItsCopyTurnedLess",
              {1, 1, 1},
              {-0.375, 1, 0.75},
              {{HairTurn(66, 96, 99), ChainOp::kDifference}, {HairTurn(66, 96, 68), ChainOp::kDifference}},
              true,
              true},
        Chain{"CubeMinusItsCopyThenWithItsOwnCopy",
              {1, 1, 1},
              {-1, -1, 0.75},
              {{HairTurn(0, 0, 0), ChainOp::kDifference}, {HairTurn(251, 0, 8), ChainOp::kDifference}},
              true}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace
