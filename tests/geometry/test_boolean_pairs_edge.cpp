// Records at one position where a vertex of one operand lies exactly on the
// inside of an edge of the other (no vertex of the other there) and the two
// solids overlap about it. A chain of unions, intersections and differences
// of a unit box with small boxes and with copies of itself turned by a hair
// leaves a vertex of the result exactly on an edge of its copy turned by a
// hair, with sheets of the copy passing through the same position; the exact
// intersection is one sheet there, so where the rounding pinches it the
// parts must be apart by position as they are by topology. Solids that only
// touch there (an octahedron's vertex on a box's edge) keep one position for
// both parts (tests/geometry/test_boolean_record_pairs.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// A box placed on the coarse grid of the fuzz chains.
Solid* BoxAt(double sx, double sy, double sz, double x, double y, double z) {
  Solid* s = kwNewBox(sx, sy, sz, 0);
  kwRotateSolid(s, 0, 0, 0);
  kwTranslateSolid(s, x, y, z);
  return s;
}

// A step's second operand: a small box, the first solid, the result so far,
// or a copy whose turns add up (each turned again from the last).
enum class Other { kSmallBox, kTallBox, kFirstTurned, kCurrentTurned, kTurnedAgain };
struct Step {
  Other other;
  Hair hair;
  ChainOp kept;
};
struct Chain {
  const char* name;
  std::vector<Step> steps;  // the union and intersection of the last are checked
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

class PairsOnEdge : public ::testing::TestWithParam<Chain> {};

TEST_P(PairsOnEdge, UnionAndIntersectionWithAHairTurnedCopyHoldOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr first(BoxAt(1, 1, 1, 0, -1, -1));
  TurnedAgainAndAgain turning(first.get());
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(first.get()), chain.steps.size(),
      [&](size_t i, const Solid* current) -> Solid* {
        const Step& step = chain.steps[i];
        switch (step.other) {
          case Other::kSmallBox: return BoxAt(0.25, 0.25, 0.25, 0.375, 0.375, -1);
          case Other::kTallBox: return BoxAt(0.25, 0.25, 0.3125, -1, -1, -0.375);
          case Other::kFirstTurned: return HairTurned(first.get(), step.hair);
          case Other::kCurrentTurned: return HairTurned(current, step.hair);
          default: return turning.Next(step.hair);
        }
      },
      [&](size_t i) { return chain.steps[i].kept; }, Checked::kIntersectionMayBeEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PairsOnEdge,
    ::testing::Values(
        // The last intersection: a vertex of the result lies exactly on an
        // edge of its copy turned by the least hair, where the copy's faces
        // cross the result's.
        Chain{"BoxWithSmallBoxesAndTurnedCopies",
              {{Other::kTurnedAgain, {0, 0, 107}, ChainOp::kUnion},
               {Other::kFirstTurned, {47, 99, 0}, ChainOp::kIntersection},
               {Other::kSmallBox, {}, ChainOp::kUnion},
               {Other::kCurrentTurned, {0, 0, 0}, ChainOp::kUnion},
               {Other::kTurnedAgain, {0, 0, 99}, ChainOp::kIntersection},
               {Other::kCurrentTurned, {0, 96, 96}, ChainOp::kDifference},
               {Other::kTallBox, {}, ChainOp::kUnion},
               {Other::kFirstTurned, {47, 99, 0}, ChainOp::kIntersection},
               {Other::kSmallBox, {}, ChainOp::kUnion},
               {Other::kCurrentTurned, {0, 0, 0}, ChainOp::kUnion},
               {Other::kCurrentTurned, {0, 0, 0}, ChainOp::kDifference}}}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace
