// Cutting two solids' surfaces along each other (see mesh_arrangement.h).
//
// 1. Every face pair whose boxes meet (found with a FaceTree) is tested: each
//    edge of one face against the other face, by exact signs. An edge crosses
//    a face when its ends lie on opposite sides of the face's plane and the
//    line through it passes inside the face's three edges. Each crossing gets
//    one point, kept by (edge, face), so the two faces along an edge and the
//    crossed face all use the same point. Two faces meet in a segment joining
//    the two crossings found between them.
// 2. Each face is cut along its segments: its corners, the crossing points on
//    its edges (in one order along each edge, shared by both faces of the
//    edge) and the crossing points inside it make a planar graph, whose
//    regions are traced and triangulated. Where an edge that two touching
//    parts of the other solid share pierces the face, two curves pass
//    through one point; they are told apart by the way their faces run
//    along that edge.
// 3. The pieces of each solid are classified by walking across their edges:
//    the status changes exactly where a segment is crossed. One vertex per
//    connected part is classified by counting the crossings of a segment from
//    it to a point beyond the other solid.
#include "geometry/mesh_arrangement.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "geometry/face.h"
#include "geometry/face_tree.h"
#include "geometry/flat_map.h"
#include "geometry/list.h"
#include "geometry/predicates.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"
#include "geometry/triangulate.h"

namespace {

struct Mesh {
  uint32_t offset = 0;                            // index of the first vertex in the shared point list
  std::vector<std::array<uint32_t, 3>> faces;    // global point numbers
  std::vector<std::array<uint32_t, 3>> faceEdges;  // edge i runs from corner i to corner i + 1
  std::vector<std::array<uint32_t, 2>> edges;    // global point numbers, lower first
  FlatMap<uint32_t> edgeNumber;
  std::vector<const Face*> source;
  // Built on first need: a solid whose faces are only looked up along a few
  // rays is searched face by face instead (see facesMeeting).
  FaceTree tree;
  bool treeBuilt = false;
  int searches = 0;
  const List* faceList = nullptr;
  Bounds bounds;

  void buildTree() {
    if (!treeBuilt) tree.build(faceList);
    treeBuilt = true;
  }
  // Appends the numbers, ascending, of the faces whose boxes meet the box.
  void facesMeeting(const Bounds* box, std::vector<uint32_t>& out) {
    // A walk over every face's box costs about what building the tree
    // costs per face; the tree pays off after a few searches.
    if (!treeBuilt && ++searches > 4) buildTree();
    if (treeBuilt) {
      tree.overlapping(box, out);
      return;
    }
    for (uint32_t g = 0; g < source.size(); ++g)
      if (kwBoundsIntersect(&source[g]->bounds, box)) out.push_back(g);
  }
  // Per edge, the crossing points on it: parameter from the lower end, point,
  // the face of the other solid crossed, and the sign of the lower end against it.
  struct EdgePoint {
    double t;
    uint32_t point;
    uint32_t face;
    int sign;
    bool reliable;  // the edge leaves the face's plane steeply enough for t to order by
  };
  std::vector<std::vector<EdgePoint>> edgePoints;
  // Per face, the crossing points inside it and the segments across it,
  // each with the face of the other solid that makes it.
  std::vector<std::vector<uint32_t>> insidePoints;
  std::vector<std::vector<std::array<uint32_t, 2>>> segments;
  std::vector<std::vector<uint32_t>> segmentFaces;
  // The first of the points where two curves across a face cross (see
  // cutThroughCrossings); none below it.
  uint32_t firstThrough = UINT32_MAX;
  // Faces cut where curves touch (KW_CUT_WHERE_CURVES_TOUCH): a face whose
  // chains leave a curve stranded is cut as a planar graph.
  bool touches = false;
};

uint64_t pointerKey(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

void readMesh(const Solid* s, uint32_t offset, std::vector<Vector>& points, Mesh& m) {
  m.offset = offset;
  FlatMap<uint32_t> number(s->coordinates->count);
  for (ListNode* n = s->coordinates->first; n; n = n->next) {
    const Coordinate* c = static_cast<const Coordinate*>(n->item);
    number[pointerKey(c)] = static_cast<uint32_t>(points.size());
    points.push_back(c->position);
  }
  const size_t faces = s->faces->count;
  m.faces.reserve(faces);
  m.faceEdges.reserve(faces);
  m.source.reserve(faces);
  m.edges.reserve(3 * faces / 2 + 3);
  m.edgeNumber.reserve(3 * faces / 2 + 3);
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    std::array<uint32_t, 3> v{};
    for (int i = 0; i < 3; ++i) {
      // A corner outside the coordinate list gets a point of its own.
      auto [at, added] = number.emplace(pointerKey(f->vertices[i]), static_cast<uint32_t>(points.size()));
      if (added) points.push_back(f->vertices[i]->position);
      v[i] = *at;
    }
    std::array<uint32_t, 3> e{};
    for (int i = 0; i < 3; ++i) {
      const uint64_t key = kwEdgeKey(v[i], v[(i + 1) % 3]);
      auto [at, added] = m.edgeNumber.emplace(key, static_cast<uint32_t>(m.edges.size()));
      if (added) m.edges.push_back({std::min(v[i], v[(i + 1) % 3]), std::max(v[i], v[(i + 1) % 3])});
      e[i] = *at;
    }
    m.faces.push_back(v);
    m.faceEdges.push_back(e);
    m.source.push_back(f);
  }
  m.faceList = s->faces;
  m.bounds = s->bounds;
  kwComputeBounds(&m.bounds, s->coordinates);
  m.edgePoints.resize(m.edges.size());
  m.insidePoints.resize(m.faces.size());
  m.segments.resize(m.faces.size());
  m.segmentFaces.resize(m.faces.size());
}

struct Arrangement {
  std::vector<Vector>& points;
  Mesh mesh[2];
  // Directions in which the vertices of the second solid are moved first:
  // along their normals, outwards (grown) or inwards (shrunk).
  std::vector<Vector> directions;
  uint32_t secondFirst = 0, secondEnd = 0;
  // (edge, face) -> crossing point, -1 when the edge does not cross the face;
  // one table per solid that owns the edge.
  FlatMap<int64_t> crossings[2]{FlatMap<int64_t>(256), FlatMap<int64_t>(256)};
  size_t unpaired = 0;

  explicit Arrangement(std::vector<Vector>& p) : points(p) {}

  const Vector* direction(int64_t point) const {
    return point >= secondFirst && point < secondEnd ? &directions[point - secondFirst] : nullptr;
  }

  // The side of point `point` of solid `xs` against the plane of face g
  // of the other solid (its corners `face`): decided once, since a point
  // is an end of several edges tested against the same face.
  FlatMap<int8_t> sides[2]{FlatMap<int8_t>(256), FlatMap<int8_t>(256)};
  int side(int xs, uint32_t point, uint32_t g, const std::array<uint32_t, 3>& face) {
    auto [at, added] = sides[xs].emplace(kwPairKey(point, g), 0);
    if (added) *at = static_cast<int8_t>(orient(face[0], face[1], face[2], point, xs == 0 ? 7 : 8));
    return *at;
  }

  // With `decided`, no sign is ever 0: what the motion leaves undecided
  // the points' numbers decide (kwOrient3dDecided). The number of a point
  // of its own (`far`, -1) is one no point of the solids has.
  bool decided = false;
  static constexpr uint64_t kFarNumber = uint64_t{1} << 40;
  int orient(int64_t p, int64_t q, int64_t r, int64_t s, int moved, const Vector* far = nullptr) {
    auto at = [&](int64_t i) { return i >= 0 ? &points[i] : far; };
    auto along = [&](int64_t i) { return i >= 0 ? direction(i) : nullptr; };
    if (!decided)
      return kwOrient3dMoved(at(p), at(q), at(r), at(s), along(p), along(q), along(r), along(s), moved);
    auto number = [](int64_t i) { return i >= 0 ? static_cast<uint64_t>(i) : kFarNumber; };
    const uint64_t index[4] = {number(p), number(q), number(r), number(s)};
    return kwOrient3dDecided(at(p), at(q), at(r), at(s), along(p), along(q), along(r), along(s), moved, index);
  }

  // Whether the segment u-w of solid `xs` crosses face g (corners `face`)
  // of the other solid; the second solid (1) is the moved one. Points are
  // given by number (-1: a point of its own, `far`, that stays).
  bool segmentCrossesFace(int64_t iu, int64_t iw, int xs, uint32_t g, const std::array<uint32_t, 3>& face,
                          const Vector* far = nullptr) {
    const int su = side(xs, static_cast<uint32_t>(iu), g, face);
    const int sw = iw >= 0 ? side(xs, static_cast<uint32_t>(iw), g, face)
                           : orient(face[0], face[1], face[2], -1, xs == 0 ? 7 : 8, far);
    if (su == 0 || sw == 0 || su == sw) return false;
    // The line u-w passes inside the face when it turns the same way about
    // each of the face's edges.
    const int edgeMoved = xs == 0 ? 12 : 3;
    const int t0 = orient(iu, iw, face[0], face[1], edgeMoved, far);
    const int t1 = orient(iu, iw, face[1], face[2], edgeMoved, far);
    if (t0 == 0 || t1 != t0) return false;
    const int t2 = orient(iu, iw, face[2], face[0], edgeMoved, far);
    return t2 == t0;
  }

  // The crossing point of edge `e` of solid `xs` with face `g` of the other,
  // or -1. Decided and computed once.
  int64_t crossing(int xs, uint32_t e, uint32_t g) {
    auto [at, added] = crossings[xs].emplace(kwPairKey(e, g), -1);
    if (!added) return *at;
    const Mesh& x = mesh[xs];
    const Mesh& y = mesh[1 - xs];
    // Copies: the point list grows below.
    const Vector u = points[x.edges[e][0]];
    const Vector w = points[x.edges[e][1]];
    const auto& face = y.faces[g];
    const Vector b0 = points[face[0]], b1 = points[face[1]], b2 = points[face[2]];
    if (!segmentCrossesFace(x.edges[e][0], x.edges[e][1], xs, g, face)) return -1;
    // Where the edge meets the plane, from the distances of its ends.
    Vector ab, ac, n, du, dw;
    kwSubtractVectors(&ab, &b1, &b0);
    kwSubtractVectors(&ac, &b2, &b0);
    kwCrossVectors(&n, &ab, &ac);
    kwSubtractVectors(&du, &u, &b0);
    kwSubtractVectors(&dw, &w, &b0);
    const double d0 = kwDotVectors(&n, &du), d1 = kwDotVectors(&n, &dw);
    const bool reliable = std::fabs(d0 - d1) > 1e-9 * kwVectorLength(&n) * kwDistance(&u, &w);
    double t = d0 / (d0 - d1);
    if (!reliable) {
      // The edge runs (nearly) in the plane: the rounded distances say
      // nothing of where it crosses, and a point put elsewhere than the
      // crossing folds the pieces around it over each other. The crossing is
      // taken from the exact terms that decided the two ends' sides.
      const uint32_t iu = x.edges[e][0], iw = x.edges[e][1];
      const int moved = xs == 0 ? 7 : 8;
      int ou = 0, ow = 0;
      const double lu = kwOrient3dMovedTerm(&b0, &b1, &b2, &u, direction(face[0]), direction(face[1]),
                                            direction(face[2]), direction(iu), moved, &ou);
      const double lw = kwOrient3dMovedTerm(&b0, &b1, &b2, &w, direction(face[0]), direction(face[1]),
                                            direction(face[2]), direction(iw), moved, &ow);
      if (ou >= 0 && ow >= 0) t = ou == ow ? lu / (lu - lw) : (ou < ow ? 1 : 0);
    }
    if (!(t >= 0)) t = 0;
    if (t > 1) t = 1;
    if (!std::isfinite(t)) t = 0.5;
    Vector p{u.x + t * (w.x - u.x), u.y + t * (w.y - u.y), u.z + t * (w.z - u.z), 1};
    // The exact crossing rounded, where the edge is not in the plane; an
    // edge in the plane keeps the point its motion gives it (above).
    kwCrossingPoint(&u, &w, &b0, &b1, &b2, &p);
    const int lowerSign = side(xs, x.edges[e][0], g, face);
    const int64_t index = static_cast<int64_t>(points.size());
    points.push_back(p);
    mesh[xs].edgePoints[e].push_back({t, static_cast<uint32_t>(index), g, lowerSign, reliable});
    mesh[1 - xs].insidePoints[g].push_back(static_cast<uint32_t>(index));
    *crossings[xs].find(kwPairKey(e, g)) = index;
    return index;
  }

