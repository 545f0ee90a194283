// Solid booleans as readers of exchange files see them: vertices matched by
// position (as STL, 3DS and IFC readers match them), every edge must be used
// once each way and no triangle may have its three corners in line, also once
// the result is turned and moved far from the origin, where points a rounding
// apart near the origin become one. Each case is checked at the origin, and
// turned and moved to 1e3 and 1e6; the volume identities hold at the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "geometry/sweep.h"
#include "geometry/triangulate.h"
#include "tests/geometry/test_combined_support.h"
#include "tests/geometry/test_solid_support.h"

namespace {

using Key = std::tuple<double, double, double>;

Key KeyOf(const Vector& p) { return {p.x + 0.0, p.y + 0.0, p.z + 0.0}; }

// Every edge once each way (where the solid may touch itself along an edge:
// as often each way) and no triangle in line, with vertices matched by
// position.
::testing::AssertionResult CleanByPosition(const Solid* s, bool touches) {
  std::map<Key, int> id;
  auto idOf = [&](const Vector& p) {
    auto [it, added] = id.emplace(KeyOf(p), static_cast<int>(id.size()));
    return it->second;
  };
  std::map<std::pair<int, int>, int> uses;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    const Vector& a = f->vertices[0]->position;
    const Vector& b = f->vertices[1]->position;
    const Vector& c = f->vertices[2]->position;
    const int v[3] = {idOf(a), idOf(b), idOf(c)};
    if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0])
      return ::testing::AssertionFailure() << "a face with two corners at (" << a.x << " " << a.y << " " << a.z << ")";
    if (kwPointsInLine(&a, &b, &c))
      return ::testing::AssertionFailure() << "a face in line: (" << a.x << " " << a.y << " " << a.z << ") (" << b.x
                                           << " " << b.y << " " << b.z << ") (" << c.x << " " << c.y << " " << c.z
                                           << ")";
    for (int k = 0; k < 3; ++k) ++uses[{v[k], v[(k + 1) % 3]}];
  }
  int wrong = 0;
  std::ostringstream first;
  for (const auto& [edge, count] : uses) {
    auto back = uses.find({edge.second, edge.first});
    const int other = back == uses.end() ? 0 : back->second;
    if (touches ? count != other : count != 1 || other != 1) {
      if (!wrong++) first << count << " one way and " << other << " the other";
    }
  }
  if (wrong) return ::testing::AssertionFailure() << wrong << " edge uses not once each way, the first " << first.str();
  return ::testing::AssertionSuccess();
}

// Faces whose normal is zero: their cross product in doubles is exactly 0,
// and an STL file written from them says "facet normal 0 0 0".
int FacesWithoutANormal(const Solid* s) {
  int count = 0;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Vector& normal = static_cast<const Face*>(n->item)->normal;
    count += normal.x == 0 && normal.y == 0 && normal.z == 0 ? 1 : 0;
  }
  return count;
}

// The result at the origin, then turned and moved to 1e3 and to 1e6.
::testing::AssertionResult CleanWherever(const Solid* s, bool touches = false) {
  if (auto here = CleanByPosition(s, touches); !here) return here << " at the origin";
  for (double far : {1e3, 1e6}) {
    SolidPtr moved(kwCopySolid(s));
    kwRotateSolid(moved.get(), 0.3, 0.5, 0.7);
    kwTranslateSolid(moved.get(), far, -0.5 * far, 0.25 * far);
    if (auto there = CleanByPosition(moved.get(), touches); !there) return there << " turned and moved to " << far;
  }
  return ::testing::AssertionSuccess();
}

