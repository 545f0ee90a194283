// Solid booleans on the inputs that break kernels which decide each crossing
// on its own: chains of unions of solids turned by hairs, single operations
// on faces lying on or beside each other, parts thinner than the tolerances,
// equal solids turned by a hair, and operands whose faces are listed in any
// order. Every case is built with the builders
// and transforms, with random axes from fixed seeds, near and far from the
// origin. Every result must be closed with every edge used once in each
// direction, and its volume must meet
//   vol(A u B) + vol(A n B) = vol(A) + vol(B),  vol(A - B) = vol(A) - vol(A n B)
// and, where the answer has a closed form, that form.
//
// Tolerances. A result's vertices are computed crossings: each lies within a
// few roundings of its exact place, and two that come within the vertex
// equality of the solid (kwEpsilon on each axis) become one. With M the
// largest coordinate magnitude of the operands, a vertex may thus be off by
// delta = sqrt(3) kwEpsilon + 8 eps M. Moving a vertex by delta changes a
// volume by at most delta times a third of the area of the faces around it,
// so a result's volume by at most delta times its area; the union and the
// intersection together are made of the two operands' surfaces, once each,
// so their volumes are off by at most delta (area(A) + area(B)) together,
// and so is the difference. That is the slack of the identities; it is not
// fitted to any output.
//
// Cases that today's kernel does not pass are instantiated under DISABLED_
// names; each case moves to the enabled list when the kernel passes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_solid_support.h"

namespace {

struct FreeSolid {
  void operator()(Solid* s) const { kwFreeSolid(s); }
};
using Owned = std::unique_ptr<Solid, FreeSolid>;

constexpr double kRounding = std::numeric_limits<double>::epsilon();

Vector P(double x, double y, double z) { return Vector{x, y, z, 1}; }

// ---- Placement ----------------------------------------------------------------

// Random directions and hairs from a fixed seed.
struct Draw {
  std::mt19937_64 rng;
  explicit Draw(uint64_t seed) : rng(seed) {}
  double Uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(rng() >> 11) / 9007199254740992.0);
  }
  Vector Axis() {
    // Uniform on the sphere: z uniform, longitude uniform.
    const double z = Uniform(-1, 1), t = Uniform(0, 2 * kwPi), s = std::sqrt(1 - z * z);
    return Vector{s * std::cos(t), s * std::sin(t), z, 1};
  }
  // An angle between 1e-9 and 1e-6, even in its exponent.
  double Hair() { return std::pow(10.0, Uniform(-9, -6)); }
};

// Turns the solid by `angle` about the line through `about` along `axis`.
void Turn(Solid* s, const Vector& axis, double angle, const Vector& about) {
  Matrix m;
  kwAxisRotationMatrix(&m, about.x, about.y, about.z, about.x + axis.x, about.y + axis.y, about.z + axis.z, angle);
  kwTransformSolid(s, &m);
}

Vector BoundsCentre(const Solid* s) {
  return P((s->bounds.minimum.x + s->bounds.maximum.x) / 2, (s->bounds.minimum.y + s->bounds.maximum.y) / 2,
           (s->bounds.minimum.z + s->bounds.maximum.z) / 2);
}

// ---- Checks -------------------------------------------------------------------

double Reach(const Solid* s) {
  const Bounds& b = s->bounds;
  return std::max({std::fabs(b.minimum.x), std::fabs(b.minimum.y), std::fabs(b.minimum.z), std::fabs(b.maximum.x),
                   std::fabs(b.maximum.y), std::fabs(b.maximum.z)});
}

// How far a result vertex may lie from its exact place (see the top).
double VertexSlack(const Solid* a, const Solid* b) {
  return std::sqrt(3.0) * kwEpsilon + 8 * kRounding * std::max(Reach(a), Reach(b));
}

// The slack of the volume identities of one operation on a and b.
double VolumeSlack(const Solid* a, const Solid* b) {
  return VertexSlack(a, b) * (kwSolidArea(a) + kwSolidArea(b));
}

// Closed, every edge once each way, positive volume; or no face at all where
// the operation may leave nothing.
::testing::AssertionResult Closed(const Solid* s, bool mayBeEmpty = false) {
  if (!s) return ::testing::AssertionFailure() << "no result";
  char why[256] = "";
  const int options = mayBeEmpty ? KW_CHECK_ALLOW_EMPTY : 0;
  if (kwCheckSolid(s, options, why, sizeof why)) return ::testing::AssertionSuccess();
  // Tell an open result from one whose edges are merely shared by more than
  // two faces (parts touching along an edge): both fail.
  const bool shared = kwCheckSolid(s, options | KW_CHECK_SHARED_EDGES);
  return ::testing::AssertionFailure() << why << (shared ? " (closed, but edges shared by more than two faces)" : "")
                                       << " (" << s->faces->count << " faces)";
}

// Volumes of the pieces (faces joined through shared corners), each taken
// about its own first corner.
std::vector<double> PieceVolumes(const Solid* s) {
  std::unordered_map<const Coordinate*, const Coordinate*> parent;
  std::function<const Coordinate*(const Coordinate*)> root = [&](const Coordinate* c) {
    auto it = parent.find(c);
    if (it == parent.end() || it->second == c) return parent[c] = c;
    return it->second = root(it->second);
  };
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    const Coordinate* r0 = root(f->vertices[0]);
    for (int i = 1; i < 3; ++i) parent[root(f->vertices[i])] = r0;
  }
  std::unordered_map<const Coordinate*, std::pair<Vector, double>> pieces;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    auto& [origin, volume] = pieces.try_emplace(root(f->vertices[0]), f->vertices[0]->position, 0.0).first->second;
    Vector p[3];
    for (int i = 0; i < 3; ++i) kwSubtractVectors(&p[i], &f->vertices[i]->position, &origin);
    volume += (p[0].x * (p[1].y * p[2].z - p[1].z * p[2].y) - p[0].y * (p[1].x * p[2].z - p[1].z * p[2].x) +
               p[0].z * (p[1].x * p[2].y - p[1].y * p[2].x)) / 6;
  }
  std::vector<double> volumes;
  for (const auto& [c, piece] : pieces) volumes.push_back(piece.second);
  return volumes;
}

// Pieces of the solid: faces joined through shared corners.
int Pieces(const Solid* s) { return static_cast<int>(PieceVolumes(s).size()); }

// The sum of the faces' perimeters.
double Perimeters(const Solid* s) {
  double sum = 0;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    for (int i = 0; i < 3; ++i) {
      Vector side;
      kwSubtractVectors(&side, &f->vertices[(i + 1) % 3]->position, &f->vertices[i]->position);
      sum += kwVectorLength(&side);
    }
  }
  return sum;
}

struct Results {
  Owned u, i, d;
  double va = 0, vb = 0, vu = 0, vi = 0, vd = 0, slack = 0;
};

std::string Volumes(const Results& r) {
  std::ostringstream out;
  out.precision(12);
  out << "vol a " << r.va << ", b " << r.vb << ", union " << r.vu << ", intersection " << r.vi << ", a - b " << r.vd
      << " (slack " << r.slack << ")";
  return out.str();
}

// The three operations on a and b, each result closed, the identities met,
// and each volume within what its operands allow: the intersection no larger
// than either operand, the union no smaller, the difference between nothing
// and the first operand.
::testing::AssertionResult OperationsHold(const Solid* a, const Solid* b, Results* out) {
  Results& r = *out;
  r.u.reset(kwUnionSolids(a, b));
  r.i.reset(kwIntersectSolids(a, b));
  r.d.reset(kwSubtractSolids(a, b));
  if (auto c = Closed(r.u.get()); !c) return c << " in the union";
  if (auto c = Closed(r.i.get(), true); !c) return c << " in the intersection";
  if (auto c = Closed(r.d.get(), true); !c) return c << " in the difference";
  r.va = kwSolidVolume(a);
  r.vb = kwSolidVolume(b);
  r.vu = kwSolidVolume(r.u.get());
  r.vi = kwSolidVolume(r.i.get());
  r.vd = kwSolidVolume(r.d.get());
  r.slack = VolumeSlack(a, b);
  const double e = r.slack;
  if (std::fabs(r.vu + r.vi - r.va - r.vb) > e) return ::testing::AssertionFailure() << "union: " << Volumes(r);
  if (std::fabs(r.vd - (r.va - r.vi)) > e) return ::testing::AssertionFailure() << "difference: " << Volumes(r);
  if (r.vi > std::min(r.va, r.vb) + e || r.vu < std::max(r.va, r.vb) - e || r.vd < -e || r.vd > r.va + e)
    return ::testing::AssertionFailure() << "out of bounds: " << Volumes(r);
  return ::testing::AssertionSuccess();
}

// ---- Chains of unions -----------------------------------------------------------
//
// Twenty unions, checked at every step. "row": boxes 2 x 1 x 1 in a row, each
// overlapping the next by a quarter of its length and turned by a hair about
// a random axis through its centre; the union of k + 1 boxes has volume
// 2 + 1.5 k, give or take what the turns move: a box turned by t about its
// centre moves no point by more than t times its half diagonal, so no volume
// by more than that times its area. "cube": one unit cube turned by a hair
// again and again, each turn united with what came before; every union lies
// between the cube and the cube grown by the sum of the turns times its half
// diagonal on every side.

struct ChainCase {
  const char* shape;  // "row" or "cube"
  uint64_t seed;
  double far;  // all operands moved by (far, far, far / 2)
};

std::string ChainName(const ::testing::TestParamInfo<ChainCase>& info) {
  std::ostringstream out;
  out << info.param.shape << "_seed" << info.param.seed << (info.param.far ? "_far" : "");
  return out.str();
}

class UnionChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(UnionChain, ClosedWithTheRightVolumeAtEveryStep) {
  const ChainCase& k = GetParam();
  Draw draw(k.seed);
  const bool row = std::string(k.shape) == "row";
  const double halfDiagonal = row ? std::sqrt(1.5) : std::sqrt(0.75);
  const double area = row ? 10 : 6;
  // The row's boxes are each turned once; the cube is turned again before
  // every union, so its turns add up.
  Owned cube(kwNewBox(1, 1, 1, 0));
  kwTranslateSolid(cube.get(), k.far, k.far, k.far / 2);
  double turns = 0, moved = 0;
  auto next = [&](int step) {
    const double hair = draw.Hair();
    turns += hair;
    moved += hair * halfDiagonal * area;
    if (!row) {
      Turn(cube.get(), draw.Axis(), hair, BoundsCentre(cube.get()));
      return kwCopySolid(cube.get());
    }
    Solid* s = kwNewBox(2, 1, 1, 0);
    kwTranslateSolid(s, 1.5 * step, 0, 0);
    Turn(s, draw.Axis(), hair, BoundsCentre(s));
    kwTranslateSolid(s, k.far, k.far, k.far / 2);
    return s;
  };
  Owned current(next(0));
  for (int step = 1; step <= 20; ++step) {
    Owned other(next(step));
    Results r;
    ASSERT_TRUE(OperationsHold(current.get(), other.get(), &r)) << "step " << step;
    if (row) {
      EXPECT_NEAR(r.vu, 2 + 1.5 * step, moved + r.slack * step) << "step " << step << ": " << Volumes(r);
    } else {
      const double grown = std::pow(1 + 2 * turns * halfDiagonal, 3);
      EXPECT_GE(r.vu, 1 - r.slack * step) << "step " << step << ": " << Volumes(r);
      EXPECT_LE(r.vu, grown + r.slack * step) << "step " << step << ": " << Volumes(r);
    }
    current = std::move(r.u);
  }
}

const ChainCase kChains[] = {{"row", 1, 0},  {"row", 2, 0},  {"row", 3, 1e6},
                             {"cube", 1, 0}, {"cube", 2, 0}, {"cube", 3, 1e6}};
INSTANTIATE_TEST_SUITE_P(Hairs, UnionChain, ::testing::ValuesIn(kChains), ChainName);

// ---- Operands listed in any order -------------------------------------------------
//
// The first operand's faces are cut one after another; an edge's crossings,
// found with its first face, are looked up again when its other face comes,
// and the sides of points, past a few thousand, are let go and decided again.
// Operands whose two faces along each edge lie far apart in their lists
// (reversed, or relisted by a stride) must give what the builder's order
// gives: closed results with the identities and the same volumes.

struct ListOrder {
  const char* name;
  uint32_t stride;  // 1: reversed; else face k goes to place k * stride (made prime to the count)
};

// Relists the solid's faces in the order `order` names.
void Relist(Solid* s, const ListOrder& order) {
  if (order.stride == 1) {
    mmReverseList(s->faces);
    return;
  }
  std::vector<ListNode*> nodes;
  for (ListNode* n = s->faces->first; n; n = n->next) nodes.push_back(n);
  size_t stride = order.stride;
  while (std::gcd(stride, nodes.size()) != 1) ++stride;
  for (size_t k = 0; k < nodes.size(); ++k) mmMoveToBack(s->faces, nodes[k * stride % nodes.size()]);
}

class OperandOrder : public ::testing::TestWithParam<ListOrder> {};

TEST_P(OperandOrder, SphereAndItsHairTurnedCopyGiveTheResultsOfTheBuildersOrder) {
  Draw draw(7);
  Owned a(kwNewSphere(1, 32, 16));
  Owned b(kwCopySolid(a.get()));
  Turn(b.get(), draw.Axis(), draw.Hair(), P(0, 0, 0));
  Results built;
  ASSERT_TRUE(OperationsHold(a.get(), b.get(), &built));
  Relist(a.get(), GetParam());
  Relist(b.get(), GetParam());
  Results relisted;
  ASSERT_TRUE(OperationsHold(a.get(), b.get(), &relisted)) << Volumes(relisted);
  EXPECT_NEAR(relisted.vu, built.vu, built.slack) << Volumes(relisted);
  EXPECT_NEAR(relisted.vi, built.vi, built.slack) << Volumes(relisted);
  EXPECT_NEAR(relisted.vd, built.vd, built.slack) << Volumes(relisted);
}

const ListOrder kOrders[] = {{"Reversed", 1}, {"Stride97", 97}, {"Stride389", 389}};
INSTANTIATE_TEST_SUITE_P(Relisted, OperandOrder, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<ListOrder>& info) { return std::string(info.param.name); });

// ---- Single operations on faces lying on or beside each other ---------------------

double PolygonArea(const std::vector<Vector>& v) {
  double twice = 0;
  for (size_t i = 0; i < v.size(); ++i) twice += v[i].x * v[(i + 1) % v.size()].y - v[(i + 1) % v.size()].x * v[i].y;
  return twice / 2;
}

// Area of the intersection of two convex polygons (counter-clockwise), by
// clipping one against each edge of the other.
double ConvexOverlapArea(std::vector<Vector> poly, const std::vector<Vector>& clip) {
  for (size_t e = 0; e < clip.size() && !poly.empty(); ++e) {
    const Vector& p = clip[e];
    const Vector& q = clip[(e + 1) % clip.size()];
    auto side = [&](const Vector& v) { return (q.x - p.x) * (v.y - p.y) - (q.y - p.y) * (v.x - p.x); };
    std::vector<Vector> kept;
    for (size_t i = 0; i < poly.size(); ++i) {
      const Vector& a = poly[i];
      const Vector& b = poly[(i + 1) % poly.size()];
      const double sa = side(a), sb = side(b);
      if (sa >= 0) kept.push_back(a);
      if ((sa >= 0) != (sb >= 0)) {
        const double t = sa / (sa - sb);
        kept.push_back(P(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0));
      }
    }
    poly = kept;
  }
  return PolygonArea(poly);
}

std::vector<Vector> RegularPolygon(int n, double r) {
  std::vector<Vector> v;
  for (int i = 0; i < n; ++i) v.push_back(P(r * std::cos(2 * kwPi * i / n), r * std::sin(2 * kwPi * i / n), 0));
  return v;
}

struct SingleCase {
  const char* name;
  uint64_t seed;
  double far;
};

std::string SingleName(const ::testing::TestParamInfo<SingleCase>& info) {
  std::ostringstream out;
  out << info.param.name << "_seed" << info.param.seed << (info.param.far ? "_far" : "");
  return out.str();
}

// Both operands turned alike about a random axis and moved by (far, far, far / 2):
// the answer does not change, the faces stop lying on the axes' planes.
void Place(Draw& draw, double far, std::initializer_list<Solid*> solids) {
  const Vector axis = draw.Axis();
  const double angle = draw.Uniform(0, 2 * kwPi);
  for (Solid* s : solids) {
    Turn(s, axis, angle, P(0, 0, 0));
    kwTranslateSolid(s, far, far, far / 2);
  }
}

class BoxMinusTurnedBox : public ::testing::TestWithParam<SingleCase> {};
class PrismsOnOneAxis : public ::testing::TestWithParam<SingleCase> {};
class CubeMinusHairTurnedCube : public ::testing::TestWithParam<SingleCase> {};

// A box minus the same box turned 45 degrees about its vertical axis and
// lifted 1e-12: the four corners outside the octagon the two squares share
// (an octagon of (2 sqrt(2) - 2) s^2), joined by the slab 1e-12 thick under
// it, which is really there (its volume is well inside the slack). Near the
// origin the result is that one piece. Far from it the lift is lost or kept
// partly in the rounding of the placed corners, so the slab joins some of the
// corners or none.
TEST_P(BoxMinusTurnedBox, LiftedByAHairAndTurnedAQuarterOfARightAngle) {
  Draw draw(GetParam().seed);
  const double s = draw.Uniform(0.5, 3), h = draw.Uniform(0.2, 2);
  Owned a(kwNewBox(s, s, h, 0)), b(kwNewBox(s, s, h, 0));
  kwTranslateSolid(a.get(), -s / 2, -s / 2, 0);
  kwTranslateSolid(b.get(), -s / 2, -s / 2, 1e-12);
  kwRotateSolid(b.get(), 0, 0, kwPi / 4);
  Place(draw, GetParam().far, {a.get(), b.get()});
  Results r;
  ASSERT_TRUE(OperationsHold(a.get(), b.get(), &r));
  EXPECT_NEAR(r.vd, h * s * s * (3 - 2 * std::sqrt(2.0)), r.slack) << Volumes(r);
  const int pieces = Pieces(r.d.get());
  if (GetParam().far == 0) {
    EXPECT_EQ(pieces, 1);
  } else {
    EXPECT_GE(pieces, 1);
    EXPECT_LE(pieces, 4);
  }
}

// A 48-sided prism minus a 32-sided one on the same axis, radius and heights:
// slivers between the two polygons (they share every 22.5 degrees), with tops
// and bottoms in one plane. Both ways round, against the polygons' overlap.
TEST_P(PrismsOnOneAxis, ManySidesMinusFewerSidesOfTheSameRadius) {
  Draw draw(GetParam().seed);
  const double radius = draw.Uniform(0.3, 2), h = draw.Uniform(0.5, 3);
  Owned a(kwNewCylinder(h, radius, 48)), b(kwNewCylinder(h, radius, 32));
  Place(draw, GetParam().far, {a.get(), b.get()});
  const double overlap = ConvexOverlapArea(RegularPolygon(48, radius), RegularPolygon(32, radius));
  Results r;
  ASSERT_TRUE(OperationsHold(a.get(), b.get(), &r));
  EXPECT_NEAR(r.vi, h * overlap, r.slack) << Volumes(r);
  EXPECT_NEAR(r.vd, h * (PolygonArea(RegularPolygon(48, radius)) - overlap), r.slack) << Volumes(r);
  Owned back(kwSubtractSolids(b.get(), a.get()));
  ASSERT_TRUE(Closed(back.get()));
  EXPECT_NEAR(kwSolidVolume(back.get()), h * (PolygonArea(RegularPolygon(32, radius)) - overlap), r.slack);
}

// (cube - sphere) u (cube n sphere) is the cube: the sphere's faces, kept by
// both parts facing opposite ways, cancel, and the cube's faces join again.
// Sheets of the sphere left inside (the two parts' patches of the sphere
// triangulated differently along the crossing curve) keep the union closed
// with the cube's volume, but add their area and lie off the cube's planes.
struct CubeSphereCase {
  std::string name;
  double side, radius;  // the sphere's radius
  int around, rings;
  Vector centre;        // the sphere's centre, before both are turned
  Vector axis;          // both turned about the origin, then moved
  double angle;
  Vector move;
};

// The side, the radius and the turn drawn from the seed; the sphere at the
// cube's centre; moved by (far, far, far / 2).
CubeSphereCase SeededCubeSphere(uint64_t seed, double far, int around = 24, int rings = 16) {
  Draw draw(seed);
  CubeSphereCase c;
  std::ostringstream name;
  name << (far ? "far" : "near") << "_seed" << seed << "_sphere" << around << "x" << rings;
  c.name = name.str();
  c.side = draw.Uniform(0.5, 2);
  c.radius = c.side * draw.Uniform(0.55, 0.8);
  c.around = around;
  c.rings = rings;
  c.centre = P(0, 0, 0);
  c.axis = draw.Axis();
  c.angle = draw.Uniform(0, 2 * kwPi);
  c.move = P(far, far, far / 2);
  return c;
}

std::string CubeSphereName(const ::testing::TestParamInfo<CubeSphereCase>& info) { return info.param.name; }
void PrintTo(const CubeSphereCase& c, std::ostream* out) { *out << c.name; }

class CubeAndSphereParts : public ::testing::TestWithParam<CubeSphereCase> {};

TEST_P(CubeAndSphereParts, CubeMinusSphereUnitedWithTheirIntersectionIsTheCube) {
  const CubeSphereCase& k = GetParam();
  const double side = k.side;
  Owned cube(kwNewBox(side, side, side, 0)), sphere(kwNewSphere(k.radius, k.around, k.rings));
  kwTranslateSolid(cube.get(), -side / 2, -side / 2, -side / 2);
  kwTranslateSolid(sphere.get(), k.centre.x, k.centre.y, k.centre.z);
  for (Solid* s : {cube.get(), sphere.get()}) {
    Turn(s, k.axis, k.angle, P(0, 0, 0));
    kwTranslateSolid(s, k.move.x, k.move.y, k.move.z);
  }
  Results r;
  ASSERT_TRUE(OperationsHold(cube.get(), sphere.get(), &r));
  Owned whole(kwUnionSolids(r.d.get(), r.i.get()));
  ASSERT_TRUE(Closed(whole.get()));
  const double slack = VolumeSlack(r.d.get(), r.i.get());
  EXPECT_NEAR(kwSolidVolume(whole.get()), side * side * side, r.slack + slack);
  // Moving a corner by the vertex slack changes a face's area by at most that
  // times its perimeter; sheets left inside would add whole patches.
  const double vertexSlack = VertexSlack(cube.get(), sphere.get());
  EXPECT_NEAR(kwSolidArea(whole.get()), 6 * side * side, vertexSlack * Perimeters(whole.get()));
  // Every face lies on one of the cube's six planes (each through a face's
  // corner, upright to its two edges), within the vertex slack.
  struct Plane {
    Vector at, normal;
  };
  std::vector<Plane> planes;
  for (ListNode* n = cube->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    Vector ab, ac, normal;
    kwSubtractVectors(&ab, &f->vertices[1]->position, &f->vertices[0]->position);
    kwSubtractVectors(&ac, &f->vertices[2]->position, &f->vertices[0]->position);
    kwCrossVectors(&normal, &ab, &ac);
    const double length = kwVectorLength(&normal);
    planes.push_back({f->vertices[0]->position, Vector{normal.x / length, normal.y / length, normal.z / length, 0}});
  }
  int inside = 0;
  double insideArea = 0;
  for (ListNode* n = whole->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    bool onPlane = false;
    for (const Plane& plane : planes) {
      bool all = true;
      for (int c = 0; c < 3 && all; ++c) {
        Vector d;
        kwSubtractVectors(&d, &f->vertices[c]->position, &plane.at);
        all = std::fabs(kwDotVectors(&d, &plane.normal)) <= 2 * vertexSlack;
      }
      onPlane = onPlane || all;
    }
    if (!onPlane) ++inside, insideArea += kwFaceArea(f);
  }
  EXPECT_EQ(inside, 0) << "faces off the cube's planes, area " << insideArea;
}

// A cube minus itself turned by 1e-7 about an oblique axis through its
// centre: slivers no thicker than the turn times the half diagonal, the same
// volume both ways round (the two differences are images of each other).
TEST_P(CubeMinusHairTurnedCube, AboutAnObliqueAxisBothWaysRound) {
  Draw draw(GetParam().seed);
  const double side = draw.Uniform(0.5, 2), turn = 1e-7;
  Owned a(kwNewBox(side, side, side, 0)), b(kwNewBox(side, side, side, 0));
  Turn(b.get(), draw.Axis(), turn, P(side / 2, side / 2, side / 2));
  Place(draw, GetParam().far, {a.get(), b.get()});
  Results r;
  ASSERT_TRUE(OperationsHold(a.get(), b.get(), &r));
  Owned back(kwSubtractSolids(b.get(), a.get()));
  ASSERT_TRUE(Closed(back.get(), true));
  EXPECT_NEAR(r.vd, kwSolidVolume(back.get()), 2 * r.slack) << Volumes(r);
  EXPECT_LE(r.vd, 6 * side * side * turn * side * std::sqrt(0.75) + r.slack) << Volumes(r);
}

const SingleCase kBoxesOpen[] = {{"near", 11, 0}, {"near", 12, 0}, {"far", 13, 1e6}, {"far", 14, 1e7}};
INSTANTIATE_TEST_SUITE_P(Open, BoxMinusTurnedBox, ::testing::ValuesIn(kBoxesOpen), SingleName);
const SingleCase kPrisms[] = {{"near", 11, 0}, {"near", 12, 0}, {"far", 13, 1e6}, {"far", 14, 1e7}};
INSTANTIATE_TEST_SUITE_P(Seeds, PrismsOnOneAxis, ::testing::ValuesIn(kPrisms), SingleName);
const CubeSphereCase kCubeSphere[] = {
    SeededCubeSphere(11, 0), SeededCubeSphere(12, 0), SeededCubeSphere(13, 1e6), SeededCubeSphere(14, 1e7),
    // The two parts' patches of the sphere once met along the crossing curve
    // with a point kept in one and collapsed in the other.
    SeededCubeSphere(2, 0), SeededCubeSphere(7, 0), SeededCubeSphere(10, 1e6), SeededCubeSphere(51, 1e7),
    SeededCubeSphere(29, 0, 26, 15), SeededCubeSphere(5, 1e7, 26, 15),
    // Spheres off the cube's centre.
    {"near_off_centre_sphere26x15", 0x1.00f1bbb6bd8aap+0, 0x1.6423b64189c09p-1, 26, 15,
     P(0x1.a5ee107dae953p-5, -0x1.dddd0111c80dbp-5, 0x1.ef9103bedd77cp-5),
     P(-0x1.4159d36e09255p-1, 0x1.ffaae37ae5b75p-4, -0x1.896e00c2109bfp-1), 0x1.d2846ac2983fp-1, P(0, 0, 0)},
    {"near_off_centre_sphere28x14", 0x1.1bfbf361e77a3p+1, 0x1.5f08aa58b26cp+0, 28, 14,
     P(-0x1.3ad0dc9690a0dp-5, 0x1.1247ee3dd2255p-9, 0x1.46b3678efeefep-5),
     P(-0x1.046dc81adbd93p-1, 0x1.4afabb4cbe7f3p-2, 0x1.9893571297bdp-1), 0x1.dad7dff0148f8p+1, P(0, 0, 0)},
    {"far_off_centre_sphere26x12", 0x1.a674c444cf47p+0, 0x1.33399c5c0668dp+0, 26, 12,
     P(-0x1.00834d1a95923p-3, -0x1.071d3b6895b23p-5, 0x1.0db722d9b182dp-4),
     P(0x1.2a8146b762f8ep-8, -0x1.fc4917c5ad806p-1, -0x1.ec23abb6f89e8p-4), 0x1.f267e0b16de86p+0,
     P(1e7, -0.6e7, 0.8e7)},
};
INSTANTIATE_TEST_SUITE_P(Seeds, CubeAndSphereParts, ::testing::ValuesIn(kCubeSphere), CubeSphereName);
const SingleCase kHairTurned[] = {{"near", 11, 0}, {"near", 12, 0}, {"far", 13, 1e6}, {"far", 14, 1e7}};
INSTANTIATE_TEST_SUITE_P(Seeds, CubeMinusHairTurnedCube, ::testing::ValuesIn(kHairTurned), SingleName);

// ---- Thin parts -------------------------------------------------------------------
//
// A bar w x w x 3 (w = 1e-6) through the centre of a sphere of radius 1, along
// a random axis. The sphere's mesh is convex, so the bar's axis leaves it
// where it meets the nearest face plane ahead; between those two points lies
// the chord. The intersection is the bar along the chord, w^2 chord; the
// difference its two ends, w^2 (3 - chord). A prism cut by a plane has the
// volume of its cross-section times its length at the section's centre, so
// the only error of that form is the bend where an end crosses an edge of
// the mesh, at most w^3 per end for facets at less than 45 degrees to the
// bar's cross-section; the rounding of the corners (eps times the distance
// from the origin, against w) adds its share.

// Distance from the centre to the convex solid's surface along the direction.
double ExitDistance(const Solid* s, const Vector& centre, const Vector& d) {
  double nearest = INFINITY;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    const double along = f->normal.x * d.x + f->normal.y * d.y + f->normal.z * d.z;
    if (along <= 0) continue;
    const Vector& v = f->vertices[0]->position;
    const double height =
        f->normal.x * (v.x - centre.x) + f->normal.y * (v.y - centre.y) + f->normal.z * (v.z - centre.z);
    nearest = std::min(nearest, height / along);
  }
  return nearest;
}

struct ThinCase {
  int around, rings;
  uint64_t seed;
  double far;
};

std::string ThinName(const ::testing::TestParamInfo<ThinCase>& info) {
  std::ostringstream out;
  out << "sphere" << info.param.around << "x" << info.param.rings << "_seed" << info.param.seed
      << (info.param.far ? "_far" : "");
  return out.str();
}

class ThinPart : public ::testing::TestWithParam<ThinCase> {};

TEST_P(ThinPart, BarThroughASphereKeepsItsPiecesWithTheirVolumes) {
  const ThinCase& k = GetParam();
  Draw draw(k.seed);
  const double w = 1e-6;
  Owned sphere(kwNewSphere(1, k.around, k.rings)), bar(kwNewBox(w, w, 3, 0));
  kwTranslateSolid(bar.get(), -w / 2, -w / 2, -1.5);
  // The bar's own axis is z: turn it onto a random direction d, about z x d.
  Vector d = draw.Axis();
  while (std::fabs(d.z) > 0.95) d = draw.Axis();
  Turn(bar.get(), P(-d.y, d.x, 0), std::acos(d.z), P(0, 0, 0));
  const double chord = ExitDistance(sphere.get(), P(0, 0, 0), d) + ExitDistance(sphere.get(), P(0, 0, 0), P(-d.x, -d.y, -d.z));
  kwTranslateSolid(sphere.get(), k.far, k.far, k.far / 2);
  kwTranslateSolid(bar.get(), k.far, k.far, k.far / 2);
  const double ulp = k.far ? std::nextafter(k.far, INFINITY) - k.far : kRounding;
  const double tolerance = 2 * w * w * w + 3 * w * w * 8 * ulp / w + 4 * w * w * VertexSlack(bar.get(), sphere.get());

  Owned ends(kwSubtractSolids(bar.get(), sphere.get())), middle(kwIntersectSolids(bar.get(), sphere.get()));
  ASSERT_TRUE(Closed(ends.get()));
  ASSERT_TRUE(Closed(middle.get()));
  EXPECT_NEAR(kwSolidVolume(ends.get()), w * w * (3 - chord), tolerance);
  EXPECT_NEAR(kwSolidVolume(middle.get()), w * w * chord, tolerance);
  EXPECT_EQ(Pieces(ends.get()), 2);
  EXPECT_EQ(Pieces(middle.get()), 1);
  // The sphere with the bar through it keeps the bar's ends outside it.
  Owned pierced(kwUnionSolids(sphere.get(), bar.get()));
  ASSERT_TRUE(Closed(pierced.get()));
  for (const Vector* end : {&bar->bounds.minimum, &bar->bounds.maximum}) {
    EXPECT_LE(pierced->bounds.minimum.x, end->x);
    EXPECT_LE(pierced->bounds.minimum.y, end->y);
    EXPECT_LE(pierced->bounds.minimum.z, end->z);
    EXPECT_GE(pierced->bounds.maximum.x, end->x);
    EXPECT_GE(pierced->bounds.maximum.y, end->y);
    EXPECT_GE(pierced->bounds.maximum.z, end->z);
  }
}

const ThinCase kThinLost[] = {{24, 16, 21, 0}, {24, 16, 22, 0}, {32, 16, 23, 0}, {24, 16, 24, 1e4}};
INSTANTIATE_TEST_SUITE_P(Lost, ThinPart, ::testing::ValuesIn(kThinLost), ThinName);

// A box minus its copy moved along one edge by a few dozen units in the last
// place of its coordinates, both turned alike and moved far from the origin:
// the slab between them is thin but really there (its sides lie dozens of
// roundings apart), and each difference keeps it with its closed-form volume
// d x 1 x 1. Each vertex lies within two roundings of its exact place, so
// the slab's volume within 2 ulp on each of its two large faces; twice that
// is allowed.
TEST(ThinPart, SlabsAFewDozenRoundingsThickStay) {
  for (const double far : {1e6, 1e7})
    for (const double units : {24.0, 40.0})
      for (const uint64_t seed : {31u, 32u}) {
        const double d = units * kRounding * far;
        SCOPED_TRACE(::testing::Message() << "far " << far << ", " << units << " units, seed " << seed);
        Draw draw(seed);
        Owned a(kwNewBox(1, 1, 1, 0)), b(kwNewBox(1, 1, 1, 0));
        kwTranslateSolid(b.get(), d, 0, 0);
        Place(draw, far, {a.get(), b.get()});
        const double ulp = std::nextafter(far, INFINITY) - far;
        // The identities add the rounding of the whole box's six faces.
        const double slab = d, tolerance = 2 * 2 * 2 * ulp, whole = 6 * 2 * 2 * ulp;
        Owned ab(kwSubtractSolids(a.get(), b.get())), ba(kwSubtractSolids(b.get(), a.get()));
        Owned both(kwIntersectSolids(a.get(), b.get())), either(kwUnionSolids(a.get(), b.get()));
        for (const Solid* s : {ab.get(), ba.get(), both.get(), either.get()}) ASSERT_TRUE(Closed(s));
        EXPECT_EQ(Pieces(ab.get()), 1);
        EXPECT_EQ(Pieces(ba.get()), 1);
        EXPECT_NEAR(kwSolidVolume(ab.get()), slab, tolerance);
        EXPECT_NEAR(kwSolidVolume(ba.get()), slab, tolerance);
        EXPECT_NEAR(kwSolidVolume(both.get()) + kwSolidVolume(ab.get()), kwSolidVolume(a.get()), whole);
        EXPECT_NEAR(kwSolidVolume(either.get()) - kwSolidVolume(ba.get()), kwSolidVolume(a.get()), whole);
      }
}

// ---- Equal solids turned by a hair -----------------------------------------------
//
// A - B and B - A of a solid and its copy turned by a hair about an oblique
// axis through its centre are images of each other: equal volumes, both
// closed, neither empty where the slivers are thicker than the slack.

struct EqualCase {
  const char* shape;  // "cube", "cylinder", "sphere", "cone"
  double size, turn;
  uint64_t seed;
  double far;
};

std::string EqualName(const ::testing::TestParamInfo<EqualCase>& info) {
  std::ostringstream out;
  out << info.param.shape << "_" << info.param.size << "_turn" << -std::lround(std::log10(info.param.turn)) << "_seed"
      << info.param.seed << (info.param.far ? "_far" : "");
  return out.str();
}

class EqualSolidsTurned : public ::testing::TestWithParam<EqualCase> {};

TEST_P(EqualSolidsTurned, EachMinusTheOtherHaveEqualVolumes) {
  const EqualCase& k = GetParam();
  Draw draw(k.seed);
  auto make = [&] {
    const std::string shape = k.shape;
    Solid* s = shape == "cube"       ? kwNewBox(k.size, k.size, k.size, 0)
               : shape == "cylinder" ? kwNewCylinder(k.size, k.size / 2, 24)
               : shape == "cone"     ? kwNewCone(k.size, k.size / 2, 7)
                                     : kwNewSphere(k.size / 2, 16, 8);
    if (shape == "cube") kwTranslateSolid(s, -k.size / 2, -k.size / 2, -k.size / 2);
    if (shape == "cylinder" || shape == "cone") kwTranslateSolid(s, 0, 0, -k.size / 2);
    return s;
  };
  Owned a(make()), b(make());
  Turn(b.get(), draw.Axis(), k.turn, P(0, 0, 0));
  Place(draw, k.far, {a.get(), b.get()});
  Results r;
  ASSERT_TRUE(OperationsHold(a.get(), b.get(), &r));
  Owned back(kwSubtractSolids(b.get(), a.get()));
  ASSERT_TRUE(Closed(back.get(), true));
  const double vba = kwSolidVolume(back.get());
  EXPECT_NEAR(r.vd, vba, 2 * r.slack) << Volumes(r) << ", b - a " << vba;
  // No point moves by more than the turn times the half diagonal.
  const double bound = k.turn * k.size * std::sqrt(0.75) * kwSolidArea(a.get());
  EXPECT_LE(r.vd, bound + r.slack) << Volumes(r);
}

const EqualCase kEqual[] = {
    {"cube", 1, 1e-9, 34, 0},     {"sphere", 50, 1e-9, 38, 1e6}, {"cone", 2, 1e-8, 39, 0},
    {"cone", 2, 1e-8, 42, 1e6},   {"cube", 1, 1e-7, 31, 0},      {"cube", 100, 1e-9, 32, 0},
    {"cube", 100, 1e-9, 33, 1e6}, {"cylinder", 1, 1e-7, 35, 0},  {"cylinder", 50, 1e-9, 36, 0},
    {"sphere", 1, 1e-7, 37, 0},   {"cone", 2, 1e-8, 40, 0},      {"cone", 2, 1e-9, 41, 0},
};
INSTANTIATE_TEST_SUITE_P(Seeds, EqualSolidsTurned, ::testing::ValuesIn(kEqual), EqualName);

// A 7-sided cone and its copy turned by 6.7e-9 about an axis through the
// centre of its bounds (an input the fuzz target's chains found): the two
// differences must hold the same slivers (a kernel that mended its seams
// gave A - B edges shared by more than two faces and a volume of 0.16, a
// tenth of the cone).
TEST(EqualSolidsTurnedFixture, ConeMinusItselfTurnedBySevenNanoradians) {
  Owned cone(kwNewCone(2.1015625, 0.87109375, 7));
  kwTranslateSolid(cone.get(), -1, -0.625, 0.75);
  Owned a(kwCopySolid(cone.get())), b(kwCopySolid(a.get()));
  const double longitude = 95 * 2 * kwPi / 256, z = 12 / 127.5 - 1, r = std::sqrt(1 - z * z);
  Turn(b.get(), P(r * std::cos(longitude), r * std::sin(longitude), z), std::pow(10.0, -9 + 3 * 70 / 255.0),
       BoundsCentre(a.get()));
  Results ab;
  ASSERT_TRUE(OperationsHold(a.get(), b.get(), &ab));
  Owned back(kwSubtractSolids(b.get(), a.get()));
  ASSERT_TRUE(Closed(back.get(), true));
  EXPECT_NEAR(ab.vd, kwSolidVolume(back.get()), 2 * ab.slack) << Volumes(ab);
}

// ---- Hair slivers far from the origin ---------------------------------------
//
// A solid far from the origin (1e6, 1e7) and its copy turned by 3e-8 .. 5e-7
// about a random axis through its centre: the slivers between them are tens
// to thousands of units in the last place of the coordinates thick, so the
// kernel may move them by no more than the rounding of their points (a
// simplification that moved a face by 16 units changed their volumes by
// percents and broke the first identity below). A made point lies
// within half a unit per coordinate of its exact place, so within
// sqrt(3) / 2 eps M of the plane it belongs to (M the largest coordinate);
// moving every point of a surface by that changes the volume it bounds by
// at most that times its area. The union and the intersection together, and
// A - B and B - A together, are made of the two operands' surfaces once
// each, so
//   |vol(A u B) + vol(A n B) - vol(A) - vol(B)| <= sqrt(3) / 2 eps M (area(A) + area(B))
// and vol(A - B) - vol(B - A) = vol(A) - vol(B) within the same. (The slack
// of the other tables allows about nine times that, which hides a sliver.)

struct SliverCase {
  int shape;  // 0 unit box, 1 cylinder of 24 sides, 2 sphere of 10 x 8
  uint64_t seed;
  double far;
};

std::string SliverName(const ::testing::TestParamInfo<SliverCase>& info) {
  static const char* const kShapes[] = {"box", "cylinder", "sphere"};
  std::ostringstream out;
  out << kShapes[info.param.shape] << "_seed" << info.param.seed << "_at" << std::lround(std::log10(info.param.far));
  return out.str();
}

class HairSliversFar : public ::testing::TestWithParam<SliverCase> {};

TEST_P(HairSliversFar, KeepTheirVolumesToTheRounding) {
  const SliverCase& k = GetParam();
  Draw draw(k.seed);
  Owned a(k.shape == 0 ? kwNewBox(1, 1, 1, 0) : k.shape == 1 ? kwNewCylinder(1.3, 0.6, 24) : kwNewSphere(0.8, 10, 8));
  Place(draw, k.far, {a.get()});
  Owned b(kwCopySolid(a.get()));
  const double turn = std::exp(draw.Uniform(std::log(3e-8), std::log(5e-7)));
  Turn(b.get(), draw.Axis(), turn, BoundsCentre(a.get()));
  Owned u(kwUnionSolids(a.get(), b.get())), i(kwIntersectSolids(a.get(), b.get()));
  Owned d(kwSubtractSolids(a.get(), b.get())), back(kwSubtractSolids(b.get(), a.get()));
  ASSERT_TRUE(Closed(u.get()));
  ASSERT_TRUE(Closed(i.get()));
  ASSERT_TRUE(Closed(d.get(), true));
  ASSERT_TRUE(Closed(back.get(), true));
  const double va = kwSolidVolume(a.get()), vb = kwSolidVolume(b.get()), vu = kwSolidVolume(u.get());
  const double vi = kwSolidVolume(i.get()), vd = kwSolidVolume(d.get()), vr = kwSolidVolume(back.get());
  const double slack = std::sqrt(0.75) * kRounding * std::max(Reach(a.get()), Reach(b.get())) *
                       (kwSolidArea(a.get()) + kwSolidArea(b.get()));
  std::ostringstream volumes;
  volumes.precision(12);
  volumes << "turn " << turn << ": a " << va << ", b " << vb << ", union " << vu << ", intersection " << vi << ", a - b "
          << vd << ", b - a " << vr << " (slack " << slack << ")";
  EXPECT_NEAR(vu + vi, va + vb, slack) << volumes.str();
  EXPECT_NEAR(vd - vr, va - vb, slack) << volumes.str();
}

const SliverCase kSlivers[] = {
    {0, 1, 1e6}, {1, 1, 1e6}, {2, 1, 1e6}, {0, 1, 1e7}, {1, 1, 1e7}, {2, 1, 1e7},
    {0, 2, 1e6}, {1, 2, 1e6}, {2, 2, 1e6}, {0, 2, 1e7}, {1, 2, 1e7}, {2, 2, 1e7},
    {0, 3, 1e6}, {1, 3, 1e6}, {2, 3, 1e6}, {0, 3, 1e7}, {1, 3, 1e7}, {2, 3, 1e7},
    {0, 4, 1e6}, {1, 4, 1e6}, {2, 4, 1e6}, {0, 4, 1e7}, {1, 4, 1e7}, {2, 4, 1e7},
    {2, 8, 1e7},
};
INSTANTIATE_TEST_SUITE_P(Seeds, HairSliversFar, ::testing::ValuesIn(kSlivers), SliverName);

// ---- The same operand again -------------------------------------------------
// (A op B) op B is A op B: a result's faces that came from B's surface lie on
// B's planes only to the rounding of their cut points, and an operation that
// cut them again by B and kept every new point would multiply the faces each
// time the same opening is cut (1.3 to 2 times a step). Ten repeats must stay
// closed with the first result's volume, and keep about its faces (a
// quarter more at most: the rounding of the first cut may still leave a
// point or two a repeat cuts anew).
struct AgainCase {
  const char* name;
  int shape;   // 0 sphere 8 x 6, 1 unit cube, 2 cone of 7 sides, 3 wall 4 x 0.25 x 2.5 (B an opening through it)
  int motion;  // of B from A: 0 none (the opening), 1 moved, 2 moved and turned 0.17 rad, 3 turned 1.15e-9, 4 turned 0.17 rad
  int op;      // 0 union, 1 intersection, 2 difference
  uint64_t seed;
  double far;
};

std::string AgainName(const ::testing::TestParamInfo<AgainCase>& info) {
  std::ostringstream out;
  out << info.param.name << "_seed" << info.param.seed << (info.param.far ? "_far" : "");
  return out.str();
}

class SameOperandAgain : public ::testing::TestWithParam<AgainCase> {};

TEST_P(SameOperandAgain, TenRepeatsKeepTheFirstResult) {
  const AgainCase& c = GetParam();
  Draw draw(c.seed);
  Owned a(c.shape == 0   ? kwNewSphere(0.8, 8, 6)
          : c.shape == 1 ? kwNewBox(1, 1, 1, 0)
          : c.shape == 2 ? kwNewCone(2.2, 1.0, 7)
                         : kwNewBox(4, 0.25, 2.5, 0));
  if (c.shape == 1) kwTranslateSolid(a.get(), -0.5, -0.5, -0.5);
  Owned b(c.shape == 3 ? kwNewBox(0.9, 0.6, 2.1, 0) : kwCopySolid(a.get()));
  if (c.shape == 3) kwTranslateSolid(b.get(), 1, -0.2, 0);
  const Vector axis = draw.Axis();
  if (c.motion == 1 || c.motion == 2) kwTranslateSolid(b.get(), 0.3, 0.2, 0.1);
  if (c.motion == 2 || c.motion == 4) Turn(b.get(), axis, 0.17, P(0, 0, 0));
  if (c.motion == 3) Turn(b.get(), axis, 1.15e-9, P(0.1, 0.05, 0.7));
  Place(draw, c.far, {a.get(), b.get()});
  auto apply = [&](const Solid* x) {
    return c.op == 0 ? kwUnionSolids(x, b.get()) : c.op == 1 ? kwIntersectSolids(x, b.get()) : kwSubtractSolids(x, b.get());
  };
  Owned first(apply(a.get()));
  ASSERT_TRUE(Closed(first.get()));
  const double volume = kwSolidVolume(first.get()), slack = 2 * VolumeSlack(first.get(), b.get());
  const unsigned faces = first->faces->count;
  Owned result(kwCopySolid(first.get()));
  for (int k = 1; k <= 10; ++k) {
    result.reset(apply(result.get()));
    ASSERT_TRUE(Closed(result.get())) << "repeat " << k;
    EXPECT_NEAR(kwSolidVolume(result.get()), volume, k * slack) << "repeat " << k;
    ASSERT_LE(result->faces->count, faces + faces / 4) << "repeat " << k << " (first result " << faces << " faces)";
  }
}

const AgainCase kAgain[] = {
    {"sphere_moved_union", 0, 1, 0, 1, 0},          {"sphere_moved_union", 0, 1, 0, 3, 0},
    {"sphere_moved_union", 0, 1, 0, 2, 1e6},        {"sphere_moved_union", 0, 1, 0, 3, 1e6},
    {"sphere_moved_turned_union", 0, 2, 0, 1, 0},   {"sphere_moved_turned_union", 0, 2, 0, 2, 1e6},
    {"box_turned_union", 1, 4, 0, 3, 1e6},      {"box_turned_intersection", 1, 4, 1, 1, 1e6},
    {"cone_hair_turned_intersection", 2, 3, 1, 2, 1e6},
    {"wall_opening_intersection", 3, 0, 1, 1, 1e6}, {"wall_opening_difference", 3, 0, 2, 2, 1e6},
    {"sphere_moved_difference", 0, 1, 2, 1, 0},     {"sphere_moved_intersection", 0, 1, 1, 1, 0},
    {"box_turned_difference", 1, 4, 2, 3, 0},
    // The door through a wall near the origin: a needle along the door's
    // top edge, on the bend there, held its point at each repeat.
    {"wall_opening_difference", 3, 0, 2, 2, 0},
    // A solid and its copy turned by a hair leave wedges a hair wide. B's
    // faces cut the result's edges that lie on them at points the rounding
    // places anywhere along those edges, each between a face and a strip of
    // slivers whose normals the rounding turns: such points stayed, and ten
    // repeats grew the faces 4 to 20 times over.
    {"cone_hair_turned_difference", 2, 3, 2, 1, 0},
    {"cone_hair_turned_intersection", 2, 3, 1, 3, 0},
    {"sphere_hair_turned_difference", 0, 3, 2, 4, 0},
    // A box minus its copy turned by a hair: points on a bend between
    // slivers, and the point a repeat makes at the knife edge of a wedge
    // ending on a third face, stayed (48 faces grew to 2,276 and to 204 in
    // ten repeats). The volume between the faces made and the faces they
    // replace, taken in doubles, was the rounding of its terms over the
    // slivers' long arms, 1e4 to 1e7 times the reach; exactly it is a few
    // hundredths of it.
    {"box_hair_turned_difference", 1, 3, 2, 7, 0},
    {"box_hair_turned_difference", 1, 3, 2, 2, 0},
};
INSTANTIATE_TEST_SUITE_P(Seeds, SameOperandAgain, ::testing::ValuesIn(kAgain), AgainName);

// Slivers (a sphere minus its copy turned by 7e-8 about the upright through
// its centre) united with their own copy turned by 1e-7 the same way, then
// with that copy again and again. Made points stayed beside points that
// share their position with another (parts of the union touching there),
// so the repeats went up and down (5,760 faces, then 5,902, 5,832, 5,878,
// 5,858, 5,882). A few points on strips of slivers a hair wide still stay (the
// faces their removal makes thinner than a millionth of their length): each
// repeat keeps within 1% of the first result's faces.
//
// The same solids moved away from the origin (the pivot with them): there the
// rounding of a made point is as large against the sphere as 1e3 times the
// rounding at the origin. A point the first union made on a face of the copy
// lies off that face's plane by a fraction of a unit, and an edge from it runs
// at a hair's angle (3e-8 .. 2e-7) to the plane, so a repeat crosses the edge
// with the face 1e-7 to 1e-6 along it; pieces of the first result that lie on
// the copy's faces to the rounding are crossed by them as well. Each repeat
// added 3% to 5% of faces at 1e3 (6,640 faces, then 6,922, 7,144, 7,412,
// 7,716, 8,096) and more at 1e6 (7,202 to 12,914 in five repeats).
class SameOperandAgainOnSlivers : public ::testing::TestWithParam<double> {};

TEST_P(SameOperandAgainOnSlivers, UnionWithTheirHairTurnedCopyKeepsAboutItsFaces) {
  const double far = GetParam();
  Owned sphere(kwNewSphere(1, 32, 16));
  kwTranslateSolid(sphere.get(), far, far, far);
  auto turned = [far](const Solid* s, double angle) {  // about the upright through the centre
    Solid* t = kwCopySolid(s);
    Turn(t, P(0, 0, 1), angle, P(far, far, far));
    return t;
  };
  Owned copy(turned(sphere.get(), 7e-8));
  Owned slivers(kwSubtractSolids(sphere.get(), copy.get()));
  ASSERT_TRUE(Closed(slivers.get()));
  Owned b(turned(slivers.get(), 1e-7));
  Owned result(kwUnionSolids(slivers.get(), b.get()));
  ASSERT_TRUE(Closed(result.get()));
  const double volume = kwSolidVolume(result.get()), slack = 2 * VolumeSlack(result.get(), b.get());
  const unsigned faces = result->faces->count;
  for (int k = 1; k <= 5; ++k) {
    result.reset(kwUnionSolids(result.get(), b.get()));
    ASSERT_TRUE(Closed(result.get())) << "repeat " << k;
    EXPECT_NEAR(kwSolidVolume(result.get()), volume, k * slack) << "repeat " << k;
    EXPECT_LE(result->faces->count, faces + faces / 100) << "repeat " << k << " (first result " << faces << " faces)";
  }
}

std::string OffsetName(const ::testing::TestParamInfo<double>& info) {
  return info.param == 0 ? "at_origin" : "at" + std::to_string(std::lround(std::log10(info.param)));
}

INSTANTIATE_TEST_SUITE_P(Offsets, SameOperandAgainOnSlivers, ::testing::Values(0.0), OffsetName);
// Not yet held: the repeats still grow away from the origin (see above).
INSTANTIATE_TEST_SUITE_P(DISABLED_FarOffsets, SameOperandAgainOnSlivers, ::testing::Values(1e3, 1e6), OffsetName);

// (cube - sphere) u (cube n sphere) on further seeds: closed and of the cube's
// volume, but once with faces of the sphere left inside the cube (area over
// the cube's by 1e-4 to 1e-2 of it): the difference and the intersection
// triangulated the sphere's patch differently along the curve where it meets
// the cube's faces, so their faces there did not cancel in the union.
const CubeSphereCase kCubeSphereSheets[] = {SeededCubeSphere(102, 0),   SeededCubeSphere(106, 0),
                                            SeededCubeSphere(202, 1e6), SeededCubeSphere(206, 1e6),
                                            SeededCubeSphere(302, 1e7), SeededCubeSphere(304, 1e7)};
INSTANTIATE_TEST_SUITE_P(SheetsLeftInside, CubeAndSphereParts, ::testing::ValuesIn(kCubeSphereSheets), CubeSphereName);

// ---- A union minus one of its operands ---------------------------------------
//
// C2 is C1 turned by a hair about its centre; (C1 u C2) - C2 is C1 - C2, the
// slivers of C1 outside C2. The union's faces that came from C2 lie on C2's
// planes only to the rounding of their cut points, so a kernel can find all of
// C2 inside the union and return the union with C2 as a cavity: a shell as
// thin as the rounding, of about the right volume, but shaped like the whole
// solid and holding a part of negative volume. No part of the exact answer has
// a negative volume.

// A cube of the given side, centred at the origin, turned about `axis` by
// `angle` and moved to `at`; C2 is it turned by `hair` about `hairAxis`
// through its centre.
struct UnionMinusCase {
  const char* name;
  double side;
  Vector axis;
  double angle;
  Vector at, hairAxis;
  double hair;
};

std::string UnionMinusName(const ::testing::TestParamInfo<UnionMinusCase>& info) { return info.param.name; }

class UnionMinusOperand : public ::testing::TestWithParam<UnionMinusCase> {};

TEST_P(UnionMinusOperand, CubeUnitedWithItsHairTurnedCopyMinusTheCopy) {
  const UnionMinusCase& k = GetParam();
  Owned c1(kwNewBox(k.side, k.side, k.side, 0));
  kwTranslateSolid(c1.get(), -k.side / 2, -k.side / 2, -k.side / 2);
  Turn(c1.get(), k.axis, k.angle, P(0, 0, 0));
  kwTranslateSolid(c1.get(), k.at.x, k.at.y, k.at.z);
  Owned c2(kwCopySolid(c1.get()));
  Turn(c2.get(), k.hairAxis, k.hair, BoundsCentre(c1.get()));
  Owned both(kwUnionSolids(c1.get(), c2.get()));
  ASSERT_TRUE(Closed(both.get()));
  Results r;
  ASSERT_TRUE(OperationsHold(both.get(), c2.get(), &r));
  for (double v : PieceVolumes(r.d.get())) EXPECT_GE(v, -r.slack) << Volumes(r);
  Owned direct(kwSubtractSolids(c1.get(), c2.get()));
  ASSERT_TRUE(Closed(direct.get(), true));
  EXPECT_NEAR(r.vd, kwSolidVolume(direct.get()), 2 * r.slack) << Volumes(r);
}

// Turns of 1.8e-9 at 1e6 and of 1.5e-8 and 2.2e-8 at 1e7 (10 to 20 units in
// the last place of the coordinates): the difference once came out as the
// union with an inside-out copy of C2 in it.
const UnionMinusCase kUnionMinusCavity[] = {
    {"side1_6_at1e6", 0x1.9eb42b72af26bp+0, P(0x1.adff5079c3aap-3, 0x1.95d59d14c9f46p-1, 0x1.25104c41a1f7ap-1),
     0x1.00691a5d24ad8p-2, P(1e6, -6e5, 8e5), P(0x1.e755deda8d73bp-1, -0x1.d1688897c7574p-3, -0x1.a59f79d1edba3p-3),
     0x1.ee37dc776afa2p-30},
    {"side2_0_at1e7", 0x1.0583ef003a8f8p+1, P(-0x1.9e848d37901a6p-1, 0x1.81d4bc82a6f55p-2, 0x1.cce14f225c004p-2),
     0x1.14bceca9d1276p+1, P(1e7, -6e6, 8e6), P(0x1.4850330db26b3p-4, -0x1.6b951b815b00fp-2, 0x1.dce087823c4ebp-1),
     0x1.04c47de78fef5p-26},
    {"side1_5_at1e7", 0x1.7a6549dd402d2p+0, P(0x1.94f56e999acdbp-2, -0x1.674bfece6e148p-4, 0x1.d41cb7ba89369p-1),
     0x1.f26c1e8d52f3cp+1, P(1e7, -6e6, 8e6), P(0x1.da363c951a09ep-1, 0x1.62c22d5d24b9p-2, -0x1.30ba75d56ff5dp-3),
     0x1.82aa0a11e763ep-26},
};
INSTANTIATE_TEST_SUITE_P(Cavity, UnionMinusOperand, ::testing::ValuesIn(kUnionMinusCavity), UnionMinusName);

// ---- A cube worn down by hair turns, then cut by a box -------------------------
//
// A unit cube minus its copy turned by 1.5e-7 about the z axis, minus that
// result turned by 4.6e-8 about an oblique axis, each turn through the centre
// of the turned solid's bounds. The slivers left meet the planes x = 0 and
// y = 0; a point the simplification moves a few doubles away from such a
// plane must not get a coordinate far below the rounding of its others (a
// number next to zero), whose products in the exact signs of the next
// operation underflow: the crossings of a face pair then no longer paired
// up, and the intersection with a box below the cube gave no result.
TEST(HairWornCube, NextOperationsDecideOnExactSigns) {
  // A copy lists its corners in another order than the builder: the order
  // the ties of the exact signs are broken by.
  Owned cube(kwNewBox(1, 1, 1, 0));
  Owned current(kwCopySolid(cube.get()));
  const struct {
    double longitude, z, angle;
  } turns[] = {{0, -1, std::pow(10.0, -9 + 3 * 185 / 255.0)},
               {170 * 2 * kwPi / 256, 12 / 127.5 - 1, std::pow(10.0, -9 + 3 * 141 / 255.0)}};
  for (const auto& t : turns) {
    Owned turned(kwCopySolid(current.get()));
    const double r = std::sqrt(std::fmax(0, 1 - t.z * t.z));
    Turn(turned.get(), Vector{r * std::cos(t.longitude), r * std::sin(t.longitude), t.z, 1}, t.angle,
         BoundsCentre(current.get()));
    Results step;
    ASSERT_TRUE(OperationsHold(current.get(), turned.get(), &step));
    current = std::move(step.d);
    for (ListNode* n = current->faces->first; n; n = n->next)
      for (const Coordinate* c : static_cast<const Face*>(n->item)->vertices)
        for (double x : {c->position.x, c->position.y, c->position.z})
          ASSERT_TRUE(x == 0 || std::fabs(x) >= DBL_MIN) << "a coordinate next to zero: " << x;
  }
  Owned box(kwNewBox(1, 1.171875, 1, 0));
  kwTranslateSolid(box.get(), 0, 0, -1);
  Results r;
  EXPECT_TRUE(OperationsHold(current.get(), box.get(), &r));
}

}  // namespace
