// Solid booleans: the classic cube cases (overlap, nesting, shared faces,
// identical and disjoint operands), and property tests over random rigid
// placements of boxes, prisms and spheres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "geometry/bounds.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_solid_support.h"

namespace {

Solid* Cube(double x = 0, double y = 0, double z = 0, double size = 1) {
  Solid* s = kwNewBox(size, size, size, 0);
  kwTranslateSolid(s, x, y, z);
  return s;
}

struct Results {
  SolidPtr unite, intersect, subtract;
  Results(const Solid* a, const Solid* b)
      : unite(kwUnionSolids(a, b)), intersect(kwIntersectSolids(a, b)), subtract(kwSubtractSolids(a, b)) {}
};

const int kEmptyOk = KW_CHECK_ALLOW_EMPTY;

// Two cubes placed against each other in each of the classic ways. Every
// result of every row is checked the same way: sound (closed, every edge used
// once each way), of the expected volume, with the union and intersection
// adding up to the operands and the difference being the first operand less
// the intersection; a face count is checked where it is fixed by the case.
struct CubeCase {
  const char* name;
  double aSize;              // the first cube stands at the origin
  double bX, bY, bZ, bSize;  // the second cube's corner and size
  double unite, intersect, subtract;
  int uniteFaces, intersectFaces, subtractFaces;  // -1: not fixed by the case
};

const CubeCase kCubeCases[] = {
    {"overlapping", 1, 0.5, 0.5, 0.5, 1, 1.875, 0.125, 0.875, -1, -1, -1},
    // A hollow solid: the difference keeps the inner cube's faces as a cavity.
    {"inside", 3, 1, 1, 1, 1, 27, 1, 26, 12, 12, 24},
    // The union drops the shared face; the difference keeps the first cube's.
    {"sharing a face", 1, 1, 0, 0, 1, 2, 0, 1, -1, 0, 12},
    {"identical", 1, 0, 0, 0, 1, 1, 1, 0, -1, -1, 0},
    {"disjoint", 1, 5, 0, 0, 1, 2, 0, 1, 24, 0, 12},
    // The two bodies of the union meet along one edge: each has its own copy
    // of it, so every edge is used once each way.
    {"sharing an edge", 1, 1, 1, 0, 1, 2, 0, 1, -1, -1, -1},
};

TEST(Boolean, CubeCasesAreSoundWithTheirVolumes) {
  for (const CubeCase& c : kCubeCases) {
    SCOPED_TRACE(c.name);
    SolidPtr a(Cube(0, 0, 0, c.aSize)), b(Cube(c.bX, c.bY, c.bZ, c.bSize));
    Results r(a.get(), b.get());
    const struct {
      const char* operation;
      const Solid* result;
      double volume;
      int faces;
      int kind;
    } results[] = {{"union", r.unite.get(), c.unite, c.uniteFaces, KW_UNION},
                   {"intersection", r.intersect.get(), c.intersect, c.intersectFaces, KW_INTERSECTION},
                   {"difference", r.subtract.get(), c.subtract, c.subtractFaces, KW_SUBTRACTION}};
    for (const auto& result : results) {
      SCOPED_TRACE(result.operation);
      EXPECT_TRUE(SolidIsSound(result.result, result.volume == 0 ? kEmptyOk : 0));
      EXPECT_NEAR(kwSolidVolume(result.result), result.volume, 1e-12);
      if (result.faces >= 0) EXPECT_EQ(result.result->faces->count, uint32_t(result.faces));
      EXPECT_EQ(result.result->kind, result.kind);
    }
    const double va = kwSolidVolume(a.get()), vb = kwSolidVolume(b.get());
    const double vu = kwSolidVolume(r.unite.get()), vi = kwSolidVolume(r.intersect.get());
    EXPECT_NEAR(vu + vi, va + vb, 1e-12);
    EXPECT_NEAR(kwSolidVolume(r.subtract.get()), va - vi, 1e-12);
    // The operands are never touched.
    EXPECT_EQ(a->faces->count, 12u);
    EXPECT_EQ(b->faces->count, 12u);
  }
}

TEST(Boolean, IntersectionOfOverlappingCubesLiesInBoth) {
  SolidPtr a(Cube()), b(Cube(0.5, 0.5, 0.5));
  SolidPtr intersect(kwIntersectSolids(a.get(), b.get()));
  EXPECT_NEAR(intersect->bounds.minimum.x, 0.5, 1e-12);
  EXPECT_NEAR(intersect->bounds.maximum.z, 1, 1e-12);
}

TEST(Boolean, ResultCarriesTheDefaultsOfANewSolid) {
  SolidPtr a(Cube()), b(Cube(0.5, 0.5, 0.5));
  a->colour[0] = 0.2;
  a->elementId = 9;
  a->tag = 3;
  SolidPtr u(kwUnionSolids(a.get(), b.get()));
  EXPECT_EQ(u->colour[0], 1);
  EXPECT_EQ(u->elementId, 0);
  EXPECT_EQ(u->tag, 0);
  EXPECT_EQ(u->origin, 0);
}

TEST(Boolean, CavityOfACubeInsideAnotherFacesInward) {
  SolidPtr outer(Cube(0, 0, 0, 3)), inner(Cube(1, 1, 1, 1));
  SolidPtr subtract(kwSubtractSolids(outer.get(), inner.get()));
  Vector centre{1.5, 1.5, 1.5, 1};
  int inward = 0;
  for (ListNode* n = subtract->faces->first; n; n = n->next) {
    Face* f = static_cast<Face*>(n->item);
    if (f->bounds().maximum.x <= 2 + 1e-9 && f->bounds().minimum.x >= 1 - 1e-9 && f->bounds().minimum.y >= 1 - 1e-9 &&
        f->bounds().maximum.y <= 2 + 1e-9 && f->bounds().minimum.z >= 1 - 1e-9 && f->bounds().maximum.z <= 2 + 1e-9) {
      EXPECT_GT(kwFacePlaneDistance(f, &centre), 0);
      ++inward;
    }
  }
  EXPECT_EQ(inward, 12);
}

TEST(Boolean, UnionOfCubesSharingAFaceDropsThatFace) {
  SolidPtr a(Cube()), b(Cube(1, 0, 0));
  SolidPtr unite(kwUnionSolids(a.get(), b.get()));
  for (ListNode* n = unite->faces->first; n; n = n->next) {
    Face* f = static_cast<Face*>(n->item);
    EXPECT_FALSE(f->bounds().minimum.x > 1 - 1e-9 && f->bounds().maximum.x < 1 + 1e-9) << "shared face kept";
  }
}

// One body meeting itself along an edge: two cubes touching along an edge,
// joined by a slab lying on both their tops. The faces about the edge are
// all of one part, and about both ends of the edge they are one fan; the
// body is still closed with every edge used once each way, with its volume.
TEST(Boolean, BodyMeetingItselfAlongAnEdgeUsesEveryEdgeOnceEachWay) {
  SolidPtr a(Cube()), b(Cube(1, 1, 0)), slab(kwNewBox(2, 2, 0.5, 0));
  kwTranslateSolid(slab.get(), 0, 0, 1);
  SolidPtr cubes(kwUnionSolids(a.get(), b.get()));
  for (bool cubesFirst : {true, false}) {
    SolidPtr body(cubesFirst ? kwUnionSolids(cubes.get(), slab.get()) : kwUnionSolids(slab.get(), cubes.get()));
    EXPECT_TRUE(SolidIsSound(body.get())) << cubesFirst;
    EXPECT_NEAR(kwSolidVolume(body.get()), 4, 1e-12) << cubesFirst;
  }
}

// A wall 5 x 0.3 x 3 cut by openings through it, every box's faces
// triangulated across their diagonals: an opening crossing a diagonal of a
// flat face must not leave the crossing points in the result (each later
// operation would carry them). A flat face's triangles are cut as one piece,
// so only the real corners remain: 8 for the wall and 8 per opening. Also
// far from the origin, where the faces stay exactly flat.
TEST(Boolean, OpeningsAcrossDiagonalsOfFlatFacesLeaveOnlyTheirCorners) {
  struct Case {
    const char* name;
    bool door;
    int windows;
    size_t corners;
  };
  const Case cases[] = {{"window", false, 1, 16}, {"door", true, 0, 16}, {"door and two windows", true, 2, 32}};
  for (const Vector& at : {Vector{0, 0, 0, 1}, Vector{1e6, -2e5, 3e3, 1}})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " at x " << at.x);
      Solid* wall = kwNewBox(5, 0.3, 3, 0);
      kwTranslateSolid(wall, at.x, at.y, at.z);
      double volume = 5 * 0.3 * 3;
      for (int k = c.door ? 0 : 1; k <= c.windows && wall; ++k) {
        SolidPtr hole(k == 0 ? kwNewBox(0.9, 0.5, 2.2, 0) : kwNewBox(1, 0.5, 1.2, 0));
        k == 0 ? kwTranslateSolid(hole.get(), at.x + 0.4, at.y - 0.1, at.z - 0.1)
               : kwTranslateSolid(hole.get(), at.x + 0.3 + 1.6 * k, at.y - 0.1, at.z + 0.9);
        volume -= k == 0 ? 0.9 * 0.3 * 2.1 : 1 * 0.3 * 1.2;
        Solid* cut = kwSubtractSolids(wall, hole.get());
        kwFreeSolid(wall);
        wall = cut;
      }
      ASSERT_TRUE(wall);
      SolidPtr result(wall);
      EXPECT_TRUE(SolidIsSound(wall));
      EXPECT_NEAR(kwSolidVolume(wall), volume, 1e-9 * (1 + std::fabs(at.x)));
      EXPECT_EQ(wall->coordinates->count, c.corners);
    }
}

// Two cubes touching along an edge, whose shared edge pierces the top of a
// box: on that face the two cubes' cut outlines meet at the point where the
// edge passes, and the face must be cut along both. Either solid may come
// first (the face pierced belongs to the first or to the second).
TEST(Boolean, EdgeSharedByTwoPartsPiercesAFace) {
  SolidPtr one(Cube()), two(Cube(1, 1, 0));
  SolidPtr cubes(kwUnionSolids(one.get(), two.get()));
  SolidPtr box(kwNewBox(2, 2.1, 1.5, 0));
  kwTranslateSolid(box.get(), 0.3, 0.2, -1);  // top at z = 0.5, around the shared edge x = y = 1
  // Below z = 0.5: 0.7 x 0.8 of the first cube, all of the second.
  const double common = 0.7 * 0.8 * 0.5 + 0.5, boxVolume = 2 * 2.1 * 1.5;
  for (bool cubesFirst : {true, false}) {
    const Solid* a = cubesFirst ? cubes.get() : box.get();
    const Solid* b = cubesFirst ? box.get() : cubes.get();
    Results r(a, b);
    EXPECT_NEAR(kwSolidVolume(r.intersect.get()), common, 1e-9) << cubesFirst;
    EXPECT_NEAR(kwSolidVolume(r.unite.get()), 2 + boxVolume - common, 1e-9) << cubesFirst;
    EXPECT_NEAR(kwSolidVolume(r.subtract.get()), (cubesFirst ? 2 : boxVolume) - common, 1e-9) << cubesFirst;
    for (Solid* s : {r.unite.get(), r.intersect.get(), r.subtract.get()}) EXPECT_TRUE(SolidIsSound(s)) << cubesFirst;
  }
}

// A bar across a slab, flush with its top and bottom and with one of its
// sides: the bar's sides within the slab, cut along the slab's faces, must
// leave the union entirely, not stay inside it as a wall of no thickness
// (which the volume would not show, but the area does).
TEST(Boolean, BarFlushWithASlabLeavesNoWallInside) {
  SolidPtr slab(kwNewBox(1, 1, 0.25, 0)), bar(kwNewBox(0.25, 2, 0.25, 0));
  kwTranslateSolid(bar.get(), 0.25, 0, 0);
  SolidPtr u(kwUnionSolids(slab.get(), bar.get()));
  EXPECT_TRUE(SolidIsSound(u.get()));
  EXPECT_NEAR(kwSolidVolume(u.get()), 0.25 + 0.0625, 1e-12);
  // The slab's 3, the bar's part outside it 1.125, less the square where they meet on both.
  EXPECT_NEAR(kwSolidArea(u.get()), 3 + 1.125 - 2 * 0.0625, 1e-9);
}

// A prism's corner pokes through a face of a turned box next to that face's
// edge: the cut is a small closed loop in the face, some of whose points lie
// on the face's edge in the plane. Another block's corner cuts the same face
// elsewhere, so the face is in two parts; the loop must be cut out of the
// part it lies in.
// A small box inside a larger one, flush with one of its faces: the cut
// leaves several points at each corner of the square where the faces meet,
// and the face around it must be triangulated without laying triangles over
// the square (a sheet of no volume inside the result, which the next
// operation then cuts into an open surface).
TEST(Boolean, BoxFlushInsideABoxLeavesNoSheet) {
  SolidPtr big(kwNewBox(0.328125, 2.109375, 1.7421875, 0)), small(kwNewBox(0.25, 0.25, 0.25, 0));
  kwTranslateSolid(big.get(), -1, -0.75, -1);
  kwTranslateSolid(small.get(), -1, -0.5, -0.5);
  SolidPtr u(kwUnionSolids(big.get(), small.get()));
  EXPECT_TRUE(SolidIsSound(u.get()));
  EXPECT_NEAR(kwSolidVolume(u.get()), kwSolidVolume(big.get()), 1e-12);
  EXPECT_NEAR(kwSolidArea(u.get()), kwSolidArea(big.get()), 1e-9);
  SolidPtr cylinder(kwNewCylinder(1.2109375, 0.60546875, 8));
  kwTranslateSolid(cylinder.get(), -1, -1, -1);
  SolidPtr next(kwUnionSolids(u.get(), cylinder.get()));
  EXPECT_TRUE(SolidIsSound(next.get()));
}

// A small cone standing on the base plane of a larger one, cut from it:
// the edges of either base that lie in the other's plane cross it only as
// the operand moves, and their crossing points must lie where that motion
// puts them, not at an end of the edge, or the cut base keeps a sheet over
// the small cone's footprint that the next operation cuts open.
TEST(Boolean, ConeCutFromAConeOnTheSameBasePlaneLeavesNoSheet) {
  SolidPtr big(kwNewCone(2.2421875, 1.12109375, 7)), small(kwNewCone(0.40625, 0.203125, 7));
  kwTranslateSolid(big.get(), -0.75, -0.625, -1);
  kwTranslateSolid(small.get(), -1, -1, -1);
  SolidPtr cut(kwSubtractSolids(big.get(), small.get()));
  EXPECT_TRUE(SolidIsSound(cut.get()));
  EXPECT_NEAR(kwSolidVolume(cut.get()), kwSolidVolume(big.get()) - kwSolidVolume(small.get()), 1e-12);
  const double footprint = 3.5 * 0.203125 * 0.203125 * std::sin(2 * kwPi / 7);
  EXPECT_NEAR(kwSolidArea(cut.get()), kwSolidArea(big.get()) + kwSolidArea(small.get()) - 2 * footprint, 1e-9);
  SolidPtr box(kwNewBox(2.2421875, 2.2421875, 2.2421875, 0));
  kwRotateSolid(box.get(), 15 * kwPi / 12, 0, 0);
  kwTranslateSolid(box.get(), -1, -1, -1);
  SolidPtr rest(kwSubtractSolids(cut.get(), box.get()));
  EXPECT_TRUE(SolidIsSound(rest.get()));
}

TEST(Boolean, CornerPokingThroughAFaceBesideItsEdge) {
  SolidPtr prism(kwNewPrism(1.6796875, 1.6796875, 1.6796875, 0.3)), block(kwNewBox(0.953125, 0.25, 0.5546875, 0));
  kwTranslateSolid(prism.get(), 0, -0.75, -1);
  kwTranslateSolid(block.get(), -1, -1, -1);
  SolidPtr both(kwUnionSolids(prism.get(), block.get()));
  SolidPtr box(kwNewBox(0.25, 1, 0.953125, 0));
  kwRotateSolid(box.get(), 0, 15 * kwPi / 12, 4 * kwPi / 12);
  kwTranslateSolid(box.get(), 0.625, -1, -1);
  Results r(both.get(), box.get());
  for (Solid* s : {r.unite.get(), r.intersect.get(), r.subtract.get()})
    EXPECT_TRUE(SolidIsSound(s, kEmptyOk));
  const double va = kwSolidVolume(both.get()), vb = kwSolidVolume(box.get());
  const double vi = kwSolidVolume(r.intersect.get());
  EXPECT_NEAR(kwSolidVolume(r.unite.get()) + vi, va + vb, 1e-9);
  EXPECT_NEAR(kwSolidVolume(r.subtract.get()), va - vi, 1e-9);
}

// A small ball's piece inside a wedge, with the wedge taken away again:
// nothing is left. The piece's face on the wedge's slope and the slope
// itself, cut differently and a hair apart, must not leave a flat sliver.
TEST(Boolean, PieceOfASolidMinusThatSolidIsEmpty) {
  // The ball turned about z, and about y and z: the piece's faces on the
  // wedge's slanted face are cut where the ball's edges cross it, and what
  // is left of them after the difference is a sheet of no volume.
  const struct {
    double ax, ay, az;
  } turns[] = {{0, 0, 19 * kwPi / 12}, {0, 19 * kwPi / 12, 19 * kwPi / 12}};
  for (const auto& turn : turns) {
    SolidPtr ball(kwNewSphere(0.125, 8, 6)), wedge(kwNewPrism(0.7734375, 0.7734375, 0.7734375, 0.3));
    kwRotateSolid(ball.get(), turn.ax, turn.ay, turn.az);
    kwTranslateSolid(ball.get(), 1, 1, 1);
    kwTranslateSolid(wedge.get(), 1, 1, 1);
    SolidPtr piece(kwIntersectSolids(ball.get(), wedge.get()));
    ASSERT_GT(kwSolidVolume(piece.get()), 0);
    SolidPtr rest(kwSubtractSolids(piece.get(), wedge.get()));
    EXPECT_EQ(rest->faces->count, 0u) << turn.ay;
  }
}

TEST(Boolean, WallMinusOpenings) {
  SolidPtr wall(kwNewBox(5, 0.3, 3, 0));
  SolidPtr result(kwCopySolid(wall.get()));
  for (double x : {0.5, 2.0, 3.5}) {
    SolidPtr hole(kwNewBox(1, 0.5, 1.2, 0));
    kwTranslateSolid(hole.get(), x, -0.1, 0.9);
    Solid* next = kwSubtractSolids(result.get(), hole.get());
    kwFreeSolid(result.s);
    result.s = next;
    EXPECT_TRUE(SolidIsSound(result.get()));
  }
  EXPECT_NEAR(kwSolidVolume(result.get()), 5 * 0.3 * 3 - 3 * 1 * 0.3 * 1.2, 1e-9);
}

TEST(Boolean, SphereMinusCylinderIsClosed) {
  SolidPtr sphere(kwNewSphere(1, 24, 16));
  SolidPtr drill(kwNewCylinder(3, 0.4, 16));
  kwTranslateSolid(drill.get(), 0.1, 0.05, -1.5);
  SolidPtr r(kwSubtractSolids(sphere.get(), drill.get()));
  SolidPtr i(kwIntersectSolids(sphere.get(), drill.get()));
  EXPECT_TRUE(SolidIsSound(r.get()));
  EXPECT_TRUE(SolidIsSound(i.get()));
  EXPECT_NEAR(kwSolidVolume(r.get()) + kwSolidVolume(i.get()), kwSolidVolume(sphere.get()), 1e-9);
}

// The box's side x = 0.5 is cut by the prism's slope; the ray from one of
// its pieces runs exactly in the plane of the prism's end y = 1 and must be
// jittered. A face that the first, discarded ray had met is no answer.
TEST(Boolean, PrismAndBoxMeetingInPlanesOfEachOther) {
  SolidPtr prism(kwNewPrism(0.75, 1, 0.25, 0.3)), box(kwNewBox(1, 1, 0.25, 0));
  kwTranslateSolid(prism.get(), 0, 0, -1);
  kwTranslateSolid(box.get(), 0.5, 0.5, -1);
  Results r(prism.get(), box.get());
  // Under the slope z = -0.75 - 0.25 (x - 0.3) / 0.45, for x in 0.5..0.75
  // and y in 0.5..1.
  const double common = 0.5 * 0.25 * (0.25 - (0.45 * 0.45 - 0.2 * 0.2) / 0.9);
  EXPECT_NEAR(kwSolidVolume(r.intersect.get()), common, 1e-9);
  EXPECT_NEAR(kwSolidVolume(r.unite.get()), kwSolidVolume(prism.get()) + 0.25 - common, 1e-9);
  EXPECT_NEAR(kwSolidVolume(r.subtract.get()), kwSolidVolume(prism.get()) - common, 1e-9);
  for (Solid* s : {r.unite.get(), r.intersect.get(), r.subtract.get()})
    EXPECT_TRUE(SolidIsSound(s));
}

// ---- Properties over random placements ------------------------------------------------

Solid* RandomSolid(std::mt19937& rng, int which) {
  std::uniform_real_distribution<double> size(0.4, 1.6), angle(-kwPi, kwPi), offset(-0.6, 0.6);
  Solid* s = nullptr;
  switch (which % 4) {
    case 0:
      s = kwNewBox(size(rng), size(rng), size(rng), 0);
      break;
    case 1:
      s = kwNewPrism(size(rng), size(rng), size(rng), 0.3);
      break;
    case 2:
      s = kwNewSphere(size(rng) * 0.7, 12, 8);
      break;
    default:
      s = kwNewCylinder(size(rng), size(rng) * 0.5, 10);
      break;
  }
  kwRotateSolid(s, angle(rng), angle(rng), angle(rng));
  kwTranslateSolid(s, offset(rng), offset(rng), offset(rng));
  return s;
}

TEST(BooleanProperties, VolumesAddUpAndResultsAreClosed) {
  std::mt19937 rng(20261212);
  for (int trial = 0; trial < 120; ++trial) {
    SolidPtr a(RandomSolid(rng, trial)), b(RandomSolid(rng, trial / 4 + 1));
    Results r(a.get(), b.get());
    const double va = kwSolidVolume(a.get()), vb = kwSolidVolume(b.get());
    const double vu = kwSolidVolume(r.unite.get()), vi = kwSolidVolume(r.intersect.get());
    const double vs = kwSolidVolume(r.subtract.get());
    const double tolerance = 1e-7 * (va + vb);
    EXPECT_NEAR(vu + vi, va + vb, tolerance) << "trial " << trial;
    EXPECT_NEAR(vs, va - vi, tolerance) << "trial " << trial;
    EXPECT_TRUE(SolidIsSound(r.unite.get(), kEmptyOk)) << "union, trial " << trial;
    EXPECT_TRUE(SolidIsSound(r.intersect.get(), kEmptyOk)) << "intersection, trial " << trial;
    EXPECT_TRUE(SolidIsSound(r.subtract.get(), kEmptyOk)) << "subtraction, trial " << trial;
  }
}

// A result of an earlier operation is looked at only where the next cut
// touches it (its flat vertices went when it was made). The result must not
// depend on that: the same step on the same body, taken as a plain mesh,
// gives the same faces. Chains of the shapes models are built of.
TEST(BooleanChains, ResultDoesNotDependOnTheBodysHistory) {
  struct Step {
    Solid* tool;
    Solid* (*operation)(const Solid*, const Solid*);
  };
  auto wall = [](int k) -> Step {
    Solid* hole = k == 0 ? kwNewBox(0.9, 0.5, 2.2, 0) : kwNewBox(1, 0.5, 1.2, 0);
    kwTranslateSolid(hole, k == 0 ? 0.4 : 0.3 + 1.6 * k, -0.1, k == 0 ? -0.1 : 0.9);
    return {hole, kwSubtractSolids};
  };
  auto helix = [](int k) -> Step {
    Solid* box = kwNewBox(1, 0.4, 0.3, 0);
    const double angle = (k + 1) * 2 * kwPi / 20;
    kwTranslateSolid(box, -0.5, -0.2, 0);
    kwRotateSolid(box, 0, 0, angle + kwPi / 2);
    kwTranslateSolid(box, 2 * std::cos(angle), 2 * std::sin(angle), 0.1 * (k + 1));
    return {box, kwUnionSolids};
  };
  auto drill = [](int k) -> Step {
    const double polar = 0.3 + 1.2 * (k % 4) / 3, azimuth = k * 2.39996;
    const Vector d{std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar), 1};
    const Vector from{-1.5 * d.x, -1.5 * d.y, -1.5 * d.z, 1}, to{1.5 * d.x, 1.5 * d.y, 1.5 * d.z, 1};
    return {kwNewCylinderBetween(&from, &to, 0.15, 16), kwSubtractSolids};
  };
  auto comb = [](int k) -> Step {
    Solid* tool = k < 5 ? kwNewBox(1, 3, 1, 0) : kwNewBox(1, 2, 1, 0);
    if (k < 5)
      kwTranslateSolid(tool, 2 * k + 1, -0.5, 1.5);
    else
      kwTranslateSolid(tool, 2 * (k - 5), 0, 2);
    return {tool, k < 5 ? kwSubtractSolids : kwUnionSolids};
  };
  const struct {
    const char* name;
    Solid* (*body)();
    std::function<Step(int)> step;
    int steps;
  } chains[] = {
      {"wall with a door and two windows", [] { return kwNewBox(5, 0.3, 3, 0); }, wall, 3},
      {"helix of boxes", [] {
         Solid* box = kwNewBox(1, 0.4, 0.3, 0);
         kwTranslateSolid(box, -0.5, -0.2, 0);
         kwRotateSolid(box, 0, 0, kwPi / 2);
         kwTranslateSolid(box, 2, 0, 0);
         return box;
       }, helix, 12},
      {"drilled sphere", [] { return kwNewSphere(1, 32, 16); }, drill, 4},
      {"comb", [] { return kwNewBox(11, 2, 2, 0); }, comb, 10},
  };
  for (const auto& chain : chains) {
    SolidPtr body(chain.body());
    for (int k = 0; k < chain.steps; ++k) {
      Step step = chain.step(k);
      SolidPtr tool(step.tool);
      SolidPtr next(step.operation(body.get(), tool.get()));
      const int32_t kind = body->kind;
      body->kind = KW_MESH;
      SolidPtr plain(step.operation(body.get(), tool.get()));
      body->kind = kind;
      ASSERT_TRUE(next.get() && plain.get());
      EXPECT_EQ(next->faces->count, plain->faces->count) << chain.name << ", step " << k;
      EXPECT_EQ(next->coordinates->count, plain->coordinates->count) << chain.name << ", step " << k;
      EXPECT_NEAR(kwSolidVolume(next.get()), kwSolidVolume(plain.get()), 1e-12) << chain.name << ", step " << k;
      EXPECT_TRUE(SolidIsSound(next.get())) << chain.name << ", step " << k;
      std::swap(body.s, next.s);
    }
  }
}

// The booleans keep work space between operations (per thread). What ran
// before must not show in a result: each operation, run after large and
// small ones on this thread, gives exactly the faces it gives on a thread
// that has run nothing else.
TEST(BooleanChains, ResultDoesNotDependOnEarlierOperations) {
  auto corners = [](const Solid* s) {
    std::vector<double> out;
    for (ListNode* n = s->faces->first; n; n = n->next)
      for (const Coordinate* c : static_cast<const Face*>(n->item)->vertices)
        out.insert(out.end(), {c->position.x, c->position.y, c->position.z});
    return out;
  };
  auto wallMinusWindows = [] {
    Solid* body = kwNewBox(5, 0.3, 3, 0);
    for (double x : {0.5, 2.0, 3.5}) {
      SolidPtr hole(kwNewBox(1, 0.5, 1.2, 0));
      kwTranslateSolid(hole.get(), x, -0.1, 0.9);
      Solid* next = kwSubtractSolids(body, hole.get());
      kwFreeSolid(body);
      body = next;
    }
    return body;
  };
  auto sphereMinusCylinder = [](int segments) {
    return [segments] {
      SolidPtr sphere(kwNewSphere(1, segments, segments / 2 + 2)), drill(kwNewCylinder(3, 0.3, segments));
      kwTranslateSolid(drill.get(), 0.1, 0.05, -1.5);
      return kwSubtractSolids(sphere.get(), drill.get());
    };
  };
  const struct {
    const char* name;
    std::function<Solid*()> operation;
  } cases[] = {
      {"wall minus three windows", wallMinusWindows},
      {"sphere 48 minus cylinder 48", sphereMinusCylinder(48)},
      {"sphere 12 minus cylinder 12", sphereMinusCylinder(12)},
  };
  std::vector<std::vector<double>> fresh;
  for (const auto& c : cases)
    std::thread([&] {
      SolidPtr r(c.operation());
      fresh.push_back(corners(r.get()));
    }).join();
  // Twice round on this thread: each case comes after every other one.
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < std::size(cases); ++k) {
      SolidPtr r(cases[k].operation());
      ASSERT_TRUE(r.get()) << cases[k].name;
      EXPECT_TRUE(SolidIsSound(r.get())) << cases[k].name;
      EXPECT_EQ(corners(r.get()), fresh[k]) << cases[k].name << ", round " << round;
    }
}

}  // namespace

// ---- The surface combined by winding numbers --------------------------------------

namespace {

// What a combined surface is: how many of its directed edges are used other
// than once with one use the other way (0 for a sound closed surface), how
// many are used as often each way but more than once (edges shared by more
// than two faces), and its volume summed about its first point.
struct CombinedShape {
  int unbalanced = 0, shared = 0;
  double volume = 0;
};

CombinedShape Shape(const CombinedSolids& c) {
  CombinedShape shape;
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  for (const auto& t : c.triangles)
    for (int k = 0; k < 3; ++k) ++uses[{t[k], t[(k + 1) % 3]}];
  for (const auto& [edge, count] : uses) {
    auto back = uses.find({edge.second, edge.first});
    const int reverse = back == uses.end() ? 0 : back->second;
    if (count != reverse) ++shape.unbalanced;
    else if (count > 1) ++shape.shared;
  }
  if (c.triangles.empty()) return shape;
  const Vector& o = c.points[c.triangles[0][0]];
  for (const auto& t : c.triangles) {
    Vector p[3];
    for (int k = 0; k < 3; ++k)
      p[k] = Vector{c.points[t[k]].x - o.x, c.points[t[k]].y - o.y, c.points[t[k]].z - o.z, 0};
    shape.volume += (p[0].x * (p[1].y * p[2].z - p[1].z * p[2].y) - p[0].y * (p[1].x * p[2].z - p[1].z * p[2].x) +
                     p[0].z * (p[1].x * p[2].y - p[1].y * p[2].x)) / 6;
  }
  return shape;
}

// The three operations as the combination's coefficients.
struct Combination {
  const char* name;
  int grow, first, second, both;
};
const Combination kUnion{"union", 1, 1, 1, -1}, kDifference{"difference", 1, 1, 0, -1},
    kIntersection{"intersection", -1, 0, 0, 1};

// The union, intersection and difference of a and b, then b minus a.
bool CombineFourWays(const Solid* a, const Solid* b, CombinedSolids (&results)[4]) {
  const struct {
    const Solid *a, *b;
    Combination op;
  } cases[] = {{a, b, kUnion}, {a, b, kIntersection}, {a, b, kDifference}, {b, a, kDifference}};
  for (int i = 0; i < 4; ++i)
    if (!kwCombineSolids(cases[i].a, cases[i].b, cases[i].op.grow, cases[i].op.first, cases[i].op.second,
                         cases[i].op.both, &results[i]))
      return false;
  return true;
}

}  // namespace