struct Case {
  const char* name;
  std::function<Solid*()> a, b;
  // The result that really touches itself along an edge, if any.
  std::string touching = "";
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

Solid* Moved(Solid* s, double x, double y, double z) {
  kwTranslateSolid(s, x, y, z);
  return s;
}
Solid* Turned(Solid* s, double ax, double ay, double az) {
  kwRotateSolid(s, ax, ay, az);
  return s;
}

const double kPi = 3.14159265358979323846;

std::vector<Case> Cases() {
  return {
      // An arched frame: an arch minus a smaller one moved into it.
      {"ArchFrame", [] { return kwNewArch(0.8, 0.9, 0.08, 32); },
       [] { return Moved(kwNewArch(0.6, 0.7, 0.08, 32), 0.1, 0.1, 0); }},
      // An arched frame minus a deeper inner arch (the frame's opening through it).
      {"ArchThrough", [] { return kwNewArch(0.8, 0.9, 0.08, 32); },
       [] { return Moved(kwNewArch(0.6, 0.7, 0.2, 32), 0.1, 0.1, -0.06); }},
      // A glazing: a half cylinder on a box.
      {"HalfCylinderOnBox", [] { return kwNewBox(0.8, 0.08, 0.5, 0); },
       [] { return Moved(Turned(kwNewHalfCylinder(0.4, 0.08, 32), kPi / 2, 0, 0), 0.4, 0.08, 0.5); }},
      // An end disc (a hair off its plane: turned by a rounded right angle)
      // touching a side edge of a cylinder standing on it; what is left of
      // the lying one meets itself along that edge.
      {"CylinderEndOnCylinderEdge",
       [] { return Moved(Turned(kwNewCylinder(1.75, 0.5, 12), 0, kPi / 2, 0), 0, 1, 1.25); },
       [] { return Moved(kwNewCylinder(0.5, 0.5, 12), 0.5, 1, 0.5); }, "a - b"},
      {"SphereAndItsMirror", [] { return kwNewSphere(1, 32, 16); },
       [] {
         Solid* s = kwNewSphere(1, 32, 16);
         kwScaleSolid(s, -1, 1, 1);
         return s;
       }},
      {"BoxAndCylinderThroughIt", [] { return kwNewBox(1, 1, 1, 0); },
       [] { return Moved(kwNewCylinder(2, 0.3, 24), 0.5, 0.5, -0.5); }},
      {"BoxesSharingAFace", [] { return kwNewBox(1, 1, 1, 0); }, [] { return Moved(kwNewBox(1, 1, 1, 0), 0.5, 0.25, 1); }},
      {"ConeThroughSphere", [] { return kwNewSphere(1, 24, 12); },
       [] { return Moved(kwNewCone(3, 0.5, 16), 0, 0, -1.5); }},
      // Each ring of one lies in the plane of a ring of the other, their
      // edges crossing; about the poles every other fan of faces is the
      // other sphere's, all meeting at the one pole.
      {"SphereAndItselfTurnedHalfAStep", [] { return kwNewSphere(1, 48, 24); },
       [] { return Turned(kwNewSphere(1, 48, 24), 0, 0, kPi / 48); }},
  };
}

// The four results of two solids, named, and the volume identities that
// tie them to the operands.
struct FourResults {
  SolidPtr u, i, ab, ba;
  FourResults(const Solid* a, const Solid* b)
      : u(kwUnionSolids(a, b)), i(kwIntersectSolids(a, b)), ab(kwSubtractSolids(a, b)), ba(kwSubtractSolids(b, a)) {}
  struct Named {
    const char* name;
    const Solid* s;
  };
  std::array<Named, 4> named() const {
    return {{{"union", u.get()}, {"intersection", i.get()}, {"a - b", ab.get()}, {"b - a", ba.get()}}};
  }
  // Within `slack` where given (operands a hair thick, whose volumes are
  // far below their size), else 1e-9 of the operands' volumes.
  void expectIdentities(const Solid* a, const Solid* b, double slack = 0) const {
    const double va = kwSolidVolume(a), vb = kwSolidVolume(b), vi = kwSolidVolume(i.get());
    const double tolerance = slack > 0 ? slack : 1e-9 * (va + vb);
    EXPECT_NEAR(kwSolidVolume(u.get()) + vi, va + vb, tolerance);
    EXPECT_NEAR(kwSolidVolume(ab.get()), va - vi, tolerance);
    EXPECT_NEAR(kwSolidVolume(ba.get()), vb - vi, tolerance);
  }
};

class BooleanPositions : public ::testing::TestWithParam<Case> {};

TEST_P(BooleanPositions, EveryResultIsCleanWhenVerticesAreMatchedByPosition) {
  const Case& c = GetParam();
  SolidPtr a(c.a()), b(c.b());
  ASSERT_TRUE(a.get() && b.get());
  const FourResults results(a.get(), b.get());
  for (const auto& r : results.named()) {
    ASSERT_TRUE(r.s) << r.name;
    EXPECT_TRUE(SolidIsSound(r.s, KW_CHECK_ALLOW_EMPTY)) << r.name;
    EXPECT_TRUE(CleanWherever(r.s, c.touching == r.name)) << r.name;
  }
  results.expectIdentities(a.get(), b.get());
}

INSTANTIATE_TEST_SUITE_P(Cases, BooleanPositions, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Builders made by booleans (an arch is a half cylinder united with a box, a
// dome a half sphere minus a smaller one).
struct Built {
  const char* name;
  std::function<Solid*()> make;
};

class BuiltByBooleans : public ::testing::TestWithParam<Built> {};

TEST_P(BuiltByBooleans, IsCleanWhenVerticesAreMatchedByPosition) {
  SolidPtr s(GetParam().make());
  ASSERT_TRUE(s.get());
  EXPECT_TRUE(SolidIsSound(s.get()));
  EXPECT_TRUE(CleanWherever(s.get()));
}

INSTANTIATE_TEST_SUITE_P(Builders, BuiltByBooleans,
                         ::testing::Values(Built{"SemicircularArch", [] { return kwNewArch(0.6, 0.7, 0.08, 32); }},
                                           Built{"SegmentalArch", [] { return kwNewArch(1.6, 0.5, 0.2, 32); }},
                                           Built{"Dome", [] { return kwNewDome(1, 0.1, 24, 12); }},
                                           Built{"HalfCylinder", [] { return kwNewHalfCylinder(0.5, 1, 24); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Unions of many boxes on a small site, some turned about the vertical, each
// step's result the next step's operand. Cut points of earlier steps lying a
// hair off one line along a face's border are taken by the triangulation of
// a face cut again as an ear: a face up to metres long and 1e-16 high, whose
// cross product in doubles is exactly 0, so its normal is no direction (an
// STL file written from it says "facet normal 0 0 0"). Every face of every
// step must have a normal; parts of the union may touch along edges.
TEST(BooleanPositions, UnitedBoxesKeepANormalOnEveryFace) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed);
    auto unit = [&] { return rng() / 4294967296.0; };
    SolidPtr site(nullptr);
    for (int step = 0; step < 60; ++step) {
      const double length = 0.5 + 4 * unit(), width = 0.2 + 0.3 * unit(), height = 1 + 2 * unit();
      Solid* box = kwNewBox(length, width, height, 0);
      if (unit() < 0.3) kwRotateSolid(box, 0, 0, 2 * kPi * unit());
      const double x = std::floor(8 * unit()), y = std::floor(8 * unit());
      kwTranslateSolid(box, x, y, 0);
      if (!site.get()) {
        site.s = box;
        continue;
      }
      Solid* united = kwUnionSolids(site.get(), box);
      kwFreeSolid(box);
      ASSERT_TRUE(united) << "seed " << seed << " step " << step;
      kwFreeSolid(site.s);
      site.s = united;
      ASSERT_TRUE(SolidIsSound(united, KW_CHECK_SHARED_EDGES)) << "seed " << seed << " step " << step;
      ASSERT_TRUE(CleanByPosition(united, true)) << "seed " << seed << " step " << step;
      ASSERT_EQ(FacesWithoutANormal(united), 0) << "seed " << seed << " step " << step;
    }
  }
}

// Chains of operations whose last step left a sliver metres long and 1e-17
// high at the end of a flap: the cut leaves a flap that goes out along a face
// and folds back over it, and the sliver's cross product in doubles is
// exactly 0 (an STL file says "facet normal 0 0 0"). Every result of the
// last step (both differences, union and intersection) must keep a normal
// on every face, stay closed by position and keep the volume identities.
struct Placed {
  std::function<Solid*()> make;
  double ax, ay, az, x, y, z;
};
Solid* Place(const Placed& p) {
  Solid* s = p.make();
  kwRotateSolid(s, p.ax, p.ay, p.az);
  kwTranslateSolid(s, p.x, p.y, p.z);
  return s;
}
enum class Kept { kUnion, kIntersection, kDifference };
struct FlapChain {
  const char* name;
  Placed first;
  std::vector<std::pair<Placed, Kept>> steps;  // each step's operand and the result kept
  Placed last;                                 // the operand of the step checked
};
void PrintTo(const FlapChain& c, std::ostream* out) { *out << c.name; }

class FoldedFlaps : public ::testing::TestWithParam<FlapChain> {};

// The chain's first solid with each step's operand applied, or null.
Solid* Chained(const FlapChain& c) {
  Solid* current = Place(c.first);
  for (const auto& [operand, kept] : c.steps) {
    SolidPtr other(Place(operand));
    Solid* next = kept == Kept::kUnion          ? kwUnionSolids(current, other.get())
                  : kept == Kept::kIntersection ? kwIntersectSolids(current, other.get())
                                                : kwSubtractSolids(current, other.get());
    kwFreeSolid(current);
    if (!next) return nullptr;
    current = next;
  }
  return current;
}

TEST_P(FoldedFlaps, LeaveNoFaceWithoutANormal) {
  const FlapChain& c = GetParam();
  SolidPtr current(Chained(c));
  ASSERT_TRUE(current.get());
  SolidPtr other(Place(c.last));
  const FourResults results(current.get(), other.get());
  for (const auto& r : results.named()) {
    ASSERT_TRUE(r.s) << r.name;
    EXPECT_TRUE(SolidIsSound(r.s, KW_CHECK_ALLOW_EMPTY | KW_CHECK_SHARED_EDGES)) << r.name;
    EXPECT_TRUE(CleanByPosition(r.s, true)) << r.name;
    EXPECT_EQ(FacesWithoutANormal(r.s), 0) << r.name;
  }
  results.expectIdentities(current.get(), other.get());
}

Solid* Prism(double size) { return kwNewPrism(size, size, size, 0.3); }
// A turned box, copied as a chain of operations copies its first operand.
Solid* TurnedBox() {
  SolidPtr box(
      Moved(Turned(kwNewBox(2.2421875, 2.2421875, 2.2421875, 0), 15 * kPi / 12, 15 * kPi / 12, 9 * kPi / 12), -1, -1, -1));
  return kwCopySolid(box.get());
}

INSTANTIATE_TEST_SUITE_P(
    Chains, FoldedFlaps,
    ::testing::Values(
        // A prism minus what a small sphere cuts out of it: the flap ends at
        // the prism's corner (1, 1, 1), a corner of three faces alone.
        FlapChain{"PrismMinusWhatASphereCutsOut",
                  {[] { return kwNewSphere(0.125, 8, 6); }, 0, 0, 19 * kPi / 12, 1, 1, 1},
                  {{{[] { return Prism(0.7734375); }, 0, 0, 0, 1, 1, 1}, Kept::kIntersection}},
                  {[] { return Prism(0.7734375); }, 0, 0, 0, 1, 1, 1}},
        // A turned cylinder cut by a box and prisms: the flap ends at a
        // corner of more faces, which give way with it.
        FlapChain{"CylinderCutByABoxAndPrisms",
                  {[] { return kwNewCylinder(1.0546875, 1.0546875 / 2, 8); }, 103 * kPi / 128, 103 * kPi / 128,
                   103 * kPi / 128, -25 / 97.0, -84 / 97.0, -128 / 97.0},
                  {{{[] { return kwNewBox(1.0546875, 1.0546875, 1.0546875, 0); }, 7 * kPi / 12, 0, 7 * kPi / 12,
                     -0.875, -0.875, -0.875},
                    Kept::kUnion},
                   {{[] { return kwNewPrism(1.421875, 1.015625, 1.0546875, 0.3); }, 0, 0, 0, -0.875, -1, -1},
                    Kept::kIntersection},
                   {{[] { return Prism(1.0546875); }, 0, 0, 0, -0.875, -0.25, -0.875}, Kept::kDifference},
                   {{[] { return Prism(1.0546875); }, 0, 0, 0, -0.875, -1, -0.875}, Kept::kIntersection}},
                  {[] { return Prism(1.0546875); }, 0, 0, 0, -0.875, -0.875, -0.875}},
        // Spheres cut from one another: a face with no normal lies along
        // another a hair from its line, which is joined to its third corner
        // already, so no turn takes it.
        FlapChain{"SpheresCutAgain",
                  {[] { return kwNewSphere(1.625 / 2, 8, 6); }, 11 * kPi / 8, 11 * kPi / 8, 11 * kPi / 8, 48 / 97.0,
                   48 / 97.0, 48 / 97.0},
                  {{{[] { return kwNewSphere(1.625 / 2, 8, 6); }, 11 * kPi / 8, 9 * kPi / 8, 11 * kPi / 8, 48 / 97.0,
                     48 / 97.0, 48 / 97.0},
                    Kept::kUnion},
                   {{[] { return kwNewSphere(1.203125 / 2, 8, 6); }, 11 * kPi / 8, 11 * kPi / 8, 11 * kPi / 8,
                     48 / 97.0, 48 / 97.0, 48 / 97.0},
                    Kept::kDifference}},
                  {[] { return kwNewSphere(1.625 / 2, 8, 6); }, 11 * kPi / 8, 101 * kPi / 128, 11 * kPi / 8, 48 / 97.0,
                   48 / 97.0, 48 / 97.0}},
        // Two boxes united, then with the union's copy turned by a hair
        // about the vertical: along the top's edge lies a strip of slivers
        // on one line, one with no normal, the one across it thin too.
        FlapChain{"BoxesUnitedWithTheirCopyTurned",
                  {[] { return kwNewBox(1, 1, 0.96875, 0); }, 0, 0, 0, -1, -1, -0.125},
                  {{{[] { return kwNewBox(0.25, 0.3203125, 0.25, 0); }, 0, 0, 0, 0, 0, -0.125}, Kept::kUnion}},
                  {[] {
                     SolidPtr a(Moved(kwNewBox(1, 1, 0.96875, 0), -1, -1, -0.125));
                     SolidPtr b(Moved(kwNewBox(0.25, 0.3203125, 0.25, 0), 0, 0, -0.125));
                     Solid* s = kwUnionSolids(a.get(), b.get());
                     Matrix m;
                     kwAxisRotationMatrix(&m, -0.375, -0.33984375, 0.359375, -0.375, -0.33984375, 0.359375 - 1,
                                          std::pow(10.0, -9 + 3 * 90 / 255.0));
                     kwTransformSolid(s, &m);
                     return s;
                   },
                   0, 0, 0, 0, 0, 0}},
        // A turned box minus its copy turned by 1e-9 about the vertical:
        // the copy's cuts leave a face with no normal along the box's edge,
        // its third corner a hair from one end, where the turn across that
        // edge would make an edge the surface has; the turn across its
        // other long edge takes it.
        FlapChain{"BoxMinusItsCopyTurnedByANanoradian",
                  {TurnedBox, 0, 0, 0, 0, 0, 0},
                  {},
                  {[] {
                     Solid* s = TurnedBox();
                     const Bounds& b = s->bounds;
                     const double cx = (b.minimum.x + b.maximum.x) / 2, cy = (b.minimum.y + b.maximum.y) / 2,
                                  cz = (b.minimum.z + b.maximum.z) / 2;
                     Matrix m;
                     kwAxisRotationMatrix(&m, cx, cy, cz, cx, cy, cz - 1, 1e-9);
                     kwTransformSolid(s, &m);
                     return s;
                   },
                   0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {


// A box minus its copy turned by a hair, united with a small box apart,
// each combined surface handed on as it stands; then that turned about the
// vertical by 1e-9 less itself: along the box's top edge the thin remainder
// leaves a face with no normal over a strip of slivers on both its sheets,
// which the fold across its longest edge takes away only with a sliver that
// faces as the sheet it joins. No triangle may be left without a normal.
TEST(BooleanPositions, HairThinRemainderKeepsANormalOnEveryFace) {
  // A copy turned about the axis (x, y, z) through the centre of the bounds.
  auto turnedCopy = [](const Solid* s, double x, double y, double z, double angle) {
    Solid* copy = kwCopySolid(s);
    const Bounds& b = s->bounds;
    const double cx = (b.minimum.x + b.maximum.x) / 2, cy = (b.minimum.y + b.maximum.y) / 2,
                 cz = (b.minimum.z + b.maximum.z) / 2;
    Matrix m;
    kwAxisRotationMatrix(&m, cx, cy, cz, cx + x, cy + y, cz + z, angle);
    kwTransformSolid(copy, &m);
    return copy;
  };
  SolidPtr first(Moved(Turned(kwNewBox(1, 1, 1, 0), 0, 0, 0), 0.75, -0.75, 0));
  SolidPtr box(kwCopySolid(first.get()));
  const double z = 8 / 127.5 - 1, r = std::sqrt(1 - z * z), longitude = 8 * 2 * kPi / 256;
  SolidPtr turned(turnedCopy(box.get(), r * std::cos(longitude), r * std::sin(longitude), z,
                             std::pow(10.0, -9 + 3 * 66 / 255.0)));
  CombinedSolids remainder, united, last;
  ASSERT_TRUE(kwCombineSolids(box.get(), turned.get(), 1, 1, 0, -1, &remainder));
  SolidPtr current(SolidAsItStands(remainder));
  SolidPtr apart(Moved(Turned(kwNewBox(1, 0.5234375, 0.25, 0), 0, 0, 0), -1, -1, -1));
  ASSERT_TRUE(kwCombineSolids(current.get(), apart.get(), 1, 1, 1, -1, &united));
  SolidPtr next(SolidAsItStands(united));
  SolidPtr again(turnedCopy(next.get(), 0, 0, 1, 1e-9));
  ASSERT_TRUE(kwCombineSolids(again.get(), next.get(), 1, 1, 0, -1, &last));
  int zero = 0;
  for (const auto& t : last.triangles) {
    Vector n;
    kwTriangleNormal(&n, &last.points[t[0]], &last.points[t[1]], &last.points[t[2]]);
    zero += n.x == 0 && n.y == 0 && n.z == 0 ? 1 : 0;
  }
  EXPECT_EQ(zero, 0);
}

}  // namespace

namespace {

// A solid united with its copy turned about the vertical by a hair, at the
// origin and 1e3 and 1e6 from it. The exact union is a manifold, so every
// vertex record must have a position of its own (two records at one place
// are two fans of one point, an edge used twice each way to a reader that
// matches vertices by position), every face a normal, and the volumes must
// add up.
struct HairTurn {
  const char* shape;
  double offset, angle;
};

void PrintTo(const HairTurn& c, std::ostream* out) { *out << c.shape << " at " << c.offset << " turned " << c.angle; }

// A prism (a triangle stood on its side, its ridge crossing the turned
// copy's ridge), or a sphere 32 x 16 minus a cylinder off its axis.
Solid* HairTurnShape(const HairTurn& c) {
  const double o = c.offset;
  if (std::string(c.shape) == "prism") {
    Solid* p = kwNewPrism(0.5, 0.375, 0.625, 0);
    kwTranslateSolid(p, o + 0.75, o + 1, o + 0.125);
    return p;
  }
  SolidPtr sphere(kwNewSphere(1, 32, 16)), drill(kwNewCylinder(3, 0.4, 16));
  kwTranslateSolid(drill.get(), 0.1, 0, -1.5);
  Solid* drilled = kwSubtractSolids(sphere.get(), drill.get());
  if (drilled) kwTranslateSolid(drilled, o, o, o);
  return drilled;
}

// The shape's copy turned by the case's angle about the vertical through a
// point of the shape (for the prism, a point on its sloped face).
Solid* HairTurnedCopy(const HairTurn& c, const Solid* a) {
  const bool prism = std::string(c.shape) == "prism";
  const double cx = c.offset + (prism ? 1 : 0), cy = c.offset + (prism ? 1.1875 : 0), cz = c.offset + (prism ? 0.4375 : 0);
  Solid* b = kwCopySolid(a);
  Matrix m;
  kwAxisRotationMatrix(&m, cx, cy, cz, cx, cy, cz + 1, c.angle);
  kwTransformSolid(b, &m);
  return b;
}

// How many vertex records the faces use at each position.
std::map<Key, int> RecordsByPosition(const Solid* s) {
  std::map<Key, int> records;
  std::map<const Coordinate*, int> used;
  for (ListNode* n = s->faces->first; n; n = n->next)
    for (const Coordinate* v : static_cast<const Face*>(n->item)->vertices)
      if (used.emplace(v, 0).second) ++records[KeyOf(v->position)];
  return records;
}

// How many positions hold several records, and the first of them.
::testing::AssertionResult OneRecordPerPosition(const Solid* s) {
  int shared = 0;
  std::ostringstream first;
  for (const auto& [place, count] : RecordsByPosition(s))
    if (count > 1 && !shared++)
      first << count << " records at (" << std::get<0>(place) << " " << std::get<1>(place) << " "
            << std::get<2>(place) << ")";
  if (shared) return ::testing::AssertionFailure() << shared << " positions with several records, the first " << first.str();
  return ::testing::AssertionSuccess();
}

class BooleanHairTurns : public ::testing::TestWithParam<HairTurn> {};

TEST_P(BooleanHairTurns, UnionWithTheTurnedCopyHasOneRecordPerPosition) {
  const HairTurn& c = GetParam();
  SolidPtr a(HairTurnShape(c));
  ASSERT_TRUE(a.get());
  SolidPtr b(HairTurnedCopy(c, a.get()));
  SolidPtr u(kwUnionSolids(a.get(), b.get())), i(kwIntersectSolids(a.get(), b.get()));
  ASSERT_TRUE(u.get() && i.get());
  EXPECT_TRUE(SolidIsSound(u.get()));
  EXPECT_TRUE(CleanByPosition(u.get(), false));
  EXPECT_EQ(FacesWithoutANormal(u.get()), 0);
  for (const auto& [place, count] : RecordsByPosition(u.get()))
    EXPECT_EQ(count, 1) << "records at (" << std::get<0>(place) << " " << std::get<1>(place) << " "
                        << std::get<2>(place) << ")";
  const double va = kwSolidVolume(a.get()), vb = kwSolidVolume(b.get());
  EXPECT_NEAR(kwSolidVolume(u.get()) + kwSolidVolume(i.get()), va + vb, 1e-9 * (va + vb));
}

// Each shape at the origin, 1e3 and 1e6, turned by 1e-7 .. 1e-3. Where a
// ridge of one crosses a ridge of the other, the crossings about the point
// they cross at are a rounding apart and made one point, which lies on a
// ridge's line: the loop of each face along that ridge touches its own edge
// there, and triangulated as one loop the face folded (an edge used twice
// each way, two records at one place).
std::vector<HairTurn> HairTurnCases() {
  std::vector<HairTurn> cases;
  for (const char* shape : {"prism", "sphere"})
    for (double offset : {0.0, 1e3, 1e6})
      for (double angle : {1e-7, 3e-7, 1e-6, 1e-5, 1e-4, 1e-3}) {
        if (std::string(shape) == "sphere" && angle == 1e-3) continue;
        if (std::string(shape) == "prism" && angle == 3e-7) continue;
        cases.push_back({shape, offset, angle});
      }
  return cases;
}

std::string HairTurnName(const ::testing::TestParamInfo<HairTurn>& info) {
  std::ostringstream name;
  const int exponent = static_cast<int>(std::floor(std::log10(info.param.angle)));
  name << info.param.shape << "_at_" << static_cast<long>(info.param.offset) << "_turned_"
       << std::lround(info.param.angle / std::pow(10.0, exponent)) << "em" << -exponent << "_" << info.index;
  return name.str();
}

INSTANTIATE_TEST_SUITE_P(Cases, BooleanHairTurns, ::testing::ValuesIn(HairTurnCases()), HairTurnName);

}  // namespace

namespace {

// Every result of a shape and its copy turned by a hair, at the origin, 1e3
// and 1e6, turned by 1e-7 .. 1e-3. The union and the intersection are
// manifolds wherever the copy crosses the shape (near a crossing each surface
// is a graph over one plane, and so are their envelopes): closed by record
// and by position, one record per position, every face with a normal. (Not
// once moved further: points a hair apart at the origin become one at 1e6.)
// The differences are slivers a hair thick that really meet where an edge of
// the shape crosses an edge of the copy (two horizontal edges at one height
// cross, turned about the vertical: the prism's ridges, the sphere's rings),
// so there an edge may be used as often each way more than once and a
// position may hold a record for each sliver; they are closed by record and
// every face has a normal. The volumes of all four add up.
std::vector<HairTurn> HairTurnTable() {
  std::vector<HairTurn> rows;
  for (const char* shape : {"prism", "sphere"})
    for (double offset : {0.0, 1e3, 1e6})
      for (double angle : {1e-7, 3e-7, 1e-6, 1e-5, 1e-4, 1e-3}) rows.push_back({shape, offset, angle});
  return rows;
}

class BooleanHairTurnResults : public ::testing::TestWithParam<HairTurn> {};

TEST_P(BooleanHairTurnResults, EveryResultWithTheTurnedCopyIsCleanAndTheVolumesAddUp) {
  const HairTurn& c = GetParam();
  SolidPtr a(HairTurnShape(c));
  ASSERT_TRUE(a.get());
  SolidPtr b(HairTurnedCopy(c, a.get()));
  const FourResults results(a.get(), b.get());
  for (const auto& r : results.named()) {
    ASSERT_TRUE(r.s) << r.name;
    const bool manifold = r.s == results.u.get() || r.s == results.i.get();
    EXPECT_TRUE(SolidIsSound(r.s, manifold ? 0 : KW_CHECK_SHARED_EDGES)) << r.name;
    EXPECT_TRUE(CleanByPosition(r.s, !manifold)) << r.name;
    EXPECT_EQ(FacesWithoutANormal(r.s), 0) << r.name;
    if (manifold) {
      EXPECT_TRUE(OneRecordPerPosition(r.s)) << r.name;
    }
  }
  results.expectIdentities(a.get(), b.get());
}

INSTANTIATE_TEST_SUITE_P(Table, BooleanHairTurnResults, ::testing::ValuesIn(HairTurnTable()), HairTurnName);

}  // namespace

namespace {

// Solids placed apart (no face, edge or vertex of one on the other's by
// their placements) whose union and intersection are manifolds, but where
// crossings lie a rounding apart: an edge of one passes a hair from an edge
// of the other, through both faces along it, and the crossings round onto
// one double. Each union and intersection must hold one record per
// position, be closed by position and keep a normal on every face; the
// volumes must add up.
class PinchedByTheRounding : public ::testing::TestWithParam<FlapChain> {};

// The union and the intersection of `a` and `b`, whose exact results are
// manifolds: each closed by record and by position, one record per
// position, a normal on every face; the volumes add up (within `slack`
// where given, see FourResults).
void ExpectUnionAndIntersectionManifold(const Solid* a, const Solid* b, double slack = 0) {
  const FourResults results(a, b);
  for (const Solid* s : {results.u.get(), results.i.get()}) {
    const char* name = s == results.u.get() ? "union" : "intersection";
    ASSERT_TRUE(s) << name;
    EXPECT_TRUE(SolidIsSound(s, KW_CHECK_ALLOW_EMPTY)) << name;
    EXPECT_TRUE(CleanByPosition(s, false)) << name;
    EXPECT_TRUE(OneRecordPerPosition(s)) << name;
    EXPECT_EQ(FacesWithoutANormal(s), 0) << name;
  }
  results.expectIdentities(a, b, slack);
}

TEST_P(PinchedByTheRounding, UnionAndIntersectionHaveOneRecordPerPosition) {
  const FlapChain& c = GetParam();
  SolidPtr current(Chained(c));
  ASSERT_TRUE(current.get());
  SolidPtr other(Place(c.last));
  ExpectUnionAndIntersectionManifold(current.get(), other.get());
}

// A turn of b / 256 of a full turn.
double Turn(int b) { return b * kPi / 128; }

INSTANTIATE_TEST_SUITE_P(
    Chains, PinchedByTheRounding,
    ::testing::Values(
        // Two cylinders about one end centre, one tilted: an end edge of one
        // passes 1e-15 from a side edge of the other.
        FlapChain{"CylindersTiltedAboutOneEndCentre",
                  {[] { return kwNewCylinder(2.2421875, 2.2421875 / 2, 8); }, Turn(255), Turn(247), Turn(255),
                   127 / 97.0, 127 / 97.0, 127 / 97.0},
                  {},
                  {[] { return kwNewCylinder(2.2421875, 2.2421875 / 2, 8); }, Turn(255), Turn(255), Turn(255),
                   127 / 97.0, 127 / 97.0, 127 / 97.0}},
        // An octahedron about the centre of a cylinder's end, as wide as
        // the cylinder: in the union the end keeps an octagon with the
        // octahedron's square section as a hole whose corners are four of
        // the octagon's, four regions meeting at those corners.
        FlapChain{"OctahedronOnACylindersEnd",
                  {[] { return kwNewOctahedron(0.25 / 2); }, 0, 0, 0, -128 / 97.0, -128 / 97.0, -128 / 97.0},
                  {},
                  {[] { return kwNewCylinder(0.25, 0.25 / 2, 8); }, 0, 0, 0, -128 / 97.0, -128 / 97.0,
                   -128 / 97.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sphere minus its copy turned by a hair (slivers a hair wide along its
// rings), united with, and intersected with, the slivers' copy turned by
// 1e-9 about the vertical. The snap of points a rounding apart lays edges
// of the slivers on one another (two edges made one, two faces' diagonals
// made one, a diagonal on an edge), so those edges are used twice each way,
// and the uses must be paired so that every point keeps one fan.
TEST(PinchedByTheRounding, SphereSliversUnitedWithTheirCopyTurnedHaveOneRecordPerPosition) {
  SolidPtr sphere(kwNewSphere((0.25 + 174 / 128.0) / 2, 8, 6));
  kwRotateSolid(sphere.get(), kPi / 4, kPi / 4, 0);
  kwTranslateSolid(sphere.get(), -0.5, 0.875, 0.625);
  SolidPtr turned(TurnedAboutItsCentre(sphere.get(), Turn(8), 75 / 127.5 - 1, std::pow(10.0, -9 + 3 * 75 / 255.0)));
  SolidPtr slivers(kwSubtractSolids(sphere.get(), turned.get()));
  ASSERT_TRUE(slivers.get());
  SolidPtr again(TurnedAboutItsCentre(slivers.get(), 0, -1, 1e-9));
  // The slivers' volume is far below their size: the volumes add up to the
  // rounding of the sphere's.
  ExpectUnionAndIntersectionManifold(slivers.get(), again.get(), 1e-14);
}

// A sphere minus its copy turned by 1e-9 (slivers a hair wide along its
// rings), united with, and intersected with, the sphere turned by 7e-7
// about another axis. Near three corners of the slivers the turned
// sphere's faces cross both sides of a sliver a rounding apart; the two
// crossings are made one, the sliver's two edges from the corner to them
// lie on one another, and the corner's surface is pinched there: its fans
// get records of their own, and each record must also move apart from the
// corner it was parted from, though a corner of an operand never moves.
TEST(PinchedByTheRounding, SphereSliversUnitedWithTheSphereTurnedAgainHaveOneRecordPerPosition) {
  SolidPtr sphere(kwNewSphere(0.5, 8, 6));
  kwRotateSolid(sphere.get(), Turn(96), Turn(96), Turn(197));
  kwTranslateSolid(sphere.get(), -128 / 97.0, -120 / 97.0, -120 / 97.0);
  SolidPtr turned(TurnedAboutItsCentre(sphere.get(), Turn(8), -1, 1e-9));
  SolidPtr slivers(kwSubtractSolids(sphere.get(), turned.get()));
  ASSERT_TRUE(slivers.get());
  SolidPtr again(TurnedAboutItsCentre(sphere.get(), Turn(180), 85 / 127.5 - 1, std::pow(10.0, -9 + 3 * 243 / 255.0)));
  ExpectUnionAndIntersectionManifold(slivers.get(), again.get());
}

}  // namespace

namespace {

// A box united with its copy turned by 1e-6 about a steep axis, the combined
// surface handed on as it stands, then united with the box turned about the
// vertical by 1.5e-8. The turned box's top edge crosses the first union's
// side and front faces where they are a few 1e-9 from it, and the points
// made there lie exactly on that edge: rounded, they leave on the top a
// strip of slivers along it, one of them turned over with no normal in
// doubles, beside a sliver whose own turn would leave a sliver again. No
// triangle may be left without a normal, and the result stays closed with
// the volumes adding up.
TEST(BooleanPositions, BoxUnitedWithTwoHairTurnedCopiesKeepsANormalOnEveryFace) {
  SolidPtr box(Moved(kwNewBox(1, 1, 1, 0), 0, 0, -1));
  SolidPtr steep(TurnedAboutItsCentre(box.get(), 0, 8 / 127.5 - 1, 1e-6));
  CombinedSolids first, last;
  ASSERT_TRUE(kwCombineSolids(box.get(), steep.get(), 1, 1, 1, -1, &first));
  SolidPtr current(SolidAsItStands(first));
  SolidPtr upright(TurnedAboutItsCentre(box.get(), 0, 1, std::pow(10.0, -9 + 3 * 99 / 255.0)));
  ASSERT_TRUE(kwCombineSolids(current.get(), upright.get(), 1, 1, 1, -1, &last));
  SolidPtr united(SolidAsItStands(last));
  EXPECT_EQ(FacesWithoutANormal(united.get()), 0);
  EXPECT_TRUE(SolidIsSound(united.get()));
  EXPECT_NEAR(CombinedVolume(last), 1, 1e-6);
}

}  // namespace

namespace {

// A box united with a larger box, intersected with its own copy turned by
// 1e-9 about the vertical, each result handed on as it stands; then the
// turned copy minus that. Where the turned box's edge runs along the first
// result's faces a hair apart, three sheets of the result meet along a line,
// and the points made on it leave a needle whose middle corner lies 1e-18
// off the line of the others: it has no normal in doubles, its turn makes an
// edge the surface has, and a collapse moves a face by 1e-10. No triangle may
// be left without a normal, and the result stays closed with the volumes
// adding up.
TEST(BooleanPositions, TurnedBoxMinusItsIntersectionWithAUnionKeepsANormalOnEveryFace) {
  SolidPtr box(Moved(Turned(kwNewBox(1.5, 0.25 + 89 / 128.0, 0.25 + 159 / 128.0, 0), 15 * kPi / 12, 15 * kPi / 12, 0),
                     -0.75, -0.75, -0.75));
  SolidPtr large(Moved(Turned(kwNewBox(2.125, 2.125, 2.125, 0), Turn(240), Turn(240), Turn(240)), -10 / 97.0,
                       -29 / 97.0, -24 / 97.0));
  SolidPtr turned(TurnedAboutItsCentre(box.get(), 0, -1, 1e-9));
  CombinedSolids united, common, rest;
  ASSERT_TRUE(kwCombineSolids(box.get(), large.get(), 1, 1, 1, -1, &united));
  SolidPtr first(SolidAsItStands(united));
  ASSERT_TRUE(kwCombineSolids(first.get(), turned.get(), -1, 0, 0, 1, &common));
  SolidPtr second(SolidAsItStands(common));
  ASSERT_TRUE(kwCombineSolids(turned.get(), second.get(), 1, 1, 0, -1, &rest));
  SolidPtr result(SolidAsItStands(rest));
  EXPECT_EQ(FacesWithoutANormal(result.get()), 0);
  EXPECT_TRUE(SolidIsSound(result.get(), KW_CHECK_ALLOW_EMPTY | KW_CHECK_SHARED_EDGES));
  EXPECT_NEAR(CombinedVolume(rest), kwSolidVolume(turned.get()) - CombinedVolume(common), 1e-9);
}

}  // namespace

namespace {

// A box minus its copy turned by 1e-9 leaves slivers whose corners the
// difference parts a few doubles apart where it pinched them. United with
// its own copy turned by 1e-9, the merge of points a rounding apart makes
// two such corners of the slivers one again, and the fan of one of them
// cannot go back where it was (its neighbours moved with it). The two
// corners are apart in the operand, so the union must not leave two records
// at one position there.
TEST(PinchedByTheRounding, BoxSliversUnitedWithTheirCopyTurnedHaveOneRecordPerPosition) {
  SolidPtr box(kwNewBox(0.25 + 118 / 128.0, 0.25 + 99 / 128.0, 0.25 + 104 / 128.0, 0));
  kwRotateSolid(box.get(), 0, 16 * kPi / 12, 17 * kPi / 12);
  kwTranslateSolid(box.get(), -0.25, -1, -1);
  SolidPtr turned(TurnedAboutItsCentre(box.get(), Turn(31), -1, 1e-9));
  SolidPtr slivers(kwSubtractSolids(box.get(), turned.get()));
  ASSERT_TRUE(slivers.get());
  SolidPtr again(TurnedAboutItsCentre(slivers.get(), 0, -1, 1e-9));
  ExpectUnionAndIntersectionManifold(slivers.get(), again.get(), 1e-14);
}

}  // namespace

namespace {

// A face whose corners are a hair out of line (the middle one 1e-18 off the
// line of the others, where three sheets of a union meet) has no normal in
// doubles although its corners are not exactly in line: an STL file would
// write it as "facet normal 0 0 0". Asked to, the needles' split takes it
// like a face exactly in line: the face across its long edge is cut at its
// middle corner, which moves the surface by the needle's height alone.
TEST(BooleanPositions, NeedleWithNoNormalInDoublesIsSplitAway) {
  const std::vector<Vector> points = {{0.46550000600697511, 0.15949999399302495, 0.053120182892209433, 1},
                                      {0.62499997416581787, 2.5834182200345328e-08, -0.0073203174650861673, 1},
                                      {0.60568196065349345, 0.019318039346506624, 1.3448840473804644e-16, 1},
                                      {0.5, 0.25, -0.5, 1},
                                      {0.75, 0.25, 0.5, 1}};
  enum : uint32_t { a, b, c, d, e };
  auto normalOf = [&](const std::array<uint32_t, 3>& t) {
    Vector n;
    kwTriangleNormal(&n, &points[t[0]], &points[t[1]], &points[t[2]]);
    return n;
  };
  auto hasNoNormal = [&](const std::array<uint32_t, 3>& t) {
    const Vector n = normalOf(t);
    return n.x == 0 && n.y == 0 && n.z == 0;
  };
  auto volumeOf = [&](const std::vector<std::array<uint32_t, 3>>& surface) {
    double volume = 0;
    for (const auto& f : surface) {
      Vector u;
      kwCrossVectors(&u, &points[f[1]], &points[f[2]]);
      volume += kwDotVectors(&points[f[0]], &u) / 6;
    }
    return volume;
  };
  // The tetrahedron a, b, d, e with its edge a - b cut at c on d's side.
  const std::vector<std::array<uint32_t, 3>> surface = {{a, d, c}, {c, d, b}, {a, b, e}, {b, a, c}, {a, e, d}, {b, d, e}};
  ASSERT_FALSE(kwPointsInLine(&points[a], &points[b], &points[c]));
  ASSERT_TRUE(hasNoNormal({b, a, c}));
  for (const bool mayShareEdges : {false, true}) {
    auto t = surface;
    EXPECT_EQ(kwSplitNeedles(points.data(), &t, mayShareEdges, true), 0u) << mayShareEdges;
    EXPECT_EQ(t.size(), 6u) << mayShareEdges;
    std::map<std::pair<uint32_t, uint32_t>, int> uses;
    for (const auto& f : t) {
      EXPECT_FALSE(hasNoNormal(f)) << f[0] << f[1] << f[2];
      for (int i = 0; i < 3; ++i) ++uses[{f[i], f[(i + 1) % 3]}];
    }
    for (const auto& [edge, n] : uses) {
      EXPECT_EQ(n, 1) << edge.first << "-" << edge.second;
      EXPECT_EQ(uses.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
    EXPECT_NEAR(volumeOf(t), volumeOf(surface), 1e-15);
  }
}

}  // namespace
