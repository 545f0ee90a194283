// Primitive solid builders (see primitive.h). Each builder writes its vertices
// in a fixed order and its faces from fixed tables or ring loops, so that the
// vertex and face indexes of a solid are predictable for its callers.
#include "geometry/primitive.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"

namespace {

// A solid under construction: vertices by index, appended without search.
struct Builder {
  Solid* solid = nullptr;
  std::vector<Coordinate*> v;
  // Once set, this stays set: later vertex() and face() calls do nothing and finish() returns
  // null. A builder can therefore run straight through and leave the one memory check to finish().
  bool failed = false;

  explicit Builder(int32_t kind) {
    solid = kwNewSolid();
    if (solid) solid->kind = kind;
    failed = !solid;
  }
  void vertex(double x, double y, double z) {
    if (failed) return;
    Coordinate* c = kwNewCoordinate();
    if (!c || !mmAppendItem(solid->coordinates, c)) {
      // The list does not hold c when the append fails, so c has to be freed here rather than with
      // the solid.
      kwFreeCoordinate(c);
      failed = true;
      return;
    }
    c->position = Vector{x, y, z, 1};
    // Keeps v in step with the solid's coordinate list, so the n-th call to vertex() is index n in
    // face(), counted from 0.
    v.push_back(c);
  }
  void face(size_t a, size_t b, size_t c) {
    // After a failure v is shorter than the face tables expect, so the flag must be tested before
    // v is indexed. The order a, b, c sets which side is outside: counter-clockwise as seen from
    // there.
    if (!failed) kwAddFace(solid, v[a], v[b], v[c]);
  }
  // Computes the bounds and hands the solid over; null when memory ran out.
  Solid* finish() {
    if (failed) {
      kwFreeSolid(solid);
      return nullptr;
    }
    kwComputeBounds(&solid->bounds, solid->coordinates);
    return solid;
  }
};

double radians(double degrees) { return degrees * kwPi / 180; }

// Faces of a prism whose section (profile points P0..Pk in x-y) is extruded
// along z from 0 (back) to d (front): vertex 0 the front centre, 1 the back
// centre, then Fk = (Pk, d) at 2 + 2k and Kk = (Pk, 0) at 3 + 2k.
void profileVertices(Builder& b, const std::vector<Vector>& profile, double d) {
  // Both centres sit at x = y = 0, so the profile must be laid out around the origin for the fans
  // in profileFaces to cover the section. Vertices that a caller adds afterwards start at 2 + 2 *
  // profile.size().
  b.vertex(0, 0, d);
  b.vertex(0, 0, 0);
  for (const Vector& p : profile) {
    b.vertex(p.x, p.y, d);
    b.vertex(p.x, p.y, 0);
  }
}
void profileFaces(Builder& b, size_t points) {
  // Adds the front fan, the back fan and two side triangles per profile step. The profile must run
  // counter-clockwise seen from +z for these to face outwards. It is not closed from its last
  // point to its first: the caller adds whatever faces lie there. Writing the test as k + 1 <
  // points avoids an unsigned underflow for an empty profile.
  for (size_t k = 0; k + 1 < points; ++k) {
    size_t f = 2 + 2 * k, kb = 3 + 2 * k, f1 = f + 2, k1 = kb + 2;
    b.face(0, f, f1);
    b.face(1, k1, kb);
    b.face(f, kb, f1);
    b.face(kb, k1, f1);
  }
}

// Truncated cone about z, or a sector of it: vertex 0 the top centre, 1 the
// bottom centre, then per ray i the top vertex at 2 + 2i and the bottom one at
// 3 + 2i. The cylinder is the full turn with equal radii.
Solid* frustum(int32_t kind, double bottom, double top, double h, double angle, long long count) {
  bottom = kwAtLeast(bottom, kwEpsilon);
  top = kwAtLeast(top, kwEpsilon);
  h = kwAtLeast(h, kwEpsilon);
  // Zero, negative and NaN angles fail the inner test as well, so they give a full turn just like
  // 2 pi and above.
  const bool full = !(angle > 0 && angle < 2 * kwPi);
  if (full) angle = 2 * kwPi;
  int n = kwClampResolution(count);
  const int ring = full ? n : n + 1;  // an open sector needs both end rays
  Builder b(kind);
  b.vertex(0, 0, h);  // 0 top centre
  b.vertex(0, 0, 0);  // 1 bottom centre
  for (int i = 0; i < ring; ++i) {
    // In an open sector the last ray has i = n, which gives the opening angle itself. A full turn
    // stops at n - 1, since ray n would repeat ray 0.
    double t = angle * i / n;
    b.vertex(top * std::cos(t), top * std::sin(t), h);           // 2 + 2i
    b.vertex(bottom * std::cos(t), bottom * std::sin(t), 0);     // 3 + 2i
  }
  for (int i = 0; i < n; ++i) {
    // A full turn joins the last ray back to ray 0. An open sector has a separate ray n, so its
    // index must not wrap.
    int j = full ? (i + 1) % n : i + 1;
    size_t ti = 2 + 2 * i, bi = 3 + 2 * i, tj = 2 + 2 * j, bj = 3 + 2 * j;
    b.face(0, ti, tj);
    b.face(1, bj, bi);
    b.face(ti, bi, tj);
    b.face(bi, bj, tj);
  }
  if (!full) {
    const size_t t0 = 2, b0 = 3, tn = 2 + 2 * n, bn = 3 + 2 * n;
    // Without these four triangles an open sector would have two holes, from the axis (0, 1) to
    // its first and last rays. The two sides face opposite ways round, hence the mirrored vertex
    // order.
    b.face(0, 1, b0);  // the radial side at angle 0
    b.face(0, b0, t0);
    b.face(0, tn, bn);  // the radial side at the opening angle
    b.face(0, bn, 1);
  }
  return b.finish();
}

}  // namespace

int kwClampResolution(long long n, int floor) {
  if (n < floor) return floor;
  if (n > KW_MAX_RESOLUTION) return KW_MAX_RESOLUTION;
  // The cast comes after both comparisons, which are made in long long, so a count beyond the int
  // range is clamped instead of wrapping.
  return static_cast<int>(n);
}

void kwClampResolutions(long long n, long long m, long long facesPerCell, int floor, int* outN, int* outM) {
  long long a = kwClampResolution(n, floor), b = kwClampResolution(m, floor);
  if (facesPerCell < 1) facesPerCell = 1;
  // How many times over the limit the two clamped counts are. For 1024 by 1024 with 2 faces per
  // cell this is 2097152 / 524288 = 4.
  const double over = static_cast<double>(facesPerCell) * a * b / KW_MAX_FACES;
  if (over > 1) {
    // Both counts are divided, so each takes the square root of the excess: with over = 4 both are
    // halved, and 1024 by 1024 becomes 512 by 512, exactly KW_MAX_FACES at 2 faces per cell.
    const double shrink = std::sqrt(over);
    a = std::max<long long>(floor, static_cast<long long>(a / shrink));
    b = std::max<long long>(floor, static_cast<long long>(b / shrink));
    // Rounding (or a floor) may leave it just over: take from the larger.
    while (facesPerCell * a * b > KW_MAX_FACES && (a > floor || b > floor)) {
      // Lowering the larger count changes the proportions least. The loop ends at the latest when
      // both counts reach the floor, even if the product is then still above the limit.
      if (a >= b && a > floor)
        --a;
      else
        --b;
    }
  }
  *outN = static_cast<int>(a);
  *outM = static_cast<int>(b);
}

// The comparison is false for NaN, which selects the floor. std::max(x, floor) would return the
// NaN instead.
double kwAtLeast(double x, double floor) { return x >= floor ? x : floor; }

Solid* kwNewBox(double l, double w, double h, double o) {
  l = kwAtLeast(l, kwEpsilon);
  w = kwAtLeast(w, kwEpsilon);
  h = kwAtLeast(h, kwEpsilon);
  Builder b(KW_BOX);
  b.vertex(0, 0, 0);
  b.vertex(l, 0, 0);
  b.vertex(l, w, 0);
  b.vertex(0, w, 0);
  b.vertex(o, 0, h);
  b.vertex(o + l, 0, h);
  b.vertex(o + l, w, h);
  b.vertex(o, w, h);
  // Corners 0 to 3 are the bottom and i + 4 is the top corner over i, moved by o. The triangles
  // fan out from the opposite corners 0 and 6, three sides each.
  static const int faces[12][3] = {{0, 3, 2}, {0, 2, 1}, {0, 1, 5}, {0, 5, 4},
                                   {0, 4, 7}, {0, 7, 3}, {6, 7, 4}, {6, 4, 5},
                                   {6, 5, 1}, {6, 1, 2}, {6, 2, 3}, {6, 3, 7}};
  for (const auto& f : faces) b.face(f[0], f[1], f[2]);
  return b.finish();
}

Solid* kwNewPrism(double l, double w, double h, double o) {
  l = kwAtLeast(l, kwEpsilon);
  w = kwAtLeast(w, kwEpsilon);
  h = kwAtLeast(h, kwEpsilon);
  Builder b(KW_PRISM);
  b.vertex(0, 0, 0);
  b.vertex(l, 0, 0);
  b.vertex(o, 0, h);
  b.vertex(0, w, 0);
  b.vertex(l, w, 0);
  b.vertex(o, w, h);
  // Corners 0, 1, 2 are the section at y = 0, and i + 3 is corner i at y = w. The first two faces
  // are the ends, then come two triangles for each of the three sides.
  static const int faces[8][3] = {{0, 1, 2}, {3, 5, 4}, {1, 4, 5}, {1, 5, 2},
                                  {0, 2, 5}, {0, 5, 3}, {0, 3, 4}, {0, 4, 1}};
  for (const auto& f : faces) b.face(f[0], f[1], f[2]);
  return b.finish();
}

Solid* kwNewOctahedron(double s) {
  s = kwAtLeast(s, kwEpsilon);
  Builder b(KW_OCTAHEDRON);
  b.vertex(0, 0, s);
  b.vertex(0, 0, -s);
  b.vertex(s, 0, 0);
  b.vertex(0, s, 0);
  b.vertex(-s, 0, 0);
  b.vertex(0, -s, 0);
  // Vertices 2 to 5 run counter-clockwise round the equator. Each pair of faces shares one equator
  // edge, taken in opposite directions so that the upper and the lower one both face outwards.
  static const int faces[8][3] = {{0, 2, 3}, {1, 3, 2}, {0, 3, 4}, {1, 4, 3},
                                  {0, 4, 5}, {1, 5, 4}, {0, 5, 2}, {1, 2, 5}};
  for (const auto& f : faces) b.face(f[0], f[1], f[2]);
  return b.finish();
}

Solid* kwNewTetrahedron(double s) {
  s = kwAtLeast(s, kwEpsilon);
  // The latitude of the three lower vertices. Its sine is about -1/3, so they lie near z = -s / 3,
  // at distance s from the origin like the top vertex.
  const double e = radians(-19.471220333);
  Builder b(KW_TETRAHEDRON);
  b.vertex(0, 0, s);
  for (int i = 0; i < 3; ++i) {
    double a = radians(120.0 * i);
    b.vertex(s * std::cos(e) * std::cos(a), s * std::cos(e) * std::sin(a), s * std::sin(e));
  }
  b.face(0, 1, 2);
  b.face(0, 2, 3);
  b.face(0, 3, 1);
  b.face(1, 3, 2);
  return b.finish();
}

Solid* kwNewArrow(double w, double d, double h, double angle) {
  // Rise of the gable over half the width: w = 4 at 45 degrees gives k = 2.
  double k = std::tan(radians(std::fabs(angle))) * w / 2;
  // Also catches NaN and the infinite slope of 90 degrees.
  if (!(k <= h - kwEpsilon)) k = h - kwEpsilon;
  // Height at which the roof starts. With h = 5 and k = 2 the walls are 3 high; a roof too steep
  // for h leaves walls of about kwEpsilon.
  double s = h - k;
  Builder b(KW_ARROW);
  b.vertex(0, 0, 0);
  b.vertex(w, 0, 0);
  b.vertex(0, d, 0);
  b.vertex(w, d, 0);
  b.vertex(0, 0, s);
  b.vertex(w, 0, s);
  b.vertex(0, d, s);
  b.vertex(w, d, s);
  b.vertex(w / 2, 0, h);
  b.vertex(w / 2, d, h);
  static const int faces[16][3] = {{0, 2, 3}, {0, 3, 1}, {4, 8, 9}, {4, 9, 6},
                                   {4, 5, 8}, {5, 7, 9}, {5, 9, 8}, {7, 6, 9},
                                   {0, 1, 5}, {0, 5, 4}, {1, 3, 7}, {1, 7, 5},
                                   {3, 2, 6}, {3, 6, 7}, {2, 0, 4}, {2, 4, 6}};
  for (const auto& f : faces) b.face(f[0], f[1], f[2]);
  return b.finish();
}

Solid* kwNewCone(double h, double r, long long count) {
  h = kwAtLeast(h, kwEpsilon);
  r = kwAtLeast(r, kwEpsilon);
  int n = kwClampResolution(count);
  Builder b(KW_CONE);
  b.vertex(0, 0, h);
  b.vertex(0, 0, 0);
  for (int i = 0; i < n; ++i) {
    double t = 2 * kwPi * i / n;
    b.vertex(r * std::cos(t), r * std::sin(t), 0);
  }
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    b.face(0, 2 + i, 2 + j);
    b.face(1, 2 + j, 2 + i);
  }
  return b.finish();
}

Solid* kwNewCylinder(double h, double r, long long count) {
  return frustum(KW_CYLINDER, r, r, h, 2 * kwPi, count);
}

Solid* kwNewTube(double h, double outer, double t, long long count) {
  outer = kwAtLeast(outer, 2 * kwEpsilon);
  // Leaves a bore of at least about kwEpsilon in radius. A NaN thickness fails the test too and
  // becomes the thickest wall allowed. The outer radius has to be raised to 2 * kwEpsilon first,
  // so that both the wall and the bore have room.
  if (!(t <= outer - kwEpsilon)) t = outer - kwEpsilon;
  h = kwAtLeast(h, kwEpsilon);
  int n = kwClampResolution(count);
  double inner = outer - kwAtLeast(t, kwEpsilon);
  Builder b(KW_TUBE);
  for (int i = 0; i < n; ++i) {
    double a = 2 * kwPi * i / n, c = std::cos(a), s = std::sin(a);
    b.vertex(inner * c, inner * s, h);
    b.vertex(inner * c, inner * s, 0);
    b.vertex(outer * c, outer * s, h);
    b.vertex(outer * c, outer * s, 0);
  }
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    // Four vertices per ray, in the order they were added: inner top, inner bottom, outer top,
    // outer bottom. Each step round the ring gives eight triangles, two each for the top, the
    // outer wall, the bottom and the inner wall, which faces the axis.
    size_t iti = 4 * i, ibi = 4 * i + 1, oti = 4 * i + 2, obi = 4 * i + 3;
    size_t itj = 4 * j, ibj = 4 * j + 1, otj = 4 * j + 2, obj = 4 * j + 3;
    b.face(iti, oti, otj);
    b.face(iti, otj, itj);
    b.face(oti, obi, obj);
    b.face(oti, obj, otj);
    b.face(ibi, ibj, obj);
    b.face(ibi, obj, obi);
    b.face(iti, itj, ibj);
    b.face(iti, ibj, ibi);
  }
  return b.finish();
}

Solid* kwNewSphere(double r, long long meridians, long long parallels) {
  r = kwAtLeast(r, kwEpsilon);
  int n, m;
  // The sphere has 2 n (m - 1) faces, so two per cell is a slight overestimate and the limit
  // holds. The floor of 3 leaves at least two rings between the poles.
  kwClampResolutions(meridians, parallels, 2, 3, &n, &m);
  Builder b(KW_SPHERE);
  b.vertex(0, 0, r);
  for (int k = 1; k < m; ++k) {
    double phi = k * kwPi / m;
    for (int i = 0; i < n; ++i) {
      double t = 2 * kwPi * i / n;
      b.vertex(r * std::sin(phi) * std::cos(t), r * std::sin(phi) * std::sin(t), r * std::cos(phi));
    }
  }
  b.vertex(0, 0, -r);
  // Ring k runs from 1 to m - 1, after the north pole at index 0. With n = 4 and m = 3 the rings
  // are 1 to 4 and 5 to 8, and the south pole is 9.
  auto ring = [n](int k, int i) { return static_cast<size_t>(1 + (k - 1) * n + i); };
  const size_t south = static_cast<size_t>((m - 1) * n + 1);
  for (int i = 0; i < n; ++i) b.face(0, ring(1, i), ring(1, (i + 1) % n));
  for (int k = 1; k <= m - 2; ++k) {
    for (int i = 0; i < n; ++i) {
      int j = (i + 1) % n;
      b.face(ring(k, i), ring(k + 1, i), ring(k + 1, j));
      b.face(ring(k, i), ring(k + 1, j), ring(k, j));
    }
  }
  for (int i = n - 2; i >= 0; --i) b.face(south, ring(m - 1, i + 1), ring(m - 1, i));
  b.face(south, ring(m - 1, 0), ring(m - 1, n - 1));
  return b.finish();
}

Solid* kwNewOgive(double d, double s, long long count) {
  d = kwAtLeast(d, kwEpsilon);
  s = kwAtLeast(s, kwEpsilon);
  int n = kwClampResolution(count);
  // Each side of the arch is a 60 degree arc of radius s centred on the opposite foot. The right
  // arc is centred at (-s / 2, 0) and runs from 0 to 60 degrees, the left one at (s / 2, 0) from
  // 120 to 180, and they meet at x = 0.
  const double alpha = radians(60.0) / n;
  std::vector<Vector> profile;
  profile.push_back({s / 2, 0, 0, 1});
  for (int l = 1; l < n; ++l) profile.push_back({s * std::cos(l * alpha) - s / 2, s * std::sin(l * alpha), 0, 1});
  profile.push_back({s * std::cos(radians(60.0)) - s / 2, s * std::sin(radians(60.0)), 0, 1});
  for (int l = 1; l < n; ++l) {
    double a = l * alpha + radians(120.0);
    profile.push_back({s * std::cos(a) + s / 2, s * std::sin(a), 0, 1});
  }
  profile.push_back({-s / 2, 0, 0, 1});
  Builder b(KW_OGIVE);
  profileVertices(b, profile, d);
  profileFaces(b, profile.size());
  // The profile has 2n + 1 points, so its last one is number 2n, and fl and kl are its front and
  // back vertices.
  const size_t f0 = 2, k0 = 3, fl = 2 + 2 * (2 * n), kl = fl + 1;
  // The two centres lie on the line between the feet, so the flat underside is closed by four
  // triangles meeting at the edge 0-1.
  b.face(0, 1, f0);
  b.face(f0, 1, k0);
  b.face(0, fl, 1);
  b.face(1, fl, kl);
  return b.finish();
}

Solid* kwNewVault(double s, double d, double h, long long count) {
  s = kwAtLeast(s, 2 * kwEpsilon);
  d = kwAtLeast(d, kwEpsilon);
  h = kwAtLeast(h, s + kwEpsilon);
  int n = kwClampResolution(count);
  std::vector<Vector> profile;
  profile.push_back({s / 2, 0, 0, 1});
  for (int k = 1; k <= n; ++k) {
    double a = k * kwPi / n;
    profile.push_back({s / 2 * std::cos(a), s / 2 * std::sin(a), 0, 1});
  }
  // Depth of the walls below the springing line, which is y = 0 while the section is built. The
  // floor on h above keeps it larger than s / 2.
  const double c = h - s / 2;
  Builder b(KW_VAULT);
  profileVertices(b, profile, d);
  // These four corners must follow profileVertices directly: the profile has n + 1 points, so they
  // land at 2n + 4 to 2n + 7, as fr to kl below expect.
  b.vertex(s / 2, -c, d);
  b.vertex(s / 2, -c, 0);
  b.vertex(-s / 2, -c, d);
  b.vertex(-s / 2, -c, 0);
  profileFaces(b, profile.size());
  const size_t f0 = 2, k0 = 3, fn = 2 + 2 * n, kn = fn + 1;
  const size_t fr = 2 * n + 4, kr = fr + 1, fl = fr + 2, kl = fr + 3;
  const size_t faces[12][3] = {{0, fn, fl},  {0, fl, fr},  {0, fr, f0},  {fn, kn, kl},
                               {fn, kl, fl}, {fr, fl, kl}, {fr, kl, kr}, {f0, fr, kr},
                               {f0, kr, k0}, {1, k0, kr},  {1, kr, kl},  {1, kl, kn}};
  for (const auto& f : faces) b.face(f[0], f[1], f[2]);
  Solid* solid = b.finish();
  if (!solid) return nullptr;
  Matrix m, step;
  // The steps apply in the order they are multiplied. With s = 2 and h = 3 the section spans y -2
  // to 1, and the first shift makes that 0 to 3. The quarter turn about x then stands it upright
  // but leaves the depth at y -d to 0, which the last shift moves to 0 to d.
  kwTranslationMatrix(&m, s / 2, h - s / 2, 0);
  kwRotationMatrix(&step, kwPi / 2, 0, 0);
  kwMultiplyMatrices(&m, &m, &step);
  kwTranslationMatrix(&step, 0, d, 0);
  kwMultiplyMatrices(&m, &m, &step);
  kwTransformSolid(solid, &m);
  return solid;
}

Solid* kwNewCylinderBetween(const Vector* from, const Vector* to, double r, long long n) {
  Vector v;
  kwSubtractVectors(&v, to, from);
  Solid* solid = kwNewCylinder(kwVectorLength(&v), r, n);
  if (!solid) return nullptr;
  // The cylinder is built from the origin along +z, so it is tilted by the zenith and swung by the
  // azimuth while its base centre is still at the origin. Translating first would swing it away
  // from `from`.
  kwRotateSolid(solid, 0, kwDirectionAngle(&v, 3), kwDirectionAngle(&v, 1));
  kwTranslateSolid(solid, from->x, from->y, from->z);
  return solid;
}

Solid* kwNewPrismThroughPoints(const Vector* a, const Vector* b, const Vector* c, double size) {
  Vector v;
  kwSubtractVectors(&v, b, a);
  const double length = kwVectorLength(&v);
  const double azimuth = kwDirectionAngle(&v, 1);
  const double zenith = kwDirectionAngle(&v, 3);
  // M turns v onto +x: about z by -azimuth, then about y by 90 degrees - zenith.
  Matrix m, step;
  // This frame is only for measuring the triangle and finding the roll. It has no translation, so
  // ta is generally not at the origin.
  kwRotationMatrix(&m, 0, 0, -azimuth);
  kwRotationMatrix(&step, 0, kwPi / 2 - zenith, 0);
  kwMultiplyMatrices(&m, &m, &step);
  Vector ta = *a, tb = *b, tc = *c;
  kwTransformVector(&ta, &m);
  kwTransformVector(&tb, &m);
  kwTransformVector(&tc, &m);
  Vector normal, foot;
  kwTriangleNormal(&normal, &ta, &tb, &tc);
  Line line;
  line.point = ta;
  kwSubtractVectors(&line.direction, &tb, &ta);
  double along = 0;
  kwProjectOnLine(&line, &tc, &foot, &along);
  const double height = kwDistance(&tc, &foot);
  const Vector up{0, 1, 0, 1};
  double roll = kwDirectionAngle(&normal, 3);
  // The zenith of the normal carries no sign, so its y direction decides which way to roll about
  // x. A normal along +y has zenith 90 degrees and needs a roll of -90 to bring +z onto it.
  if (!(kwAngleBetween(&up, &normal) > kwPi / 2)) roll = -roll;
  Solid* solid = kwNewPrism(length, size, height, along);
  if (!solid) return nullptr;
  kwRotateSolid(solid, -kwPi / 2, 0, 0);
  // The turn before this leaves the section in the x-y plane and the length at z from -size to 0.
  // The shift brings it to 0 to size, using the same floor that kwNewPrism applied to its width.
  kwTranslateSolid(solid, 0, 0, kwAtLeast(size, kwEpsilon));
  // Rolls the section about the edge a-b, then undoes M: the y and z angles are those used above
  // with their signs reversed. The edge still starts at the origin here, so the translation to a
  // must come last.
  kwRotateSolid(solid, roll, zenith - kwPi / 2, azimuth);
  kwTranslateSolid(solid, a->x, a->y, a->z);
  return solid;
}

Solid* kwNewFrustumSector(double bottom, double top, double h, double angle, long long count) {
  return frustum(KW_FRUSTUM_SECTOR, bottom, top, h, angle, count);
}

Solid* kwNewGeodesicSphere(double radius, long long count) {
  radius = kwAtLeast(radius, kwEpsilon);
  // Each subdivision multiplies the faces by four: beyond 7 a sphere has
  // hundreds of thousands of faces, so the count stops there.
  const int n = count < 0 ? 0 : (count > 7 ? 7 : static_cast<int>(count));
  Solid* unit = kwNewTetrahedron(1);
  if (!unit) return nullptr;
  for (int level = 0; level < n && unit; ++level) {
    Solid* next = kwNewSolid();
    // Running out of memory here keeps the last complete level, so the result is a coarser sphere
    // rather than null.
    if (!next) break;
    for (ListNode* node = unit->faces->first; node; node = node->next) {
      const Face* f = static_cast<const Face*>(node->item);
      Vector p[3], mid[3];
      for (int i = 0; i < 3; ++i) p[i] = f->vertices[i]->position;
      for (int i = 0; i < 3; ++i) {
        kwInterpolateVectors(&mid[i], &p[i], &p[(i + 1) % 3], 0.5);
        // Pushes the midpoint of the edge out to the unit sphere. The radius is applied once,
        // after the last level.
        kwNormaliseVector(&mid[i], &mid[i]);
        mid[i].w = 1;
      }
      Coordinate* c[6];
      for (int i = 0; i < 3; ++i) c[i] = kwAddCoordinate(next, &p[i], 0);
      for (int i = 0; i < 3; ++i) c[3 + i] = kwAddCoordinate(next, &mid[i], 0);
      // mid[i] lies between corners i and i + 1, so c[3], c[4] and c[5] are the midpoints of 0-1,
      // 1-2 and 2-0. Three corner triangles and the middle one keep the winding of the face they
      // replace.
      kwAddFace(next, c[0], c[3], c[5]);
      kwAddFace(next, c[3], c[1], c[4]);
      kwAddFace(next, c[5], c[4], c[2]);
      kwAddFace(next, c[3], c[4], c[5]);
    }
    kwFreeSolid(unit);
    unit = next;
  }
  unit->kind = KW_GEODESIC_SPHERE;
  Matrix scale;
  kwScaleMatrix(&scale, radius, radius, radius);
  kwTransformSolid(unit, &scale);
  // Procedural textures map points through `inverse`; the identity makes them see the sphere at
  // its final size instead of at unit radius.
  kwIdentityMatrix(&unit->inverse);
  return unit;
}
