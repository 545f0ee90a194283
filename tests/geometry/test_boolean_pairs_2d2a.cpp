// Records at one position in the union of a chain's result with its own copy
// turned by a hair: boxes on the coarse grid united, intersected and cut by
// copies of themselves turned by a hair, then the result united with its
// own copy turned once more about nearly the axis of an earlier turn. The
// copy's turn brings one of its vertical edges exactly onto an edge of the
// result (both ends at one position), where the result is a notch cut by
// that earlier turn and the copy a box corner filling it: on either side
// of the edge a face of each solid lies on a face of the other within a
// fraction of a unit, facing the other way. At the upper end a far corner
// of one face lies clear inside the other's angle, so the faces were taken
// as lying on each other and the copy's corner there drew apart; at the
// lower end both faces are square to the edge and their far corners lie on
// the angle's sides, so it was taken as a touch and kept two records at one
// position.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// A box placed as the fuzz chains place one on the coarse grid, square to
// the axes.
struct Box {
  double size[3];
  double at[3];
  int turns = 0;  // about the z axis, in 15 degrees
};
Solid* Placed(const Box& b) {
  Solid* s = kwNewBox(b.size[0], b.size[1], b.size[2], 0);
  kwRotateSolid(s, 0, 0, b.turns * kwPi / 12);
  kwTranslateSolid(s, b.at[0], b.at[1], b.at[2]);
  return s;
}

// A step's second operand: a new box, the first solid turned by a hair, the
// result so far turned by a hair, or a copy of the first solid whose turns
// add up.
enum class Other { kNew, kFirstTurned, kCurrentTurned, kTurnedAgain };
struct Step {
  Other other;
  Hair hair;
  Box placed;
  ChainOp kept;  // unused for the last step, whose union is checked
};

TEST(PairsOfBoxesTurnedByAHair, UnionWithTheLastTurnedCopyHoldsOneRecordPerPosition) {
  const Box first{{1, 1, 0.5234375}, {0, -1, 0.25}};
  const std::vector<Step> steps = {
      {Other::kTurnedAgain, {0, 0, 107}, {}, ChainOp::kUnion},
      {Other::kFirstTurned, {47, 99, 0}, {}, ChainOp::kIntersection},
      {Other::kNew, {}, {{0.25, 0.7421875, 0.25}, {-1, -1, -1}, 17}, ChainOp::kUnion},
      {Other::kCurrentTurned, {0, 0, 0}, {}, ChainOp::kDifference},
      {Other::kNew, {}, {{0.7109375, 0.25, 0.25}, {-1, -1, -1}}, ChainOp::kUnion},
      {Other::kNew, {}, {{0.25, 0.25, 0.25}, {0, -1, 0.875}}, ChainOp::kUnion},
      {Other::kCurrentTurned, {0, 79, 185}, {}, ChainOp::kDifference},
      {Other::kCurrentTurned, {186, 0, 0}, {}, ChainOp::kUnion}};
  SolidPtr start(Placed(first));
  TurnedAgainAndAgain turning(start.get());
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(start.get()), steps.size(),
      [&](size_t i, const Solid* current) -> Solid* {
        const Step& step = steps[i];
        switch (step.other) {
          case Other::kNew: return Placed(step.placed);
          case Other::kFirstTurned: return HairTurned(start.get(), step.hair);
          case Other::kCurrentTurned: return HairTurned(current, step.hair);
          default: return turning.Next(step.hair);
        }
      },
      [&](size_t i) { return steps[i].kept; }, Checked::kUnionOnly);
}

}  // namespace
