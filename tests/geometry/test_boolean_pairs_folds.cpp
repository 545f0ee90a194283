// Records at one position where the simplification parts a fan it cannot
// move apart: a copy of a pinched vertex whose fan is a pocket of no area,
// three faces in one plane whose far corners lie exactly on one line, folded
// flat over one another. The pocket closes a face beside it whose edge has
// a corner of its neighbours lying on it (the corners of the faces on either
// side of that edge do not match). No move of the copy changes the volume of
// its part, so it stayed at the vertex's position, and a reader matching
// vertices by position (STL, IFC) found two records there although the
// exact union is one sheet. The pocket goes and the face beside it is cut
// at the corner on its edge: the same surface, one record per position.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// A step of a chain as the booleans' fuzz chains make it: a new solid, or
// the first solid or the result so far turned by a hair, combined with the
// result so far, keeping `kept`. Each result is handed on as the operations
// hand it on.
struct Step {
  std::function<Solid*(const Solid* first, const Solid* current)> other;
  ChainOp kept;
};
struct Chain {
  const char* name;
  std::function<Solid*()> first;
  std::vector<Step> steps;  // the union and intersection of the last are checked
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

Step FirstTurned(Hair hair, ChainOp kept) {
  return {[hair](const Solid* first, const Solid*) { return HairTurned(first, hair); }, kept};
}
Step CurrentTurned(Hair hair, ChainOp kept) {
  return {[hair](const Solid*, const Solid* current) { return HairTurned(current, hair); }, kept};
}

class PairsAtFolds : public ::testing::TestWithParam<Chain> {};

TEST_P(PairsAtFolds, UnionAndIntersectionWithAHairTurnedCopyHoldOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr first(chain.first());
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(first.get()), chain.steps.size(),
      [&](size_t i, const Solid* current) { return chain.steps[i].other(first.get(), current); },
      [&](size_t i) { return chain.steps[i].kept; }, Checked::kIntersectionMayBeEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PairsAtFolds,
    ::testing::Values(
        // A tall box, united with a small turned box apart from it, minus
        // the box turned by a hair, then minus what is left turned by a
        // hair twice, then united with that turned once more: on the box's
        // top the slivers' side face has a corner lying on the edge of the
        // face beside it, and the union left a copy of a slivers' vertex
        // whose fan folds flat over that edge.
        Chain{"TallBoxSliversFoldedFlatOverASideFace",
              [] {
                Solid* s = kwNewBox(1, 1, 1.609375, 0);
                kwRotateSolid(s, 0, 0, 0);
                kwTranslateSolid(s, 0.875, -0.875, -1);
                return s;
              },
              {{[](const Solid*, const Solid*) {
                  Solid* s = kwNewBox(0.265625, 0.25, 0.25, 0);
                  kwRotateSolid(s, 0, 3 * kwPi / 12, 0);
                  kwTranslateSolid(s, -1, -1, 0.375);
                  return s;
                },
                ChainOp::kUnion},
               FirstTurned({0, 8, 8}, ChainOp::kDifference),
               CurrentTurned({0, 185, 75}, ChainOp::kDifference),
               CurrentTurned({0, 8, 8}, ChainOp::kDifference),
               CurrentTurned({0, 185, 75}, ChainOp::kDifference)}}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace
