// Exact orientation predicates (see predicates.h). The exact path keeps
// every intermediate value as an expansion: a sum of doubles whose
// magnitudes do not overlap, so that sums and products are represented
// without rounding and the sign is that of the largest component. Each
// predicate first tries plain double arithmetic with a bound on its rounding
// error, and takes the exact path only when the bound cannot tell the sign.
#include "geometry/predicates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// An expansion's components, smallest first. The first few live inside the
// object: most exact evaluations stay short, and the booleans make millions
// of them, so they must not cost an allocation each.
class Expansion {
 public:
  Expansion() = default;
  Expansion(std::initializer_list<double> components) {
    for (double c : components) push_back(c);
  }
  Expansion(const Expansion& other) { append(other); }
  Expansion(Expansion&& other) noexcept { take(other); }
  Expansion& operator=(const Expansion& other) {
    if (this != &other) {
      size_ = 0;
      append(other);
    }
    return *this;
  }
  Expansion& operator=(Expansion&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~Expansion() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  double& operator[](size_t i) { return data_[i]; }
  double operator[](size_t i) const { return data_[i]; }
  const double* begin() const { return data_; }
  const double* end() const { return data_ + size_; }
  double* begin() { return data_; }
  double* end() { return data_ + size_; }
  void push_back(double x) {
    if (size_ == capacity_) reserve(2 * capacity_);
    data_[size_++] = x;
  }
  // Keeps the first n components (n at most the size).
  void shrink(size_t n) { size_ = static_cast<uint32_t>(n); }
  void reserve(size_t n) {
    if (n <= capacity_) return;
    double* grown = new double[n];
    std::memcpy(grown, data_, size_ * sizeof(double));
    release();
    data_ = grown;
    capacity_ = static_cast<uint32_t>(n);
  }

 private:
  static constexpr uint32_t kInline = 20;
  void append(const Expansion& other) {
    reserve(other.size_);
    std::memcpy(data_, other.data_, other.size_ * sizeof(double));
    size_ = other.size_;
  }
  void take(Expansion& other) {
    if (other.data_ == other.inline_) {
      data_ = inline_;
      capacity_ = kInline;
      std::memcpy(inline_, other.inline_, other.size_ * sizeof(double));
    } else {
      data_ = other.data_;
      capacity_ = other.capacity_;
      other.data_ = other.inline_;
      other.capacity_ = kInline;
    }
    size_ = other.size_;
    other.size_ = 0;
  }
  void release() {
    if (data_ != inline_) delete[] data_;
    data_ = inline_;
    capacity_ = kInline;
  }
  double inline_[kInline];
  double* data_ = inline_;
  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
};

inline void twoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  y = (a - av) + (b - bv);
}

inline void twoProduct(double a, double b, double& x, double& y) {
  x = a * b;
  y = std::fma(a, b, -x);
}

// e += b, zero components dropped (Grow-Expansion, done in place: each
// component is written at or before the place it was read from).
void growInto(Expansion& e, double b) {
  double q = b;
  size_t kept = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    double sum, error;
    twoSum(q, e[i], sum, error);
    if (error != 0) e[kept++] = error;
    q = sum;
  }
  e.shrink(kept);
  if (q != 0 || e.empty()) e.push_back(q);
}

Expansion add(const Expansion& e, const Expansion& f) {
  Expansion r;
  r.reserve(e.size() + f.size());
  for (double component : e) r.push_back(component);
  for (double component : f) growInto(r, component);
  return r;
}

Expansion negate(Expansion e) {
  for (double& component : e) component = -component;
  return e;
}

Expansion multiply(const Expansion& e, const Expansion& f) {
  Expansion r;
  r.reserve(2 * e.size() * f.size() + 1);
  r.push_back(0.0);
  for (double a : e)
    for (double b : f) {
      double x, y;
      twoProduct(a, b, x, y);
      growInto(r, y);
      growInto(r, x);
    }
  return r;
}

int signOf(const Expansion& e) {
  for (size_t i = e.size(); i-- > 0;)
    if (e[i] != 0) return e[i] > 0 ? 1 : -1;
  return 0;
}

// a - b exactly.
Expansion difference(double a, double b) {
  double x, y;
  twoSum(a, -b, x, y);
  return y != 0 ? Expansion{y, x} : Expansion{x};
}

