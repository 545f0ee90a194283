// Numeric helpers: dense linear systems (Gauss elimination), interpolation,
// the random integer range and the MD5 text digest. Exports the functions of
// numeric.h; a LinearSystem owns its arrays until kwFreeSystem.
#include "geometry/numeric.h"

#include <md5.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/list.h"

// ---- Linear system ----------------------------------------------------------

LinearSystem* kwNewSystem() { return mmNew<LinearSystem>(); }

// Releases the arrays and leaves the system empty.
static void releaseArrays(LinearSystem* system) {
  if (system->rows)
    for (uint32_t i = 0; i < system->size; i++) mmRelease(system->rows[i]);
  mmRelease(system->rows);
  mmRelease(system->unknowns);
  mmRelease(system->rightSide);
  *system = LinearSystem();
}

int kwInitSystem(LinearSystem* system, uint32_t n) {
  releaseArrays(system);
  // The row table is zero-filled, so a partly made system can be released by
  // releaseArrays once its size is set.
  system->size = n;
  system->rows = static_cast<double**>(mmAllocate(sizeof(double*) * n));
  system->unknowns = static_cast<double*>(mmAllocate(sizeof(double) * n));
  system->rightSide = static_cast<double*>(mmAllocate(sizeof(double) * n));
  bool complete = system->rows && system->unknowns && system->rightSide;
  for (uint32_t i = 0; complete && i < n; i++) {
    system->rows[i] = static_cast<double*>(mmAllocate(sizeof(double) * n));
    if (!system->rows[i]) complete = false;
    else system->rows[i][i] = 1;
  }
  if (!complete) {
    releaseArrays(system);
    return 0;
  }
  return 1;
}

void kwPivotSystem(LinearSystem* system) {
  uint32_t n = system->size;
  double** a = system->rows;
  double* b = system->rightSide;
  for (uint32_t i = 0; i < n; i++) {
    if (a[i][i] != 0) continue;
    for (uint32_t j = 0; j < n; j++) {
      if (j == i || a[j][i] == 0 || a[i][j] == 0) continue;
      for (uint32_t k = 0; k < n; k++) {
        double swap = a[i][k];
        a[i][k] = a[j][k];
        a[j][k] = swap;
      }
      double swap = b[i];
      b[i] = b[j];
      b[j] = swap;
      break;
    }
  }
}

int kwSolveSystem(LinearSystem* system) {
  uint32_t n = system->size;
  double** a = system->rows;
  double* b = system->rightSide;
  for (uint32_t i = 0; i + 1 < n; i++) {
    if (a[i][i] == 0) return 1;
    for (uint32_t j = i + 1; j < n; j++) {
      double f = a[j][i] / a[i][i];
      for (uint32_t k = i; k < n; k++) a[j][k] -= f * a[i][k];
      b[j] -= f * b[i];
    }
  }
  // The last pivot is a pivot too: a zero there means a singular system, not a
  // solution of infinities.
  if (n > 0 && a[n - 1][n - 1] == 0) return 1;
  double* x = static_cast<double*>(mmAllocate(sizeof(double) * (n ? n : 1)));
  if (!x) return 1;
  for (uint32_t i = n; i-- > 0;) {
    double sum = b[i];
    for (uint32_t j = i + 1; j < n; j++) sum -= a[i][j] * x[j];
    x[i] = sum / a[i][i];
  }
  // Overflow or non-finite input gives no usable solution either; the
  // unknowns are written only with a finite one.
  for (uint32_t i = 0; i < n; i++)
    if (!std::isfinite(x[i])) {
      mmRelease(x);
      return 1;
    }
  if (n > 0) memcpy(system->unknowns, x, sizeof(double) * n);
  mmRelease(x);
  return 0;
}

void kwFreeSystem(LinearSystem* system) {
  if (!system) return;
  releaseArrays(system);
  mmDelete(system);
}

void kwPrintSystem(const LinearSystem* system) {
  printf("\n");
  for (uint32_t i = 0; i < system->size; i++) {
    for (uint32_t j = 0; j < system->size; j++) printf("%.15f ", system->rows[i][j]);
    printf(". %.15f .. %.15f\n", system->unknowns[i], system->rightSide[i]);
  }
}

// ---- Numbers ------------------------------------------------------------------

double kwInterpolateLinear(double x, double x0, double x1, double y0, double y1) {
  // A vertical line has no value to interpolate: keep the first value rather
  // than hand a non-finite one to the colour scales and percentages.
  if (x1 == x0) return y0;
  double f = (y1 - y0) / (x1 - x0);
  return f * x + (y0 - x0 * f);
}

int32_t kwRandomInteger(int32_t lo, int32_t hi) {
  int64_t low = lo < hi ? lo : hi, high = lo < hi ? hi : lo;
  int64_t count = high - low + 1;  // up to 2^32: kept in 64 bits
  return static_cast<int32_t>(low + rand() % count);
}

int32_t kwGridIndex(int32_t* out, int32_t a, int32_t b, int32_t c) {
  // Wrapping arithmetic, as the unsigned product would give, without the
  // undefined signed overflow.
  *out = static_cast<int32_t>(static_cast<uint32_t>(b) +
                              static_cast<uint32_t>(a) * static_cast<uint32_t>(c));
  return *out;
}

int kwDivMod(uint32_t* remainder, uint32_t* quotient, uint32_t a, uint32_t b) {
  if (b == 0) return 0;
  *remainder = a % b;
  *quotient = a / b;
  return 1;
}

// ---- Digest -----------------------------------------------------------------------

char* mmDigestString(const char* text, char* out) {
  MD5_CTX context;
  uint8_t digest[MD5_DIGEST_LENGTH];
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const uint8_t*>(text), strlen(text));
  MD5Final(digest, &context);
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < MD5_DIGEST_LENGTH; i++) {
    out[2 * i] = hex[digest[i] >> 4];
    out[2 * i + 1] = hex[digest[i] & 15];
  }
  out[2 * MD5_DIGEST_LENGTH] = 0;
  return out;
}
