// A long body cut hole after hole, each cut from the body the cut before it
// gave as read: the faces a cut passes by are taken over from that body in
// one piece (kwSubtractFromResult), and the placed solid of each body takes
// the moved points and face normals it shares with the body before from the
// solid made of that one. Either road must give, bit for bit, what reading
// and placing everything again gives; a wrong share would give a face the
// plane of another or a point the place of another.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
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

Matrix wallPlacing(double turn, double x, double y) {
  Matrix m, t;
  kwRotationMatrix(&m, 0, 0, turn);
  kwTranslationMatrix(&t, x, y, 0);
  kwMultiplyMatrices(&m, &m, &t);
  return m;
}

// Keeps the far corners of the body as they are for the test's length, as a
// wall's holes are cut.
struct FarCornersFrozen {
  bool was = kwFreezesFarCorners();
  FarCornersFrozen() { kwFreezeFarCorners(true); }
  ~FarCornersFrozen() { kwFreezeFarCorners(was); }
};

struct ChainCase {
  const char* name;
  double length;      // of the wall, along x
  double step;        // between the holes' starts
  int holes;
  double placedTurn;  // the placing of the solids made of the bodies
  double shiftAt;     // a placing moved from this hole on (never: < 0)
};

const ChainCase kChains[] = {
    {"windows along a wall, one placing", 24, 1.25, 12, 0.3, -1},
    {"windows along a wall, the wall moved halfway", 24, 1.25, 12, 0, 6},
    {"windows close together in a short wall", 6, 0.7, 7, 1.1, -1},
};

class BooleanReadShared : public ::testing::TestWithParam<ChainCase> {};

TEST_P(BooleanReadShared, CutsAndPlacedSolidsAreThoseMadeFromNothing) {
  const ChainCase& c = GetParam();
  const FarCornersFrozen frozen;
  SolidPtr wall(box(0, 0, 0, c.length, 0.3, 3));
  SolidMesh first;
  kwReadSolidMesh(wall.s, &first);
  SolidMesh plain, shared;  // the body by each road
  PlacedRead placedBefore;
  bool placedAny = false;
  size_t sharedFaces = 0;  // over the chain
  for (int i = 0; i < c.holes; ++i) {
    SCOPED_TRACE("hole " + std::to_string(i + 1));
    SolidPtr hole(box(0.3 + c.step * i, 0, 0.9, 0.6, 0.3, 1.2));
    SolidMesh nextPlain, nextShared;
    ReadShared share;
    ASSERT_TRUE(kwSubtractFromRead(i ? plain : first, hole.s, &nextPlain));
    if (i == 0) {
      ASSERT_TRUE(kwSubtractFromRead(first, hole.s, &nextShared));
    } else {
      ASSERT_TRUE(kwSubtractFromResult(shared, hole.s, &nextShared, &share));
      // What is said to be shared is: the same corners, the same positions.
      ASSERT_LE(share.faces, nextShared.faces.size());
      ASSERT_LE(share.points, nextShared.points.size());
      EXPECT_EQ(0, std::memcmp(nextShared.faces.data(), shared.faces.data(), share.faces * sizeof shared.faces[0]));
      EXPECT_EQ(0, std::memcmp(nextShared.points.data(), shared.points.data(), share.points * sizeof(Vector)));
      sharedFaces += share.faces;
    }
    EXPECT_EQ(ReadBytes(nextShared), ReadBytes(nextPlain));
    const Matrix placing = wallPlacing(c.placedTurn, c.shiftAt >= 0 && i >= c.shiftAt ? 5 : 2, 1);
    SolidPtr alone(kwPlacedSolidOfRead(nextPlain, KW_SUBTRACTION, placing));
    PlacedRead made;
    SolidPtr carried(kwPlacedSolidOfRead(nextShared, KW_SUBTRACTION, placing, placedAny ? &placedBefore : nullptr,
                                         share, &made));
    ASSERT_NE(alone.s, nullptr);
    ASSERT_NE(carried.s, nullptr);
    EXPECT_EQ(SolidBytes(carried.s), SolidBytes(alone.s));
    EXPECT_TRUE(SolidIsSound(carried.s));
    // What the solid was made of, for the next.
    ASSERT_EQ(made.points.size(), nextShared.points.size());
    ASSERT_EQ(made.normals.size(), nextShared.faces.size());
    size_t f = 0;
    for (ListNode* n = carried->faces->first; n; n = n->next, ++f)
      ASSERT_EQ(0, std::memcmp(&made.normals[f], &static_cast<const Face*>(n->item)->normal, sizeof(Vector)));
    placedBefore = std::move(made);
    placedAny = true;
    plain = std::move(nextPlain);
    shared = std::move(nextShared);
  }
  // The chain took faces over, or it showed nothing.
  EXPECT_GT(sharedFaces, 0u);
}

