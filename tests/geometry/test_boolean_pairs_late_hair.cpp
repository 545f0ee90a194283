// Records at one position in the union of a chain's result with its own copy
// turned by a hair, late in the chain: an octahedron, boxes and a sphere
// united and cut by their hair-turned copies leave slivers whose faces lie a
// hair's angle from one another. An edge of the last copy crosses a face of
// the slivers a rounding from a vertex that is neither an end of the edge
// nor a corner of the face, and the crossing rounds onto that vertex's very
// position while exactly it lies elsewhere (off the face's plane and off the
// edge's line there). Taken for a point of the other solid lying there, it
// told of operands touching at the vertex, and the two fans the snap had
// pinched there kept one position. Solids that really touch keep theirs
// (test_boolean_record_pairs.cpp).
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// A solid placed as the fuzz chains place one on the coarse grid, square to
// the axes: a box, a sphere of 8 by 6 faces or an octahedron, moved.
enum class Shape { kBox, kSphere, kOctahedron };
struct Placement {
  Shape shape;
  double size[3];  // a box's sides; a sphere's or octahedron's radius first
  double at[3];
};
Solid* Placed(const Placement& p) {
  Solid* s = p.shape == Shape::kBox      ? kwNewBox(p.size[0], p.size[1], p.size[2], 0)
             : p.shape == Shape::kSphere ? kwNewSphere(p.size[0], 8, 6)
                                         : kwNewOctahedron(p.size[0]);
  kwRotateSolid(s, 0, 0, 0);
  kwTranslateSolid(s, p.at[0], p.at[1], p.at[2]);
  return s;
}

// A step's second operand: a new solid, the result so far turned by a hair,
// or a copy of the first solid whose turns add up.
enum class Other { kNew, kCurrentTurned, kTurnedAgain };
struct Step {
  Other other;
  Hair hair;
  Placement placed;
  ChainOp kept;  // unused for the last step, whose union and intersection are checked
};
struct Chain {
  const char* name;
  Placement first;
  std::vector<Step> steps;
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

class PairsLateInAChain : public ::testing::TestWithParam<Chain> {};

TEST_P(PairsLateInAChain, UnionWithAHairTurnedCopyHoldsOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr first(Placed(chain.first));
  TurnedAgainAndAgain turning(first.get());
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(first.get()), chain.steps.size(),
      [&](size_t i, const Solid* current) -> Solid* {
        const Step& step = chain.steps[i];
        switch (step.other) {
          case Other::kNew: return Placed(step.placed);
          case Other::kCurrentTurned: return HairTurned(current, step.hair);
          default: return turning.Next(step.hair);
        }
      },
      [&](size_t i) { return chain.steps[i].kept; }, Checked::kIntersectionMayBeEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PairsLateInAChain,
    // The ninth step's copy is turned by 2.7e-8 about an axis lying nearly
    // flat: an edge on the top of its large box crosses a sliver's face
    // beside a corner of the slivers on that top, at (0.1875, 2.3671875,
    // -0.908), and rounds onto the corner.
    ::testing::Values(Chain{
        "OctahedronBoxesAndSpheresThenTheirTurnedCopy",
        {Shape::kOctahedron, {0.125}, {-1, 0.125, -1}},
        {{Other::kNew, {}, {Shape::kBox, {0.6015625, 0.25, 0.3125}, {1, -1, -1}}, ChainOp::kUnion},
         {Other::kCurrentTurned, {0, 0, 0}, {}, ChainOp::kIntersection},
         {Other::kTurnedAgain, {0, 8, 0}, {}, ChainOp::kUnion},
         {Other::kNew, {}, {Shape::kBox, {2.234375, 2.2421875, 0.25}, {-1, 0.125, -1}}, ChainOp::kUnion},
         {Other::kNew, {}, {Shape::kSphere, {0.6015625}, {-0.625, -0.625, -0.625}}, ChainOp::kUnion},
         {Other::kCurrentTurned, {255, 0, 96}, {}, ChainOp::kDifference},
         {Other::kNew, {}, {Shape::kSphere, {0.6015625}, {-0.625, -0.625, -0.625}}, ChainOp::kDifference},
         {Other::kCurrentTurned, {122, 122, 122}, {}, ChainOp::kDifference},
         {Other::kCurrentTurned, {122, 122, 122}, {}, ChainOp::kUnion}}}),
    [](const ::testing::TestParamInfo<Chain>& info) { return info.param.name; });

}  // namespace
