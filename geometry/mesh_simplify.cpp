// The one simplification stage of the booleans (see mesh_simplify.h).
#include "geometry/mesh_simplify.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <tuple>
#include <vector>

#include "geometry/mesh_arrangement.h"
#include "geometry/predicates.h"
#include "geometry/solid.h"
#include "geometry/triangulate.h"
#include "geometry/vector.h"

namespace {

constexpr uint32_t kEmpty = UINT32_MAX;

// Whether `frozen` is given and marks v (see kwSimplifyCombined); points
// past its end, made since, are not frozen.
bool isFrozen(const std::vector<uint8_t>* frozen, uint32_t v) { return frozen && v < frozen->size() && (*frozen)[v]; }

// Points within `tolerance` of one another (by distance, in doubles) are one
// point: each cluster of points so joined, one to the next, takes the number
// of its least point, so an operand vertex wins over a made point and the
// first operand's over the second's. Only points some face uses take part.
// Where `apartAtOnePosition`, two points at exactly one position stay apart:
// copies of one point that the manifold repair gave to parts touching there,
// unless an edge joins them (an edge of no length, whose faces have no area).
// `same` gets, per point, the point it is made; true when any point moved.
// Points marked in `frozen` (see kwSimplifyCombined) take no part.
// Where `onlyEdgesOfNoLength`, only copies joined by such an edge are made
// one, looked for only among the faces with a corner marked in `near` (the
// points about which something changed; all where `near` is null).
bool clusterNearPoints(const std::vector<Vector>& points, const std::vector<std::array<uint32_t, 3>>& tris,
                       double tolerance, bool apartAtOnePosition, bool onlyEdgesOfNoLength,
                       const std::vector<uint8_t>* near, std::vector<uint32_t>& same,
                       const std::vector<uint8_t>* frozen = nullptr) {
  thread_local std::vector<uint32_t> used, table;
  thread_local std::vector<uint8_t> seen;
  struct Placed {
    PointCell cell;
    int8_t low[3], high[3];
  };
  thread_local std::vector<Placed> placed;  // per entry of `used`
  LargeBuffers buffers(used, table, seen, placed);
  // Copies joined by an edge of no length.
  auto joinAlongEdgesOfNoLength = [&](Joined& joined) {
    bool any = false;
    for (const auto& t : tris)
      for (int k = 0; k < 3; ++k) {
        const uint32_t u = t[k], v = t[(k + 1) % 3];
        const Vector &pu = points[u], &pv = points[v];
        if (kwSamePosition(pu, pv) && joined.root(u) != joined.root(v))
          joined.join(u, v), any = true;
      }
    return any;
  };
  if (onlyEdgesOfNoLength) {
    auto marked = [&](uint32_t v) { return !near || v >= near->size() || (*near)[v]; };
    thread_local std::vector<std::pair<uint32_t, uint32_t>> found;
    found.clear();
    for (const auto& t : tris) {
      if (!marked(t[0]) && !marked(t[1]) && !marked(t[2])) continue;
      for (int k = 0; k < 3; ++k) {
        const Vector &pu = points[t[k]], &pv = points[t[(k + 1) % 3]];
        if (kwSamePosition(pu, pv)) found.push_back({t[k], t[(k + 1) % 3]});
      }
    }
    if (found.empty()) return false;
    Joined joined(same, points.size());
    for (const auto& [u, v] : found) joined.join(u, v);
    for (uint32_t v = 0; v < same.size(); ++v) joined.root(v);
    kwLetGoIfLarge(found);
    return true;
  }
  seen.assign(points.size(), 0);
  used.clear();
  for (const auto& t : tris)
    for (uint32_t v : t)
      if (!seen[v]) {
        seen[v] = 1;
        const Vector& p = points[v];
        if (!isFrozen(frozen, v) && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) used.push_back(v);
      }
  Joined joined(same, points.size());
  if (used.empty() || !(tolerance > 0)) return false;
  // Cells eight times as wide as the tolerance: a point within it of
  // another lies at most an eighth of a cell from it along each axis, so in
  // its cell or, where it lies within an eighth of a side of its cell, in
  // the one beyond that side. Only those cells are looked in (most points
  // lie in the middle of theirs: one cell). The reach past the eighth
  // covers the rounding of the two points' quotients, each within 2^-53 of
  // its size, and of the distance compared; from 2^50 on both sides are
  // looked in. The points are listed in a table of open addressing by their
  // cells, several to a cell.
  using Cell = PointCell;
  const double width = 8 * tolerance;
  // Each used point's cell and the cells beside it along each axis that may
  // hold a point near it, worked out once.
  placed.resize(used.size());
  for (size_t k = 0; k < used.size(); ++k) {
    const Vector& p = points[used[k]];
    const double at[3] = {p.x / width, p.y / width, p.z / width};
    int64_t cell[3];
    for (int axis = 0; axis < 3; ++axis) {
      const double whole = std::floor(at[axis]), f = at[axis] - whole;
      const bool coarse = !(std::fabs(at[axis]) < 0x1p50);
      const double reach = 0.126 + std::fabs(at[axis]) * 0x1p-51;
      cell[axis] = static_cast<int64_t>(whole);
      placed[k].low[axis] = coarse || f < reach ? -1 : 0;
      placed[k].high[axis] = coarse || f > 1 - reach ? 1 : 0;
    }
    placed[k].cell = Cell{cell[0], cell[1], cell[2]};
  }
  auto hash = kwCellHash;
  size_t size = 16;
  while (size < 2 * used.size()) size *= 2;
  table.assign(size, kEmpty);
  for (uint32_t k = 0; k < used.size(); ++k) {
    size_t i = hash(placed[k].cell) & (size - 1);
    while (table[i] != kEmpty) i = (i + 1) & (size - 1);
    table[i] = k;
  }
  const double squared = tolerance * tolerance;
  bool any = apartAtOnePosition && joinAlongEdgesOfNoLength(joined);
  for (uint32_t k = 0; k < used.size(); ++k) {
    const uint32_t v = used[k];
    const Vector& p = points[v];
    const Placed& at = placed[k];
    const Cell& home = at.cell;
    for (int64_t dx = at.low[0]; dx <= at.high[0]; ++dx)
      for (int64_t dy = at.low[1]; dy <= at.high[1]; ++dy)
        for (int64_t dz = at.low[2]; dz <= at.high[2]; ++dz) {
          const Cell c{home.x + dx, home.y + dy, home.z + dz};
          for (size_t i = hash(c) & (size - 1); table[i] != kEmpty; i = (i + 1) & (size - 1)) {
            const uint32_t q = used[table[i]];
            if (q <= v || !(placed[table[i]].cell == c)) continue;
            const Vector& pq = points[q];
            const double d[3] = {pq.x - p.x, pq.y - p.y, pq.z - p.z};
            const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (dd > squared || (apartAtOnePosition && dd == 0 && pq.x == p.x && pq.y == p.y && pq.z == p.z))
              continue;
            if (joined.root(q) != joined.root(v)) joined.join(q, v), any = true;
          }
        }
  }
  for (uint32_t v : used) joined.root(v);
  return any;
}

}  // namespace

uint64_t kwMixBits(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

PointCell kwCellOf(const Vector& p, double width) {
  return PointCell{static_cast<int64_t>(std::floor(p.x / width)), static_cast<int64_t>(std::floor(p.y / width)),
                   static_cast<int64_t>(std::floor(p.z / width))};
}
uint64_t kwCellHash(const PointCell& c) {
  uint64_t h = static_cast<uint64_t>(c.x) * 0x9e3779b97f4a7c15ULL;
  h ^= static_cast<uint64_t>(c.y) * 0xc2b2ae3d27d4eb4fULL + (h << 6) + (h >> 2);
  h ^= static_cast<uint64_t>(c.z) * 0x165667b19e3779f9ULL + (h << 6) + (h >> 2);
  return h ^ (h >> 29);
}

// Faces renamed by `same`: those that then repeat a corner go, and two faces
// on the same three corners facing opposite ways cancel (a sheet of no
// thickness between them). Each step keeps every edge used as often one way
// as the other. True when a face went.
bool kwRenameAndCancel(std::vector<std::array<uint32_t, 3>>& tris, const std::vector<uint32_t>* same) {
  thread_local std::vector<uint32_t> table;
  thread_local std::vector<uint8_t> repeated, cancelled;
  LargeBuffers buffers(table, repeated, cancelled);
  const size_t before = tris.size();
  if (same) {
    size_t kept = 0;
    for (const auto& t : tris) {
      const std::array<uint32_t, 3> u{(*same)[t[0]], (*same)[t[1]], (*same)[t[2]]};
      if (u[0] == u[1] || u[1] == u[2] || u[2] == u[0]) continue;
      tris[kept++] = u;
    }
    tris.resize(kept);
  }
  // Opposite faces on the same vertices: each kept face is keyed by its
  // corners in ascending order, with the parity of the turn that sorts them.
  // The faces whose corners another face repeats are found through a table
  // and only they are sorted, by their corners and then their order.
  struct Keyed {
    std::array<uint32_t, 3> sorted;
    int parity;
    uint32_t index;
    bool operator<(const Keyed& o) const { return sorted < o.sorted || (sorted == o.sorted && index < o.index); }
  };
  auto keyOf = [&](uint32_t i) {
    std::array<uint32_t, 3> t = tris[i];
    int parity = 1;
    if (t[0] > t[1]) std::swap(t[0], t[1]), parity = -parity;
    if (t[1] > t[2]) std::swap(t[1], t[2]), parity = -parity;
    if (t[0] > t[1]) std::swap(t[0], t[1]), parity = -parity;
    return Keyed{t, parity, i};
  };
  repeated.assign(tris.size(), 0);
  size_t size = 16;
  while (size < 2 * tris.size()) size *= 2;
  table.assign(size, kEmpty);
  bool anyRepeated = false;
  for (uint32_t i = 0; i < tris.size(); ++i) {
    const std::array<uint32_t, 3> t = keyOf(i).sorted;
    size_t at = kwMixBits(t[0] ^ kwMixBits(static_cast<uint64_t>(t[1]) << 32 | t[2])) & (size - 1);
    for (;; at = (at + 1) & (size - 1)) {
      const uint32_t there = table[at];
      if (there == kEmpty) {
        table[at] = i;
        break;
      }
      if (keyOf(there).sorted != t) continue;
      repeated[there] = repeated[i] = 1;
      anyRepeated = true;
      break;
    }
  }
  if (!anyRepeated) return tris.size() != before;
  thread_local std::vector<Keyed> keyed;
  LargeBuffers keyedBuffer(keyed);
  keyed.clear();
  for (uint32_t i = 0; i < tris.size(); ++i)
    if (repeated[i]) keyed.push_back(keyOf(i));
  std::sort(keyed.begin(), keyed.end());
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
  size_t kept = 0;
  for (uint32_t i = 0; i < tris.size(); ++i)
    if (!cancelled[i]) tris[kept++] = tris[i];
  tris.resize(kept);
  return tris.size() != before;
}


namespace {

// A directed use of an edge (3 t + k) with the edge's ends, ordered by the
// edge and then by the use.
struct EdgeUse {
  uint32_t low, high, use;
  bool forward;  // runs from low to high
  bool operator<(const EdgeUse& o) const {
    return low != o.low ? low < o.low : high != o.high ? high < o.high : use < o.use;
  }
};

// A use of an edge with the angle of its face's third corner about it.
struct UseAround {
  double angle;
  uint32_t use;
  bool forward;
};

void pairUses(std::vector<uint32_t>& partner, uint32_t x, uint32_t y) {
  partner[x] = y;
  partner[y] = x;
}

// Before: `tris` use points below `pointCount`. After: `uses` holds every
// directed use of an edge of `tris`, ascending by (low, high, use). The uses
// are put in that order without a sort of them all: counted by their lower
// ends and placed in order of their numbers, then each lower end's few
// ordered by their higher ends, keeping that order among equals.
void listEdgeUses(const std::vector<std::array<uint32_t, 3>>& tris, size_t pointCount, std::vector<EdgeUse>& uses) {
  thread_local std::vector<uint32_t> lowEnd;  // per point: where its uses end
  LargeBuffers buffers(lowEnd);
  uses.resize(3 * tris.size());
  lowEnd.assign(pointCount + 1, 0);
  for (const auto& t : tris)
    for (uint32_t k = 0; k < 3; ++k) ++lowEnd[std::min(t[k], t[(k + 1) % 3]) + 1];
  for (size_t v = 0; v < pointCount; ++v) lowEnd[v + 1] += lowEnd[v];
  for (uint32_t i = 0; i < tris.size(); ++i)
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t a = tris[i][k], b = tris[i][(k + 1) % 3];
      uses[lowEnd[std::min(a, b)]++] = {std::min(a, b), std::max(a, b), 3 * i + k, a < b};
    }
  for (size_t v = 0, begin = 0; v < pointCount; begin = lowEnd[v++]) {
    const size_t end = lowEnd[v];
    if (end - begin > 32) {
      std::sort(uses.begin() + begin, uses.begin() + end);
      continue;
    }
    for (size_t i = begin + 1; i < end; ++i)
      for (size_t j = i; j > begin && uses[j].high < uses[j - 1].high; --j) std::swap(uses[j], uses[j - 1]);
  }
}

// The end of the run of uses of the edge of uses[i] (`uses` ordered by edge).
size_t edgeUsesEnd(const std::vector<EdgeUse>& uses, size_t i) {
  size_t j = i;
  while (j < uses.size() && uses[j].low == uses[i].low && uses[j].high == uses[i].high) ++j;
  return j;
}

// Before: `group` holds the uses of one edge (three or more). True where the
// positions do not tell the order of the faces about that edge: the
// rounding of a third corner and of the edge's direction (an edge short
// against its rounding turns far about its middle) could swap two faces
// next to each other about the edge; but not where the edge is itself a few
// roundings long. Changes nothing.
bool orderAboutEdgeUnknown(const std::vector<Vector>& points, const std::vector<std::array<uint32_t, 3>>& tris,
                           const std::vector<EdgeUse>& group) {
  // Below this rounding of a face's angle about the edge, faces at one
  // angle lie on each other (see kSameAngle in orderClustersAtOneAngle,
  // whose order pairs them): only a rounding far above it leaves the order
  // unknown.
  constexpr double kUnknownTurn = 1e-6;
  constexpr double kShortEdgeRoundings = 16;
  const Vector &u = points[group[0].low], &v = points[group[0].high];
  const double d[3] = {v.x - u.x, v.y - u.y, v.z - u.z};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // An edge a few roundings long: the points made one at its ends may
  // have crossed over, and the edges as made tell nothing.
  const double ends = kSimplifyUnits * DBL_EPSILON *
                      std::max({std::fabs(u.x), std::fabs(u.y), std::fabs(u.z), std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  if (!(length > kShortEdgeRoundings * ends)) return false;
  thread_local std::vector<std::pair<double, double>> turns;  // angle, its rounding
  turns.clear();
  for (const EdgeUse& x : group) {
    const Vector& w = points[tris[x.use / 3][(x.use % 3 + 2) % 3]];
    const double r[3] = {w.x - u.x, w.y - u.y, w.z - u.z};
    const double along = (r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) / length;
    const double off[3] = {r[0] - along * d[0] / length, r[1] - along * d[1] / length, r[2] - along * d[2] / length};
    const double across = std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]);
    const double rounding = kSimplifyUnits * DBL_EPSILON *
                            std::max({std::fabs(u.x), std::fabs(u.y), std::fabs(u.z), std::fabs(v.x), std::fabs(v.y),
                                      std::fabs(v.z), std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)});
    if (!(across > 0)) return true;
    turns.push_back({0, rounding * (1 + std::fabs(along) / length) / across});
  }
  // The angles about the edge, measured from the first face's third corner.
  const Vector& w0 = points[tris[group[0].use / 3][(group[0].use % 3 + 2) % 3]];
  double a[3] = {w0.x - u.x, w0.y - u.y, w0.z - u.z};
  const double a0 = (a[0] * d[0] + a[1] * d[1] + a[2] * d[2]) / (length * length);
  for (int k = 0; k < 3; ++k) a[k] -= a0 * d[k];
  const double b[3] = {(d[1] * a[2] - d[2] * a[1]) / length, (d[2] * a[0] - d[0] * a[2]) / length,
                       (d[0] * a[1] - d[1] * a[0]) / length};
  for (size_t k = 0; k < group.size(); ++k) {
    const Vector& w = points[tris[group[k].use / 3][(group[k].use % 3 + 2) % 3]];
    const double r[3] = {w.x - u.x, w.y - u.y, w.z - u.z};
    turns[k].first = std::atan2(r[0] * b[0] + r[1] * b[1] + r[2] * b[2], r[0] * a[0] + r[1] * a[1] + r[2] * a[2]);
  }
  std::sort(turns.begin(), turns.end());
  for (size_t k = 0; k < turns.size(); ++k) {
    const auto& next = turns[(k + 1) % turns.size()];
    const double gap = k + 1 < turns.size() ? next.first - turns[k].first : next.first + 2 * kwPi - turns[k].first;
    if (!(gap > turns[k].second + next.second) && std::max(turns[k].second, next.second) > kUnknownTurn) return true;
  }
  return false;
}

// Before: `group` holds the uses of one edge (three or more), none paired.
// Pairs those uses as they were made (see kwPairEdgeUses) where every use
// comes of another face's triangulation, the edges as made tell them apart
// and the positions do not tell their order; after, `group` holds the uses
// left unpaired, in their order. True when none is left.
bool pairEdgeUsesAsMade(const PairAsMade& asMade, const std::vector<Vector>& points,
                        const std::vector<std::array<uint32_t, 3>>& tris, std::vector<uint32_t>& partner,
                        std::vector<EdgeUse>& group) {
  const AssemblyMade& made = asMade.made;
  struct Made {
    uint32_t triangulation, low, high;
    EdgeUse use;
  };
  thread_local std::vector<Made> keyed;
  keyed.clear();
  for (const EdgeUse& x : group) {
    const uint32_t t = asMade.from[x.use / 3], k = x.use % 3, at = 3 * t + k;
    auto snapped = std::lower_bound(made.snapped.begin(), made.snapped.end(), at,
                                    [](const std::array<uint32_t, 3>& s, uint32_t u) { return s[0] < u; });
    uint32_t low, high;
    if (snapped != made.snapped.end() && (*snapped)[0] == at) {
      low = (*snapped)[1], high = (*snapped)[2];
    } else {
      low = asMade.entry[t][k], high = asMade.entry[t][(k + 1) % 3];
      if (low > high) std::swap(low, high);
    }
    keyed.push_back({made.in[t], low, high, x});
  }
  // Only where every use comes of another face's triangulation (at most
  // one of an uncut face), and the edges as made tell the uses apart.
  bool differ = false;
  for (size_t i = 0; i < keyed.size(); ++i) {
    for (size_t j = 0; j < i; ++j)
      if (keyed[i].triangulation == keyed[j].triangulation) return false;
    differ |= keyed[i].low != keyed[0].low || keyed[i].high != keyed[0].high;
  }
  if (!differ || !orderAboutEdgeUnknown(points, tris, group)) return false;
  // Each edge as made held by one use each way pairs those two.
  for (size_t i = 0; i < keyed.size(); ++i) {
    if (keyed[i].use.use == kNoPartner) continue;
    size_t forward = 0, backward = 0, f = 0, b = 0;
    for (size_t j = 0; j < keyed.size(); ++j) {
      if (keyed[j].use.use == kNoPartner || keyed[j].low != keyed[i].low || keyed[j].high != keyed[i].high) continue;
      (keyed[j].use.forward ? forward : backward)++;
      (keyed[j].use.forward ? f : b) = j;
    }
    if (forward == 1 && backward == 1) {
      pairUses(partner, keyed[f].use.use, keyed[b].use.use);
      keyed[f].use.use = keyed[b].use.use = kNoPartner;
    }
  }
  group.clear();
  for (const Made& x : keyed)
    if (x.use.use != kNoPartner) group.push_back(x.use);
  return group.empty();
}

// Before: `group` holds uses of one edge. After: `around` holds them with the
// angle of their faces' third corners about the edge from low to high,
// ascending by angle, then by use. Returns the uses running forwards less
// those running backwards.
int listUsesAroundEdge(const std::vector<Vector>& points, const std::vector<std::array<uint32_t, 3>>& tris,
                       const std::vector<EdgeUse>& group, std::vector<UseAround>& around) {
  const Vector &u = points[group[0].low], &v = points[group[0].high];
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
  for (const EdgeUse& x : group) {
    const uint32_t t = x.use / 3;
    const uint32_t w = tris[t][(x.use % 3 + 2) % 3];
    const double r[3] = {points[w].x - u.x, points[w].y - u.y, points[w].z - u.z};
    const double px = r[0] * e1[0] + r[1] * e1[1] + r[2] * e1[2], py = r[0] * e2[0] + r[1] * e2[1] + r[2] * e2[2];
    around.push_back({std::atan2(py, px), x.use, x.forward});
    balance += x.forward ? 1 : -1;
  }
  std::sort(around.begin(), around.end(), [](const UseAround& p, const UseAround& q) {
    return p.angle < q.angle || (p.angle == q.angle && p.use < q.use);
  });
  return balance;
}

// Before: `around` ascending by angle (see listUsesAroundEdge). Faces about
// the edge at one angle to the rounding (two surfaces lying on each other)
// are in no telling order: each such cluster is put in the order that pairs
// its faces with each other first, so that a sheet of no thickness folded
// or doubled there closes up on its own. After: `around` starts after a gap
// (so that no cluster wraps round), and within each cluster the forwards
// left over (paired with a face before the cluster) come first, then back
// and forward alternating, then the backs left over.
void orderClustersAtOneAngle(std::vector<UseAround>& around) {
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
  thread_local std::vector<UseAround> cluster;
  for (size_t k = 0; k < n;) {
    size_t l = k + 1;
    while (l < n && around[l].angle - around[l - 1].angle <= kSameAngle &&
           around[l].angle - around[l - 1].angle >= -kSameAngle)
      ++l;
    if (l - k > 1) {
      cluster.assign(around.begin() + k, around.begin() + l);
      size_t backs = 0;
      for (const UseAround& a : cluster) backs += a.forward ? 0 : 1;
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
}

// Before: `around` holds the uses of one edge in their order about it, as
// many forwards as backwards. Each face running backwards opens a wedge of
// the inside, closed by the next face counter-clockwise running forwards
// that no face between them has taken: matched as brackets, from just after
// the place where the most wedges are closed, so that no two pairs cross.
// Where the faces alternate (the rule for positions in order), this pairs
// each with its neighbour. After: every use of `around` is paired.
void pairWedgesAroundEdge(const std::vector<UseAround>& around, std::vector<uint32_t>& partner) {
  const size_t n = around.size();
  int depth = 0, lowest = 0;
  size_t from = 0;
  for (size_t k = 0; k < n; ++k) {
    depth += around[k].forward ? -1 : 1;
    if (depth < lowest) lowest = depth, from = k + 1;
  }
  thread_local std::vector<uint32_t> open;
  open.clear();
  for (size_t k = 0; k < n; ++k) {
    const UseAround& a = around[(from + k) % n];
    if (!a.forward) {
      open.push_back(a.use);
    } else if (!open.empty()) {
      pairUses(partner, open.back(), a.use);
      open.pop_back();
    }
  }
}

// Before: `group` holds unpaired uses of one edge. After: they are paired by
// their order about the edge (see pairWedgesAroundEdge); where they do not
// run along it as often each way as the other, in the order listed instead,
// each forward with the next backward, those left over unpaired.
void pairEdgeUsesByAngle(const std::vector<Vector>& points, const std::vector<std::array<uint32_t, 3>>& tris,
                         const std::vector<EdgeUse>& group, std::vector<uint32_t>& partner) {
  thread_local std::vector<UseAround> around;
  const int balance = listUsesAroundEdge(points, tris, group, around);
  orderClustersAtOneAngle(around);
  if (balance != 0) {
    size_t f = 0, b = 0;
    while (true) {
      while (f < group.size() && !group[f].forward) ++f;
      while (b < group.size() && group[b].forward) ++b;
      if (f >= group.size() || b >= group.size()) break;
      pairUses(partner, group[f++].use, group[b++].use);
    }
    return;
  }
  pairWedgesAroundEdge(around, partner);
}

// Before: `group` holds unpaired uses of one edge, `parts` joins the faces
// by the edges used once each way. After: each part that runs along the
// edge as often each way as the other is paired within itself (two uses
// with each other, more by angle); the uses of the other parts are paired
// by angle together. `group` is left sorted by part, then by use.
void pairEdgeUsesByPart(const std::vector<Vector>& points, const std::vector<std::array<uint32_t, 3>>& tris,
                        Joined& parts, std::vector<EdgeUse>& group, std::vector<uint32_t>& partner) {
  auto root = [&](uint32_t t) { return parts.root(t); };
  std::sort(group.begin(), group.end(), [&](const EdgeUse& x, const EdgeUse& y) {
    const uint32_t px = root(x.use / 3), py = root(y.use / 3);
    return px != py ? px < py : x.use < y.use;
  });
  thread_local std::vector<EdgeUse> left, own;
  left.clear();
  for (size_t k = 0, l; k < group.size(); k = l) {
    const uint32_t p = root(group[k].use / 3);
    int balance = 0;
    for (l = k; l < group.size() && root(group[l].use / 3) == p; ++l) balance += group[l].forward ? 1 : -1;
    if (balance != 0) {
      left.insert(left.end(), group.begin() + k, group.begin() + l);
    } else if (l - k == 2) {
      pairUses(partner, group[k].use, group[k + 1].use);
    } else {
      own.assign(group.begin() + k, group.begin() + l);
      pairEdgeUsesByAngle(points, tris, own, partner);
    }
  }
  if (!left.empty()) pairEdgeUsesByAngle(points, tris, left, partner);
}

}  // namespace

// The faces along each edge of the result, paired: each directed use of an
// edge (corner k of triangle t, running from corner k to corner k + 1, numbered
// 3 t + k) gets the use that runs along the edge the other way on the same
// side of the solid's inside. Where an edge is used by one face each way the
// two are partners. Where it is used by more (two parts touching along it,
// a part of no thickness lying on another, two faces' pieces triangulated
// along one chord), the faces are first taken by the part they belong to,
// as the edges used once each way join the faces into parts: a part that
// runs along the edge as often each way as the other is paired within
// itself, so a closed part stays closed on its own whatever the positions.
// The faces left (parts that meet themselves there), and those of a part
// that runs along the edge more one way, are taken in their order about
// the edge, and each face running along it backwards is paired with the
// next one counter-clockwise about the edge's direction, which runs along it
// forwards: the two bound one wedge of the inside between them. Where the
// faces about an edge do not alternate so (their rounded positions out of
// order), they are paired in the order listed. A use with no partner (an
// edge used more often one way than the other: not expected) gets kNoPartner.
// Where `asMade` says how the faces were made, the uses of such an edge are
// first paired as they were made where the rounded positions cannot tell
// the faces' order about it: the snap of points a rounding apart lays an
// edge on another (two edges of slivers made one), and the faces on each
// must stay joined as they were, or a point gets two fans. Two uses, one
// each way, of one edge as it was before the snap and the first merge are
// partners, where the uses of the edge now were several such edges, each
// of another face's triangulation (at most one of a face no cut reached).
// Where the order is known (the faces lie far enough from the edge), the
// order decides: there an edge of one solid laid on another's, or faces
// lying on one another, are joined as the wedges of the inside say.
// True when some edge is used by more than two faces.
bool kwPairEdgeUses(const CombinedSolids& c, std::vector<uint32_t>& partner, const PairAsMade* asMade) {
  const auto& tris = c.triangles;
  const std::vector<Vector>& points = c.points;
  partner.assign(3 * tris.size(), kNoPartner);
  thread_local std::vector<EdgeUse> uses;
  LargeBuffers buffers(uses);
  listEdgeUses(tris, points.size(), uses);
  // An edge used once each way: the two are partners.
  bool shared = false;
  for (size_t i = 0, j; i < uses.size(); i = j) {
    j = edgeUsesEnd(uses, i);
    shared = shared || j - i > 2;
    if (j - i != 2 || uses[i].forward == uses[i + 1].forward) continue;
    pairUses(partner, uses[i].use, uses[i + 1].use);
  }
  if (!shared) return false;
  // The parts as the edges used once each way join the triangles (each
  // part named by its least triangle, whatever the order of the joins).
  thread_local std::vector<uint32_t> part;
  LargeBuffers partBuffer(part);
  Joined parts(part, tris.size());
  for (uint32_t use = 0; use < partner.size(); ++use)
    if (partner[use] != kNoPartner && partner[use] > use) parts.join(use / 3, partner[use] / 3);
  // Each edge used more often: as made where that tells, else by part.
  thread_local std::vector<EdgeUse> group;
  for (size_t i = 0, j; i < uses.size(); i = j) {
    j = edgeUsesEnd(uses, i);
    if (j - i <= 2) continue;
    group.assign(uses.begin() + i, uses.begin() + j);
    if (asMade && pairEdgeUsesAsMade(*asMade, points, tris, partner, group)) continue;
    pairEdgeUsesByPart(points, tris, parts, group, partner);
  }
  return shared;
}

// Gives each vertex one copy per fan of faces about it that the pairing
// joins (two faces paired along an edge share its two ends): where two parts
// touch along an edge or at a point, or a sheet of no thickness lies on a
// part, each gets its own copy of the points there, at the same position. So
// every edge of the result is used once each way (as the pairing went), and
// the parts come apart by their topology. The new copies are added at the
// end of the points. A point marked in `frozen` keeps all its fans (its
// faces beyond the ones given are not seen, so its rows are no evidence).
void kwSplitSharedVertices(CombinedSolids* out, const std::vector<uint32_t>& partner,
                           const std::vector<uint8_t>* frozen, std::vector<std::array<uint32_t, 2>>* copies) {
  auto& tris = out->triangles;
  // The corners 3 t + k about one point that the pairing joins follow one
  // another round it: corner x is joined to the corner after its use's
  // partner (which starts where x is) and to the partner of the use that
  // ends at x. Each corner has at most those two neighbours, so a fan is
  // a ring or, where a use has no partner, a row, walked once each way
  // from its least corner.
  auto next = [](uint32_t use) { return use - use % 3 + (use % 3 + 1) % 3; };
  auto previous = [](uint32_t use) { return use - use % 3 + (use % 3 + 2) % 3; };
  // The first fan about a vertex (by its least corner) keeps it; each
  // other one gets a copy.
  thread_local std::vector<uint8_t> done;   // per corner
  thread_local std::vector<uint8_t> taken;  // per vertex
  LargeBuffers buffers(done, taken);
  const uint32_t corners = static_cast<uint32_t>(3 * tris.size());
  done.assign(corners, 0);
  taken.assign(out->points.size(), 0);
  for (uint32_t x = 0; x < corners; ++x) {
    if (done[x]) continue;
    uint32_t v = tris[x / 3][x % 3];
    if (!taken[v] || isFrozen(frozen, v)) {
      taken[v] = 1;
    } else {
      out->points.push_back(out->points[v]);
      if (copies) copies->push_back({static_cast<uint32_t>(out->points.size() - 1), v});
      v = static_cast<uint32_t>(out->points.size() - 1);
    }
    auto give = [&](uint32_t y) {
      done[y] = 1;
      tris[y / 3][y % 3] = v;
    };
    give(x);
    bool ring = false;
    for (uint32_t y = x;;) {
      const uint32_t other = partner[y];
      if (other == kNoPartner) break;
      y = next(other);
      if (y == x) {
        ring = true;
        break;
      }
      if (done[y]) break;  // partners that do not match: not expected
      give(y);
    }
    if (ring) continue;
    for (uint32_t y = x;;) {
      const uint32_t other = partner[previous(y)];
      if (other == kNoPartner || done[other]) break;
      y = other;
      give(y);
    }
  }
}

// The double next to x away from it in direction d (-1, 0, +1), as a point
// whose largest coordinate is `largest` moves by the least step. Where that
// would be a number far below the point's own rounding (x zero or nearly:
// the doubles there are spaced by 2^-1074), the step is the spacing of the
// doubles at `largest` instead: a coordinate that small makes the products
// of the exact signs underflow, so that they are no longer exact and the
// next operation on the result decides its crossings inconsistently.
static double stepFrom(double x, int d, double largest) {
  if (d == 0) return x;
  const double next = std::nextafter(x, d > 0 ? HUGE_VAL : -HUGE_VAL);
  if (std::fabs(next) >= DBL_MIN) return next;
  const double spacing = DBL_EPSILON * largest;
  return spacing >= DBL_MIN ? x + d * spacing : next;
}
static double largestCoordinate(const Vector& p) {
  return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

// The new point of a slit along the edge u - v between the faces (u, v, w1)
// and (v, u, w2): the middle of the edge. Where the edge's ends are
// neighbouring doubles there is no double between them, and a point rounded
// onto an end would leave two faces with two corners in one place (no area);
// the point then goes into the middle of one of the two faces instead, or,
// where the faces are themselves only a few units in the last place across,
// to a double next to the middle. Each side of the slit is bent by less than
// the faces' own size, every face keeps an area, and the topology is the same.
static Vector slitPoint(const std::vector<Vector>& points, uint32_t u, uint32_t v, uint32_t w1, uint32_t w2) {
  const Vector &pu = points[u], &pv = points[v], &p1 = points[w1], &p2 = points[w2];
  auto withArea = [&](const Vector& m) {
    return !kwPointsInLine(&pu, &m, &p1) && !kwPointsInLine(&m, &pv, &p1) && !kwPointsInLine(&pv, &m, &p2) &&
           !kwPointsInLine(&m, &pu, &p2);
  };
  const Vector middle{(pu.x + pv.x) / 2, (pu.y + pv.y) / 2, (pu.z + pv.z) / 2, 1};
  const Vector inFaces[2] = {{(pu.x + pv.x + p1.x) / 3, (pu.y + pv.y + p1.y) / 3, (pu.z + pv.z + p1.z) / 3, 1},
                             {(pu.x + pv.x + p2.x) / 3, (pu.y + pv.y + p2.y) / 3, (pu.z + pv.z + p2.z) / 3, 1}};
  if (withArea(middle)) return middle;
  for (const Vector& m : inFaces)
    if (withArea(m)) return m;
  const double largest = largestCoordinate(middle);
  auto step = [&](double x, int d) { return stepFrom(x, d, largest); };
  for (int k = 1; k < 27; ++k) {
    const Vector m{step(middle.x, k % 3 - 1), step(middle.y, k / 3 % 3 - 1), step(middle.z, k / 9 - 1), 1};
    if (withArea(m)) return m;
  }
  return middle;
}

// Where a part meets itself along an edge (two wedges of its inside about
// the edge, joined about both of its ends), the fans about each end are one
// and the split above leaves the edge used twice each way. Each pair of
// faces along such an edge beyond the first is then cut at a new point of
// its own in the middle of the edge: the part is slit open along the edge,
// each of its two sides meeting the edge's ends on its own path, and every
// edge is used once each way. The faces keep their area and volume (the
// point lies on the edge to the rounding). `partner` follows the new faces.
// Only an edge used by more than two faces before the split can be so: the
// split gives each use of an edge used once each way copies of its own ends
// or the ends themselves, never the ends of another use.
void kwSlitSharedEdges(CombinedSolids* out, std::vector<uint32_t>& partner) {
  auto& tris = out->triangles;
  // A face cut at one edge has its other edges in new places: the faces
  // are listed again until no pair is left to cut.
  // A cut gives the edge it cuts fewer uses and makes only edges to its new
  // point: after the first round only the edges used more than once in the
  // round before can be so again, and only their uses are listed.
  thread_local std::vector<std::pair<uint64_t, uint32_t>> uses;
  thread_local std::vector<uint64_t> shared;  // sorted
  LargeBuffers buffers(uses, shared);
  shared.clear();
  for (bool cut = true, first = true; cut; first = false) {
    cut = false;
    uses.clear();
    for (uint32_t i = 0; i < tris.size(); ++i)
      for (uint32_t k = 0; k < 3; ++k) {
        const uint64_t key = (static_cast<uint64_t>(tris[i][k]) << 32) | tris[i][(k + 1) % 3];
        if (first || std::binary_search(shared.begin(), shared.end(), key)) uses.push_back({key, 3 * i + k});
      }
    std::sort(uses.begin(), uses.end());
    shared.clear();
    for (size_t i = 1; i < uses.size(); ++i)
      if (uses[i].first == uses[i - 1].first && (shared.empty() || shared.back() != uses[i].first))
        shared.push_back(uses[i].first);
    auto link = [&](uint32_t x, uint32_t y) {
      partner[x] = y;
      if (y != kNoPartner) partner[y] = x;
    };
    for (size_t i = 1; i < uses.size(); ++i) {
      if (uses[i].first != uses[i - 1].first) continue;
      const uint32_t use = uses[i].second, other = partner[use];
      if (other == kNoPartner) continue;
      const uint32_t a = use / 3, ka = use % 3, b = other / 3, kb = other % 3;
      // A pair cut already in this round (its reverse listed too, or a face
      // of it cut at another edge) waits for the next.
      const uint32_t from = static_cast<uint32_t>(uses[i].first >> 32), to = static_cast<uint32_t>(uses[i].first);
      if (tris[a][ka] != from || tris[a][(ka + 1) % 3] != to || tris[b][kb] != to || tris[b][(kb + 1) % 3] != from)
        continue;
      const uint32_t u = tris[a][ka], v = tris[a][(ka + 1) % 3], w1 = tris[a][(ka + 2) % 3];
      const uint32_t w2 = tris[b][(kb + 2) % 3];
      const uint32_t pv1 = partner[3 * a + (ka + 1) % 3], pw1 = partner[3 * a + (ka + 2) % 3];
      const uint32_t pu2 = partner[3 * b + (kb + 1) % 3], pw2 = partner[3 * b + (kb + 2) % 3];
      const uint32_t m = static_cast<uint32_t>(out->points.size());
      out->points.push_back(slitPoint(out->points, u, v, w1, w2));
      const uint32_t a2 = static_cast<uint32_t>(tris.size()), b2 = a2 + 1;
      tris[a] = {u, m, w1};
      tris[b] = {v, m, w2};
      tris.push_back({m, v, w1});
      tris.push_back({m, u, w2});
      partner.resize(3 * tris.size(), kNoPartner);
      link(3 * a + 0, 3 * b2 + 0);
      link(3 * a2 + 0, 3 * b + 0);
      link(3 * a + 1, 3 * a2 + 2);
      link(3 * b + 1, 3 * b2 + 2);
      link(3 * a + 2, pw1);
      link(3 * a2 + 1, pv1);
      link(3 * b + 2, pw2);
      link(3 * b2 + 1, pu2);
      cut = true;
    }
  }
}

// A fan of three faces lying flat on one plane about `fan`'s corner, whose
// far edges run along one line (`loop`: one of the three points strictly
// between the other two): the face over the long side and the two over the
// short ones cover the same triangle facing opposite ways, a pillow of no
// area that no move of the corner opens (a copy the repair made of a point
// where two fans met). It amounts to nothing: the three faces go, and the
// face across the long side (off the line) is cut at the middle point into
// two faces, which take the short sides' partners. No point moves. Not
// where a corner is frozen, the face across is in the fan or changed in
// this call, or the edge the cut makes is one the surface has. True where
// the fan went; the faces taken away are left with repeated corners.
[[gnu::cold, gnu::noinline]] static bool foldOntoLine(std::vector<std::array<uint32_t, 3>>& tris,
                                               const std::vector<Vector>& points,
                                               const std::vector<uint32_t>& partner, const std::vector<uint32_t>& fan,
                                               const std::vector<uint32_t>& loop, uint32_t corner,
                                               std::vector<uint8_t>& changed, const std::vector<uint8_t>* frozen) {
  if (fan.size() != 3 || loop.size() != 3 || isFrozen(frozen, corner)) return false;
  // The middle point, strictly between the other two along the axis on
  // which the line runs furthest (the points lie exactly on one line).
  const Vector &p0 = points[loop[0]], &p1 = points[loop[1]], &p2 = points[loop[2]];
  const double spans[3] = {std::fabs(p0.x - p1.x) + std::fabs(p1.x - p2.x),
                           std::fabs(p0.y - p1.y) + std::fabs(p1.y - p2.y),
                           std::fabs(p0.z - p1.z) + std::fabs(p1.z - p2.z)};
  const int axis = spans[0] >= spans[1] && spans[0] >= spans[2] ? 0 : (spans[1] >= spans[2] ? 1 : 2);
  auto along = [&](uint32_t w) { return axis == 0 ? points[w].x : axis == 1 ? points[w].y : points[w].z; };
  int j = -1;
  for (int i = 0; i < 3; ++i) {
    const double a = along(loop[(i + 1) % 3]), m = along(loop[i]), b = along(loop[(i + 2) % 3]);
    if ((a < m && m < b) || (b < m && m < a)) j = i;
  }
  if (j < 0) return false;
  const uint32_t m = loop[j], e1 = loop[(j + 1) % 3], e2 = loop[(j + 2) % 3];
  // The fan's face over the long side e1 -> e2, and the face across it.
  const uint32_t t = fan[(j + 1) % 3];
  int k = 0;
  while (k < 3 && !(tris[t][k] == e1 && tris[t][(k + 1) % 3] == e2)) ++k;
  if (k == 3 || partner[3 * t + k] == kNoPartner) return false;
  const uint32_t across = partner[3 * t + k] / 3, at = partner[3 * t + k] % 3;
  if (changed[across] || std::find(fan.begin(), fan.end(), across) != fan.end()) return false;
  const uint32_t x = tris[across][(at + 2) % 3];
  if (tris[across][at] != e2 || tris[across][(at + 1) % 3] != e1 || isFrozen(frozen, x) ||
      kwPointsInLine(&points[e1], &points[e2], &points[x]))
    return false;
  for (const auto& f : tris)
    for (int c = 0; c < 3; ++c)
      if ((f[c] == m && f[(c + 1) % 3] == x) || (f[c] == x && f[(c + 1) % 3] == m)) return false;
  tris[across] = {e2, m, x};
  tris[fan[0]] = {m, e1, x};
  for (size_t i = 1; i < fan.size(); ++i) tris[fan[i]] = {m, m, m};
  changed[across] = 1;
  for (const uint32_t f : fan) changed[f] = 1;
  return true;
}

// The faces about the corner `use` (3 t + k) in order into `fan`, and the
// polygon of their far edges into `loop`; false where a face of it changed
// in this call of kwCancelFlatFolds, the fan has more faces than
// `largestFan` (not folded flat by a rounding) or is not closed.
static bool fanAboutCorner(const std::vector<std::array<uint32_t, 3>>& tris, const std::vector<uint32_t>& partner,
                           const std::vector<uint8_t>& changed, uint32_t use, size_t largestFan,
                           std::vector<uint32_t>& fan, std::vector<uint32_t>& loop) {
  fan.clear();
  loop.clear();
  for (uint32_t at = use;;) {
    const uint32_t t = at / 3, k = at % 3;
    if (changed[t] || fan.size() == largestFan) return false;
    fan.push_back(t);
    loop.push_back(tris[t][(k + 1) % 3]);
    // Across the edge from the far edge's end back to the corner.
    const uint32_t back = partner[3 * t + (k + 2) % 3];
    if (back == kNoPartner) return false;
    at = back;
    if (at / 3 == use / 3) return at == use;
  }
}

// Each face's cross product (its edges from its first corner), for
// kwCancelFlatFolds' quick look in doubles along each edge.
static void crossOfEachFace(const std::vector<Vector>& points, const std::vector<std::array<uint32_t, 3>>& tris,
                            std::vector<Vector>& cross) {
  cross.resize(tris.size());
  for (uint32_t t = 0; t < tris.size(); ++t) {
    Vector e1, e2;
    kwSubtractVectors(&e1, &points[tris[t][1]], &points[tris[t][0]]);
    kwSubtractVectors(&e2, &points[tris[t][2]], &points[tris[t][0]]);
    kwCrossVectors(&cross[t], &e1, &e2);
  }
}

// Twice the signed area of the polygon `loop` as a vector (the sum of the
// cross products of its fan from its first corner): its own way round.
static Vector loopAreaVector(const std::vector<Vector>& points, const std::vector<uint32_t>& loop) {
  Vector sum{0, 0, 0, 0};
  const Vector& o = points[loop[0]];
  for (size_t i = 1; i + 1 < loop.size(); ++i) {
    Vector p, q, n;
    kwSubtractVectors(&p, &points[loop[i]], &o);
    kwSubtractVectors(&q, &points[loop[i + 1]], &o);
    kwCrossVectors(&n, &p, &q);
    kwAddVectors(&sum, &sum, &n);
  }
  return sum;
}

// The key of the edge between x and y, either way round.
static uint64_t undirectedEdgeKey(uint32_t x, uint32_t y) {
  return x < y ? (static_cast<uint64_t>(x) << 32) | y : (static_cast<uint64_t>(y) << 32) | x;
}

// The edges of the surface into `edges`, each pair of points once, sorted;
// their number is returned.
static size_t listSurfaceEdges(const std::vector<std::array<uint32_t, 3>>& tris, std::vector<uint64_t>& edges) {
  edges.clear();
  for (const auto& t : tris)
    for (uint32_t k = 0; k < 3; ++k) edges.push_back(undirectedEdgeKey(t[k], t[(k + 1) % 3]));
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges.size();
}

// Whether the triangles `made` of the polygon `loop`, which is to take the
// place of the fan about u0, join two of its corners that the surface joins
// already outside its sides, where a point the repair made (from
// `firstRepairPoint` on) is one of the two or u0 (see kwCancelFlatFolds).
// `edges` holds the surface's edges, the first `listedEdges` sorted, then
// those of the polygons put in; where this polygon makes no edge twice its
// triangles' edges are added.
static bool polygonMakesAnEdgeTwice(const std::vector<std::array<uint32_t, 3>>& made, const std::vector<uint32_t>& loop,
                                    uint32_t u0, uint32_t firstRepairPoint, size_t listedEdges,
                                    std::vector<uint64_t>& edges) {
  auto known = [&](uint64_t key) {
    return std::binary_search(edges.begin(), edges.begin() + listedEdges, key) ||
           std::find(edges.begin() + listedEdges, edges.end(), key) != edges.end();
  };
  const size_t n = loop.size();
  for (const auto& t : made)
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t x = t[k], y = t[(k + 1) % 3];
      // The polygon's own sides are edges of the fan's faces already.
      bool side = false;
      for (size_t i = 0; i < n && !side; ++i)
        side = undirectedEdgeKey(loop[i], loop[(i + 1) % n]) == undirectedEdgeKey(x, y);
      if (!side && (x >= firstRepairPoint || y >= firstRepairPoint || u0 >= firstRepairPoint) &&
          known(undirectedEdgeKey(x, y)))
        return true;
    }
  for (const auto& t : made)
    for (uint32_t k = 0; k < 3; ++k) edges.push_back(undirectedEdgeKey(t[k], t[(k + 1) % 3]));
  return false;
}

// Where two faces along an edge lie on one plane (to the tolerance) with
// their third corners on the same side of it, f = (u, v, a) and
// g = (v, u, b), the surface folds flat back over itself there: the two face
// opposite ways and overlap, a sheet of no thickness (the rounding put a
// point made on a hair-thin wedge onto the plane of its other side). Where
// every face about one end of the edge lies on that plane, the fan is, as a
// sum of signed areas, the polygon its far edges bound: the fan goes and
// that polygon, triangulated, takes its place, so the end leaves the
// surface there and the faces lying on each other cancel. Only a polygon
// whose triangles all face one way (decided exactly, against a point off
// the plane) is taken. No point moves, the surface stays within the
// tolerance of where it was, and each step takes two faces away, so the
// passes end.
// `partner` gives each use's partner (every edge used once each way); faces
// taken away are left with repeated corners for the caller to drop, and the
// faces changed are not looked at again in this call. True when some face
// changed.
bool kwCancelFlatFolds(CombinedSolids* out, const std::vector<uint32_t>& partner, double tolerance,
                       uint32_t firstRepairPoint, const std::vector<uint8_t>* frozen) {
  auto& tris = out->triangles;
  const std::vector<Vector>& points = out->points;
  thread_local std::vector<uint8_t> changed;
  LargeBuffers buffers(changed);
  changed.assign(tris.size(), 0);
  thread_local std::vector<uint32_t> fan;
  thread_local std::vector<std::vector<uint32_t>> loops(1);
  thread_local std::vector<std::array<uint32_t, 3>> made;
  // Fans larger than this are not folded flat by a rounding.
  constexpr size_t kLargestFan = 64;
  // The faces about the corner `use` (3 t + k) in order, and the polygon of
  // their far edges; false where a face of it changed this call or the fan
  // is not closed.
  auto fanAbout = [&](uint32_t use) { return fanAboutCorner(tris, partner, changed, use, kLargestFan, fan, loops[0]); };
  // Each face's cross product, for a quick look in doubles along each
  // edge: the two faces' normals all but opposite (most edges fail it at
  // the sign of one product).
  thread_local std::vector<Vector> cross;
  LargeBuffers crossBuffer(cross);
  crossOfEachFace(points, tris, cross);
  // The edges of the surface (each pair of points once), listed at the
  // first polygon that could take a fan's place, with the polygons' own
  // edges added as they are put in. A polygon whose triangles join two of
  // its corners that an edge outside the fan joins already leaves that
  // edge used twice each way, and the repair slits it open again. Where a
  // point the repair made (from `firstRepairPoint` on) is among its corners
  // or is the point leaving, the slit folds flat once more and the two
  // would go round for ever: such a polygon is refused. Elsewhere the slit
  // ends it.
  thread_local std::vector<uint64_t> edges;
  LargeBuffers edgeBuffer(edges);
  size_t listedEdges = 0;
  bool edgesListed = false;
  auto makesAnEdgeTwice = [&](uint32_t u0) {
    if (!edgesListed) {
      listedEdges = listSurfaceEdges(tris, edges);
      edgesListed = true;
    }
    return polygonMakesAnEdgeTwice(made, loops[0], u0, firstRepairPoint, listedEdges, edges);
  };
  bool any = false;
  for (uint32_t f = 0; f < tris.size(); ++f) {
    for (uint32_t k = 0; k < 3 && !changed[f]; ++k) {
      const uint32_t back = partner[3 * f + k];
      if (back == kNoPartner || back < 3 * f + k || changed[back / 3]) continue;
      const uint32_t g = back / 3;
      const double d = kwDotVectors(&cross[f], &cross[g]);
      if (!(d < 0) || d * d < 0.998 * kwSquaredLength(&cross[f]) * kwSquaredLength(&cross[g])) continue;
      const uint32_t u = tris[f][k], v = tris[f][(k + 1) % 3], a = tris[f][(k + 2) % 3];
      const uint32_t b = tris[g][(back % 3 + 2) % 3];
      if (b == a) continue;
      const Vector &pu = points[u], &pv = points[v], &pa = points[a], &pb = points[b];
      Vector nf, ng;
      kwTriangleNormal(&nf, &pu, &pv, &pa);
      kwTriangleNormal(&ng, &pv, &pu, &pb);
      auto offPlane = [&](const Vector& w) {
        Vector d;
        kwSubtractVectors(&d, &w, &pu);
        return std::fabs(kwDotVectors(&d, &nf));
      };
      if (!(kwDotVectors(&nf, &ng) < -0.999) || !(offPlane(pb) <= tolerance)) continue;
      // a and b on one side of the line u - v: the sides of the plane
      // through u, v and a point off the faces' plane.
      const Vector off{pu.x + nf.x, pu.y + nf.y, pu.z + nf.z, 1};
      const int side = kwOrient3d(&pu, &pv, &pa, &off);
      if (side == 0 || kwOrient3d(&pu, &pv, &off, &pa) != kwOrient3d(&pu, &pv, &off, &pb)) continue;
      // The fan about u (from f's corner there), else the one about v
      // (from g's corner there).
      for (const uint32_t corner : {3 * f + k, back}) {
        if (!fanAbout(corner)) continue;
        bool flat = !isFrozen(frozen, tris[corner / 3][corner % 3]);
        for (uint32_t w : loops[0]) flat = flat && offPlane(points[w]) <= tolerance && !isFrozen(frozen, w);
        if (!flat) continue;
        if (loops[0].size() == 3 &&
            kwPointsInLine(&points[loops[0][0]], &points[loops[0][1]], &points[loops[0][2]])) {
          if (!foldOntoLine(tris, points, partner, fan, loops[0], tris[corner / 3][corner % 3], changed, frozen))
            continue;
          any = true;
          break;
        }
        // The polygon's own way round, from its signed area.
        Vector sum = loopAreaVector(points, loops[0]);
        made.clear();
        if (!kwTriangulateLoops(points.data(), points.size(), loops, sum, &made) ||
            made.size() + 2 != fan.size())
          continue;
        const int way = kwDotVectors(&sum, &nf) > 0 ? side : -side;
        bool oneWay = true;
        for (const auto& t : made) oneWay = oneWay && kwOrient3d(&points[t[0]], &points[t[1]], &points[t[2]], &off) == way;
        if (!oneWay || makesAnEdgeTwice(tris[corner / 3][corner % 3])) continue;
        for (size_t i = 0; i < fan.size(); ++i) {
          changed[fan[i]] = 1;
          tris[fan[i]] = i < made.size() ? made[i] : std::array<uint32_t, 3>{u, u, u};
        }
        any = true;
        break;
      }
    }
  }
  return any;
}

// A closed part of the result whose volume is within the rounding of its
// points' positions from zero: pieces of two surfaces that lie on each
// other only to the rounding of earlier cut points (an operand made by an
// earlier operation on the other one), taken as crossing by that rounding,
// or turned over where such an operand crosses itself, or a wedge of no
// thickness where two faces of one solid fold a hair across a face of the
// other. Such a part encloses nothing the coordinates can tell from
// nothing, and goes whole (parts as the pairing joins them: one touching
// another along an edge goes on its own), so what is left stays closed.
// No sign tells it from a thin part: its faces come from both solids'
// surfaces, which no exact sign finds lying on one another, and its two
// sides have points of their own (often vertices of the operands, which
// nothing may move) triangulated differently, so no two of its faces
// are one another reversed; only its size tells.
// The bound is the part's area times 8 units in the last place of its
// largest coordinate, plus the rounding of the signed tetrahedra summed
// about a corner of the part. A sheet whose two sides lie h apart has a
// volume of its area times h / 2, so the sides of a part that goes lie on
// average at most 16 units apart: as far as the collapse of made points may
// move a face off a surface it shares with the other solid (those that
// rounding alone leaves are within 2 units; below that, some of them,
// turned over, would stay). A part thicker than that is really there and
// stays: a slab a few dozen roundings thick far from the origin, the
// slivers between a solid and its copy turned by a hair.
constexpr double kNoVolumeUnits = 8;
void kwDropPartsOfNoVolume(CombinedSolids* out, const std::vector<uint32_t>& partner,
                           const std::vector<uint8_t>* frozen) {
  auto& tris = out->triangles;
  if (tris.empty()) return;
  const std::vector<Vector>& points = out->points;
  // Each part named by its least triangle: filled from each triangle not
  // yet reached, in order, across the paired edges.
  thread_local std::vector<uint32_t> part, stack;
  LargeBuffers partBuffers(stack);
  part.assign(tris.size(), kEmpty);
  for (uint32_t first = 0; first < tris.size(); ++first) {
    if (part[first] != kEmpty) continue;
    part[first] = first;
    stack.assign(1, first);
    while (!stack.empty()) {
      const uint32_t t = stack.back();
      stack.pop_back();
      for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t other = partner[3 * t + k];
        if (other == kNoPartner || part[other / 3] != kEmpty) continue;
        part[other / 3] = first;
        stack.push_back(other / 3);
      }
    }
  }
  struct Part {
    double volume = 0, bound = 0;
  };
  thread_local std::vector<Part> parts;  // by the part's first triangle
  LargeBuffers buffers(part, parts);
  parts.assign(tris.size(), Part{});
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
    p.bound += 1e-15 * permanent + kNoVolumeUnits * DBL_EPSILON * scale * area;
    // A part reaching a frozen point goes on among faces not given: its
    // volume is not known here, and it stays.
    if (frozen && (isFrozen(frozen, t[0]) || isFrozen(frozen, t[1]) || isFrozen(frozen, t[2]))) p.bound = -HUGE_VAL;
  }

  size_t kept = 0;
  for (uint32_t i = 0; i < tris.size(); ++i) {
    const Part* p = &parts[part[i]];
    if (std::fabs(p->volume) <= p->bound) continue;
    tris[kept++] = tris[i];
  }
  tris.resize(kept);
}

namespace {

// A face's corners as vectors from its first, its normal (the cross product
// of its first two edges) and its height: the distance from the corner
// opposite its longest edge to that edge's line, found from the corner's
// foot on the line, so that a face metres long and a hair high whose cross
// product came out exactly 0 in doubles still has its true, tiny height.
struct FaceShape {
  Vector normal;
  bool noNormal;  // the unit normal a solid's face gets is zero
  double height;
  int longest;  // the corner where the longest edge starts
};
FaceShape shapeOf(const std::vector<Vector>& points, const std::array<uint32_t, 3>& t) {
  Vector e[3];
  double l[3];
  int longest = 0;
  for (int k = 0; k < 3; ++k) {
    kwSubtractVectors(&e[k], &points[t[(k + 1) % 3]], &points[t[k]]);
    l[k] = kwSquaredLength(&e[k]);
    if (l[k] > l[longest]) longest = k;
  }
  FaceShape shape;
  kwCrossVectors(&shape.normal, &e[0], &e[1]);
  // A cross product above 1e-10 of the longest edge squared (far beyond its
  // rounding) means corners 1e-10 of a radian or more out of line, which
  // the unit normal tells too: it is worked out only for thinner faces.
  const double l2 = l[longest] * l[longest];
  shape.noNormal = false;
  if (!(kwDotVectors(&shape.normal, &shape.normal) > 1e-20 * l2)) {
    Vector unit;
    kwTriangleNormal(&unit, &points[t[0]], &points[t[1]], &points[t[2]]);
    shape.noNormal = unit.x == 0 && unit.y == 0 && unit.z == 0;
  }
  shape.longest = longest;
  Vector r;
  kwSubtractVectors(&r, &points[t[(longest + 2) % 3]], &points[t[longest]]);
  const double s = l[longest] > 0 ? kwDotVectors(&r, &e[longest]) / l[longest] : 0;
  const double h[3] = {r.x - s * e[longest].x, r.y - s * e[longest].y, r.z - s * e[longest].z};
  shape.height = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  return shape;
}
// Thin: as high as the tolerance or less, or with no normal in doubles
// (neither the cross product of its edges nor the normal a solid's face
// gets from it, which an STL file is written with).
bool hasNoNormal(const FaceShape& s) {
  return s.noNormal || (s.normal.x == 0 && s.normal.y == 0 && s.normal.z == 0);
}
// A quick look that passes over most faces before their shape is worked
// out: twice the area over the longest edge is the height, and a cross
// product that gives eight times the tolerance or more (the rounding of the
// edges and of the two ways of working out the height comes to a few units
// of the points' coordinates, a fraction of the tolerance the booleans use)
// with corners 1e-10 of a radian or more out of line (see shapeOf) is a
// face that is not thin.
bool clearlyNotThin(const std::vector<Vector>& points, const std::array<uint32_t, 3>& t, double tolerance) {
  Vector e0, e1, e2, n;
  kwSubtractVectors(&e0, &points[t[1]], &points[t[0]]);
  kwSubtractVectors(&e1, &points[t[2]], &points[t[1]]);
  kwSubtractVectors(&e2, &points[t[0]], &points[t[2]]);
  kwCrossVectors(&n, &e0, &e1);
  const double l = std::max({kwSquaredLength(&e0), kwSquaredLength(&e1), kwSquaredLength(&e2)});
  const double nn = kwDotVectors(&n, &n);
  return nn > 64 * tolerance * tolerance * l && nn > 1e-20 * l * l;
}
bool isThin(const FaceShape& s, double tolerance) { return s.height <= tolerance || hasNoNormal(s); }

// The faces about each point, in ascending order of the faces, as the pass
// that reads them begins. Built once over the whole surface; afterwards each
// pass puts right, as it ends, the lists of the points about the faces it
// changed (see ThinFaces::settle), so that a pass costs what it changes and
// not the size of the surface. The faces' numbers stay as they are while the
// lists are kept: a face taken away stays in the surface, marked gone, until
// ThinFaces::finish drops it. Within a pass, a point none of whose faces has
// changed since the pass began (it is not locked) has the right list.
struct Fans {
  // Point v's faces are faces[start[v]] up to faces[last[v]]. A list put
  // right by a pass is written again at the end of `faces`.
  std::vector<uint32_t> start, last, faces;
  size_t builtSize = 0;
  bool built = false;
  void build(size_t pointCount, const std::vector<std::array<uint32_t, 3>>& tris) {
    start.assign(pointCount + 1, 0);
    for (const auto& t : tris)
      for (uint32_t v : t) ++start[v + 1];
    for (size_t v = 0; v < pointCount; ++v) start[v + 1] += start[v];
    faces.resize(start[pointCount]);
    thread_local std::vector<uint32_t> at;
    at.assign(start.begin(), start.end() - 1);
    for (uint32_t f = 0; f < tris.size(); ++f)
      for (uint32_t v : tris[f]) faces[at[v]++] = f;
    kwLetGoIfLarge(at);
    last.assign(start.begin() + 1, start.end());
    builtSize = faces.size();
    built = true;
  }
  const uint32_t* begin(uint32_t v) const { return faces.data() + start[v]; }
  const uint32_t* end(uint32_t v) const { return faces.data() + last[v]; }
  size_t size(uint32_t v) const { return last[v] - start[v]; }
  // Point v's list with the faces `changes` names (a face, and whether it
  // joins) taken out or put in.
  void change(uint32_t v, const std::pair<uint32_t, bool>* changes, size_t count) {
    thread_local std::vector<uint32_t> list;
    list.assign(begin(v), end(v));
    for (size_t i = 0; i < count; ++i) {
      const auto [f, joins] = changes[i];
      const auto at = std::lower_bound(list.begin(), list.end(), f);
      const bool there = at != list.end() && *at == f;
      if (joins && !there) list.insert(at, f);
      if (!joins && there) list.erase(at);
    }
    start[v] = static_cast<uint32_t>(faces.size());
    faces.insert(faces.end(), list.begin(), list.end());
    last[v] = static_cast<uint32_t>(faces.size());
  }
  // Once the lists written again take a quarter of the room the array held
  // when built, every list is written once more into an array of its own
  // size.
  void compactIfGrown() {
    if (4 * faces.size() <= 5 * builtSize) return;
    thread_local std::vector<uint32_t> packed;
    packed.clear();
    for (size_t v = 0; v < last.size(); ++v) {
      const uint32_t from = static_cast<uint32_t>(packed.size());
      packed.insert(packed.end(), begin(v), end(v));
      start[v] = from;
      last[v] = static_cast<uint32_t>(packed.size());
    }
    faces.swap(packed);
    kwLetGoIfLarge(packed);
    builtSize = faces.size();
  }
  void letGo() {
    built = false;
    kwLetGoIfLarge(start);
    kwLetGoIfLarge(last);
    kwLetGoIfLarge(faces);
  }
};

int cornerOf(const std::array<uint32_t, 3>& t, uint32_t v) { return t[0] == v ? 0 : t[1] == v ? 1 : t[2] == v ? 2 : -1; }

// One pass over the thin faces of a surface whose every edge is used once
// each way by record: each is taken away by turning its longest edge (the
// face across it cut at the thin face's third corner, which lies within the
// tolerance of that edge) or by collapsing one of its edges, the shortest
// first, where the faces about the point that goes stay within the
// tolerance of where they were. Neither makes a thin face or turns one over,
// and a collapse keeps the link condition (the two ends share no neighbour
// but the faces' third corners), so every edge stays used once each way.
// Each step locks the points of the faces it changed for the rest of the
// pass. True when some face changed.
class ThinFaces {
 public:
  ThinFaces(CombinedSolids* out, uint32_t firstMade, double tolerance, const std::vector<uint8_t>* frozen = nullptr)
      : tris_(out->triangles), points_(out->points), firstMade_(firstMade), tolerance_(tolerance), frozen_(frozen) {}

  // Looks only at the faces with a corner marked in `near` (the points
  // about which something changed since a pass last looked); afterwards
  // `near` marks the corners of the faces this pass changed and of the thin
  // faces it left because of what this pass changed about them, and `left`
  // counts the thin faces left in line. A thin face whose turn and
  // collapses failed by the shapes and the topology about its corners, none
  // of which changed since, would fail alike in the next pass: it is looked
  // at again only once a face about one of its corners changes (which marks
  // that corner).
  bool pass(std::vector<uint8_t>& near, size_t& left) {
    thread_local std::vector<uint32_t> thin;
    thin.clear();
    near.resize(points_.size(), 1);
    auto take = [&](uint32_t f) {
      const auto& t = tris_[f];
      if (frozen_ && (isFrozen(t[0]) || isFrozen(t[1]) || isFrozen(t[2]))) return;
      if (!clearlyNotThin(points_, t, tolerance_) && isThin(shapeOf(points_, t), tolerance_)) thin.push_back(f);
    };
    if (fans_.built && fewMarked(near)) {
      // The faces about the marked points, from their lists.
      facesAbout(fans_, near, thin);
      const size_t about = thin.size();
      for (size_t i = 0; i < about; ++i) take(thin[i]);
      thin.erase(thin.begin(), thin.begin() + about);
    } else {
      for (uint32_t f = 0; f < tris_.size(); ++f) {
        const auto& t = tris_[f];
        if ((near[t[0]] || near[t[1]] || near[t[2]]) && !(fans_.built && gone_[f])) take(f);
      }
    }
    std::fill(near.begin(), near.end(), 0);
    left = 0;
    leftWithoutNormal = 0;
    if (thin.empty()) return false;
    beginPass();
    bool changed = false;
    blocked_.assign(thin.size(), 0);
    for (size_t i = 0; i < thin.size(); ++i) {
      const uint32_t f = thin[i];
      if (gone_[f] || isLocked(tris_[f])) continue;
      wasBlocked_ = false;
      if (turnLongestEdge(f, false) || collapseAnEdge(f) || foldOver(f, false) || zipBackToBack(f) ||
          turnLongestEdge(f, true) || collapseAcrossTheTurn(f) || turnAnotherEdge(f) || foldOver(f, true) ||
          turnBesideASliver(f))
        changed = true;
      blocked_[i] = wasBlocked_;
    }
    // The thin faces left where a face this pass changed stood in the way
    // are looked at again, and so is every face about a point whose faces
    // changed.
    for (size_t i = 0; i < thin.size(); ++i) {
      const uint32_t f = thin[i];
      if (!gone_[f] && isThin(shapeOf(points_, tris_[f]), tolerance_)) {
        const auto& t = tris_[f];
        if (blocked_[i]) near[t[0]] = near[t[1]] = near[t[2]] = 1;
        left += kwPointsInLine(&points_[t[0]], &points_[t[1]], &points_[t[2]]) ? 1 : 0;
        leftWithoutNormal += hasNoNormal(shapeOf(points_, t)) ? 1 : 0;
      }
    }
    for (size_t v = 0; v < near.size(); ++v) near[v] |= locked_[v];
    kwLetGoIfLarge(thin);
    settle();
    return changed;
  }

  // Few points marked: their faces are found from their lists; past an
  // eighth of the points, by reading every face (as quick, and without a
  // list of faces that many).
  static bool fewMarked(const std::vector<uint8_t>& near) {
    size_t marked = 0;
    for (const uint8_t m : near) marked += m;
    return 8 * marked <= near.size();
  }

  // The faces that are not gone with a corner marked in `near`, added to
  // `faces` in ascending order.
  // Where they are many against the largest face number, they are marked
  // and read back in order rather than sorted.
  static void facesAbout(const Fans& fans, const std::vector<uint8_t>& near, std::vector<uint32_t>& faces) {
    const size_t from = faces.size();
    for (uint32_t v = 0; v < near.size(); ++v)
      if (near[v]) faces.insert(faces.end(), fans.begin(v), fans.end(v));
    const size_t found = faces.size() - from;
    const uint32_t largest = found > 0 ? *std::max_element(faces.begin() + from, faces.end()) : 0;
    if (found < 64 || 16 * found < largest) {
      std::sort(faces.begin() + from, faces.end());
      faces.erase(std::unique(faces.begin() + from, faces.end()), faces.end());
      return;
    }
    thread_local std::vector<uint8_t> listed;
    LargeBuffers buffer(listed);
    listed.assign(largest + size_t{1}, 0);
    for (size_t i = from; i < faces.size(); ++i) listed[faces[i]] = 1;
    faces.resize(from);
    for (uint32_t f = 0; f <= largest; ++f)
      if (listed[f]) faces.push_back(f);
  }

  // The faces with a corner marked in `near`, copied to `faces`; false
  // (nothing copied) where the lists are not kept.
  static bool markedFaces(const CombinedSolids& c, const std::vector<uint8_t>& near,
                          std::vector<std::array<uint32_t, 3>>& faces) {
    const Fans& fans = buffers().fans;
    if (!fans.built || near.size() < c.points.size() || !fewMarked(near)) return false;
    thread_local std::vector<uint32_t> found;
    LargeBuffers buffer(found);
    found.clear();
    facesAbout(fans, near, found);
    faces.clear();
    for (uint32_t f : found) faces.push_back(c.triangles[f]);
    return true;
  }

  // The faces the passes took away leave the surface, and the lists go:
  // before anything else changes the faces, and as the stage ends.
  static void finish(CombinedSolids* out) {
    Buffers& b = buffers();
    if (b.fans.built) dropGone(out->triangles, b.gone);
    b.fans.letGo();
    kwLetGoIfLarge(b.gone);
    kwLetGoIfLarge(b.locked);
    kwLetGoIfLarge(b.mark);
    kwLetGoIfLarge(b.was);
    kwLetGoIfLarge(b.touched);
    kwLetGoIfLarge(b.touchedMark);
  }

  bool madePointsPass(std::vector<uint8_t>& near, const std::vector<uint8_t>& shared);
  // The thin faces the last pass left with no normal in doubles.
  size_t leftWithoutNormal = 0;

  // The faces of `c` with no normal in doubles.
  static size_t countWithoutNormal(const CombinedSolids& c, double tolerance) {
    size_t count = 0;
    for (const auto& t : c.triangles)
      if (!clearlyNotThin(c.points, t, tolerance) && hasNoNormal(shapeOf(c.points, t))) ++count;
    return count;
  }

 private:
  static void dropGone(std::vector<std::array<uint32_t, 3>>& tris, const std::vector<uint8_t>& gone) {
    size_t kept = 0;
    for (uint32_t f = 0; f < tris.size(); ++f)
      if (!gone[f]) tris[kept++] = tris[f];
    tris.resize(kept);
  }
  // The lists built where they are not kept, and nothing locked.
  void beginPass() {
    overflow_ = false;
    if (!fans_.built) {
      fans_.build(points_.size(), tris_);
      gone_.assign(tris_.size(), 0);
      touchedMark_.assign(tris_.size(), 0);
    }
    locked_.assign(points_.size(), 0);
  }
  // Face f is about to change or go: its corners as the pass began are kept.
  // A pass that changes more than a sixteenth of the faces lists none: as
  // it ends, the faces taken away go and the lists are built again.
  void touch(uint32_t f) {
    if (overflow_ || touchedMark_[f]) return;
    touchedMark_[f] = 1;
    if (16 * touched_.size() >= tris_.size()) {
      overflow_ = true;
      touched_.clear();
      was_.clear();
      kwLetGoIfLarge(touched_);
      kwLetGoIfLarge(was_);
      return;
    }
    touched_.push_back(f);
    was_.push_back(tris_[f]);
  }
  void setFace(uint32_t f, const std::array<uint32_t, 3>& t) {
    touch(f);
    tris_[f] = t;
  }
  void takeAway(uint32_t f) {
    touch(f);
    gone_[f] = 1;
  }
  // As the pass ends, the lists of the points about the faces it changed
  // put right: each face leaves the corners it lost (all of them, where it
  // went) and joins those it gained.
  void settle() {
    if (overflow_) {
      dropGone(tris_, gone_);
      fans_.letGo();
      return;
    }
    thread_local std::vector<std::pair<uint32_t, std::pair<uint32_t, bool>>> changes;  // point, (face, joins)
    changes.clear();
    for (size_t i = 0; i < touched_.size(); ++i) {
      const uint32_t f = touched_[i];
      const auto& before = was_[i];
      const auto& now = tris_[f];
      const bool went = gone_[f];
      for (uint32_t v : before)
        if (went || cornerOf(now, v) < 0) changes.push_back({v, {f, false}});
      if (!went)
        for (uint32_t v : now)
          if (cornerOf(before, v) < 0) changes.push_back({v, {f, true}});
      touchedMark_[f] = 0;
    }
    std::sort(changes.begin(), changes.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    thread_local std::vector<std::pair<uint32_t, bool>> ofOne;
    for (size_t i = 0, j; i < changes.size(); i = j) {
      ofOne.clear();
      for (j = i; j < changes.size() && changes[j].first == changes[i].first; ++j) ofOne.push_back(changes[j].second);
      fans_.change(changes[i].first, ofOne.data(), ofOne.size());
    }
    fans_.compactIfGrown();
    touched_.clear();
    was_.clear();
    kwLetGoIfLarge(changes);
  }

  bool isLocked(const std::array<uint32_t, 3>& t) const { return locked_[t[0]] || locked_[t[1]] || locked_[t[2]]; }
  void lock(const std::array<uint32_t, 3>& t) { locked_[t[0]] = locked_[t[1]] = locked_[t[2]] = 1; }

  // A face along an edge is about both of its ends: it is looked for among
  // the faces of the end that has fewer (where thousands of slivers meet at
  // one point, the other end's). Both ends are unlocked, so both lists are
  // right.
  uint32_t fewerFaces(uint32_t u, uint32_t v) const {
    return fans_.end(v) - fans_.begin(v) < fans_.end(u) - fans_.begin(u) ? v : u;
  }
  // The one face that runs from u to v, or kEmpty.
  uint32_t faceAlong(uint32_t u, uint32_t v) const {
    uint32_t found = kEmpty;
    const uint32_t w = fewerFaces(u, v);
    for (const uint32_t* f = fans_.begin(w); f != fans_.end(w); ++f) {
      const auto& t = tris_[*f];
      const int k = cornerOf(t, u);
      if (k < 0 || t[(k + 1) % 3] != v) continue;
      if (found != kEmpty) return kEmpty;
      found = *f;
    }
    return found;
  }
  bool joined(uint32_t u, uint32_t v) const {
    const uint32_t w = fewerFaces(u, v), other = w == u ? v : u;
    for (const uint32_t* f = fans_.begin(w); f != fans_.end(w); ++f)
      if (cornerOf(tris_[*f], other) >= 0) return true;
    return false;
  }
  static bool sameWay(const Vector& n, const Vector& m) { return kwDotVectors(&n, &m) > 0; }

  // Face f = (a, b, c) with b - a its longest edge (or the edge from corner
  // `edge`) and g = (b, a, d) the face across it, for the turn, the fold and
  // the zip below. False where f is not the one face from a to b, none runs
  // back, or d is c; a face across that this pass changed stands in the way.
  struct AcrossLongest {
    uint32_t a, b, c, g, d;
  };
  bool acrossLongest(uint32_t f, const FaceShape& shape, AcrossLongest& x, int edge = -1) {
    const int k = edge < 0 ? shape.longest : edge;
    x.a = tris_[f][k], x.b = tris_[f][(k + 1) % 3], x.c = tris_[f][(k + 2) % 3];
    if (faceAlong(x.a, x.b) != f) return false;
    x.g = faceAlong(x.b, x.a);
    if (x.g == kEmpty) return false;
    if (gone_[x.g] || isLocked(tris_[x.g])) return wasBlocked_ = true, false;
    x.d = tris_[x.g][(cornerOf(tris_[x.g], x.a) + 1) % 3];
    return x.d != x.c;
  }

  // The turn: f and g become (c, a, d) and (c, d, b). `withNormal`: f has
  // no normal and may turn into thin faces that have one (each such turn
  // leaves one face without a normal fewer); tried only where nothing else
  // takes f away, as it leaves thin faces where a collapse or a zip leaves
  // none. Such a turn is made also where g is thin (a strip of slivers along
  // one line, whose corners no collapse may move): the new faces then keep
  // the way the surface about the four corners faces, as g's own normal
  // tells nothing.
  bool turnLongestEdge(uint32_t f, bool withNormal, int edge = -1) {
    const FaceShape shape = shapeOf(points_, tris_[f]);
    if (withNormal && !hasNoNormal(shape)) return false;
    AcrossLongest x;
    if (!acrossLongest(f, shape, x, edge) || joined(x.c, x.d)) return false;
    const uint32_t a = x.a, b = x.b, c = x.c, d = x.d, g = x.g;
    const FaceShape across = shapeOf(points_, tris_[g]);
    Vector facing = across.normal;
    if (isThin(across, tolerance_)) {
      if (!withNormal) return false;
      facing = facingAbout({a, b, c, d});
      if (facing.x == 0 && facing.y == 0 && facing.z == 0) return false;
    }
    const std::array<uint32_t, 3> made[2] = {{c, a, d}, {c, d, b}};
    for (const auto& t : made) {
      const FaceShape s = shapeOf(points_, t);
      if ((withNormal ? hasNoNormal(s) : isThin(s, tolerance_)) || !sameWay(s.normal, facing)) return false;
    }
    setFace(f, made[0]);
    setFace(g, made[1]);
    lock(made[0]);
    lock(made[1]);
    return true;
  }

  // The turn across one of f's other edges, the longer first, where f's
  // third corner lies within the tolerance of that edge's line too (a face
  // in line whose middle corner lies a hair from one end): tried last, where
  // the turn across the longest edge would make an edge the surface has and
  // nothing else takes f away. The faces made are held to the rules of the
  // turn, and the surface moves by no more than across the longest edge.
  bool turnAnotherEdge(uint32_t f) {
    const auto t = tris_[f];
    const int longest = shapeOf(points_, t).longest;
    int others[2] = {(longest + 1) % 3, (longest + 2) % 3};
    Vector e[3];
    for (int k = 0; k < 3; ++k) kwSubtractVectors(&e[k], &points_[t[(k + 1) % 3]], &points_[t[k]]);
    if (kwSquaredLength(&e[others[1]]) > kwSquaredLength(&e[others[0]])) std::swap(others[0], others[1]);
    for (const int k : others) {
      // The third corner's distance from the edge's line, from its foot.
      Vector r;
      kwSubtractVectors(&r, &points_[t[(k + 2) % 3]], &points_[t[k]]);
      const double l = kwSquaredLength(&e[k]), s = l > 0 ? kwDotVectors(&r, &e[k]) / l : 0;
      const double h[3] = {r.x - s * e[k].x, r.y - s * e[k].y, r.z - s * e[k].z};
      if (!(h[0] * h[0] + h[1] * h[1] + h[2] * h[2] <= tolerance_ * tolerance_)) continue;
      if (turnLongestEdge(f, false, k) || turnLongestEdge(f, true, k)) return true;
    }
    return false;
  }

  // The way the surface about `corners` faces: the normals of the faces
  // about them that are not thin, summed (zero where all are thin).
  Vector facingAbout(std::initializer_list<uint32_t> corners) const {
    Vector sum{0, 0, 0, 0};
    for (uint32_t v : corners)
      for (const uint32_t* g = fans_.begin(v); g != fans_.end(v); ++g) {
        if (gone_[*g]) continue;
        const FaceShape s = shapeOf(points_, tris_[*g]);
        if (!isThin(s, tolerance_)) kwAddVectors(&sum, &sum, &s.normal);
      }
    return sum;
  }

  // The face running from u to v found among the faces about p, or kEmpty.
  uint32_t faceAlongAbout(uint32_t u, uint32_t v, uint32_t p) const {
    for (const uint32_t* f = fans_.begin(p); f != fans_.end(p); ++f) {
      const auto& t = tris_[*f];
      const int k = cornerOf(t, u);
      if (k >= 0 && t[(k + 1) % 3] == v) return *f;
    }
    return kEmpty;
  }

  // Face f = (a, b, c), b - a its longest edge and g = (b, a, d) the face
  // across, where the turn would make an edge c - d the surface has already:
  // the surface folds over itself there, the faces about c from b round to d
  // (or from a round to d) lying under g. Those faces, f and g have the same
  // border as (c, a, d) and the fan about d over b .. d (the other way:
  // (c, d, b) and the fan about d over a .. d), which take their place.
  // Only for a face with no normal in doubles or its corners in line: a
  // thin face that has a normal may stay (a fold about it can move the
  // surface by more than the tolerance where the faces about c do not lie
  // under g). `withNormal`: f has no normal, and a new face of the fan
  // about d may be a sliver that has a normal (on a strip of slivers along
  // one line, where the fan closes on a corner a hair along the line from
  // the one before); tried last, as it leaves thin faces, and each such
  // fold leaves one face without a normal fewer.
  bool foldOver(uint32_t f, bool withNormal) {
    const FaceShape shape = shapeOf(points_, tris_[f]);
    const auto& t = tris_[f];
    if (withNormal ? !hasNoNormal(shape)
                   : !hasNoNormal(shape) && !kwPointsInLine(&points_[t[0]], &points_[t[1]], &points_[t[2]]))
      return false;
    AcrossLongest x;
    if (!acrossLongest(f, shape, x) || !joined(x.c, x.d) || isFrozen(x.d)) return false;
    return foldAbout(f, x.g, x.c, x.a, x.b, x.d, false, withNormal) ||
           foldAbout(f, x.g, x.c, x.a, x.b, x.d, true, withNormal);
  }

  // The fold above, walking about c from b (or, `mirrored`, from a, every
  // new face the other way round). Refused where a new edge inside the fan
  // about d is one the surface has already (a new face the surface has
  // already facing the other way cancels it instead: the fold goes on past
  // d), where a new face is thin or (c's) turns over against g, or where
  // the volume would move by more than the tolerance times the faces' area.
  // `withNormal`: a new face of the fan about d may be thin where it has a
  // normal, its corners are not in line and it faces the way the face
  // beyond its outer edge does (one that stays and is not thin).
  bool foldAbout(uint32_t f, uint32_t g, uint32_t c, uint32_t a, uint32_t b, uint32_t d, bool mirrored,
                 bool withNormal) {
    auto face = [&](uint32_t p, uint32_t q, uint32_t r) {
      return mirrored ? std::array<uint32_t, 3>{p, r, q} : std::array<uint32_t, 3>{p, q, r};
    };
    if (mirrored) std::swap(a, b);
    thread_local std::vector<uint32_t> fan, ring, cancel;
    fan.clear();
    ring.assign(1, b);
    for (uint32_t x = b; x != d;) {
      const uint32_t h = mirrored ? faceAlongAbout(x, c, c) : faceAlongAbout(c, x, c);
      if (h != kEmpty && !gone_[h] && isLocked(tris_[h])) return wasBlocked_ = true, false;
      if (h == kEmpty || h == f || h == g || gone_[h] || fan.size() >= 8) return false;
      const auto& t = tris_[h];
      x = t[0] + t[1] + t[2] - c - x;
      if (x == a || std::find(ring.begin(), ring.end(), x) != ring.end()) return false;
      fan.push_back(h);
      ring.push_back(x);
    }
    const Vector facing = shapeOf(points_, tris_[g]).normal;
    // A new face the fold may make: not thin, or (withNormal) with a normal,
    // its corners out of line and facing the way `beside` faces, a face
    // that is not thin and stays along one of its edges. A sliver's normal
    // may point either way along its line (the exact surface folds there by
    // less than the tolerance, as where both sheets of a hair-thin part lie
    // in one plane), so it follows the face it meets, not g.
    auto refused = [&](const std::array<uint32_t, 3>& t, uint32_t beside) {
      const FaceShape s = shapeOf(points_, t);
      if (!isThin(s, tolerance_)) return false;
      if (!withNormal || beside == kEmpty || gone_[beside] || hasNoNormal(s) ||
          kwPointsInLine(&points_[t[0]], &points_[t[1]], &points_[t[2]]))
        return true;
      const FaceShape b = shapeOf(points_, tris_[beside]);
      return beside == f || beside == g || isThin(b, tolerance_) || !sameWay(s.normal, b.normal);
    };
    const auto kept = face(c, a, d);
    const FaceShape keptShape = shapeOf(points_, kept);
    if (refused(kept, kEmpty) || !sameWay(keptShape.normal, facing)) return false;
    // The fan about d: (d, ring[j], ring[j + 1]) short of d; each cancels a
    // face about d on the same corners the other way round, or is no sliver.
    const size_t made = ring.size() - 2;
    cancel.assign(made, kEmpty);
    auto given = [&](uint32_t h) { return h == f || h == g || std::find(fan.begin(), fan.end(), h) != fan.end(); };
    for (size_t j = 0; j < made; ++j) {
      const auto back = face(d, ring[j + 1], ring[j]);
      for (const uint32_t* h = fans_.begin(d); h != fans_.end(d); ++h) {
        if (gone_[*h] || given(*h) || std::find(cancel.begin(), cancel.end(), *h) != cancel.end()) continue;
        const auto& t = tris_[*h];
        const int e = cornerOf(t, d);
        if (t[(e + 1) % 3] == back[1] && t[(e + 2) % 3] == back[2]) cancel[j] = *h;
      }
      // The face beyond the fan's outer edge ring[j] - ring[j + 1], which stays.
      const uint32_t one = faceAlong(ring[j + 1], ring[j]);
      const uint32_t beyond = one != fan[j] ? one : faceAlong(ring[j], ring[j + 1]);
      if (cancel[j] == kEmpty && refused(face(d, ring[j], ring[j + 1]), beyond)) return false;
      if (cancel[j] != kEmpty && isLocked(tris_[cancel[j]])) return wasBlocked_ = true, false;
    }
    // No face left holds a new edge inside the fan, nor the fan's last edge
    // (into d) a second time.
    for (const uint32_t* h = fans_.begin(d); h != fans_.end(d); ++h) {
      if (gone_[*h] || given(*h) || std::find(cancel.begin(), cancel.end(), *h) != cancel.end()) continue;
      const auto& t = tris_[*h];
      const int e = cornerOf(t, d);
      const uint32_t next = t[(e + 1) % 3], previous = t[(e + 2) % 3];
      for (size_t j = 1; j < made; ++j)
        if (next == ring[j] || previous == ring[j]) return false;
      if (made >= 1 && (mirrored ? next : previous) == ring[made]) return false;
    }
    double before = 0, after = volumeAbout(c, kept), area = 0;
    auto giveUp = [&](uint32_t h) {
      before += volumeAbout(c, tris_[h]);
      const Vector n = shapeOf(points_, tris_[h]).normal;
      area += std::sqrt(kwSquaredLength(&n));
    };
    giveUp(f);
    giveUp(g);
    for (uint32_t h : fan) giveUp(h);
    for (size_t j = 0; j < made; ++j) after += volumeAbout(c, face(d, ring[j], ring[j + 1]));
    // Six times the volume against the tolerance times the area (half the
    // cross products summed).
    if (!(std::fabs(after - before) <= 3 * tolerance_ * area)) return false;
    // The faces given up: the fan about c takes the new faces, f and g go.
    for (uint32_t h : fan) lock(tris_[h]);
    lock(tris_[f]);
    lock(tris_[g]);
    setFace(fan[0], kept);
    for (size_t j = 0; j < made; ++j) {
      setFace(fan[j + 1], face(d, ring[j], ring[j + 1]));
      if (cancel[j] == kEmpty) continue;
      lock(tris_[cancel[j]]);
      takeAway(fan[j + 1]);
      takeAway(cancel[j]);
    }
    takeAway(f);
    takeAway(g);
    return true;
  }
  // The signed volume of the tetrahedron of face t and point p, times 6.
  double volumeAbout(uint32_t p, const std::array<uint32_t, 3>& t) const {
    Vector u, v, w, n;
    kwSubtractVectors(&u, &points_[t[0]], &points_[p]);
    kwSubtractVectors(&v, &points_[t[1]], &points_[p]);
    kwSubtractVectors(&w, &points_[t[2]], &points_[p]);
    kwCrossVectors(&n, &v, &w);
    return kwDotVectors(&u, &n);
  }

  // Face f = (a, b, c) with no normal, b - a its longest edge, g = (b, a, d)
  // the sliver across it and h the face across one of g's other edges (d - b
  // or a - d), with third corner e: on a strip of slivers along one line
  // (made points that lie exactly on an operand's edge, rounded a hair to
  // either side of it) f's own turn leaves a face as thin as g, or one
  // turned over, and g's turn leaves a sliver, so each is refused alone.
  // Turned one after the other, g's edge first and then f's, the three
  // faces become the fan about e over their border (a, d, e, b, c, or
  // a, e, d, b, c), which takes f away. Made only where every new face has
  // a normal, its corners out of line, and faces the way h does (h not
  // thin: the slivers' own normals may point either way along their line,
  // and beside a bend the faces about them face two ways); where no more
  // than one new face is thin (g was), so the faces with no normal and the
  // thin faces each become fewer; where neither new edge (e to c, e to a or
  // b) is one the surface has; and where the surface moves by no more than
  // the tolerance over the faces' area. Tried last, where nothing else
  // takes f away.
  bool turnBesideASliver(uint32_t f) {
    const FaceShape shape = shapeOf(points_, tris_[f]);
    if (!hasNoNormal(shape)) return false;
    AcrossLongest x;
    if (!acrossLongest(f, shape, x) || !isThin(shapeOf(points_, tris_[x.g]), tolerance_) || joined(x.c, x.d))
      return false;
    const uint32_t a = x.a, b = x.b, c = x.c, d = x.d, g = x.g;
    // g's edges d - b and a - d, the longer first.
    Vector db, ad;
    kwSubtractVectors(&db, &points_[b], &points_[d]);
    kwSubtractVectors(&ad, &points_[d], &points_[a]);
    const bool dbFirst = kwSquaredLength(&db) >= kwSquaredLength(&ad);
    for (const bool acrossDB : {dbFirst, !dbFirst}) {
      const uint32_t h = acrossDB ? faceAlong(b, d) : faceAlong(d, a);
      if (h == kEmpty || h == f || h == g || gone_[h]) continue;
      if (isLocked(tris_[h])) {
        wasBlocked_ = true;
        continue;
      }
      const auto& ht = tris_[h];
      const uint32_t e = acrossDB ? ht[(cornerOf(ht, d) + 1) % 3] : ht[(cornerOf(ht, a) + 1) % 3];
      if (e == a || e == b || e == c || e == d || joined(c, e) || joined(acrossDB ? a : b, e)) continue;
      const FaceShape hs = shapeOf(points_, ht);
      if (isThin(hs, tolerance_)) continue;
      const std::array<std::array<uint32_t, 3>, 3> made = {
          acrossDB ? std::array<uint32_t, 3>{a, d, e} : std::array<uint32_t, 3>{b, e, d},
          std::array<uint32_t, 3>{c, a, e}, std::array<uint32_t, 3>{c, e, b}};
      int thin = 0;
      bool refused = false;
      for (const auto& t : made) {
        const FaceShape s = shapeOf(points_, t);
        thin += isThin(s, tolerance_) ? 1 : 0;
        refused = refused || hasNoNormal(s) || kwPointsInLine(&points_[t[0]], &points_[t[1]], &points_[t[2]]) ||
                  !sameWay(s.normal, hs.normal);
      }
      if (refused || thin > 1) continue;
      // Every new face has corner e, so the volume the surface sweeps is
      // that of f and g about e (six times it, against the tolerance times
      // the area: half the cross products summed).
      double area = 0;
      for (const uint32_t k : {f, g, h}) {
        const Vector n = shapeOf(points_, tris_[k]).normal;
        area += std::sqrt(kwSquaredLength(&n));
      }
      if (!(std::fabs(volumeAbout(e, tris_[f]) + volumeAbout(e, tris_[g])) <= 3 * tolerance_ * area)) continue;
      lock(tris_[f]);
      lock(tris_[g]);
      lock(tris_[h]);
      setFace(f, made[0]);
      setFace(g, made[1]);
      setFace(h, made[2]);
      return true;
    }
    return false;
  }


  // How much the surface moves where `from` goes onto `onto`: the volume
  // each face about `from` sweeps as its corner moves, summed (six times
  // it; the faces that go, on the edge, sweep none).
  double sweptVolume(uint32_t from, uint32_t onto) const {
    Vector moved;
    kwSubtractVectors(&moved, &points_[onto], &points_[from]);
    double swept = 0;
    for (const uint32_t* g = fans_.begin(from); g != fans_.end(from); ++g) {
      const auto& t = tris_[*g];
      if (gone_[*g] || cornerOf(t, onto) >= 0) continue;
      const FaceShape s = shapeOf(points_, t);
      swept += std::fabs(kwDotVectors(&moved, &s.normal));
    }
    return swept;
  }

  // The edges of f from the shortest, each tried with its made end moving
  // onto the other; where both ends are made (or both the operands'), the
  // end whose going moves the surface less goes first. So the choice rests on
  // where the faces lie (then on the ends' positions), not on which way
  // round they run: the two parts of a solid that one operation leaves
  // (A - B and A n B, facing opposite ways along B's surface) keep the same
  // one of two made points a hair apart, and meet there again when they are
  // united.
  bool collapseAnEdge(uint32_t f) {
    const auto t = tris_[f];
    int order[3] = {0, 1, 2};
    double length[3];
    for (int k = 0; k < 3; ++k) {
      Vector e;
      kwSubtractVectors(&e, &points_[t[(k + 1) % 3]], &points_[t[k]]);
      length[k] = kwSquaredLength(&e);
    }
    std::sort(order, order + 3, [&](int x, int y) { return length[x] < length[y]; });
    for (int k : order) {
      uint32_t u = t[k], v = t[(k + 1) % 3];
      if (u < firstMade_ && v >= firstMade_) std::swap(u, v);
      const bool eitherWay = (u >= firstMade_) == (v >= firstMade_);
      if (eitherWay) {
        const double forth = sweptVolume(u, v), back = sweptVolume(v, u);
        const Vector &pu = points_[u], &pv = points_[v];
        if (back < forth || (back == forth && std::tie(pu.x, pu.y, pu.z) < std::tie(pv.x, pv.y, pv.z))) std::swap(u, v);
      }
      if (collapse(u, v)) return true;
      if (eitherWay && collapse(v, u)) return true;
    }
    return false;
  }

  // Point `from` onto `onto`, along an edge between them.
  bool collapse(uint32_t from, uint32_t onto) {
    const uint32_t one = faceAlong(from, onto), other = faceAlong(onto, from);
    if (one == kEmpty || other == kEmpty) return false;
    const uint32_t x = tris_[one][(cornerOf(tris_[one], onto) + 1) % 3];
    const uint32_t y = tris_[other][(cornerOf(tris_[other], from) + 1) % 3];
    if (x == y) return false;
    return moveOnto(from, onto, one, other, x, y);
  }

  // Face f = (a, b, c), b - a its longest edge, and g = (b, a, d) the face
  // across both thin: two slivers back to back along a - b, whose corners c
  // and d lie on it (a turn would leave a face as thin). Their border is
  // a - d - b - c, an outline of no area, so both go and d is made one with
  // c (or c with d): the faces across their outer edges then meet along
  // a - c and c - b. Done as a collapse of c - d that takes f and g.
  bool zipBackToBack(uint32_t f) {
    AcrossLongest x;
    if (!acrossLongest(f, shapeOf(points_, tris_[f]), x) || joined(x.c, x.d) ||
        !isThin(shapeOf(points_, tris_[x.g]), tolerance_))
      return false;
    uint32_t from = x.d, onto = x.c;
    if ((from < firstMade_) == (onto < firstMade_) ? sweptVolume(x.c, x.d) < sweptVolume(x.d, x.c) : from < firstMade_)
      std::swap(from, onto);
    return moveOnto(from, onto, f, x.g, x.a, x.b) || moveOnto(onto, from, f, x.g, x.a, x.b);
  }

  // Face f = (a, b, c) with no normal, b - a its longest edge and g =
  // (b, a, d) the face across, where c and d are joined already (a turn
  // would make that edge twice): c and d are made one, and then f and g lie
  // on the same corners facing opposite ways and go, with the faces along
  // c - d. Done as a collapse of c - d that takes those four faces, so that
  // the ends share no neighbour but a, b and those faces' third corners.
  bool collapseAcrossTheTurn(uint32_t f) {
    const FaceShape shape = shapeOf(points_, tris_[f]);
    if (!hasNoNormal(shape)) return false;
    AcrossLongest x;
    if (!acrossLongest(f, shape, x) || !joined(x.c, x.d)) return false;
    const uint32_t h = faceAlong(x.c, x.d), k = faceAlong(x.d, x.c);
    if (h == kEmpty || k == kEmpty) return false;
    const uint32_t p = tris_[h][(cornerOf(tris_[h], x.d) + 1) % 3], q = tris_[k][(cornerOf(tris_[k], x.c) + 1) % 3];
    if (p == q || p == x.a || p == x.b || q == x.a || q == x.b) return false;
    uint32_t from = x.d, onto = x.c;
    if ((from < firstMade_) == (onto < firstMade_) ? sweptVolume(x.c, x.d) < sweptVolume(x.d, x.c) : from < firstMade_)
      std::swap(from, onto);
    const std::array<uint32_t, 4> going{f, x.g, h, k}, shared{x.a, x.b, p, q};
    return moveOnto(from, onto, going, shared) || moveOnto(onto, from, going, shared);
  }

  // Point `from` onto `onto`, the faces `one` and `other` going (x and y
  // their corners off the edge between them, the only neighbours the two
  // points may share).
  bool moveOnto(uint32_t from, uint32_t onto, uint32_t one, uint32_t other, uint32_t x, uint32_t y) {
    return moveOnto(from, onto, {one, other, kEmpty, kEmpty}, {x, y, kEmpty, kEmpty});
  }
  // Whether w is one of the four (written out: the search is on the
  // collapse's common path).
  static bool among(const std::array<uint32_t, 4>& four, uint32_t w) {
    return four[0] == w || four[1] == w || four[2] == w || four[3] == w;
  }
  // The same, with up to four faces going (kEmpty past the last) and the
  // neighbours the two points may share.
  bool moveOnto(uint32_t from, uint32_t onto, const std::array<uint32_t, 4>& going,
                const std::array<uint32_t, 4>& shared) {
    auto goes = [&](uint32_t g) { return among(going, g); };
    if (isFrozen(from) || (isFrozen(onto) && !mayGoOntoFarCorner(from, onto, shared))) return false;
    if (locked_[onto]) return wasBlocked_ = true, false;
    // The link condition: the ends share no neighbour but x and y. The
    // neighbours of `from` are marked with a number of this try.
    for (const uint32_t* g = fans_.begin(from); g != fans_.end(from); ++g)
      if (gone_[*g] || isLocked(tris_[*g])) return wasBlocked_ = true, false;
    if (++try_ == 0) std::fill(mark_.begin(), mark_.end(), 0), try_ = 1;
    mark_.resize(points_.size(), 0);
    for (const uint32_t* g = fans_.begin(from); g != fans_.end(from); ++g)
      for (uint32_t w : tris_[*g])
        if (w != from) mark_[w] = try_;
    for (const uint32_t* g = fans_.begin(onto); g != fans_.end(onto); ++g)
      for (uint32_t w : tris_[*g])
        if (w != onto && mark_[w] == try_ && !among(shared, w))
          return false;
    // Every face that stays and was not thin keeps its way round, stays not
    // thin and lies within the tolerance of the point that goes; a thin one
    // (no way round to keep) may stay thin.
    // The way the fan faces, worked out only where a thin face needs it.
    Vector fan;
    bool fanKnown = false;
    Vector moved;
    kwSubtractVectors(&moved, &points_[from], &points_[onto]);
    for (const uint32_t* g = fans_.begin(from); g != fans_.end(from); ++g) {
      if (goes(*g)) continue;
      // The face as it would be first: most refusals are of a face moved
      // too far, which needs no look at the face as it is.
      auto t = tris_[*g];
      t[cornerOf(t, from)] = onto;
      const FaceShape after = shapeOf(points_, t);
      if (isThin(after, tolerance_)) {
        if (isThin(shapeOf(points_, tris_[*g]), tolerance_)) continue;
        return false;
      }
      const double off = kwDotVectors(&moved, &after.normal);
      if (off * off > reach_ * reach_ * kwSquaredLength(&after.normal)) return false;
      const FaceShape before = shapeOf(points_, tris_[*g]);
      const bool wasThin = isThin(before, tolerance_);
      if (wasThin && !fanKnown) fan = facingAbout({from}), fanKnown = true;
      if (!sameWay(after.normal, wasThin ? fan : before.normal)) return false;
    }
    for (uint32_t g : going)
      if (g != kEmpty) {
        if (gone_[g] || isLocked(tris_[g])) return wasBlocked_ = true, false;
      }
    for (uint32_t g : going)
      if (g != kEmpty) lock(tris_[g]), takeAway(g);
    for (const uint32_t* g = fans_.begin(from); g != fans_.end(from); ++g) {
      lock(tris_[*g]);
      if (goes(*g)) continue;
      auto t = tris_[*g];
      t[cornerOf(t, from)] = onto;
      setFace(*g, t);
    }
    return true;
  }

  std::vector<std::array<uint32_t, 3>>& tris_;
  const std::vector<Vector>& points_;
  const uint32_t firstMade_;
  const double tolerance_;
  // Points whose faces are not all given (see kwSimplifyCombined): no thin
  // face with such a corner is looked at, no collapse moves one or moves a
  // point onto one, and no fold makes a fan about one.
  const std::vector<uint8_t>* frozen_;
  bool isFrozen(uint32_t v) const { return ::isFrozen(frozen_, v); }
  // A frozen corner far from the cut (kFrozenFarCorner) stays where it is,
  // but a point may go onto it where no neighbour of that point is frozen
  // otherwise: an edge from the corner to a point whose faces are all
  // given, or to another far corner, is among the faces given, so a
  // neighbour the two would share shows there.
  [[gnu::noinline]] bool mayGoOntoFarCorner(uint32_t from, uint32_t onto, const std::array<uint32_t, 4>& shared) const {
    if (onto >= frozen_->size() || (*frozen_)[onto] != kFrozenFarCorner) return false;
    for (const uint32_t* g = fans_.begin(from); g != fans_.end(from); ++g)
      for (uint32_t w : tris_[*g])
        if (w != from && isFrozen(w) && (*frozen_)[w] != kFrozenFarCorner &&
            std::find(shared.begin(), shared.end(), w) == shared.end())
          return false;
    return true;
  }
  // How far a collapse may move the surface: the tolerance, less for the
  // made points' pass (see madePointsPass).
  double reach_ = tolerance_;
  // Kept on the thread from pass to pass and operation to operation (see
  // kwLetGoIfLarge), so that each pass neither allocates them nor touches
  // fresh memory.
  struct Buffers {
    Fans fans;
    std::vector<uint8_t> locked, gone, blocked, touchedMark;
    std::vector<uint32_t> mark, touched;
    std::vector<std::array<uint32_t, 3>> was;
    uint32_t tries = 0;
  };
  static Buffers& buffers() {
    thread_local Buffers b;
    return b;
  }
  Fans& fans_ = buffers().fans;
  std::vector<uint8_t>& locked_ = buffers().locked;
  std::vector<uint8_t>& gone_ = buffers().gone;
  // Per thin face of the pass: a face this pass changed stood in the way of
  // its turn or collapse; wasBlocked_ for the face being tried.
  std::vector<uint8_t>& blocked_ = buffers().blocked;
  // Per point: the number of the last collapse tried that marked it a
  // neighbour of the point that goes.
  std::vector<uint32_t>& mark_ = buffers().mark;
  // The faces this pass changed or took away, each once, with their corners
  // as the pass began (see settle), and a mark per face of those listed.
  std::vector<uint32_t>& touched_ = buffers().touched;
  std::vector<std::array<uint32_t, 3>>& was_ = buffers().was;
  std::vector<uint8_t>& touchedMark_ = buffers().touchedMark;
  uint32_t& try_ = buffers().tries;
  bool wasBlocked_ = false;
  // This pass changed too many faces to list them (see touch).
  bool overflow_ = false;
};

// Whether the faces (p, w, a) and (w, p, b) along the edge p - w meet at an
// angle: a far corner further than `tolerance` from the other face's plane,
// or the two faces' unit normals at a sine of kBendSine or more to each
// other, however small the faces are (a small face along a bend is on the
// bend). A face with no normal in doubles makes no bend.
constexpr double kBendSine = 1e-3;
bool bentAlong(const std::vector<Vector>& points, uint32_t p, uint32_t w, uint32_t a, uint32_t b, double tolerance) {
  Vector na, nb, pa, pb, across;
  kwTriangleNormal(&na, &points[p], &points[w], &points[a]);
  kwTriangleNormal(&nb, &points[w], &points[p], &points[b]);
  if (!(kwSquaredLength(&na) > 0) || !(kwSquaredLength(&nb) > 0)) return false;
  kwSubtractVectors(&pa, &points[a], &points[p]);
  kwSubtractVectors(&pb, &points[b], &points[p]);
  kwCrossVectors(&across, &na, &nb);
  return std::fabs(kwDotVectors(&pb, &na)) > tolerance || std::fabs(kwDotVectors(&pa, &nb)) > tolerance ||
         kwSquaredLength(&across) > kBendSine * kBendSine;
}

// One pass over the points the operation made (crossings, slits, copies)
// that carry no shape: each made point marked in `near` goes onto a
// neighbour by an edge collapse (`collapse`: the link condition, no face
// turned over or made thin, every face within the tolerance of where it
// was). A point on a bend (an edge about it between faces at an angle) goes
// only along a bend, either way; any other only onto a point before it (an
// operand's vertex, else the lesser position), as far as may be one of the
// operands' own. Two results of the same operands (A - B and A n B, which
// number their made points differently) so choose alike on the surface they
// share, which cancels again when the two are united; and an operand applied
// again, whose cuts make points beside those the first cut made, leaves no
// more faces than the first. The points are tried by position, and a point
// taken by the surface, not the tolerance, stays: without this pass a long
// chain of operations keeps every point each step made.
// A point with three faces leaves one, (w, a, b): not where w has a face on
// a and b already (the corner of a tetrahedron, which would close flat).
// No point goes onto one marked in `shared` (a copy of a point where parts
// of the surface touch, at the position of another): it would give the
// copy shape, and a copy that could go (as a point on one plane) would stay,
// two records at one position.
// Afterwards `near` marks the points about the faces this pass changed and
// the made points a change of this pass kept from going; true when a point
// went.
// kMadePointReach (mesh_simplify.h), the share of the tolerance by which the
// collapse of a made point may move the surface: a point that carries no
// shape lies off its faces' planes by the rounding of its own cut and of the
// cut that made its neighbours, a unit or two in the last place. A thin face needs the whole tolerance to
// go; a made point that moved every face about it by as much would shift
// a result's volume by the tolerance times the faces' area, which far from
// the origin is past what the volume identities of a result and its
// complement allow.
bool ThinFaces::madePointsPass(std::vector<uint8_t>& near, const std::vector<uint8_t>& shared) {
  thread_local std::vector<uint32_t> made, candidates, slot, seen, retry;
  thread_local std::vector<std::array<uint32_t, 3>> along;  // per candidate: a, b, faces along p - w
  thread_local uint32_t stamp = 0;
  LargeBuffers buffers(made, candidates, slot, seen, retry);
  near.resize(points_.size(), 1);
  made.clear();
  if (fans_.built) {
    for (uint32_t v = firstMade_; v < near.size(); ++v)
      if (near[v] && fans_.size(v) > 0) made.push_back(v);
  } else {
    for (const auto& t : tris_)
      for (uint32_t v : t)
        if (v >= firstMade_ && near[v]) made.push_back(v), near[v] = 0;
  }
  std::fill(near.begin(), near.end(), 0);
  if (made.empty()) return false;
  reach_ = kMadePointReach * tolerance_;
  auto before = [&](uint32_t u, uint32_t v) {
    if ((u < firstMade_) != (v < firstMade_)) return u < firstMade_;
    if (u < firstMade_) return u < v;
    const Vector &pu = points_[u], &pv = points_[v];
    return std::tie(pu.x, pu.y, pu.z, u) < std::tie(pv.x, pv.y, pv.z, v);
  };
  std::sort(made.begin(), made.end(), before);
  beginPass();
  slot.resize(points_.size());
  seen.resize(points_.size(), 0);
  retry.clear();
  bool changed = false;
  constexpr uint32_t kNone = kEmpty;
  for (const uint32_t p : made) {
    if (locked_[p]) continue;  // marked by the lock
    if (++stamp == 0) std::fill(seen.begin(), seen.end(), 0), stamp = 1;
    candidates.clear();
    along.clear();
    for (const uint32_t* g = fans_.begin(p); g != fans_.end(p); ++g) {
      const auto& t = tris_[*g];
      const int k = cornerOf(t, p);
      const uint32_t next = t[(k + 1) % 3], ahead = t[(k + 2) % 3];
      for (const uint32_t w : {next, ahead})
        if (seen[w] != stamp) {
          seen[w] = stamp;
          slot[w] = static_cast<uint32_t>(candidates.size());
          candidates.push_back(w);
          along.push_back({kNone, kNone, 0});
        }
      // p -> next with `ahead` across, and ahead -> p with `next`.
      auto& forth = along[slot[next]];
      forth[0] = ahead, ++forth[2];
      auto& back = along[slot[ahead]];
      back[1] = next, ++back[2];
    }
    // The bends about p, and the candidates in order.
    bool onBend = false;
    thread_local std::vector<std::pair<uint32_t, bool>> order;  // point, along a bend
    order.clear();
    for (size_t i = 0; i < candidates.size(); ++i) {
      const auto& e = along[i];
      if (e[2] != 2 || e[0] == kNone || e[1] == kNone || e[0] == e[1]) continue;
      const bool bend = bentAlong(points_, p, candidates[i], e[0], e[1], tolerance_);
      onBend = onBend || bend;
      order.push_back({candidates[i], bend});
    }
    std::sort(order.begin(), order.end(), [&](const auto& x, const auto& y) { return before(x.first, y.first); });
    wasBlocked_ = false;
    bool went = false;
    const size_t faces = fans_.end(p) - fans_.begin(p);
    for (const auto& [w, bend] : order) {
      if ((onBend ? !bend : !before(w, p)) || (w < shared.size() && shared[w])) continue;
      if (locked_[w]) {
        wasBlocked_ = true;
        continue;
      }
      const auto& e = along[slot[w]];
      if (faces == 3) {
        bool corner = false;
        for (const uint32_t* g = fans_.begin(w); g != fans_.end(w) && !corner; ++g)
          corner = cornerOf(tris_[*g], e[0]) >= 0 && cornerOf(tris_[*g], e[1]) >= 0 && cornerOf(tris_[*g], p) < 0;
        if (corner) continue;
      }
      if (collapse(p, w)) {
        went = true;
        break;
      }
    }
    changed = changed || went;
    if (!went && wasBlocked_) retry.push_back(p);
  }
  for (size_t v = 0; v < near.size(); ++v) near[v] = locked_[v];
  for (const uint32_t p : retry) near[p] = 1;
  settle();
  return changed;
}

// The fans about one point that the merge kept (see partFansAtMergedPoints):
// each copy of the point with the corners that use it.
struct Fan {
  uint32_t copy;
  std::vector<Vector> were;  // the positions its points had, each once
  std::vector<uint32_t> corners;  // 3 t + k
  bool fromKeptAlone = true;  // every corner was the point the merge kept
  uint32_t origin = kNoPartner;  // the point every corner was, or kNoPartner
};

// The corners of the points the merge kept that the split gave more than one
// fan: `pinched` marks those points, and `fans` lists each of their corners
// (point kept, its copy, origin, corner 3 t + k), sorted so that one point's
// corners lie together and, within them, one copy's. False where the split
// gave no point the merge kept a copy: nothing to part.
bool listFansAtMergedPoints(const std::vector<std::array<uint32_t, 3>>& tris,
                            const std::vector<std::array<uint32_t, 3>>& entry, const std::vector<uint32_t>& from,
                            const std::vector<uint32_t>& same, std::vector<uint8_t>& pinched,
                            std::vector<std::array<uint32_t, 4>>& fans) {
  bool any = false;
  for (uint32_t t = 0; t < tris.size(); ++t)
    for (int k = 0; k < 3; ++k) {
      const uint32_t kept = same[entry[from[t]][k]];
      if (tris[t][k] != kept) pinched[kept] = 1, any = true;
    }
  if (!any) return false;
  fans.clear();
  for (uint32_t t = 0; t < tris.size(); ++t)
    for (int k = 0; k < 3; ++k) {
      const uint32_t origin = entry[from[t]][k];
      if (pinched[same[origin]]) fans.push_back({same[origin], tris[t][k], origin, 3 * t + k});
    }
  std::sort(fans.begin(), fans.end());
  return true;
}

// Where the point v lay before the assembly's snap moved it (its position
// now where the snap left it alone).
Vector positionBeforeSnap(const std::vector<Vector>& points, const std::vector<std::pair<uint32_t, Vector>>& unsnapped,
                          uint32_t v) {
  const auto at = std::lower_bound(unsnapped.begin(), unsnapped.end(), v,
                                   [](const std::pair<uint32_t, Vector>& u, uint32_t x) { return u.first < x; });
  return at != unsnapped.end() && at->first == v ? at->second : points[v];
}

// Moved to p, no face of the fan turns over or comes to lie in line.
bool keepsItsFaces(const std::vector<std::array<uint32_t, 3>>& tris, const std::vector<Vector>& points, const Fan& fan,
                   const Vector& p) {
  for (const uint32_t c : fan.corners) {
    const auto& t = tris[c / 3];
    const Vector &a = points[t[(c % 3 + 1) % 3]], &b = points[t[(c % 3 + 2) % 3]], &here = points[fan.copy];
    Vector ab, ap, aq, before, after;
    kwSubtractVectors(&ab, &b, &a);
    kwSubtractVectors(&ap, &here, &a);
    kwSubtractVectors(&aq, &p, &a);
    kwCrossVectors(&before, &ab, &ap);
    kwCrossVectors(&after, &ab, &aq);
    if (kwPointsInLine(&a, &b, &p) || !(kwDotVectors(&before, &after) > 0)) return false;
  }
  return true;
}

// The fans about one point kept, from its corners fans[i, j): one per copy,
// with the positions its points had before the snap (each once), whether
// all of them were the point kept, and the one point they all were.
void groupFansOfOnePoint(const std::vector<std::array<uint32_t, 4>>& fans, size_t i, size_t j,
                         const std::vector<Vector>& points,
                         const std::vector<std::pair<uint32_t, Vector>>& unsnapped, std::vector<Fan>& group) {
  group.clear();
  for (size_t k = i; k < j; ++k) {
    if (k == i || fans[k][1] != fans[k - 1][1]) group.push_back({fans[k][1], {}, {}});
    group.back().corners.push_back(fans[k][3]);
    group.back().fromKeptAlone = group.back().fromKeptAlone && fans[k][2] == fans[k][0];
    if (k == i || fans[k][1] != fans[k - 1][1]) group.back().origin = fans[k][2];
    if (group.back().origin != fans[k][2]) group.back().origin = kNoPartner;
    const Vector was = positionBeforeSnap(points, unsnapped, fans[k][2]);
    auto& were = group.back().were;
    if (std::none_of(were.begin(), were.end(), [&](const Vector& q) { return kwSamePosition(q, was); }))
      were.push_back(was);
  }
}

// Each fan of the point `kept` (sorted: points at one position first) goes
// back to a position of its own points that no fan has taken, where none of
// its faces turns over or comes in line. The fan that keeps the point's own
// record does not move yet: the position it goes to is returned (nullptr
// where it stays), to be taken once the copies left at the point's position
// are decided, which read that position as the merge left it.
const Vector* moveFansBack(const std::vector<std::array<uint32_t, 3>>& tris, std::vector<Vector>& points,
                           const std::vector<Fan>& group, uint32_t kept, std::vector<Vector>& taken) {
  taken.clear();
  const Vector* keptGoesTo = nullptr;
  for (const Fan& fan : group) {
    const auto free = std::find_if(fan.were.begin(), fan.were.end(), [&](const Vector& p) {
      return std::none_of(taken.begin(), taken.end(), [&](const Vector& q) { return kwSamePosition(p, q); });
    });
    if (free == fan.were.end() || !keepsItsFaces(tris, points, fan, *free)) continue;
    taken.push_back(*free);
    if (fan.copy == kept) {
      keptGoesTo = &*free;
      continue;
    }
    Vector& p = points[fan.copy];
    p.x = free->x, p.y = free->y, p.z = free->z;
  }
  return keptGoesTo;
}

// Whether, about the operand vertex `kept` whose corners are fans[i, j),
// the operands lie on each other, the other operand's vertex at its very
// position (see AssemblyMade::lyingOnTheOther): every corner's point was
// made or so noted. Known only where the faces come from the assembly.
bool operandsOnEachOtherAt(const AssemblyMade* made, const std::vector<std::array<uint32_t, 4>>& fans, size_t i,
                           size_t j, uint32_t kept, uint32_t firstMade) {
  const bool fromAssembly = made != nullptr;
  auto lyingOnTheOther = [&](uint32_t v) {
    return std::binary_search(made->lyingOnTheOther.begin(), made->lyingOnTheOther.end(), v);
  };
  return fromAssembly && kept < firstMade && lyingOnTheOther(kept) &&
         std::all_of(fans.begin() + i, fans.begin() + j, [&](const auto& corner) {
           return corner[2] >= firstMade || lyingOnTheOther(corner[2]);
         });
}

// What the assembly's snap and the merge put where, asked by
// partFansAtMergedPoints of each point the merge kept and of its fans.
// Positions are read when asked: the repair moves fans back as it goes.
struct MergedPointOrigins {
  MergedPointOrigins(const std::vector<std::array<uint32_t, 3>>& tris, const std::vector<Vector>& points,
                     uint32_t firstMade, const std::vector<std::array<uint32_t, 3>>& entry,
                     const std::vector<uint32_t>& from, const std::vector<std::pair<uint32_t, Vector>>& unsnapped,
                     const AssemblyMade* made)
      : tris(tris), points(points), firstMade(firstMade), entry(entry), from(from), unsnapped(unsnapped), made(made),
        fromAssembly(made != nullptr) {}

