// Solid booleans (see solid_boolean.h).
//
// Notation used below:
//   s, t      the solid whose faces are split or classified, and the other one
//   f, g      a face of s, a face of t
//   a, b, c   the three vertices of f in winding order; sa, sb, sc their signs
//             against g's plane (+1 in front, -1 behind, 0 within 1e-10)
//   own       the segment of f on the line where the planes of f and g meet;
//   other     the segment of g on that line
//   U, W      own's start and end coordinates (a vertex, or the first vertex
//             of the edge an end lies on)
//   statuses  faces 1 inside, 2 outside, 3 same, 4 opposite; coordinates
//             3 on the intersection curve, else the status spread to them
#include "geometry/solid_boolean.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/face_tree.h"
#include "geometry/flat_map.h"
#include "geometry/list.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/spatial_hash.h"

namespace {

constexpr double kOverlap = 1e-5;  // least overlap of two segments along their line
// How far from an edge a vertex may lie and still count as on it when the
// result's seams are closed.
constexpr double kSeamTolerance = 1e-9;
// A hole in a result with a rim of at most this many edges is filled
// whatever its size.
constexpr size_t kShortRim = 16;
// Loose vertices of a result closer than this are one point of the seam.
constexpr double kWeld = 1e-5;

int sign(double d) { return d > kwEpsilon ? 1 : (d < -kwEpsilon ? -1 : 0); }

bool samePosition(const Vector* a, const Vector* b) { return kwCompareVectors(a, b) == 0; }

// The vertex of the face at the coordinate's position: 0, 1, 2, or -1.
int vertexNumber(const Face* f, const Coordinate* v) {
  for (int i = 0; i < 3; ++i)
    if (kwCompareCoordinates(f->vertices[i], v) == 0) return i;
  return -1;
}

Coordinate* point(Solid* s, const Vector* p) { return kwAddCoordinate(s, p, KW_BOUNDARY); }

// A face's corners starting from vertex i (0, 1, 2): V, then the next two in
// winding order. An edge numbered e starts at corner e - 1, so its corners are
// E0, E1 and the opposite O.
struct Corners {
  Coordinate* v;
  Coordinate* n1;
  Coordinate* n2;
};
Corners cornersFrom(const Face* f, int i) {
  return {f->vertices[i], f->vertices[(i + 1) % 3], f->vertices[(i + 2) % 3]};
}

void face(Solid* s, Coordinate* a, Coordinate* b, Coordinate* c) {
  if (a && b && c) kwAddFace(s, a, b, c);
}

// Removes and frees the face in `node` of s's face list.
void dropFace(Solid* s, ListNode* node) {
  Face* f = static_cast<Face*>(node->item);
  mmRemoveNode(s->faces, node);
  kwFreeFace(f);
}

// Closing the seams. Splitting cuts each face only where the other surface
// crosses it by at least 1e-5, so a cut point may end up on an edge of a
// neighbouring face that was not cut there (a T-junction): the edge then runs
// past the point on one side and stops at it on the other, and the mesh is
// open along it. The result is mended by splitting every face whose edge has
// no partner at the vertices that lie on that edge.

struct DirectedEdge {
  Coordinate* from;
  Coordinate* to;
  bool operator==(const DirectedEdge& o) const { return from == o.from && to == o.to; }
};
struct DirectedEdgeHash {
  size_t operator()(const DirectedEdge& e) const {
    return std::hash<const void*>()(e.from) * 1000003u ^ std::hash<const void*>()(e.to);
  }
};

// Twice the area of triangle a, b, c along its normal.
Vector areaVector(const Vector& a, const Vector& b, const Vector& c) {
  Vector ab, ac, n;
  kwSubtractVectors(&ab, &b, &a);
  kwSubtractVectors(&ac, &c, &a);
  kwCrossVectors(&n, &ab, &ac);
  return n;
}

double triangleArea(const Vector& a, const Vector& b, const Vector& c) {
  const Vector n = areaVector(a, b, c);
  return kwVectorLength(&n) / 2;
}

// The shape of a triangle: 1 for an equilateral one, towards 0 for a sliver.
double triangleShape(const Vector& a, const Vector& b, const Vector& c) {
  const double ab = kwDistance(&a, &b), bc = kwDistance(&b, &c), ca = kwDistance(&c, &a);
  const double edges = ab * ab + bc * bc + ca * ca;
  return edges > 0 ? 4 * std::sqrt(3.0) * triangleArea(a, b, c) / edges : 0;
}

// Where w lies on the segment u-v: the parameter in (0, 1) when w is within
// the tolerance of the segment's interior, else -1.
double alongEdge(const Vector& u, const Vector& v, const Vector& w) {
  Vector d, e;
  kwSubtractVectors(&d, &v, &u);
  kwSubtractVectors(&e, &w, &u);
  const double length2 = kwDotVectors(&d, &d);
  if (!(length2 > 0)) return -1;
  const double t = kwDotVectors(&d, &e) / length2;
  if (t <= 0 || t >= 1) return -1;
  Vector foot;
  kwInterpolateVectors(&foot, &u, &v, t);
  if (kwDistance(&foot, &w) > kSeamTolerance) return -1;
  return t;
}

// Drops faces on the same three vertices as another face: a face and its
// reverse cancel (a fin of no volume), a repeated face is kept once.
void dropFins(Solid* s) {
  // Most results have no two faces on the same corners: a sort of one hash
  // per face tells, before the faces themselves are sorted.
  {
    std::vector<uint64_t> hashes;
    hashes.reserve(s->faces->count);
    for (ListNode* n = s->faces->first; n; n = n->next) {
      const Face* f = static_cast<const Face*>(n->item);
      uint64_t sum = 0, mixed = 0;
      for (const Coordinate* c : f->vertices) {
        // Symmetric in the corners: a sum and a sum of mixed values.
        uint64_t x = reinterpret_cast<uintptr_t>(c);
        sum += x;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        mixed += x;
      }
      hashes.push_back(sum * 0x9e3779b97f4a7c15ULL ^ mixed);
    }
    std::sort(hashes.begin(), hashes.end());
    if (std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end()) return;
  }
  // Faces sorted by their three corners (in address order), then by their
  // place in the list: faces on the same corners come together.
  struct Entry {
    std::array<uintptr_t, 3> key;
    uint32_t order;
    ListNode* node;
  };
  std::vector<Entry> entries;
  entries.reserve(s->faces->count);
  uint32_t order = 0;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    Entry e{{reinterpret_cast<uintptr_t>(f->vertices[0]), reinterpret_cast<uintptr_t>(f->vertices[1]),
             reinterpret_cast<uintptr_t>(f->vertices[2])},
            order++, n};
    std::sort(e.key.begin(), e.key.end());
    entries.push_back(e);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.order < b.order;
  });
  std::vector<ListNode*> forward, backward, drop;
  for (size_t first = 0, last; first < entries.size(); first = last) {
    for (last = first + 1; last < entries.size() && entries[last].key == entries[first].key;) ++last;
    if (last - first < 2) continue;
    // Orientation of each face relative to the sorted key: an even or odd turn.
    forward.clear();
    backward.clear();
    const auto& key = entries[first].key;
    for (size_t k = first; k < last; ++k) {
      ListNode* n = entries[k].node;
      const Face* f = static_cast<const Face*>(n->item);
      const uintptr_t v0 = reinterpret_cast<uintptr_t>(f->vertices[0]), v1 = reinterpret_cast<uintptr_t>(f->vertices[1]);
      const int i = v0 == key[0] ? 0 : (v1 == key[0] ? 1 : 2);
      (reinterpret_cast<uintptr_t>(f->vertices[(i + 1) % 3]) == key[1] ? forward : backward).push_back(n);
    }
    const size_t cancel = std::min(forward.size(), backward.size());
    drop.assign(forward.begin(), forward.begin() + static_cast<std::ptrdiff_t>(cancel));
    drop.insert(drop.end(), backward.begin(), backward.begin() + static_cast<std::ptrdiff_t>(cancel));
    for (size_t i = cancel + 1; i < forward.size(); ++i) drop.push_back(forward[i]);
    for (size_t i = cancel + 1; i < backward.size(); ++i) drop.push_back(backward[i]);
    for (ListNode* n : drop) dropFace(s, n);
  }
}

// Joins loose vertices (ends of unpaired edges) that lie within `tolerance`
// of an earlier loose vertex: the two copies compute some points of the
// curve apart (a cut skipped on one side for its tiny overlap), leaving
// slivers of open seam. Faces that collapse are dropped, and so are the fins
// the joining leaves (a face together with its exact reverse). Returns true
// when anything moved.
bool weldLooseVertices(Solid* s, const std::vector<Coordinate*>& loose, double tolerance) {
  std::unordered_map<Coordinate*, Coordinate*> into;
  // `loose` is sorted by x: only the vertices within the tolerance in x are compared.
  for (size_t i = 0; i < loose.size(); ++i) {
    if (into.count(loose[i])) continue;
    for (size_t j = i + 1; j < loose.size() && loose[j]->position.x - loose[i]->position.x < tolerance; ++j)
      if (!into.count(loose[j]) && kwDistance(&loose[i]->position, &loose[j]->position) < tolerance)
        into[loose[j]] = loose[i];
  }
  if (into.empty()) return false;
  for (ListNode* n = s->faces->first; n;) {
    ListNode* next = n->next;
    Face* f = static_cast<Face*>(n->item);
    bool moved = false;
    for (Coordinate*& v : f->vertices) {
      auto found = into.find(v);
      if (found != into.end()) {
        v = found->second;
        moved = true;
      }
    }
    if (moved) {
      if (f->vertices[0] == f->vertices[1] || f->vertices[1] == f->vertices[2] ||
          f->vertices[2] == f->vertices[0]) {
        dropFace(s, n);
      } else {
        kwTriangleNormal(&f->normal, &f->vertices[0]->position, &f->vertices[1]->position,
                         &f->vertices[2]->position);
        kwFaceBounds(&f->bounds, f);
      }
    }
    n = next;
  }
  for (ListNode* n = s->coordinates->first; n;) {
    ListNode* next = n->next;
    Coordinate* c = static_cast<Coordinate*>(n->item);
    if (into.count(c)) {
      mmRemoveNode(s->coordinates, n);
      kwFreeCoordinate(c);
    }
    n = next;
  }
  kwForgetSolidIndex(s);
  dropFins(s);
  return true;
}

// Splits every face with an unpaired edge (used more often one way than
// back) at the loose vertices that lie on that edge. Returns true when a
// face was split.
bool splitAtTJunctions(Solid* s, std::unordered_map<DirectedEdge, int, DirectedEdgeHash>& edges,
                       const std::vector<Coordinate*>& loose) {
  bool changed = false;
  ListNode* stop = s->faces->last;
  for (ListNode* n = s->faces->first; n;) {
    ListNode* next = n == stop ? nullptr : n->next;
    Face* f = static_cast<Face*>(n->item);
    for (int i = 0; i < 3; ++i) {
      Coordinate* u = f->vertices[i];
      Coordinate* v = f->vertices[(i + 1) % 3];
      Coordinate* o = f->vertices[(i + 2) % 3];
      // Only an edge used more often this way than back (each surplus use once).
      auto back = edges.find({v, u});
      int& uses = edges[{u, v}];
      if (uses <= (back == edges.end() ? 0 : back->second)) continue;
      std::vector<std::pair<double, Coordinate*>> on;
      // Only the loose vertices within the edge's span in x can lie on it.
      const double low = std::min(u->position.x, v->position.x) - kSeamTolerance;
      const double high = std::max(u->position.x, v->position.x) + kSeamTolerance;
      auto first = std::lower_bound(loose.begin(), loose.end(), low,
                                    [](const Coordinate* c, double x) { return c->position.x < x; });
      for (auto it = first; it != loose.end() && (*it)->position.x <= high; ++it) {
        Coordinate* w = *it;
        if (w == u || w == v || w == o) continue;
        double t = alongEdge(u->position, v->position, w->position);
        if (t > 0) on.push_back({t, w});
      }
      if (on.empty()) continue;
      std::sort(on.begin(), on.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      // Only when every piece is a proper face; a sliver below the area
      // tolerance would be refused and open a new gap (the weld handles it).
      bool proper = true;
      Coordinate* from = u;
      for (size_t k = 0; k <= on.size() && proper; ++k) {
        Coordinate* to = k < on.size() ? on[k].second : v;
        proper = triangleArea(from->position, to->position, o->position) > kwEpsilon;
        from = to;
      }
      if (!proper) continue;
      Coordinate* previous = u;
      for (const auto& [t, w] : on) {
        kwAddFace(s, previous, w, o);
        previous = w;
      }
      kwAddFace(s, previous, v, o);
      dropFace(s, n);
      --uses;
      changed = true;
      break;
    }
    n = next;
  }
  return changed;
}

// Drops sliver faces (area below `area`) each of whose edges is used more
// often in its own direction than back: a flat triangle left lying on a seam
// that is closed without it. Returns true when a face was dropped.
bool dropSurplusSlivers(Solid* s, std::unordered_map<DirectedEdge, int, DirectedEdgeHash>& edges,
                        double area) {
  bool dropped = false;
  for (ListNode* n = s->faces->first; n;) {
    ListNode* next = n->next;
    Face* f = static_cast<Face*>(n->item);
    bool surplus = kwFaceArea(f) < area;
    for (int i = 0; i < 3 && surplus; ++i) {
      Coordinate* u = f->vertices[i];
      Coordinate* v = f->vertices[(i + 1) % 3];
      auto back = edges.find({v, u});
      surplus = edges[{u, v}] > (back == edges.end() ? 0 : back->second);
    }
    if (surplus) {
      for (int i = 0; i < 3; ++i) --edges[{f->vertices[i], f->vertices[(i + 1) % 3]}];
      dropFace(s, n);
      dropped = true;
    }
    n = next;
  }
  return dropped;
}

// The generalized winding number of s at p: the solid angle its faces span
// seen from p (van Oosterom and Strackee's formula for a triangle), over
// 4 pi. On a closed surface it counts how often the surface encloses p.
double windingNumber(const Solid* s, const Vector& p) {
  double angle = 0;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    Vector r[3];
    double length[3];
    for (int k = 0; k < 3; ++k) {
      kwSubtractVectors(&r[k], &f->vertices[k]->position, &p);
      length[k] = kwVectorLength(&r[k]);
    }
    Vector cross;
    kwCrossVectors(&cross, &r[1], &r[2]);
    const double det = kwDotVectors(&r[0], &cross);
    const double den = length[0] * length[1] * length[2] + kwDotVectors(&r[0], &r[1]) * length[2] +
                       kwDotVectors(&r[1], &r[2]) * length[0] + kwDotVectors(&r[2], &r[0]) * length[1];
    angle += 2 * std::atan2(det, den);
  }
  return angle / (4 * kwPi);
}

// Whether the last `count` faces of s, a fan just filled into a hole, close
// s into a surface that encloses some region twice or is turned inside out
// there: just off each face, on either side, a closed surface winds 0 or 1
// times. (A hole of the pieces kept can be the place of a region the
// selection dropped while pieces around it still enclose it: closing it
// over makes a solid of the wrong volume, worse than leaving it open.)
// Other holes still open shift the winding numbers by the solid angle they
// span, which stays well below the half a turn of margin here unless such a
// hole lies right beside the face.
bool fillEnclosesTwice(const Solid* s, size_t count) {
  ListNode* n = s->faces->last;
  for (size_t k = 0; k < count && n; ++k, n = n->previous) {
    const Face* f = static_cast<const Face*>(n->item);
    const Vector& a = f->vertices[0]->position;
    const Vector& b = f->vertices[1]->position;
    const Vector& c = f->vertices[2]->position;
    const double offset = 1e-3 * std::sqrt(triangleArea(a, b, c));
    const Vector centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3, 0};
    for (double side : {-offset, offset}) {
      const Vector p{centre.x + side * f->normal.x, centre.y + side * f->normal.y, centre.z + side * f->normal.z, 0};
      const double w = windingNumber(s, p);
      if (w > 1.5 || w < -0.5) return true;
    }
  }
  return false;
}

