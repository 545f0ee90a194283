// Subtractions chained on a solid kept as the combination reads it
// (SolidMesh): each step must give, bit for bit, the solid that subtracting
// from the solid itself gives, and reading that solid must give the kept
// form again, or a body kept between cuts would drift from one cut from
// nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_solid_support.h"

namespace {

Solid* box(double x, double y, double z, double dx, double dy, double dz) {
  Solid* s = kwNewBox(dx, dy, dz, 0);
  kwTranslateSolid(s, x, y, z);
  return s;
}

Solid* standingCylinder(double x, double z, double radius, double length) {
  Solid* s = kwNewCylinder(length, radius, 24);
  Matrix turn;
  kwRotationMatrix(&turn, kwPi / 2, 0, 0);
  kwTransformSolid(s, &turn);
  kwTranslateSolid(s, x, length / 2, z);
  return s;
}

struct ChainCase {
  const char* name;
  std::function<Solid*()> body;
  std::vector<std::function<Solid*()>> cutters;
};

const ChainCase kChains[] = {
    // Windows flush with both faces of a wall, one touching the last.
    {"windows flush with a wall's faces",
     [] { return box(0, 0, 0, 8, 0.3, 3); },
     {[] { return box(0.5, 0, 0.9, 0.6, 0.3, 1.2); }, [] { return box(2.5, 0, 0.9, 0.6, 0.3, 1.2); },
      [] { return box(3.1, 0, 0.5, 0.6, 0.3, 2.0); }}},
    // Round holes through a sphere, the second across the first.
    {"round holes through a sphere",
     [] { return kwNewSphere(1, 16, 12); },
     {[] { return standingCylinder(0, 0, 0.3, 4); }, [] { return box(-0.2, -2, -2, 0.4, 4, 4); }}},
};

class BooleanRead : public ::testing::TestWithParam<ChainCase> {};

TEST_P(BooleanRead, AChainOnTheReadFormGivesTheSolidsOfTheChainOnSolids) {
  const ChainCase& c = GetParam();
  Solid* solid = c.body();  // the chain on solids so far
  SolidMesh read;
  kwReadSolidMesh(solid, &read);
  for (size_t i = 0; i < c.cutters.size(); ++i) {
    SCOPED_TRACE("cut " + std::to_string(i + 1));
    SolidPtr cutter(c.cutters[i]());
    Solid* bySolids = kwSubtractSolids(solid, cutter.s);
    kwFreeSolid(solid);
    solid = bySolids;
    SolidMesh next;
    ASSERT_TRUE(kwSubtractFromRead(read, cutter.s, &next));
    ASSERT_NE(bySolids, nullptr);
    ASSERT_EQ(kwCheckSolid(bySolids), 1);
    SolidPtr byRead(kwSolidOfRead(next, KW_SUBTRACTION));
    ASSERT_NE(byRead.s, nullptr);
    // The two roads keep the inverse of the placing each in its own way.
    EXPECT_EQ(SolidBytes(byRead.s, false), SolidBytes(bySolids, false));
    SolidMesh again;
    kwReadSolidMesh(bySolids, &again);
    // A form read again from a solid does not know the tolerance it was simplified at.
    EXPECT_EQ(ReadBytes(again, false), ReadBytes(next, false));
    read = std::move(next);
  }
  kwFreeSolid(solid);
}

INSTANTIATE_TEST_SUITE_P(Chains, BooleanRead, ::testing::ValuesIn(kChains),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// A cutter that is not closed gives no result, from the read form as from
// the solid, and leaves nothing half made.
TEST(BooleanReadRefuses, AnOpenCutter) {
  SolidPtr body(box(0, 0, 0, 2, 2, 2));
  SolidPtr open(box(0.5, 0.5, 0.5, 1, 1, 3));
  Face* lid = static_cast<Face*>(open.s->faces->last->item);
  mmRemoveLast(open.s->faces);
  kwFreeFace(lid);
  SolidMesh read, result;
  kwReadSolidMesh(body.s, &read);
  result.points.push_back(Vector{});
  EXPECT_EQ(kwSubtractSolids(body.s, open.s), nullptr);
  EXPECT_FALSE(kwSubtractFromRead(read, open.s, &result));
  EXPECT_TRUE(result.points.empty());
  EXPECT_TRUE(result.faces.empty());
}

}  // namespace
