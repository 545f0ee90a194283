// Ear clipping of planar loops with holes bridged to their boundary (see
// triangulate.h).
//
// Notation: a node is one occurrence of a caller's vertex in a cycle. A vertex
// may occur in several nodes: the two ends of a bridge to a hole, a hole that
// touches its boundary, a loop through one vertex twice. Every cut removes one
// node b of a cycle a -> b -> c and emits the triangle (a, b, c); the chord
// a -> c takes the place of the two edges. So whatever corners are cut, the
// triangles hold each cycle edge once in its direction and each chord twice,
// once each way: the guarantees hold by construction (and where a vertex
// occurs in several nodes, a cut whose chord joins two vertices some edge
// already joins is avoided: `guarded`). The geometric tests (exact
// orientation signs in the face's plane) only choose which corner is cut, so
// that valid input gets a proper triangulation; when no corner passes them, a
// test that forgives rounding is tried, and then the corner that does the
// least harm is cut regardless (`rescue`).
#include "geometry/triangulate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "geometry/predicates.h"
#include "geometry/solid.h"
#include "geometry/vector.h"

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
// Cycles of this many nodes or more are searched through an index of their
// corners.
constexpr size_t kIndexedFrom = 64;
// Boundaries with this many holes or more find their bridges through a grid,
// index their corners in a tree and are cut as `manyHoles` says; faces of
// fewer keep the triangles they always had.
constexpr size_t kGridFrom = 64;

struct Node {
  double x = 0, y = 0;  // position in the face's plane
  uint32_t vertex = 0;  // the caller's index
  uint32_t prev = kNone, next = kNone;
  uint32_t z = 0;       // place in z-order
  bool live = true;     // not cut yet
  bool reflex = false;  // its corner does not turn counter-clockwise
  bool straight = false;  // its corner does not turn at all
  bool listed = false;  // in the index of corners (z-order or tree)
};

using Triangles = std::vector<std::array<uint32_t, 3>>;

bool samePlace(const Node& a, const Node& b) { return a.x == b.x && a.y == b.y; }

// Sign of the turn a -> b -> c: +1 counter-clockwise, -1 clockwise, 0 when
// collinear; exact. The filter's bound is the usual one for the 2-D
// determinant of rounded differences; what it cannot tell goes to the
// kernel's exact 3-D sign, the points lifted to z = 0 and a fourth point
// above a (its side of the plane is the sign of the turn).
// The sign of the turn where the filter alone tells it, else 0 (undecided).
int filteredOrient(const Node& a, const Node& b, const Node& c) {
  const double left = (b.x - a.x) * (c.y - a.y), right = (b.y - a.y) * (c.x - a.x);
  const double det = left - right;
  const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
  return det > bound ? 1 : -det > bound ? -1 : 0;
}

int orient(const Node& a, const Node& b, const Node& c) {
  if (const int sign = filteredOrient(a, b, c)) return sign;
  const double left = (b.x - a.x) * (c.y - a.y), right = (b.y - a.y) * (c.x - a.x);
  // Points in line or nearly so. Where the four differences are exact and
  // the two products round to one value, the sign is that of their rounding
  // errors' difference, which fma gives exactly (no factor near underflow or
  // overflow): this settles the many points exactly in line of drawn
  // outlines without the expansions.
  if (left == right) {
    auto exactDifference = [](double p, double q, double* d) {
      *d = p - q;
      const double back = *d - p;  // Knuth's two-sum of p and -q: its error is zero
      const double size = std::fabs(*d);
      return (p - (*d - back)) + (-q - back) == 0 && (size == 0 || (size > 1e-140 && size < 1e140));
    };
    double bx, cy, by, cx;
    if (exactDifference(b.x, a.x, &bx) && exactDifference(c.y, a.y, &cy) && exactDifference(b.y, a.y, &by) &&
        exactDifference(c.x, a.x, &cx)) {
      const double errorLeft = std::fma(bx, cy, -left), errorRight = std::fma(by, cx, -right);
      return errorLeft > errorRight ? 1 : errorLeft < errorRight ? -1 : 0;
    }
  }
  const Vector p{a.x, a.y, 0, 1}, q{b.x, b.y, 0, 1}, r{c.x, c.y, 0, 1}, s{a.x, a.y, 1, 1};
  return kwOrient3d(&p, &q, &r, &s);
}

// Where the direction o -> d lies, turning counter-clockwise from o -> r:
// 0 along r, 1 within the first half turn, 2 opposite r (or d at o), 3 in the
// second half turn.
int halfTurn(const Node& o, const Node& r, const Node& d) {
  const int s = orient(o, r, d);
  if (s != 0) return s > 0 ? 1 : 3;
  return (r.x - o.x) * (d.x - o.x) + (r.y - o.y) * (d.y - o.y) > 0 ? 0 : 2;
}

// -1, 0 or +1 as the angle of o -> d1 is less than, equal to or more than
// that of o -> d2, both measured counter-clockwise from o -> r.
int compareAngles(const Node& o, const Node& r, const Node& d1, const Node& d2) {
  const int h1 = halfTurn(o, r, d1), h2 = halfTurn(o, r, d2);
  if (h1 != h2) return h1 < h2 ? -1 : 1;
  if (h1 == 0 || h1 == 2) return 0;
  return -orient(o, d1, d2);
}

uint64_t edgeKey(uint32_t u, uint32_t v) {
  return u < v ? (uint64_t{u} << 32) | v : (uint64_t{v} << 32) | u;
}

// The nodes of a boundary and its holes by the cells of a grid over them,
// for bridging many holes without a round of the cycle each: a cell lists
// the nodes at its place and the nodes whose edge (to their next) has a box
// reaching into it. An edge that changes is listed again for its new place;
// its old entries then name it where it is now, which only adds candidates.
struct Grid {
  double minX = 0, minY = 0, scaleX = 0, scaleY = 0;
  int columns = 1, rows = 1;
  std::vector<std::vector<uint32_t>> points, edges;

  // About one cell per node, as square as the box allows.
  Grid(double x0, double y0, double x1, double y1, size_t count) : minX(x0), minY(y0) {
    const double width = x1 - x0, height = y1 - y0, n = static_cast<double>(std::max<size_t>(count, 1));
    double across = 1;
    if (width > 0 && height > 0)
      across = std::sqrt(n * width / height);
    else if (width > 0)
      across = n;
    columns = static_cast<int>(std::clamp(across, 1.0, n));
    rows = height > 0 ? static_cast<int>(std::clamp(n / columns, 1.0, n)) : 1;
    scaleX = width > 0 ? columns / width : 0;
    scaleY = height > 0 ? rows / height : 0;
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY)) scaleX = scaleY = 0, columns = rows = 1;
    points.resize(static_cast<size_t>(columns) * rows);
    edges.resize(points.size());
  }
  // Both are monotone in their coordinate, so a box maps onto a block of cells.
  int column(double x) const {
    return static_cast<int>(std::clamp(std::floor((x - minX) * scaleX), 0.0, columns - 1.0));
  }
  int row(double y) const { return static_cast<int>(std::clamp(std::floor((y - minY) * scaleY), 0.0, rows - 1.0)); }
  size_t cell(int column, int row) const { return static_cast<size_t>(row) * columns + column; }

  void addPoint(const std::vector<Node>& nodes, uint32_t p) {
    points[cell(column(nodes[p].x), row(nodes[p].y))].push_back(p);
  }
  void addEdge(const std::vector<Node>& nodes, uint32_t p) {
    const Node& P = nodes[p];
    const Node& N = nodes[P.next];
    const int c1 = column(std::max(P.x, N.x)), r1 = row(std::max(P.y, N.y));
    for (int r = row(std::min(P.y, N.y)); r <= r1; ++r)
      for (int c = column(std::min(P.x, N.x)); c <= c1; ++c) edges[cell(c, r)].push_back(p);
  }
};

struct State {
  std::vector<Node> nodes;
  Triangles* triangles = nullptr;  // the caller's, appended to
  // When a vertex occurs in more than one node (bridges, touching loops), a
  // chord could join two vertices that some edge already joins, and that
  // edge would then be used more than twice: every edge made so far is kept
  // here, and a cut whose chord is among them is avoided.
  bool guarded = false;
  std::unordered_set<uint64_t> edges;

  bool chordFree(uint32_t a, uint32_t c) const {
    return !guarded || !edges.count(edgeKey(nodes[a].vertex, nodes[c].vertex));
  }

  Node& operator[](uint32_t i) { return nodes[i]; }
  const Node& operator[](uint32_t i) const { return nodes[i]; }

  // Whether the direction a -> b lies strictly inside the polygon's angle at
  // a (the polygon on the left of its edges: from a -> next counter-clockwise
  // to a -> prev).
  bool locallyInside(uint32_t a, uint32_t b) const {
    const Node& A = nodes[a];
    const Node& N = nodes[A.next];
    return halfTurn(A, N, nodes[b]) != 0 && compareAngles(A, N, nodes[b], nodes[A.prev]) < 0;
  }

  void unlink(uint32_t i) {
    Node& n = nodes[i];
    nodes[n.prev].next = n.next;
    nodes[n.next].prev = n.prev;
  }

  void cut(uint32_t b) {
    const Node& B = nodes[b];
    const uint32_t a = B.prev, c = B.next;
    triangles->push_back({nodes[a].vertex, B.vertex, nodes[c].vertex});
    if (guarded) edges.insert(edgeKey(nodes[a].vertex, nodes[c].vertex));
    unlink(b);
    nodes[b].live = false;
    if (nodes[b].listed) ++stale;
    updateCorner(a);
    updateCorner(c);
  }

  uint32_t copyOf(uint32_t i) {
    Node n = nodes[i];
    n.listed = false;
    nodes.push_back(n);
    return static_cast<uint32_t>(nodes.size() - 1);
  }

  size_t cycleSize(uint32_t start) const {
    size_t count = 0;
    uint32_t p = start;
    do {
      ++count;
      p = nodes[p].next;
    } while (p != start);
    return count;
  }

  // The cycle's node of least x (least y on a tie).
  uint32_t leftmost(uint32_t start) const {
    uint32_t best = start, p = start;
    do {
      const Node& P = nodes[p];
      if (P.x < nodes[best].x || (P.x == nodes[best].x && P.y < nodes[best].y)) best = p;
      p = P.next;
    } while (p != start);
    return best;
  }

  // Distances below this are taken for rounding in the rough ear test: a
  // billionth of the cycle's size, and never under the spacing of doubles at
  // its coordinates.
  double slack = 0;

  // Whether p lies left of the line a -> b by more than the slack.
  bool clearlyLeft(const Node& a, const Node& b, const Node& p) const {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return dx * (p.y - a.y) - dy * (p.x - a.x) > slack * std::hypot(dx, dy);
  }

  // Whether the direction a -> b runs within the slack of the line a -> r,
  // the same way.
  bool alongRay(const Node& a, const Node& r, const Node& b) const {
    const double rx = r.x - a.x, ry = r.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    return rx * bx + ry * by > 0 && std::fabs(rx * by - ry * bx) <= slack * std::hypot(rx, ry);
  }

  // locallyInside, or (rough) along one of the polygon's two edges at a
  // within the slack.
  bool inside(uint32_t a, uint32_t b, bool rough) const {
    if (locallyInside(a, b)) return true;
    if (!rough) return false;
    const Node& A = nodes[a];
    return alongRay(A, nodes[A.prev], nodes[b]) || alongRay(A, nodes[A.next], nodes[b]);
  }

  // Whether node p keeps the triangle a, b, c (counter-clockwise) from being
  // cut: it lies inside or on it (rough: inside by more than the slack).
  // Nodes at a corner's place do not: in a polygon that touches itself
  // there, their angles lie beside the corner's.
  bool blocks(uint32_t p, const Node& a, const Node& b, const Node& c, double minX, double minY,
              double maxX, double maxY, bool rough) const {
    const Node& P = nodes[p];
    if (P.x < minX || P.x > maxX || P.y < minY || P.y > maxY) return false;
    if (samePlace(P, a) || samePlace(P, b) || samePlace(P, c)) return false;
    if (rough) return clearlyLeft(a, b, P) && clearlyLeft(b, c, P) && clearlyLeft(c, a, P);
    // The filter alone rules out most nodes, those in line with an edge
    // (rows of corners along one line) among them: the exact signs only for
    // what it leaves undecided.
    const int ab = filteredOrient(a, b, P), bc = filteredOrient(b, c, P), ca = filteredOrient(c, a, P);
    if (ab < 0 || bc < 0 || ca < 0) return false;
    return (ab || orient(a, b, P) >= 0) && (bc || orient(b, c, P) >= 0) && (ca || orient(c, a, P) >= 0);
  }

  // Whether the corner at b can be cut as a proper triangle: it turns
  // counter-clockwise, its chord lies inside the polygon's angles at both
  // ends, and no other node lies inside or on the triangle. Only corners that
  // do not turn counter-clockwise are looked for: in a polygon that does not
  // cross itself, a triangle with a node inside has one of those inside.
  // `rough` forgives what lies within the slack of the triangle's edges:
  // the test of a polygon that crosses itself by rounding.
  bool isEar(uint32_t b, bool indexed, bool rough = false) const {
    const Node& B = nodes[b];
    const uint32_t a = B.prev, c = B.next;
    const Node& A = nodes[a];
    const Node& C = nodes[c];
    if (B.reflex) return false;
    if (!inside(a, c, rough) || !inside(c, a, rough) || !chordFree(a, c)) return false;
    const double minX = std::min({A.x, B.x, C.x}), maxX = std::max({A.x, B.x, C.x});
    const double minY = std::min({A.y, B.y, C.y}), maxY = std::max({A.y, B.y, C.y});
    auto blocking = [&](uint32_t p) {
      return nodes[p].reflex && nodes[p].live && p != a && p != c && blocks(p, A, B, C, minX, minY, maxX, maxY, rough);
    };
    if (!indexed) {
      for (uint32_t p = C.next; p != a; p = nodes[p].next)
        if (blocking(p)) return false;
      return true;
    }
    // The corners in the triangle's box, by their z-order. With many holes,
    // by the tree: its boxes that lie wholly off the triangle's box, or
    // (exact test) wholly outside one of its edges, hold no node that
    // blocks, so the long thin triangles of a fan (whose boxes hold rows of
    // sill corners) are tested by the few boxes along them.
    const Node* corners[3] = {&A, &B, &C};
    auto outside = [&](const Box& box) {
      if (box.maxX < minX || box.minX > maxX || box.maxY < minY || box.minY > maxY) return true;
      if (rough) return false;  // its edges are moved by the slack
      for (int k = 0; k < 3; ++k) {
        const Node& from = *corners[k];
        const Node& to = *corners[(k + 1) % 3];
        Node corner;
        bool allOut = true;
        for (int c = 0; c < 4 && allOut; ++c) {
          corner.x = c & 1 ? box.maxX : box.minX;
          corner.y = c & 2 ? box.maxY : box.minY;
          allOut = filteredOrient(from, to, corner) < 0;
        }
        if (allOut) return true;
      }
      return false;
    };
    if (!manyHoles) {
      const uint32_t lowZ = zOrder(minX, minY), highZ = zOrder(maxX, maxY);
      auto entry = std::lower_bound(zIndex.begin(), zIndex.end(), std::pair<uint32_t, uint32_t>{lowZ, 0});
      while (entry != zIndex.end() && entry->first <= highZ) {
        if (zWithin(entry->first, lowZ, highZ)) {
          if (blocking(entry->second)) return false;
          ++entry;
          continue;
        }
        // Past the box: on to the next code inside it.
        const uint32_t next = zNextWithin(entry->first, lowZ, highZ);
        if (next <= entry->first) break;
        entry = std::lower_bound(entry + 1, zIndex.end(), std::pair<uint32_t, uint32_t>{next, 0});
      }
    } else if (!tree.empty()) {
      uint32_t stack[64];
      int depth = 0;
      stack[depth++] = 0;
      while (depth) {
        const Branch& branch = tree[stack[--depth]];
        if (outside(branch.box)) continue;
        if (!branch.leaf) {
          stack[depth++] = branch.low;
          stack[depth++] = branch.high;
          continue;
        }
        for (uint32_t i = branch.low; i < branch.high; ++i)
          if (blocking(treeItems[i])) return false;
      }
    }
    for (uint32_t p : extra)
      if (blocking(p)) return false;
    return true;
  }

  // Whether the corner at b has no area and folds back (or closes an edge of
  // no length), with a chord that joins two vertices not yet joined.
  bool spike(uint32_t b) const {
    const Node& B = nodes[b];
    const Node& A = nodes[B.prev];
    const Node& C = nodes[B.next];
    // The edge lookup last: corners in line that run on are many.
    return A.vertex != C.vertex && B.straight && (A.x - B.x) * (C.x - B.x) + (A.y - B.y) * (C.y - B.y) >= 0 &&
           chordFree(B.prev, B.next);
  }

  // When no corner of the cycle is an ear (loops crossing by rounding,
  // needles, repeated places): cuts the first corner that is an ear by the
  // rough test, else the corner that harms least, and returns the node after
  // it. Least harm: a corner of no area that folds back or closes an edge of
  // no length (it only removes a degeneracy), then a convex corner whose
  // chord lies inside, then any convex corner, a straight one, a reflex one,
  // each time the one of least area; a corner whose two neighbours are one
  // vertex (its triangle would repeat a vertex) or already joined by an edge
  // only when nothing else is left.
  uint32_t rescue(uint32_t start, bool indexed) {
    uint32_t b = start;
    do {
      if (isEar(b, indexed, true)) {
        const uint32_t after = nodes[b].next;
        cut(b);
        return after;
      }
      b = nodes[b].next;
    } while (b != start);
    uint32_t best = start;
    int bestRank = 6;
    double bestArea = std::numeric_limits<double>::infinity();
    do {
      const Node& B = nodes[b];
      const Node& A = nodes[B.prev];
      const Node& C = nodes[B.next];
      int rank = 5;
      const double area = std::fabs((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x));
      if (A.vertex != C.vertex && chordFree(B.prev, B.next)) {
        const int turn = orient(A, B, C);
        if (turn == 0)
          rank = (A.x - B.x) * (C.x - B.x) + (A.y - B.y) * (C.y - B.y) >= 0 ? 0 : 3;
        else if (turn > 0)
          rank = locallyInside(B.prev, B.next) && locallyInside(B.next, B.prev) ? 1 : 2;
        else
          rank = 4;
      }
      if (rank < bestRank || (rank == bestRank && area < bestArea)) {
        best = b;
        bestRank = rank;
        bestArea = area;
        if (rank == 0) break;
      }
      b = B.next;
    } while (b != start);
    const uint32_t after = nodes[best].next;
    cut(best);
    return after;
  }

  // The cycle joins many holes: its corners are indexed in the tree, and
  // after a cut the corner before it is tried next.
  bool manyHoles = false;

  // Cuts the cycle through `ear` down to nothing.
  void clip(uint32_t ear, bool indexed) {
    uint32_t stop = ear;
    while (nodes[ear].prev != nodes[ear].next) {
      const uint32_t next = nodes[ear].next;
      if (nodes[next].next == nodes[ear].prev) {  // the last triangle
        cut(ear);
        return;
      }
      if (indexed && (stale > listedCount() / 2 + 64 || extra.size() > 64)) compact();
      // The corner's turn is kept up to date by every cut (updateCorner).
      const int turn = nodes[ear].straight ? 0 : nodes[ear].reflex ? -1 : 1;
      if (turn == 0 && spike(ear)) {
        // Cut at once: it only removes a degeneracy, and a needle's next
        // spike is beside it, so a long needle costs no search.
        const uint32_t prev = nodes[ear].prev;
        cut(ear);
        ear = prev;
        stop = ear;
        continue;
      }
      if (turn > 0 && isEar(ear, indexed)) {
        const bool nextWasConvex = !nodes[next].reflex;
        const uint32_t prev = nodes[ear].prev;
        cut(ear);
        // Going on past the next corner leaves fewer slivers; but a corner
        // the cut made convex is tried at once: in a fan (one corner seen
        // by a long run of others) it is the only ear, and passing it would
        // cost a round of the whole cycle per triangle. With many holes,
        // the corner before is tried next: the strips between rows of holes
        // are then cut one after the other, not a little of each per round
        // of the cycle (rounds that mostly walk the corners in line along
        // the rows).
        if (manyHoles)
          ear = prev;
        else
          ear = !indexed || nextWasConvex || nodes[next].reflex ? nodes[next].next : next;
        stop = ear;
        continue;
      }
      ear = next;
      if (ear == stop) {
        ear = rescue(ear, indexed);
        stop = ear;
      }
    }
  }

  // ---- index of the corners that do not turn counter-clockwise ----
  double zMinX = 0, zMinY = 0, zScale = 0;

  uint32_t zOrder(double x, double y) const {
    auto spread = [](double t) {
      uint32_t v = static_cast<uint32_t>(std::clamp(t, 0.0, 65535.0));
      v = (v | (v << 8)) & 0x00FF00FFu;
      v = (v | (v << 4)) & 0x0F0F0F0Fu;
      v = (v | (v << 2)) & 0x33333333u;
      v = (v | (v << 1)) & 0x55555555u;
      return v;
    };
    return spread((x - zMinX) * zScale) | (spread((y - zMinY) * zScale) << 1);
  }

  // Whether code z lies in the box whose corners have codes low and high:
  // each axis's bits, masked out of the codes, compare as the axis does.
  static bool zWithin(uint32_t z, uint32_t low, uint32_t high) {
    for (uint32_t axis : {0x55555555u, 0xAAAAAAAAu})
      if ((z & axis) < (low & axis) || (z & axis) > (high & axis)) return false;
    return true;
  }

  // The least code above z (which lies between low and high but outside
  // their box) inside the box, by the bits of the three codes from the top
  // (Tropf and Herzog's BIGMIN).
  static uint32_t zNextWithin(uint32_t z, uint32_t low, uint32_t high) {
    uint32_t best = 0;
    // Above the highest bit where low and high differ, all three agree.
    for (int bit = static_cast<int>(std::bit_width(low ^ high)) - 1; bit >= 0; --bit) {
      const uint32_t mask = 1u << bit;
      const uint32_t below = (bit % 2 ? 0xAAAAAAAAu : 0x55555555u) & (mask - 1);  // this axis, lower bits
      const int state = (z & mask ? 4 : 0) | (low & mask ? 2 : 0) | (high & mask ? 1 : 0);
      if (state == 1) {
        best = (low | mask) & ~below;
        high = (high & ~mask) | below;
      } else if (state == 3) {
        return low;
      } else if (state == 4) {
        return best;
      } else if (state == 5) {
        low = (low | mask) & ~below;
      }
    }
    return best;
  }

  // The corners that do not turn counter-clockwise, listed when the cycle
  // is prepared: by their place on a 2^16 grid of the cycle's bounds in
  // z-order, or, with many holes, in a k-d tree whose branches halve their
  // corners by the longer side of their box, down to leaves of a few. A cut
  // only makes its neighbours' corners turn more counter-clockwise, so
  // entries mostly go stale (the test skips them); corners that turn the
  // other way after a rescue are kept apart in `extra` until the index is
  // made again.
  std::vector<std::pair<uint32_t, uint32_t>> zIndex;  // (z, node)
  struct Box {
    double minX, minY, maxX, maxY;
  };
  struct Branch {
    Box box;
    bool leaf;
    uint32_t low, high;  // the two children, or the leaf's items [low, high)
  };
  static constexpr uint32_t kLeafSize = 8;
  std::vector<Branch> tree;
  std::vector<uint32_t> treeItems;
  std::vector<uint32_t> extra;
  size_t stale = 0;  // entries of cut nodes or of corners now counter-clockwise
  bool indexing = false;

  // Builds the tree over treeItems[low, high) as branch `at`.
  void buildBranch(uint32_t at, uint32_t low, uint32_t high, int depth) {
    Box box{nodes[treeItems[low]].x, nodes[treeItems[low]].y, nodes[treeItems[low]].x, nodes[treeItems[low]].y};
    for (uint32_t i = low + 1; i < high; ++i) {
      const Node& n = nodes[treeItems[i]];
      box.minX = std::min(box.minX, n.x);
      box.maxX = std::max(box.maxX, n.x);
      box.minY = std::min(box.minY, n.y);
      box.maxY = std::max(box.maxY, n.y);
    }
    tree[at].box = box;
    // The depth stays within the search's stack: halving 2^32 items takes 32.
    if (high - low <= kLeafSize || depth >= 40) {
      tree[at].leaf = true;
      tree[at].low = low;
      tree[at].high = high;
      return;
    }
    const uint32_t middle = low + (high - low) / 2;
    const bool byX = box.maxX - box.minX >= box.maxY - box.minY;
    std::nth_element(treeItems.begin() + low, treeItems.begin() + middle, treeItems.begin() + high,
                     [&](uint32_t p, uint32_t q) {
                       const Node& P = nodes[p];
                       const Node& Q = nodes[q];
                       return byX ? (P.x < Q.x || (P.x == Q.x && p < q)) : (P.y < Q.y || (P.y == Q.y && p < q));
                     });
    const uint32_t left = static_cast<uint32_t>(tree.size());
    tree.resize(tree.size() + 2);
    tree[at].leaf = false;
    tree[at].low = left;
    tree[at].high = left + 1;
    buildBranch(left, low, middle, depth + 1);
    buildBranch(left + 1, middle, high, depth + 1);
  }

  void buildTree() {
    tree.clear();
    if (treeItems.empty()) return;
    tree.reserve(4 * (treeItems.size() / kLeafSize + 1));
    tree.resize(1);
    buildBranch(0, 0, static_cast<uint32_t>(treeItems.size()), 0);
  }

  void updateCorner(uint32_t i) {
    Node& n = nodes[i];
    const int turn = orient(nodes[n.prev], n, nodes[n.next]);
    n.straight = turn == 0;
    const bool reflex = turn <= 0;
    if (reflex == n.reflex) return;
    n.reflex = reflex;
    if (!reflex) {
      if (n.listed) ++stale;
    } else if (indexing && !n.listed) {
      n.z = zOrder(n.x, n.y);
      n.listed = true;
      extra.push_back(i);
    }
  }

  size_t listedCount() const { return manyHoles ? treeItems.size() : zIndex.size(); }

  void compact() {
    std::vector<std::pair<uint32_t, uint32_t>> kept;  // (z, node)
    kept.reserve(listedCount() - std::min(stale, listedCount()) + extra.size());
    auto keep = [&](uint32_t i) {
      Node& n = nodes[i];
      if (n.live && n.reflex)
        kept.push_back({n.z, i});
      else
        n.listed = false;
    };
    for (const auto& entry : zIndex) keep(entry.second);
    for (uint32_t i : treeItems) keep(i);
    for (uint32_t i : extra) keep(i);
    zIndex.swap(kept);
    list();
    extra.clear();
    stale = 0;
  }

  // Orders the listed corners (zIndex) by z, or moves them into the tree.
  void list() {
    treeItems.clear();
    if (!manyHoles) {
      std::sort(zIndex.begin(), zIndex.end());
      return;
    }
    for (const auto& entry : zIndex) treeItems.push_back(entry.second);
    zIndex.clear();
    buildTree();
  }

  // Marks the cycle's corners and, when `indexed`, lists those that do not
  // turn counter-clockwise in the tree.
  void prepare(uint32_t start, bool indexed) {
    extra.clear();
    stale = 0;
    indexing = indexed;
    double minX = nodes[start].x, maxX = minX, minY = nodes[start].y, maxY = minY;
    uint32_t p = start;
    do {
      Node& P = nodes[p];
      const int turn = orient(nodes[P.prev], P, nodes[P.next]);
      P.straight = turn == 0;
      P.reflex = turn <= 0;
      minX = std::min(minX, P.x);
      maxX = std::max(maxX, P.x);
      minY = std::min(minY, P.y);
      maxY = std::max(maxY, P.y);
      p = P.next;
    } while (p != start);
    const double size = std::max(maxX - minX, maxY - minY);
    const double magnitude = std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)});
    slack = std::max(1e-9 * size, 64 * std::numeric_limits<double>::epsilon() * magnitude);
    if (!std::isfinite(slack)) slack = 0;
    zIndex.clear();
    if (indexed) {
      zMinX = minX;
      zMinY = minY;
      zScale = size > 0 && std::isfinite(size) ? 65535 / size : 0;
      p = start;
      do {
        Node& P = nodes[p];
        if (P.reflex) {
          P.z = zOrder(P.x, P.y);
          P.listed = true;
          zIndex.push_back({P.z, p});
        }
        p = P.next;
      } while (p != start);
    }
    list();
  }

  // ---- holes ----

  // Joins the hole through h into the cycle through m at a vertex they share
  // (a hole that touches the cycle there): m's successor becomes h's and h's
  // successor m's, so every edge stays as it was. True when the hole's angle
  // there lies within the cycle's, which keeps the joined polygon from
  // crossing itself.
  bool pinch(uint32_t m, uint32_t h) {
    const Node& M = nodes[m];
    const Node& H = nodes[h];
    if (M.vertex != H.vertex) return false;
    const Node& out = nodes[M.next];
    // Counter-clockwise from m -> next: the hole's angle, from h -> prev to
    // h -> next, then m -> prev.
    if (compareAngles(M, out, nodes[H.prev], nodes[H.next]) > 0) return false;
    if (compareAngles(M, out, nodes[H.next], nodes[M.prev]) > 0) return false;
    const uint32_t mn = M.next, hn = H.next;
    nodes[m].next = hn;
    nodes[hn].prev = m;
    nodes[h].next = mn;
    nodes[mn].prev = h;
    return true;
  }

  // Joins the hole through h into the cycle through m by a bridge m -> h,
  // back h' -> m': the cycle goes m, h, round the hole, h', m', m's old next.
  void bridge(uint32_t m, uint32_t h) {
    const uint32_t m2 = copyOf(m), h2 = copyOf(h);
    const uint32_t mn = nodes[m].next, hp = nodes[h].prev;
    nodes[m].next = h;
    nodes[h].prev = m;
    nodes[m2].next = mn;
    nodes[mn].prev = m2;
    nodes[h2].next = m2;
    nodes[m2].prev = h2;
    nodes[hp].next = h2;
    nodes[h2].prev = hp;
    edges.insert(edgeKey(nodes[m].vertex, nodes[h].vertex));
  }

  // Where the ray to the left from H leaves the polygon through the edge
  // from p: the edge runs downwards (the cycle has its inside on the left)
  // across H's line, at x no further right than H. Sets *x.
  bool rayLeaves(const Node& H, uint32_t p, double* x) const {
    const Node& P = nodes[p];
    const Node& N = nodes[P.next];
    if (!(P.y >= H.y && N.y <= H.y && N.y != P.y)) return false;
    *x = P.x + (H.y - P.y) * (N.x - P.x) / (N.y - P.y);
    return *x <= H.x;
  }

  // Whether node p lies in the triangle (H, hit, M) with the hole's node h
  // within its angle; sets *tan, the slope of h -> p.
  bool seesHole(uint32_t h, const Node& hit, const Node& M, uint32_t p, double* tan) const {
    const Node& H = nodes[h];
    const Node& P = nodes[p];
    if (!(H.x >= P.x && P.x >= M.x && H.x != P.x)) return false;
    const int s1 = orient(H, hit, P), s2 = orient(hit, M, P), s3 = orient(M, H, P);
    const bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    if (!inside || !locallyInside(p, h)) return false;
    *tan = std::fabs(H.y - P.y) / (H.x - P.x);
    return true;
  }

  // The node of the cycle through `outer` that the hole's leftmost node h
  // sees along the ray to the left: the nearer end of the nearest edge the
  // ray meets, or the node inside the triangle (h, hit, that end) nearest in
  // angle to the ray. kNone when the ray meets no edge. With a grid, only
  // its cells along the ray and around the triangle are searched; ties then
  // go to the lower node (without, to the first along the cycle).
  uint32_t bridgeEnd(uint32_t h, uint32_t outer, const Grid* grid) const {
    const Node& H = nodes[h];
    double hitX = -std::numeric_limits<double>::infinity();
    uint32_t m = kNone, hitEdge = kNone;
    double x = 0;
    if (!grid) {
      uint32_t p = outer;
      do {
        if (rayLeaves(H, p, &x) && x > hitX) hitX = x, hitEdge = p;
        p = nodes[p].next;
      } while (p != outer);
    } else {
      // Column by column leftwards: a hit further right than the best lies
      // in a column no further left than the best's.
      const int row = grid->row(H.y);
      for (int column = grid->column(H.x); column >= 0; --column) {
        if (hitEdge != kNone && column < grid->column(hitX)) break;
        for (uint32_t p : grid->edges[grid->cell(column, row)])
          if (rayLeaves(H, p, &x) && (x > hitX || (x == hitX && p < hitEdge))) hitX = x, hitEdge = p;
      }
    }
    if (hitEdge == kNone) return kNone;
    {
      const Node& P = nodes[hitEdge];
      m = P.x < nodes[P.next].x ? hitEdge : P.next;
    }
    const Node hit{hitX, H.y};
    const Node M = nodes[m];
    uint32_t best = m;
    double bestTan = std::numeric_limits<double>::infinity(), tan = 0;
    if (!grid) {
      uint32_t p = m;
      do {
        if (seesHole(h, hit, M, p, &tan) && (tan < bestTan || (tan == bestTan && nodes[p].x > nodes[best].x)))
          best = p, bestTan = tan;
        p = nodes[p].next;
      } while (p != m);
      return best;
    }
    const int firstRow = grid->row(std::min(M.y, H.y)), lastRow = grid->row(std::max(M.y, H.y));
    for (int column = grid->column(M.x); column <= grid->column(H.x); ++column)
      for (int row = firstRow; row <= lastRow; ++row)
        for (uint32_t p : grid->points[grid->cell(column, row)]) {
          if (!seesHole(h, hit, M, p, &tan)) continue;
          const Node& P = nodes[p];
          const Node& B = nodes[best];
          if (tan < bestTan || (tan == bestTan && (P.x > B.x || (P.x == B.x && p < best)))) best = p, bestTan = tan;
        }
    return best;
  }

  // The node of the cycle through `outer` nearest to h, at another place
  // when there is one.
  uint32_t nearest(uint32_t h, uint32_t outer) const {
    const Node& H = nodes[h];
    uint32_t best = kNone;
    double bestDistance = std::numeric_limits<double>::infinity();
    uint32_t p = outer;
    do {
      const Node& P = nodes[p];
      double d = (P.x - H.x) * (P.x - H.x) + (P.y - H.y) * (P.y - H.y);
      if (samePlace(P, H)) d = std::numeric_limits<double>::max();
      if (best == kNone || d < bestDistance) {
        best = p;
        bestDistance = d;
      }
      p = P.next;
    } while (p != outer);
    return best;
  }
};

struct Loop {
  uint32_t first = 0;  // its first node
  double area = 0;     // signed, in the face's plane
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  int parent = -1;     // the boundary it is a hole of; -1 for a boundary
};

// Appends the loop to `cycles`, cut at each vertex it passes through twice
// where both sides have an area of at least `least` (`areaOf`), those sides
// marked in `split`. Both sides keep their edges.
template <class Area>
void splitAtRepeats(const std::vector<uint32_t>& loop, const Area& areaOf, double least,
                    std::vector<std::vector<uint32_t>>& cycles, std::vector<char>& split, bool side = false) {
  std::unordered_map<uint32_t, size_t> seen;
  for (size_t j = 0; j < loop.size(); ++j) {
    auto [at, fresh] = seen.emplace(loop[j], j);
    if (fresh) continue;
    const size_t i = at->second;
    at->second = j;
    if (j - i < 3 || loop.size() - (j - i) < 3) continue;
    std::vector<uint32_t> inner(loop.begin() + static_cast<std::ptrdiff_t>(i), loop.begin() + static_cast<std::ptrdiff_t>(j));
    std::vector<uint32_t> rest(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(i));
    rest.insert(rest.end(), loop.begin() + static_cast<std::ptrdiff_t>(j), loop.end());
    if (areaOf(inner) >= least && areaOf(rest) >= least) {
      splitAtRepeats(inner, areaOf, least, cycles, split, true);
      splitAtRepeats(rest, areaOf, least, cycles, split, true);
      return;
    }
  }
  cycles.push_back(loop);
  split.push_back(side);
}

// Winding number of the cycle through `start` about point q; `on` is set
// when q lies on one of its edges.
int windingNumber(const State& s, uint32_t start, const Node& q, bool* on) {
  int w = 0;
  uint32_t p = start;
  do {
    const Node& P = s[p];
    const Node& N = s[P.next];
    const int side = orient(P, N, q);
    if (side == 0 && std::min(P.x, N.x) <= q.x && q.x <= std::max(P.x, N.x) &&
        std::min(P.y, N.y) <= q.y && q.y <= std::max(P.y, N.y))
      *on = true;
    if (P.y <= q.y) {
      if (N.y > q.y && side > 0) ++w;
    } else if (N.y <= q.y && side < 0) {
      --w;
    }
    p = P.next;
  } while (p != start);
  return w;
}

// The face's normal: the caller's when usable, else the loops' own (Newell's
// sum over their edges), else +z.
Vector faceNormal(const Vector* points, const std::vector<std::vector<uint32_t>>& loops, const Vector& given) {
  auto usable = [](const Vector& n) {
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && (n.x != 0 || n.y != 0 || n.z != 0);
  };
  if (usable(given)) return given;
  Vector n{0, 0, 0, 0};
  const Vector& o = points[loops[0][0]];
  for (const auto& loop : loops)
    for (size_t i = 0; i < loop.size(); ++i) {
      const Vector& p = points[loop[i]];
      const Vector& q = points[loop[(i + 1) % loop.size()]];
      const double py = p.y - o.y, pz = p.z - o.z, px = p.x - o.x;
      const double qy = q.y - o.y, qz = q.z - o.z, qx = q.x - o.x;
      n.x += (py - qy) * (pz + qz);
      n.y += (pz - qz) * (px + qx);
      n.z += (px - qx) * (py + qy);
    }
  return usable(n) ? n : Vector{0, 0, 1, 0};
}

// The face's plane: the two axes across the normal's largest component, in
// the order that keeps counter-clockwise about the normal counter-clockwise.
// Loops that run clockwise about the normal on the whole (a face given
// reversed) are worked in the mirror image: their triangles then follow the
// loops, clockwise about the normal.
struct FacePlane {
  const Vector* points = nullptr;
  int drop = 2;       // the axis left out
  double mirror = 1;  // -1 to work in the mirror image
  double flat = 0;    // areas this small next to the face's size are taken for rounding

  Node place(uint32_t i) const {
    const Vector& p = points[i];
    Node node;
    node.x = drop == 0 ? p.y : (drop == 1 ? p.z : p.x);
    node.y = drop == 0 ? p.z : (drop == 1 ? p.x : p.y);
    if (!std::isfinite(node.x)) node.x = 0;  // keeps the signs defined; the cuts stay whole
    if (!std::isfinite(node.y)) node.y = 0;
    node.x *= mirror;
    node.vertex = i;
    return node;
  }
  double areaOf(const std::vector<uint32_t>& loop) const {
    const Node o = place(loop[0]);
    double area = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
      const Node p = place(loop[i]), q = place(loop[(i + 1) % loop.size()]);
      area += ((p.x - o.x) * (q.y - o.y) - (q.x - o.x) * (p.y - o.y)) / 2;
    }
    return area;
  }
};

FacePlane planeOf(const Vector* points, const std::vector<std::vector<uint32_t>>& loops, const Vector& normal) {
  FacePlane f;
  f.points = points;
  const Vector n = faceNormal(points, loops, normal);
  const double an[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
  f.drop = an[0] >= an[1] && an[0] >= an[2] ? 0 : (an[1] >= an[2] ? 1 : 2);
  const double along = f.drop == 0 ? n.x : f.drop == 1 ? n.y : n.z;
  f.mirror = along < 0 ? -1 : 1;
  double sum = 0;
  for (const auto& loop : loops) sum += f.areaOf(loop);
  if (sum < 0) f.mirror = -f.mirror;
  const Node o = f.place(loops[0][0]);
  double extent = 0;
  for (const auto& loop : loops)
    for (uint32_t i : loop) {
      const Node p = f.place(i);
      extent = std::max({extent, std::fabs(p.x - o.x), std::fabs(p.y - o.y)});
    }
  f.flat = 1e-9 * extent * extent;
  return f;
}

// The cycles to triangulate, `total` vertices in all: a loop through one
// vertex twice whose two sides both run counter-clockwise (or have no area)
// is two loops that touch there; `split` marks per cycle a side of a loop
// cut in two. True where some vertex is used twice by the loops.
bool cyclesOf(const FacePlane& f, const std::vector<std::vector<uint32_t>>& loops, size_t total,
              std::vector<std::vector<uint32_t>>& cycles, std::vector<char>& split) {
  std::vector<uint32_t> all;
  all.reserve(total);
  for (const auto& loop : loops) all.insert(all.end(), loop.begin(), loop.end());
  std::sort(all.begin(), all.end());
  const bool repeated = std::adjacent_find(all.begin(), all.end()) != all.end();
  auto areaOf = [&f](const std::vector<uint32_t>& loop) { return f.areaOf(loop); };
  for (const auto& loop : loops) {
    if (repeated)
      splitAtRepeats(loop, areaOf, -f.flat, cycles, split);
    else
      cycles.push_back(loop), split.push_back(0);
  }
  return repeated;
}

// Each cycle's nodes placed in `s`, linked round, and each cycle measured
// (its first node, signed area and box).
std::vector<Loop> placeCycles(State& s, const FacePlane& f, const std::vector<std::vector<uint32_t>>& cycles) {
  std::vector<Loop> info(cycles.size());
  for (size_t k = 0; k < cycles.size(); ++k) {
    const auto& loop = cycles[k];
    const uint32_t first = static_cast<uint32_t>(s.nodes.size());
    for (size_t i = 0; i < loop.size(); ++i) {
      Node node = f.place(loop[i]);
      node.prev = i ? first + static_cast<uint32_t>(i) - 1 : first + static_cast<uint32_t>(loop.size()) - 1;
      node.next = i + 1 < loop.size() ? first + static_cast<uint32_t>(i) + 1 : first;
      s.nodes.push_back(node);
    }
    Loop& l = info[k];
    l.first = first;
    const Node& o = s[first];
    l.minX = l.maxX = o.x;
    l.minY = l.maxY = o.y;
    for (size_t i = 0; i < loop.size(); ++i) {
      const Node& p = s[first + static_cast<uint32_t>(i)];
      const Node& q = s[p.next];
      l.area += ((p.x - o.x) * (q.y - o.y) - (q.x - o.x) * (p.y - o.y)) / 2;
      l.minX = std::min(l.minX, p.x);
      l.maxX = std::max(l.maxX, p.x);
      l.minY = std::min(l.minY, p.y);
      l.maxY = std::max(l.maxY, p.y);
    }
  }
  return info;
}

// Boundaries are the loops of positive area and the sides of a loop cut in
// two (the first loop when none is); every other loop is a hole of the
// smallest boundary around it (its `parent`): the first of its vertices not
// on a boundary decides, or, when that one lies outside every boundary
// (loops that cross by rounding), any vertex inside. A loop with no vertex
// inside any boundary is listed in `alone`: bridged to a boundary it would
// fold triangles over the boundary's area, so it is triangulated on its own,
// turned over.
void findHoles(const State& s, std::vector<Loop>& info, const std::vector<char>& split,
               std::vector<size_t>& boundaries, std::vector<size_t>& alone) {
  for (size_t k = 0; k < info.size(); ++k)
    if (info[k].area > 0 || split[k]) boundaries.push_back(k);
  if (boundaries.empty()) boundaries.push_back(0);
  for (size_t k = 0; k < info.size(); ++k) {
    if (std::find(boundaries.begin(), boundaries.end(), k) != boundaries.end()) continue;
    Loop& hole = info[k];
    for (bool anyVertex : {false, true}) {
      double smallest = std::numeric_limits<double>::infinity();
      for (size_t b : boundaries) {
        const Loop& boundary = info[b];
        if (hole.maxX < boundary.minX || hole.minX > boundary.maxX || hole.maxY < boundary.minY ||
            hole.minY > boundary.maxY || !(boundary.area < smallest))
          continue;
        bool inside = false, allOn = true;
        uint32_t p = hole.first;
        do {
          bool on = false;
          const int w = windingNumber(s, boundary.first, s[p], &on);
          if (!on) {
            allOn = false;
            inside = w != 0;
            if (inside || !anyVertex) break;
          }
          p = s[p].next;
        } while (p != hole.first);
        if (inside || allOn) {
          hole.parent = static_cast<int>(b);
          smallest = boundary.area;
        }
      }
      if (hole.parent >= 0) break;
    }
    if (hole.parent < 0) alone.push_back(k);
  }
}

// A grid over the boundary `b` and its holes `inside`, where they are many.
// Bridges run to the left. Along the box's longer side a row of holes is
// joined one to the next; across it, each hole's ray meets the boundary's
// long edge, and the bridges fan out from that edge's far ends. So a box
// taller than wide is turned a quarter turn first (x, y to y, -x: exact, and
// every turn keeps its sign).
std::optional<Grid> gridOver(State& s, const std::vector<Loop>& info, const std::vector<std::vector<uint32_t>>& cycles,
                             size_t b, const std::vector<size_t>& inside) {
  if (inside.size() < kGridFrom) return std::nullopt;
  Loop box = info[b];
  size_t count = s.cycleSize(info[b].first);
  for (size_t k : inside) {
    box.minX = std::min(box.minX, info[k].minX);
    box.minY = std::min(box.minY, info[k].minY);
    box.maxX = std::max(box.maxX, info[k].maxX);
    box.maxY = std::max(box.maxY, info[k].maxY);
    count += cycles[k].size();
  }
  if (box.maxY - box.minY > box.maxX - box.minX) {
    auto turn = [&s](uint32_t first) {
      uint32_t p = first;
      do {
        const double x = s[p].x;
        s[p].x = s[p].y;
        s[p].y = -x;
        p = s[p].next;
      } while (p != first);
    };
    for (size_t k : inside) turn(info[k].first);
    turn(info[b].first);
    const Loop upright = box;
    box.minX = upright.minY;
    box.maxX = upright.maxY;
    box.minY = -upright.maxX;
    box.maxY = -upright.minX;
  }
  return std::optional<Grid>(std::in_place, box.minX, box.minY, box.maxX, box.maxY, count);
}

// Joins each of the holes `inside` to the cycle through `outer`, by a bridge
// (copies of two vertices) or where it touches the joined cycles at a vertex;
// both nodes of each further join at a touching vertex are added to
// `pinched`.
void joinHoles(State& s, const std::vector<Loop>& info, const std::vector<size_t>& inside, uint32_t outer,
               Grid* grid, std::vector<uint32_t>& pinched) {
  std::vector<uint32_t> holes;
  for (size_t k : inside) holes.push_back(s.leftmost(info[k].first));
  if (holes.empty()) return;
  // Left to right, so that each bridge meets the holes joined before it as
  // part of the boundary.
  std::sort(holes.begin(), holes.end(), [&](uint32_t i, uint32_t j) {
    return s[i].x < s[j].x || (s[i].x == s[j].x && (s[i].y < s[j].y || (s[i].y == s[j].y && i < j)));
  });
  // Vertices of the joined cycle, for holes that touch it.
  std::unordered_map<uint32_t, uint32_t> places;
  std::vector<uint32_t> hole;
  uint32_t p = outer;
  do {
    places.emplace(s[p].vertex, p);
    if (grid) grid->addPoint(s.nodes, p), grid->addEdge(s.nodes, p);
    p = s[p].next;
  } while (p != outer);
  for (uint32_t h : holes) {
    hole.clear();
    p = h;
    do {
      hole.push_back(p);
      p = s[p].next;
    } while (p != h);
    uint32_t joinedAt = kNone, joinedBy = kNone;
    for (uint32_t q : hole) {
      auto found = places.find(s[q].vertex);
      if (found != places.end() && s.pinch(found->second, q)) {
        joinedAt = found->second;
        joinedBy = q;
        break;
      }
    }
    const uint32_t copies = static_cast<uint32_t>(s.nodes.size());
    if (joinedAt == kNone) {
      joinedAt = s.bridgeEnd(h, outer, grid);
      if (joinedAt == kNone) joinedAt = s.nearest(h, outer);
      s.bridge(joinedAt, h);
    }
    // A hole that touches the joined cycles at a further vertex closes off
    // the part between (holes touching each other and the outline in a ring,
    // or one hole touching the outline at two corners). Joined there too, the
    // cycle through that vertex twice is cut in two, each part running round
    // its own region; otherwise the one cycle would pass through the vertex
    // twice and the triangles of both regions would meet there as one fan of
    // one record.
    for (uint32_t q : hole) {
      if (q == joinedBy) continue;
      auto found = places.find(s[q].vertex);
      if (found == places.end() || !s.pinch(found->second, q)) continue;
      pinched.push_back(q);
      pinched.push_back(found->second);
      if (grid) grid->addEdge(s.nodes, found->second);
    }
    for (uint32_t q : hole) places.emplace(s[q].vertex, q);
    if (grid) {
      // The hole's nodes, the copies a bridge made, and the joined node's
      // edge, which now runs into the hole.
      for (uint32_t q : hole) grid->addPoint(s.nodes, q), grid->addEdge(s.nodes, q);
      for (uint32_t q = copies; q < s.nodes.size(); ++q) grid->addPoint(s.nodes, q), grid->addEdge(s.nodes, q);
      grid->addEdge(s.nodes, joinedAt);
    }
  }
}

// Every cycle the joins left: the one through the outer node and those cut
// off from it at the `pinched` nodes.
std::vector<uint32_t> cyclesLeft(const State& s, uint32_t outer, std::vector<uint32_t>& pinched) {
  if (pinched.empty()) return {outer};
  std::vector<uint32_t> starts;
  std::vector<char> seen(s.nodes.size(), 0);
  pinched.insert(pinched.begin(), outer);
  for (uint32_t start : pinched) {
    if (seen[start]) continue;
    starts.push_back(start);
    uint32_t p = start;
    do {
      seen[p] = 1;
      p = s[p].next;
    } while (p != start);
  }
  return starts;
}

}  // namespace

bool kwTriangulateLoops(const Vector* points, size_t pointCount,
                        const std::vector<std::vector<uint32_t>>& loops, const Vector& normal,
                        std::vector<std::array<uint32_t, 3>>* out) {
  if (!out || (!points && pointCount)) return false;
  size_t total = 0;
  for (const auto& loop : loops) {
    if (loop.size() < 3) return false;
    for (uint32_t i : loop)
      if (i >= pointCount) return false;
    total += loop.size();
  }
  if (loops.empty()) return true;

  const FacePlane plane = planeOf(points, loops, normal);
  std::vector<std::vector<uint32_t>> cycles;
  std::vector<char> split;  // per cycle: a side of a loop cut in two
  const bool repeated = cyclesOf(plane, loops, total, cycles, split);

  // The buffers of one call serve the next on the same thread: the booleans
  // triangulate many small faces.
  thread_local State s;
  s.nodes.clear();
  s.nodes.reserve(total + 2 * cycles.size());
  s.edges.clear();
  s.guarded = false;
  s.triangles = out;
  std::vector<Loop> info = placeCycles(s, plane, cycles);
  std::vector<size_t> boundaries, alone;
  findHoles(s, info, split, boundaries, alone);

  // Holes are bridged by copies of two vertices; loops may share vertices.
  if (repeated || boundaries.size() < info.size()) {
    s.guarded = true;
    s.edges.reserve(2 * total);
    for (const auto& loop : loops)
      for (size_t i = 0; i < loop.size(); ++i) s.edges.insert(edgeKey(loop[i], loop[(i + 1) % loop.size()]));
  }

  for (size_t k : alone) {
    uint32_t p = info[k].first;
    do {
      s[p].x = -s[p].x;
      p = s[p].next;
    } while (p != info[k].first);
    boundaries.push_back(k);
  }
  for (size_t b : boundaries) {
    const uint32_t outer = info[b].first;
    std::vector<size_t> inside;  // the boundary's holes
    for (size_t k = 0; k < info.size(); ++k)
      if (info[k].parent == static_cast<int>(b)) inside.push_back(k);
    std::optional<Grid> grid = gridOver(s, info, cycles, b, inside);
    std::vector<uint32_t> pinched;  // both nodes of each join at a hole's second vertex
    joinHoles(s, info, inside, outer, grid ? &*grid : nullptr, pinched);
    s.manyHoles = grid.has_value();
    for (uint32_t start : cyclesLeft(s, outer, pinched)) {
      const bool indexed = s.cycleSize(start) >= kIndexedFrom;
      s.prepare(start, indexed);
      s.clip(start, indexed);
    }
  }
  return true;
}

