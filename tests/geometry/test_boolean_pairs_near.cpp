// Records at one position where a vertex of the second operand lies at the
// very position of a vertex of the first and the two solids overlap about
// it: a solid with its own copy turned by a hair about an axis passing a
// hair from one of its vertices, which the turn leaves at the same doubles.
// The exact union is one sheet there (the two surfaces cross at the vertex),
// so where the rounding pinches it, the parts must be apart by position as
// they are by topology: a reader matching vertices by position (STL, IFC)
// finds each position held by one vertex record. Solids that only touch at a
// shared vertex (boxes meeting at a corner) keep one position for both
// parts (tests/geometry/test_boolean_record_pairs.cpp).
// Also, where the last step of the simplification moves the copies of a
// pinched point a few doubles into their own parts:
// - A copy whose fan holds a needle running from the copy far along one line
//   (the sliver's long edge): the needle's cross product read from its far
//   corner cancels to nothing in doubles, which made every move look like
//   turning the needle over, so the copy stayed where it was.
// - A copy searched for an operand vertex at its position (where the
//   operands may touch, and it stays) after other copies had moved: the
//   search ran over points sorted by their old positions.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// A step: the first solid (`ofFirst`) or the result so far turned by a
// hair, combined with the result so far, keeping `kept`. Each result is
// handed on as the operations hand it on: read, and made a solid of its
// kind (the order of its points decides the ties of the exact signs).
struct Step {
  bool ofFirst;
  Hair hair;
  ChainOp kept;
};
struct Chain {
  const char* name;
  std::function<Solid*()> first;
  std::vector<Step> steps;  // the union and intersection of the last are checked
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

// A unit box placed on the coarse grid of the fuzz chains.
Solid* UnitBoxAt(double x, double y, double z) {
  Solid* s = kwNewBox(1, 1, 1, 0);
  kwRotateSolid(s, 0, 0, 0);
  kwTranslateSolid(s, x, y, z);
  return s;
}

class PairsNear : public ::testing::TestWithParam<Chain> {};

TEST_P(PairsNear, UnionAndIntersectionWithAHairTurnedCopyHoldOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr first(chain.first());
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(first.get()), chain.steps.size(),
      [&](size_t i, const Solid* current) {
        return HairTurned(chain.steps[i].ofFirst ? first.get() : current, chain.steps[i].hair);
      },
      [&](size_t i) { return chain.steps[i].kept; }, Checked::kIntersectionMayBeEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PairsNear,
    ::testing::Values(
        // A unit box with its copy turned about a nearly upright axis, that
        // minus its copy turned 1e-9 about the upright axis, then with its
        // copy turned alike: a vertex of the slivers on the bottom face, a
        // hair from the axis, and its copy's lie at one position, the
        // copy's faces crossing the slivers' there.
        Chain{"BoxSliversWithTheirCopyTurnedUpright",
              [] { return UnitBoxAt(-0.375, 1, 0.75); },
              {{true, {247, 247, 148}, ChainOp::kIntersection},
               {false, {225, 0, 0}, ChainOp::kDifference},
               {false, {0, 0, 0}, ChainOp::kUnion}}},
        // The same box with its copy turned about a slanting axis, then
        // minus its copy turned about another twice: the last union meets
        // the slivers' vertex at one position on the box's top face.
        Chain{"BoxTwiceMinusItsCopyThenWithItsOwnCopy",
              [] { return UnitBoxAt(-0.375, 1, 0.75); },
              {{true, {118, 99, 104}, ChainOp::kIntersection},
               {false, {185, 185, 185}, ChainOp::kDifference},
               {false, {185, 185, 185}, ChainOp::kDifference}}},
        // A turned octagonal cylinder with its copy turned by a hair, then
        // minus its copy turned alike, twice.
        Chain{"CylinderTwiceMinusItsCopyThenWithItsOwnCopy",
              [] {
                Solid* s = kwNewCylinder(2.2421875, 2.2421875 / 2, 8);
                kwRotateSolid(s, 255 * 2 * kwPi / 256, 255 * 2 * kwPi / 256, 104 * 2 * kwPi / 256);
                kwTranslateSolid(s, -128 / 97.0, -128 / 97.0, -128 / 97.0);
                return s;
              },
              {{true, {156, 137, 154}, ChainOp::kIntersection},
               {false, {66, 96, 96}, ChainOp::kDifference},
               {false, {66, 96, 96}, ChainOp::kDifference}}},
        // A unit box at the origin's corner minus its copy turned by a hair
        // twice, then minus the box turned about another axis: the slivers
        // along the edge through the origin end in needles a few 1e-10
        // across, and the union with the next copy pinches a made point a
        // 1e-9 from the origin whose fan holds one of them.
        Chain{"BoxSliversAlongAnEdgeWithANeedleAtThePinch",
              [] { return UnitBoxAt(-1, -1, -1); },
              {{false, {66, 8, 96}, ChainOp::kDifference},
               {false, {251, 0, 8}, ChainOp::kDifference},
               {true, {61, 9, 0}, ChainOp::kDifference},
               {false, {0, 0, 0}, ChainOp::kIntersection}}}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

// A box, united with a small turned box apart from it, minus the box turned
// by a hair, then minus what is left turned by a hair twice, then united
// with that turned once more: the union parts several vertices of the
// slivers on the box's top, and their copies move apart one after another.
// The search for an operand vertex at a copy's position (where the operands
// may touch, and the copy stays) must see the positions as they are: the
// copies moved before it left the points sorted by position out of order,
// and a vertex a hair away fell inside the range found, so the copy at this
// position stayed on the vertex of the slivers it was parted from.
TEST(PairsNear, CopyMovesApartAfterOtherCopiesHaveMoved) {
  SolidPtr box(kwNewBox(1, 1, 1.609375, 0));
  kwRotateSolid(box.get(), 0, 0, 0);
  kwTranslateSolid(box.get(), 0.875, -0.875, -1);
  SolidPtr current(kwCopySolid(box.get()));
  const std::function<Solid*()> others[] = {
      [] {
        Solid* s = kwNewBox(0.265625, 0.25, 0.25, 0);
        kwRotateSolid(s, 0, 3 * kwPi / 12, 0);
        kwTranslateSolid(s, -1, -1, 0.375);
        return s;
      },
      [&] { return HairTurned(box.get(), {0, 8, 8}); },
      [&] { return HairTurned(current.get(), {0, 185, 75}); },
      [&] { return HairTurned(current.get(), {0, 8, 8}); }};
  const ChainOp kept[] = {ChainOp::kUnion, ChainOp::kDifference, ChainOp::kDifference, ChainOp::kDifference};
  for (size_t i = 0; i < std::size(others); ++i) {
    SolidPtr other(others[i]());
    CombinedSolids result;
    ASSERT_TRUE(CombineAs(current.get(), other.get(), kept[i], &result)) << "step " << i;
    kwFreeSolid(current.s);
    current.s = HandedOn(result, kept[i]);
    ASSERT_TRUE(current.get()) << "step " << i;
  }
  SolidPtr copy(HairTurned(current.get(), {0, 185, 75}));
  CombinedSolids out;
  ASSERT_TRUE(CombineAs(current.get(), copy.get(), ChainOp::kUnion, &out));
  EXPECT_TRUE(ClosedByRecord(out));
  const auto at = RecordsByPosition(out);
  const auto vertex = at.find({1.874999999927246, -0.4375002777840114, 0.60937499997293276});
  ASSERT_NE(vertex, at.end());
  EXPECT_EQ(vertex->second.size(), 1u);
}

}  // namespace
