// Regions and the 2-D booleans. See region.h.
//
// Notation of the boolean code: A and B are the copies of the two operands;
// an Edge's status says where it lies against the other copy (1 inside,
// 2 outside, 3 on its boundary in the same direction, 4 in the opposite one);
// a Coordinate's status 3 marks a crossing (or a vertex on the other boundary)
// that stops the spreading of a classification along the boundary. The graph
// holds one Coordinate per position of the kept edges, linked through their
// adjacency lists; tracing walks it into counter-clockwise polygons.
#include "geometry/region.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/predicates.h"
#include "geometry/primitive.h"

namespace {

constexpr double kRayTolerance = 1e-5;
// A ray that keeps running along edges after this many jitters is taken as it is.
constexpr int kMaxJitters = 64;

std::vector<Polyline*> polylines(const Region* region) {
  std::vector<Polyline*> out;
  if (!region || !region->polylines) return out;
  for (ListNode* node = region->polylines->first; node; node = node->next)
    out.push_back(static_cast<Polyline*>(node->item));
  return out;
}

std::vector<Edge*> edges(const Region* region) {
  std::vector<Edge*> out;
  for (ListNode* node = region->edges->first; node; node = node->next)
    out.push_back(static_cast<Edge*>(node->item));
  return out;
}

Polyline* outer(const Region* region) {
  return region && region->polylines && region->polylines->first
             ? static_cast<Polyline*>(region->polylines->first->item)
             : nullptr;
}

void reverseEdge(Edge* edge) {
  Coordinate* first = edge->first;
  edge->first = edge->second;
  edge->second = first;
}

void appendOrFree(List* list, Polyline* polyline) {
  if (polyline && !mmAppendItem(list, polyline)) kwFreePolyline(polyline);
}

// Signed area and first moments of a closed polygon.
struct Moments {
  double area = 0, mx = 0, my = 0;
};
Moments moments(const Polyline* polygon) {
  Moments out;
  if (!polygon->coordinates->first) return out;
  Coordinate* last = static_cast<Coordinate*>(polygon->coordinates->last->item);
  for (ListNode* node = polygon->coordinates->first; node; node = node->next) {
    const Vector& p = last->position;
    const Vector& q = static_cast<Coordinate*>(node->item)->position;
    double c = p.x * q.y - q.x * p.y;
    out.area += c / 2;
    out.mx += (p.x + q.x) * c / 6;
    out.my += (p.y + q.y) * c / 6;
    last = static_cast<Coordinate*>(node->item);
  }
  return out;
}

int overlapWithHoles(const Region* a, const Polyline* b) {
  Polyline* boundary = outer(a);
  if (!boundary || !b) return 0;
  int r = kwPolygonOverlap(boundary, b);
  if (r != 2) return r;
  std::vector<Polyline*> all = polylines(a);
  for (size_t i = 1; i < all.size(); ++i) {
    int h = kwPolygonOverlap(all[i], b);
    if (h == 1) return 1;
    if (h == 2) return 0;
  }
  return 1;
}

}  // namespace

// ---- Regions -------------------------------------------------------------------

Region* kwNewRegion() {
  Region* region = mmNew<Region>();
  if (!region) return nullptr;
  region->polylines = mmNewList(nullptr, kwFreePolyline);
  region->edges = mmNewList(nullptr, kwFreeEdge);
  if (!region->polylines || !region->edges) {
    kwFreeRegion(region);
    return nullptr;
  }
  return region;
}

void kwFreeRegion(void* item) {
  Region* region = static_cast<Region*>(item);
  if (!region) return;
  if (region->polylines) mmFreeList(region->polylines);
  if (region->edges) mmFreeList(region->edges);
  mmDelete(region);
}

Region* kwCopyRegion(const Region* region) {
  Region* copy = kwNewRegion();
  if (!copy) return nullptr;
  for (Polyline* polyline : polylines(region)) {
    Polyline* p = kwCopyPolyline(polyline);
    if (!p || !mmAppendItem(copy->polylines, p)) {
      kwFreePolyline(p);
      kwFreeRegion(copy);
      return nullptr;
    }
  }
  return copy;
}

int32_t kwRegionCoordinateCount(const Region* region) {
  int32_t count = 0;
  for (Polyline* p : polylines(region)) count += static_cast<int32_t>(p->coordinates->count);
  return count;
}

double kwRegionArea(const Region* region) {
  std::vector<Polyline*> all = polylines(region);
  double area = 0;
  for (size_t i = 0; i < all.size(); ++i) area += (i == 0 ? 1 : -1) * kwPolygonArea(all[i]);
  return area;
}

double kwRegionPerimeter(const Region* region) {
  double length = 0;
  for (Polyline* p : polylines(region)) length += kwPolylineLength(p);
  return length;
}

int kwPointInRegion(const Region* region, const Vector* point) {
  std::vector<Polyline*> all = polylines(region);
  if (all.empty()) return 2;
  int r = kwPointInPolygon(all[0], point);
  if (r != 1) return r;
  for (size_t i = 1; i < all.size(); ++i) {
    int h = kwPointInPolygon(all[i], point);
    if (h == 1) return 2;
    if (h == 3) return 3;
  }
  return 1;
}

int kwRegionsOverlap(const Region* a, const Region* b) {
  return overlapWithHoles(a, outer(b));
}

int kwRegionOverlapsPolygon(const Region* region, const Polyline* polyline) {
  return overlapWithHoles(region, polyline);
}

Region* kwSmoothRegion(const Region* region, long long n) {
  Region* smooth = kwNewRegion();
  if (!smooth) return nullptr;
  for (Polyline* p : polylines(region)) {
    Polyline* q = p->coordinates->count > 2 ? kwClosedSpline(p, n) : kwCopyPolyline(p);
    if (!q) continue;
    q->open = 0;
    appendOrFree(smooth->polylines, q);
  }
  return smooth;
}

Region* kwLoftRegion(const Region* region, long long n) {
  Region* result = kwNewRegion();
  if (!result) return nullptr;
  std::vector<Polyline*> profiles = polylines(region);
  if (profiles.empty()) return result;
  uint32_t count = profiles[0]->coordinates->count;
  for (Polyline* p : profiles)
    if (p->coordinates->count != count) return result;  // no vertex of a shorter profile to read
  // One open spline through the i-th vertices of all profiles.
  std::vector<std::vector<Vector>> splines;
  std::vector<ListNode*> cursor;
  for (Polyline* p : profiles) cursor.push_back(p->coordinates->first);
  for (uint32_t i = 0; i < count; ++i) {
    Polyline* column = kwNewPolyline();
    if (!column) break;
    for (ListNode*& node : cursor) {
      kwAppendPolylinePoint(column, &static_cast<Coordinate*>(node->item)->position);
      node = node->next;
    }
    Polyline* spline = kwOpenSpline(column, n);
    kwFreePolyline(column);
    std::vector<Vector> points;
    if (spline)
      for (ListNode* node = spline->coordinates->first; node; node = node->next)
        points.push_back(static_cast<Coordinate*>(node->item)->position);
    kwFreePolyline(spline);
    splines.push_back(std::move(points));
  }
  if (splines.empty()) return result;
  // The j-th points of all splines make one profile.
  for (size_t j = 0; j < splines[0].size(); ++j) {
    Polyline* profile = kwNewPolyline();
    if (!profile) break;
    profile->open = 0;
    for (const std::vector<Vector>& spline : splines)
      if (j < spline.size()) kwAppendPolylinePoint(profile, &spline[j]);
    if (profile->coordinates->count < 3 || kwPolylineSelfIntersects(profile)) {
      kwFreePolyline(profile);
      continue;
    }
    if (kwPolygonArea(profile) < 0) mmReverseList(profile->coordinates);
    appendOrFree(result->polylines, profile);
  }
  return result;
}

void kwRegionCentroid(Vector* out, const Region* region) {
  std::vector<Polyline*> all = polylines(region);
  Moments total;
  for (size_t i = 0; i < all.size(); ++i) {
    Moments m = moments(all[i]);
    double sign = i == 0 ? 1 : -1;
    total.area += sign * m.area;
    total.mx += sign * m.mx;
    total.my += sign * m.my;
  }
  if (!(total.area > 0)) return;
  out->x = total.mx / total.area;
  out->y = total.my / total.area;
}

// ---- Normalised outlines -----------------------------------------------------------

