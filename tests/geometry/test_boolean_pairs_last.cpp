// Records at one position in the union and intersection of a sphere's
// slivers with their own copy turned by a hair: a sphere minus a box, then
// combined again and again with its hair-turned copies, as a fuzz chain
// builds it, whose last step's union left two records at one position where
// the exact result is one sheet. The rows end at the step that showed each
// fault:
// - the copy of a vertex of the first operand parted from it at a pinch of
//   the rounding, whose fan there is a spike narrower than a unit in the last
//   place (needles whose long edge runs within 1e-16 of the copy): every
//   step to a neighbouring double into its part turned a needle over, so the
//   copy kept the vertex's position;
// - a crossing of an edge of the copy with a face of the first operand,
//   rounded onto a vertex of the first operand that is neither an end of
//   that edge nor a corner of that face (a vertex of a sliver a rounding
//   beside the face): made one with the vertex by the snap, it was taken as
//   the other solid lying at the vertex's very position, a touch, and the
//   fans there were not parted.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// The first solid as the fuzz chain reads it: a sphere of diameter
// 0.25 + 152 / 128, turned by 152 / 256 of a full turn about x and y, moved
// by byte offsets of 1/97.
Solid* FirstSphere() {
  Solid* s = kwNewSphere((0.25 + 152 / 128.0) / 2, 8, 6);
  kwRotateSolid(s, 152 * 2 * kwPi / 256, 152 * 2 * kwPi / 256, 0);
  kwTranslateSolid(s, -128 / 97.0, -128 / 97.0, (194 - 128) / 97.0);
  return s;
}

// The box the first step cuts away: axis-aligned, moved by 1 along each axis.
Solid* CuttingBox() {
  const double size = 0.25 + 152 / 128.0;
  Solid* s = kwNewBox(size, size, size, 0);
  kwTranslateSolid(s, 1, 1, 1);
  return s;
}

enum class Other { kBox, kCurrentTurned, kTurnedAgain };
struct Step {
  Other other;
  Hair hair;
  ChainOp kept;  // unused for the last step, whose union and intersection are checked
};
// The chain's steps; a row takes the first `steps` of them.
const std::vector<Step> kChain = {
    {Other::kBox, {}, ChainOp::kDifference},
    {Other::kCurrentTurned, {255, 255, 255}, ChainOp::kDifference},
    {Other::kTurnedAgain, {255, 255, 255}, ChainOp::kUnion},
    {Other::kTurnedAgain, {0, 194, 194}, ChainOp::kUnion},
    {Other::kTurnedAgain, {96, 194, 194}, ChainOp::kIntersection},
    {Other::kTurnedAgain, {96, 152, 152}, ChainOp::kIntersection},
    {Other::kCurrentTurned, {152, 152, 152}, ChainOp::kDifference},
    {Other::kCurrentTurned, {152, 152, 152}, ChainOp::kDifference},
    {Other::kCurrentTurned, {152, 152, 152}, ChainOp::kDifference},
};

struct Row {
  const char* name;
  size_t steps;
};
void PrintTo(const Row& r, std::ostream* out) { *out << r.name; }

class PairsInSphereSliverChain : public ::testing::TestWithParam<Row> {};

TEST_P(PairsInSphereSliverChain, UnionAndIntersectionWithAHairTurnedCopyHoldOneRecordPerPosition) {
  SolidPtr first(FirstSphere());
  TurnedAgainAndAgain turning(first.get());
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(first.get()), GetParam().steps,
      [&](size_t i, const Solid* current) -> Solid* {
        const Step& step = kChain[i];
        switch (step.other) {
          case Other::kBox: return CuttingBox();
          case Other::kCurrentTurned: return HairTurned(current, step.hair);
          default: return turning.Next(step.hair);
        }
      },
      [&](size_t i) { return kChain[i].kept; }, Checked::kIntersectionMayBeEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PairsInSphereSliverChain,
    ::testing::Values(
        // The copy of the body's vertex whose spike is narrower than a step.
        Row{"SpikeNarrowerThanAStep", 8},
        // The crossing rounded onto a vertex of neither its edge nor its face.
        Row{"CrossingRoundedOntoAVertexOfNeitherEdgeNorFace", 9}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
