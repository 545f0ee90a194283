// Records at one position where a solid and its own copy turned by a hair
// lie on each other: the turn rounds a corner of the copy onto the very
// position of a corner of the solid, and faces about that corner onto faces
// of the solid facing the same way. The two solids overlap there, they do
// not merely touch at the corner, so a fan the result keeps apart at that
// position was pinched by the operation, and a reader matching vertices by
// position (STL, IFC) must find one vertex record per position. Solids that
// really touch at a corner keep their records at one position
// (test_boolean_record_pairs.cpp).
#include <gtest/gtest.h>

#include <vector>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// A chain as the booleans' fuzz chains make it: a box placed on the coarse
// grid, then again and again united with its own copy turned by `hair`, each
// result handed on as the operations hand it on. After `unions` steps the
// union and the intersection with one more such copy are checked.
struct Chain {
  const char* name;
  double size[3];
  double move[3];
  Hair hair;
  int unions;
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.name; }

class PairsInChains : public ::testing::TestWithParam<Chain> {};

TEST_P(PairsInChains, UnionAndIntersectionWithTheNextCopyHoldOneRecordPerPosition) {
  const Chain& chain = GetParam();
  SolidPtr placed(kwNewBox(chain.size[0], chain.size[1], chain.size[2], 0));
  kwRotateSolid(placed.get(), 0, 0, 0);
  kwTranslateSolid(placed.get(), chain.move[0], chain.move[1], chain.move[2]);
  SolidPtr current(kwCopySolid(placed.get()));
  for (int step = 0; step < chain.unions; ++step) {
    SolidPtr other(HairTurned(current.get(), chain.hair));
    CombinedSolids kept;
    ASSERT_TRUE(CombineAs(current.get(), other.get(), ChainOp::kUnion, &kept)) << "step " << step;
    kwFreeSolid(current.s);
    current.s = HandedOn(kept, ChainOp::kUnion);
    ASSERT_TRUE(current.get()) << "step " << step;
  }
  SolidPtr other(HairTurned(current.get(), chain.hair));
  ExpectOneRecordPerPosition(current.get(), other.get(), Checked::kBoth);
}

// A solid that touches itself at a corner (two unit boxes on one corner,
// kept as the union left them: a record for each box there), united with a
// copy of the box it has there: the copy lies on that box, face on face, yet
// the two boxes of the solid still only touch, so the result keeps a record
// for each at that corner, and one record everywhere else.
TEST(PairsInChains, SolidTouchingItselfWithACopyOfOnePartKeepsTheTouch) {
  SolidPtr low(kwNewBox(1, 1, 1, 0)), high(kwNewBox(1, 1, 1, 0)), copy(kwNewBox(1, 1, 1, 0));
  kwTranslateSolid(high.get(), 1, 1, 1);
  kwTranslateSolid(copy.get(), 1, 1, 1);
  CombinedSolids both;
  ASSERT_TRUE(CombineAs(low.get(), high.get(), ChainOp::kUnion, &both));
  ASSERT_EQ(SharedPositions(both), std::vector<Position>{Position(1, 1, 1)});
  SolidPtr touching(SolidAsItStands(both));
  for (const bool copyFirst : {false, true}) {
    SCOPED_TRACE(copyFirst ? "copy first" : "copy second");
    CombinedSolids out;
    ASSERT_TRUE(copyFirst ? CombineAs(copy.get(), touching.get(), ChainOp::kUnion, &out)
                          : CombineAs(touching.get(), copy.get(), ChainOp::kUnion, &out));
    EXPECT_TRUE(ClosedByRecord(out));
    EXPECT_NEAR(CombinedVolume(out), 2, 1e-12);
    EXPECT_EQ(SharedPositions(out), std::vector<Position>{Position(1, 1, 1)});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PairsInChains,
    ::testing::Values(
        // A flat box united four times with its copy turned by 1.7e-8 about
        // a slanting axis: the fifth copy's corner rounds onto a corner of
        // the slivers' set, its faces there onto theirs, and the
        // intersection kept a fan of the set alone beside the fan they share.
        Chain{"FlatBoxUnitedFourTimesWithItsTurnedCopy", {1.03125, 1, 0.25}, {0.25, -1, -0.625}, {105, 105, 105}, 4}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace
