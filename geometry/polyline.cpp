// Polylines: records, measures, planar tests, splitting and sampled curves.
// See polyline.h. Vertices are walked through their list nodes (or gathered
// into a vector once) rather than by index, so every measure is linear.
#include "geometry/polyline.h"

#include <cmath>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/primitive.h"

namespace {

// Creates, measures, tests, splits and samples polylines whose vertices are Coordinate records
// owned by a list. Most functions first gather borrowed vertex pointers with vertices() and then
// walk segments, where open == 0 adds the side from the last vertex back to the first. The
// crossing tests and the splitter share segmentsCross, so they agree on tolerances. Curves are
// built from kwQuadraticCurve or Catmull-Rom samples; patches are lists of such curves, which the
// offset and shrink functions sample, index as a grid and turn into new geometry. Results belong
// to the caller.
constexpr double kEnd = 1.0000000001;  // sampling bound that keeps t = 1 despite rounding

// The vertices of a polyline in order.
std::vector<Coordinate*> vertices(const Polyline* polyline) {
  // The pointers still belong to the polyline's list, so the vector must not be used after that
  // list is freed. A null polyline or one without a list gives an empty vector.
  std::vector<Coordinate*> out;
  if (!polyline || !polyline->coordinates) return out;
  out.reserve(polyline->coordinates->count);
  for (ListNode* node = polyline->coordinates->first; node; node = node->next)
    out.push_back(static_cast<Coordinate*>(node->item));
  return out;
}

// The segment from a to b as a Line whose direction is the whole segment.
Line segmentLine(const Vector& a, const Vector& b) {
  Line line;
  line.point = a;
  kwSubtractVectors(&line.direction, &b, &a);
  line.direction.w = 1;
  return line;
}

// The segments of a polyline: (i, i + 1), then the closing one when `closed`.
template <class F>
void forEachSegment(const std::vector<Coordinate*>& v, bool closed, F f) {
  size_t n = v.size();
  if (n < 2) return;
  for (size_t i = 0; i + 1 < n; ++i) f(v[i], v[i + 1]);
  // With two vertices a closed polyline yields the same segment there and back, so two points 3
  // apart have a closed length of 6.
  if (closed) f(v[n - 1], v[0]);
}

// The two segments cross: each meets the other's line within its own length.
// The crossing on a and the distances along a and along b are returned. The
// ends are taken with a margin of kwEpsilon: a crossing at a shared vertex
// computes to just beyond the end of both segments that meet there about half
// the time, and would then be missed by both.
bool segmentsCross(const Line& a, const Line& b, Vector* at, double* alongA, double* alongB) {
  Vector point;
  double along1 = 0, along2 = 0;
  // Both lines are intersected in turn because each call gives the distance along its first
  // argument only. The outputs are written only once both distances have passed, so a false result
  // leaves them untouched.
  if (kwIntersectLines(&a, &b, &point, &along1, nullptr) == 0) return false;
  if (kwIntersectLines(&b, &a, nullptr, &along2, nullptr) == 0) return false;
  if (along1 < -kwEpsilon || along1 > kwVectorLength(&a.direction) + kwEpsilon) return false;
  if (along2 < -kwEpsilon || along2 > kwVectorLength(&b.direction) + kwEpsilon) return false;
  if (at) *at = point;
  if (alongA) *alongA = along1;
  if (alongB) *alongB = along2;
  return true;
}

void freeList(List* list) {
  if (list) mmFreeList(list);
}

}  // namespace

// ---- Records -------------------------------------------------------------------

Polyline* kwNewPolyline() {
  Polyline* polyline = mmNew<Polyline>();
  if (!polyline) return nullptr;
  // The list gets kwFreeCoordinate as its free function and so owns the vertices. A new polyline
  // starts open; callers that want the closing side must set open to 0.
  polyline->coordinates = mmNewList(kwCompareCoordinates, kwFreeCoordinate);
  if (!polyline->coordinates) {
    mmDelete(polyline);
    return nullptr;
  }
  polyline->open = 1;
  return polyline;
}

// Takes void* so that it can serve as the free function of a list of polylines, as the patch
// functions use it. Null is accepted, which lets them free rows that failed to allocate.
void kwFreePolyline(void* item) {
  Polyline* polyline = static_cast<Polyline*>(item);
  if (!polyline) return;
  freeList(polyline->coordinates);
  mmDelete(polyline);
}

Coordinate* kwAppendPolylinePoint(Polyline* polyline, const Vector* point) {
  Coordinate* coordinate = kwNewCoordinate();
  if (!coordinate) return nullptr;
  coordinate->position = *point;
  // Until the append succeeds the list does not own the coordinate, so it has to be freed here on
  // failure.
  if (!mmAppendItem(polyline->coordinates, coordinate)) {
    kwFreeCoordinate(coordinate);
    return nullptr;
  }
  return coordinate;
}

// Copies the open flag and the vertex positions only; a status set by kwSplitPolyline is not
// carried over. The result is a full copy or null, since a partial one is freed.
Polyline* kwCopyPolyline(const Polyline* polyline) {
  Polyline* copy = kwNewPolyline();
  if (!copy) return nullptr;
  copy->open = polyline->open;
  for (Coordinate* v : vertices(polyline)) {
    if (!kwAppendPolylinePoint(copy, &v->position)) {
      kwFreePolyline(copy);
      return nullptr;
    }
  }
  return copy;
}

// ---- Measures -------------------------------------------------------------------

double kwPolylineLength(const Polyline* polyline) {
  double length = 0;
  forEachSegment(vertices(polyline), polyline->open == 0,
                 [&](Coordinate* a, Coordinate* b) { length += kwDistance(&a->position, &b->position); });
  return length;
}

// Shoelace sum over x and y, with i = 0 pairing the last vertex with the first, so the outline is
// taken as closed whatever its open flag says. The sign gives the direction: the square (0,0),
// (2,0), (2,2), (0,2) sums to 0 + 0 + 4 + 4 = 8 and returns 4, and the reverse order returns -4.
double kwPolygonArea(const Polyline* polyline) {
  std::vector<Coordinate*> v = vertices(polyline);
  size_t n = v.size();
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vector& p = v[(i + n - 1) % n]->position;
    const Vector& q = v[i]->position;
    sum += p.x * q.y - q.x * p.y;
  }
  return sum / 2;
}

// A closed polyline gives the centroid of its area, an open one the point halfway along its
// length. An empty polyline or a closed one of zero area leaves out unchanged, so callers should
// set it beforehand.
void kwPolylineCentre(Vector* out, const Polyline* polyline) {
  std::vector<Coordinate*> v = vertices(polyline);
  size_t n = v.size();
  if (n == 0) return;
  if (polyline->open == 0) {
    // Two vertices enclose no area, and the centroid formula would stop at a == 0, so the midpoint
    // is used.
    if (n == 2) {
      kwInterpolateVectors(out, &v[0]->position, &v[1]->position, 0.5);
      return;
    }
    double a = 0, sx = 0, sy = 0;
    for (size_t i = 0; i < n; ++i) {
      const Vector& p = v[(i + n - 1) % n]->position;
      const Vector& q = v[i]->position;
      double c = p.x * q.y - q.x * p.y;
      a += c;
      sx += (q.x + p.x) * c;
      sy += (p.y + q.y) * c;
    }
    if (a == 0) return;
    // Here a is twice the signed area, so 3 * a is the usual six times the area; the sign cancels,
    // and the direction of the outline does not matter. For the 2 by 2 square at the origin sx is
    // 24 and a is 8, giving x = 1. Only x and y are written.
    out->x = sx / (3 * a);
    out->y = sy / (3 * a);
    return;
  }
  // Open: walk half the length from the first vertex.
  double remaining = kwPolylineLength(polyline) / 2;
  // With vertices at x = 0, 1 and 4 the half length is 2: the first segment uses up 1, and the
  // remaining 1 of 3 in the second gives x = 2. A single vertex skips the loop and is returned by
  // the final assignment, which also catches a remainder left by rounding.
  for (size_t i = 0; i + 1 < n; ++i) {
    double length = kwDistance(&v[i]->position, &v[i + 1]->position);
    if (remaining <= length) {
      if (remaining == length) {
        *out = v[i + 1]->position;
      } else {
        kwInterpolateVectors(out, &v[i]->position, &v[i + 1]->position,
                             length > 0 ? remaining / length : 0);
      }
      return;
    }
    remaining -= length;
  }
  *out = v[n - 1]->position;
}

// ---- Planar tests ---------------------------------------------------------------

int kwPointInPolygon(const Polyline* polygon, const Vector* point) {
  // Returns 1 for inside, 2 for outside or an empty polygon, and 3 for a point on the outline. It
  // counts the sides crossed by a ray to the right and by one to the left, and always includes the
  // closing side.
  std::vector<Coordinate*> v = vertices(polygon);
  size_t n = v.size();
  if (n == 0) return 2;
  int right = 0, left = 0;
  double x = point->x, y = point->y;
  for (size_t i = 0; i < n; ++i) {
    const Vector& a = v[i]->position;
    const Vector& b = v[(i + 1) % n]->position;
    if (kwCompareVectors(&b, point) == 0) return 3;
    // The two tests treat a vertex level with the point in opposite ways: the right ray groups it
    // with the lower ends, the left ray with the upper ones. Either test being true implies a.y !=
    // b.y, so the division below cannot be by zero.
    bool rightStraddle = (y < a.y) != (y < b.y);
    bool leftStraddle = (a.y < y) != (b.y < y);
    if (rightStraddle || leftStraddle) {
      double cross = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (rightStraddle && x < cross) ++right;
      if (leftStraddle && cross < x) ++left;
    }
  }
  // Off the outline both counts have the same parity. For (1, 0) on the bottom side of the square
  // (0,0) to (2,2), the right ray counts the side x = 2 and the left ray counts nothing, so 1
  // against 0 reports the outline.
  if ((right % 2) != (left % 2)) return 3;
  return (right % 2) ? 1 : 2;
}

int kwPolylineSelfIntersects(const Polyline* polyline) {
  std::vector<Coordinate*> v = vertices(polyline);
  size_t n = v.size();
  if (n < 2) return 0;
  bool closed = polyline->open == 0;
  for (size_t k = 1; k < n; ++k) {
    Line first = segmentLine(v[k - 1]->position, v[k]->position);
    // Later segments j -> j + 1 for j >= k, then the closing one.
    size_t last = closed ? n : n - 1;
    for (size_t j = k; j < last; ++j) {
      Line second = segmentLine(v[j]->position, v[(j + 1) % n]->position);
      double along1 = 0, along2 = 0;
      // Consecutive segments meet at the start of the second, and the closing segment meets the
      // first at the start of the first. Ignoring crossings within kwEpsilon of either start keeps
      // these ordinary joints from counting as intersections.
      if (segmentsCross(first, second, nullptr, &along1, &along2) && along1 > kwEpsilon &&
          along2 > kwEpsilon)
        return 1;
    }
  }
  return 0;
}

int kwSegmentCrossesPolygon(const Polyline* polygon, const Line* segment) {
  std::vector<Coordinate*> v = vertices(polygon);
  if (v.empty()) return 0;
  Vector end;
  kwAddVectors(&end, &segment->point, &segment->direction);
  end.w = 1;
  // A segment lying wholly inside meets no side, so an end strictly inside decides at once. An end
  // on the outline (3) does not; the side tests below settle that case.
  if (kwPointInPolygon(polygon, &segment->point) == 1 || kwPointInPolygon(polygon, &end) == 1)
    return 1;
  bool crosses = false;
  forEachSegment(v, polygon->open == 0, [&](Coordinate* a, Coordinate* b) {
    // forEachSegment cannot be stopped from the callback, so the flag skips the work for the
    // remaining sides.
    if (crosses) return;
    Line side = segmentLine(a->position, b->position);
    crosses = segmentsCross(side, *segment, nullptr, nullptr, nullptr);
  });
  return crosses ? 1 : 0;
}

// Returns 2 when a is closed and a vertex of b lies strictly inside it, 1 when a segment of b
// reaches a in some other way, and 0 otherwise. The order of arguments matters: a large square a
// around b gives 2, while a small a inside b gives 0, because no vertex or side of b touches it.
int kwPolygonOverlap(const Polyline* a, const Polyline* b) {
  std::vector<Coordinate*> va = vertices(a);
  std::vector<Coordinate*> vb = vertices(b);
  if (va.empty() || vb.empty()) return 0;
  if (a->open == 0)
    for (Coordinate* p : vb)
      if (kwPointInPolygon(a, &p->position) == 1) return 2;
  bool crosses = false;
  forEachSegment(vb, b->open == 0, [&](Coordinate* p, Coordinate* q) {
    if (crosses) return;
    Line segment = segmentLine(p->position, q->position);
    crosses = kwSegmentCrossesPolygon(a, &segment) == 1;
  });
  return crosses ? 1 : 0;
}

// ---- Splitting ------------------------------------------------------------------

void kwSplitPolyline(Polyline* a, const Polyline* b) {
  // The nodes are recorded up front so that inserted points do not become starts of further sides.
  // This relies on insertion leaving the existing nodes in place.
  std::vector<ListNode*> nodes;  // a's vertices before the call
  for (ListNode* node = a->coordinates->first; node; node = node->next) nodes.push_back(node);
  std::vector<Coordinate*> vb = vertices(b);
  size_t n = nodes.size();
  if (n < 2 || vb.size() < 2) return;
  size_t segments = a->open == 0 ? n : n - 1;
  for (size_t s = 0; s < segments; ++s) {
    ListNode* startNode = nodes[s];
    Coordinate* start = static_cast<Coordinate*>(startNode->item);
    Coordinate* end = static_cast<Coordinate*>(nodes[(s + 1) % n]->item);
    Line side = segmentLine(start->position, end->position);
    double length = kwVectorLength(&side.direction);
    struct Cut {
      Coordinate* point;
      double distance;
    };
    std::vector<Cut> cuts;  // ordered by distance from the start
    forEachSegment(vb, b->open == 0, [&](Coordinate* p, Coordinate* q) {
      Line other = segmentLine(p->position, q->position);
      Vector at;
      double d = 0;
      if (!segmentsCross(side, other, &at, &d, nullptr)) return;
      // A crossing at an end of the side adds no vertex; the existing one found through the list's
      // comparison is marked with status 3 instead, the same mark that inserted points get.
      if (d < kwEpsilon || d > length - kwEpsilon) {
        Coordinate key;
        key.position = at;
        Coordinate* vertex = static_cast<Coordinate*>(mmFindItem(a->coordinates, &key));
        if (vertex) vertex->status = 3;
        return;
      }
      // Where a vertex of b lies on this side, both segments of b that meet there report the same
      // point; only the first is kept.
      for (const Cut& cut : cuts)
        if (kwCompareVectors(&cut.point->position, &at) == 0) return;
      Coordinate* point = kwNewCoordinate();
      if (!point) return;
      point->position = at;
      point->position.w = start->position.w;
      point->status = 3;
      size_t place = 0;
      while (place < cuts.size() && cuts[place].distance <= d) ++place;
      cuts.insert(cuts.begin() + static_cast<std::ptrdiff_t>(place), Cut{point, d});
    });
    // Insert after the start vertex, nearest first.
    uint32_t index = 0;
    // The position is counted afresh for each side because earlier insertions have shifted it.
    // With the start at index 2 and two cuts, the points go in at 3 and 4, which leaves them in
    // order of distance.
    for (ListNode* node = a->coordinates->first; node != startNode; node = node->next) ++index;
    for (size_t c = 0; c < cuts.size(); ++c) {
      if (!mmInsertItem(a->coordinates, cuts[c].point, index + 1 + static_cast<uint32_t>(c))) {
        // Points inserted so far belong to the list; this one and those after it do not and are
        // freed here. Only this side is abandoned, and the loop goes on with the next.
        for (size_t rest = c; rest < cuts.size(); ++rest) kwFreeCoordinate(cuts[rest].point);
        break;
      }
    }
  }
}

// ---- Sampled curves ----------------------------------------------------------

Polyline* kwQuadraticCurve(const Vector* a, const Vector* b, const Vector* c, long long n) {
  // Without c the result is a straight run of steps + 1 points from a to b. With c it is a curve
  // of 2 * steps + 1 points, from a through b to c.
  int steps = kwClampResolution(n, 1);
  Polyline* curve = kwNewPolyline();
  if (!curve) return nullptr;
  if (!c) {
    for (int i = 0; i <= steps; ++i) {
      Vector p;
      kwInterpolateVectors(&p, a, b, static_cast<double>(i) / steps);
      kwAppendPolylinePoint(curve, &p);
    }
    return curve;
  }
  // Control point: parameter 2 from the midpoint of a and c towards b.
  Vector middle, control;
  kwInterpolateVectors(&middle, a, c, 0.5);
  // Placing the control point at twice the way from the midpoint to b makes the curve pass through
  // b at t = 0.5. In one coordinate, a = 0, b = 3 and c = 4 give middle 2 and control 4; at t =
  // 0.5, p = 2 and q = 4, so r = 3.
  kwInterpolateVectors(&control, &middle, b, 2);
  for (int i = 0; i <= 2 * steps; ++i) {
    double t = static_cast<double>(i) / (2 * steps);
    if (t > kEnd) break;
    Vector p, q, r;
    kwInterpolateVectors(&p, a, &control, t);
    kwInterpolateVectors(&q, &control, c, t);
    kwInterpolateVectors(&r, &p, &q, t);
    kwAppendPolylinePoint(curve, &r);
  }
  return curve;
}

namespace {

// Point j of polyline i of a curve list (null when out of range).
const Vector* gridPoint(const std::vector<std::vector<Coordinate*>>& g, long i, long j) {
  // Indices are signed so that callers can ask for neighbours such as M + 1 or N - 1 without
  // checking the range; the null returned makes NormalSum skip that triangle.
  if (i < 0 || j < 0 || static_cast<size_t>(i) >= g.size() ||
      static_cast<size_t>(j) >= g[static_cast<size_t>(i)].size())
    return nullptr;
  return &g[static_cast<size_t>(i)][static_cast<size_t>(j)]->position;
}

// The first index selects the curve and the second the point on it. The entries point into the
// curves, so the list must outlive the grid.
std::vector<std::vector<Coordinate*>> grid(const List* curves) {
  std::vector<std::vector<Coordinate*>> g;
  for (ListNode* node = curves->first; node; node = node->next)
    g.push_back(vertices(static_cast<Polyline*>(node->item)));
  return g;
}

// Unit vector of the sum of the normals of the triangles (base, p, q); missing
// points (a patch too coarse for a neighbour) leave their triangle out.
struct NormalSum {
  Vector sum{0, 0, 0, 1};
  void add(const Vector* base, const Vector* p, const Vector* q) {
    if (!base || !p || !q) return;
    Vector normal;
    kwTriangleNormal(&normal, base, p, q);
    // A triangle whose normal is not finite would spoil the whole sum, so it is left out.
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z)) return;
    sum.x += normal.x;
    sum.y += normal.y;
    sum.z += normal.z;
  }
  Vector unit() const {
    Vector out;
    kwNormaliseVector(&out, &sum);
    out.w = 1;
    return out;
  }
};

}  // namespace

// Samples the rows p0..p2, p3..p5 and, if p6 is given, p6..p8 as curves, then joins equal
// positions of the rows by cross curves. With all points given, and n = 2 and m = 3 after
// clamping, this makes 5 curves of 7 points. If a row cannot be made the list comes back empty;
// null means the list itself failed.
List* kwPatchCurves(const Vector* p0, const Vector* p1, const Vector* p2, const Vector* p3,
                    const Vector* p4, const Vector* p5, const Vector* p6, const Vector* p7,
                    const Vector* p8, long long n, long long m) {
  List* result = mmNewList(mmCompareAddresses, kwFreePolyline);
  if (!result) return nullptr;
  if (p6) {
    Polyline* rows[3] = {kwQuadraticCurve(p0, p1, p2, n), kwQuadraticCurve(p3, p4, p5, n),
                         kwQuadraticCurve(p6, p7, p8, n)};
    if (rows[0] && rows[1] && rows[2]) {
      std::vector<Coordinate*> r0 = vertices(rows[0]), r1 = vertices(rows[1]),
                               r2 = vertices(rows[2]);
      for (size_t i = 0; i < r0.size() && i < r1.size() && i < r2.size(); ++i) {
        Polyline* curve =
            kwQuadraticCurve(&r0[i]->position, &r1[i]->position, &r2[i]->position, m);
        if (curve && !mmAppendItem(result, curve)) kwFreePolyline(curve);
      }
    }
    for (Polyline* row : rows) kwFreePolyline(row);
  } else {
    Polyline* rows[2] = {kwQuadraticCurve(p0, p1, p2, n), kwQuadraticCurve(p3, p4, p5, n)};
    if (rows[0] && rows[1]) {
      std::vector<Coordinate*> r0 = vertices(rows[0]), r1 = vertices(rows[1]);
      for (size_t i = 0; i < r0.size() && i < r1.size(); ++i) {
        Vector middle;
        // The midpoint as the middle point makes the cross curve a straight line but still gives
        // it 2 * m + 1 points. Passing a null third point would give m + 1 and break the grid
        // indices that kwOffsetPatch relies on.
        kwInterpolateVectors(&middle, &r0[i]->position, &r1[i]->position, 0.5);
        Polyline* curve = kwQuadraticCurve(&r0[i]->position, &middle, &r1[i]->position, m);
        if (curve && !mmAppendItem(result, curve)) kwFreePolyline(curve);
      }
    }
    for (Polyline* row : rows) kwFreePolyline(row);
  }
  return result;
}

// Moves only the control points, each along the normal of the sampled surface around it, and then
// samples a new patch through them.
List* kwOffsetPatch(const Vector* p0, const Vector* p1, const Vector* p2, const Vector* p3,
                    const Vector* p4, const Vector* p5, const Vector* p6, const Vector* p7,
                    const Vector* p8, long long n, long long m, double thickness) {
  // Written as a negated comparison so that NaN, like a negative or tiny thickness, falls back to
  // 1.
  if (!(thickness >= kwEpsilon)) thickness = 1;
  // Clamped before sampling because N and M below index the grid and must match the step counts
  // actually used.
  n = kwClampResolution(n, 1);
  m = kwClampResolution(m, 1);
  List* sample = kwPatchCurves(p0, p1, p2, p3, p4, p5, p6, p7, p8, n, m);
  if (!sample) return nullptr;
  std::vector<std::vector<Coordinate*>> g = grid(sample);
  auto G = [&](long i, long j) { return gridPoint(g, i, j); };
  long N = n, M = m;
  const Vector* points[9] = {p0, p1, p2, p3, p4, p5, p6, p7, p8};
  NormalSum normals[9];
  // In the grid, p1 sits at (N, 0), p2 at (2N, 0) and p4 at (N, M); without p6 the second row lies
  // at j = 2M instead of M. Every pair of neighbours is listed in the same turning sense around
  // its point, as p4 shows with (-1,0), (0,-1), (1,0), (0,1). Swapping one pair would make its
  // normal cancel the others.
  normals[0].add(p0, G(1, 1), G(0, 1));
  normals[1].add(p1, G(N + 1, 0), G(N, 1));
  normals[1].add(p1, G(N, 1), G(N - 1, 0));
  normals[2].add(p2, G(2 * N, 1), G(2 * N - 1, 0));
  if (p6) {
    normals[3].add(p3, G(0, M - 1), G(1, M));
    normals[3].add(p3, G(1, M), G(0, M + 1));
    normals[4].add(p4, G(N - 1, M), G(N, M - 1));
    normals[4].add(p4, G(N, M - 1), G(N + 1, M));
    normals[4].add(p4, G(N + 1, M), G(N, M + 1));
    normals[4].add(p4, G(N, M + 1), G(N - 1, M));
    normals[5].add(p5, G(2 * N - 1, M), G(2 * N, M - 1));
    normals[5].add(p5, G(2 * N, M + 1), G(2 * N - 1, M));
    normals[6].add(p6, G(0, 2 * M - 1), G(1, 2 * M));
    normals[7].add(p7, G(N - 1, 2 * M), G(N, 2 * M - 1));
    normals[7].add(p7, G(N, 2 * M - 1), G(N + 1, 2 * M));
    normals[8].add(p8, G(2 * N - 1, 2 * M - 1), G(2 * N, 2 * M - 1));
  } else {
    normals[3].add(p3, G(0, 2 * M - 1), G(1, 2 * M));
    normals[4].add(p4, G(N - 1, 2 * M), G(N, 2 * M - 1));
    normals[4].add(p4, G(N, 2 * M - 1), G(N + 1, 2 * M));
    normals[5].add(p5, G(2 * N - 1, 2 * M - 1), G(2 * N, 2 * M - 1));
  }
  Vector moved[9];
  for (int k = 0; k < 9; ++k) {
    // Without the third row its entries stay unset, and null is passed for them below so that the
    // new patch also has two rows.
    if (!points[k]) continue;
    Vector normal = normals[k].unit();
    moved[k] = *points[k];
    moved[k].x += thickness * normal.x;
    moved[k].y += thickness * normal.y;
    moved[k].z += thickness * normal.z;
  }
  // The grid points into the sample, so it can be freed only after the last normal has been added.
  mmFreeList(sample);
  return kwPatchCurves(&moved[0], &moved[1], &moved[2], &moved[3], &moved[4], &moved[5],
                       p6 ? &moved[6] : nullptr, p6 ? &moved[7] : nullptr,
                       p6 ? &moved[8] : nullptr, n, m);
}

// Produces one point per grid cell: the middle of the cell's diagonal, moved by distance along the
// cell's normal. A sample of 3 by 3 points therefore gives 2 rows of 2 points.
List* kwShrinkPatch(const Vector* p0, const Vector* p1, const Vector* p2, const Vector* p3,
                    const Vector* p4, const Vector* p5, const Vector* p6, const Vector* p7,
                    const Vector* p8, long long n, long long m, double distance) {
  if (!(distance >= kwEpsilon)) distance = 1;
  List* sample = kwPatchCurves(p0, p1, p2, p3, p4, p5, p6, p7, p8, kwClampResolution(n, 1),
                               kwClampResolution(m, 1));
  if (!sample) return nullptr;
  List* result = mmNewList(mmCompareAddresses, kwFreePolyline);
  if (!result) {
    mmFreeList(sample);
    return nullptr;
  }
  std::vector<std::vector<Coordinate*>> g = grid(sample);
  for (size_t i = 0; i + 1 < g.size(); ++i) {
    Polyline* row = kwNewPolyline();
    if (!row) break;
    // The row joins the list while still empty, so freeing the result also covers it. Running out
    // of memory here ends the loop and returns the rows made so far.
    if (!mmAppendItem(result, row)) {
      kwFreePolyline(row);
      break;
    }
    for (size_t j = 0; j + 1 < g[i].size() && j + 1 < g[i + 1].size(); ++j) {
      const Vector* a = &g[i][j]->position;
      const Vector* b = &g[i][j + 1]->position;
      const Vector* c = &g[i + 1][j + 1]->position;
      const Vector* d = &g[i + 1][j]->position;
      NormalSum normal;
      // The cell is split along the diagonal a to c and both normals are added, so a cell that is
      // not flat gets a direction between the two.
      normal.add(a, b, c);
      normal.add(a, c, d);
      Vector unit = normal.unit(), centre;
      kwInterpolateVectors(&centre, a, c, 0.5);
      centre.x += distance * unit.x;
      centre.y += distance * unit.y;
      centre.z += distance * unit.z;
      kwAppendPolylinePoint(row, &centre);
    }
  }
  mmFreeList(sample);
  return result;
}

namespace {

// Appends p unless it lies within kwEpsilon of the last point (or of `also`).
void appendDistinct(Polyline* curve, const Vector& p, const Vector* also) {
  List* list = curve->coordinates;
  if (list->last &&
      kwDistance(&static_cast<Coordinate*>(list->last->item)->position, &p) <= kwEpsilon)
    return;
  if (also && kwDistance(also, &p) <= kwEpsilon) return;
  kwAppendPolylinePoint(curve, &p);
}

}  // namespace

Polyline* kwClosedSpline(const Polyline* polygon, long long n) {
  int steps = kwClampResolution(n, 1);
  Polyline* spline = kwNewPolyline();
  if (!spline) return nullptr;
  std::vector<Coordinate*> v = vertices(polygon);
  size_t k = v.size();
  // Fewer than three vertices give an empty polyline, not null; null means that memory ran out.
  if (k < 3) return spline;
  for (size_t s = 0; s < k; ++s) {
    // Indices wrap around, so with four vertices side 0 uses v3, v0, v1 and v2. Each side is
    // sampled from t = 0 to just short of 1, because its end is the start of the next.
    const Vector* c0 = &v[(s + k - 1) % k]->position;
    const Vector* c1 = &v[s]->position;
    const Vector* c2 = &v[(s + 1) % k]->position;
    const Vector* c3 = &v[(s + 2) % k]->position;
    for (int i = 0; i < steps; ++i) {
      Vector p;
      kwCatmullRomPoint(&p, c0, c1, c2, c3, static_cast<double>(i) / steps);
      const Vector* first =
          spline->coordinates->first
              ? &static_cast<Coordinate*>(spline->coordinates->first->item)->position
              : nullptr;
      // Comparing with the first point as well keeps the last side from ending on a duplicate of
      // the start.
      appendDistinct(spline, p, first);
    }
  }
  return spline;
}

Polyline* kwOpenSpline(const Polyline* polyline, long long n) {
  std::vector<Coordinate*> v = vertices(polyline);
  size_t k = v.size();
  // Two vertices give a straight run and three a single quadratic curve through all of them; the
  // spline below handles four or more. Fewer than two give an empty polyline.
  if (k == 2) return kwQuadraticCurve(&v[0]->position, &v[1]->position, nullptr, n);
  if (k == 3) return kwQuadraticCurve(&v[0]->position, &v[1]->position, &v[2]->position, n);
  Polyline* spline = kwNewPolyline();
  if (!spline || k < 2) return spline;
  int steps = kwClampResolution(n, 1);
  for (size_t s = 0; s + 1 < k; ++s) {
    // The end vertices stand in for their missing neighbours: with four vertices the last segment
    // uses v1, v2, v3 and v3.
    const Vector* c0 = &v[s == 0 ? 0 : s - 1]->position;
    const Vector* c1 = &v[s]->position;
    const Vector* c2 = &v[s + 1]->position;
    const Vector* c3 = &v[s + 2 < k ? s + 2 : k - 1]->position;
    for (int i = 0; i < steps; ++i) {
      Vector p;
      kwCatmullRomPoint(&p, c0, c1, c2, c3, static_cast<double>(i) / steps);
      appendDistinct(spline, p, nullptr);
    }
  }
  // The samples stop short of t = 1, and no later segment supplies the final vertex, so it is
  // added here.
  appendDistinct(spline, v[k - 1]->position, nullptr);
  return spline;
}
