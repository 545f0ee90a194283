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
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "geometry/matrix.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_solid_support.h"

namespace {

struct FreeSolid {
  void operator()(Solid* s) const { kwFreeSolid(s); }
};
using Owned = std::unique_ptr<Solid, FreeSolid>;

// Every edge once each way with the vertices matched by position, and every
// face's normal in doubles not zero (a reader writes it as the facet's
// normal).
::testing::AssertionResult SoundByPosition(const Solid* s) {
  using Key = std::tuple<double, double, double>;
  std::map<Key, int> id;
  std::map<std::pair<int, int>, int> uses;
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
  for (const auto& [edge, count] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    if (count != 1 || back == uses.end() || back->second != 1)
      return ::testing::AssertionFailure() << "an edge used " << count << " times one way and "
                                           << (back == uses.end() ? 0 : back->second) << " the other";
  }
  return ::testing::AssertionSuccess();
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

// A cylinder of radius 0.4 and 16 sides whose axis runs upright through
// (0.1, 0), then turned off the upright: an opening through the solids below
// whose faces lie on no axis plane, so that its cut points are rounded.
Solid* TiltedBore() {
  Solid* s = kwNewCylinder(4, 0.4, 16);
  kwTranslateSolid(s, 0.1, 0, -2);
  kwRotateSolid(s, 0.3, 0.2, 0.1);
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
    // The cone's base lies on the box's top: the box's 12 faces are left,
    // not its top cut about the cone's base (46 faces).
    {"BoxMinusAConeStandingOnIt", [] { return kwNewBox(1, 1, 1, 0); },
     [] { return OnTheBox(kwNewCone(0.6, 0.3, 16)); }, kwSubtractSolids, 2, 12},
    // The box's top with the cylinder's base as a hole, 28 faces, its other
    // faces 10 and the cylinder's 70 (110 faces, with two points of the cut
    // left in the top).
    {"BoxAndACylinderStandingOnIt", [] { return kwNewBox(1, 1, 1, 0); },
     [] { return OnTheBox(kwNewCylinder(0.5, 0.3, 24)); }, kwUnionSolids, 2, 108},
};
INSTANTIATE_TEST_SUITE_P(Cases, BooleanFaces, ::testing::ValuesIn(kFaces),
                         [](const ::testing::TestParamInfo<FacesCase>& info) { return std::string(info.param.name); });

}  // namespace