  // Where v lay before the snap: a fan that goes back, or came from elsewhere, is judged by that position.
  Vector positionOf(uint32_t v) const { return positionBeforeSnap(points, unsnapped, v); }

  // Whether the assembly rounded crossing u onto an operand vertex it does not exactly lie at: no touch there.
  bool roundedOntoVertex(uint32_t u) const {
    return made && std::binary_search(made->roundedOntoVertex.begin(), made->roundedOntoVertex.end(), u);
  }

  // What the snap moved onto v's position: nothing (0), crossings alone (1), or an operand vertex among them (2);
  // `fromThere` is set where one of them lay exactly there before (not a crossing only rounded there): a touch.
  int snappedOntoPoint(uint32_t v, bool* fromThere = nullptr) {
    if (!snappedListed) {
      for (const auto& u : unsnapped) snappedOnto.emplace_back(keyOf(points[u.first]), u.first);
      std::sort(snappedOnto.begin(), snappedOnto.end());
      snappedListed = true;
    }
    const Key at = keyOf(points[v]);
    int found = 0;
    for (auto u = std::lower_bound(snappedOnto.begin(), snappedOnto.end(), std::pair{at, uint32_t{0}});
         u != snappedOnto.end() && u->first == at; ++u)
      if (u->second != v) {
        found = std::max(found, u->second < firstMade ? 2 : 1);
        if (fromThere && keyOf(positionOf(u->second)) == at && !roundedOntoVertex(u->second)) *fromThere = true;
      }
    return found;
  }

  // Whether the rounding, not operands touching at v, pinched v's fans (see partFansAtMergedPoints for the rule).
  bool pinchedByTheRounding(uint32_t v, const std::vector<Fan>& fansOfV) {
    if (v >= firstMade) return true;
    bool touching = false;
    const int onto = snappedOntoPoint(v, &touching);
    if (fromAssembly) return !touching;
    if (onto != 0) return false;
    around.clear();
    for (uint32_t f = 0; f < fansOfV.size(); ++f)
      for (const uint32_t c : fansOfV[f].corners)
        for (const int k : {1, 2}) around.emplace_back(tris[c / 3][(c % 3 + k) % 3], f);
    std::sort(around.begin(), around.end());
    around.erase(std::unique(around.begin(), around.end()), around.end());
    for (size_t a = 1; a < around.size(); ++a)
      if (around[a].first == around[a - 1].first && snappedOntoPoint(around[a].first) == 1) return true;
    return false;
  }

