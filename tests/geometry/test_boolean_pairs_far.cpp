// Records at one position far from the origin (a site about 4.7e6 from it).
// A cone minus, or with, its copy turned by a hair, then united with its own
// copy turned by a hair: the turn moves a vertex near its axis by a unit or
// two in the last place, so the copy's vertex lies a rounding from the
// vertex it copies, and the merge within the rounding makes the two one.
// Some fans about the point kept then mix faces of both, and those that
// cannot go back to a place of their own stay at its position beside the
// fans that came from the point alone. The exact union is a manifold there
// (the two vertices lie apart, nothing lies at the very position of
// either), so a reader matching vertices by position must find each
// position held by one vertex record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// The site: 10^(3 + 4 * 234 / 255) from the origin along -x and +y.
double Site() { return std::pow(10.0, 3 + 4 * 234 / 255.0); }

// A solid placed as the booleans' fuzz chains place it: turned, moved, then
// moved to the site.
Solid* Placed(Solid* s, const double (&angle)[3], const double (&move)[3]) {
  kwRotateSolid(s, angle[0], angle[1], angle[2]);
  kwTranslateSolid(s, move[0], move[1], move[2]);
  kwTranslateSolid(s, -Site(), Site(), 0);
  return s;
}

// The upright cone every chain starts from, 2.1 high and 0.87 wide at its
// base, its base at z = -0.75.
Solid* FarCone() {
  return Placed(kwNewCone(0.25 + 237 / 128.0, (0.25 + 191 / 128.0) / 2, 7), {0, 0, 0}, {-1, -1, -0.75});
}

// A box turned on the 15 degree steps and moved on the 1/8 steps.
Solid* FarBox() {
  return Placed(kwNewBox(0.25 + 70 / 128.0, 0.25 + 95 / 128.0, 0.25 + 3 / 128.0, 0),
                {14 * kwPi / 12, 17 * kwPi / 12, 3 * kwPi / 12}, {-5 / 8.0, 4 / 8.0, 2 / 8.0});
}

// The second operand of a step: the first cone turned by a hair, the result
// so far turned by a hair, or the box.
enum class Other { kFirstTurned, kCurrentTurned, kBox };
struct Step {
  Other other;
  Hair hair;
  ChainOp kept;
};
struct Chain {
  const char* name;
  std::vector<Step> steps;  // the last step's union and intersection are checked
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

class FarRecordPairs : public ::testing::TestWithParam<Chain> {};

TEST_P(FarRecordPairs, UnionAndIntersectionWithAHairTurnedCopyHoldOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr first(FarCone());
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(first.get()), chain.steps.size(),
      [&](size_t i, const Solid* current) {
        const Step& step = chain.steps[i];
        return step.other == Other::kBox           ? FarBox()
               : step.other == Other::kFirstTurned ? HairTurned(first.get(), step.hair)
                                                   : HairTurned(current, step.hair);
      },
      [&](size_t i) { return chain.steps[i].kept; }, Checked::kIntersectionMayBeEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, FarRecordPairs,
    ::testing::Values(
        // The cone minus its copy turned by a hair, united with another such
        // copy, then with its own copy: the copy's vertex a unit from the
        // cone's own on its side, made one with it, leaves a fan of faces of
        // the vertex alone beside one that mixes faces of both.
        Chain{"ConeMinusItsCopyWithAnotherThenWithItsOwnCopy",
              {{Other::kFirstTurned, {41, 171, 95}, ChainOp::kDifference},
               {Other::kFirstTurned, {14, 3, 231}, ChainOp::kUnion},
               {Other::kCurrentTurned, {99, 104, 64}, ChainOp::kUnion}}},
        // The cone with its copy turned by a hair, minus another such copy,
        // then with its own copy: on the rim of the base, one fan went back
        // to the place of the crossing it came from, and the two left at
        // the vertex's position mix faces of both.
        Chain{"ConeWithItsCopyMinusAnotherThenWithItsOwnCopy",
              {{Other::kFirstTurned, {216, 99, 104}, ChainOp::kUnion},
               {Other::kFirstTurned, {136, 38, 0}, ChainOp::kDifference},
               {Other::kCurrentTurned, {231, 99, 104}, ChainOp::kUnion}}},
        // The cone with its own copy, minus a copy of the cone, with a box
        // turned on the coarse steps, then with its own copy: two fans about
        // a vertex of the rim both mix faces of the vertex and of its copy,
        // and neither can go back to the copy's place.
        Chain{"ConeWithItsCopyMinusACopyWithABoxThenWithItsOwnCopy",
              {{Other::kCurrentTurned, {104, 64, 237}, ChainOp::kUnion},
               {Other::kFirstTurned, {136, 38, 0}, ChainOp::kDifference},
               {Other::kBox, {0, 0, 0}, ChainOp::kUnion},
               {Other::kCurrentTurned, {99, 104, 64}, ChainOp::kUnion}}}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace
