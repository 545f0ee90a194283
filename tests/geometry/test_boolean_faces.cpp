// How many faces a boolean leaves where an operation adds no shape: the same
// operand applied again, and a solid that only touches another's face. The
// pieces of one flat face that a cut made are one face's triangles again, so
// a repeat keeps the first result's faces and a touching solid leaves the
// other's faces as they were. Each result must also stay sound: closed with
// every edge once each way (also with the vertices matched by position, at
// the origin and turned and moved far from it), no triangle whose normal in
// doubles is zero, and its volume that of the first result.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/coplanar_merge.h"
#include "geometry/matrix.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_solid_support.h"

namespace {

struct FreeSolid {
  void operator()(Solid* s) const { kwFreeSolid(s); }
};
using Owned = std::unique_ptr<Solid, FreeSolid>;

using EdgeUses = std::map<std::pair<int, int>, int>;

::testing::AssertionResult EachEdgeOnceEachWay(const EdgeUses& uses) {
  for (const auto& [edge, count] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    if (count != 1 || back == uses.end() || back->second != 1)
      return ::testing::AssertionFailure() << "an edge used " << count << " times one way and "
                                           << (back == uses.end() ? 0 : back->second) << " the other";
  }
  return ::testing::AssertionSuccess();
}

// Every edge once each way with the vertices matched by position, and every
// face's normal in doubles not zero (a reader writes it as the facet's
// normal).
::testing::AssertionResult SoundByPosition(const Solid* s) {
  using Key = std::tuple<double, double, double>;
  std::map<Key, int> id;
  EdgeUses uses;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    int v[3];
    for (int k = 0; k < 3; ++k) {
      const Vector& p = f->vertices[k]->position;
      v[k] = id.emplace(Key{p.x + 0.0, p.y + 0.0, p.z + 0.0}, static_cast<int>(id.size())).first->second;
    }
    const Vector &a = f->vertices[0]->position, &b = f->vertices[1]->position, &c = f->vertices[2]->position;
    Vector ab, ac, normal;
    kwSubtractVectors(&ab, &b, &a);
    kwSubtractVectors(&ac, &c, &a);
    kwCrossVectors(&normal, &ab, &ac);
    if (normal.x == 0 && normal.y == 0 && normal.z == 0)
      return ::testing::AssertionFailure() << "a face whose normal is zero at (" << a.x << " " << a.y << " " << a.z << ")";
    for (int k = 0; k < 3; ++k) ++uses[{v[k], v[(k + 1) % 3]}];
  }
  return EachEdgeOnceEachWay(uses);
}

// Closed by record, then by position here and turned and moved to 1e3, 1e6.
::testing::AssertionResult Sound(const Solid* s) {
  if (!s) return ::testing::AssertionFailure() << "no result";
  if (auto checked = SolidIsSound(s); !checked) return checked;
  if (auto here = SoundByPosition(s); !here) return here << " at the origin";
  for (double far : {1e3, 1e6}) {
    SolidPtr moved(kwCopySolid(s));
    kwRotateSolid(moved.get(), 0.3, 0.5, 0.7);
    kwTranslateSolid(moved.get(), far, -0.5 * far, 0.25 * far);
    if (auto there = SoundByPosition(moved.get()); !there) return there << " turned and moved to " << far;
  }
  return ::testing::AssertionSuccess();
}

// A cylinder of radius 0.4 and `sides` sides whose axis runs upright
// through (x, 0), then turned off the upright by (ax, ay, az): an opening
// through the solids below whose faces lie on no axis plane, so that its cut
// points are rounded.
Solid* BoreOf(double x, double radius, long long sides, double ax, double ay, double az) {
  Solid* s = kwNewCylinder(4, radius, sides);
  kwTranslateSolid(s, x, 0, -2);
  kwRotateSolid(s, ax, ay, az);
  return s;
}
Solid* Bore(double x, long long sides, double ax, double ay, double az) { return BoreOf(x, 0.4, sides, ax, ay, az); }
Solid* TiltedBore() { return Bore(0.1, 16, 0.3, 0.2, 0.1); }

// A cone of height 2 and base radius 1, 32 sides, about the origin.
Solid* Cone() {
  Solid* s = kwNewCone(2, 1, 32);
  kwTranslateSolid(s, 0, 0, -1);
  return s;
}

Solid* Far(Solid* s) {
  kwTranslateSolid(s, 1e6, -2e6, 5e5);
  return s;
}

// A solid standing on the top of the unit box (the base of `s` at z = 0,
// about the origin) at (0.5, 0.5).
Solid* OnTheBox(Solid* s) {
  kwTranslateSolid(s, 0.5, 0.5, 1);
  return s;
}

// A wall 4 x 0.25 x 2.5 and a round opening of 24 sides across it (radius
// 0.3, its axis at x = 1.5, z = 1.2, turned to the level by 1.5707963, a
// hair short of a right angle), both turned by `angle` about the upright:
// the opening's faces lie on no axis plane.
Solid* TurnedWall(double angle) {
  Solid* s = kwNewBox(4, 0.25, 2.5, 0);
  kwRotateSolid(s, 0, 0, angle);
  return s;
}
Solid* RoundOpening(double angle) {
  Solid* s = kwNewCylinder(1, 0.3, 24);
  kwTranslateSolid(s, 0, 0, -0.5);
  kwRotateSolid(s, 1.5707963, 0, 0);
  kwTranslateSolid(s, 1.5, 0.1, 1.2);
  kwRotateSolid(s, 0, 0, angle);
  return s;
}

struct FacesCase {
  const char* name;
  Solid* (*first)();
  Solid* (*second)();
  Solid* (*operation)(const Solid*, const Solid*);
  int repeats;    // of the operation on its result with the same second operand
  int mostFaces;  // of the first result
};

double Reach(const Solid* s) {
  const Bounds& b = s->bounds;
  return std::max({std::fabs(b.minimum.x), std::fabs(b.minimum.y), std::fabs(b.minimum.z), std::fabs(b.maximum.x),
                   std::fabs(b.maximum.y), std::fabs(b.maximum.z)});
}

using Place = std::tuple<double, double, double>;

std::set<Place> PlacesOf(const Solid* s) {
  std::set<Place> places;
  for (ListNode* n = s->coordinates->first; n; n = n->next) {
    const Vector& p = static_cast<const Coordinate*>(n->item)->position;
    places.insert({p.x + 0.0, p.y + 0.0, p.z + 0.0});
  }
  return places;
}

class BooleanFaces : public ::testing::TestWithParam<FacesCase> {};

// The first result within its bound; each repeat sound, of the first
// result's volume (each moves the surface by the rounding at most), with no
// more faces than it and every vertex at one of its vertices' positions (a
// repeat moves no point and leaves none of its own).
TEST_P(BooleanFaces, ARepeatOrATouchingSolidAddsNoFaces) {
  const FacesCase& c = GetParam();
  Owned a(c.first()), b(c.second());
  Owned result(c.operation(a.get(), b.get()));
  ASSERT_TRUE(Sound(result.get())) << "first result";
  const unsigned faces = result->faces->count;
  EXPECT_LE(faces, static_cast<unsigned>(c.mostFaces)) << "first result";
  const double volume = kwSolidVolume(result.get());
  const std::set<Place> places = PlacesOf(result.get());
  const double slack = 8 * std::numeric_limits<double>::epsilon() * std::max(Reach(a.get()), Reach(b.get())) *
                       (kwSolidArea(a.get()) + kwSolidArea(b.get()));
  for (int k = 1; k <= c.repeats; ++k) {
    result.reset(c.operation(result.get(), b.get()));
    ASSERT_TRUE(Sound(result.get())) << "repeat " << k;
    EXPECT_NEAR(kwSolidVolume(result.get()), volume, k * slack) << "repeat " << k;
    ASSERT_LE(result->faces->count, faces) << "repeat " << k;
    for (const Place& p : PlacesOf(result.get()))
      ASSERT_TRUE(places.count(p)) << "repeat " << k << ": a vertex at (" << std::get<0>(p) << " " << std::get<1>(p)
                                   << " " << std::get<2>(p) << ")";
  }
}

const FacesCase kFaces[] = {
    // Grew to 1,514 faces in ten repeats.
    {"SphereMinusATiltedBore", [] { return kwNewSphere(1, 32, 16); }, TiltedBore, kwSubtractSolids, 10, 1028},
    {"SphereMinusATiltedBoreFar", [] { return Far(kwNewSphere(1, 32, 16)); }, [] { return Far(TiltedBore()); },
     kwSubtractSolids, 10, 1028},
    {"SphereAndATiltedBore", [] { return kwNewSphere(1, 32, 16); }, TiltedBore, kwUnionSolids, 4, 1088},
    {"SphereWithinATiltedBore", [] { return kwNewSphere(1, 32, 16); }, TiltedBore, kwIntersectSolids, 4, 356},
    // Steeper bores. A repeat made points on the bore's faces, beside thin
    // faces along the ends of the cut, that stayed (+2 to +6 faces): three
    // long faces about a point folding over a small face of the first
    // result, whose normals cancel to what the rounding leaves; and a made
    // point on a diagonal of the first result whose link was triangulated
    // across the other diagonal of a quadrilateral a rounding out of plane.
    {"SphereMinusABoreFoldingOverAThinFace", [] { return kwNewSphere(1, 32, 16); },
     [] { return Bore(-0.11, 16, 1.16, 0.42, 0.14); }, kwSubtractSolids, 10, 1040},
    {"SphereMinusABoreAcrossAThinQuadrilateral", [] { return kwNewSphere(1, 32, 16); },
     [] { return Bore(-0.18, 24, 0.95, 0.1, 0.32); }, kwSubtractSolids, 10, 1068},
    {"FinerSphereMinusABoreAcrossAThinQuadrilateral", [] { return kwNewSphere(1, 64, 32); },
     [] { return Bore(-0.07601682735874848, 16, 0.004059743249228109, 0.8135210994572294, 0.4054762339534382); },
     kwSubtractSolids, 4, 3892},
    {"ConeMinusABoreFoldingOverAThinFace", Cone, [] { return Bore(0.07, 24, 0.93, 0.45, 0.82); }, kwSubtractSolids,
     10, 244},
    {"ConeMinusABoreSteeply", Cone, [] { return Bore(0.04, 16, 0.49, 1.19, 1.15); },
     kwSubtractSolids, 10, 212},
    // Steep bores of other radii (+2 to +6 faces). A made point u of three
    // faces folds over a face (v, a, c) of its neighbour v's fan, the two
    // going only together, where v lies on a bend, not on the line from a
    // to c.
    {"SphereMinusABoreWithAPocketOnABend", [] { return kwNewSphere(1, 32, 16); },
     [] { return BoreOf(0.17154085465126595, 0.23726228955755468, 24, 1.2710089513035123, 0.94689834541838724,
                        0.28820261617420506); },
     kwSubtractSolids, 3, 1080},
    // The pocket's point was left with three faces only after its
    // neighbour on the bend had been asked, and stayed.
    {"ConeMinusABoreWhosePocketIsLeftLate", Cone,
     [] { return BoreOf(-0.14274937407513572, 0.25567211882278928, 16, 0.48528077035484873, 0.48262385525195334,
                        0.21222143146948508); },
     kwSubtractSolids, 3, 188},
    // A pocket whose point lies far from v, its faces long: the volume
    // between the faces made and v's fan was spread over v's faces alone;
    // and a point whose neighbours lie on one plane to the rounding while
    // its long faces' normals, summed, leave them twice the tolerance off.
    {"FinerSphereMinusABoreWithLongFacesAboutItsPoints", [] { return kwNewSphere(1, 64, 32); },
     [] { return BoreOf(-0.1914745956247812, 0.20170963210552331, 32, 1.1124340735739358, 0.76660961325598553,
                        0.1242930026568817); },
     kwSubtractSolids, 3, 4114},
    // The volume between the faces made and the fan, in doubles, was the
    // rounding of long faces' terms (0.28 and 0.45 of the tolerance over
    // the area against 0.005 and 0.009 exactly).
    {"FinerSphereMinusABoreWhoseVolumeIsRounding", [] { return kwNewSphere(1, 64, 32); },
     [] { return BoreOf(0.18257042526448791, 0.17926769383949781, 24, 0.861380228373545, 0.17748962914288691,
                        0.55977195452049422); },
     kwSubtractSolids, 3, 4082},
    {"FinerSphereMinusAnotherBoreWhoseVolumeIsRounding", [] { return kwNewSphere(1, 64, 32); },
     [] { return BoreOf(-0.15167717963109389, 0.21710725309723311, 24, 0.95006617831842333, 0.048691862009231285,
                        0.9323745048343115); },
     kwSubtractSolids, 3, 4068},
    // The first result's thin face (three of its vertices, shape 4e-4), cut
    // by the repeat about a point into fairer pieces, was held as thinner
    // than half the thinnest piece.
    {"SphereMinusABoreThroughAThinFace", [] { return kwNewSphere(1, 32, 16); },
     [] { return BoreOf(0.11404371284871889, 0.46974878647976326, 32, 1.1975004008034857, 0.041627131357135791,
                        0.85426384517068654); },
     kwSubtractSolids, 3, 1092},
    {"FinerSphereMinusABoreThroughAThinFace", [] { return kwNewSphere(1, 64, 32); },
     [] { return BoreOf(0.22790698585353764, 0.48611518990001845, 16, 0.72335992757378742, 0.47908873978187849,
                        0.22900740591392901); },
     kwSubtractSolids, 3, 3756},
    // A made point of three faces folding over a long face of the bore (it
    // lies just beyond that face's edge): its neighbours lie on one plane
    // only to the least squares of their distances, the long faces'
    // normals summed leaving them past the tolerance, and the collapse did
    // not fit that plane (+2 faces at the third repeat); and such a point
    // beside a thin face of three vertices of the first result, the one
    // face the collapse leaves, held to half the thinnest face it replaces
    // (+2 faces at the first repeat).
    {"FinerSphereMinusABoreFoldingOffALongFace", [] { return kwNewSphere(1, 64, 32); },
     [] { return BoreOf(-0.033660932905968, 0.34246477874056458, 32, 0.87732096510883628, 0.61043183461304773,
                        0.91414293589200035); },
     kwSubtractSolids, 3, 4036},
    {"FinerSphereMinusABoreFoldingOverAThinFaceOfTheFirstResult", [] { return kwNewSphere(1, 64, 32); },
     [] { return BoreOf(-0.22315902316502639, 0.12170450240477559, 32, 0.21529957812831055, 0.17505873792853743,
                        0.11750556781613364); },
     kwSubtractSolids, 3, 4124},
    // Two made points next to each other on the bend between two long faces
    // of the bore, their fans folding into a flap of two sheets, neither
    // with three faces: each stayed alone (+4 faces at the first repeat);
    // and a later repeat left a flat part of four faces pinched at a vertex
    // of the first result, three of its points made (+4 faces).
    {"FinerSphereMinusABoreFoldingTwoPointsIntoAFlap", [] { return kwNewSphere(1, 64, 32); },
     [] { return BoreOf(0.180997683698159, 0.14097273771736682, 32, 0.87303906550927457, 0.16290997157461928,
                        0.38660284537447753); },
     kwSubtractSolids, 3, 4120},
    {"SphereMinusABoreFoldingTwoPointsIntoAFlap", [] { return kwNewSphere(1, 32, 16); },
     [] { return BoreOf(0.074721330343288317, 0.17694033931398551, 32, 0.9522667580716202, 0.71119164079334152,
                        0.59787341457826759); },
     kwSubtractSolids, 3, 1112},
    // The cone's base lies on the box's top: the box's 12 faces are left,
    // not its top cut about the cone's base (46 faces).
    {"BoxMinusAConeStandingOnIt", [] { return kwNewBox(1, 1, 1, 0); },
     [] { return OnTheBox(kwNewCone(0.6, 0.3, 16)); }, kwSubtractSolids, 2, 12},
    // The box's top with the cylinder's base as a hole, 28 faces, its other
    // faces 10 and the cylinder's 70 (110 faces, with two points of the cut
    // left in the top).
    {"BoxAndACylinderStandingOnIt", [] { return kwNewBox(1, 1, 1, 0); },
     [] { return OnTheBox(kwNewCylinder(0.5, 0.3, 24)); }, kwUnionSolids, 2, 108},
    // The repeat cut the opening's edge on the wall's face at a point
    // beside a made point of the opening's face, the two joined by a pocket
    // of no area closing a needle along that edge (116 faces).
    {"TurnedWallMinusARoundOpening", [] { return TurnedWall(2.6415140868950515); },
     [] { return RoundOpening(2.6415140868950515); }, kwSubtractSolids, 10, 112},
};
INSTANTIATE_TEST_SUITE_P(Cases, BooleanFaces, ::testing::ValuesIn(kFaces),
                         [](const ::testing::TestParamInfo<FacesCase>& info) { return std::string(info.param.name); });

// Turned, the cone's base lies a rounding off the box's top, above it in
// places: a union that kept both there would leave a film of two faces
// lying on each other facing opposite ways (50 faces and a handle where
// the unturned union has 46, 56 at another turn).
Solid* Turned(Solid* s) {
  kwRotateSolid(s, 0.3, 0.5, 0.7);
  return s;
}
const FacesCase kFacesFilm[] = {
    {"BoxAndAConeStandingOnItTurned", [] { return Turned(kwNewBox(1, 1, 1, 0)); },
     [] { return Turned(OnTheBox(kwNewCone(0.6, 0.3, 16))); }, kwUnionSolids, 2, 46},
};
INSTANTIATE_TEST_SUITE_P(Films, BooleanFaces, ::testing::ValuesIn(kFacesFilm),
                         [](const ::testing::TestParamInfo<FacesCase>& info) { return std::string(info.param.name); });

// ---- Points that carry no shape, on small surfaces made by hand -----------
// A unit box (corner v at x + 2 y + 4 z, faces counter-clockwise from
// outside) whose top is cut about made points the way an operation leaves
// it. Each made point that lies on the top's plane, or on its straight edge
// with the front, goes; one that carries shape stays. The result must be
// closed with every edge once each way by position, hold no face in line or
// turned over from the one it came from, and use only points it had.
CombinedSolids CutBox() {
  CombinedSolids c;
  for (uint32_t v = 0; v < 8; ++v) c.points.push_back(Vector{double(v & 1), double(v >> 1 & 1), double(v >> 2), 1});
  // Bottom, front, back, left, right; the top is each case's own.
  c.triangles = {{0, 2, 1}, {1, 2, 3}, {0, 1, 4}, {1, 5, 4}, {2, 6, 3},
                 {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return c;
}

uint32_t Add(CombinedSolids& c, double x, double y, double z) {
  c.points.push_back(Vector{x, y, z, 1});
  return static_cast<uint32_t>(c.points.size() - 1);
}

// A made point inside the top, its four faces about it.
uint32_t InsideTheTop(CombinedSolids& c) {
  const uint32_t v = Add(c, 0.3, 0.6, 1);
  c.triangles.insert(c.triangles.end(), {{v, 4, 5}, {v, 5, 7}, {v, 7, 6}, {v, 6, 4}});
  return v;
}

// A made point exactly in the middle of the top's front edge 4 - 5, whose
// front side is the front's own face (1, 5, 4) and a needle (v, 4, 5)
// along the edge: the bend through it has one face, in line, on one side.
uint32_t OnTheEdgeWithANeedle(CombinedSolids& c) {
  const uint32_t v = Add(c, 0.5, 0, 1);
  c.triangles.insert(c.triangles.end(), {{4, v, 6}, {v, 7, 6}, {v, 5, 7}, {v, 4, 5}});
  return v;
}

// A made point inside the top whose faces fold back over one another: g
// lies past 6 seen from v, so (v, g, 6) faces down while the faces beside
// it face up. g is an operand's point (it stays).
uint32_t FoldedAboutIt(CombinedSolids& c) {
  const uint32_t g = Add(c, 0.1, 0.8, 1);
  const uint32_t v = Add(c, 0.5, 0.5, 1);
  c.triangles.insert(c.triangles.end(), {{v, 4, 5}, {v, 5, 7}, {v, 7, g}, {v, g, 6}, {v, 6, 4}, {g, 7, 6}});
  return v;
}

// A made point on the top's front edge whose front side is two slivers
// 1e-10 wide about an operand point s, the whole box turned (0.5 rad about
// (1, 2, 3)) so that each position is rounded: the rounding turns the
// slivers' normals apart by far more than the tolerance, while their
// corners lie on one plane through the edge to the rounding (also at 1e6,
// where a sliver ten times as wide is as wide as the tolerance, a shape
// of its own).
uint32_t OnTheEdgeBesideSlivers(CombinedSolids& c) {
  const uint32_t s = Add(c, 0.3, 0, 1 - 1e-10);
  const uint32_t v = Add(c, 0.9, 0, 1);
  // The front, (0, 1, 4) and (1, 5, 4), cut about s and v.
  c.triangles.erase(c.triangles.begin() + 2, c.triangles.begin() + 4);
  c.triangles.insert(c.triangles.end(),
                     {{0, 1, s}, {1, 5, s}, {0, s, 4}, {s, 5, v}, {s, v, 4}, {4, v, 6}, {v, 7, 6}, {v, 5, 7}});
  const double k[3] = {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0)};
  const double cs = std::cos(0.5), sn = std::sin(0.5);
  for (Vector& p : c.points) {
    const double along = k[0] * p.x + k[1] * p.y + k[2] * p.z;
    const double across[3] = {k[1] * p.z - k[2] * p.y, k[2] * p.x - k[0] * p.z, k[0] * p.y - k[1] * p.x};
    p = Vector{p.x * cs + across[0] * sn + k[0] * along * (1 - cs), p.y * cs + across[1] * sn + k[1] * along * (1 - cs),
               p.z * cs + across[2] * sn + k[2] * along * (1 - cs), 1};
  }
  return v;
}

// A made point v in the middle of the top's front edge 4 - 5 and a made
// point u below it on the front: u's three faces, (v, 4, u), (v, u, 5) and
// (u, 4, 5), close the needle (4, v, 5) over a pocket of no area (the last
// face covers the first two, facing the other way), as a repeated cut
// leaves one beside its cut point on an edge. v and u go together.
uint32_t PocketBelowTheEdge(CombinedSolids& c) {
  const uint32_t v = Add(c, 0.5, 0, 1);
  const uint32_t u = Add(c, 0.3, 0, 0.6);
  c.triangles.insert(c.triangles.end(), {{4, v, 6}, {v, 7, 6}, {v, 5, 7}, {v, 4, u}, {v, u, 5}, {u, 4, 5}});
  return v;
}

// As PocketBelowTheEdge, v a thousandth above the edge: it carries shape,
// and both stay.
uint32_t PocketBelowARaisedPoint(CombinedSolids& c) {
  const uint32_t v = PocketBelowTheEdge(c);
  c.points[v].z += 1e-3;
  return v;
}

// As InsideTheTop, the point a thousandth above the top: it carries shape.
uint32_t AboveTheTop(CombinedSolids& c) {
  const uint32_t v = InsideTheTop(c);
  c.points[v].z += 1e-3;
  return v;
}

// A made point inside the top that a second part, flat on the top's plane
// beside the box, reaches: its faces about v fold back (v lies outside the
// square a b c d they fan to), so they turn about v not at all. v has two
// rings of four faces, the flat part's numbered first; v stays.
uint32_t TouchedByAFlatPart(CombinedSolids& c) {
  const CombinedSolids box = c;
  c.points = {Vector{0.4, -0.2, 1, 1}, Vector{0.6, -0.2, 1, 1}, Vector{0.6, -0.4, 1, 1}, Vector{0.4, -0.4, 1, 1}};
  c.points.insert(c.points.end(), box.points.begin(), box.points.end());
  c.triangles.clear();
  for (const auto& t : box.triangles) c.triangles.push_back({t[0] + 4, t[1] + 4, t[2] + 4});
  const uint32_t v = Add(c, 0.5, 0.5, 1);
  c.triangles.insert(c.triangles.end(), {{v, 8, 9}, {v, 9, 11}, {v, 11, 10}, {v, 10, 8}});
  c.triangles.insert(c.triangles.end(), {{v, 0, 1}, {v, 1, 2}, {v, 2, 3}, {v, 3, 0}, {0, 3, 2}, {0, 2, 1}});
  return v;
}

struct MergeCase {
  const char* name;
  uint32_t (*cut)(CombinedSolids&);
  size_t faces;  // after the merge
};

// Every edge once each way by position, and no face whose corners are in
// line (its normal in doubles zero or not).
::testing::AssertionResult ClosedByPosition(const CombinedSolids& c) {
  using Key = std::tuple<double, double, double>;
  std::map<Key, int> id;
  EdgeUses uses;
  for (const auto& t : c.triangles) {
    int v[3];
    for (int k = 0; k < 3; ++k) {
      const Vector& p = c.points[t[k]];
      v[k] = id.emplace(Key{p.x, p.y, p.z}, static_cast<int>(id.size())).first->second;
    }
    if (kwPointsInLine(&c.points[t[0]], &c.points[t[1]], &c.points[t[2]]))
      return ::testing::AssertionFailure() << "a face in line: " << t[0] << " " << t[1] << " " << t[2];
    for (int k = 0; k < 3; ++k) ++uses[{v[k], v[(k + 1) % 3]}];
  }
  return EachEdgeOnceEachWay(uses);
}

// The volume under the faces, from the plane z = `base`: 1 for the box
// whatever the top's triangulation, where no face of the top turned over.
double VolumeUnder(const CombinedSolids& c, double base) {
  double v = 0;
  for (const auto& t : c.triangles) {
    const Vector &a = c.points[t[0]], &b = c.points[t[1]], &d = c.points[t[2]];
    const double area = ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2;
    v += area * ((a.z - base) + (b.z - base) + (d.z - base)) / 3;
  }
  return v;
}

class CoplanarMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(CoplanarMerge, MadePointsWithoutShapeGo) {
  const MergeCase& m = GetParam();
  for (double far : {0.0, 1e3, 1e6}) {
    CombinedSolids c = CutBox();
    const uint32_t made = m.cut(c);
    for (Vector& p : c.points) p.x += far, p.y -= far, p.z += far;
    const std::vector<Vector> before = c.points;
    const double volume = VolumeUnder(c, far);
    kwMergeCoplanarPieces(&c, made);
    SCOPED_TRACE(::testing::Message() << "at " << far);
    EXPECT_EQ(c.triangles.size(), m.faces);
    EXPECT_TRUE(ClosedByPosition(c));
    EXPECT_NEAR(VolumeUnder(c, far), volume, 1e-12 * (1 + far));
    ASSERT_EQ(c.points.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_TRUE(c.points[i].x == before[i].x && c.points[i].y == before[i].y && c.points[i].z == before[i].z);
  }
}

const MergeCase kMerges[] = {
    {"InsideTheTop", InsideTheTop, 12},
    // Both failed before: a bend with a needle on one side, and a fan
    // folded over itself, held their points.
    {"OnTheEdgeWithANeedle", OnTheEdgeWithANeedle, 12},
    {"FoldedAboutIt", FoldedAboutIt, 14},
    // Failed before: the slivers' normals showed three planes about v.
    {"OnTheEdgeBesideSlivers", OnTheEdgeBesideSlivers, 14},
    {"AboveTheTop", AboveTheTop, 14},
    // Failed before: the walk about v went round the first ring twice (its
    // length divides the fan's), and the collapse made that ring's faces
    // twice.
    {"TouchedByAFlatPart", TouchedByAFlatPart, 20},
    // Failed before: the pocket's third face held the edge 4 - 5 (16 faces).
    {"PocketBelowTheEdge", PocketBelowTheEdge, 12},
    {"PocketBelowARaisedPoint", PocketBelowARaisedPoint, 16},
};
INSTANTIATE_TEST_SUITE_P(Cases, CoplanarMerge, ::testing::ValuesIn(kMerges),
                         [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

}  // namespace
