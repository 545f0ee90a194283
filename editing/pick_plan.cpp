// Plan picking and snapping. See editing/pick_plan.h.
//
// Notation: P is the pointer as it arrived, R the result point (the pointer
// itself, moved by the tests), t the tolerance in model units, best the
// distance of the best hit so far. Three tests serve every kind:
//   edge    the foot F of P on a segment, within the segment and nearer than
//           t and best: R = F (hit 2), or the crossing with the previous edge
//           hit (hit 3) when the two edges really cross near P;
//   vertex  a point V within t: taken when it is nearer than best, or always
//           when its element is the one already picked (hit 0);
//   inside  P inside an area (hit 1), R = P.
// The passes run in a fixed order and later ones can override earlier hits.
#include "editing/pick_plan.h"
#include "editing/smoothing_cache.h"

#include <cfloat>
#include <cmath>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "geometry/vector.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/light.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/text.h"
#include "model/user.h"
#include "model/wall.h"

namespace {

// Subdivisions of the origin rubber line beyond this are not walked: the
// setting comes from the user and bounds a loop.
constexpr int32_t maxRubberSubdivision = 100000;

struct Pick {
  Document *d = nullptr;
  Vector p;              // P
  Vector *r = nullptr;   // R
  double t = 0;          // tolerance
  double best = DBL_MAX;
  Vector edgeA, edgeB;  // the previous edge hit
};

void setResult(Pick &k, const Vector &v) { *k.r = v; }

int32_t typeOf(const ObjectHeader *e) { return vlObjectType(e); }

// The point of a segment [a, b] that lies within the tolerance of both
// segments when the lines of [a, b] and [c, d] cross there, near P; 0 when the
// edges are parallel or nearly so, or cross only away from the pointer.
int crossing(const Pick &k, const Vector &a, const Vector &b, const Vector &c, const Vector &d,
             Vector *out) {
  Line first, second;
  kwLineThroughPoints(&first, &a, &b);
  kwLineThroughPoints(&second, &c, &d);
  double along1 = 0, along2 = 0;
  if (!kwIntersectLines(&first, &second, out, &along1, &along2)) return 0;
  if (!std::isfinite(out->x) || !std::isfinite(out->y) || !std::isfinite(out->z)) return 0;
  const double length1 = kwDistance(&a, &b), length2 = kwDistance(&c, &d);
  if (along1 < -k.t || along1 > length1 + k.t || along2 < -k.t || along2 > length2 + k.t) return 0;
  // Both edges pass within t of P; where they cross farther than 2t from it
  // (nearly parallel edges meet far away) the crossing is not what was pointed.
  return kwDistance(out, &k.p) < 2 * k.t;
}

// The edge test. `index` >= 0 is written on a hit, -1 leaves the hit index.
// `allowCrossing` 0 for the kinds that only ever give hit 2. Returns the
// projection class of P on the segment (1 before, 2 within, 3 beyond) and
// OUT foot.
int edgeTest(Pick &k, const Vector &a, const Vector &b, ObjectHeader *element, int32_t index,
             bool allowCrossing, Vector *footOut = nullptr, bool *hit = nullptr) {
  Line line;  // the segment itself: projection classes are relative to it
  line.point = a;
  kwSubtractVectors(&line.direction, &b, &a);
  Vector foot;
  double along = 0;
  int where = kwProjectOnLine(&line, &k.p, &foot, &along);
  if (footOut) *footOut = foot;
  if (hit) *hit = false;
  if (where != 2) return where;
  double distance = kwDistance(&k.p, &foot);
  if (!(distance < k.t && distance < k.best)) return where;
  Vector cross;
  if (allowCrossing && k.d->hitKind == 2 && crossing(k, k.edgeA, k.edgeB, a, b, &cross)) {
    setResult(k, cross);
    k.d->hitKind = 3;
  } else {
    // Parallel or nearly parallel edges: the nearer foot wins.
    setResult(k, foot);
    k.edgeA = a;
    k.edgeB = b;
    k.d->hitKind = 2;
  }
  k.best = distance;
  k.d->picked = element;
  if (index >= 0) k.d->hitIndex = index;
  if (hit) *hit = true;
  return where;
}

// The vertex test; `measured` is the point compared with P, `target` the
// point R takes (the same except for cameras).
void vertexTest(Pick &k, const Vector &measured, const Vector &target, ObjectHeader *element,
                int32_t index) {
  double distance = kwDistance(&k.p, &measured);
  if (!(distance < k.t)) return;
  if (k.d->picked == element) {
    setResult(k, target);
    k.d->hitKind = 0;
    k.d->hitIndex = index;
  } else if (distance < k.best) {
    k.best = distance;
    setResult(k, target);
    k.d->picked = element;
    k.d->hitKind = 0;
    k.d->hitIndex = index;
  }
}

void vertexTest(Pick &k, const Vector &v, ObjectHeader *element, int32_t index) {
  vertexTest(k, v, v, element, index);
}

void insideTest(Pick &k, ObjectHeader *element) {
  k.d->hitKind = 1;
  k.d->picked = element;
  setResult(k, k.p);
}

Vector plan(Vector v) {
  v.z = 0;
  return v;
}

double planDistance(const Vector &a, const Vector &b) { return std::hypot(a.x - b.x, a.y - b.y); }

template <class T, class Visit>
void forward(const List *list, Visit visit) {
  if (!list) return;
  for (ListNode *n = list->first; n; n = n->next)
    if (n->item && !visit(static_cast<T *>(n->item))) return;
}

template <class T, class Visit>
void backward(const List *list, Visit visit) {
  if (!list) return;
  for (ListNode *n = list->last; n; n = n->previous)
    if (n->item && !visit(static_cast<T *>(n->item))) return;
}

const Vector &vertexAt(const ListNode *n) { return static_cast<Coordinate *>(n->item)->position; }

// 1. Rasters, last to first, while they are drawn in their own placement.
void pickRasters(Pick &k, Floor *floor) {
  if (vlDefaultGeoreference) return;
  backward<Raster>(floor->rasters, [&](Raster *raster) {
    bool inside = false;
    Polyline *corners = raster->rectangle;
    if (typeOf(k.d->picked) != vlTypeRaster && corners && kwPointInPolygon(corners, &k.p) == 1) {
      insideTest(k, raster);
      inside = true;
    }
    if (corners && corners->coordinates) {
      int32_t i = 0;
      for (ListNode *n = corners->coordinates->first; n; n = n->next, i++) {
        ListNode *next = n->next ? n->next : corners->coordinates->first;
        edgeTest(k, vertexAt(n), vertexAt(next), raster, i + 1, true);
        vertexTest(k, vertexAt(n), raster, i);
      }
    }
    Matrix toImage, toPlan;
    if (vlRasterTransform(&toImage, raster) && kwInvertMatrix(&toPlan, &toImage)) {
      forward<Anchor>(raster->anchors, [&](Anchor *anchor) {
        Vector point = anchor->imagePoint;
        point.w = 1;
        kwTransformVector(&point, &toPlan);
        point.w = 1;
        double distance = kwDistance(&k.p, &point);
        if (distance < k.t && distance < k.best) {
          k.best = distance;
          setResult(k, point);
          k.d->picked = anchor;
          k.d->hitKind = 0;
        }
        return true;
      });
    }
    return !inside;
  });
}

// The axis of a wall or beam: an edge, and past its ends the nearer end.
bool pickAxis(Pick &k, JunctionMember *member, Vector *foot) {
  bool hit = false;
  int where = edgeTest(k, member->start, member->end, member, -1, true, foot, &hit);
  if (where != 2) {
    if (kwDistance(&k.p, &member->start) < k.t)
      vertexTest(k, member->start, member, 0);
    else
      vertexTest(k, member->end, member, 1);
  }
  return hit;
}

// 3. and 4.: the vertices of a polyline after the edge ending at vertex n
// (counted from 1); s is the smoothing, so vertex n is a corner of the drawn
// outline only when n is a multiple of s.
void smoothedVertex(Pick &k, const Vector &v, int32_t n, int32_t s, ObjectHeader *element) {
  double distance = kwDistance(&k.p, &v);
  if (!(distance < k.t)) return;
  int32_t index = (n - 1) / s + 1;
  if (n % s == 0) {
    vertexTest(k, v, element, index);
  } else {
    setResult(k, v);
    k.best = distance;
    k.d->picked = element;
    k.d->hitKind = 2;
    k.d->hitIndex = index;
  }
}

// 3. Slabs, last to first.
void pickSlabs(Pick &k, Floor *floor) {
  backward<Slab>(floor->slabs, [&](Slab *slab) {
    if (!slab->region) return true;
    const int32_t s = slab->smoothing >= 1 ? slab->smoothing : 1;
    const Region *smoothed = s != 1 ? vlCachedSmoothRegion(slab->region, s) : nullptr;
    const Region *region = smoothed ? smoothed : slab->region;
    bool inside = false;
    if (typeOf(k.d->picked) != vlTypeSlab && kwPointInRegion(region, &k.p) == 1) {
      insideTest(k, slab);
      inside = true;
    }
    forward<Polyline>(region->polylines, [&](Polyline *polyline) {
      if (!polyline->coordinates || !polyline->coordinates->first) return true;
      const uint32_t m = polyline->coordinates->count;
      int32_t n = 1;
      for (ListNode *node = polyline->coordinates->first; node; node = node->next, n++) {
        ListNode *next = node->next ? node->next : polyline->coordinates->first;
        int32_t index = (m == 2 && !node->next) ? 1 : (n - 1) / s + 1;
        edgeTest(k, vertexAt(node), vertexAt(next), slab, index, true);
        smoothedVertex(k, vertexAt(next), n, s, slab);
      }
      vertexTest(k, vertexAt(polyline->coordinates->first), slab, 0);
      return true;
    });
    return !inside;
  });
}

// 4. Paths, first to last, on their polyline or its open spline.
void pickPaths(Pick &k, Floor *floor) {
  forward<Path>(floor->paths, [&](Path *path) {
    if (!path->polyline) return true;
    const int32_t s = path->smoothing >= 1 ? path->smoothing : 1;
    Polyline *spline = s != 1 ? kwOpenSpline(path->polyline, s) : nullptr;
    const Polyline *line = spline ? spline : path->polyline;
    if (line->coordinates && line->coordinates->first) {
      vertexTest(k, vertexAt(line->coordinates->first), path, 0);
      int32_t kIndex = 0;
      for (ListNode *node = line->coordinates->first; node->next; node = node->next, kIndex++) {
        edgeTest(k, vertexAt(node), vertexAt(node->next), path, kIndex / s + 1, true);
        smoothedVertex(k, vertexAt(node->next), kIndex + 1, s, path);
      }
    }
    kwFreePolyline(spline);
    return true;
  });
}

// 5. Dimensions: their three segments (never a crossing) and four points.
void pickDimensions(Pick &k, Floor *floor) {
  forward<Dimension>(floor->dimensions, [&](Dimension *dim) {
    edgeTest(k, dim->start, dim->lineStart, dim, -1, false);
    edgeTest(k, dim->lineStart, dim->lineEnd, dim, -1, false);
    edgeTest(k, dim->end, dim->lineEnd, dim, -1, false);
    vertexTest(k, dim->start, dim, 0);
    vertexTest(k, dim->lineStart, dim, 0);
    vertexTest(k, dim->lineEnd, dim, 0);
    vertexTest(k, dim->end, dim, 1);
    return true;
  });
}

// 6. Walls, with their openings on an edge hit.
void pickWalls(Pick &k, Floor *floor) {
  forward<Wall>(floor->walls, [&](Wall *wall) {
    Vector foot;
    if (!pickAxis(k, wall, &foot)) return true;
    const double a = kwDistance(&foot, &wall->start);
    Line axis;
    kwLineThroughPoints(&axis, &wall->start, &wall->end);
    double nearest = DBL_MAX;
    forward<Opening>(wall->openings, [&](Opening *opening) {
      if (!(opening->start - k.t < a && a < opening->end + k.t)) return true;
      k.d->picked = opening;
      k.d->hitKind = 2;
      auto candidate = [&](double along, int32_t index) {
        Vector point;
        kwScaleVector(&point, &axis.direction, along);
        kwAddVectors(&point, &point, &wall->start);
        point.w = 1;
        double distance = kwDistance(&point, &foot);
        if (distance < nearest) {
          nearest = distance;
          setResult(k, point);
          k.d->hitKind = 0;
          k.d->hitIndex = index;
        }
      };
      if (a < opening->start + k.t) candidate(opening->start, 0);
      if (opening->end - k.t < a) candidate(opening->end, 1);
      return true;
    });
    return true;
  });
}

// 8. Cameras: on the line of sight in plan, the height follows the line.
void pickCameras(Pick &k) {
  forward<Camera>(k.d->cameras, [&](Camera *camera) {
    Vector viewer = plan(camera->viewer), target = plan(camera->target);
    bool hit = false;
    Vector foot;
    edgeTest(k, viewer, target, camera, -1, false, &foot, &hit);
    if (hit) {
      double length = kwDistance(&viewer, &target);
      Vector r = foot;
      r.z = camera->target.z;
      if (length > 0)
        r.z += (camera->viewer.z - camera->target.z) * kwDistance(&foot, &target) / length;
      else
        r.z = k.r->z;
      setResult(k, r);
    }
    vertexTest(k, viewer, camera->viewer, camera, 0);
    vertexTest(k, target, camera->target, camera, 1);
    return true;
  });
}

// 11. The box of a text: width height x aspect centred on the position along
// the text's direction, height across it, turned by the angle (degrees).
void textBox(const Text *text, Polyline *box) {
  const double w = text->height * text->aspect, h = text->height;
  const double angle = text->angle * M_PI / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  const double local[4][2] = {{-w / 2, 0}, {w / 2, 0}, {w / 2, h}, {-w / 2, h}};
  int i = 0;
  for (ListNode *n = box->coordinates->first; n && i < 4; n = n->next, i++) {
    Vector &v = static_cast<Coordinate *>(n->item)->position;
    v.x = text->position.x + local[i][0] * c - local[i][1] * s;
    v.y = text->position.y + local[i][0] * s + local[i][1] * c;
    v.z = 0;
    v.w = 1;
  }
}

void pickTexts(Pick &k, Floor *floor) {
  if (!floor->texts || !floor->texts->first) return;
  Polyline *box = kwNewPolyline();
  if (!box) return;
  box->open = 0;
  Vector origin;
  for (int i = 0; i < 4; i++)
    if (!kwAppendPolylinePoint(box, &origin)) {
      kwFreePolyline(box);
      return;
    }
  forward<Text>(floor->texts, [&](Text *text) {
    textBox(text, box);
    if (kwPointInPolygon(box, &k.p) == 1) {
      insideTest(k, text);
      return false;
    }
    return true;
  });
  kwFreePolyline(box);
}

// 12. The points that divide the origin rubber line.
void pickOriginRubber(Pick &k, const Vector &origin) {
  int32_t subdivision = vlDefaultOriginSubdivision;
  if (subdivision < 1) subdivision = 1;
  if (subdivision > maxRubberSubdivision) subdivision = maxRubberSubdivision;
  const double length = vlDefaultOriginRubberLength, angle = vlDefaultOriginRubberAngle;
  if (!std::isfinite(length) || !std::isfinite(angle)) return;
  for (int32_t i = 0; i <= subdivision; i++) {
    double r = static_cast<double>(i) / subdivision * length;
    Vector point;
    point.x = origin.x + r * std::cos(angle);
    point.y = origin.y + r * std::sin(angle);
    point.z = origin.z;
    if (kwDistance(&k.p, &point) < k.t) {
      setResult(k, point);
      k.d->hitKind = 0;
    }
  }
}

// The wall of the current floor whose drawn body (its four corners, in plan)
// holds P, the last such wall when several overlap; null when none does.
Wall *wallUnder(const Pick &k) {
  Wall *found = nullptr;
  if (!k.d->currentFloor) return found;
  forward<Wall>(k.d->currentFloor->walls, [&](Wall *wall) {
    // Inside a convex outline: P on the same side of all four edges.
    int left = 0, right = 0;
    for (int i = 0; i < 4; i++) {
      const Vector &a = wall->corners[i], &b = wall->corners[(i + 1) % 4];
      const double cross = (b.x - a.x) * (k.p.y - a.y) - (b.y - a.y) * (k.p.x - a.x);
      left += cross >= 0;
      right += cross <= 0;
    }
    if (left == 4 || right == 4) found = wall;
    return true;
  });
  return found;
}

// 13. The snap grid through the user's origin.
double snap(double c, double step, double origin) {
  if (step == 0 || !std::isfinite(step)) return c;
  return origin + step * std::floor(c / step + 0.5) - step * std::floor(origin / step + 0.5);
}

}  // namespace

void vlPickPlan(Vector *pointer) {
  Document *d = vlVelor;
  if (!d || !pointer) return;
  d->picked = nullptr;
  d->hitKind = -1;
  d->hitIndex = -1;
  Pick k;
  k.d = d;
  k.p = *pointer;
  k.r = pointer;
  k.t = d->pickTolerance;
  Vector scale;
  kwGetScale(&scale, &d->viewTransforms[vlPlanTransform][0]);
  if (scale.x > 0 && std::isfinite(scale.x)) k.t = d->pickTolerance / scale.x;

  if (Floor *floor = d->currentFloor) {
    pickRasters(k, floor);
    forward<Beam>(floor->beams, [&](Beam *beam) {
      Vector foot;
      pickAxis(k, beam, &foot);
      return true;
    });
    pickSlabs(k, floor);
    pickPaths(k, floor);
    pickDimensions(k, floor);
    pickWalls(k, floor);
  }
  forward<Elevation>(d->elevations, [&](Elevation *elevation) {
    edgeTest(k, elevation->start, elevation->end, elevation, -1, false);
    vertexTest(k, elevation->start, elevation, 0);
    vertexTest(k, elevation->end, elevation, 1);
    return true;
  });
  pickCameras(k);
  // 9. Lamps near the result so far, whatever the best distance.
  forward<Light>(d->lights, [&](Light *light) {
    if (planDistance(*k.r, light->position) < k.t) {
      setResult(k, light->position);
      d->picked = light;
      d->hitKind = 0;
    }
    return true;
  });
  if (Floor *floor = d->currentFloor) {
    // 10. Signs (in plan) and posts (by their full position) near P.
    forward<Sign>(floor->signs, [&](Sign *sign) {
      if (planDistance(k.p, sign->position) < k.t) {
        setResult(k, sign->position);
        d->picked = sign;
        d->hitKind = 0;
      }
      return true;
    });
    forward<Column>(floor->columns, [&](Column *column) {
      if (kwDistance(&k.p, &column->position) < k.t) {
        setResult(k, column->position);
        d->picked = column;
        d->hitKind = 0;
      }
      return true;
    });
    pickTexts(k, floor);
  }
  Vector origin;
  if (d->currentUser) origin = d->currentUser->origin;
  pickOriginRubber(k, origin);
  // The opening tool takes the wall under the pointer, on the wall's body
  // away from its axis too, before anything but a wall or an opening is
  // picked or the grid moves the pointer off the wall: the pointer goes to
  // the foot on the axis, where the opening is measured.
  if (d->currentAction == 16 && typeOf(d->picked) != vlTypeWall && typeOf(d->picked) != vlTypeOpening) {
    if (Wall *wall = wallUnder(k)) {
      Line axis;
      axis.point = wall->start;
      kwSubtractVectors(&axis.direction, &wall->end, &wall->start);
      Vector foot;
      double along = 0;
      kwProjectOnLine(&axis, &k.p, &foot, &along);
      setResult(k, foot);
      d->picked = wall;
      d->hitKind = 2;
      d->hitIndex = -1;
    }
  }
  if (d->hitKind == -1 && !d->picked) {
    pointer->x = snap(pointer->x, d->snapStep.x, origin.x);
    pointer->y = snap(pointer->y, d->snapStep.y, origin.y);
    d->hitKind = 5;
  }
}
