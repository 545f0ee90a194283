// Beam analysis and column loads.
//
// Notation: L span, x distance from the start point, E modulus, I second
// moment of area, w uniform load (N/m), P point load at distance a, q partial
// uniform load over a1..a2, Ms and Me the support moments at the start and
// the end of the span (positive hogging).
//
// The loads of one span are gathered once (self-weight, posts standing on it,
// slabs bearing on it) and every diagram value is a sum of closed forms over
// them. Post loads recurse up the storeys; a memo that lives for one
// outermost call (or a BeamLoadCache) keeps each post's load, each span's
// loads and each chain's support moments, per limit state, from being
// recomputed along every path and for every beam (a stack of coincident
// posts would otherwise cost exponential time, a building's beam pass
// quadratic time). Every load reaches the ground once: what arrives at the
// top of a post is shared by the posts meeting there, and a beam's end
// reaction leaves out the posts that go straight down a post.
#include "engineering/beam_analysis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engineering/concrete.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/numeric.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "geometry/vector.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/settings.h"
#include "model/slab.h"

namespace {

constexpr double kTolerance = 1e-10;

// ---- The memo of loads -----------------------------------------------------------

struct PointLoad {
  double load, at;
};
struct PatchLoad {
  double load, from, to;  // q per metre over from..to
};

struct SpanLoads {
  double length = 0;
  double stiffness = 0;  // E I
  double uniform = 0;    // w
  std::vector<PointLoad> points;
  std::vector<PatchLoad> patches;
};

// A plan position compared exactly, as the take-down compares posts.
struct Place {
  double x, y;
  bool operator==(const Place &o) const { return x == o.x && y == o.y; }
};
struct PlaceHash {
  size_t operator()(const Place &p) const {
    return std::hash<double>()(p.x) * 31 + std::hash<double>()(p.y);
  }
};

// What stands on one floor, by exact plan position.
struct FloorPlaces {
  std::unordered_map<Place, std::vector<const Column *>, PlaceHash> columns;
  std::unordered_map<Place, std::vector<std::pair<const Beam *, bool>>, PlaceHash> beamEnds;  // true: start
};

// The posts and slab corners of a floor sorted by x, with their list
// positions, to find what may lie on a beam without walking the floor.
struct Indexed {
  double x, y;
  uint32_t order;
  const void *item;
  bool operator<(const Indexed &o) const { return x < o.x; }
};
struct FloorIndex {
  std::vector<Indexed> columns, slabCorners;
};

// Loads depend on the limit state (the weights carry its factor): keys hold
// it. Everything is dropped when the outermost scope ends, so nothing is
// kept between calls unless a caller holds a BeamLoadCache.
struct LoadMemo {
  int depth = 0;
  std::unordered_map<const Column *, double> loads[2];
  std::unordered_map<const Beam *, SpanLoads> spans[2][2];  // [state][without posts carried directly]
  std::unordered_map<const Floor *, FloorPlaces> places;
  std::unordered_map<const Floor *, const Floor *> below, above;
  std::unordered_map<const Slab *, std::pair<int, double>> bearing;  // beams, total bearing length
  std::unordered_map<const Slab *, bool> rectangles;
  std::unordered_map<const Floor *, struct FloorIndex> indexes;
  std::unordered_map<const Floor *, bool> bearingKnown;
  // Support moments of each chain, per limit state: every beam of a chain
  // solves the same system.
  std::unordered_map<std::string, std::vector<double>> chains[2];
  bool floorsKnown = false;
};
LoadMemo memo;

int state() { return vlDefaultLimitStateDesign == 1 ? 1 : 0; }

// Opens the memo for an outermost call and clears it when that call ends.
class LoadScope {
 public:
  LoadScope() { memo.depth++; }
  ~LoadScope() {
    if (--memo.depth == 0) memo = LoadMemo{};
  }
  LoadScope(const LoadScope &) = delete;
  LoadScope &operator=(const LoadScope &) = delete;
};

void knowFloors() {
  if (memo.floorsKnown) return;
  memo.floorsKnown = true;
  if (!vlVelor || !vlVelor->floors) return;
  const Floor *previous = nullptr;
  for (ListNode *node = vlVelor->floors->first; node; node = node->next) {
    const Floor *floor = static_cast<const Floor *>(node->item);
    if (!floor) continue;
    if (previous) {
      memo.below[floor] = previous;
      memo.above[previous] = floor;
    }
    previous = floor;
  }
}

const Floor *floorAbove(const Floor *floor) {
  knowFloors();
  auto it = memo.above.find(floor);
  return it == memo.above.end() ? nullptr : it->second;
}
const Floor *floorBelow(const Floor *floor) {
  knowFloors();
  auto it = memo.below.find(floor);
  return it == memo.below.end() ? nullptr : it->second;
}

const FloorPlaces &placesOf(const Floor *floor) {
  auto [it, made] = memo.places.try_emplace(floor);
  if (made && floor) {
    if (floor->columns)
      for (ListNode *node = floor->columns->first; node; node = node->next)
        if (const Column *c = static_cast<const Column *>(node->item))
          it->second.columns[Place{c->position.x, c->position.y}].push_back(c);
    if (floor->beams)
      for (ListNode *node = floor->beams->first; node; node = node->next)
        if (const Beam *b = static_cast<const Beam *>(node->item)) {
          it->second.beamEnds[Place{b->start.x, b->start.y}].push_back({b, true});
          if (!(b->end.x == b->start.x && b->end.y == b->start.y))
            it->second.beamEnds[Place{b->end.x, b->end.y}].push_back({b, false});
        }
  }
  return it->second;
}

// The posts of `floor` whose tops meet the next floor's level, at the place.
int postsMeeting(const Floor *floor, const Place &at) {
  const Floor *next = floorAbove(floor);
  if (!next) return 0;
  auto it = placesOf(floor).columns.find(at);
  if (it == placesOf(floor).columns.end()) return 0;
  int n = 0;
  for (const Column *c : it->second) n += floor->level + c->height == next->level;
  return n;
}

// A post that stands exactly on a post of the floor below whose top meets
// its floor: its load goes straight down that post, not through the beams.
bool carriedDirectly(const Column *column) {
  const Floor *below = column->floor ? floorBelow(column->floor) : nullptr;
  return below && postsMeeting(below, Place{column->position.x, column->position.y}) > 0;
}

// ---- Loads of one span --------------------------------------------------------------

double beamLength(const Beam *beam) { return kwDistance(&beam->start, &beam->end); }

// The distance along the beam of a point lying on it (its foot within the
// segment and less than 1e-10 away); false for a point off the beam.
bool pointOnBeam(const Beam *beam, const Vector &point, double *along) {
  // A point outside the segment's box (widened well beyond the tolerance)
  // cannot be on it: most points of a floor are rejected without projecting.
  constexpr double slack = 1e-9;
  if (point.x < std::fmin(beam->start.x, beam->end.x) - slack ||
      point.x > std::fmax(beam->start.x, beam->end.x) + slack ||
      point.y < std::fmin(beam->start.y, beam->end.y) - slack ||
      point.y > std::fmax(beam->start.y, beam->end.y) + slack ||
      point.z < std::fmin(beam->start.z, beam->end.z) - slack ||
      point.z > std::fmax(beam->start.z, beam->end.z) + slack)
    return false;
  Line line;
  line.point = beam->start;
  kwSubtractVectors(&line.direction, &beam->end, &beam->start);
  Vector foot;
  if (kwProjectOnLine(&line, &point, &foot, along) != 2) return false;
  return kwDistance(&foot, &point) < kTolerance;
}

// The side of a rectangular slab that lies along the beam, as distances
// a1 < a2 from the beam's start. False when the slab does not bear on the
// beam along a side.
bool isRectangle(const Slab *slab) {
  auto [it, made] = memo.rectangles.try_emplace(slab, false);
  if (made) it->second = vlSlabIsRectangle(slab) != 0;
  return it->second;
}

bool slabSide(const Beam *beam, const Slab *slab, double *a1, double *a2) {
  if (!isRectangle(slab)) return false;
  const Polyline *outer = static_cast<const Polyline *>(slab->region->polylines->first->item);
  double found[2];
  int count = 0;
  for (ListNode *node = outer->coordinates->first; node && count < 2; node = node->next) {
    double along;
    if (pointOnBeam(beam, static_cast<const Coordinate *>(node->item)->position, &along)) found[count++] = along;
  }
  if (count < 2) return false;
  *a1 = std::fmin(found[0], found[1]), *a2 = std::fmax(found[0], found[1]);
  const Vector &p0 = static_cast<const Coordinate *>(mmNthItem(outer->coordinates, 0))->position;
  const Vector &p2 = static_cast<const Coordinate *>(mmNthItem(outer->coordinates, 2))->position;
  // Two opposite corners lie a diagonal apart, adjacent ones a side apart.
  return *a1 != *a2 && kwDistance(&p0, &p2) > *a2 - *a1 + kTolerance;
}

// The beams of the slab's floor that it bears on, and the total length of
// the sides it bears along.
// Points that are not finite never lie on a beam and would break the sort.
bool finite(const Vector &p) { return std::isfinite(p.x) && std::isfinite(p.y); }

const FloorIndex &indexOf(const Floor *floor) {
  auto [it, made] = memo.indexes.try_emplace(floor);
  if (!made) return it->second;
  FloorIndex &index = it->second;
  uint32_t order = 0;
  if (floor->columns)
    for (ListNode *node = floor->columns->first; node; node = node->next, order++)
      if (const Column *c = static_cast<const Column *>(node->item); c && finite(c->position))
        index.columns.push_back(Indexed{c->position.x, c->position.y, order, c});
  order = 0;
  if (floor->slabs)
    for (ListNode *node = floor->slabs->first; node; node = node->next, order++) {
      const Slab *slab = static_cast<const Slab *>(node->item);
      if (!slab || !isRectangle(slab)) continue;
      const Polyline *outer = static_cast<const Polyline *>(slab->region->polylines->first->item);
      for (ListNode *corner = outer->coordinates->first; corner; corner = corner->next) {
        const Vector &p = static_cast<const Coordinate *>(corner->item)->position;
        if (finite(p)) index.slabCorners.push_back(Indexed{p.x, p.y, order, slab});
      }
    }
  std::stable_sort(index.columns.begin(), index.columns.end());
  std::stable_sort(index.slabCorners.begin(), index.slabCorners.end());
  return index;
}

// The items of `sorted` within the beam's plan box (widened beyond the
// tolerance), once each, in list order: every post or slab that can lie on
// the beam is among them.
std::vector<const void *> near(const std::vector<Indexed> &sorted, const Beam *beam) {
  constexpr double slack = 1e-9;
  double x0 = std::fmin(beam->start.x, beam->end.x) - slack, x1 = std::fmax(beam->start.x, beam->end.x) + slack;
  double y0 = std::fmin(beam->start.y, beam->end.y) - slack, y1 = std::fmax(beam->start.y, beam->end.y) + slack;
  std::vector<std::pair<uint32_t, const void *>> found;
  Indexed key{x0, 0, 0, nullptr};
  for (auto it = std::lower_bound(sorted.begin(), sorted.end(), key); it != sorted.end() && it->x <= x1; ++it)
    if (it->y >= y0 && it->y <= y1) found.push_back({it->order, it->item});
  std::sort(found.begin(), found.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<const void *> items;
  for (size_t i = 0; i < found.size(); i++)
    if (i == 0 || found[i].first != found[i - 1].first) items.push_back(found[i].second);
  return items;
}

const std::pair<int, double> &bearingOf(const Slab *slab, const Floor *floor) {
  // Every slab of the floor at once: each beam in list order adds the side
  // it carries to the slabs it carries.
  if (floor && floor->beams && !memo.bearingKnown[floor]) {
    memo.bearingKnown[floor] = true;
    for (ListNode *node = floor->beams->first; node; node = node->next) {
      const Beam *beam = static_cast<const Beam *>(node->item);
      if (!beam) continue;
      for (const void *item : near(indexOf(floor).slabCorners, beam)) {
        const Slab *other = static_cast<const Slab *>(item);
        double a1, a2;
        if (slabSide(beam, other, &a1, &a2)) {
          auto &b = memo.bearing[other];
          b.first++;
          b.second += a2 - a1;
        }
      }
    }
  }
  return memo.bearing[slab];
}

// The part of a rectangular slab that the beam carries, spread over the
// side it shares with the beam: half its weight when the slab spans between
// at most two beams; when more beams carry it, its weight shared by the
// length of the side each carries, so that the slab is carried once.
bool slabPatch(const Beam *beam, const Slab *slab, PatchLoad *patch) {
  double a1, a2;
  if (!slabSide(beam, slab, &a1, &a2)) return false;
  const auto &[beams, total] = bearingOf(slab, beam->floor);
  double q = beams > 2 && total > 0 ? vlSlabWeight(slab) / total : 0.5 * vlSlabWeight(slab) / (a2 - a1);
  *patch = PatchLoad{q, a1, a2};
  return true;
}

// The loads of the span, once per limit state. Without `direct`, posts
// whose load goes straight down a post below are left out (the take-down
// counts them there).
const SpanLoads &gatherLoads(const Beam *beam, bool direct = true) {
  auto [it, made] = memo.spans[state()][direct ? 0 : 1].try_emplace(beam);
  if (!made) return it->second;
  SpanLoads &loads = it->second;
  loads.length = beamLength(beam);
  loads.stiffness = vlCompositeModulus(beam->composite) * vlBeamInertia(beam);
  if (loads.length == 0) return loads;
  loads.uniform = vlBeamWeight(beam) / loads.length;
  const Floor *floor = beam->floor;
  if (!floor) return loads;
  // Only the posts and slabs near the beam are tried, in list order.
  for (const void *item : near(indexOf(floor).columns, beam)) {
    const Column *column = static_cast<const Column *>(item);
    double along;
    if (pointOnBeam(beam, column->position, &along) && (direct || !carriedDirectly(column)))
      loads.points.push_back(PointLoad{vlColumnLoad(column), along});
  }
  for (const void *item : near(indexOf(floor).slabCorners, beam)) {
    PatchLoad patch;
    if (slabPatch(beam, static_cast<const Slab *>(item), &patch)) loads.patches.push_back(patch);
  }
  return loads;
}

// ---- Closed forms of the simply supported span --------------------------------------------

enum Quantity { kDeflection, kSlope, kMoment, kShear };

bool hasStiffness(double stiffness) { return stiffness != 0 && std::isfinite(stiffness); }

double uniformTerm(Quantity what, double w, double L, double x, double EI) {
  switch (what) {
    case kDeflection: return w * x * (2 * L * x * x - x * x * x - L * L * L) / (24 * EI);
    case kSlope: return w * (6 * L * x * x - 4 * x * x * x - L * L * L) / (24 * EI);
    case kMoment: return w * x * (L - x) / 2;
    case kShear: return w * (L / 2 - x);
  }
  return 0;
}

double pointTerm(Quantity what, double P, double a, double L, double x, double EI) {
  double b = L - a;
  if (x <= a) {
    switch (what) {
      case kDeflection: return P * b * x * (a * a + x * x - 2 * a * L) / (6 * EI * L);
      case kSlope: return P * b * (a * a + 3 * x * x - 2 * a * L) / (6 * EI * L);
      case kMoment: return P * b * x / L;
      case kShear: return P * b / L;
    }
  } else {
    double r = L - x;
    switch (what) {
      case kDeflection: return P * a * r * (a * a + x * x - 2 * L * x) / (6 * EI * L);
      case kSlope: return P * a * (L * L - a * a - 3 * r * r) / (6 * EI * L);
      case kMoment: return P * a * (1 - x / L);
      case kShear: return -P * a / L;
    }
  }
  return 0;
}

// q over a1..a2 by Macaulay's method: EI y'' = M = R1 x - q<x - a1>^2 / 2 +
// q<x - a2>^2 / 2, with y(0) = y(L) = 0.
double patchTerm(Quantity what, const PatchLoad &patch, double L, double x, double EI) {
  double q = patch.load, a1 = patch.from, a2 = patch.to, b = a2 - a1;
  double r1 = q * b * (b / 2 + L - a2) / L;
  auto bracket = [](double v, int power) { return v > 0 ? std::pow(v, power) : 0.0; };
  switch (what) {
    case kMoment: return r1 * x - q * bracket(x - a1, 2) / 2 + q * bracket(x - a2, 2) / 2;
    case kShear: return r1 - q * bracket(x - a1, 1) + q * bracket(x - a2, 1);
    case kSlope:
    case kDeflection: {
      double c1 = -(r1 * L * L * L / 6 - q * bracket(L - a1, 4) / 24 + q * bracket(L - a2, 4) / 24) / L;
      if (what == kSlope) return (r1 * x * x / 2 - q * bracket(x - a1, 3) / 6 + q * bracket(x - a2, 3) / 6 + c1) / EI;
      return (r1 * x * x * x / 6 - q * bracket(x - a1, 4) / 24 + q * bracket(x - a2, 4) / 24 + c1 * x) / EI;
    }
  }
  return 0;
}

double simpleSpan(const SpanLoads &loads, Quantity what, double x) {
  double L = loads.length, EI = loads.stiffness;
  if (L == 0 || x < 0 || x > L) return 0;
  if ((what == kDeflection || what == kSlope) && !hasStiffness(EI)) return 0;
  double sum = uniformTerm(what, loads.uniform, L, x, EI);
  for (const PointLoad &p : loads.points) sum += pointTerm(what, p.load, p.at, L, x, EI);
  for (const PatchLoad &patch : loads.patches) sum += patchTerm(what, patch, L, x, EI);
  return sum;
}

double simpleSpan(const Beam *beam, Quantity what, double x) {
  LoadScope scope;
  return simpleSpan(gatherLoads(beam), what, x);
}

// ---- The chain of collinear beams ------------------------------------------------------------

// The angle between two directions by atan2, accurate near 0 and pi where
// acos is not; pi / 2 with a zero vector.
double angleBetween(const Vector &a, const Vector &b) {
  Vector cross;
  kwCrossVectors(&cross, &a, &b);
  double lengths = kwVectorLength(&a) * kwVectorLength(&b);
  if (lengths == 0) return kwPi / 2;
  return std::atan2(kwVectorLength(&cross), kwDotVectors(&a, &b));
}

// One step of the chain from a junction: the first member other than
// `current` whose far end lies in direction `direction` (within 1e-10 of the
// wanted angle, 0 or pi). OUT far: its far end; OUT next: the junction there.
const Beam *nextInChain(const Junction *junction, const Beam *current, const Vector &direction,
                        double wanted, const Vector **far, const Junction **next) {
  if (!junction || !junction->members) return nullptr;
  for (ListNode *node = junction->members->first; node; node = node->next) {
    const Beam *member = static_cast<const Beam *>(node->item);
    if (!member || member == current) continue;
    bool startHere = kwDistance(&member->start, &junction->point) < kTolerance;
    const Vector *end = startHere ? &member->end : &member->start;
    Vector away{end->x - junction->point.x, end->y - junction->point.y, end->z - junction->point.z, 0};
    if (std::fabs(angleBetween(direction, away) - wanted) < kTolerance) {
      *far = end;
      *next = startHere ? member->endJunction : member->startJunction;
      return member;
    }
  }
  return nullptr;
}

}  // namespace

// ---- Weights and loads --------------------------------------------------------------------------

double vlBeamWeight(const Beam *beam) {
  return beam->height * beamLength(beam) * vlCompositeWeight(beam->composite);
}

double vlBeamInertia(const Beam *beam) {
  double h = beam->height;
  return vlCompositeThickness(beam->composite) * h * h * h / 12;
}

double vlColumnWeight(const Column *column) {
  return column->height * column->length * vlCompositeWeight(column->composite);
}

double vlColumnLoad(const Column *column) {
  LoadScope scope;
  auto &loads = memo.loads[state()];
  auto known = loads.find(column);
  if (known != loads.end()) return known->second;
  double load = vlColumnWeight(column);
  loads[column] = load;  // stands in should a damaged model lead back here
  const Floor *next = column->floor ? floorAbove(column->floor) : nullptr;
  if (!next || column->floor->level + column->height != next->level) return load;
  // What arrives at the top is shared by the posts meeting it there, so
  // that each load reaches the ground once.
  const Place at{column->position.x, column->position.y};
  const int sharing = postsMeeting(column->floor, at);
  const FloorPlaces &up = placesOf(next);
  double arriving = 0;
  if (auto it = up.columns.find(at); it != up.columns.end())
    for (const Column *above : it->second)
      if (above != column) arriving += vlColumnLoad(above);
  // The end reactions of the beams of the floor above, without the posts
  // standing straight on posts (counted just above).
  if (auto it = up.beamEnds.find(at); it != up.beamEnds.end())
    for (const auto &[beam, atStart] : it->second) {
      const SpanLoads &span = gatherLoads(beam, false);
      arriving += atStart ? simpleSpan(span, kShear, 0) : -simpleSpan(span, kShear, span.length);
    }
  load += arriving / (sharing > 0 ? sharing : 1);
  loads[column] = load;
  return load;
}

double vlBeamDeflection(const Beam *beam, double x) { return simpleSpan(beam, kDeflection, x); }
double vlBeamRotation(const Beam *beam, double x) { return simpleSpan(beam, kSlope, x); }
double vlBeamMoment(const Beam *beam, double x) { return simpleSpan(beam, kMoment, x); }
double vlBeamShear(const Beam *beam, double x) { return simpleSpan(beam, kShear, x); }

// ---- Support moments ------------------------------------------------------------------------------

void vlSupportMoments(const Beam *beam, List *beams, List *supports, List *moments) {
  LoadScope scope;
  mmAppendItem(beams, const_cast<Beam *>(beam));
  mmAppendItem(supports, const_cast<Vector *>(&beam->start));
  mmAppendItem(supports, const_cast<Vector *>(&beam->end));
  Vector direction{beam->end.x - beam->start.x, beam->end.y - beam->start.y, beam->end.z - beam->start.z, 0};

  // Backwards from the start, then forwards from the end. A member already in
  // the chain ends the walk (only a damaged model could lead back).
  const Beam *current = beam;
  const Junction *junction = beam->startJunction;
  const Vector *far = nullptr;
  const Junction *next = nullptr;
  while (const Beam *member = nextInChain(junction, current, direction, kwPi, &far, &next)) {
    if (mmIndexOf(beams, member) >= 0) break;
    mmPrependItem(beams, const_cast<Beam *>(member));
    mmPrependItem(supports, const_cast<Vector *>(far));
    current = member, junction = next;
  }
  current = beam, junction = beam->endJunction;
  while (const Beam *member = nextInChain(junction, current, direction, 0, &far, &next)) {
    if (mmIndexOf(beams, member) >= 0) break;
    mmAppendItem(beams, const_cast<Beam *>(member));
    mmAppendItem(supports, const_cast<Vector *>(far));
    current = member, junction = next;
  }

  // A chain already solved under this limit state gives its moments again.
  uint32_t n = supports->count;
  std::string key;
  for (ListNode *node = beams->first; node; node = node->next) {
    const void *item = node->item;
    key.append(reinterpret_cast<const char *>(&item), sizeof item);
  }
  auto [known, fresh] = memo.chains[state()].try_emplace(key);
  if (!fresh && known->second.size() == n) {
    for (double value : known->second) {
      double *moment = static_cast<double *>(mmAllocate(sizeof(double)));
      if (!moment) break;
      *moment = value;
      if (!mmAppendItem(moments, moment)) {
        mmRelease(moment);
        break;
      }
    }
    return;
  }
  std::vector<double> &solved = known->second;
  solved.clear();

  // One unknown per support; the end rows stay identity rows with zero on
  // the right, so the end moments are 0.
  // The memo keeps each span's loads in place while this call's scope lives.
  std::vector<const SpanLoads *> spans;
  for (ListNode *node = beams->first; node; node = node->next)
    spans.push_back(&gatherLoads(static_cast<const Beam *>(node->item)));
  LinearSystem *system = kwNewSystem();
  if (system && kwInitSystem(system, n)) {
    ListNode *support = supports->first->next;
    for (uint32_t k = 1; k + 1 < n; k++, support = support->next) {
      const Vector &point = *static_cast<const Vector *>(support->item);
      const Beam *left = static_cast<const Beam *>(mmNthItem(beams, k - 1));
      const Beam *right = static_cast<const Beam *>(mmNthItem(beams, k));
      const SpanLoads &l = *spans[k - 1], &r = *spans[k];
      double theta1 = kwDistance(&point, &left->start) < kTolerance ? -simpleSpan(l, kSlope, 0)
                                                                     : simpleSpan(l, kSlope, l.length);
      double theta2 = kwDistance(&point, &right->start) < kTolerance ? simpleSpan(r, kSlope, 0)
                                                                      : -simpleSpan(r, kSlope, r.length);
      if (l.stiffness * r.stiffness > 0) {
        system->rows[k][k - 1] = l.length / (6 * l.stiffness);
        system->rows[k][k] = l.length / (3 * l.stiffness) + r.length / (3 * r.stiffness);
        system->rows[k][k + 1] = r.length / (6 * r.stiffness);
      }
      system->rightSide[k] = theta1 - theta2;
    }
    kwPivotSystem(system);
    kwSolveSystem(system);  // a singular system leaves the unknowns at 0
  }
  for (uint32_t k = 0; k < n; k++) solved.push_back(system && system->size == n ? system->unknowns[k] : 0);
  for (uint32_t k = 0; k < n; k++) {
    double *moment = static_cast<double *>(mmAllocate(sizeof(double)));
    if (!moment) break;
    *moment = solved[k];
    if (!mmAppendItem(moments, moment)) {
      mmRelease(moment);
      break;
    }
  }
  kwFreeSystem(system);
}

// ---- The analysis of one beam -----------------------------------------------------------------------

// One pass under the limit state in force: the samples and the largest moment.
static void analysePass(Beam *beam, uint32_t n) {
  LoadScope scope;
  List *beams = mmNewList(mmCompareAddresses, nullptr);
  List *supports = mmNewList(mmCompareAddresses, nullptr);
  List *moments = mmNewList(mmCompareAddresses, mmRelease);
  double ms = 0, me = 0;
  if (beams && supports && moments) {
    vlSupportMoments(beam, beams, supports, moments);
    int32_t c = mmIndexOf(beams, beam);
    double *first = static_cast<double *>(mmNthItem(moments, static_cast<uint32_t>(c)));
    double *second = static_cast<double *>(mmNthItem(moments, static_cast<uint32_t>(c) + 1));
    ms = first ? *first : 0, me = second ? *second : 0;
    const Vector *support = static_cast<const Vector *>(mmNthItem(supports, static_cast<uint32_t>(c)));
    if (support && kwDistance(support, &beam->start) >= kTolerance) std::swap(ms, me);
  }
  mmFreeList(beams);
  mmFreeList(supports);
  mmFreeList(moments);

  const SpanLoads &loads = gatherLoads(beam);  // kept by the memo for this scope
  double L = loads.length, EI = loads.stiffness;
  // Without stiffness the support moments bend nothing: no deflection or
  // slope from them (rather than a division by zero).
  double flexibility = hasStiffness(EI) ? 1 / (-6 * EI * L) : 0;
  double largest = -DBL_MAX;
  for (uint32_t i = 0; i <= n; i++) {
    double x = 0.01 * i;
    beam->deflections[i] = simpleSpan(loads, kDeflection, x) +
                           (ms * (3 * L * x * x - x * x * x - 2 * L * L * x) + me * (x * x * x - L * L * x)) * flexibility;
    beam->rotations[i] = simpleSpan(loads, kSlope, x) +
                         (ms * (-3 * x * x + 6 * L * x - 2 * L * L) + me * (3 * x * x - L * L)) * flexibility;
    beam->shears[i] = simpleSpan(loads, kShear, x) - (me - ms) / L;
    beam->moments[i] = simpleSpan(loads, kMoment, x) - (ms * (1 - x / L) + me * x / L);
    if (beam->moments[i] > largest) largest = beam->moments[i];
  }
  (vlDefaultLimitStateDesign == 1 ? beam->ultimateMoment : beam->serviceMoment) = largest / 1000;
}

// Frees the four sample arrays and makes new ones of `count` doubles; false
// (every array null, the count 0) when an allocation fails.
static bool allocateSamples(Beam *beam, uint32_t count) {
  double **arrays[] = {&beam->shears, &beam->moments, &beam->rotations, &beam->deflections};
  bool made = true;
  for (double **array : arrays) {
    mmRelease(*array);
    *array = static_cast<double *>(mmAllocate(sizeof(double) * count));
    made = made && *array;
  }
  if (!made) {
    for (double **array : arrays) mmRelease(*array), *array = nullptr;
    beam->sampleCount = 0;
  }
  return made;
}

BeamLoadCache::BeamLoadCache() { memo.depth++; }
BeamLoadCache::~BeamLoadCache() {
  if (--memo.depth == 0) memo = LoadMemo{};
}

void vlAnalyseBeam(Beam *beam) {
  double length = beamLength(beam);
  if (!(length >= kTolerance) || !std::isfinite(length)) return;
  double samples = std::ceil(100 * length);
  // A span beyond 10,000 km has no sensible samples; refuse it rather than
  // convert a huge count.
  if (samples > 1e9) return;
  uint32_t n = static_cast<uint32_t>(samples);
  if (!allocateSamples(beam, n + 1)) return;
  beam->sampleCount = n;

  int32_t inForce = vlDefaultLimitStateDesign;
  vlDefaultLimitStateDesign = inForce == 1 ? 0 : 1;
  analysePass(beam, n);
  vlDefaultLimitStateDesign = inForce;
  analysePass(beam, n);

  SectionDesign design;
  vlDesignSection(beam->ultimateMoment, vlCompositeThickness(beam->composite), beam->height,
                  vlCompositeModulus(beam->composite), &design);
  const double values[vlBeamDesignCount] = {
      design.concreteStrength, design.steelStrength,  design.reducedMoment,    design.limitReducedMoment,
      design.neutralAxisRatio, design.limitNeutralAxisRatio, design.leverArmRatio, design.limitLeverArmRatio,
      design.limitMoment,      design.coverRatio,     design.compressedStrain, design.yieldStrain,
      design.compressedStress, design.compressedArea, design.minimumArea,      design.tensionArea};
  std::memcpy(beam->design, values, sizeof values);
  std::snprintf(beam->reinforcement, sizeof beam->reinforcement, "%s", design.reinforcement);
}

void vlAnalyseBeams(int32_t mask) {
  if (!(mask & vlTypeBeam)) return;
  BeamLoadCache cache;  // each post and span loaded once for all the beams
  for (ListNode *f = vlVelor->floors->first; f; f = f->next)
    for (ListNode *b = static_cast<Floor *>(f->item)->beams->first; b; b = b->next)
      vlAnalyseBeam(static_cast<Beam *>(b->item));
}
