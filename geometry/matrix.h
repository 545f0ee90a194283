// Matrices: the system's one transform type, 4x4 doubles by rows.
// Convention: a point is a row vector multiplied from the left, p' = p M;
// the translation is row 3; A x B applies A first, then B; angles in radians,
// right-handed rotations. Builders overwrite their first argument completely;
// combining operations write their result to the first argument.
#pragma once

#include "geometry/vector.h"

// m[r][c]: row r, column c. A new Matrix is the identity.
struct Matrix {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// ---- Elementary matrices ----------------------------------------------------

Matrix* kwNewMatrix();  // identity; null on failure
void kwFreeMatrix(Matrix* m);
void kwIdentityMatrix(Matrix* m);
void kwTranslationMatrix(Matrix* m, double tx, double ty, double tz);
// A factor of exactly 0 is taken as 1; a negative factor mirrors that axis.
void kwScaleMatrix(Matrix* m, double sx, double sy, double sz);
// Rx(ax) x Ry(ay) x Rz(az): about x first, then y, then z.
void kwRotationMatrix(Matrix* m, double ax, double ay, double az);
// Rotation by angle about the line from point 1 to point 2 (right-handed about
// point 2 - point 1); about the x direction through point 1 when they coincide.
void kwAxisRotationMatrix(Matrix* m, double x1, double y1, double z1, double x2, double y2,
                          double z2, double angle);
// Identity with m[2][3] = -1/d and m[3][3] = 0 (w' = -z/d). Returns 1; with
// d = 0 (or not finite) m is left the identity and 0 is returned.
int kwPerspectiveMatrix(Matrix* m, double d);
// Viewing matrix of a camera at distance r from its target; t azimuth, p
// zenith angle of the direction from target to eye.
void kwViewMatrix(Matrix* m, double r, double t, double p);

// ---- Arithmetic -------------------------------------------------------------

// out = a x b; out may be a or b.
void kwMultiplyMatrices(Matrix* out, const Matrix* a, const Matrix* b);
// v = v M in place, input w taken as 1; w' stored, no division by it.
void kwTransformVector(Vector* v, const Matrix* m);
double kwMatrixDeterminant(const Matrix* m);
// Transposed matrix of cofactors; out may be m.
void kwAdjugateMatrix(Matrix* out, const Matrix* m);
// out = m^-1; out may be m. Returns 1; returns 0 and leaves out untouched when
// m is singular (determinant 0 or not finite).
int kwInvertMatrix(Matrix* out, const Matrix* m);
void kwTransposeMatrix(Matrix* out, const Matrix* m);
// -1 on the diagonal for each non-zero flag.
void kwMirrorMatrix(Matrix* m, int fx, int fy, int fz);
void kwAddMatrices(Matrix* out, const Matrix* a, const Matrix* b);
void kwSubtractMatrices(Matrix* out, const Matrix* a, const Matrix* b);
// m = m x the elementary matrix.
void kwApplyScale(Matrix* m, double sx, double sy, double sz);
void kwApplyTranslation(Matrix* m, double tx, double ty, double tz);
void kwApplyRotation(Matrix* m, double ax, double ay, double az);

// ---- Extraction and decomposition (x, y, z written; w is not) -------------

void kwGetTranslation(Vector* v, const Matrix* m);
// Lengths of rows 0, 1 and 2 (first three elements).
void kwGetScale(Vector* s, const Matrix* m);
// Angles (ax, ay, az) of scale x kwRotationMatrix(ax, ay, az) x translation.
void kwGetRotation(Vector* r, const Matrix* m);
void kwDecomposeMatrix(Vector* s, Vector* r, Vector* t, const Matrix* m);
// m = kwScaleMatrix(s) x kwRotationMatrix(r) x kwTranslationMatrix(t): the
// inverse of kwDecomposeMatrix.
void kwRecomposeMatrix(Matrix* m, const Vector* s, const Vector* r, const Vector* t);
// Decomposition of a matrix built by multiplying each new transform in front:
// Rz(c) x Ry(b) x Rx(a) x translation(t) x uniform scale(s) gives s, (a, b, c), t.
void kwDecomposeTransform(Vector* s, Vector* r, Vector* t, const Matrix* m);

// Writes the matrix and its decomposition to standard output.
void kwPrintMatrix(const Matrix* m);
