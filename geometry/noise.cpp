// Simplex noise. See geometry/noise.h.
//
// Notation: (i, j, k) is the skewed cell of the point, (u, v, w) the point's
// offset from the cell's first corner in unskewed space, A the offset of the
// corner being visited (each corner call advances one of its axes).
#include "geometry/noise.h"

#include <cmath>

static int cellI, cellJ, cellK;
static double offsetU, offsetV, offsetW;
static int corner[3];

static const int hashTable[8] = {0x15, 0x38, 0x32, 0x2c, 0x0d, 0x13, 0x07, 0x2a};

static int bit(int value, int n) { return (value >> n) & 1; }

static int hashPart(int p, int q, int r, int n) {
  return hashTable[4 * bit(p, n) + 2 * bit(q, n) + bit(r, n)];
}

// Eight table lookups over the low bits of the corner's lattice coordinates.
static int shuffle(int i, int j, int k) {
  return hashPart(i, j, k, 0) + hashPart(j, k, i, 1) + hashPart(k, i, j, 2) + hashPart(i, j, k, 3) +
         hashPart(j, k, i, 4) + hashPart(k, i, j, 5) + hashPart(i, j, k, 6) + hashPart(j, k, i, 7);
}

double kwSimplexCorner(int a) {
  const double s = (corner[0] + corner[1] + corner[2]) / 6.0;
  const double x = offsetU - corner[0] + s, y = offsetV - corner[1] + s, z = offsetW - corner[2] + s;
  const double t = 0.6 - x * x - y * y - z * z;
  const int h = shuffle(cellI + corner[0], cellJ + corner[1], cellK + corner[2]);
  corner[a]++;
  if (t < 0) return 0;
  const int b5 = bit(h, 5), b4 = bit(h, 4), b3 = bit(h, 3), b2 = bit(h, 2), b = h & 3;
  double p, q, r;
  if (b == 1) {
    p = x, q = y, r = z;
  } else if (b == 2) {
    p = y, q = z, r = x;
  } else {
    p = z, q = x, r = y;
  }
  if (b5 == b3) p = -p;
  if (b5 == b4) q = -q;
  if (b5 != (b4 ^ b3)) r = -r;
  const double g = b == 0 ? q + r : b2 == 0 ? q : r;
  const double t2 = t * t;
  return 8 * t2 * t2 * (p + g);
}

// The cell index of a skewed coordinate: a true floor, so that negative
// coordinates fall into the cell below, and saturated so that a huge or
// non-finite input never reaches an undefined integer conversion.
static int cellOf(double value) {
  const double f = std::floor(value);
  if (!(f > -1e9)) return -1000000000;
  if (f > 1e9) return 1000000000;
  return static_cast<int>(f);
}

double kwSimplexNoise(double x, double y, double z) {
  // A point not a number has no cell (its offsets would carry the NaN into
  // the value); an infinite one lies beyond every corner's reach alike.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0;
  double s = (x + y + z) / 3;
  cellI = cellOf(x + s);
  cellJ = cellOf(y + s);
  cellK = cellOf(z + s);
  s = (static_cast<double>(cellI) + cellJ + cellK) / 6;
  offsetU = x - cellI + s;
  offsetV = y - cellJ + s;
  offsetW = z - cellK + s;
  corner[0] = corner[1] = corner[2] = 0;
  const int hi = offsetU >= offsetW ? (offsetU >= offsetV ? 0 : 1) : (offsetV >= offsetW ? 1 : 2);
  const int lo = offsetU < offsetW ? (offsetU < offsetV ? 0 : 1) : (offsetV < offsetW ? 1 : 2);
  double result = kwSimplexCorner(hi);
  result += kwSimplexCorner(3 - hi - lo);
  result += kwSimplexCorner(lo);
  result += kwSimplexCorner(0);
  return result;
}