namespace {

// A needle: corners exactly in line, or (`withoutNormal`) so nearly that the
// face has no normal in doubles (the unit normal a solid's face gets is
// zero), which an exchange file would write as a facet with no direction.
// Split as a needle, such a face moves the surface by its height, below the
// rounding of its corners.
bool inLine(const Vector* points, const std::array<uint32_t, 3>& t, bool withoutNormal) {
  const Vector &a = points[t[0]], &b = points[t[1]], &c = points[t[2]];
  if (kwPointsInLine(&a, &b, &c)) return true;
  if (!withoutNormal || kwClearlyNotInLine(&a, &b, &c)) return false;
  Vector n;
  kwTriangleNormal(&n, &a, &b, &c);
  return n.x == 0 && n.y == 0 && n.z == 0;
}

// Of three distinct points in one line, the one between the other two
// (exact: each coordinate compared as it stands). `nearlyInLine`: where the
// points are not exactly in line, the one opposite the longest edge (they
// may then agree on an axis the line does not run across).
int middleOf(const Vector* points, const std::array<uint32_t, 3>& t, bool nearlyInLine = false) {
  if (nearlyInLine && !kwPointsInLine(&points[t[0]], &points[t[1]], &points[t[2]])) {
    int m = 0;
    double longest = -1;
    for (int k = 0; k < 3; ++k) {
      Vector e;
      kwSubtractVectors(&e, &points[t[(k + 2) % 3]], &points[t[(k + 1) % 3]]);
      if (kwSquaredLength(&e) > longest) longest = kwSquaredLength(&e), m = k;
    }
    return m;
  }
  for (double Vector::*axis : {&Vector::x, &Vector::y, &Vector::z}) {
    const double p = points[t[0]].*axis, q = points[t[1]].*axis, r = points[t[2]].*axis;
    if (p == q && q == r) continue;  // the line runs across this axis
    if ((p < q && q < r) || (r < q && q < p)) return 1;
    if ((q < p && p < r) || (r < p && p < q)) return 0;
    return 2;
  }
  return -1;
}

uint64_t directed(uint32_t u, uint32_t v) { return (uint64_t{u} << 32) | v; }

// The work of kwSplitNeedles (see triangulate.h): the needles are first
// split one at a time (splitOneByOne), then the groups of needles side by
// side that are left go whole (splitGroups), and the faces cancelled or
// removed on the way are dropped at the end (finish).
class NeedleSplit {
 public:
  NeedleSplit(const Vector* points, std::vector<std::array<uint32_t, 3>>& tris, bool mayShareEdges,
              bool withoutNormal)
      : points_(points), tris_(tris), mayShareEdges_(mayShareEdges), withoutNormal_(withoutNormal) {}

  // Finds the needles and lists the uses of the edges about their corners;
  // false where there is no needle.
  bool findNeedles();
  // Every split or removal ends one needle and makes none, so this ends; a
  // split can make a needle's neighbour suitable, hence the rounds.
  void splitOneByOne();
  // Needles left side by side (the face across each long edge is a needle
  // too: four or more corners in line, or a fan of needles about one corner)
  // cover nothing together. Where such a group of needles joined by edges
  // has a border whose loops (several where it passes a point twice) each
  // run along its line one way and back the other, the group goes, and each
  // face beyond the border is cut at the points of the other side that lie
  // on its border edge (so it keeps its plane and covers what it covered);
  // the two sides then meet edge to edge. A piece that runs exactly the
  // other way round a face already there (the surface folds over itself)
  // cancels with it. On a strictly closed surface, done only where every
  // edge touched stays used once each way. With `mayShareEdges` the two
  // sides may also meet at an edge the surface already has: the surface
  // there is two parts touching along that edge (as where the rounding
  // pinched a thin part), each edge then used as often one way as the
  // other, and the caller's pairing parts them.
  void splitGroups();
  // Drops the faces cancelled or removed; gives how many needles are left.
  size_t finish();

 private:
  // A face beyond a group's border, cut at the points of the other side
  // that lie on its border edge u -> v.
  struct Cut {
    uint32_t face, u, v, far;
    std::vector<uint32_t> points;  // from v towards u
  };
  // A face a cut makes, in the cut face's slot (the first piece) or a new
  // one, or cancelling a face already there running the other way round.
  struct Piece {
    std::array<uint32_t, 3> corners;
    uint32_t slot, cancels;
  };

  bool near(uint32_t v) const { return v < nearSlot_.size() && nearSlot_[v] != kNone; }
  void list(uint32_t t);
  void set(uint32_t t);
  bool owns(uint32_t t) const;
  void unset(uint32_t t);
  bool splitAcross(uint32_t t, uint32_t a, uint32_t b, uint32_t c);
  bool removeMiddle(uint32_t t, uint32_t a, uint32_t b, uint32_t c);

  template <typename EachPoint>
  void facesAbout(EachPoint&& eachPoint);
  void markGone();
  bool needle(const std::array<uint32_t, 3>& t) const { return inLine(points_, t, withoutNormal_); }
  bool inGroup(uint32_t g) const { return done_[g] && needle(tris_[g]); }
  bool zip(uint32_t start);
  bool gatherGroup(uint32_t start);
  bool dropGroupWithoutBorder();
  void chooseAxis();
  double along(uint32_t p) const { return points_[p].*axis_; }
  bool walkBorder();
  bool cutAlongLoops();
  uint32_t lowestAt(uint32_t p) const;
  bool cutAtEveryPoint();
  void countUses(const std::array<uint32_t, 3>& f, int by);
  bool planPieces();
  int usesAfter(uint64_t key, bool everyPoint) const;
  bool usesStayPaired(bool everyPoint);
  void applyZip();

  const Vector* points_;
  std::vector<std::array<uint32_t, 3>>& tris_;
  const bool mayShareEdges_;
  const bool withoutNormal_;
  std::vector<uint32_t> needles_;
  size_t left_ = 0;
  // Each directed edge's use, 3 t + k for the edge from corner k of
  // triangle t; kNone where it is used more than once. Every edge looked at
  // has a needle's corner at one end (a face made in line has its corners
  // among those of the needles it came from), so only the faces touching
  // those corners are listed (all of an edge's uses are then among them).
  // `nearSlot_` numbers those corners.
  std::vector<uint32_t> nearSlot_;
  uint32_t nearCount_ = 0;
  std::unordered_map<uint64_t, uint32_t> uses_;
  // Once groups of needles are split, the faces at each of the needles'
  // corners (the only points asked about): a face is listed again at its
  // corners whenever it is set anew, so a listed face may since have left
  // the point (facesAbout looks). The counts over the faces about a group's
  // points then need not look at every face.
  std::vector<std::vector<uint32_t>> facesAt_;
  bool listing_ = false;
  std::vector<uint32_t> dropped_;  // faces cancelled or removed, each once

