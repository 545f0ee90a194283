// The benchmark building: a 10-floor building of 1,000 walls with openings,
// shared by the model benchmarks (solid generation, the native file) and the
// report benchmarks.
#include <cmath>
#include <cstdio>

#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/wall.h"

// A new document holding `floors` storeys 3 m apart, each with `walls` walls
// 4 m long in rows of ten (joined end to end), or (`rooms`) on the sides of a
// square grid of 4 m rooms (joined at corners, T and cross junctions), and
// `openings` windows in the first walls of the storey; the top floor is
// current.
void kvBuildBenchmarkBuilding(int floors, int walls, int openings, bool rooms) {
  if (!vlVelor) vlCreateDocument(0);
  vlInitDocument();
  Document *d = vlVelor;
  Material *brick = vlNewMaterial();
  std::snprintf(brick->name, sizeof brick->name, "%s", "brick");
  brick->colour = 40;
  mmAppendItem(d->materials, brick);
  Composite *c = vlNewComposite();
  Layer *layer = vlNewLayer();
  layer->composite = c;
  layer->material = brick;
  layer->thickness = 0.2;
  mmAppendItem(c->layers, layer);
  mmAppendItem(brick->users, layer);
  mmAppendItem(d->composites, c);
  Floor *floor = static_cast<Floor *>(d->floors->first->item);
  for (int f = 0; f < floors; f++) {
    if (f > 0) {
      floor = vlCopyFloor(d->prototypes.floor);
      floor->level = 3.0 * f;
      vlLinkFloor(floor);
    }
    MemberEnds ends;  // joins as vlJoinWall would, without a scan per wall
    for (int i = 0; i < walls; i++) {
      Wall *w = vlCopyWall(d->prototypes.wall);
      w->floor = floor;
      w->composite = c;
      w->height = 3;
      Vector a{4.0 * (i % 10), 4.0 * (i / 10), 0, 1}, b{a.x + 4, a.y, 0, 1};
      if (rooms) {
        // Two walls per grid point (east and north) on a grid of `side` points a side.
        const int side = static_cast<int>(std::ceil(std::sqrt(walls / 2.0))) + 1, point = i / 2;
        a = Vector{4.0 * (point % side), 4.0 * (point / side), 0, 1};
        b = i % 2 ? Vector{a.x, a.y + 4, 0, 1} : Vector{a.x + 4, a.y, 0, 1};
      }
      vlPlaceWall(w, &a, &b);
      vlLinkWall(w);
      if (i < openings) {
        Opening *o = vlCopyOpening(d->prototypes.opening);
        o->wall = w;
        o->start = 1;
        o->end = 2.2;
        o->apron = 0.9;
        o->height = 1.2;
        o->frameComposite = c;
        o->glazingComposite = c;
        vlLinkOpening(o);
      }
      ends.join(w);
    }
  }
  vlSetCurrentFloor(static_cast<Floor *>(d->floors->last->item));
}

void kvBuildBenchmarkBuilding(int floors, int walls, int openings) {
  kvBuildBenchmarkBuilding(floors, walls, openings, false);
}
