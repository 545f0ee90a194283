/*
 * Solves the picture-to-model similarity from two anchor pairs and places the picture's corners
 * with it. When the solver returns 0, the corners come from the placement rectangle instead; they
 * are filled either way, and the result tells which source was used.
 */
#include "app/shell/raster_placement.h"

#include <cmath>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/vector.h"
#include "model/anchor.h"
#include "model/raster.h"

int kvRasterSimilarity(const Raster *raster, RasterSimilarity *out) {
  if (!raster || !vlRasterAnchorsValid(raster)) return 0;
  const Anchor *first = static_cast<Anchor *>(raster->anchors->first->item);
  const Anchor *second = static_cast<Anchor *>(raster->anchors->first->next->item);
  const double uA = first->imagePoint.x, vA = first->imagePoint.y;
  const double XA = first->modelPoint.x, YA = first->modelPoint.y;
  const double du = uA - second->imagePoint.x, dv = vA - second->imagePoint.y;
  const double dX = XA - second->modelPoint.x, dY = YA - second->modelPoint.y;
  const double norm = du * du + dv * dv;
  // Coinciding image points give 0; the negated test refuses NaN too.
  if (!(norm > 0)) return 0;
  RasterSimilarity s;
  // Image points (0,0) and (10,0) with model points (5,5) and (5,25) give du = -10, dY = -20 and
  // norm = 100, so a = 0, b = 2, c = 5, d = 5.
  s.a = (dX * du + dY * dv) / norm;
  // The closed form, defined also when the two image points share u.
  s.b = (dY * du - dX * dv) / norm;
  s.c = XA - s.a * uA + s.b * vA;
  s.d = YA - s.b * uA - s.a * vA;
  if (!std::isfinite(s.a) || !std::isfinite(s.b) || !std::isfinite(s.c) || !std::isfinite(s.d)) return 0;
  // Coinciding model points give a = b = 0, which would collapse the picture to one point.
  if (s.a == 0 && s.b == 0) return 0;
  *out = s;
  return 1;
}

int kvRasterGeoCorners(const Raster *raster, Vector corners[4]) {
  RasterSimilarity s;
  if (kvRasterSimilarity(raster, &s)) {
    const double W = raster->width, H = raster->height;
    const double image[4][2] = {{0, H}, {0, 0}, {W, 0}, {W, H}};
    for (int i = 0; i < 4; i++) {
      const double u = image[i][0], v = image[i][1];
      corners[i] = Vector{s.a * u - s.b * v + s.c, s.b * u + s.a * v + s.d, 0, 1};
    }
    return 1;
  }
  int i = 0;
  for (ListNode *n = raster && raster->rectangle && raster->rectangle->coordinates
                         ? raster->rectangle->coordinates->first
                         : nullptr;
       n && i < 4; n = n->next)
    corners[i++] = static_cast<Coordinate *>(n->item)->position;
  // A null raster or a short rectangle leaves corners unset; they become default vectors.
  for (; i < 4; i++) corners[i] = Vector{};
  return 0;
}
