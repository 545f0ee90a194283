// Sweep and composite solid builders (see sweep.h). Each sweep writes its
// vertices in a fixed order (profile by profile, ring by ring, layer by layer)
// and its faces by index, so that callers can rely on the vertex layout.
#include "geometry/sweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "geometry/triangulate.h"

namespace {

// A solid under construction: vertices by index, appended without search.
class SweepBuilder {
 public:
  explicit SweepBuilder(int32_t kind) : solid_(kwNewSolid()) {
    if (solid_) solid_->kind = kind;
    failed_ = !solid_;
  }
  ~SweepBuilder() { kwFreeSolid(solid_); }  // only what finish() did not hand over

  void vertex(const Vector& p) {
    if (failed_) return;
    Coordinate* c = kwNewCoordinate();
    if (!c || !mmAppendItem(solid_->coordinates, c)) {
      kwFreeCoordinate(c);
      failed_ = true;
      return;
    }
    c->position = p;
    vertices_.push_back(c);
  }
  // False when the face was refused (collapsed) or memory ran out.
  bool face(size_t a, size_t b, size_t c) {
    return !failed_ && kwAddFace(solid_, vertices_[a], vertices_[b], vertices_[c]) != nullptr;
  }
  Coordinate* at(size_t i) const { return vertices_[i]; }
  size_t size() const { return vertices_.size(); }
  Solid* solid() const { return solid_; }
  // Computes the bounds and hands the solid over; null when memory ran out.
  Solid* finish() {
    if (failed_) return nullptr;
    kwComputeBounds(&solid_->bounds, solid_->coordinates);
    Solid* out = solid_;
    solid_ = nullptr;
    return out;
  }

 private:
  Solid* solid_;
  std::vector<Coordinate*> vertices_;
  bool failed_ = false;
};

struct SolidDeleter {
  void operator()(Solid* s) const { kwFreeSolid(s); }
};

std::vector<Vector> positions(const Polyline* polyline) {
  std::vector<Vector> out;
  for (ListNode* node = polyline->coordinates->first; node; node = node->next)
    out.push_back(static_cast<Coordinate*>(node->item)->position);
  return out;
}

bool isEar(const std::vector<Vector>& p, int u, int v, int w, int count, const int* V) {
  const Vector& a = p[static_cast<size_t>(V[u])];
  const Vector& b = p[static_cast<size_t>(V[v])];
  const Vector& e = p[static_cast<size_t>(V[w])];
  double cross = (b.x - a.x) * (e.y - a.y) - (b.y - a.y) * (e.x - a.x);
  if (!(cross >= kwEpsilon)) return false;
  Coordinate ca, cb, ce;
  ca.position = Vector{a.x, a.y, 0, 1};
  cb.position = Vector{b.x, b.y, 0, 1};
  ce.position = Vector{e.x, e.y, 0, 1};
  Face triangle;
  triangle.vertices[0] = &ca;
  triangle.vertices[1] = &cb;
  triangle.vertices[2] = &ce;
  kwTriangleNormal(&triangle.normal, &ca.position, &cb.position, &ce.position);
  for (int k = 0; k < count; ++k) {
    if (k == u || k == v || k == w) continue;
    const Vector& q = p[static_cast<size_t>(V[k])];
    Vector flat{q.x, q.y, 0, 1};
    if (kwPointInFace(&triangle, &flat)) return false;
  }
  return true;
}

// The triangles of the polygon's cap as polygon indexes, counter-clockwise in
// x-y (a clockwise polygon is read backwards). False under 3 points or when a
// triangle would not be a proper face, turned over or flat: the polygon
// touches or crosses itself.
bool capTriangles(const Polyline* polygon, std::vector<std::array<uint32_t, 3>>* out) {
  std::vector<Vector> p = positions(polygon);
  const size_t n = p.size();
  if (n < 3) return false;
  const bool ccw = kwPolygonArea(polygon) > 0;
  std::vector<std::vector<uint32_t>> loop(1);
  for (size_t i = 0; i < n; ++i) loop[0].push_back(static_cast<uint32_t>(ccw ? i : n - 1 - i));
  if (!kwTriangulateLoops(p.data(), n, loop, Vector{0, 0, 1, 0}, out)) return false;
  for (const auto& t : *out) {
    const Vector& a = p[t[0]];
    const Vector& b = p[t[1]];
    const Vector& c = p[t[2]];
    if (!((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0)) return false;
  }
  return true;
}

// The tilt of a base by `slope` degrees about the line of the polygon's first
// edge, plan unchanged: a point at distance y left of that edge rises by
// y tan(slope). False for a vertical or non-finite slope, whose tan and
// 1 / cos are unbounded.
bool slopeMatrix(Matrix* m, const Polyline* polygon, double slope) {
  kwIdentityMatrix(m);
  if (!std::isfinite(slope)) return false;
  if (slope == 0) return true;
  double s = slope * kwPi / 180;
  if (std::fabs(std::cos(s)) < 1e-10) return false;
  std::vector<Vector> p = positions(polygon);
  if (p.size() < 2) return true;
  Vector edge;
  kwSubtractVectors(&edge, &p[1], &p[0]);
  double phi = kwDirectionAngle(&edge, 1);
  Matrix step;
  kwTranslationMatrix(m, -p[0].x, -p[0].y, 0);
  kwRotationMatrix(&step, 0, 0, -phi);
  kwMultiplyMatrices(m, m, &step);
  kwScaleMatrix(&step, 1, 1 / std::cos(s), 1);
  kwMultiplyMatrices(m, m, &step);
  kwRotationMatrix(&step, s, 0, 0);
  kwMultiplyMatrices(m, m, &step);
  kwRotationMatrix(&step, 0, 0, phi);
  kwMultiplyMatrices(m, m, &step);
  kwTranslationMatrix(&step, p[0].x, p[0].y, 0);
  kwMultiplyMatrices(m, m, &step);
  return true;
}

// The prism's vertices: the n tops (the moved base raised by h), then the n
// bottoms (the moved base).
void prismVertices(SweepBuilder& b, const std::vector<Vector>& p, double h, const Matrix* m) {
  for (int layer = 0; layer < 2; ++layer) {
    for (const Vector& point : p) {
      Vector q = point;
      kwTransformVector(&q, m);
      q.w = point.w;
      if (layer == 0) q.z += h;
      b.vertex(q);
    }
  }
}

// The side faces between the tops (0..n-1) and the bottoms (n..2n-1). The caps
// follow the polygon's orientation through capTriangles; the sides do too, so
// that a clockwise polygon still gives outward faces everywhere.
void prismSides(SweepBuilder& b, size_t n, bool clockwise) {
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    if (clockwise) {
      b.face(i, n + j, n + i);
      b.face(i, j, n + j);
    } else {
      b.face(i, n + i, n + j);
      b.face(i, n + j, j);
    }
  }
}

// The top cap as the polygon runs, the bottom one reversed. False when the
// cap cannot be triangulated or a face of it was refused (it would leave the
// solid open).
bool prismCaps(SweepBuilder& b, const Polyline* polygon, size_t n) {
  std::vector<std::array<uint32_t, 3>> cap;
  if (!capTriangles(polygon, &cap)) return false;
  bool all = true;
  for (const auto& t : cap) {
    all = b.face(t[0], t[1], t[2]) && all;
    all = b.face(n + t[2], n + t[1], n + t[0]) && all;
  }
  return all;
}

}  // namespace

int kwIsEar(const Polyline* polygon, int u, int v, int w, int count, const int* V) {
  std::vector<Vector> p = positions(polygon);
  int n = static_cast<int>(p.size());
  if (count < 0 || count > n || !V) return 0;
  for (int k : {u, v, w})
    if (k < 0 || k >= count) return 0;
  for (int k = 0; k < count; ++k)
    if (V[k] < 0 || V[k] >= n) return 0;
  return isEar(p, u, v, w, count, V) ? 1 : 0;
}

Solid* kwExtrudePolygon(const Polyline* polygon, double height, const Matrix* m) {
  std::vector<Vector> p = positions(polygon);
  if (p.size() < 3) return nullptr;
  SweepBuilder b(KW_EXTRUSION);
  prismVertices(b, p, height, m);
  prismSides(b, p.size(), kwPolygonArea(polygon) < 0);
  if (!prismCaps(b, polygon, p.size())) return nullptr;
  return b.finish();
}

Solid* kwExtrudeSlopedPolygon(const Polyline* polygon, double height, double slope) {
  std::vector<Vector> p = positions(polygon);
  if (p.size() < 3) return nullptr;
  Matrix m;
  if (!slopeMatrix(&m, polygon, slope)) return nullptr;
  SweepBuilder b(KW_EXTRUSION);
  prismVertices(b, p, kwAtLeast(height, kwEpsilon), &m);
  if (!prismCaps(b, polygon, p.size())) return nullptr;
  prismSides(b, p.size(), kwPolygonArea(polygon) < 0);
  return b.finish();
}

Solid* kwExtrudeRegion(const Region* region, long long n, double height, double slope) {
  if (!(height > 0) || !region || !region->polylines->first) return nullptr;
  Region* smooth = nullptr;
  if (n != 1) {
    smooth = kwSmoothRegion(region, n);
    if (!smooth) return nullptr;
    region = smooth;
  }
  Solid* result = nullptr;
  Matrix m;
  const Polyline* outer = static_cast<Polyline*>(region->polylines->first->item);
  if (slopeMatrix(&m, outer, slope)) result = kwExtrudePolygon(outer, height, &m);
  for (ListNode* node = result ? region->polylines->first->next : nullptr; node;
       node = node->next) {
    Solid* prism = kwExtrudePolygon(static_cast<Polyline*>(node->item), height, &m);
    if (!prism) break;
    Solid* cut = kwSubtractSolids(result, prism);
    kwFreeSolid(prism);
    if (!cut) break;
    kwFreeSolid(result);
    result = cut;
  }
  kwFreeRegion(smooth);
  return result;
}

Solid* kwNewLoft(const Region* region) {
  if (!region || region->polylines->count < 2) return nullptr;
  std::vector<const Polyline*> profiles;
  for (ListNode* node = region->polylines->first; node; node = node->next)
    profiles.push_back(static_cast<Polyline*>(node->item));
  size_t c = profiles[0]->coordinates->count;
  if (c < 3) return nullptr;
  for (const Polyline* p : profiles)
    if (p->coordinates->count != c) return nullptr;
  SweepBuilder b(KW_LOFT);
  for (const Polyline* p : profiles)
    for (const Vector& point : positions(p)) b.vertex(point);
  bool clockwise = kwPolygonArea(profiles[0]) < 0;
  for (size_t k = 0; k + 1 < profiles.size(); ++k) {
    size_t P = k * c, Q = (k + 1) * c;
    for (size_t i = 0; i < c; ++i) {
      size_t j = (i + 1) % c;
      if (clockwise) {  // wound like the caps, as in prismSides
        b.face(P + i, Q + i, Q + j);
        b.face(P + i, Q + j, P + j);
      } else {
        b.face(P + i, Q + j, Q + i);
        b.face(P + i, P + j, Q + j);
      }
    }
  }
  size_t top = (profiles.size() - 1) * c;
  std::vector<std::array<uint32_t, 3>> bottom, upper;
  if (!capTriangles(profiles.front(), &bottom) || !capTriangles(profiles.back(), &upper)) return nullptr;
  bool capped = true;
  for (const auto& t : bottom) capped = b.face(t[0], t[2], t[1]) && capped;
  for (const auto& t : upper) capped = b.face(top + t[0], top + t[1], top + t[2]) && capped;
  if (!capped) return nullptr;
  return b.finish();
}

namespace {

// A profile a revolution can turn: more than 2 points, not crossing itself,
// nowhere within 1e-10 of the axis. Reversed in place when clockwise.
bool usableProfile(Polyline* profile) {
  if (profile->coordinates->count <= 2 || kwPolylineSelfIntersects(profile)) return false;
  if (kwPolygonArea(profile) < 0) mmReverseList(profile->coordinates);
  for (ListNode* node = profile->coordinates->first; node; node = node->next)
    if (!(static_cast<Coordinate*>(node->item)->position.x >= kwEpsilon)) return false;
  return true;
}

}  // namespace

Solid* kwNewRevolution(Polyline* profile, long long n, long long smoothing) {
  // Two faces per step and profile edge: a profile too long to turn even
  // three times within the face budget is refused before it is examined.
  auto tooLong = [](const Polyline* p) { return 6 * static_cast<long long>(p->coordinates->count) > KW_MAX_FACES; };
  if (!profile || tooLong(profile) || !usableProfile(profile)) return nullptr;
  long long steps = kwClampResolution(n, 3);
  std::unique_ptr<Polyline, void (*)(void*)> smooth(nullptr, kwFreePolyline);
  const Polyline* used = profile;
  if (smoothing != 1) {
    // The spline can overshoot the axis or loop where the profile did not:
    // check the profile that is actually turned.
    smooth.reset(kwClosedSpline(profile, smoothing));
    if (!smooth) return nullptr;
    smooth->open = 0;
    if (tooLong(smooth.get()) || !usableProfile(smooth.get())) return nullptr;
    used = smooth.get();
  }
  std::vector<Vector> p = positions(used);
  size_t c = p.size();
  // Fewer steps for a long profile.
  const long long perStep = 2 * static_cast<long long>(c);
  steps = std::min(steps, KW_MAX_FACES / perStep);
  SweepBuilder b(KW_REVOLUTION);
  for (long long k = 1; k <= steps; ++k) {
    Matrix m;
    kwRotationMatrix(&m, kwPi / 2, 0, 2 * kwPi * static_cast<double>(k) / static_cast<double>(steps));
    for (const Vector& point : p) {
      Vector q = point;
      kwTransformVector(&q, &m);
      b.vertex(q);
    }
  }
  size_t rings = static_cast<size_t>(steps);
  for (size_t j = 0; j < rings; ++j) {
    size_t r0 = j * c, r1 = ((j + 1) % rings) * c;
    for (size_t i = 0; i < c; ++i) {
      size_t i1 = (i + 1) % c;
      b.face(r0 + i, r1 + i, r1 + i1);
      b.face(r0 + i, r1 + i1, r0 + i1);
    }
  }
  return b.finish();
}

Solid* kwNewTorus(double R, long long m, double r, long long n) {
  R = kwAtLeast(R, 2e-10);
  if (!(r <= R - kwEpsilon)) r = R - kwEpsilon;
  int steps, segments;
  kwClampResolutions(m, n, 2, 3, &steps, &segments);
  std::unique_ptr<Polyline, void (*)(void*)> profile(kwNewPolyline(), kwFreePolyline);
  if (!profile) return nullptr;
  profile->open = 0;
  for (int i = 1; i <= segments; ++i) {
    double theta = 2 * kwPi * i / segments;
    Vector point{R + r * std::cos(theta), r * std::sin(theta), 0, 1};
    if (!kwAppendPolylinePoint(profile.get(), &point)) return nullptr;
  }
  Solid* torus = kwNewRevolution(profile.get(), steps, 1);
  if (torus) torus->kind = KW_TORUS;
  return torus;
}

Solid* kwNewShell(const Vector* p1, const Vector* p2, const Vector* p3, const Vector* p4,
                  const Vector* p5, const Vector* p6, const Vector* p7, const Vector* p8,
                  const Vector* p9, long long n, long long m, double thickness) {
  // About (2n + 1) x (2m + 1) points per layer, two faces per cell on each
  // layer: 16nm faces, and the border strips (counted as one more nm).
  int rows, columns;
  kwClampResolutions(n, m, 17, 1, &rows, &columns);
  n = rows;
  m = columns;
  double t = kwAtLeast(thickness, kwEpsilon);
  std::unique_ptr<List, void (*)(void*)> G(
      kwPatchCurves(p1, p2, p3, p4, p5, p6, p7, p8, p9, n, m), mmFreeList);
  std::unique_ptr<List, void (*)(void*)> H(
      kwOffsetPatch(p1, p2, p3, p4, p5, p6, p7, p8, p9, n, m, t), mmFreeList);
  if (!G || !H || G->count == 0 || G->count != H->count) return nullptr;
  size_t h = G->count;
  size_t o = static_cast<Polyline*>(G->first->item)->coordinates->count;
  SweepBuilder b(KW_SHELL);
  for (List* grid : {G.get(), H.get()})
    for (ListNode* row = grid->first; row; row = row->next) {
      std::vector<Vector> points = positions(static_cast<Polyline*>(row->item));
      if (points.size() != o) return nullptr;  // the grids are rectangular
      for (const Vector& point : points) b.vertex(point);
    }
  auto g = [o](size_t k, size_t j) { return k * o + j; };
  auto hh = [h, o](size_t k, size_t j) { return h * o + k * o + j; };
  if (h != 1) {
    for (size_t k = 0; k + 1 < h; ++k)
      for (size_t j = 0; j + 1 < o; ++j) {
        b.face(hh(k, j), hh(k + 1, j), hh(k + 1, j + 1));
        b.face(hh(k, j), hh(k + 1, j + 1), hh(k, j + 1));
      }
    for (size_t k = 0; k + 1 < h; ++k)
      for (size_t j = 0; j + 1 < o; ++j) {
        b.face(g(k, j), g(k + 1, j + 1), g(k + 1, j));
        b.face(g(k, j), g(k, j + 1), g(k + 1, j + 1));
      }
  }
  if (o != 1) {
    for (size_t j = 0; j + 1 < o; ++j) {
      b.face(g(0, j), hh(0, j), hh(0, j + 1));
      b.face(g(0, j), hh(0, j + 1), g(0, j + 1));
    }
    for (size_t j = 0; j + 1 < o; ++j) {
      b.face(g(h - 1, j), hh(h - 1, j + 1), hh(h - 1, j));
      b.face(g(h - 1, j), g(h - 1, j + 1), hh(h - 1, j + 1));
    }
  }
  if (h != 1) {
    for (size_t k = 0; k + 1 < h; ++k) {
      b.face(g(k, 0), g(k + 1, 0), hh(k + 1, 0));
      b.face(g(k, 0), hh(k + 1, 0), hh(k, 0));
    }
    for (size_t k = 0; k + 1 < h; ++k) {
      b.face(g(k, o - 1), hh(k + 1, o - 1), g(k + 1, o - 1));
      b.face(g(k, o - 1), hh(k, o - 1), hh(k + 1, o - 1));
    }
  }
  return b.finish();
}

Solid* kwNewLandscape(const Region* region, long long n, long long m, double thickness) {
  Bounds box;
  box.minimum = box.maximum = Vector{0, 0, 0, 1};
  std::vector<Vector> contours;
  if (region)
    for (ListNode* node = region->polylines->first; node; node = node->next)
      for (const Vector& p : positions(static_cast<Polyline*>(node->item))) {
        if (contours.empty()) box.minimum = box.maximum = p;
        kwGrowBounds(&box, &p);
        contours.push_back(p);
      }
  double x[3] = {box.minimum.x, (box.minimum.x + box.maximum.x) / 2, box.maximum.x};
  double y[3] = {box.minimum.y, (box.minimum.y + box.maximum.y) / 2, box.maximum.y};
  Vector p[9];
  for (int k = 0; k < 9; ++k) p[k] = Vector{x[k % 3], y[k / 3], 0, 1};
  // Every top vertex (about 4nm) weighs every contour point: with many
  // points the grid is made coarser, so that the weighting stays within
  // about 2^27 distance computations, like the face budget of the shell.
  const long long perCell = 17 * std::max<long long>(1, (static_cast<long long>(contours.size()) + 1023) / 1024);
  int rows, columns;
  kwClampResolutions(n, m, perCell, 1, &rows, &columns);
  n = rows;
  m = columns;
  // The top layer takes the contours' heights, so the thickness only spaces
  // the layers while the shell is built. At the shell's own floor (1e-10) the
  // two layers would be equal positions and every side face refused, leaving
  // the terrain open: keep them clearly apart.
  Solid* shell = kwNewShell(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], n, m,
                            kwAtLeast(thickness, 1e-6));
  if (!shell) return nullptr;
  // The offset layer is the second half of the shell's vertices. Picking it by
  // height instead would also pick the base layer for a thickness near 0.
  uint32_t half = shell->coordinates->count / 2, index = 0;
  for (ListNode* node = shell->coordinates->first; node; node = node->next, ++index) {
    if (index < half) continue;
    Vector& v = static_cast<Coordinate*>(node->item)->position;
    double weighted = 0, weights = 0;
    bool onPoint = false;
    for (const Vector& c : contours) {
      double d = std::hypot(v.x - c.x, v.y - c.y);
      if (!(d > kwEpsilon)) {
        v.z = c.z;
        onPoint = true;
        break;
      }
      weighted += c.z / d;
      weights += 1 / d;
    }
    if (!onPoint && weights != 0) v.z = weighted / weights;
  }
  kwForgetSolidIndex(shell);
  kwComputeBounds(&shell->bounds, shell->coordinates);
  kwUpdateFacePlanes(shell);
  return shell;
}

namespace {

using SolidPtr = std::unique_ptr<Solid, SolidDeleter>;

// a op b with both operands freed; null when either is missing.
Solid* combine(Solid* (*op)(const Solid*, const Solid*), Solid* a, Solid* b) {
  SolidPtr first(a), second(b);
  if (!first || !second) return nullptr;
  return op(first.get(), second.get());
}

}  // namespace

namespace {

// The upper half (z >= 0) of the sphere kwNewSphere(r, n, m) makes, written
// straight into a builder: the north pole, the rings above the equator
// plane and, for an odd m, the band that the plane z = 0 cuts in two (each
// meridian edge at its middle, each diagonal at the middle of its chord).
// `outline` runs counter-clockwise (seen from above) round the cut at z = 0.
struct Hemisphere {
  size_t pole = 0;
  std::vector<std::vector<size_t>> rings;  // rings[k - 1]: ring k, n vertices
  std::vector<size_t> outline;
  std::vector<size_t> middles, chords;     // odd m: the cut band's points
};

Hemisphere hemisphereVertices(SweepBuilder& b, double r, int n, int m) {
  Hemisphere h;
  h.pole = b.size();
  b.vertex(Vector{0, 0, r, 1});
  const int last = m / 2;  // the last ring at or above z = 0
  for (int k = 1; k <= last; ++k) {
    double phi = k * kwPi / m;
    // The equator of an even m lies in the cut plane exactly.
    double z = 2 * k == m ? 0 : r * std::cos(phi);
    std::vector<size_t> ring;
    for (int i = 0; i < n; ++i) {
      double t = 2 * kwPi * i / n;
      ring.push_back(b.size());
      b.vertex(Vector{r * std::sin(phi) * std::cos(t), r * std::sin(phi) * std::sin(t), z, 1});
    }
    h.rings.push_back(ring);
  }
  if (m % 2 == 0) {
    h.outline = h.rings.back();
    return h;
  }
  // Rings m/2 and m/2 + 1 mirror each other about z = 0, so the cut points are
  // the middles of the meridian edges and of the chords of the ring.
  const double rho = r * std::sin(last * kwPi / m);
  for (int i = 0; i < n; ++i) {
    double t = 2 * kwPi * i / n, u = 2 * kwPi * (i + 1) / n;
    h.middles.push_back(b.size());
    h.outline.push_back(b.size());
    b.vertex(Vector{rho * std::cos(t), rho * std::sin(t), 0, 1});
    h.chords.push_back(b.size());
    h.outline.push_back(b.size());
    b.vertex(Vector{rho * (std::cos(t) + std::cos(u)) / 2, rho * (std::sin(t) + std::sin(u)) / 2, 0, 1});
  }
  return h;
}

// The curved faces, wound as the sphere's (outwards), or reversed for the
// inside of a dome. False when a face was refused.
bool hemisphereFaces(SweepBuilder& b, const Hemisphere& h, int n, bool reversed) {
  bool all = true;
  auto face = [&](size_t a, size_t c, size_t d) { all = (reversed ? b.face(a, d, c) : b.face(a, c, d)) && all; };
  const std::vector<size_t>& first = h.rings.front();
  for (int i = 0; i < n; ++i) face(h.pole, first[i], first[(i + 1) % n]);
  for (size_t k = 0; k + 1 < h.rings.size(); ++k)
    for (int i = 0; i < n; ++i) {
      int j = (i + 1) % n;
      face(h.rings[k][i], h.rings[k + 1][i], h.rings[k + 1][j]);
      face(h.rings[k][i], h.rings[k + 1][j], h.rings[k][j]);
    }
  if (!h.middles.empty()) {
    const std::vector<size_t>& ring = h.rings.back();
    for (int i = 0; i < n; ++i) {
      int j = (i + 1) % n;
      face(ring[i], h.middles[i], h.chords[i]);
      face(ring[i], h.chords[i], h.middles[j]);
      face(ring[i], h.middles[j], ring[j]);
    }
  }
  return all;
}

}  // namespace

// Built directly rather than as the intersection of a sphere and a cylinder:
// the same solid (the cylinder's polygon circumscribes every ring of the
// sphere, so it only adds the flat base), without a boolean whose cost grows
// with the product of the two face counts.
Solid* kwNewHalfSphere(double r, long long meridians, long long parallels) {
  r = kwAtLeast(r, kwEpsilon);
  int n, m;
  kwClampResolutions(meridians, parallels, 1, 3, &n, &m);
  SweepBuilder b(KW_HALF_SPHERE);
  Hemisphere h = hemisphereVertices(b, r, n, m);
  size_t centre = b.size();
  b.vertex(Vector{0, 0, 0, 1});
  hemisphereFaces(b, h, n, false);
  const size_t count = h.outline.size();
  for (size_t l = 0; l < count; ++l) b.face(centre, h.outline[(l + 1) % count], h.outline[l]);
  return b.finish();
}

// The half sphere minus the sphere of radius r - t, built directly: the outer
// half sphere, the inner one turned inside out, and the flat ring between
// them at z = 0. Subtracting the spheres as solids compared every face of one
// with every face of the other (n^2 m^2 work: 4 minutes at 256 x 256); this is
// linear in the faces made. As with the subtraction, an inner sphere too
// small to keep any face (a thickness of r or more) leaves the half sphere,
// and one at least as large as the outer sphere leaves nothing.
Solid* kwNewDome(double r, double t, long long meridians, long long parallels) {
  r = kwAtLeast(r, kwEpsilon);
  const double inner = kwAtLeast(r - t, kwEpsilon);
  int n, m;
  kwClampResolutions(meridians, parallels, 2, 3, &n, &m);
  if (!(inner < r)) {
    Solid* nothing = kwNewSolid();
    if (nothing) nothing->kind = KW_DOME;
    return nothing;
  }
  SweepBuilder b(KW_DOME);
  Hemisphere outside = hemisphereVertices(b, r, n, m);
  Hemisphere hollow = hemisphereVertices(b, inner, n, m);
  hemisphereFaces(b, outside, n, false);
  if (!hemisphereFaces(b, hollow, n, true)) {
    Solid* half = kwNewHalfSphere(r, n, m);
    if (half) half->kind = KW_DOME;
    return half;
  }
  const size_t count = outside.outline.size();
  for (size_t l = 0; l < count; ++l) {
    size_t o0 = outside.outline[l], o1 = outside.outline[(l + 1) % count];
    size_t i0 = hollow.outline[l], i1 = hollow.outline[(l + 1) % count];
    b.face(o0, i0, i1);
    b.face(o0, i1, o1);
  }
  return b.finish();
}

Solid* kwNewHalfCylinder(double r, double length, long long n) {
  Solid* box = kwNewBox(2 * r, r, length, 0);
  if (box) kwTranslateSolid(box, -r, 0, 0);
  return combine(kwIntersectSolids, kwNewCylinder(length, r, n), box);
}

Solid* kwNewArch(double a, double b, double c, long long n) {
  // Non-finite sizes would poison the placement of the head.
  a = kwAtLeast(a, kwEpsilon);
  b = kwAtLeast(b, kwEpsilon);
  c = kwAtLeast(c, kwEpsilon);
  double g = a / 2;
  if (g >= b) {
    Solid* cylinder = kwNewCylinder(c, 1, n);
    if (cylinder) {
      kwScaleSolid(cylinder, g, g, 1);
      kwTranslateSolid(cylinder, g, b - g, 0);
    }
    return combine(kwIntersectSolids, cylinder, kwNewBox(a, b, c, 0));
  }
  Solid* head = kwNewHalfCylinder(g, c, n);
  if (head) kwTranslateSolid(head, g, b - g, 0);
  return combine(kwUnionSolids, head, kwNewBox(a, b - g, c, 0));
}
