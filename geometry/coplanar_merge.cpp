// Points that carry no shape leave a combined surface (see coplanar_merge.h).
//
// Notation: v is the point asked about; its fan is the faces about it, in
// order; its link is the ring of its neighbours, the far edge of each fan
// face (a, b) running from a to b. A fan on one plane is replaced by a
// triangulation of its link; a fan on two planes (a bend through v) by one
// of each side's part of the link, the two closed by the edge between the
// bend's two far points p and q, once each way. Where neither can be made
// by the rules, v is collapsed onto a neighbour: the faces on that edge go
// and the others take the neighbour for v.
#include "geometry/coplanar_merge.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "geometry/mesh_arrangement.h"
#include "geometry/mesh_simplify.h"
#include "geometry/predicates.h"
#include "geometry/solid.h"
#include "geometry/triangulate.h"
#include "geometry/vector.h"

namespace {

constexpr uint32_t kNone = UINT32_MAX;
// The most a buffer of this stage keeps between operations.
constexpr size_t kKeptMergeBytes = size_t{256} << 10;
// Marks of findCandidates: a point whose faces are all slivers, and one with
// more than two directions about it.
constexpr uint32_t kSliversOnly = UINT32_MAX - 1;
constexpr uint32_t kMany = UINT32_MAX - 2;
// A face at least this fair in shape (see shapeOf: its height about a
// five-hundredth of its length) is no sliver, whatever the faces it replaces
// were; a thinner one is made only where the faces it replaces were thinner.
constexpr double kFairShape = 0.005;
// A shape this fair is far from the rounding (a height of about a
// millionth of the length): a face made may be half as fair as the thinnest
// it replaces while it stays above this.
constexpr double kClearShape = 1e-6;
// Two faces of a fan whose normals are this close in direction lie on one
// plane as far as the split into sides is concerned; each side's points are
// then held to the rounding.
constexpr double kSameDirection = 1 - 1e-12;
// A fan folded back over itself is taken as the face its link bounds (see
// nearOnePlane, and the reach of tryPoint) only where that face's area is at
// least this share of its largest face's, or of the fan's: below it the fan
// folds flat onto itself, a film between parts of the result, and stays to
// the rules for unfolded fans.
constexpr double kFoldedCover = 1e-6;
// For the quick pass of findCandidates: a face whose corner angle at its
// first corner has a sine below kSliverSine has no direction to speak of,
// and two faces whose normals make an angle of less than about 1e-3 of a
// radian (the square of its cosine above kNearDirection) face one way.
constexpr double kSliverSine = 1e-6;
constexpr double kNearDirection = 1 - 1e-6;
// Marks of a point in Merge::queued: waiting to be asked, and its
// neighbours asked again once it failed (see kwMergeCoplanarPieces).
constexpr uint8_t kWaiting = 1, kNeighboursAsked = 2;

Vector minus(const Vector& a, const Vector& b) { return Vector{a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
Vector cross(const Vector& a, const Vector& b) {
  return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
double dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(const Vector& a) { return std::sqrt(dot(a, a)); }
double largest(const Vector& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

// 4 sqrt(3) area / (sum of the squared edges): 1 for the equilateral
// triangle, 0 for one in line.
double shapeOf(const Vector& a, const Vector& b, const Vector& c) {
  const Vector ab = minus(b, a), bc = minus(c, b), ca = minus(a, c);
  const double edges = dot(ab, ab) + dot(bc, bc) + dot(ca, ca);
  if (!(edges > 0)) return 0;
  return 2 * std::sqrt(3.0) * length(cross(ab, minus(c, a))) / edges;
}

template <typename T>
void letGoUnlessSmall(std::vector<T>& buffer) {
  if (buffer.capacity() * sizeof(T) > kKeptMergeBytes) std::vector<T>().swap(buffer);
}

struct Merge {
  const Vector* points = nullptr;
  size_t pointCount = 0;
  std::vector<std::array<uint32_t, 3>>* faceList = nullptr;
  const std::vector<uint8_t>* frozen = nullptr;  // see kwMergeCoplanarPieces
  std::vector<uint8_t> gone;              // per face
  std::vector<uint32_t> start, faces;     // faces about each point as first made
  std::vector<std::vector<uint32_t>> more;  // faces made since, about each point (by slot)
  std::vector<uint32_t> slot;             // each point's slot in `more`, or kNone (none yet: empty)
  std::vector<uint32_t> waiting;          // points to ask
  std::vector<uint8_t> queued;            // per point: kWaiting, kNeighboursAsked
  std::vector<uint8_t> twin;              // a point whose position another point shares
  std::vector<uint32_t> places;           // findTwins' table of positions
  std::vector<uint32_t> twins;            // the twins, in order of position (see eachTwin)
  std::vector<std::array<uint32_t, 2>> directions;  // per point: faces of its directions (findCandidates)
  std::vector<uint8_t> candidates;                  // per point: left by findCandidates
  // Working lists of one point.
  std::vector<uint32_t> fan, ring, next;
  std::vector<std::pair<uint32_t, uint32_t>> starts;
  std::vector<std::vector<uint32_t>> loops;
  std::vector<std::array<uint32_t, 3>> made;
  std::vector<Vector> planeOf;
  std::vector<size_t> ontoIndex;
  // A made point of v's ring whose three faces close a needle through v
  // (see pocketBeside), and the one of them that has no corner at v; kNone
  // where v has none.
  uint32_t pocketPoint = kNone, pocketFace = kNone;
  uint32_t pocketFanFace = kNone;  // the fan face (v, u, c), out of `fan`
  // A made neighbour u of v that goes with it (see pairBeside): `fan` then
  // holds the faces of both but the two on the edge between them (in
  // `pairFaces`), and `ring` the link of the two together.
  uint32_t pairPoint = kNone;
  std::array<uint32_t, 2> pairFaces{kNone, kNone};
  std::vector<uint32_t> ownFan, ownRing;  // v's own, kept while a pair is tried
  // The face that closes v's three faces into a part of four (see
  // closedFlat), or kNone.
  uint32_t closingFace = kNone;
  bool threeFaces = false;         // the point last asked has three faces about it, in `ring`
  uint32_t firstMade = 0;          // keepBelow of kwMergeCoplanarPieces

  template <typename F>
  void eachFace(uint32_t v, F&& f) const {
    for (uint32_t i = start[v]; i < start[v + 1]; ++i)
      if (!gone[faces[i]]) f(faces[i]);
    if (!slot.empty() && slot[v] != kNone)
      for (uint32_t t : more[slot[v]])
        if (!gone[t]) f(t);
  }

  void build(CombinedSolids* out) {
    points = out->points.data();
    pointCount = out->points.size();
    faceList = &out->triangles;
    const auto& tris = *faceList;
    const size_t n = pointCount;
    gone.assign(tris.size(), 0);
    start.assign(n + 1, 0);
    for (const auto& t : tris)
      for (uint32_t c : t) ++start[c + 1];
    for (size_t i = 0; i < n; ++i) start[i + 1] += start[i];
    faces.resize(start[n]);
    // Each point's faces are placed from the end of its range down, so that
    // `start` ends as the ranges' starts.
    for (size_t i = 0; i < n; ++i) start[i] = start[i + 1];
    for (uint32_t i = static_cast<uint32_t>(tris.size()); i-- > 0;)
      for (uint32_t c : tris[i]) faces[--start[c]] = i;
    slot.clear();
    more.clear();
    twin.clear();
  }

  // The buffers sized by the surface go once the stage is done unless they
  // are small: kept, they would stay beside the next operation's own
  // buffers when it is at its largest.
  void letGoOfBuffers() {
    letGoUnlessSmall(start), letGoUnlessSmall(faces), letGoUnlessSmall(slot), letGoUnlessSmall(waiting);
    letGoUnlessSmall(gone), letGoUnlessSmall(twin), letGoUnlessSmall(queued), letGoUnlessSmall(candidates);
    letGoUnlessSmall(directions), letGoUnlessSmall(twins);
    more.clear();
  }

  // Points at one position (parts of the result that touch there): an edge
  // made beside them could be one the surface has by position. Found when a
  // point first passes every other test (most surfaces have none that does).
  void findTwins() {
    if (!twin.empty()) return;
    // Each used point's position (-0 taken as 0) in a table of open
    // addressing: a point finding its position there is a twin of the point
    // listed, and both are marked.
    auto bitsOf = [](double x) {
      uint64_t bits;
      x += 0.0;
      std::memcpy(&bits, &x, sizeof bits);
      return bits;
    };
    auto same = [&](uint32_t a, uint32_t b) {
      return kwSamePosition(points[a], points[b]);
    };
    size_t size = 16;
    while (size < 2 * pointCount) size *= 2;
    places.assign(size, kNone);
    twin.assign(pointCount, 0);
    for (uint32_t i = 0; i + 1 < start.size(); ++i) {
      if (start[i + 1] == start[i]) continue;
      const Vector& p = points[i];
      const uint64_t h = kwMixBits(bitsOf(p.x) ^ kwMixBits(bitsOf(p.y) ^ kwMixBits(bitsOf(p.z))));
      size_t at = h & (size - 1);
      while (places[at] != kNone && !same(places[at], i)) at = (at + 1) & (size - 1);
      if (places[at] == kNone)
        places[at] = i;
      else
        twin[places[at]] = twin[i] = 1;
    }
    letGoUnlessSmall(places);
    twins.clear();
    for (uint32_t i = 0; i < twin.size(); ++i)
      if (twin[i]) twins.push_back(i);
    std::sort(twins.begin(), twins.end(), [&](uint32_t a, uint32_t b) { return placedBefore(a, b); });
  }

  // Positions in order (-0 taken as 0), for the list of twins.
  bool placedBefore(uint32_t a, uint32_t b) const {
    const Vector &p = points[a], &q = points[b];
    return std::tuple<double, double, double>{p.x + 0.0, p.y + 0.0, p.z + 0.0} <
           std::tuple<double, double, double>{q.x + 0.0, q.y + 0.0, q.z + 0.0};
  }

  // f for each point at u's position, u among them.
  template <typename F>
  void eachTwin(uint32_t u, F&& f) const {
    if (!twin[u]) return f(u);
    const auto range = std::equal_range(twins.begin(), twins.end(), u,
                                        [&](uint32_t a, uint32_t b) { return placedBefore(a, b); });
    for (auto at = range.first; at != range.second; ++at) f(*at);
  }

  // Where points of v's ring share their positions with other points
  // (parts of the result touching there), whether each edge the faces made
  // add is new by position as well: no two points at its ends' positions
  // joined by a face outside v's fan. An edge of the link keeps its uses.
  // Not where the ring passes one position twice, or with a pocket.
  bool newByPosition(uint32_t v) const {
    bool any = false;
    for (uint32_t u : ring) any = any || twin[u];
    if (!any) return true;
    if (pocketPoint != kNone) return false;
    const size_t n = ring.size();
    for (size_t k = 0; k < n; ++k)
      for (size_t l = k + 1; l < n && twin[ring[k]]; ++l)
        if (kwSamePosition(points[ring[k]], points[ring[l]])) return false;
    for (const auto& t : made)
      for (int k = 0; k < 3; ++k) {
        const uint32_t a = t[k], b = t[(k + 1) % 3];
        if (!twin[a] && !twin[b]) continue;
        const size_t at = static_cast<size_t>(std::find(ring.begin(), ring.end(), a) - ring.begin());
        if (at < n && ring[(at + 1) % n] == b) continue;
        bool found = false;
        eachTwin(a, [&](uint32_t x) {
          eachTwin(b, [&](uint32_t y) { found = found || ((x != a || y != b) && hasEdge(x, y, v)); });
        });
        if (found) return false;
      }
    return true;
  }

  // True where an edge u - w is already used by a face outside v's fan.
  bool hasEdge(uint32_t u, uint32_t w, uint32_t v) const {
    bool found = false;
    eachFace(u, [&](uint32_t t) {
      const auto& c = (*faceList)[t];
      if (t != pocketFace && c[0] != v && c[1] != v && c[2] != v && (c[0] == w || c[1] == w || c[2] == w) &&
          c[0] != pairPoint && c[1] != pairPoint && c[2] != pairPoint)
        found = true;
    });
    return found;
  }

  // The points numbered `keepBelow` or later with at most two directions
  // among the faces about them (slivers, whose direction the rounding
  // decides, aside; a face facing the opposite way has its plane's
  // direction): a quick pass over the faces that turns most points away
  // (corners of three planes or more) before anything about them is listed.
  // Directions within kNearDirection are one here; the tests that follow
  // hold each plane to the rounding. True where any point is left.
  bool findCandidates(const CombinedSolids& out, uint32_t keepBelow) {
    const auto& tris = out.triangles;
    const Vector* p = out.points.data();
    auto normalOf = [&](uint32_t t, Vector* n) {
      const auto& c = tris[t];
      const Vector a = minus(p[c[1]], p[c[0]]), b = minus(p[c[2]], p[c[0]]);
      *n = cross(a, b);
      return dot(*n, *n) > kSliverSine * kSliverSine * dot(a, a) * dot(b, b);
    };
    directions.assign(out.points.size(), {kNone, kNone});
    for (uint32_t t = 0; t < tris.size(); ++t) {
      if (tris[t][0] < keepBelow && tris[t][1] < keepBelow && tris[t][2] < keepBelow) continue;
      Vector n;
      const bool facing = normalOf(t, &n);
      for (uint32_t c : tris[t]) {
        auto& seen = directions[c];
        if (c < keepBelow || seen[1] == kMany) continue;
        if (seen[0] == kNone) seen[0] = kSliversOnly;
        if (!facing) continue;
        bool known = false;
        for (uint32_t k = 0; k < 2 && !known; ++k) {
          Vector m;
          if (seen[k] == kNone || seen[k] == kSliversOnly || !normalOf(seen[k], &m)) continue;
          // A face folded back over its neighbours lies on their plane.
          const double along = dot(m, n);
          known = along * along >= kNearDirection * dot(m, m) * dot(n, n);
        }
        if (known) continue;
        if (seen[0] == kSliversOnly) seen[0] = t;
        else if (seen[1] == kNone) seen[1] = t;
        else seen[1] = kMany;
      }
    }
    bool any = false;
    candidates.assign(directions.size(), 0);
    for (uint32_t v = keepBelow; v < directions.size(); ++v)
      if (directions[v][0] != kNone && directions[v][1] != kMany) candidates[v] = 1, any = true;
    letGoUnlessSmall(directions);
    return any;
  }

  // A point findCandidates left. Taking a point out keeps the planes about
  // each of its neighbours, so a point it turned away stays so.
  bool candidate(uint32_t v) const { return candidates[v] != 0; }

  // v's fan in order and its link (ring[i] to ring[i + 1] the far edge of
  // fan[i]); false where the faces about v are not one disc about it.
  bool orderFan(uint32_t v) {
    fan.clear();
    eachFace(v, [&](uint32_t t) { fan.push_back(t); });
    if (fan.size() < 3) return false;
    // Each face's far edge, found by its start.
    starts.clear();
    for (uint32_t i = 0; i < fan.size(); ++i) {
      const auto& c = (*faceList)[fan[i]];
      const int k = c[0] == v ? 0 : c[1] == v ? 1 : 2;
      starts.push_back({c[(k + 1) % 3], i});
    }
    std::sort(starts.begin(), starts.end());
    for (size_t i = 1; i < starts.size(); ++i)
      if (starts[i].first == starts[i - 1].first) return false;  // the point is passed twice
    ring.clear();
    next.clear();
    uint32_t at = starts[0].first;
    for (size_t step = 0; step < fan.size(); ++step) {
      auto found = std::lower_bound(starts.begin(), starts.end(), std::pair<uint32_t, uint32_t>{at, 0});
      if (found == starts.end() || found->first != at) return false;
      const auto& c = (*faceList)[fan[found->second]];
      const int k = c[0] == v ? 0 : c[1] == v ? 1 : 2;
      ring.push_back(at);
      next.push_back(fan[found->second]);
      at = c[(k + 2) % 3];
      // Back at the first face before every face was walked: v has another
      // ring of faces (parts that touch at v), which the walk would
      // otherwise go round again where its length divides the fan's.
      if (at == starts[0].first && step + 1 < fan.size()) return false;
    }
    if (at != starts[0].first) return false;  // more than one ring
    fan.swap(next);
    return true;
  }

  // Fan faces i .. i + count - 1 (cyclically) lie on one plane: their far
  // points within `tolerance` of the plane through v of their summed normal,
  // each face turning that normal's way and clearly not in line, their
  // angles about v adding to less than a quarter turn more than `turn` (a
  // fan that runs once about v, not twice). The unit normal into `normal`.
  // With `side`, the faces are one side of a bend and their plane is the
  // one sidePlane finds.
  bool onePlane(uint32_t v, size_t i, size_t count, double tolerance, double turn, Vector* normal,
                bool side = false) const {
    if (!(side ? sidePlane(v, i, count, tolerance, normal) : nearOnePlane(v, i, count, tolerance, normal, true)) ||
        !(length(*normal) > 0))
      return false;
    const size_t n = fan.size();
    const Vector& o = points[v];
    auto arm = [&](size_t k) { return minus(points[ring[k % n]], o); };
    double angles = 0;
    for (size_t k = i; k < i + count; ++k) {
      const Vector a = arm(k), b = arm(k + 1), c = cross(a, b);
      if (!(dot(c, *normal) > 0) || !kwClearlyNotInLine(&o, &points[ring[k % n]], &points[ring[(k + 1) % n]]))
        return false;
      angles += std::atan2(dot(c, *normal), dot(a, b));
    }
    // A point going with v lies on the plane of the whole fan as well.
    if (pairPoint != kNone && !side && count == n && !(std::fabs(dot(minus(points[pairPoint], o), *normal)) <= tolerance))
      return false;
    return angles < turn + kwPi / 2;
  }

  // The least shape a face made in place of v's fan may have: half that of
  // the thinnest face of the fan (kFairShape where all are fairer). Where
  // the operation cut a thin face of its operand into fairer pieces, the
  // pieces' own shapes would hold the face cut for ever; half as fair is
  // still far from a face whose height is the rounding, and below
  // kClearShape the made faces must be as fair as the thinnest they replace.
  double shapeFloor() const {
    double least = kFairShape;
    auto thinnest = [&](uint32_t t) {
      const auto& c = (*faceList)[t];
      least = std::min(least, shapeOf(points[c[0]], points[c[1]], points[c[2]]));
    };
    for (uint32_t t : fan) thinnest(t);
    if (pocketFace != kNone) thinnest(pocketFace), thinnest(pocketFanFace);
    if (pairPoint != kNone) thinnest(pairFaces[0]), thinnest(pairFaces[1]);
    return least / 2 >= kClearShape ? least / 2 : least;
  }

  // A face whose corners are all vertices of the first solid: the first
  // solid may have had it, as thin as it is, where a repeated cut split it
  // into fairer pieces about a point it made; such a face is held only to
  // kClearShape, not to the pieces' shapes.
  bool ofTheFirstSolid(const std::array<uint32_t, 3>& t) const {
    return t[0] < firstMade && t[1] < firstMade && t[2] < firstMade;
  }

  // Edges inside the faces made from `before` on are turned where that makes
  // the thinner of their two faces fairer: the triangulator cuts ears, not
  // the best diagonals. Each turn raises the least shape of two faces and
  // lowers none below it, so the turns come to an end.
  void improve(size_t before, const Vector& normal) {
    auto shape = [&](const std::array<uint32_t, 3>& t) { return shapeOf(points[t[0]], points[t[1]], points[t[2]]); };
    auto turning = [&](const std::array<uint32_t, 3>& t) {
      const Vector &a = points[t[0]], &b = points[t[1]], &c = points[t[2]];
      return dot(cross(minus(b, a), minus(c, a)), normal) > 0 && kwClearlyNotInLine(&a, &b, &c);
    };
    for (bool turned = true; turned;) {
      turned = false;
      for (size_t f = before; f < made.size(); ++f)
        for (size_t g = f + 1; g < made.size(); ++g)
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) {
              const uint32_t a = made[f][k], b = made[f][(k + 1) % 3], c = made[f][(k + 2) % 3];
              if (made[g][l] != b || made[g][(l + 1) % 3] != a) continue;
              const uint32_t d = made[g][(l + 2) % 3];
              const std::array<uint32_t, 3> one{a, d, c}, other{d, b, c};
              if (!turning(one) || !turning(other)) continue;
              if (std::min(shape(one), shape(other)) <= std::min(shape(made[f]), shape(made[g]))) continue;
              made[f] = one, made[g] = other;
              turned = true;
            }
    }
  }

  // The area of a pocket's three faces less that of the fan face (v, a, c)
  // that stands for them (see pocketBeside).
  double pocketArea(uint32_t v) const {
    auto areaOf = [&](const std::array<uint32_t, 3>& t) {
      return length(cross(minus(points[t[1]], points[t[0]]), minus(points[t[2]], points[t[0]]))) / 2;
    };
    const auto& third = (*faceList)[pocketFace];
    const int at = third[0] == pocketPoint ? 0 : third[1] == pocketPoint ? 1 : 2;
    const uint32_t a = third[(at + 1) % 3], c = third[(at + 2) % 3];
    return areaOf(third) + areaOf((*faceList)[pocketFanFace]) + areaOf({v, a, pocketPoint}) - areaOf({v, a, c});
  }

  // The volume between the faces made and v's fan, six times over (signed;
  // less a pocket's third face, which bounds nothing seen from v otherwise).
  double sixVolume(uint32_t v) const {
    const Vector& o = points[v];
    double six = 0;
    for (const auto& t : made)
      six += dot(minus(points[t[0]], o), cross(minus(points[t[1]], o), minus(points[t[2]], o)));
    if (pocketFace != kNone) {
      const auto& t = (*faceList)[pocketFace];
      six -= dot(minus(points[t[0]], o), cross(minus(points[t[1]], o), minus(points[t[2]], o)));
    }
    if (pairPoint != kNone)
      for (uint32_t f : fan) {
        const auto& t = (*faceList)[f];
        if (t[0] != v && t[1] != v && t[2] != v)
          six -= dot(minus(points[t[0]], o), cross(minus(points[t[1]], o), minus(points[t[2]], o)));
      }
    return six;
  }

  // sixVolume with each term the exact orientation of v and the face's
  // corners, rounded once.
  double exactSixVolume(uint32_t v) const {
    const Vector& o = points[v];
    auto term = [&](const std::array<uint32_t, 3>& t) {
      int order = 0;
      return kwOrient3dMovedTerm(&o, &points[t[0]], &points[t[1]], &points[t[2]], nullptr, nullptr, nullptr, nullptr, 0,
                                 &order);
    };
    double six = 0;
    for (const auto& t : made) six += term(t);
    if (pocketFace != kNone) six -= term((*faceList)[pocketFace]);
    if (pairPoint != kNone)
      for (uint32_t f : fan) {
        const auto& t = (*faceList)[f];
        if (t[0] != v && t[1] != v && t[2] != v) six -= term(t);
      }
    return six;
  }

  // Edges inside the faces made are turned where that brings them closer to
  // v's fan: the ear cuts and the turns for shape pick one diagonal of each
  // quadrilateral of the link, and where its corners lie off one plane by
  // the rounding (thin faces along the end of a cut, made point on the
  // diagonal the first result had), the other diagonal may leave the
  // surface where it was. A turn is taken only where both faces it makes
  // turn the way of the two it replaces, are clearly not in line, no
  // thinner than the stage allows and make no edge the surface or the faces
  // made already have; each lowers the volume, so the turns come to an end.
  void turnTowardsTheFan(uint32_t v, double* six) {
    const Vector& o = points[v];
    auto volume = [&](const std::array<uint32_t, 3>& t) {
      return dot(minus(points[t[0]], o), cross(minus(points[t[1]], o), minus(points[t[2]], o)));
    };
    auto normalOf = [&](const std::array<uint32_t, 3>& t) {
      const Vector &a = points[t[0]], &b = points[t[1]], &c = points[t[2]];
      return cross(minus(b, a), minus(c, a));
    };
    auto inMade = [&](uint32_t u, uint32_t w) {
      for (const auto& t : made)
        for (int k = 0; k < 3; ++k)
          if ((t[k] == u && t[(k + 1) % 3] == w) || (t[k] == w && t[(k + 1) % 3] == u)) return true;
      return false;
    };
    const double least = shapeFloor();
    for (bool turned = true; turned;) {
      turned = false;
      for (size_t f = 0; f < made.size() && !turned; ++f)
        for (size_t g = f + 1; g < made.size() && !turned; ++g)
          for (int k = 0; k < 3 && !turned; ++k)
            for (int l = 0; l < 3 && !turned; ++l) {
              const uint32_t a = made[f][k], b = made[f][(k + 1) % 3], c = made[f][(k + 2) % 3];
              if (made[g][l] != b || made[g][(l + 1) % 3] != a) continue;
              const uint32_t d = made[g][(l + 2) % 3];
              const std::array<uint32_t, 3> one{a, d, c}, other{d, b, c};
              const double now = *six - volume(made[f]) - volume(made[g]) + volume(one) + volume(other);
              if (!(std::fabs(now) < std::fabs(*six))) continue;
              const Vector n0 = normalOf(made[f]), n1 = normalOf(made[g]);
              const Vector facing{n0.x + n1.x, n0.y + n1.y, n0.z + n1.z, 0};
              bool fair = true;
              for (const auto& t : {one, other}) {
                const Vector &x = points[t[0]], &y = points[t[1]], &z = points[t[2]];
                if (!(dot(normalOf(t), facing) > 0) || !kwClearlyNotInLine(&x, &y, &z) || shapeOf(x, y, z) < least)
                  fair = false;
              }
              if (!fair || inMade(c, d) || hasEdge(c, d, v)) continue;
              made[f] = one, made[g] = other;
              *six = now;
              turned = true;
            }
    }
  }

  // The triangulation of `loop` about `normal` into `made` (appended), held
  // to the rules of the stage: each new face turns the normal's way, is
  // clearly not in line, no thinner than the thinnest face of the fan (or fair) and makes no
  // edge the surface has outside v's fan.
  bool triangulate(uint32_t v, const std::vector<uint32_t>& loop, const Vector& normal) {
    loops.assign(1, loop);
    const size_t before = made.size();
    if (!kwTriangulateLoops(points, pointCount, loops, normal, &made)) return false;
    if (made.size() - before != loop.size() - 2) return false;
    improve(before, normal);
    const double least = shapeFloor();
    for (size_t i = before; i < made.size(); ++i) {
      const auto& t = made[i];
      const Vector &a = points[t[0]], &b = points[t[1]], &c = points[t[2]];
      if (!(dot(cross(minus(b, a), minus(c, a)), normal) > 0) || !kwClearlyNotInLine(&a, &b, &c)) return false;
      if (shapeOf(a, b, c) < least && !(ofTheFirstSolid(t) && shapeOf(a, b, c) >= kClearShape)) return false;
      for (int k = 0; k < 3; ++k) {
        const uint32_t u = t[k], w = t[(k + 1) % 3];
        // An edge of the loop is the fan's own; one across it must be new.
        const auto at = std::find(loop.begin(), loop.end(), u);
        const size_t p = static_cast<size_t>(at - loop.begin());
        if (loop[(p + 1) % loop.size()] == w || loop[(p + loop.size() - 1) % loop.size()] == w) continue;
        if (hasEdge(u, w, v)) return false;
      }
    }
    return true;
  }

  // Whether v lies between ring points p and q on the straight line through
  // them, within `tolerance` of it.
  bool between(uint32_t v, uint32_t p, uint32_t q, double tolerance) const {
    const Vector &o = points[v], &a = points[p], &b = points[q];
    const Vector ab = minus(b, a);
    const double span = length(ab);
    return span > 0 && length(cross(ab, minus(o, a))) / span <= tolerance && dot(minus(a, o), minus(b, o)) < 0;
  }

  // v's fan as two sides of a bend from ring[i] to ring[j], each on one
  // plane (with `side`, the plane through the bend, see sidePlane),
  // triangulated into `made`; false where it is no such bend or a
  // triangulation breaks a rule of the stage.
  bool triangulateSides(uint32_t v, size_t i, size_t j, double tolerance, bool side) {
    const size_t n = fan.size();
    // Each side has two faces at least (a side of one face would become
    // an edge), and v lies between p and q on their line.
    if ((j - i) < 2 || (n - j + i) < 2 || !between(v, ring[i], ring[j], tolerance)) return false;
    // A point going with v lies on the bend as well.
    if (pairPoint != kNone && !between(pairPoint, ring[i], ring[j], tolerance)) return false;
    Vector one, other;
    if (!onePlane(v, i, j - i, tolerance, kwPi, &one, side) ||
        !onePlane(v, j, n - j + i, tolerance, kwPi, &other, side))
      return false;
    // The edge between them is new: it closes both sides.
    if (hasEdge(ring[i], ring[j], v)) return false;
    std::vector<uint32_t> loop(ring.begin() + i, ring.begin() + j + 1);
    if (!triangulate(v, loop, one)) return false;
    loop.assign(ring.begin() + j, ring.end());
    loop.insert(loop.end(), ring.begin(), ring.begin() + i + 1);
    return triangulate(v, loop, other);
  }

  // The plane of fan faces i .. i + count - 1 (cyclically), one side of a
  // bend through v from p = ring[i] to q = ring[i + count]: the plane
  // through that line and the side's point furthest from it, its unit
  // normal (into `normal`) turned the faces' way, every point of the side
  // within `tolerance` of it. Found so, not from the faces' normals: a side
  // of slivers a hair wide has normals that the rounding turns by far more
  // than the tolerance, while its points lie on the plane to the rounding.
  // False where no point of the side is further than the tolerance from
  // the line.
  bool sidePlane(uint32_t v, size_t i, size_t count, double tolerance, Vector* normal) const {
    const size_t n = fan.size();
    const Vector& p = points[ring[i % n]];
    const Vector pq = minus(points[ring[(i + count) % n]], p);
    const double span = length(pq);
    if (!(span > 0)) return false;
    const Vector d{pq.x / span, pq.y / span, pq.z / span, 0};
    auto across = [&](const Vector& x) {
      const Vector px = minus(x, p);
      const double t = dot(px, d);
      return Vector{px.x - t * d.x, px.y - t * d.y, px.z - t * d.z, 0};
    };
    Vector furthest{0, 0, 0, 0};
    double most = tolerance;
    for (size_t k = i + 1; k < i + count; ++k) {
      const Vector a = across(points[ring[k % n]]);
      if (length(a) > most) most = length(a), furthest = a;
    }
    if (!(most > tolerance)) return false;
    Vector m = cross(d, furthest);
    const double size = length(m);
    if (!(size > 0)) return false;
    m = Vector{m.x / size, m.y / size, m.z / size, 0};
    const Vector& o = points[v];
    Vector sum{0, 0, 0, 0};
    for (size_t k = i; k < i + count; ++k) {
      const Vector c = cross(minus(points[ring[k % n]], o), minus(points[ring[(k + 1) % n]], o));
      sum = Vector{sum.x + c.x, sum.y + c.y, sum.z + c.z, 0};
    }
    if (dot(sum, m) < 0) m = Vector{-m.x, -m.y, -m.z, 0};
    if (std::fabs(dot(across(o), m)) > tolerance) return false;
    for (size_t k = i + 1; k < i + count; ++k)
      if (std::fabs(dot(across(points[ring[k % n]]), m)) > tolerance) return false;
    *normal = m;
    return true;
  }

  // v's fan (on one plane, or on two along a straight bend through v)
  // replaced by a triangulation of its link into `made`; false where the
  // fan is no such thing or the triangulation breaks a rule of the stage.
  bool triangulateLink(uint32_t v, double tolerance) {
    const size_t n = fan.size();
    Vector normal;
    if (onePlane(v, 0, n, tolerance, 2 * kwPi, &normal)) {
      if (!triangulate(v, ring, normal)) return false;
    } else {
      // Two sides: the fan faces' directions change at exactly two spokes.
      std::vector<size_t> bends;
      const Vector& o = points[v];
      auto faceNormal = [&](size_t k) {
        return cross(minus(points[ring[k % n]], o), minus(points[ring[(k + 1) % n]], o));
      };
      Vector before = faceNormal(n - 1);
      for (size_t k = 0; k < n && bends.size() <= 2; ++k) {
        const Vector now = faceNormal(k);
        const double along = dot(before, now);
        if (!(along > 0) || along * along < kSameDirection * kSameDirection * dot(before, before) * dot(now, now))
          bends.push_back(k);
        before = now;
      }
      if (bends.size() == 2 && triangulateSides(v, bends[0], bends[1], tolerance, false)) return true;
      made.clear();
      // A side of slivers has faces whose normals the rounding turns: the
      // bend is then sought among the straight lines through v, each side
      // held to the plane through that line.
      for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
          if (triangulateSides(v, i, j, tolerance, true)) return true;
          made.clear();
        }
      return false;
    }
    return true;
  }

  // The unit normal `m` turned to the plane through v that holds ring
  // points i .. i + count (cyclically) nearest in least squares: their
  // distances from the plane of m, each written against its two
  // coordinates across m, give the turn. m where the points lie on a line.
  Vector fittedPlane(uint32_t v, size_t i, size_t count, const Vector& m) const {
    const size_t n = fan.size();
    const Vector& o = points[v];
    // Across m: the arm furthest from m's line, and the normal to both.
    Vector e1{0, 0, 0, 0};
    double widest = 0;
    for (size_t k = i; k <= i + count; ++k) {
      const Vector a = minus(points[ring[k % n]], o);
      const double along = dot(a, m);
      const Vector across{a.x - along * m.x, a.y - along * m.y, a.z - along * m.z, 0};
      if (length(across) > widest) widest = length(across), e1 = across;
    }
    if (!(widest > 0)) return m;
    e1 = Vector{e1.x / widest, e1.y / widest, e1.z / widest, 0};
    const Vector e2 = cross(m, e1);
    double xx = 0, xy = 0, yy = 0, xd = 0, yd = 0;
    for (size_t k = i; k <= i + count; ++k) {
      const Vector a = minus(points[ring[k % n]], o);
      const double x = dot(a, e1), y = dot(a, e2), d = dot(a, m);
      xx += x * x, xy += x * y, yy += y * y, xd += x * d, yd += y * d;
    }
    const double det = xx * yy - xy * xy;
    if (!(det > 1e-12 * xx * yy)) return m;
    const double p = -(yy * xd - xy * yd) / det, q = -(xx * yd - xy * xd) / det;
    const Vector turned{m.x + p * e1.x + q * e2.x, m.y + p * e1.y + q * e2.y, m.z + p * e1.z + q * e2.z, 0};
    const double size = length(turned);
    return Vector{turned.x / size, turned.y / size, turned.z / size, 0};
  }

  // Fan faces i .. i + count - 1 (cyclically) and v lie within `tolerance`
  // of one plane through v, whose normal is their summed normal (unit, into
  // `normal`); a run of faces whose summed normal is zero (needles along a
  // line through v) lies on that line. Unlike onePlane, thin faces are let
  // be: the faces a collapse makes are held to the rules on their own.
  bool nearOnePlane(uint32_t v, size_t i, size_t count, double tolerance, Vector* normal, bool fit = false) const {
    const size_t n = fan.size();
    const Vector& o = points[v];
    auto arm = [&](size_t k) { return minus(points[ring[k % n]], o); };
    Vector sum{0, 0, 0, 0};
    for (size_t k = i; k < i + count; ++k) {
      const Vector c = cross(arm(k), arm(k + 1));
      sum = Vector{sum.x + c.x, sum.y + c.y, sum.z + c.z, 0};
    }
    const double size = length(sum);
    *normal = Vector{0, 0, 0, 0};
    auto within = [&](const Vector& m) {
      for (size_t k = i; k <= i + count; ++k)
        if (std::fabs(dot(arm(k), m)) > tolerance) return false;
      return true;
    };
    if (size > 0) {
      *normal = Vector{sum.x / size, sum.y / size, sum.z / size, 0};
      if (within(*normal)) return true;
      // Where the faces fold back over one another, their normals cancel in
      // the sum: what is left is the normal of the small face the link
      // bounds, turned by the rounding of the large terms far beyond the
      // tolerance (three long faces about a small triangle, v beside it).
      // The plane is then the one of the face whose normal is largest,
      // turned the sum's way, if every point is within the tolerance of it.
      Vector best{0, 0, 0, 0};
      double most = 0;
      for (size_t k = i; k < i + count; ++k) {
        const Vector c = cross(arm(k), arm(k + 1));
        if (length(c) > most) most = length(c), best = c;
      }
      if (most > 2 * size && size >= kFoldedCover * most) {
        if (dot(best, sum) < 0) most = -most;
        const Vector m{best.x / most, best.y / most, best.z / most, 0};
        if (!within(m)) return false;
        *normal = m;
        return true;
      }
      // Long arms about thin faces: the rounding of each face's cross
      // product turns the sum by more than the tolerance over the arms'
      // length, while the points lie on a plane through v to the rounding.
      // The plane is then the sum's turned by the least squares of the
      // points' distances from it, with `fit` (for a whole fan replaced by
      // the triangulation of its link, each face then held to face that
      // plane's way, or collapsed, each face keeping its own facing).
      if (!fit) return false;
      const Vector m = fittedPlane(v, i, count, *normal);
      if (!within(m)) return false;
      *normal = m;
      return true;
    }
    // All in line: every far point within the tolerance of the line
    // through v and the first.
    const Vector first = arm(i);
    const double span = length(first);
    if (!(span > 0)) return false;
    for (size_t k = i + 1; k <= i + count; ++k)
      if (length(cross(first, arm(k))) / span > tolerance) return false;
    return true;
  }

  // v goes by collapsing the edge to one of its neighbours w: the faces on
  // v - w go and every other face about v takes w for v. Where the faces
  // about v lie on one plane any neighbour may be w; where they lie on two
  // planes along a straight line through v (between neighbours p and q),
  // only p or q, so that every face keeps its plane. Unlike the
  // triangulation of the link, this takes points whose fan holds needles
  // or a bend with one face on one side (a needle along the edge it lies
  // on). w must keep the link condition (v and w share no neighbour but the
  // far corners of the two faces on v - w), and each face made turns its
  // plane's way, is clearly not in line and no thinner than the thinnest
  // face about v (or fair, or a face of the first solid as thin as it was:
  // a fan of three faces folding over such a face, v beside it, leaves just
  // that face). The faces made go into `made`; the neighbour
  // that keeps the fairest faces is taken. False where none qualifies.
  bool collapseOntoNeighbour(uint32_t v, double tolerance) {
    if (pairPoint != kNone) return false;
    const size_t n = fan.size();
    const Vector& o = points[v];
    // Per fan face, the plane normal its new face must turn to.
    std::vector<Vector>& planes = planeOf;
    planes.assign(n, Vector{0, 0, 0, 0});
    std::vector<size_t>& onto = ontoIndex;
    onto.clear();
    Vector normal;
    if (nearOnePlane(v, 0, n, tolerance, &normal, true) && length(normal) > 0) {
      // Once about v, not twice (a needle through v counts half a turn
      // either way).
      double angles = 0;
      for (size_t k = 0; k < n; ++k) {
        const Vector a = minus(points[ring[k]], o), b = minus(points[ring[(k + 1) % n]], o);
        angles += std::atan2(dot(cross(a, b), normal), dot(a, b));
      }
      if (!(std::fabs(angles) < 3 * kwPi)) return false;
      planes.assign(n, normal);
      for (size_t k = 0; k < n; ++k) onto.push_back(k);
    } else {
      // Neighbours p = ring[i] and q = ring[j] on a straight line through v,
      // v between them, each side's faces on a plane through that line.
      for (size_t i = 0; i < n && onto.empty(); ++i)
        for (size_t j = i + 1; j < n && onto.empty(); ++j) {
          if (!between(v, ring[i], ring[j], tolerance)) continue;
          Vector one, other;
          if (!(nearOnePlane(v, i, j - i, tolerance, &one) || sidePlane(v, i, j - i, tolerance, &one)) ||
              !(nearOnePlane(v, j, n - j + i, tolerance, &other) || sidePlane(v, j, n - j + i, tolerance, &other)))
            continue;
          for (size_t k = 0; k < n; ++k) planes[k] = k >= i && k < j ? one : other;
          onto = {i, j};
        }
      if (onto.empty()) return false;
    }
    const double least = shapeFloor();
    double best = -1;
    size_t bestAt = 0;
    for (size_t c : onto) {
      const uint32_t w = ring[c];
      const uint32_t a = ring[(c + n - 1) % n], b = ring[(c + 1) % n];
      if (a == b) continue;
      // A fan of three faces leaves one, (w, b, a): not where the surface
      // already has a face on those corners.
      bool fair = true;
      if (n == 3) {
        eachFace(w, [&](uint32_t t) {
          const auto& f = (*faceList)[t];
          if (t == pocketFace) return;
          const bool hasA = f[0] == a || f[1] == a || f[2] == a, hasB = f[0] == b || f[1] == b || f[2] == b;
          if (hasA && hasB) fair = false;
        });
      }
      // The link condition: no neighbour of v but a and b is joined to w.
      for (size_t k = 0; k < n && fair; ++k) {
        const uint32_t x = ring[k];
        if (x != w && x != a && x != b && hasEdge(w, x, v)) fair = false;
      }
      double shape = 1;
      for (size_t k = 0; k < n && fair; ++k) {
        const uint32_t x = ring[k], y = ring[(k + 1) % n];
        if (x == w || y == w) continue;
        const Vector &pw = points[w], &px = points[x], &py = points[y];
        // Each face keeps its facing: its own where it has one (a face
        // folded back over its neighbours stays so), else its plane's.
        const Vector facing = kwClearlyNotInLine(&o, &px, &py) ? cross(minus(px, o), minus(py, o)) : planes[k];
        if (!(dot(cross(minus(px, pw), minus(py, pw)), facing) > 0) || !kwClearlyNotInLine(&pw, &px, &py))
          fair = false;
        // As in triangulate, a face on three vertices of the first solid
        // may be as thin as it was.
        const double s = shapeOf(pw, px, py);
        if (s < least && !(ofTheFirstSolid({w, x, y}) && s >= kClearShape)) fair = false;
        shape = std::min(shape, s);
      }
      if (!fair || shape <= best) continue;
      best = shape;
      bestAt = c;
    }
    if (best < 0) return false;
    const uint32_t w = ring[bestAt];
    for (size_t k = 0; k < n; ++k) {
      const uint32_t x = ring[k], y = ring[(k + 1) % n];
      if (x != w && y != w) made.push_back({w, x, y});
    }
    return true;
  }

  // A point u of v's ring, made by the operation, whose only faces are
  // the two fan faces beside it, (v, a, u) and (v, u, c), and (u, a, c):
  // the three faces fold over the triangle (v, a, c) (the last face and the
  // first two cover it, facing opposite ways where u lies outside it), so u
  // alone cannot go, its faces turned over against any face made of its
  // ring. A repeated cut leaves one where its cut point on an edge of the
  // first result lies beside a made point of the face next to it: v on the
  // segment from a to c (the three faces close the needle (a, v, c) over a
  // disc of no area), or v on a bend, u on one of its sides.
  // Without them, v's fan holds (v, a, c) in their place: u leaves the ring
  // (into `pocketPoint`, its third face into `pocketFace`, both to go with
  // v's fan). False where v has no such point.
  bool pocketBeside(uint32_t v, uint32_t keepBelow) {
    const size_t n = ring.size();
    if (n < 4) return false;
    for (size_t k = 0; k < n; ++k) {
      const uint32_t u = ring[k], a = ring[(k + n - 1) % n], c = ring[(k + 1) % n];
      if (u < keepBelow || a == c) continue;
      uint32_t count = 0, third = kNone;
      eachFace(u, [&](uint32_t t) {
        ++count;
        const auto& f = (*faceList)[t];
        if (f[0] != v && f[1] != v && f[2] != v) third = t;
      });
      if (count != 3 || third == kNone) continue;
      const auto& f = (*faceList)[third];
      const int at = f[0] == u ? 0 : f[1] == u ? 1 : f[2] == u ? 2 : -1;
      if (at < 0 || f[(at + 1) % 3] != a || f[(at + 2) % 3] != c) continue;
      // fan[k - 1] = (v, a, u) stands for (v, a, c).
      pocketPoint = u;
      pocketFace = third;
      pocketFanFace = fan[k];
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
      fan.erase(fan.begin() + static_cast<std::ptrdiff_t>(k));
      return true;
    }
    return false;
  }

  // Whether two fan faces next to each other fold back over one another
  // (their normals more than a quarter turn apart).
  bool folds(uint32_t v) const {
    const size_t n = ring.size();
    const Vector& o = points[v];
    auto normal = [&](size_t k) { return cross(minus(points[ring[k % n]], o), minus(points[ring[(k + 1) % n]], o)); };
    for (size_t k = 0; k < n; ++k)
      if (dot(normal(k), normal(k + 1)) < 0) return true;
    return false;
  }

  // A made neighbour u of v going with v, where v's fan folds and neither
  // can go alone: a repeated cut along a long thin face leaves two made
  // points next to each other on it whose fans fold into a flap of two
  // sheets (each lying on the face's plane, or on one side of a bend, the
  // two points on the bend), no point of three faces among them. The fans
  // of both but the two faces on u - v are taken as one fan about v, its
  // link theirs (a disc: no point twice), and replaced by the same rules,
  // u held to the plane of the whole or to the bend as v is, the faces made
  // held to the shapes of all the faces they replace and within the reach
  // over the surface both fans hold (see replaceFan). `reach` is the largest
  // coordinate of v and its ring. False, with v's fan as it was, where no
  // neighbour qualifies.
  bool pairBeside(uint32_t v, double reach) {
    if (ring.size() < 3 || !folds(v)) return false;
    ownRing = ring, ownFan = fan;
    const size_t n = ownRing.size();
    for (size_t k = 0; k < n; ++k) {
      const uint32_t u = ownRing[k], a = ownRing[(k + n - 1) % n], c = ownRing[(k + 1) % n];
      if (u < firstMade || !candidate(u) || a == c || !orderFan(u)) continue;
      // u's ring runs ..., c, v, a, ...: the points between a and c join
      // v's link in u's place.
      const size_t m = ring.size();
      const size_t j = static_cast<size_t>(std::find(ring.begin(), ring.end(), v) - ring.begin());
      if (m < 4 || j == m || ring[(j + 1) % m] != a || ring[(j + m - 1) % m] != c) continue;
      bool disc = true;
      for (size_t l = 2; l + 1 < m && disc; ++l)
        disc = std::find(ownRing.begin(), ownRing.end(), ring[(j + l) % m]) == ownRing.end();
      // Beside a frozen point, as for v (see tryPoint).
      for (size_t l = 0; l < m && disc && frozen; ++l)
        disc = !(ring[l] < frozen->size() && (*frozen)[ring[l]]);
      if (!disc) continue;
      double wide = reach;
      for (uint32_t x : ring) wide = std::max(wide, largest(points[x]));
      wide = std::max(wide, largest(points[u]));
      std::vector<uint32_t> joined, faces;
      for (size_t l = 1; l < n; ++l) joined.push_back(ownRing[(k + l) % n]);
      for (size_t l = 2; l + 1 < m; ++l) joined.push_back(ring[(j + l) % m]);
      for (size_t l = 0; l < n; ++l)
        if (l != k && l != (k + n - 1) % n) faces.push_back(ownFan[l]);
      for (size_t l = 0; l < m; ++l)
        if (l != j && l != (j + m - 1) % m) faces.push_back(fan[l]);
      pairPoint = u;
      pairFaces = {ownFan[(k + n - 1) % n], ownFan[k]};
      ring.swap(joined), fan.swap(faces);
      if (replaceFan(v, kMergeUnits * DBL_EPSILON * wide)) return true;
      pairPoint = kNone;
    }
    ring = ownRing, fan = ownFan;
    made.clear();
    return false;
  }

  // v's three faces and one on its three neighbours, (a, c, b) for the fan
  // (v, a, b), (v, b, c), (v, c, a), close a part of four faces that meets
  // the rest of the surface only at points: where the four lie on one plane
  // (the part's volume within the reach of its area, taken exactly where in
  // doubles it is past it), the part goes whole, as the simplification drops
  // a part of no volume; a repeated cut leaves one pinched at a vertex of
  // the first result, its other points made. A vertex of the first solid
  // among them must keep faces outside the part. The face into
  // `closingFace`; false where there is none or the part holds a volume.
  bool closedFlat(uint32_t v, double tolerance) {
    if (fan.size() != 3) return false;
    const uint32_t a = ring[0], b = ring[1], c = ring[2];
    eachFace(a, [&](uint32_t t) {
      const auto& f = (*faceList)[t];
      const int at = f[0] == a ? 0 : f[1] == a ? 1 : 2;
      if (f[(at + 1) % 3] == c && f[(at + 2) % 3] == b) closingFace = t;
    });
    if (closingFace == kNone) return false;
    for (uint32_t x : ring) {
      uint32_t count = 0;
      eachFace(x, [&](uint32_t) { ++count; });
      if (x < firstMade && count <= 3) return closingFace = kNone, false;
    }
    const Vector& o = points[v];
    const auto& f = (*faceList)[closingFace];
    auto areaOf = [&](const std::array<uint32_t, 3>& t) {
      return length(cross(minus(points[t[1]], points[t[0]]), minus(points[t[2]], points[t[0]]))) / 2;
    };
    double area = areaOf(f);
    for (uint32_t t : fan) area += areaOf((*faceList)[t]);
    double six = dot(minus(points[f[0]], o), cross(minus(points[f[1]], o), minus(points[f[2]], o)));
    if (!(std::fabs(six) / 2 <= kMadePointReach * tolerance * area)) {
      int order = 0;
      six = kwOrient3dMovedTerm(&o, &points[f[0]], &points[f[1]], &points[f[2]], nullptr, nullptr, nullptr, nullptr, 0,
                                &order);
      if (!(std::fabs(six) / 2 <= kMadePointReach * tolerance * area)) return closingFace = kNone, false;
    }
    return true;
  }

  // v's fan replaced by a triangulation of its link or by a collapse onto a
  // neighbour, into `made` (empty where neither can be made by the rules,
  // kept where the faces made lie past the reach), the faces made lying on
  // average within kMadePointReach of the tolerance of v (the volume
  // between them and v's fan over their area): a point on a real bend
  // shallower than the tolerance stays, as it does in the simplification,
  // or the results of one pair of operands would each be flattened their
  // own way and their volumes would no longer add up. False where neither
  // qualifies.
  bool replaceFan(uint32_t v, double tolerance) {
    made.clear();
    if (!triangulateLink(v, tolerance)) {
      made.clear();
      if (!collapseOntoNeighbour(v, tolerance)) return false;
    }
    const Vector& o = points[v];
    double area = 0, fanArea = 0;
    for (const auto& t : made) {
      const Vector a = minus(points[t[0]], o), b = minus(points[t[1]], o), c = minus(points[t[2]], o);
      area += length(cross(minus(b, a), minus(c, a))) / 2;
    }
    // The surface that moves is v's fan: where it folds back over itself,
    // it is larger than the faces made, and the volume swept is spread over
    // it.
    for (size_t k = 0; k < ring.size(); ++k)
      fanArea += length(cross(minus(points[ring[k]], o), minus(points[ring[(k + 1) % ring.size()]], o))) / 2;
    // A pocket folds over the face (v, a, c) that stands for it in the fan:
    // its three faces move in that one's place.
    if (pocketFace != kNone) fanArea += pocketArea(v);
    // A pair's faces are not v's fan: the surface that moves is theirs.
    if (pairPoint != kNone) {
      fanArea = 0;
      auto areaOf = [&](uint32_t f) {
        const auto& t = (*faceList)[f];
        fanArea += length(cross(minus(points[t[1]], points[t[0]]), minus(points[t[2]], points[t[0]]))) / 2;
      };
      for (uint32_t f : fan) areaOf(f);
      areaOf(pairFaces[0]), areaOf(pairFaces[1]);
    }
    if (area >= kFoldedCover * fanArea) area = std::max(area, fanArea);
    // The fan's faces have a corner at v and bound nothing seen from it; a
    // pocket's third face does.
    double six = sixVolume(v);
    if (!(std::fabs(six) / 2 <= kMadePointReach * tolerance * area)) {
      turnTowardsTheFan(v, &six);
      if (!(std::fabs(six) / 2 <= kMadePointReach * tolerance * area)) {
        // In doubles, each term's rounding is about the unit in the last
        // place of the arms' length cubed, as large as the reach itself on
        // long faces about v: the volume is then taken exactly, term by
        // term.
        six = exactSixVolume(v);
        if (!(std::fabs(six) / 2 <= kMadePointReach * tolerance * area)) return false;
      }
    }
    return true;
  }

  // Tries to take v out; true where it went.
  bool tryPoint(uint32_t v) {
    pocketPoint = pocketFace = pocketFanFace = pairPoint = closingFace = kNone;
    threeFaces = false;
    if (!orderFan(v)) return false;
    threeFaces = fan.size() == 3;
    // Beside a frozen point, an edge made between two such points could be
    // one the faces not given have.
    if (frozen)
      for (uint32_t u : ring)
        if (u < frozen->size() && (*frozen)[u]) return false;
    double reach = largest(points[v]);
    for (uint32_t u : ring) reach = std::max(reach, largest(points[u]));
    const double tolerance = kMergeUnits * DBL_EPSILON * reach;
    // Where the fan cannot be replaced within the rules and a pocket folds
    // over a face of it, v's fan (that face in the pocket's place) and the
    // pocket go together.
    if (!replaceFan(v, tolerance)) {
      if (!made.empty()) return false;  // replaced, but past the reach
      if (pocketBeside(v, firstMade)) {
        if (!replaceFan(v, tolerance)) return false;
      } else if (!pairBeside(v, reach) && !closedFlat(v, tolerance)) {
        return false;
      }
    }
    findTwins();
    if (twin[v] || (pocketPoint != kNone && twin[pocketPoint]) || (pairPoint != kNone && twin[pairPoint])) return false;
    if (!newByPosition(v)) return false;
    for (uint32_t t : fan) gone[t] = 1;
    if (pocketFace != kNone) gone[pocketFace] = gone[pocketFanFace] = 1;
    if (pairPoint != kNone) gone[pairFaces[0]] = gone[pairFaces[1]] = 1;
    if (closingFace != kNone) gone[closingFace] = 1;
    for (const auto& t : made) {
      const uint32_t index = static_cast<uint32_t>(faceList->size());
      faceList->push_back(t);
      gone.push_back(0);
      if (slot.empty()) slot.assign(pointCount, kNone);
      for (uint32_t c : t) {
        if (slot[c] == kNone) slot[c] = static_cast<uint32_t>(more.size()), more.emplace_back();
        more[slot[c]].push_back(index);
      }
    }
    return true;
  }
};

}  // namespace

void kwMergeCoplanarPieces(CombinedSolids* out, uint32_t keepBelow, const std::vector<uint8_t>* frozen) {
  thread_local Merge m;
  m.frozen = frozen;
  m.firstMade = keepBelow;
  if (!m.findCandidates(*out, keepBelow)) {
    m.letGoOfBuffers();
    return;
  }
  m.build(out);
  // Points are asked in order; the neighbours of each that goes are asked
  // again, as its going may let them go too. Each going removes a point, so
  // this ends.
  auto& waiting = m.waiting;
  auto& queued = m.queued;
  waiting.clear();
  queued.assign(out->points.size(), 0);
  for (uint32_t v = static_cast<uint32_t>(out->points.size()); v-- > keepBelow;)
    if (m.candidate(v)) waiting.push_back(v), queued[v] = kWaiting;
  size_t taken = 0;
  while (!waiting.empty()) {
    const uint32_t v = waiting.back();
    waiting.pop_back();
    queued[v] &= ~kWaiting;
    if (!m.tryPoint(v)) {
      // A point of three faces folding over a face of a neighbour's fan
      // goes only with that neighbour (see pocketBeside), which may have
      // been asked before the point was left with three faces: its
      // neighbours are asked again, once for each such point.
      if (m.threeFaces && !(queued[v] & kNeighboursAsked)) {
        queued[v] |= kNeighboursAsked;
        for (uint32_t u : m.ring)
          if (u >= keepBelow && m.candidate(u) && !(queued[u] & kWaiting))
            waiting.push_back(u), queued[u] |= kWaiting;
      }
      continue;
    }
    ++taken;
    for (uint32_t u : m.ring)
      if (u >= keepBelow && m.candidate(u) && !(queued[u] & kWaiting)) waiting.push_back(u), queued[u] |= kWaiting;
  }
  if (taken) {
    size_t kept = 0;
    for (size_t i = 0; i < out->triangles.size(); ++i)
      if (!m.gone[i]) out->triangles[kept++] = out->triangles[i];
    out->triangles.resize(kept);
  }
  m.letGoOfBuffers();
}
