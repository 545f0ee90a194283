// Records at one position in the intersection of a solid with its own copy
// turned by a hair, where the solid is the slivers a box leaves when its
// hair-turned copies are taken away from it or added to it. The exact
// intersection is one sheet at every point of its surface there, so a fan
// the result keeps apart at one position was pinched by the rounding, and a
// reader matching vertices by position (STL, IFC) must find one vertex
// record per position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// A step's second operand: the result so far turned by a hair, or a copy of
// the first solid whose turns add up (each turned again from the last).
enum class Other { kCurrentTurned, kTurnedAgain };
struct Step {
  Other other;
  Hair hair;
  ChainOp kept;
};
// A box placed as the fuzz chains place it on the coarse grid: turned about
// the three axes (in twelfths of a half turn), then moved.
struct Chain {
  const char* name;
  double size[3];
  int turns[3];
  double move[3];
  std::vector<Step> steps;  // the union and intersection of the last are checked
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

class PairsInFuzzIntersections : public ::testing::TestWithParam<Chain> {};

TEST_P(PairsInFuzzIntersections, UnionAndIntersectionWithAHairTurnedCopyHoldOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr first(kwNewBox(chain.size[0], chain.size[1], chain.size[2], 0));
  kwRotateSolid(first.get(), chain.turns[0] * kwPi / 12, chain.turns[1] * kwPi / 12, chain.turns[2] * kwPi / 12);
  kwTranslateSolid(first.get(), chain.move[0], chain.move[1], chain.move[2]);
  TurnedAgainAndAgain turning(first.get());
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(first.get()), chain.steps.size(),
      [&](size_t i, const Solid* current) -> Solid* {
        const Step& step = chain.steps[i];
        if (step.other == Other::kCurrentTurned) return HairTurned(current, step.hair);
        return turning.Next(step.hair);
      },
      [&](size_t i) { return chain.steps[i].kept; }, Checked::kIntersectionMayBeEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PairsInFuzzIntersections,
    ::testing::Values(
        // A thin slanting box minus its copy turned by 1e-8, minus the
        // slivers' copy turned by 1.5e-7, then with that turned by 1e-9
        // about the upright axis through its centre.
        Chain{"SlantedBoxSliversWithUprightTurn",
              {0.25, 1.6953125, 1.6953125},
              {17, 18, 18},
              {0.125, -1, -1},
              {{Other::kCurrentTurned, {0, 0, 79}, ChainOp::kDifference},
               {Other::kCurrentTurned, {185, 185, 186}, ChainOp::kDifference},
               {Other::kCurrentTurned, {0, 0, 0}, ChainOp::kUnion}}},
        // An upright box minus its copy turned by 3e-9, the slivers united
        // with their copy turned by 1e-9, then with that turned by 3e-9 about
        // the first axis.
        Chain{"UprightBoxSliversUnitedThenTurnedAgain",
              {1, 1, 1.5078125},
              {0, 0, 0},
              {0.375, -1, -1},
              {{Other::kTurnedAgain, {42, 42, 42}, ChainOp::kDifference},
               {Other::kCurrentTurned, {99, 96, 0}, ChainOp::kUnion},
               {Other::kCurrentTurned, {42, 42, 42}, ChainOp::kUnion}}}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace
