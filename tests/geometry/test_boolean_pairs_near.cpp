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
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_combined_support.h"
#include "tests/geometry/test_solid_support.h"

namespace {

enum class Op { kUnion, kIntersection, kDifference };

bool Combine(const Solid* a, const Solid* b, Op op, CombinedSolids* out) {
  switch (op) {
    case Op::kUnion: return kwCombineSolids(a, b, 1, 1, 1, -1, out);
    case Op::kIntersection: return kwCombineSolids(a, b, -1, 0, 0, 1, out);
    default: return kwCombineSolids(a, b, 1, 1, 0, -1, out);
  }
}

// The positions that several points used by a triangle hold.
int SharedPositions(const CombinedSolids& c) {
  std::map<std::tuple<double, double, double>, std::set<uint32_t>> at;
  for (const auto& t : c.triangles)
    for (uint32_t v : t) at[{c.points[v].x + 0.0, c.points[v].y + 0.0, c.points[v].z + 0.0}].insert(v);
  int shared = 0;
  for (const auto& [position, records] : at) shared += records.size() > 1 ? 1 : 0;
  return shared;
}

// Every edge used once each way by record.
bool ClosedByRecord(const CombinedSolids& c) {
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  for (const auto& t : c.triangles)
    for (int k = 0; k < 3; ++k) ++uses[{t[k], t[(k + 1) % 3]}];
  for (const auto& [edge, count] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    if (count != 1 || back == uses.end() || back->second != 1) return false;
  }
  return true;
}

// A turn by a hair as the booleans' fuzz chains read it from three bytes:
// the axis at `longitude` 256ths of a full turn and height `z` / 127.5 - 1,
// through the centre of the solid's box, the angle 10^(-9 + 3 `angle` / 255)
// radians.
struct Hair {
  int longitude, z, angle;
};
Solid* Turned(const Solid* s, const Hair& h) {
  return TurnedAboutItsCentre(s, h.longitude * 2 * kwPi / 256, h.z / 127.5 - 1,
                              std::pow(10.0, -9 + 3 * h.angle / 255.0));
}

// A step: the first solid (`ofFirst`) or the result so far turned by a
// hair, combined with the result so far, keeping `kept`. Each result is
// handed on as the operations hand it on: read, and made a solid of its
// kind (the order of its points decides the ties of the exact signs).
struct Step {
  bool ofFirst;
  Hair hair;
  Op kept;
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
  SolidPtr current(kwCopySolid(first.get()));
  for (size_t i = 0; i < chain.steps.size(); ++i) {
    const Step& step = chain.steps[i];
    SolidPtr other(Turned(step.ofFirst ? first.get() : current.get(), step.hair));
    if (i + 1 == chain.steps.size())
      for (Op op : {Op::kUnion, Op::kIntersection}) {
        SCOPED_TRACE(op == Op::kUnion ? "union" : "intersection");
        CombinedSolids out;
        ASSERT_TRUE(Combine(current.get(), other.get(), op, &out));
        EXPECT_TRUE(ClosedByRecord(out));
        EXPECT_EQ(SharedPositions(out), 0);
        // The slivers are a hair wide and turned by as much: the
        // intersection may be empty.
        if (op == Op::kUnion) EXPECT_GT(CombinedVolume(out), 0);
        else EXPECT_GE(CombinedVolume(out), 0);
      }
    CombinedSolids kept;
    ASSERT_TRUE(Combine(current.get(), other.get(), step.kept, &kept)) << "step " << i;
    SolidMesh read;
    kwReadCombination(kept, &read);
    kwFreeSolid(current.s);
    current.s = kwSolidOfRead(read, step.kept == Op::kUnion          ? KW_UNION
                                    : step.kept == Op::kIntersection ? KW_INTERSECTION
                                                                     : KW_SUBTRACTION);
    ASSERT_TRUE(current.get()) << "step " << i;
  }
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
              {{true, {247, 247, 148}, Op::kIntersection},
               {false, {225, 0, 0}, Op::kDifference},
               {false, {0, 0, 0}, Op::kUnion}}},
        // The same box with its copy turned about a slanting axis, then
        // minus its copy turned about another twice: the last union meets
        // the slivers' vertex at one position on the box's top face.
        Chain{"BoxTwiceMinusItsCopyThenWithItsOwnCopy",
              [] { return UnitBoxAt(-0.375, 1, 0.75); },
              {{true, {118, 99, 104}, Op::kIntersection},
               {false, {185, 185, 185}, Op::kDifference},
               {false, {185, 185, 185}, Op::kDifference}}},
        // A turned octagonal cylinder with its copy turned by a hair, then
        // minus its copy turned alike, twice.
        Chain{"CylinderTwiceMinusItsCopyThenWithItsOwnCopy",
              [] {
                Solid* s = kwNewCylinder(2.2421875, 2.2421875 / 2, 8);
                kwRotateSolid(s, 255 * 2 * kwPi / 256, 255 * 2 * kwPi / 256, 104 * 2 * kwPi / 256);
                kwTranslateSolid(s, -128 / 97.0, -128 / 97.0, -128 / 97.0);
                return s;
              },
              {{true, {156, 137, 154}, Op::kIntersection},
               {false, {66, 96, 96}, Op::kDifference},
               {false, {66, 96, 96}, Op::kDifference}}}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace
