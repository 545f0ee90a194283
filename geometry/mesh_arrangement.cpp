// Cutting two solids' surfaces along each other (see mesh_arrangement.h).
//
// 1. Every face pair whose boxes meet (found with a FaceTree) and that side
//    tests in doubles with their error bounds do not show apart is tested:
//    each edge of one face against the other face, by exact signs. An edge crosses
//    a face when its ends lie on opposite sides of the face's plane and the
//    line through it passes inside the face's three edges. Each crossing gets
//    one point, kept by (edge, face), so the two faces along an edge and the
//    crossed face all use the same point. Two faces meet in a segment joining
//    the two crossings found between them.
// 2. The other solid's winding number about each vertex: one exact count per
//    connected part, carried along the edges through the signed crossings.
// 3. Each face's pieces (its edges between crossings, and its segments) are
//    kept as often as the operation says for the winding numbers there,
//    linked into loops by their topology and triangulated keeping every
//    loop edge.
// 4. The stages of the table in docs/booleans.md: points a rounding apart made
//    one, faces of no thickness cancelled, the faces along an edge used by
//    more than two paired by their order about it, vertices and edges given
//    copies where parts meet, made points that carry no shape collapsed and
//    needles and slivers turned away, so every edge of the result is used
//    once each way.
#include "geometry/mesh_arrangement.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "geometry/coplanar_merge.h"
#include "geometry/face.h"
#include "geometry/face_tree.h"
#include "geometry/flat_map.h"
#include "geometry/list.h"
#include "geometry/mesh_simplify.h"
#include "geometry/predicates.h"
#include "geometry/solid.h"
#include "geometry/triangulate.h"

namespace {

// Short lists kept for a few of many numbered things (the crossings on
// each edge, the segments across each face): only the things that have a
// list hold one, from a pool kept from operation to operation on this
// thread, so that an operation touching a few faces of a large solid pays
// neither an allocation nor a free per face.
template <typename T>
class SparseLists {
 public:
  // Every one of the n things without a list.
  void reset(size_t n) {
    for (size_t i = 0; i < used_; ++i) pool_[i].clear();
    used_ = 0;
    slot_.assign(n, kNone);
  }
  std::vector<T>& add(uint32_t k) {
    if (slot_[k] == kNone) {
      if (used_ == pool_.size()) pool_.emplace_back();
      slot_[k] = static_cast<uint32_t>(used_++);
    }
    return pool_[slot_[k]];
  }
  const std::vector<T>& operator[](uint32_t k) const { return slot_[k] == kNone ? empty_ : pool_[slot_[k]]; }
  // Lets go of the lists' memory when it is large (see kwLetGoIfLarge).
  void letGoIfLarge() {
    if (pool_.size() * (sizeof(std::vector<T>) + 2 * sizeof(T)) > kKeptBufferBytes ||
        slot_.capacity() * sizeof(uint32_t) > kKeptBufferBytes) {
      std::vector<std::vector<T>>().swap(pool_);
      std::vector<uint32_t>().swap(slot_);
      used_ = 0;
    }
  }
  std::vector<T>* find(uint32_t k) { return slot_[k] == kNone ? nullptr : &pool_[slot_[k]]; }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> slot_;
  std::vector<std::vector<T>> pool_;
  size_t used_ = 0;
  std::vector<T> empty_;
};

struct Mesh {
  uint32_t offset = 0;                            // index of the first vertex in the shared point list
  std::vector<std::array<uint32_t, 3>> faces;    // global point numbers
  std::vector<std::array<uint32_t, 3>> faceEdges;  // edge i runs from corner i to corner i + 1
  std::vector<std::array<uint32_t, 2>> edges;    // global point numbers, lower first
  // Built on first need: a solid whose faces are only looked up along a few
  // rays is searched face by face instead (see facesMeeting).
  FaceTree tree;
  bool treeBuilt = false;
  int searches = 0;
  const List* faceList = nullptr;
  Bounds bounds;
  // The positions the faces' corners were read into.
  const std::vector<Vector>* points = nullptr;

  // The box of face g, as its Face's box (kwFaceBounds), from the positions
  // read: a walk over many faces reads them in order, not face by face
  // through their corners.
  Bounds faceBox(uint32_t g) const {
    const std::vector<Vector>& at = *points;
    Bounds box;
    kwTriangleBounds(&box, at[faces[g][0]], at[faces[g][1]], at[faces[g][2]]);
    return box;
  }

  void buildTree() {
    if (!treeBuilt) tree.build(faceList);
    treeBuilt = true;
  }
  // Appends the numbers, ascending, of the faces whose boxes meet the box;
  // with a plane, the tree leaves out those whose boxes lie strictly on one
  // side of it (see FaceTree::overlappingAcross).
  void facesMeeting(const Bounds* box, std::vector<uint32_t>& out, const RoughPlane* plane = nullptr) {
    // A walk over every face's box costs about what building the tree
    // costs per face; the tree pays off after a few searches.
    if (!treeBuilt && ++searches > 4) buildTree();
    if (treeBuilt) {
      if (plane)
        tree.overlappingAcross(box, *plane, out);
      else
        tree.overlapping(box, out);
      return;
    }
    for (uint32_t g = 0; g < faces.size(); ++g) {
      const Bounds at = faceBox(g);
      if (kwBoundsIntersect(&at, box)) out.push_back(g);
    }
  }
  // Per edge, the crossing points on it: parameter from the lower end, point,
  // the face of the other solid crossed, and the sign of the lower end against it.
  struct EdgePoint {
    double t;
    uint32_t point;
    uint32_t face;
    int sign;
  };
  SparseLists<EdgePoint> edgePoints;
  // Per face, the segments across it.
  SparseLists<std::array<uint32_t, 2>> segments;

  // Once the faces' pieces are made (see kwLetGoIfLarge).
  void letGoIfLarge() {
    if (faces.capacity() * sizeof(faces[0]) > kKeptBufferBytes) {
      tree.release();
      treeBuilt = false;
    }
    kwLetGoIfLarge(faces);
    kwLetGoIfLarge(faceEdges);
    kwLetGoIfLarge(edges);
    edgePoints.letGoIfLarge();
    segments.letGoIfLarge();
  }
};

uint64_t pointerKey(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// Reads solid s into m, its points appended to `points` from `offset` on.
// Edges are numbered in the order of their first use (face by face, corner
// by corner).
void readMesh(const Solid* s, uint32_t offset, std::vector<Vector>& points, Mesh& m) {
  m.offset = offset;
  m.faces.clear();
  m.faceEdges.clear();
  m.edges.clear();
  m.treeBuilt = false;
  m.searches = 0;
  thread_local FlatMap<uint32_t> number;
  number.reset(s->coordinates->count);
  for (ListNode* n = s->coordinates->first; n; n = n->next) {
    const Coordinate* c = static_cast<const Coordinate*>(n->item);
    number[pointerKey(c)] = static_cast<uint32_t>(points.size());
    points.push_back(c->position);
  }
  const size_t faces = s->faces->count;
  m.faces.reserve(faces);
  m.faceEdges.reserve(faces);
  m.edges.reserve(3 * faces / 2 + 3);
  const uint32_t listed = static_cast<uint32_t>(points.size());
  // Faces listed one after another mostly share corners: the last face's
  // are looked at before the table.
  const Coordinate* lastCorner[3] = {nullptr, nullptr, nullptr};
  std::array<uint32_t, 3> lastNumber{};
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    std::array<uint32_t, 3> v{};
    for (int i = 0; i < 3; ++i) {
      const Coordinate* c = f->vertices[i];
      if (c == lastCorner[0]) {
        v[i] = lastNumber[0];
      } else if (c == lastCorner[1]) {
        v[i] = lastNumber[1];
      } else if (c == lastCorner[2]) {
        v[i] = lastNumber[2];
      } else {
        // A corner outside the coordinate list gets a point of its own.
        auto [at, added] = number.emplace(pointerKey(c), static_cast<uint32_t>(points.size()));
        if (added) points.push_back(c->position);
        v[i] = *at;
      }
    }
    for (int i = 0; i < 3; ++i) lastCorner[i] = f->vertices[i];
    lastNumber = v;
    m.faces.push_back(v);
  }
  // The edge of each use, by number, found by its two ends in a table: a
  // vertex where many faces meet (a fan across a long face) is looked up
  // once per use rather than by a walk over the uses about it.
  const uint32_t uses = static_cast<uint32_t>(3 * m.faces.size());
  thread_local std::vector<uint32_t> useEdge;
  useEdge.resize(uses);
  thread_local FlatMap<uint32_t> edgeOf;
  edgeOf.reset(uses / 2 + 3);
  for (uint32_t f = 0, use = 0; f < m.faces.size(); ++f)
    for (int i = 0; i < 3; ++i, ++use) {
      const uint32_t p = m.faces[f][i], q = m.faces[f][i == 2 ? 0 : i + 1];
      const uint32_t low = std::min(p, q), high = std::max(p, q);
      auto [at, added] = edgeOf.emplace(kwPairKey(low, high), static_cast<uint32_t>(m.edges.size()));
      if (added) m.edges.push_back({low, high});
      useEdge[use] = *at;
    }
  edgeOf.letGoIfLarge(kKeptBufferBytes);
  m.faceEdges.resize(m.faces.size());
  for (uint32_t f = 0; f < m.faces.size(); ++f)
    m.faceEdges[f] = {useEdge[3 * f], useEdge[3 * f + 1], useEdge[3 * f + 2]};
  m.faceList = s->faces;
  m.points = &points;
  // The bounds of the coordinate list, read from the points taken from it.
  m.bounds = s->bounds;
  if (listed > offset) {
    m.bounds.minimum = m.bounds.maximum = points[offset];
    m.bounds.minimum.w = m.bounds.maximum.w = 1;
    for (uint32_t i = offset; i < listed; ++i) kwGrowBounds(&m.bounds, &points[i]);
  }
  m.edgePoints.reset(m.edges.size());
  m.segments.reset(m.faces.size());
  kwLetGoIfLarge(useEdge);
  number.letGoIfLarge(kKeptBufferBytes);
}

struct Arrangement {
  std::vector<Vector>& points;
  // The two solids, read into storage kept on this thread from operation
  // to operation (cleared, its room kept).
  Mesh* mesh;
  // Directions in which the vertices of the second solid are moved first:
  // along their normals, outwards (grown) or inwards (shrunk).
  std::vector<Vector> directions;
  uint32_t secondFirst = 0, secondEnd = 0;
  // Decisions asked for more than once are kept, within a bound, so that
  // the memory they take does not grow with every pair of faces whose
  // boxes meet (a solid united with its copy turned by a hair has dozens of
  // such pairs per face). The face pairs are made face by face of the first
  // solid (f), and every question about f (the second solid's edges and
  // points against it) is asked while f's pairs are made; f's own points
  // are asked about again by the faces about them, which mostly come soon
  // after. Past the bound (a few thousand, so that the tables stay in the
  // processor's cache) the kept decisions are let go before the next face
  // (a side asked for again is decided again, alike). An edge of the
  // first solid is asked about again by its other faces: once a face along
  // it has been through all its pairs, its crossings are those listed on
  // it (every face it crosses has a box meeting that face's, so was paired
  // with it), and no other decision about it is kept.
  static constexpr size_t kKeptDecisions = size_t{1} << 12;
  FlatMap<int64_t> crossings{256};  // (edge of the second solid, f) -> crossing point, -1 none
  FlatMap<int8_t> sides{256};       // (point, face of the other solid) -> side
  std::vector<uint8_t> edgeDone;    // per edge of the first solid
  size_t unpaired = 0;

  Arrangement(std::vector<Vector>& p, Mesh* meshes) : points(p), mesh(meshes) {}

  const Vector* direction(int64_t point) const {
    return point >= secondFirst && point < secondEnd ? &directions[point - secondFirst] : nullptr;
  }

  // The side of point `point` of solid `xs` against the plane of face g
  // of the other solid (its corners `face`): decided once while it is
  // kept, since a point is an end of several edges tested against the
  // same face.
  int side(int xs, uint32_t point, uint32_t g, const std::array<uint32_t, 3>& face) {
    auto [at, added] = sides.emplace(kwPairKey(point, g), 0);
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
    int64_t* kept = nullptr;
    if (xs == 0) {
      if (edgeDone[e]) {
        for (const Mesh::EdgePoint& p : mesh[0].edgePoints[e])
          if (p.face == g) return p.point;
        return -1;
      }
    } else {
      auto [at, added] = crossings.emplace(kwPairKey(e, g), -1);
      if (!added) return *at;
      kept = at;
    }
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
    // On a face square to an axis the crossing's coordinate along it is the
    // face's own, exactly (the rounded quotient may miss it by a hair), so
    // the points cut on one flat face stay exactly in its plane.
    if (b0.x == b1.x && b1.x == b2.x) p.x = b0.x;
    if (b0.y == b1.y && b1.y == b2.y) p.y = b0.y;
    if (b0.z == b1.z && b1.z == b2.z) p.z = b0.z;
    const int lowerSign = side(xs, x.edges[e][0], g, face);
    const int64_t index = static_cast<int64_t>(points.size());
    points.push_back(p);
    mesh[xs].edgePoints.add(e).push_back({t, static_cast<uint32_t>(index), g, lowerSign});
    if (kept) *kept = index;
    return index;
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
    mesh[0].segments.add(f).push_back({ends[0], ends[1]});
    mesh[1].segments.add(g).push_back({ends[0], ends[1]});
  }
};

// The directions in which the second solid's vertices move. Across every
// face: outwards across each face around the vertex, so that the moved
// solid's faces all lie outside (grown) or inside (shrunk) the solid's
// own, and a solid united with its copy takes the copy whole. The sum of
// the unit normals of the faces around a vertex does that where the faces
// around it are alike; where a large face and a small one meet at a sharp
// edge the sum can still point inwards across the small one, and the
// direction is then turned, a face at a time, until it points out across
// each (as far as the faces around the vertex allow: at a saddle no
// direction may).
void setDirections(Arrangement& r, int grow) {
  r.directions.assign(r.secondEnd - r.secondFirst, Vector{0, 0, 0, 0});
  // Kept from operation to operation on this thread, like the maps above.
  thread_local std::vector<Vector> normals;
  LargeBuffers buffers(normals);
  normals.clear();
  for (const auto& face : r.mesh[1].faces) {
    Vector ab, ac, n;
    kwSubtractVectors(&ab, &r.points[face[1]], &r.points[face[0]]);
    kwSubtractVectors(&ac, &r.points[face[2]], &r.points[face[0]]);
    kwCrossVectors(&n, &ab, &ac);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0) n = Vector{n.x / length, n.y / length, n.z / length, 0};
    normals.push_back(n);
    for (uint32_t k : face) {
      Vector& d = r.directions[k - r.secondFirst];
      d.x += n.x;
      d.y += n.y;
      d.z += n.z;
    }
  }
  constexpr double kOutwards = 0.125;  // least component along each face's unit normal
  for (int pass = 0; pass < 16; ++pass) {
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

// Reads both solids into the arrangement (their points first, the first
// solid's then the second's) and sets the second solid's motion.
void readSolids(Arrangement& r, const Solid* a, const Solid* b, int grow) {
  r.points.reserve(a->coordinates->count + b->coordinates->count);
  readMesh(a, 0, r.points, r.mesh[0]);
  r.secondFirst = static_cast<uint32_t>(r.points.size());
  readMesh(b, r.secondFirst, r.points, r.mesh[1]);
  r.secondEnd = static_cast<uint32_t>(r.points.size());
  setDirections(r, grow);
}

// The plane of a face, for side tests in doubles.
RoughPlane roughPlaneOf(const std::vector<Vector>& points, const std::array<uint32_t, 3>& corners) {
  return kwRoughPlane(points[corners[0]], points[corners[1]], points[corners[2]]);
}

// Whether the three corners lie strictly on one side of the plane, each by
// more than the rounding of its orientation could account for (the bound
// of kwOrient3d's filter, doubled). Such a face is apart from the plane's
// face by a positive distance, which no infinitely small motion closes: no
// edge of either crosses the other.
bool allOnOneSide(const RoughPlane& plane, const std::vector<Vector>& points, const std::array<uint32_t, 3>& corners) {
  int side = 0;
  for (uint32_t k : corners) {
    const Vector& p = points[k];
    const double wx = p.x - plane.origin.x, wy = p.y - plane.origin.y, wz = p.z - plane.origin.z;
    const double value = wx * plane.normal[0] + wy * plane.normal[1] + wz * plane.normal[2];
    const double bound = 1.6e-15 * (std::fabs(wx) * plane.weight[0] + std::fabs(wy) * plane.weight[1] +
                                    std::fabs(wz) * plane.weight[2]);
    const int s = value > bound ? 1 : (value < -bound ? -1 : 0);
    if (s == 0 || (side != 0 && s != side)) return false;
    side = s;
  }
  return true;
}

// Whether the three corners lie strictly outside one of the face's edges
// p-q: beyond a plane through p along that edge, square to the face (its
// normal m = e x n worked out in doubles, e = q - p, n the face's normal,
// turned away from the face's third corner r). m is taken as it came out,
// so the plane is exact and only the side tests round: each within `bound`
// (|x - p| . the absolute products of m, over m's own size, many times the
// rounding of a dot product). With r below the plane by more than its
// bound, and q (on it but for the rounding of m) at most |side| + bound
// above it, the face lies below the height h of q; corners each above h by
// more than their own bound are apart from the face by a positive
// distance: no edge of either crosses the other. This parts faces that lie
// nearly in one plane, side by side.
bool allOutsideAnEdge(const RoughPlane& plane, const std::vector<Vector>& points, const std::array<uint32_t, 3>& face,
                      const std::array<uint32_t, 3>& corners) {
  const double* n = plane.normal;
  const double* w = plane.weight;
  for (int i = 0; i < 3; ++i) {
    const Vector& p = points[face[i]];
    const Vector& q = points[face[i == 2 ? 0 : i + 1]];
    const Vector& r = points[face[i == 0 ? 2 : i - 1]];
    const double e[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
    double m[3] = {e[1] * n[2] - e[2] * n[1], e[2] * n[0] - e[0] * n[2], e[0] * n[1] - e[1] * n[0]};
    const double weight[3] = {std::fabs(e[1]) * w[2] + std::fabs(e[2]) * w[1],
                              std::fabs(e[2]) * w[0] + std::fabs(e[0]) * w[2],
                              std::fabs(e[0]) * w[1] + std::fabs(e[1]) * w[0]};
    auto side = [&](const Vector& x, double* bound) {
      const double d[3] = {x.x - p.x, x.y - p.y, x.z - p.z};
      *bound = 1e-14 * (std::fabs(d[0]) * weight[0] + std::fabs(d[1]) * weight[1] + std::fabs(d[2]) * weight[2]);
      return d[0] * m[0] + d[1] * m[1] + d[2] * m[2];
    };
    double bound = 0;
    const double third = side(r, &bound);
    if (!(std::fabs(third) > bound)) continue;
    if (third > 0)
      for (double& c : m) c = -c;
    // Each side is computed before its own bound is read: the two are
    // separate statements, as an operand's evaluation order is unspecified.
    const double atQ = std::fabs(side(q, &bound));
    const double h = atQ + bound;
    bool outside = true;
    for (uint32_t k : corners) {
      const double at = side(points[k], &bound);
      if (!(at > h + bound)) {
        outside = false;
        break;
      }
    }
    if (outside) return true;
  }
  return false;
}

// Whether the triangle lies apart from the box by a clear gap along the
// triangle's normal or along a direction square to one of its edges and
// one of the box's axes (the separating directions of a triangle and a
// box, less the box's own axes, which the boxes' test has asked). Each
// side is worked out in doubles and counts only beyond a margin many times
// its rounding: a face passed over here meets no face within the box, so
// no pair it is in could cross. A long thin face whose box meets the other
// solid's box (a sliver across a wall's face, past a window) is passed
// over without a search of the other solid's faces.
bool apartFromBox(const std::vector<Vector>& points, const std::array<uint32_t, 3>& corners, const Bounds& box) {
  const double c[3] = {(box.minimum.x + box.maximum.x) / 2, (box.minimum.y + box.maximum.y) / 2,
                       (box.minimum.z + box.maximum.z) / 2};
  const double h[3] = {(box.maximum.x - box.minimum.x) / 2, (box.maximum.y - box.minimum.y) / 2,
                       (box.maximum.z - box.minimum.z) / 2};
  double v[3][3];
  double size = std::max({std::fabs(c[0]) + h[0], std::fabs(c[1]) + h[1], std::fabs(c[2]) + h[2]});
  for (int k = 0; k < 3; ++k) {
    const Vector& p = points[corners[k]];
    v[k][0] = p.x - c[0];
    v[k][1] = p.y - c[1];
    v[k][2] = p.z - c[2];
    size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  }
  if (!std::isfinite(size)) return false;
  auto apartAlong = [&](const double a[3]) {
    const double r = h[0] * std::fabs(a[0]) + h[1] * std::fabs(a[1]) + h[2] * std::fabs(a[2]);
    const double margin = 1e-12 * size * (std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]));
    if (!(margin > 0)) return false;
    double low = DBL_MAX, high = -DBL_MAX;
    for (const auto& w : v) {
      const double at = w[0] * a[0] + w[1] * a[1] + w[2] * a[2];
      low = std::min(low, at);
      high = std::max(high, at);
    }
    return low > r + margin || high < -r - margin;
  };
  double e[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i][j] = v[i == 2 ? 0 : i + 1][j] - v[i][j];
  const double n[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                       e[0][0] * e[1][1] - e[0][1] * e[1][0]};
  if (apartAlong(n)) return true;
  for (const auto& d : e) {
    // d x x, d x y, d x z.
    const double axes[3][3] = {{0, d[2], -d[1]}, {-d[2], 0, d[0]}, {d[1], -d[0], 0}};
    for (const auto& a : axes)
      if (apartAlong(a)) return true;
  }
  return false;
}

// Makes the segments of every face f of the first solid and g of the
// second whose boxes meet, face by face of the first solid, with their
// crossings. Boxes of long thin faces meet those of many faces they are far
// from (slivers across a wide flat face all meet each other's boxes): a pair
// where either face lies strictly on one side of the other's plane, or
// strictly outside one of its edges, by the rounded orientations and their
// error bounds, cannot cross and is passed over before any exact sign is
// asked; the search of the second solid's faces already leaves out whole
// subtrees whose boxes lie on one side of f's plane. Every pair that can
// cross is still made, in the same order, so the crossings and their
// numbers are what they would be without the tests.
void cutFaces(Arrangement& r) {
  Mesh& first = r.mesh[0];
  const Mesh& second = r.mesh[1];
  r.edgeDone.assign(first.edges.size(), 0);
  if (!kwBoundsIntersect(&first.bounds, &second.bounds)) return;
  thread_local std::vector<uint32_t> candidates;
  thread_local std::vector<RoughPlane> planes;
  thread_local std::vector<uint8_t> planeMade;
  LargeBuffers buffers(planes, planeMade);
  planes.resize(second.faces.size());
  planeMade.assign(second.faces.size(), 0);
  for (uint32_t f = 0; f < first.faces.size(); ++f) {
    const Bounds faceBox = first.faceBox(f);
    if (!kwBoundsIntersect(&faceBox, &second.bounds) || apartFromBox(r.points, first.faces[f], second.bounds))
      continue;
    const RoughPlane own = roughPlaneOf(r.points, first.faces[f]);
    candidates.clear();
    r.mesh[1].facesMeeting(&faceBox, candidates, &own);
    if (r.crossings.size() > Arrangement::kKeptDecisions) r.crossings.clear();
    if (r.sides.size() > Arrangement::kKeptDecisions) r.sides.clear();
    for (uint32_t g : candidates) {
      if (allOnOneSide(own, r.points, second.faces[g])) continue;
      if (!planeMade[g]) {
        planes[g] = roughPlaneOf(r.points, second.faces[g]);
        planeMade[g] = 1;
      }
      if (allOnOneSide(planes[g], r.points, first.faces[f])) continue;
      if (allOutsideAnEdge(own, r.points, first.faces[f], second.faces[g])) continue;
      if (allOutsideAnEdge(planes[g], r.points, second.faces[g], first.faces[f])) continue;
      r.pairFaces(f, g);
    }
    for (uint32_t e : first.faceEdges[f]) r.edgeDone[e] = 1;
  }
}

// One order of the crossings along each edge, shared by the faces on both
// sides: the exact order (see the comparison below). False where the sorted
// list is out of that order somewhere (the comparison would then not be an
// order at all: a fault of this design, which gives no result rather than
// faces cut in an order their neighbours do not share).
bool orderCrossings(Arrangement& r) {
  thread_local CrossingsAlongSegment crossings;
  thread_local std::vector<uint32_t> order;
  thread_local std::vector<Mesh::EdgePoint> sorted;
  for (int xs = 0; xs < 2; ++xs) {
    Mesh& m = r.mesh[xs];
    const Mesh& other = r.mesh[1 - xs];
    for (uint32_t e = 0; e < m.edges.size(); ++e) {
      std::vector<Mesh::EdgePoint>* list = m.edgePoints.find(e);
      if (!list || list->size() < 2) continue;
      auto& on = *list;
      const Vector& u = r.points[m.edges[e][0]];
      const Vector& w = r.points[m.edges[e][1]];
      const Vector* de[2] = {r.direction(m.edges[e][0]), r.direction(m.edges[e][1])};
      crossings.start(&u, &w, xs, de);
      for (const Mesh::EdgePoint& p : on) {
        const Vector* corners[3] = {&r.points[other.faces[p.face][0]], &r.points[other.faces[p.face][1]],
                                    &r.points[other.faces[p.face][2]]};
        const Vector* directions[3] = {r.direction(other.faces[p.face][0]), r.direction(other.faces[p.face][1]),
                                       r.direction(other.faces[p.face][2])};
        crossings.add(corners, directions, p.sign);
      }
      // By the exact order of the crossings alone (the rounded parameters
      // can put a crossing near an end of the edge on the wrong side of its
      // neighbours, and a mix of the two orders is not transitive); ties
      // (faces through one point of the edge) by parameter, then point.
      // Each face's orientations are worked out once (see
      // CrossingsAlongSegment), in doubles where they tell.
      auto before = [&](uint32_t i, uint32_t j) {
        const int order = crossings.compare(i, j);
        if (order != 0) return order < 0;
        const Mesh::EdgePoint& x = on[i];
        const Mesh::EdgePoint& y = on[j];
        return x.t < y.t || (x.t == y.t && x.point < y.point);
      };
      order.resize(on.size());
      for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
      // A merge sort stays within the list whatever the comparison answers
      // (a quicksort's unguarded scans rely on it being an order).
      std::stable_sort(order.begin(), order.end(), before);
      for (size_t i = 1; i < order.size(); ++i)
        if (before(order[i], order[i - 1])) return false;
#ifdef KV_CHECK_ORDERS
      // Checking builds compare every pair of a short list too (a cycle of
      // three can sort with each neighbour in order).
      if (order.size() <= 256)
        for (size_t i = 0; i < order.size(); ++i)
          for (size_t j = i + 1; j < order.size(); ++j)
            if (before(order[j], order[i])) return false;
#endif
      sorted.clear();
      for (uint32_t i : order) sorted.push_back(on[i]);
      std::copy(sorted.begin(), sorted.end(), on.begin());
    }
  }
  crossings.letGoIfLarge();
  kwLetGoIfLarge(order);
  kwLetGoIfLarge(sorted);
  return true;
}

}  // namespace

// ---- Combining by winding numbers ---------------------------------------------------

namespace {

// The winding number about point `point` of solid `xs` of the other solid:
// the faces crossed by a segment from the point to a point beyond the other
// solid, each counted +1 where the segment leaves through it (the point
// behind the face) and -1 where it enters. Every decision is an exact sign
// that is never 0, so the count is the same along any such segment; it runs
// along the axis by which the point leaves the other solid's box soonest,
// so that it meets few faces (from a point on one side of a long wall, a
// segment along the wall would meet the boxes of all its faces).
int32_t pointWinding(Arrangement& r, int xs, uint32_t point) {
  const Vector& p = r.points[point];
  Mesh& y = r.mesh[1 - xs];
  if (y.faces.empty()) return 0;
  const Bounds& box = y.bounds;
  if (p.x < box.minimum.x || p.x > box.maximum.x || p.y < box.minimum.y || p.y > box.maximum.y ||
      p.z < box.minimum.z || p.z > box.maximum.z)
    return 0;
  // Axes x, y, z, each upwards then downwards: the first way out of the box
  // that is shortest.
  const double at[3] = {p.x, p.y, p.z}, low[3] = {box.minimum.x, box.minimum.y, box.minimum.z},
               high[3] = {box.maximum.x, box.maximum.y, box.maximum.z};
  int way = 0;
  double shortest = high[0] - at[0];
  for (int w = 1; w < 6; ++w) {
    const int axis = w / 2;
    const double out = w % 2 == 0 ? high[axis] - at[axis] : at[axis] - low[axis];
    if (out < shortest) shortest = out, way = w;
  }
  double beyond[3] = {at[0], at[1], at[2]};
  const int axis = way / 2;
  beyond[axis] = way % 2 == 0 ? high[axis] + 1 + std::fabs(high[axis]) : low[axis] - 1 - std::fabs(low[axis]);
  const Vector far{beyond[0], beyond[1], beyond[2], 1};
  Bounds along;
  along.minimum = Vector{std::min(p.x, far.x), std::min(p.y, far.y), std::min(p.z, far.z), 1};
  along.maximum = Vector{std::max(p.x, far.x), std::max(p.y, far.y), std::max(p.z, far.z), 1};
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

  void letGoIfLarge() {
    kwLetGoIfLarge(winding);
    kwLetGoIfLarge(reached);
    kwLetGoIfLarge(queue);
    kwLetGoIfLarge(adjacencyStart);
    kwLetGoIfLarge(adjacency);
    kwLetGoIfLarge(onPath);
  }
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
  thread_local std::vector<uint32_t> parent, table;
  thread_local std::vector<uint8_t> seen;
  LargeBuffers buffers(parent, table, seen);
  parent.resize(points.size());
  for (uint32_t i = 0; i < parent.size(); ++i) parent[i] = i;
  auto root = [&](uint32_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  // The points used, found by position in a table of open addressing:
  // each position keeps its least point number, which every other point
  // there leads to. Positions are equal as numbers are (0 and -0 alike,
  // a coordinate not a number never equal).
  constexpr uint32_t kEmpty = UINT32_MAX;
  size_t size = 16;
  while (size < 2 * points.size()) size *= 2;
  table.assign(size, kEmpty);
  seen.assign(points.size(), 0);
  auto bits = [](double x) {
    x += 0.0;
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  auto mix = kwMixBits;
  bool any = false;
  for (const auto& t : tris)
    for (uint32_t v : t) {
      if (seen[v]) continue;
      seen[v] = 1;
      const Vector& p = points[v];
      size_t i = mix(bits(p.x) ^ mix(bits(p.y) ^ mix(bits(p.z)))) & (size - 1);
      for (;; i = (i + 1) & (size - 1)) {
        const uint32_t there = table[i];
        if (there == kEmpty) {
          table[i] = v;
          break;
        }
        const Vector& q = points[there];
        if (p.x != q.x || p.y != q.y || p.z != q.z) continue;
        if (v < there) {
          parent[there] = v;
          table[i] = v;
        } else {
          parent[v] = there;
        }
        any = true;
        break;
      }
    }
  if (!any) return;
  for (uint32_t v = 0; v < parent.size(); ++v) root(v);
  kwRenameAndCancel(tris, &parent);
}

// Flat faces joined again: two faces of one solid along an edge that a
// face of the other solid crosses, lying exactly in one plane (exact signs)
// on the two sides of the edge, are cut and triangulated as one piece. The
// edge's pieces between them are used once each way by the two and go; the
// point where the edge crosses face w of the other solid then only joins
// the cut segment along w through the two faces, and is left out of the
// pieces of both sides (the segment runs straight through it), so a later
// operation does not carry it. Each choice is made once for both sides.
struct FlatGroups {
  std::vector<uint32_t> parent[2];  // per face, joined by `Joined`
  std::vector<std::pair<uint32_t, uint32_t>> members[2];  // (group, face) of faces in groups of two or more
  std::vector<uint8_t> inner[2];    // per edge: between two faces of a group
  std::vector<uint8_t> dropped;     // per point: left out of the pieces
  std::vector<uint32_t> edgeUse[2][2];

  void letGoIfLarge() {
    for (int xs = 0; xs < 2; ++xs) {
      kwLetGoIfLarge(parent[xs]);
      kwLetGoIfLarge(members[xs]);
      kwLetGoIfLarge(inner[xs]);
      for (auto& uses : edgeUse[xs]) kwLetGoIfLarge(uses);
    }
    kwLetGoIfLarge(dropped);
  }
};

void joinFlatFaces(Arrangement& r, FlatGroups& g) {
  const std::vector<Vector>& points = r.points;
  g.dropped.assign(points.size(), 0);
  for (int xs = 0; xs < 2; ++xs) {
    const Mesh& m = r.mesh[xs];
    Joined groups(g.parent[xs], m.faces.size());
    g.members[xs].clear();
    g.inner[xs].assign(m.edges.size(), 0);
    // The two uses (3 f + i) of each edge with crossings on it; more than
    // two: none joined.
    constexpr uint32_t kNone = UINT32_MAX, kMany = UINT32_MAX - 1;
    auto& firstUse = g.edgeUse[xs][0];
    auto& secondUse = g.edgeUse[xs][1];
    firstUse.assign(m.edges.size(), kNone);
    secondUse.assign(m.edges.size(), kNone);
    bool any = false;
    for (uint32_t f = 0; f < m.faces.size(); ++f)
      for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t e = m.faceEdges[f][i];
        if (m.edgePoints[e].empty()) continue;
        any = true;
        if (firstUse[e] == kNone)
          firstUse[e] = 3 * f + i;
        else if (secondUse[e] == kNone)
          secondUse[e] = 3 * f + i;
        else
          secondUse[e] = kMany;
      }
    if (!any) continue;
    for (uint32_t e = 0; e < m.edges.size(); ++e) {
      const uint32_t u1 = firstUse[e], u2 = secondUse[e];
      if (u1 == kNone || u2 == kNone || u2 == kMany) continue;
      const auto& f1 = m.faces[u1 / 3];
      const auto& f2 = m.faces[u2 / 3];
      const uint32_t a = f1[u1 % 3], b = f1[(u1 % 3 + 1) % 3];
      // Used once each way, by faces that are not the same one.
      if (u1 / 3 == u2 / 3 || f2[u2 % 3] != b || f2[(u2 % 3 + 1) % 3] != a) continue;
      const Vector &pa = points[a], &pb = points[b];
      const Vector& c1 = points[f1[(u1 % 3 + 2) % 3]];
      const Vector& c2 = points[f2[(u2 % 3 + 2) % 3]];
      if (kwOrient3d(&pa, &pb, &c1, &c2) != 0) continue;
      // c1 and c2 on the two sides of the line a-b: on the two sides of a
      // plane through it and a point off the faces' plane.
      Vector ab, ac, n;
      kwSubtractVectors(&ab, &pb, &pa);
      kwSubtractVectors(&ac, &c1, &pa);
      kwCrossVectors(&n, &ab, &ac);
      const Vector off{pa.x + n.x, pa.y + n.y, pa.z + n.z, 1};
      if (kwOrient3d(&pa, &pb, &c1, &off) == 0) continue;
      const int s1 = kwOrient3d(&pa, &pb, &off, &c1), s2 = kwOrient3d(&pa, &pb, &off, &c2);
      if (s1 == 0 || s1 != -s2) continue;
      groups.join(u1 / 3, u2 / 3);
      g.inner[xs][e] = 1;
    }
    for (uint32_t f = 0; f < m.faces.size(); ++f) {
      const uint32_t root = groups.root(f);
      if (root != f) g.members[xs].push_back({root, f});
    }
    // With the groups' first faces.
    const size_t joinedFaces = g.members[xs].size();
    for (size_t k = 0; k < joinedFaces; ++k) g.members[xs].push_back({g.members[xs][k].first, g.members[xs][k].first});
    std::sort(g.members[xs].begin(), g.members[xs].end());
    g.members[xs].erase(std::unique(g.members[xs].begin(), g.members[xs].end()), g.members[xs].end());
  }
  // A crossing of an inner edge with face w is left out where w's cut has
  // exactly two segments through it (one across each face along the edge).
  for (int xs = 0; xs < 2; ++xs) {
    const Mesh& m = r.mesh[xs];
    const Mesh& other = r.mesh[1 - xs];
    if (g.inner[xs].empty()) continue;
    // The ends of the segments across the two faces along the edge, and
    // across each face of the other solid with many of them, are sorted
    // once: an edge crossed k times has about k segments across each of its
    // faces, and so may a face crossed by k edges, and counting through them
    // for every crossing would cost k^2.
    thread_local std::vector<uint32_t> ends;
    thread_local std::unordered_map<uint32_t, std::vector<uint32_t>> endsAcross;
    endsAcross.clear();
    auto addEnds = [](const std::vector<std::array<uint32_t, 2>>& segments, std::vector<uint32_t>& out) {
      for (const auto& s : segments) out.insert(out.end(), {s[0], s[1]});
    };
    auto count = [](const std::vector<uint32_t>& sorted, uint32_t point) {
      const auto range = std::equal_range(sorted.begin(), sorted.end(), point);
      return range.second - range.first;
    };
    for (uint32_t e = 0; e < m.edges.size(); ++e) {
      if (!g.inner[xs][e]) continue;
      ends.clear();
      for (uint32_t use : {g.edgeUse[xs][0][e], g.edgeUse[xs][1][e]}) addEnds(m.segments[use / 3], ends);
      std::sort(ends.begin(), ends.end());
      for (const Mesh::EdgePoint& p : m.edgePoints[e]) {
        const auto& across = other.segments[p.face];
        long through = 0;
        if (across.size() <= 8) {
          for (const auto& s : across) through += (s[0] == p.point) + (s[1] == p.point);
        } else {
          auto& sorted = endsAcross[p.face];
          if (sorted.empty()) {
            addEnds(across, sorted);
            std::sort(sorted.begin(), sorted.end());
          }
          through = count(sorted, p.point);
        }
        if (through == 2 && count(ends, p.point) == 2) g.dropped[p.point] = 1;
      }
    }
  }
}

// Replaces each run of directed edges through dropped points by one edge
// from the run's first point to its last.
void passDroppedPoints(std::vector<std::pair<uint32_t, uint32_t>>& edges, const std::vector<uint8_t>& dropped) {
  bool any = false;
  for (const auto& e : edges) any = any || dropped[e.second];
  if (!any) return;
  std::sort(edges.begin(), edges.end());
  thread_local std::vector<uint8_t> taken;
  taken.assign(edges.size(), 0);
  thread_local std::vector<std::pair<uint32_t, uint32_t>> passed;
  passed.clear();
  auto leaving = [&](uint32_t v) -> int64_t {
    auto it = std::lower_bound(edges.begin(), edges.end(), std::pair<uint32_t, uint32_t>{v, 0});
    for (; it != edges.end() && it->first == v; ++it)
      if (!taken[it - edges.begin()]) return it - edges.begin();
    return -1;
  };
  for (size_t i = 0; i < edges.size(); ++i) {
    if (taken[i] || dropped[edges[i].first]) continue;
    taken[i] = 1;
    uint32_t to = edges[i].second;
    for (size_t steps = 0; dropped[to] && steps < edges.size(); ++steps) {
      const int64_t next = leaving(to);
      if (next < 0) break;
      taken[next] = 1;
      to = edges[next].second;
    }
    if (to != edges[i].first) passed.push_back({edges[i].first, to});
  }
  // Edges left (runs of dropped points only) are kept as they are.
  for (size_t i = 0; i < edges.size(); ++i)
    if (!taken[i]) passed.push_back(edges[i]);
  edges.swap(passed);
}

// Points this operation made (crossings, slit points, copies: every point
// past the two operands' own) that carry no shape go again, by edge
// collapse. A later operation with the same operand would otherwise find
// the faces through them lying on its planes only to the rounding of their
// cut points, cut them again and keep every new point, so that applying
// one operand twice multiplies the faces.
//
// Made point p goes onto a neighbour w (the first that qualifies, an
// operand's vertex before made points and those by position; a flat point
// only onto one that comes before it, a point on a bend only along a bend)
// only when
// - the edge p - w has one face each way, (p, w, a) and (w, p, b), and the
//   vertices joined to both p and w are exactly a and b, so every edge stays
//   used once each way and the result strictly closed;
// - every other face about p, (p, x, y) becoming (w, x, y), stays within
//   the rounding of the four points of where it was (p from the new plane,
//   w from the old one) and keeps its facing: p and w lie strictly on the
//   same side of x - y in the face's plane (exact signs), so no face turns
//   over or loses its area.
// The rounding is kRoundingUnits units in the last place of the four
// points' largest coordinate, widened where a plane through three of them
// reaches far beyond them: only what the rounding of cut points put off a
// plane, never a sliver or a feature that is really there, however far
// from the origin. `eps`, a few units in the last place of the operands'
// coordinates, tells a bend. The work is linear in the made points (times
// the faces about each): the faces along every edge from p are found in one
// walk over p's faces, and the lists of corners at each vertex drop the
// corners of gone faces where a walk meets them. A point where thousands of
// slivers meet (a union with a copy of itself turned by a hair) cost the
// square of its faces at every try, and the points collapsed onto it left
// their gone faces in its list for every later walk. Whether a vertex is
// joined to both p and w is asked from w's faces or from those of p's other
// neighbours, whichever are fewer; a point beside two such points (copies
// of one point where many thin parts met) still walks one of them whole.
constexpr double kMadePointUnits = 16;
// How far a point may lie off its plane: about a unit for its own cut, and
// as much for the earlier operation's cut that made the corners it was cut
// from.
constexpr double kRoundingUnits = 2;
void collapseMadePoints(CombinedSolids* out, uint32_t firstMade, double eps) {
  auto& tris = out->triangles;
  const std::vector<Vector>& points = out->points;
  const uint32_t n = static_cast<uint32_t>(points.size());
  if (firstMade >= n || tris.empty()) return;
  constexpr uint32_t kEnd = UINT32_MAX;
  // The least angle (its sine) between two faces along an edge that makes
  // the edge a bend, however small the faces.
  constexpr double kBendAngle = 1e-3;
  // The corners (3 t + k) at each vertex, as lists linked through `next`.
  thread_local std::vector<uint32_t> head, next, mark, slot, live;
  thread_local std::vector<uint8_t> dead, state;
  LargeBuffers buffers(head, next, mark, slot, live, dead, state);
  // A point met in the other phase than its own waits for its phase.
  constexpr uint8_t kUntried = 0, kTried = 1, kWaitsBend = 2, kWaitsFlat = 3;
  state.assign(n, kUntried);
  head.assign(n, kEnd);
  slot.resize(n);     // a neighbour's place among the candidates
  live.assign(n, 0);  // the faces left at each vertex
  next.resize(3 * tris.size());
  dead.assign(tris.size(), 0);
  mark.assign(n, 0);
  // Only the faces about a made point's neighbours are listed: every face
  // about a made point and about each point it may go onto.
  bool any = false;
  for (const auto& t : tris)
    if (t[0] >= firstMade || t[1] >= firstMade || t[2] >= firstMade) {
      any = true;
      for (uint32_t v : t) mark[v] = 1;
    }
  if (!any) return;
  for (uint32_t t = 0; t < tris.size(); ++t) {
    const auto& f = tris[t];
    if (!mark[f[0]] && !mark[f[1]] && !mark[f[2]]) continue;
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t v = f[k];
      next[3 * t + k] = head[v];
      head[v] = 3 * t + k;
      ++live[v];
    }
  }
  // Calls `visit` with each corner at v whose face is left, in the list's
  // order, until it returns false; the corners of gone faces met on the way
  // leave the list, so that no walk meets them twice.
  auto walk = [&](uint32_t v, auto visit) {
    uint32_t* link = &head[v];
    while (*link != kEnd)
      if (dead[*link / 3]) {
        *link = next[*link];
      } else {
        if (!visit(*link)) return;
        link = &next[*link];
      }
  };
  std::fill(mark.begin(), mark.end(), 0);
  uint32_t stamp = 0;
  thread_local std::vector<uint32_t> around, candidates, made;
  thread_local std::vector<std::array<uint32_t, 3>> ends;  // per candidate: a, b (kEnd: not one face each way), bend
  LargeBuffers madeBuffer(made);
  // The operands' vertices first, by number, then the made points by
  // position. Two results of the same operands (a difference and an
  // intersection) number their made points differently, but choose alike by
  // position, so that the surface they share stays the same in both and
  // cancels when the two are united.
  auto before = [&](uint32_t u, uint32_t v) {
    if ((u < firstMade) != (v < firstMade)) return u < firstMade;
    if (u < firstMade) return u < v;
    const Vector &pu = points[u], &pv = points[v];
    if (pu.x != pv.x) return pu.x < pv.x;
    if (pu.y != pv.y) return pu.y < pv.y;
    if (pu.z != pv.z) return pu.z < pv.z;
    return u < v;
  };
  auto faceStays = [&](const Vector& p, const Vector& w, const Vector& x, const Vector& y) {
    Vector px, py, old, wx, wy, now, d;
    kwSubtractVectors(&px, &x, &p);
    kwSubtractVectors(&py, &y, &p);
    kwCrossVectors(&old, &px, &py);
    kwSubtractVectors(&wx, &x, &w);
    kwSubtractVectors(&wy, &y, &w);
    kwCrossVectors(&now, &wx, &wy);
    const double oldLength = kwSquaredLength(&old), nowLength = kwSquaredLength(&now);  // squared
    // The same side of x - y, within the face's plane: against the plane
    // through x and y upright on the face, through a point as far from x as
    // y is (the normal of a sliver a hair wide is too short to move x by a
    // unit in the last place, and the plane would be lost).
    Vector xy;
    kwSubtractVectors(&xy, &y, &x);
    const double reach = oldLength > 0 ? std::sqrt(kwSquaredLength(&xy) / oldLength) : 0;
    const Vector up{x.x + old.x * reach, x.y + old.y * reach, x.z + old.z * reach, 1};
    const int side = oldLength > 0 ? kwOrient3d(&x, &y, &up, &p) : 0;
    // The rounding of the four points (see below).
    double largest = 0;
    for (const Vector* q : {&p, &w, &x, &y})
      largest = std::max({largest, std::fabs(q->x), std::fabs(q->y), std::fabs(q->z)});
    const double rounding = kRoundingUnits * DBL_EPSILON * largest;
    // A needle stays one: it covers nothing before or after. That is p and
    // w exactly in line with x and y, or each within the rounding of that
    // line: such a face's plane and the side of x - y its corner lies on
    // are the rounding's own (the cross product of two vectors in line is
    // all rounding), so neither is asked of it. A repeat cuts an edge the
    // first cut made into a chain of such needles, which would else hold
    // every point on it and grow the faces at each repeat.
    const double lineRoom = rounding * rounding * kwSquaredLength(&xy);
    if (oldLength <= lineRoom && nowLength <= lineRoom) return true;
    if (side == 0) return kwPointsInLine(&p, &x, &y) && kwPointsInLine(&w, &x, &y);
    if (!(nowLength > 0)) return false;
    kwSubtractVectors(&d, &w, &p);
    const double off = kwDotVectors(&d, &old), offNow = kwDotVectors(&d, &now);
    // Within the rounding of the four points: each lies off the plane it
    // belongs to by up to kRoundingUnits units in the last place of the
    // largest of their coordinates, so a plane through three of them is off
    // at the fourth by up to that times the absolute barycentric weights of
    // the fourth in their face (they sum to at least 1, and grow where the
    // fourth lies far beyond a small face). A collapse then moves a face by
    // no more than the rounding of its corners, however far from the
    // origin; a slack of the operands' size there is as thick as a sliver
    // of a hair turn and moved its volume by percents.
    if (off * off > 4 * rounding * rounding * oldLength || offNow * offNow > 4 * rounding * rounding * nowLength) {
      // Past twice the rounding, the weights of w in (p, x, y) and of p in
      // (w, x, y): the areas of the faces the point makes with each side,
      // over the face's. Never past `eps`: the weights of a face a hair
      // wide are huge, and unbounded they let a point on a bend go a long
      // way along it through the hair-thin faces between two levels (an
      // inner sphere's equator 5.5e-17 above the plane that cuts it), which
      // folds the flat faces about the point over one another.
      const Vector pw{-d.x, -d.y, -d.z, 0};
      auto weights = [](const Vector& a, const Vector& b, const Vector& c, const Vector& normal, double length) {
        Vector ab, bc, ca;
        kwCrossVectors(&ab, &a, &b);
        kwCrossVectors(&bc, &b, &c);
        kwCrossVectors(&ca, &c, &a);
        return (std::fabs(kwDotVectors(&ab, &normal)) + std::fabs(kwDotVectors(&bc, &normal)) +
                std::fabs(kwDotVectors(&ca, &normal))) / length;
      };
      const double atW = std::min(eps, rounding * (1 + weights(wx, wy, pw, old, oldLength)));
      const double atP = std::min(eps, rounding * (1 + weights(px, py, d, now, nowLength)));
      if (off * off > atW * atW * oldLength || offNow * offNow > atP * atP * nowLength) return false;
    }
    return kwOrient3d(&x, &y, &up, &w) == side;
  };
  // Whether the faces (p, w, a) and (w, p, b) along p - w meet at an angle:
  // a far corner further than eps from the other face's plane, or at a
  // clear angle to it whatever the faces' size (a small face along a bend
  // is on the bend).
  auto bent = [&](uint32_t p, uint32_t w, uint32_t a, uint32_t b) {
    Vector pw, pa, pb, na, nb;
    kwSubtractVectors(&pw, &points[w], &points[p]);
    kwSubtractVectors(&pa, &points[a], &points[p]);
    kwSubtractVectors(&pb, &points[b], &points[p]);
    kwCrossVectors(&na, &pw, &pa);
    kwCrossVectors(&nb, &pb, &pw);
    // In squares: hb = |pb . na| / |na| against eps and against the sine
    // times b's distance from the edge, |nb| / |pw|; ha alike.
    const double la = kwSquaredLength(&na), lb = kwSquaredLength(&nb), edge = kwSquaredLength(&pw);
    if (!(la > 0) || !(lb > 0)) return false;
    const double db = kwDotVectors(&pb, &na), da = kwDotVectors(&pa, &nb);
    const double hb = db * db / la, ha = da * da / lb, angle = kBendAngle * kBendAngle;
    return hb > eps * eps || ha > eps * eps || hb * edge > angle * lb || ha * edge > angle * la;
  };
  auto tryCollapse = [&](uint32_t p, bool bends) {
    around.clear();
    walk(p, [&](uint32_t c) {
      around.push_back(c);
      return true;
    });
    if (around.size() < 3) return false;
    ++stamp;
    candidates.clear();
    for (uint32_t c : around)
      for (uint32_t v : tris[c / 3])
        if (v != p && mark[v] != stamp) {
          mark[v] = stamp;
          candidates.push_back(v);
        }
    std::sort(candidates.begin(), candidates.end(), before);
    // The faces along each p - w and their far corners (the last face each
    // way, and how many there are), in one walk over p's faces. Where p lies
    // on a bend (an edge about it between faces at an angle), it moves only
    // along a bend: the choice then depends on the bend, not on how the
    // faces on either side of it are cut.
    thread_local std::vector<std::array<uint32_t, 3>> along;  // per candidate: a, b, faces along p - w
    along.assign(candidates.size(), {kEnd, kEnd, 0});
    size_t neighbourFaces = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
      slot[candidates[i]] = static_cast<uint32_t>(i);
      neighbourFaces += live[candidates[i]];
    }
    for (uint32_t c : around) {
      const auto& t = tris[c / 3];
      const uint32_t k = c % 3, after = t[(k + 1) % 3], ahead = t[(k + 2) % 3];
      if (after != p) {
        auto& e = along[slot[after]];
        e[0] = ahead, ++e[2];
      }
      if (ahead != p) {
        auto& e = along[slot[ahead]];
        e[1] = after, ++e[2];
      }
    }
    ends.resize(candidates.size());
    bool onBend = false;
    for (size_t i = 0; i < candidates.size(); ++i) {
      const uint32_t w = candidates[i], a = along[i][0], b = along[i][1];
      const bool two = along[i][2] == 2 && a != kEnd && b != kEnd && a != b;
      const bool bend = two && bent(p, w, a, b);
      ends[i] = {two ? a : kEnd, b, bend ? 1u : 0u};
      onBend = onBend || bend;
    }
    if (onBend != bends) {
      state[p] = onBend ? kWaitsBend : kWaitsFlat;
      return false;
    }
    state[p] = kTried;
    for (size_t i = 0; i < candidates.size(); ++i) {
      const uint32_t w = candidates[i];
      const uint32_t a = ends[i][0], b = ends[i][1];
      // A flat point only onto an earlier point: two made points a hair
      // apart are joined the same way round in every result that has both.
      // A point on a bend goes along the bend either way (earlier first):
      // a repeat cuts a bend anew beside the corners the first cut made,
      // which come later by position as often as not; the bend itself, not
      // the numbering, then fixes the choice in every result.
      if (a == kEnd || (onBend && !ends[i][2]) || (!onBend && !before(w, p))) continue;
      // Link: no vertex but a and b joined to both p and w. Asked from w's
      // faces, or where p's other neighbours have fewer faces than w (w a
      // point where thousands of slivers meet), from each of those, or from
      // w for the one with more faces than w.
      bool linked = true;
      if (live[w] <= neighbourFaces - live[w] - live[a] - live[b]) {
        walk(w, [&](uint32_t c) {
          for (uint32_t v : tris[c / 3])
            if (v != w && v != p && v != a && v != b && mark[v] == stamp) linked = false;
          return linked;
        });
      } else {
        for (size_t j = 0; j < candidates.size() && linked; ++j) {
          const uint32_t v = candidates[j];
          if (v == w || v == a || v == b) continue;
          const uint32_t from = live[v] <= live[w] ? v : w, to = from == v ? w : v;
          walk(from, [&](uint32_t c) {
            const auto& t = tris[c / 3];
            if (t[0] == to || t[1] == to || t[2] == to) linked = false;
            return linked;
          });
        }
      }
      if (!linked) continue;
      // p with three faces leaves one, (w, a, b): not where w already has a
      // face on a and b (the corner of a tetrahedron).
      if (around.size() == 3) {
        bool repeated = false;
        walk(w, [&](uint32_t c) {
          const auto& t = tris[c / 3];
          const bool hasA = t[0] == a || t[1] == a || t[2] == a, hasB = t[0] == b || t[1] == b || t[2] == b;
          repeated = hasA && hasB;
          return !repeated;
        });
        if (repeated) continue;
      }
      bool stays = true;
      for (uint32_t c : around) {
        const auto& t = tris[c / 3];
        const uint32_t k = c % 3, x = t[(k + 1) % 3], y = t[(k + 2) % 3];
        if (x == w || y == w) continue;
        if (!faceStays(points[p], points[w], points[x], points[y])) {
          stays = false;
          break;
        }
      }
      if (!stays) continue;
      for (uint32_t c : around) {
        auto& t = tris[c / 3];
        if (t[0] == w || t[1] == w || t[2] == w) {
          dead[c / 3] = 1;
          for (uint32_t v : t) --live[v];
        } else {
          t[c % 3] = w;
        }
      }
      // p's corners join w's list; the points about w are tried again.
      uint32_t last = head[p];
      while (next[last] != kEnd) last = next[last];
      next[last] = head[w];
      head[w] = head[p];
      head[p] = kEnd;
      live[w] += live[p];
      live[p] = 0;
      walk(w, [&](uint32_t c) {
        for (uint32_t v : tris[c / 3]) state[v] = kUntried;
        return true;
      });
      return true;
    }
    return false;
  };
  // In the order of their positions; the points on bends first (their
  // choices fix the bends the flat points then move between), each again
  // while a pass collapses some. A point is tried again only when a
  // collapse changed the faces about it; a round of both phases is made
  // again while the last one collapsed some, since the flat points' going
  // frees points on bends beside them (the link condition held them).
  made.clear();
  for (uint32_t p = firstMade; p < n; ++p)
    if (head[p] != kEnd) made.push_back(p);
  std::sort(made.begin(), made.end(), before);
  for (int round = 0; round < 4; ++round) {
    size_t inRound = 0;
    for (bool bends : {true, false}) {
      const uint8_t waits = bends ? kWaitsBend : kWaitsFlat;
      for (int pass = 0; pass < 4; ++pass) {
        size_t collapsed = 0;
        for (uint32_t p : made)
          if (head[p] != kEnd && (state[p] == kUntried || state[p] == waits) && tryCollapse(p, bends)) ++collapsed;
        inRound += collapsed;
        if (!collapsed) break;
      }
    }
    if (!inRound) break;
  }
  size_t kept = 0;
  for (uint32_t t = 0; t < tris.size(); ++t)
    if (!dead[t]) tris[kept++] = tris[t];
  tris.resize(kept);
}


// The one tolerance of the stages below: kSamePointUnits units in the last
// place of the largest coordinate of the points concerned. A point computed
// from sines and cosines, or cut from an edge whose ends were so computed,
// lies a few units from where the same point computed another way does (a
// sphere's vertex and its mirror image: 3.5 units).
constexpr double kSamePointUnits = 4;
double roundingOf(std::initializer_list<const Vector*> points) {
  double largest = 0;
  for (const Vector* q : points) largest = std::max({largest, std::fabs(q->x), std::fabs(q->y), std::fabs(q->z)});
  return kSamePointUnits * DBL_EPSILON * largest;
}

// A sliver: a face whose corner opposite its longest edge lies within the
// rounding of that edge's line. Decided from the height in doubles, |n| /
// |longest edge| with n the cross product of two edges, so a cross product
// that came out exactly 0 (a face a hair high and metres long, whose normal
// in doubles is no direction at all) counts as a sliver, as does a needle.
// Gives the corner opposite the longest edge, or -1 where the face is no
// sliver.
int sliverCornerOf(const std::vector<Vector>& points, const std::array<uint32_t, 3>& t) {
  const Vector &p0 = points[t[0]], &p1 = points[t[1]], &p2 = points[t[2]];
  Vector e[3], n;
  kwSubtractVectors(&e[0], &p1, &p0);
  kwSubtractVectors(&e[1], &p2, &p1);
  kwSubtractVectors(&e[2], &p0, &p2);
  int longest = 0;
  double l[3];
  for (int k = 0; k < 3; ++k) l[k] = kwSquaredLength(&e[k]);
  for (int k = 1; k < 3; ++k)
    if (l[k] > l[longest]) longest = k;
  kwCrossVectors(&n, &e[0], &e[1]);
  const double r = roundingOf({&p0, &p1, &p2});
  // Height over the longest edge, squared: |n|^2 / |edge|^2.
  if (kwSquaredLength(&n) <= r * r * l[longest]) return (longest + 2) % 3;
  return -1;
}