// Whether a loop of points (spanning `area`) lies in one plane, to 1e-9 of
// its length, or is thin: a strip whose area is less than a tenth of the
// disc's of its length.
bool rimFlatOrThin(const std::vector<Coordinate*>& rim, double area) {
  double length = 0;
  Vector normal{0, 0, 0, 0}, centre{0, 0, 0, 0};
  for (size_t i = 0; i < rim.size(); ++i) {
    const Vector& p = rim[i]->position;
    const Vector& q = rim[(i + 1) % rim.size()]->position;
    length += kwDistance(&p, &q);
    normal.x += (p.y - q.y) * (p.z + q.z);  // Newell's normal of the loop
    normal.y += (p.z - q.z) * (p.x + q.x);
    normal.z += (p.x - q.x) * (p.y + q.y);
    centre.x += p.x / rim.size();
    centre.y += p.y / rim.size();
    centre.z += p.z / rim.size();
  }
  if (4 * kwPi * area < 0.1 * length * length) return true;
  const double size = kwVectorLength(&normal);
  if (size == 0) return true;
  for (const Coordinate* c : rim) {
    Vector d;
    kwSubtractVectors(&d, &c->position, &centre);
    if (std::fabs(kwDotVectors(&d, &normal)) / size > 1e-9 * length) return false;
  }
  return true;
}

// Fills the hole inside `rim` with the triangles of least total area that
// use its edges the other way (the classic dynamic programme over the rim's
// chords, cubic in the rim's length, which is short). Where the rim lies on
// a faceted surface, through the corners of the facets the hole lost, the
// least-area triangles run along those facets; a fan from one rim point
// cuts across them, and the volume the result closes differs from fan to
// fan by as much as the hole's curvature holds. Returns the faces added.
size_t fillLeastArea(Solid* s, const std::vector<Coordinate*>& rim) {
  const size_t n = rim.size();
  // cost[i][j]: least area of the polygon rim[i..j] closed by the chord i-j;
  // apex[i][j]: the rim point the best triangle on that chord takes.
  std::vector<double> cost(n * n, 0);
  std::vector<uint32_t> apex(n * n, 0);
  for (size_t span = 2; span < n; ++span)
    for (size_t i = 0; i + span < n; ++i) {
      const size_t j = i + span;
      double least = INFINITY;
      for (size_t k = i + 1; k < j; ++k) {
        const double area = cost[i * n + k] + cost[k * n + j] +
                            triangleArea(rim[i]->position, rim[k]->position, rim[j]->position);
        if (area < least) {
          least = area;
          apex[i * n + j] = static_cast<uint32_t>(k);
        }
      }
      cost[i * n + j] = least;
    }
  size_t added = 0;
  std::vector<std::pair<size_t, size_t>> chords{{0, n - 1}};
  while (!chords.empty()) {
    const auto [i, j] = chords.back();
    chords.pop_back();
    if (j < i + 2) continue;
    const size_t k = apex[i * n + j];
    added += kwAddFace(s, rim[i], rim[j], rim[k]) != nullptr;
    chords.push_back({i, k});
    chords.push_back({k, j});
  }
  return added;
}

// Fills each small hole whose rim is a loop of edges used once more than
// back, by a fan of faces that use the rim the other way. Holes of more than
// kShortRim edges, both wider than `extent` and larger than its square in area,
// are left alone, and so is a hole wider than `extent` whose fill would
// enclose a region twice (fillEnclosesTwice). Returns true when a face was
// added; `guessed` is set when a fill spans a hole that is wide, not thin,
// and whose rim does not lie in one plane: the fill then stands for surface
// that may have been curved, a guess at the shape, and takes the triangles
// of least area (fillLeastArea) rather than a fan.
bool fillSmallHoles(Solid* s, const std::unordered_map<DirectedEdge, int, DirectedEdgeHash>& edges,
                    double extent, bool& guessed) {
  std::unordered_map<Coordinate*, Coordinate*> next;
  std::unordered_map<Coordinate*, int> outgoing;
  for (const auto& [e, uses] : edges) {
    auto back = edges.find({e.to, e.from});
    if (uses - (back == edges.end() ? 0 : back->second) != 1) continue;
    next[e.from] = e.to;
    ++outgoing[e.from];
  }
  bool filled = false;
  std::unordered_map<Coordinate*, bool> done;
  // Rims are walked from their first vertex in the order of the faces, not
  // in the map's order (which follows addresses), so that the same solid
  // always gets the same fill.
  std::vector<Coordinate*> starts;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    for (Coordinate* c : f->vertices)
      if (next.count(c) && !done[c]) {
        done[c] = true;
        starts.push_back(c);
      }
  }
  done.clear();
  for (Coordinate* start : starts) {
    if (done[start]) continue;
    std::vector<Coordinate*> rim{start};
    bool closed = false;
    for (Coordinate* at = start; rim.size() <= 64;) {
      done[at] = true;
      auto step = next.find(at);
      if (step == next.end() || outgoing[at] != 1) break;
      at = step->second;
      if (at == start) {
        closed = true;
        break;
      }
      if (done[at]) break;
      rim.push_back(at);
    }
    if (!closed || rim.size() < 3) continue;
    // Small: narrow (every rim point near the start) or thin (a sliver of
    // little area, however long).
    bool narrow = true;
    double area = 0;
    for (size_t i = 0; i < rim.size(); ++i) {
      narrow = narrow && kwDistance(&rim[i]->position, &start->position) < extent;
      if (i >= 1 && i + 1 < rim.size()) area += triangleArea(start->position, rim[i]->position, rim[i + 1]->position);
    }
    // A short rim is a few faces lost between points of the curve (a strip
    // where the two surfaces meet at a very flat angle): their fill restores
    // them whatever their size.
    if (!narrow && !(area < extent * extent) && rim.size() > kShortRim) continue;
    const bool curved = !narrow && !(area < extent * extent) && !rimFlatOrThin(rim, area);
    size_t added = 0;
    if (curved)
      added = fillLeastArea(s, rim);
    else
      for (size_t i = 1; i + 1 < rim.size(); ++i) added += kwAddFace(s, rim[0], rim[i + 1], rim[i]) != nullptr;
    if (!narrow && fillEnclosesTwice(s, added)) {
      for (; added > 0; --added) dropFace(s, s->faces->last);
      continue;
    }
    filled = filled || added > 0;
    guessed = guessed || (added > 0 && curved);
  }
  return filled;
}

// Whether every directed edge of s is matched by one the other way. The
// edges are bucketed by their lower point (a counting sort, linear in the
// faces: most results are closed, and this is the whole cost of finding
// out), and each bucket's uses are balanced by their higher point. Numbers
// the coordinates in their status field, a scratch field of the booleans,
// and sets it back to 0.
bool edgesPaired(Solid* s) {
  uint32_t number = 0;
  for (ListNode* n = s->coordinates->first; n; n = n->next)
    static_cast<Coordinate*>(n->item)->status = static_cast<int32_t>(number++);
  struct Use {
    uint32_t high;
    int32_t way;  // +1 from the lower point, -1 towards it
  };
  std::vector<uint32_t> start(number + 1, 0);
  bool foreign = false;  // a corner outside the coordinate list: not a sound solid
  auto forEachEdge = [&](auto&& visit) {
    for (ListNode* n = s->faces->first; n; n = n->next) {
      const Face* f = static_cast<const Face*>(n->item);
      for (int i = 0; i < 3; ++i) {
        const uint32_t u = static_cast<uint32_t>(f->vertices[i]->status);
        const uint32_t v = static_cast<uint32_t>(f->vertices[(i + 1) % 3]->status);
        if (u >= number || v >= number) {
          foreign = true;
          continue;
        }
        visit(std::min(u, v), Use{std::max(u, v), u < v ? 1 : (u > v ? -1 : 0)});
      }
    }
  };
  forEachEdge([&](uint32_t low, const Use&) { ++start[low + 1]; });
  for (uint32_t k = 0; k < number; ++k) start[k + 1] += start[k];
  std::vector<Use> uses(start[number]);
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  forEachEdge([&](uint32_t low, const Use& use) { uses[fill[low]++] = use; });
  for (ListNode* n = s->coordinates->first; n; n = n->next) static_cast<Coordinate*>(n->item)->status = 0;
  if (foreign) return false;
  for (uint32_t k = 0; k < number; ++k) {
    Use* first = uses.data() + start[k];
    Use* last = uses.data() + start[k + 1];
    std::sort(first, last, [](const Use& a, const Use& b) { return a.high < b.high; });
    for (Use* u = first; u != last;) {
      int balance = 0;
      const uint32_t high = u->high;
      for (; u != last && u->high == high; ++u) balance += u->way;
      if (balance != 0) return false;
    }
  }
  return true;
}

// Returns false when every edge was paired already (nothing to mend).
// `guessed` is set when a hole was filled with a guess at its shape
// (fillSmallHoles).
bool closeSeams(Solid* s, bool& guessed) {
  if (edgesPaired(s)) return false;
  // Mending grows bolder only while seams stay open: points the two copies
  // computed apart, then small holes, then the corners of tiny features cut
  // unevenly (joining these moves vertices by up to a millimetre). Each pass
  // takes the gentlest step that changes something.
  for (int pass = 0; pass < 32; ++pass) {
    std::unordered_map<DirectedEdge, int, DirectedEdgeHash> edges;
    for (ListNode* n = s->faces->first; n; n = n->next) {
      Face* f = static_cast<Face*>(n->item);
      for (int i = 0; i < 3; ++i) ++edges[{f->vertices[i], f->vertices[(i + 1) % 3]}];
    }
    // The ends of edges not paired once each way are the loose vertices.
    std::vector<Coordinate*> loose;
    std::unordered_map<const Coordinate*, bool> seen;
    for (ListNode* n = s->faces->first; n; n = n->next) {
      Face* f = static_cast<Face*>(n->item);
      for (int i = 0; i < 3; ++i) {
        Coordinate* u = f->vertices[i];
        Coordinate* v = f->vertices[(i + 1) % 3];
        auto back = edges.find({v, u});
        if (back != edges.end() && back->second == edges[{u, v}]) continue;
        for (Coordinate* c : {u, v})
          if (!seen[c]) {
            seen[c] = true;
            loose.push_back(c);
          }
      }
    }
    if (loose.empty()) return true;
    // In x order (stable, so that the earlier vertex of a pair still wins
    // when the two lie at one x), for the range searches of the mending steps.
    std::stable_sort(loose.begin(), loose.end(),
                     [](const Coordinate* a, const Coordinate* b) { return a->position.x < b->position.x; });
    if (splitAtTJunctions(s, edges, loose)) continue;
    if (dropSurplusSlivers(s, edges, 100 * kWeld * 100 * kWeld)) continue;
    bool mended = false;
    for (int level = 0; !mended && level < 4; ++level) {
      switch (level) {
        case 0: mended = weldLooseVertices(s, loose, kWeld); break;
        case 1: mended = fillSmallHoles(s, edges, 100 * kWeld, guessed); break;
        case 2: mended = weldLooseVertices(s, loose, 10 * kWeld); break;
        default: mended = weldLooseVertices(s, loose, 100 * kWeld); break;
      }
    }
    if (!mended) return true;
  }
  return true;
}


// Removing flat vertices. Splitting leaves every face it cut as a fan of
// small triangles, so results carry many vertices inside flat regions or in
// the middle of straight edges, and every later operation on them pays for
// that. A vertex goes when the faces around it lie in one plane (it is inside
// a flat region), or in two planes meeting along a straight line through it
// (it sits in the middle of a straight edge): its faces are replaced by a
// triangulation of the polygon its neighbours form, so no other vertex moves
// and the surface keeps its shape within kFlat.

// Relative flatness: neighbours within this distance (times the solid's
// size) of the plane, and a vertex within it of the straight line, count as flat.
constexpr double kFlat = 1e-12;
// New triangles must be comfortably above the area that kwAddFace refuses.
constexpr double kLeastArea = 4 * kwEpsilon;
// A vertex with more faces around it than this is left alone.
constexpr size_t kLargestStar = 128;

struct FlatMesh {
  std::vector<Vector> points;
  std::vector<std::array<uint32_t, 3>> faces;
  std::vector<Vector> normals;  // per face, computed once
  std::vector<uint8_t> alive;  // bytes, not bits: read in the innermost loops
  std::vector<std::vector<uint32_t>> around;  // faces using each point (may hold dead faces)
  double scale = 1;
  // Scratch of removeFlatVertex.
  std::vector<uint32_t> star, ring, ringFaces, polygon;
  std::vector<size_t> breaks;
  std::vector<std::array<uint32_t, 3>> link, added;
  // Scratch of removeFlatVertices.
  std::vector<Coordinate*> coordinates;
  std::vector<ListNode*> coordinateNodes, faceNodes;
  std::vector<uint8_t> role;
  std::vector<uint32_t> valence, removed;

  // Empties the mesh for a solid of `count` points, keeping the room the
  // last one took (the point lists of `around` too): removeFlatVertices runs
  // after every operation, and a chain of operations then allocates little.
  void reset(size_t count) {
    points.clear();
    faces.clear();
    normals.clear();
    alive.clear();
    coordinates.clear();
    coordinateNodes.clear();
    faceNodes.clear();
    role.clear();
    removed.clear();
    valence.assign(count, 0);
    // A much larger solid before: its room is given back.
    if (around.size() > 4 * count + 4096) around = std::vector<std::vector<uint32_t>>();
    for (size_t k = 0; k < around.size() && k < count; ++k) around[k].clear();
    if (around.size() < count) around.resize(count);
  }
};

// `normal`, when given, is the face's own: kwNewFace computed it from the
// same corners in the same way, and the points have not moved since.
void addFlatFace(FlatMesh& m, const std::array<uint32_t, 3>& f, const Vector* normal = nullptr) {
  const uint32_t index = static_cast<uint32_t>(m.faces.size());
  m.faces.push_back(f);
  Vector n;
  if (normal)
    n = *normal;
  else
    kwTriangleNormal(&n, &m.points[f[0]], &m.points[f[1]], &m.points[f[2]]);
  m.normals.push_back(n);
  m.alive.push_back(true);
  for (uint32_t k : f) m.around[k].push_back(index);
}

double planeDistance(const Vector& normal, const Vector& onPlane, const Vector& p) {
  Vector d;
  kwSubtractVectors(&d, &p, &onPlane);
  return kwDotVectors(&normal, &d);
}

// Whether kwAddFace will take the triangle: its own area measure, which
// loses precision on slivers, must be above the tolerance with a margin.
bool faceTaken(const Vector& a, const Vector& b, const Vector& c) {
  double crossArea = 0;  // what triangleArea gives
  return kwTriangleAreaExceeds(&a, &b, &c, kLeastArea, &crossArea) && crossArea > kLeastArea;
}

// Ear clipping of a polygon (points of m, counter-clockwise seen along
// `normal`): appends triangles to `out`, false when no proper triangulation
// was found (a triangle too small, or a chord that leaves the polygon).
// Clips `polygon` itself, which the caller passes as a scratch copy.
bool clipEars(const FlatMesh& m, std::vector<uint32_t>& polygon, const Vector& normal,
              std::vector<std::array<uint32_t, 3>>& out) {
  // Project on the plane through the two axes across the normal's largest component.
  const double an[3] = {std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)};
  const int drop = an[0] >= an[1] && an[0] >= an[2] ? 0 : (an[1] >= an[2] ? 1 : 2);
  const double orientation = (drop == 0 ? normal.x : drop == 1 ? normal.y : normal.z) > 0 ? 1 : -1;
  // The two remaining axes in cyclic order (y, z), (z, x), (x, y), so that
  // counter-clockwise about the normal stays counter-clockwise in the plane.
  auto u = [&](uint32_t i) { const Vector& p = m.points[i]; return drop == 0 ? p.y : (drop == 1 ? p.z : p.x); };
  auto v = [&](uint32_t i) { const Vector& p = m.points[i]; return drop == 0 ? p.z : (drop == 1 ? p.x : p.y); };
  auto cross = [&](uint32_t a, uint32_t b, uint32_t c) {
    return orientation * ((u(b) - u(a)) * (v(c) - v(a)) - (v(b) - v(a)) * (u(c) - u(a)));
  };
  // Each step clips the ear of best shape, so that the triangles stay as
  // far from slivers as the polygon allows.
  // The area test, the dearest, comes last.
  auto fits = [&](uint32_t a, uint32_t b, uint32_t c) {
    if (!(cross(a, b, c) > 0)) return false;
    for (uint32_t k : polygon) {
      if (k == a || k == b || k == c) continue;
      if (cross(a, b, k) >= 0 && cross(b, c, k) >= 0 && cross(c, a, k) >= 0) return false;
    }
    return faceTaken(m.points[a], m.points[b], m.points[c]);
  };
  // The corners are tried best shaped first (the first in the polygon on a
  // tie): the first that fits is the ear, and the others are not tested.
  struct Corner {
    double shape;
    size_t place;
  };
  thread_local std::vector<Corner> corners;
  while (polygon.size() > 3) {
    const size_t n = polygon.size();
    corners.clear();
    for (size_t i = 0; i < n; ++i) {
      const uint32_t a = polygon[(i + n - 1) % n], b = polygon[i], c = polygon[(i + 1) % n];
      if (!(cross(a, b, c) > 0)) continue;
      const double shape = triangleShape(m.points[a], m.points[b], m.points[c]);
      if (shape > -1) corners.push_back({shape, i});  // not NaN
    }
    std::sort(corners.begin(), corners.end(), [](const Corner& x, const Corner& y) {
      return x.shape > y.shape || (x.shape == y.shape && x.place < y.place);
    });
    size_t best = n;
    for (const Corner& corner : corners) {
      const size_t i = corner.place;
      if (fits(polygon[(i + n - 1) % n], polygon[i], polygon[(i + 1) % n])) {
        best = i;
        break;
      }
    }
    if (best == n) return false;
    out.push_back({polygon[(best + n - 1) % n], polygon[best], polygon[(best + 1) % n]});
    polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(best));
  }
  if (!fits(polygon[0], polygon[1], polygon[2])) return false;
  out.push_back({polygon[0], polygon[1], polygon[2]});
  return true;
}

bool joined(const FlatMesh& m, uint32_t x, uint32_t y, const std::vector<uint32_t>& except) {
  // A face joining the two is around both: search the shorter list.
  if (m.around[y].size() < m.around[x].size()) std::swap(x, y);
  for (uint32_t fi : m.around[x]) {
    if (!m.alive[fi] || std::find(except.begin(), except.end(), fi) != except.end()) continue;
    const auto& f = m.faces[fi];
    if (f[0] == y || f[1] == y || f[2] == y) return true;
  }
  return false;
}

// Tries to remove point p; true when its faces were replaced.
bool removeFlatVertex(FlatMesh& m, uint32_t p) {
  std::vector<uint32_t>& star = m.star;
  star.clear();
  for (uint32_t fi : m.around[p])
    if (m.alive[fi]) star.push_back(fi);
  if (star.size() < 3 || star.size() > kLargestStar) return false;
  // Faces around p fall into runs of one plane.
  const double tolerance = kFlat * m.scale;
  auto sameplane = [&](uint32_t f1, uint32_t f2) {
    const Vector& n = m.normals[f1];
    const Vector& n2 = m.normals[f2];
    if (kwDotVectors(&n, &n2) < 0.5) return false;
    for (uint32_t k : m.faces[f2])
      if (std::fabs(planeDistance(n, m.points[m.faces[f1][0]], m.points[k])) > tolerance) return false;
    for (uint32_t k : m.faces[f1])
      if (std::fabs(planeDistance(n2, m.points[m.faces[f2][0]], m.points[k])) > tolerance) return false;
    return true;
  };
  // Most vertices lie where more than two planes meet (the surface bends
  // there): the faces tell that before any ring is traced.
  for (size_t i = 1, second = 0; i < star.size(); ++i) {
    if (sameplane(star[0], star[i])) continue;
    if (second == 0)
      second = i;
    else if (!sameplane(star[second], star[i]))
      return false;
  }
  // The link: each face (p, x, y) in winding order gives the step x -> y.
  // Stars are small: the steps are found by a linear search.
  auto& link = m.link;  // (x, y, face)
  link.clear();
  for (uint32_t fi : star) {
    const auto& f = m.faces[fi];
    const int corner = f[0] == p ? 0 : (f[1] == p ? 1 : 2);
    const uint32_t x = f[(corner + 1) % 3], y = f[(corner + 2) % 3];
    for (const auto& l : link)
      if (l[0] == x) return false;  // not a simple fan
    link.push_back({x, y, fi});
  }
  auto stepFrom = [&](uint32_t x) -> const std::array<uint32_t, 3>* {
    for (const auto& l : link)
      if (l[0] == x) return &l;
    return nullptr;
  };
  auto& ring = m.ring;
  auto& ringFaces = m.ringFaces;
  ring.clear();
  ringFaces.clear();
  // The ring starts at the last face's step.
  uint32_t at = link.back()[0];
  for (size_t k = 0; k <= star.size(); ++k) {
    ring.push_back(at);
    const auto* step = stepFrom(at);
    if (!step) return false;
    ringFaces.push_back((*step)[2]);
    at = (*step)[1];
    if (at == ring[0]) break;
  }
  if (ring.size() != star.size() || at != ring[0]) return false;
  const size_t n = ring.size();
  auto& breaks = m.breaks;  // ring positions k where face k-1 and face k differ in plane
  breaks.clear();
  for (size_t k = 0; k < n; ++k)
    if (!sameplane(ringFaces[(k + n - 1) % n], ringFaces[k])) breaks.push_back(k);
  auto& added = m.added;
  added.clear();
  auto& polygon = m.polygon;
  if (breaks.empty()) {
    const Vector normal = m.normals[ringFaces[0]];
    polygon.assign(ring.begin(), ring.end());
    if (!clipEars(m, polygon, normal, added)) return false;
  } else if (breaks.size() == 2) {
    // Two flat runs meeting along the edges p-ring[b0] and p-ring[b1]: p must
    // lie on the straight segment between those two neighbours.
    const uint32_t a = ring[breaks[0]], b = ring[breaks[1]];
    if (alongEdge(m.points[a], m.points[b], m.points[p]) < 0) return false;
    Vector d, e, foot;
    kwSubtractVectors(&d, &m.points[b], &m.points[a]);
    kwSubtractVectors(&e, &m.points[p], &m.points[a]);
    const double t = kwDotVectors(&d, &e) / kwDotVectors(&d, &d);
    kwInterpolateVectors(&foot, &m.points[a], &m.points[b], t);
    if (kwDistance(&foot, &m.points[p]) > tolerance) return false;
    for (int run = 0; run < 2; ++run) {
      const size_t from = breaks[run], to = breaks[1 - run];
      polygon.clear();
      for (size_t k = from;; k = (k + 1) % n) {
        polygon.push_back(ring[k]);
        if (k == to) break;
      }
      if (polygon.size() < 3) return false;  // a single face would become a line
      const Vector normal = m.normals[ringFaces[from]];
      if (!clipEars(m, polygon, normal, added)) return false;
    }
  } else {
    return false;
  }
  // A chord that already is an edge elsewhere would make that edge carry four faces.
  for (const auto& f : added)
    for (int i = 0; i < 3; ++i) {
      const uint32_t x = f[i], y = f[(i + 1) % 3];
      if (!joined(m, x, y, star)) {
        // an edge of the ring or a new chord: a new chord must not exist yet
        continue;
      }
      bool onRing = false;
      for (size_t k = 0; k < n && !onRing; ++k)
        onRing = (ring[k] == x && ring[(k + 1) % n] == y) || (ring[k] == y && ring[(k + 1) % n] == x);
      if (!onRing) return false;
    }
  // Never trade the faces for worse-shaped ones: long slivers are what the
  // next operation's cuts handle worst.
  double worstBefore = 1, worstAfter = 1;
  for (uint32_t fi : star) {
    const auto& f = m.faces[fi];
    worstBefore = std::min(worstBefore, triangleShape(m.points[f[0]], m.points[f[1]], m.points[f[2]]));
  }
  for (const auto& f : added)
    worstAfter = std::min(worstAfter, triangleShape(m.points[f[0]], m.points[f[1]], m.points[f[2]]));
  if (worstAfter < worstBefore) return false;
  for (uint32_t fi : star) m.alive[fi] = false;
  for (const auto& f : added) addFlatFace(m, f);
  return true;
}

// Whether the removals left every edge paired as well as before (the faces
// before firstNew are those m started with). Only the pairs of points joined
// by a face that went or came can have changed; each is counted over the
// faces around its first point, which m keeps even when they die.
bool pairingKept(const FlatMesh& m, size_t firstNew) {
  std::vector<uint64_t> pairs;
  for (size_t fi = 0; fi < m.faces.size(); ++fi) {
    if ((fi < firstNew) != m.alive[fi]) continue;  // an original still alive, or a new one that went again
    for (int i = 0; i < 3; ++i) {
      pairs.push_back(kwEdgeKey(m.faces[fi][i], m.faces[fi][(i + 1) % 3]));
    }
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  size_t before = 0, after = 0;
  for (uint64_t pair : pairs) {
    const uint32_t a = static_cast<uint32_t>(pair >> 32), b = static_cast<uint32_t>(pair);
    int balanceBefore = 0, balanceAfter = 0;
    // The faces with the edge are around both ends: the shorter list is
    // walked, each face counted +1 when it runs from a to b.
    const bool fromB = m.around[b].size() < m.around[a].size();
    const uint32_t centre = fromB ? b : a, other = fromB ? a : b;
    const int sense = fromB ? -1 : 1;
    for (uint32_t fi : m.around[centre]) {
      const auto& f = m.faces[fi];
      const int at = f[0] == centre ? 0 : (f[1] == centre ? 1 : 2);
      const int way = sense * (f[(at + 1) % 3] == other ? 1 : (f[(at + 2) % 3] == other ? -1 : 0));
      if (fi < firstNew) balanceBefore += way;
      if (m.alive[fi]) balanceAfter += way;
    }
    before += static_cast<size_t>(std::abs(balanceBefore));
    after += static_cast<size_t>(std::abs(balanceAfter));
  }
  return after <= before;
}

// Removes the flat vertices of a closed result, in a few passes. Vertices in
// `settled` are not tried: vertices of an earlier result that no cut
// touched, whose flat neighbours went when that result was made. A chain of
// operations then pays only for what each step changes. Numbers the
// coordinates in their status field, a scratch field of the booleans, and
// sets it back to 0.
void removeFlatVertices(Solid* s, const FlatMap<bool>* settled = nullptr) {
  if (!s->faces->first) return;
  thread_local FlatMesh m;
  m.reset(s->coordinates->count);
  std::vector<Coordinate*>& coordinates = m.coordinates;
  std::vector<ListNode*>& coordinateNodes = m.coordinateNodes;
  // Per point: 2 tried, 1 a neighbour of one that is tried, 0 neither.
  std::vector<uint8_t>& role = m.role;
  bool anyTried = false;
  for (ListNode* n = s->coordinates->first; n; n = n->next) {
    Coordinate* c = static_cast<Coordinate*>(n->item);
    c->status = static_cast<int32_t>(coordinates.size());
    coordinates.push_back(c);
    coordinateNodes.push_back(n);
    const bool tried = !settled || !settled->contains(reinterpret_cast<uintptr_t>(c));
    role.push_back(tried ? 2 : 0);
    anyTried = anyTried || tried;
  }
  auto number = [](const Face* f, int i) { return static_cast<uint32_t>(f->vertices[i]->status); };
  if (anyTried) {
    for (ListNode* n = s->faces->first; n; n = n->next) {
      const Face* f = static_cast<const Face*>(n->item);
      const uint32_t a = number(f, 0), b = number(f, 1), c = number(f, 2);
      if (role[a] == 2 || role[b] == 2 || role[c] == 2)
        for (uint32_t k : {a, b, c}) role[k] = std::max<uint8_t>(role[k], 1);
    }
  }
  // The faces around the points tried and their neighbours: all that a
  // removal looks at or changes.
  std::vector<ListNode*>& faceNodes = m.faceNodes;
  if (anyTried) {
    for (const Coordinate* c : coordinates) m.points.push_back(c->position);
    // Room for each point's faces, and a few that removals add.
    std::vector<uint32_t>& valence = m.valence;
    for (ListNode* n = s->faces->first; n; n = n->next) {
      const Face* f = static_cast<const Face*>(n->item);
      const uint32_t a = number(f, 0), b = number(f, 1), c = number(f, 2);
      if (role[a] || role[b] || role[c])
        for (uint32_t k : {a, b, c}) ++valence[k];
    }
    for (uint32_t k = 0; k < m.points.size(); ++k)
      if (valence[k]) m.around[k].reserve(valence[k] + 4);
    for (ListNode* n = s->faces->first; n; n = n->next) {
      const Face* f = static_cast<const Face*>(n->item);
      const std::array<uint32_t, 3> v{number(f, 0), number(f, 1), number(f, 2)};
      if (!role[v[0]] && !role[v[1]] && !role[v[2]]) continue;
      addFlatFace(m, v, &f->normal);
      faceNodes.push_back(n);
    }
  }
  for (Coordinate* c : coordinates) c->status = 0;
  if (!anyTried) return;
  Bounds box;
  kwComputeBounds(&box, s->coordinates);
  m.scale = std::max({1.0, box.maximum.x - box.minimum.x, box.maximum.y - box.minimum.y, box.maximum.z - box.minimum.z});
  const size_t firstNew = m.faces.size();
  std::vector<uint32_t>& removed = m.removed;
  for (int pass = 0; pass < 4; ++pass) {
    bool any = false;
    for (uint32_t p = 0; p < m.points.size(); ++p)
      if (role[p] == 2 && removeFlatVertex(m, p)) {
        removed.push_back(p);
        any = true;
      }
    if (!any) break;
  }
  // A removal that opened the mesh somewhere (a case the local tests above
  // missed) is not worth its faces: the result stays as the cuts left it.
  if (removed.empty() || !pairingKept(m, firstNew)) return;
  // Change the solid in place: the faces that went are dropped, the new ones
  // added, the vertices removed. Faces that stay are not touched (some may
  // be slivers that kwAddFace would refuse today).
  for (size_t fi = 0; fi < firstNew; ++fi)
    if (!m.alive[fi]) dropFace(s, faceNodes[fi]);
  for (size_t fi = firstNew; fi < m.faces.size(); ++fi) {
    if (!m.alive[fi]) continue;
    const auto& f = m.faces[fi];
    kwAddFace(s, coordinates[f[0]], coordinates[f[1]], coordinates[f[2]]);
  }
  for (uint32_t k : removed) {
    ListNode* node = coordinateNodes[k];
    Coordinate* c = static_cast<Coordinate*>(node->item);
    mmRemoveNode(s->coordinates, node);
    kwFreeCoordinate(c);
  }
  kwForgetSolidIndex(s);
}

}  // namespace

// ---- Segments ---------------------------------------------------------------

void kwSwapSegmentEnds(Segment* s) {
  std::swap(s->startCoordinate, s->endCoordinate);
  std::swap(s->startPoint, s->endPoint);
  std::swap(s->startDistance, s->endDistance);
  std::swap(s->startType, s->endType);
}

void kwAddSegmentVertexEnd(Segment* s, Coordinate* v) {
  if (s->endsFound == 0) {
    s->startCoordinate = v;
    s->startPoint.position = v->position;
    s->startType = 0;
    s->startDistance = kwSignedDistanceAlongLine(s->line, &v->position);
    s->endsFound = 1;
  } else if (s->endsFound == 1) {
    s->endCoordinate = v;
    s->endPoint.position = v->position;
    s->endType = 0;
    s->endDistance = kwSignedDistanceAlongLine(s->line, &v->position);
    s->endsFound = 2;
    if (samePosition(&s->startPoint.position, &s->endPoint.position))
      s->middleType = 0;
    else if (s->startType == 0)
      s->middleType = 1;
    if (s->startDistance > s->endDistance) kwSwapSegmentEnds(s);
  }
}

void kwAddSegmentEdgeEnd(Segment* s, Coordinate* u, Coordinate* w) {
  if (s->endsFound >= 2) return;
  Line edge;
  kwLineThroughPoints(&edge, &u->position, &w->position);
  Vector p;
  double along = 0;
  kwIntersectLines(s->line, &edge, &p, &along, nullptr);
  p.w = 1;
  if (s->endsFound == 0) {
    s->startCoordinate = u;
    s->startPoint.position = p;
    s->startType = 1;
    s->middleType = 2;
    s->startDistance = along;
    s->endsFound = 1;
  } else {
    s->endCoordinate = u;
    s->endPoint.position = p;
    s->endType = 1;
    s->middleType = 2;
    s->endDistance = along;
    s->endsFound = 2;
    if (s->endDistance < s->startDistance) kwSwapSegmentEnds(s);
  }
}

void kwInitSegment(Segment* s, const Line* line, Face* f, int sa, int sb, int sc) {
  *s = Segment();
  s->line = line;
  Coordinate* a = f->vertices[0];
  Coordinate* b = f->vertices[1];
  Coordinate* c = f->vertices[2];
  if (sa == 0) {
    kwAddSegmentVertexEnd(s, a);
    if (sb == sc) kwAddSegmentVertexEnd(s, a);
  }
  if (sb == 0) {
    kwAddSegmentVertexEnd(s, b);
    if (sa == sc) kwAddSegmentVertexEnd(s, b);
  }
  if (sc == 0) {
    kwAddSegmentVertexEnd(s, c);
    if (sa == sb) kwAddSegmentVertexEnd(s, c);
  }
  if (s->endsFound == 2) return;
  if (sa * sb == -1) kwAddSegmentEdgeEnd(s, a, b);
  if (sb * sc == -1) kwAddSegmentEdgeEnd(s, b, c);
  if (sc * sa == -1) kwAddSegmentEdgeEnd(s, c, a);
}

int kwSegmentsOverlap(const Segment* own, const Segment* other) {
  return other->startDistance + kOverlap <= own->endDistance &&
         own->startDistance + kOverlap <= other->endDistance;
}

// ---- Split cases ------------------------------------------------------------------

void kwSplitEdgeInTwo(Solid* s, Face* f, const Vector* p, int edge) {
  auto [e0, e1, o] = cornersFrom(f, edge - 1);
  Coordinate* cp = point(s, p);
  face(s, e0, cp, o);
  face(s, cp, e1, o);
}

void kwSplitEdgeInThree(Solid* s, Face* f, const Vector* p, const Vector* q, int edge) {
  auto [e0, e1, o] = cornersFrom(f, edge - 1);
  Coordinate* cp = point(s, p);
  Coordinate* cq = point(s, q);
  face(s, e0, cp, o);
  face(s, cp, cq, o);
  face(s, cq, e1, o);
}

void kwSplitFaceAtVertexInTwo(Solid* s, Face* f, const Vector* p, const Coordinate* vertex) {
  int i = vertexNumber(f, vertex);
  if (i < 0) return;
  auto [v, n1, n2] = cornersFrom(f, i);
  Coordinate* cp = point(s, p);
  face(s, v, cp, n2);
  face(s, cp, n1, n2);
}

void kwSplitFaceAtVertexInThree(Solid* s, Face* f, const Vector* p, const Coordinate* vertex) {
  int i = vertexNumber(f, vertex);
  if (i < 0) return;
  auto [v, n1, n2] = cornersFrom(f, i);
  Coordinate* cp = point(s, p);
  face(s, v, n1, cp);
  face(s, n1, n2, cp);
  face(s, n2, v, cp);
}

void kwSplitFaceAroundPoint(Solid* s, Face* f, const Vector* p) {
  auto [a, b, c] = cornersFrom(f, 0);
  Coordinate* cp = point(s, p);
  face(s, a, b, cp);
  face(s, b, c, cp);
  face(s, c, a, cp);
}

void kwSplitFaceInFour(Solid* s, Face* f, const Vector* p, const Vector* q,
                       const Coordinate* vertex) {
  int i = vertexNumber(f, vertex);
  if (i < 0) return;
  auto [v, n1, n2] = cornersFrom(f, i);
  Coordinate* cp = point(s, p);
  Coordinate* cq = point(s, q);
  face(s, v, cp, cq);
  face(s, cp, n1, cq);
  face(s, n1, n2, cq);
  face(s, n2, v, cq);
}

void kwSplitFaceInThree(Solid* s, Face* f, const Vector* p, const Vector* q, const Coordinate* u,
                        const Coordinate* w) {
  int iu = vertexNumber(f, u), iw = vertexNumber(f, w);
  if (iu < 0 || iw < 0) return;
  // p lies on the edge starting at U, q on the edge starting at W; K is the
  // corner the two edges share, cut off by the segment p-q.
  int k;
  const Vector *x, *y;  // x on the edge ending at K, y on the edge starting at K
  if ((iu + 1) % 3 == iw) {
    k = iw;
    x = p;
    y = q;
  } else if ((iw + 1) % 3 == iu) {
    k = iu;
    x = q;
    y = p;
  } else {
    return;
  }
  auto [corner, after, before] = cornersFrom(f, k);
  Coordinate* cx = point(s, x);
  Coordinate* cy = point(s, y);
  face(s, before, cx, cy);
  face(s, before, cy, after);
  face(s, cx, corner, cy);
}

void kwSplitFaceInFive(Solid* s, Face* f, const Vector* p, const Vector* q, int vertex) {
  auto [v, n1, n2] = cornersFrom(f, vertex - 1);
  Coordinate* cp = point(s, p);
  Coordinate* cq = point(s, q);
  face(s, n1, n2, cp);
  face(s, n1, cp, cq);
  face(s, n2, cq, cp);
  face(s, n1, cq, v);
  face(s, n2, v, cq);
}

// ---- Deciding the split ------------------------------------------------------------

int kwSplitFace(Solid* s, Face* f, Segment* own, const Segment* other) {
  Vector start, end;
  int startType, endType;
  double startDistance, endDistance;
  if (other->startDistance > own->startDistance + kwEpsilon) {
    start = other->startPoint.position;
    startType = own->middleType;
    startDistance = other->startDistance;
  } else {
    start = own->startPoint.position;
    startType = own->startType;
    startDistance = own->startDistance;
  }
  if (own->endDistance - kwEpsilon > other->endDistance) {
    end = other->endPoint.position;
    endType = own->middleType;
    endDistance = other->endDistance;
  } else {
    end = own->endPoint.position;
    endType = own->endType;
    endDistance = own->endDistance;
  }
  if (startType == 0) own->startCoordinate->status = KW_BOUNDARY;
  if (endType == 0) own->endCoordinate->status = KW_BOUNDARY;
  if (startType == 0 && endType == 0) return 0;

  Coordinate* u = own->startCoordinate;
  Coordinate* w = own->endCoordinate;
  Coordinate* a = f->vertices[0];
  Coordinate* b = f->vertices[1];
  Coordinate* c = f->vertices[2];
  if (own->middleType == 1) {
    int edge;
    if ((u == a && w == b) || (u == b && w == a))
      edge = 1;
    else if ((u == b && w == c) || (u == c && w == b))
      edge = 2;
    else
      edge = 3;
    if (startType == 0) {
      kwSplitEdgeInTwo(s, f, &end, edge);
    } else if (endType == 0) {
      kwSplitEdgeInTwo(s, f, &start, edge);
    } else if (startDistance == endDistance) {
      kwSplitEdgeInTwo(s, f, &end, edge);
    } else {
      bool forward = (u == a && w == b) || (u == b && w == c) || (u == c && w == a);
      if (forward)
        kwSplitEdgeInThree(s, f, &start, &end, edge);
      else
        kwSplitEdgeInThree(s, f, &end, &start, edge);
    }
    return 1;
  }
  if (startType == 0 && endType == 1) {
    kwSplitFaceAtVertexInTwo(s, f, &end, w);
  } else if (startType == 1 && endType == 0) {
    kwSplitFaceAtVertexInTwo(s, f, &start, u);
  } else if (startType == 0 && endType == 2) {
    kwSplitFaceAtVertexInThree(s, f, &end, u);
  } else if (startType == 2 && endType == 0) {
    kwSplitFaceAtVertexInThree(s, f, &start, w);
  } else if (startType == 1 && endType == 1) {
    kwSplitFaceInThree(s, f, &start, &end, u, w);
  } else if (startType == 1 && endType == 2) {
    kwSplitFaceInFour(s, f, &start, &end, u);
  } else if (startType == 2 && endType == 1) {
    kwSplitFaceInFour(s, f, &end, &start, w);
  } else if (startType == 2 && endType == 2) {
    if (samePosition(&start, &end)) {
      kwSplitFaceAroundPoint(s, f, &start);
    } else {
      // The vertex the segment points at most directly; the farther end of
      // the segment from it is passed first.
      Vector v;
      kwSubtractVectors(&v, &start, &end);
      double e[3];
      for (int k = 0; k < 3; ++k) {
        Vector d;
        kwSubtractVectors(&d, &end, &f->vertices[k]->position);
        kwNormaliseVector(&d, &d);
        e[k] = std::fabs(kwDotVectors(&v, &d));
      }
      int n = (e[0] > e[1] && e[0] > e[2]) ? 1 : ((e[1] > e[2] && e[1] > e[0]) ? 2 : 3);
      const Vector& corner = f->vertices[n - 1]->position;
      if (kwDistance(&start, &corner) > kwDistance(&end, &corner))
        kwSplitFaceInFive(s, f, &start, &end, n);
      else
        kwSplitFaceInFive(s, f, &end, &start, n);
    }
  } else {
    return 0;
  }
  return 1;
}

namespace {

// A face that the other surface crosses by less than 1e-5 is not split: a
// sliver face crossed across its narrow width, or a corner the surface only
// clips. Its vertices may then lie on both sides of the surface, and the
// classification would spread a status across the surface through them. Such
// vertices are marked as lying on the boundary, which stops the spreading.
void markGrazedVertices(Face* f, const Face* g, const Segment* own, const Segment* other) {
  if (other->startDistance > own->endDistance + kOverlap ||
      own->startDistance > other->endDistance + kOverlap)
    return;
  double d[3];
  bool above = false, below = false;
  for (int i = 0; i < 3; ++i) {
    d[i] = kwFacePlaneDistance(g, &f->vertices[i]->position);
    above = above || d[i] > kwEpsilon;
    below = below || d[i] < -kwEpsilon;
  }
  for (int i = 0; i < 3; ++i)
    if ((above && below) || std::fabs(d[i]) < kOverlap) f->vertices[i]->status = KW_BOUNDARY;
}


// Coplanar faces. Where a face of s lies in the plane of a face g of t, the
// surfaces overlap over the part of the face inside g, and the faces are
// classified by whether their centroid lies in a face of t. That holds only
// when no face of s straddles an edge of g, which the cuts by the faces
// crossing the plane usually, but not always, ensure. So the face is split
// along the edges of g that cross it: each edge acts as a segment on the
// line through it, cut against the face by the plane through the edge at
// right angles to the face. Returns what kwSplitFace returns for the first
// edge that splits the face.
int splitAlongCoplanarFace(Solid* s, Face* f, const Face* g) {
  for (int k = 0; k < 3; ++k) {
    Coordinate* u = g->vertices[k];
    Coordinate* w = g->vertices[(k + 1) % 3];
    Line line;
    kwLineThroughPoints(&line, &u->position, &w->position);
    Vector across;
    kwCrossVectors(&across, &g->normal, &line.direction);
    int fs[3];
    for (int i = 0; i < 3; ++i) {
      Vector d;
      kwSubtractVectors(&d, &f->vertices[i]->position, &u->position);
      fs[i] = sign(kwDotVectors(&across, &d));
    }
    if (fs[0] == fs[1] && fs[1] == fs[2]) continue;
    Segment own, edge;
    kwInitSegment(&own, &line, f, fs[0], fs[1], fs[2]);
    edge.line = &line;
    edge.startCoordinate = u;
    edge.endCoordinate = w;
    edge.startPoint.position = u->position;
    edge.endPoint.position = w->position;
    edge.startDistance = 0;
    edge.endDistance = kwDistance(&u->position, &w->position);
    edge.middleType = 1;
    edge.endsFound = 2;
    if (kwSegmentsOverlap(&own, &edge) && kwSplitFace(s, f, &own, &edge)) return 1;
  }
  return 0;
}

}  // namespace

// ---- Splitting -----------------------------------------------------------------------

namespace {

// The line where the planes of f and g meet, from the normals the faces
// store (their vertices do not move during an operation): direction f x g
// normalised, the point solved with the coordinate along the line's first
// large enough component set to 0. A zero direction when the planes are parallel.
void intersectPlanes(Line* line, const Face* f, const Face* g) {
  const Vector& na = f->normal;
  const Vector& nb = g->normal;
  Vector cross;
  kwCrossVectors(&cross, &na, &nb);
  cross.w = 1;
  line->point = Vector{0, 0, 0, 1};
  kwNormaliseVector(&line->direction, &cross);
  if (kwVectorLength(&cross) < kwEpsilon) {
    line->direction = Vector{0, 0, 0, 1};
    return;
  }
  const double da = kwDotVectors(&na, &f->vertices[0]->position);
  const double db = kwDotVectors(&nb, &g->vertices[0]->position);
  const double ua[3] = {na.x, na.y, na.z}, ub[3] = {nb.x, nb.y, nb.z};
  const int zero = std::fabs(line->direction.x) > kwEpsilon ? 0 : std::fabs(line->direction.y) > kwEpsilon ? 1 : 2;
  const int i = (zero + 1) % 3, j = (zero + 2) % 3;
  const double determinant = ua[i] * ub[j] - ua[j] * ub[i];
  double p[3] = {0, 0, 0};
  p[i] = (da * ub[j] - ua[j] * db) / determinant;
  p[j] = (ua[i] * db - da * ub[i]) / determinant;
  line->point = Vector{p[0], p[1], p[2], 1};
}

}  // namespace

void kwSplitFaces(Solid* s, const Solid* t) {
  if (!kwBoundsIntersect(&s->bounds, &t->bounds)) return;
  // The faces of t that may meet a face of s come from a tree over t's
  // boxes, in t's list order, so the splitting visits the same pairs in the
  // same order as a walk of the whole list would, without the walk.
  FaceTree tree;
  tree.build(t->faces);
  std::vector<uint32_t> candidates;
  // Splits only ever make smaller faces, but a bound keeps a numerically
  // unlucky input (surfaces that nearly coincide) from splitting without end.
  size_t budget = 16 * (static_cast<size_t>(s->faces->count) + t->faces->count) + 4096;
  ListNode* node = s->faces->first;
  while (node && budget > 0) {
    --budget;
    Face* f = static_cast<Face*>(node->item);
    ListNode* following = node->next;
    bool replaced = false;
    candidates.clear();
    if (kwBoundsIntersect(&f->bounds, &t->bounds)) tree.overlapping(&f->bounds, candidates);
    for (uint32_t position : candidates) {
      const Face* g = tree.face(position);
      int fs[3], gs[3];
      for (int i = 0; i < 3; ++i) fs[i] = sign(kwFacePlaneDistance(g, &f->vertices[i]->position));
      const uint32_t before = s->faces->count;
      if (fs[0] == 0 && fs[1] == 0 && fs[2] == 0) {
        if (!splitAlongCoplanarFace(s, f, g)) continue;
      } else {
        if (fs[0] == fs[1] && fs[1] == fs[2]) continue;
        for (int i = 0; i < 3; ++i) gs[i] = sign(kwFacePlaneDistance(f, &g->vertices[i]->position));
        if (gs[0] == gs[1] && gs[1] == gs[2]) continue;
        Line line;
        intersectPlanes(&line, f, g);
        Segment own, other;
        kwInitSegment(&own, &line, f, fs[0], fs[1], fs[2]);
        kwInitSegment(&other, &line, const_cast<Face*>(g), gs[0], gs[1], gs[2]);
        if (!kwSegmentsOverlap(&own, &other)) {
          markGrazedVertices(f, g, &own, &other);
          continue;
        }
        if (!kwSplitFace(s, f, &own, &other)) continue;
      }
      Face* last = static_cast<Face*>(s->faces->last->item);
      if (last == f) continue;  // nothing added and f is the last face: it stays
      if (kwCompareFaces(last, f) == 0) {
        // The split gave f back unchanged: drop the duplicate, keep f.
        dropFace(s, s->faces->last);
        if (!following) following = node->next;
        continue;
      }
      if (s->faces->count == before) continue;  // every piece degenerate: keep f
      if (!following) following = node->next;
      dropFace(s, node);
      replaced = true;
      break;
    }
    // The faces a split appends are visited in turn: `following` is re-read
    // from the list when f was the last face before the split.
    node = replaced ? following : node->next;
  }
}

// ---- Classification ------------------------------------------------------------------

namespace {

// The ray cast of kwClassifyFace over the faces of t that the tree finds
// along the ray, taken in t's list order.
int32_t classifyAlongTree(const Face* f, const FaceTree& tree, std::vector<uint32_t>& candidates) {
  Line ray;
  kwFaceCentroid(&ray.point, f);
  ray.point.w = 1;
  ray.direction = f->normal;
  const Face* nearest = nullptr;
  double nearestK = 0;
  // A pass restarts with a jittered ray when the ray runs in the plane of a
  // face, or when it meets two faces at the nearest distance that disagree
  // (it passes through an edge where the surface folds back, and either face
  // could answer). A few jitters are always enough; the last pass stands.
  for (int restarts = 0; restarts < 64; ++restarts) {
    bool restart = false, ambiguous = false;
    // A face found by a ray that had to be jittered is no answer for the
    // jittered ray: each pass starts afresh.
    nearest = nullptr;
    double nearestDistance = DBL_MAX;
    candidates.clear();
    tree.alongRay(&ray, candidates);
    for (uint32_t position : candidates) {
      const Face* g = tree.face(position);
      double k = kwDotVectors(&g->normal, &ray.direction);
      Vector hit;
      double d;
      if (!kwIntersectLinePlane(&ray, &g->normal, &g->vertices[0]->position, &hit, &d)) continue;
      if (std::fabs(d) < kwEpsilon) {
        if (std::fabs(k) < kwEpsilon) {
          kwJitterLine(&ray);
          restart = true;
          break;
        }
        if (kwPointInFace(g, &hit)) return k > kwEpsilon ? KW_SAME : KW_OPPOSITE;
      } else if (std::fabs(k) > kwEpsilon && d > kwEpsilon && d < nearestDistance + kwEpsilon &&
                 kwPointInFace(g, &hit)) {
        if (d > nearestDistance - kwEpsilon) {
          ambiguous = ambiguous || (k > 0) != (nearestK > 0);
          continue;  // the first face found wins at equal distances
        }
        ambiguous = false;
        nearest = g;
        nearestDistance = d;
        nearestK = k;
      }
    }
    if (ambiguous && !restart && restarts < 63) {
      kwJitterLine(&ray);
      restart = true;
    }
    if (!restart) break;
  }
  if (!nearest) return KW_OUTSIDE;
  return nearestK > kwEpsilon ? KW_INSIDE : KW_OUTSIDE;
}

}  // namespace

int32_t kwClassifyFace(const Face* f, const Solid* t) {
  FaceTree tree;
  tree.build(t->faces);
  std::vector<uint32_t> candidates;
  return classifyAlongTree(f, tree, candidates);
}

void kwClassifyFaces(Solid* s, const Solid* t) {
  for (ListNode* n = s->faces->first; n; n = n->next) {
    Face* f = static_cast<Face*>(n->item);
    for (int i = 0; i < 3; ++i) {
      kwLinkCoordinates(f->vertices[i], f->vertices[(i + 1) % 3]);
      kwLinkCoordinates(f->vertices[(i + 1) % 3], f->vertices[i]);
    }
  }
  FaceTree tree;
  tree.build(t->faces);
  std::vector<uint32_t> candidates;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    Face* f = static_cast<Face*>(n->item);
    if (kwFaceStatusFromCoordinates(f)) continue;
    f->status = classifyAlongTree(f, tree, candidates);
    for (int i = 0; i < 3; ++i)
      if (f->vertices[i]->status == 0) kwSpreadStatus(f->vertices[i], f->status);
  }
  for (ListNode* n = s->coordinates->first; n; n = n->next)
    mmClearList(static_cast<Coordinate*>(n->item)->adjacent);
}

void kwFlipInsideFaces(Solid* s) {
  for (ListNode* n = s->faces->first; n; n = n->next) {
    Face* f = static_cast<Face*>(n->item);
    if (f->status == KW_INSIDE) kwFlipFace(f);
  }
}

// ---- Work record and assembly ------------------------------------------------------

SolidBoolean* kwNewSolidBoolean(const Solid* a, const Solid* b) {
  SolidBoolean* r = mmNew<SolidBoolean>();
  if (!r) return nullptr;
  r->first = kwCopySolid(a);
  r->second = kwCopySolid(b);
  r->vertices = mmNewList(kwCompareCoordinates, nullptr);
  r->indices = mmNewList(mmCompareIntegers, mmRelease);
  r->vertexHash = new (std::nothrow) PositionHash();
  if (!r->first || !r->second || !r->vertices || !r->indices || !r->vertexHash) {
    kwFreeSolidBoolean(r);
    return nullptr;
  }
  kwSplitFaces(r->first, r->second);
  kwSplitFaces(r->second, r->first);
  kwClassifyFaces(r->first, r->second);
  kwClassifyFaces(r->second, r->first);
  return r;
}

void kwFreeSolidBoolean(SolidBoolean* r) {
  if (!r) return;
  kwFreeSolid(r->first);
  kwFreeSolid(r->second);
  if (r->vertices) mmFreeList(r->vertices);
  if (r->indices) mmFreeList(r->indices);
  delete r->vertexHash;
  mmDelete(r);
}

void kwCollectBooleanFaces(SolidBoolean* r, const Solid* solid, int32_t status1, int32_t status2) {
  for (ListNode* n = solid->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    if (f->status != status1 && f->status != status2) continue;
    int64_t index[3];
    for (int i = 0; i < 3; ++i) {
      Coordinate* v = f->vertices[i];
      // The first vertex-list entry at an equal position, found by hash.
      index[i] = r->vertexHash->findRank(&v->position);
      if (index[i] < 0) {
        index[i] = r->vertices->count;
        if (!mmAppendItem(r->vertices, v)) return;
        r->vertexHash->insert(v, static_cast<uint32_t>(index[i]));
      }
    }
    // All three indexes or none, so that the list stays in triples.
    int32_t* entry[3];
    for (int i = 0; i < 3; ++i) {
      entry[i] = static_cast<int32_t*>(mmAllocate(sizeof(int32_t)));
      if (entry[i]) *entry[i] = static_cast<int32_t>(index[i]);
    }
    if (!entry[0] || !entry[1] || !entry[2]) {
      for (int32_t* e : entry) mmRelease(e);
      continue;
    }
    for (int i = 0; i < 3; ++i) {
      if (!mmAppendItem(r->indices, entry[i])) {
        // Unwind this face's entries already appended.
        for (int j = 0; j < i; ++j) {
          mmRelease(r->indices->last->item);
          mmRemoveLast(r->indices);
        }
        for (int j = i; j < 3; ++j) mmRelease(entry[j]);
        return;
      }
    }
  }
}

Solid* kwBuildBooleanSolid(SolidBoolean* r, int32_t k1, int32_t k2, int32_t k3) {
  kwCollectBooleanFaces(r, r->first, k1, k2);
  kwCollectBooleanFaces(r, r->second, k3, k3);
  Solid* result = kwNewSolid();
  if (!result) return nullptr;
  std::vector<Coordinate*> vertices;
  vertices.reserve(r->vertices->count);
  for (ListNode* n = r->vertices->first; n; n = n->next) {
    Coordinate* c = kwAddCoordinate(result, static_cast<Coordinate*>(n->item), 0);
    if (!c) {
      kwFreeSolid(result);
      return nullptr;
    }
    vertices.push_back(c);
  }
  for (ListNode* n = r->indices->first; n && n->next && n->next->next; n = n->next->next->next) {
    int32_t i1 = *static_cast<int32_t*>(n->item);
    int32_t i2 = *static_cast<int32_t*>(n->next->item);
    int32_t i3 = *static_cast<int32_t*>(n->next->next->item);
    kwAddFace(result, vertices[i1], vertices[i2], vertices[i3]);
  }
  bool guessed = false;
  closeSeams(result, guessed);
  removeFlatVertices(result);
  kwComputeBounds(&result->bounds, result->coordinates);
  return result;
}

// ---- The operations ----------------------------------------------------------------

namespace {

// Removes the coordinates that no face uses. Marks the used ones in their
// status field, a scratch field of the booleans, and sets it back to 0.
void dropLooseCoordinates(Solid* s) {
  for (ListNode* n = s->coordinates->first; n; n = n->next) static_cast<Coordinate*>(n->item)->status = 0;
  for (ListNode* n = s->faces->first; n; n = n->next)
    for (Coordinate* c : static_cast<Face*>(n->item)->vertices) c->status = 1;
  bool dropped = false;
  for (ListNode* n = s->coordinates->first; n;) {
    ListNode* next = n->next;
    Coordinate* c = static_cast<Coordinate*>(n->item);
    if (c->status == 0) {
      mmRemoveNode(s->coordinates, n);
      kwFreeCoordinate(c);
      dropped = true;
    } else {
      c->status = 0;
    }
    n = next;
  }
  if (dropped) kwForgetSolidIndex(s);
}

// Faces of a result that kwAddFace would refuse (no area to speak of, where
// points computed apart landed together or in line, or a real sliver where
// the surfaces cross at a tiny angle) are removed without opening the
// surface: each by flipping one of its edges with the face across it or by
// collapsing one of its edges, whichever changes the volume least. Both keep
// every edge paired; taking the least change keeps the volume exact where
// the surfaces cross at a tiny angle, since there an edge in line with the
// sliver or a corner moving within its own plane changes nothing.
struct IndexMesh {
  std::vector<Vector> points;
  std::vector<std::array<uint32_t, 3>> faces;
  std::vector<bool> alive;
};

bool repeated(const std::array<uint32_t, 3>& f) { return f[0] == f[1] || f[1] == f[2] || f[2] == f[0]; }

// The faces around each point, each list in the order its faces were added,
// all kept in one array of links: filling the lists of a large result
// allocates nothing per point, and emptying them keeps the room.
class PointFaces {
 public:
  void reset(size_t points) {
    head_.assign(points, -1);
    tail_.assign(points, -1);
    links_.clear();
  }
  void add(uint32_t point, uint32_t face) {
    const int32_t k = static_cast<int32_t>(links_.size());
    links_.push_back({face, -1});
    if (tail_[point] < 0)
      head_[point] = k;
    else
      links_[tail_[point]].next = k;
    tail_[point] = k;
  }
  // Walks a list by link numbers, so that adding to other lists meanwhile is safe.
  class Iterator {
   public:
    Iterator(const PointFaces* owner, int32_t link) : owner_(owner), link_(link) {}
    uint32_t operator*() const { return owner_->links_[link_].face; }
    Iterator& operator++() {
      link_ = owner_->links_[link_].next;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return link_ != other.link_; }

   private:
    const PointFaces* owner_;
    int32_t link_;
  };
  struct Range {
    Iterator first;
    Iterator begin() const { return first; }
    Iterator end() const { return Iterator(nullptr, -1); }
  };
  Range operator[](uint32_t point) const { return Range{Iterator(this, head_[point])}; }

 private:
  struct Link {
    uint32_t face;
    int32_t next;
  };
  std::vector<int32_t> head_, tail_;
  std::vector<Link> links_;
};

void removeDegenerateFaces(IndexMesh& m) {
  // Flips per face: a face flipped again and again lies in a strip of
  // points all in line, where no flip helps; it is collapsed instead.
  std::vector<uint8_t> flips(m.faces.size(), 0);
  bool patient = true;
  // Whether each face is one kwAddFace takes (0 not asked yet, 1 yes, 2
  // no): the points never move, so the answer holds until a flip or a
  // collapse changes the face's corners.
  std::vector<uint8_t> taken(m.faces.size(), 0);
  auto isTaken = [&](uint32_t fi) {
    if (taken[fi] == 0) {
      const auto& f = m.faces[fi];
      taken[fi] = faceTaken(m.points[f[0]], m.points[f[1]], m.points[f[2]]) ? 1 : 2;
    }
    return taken[fi] == 1;
  };
  // The maps of edges and corners, made again at the start of each pass that
  // needs them (in face order, so every pass finds faces the same way) into
  // the room the first one took: a pass over a large result allocates
  // nothing.
  FlatMap<uint32_t> byEdge;
  PointFaces around;
  auto enter = [&](uint32_t fi) {
    const auto& f = m.faces[fi];
    for (int i = 0; i < 3; ++i) {
      byEdge[kwPairKey(f[i], f[(i + 1) % 3])] = fi;
      around.add(f[i], fi);
    }
  };
  for (int pass = 0; pass < 64; ++pass) {
    // Most results have no such face: find out before building the maps.
    bool found = false;
    for (uint32_t fi = 0; fi < m.faces.size() && !found; ++fi) {
      const auto& f = m.faces[fi];
      found = m.alive[fi] && (repeated(f) || !isTaken(fi));
    }
    if (!found) return;
    byEdge.clear();
    byEdge.reserve(3 * m.faces.size());
    around.reset(m.points.size());
    for (uint32_t fi = 0; fi < m.faces.size(); ++fi) {
      if (m.alive[fi] && repeated(m.faces[fi])) m.alive[fi] = false;
      if (m.alive[fi]) enter(fi);
    }
    // The live face that uses the directed edge a-b, or -1.
    auto faceUsing = [&](uint32_t a, uint32_t b) -> int64_t {
      const uint32_t* found = byEdge.find(kwPairKey(a, b));
      auto has = [&](uint32_t gi) {
        if (!m.alive[gi]) return false;
        const auto& g = m.faces[gi];
        for (int i = 0; i < 3; ++i)
          if (g[i] == a && g[(i + 1) % 3] == b) return true;
        return false;
      };
      if (found && has(*found)) return *found;
      for (uint32_t gi : around[a])
        if (has(gi)) return gi;
      return -1;
    };
    bool changed = false, waiting = false;
    for (uint32_t fi = 0; fi < m.faces.size(); ++fi) {
      if (!m.alive[fi]) continue;
      auto& f = m.faces[fi];
      if (repeated(f)) {
        m.alive[fi] = false;
        changed = true;
        continue;
      }
      if (isTaken(fi)) continue;
      const Vector* p[3] = {&m.points[f[0]], &m.points[f[1]], &m.points[f[2]]};
      double length[3];
      for (int i = 0; i < 3; ++i) length[i] = kwDistance(p[i], p[(i + 1) % 3]);
      const int longest = length[0] >= length[1] && length[0] >= length[2] ? 0 : (length[1] >= length[2] ? 1 : 2);
      const int shortest = length[0] <= length[1] && length[0] <= length[2] ? 0 : (length[1] <= length[2] ? 1 : 2);
      const double height = length[longest] > 0 ? 2 * triangleArea(*p[0], *p[1], *p[2]) / length[longest] : 0;
      // The candidate mends: flipping an edge with the face across (a thin
      // face only its longest edge, unless the flip leaves two proper faces)
      // changes the volume by the tetrahedron of the four corners;
      // collapsing an edge by what the moved corner's faces sweep. The one
      // that changes the volume least is taken, a flip on a tie. A face
      // flipped again and again lies in a strip of points all in line,
      // where no flip helps: it is collapsed.
      const bool thin = height <= 1e-3 * length[longest];
      double least = INFINITY;
      int flipEdge = -1;
      uint32_t flipAcross = 0;
      bool flipNone = false, flipProper = false;
      bool cancelled = false;
      // A face out of flips still takes a flip that changes nothing and
      // leaves two proper faces: such a flip ends the strip (one face fewer
      // that kwAddFace refuses), where a collapse would move a corner and
      // change the volume.
      const bool outOfFlips = flips[fi] >= 6;
      for (int k = 0; k < 3; ++k) {
        const int edge = (longest + k) % 3;
        const uint32_t u = f[edge], v = f[(edge + 1) % 3], w = f[(edge + 2) % 3];
        const int64_t across = faceUsing(v, u);
        if (across < 0 || across == fi) continue;
        const uint32_t ni = static_cast<uint32_t>(across);
        const auto& g = m.faces[ni];
        const int at = g[0] == v ? 0 : (g[1] == v ? 1 : 2);
        const uint32_t x = g[(at + 2) % 3];
        if (g[(at + 1) % 3] != u) continue;
        if (x == w) {
          // The face across is this one reversed: the two cancel.
          m.alive[fi] = false;
          m.alive[ni] = false;
          cancelled = true;
          break;
        }
        // Any flip but a thin face's longest edge (whose third corner then
        // lies alongside that edge) must leave two proper faces turned the
        // way the face across was, not folded over it.
        if (!(thin && k == 0)) {
          const Vector before = areaVector(m.points[v], m.points[u], m.points[x]);
          const Vector first = areaVector(m.points[w], m.points[u], m.points[x]);
          const Vector second = areaVector(m.points[v], m.points[w], m.points[x]);
          if (!faceTaken(m.points[w], m.points[u], m.points[x]) || !faceTaken(m.points[v], m.points[w], m.points[x]) ||
              !(kwDotVectors(&before, &first) > 0) || !(kwDotVectors(&before, &second) > 0))
            continue;
        }
        Vector uv, uw, ux, n;
        kwSubtractVectors(&uv, &m.points[v], &m.points[u]);
        kwSubtractVectors(&uw, &m.points[w], &m.points[u]);
        kwSubtractVectors(&ux, &m.points[x], &m.points[u]);
        kwCrossVectors(&n, &uv, &uw);
        const double change = std::fabs(kwDotVectors(&n, &ux));
        // A change lost in the rounding of the corners (the four points in
        // one plane, or the face's three in line) is none: such flips are
        // told apart by whether they leave two proper faces, which ends a
        // strip of faces in line instead of flipping within it.
        const double scale = kwVectorLength(&uv) * kwVectorLength(&uw) * kwVectorLength(&ux);
        const bool none = change <= 1e-12 * scale;
        const bool proper = faceTaken(m.points[w], m.points[u], m.points[x]) && faceTaken(m.points[v], m.points[w], m.points[x]);
        if (outOfFlips && !(none && proper)) continue;
        const bool better = flipEdge < 0 || (none && !flipNone) || (none && flipNone && proper && !flipProper) ||
                            (!none && !flipNone && change < least);
        if (better) {
          least = none ? 0 : change;
          flipEdge = edge;
          flipAcross = ni;
          flipNone = none;
          flipProper = proper;
        }
      }
      if (cancelled) {
        changed = true;
        continue;
      }
      // A face whose only flips change nothing and leave a face of no area
      // waits while other faces are mended: a proper face may come next to
      // it, ending the strip instead of flipping within it.
      if (patient && flipEdge >= 0 && flipNone && !flipProper) {
        waiting = true;
        continue;
      }
      changed = true;
      // Six times the change of volume when corner `from` moves to `to`;
      // `folds` tells whether a proper face around `from` that stays would
      // turn over.
      auto volumeChange = [&](uint32_t from, uint32_t to, bool& folds) {
        folds = false;
        Vector move;
        kwSubtractVectors(&move, &m.points[to], &m.points[from]);
        double change = 0;
        // A face enters its corners' lists again each time a flip changes
        // it: each is counted once.
        std::vector<uint32_t> star;
        for (uint32_t gi : around[from]) {
          if (!m.alive[gi] || std::find(star.begin(), star.end(), gi) != star.end()) continue;
          star.push_back(gi);
          const auto& g = m.faces[gi];
          const int at = g[0] == from ? 0 : (g[1] == from ? 1 : 2);
          if (g[at] != from) continue;
          const Vector& b = m.points[g[(at + 1) % 3]];
          const Vector& c = m.points[g[(at + 2) % 3]];
          Vector bc;
          kwCrossVectors(&bc, &b, &c);
          change += kwDotVectors(&move, &bc);
          if (g[(at + 1) % 3] != to && g[(at + 2) % 3] != to && faceTaken(m.points[from], b, c)) {
            const Vector before = areaVector(m.points[from], b, c), after = areaVector(m.points[to], b, c);
            folds = folds || !(kwDotVectors(&before, &after) > 0);
          }
        }
        return std::fabs(change);
      };
      // A collapse that folds a face over competes only when nothing else can be done.
      uint32_t from = f[shortest], to = f[(shortest + 1) % 3];
      bool collapse = flipEdge < 0;
      double leastFolding = INFINITY;
      bool folding = collapse;
      for (int i = 0; i < 3 && !flipNone; ++i)
        for (int way = 0; way < 2; ++way) {
          const uint32_t x = f[(i + way) % 3], y = f[(i + 1 - way) % 3];
          bool folds;
          const double change = volumeChange(x, y, folds);
          if (!folds && change < least) {
            least = change;
            from = x;
            to = y;
            collapse = true;
            folding = false;
          } else if (folds && folding && change < leastFolding) {
            leastFolding = change;
            from = x;
            to = y;
          }
        }
      if (!collapse) {
        const uint32_t u = f[flipEdge], v = f[(flipEdge + 1) % 3], w = f[(flipEdge + 2) % 3];
        const auto& g = m.faces[flipAcross];
        const uint32_t x = g[((g[0] == v ? 0 : (g[1] == v ? 1 : 2)) + 2) % 3];
        m.faces[fi] = {w, u, x};
        m.faces[flipAcross] = {v, w, x};
        taken[fi] = taken[flipAcross] = 0;
        enter(fi);
        enter(flipAcross);
        ++flips[fi];
        ++flips[flipAcross];
        continue;
      }
      for (uint32_t gi : around[from]) {
        if (!m.alive[gi]) continue;
        for (uint32_t& k : m.faces[gi])
          if (k == from) k = to;
        taken[gi] = 0;
        if (repeated(m.faces[gi]))
          m.alive[gi] = false;
        else
          enter(gi);
      }
    }
    if (!changed && waiting && patient) {
      patient = false;
      continue;
    }
    if (!changed) return;
  }
}

// Sets of numbers joined step by step (union-find): root(k) names the set
// that holds k.
struct Partition {
  std::vector<uint32_t> parent;
  explicit Partition(size_t count) : parent(count) {
    for (uint32_t k = 0; k < count; ++k) parent[k] = k;
  }
  uint32_t root(uint32_t k) {
    while (parent[k] != k) k = parent[k] = parent[parent[k]];
    return k;
  }
  void join(uint32_t a, uint32_t b) {
    a = root(a);
    b = root(b);
    if (a != b) parent[a] = b;
  }
};

// How a set of faces uses an edge: how often, the uses from its lower corner
// less those towards it, and the first face that uses it.
struct EdgeUse {
  uint32_t count = 0;
  int32_t balance = 0;
  uint32_t face = 0;
};

// Patches: the faces for which `takes`(i) holds, joined through edges that
// two of them use, once each way. `corners`(i) gives face i's three corner
// numbers; `uses` receives every edge's use by the faces taken.
template <typename Corners, typename Takes>
Partition pairedPatches(size_t faces, Corners corners, Takes takes, FlatMap<EdgeUse>& uses) {
  uses.reset(3 * faces / 2 + 3);
  for (size_t i = 0; i < faces; ++i) {
    if (!takes(i)) continue;
    const std::array<uint32_t, 3> c = corners(i);
    for (int k = 0; k < 3; ++k) {
      const uint32_t u = c[k], w = c[(k + 1) % 3];
      EdgeUse& use = uses[kwEdgeKey(u, w)];
      if (use.count++ == 0) use.face = static_cast<uint32_t>(i);
      use.balance += u < w ? 1 : -1;
    }
  }
  Partition patch(faces);
  for (size_t i = 0; i < faces; ++i) {
    if (!takes(i)) continue;
    const std::array<uint32_t, 3> c = corners(i);
    for (int k = 0; k < 3; ++k) {
      const EdgeUse& use = *uses.find(kwEdgeKey(c[k], c[(k + 1) % 3]));
      if (use.count == 2 && use.balance == 0) patch.join(static_cast<uint32_t>(i), use.face);
    }
  }
  return patch;
}

// The volume a set of triangles encloses with one of its corners, its area
// and its box. The volume is summed over cones from a corner of the set
// rather than from the origin: far from the origin the cones' volumes are
// large and nearly cancel, and their rounding would swamp the thickness
// measured.
struct Sweep {
  double volume = 0, area = 0;
  Bounds box{{INFINITY, INFINITY, INFINITY, 1}, {-INFINITY, -INFINITY, -INFINITY, 1}};
  size_t triangles = 0;
  Vector apex{0, 0, 0, 1};

  void add(const Vector& a, const Vector& b, const Vector& c) {
    if (triangles++ == 0) apex = a;
    Vector pa, pb, pc, bc;
    kwSubtractVectors(&pa, &a, &apex);
    kwSubtractVectors(&pb, &b, &apex);
    kwSubtractVectors(&pc, &c, &apex);
    kwCrossVectors(&bc, &pb, &pc);
    volume += kwDotVectors(&pa, &bc) / 6;
    area += triangleArea(a, b, c);
    for (const Vector* p : {&a, &b, &c}) {
      box.minimum = {std::min(box.minimum.x, p->x), std::min(box.minimum.y, p->y), std::min(box.minimum.z, p->z), 1};
      box.maximum = {std::max(box.maximum.x, p->x), std::max(box.maximum.y, p->y), std::max(box.maximum.z, p->z), 1};
    }
  }
  // Whether the set has no thickness a coordinate can resolve: a volume
  // below 1e-12 of its area times its extent or, for a small set far from
  // the origin, times the size of its coordinates, whose rounding is what
  // leaves two faces lying on each other apart.
  bool thin() const {
    const Bounds& b = box;
    const double extent = std::max({b.maximum.x - b.minimum.x, b.maximum.y - b.minimum.y, b.maximum.z - b.minimum.z,
                                    std::fabs(b.minimum.x), std::fabs(b.minimum.y), std::fabs(b.minimum.z),
                                    std::fabs(b.maximum.x), std::fabs(b.maximum.y), std::fabs(b.maximum.z)});
    return std::fabs(volume) <= 1e-12 * area * extent;
  }
};

// The faces of the parts of a surface (faces joined through shared corners)
// that enclose no volume: sheets where faces of both operands lie on each
// other facing opposite ways but were cut differently, so that they do not
// cancel face by face. A part counts as such when its volume is below 1e-12
// of its area times its extent (or its coordinates' size), a thickness no
// coordinate can resolve. With `atSharedEdges`, a part is also split where
// an edge has more than two faces, into patches of faces joined through
// edges used once each way, and a patch that uses every edge it has as often
// one way as back and encloses no volume is a sheet too: a flat pocket
// hanging on the body by an edge, where a sliver between the operands'
// faces closed up at a corner. `corners(i, number, position)` gives face
// i's corners (numbers below `count`).
template <typename Corners>
std::vector<bool> sheetFaces(uint32_t count, size_t faces, Corners corners, bool atSharedEdges = false) {
  Partition joined(count);
  auto root = [&](uint32_t c) { return joined.root(c); };
  std::vector<Sweep> parts(count);
  uint32_t number[3];
  const Vector* at[3];
  for (size_t i = 0; i < faces; ++i) {
    corners(i, number, at);
    for (int k = 1; k < 3; ++k) joined.join(number[k], number[0]);
  }
  for (size_t i = 0; i < faces; ++i) {
    corners(i, number, at);
    parts[root(number[0])].add(*at[0], *at[1], *at[2]);
  }
  // A coordinate no face uses makes no sheet.
  auto sheet = [](const Sweep& part) { return part.triangles > 0 && part.thin(); };
  std::vector<bool> out;
  bool any = false;
  for (const Sweep& part : parts) any = any || sheet(part);
  if (any) {
    out.assign(faces, false);
    for (size_t i = 0; i < faces; ++i) {
      corners(i, number, at);
      out[i] = sheet(parts[root(number[0])]);
    }
  }
  if (!atSharedEdges) return out;
  FlatMap<EdgeUse> uses(1);
  Partition patch = pairedPatches(
      faces,
      [&](size_t i) {
        corners(i, number, at);
        return std::array<uint32_t, 3>{number[0], number[1], number[2]};
      },
      [](size_t) { return true; }, uses);
  bool shared = false;
  for (size_t i = 0; i < faces && !shared; ++i) {
    corners(i, number, at);
    for (int k = 0; k < 3; ++k) shared = shared || uses.find(kwEdgeKey(number[k], number[(k + 1) % 3]))->count > 2;
  }
  if (!shared) return out;
  // A patch closes by itself when every edge of it is inside it (two faces,
  // once each way) or has more than two faces, of which the patch's own use
  // it as often one way as back.
  std::vector<Sweep> sweeps(faces);
  std::vector<bool> open(faces, false);
  std::vector<std::pair<std::pair<uint64_t, uint32_t>, int32_t>> sharedUses;  // ((edge, patch), +1 or -1)
  for (size_t i = 0; i < faces; ++i) {
    corners(i, number, at);
    const uint32_t p = patch.root(static_cast<uint32_t>(i));
    sweeps[p].add(*at[0], *at[1], *at[2]);
    for (int k = 0; k < 3; ++k) {
      const uint32_t u = number[k], w = number[(k + 1) % 3];
      const EdgeUse& use = *uses.find(kwEdgeKey(u, w));
      if (use.count > 2)
        sharedUses.push_back({{kwEdgeKey(u, w), p}, u < w ? 1 : -1});
      else if (use.count != 2 || use.balance != 0)
        open[p] = true;
    }
  }
  std::sort(sharedUses.begin(), sharedUses.end());
  for (size_t j = 0; j < sharedUses.size();) {
    int32_t sum = 0;
    size_t end = j;
    for (; end < sharedUses.size() && sharedUses[end].first == sharedUses[j].first; ++end) sum += sharedUses[end].second;
    if (sum != 0) open[sharedUses[j].first.second] = true;
    j = end;
  }
  for (size_t i = 0; i < faces; ++i) {
    const uint32_t p = patch.root(static_cast<uint32_t>(i));
    if (open[p] || !sheet(sweeps[p])) continue;
    if (out.empty()) out.assign(faces, false);
    out[i] = true;
  }
  return out;
}

// Drops the sheets of a result (see sheetFaces).
void dropSheets(Solid* s, bool atSharedEdges) {
  // Coordinates numbered in their status field (a scratch field of the
  // booleans, set back to 0).
  uint32_t number = 0;
  for (ListNode* n = s->coordinates->first; n; n = n->next)
    static_cast<Coordinate*>(n->item)->status = static_cast<int32_t>(number++);
  auto index = [&](const Coordinate* c) { return static_cast<uint32_t>(c->status); };
  bool foreign = false;  // a corner outside the coordinate list: left alone
  std::vector<ListNode*> nodes;
  for (ListNode* n = s->faces->first; n && !foreign; n = n->next) {
    nodes.push_back(n);
    for (const Coordinate* c : static_cast<const Face*>(n->item)->vertices) foreign = foreign || index(c) >= number;
  }
  if (!foreign) {
    const std::vector<bool> sheet =
        sheetFaces(number, nodes.size(), [&](size_t i, uint32_t corner[3], const Vector* at[3]) {
          const Face* f = static_cast<const Face*>(nodes[i]->item);
          for (int k = 0; k < 3; ++k) {
            corner[k] = index(f->vertices[k]);
            at[k] = &f->vertices[k]->position;
          }
        },
        atSharedEdges);
    for (size_t i = 0; i < sheet.size(); ++i)
      if (sheet[i]) dropFace(s, nodes[i]);
  }
  for (ListNode* n = s->coordinates->first; n; n = n->next) static_cast<Coordinate*>(n->item)->status = 0;
}

// The result of an operation from the two surfaces cut along each other:
// the pieces of the first solid of status `keepFirst`, those of the second of
// status `keepSecond` (reversed when `flipSecond`). Pieces of both solids
// lying on each other facing opposite ways cancel (dropFins), which is how
// faces shared by the operands leave a union or a difference.
// Whether the faces leave some edge used more often one way than back.
bool selectionOpen(const IndexMesh& m) {
  FlatMap<int32_t> balance(3 * m.faces.size() / 2);
  size_t unbalanced = 0;
  for (const auto& f : m.faces)
    for (int k = 0; k < 3; ++k) {
      const uint32_t u = f[k], w = f[(k + 1) % 3];
      if (u == w) continue;
      int32_t& uses = balance[kwEdgeKey(u, w)];
      const bool was = uses != 0;
      uses += u < w ? 1 : -1;
      if (was != (uses != 0)) was ? --unbalanced : ++unbalanced;
    }
  return unbalanced != 0;
}

// Whether some edge of a selection is used twice the same way: two pieces
// kept over one place, or parts of the result meeting along an edge. A sound
// cut of solids in general position keeps neither (pieces lying on each
// other facing opposite ways cancel, and of two facing the same way the
// growth of the moved operand puts one inside the other); it comes of
// crossing points that round onto one position, where pieces of both
// operands were taken for lying outside each other, or where pieces inside
// the other solid close up with pieces around them (a region then counted
// twice in the volume).
bool edgeUsedTwiceOneWay(const IndexMesh& m) {
  FlatMap<uint8_t> used(3 * m.faces.size());
  for (size_t i = 0; i < m.faces.size(); ++i) {
    const auto& f = m.faces[i];
    if (!m.alive[i] || repeated(f)) continue;
    for (int k = 0; k < 3; ++k)
      if (!used.emplace(kwPairKey(f[k], f[(k + 1) % 3]), 1).second) return true;
  }
  return false;
}

// Whether the pieces a cut kept fail to make a sound surface: an edge used
// more often one way than back, or twice the same way.
bool selectionUnsound(const IndexMesh& m) { return selectionOpen(m) || edgeUsedTwiceOneWay(m); }

// Whether `count` triangles (corner c of triangle j: corner(j, c)) lie in
// one plane to the thickness a sheet is told by: the volume they sweep from
// one of their corners is nothing against their area and size.
template <typename Corner>
bool inOnePlane(size_t count, Corner corner) {
  Sweep sweep;
  for (size_t j = 0; j < count; ++j) sweep.add(corner(j, 0), corner(j, 1), corner(j, 2));
  return sweep.thin();
}

// Turns over the patches of a selection that face the wrong way, where the
// pieces kept do not meet. A patch is a set of faces joined through edges
// that two of them use, once each way; the largest patch is the body of the
// result and stays as it is, and so does every patch that does not lie in
// one plane. Patches that share edges form a group, and of
// each group the choice of patches with the fewest faces whose turning
// leaves every edge the group uses as often one way as back is turned
// (nothing where no choice does, or where the group has too many patches to
// try every choice). Where the first operand crosses itself by the rounding
// of its points (thin wedges where an earlier cut met a face at a tiny
// angle), the crossings of a piece of the second with it do not tell which
// way the piece faces; the faces around it do. Faces on the same corners
// facing opposite ways cancel later (dropFins) and belong to no patch.
// Returns whether any patch was turned.
bool turnReversedPatches(IndexMesh& m) {
  const size_t count = m.faces.size();
  // Faces on the same corners facing opposite ways cancel (dropFins takes
  // them out later): they join nothing and belong to no patch.
  std::vector<bool> part(count, false);
  {
    std::vector<std::pair<std::array<uint32_t, 3>, uint32_t>> sorted;
    sorted.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      if (!m.alive[i] || repeated(m.faces[i])) continue;
      part[i] = true;
      std::array<uint32_t, 3> c = m.faces[i];
      std::sort(c.begin(), c.end());
      sorted.push_back({c, i});
    }
    std::sort(sorted.begin(), sorted.end());
    // Whether face i runs its corners in their ascending order's cyclic order.
    auto ascending = [&](uint32_t i) {
      const auto& f = m.faces[i];
      const uint32_t low = std::min({f[0], f[1], f[2]});
      const int at = f[0] == low ? 0 : (f[1] == low ? 1 : 2);
      return f[(at + 1) % 3] < f[(at + 2) % 3];
    };
    for (size_t j = 0; j < sorted.size();) {
      size_t end = j;
      while (end < sorted.size() && sorted[end].first == sorted[j].first) ++end;
      std::vector<uint32_t> up, down;
      for (size_t k = j; k < end; ++k) (ascending(sorted[k].second) ? up : down).push_back(sorted[k].second);
      for (size_t k = 0; k < std::min(up.size(), down.size()); ++k) part[up[k]] = part[down[k]] = false;
      j = end;
    }
  }
  FlatMap<EdgeUse> uses(1);
  Partition patchOfFace = pairedPatches(
      count, [&](size_t i) { return m.faces[i]; }, [&](size_t i) { return part[i]; }, uses);
  auto root = [&](uint32_t i) { return patchOfFace.root(i); };
  auto balance = [&](uint64_t edge) { return uses.find(edge)->balance; };
  std::vector<uint32_t> size(count, 0);
  uint32_t largest = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (part[i] && ++size[root(i)] > size[largest]) largest = root(i);
  // The patches other than the largest that use an edge used more often one
  // way than back, and each patch's own use of every edge it uses (the
  // number of times from the lower point less the times towards it).
  std::vector<uint32_t> patchOf(count, UINT32_MAX);  // root -> candidate number
  struct Patch {
    std::vector<uint32_t> faces;
    std::vector<std::pair<uint64_t, int32_t>> edges;
  };
  std::vector<Patch> patches;
  for (uint32_t i = 0; i < count; ++i) {
    if (!part[i] || root(i) == largest) continue;
    const auto& f = m.faces[i];
    bool open = false;
    for (int k = 0; k < 3; ++k) open = open || balance(kwEdgeKey(f[k], f[(k + 1) % 3])) != 0;
    if (!open || patchOf[root(i)] != UINT32_MAX) continue;
    patchOf[root(i)] = static_cast<uint32_t>(patches.size());
    patches.emplace_back();
  }
  if (patches.empty()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!part[i] || patchOf[root(i)] == UINT32_MAX) continue;
    Patch& patch = patches[patchOf[root(i)]];
    patch.faces.push_back(i);
    const auto& f = m.faces[i];
    for (int k = 0; k < 3; ++k) {
      const uint32_t u = f[k], w = f[(k + 1) % 3];
      patch.edges.push_back({kwEdgeKey(u, w), u < w ? 1 : -1});
    }
  }
  // Only a patch lying in one plane (to the thickness a sheet is told by)
  // may be turned: a piece lying on a face of the other solid, whose way
  // the rounding decided. A patch that bends is a real part of the surface.
  std::vector<bool> flat(patches.size(), false);
  for (size_t k = 0; k < patches.size(); ++k)
    flat[k] = inOnePlane(patches[k].faces.size(), [&](size_t j, int c) -> const Vector& {
      return m.points[m.faces[patches[k].faces[j]][c]];
    });
  for (Patch& patch : patches) {
    std::sort(patch.edges.begin(), patch.edges.end());
    size_t kept = 0;
    for (size_t j = 0; j < patch.edges.size();) {
      std::pair<uint64_t, int32_t> sum{patch.edges[j].first, 0};
      for (; j < patch.edges.size() && patch.edges[j].first == sum.first; ++j) sum.second += patch.edges[j].second;
      patch.edges[kept++] = sum;
    }
    patch.edges.resize(kept);
  }
  // Groups: patches that share an edge. Within a group, the fewest faces
  // whose turning balances every edge the group uses are sought among all
  // choices of its patches (a group is a few patches: where it is more, it
  // is left as it is).
  Partition groupOf(patches.size());
  {
    FlatMap<uint32_t> byEdge(16);
    for (uint32_t k = 0; k < patches.size(); ++k)
      for (const auto& [e, use] : patches[k].edges) {
        auto [at, added] = byEdge.emplace(e, k);
        if (!added) groupOf.join(k, *at);
      }
  }
  constexpr size_t kMostPatches = 12;
  std::vector<std::vector<uint32_t>> groups(patches.size());
  for (uint32_t k = 0; k < patches.size(); ++k) groups[groupOf.root(k)].push_back(k);
  bool turned = false;
  std::vector<uint64_t> edges;
  FlatMap<int32_t> sum(16);
  for (const std::vector<uint32_t>& members : groups) {
    if (members.empty() || members.size() > kMostPatches) continue;
    edges.clear();
    for (uint32_t k : members)
      for (const auto& [e, use] : patches[k].edges) edges.push_back(e);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    uint32_t best = 0;
    size_t bestFaces = SIZE_MAX;
    for (uint32_t choice = 1; choice < (1u << members.size()); ++choice) {
      size_t faces = 0;
      sum.reset(edges.size());
      bool turnable = true;
      for (size_t j = 0; j < members.size() && turnable; ++j) turnable = !(choice >> j & 1) || flat[members[j]];
      if (!turnable) continue;
      for (size_t j = 0; j < members.size(); ++j) {
        if (!(choice >> j & 1)) continue;
        faces += patches[members[j]].faces.size();
        for (const auto& [e, use] : patches[members[j]].edges) sum[e] += use;
      }
      if (faces >= bestFaces) continue;
      bool balanced = true;
      for (size_t j = 0; j < edges.size() && balanced; ++j) {
        const int32_t* mine = sum.find(edges[j]);
        balanced = balance(edges[j]) == 2 * (mine ? *mine : 0);
      }
      if (balanced) {
        best = choice;
        bestFaces = faces;
      }
    }
    if (best == 0) continue;
    for (size_t j = 0; j < members.size(); ++j) {
      if (!(best >> j & 1)) continue;
      for (uint32_t i : patches[members[j]].faces) std::swap(m.faces[i][0], m.faces[i][1]);
    }
    turned = true;
  }
  return turned;
}

// Whether the faces enclose a volume that the operation `kind` on a and b
// can give: at least the larger operand and at most both for a union, at
// most the smaller for an intersection, between a less b and a for a
// difference (with the volume identities' margin).
bool plausibleVolume(double volume, const Solid* a, const Solid* b, int32_t kind) {
  const double va = kwSolidVolume(a), vb = kwSolidVolume(b);
  const double margin = 1e-6 * (std::fabs(va) + std::fabs(vb)) + 1e-12;
  switch (kind) {
    case KW_UNION: return volume >= std::max(va, vb) - margin && volume <= va + vb + margin;
    case KW_INTERSECTION: return volume >= -margin && volume <= std::min(va, vb) + margin;
    default: return volume >= std::max(0.0, va - vb) - margin && volume <= va + margin;
  }
}

// The same for the faces of m that are alive.
bool plausibleVolume(const IndexMesh& m, const Solid* a, const Solid* b, int32_t kind) {
  double volume = 0;
  for (size_t i = 0; i < m.faces.size(); ++i) {
    if (!m.alive[i]) continue;
    const Vector& p = m.points[m.faces[i][0]];
    const Vector& q = m.points[m.faces[i][1]];
    const Vector& r = m.points[m.faces[i][2]];
    volume += (p.x * (q.y * r.z - q.z * r.y) + p.y * (q.z * r.x - q.x * r.z) + p.z * (q.x * r.y - q.y * r.x)) / 6;
  }
  return plausibleVolume(volume, a, b, kind);
}