  // The segment where face f of the first solid meets face g of the second.
  void intersectFaces(uint32_t f, uint32_t g) {
    uint32_t found[6];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
      const int64_t p = crossing(0, mesh[0].faceEdges[f][i], g);
      if (p >= 0) found[count++] = static_cast<uint32_t>(p);
    }
    for (int i = 0; i < 3; ++i) {
      const int64_t p = crossing(1, mesh[1].faceEdges[g][i], f);
      if (p >= 0) found[count++] = static_cast<uint32_t>(p);
    }
    if (count == 0) return;
    if (count != 2) {
      ++unpaired;
      return;
    }
    mesh[0].segments[f].push_back({found[0], found[1]});
    mesh[0].segmentFaces[f].push_back(g);
    mesh[1].segments[g].push_back({found[0], found[1]});
    mesh[1].segmentFaces[g].push_back(f);
  }

  // The segment where face f of the first solid meets face g of the second,
  // stored in both faces from its start to its end along n_f x n_g (the
  // normals of f and g). An edge of f that enters the second solid (from the
  // front of g to its back, going round f) ends the segment; an edge of g
  // that enters the first solid starts it. The two crossings must be one
  // start and one end: anything else is counted as unpaired.
  void pairFaces(uint32_t f, uint32_t g) {
    const uint32_t none = UINT32_MAX;
    uint32_t ends[2] = {none, none};  // start, end
    int count = 0;
    bool clash = false;
    for (int xs = 0; xs < 2; ++xs) {
      const uint32_t own = xs == 0 ? f : g, other = xs == 0 ? g : f;
      const Mesh& m = mesh[xs];
      for (int i = 0; i < 3; ++i) {
        const int64_t p = crossing(xs, m.faceEdges[own][i], other);
        if (p < 0) continue;
        ++count;
        const bool entering = side(xs, m.faces[own][i], other, mesh[1 - xs].faces[other]) > 0;
        uint32_t& slot = ends[(xs == 0) == entering ? 1 : 0];
        if (slot != none) clash = true;
        slot = static_cast<uint32_t>(p);
      }
    }
    if (count == 0) return;
    if (count != 2 || clash) {
      ++unpaired;
      return;
    }
    mesh[0].segments[f].push_back({ends[0], ends[1]});
    mesh[0].segmentFaces[f].push_back(g);
    mesh[1].segments[g].push_back({ends[0], ends[1]});
    mesh[1].segmentFaces[g].push_back(f);
  }
};

// ---- Cutting one face ---------------------------------------------------------------

struct Planar {
  double u, v;
};

double cross2(const Planar& a, const Planar& b, const Planar& c) {
  return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// A face's points in its plane: the plane across the largest component of
// its normal, turned so that the face runs counter-clockwise.
struct FaceProjection {
  int drop;
  double flip;
  FaceProjection(const std::vector<Vector>& points, const std::array<uint32_t, 3>& corners) {
    Vector normal, ab, ac;
    kwSubtractVectors(&ab, &points[corners[1]], &points[corners[0]]);
    kwSubtractVectors(&ac, &points[corners[2]], &points[corners[0]]);
    kwCrossVectors(&normal, &ab, &ac);
    const double an[3] = {std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)};
    drop = an[0] >= an[1] && an[0] >= an[2] ? 0 : (an[1] >= an[2] ? 1 : 2);
    flip = (drop == 0 ? normal.x : drop == 1 ? normal.y : normal.z) >= 0 ? 1 : -1;
  }
  Planar operator()(const Vector& p) const {
    const double u = drop == 0 ? p.y : (drop == 1 ? p.z : p.x);
    const double v = drop == 0 ? p.z : (drop == 1 ? p.x : p.y);
    return {u, v * flip};
  }
};

// Whether two points of the plane lie at one place.
bool same(const Planar& a, const Planar& b) { return a.u == b.u && a.v == b.v; }

// Segment k of face g of m becomes two, through point `at`, in g and in the
// face of the other solid `o` that made it.
void splitSegment(Mesh& m, uint32_t g, size_t k, uint32_t at, Mesh& o) {
  const auto s = m.segments[g][k];
  const uint32_t f = m.segmentFaces[g][k];
  m.segments[g][k] = {s[0], at};
  m.segments[g].push_back({at, s[1]});
  m.segmentFaces[g].push_back(f);
  for (size_t i = 0; i < o.segments[f].size(); ++i) {
    const auto r = o.segments[f][i];
    if (o.segmentFaces[f][i] != g || !((r[0] == s[0] && r[1] == s[1]) || (r[0] == s[1] && r[1] == s[0]))) continue;
    o.segments[f][i] = {s[0], at};
    o.segments[f].push_back({at, s[1]});
    o.segmentFaces[f].push_back(g);
    return;
  }
}

// A body made by earlier operations on nearly coincident solids can cross
// itself: two of its sheets lying on each other a rounding apart, that
// cross each other along a line. The curves two such faces cut across a
// face of the other solid then cross inside that face, where no crossing
// point was computed (crossings are of an edge of one solid with a face of
// the other), so the face cannot be cut along both: one curve splits no
// region, and the pieces on either side of it get one status. The point
// where the two curves cross (in the face's plane, projected as the face
// cutting projects it) is added to both segments, in the face and in the
// two faces that made them, so that all three are cut through it. With
// `touches`, an end of one curve that lies on another within the rounding
// of the points (the two sheets' curves meeting where one ends, on the
// face's border or at a point of its own) is added to the other curve's
// segment in the same way: the curves otherwise cross there, with no point
// in common, and no region holds the one that ends.
void cutThroughCrossings(Arrangement& r, bool touches) {
  std::vector<Vector>& points = r.points;
  r.mesh[0].firstThrough = r.mesh[1].firstThrough = static_cast<uint32_t>(points.size());
  r.mesh[0].touches = r.mesh[1].touches = touches;
  for (int xs = 0; xs < 2; ++xs) {
    Mesh& m = r.mesh[xs];
    Mesh& o = r.mesh[1 - xs];
    for (uint32_t g = 0; g < m.faces.size(); ++g) {
      if (m.segments[g].size() < 2) continue;
      const FaceProjection planar(points, m.faces[g]);
      auto turn = [&](uint32_t a, uint32_t b, uint32_t c) {
        return cross2(planar(points[a]), planar(points[b]), planar(points[c]));
      };
      // Segments added by a split are tested too (j runs to the list's
      // current end): a curve may cross several others.
      for (size_t i = 0; i < m.segments[g].size(); ++i)
        for (size_t j = i + 1; j < m.segments[g].size(); ++j) {
          if (m.segmentFaces[g][i] == m.segmentFaces[g][j]) continue;
          const auto s = m.segments[g][i], t = m.segments[g][j];
          if (s[0] == t[0] || s[0] == t[1] || s[1] == t[0] || s[1] == t[1]) continue;
          const double t0 = turn(s[0], s[1], t[0]), t1 = turn(s[0], s[1], t[1]);
          const double s0 = turn(t[0], t[1], s[0]), s1 = turn(t[0], t[1], s[1]);
          if (!(t0 * t1 < 0 && s0 * s1 < 0)) {
            // An end of one curve on the other, to the rounding of the
            // points, where that one has no point: it is cut there too.
            if (!touches) continue;
            auto onto = [&](const std::array<uint32_t, 2>& x, uint32_t p) {
              const Planar a = planar(points[x[0]]), b = planar(points[x[1]]), c = planar(points[p]);
              if (same(c, a) || same(c, b)) return false;
              const double du = b.u - a.u, dv = b.v - a.v, length2 = du * du + dv * dv;
              const double along = ((c.u - a.u) * du + (c.v - a.v) * dv) / length2;
              return along > 0 && along < 1 && std::fabs(cross2(a, b, c)) <= 1e-12 * length2;
            };
            if (onto(s, t[0]) || onto(s, t[1]))
              splitSegment(m, g, i, onto(s, t[0]) ? t[0] : t[1], o);
            else if (onto(t, s[0]) || onto(t, s[1]))
              splitSegment(m, g, j, onto(t, s[0]) ? s[0] : s[1], o);
            continue;
          }
          const double along = s0 / (s0 - s1);
          const Vector p = points[s[0]], q = points[s[1]];
          const Vector x{p.x + along * (q.x - p.x), p.y + along * (q.y - p.y), p.z + along * (q.z - p.z), 1};
          // Curves crossing at an end of either segment, to the
          // coordinates' resolution, meet there already where both end
          // there; where one ends there, the other is cut at that end (with
          // `touches`).
          const bool atS = kwCompareVectors(&x, &p) == 0 || kwCompareVectors(&x, &q) == 0;
          const bool atT0 = kwCompareVectors(&x, &points[t[0]]) == 0;
          const bool atT = atT0 || kwCompareVectors(&x, &points[t[1]]) == 0;
          if (touches && atS != atT) {
            if (atT)
              splitSegment(m, g, i, atT0 ? t[0] : t[1], o);
            else
              splitSegment(m, g, j, kwCompareVectors(&x, &p) == 0 ? s[0] : s[1], o);
            continue;
          }
          if (atS || atT) continue;
          const uint32_t at = static_cast<uint32_t>(points.size());
          points.push_back(x);
          splitSegment(m, g, i, at, o);
          splitSegment(m, g, j, at, o);
        }
    }
  }
}

// Whether a loop passing through a point of its own at corner p of an ear
// (x before it, y after it, counter-clockwise), coming from q and going on
// to r, runs into the ear there: along a line inside the corner's angle, or
// out along one of its sides and back along the other (the ear would cover
// a strip the loop encloses twice or not at all).
bool entersEar(const std::vector<Planar>& at, uint32_t x, uint32_t p, uint32_t y, uint32_t q, uint32_t r) {
  bool alongX = false, alongY = false;
  for (const uint32_t k : {q, r}) {
    if (same(at[k], at[p])) continue;
    const double toY = cross2(at[p], at[y], at[k]), toX = cross2(at[p], at[x], at[k]);
    if (toY > 0 && toX < 0) return true;
    const double du = at[k].u - at[p].u, dv = at[k].v - at[p].v;
    alongY = alongY || (toY == 0 && du * (at[y].u - at[p].u) + dv * (at[y].v - at[p].v) > 0);
    alongX = alongX || (toX == 0 && du * (at[x].u - at[p].u) + dv * (at[x].v - at[p].v) > 0);
  }
  return alongX && alongY;
}

// A corner of a loop that may be clipped as an ear: its place in the loop
// and the ear's shape (its area over the sum of its sides squared).
struct EarCandidate {
  double quality;
  size_t place;
};

// Ear clipping of a loop (local numbers, counter-clockwise). Falls back to a
// fan when no ear is found, so that every edge of the loop is used once.
// `loop` and `candidates` are work space, overwritten.
void triangulateLoop(const std::vector<uint32_t>& region, const std::vector<Planar>& at,
                     std::vector<std::array<uint32_t, 3>>& out, std::vector<uint32_t>& loop,
                     std::vector<EarCandidate>& candidates) {
  loop = region;
  while (loop.size() > 3) {
    const size_t n = loop.size();
    size_t best = n;
    // The ear clipped is the best shaped of the corners whose triangle no
    // other point of the loop enters (the first in the loop on a tie). The
    // shapes are cheap and the emptiness test costs a pass over the loop:
    // corners are tested best first, and the first empty one is the ear.
    candidates.clear();
    for (size_t i = 0; i < n; ++i) {
      const uint32_t a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
      if (a == c) {  // a loop that doubles back: the spike is cut off first
        best = i;
        break;
      }
      const double area = cross2(at[a], at[b], at[c]);
      if (!(area > 0)) continue;
      auto squared = [&](uint32_t x, uint32_t y) {
        const double du = at[y].u - at[x].u, dv = at[y].v - at[x].v;
        return du * du + dv * dv;
      };
      const double quality = area / (squared(a, b) + squared(b, c) + squared(c, a));
      if (quality > -1) candidates.push_back({quality, i});  // not NaN
    }
    if (best == n)
      std::sort(candidates.begin(), candidates.end(), [](const EarCandidate& x, const EarCandidate& y) {
        return x.quality > y.quality || (x.quality == y.quality && x.place < y.place);
      });
    for (size_t m = 0; best == n && m < candidates.size(); ++m) {
      const size_t i = candidates[m].place;
      const uint32_t a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        const uint32_t k = loop[j];
        if (k == a || k == b || k == c) continue;
        // A point of its own at a corner of the ear (cuts that meet there
        // computed apart) refuses it only where the loop runs from there
        // into the ear.
        const uint32_t corner = same(at[k], at[a]) ? a : same(at[k], at[b]) ? b : same(at[k], at[c]) ? c : k;
        if (corner != k) {
          // Its neighbours along the loop, past points at the same place.
          size_t before = (j + n - 1) % n, after = (j + 1) % n;
          for (size_t step = 0; step < n && same(at[loop[before]], at[k]); ++step) before = (before + n - 1) % n;
          for (size_t step = 0; step < n && same(at[loop[after]], at[k]); ++step) after = (after + 1) % n;
          empty = !entersEar(at, corner == a ? c : corner == b ? a : b, corner, corner == a ? b : corner == b ? c : a,
                             loop[before], loop[after]);
          continue;
        }
        if (cross2(at[a], at[b], at[k]) >= 0 && cross2(at[b], at[c], at[k]) >= 0 && cross2(at[c], at[a], at[k]) >= 0)
          empty = false;
      }
      if (empty) best = i;
    }
    if (best == n) {
      // No proper ear. Where the loop runs out and back along a line (a
      // strip of no width, left where cuts run along the face's own edges),
      // the flattest corner in line with its neighbours is clipped as a
      // triangle of no area: the loop keeps enclosing what it enclosed. A
      // fan from one corner would lay triangles across the face where the
      // loop encloses nothing, a sheet inside the result.
      double flattest = 1e-9;
      for (size_t i = 0; i < n; ++i) {
        const uint32_t a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
        const double ab = std::hypot(at[b].u - at[a].u, at[b].v - at[a].v);
        const double bc = std::hypot(at[c].u - at[b].u, at[c].v - at[b].v);
        const double ca = std::hypot(at[a].u - at[c].u, at[a].v - at[c].v);
        const double sizes = ab * ab + bc * bc + ca * ca;
        const double flatness = sizes > 0 ? std::fabs(cross2(at[a], at[b], at[c])) / sizes : 0;
        if (flatness <= flattest) {
          flattest = flatness;
          best = i;
        }
      }
    }
    if (best == n) {
      // Rounding made the loop cross itself: a fan keeps the surface
      // closed; its slivers have no area to speak of.
      for (size_t i = 1; i + 1 < loop.size(); ++i) out.push_back({loop[0], loop[i], loop[i + 1]});
      return;
    }
    const uint32_t a = loop[(best + n - 1) % n], b = loop[best], c = loop[(best + 1) % n];
    if (a != c) out.push_back({a, b, c});
    loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(best));
    if (a == c) loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(best < loop.size() ? best : 0));
  }
  if (loop.size() == 3) out.push_back({loop[0], loop[1], loop[2]});
}

// Signed area of a loop in the plane (positive counter-clockwise).
double loopArea(const std::vector<uint32_t>& loop, const std::vector<Planar>& at) {
  double sum = 0;
  for (size_t i = 0; i < loop.size(); ++i) {
    const Planar& p = at[loop[i]];
    const Planar& q = at[loop[(i + 1) % loop.size()]];
    sum += p.u * q.v - q.u * p.v;
  }
  return sum / 2;
}

bool insideLoop(const Planar& p, const std::vector<uint32_t>& loop, const std::vector<Planar>& at) {
  bool inside = false;
  for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const Planar& a = at[loop[i]];
    const Planar& b = at[loop[j]];
    if ((a.v > p.v) != (b.v > p.v) && p.u < (b.u - a.u) * (p.v - a.v) / (b.v - a.v) + a.u) inside = !inside;
  }
  return inside;
}

// Cuts face f of mesh m along its segments; appends triangles of global
// point numbers. The regions are found from the order of the points alone:
// the segments form chains between two points of the face's border, which
// split the region holding both ends, and closed loops, which are holes in
// the region around them. Every chain edge is thus used once each way and
// every border piece once, whatever the rounding of the points: the cut
// surface stays closed even where points computed apart land together.
// The regions of all faces of a solid, kept in shared arrays (most faces are
// not cut and make one region each: no allocation per face). Region k's loop
// (global point numbers, counter-clockwise) is loops[loopStart[k] ..
// loopStart[k + 1]), its triangles pieces[pieceStart[k] .. pieceStart[k + 1]).
struct Regions {
  std::vector<uint32_t> loops{};
  std::vector<uint32_t> loopStart{0};
  std::vector<std::array<uint32_t, 3>> pieces{};
  std::vector<uint32_t> pieceStart{0};
  std::vector<bool> whole{};  // per region: a face that nothing cut
  // Per region: of a face whose border points at one position were put in
  // another order than the faces beside it have them in.
  std::vector<bool> reordered{};

  uint32_t size() const { return static_cast<uint32_t>(loopStart.size() - 1); }
  // No regions, the room kept.
  void clear() {
    loops.clear();
    loopStart.assign(1, 0);
    pieces.clear();
    pieceStart.assign(1, 0);
    whole.clear();
    reordered.clear();
  }
  void close(bool uncut = false, bool moved = false) {
    loopStart.push_back(static_cast<uint32_t>(loops.size()));
    pieceStart.push_back(static_cast<uint32_t>(pieces.size()));
    whole.push_back(uncut);
    reordered.push_back(moved);
  }
};

// Where three or more parts of the other solid touch along one edge, its
// faces there are taken in their order around the edge: each part's two
// faces are neighbours in that order, one running along the edge each way,
// so each face is paired with the next one around (`otherWay`: the one
// before), when that one runs the other way. Nothing where they do not
// alternate so.
void pairAroundEdge(const Mesh& other, const std::vector<Vector>& points, const std::vector<uint32_t>& ends,
                    const std::vector<uint32_t>& faces, uint32_t p, bool otherWay, FlatMap<uint32_t>& continueWith) {
  const size_t count = faces.size();
  const auto& g0 = other.faces[faces[0]];
  // The edge: the two corners the first face shares with every other one.
  uint32_t shared[2];
  int found = 0;
  for (uint32_t a : g0) {
    bool everywhere = true;
    for (size_t i = 1; i < count && everywhere; ++i) {
      const auto& g = other.faces[faces[i]];
      everywhere = std::find(g.begin(), g.end(), a) != g.end();
    }
    if (everywhere && found < 2) shared[found++] = a;
  }
  if (found != 2) return;
  Vector axis, u, v, reference;
  kwSubtractVectors(&axis, &points[shared[1]], &points[shared[0]]);
  // A direction across the edge: from the third corner of the first face.
  uint32_t third = g0[0];
  for (uint32_t a : g0)
    if (a != shared[0] && a != shared[1]) third = a;
  kwSubtractVectors(&reference, &points[third], &points[shared[0]]);
  kwCrossVectors(&v, &axis, &reference);
  kwCrossVectors(&u, &v, &axis);
  struct Around {
    double angle;
    int way;
    uint32_t end;
  };
  std::vector<Around> order;
  for (size_t i = 0; i < count; ++i) {
    const auto& g = other.faces[faces[i]];
    int way = 0;
    uint32_t corner = g[0];
    for (int k = 0; k < 3; ++k) {
      if (g[k] == shared[0] && g[(k + 1) % 3] == shared[1]) way = 1;
      if (g[k] == shared[1] && g[(k + 1) % 3] == shared[0]) way = -1;
      if (g[k] != shared[0] && g[k] != shared[1]) corner = g[k];
    }
    if (way == 0) return;
    Vector w;
    kwSubtractVectors(&w, &points[corner], &points[shared[0]]);
    order.push_back({std::atan2(kwDotVectors(&w, &v), kwDotVectors(&w, &u)), way, ends[i]});
  }
  std::sort(order.begin(), order.end(), [](const Around& a, const Around& b) { return a.angle < b.angle; });
  for (size_t i = 0; i < count; ++i) {
    if (order[i].way < 0) continue;
    const Around& next = order[(i + (otherWay ? count - 1 : 1)) % count];
    if (next.way > 0) return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (order[i].way < 0) continue;
    const uint32_t a = order[i].end, b = order[(i + (otherWay ? count - 1 : 1)) % count].end;
    continueWith[kwPairKey(a, p)] = b;
    continueWith[kwPairKey(b, p)] = a;
  }
}

// Where an edge of the other solid that four of its faces share (two of its
// parts touching along it) pierces the face, four segments meet at the
// crossing: two curves, one for each part, each passing through the point.
// Around the edge the four faces alternate in the way they run along it, a
// part's two faces side by side, and the face's plane cuts them in that
// order; so pairing each segment with one whose face runs the other way
// joins segments side by side, and the curves walked through the point do
// not cross there (either of the two such pairings, `otherWay` the second).
// Gives, per segment end at such a point, the other end's neighbour to
// continue with (local numbers); nothing where the faces do not pair up
// that way.
void pairAtSharedEdges(const Mesh& other, const std::vector<Vector>& points,
                       const std::vector<std::vector<uint32_t>>& around,
                       const std::vector<std::vector<uint32_t>>& aroundFaces, size_t onBorder, bool otherWay,
                       FlatMap<uint32_t>& continueWith) {
  for (uint32_t p = static_cast<uint32_t>(onBorder); p < around.size(); ++p) {
    if (around[p].size() >= 6 && around[p].size() % 2 == 0) {
      pairAroundEdge(other, points, around[p], aroundFaces[p], p, otherWay, continueWith);
      continue;
    }
    if (around[p].size() != 4) continue;
    // The edge all four faces share: the corners two of them have in common.
    const auto& g0 = other.faces[aroundFaces[p][0]];
    const auto& g1 = other.faces[aroundFaces[p][1]];
    uint32_t shared[2];
    int count = 0;
    for (uint32_t a : g0)
      if (count < 2 && std::find(g1.begin(), g1.end(), a) != g1.end()) shared[count++] = a;
    if (count != 2) continue;
    // Whether each face runs from shared[0] to shared[1] (+1), back (-1), or lacks the edge (0).
    int forward[4], back[4], forwards = 0, backs = 0;
    for (int i = 0; i < 4; ++i) {
      const auto& g = other.faces[aroundFaces[p][i]];
      int way = 0;
      for (int k = 0; k < 3; ++k) {
        if (g[k] == shared[0] && g[(k + 1) % 3] == shared[1]) way = 1;
        if (g[k] == shared[1] && g[(k + 1) % 3] == shared[0]) way = -1;
      }
      if (way > 0 && forwards < 4) forward[forwards++] = i;
      if (way < 0 && backs < 4) back[backs++] = i;
    }
    if (forwards != 2 || backs != 2) continue;
    for (int k = 0; k < 2; ++k) {
      const uint32_t a = around[p][forward[k]], b = around[p][back[otherWay ? 1 - k : k]];
      continueWith[kwPairKey(a, p)] = b;
      continueWith[kwPairKey(b, p)] = a;
    }
  }
}

// Where two curves cross inside the face (see cutThroughCrossings), four
// segments meet at the crossing, two made by each face of the other solid:
// each curve goes straight on through it, along the other segment its face
// made.
void pairThroughCrossings(const std::vector<std::vector<uint32_t>>& around,
                          const std::vector<std::vector<uint32_t>>& aroundFaces, const std::vector<uint32_t>& global,
                          uint32_t firstThrough, size_t onBorder, FlatMap<uint32_t>& continueWith) {
  for (uint32_t p = static_cast<uint32_t>(onBorder); p < around.size(); ++p) {
    if (around[p].size() != 4 || global[p] < firstThrough) continue;
    const auto& faces = aroundFaces[p];
    int partner[4] = {-1, -1, -1, -1};
    bool paired = true;
    for (int i = 0; i < 4 && paired; ++i) {
      int same = 0;
      for (int j = 0; j < 4; ++j)
        if (j != i && faces[j] == faces[i]) {
          partner[i] = j;
          ++same;
        }
      paired = same == 1;
    }
    if (!paired) continue;
    for (int i = 0; i < 4; ++i) continueWith[kwPairKey(around[p][i], p)] = around[p][partner[i]];
  }
}

// A face cut as a planar graph, where the chains walked between border points
// leave a curve that no one region holds (more than two curves meeting at a
// point, in an order no pairing of their segments follows): every piece of
// a segment is an edge, used once each way, every border piece once,
// counter-clockwise. The edges leaving each point are sorted by their angle
// in the plane, and each region is traced by turning, at each point, to the
// next edge clockwise from the one it came along: the regions then use every
// edge as said, so the cut surface stays closed whatever the curves do.
// Where an edge has no length (points at one position), it takes the angle
// towards the next point along its border or curve that lies elsewhere.
// The regions of the part joined to the border go to `regions`; each part
// inside the face that does not reach the border gives its outer boundary
// (counter-clockwise, a hole in the region around it) to `holes` and its
// regions to `insides`. False where the curves make no planar graph (two
// cross where no point was computed, beyond the rounding of the points) or
// the angles leave a curve on the wrong side of another (points at one
// position, curves along the border): the caller keeps its cut.
bool traceAsGraph(const std::vector<uint32_t>& border, const std::vector<std::vector<uint32_t>>& around,
                  const std::vector<Planar>& at, std::vector<std::vector<uint32_t>>& regions,
                  std::vector<std::vector<uint32_t>>& holes, std::vector<std::vector<std::vector<uint32_t>>>& insides) {
  const size_t n = at.size(), count = border.size();
  regions.clear();
  holes.clear();
  insides.clear();
  if (count < 3) return false;
  std::vector<int64_t> place(n, -1);  // per point, its place on the border
  for (size_t i = 0; i < count; ++i) {
    if (border[i] >= n || place[border[i]] >= 0) return false;
    place[border[i]] = static_cast<int64_t>(i);
  }
  auto angle = [&](uint32_t v, uint32_t w) { return std::atan2(at[w].v - at[v].v, at[w].u - at[v].u); };
  // The angle from border point i towards the first border point, going
  // `way` (+1 on, -1 back), at another position.
  auto alongBorder = [&](size_t i, int way) {
    size_t k = i;
    for (size_t step = 0; step < count; ++step) {
      k = (k + (way > 0 ? 1 : count - 1)) % count;
      if (!same(at[border[k]], at[border[i]])) return angle(border[i], border[k]);
    }
    return 0.0;
  };
  // A segment of no length from v to w: towards the curve's first point
  // elsewhere past w, or else away from its first point elsewhere past v.
  auto alongCurve = [&](uint32_t v, uint32_t w) {
    for (uint32_t x : around[w])
      if (!same(at[x], at[v])) return angle(v, x);
    for (uint32_t y : around[v])
      if (!same(at[y], at[v])) {
        const double a = angle(v, y);
        return a > 0 ? a - kwPi : a + kwPi;
      }
    return 0.0;
  };
  // Curves that cross where no point was computed make no planar graph.
  for (uint32_t a = 0; a < n; ++a)
    for (uint32_t b : around[a]) {
      if (b <= a) continue;
      for (uint32_t c = a + 1; c < n; ++c)
        for (uint32_t d : around[c]) {
          if (d <= c || c == b || d == b || d == a) continue;
          if (same(at[a], at[c]) || same(at[a], at[d]) || same(at[b], at[c]) || same(at[b], at[d])) continue;
          const double t0 = cross2(at[a], at[b], at[c]), t1 = cross2(at[a], at[b], at[d]);
          const double s0 = cross2(at[c], at[d], at[a]), s1 = cross2(at[c], at[d], at[b]);
          if (!(t0 * t1 < 0 && s0 * s1 < 0)) continue;
          // Past the rounding of the points: how far the ends of each lie
          // across the other, against the longer segment's length squared.
          const double ab = std::hypot(at[a].u - at[b].u, at[a].v - at[b].v);
          const double cd = std::hypot(at[c].u - at[d].u, at[c].v - at[d].v);
          const double depth = std::min(std::min(std::fabs(t0), std::fabs(t1)) / ab,
                                        std::min(std::fabs(s0), std::fabs(s1)) / cd);
          if (depth > 1e-9 * std::max(ab, cd)) return false;
        }
    }
  struct Out {
    double angle;
    int kind;  // 0 the border piece, 1 a segment
    uint32_t to;
  };
  std::vector<std::vector<Out>> out(n);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = border[i], w = border[(i + 1) % count];
    out[v].push_back({same(at[v], at[w]) ? alongBorder(i, 1) : angle(v, w), 0, w});
  }
  for (uint32_t v = 0; v < n; ++v)
    for (uint32_t w : around[v]) {
      if (w == v || w >= n) continue;
      bool twice = false;
      for (const Out& o : out[v]) twice = twice || (o.kind == 1 && o.to == w);
      if (twice) continue;
      out[v].push_back({same(at[v], at[w]) ? alongCurve(v, w) : angle(v, w), 1, w});
    }
  std::vector<size_t> first(n + 1, 0);
  for (uint32_t v = 0; v < n; ++v) {
    std::sort(out[v].begin(), out[v].end(), [](const Out& x, const Out& y) {
      return x.angle < y.angle || (x.angle == y.angle && (x.kind < y.kind || (x.kind == y.kind && x.to < y.to)));
    });
    first[v + 1] = first[v] + out[v].size();
  }
  const size_t total = first[n];
  // The edge taken after arriving at w from v.
  auto next = [&](uint32_t v, uint32_t w, int kind) -> int64_t {
    const std::vector<Out>& list = out[w];
    if (list.empty()) return -1;
    const size_t size = list.size();
    size_t j = size;
    if (kind == 1) {
      for (size_t k = 0; k < size && j == size; ++k)
        if (list[k].kind == 1 && list[k].to == v) j = k;
      if (j == size) return -1;
    } else {
      // Clockwise from the way back along the border: after every edge at
      // most at that angle.
      const double back = same(at[v], at[w]) ? alongBorder(static_cast<size_t>(place[w]), -1) : angle(w, v);
      j = 0;
      while (j < size && list[j].angle <= back) ++j;
    }
    return static_cast<int64_t>(first[w] + (j + size - 1) % size);
  };
  std::vector<uint32_t> from(total);
  for (uint32_t v = 0; v < n; ++v)
    for (size_t k = first[v]; k < first[v + 1]; ++k) from[k] = v;
  // Parts: points joined by edges.
  std::vector<uint32_t> part(n);
  for (uint32_t v = 0; v < n; ++v) part[v] = v;
  auto root = [&](uint32_t v) {
    while (part[v] != v) v = part[v] = part[part[v]];
    return v;
  };
  for (uint32_t v = 0; v < n; ++v)
    for (const Out& o : out[v]) part[root(v)] = root(o.to);
  const uint32_t outer = root(border[0]);
  // Whether u and w are apart once the edge between them is gone.
  std::vector<uint32_t> reach;
  std::vector<bool> seen;
  auto bridge = [&](uint32_t u, uint32_t w) {
    seen.assign(n, false);
    reach.assign(1, u);
    seen[u] = true;
    while (!reach.empty()) {
      const uint32_t v = reach.back();
      reach.pop_back();
      auto visit = [&](uint32_t x) {
        if (!seen[x]) {
          seen[x] = true;
          reach.push_back(x);
        }
      };
      for (uint32_t x : around[v])
        if (x < n && !((v == u && x == w) || (v == w && x == u))) visit(x);
      if (place[v] >= 0) {
        visit(border[(static_cast<size_t>(place[v]) + 1) % count]);
        visit(border[(static_cast<size_t>(place[v]) + count - 1) % count]);
      }
    }
    return !seen[w];
  };
  std::vector<bool> used(total, false);
  std::vector<std::vector<std::vector<uint32_t>>> cycles(n);  // per part root
  for (size_t start = 0; start < total; ++start) {
    if (used[start]) continue;
    std::vector<uint32_t> cycle;
    size_t h = start;
    for (size_t steps = 0;; ++steps) {
      if (used[h] || steps > total) return false;
      used[h] = true;
      const uint32_t v = from[h];
      const Out& o = out[v][h - first[v]];
      cycle.push_back(v);
      const int64_t after = next(v, o.to, o.kind);
      if (after < 0) return false;
      h = static_cast<size_t>(after);
      if (h == start) break;
    }
    // An edge that a region takes both ways must hold nothing on either
    // side (a curve hanging loose, or the only link to a part inside):
    // else the angles put a curve on the wrong side of another.
    for (size_t i = 0; i < cycle.size(); ++i) {
      const uint32_t u = cycle[i], w = cycle[(i + 1) % cycle.size()];
      for (size_t j = 0; j < cycle.size(); ++j)
        if (cycle[j] == w && cycle[(j + 1) % cycle.size()] == u && !bridge(u, w)) return false;
    }
    cycles[root(cycle[0])].push_back(std::move(cycle));
  }
  const double slack = 1e-9 * std::fabs(loopArea(border, at));
  for (uint32_t r = 0; r < n; ++r) {
    auto& list = cycles[r];
    if (list.empty()) continue;
    if (r == outer) {
      for (auto& cycle : list) {
        if (loopArea(cycle, at) < -slack) return false;
        regions.push_back(std::move(cycle));
      }
      continue;
    }
    // The boundary around the part: the one cycle that runs clockwise.
    size_t around = 0;
    for (size_t k = 1; k < list.size(); ++k)
      if (loopArea(list[k], at) < loopArea(list[around], at)) around = k;
    if (loopArea(list[around], at) > slack) return false;
    std::vector<std::vector<uint32_t>> inside;
    for (size_t k = 0; k < list.size(); ++k) {
      if (k == around) continue;
      if (loopArea(list[k], at) < -slack) return false;
      inside.push_back(std::move(list[k]));
    }
    std::reverse(list[around].begin(), list[around].end());
    holes.push_back(std::move(list[around]));
    insides.push_back(std::move(inside));
  }
  return true;
}

// Lists of point numbers kept for reuse: the first `count` are in use,
// those past it keep their room for the next face.
struct Lists {
  std::vector<std::vector<uint32_t>> items;
  size_t count = 0;

  void clear() { count = 0; }
  // A new, empty list at the end. References to the others stay valid
  // only while no list is added.
  std::vector<uint32_t>& add() {
    if (count == items.size()) items.emplace_back();
    std::vector<uint32_t>& list = items[count++];
    list.clear();
    return list;
  }
  size_t size() const { return count; }
  std::vector<uint32_t>& operator[](size_t i) { return items[i]; }
  std::vector<uint32_t>* begin() { return items.data(); }
  std::vector<uint32_t>* end() { return items.data() + count; }
};

// Sizes a list of lists to n, the lists dropped or added going to or coming
// from `spare` with their room: no allocation once the lists have grown.
void fitLists(std::vector<std::vector<uint32_t>>& lists, std::vector<std::vector<uint32_t>>& spare, size_t n) {
  while (lists.size() > n) {
    spare.push_back(std::move(lists.back()));
    lists.pop_back();
  }
  while (lists.size() < n) {
    if (spare.empty()) {
      lists.emplace_back();
      continue;
    }
    lists.push_back(std::move(spare.back()));
    spare.pop_back();
    lists.back().clear();
  }
}

// Work space of cutFace, one per thread, cleared but not freed between faces
// and operations: a boolean cuts tens of faces, and a model's regeneration
// runs thousands of booleans.
struct CutWork {
  std::vector<uint32_t> boundary, global, border, chain, first, second, stranded, ends, saved, joined, ear;
  FlatMap<uint32_t> local, continueWith;
  FlatMap<bool> walked;
  std::vector<std::vector<uint32_t>> around, aroundFaces, spare, pending;
  std::vector<Planar> at;
  Lists regions, loops;
  std::vector<std::array<uint32_t, 3>> pieces;
  std::vector<EarCandidate> candidates;
  std::vector<uint32_t> original;
  std::vector<size_t> order;
  std::vector<std::vector<uint32_t>> graphRegions, graphHoles;
  std::vector<std::vector<std::vector<uint32_t>>> graphInsides;
};

void cutFace(const Mesh& m, const Mesh& other, uint32_t f, const std::vector<Vector>& points, Regions& out) {
  const auto& corners = m.faces[f];
  const auto& edges = m.faceEdges[f];
  if (m.segments[f].empty() && m.edgePoints[edges[0]].empty() && m.edgePoints[edges[1]].empty() &&
      m.edgePoints[edges[2]].empty()) {
    // Not cut: the face is its own region.
    out.loops.insert(out.loops.end(), corners.begin(), corners.end());
    out.pieces.push_back(corners);
    out.close(true);
    return;
  }
  thread_local CutWork work;
  // The boundary loop: each corner, then the points on the edge that starts there.
  std::vector<uint32_t>& boundary = work.boundary;
  boundary.clear();
  for (int i = 0; i < 3; ++i) {
    boundary.push_back(corners[i]);
    const uint32_t e = m.faceEdges[f][i];
    const auto& on = m.edgePoints[e];
    if (m.edges[e][0] == corners[i])
      for (const auto& p : on) boundary.push_back(p.point);
    else
      for (auto it = on.rbegin(); it != on.rend(); ++it) boundary.push_back(it->point);
  }
  const auto& segments = m.segments[f];
  // Local numbering and projection on the plane across the normal's largest component.
  FlatMap<uint32_t>& local = work.local;
  local.reset(boundary.size() + 2 * m.segments[f].size());
  std::vector<uint32_t>& global = work.global;
  global.clear();
  auto number = [&](uint32_t g) {
    auto [it, added] = local.emplace(g, static_cast<uint32_t>(global.size()));
    if (added) global.push_back(g);
    return *it;
  };
  std::vector<uint32_t>& border = work.border;
  border.clear();
  for (uint32_t g : boundary) border.push_back(number(g));
  const size_t onBorder = global.size();
  std::vector<std::vector<uint32_t>>& around = work.around;
  std::vector<std::vector<uint32_t>>& aroundFaces = work.aroundFaces;
  for (auto& list : around) list.clear();
  for (auto& list : aroundFaces) list.clear();
  for (size_t k = 0; k < segments.size(); ++k) {
    const uint32_t a = number(segments[k][0]), b = number(segments[k][1]);
    fitLists(around, work.spare, global.size());
    fitLists(aroundFaces, work.spare, global.size());
    if (a == b) continue;
    around[a].push_back(b);
    around[b].push_back(a);
    aroundFaces[a].push_back(m.segmentFaces[f][k]);
    aroundFaces[b].push_back(m.segmentFaces[f][k]);
  }
  fitLists(around, work.spare, global.size());
  fitLists(aroundFaces, work.spare, global.size());
  FlatMap<uint32_t>& continueWith = work.continueWith;  // (from, point) -> the next point
  continueWith.reset(0);
  pairAtSharedEdges(other, points, around, aroundFaces, onBorder, false, continueWith);
  pairThroughCrossings(around, aroundFaces, global, m.firstThrough, onBorder, continueWith);
  const size_t n = global.size();
  const FaceProjection projection(points, corners);
  std::vector<Planar>& at = work.at;
  at.resize(n);
  for (size_t i = 0; i < n; ++i) at[i] = projection(points[global[i]]);
  // Chains: walks along the segments from a border point (or, for closed
  // loops, from any point) through points of two segments each, and through
  // the points where two curves touch (paired above).
  FlatMap<bool>& walked = work.walked;
  walked.reset(2 * segments.size());
  // Walks into work.chain.
  auto walk = [&](uint32_t start, uint32_t next) {
    std::vector<uint32_t>& chain = work.chain;
    chain.assign(1, start);
    uint32_t from = start, to = next;
    while (true) {
      walked[kwEdgeKey(from, to)] = true;
      chain.push_back(to);
      if (to == start || to < onBorder) break;
      uint32_t after;
      if (around[to].size() == 2) {
        after = around[to][0] == from ? around[to][1] : around[to][0];
      } else {
        const uint32_t* paired = continueWith.find(kwPairKey(from, to));
        if (!paired) break;
        after = *paired;
      }
      if (walked.contains(kwEdgeKey(to, after))) break;
      from = to;
      to = after;
    }
  };
  Lists& regions = work.regions;
  Lists& loops = work.loops;
  bool unsplit = false;  // a chain whose ends no one region holds
  std::vector<uint32_t>& stranded = work.stranded;  // the ends of such chains
  auto splitWhole = [&](const std::vector<uint32_t>& chain) {
    const uint32_t p = chain.front(), q = chain.back();
    for (auto& region : regions) {
      auto ip = std::find(region.begin(), region.end(), p);
      auto iq = std::find(region.begin(), region.end(), q);
      if (ip == region.end() || iq == region.end()) continue;
      const size_t i = static_cast<size_t>(ip - region.begin()), j = static_cast<size_t>(iq - region.begin());
      const size_t count = region.size();
      // From p along the region to q, back along the chain; and from q to p,
      // on along the chain.
      std::vector<uint32_t>& first = work.first;
      std::vector<uint32_t>& second = work.second;
      first.clear();
      second.clear();
      for (size_t k = i; k != j; k = (k + 1) % count) first.push_back(region[k]);
      for (size_t k = chain.size() - 1; k > 0; --k) first.push_back(chain[k]);
      for (size_t k = j; k != i; k = (k + 1) % count) second.push_back(region[k]);
      for (size_t k = 0; k + 1 < chain.size(); ++k) second.push_back(chain[k]);
      region.swap(first);
      regions.add().swap(second);
      return true;
    }
    return false;
  };
  // A chain through a point where it crosses another curve (see
  // pairThroughCrossings) has its ends on either side of that curve once
  // the curve has split the region: it splits the regions piece by piece,
  // from crossing to crossing, each piece once some region holds both its
  // ends (see splitPieces).
  auto through = [&](uint32_t k) { return around[k].size() == 4 && global[k] >= m.firstThrough; };
  std::vector<std::vector<uint32_t>>& waiting = work.pending;
  auto splitBy = [&](const std::vector<uint32_t>& chain) {
    if (splitWhole(chain)) return;
    bool crosses = false;
    for (size_t k = 1; k + 1 < chain.size() && !crosses; ++k) crosses = through(chain[k]);
    if (!crosses) {
      unsplit = true;
      stranded.push_back(chain.front());
      stranded.push_back(chain.back());
      return;
    }
    waiting.emplace_back(1, chain[0]);
    for (size_t k = 1; k < chain.size(); ++k) {
      waiting.back().push_back(chain[k]);
      if (k + 1 < chain.size() && through(chain[k])) waiting.emplace_back(1, chain[k]);
    }
  };
  // The pieces waiting for a region that holds both their ends, split in
  // rounds until a round splits none; those left are stranded.
  auto splitPieces = [&] {
    for (bool progress = true; progress;) {
      progress = false;
      for (auto& piece : waiting)
        if (!piece.empty() && piece.front() != piece.back() && splitWhole(piece)) {
          piece.clear();
          progress = true;
        }
    }
    for (const auto& piece : waiting)
      if (!piece.empty()) {
        unsplit = true;
        stranded.push_back(piece.front());
        stranded.push_back(piece.back());
      }
    waiting.clear();
  };
  auto trace = [&] {
    walked.clear();
    regions.clear();
    regions.add() = border;
    loops.clear();
    unsplit = false;
    stranded.clear();
    for (uint32_t start = 0; start < onBorder; ++start)
      for (uint32_t next : around[start]) {
        if (walked.contains(kwEdgeKey(start, next))) continue;
        walk(start, next);
        const std::vector<uint32_t>& chain = work.chain;
        if (chain.back() < onBorder && chain.back() != start) splitBy(chain);
      }
    splitPieces();
    for (uint32_t start = static_cast<uint32_t>(onBorder); start < n; ++start)
      for (uint32_t next : around[start]) {
        if (walked.contains(kwEdgeKey(start, next))) continue;
        walk(start, next);
        std::vector<uint32_t>& chain = work.chain;
        if (chain.back() == start && chain.size() >= 4) {
          chain.pop_back();
          loops.add().swap(chain);
        }
      }
  };
  trace();
  // Where the faces at a shared edge's crossing lie otherwise than side by
  // side, a curve walked through it ends in another part of the face than
  // it started in: the other pairing is tried, and kept if it does better.
  if (unsplit && !continueWith.empty()) {
    continueWith.clear();
    pairAtSharedEdges(other, points, around, aroundFaces, onBorder, true, continueWith);
    pairThroughCrossings(around, aroundFaces, global, m.firstThrough, onBorder, continueWith);
    trace();
    if (unsplit) {
      continueWith.clear();
      pairAtSharedEdges(other, points, around, aroundFaces, onBorder, false, continueWith);
      pairThroughCrossings(around, aroundFaces, global, m.firstThrough, onBorder, continueWith);
      trace();
    }
  }
  // Points of the border at one position (sheets of the other solid lying
  // on each other where they meet this face's edge, so that no motion
  // orders their crossings there) may stand in an order that makes their
  // curves cross. A stranded curve's end is tried at each other place among
  // the points at its position, and kept where fewer curves stay stranded.
  // Those points become one vertex of the result, so the faces on both
  // sides of the edge still meet.
  bool reordered = false;
  if (unsplit) work.original = border;
  for (int attempt = 0; unsplit && attempt < 4; ++attempt) {
    bool moved = false;
    std::vector<uint32_t>& ends = work.ends;
    ends = stranded;
    const size_t count = border.size();
    for (uint32_t end : ends) {
      const auto place = std::find(border.begin(), border.end(), end);
      if (place == border.end()) continue;
      const size_t i = static_cast<size_t>(place - border.begin());
      auto same = [&](size_t k) { return kwCompareVectors(&points[global[border[i]]], &points[global[border[k]]]) == 0; };
      // The run of points at that position around i: `back` before it, `ahead` after.
      size_t back = 0, ahead = 0;
      while (back + 1 < count && same((i + count - back - 1) % count)) ++back;
      while (ahead + back + 1 < count && same((i + ahead + 1) % count)) ++ahead;
      std::vector<uint32_t>& saved = work.saved;
      saved = border;
      const size_t before = stranded.size();
      for (size_t step = 1; step <= std::max(back, ahead) && !moved; ++step)
        for (int way : {1, -1}) {
          if (step > (way > 0 ? ahead : back)) continue;
          // Move the end `step` places along the border, one swap at a time.
          for (size_t s = 0, at = i; s < step; ++s) {
            const size_t next = (at + (way > 0 ? 1 : count - 1)) % count;
            std::swap(border[at], border[next]);
            at = next;
          }
          trace();
          if (stranded.size() < before) {
            moved = reordered = true;
            break;
          }
          border = saved;
          trace();
        }
      if (moved || !unsplit) break;
    }
    if (!moved) break;
  }
  // A curve still stranded: the face is cut as a planar graph instead,
  // along the border as it came.
  bool asGraph = false;
  if (unsplit && m.touches &&
      traceAsGraph(work.original, around, at, work.graphRegions, work.graphHoles, work.graphInsides)) {
    asGraph = true;
    reordered = false;
    regions.clear();
    for (const auto& region : work.graphRegions) regions.add() = region;
    loops.clear();
    for (const auto& hole : work.graphHoles) loops.add() = hole;
  }
  // Each closed loop: the region around it gets it as a hole (joined by a
  // bridge from its nearest point there), and its inside becomes a region
  // (in a face cut as a graph, the regions traced inside it).
  // The largest loops go first: a loop inside another then finds the
  // region that loop's inside became, not the one around both (which
  // would hold it as a second hole, overlapping the first loop's inside).
  for (auto& loop : loops)
    if (!asGraph && loopArea(loop, at) < 0) std::reverse(loop.begin(), loop.end());
  std::vector<size_t>& order = work.order;
  order.resize(loops.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  if (loops.size() > 1)
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return loopArea(loops[x], at) > loopArea(loops[y], at); });
  for (const size_t index : order) {
    const std::vector<uint32_t>& loop = loops[index];
    // The region holding the loop: the smallest one around a point well
    // inside the loop (the middle of its largest triangle). The loop's own
    // points may all lie on regions' borders in the plane (a loop running
    // along an edge of the face, where a curve also touches that edge) and
    // test either way. Where the loop has no area to take such a point
    // from, the region that most of its points lie in, the smallest on a tie.
    size_t holder = 0, holderPoints = 0;
    double holderArea = INFINITY;
    Planar within{0, 0};
    bool hasWithin = false;
    {
      std::vector<std::array<uint32_t, 3>> parts;
      triangulateLoop(loop, at, parts, work.ear, work.candidates);
      double largest = 0;
      for (const auto& t : parts) {
        const double area = cross2(at[t[0]], at[t[1]], at[t[2]]);
        if (area > largest) {
          largest = area;
          within = {(at[t[0]].u + at[t[1]].u + at[t[2]].u) / 3, (at[t[0]].v + at[t[1]].v + at[t[2]].v) / 3};
          hasWithin = true;
        }
      }
    }
    if (hasWithin)
      for (size_t r = 0; r < regions.size(); ++r) {
        if (!insideLoop(within, regions[r], at)) continue;
        const double area = std::fabs(loopArea(regions[r], at));
        if (area < holderArea) {
          holderArea = area;
          holder = r;
        }
      }
    const bool held = holderArea < INFINITY;
    for (size_t r = 0; r < regions.size() && !held; ++r) {
      size_t inside = 0;
      for (uint32_t k : loop) inside += insideLoop(at[k], regions[r], at) ? 1 : 0;
      if (inside == 0 || inside < holderPoints) continue;
      const double area = std::fabs(loopArea(regions[r], at));
      if (inside > holderPoints || area < holderArea) {
        holderPoints = inside;
        holderArea = area;
        holder = r;
      }
    }
    std::vector<uint32_t>& region = regions[holder];
    size_t bi = 0, bj = 0;
    double best = INFINITY;
    for (size_t i = 0; i < region.size(); ++i)
      for (size_t j = 0; j < loop.size(); ++j) {
        const double d = std::hypot(at[region[i]].u - at[loop[j]].u, at[region[i]].v - at[loop[j]].v);
        if (d < best) {
          best = d;
          bi = i;
          bj = j;
        }
      }
    std::vector<uint32_t>& joined = work.joined;
    joined.assign(region.begin(), region.begin() + static_cast<std::ptrdiff_t>(bi) + 1);
    for (size_t k = 0; k <= loop.size(); ++k) joined.push_back(loop[(bj + loop.size() - k) % loop.size()]);
    joined.insert(joined.end(), region.begin() + static_cast<std::ptrdiff_t>(bi), region.end());
    region.swap(joined);
    if (!asGraph) {
      regions.add() = loop;
      continue;
    }
    for (const auto& inside : work.graphInsides[index]) regions.add() = inside;
  }
  for (const auto& region : regions) {
    std::vector<std::array<uint32_t, 3>>& pieces = work.pieces;
    pieces.clear();
    if (region.size() >= 3) triangulateLoop(region, at, pieces, work.ear, work.candidates);
    for (uint32_t k : region) out.loops.push_back(global[k]);
    for (const auto& t : pieces) out.pieces.push_back({global[t[0]], global[t[1]], global[t[2]]});
    out.close(false, reordered);
  }
}

// ---- Classification --------------------------------------------------------------------

// Whether point p of solid `xs` lies inside the other solid: the parity of
// the faces crossed by a segment from p to a point beyond the other solid.
bool pointInside(Arrangement& r, int xs, uint32_t point) {
  const Vector& p = r.points[point];
  Mesh& y = r.mesh[1 - xs];
  if (y.faces.empty()) return false;
  const Bounds& box = y.bounds;
  if (p.x < box.minimum.x || p.x > box.maximum.x || p.y < box.minimum.y || p.y > box.maximum.y ||
      p.z < box.minimum.z || p.z > box.maximum.z)
    return false;
  const Vector far{box.maximum.x + 1 + std::fabs(box.maximum.x), p.y, p.z, 1};
  Bounds along;
  along.minimum = p;
  along.maximum = far;
  std::vector<uint32_t> candidates;
  y.facesMeeting(&along, candidates);
  int crossed = 0;
  for (uint32_t g : candidates)
    if (r.segmentCrossesFace(point, -1, xs, g, y.faces[g], &far)) ++crossed;
  return crossed % 2 == 1;
}

}  // namespace


namespace {

// The directions in which the second solid's vertices move. Across every
// face: outwards across each face around the vertex, so that the moved
// solid's faces all lie outside (grown) or inside (shrunk) the solid's
// own, and a solid united with its copy takes the copy whole. The sum of
// the unit normals of the faces around a vertex does that where the faces
// around it are alike; where a large face and a small one meet at a sharp
// edge the sum can still point inwards across the small one, and the
// direction is then turned, a face at a time, until it points out across
// each (as far as the faces around the vertex allow: at a saddle no
// direction may). Along the area normal: the sum of the faces' area
// vectors, which large faces rule; a second way of deciding the places
// the first leaves unsound (see the booleans' other cuts).
void setDirections(Arrangement& r, int grow, int motion) {
  r.directions.assign(r.secondEnd - r.secondFirst, Vector{0, 0, 0, 0});
  // Kept from operation to operation on this thread, like the maps above.
  thread_local std::vector<Vector> normals;
  normals.clear();
  for (const auto& face : r.mesh[1].faces) {
    Vector ab, ac, n;
    kwSubtractVectors(&ab, &r.points[face[1]], &r.points[face[0]]);
    kwSubtractVectors(&ac, &r.points[face[2]], &r.points[face[0]]);
    kwCrossVectors(&n, &ab, &ac);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0 && motion == KW_MOVE_ACROSS_EVERY_FACE) n = Vector{n.x / length, n.y / length, n.z / length, 0};
    normals.push_back(n);
    for (uint32_t k : face) {
      Vector& d = r.directions[k - r.secondFirst];
      d.x += n.x;
      d.y += n.y;
      d.z += n.z;
    }
  }
  constexpr double kOutwards = 0.125;  // least component along each face's unit normal
  for (int pass = 0; pass < 16 && motion == KW_MOVE_ACROSS_EVERY_FACE; ++pass) {
    bool turned = false;
    for (size_t f = 0; f < r.mesh[1].faces.size(); ++f) {
      const Vector& n = normals[f];
      if (n.x == 0 && n.y == 0 && n.z == 0) continue;
      for (uint32_t k : r.mesh[1].faces[f]) {
        Vector& d = r.directions[k - r.secondFirst];
        const double along = d.x * n.x + d.y * n.y + d.z * n.z;
        if (along >= kOutwards) continue;
        d.x += (kOutwards - along) * n.x;
        d.y += (kOutwards - along) * n.y;
        d.z += (kOutwards - along) * n.z;
        turned = true;
      }
    }
    if (!turned) break;
  }
  for (Vector& d : r.directions) {
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0) {
      d.x = grow * d.x / length;
      d.y = grow * d.y / length;
      d.z = grow * d.z / length;
    }
    d.w = 0;
  }
}

// The maps of decided crossings and sides start with the room the last
// operation on this thread filled: in a chain of like operations they then
// fill without being rehashed as they grow.
thread_local size_t lastCrossings[2] = {0, 0}, lastSides[2] = {0, 0};

void rememberRoom(const Arrangement& r) {
  for (int xs = 0; xs < 2; ++xs) {
    lastCrossings[xs] = r.crossings[xs].size();
    lastSides[xs] = r.sides[xs].size();
  }
}

// Reads both solids into the arrangement (their points first, the first
// solid's then the second's) and sets the second solid's motion.
void readSolids(Arrangement& r, const Solid* a, const Solid* b, int grow, int motion) {
  for (int xs = 0; xs < 2; ++xs) {
    r.crossings[xs].reserve(lastCrossings[xs]);
    r.sides[xs].reserve(lastSides[xs]);
  }
  readMesh(a, 0, r.points, r.mesh[0]);
  r.secondFirst = static_cast<uint32_t>(r.points.size());
  readMesh(b, r.secondFirst, r.points, r.mesh[1]);
  r.secondEnd = static_cast<uint32_t>(r.points.size());
  setDirections(r, grow, motion);
}

// Calls visit(f, g) for every face f of the first solid and g of the
// second whose boxes meet.
template <typename Visit>
void eachFacePair(Arrangement& r, const Visit& visit) {
  if (!kwBoundsIntersect(&r.mesh[0].bounds, &r.mesh[1].bounds)) return;
  thread_local std::vector<uint32_t> candidates;
  for (uint32_t f = 0; f < r.mesh[0].faces.size(); ++f) {
    const Face* face = r.mesh[0].source[f];
    if (!kwBoundsIntersect(&face->bounds, &r.mesh[1].bounds)) continue;
    candidates.clear();
    r.mesh[1].facesMeeting(&face->bounds, candidates);
    for (uint32_t g : candidates) visit(f, g);
  }
}

// One order of the crossings along each edge, shared by the faces on both
// sides: by the computed parameters where they clearly differ, else by the
// exact test.
void orderCrossings(Arrangement& r) {
  for (int xs = 0; xs < 2; ++xs) {
    Mesh& m = r.mesh[xs];
    const Mesh& other = r.mesh[1 - xs];
    for (uint32_t e = 0; e < m.edges.size(); ++e) {
      auto& on = m.edgePoints[e];
      if (on.size() < 2) continue;
      const Vector& u = r.points[m.edges[e][0]];
      const Vector& w = r.points[m.edges[e][1]];
      auto before = [&](const Mesh::EdgePoint& x, const Mesh::EdgePoint& y) {
        if (x.reliable && y.reliable && std::fabs(x.t - y.t) > 1e-6) return x.t < y.t;
        const Vector* fx[3] = {&r.points[other.faces[x.face][0]], &r.points[other.faces[x.face][1]],
                               &r.points[other.faces[x.face][2]]};
        const Vector* fy[3] = {&r.points[other.faces[y.face][0]], &r.points[other.faces[y.face][1]],
                               &r.points[other.faces[y.face][2]]};
        const Vector* de[2] = {r.direction(m.edges[e][0]), r.direction(m.edges[e][1])};
        const Vector* dx[3] = {r.direction(other.faces[x.face][0]), r.direction(other.faces[x.face][1]),
                               r.direction(other.faces[x.face][2])};
        const Vector* dy[3] = {r.direction(other.faces[y.face][0]), r.direction(other.faces[y.face][1]),
                               r.direction(other.faces[y.face][2])};
        const int order = kwCompareCrossings(&u, &w, xs, fx, fy, x.sign, y.sign, de, dx, dy);
        if (order != 0) return order < 0;
        return x.t < y.t || (x.t == y.t && x.point < y.point);
      };
      // Insertion sort: safe even if rounding made the order not quite
      // transitive, and the lists are short.
      for (size_t i = 1; i < on.size(); ++i)
        for (size_t j = i; j > 0 && before(on[j], on[j - 1]); --j) std::swap(on[j], on[j - 1]);
    }
  }
}

struct EdgeUse {
  uint32_t region = 0;
  int uses = 0;
};

// Work space of the cutting and classifying of each solid, one per thread,
// cleared but not freed between operations.
struct ClassifyWork {
  Regions regions;
  FlatMap<bool> cuts;
  FlatMap<EdgeUse> byEdge;
  std::vector<std::pair<uint32_t, uint32_t>> seeds;
  std::vector<int32_t> status;
  std::vector<uint32_t> queue;
};

}  // namespace

bool kwArrangeSolids(const Solid* a, const Solid* b, int grow, ArrangedSolids* out, int motion) {
  out->points.clear();
  out->triangles.clear();
  out->unpaired = 0;
  if (!a || !b) return false;
  const bool touches = (motion & KW_CUT_WHERE_CURVES_TOUCH) != 0;
  const bool throughCrossings = touches || (motion & KW_CUT_THROUGH_CROSSINGS) != 0;
  motion &= ~(KW_CUT_THROUGH_CROSSINGS | KW_CUT_WHERE_CURVES_TOUCH);
  Arrangement r(out->points);
  readSolids(r, a, b, grow, motion);
  const uint32_t firstCrossing = r.secondEnd;
  // 1. Crossings and segments of every face pair whose boxes meet.
  eachFacePair(r, [&](uint32_t f, uint32_t g) { r.intersectFaces(f, g); });
  out->unpaired = r.unpaired;
  if (throughCrossings) cutThroughCrossings(r, touches);
  orderCrossings(r);
  // 2 and 3, one solid at a time. The status spreads from region to region
  // across the edges of their loops, changing where a segment is crossed.
  thread_local ClassifyWork work;
  for (int xs = 0; xs < 2; ++xs) {
    const Mesh& m = r.mesh[xs];
    Regions& regions = work.regions;
    regions.clear();
    regions.loops.reserve(3 * m.faces.size() + 64);
    regions.loopStart.reserve(m.faces.size() + 64);
    regions.pieces.reserve(m.faces.size() + 64);
    regions.pieceStart.reserve(m.faces.size() + 64);
    for (uint32_t f = 0; f < m.faces.size(); ++f) cutFace(m, r.mesh[1 - xs], f, out->points, regions);
    FlatMap<bool>& cuts = work.cuts;
    size_t segmentCount = 0;
    for (const auto& list : m.segments) segmentCount += list.size();
    cuts.reset(segmentCount);
    for (const auto& list : m.segments)
      for (const auto& s : list) cuts[kwEdgeKey(s[0], s[1])] = true;
    // Per directed edge, the first region whose loop uses it and the number
    // of uses: the status crosses only edges used once each way. Where parts
    // of a solid touch along an edge (four faces on it), each part is
    // classified on its own.
    FlatMap<EdgeUse>& byEdge = work.byEdge;
    byEdge.reset(regions.loops.size());
    std::vector<std::pair<uint32_t, uint32_t>>& seeds = work.seeds;  // (corner, region)
    seeds.clear();
    const uint32_t count = regions.size();
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t* loop = &regions.loops[regions.loopStart[k]];
      const size_t size = regions.loopStart[k + 1] - regions.loopStart[k];
      for (size_t i = 0; i < size; ++i) {
        const uint64_t key = kwPairKey(loop[i], loop[(i + 1) % size]);
        ++byEdge.emplace(key, EdgeUse{k, 0}).first->uses;
        if (loop[i] < firstCrossing) seeds.push_back({loop[i], k});
      }
    }
    std::vector<int32_t>& status = work.status;
    status.assign(count, 0);
    std::vector<uint32_t>& queue = work.queue;
    for (const auto& [corner, seed] : seeds) {
      if (status[seed] != 0) continue;
      status[seed] = pointInside(r, xs, corner) ? KW_INSIDE : KW_OUTSIDE;
      queue.assign(1, seed);
      while (!queue.empty()) {
        const uint32_t k = queue.back();
        queue.pop_back();
        const uint32_t* loop = &regions.loops[regions.loopStart[k]];
        const size_t size = regions.loopStart[k + 1] - regions.loopStart[k];
        for (size_t i = 0; i < size; ++i) {
          const uint32_t u = loop[i], w = loop[(i + 1) % size];
          const EdgeUse* across = byEdge.find(kwPairKey(w, u));
          if (!across || status[across->region] != 0 || across->uses != 1) continue;
          const EdgeUse* along = byEdge.find(kwPairKey(u, w));
          if (!along || along->uses != 1) continue;
          // Between two points at one position, a face whose border there
          // was reordered meets its neighbour in no true order: the status
          // comes to it, and leaves it, across its other edges.
          if ((regions.reordered[k] || regions.reordered[across->region]) &&
              kwCompareVectors(&out->points[u], &out->points[w]) == 0)
            continue;
          const bool cut = cuts.contains(kwEdgeKey(u, w));
          status[across->region] = cut ? (status[k] == KW_INSIDE ? KW_OUTSIDE : KW_INSIDE) : status[k];
          queue.push_back(across->region);
        }
      }
    }
    out->triangles.reserve(out->triangles.size() + regions.pieces.size());
    for (uint32_t k = 0; k < count; ++k)
      for (uint32_t i = regions.pieceStart[k]; i < regions.pieceStart[k + 1]; ++i) {
        ArrangedSolids::Triangle tri;
        for (int j = 0; j < 3; ++j) tri.v[j] = regions.pieces[i][j];
        tri.solid = static_cast<uint8_t>(xs);
        tri.status = status[k] ? status[k] : KW_OUTSIDE;
        tri.whole = regions.whole[k];
        out->triangles.push_back(tri);
      }
  }
  rememberRoom(r);
  return true;
}

// ---- Combining by winding numbers ---------------------------------------------------