INSTANTIATE_TEST_SUITE_P(Chains, BooleanReadShared, ::testing::ValuesIn(kChains), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

// A cut that gives nothing shares nothing and leaves the result empty.
TEST(BooleanReadSharedRefuses, AnOpenCutter) {
  SolidPtr body(box(0, 0, 0, 2, 2, 2));
  SolidPtr hole(box(0.1, -1, 0.1, 0.2, 4, 0.2));
  SolidMesh bare, cut, result;
  kwReadSolidMesh(body.s, &bare);
  ASSERT_TRUE(kwSubtractFromRead(bare, hole.s, &cut));
  SolidPtr open(box(0.5, 0.5, 0.5, 1, 1, 3));
  Face* lid = static_cast<Face*>(open.s->faces->last->item);
  mmRemoveLast(open.s->faces);
  kwFreeFace(lid);
  ReadShared share{5, 5};
  result.points.push_back(Vector{});
  EXPECT_FALSE(kwSubtractFromResult(cut, open.s, &result, &share));
  EXPECT_EQ(share.faces, 0u);
  EXPECT_EQ(share.points, 0u);
  EXPECT_TRUE(result.points.empty());
  EXPECT_TRUE(result.faces.empty());
}

// The normals handed in are the faces' as they are; the others are worked
// out and handed back, for a mesh made record by record and for one made in
// a block.
TEST(FillSolidWithNormals, TakesTheGivenAndHandsBackTheRest) {
  for (int rows : {3, 50}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    // A strip of rows x 4 triangles (a fan of quads): enough faces for a
    // block at 50 rows.
    std::vector<Vector> points;
    std::vector<std::array<uint32_t, 3>> triangles;
    for (int r = 0; r <= rows; ++r)
      for (int k = 0; k < 3; ++k) points.push_back(Vector{double(r), double(k), 0.1 * r * k, 1});
    for (uint32_t r = 0; r < static_cast<uint32_t>(rows); ++r)
      for (uint32_t k = 0; k < 2; ++k) {
        const uint32_t a = 3 * r + k, b = a + 3;
        triangles.push_back({a, b, b + 1});
        triangles.push_back({a, b + 1, a + 1});
        triangles.push_back({a, a + 1, b});  // not a closed surface: the fill does not ask
      }
    SolidPtr plain(kwNewSolid());
    ASSERT_TRUE(kwFillSolid(plain.s, points.data(), points.size(), triangles.data(), triangles.size()));
    std::vector<Vector> normals(triangles.size());
    const size_t given = 5;
    for (size_t i = 0; i < given; ++i) normals[i] = Vector{0, 0, double(i + 7), 1};  // marked
    SolidPtr with(kwNewSolid());
    ASSERT_TRUE(kwFillSolidWithNormals(with.s, points.data(), points.size(), triangles.data(), triangles.size(),
                                       normals.data(), given));
    size_t i = 0;
    for (ListNode *n = with->faces->first, *m = plain->faces->first; n; n = n->next, m = m->next, ++i) {
      const Vector& normal = static_cast<const Face*>(n->item)->normal;
      const Vector& worked = static_cast<const Face*>(m->item)->normal;
      const Vector& expected = i < given ? Vector{0, 0, double(i + 7), 1} : worked;
      EXPECT_EQ(0, std::memcmp(&normal, &expected, sizeof(Vector))) << "face " << i;
      EXPECT_EQ(0, std::memcmp(&normals[i], &expected, sizeof(Vector))) << "face " << i;
    }
    EXPECT_EQ(i, triangles.size());
  }
}

}  // namespace
