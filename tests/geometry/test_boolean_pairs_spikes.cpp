// Records at one position where a vertex of each solid lies at one place
// and the cone of one of them about that vertex is not convex: slivers of a
// solid minus its copy turned by a hair end at the vertex in spikes, faces
// whose far edges are a few hundredths of a micrometre long and run along
// the other solid's edges. The two solids overlap about the vertex (their
// union's surface passes through it in one sheet), so a fan the result keeps
// apart there was pinched by the rounding, and a reader matching vertices by
// position (STL, IFC) must find one vertex record there. Solids that only
// touch at a vertex keep a record for each (test_boolean_record_pairs.cpp).
#include <gtest/gtest.h>

#include <string>

#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// A sphere of 8 by 6 faces, placed off the coarse grid as the fuzz chains
// place it (turned about each axis by 152/256 of a full turn, moved by 24/97
// along each), minus its copy turned by 6.1e-8 twice, then combined with
// that difference's own copy turned by as much: the slivers' corners at the
// sphere's vertices are spikes along the copy's edges. In the union the
// grown copy meets the slivers nowhere about one such vertex (no crossing
// lies there), yet the two share it.
TEST(PairsAtSpikes, SphereSliversUnitedWithTheirHairTurnedCopy) {
  SolidPtr placed(kwNewSphere(0.71875, 8, 6));
  const double turn = 152 * 2 * kwPi / 256, move = 24 / 97.0;
  kwRotateSolid(placed.get(), turn, turn, turn);
  kwTranslateSolid(placed.get(), move, move, move);
  const Hair hair{152, 152, 152};
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(placed.get()), 3, [&](size_t, const Solid* current) { return HairTurned(current, hair); },
      [](size_t) { return ChainOp::kDifference; }, Checked::kIntersectionMayBeEmpty);
}

// Unit boxes that touch at a corner or along an edge, both turned alike
// about a slanting axis: their faces through the corners they share lie in
// one plane only to the rounding, facing each other, yet meet along a side
// at most, so the solids still only touch there and the union keeps a
// record for each box at every corner they share.
TEST(PairsAtSpikes, TurnedBoxesTouchingKeepTheirRecordsAtOnePosition) {
  struct Row {
    const char* name;
    double offset[3];
    size_t shared;  // positions with a record for each box
  };
  const Row rows[] = {
      {"on a corner", {1, 1, 1}, 1},
      {"along an edge", {1, 1, 0}, 2},
  };
  auto turnedBoxAt = [](const double* at) {
    Solid* s = kwNewBox(1, 1, 1, 0);
    kwTranslateSolid(s, at[0], at[1], at[2]);
    kwRotateSolid(s, 0.3, 0.4, 0.5);
    return s;
  };
  const double origin[3] = {0, 0, 0};
  for (const Row& row : rows)
    for (const bool otherFirst : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (otherFirst ? ", other first" : ""));
      SolidPtr box(turnedBoxAt(origin)), other(turnedBoxAt(row.offset));
      CombinedSolids out;
      ASSERT_TRUE(otherFirst ? CombineAs(other.get(), box.get(), ChainOp::kUnion, &out)
                             : CombineAs(box.get(), other.get(), ChainOp::kUnion, &out));
      EXPECT_TRUE(ClosedByRecord(out));
      EXPECT_NEAR(CombinedVolume(out), 2, 1e-12);
      const auto at = RecordsByPosition(out);
      const auto shared = SharedPositions(out);
      EXPECT_EQ(shared.size(), row.shared);
      for (const Position& p : shared) EXPECT_EQ(at.at(p).size(), 2u);
    }
}

}  // namespace