// A face's corners in ascending order: the face whichever corner it is
// listed from and whichever way round.
std::array<uint32_t, 3> sortedCorners(std::array<uint32_t, 3> t) {
  std::sort(t.begin(), t.end());
  return t;
}

// Points within the rounding of one another are one point: the cuts that
// made them rounded them apart (two crossings of one place computed from
// different edges, a crossing a unit in the last place from a corner, a
// builder's corner computed two ways), and a later turn or move of the
// solid would round them onto one position, leaving a face with two corners
// at one place or a sliver in line. Each point takes the position of the
// first point within the rounding of it (the first solid's vertices, then
// the second's, then the points this operation made; among equals by
// position, so that results of the same operands choose alike), and
// `samePoint` names that point (the point itself where none is near); the
// first solid's vertices never move. This runs before the faces' pieces are
// triangulated, which see the points made one as one (a piece pinched at
// such a point is two pieces), and the stage after the triangulation makes
// points at one position one vertex, where the pairing gives parts that
// really touch there their own copies: the topology decides, the positions
// follow.
void snapPointsWithinTheRounding(std::vector<Vector>& points, uint32_t secondFirst, uint32_t firstMade,
                                 std::vector<uint32_t>& samePoint) {
  thread_local std::vector<uint32_t> used, table;
  samePoint.resize(points.size());
  for (uint32_t v = 0; v < points.size(); ++v) samePoint[v] = v;
  // The operands' vertices in their order (a solid's own numbering is the
  // same in every operation on it), then the made points by position (two
  // results of the same operands number them differently).
  used.clear();
  double largest = 0;
  for (uint32_t v = 0; v < points.size(); ++v)
    if (std::isfinite(points[v].x) && std::isfinite(points[v].y) && std::isfinite(points[v].z)) {
      used.push_back(v);
      const Vector& p = points[v];
      largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
  if (used.empty() || !(largest > 0) || !std::isfinite(largest)) return;
  const auto made = std::lower_bound(used.begin(), used.end(), firstMade);
  std::sort(made, used.end(), [&](uint32_t u, uint32_t v) {
    const Vector &pu = points[u], &pv = points[v];
    if (pu.x != pv.x) return pu.x < pv.x;
    if (pu.y != pv.y) return pu.y < pv.y;
    if (pu.z != pv.z) return pu.z < pv.z;
    return u < v;
  });
  // Cells as wide as the largest rounding: a point within the rounding of
  // another lies in its cell or one beside it. The points kept are listed in
  // a table of open addressing by their cells.
  const double cell = kSamePointUnits * DBL_EPSILON * largest;
  using Cell = PointCell;
  auto cellOf = [&](const Vector& p) { return kwCellOf(p, cell); };
  auto hash = kwCellHash;
  constexpr uint32_t kEmpty = UINT32_MAX;
  // The cells a point moved onto another searches: only the cells the box
  // of p's rounding reaches (a point q within the rounding of p is within
  // that of p's largest coordinate, widened by the rounding itself), one
  // cell or two along each axis.
  auto searched = [&](const Vector& p, Cell& from, Cell& to) {
    const double reach = roundingOf({&p}) * (1 + 1e-9);
    from = cellOf(Vector{p.x - reach, p.y - reach, p.z - reach, 1});
    to = cellOf(Vector{p.x + reach, p.y + reach, p.z + reach, 1});
  };
  // The first solid's vertices are only found, never moved: one in no cell
  // that a point of the second solid or a made point searches (a face of a
  // large solid far from the other) is never found and is left out of the
  // table, which then holds about the points near the cut. The others keep
  // their order in the table, so the same point is found.
  const auto second = std::lower_bound(used.begin(), used.end(), secondFirst);
  Cell reachedLow{INT64_MAX, INT64_MAX, INT64_MAX}, reachedHigh{INT64_MIN, INT64_MIN, INT64_MIN};
  for (auto v = second; v != used.end(); ++v) {
    Cell from, to;
    searched(points[*v], from, to);
    reachedLow = Cell{std::min(reachedLow.x, from.x), std::min(reachedLow.y, from.y), std::min(reachedLow.z, from.z)};
    reachedHigh = Cell{std::max(reachedHigh.x, to.x), std::max(reachedHigh.y, to.y), std::max(reachedHigh.z, to.z)};
  }
  auto reached = [&](const Cell& c) {
    return c.x >= reachedLow.x && c.x <= reachedHigh.x && c.y >= reachedLow.y && c.y <= reachedHigh.y &&
           c.z >= reachedLow.z && c.z <= reachedHigh.z;
  };
  size_t size = 16;
  while (size < 2 * used.size()) size *= 2;
  table.assign(size, kEmpty);
  for (uint32_t v : used) {
    Vector& p = points[v];
    const Cell home = cellOf(p);
    uint32_t onto = kEmpty;
    if (v < secondFirst && !reached(home)) continue;
    if (v >= secondFirst) {
      Cell from, to;
      searched(p, from, to);
      for (int64_t x = from.x; x <= to.x && onto == kEmpty; ++x)
        for (int64_t y = from.y; y <= to.y && onto == kEmpty; ++y)
          for (int64_t z = from.z; z <= to.z && onto == kEmpty; ++z) {
            const Cell c{x, y, z};
            for (size_t i = hash(c) & (size - 1); table[i] != kEmpty; i = (i + 1) & (size - 1)) {
              const Vector& q = points[table[i]];
              if (!(cellOf(q) == c)) continue;
              const double r = roundingOf({&p, &q});
              if (std::fabs(p.x - q.x) <= r && std::fabs(p.y - q.y) <= r && std::fabs(p.z - q.z) <= r) {
                onto = table[i];
                break;
              }
            }
          }
    }
    if (onto == kEmpty) {
      size_t i = hash(home) & (size - 1);
      while (table[i] != kEmpty) i = (i + 1) & (size - 1);
      table[i] = v;
    } else {
      const double w = p.w;
      p = points[onto];
      p.w = w;
      samePoint[v] = onto;
    }
  }
}

// A face's pieces with the points made one by snapPointsWithinTheRounding as
// one: each point is replaced by the one it was made, edges of no length go,
// and an edge the face now runs along both ways goes both ways (the pieces
// on its two sides meet there, or a piece and a reversed copy of it lie on
// each other). The loops linked from what is left close wherever a walk
// comes back to a point, so a piece pinched at a point made one is two
// pieces there. Every edge of the face that goes is one of no length or one
// of a pair, so its neighbours still meet it edge to edge.
void mergeEdgesAtOnePoint(std::vector<std::pair<uint32_t, uint32_t>>& edges, const std::vector<uint32_t>& samePoint) {
  bool moved = false;
  for (auto& [from, to] : edges) {
    moved |= samePoint[from] != from || samePoint[to] != to;
    from = samePoint[from];
    to = samePoint[to];
  }
  if (!moved) return;
  edges.erase(std::remove_if(edges.begin(), edges.end(), [](const auto& e) { return e.first == e.second; }),
              edges.end());
  // Each edge by its ends, low first, the ones running forwards first.
  auto low = [](const std::pair<uint32_t, uint32_t>& e) {
    return std::tuple{std::min(e.first, e.second), std::max(e.first, e.second), e.first > e.second};
  };
  std::sort(edges.begin(), edges.end(), [&](const auto& x, const auto& y) { return low(x) < low(y); });
  size_t kept = 0;
  for (size_t i = 0; i < edges.size();) {
    size_t j = i, forward = 0;
    while (j < edges.size() && std::get<0>(low(edges[j])) == std::get<0>(low(edges[i])) &&
           std::get<1>(low(edges[j])) == std::get<1>(low(edges[i]))) {
      forward += edges[j].first < edges[j].second;
      ++j;
    }
    const size_t backward = j - i - forward, pairs = std::min(forward, backward);
    // Forward uses come first: keep those past the pairs, then the backward ones past them.
    for (size_t k = i + pairs; k < i + forward; ++k) edges[kept++] = edges[k];
    for (size_t k = i + forward + pairs; k < j; ++k) edges[kept++] = edges[k];
    i = j;
  }
  edges.resize(kept);
}

// A point made one (others were made it) that lies within the rounding of
// an edge of its own face's pieces, inside it: two crossings a rounding
// apart on a ridge that the other solid's ridge crosses, made one, lie on
// that ridge's line, and the face's loop touches its own edge there (its
// region is two regions joined at the point). Triangulated as one loop, the
// face folds over itself. The edge is cut at the point, so the loop is
// pinched there and linked as two; a needle (a, b, p) along the edge as it
// was keeps the surface closed by record where the face across does not
// cut it alike (the needle split cuts that face), and cancels the other
// face's needle where it does.
void cutEdgesAtPointsMadeOne(std::vector<std::pair<uint32_t, uint32_t>>& edges, const std::vector<Vector>& points,
                             const std::vector<uint8_t>& madeOne, std::vector<std::array<uint32_t, 3>>* needles) {
  thread_local std::vector<uint32_t> ones;
  ones.clear();
  for (const auto& [from, to] : edges) {
    if (madeOne[from]) ones.push_back(from);
    if (madeOne[to]) ones.push_back(to);
  }
  if (ones.empty()) return;
  std::sort(ones.begin(), ones.end());
  ones.erase(std::unique(ones.begin(), ones.end()), ones.end());
  auto inside = [&](uint32_t a, uint32_t b, uint32_t p) {
    const Vector &pa = points[a], &pb = points[b], &pp = points[p];
    const double d[3] = {pb.x - pa.x, pb.y - pa.y, pb.z - pa.z}, q[3] = {pp.x - pa.x, pp.y - pa.y, pp.z - pa.z};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(dd > 0)) return false;
    const double t = (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / dd;
    const double r = roundingOf({&pa, &pb, &pp});
    // Off both ends by more than the rounding, and within it of the line.
    if (!(t * t * dd > r * r) || !((1 - t) * (1 - t) * dd > r * r) || !(t > 0 && t < 1)) return false;
    const double off[3] = {q[0] - t * d[0], q[1] - t * d[1], q[2] - t * d[2]};
    return off[0] * off[0] + off[1] * off[1] + off[2] * off[2] <= r * r;
  };
  // A point inside an edge lies in the edge's box widened by the rounding
  // (the margin below is many times that, and its own rounding): the points
  // made one are looked up in that box, along x first, and tried in their
  // order, so a face of many edges and many such points (a long wall's face
  // with many holes) is not worked through pair by pair.
  thread_local std::vector<uint32_t> alongX, near;
  alongX.resize(ones.size());
  for (uint32_t k = 0; k < ones.size(); ++k) alongX[k] = k;
  std::sort(alongX.begin(), alongX.end(), [&](uint32_t i, uint32_t j) { return points[ones[i]].x < points[ones[j]].x; });
  auto nearEdge = [&](uint32_t a, uint32_t b) {
    const Vector &pa = points[a], &pb = points[b];
    const double size = std::max({std::fabs(pa.x), std::fabs(pa.y), std::fabs(pa.z), std::fabs(pb.x), std::fabs(pb.y),
                                  std::fabs(pb.z)});
    const double margin = (4 * kSamePointUnits + 64) * DBL_EPSILON * size;
    const Vector low{std::min(pa.x, pb.x) - margin, std::min(pa.y, pb.y) - margin, std::min(pa.z, pb.z) - margin, 1};
    const Vector high{std::max(pa.x, pb.x) + margin, std::max(pa.y, pb.y) + margin, std::max(pa.z, pb.z) + margin, 1};
    near.clear();
    auto from = std::lower_bound(alongX.begin(), alongX.end(), low.x,
                                 [&](uint32_t k, double x) { return points[ones[k]].x < x; });
    for (; from != alongX.end() && !(points[ones[*from]].x > high.x); ++from) {
      const Vector& q = points[ones[*from]];
      if (q.y >= low.y && q.y <= high.y && q.z >= low.z && q.z <= high.z) near.push_back(*from);
    }
    std::sort(near.begin(), near.end());
  };
  for (size_t e = 0; e < edges.size(); ++e) {
    nearEdge(edges[e].first, edges[e].second);
    for (size_t k = 0; k < near.size(); ++k) {
      const auto [a, b] = edges[e];
      const uint32_t p = ones[near[k]];
      if (p == a || p == b || !inside(a, b, p)) continue;
      edges[e] = {a, p};
      edges.emplace_back(p, b);
      needles->push_back({a, b, p});
      // The shorter edge is looked at again.
      nearEdge(a, p);
      k = static_cast<size_t>(-1);
    }
  }
}

// Edges whose two ends are copies at one position (a fan given its own copy
// of a point where parts met, then joined to the other fan by a later
// stage): the two faces along such an edge are needles of no area, and a
// reader matching vertices by position sees two corners of each at one
// place. The edge is collapsed, the two faces going and the fan of its
// higher end joining the lower's. Where the points joined to both ends are
// exactly the two faces' far corners, every edge stays used once each way
// and the point is one fan; where more are (the fans meet along another
// edge too), the surface's edge uses are paired and its fans parted again,
// as after the assembly. Several copies of one point joined by such edges
// (a chain or a ring of them) become the lowest, one edge after another:
// each edge is taken between the points its ends have become. Two such
// faces on the same three points facing each other (the edge's far corners
// the same) cover nothing and both go. Nothing moves (but for a slit, as
// there). The faces about each point are found through lists of its
// corners, so the work is linear in the faces. Edges of no length that the
// parting leaves are collapsed the same way, up to `rounds` times in all.
// False where an edge use is then left without a partner.
bool collapseEdgesOfNoLength(CombinedSolids* out, int rounds = 4) {
  auto& tris = out->triangles;
  const std::vector<Vector>& points = out->points;
  auto same = [&](uint32_t u, uint32_t v) {
    const Vector &p = points[u], &q = points[v];
    return u != v && p.x == q.x && p.y == q.y && p.z == q.z;
  };
  thread_local std::vector<std::pair<uint32_t, uint32_t>> edges;
  edges.clear();
  for (const auto& t : tris)
    for (uint32_t k = 0; k < 3; ++k)
      if (t[k] < t[(k + 1) % 3] && same(t[k], t[(k + 1) % 3])) edges.emplace_back(t[k], t[(k + 1) % 3]);
  if (edges.empty()) return true;
  // The corners (3 t + k) at each end of such an edge, as lists linked
  // through `next`; a collapse joins the higher end's list to the lower's.
  constexpr uint32_t kEnd = UINT32_MAX;
  thread_local std::vector<uint32_t> head, next, became;
  LargeBuffers buffers(head, next, became);
  head.assign(points.size(), kEnd);
  next.assign(3 * tris.size(), kEnd);
  for (const auto& [u, v] : edges) head[u] = head[v] = kEnd - 1;
  for (uint32_t c = 0; c < 3 * tris.size(); ++c) {
    uint32_t& h = head[tris[c / 3][c % 3]];
    if (h == kEnd) continue;
    next[c] = h == kEnd - 1 ? kEnd : h;
    h = c;
  }
  Joined copies(became, points.size());
  bool again = false;
  thread_local std::vector<uint32_t> aroundLow, aroundHigh, along, joinedLow, joinedHigh;
  std::vector<uint8_t> dead(tris.size(), 0);
  for (const auto& [u, v] : edges) {
    const uint32_t low = std::min(copies.root(u), copies.root(v)), high = std::max(copies.root(u), copies.root(v));
    if (low == high) continue;
    aroundLow.clear();
    aroundHigh.clear();
    along.clear();
    for (uint32_t c = head[low]; c != kEnd; c = next[c]) {
      const auto& t = tris[c / 3];
      if (dead[c / 3]) continue;
      (t[0] == high || t[1] == high || t[2] == high ? along : aroundLow).push_back(c / 3);
    }
    for (uint32_t c = head[high]; c != kEnd; c = next[c]) {
      const auto& t = tris[c / 3];
      if (!dead[c / 3] && t[0] != low && t[1] != low && t[2] != low) aroundHigh.push_back(c / 3);
    }
    if (along.size() != 2) continue;
    const uint32_t x = tris[along[0]][0] + tris[along[0]][1] + tris[along[0]][2] - low - high;
    const uint32_t y = tris[along[1]][0] + tris[along[1]][1] + tris[along[1]][2] - low - high;
    dead[along[0]] = dead[along[1]] = 1;
    if (x == y) continue;
    auto joined = [&](const std::vector<uint32_t>& around, uint32_t end, std::vector<uint32_t>& to) {
      to.clear();
      for (uint32_t i : around)
        for (uint32_t w : tris[i])
          if (w != end) to.push_back(w);
      std::sort(to.begin(), to.end());
      to.erase(std::unique(to.begin(), to.end()), to.end());
    };
    joined(aroundLow, low, joinedLow);
    joined(aroundHigh, high, joinedHigh);
    size_t shared = 0;
    bool link = true;
    for (uint32_t w : joinedLow)
      if (std::binary_search(joinedHigh.begin(), joinedHigh.end(), w)) {
        ++shared;
        link &= w == x || w == y;
      }
    // Otherwise the point is one vertex again, and its fans are parted
    // anew below, as the pairing parts them.
    if (!link || shared > 2) again = true;
    for (uint32_t i : aroundHigh)
      for (uint32_t& w : tris[i])
        if (w == high) w = low;
    uint32_t last = head[high];
    while (next[last] != kEnd) last = next[last];
    next[last] = head[low];
    head[low] = head[high];
    head[high] = kEnd;
    copies.join(low, high);
  }
  size_t kept = 0;
  for (size_t i = 0; i < tris.size(); ++i)
    if (!dead[i]) tris[kept++] = tris[i];
  tris.resize(kept);
  if (!again) return true;
  thread_local std::vector<uint32_t> partner;
  kwPairEdgeUses(*out, partner);
  if (std::find(partner.begin(), partner.end(), kNoPartner) != partner.end()) return false;
  kwSplitSharedVertices(out, partner);
  kwSlitSharedEdges(out, partner);
  // Parting the fans again can give a point copies joined by a face of the
  // fan (three copies at one place, two of them joined first): the collapse
  // is done again, a few rounds at most.
  return rounds > 1 ? collapseEdgesOfNoLength(out, rounds - 1) : true;
}

// Faces whose corner opposite their longest edge lies within the rounding of
// that edge (a needle, its corners exactly in line, or a sliver that a later
// turn or move would round into one): the face across the long edge is cut
// at that corner, which is the same as turning the edge the two share into
// the one between their far corners. The two new faces cover what the two
// covered to the rounding, every edge stays used once each way, and nothing
// is added or moved. Not where the far corner across is itself within the
// rounding of the edge (two slivers back to back), where the new edge is one
// the surface already has (or, for a sliver, one an earlier turn took away),
// or where a new face would turn over or lie in line.
void turnSliverEdges(CombinedSolids* out, uint32_t secondFirst,
                     const std::vector<std::array<uint32_t, 3>>& thinFirst) {
  auto& tris = out->triangles;
  const std::vector<Vector>& points = out->points;
  auto sliverCorner = [&](const std::array<uint32_t, 3>& t) { return sliverCornerOf(points, t); };
  thread_local std::vector<uint32_t> queue;
  queue.clear();
  // Faces of the first solid's vertices alone are its own faces, which
  // nothing here made thinner; but for a needle among them (a made point
  // collapsed onto one of three vertices that lie exactly in line, the
  // first solid an earlier result, leaves one), the slivers the
  // triangulation of a cut face made of its vertices (`thinFirst`: three of
  // them a hair off one line, cut points of an earlier operation along one
  // edge, taken as an ear) and slivers whose normal in doubles is no
  // direction (a result turned or moved is rounded anew), so that no result
  // keeps a face without a normal where a turn can end it.
  auto listedThin = [&](const std::array<uint32_t, 3>& t) {
    return !thinFirst.empty() && std::binary_search(thinFirst.begin(), thinFirst.end(), sortedCorners(t));
  };
  auto noNormal = [&](const std::array<uint32_t, 3>& t) {
    Vector n;
    kwTriangleNormal(&n, &points[t[0]], &points[t[1]], &points[t[2]]);
    return n.x == 0 && n.y == 0 && n.z == 0;
  };
  for (uint32_t i = 0; i < tris.size(); ++i) {
    const auto& t = tris[i];
    if (t[0] >= secondFirst || t[1] >= secondFirst || t[2] >= secondFirst) {
      if (sliverCorner(t) >= 0) queue.push_back(i);
    } else if (!kwClearlyNotInLine(&points[t[0]], &points[t[1]], &points[t[2]]) && sliverCorner(t) >= 0 &&
               (kwPointsInLine(&points[t[0]], &points[t[1]], &points[t[2]]) || listedThin(t) || noNormal(t))) {
      queue.push_back(i);
    }
  }
  if (queue.empty()) return;
  // Every edge looked at has a sliver's corner at one end: only the faces
  // about those corners are listed, and only faces all of whose corners are
  // such are turned (a face a turn makes has the far corner across, whose
  // other faces may not be listed), so every use of an edge asked about is
  // listed.
  thread_local std::vector<uint8_t> near;
  near.assign(points.size(), 0);
  for (uint32_t i : queue)
    for (uint32_t v : tris[i]) near[v] = 1;
  auto listed = [&](const std::array<uint32_t, 3>& t) { return near[t[0]] || near[t[1]] || near[t[2]]; };
  auto inside = [&](const std::array<uint32_t, 3>& t) { return near[t[0]] && near[t[1]] && near[t[2]]; };
  std::unordered_map<uint64_t, uint32_t> uses;  // directed edge -> face
  auto key = [](uint32_t u, uint32_t v) { return (uint64_t{u} << 32) | v; };
  for (uint32_t i = 0; i < tris.size(); ++i)
    if (listed(tris[i]))
      for (uint32_t k = 0; k < 3; ++k) uses[key(tris[i][k], tris[i][(k + 1) % 3])] = i;
  auto normalOf = [&](uint32_t a, uint32_t b, uint32_t c) {
    Vector ab, ac, n;
    kwSubtractVectors(&ab, &points[b], &points[a]);
    kwSubtractVectors(&ac, &points[c], &points[a]);
    kwCrossVectors(&n, &ab, &ac);
    return n;
  };
  // A needle (c, a, b), c between a and b, whose turn would make an edge
  // c-d the surface already has: the surface folds over itself there (the
  // faces about c from b round to d lie under the face (b, a, d) across the
  // needle, to the rounding). The needle, that face and the faces about c
  // from b to d cover what (c, a, d) and a fan about d over b .. d cover, as
  // their borders are the same: those take their place where no edge inside
  // the fan is one the surface already has (nor its last one, the same way
  // round), none lies in line, and the volume moves by no more than 8 units
  // times their area (two fewer faces; nothing moves). The fold may lie on the needle's other side instead, the faces
  // about c from a round to d under the face across (a collapse of made
  // points can leave a, a corner of three faces, with (d, a, c) lying on
  // (b, a, d) facing the other way): `mirrored` walks about c the other way
  // from a, and the needle, the face across and those faces give way to
  // (c, d, b) and a fan about d over a .. d (none where the one face about c
  // from a reaches d: the three were (c, d, b) exactly, c lying on a - b).
  // A sliver that is no needle folds so where one face about c reaches d:
  // an end of its long edge is a corner of the sliver, the face across and
  // that face alone, a flap that goes out over the face across and folds
  // back; the three give way to the one face their border bounds. A sliver
  // whose normal in doubles is zero (the end of a longer flap) folds as a
  // needle does, its corner c a hair off the edge a - b.
  std::vector<uint8_t> gone;
  thread_local std::vector<uint32_t> fan, ring, cancel;
  constexpr uint32_t kNone = UINT32_MAX;
  auto foldOnto = [&](uint32_t i, uint32_t j, uint32_t c, uint32_t a, uint32_t b, uint32_t d, bool mirrored,
                      bool needle) {
    // Mirrored, the walk and every new face run the other way round, and a
    // and b change places.
    auto walk = [&](uint32_t u, uint32_t v) { return mirrored ? key(v, u) : key(u, v); };
    auto face = [&](uint32_t p, uint32_t q, uint32_t r) {
      return mirrored ? std::array<uint32_t, 3>{p, r, q} : std::array<uint32_t, 3>{p, q, r};
    };
    if (mirrored) std::swap(a, b);
    fan.clear();
    ring.assign(1, b);
    for (uint32_t x = b; x != d;) {
      auto next = uses.find(walk(c, x));
      if (next == uses.end() || fan.size() >= 8 || next->second == i || next->second == j) return false;
      const auto& t = tris[next->second];
      x = t[0] + t[1] + t[2] - c - x;
      if (x == a) return false;
      fan.push_back(next->second);
      ring.push_back(x);
    }
    // The one face left of a flap must be no sliver and face as the face
    // across did.
    if (!needle) {
      if (ring.size() != 2 && !noNormal(tris[i])) return false;
      const auto kept = face(c, a, d);
      const Vector now = normalOf(kept[0], kept[1], kept[2]), was = normalOf(tris[j][0], tris[j][1], tris[j][2]);
      if (sliverCorner(kept) >= 0 || !(kwDotVectors(&now, &was) > 0)) return false;
    }
    // ring: b, x1, .., d. The fan about d: (d, ring[k], ring[k + 1]) short of d.
    for (size_t k = 0; k + 2 < ring.size(); ++k)
      if (kwPointsInLine(&points[d], &points[ring[k]], &points[ring[k + 1]])) return false;
    if (kwPointsInLine(&points[c], &points[a], &points[d])) return false;
    // A face of the fan about d that the surface already has facing the
    // other way (the fold goes on past d) cancels it; no other face may
    // hold an edge of the fan.
    cancel.assign(ring.size(), kNone);
    auto given = [&](uint32_t t) {
      if (t == i || t == j || (!gone.empty() && gone[t])) return true;
      return std::find(fan.begin(), fan.end(), t) != fan.end();
    };
    for (uint32_t t = 0; t < tris.size(); ++t) {
      if (given(t)) continue;
      const auto& f = tris[t];
      for (size_t k = 0; k + 2 < ring.size(); ++k) {
        const auto back = face(d, ring[k + 1], ring[k]);
        for (uint32_t e = 0; e < 3; ++e)
          if (f[e] == back[0] && f[(e + 1) % 3] == back[1] && f[(e + 2) % 3] == back[2]) cancel[k] = t;
      }
    }
    // The edge from the ring's last corner to d is on the border: the face
    // beyond it keeps its use there, and only a second use the new fan's way
    // round is refused (refusing both kept every fold that stops at d).
    const size_t last = ring.size() - 2;
    for (uint32_t t = 0; t < tris.size(); ++t) {
      if (given(t) || std::find(cancel.begin(), cancel.end(), t) != cancel.end()) continue;
      const auto& f = tris[t];
      for (size_t k = 1; k < last; ++k)
        for (uint32_t e = 0; e < 3; ++e)
          if ((f[e] == d && f[(e + 1) % 3] == ring[k]) || (f[e] == ring[k] && f[(e + 1) % 3] == d)) return false;
      if (last >= 1)
        for (uint32_t e = 0; e < 3; ++e)
          if (key(f[e], f[(e + 1) % 3]) == walk(ring[last], d)) return false;
    }
    auto volume = [&](const std::array<uint32_t, 3>& t) {
      Vector u, v, w, n;
      kwSubtractVectors(&u, &points[t[0]], &points[c]);
      kwSubtractVectors(&v, &points[t[1]], &points[c]);
      kwSubtractVectors(&w, &points[t[2]], &points[c]);
      kwCrossVectors(&n, &v, &w);
      return kwDotVectors(&u, &n) / 6;
    };
    double before = 0, after = volume(face(c, a, d)), area = 0;
    for (uint32_t t : {i, j}) before += volume(tris[t]);
    for (uint32_t t : fan) before += volume(tris[t]);
    for (uint32_t t : {i, j}) {
      const Vector n = normalOf(tris[t][0], tris[t][1], tris[t][2]);
      area += std::sqrt(kwSquaredLength(&n)) / 2;
    }
    for (uint32_t t : fan) {
      const Vector n = normalOf(tris[t][0], tris[t][1], tris[t][2]);
      area += std::sqrt(kwSquaredLength(&n)) / 2;
    }
    for (size_t k = 0; k + 2 < ring.size(); ++k) after += volume(face(d, ring[k], ring[k + 1]));
    if (!(std::fabs(after - before) <= 2 * roundingOf({&points[a], &points[b], &points[c], &points[d]}) * area))
      return false;
    // The faces given up: the needle, the face across and the fan about c;
    // the first fan.size() take the new faces, the last two go.
    fan.push_back(i);
    fan.push_back(j);
    for (uint32_t t : fan)
      for (uint32_t e = 0; e < 3; ++e) uses.erase(key(tris[t][e], tris[t][(e + 1) % 3]));
    if (gone.empty()) gone.assign(tris.size(), 0);
    tris[fan[0]] = face(c, a, d);
    for (size_t k = 0; k + 2 < ring.size(); ++k) {
      tris[fan[k + 1]] = face(d, ring[k], ring[k + 1]);
      if (cancel[k] == kNone) continue;
      gone[fan[k + 1]] = gone[cancel[k]] = 1;
      for (uint32_t e = 0; e < 3; ++e) uses.erase(key(tris[cancel[k]][e], tris[cancel[k]][(e + 1) % 3]));
    }
    for (size_t k = fan.size() - 2; k < fan.size(); ++k) gone[fan[k]] = 1;
    for (size_t k = 0; k + 2 < fan.size(); ++k) {
      if (gone[fan[k]]) continue;
      const auto& t = tris[fan[k]];
      for (uint32_t e = 0; e < 3; ++e) uses[key(t[e], t[(e + 1) % 3])] = fan[k];
      for (uint32_t v : t) near[v] = 1;
      if (sliverCorner(t) >= 0) queue.push_back(fan[k]);
    }
    return true;
  };
  // Edges a turn took away are not made again by a sliver's turn: where the
  // points of four faces about an edge lie near one line, each way of
  // cutting their quadrilateral may leave a sliver whose turn gives the other
  // way back, and the two undid each other until the budget ran out, leaving
  // the faces still queued (needles among them) as they were. A sliver's
  // turn makes an edge that was never taken away, and a needle's leaves no
  // needle (neither new face lies in line), so the turns come to an end.
  std::unordered_set<uint64_t> turnedAway;
  auto pairKey = [&](uint32_t u, uint32_t v) { return u < v ? key(u, v) : key(v, u); };
  size_t budget = 4 * queue.size() + 16;
  while (!queue.empty() && budget-- > 0) {
    const uint32_t i = queue.back();
    queue.pop_back();
    if (!gone.empty() && gone[i]) continue;
    const int m = sliverCorner(tris[i]);
    if (m < 0 || !inside(tris[i])) continue;
    const uint32_t c = tris[i][m], a = tris[i][(m + 1) % 3], b = tris[i][(m + 2) % 3];
    auto across = uses.find(key(b, a));
    if (across == uses.end()) continue;
    const uint32_t j = across->second;
    const auto& n = tris[j];
    const uint32_t d = n[0] + n[1] + n[2] - a - b;
    if (d == c) continue;
    // A needle's corner c lies on the edge a-b: the two new faces cut the
    // face across exactly in two, whatever its shape, so a needle turns
    // even against a sliver (into two faces not in line).
    const bool needle = kwPointsInLine(&points[c], &points[a], &points[b]);
    if (uses.count(key(c, d)) || uses.count(key(d, c))) {
      if (!foldOnto(i, j, c, a, b, d, false, needle)) foldOnto(i, j, c, a, b, d, true, needle);
      continue;
    }
    if ((!needle && sliverCorner({a, b, d}) >= 0) || kwPointsInLine(&points[c], &points[a], &points[d]) ||
        kwPointsInLine(&points[c], &points[d], &points[b]) || (!needle && turnedAway.count(pairKey(c, d))))
      continue;
    const Vector was = normalOf(b, a, d), first = normalOf(c, a, d), second = normalOf(c, d, b);
    if (!needle && (!(kwDotVectors(&was, &first) > 0) || !(kwDotVectors(&was, &second) > 0))) continue;
    for (const auto& t : {tris[i], tris[j]})
      for (uint32_t k = 0; k < 3; ++k) uses.erase(key(t[k], t[(k + 1) % 3]));
    turnedAway.insert(pairKey(a, b));
    tris[i] = {c, a, d};
    tris[j] = {c, d, b};
    for (uint32_t t : {i, j}) {
      for (uint32_t k = 0; k < 3; ++k) uses[key(tris[t][k], tris[t][(k + 1) % 3])] = t;
      if (sliverCorner(tris[t]) >= 0) queue.push_back(t);
    }
    // A sliver beside them (a needle whose face across was one of the two)
    // has a new face across: it is looked at again.
    for (uint32_t t : {i, j})
      for (uint32_t k = 0; k < 3; ++k) {
        auto beside = uses.find(key(tris[t][(k + 1) % 3], tris[t][k]));
        if (beside != uses.end() && beside->second != i && beside->second != j &&
            sliverCorner(tris[beside->second]) >= 0)
          queue.push_back(beside->second);
      }
  }
  if (gone.empty()) return;
  size_t kept = 0;
  for (size_t t = 0; t < tris.size(); ++t)
    if (!gone[t]) tris[kept++] = tris[t];
  tris.resize(kept);
}

// Copies of one point that the pairing gave to two fans, where both are
// corners of needles left: a group of needles whose border passes the point
// twice, once on each copy (one side of the group through one copy, the
// other side through the other), cannot have its two sides cut edge to edge
// (the pieces of one side would end at one copy and those of the other at
// the other). Such copies become one vertex again, as when points at one
// position were first made one: a face through both goes, and faces then on
// the same three vertices facing opposite ways cancel (a needle of the
// group running from one copy and back to the other). `partner` (the
// pairing of the uses before) follows: each use keeps its partner, or, where
// that one's face went, the partner of the use the gone face joined it to
// (the face's other edge at the joined point, or the use running the other
// way in the face it cancelled with). So a point whose fan ran through both
// copies (the needles a spike from it to the joined point and back) has two
// fans after, and the caller's split of shared vertices gives the needles'
// fan its own copy of it, while the copies' own fans, joined through the
// needles, stay one. True where some were joined; false leaves the surface
// and `partner` as they were.
bool joinCopiesOnNeedles(CombinedSolids* out, std::vector<uint32_t>& partner) {
  auto& tris = out->triangles;
  const std::vector<Vector>& points = out->points;
  std::vector<uint32_t> corners;
  for (const auto& t : tris)
    if (kwPointsInLine(&points[t[0]], &points[t[1]], &points[t[2]])) corners.insert(corners.end(), t.begin(), t.end());
  auto place = [&](uint32_t v) { return std::tuple{points[v].x + 0.0, points[v].y + 0.0, points[v].z + 0.0}; };
  std::sort(corners.begin(), corners.end(), [&](uint32_t p, uint32_t q) {
    return place(p) < place(q) || (place(p) == place(q) && p < q);
  });
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  std::unordered_map<uint32_t, uint32_t> onto;  // each copy -> the least copy at its place
  for (size_t i = 1, first = 0; i < corners.size(); ++i) {
    if (place(corners[i]) != place(corners[first])) {
      first = i;
      continue;
    }
    onto.emplace(corners[first], corners[first]);
    onto.emplace(corners[i], corners[first]);
  }
  if (onto.empty()) return false;
  struct Keyed {
    std::array<uint32_t, 3> sorted;
    int parity;
    uint32_t index;
    bool operator<(const Keyed& o) const { return sorted < o.sorted || (sorted == o.sorted && index < o.index); }
  };
  std::vector<Keyed> touched;  // the faces about the joined points
  std::vector<std::pair<uint32_t, std::array<uint32_t, 3>>> before;  // their corners as they were
  std::vector<uint8_t> gone(tris.size(), 0);
  std::unordered_map<uint32_t, uint32_t> twin;  // a gone face's use -> the use it joins it to
  auto link = [&](uint32_t x, uint32_t y) {
    twin[x] = y;
    twin[y] = x;
  };
  for (uint32_t i = 0; i < tris.size(); ++i) {
    auto& t = tris[i];
    if (std::none_of(t.begin(), t.end(), [&](uint32_t v) { return onto.count(v) > 0; })) continue;
    before.push_back({i, t});
    for (uint32_t& v : t) {
      auto found = onto.find(v);
      if (found != onto.end()) v = found->second;
    }
    for (uint32_t k = 0; k < 3; ++k)
      if (t[k] == t[(k + 1) % 3]) {
        // Through the joined point twice: its edges from and to the third
        // corner now run along one edge both ways.
        gone[i] = 1;
        link(3 * i + (k + 1) % 3, 3 * i + (k + 2) % 3);
      }
    if (gone[i]) continue;
    std::array<uint32_t, 3> k = t;
    int parity = 1;
    if (k[0] > k[1]) std::swap(k[0], k[1]), parity = -parity;
    if (k[1] > k[2]) std::swap(k[1], k[2]), parity = -parity;
    if (k[0] > k[1]) std::swap(k[0], k[1]), parity = -parity;
    touched.push_back({k, parity, i});
  }
  std::sort(touched.begin(), touched.end());
  for (size_t i = 0, j; i < touched.size(); i = j) {
    for (j = i; j < touched.size() && touched[j].sorted == touched[i].sorted;) ++j;
    // The faces of each parity paired with those of the other, in order;
    // each use of one joined to the use of the other running back.
    for (size_t p = i, n = i;;) {
      while (p < j && touched[p].parity < 0) ++p;
      while (n < j && touched[n].parity > 0) ++n;
      if (p >= j || n >= j) break;
      const uint32_t f = touched[p++].index, g = touched[n++].index;
      gone[f] = gone[g] = 1;
      for (uint32_t k = 0; k < 3; ++k)
        for (uint32_t l = 0; l < 3; ++l)
          if (tris[g][l] == tris[f][(k + 1) % 3] && tris[g][(l + 1) % 3] == tris[f][k]) link(3 * f + k, 3 * g + l);
    }
  }
  std::vector<uint32_t> at(tris.size(), kNoPartner);  // each kept face's new number
  uint32_t kept = 0;
  for (uint32_t i = 0; i < tris.size(); ++i)
    if (!gone[i]) at[i] = kept++;
  std::vector<uint32_t> joined(3 * size_t{kept}, kNoPartner);
  for (uint32_t use = 0; use < partner.size(); ++use) {
    if (gone[use / 3]) continue;
    uint32_t p = partner[use];
    for (size_t steps = 0; p != kNoPartner && gone[p / 3] && steps <= twin.size(); ++steps) {
      auto found = twin.find(p);
      p = found == twin.end() ? kNoPartner : partner[found->second];
    }
    if (p == kNoPartner || gone[p / 3]) {
      // Not expected: the surface is left as it was.
      for (const auto& [i, t] : before) tris[i] = t;
      return false;
    }
    joined[3 * at[use / 3] + use % 3] = 3 * at[p / 3] + p % 3;
  }
  for (uint32_t i = 0; i < tris.size(); ++i)
    if (!gone[i]) tris[at[i]] = tris[i];
  tris.resize(kept);
  partner.swap(joined);
  // An edge from the joined point that both copies had (to a point whose
  // fan ran through both) is now used twice each way. Where a needle runs
  // along it each way, the two are partners, and so are the faces they
  // were paired with: the needles lie along the edge, not about it, and
  // close their spike on their own.
  std::vector<std::pair<uint64_t, uint32_t>> uses;  // (edge, use) of the needles at the joined points
  for (uint32_t i = 0; i < kept; ++i) {
    const auto& t = tris[i];
    if (!kwPointsInLine(&points[t[0]], &points[t[1]], &points[t[2]])) continue;
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t u = t[k], v = t[(k + 1) % 3];
      if (onto.count(u) || onto.count(v))
        uses.push_back({uint64_t{std::min(u, v)} << 32 | std::max(u, v), 3 * i + k});
    }
  }
  std::sort(uses.begin(), uses.end());
  for (size_t i = 0, j; i < uses.size(); i = j) {
    for (j = i; j < uses.size() && uses[j].first == uses[i].first;) ++j;
    if (j - i != 2) continue;
    const uint32_t x = uses[i].second, y = uses[i + 1].second;
    const uint32_t px = partner[x], py = partner[y];
    if (px == y || px == kNoPartner || py == kNoPartner) continue;
    const auto& fx = tris[x / 3];
    const auto& fy = tris[y / 3];
    if (fx[x % 3] != fy[(y % 3 + 1) % 3]) continue;  // both the same way
    partner[x] = y, partner[y] = x;
    partner[px] = py, partner[py] = px;
  }
  return true;
}

