// Records at one position where a vertex of one solid lies exactly in a
// face of the other. Where the vertex's solid enters the other there (an
// edge from the vertex strictly on the inner side of the face, the other
// edges on either side or in its plane), the two overlap about the vertex:
// a fan the result keeps apart at that position was pinched by the
// rounding (crossings put at the vertex's very position, from its own
// edges or from an edge passing a rounding from it), and a reader matching
// vertices by position (STL, IFC) must find one vertex record there. Where
// it only rests on the face (every edge above it or in it), the solids touch
// and keep what they have there.
#include <gtest/gtest.h>


#include "geometry/primitive.h"
#include "tests/geometry/test_chain_support.h"

namespace {

// A unit box at (0.375, 0.375, 0.375), placed as the fuzz chains place a
// box on the coarse grid (turned by nothing, moved, then copied), minus its
// copy turned by a hair twice, then combined with its copy turned by a hair
// about the upright axis: that turn leaves the copy's points near the middle
// of the side at x = 1.375 exactly in that side's plane, so a vertex of the
// copy's slivers lies exactly inside a face of the slivers with its edges
// below that face or in its plane, and an edge of the slivers passes a
// rounding from it.
TEST(PairsInCones, VertexInAFaceOfTheOtherWithItsEdgesBelowOrInThePlane) {
  SolidPtr placed(kwNewBox(1, 1, 1, 0));
  kwRotateSolid(placed.get(), 0, 0, 0);
  kwTranslateSolid(placed.get(), 0.375, 0.375, 0.375);
  const Hair hairs[] = {{96, 0, 8}, {99, 118, 107}, {8, 0, 8}};
  ExpectChainEndsWithOneRecordPerPosition(
      kwCopySolid(placed.get()), 3, [&](size_t step, const Solid* current) { return HairTurned(current, hairs[step]); },
      [](size_t) { return ChainOp::kDifference; }, Checked::kIntersectionMayBeEmpty);
}

// Solids that rest on the other's face at a vertex, from outside: the
// vertex strictly inside the face, its edges above it or in its plane. They
// touch there, so nothing is moved apart: the union keeps the vertex at its
// very position (an octahedron's vertex on the box's top face, one record
// for both; a box standing on the other, its lower corners inside the top
// face) and one record at every position.
Solid* BoxAt(double x, double y, double z, double size) {
  Solid* s = kwNewBox(size, size, size, 0);
  kwTranslateSolid(s, x, y, z);
  return s;
}
Solid* OctahedronOnTheTopFace() {
  Solid* s = kwNewOctahedron(1);  // vertices at 1 along each axis either way
  kwTranslateSolid(s, 0.5, 0.5, 2);
  return s;
}
Solid* BoxOnTheTopFace() { return BoxAt(0.25, 0.25, 1, 0.5); }

TEST(PairsInCones, VertexRestingOnAFaceKeepsItsPosition) {
  struct Row {
    const char* name;
    Solid* (*other)();
    bool otherFirst;
    Position vertex;  // held by the union
  };
  const Row rows[] = {
      {"octahedron's vertex on the box's face", OctahedronOnTheTopFace, false, {0.5, 0.5, 1}},
      {"box's face under the octahedron's vertex", OctahedronOnTheTopFace, true, {0.5, 0.5, 1}},
      {"box standing on the box's face", BoxOnTheTopFace, false, {0.25, 0.25, 1}},
      {"box's face under a box standing on it", BoxOnTheTopFace, true, {0.75, 0.75, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SolidPtr box(BoxAt(0, 0, 0, 1)), other(row.other());
    CombinedSolids out;
    ASSERT_TRUE(row.otherFirst ? CombineAs(other.get(), box.get(), ChainOp::kUnion, &out)
                               : CombineAs(box.get(), other.get(), ChainOp::kUnion, &out));
    EXPECT_TRUE(ClosedByRecord(out));
    EXPECT_NEAR(CombinedVolume(out), kwSolidVolume(box.get()) + kwSolidVolume(other.get()), 1e-12);
    const auto at = RecordsByPosition(out);
    EXPECT_EQ(at.count(row.vertex), 1u);
    for (const auto& [position, records] : at)
      EXPECT_EQ(records.size(), 1u) << "at (" << std::get<0>(position) << " " << std::get<1>(position) << " "
                                    << std::get<2>(position) << ")";
  }
}

}  // namespace
