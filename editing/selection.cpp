// The selection tools: the select tool (action 50: a click toggles the element
// under the pointer, a drag toggles everything a rectangle touches) and the
// query select tool (actions 57 to 60: by name, by fill colour, by kind).
// Selection is the selected flag of each element's header; it is not undoable
// and makes no transaction.
#include "editing/selection.h"

#include <cmath>
#include <cstdio>
#include <cwctype>
#include <string>

#include "app/bridge.h"
#include "editing/action.h"
#include "engineering/dependency.h"
#include "engineering/planning.h"
#include "engineering/task.h"
#include "geometry/bounds.h"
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
#include "model/group.h"
#include "model/light.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/view.h"
#include "model/wall.h"

namespace {

Vector lastPointer{0, 0, 0, 1};
int toggleCount = 0;

Vector at(double x, double y, double z = 0) {
  Vector v;
  v.x = x;
  v.y = y;
  v.z = z;
  v.w = 1;
  return v;
}

void toggle(ObjectHeader *e) {
  e->selected = e->selected == 1 ? 0 : 1;
  toggleCount++;
  vlVelor->picked = e;
}

// The kinds a click toggles in each view kind.
int32_t clickableKinds(int32_t viewKind) {
  switch (viewKind) {
    case 1:
      return vlTypeAnchor | vlTypeBeam | vlTypeCamera | vlTypeColumn | vlTypeDimension | vlTypeElevation |
             vlTypeLight | vlTypeOpening | vlTypePath | vlTypeRaster | vlTypeSign | vlTypeSlab | vlTypeText |
             vlTypeWall;
    case 2: return vlTypeFloor;
    case 0x10: return vlTypeDependency | vlTypeTask;
    case 0x200: return vlTypeView;
    case 0x800000: return vlTypeSpace;
    default: return 0;
  }
}

// A click that selects a path, slab or sign passes its colours on to the
// prototypes, so that the next element drawn starts from them.
void pickUpColours(Document *d, ObjectHeader *e) {
  if (e->selected != 1 || vlDefaultDistribution != 0) return;
  switch (vlObjectType(e)) {
    case vlTypePath: {
      Path *path = static_cast<Path *>(e);
      if (d->prototypes.path) d->prototypes.path->colour = path->colour;
      if (d->prototypes.slab) d->prototypes.slab->lineColour = path->colour;
      break;
    }
    case vlTypeSlab: {
      Slab *slab = static_cast<Slab *>(e);
      if (d->prototypes.slab) {
        d->prototypes.slab->fillColour = slab->fillColour;
        d->prototypes.slab->lineColour = slab->lineColour;
      }
      if (d->prototypes.path) d->prototypes.path->colour = slab->lineColour;
      break;
    }
    case vlTypeSign:
      if (d->prototypes.sign) d->prototypes.sign->colour = static_cast<Sign *>(e)->colour;
      break;
    default: break;
  }
}

template <class T, class Visit>
void each(const List *list, Visit visit) {
  for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
    if (n->item) visit(static_cast<T *>(n->item));
}

// The rectangle's tests.
struct Rectangle {
  Polyline *polygon;
  bool segment(const Vector &a, const Vector &b, bool flat = true) const {
    Line line;
    line.point = flat ? at(a.x, a.y) : a;
    Vector end = flat ? at(b.x, b.y) : b;
    kwSubtractVectors(&line.direction, &end, &line.point);
    line.direction.w = 1;
    return kwSegmentCrossesPolygon(polygon, &line) == 1;
  }
  bool point(const Vector &p) const {
    Vector q = at(p.x, p.y);
    return kwPointInPolygon(polygon, &q) == 1;
  }
  bool outline(const Polyline *p) const { return p && kwPolygonOverlap(polygon, p) != 0; }
};

// A closed polyline through the points; null when memory runs out.
Polyline *closedPolygon(const Vector *points, int count) {
  Polyline *p = kwNewPolyline();
  if (!p) return nullptr;
  p->open = 0;
  for (int i = 0; i < count; i++)
    if (!kwAppendPolylinePoint(p, &points[i])) {
      kwFreePolyline(p);
      return nullptr;
    }
  return p;
}

// The box of a text: centred on its position along the baseline, rising by
// its height, turned by its angle.
Polyline *textBox(const Text *t) {
  const double len = t->height * t->aspect;
  Matrix shift, turn, place, m1, m;
  kwTranslationMatrix(&shift, -0.5 * len, 0, 0);
  kwRotationMatrix(&turn, 0, 0, kwRadians(t->angle));
  kwTranslationMatrix(&place, t->position.x, t->position.y, 0);
  kwMultiplyMatrices(&m1, &shift, &turn);
  kwMultiplyMatrices(&m, &m1, &place);
  Vector corners[4] = {at(0, 0), at(len, 0), at(len, t->height), at(0, t->height)};
  for (Vector &c : corners) kwTransformVector(&c, &m);
  return closedPolygon(corners, 4);
}

// The label pentagon of the space in row i of the criteria chart, counter-clockwise.
Polyline *spaceLabel(int i) {
  const double w = vlDefaultSpaceLabelWidth, L = vlDefaultSpaceLabelLength;
  Vector corners[5] = {at(0, i * w), at(L, i * w), at(L + w / 2, i * w + w / 2), at(L, (i + 1) * w),
                       at(0, (i + 1) * w)};
  Polyline *p = closedPolygon(corners, 5);
  if (p && kwPolygonArea(p) < 0) mmReverseList(p->coordinates);
  return p;
}

void selectInPlan(Document *d, const Rectangle &r) {
  each<Camera>(d->cameras, [&](Camera *c) {
    if (r.segment(c->viewer, c->target)) toggle(c);
  });
  Floor *f = d->currentFloor;
  if (f) {
    each<Beam>(f->beams, [&](Beam *b) {
      if (r.segment(b->start, b->end, false)) toggle(b);
    });
    each<Column>(f->columns, [&](Column *c) {
      if (r.point(c->position)) toggle(c);
    });
    each<Dimension>(f->dimensions, [&](Dimension *m) {
      if (r.segment(m->lineStart, m->lineEnd)) toggle(m);
    });
  }
  each<Elevation>(d->elevations, [&](Elevation *e) {
    if (r.segment(e->start, e->end)) toggle(e);
  });
  each<Light>(d->lights, [&](Light *l) {
    if (r.point(l->position)) toggle(l);
  });
  if (!f) return;
  each<Path>(f->paths, [&](Path *p) {
    if (r.outline(p->polyline)) toggle(p);
  });
  each<Raster>(f->rasters, [&](Raster *raster) {
    if (r.outline(raster->rectangle)) toggle(raster);
    Matrix m, inverse;
    if (!vlRasterTransform(&m, raster) || !kwInvertMatrix(&inverse, &m)) return;
    each<Anchor>(raster->anchors, [&](Anchor *a) {
      Vector p = a->imagePoint;
      kwTransformVector(&p, &inverse);
      if (r.point(p)) toggle(a);
    });
  });
  each<Slab>(f->slabs, [&](Slab *s) {
    if (!s->region) return;
    for (ListNode *n = s->region->polylines ? s->region->polylines->first : nullptr; n; n = n->next)
      if (r.outline(static_cast<Polyline *>(n->item))) {
        toggle(s);
        break;
      }
  });
  each<Sign>(f->signs, [&](Sign *s) {
    if (r.point(s->position)) toggle(s);
  });
  each<Text>(f->texts, [&](Text *t) {
    Polyline *box = textBox(t);
    if (box && r.outline(box)) toggle(t);
    kwFreePolyline(box);
  });
  each<Wall>(f->walls, [&](Wall *w) {
    if (r.segment(w->start, w->end, false)) toggle(w);
    const double length = kwDistance(&w->start, &w->end);
    if (length <= 0) return;
    Vector direction;
    kwSubtractVectors(&direction, &w->end, &w->start);
    each<Opening>(w->openings, [&](Opening *o) {
      Vector a = w->start, b = w->start;
      a.x += direction.x * o->start / length;
      a.y += direction.y * o->start / length;
      b.x += direction.x * o->end / length;
      b.y += direction.y * o->end / length;
      if (r.segment(a, b)) toggle(o);
    });
  });
}

void selectInRectangle(Document *d) {
  Bounds box;
  box.minimum = d->startPoint;
  box.maximum = d->startPoint;
  kwGrowBounds(&box, &lastPointer);
  const Vector &lo = box.minimum, &hi = box.maximum;
  Vector corners[4];
  if (d->viewKind == 2) {
    corners[0] = at(lo.x, 0, lo.z);
    corners[1] = at(hi.x, 0, lo.z);
    corners[2] = at(hi.x, 0, hi.z);
    corners[3] = at(lo.x, 0, hi.z);
  } else {
    corners[0] = at(lo.x, lo.y);
    corners[1] = at(hi.x, lo.y);
    corners[2] = at(hi.x, hi.y);
    corners[3] = at(lo.x, hi.y);
  }
  Polyline *polygon = closedPolygon(corners, 4);
  if (!polygon) return;
  Rectangle r{polygon};
  switch (d->viewKind) {
    case 1: selectInPlan(d, r); break;
    case 2:
      each<Floor>(d->floors, [&](Floor *f) {
        bool above = false, below = false, on = false;
        for (const Vector &c : corners) {
          above |= c.z > f->level;
          below |= c.z < f->level;
          on |= c.z == f->level;
        }
        if ((above && below) || on) toggle(f);
      });
      break;
    case 0x10:
      each<Task>(d->tasks, [&](Task *t) {
        if (r.segment(t->start, t->end)) toggle(t);
      });
      each<Dependency>(d->dependencies, [&](Dependency *dep) {
        Vector a = at(0, 0), b = at(0, 0);
        vlDependencyEndPoints(dep, &a, &b);
        if (r.segment(a, b)) toggle(dep);
      });
      break;
    case 0x200:
      each<View>(d->views, [&](View *v) {
        if (r.outline(v->rectangle)) toggle(v);
      });
      break;
    case 0x800000: {
      int i = 0;
      each<Space>(d->spaces, [&](Space *s) {
        Polyline *label = spaceLabel(i++);
        if (label && r.outline(label)) toggle(s);
        kwFreePolyline(label);
      });
      break;
    }
    default: break;
  }
  kwFreePolyline(polygon);
}

// A UTF-8 text as wide characters in upper case, at most 256 of them.
std::wstring upperWide(const char *text) {
  std::wstring out;
  const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
  while (*s && out.size() < 256) {
    unsigned c = *s++;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) c &= 0x3F >> extra;
    for (; extra > 0 && (*s & 0xC0) == 0x80; extra--) c = (c << 6) | (*s++ & 0x3F);
    out.push_back(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))));
  }
  return out;
}

}  // namespace

int vlSelectTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(61, ""); break;
    case vlPhasePress:
      lastPointer = d->pointer;
      kvShowStatus(62, "");
      break;
    case vlPhaseDrag:
      lastPointer = d->pointer;
      kvShowPointerInfo(&d->pointer);
      break;
    case vlPhaseRelease: {
      const bool click = kwCompareVectors(&d->startPoint, &lastPointer) == 0;
      if (click && d->picked) {
        if (vlObjectType(d->picked) & clickableKinds(d->viewKind)) {
          toggle(d->picked);
          if (d->viewKind == 1) pickUpColours(d, d->picked);
        }
      } else {
        selectInRectangle(d);
      }
      int32_t n = vlCountSelection();
      if (n != 0 && toggleCount == 0) {
        vlUnselectAll();
        n = 0;
      }
      kvUpdateParameters();
      char detail[64];
      if (d->picked)
        std::snprintf(detail, sizeof detail, "[%d]: %d", n, d->picked->id);
      else
        std::snprintf(detail, sizeof detail, "[%d]", n);
      kvShowStatus(63, detail);
      kvRefreshViews(0x824317, 2);
      toggleCount = 0;
      lastPointer = at(0, 0);
      break;
    }
    default: break;
  }
  return 0;
}

int vlQuerySelectTool() {
  Document *d = vlVelor;
  if (d->phase != vlPhaseRelease) return 0;
  vlUnselectAll();
  switch (d->currentAction) {
    case 57: {
      const std::wstring query = upperWide(vlDefaultSelectQuery);
      each<Group>(d->groups, [&](Group *g) {
        if (!g->fieldNames || !g->fieldNames->count) return;
        each<ObjectHeader>(g->records, [&](ObjectHeader *e) {
          if (!e->attributes || !e->attributes->first || !e->attributes->first->item) return;
          const std::wstring name = upperWide(static_cast<const char *>(e->attributes->first->item));
          if (name.find(query) != std::wstring::npos) e->selected = 1;
        });
      });
      break;
    }
    case 58:
    case 59: {
      const double value = vlDefaultSelectValue;
      if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) break;
      const int32_t v = static_cast<int32_t>(value);
      each<Floor>(d->floors, [&](Floor *f) {
        each<Sign>(f->signs, [&](Sign *s) {
          if (s->colour == v) s->selected = 1;
        });
        each<Slab>(f->slabs, [&](Slab *s) {
          if (s->fillColour == v) s->selected = 1;
        });
      });
      break;
    }
    case 60: {
      const double value = vlDefaultSelectValue;
      if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) break;
      const int32_t v = static_cast<int32_t>(value);
      each<Group>(d->groups, [&](Group *g) {
        each<ObjectHeader>(g->records, [&](ObjectHeader *e) {
          if (vlObjectType(e) & v) e->selected = 1;
        });
      });
      break;
    }
    default: break;
  }
  char detail[32];
  std::snprintf(detail, sizeof detail, "%d", vlCountSelection());
  kvShowStatus(63, detail);
  return 0;
}