// Needles left after the pairing (or made by a later stage) go as before
// it: a group of them may be cut into a face beyond it along an edge that
// face's part already has (two parts meeting along that edge), so the uses
// are paired and the fans parted again where an edge is then used more than
// once a way. Where needles are left with copies of one point among their
// corners, the copies are joined, the fans parted as the pairing joins them
// and the needles split once more (see joinCopiesOnNeedles); the uses are
// then paired and the fans parted anew. False where a use is left without a
// partner.
size_t countNeedles(const CombinedSolids& out) {
  return static_cast<size_t>(std::count_if(out.triangles.begin(), out.triangles.end(), [&](const auto& t) {
    return kwPointsInLine(&out.points[t[0]], &out.points[t[1]], &out.points[t[2]]);
  }));
}

bool splitNeedlesOnce(CombinedSolids* out, std::vector<uint32_t>& partner) {
  size_t left = kwSplitNeedles(out->points.data(), &out->triangles, true);
  auto paired = [&] { return std::find(partner.begin(), partner.end(), kNoPartner) == partner.end(); };
  bool shared = kwPairEdgeUses(*out, partner);
  if (!paired()) return false;
  const bool joined = left > 0 && joinCopiesOnNeedles(out, partner);
  if (joined) {
    kwSplitSharedVertices(out, partner);
    left = kwSplitNeedles(out->points.data(), &out->triangles, true);
    shared = kwPairEdgeUses(*out, partner);
    if (!paired()) return false;
  }
  if (shared || joined) kwSplitSharedVertices(out, partner);
  if (shared) kwSlitSharedEdges(out, partner);
  // The pieces of one group's split may share an edge with a needle of
  // another group beside it (each cut at the other's points), and a group
  // with an edge used more than once across has no single face there: it
  // was left. Once the shared edges are slit it is split again, and the
  // uses paired anew where that changed the surface.
  // (Each change the split makes ends needles, so fewer needles left is a
  // change.)
  if (shared && left > 0) {
    const size_t before = countNeedles(*out);
    if (kwSplitNeedles(out->points.data(), &out->triangles, true) < before) {
      shared = kwPairEdgeUses(*out, partner);
      if (!paired()) return false;
      kwSplitSharedVertices(out, partner);
      if (shared) kwSlitSharedEdges(out, partner);
    }
  }
  return true;
}

