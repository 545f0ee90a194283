// Cutting two solids' surfaces along each other (see mesh_arrangement.h).
//
// 1. Every face pair whose boxes meet (found with a FaceTree) and that side
//    tests in doubles with their error bounds do not show apart is tested:
//    each edge of one face against the other face, by exact signs. An edge crosses
//    a face when its ends lie on opposite sides of the face's plane and the
//    line through it passes inside the face's three edges. Each crossing gets
//    one point, kept by (edge, face), so the two faces along an edge and the
//    crossed face all use the same point. Two faces meet in a segment joining
//    the two crossings found between them. A face of the first solid apart
//    from the second's box passes through as it is (markFacesApart).
// 2. The other solid's winding number about each vertex: one exact count per
//    connected part, carried along the edges through the signed crossings.
// 3-5. Each face's pieces (its edges between crossings, and its segments)
//    are kept as often as the operation says for the winding numbers there
//    (two flat faces of one plane cut as one piece, 3), with points a
//    rounding apart made one (4), linked into loops by their topology and
//    triangulated keeping every loop edge (5).
// 6. The one simplification stage (kwSimplifyCombined, mesh_simplify.h).
// 7. Made points that carry no shape taken out (kwMergeCoplanarPieces).
// The numbers are those of the table in docs/booleans.md.
#include "geometry/mesh_arrangement.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <tuple>
#include <unordered_map>

#include "geometry/coplanar_merge.h"
#include "geometry/face.h"
#include "geometry/face_tree.h"
#include "geometry/flat_map.h"
#include "geometry/list.h"
#include "geometry/mesh_simplify.h"
#include "geometry/predicates.h"
#include "geometry/solid.h"
#include "geometry/triangulate.h"
#include "geometry/vector.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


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
  // Per face of the first solid, where any is: 1 for a face apart from the
  // second solid's box (see markFacesApart), which the operation passes
  // through as it is; such a face has no edges read (its faceEdges are not
  // set) and is never cut.
  std::vector<uint8_t> apart;
  bool isApart(uint32_t f) const { return !apart.empty() && apart[f]; }
  // Built on first need: a solid whose faces are only looked up along a few
  // rays is searched face by face instead (see facesMeeting).
  FaceTree tree;
  bool treeBuilt = false;
  int searches = 0;
  // Where faces pass through (see markFacesApart), the searches (the rays of
  // the other solid's winding counts) look only at the faces listed here,
  // ascending, with their boxes: those not passed through, and those passed
  // through whose boxes meet one of the rays. A cut into a large solid then
  // neither walks nor builds a tree over the faces it does not reach.
  bool searchListed = false;
  std::vector<uint32_t> listed;
  std::vector<Bounds> listedBoxes;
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
    if (!treeBuilt) {
      if (searchListed) {
        // The walk over the listed boxes is done with: the tree takes them.
        tree.build(std::move(listedBoxes));
      } else {
        std::vector<Bounds> boxes(faces.size());
        for (uint32_t g = 0; g < faces.size(); ++g) boxes[g] = faceBox(g);
        tree.build(std::move(boxes));
      }
    }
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
      const size_t from = out.size();
      if (plane)
        tree.overlappingAcross(box, *plane, out);
      else
        tree.overlapping(box, out);
      // The tree numbers the listed faces by their places in the list.
      if (searchListed)
        for (size_t k = from; k < out.size(); ++k) out[k] = listed[out[k]];
      return;
    }
    if (searchListed) {
      for (size_t k = 0; k < listed.size(); ++k)
        if (kwBoundsIntersect(&listedBoxes[k], box)) out.push_back(listed[k]);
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
    kwLetGoIfLarge(apart);
    kwLetGoIfLarge(listed);
    kwLetGoIfLarge(listedBoxes);
    kwLetGoIfLarge(edges);
    edgePoints.letGoIfLarge();
    segments.letGoIfLarge();
  }
};

uint64_t pointerKey(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// Appends the points of solid s to `points` (its coordinates in list order,
// then corners outside the list, each a point of its own, in their order of
// first use) and its faces, by the numbers of their corners there, to
// `faces`. Returns the number of points after the coordinates.
uint32_t readCorners(const Solid* s, std::vector<Vector>& points, std::vector<std::array<uint32_t, 3>>& faces) {
  thread_local FlatMap<uint32_t> number;
  number.reset(s->coordinates->count);
  for (ListNode* n = s->coordinates->first; n; n = n->next) {
    const Coordinate* c = static_cast<const Coordinate*>(n->item);
    number[pointerKey(c)] = static_cast<uint32_t>(points.size());
    points.push_back(c->position);
  }
  faces.reserve(faces.size() + s->faces->count);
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
    faces.push_back(v);
  }
  number.letGoIfLarge(kKeptBufferBytes);
  return listed;
}

// The box read for a solid: its own, its corners those of the points of its
// coordinate list (`count` of them from `listed`) where it has any.
Bounds readBounds(const Bounds& own, const Vector* listed, size_t count) {
  Bounds box = own;
  kwComputeBoundsOfPoints(&box, listed, count);
  return box;
}

// The end of the run of faces passed through (see markFacesApart) that
// starts at face f: the first face from f on not passed through, or n. The
// marks are read eight at a time: a cut into a large solid passes most of
// its faces in long runs.
uint32_t endOfApartRun(const uint8_t* apart, uint32_t f, uint32_t n) {
  constexpr uint64_t kEightMarks = 0x0101010101010101ull;
  while (n - f >= 8) {
    uint64_t marks;
    __builtin_memcpy(&marks, apart + f, sizeof marks);
    if (marks != kEightMarks) break;
    f += 8;
  }
  while (f < n && apart[f]) ++f;
  return f;
}

// The number of faces passed through (marks 0 or 1): the marks are summed
// eight at a time, a byte each, at most 255 words before the bytes are
// added up.
size_t countApart(const std::vector<uint8_t>& apart) {
  const uint8_t* const marks = apart.data();
  const size_t n = apart.size();
  size_t count = 0, f = 0;
  while (n - f >= 8) {
    uint64_t sum = 0;
    for (int words = 0; words < 255 && n - f >= 8; ++words, f += 8) {
      uint64_t word;
      __builtin_memcpy(&word, marks + f, sizeof word);
      sum += word;
    }
    constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    const uint64_t pairs = (sum & kLowBytes) + (sum >> 8 & kLowBytes);
    count += static_cast<size_t>((pairs * 0x0001000100010001ull) >> 48);
  }
  for (; f < n; ++f) count += marks[f];
  return count;
}

// The edges of m's faces, read: edges are numbered in the order of their
// first use (face by face, corner by corner).
void readEdges(Mesh& m, std::vector<Vector>& points) {
  // The faces read (those passed through are not): the table below is
  // sized for them, so that a cut into a large solid clears no table the
  // size of the whole solid.
  const size_t read = m.faces.size() - countApart(m.apart);
  m.edges.reserve(3 * read / 2 + 3);
  // The edge of each use found by its two ends in a table: a vertex where
  // many faces meet (a fan across a long face) is looked up once per use
  // rather than by a walk over the uses about it.
  thread_local FlatMap<uint32_t> edgeOf;
  edgeOf.reset(3 * read / 2 + 3);
  // A face passed through has no edges: its uses stay unset, and a run of
  // such faces is passed over at one byte a face.
  const uint32_t faceCount = static_cast<uint32_t>(m.faces.size());
  m.faceEdges.assign(faceCount, {UINT32_MAX, UINT32_MAX, UINT32_MAX});
  const uint8_t* apart = m.apart.empty() ? nullptr : m.apart.data();
  for (uint32_t f = 0; f < faceCount; ++f) {
    if (apart && apart[f]) {
      f = endOfApartRun(apart, f, faceCount) - 1;
      continue;
    }
    std::array<uint32_t, 3>& uses = m.faceEdges[f];
    for (int i = 0; i < 3; ++i) {
      const uint32_t p = m.faces[f][i], q = m.faces[f][i == 2 ? 0 : i + 1];
      const uint32_t low = std::min(p, q), high = std::max(p, q);
      auto [at, added] = edgeOf.emplace(kwPairKey(low, high), static_cast<uint32_t>(m.edges.size()));
      if (added) m.edges.push_back({low, high});
      uses[i] = *at;
    }
  }
  edgeOf.letGoIfLarge(kKeptBufferBytes);
  m.points = &points;
  m.edgePoints.reset(m.edges.size());
  m.segments.reset(m.faces.size());
}

void clearMesh(Mesh& m, uint32_t offset) {
  m.offset = offset;
  m.apart.clear();
  m.searchListed = false;
  m.listed.clear();
  m.listedBoxes.clear();
  m.faces.clear();
  m.faceEdges.clear();
  m.edges.clear();
  m.treeBuilt = false;
  m.searches = 0;
}

// Reads solid s into m, its points appended to `points` from `offset` on;
// its edges are read apart (readEdges).
void readFaces(const Solid* s, uint32_t offset, std::vector<Vector>& points, Mesh& m) {
  clearMesh(m, offset);
  const uint32_t listed = readCorners(s, points, m.faces);
  m.bounds = readBounds(s->bounds, points.data() + offset, listed - offset);
  m.points = &points;
}

// The same for a solid given as read: the same points, faces and box.
void readFaces(const SolidMesh& s, uint32_t offset, std::vector<Vector>& points, Mesh& m) {
  clearMesh(m, offset);
  // Room for the second solid's points and the crossings of a cut as well,
  // so that a large solid's points are not copied again as they are added.
  if (offset == 0) points.reserve(s.points.size() + s.points.size() / 16 + 4096);
  points.insert(points.end(), s.points.begin(), s.points.end());
  if (offset == 0) {
    m.faces.assign(s.faces.begin(), s.faces.end());
  } else {
    m.faces.resize(s.faces.size());
    for (size_t f = 0; f < s.faces.size(); ++f)
      m.faces[f] = {s.faces[f][0] + offset, s.faces[f][1] + offset, s.faces[f][2] + offset};
  }
  m.bounds = s.bounds;
  m.points = &points;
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
  // The crossings whose rounded position is that of an end of their edge or
  // a corner of their face, where exactly they lie elsewhere (ascending; see
  // AssemblyMade::roundedOntoVertex).
  std::vector<uint32_t> roundedOntoVertex;
  // The crossings exactly at an end of their edge (`vertex`, of solid xs)
  // that lies strictly inside the face (g, of the other solid) crossed: the
  // surfaces meet at that vertex exactly, and only the motion puts the
  // crossing apart from it (see crossesAtVertex).
  struct AtEnd {
    uint32_t point, vertex, face;
    int xs;
  };
  std::vector<AtEnd> atEnds;
  // The crossings exactly at an end of their edge (`vertex`, of solid xs)
  // that is also a corner (`corner`) of the face crossed: a vertex of each
  // solid at one position (see conesOverlapAtVertex).
  struct AtCorner {
    uint32_t point, vertex, corner;
    int xs;
  };
  std::vector<AtCorner> atCorners;
  // The crossings exactly at a vertex (`vertex`, of solid vs) lying on the
  // inside of an edge (`edge`, lower end first) of the other solid: the
  // crossing of that edge with a face about the vertex, or of an edge from
  // the vertex with a face along that edge (see conesOverlapOnEdge).
  struct OnEdge {
    uint32_t point, vertex;
    std::array<uint32_t, 2> edge;
    int vs;
  };
  std::vector<OnEdge> onEdges;

  // The positions every sign is decided on: the points as read, or, where
  // parts of the second solid were moved (see moveNearFaces), a copy with
  // those parts' vertices moved by a few units. The crossings are
  // positioned from the points as read.
  const std::vector<Vector>* decidedOn;
  // While the faces are first cut on the positions as read: per vertex and
  // per face of the second solid, how they lie against the first solid's
  // faces within `nearReach` (see noteNearPlanes).
  bool noteNear = false;
  double nearReach = 0;
  std::vector<uint8_t> nearOn, nearFace;

  Arrangement(std::vector<Vector>& p, Mesh* meshes) : points(p), mesh(meshes), decidedOn(&p) {}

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
  // Points of their own are numbered -1 (`far`) and -2 (`near`, set by
  // the caller).
  const Vector* near = nullptr;
  int orient(int64_t p, int64_t q, int64_t r, int64_t s, int moved, const Vector* far = nullptr) {
    const Vector* on = decidedOn->data();
    auto at = [&](int64_t i) { return i >= 0 ? on + i : i == -1 ? far : near; };
    auto along = [&](int64_t i) { return i >= 0 ? direction(i) : nullptr; };
    if (!decided)
      return kwOrient3dMoved(at(p), at(q), at(r), at(s), along(p), along(q), along(r), along(s), moved);
    auto number = [](int64_t i) { return i >= 0 ? static_cast<uint64_t>(i) : kFarNumber - 1 - i; };
    const uint64_t index[4] = {number(p), number(q), number(r), number(s)};
    return kwOrient3dDecided(at(p), at(q), at(r), at(s), along(p), along(q), along(r), along(s), moved, index);
  }

  // Whether the segment u-w of solid `xs` crosses face g (corners `face`)
  // of the other solid; the second solid (1) is the moved one. Points are
  // given by number (-1 and -2: points of their own, `far` and `near`,
  // that move only as the solid xs does).
  int sideOf(int64_t i, int xs, uint32_t g, const std::array<uint32_t, 3>& face, const Vector* far) {
    return i >= 0 ? side(xs, static_cast<uint32_t>(i), g, face) : orient(face[0], face[1], face[2], i, xs == 0 ? 7 : 8, far);
  }
  bool segmentCrossesFace(int64_t iu, int64_t iw, int xs, uint32_t g, const std::array<uint32_t, 3>& face,
                          const Vector* far = nullptr) {
    const int su = iu >= 0 ? side(xs, static_cast<uint32_t>(iu), g, face) : sideOf(iu, xs, g, face, far);
    const int sw = iw >= 0 ? side(xs, static_cast<uint32_t>(iw), g, face) : sideOf(iw, xs, g, face, far);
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
      const std::vector<Vector>& on = *decidedOn;
      int ou = 0, ow = 0;
      const double lu = kwOrient3dMovedTerm(&on[face[0]], &on[face[1]], &on[face[2]], &on[iu], direction(face[0]),
                                            direction(face[1]), direction(face[2]), direction(iu), moved, &ou);
      const double lw = kwOrient3dMovedTerm(&on[face[0]], &on[face[1]], &on[face[2]], &on[iw], direction(face[0]),
                                            direction(face[1]), direction(face[2]), direction(iw), moved, &ow);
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
    if (atAPoint(p, u, w, b0, b1, b2)) noteAtVertex(p, u, w, b0, b1, b2, index, x.edges[e], g, xs);
    points.push_back(p);
    mesh[xs].edgePoints.add(e).push_back({t, static_cast<uint32_t>(index), g, lowerSign});
    if (kept) *kept = index;
    return index;
  }

  // Whether the crossing p of the edge u-w with the face b0, b1, b2 took
  // the position of one of those five points.
  static bool atAPoint(const Vector& p, const Vector& u, const Vector& w, const Vector& b0, const Vector& b1,
                       const Vector& b2) {
    return kwSamePosition(p, u) || kwSamePosition(p, w) || kwSamePosition(p, b0) || kwSamePosition(p, b1) ||
           kwSamePosition(p, b2);
  }
  // The crossing `index` noted in roundedOntoVertex or atEnds as atVertex
  // says; rarely asked, kept out of the loop of the cuts.
  [[gnu::noinline]] void noteAtVertex(const Vector& p, const Vector& u, const Vector& w, const Vector& b0,
                                      const Vector& b1, const Vector& b2, int64_t index,
                                      const std::array<uint32_t, 2>& edge, uint32_t g, int xs) {
    switch (atVertex(p, u, w, b0, b1, b2)) {
      case AtVertex::kRounded: roundedOntoVertex.push_back(static_cast<uint32_t>(index)); break;
      case AtVertex::kEndInsideFace:
        atEnds.push_back({static_cast<uint32_t>(index), kwSamePosition(p, u) ? edge[0] : edge[1], g, xs});
        break;
      default: noteAtCorner(p, u, w, b0, b1, b2, index, edge, g, xs); break;
    }
  }
  // The crossing `index` noted in atCorners where it lies at an end of its
  // edge and at a corner of its face.
  void noteAtCorner(const Vector& p, const Vector& u, const Vector& w, const Vector& b0, const Vector& b1,
                    const Vector& b2, int64_t index, const std::array<uint32_t, 2>& edge, uint32_t g, int xs) {
    if (!kwSamePosition(p, u) && !kwSamePosition(p, w)) return noteOnEdge(p, u, w, b0, b1, b2, index, edge, g, xs);
    const Vector* corners[3] = {&b0, &b1, &b2};
    for (int k = 0; k < 3; ++k)
      if (kwSamePosition(p, *corners[k])) {
        atCorners.push_back({static_cast<uint32_t>(index), kwSamePosition(p, u) ? edge[0] : edge[1],
                             mesh[1 - xs].faces[g][k], xs});
        return;
      }
    noteOnEdge(p, u, w, b0, b1, b2, index, edge, g, xs);
  }
  // The crossing `index` noted in onEdges where it lies at a corner of its
  // face strictly inside its edge (atVertex found that corner exactly on
  // the edge), or at an end of its edge exactly on the line of an edge of
  // its face and at none of the face's corners.
  void noteOnEdge(const Vector& p, const Vector& u, const Vector& w, const Vector& b0, const Vector& b1,
                  const Vector& b2, int64_t index, const std::array<uint32_t, 2>& edge, uint32_t g, int xs) {
    const Vector* corners[3] = {&b0, &b1, &b2};
    const auto& face = mesh[1 - xs].faces[g];
    const bool atEnd = kwSamePosition(p, u) || kwSamePosition(p, w);
    for (int k = 0; k < 3; ++k) {
      if (kwSamePosition(p, *corners[k])) {
        if (!atEnd) onEdges.push_back({static_cast<uint32_t>(index), face[k], edge, 1 - xs});
        return;
      }
    }
    if (!atEnd) return;
    const Vector* q = kwSamePosition(p, u) ? &u : &w;
    for (int k = 0; k < 3; ++k)
      if (kwPointsInLine(corners[k], corners[(k + 1) % 3], q)) {
        const uint32_t c = face[k], d = face[(k + 1) % 3];
        onEdges.push_back({static_cast<uint32_t>(index), q == &u ? edge[0] : edge[1],
                           {std::min(c, d), std::max(c, d)}, xs});
        return;
      }
  }
  // How the crossing p of the edge u-w with the face b0, b1, b2 lies
  // against the one of those five points whose position it took, if any.
  // kRounded: the exact crossing of the edge's line with the plane is not
  // that point (it is not exactly in the plane, or not exactly on the
  // line), the rounding put the crossing there. kEndInsideFace: the point
  // is an end of the edge lying exactly in the plane, strictly inside the
  // face, the other end off the plane. kNone otherwise: the solids meet
  // there exactly (a corner of one on the other's edge or corner, an edge
  // lying in the plane: its crossing is where the motion puts it).
  enum class AtVertex { kNone, kRounded, kEndInsideFace };
  static AtVertex atVertex(const Vector& p, const Vector& u, const Vector& w, const Vector& b0, const Vector& b1,
                           const Vector& b2) {
    for (const Vector* q : {&u, &w, &b0, &b1, &b2}) {
      if (!kwSamePosition(p, *q)) continue;
      if (kwOrient3d(&b0, &b1, &b2, q) != 0 || !kwPointsInLine(&u, &w, q)) return AtVertex::kRounded;
      if (q != &u && q != &w) return AtVertex::kNone;
      // Strictly inside: on the side of each edge of the face that its
      // third corner is on, seen from the edge's other end.
      const Vector* other = q == &u ? &w : &u;
      const int side = kwOrient3d(&b0, &b1, &b2, other);
      const bool inside = side != 0 && kwOrient3d(&b0, &b1, q, other) == side &&
                          kwOrient3d(&b1, &b2, q, other) == side && kwOrient3d(&b2, &b0, q, other) == side;
      return inside ? AtVertex::kEndInsideFace : AtVertex::kNone;
    }
    return AtVertex::kNone;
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

// The box as apartFromBox takes it (its centre, half sizes and the size
// of its largest coordinate), worked out once for the many faces a pass
// asks about.
struct CentredBox {
  double c[3], h[3], size;
  // Whether the centre and half sizes are finite numbers.
  bool finite;
  // The axis the normal of the last face asked about was nearest (at first
  // the box's thinnest: faces beside a hole lie square to the wall's
  // thickness): the faces asked about one after the other mostly lie in
  // the same few planes.
  mutable int lastFlat;
  explicit CentredBox(const Bounds& box)
      : c{(box.minimum.x + box.maximum.x) / 2, (box.minimum.y + box.maximum.y) / 2,
          (box.minimum.z + box.maximum.z) / 2},
        h{(box.maximum.x - box.minimum.x) / 2, (box.maximum.y - box.minimum.y) / 2,
          (box.maximum.z - box.minimum.z) / 2},
        size(std::max({std::fabs(c[0]) + h[0], std::fabs(c[1]) + h[1], std::fabs(c[2]) + h[2]})),
        finite(std::isfinite(c[0] + c[1] + c[2] + h[0] + h[1] + h[2])),
        lastFlat(h[0] <= h[1] ? (h[0] <= h[2] ? 0 : 2) : (h[1] <= h[2] ? 1 : 2)) {}
};
// Whether the triangle, its corners `v` given from the box's centre, lies
// apart from the box (half sizes `h`) along a direction square to one of
// its edges and to axis k, the other two axes being i and j (k + 1 and
// k + 2 in turn), as apartFromBox asks it: the k terms of its sums, exact
// zeros where the corners' k offsets and the box are finite numbers, left
// out, the sums are the same numbers.
[[gnu::always_inline]] inline bool apartSquareToAxis(const double (&v)[3][3], const double* h, double size, int i,
                                                     int j) {
  for (int m = 0; m < 3; ++m) {
    const int next = m == 2 ? 0 : m + 1;
    // The direction d x k for the edge d from corner m to the next.
    const double ai = v[next][j] - v[m][j], aj = -(v[next][i] - v[m][i]);
    const double r = h[i] * std::fabs(ai) + h[j] * std::fabs(aj);
    const double margin = 1e-12 * size * (std::fabs(ai) + std::fabs(aj));
    if (!(margin > 0)) continue;
    const double at0 = v[0][i] * ai + v[0][j] * aj, at1 = v[1][i] * ai + v[1][j] * aj,
                 at2 = v[2][i] * ai + v[2][j] * aj;
    const double low = std::min(std::min(std::min(DBL_MAX, at0), at1), at2),
                 high = std::max(std::max(std::max(-DBL_MAX, at0), at1), at2);
    if (low > r + margin || high < -r - margin) return true;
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
bool apartFromBox(const std::vector<Vector>& points, const std::array<uint32_t, 3>& corners, const CentredBox& box) {
  const double* const c = box.c;
  const double* const h = box.h;
  const Vector& p0 = points[corners[0]];
  const Vector& p1 = points[corners[1]];
  const Vector& p2 = points[corners[2]];
  const double v[3][3] = {{p0.x - c[0], p0.y - c[1], p0.z - c[2]},
                          {p1.x - c[0], p1.y - c[1], p1.z - c[2]},
                          {p2.x - c[0], p2.y - c[1], p2.z - c[2]}};
  // The largest of the box's size and the corners' coordinates, one that
  // is not a number left out (as std::max leaves it).
  double size = box.size;
  auto grow = [&size](double x) { size = size < x ? x : size; };
  grow(std::fabs(p0.x)), grow(std::fabs(p0.y)), grow(std::fabs(p0.z));
  grow(std::fabs(p1.x)), grow(std::fabs(p1.y)), grow(std::fabs(p1.z));
  grow(std::fabs(p2.x)), grow(std::fabs(p2.y)), grow(std::fabs(p2.z));
  if (!std::isfinite(size)) return false;
  // The directions square to an edge within the face's own plane (nearest
  // to it: square to the axis nearest its normal) part most of the faces
  // that pass here, long faces lying beside the box in a plane through it;
  // they are asked first, those of the axis the last face's normal was
  // nearest before the normal is worked out. The answer is the same in any
  // order.
  auto plainAlong = [&](int k) { return box.finite && std::isfinite(v[0][k] + v[1][k] + v[2][k]); };
  auto apartSquareTo = [&](int k) {
    return k == 0 ? apartSquareToAxis(v, h, size, 1, 2)
                  : (k == 1 ? apartSquareToAxis(v, h, size, 2, 0) : apartSquareToAxis(v, h, size, 0, 1));
  };
  const int guess = box.lastFlat;
  const bool guessed = plainAlong(guess);
  if (guessed && apartSquareTo(guess)) return true;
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
  // d x x, d x y, d x z for edge d.
  auto square = [](const double d[3], int axis, double a[3]) {
    a[0] = axis == 0 ? 0 : (axis == 1 ? -d[2] : d[1]);
    a[1] = axis == 0 ? d[2] : (axis == 1 ? 0 : -d[0]);
    a[2] = axis == 0 ? -d[1] : (axis == 1 ? d[0] : 0);
  };
  const int flat = std::fabs(n[0]) >= std::fabs(n[1]) ? (std::fabs(n[0]) >= std::fabs(n[2]) ? 0 : 2)
                                                      : (std::fabs(n[1]) >= std::fabs(n[2]) ? 1 : 2);
  box.lastFlat = flat;
  double a[3];
  if (!(guessed && flat == guess))
    for (const auto& d : e) {
      square(d, flat, a);
      if (apartAlong(a)) return true;
    }
  if (apartAlong(n)) return true;
  for (const auto& d : e)
    for (int axis = 0; axis < 3; ++axis) {
      if (axis == flat || (guessed && axis == guess)) continue;
      square(d, axis, a);
      if (apartAlong(a)) return true;
    }
  return false;
}

// The segment along which the winding number about p of a solid whose box
// is `box` is counted (see pointWinding): from p to `far`, beyond the box,
// along the axis by which p leaves the box soonest, so that it meets few
// faces (from a point on one side of a long wall, a segment along the wall
// would meet the boxes of all its faces); `along` is its box. False where p
// lies outside the box, where the winding number is 0. `axis`, where
// given, is set to the axis the segment runs along (0, 1, 2: x, y, z).
bool windingRay(const Vector& p, const Bounds& box, Vector* far, Bounds* along, int* axis = nullptr) {
  if (p.x < box.minimum.x || p.x > box.maximum.x || p.y < box.minimum.y || p.y > box.maximum.y ||
      p.z < box.minimum.z || p.z > box.maximum.z)
    return false;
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
  const int out = way / 2;
  if (axis) *axis = out;
  beyond[out] = way % 2 == 0 ? high[out] + 1 + std::fabs(high[out]) : low[out] - 1 - std::fabs(low[out]);
  *far = Vector{beyond[0], beyond[1], beyond[2], 1};
  along->minimum = Vector{std::min(p.x, far->x), std::min(p.y, far->y), std::min(p.z, far->z), 1};
  along->maximum = Vector{std::max(p.x, far->x), std::max(p.y, far->y), std::max(p.z, far->z), 1};
  return true;
}

// Whether the line through p along axis `axis` passes the triangle a-b-c by
// a clear gap: seen along the axis, p lies outside one of the triangle's
// edges and the third corner inside it, each by more than the rounding of
// its orientation in doubles could account for (the orientation
// (a - q) x (b - q) rounds by at most about 3.3e-16 times the sum of its
// two products' sizes; the bound taken is three times that). A segment
// along that line (a winding ray, see windingRay) then misses the face by
// a positive distance, which no infinitely small motion closes: the exact
// test would say so too. Anything near, a face seen edge on along the
// axis, and numbers too small or not finite are left to the exact test.
bool lineClearlyMisses(const Vector& p, int axis, const Vector& a, const Vector& b, const Vector& c) {
  const int i = axis == 2 ? 0 : axis + 1, j = axis == 0 ? 2 : axis - 1;
  auto coordinates = [&](const Vector& q) {
    const double at[3] = {q.x, q.y, q.z};
    return std::array<double, 2>{at[i], at[j]};
  };
  const std::array<double, 2> corners[3] = {coordinates(a), coordinates(b), coordinates(c)};
  const std::array<double, 2> at = coordinates(p);
  // The orientation of q against the edge from u to w, and its bound;
  // false where the bound is below what the products' rounding near the
  // smallest numbers could reach.
  auto orientation = [](const std::array<double, 2>& u, const std::array<double, 2>& w,
                        const std::array<double, 2>& q, double* value) {
    const double left = (u[0] - q[0]) * (w[1] - q[1]), right = (u[1] - q[1]) * (w[0] - q[0]);
    *value = left - right;
    const double bound = 1e-15 * (std::fabs(left) + std::fabs(right));
    if (!(bound > 1e-290)) return 0;
    return *value > bound ? 1 : (*value < -bound ? -1 : 0);
  };
  for (int k = 0; k < 3; ++k) {
    const auto& u = corners[k];
    const auto& w = corners[k == 2 ? 0 : k + 1];
    const auto& third = corners[k == 0 ? 2 : k - 1];
    double value = 0;
    const int inside = orientation(u, w, third, &value);
    if (inside != 0 && orientation(u, w, at, &value) == -inside) return true;
  }
  return false;
}

// The faces of the first solid that no cut reaches: those that lie apart
// from the second solid's box (that of its points, and its own as read)
// grown by `margin`, by their boxes or by apartFromBox (the long faces of a
// fan across a wall's face, from its far corner to each hole). No edge of
// such a face crosses a face of the second solid, nor an edge of the second
// solid the face (a positive gap, which no infinitely small motion closes),
// so the face is never cut and none of its edges has a crossing; its
// corners lie outside the second solid's box, where the second solid's
// winding number is 0, so it is kept as it is, `first` times. Its edges are
// not read: a cut into a large solid (a window into a long wall) reads
// about the faces it reaches.
// The same pass lists, for the winding counts of the second solid (one per
// connected part, from its lowest-numbered point: see windings), the faces
// their rays may meet (see Mesh::listed): a ray leaves the second solid's
// box, so it can meet faces passed through; those whose boxes meet one are
// listed with the faces not passed through. Past a few dozen rays the whole
// solid is searched instead.
void markFacesApart(Arrangement& r, double margin, bool allFinite) {
  Mesh& m = r.mesh[0];
  m.apart.assign(m.faces.size(), 0);
  Bounds reach = r.mesh[1].bounds;
  for (uint32_t v = r.secondFirst; v < r.secondEnd; ++v) kwGrowBounds(&reach, &r.points[v]);
  reach.minimum = Vector{reach.minimum.x - margin, reach.minimum.y - margin, reach.minimum.z - margin, 1};
  reach.maximum = Vector{reach.maximum.x + margin, reach.maximum.y + margin, reach.maximum.z + margin, 1};
  if (!(reach.minimum.x <= reach.maximum.x && reach.minimum.y <= reach.maximum.y &&
        reach.minimum.z <= reach.maximum.z))
    return;
  // The points the winding counts of the second solid start from: the
  // lowest-numbered point of each part its faces join (each part's first
  // point is the root of its tree, kept the lowest as parts are joined).
  const uint32_t count = r.secondEnd - r.secondFirst;
  constexpr uint32_t kUnused = UINT32_MAX;
  thread_local std::vector<uint32_t> part;
  part.assign(count, kUnused);
  auto root = [&](uint32_t v) {
    while (part[v] != v) v = part[v] = part[part[v]];
    return v;
  };
  for (const auto& face : r.mesh[1].faces) {
    for (uint32_t c : face)
      if (part[c - r.secondFirst] == kUnused) part[c - r.secondFirst] = c - r.secondFirst;
    for (int i = 1; i < 3; ++i) {
      const uint32_t a = root(face[0] - r.secondFirst), b = root(face[i] - r.secondFirst);
      if (a != b) part[std::max(a, b)] = std::min(a, b);
    }
  }
  // Their rays within the first's box, and the box of them all.
  constexpr size_t kListedRays = 64;
  thread_local std::vector<Bounds> rays;
  rays.clear();
  Bounds allRays{};
  for (uint32_t v = r.secondFirst; v < r.secondEnd && rays.size() <= kListedRays && !m.faces.empty(); ++v) {
    if (part[v - r.secondFirst] != v - r.secondFirst) continue;
    Vector far;
    Bounds along;
    if (!windingRay(r.points[v], m.bounds, &far, &along)) continue;
    if (rays.empty()) allRays = along;
    kwUnionBounds(&allRays, &allRays, &along);
    rays.push_back(along);
  }
  kwLetGoIfLarge(part);
  m.searchListed = !rays.empty() && rays.size() <= kListedRays;
  // With every coordinate a finite number, a face's box is that of its
  // corners, and it misses a box (as kwBoundsIntersect asks) where all three
  // corners lie beyond the same side of it: most faces of a large solid are
  // passed on a few compares, their boxes not made.
  struct Beyond {
    double above[3], below[3];
    explicit Beyond(const Bounds& b)
        : above{b.maximum.x + kwEpsilon, b.maximum.y + kwEpsilon, b.maximum.z + kwEpsilon},
          below{b.minimum.x - kwEpsilon, b.minimum.y - kwEpsilon, b.minimum.z - kwEpsilon} {}
  };
  const Beyond beyondReach(reach), beyondRays(allRays);
  const CentredBox reachAround(reach);
  // The arrays read by address: a mark written is a byte, which the
  // compiler must otherwise take to change any of them.
  const std::array<uint32_t, 3>* const faces = m.faces.data();
  uint8_t* const apart = m.apart.data();
  const uint32_t faceCount = static_cast<uint32_t>(m.faces.size());
  const bool listing = m.searchListed;
  // The sides of the reach (bits 0-7) and, where rays are listed, of the
  // rays' box (bits 8-15) each point lies beyond, worked out once per point
  // rather than once per face about it (a point is a corner of about six):
  // a face lies beyond a side where its three corners all do.
  thread_local std::vector<uint16_t> sides;
  if (allFinite) {
    sides.resize(r.secondFirst);
    const Vector* const at = r.points.data();
    uint16_t* const side = sides.data();
#if defined(__SSE2__)
    // Two coordinates at a time, x and y, then z and w; the w lane is
    // compared with infinities, beyond no side, and so are all lanes of the
    // rays' box where no rays are listed.
    static_assert(sizeof(Vector) == 4 * sizeof(double), "a point's coordinates in a row");
    const double inf = HUGE_VAL;
    const __m128d reachAboveXY = _mm_setr_pd(beyondReach.above[0], beyondReach.above[1]),
                  reachBelowXY = _mm_setr_pd(beyondReach.below[0], beyondReach.below[1]),
                  reachAboveZ = _mm_setr_pd(beyondReach.above[2], inf),
                  reachBelowZ = _mm_setr_pd(beyondReach.below[2], -inf),
                  raysAboveXY = listing ? _mm_setr_pd(beyondRays.above[0], beyondRays.above[1]) : _mm_set1_pd(inf),
                  raysBelowXY = listing ? _mm_setr_pd(beyondRays.below[0], beyondRays.below[1]) : _mm_set1_pd(-inf),
                  raysAboveZ = listing ? _mm_setr_pd(beyondRays.above[2], inf) : _mm_set1_pd(inf),
                  raysBelowZ = listing ? _mm_setr_pd(beyondRays.below[2], -inf) : _mm_set1_pd(-inf);
    for (uint32_t v = 0; v < r.secondFirst; ++v) {
      const double* const coordinates = &at[v].x;
      const __m128d xy = _mm_loadu_pd(coordinates), zw = _mm_loadu_pd(coordinates + 2);
      const int reachBits = _mm_movemask_pd(_mm_cmpgt_pd(xy, reachAboveXY)) |
                            _mm_movemask_pd(_mm_cmplt_pd(xy, reachBelowXY)) << 2 |
                            _mm_movemask_pd(_mm_cmpgt_pd(zw, reachAboveZ)) << 4 |
                            _mm_movemask_pd(_mm_cmplt_pd(zw, reachBelowZ)) << 6;
      const int rayBits = _mm_movemask_pd(_mm_cmpgt_pd(xy, raysAboveXY)) |
                          _mm_movemask_pd(_mm_cmplt_pd(xy, raysBelowXY)) << 2 |
                          _mm_movemask_pd(_mm_cmpgt_pd(zw, raysAboveZ)) << 4 |
                          _mm_movemask_pd(_mm_cmplt_pd(zw, raysBelowZ)) << 6;
      side[v] = static_cast<uint16_t>(reachBits | rayBits << 8);
    }
#else
    // The sides of the box p lies beyond, one bit each.
    auto beyondSides = [](const Vector& p, const Beyond& b) {
      const unsigned x = static_cast<unsigned>(p.x > b.above[0]) | static_cast<unsigned>(p.x < b.below[0]) << 1;
      const unsigned y = static_cast<unsigned>(p.y > b.above[1]) | static_cast<unsigned>(p.y < b.below[1]) << 1;
      const unsigned z = static_cast<unsigned>(p.z > b.above[2]) | static_cast<unsigned>(p.z < b.below[2]) << 1;
      return static_cast<uint16_t>(x | y << 2 | z << 4);
    };
    for (uint32_t v = 0; v < r.secondFirst; ++v) {
      side[v] = beyondSides(at[v], beyondReach);
      if (listing) side[v] |= static_cast<uint16_t>(beyondSides(at[v], beyondRays) << 8);
    }
#endif
  }
  const uint16_t* const side = sides.data();
  for (uint32_t f = 0; f < faceCount; ++f) {
    if (allFinite) {
      const auto& c = faces[f];
      const unsigned shared = side[c[0]] & side[c[1]] & side[c[2]];
      const bool passes = (shared & 0xFFu) != 0 || apartFromBox(r.points, c, reachAround);
      apart[f] = passes;
      if (!listing || (passes && (shared >> 8) != 0)) continue;
    }
    const Bounds box = m.faceBox(f);
    if (!allFinite) {
      const bool finite = std::isfinite(box.minimum.x + box.minimum.y + box.minimum.z + box.maximum.x +
                                        box.maximum.y + box.maximum.z);
      m.apart[f] = finite && (!kwBoundsIntersect(&box, &reach) || apartFromBox(r.points, m.faces[f], reachAround));
    }
    if (!m.searchListed) continue;
    bool searched = !m.apart[f];
    if (!searched && kwBoundsIntersect(&box, &allRays))
      for (const Bounds& ray : rays)
        if (kwBoundsIntersect(&box, &ray)) {
          searched = true;
          break;
        }
    if (searched) {
      m.listed.push_back(f);
      m.listedBoxes.push_back(box);
    }
  }
  kwLetGoIfLarge(sides);
}

// Reads both solids into the arrangement (their points first, the first
// solid's then the second's), marks the first solid's faces that no cut
// reaches (apart from the second's box grown by `units` units of the
// operands' largest coordinate, which is returned), reads the edges and
// sets the second solid's motion.
template <class First>
double readSolids(Arrangement& r, const First& a, const Solid* b, int grow, double units) {
  readFaces(a, 0, r.points, r.mesh[0]);
  r.secondFirst = static_cast<uint32_t>(r.points.size());
  readFaces(b, r.secondFirst, r.points, r.mesh[1]);
  r.secondEnd = static_cast<uint32_t>(r.points.size());
  // The largest coordinate, one that is not a number left out (as
  // std::max leaves it), and whether any is not a number (a sum of a
  // point's coordinates is not one where a coordinate is not, or where
  // two are infinities, and then the scale is not finite): compares and
  // sums, without branches.
  double scale = 0;
  bool notNumbers = false;
  for (const Vector& v : r.points) {
    const double x = std::fabs(v.x), y = std::fabs(v.y), z = std::fabs(v.z);
    scale = scale < x ? x : scale;
    scale = scale < y ? y : scale;
    scale = scale < z ? z : scale;
    notNumbers |= std::isnan(v.x + v.y + v.z);
  }
  if (std::isfinite(scale)) markFacesApart(r, units * DBL_EPSILON * scale, !notNumbers);
  readEdges(r.mesh[0], r.points);
  readEdges(r.mesh[1], r.points);
  setDirections(r, grow);
  return scale;
}

// Where the two solids' faces lie on each other but for the rounding of
// their positions (a window flush with a wall's faces, both turned alike),
// exact signs on the rounded positions find one face a rounding inside the
// other, and the two would be kept as a film. Where they lie exactly on
// each other the infinitely small motion of the second solid decides, and
// the signs mostly end in the filters in doubles. So the faces are first
// cut on the positions as read, noting each face of the second solid whose
// corners each lie within the motion below of the plane of a parallel face
// of the first solid, near that face, and not all exactly on such planes
// (see noteNearPlanes). Where any is noted, the vertices of the noted
// faces are moved by kMotionUnits units of the operands' largest
// coordinate along the faces' normals, outwards (grown) or inwards
// (shrunk), so that each noted face lies beyond the faces it nearly lay on
// as it does by the infinitely small motion where faces lie exactly on
// each other (see moveNearFaces), and the faces are cut again, every sign
// decided on those positions (and, for what they leave undecided, with
// the infinitely small motion as well). Every question about a vertex is
// asked of one set of positions, so the signs agree with one another. The
// crossings are positioned from the vertices as read (points within the
// tolerance of stage 6 of one another become one, and the motion is within
// it), as is the rest of the operation.
constexpr double kMotionUnits = kSimplifyUnits;

// Where point p lies against the plane of the face (corners `face`, rough
// plane `plane` whose normal is `length` long), if within r.nearReach of
// the face's box: kNearOff where it lies off the plane by no more than
// r.nearReach, else kOnX, kOnY or kOnZ where it lies exactly on it and the
// plane is square to that axis, kOnSlope where it lies exactly on it and
// the plane is not; 0 otherwise.
constexpr uint8_t kNearOff = 1, kOnX = 2, kOnY = 4, kOnZ = 8, kOnSlope = 16;
constexpr double kParallel = 1e-6;
// Whether two unit vectors are parallel (either way).
bool parallelUnit(const double* a, const double* b) {
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) <= kParallel;
}
uint8_t nearPlane(const Arrangement& r, const RoughPlane& plane, double length, const Bounds& box,
                  const std::array<uint32_t, 3>& face, uint32_t p) {
  const Vector& at = r.points[p];
  const double reach = r.nearReach;
  if (at.x < box.minimum.x - reach || at.x > box.maximum.x + reach || at.y < box.minimum.y - reach ||
      at.y > box.maximum.y + reach || at.z < box.minimum.z - reach || at.z > box.maximum.z + reach)
    return 0;
  const double wx = at.x - plane.origin.x, wy = at.y - plane.origin.y, wz = at.z - plane.origin.z;
  const double value = wx * plane.normal[0] + wy * plane.normal[1] + wz * plane.normal[2];
  const double bound = 1.6e-15 * (std::fabs(wx) * plane.weight[0] + std::fabs(wy) * plane.weight[1] +
                                  std::fabs(wz) * plane.weight[2]);
  if (!(std::fabs(value) <= reach * length + bound)) return 0;
  // A plane square to an axis has its corners' coordinate along it alike:
  // the point lies on it when its own is that too.
  const Vector& a = r.points[face[0]];
  const Vector& b = r.points[face[1]];
  const Vector& c = r.points[face[2]];
  if (a.x == b.x && b.x == c.x) return at.x == a.x ? kOnX : kNearOff;
  if (a.y == b.y && b.y == c.y) return at.y == a.y ? kOnY : kNearOff;
  if (a.z == b.z && b.z == c.z) return at.z == a.z ? kOnZ : kNearOff;
  return kwOrient3d(&a, &b, &c, &at) != 0 ? kNearOff : kOnSlope;
}

// A face's rough plane with the length of its normal, the face's box, and
// the axis its plane is square to (-1 for none).
struct NearPlane {
  RoughPlane plane;
  double length;
  Bounds box;
  int axis;
};
NearPlane nearPlaneOf(const Arrangement& r, const RoughPlane& plane, int xs, uint32_t f) {
  const double* n = plane.normal;
  const auto& face = r.mesh[xs].faces[f];
  const Vector& a = r.points[face[0]];
  const Vector& b = r.points[face[1]];
  const Vector& c = r.points[face[2]];
  const int axis = a.x == b.x && b.x == c.x ? 0 : a.y == b.y && b.y == c.y ? 1 : a.z == b.z && b.z == c.z ? 2 : -1;
  return {plane, std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), r.mesh[xs].faceBox(f), axis};
}

// Notes, for face f of the first solid and face g of the second: where
// the two faces are parallel, in r.nearFace, the corners of g (bits 0 .. 2)
// that lie near f and within the motion of its plane, with bit 3 where one
// of them lies off it; in r.nearOn, for each corner of g, whether it lies
// exactly on f's plane where that is square to an axis (kOnX .. kOnZ).
void noteNearPlanes(Arrangement& r, uint32_t f, const NearPlane& own, uint32_t g, const NearPlane& other) {
  const auto& a = r.mesh[0].faces[f];
  const auto& b = r.mesh[1].faces[g];
  // Faces square to different axes are not parallel; faces square to one
  // axis are (their corners' coordinates along it alike).
  bool parallel = own.axis >= 0 && own.axis == other.axis;
  if (!parallel && (own.axis < 0 || other.axis < 0)) {
    const double* n = own.plane.normal;
    const double* m = other.plane.normal;
    const double c[3] = {n[1] * m[2] - n[2] * m[1], n[2] * m[0] - n[0] * m[2], n[0] * m[1] - n[1] * m[0]};
    const double bound = kParallel * own.length * other.length;
    parallel = own.length > 0 && other.length > 0 && c[0] * c[0] + c[1] * c[1] + c[2] * c[2] <= bound * bound;
  }
  if (parallel && own.axis < 0) {
    for (int i = 0; i < 3; ++i) {
      const uint8_t near = nearPlane(r, own.plane, own.length, own.box, a, b[i]);
      if (near) r.nearFace[g] |= static_cast<uint8_t>((1 << i) | (near == kNearOff ? 8 : 0));
    }
    return;
  }
  // Only a plane square to an axis can hold a corner exactly; a corner lies
  // off it by the difference of their coordinates along the axis.
  if (own.axis < 0) return;
  const double reach = r.nearReach;
  const Bounds& box = own.box;
  const Vector& on = r.points[a[0]];
  const int axis = own.axis;
  const double level = axis == 0 ? on.x : axis == 1 ? on.y : on.z;
  for (int i = 0; i < 3; ++i) {
    const Vector& at = r.points[b[i]];
    const double off = (axis == 0 ? at.x : axis == 1 ? at.y : at.z) - level;
    if (!(std::fabs(off) <= reach)) continue;
    if (at.x < box.minimum.x - reach || at.x > box.maximum.x + reach || at.y < box.minimum.y - reach ||
        at.y > box.maximum.y + reach || at.z < box.minimum.z - reach || at.z > box.maximum.z + reach)
      continue;
    if (parallel)
      r.nearFace[g] |= static_cast<uint8_t>((1 << i) | (off != 0 ? 8 : 0));
    else if (off == 0)
      r.nearOn[b[i] - r.secondFirst] |= static_cast<uint8_t>(kOnX << axis);
  }
}

// Moves the vertices of the second solid's faces noted near a parallel face
// of the first (all three corners, one off its plane: see noteNearPlanes)
// by kMotionUnits units of `scale` along each such face's unit normal,
// outwards (grow 1) or inwards (-1), into `moved` (the points as read, but
// for those), and decides every sign there from now on. A vertex exactly on
// a plane of the first solid's that is square to an axis keeps its
// coordinate along it (it stays exactly on it, where the infinitely small
// motion decides as it does without this). A connected part of the second
// solid moves whole or not at all: nothing of it moves where at least half
// of the vertices that would move lie near vertices of the first solid
// (within kStayNear of the second solid's size: a copy turned by a hair,
// solids placed alike, lying on the first solid vertex for vertex): there
// the infinitely small motion decides, as it does without this, which of
// two near points is inside the other solid, and moving one of them by the
// rounding would part points that stage 6 makes one. A part that meets the
// first solid's vertices at a few of its own (a window a double past an
// opening) moves. False where nothing moves.
bool moveNearFaces(Arrangement& r, double scale, int grow, std::vector<Vector>& moved) {
  const double reach = kMotionUnits * DBL_EPSILON * scale;
  if (!(reach > 0) || !std::isfinite(reach)) return false;
  const uint32_t count = r.secondEnd - r.secondFirst;
  Mesh& second = r.mesh[1];
  // The motion of each vertex, in units of reach.
  thread_local std::vector<Vector> motion;
  LargeBuffers motionBuffer(motion);
  motion.clear();
  for (uint32_t g = 0; g < second.faces.size(); ++g) {
    if (r.nearFace[g] != 15) continue;
    if (motion.empty()) motion.assign(count, Vector{0, 0, 0, 0});
    const auto& face = second.faces[g];
    Vector ab, ac, n;
    kwSubtractVectors(&ab, &r.points[face[1]], &r.points[face[0]]);
    kwSubtractVectors(&ac, &r.points[face[2]], &r.points[face[0]]);
    kwCrossVectors(&n, &ab, &ac);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(length > 0) || !std::isfinite(length)) continue;
    const double u[3] = {n.x / length, n.y / length, n.z / length};
    const double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (uint32_t k : face) {
      Vector& d = motion[k - r.secondFirst];
      d.x += grow * u[0];
      d.y += grow * u[1];
      d.z += grow * u[2];
      // w: 1, plus the planes the vertex lies exactly on that this face
      // moves across (kOnX .. kOnZ), which it may leave.
      int across = static_cast<int>(d.w) | 1;
      for (int axis = 0; axis < 3; ++axis)
        if (parallelUnit(axes[axis], u)) across |= kOnX << axis;
      d.w = across;
    }
  }
  if (motion.empty()) return false;
  thread_local std::vector<uint32_t> part;
  LargeBuffers partBuffer(part);
  part.resize(count);
  for (uint32_t v = 0; v < count; ++v) part[v] = v;
  auto root = [&](uint32_t v) {
    while (part[v] != v) v = part[v] = part[part[v]];
    return v;
  };
  for (const auto& face : second.faces)
    for (int i = 1; i < 3; ++i) {
      const uint32_t x = root(face[0] - r.secondFirst), y = root(face[i] - r.secondFirst);
      if (x != y) part[std::max(x, y)] = std::min(x, y);
    }
  // Per part, by its root: 1 where it stays (below).
  thread_local std::vector<uint8_t> stays;
  LargeBuffers staysBuffer(stays);
  stays.assign(count, 0);
  constexpr double kStayNear = 1e-5;
  const Bounds box = second.bounds;
  const double near = kStayNear * std::max({box.maximum.x - box.minimum.x, box.maximum.y - box.minimum.y,
                                            box.maximum.z - box.minimum.z});
  // The first solid's vertices the cut may reach, by x.
  thread_local std::vector<Vector> firstNear;
  LargeBuffers nearBuffer(firstNear);
  firstNear.clear();
  const Mesh& first = r.mesh[0];
  for (uint32_t f = 0; f < first.faces.size(); ++f)
    if (!first.isApart(f))
      for (uint32_t k : first.faces[f]) firstNear.push_back(r.points[k]);
  std::sort(firstNear.begin(), firstNear.end(), [](const Vector& a, const Vector& b) { return a.x < b.x; });
  auto nearFirst = [&](const Vector& p) {
    auto at = std::lower_bound(firstNear.begin(), firstNear.end(), p.x - near,
                               [](const Vector& a, double x) { return a.x < x; });
    for (; at != firstNear.end() && at->x <= p.x + near; ++at)
      if (std::fabs(at->y - p.y) <= near && std::fabs(at->z - p.z) <= near) return true;
    return false;
  };
  // Per part, by its root: the vertices that would move, and those of them
  // near a vertex of the first solid.
  thread_local std::vector<uint32_t> moving, nearVertex;
  LargeBuffers countBuffers(moving, nearVertex);
  moving.assign(count, 0);
  nearVertex.assign(count, 0);
  for (uint32_t v = 0; v < count; ++v)
    if (motion[v].w != 0) {
      ++moving[root(v)];
      if (nearFirst(r.points[r.secondFirst + v])) ++nearVertex[root(v)];
    }
  for (uint32_t v = 0; v < count; ++v)
    if (moving[v] > 0 && 2 * nearVertex[v] >= moving[v]) stays[v] = 1;
  bool any = false;
  for (uint32_t v = 0; v < count && !any; ++v) any = motion[v].w != 0 && !stays[root(v)];
  if (!any) return false;
  moved.assign(r.points.begin(), r.points.begin() + r.secondEnd);
  for (uint32_t v = 0; v < count; ++v) {
    if (motion[v].w == 0 || stays[root(v)]) continue;
    const Vector& d = motion[v];
    const uint8_t on = r.nearOn[v] & ~static_cast<int>(d.w);
    Vector& p = moved[r.secondFirst + v];
    if (!(on & kOnX)) p.x += reach * d.x;
    if (!(on & kOnY)) p.y += reach * d.y;
    if (!(on & kOnZ)) p.z += reach * d.z;
    kwGrowBounds(&second.bounds, &p);
  }
  // The second solid's faces are searched by their moved boxes.
  second.points = &moved;
  second.tree.release();
  second.treeBuilt = false;
  second.searches = 0;
  r.decidedOn = &moved;
  return true;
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
  const std::vector<Vector>& points = *r.decidedOn;
  r.edgeDone.assign(first.edges.size(), 0);
  if (!kwBoundsIntersect(&first.bounds, &second.bounds)) return;
  thread_local std::vector<uint32_t> candidates;
  thread_local std::vector<RoughPlane> planes;
  thread_local std::vector<uint8_t> planeMade;
  LargeBuffers buffers(planes, planeMade);
  thread_local std::vector<NearPlane> nearPlanes;
  LargeBuffers nearBuffers(nearPlanes);
  planes.resize(second.faces.size());
  planeMade.assign(second.faces.size(), 0);
  const CentredBox secondAround(second.bounds);
  if (r.noteNear) nearPlanes.resize(second.faces.size());
  for (uint32_t f = 0; f < first.faces.size(); ++f) {
    if (first.isApart(f)) continue;
    const Bounds faceBox = first.faceBox(f);
    if (!kwBoundsIntersect(&faceBox, &second.bounds) || apartFromBox(points, first.faces[f], secondAround))
      continue;
    const RoughPlane own = roughPlaneOf(points, first.faces[f]);
    candidates.clear();
    r.mesh[1].facesMeeting(&faceBox, candidates, &own);
    if (r.crossings.size() > Arrangement::kKeptDecisions) r.crossings.clear();
    if (r.sides.size() > Arrangement::kKeptDecisions) r.sides.clear();
    const NearPlane ownNear = r.noteNear ? nearPlaneOf(r, own, 0, f) : NearPlane{};
    for (uint32_t g : candidates) {
      auto planeOf = [&] {
        if (!planeMade[g]) {
          planes[g] = roughPlaneOf(points, second.faces[g]);
          if (r.noteNear) nearPlanes[g] = nearPlaneOf(r, planes[g], 1, g);
          planeMade[g] = 1;
        }
      };
      if (r.noteNear) {
        planeOf();
        noteNearPlanes(r, f, ownNear, g, nearPlanes[g]);
      }
      if (allOnOneSide(own, points, second.faces[g])) continue;
      planeOf();
      if (allOnOneSide(planes[g], points, first.faces[f])) continue;
      if (allOutsideAnEdge(own, points, first.faces[f], second.faces[g])) continue;
      if (allOutsideAnEdge(planes[g], points, second.faces[g], first.faces[f])) continue;
      r.pairFaces(f, g);
    }
    for (uint32_t e : first.faceEdges[f]) r.edgeDone[e] = 1;
  }
}

// Forgets every crossing and segment that cutFaces made, so that the faces
// can be cut again on other positions.
void forgetCuts(Arrangement& r) {
  r.points.resize(r.secondEnd);
  for (int xs = 0; xs < 2; ++xs) {
    Mesh& m = r.mesh[xs];
    m.edgePoints.reset(m.edges.size());
    m.segments.reset(m.faces.size());
  }
  r.crossings.clear();
  r.sides.clear();
  r.unpaired = 0;
  r.roundedOntoVertex.clear();
  r.atEnds.clear();
  r.atCorners.clear();
  r.onEdges.clear();
}

// The crossings whose rounded position is that of a vertex in `entering`
// (see crossesAtVertex) while neither an end of their edge nor a corner of
// their face is that vertex, and which exactly lie elsewhere (off the
// face's plane or off the edge's line there): an edge passing a rounding
// from the vertex. Like the crossings rounded onto an operand vertex of
// their own edge or face, they tell of nothing at that very position, so
// they are added to `roundedOntoVertex`. Asked only where such a vertex
// was found: one pass over the crossings listed on the edges.
[[gnu::cold]] void roundedOntoEntering(Arrangement& r, std::vector<uint32_t>& entering) {
  const std::vector<Vector>& points = r.points;
  std::sort(entering.begin(), entering.end());
  entering.erase(std::unique(entering.begin(), entering.end()), entering.end());
  using Key = std::tuple<double, double, double>;
  thread_local std::vector<Key> at;
  at.clear();
  for (const uint32_t v : entering) at.emplace_back(points[v].x + 0.0, points[v].y + 0.0, points[v].z + 0.0);
  std::sort(at.begin(), at.end());
  for (int xs = 0; xs < 2; ++xs) {
    Mesh& m = r.mesh[xs];
    const Mesh& other = r.mesh[1 - xs];
    for (uint32_t e = 0; e < m.edges.size(); ++e) {
      const std::vector<Mesh::EdgePoint>* list = m.edgePoints.find(e);
      if (!list) continue;
      for (const Mesh::EdgePoint& p : *list) {
        const Vector& q = points[p.point];
        if (!std::binary_search(at.begin(), at.end(), Key{q.x + 0.0, q.y + 0.0, q.z + 0.0})) continue;
        const auto& face = other.faces[p.face];
        if (kwOrient3d(&points[face[0]], &points[face[1]], &points[face[2]], &q) != 0 ||
            !kwPointsInLine(&points[m.edges[e][0]], &points[m.edges[e][1]], &q))
          r.roundedOntoVertex.push_back(p.point);
      }
    }
  }
}

// The crossings the snap made one with an operand vertex at its very
// position (the rounded crossing took that position) while exactly they lie
// elsewhere: off the plane of their face or off the line of their edge
// there. atVertex asks this of the ends of a crossing's edge and the
// corners of its face; where the vertex is neither (an edge of a
// hair-turned copy crossing, at a hair's angle, a face of the first solid
// beside the vertex), the rounding alone put the crossing there, and it
// tells of nothing of the other solid at that very position. Such
// crossings are added to `roundedOntoVertex`, so a fan the snap pinched
// there is parted as for a crossing rounded onto a vertex of its own edge
// or face. One pass over the crossings listed on the edges, asked only
// where such a crossing was found (`onto`, ascending).
[[gnu::cold, gnu::noinline]] void roundedOntoOtherVertices(Arrangement& r, const std::vector<uint32_t>& samePoint,
                                                           const std::vector<uint32_t>& onto) {
  const std::vector<Vector>& points = r.points;
  for (int xs = 0; xs < 2; ++xs) {
    const Mesh& m = r.mesh[xs];
    const Mesh& other = r.mesh[1 - xs];
    for (uint32_t e = 0; e < m.edges.size(); ++e)
      for (const Mesh::EdgePoint& p : m.edgePoints[e]) {
        if (!std::binary_search(onto.begin(), onto.end(), p.point)) continue;
        const Vector& vertex = points[samePoint[p.point]];
        const auto& face = other.faces[p.face];
        if (kwOrient3d(&points[face[0]], &points[face[1]], &points[face[2]], &vertex) != 0 ||
            !kwPointsInLine(&points[m.edges[e][0]], &points[m.edges[e][1]], &vertex))
          r.roundedOntoVertex.push_back(p.point);
      }
  }
  std::sort(r.roundedOntoVertex.begin(), r.roundedOntoVertex.end());
  r.roundedOntoVertex.erase(std::unique(r.roundedOntoVertex.begin(), r.roundedOntoVertex.end()),
                            r.roundedOntoVertex.end());
}

// The made points (from `firstMade` on) that the snap made one with an
// operand vertex at its very position, not yet in `roundedOntoVertex`
// (ascending): each is asked whether exactly it lies there (see
// roundedOntoOtherVertices).
[[gnu::noinline]] void noteRoundedOntoOtherVertices(Arrangement& r, const std::vector<uint32_t>& samePoint,
                                                    uint32_t firstMade) {
  thread_local std::vector<uint32_t> onto;
  LargeBuffers<uint32_t> ontoBuffer(onto);
  onto.clear();
  const std::vector<Vector>& points = r.points;
  for (uint32_t v = firstMade; v < samePoint.size(); ++v)
    if (samePoint[v] < firstMade && kwSamePosition(points[v], points[samePoint[v]]) &&
        !std::binary_search(r.roundedOntoVertex.begin(), r.roundedOntoVertex.end(), v))
      onto.push_back(v);
  if (!onto.empty()) roundedOntoOtherVertices(r, samePoint, onto);
}

// The crossings at a vertex in `entering` (sorted; see crossesAtVertex)
// with the other faces of the other solid that hold the vertex strictly
// inside: two faces of a closed solid that both hold one point strictly
// inside lie back to back in one plane (a part of the solid flat in
// doubles, a sliver of a hair turn rounded flat), so the edges that enter
// the solid through one face leave it through the other at the same
// point. Those crossings are of the same crossing of the surfaces, even
// where no neighbour of the vertex lies on the second face's inner side,
// and are added to `roundedOntoVertex` with the first: left out, they told
// of operands touching at the vertex and kept the fans pinched there.
[[gnu::cold, gnu::noinline]] void otherFacesAtEntering(Arrangement& r, const std::vector<uint32_t>& entering) {
  for (const auto& a : r.atEnds)
    if (std::binary_search(entering.begin(), entering.end(), a.vertex)) r.roundedOntoVertex.push_back(a.point);
}

// The crossings in `atEnds` at `level` whose vertex has no neighbour
// strictly on the inner side of the face crossed (its neighbours on the
// outer side or in the plane): the solid of the vertex still enters the
// other there where its cone at the vertex holds the inner side. The cone's
// surface lies on the outer side or in the plane, so near the vertex it
// holds either all of the inner side or none of it (a face of the solid a
// rounding off the other's face with the solid behind it, as where a copy
// turned by a hair about an upright axis lifts a face's corners off its
// plane by a rounding and leaves one on it; or a corner of the solid set
// on the face, which only touches). Seen along the face's normal the link
// of the vertex is one simple curve, run one way round in the first case
// and the other in the second, so the sum of the area vectors of the faces
// about the vertex points along the face's outward normal in the first
// case and against it in the second. That sign is read in doubles where it
// stands clear of the rounding of the sum; elsewhere the vertex is taken
// as a touch. The crossings of a vertex that enters are added to
// `roundedOntoVertex` and the vertex to `entering`, as for a neighbour
// strictly inside. Asked only where such a crossing was found: one pass
// over the faces of the solid of those vertices.
[[gnu::cold, gnu::noinline]] void conesHoldingTheInnerSide(Arrangement& r, const std::vector<uint32_t>& level,
                                                           std::vector<uint32_t>& entering) {
  const std::vector<Vector>& points = r.points;
  std::vector<uint32_t> asked[2];
  for (const uint32_t i : level) asked[r.atEnds[i].xs].push_back(r.atEnds[i].vertex);
  std::vector<std::pair<uint32_t, uint32_t>> faces[2];  // vertex, face
  for (int xs = 0; xs < 2; ++xs) {
    auto& v = asked[xs];
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    const Mesh& m = r.mesh[xs];
    for (uint32_t f = 0; f < m.faces.size(); ++f)
      for (const uint32_t c : m.faces[f])
        if (std::binary_search(v.begin(), v.end(), c)) faces[xs].emplace_back(c, f);
    std::sort(faces[xs].begin(), faces[xs].end());
  }
  for (const uint32_t i : level) {
    const auto& a = r.atEnds[i];
    const Vector& at = points[a.vertex];
    Vector sum{0, 0, 0, 0};
    double size = 0;
    for (auto f = std::lower_bound(faces[a.xs].begin(), faces[a.xs].end(), std::pair{a.vertex, uint32_t{0}});
         f != faces[a.xs].end() && f->first == a.vertex; ++f) {
      const auto& t = r.mesh[a.xs].faces[f->second];
      const int k = t[0] == a.vertex ? 0 : (t[1] == a.vertex ? 1 : 2);
      Vector p, q, n;
      kwSubtractVectors(&p, &points[t[(k + 1) % 3]], &at);
      kwSubtractVectors(&q, &points[t[(k + 2) % 3]], &at);
      kwCrossVectors(&n, &p, &q);
      kwAddVectors(&sum, &sum, &n);
      size += kwVectorLength(&n);
    }
    const auto& g = r.mesh[1 - a.xs].faces[a.face];
    Vector ab, ac, normal;
    kwSubtractVectors(&ab, &points[g[1]], &points[g[0]]);
    kwSubtractVectors(&ac, &points[g[2]], &points[g[0]]);
    kwCrossVectors(&normal, &ab, &ac);
    // Each term's rounding is a few units of its size; a millionth of the
    // sum of sizes is far beyond it.
    if (!(kwDotVectors(&sum, &normal) > 1e-6 * size * kwVectorLength(&normal))) continue;
    r.roundedOntoVertex.push_back(a.point);
    entering.push_back(a.vertex);
  }
}

// A vertex of one solid lying exactly inside a face of the other, its
// edges crossing that face only by the motion of stage 1, where some
// neighbour of the vertex lies strictly on the inner side of the face's
// plane (the others on either side or in the plane): the solid of the
// vertex enters the other there, the two do not just touch (a corner of one
// solid set on a face of the other, its neighbours above the face or in
// it), and the exact result passes through the vertex in one sheet. Such
// crossings are added to `roundedOntoVertex`: a snap of them onto the
// vertex that pinches the result is the operation's, as for crossings the
// rounding put there. So are the crossings of other edges and faces that
// the rounding put at the vertex's very position (see roundedOntoEntering).
void crossesAtVertex(Arrangement& r) {
  if (r.atEnds.empty()) return;
  const std::vector<Vector>& points = r.points;
  thread_local std::vector<std::pair<uint32_t, uint32_t>> neighbours;  // vertex, neighbour
  thread_local std::vector<uint32_t> asked;
  LargeBuffers<std::pair<uint32_t, uint32_t>> neighboursBuffer(neighbours);
  LargeBuffers<uint32_t> askedBuffer(asked);
  thread_local std::vector<uint32_t> entering;
  neighbours.clear();
  asked.clear();
  entering.clear();
  for (const auto& a : r.atEnds) asked.push_back(a.vertex);
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  // The neighbours of those vertices, from one walk over the edges of each
  // solid that has one.
  for (int xs = 0; xs < 2; ++xs) {
    const auto ofSolid = [&](const Arrangement::AtEnd& a) { return a.xs == xs; };
    if (std::none_of(r.atEnds.begin(), r.atEnds.end(), ofSolid)) continue;
    for (const auto& e : r.mesh[xs].edges)
      for (int k = 0; k < 2; ++k)
        if (std::binary_search(asked.begin(), asked.end(), e[k])) neighbours.emplace_back(e[k], e[1 - k]);
  }
  std::sort(neighbours.begin(), neighbours.end());
  thread_local std::vector<uint32_t> level;  // in atEnds, with no neighbour strictly inside
  level.clear();
  for (uint32_t i = 0; i < r.atEnds.size(); ++i) {
    const auto& a = r.atEnds[i];
    const auto& face = r.mesh[1 - a.xs].faces[a.face];
    bool below = false;
    for (auto n = std::lower_bound(neighbours.begin(), neighbours.end(), std::pair{a.vertex, uint32_t{0}});
         n != neighbours.end() && n->first == a.vertex && !below; ++n)
      below = kwOrient3d(&points[face[0]], &points[face[1]], &points[face[2]], &points[n->second]) < 0;
    if (!below) {
      level.push_back(i);
      continue;
    }
    r.roundedOntoVertex.push_back(a.point);
    entering.push_back(a.vertex);
  }
  if (!level.empty()) conesHoldingTheInnerSide(r, level, entering);
  if (!entering.empty()) roundedOntoEntering(r, entering), otherFacesAtEntering(r, entering);
  std::sort(r.roundedOntoVertex.begin(), r.roundedOntoVertex.end());
  r.roundedOntoVertex.erase(std::unique(r.roundedOntoVertex.begin(), r.roundedOntoVertex.end()),
                            r.roundedOntoVertex.end());
}

// Whether the segment a-b passes through the inside of the triangle v, c, d
// (exact signs): its ends strictly on either side of the plane, and the
// line strictly inside the three edges.
bool segmentThroughTriangle(const Vector* a, const Vector* b, const Vector* v, const Vector* c, const Vector* d) {
  const int sa = kwOrient3d(v, c, d, a), sb = kwOrient3d(v, c, d, b);
  if (sa == 0 || sb != -sa) return false;
  const int t = kwOrient3d(a, b, v, c);
  return t != 0 && kwOrient3d(a, b, c, d) == t && kwOrient3d(a, b, d, v) == t;
}

// A vertex of each solid at one position (`first` of the first solid,
// `second` of the second; `faces` the faces about each, as
// conesOverlapAtVertex lists them), where a face of one about it lies on a
// face of the other about it within the rounding, facing the other way: the
// two solids lie on either side of one plane there and share a piece of it
// about the vertex, so the result passes through the vertex in one sheet.
// The exact signs miss it where the points spanning the two faces were
// rounded by the operations that made them: a solid of slivers and its own
// copy turned by a hair have faces about a shared vertex on one plane of the
// solid they came from, a few units apart, and their cones there (not
// convex, the slivers ending in spikes a few hundredths of a micrometre
// long) then touch at the vertex only. A face g lies on a face f when both
// far corners of g lie within `nearReach` of f's plane (not both exactly in
// it: faces in one plane are left to the exact signs), g turns the other way
// about the vertex as seen along f's normal, and a far corner of one lies
// inside the other's angle at the vertex, clear of both its sides by more
// than `nearReach` (grown by as much as the corner lies further from the
// vertex than the side's far end, whose rounding turns the side). Solids
// that touch at a vertex or along an edge have no such pair (their faces in
// one plane meet along a side at most) and keep one position. Asked only
// where the other tests found no overlap.
[[gnu::cold, gnu::noinline]] bool facesOnEachOtherWithinTheRounding(
    const Arrangement& r, uint32_t first, uint32_t second,
    const std::vector<std::pair<uint32_t, uint32_t>> (&faces)[2]) {
  const double reach = r.nearReach;
  if (!(reach > 0) || !std::isfinite(reach)) return false;
  const std::vector<Vector>& points = r.points;
  const Vector* v = &points[first];
  auto plus = [](const Vector& p, double s, const Vector& d) {
    return Vector{p.x + s * d.x, p.y + s * d.y, p.z + s * d.z, 1};
  };
  auto length = [](const Vector& d) { return std::sqrt(kwDotVectors(&d, &d)); };
  auto unit = [&](const Vector& d) {
    const double l = length(d);
    return Vector{d.x / l, d.y / l, d.z / l, 1};
  };
  // Whether x lies clear of the plane through v, a and q (a plane across
  // the face, along its side v-a) on the side of `toward`, by more than
  // `margin` along `across` (a unit vector square to that plane).
  auto clearOf = [&](const Vector* a, const Vector* q, const Vector* toward, const Vector& x, const Vector& across,
                     double margin) {
    const int side = kwOrient3d(v, a, q, toward);
    if (side == 0) return false;
    const Vector in = plus(x, margin, across), out = plus(x, -margin, across);
    return kwOrient3d(v, a, q, &in) == side && kwOrient3d(v, a, q, &out) == side;
  };
  // Whether x lies inside the angle of the face v, a, b at v, clear of both
  // sides.
  auto insideAngle = [&](const Vector* a, const Vector* b, const Vector& normal, const Vector& x) {
    const double far = length(Vector{x.x - v->x, x.y - v->y, x.z - v->z, 1});
    const Vector q = plus(*v, length(Vector{a->x - v->x, a->y - v->y, a->z - v->z, 1}), normal);
    for (const auto& [side, other] : {std::pair{a, b}, std::pair{b, a}}) {
      Vector along{side->x - v->x, side->y - v->y, side->z - v->z, 1}, across;
      kwCrossVectors(&across, &normal, &along);
      const double l = length(along);
      if (!(l > 0) || !(length(across) > 0)) return false;
      if (!clearOf(side, &q, other, x, unit(across), reach * std::max(1.0, far / l))) return false;
    }
    return true;
  };
  // Whether the face v, c, d lies on the face v, a, b as above.
  auto liesOn = [&](const Vector* a, const Vector* b, const Vector* c, const Vector* d) {
    Vector ea{a->x - v->x, a->y - v->y, a->z - v->z, 1}, eb{b->x - v->x, b->y - v->y, b->z - v->z, 1}, n;
    kwCrossVectors(&n, &ea, &eb);
    if (!(length(n) > 0) || !std::isfinite(length(n))) return false;
    const Vector normal = unit(n);
    if (kwOrient3d(v, a, b, c) == 0 && kwOrient3d(v, a, b, d) == 0) return false;
    for (const Vector* x : {c, d}) {
      const Vector above = plus(*x, reach, normal), below = plus(*x, -reach, normal);
      const int sa = kwOrient3d(v, a, b, &above), sb = kwOrient3d(v, a, b, &below);
      if (sa == sb && sa != 0) return false;
    }
    const Vector q = plus(*v, length(ea), normal);
    const int facing = kwOrient3d(v, a, b, &q);
    if (facing == 0 || kwOrient3d(v, c, d, &q) != -facing) return false;
    if (insideAngle(a, b, normal, *c) || insideAngle(a, b, normal, *d)) return true;
    Vector ec{c->x - v->x, c->y - v->y, c->z - v->z, 1}, ed{d->x - v->x, d->y - v->y, d->z - v->z, 1}, m;
    kwCrossVectors(&m, &ec, &ed);
    if (!(length(m) > 0) || !std::isfinite(length(m))) return false;
    return insideAngle(c, d, unit(m), *a) || insideAngle(c, d, unit(m), *b);
  };
  // Whether the faces v, a, b and v, c, d, sharing a side at one position
  // (a and d, or b and c: the solids share that edge), lie on each other as
  // seen from that side's other end. At v both far corners of each may lie
  // on the angle's sides (faces square to the shared edge at v, their
  // bottom sides on one plane), so that no corner shows clear inside the
  // other's angle there; from the other end the same two faces are asked
  // again, so that both ends of the edge are taken alike.
  auto liesOnFromTheOtherEnd = [&](const Vector* a, const Vector* b, const Vector* c, const Vector* d) {
    const Vector* at = v;
    bool there = false;
    if (kwSamePosition(*a, *d)) {
      v = a;
      there = liesOn(b, at, at, c);
    } else if (kwSamePosition(*b, *c)) {
      v = b;
      there = liesOn(at, a, d, at);
    }
    v = at;
    return there;
  };
  // The two corners of a face other than `vertex`, in the face's order.
  auto farCorners = [&](int xs, uint32_t f, uint32_t vertex) {
    const auto& t = r.mesh[xs].faces[f];
    const int k = t[0] == vertex ? 0 : (t[1] == vertex ? 1 : 2);
    return std::pair{&points[t[(k + 1) % 3]], &points[t[(k + 2) % 3]]};
  };
  const uint32_t vertex[2] = {first, second};
  for (int xs = 0; xs < 2; ++xs) {
    const auto& fs = faces[xs];
    const auto& gs = faces[1 - xs];
    for (auto f = std::lower_bound(fs.begin(), fs.end(), std::pair{vertex[xs], uint32_t{0}});
         f != fs.end() && f->first == vertex[xs]; ++f)
      for (auto g = std::lower_bound(gs.begin(), gs.end(), std::pair{vertex[1 - xs], uint32_t{0}});
           g != gs.end() && g->first == vertex[1 - xs]; ++g) {
        const auto [a, b] = farCorners(xs, f->second, vertex[xs]);
        const auto [c, d] = farCorners(1 - xs, g->second, vertex[1 - xs]);
        if (liesOn(a, b, c, d) || liesOnFromTheOtherEnd(a, b, c, d)) return true;
      }
  }
  return false;
}

// Vertices of the first solid and of the second at one position where no
// crossing was noted (into `bare`, first and second, in the first solid's
// order): where the infinitely small motion takes the second solid away
// from the first there (a union, whose second solid grows), their faces
// meet nowhere about the vertex, yet they may lie on each other within the
// rounding as at a shared vertex with crossings
// (facesOnEachOtherWithinTheRounding): a chain step's result and its own
// copy turned by a hair, where the last stage of the earlier steps left the
// faces about the vertex a few units off the plane they came from. Asked
// only where some crossing lies at a vertex of each solid; the first
// solid's vertices are looked up among the second's by position.
[[gnu::cold, gnu::noinline]] void sharedVerticesWithoutCrossings(const Arrangement& r,
                                                                 std::vector<std::pair<uint32_t, uint32_t>>& bare) {
  bare.clear();
  const std::vector<Vector>& points = r.points;
  auto before = [&](uint32_t i, uint32_t j) {
    const Vector &a = points[i], &b = points[j];
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
  };
  thread_local std::vector<uint32_t> second, noted;
  second.clear();
  Bounds box = r.mesh[1].bounds;
  for (uint32_t v = r.secondFirst; v < r.secondEnd; ++v) second.push_back(v), kwGrowBounds(&box, &points[v]);
  std::sort(second.begin(), second.end(), before);
  noted.clear();
  for (const auto& a : r.atCorners) noted.push_back(a.xs == 0 ? a.vertex : a.corner);
  std::sort(noted.begin(), noted.end());
  for (uint32_t v = 0; v < r.secondFirst; ++v) {
    const Vector& p = points[v];
    if (p.x < box.minimum.x || p.x > box.maximum.x || p.y < box.minimum.y || p.y > box.maximum.y ||
        p.z < box.minimum.z || p.z > box.maximum.z)
      continue;
    for (auto w = std::lower_bound(second.begin(), second.end(), v, before);
         w != second.end() && kwSamePosition(points[*w], p); ++w)
      if (!std::binary_search(noted.begin(), noted.end(), v)) bare.emplace_back(v, *w);
  }
}

// A vertex of each solid at one position, where the two solids overlap
// about it: an edge of one leaves that position strictly into the other
// (strictly on the inner side of the plane of every face of the other about
// its vertex there: inside the convex cone those planes bound, which lies
// in the solid near the vertex), or a face of one crosses a face of the
// other beyond the vertex (the far edge of one strictly through the inside
// of the other). The two surfaces then cross there, they do not just touch
// (boxes meeting at a corner or along an edge, whose edges and faces stay
// outside or on the other's faces), as for a solid and its own copy turned
// by a hair about an axis through the vertex. The crossings at that
// position and the second solid's vertex are added to `roundedOntoVertex`,
// so that a snap onto the first solid's vertex that leaves its fans pinched
// is taken as the operation's. So are they where a face of each lies on the
// other within the rounding, facing the other way (see
// facesOnEachOtherWithinTheRounding). Where none shows (faces lying on one
// another), the vertex is taken as a touch.
struct AtCornerPair {
  uint32_t first, second, point;  // the first solid's vertex, the second's, a crossing there
  bool operator<(const AtCornerPair& o) const {
    return std::tie(first, second, point) < std::tie(o.first, o.second, o.point);
  }
};
void conesOverlapAtVertex(Arrangement& r) {
  if (r.atCorners.empty()) return;
  const std::vector<Vector>& points = r.points;
  // Each vertex of a pair, with its solid.
  thread_local std::vector<uint32_t> asked[2];
  for (int xs = 0; xs < 2; ++xs) asked[xs].clear();
  for (const auto& a : r.atCorners) asked[a.xs].push_back(a.vertex), asked[1 - a.xs].push_back(a.corner);
  thread_local std::vector<std::pair<uint32_t, uint32_t>> bare;
  sharedVerticesWithoutCrossings(r, bare);
  for (const auto& b : bare) asked[0].push_back(b.first), asked[1].push_back(b.second);
  thread_local std::vector<std::pair<uint32_t, uint32_t>> neighbours[2];  // vertex, neighbour
  thread_local std::vector<std::pair<uint32_t, uint32_t>> faces[2];       // vertex, face
  for (int xs = 0; xs < 2; ++xs) {
    auto& v = asked[xs];
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    neighbours[xs].clear();
    faces[xs].clear();
    if (v.empty()) continue;
    const Mesh& m = r.mesh[xs];
    for (const auto& e : m.edges)
      for (int k = 0; k < 2; ++k)
        if (std::binary_search(v.begin(), v.end(), e[k])) neighbours[xs].emplace_back(e[k], e[1 - k]);
    for (uint32_t f = 0; f < m.faces.size(); ++f)
      for (const uint32_t c : m.faces[f])
        if (std::binary_search(v.begin(), v.end(), c)) faces[xs].emplace_back(c, f);
    std::sort(neighbours[xs].begin(), neighbours[xs].end());
    std::sort(faces[xs].begin(), faces[xs].end());
  }
  // An edge of solid xs from `vertex` strictly inside the faces of the other
  // solid about `corner`.
  auto edgeInside = [&](int xs, uint32_t vertex, uint32_t corner) {
    const auto& fs = faces[1 - xs];
    const auto fFirst = std::lower_bound(fs.begin(), fs.end(), std::pair{corner, uint32_t{0}});
    if (fFirst == fs.end() || fFirst->first != corner) return false;
    for (auto n = std::lower_bound(neighbours[xs].begin(), neighbours[xs].end(), std::pair{vertex, uint32_t{0}});
         n != neighbours[xs].end() && n->first == vertex; ++n) {
      bool inside = true;
      for (auto f = fFirst; inside && f != fs.end() && f->first == corner; ++f) {
        const auto& face = r.mesh[1 - xs].faces[f->second];
        inside = kwOrient3d(&points[face[0]], &points[face[1]], &points[face[2]], &points[n->second]) < 0;
      }
      if (inside) return true;
    }
    return false;
  };
  // A face of the first solid about `first` and one of the second about
  // `second` crossing beyond the vertex: the far edge of one passes
  // strictly through the inside of the other (the two lines where each
  // meets the other's plane then run from the vertex the same way).
  auto facesCross = [&](uint32_t first, uint32_t second) {
    auto about = [&](int xs, uint32_t vertex) {
      const auto& fs = faces[xs];
      auto f = std::lower_bound(fs.begin(), fs.end(), std::pair{vertex, uint32_t{0}});
      auto g = f;
      while (g != fs.end() && g->first == vertex) ++g;
      return std::pair{f, g};
    };
    // The two corners of a face other than `vertex`.
    auto farEdge = [&](int xs, uint32_t f, uint32_t vertex) {
      const auto& t = r.mesh[xs].faces[f];
      const int k = t[0] == vertex ? 0 : (t[1] == vertex ? 1 : 2);
      return std::pair{&points[t[(k + 1) % 3]], &points[t[(k + 2) % 3]]};
    };
    const Vector* v = &points[first];
    auto through = [&](const Vector* a, const Vector* b, const Vector* c, const Vector* d) {
      return segmentThroughTriangle(a, b, v, c, d);
    };
    const auto [f0, f1] = about(0, first);
    const auto [g0, g1] = about(1, second);
    for (auto f = f0; f != f1; ++f)
      for (auto g = g0; g != g1; ++g) {
        const auto [a, b] = farEdge(0, f->second, first);
        const auto [c, d] = farEdge(1, g->second, second);
        if (through(a, b, c, d) || through(c, d, a, b)) return true;
      }
    return false;
  };
  std::vector<AtCornerPair> pairs;
  for (const auto& a : r.atCorners) {
    const uint32_t first = a.xs == 0 ? a.vertex : a.corner, second = a.xs == 0 ? a.corner : a.vertex;
    pairs.push_back({first, second, a.point});
  }
  std::sort(pairs.begin(), pairs.end());
  const size_t before = r.roundedOntoVertex.size();
  for (size_t i = 0, j; i < pairs.size(); i = j) {
    for (j = i; j < pairs.size() && pairs[j].first == pairs[i].first && pairs[j].second == pairs[i].second; ++j) {}
    const uint32_t first = pairs[i].first, second = pairs[i].second;
    if (!edgeInside(0, first, second) && !edgeInside(1, second, first) && !facesCross(first, second) &&
        !facesOnEachOtherWithinTheRounding(r, first, second, faces))
      continue;
    r.roundedOntoVertex.push_back(second);
    for (size_t k = i; k < j; ++k) r.roundedOntoVertex.push_back(pairs[k].point);
  }
  for (const auto& [first, second] : bare)
    if (facesOnEachOtherWithinTheRounding(r, first, second, faces)) r.roundedOntoVertex.push_back(second);
  if (r.roundedOntoVertex.size() == before) return;
  std::sort(r.roundedOntoVertex.begin(), r.roundedOntoVertex.end());
  r.roundedOntoVertex.erase(std::unique(r.roundedOntoVertex.begin(), r.roundedOntoVertex.end()),
                            r.roundedOntoVertex.end());
}

// A vertex of one solid lying exactly on the inside of an edge of the
// other, where the two solids overlap about it: the other solid's cone
// there is the wedge of the faces along the edge. As at a shared vertex
// (conesOverlapAtVertex), they overlap where an edge from the vertex lies
// strictly inside the plane of each face of the wedge, where the edge
// leaves the vertex (either way) strictly inside every face plane about the
// vertex, or where a face about the vertex and a face along the edge cross
// beyond the vertex (the face along the edge taken as the two triangles the
// vertex cuts it into). The crossings at that position, and the vertex where
// it is the second solid's, are then added to `roundedOntoVertex`. Solids
// that only touch there (an octahedron's vertex on a box's edge) show none
// of these and keep one position.
//
// Such a vertex is rare: the rule is kept cold and out of line, and sorts
// and searches only the kinds of lists the rules above already do.
[[gnu::cold, gnu::noinline]] void conesOverlapOnEdge(Arrangement& r) {
  const std::vector<Vector>& points = r.points;
  const auto& onEdges = r.onEdges;
  // Each noted crossing as (vertex, its place in onEdges): those at one
  // vertex next to each other, taken edge by edge below.
  std::vector<std::pair<uint32_t, uint32_t>> sorted;
  for (uint32_t k = 0; k < onEdges.size(); ++k) sorted.emplace_back(onEdges[k].vertex, k);
  std::sort(sorted.begin(), sorted.end());
  // The faces and neighbours of the vertices asked about (each vertex, and
  // an end of each edge), found in one pass over each solid.
  std::vector<uint32_t> asked[2];
  for (const auto& a : onEdges) asked[a.vs].push_back(a.vertex), asked[1 - a.vs].push_back(a.edge[0]);
  std::vector<std::pair<uint32_t, uint32_t>> faces[2], neighbours[2];  // vertex, face / neighbour
  for (int xs = 0; xs < 2; ++xs) {
    auto& v = asked[xs];
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    if (v.empty()) continue;
    const Mesh& m = r.mesh[xs];
    for (uint32_t f = 0; f < m.faces.size(); ++f)
      for (const uint32_t k : m.faces[f])
        if (std::binary_search(v.begin(), v.end(), k)) faces[xs].emplace_back(k, f);
    for (const auto& e : m.edges)
      for (int k = 0; k < 2; ++k)
        if (std::binary_search(v.begin(), v.end(), e[k])) neighbours[xs].emplace_back(e[k], e[1 - k]);
    std::sort(faces[xs].begin(), faces[xs].end());
    std::sort(neighbours[xs].begin(), neighbours[xs].end());
  }
  auto facesAbout = [&](int xs, uint32_t v, std::vector<uint32_t>& out) {
    out.clear();
    for (auto f = std::lower_bound(faces[xs].begin(), faces[xs].end(), std::pair{v, uint32_t{0}});
         f != faces[xs].end() && f->first == v; ++f)
      out.push_back(f->second);
  };
  std::vector<uint32_t> aboutVertex, aboutEdge;
  const size_t before = r.roundedOntoVertex.size();
  for (size_t i = 0, j; i < sorted.size(); i = j) {
    for (j = i; j < sorted.size() && sorted[j].first == sorted[i].first; ++j) {}
    // The crossings at this vertex, one edge at a time: each edge taken at
    // its first crossing in the run.
    for (size_t h = i; h < j; ++h) {
      const auto& noted = onEdges[sorted[h].second];
      bool seen = false;
      for (size_t k = i; k < h && !seen; ++k) seen = onEdges[sorted[k].second].edge == noted.edge;
      if (seen) continue;
      const int vs = noted.vs, es = 1 - vs;
      const uint32_t v = noted.vertex, c = noted.edge[0], d = noted.edge[1];
      facesAbout(vs, v, aboutVertex);
      facesAbout(es, c, aboutEdge);
      aboutEdge.erase(std::remove_if(aboutEdge.begin(), aboutEdge.end(),
                                     [&](uint32_t f) {
                                       const auto& t = r.mesh[es].faces[f];
                                       return t[0] != d && t[1] != d && t[2] != d;
                                     }),
                      aboutEdge.end());
      if (aboutVertex.empty() || aboutEdge.empty()) continue;
      // Point n strictly inside the plane of each of the faces of solid xs.
      auto inside = [&](int xs, const std::vector<uint32_t>& fs, const Vector* n) {
        for (const uint32_t f : fs) {
          const auto& t = r.mesh[xs].faces[f];
          if (kwOrient3d(&points[t[0]], &points[t[1]], &points[t[2]], n) >= 0) return false;
        }
        return true;
      };
      bool overlap = inside(vs, aboutVertex, &points[c]) || inside(vs, aboutVertex, &points[d]);
      for (auto n = std::lower_bound(neighbours[vs].begin(), neighbours[vs].end(), std::pair{v, uint32_t{0}});
           !overlap && n != neighbours[vs].end() && n->first == v; ++n)
        overlap = inside(es, aboutEdge, &points[n->second]);
      const Vector* at = &points[v];
      auto through = [&](const Vector* a, const Vector* b, const Vector* x, const Vector* y) {
        return segmentThroughTriangle(a, b, at, x, y);
      };
      for (size_t f = 0; !overlap && f < aboutVertex.size(); ++f) {
        const auto& t = r.mesh[vs].faces[aboutVertex[f]];
        const int k = t[0] == v ? 0 : (t[1] == v ? 1 : 2);
        const Vector *a = &points[t[(k + 1) % 3]], *b = &points[t[(k + 2) % 3]];
        for (size_t g = 0; !overlap && g < aboutEdge.size(); ++g) {
          const auto& s = r.mesh[es].faces[aboutEdge[g]];
          const uint32_t apex = s[0] != c && s[0] != d ? s[0] : (s[1] != c && s[1] != d ? s[1] : s[2]);
          const Vector* e = &points[apex];
          for (const Vector* x : {&points[c], &points[d]})
            if (through(a, b, x, e) || through(x, e, a, b)) overlap = true;
        }
      }
      if (!overlap) continue;
      if (vs == 1) r.roundedOntoVertex.push_back(v);
      for (size_t k = h; k < j; ++k) {
        const auto& other = onEdges[sorted[k].second];
        if (other.edge == noted.edge) r.roundedOntoVertex.push_back(other.point);
      }
      // The crossings at the vertex noted as lying strictly inside a face of
      // the other (a sheet of the other through the same position) are of the
      // same crossing of the surfaces.
      for (const auto& a : r.atEnds)
        if (a.vertex == v) r.roundedOntoVertex.push_back(a.point);
    }
  }
  if (r.roundedOntoVertex.size() == before) return;
  std::sort(r.roundedOntoVertex.begin(), r.roundedOntoVertex.end());
  r.roundedOntoVertex.erase(std::unique(r.roundedOntoVertex.begin(), r.roundedOntoVertex.end()),
                            r.roundedOntoVertex.end());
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
  const std::vector<Vector>& points = *r.decidedOn;
  for (int xs = 0; xs < 2; ++xs) {
    Mesh& m = r.mesh[xs];
    const Mesh& other = r.mesh[1 - xs];
    for (uint32_t e = 0; e < m.edges.size(); ++e) {
      std::vector<Mesh::EdgePoint>* list = m.edgePoints.find(e);
      if (!list || list->size() < 2) continue;
      auto& on = *list;
      const Vector& u = points[m.edges[e][0]];
      const Vector& w = points[m.edges[e][1]];
      const Vector* de[2] = {r.direction(m.edges[e][0]), r.direction(m.edges[e][1])};
      crossings.start(&u, &w, xs, de);
      for (const Mesh::EdgePoint& p : on) {
        const Vector* corners[3] = {&points[other.faces[p.face][0]], &points[other.faces[p.face][1]],
                                    &points[other.faces[p.face][2]]};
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
// A vertex of the second solid whose signs are decided where it was moved
// (see moveNearFaces) is counted from there to where it was read, and on
// from there along the ray: the faces of the first solid a ray may meet
// were listed for the positions as read (see markFacesApart).
int32_t pointWinding(Arrangement& r, int xs, uint32_t point) {
  Mesh& y = r.mesh[1 - xs];
  if (y.faces.empty()) return 0;
  thread_local std::vector<uint32_t> candidates;
  const std::vector<Vector>& on = *r.decidedOn;
  // The faces the segment u-w (numbered as in segmentCrossesFace) crosses
  // within the box, each +1 where the segment leaves the solid through it.
  // Along a ray (axis >= 0) the long faces of a fan across a wall's side,
  // whose boxes hold a ray from any point on that side, are mostly passed
  // in doubles.
  auto count = [&](int64_t u, int64_t w, const Bounds& box, const Vector* far, int axis) {
    candidates.clear();
    y.facesMeeting(&box, candidates);
    int32_t sum = 0;
    for (uint32_t g : candidates) {
      const auto& face = y.faces[g];
      if (axis >= 0 && lineClearlyMisses(r.points[point], axis, on[face[0]], on[face[1]], on[face[2]])) continue;
      if (r.segmentCrossesFace(u, w, xs, g, face, far)) sum += r.sideOf(u, xs, g, face, far) < 0 ? 1 : -1;
    }
    return sum;
  };
  const Vector& read = r.points[point];
  Vector far;
  Bounds along;
  int axis = 0;
  const bool inBox = windingRay(read, y.bounds, &far, &along, &axis);
  if (xs == 0 || &on == &r.points || kwSamePosition(on[point], read))
    return inBox ? count(point, -1, along, &far, axis) : 0;
  Bounds moved;
  kwTriangleBounds(&moved, on[point], on[point], read);
  r.near = &read;
  int32_t winding = count(point, -2, moved, nullptr, -1);
  if (inBox) winding += count(-2, -1, along, &far, axis);
  r.near = nullptr;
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
      for (uint32_t i = 0; i < 3 && !m.isApart(f); ++i) {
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
    bool joinedAny = false;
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
      joinedAny = true;
    }
    // Where no faces were joined every face is its own group.
    for (uint32_t f = 0; f < m.faces.size() && joinedAny; ++f) {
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

// The tolerance of points made one before the faces' pieces are
// triangulated: kSamePointUnits units in the last place of the largest
// coordinate of the points concerned. A point computed
// from sines and cosines, or cut from an edge whose ends were so computed,
// lies a few units from where the same point computed another way does (a
// sphere's vertex and its mirror image: 3.5 units).
constexpr double kSamePointUnits = 4;
double roundingOf(std::initializer_list<const Vector*> points) {
  double largest = 0;
  for (const Vector* q : points) largest = std::max({largest, std::fabs(q->x), std::fabs(q->y), std::fabs(q->z)});
  return kSamePointUnits * DBL_EPSILON * largest;
}

// Points within the rounding of one another are one point: the cuts that
// made them rounded them apart (two crossings of one place computed from
// different edges, a crossing a unit in the last place from a corner, a
// builder's corner computed two ways), and a later turn or move of the
// solid would round them onto one position, leaving a face with two corners
// at one place or a sliver in line. Each point is made the first point
// within the rounding of it (the first solid's vertices, then the second's,
// then the points this operation made; among equals by position, so that
// results of the same operands choose alike), which `samePoint` names (the
// point itself where none is near). The positions are not changed here: the
// faces' pieces use only the points named, whose positions stay, and the
// caller gives each point made another its position once the pieces are
// made; the first solid's vertices never move. This runs before the faces' pieces are
// triangulated, which see the points made one as one (a piece pinched at
// such a point is two pieces), and the stage after the triangulation makes
// points at one position one vertex, where the pairing gives parts that
// really touch there their own copies: the topology decides, the positions
// follow.
void snapPointsWithinTheRounding(const std::vector<Vector>& points, uint32_t secondFirst, uint32_t firstMade,
                                 std::vector<uint32_t>& samePoint) {
  thread_local std::vector<uint32_t> used, table;
  const LargeBuffers<uint32_t, uint32_t> letGo(used, table);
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
  // The same box in coordinates, two cells wider on each side (many times
  // the rounding of the division that finds a point's cell): a point of the
  // first solid beyond it lies in no cell the box reaches, and its cell is
  // not worked out.
  const double nearLow[3] = {(static_cast<double>(reachedLow.x) - 2) * cell,
                             (static_cast<double>(reachedLow.y) - 2) * cell,
                             (static_cast<double>(reachedLow.z) - 2) * cell};
  const double nearHigh[3] = {(static_cast<double>(reachedHigh.x) + 3) * cell,
                              (static_cast<double>(reachedHigh.y) + 3) * cell,
                              (static_cast<double>(reachedHigh.z) + 3) * cell};
  auto clearlyOutside = [&](const Vector& p) {
    return p.x < nearLow[0] || p.x > nearHigh[0] || p.y < nearLow[1] || p.y > nearHigh[1] || p.z < nearLow[2] ||
           p.z > nearHigh[2];
  };
  size_t size = 16;
  while (size < 2 * used.size()) size *= 2;
  table.assign(size, kEmpty);
  for (uint32_t v : used) {
    const Vector& p = points[v];
    if (v < secondFirst && clearlyOutside(p)) continue;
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

// The edges of a face's pieces that the snap moved (`before`: the pieces'
// edges before it), found among the triangles made of them from `first` on:
// each such use is listed in `snapped` with the edge it was before, where
// one edge alone of the pieces became it. An edge the snap left in place,
// or cut at a point made one, is not listed.
void recordSnappedUses(const std::vector<std::pair<uint32_t, uint32_t>>& before, const std::vector<uint32_t>& samePoint,
                       const std::vector<std::array<uint32_t, 3>>& triangles, size_t first,
                       std::vector<std::pair<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>>>& moved,
                       std::vector<std::array<uint32_t, 3>>& snapped) {
  if (std::none_of(before.begin(), before.end(),
                   [&](const auto& e) { return samePoint[e.first] != e.first || samePoint[e.second] != e.second; }))
    return;
  moved.clear();
  for (const auto& e : before) moved.push_back({{samePoint[e.first], samePoint[e.second]}, e});
  std::sort(moved.begin(), moved.end());
  // Only edges some snap moved, and only those one edge alone became.
  size_t kept = 0;
  for (size_t i = 0, j; i < moved.size(); i = j) {
    for (j = i + 1; j < moved.size() && moved[j].first == moved[i].first;) ++j;
    if (j - i == 1 && moved[i].first != moved[i].second) moved[kept++] = moved[i];
  }
  moved.resize(kept);
  if (moved.empty()) return;
  for (size_t t = first; t < triangles.size(); ++t)
    for (uint32_t k = 0; k < 3; ++k) {
      const std::pair<uint32_t, uint32_t> after{triangles[t][k], triangles[t][(k + 1) % 3]};
      auto at = std::lower_bound(moved.begin(), moved.end(), after,
                                 [](const auto& m, const std::pair<uint32_t, uint32_t>& x) { return m.first < x; });
      if (at == moved.end() || at->first != after) continue;
      const auto [p, q] = at->second;
      snapped.push_back({static_cast<uint32_t>(3 * t + k), std::min(p, q), std::max(p, q)});
    }
}

// Whether an operation may simplify only about its cut (see SolidMesh), and
// whether the last one did: switches for tests.
thread_local bool simplifyAboutTheCut = true;
thread_local bool lastAboutTheCut = false;

// Per point, 1 for the corners of the faces that did not pass through
// (`passed`): such a point has all its faces among those the cut reached or
// that share a corner with one.
// A run of faces that passed through is passed over eight marks at a time.
// `points`: the points marked, in the order they were first marked, so that
// the passes over them read no mark of the rest.
void markReached(const CombinedSolids& c, const std::vector<uint8_t>& passed, std::vector<uint8_t>& reached,
                 std::vector<uint32_t>& points) {
  reached.assign(c.points.size(), 0);
  points.clear();
  const uint32_t n = static_cast<uint32_t>(c.triangles.size());
  for (uint32_t t = 0; t < n; ++t) {
    if (passed[t]) {
      t = endOfApartRun(passed.data(), t, n) - 1;
      continue;
    }
    for (uint32_t v : c.triangles[t])
      if (!reached[v]) reached[v] = 1, points.push_back(v);
  }
}

// A corner this many tolerances of the simplification beyond the box of the
// second solid's points and the points the operation made is far from the
// cut: no point the simplification moves, merges or copies comes near it.
constexpr double kFarTolerances = 1024;
// Whether operations on this thread leave the far corners of what the cut
// reached as they are (see kwFreezeFarCorners).
thread_local bool freezeFarCorners = false;

// Per point, 1 for the corners of the faces the cut reached (`reached`)
// that the simplification leaves as they are though it is given faces
// about them: the first solid's corners far from the cut (kFarTolerances),
// every face the cut reached about which is clearly thicker than that
// distance, so that no face about them is thin, in line or of no normal
// and a turn or a collapse would change nothing about them. Such a corner
// is one of the first solid's, which came out of a simplification at this
// tolerance or a larger one: its other faces passed through and meet only
// in edges used once each way. None where a position is not finite.
// `aboutFar`: the faces with a corner first marked so, ascending; with
// `cutOnly`, only those that did not pass through (all the marks read), so
// that the faces passed in runs are not read. The corners of the faces the
// cut reached are given as the list of them (`reachedPoints`, see
// markReached).
void markFarCorners(const CombinedSolids& c, const std::vector<uint8_t>& passed,
                    const std::vector<uint32_t>& reachedPoints, uint32_t secondFirst, double tolerance,
                    std::vector<uint8_t>& far, std::vector<uint32_t>& aboutFar, bool cutOnly) {
  far.assign(c.points.size(), 0);
  aboutFar.clear();
  const double margin = kFarTolerances * tolerance;
  if (!std::isfinite(margin) || secondFirst >= c.points.size()) return;
  double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (size_t v = secondFirst; v < c.points.size(); ++v) {
    const double at[3] = {c.points[v].x, c.points[v].y, c.points[v].z};
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(at[i])) return;
      low[i] = std::min(low[i], at[i]);
      high[i] = std::max(high[i], at[i]);
    }
  }
  bool any = false;
  for (uint32_t v : reachedPoints) {
    if (v >= secondFirst) continue;
    const double at[3] = {c.points[v].x, c.points[v].y, c.points[v].z};
    bool beyond = false;
    for (int i = 0; i < 3; ++i) beyond = beyond || at[i] < low[i] - margin || at[i] > high[i] + margin;
    far[v] = beyond && std::isfinite(at[0]) && std::isfinite(at[1]) && std::isfinite(at[2]);
    any = any || far[v];
  }
  if (!any) return;
  const uint32_t n = static_cast<uint32_t>(c.triangles.size());
  for (uint32_t t = 0; t < n; ++t) {
    if (cutOnly && passed[t]) {
      t = endOfApartRun(passed.data(), t, n) - 1;
      continue;
    }
    const auto& f = c.triangles[t];
    if (far[f[0]] | far[f[1]] | far[f[2]]) aboutFar.push_back(t);
  }
  // Height over the longest edge, in doubles, well above the margin.
  auto thick = [&](const std::array<uint32_t, 3>& t) {
    const Vector &a = c.points[t[0]], &b = c.points[t[1]], &d = c.points[t[2]];
    const double e[3][3] = {{b.x - a.x, b.y - a.y, b.z - a.z},
                            {d.x - b.x, d.y - b.y, d.z - b.z},
                            {a.x - d.x, a.y - d.y, a.z - d.z}};
    const double n[3] = {e[0][1] * e[2][2] - e[0][2] * e[2][1], e[0][2] * e[2][0] - e[0][0] * e[2][2],
                         e[0][0] * e[2][1] - e[0][1] * e[2][0]};
    double longest = 0;
    for (const auto& x : e) longest = std::max(longest, x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    const double area = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    return area > 4 * margin * margin * longest;
  };
  for (uint32_t t : aboutFar) {
    const auto& f = c.triangles[t];
    if (passed[t] || !(far[f[0]] || far[f[1]] || far[f[2]]) || thick(f)) continue;
    for (uint32_t v : f) far[v] = 0;
  }
}

// Whether a face that passed through is set aside from the simplification
// for the far corners (`far`, see markFarCorners): each of its corners out
// of the cut's reach (`reached`) or far, and just one far. A face with two
// far corners is given, so every edge between far corners shows among the
// faces given (a point put onto a far corner meets its other far
// neighbours there); such faces are few, along the first solid's edges.
bool aboutOneFarCorner(const std::array<uint32_t, 3>& f, const std::vector<uint8_t>& reached,
                       const std::vector<uint8_t>& far) {
  int farCorners = 0;
  for (uint32_t v : f) {
    if (reached[v] && !far[v]) return false;
    farCorners += far[v];
  }
  return farCorners == 1;
}

// The faces the simplification of an operation about its cut is given, kept
// in `out` in their order: every face but those that passed through
// (`passed`), and those of them that share a corner with one that is not
// far from the cut (`far`, see markFarCorners). The faces that passed
// through about one far corner only (aboutOneFarCorner) go to `aboutFar`,
// in their order (the merge of made points is given them again), the
// others to `passedBy`, and `frozen` marks per point the corners that only
// faces that passed through have and the far corners; `frozenAfter` only
// the former, for the faces with `aboutFar` back. The faces' numbers in
// `made` follow. `mayBeFar`: whether markFarCorners listed any face about a
// far corner (`far` is not read otherwise). `reachedPoints`: the points
// marked in `reached` (see markReached), among them every far corner.
// The faces out of the cut's reach stay where they are in the array of all
// faces, which becomes `passedBy`: a run of faces that passed through is
// read only for its corners' marks, and its faces out of reach move down
// in one piece where a face before them left; those before the first face
// given or set aside do not move at all.
void setAsideWhatTheCutPassed(CombinedSolids* out, const std::vector<uint8_t>& passed,
                              const std::vector<uint8_t>& reached, const std::vector<uint32_t>& reachedPoints,
                              const std::vector<uint8_t>& far, bool mayBeFar, AssemblyMade& made, std::vector<std::array<uint32_t, 3>>& passedBy,
                              std::vector<std::array<uint32_t, 3>>& aboutFar, std::vector<uint8_t>& frozen,
                              std::vector<uint8_t>& frozenAfter) {
  // None set aside where no far corner is left: `frozenAfter` is not read
  // then.
  const bool anyFar = mayBeFar;
  frozen.assign(out->points.size(), 0);
  if (anyFar) frozenAfter.assign(out->points.size(), 0);
  passedBy.clear();
  passedBy.swap(out->triangles);
  auto& tris = out->triangles;
  aboutFar.clear();
  const uint8_t* const mark = reached.data();
  const uint32_t n = static_cast<uint32_t>(passedBy.size());
  uint32_t kept = 0, left = 0;  // faces given, faces out of reach
  size_t snapped = 0;
  auto give = [&](uint32_t t, const std::array<uint32_t, 3>& c) {
    for (; snapped < made.snapped.size() && made.snapped[snapped][0] / 3 == t; ++snapped)
      made.snapped[snapped][0] = static_cast<uint32_t>(3 * kept + made.snapped[snapped][0] % 3);
    made.in[kept++] = made.in[t];
    tris.push_back(c);
  };
  for (uint32_t t = 0; t < n; ++t) {
    if (!passed[t]) {
      give(t, passedBy[t]);
      continue;
    }
    const uint32_t end = endOfApartRun(passed.data(), t, n);
    for (uint32_t from = t;;) {
      // The faces out of reach from `from` on, kept in one piece.
      uint32_t at = from;
      while (at < end && !(mark[passedBy[at][0]] | mark[passedBy[at][1]] | mark[passedBy[at][2]])) ++at;
      if (left != from) std::copy(passedBy.begin() + from, passedBy.begin() + at, passedBy.begin() + left);
      left += at - from;
      if (at == end) break;
      const auto c = passedBy[at];
      from = at + 1;
      if (anyFar) {
        // As aboutOneFarCorner, the marks read once (a wall's end corners
        // bring many such faces to every cut).
        const uint8_t r[3] = {mark[c[0]], mark[c[1]], mark[c[2]]};
        const uint8_t f[3] = {far[c[0]], far[c[1]], far[c[2]]};
        for (int i = 0; i < 3; ++i) frozenAfter[c[i]] = !r[i];
        if (!((r[0] & !f[0]) | (r[1] & !f[1]) | (r[2] & !f[2])) && f[0] + f[1] + f[2] == 1) {
          aboutFar.push_back(c);
          continue;
        }
      }
      for (uint32_t v : c) frozen[v] = !reached[v];
      give(at, c);
    }
    t = end - 1;
  }
  passedBy.resize(left);
  made.in.resize(kept);
  if (!aboutFar.empty())
    for (uint32_t v : reachedPoints)
      if (far[v]) frozen[v] = kFrozenFarCorner;
}

// The faces that passed through about one far corner only (see
// aboutOneFarCorner), in their order. `nearFar`: the faces with a far
// corner (see markFarCorners).
void listFacesAboutFarCorners(const CombinedSolids& c, const std::vector<uint8_t>& passed,
                              const std::vector<uint8_t>& reached, const std::vector<uint8_t>& far,
                              const std::vector<uint32_t>& nearFar, std::vector<std::array<uint32_t, 3>>& aboutFar) {
  aboutFar.clear();
  for (uint32_t t : nearFar) {
    const auto& f = c.triangles[t];
    if (passed[t] && aboutOneFarCorner(f, reached, far))
      aboutFar.push_back(f);
  }
}

// The faces about far corners only (`aboutFar`, which the simplification
// and the merge leave as they are and in their order) put first, the others
// after them in their order. An operation simplified about its cut is not
// given those faces and the merge is given them after the others; one
// simplified everywhere has them among the others: put first, the faces of
// the two come in one order, so a later cut on either result numbers its
// points alike. False, the faces as they were, where those faces are not
// found in their order.
bool putFacesAboutFarCornersFirst(CombinedSolids* out, const std::vector<std::array<uint32_t, 3>>& aboutFar) {
  if (aboutFar.empty()) return true;
  auto& tris = out->triangles;
  // Where those faces come last, as the merge is given them, each the one
  // found first: the others go behind them in one piece.
  size_t first = 0;
  while (first < tris.size() && tris[first] != aboutFar[0]) ++first;
  if (tris.size() - first == aboutFar.size() && std::equal(aboutFar.begin(), aboutFar.end(), tris.begin() + first)) {
    std::rotate(tris.begin(), tris.begin() + first, tris.end());
    return true;
  }
  thread_local std::vector<size_t> at;
  LargeBuffers buffer(at);
  at.clear();
  for (size_t t = 0; t < tris.size() && at.size() < aboutFar.size(); ++t)
    if (tris[t] == aboutFar[at.size()]) at.push_back(t);
  const size_t moved = at.size();
  if (moved < aboutFar.size()) return false;
  // The runs of others between those faces moved back, the last first (a
  // run goes on by the number of those faces after it), then those faces
  // in front.
  size_t end = tris.size();
  for (size_t k = moved + 1; k-- > 0;) {
    const size_t from = k > 0 ? at[k - 1] + 1 : 0;
    std::copy_backward(tris.begin() + from, tris.begin() + end, tris.begin() + end + (moved - k));
    if (k > 0) end = at[k - 1];
  }
  std::copy(aboutFar.begin(), aboutFar.end(), tris.begin());
  return true;
}

// What stages 2-5 share while they make every face's pieces.
struct Assembly {
  Arrangement& r;
  CombinedSolids* out;
  CombineWork& work;
  FlatGroups& flat;
  // Per point, the point it was made one with (itself where none), and 1
  // for the points others were made (see snapPointsWithinTheRounding).
  const std::vector<uint32_t>& samePoint;
  const std::vector<uint8_t>& madeOne;
  bool anyMadeOne = false;
  // How each triangle was made (see AssemblyMade): the simplification pairs
  // the uses of an edge the snap laid on another as they were made.
  AssemblyMade& made;
  // The triangles that are faces of the first solid that passed through,
  // ascending.
  std::vector<uint32_t>& passedAt;
  // A face's pieces before the snap, and each edge it moved: (after, before).
  std::vector<std::pair<uint32_t, uint32_t>>& unmoved;
  std::vector<std::pair<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>>>& moved;
  int both = 0;
  uint32_t triangulations = 0;
};

// The pieces of face f of operand xs, cut by crossings, kept as often as
// `own + both * winding` says at each, linked into loops and triangulated.
// False where they do not close into loops or cannot be triangulated.
bool triangulateCutFace(Assembly& a, int xs, uint32_t f, int own, bool reversed) {
  Arrangement& r = a.r;
  CombinedSolids* out = a.out;
  CombineWork& work = a.work;
  FlatGroups& flat = a.flat;
  const Mesh& m = r.mesh[xs];
  const uint32_t base = m.offset;
  const int both = a.both;
  auto multiplicity = [&](int32_t w) { return own + both * w; };
  const auto& members = flat.members[xs];
  const bool joining = !flat.inner[xs].empty();
  const auto& corners = m.faces[f];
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
  if (a.anyMadeOne) a.unmoved = work.edges;
  mergeEdgesAtOnePoint(work.edges, a.samePoint);
  if (work.edges.empty()) return true;
  if (a.anyMadeOne) cutEdgesAtPointsMadeOne(work.edges, out->points, a.madeOne, &out->triangles);
  if (!linkLoops(work, out->points.size())) return false;
  if (work.loops.empty()) return true;
  Vector ab, ac, normal;
  kwSubtractVectors(&ab, &out->points[corners[1]], &out->points[corners[0]]);
  kwSubtractVectors(&ac, &out->points[corners[2]], &out->points[corners[0]]);
  kwCrossVectors(&normal, &ab, &ac);
  if (reversed) normal = Vector{-normal.x, -normal.y, -normal.z, 0};
  // The loops' edges, and no other, are the border of the triangles,
  // whatever the positions: the face stays joined to its neighbours.
  std::vector<uint32_t>& madeIn = a.made.in;
  madeIn.resize(out->triangles.size(), kMadeAlone);
  const size_t firstMadeHere = out->triangles.size();
  if (!kwTriangulateLoops(out->points.data(), out->points.size(), work.loops, normal, &out->triangles)) return false;
  madeIn.resize(out->triangles.size(), a.triangulations++);
  if (a.anyMadeOne) recordSnappedUses(a.unmoved, a.samePoint, out->triangles, firstMadeHere, a.moved, a.made.snapped);
  return true;
}

// out[k] = from + k for k below n.
void countFrom(uint32_t* out, uint32_t n, uint32_t from) {
  uint32_t k = 0;
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(4);
  __m128i next = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(from)), _mm_setr_epi32(0, 1, 2, 3));
  for (; n - k >= 4; k += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), next);
    next = _mm_add_epi32(next, four);
  }
#endif
  for (; k < n; ++k) out[k] = from + k;
}

// Stages 2-5 for operand xs: its winding numbers counted, each face no
// crossing reached kept whole as often as its winding says (a face that
// passed through noted in `passedAt`), and each other face's pieces made.
bool assembleFaces(Assembly& a, int xs, int own) {
  const Mesh& m = a.r.mesh[xs];
  windings(a.r, xs, a.work);
  const uint32_t base = m.offset;
  // A face whose pieces are all kept reversed is triangulated about its
  // reversed normal.
  const bool reversed = own + a.both < 0 || own < 0;
  const auto& parent = a.flat.parent[xs];
  const bool joining = !a.flat.inner[xs].empty();
  const uint32_t faceCount = static_cast<uint32_t>(m.faces.size());
  for (uint32_t f = 0; f < faceCount; ++f) {
    // A run of faces that passed through (never cut), each kept once as it
    // is, is copied in one piece: a cut into a large solid passes most of
    // its faces so.
    if (own == 1 && m.isApart(f)) {
      const uint32_t end = endOfApartRun(m.apart.data(), f, faceCount);
      const uint32_t at = static_cast<uint32_t>(a.out->triangles.size());
      a.out->triangles.insert(a.out->triangles.end(), m.faces.begin() + f, m.faces.begin() + end);
      const size_t listed = a.passedAt.size();
      a.passedAt.resize(listed + (end - f));
      countFrom(a.passedAt.data() + listed, end - f, at);
      f = end - 1;
      continue;
    }
    const auto& corners = m.faces[f];
    bool cut = !m.segments[f].empty();
    for (int i = 0; i < 3 && !cut && !m.isApart(f); ++i) cut = !m.edgePoints[m.faceEdges[f][i]].empty();
    if (!cut) {
      const int k = own + a.both * (m.isApart(f) ? 0 : a.work.winding[corners[0] - base]);
      for (int copy = 0; copy < std::abs(k); ++copy) {
        if (m.isApart(f)) a.passedAt.push_back(static_cast<uint32_t>(a.out->triangles.size()));
        a.out->triangles.push_back(k > 0 ? corners : std::array<uint32_t, 3>{corners[0], corners[2], corners[1]});
      }
      continue;
    }
    // A face of a group of flat faces is cut with the group's first one.
    if (joining && parent[f] != f) continue;
    if (!triangulateCutFace(a, xs, f, own, reversed)) return false;
  }
  return true;
}

// The first solid's vertices at whose very position a vertex of the second
// lies (the snap made it one with the vertex), where a face of the second
// solid and a face of the first lie on the same three such positions and
// face the same way, and the second solid's vertices at their positions
// (see AssemblyMade::lyingOnTheOther), ascending in `lying`. Solids that
// only touch at a vertex or along an edge share no face facing the same
// way. Looked for only where the snap made a vertex of the second solid
// one with a vertex of the first at its very position.
void noteSolidsLyingOnEachOther(const Arrangement& r, const std::vector<uint32_t>& samePoint,
                                std::vector<uint32_t>& lying) {
  lying.clear();
  const std::vector<Vector>& points = r.points;
  auto firstAt = [&](uint32_t v) {
    const uint32_t a = samePoint[v];
    return v >= r.secondFirst && a < r.secondFirst && kwSamePosition(points[a], points[v]) ? a : UINT32_MAX;
  };
  bool any = false;
  for (uint32_t v = r.secondFirst; v < r.secondEnd && !any; ++v) any = firstAt(v) != UINT32_MAX;
  if (!any) return;
  // A face's corners from its least on, its turn kept.
  auto fromLeast = [](std::array<uint32_t, 3> t) {
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
  };
  std::vector<std::array<uint32_t, 3>> wanted;
  for (const auto& g : r.mesh[1].faces) {
    const std::array<uint32_t, 3> onFirst{firstAt(g[0]), firstAt(g[1]), firstAt(g[2])};
    if (onFirst[0] != UINT32_MAX && onFirst[1] != UINT32_MAX && onFirst[2] != UINT32_MAX)
      wanted.push_back(fromLeast(onFirst));
  }
  if (wanted.empty()) return;
  std::sort(wanted.begin(), wanted.end());
  const Mesh& first = r.mesh[0];
  for (uint32_t f = 0; f < first.faces.size(); ++f)
    if (!first.isApart(f) && std::binary_search(wanted.begin(), wanted.end(), fromLeast(first.faces[f])))
      lying.insert(lying.end(), first.faces[f].begin(), first.faces[f].end());
  if (lying.empty()) return;
  std::sort(lying.begin(), lying.end());
  lying.erase(std::unique(lying.begin(), lying.end()), lying.end());
  // The second solid's vertices made one with them, listed too.
  const size_t ofFirst = lying.size();
  for (uint32_t v = r.secondFirst; v < r.secondEnd; ++v)
    if (firstAt(v) != UINT32_MAX && std::binary_search(lying.begin(), lying.begin() + ofFirst, firstAt(v)))
      lying.push_back(v);
  std::sort(lying.begin(), lying.end());
  lying.erase(std::unique(lying.begin(), lying.end()), lying.end());
}

// Each point made another takes its position; where it was before is kept
// in `unsnapped` for the simplification: the faces of an operand that no cut
// reached keep the vertices made another.
void takeSnappedPositions(CombinedSolids* out, const std::vector<uint32_t>& samePoint,
                          std::vector<std::pair<uint32_t, Vector>>& unsnapped) {
  unsnapped.clear();
  for (uint32_t v = 0; v < samePoint.size(); ++v) {
    if (samePoint[v] == v) continue;
    Vector& p = out->points[v];
    unsnapped.emplace_back(v, p);
    const double w = p.w;
    p = out->points[samePoint[v]];
    p.w = w;
  }
}

// Pieces that meet at a point made one may be triangulated with a face
// there and back through it (two corners the same point): such a face
// covers nothing and its other two edges run each way once. They go, and
// the marks of the faces that passed through (`passed`, where given) and
// of how each face was made follow the faces left.
void dropFacesThereAndBack(CombinedSolids* out, AssemblyMade& made, std::vector<uint8_t>& passed) {
  std::vector<uint32_t>& madeIn = made.in;
  // Up to the first such face every face stays in its place, and so do the
  // uses noted on them: the walk starts there.
  auto covers = [](const std::array<uint32_t, 3>& c) { return c[0] != c[1] && c[1] != c[2] && c[2] != c[0]; };
  size_t kept = 0, snappedKept = 0, s = 0;
  while (kept < out->triangles.size() && covers(out->triangles[kept])) ++kept;
  while (s < made.snapped.size() && made.snapped[s][0] / 3 < kept) ++s;
  snappedKept = s;
  for (size_t t = kept; t < out->triangles.size(); ++t) {
    const auto& c = out->triangles[t];
    const bool keep = covers(c);
    for (; s < made.snapped.size() && made.snapped[s][0] / 3 == t; ++s)
      if (keep) made.snapped[snappedKept++] = {static_cast<uint32_t>(3 * kept + made.snapped[s][0] % 3),
                                               made.snapped[s][1], made.snapped[s][2]};
    if (!keep) continue;
    out->triangles[kept] = c;
    if (!passed.empty()) passed[kept] = passed[t];
    madeIn[kept++] = madeIn[t];
  }
  out->triangles.resize(kept);
  if (!passed.empty()) passed.resize(kept);
  madeIn.resize(kept);
  made.snapped.resize(snappedKept);
}

// Stage 1: the segments of every face pair whose boxes meet, with their
// crossings; cut again with parts of the second solid moved where its faces
// nearly lie on the first's (see kMotionUnits). The positions the signs are
// decided on are then in `movedSecond`, which must outlive the arrangement's
// use of them.
void decideCrossings(Arrangement& r, double operandScale, int grow, std::vector<Vector>& movedSecond) {
  r.noteNear = true;
  r.nearReach = kMotionUnits * DBL_EPSILON * operandScale;
  r.nearOn.assign(r.secondEnd - r.secondFirst, 0);
  r.nearFace.assign(r.mesh[1].faces.size(), 0);
  cutFaces(r);
  r.noteNear = false;
  if (std::isfinite(r.nearReach) && moveNearFaces(r, operandScale, grow, movedSecond)) {
    forgetCuts(r);
    cutFaces(r);
  }
}

// Stages 6 and 7 on the assembled faces: the one simplification stage, then
// the made points that carry no shape go. Where the first operand came out
// of a simplification at this tolerance or a larger one (`read`), only about
// what the cut reached (see SolidMesh); `again` is set where that left the
// faces about far corners otherwise than it was given them (see
// putFacesAboutFarCornersFirst). False where the simplification cannot make
// the surface a manifold.
bool simplifyAssembled(CombinedSolids* out, const SolidMesh* read, uint32_t operandPoints, uint32_t secondFirst,
                       double tolerance, std::vector<uint8_t>& passed,
                       std::vector<std::pair<uint32_t, Vector>>& unsnapped, AssemblyMade& made, bool& again) {
  thread_local std::vector<std::array<uint32_t, 3>> passedBy, aboutFar;
  thread_local std::vector<uint8_t> frozen, frozenAfter, reached, far;
  thread_local std::vector<uint32_t> nearFar, reachedPoints;
  LargeBuffers regionBuffers(passed, frozen, reached);
  LargeBuffers farBuffers(frozenAfter, far, nearFar, reachedPoints);
  LargeBuffers passedByBuffer(passedBy, aboutFar);
  const bool anyPassed = std::find(passed.begin(), passed.end(), 1) != passed.end();
  const bool aboutTheCut =
      anyPassed && simplifyAboutTheCut && read && read->simplifiedAt > 0 && tolerance <= read->simplifiedAt;
  lastAboutTheCut = aboutTheCut;
  if (anyPassed) markReached(*out, passed, reached, reachedPoints);
  aboutFar.clear();
  bool mayBeFar = false;
  if (anyPassed && freezeFarCorners) {
    // About the cut, the faces about one far corner are listed as the
    // faces that passed through are set aside, in the same pass.
    markFarCorners(*out, passed, reachedPoints, secondFirst, tolerance, far, nearFar, aboutTheCut);
    mayBeFar = !nearFar.empty();
    if (!aboutTheCut) listFacesAboutFarCorners(*out, passed, reached, far, nearFar, aboutFar);
  }
  if (aboutTheCut)
    setAsideWhatTheCutPassed(out, passed, reached, reachedPoints, far, mayBeFar, made, passedBy, aboutFar, frozen,
                             frozenAfter);
  bool shared = true;
  const bool simplified = kwSimplifyCombined(out, operandPoints, tolerance, unsnapped, &made,
                                             aboutTheCut ? &frozen : nullptr, &shared);
  kwLetGoIfLarge(unsnapped);
  kwLetGoIfLarge(made.in);
  kwLetGoIfLarge(made.snapped);
  kwLetGoIfLarge(made.roundedOntoVertex);
  if (!simplified) return false;
  // The merge may take out a made point beside a far corner: it is given
  // every face about such a corner.
  if (aboutTheCut) out->triangles.insert(out->triangles.end(), aboutFar.begin(), aboutFar.end());
  kwMergeCoplanarPieces(out, secondFirst, !aboutTheCut ? nullptr : aboutFar.empty() ? &frozen : &frozenAfter);
  if (!putFacesAboutFarCornersFirst(out, aboutFar) && aboutTheCut) return again = true, true;
  // The faces in the cut's reach each started at its least point: the
  // simplification given the faces about far corners or not may leave one
  // turned round.
  if (!aboutFar.empty())
    for (size_t t = aboutFar.size(); t < out->triangles.size(); ++t) {
      auto& f = out->triangles[t];
      if (!kwOutOfReach(f, reached)) std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
    }
  // Simplified only about the cut, the faces out of its reach come first.
  if (aboutTheCut) {
    out->outOfReachFirst = passedBy.size();
    passedBy.insert(passedBy.end(), out->triangles.begin(), out->triangles.end());
    out->triangles.swap(passedBy);
  }
  if (anyPassed) out->reached.swap(reached);
  out->simplifiedAt = shared ? 0 : tolerance;
  return true;
}

// kwCombineSolids, the first operand the solid a or, where it is null, the
// solid read as `read`.
bool combine(const Solid* a, const SolidMesh* read, const Solid* b, int grow, int first, int second, int both,
             CombinedSolids* out) {
  out->points.clear();
  out->triangles.clear();
  out->reached.clear();
  out->simplifiedAt = 0;
  out->outOfReachFirst = 0;
  lastAboutTheCut = false;
  if ((!a && !read) || !b) return false;
  thread_local Mesh meshes[2];
  Arrangement r(out->points, meshes);
  r.decided = true;
  // Faces apart from the second solid's box by many times the tolerances
  // of the snap and of the simplification pass through.
  constexpr double kApartUnits = 16 * kSimplifyUnits;
  const double operandScale =
      a ? readSolids(r, a, b, grow, kApartUnits) : readSolids(r, *read, b, grow, kApartUnits);
  const uint32_t operandPoints = static_cast<uint32_t>(out->points.size());
  // 1. The crossings.
  thread_local std::vector<Vector> movedSecond;
  LargeBuffers movedBuffer(movedSecond);
  decideCrossings(r, operandScale, grow, movedSecond);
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
  crossesAtVertex(r);
  conesOverlapAtVertex(r);
  if (!r.onEdges.empty()) conesOverlapOnEdge(r);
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
  // of one another made one. The pieces use only the points the others were
  // made (see mergeEdgesAtOnePoint), whose positions stay, so they are
  // triangulated on the positions as read; the crossings and the counts
  // below see the positions they were decided from, and the points made
  // another take its position once the pieces are made.
  thread_local std::vector<uint32_t> samePoint;
  snapPointsWithinTheRounding(out->points, r.secondFirst, operandPoints, samePoint);
  noteRoundedOntoOtherVertices(r, samePoint, operandPoints);
  thread_local std::vector<uint8_t> madeOne;
  madeOne.assign(samePoint.size(), 0);
  thread_local AssemblyMade made;
  made.in.clear();
  thread_local std::vector<uint32_t> passedAt;
  thread_local std::vector<uint8_t> passed;  // per triangle, 1 for those in passedAt
  passedAt.clear();
  made.snapped.clear();
  made.roundedOntoVertex.swap(r.roundedOntoVertex);
  r.roundedOntoVertex.clear();
  noteSolidsLyingOnEachOther(r, samePoint, made.lyingOnTheOther);
  thread_local std::vector<std::pair<uint32_t, uint32_t>> unmoved;
  thread_local std::vector<std::pair<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>>> moved;
  Assembly assembly{r, out, work, flat, samePoint, madeOne, false, made, passedAt, unmoved, moved, both, 0};
  for (uint32_t v = 0; v < samePoint.size(); ++v)
    if (samePoint[v] != v) madeOne[samePoint[v]] = 1, assembly.anyMadeOne = true;
  for (int xs = 0; xs < 2; ++xs)
    if (!assembleFaces(assembly, xs, own[xs])) return refuse();
  // What made the pieces is done with.
  for (Mesh& m : meshes) m.letGoIfLarge();
  work.letGoIfLarge();
  flat.letGoIfLarge();
  kwLetGoIfLarge(r.directions);
  kwLetGoIfLarge(r.edgeDone);
  thread_local std::vector<std::pair<uint32_t, Vector>> unsnapped;
  takeSnappedPositions(out, samePoint, unsnapped);
  kwLetGoIfLarge(samePoint);
  kwLetGoIfLarge(madeOne);
  made.in.resize(out->triangles.size(), kMadeAlone);
  passed.assign(passedAt.empty() ? 0 : out->triangles.size(), 0);
  for (uint32_t t : passedAt) passed[t] = 1;
  kwLetGoIfLarge(passedAt);
  dropFacesThereAndBack(out, made, passed);
  kwLetGoIfLarge(unmoved);
  kwLetGoIfLarge(moved);

  // 6. The one simplification stage; 7. made points that carry no shape go.
  const double tolerance = kSimplifyUnits * DBL_EPSILON * operandScale;
  bool again = false;
  if (!simplifyAssembled(out, read, operandPoints, r.secondFirst, tolerance, passed, unsnapped, made, again))
    return refuse();
  if (again) {
    // Simplified about the cut, the faces about far corners did not come
    // out as they went in: the operation again, every face simplified.
    simplifyAboutTheCut = false;
    const bool remade = combine(a, read, b, grow, first, second, both, out);
    simplifyAboutTheCut = true;
    return remade;
  }
  return true;
}

}  // namespace

bool kwCombineSolids(const Solid* a, const Solid* b, int grow, int first, int second, int both,
                     CombinedSolids* out) {
  if (!a) {
    out->points.clear();
    out->triangles.clear();
    out->reached.clear();
    out->simplifiedAt = 0;
    out->outOfReachFirst = 0;
    return false;
  }
  return combine(a, nullptr, b, grow, first, second, both, out);
}

bool kwCombineSolids(const SolidMesh& a, const Solid* b, int grow, int first, int second, int both,
                     CombinedSolids* out) {
  return combine(nullptr, &a, b, grow, first, second, both, out);
}

void kwSimplifyOnlyAboutTheCut(bool allowed) { simplifyAboutTheCut = allowed; }
void kwFreezeFarCorners(bool on) { freezeFarCorners = on; }
bool kwFreezesFarCorners() { return freezeFarCorners; }
bool kwLastSimplifiedOnlyAboutTheCut() { return lastAboutTheCut; }

void kwReadSolidMesh(const Solid* s, SolidMesh* out) {
  out->simplifiedAt = 0;
  out->points.clear();
  out->faces.clear();
  const uint32_t listed = readCorners(s, out->points, out->faces);
  out->bounds = readBounds(s->bounds, out->points.data(), listed);
}