  // Whether a fan left at operand vertex v came from another operand vertex apart from it, the snap putting nothing
  // onto v: the operand holds the two apart, so the merge pinched them.
  bool fromAnotherOperandVertex(uint32_t v, uint32_t origin) {
    return v < firstMade && origin < firstMade && origin != v && !kwSamePosition(positionOf(origin), positionOf(v)) &&
           snappedOntoPoint(v) == 0;
  }

  // Whether a fan left at made point v came from another made point apart from it: two crossings of the exact
  // result at two places that the merge made one, so the fans do not meet there.
  bool fromAnotherMadePoint(uint32_t v, uint32_t origin) const {
    return v >= firstMade && origin != kNoPartner && origin >= firstMade && origin != v &&
           !kwSamePosition(positionOf(origin), positionOf(v));
  }

  // Whether some point of the fan lay elsewhere than v: merged within the rounding, it tells of no operand at v.
  bool fromElsewhere(const Fan& fan, uint32_t v) const {
    const Vector at = positionOf(v);
    return std::any_of(fan.were.begin(), fan.were.end(), [&](const Vector& q) { return !kwSamePosition(q, at); });
  }

  // Whether the fan's points were v and points noted in roundedOntoVertex: like v alone, no operands merely touch.
  bool fromKeptAndRoundedOnto(const Fan& fan, uint32_t v) const {
    return fromAssembly && std::all_of(fan.corners.begin(), fan.corners.end(), [&](uint32_t c) {
             const uint32_t origin = entry[from[c / 3]][c % 3];
             return origin == v || roundedOntoVertex(origin);
           });
  }

  // Whether every fan of `kept` tells of no touch there and the rounding pinched it: its copies left there part.
  bool everyFanPinched(const std::vector<Fan>& group, uint32_t kept) {
    return std::all_of(group.begin(), group.end(),
                       [&](const Fan& fan) {
                         return fan.fromKeptAlone || (fromAssembly && fromElsewhere(fan, kept)) ||
                                fromKeptAndRoundedOnto(fan, kept);
                       }) &&
           pinchedByTheRounding(kept, group);
  }

  const std::vector<std::array<uint32_t, 3>>& tris;
  const std::vector<Vector>& points;
  const uint32_t firstMade;
  const std::vector<std::array<uint32_t, 3>>& entry;
  const std::vector<uint32_t>& from;
  const std::vector<std::pair<uint32_t, Vector>>& unsnapped;
  const AssemblyMade* made;
  const bool fromAssembly;

 private:
  using Key = std::tuple<double, double, double>;
  static Key keyOf(const Vector& p) { return Key{p.x + 0.0, p.y + 0.0, p.z + 0.0}; }
  // The points the snap made one with another, by the position they took (that point's), listed when first asked
  // for (once the repair has begun moving points, as it always was).
  std::vector<std::pair<Key, uint32_t>> snappedOnto;
  bool snappedListed = false;
  // The neighbours of the fans about a point, each with its fan, sorted (kept to reuse its storage).
  std::vector<std::pair<uint32_t, uint32_t>> around;
};

// Points made one (by the first merge within the tolerance, or by the
// assembly's rounding snap before it) may leave several fans of faces about
// one point where the points they came from lay apart: two parts of the
// surface that do not meet, pinched together because their points lay
// within the rounding of one another. The repair gives each fan its own copy
// at one position, which a reader matching vertices by position takes as one
// vertex again. Each copy goes back where the points of its fan were before
// the merge (one of them, where they lay apart), a position no other fan
// about the point has taken, so those parts are apart by position as they
// are by topology. A fan whose points were all at a position taken already
// (points at one position before the merge: operands touching there, or
// crossings rounded onto one double) keeps the position the merge gave it.
// The first repair is traced so also where the merge made nothing one: a
// point the assembly left with several fans (its own snap made crossings a
// rounding apart one record) is parted the same way. A copy whose fan's
// points were all the point kept, one record as the assembly left it, is
// added to `apart` (see moveCopiesApart) with that point where the rounding
// pinched it, else with kNoPartner. A made point is pinched by the rounding
// wherever every fan about it came from it alone, or, where the faces come
// from the assembly, from it alone or from some point elsewhere: the merge
// within the rounding made such a fan one with it, so nothing at its very
// position tells of operands touching there, and every copy left at its
// position (a fan that could not go back where its points were, a face of
// it turning over or coming in line) moves apart with it as partner. An operand vertex (below
// `firstMade`) is so where, besides, no point the snap made one with it lay
// at its very position: operands that touch there meet at that position
// exactly (the other's vertex there, or its surface through it, which makes
// its crossings with the edges about the vertex there), so where everything
// the snap moved onto the vertex came from a rounding away, or nothing did,
// the other surface passes by the vertex and the pinch is the operation's.
// That is known only where the faces come from the assembly (`fromAssembly`:
// its snap lists every point it made one). Without it, an operand vertex is
// pinched only where the snap made nothing one with it and two of its fans
// share a neighbour onto which the snap moved crossings and no operand
// vertex: crossings a rounding apart on both sides of a sliver that ends at
// the vertex, made one, so that the sliver's two edges to the vertex lie on
// one another. Fans that share no neighbour may be operands touching at the
// vertex, or an operand touching itself there.
// `entry` holds the faces before the merge, `from` the index in `entry` of
// each face now (its corners in the same order), `same` the merge's point
// map, and `unsnapped` (by point, ascending) the positions the assembly's
// snap moved.
void partFansAtMergedPoints(CombinedSolids* out, uint32_t firstMade, const std::vector<std::array<uint32_t, 3>>& entry,
                            const std::vector<uint32_t>& from, const std::vector<uint32_t>& same,
                            const std::vector<std::pair<uint32_t, Vector>>& unsnapped, const AssemblyMade* made,
                            std::vector<std::array<uint32_t, 2>>& apart) {
  auto& tris = out->triangles;
  auto& points = out->points;
  thread_local std::vector<uint8_t> pinched;
  thread_local std::vector<std::array<uint32_t, 4>> fans;  // point kept by the merge, its copy, origin, corner 3 t + k
  LargeBuffers buffers(pinched, fans);
  pinched.assign(points.size(), 0);
  if (!listFansAtMergedPoints(tris, entry, from, same, pinched, fans)) return;
  MergedPointOrigins origins(tris, points, firstMade, entry, from, unsnapped, made);
  std::vector<Fan> group;
  std::vector<Vector> taken;
  for (size_t i = 0, j; i < fans.size(); i = j) {
    for (j = i; j < fans.size() && fans[j][0] == fans[i][0]; ++j) {}
    groupFansOfOnePoint(fans, i, j, points, unsnapped, group);
    // Fans whose points were at one position first, then the others, each
    // taking a position of its own points that no fan has taken.
    std::stable_sort(group.begin(), group.end(), [](const Fan& x, const Fan& y) { return x.were.size() < y.were.size(); });
    // The fan that keeps the point's own record, where it goes back, moves
    // there only once the copies left at the point's position are decided
    // (below): those decisions read the point's position as the merge left
    // it. Moved first, it took that position with it, and the copies left
    // there were taken as neither at the point nor from elsewhere, so none
    // of them moved apart.
    const Vector* keptGoesTo = moveFansBack(tris, points, group, fans[i][0], taken);
    // Copies left at the point's position whose fans came from that one
    // record alone: the assembly left them pinched (see moveCopiesApart).
    // So are all the copies left there where the other fans each had a point
    // elsewhere (made one with it within the rounding), whether they went
    // back there or not.
    const uint32_t kept = fans[i][0];
    const bool pinched = origins.everyFanPinched(group, kept);
    // Where the operands lie on each other about an operand vertex, the
    // other operand's vertex at its very position, they do not merely touch
    // there: every fan left at its position moves apart from it. Not where
    // a fan comes from another operand vertex there (an operand touching
    // itself at that position).
    const bool onEachOther = operandsOnEachOtherAt(made, fans, i, j, kept, firstMade);
    for (const Fan& fan : group)
      if (onEachOther && fan.copy != kept && kwSamePosition(points[fan.copy], points[kept]))
        apart.push_back({fan.copy, kept});
      else if (fan.copy != kept && fan.fromKeptAlone && kwSamePosition(points[fan.copy], points[kept]))
        apart.push_back({fan.copy, pinched ? kept : kNoPartner});
      else if (fan.copy != kept && kwSamePosition(points[fan.copy], points[kept]) &&
               (pinched || origins.fromAnotherOperandVertex(kept, fan.origin) ||
                origins.fromAnotherMadePoint(kept, fan.origin)))
        apart.push_back({fan.copy, kept});
    if (keptGoesTo) points[kept].x = keptGoesTo->x, points[kept].y = keptGoesTo->y, points[kept].z = keptGoesTo->z;
  }
}

// Marks, per point, the points used by a face that share their position with
// another such point; `byPosition`, where given, gets them in order of
// position. True when any is marked.
bool markSharedPositions(const CombinedSolids& c, std::vector<uint8_t>& shared,
                         std::vector<uint32_t>* byPosition = nullptr) {
  thread_local std::vector<uint32_t> used;
  LargeBuffers buffers(used);
  used.clear();
  shared.assign(c.points.size(), 0);
  for (const auto& t : c.triangles)
    for (uint32_t v : t)
      if (!shared[v]) shared[v] = 1, used.push_back(v);
  std::fill(shared.begin(), shared.end(), 0);
  // The used points listed by position in a table of open addressing (a
  // zero's sign left out, as positions compare equal without it): a point
  // meeting a listed one at its position marks both.
  thread_local std::vector<uint32_t> table;
  LargeBuffers tableBuffer(table);
  size_t size = 16;
  while (size < 2 * used.size()) size *= 2;
  table.assign(size, kEmpty);
  bool any = false;
  auto bits = [](double x) {
    x += 0.0;
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  for (const uint32_t v : used) {
    const Vector& p = c.points[v];
    size_t i = kwMixBits(bits(p.x) ^ kwMixBits(bits(p.y) ^ kwMixBits(bits(p.z)))) & (size - 1);
    for (;; i = (i + 1) & (size - 1)) {
      if (table[i] == kEmpty) {
        table[i] = v;
        break;
      }
      const Vector& q = c.points[table[i]];
      if (kwSamePosition(q, p)) {
        shared[v] = shared[table[i]] = 1;
        any = true;
        break;
      }
    }
  }
  if (!byPosition) return any;
  byPosition->clear();
  for (uint32_t v : used)
    if (shared[v]) byPosition->push_back(v);
  auto position = [&](uint32_t v) { return std::tie(c.points[v].x, c.points[v].y, c.points[v].z); };
  std::sort(byPosition->begin(), byPosition->end(), [&](uint32_t u, uint32_t v) { return position(u) < position(v); });
  return any;
}

// Marks of `from` added to `into` (points beyond `into` marked).
void keepMarks(std::vector<uint8_t>& into, const std::vector<uint8_t>& from) {
  into.resize(std::max(into.size(), from.size()), 1);
  // Through plain pointers, which the compiler may take eight or more marks
  // at a time (bytes read through the vectors could be their own pointers).
  uint8_t* __restrict to = into.data();
  const uint8_t* __restrict by = from.data();
  const size_t n = from.size();
  for (size_t v = 0; v < n; ++v) to[v] |= by[v];
}


// The cross products ab x bp and ab x bq, which equal ab x ap and ab x aq,
// read from b: where p lies next to b and far from a, the products from a
// cancel in doubles while these keep their size.
[[gnu::noinline]] static void crossFromTheNearEnd(const Vector& ab, const Vector& b, const Vector& p, const Vector& q,
                                                  Vector& before, Vector& after) {
  Vector bp, bq;
  kwSubtractVectors(&bp, &p, &b);
  kwSubtractVectors(&bq, &q, &b);
  kwCrossVectors(&before, &ab, &bp);
  kwCrossVectors(&after, &ab, &bq);
}

// How far the fan of v grows, six times the volume of its part, where v
// moves from p to q (HUGE_VAL where a face of the fan turns over, comes in
// line or loses its normal): the measure by which moveCopiesApart chooses
// where a copy draws away from the fans it touched.
inline double fanGrowthWhereMoved(const std::vector<Vector>& points, const std::vector<std::array<uint32_t, 3>>& tris,
                                  const Fans& fans, uint32_t v, const Vector& p, const Vector& q) {
  Vector moved;
  kwSubtractVectors(&moved, &q, &p);
  double sum = 0;
  for (const uint32_t* f = fans.begin(v); f != fans.end(v); ++f) {
    const auto& t = tris[*f];
    const int c = cornerOf(t, v);
    const Vector &a = points[t[(c + 1) % 3]], &b = points[t[(c + 2) % 3]];
    // The cross products of the face's edges from a, pointing out of
    // its part, before and after.
    Vector ab, ap, aq, before, after, normal;
    kwSubtractVectors(&ab, &b, &a);
    kwSubtractVectors(&ap, &p, &a);
    kwSubtractVectors(&aq, &q, &a);
    kwCrossVectors(&before, &ab, &ap);
    kwCrossVectors(&after, &ab, &aq);
    // A needle whose corner v lies next to b, both far along one line
    // from a: from a, the cross product cancels to nothing in doubles.
    // From b (the same product, ab x bp = ab x ap) it keeps its sign.
    if (!(kwDotVectors(&before, &before) > 0)) crossFromTheNearEnd(ab, b, p, q, before, after);
    kwTriangleNormal(&normal, &q, &a, &b);
    if (!(kwDotVectors(&before, &after) > 0) || kwPointsInLine(&q, &a, &b) ||
        (normal.x == 0 && normal.y == 0 && normal.z == 0))
      return HUGE_VAL;
    sum += kwDotVectors(&moved, &before);
  }
  return sum;
}

// The copy v moved, by the fewest steps to neighbouring doubles (the same
// number along each axis that moves, four at most), to the free position
// (not in `taken`, which gets it) where its part loses most for the length
// moved; it stays where no position makes the part lose.
using PositionKey = std::tuple<double, double, double>;

PositionKey keyOfPosition(const Vector& p) { return PositionKey{p.x, p.y, p.z}; }

// f(q, length) for each position q of the 26 about p reached by `times`
// steps to a neighbouring double along each axis (each of -1, 0, 1 times),
// `length` its distance from p; not for a position in `taken`.
template <typename F>
void eachPositionSteppedFrom(const Vector& p, int times, const std::vector<PositionKey>& taken, F&& f) {
  const double largest = largestCoordinate(p);
  auto step = [&](double x, int d) {
    for (int i = 0; i < times && d != 0; ++i) x = stepFrom(x, d, largest);
    return x;
  };
  for (int d = 0; d < 27; ++d) {
    const Vector q{step(p.x, d % 3 - 1), step(p.y, d / 3 % 3 - 1), step(p.z, d / 9 - 1), 1};
    Vector by;
    kwSubtractVectors(&by, &q, &p);
    const double length = std::sqrt(kwSquaredLength(&by));
    if (length > 0 && !std::binary_search(taken.begin(), taken.end(), keyOfPosition(q))) f(q, length);
  }
}

// v moved to q, which `taken` gets.
void takePosition(std::vector<Vector>& points, uint32_t v, const Vector& q, std::vector<PositionKey>& taken) {
  points[v].x = q.x, points[v].y = q.y, points[v].z = q.z;
  taken.insert(std::upper_bound(taken.begin(), taken.end(), keyOfPosition(q)), keyOfPosition(q));
}

// The most steps a copy is moved.
constexpr int kMostSteps = 4;

void stepIntoOwnPart(std::vector<Vector>& points, const std::vector<std::array<uint32_t, 3>>& tris, const Fans& fans,
                     uint32_t v, std::vector<PositionKey>& taken) {
  const Vector p = points[v];
  for (int times = 1; times <= kMostSteps; ++times) {
    // The position where the part loses most for the length moved.
    double most = 0;
    Vector best{};
    eachPositionSteppedFrom(p, times, taken, [&](const Vector& q, double length) {
      const double lost = -fanGrowthWhereMoved(points, tris, fans, v, p, q);
      if (lost > most * length) most = lost / length, best = q;
    });
    if (most > 0) return takePosition(points, v, best, taken);
  }
}

// A copy that stepIntoOwnPart left in place: its part is narrower there
// than a step to a neighbouring double (faces of its fan are needles whose
// long edge runs within a fraction of a unit of it), so every step into
// the part turns one of them over. Two records of the operation's pinch at
// one position are then worse than a part a step longer: the copy moves,
// by the fewest steps as there, to the free position where no face of its
// fan turns over, comes in line or loses its normal and its part grows
// least for the length moved, a few units into the fans it touched at
// most (a spike of the slivers of a solid and its hair-turned copy, its tip
// rounded onto a vertex of the body, whose needles lie within 1e-16 of
// one line there). False where no such position is found.
[[gnu::cold, gnu::noinline]] static bool stepAlongOwnPart(std::vector<Vector>& points,
                                                          const std::vector<std::array<uint32_t, 3>>& tris,
                                                          const Fans& fans, uint32_t v,
                                                          std::vector<PositionKey>& taken) {
  const Vector p = points[v];
  for (int times = 1; times <= kMostSteps; ++times) {
    double least = HUGE_VAL;
    Vector best{};
    eachPositionSteppedFrom(p, times, taken, [&](const Vector& q, double length) {
      const double grown = fanGrowthWhereMoved(points, tris, fans, v, p, q);
      if (grown != HUGE_VAL && grown / length < least) least = grown / length, best = q;
    });
    if (least != HUGE_VAL) {
      takePosition(points, v, best, taken);
      return true;
    }
  }
  return false;
}

// Whether the fan of v is three faces whose far corners lie exactly on one
// line: the four points lie on one plane, and the face over the long side
// and the two over the short ones cover one triangle facing opposite ways,
// a pillow of no area that no move of v opens (see foldOntoLine).
bool fanIsAPillow(const std::vector<Vector>& points, const std::vector<std::array<uint32_t, 3>>& tris, const Fans& fans,
                  uint32_t v) {
  if (fans.size(v) != 3) return false;
  uint32_t far[3];
  int count = 0;
  for (const uint32_t* f = fans.begin(v); f != fans.end(v); ++f) {
    const auto& t = tris[*f];
    const int c = cornerOf(t, v);
    for (const int k : {1, 2}) {
      const uint32_t w = t[(c + k) % 3];
      if (std::find(far, far + count, w) != far + count) continue;
      if (count == 3) return false;
      far[count++] = w;
    }
  }
  return count == 3 && kwPointsInLine(&points[far[0]], &points[far[1]], &points[far[2]]);
}

// The copies in `pillows` whose fans moveCopiesApart found folded into a
// pillow of no area: the thin faces' passes of a round after the last
// repair can fold a copy's fan so (a made point beside it collapsed onto a
// neighbour), and only a repair round takes such a fold away (see
// kwCancelFlatFolds). No move parts the copy, so it would stay at the
// position of the point it was parted from. The pillow amounts to nothing:
// it goes, and the face across its long side is cut at the middle point
// (foldOntoLine), so the copy leaves the surface. No point moves and the
// surface covers what it covered. Not where a point of the fan or of the
// face across is frozen, or where a face the cut makes would be thin (no
// pass follows that could take it away). Rare: the uses are paired again
// here, once.
[[gnu::cold, gnu::noinline]] void foldPillowsLeftAtCopies(CombinedSolids* out, const std::vector<uint32_t>& pillows,
                                                          double tolerance, const std::vector<uint8_t>* frozen) {
  auto& tris = out->triangles;
  const auto& points = out->points;
  std::vector<uint32_t> partner, fan, loop;
  std::vector<std::pair<uint32_t, std::array<uint32_t, 3>>> before;
  kwPairEdgeUses(*out, partner);
  std::vector<uint8_t> changed(tris.size(), 0);
  bool any = false;
  for (const uint32_t v : pillows) {
    uint32_t use = kNoPartner;
    for (uint32_t t = 0; t < tris.size() && use == kNoPartner; ++t)
      if (!changed[t] && cornerOf(tris[t], v) >= 0) use = 3 * t + cornerOf(tris[t], v);
    if (use == kNoPartner || !fanAboutCorner(tris, partner, changed, use, 3, fan, loop) || loop.size() != 3 ||
        !kwPointsInLine(&points[loop[0]], &points[loop[1]], &points[loop[2]]) ||
        std::any_of(loop.begin(), loop.end(), [&](uint32_t w) { return isFrozen(frozen, w); }))
      continue;
    // The faces the fold may change, kept to go back to: the fan's, and
    // those with two corners on the line (the face across among them).
    before.clear();
    for (uint32_t t = 0; t < tris.size(); ++t)
      if (std::find(fan.begin(), fan.end(), t) != fan.end() ||
          std::count_if(loop.begin(), loop.end(), [&](uint32_t w) { return cornerOf(tris[t], w) >= 0; }) >= 2)
        before.push_back({t, tris[t]});
    if (!foldOntoLine(tris, points, partner, fan, loop, v, changed, frozen)) continue;
    // The two faces the cut made: the fan's first (the middle point, an end
    // of the long side, the far corner of the face across) and the face
    // across. Where one is thin, all goes back as it was (the faces stay
    // marked changed).
    bool thin = false;
    for (const auto& [t, was] : before)
      if (tris[t] != was && tris[t][0] != tris[t][1]) thin = thin || isThin(shapeOf(points, tris[t]), tolerance);
    if (thin) {
      for (const auto& [t, was] : before) tris[t] = was;
      continue;
    }
    any = true;
  }
  if (any)
    tris.erase(std::remove_if(tris.begin(), tris.end(), [](const auto& t) { return t[0] == t[1] && t[1] == t[2]; }),
               tris.end());
}

// The copies that partFansAtMergedPoints left at the position of the point
// they were parted from, where that point was one record as the assembly
// left it (see there): crossings a rounding apart that the assembly made one
// point (an edge of one solid passing a hair from an edge of the other,
// through both of its faces there, or through both sides of a sliver a
// hair thick). The exact result has a neck there too thin for doubles, not
// two parts that touch, so a reader matching vertices by position must see
// two points. Each such copy still used and still at the position of
// another point moves, as the stage ends, by the fewest steps to
// neighbouring doubles (the same number along each axis that moves, four at
// most) into its own part, choosing the position where the part loses most
// for the length moved, so that it draws away from the fans it touched
// from outside. No face of its fan may turn over, come in line or lose its
// normal, and no other point may lie there; a fan with no such position
// keeps its place, but for a copy with a partner whose part is narrower
// than a step there, which steps along its part instead (see
// stepAlongOwnPart). Positions where another operand vertex lies are left:
// the operands may touch there (corners of two boxes on one grid, made one
// by the merge), and a move across a face lying on the other part's plane
// would make the two cross. An operand vertex the copy was parted from,
// where the rounding pinched it (see partFansAtMergedPoints), is no such
// touch, and the copy moves as a made point's would. The points of the
// slits (see kwSlitSharedEdges) are listed too: one per pair of faces
// beyond the first in the middle of one edge, each with the wedge of its
// pair as its part, so that those left at one position draw apart into
// their own wedges and the part opens there by position as it does by
// topology. So are the copies the repair makes after the first round, each
// with the point it copies: the fans they part were brought together by
// this stage's own passes (a flat fold taken away, a needle split, a
// collapse), within the tolerance, not by operands that touch. A copy that
// no move parts because its fan is a pillow of no area goes with its fan
// (see foldPillowsLeftAtCopies).
void moveCopiesApart(CombinedSolids* out, const std::vector<std::array<uint32_t, 2>>& apart, uint32_t firstMade,
                     double tolerance, const std::vector<uint8_t>* frozen) {
  if (apart.empty()) return;
  // The points at the position of another, marked and in order of position.
  thread_local std::vector<uint8_t> shared;
  thread_local std::vector<uint32_t> byPosition;
  LargeBuffers buffers(shared, byPosition);
  markSharedPositions(*out, shared, &byPosition);
  if (byPosition.empty()) return;
  auto& points = out->points;
  const auto& tris = out->triangles;
  std::vector<PositionKey> taken;
  Fans fans;
  std::vector<uint32_t> pillows;  // copies left in place with a fan of no area
  // The positions of byPosition's points, in its order, before any moves.
  std::vector<PositionKey> sortedAt;
  sortedAt.reserve(byPosition.size());
  for (const uint32_t w : byPosition) sortedAt.push_back(keyOfPosition(points[w]));
  for (const auto& entry : apart) {
    const uint32_t v = entry[0];
    const uint32_t from = entry[1];
    if (v >= shared.size() || !shared[v]) continue;
    // Not where another operand vertex lies: parts of the operands touching.
    // Copies moved before this one no longer sit where byPosition's order
    // put them, so the search runs over the positions as they were sorted
    // (operand vertices never move here) and each point found is checked
    // to be at v's position still.
    const auto [first, last] = std::equal_range(sortedAt.begin(), sortedAt.end(), keyOfPosition(points[v]));
    if (std::any_of(byPosition.begin() + (first - sortedAt.begin()), byPosition.begin() + (last - sortedAt.begin()),
                    [&](uint32_t w) { return w < firstMade && w != from && kwSamePosition(points[w], points[v]); }))
      continue;
    if (taken.empty()) {
      // Every position a face uses, to land on none of them.
      for (const auto& t : tris)
        for (uint32_t w : t) taken.push_back(keyOfPosition(points[w]));
      std::sort(taken.begin(), taken.end());
      fans.build(points.size(), tris);
    }
    const Vector was = points[v];
    stepIntoOwnPart(points, tris, fans, v, taken);
    // A copy parted from a point pinched by the operation (it has a
    // partner) that found no step into its own part: its fan folded into a
    // pillow goes with it, otherwise it steps along its part.
    if (kwSamePosition(points[v], was)) {
      if (fanIsAPillow(points, tris, fans, v))
        pillows.push_back(v);
      else if (from != kNoPartner)
        stepAlongOwnPart(points, tris, fans, v, taken);
    }
  }
  if (!pillows.empty()) foldPillowsLeftAtCopies(out, pillows, tolerance, frozen);
}

// The state kwSimplifyCombined keeps from round to round, and the steps of a
// round in the order it takes them: points made one, faces cancelled and
// traced, the manifold repair, the thin faces and made points, and, where
// nothing else changed, the split of faces with no normal.
struct SimplifyRounds {
  CombinedSolids* out;
  const uint32_t firstMade;
  const double tolerance;
  const std::vector<std::pair<uint32_t, Vector>>& unsnapped;
  const AssemblyMade* made;
  const std::vector<uint8_t>* frozen;
  // The points from here on are the repair's: copies for parted fans, slits.
  const uint32_t firstRepairPoint;
  // The merge's point map, and each use's partner (see kwPairEdgeUses).
  std::vector<uint32_t>& same;
  std::vector<uint32_t>& partner;
  // The faces before the first merge, and the index there of each face
  // after it (see partFansAtMergedPoints).
  std::vector<std::array<uint32_t, 3>>& entry;
  std::vector<uint32_t>& from;
  // The copies to move apart as the stage ends (see moveCopiesApart).
  std::vector<std::array<uint32_t, 2>>& apart;
  // Per point: something about it changed since the thin faces were last
  // looked at (every point at first).
  std::vector<uint8_t>& near;
  // Per point: the made points to try to collapse (see madePointsPass).
  std::vector<uint8_t>& madeNear;
  std::vector<uint8_t>& sharedPositions;
  // The faces about the points marked in `near`, where the passes keep them.
  std::vector<std::array<uint32_t, 3>>& marked;
  bool shareAPosition = false;
  bool repair = true;
  bool lookForOpposites = false;
  bool lookEverywhere = true;
  // The fewest faces in line, and the fewest faces, that the thin faces'
  // pass left in a round that split needles. A split gives its needles'
  // neighbours edges the repair may slit, and the next thin faces' pass may
  // take the slit's thin faces away again, bringing the needles back: a
  // split is worth a round only where it beats one of the two (each such
  // split lowers one, which can happen only so often). A split that beats
  // neither is the last: its repair ends the stage, its needles gone and
  // its slits kept (thin but not in line).
  size_t splitInLine = SIZE_MAX, splitFaces = SIZE_MAX;
  // The same for the split of faces with no normal as the passes end.
  size_t splitWithout = SIZE_MAX, splitWithoutFaces = SIZE_MAX;
  // A pass left a face with no normal since every face was last looked at
  // (a face that changes is looked at again, so none is missed).
  bool leftWithoutNormal = false;
  bool lastRound = false;

  void markAll() { near.assign(out->points.size(), 1); }

  // Before: the faces as the last round left them, `near` marking the
  // points about which something changed. Points within the tolerance made
  // one; after the first pass only copies joined by an edge of no length
  // are: the repair copies points in place for parts touching there, and
  // the point of a slit, where a part meets itself, made one with a
  // neighbour again would pinch the part once more (and the next pass would
  // slit it again). Such an edge can only be where a turn or a collapse
  // changed faces (their points are marked in `near`), or where the repair
  // added points (then every face is looked at). The faces about the marked
  // points come from the passes' lists where they are kept. After: `same`
  // maps each point to the one it is made (the faces not yet renamed), and
  // every point is marked where any was made one. True when any was.
  bool mergeNearPoints(bool first) {
    const bool local = !first && !lookEverywhere && ThinFaces::markedFaces(*out, near, marked);
    if (!local) ThinFaces::finish(out);
    const bool merged = local ? clusterNearPoints(out->points, marked, tolerance, true, true, nullptr, same)
                              : clusterNearPoints(out->points, out->triangles, tolerance, !first, !first,
                                                  lookEverywhere ? nullptr : &near, same, frozen);
    lookEverywhere = false;
    // Points made one change the faces about their neighbours too: every
    // face is looked at again.
    if (merged) markAll();
    return merged;
  }

  // Before: `same` from mergeNearPoints. After: the faces are renamed by it,
  // faces repeating a corner gone and opposite ones cancelled (looked for
  // only where they can be: faces on the same corners come only of points
  // made one, or of the first pass and the needles' split, as a turn or a
  // collapse makes none); in the first round (`tracing`), `entry` and
  // `from` trace each face kept to the faces before the merge (`from`
  // empty where one cannot be found), and `madeKnown` says whether the
  // faces are traced to the assembly's triangulations. True when a face
  // went.
  bool cancelAndTrace(bool tracing, bool merged, bool& madeKnown) {
    // The fans the first repair parts are traced back to the points they
    // came from, whether the merge made points one or the assembly left a
    // point with several fans. Where the assembly says which triangulation
    // made each face, the faces are traced to it also where nothing was
    // made one (the cancellation may still take faces away), unless the
    // snap moved no edge either: then every face's edges are as made and
    // the pairing as made has nothing to tell apart, so the faces need no
    // copy.
    madeKnown = tracing && made && (merged || !made->snapped.empty()) && made->in.size() == out->triangles.size();
    if (tracing && (merged || madeKnown)) entry = out->triangles;
    if (merged || lookForOpposites) ThinFaces::finish(out);
    const bool cancelled =
        (tracing || merged || lookForOpposites) && kwRenameAndCancel(out->triangles, merged ? &same : nullptr);
    if (cancelled) markAll();
    // Where nothing was made one, each face is its own origin.
    if (tracing && !merged && !madeKnown) {
      entry = out->triangles;
      from.resize(entry.size());
      std::iota(from.begin(), from.end(), 0u);
    }
    // Each face kept, found among the faces before the merge in order (the
    // rename and the cancellation keep the order of the faces they keep).
    if (tracing && (merged || madeKnown)) {
      auto renamed = [&](size_t e) {
        return std::array<uint32_t, 3>{same[entry[e][0]], same[entry[e][1]], same[entry[e][2]]};
      };
      from.resize(out->triangles.size());
      size_t i = 0;
      for (uint32_t t = 0; t < out->triangles.size(); ++t, ++i) {
        while (i < entry.size() && renamed(i) != out->triangles[t]) ++i;
        if (i == entry.size()) {
          from.clear();
          break;
        }
        from[t] = static_cast<uint32_t>(i);
      }
    }
    return cancelled;
  }

  // Before: the faces renamed and cancelled (cancelAndTrace). The manifold
  // property by topology alone: uses paired, each fan given its own copy of
  // its point (in the first round each put back where its points were),
  // parts meeting themselves slit, flat folds cancelled, parts of no volume
  // dropped. After: every edge used once each way by record, the copies and
  // slits to move apart listed in `apart`, `sharedPositions` marking points
  // at one position, `folded` set where a fold went. False where a use is
  // left without a partner (an open operand), but for an edge between two
  // frozen points (the faces given end there).
  bool repairManifold(bool tracing, bool madeKnown, bool& folded) {
    ThinFaces::finish(out);
    const size_t pointCount = out->points.size(), faceCount = out->triangles.size();
    bool shared;
    if (madeKnown && !from.empty()) {
      const PairAsMade asMade{*made, entry, from};
      shared = kwPairEdgeUses(*out, partner, &asMade);
    } else {
      shared = kwPairEdgeUses(*out, partner);
    }
    for (auto use = std::find(partner.begin(), partner.end(), kNoPartner); use != partner.end();
         use = std::find(use + 1, partner.end(), kNoPartner)) {
      const uint32_t u = static_cast<uint32_t>(use - partner.begin());
      const auto& t = out->triangles[u / 3];
      if (!isFrozen(frozen, t[u % 3]) || !isFrozen(frozen, t[(u % 3 + 1) % 3])) return false;
    }
    // The copies of a later round part fans that the passes of this
    // stage brought together (a needle split, a fold flattened, a
    // collapse), each at the position of the point it copies: they move
    // apart as the stage ends (see moveCopiesApart).
    kwSplitSharedVertices(out, partner, frozen, tracing ? nullptr : &apart);
    // Only the split's copies pinch (none added: no fan to part).
    if (tracing && !from.empty() && out->points.size() > pointCount)
      partFansAtMergedPoints(out, firstMade, entry, from, same, unsnapped, made, apart);
    if (tracing) kwLetGoIfLarge(entry), kwLetGoIfLarge(from);
    if (shared) {
      // A slit's points lie in the middle of their edge, one per pair of
      // faces beyond the first: where several are left at one position,
      // each moves into its own side as the stage ends.
      const uint32_t beforeSlits = static_cast<uint32_t>(out->points.size());
      kwSlitSharedEdges(out, partner);
      for (uint32_t m = beforeSlits; m < out->points.size(); ++m) apart.push_back({m, kNoPartner});
    }
    // Only folds flat in doubles: one flat to the tolerance alone may be
    // folded again by a collapse of the thin faces its polygon leaves,
    // and the two would go round.
    folded = kwCancelFlatFolds(out, partner, 0, firstRepairPoint, frozen);
    kwDropPartsOfNoVolume(out, partner, frozen);
    if (folded)
      out->triangles.erase(std::remove_if(out->triangles.begin(), out->triangles.end(),
                                          [](const auto& t) { return t[0] == t[1]; }),
                           out->triangles.end());
    // A fan parted, a part slit or dropped changes what a turn or a
    // collapse may do about its points.
    if (out->points.size() > pointCount) lookEverywhere = true;
    if (out->points.size() > pointCount || out->triangles.size() != faceCount) markAll();
    // Only the repair adds points; no collapse moves one.
    shareAPosition = markSharedPositions(*out, sharedPositions);
    return true;
  }

  struct Passes {
    bool thinned, split, collapsed;
  };
  // Before: the round's repair done (or not needed), `near` marking the
  // points about which something changed. Every thin face about them is
  // turned or collapsed away; faces exactly in line that no turn or
  // collapse took (groups of them side by side) are split with the faces
  // beyond their border, where that leaves fewer in line; then the made
  // points that carry no shape go. After: `near` marks the points about
  // which the passes changed something, the next round repairs where a
  // split or a fold asks for it, and `lastRound` is set where a split beat
  // none before it.
  Passes thinAndCollapse(bool folded) {
    keepMarks(madeNear, near);
    ThinFaces thin(out, firstMade, tolerance, frozen);
    size_t inLine = 0;
    const bool thinned = thin.pass(near, inLine);
    leftWithoutNormal = leftWithoutNormal || thin.leftWithoutNormal > 0;
    if (inLine > 0) ThinFaces::finish(out);
    const size_t faces = out->triangles.size();
    const bool split = inLine > 0 && kwSplitNeedles(out->points.data(), &out->triangles, true) < inLine;
    if (split) {
      markAll();
      lastRound = inLine >= splitInLine && faces >= splitFaces;
      splitInLine = std::min(splitInLine, inLine);
      splitFaces = std::min(splitFaces, faces);
    }
    // A turn never makes an edge the surface has already (it is refused
    // there), so only a split asks for the manifold repair again, and a
    // fold replaced (the faces about its neighbours changed).
    keepMarks(madeNear, near);
    const bool collapsed = ThinFaces(out, firstMade, tolerance, frozen).madePointsPass(madeNear, sharedPositions);
    keepMarks(near, madeNear);
    lookForOpposites = split;
    repair = split || folded;
    return {thinned, split, collapsed};
  }

  // Before: a round in which nothing else changed. Faces left with no normal
  // in doubles (a needle a hair out of line where sheets of the result
  // meet, which every turn and collapse leaves without a normal or moves by
  // more than the tolerance) are split as needles, and the next round's
  // repair parts the sheets where that makes an edge the surface has.
  // Counted as the split of needles in line, so the stage still ends.
  // After: true where faces were split (every point marked, the next
  // round cancelling and repairing, `lastRound` set where the split beat
  // none before it); false where there was none to split, or the split
  // left as many: the stage is done.
  bool splitFacesWithoutNormal() {
    ThinFaces::finish(out);
    const size_t without = leftWithoutNormal ? ThinFaces::countWithoutNormal(*out, tolerance) : 0;
    const size_t faceCount = out->triangles.size();
    if (without == 0 || kwSplitNeedles(out->points.data(), &out->triangles, true, true) >= without) return false;
    markAll();
    leftWithoutNormal = false;
    lastRound = without >= splitWithout && faceCount >= splitWithoutFaces;
    splitWithout = std::min(splitWithout, without);
    splitWithoutFaces = std::min(splitWithoutFaces, faceCount);
    lookForOpposites = repair = true;
    return true;
  }
};
}  // namespace

bool kwSimplifyCombined(CombinedSolids* out, uint32_t firstMade, double tolerance,
                        const std::vector<std::pair<uint32_t, Vector>>& unsnapped, const AssemblyMade* made,
                        const std::vector<uint8_t>* frozen, bool* positionsShared) {
  // The points from here on are the repair's: copies for parted fans, slits.
  const uint32_t firstRepairPoint = static_cast<uint32_t>(out->points.size());
  thread_local std::vector<uint32_t> same, partner;
  thread_local std::vector<std::array<uint32_t, 3>> entry;
  thread_local std::vector<uint32_t> from;
  LargeBuffers entryBuffers(entry, from);
  thread_local std::vector<std::array<uint32_t, 2>> apart;
  apart.clear();
  thread_local std::vector<uint8_t> near;
  thread_local std::vector<uint8_t> madeNear, sharedPositions;
  LargeBuffers buffers(same, partner, near, madeNear, sharedPositions);
  near.assign(out->points.size(), 1);
  madeNear.assign(out->points.size(), 1);
  // The passes over thin faces and made points keep the faces about each
  // point from pass to pass; anything else that changes the faces, and the
  // stage's end, drops the faces they took away first.
  ThinFaces::finish(out);
  thread_local std::vector<std::array<uint32_t, 3>> marked;
  LargeBuffers markedBuffer(marked);
  SimplifyRounds stage{out, firstMade, tolerance, unsnapped, made, frozen, firstRepairPoint, same, partner,
                       entry, from, apart, near, madeNear, sharedPositions, marked};
  for (bool first = true;; first = false) {
    const bool merged = stage.mergeNearPoints(first);
    bool madeKnown = false;
    const bool cancelled = stage.cancelAndTrace(first, merged, madeKnown);
    bool folded = false;
    if ((stage.repair || merged || cancelled) && !stage.repairManifold(first, madeKnown, folded)) return false;
    if (positionsShared) *positionsShared = stage.shareAPosition;
    if (stage.lastRound)
      return ThinFaces::finish(out), moveCopiesApart(out, apart, firstMade, tolerance, frozen), true;
    const SimplifyRounds::Passes passes = stage.thinAndCollapse(folded);
    const bool changed = merged || cancelled || folded || passes.thinned || passes.split || passes.collapsed;
    if (!changed && !stage.splitFacesWithoutNormal())
      return moveCopiesApart(out, apart, firstMade, tolerance, frozen), true;
  }
}