// Closed, sheet-free results with the volumes of their closed forms, for the
// classic cases where surfaces lie on each other (shared faces, identical and
// nested solids), a curved case, and an operand that is two overlapping
// boxes in one mesh (a surface crossing itself): there the combination
// counts the overlap twice (its winding number is 2) and still closes.
TEST(BooleanCombined, ClosedByConstructionWithTheVolumesOfTheClosedForms) {
  SolidPtr sphere(kwNewSphere(1, 16, 12)), cylinder(kwNewCylinder(3, 0.4, 12));
  kwTranslateSolid(cylinder.get(), 0.1, 0.2, -1.5);
  SolidPtr pair(Cube());
  {
    SolidPtr other(Cube(0.5, 0.25, 0.125));
    for (ListNode* n = other->faces->first; n; n = n->next) {
      const Face* f = static_cast<const Face*>(n->item);
      kwAddFace(pair.get(), kwAddCoordinate(pair.get(), f->vertices[0], 0), kwAddCoordinate(pair.get(), f->vertices[1], 0),
                kwAddCoordinate(pair.get(), f->vertices[2], 0));
    }
  }
  SolidPtr big(Cube(-1, -1, -1, 4));
  const double sphereVolume = kwSolidVolume(sphere.get()), cylinderVolume = kwSolidVolume(cylinder.get());
  struct Case {
    const char* name;
    const Solid *a, *b;
    double unite, intersect, subtract;  // volumes; NAN where only the identities are checked
  };
  SolidPtr unit(Cube()), offset(Cube(0.5, 0.5, 0.5)), beside(Cube(1, 0, 0)), same(Cube()), inner(Cube(0.25, 0.25, 0.25, 0.5));
  const Case cases[] = {
      {"overlapping", unit.get(), offset.get(), 1.875, 0.125, 0.875},
      {"sharing a face", unit.get(), beside.get(), 2, 0, 1},
      {"identical", unit.get(), same.get(), 1, 1, 0},
      {"nested", unit.get(), inner.get(), 1, 0.125, 0.875},
      {"inside out", inner.get(), unit.get(), 1, 0.125, 0},
      {"sphere and cylinder", sphere.get(), cylinder.get(), NAN, NAN, NAN},
      {"overlapping boxes in one mesh", pair.get(), big.get(), 64, 2, 0},
  };
  for (const Case& k : cases) {
    double volume[3];
    int i = 0;
    for (const Combination& op : {kUnion, kIntersection, kDifference}) {
      CombinedSolids c;
      ASSERT_TRUE(kwCombineSolids(k.a, k.b, op.grow, op.first, op.second, op.both, &c));
      const CombinedShape shape = Shape(c);
      EXPECT_EQ(shape.unbalanced, 0) << k.name << ", " << op.name;
      EXPECT_EQ(shape.shared, 0) << k.name << ", " << op.name;
      volume[i++] = shape.volume;
    }
    const double expected[3] = {k.unite, k.intersect, k.subtract};
    for (int j = 0; j < 3; ++j)
      if (!std::isnan(expected[j])) EXPECT_NEAR(volume[j], expected[j], 1e-12) << k.name << ", operation " << j;
    if (std::isnan(k.unite)) {
      EXPECT_NEAR(volume[0] + volume[1], sphereVolume + cylinderVolume, 1e-12) << k.name;
      EXPECT_NEAR(volume[2], sphereVolume - volume[1], 1e-12) << k.name;
      EXPECT_GT(volume[1], 0.5 * cylinderVolume) << k.name;
    }
  }
  // No face of the union of cubes sharing a face lies in the shared plane.
  CombinedSolids u;
  kwCombineSolids(unit.get(), beside.get(), 1, 1, 1, -1, &u);
  for (const auto& t : u.triangles)
    EXPECT_FALSE(u.points[t[0]].x == 1 && u.points[t[1]].x == 1 && u.points[t[2]].x == 1) << "sheet in the union";
}

// A box and a prism on one base, turned together by k x 15 degrees: the
// turn leaves the base a hair out of one plane, the two solids split it
// along different diagonals, and their faces there cross by that hair. The
// pieces of two faces were triangulated along the same chord (or their
// points rounded onto one), so one edge was used by four faces; each
// result must keep the volumes' identities and use every edge once each way.
TEST(BooleanCombined, FacesOnOneTurnedBaseMeetAlongEachEdgeOnceAndKeepTheVolumes) {
  for (int k : {3, 8, 10, 14, 19, 22}) {
    const double angle = k * kwPi / 12;
    SolidPtr box(kwNewBox(0.25, 0.25, 0.25, 0)), prism(kwNewPrism(0.25, 0.25, 2.2421875, 0.3));
    for (Solid* s : {box.get(), prism.get()}) {
      kwRotateSolid(s, angle, angle, angle);
      kwTranslateSolid(s, -1, -1, -1);
    }
    CombinedSolids results[4];
    ASSERT_TRUE(CombineFourWays(box.get(), prism.get(), results));
    double volume[4];
    for (int i = 0; i < 4; ++i) {
      const CombinedShape shape = Shape(results[i]);
      EXPECT_EQ(shape.unbalanced, 0) << "turned " << k << " x 15 degrees, case " << i;
      EXPECT_EQ(shape.shared, 0) << "turned " << k << " x 15 degrees, case " << i;
      volume[i] = shape.volume;
    }
    const double a = kwSolidVolume(box.get()), b = kwSolidVolume(prism.get());
    EXPECT_NEAR(volume[0] + volume[1], a + b, 1e-12) << "turned " << k << " x 15 degrees";
    EXPECT_NEAR(volume[2], a - volume[1], 1e-12) << "turned " << k << " x 15 degrees";
    EXPECT_NEAR(volume[3], b - volume[1], 1e-12) << "turned " << k << " x 15 degrees";
  }
}

// Crossings that fall exactly on an edge of the same face (a small solid in
// the corner of a larger one, faces lying on each other; an octahedron whose
// equator lies in a cube's face) make loops with straight runs of three or
// more points. Their triangles must still have area: a triangle whose corners
// are in line is no face (the kernel refuses to store one, and the stored
// surface would open there), while every edge stays used once each way.
TEST(BooleanCombined, CrossingsOnAnEdgeOfTheirFaceLeaveNoTrianglesInLine) {
  SolidPtr box(kwNewBox(1.0859375, 0.265625, 0.25, 0)), corner(kwNewBox(0.25, 0.25, 0.25, 0));
  SolidPtr cube(kwNewBox(0.25, 0.25, 0.25, 0)), octahedron(kwNewOctahedron(0.5390625));
  for (Solid* s : {box.get(), corner.get(), cube.get()}) kwTranslateSolid(s, -1, -1, -1);
  kwTranslateSolid(octahedron.get(), -0.75, -0.375, -1);
  // The box holds the corner cube; the octahedron's part in the cube is the
  // pyramid |x + 0.75| + |y + 0.375| + |z + 1| <= r over the cube's quarter of
  // its equator: the cut at |y + 0.375| = 0.375 leaves a corner of side
  // t = r - 0.375, a volume of t^3 / 6.
  const double boxVolume = 1.0859375 * 0.265625 * 0.25, cubeVolume = 0.25 * 0.25 * 0.25;
  const double t = 0.5390625 - 0.375, pyramid = t * t * t / 6;
  const double octahedronVolume = 4 * std::pow(0.5390625, 3) / 3;
  // A sphere minus itself turned otherwise: the difference, cut again by the
  // same sphere, has needles whose split would make an edge the surface
  // already has (then used twice each way until the parts are paired).
  auto sphere = [](double a, double b, double c) {
    Solid* s = kwNewSphere(1.765625 / 2, 8, 6);
    const double t = (194 - 128) / 97.0;
    kwRotateSolid(s, a * kwPi / 128, b * kwPi / 128, c * kwPi / 128);
    kwTranslateSolid(s, t, t, t);
    return s;
  };
  SolidPtr sphereOne(sphere(255, 255, 194)), sphereTwo(sphere(194, 194, 194));
  SolidPtr lens(kwSubtractSolids(sphereOne.get(), sphereTwo.get()));
  // A small sphere minus a large one with two turns of the small one cut out
  // of it: the same small sphere back, and needles side by side, two on one
  // long edge, where the small sphere's faces lie a hair from the cut.
  auto ball = [](double diameter, double a, double b, double c, double t, double z) {
    Solid* s = kwNewSphere(diameter / 2, 8, 6);
    kwRotateSolid(s, a * kwPi / 128, b * kwPi / 128, c * kwPi / 128);
    kwTranslateSolid(s, t, t, z);
    return s;
  };
  const double place = (146 - 128) / 97.0;
  SolidPtr large(ball(2.2421875, 190, 250, 146, place, -128 / 97.0)), small(ball(1.390625, 146, 146, 146, place, place));
  SolidPtr smallTurned(ball(1.390625, 250, 130, 146, place, place));
  SolidPtr both(kwUnionSolids(large.get(), small.get()));
  SolidPtr once(kwSubtractSolids(both.get(), small.get()));
  SolidPtr twice(kwSubtractSolids(once.get(), smallTurned.get()));
  // A small sphere minus the same sphere turned otherwise about its centre,
  // united with the turned one again: the slivers between the two meet the
  // turned sphere's faces along their edges, and needles lie side by side
  // there, four and more corners in line.
  auto pip = [](double a, double b, double c) {
    Solid* s = kwNewSphere(0.3125 / 2, 8, 6);
    kwRotateSolid(s, a * kwPi / 12, b * kwPi / 12, c * kwPi / 12);
    return s;
  };
  SolidPtr pipOne(pip(10, 8, 8)), pipTwo(pip(8, 8, 8));
  SolidPtr slivers(kwSubtractSolids(pipOne.get(), pipTwo.get()));
  const struct {
    const char* name;
    const Solid *a, *b;
    Combination op;
    double volume;
    double slack = 1e-15;  // more where the expected volume is a sum of many faces of its own
  } cases[] = {
      {"box united with a cube in its corner", box.get(), corner.get(), kUnion, boxVolume},
      {"box meeting a cube in its corner", box.get(), corner.get(), kIntersection, cubeVolume},
      {"box minus a cube in its corner", box.get(), corner.get(), kDifference, boxVolume - cubeVolume},
      {"cube minus an octahedron", cube.get(), octahedron.get(), kDifference, cubeVolume - pyramid},
      {"octahedron minus a cube", octahedron.get(), cube.get(), kDifference, octahedronVolume - pyramid},
      {"cube united with an octahedron", cube.get(), octahedron.get(), kUnion, cubeVolume + octahedronVolume - pyramid},
      {"cube meeting an octahedron", cube.get(), octahedron.get(), kIntersection, pyramid},
      {"sphere minus another twice", lens.get(), sphereTwo.get(), kDifference, kwSolidVolume(lens.get()), 4e-15},
      {"sphere minus a body cut out of it", small.get(), twice.get(), kDifference, kwSolidVolume(small.get()), 4e-15},
      {"slivers of a sphere united with the sphere they were cut by", slivers.get(), pipTwo.get(), kUnion,
       kwSolidVolume(slivers.get()) + kwSolidVolume(pipTwo.get()), 1e-15},
  };
  for (const auto& k : cases) {
    CombinedSolids c;
    ASSERT_TRUE(kwCombineSolids(k.a, k.b, k.op.grow, k.op.first, k.op.second, k.op.both, &c)) << k.name;
    const CombinedShape shape = Shape(c);
    EXPECT_EQ(shape.unbalanced, 0) << k.name;
    EXPECT_EQ(shape.shared, 0) << k.name;
    EXPECT_NEAR(shape.volume, k.volume, k.slack) << k.name;
    for (const auto& tri : c.triangles)
      EXPECT_FALSE(kwPointsInLine(&c.points[tri[0]], &c.points[tri[1]], &c.points[tri[2]]))
          << k.name << ": corners in line (" << c.points[tri[0]].x << ", " << c.points[tri[0]].y << ", "
          << c.points[tri[0]].z << ") (" << c.points[tri[1]].x << ", " << c.points[tri[1]].y << ", "
          << c.points[tri[1]].z << ") (" << c.points[tri[2]].x << ", " << c.points[tri[2]].y << ", "
          << c.points[tri[2]].z << ")";
  }
}

// A cylinder met again and again by one cone, then by a larger one: each
// result (closed, its faces as they stand) is the next operand. Where a part
// of a result meets itself along an edge it is slit at a new point; an edge
// only a few units in the last place long has no double between its ends,
// and a point rounded onto one of them left two triangles with two corners
// in one place. Meeting the same cone again changes nothing, and the last
// result is the same solid however the three were met.
TEST(BooleanCombined, SlitAlongAnEdgeAHairLongLeavesNoTrianglesInLine) {
  auto cylinder = [] {
    Solid* s = kwNewCylinder(0.5, 2.2421875 / 2, 8);
    const double a = 255 * 2 * kwPi / 256, b = 226 * 2 * kwPi / 256, t = (226 - 128) / 97.0;
    kwRotateSolid(s, a, b, b);
    kwTranslateSolid(s, t, t, t);
    return s;
  };
  auto cone = [] {
    Solid* s = kwNewCone(0.375, 0.375 / 2, 7);
    kwRotateSolid(s, 16 * kwPi / 12, 16 * kwPi / 12, 16 * kwPi / 12);
    kwTranslateSolid(s, 1, 1, 1);
    return s;
  };
  auto largeCone = [] {
    Solid* s = kwNewCone(2.015625, 2.015625 / 2, 7);
    const double a = 226 * 2 * kwPi / 256, t = (226 - 128) / 97.0;
    kwRotateSolid(s, a, a, a);
    kwTranslateSolid(s, t, t, t);
    return s;
  };
  SolidPtr current(cylinder());
  double once = 0;
  for (int step = 0; step < 5; ++step) {
    SolidPtr other(step < 4 ? cone() : largeCone());
    SolidPtr next(kwIntersectSolids(current.get(), other.get()));
    ASSERT_TRUE(next.get()) << "step " << step;
    std::swap(current.s, next.s);
    EXPECT_TRUE(SolidIsSound(current.get())) << "step " << step;
    for (ListNode* n = current->faces->first; n; n = n->next) {
      const Face* f = static_cast<const Face*>(n->item);
      EXPECT_FALSE(kwPointsInLine(&f->vertices[0]->position, &f->vertices[1]->position, &f->vertices[2]->position))
          << "step " << step << ": a face's corners in line at (" << f->vertices[0]->position.x << ", "
          << f->vertices[0]->position.y << ", " << f->vertices[0]->position.z << ")";
    }
    if (step == 0) once = kwSolidVolume(current.get());
    if (step < 4) EXPECT_NEAR(kwSolidVolume(current.get()), once, 1e-12) << "step " << step;
  }
  SolidPtr c(cylinder()), k(cone()), l(largeCone());
  SolidPtr first(kwIntersectSolids(c.get(), l.get()));
  SolidPtr other(kwIntersectSolids(first.get(), k.get()));
  EXPECT_NEAR(kwSolidVolume(current.get()), kwSolidVolume(other.get()), 1e-12);
  EXPECT_GT(kwSolidVolume(current.get()), 0);
}

// An operand with a face missing (not a closed solid) gives crossings that do
// not pair up or pieces that do not close: each operation then gives no
// result or a closed one, never an open one passed on as a solid.
TEST(Boolean, OpenOperandGivesNoResultOrAClosedOne) {
  struct Case {
    const char* name;
    double x, y, z, size;  // the closed cube
  } cases[] = {{"across the missing face", 0.5, 0.25, 0.25, 1},
               {"across a face that is there", -0.5, 0.25, 0.25, 1},
               {"around the open cube", -0.5, -0.5, -0.5, 2}};
  for (const Case& k : cases) {
    SolidPtr full(Cube());
    SolidPtr open(kwNewSolid());
    int skipped = 0;
    for (ListNode* n = full->faces->first; n; n = n->next) {
      const Face* f = static_cast<const Face*>(n->item);
      // Leave out the two triangles of the face at x = 1.
      if (f->vertices[0]->position.x == 1 && f->vertices[1]->position.x == 1 && f->vertices[2]->position.x == 1) {
        ++skipped;
        continue;
      }
      kwAddFace(open.get(), kwAddCoordinate(open.get(), f->vertices[0], 0), kwAddCoordinate(open.get(), f->vertices[1], 0),
                kwAddCoordinate(open.get(), f->vertices[2], 0));
    }
    ASSERT_EQ(skipped, 2);
    SolidPtr closed(Cube(k.x, k.y, k.z, k.size));
    const Solid* results[] = {kwUnionSolids(open.get(), closed.get()), kwIntersectSolids(open.get(), closed.get()),
                              kwSubtractSolids(open.get(), closed.get()), kwSubtractSolids(closed.get(), open.get())};
    for (const Solid* r : results) {
      if (r) EXPECT_TRUE(SolidIsSound(r, KW_CHECK_ALLOW_EMPTY)) << k.name;
      kwFreeSolid(const_cast<Solid*>(r));
    }
  }
}

namespace {

// The solids of a file of tests/geometry/data: per solid a line
// "solid <points> <faces>", its points (three hexadecimal doubles a line,
// read exactly) and its faces (three point numbers a line).
std::vector<Solid*> ReadSolids(const std::string& name) {
  std::vector<Solid*> solids;
  std::ifstream in(std::string(KV_TEST_DATA) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    size_t points = 0, faces = 0;
    if (std::sscanf(line.c_str(), "solid %zu %zu", &points, &faces) != 2) continue;
    Solid* s = kwNewSolid();
    solids.push_back(s);
    std::vector<Coordinate*> at;
    for (size_t i = 0; i < points && std::getline(in, line); ++i) {
      Coordinate* c = kwNewCoordinate();
      char* end = line.data();
      c->position = Vector{std::strtod(end, &end), std::strtod(end, &end), std::strtod(end, &end), 1};
      mmAppendItem(s->coordinates, c);
      at.push_back(c);
    }
    for (size_t i = 0; i < faces && std::getline(in, line); ++i) {
      size_t k[3];
      if (std::sscanf(line.c_str(), "%zu %zu %zu", &k[0], &k[1], &k[2]) == 3 && std::max({k[0], k[1], k[2]}) < at.size())
        mmAppendItem(s->faces, kwNewFace(s, at[k[0]], at[k[1]], at[k[2]]));
    }
    kwComputeBounds(&s->bounds, s->coordinates);
  }
  return solids;
}

}  // namespace

// Two thin solids a few 1e-10 across lying on each other to a hair, as a
// fuzzed chain made them: their union has hundreds of points where parts
// meet, each fan about them with its own copy, and the collapse of made
// points joins several copies of one point by edges of no length, a chain
// of them. Each such edge must go, not only the first of a chain: a face
// along one has two corners at one position and no area.
TEST(BooleanCombined, CopiesOfOnePointJoinedInAChainAllBecomeOne) {
  const std::vector<Solid*> solids = ReadSolids("copies_in_a_chain.txt");
  ASSERT_EQ(solids.size(), 2u);
  const SolidPtr first(solids[0]), second(solids[1]);
  const Solid *a = first.get(), *b = second.get();
  CombinedSolids results[4];
  ASSERT_TRUE(CombineFourWays(a, b, results));
  double volume[4];
  for (int i = 0; i < 4; ++i) {
    const CombinedSolids& c = results[i];
    const CombinedShape shape = Shape(c);
    EXPECT_EQ(shape.unbalanced, 0) << "case " << i;
    EXPECT_EQ(shape.shared, 0) << "case " << i;
    int inLine = 0, twoAtOnePlace = 0;
    for (const auto& t : c.triangles) {
      const Vector &p = c.points[t[0]], &q = c.points[t[1]], &r = c.points[t[2]];
      inLine += kwPointsInLine(&p, &q, &r);
      auto same = [](const Vector& u, const Vector& v) { return u.x == v.x && u.y == v.y && u.z == v.z; };
      twoAtOnePlace += same(p, q) || same(q, r) || same(r, p);
    }
    EXPECT_EQ(inLine, 0) << "case " << i;
    EXPECT_EQ(twoAtOnePlace, 0) << "case " << i;
    volume[i] = shape.volume;
  }
  // The rounding of the points: two units in the last place of the largest
  // coordinate, times the two surfaces' area.
  const double va = kwSolidVolume(a), vb = kwSolidVolume(b);
  const double slack = 2 * DBL_EPSILON * 0.3 * (kwSolidArea(a) + kwSolidArea(b));
  EXPECT_GT(va, 0);
  EXPECT_NEAR(volume[0] + volume[1], va + vb, slack);
  EXPECT_NEAR(volume[2], va - volume[1], slack);
  EXPECT_NEAR(volume[3], vb - volume[1], slack);
}
