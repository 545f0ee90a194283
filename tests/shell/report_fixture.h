// The fixture document of the report tests: on the default floor an L of two
// walls (the first selected, with an arched opening and a rectangular one; the
// second not selected, with an opening of its own), a selected slab that
// carries a load, and under the root task an operation task with children of
// the listed and the skipped kinds. Names carry markup, quotes and Arabic
// letters, so that every report shows how it writes model text.
#pragma once

#include <cstring>

#include "model/task.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/slab.h"
#include "model/wall.h"

namespace reportfixture {

inline void name(ObjectHeader *element, const char *text) {
  if (element->attributes && element->attributes->first)
    std::snprintf(static_cast<char *>(element->attributes->first->item), vlAttributeSize, "%s", text);
  else
    vlAppendAttribute(element, text);
}

inline Wall *wall(double x1, double y1, double x2, double y2, const char *label, bool selected) {
  Wall *w = vlCopyWall(vlVelor->prototypes.wall);
  Vector a{x1, y1, 0, 1}, b{x2, y2, 0, 1};
  vlPlaceWall(w, &a, &b);
  vlLinkWall(w);
  vlJoinWall(w);
  name(w, label);
  w->selected = selected;
  return w;
}

inline Opening *opening(Wall *host, double start, double end, int style, const char *label) {
  Opening *o = vlCopyOpening(vlVelor->prototypes.opening);
  o->wall = host;
  o->start = start;
  o->end = end;
  o->height = 2.1;
  o->style = style;
  vlLinkOpening(o);
  name(o, label);
  return o;
}

inline Task *task(Task *parent, int type, const char *label, double start, double end, bool selected) {
  Task *t = vlCopyTask(vlVelor->prototypes.task);
  t->parent = parent;
  t->taskType = type;
  t->start.x = start;
  t->end.x = end;
  vlLinkTask(t);
  name(t, label);
  t->selected = selected;
  return t;
}

// Builds the fixture in a new document (vlCreateDocument); free it with
// vlDestroyDocument. Returns the operation task.
inline Task *build() {
  vlCreateDocument(0);
  Document *d = vlVelor;
  d->date = Vector{2011, 3, 25, 1};
  name(d->currentFloor, "Ground \"floor\"");

  Wall *north = wall(-3, -2, 3, -2, "North <wall> & \xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1", true);
  Wall *east = wall(3, -2, 3, 2, "East", false);
  opening(north, 1, 2, vlOpeningArched, "Door 'A'");
  opening(north, 3.5, 4.5, vlOpeningRectangular, "Window");
  opening(east, 1, 2, vlOpeningRectangular, "Hidden");

  Slab *slab = vlCopySlab(d->prototypes.slab);
  kwFreeRegion(slab->region);
  slab->region = kwNewRegion();
  Polyline *outline = kwNewPolyline();
  outline->open = 0;
  const double corners[4][2] = {{-2, 3}, {0, 3}, {0, 5}, {-2, 5}};
  for (const auto &c : corners) {
    Vector v{c[0], c[1], 0, 1};
    kwAppendPolylinePoint(outline, &v);
  }
  mmAppendItem(slab->region->polylines, outline);
  slab->influence = 2.5;
  vlLinkSlab(slab);
  name(slab, "Roof");
  slab->selected = 1;

  Task *root = static_cast<Task *>(d->tasks->first->item);
  name(root, "Project");
  Task *operation = task(root, vlTaskTypeOperation, "Pour & <b>slab</b>", 2.9, 5.1, true);
  task(operation, vlTaskTypeEmission, "Formwork <A HREF='(quit)' TARGET='script'>x</A>", -1.5, 3, true);
  task(operation, vlTaskTypeProject, "Skipped kind", 0, 1, false);
  task(operation, vlTaskTypeControl, "\xD9\x81\xD8\xAD\xD8\xB5", 4, 40, false);
  task(root, vlTaskTypeProject, "Finishing", 10, 12, false);
  return operation;
}

}  // namespace reportfixture
