// Solid booleans on near-coincident operands: a solid against a copy turned
// by a tiny angle, faces that overlap by a hair, a solid lifted or shifted by
// far less than its size, and long chains of operations (a sphere drilled
// again and again, a comb cut and built up flush). Each case runs the union,
// the intersection and both differences and checks that every result is
// closed and that the volumes add up:
//   vol(A u B) + vol(A n B) = vol(A) + vol(B),  vol(A - B) = vol(A) - vol(A n B).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_solid_support.h"

namespace {

const int kCheck = KW_CHECK_ALLOW_EMPTY;

// Closure of all four results and the two identities (each way), within a
// tolerance relative to the operands' volumes.
::testing::AssertionResult BooleansHold(const Solid* a, const Solid* b, double relative = 1e-9) {
  SolidPtr u(kwUnionSolids(a, b)), i(kwIntersectSolids(a, b));
  SolidPtr ab(kwSubtractSolids(a, b)), ba(kwSubtractSolids(b, a));
  const struct {
    const char* name;
    const Solid* s;
  } results[] = {{"union", u.get()}, {"intersection", i.get()}, {"a - b", ab.get()}, {"b - a", ba.get()}};
  for (const auto& r : results) {
    if (!r.s) return ::testing::AssertionFailure() << r.name << ": no result";
    char why[256] = "";
    if (!kwCheckSolid(r.s, kCheck, why, sizeof why))
      return ::testing::AssertionFailure() << r.name << " not sound: " << why;
  }
  const double va = kwSolidVolume(a), vb = kwSolidVolume(b);
  const double vu = kwSolidVolume(u.get()), vi = kwSolidVolume(i.get());
  const double vab = kwSolidVolume(ab.get()), vba = kwSolidVolume(ba.get());
  const double tolerance = relative * (va + vb);
  if (std::fabs(vu + vi - va - vb) > tolerance || std::fabs(vab - (va - vi)) > tolerance ||
      std::fabs(vba - (vb - vi)) > tolerance)
    return ::testing::AssertionFailure() << "volumes: a " << va << ", b " << vb << ", union " << vu
                                         << ", intersection " << vi << ", a - b " << vab << ", b - a " << vba;
  return ::testing::AssertionSuccess();
}

std::string Name(const char* what, double value, const char* more = "") {
  std::ostringstream out;
  out << what << " " << value << more;
  return out.str();
}

Solid* Shape(const std::string& kind) {
  if (kind == "cube") return kwNewBox(1, 1, 1, 0);
  if (kind == "cylinder") return kwNewCylinder(1, 0.5, 32);
  return kwNewPrism(1, 1, 1, 0.3);
}

// A copy of the shape turned by `angle` about each axis named in `axes`,
// around the shape's centre.
Solid* Turned(const std::string& kind, double angle, const std::string& axes) {
  Solid* s = Shape(kind);
  Vector c;
  kwSolidCentroid(&c, s);
  kwTranslateSolid(s, -c.x, -c.y, -c.z);
  kwRotateSolid(s, axes.find('x') != std::string::npos ? angle : 0, axes.find('y') != std::string::npos ? angle : 0,
                axes.find('z') != std::string::npos ? angle : 0);
  kwTranslateSolid(s, c.x, c.y, c.z);
  return s;
}

TEST(BooleanNearCoincident, SolidAgainstItselfTurnedByATinyAngle) {
  for (const char* kind : {"cube", "cylinder", "prism"})
    for (double angle : {1e-3, 1e-4, 1e-5, 1e-6, 1e-7})
      for (const char* axes : {"z", "xyz"}) {
        SolidPtr a(Shape(kind)), b(Turned(kind, angle, axes));
        EXPECT_TRUE(BooleansHold(a.get(), b.get())) << Name(kind, angle, (std::string(" about ") + axes).c_str());
      }
}

TEST(BooleanNearCoincident, CubesOverlappingByAHair) {
  for (double overlap : {1e-5, 1e-6, 1e-7, 1e-8, 1e-9})
    for (double side : {0.0, 0.25}) {
      SolidPtr a(kwNewBox(1, 1, 1, 0)), b(kwNewBox(1, 1, 1, 0));
      kwTranslateSolid(b.get(), 1 - overlap, side, side);
      EXPECT_TRUE(BooleansHold(a.get(), b.get())) << Name("cubes overlapping by", overlap, side > 0 ? " moved aside" : "");
    }
}

TEST(BooleanNearCoincident, SolidMovedByFarLessThanItsSize) {
  struct Case {
    const char* name;
    std::function<Solid*()> make;
    double dx, dy, dz;
  } cases[] = {
      {"cylinder lifted 1e-8", [] { return kwNewCylinder(1, 0.5, 32); }, 0, 0, 1e-8},
      {"sphere shifted 1e-9", [] { return kwNewSphere(1, 32, 16); }, 1e-9, 0, 0},
      {"sphere shifted 1e-9 on all axes", [] { return kwNewSphere(1, 24, 12); }, 1e-9, 1e-9, 1e-9},
      {"cube lifted 1e-7", [] { return kwNewBox(1, 1, 1, 0); }, 0, 0, 1e-7},
  };
  for (const Case& k : cases) {
    SolidPtr a(k.make()), b(k.make());
    kwTranslateSolid(b.get(), k.dx, k.dy, k.dz);
    EXPECT_TRUE(BooleansHold(a.get(), b.get())) << k.name;
  }
}

TEST(BooleanNearCoincident, SphereAgainstItselfTurnedAboutX) {
  const struct {
    const char* name;
    int around, poles;
    double angle;
  } cases[] = {
      {"48 x 24 turned half a segment", 48, 24, kwPi / 48},
      {"32 x 16 turned 1e-3", 32, 16, 1e-3},
  };
  for (const auto& k : cases) {
    SolidPtr a(kwNewSphere(1, k.around, k.poles)), b(kwNewSphere(1, k.around, k.poles));
    kwRotateSolid(b.get(), k.angle, 0, 0);
    EXPECT_TRUE(BooleansHold(a.get(), b.get())) << k.name;
  }
}

// One step of a chain: the result replaces the body, every step must be a
// closed solid of the expected volume change.
struct Chain {
  SolidPtr body;
  explicit Chain(Solid* start) : body(start) {}
  ::testing::AssertionResult apply(Solid* (*operation)(const Solid*, const Solid*), Solid* tool) {
    SolidPtr other(tool);
    SolidPtr common(kwIntersectSolids(body.get(), other.get()));
    const double before = kwSolidVolume(body.get()), added = kwSolidVolume(other.get());
    const double shared = kwSolidVolume(common.get());
    Solid* next = operation(body.get(), other.get());
    if (!next) return ::testing::AssertionFailure() << "no result";
    const double expected = operation == kwUnionSolids ? before + added - shared : before - shared;
    const double volume = kwSolidVolume(next);
    kwFreeSolid(body.s);
    body.s = next;
    char why[256] = "";
    if (!kwCheckSolid(next, kCheck, why, sizeof why)) return ::testing::AssertionFailure() << why;
    if (std::fabs(volume - expected) > 1e-9 * (before + added))
      return ::testing::AssertionFailure() << "volume " << volume << ", expected " << expected;
    return ::testing::AssertionSuccess();
  }
};

TEST(BooleanChains, SphereDrilledByTwelveCylindersThroughItsCentre) {
  Chain chain(kwNewSphere(1, 32, 16));
  for (int k = 0; k < 12; ++k) {
    // Directions spread over a half sphere, each drill through the centre.
    const double polar = 0.3 + 1.2 * (k % 4) / 3, azimuth = k * 2.39996;
    const Vector direction{std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar), 1};
    const Vector from{-1.5 * direction.x, -1.5 * direction.y, -1.5 * direction.z, 1};
    const Vector to{1.5 * direction.x, 1.5 * direction.y, 1.5 * direction.z, 1};
    EXPECT_TRUE(chain.apply(kwSubtractSolids, kwNewCylinderBetween(&from, &to, 0.15, 16))) << "drill " << k;
  }
}

TEST(BooleanChains, CombCutAndBuiltUpFlush) {
  // A bar 21 x 2 x 2: ten slots 1 wide cut from its top, then ten teeth of
  // 1 x 2 x 1 set flush on the top between them.
  Chain chain(kwNewBox(21, 2, 2, 0));
  for (int k = 0; k < 10; ++k) {
    Solid* slot = kwNewBox(1, 3, 1, 0);
    kwTranslateSolid(slot, 2 * k + 1, -0.5, 1.5);
    EXPECT_TRUE(chain.apply(kwSubtractSolids, slot)) << "slot " << k;
  }
  for (int k = 0; k < 10; ++k) {
    Solid* tooth = kwNewBox(1, 2, 1, 0);
    kwTranslateSolid(tooth, 2 * k, 0, 2);
    EXPECT_TRUE(chain.apply(kwUnionSolids, tooth)) << "tooth " << k;
  }
  EXPECT_NEAR(kwSolidVolume(chain.body.get()), 21 * 2 * 2 - 10 * 2 * 0.5 + 10 * 2, 1e-9);
}

// A builder solid turned about x, then y, then z, and moved.
Solid* Placed(Solid* s, double ax, double ay, double az, double dx, double dy, double dz) {
  kwRotateSolid(s, ax, ay, az);
  kwTranslateSolid(s, dx, dy, dz);
  return s;
}

// A chain of operations: the start solid, then each operation with its tool
// solid; the result replaces the body. Every step must hold all four
// operations of the body and the tool.
struct ChainStep {
  Solid* (*operation)(const Solid*, const Solid*);
  std::function<Solid*()> tool;
};
struct ChainCase {
  const char* name;
  std::function<Solid*()> start;
  std::vector<ChainStep> steps;
};

void ExpectEveryStepHolds(const ChainCase& k) {
  SolidPtr body(k.start());
  for (size_t n = 0; n < k.steps.size(); ++n) {
    SolidPtr tool(k.steps[n].tool());
    EXPECT_TRUE(BooleansHold(body.get(), tool.get())) << k.name << ", step " << n;
    Solid* next = k.steps[n].operation(body.get(), tool.get());
    ASSERT_NE(next, nullptr) << k.name << ", step " << n;
    kwFreeSolid(body.s);
    body.s = next;
  }
}

// Chains whose results hold parts that only touch (turned cones or boxes
// meeting at a corner or on a face). Where a later cut crosses such a spot,
// the points where earlier cuts crossed edges must lie where they are
// exactly, to the rounding of a coordinate: rounded more loosely, parts that
// touch overlap by a hair and the next cut there crosses itself, leaving the
// result open.
TEST(BooleanChains, PartsThatTouchInAnEarlierResult) {
  const double turn = 2 * kwPi / 256, step = kwPi / 12;
  using Operation = Solid* (*)(const Solid*, const Solid*);
  struct Step {
    Operation operation;
    std::function<Solid*()> tool;
  };
  auto cone = [=](double x, double y, double z) {
    return [=] { return Placed(kwNewCone(1.640625, 0.8203125, 7), 178 * turn, 178 * turn, 178 * turn, x, y, z); };
  };
  const struct {
    const char* name;
    std::function<Solid*()> start;
    std::vector<Step> steps;
  } cases[] = {
      {"turned cones, intersected again and again",
       cone(50 / 97.0, 50 / 97.0, 50 / 97.0),
       {{kwIntersectSolids, cone(48 / 97.0, 50 / 97.0, 50 / 97.0)},
        {kwIntersectSolids, cone(50 / 97.0, 50 / 97.0, 50 / 97.0)},
        {kwIntersectSolids, cone(50 / 97.0, 50 / 97.0, 50 / 97.0)}}},
      {"sphere and turned boxes meeting at a corner",
       [] { return Placed(kwNewSphere(0.7109375, 8, 6), 0, 0, 0, -1, 0, -1); },
       {{kwUnionSolids, [=] { return Placed(kwNewBox(0.6328125, 1.265625, 0.7109375, 0), 12 * step, 0, 14 * step, -0.75, -1, -1); }},
        {kwUnionSolids,
         [=] { return Placed(kwNewCylinder(0.2890625, 0.625, 8), 128 * turn, 255 * turn, 255 * turn, 127 / 97.0, 127 / 97.0, 127 / 97.0); }},
        {kwUnionSolids, [=] { return Placed(kwNewBox(0.2890625, 1.25, 1.25, 0), 15 * step, 15 * step, 15 * step, -1, -1, -1); }},
        {kwSubtractSolids, [] { return Placed(kwNewBox(0.25, 0.25, 0.25, 0), 0, 0, 0, -1, -1, -1); }}}},
  };
  for (const auto& k : cases) {
    SolidPtr body(k.start());
    for (size_t i = 0; i < k.steps.size(); ++i) {
      SolidPtr tool(k.steps[i].tool());
      EXPECT_TRUE(BooleansHold(body.get(), tool.get())) << k.name << ", step " << i;
      Solid* next = k.steps[i].operation(body.get(), tool.get());
      kwFreeSolid(body.s);
      body.s = next;
    }
  }
}

// A cylinder united again and again with copies of itself turned by a hair:
// the cut faces hold runs of several points at one place, and the face
// around them must be triangulated by where the loop comes from and goes
// to past the whole run, or a sheet is left that the next union cuts open.
TEST(BooleanChains, CylinderUnitedWithCopiesTurnedByAHair) {
  const double turn = 2 * kwPi / 256, move = 127 / 97.0;
  auto cylinder = [=](double ay) {
    return Placed(kwNewCylinder(2.2421875, 1.12109375, 8), 255 * turn, ay * turn, 255 * turn, move, move, move);
  };
  SolidPtr body(cylinder(247));
  for (int step = 0; step < 4; ++step) {
    SolidPtr copy(cylinder(255));
    EXPECT_TRUE(BooleansHold(body.get(), copy.get())) << "step " << step;
    Solid* next = kwUnionSolids(body.get(), copy.get());
    kwFreeSolid(body.s);
    body.s = next;
  }
}

