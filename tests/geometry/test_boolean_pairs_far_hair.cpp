// Records at one position far from the origin (about 4.7e6 from it), where
// a result is united with its own copy turned by a hair about an upright
// axis. The turn moves a vertex of the result by one unit in the last place,
// so the copy's vertex lies a rounding beside it: neither lies exactly on a
// face plane of the other solid, and the exact union is one sheet about
// each. The snap makes the two one and the simplification parts the fans
// there, giving one of them a copy of the point to move apart. A later
// round's collapse of thin faces folds that copy's fan into a pillow of no
// area (three faces in one plane whose far corners lie on one line), which
// no move of the copy opens: it stayed at the vertex's position, and a
// reader matching vertices by position found two records there. The pillow
// goes and the face across its long side is cut at its middle point.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// The site: 10^(3 + 4 * 234 / 255) from the origin along -x, +y and -z.
double Site() { return std::pow(10.0, 3 + 4 * 234 / 255.0); }

// An upright cone placed as the booleans' fuzz chains place it: moved on
// the 1/8 steps, then to the site.
Solid* FarCone(double height, double radius, double x, double y, double z) {
  Solid* s = kwNewCone(height, radius, 7);
  kwRotateSolid(s, 0, 0, 0);
  kwTranslateSolid(s, x, y, z);
  kwTranslateSolid(s, -Site(), Site(), -Site());
  return s;
}

// The second operand of a step: the first cone turned by a hair, the copy
// turned before turned again, the result so far turned by a hair, or a
// second, narrow cone.
enum class Other { kFirstTurned, kTurnedAgain, kCurrentTurned, kNarrowCone };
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

class FarHairRecordPairs : public ::testing::TestWithParam<Chain> {};

TEST_P(FarHairRecordPairs, UnionAndIntersectionWithAHairTurnedCopyHoldOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr first(FarCone(0.25 + 237 / 128.0, (0.25 + 191 / 128.0) / 2, -1, -0.75, -0.625));
  TurnedAgainAndAgain turning(first.get());
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(first.get()), chain.steps.size(),
      [&](size_t i, const Solid* current) {
        const Step& step = chain.steps[i];
        switch (step.other) {
          case Other::kFirstTurned: return HairTurned(first.get(), step.hair);
          case Other::kTurnedAgain: return turning.Next(step.hair);
          case Other::kCurrentTurned: return HairTurned(current, step.hair);
          default: return FarCone(0.25 + 96 / 128.0, 0.25 / 2, -1, -1, 0.5);
        }
      },
      [&](size_t i) { return chain.steps[i].kept; }, Checked::kIntersectionMayBeEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, FarHairRecordPairs,
    ::testing::Values(
        // The cone minus its copy turned by a hair, united with its own
        // copy turned by a hair and with a narrow cone above it, its
        // intersection with the first cone turned by a hair kept, then
        // united with its own copy turned about an upright axis: a point an
        // earlier step made on the cone's side and its copy lie a unit
        // apart, and the copy of the point the simplification parted there
        // was left in a pillow of no area.
        Chain{"ConeSliversWithANarrowConeThenWithTheirUprightTurnedCopy",
              {{Other::kTurnedAgain, {0, 14, 114}, ChainOp::kDifference},
               {Other::kCurrentTurned, {144, 243, 53}, ChainOp::kUnion},
               {Other::kNarrowCone, {0, 0, 0}, ChainOp::kUnion},
               {Other::kFirstTurned, {95, 3, 14}, ChainOp::kIntersection},
               {Other::kCurrentTurned, {0, 0, 22}, ChainOp::kUnion}}}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace
