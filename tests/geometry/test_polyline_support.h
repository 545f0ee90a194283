// Helpers shared by the polyline, region and sweep tests: outlines from point
// tables and owners for polylines and regions.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/list.h"
#include "geometry/region.h"

using Points = std::vector<std::pair<double, double>>;

struct PolylineDeleter {
  void operator()(Polyline* p) const { kwFreePolyline(p); }
};
using PolylinePtr = std::unique_ptr<Polyline, PolylineDeleter>;
struct RegionDeleter {
  void operator()(Region* r) const { kwFreeRegion(r); }
};
using RegionPtr = std::unique_ptr<Region, RegionDeleter>;

// A new polyline through the points at height z; closed unless open is 1.
inline Polyline* NewOutline(const Points& points, double z = 0, int open = 0) {
  Polyline* p = kwNewPolyline();
  for (auto [x, y] : points) {
    Vector v{x, y, z, 1};
    kwAppendPolylinePoint(p, &v);
  }
  p->open = open;
  return p;
}

// The counter-clockwise rectangle (x0, y0)-(x1, y1).
inline Points Rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A region of the rings in order (outer boundary first); ring k at height k zStep.
inline RegionPtr NewRegionOf(const std::vector<Points>& rings, double zStep = 0) {
  RegionPtr r(kwNewRegion());
  double z = 0;
  for (const Points& ring : rings) {
    mmAppendItem(r->polylines, NewOutline(ring, z));
    z += zStep;
  }
  return r;
}