struct ExactVector {
  Expansion c[3];
};

ExactVector differenceOf(const Vector& a, const Vector& b) {
  return {{difference(a.x, b.x), difference(a.y, b.y), difference(a.z, b.z)}};
}

// Component k of u x v.
Expansion crossComponent(const ExactVector& u, const ExactVector& v, int k) {
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  return add(multiply(u.c[i], v.c[j]), negate(multiply(u.c[j], v.c[i])));
}

Expansion determinant(const ExactVector& u, const ExactVector& v, const ExactVector& w) {
  Expansion sum{0.0};
  for (int k = 0; k < 3; ++k) sum = add(sum, multiply(u.c[k], crossComponent(v, w, k)));
  return sum;
}

ExactVector exactOf(const Vector* d) {
  if (!d) return {{Expansion{0.0}, Expansion{0.0}, Expansion{0.0}}};
  return {{Expansion{d->x}, Expansion{d->y}, Expansion{d->z}}};
}

ExactVector differenceOfExact(const ExactVector& a, const ExactVector& b) {
  return {{add(a.c[0], negate(b.c[0])), add(a.c[1], negate(b.c[1])), add(a.c[2], negate(b.c[2]))}};
}

// The coefficients of e^0 .. e^3 of det[q - p, r - p, s - p] when each point
// moves by e times its direction (null: it stays).
void movedDeterminant(const Vector* p, const Vector* q, const Vector* r, const Vector* s, const Vector* dp,
                      const Vector* dq, const Vector* dr, const Vector* ds, Expansion out[4]) {
  const ExactVector u = differenceOf(*q, *p), v = differenceOf(*r, *p), w = differenceOf(*s, *p);
  const ExactVector ep = exactOf(dp);
  const ExactVector du = differenceOfExact(exactOf(dq), ep), dv = differenceOfExact(exactOf(dr), ep),
                    dw = differenceOfExact(exactOf(ds), ep);
  out[0] = determinant(u, v, w);
  out[1] = add(add(determinant(du, v, w), determinant(u, dv, w)), determinant(u, v, dw));
  out[2] = add(add(determinant(du, dv, w), determinant(du, v, dw)), determinant(u, dv, dw));
  out[3] = determinant(du, dv, dw);
}

// The derivative of the determinant along one axis of the translation: the
// sum, over the moved points, of that component of each point's gradient
// (s: u x v, q: v x w, r: w x u, p: minus their sum).
Expansion translationDerivative(const Expansion& gs, const Expansion& gq, const Expansion& gr, int moved) {
  Expansion derivative{0.0};
  if (moved & 8) derivative = add(derivative, gs);
  if (moved & 2) derivative = add(derivative, gq);
  if (moved & 4) derivative = add(derivative, gr);
  if (moved & 1) derivative = add(derivative, negate(add(add(gs, gq), gr)));
  return derivative;
}

}  // namespace

int kwOrient3d(const Vector* p, const Vector* q, const Vector* r, const Vector* s) {
  const double ux = q->x - p->x, uy = q->y - p->y, uz = q->z - p->z;
  const double vx = r->x - p->x, vy = r->y - p->y, vz = r->z - p->z;
  const double wx = s->x - p->x, wy = s->y - p->y, wz = s->z - p->z;
  const double det = ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
  const double permanent = std::fabs(ux) * (std::fabs(vy * wz) + std::fabs(vz * wy)) +
                           std::fabs(uy) * (std::fabs(vz * wx) + std::fabs(vx * wz)) +
                           std::fabs(uz) * (std::fabs(vx * wy) + std::fabs(vy * wx));
  // The bound on the rounding error of the expression above (Shewchuk's
  // first-stage bound for the orientation determinant).
  const double bound = 7.7715611723760958e-16 * permanent;
  if (det > bound) return 1;
  if (det < -bound) return -1;
  const ExactVector u = differenceOf(*q, *p), v = differenceOf(*r, *p), w = differenceOf(*s, *p);
  return signOf(determinant(u, v, w));
}

namespace {

// A 3 x 3 determinant in doubles, with the permanent that bounds its rounding.
struct Rough {
  double value, permanent;
};

Rough roughDeterminant(const double u[3], const double v[3], const double w[3]) {
  return {u[0] * (v[1] * w[2] - v[2] * w[1]) + u[1] * (v[2] * w[0] - v[0] * w[2]) +
              u[2] * (v[0] * w[1] - v[1] * w[0]),
          std::fabs(u[0]) * (std::fabs(v[1] * w[2]) + std::fabs(v[2] * w[1])) +
              std::fabs(u[1]) * (std::fabs(v[2] * w[0]) + std::fabs(v[0] * w[2])) +
              std::fabs(u[2]) * (std::fabs(v[0] * w[1]) + std::fabs(v[1] * w[0]))};
}

void roughDifference(double out[3], const Vector* a, const Vector* b) {
  out[0] = (a ? a->x : 0) - (b ? b->x : 0);
  out[1] = (a ? a->y : 0) - (b ? b->y : 0);
  out[2] = (a ? a->z : 0) - (b ? b->z : 0);
}

// The sign of the first-order term of the moved determinant,
// det[du, v, w] + det[u, dv, w] + det[u, v, dw], from double arithmetic:
// 0 when the rounding bound cannot tell. Each determinant is off by at most
// the orientation filter's bound times its permanent, and the two additions
// by a rounding of the sum each; 1.5e-15 covers both with room to spare.
int firstOrderSign(const Vector* p, const Vector* q, const Vector* r, const Vector* s, const Vector* dp,
                   const Vector* dq, const Vector* dr, const Vector* ds) {
  double u[3], v[3], w[3], du[3], dv[3], dw[3];
  roughDifference(u, q, p);
  roughDifference(v, r, p);
  roughDifference(w, s, p);
  roughDifference(du, dq, dp);
  roughDifference(dv, dr, dp);
  roughDifference(dw, ds, dp);
  const Rough a = roughDeterminant(du, v, w), b = roughDeterminant(u, dv, w), c = roughDeterminant(u, v, dw);
  const double value = a.value + b.value + c.value;
  const double bound = 1.5e-15 * (a.permanent + b.permanent + c.permanent);
  if (value > bound) return 1;
  if (value < -bound) return -1;
  return 0;
}

}  // namespace

int kwOrient3dMoved(const Vector* p, const Vector* q, const Vector* r, const Vector* s, const Vector* dp,
                    const Vector* dq, const Vector* dr, const Vector* ds, int moved) {
  const int sign = kwOrient3d(p, q, r, s);
  if (sign != 0) return sign;
  if (!(dp || dq || dr || ds)) return kwOrient3dPerturbed(p, q, r, s, moved);
  const int first = firstOrderSign(p, q, r, s, dp, dq, dr, ds);
  if (first != 0) return first;
  Expansion c[4];
  movedDeterminant(p, q, r, s, dp, dq, dr, ds, c);
  for (int k = 1; k < 4; ++k) {
    const int d = signOf(c[k]);
    if (d != 0) return d;
  }
  // Undecided along the points' own directions: the translation decides,
  // its derivative taken where the points have moved (a polynomial in e).
  if ((moved & 15) == 0 || (moved & 15) == 15) return 0;
  const ExactVector u = differenceOf(*q, *p), v = differenceOf(*r, *p), w = differenceOf(*s, *p);
  const ExactVector ep = exactOf(dp);
  const ExactVector du = differenceOfExact(exactOf(dq), ep), dv = differenceOfExact(exactOf(dr), ep),
                    dw = differenceOfExact(exactOf(ds), ep);
  // Component k, order o of a(e) x b(e) with a(e) = a + e da, b(e) = b + e db.
  auto cross = [](const ExactVector& a, const ExactVector& da, const ExactVector& b, const ExactVector& db, int k,
                  int order) {
    if (order == 0) return crossComponent(a, b, k);
    if (order == 1) return add(crossComponent(da, b, k), crossComponent(a, db, k));
    return crossComponent(da, db, k);
  };
  for (int k = 0; k < 3; ++k)
    for (int order = 0; order < 3; ++order) {
      const Expansion gs = cross(u, du, v, dv, k, order), gq = cross(v, dv, w, dw, k, order),
                      gr = cross(w, dw, u, du, k, order);
      const int d = signOf(translationDerivative(gs, gq, gr, moved));
      if (d != 0) return d;
    }
  return 0;
}

namespace {

// An expansion's value rounded to a double: its components summed from the
// smallest, whose magnitudes do not overlap.
double estimate(const Expansion& e) {
  double sum = 0;
  for (double component : e) sum += component;
  return sum;
}

}  // namespace

double kwOrient3dMovedTerm(const Vector* p, const Vector* q, const Vector* r, const Vector* s, const Vector* dp,
                           const Vector* dq, const Vector* dr, const Vector* ds, int moved, int* order) {
  Expansion c[4];
  movedDeterminant(p, q, r, s, dp, dq, dr, ds, c);
  for (int k = 0; k < 4; ++k)
    if (signOf(c[k]) != 0) {
      *order = k;
      return estimate(c[k]);
    }
  *order = -1;
  if ((moved & 15) == 0 || (moved & 15) == 15) return 0;
  const ExactVector u = differenceOf(*q, *p), v = differenceOf(*r, *p), w = differenceOf(*s, *p);
  const ExactVector ep = exactOf(dp);
  const ExactVector du = differenceOfExact(exactOf(dq), ep), dv = differenceOfExact(exactOf(dr), ep),
                    dw = differenceOfExact(exactOf(ds), ep);
  // The translation's derivative where the points have moved, as in
  // kwOrient3dMoved (without directions only its order 0 is nonzero).
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) {
      auto cross = [&](const ExactVector& a, const ExactVector& da, const ExactVector& b, const ExactVector& db) {
        if (j == 0) return crossComponent(a, b, k);
        if (j == 1) return add(crossComponent(da, b, k), crossComponent(a, db, k));
        return crossComponent(da, db, k);
      };
      const Expansion term = translationDerivative(cross(u, du, v, dv), cross(v, dv, w, dw), cross(w, dw, u, du), moved);
      if (signOf(term) != 0) {
        *order = 4 + 3 * k + j;
        return estimate(term);
      }
    }
  return 0;
}

int kwOrient3dPerturbed(const Vector* p, const Vector* q, const Vector* r, const Vector* s, int moved) {
  const int sign = kwOrient3d(p, q, r, s);
  if (sign != 0 || (moved & 15) == 0 || (moved & 15) == 15) return sign;
  // The determinant is linear in the motion of each point.
  const ExactVector u = differenceOf(*q, *p), v = differenceOf(*r, *p), w = differenceOf(*s, *p);
  for (int k = 0; k < 3; ++k) {
    const Expansion gs = crossComponent(u, v, k), gq = crossComponent(v, w, k), gr = crossComponent(w, u, k);
    const int d = signOf(translationDerivative(gs, gq, gr, moved));
    if (d != 0) return d;
  }
  return 0;
}

namespace {

// The orientation determinant and its derivatives along x, y and z for the
// motion of the flagged points.
struct Perturbed {
  Expansion value, along[3];
  Expansion poly[4];  // along the points' own directions, e^0 .. e^3
};

Perturbed perturbed(const Vector& p, const Vector& q, const Vector& r, const Vector& s, int moved,
                    const Vector* const directions[4]) {
  const ExactVector u = differenceOf(q, p), v = differenceOf(r, p), w = differenceOf(s, p);
  Perturbed out;
  out.value = determinant(u, v, w);
  movedDeterminant(&p, &q, &r, &s, directions[0], directions[1], directions[2], directions[3], out.poly);
  for (int k = 0; k < 3; ++k) {
    const Expansion gs = crossComponent(u, v, k), gq = crossComponent(v, w, k), gr = crossComponent(w, u, k);
    out.along[k] = translationDerivative(gs, gq, gr, moved);
  }
  return out;
}

// Sign of a * b - c * d for perturbed values, the motion being e (1, d, d^2)
// with e infinitely smaller than d: the terms in order of e, then of d.
int signOfProducts(const Perturbed& a, const Perturbed& b, const Perturbed& c, const Perturbed& d) {
  auto term = [](const Expansion& w, const Expansion& x, const Expansion& y, const Expansion& z) {
    return add(multiply(w, x), negate(multiply(y, z)));
  };
  int sign = 0;
  for (int order = 0; order <= 6; ++order) {
    Expansion sum{0.0};
    for (int j = 0; j <= 3; ++j) {
      const int k = order - j;
      if (k < 0 || k > 3) continue;
      sum = add(sum, term(a.poly[j], b.poly[k], c.poly[j], d.poly[k]));
    }
    sign = signOf(sum);
    if (sign) return sign;
  }
  // Then the translation: its derivatives (taken where the points stand)
  // against the values along the points' own directions, lowest order first.
  for (int k = 0; k < 3; ++k)
    for (int order = 0; order <= 3; ++order) {
      sign = signOf(add(term(a.along[k], b.poly[order], c.along[k], d.poly[order]),
                        term(a.poly[order], b.along[k], c.poly[order], d.along[k])));
      if (sign) return sign;
    }
  for (int order = 0; order <= 4; ++order) {
    Expansion sum{0.0};
    for (int j = 0; j < 3; ++j) {
      const int k = order - j;
      if (k < 0 || k > 2) continue;
      sum = add(sum, term(a.along[j], b.along[k], c.along[j], d.along[k]));
    }
    sign = signOf(sum);
    if (sign) return sign;
  }
  return 0;
}

}  // namespace

int kwCompareCrossings(const Vector* u, const Vector* w, int edgeMoved, const Vector* const first[3],
                       const Vector* const second[3], int signFirst, int signSecond, const Vector* const edgeDirections[2],
                       const Vector* const firstDirections[3], const Vector* const secondDirections[3]) {
  // Along the segment the parameter of a crossing is D0 / (D0 - D1), D0 and
  // D1 the orientations of u and w against the face. t1 < t2 exactly when
  // (D0_2 D1_1 - D0_1 D1_2) has the sign opposite to that of the product of
  // the two denominators, whose signs are those of D0_1 and D0_2.
  // First in doubles: the sign of the unmoved term decides wherever it is
  // clear of the rounding, each orientation bounded as in kwOrient3d and the
  // products by their operands' bounds. The crossings along an edge lying a
  // hair off the other surface are ordered pair by pair, each pair by this
  // sign, and the exact terms below cost dozens of times more.
  {
    auto rough = [](const Vector* const f[3], const Vector* s, double* bound) {
      const double ux = f[1]->x - f[0]->x, uy = f[1]->y - f[0]->y, uz = f[1]->z - f[0]->z;
      const double vx = f[2]->x - f[0]->x, vy = f[2]->y - f[0]->y, vz = f[2]->z - f[0]->z;
      const double wx = s->x - f[0]->x, wy = s->y - f[0]->y, wz = s->z - f[0]->z;
      *bound = 7.7715611723760958e-16 * (std::fabs(ux) * (std::fabs(vy * wz) + std::fabs(vz * wy)) +
                                         std::fabs(uy) * (std::fabs(vz * wx) + std::fabs(vx * wz)) +
                                         std::fabs(uz) * (std::fabs(vx * wy) + std::fabs(vy * wx)));
      return ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
    };
    double eu1, ew1, eu2, ew2;
    const double u1 = rough(first, u, &eu1), w1 = rough(first, w, &ew1);
    const double u2 = rough(second, u, &eu2), w2 = rough(second, w, &ew2);
    // Far from underflow, so that each product is within half a unit of
    // its own size.
    auto normal = [](double x) { return x == 0 || std::fabs(x) > 1e-140; };
    if (normal(u1) && normal(w1) && normal(u2) && normal(w2)) {
      const double left = u2 * w1, right = u1 * w2, difference = left - right;
      const double operands = (std::fabs(u2) + eu2) * ew1 + std::fabs(w1) * eu2 + (std::fabs(u1) + eu1) * ew2 +
                              std::fabs(w2) * eu1;
      const double bound = 1.01 * (operands + 2 * DBL_EPSILON * (std::fabs(left) + std::fabs(right)));
      if (std::fabs(difference) > bound) return (difference > 0 ? 1 : -1) * signFirst * signSecond < 0 ? -1 : 1;
    }
  }
  const int moved = edgeMoved ? 8 : 7;
  const Vector* const d1u[4] = {firstDirections[0], firstDirections[1], firstDirections[2], edgeDirections[0]};
  const Vector* const d1w[4] = {firstDirections[0], firstDirections[1], firstDirections[2], edgeDirections[1]};
  const Vector* const d2u[4] = {secondDirections[0], secondDirections[1], secondDirections[2], edgeDirections[0]};
  const Vector* const d2w[4] = {secondDirections[0], secondDirections[1], secondDirections[2], edgeDirections[1]};
  const Perturbed u1 = perturbed(*first[0], *first[1], *first[2], *u, moved, d1u);
  const Perturbed w1 = perturbed(*first[0], *first[1], *first[2], *w, moved, d1w);
  const Perturbed u2 = perturbed(*second[0], *second[1], *second[2], *u, moved, d2u);
  const Perturbed w2 = perturbed(*second[0], *second[1], *second[2], *w, moved, d2w);
  const int x = signOfProducts(u2, w1, u1, w2);
  if (x == 0) return 0;
  return x * signFirst * signSecond < 0 ? -1 : 1;
}

namespace {

// a / b for expansions, rounded to a double: a first quotient, then one
// correction from the exact remainder a - q b. The result is the quotient
// itself whenever that is a double, and within a unit in the last place
// otherwise.
double quotient(const Expansion& a, const Expansion& b) {
  const double divisor = estimate(b);
  const double q = estimate(a) / divisor;
  if (!std::isfinite(q)) return q;
  const Expansion remainder = add(a, negate(multiply(b, Expansion{q})));
  return q + estimate(remainder) / divisor;
}

// A double-double: hi + lo, |lo| within half a unit in the last place of hi.
struct Double2 {
  double hi, lo;
};

Double2 exactSum(double a, double b) {
  Double2 r;
  twoSum(a, b, r.hi, r.lo);
  return r;
}

Double2 normalized(double hi, double lo) {
  Double2 r;
  twoSum(hi, lo, r.hi, r.lo);
  return r;
}

Double2 operator+(Double2 a, Double2 b) {
  double s, e;
  twoSum(a.hi, b.hi, s, e);
  return normalized(s, e + a.lo + b.lo);
}

Double2 operator-(Double2 a) { return {-a.hi, -a.lo}; }
Double2 operator-(Double2 a, Double2 b) { return a + (-b); }

Double2 operator*(Double2 a, Double2 b) {
  double p, e;
  twoProduct(a.hi, b.hi, p, e);
  return normalized(p, e + (a.hi * b.lo + a.lo * b.hi));
}

Double2 operator/(Double2 a, Double2 b) {
  const double q = a.hi / b.hi;
  const Double2 r = a - b * Double2{q, 0};
  return normalized(q, r.hi / b.hi);
}

}  // namespace

bool kwCrossingPoint(const Vector* u, const Vector* w, const Vector* a, const Vector* b, const Vector* c,
                     Vector* out) {
  // The orientations of u and w against the plane in double-double: the
  // differences of coordinates are exact, the products and sums carry about
  // twice the precision of a double, so the point comes out correctly
  // rounded unless the orientations cancel almost entirely.
  const Double2 ab[3] = {exactSum(b->x, -a->x), exactSum(b->y, -a->y), exactSum(b->z, -a->z)};
  const Double2 ac[3] = {exactSum(c->x, -a->x), exactSum(c->y, -a->y), exactSum(c->z, -a->z)};
  const Double2 n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
  const double from[3] = {u->x, u->y, u->z}, to[3] = {w->x, w->y, w->z}, corner[3] = {a->x, a->y, a->z};
  Double2 du{0, 0}, dw{0, 0};
  double scale = 0;
  for (int k = 0; k < 3; ++k) {
    du = du + n[k] * exactSum(from[k], -corner[k]);
    dw = dw + n[k] * exactSum(to[k], -corner[k]);
    scale += std::fabs(n[k].hi) * (std::fabs(from[k] - corner[k]) + std::fabs(to[k] - corner[k]));
  }
  const Double2 denominator = du - dw;
  double at[3];
  if (std::fabs(denominator.hi) > 1e-12 * scale) {
    const Double2 t = du / denominator;
    for (int k = 0; k < 3; ++k) {
      const Double2 p = Double2{from[k], 0} + t * exactSum(to[k], -from[k]);
      at[k] = p.hi + p.lo;
    }
  } else {
    // Nearly parallel: exactly, from expansions.
    const ExactVector eab = differenceOf(*b, *a), eac = differenceOf(*c, *a);
    const Expansion xu = determinant(eab, eac, differenceOf(*u, *a));
    const Expansion xw = determinant(eab, eac, differenceOf(*w, *a));
    const Expansion divisor = add(xu, negate(xw));
    if (signOf(divisor) == 0) return false;
    // p = (du w - dw u) / (du - dw), each coordinate from its exact numerator.
    for (int k = 0; k < 3; ++k)
      at[k] = from[k] == to[k] ? from[k]
                               : quotient(add(multiply(xu, Expansion{to[k]}), negate(multiply(xw, Expansion{from[k]}))),
                                          divisor);
  }
  // The exact value lies between the ends: so does its rounding.
  for (int k = 0; k < 3; ++k) at[k] = std::fmin(std::fmax(at[k], std::fmin(from[k], to[k])), std::fmax(from[k], to[k]));
  *out = Vector{at[0], at[1], at[2], 1};
  return true;
}