namespace {

// The winding number about point `point` of solid `xs` of the other solid:
// the faces crossed by a segment from the point to a point beyond the other
// solid, each counted +1 where the segment leaves through it (the point
// behind the face) and -1 where it enters.
int32_t pointWinding(Arrangement& r, int xs, uint32_t point) {
  const Vector& p = r.points[point];
  Mesh& y = r.mesh[1 - xs];
  if (y.faces.empty()) return 0;
  const Bounds& box = y.bounds;
  if (p.x < box.minimum.x || p.x > box.maximum.x || p.y < box.minimum.y || p.y > box.maximum.y ||
      p.z < box.minimum.z || p.z > box.maximum.z)
    return 0;
  const Vector far{box.maximum.x + 1 + std::fabs(box.maximum.x), p.y, p.z, 1};
  Bounds along;
  along.minimum = p;
  along.maximum = far;
  thread_local std::vector<uint32_t> candidates;
  candidates.clear();
  y.facesMeeting(&along, candidates);
  int32_t winding = 0;
  for (uint32_t g : candidates)
    if (r.segmentCrossesFace(point, -1, xs, g, y.faces[g], &far)) winding += r.side(xs, point, g, y.faces[g]) < 0 ? 1 : -1;
  return winding;
}

// Work space of the combination, one per thread, cleared but not freed.
struct CombineWork {
  std::vector<int32_t> winding;
  std::vector<uint8_t> reached;
  std::vector<uint32_t> queue;
  std::vector<uint32_t> adjacencyStart, adjacency;
  std::vector<std::pair<uint32_t, uint32_t>> edges;  // directed edges of one face
  std::vector<uint8_t> used;
  std::vector<int32_t> onPath;  // per point: its place on the path being walked, -1 when off it
  std::vector<uint32_t> path;
  std::vector<std::vector<uint32_t>> loops;
};

// The winding numbers of the other solid about each vertex of solid xs
// (indexed from the solid's first point): one exact count per connected
// part, then carried along the edges, changing by one at each crossing.
void windings(Arrangement& r, int xs, CombineWork& work) {
  const Mesh& m = r.mesh[xs];
  const uint32_t first = m.offset, end = xs == 0 ? r.secondFirst : r.secondEnd;
  const uint32_t n = end - first;
  work.winding.assign(n, 0);
  work.reached.assign(n, 0);
  work.adjacencyStart.assign(n + 1, 0);
  for (const auto& e : m.edges) {
    ++work.adjacencyStart[e[0] - first + 1];
    ++work.adjacencyStart[e[1] - first + 1];
  }
  for (uint32_t v = 0; v < n; ++v) work.adjacencyStart[v + 1] += work.adjacencyStart[v];
  work.adjacency.resize(2 * m.edges.size());
  {
    std::vector<uint32_t>& fill = work.queue;
    fill.assign(work.adjacencyStart.begin(), work.adjacencyStart.end() - 1);
    for (uint32_t e = 0; e < m.edges.size(); ++e) {
      work.adjacency[fill[m.edges[e][0] - first]++] = e;
      work.adjacency[fill[m.edges[e][1] - first]++] = e;
    }
  }
  auto change = [&](uint32_t e) {
    int32_t sum = 0;
    for (const Mesh::EdgePoint& p : m.edgePoints[e]) sum += p.sign > 0 ? 1 : -1;
    return sum;
  };
  for (uint32_t seed = 0; seed < n; ++seed) {
    if (work.reached[seed] || work.adjacencyStart[seed] == work.adjacencyStart[seed + 1]) continue;
    work.reached[seed] = 1;
    work.winding[seed] = pointWinding(r, xs, first + seed);
    work.queue.assign(1, seed);
    while (!work.queue.empty()) {
      const uint32_t v = work.queue.back();
      work.queue.pop_back();
      for (uint32_t k = work.adjacencyStart[v]; k < work.adjacencyStart[v + 1]; ++k) {
        const uint32_t e = work.adjacency[k];
        const bool fromLower = m.edges[e][0] - first == v;
        const uint32_t w = (fromLower ? m.edges[e][1] : m.edges[e][0]) - first;
        if (work.reached[w]) continue;
        work.reached[w] = 1;
        work.winding[w] = work.winding[v] + (fromLower ? change(e) : -change(e));
        work.queue.push_back(w);
      }
    }
  }
}

// Links a face's directed edges into loops: from each vertex the walk goes
// on along an unused edge leaving it, and a loop is closed wherever the walk
// comes back to a vertex already on it. False when the walk stops at a
// vertex with no unused edge leaving it (the face's edges do not close).
bool linkLoops(CombineWork& work, size_t pointCount) {
  auto& edges = work.edges;
  std::sort(edges.begin(), edges.end());
  work.used.assign(edges.size(), 0);
  if (work.onPath.size() < pointCount) work.onPath.resize(pointCount, -1);
  work.loops.clear();
  bool closed = true;
  auto leaving = [&](uint32_t v) -> int64_t {
    auto it = std::lower_bound(edges.begin(), edges.end(), std::pair<uint32_t, uint32_t>{v, 0});
    for (; it != edges.end() && it->first == v; ++it)
      if (!work.used[it - edges.begin()]) return it - edges.begin();
    return -1;
  };
  auto clearPath = [&] {
    for (uint32_t v : work.path) work.onPath[v] = -1;
    work.path.clear();
  };
  for (size_t start = 0; start < edges.size(); ++start) {
    if (work.used[start]) continue;
    work.used[start] = 1;
    work.path.assign(1, edges[start].first);
    work.onPath[edges[start].first] = 0;
    uint32_t at = edges[start].second;
    while (true) {
      const int32_t place = work.onPath[at];
      if (place >= 0) {
        // A loop from `at` round to it again.
        std::vector<uint32_t> loop(work.path.begin() + place, work.path.end());
        for (uint32_t v : loop) work.onPath[v] = -1;
        work.path.resize(place);
        if (loop.size() >= 3) work.loops.push_back(std::move(loop));
        if (work.path.empty()) break;
        work.path.push_back(at);
        work.onPath[at] = static_cast<int32_t>(place);
      } else {
        work.onPath[at] = static_cast<int32_t>(work.path.size());
        work.path.push_back(at);
      }
      const int64_t next = leaving(at);
      if (next < 0) {
        closed = false;
        clearPath();
        break;
      }
      work.used[next] = 1;
      at = edges[next].second;
    }
  }
  return closed;
}

// Faces of no thickness where the operands' surfaces lie on each other:
// the motion that decides such places leaves pieces between a surface and
// its moved copy, whose points round onto one position. Points at exactly
// one position become one vertex (no tolerance: only what the rounding put
// together), faces that then repeat a vertex go, and two faces on the same
// three vertices facing opposite ways cancel. Each step keeps every edge
// used as often one way as the other.
void collapseZeroLengthEdges(CombinedSolids* out) {
  auto& tris = out->triangles;
  const std::vector<Vector>& points = out->points;
  thread_local std::vector<uint32_t> parent, used;
  parent.resize(points.size());
  for (uint32_t i = 0; i < parent.size(); ++i) parent[i] = i;
  auto root = [&](uint32_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  used.clear();
  for (const auto& t : tris) used.insert(used.end(), t.begin(), t.end());
  auto before = [&](uint32_t i, uint32_t j) {
    const Vector &p = points[i], &q = points[j];
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    if (p.z != q.z) return p.z < q.z;
    return i < j;
  };
  std::sort(used.begin(), used.end(), before);
  used.erase(std::unique(used.begin(), used.end()), used.end());
  bool any = false;
  for (size_t i = 1; i < used.size(); ++i) {
    const Vector &p = points[used[i - 1]], &q = points[used[i]];
    if (p.x != q.x || p.y != q.y || p.z != q.z) continue;
    parent[used[i]] = root(used[i - 1]);
    any = true;
  }
  if (!any) return;
  size_t kept = 0;
  for (const auto& t : tris) {
    const std::array<uint32_t, 3> u{root(t[0]), root(t[1]), root(t[2])};
    if (u[0] == u[1] || u[1] == u[2] || u[2] == u[0]) continue;
    tris[kept++] = u;
  }
  tris.resize(kept);
  // Opposite faces on the same vertices: each kept face is listed by its
  // corners in ascending order, with the parity of the turn that sorts them.
  struct Keyed {
    std::array<uint32_t, 3> sorted;
    int parity;
    uint32_t index;
    bool operator<(const Keyed& o) const { return sorted < o.sorted || (sorted == o.sorted && index < o.index); }
  };
  thread_local std::vector<Keyed> keyed;
  keyed.clear();
  for (uint32_t i = 0; i < tris.size(); ++i) {
    std::array<uint32_t, 3> t = tris[i];
    int parity = 1;
    if (t[0] > t[1]) std::swap(t[0], t[1]), parity = -parity;
    if (t[1] > t[2]) std::swap(t[1], t[2]), parity = -parity;
    if (t[0] > t[1]) std::swap(t[0], t[1]), parity = -parity;
    keyed.push_back({t, parity, i});
  }
  std::sort(keyed.begin(), keyed.end());
  thread_local std::vector<uint8_t> cancelled;
  cancelled.assign(tris.size(), 0);
  for (size_t i = 0; i < keyed.size();) {
    size_t j = i;
    while (j < keyed.size() && keyed[j].sorted == keyed[i].sorted) ++j;
    // Pair the faces of each parity with those of the other, in order.
    size_t p = i, n = i;
    while (true) {
      while (p < j && keyed[p].parity < 0) ++p;
      while (n < j && keyed[n].parity > 0) ++n;
      if (p >= j || n >= j) break;
      cancelled[keyed[p++].index] = 1;
      cancelled[keyed[n++].index] = 1;
    }
    i = j;
  }
  kept = 0;
  for (uint32_t i = 0; i < tris.size(); ++i)
    if (!cancelled[i]) tris[kept++] = tris[i];
  tris.resize(kept);
}

// The faces along each edge of the result, paired: each directed use of an
// edge (corner k of triangle t, running from corner k to corner k + 1, numbered
// 3 t + k) gets the use that runs along the edge the other way on the same
// side of the solid's inside. Where an edge is used by one face each way the
// two are partners. Where it is used by more (two parts touching along it,
// a part of no thickness lying on another, two faces' pieces triangulated
// along one chord), the faces around it are taken in their order about the
// edge, and each face running along it backwards is paired with the next one
// counter-clockwise about the edge's direction, which runs along it
// forwards: the two bound one wedge of the inside between them. Where the
// faces about an edge do not alternate so (their rounded positions out of
// order), they are paired in the order listed. A use with no partner (an
// edge used more often one way than the other: not expected) gets kNoPartner.
constexpr uint32_t kNoPartner = UINT32_MAX;

void pairEdgeUses(const CombinedSolids& c, std::vector<uint32_t>& partner) {
  const auto& tris = c.triangles;
  const std::vector<Vector>& points = c.points;
  partner.assign(3 * tris.size(), kNoPartner);
  struct Use {
    uint32_t low, high, use;
    bool forward;  // runs from low to high
    bool operator<(const Use& o) const {
      return low != o.low ? low < o.low : high != o.high ? high < o.high : use < o.use;
    }
  };
  thread_local std::vector<Use> uses;
  uses.clear();
  for (uint32_t i = 0; i < tris.size(); ++i)
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t a = tris[i][k], b = tris[i][(k + 1) % 3];
      uses.push_back({std::min(a, b), std::max(a, b), 3 * i + k, a < b});
    }
  std::sort(uses.begin(), uses.end());
  auto pair = [&](uint32_t x, uint32_t y) {
    partner[x] = y;
    partner[y] = x;
  };
  struct Around {
    double angle;
    uint32_t use;
    bool forward;
  };
  thread_local std::vector<Around> around;
  for (size_t i = 0; i < uses.size();) {
    size_t j = i;
    while (j < uses.size() && uses[j].low == uses[i].low && uses[j].high == uses[i].high) ++j;
    if (j - i == 2) {
      if (uses[i].forward != uses[i + 1].forward) pair(uses[i].use, uses[i + 1].use);
    } else if (j - i > 2) {
      // The faces' third corners about the edge from low to high.
      const Vector &u = points[uses[i].low], &v = points[uses[i].high];
      const double d[3] = {v.x - u.x, v.y - u.y, v.z - u.z};
      const int axis = std::fabs(d[0]) <= std::fabs(d[1]) && std::fabs(d[0]) <= std::fabs(d[2]) ? 0
                       : std::fabs(d[1]) <= std::fabs(d[2])                                     ? 1
                                                                                                : 2;
      double e1[3] = {0, 0, 0};
      e1[axis] = 1;
      // e1 made square to d, e2 = d x e1.
      const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2], de = dd > 0 ? d[axis] / dd : 0;
      for (int k = 0; k < 3; ++k) e1[k] -= de * d[k];
      const double e2[3] = {d[1] * e1[2] - d[2] * e1[1], d[2] * e1[0] - d[0] * e1[2], d[0] * e1[1] - d[1] * e1[0]};
      around.clear();
      int balance = 0;
      for (size_t k = i; k < j; ++k) {
        const uint32_t t = uses[k].use / 3;
        const uint32_t w = tris[t][(uses[k].use % 3 + 2) % 3];
        const double r[3] = {points[w].x - u.x, points[w].y - u.y, points[w].z - u.z};
        const double x = r[0] * e1[0] + r[1] * e1[1] + r[2] * e1[2], y = r[0] * e2[0] + r[1] * e2[1] + r[2] * e2[2];
        around.push_back({std::atan2(y, x), uses[k].use, uses[k].forward});
        balance += uses[k].forward ? 1 : -1;
      }
      std::sort(around.begin(), around.end(),
                [](const Around& p, const Around& q) { return p.angle < q.angle || (p.angle == q.angle && p.use < q.use); });
      // Faces about the edge at one angle to the rounding (two surfaces lying
      // on each other) are in no telling order: each such cluster is put in
      // the order that pairs its faces with each other first, so that a sheet
      // of no thickness folded or doubled there closes up on its own. The
      // sequence starts after a gap, so that no cluster wraps round.
      const size_t n = around.size();
      constexpr double kSameAngle = 1e-9;
      auto gap = [&](size_t k) {  // between k and the next one round
        const double next = k + 1 < n ? around[k + 1].angle : around[0].angle + 2 * kwPi;
        return next - around[k].angle;
      };
      size_t startAt = 0;
      for (size_t k = 0; k < n; ++k)
        if (gap(k) > kSameAngle) {
          startAt = (k + 1) % n;
          break;
        }
      std::rotate(around.begin(), around.begin() + startAt, around.end());
      thread_local std::vector<Around> cluster;
      for (size_t k = 0; k < n;) {
        size_t l = k + 1;
        while (l < n && around[l].angle - around[l - 1].angle <= kSameAngle &&
               around[l].angle - around[l - 1].angle >= -kSameAngle)
          ++l;
        if (l - k > 1) {
          // Forwards left over first (paired with a face before the cluster),
          // then back and forward alternating, then backs left over.
          cluster.assign(around.begin() + k, around.begin() + l);
          size_t backs = 0;
          for (const Around& a : cluster) backs += a.forward ? 0 : 1;
          const size_t forwards = cluster.size() - backs;
          const size_t pairs = std::min(backs, forwards);
          size_t nextBack = 0, nextForward = 0, at = k;
          auto take = [&](bool forward) {
            size_t& from = forward ? nextForward : nextBack;
            while (cluster[from].forward != forward) ++from;
            around[at++] = cluster[from++];
          };
          for (size_t x = pairs; x < forwards; ++x) take(true);
          for (size_t x = 0; x < pairs; ++x) take(false), take(true);
          for (size_t x = pairs; x < backs; ++x) take(false);
        }
        k = l;
      }
      bool alternate = balance == 0;
      for (size_t k = 0; k + 1 < n && alternate; ++k) alternate = around[k].forward != around[k + 1].forward;
      if (alternate) {
        for (size_t k = 0; k < n; ++k)
          if (!around[k].forward) pair(around[k].use, around[(k + 1) % n].use);
      } else {
        size_t f = i, b = i;
        while (true) {
          while (f < j && !uses[f].forward) ++f;
          while (b < j && uses[b].forward) ++b;
          if (f >= j || b >= j) break;
          pair(uses[f++].use, uses[b++].use);
        }
      }
    }
    i = j;
  }
}