  // The groups' work.
  std::vector<char> done_;
  std::vector<uint32_t> about_;
  std::vector<char> gone_;  // the faces dropped so far (dropped_ only grows)
  size_t goneSeen_ = 0;
  std::vector<uint32_t> group_, border_, loopEnds_;
  std::vector<std::pair<uint32_t, uint32_t>> edges_;  // border edges u -> v
  std::vector<char> walked_;
  double Vector::*axis_ = &Vector::x;
  bool everyPoint_ = false;
  std::vector<Cut> cuts_;
  std::vector<Piece> pieces_;
  std::vector<uint32_t> cutFaces_, cancelled_, onLine_;
  std::vector<std::pair<uint32_t, std::array<uint32_t, 3>>> renamed_;  // faces about copies made one
  std::unordered_map<uint32_t, uint32_t> lowest_;  // copy -> the lowest point at its position
  std::unordered_map<uint64_t, int> held_;         // directed edge -> faces using it
  std::unordered_map<uint64_t, int> change_;       // directed edge -> uses added (negative: removed)
};

bool NeedleSplit::findNeedles() {
  uint32_t highest = 0;
  for (uint32_t i = 0; i < tris_.size(); ++i) {
    highest = std::max({highest, tris_[i][0], tris_[i][1], tris_[i][2]});
    if (needle(tris_[i])) needles_.push_back(i);
  }
  if (needles_.empty()) return false;
  left_ = needles_.size();
  nearSlot_.assign(size_t{highest} + 1, kNone);
  for (uint32_t t : needles_)
    for (uint32_t v : tris_[t])
      if (nearSlot_[v] == kNone) nearSlot_[v] = nearCount_++;
  for (uint32_t i = 0; i < tris_.size(); ++i) {
    if (!near(tris_[i][0]) && !near(tris_[i][1]) && !near(tris_[i][2])) continue;
    for (uint32_t k = 0; k < 3; ++k) {
      auto [at, fresh] = uses_.emplace(directed(tris_[i][k], tris_[i][(k + 1) % 3]), 3 * i + k);
      if (!fresh) at->second = kNone;
    }
  }
  return true;
}

void NeedleSplit::list(uint32_t t) {
  for (uint32_t v : tris_[t])
    if (near(v)) facesAt_[nearSlot_[v]].push_back(t);
}

void NeedleSplit::set(uint32_t t) {
  for (uint32_t k = 0; k < 3; ++k) {
    auto [at, fresh] = uses_.emplace(directed(tris_[t][k], tris_[t][(k + 1) % 3]), 3 * t + k);
    if (!fresh) at->second = kNone;
  }
  if (listing_) list(t);
}

// Every edge of t used by t alone.
bool NeedleSplit::owns(uint32_t t) const {
  for (uint32_t k = 0; k < 3; ++k) {
    auto found = uses_.find(directed(tris_[t][k], tris_[t][(k + 1) % 3]));
    if (found == uses_.end() || found->second != 3 * t + k) return false;
  }
  return true;
}

void NeedleSplit::unset(uint32_t t) {
  for (uint32_t k = 0; k < 3; ++k) uses_.erase(directed(tris_[t][k], tris_[t][(k + 1) % 3]));
}

// Cuts the neighbour of the needle t = (a, b, c) across its long edge at c.
bool NeedleSplit::splitAcross(uint32_t t, uint32_t a, uint32_t b, uint32_t c) {
  auto across = uses_.find(directed(b, a));
  if (across == uses_.end() || across->second == kNone) return false;
  const uint32_t n = across->second / 3, k = across->second % 3;
  const uint32_t x = tris_[n][(k + 2) % 3];
  // On a strictly closed surface every edge touched must be this face's
  // alone, so that the counts below are exact. Before the pairing an edge
  // of the two may be shared: the split keeps each of their edges' uses
  // (only a - b and b - a go, and c - x comes both ways), so it is sound
  // whatever other faces use them.
  if (x == c || x == a || x == b || needle({a, b, x})) return false;
  if (!mayShareEdges_ && (!owns(t) || !owns(n))) return false;
  // The new faces are (a, x, c) and (x, b, c), joined by c - x. Where a
  // face already runs the other way round one of them (the surface folds
  // over itself there), the two cancel: neither is kept. Any other face
  // on c - x must leave that edge used at most once each way.
  auto holder = [&](uint32_t from, uint32_t to, uint32_t third, bool* cancels) {
    *cancels = false;
    auto found = uses_.find(directed(from, to));
    if (found == uses_.end()) return kNone;
    if (found->second == kNone) return kNone - 1;
    const uint32_t f = found->second / 3, j = found->second % 3;
    *cancels = tris_[f][(j + 2) % 3] == third && (mayShareEdges_ || owns(f));
    return f;
  };
  bool cancelsFirst = false, cancelsSecond = false;
  const uint32_t onCx = holder(c, x, a, &cancelsFirst), onXc = holder(x, c, b, &cancelsSecond);
  if (!mayShareEdges_ && (onCx == kNone - 1 || onXc == kNone - 1)) return false;
  const int cx = !cancelsSecond + (onCx != kNone && !cancelsFirst);
  const int xc = !cancelsFirst + (onXc != kNone && !cancelsSecond);
  if (!mayShareEdges_ && (cx > 1 || xc > 1)) return false;
  const uint32_t first = cancelsFirst ? onCx : kNone, second = cancelsSecond ? onXc : kNone;
  unset(t);
  unset(n);
  tris_[t] = {a, x, c};
  tris_[n] = {x, b, c};
  for (uint32_t f : {first, second})
    if (f != kNone) unset(f);
  for (auto [f, made] : {std::pair{first, t}, std::pair{second, n}}) {
    if (f != kNone) {
      dropped_.push_back(f);
      dropped_.push_back(made);
    } else {
      set(made);
    }
  }
  return true;
}

// Where c has only three faces about it, the needle and (c, b, w) and
// (a, c, w) (a needle beside another, whose long edge has no neighbour to
// cut), the three are the one face (a, b, w) cut at c, which lies on its
// edge a - b: they become that face. Edges a - b, b - w and w - a keep their
// uses, those to c go both ways, and the volume is unchanged (c, a, b and w
// span none).
bool NeedleSplit::removeMiddle(uint32_t t, uint32_t a, uint32_t b, uint32_t c) {
  auto faceOn = [&](uint32_t from, uint32_t to) {
    auto found = uses_.find(directed(from, to));
    return found == uses_.end() || found->second == kNone ? kNone : found->second;
  };
  const uint32_t first = faceOn(c, b), second = faceOn(a, c);
  if (first == kNone || second == kNone || first / 3 == second / 3) return false;
  const uint32_t n1 = first / 3, n2 = second / 3;
  const uint32_t w = tris_[n1][(first % 3 + 2) % 3];
  if (w != tris_[n2][(second % 3 + 2) % 3] || w == a || w == b || w == c) return false;
  if (!owns(t) || !owns(n1) || !owns(n2) || needle({a, b, w})) return false;
  unset(t);
  unset(n1);
  unset(n2);
  tris_[t] = {a, b, w};
  set(t);
  dropped_.push_back(n1);
  dropped_.push_back(n2);
  return true;
}

void NeedleSplit::splitOneByOne() {
  for (bool progress = true; progress && left_;) {
    progress = false;
    for (uint32_t& t : needles_) {
      if (t == kNone) continue;
      const int m = middleOf(points_, tris_[t], withoutNormal_);
      if (m < 0 || kwSamePosition(points_[tris_[t][0]], points_[tris_[t][1]]) ||
          kwSamePosition(points_[tris_[t][1]], points_[tris_[t][2]]) ||
          kwSamePosition(points_[tris_[t][2]], points_[tris_[t][0]]))
        continue;
      // The needle as (a, b, c) with c between a and b.
      const uint32_t c = tris_[t][m], a = tris_[t][(m + 1) % 3], b = tris_[t][(m + 2) % 3];
      if (!splitAcross(t, a, b, c) && !removeMiddle(t, a, b, c)) continue;
      t = kNone;
      --left_;
      progress = true;
    }
  }
}

// The faces now at any of the points `eachPoint` names, each once, in the
// order of their numbers (the order a walk over every face would meet them
// in), into about_. A point that is no needle's corner adds none: every edge
// counted has a needle's corner at one end, and the faces on it are listed
// there.
template <typename EachPoint>
void NeedleSplit::facesAbout(EachPoint&& eachPoint) {
  about_.clear();
  eachPoint([&](uint32_t v) {
    if (!near(v)) return;
    for (uint32_t t : facesAt_[nearSlot_[v]])
      if (tris_[t][0] == v || tris_[t][1] == v || tris_[t][2] == v) about_.push_back(t);
  });
  std::sort(about_.begin(), about_.end());
  about_.erase(std::unique(about_.begin(), about_.end()), about_.end());
}

void NeedleSplit::markGone() {
  gone_.resize(tris_.size(), 0);
  for (; goneSeen_ < dropped_.size(); ++goneSeen_) gone_[dropped_[goneSeen_]] = 1;
}

void NeedleSplit::splitGroups() {
  if (!left_) return;
  done_.assign(tris_.size(), 0);
  for (uint32_t t : dropped_) done_[t] = 1;
  listing_ = true;
  facesAt_.resize(nearCount_);
  for (uint32_t t = 0; t < tris_.size(); ++t) list(t);
  for (uint32_t t : needles_)
    if (t != kNone && !done_[t] && needle(tris_[t]) && !zip(t))
      for (uint32_t g : group_) done_[g] = 1;  // tried: not again from another of its needles
}

// The group of needles joined to `start` splits away, or nothing changes
// (false).
bool NeedleSplit::zip(uint32_t start) {
  if (!gatherGroup(start)) return false;
  if (edges_.empty()) return dropGroupWithoutBorder();
  if (edges_.size() < 3) return false;
  chooseAxis();
  renamed_.clear();
  everyPoint_ = !cutAlongLoops();
  if (everyPoint_ && !(mayShareEdges_ && cutAtEveryPoint())) return false;
  if (!planPieces() || !usesStayPaired(everyPoint_)) return false;
  applyZip();
  return true;
}

// The needles joined to `start` by edges into group_, and the edges of
// their border (those whose face across is no needle of the group) into
// edges_. False where an edge of the group has no single face across, a
// needle of it shares an edge, or has two corners at one place.
bool NeedleSplit::gatherGroup(uint32_t start) {
  group_.assign(1, start);
  done_[start] = 1;
  for (size_t i = 0; i < group_.size(); ++i)
    for (uint32_t k = 0; k < 3; ++k) {
      const auto& f = tris_[group_[i]];
      auto found = uses_.find(directed(f[(k + 1) % 3], f[k]));
      if (found == uses_.end() || found->second == kNone) return false;
      const uint32_t g = found->second / 3;
      if (!done_[g] && needle(tris_[g])) {
        done_[g] = 1;
        group_.push_back(g);
      }
    }
  edges_.clear();
  for (uint32_t t : group_) {
    if (!owns(t)) return false;
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t u = tris_[t][k], v = tris_[t][(k + 1) % 3];
      if (kwSamePosition(points_[u], points_[v])) return false;
      if (inGroup(uses_.find(directed(v, u))->second / 3)) continue;
      edges_.emplace_back(u, v);
    }
  }
  return true;
}

// No border: the needles are a closed part on their own (two on the same
// three points facing each other, left by a collapse), which covers nothing
// and goes whole.
bool NeedleSplit::dropGroupWithoutBorder() {
  // (The uses map may hold one use of an edge that earlier cuts left
  // shared: every other face about the group's corners is asked.)
  auto inside = [&](uint32_t u, uint32_t v) {
    for (uint32_t t : group_)
      for (uint32_t k = 0; k < 3; ++k)
        if (tris_[t][k] == u && tris_[t][(k + 1) % 3] == v) return true;
    return false;
  };
  markGone();
  facesAbout([&](auto each) {
    for (uint32_t t : group_)
      for (uint32_t v : tris_[t]) each(v);
  });
  for (uint32_t t : about_) {
    if (gone_[t] || std::find(group_.begin(), group_.end(), t) != group_.end()) continue;
    for (uint32_t k = 0; k < 3; ++k)
      if (inside(tris_[t][k], tris_[t][(k + 1) % 3]) || inside(tris_[t][(k + 1) % 3], tris_[t][k])) return false;
  }
  for (uint32_t t : group_) unset(t), dropped_.push_back(t);
  left_ -= group_.size();
  return true;
}

// Along the line: the coordinate that varies most (every coordinate that
// varies at all orders the points exactly).
void NeedleSplit::chooseAxis() {
  axis_ = &Vector::x;
  double spread = -1;
  for (double Vector::*ax : {&Vector::x, &Vector::y, &Vector::z}) {
    const auto [lo, hi] = std::minmax_element(edges_.begin(), edges_.end(), [&](const auto& p, const auto& q) {
      return points_[p.first].*ax < points_[q.first].*ax;
    });
    const double range = points_[hi->first].*ax - points_[lo->first].*ax;
    if (range > spread) spread = range, axis_ = ax;
  }
}

// The border as loops into border_ (each ending at its entry of loopEnds_).
// It may pass a point twice (two loops along the line pinched there): a
// walk that came up to that point goes back down from it, one that came
// down goes up again. False where a walk has no single way on.
bool NeedleSplit::walkBorder() {
  std::sort(edges_.begin(), edges_.end());
  walked_.assign(edges_.size(), 0);
  border_.clear();
  loopEnds_.clear();
  for (size_t s = 0; s < edges_.size(); ++s) {
    if (walked_[s]) continue;
    for (size_t e = s;;) {
      walked_[e] = 1;
      border_.push_back(edges_[e].first);
      const uint32_t from = edges_[e].first, at = edges_[e].second;
      const auto leaving = std::equal_range(edges_.begin(), edges_.end(), std::pair<uint32_t, uint32_t>(at, 0),
                                            [](const auto& p, const auto& q) { return p.first < q.first; });
      size_t next = edges_.size();
      for (auto it = leaving.first; it != leaving.second; ++it) {
        const bool fits = leaving.second - leaving.first == 1 ||
                          (along(at) > along(from) ? along(it->second) < along(at) : along(it->second) > along(at));
        if (!fits) continue;
        if (next != edges_.size()) return false;  // no single way on
        next = static_cast<size_t>(it - edges_.begin());
      }
      if (next == edges_.size()) return false;
      if (next == s) break;
      if (walked_[next]) return false;
      e = next;
    }
    loopEnds_.push_back(static_cast<uint32_t>(border_.size()));
  }
  return true;
}