namespace {

const Vector& at(const ListNode* node) { return static_cast<const Coordinate*>(node->item)->position; }

// One point as the outline rule counts points: within kwEpsilon in x and y,
// or equal once stored in single precision.
bool samePoint(const Vector& p, const Vector& q) {
  auto one = [](double a, double b) {
    return std::fabs(a - b) <= kwEpsilon || kwStoredCoordinate(a) == kwStoredCoordinate(b);
  };
  return one(p.x, q.x) && one(p.y, q.y);
}

// True when the outline turns straight back at b: c lies within kwEpsilon of
// the line through a and b, on a's side of b. A side that runs back over the
// one before it encloses nothing and leaves a needle no solid can be made of.
bool foldsBack(const Vector& a, const Vector& b, const Vector& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
  if (!(ux * vx + uy * vy < 0)) return false;
  return std::fabs(ux * vy - uy * vx) <= kwEpsilon * std::hypot(ux, uy);
}

// Drops every spike out and back: the tip where the outline turns straight
// back, and the point it comes back to when that repeats the one before the
// tip. What the outline encloses is unchanged. Points are checked as a walk
// round the closed outline, the first point kept first where it is no tip.
// Points that all lie in one line (no area, spikes of each other) are left
// as they are.
void dropSpikes(List* points) {
  std::vector<ListNode*> kept, dropped;
  auto drop = [&](size_t i) {
    dropped.push_back(kept[i]);
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
  };
  for (ListNode* node = points->first; node; node = node->next) {
    kept.push_back(node);
    while (kept.size() >= 3) {
      const size_t n = kept.size();
      if (!foldsBack(at(kept[n - 3]), at(kept[n - 2]), at(kept[n - 1]))) break;
      drop(n - 2);
      if (samePoint(at(kept[n - 3]), at(kept[n - 2]))) drop(n - 2);
    }
  }
  // Round the join of the last point and the first.
  for (bool changed = true; changed && kept.size() >= 3;) {
    changed = false;
    const size_t n = kept.size();
    if (foldsBack(at(kept[n - 2]), at(kept[n - 1]), at(kept[0]))) {
      drop(n - 1);
      changed = true;
    } else if (foldsBack(at(kept[n - 1]), at(kept[0]), at(kept[1]))) {
      drop(0);
      changed = true;
    }
    if (changed && kept.size() >= 2 && samePoint(at(kept.back()), at(kept.front()))) drop(kept.size() - 1);
  }
  if (kept.size() < 3) return;
  for (ListNode* node : dropped) {
    kwFreeCoordinate(node->item);
    mmRemoveNode(points, node);
  }
}

// True when every point lies within the rounding of one line (the outline
// encloses nothing and has no sides that could cross).
bool allInLine(const std::vector<Vector>& p) {
  size_t far = 0;
  double extent = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    const double d = std::hypot(p[i].x - p[0].x, p[i].y - p[0].y);
    if (d > extent) extent = d, far = i;
  }
  if (!(extent > 0)) return true;
  const double ux = p[far].x - p[0].x, uy = p[far].y - p[0].y;
  for (const Vector& q : p)
    if (!(std::fabs(ux * (q.y - p[0].y) - uy * (q.x - p[0].x)) <= 2 * kwEpsilon * extent * extent)) return false;
  return true;
}

// Sign of the turn a -> b -> c in x-y (+1 left, -1 right, 0 in line), exact.
int turn(const Vector& a, const Vector& b, const Vector& c) {
  const Vector p{a.x, a.y, 0, 1}, q{b.x, b.y, 0, 1}, r{c.x, c.y, 0, 1}, up{a.x, a.y, 1, 1};
  return kwOrient3d(&p, &q, &r, &up);
}

// c, in line with a and b, lies on the segment from a to b (ends included).
bool onSegment(const Vector& a, const Vector& b, const Vector& c) {
  return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
         c.y <= std::max(a.y, b.y);
}

// The closed segments a-b and c-d have a point in common (exact).
bool segmentsMeet(const Vector& a, const Vector& b, const Vector& c, const Vector& d) {
  const int o1 = turn(a, b, c), o2 = turn(a, b, d), o3 = turn(c, d, a), o4 = turn(c, d, b);
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) || (o3 == 0 && onSegment(c, d, a)) ||
         (o4 == 0 && onSegment(c, d, b));
}

// True when two sides of the closed outline cross or touch: sides that are
// not neighbours share a point, or a side runs back over the one before it.
// Sides are swept in order of their smallest x, so that only sides whose
// boxes overlap are compared.
bool crossesItself(const std::vector<Vector>& p) {
  const size_t n = p.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i) {
    const Vector &a = p[i], &b = p[(i + 1) % n], &c = p[(i + 2) % n];
    if (turn(a, b, c) == 0 && (a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y) > 0) return true;
    if (foldsBack(a, b, c)) return true;
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  auto minX = [&](size_t i) { return std::fmin(p[i].x, p[(i + 1) % n].x); };
  auto maxX = [&](size_t i) { return std::fmax(p[i].x, p[(i + 1) % n].x); };
  std::sort(order.begin(), order.end(), [&](size_t i, size_t j) { return minX(i) < minX(j); });
  for (size_t k = 0; k < n; ++k) {
    const size_t i = order[k];
    const Vector &a = p[i], &b = p[(i + 1) % n];
    const double top = std::fmax(a.y, b.y), bottom = std::fmin(a.y, b.y), right = maxX(i);
    for (size_t m = k + 1; m < n && minX(order[m]) <= right; ++m) {
      const size_t j = order[m];
      if (j == (i + 1) % n || i == (j + 1) % n) continue;  // neighbours share their corner
      const Vector &c = p[j], &d = p[(j + 1) % n];
      if (std::fmax(c.y, d.y) < bottom || std::fmin(c.y, d.y) > top) continue;
      if (segmentsMeet(a, b, c, d)) return true;
    }
  }
  return false;
}

std::vector<Vector> pointsOf(const Polyline* polyline) {
  std::vector<Vector> out;
  for (ListNode* node = polyline->coordinates->first; node; node = node->next) out.push_back(at(node));
  return out;
}

}  // namespace

int kwNormaliseOutline(Polyline* outline) {
  if (!outline || !outline->coordinates) return 0;
  List* points = outline->coordinates;
  outline->open = 0;
  // Repeats after a point go, so that the first point given stays.
  for (ListNode* node = points->first; node && node->next;) {
    if (samePoint(at(node), at(node->next))) {
      ListNode* repeat = node->next;
      kwFreeCoordinate(repeat->item);
      mmRemoveNode(points, repeat);
    } else {
      node = node->next;
    }
  }
  while (points->count > 1 && samePoint(at(points->first), at(points->last))) {
    kwFreeCoordinate(points->last->item);
    mmRemoveLast(points);
  }
  dropSpikes(points);
  if (points->count < 3) return 0;
  double area = kwPolygonArea(outline);
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (ListNode* node = points->first; node; node = node->next) {
    const Vector& p = at(node);
    minX = std::fmin(minX, p.x), maxX = std::fmax(maxX, p.x);
    minY = std::fmin(minY, p.y), maxY = std::fmax(maxY, p.y);
  }
  // No area relative to the outline's size: points in line carry only the
  // rounding of their coordinates. Not a number is no area either.
  double extent = std::fmax(maxX - minX, maxY - minY);
  if (!(std::fabs(area) > kwEpsilon * extent * extent)) return 0;
  if (area < 0) {
    mmReverseList(points);
    mmMoveToFront(points, points->last);
  }
  return 1;
}

int kwMendOutline(Polyline* outline, long long smoothing) {
  const int withArea = kwNormaliseOutline(outline);
  if (!outline || !outline->coordinates || outline->coordinates->count < 3) return KW_OUTLINE_NO_AREA;
  // Crossing before area: a bow-tie whose loops cancel encloses area all the
  // same, and is said to cross. Points in one line only enclose nothing.
  const std::vector<Vector> points = pointsOf(outline);
  if (!withArea && allInLine(points)) return KW_OUTLINE_NO_AREA;
  if (crossesItself(points)) return KW_OUTLINE_CROSSING;
  if (!withArea) return KW_OUTLINE_NO_AREA;
  if (kwClampResolution(smoothing, 1) > 1) {
    Polyline* spline = kwClosedSpline(outline, smoothing);
    if (!spline) return KW_OUTLINE_ARCS_CROSS;  // memory ran out: not judged sound
    const std::vector<Vector> drawn = pointsOf(spline);
    const bool sound = drawn.size() >= 3 && !crossesItself(drawn) && kwPolygonArea(spline) > 0;
    kwFreePolyline(spline);
    if (!sound) return KW_OUTLINE_ARCS_CROSS;
  }
  return KW_OUTLINE_SOUND;
}

int kwNormaliseRegion(Region* region) {
  if (!region || !region->polylines || region->polylines->count == 0) return 0;
  int sound = 1;
  for (Polyline* polyline : polylines(region))
    if (!kwNormaliseOutline(polyline)) sound = 0;
  return sound;
}

// ---- Edges -------------------------------------------------------------------------

Edge* kwNewEdge(Coordinate* first, Coordinate* second) {
  Edge* edge = mmNew<Edge>();
  if (!edge) return nullptr;
  edge->first = first;
  edge->second = second;
  return edge;
}

void kwFreeEdge(void* edge) { mmDelete(static_cast<Edge*>(edge)); }

void kwEdgeNormal(Vector* out, const Edge* edge) {
  Vector d;
  kwSubtractVectors(&d, &edge->second->position, &edge->first->position);
  d.z = 0;
  kwNormaliseVector(&d, &d);
  *out = Vector{d.y, -d.x, 0, 1};
}

void kwFlipInsideEdges(Region* region) {
  for (Edge* edge : edges(region))
    if (edge->status == 1) reverseEdge(edge);
}

int kwEdgeStatusFromCoordinates(Edge* edge) {
  for (Coordinate* end : {edge->first, edge->second}) {
    if (end->status == 1 || end->status == 2) {
      edge->status = end->status;
      return 1;
    }
  }
  return 0;
}

// ---- Boolean machinery -------------------------------------------------------------

void kwSplitRegion(Region* a, const Region* b) {
  std::vector<Polyline*> own = polylines(a);
  std::vector<Polyline*> other = polylines(b);
  for (size_t q = 0; q < own.size(); ++q) {
    Polyline* polyline = own[q];
    for (Polyline* r : other) kwSplitPolyline(polyline, r);
    List* list = polyline->coordinates;
    for (ListNode* node = list->first; node; node = node->next) {
      ListNode* next = node->next;
      if (!next) {
        if (polyline->open != 0 || list->count < 2) break;
        next = list->first;
      }
      Coordinate* start = static_cast<Coordinate*>(node->item);
      Coordinate* end = static_cast<Coordinate*>(next->item);
      if (kwDistance(&start->position, &end->position) < kwEpsilon) continue;
      Edge* edge = q == 0 ? kwNewEdge(start, end) : kwNewEdge(end, start);
      if (edge && !mmAppendItem(a->edges, edge)) kwFreeEdge(edge);
    }
  }
}

void kwClassifyEdge(Edge* e, const Region* other) {
  const double t = kRayTolerance;
  Line ray;
  kwInterpolateVectors(&ray.point, &e->first->position, &e->second->position, 0.5);
  ray.point.w = 1;
  kwEdgeNormal(&ray.direction, e);
  std::vector<Edge*> candidates = edges(other);
  Edge* chosen = nullptr;
  double best = 0;
  bool atStart = false;
  int jitters = 0;
  bool restart = true;
  while (restart) {
    restart = false;
    best = 0;
    bool haveBest = false;
    for (Edge* f : candidates) {
      Line segment;
      segment.point = f->first->position;
      kwSubtractVectors(&segment.direction, &f->second->position, &f->first->position);
      Vector at;
      double distance = 0;
      int r = kwIntersectLines(&segment, &ray, &at, nullptr, &distance);
      if (r == 0) continue;  // parallel
      Vector normal;
      kwEdgeNormal(&normal, f);
      double dot = kwDotVectors(&normal, &ray.direction);
      if (std::fabs(distance) >= t) {
        if (std::fabs(dot) > t && distance > t && (!haveBest || distance < best) && r == 2) {
          chosen = f;
          best = distance;
          haveBest = true;
        }
      } else if (std::fabs(dot) > t) {
        if (r == 2) {
          chosen = f;
          atStart = true;
          break;
        }
      } else if (jitters < kMaxJitters) {
        ++jitters;
        kwJitterLine(&ray);
        restart = true;  // a nearest edge found so far stays unless the new pass finds one
        break;
      }
    }
    if (atStart) break;
  }
  e->status = 2;
  if (!chosen) return;
  Vector normal;
  kwEdgeNormal(&normal, chosen);
  double d = kwDotVectors(&normal, &ray.direction);
  if (atStart) {
    if (d > t) e->status = 3;
    else if (d < -t) e->status = 4;
  } else {
    if (d > t) e->status = 1;
    else if (d < -t) e->status = 2;
  }
}

