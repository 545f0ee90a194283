// Faces and lines: face measures and orientation, the point-in-triangle test,
// and the line projections, crossings and ray-against-box test, including the degenerate
// cases (zero-length segment, parallel lines and planes).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "tests/geometry/test_face_support.h"

namespace {

// Builds triangles and lines from literal coordinates and compares the results with values worked
// out by hand or, for normals and area bounds, with the plain function they must agree with. A
// face points at its triangle's corners, so a test can move or mark a corner and the face sees it.
// A line's direction keeps its length here, which lets the projection and crossing tests treat it
// as a segment from point to point + direction. Those functions return a code for where the foot
// or crossing falls and write the details through pointers.
Line line(Vector point, Vector direction) {
  Line l;
  l.point = point;
  l.direction = direction;
  return l;
}

// Compares x, y and z and leaves w to the caller. A tolerance of 0 demands equal values.
void expectPoint(const Vector& v, double x, double y, double z, double tolerance = 1e-12) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

TEST(Face, NewFaceHasNormalBoundsAndZeroMarks) {
  Triangle t({0, 0, 0, 1}, {2, 0, 0, 1}, {0, 3, 1, 1});
  ASSERT_NE(t.face, nullptr);
  EXPECT_NEAR(kwVectorLength(&t.face->normal), 1, 1e-15);
  // The normal comes out perpendicular to the plane only if the third corner, lifted to z = 1, is
  // also at distance zero.
  EXPECT_NEAR(kwFacePlaneDistance(t.face, &t.corners[2].position), 0, 1e-15);
  EXPECT_EQ(t.face->bounds().minimum.x, 0);
  EXPECT_EQ(t.face->bounds().maximum.x, 2);
  EXPECT_EQ(t.face->bounds().maximum.y, 3);
  EXPECT_EQ(t.face->bounds().maximum.z, 1);
  EXPECT_EQ(t.face->sunClass, 0);
  EXPECT_EQ(t.face->facing, 0);
  EXPECT_EQ(t.face->status, 0);
  // Armed after t is built, so the failure hits the face below and not the one the earlier checks
  // use. A failed allocation yields null.
  mmFailAllocation(1);
  EXPECT_EQ(kwNewFace(nullptr, &t.corners[0], &t.corners[1], &t.corners[2]), nullptr);
}

// The box is made from the corners when asked, so a corner moved by hand
// (without kwUpdateFacePlanes) moves it too; flipping leaves it as it was.
// The normals set two at a time are kwTriangleNormal's to the bit (they are
// compared and written to files), whatever the triangle: ordinary, far from
// the origin, tiny, a needle, with a repeated corner (a zero edge, a zero
// cross product), not finite, with signed zeros; in either lane.
TEST(Face, NormalsSetInPairsAreTheTriangleNormalsBitForBit) {
  const double inf = INFINITY, nan = NAN;
  // Products of two edge components leave the range of double in two rows: 1e-200 squared goes to
  // zero and 1e300 squared to infinity.
  std::vector<std::array<Vector, 3>> triangles = {
      {{{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 3, 1, 1}}},
      {{{1e8, 1e8, 3, 1}, {1e8 + 0.1, 1e8, 3, 1}, {1e8, 1e8 + 0.3, 3.7, 1}}},
      {{{1e-200, 0, 0, 1}, {0, 1e-200, 0, 1}, {0, 0, 1e-200, 1}}},
      {{{0, 0, 0, 1}, {1, 1e-17, 0, 1}, {2, 0, 1e-300, 1}}},
      {{{1, 2, 3, 1}, {1, 2, 3, 1}, {4, 5, 6, 1}}},
      {{{1, 2, 3, 1}, {2, 4, 6, 1}, {3, 6, 9, 1}}},
      {{{0, 0, 0, 1}, {inf, 0, 0, 1}, {0, 1, 0, 1}}},
      {{{0, 0, 0, 1}, {1, nan, 0, 1}, {0, 1, 0, 1}}},
      {{{-0.0, -0.0, 0, 1}, {1, -0.0, -0.0, 1}, {-0.0, 1, -0.0, 1}}},
      {{{1e300, 0, 0, 1}, {0, 1e300, 0, 1}, {0, 0, 1e300, 1}}},
  };
  // The fixed seed gives the same triangles on each run with a given standard library, so a
  // reported index can be found again.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> any(-50, 50);
  for (int i = 0; i < 200; ++i) {
    std::array<Vector, 3> t;
    for (Vector& p : t) p = Vector{any(random), any(random), any(random), 1};
    triangles.push_back(t);
  }
  // Each triangle is held by pointer because its face points into its own corners; growing a
  // vector of plain triangles would move the corners away from under the faces.
  std::vector<std::unique_ptr<Triangle>> faces;
  for (const auto& t : triangles) faces.push_back(std::make_unique<Triangle>(t[0], t[1], t[2]));
  // Bytes are compared because == would call 0.0 and -0.0 equal and a NaN unequal to itself. This
  // also covers w.
  auto expectNormal = [](const Triangle& t, size_t i) {
    Vector expected;
    kwTriangleNormal(&expected, &t.corners[0].position, &t.corners[1].position, &t.corners[2].position);
    EXPECT_EQ(std::memcmp(&t.face->normal, &expected, sizeof expected), 0)
        << "triangle " << i << ": " << t.face->normal.x << " " << t.face->normal.y << " " << t.face->normal.z;
  };
  // Every triangle in the first lane and in the second, beside each other one.
  for (size_t i = 0; i < faces.size(); ++i) {
    // Partners one and five places on, wrapping at the end, put each triangle in each lane twice,
    // with different neighbours.
    for (size_t j : {(i + 1) % faces.size(), (i + 5) % faces.size()}) {
      // The previous round left correct normals behind, so without this reset a call that wrote
      // nothing would pass.
      faces[i]->face->normal = faces[j]->face->normal = Vector{7, 7, 7, 7};
      kwSetFaceNormals(faces[i]->face, faces[j]->face);
      expectNormal(*faces[i], i);
      expectNormal(*faces[j], j);
    }
    faces[i]->face->normal = Vector{7, 7, 7, 7};
    // A null second face is allowed, for a face left without a partner; the first must still get
    // the same bits.
    kwSetFaceNormals(faces[i]->face, nullptr);
    expectNormal(*faces[i], i);
  }
}

TEST(Face, BoundsAreTheBoxOfTheCornersAsTheyAreNow) {
  Triangle t({0, 0, 0, 1}, {2, 0, 0, 1}, {0, 3, 1, 1});
  // The w of 0 must not reach the box, whose corners are points with w 1.
  t.corners[1].position = {-5, 7, 0.5, 0};
  kwFlipFace(t.face);
  const Bounds b = t.face->bounds();
  // Zero tolerance holds because the box only picks among corner coordinates and computes nothing
  // that could round.
  expectPoint(b.minimum, -5, 0, 0, 0);
  expectPoint(b.maximum, 0, 7, 1, 0);
  EXPECT_EQ(b.minimum.w, 1);
  EXPECT_EQ(b.maximum.w, 1);
  EXPECT_EQ(b.flag, 0);
}

TEST(Face, Measures) {
  // The 3-4-5 right triangle gives area 4 * 3 / 2 = 6, perimeter 12 and centroid (4/3, 1, 0).
  Triangle t({0, 0, 0, 1}, {4, 0, 0, 1}, {0, 3, 0, 1});
  EXPECT_NEAR(kwFaceArea(t.face), 6, 1e-12);
  // A needle's area to the rounding, not to the precision of its angle
  // (about 1e-8 read back from the cosine, which would give it 1e-9).
  for (double width : {1e-12, 1e-17}) {
    Triangle needle({0, 0, 0, 1}, {1, 0, 0, 1}, {0.5, width, 0, 1});
    // Base 1 and height width give width / 2. The tolerance scales with width, since a fixed one
    // would accept zero for such a thin needle.
    EXPECT_NEAR(kwFaceArea(needle.face), width / 2, 1e-3 * width) << width;
  }
  EXPECT_NEAR(kwFacePerimeter(t.face), 12, 1e-12);
  Vector centroid;
  kwFaceCentroid(&centroid, t.face);
  expectPoint(centroid, 4.0 / 3, 1, 0, 1e-12);
  Vector above{1, 1, 2, 1};
  EXPECT_NEAR(kwFacePlaneDistance(t.face, &above), 2, 1e-15);
  // Flipping swaps the first two vertices and reverses the normal, so the point 2 above the plane
  // is now at -2.
  kwFlipFace(t.face);
  EXPECT_NEAR(kwFacePlaneDistance(t.face, &above), -2, 1e-15);
  EXPECT_EQ(t.face->vertices[0], &t.corners[1]);
  EXPECT_EQ(t.face->vertices[1], &t.corners[0]);
}

// Whether a face's area exceeds a bound is answered from the cross product
// where it can be; the answer must be kwFaceArea's own, also for slivers
// (where the angle measure loses precision) and bounds right at the area.
TEST(Face, AreaAboveABoundAgreesWithTheAreaMeasure) {
  const struct {
    const char* name;
    Vector a, b, c;
  } triangles[] = {
      {"right", {0, 0, 0, 1}, {4, 0, 0, 1}, {0, 3, 0, 1}},
      {"needle", {0, 0, 0, 1}, {1, 0, 0, 1}, {0.5, 1e-9, 0, 1}},
      {"flat cap", {0, 0, 0, 1}, {1, 0, 0, 1}, {2, 3e-10, 1e-10, 1}},
      {"corner in line", {0, 0, 0, 1}, {1, 1, 1, 1}, {2, 2, 2 + 1e-9, 1}},
      {"tiny", {1, 1, 1, 1}, {1 + 2e-5, 1, 1, 1}, {1, 1 + 2e-5, 1, 1}},
      {"far from the origin", {1e4, 1e4, 0, 1}, {1e4 + 1e-4, 1e4, 0, 1}, {1e4, 1e4 + 3e-6, 0, 1}},
  };
  for (const auto& k : triangles) {
    Triangle t(k.a, k.b, k.c);
    // The comparison is strict: at factor 1.0 the bound equals the area and the answer is no,
    // while the next double below it must give yes. The neighbouring doubles expose a shortcut
    // that rounds differently from this measure.
    const double area = kwFaceArea(t.face);
    for (double factor : {0.0, 0.5, 0.999999, 1.0, 1.000001, 2.0})
      for (double least : {area * factor, std::nextafter(area * factor, 0.0), std::nextafter(area * factor, 1.0)})
        EXPECT_EQ(kwFaceAreaExceeds(t.face, least), area > least) << k.name << " bound " << least;
  }
  // Corners that are not numbers give no area.
  Triangle broken({0, 0, 0, 1}, {NAN, 0, 0, 1}, {0, 1, 0, 1});
  // Any comparison with NaN is false, so even a bound of 0 is not exceeded.
  EXPECT_FALSE(kwFaceAreaExceeds(broken.face, 0));
}

TEST(Face, CompareByCyclicOrder) {
  Vector a{0, 0, 0, 1}, b{1, 0, 0, 1}, c{0, 1, 0, 1};
  // Equality means the same corners in the same turning direction, whichever comes first. Swapping
  // two corners reverses the direction and differs, and a corner 5e-11 away still matches.
  Triangle face(a, b, c), rotated(b, c, a), rotatedTwice(c, a, b), flipped(b, a, c),
      near(a, b, {0, 1 + 5e-11, 0, 1}), other(a, b, {0, 2, 0, 1});
  EXPECT_EQ(kwCompareFaces(face.face, rotated.face), 0);
  EXPECT_EQ(kwCompareFaces(face.face, rotatedTwice.face), 0);
  EXPECT_EQ(kwCompareFaces(face.face, flipped.face), 1);
  EXPECT_EQ(kwCompareFaces(face.face, near.face), 0);
  EXPECT_EQ(kwCompareFaces(face.face, other.face), 1);
  kwFlipFace(flipped.face);  // (a, b, c) again
  EXPECT_EQ(kwCompareFaces(face.face, flipped.face), 0);
}

TEST(Face, StatusFromCoordinates) {
  Triangle t({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1});
  // The 4 is a mark that must survive while the corners settle nothing, as with the 3 on the first
  // corner. Once the corners carry 3, 2 and 1, the face takes the 2 and the call returns 1.
  t.face->status = 4;
  t.corners[0].status = 3;
  EXPECT_EQ(kwFaceStatusFromCoordinates(t.face), 0);
  EXPECT_EQ(t.face->status, 4);
  t.corners[1].status = 2;
  t.corners[2].status = 1;
  EXPECT_EQ(kwFaceStatusFromCoordinates(t.face), 1);
  EXPECT_EQ(t.face->status, 2);
}

TEST(Face, PointInFaceInEveryProjection) {
  // The same triangle in the three planes: each chooses another projection.
  struct Case {
    Vector a, b, c, inside, outside;
  };
  // Seen along z, the y-z and x-z triangles collapse to a line, so one fixed projection would fail
  // them. The slanted triangle lies in z = x + y and so does its outside point, as -0.1 + 1 = 0.9;
  // it is rejected for its place in the plane, not its distance from it.
  const Case cases[] = {
      {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0.2, 0.2, 0, 1}, {0.6, 0.6, 0, 1}},   // x-y
      {{0, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0.2, 0.2, 1}, {0, 0.6, 0.6, 1}},   // y-z
      {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}, {0.2, 0, 0.2, 1}, {0.6, 0, 0.6, 1}},   // x-z
      {{0, 0, 0, 1}, {2, 0, 2, 1}, {0, 2, 2, 1}, {0.5, 0.5, 1, 1}, {-0.1, 1, 0.9, 1}},  // slanted
  };
  for (const Case& c : cases) {
    Triangle t(c.a, c.b, c.c);
    EXPECT_EQ(kwPointInFace(t.face, &c.inside), 1);
    EXPECT_EQ(kwPointInFace(t.face, &c.outside), 0);
    for (const Coordinate& corner : t.corners) EXPECT_EQ(kwPointInFace(t.face, &corner.position), 1);
  }
  Triangle t({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1});
  // Edges belong to the face. The hypotenuse is x + y = 1, so (0.5, 0.5) is in and 1e-9 further is
  // out.
  Vector onEdge{0.5, 0.5, 0, 1}, justOutside{0.5, 0.5 + 1e-9, 0, 1}, belowEdge{0.5, -1e-9, 0, 1};
  EXPECT_EQ(kwPointInFace(t.face, &onEdge), 1);
  EXPECT_EQ(kwPointInFace(t.face, &justOutside), 0);
  EXPECT_EQ(kwPointInFace(t.face, &belowEdge), 0);
}

TEST(Face, EdgeSides) {
  Coordinate a, b;
  a.position = {0, 0, 0, 1};
  b.position = {2, 2, 0, 1};
  struct Case {
    Vector point;
    int expected;
  };
  // The edge is y = x, at height 1 where x = 1: a point at y = 0 has it above, one at y = 2 below.
  // The last row lies 5e-11 past the end and still counts as within the span.
  const Case cases[] = {
      {{1, 0, 0, 1}, 4},  // the edge passes above
      {{1, 2, 0, 1}, 5},  // below
      {{1, 1, 0, 1}, 2},  // through
      {{3, 0, 0, 1}, 0},  // outside the span
      {{2 + 5e-11, 2, 0, 1}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(kwEdgeSideXY(&a, &b, &c.point), c.expected);
  // Both ends share x = 0, so the edge has no single height there, and the result is 0 although p
  // lies on it.
  Coordinate vertical;
  vertical.position = {0, 5, 0, 1};
  Vector p{0, 1, 0, 1};
  EXPECT_EQ(kwEdgeSideXY(&a, &vertical, &p), 0);
  // The other projections read their own axes.
  Coordinate c, d;
  c.position = {7, 0, 0, 1};
  d.position = {7, 2, 2, 1};
  // Only y and z count here: at y = 1 the edge has z = 1, above q's 0, and the gap between x = 7
  // and x = -3 is ignored.
  Vector q{-3, 1, 0, 1};
  EXPECT_EQ(kwEdgeSideYZ(&c, &d, &q), 4);
  c.position = {0, 7, 0, 1};
  d.position = {2, 7, 2, 1};
  EXPECT_EQ(kwEdgeSideXZ(&c, &d, &q), 0);  // x = -3 outside the span
  Vector r{1, -3, 2, 1};
  EXPECT_EQ(kwEdgeSideXZ(&c, &d, &r), 5);
}

TEST(Line, NewAndThroughPoints) {
  Line* l = kwNewLine();
  ASSERT_NE(l, nullptr);
  expectPoint(l->point, 0, 0, 0);
  EXPECT_EQ(l->direction.w, 1);
  Vector a{1, 1, 1, 1}, b{1, 4, 5, 1};
  // The direction is scaled to length 1: (0, 3, 4) / 5. Two equal points have no direction and
  // give zeros instead of a division by zero.
  kwLineThroughPoints(l, &a, &b);
  expectPoint(l->point, 1, 1, 1);
  expectPoint(l->direction, 0, 0.6, 0.8);
  kwLineThroughPoints(l, &a, &a);
  expectPoint(l->direction, 0, 0, 0);
  kwFreeLine(l);
}

TEST(Line, ProjectOnSegment) {
  Line segment = line({0, 0, 0, 1}, {2, 0, 0, 1});
  struct Case {
    Vector point;
    int result;
    double footX, along;
  };
  // Codes are 1 before the start, 2 within and 3 past the end, with the end itself within. The
  // last column is a distance, not a fraction: x = 3 on this segment of length 2 gives 3, not 1.5.
  const Case cases[] = {
      {{1, 5, 0, 1}, 2, 1, 1},
      {{-1, 0, 0, 1}, 1, -1, -1},
      {{3, 0, 0, 1}, 3, 3, 3},
      {{2, -7, 4, 1}, 2, 2, 2},
  };
  for (const Case& c : cases) {
    Vector foot;
    double along;
    EXPECT_EQ(kwProjectOnLine(&segment, &c.point, &foot, &along), c.result);
    expectPoint(foot, c.footX, 0, 0);
    EXPECT_EQ(foot.w, 1);
    EXPECT_NEAR(along, c.along, 1e-15);
  }
  Vector p{1, 1, 1, 1};
  EXPECT_EQ(kwProjectOnLine(&segment, &p, nullptr, nullptr), 2);
}

TEST(Line, ProjectOnZeroLengthSegment) {
  Line point = line({3, 4, 5, 1}, {0, 0, 0, 1});
  Vector p{10, -2, 7, 1}, foot;
  // The 99 shows that along is written even when the segment has no length to divide by.
  double along = 99;
  EXPECT_EQ(kwProjectOnLine(&point, &p, &foot, &along), 2);
  expectPoint(foot, 3, 4, 5, 0);
  EXPECT_EQ(along, 0);
}

TEST(Line, SignedDistanceAlong) {
  Line l = line({1, 0, 0, 1}, {1, 0, 0, 1});
  // The size is the straight distance from the line's point, and the direction gives only the
  // sign: the offset (3, 4) yields 5, where a projection would yield 3.
  Vector ahead{4, 4, 0, 1}, behind{-2, 0, 0, 1};
  EXPECT_NEAR(kwSignedDistanceAlongLine(&l, &ahead), 5, 1e-15);
  EXPECT_NEAR(kwSignedDistanceAlongLine(&l, &behind), -3, 1e-15);
}

TEST(Line, IntersectWithPlane) {
  Vector up{0, 0, 1, 1}, origin{0, 0, 2, 1}, out;
  double distance;
  // Distance is in units of length whatever the direction's size: from z = 5 down to z = 2 is 3,
  // although the direction is 2 long. A plane behind the line gives a negative distance.
  Line down = line({1, 1, 5, 1}, {0, 0, -2, 1});
  EXPECT_EQ(kwIntersectLinePlane(&down, &up, &origin, &out, &distance), 1);
  expectPoint(out, 1, 1, 2);
  EXPECT_NEAR(distance, 3, 1e-15);
  Line away = line({1, 1, 5, 1}, {0, 0, 1, 1});
  EXPECT_EQ(kwIntersectLinePlane(&away, &up, &origin, &out, &distance), 1);
  EXPECT_NEAR(distance, -3, 1e-15);
  Line parallel = line({0, 0, 5, 1}, {1, 0, 0, 1});
  EXPECT_EQ(kwIntersectLinePlane(&parallel, &up, &origin, &out, &distance), 0);
  EXPECT_EQ(distance, DBL_MAX);
  // A line lying in the plane counts as a hit at its own point, unlike the parallel line above,
  // which returns 0 and DBL_MAX.
  Line inPlane = line({3, 3, 2, 1}, {1, 1, 0, 1});
  EXPECT_EQ(kwIntersectLinePlane(&inPlane, &up, &origin, &out, &distance), 1);
  expectPoint(out, 3, 3, 2);
  EXPECT_EQ(distance, 0);
}

TEST(Line, IntersectLines) {
  Line first = line({0, 0, 0, 1}, {2, 0, 0, 1});
  struct Case {
    Line second;
    int result;
    double x, along1, along2;
  };
  // The code places the crossing on the first segment only, 1 before, 2 within and 3 past its end,
  // while both distances run from each line's own point. The last row crosses in x-z, where an x-y
  // solution alone finds the second line to be a single point.
  const Case cases[] = {
      {line({1, -1, 0, 1}, {0, 2, 0, 1}), 2, 1, 1, 1},
      {line({3, -1, 0, 1}, {0, 2, 0, 1}), 3, 3, 3, 1},
      {line({-1, 1, 0, 1}, {0, -2, 0, 1}), 1, -1, -1, 1},
      {line({1, 0, -1, 1}, {0, 0, 2, 1}), 2, 1, 1, 1},  // crossing in x-z
  };
  for (const Case& c : cases) {
    Vector out;
    double along1, along2;
    EXPECT_EQ(kwIntersectLines(&first, &c.second, &out, &along1, &along2), c.result);
    expectPoint(out, c.x, 0, 0);
    EXPECT_NEAR(along1, c.along1, 1e-15);
    EXPECT_NEAR(along2, c.along2, 1e-15);
  }
  // Lines in y-z only.
  Line a = line({0, 0, 0, 1}, {0, 1, 0, 1}), b = line({0, 2, -1, 1}, {0, 0, 1, 1});
  Vector out;
  // The first segment ends at y = 1 and the crossing is at y = 2, hence 3. Either distance pointer
  // may be null.
  EXPECT_EQ(kwIntersectLines(&a, &b, &out, nullptr, nullptr), 3);
  expectPoint(out, 0, 2, 0);
  Line parallel = line({0, 1, 0, 1}, {4, 0, 0, 1});
  double along1 = 0;
  EXPECT_EQ(kwIntersectLines(&first, &parallel, &out, &along1, nullptr), 0);
  EXPECT_EQ(along1, DBL_MAX);
}

TEST(Line, IntersectFacePlanes) {
  Triangle floor({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1});            // z = 0
  Triangle wall({1, 0, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 1});             // x = 1
  Triangle slope({0, 0, 3, 1}, {1, 0, 4, 1}, {0, 1, 5, 1});            // z = 3 + x + 2y
  Triangle raised({0, 0, 2, 1}, {1, 0, 2, 1}, {0, 1, 2, 1});           // z = 2
  // The three directions have their largest component on y, x and z in turn, so solving for a
  // point with one fixed coordinate pair would not serve them all.
  const Triangle* pairs[][2] = {{&floor, &wall}, {&floor, &slope}, {&wall, &slope}};
  for (const auto& pair : pairs) {
    Line l;
    kwIntersectFacePlanes(&l, pair[0]->face, pair[1]->face);
    EXPECT_NEAR(kwVectorLength(&l.direction), 1, 1e-12);
    // The point and a point further along lie in both planes.
    Vector further{l.point.x + l.direction.x, l.point.y + l.direction.y,
                   l.point.z + l.direction.z, 1};
    // Two distinct points in both planes fix the line without prescribing which point of it the
    // function picks.
    for (const Triangle* t : pair) {
      EXPECT_NEAR(kwFacePlaneDistance(t->face, &l.point), 0, 1e-12);
      EXPECT_NEAR(kwFacePlaneDistance(t->face, &further), 0, 1e-12);
    }
  }
  // Parallel planes share no line, so the filled-in values must be replaced by exact zeros.
  Line l = line({5, 5, 5, 1}, {1, 1, 1, 1});
  kwIntersectFacePlanes(&l, floor.face, raised.face);
  expectPoint(l.point, 0, 0, 0, 0);
  expectPoint(l.direction, 0, 0, 0, 0);
}

TEST(Line, JitterAddsLessThanTheTolerance) {
  Line l = line({0, 0, 0, 1}, {1, 0, 0, 1});
  // Ranges are checked instead of values, so the test holds for whatever amount from 0 to 1e-5 is
  // added.
  kwJitterLine(&l);
  EXPECT_GE(l.direction.x, 1);
  EXPECT_LE(l.direction.x, 1 + 1e-5);
  EXPECT_GE(l.direction.y, 0);
  EXPECT_LE(l.direction.z, 1e-5);
}

TEST(Line, RayAgainstBox) {
  Bounds box;
  box.minimum = {0, 0, 0, 1};
  box.maximum = {1, 1, 1, 1};
  struct Case {
    const char* name;
    Line ray;
    int expected;
  };
  // A ray runs forward only, but a start inside the box hits even with no direction. In the
  // diagonal miss, x is in range for steps 1 to 2 and y for -2 to -1, so they never are together.
  // In the last row z starts at 3 and rises, away from the box.
  const Case cases[] = {
      {"along x through the box", line({-5, 0.5, 0.5, 1}, {1, 0, 0, 1}), 1},
      {"along x beside the box", line({-5, 2, 0.5, 1}, {1, 0, 0, 1}), 0},
      {"pointing away", line({-5, 0.5, 0.5, 1}, {-1, 0, 0, 1}), 0},
      {"from inside, any direction", line({0.5, 0.5, 0.5, 1}, {-0.3, 0.2, -0.9, 1}), 1},
      {"from inside, zero direction", line({0.5, 0.5, 0.5, 1}, {0, 0, 0, 1}), 1},
      {"diagonal hit", line({-1, -1, -1, 1}, {1, 1, 1, 1}), 1},
      {"diagonal miss", line({-1, 2, -1, 1}, {1, 1, 1, 1}), 0},
      {"negative direction hit", line({3, 3, 0.5, 1}, {-1, -1, 0, 1}), 1},
      {"misses on z only", line({-5, 0.5, 3, 1}, {1, 0, 0.1, 1}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(kwLineHitsBounds(&c.ray, &box), c.expected) << c.name;
}

}  // namespace