// The rounds above until no needle is left: the last pairing of a round
// may slit edges that a group left by that round needed slit (where many
// thin parts meet along one line, a tangle of fans of needles about copies
// of its points), and the next round splits it. Rounds go on while each
// leaves fewer needles than the last, a few at most.
bool splitNeedlesAgain(CombinedSolids* out, std::vector<uint32_t>& partner) {
  constexpr int kRounds = 4;
  size_t left = countNeedles(*out);
  for (int round = 0; left > 0 && round < kRounds; ++round) {
    if (!splitNeedlesOnce(out, partner)) return false;
    const size_t now = countNeedles(*out);
    if (now >= left) break;
    left = now;
  }
  return true;
}

// Off until the one simplification stage passes everything the stages it
// replaces pass; the test programs turn it on to test and fuzz it beside them.
std::atomic<bool> gOneStage{false};

}  // namespace

void kwUseOneSimplificationStage(bool on) { gOneStage.store(on, std::memory_order_relaxed); }

bool kwCombineSolids(const Solid* a, const Solid* b, int grow, int first, int second, int both,
                     CombinedSolids* out) {
  out->points.clear();
  out->triangles.clear();
  if (!a || !b) return false;
  thread_local Mesh meshes[2];
  Arrangement r(out->points, meshes);
  r.decided = true;
  readSolids(r, a, b, grow);
  const uint32_t operandPoints = static_cast<uint32_t>(out->points.size());
  double operandScale = 0;
  for (const Vector& v : out->points) operandScale = std::max({operandScale, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  // 1. The segments of every face pair whose boxes meet, with their crossings.
  cutFaces(r);
  // Crossings that do not pair up into segments, crossings out of their
  // order along an edge, faces whose pieces do not close into loops, and
  // edge uses left without a partner cannot happen for closed operands; where they do (an operand that is open, or a fault of
  // this design) there is no result rather than an open one.
  auto refuse = [&] {
    out->points.clear();
    out->triangles.clear();
    return false;
  };
  if (r.unpaired || !orderCrossings(r)) return refuse();
  // 2-5. Each face's pieces, as directed edges kept as often as the face's
  // multiplicity there says, linked into loops and triangulated.
  thread_local CombineWork work;
  thread_local FlatGroups flat;
  for (int xs = 0; xs < 2; ++xs) flat.inner[xs].clear();
  // Flat faces are joined where each segment is kept once (the three
  // operations).
  if (std::abs(both) == 1) joinFlatFaces(r, flat);
  const int own[2] = {first, second};
  // The faces' pieces are triangulated with the points within the rounding
  // of one another made one (the crossings and the counts above still see
  // the positions they were decided from).
  thread_local std::vector<Vector> snapped;
  thread_local std::vector<uint32_t> samePoint;
  // Slivers of the first solid's vertices alone that its triangulation
  // made (see turnSliverEdges).
  thread_local std::vector<std::array<uint32_t, 3>> thinFirst;
  thinFirst.clear();
  snapped = out->points;
  snapPointsWithinTheRounding(snapped, r.secondFirst, operandPoints, samePoint);
  thread_local std::vector<uint8_t> madeOne;
  madeOne.assign(samePoint.size(), 0);
  bool anyMadeOne = false;
  for (uint32_t v = 0; v < samePoint.size(); ++v)
    if (samePoint[v] != v) madeOne[samePoint[v]] = 1, anyMadeOne = true;
  const bool oneStage = gOneStage.load(std::memory_order_relaxed);
  for (int xs = 0; xs < 2; ++xs) {
    const Mesh& m = r.mesh[xs];
    windings(r, xs, work);
    const uint32_t base = m.offset;
    auto multiplicity = [&](int32_t w) { return own[xs] + both * w; };
    // A face whose pieces are all kept reversed is triangulated about its
    // reversed normal.
    const bool reversed = own[xs] + both < 0 || own[xs] < 0;
    const auto& parent = flat.parent[xs];
    const auto& members = flat.members[xs];
    const bool joining = !flat.inner[xs].empty();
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
      // A face of a group of flat faces is cut with the group's first one.
      if (joining && parent[f] != f) continue;
      work.edges.clear();
      auto keep = [&](uint32_t from, uint32_t to, int k) {
        for (int copy = 0; copy < std::abs(k); ++copy) work.edges.push_back(k > 0 ? std::pair{from, to} : std::pair{to, from});
      };
      auto addPieces = [&](uint32_t face) {
        const auto& at = m.faces[face];
        for (int i = 0; i < 3; ++i) {
          const uint32_t e = m.faceEdges[face][i];
          if (joining && flat.inner[xs][e]) continue;
          const bool forward = at[i] == m.edges[e][0];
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
        for (const auto& s : m.segments[face]) xs == 0 ? keep(s[0], s[1], both) : keep(s[1], s[0], both);
      };
      auto group = std::lower_bound(members.begin(), members.end(), std::pair<uint32_t, uint32_t>{f, 0});
      if (joining && group != members.end() && group->first == f) {
        for (; group != members.end() && group->first == f; ++group) addPieces(group->second);
      } else {
        addPieces(f);
      }
      if (joining) passDroppedPoints(work.edges, flat.dropped);
      mergeEdgesAtOnePoint(work.edges, samePoint);
      if (work.edges.empty()) continue;
      if (anyMadeOne) cutEdgesAtPointsMadeOne(work.edges, snapped, madeOne, &out->triangles);
      if (!linkLoops(work, out->points.size())) return refuse();
      if (work.loops.empty()) continue;
      Vector ab, ac, normal;
      kwSubtractVectors(&ab, &out->points[corners[1]], &out->points[corners[0]]);
      kwSubtractVectors(&ac, &out->points[corners[2]], &out->points[corners[0]]);
      kwCrossVectors(&normal, &ab, &ac);
      if (reversed) normal = Vector{-normal.x, -normal.y, -normal.z, 0};
      // The loops' edges, and no other, are the border of the triangles,
      // whatever the positions: the face stays joined to its neighbours.
      const size_t made = out->triangles.size();
      if (!kwTriangulateLoops(snapped.data(), snapped.size(), work.loops, normal, &out->triangles))
        return refuse();
      // Slivers of the first solid's vertices alone made here (see
      // turnSliverEdges).
      if (xs == 0)
        for (size_t t = made; t < out->triangles.size(); ++t) {
          const auto& corners = out->triangles[t];
          if (corners[0] < r.secondFirst && corners[1] < r.secondFirst && corners[2] < r.secondFirst &&
              sliverCornerOf(snapped, corners) >= 0)
            thinFirst.push_back(sortedCorners(corners));
        }
    }
  }
  // What made the pieces is done with.
  for (Mesh& m : meshes) m.letGoIfLarge();
  work.letGoIfLarge();
  flat.letGoIfLarge();
  kwLetGoIfLarge(r.directions);
  kwLetGoIfLarge(r.edgeDone);
  // Where each point made another was before, for the one stage: the faces
  // of an operand that no cut reached keep the vertices made another.
  thread_local std::vector<std::pair<uint32_t, Vector>> unsnapped;
  unsnapped.clear();
  if (oneStage)
    for (uint32_t v = 0; v < samePoint.size(); ++v)
      if (samePoint[v] != v) unsnapped.emplace_back(v, out->points[v]);
  std::copy(snapped.begin(), snapped.end(), out->points.begin());
  kwLetGoIfLarge(snapped);
  kwLetGoIfLarge(madeOne);
  // Pieces that meet at a point made one may be triangulated with a face
  // there and back through it (two corners the same point): such a face
  // covers nothing and its other two edges run each way once.
  out->triangles.erase(std::remove_if(out->triangles.begin(), out->triangles.end(),
                                      [](const auto& t) { return t[0] == t[1] || t[1] == t[2] || t[2] == t[0]; }),
                       out->triangles.end());

  if (oneStage) {
    // The one simplification stage, then the flat pieces joined again.
    const bool simplified = kwSimplifyCombined(out, operandPoints, kSimplifyUnits * DBL_EPSILON * operandScale, unsnapped);
    kwLetGoIfLarge(unsnapped);
    if (!simplified) return refuse();
    kwMergeCoplanarPieces(out, r.secondFirst);
    return true;
  }
  // 6. Coincidences.
  collapseZeroLengthEdges(out);
  thread_local std::vector<uint32_t> partner;
  LargeBuffers buffers(partner);
  // 7. Needles split before the pairing may give an edge more uses: the
  // pairing and the vertex split below separate them, as any shared edge.
  kwSplitNeedles(out->points.data(), &out->triangles, true);
  // 8. Uses paired, fans parted.
  const bool shared = kwPairEdgeUses(*out, partner);
  if (std::find(partner.begin(), partner.end(), kNoPartner) != partner.end()) return refuse();
  kwSplitSharedVertices(out, partner);
  if (shared) kwSlitSharedEdges(out, partner);
  // 9, 10.
  kwDropPartsOfNoVolume(out, partner);
  if (!splitNeedlesAgain(out, partner)) return refuse();
  // 11. The points this operation made that carry no shape go again.
  collapseMadePoints(out, operandPoints, kMadePointUnits * DBL_EPSILON * operandScale);
  // 12.
  if (!collapseEdgesOfNoLength(out)) return refuse();
  // 13. The collapse of made points may leave needles side by side, which no
  // turn of an edge ends (each turn would make a face in line): they go as
  // groups here.
  if (!splitNeedlesAgain(out, partner)) return refuse();
  // 14.
  std::sort(thinFirst.begin(), thinFirst.end());
  turnSliverEdges(out, r.secondFirst, thinFirst);
  // 15. Points the operation made on one plane (or on a straight bend) go,
  // so a repeated operand or a touching solid adds no faces.
  kwMergeCoplanarPieces(out, r.secondFirst);
  return true;
}
