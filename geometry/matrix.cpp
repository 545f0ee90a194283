// Matrices: builders of the elementary transforms, products, determinant,
// adjugate and inverse, and the decompositions into scale, rotation and
// translation. Exports the kw* functions of matrix.h. Row-vector convention:
// p' = p M, translation in row 3, A x B applies A first.
#include "geometry/matrix.h"

#include <cmath>
#include <cstdio>

#include "geometry/list.h"

// ---- Elementary matrices ----------------------------------------------------

Matrix* kwNewMatrix() { return mmNew<Matrix>(); }

void kwFreeMatrix(Matrix* m) { mmDelete(m); }

void kwIdentityMatrix(Matrix* m) { *m = Matrix(); }

void kwTranslationMatrix(Matrix* m, double tx, double ty, double tz) {
  kwIdentityMatrix(m);
  m->m[3][0] = tx;
  m->m[3][1] = ty;
  m->m[3][2] = tz;
}

void kwScaleMatrix(Matrix* m, double sx, double sy, double sz) {
  kwIdentityMatrix(m);
  m->m[0][0] = sx == 0 ? 1 : sx;
  m->m[1][1] = sy == 0 ? 1 : sy;
  m->m[2][2] = sz == 0 ? 1 : sz;
}

// Rotation about one axis: the plane (i, j) turns i towards j.
static void axisRotation(Matrix* m, int i, int j, double angle) {
  kwIdentityMatrix(m);
  double c = cos(angle), s = sin(angle);
  m->m[i][i] = c;
  m->m[i][j] = s;
  m->m[j][i] = -s;
  m->m[j][j] = c;
}

void kwRotationMatrix(Matrix* m, double ax, double ay, double az) {
  Matrix result, factor;
  if (ax != 0) {
    axisRotation(&factor, 1, 2, ax);  // +y towards +z
    kwMultiplyMatrices(&result, &result, &factor);
  }
  if (ay != 0) {
    axisRotation(&factor, 2, 0, ay);  // +z towards +x
    kwMultiplyMatrices(&result, &result, &factor);
  }
  if (az != 0) {
    axisRotation(&factor, 0, 1, az);  // +x towards +y
    kwMultiplyMatrices(&result, &result, &factor);
  }
  *m = result;
}

void kwAxisRotationMatrix(Matrix* m, double x1, double y1, double z1, double x2, double y2,
                          double z2, double angle) {
  // Turn the axis onto +z, rotate about z, turn it back. A zero axis has
  // azimuth 0 and zenith π/2: the x direction.
  Vector d{x2 - x1, y2 - y1, z2 - z1, 1};
  double azimuth = kwDirectionAngle(&d, 1), zenith = kwDirectionAngle(&d, 3);
  Matrix factor;
  kwTranslationMatrix(m, -x1, -y1, -z1);
  kwRotationMatrix(&factor, 0, 0, -azimuth);
  kwMultiplyMatrices(m, m, &factor);
  kwRotationMatrix(&factor, 0, -zenith, 0);
  kwMultiplyMatrices(m, m, &factor);
  kwRotationMatrix(&factor, 0, 0, angle);
  kwMultiplyMatrices(m, m, &factor);
  kwRotationMatrix(&factor, 0, zenith, 0);
  kwMultiplyMatrices(m, m, &factor);
  kwRotationMatrix(&factor, 0, 0, azimuth);
  kwMultiplyMatrices(m, m, &factor);
  kwTranslationMatrix(&factor, x1, y1, z1);
  kwMultiplyMatrices(m, m, &factor);
}

int kwPerspectiveMatrix(Matrix* m, double d) {
  kwIdentityMatrix(m);
  if (d == 0 || !std::isfinite(d)) return 0;
  m->m[2][3] = -1 / d;
  m->m[3][3] = 0;
  return 1;
}

void kwViewMatrix(Matrix* m, double r, double t, double p) {
  double st = sin(t), ct = cos(t), sp = sin(p), cp = cos(p);
  *m = Matrix{{{-st, -sp * ct, -cp * ct, 0},
               {ct, -sp * st, -cp * st, 0},
               {0, cp, -sp, 0},
               {0, 0, r, 1}}};
}

// ---- Arithmetic -------------------------------------------------------------

void kwMultiplyMatrices(Matrix* out, const Matrix* a, const Matrix* b) {
  Matrix product;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      double sum = 0;
      for (int k = 0; k < 4; k++) sum += a->m[i][k] * b->m[k][j];
      product.m[i][j] = sum;
    }
  *out = product;
}

void kwTransformVector(Vector* v, const Matrix* m) {
  double x = v->x, y = v->y, z = v->z;
  const double(*e)[4] = m->m;
  v->x = x * e[0][0] + y * e[1][0] + z * e[2][0] + e[3][0];
  v->y = x * e[0][1] + y * e[1][1] + z * e[2][1] + e[3][1];
  v->z = x * e[0][2] + y * e[1][2] + z * e[2][2] + e[3][2];
  v->w = x * e[0][3] + y * e[1][3] + z * e[2][3] + e[3][3];
}

// Determinant of the 3x3 minor of m without row r and column c.
static double minor3(const Matrix* m, int r, int c) {
  int rows[3], cols[3];
  for (int i = 0, n = 0; i < 4; i++)
    if (i != r) rows[n++] = i;
  for (int j = 0, n = 0; j < 4; j++)
    if (j != c) cols[n++] = j;
  auto e = [&](int i, int j) { return m->m[rows[i]][cols[j]]; };
  return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
         e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
         e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

double kwMatrixDeterminant(const Matrix* m) {
  double determinant = 0;
  for (int c = 0; c < 4; c++) {
    double term = m->m[0][c] * minor3(m, 0, c);
    determinant += (c % 2 == 0) ? term : -term;
  }
  return determinant;
}

void kwAdjugateMatrix(Matrix* out, const Matrix* m) {
  Matrix adjugate;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      double cofactor = minor3(m, r, c);
      adjugate.m[c][r] = ((r + c) % 2 == 0) ? cofactor : -cofactor;
    }
  *out = adjugate;
}

int kwInvertMatrix(Matrix* out, const Matrix* m) {
  double determinant = kwMatrixDeterminant(m);
  // A singular matrix has no inverse; filling out with infinities would spread
  // them through every solid transformed with it.
  if (determinant == 0 || !std::isfinite(determinant)) return 0;
  Matrix inverse;
  kwAdjugateMatrix(&inverse, m);
  double factor = 1 / determinant;
  for (auto& row : inverse.m)
    for (double& e : row) e *= factor;
  *out = inverse;
  return 1;
}

void kwTransposeMatrix(Matrix* out, const Matrix* m) {
  Matrix transpose;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) transpose.m[j][i] = m->m[i][j];
  *out = transpose;
}

void kwMirrorMatrix(Matrix* m, int fx, int fy, int fz) {
  kwIdentityMatrix(m);
  if (fx) m->m[0][0] = -1;
  if (fy) m->m[1][1] = -1;
  if (fz) m->m[2][2] = -1;
}

void kwAddMatrices(Matrix* out, const Matrix* a, const Matrix* b) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) out->m[i][j] = a->m[i][j] + b->m[i][j];
}

void kwSubtractMatrices(Matrix* out, const Matrix* a, const Matrix* b) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) out->m[i][j] = a->m[i][j] - b->m[i][j];
}

void kwApplyScale(Matrix* m, double sx, double sy, double sz) {
  Matrix factor;
  kwScaleMatrix(&factor, sx, sy, sz);
  kwMultiplyMatrices(m, m, &factor);
}

void kwApplyTranslation(Matrix* m, double tx, double ty, double tz) {
  Matrix factor;
  kwTranslationMatrix(&factor, tx, ty, tz);
  kwMultiplyMatrices(m, m, &factor);
}

void kwApplyRotation(Matrix* m, double ax, double ay, double az) {
  Matrix factor;
  kwRotationMatrix(&factor, ax, ay, az);
  kwMultiplyMatrices(m, m, &factor);
}

// ---- Extraction and decomposition ----------------------------------------------

void kwGetTranslation(Vector* v, const Matrix* m) {
  v->x = m->m[3][0];
  v->y = m->m[3][1];
  v->z = m->m[3][2];
}

void kwGetScale(Vector* s, const Matrix* m) {
  s->x = sqrt(m->m[0][0] * m->m[0][0] + m->m[0][1] * m->m[0][1] + m->m[0][2] * m->m[0][2]);
  s->y = sqrt(m->m[1][0] * m->m[1][0] + m->m[1][1] * m->m[1][1] + m->m[1][2] * m->m[1][2]);
  s->z = sqrt(m->m[2][0] * m->m[2][0] + m->m[2][1] * m->m[2][1] + m->m[2][2] * m->m[2][2]);
}

// A zero row has no direction to divide out: its elements are all 0, so a
// divisor of 1 gives the zeros they are instead of 0/0.
static double divisor(double scale) { return scale == 0 ? 1 : scale; }

void kwGetRotation(Vector* r, const Matrix* m) {
  Vector s;
  kwGetScale(&s, m);
  double sx = divisor(s.x), sy = divisor(s.y), sz = divisor(s.z);
  double a = m->m[1][2] / sy, b = m->m[2][2] / sz;
  r->x = atan2(a, b);
  r->y = atan2(-m->m[0][2] / sx, sqrt(a * a + b * b));
  r->z = atan2(m->m[0][1] / sx, m->m[0][0] / sx);
}

void kwDecomposeMatrix(Vector* s, Vector* r, Vector* t, const Matrix* m) {
  kwGetScale(s, m);
  kwGetRotation(r, m);
  kwGetTranslation(t, m);
}

void kwRecomposeMatrix(Matrix* m, const Vector* s, const Vector* r, const Vector* t) {
  kwScaleMatrix(m, s->x, s->y, s->z);
  kwApplyRotation(m, r->x, r->y, r->z);
  kwApplyTranslation(m, t->x, t->y, t->z);
}

void kwDecomposeTransform(Vector* s, Vector* r, Vector* t, const Matrix* m) {
  kwGetScale(s, m);
  double sx = divisor(s->x), sy = divisor(s->y), sz = divisor(s->z);
  double a = m->m[2][1] / sy, b = m->m[2][2] / sz;
  r->x = -atan2(a, b);
  r->y = -atan2(-m->m[2][0] / sx, sqrt(a * a + b * b));
  r->z = -atan2(m->m[1][0] / sx, m->m[0][0] / sx);
  t->x = m->m[3][0] / sx;
  t->y = m->m[3][1] / sy;
  t->z = m->m[3][2] / sz;
}

void kwPrintMatrix(const Matrix* m) {
  printf("Matrix:\n");
  for (const auto& row : m->m) {
    for (double e : row) printf("%lf  ", e);
    printf("\n");
  }
  Vector s, r, t;
  kwDecomposeMatrix(&s, &r, &t, m);
  printf("Scale      : %lf, %lf, %lf\n", s.x, s.y, s.z);
  printf("Rotation   : %lf, %lf, %lf\n", kwDegrees(r.x), kwDegrees(r.y), kwDegrees(r.z));
  printf("Translation: %lf, %lf, %lf\n", t.x, t.y, t.z);
  printf("\n");
}