void kwClassifyRegionEdges(Region* a, const Region* b) {
  std::vector<Edge*> all = edges(a);
  for (Edge* e : all) {
    kwLinkCoordinates(e->first, e->second);
    kwLinkCoordinates(e->second, e->first);
  }
  for (Edge* e : all) {
    if (kwEdgeStatusFromCoordinates(e)) continue;
    kwClassifyEdge(e, b);
    for (Coordinate* end : {e->first, e->second})
      if (end->status == 0) kwSpreadStatus(end, e->status);
  }
  for (Edge* e : all) {
    kwClearAdjacency(e->first);
    kwClearAdjacency(e->second);
  }
}

RegionBoolean* kwNewRegionBoolean(const Region* a, const Region* b) {
  RegionBoolean* boolean = mmNew<RegionBoolean>();
  if (!boolean) return nullptr;
  boolean->first = kwCopyRegion(a);
  boolean->second = kwCopyRegion(b);
  boolean->graph = mmNewList(kwCompareCoordinates, nullptr);
  if (!boolean->first || !boolean->second || !boolean->graph) {
    kwFreeRegionBoolean(boolean);
    return nullptr;
  }
  kwSplitRegion(boolean->first, boolean->second);
  kwSplitRegion(boolean->second, boolean->first);
  kwClassifyRegionEdges(boolean->first, boolean->second);
  kwClassifyRegionEdges(boolean->second, boolean->first);
  return boolean;
}

void kwFreeRegionBoolean(RegionBoolean* boolean) {
  if (!boolean) return;
  kwFreeRegion(boolean->first);
  kwFreeRegion(boolean->second);
  if (boolean->graph) mmFreeList(boolean->graph);
  mmDelete(boolean);
}

void kwLinkRegionEdges(RegionBoolean* boolean, Region* region, int32_t s1, int32_t s2) {
  for (Edge* edge : edges(region)) {
    if (edge->status != s1 && edge->status != s2) continue;
    Coordinate* ends[2];
    int k = 0;
    for (Coordinate* end : {edge->first, edge->second}) {
      Coordinate* vertex = static_cast<Coordinate*>(mmFindItem(boolean->graph, end));
      if (!vertex) {
        vertex = end;
        mmAppendItem(boolean->graph, vertex);
      }
      ends[k++] = vertex;
    }
    kwLinkCoordinates(ends[0], ends[1]);
    kwLinkCoordinates(ends[1], ends[0]);
  }
}

namespace {

double azimuth(const Vector& from, const Vector& to) {
  Vector d;
  kwSubtractVectors(&d, &to, &from);
  double a = kwDirectionAngle(&d, 1);
  return a < 0 ? a + 2 * kwPi : a;
}

// Traces one polygon from the lowest graph vertex; returns its vertices.
std::vector<Coordinate*> tracePolygon(List* graph) {
  Coordinate* current = nullptr;
  for (ListNode* node = graph->first; node; node = node->next) {
    Coordinate* c = static_cast<Coordinate*>(node->item);
    if (!current || c->position.y < current->position.y) current = c;
  }
  std::vector<Coordinate*> polygon;
  Coordinate* previous = nullptr;
  double reference = 0;  // azimuth of +x
  while (true) {
    size_t index = polygon.size();
    for (size_t i = 0; i < polygon.size(); ++i)
      if (kwCompareVectors(&polygon[i]->position, &current->position) == 0) {
        index = i;
        break;
      }
    if (index < polygon.size()) {
      polygon.erase(polygon.begin(), polygon.begin() + static_cast<std::ptrdiff_t>(index));
      return polygon;
    }
    polygon.push_back(current);
    Coordinate* next = nullptr;
    double smallest = 0;
    for (ListNode* node = current->adjacent ? current->adjacent->first : nullptr; node; node = node->next) {
      Coordinate* neighbour = static_cast<Coordinate*>(node->item);
      if (neighbour == previous) continue;
      double turn = azimuth(current->position, neighbour->position) - reference;
      while (turn < 0) turn += 2 * kwPi;
      while (turn >= 2 * kwPi) turn -= 2 * kwPi;
      if (!next || turn < smallest) {
        next = neighbour;
        smallest = turn;
      }
    }
    if (!next) return polygon;  // a dead end closes the polygon here
    reference = azimuth(next->position, current->position);
    previous = current;
    current = next;
  }
}

void unlink(Coordinate* a, Coordinate* b) {
  kwUnlinkCoordinates(a, b);
  kwUnlinkCoordinates(b, a);
}

// A traced polygon is a hole of the region when a vertex of it lies strictly
// inside the region. A hole whose vertices are all crossing points (the common
// part of two convex outlines, in an exclusion) has every vertex on the outer
// boundary; its edges run through the region's inside, so their midpoints
// decide then. Traced polygons share no edge, so a midpoint never lies on the
// region's own boundary unless the polygon is outside it.
bool liesInside(const Polyline* polygon, const Region* region) {
  List* list = polygon->coordinates;
  for (ListNode* node = list->first; node; node = node->next)
    if (kwPointInRegion(region, &static_cast<Coordinate*>(node->item)->position) == 1) return true;
  for (ListNode* node = list->first; node; node = node->next) {
    ListNode* next = node->next ? node->next : list->first;
    Vector middle;
    kwInterpolateVectors(&middle, &static_cast<Coordinate*>(node->item)->position,
                         &static_cast<Coordinate*>(next->item)->position, 0.5);
    if (kwPointInRegion(region, &middle) == 1) return true;
  }
  return false;
}

}  // namespace

