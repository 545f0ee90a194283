// Matrices: the row-vector convention of the rotations, the axis rotation,
// products in place, inversion (and its refusal of singular matrices), and
// round trips through the decompositions.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/matrix.h"

namespace {

// Builds matrices, passes points through them and compares the outcome with coordinates worked out
// by hand or with a second matrix. A default Matrix is the identity, which serves both as a
// starting point and as an expected value. The functions that make one transform overwrite their
// matrix, while the kwApply ones add a step after those already in it, so a point meets the steps
// in call order. The vector is taken by value, so kwTransformVector can change it in place without
// touching the caller's point.
Vector transformed(const Matrix& m, Vector v) {
  kwTransformVector(&v, &m);
  return v;
}

// Leaves w unchecked; tests that depend on it compare it themselves.
void expectPoint(const Vector& v, double x, double y, double z, double tolerance = 1e-12) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// A tolerance of 0 demands equal elements, for results that must not differ even by rounding.
void expectMatrix(const Matrix& a, const Matrix& b, double tolerance = 1e-12) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
}

TEST(Matrix, RotationsAreRightHanded) {
  struct Case {
    double ax, ay, az;
    Vector in;
    double x, y, z;
  };
  const double h = kwPi / 2;
  // Quarter turns about one axis at a time, then about all three: a positive angle about z takes x
  // to y, about x takes y to z, and about y takes z to x.
  const Case cases[] = {
      {0, 0, h, {1, 0, 0, 1}, 0, 1, 0},
      {h, 0, 0, {0, 1, 0, 1}, 0, 0, 1},
      {0, h, 0, {0, 0, 1, 1}, 1, 0, 0},
      // x first, then y, then z: (0, 1, 0) -> x -> (0, 0, 1) -> y -> (1, 0, 0) -> z -> (0, 1, 0)
      {h, h, h, {0, 1, 0, 1}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Matrix m;
    kwRotationMatrix(&m, c.ax, c.ay, c.az);
    Vector out = transformed(m, c.in);
    expectPoint(out, c.x, c.y, c.z);
    EXPECT_EQ(out.w, 1);
  }
  Matrix m, identity;
  // A stray element: the zero rotation passes only if it writes the zeros as well, instead of
  // relying on an identity being there.
  m.m[1][2] = 7;
  kwRotationMatrix(&m, 0, 0, 0);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(m.m[i][j], identity.m[i][j]);
}

TEST(Matrix, ScaleTreatsZeroAsOne) {
  Matrix m;
  kwScaleMatrix(&m, 0, 2, 0);
  expectPoint(transformed(m, {1, 1, 1, 1}), 1, 2, 1);
  // Negative factors are kept and mirror the axis. That y stays 1 shows the earlier factor 2 was
  // overwritten.
  kwScaleMatrix(&m, -1, 1, 1);
  expectPoint(transformed(m, {3, 1, 1, 1}), -3, 1, 1);
}

TEST(Matrix, MultiplyInPlace) {
  Matrix m, expected;
  kwRotationMatrix(&m, 0.3, -0.2, 1.1);
  kwApplyTranslation(&m, 1, 2, 3);
  kwMultiplyMatrices(&expected, &m, &m);
  // The target is also both operands, so the product must not read elements it has already
  // replaced.
  kwMultiplyMatrices(&m, &m, &m);
  expectMatrix(m, expected, 0);
  // Composition order: translate then scale doubles the translation.
  Matrix t, s, ts;
  kwTranslationMatrix(&t, 1, 0, 0);
  kwScaleMatrix(&s, 2, 2, 2);
  kwMultiplyMatrices(&ts, &t, &s);
  // The origin goes to x = 1 and is then doubled to 2; with the operands exchanged it would end at
  // 1.
  expectPoint(transformed(ts, {0, 0, 0, 1}), 2, 0, 0);
}

TEST(Matrix, AxisRotation) {
  Matrix m;
  // Two points give the axis, here the line x = 1, y = 0 parallel to z. (2, 0, 0) lies one unit
  // from it, and the quarter turn brings it to (1, 1, 0).
  kwAxisRotationMatrix(&m, 1, 0, 0, 1, 0, 1, kwPi / 2);
  expectPoint(transformed(m, {2, 0, 0, 1}), 1, 1, 0);
  expectPoint(transformed(m, {1, 0, 0, 1}), 1, 0, 0);
  expectPoint(transformed(m, {1, 0, 5, 1}), 1, 0, 5);
  // A slanted axis: points on it stay, and a full turn is the identity.
  kwAxisRotationMatrix(&m, 1, 2, 3, 4, -1, 7, 0.7);
  expectPoint(transformed(m, {1, 2, 3, 1}), 1, 2, 3);
  // This is (1, 2, 3) + 2 * (3, -3, 4): on the axis, but beyond the two points that define it.
  expectPoint(transformed(m, {7, -4, 11, 1}), 7, -4, 11);
  kwAxisRotationMatrix(&m, 1, 2, 3, 4, -1, 7, 2 * kwPi);
  expectMatrix(m, Matrix(), 1e-12);
  // Coinciding points: the x direction through the point.
  kwAxisRotationMatrix(&m, 0, 1, 0, 0, 1, 0, kwPi / 2);
  expectPoint(transformed(m, {5, 1, 0, 1}), 5, 1, 0);
  expectPoint(transformed(m, {0, 2, 0, 1}), 0, 1, 1);
}

TEST(Matrix, PerspectiveAndView) {
  Matrix m;
  EXPECT_EQ(kwPerspectiveMatrix(&m, 2), 1);
  Vector v = transformed(m, {0, 0, -4, 1});
  expectPoint(v, 0, 0, -4);
  // The coordinates come back undivided and the perspective sits in w; dividing by 2 would put the
  // point at z = -2.
  EXPECT_EQ(v.w, 2);
  // A zero viewing distance is refused instead of giving an infinite element.
  EXPECT_EQ(kwPerspectiveMatrix(&m, 0), 0);
  // The refusal leaves an identity, not the perspective from the call before.
  expectMatrix(m, Matrix(), 0);
  // A camera 10 from its target: the target lies 10 ahead of the eye, and
  // the view turns without scaling.
  kwViewMatrix(&m, 10, 0.4, 1.1);
  expectPoint(transformed(m, {0, 0, 0, 1}), 0, 0, 10);
  // fabs accepts a view that changes handedness; only a change of volume fails.
  EXPECT_NEAR(fabs(kwMatrixDeterminant(&m)), 1, 1e-12);
  Vector a = transformed(m, {1, 2, 3, 1}), b = transformed(m, {-2, 0.5, 4, 1});
  // The points differ by (3, 1.5, -1) before the view, and a rigid motion keeps that length.
  EXPECT_NEAR(kwDistance(&a, &b), sqrt(9 + 2.25 + 1), 1e-12);
}

TEST(Matrix, InverseRoundTrip) {
  Matrix m, inverse, product;
  // Unequal factors, one of them negative, so that the transpose of the 3x3 part cannot pass for
  // its inverse.
  kwScaleMatrix(&m, 2, -3, 0.5);
  kwApplyRotation(&m, 0.4, -1.2, 2.5);
  kwApplyTranslation(&m, 10, -20, 30);
  ASSERT_EQ(kwInvertMatrix(&inverse, &m), 1);
  kwMultiplyMatrices(&product, &m, &inverse);
  expectMatrix(product, Matrix(), 1e-12);
  Vector p = transformed(m, {1, 2, 3, 1});
  expectPoint(transformed(inverse, p), 1, 2, 3, 1e-12);
  // In place, and twice gives back the matrix.
  Matrix copy = m;
  ASSERT_EQ(kwInvertMatrix(&copy, &copy), 1);
  expectMatrix(copy, inverse, 0);
  kwInvertMatrix(&copy, &copy);
  expectMatrix(copy, m, 1e-12);
  // Rotation and translation leave the determinant alone, so it is the product of the scale
  // factors, -3.
  EXPECT_NEAR(kwMatrixDeterminant(&m), 2 * -3 * 0.5, 1e-12);
}

TEST(Matrix, SingularMatrixIsRefused) {
  Matrix singular, out;
  singular.m[1][1] = 0;  // a zero row
  out.m[0][3] = 42;
  EXPECT_EQ(kwInvertMatrix(&out, &singular), 0);
  EXPECT_EQ(out.m[0][3], 42);  // untouched
  Matrix flat;
  // Row 2 becomes (2, 1, 0, 0), a combination of rows 0 and 1: singular without any zero row.
  for (int j = 0; j < 4; j++) flat.m[2][j] = 2 * flat.m[0][j] + flat.m[1][j];
  EXPECT_EQ(kwInvertMatrix(&out, &flat), 0);
  Matrix nan;
  // NaN compares unequal to everything, so a plain test of the determinant against 0 would let
  // this matrix through.
  nan.m[0][0] = NAN;
  EXPECT_EQ(kwInvertMatrix(&out, &nan), 0);
}

TEST(Matrix, AdjugateAndTranspose) {
  Matrix m, adjugate, product;
  kwRotationMatrix(&m, 0.1, 0.2, 0.3);
  kwApplyScale(&m, 2, 3, 4);
  kwApplyTranslation(&m, 1, 1, 1);
  kwAdjugateMatrix(&adjugate, &m);
  kwMultiplyMatrices(&product, &m, &adjugate);  // = det I
  double det = kwMatrixDeterminant(&m);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(product.m[i][j], i == j ? det : 0, 1e-12);
  Matrix t;
  kwTransposeMatrix(&t, &m);
  // One of these corners is the x translation 1 and the other is 0, so an untransposed copy fails.
  EXPECT_EQ(t.m[3][0], m.m[0][3]);
  EXPECT_EQ(t.m[0][3], m.m[3][0]);
}

TEST(Matrix, DecomposeGivesBackScaleRotationTranslation) {
  struct Case {
    double s[3], r[3], t[3];
  };
  // Angles come back unchanged only where they are unique, so the middle one stays within a
  // quarter turn either way and the outer ones within a half turn. The scales are positive for the
  // same reason.
  const Case cases[] = {
      {{2, 3, 4}, {0.1, 0.2, 0.3}, {5, 6, 7}},
      {{1, 1, 1}, {-2.5, 1.2, 3.0}, {0, 0, 0}},
      {{0.01, 100, 7}, {3.1, -1.5, -3.1}, {-1e3, 2e-3, 12}},
      {{1, 2, 1}, {0, 0, 0}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Matrix m;
    kwScaleMatrix(&m, c.s[0], c.s[1], c.s[2]);
    kwApplyRotation(&m, c.r[0], c.r[1], c.r[2]);
    kwApplyTranslation(&m, c.t[0], c.t[1], c.t[2]);
    Vector s, r, t;
    kwDecomposeMatrix(&s, &r, &t, &m);
    expectPoint(s, c.s[0], c.s[1], c.s[2], 1e-12);
    expectPoint(r, c.r[0], c.r[1], c.r[2], 1e-9);
    expectPoint(t, c.t[0], c.t[1], c.t[2], 1e-12);
    // Recompose and compare with the original.
    Matrix again;
    kwRecomposeMatrix(&again, &s, &r, &t);
    expectMatrix(again, m, 1e-9);
  }
}

TEST(Matrix, DecomposeTransformOfFrontComposition) {
  // Built the way the document composes: each new transform multiplied in
  // front. Rz(c) x Ry(b) x Rx(a) x translation(t) x uniform scale(s).
  struct Case {
    double s, a, b, c, t[3];
  };
  const Case cases[] = {
      {2, 0.1, 0.2, 0.3, {5, 6, 7}},
      {1, -1.0, 1.3, 2.8, {-3, 0, 1e3}},
      {0.25, 0, 0, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Matrix m, factor;
    // The scale goes in first but acts last, since each later factor is multiplied in front. With
    // s = 2 and t = (5, 6, 7) the origin lands on (10, 12, 14), yet the decomposition must report
    // (5, 6, 7).
    kwScaleMatrix(&m, c.s, c.s, c.s);
    kwTranslationMatrix(&factor, c.t[0], c.t[1], c.t[2]);
    kwMultiplyMatrices(&m, &factor, &m);
    kwRotationMatrix(&factor, c.a, 0, 0);
    kwMultiplyMatrices(&m, &factor, &m);
    kwRotationMatrix(&factor, 0, c.b, 0);
    kwMultiplyMatrices(&m, &factor, &m);
    kwRotationMatrix(&factor, 0, 0, c.c);
    kwMultiplyMatrices(&m, &factor, &m);
    Vector s, r, t;
    kwDecomposeTransform(&s, &r, &t, &m);
    expectPoint(s, c.s, c.s, c.s, 1e-12);
    expectPoint(r, c.a, c.b, c.c, 1e-9);
    expectPoint(t, c.t[0], c.t[1], c.t[2], 1e-9);
  }
}

TEST(Matrix, DecompositionOfAZeroRowStaysFinite) {
  Matrix m;
  m.m[1][1] = 0;
  Vector s, r, t;
  kwDecomposeMatrix(&s, &r, &t, &m);
  EXPECT_EQ(s.y, 0);
  // A row of length 0 has no direction, and normalising it by plain division would turn the angles
  // into NaN.
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
  kwDecomposeTransform(&s, &r, &t, &m);
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(t.y));
}

TEST(Matrix, MirrorAndElementwise) {
  Matrix m, sum, difference;
  kwMirrorMatrix(&m, 1, 0, 1);
  expectPoint(transformed(m, {1, 2, 3, 1}), -1, 2, -3);
  kwAddMatrices(&sum, &m, &m);
  EXPECT_EQ(sum.m[0][0], -2);
  EXPECT_EQ(sum.m[1][1], 2);
  kwSubtractMatrices(&difference, &sum, &m);
  expectMatrix(difference, m, 0);
  Vector t;
  // The translation is added after the mirror, so it is read back as 4, 5, 6 with no sign changed.
  kwApplyTranslation(&m, 4, 5, 6);
  kwGetTranslation(&t, &m);
  expectPoint(t, 4, 5, 6);
}

}  // namespace