// Chains whose operands have faces lying on each other's faces, so that the
// results carry pieces cut where an edge of one solid runs in the plane of a
// face of the other. Such an edge crosses the face only by the operands'
// infinitely small motion, at a place the rounded distances of its ends
// cannot tell; a crossing put elsewhere along the edge folds the pieces
// around it over each other, and the next operation on that result took
// whole parts to the wrong side.
TEST(BooleanChains, ResultsOfFacesLyingOnFacesTakeFurtherOperations) {
  const double turn = 178 * 2 * kwPi / 256, at = 50.0 / 97;
  // A cone turned about all three axes, moved along x by `dx` from `at`.
  auto cone = [=](double radius, double ax, double dx) {
    return Placed(kwNewCone(1.640625, radius, 7), ax, turn, turn, at + dx, at, at);
  };
  const ChainCase cases[] = {
      {"a cone cut to a lens by a copy moved aside, then met by the cone again twice",
       [=] { return cone(0.8203125, turn, 0); },
       {{kwIntersectSolids, [=] { return cone(0.8203125, turn, -95.0 / 97); }},
        {kwIntersectSolids, [=] { return cone(0.8203125, turn, 0); }},
        {kwIntersectSolids, [=] { return cone(0.8203125, turn, 0); }}}},
      {"a sphere met by three cones on one apex",
       [=] { return Placed(kwNewSphere(0.8203125, 8, 6), turn, turn, turn, at, at, at); },
       {{kwIntersectSolids, [=] { return cone(0.8203125, turn, 0); }},
        {kwIntersectSolids, [=] { return cone(0.796875, turn, 0); }},
        {kwIntersectSolids, [=] { return cone(0.375, 0, 0); }}}},
      {"a cone with a prism on its base rim, then a sphere on the rim",
       [] { return Placed(kwNewCone(0.90625, 1.12109375, 7), 0, 0, 0, -0.875, -1, -1); },
       {{kwUnionSolids, [] { return Placed(kwNewPrism(0.25, 0.3359375, 0.25, 0.3), 0, 0, 0, -1, -1, -1); }},
        {kwSubtractSolids, [] { return Placed(kwNewSphere(0.125, 8, 6), 0, 0, 0, -1, -1, -1); }}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}

// Sheets of one operand lying on each other where they meet a face edge of
// the other: a union whose operands' faces lie on each other but for a
// corner rounded a hair lower keeps both faces there, two sheets a hair
// apart meeting along an edge; boxes joined on a cone's corner leave several
// sheets through one corner. An edge of the next operand through such a
// place crosses the sheets at one point, whatever the motion, and the order
// taken there made the curves the sheets cut across the operand's face cross
// each other; a curve left out of the cut took part of the face to the
// wrong side.
TEST(BooleanChains, SheetsMeetingAnEdgeAtOnePoint) {
  auto box = [](double x, double y, double z, double az) {
    return Placed(kwNewBox(x, y, z, 0), 0, 0, az, -1, -1, -1);
  };
  const ChainCase cases[] = {
      {"a cone with a small sphere at its base centre and a box under its base, then a cylinder there",
       [] { return Placed(kwNewCone(0.90625, 1.12109375, 7), 0, 0, 0, -1, -1, -1); },
       {{kwUnionSolids, [] { return Placed(kwNewSphere(0.125, 8, 6), 0, 8 * kwPi / 12, kwPi / 12, -1, -1, -1); }},
        {kwUnionSolids,
         [] { return Placed(kwNewBox(0.25, 1.140625, 2.2421875, 0), 15 * kwPi / 12, kwPi / 2, 0, 0.5, -1, -1); }},
        {kwIntersectSolids, [] { return Placed(kwNewCylinder(0.25, 0.125, 8), 14 * kwPi / 12, 0, 0, -1, -1, -1); }}}},
      {"a cone on its side with four boxes joined at its base centre",
       [] { return Placed(kwNewCone(0.25, 0.93359375, 7), 6 * kwPi / 12, 0, 0, -1, -1, -1); },
       {{kwUnionSolids, [=] { return box(0.25, 0.25, 0.25, 17 * kwPi / 12); }},
        {kwUnionSolids, [=] { return box(0.25, 1.25, 0.25, 3 * kwPi / 12); }},
        {kwUnionSolids,
         [] { return Placed(kwNewBox(0.25, 1.1796875, 0.25, 0), 13 * kwPi / 12, 0, 0, -1, -1, -1); }},
        {kwUnionSolids, [=] { return box(0.8828125, 0.25, 0.25, 0); }}}},
      {"a turned cone with boxes joined at its base centre, then the first box again",
       [] { return Placed(kwNewCone(0.25, 0.93359375, 7), 6 * kwPi / 12, 0, 15 * kwPi / 12, -1, -1, -1); },
       {{kwUnionSolids, [=] { return box(0.25, 0.25, 0.25, 0); }},
        {kwUnionSolids, [=] { return box(0.25, 0.25, 0.5625, 17 * kwPi / 12); }},
        {kwUnionSolids, [] { return Placed(kwNewBox(0.25, 0.25, 0.25, 0), 0, 0, 0, -1, -1, 0.625); }},
        {kwUnionSolids, [=] { return box(0.25, 0.25, 0.25, 0); }}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}

// Three parts of a result touching along one edge (boxes joined on one
// corner): an edge of them piercing a face of the next operand makes six
// curves meet at one point there. Taken in their order around the edge,
// each part's two faces pair up, and the curves through the point cut the
// face; left unpaired, the curves ended there and the face stayed whole,
// its part outside the other solid counted inside.
TEST(BooleanChains, CurvesThroughAnEdgeWhereThreePartsTouch) {
  ExpectEveryStepHolds(
      {"boxes and a sphere joined on one corner, then a long box from that corner",
       [] {
         return Placed(kwNewOctahedron(0.27734375), 255 * 2 * kwPi / 256, 0, 0, 127.0 / 97, -128.0 / 97,
                       -128.0 / 97);
       },
       {{kwSubtractSolids,
         [] { return Placed(kwNewBox(0.25, 0.25, 2.1875, 0), 0, 0, 10 * kwPi / 12, -1, -1, 0.5); }},
        {kwUnionSolids, [] { return Placed(kwNewSphere(0.125, 8, 6), 2 * kwPi / 12, 0, 0, -1, -1, -1); }},
        {kwUnionSolids,
         [] { return Placed(kwNewBox(0.25, 0.25, 1.171875, 0), 22 * kwPi / 12, 22 * kwPi / 12, 0, -1, -1, -1); }},
        {kwUnionSolids, [] { return Placed(kwNewBox(0.25, 0.25, 0.25, 0), 0, 0, 0, -1, -1, -1); }},
        {kwSubtractSolids, [] { return Placed(kwNewBox(1, 0.25, 0.25, 0), 0, 0, 0, -1, -1, -1); }}}});
}

// A result part far from the origin and thinner than its coordinates can
// resolve (a tip of one operand poking through the other's face by a
// rounding) encloses no volume: it must leave the result, however the
// volume summed over the whole solid rounds there.
TEST(BooleanChains, PartOfNoThicknessFarFromTheOriginLeaves) {
  ExpectEveryStepHolds(
      {"a small sphere cut by a prism, then minus a longer prism on the same faces",
       [] { return Placed(kwNewSphere(0.125, 8, 6), 0, 19 * kwPi / 12, 19 * kwPi / 12, 1, 1, 1); },
       {{kwIntersectSolids, [] { return Placed(kwNewPrism(0.7734375, 0.7734375, 0.7734375, 0.3), 0, 0, 0, 1, 1, 1); }},
        {kwSubtractSolids, [] { return Placed(kwNewPrism(1.7734375, 0.7734375, 0.7734375, 0.3), 0, 0, 0, 1, 1, 1); }},
        {kwUnionSolids, [] { return Placed(kwNewBox(0.25, 0.25, 0.25, 0), 0, 0, 0, -1, -1, -1); }}}});
}

// A closed curve a face is cut along that runs along the face's own edge
// (parts of the other solid with corners lying on that edge), in a face
// where another curve touches the same edge: all the curve's points lie on
// borders in the plane, so counting which region holds them picked the
// region across the touching curve, and the pieces there took the wrong
// side. The region around a point well inside the curve holds it.
TEST(BooleanChains, ClosedCurveAlongAFaceEdgeBesideACurveTouchingIt) {
  auto box = [](double y, double az, double dy) { return Placed(kwNewBox(0.25, y, 0.25, 0), az, az, az, -1, dy, -1); };
  const ChainCase cases[] = {
      {"a cylinder with a box on its end, cut by a turned octahedron, a turned cylinder and a box",
       [] { return Placed(kwNewCylinder(1, 0.125, 8), 0, 0, 0, -1, -0.875, -1); },
       {{kwUnionSolids, [] { return Placed(kwNewBox(0.25, 0.25, 0.25, 0), 0, 0, 0, -0.875, -0.875, -0.875); }},
        {kwSubtractSolids,
         [] { return Placed(kwNewOctahedron(0.26171875), 11 * kwPi / 12, 11 * kwPi / 12, 11 * kwPi / 12, -0.875, -0.875, -0.875); }},
        {kwSubtractSolids, [] { return Placed(kwNewCylinder(0.25, 0.125, 8), 0, 0, kwPi / 6, -1, -1, -1); }},
        {kwSubtractSolids, [=] { return box(0.25, 0, -1); }}}},
      {"an octahedron minus a box, joined by a turned box, then met by a prism",
       [] { return Placed(kwNewOctahedron(0.5), 14 * kwPi / 12, 0, 0, -0.875, -1, -1); },
       {{kwSubtractSolids, [=] { return box(0.25, 0, -1); }},
        {kwUnionSolids, [=] { return box(0.5234375, kwPi / 4, -0.875); }},
        {kwIntersectSolids, [] { return Placed(kwNewPrism(0.25, 0.25, 1, 0.3), 0, 0, 0, -1, -1, -1); }}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}

}  // namespace

// Chains that meet a solid again after uniting with it or cutting it away,
// so that a face of the tool is crossed along two closed curves, one inside
// the other: the outer where a face of the body lies on the whole face, the
// inner where a corner of the body pokes through it. The inner curve must be
// a hole in the region the outer one encloses; put in the region around both
// instead, its inside is classified across the outer curve and the result
// is left open there.
TEST(BooleanChains, ClosedCurvesOneInsideTheOtherInAFace) {
  const double turn = 2 * kwPi / 256;
  auto cylinder = [=](double height, double a, double move) {
    return [=] { return Placed(kwNewCylinder(height, height / 2, 8), a * turn, a * turn, a * turn, move, move, move); };
  };
  auto octahedron = [=](double size, double ax, double ay, double az, double dx, double dy, double dz) {
    return [=] { return Placed(kwNewOctahedron(size), ax * turn, ay * turn, az * turn, dx, dy, dz); };
  };
  const ChainCase cases[] = {
      {"a turned cylinder united twice with a copy turned otherwise",
       [=] { return Placed(kwNewCylinder(2.2421875, 1.12109375, 8), 255 * turn, 248 * turn, 246 * turn, 127 / 97.0, 127 / 97.0, 127 / 97.0); },
       {{kwUnionSolids, cylinder(2.2421875, 255, 127 / 97.0)},
        {kwUnionSolids, cylinder(2.2421875, 255, 127 / 97.0)}}},
      {"a bar cut by an octahedron, united with a second and cut by it again",
       [] { return kwNewBox(1, 0.25, 0.3125, 0); },
       {{kwSubtractSolids, octahedron(1.12109375, 255, 161, 161, 127 / 97.0, 127 / 97.0, -120 / 97.0)},
        {kwUnionSolids, octahedron(0.75390625, 161, 161, 161, 33 / 97.0, 33 / 97.0, 33 / 97.0)},
        {kwSubtractSolids, octahedron(0.75390625, 161, 161, 161, 33 / 97.0, 33 / 97.0, 33 / 97.0)}}},
      {"a sphere and a box united twice with a turned cylinder",
       [] { return Placed(kwNewSphere(0.125, 8, 6), 15 * kwPi / 12, 0, 19 * kwPi / 12, -0.875, -1, -1); },
       {{kwUnionSolids, [] { return Placed(kwNewBox(0.7734375, 0.7734375, 0.7734375, 0), 0, 0, 0, 0.75, 0.75, 0.75); }},
        {kwUnionSolids, cylinder(1.8203125, 201, 73 / 97.0)},
        {kwUnionSolids, cylinder(1.8203125, 201, 73 / 97.0)}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}

// Chains that take a solid away and add it, or meet it, again: the body then
// has wedges of no thickness to speak of where its faces were cut at a tiny
// angle, folded over at their edges by the rounding of the points there. The
// exact cut of such a body may leave pieces that do not meet; the operation
// is then made again with the operands moved otherwise, and must close.
TEST(BooleanChains, BodyCrossingItselfByRoundingMeetsTheToolAgain) {
  const double turn = 2 * kwPi / 256;
  auto sphere = [] { return Placed(kwNewSphere(0.6015625, 8, 6), 0, 0, 0, -0.625, -0.625, -0.625); };
  auto cylinder = [=] {
    return Placed(kwNewCylinder(2.2421875, 1.12109375, 8), 255 * turn, 255 * turn, 255 * turn, 127 / 97.0, 127 / 97.0,
                  127 / 97.0);
  };
  auto octahedron = [](double dx, double dz) { return [=] { return Placed(kwNewOctahedron(0.58984375), 0, 0, 0, dx, -1, dz); }; };
  const ChainCase cases[] = {
      {"a cylinder united with a sphere, which is then taken away twice",
       [=] { return Placed(kwNewCylinder(1.203125, 0.6015625, 8), 227 * turn, 122 * turn, 128 * turn, -6 / 97.0, -6 / 97.0, -6 / 97.0); },
       {{kwUnionSolids, sphere}, {kwSubtractSolids, sphere}, {kwSubtractSolids, sphere}}},
      {"a short cylinder cut by a long one turned by a hair, which is then added twice",
       [=] { return Placed(kwNewCylinder(0.703125, 1.12109375, 8), 255 * turn, turn, 0, 127 / 97.0, 127 / 97.0, 127 / 97.0); },
       {{kwSubtractSolids, cylinder}, {kwUnionSolids, cylinder}, {kwUnionSolids, cylinder}}},
      {"a turned cylinder cut by an octahedron and built up by it again and again",
       [=] { return Placed(kwNewCylinder(1.9921875, 1.12109375, 8), 37 * turn, 119 * turn, 119 * turn, -9 / 97.0, -111 / 97.0, -9 / 97.0); },
       {{kwSubtractSolids, octahedron(-1, -1)},
        {kwUnionSolids, octahedron(-1, -1)},
        {kwSubtractSolids, octahedron(-0.125, -1)},
        {kwUnionSolids, octahedron(-1, -1)}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}

// Chains that meet the same tool again after earlier cuts left the body
// crossing itself by the rounding of its points (thin wedges folded over,
// pockets of no thickness). The cut against such a body leaves, in every
// motion of the operands, patches of pieces facing the wrong way against
// the faces around them; they are turned over, and the result must close
// with the right volume.
TEST(BooleanChains, PatchesFacingTheWrongWayInACutAgainstABodyCrossingItself) {
  // Turns in steps of 2 pi / 256, and of pi / 12 (as k * kwPi / 12: the
  // last bit of the angle decides these cases).
  const double turn = 2 * kwPi / 256;
  const ChainCase cases[] = {
      {"a prism and two boxes on one corner, the turned box added again",
       [=] { return Placed(kwNewPrism(1.6796875, 1.6796875, 1.6796875, 0.3), 0, 0, 0, 0.0, -0.75, -1.0); },
       {{kwUnionSolids, [=] { return Placed(kwNewBox(0.953125, 0.25, 0.5546875, 0), 0, 0, 0, 0.0, 0.0, 0.0); }},
        {kwUnionSolids, [=] { return Placed(kwNewBox(0.578125, 0.578125, 0.578125, 0), 18 * kwPi / 12, 18 * kwPi / 12, 18 * kwPi / 12, 0.0, 0.0, 0.0); }},
        {kwUnionSolids, [=] { return Placed(kwNewBox(0.578125, 0.578125, 0.578125, 0), 18 * kwPi / 12, 18 * kwPi / 12, 18 * kwPi / 12, 0.0, 0.0, 0.0); }}}},
      {"a sphere cut by turned copies of itself again and again",
       [=] { return Placed(kwNewSphere(0.25, 8, 6), 10 * kwPi / 12, 8 * kwPi / 12, 8 * kwPi / 12, 0.875, 0.875, 0.875); },
       {{kwSubtractSolids, [=] { return Placed(kwNewSphere(0.25, 8, 6), 8 * kwPi / 12, 13 * kwPi / 12, 8 * kwPi / 12, 0.875, 0.875, 0.875); }},
        {kwSubtractSolids, [=] { return Placed(kwNewSphere(0.25, 8, 6), 8 * kwPi / 12, 8 * kwPi / 12, 8 * kwPi / 12, 0.875, 0.875, 0.875); }},
        {kwSubtractSolids, [=] { return Placed(kwNewSphere(0.25, 8, 6), 8 * kwPi / 12, 8 * kwPi / 12, 8 * kwPi / 12, 0.875, 0.875, 0.875); }}}},
      {"a sphere cut by an octahedron that is added back and met again",
       [=] { return Placed(kwNewSphere(0.62109375, 8, 6), 22 * kwPi / 12, 16 * kwPi / 12, 17 * kwPi / 12, 0.5, 0.5, 0.5); },
       {{kwSubtractSolids, [=] { return Placed(kwNewOctahedron(1.03515625), 233 * turn, 233 * turn, 233 * turn, 105 / 97.0, 105 / 97.0, 105 / 97.0); }},
        {kwUnionSolids, [=] { return Placed(kwNewOctahedron(1.03515625), 233 * turn, 233 * turn, 233 * turn, 105 / 97.0, 105 / 97.0, 105 / 97.0); }},
        {kwSubtractSolids, [=] { return Placed(kwNewOctahedron(1.03515625), 233 * turn, 233 * turn, 233 * turn, 105 / 97.0, 105 / 97.0, 105 / 97.0); }}}},
      {"a small sphere united with a large one, which is then taken away turned and as it was",
       [=] { return Placed(kwNewSphere(0.3671875, 8, 6), 0, 16 * kwPi / 12, 1 * kwPi / 12, -1.0, -1.0, -1.0); },
       {{kwUnionSolids, [=] { return Placed(kwNewSphere(0.671875, 8, 6), 140 * turn, 140 * turn, 140 * turn, 12 / 97.0, 12 / 97.0, 12 / 97.0); }},
        {kwSubtractSolids, [=] { return Placed(kwNewSphere(0.671875, 8, 6), 204 * turn, 140 * turn, 140 * turn, 12 / 97.0, 12 / 97.0, 12 / 97.0); }},
        {kwSubtractSolids, [=] { return Placed(kwNewSphere(0.671875, 8, 6), 140 * turn, 140 * turn, 140 * turn, 12 / 97.0, 12 / 97.0, 12 / 97.0); }}}},
      {"an octahedron cut, built up and cut again by small turned octahedra",
       [=] { return Placed(kwNewOctahedron(1.12109375), 16 * kwPi / 12, 17 * kwPi / 12, 17 * kwPi / 12, -0.125, -0.125, -0.125); },
       {{kwSubtractSolids, [=] { return Placed(kwNewOctahedron(0.28515625), 17 * kwPi / 12, 17 * kwPi / 12, 17 * kwPi / 12, 1.0, -0.125, -0.125); }},
        {kwSubtractSolids, [=] { return Placed(kwNewOctahedron(0.28515625), 17 * kwPi / 12, 17 * kwPi / 12, 23 * kwPi / 12, -0.125, -0.125, -0.125); }},
        {kwUnionSolids, [=] { return Placed(kwNewOctahedron(0.28515625), 17 * kwPi / 12, 17 * kwPi / 12, 17 * kwPi / 12, -0.125, -0.125, -0.125); }},
        {kwSubtractSolids, [=] { return Placed(kwNewOctahedron(0.28515625), 17 * kwPi / 12, 17 * kwPi / 12, 17 * kwPi / 12, -0.125, -0.125, -0.125); }},
        {kwSubtractSolids, [=] { return Placed(kwNewOctahedron(0.28515625), 17 * kwPi / 12, 17 * kwPi / 12, 17 * kwPi / 12, -0.125, -0.125, -0.125); }}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}

// Chains whose union leaves a strip of faces of no area along several points
// in line, between one long edge on one side and the short edges between
// those points on the other. The faces of the strip flip among themselves
// until they are out of flips; the flip with the proper face across the long
// edge, which changes nothing and ends the strip, must still be taken then:
// collapsing an edge instead moves a corner and changes the volume.
TEST(BooleanChains, StripOfFacesOfNoAreaAlongPointsInLine) {
  auto prism = [](double x, double y, double z, double dx, double dy, double dz) {
    return [=] { return Placed(kwNewPrism(x, y, z, 0.3), 0, 0, 0, dx, dy, dz); };
  };
  auto sphere = [](double radius, double dx, double dy, double dz) {
    return [=] { return Placed(kwNewSphere(radius, 8, 6), 0, 0, 0, dx, dy, dz); };
  };
  const ChainCase cases[] = {
      {"a prism united with a cone, two spheres taken away, then a thin prism",
       prism(1.0546875, 1.0546875, 0.25, -0.125, -1, -1),
       {{kwUnionSolids, [] { return Placed(kwNewCone(0.78125, 0.390625, 7), 0, 0, 0, -1, -1, -1); }},
        {kwSubtractSolids, sphere(0.125, -0.75, -1, -1)},
        {kwSubtractSolids, sphere(0.390625, -1, -1, 0.375)},
        {kwUnionSolids, prism(1.0546875, 0.25, 0.25, -1, -1, -1)}}},
      {"a prism cut by a prism, then a turned box and a long bar added",
       prism(1.0546875, 2.2421875, 2.2421875, -0.5, -1, -0.875),
       {{kwSubtractSolids, prism(0.25, 1.0546875, 1.5859375, -1, -1, -1)},
        {kwUnionSolids, [] { return Placed(kwNewBox(0.25, 0.25, 0.25, 0), 0, 0, 20 * kwPi / 12, -0.75, -0.875, -1); }},
        {kwUnionSolids, [] { return Placed(kwNewBox(2.2421875, 0.25, 0.25, 0), 0, 0, 0, -1, -1, -1); }}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}

// Chains that meet the same tool again, where the first cut against the
// body leaves, in every motion of the operands, a piece of one solid lying
// on a face of the other on the wrong side (the rounding of the body's
// points decided it), so that the pieces kept meet from the same side
// there. Such flat pieces are taken to the other side, in the first cut or
// in one with the operands moved otherwise, where that closes the result
// with a volume the operation can have.
TEST(BooleanChains, FlatPiecesOnTheWrongSideOfAFaceTheToolMeetsAgain) {
  const double turn = 2 * kwPi / 256;
  auto octahedron = [] { return Placed(kwNewOctahedron(0.26171875), 11 * kwPi / 12, 11 * kwPi / 12, 11 * kwPi / 12, -0.875, -0.875, -0.875); };
  auto cylinder = [=] {
    return Placed(kwNewCylinder(2.2421875, 1.12109375, 8), 2 * turn, 0, 0, 127 / 97.0, -126 / 97.0, -120 / 97.0);
  };
  auto prism = [] {
    return Placed(kwNewPrism(2.1796875, 2.1796875, 2.2265625, 0.3), 0, 15 * kwPi / 12, 15 * kwPi / 12, -1.0, -1.0, -1.0);
  };
  auto copy = [=] {
    return Placed(kwNewCylinder(2.2421875, 1.12109375, 8), 255 * turn, 255 * turn, 255 * turn, 127 / 97.0, 127 / 97.0, 127 / 97.0);
  };
  const ChainCase cases[] = {
      {"a cylinder cut by an octahedron, built up by it and cut again",
       [] { return Placed(kwNewCylinder(0.5234375, 0.26171875, 8), 0, 0, 0, -0.875, -0.875, -0.875); },
       {{kwSubtractSolids, octahedron}, {kwUnionSolids, octahedron}, {kwSubtractSolids, octahedron}}},
      {"a cone united with a cylinder and clipped by a prism, twice",
       [] { return Placed(kwNewCone(2.2421875, 1.12109375, 7), 0, 0, 0, -1.0, -1.0, -1.0); },
       {{kwUnionSolids, cylinder}, {kwIntersectSolids, prism}, {kwUnionSolids, cylinder}, {kwIntersectSolids, prism}}},
      // Closes only in a cut with the operands moved otherwise.
      {"a turned cylinder united with a copy turned otherwise, which is taken away and added again",
       [=] { return Placed(kwNewCylinder(2.2421875, 1.12109375, 8), 255 * turn, 255 * turn, 45 * turn, 127 / 97.0, 127 / 97.0, 127 / 97.0); },
       {{kwUnionSolids, copy}, {kwSubtractSolids, copy}, {kwUnionSolids, copy}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}

// A box and a prism on the same base, turned together by k x 15 degrees
// about x, y and z: their corners there are equal bit for bit, but the turn
// leaves the base a hair out of one plane, and the two solids split it along
// different diagonals. Crossing points round onto those corners, and a cut
// could keep a piece of each base over the same place: the union then held
// one face twice, a surface no further operation reads rightly. Every
// result must have each edge used once each way.
TEST(BooleanNearCoincident, SolidsOnOneTurnedBaseCoverItOnce) {
  for (int k = 0; k < 24; ++k) {
    const double angle = k * kwPi / 12;
    SolidPtr box(Placed(kwNewBox(0.25, 0.25, 0.25, 0), angle, angle, angle, -1, -1, -1));
    SolidPtr prism(Placed(kwNewPrism(0.25, 0.25, 2.2421875, 0.3), angle, angle, angle, -1, -1, -1));
    EXPECT_TRUE(BooleansHold(box.get(), prism.get())) << "turned " << k << " x 15 degrees";
    const struct {
      const char* name;
      SolidPtr s;
    } results[] = {{"union", SolidPtr(kwUnionSolids(box.get(), prism.get()))},
                   {"intersection", SolidPtr(kwIntersectSolids(box.get(), prism.get()))},
                   {"box - prism", SolidPtr(kwSubtractSolids(box.get(), prism.get()))},
                   {"prism - box", SolidPtr(kwSubtractSolids(prism.get(), box.get()))}};
    for (const auto& r : results) {
      char why[256] = "";
      EXPECT_TRUE(kwCheckSolid(r.s.get(), KW_CHECK_ALLOW_EMPTY, why, sizeof why))
          << r.name << ", turned " << k << " x 15 degrees: " << why;
    }
  }
}

// A chain that unites a cylinder with a cone, with the same cylinder again,
// then with a copy turned otherwise: the body's side lies on the cylinder's
// and crosses it by the rounding of earlier cut points, and the first cut of
// the last step kept pieces of the cylinder inside the body that closed up
// with pieces around them. The surface met everywhere, but a region was
// enclosed twice: the intersection came out 2% too small, the union's volume
// too large for its shape. Such a cut is made again with the operands moved
// otherwise.
TEST(BooleanChains, PiecesInsideTheBodyClosingUpWithPiecesAroundThem) {
  const double turn = 2 * kwPi / 256;
  const double move = 127 / 97.0;
  auto cylinder = [=](double turnZ) {
    return [=] { return Placed(kwNewCylinder(2.2421875, 1.12109375, 8), 255 * turn, 255 * turn, turnZ * turn, move, move, move); };
  };
  const ChainCase chain{"a cone united with a cylinder, with it again, then with a copy turned about z",
                        [=] { return Placed(kwNewCone(2.2421875, 1.12109375, 7), 255 * turn, 255 * turn, 255 * turn, move, move, move); },
                        {{kwUnionSolids, cylinder(255)}, {kwUnionSolids, cylinder(255)}, {kwUnionSolids, cylinder(47)}}};
  ExpectEveryStepHolds(chain);
}

// Each builder solid against an exact copy of itself, turned together on the
// grid of 15 degrees: the union and the intersection are the solid, the
// difference is empty, and every edge of a result is used once each way.
// The copy is moved by the infinitely small motion, each vertex across every
// face around it; a vertex moved along its faces' summed area vectors, which
// the large faces rule, went inwards across the small end face of a prism
// whose ridge leans past its base, and the union kept pieces of both copies
// there, meeting along edges.
TEST(BooleanNearCoincident, SolidAgainstItsCopyOnTheGridOfTurns) {
  const struct {
    const char* name;
    Solid* (*make)();
  } shapes[] = {
      {"box", [] { return kwNewBox(0.5, 0.75, 0.25, 0); }},
      {"prism leaning past its base", [] { return kwNewPrism(0.25, 0.25, 0.25, 0.3); }},
      {"sphere", [] { return kwNewSphere(0.3, 8, 6); }},
      {"cylinder", [] { return kwNewCylinder(0.7, 0.3, 8); }},
      {"cone", [] { return kwNewCone(0.7, 0.3, 7); }},
      {"octahedron", [] { return kwNewOctahedron(0.4); }},
  };
  for (const auto& shape : shapes)
    for (int a = 0; a < 24; ++a)
      for (int b = 0; b < 24; b += 5) {
        auto placed = [&] {
          return Placed(shape.make(), a * kwPi / 12, b * kwPi / 12, (a + b) % 24 * kwPi / 12, 0.125 * (a % 3), -0.25, 0.375);
        };
        SolidPtr s(placed()), copy(placed());
        const double volume = kwSolidVolume(s.get());
        const struct {
          const char* name;
          SolidPtr result;
          double volume;
        } results[] = {{"union", SolidPtr(kwUnionSolids(s.get(), copy.get())), volume},
                       {"intersection", SolidPtr(kwIntersectSolids(s.get(), copy.get())), volume},
                       {"difference", SolidPtr(kwSubtractSolids(s.get(), copy.get())), 0}};
        for (const auto& r : results) {
          char why[256] = "";
          EXPECT_TRUE(kwCheckSolid(r.result.get(), KW_CHECK_ALLOW_EMPTY, why, sizeof why))
              << shape.name << " turned " << a << ", " << b << ": " << r.name << ": " << why;
          EXPECT_NEAR(kwSolidVolume(r.result.get()), r.volume, 1e-12)
              << shape.name << " turned " << a << ", " << b << ": " << r.name;
        }
      }
}

// Chains that meet the same tool again: the body carries wedges of no
// thickness, folded over by the rounding of earlier cut points and lying in
// the plane of a face of the tool, and crosses itself there. The crossings
// of those wedges with the tool's face are decided by exact signs like any
// others, so each of the four operations closes on its own, with the volume
// identities holding at every step.
TEST(BooleanChains, BodyFoldedOnTheToolsFaceTakesItAgain) {
  const double coarse = kwPi / 12, fine = 2 * kwPi / 256;
  auto ball = [=](double turnX) {
    return [=] { return Placed(kwNewSphere(0.1796875, 8, 6), turnX, 14 * coarse, 14 * coarse, 0.75, 0.75, 0.75); };
  };
  auto sphere = [=](double turnYZ) {
    return [=] {
      return Placed(kwNewSphere(0.9296875, 8, 6), 206 * fine, turnYZ, turnYZ, 78 / 97.0, 78 / 97.0, 78 / 97.0);
    };
  };
  const ChainCase cases[] = {
      {"a ball cut again and again by a turned copy (a union)",
       [] { return Placed(kwNewSphere(0.1796875, 8, 6), 0, 0, 0, 0.75, 0.75, 0.75); },
       {{kwSubtractSolids, ball(14 * coarse)}, {kwSubtractSolids, ball(14 * coarse)}, {kwSubtractSolids, ball(14 * coarse)}}},
      {"a short cylinder cut by a ball, built up by a turned copy and cut by it again (an intersection)",
       [=] { return Placed(kwNewCylinder(0.25, 0.1796875, 8), 14 * coarse, 14 * coarse, 14 * coarse, 0.75, 0.75, 0.75); },
       {{kwSubtractSolids, ball(11 * coarse)}, {kwUnionSolids, ball(14 * coarse)}, {kwSubtractSolids, ball(14 * coarse)}}},
      {"a sphere cut again and again by a copy turned otherwise (a difference)",
       sphere(0),
       {{kwSubtractSolids, sphere(206 * fine)},
        {kwSubtractSolids, sphere(206 * fine)},
        {kwSubtractSolids, sphere(206 * fine)},
        {kwSubtractSolids, sphere(206 * fine)},
        {kwSubtractSolids, sphere(206 * fine)}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}

// A cone cut by a cylinder, then united with that cylinder again and again:
// at the third union a whole region of the cylinder's surface lies on the
// body's, and the pieces around it enclose the body on their own. Each
// piece is kept as the winding numbers say, so the union closes with the
// right volume (a union 2% too large, closed over a region enclosed twice,
// would break the identities).
TEST(BooleanChains, ConeUnitedAgainAndAgainWithTheCylinderThatCutIt) {
  const double turn = 255 * 2 * kwPi / 256, at = 127 / 97.0;
  auto cylinder = [=] { return Placed(kwNewCylinder(2.2421875, 1.12109375, 8), turn, turn, turn, at, at, at); };
  const ChainCase chain{"a cone less a cylinder, united with it three times",
                        [=] { return Placed(kwNewCone(2.2421875, 1.12109375, 7), turn, turn, turn, at, at, at); },
                        {{kwSubtractSolids, cylinder}, {kwUnionSolids, cylinder}, {kwUnionSolids, cylinder}, {kwUnionSolids, cylinder}}};
  ExpectEveryStepHolds(chain);
}

// A sphere cut again and again by a turned copy: the union with the copy
// meets the body along a wide curve that does not lie in one plane. Every
// operation at every step closes with the volumes adding up (b - a of the
// wrong volume, or no closed result, were the faults here).
TEST(BooleanChains, SphereCutAgainAndAgainByATurnedCopy) {
  auto sphere = [](double turnX) {
    return [=] { return Placed(kwNewSphere(0.15625, 8, 6), turnX, 8 * kwPi / 12, 8 * kwPi / 12, 0, 0, 0); };
  };
  ExpectEveryStepHolds({"a sphere cut again and again by a turned copy",
                        sphere(10 * kwPi / 12),
                        {{kwSubtractSolids, sphere(8 * kwPi / 12)},
                         {kwSubtractSolids, sphere(8 * kwPi / 12)},
                         {kwSubtractSolids, sphere(8 * kwPi / 12)}}});
}

// Two spheres united, then cut twice by a copy of one of them turned: the
// second cut runs through the corners of the facets it takes away, on the
// curved side. The result keeps those facets' pieces as they are, so its
// volume is right to the rounding (0.07% too small was the fault here).
TEST(BooleanChains, TwoSpheresCutTwiceByATurnedCopy) {
  const double fine = 2 * kwPi / 256, at = 48 / 97.0;
  auto sphere = [=](double turnX, double y) {
    return [=] { return Placed(kwNewSphere(0.8125, 8, 6), turnX, 176 * fine, 176 * fine, at, y, at); };
  };
  ExpectEveryStepHolds({"two spheres united, less a turned copy twice",
                        sphere(240 * fine, at),
                        {{kwUnionSolids, sphere(176 * fine, -6 / 97.0)},
                         {kwSubtractSolids, sphere(176 * fine, at)},
                         {kwSubtractSolids, sphere(176 * fine, at)}}});
}

// A sphere and a box united, then cut by an octahedron, united with it
// and cut by it again: the intersection with the octahedron at each step
// closes on its own, as every other operation does, with the volumes adding
// up.
TEST(BooleanChains, SphereAndBoxCutAndBuiltUpByAnOctahedron) {
  const double fine = 2 * kwPi / 256;
  auto octahedron = [] { return Placed(kwNewOctahedron(0.35546875), 11 * kwPi / 12, 11 * kwPi / 12, 11 * kwPi / 12, 0, 0, 0); };
  ExpectEveryStepHolds(
      {"a sphere and a box, cut by an octahedron, united with it and cut again",
       [=] { return Placed(kwNewSphere(0.12890625, 8, 6), 95 * fine, 116 * fine, 32 * fine, -128 / 97.0, -70 / 97.0, -80 / 97.0); },
       {{kwUnionSolids, [] { return Placed(kwNewBox(0.25, 1.234375, 0.6328125, 0), 9 * kwPi / 12, kwPi / 12, 0, 0, 0, 0); }},
        {kwSubtractSolids, octahedron},
        {kwUnionSolids, octahedron},
        {kwSubtractSolids, octahedron}}});
}

// Cylinders united and taken away until the body holds the same cylinder
// twice over: at the last step the tool lies on faces of the body. Every
// result closes (an open one would give null) and the volumes add up; the
// intersection is the tool itself.
TEST(BooleanChains, BodyHoldingTheToolTwiceOverMeetsItAgain) {
  const double turn = 255 * 2 * kwPi / 256, at = 127 / 97.0;
  auto cylinder = [=](double radius, double x, double y, double z) {
    return Placed(kwNewCylinder(2.2421875, radius, 8), turn, turn, turn, x, y, z);
  };
  SolidPtr body(cylinder(1.12109375, 126 / 97.0, at, at));
  SolidPtr tool(cylinder(1.12109375, at, at, at));
  const std::pair<Solid* (*)(const Solid*, const Solid*), Solid*> steps[] = {
      {kwUnionSolids, cylinder(1.12109375, 124 / 97.0, 123 / 97.0, -77 / 97.0)},
      {kwSubtractSolids, kwCopySolid(tool.get())},
      {kwUnionSolids, cylinder(0.78515625, at, at, at)},
      {kwUnionSolids, kwCopySolid(tool.get())}};
  for (const auto& [operation, other] : steps) {
    SolidPtr owned(other);
    Solid* next = operation(body.get(), other);
    ASSERT_NE(next, nullptr);
    kwFreeSolid(body.s);
    body.s = next;
  }
  EXPECT_TRUE(BooleansHold(body.get(), tool.get()));
  SolidPtr i(kwIntersectSolids(body.get(), tool.get()));
  ASSERT_TRUE(i.get());
  EXPECT_NEAR(kwSolidVolume(i.get()), kwSolidVolume(tool.get()), 1e-9 * kwSolidVolume(tool.get()));
}

// Chains that meet the same solid again, where the body left by the earlier
// steps crosses itself: two of its sheets, lying on each other a rounding
// apart where its faces were cut on a face of that solid, cross each other.
// The curves the two sheets cut across a face of the solid then cross inside
// it, at a point no edge of either operand passes through; the face is cut
// along both curves through that point, and every result closes.
TEST(BooleanChains, CurvesOfABodyCrossingItselfCrossOnTheToolsFace) {
  const double fine = 2 * kwPi / 256, at = 48 / 97.0, near = 96 / 97.0;
  auto sphere = [=](double turnZ) {
    return [=] { return Placed(kwNewSphere(0.8125, 8, 6), 176 * fine, 176 * fine, turnZ, at, at, at); };
  };
  auto turned = [=] { return Placed(kwNewSphere(1, 8, 6), 224 * fine, 224 * fine, 224 * fine, near, near, near); };
  const ChainCase cases[] = {
      {"a sphere cut again and again by a copy turned otherwise, then met by it",
       [=] { return Placed(kwNewSphere(1, 8, 6), 160 * fine, 224 * fine, 224 * fine, near, near, near); },
       {{kwSubtractSolids, turned}, {kwSubtractSolids, turned}, {kwSubtractSolids, turned}}},
      {"a sphere united with a copy turned about z, then taken away and met again",
       sphere(176 * fine),
       {{kwUnionSolids, sphere(122 * fine)}, {kwSubtractSolids, sphere(176 * fine)}, {kwSubtractSolids, sphere(176 * fine)}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}

// A body crossing itself by rounding, whose two sheets' curves across a face
// of the tool meet where one of them ends: on the face's border, or at a
// point of its own on the other curve, with no point of the other curve
// there. The curves cross with no point in common; the face is cut along
// both, and every result closes with the volumes adding up.
TEST(BooleanChains, CurvesOfABodyCrossingItselfEndOnEachOther) {
  const double fine = 255 * 2 * kwPi / 256, far = 127 / 97.0, turn = 11 * kwPi / 12;
  auto cylinder = [=](double radius, double x) {
    return [=] { return Placed(kwNewCylinder(2.2421875, radius, 8), fine, fine, fine, x, far, far); };
  };
  auto turned = [=](Solid* s) { return Placed(s, turn, turn, turn, -0.875, -0.875, -0.875); };
  auto octahedron = [=] { return turned(kwNewOctahedron(0.26171875)); };
  const ChainCase cases[] = {
      {"a cylinder united with a copy moved aside, the copy taken away, then a thin one united",
       cylinder(1.12109375, -69 / 97.0),
       {{kwUnionSolids, cylinder(1.12109375, far)},
        {kwSubtractSolids, cylinder(1.12109375, far)},
        {kwUnionSolids, cylinder(0.125, far)}}},
      {"a cone cut by a turned box, then by an octahedron turned alike again and again",
       [] { return Placed(kwNewCone(0.40625, 0.125, 7), 0, 0, 0, -1, -0.875, -0.875); },
       {{kwSubtractSolids, [=] { return turned(kwNewBox(0.5234375, 0.5234375, 0.5234375, 0)); }},
        {kwSubtractSolids, octahedron},
        {kwSubtractSolids, octahedron},
        {kwSubtractSolids, octahedron},
        {kwSubtractSolids, octahedron}}},
  };
  for (const ChainCase& k : cases) ExpectEveryStepHolds(k);
}