namespace {

// Exact determinant of a square matrix of doubles (n at most 4), by
// expansion along the first row.
Expansion exactDeterminant(const double* m, int n, int stride, const int* rows, const int* columns) {
  if (n == 1) return Expansion{m[rows[0] * stride + columns[0]]};
  Expansion sum{0.0};
  int rest[4];
  for (int j = 0; j < n; ++j) {
    const double entry = m[rows[0] * stride + columns[j]];
    if (entry == 0) continue;
    for (int k = 0, at = 0; k < n; ++k)
      if (k != j) rest[at++] = columns[k];
    Expansion minor = multiply(Expansion{entry}, exactDeterminant(m, n - 1, stride, rows + 1, rest));
    sum = add(sum, j % 2 ? negate(minor) : minor);
  }
  return sum;
}

// The ways of moving the rows of a 4 x 4 orientation matrix (x, y, z, 1)
// by the simulated motion: row r (rank of its point's index) moves along
// axis c by eta^(2^(3 r + c)), so each set of (row, axis) pairs with
// distinct rows and axes is one power of eta, written as the bits 3 r + c.
// Listed by that power, smallest (most significant) first.
struct Motions {
  std::vector<uint16_t> masks;
  Motions() {
    for (int choice = 0; choice < 256; ++choice) {
      uint16_t mask = 0;
      int used = 0;
      bool valid = true;
      for (int r = 0; r < 4; ++r) {
        const int c = (choice >> (2 * r)) & 3;
        if (c == 3) continue;
        if (used & (1 << c)) valid = false;
        used |= 1 << c;
        mask |= static_cast<uint16_t>(1u << (3 * r + c));
      }
      if (valid && mask != 0) masks.push_back(mask);
    }
    std::sort(masks.begin(), masks.end());
  }
};

}  // namespace

int kwOrient3dSimulated(const Vector* p, const Vector* q, const Vector* r, const Vector* s, const uint64_t index[4]) {
  const int sign = kwOrient3d(p, q, r, s);
  if (sign != 0) return sign;
  static const Motions motions;
  const Vector* point[4] = {p, q, r, s};
  int order[4] = {0, 1, 2, 3};
  int parity = 1;
  for (int i = 1; i < 4; ++i)
    for (int j = i; j > 0 && index[order[j]] < index[order[j - 1]]; --j) {
      std::swap(order[j], order[j - 1]);
      parity = -parity;
    }
  // orient(p, q, r, s) = -det of the rows (point, 1) in the given order.
  for (const uint16_t mask : motions.masks) {
    double m[16];
    for (int row = 0; row < 4; ++row) {
      const Vector& v = *point[order[row]];
      double* at = m + 4 * row;
      const int moved = (mask >> (3 * row)) & 7;
      if (moved) {
        at[0] = moved == 1, at[1] = moved == 2, at[2] = moved == 4, at[3] = 0;
      } else {
        at[0] = v.x, at[1] = v.y, at[2] = v.z, at[3] = 1;
      }
    }
    const int rows[4] = {0, 1, 2, 3}, columns[4] = {0, 1, 2, 3};
    const int d = signOf(exactDeterminant(m, 4, 4, rows, columns));
    if (d != 0) return -parity * d;
  }
  return 0;  // not reached: a full set of three motions leaves a determinant of +-1
}

int kwOrient3dDecided(const Vector* p, const Vector* q, const Vector* r, const Vector* s, const Vector* dp,
                      const Vector* dq, const Vector* dr, const Vector* ds, int moved, const uint64_t index[4]) {
  const int sign = kwOrient3dMoved(p, q, r, s, dp, dq, dr, ds, moved);
  return sign != 0 ? sign : kwOrient3dSimulated(p, q, r, s, index);
}