// Gives each vertex one copy per fan of faces about it that the pairing
// joins (two faces paired along an edge share its two ends): where two parts
// touch along an edge or at a point, or a sheet of no thickness lies on a
// part, each gets its own copy of the points there, at the same position. So
// every edge of the result is used once each way (as the pairing went), and
// the parts come apart by their topology. The new copies are added at the
// end of the points.
void splitSharedVertices(CombinedSolids* out, const std::vector<uint32_t>& partner) {
  auto& tris = out->triangles;
  thread_local std::vector<uint32_t> corner;  // union-find over the corners 3 t + k
  corner.resize(3 * tris.size());
  for (uint32_t i = 0; i < corner.size(); ++i) corner[i] = i;
  auto root = [&](uint32_t x) {
    while (corner[x] != x) x = corner[x] = corner[corner[x]];
    return x;
  };
  auto join = [&](uint32_t x, uint32_t y) {
    x = root(x), y = root(y);
    if (x != y) corner[std::max(x, y)] = std::min(x, y);
  };
  auto next = [](uint32_t use) { return use - use % 3 + (use % 3 + 1) % 3; };
  for (uint32_t use = 0; use < partner.size(); ++use) {
    const uint32_t other = partner[use];
    if (other == kNoPartner || other < use) continue;
    // use runs a -> b, other b -> a: the corners at a are use and next(other).
    join(use, next(other));
    join(next(use), other);
  }
  // The first fan about a vertex keeps it; each other one gets a copy.
  thread_local std::vector<uint32_t> copyOf;  // per root corner
  thread_local std::vector<uint8_t> taken;    // per vertex
  copyOf.assign(corner.size(), kNoPartner);
  taken.assign(out->points.size(), 0);
  for (uint32_t x = 0; x < corner.size(); ++x) {
    const uint32_t r = root(x);
    uint32_t& v = tris[x / 3][x % 3];
    if (copyOf[r] == kNoPartner) {
      if (!taken[v]) {
        taken[v] = 1;
        copyOf[r] = v;
      } else {
        copyOf[r] = static_cast<uint32_t>(out->points.size());
        out->points.push_back(out->points[v]);
      }
    }
    v = copyOf[r];
  }
}

// A closed part of the result whose volume is within the rounding of its
// points' positions from zero: pieces of two surfaces that lie on each
// other only to the rounding of earlier cut points (an operand made by an
// earlier operation on the other one), taken as crossing by that rounding,
// or turned over where such an operand crosses itself, or a wedge of no
// thickness where two faces of one solid fold a hair across a face of the
// other. Such a part encloses nothing the coordinates can tell from
// nothing, and goes whole (parts as the pairing joins them: one touching
// another along an edge goes on its own), so what is left stays closed. The
// bound is the part's area times a few units in the last place of its
// coordinates (how far rounding moves its faces), plus the rounding of the
// signed tetrahedra summed about a corner of the part; a thin part that is
// really there (1e-6 across) has a volume far above it.
void dropPartsOfNoVolume(CombinedSolids* out, const std::vector<uint32_t>& partner) {
  auto& tris = out->triangles;
  if (tris.empty()) return;
  const std::vector<Vector>& points = out->points;
  thread_local std::vector<uint32_t> part;
  part.resize(tris.size());
  for (uint32_t i = 0; i < part.size(); ++i) part[i] = i;
  auto root = [&](uint32_t t) {
    while (part[t] != t) t = part[t] = part[part[t]];
    return t;
  };
  for (uint32_t use = 0; use < partner.size(); ++use)
    if (partner[use] != kNoPartner) {
      const uint32_t s = root(use / 3), t = root(partner[use] / 3);
      if (s != t) part[std::max(s, t)] = std::min(s, t);
    }
  for (uint32_t i = 0; i < part.size(); ++i) root(i);
  struct Part {
    double volume = 0, bound = 0;
  };
  thread_local FlatMap<Part> parts(64);
  parts.reset(64);
  for (uint32_t i = 0; i < tris.size(); ++i) {
    const auto& t = tris[i];
    const Vector& o = points[tris[part[i]][0]];
    const double a[3] = {points[t[0]].x - o.x, points[t[0]].y - o.y, points[t[0]].z - o.z};
    const double b[3] = {points[t[1]].x - o.x, points[t[1]].y - o.y, points[t[1]].z - o.z};
    const double c[3] = {points[t[2]].x - o.x, points[t[2]].y - o.y, points[t[2]].z - o.z};
    const double volume = a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                          a[2] * (b[0] * c[1] - b[1] * c[0]);
    const double permanent = std::fabs(a[0]) * (std::fabs(b[1] * c[2]) + std::fabs(b[2] * c[1])) +
                             std::fabs(a[1]) * (std::fabs(b[2] * c[0]) + std::fabs(b[0] * c[2])) +
                             std::fabs(a[2]) * (std::fabs(b[0] * c[1]) + std::fabs(b[1] * c[0]));
    const double cross[3] = {(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                             (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                             (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])};
    const double area = 0.5 * std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    double scale = 0;
    for (uint32_t v : t)
      scale = std::max({scale, std::fabs(points[v].x), std::fabs(points[v].y), std::fabs(points[v].z)});
    Part& p = parts[part[i]];
    p.volume += volume;
    p.bound += 1e-15 * permanent + 6 * (4 * DBL_EPSILON * scale) * area;
  }
  size_t kept = 0;
  for (uint32_t i = 0; i < tris.size(); ++i) {
    const Part* p = parts.find(part[i]);
    if (std::fabs(p->volume) <= p->bound) continue;
    tris[kept++] = tris[i];
  }
  tris.resize(kept);
}

}  // namespace

bool kwCombineSolids(const Solid* a, const Solid* b, int grow, int first, int second, int both,
                     CombinedSolids* out) {
  out->points.clear();
  out->triangles.clear();
  out->unpaired = 0;
  out->unclosed = 0;
  if (!a || !b) return false;
  Arrangement r(out->points);
  r.decided = true;
  readSolids(r, a, b, grow, KW_MOVE_ACROSS_EVERY_FACE);
  // 1. The segments of every face pair whose boxes meet, with their crossings.
  eachFacePair(r, [&](uint32_t f, uint32_t g) { r.pairFaces(f, g); });
  out->unpaired = r.unpaired;
  orderCrossings(r);
  // 2. Each face's pieces, as directed edges kept as often as the face's
  // multiplicity there says, linked into loops and triangulated.
  thread_local CombineWork work;
  const int own[2] = {first, second};
  for (int xs = 0; xs < 2; ++xs) {
    const Mesh& m = r.mesh[xs];
    windings(r, xs, work);
    const uint32_t base = m.offset;
    auto multiplicity = [&](int32_t w) { return own[xs] + both * w; };
    // A face whose pieces are all kept reversed is triangulated about its
    // reversed normal.
    const bool reversed = own[xs] + both < 0 || own[xs] < 0;
    for (uint32_t f = 0; f < m.faces.size(); ++f) {
      const auto& corners = m.faces[f];
      bool cut = !m.segments[f].empty();
      for (int i = 0; i < 3 && !cut; ++i) cut = !m.edgePoints[m.faceEdges[f][i]].empty();
      if (!cut) {
        const int k = multiplicity(work.winding[corners[0] - base]);
        for (int copy = 0; copy < std::abs(k); ++copy)
          out->triangles.push_back(k > 0 ? corners : std::array<uint32_t, 3>{corners[0], corners[2], corners[1]});
        continue;
      }
      work.edges.clear();
      auto keep = [&](uint32_t from, uint32_t to, int k) {
        for (int copy = 0; copy < std::abs(k); ++copy) work.edges.push_back(k > 0 ? std::pair{from, to} : std::pair{to, from});
      };
      for (int i = 0; i < 3; ++i) {
        const uint32_t e = m.faceEdges[f][i];
        const bool forward = corners[i] == m.edges[e][0];
        uint32_t from = m.edges[e][0];
        int32_t w = work.winding[from - base];
        for (const Mesh::EdgePoint& p : m.edgePoints[e]) {
          const int k = multiplicity(w);
          forward ? keep(from, p.point, k) : keep(p.point, from, k);
          from = p.point;
          w += p.sign > 0 ? 1 : -1;
        }
        const int k = multiplicity(w);
        forward ? keep(from, m.edges[e][1], k) : keep(m.edges[e][1], from, k);
      }
      for (const auto& s : m.segments[f]) xs == 0 ? keep(s[0], s[1], both) : keep(s[1], s[0], both);
      if (work.edges.empty()) continue;
      if (!linkLoops(work, out->points.size())) ++out->unclosed;
      if (work.loops.empty()) continue;
      Vector ab, ac, normal;
      kwSubtractVectors(&ab, &out->points[corners[1]], &out->points[corners[0]]);
      kwSubtractVectors(&ac, &out->points[corners[2]], &out->points[corners[0]]);
      kwCrossVectors(&normal, &ab, &ac);
      if (reversed) normal = Vector{-normal.x, -normal.y, -normal.z, 0};
      // The loops' edges, and no other, are the border of the triangles,
      // whatever the positions: the face stays joined to its neighbours.
      if (!kwTriangulateLoops(out->points.data(), out->points.size(), work.loops, normal, &out->triangles))
        ++out->unclosed;
    }
  }
  collapseZeroLengthEdges(out);
  collapseZeroLengthEdges(out);
  thread_local std::vector<uint32_t> partner;
  pairEdgeUses(*out, partner);
  splitSharedVertices(out, partner);
  dropPartsOfNoVolume(out, partner);
  rememberRoom(r);
  return true;
}