// The cuts where each border loop runs up its line strictly to its far end
// and strictly back: each border edge's face beyond is cut at the points of
// the other side strictly between the edge's ends. False where a loop does
// not, or two points of the border share a place.
bool NeedleSplit::cutAlongLoops() {
  if (!walkBorder()) return false;
  cuts_.clear();
  for (size_t l = 0, first = 0; l < loopEnds_.size(); first = loopEnds_[l++]) {
    const auto loop = border_.begin() + first;
    const size_t n = loopEnds_[l] - first;
    if (n < 3) return false;
    size_t low = 0;
    for (size_t i = 1; i < n; ++i)
      if (along(loop[i]) < along(loop[low])) low = i;
    std::rotate(loop, loop + low, loop + n);
    // Up strictly to the far end, then down strictly back.
    size_t high = 0;
    while (high + 1 < n && along(loop[high + 1]) > along(loop[high])) ++high;
    for (size_t i = high; i < n; ++i)
      if (!(along(loop[(i + 1) % n]) < along(loop[i]))) return false;
    // Each border edge u -> v and the points of the other side strictly
    // between u and v.
    for (size_t i = 0; i < n; ++i) {
      const uint32_t u = loop[i], v = loop[(i + 1) % n];
      const bool up = i < high;
      Cut cut{uses_.find(directed(v, u))->second / 3, u, v, kNone, {}};
      // Only the border edge's use must be the face's own: its other two
      // edges keep their uses in the pieces, and with `mayShareEdges` an
      // earlier split may have given them a second one.
      if (!mayShareEdges_ && !owns(cut.face)) return false;
      const auto& f = tris_[cut.face];
      for (uint32_t k = 0; k < 3; ++k)
        if (f[k] == v) cut.far = f[(k + 2) % 3];
      const double lo = std::min(along(u), along(v)), hi = std::max(along(u), along(v));
      for (size_t j = up ? high : 0; j < (up ? n : high + 1); ++j) {
        const uint32_t q = loop[j];
        if (along(q) > lo && along(q) < hi) cut.points.push_back(q);
        if ((along(q) == lo || along(q) == hi) && q != u && q != v) return false;  // two points at one place
      }
      std::sort(cut.points.begin(), cut.points.end(), [&](uint32_t p, uint32_t q) {
        return along(u) < along(v) ? along(p) > along(q) : along(p) < along(q);
      });
      cuts_.push_back(std::move(cut));
    }
  }
  return true;
}

uint32_t NeedleSplit::lowestAt(uint32_t p) const {
  auto found = lowest_.find(p);
  return found == lowest_.end() ? p : found->second;
}

// A border that goes up and down along its line more than once (or passes
// two copies of one point, which the pairing gave to two fans meeting
// there) has no single way of meeting its sides. Where the caller pairs
// shared edges, the copies of one point on the border become one (the
// lowest: every face about them takes it, into renamed_) and each face
// beyond is cut at every border point strictly inside its border edge: each
// stretch between two neighbouring points along the line is then run as
// often one way as the other (the border is closed), and the pairing sorts
// the uses by their order about the line, as for any edge that parts meet
// along. False where a face about a copy would repeat a corner.
bool NeedleSplit::cutAtEveryPoint() {
  renamed_.clear();
  onLine_.clear();
  for (const auto& [u, v] : edges_) onLine_.push_back(u), onLine_.push_back(v);
  std::sort(onLine_.begin(), onLine_.end(),
            [&](uint32_t p, uint32_t q) { return along(p) < along(q) || (along(p) == along(q) && p < q); });
  onLine_.erase(std::unique(onLine_.begin(), onLine_.end()), onLine_.end());
  // Along the line one coordinate orders the points: equal there is one
  // position.
  lowest_.clear();
  for (size_t i = 1; i < onLine_.size(); ++i)
    if (along(onLine_[i]) == along(onLine_[i - 1])) lowest_[onLine_[i]] = lowestAt(onLine_[i - 1]);
  onLine_.erase(std::remove_if(onLine_.begin(), onLine_.end(), [&](uint32_t p) { return lowestAt(p) != p; }),
                onLine_.end());
  cuts_.clear();
  for (const auto& [u, v] : edges_) {
    Cut cut{uses_.find(directed(v, u))->second / 3, lowestAt(u), lowestAt(v), kNone, {}};
    const auto& f = tris_[cut.face];
    for (uint32_t k = 0; k < 3; ++k)
      if (f[k] == v) cut.far = f[(k + 2) % 3];
    const double lo = std::min(along(u), along(v)), hi = std::max(along(u), along(v));
    for (uint32_t q : onLine_)
      if (along(q) > lo && along(q) < hi) cut.points.push_back(q);
    if (along(v) > along(u)) std::reverse(cut.points.begin(), cut.points.end());  // from v towards u
    cuts_.push_back(std::move(cut));
  }
  if (lowest_.empty()) return true;
  // Every other face about a copy takes the lowest (the cut faces take it
  // in their pieces; a face beyond the border that is not cut keeps its
  // place and takes it too).
  markGone();
  std::vector<uint32_t> skip(group_);
  for (const Cut& cut : cuts_)
    if (!cut.points.empty()) skip.push_back(cut.face);
  std::sort(skip.begin(), skip.end());
  facesAbout([&](auto each) {
    for (const auto& [copy, to] : lowest_) each(copy);
  });
  for (uint32_t t : about_) {
    if (gone_[t] || std::binary_search(skip.begin(), skip.end(), t) ||
        (!lowest_.count(tris_[t][0]) && !lowest_.count(tris_[t][1]) && !lowest_.count(tris_[t][2])))
      continue;
    const std::array<uint32_t, 3> f{lowestAt(tris_[t][0]), lowestAt(tris_[t][1]), lowestAt(tris_[t][2])};
    if (f[0] == f[1] || f[1] == f[2] || f[2] == f[0]) return false;
    renamed_.emplace_back(t, f);
  }
  return true;
}

void NeedleSplit::countUses(const std::array<uint32_t, 3>& f, int by) {
  for (uint32_t k = 0; k < 3; ++k) change_[directed(f[k], f[(k + 1) % 3])] += by;
}

// The pieces each cut face becomes (pieces_), the faces they cancel
// (cancelled_), and the change of every edge's uses (change_) that taking
// away the group and the cut faces and setting the pieces and the renamed
// faces makes. False where a face is cut twice or a piece would be a face
// through one point twice.
bool NeedleSplit::planPieces() {
  change_.clear();
  cutFaces_.clear();
  for (const Cut& cut : cuts_)
    if (!cut.points.empty()) cutFaces_.push_back(cut.face);
  std::sort(cutFaces_.begin(), cutFaces_.end());
  if (std::adjacent_find(cutFaces_.begin(), cutFaces_.end()) != cutFaces_.end()) return false;
  pieces_.clear();
  cancelled_.clear();
  for (uint32_t t : group_) countUses(tris_[t], -1);
  // (Only the edges at a copy change: the faces across the others may not
  // be listed.)
  for (const auto& [t, f] : renamed_)
    for (uint32_t k = 0; k < 3; ++k) {
      const uint64_t was = directed(tris_[t][k], tris_[t][(k + 1) % 3]), is = directed(f[k], f[(k + 1) % 3]);
      if (was != is) --change_[was], ++change_[is];
    }
  for (const Cut& cut : cuts_) {
    if (cut.points.empty()) continue;
    countUses(tris_[cut.face], -1);
    uint32_t from = cut.v, slot = cut.face;
    for (size_t k = 0; k <= cut.points.size(); ++k) {
      const uint32_t to = k < cut.points.size() ? cut.points[k] : cut.u;
      if (to == cut.far) return false;
      Piece piece{{from, to, cut.far}, slot, kNone};
      auto found = uses_.find(directed(to, from));
      if (found != uses_.end() && found->second != kNone) {
        const uint32_t g = found->second / 3;
        if (tris_[g][(found->second % 3 + 2) % 3] == cut.far && owns(g) && !inGroup(g) &&
            !std::binary_search(cutFaces_.begin(), cutFaces_.end(), g) &&
            std::find(cancelled_.begin(), cancelled_.end(), g) == cancelled_.end()) {
          piece.cancels = g;
          cancelled_.push_back(g);
          countUses(tris_[g], -1);
        }
      }
      if (piece.cancels == kNone) countUses(piece.corners, 1);
      pieces_.push_back(piece);
      slot = kNone;
      from = to;
    }
  }
  return true;
}

// How many faces use the directed edge `key` once the planned change is
// made.
int NeedleSplit::usesAfter(uint64_t key, bool everyPoint) const {
  auto found = uses_.find(key);
  int before = found == uses_.end() ? 0 : found->second == kNone ? 2 : 1;
  if (everyPoint) {
    auto counted = held_.find(key);
    before = counted == held_.end() ? 0 : counted->second;
  }
  auto changed = change_.find(key);
  return before + (changed == change_.end() ? 0 : changed->second);
}

// Every edge touched ends used at most once (with `mayShareEdges` as often
// as the surface likes), as often each way. The uses map tells one use from
// several only: where the cuts at every point may share edges, their uses
// are counted over the faces.
bool NeedleSplit::usesStayPaired(bool everyPoint) {
  held_.clear();
  if (everyPoint) {
    markGone();
    facesAbout([&](auto each) {
      for (const auto& [key, by] : change_) each(static_cast<uint32_t>(key >> 32)), each(static_cast<uint32_t>(key));
    });
    for (uint32_t t : about_)
      for (uint32_t k = 0; k < 3 && !gone_[t]; ++k) {
        const uint32_t u = tris_[t][k], v = tris_[t][(k + 1) % 3];
        if (change_.count(directed(u, v)) || change_.count(directed(v, u))) ++held_[directed(u, v)];
      }
  }
  for (const auto& [key, by] : change_) {
    const int count = usesAfter(key, everyPoint);
    if (count < 0 || (count > 1 && !mayShareEdges_) || count != usesAfter((key << 32) | (key >> 32), everyPoint))
      return false;
  }
  return true;
}

// The planned change made: the group and the faces cancelled go, the cut
// faces become their pieces and the faces about copies take the lowest.
void NeedleSplit::applyZip() {
  for (uint32_t t : group_) unset(t), dropped_.push_back(t);
  for (uint32_t g : cancelled_) unset(g), dropped_.push_back(g);
  for (uint32_t f : cutFaces_) unset(f);
  for (const auto& [t, f] : renamed_) unset(t);
  for (const auto& [t, f] : renamed_) tris_[t] = f, set(t);
  for (const Piece& piece : pieces_) {
    uint32_t slot = piece.slot;
    if (piece.cancels != kNone) {
      if (slot != kNone) dropped_.push_back(slot);
      continue;
    }
    if (slot == kNone) {
      slot = static_cast<uint32_t>(tris_.size());
      tris_.push_back(piece.corners);
      done_.push_back(0);
    } else {
      tris_[slot] = piece.corners;
    }
    set(slot);
  }
  left_ -= group_.size();
}

size_t NeedleSplit::finish() {
  if (!dropped_.empty()) {
    std::sort(dropped_.begin(), dropped_.end());
    size_t kept = 0, d = 0;
    for (uint32_t i = 0; i < tris_.size(); ++i) {
      if (d < dropped_.size() && dropped_[d] == i) {
        ++d;
        continue;
      }
      tris_[kept++] = tris_[i];
    }
    tris_.resize(kept);
  }
  return left_;
}

}  // namespace

size_t kwSplitNeedles(const Vector* points, std::vector<std::array<uint32_t, 3>>* triangles, bool mayShareEdges,
                      bool withoutNormal) {
  if (!points || !triangles) return 0;
  NeedleSplit split(points, *triangles, mayShareEdges, withoutNormal);
  if (!split.findNeedles()) return 0;
  split.splitOneByOne();
  split.splitGroups();
  return split.finish();
}