// Changes which side of the other solid whole pieces of the arrangement
// are taken to be on, where the pieces kept do not meet: a piece lying on a
// face of the other solid (in one plane, to a sheet's thickness) whose side
// the rounding of an operand crossing itself decided wrongly. A piece is a
// set of triangles of one solid and one status joined through edges; the
// pieces around the edges left open are the candidates, and of their
// choices that lie in one plane the one with the fewest triangles whose
// change leaves every edge used as often one way as back is made (nothing
// where none does, or where there are too many pieces to try every
// choice). Points at one position count as one. Returns whether any piece
// changed.
bool takeFlatPiecesOtherwise(ArrangedSolids& arranged, const int32_t keep[2], const bool flip[2]) {
  constexpr size_t kMostPieces = 12;
  const size_t count = arranged.triangles.size();
  const std::vector<Vector>& points = arranged.points;
  // One number per position.
  std::vector<uint32_t> order(points.size()), same(points.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  auto before = [&](uint32_t x, uint32_t y) {
    const Vector &p = points[x], &q = points[y];
    return p.x != q.x ? p.x < q.x : (p.y != q.y ? p.y < q.y : p.z < q.z);
  };
  std::sort(order.begin(), order.end(), before);
  for (size_t k = 0; k < order.size(); ++k)
    same[order[k]] = k > 0 && !before(order[k - 1], order[k]) ? same[order[k - 1]] : order[k];
  // Every directed edge use: (edge, triangle, +1 from the lower point or -1).
  struct Use {
    uint64_t edge;
    uint32_t triangle;
    int32_t way;
  };
  std::vector<Use> uses;
  uses.reserve(3 * count);
  auto kept = [&](uint32_t t) { return arranged.triangles[t].status == keep[arranged.triangles[t].solid]; };
  for (uint32_t t = 0; t < count; ++t) {
    const ArrangedSolids::Triangle& tr = arranged.triangles[t];
    std::array<uint32_t, 3> f{same[tr.v[0]], same[tr.v[1]], same[tr.v[2]]};
    if (repeated(f)) continue;
    if (flip[tr.solid]) std::swap(f[0], f[1]);
    for (int k = 0; k < 3; ++k) {
      const uint32_t u = f[k], w = f[(k + 1) % 3];
      uses.push_back({kwEdgeKey(u, w), t, u < w ? 1 : -1});
    }
  }
  std::sort(uses.begin(), uses.end(), [](const Use& x, const Use& y) { return x.edge < y.edge; });
  // Pieces, and the edges used more often one way than back by the kept triangles.
  Partition piece(count);
  std::vector<std::pair<size_t, size_t>> open;  // runs of `uses`
  for (size_t j = 0; j < uses.size();) {
    size_t end = j;
    int32_t balance = 0;
    for (; end < uses.size() && uses[end].edge == uses[j].edge; ++end) {
      if (kept(uses[end].triangle)) balance += uses[end].way;
      for (size_t i = j; i < end; ++i) {
        const ArrangedSolids::Triangle& x = arranged.triangles[uses[i].triangle];
        const ArrangedSolids::Triangle& y = arranged.triangles[uses[end].triangle];
        if (x.solid == y.solid && x.status == y.status) piece.join(uses[i].triangle, uses[end].triangle);
      }
    }
    if (balance != 0) open.push_back({j, end});
    j = end;
  }
  std::vector<uint32_t> candidates;  // piece roots
  for (const auto& [from, to] : open)
    for (size_t i = from; i < to; ++i) {
      const uint32_t r = piece.root(uses[i].triangle);
      if (std::find(candidates.begin(), candidates.end(), r) == candidates.end()) candidates.push_back(r);
    }
  if (candidates.empty() || candidates.size() > kMostPieces) return false;
  std::vector<std::vector<uint32_t>> members(candidates.size());
  for (uint32_t t = 0; t < count; ++t) {
    const auto at = std::find(candidates.begin(), candidates.end(), piece.root(t));
    if (at != candidates.end()) members[static_cast<size_t>(at - candidates.begin())].push_back(t);
  }
  std::vector<bool> flat(candidates.size());
  for (size_t k = 0; k < candidates.size(); ++k)
    flat[k] = inOnePlane(members[k].size(), [&](size_t j, int c) -> const Vector& {
      return points[arranged.triangles[members[k][j]].v[c]];
    });
  // The edges the candidates use, each with its balance, and what changing
  // each candidate adds to them.
  std::vector<uint64_t> edges;
  std::vector<int32_t> balance;
  std::vector<std::vector<std::pair<size_t, int32_t>>> change(candidates.size());
  {
    FlatMap<uint32_t> number(16);
    for (size_t j = 0; j < uses.size();) {
      size_t end = j;
      int32_t sum = 0;
      bool touched = false;
      for (; end < uses.size() && uses[end].edge == uses[j].edge; ++end) {
        if (kept(uses[end].triangle)) sum += uses[end].way;
        touched = touched || std::find(candidates.begin(), candidates.end(), piece.root(uses[end].triangle)) !=
                                 candidates.end();
      }
      if (touched) {
        number.emplace(uses[j].edge, static_cast<uint32_t>(edges.size()));
        edges.push_back(uses[j].edge);
        balance.push_back(sum);
      }
      j = end;
    }
    for (const Use& use : uses) {
      const auto at = std::find(candidates.begin(), candidates.end(), piece.root(use.triangle));
      if (at == candidates.end()) continue;
      change[static_cast<size_t>(at - candidates.begin())].push_back(
          {*number.find(use.edge), kept(use.triangle) ? -use.way : use.way});
    }
  }
  uint32_t best = 0;
  size_t bestTriangles = SIZE_MAX;
  std::vector<int32_t> sum;
  for (uint32_t choice = 1; choice < (1u << candidates.size()); ++choice) {
    size_t triangles = 0;
    bool possible = true;
    for (size_t k = 0; k < candidates.size() && possible; ++k)
      if (choice >> k & 1) {
        possible = flat[k];
        triangles += members[k].size();
      }
    if (!possible || triangles >= bestTriangles) continue;
    sum = balance;
    for (size_t k = 0; k < candidates.size(); ++k)
      if (choice >> k & 1)
        for (const auto& [e, by] : change[k]) sum[e] += by;
    if (std::all_of(sum.begin(), sum.end(), [](int32_t x) { return x == 0; })) {
      best = choice;
      bestTriangles = triangles;
    }
  }
  if (best == 0) return false;
  for (size_t k = 0; k < candidates.size(); ++k)
    if (best >> k & 1)
      for (uint32_t t : members[k]) {
        int32_t& status = arranged.triangles[t].status;
        status = status == KW_INSIDE ? KW_OUTSIDE : KW_INSIDE;
      }
  return true;
}

Solid* composedOtherwise(const Solid* a, const Solid* b, int32_t kind, int levels);

// How deep an operation may be made of others (composedOtherwise): the two
// operations a composition makes may themselves be composed once more.
constexpr int kCompositionLevels = 2;

// Added to the motion of every cut an operation makes (see operateCuttingThrough).
thread_local int cutFlags = 0;

// `levels`: how deep the operation may be made of two others where every
// retry leaves it open (composedOtherwise); at 0 it takes every other retry
// but is not composed. `firstCutUnsound`, when given, is set where the first
// cut's pieces did not make a sound surface; `guessed`, when given, tells
// whether the result returned was closed over a hole filled with a guess at
// its shape.
Solid* operate(const Solid* a, const Solid* b, int32_t keepFirst, int32_t keepSecond, bool flipSecond,
               int32_t kind, int levels = kCompositionLevels, bool* firstCutUnsound = nullptr,
               bool* guessed = nullptr) {
  ArrangedSolids arranged;
  const int grow = kind == KW_INTERSECTION ? -1 : 1;
  if (!kwArrangeSolids(a, b, grow, &arranged, cutFlags)) return nullptr;
  Solid* result = kwNewSolid();
  if (!result) return nullptr;
  // Points at one position (within kwEpsilon on each axis) become one vertex.
  std::vector<Coordinate*> made;
  FlatMap<uint32_t> number;
  IndexMesh m;
  std::vector<Coordinate*> vertices;
  auto vertex = [&](uint32_t i) -> int64_t {
    if (!made[i]) made[i] = kwAddCoordinate(result, &arranged.points[i], 0);
    if (!made[i]) return -1;
    auto [at, added] = number.emplace(reinterpret_cast<uintptr_t>(made[i]), static_cast<uint32_t>(vertices.size()));
    if (added) {
      vertices.push_back(made[i]);
      m.points.push_back(made[i]->position);
    }
    return *at;
  };
  // An operand made by an earlier operation had its flat vertices removed
  // then: its faces that no cut touched need no second look.
  auto madeByBoolean = [](const Solid* s) {
    return s->kind == KW_UNION || s->kind == KW_SUBTRACTION || s->kind == KW_INTERSECTION;
  };
  std::vector<bool> settledFace;
  // How a cut is made: which operand comes first (the second is the one
  // moved by the infinitely small motion), which way the motion goes, and
  // the directions in which the moved operand's vertices go.
  struct Cut {
    bool swap;
    int grow;
    int motion = KW_MOVE_ACROSS_EVERY_FACE;
  };
  // A cut's operands, and the status of the pieces kept of each (reversed
  // where flip).
  struct Roles {
    const Solid* first;
    const Solid* second;
    int32_t keep[2];
    bool flip[2];
  };
  auto roles = [&](const Cut& cut) {
    const int i = cut.swap ? 1 : 0;
    return Roles{cut.swap ? b : a, cut.swap ? a : b, {i ? keepSecond : keepFirst, i ? keepFirst : keepSecond},
                 {i ? flipSecond : false, i ? false : flipSecond}};
  };
  auto arrange = [&](const Cut& cut) {
    const Roles r = roles(cut);
    return kwArrangeSolids(r.first, r.second, cut.grow, &arranged, cut.motion | cutFlags);
  };
  // Takes the pieces of `arranged`, cut as `cut` says, that the roles keep.
  auto select = [&](const Cut& cut) {
    const Roles r = roles(cut);
    const bool settledOperand[2] = {madeByBoolean(r.first), madeByBoolean(r.second)};
    made.assign(arranged.points.size(), nullptr);
    number.reset(arranged.points.size());
    vertices.clear();
    m.points.clear();
    m.faces.clear();
    m.alive.clear();
    settledFace.clear();
    m.faces.reserve(arranged.triangles.size());
    m.alive.reserve(arranged.triangles.size());
    settledFace.reserve(arranged.triangles.size());
    for (const ArrangedSolids::Triangle& t : arranged.triangles) {
      if (t.status != r.keep[t.solid]) continue;
      const int64_t v0 = vertex(t.v[0]), v1 = vertex(t.v[1]), v2 = vertex(t.v[2]);
      if (v0 < 0 || v1 < 0 || v2 < 0) continue;
      std::array<uint32_t, 3> f{static_cast<uint32_t>(v0), static_cast<uint32_t>(v1), static_cast<uint32_t>(v2)};
      if (r.flip[t.solid]) std::swap(f[0], f[1]);
      m.faces.push_back(f);
      m.alive.push_back(true);
      settledFace.push_back(t.whole && settledOperand[t.solid]);
    }
  };
  const Cut firstCut{false, grow};
  select(firstCut);
  // Every crossing is decided exactly, but an operand made by earlier
  // operations on nearly coincident solids may cross itself by the rounding
  // of its points, and there the pieces kept may fail to meet, or meet
  // with some place covered twice (crossing points rounded onto one
  // position). The cut is then made again with the other operand moved by
  // the infinitely small motion, or moved the other way, which decides such
  // places otherwise; the first of these whose pieces make a sound surface
  // is taken. The motion only decides between results that differ by
  // nothing of any volume. Where none is sound, a cut whose pieces meet is
  // taken, the first if it does; else the first cut with its patches that
  // face the wrong way turned over (turnReversedPatches).
  bool fellBack = false;  // the first cut taken although its pieces do not meet
  bool unsound = false;   // the first cut's pieces did not make a sound surface
  bool sound = false;     // another cut's pieces did
  bool guessedFill = false;  // `result`'s holes were filled with a guess at their shape
  // Tells the caller, at every return, how `result` was closed.
  struct Told {
    bool* to;
    const bool& value;
    ~Told() {
      if (to) *to = value;
    }
  } told{guessed, guessedFill};
  const Cut otherCuts[] = {{true, -grow},
                           {false, -grow},
                           {true, grow},
                           {false, grow, KW_MOVE_ALONG_AREA_NORMAL},
                           {true, -grow, KW_MOVE_ALONG_AREA_NORMAL},
                           {false, -grow, KW_MOVE_ALONG_AREA_NORMAL},
                           {true, grow, KW_MOVE_ALONG_AREA_NORMAL}};
  if (selectionUnsound(m)) {
    unsound = true;
    if (firstCutUnsound) *firstCutUnsound = true;
    const bool firstOpen = selectionOpen(m);
    ArrangedSolids firstTry, closedTry;
    std::swap(arranged, firstTry);
    // The first other cut whose pieces meet, though not soundly: better
    // than a first cut whose pieces do not meet, where no cut is sound.
    const Cut* closedCut = nullptr;
    for (const Cut& cut : otherCuts) {
      if (!arrange(cut)) continue;
      select(cut);
      sound = !selectionUnsound(m);
      if (sound) break;
      if (firstOpen && !closedCut && !selectionOpen(m)) {
        closedCut = &cut;
        std::swap(arranged, closedTry);
      }
    }
    if (!sound && closedCut) {
      std::swap(arranged, closedTry);
      select(*closedCut);
    } else if (!sound) {
      std::swap(arranged, firstTry);
      select(firstCut);
      if (firstOpen) {
        fellBack = true;
        // Turned patches are kept only where the result then has a volume
        // the operation can have: a patch that is a real part of the result
        // turned over would take its volume to the wrong side.
        const std::vector<std::array<uint32_t, 3>> before = m.faces;
        if (turnReversedPatches(m) && !plausibleVolume(m, a, b, kind)) m.faces = before;
      }
    }
  }
  // The clean-up of the selection into `result`; `sound` when the
  // selection is known to make a sound surface (no edge used twice one way).
  auto finish = [&](bool sound) {
    // Sheets go before the degenerate faces are mended: the flips and
    // collapses that mend them move the sheet's faces by more than its
    // thickness, and it would no longer read as one.
    const bool sharedEdges = !sound && edgeUsedTwiceOneWay(m);
    const std::vector<bool> sheet = sheetFaces(
        static_cast<uint32_t>(m.points.size()), m.faces.size(), [&](size_t i, uint32_t corner[3], const Vector* at[3]) {
          for (int k = 0; k < 3; ++k) {
            corner[k] = m.faces[i][k];
            at[k] = &m.points[m.faces[i][k]];
          }
        },
        sharedEdges);
    for (size_t i = 0; i < sheet.size(); ++i)
      if (sheet[i]) m.alive[i] = false;
    const std::vector<std::array<uint32_t, 3>> assembled = m.faces;
    removeDegenerateFaces(m);
    // Collapsing the edges of faces of no area can join parts along an edge.
    const bool sharedEdgesLeft = sharedEdges || edgeUsedTwiceOneWay(m);
    // A vertex is settled when every face around it is a settled face that
    // the clean-up above left as it was.
    std::vector<bool> fresh(m.points.size(), false);
    for (size_t fi = 0; fi < m.faces.size(); ++fi) {
      if (settledFace[fi] && m.alive[fi] && m.faces[fi] == assembled[fi]) continue;
      for (uint32_t k : assembled[fi]) fresh[k] = true;
      for (uint32_t k : m.faces[fi]) fresh[k] = true;
    }
    FlatMap<bool> settled(fresh.size());
    for (uint32_t k = 0; k < fresh.size(); ++k)
      if (!fresh[k]) settled[reinterpret_cast<uintptr_t>(vertices[k])] = true;
    for (size_t fi = 0; fi < m.faces.size(); ++fi)
      if (m.alive[fi] && !repeated(m.faces[fi]))
        kwAddFace(result, vertices[m.faces[fi][0]], vertices[m.faces[fi][1]], vertices[m.faces[fi][2]]);
    dropFins(result);
    dropLooseCoordinates(result);
    guessedFill = false;
    const bool mended = closeSeams(result, guessedFill);
    removeFlatVertices(result, mended ? nullptr : &settled);
    dropSheets(result, sharedEdgesLeft);
    dropLooseCoordinates(result);
    kwComputeBounds(&result->bounds, result->coordinates);
    result->kind = kind;
  };
  finish(!unsound || sound);
  // Where the result is still open, each cut (the first, then those of the
  // other motions) is taken once more with the pieces lying on a face of
  // the other solid whose side the rounding decided wrongly taken to the
  // other side (takeFlatPiecesOtherwise); the first such result whose
  // pieces meet, that has a volume the operation can have and that closes
  // replaces the open one.
  // Where none does, the operation is made of two others
  // (composedOtherwise).
  auto composed = [&] {
    if (levels == 0 || (edgesPaired(result) && !guessedFill)) return result;
    Solid* other = composedOtherwise(a, b, kind, levels - 1);
    if (!other) return result;
    kwFreeSolid(result);
    guessedFill = false;
    return other;
  };
  if (!fellBack) return unsound || guessedFill ? composed() : result;
  if (edgesPaired(result) && !guessedFill) return result;
  for (int attempt = -1; attempt < static_cast<int>(std::size(otherCuts)); ++attempt) {
    const Cut& cut = attempt < 0 ? firstCut : otherCuts[attempt];
    if (attempt >= 0 && !arrange(cut)) continue;
    const Roles r = roles(cut);
    if (!takeFlatPiecesOtherwise(arranged, r.keep, r.flip)) continue;
    Solid* open = result;
    const bool openGuessed = guessedFill;
    result = kwNewSolid();
    if (!result) return open;
    select(cut);
    if (!selectionOpen(m) && plausibleVolume(m, a, b, kind)) {
      finish(false);
      if (edgesPaired(result) && !guessedFill) {
        kwFreeSolid(open);
        return result;
      }
    }
    kwFreeSolid(result);
    result = open;
    guessedFill = openGuessed;
  }
  return composed();
}

// Where the cuts of an operation leave its result open after every retry,
// the operation is made of two others, by the identities
//   a u b = (a - b) u b = a u (b - a)
//   a n b = a - (a - b) = b - (b - a)
//   a - b = a - (a n b) = (a u b) - b.
// An operand that crosses itself by the rounding of earlier cut points
// (wedges of no thickness folded over, lying in the plane of a face of the
// other operand, as chains that meet the same tool again leave them) can
// leave one operation open where the others close. The operation that
// closes gives a solid that meets the operand along other pieces of its
// surface, cut apart already, and the second operation is made on that.
// The first composed result that closes with a volume the operation can
// have is returned; null when none does. The two operations may themselves
// be composed where they are open, `levels` deep: a chain that meets one
// tool again and again can leave both of them open where operations on the
// pieces they cut apart close. A first result that a hole filled with a
// guess left with no faces at all is not used: the guess, not the cut,
// emptied it, and the second result would only agree with it.
Solid* composedOtherwise(const Solid* a, const Solid* b, int32_t kind, int levels) {
  using Operation = Solid* (*)(const Solid*, const Solid*, int levels, bool* guessed);
  const Operation unite = [](const Solid* x, const Solid* y, int levels, bool* guessed) {
    return operate(x, y, KW_OUTSIDE, KW_OUTSIDE, false, KW_UNION, levels, nullptr, guessed);
  };
  const Operation intersect = [](const Solid* x, const Solid* y, int levels, bool* guessed) {
    return operate(x, y, KW_INSIDE, KW_INSIDE, false, KW_INTERSECTION, levels, nullptr, guessed);
  };
  const Operation subtract = [](const Solid* x, const Solid* y, int levels, bool* guessed) {
    return operate(x, y, KW_OUTSIDE, KW_INSIDE, true, KW_SUBTRACTION, levels, nullptr, guessed);
  };
  // The first operation `first`(operand[p], operand[q]), then
  // `second`(operand[x], operand[y]); operand 0 is a, 1 b, 2 the first result.
  // The second result's volume must be volume[0] vol(a) + volume[1] vol(b)
  // + volume[2] vol(first result): the two operations meet only where the
  // first one cut (a u b = (a - b) u b adds b to a - b, which it does not
  // meet, and so on).
  struct Composition {
    Operation first;
    int p, q;
    Operation second;
    int x, y;
    double volume[3];
  };
  const Composition unions[] = {{subtract, 0, 1, unite, 2, 1, {0, 1, 1}}, {subtract, 1, 0, unite, 0, 2, {1, 0, 1}}};
  const Composition intersections[] = {{subtract, 0, 1, subtract, 0, 2, {1, 0, -1}},
                                       {subtract, 1, 0, subtract, 1, 2, {0, 1, -1}}};
  const Composition differences[] = {{intersect, 0, 1, subtract, 0, 2, {1, 0, -1}},
                                     {unite, 0, 1, subtract, 2, 1, {0, -1, 1}}};
  const double va = kwSolidVolume(a), vb = kwSolidVolume(b);
  const double margin = 1e-6 * (std::fabs(va) + std::fabs(vb)) + 1e-12;
  const Composition* ways = kind == KW_UNION ? unions : kind == KW_INTERSECTION ? intersections : differences;
  for (int w = 0; w < 2; ++w) {
    const Composition& c = ways[w];
    const Solid* operand[3] = {a, b, nullptr};
    bool guessed = false;
    Solid* first = c.first(operand[c.p], operand[c.q], levels, &guessed);
    if (!first) continue;
    Solid* second = nullptr;
    double expected = 0;
    if (edgesPaired(first) && !(guessed && first->faces->count == 0)) {
      operand[2] = first;
      second = c.second(operand[c.x], operand[c.y], levels, nullptr);
      expected = c.volume[0] * va + c.volume[1] * vb + c.volume[2] * kwSolidVolume(first);
    }
    kwFreeSolid(first);
    if (!second) continue;
    const double volume = kwSolidVolume(second);
    if (edgesPaired(second) && plausibleVolume(volume, a, b, kind) && std::fabs(volume - expected) <= margin) {
      second->kind = kind;
      return second;
    }
    kwFreeSolid(second);
  }
  return nullptr;
}

// An operation, made once more where its result is open after every retry
// of operate: with every cut also cut through the places where the curves of
// a body crossing itself cross each other (KW_CUT_THROUGH_CROSSINGS), then
// with curves also cut where another ends on them (KW_CUT_WHERE_CURVES_TOUCH).
// A retry's result replaces the first where it closes with a volume the
// operation can have and not over a hole filled with a guess: the open
// result at least tells that the operation failed. Only then: a body that
// does not cross itself has no such places, and one that does is cut
// soundly by the retries of operate in most cases, which the added points
// would only change. A result whose first cut was sound is not checked.
Solid* operateCuttingThrough(const Solid* a, const Solid* b, int32_t keepFirst, int32_t keepSecond,
                             bool flipSecond, int32_t kind) {
  bool unsound = false;
  Solid* result = operate(a, b, keepFirst, keepSecond, flipSecond, kind, kCompositionLevels, &unsound);
  const int closed = KW_CHECK_ALLOW_EMPTY | KW_CHECK_SHARED_EDGES;
  if (!result || !unsound || kwCheckSolid(result, closed)) return result;
  for (const int flags : {KW_CUT_THROUGH_CROSSINGS, KW_CUT_WHERE_CURVES_TOUCH}) {
    cutFlags = flags;
    bool guessed = false;
    Solid* again = operate(a, b, keepFirst, keepSecond, flipSecond, kind, kCompositionLevels, nullptr, &guessed);
    cutFlags = 0;
    if (again && !guessed && kwCheckSolid(again, closed) && plausibleVolume(kwSolidVolume(again), a, b, kind)) {
      kwFreeSolid(result);
      return again;
    }
    if (again) kwFreeSolid(again);
  }
  return result;
}

}  // namespace

Solid* kwUnionSolids(const Solid* a, const Solid* b) {
  return operateCuttingThrough(a, b, KW_OUTSIDE, KW_OUTSIDE, false, KW_UNION);
}

Solid* kwSubtractSolids(const Solid* a, const Solid* b) {
  return operateCuttingThrough(a, b, KW_OUTSIDE, KW_INSIDE, true, KW_SUBTRACTION);
}

Solid* kwIntersectSolids(const Solid* a, const Solid* b) {
  return operateCuttingThrough(a, b, KW_INSIDE, KW_INSIDE, false, KW_INTERSECTION);
}
