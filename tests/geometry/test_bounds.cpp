// Bounds and colours: the two tolerance senses of the box tests, the contact
// face (face contacts only, never edges or corners), bounds of coordinate
// lists, and colour blending in linear light.
#include <gtest/gtest.h>

#include "geometry/bounds.h"
#include "geometry/list.h"

namespace {

// Checks the box predicates, contact faces, unions and colour conversions against literal expected
// values, mostly through case tables looped over in one test body. Most box cases measure against
// one shared unit cube, so their numbers read as offsets from 0 and 1. The list test depends on
// the order of its steps, because one list and one box are carried from empty to one point to
// three. This helper sets the corners and not flag, so the test that reads flag on such a box
// assigns it first.
Bounds box(double x0, double y0, double z0, double x1, double y1, double z1) {
  Bounds b;
  b.minimum = {x0, y0, z0, 1};
  b.maximum = {x1, y1, z1, 1};
  return b;
}

const Bounds unit = box(0, 0, 0, 1, 1, 1);

// Intersect accepts boxes that only touch, while overlap wants shared volume: the face at x = 1
// gives 1 and 0.
TEST(Bounds, IntersectOverlapContain) {
  struct Case {
    const char* name;
    Bounds other;
    int intersect, overlap, contain, containStrictly;  // of unit with other
  };
  // The two gap rows bracket the tolerance, as 5e-11 still touches and 1e-9 does not. A box
  // contains itself but not strictly, since no face has a margin. The row apart on z agrees on x
  // and y, so a test that skipped an axis would fail it.
  const Case cases[] = {
      {"touching face", box(1, 0, 0, 2, 1, 1), 1, 0, 0, 0},
      {"gap of 1e-9", box(1 + 1e-9, 0, 0, 2, 1, 1), 0, 0, 0, 0},
      {"gap of 5e-11 counts as touching", box(1 + 5e-11, 0, 0, 2, 1, 1), 1, 0, 0, 0},
      {"itself", unit, 1, 1, 1, 0},
      {"inner with margin", box(0.1, 0.1, 0.1, 0.9, 0.9, 0.9), 1, 1, 1, 1},
      {"overlapping", box(0.5, 0.5, 0.5, 2, 2, 2), 1, 1, 0, 0},
      {"apart on z only", box(0, 0, 3, 1, 1, 4), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kwBoundsIntersect(&unit, &c.other), c.intersect) << c.name;
    // Intersection must not depend on argument order; containment does, so it is asked one way.
    EXPECT_EQ(kwBoundsIntersect(&c.other, &unit), c.intersect) << c.name;
    EXPECT_EQ(kwBoundsOverlap(&unit, &c.other), c.overlap) << c.name;
    EXPECT_EQ(kwBoundsContain(&unit, &c.other), c.contain) << c.name;
    EXPECT_EQ(kwBoundsContainStrictly(&unit, &c.other), c.containStrictly) << c.name;
  }
}

// The result names the face of a that b touches: 1 and 2 are minimum and maximum x, 3 and 4 the
// same for y, 5 and 6 for z, and 0 is none. Swapping the boxes in the first row therefore turns 2
// into 1.
TEST(Bounds, ContactFace) {
  struct Case {
    Bounds a, b;
    int face;
  };
  const Case cases[] = {
      {unit, box(1, 0, 0, 2, 1, 1), 2},
      {box(1, 0, 0, 2, 1, 1), unit, 1},
      {unit, box(0, -1, 0, 1, 0, 1), 3},
      {unit, box(0, 1, 0, 1, 2, 1), 4},
      {unit, box(0.2, 0.2, -3, 0.8, 0.8, 0), 5},
      {unit, box(0.2, 0.2, 1, 0.8, 0.8, 2), 6},
      {unit, box(1, 1, 0, 2, 2, 1), 0},              // along an edge
      {unit, box(1, 1, 1, 2, 2, 2), 0},              // at a corner
      {unit, box(1, 0.5, 0, 2, 3, 1), 2},            // partial overlap in y
      {unit, box(1, 1 - 1e-11, 0, 2, 3, 1), 0},      // y contact within tolerance: an edge
      {unit, box(2, 0, 0, 3, 1, 1), 0},              // apart
      {unit, box(0.5, 0.5, 0.5, 0.6, 0.6, 0.6), 0},  // inside
  };
  for (const Case& c : cases)
    EXPECT_EQ(kwBoundsContactFace(&c.a, &c.b), c.face)
        << c.b.minimum.x << "," << c.b.minimum.y << "," << c.b.minimum.z;
}

TEST(Bounds, ClassifyPoint) {
  struct Case {
    Vector point;
    int expected;
  };
  // Results are 1 inside, 2 outside and 3 on the boundary, where 5e-11 beyond a face still counts
  // as on it and 1e-9 does not.
  const Case cases[] = {
      {{0.5, 0.5, 0.5, 1}, 1}, {{1, 0.5, 0.5, 1}, 3},         {{1 + 5e-11, 0.5, 0.5, 1}, 3},
      {{1.1, 0.5, 0.5, 1}, 2}, {{0.5, -1e-9, 0.5, 1}, 2},     {{0, 0, 0, 1}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(kwClassifyPointInBounds(&unit, &c.point), c.expected);
}

TEST(Bounds, ComputeFromCoordinates) {
  List* list = mmNewList(kwCompareCoordinates, kwFreeCoordinate);
  // Values beyond the later points show whether the old box is replaced: merely growing it would
  // leave maximum.x at 8 after the first point, not 1.
  Bounds b = box(7, 7, 7, 8, 8, 8);
  b.flag = 1;
  kwComputeBounds(&b, list);  // empty: unchanged
  EXPECT_EQ(b.minimum.x, 7);
  EXPECT_EQ(b.maximum.z, 8);
  // Every point supplies an extreme: the first z = -2, the second x = -3 and y = 6, the third x =
  // 2, y = -1 and z = 4.
  const Vector points[] = {{1, 5, -2, 1}, {-3, 6, 0, 1}, {2, -1, 4, 1}};
  Coordinate* c = kwNewCoordinate();
  c->position = points[0];
  mmAppendItem(list, c);
  kwComputeBounds(&b, list);  // one point: a box of zero size there
  EXPECT_EQ(b.minimum.x, 1);
  EXPECT_EQ(b.maximum.x, 1);
  EXPECT_EQ(b.minimum.z, -2);
  EXPECT_EQ(b.maximum.z, -2);
  for (int i = 1; i < 3; i++) {
    c = kwNewCoordinate();
    c->position = points[i];
    mmAppendItem(list, c);
  }
  kwComputeBounds(&b, list);
  EXPECT_EQ(b.minimum.x, -3);
  EXPECT_EQ(b.minimum.y, -1);
  EXPECT_EQ(b.minimum.z, -2);
  EXPECT_EQ(b.maximum.x, 2);
  EXPECT_EQ(b.maximum.y, 6);
  EXPECT_EQ(b.maximum.z, 4);
  EXPECT_EQ(b.minimum.w, 1);
  EXPECT_EQ(b.flag, 1);  // not touched
  mmFreeList(list);
}

TEST(Bounds, UnionAndNew) {
  Bounds a = box(0, 0, 0, 1, 1, 1), b = box(-1, 0.5, 0.2, 0.5, 3, 0.8), u;
  kwUnionBounds(&u, &a, &b);
  EXPECT_EQ(u.minimum.x, -1);
  EXPECT_EQ(u.maximum.y, 3);
  EXPECT_EQ(u.maximum.z, 1);
  Bounds* fresh = kwNewBounds();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->flag, 0);
  EXPECT_EQ(fresh->maximum.w, 1);
  kwFreeBounds(fresh);
}

TEST(Colour, BlendInLinearLight) {
  // The 9s must be overwritten, and alpha 0.5 differs from both inputs and from their mean of
  // 0.625.
  Colour red{1, 0, 0, 0.25}, blue{0, 0, 1, 1}, out{9, 9, 9, 0.5};
  kwBlendColours(&red, &blue, 0.5, &out);
  // Half of full red is 0.5 in linear light, which encodes to 1.055 * 0.5^(1/2.4) - 0.055, about
  // 0.735; mixing the stored values would give 0.5.
  EXPECT_NEAR(out.red, 0.735, 1e-3);
  EXPECT_NEAR(out.green, 0, 1e-12);
  EXPECT_NEAR(out.blue, 0.735, 1e-3);
  EXPECT_EQ(out.alpha, 0.5);  // alpha is not written
  const double ts[] = {0, 1};
  for (double t : ts) {
    Colour grey{0.2, 0.5, 0.9, 1};
    kwBlendColours(&grey, &red, t, &out);
    const Colour& expected = t == 0 ? grey : red;
    EXPECT_NEAR(out.red, expected.red, 1e-12);
    EXPECT_NEAR(out.green, expected.green, 1e-12);
    EXPECT_NEAR(out.blue, expected.blue, 1e-12);
  }
  // 0.04 falls on the straight part of the sRGB curve, 0.5 on the power part, and 1 must map to
  // itself.
  Colour dark{0.04, 0.5, 1, 1}, linear;
  kwLineariseColour(&dark, &linear);
  EXPECT_NEAR(linear.red, 0.04 / 12.92, 1e-15);
  EXPECT_NEAR(linear.green, 0.214041, 1e-6);
  EXPECT_NEAR(linear.blue, 1, 1e-15);
}

TEST(Colour, HslAndCompare) {
  struct Case {
    double h, s, l, r, g, b;
  };
  // Saturation and lightness are percentages. For 60, 100, 25 the chroma is 1 - |2 * 0.25 - 1| =
  // 0.5, giving red and green 0.5. Hue -120 wraps to 240, blue.
  const Case cases[] = {
      {0, 100, 50, 1, 0, 0},   {120, 100, 50, 0, 1, 0}, {240, 100, 50, 0, 0, 1},
      {0, 0, 30, 0.3, 0.3, 0.3}, {60, 100, 25, 0.5, 0.5, 0}, {-120, 100, 50, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Colour colour;
    kwColourFromHsl(&colour, c.h, c.s, c.l);
    EXPECT_NEAR(colour.red, c.r, 1e-12) << c.h;
    EXPECT_NEAR(colour.green, c.g, 1e-12) << c.h;
    EXPECT_NEAR(colour.blue, c.b, 1e-12) << c.h;
  }
  // b differs from a in alpha alone and still compares equal; c differs by 0.01 in blue and does
  // not.
  Colour a{0.1, 0.2, 0.3, 1}, b{0.1, 0.2, 0.3, 0}, c{0.1, 0.2, 0.31, 1};
  EXPECT_EQ(kwCompareColours(&a, &b), 0);
  EXPECT_EQ(kwCompareColours(&a, &c), 1);
  Colour* fresh = kwNewColour();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->red + fresh->green + fresh->blue + fresh->alpha, 4);
  kwFreeColour(fresh);
}

}  // namespace
