// The one walk over the points that place an element in the plan, shared by
// the tools that move, turn and mirror the selection: each tool says how a
// point goes, the walk places the element again from its mapped points.
#pragma once

#include "editing/tool_support.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "geometry/vector.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/dimension.h"
#include "model/elevation.h"
#include "model/light.h"
#include "model/object.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/text.h"
#include "model/wall.h"

// Each point of the polyline through map, in place (null polyline: nothing).
template <class Map>
void vlMapPolylinePoints(Polyline *polyline, Map map) {
  if (polyline)
    vlEachItem<Coordinate>(polyline->coordinates, [&](Coordinate *c) { c->position = map(c->position); });
}

// Maps every point that places the element (Vector map(const Vector &)) and
// places it again: walls and beams leave their joins and take them again at
// their new ends, dimensions keep their offset, a camera whose new placement
// is refused takes the mapped points as they are. Returns false for the kinds
// with no such points (floors, openings, tasks, views, anchors, dependencies,
// spaces), which the caller handles or leaves.
template <class Map>
bool vlMapElementPoints(void *element, Map map) {
  switch (vlObjectType(vlHeader(element))) {
    case vlTypeBeam: {
      Beam *b = static_cast<Beam *>(element);
      Vector s = map(b->start), e = map(b->end);
      vlDisconnectBeam(b);
      vlPlaceBeam(b, &s, &e);
      vlConnectBeam(b);
      return true;
    }
    case vlTypeCamera: {
      Camera *c = static_cast<Camera *>(element);
      Vector v = map(c->viewer), t = map(c->target);
      if (!vlPlaceCamera(c, &v, &t)) {
        c->viewer = v;
        c->target = t;
      }
      return true;
    }
    case vlTypeColumn: {
      Column *c = static_cast<Column *>(element);
      c->position = map(c->position);
      return true;
    }
    case vlTypeDimension: {
      Dimension *d = static_cast<Dimension *>(element);
      Vector s = map(d->start), e = map(d->end);
      vlPlaceDimension(d, &s, &e, d->offset);
      return true;
    }
    case vlTypeElevation: {
      Elevation *e = static_cast<Elevation *>(element);
      e->start = map(e->start);
      e->end = map(e->end);
      return true;
    }
    case vlTypeLight: {
      Light *l = static_cast<Light *>(element);
      l->position = map(l->position);
      return true;
    }
    case vlTypeSign: {
      Sign *s = static_cast<Sign *>(element);
      s->position = map(s->position);
      return true;
    }
    case vlTypeText: {
      Text *t = static_cast<Text *>(element);
      t->position = map(t->position);
      return true;
    }
    case vlTypePath: vlMapPolylinePoints(static_cast<Path *>(element)->polyline, map); return true;
    case vlTypeRaster: vlMapPolylinePoints(static_cast<Raster *>(element)->rectangle, map); return true;
    case vlTypeSlab: {
      Region *r = static_cast<Slab *>(element)->region;
      if (r) vlEachItem<Polyline>(r->polylines, [&](Polyline *p) { vlMapPolylinePoints(p, map); });
      return true;
    }
    case vlTypeWall: {
      Wall *w = static_cast<Wall *>(element);
      Vector s = map(w->start), e = map(w->end);
      vlDetachWall(w);
      vlPlaceWall(w, &s, &e);
      vlJoinWall(w);
      return true;
    }
    default: return false;
  }
}
