// Records at one position in the union of a chain of box slivers with its
// own copy turned by a hair: chains of differences and unions of small boxes
// and their hair-turned copies, as the fuzz chains build them, whose last
// union left two records at one position where the exact result is one
// sheet. The rows show two faults:
// - a vertex of the copy lying exactly in a part of the slivers rounded flat
//   (two faces back to back in one plane, both holding the vertex strictly
//   inside): its edges enter the slivers through the lower face and leave
//   through the upper one at the same point, but only the crossings with the
//   face entered were taken as the surfaces crossing there; those with the
//   face left told of solids touching, and the fans stayed pinched;
// - crossings a rounding apart made one point, whose own record went back
//   to where its fan's points were before the other copies left at the
//   merged position were decided: they were then compared with the moved
//   record, found neither at the point nor from elsewhere, and two of them
//   kept one position.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// A box placed as the fuzz chains place one on the coarse grid: turned by
// whole multiples of 15 degrees about each axis, then moved.
struct Box {
  double size[3];
  int turns[3];  // fifteen degrees each
  double at[3];
};
Solid* Placed(const Box& b) {
  Solid* s = kwNewBox(b.size[0], b.size[1], b.size[2], 0);
  kwRotateSolid(s, b.turns[0] * kwPi / 12, b.turns[1] * kwPi / 12, b.turns[2] * kwPi / 12);
  kwTranslateSolid(s, b.at[0], b.at[1], b.at[2]);
  return s;
}

// A step's second operand: a new box, the first solid turned by a hair, the
// result so far turned by a hair, or a copy whose turns add up.
enum class Other { kNewBox, kFirstTurned, kCurrentTurned, kTurnedAgain };
struct Step {
  Other other;
  Hair hair;
  Box box;
  ChainOp kept;  // unused for the last step, whose union and intersection are checked
};
struct Chain {
  const char* name;
  Box first;
  std::vector<Step> steps;
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

class PairsInFuzzUnions : public ::testing::TestWithParam<Chain> {};

TEST_P(PairsInFuzzUnions, UnionAndIntersectionWithAHairTurnedCopyHoldOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr first(Placed(chain.first));
  TurnedAgainAndAgain turning(first.get());
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(first.get()), chain.steps.size(),
      [&](size_t i, const Solid* current) -> Solid* {
        const Step& step = chain.steps[i];
        switch (step.other) {
          case Other::kNewBox: return Placed(step.box);
          case Other::kFirstTurned: return HairTurned(first.get(), step.hair);
          case Other::kCurrentTurned: return HairTurned(current, step.hair);
          default: return turning.Next(step.hair);
        }
      },
      [&](size_t i) { return chain.steps[i].kept; }, Checked::kIntersectionMayBeEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PairsInFuzzUnions,
    ::testing::Values(
        // The slivers of a small box minus its hair-turned copy, with a box
        // apart, minus their copy turned about a level axis: a part of the
        // slivers on the plane z = -1 is flat in doubles, and the last copy
        // leaves a vertex exactly on that plane, inside both faces there.
        Chain{"VertexOfTheCopyInsideAFlatPartOfTheSlivers",
              {{0.25, 0.25, 0.25}, {0, 0, 0}, {-1, -0.875, -1}},
              {{Other::kFirstTurned, {182, 182, 182}, {}, ChainOp::kDifference},
               {Other::kNewBox, {}, {{0.25, 0.25, 0.25}, {0, 0, 0}, {0.375, -1, 0}}, ChainOp::kUnion},
               {Other::kCurrentTurned, {1, 0, 8}, {}, ChainOp::kDifference},
               {Other::kCurrentTurned, {29, 0, 0}, {}, ChainOp::kUnion}}},
        // A unit box minus its hair-turned copy, united with a large turned
        // box and then with copies of itself turned by a hair: two edges of
        // a copy's sliver cross a face of the result within a rounding of
        // each other, and the merge made the crossings one point whose own
        // record went back where the other crossing lay.
        Chain{"CrossingsMadeOneWhoseOwnRecordGoesBack",
              {{1, 1, 1}, {0, 0, 0}, {-0.125, 0, -1}},
              {{Other::kTurnedAgain, {8, 0, 0}, {}, ChainOp::kDifference},
               {Other::kNewBox, {}, {{2.2421875, 2.2421875, 2.2421875}, {18, 18, 18}, {-1, -1, 0}}, ChainOp::kUnion},
               {Other::kCurrentTurned, {42, 42, 235}, {}, ChainOp::kUnion},
               {Other::kCurrentTurned, {8, 8, 8}, {}, ChainOp::kUnion},
               {Other::kCurrentTurned, {0, 0, 185}, {}, ChainOp::kUnion}}}),
    [](const ::testing::TestParamInfo<Chain>& info) { return info.param.name; });

}  // namespace
