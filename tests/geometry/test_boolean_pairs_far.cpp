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

// A turn by a hair on the steps of the fuzz chains: the axis at `longitude`
// 256ths of a full turn and height `z` / 127.5 - 1, the angle
// 10^(-9 + 3 `angle` / 255) radians, about the centre of the solid's box.
struct Hair {
  int longitude, z, angle;
};
Solid* Turned(const Solid* s, const Hair& h) {
  return TurnedAboutItsCentre(s, h.longitude * 2 * kwPi / 256, h.z / 127.5 - 1, std::pow(10.0, -9 + 3 * h.angle / 255.0));
}

// The second operand of a step: the first cone turned by a hair, the result
// so far turned by a hair, or the box.
enum class Other { kFirstTurned, kCurrentTurned, kBox };
struct Step {
  Other other;
  Hair hair;
  Op kept;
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
  SolidPtr current(kwCopySolid(first.get()));
  for (size_t i = 0; i < chain.steps.size(); ++i) {
    const Step& step = chain.steps[i];
    SolidPtr other(step.other == Other::kBox           ? FarBox()
                   : step.other == Other::kFirstTurned ? Turned(first.get(), step.hair)
                                                       : Turned(current.get(), step.hair));
    if (i + 1 == chain.steps.size())
      for (Op op : {Op::kUnion, Op::kIntersection}) {
        SCOPED_TRACE(op == Op::kUnion ? "union" : "intersection");
        CombinedSolids out;
        ASSERT_TRUE(Combine(current.get(), other.get(), op, &out));
        EXPECT_TRUE(ClosedByRecord(out));
        EXPECT_EQ(SharedPositions(out), 0);
        // The intersection of slivers with their turned copy may be empty.
        if (op == Op::kUnion) EXPECT_GT(CombinedVolume(out), 0);
        else if (!out.triangles.empty()) EXPECT_GT(CombinedVolume(out), 0);
      }
    // Each result handed on as the operations hand it on: read (its points
    // numbered as they number them) and made a solid.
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
    Chains, FarRecordPairs,
    ::testing::Values(
        // The cone minus its copy turned by a hair, united with another such
        // copy, then with its own copy: the copy's vertex a unit from the
        // cone's own on its side, made one with it, leaves a fan of faces of
        // the vertex alone beside one that mixes faces of both.
        Chain{"ConeMinusItsCopyWithAnotherThenWithItsOwnCopy",
              {{Other::kFirstTurned, {41, 171, 95}, Op::kDifference},
               {Other::kFirstTurned, {14, 3, 231}, Op::kUnion},
               {Other::kCurrentTurned, {99, 104, 64}, Op::kUnion}}},
        // The cone with its copy turned by a hair, minus another such copy,
        // then with its own copy: on the rim of the base, one fan went back
        // to the place of the crossing it came from, and the two left at
        // the vertex's position mix faces of both.
        Chain{"ConeWithItsCopyMinusAnotherThenWithItsOwnCopy",
              {{Other::kFirstTurned, {216, 99, 104}, Op::kUnion},
               {Other::kFirstTurned, {136, 38, 0}, Op::kDifference},
               {Other::kCurrentTurned, {231, 99, 104}, Op::kUnion}}},
        // The cone with its own copy, minus a copy of the cone, with a box
        // turned on the coarse steps, then with its own copy: two fans about
        // a vertex of the rim both mix faces of the vertex and of its copy,
        // and neither can go back to the copy's place.
        Chain{"ConeWithItsCopyMinusACopyWithABoxThenWithItsOwnCopy",
              {{Other::kCurrentTurned, {104, 64, 237}, Op::kUnion},
               {Other::kFirstTurned, {136, 38, 0}, Op::kDifference},
               {Other::kBox, {0, 0, 0}, Op::kUnion},
               {Other::kCurrentTurned, {99, 104, 64}, Op::kUnion}}}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace
