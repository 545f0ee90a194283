// The face tree's search across a plane, against a reference worked out face
// by face with the exact orientation: a face that reaches the plane (a
// corner on it, or corners on both sides, by the exact sign) is never left
// out, and a face well clear of it on one side is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/bounds.h"
#include "geometry/face.h"
#include "geometry/face_tree.h"
#include "geometry/list.h"
#include "geometry/predicates.h"
#include "geometry/solid.h"

namespace {

// A solid holding loose triangles (the tree needs faces with bounds only).
struct Triangles {
  Solid* solid = kwNewSolid();
  ~Triangles() { kwFreeSolid(solid); }
  void add(const Vector& p, const Vector& q, const Vector& r) {
    Coordinate* c[3];
    const Vector* at[3] = {&p, &q, &r};
    for (int i = 0; i < 3; ++i) {
      c[i] = kwNewCoordinate();
      c[i]->position = *at[i];
      mmAppendItem(solid->coordinates, c[i]);
    }
    mmAppendItem(solid->faces, kwNewFace(solid, c[0], c[1], c[2]));
  }
};

double Random(double low, double high) { return low + (high - low) * (std::rand() / (RAND_MAX + 1.0)); }

struct AcrossCase {
  const char* name;
  double offset;  // every point moved by this much along each axis
  double tilt;    // the plane's slope against z = 0
};

class FaceTreeAcross : public ::testing::TestWithParam<AcrossCase> {};

// Slivers along the plane at 1e-16 .. 1 off it, faces with one corner on it,
// faces across it, faces well clear of it, and upright faces whose lowest
// corner (where their boxes come nearest the plane) lies on it or a unit in
// the last place off it, near the origin and where a unit in the last place
// is far above kwEpsilon.
TEST_P(FaceTreeAcross, KeepsEveryFaceThatReachesThePlaneByTheExactSign) {
  const AcrossCase& c = GetParam();
  std::srand(7);
  const double o = c.offset;
  auto at = [&](double x, double y, double z) { return Vector{o + x, o + y, o + z, 1}; };
  // The plane through three points of z = tilt * x (exactly representable
  // before the offset, rounded after it like any operand's points).
  const Vector a = at(-1, -1, -c.tilt), b = at(1, -1, c.tilt), d = at(0, 1, 0);
  const RoughPlane plane = kwRoughPlane(a, b, d);
  Triangles set;
  for (int k = 0; k < 400; ++k) {
    const double x = Random(-1, 1), y = Random(-1, 1), length = Random(0.01, 1);
    const double gap = std::pow(10.0, -Random(0, 16)) * (k % 2 ? 1 : -1);
    const double z = c.tilt * x;
    switch (k % 5) {
      case 0:  // a sliver along the plane, a gap off it
        set.add(at(x, y, z + gap), at(x + length, y, c.tilt * (x + length) + gap),
                at(x, y + 1e-9, z + gap));
        break;
      case 1:  // one corner on the plane (as the offset rounds it)
        set.add(at(x, y, z), at(x + length, y + length, z + std::fabs(gap) + 0.1),
                at(x, y + length, z + 0.2));
        break;
      case 2:  // across it
        set.add(at(x, y, z - length), at(x + 0.1, y, z + length), at(x, y + 0.1, z));
        break;
      case 3:  // well clear of it
        set.add(at(x, y, z + 0.5 + length), at(x + length, y, z + 0.6 + length), at(x, y + length, z + 0.7));
        break;
      default: {  // upright, its lowest corner on the plane or a unit in the last place off it
        // A point of the plane, a + s (b - a) + t (d - a), worked out in
        // doubles: many of them exactly on it.
        const double s = std::rand() % 9 / 8.0, t = std::rand() % 9 / 8.0;
        Vector low{a.x + s * (b.x - a.x) + t * (d.x - a.x), a.y + s * (b.y - a.y) + t * (d.y - a.y),
                   a.z + s * (b.z - a.z) + t * (d.z - a.z), 1};
        for (int step = 0; step < 3; ++step)
          if ((k / 5) % 3 == step) low.z = step == 0 ? low.z : std::nextafter(low.z, step == 1 ? -INFINITY : INFINITY);
        set.add(low, Vector{low.x, low.y + length, low.z + length, 1}, Vector{low.x, low.y, low.z + 2 * length, 1});
        break;
      }
    }
  }
  kwComputeBounds(&set.solid->bounds, set.solid->coordinates);
  FaceTree tree;
  tree.build(set.solid->faces);
  std::vector<uint32_t> found;
  tree.overlappingAcross(&set.solid->bounds, plane, found);
  ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
  int reaching = 0, clear = 0;
  for (uint32_t i = 0; i < tree.size(); ++i) {
    const Face* f = tree.face(i);
    int signs[3];
    for (int k = 0; k < 3; ++k) signs[k] = kwOrient3d(&a, &b, &d, &f->vertices[k]->position);
    const bool reaches = !(signs[0] == signs[1] && signs[1] == signs[2] && signs[0] != 0);
    const bool listed = std::binary_search(found.begin(), found.end(), i);
    if (reaches) {
      ++reaching;
      EXPECT_TRUE(listed) << c.name << ": face " << i << " reaches the plane but was left out";
    }
    if (i % 5 == 3) {
      ++clear;
      EXPECT_FALSE(listed) << c.name << ": face " << i << " lies 0.5 above the plane";
    }
  }
  EXPECT_GE(reaching, 160) << c.name;
  EXPECT_EQ(clear, 80) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Placements, FaceTreeAcross,
                         ::testing::Values(AcrossCase{"flat at the origin", 0, 0},
                                           AcrossCase{"tilted at the origin", 0, 0.3},
                                           AcrossCase{"flat at 1e6", 1e6, 0},
                                           AcrossCase{"tilted at 1e7", 1e7, 0.3},
                                           AcrossCase{"tilted by a hair at 1e8", 1e8, 1e-9}),
                         [](const ::testing::TestParamInfo<AcrossCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
