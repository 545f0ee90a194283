// The view tools: pan (action 51), zoom in and out (52, 53), extents (54) and
// information (55). They change the model-to-view matrix of the current view
// kind (and the current GL matrix, since they un-project window points between
// their steps) and never the model: no transaction, nothing to undo.
#include "editing/view_tools.h"

#include <algorithm>
#include <cmath>

#include "app/bridge.h"
#include "editing/tool_support.h"
#include "editing/action.h"
#include "model/task.h"
#include "geometry/bounds.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/vector.h"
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
#include "model/space.h"
#include "model/text.h"
#include "model/wall.h"

namespace {

// Every view the tools reach repaints with the sky-mask diagram.
int viewMask(const Document *d) { return d->viewKind | 0x100; }

bool hasPair(const Document *d) { return vlViewTransformIndex(d->viewKind) >= 0; }


// The GL matrix and the pair's matrix follow each other step by step.
void translateBoth(const Vector &t) {
  vlGlTranslate(t.x, t.y, t.z);
  vlTranslateViewTransform(t);
}

void scaleBoth(const Vector &s) {
  vlGlScale(s.x, s.y, s.z);
  vlScaleViewTransform(s);
}

// The window's corners in model units under the current GL matrices.
struct Window {
  int width = 0, height = 0;
  Vector origin, corner;  // under window points (0, 0) and (width, height)
};

Window readWindow() {
  Window w;
  kvGetViewSize(&w.width, &w.height);
  vlUnprojectPoint(&w.origin, 0, 0, 0);
  vlUnprojectPoint(&w.corner, w.width, w.height, 0);
  return w;
}

// The ratio of the window's size W to the box's size D in the tighter
// direction of the view kind; the presentation page's y axis points down.
double fitRatio(int32_t viewKind, const Vector &W, const Vector &D) {
  switch (viewKind) {
    case 2: {
      double box = std::hypot(D.x, D.y);
      double horizontal = box > 1e-10 ? std::hypot(W.x, W.y) / box : 1;
      return std::min(horizontal, W.z / D.z);
    }
    case 0x200: return std::min(W.x / D.x, -W.y / D.y);
    default: return std::min(W.x / D.x, W.y / D.y);
  }
}

// The scale vector of a factor for the view kind: the page keeps its z.
Vector scaleOf(int32_t viewKind, double s) {
  if (viewKind == 0x200) return vlToolPoint(s, s, 1);
  return vlToolPoint(s, s, s);
}

bool usable(double s) { return std::isfinite(s) && s > 0; }

// ---- Extents: the box of what the view shows --------------------------------------------

// Grows the box by the selection rule: until a selected element is met, every
// element grows it; the first selected one restarts it; then only selected
// ones grow it.
struct Gatherer {
  Bounds box;
  bool selectedMet = false;

  explicit Gatherer(const Vector &start) {
    box.minimum = start;
    box.maximum = start;
  }
  template <class Points>
  void element(const ObjectHeader *e, Points points) {
    const bool selected = e->selected == 1;
    if (selected && !selectedMet) {
      selectedMet = true;
      bool first = true;
      points([&](const Vector &p) {
        if (first) {
          box.minimum = p;
          box.maximum = p;
          first = false;
        } else {
          kwGrowBounds(&box, &p);
        }
      });
      return;
    }
    if (selectedMet && !selected) return;
    points([&](const Vector &p) { kwGrowBounds(&box, &p); });
  }
  void grow(const Vector &p) { kwGrowBounds(&box, &p); }
};


template <class Emit>
void polylinePoints(const Polyline *polyline, Emit emit) {
  if (!polyline) return;
  vlEachItem<Coordinate>(polyline->coordinates, [&](Coordinate *c) { emit(c->position); });
}

void gatherPlan(Document *d, Gatherer &g) {
  vlEachItem<Camera>(d->cameras, [&](Camera *c) {
    g.element(c, [&](auto emit) {
      emit(c->viewer);
      emit(c->target);
    });
  });
  vlEachItem<Elevation>(d->elevations, [&](Elevation *e) {
    g.element(e, [&](auto emit) {
      emit(e->start);
      emit(e->end);
    });
  });
  vlEachItem<Light>(d->lights, [&](Light *l) { g.element(l, [&](auto emit) { emit(l->position); }); });
  for (ListNode *n = d->floors->first; n; n = n->next) {
    Floor *f = static_cast<Floor *>(n->item);
    vlEachItem<Beam>(f->beams, [&](Beam *b) {
      g.element(b, [&](auto emit) {
        emit(b->start);
        emit(b->end);
      });
    });
    vlEachItem<Column>(f->columns, [&](Column *c) { g.element(c, [&](auto emit) { emit(c->position); }); });
    vlEachItem<Dimension>(f->dimensions, [&](Dimension *m) {
      g.element(m, [&](auto emit) {
        emit(m->start);
        emit(m->end);
        emit(m->lineStart);
        emit(m->lineEnd);
      });
    });
    vlEachItem<Path>(f->paths, [&](Path *p) { g.element(p, [&](auto emit) { polylinePoints(p->polyline, emit); }); });
    vlEachItem<Raster>(f->rasters,
                 [&](Raster *r) { g.element(r, [&](auto emit) { polylinePoints(r->rectangle, emit); }); });
    vlEachItem<Slab>(f->slabs, [&](Slab *s) {
      g.element(s, [&](auto emit) {
        if (s->region && s->region->polylines)
          polylinePoints(static_cast<Polyline *>(mmNthItem(s->region->polylines, 0)), emit);
      });
    });
    vlEachItem<Sign>(f->signs, [&](Sign *s) { g.element(s, [&](auto emit) { emit(s->position); }); });
    vlEachItem<Text>(f->texts, [&](Text *t) {
      g.element(t, [&](auto emit) {
        Vector corners[4];
        vlTextBoxCorners(t, corners);
        for (const Vector &c : corners) emit(c);
      });
    });
    vlEachItem<Wall>(f->walls, [&](Wall *w) {
      g.element(w, [&](auto emit) {
        emit(w->start);
        emit(w->end);
      });
      const double length = kwDistance(&w->start, &w->end);
      vlEachItem<Opening>(w->openings, [&](Opening *o) {
        g.element(o, [&](auto emit) {
          for (double along : {o->start, o->end}) {
            Vector p = w->start;
            if (length > 0) {
              p.x += (w->end.x - w->start.x) * along / length;
              p.y += (w->end.y - w->start.y) * along / length;
              p.z += (w->end.z - w->start.z) * along / length;
            }
            emit(p);
          }
        });
      });
    });
    if (f == d->currentFloor) break;
  }
}

void gatherSolids(Document *d, Gatherer &g) {
  vlEachItem<Solid>(d->solids, [&](Solid *s) { vlEachItem<Coordinate>(s->coordinates, [&](Coordinate *c) { g.grow(c->position); }); });
}

// The box to fit for the view kind; `selected` tells whether a selected
// element restarted it. False when the view kind has nothing to fit.
bool gatherBox(Document *d, Bounds *box, bool *selected) {
  *selected = false;
  switch (d->viewKind) {
    case 1: {
      Gatherer g(d->currentElevation ? d->currentElevation->start : vlToolPoint(0, 0, 0));
      gatherPlan(d, g);
      gatherSolids(d, g);
      g.box.minimum.z = 0;
      g.box.maximum.z = 0;
      *box = g.box;
      *selected = g.selectedMet;
      return true;
    }
    case 0x10: {
      Gatherer g(d->currentTask ? d->currentTask->start : vlToolPoint(0, 0, 0));
      vlEachItem<Task>(d->tasks, [&](Task *t) {
        g.element(t, [&](auto emit) {
          emit(t->start);
          emit(t->end);
        });
      });
      *box = g.box;
      *selected = g.selectedMet;
      return true;
    }
    case 2: {
      bool first = true;
      vlEachItem<Solid>(d->solids, [&](Solid *s) {
        vlEachItem<Coordinate>(s->coordinates, [&](Coordinate *c) {
          if (first) {
            box->minimum = c->position;
            box->maximum = c->position;
            first = false;
          } else {
            kwGrowBounds(box, &c->position);
          }
        });
      });
      if (first) {
        double low = 0, high = 0;
        bool any = false;
        vlEachItem<Floor>(d->floors, [&](Floor *f) {
          low = any ? std::min(low, f->level) : f->level;
          high = any ? std::max(high, f->level) : f->level;
          any = true;
        });
        box->minimum = vlToolPoint(0, 0, low);
        box->maximum = vlToolPoint(1, 0, high);
      }
      return true;
    }
    case 0x200: {
      int32_t f = vlDefaultPresentationFormat;
      if (f < 0 || f > 4) f = 0;
      double w = vlDefaultPresentationSize[f][0], h = vlDefaultPresentationSize[f][1];
      if (vlDefaultPresentationOrientation == 1) std::swap(w, h);
      box->minimum = vlToolPoint(0, 0, 0);
      box->maximum = vlToolPoint(w, h, 0);
      return true;
    }
    case 0x800000: {
      double a = (d->spaces ? d->spaces->count : 0) * vlDefaultSpaceLabelWidth;
      box->minimum = vlToolPoint(0, 0, 0);
      box->maximum = vlToolPoint(a / 2 + vlDefaultSpaceLabelLength, a, 0);
      return true;
    }
    default: return false;
  }
}

Vector centreOf(const Bounds &b) {
  Vector c;
  kwInterpolateVectors(&c, &b.minimum, &b.maximum, 0.5);
  return c;
}

Vector sizeOf(const Bounds &b) {
  Vector s;
  kwSubtractVectors(&s, &b.maximum, &b.minimum);
  return s;
}

// Brings model point `c` under window point (x, y) by a translation in front.
void bringUnder(const Vector &c, int x, int y) {
  Vector p, t;
  vlUnprojectPoint(&p, x, y, 0);
  kwSubtractVectors(&t, &p, &c);
  t.w = 1;
  translateBoth(t);
}

Bounds boxOf(const Vector &a, const Vector &b) {
  Bounds box;
  box.minimum = a;
  box.maximum = a;
  kwGrowBounds(&box, &b);
  return box;
}

}  // namespace

int vlPanTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(169, ""); break;
    case vlPhasePress: kvShowStatus(170, ""); break;
    case vlPhaseDrag: kvShowPointerInfo(&d->drag); break;
    case vlPhaseRelease: {
      if (!hasPair(d)) break;
      Vector t = d->drag;
      if (d->viewKind == 0x200) t.z = 0;
      if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z)) break;
      vlTranslateViewTransform(t);
      kvRefreshViews(viewMask(d), 1);
      kvShowStatus(171, "");
      break;
    }
  }
  return 0;
}

int vlZoomTool() {
  Document *d = vlVelor;
  const bool in = d->currentAction == 52;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(in ? 174 : 177, ""); break;
    case vlPhasePress: kvShowStatus(181, ""); break;
    case vlPhaseDrag: kvShowPointerInfo(&d->pointer); break;
    case vlPhaseRelease: {
      if (!hasPair(d)) break;
      const Bounds box = boxOf(d->startPoint, d->pointer);
      const Vector c = centreOf(box);
      int cx = 0, cy = 0;
      vlProjectPoint(&cx, &cy, &c);
      const Window w = readWindow();
      Vector W, D;
      kwSubtractVectors(&W, &w.corner, &w.origin);
      D = sizeOf(box);
      const bool click = kwCompareVectors(&box.minimum, &box.maximum) == 0;
      double s;
      if (click) {
        s = in ? 1 / 0.9 : 0.9;
      } else {
        const double r = fitRatio(d->viewKind, W, D);
        s = in ? r * 0.9 : 0.9 / r;
      }
      // A box of no extent in the view's directions, or a window of no size,
      // gives no usable factor: the view is left as it was.
      if (!usable(s)) {
        kvShowStatus(183, "");
        break;
      }
      translateBoth(vlToolPoint(w.origin.x, w.origin.y, w.origin.z));
      scaleBoth(scaleOf(d->viewKind, s));
      if (click)
        bringUnder(c, cx, cy);
      else
        bringUnder(c, w.width / 2, w.height / 2);
      kvShowScale();
      kvRefreshViews(viewMask(d), 1);
      kvShowStatus(182, "");
      break;
    }
  }
  return 0;
}

int vlExtentsTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(180, ""); break;
    case vlPhaseDrag: kvShowPointerInfo(&d->pointer); break;
    case vlPhaseRelease: {
      Bounds box;
      bool selected = false;
      if (!gatherBox(d, &box, &selected)) break;
      const bool point = kwCompareVectors(&box.minimum, &box.maximum) == 0;
      if (point && !selected) {
        kvShowStatus(183, "");
        break;
      }
      const Window w = readWindow();
      Vector W, D = sizeOf(box);
      kwSubtractVectors(&W, &w.corner, &w.origin);
      double s = 1;
      if (!point) {
        s = 0.9 * fitRatio(d->viewKind, W, D);
        if (!usable(s)) {
          kvShowStatus(183, "");
          break;
        }
      }
      Vector o = w.origin;
      o.w = 1;
      translateBoth(o);
      if (!point) scaleBoth(scaleOf(d->viewKind, s));
      bringUnder(centreOf(box), w.width / 2, w.height / 2);
      if (!point) kvShowScale();
      kvRefreshViews(viewMask(d), 1);
      kvShowStatus(182, "");
      break;
    }
    default: break;
  }
  return 0;
}

// The element pressed on, kept with its id so that an element freed before
// the release is not reported.
static ObjectHeader *informationElement = nullptr;
static int32_t informationId = -1;

int vlInformationTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(191, ""); break;
    case vlPhasePress:
      informationElement = nullptr;
      if (vlObjectType(d->picked) == -1) {
        kvShowStatus(64, "");
      } else {
        informationElement = d->picked;
        informationId = d->picked->id;
        kvShowStatus(192, "");
      }
      break;
    case vlPhaseDrag: kvShowPointerInfo(&d->pointer); break;
    case vlPhaseRelease:
      if (informationElement && vlObjectById(informationId) == informationElement)
        kvShowObjectInformation(informationElement);
      else
        kvShowStatus(64, "");
      informationElement = nullptr;
      informationId = -1;
      break;
  }
  return 0;
}