void kwBuildBooleanRegions(RegionBoolean* boolean, int32_t a1, int32_t a2, int32_t b1, int32_t b2,
                           List* out) {
  kwLinkRegionEdges(boolean, boolean->first, a1, a2);
  kwLinkRegionEdges(boolean, boolean->second, b1, b2);
  List* graph = boolean->graph;
  std::vector<Polyline*> traced;  // ordered by decreasing signed area
  while (graph->count > 0) {
    std::vector<Coordinate*> polygon = tracePolygon(graph);
    uint32_t before = graph->count;
    size_t n = polygon.size();
    for (size_t i = 0; i < n && n > 1; ++i) unlink(polygon[i], polygon[(i + 1) % n]);
    for (Coordinate* c : polygon)
      if (kwAdjacentCount(c) == 0) mmRemoveItem(graph, c);
    // Every pass must consume the graph: a start vertex whose links lead
    // nowhere new is dropped rather than traced again forever.
    if (graph->count == before && !polygon.empty()) {
      kwClearAdjacency(polygon[0]);
      mmRemoveItem(graph, polygon[0]);
    }
    Polyline* copy = kwNewPolyline();
    if (!copy) continue;
    copy->open = 0;
    for (Coordinate* c : polygon) kwAppendPolylinePoint(copy, &c->position);
    double area = kwPolygonArea(copy);
    size_t place = 0;
    while (place < traced.size() && !(kwPolygonArea(traced[place]) < area)) ++place;
    traced.insert(traced.begin() + static_cast<std::ptrdiff_t>(place), copy);
  }
  // Remaining graph links belong to the copies, which are freed with the record.
  while (!traced.empty()) {
    Region* region = kwNewRegion();
    if (!region || !mmAppendItem(out, region)) {
      kwFreeRegion(region);
      for (Polyline* p : traced) kwFreePolyline(p);
      return;
    }
    appendOrFree(region->polylines, traced.front());
    traced.erase(traced.begin());
    std::vector<Polyline*> rest;
    for (Polyline* p : traced) {
      if (liesInside(p, region)) appendOrFree(region->polylines, p);
      else rest.push_back(p);
    }
    traced.swap(rest);
  }
}

namespace {

void runBoolean(const Region* a, const Region* b, List* out, int32_t a1, int32_t a2, int32_t b1,
                int32_t b2, bool flipSecond) {
  RegionBoolean* boolean = kwNewRegionBoolean(a, b);
  if (!boolean) return;
  if (flipSecond) kwFlipInsideEdges(boolean->second);
  kwBuildBooleanRegions(boolean, a1, a2, b1, b2, out);
  if (flipSecond) kwFlipInsideEdges(boolean->second);
  kwFreeRegionBoolean(boolean);
}

}  // namespace

void kwIntersectRegions(const Region* a, const Region* b, List* out) {
  runBoolean(a, b, out, 1, 3, 1, 1, false);
}

void kwSubtractRegions(const Region* a, const Region* b, List* out) {
  runBoolean(a, b, out, 2, 4, 1, 1, true);
}

void kwUnionRegions(const Region* a, const Region* b, List* out) {
  runBoolean(a, b, out, 2, 3, 2, 2, false);
}

void kwExcludeRegions(const Region* a, const Region* b, List* out) {
  runBoolean(a, b, out, 2, 1, 2, 1, false);
}
