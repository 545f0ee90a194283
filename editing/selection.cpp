// The selection tools: the select tool (action 50: a click toggles the element
// under the pointer, a drag toggles everything a rectangle touches) and the
// query select tool (actions 57 to 60: by name, by fill colour, by kind).
// Selection is the selected flag of each element's header; it is not undoable
// and makes no transaction.
#include "editing/selection.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <unordered_set>

#include "app/bridge.h"
#include "editing/tool_support.h"
#include "editing/action.h"
#include "model/dependency.h"
#include "engineering/planning.h"
#include "model/task.h"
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
#include "model/solid_generation.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/text_conversion.h"
#include "model/view.h"
#include "model/wall.h"

namespace {

// The pointer as of the last press or drag. The release takes this, not the document's pointer, as
// the second corner of the rectangle.
Vector lastPointer{0, 0, 0, 1};
// Counts the toggles made during one release. If it is still 0 at the end, the click or rectangle
// met nothing and the selection is cleared.
int toggleCount = 0;


void toggle(ObjectHeader *e) {
  // Any value other than 1 counts as not selected and becomes 1.
  vlSetSelected(e, e->selected == 1 ? 0 : 1);
  toggleCount++;
  // After a rectangle, picked is the last element toggled, and its id is the one the status line
  // shows.
  vlVelor->picked = e;
}

// The kinds a click toggles in each view kind.
int32_t clickableKinds(int32_t viewKind) {
  // The result is a mask that the release tests against the kind of the picked element. With 0, or
  // a kind outside the mask, the click toggles nothing, and an existing selection is then cleared.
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
  // The flag is read after the toggle, so a click that unselects an element passes nothing on.
  if (e->selected != 1 || vlDefaultDistribution != 0) return;
  switch (vlObjectType(e)) {
    case vlTypePath: {
      Path *path = static_cast<Path *>(e);
      if (d->prototypes.path) d->prototypes.path->colour = path->colour;
      // A path has a single colour, which becomes the outline of the next slab; the slab prototype
      // keeps its fill.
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


// The rectangle's tests.
struct Rectangle {
  // Borrowed: selectInRectangle makes the polygon and frees it once all tests are done.
  Polyline *polygon;
  bool segment(const Vector &a, const Vector &b, bool flat = true) const {
    Line line;
    // A flat test rebuilds both ends from x and y alone and so drops their height. Walls and beams
    // pass false and are tested with the z they have.
    line.point = flat ? vlToolPoint(a.x, a.y) : a;
    Vector end = flat ? vlToolPoint(b.x, b.y) : b;
    // The line is a point and the full way to the other end, not a unit direction: from (1, 2) to
    // (4, 6) it holds (1, 2) and (3, 4).
    kwSubtractVectors(&line.direction, &end, &line.point);
    line.direction.w = 1;
    return kwSegmentCrossesPolygon(polygon, &line) == 1;
  }
  bool point(const Vector &p) const {
    Vector q = vlToolPoint(p.x, p.y);
    return kwPointInPolygon(polygon, &q) == 1;
  }
  // An element without an outline counts as not touched.
  bool outline(const Polyline *p) const { return p && kwPolygonOverlap(polygon, p) != 0; }
};


// The box of a text as a closed polyline.
Polyline *textBox(const Text *t) {
  // The caller owns the polyline returned and has to free it.
  Vector corners[4];
  vlTextBoxCorners(t, corners);
  return vlClosedPolygon(corners, 4, false);
}

// The label pentagon of the space in row i of the criteria chart, counter-clockwise.
Polyline *spaceLabel(int i) {
  const double w = vlDefaultSpaceLabelWidth, L = vlDefaultSpaceLabelLength;
  // With width 2 and length 10, row 1 gives (0, 2), (10, 2), (11, 3), (10, 4) and (0, 4): a box
  // whose right side runs out to a tip half a width further. The caller frees the polyline.
  Vector corners[5] = {vlToolPoint(0, i * w), vlToolPoint(L, i * w), vlToolPoint(L + w / 2, i * w + w / 2), vlToolPoint(L, (i + 1) * w),
                       vlToolPoint(0, (i + 1) * w)};
  return vlClosedPolygon(corners, 5, true);
}

void selectInPlan(Document *d, const Rectangle &r) {
  vlEachItem<Camera>(d->cameras, [&](Camera *c) {
    if (r.segment(c->viewer, c->target)) toggle(c);
  });
  // Cameras, elevations and lights belong to the document and are tested even when there is no
  // current floor; the other kinds are taken from the current floor alone.
  Floor *f = d->currentFloor;
  if (f) {
    vlEachItem<Beam>(f->beams, [&](Beam *b) {
      if (r.segment(b->start, b->end, false)) toggle(b);
    });
    vlEachItem<Column>(f->columns, [&](Column *c) {
      if (r.point(c->position)) toggle(c);
    });
    vlEachItem<Dimension>(f->dimensions, [&](Dimension *m) {
      if (r.segment(m->lineStart, m->lineEnd)) toggle(m);
    });
  }
  vlEachItem<Elevation>(d->elevations, [&](Elevation *e) {
    if (r.segment(e->start, e->end)) toggle(e);
  });
  vlEachItem<Light>(d->lights, [&](Light *l) {
    if (r.point(l->position)) toggle(l);
  });
  if (!f) return;
  vlEachItem<Path>(f->paths, [&](Path *p) {
    if (r.outline(p->polyline)) toggle(p);
  });
  vlEachItem<Raster>(f->rasters, [&](Raster *raster) {
    if (r.outline(raster->rectangle)) toggle(raster);
    Matrix m, inverse;
    // Anchors are stored as image points, while the rectangle lies in the plan, so they are
    // carried back through the inverse of the raster's transform. If that can't be had, the
    // anchors are skipped, but the raster itself has been tested already.
    if (!vlRasterTransform(&m, raster) || !kwInvertMatrix(&inverse, &m)) return;
    vlEachItem<Anchor>(raster->anchors, [&](Anchor *a) {
      Vector p = a->imagePoint;
      kwTransformVector(&p, &inverse);
      if (r.point(p)) toggle(a);
    });
  });
  vlEachItem<Slab>(f->slabs, [&](Slab *s) {
    if (!s->region) return;
    for (ListNode *n = s->region->polylines ? s->region->polylines->first : nullptr; n; n = n->next)
      if (r.outline(static_cast<Polyline *>(n->item))) {
        toggle(s);
        // One touched outline is enough. Without the break, a slab with two touched outlines would
        // be toggled twice and end up as it began.
        break;
      }
  });
  vlEachItem<Sign>(f->signs, [&](Sign *s) {
    if (r.point(s->position)) toggle(s);
  });
  vlEachItem<Text>(f->texts, [&](Text *t) {
    Polyline *box = textBox(t);
    if (box && r.outline(box)) toggle(t);
    kwFreePolyline(box);
  });
  vlEachItem<Wall>(f->walls, [&](Wall *w) {
    if (r.segment(w->start, w->end, false)) toggle(w);
    const double length = kwDistance(&w->start, &w->end);
    // Guards the divisions below. The wall itself has been tested by now, so just its openings are
    // passed over.
    if (length <= 0) return;
    Vector direction;
    kwSubtractVectors(&direction, &w->end, &w->start);
    vlEachItem<Opening>(w->openings, [&](Opening *o) {
      Vector a = w->start, b = w->start;
      // Opening distances run along the wall from its start. On a wall from (0, 0) to (6, 8), of
      // length 10, a distance of 5 gives the point (3, 4).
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
  // Starting both corners at the press point and then growing the box orders them for a drag in
  // any direction: a press at (5, 1) and a last pointer at (2, 4) give (2, 1) and (5, 4).
  box.minimum = d->startPoint;
  box.maximum = d->startPoint;
  kwGrowBounds(&box, &lastPointer);
  const Vector &lo = box.minimum, &hi = box.maximum;
  Vector corners[4];
  // In this view the rectangle spans x and z, so its corners are set up at y 0.
  if (d->viewKind == 2) {
    corners[0] = vlToolPoint(lo.x, 0, lo.z);
    corners[1] = vlToolPoint(hi.x, 0, lo.z);
    corners[2] = vlToolPoint(hi.x, 0, hi.z);
    corners[3] = vlToolPoint(lo.x, 0, hi.z);
  } else {
    corners[0] = vlToolPoint(lo.x, lo.y);
    corners[1] = vlToolPoint(hi.x, lo.y);
    corners[2] = vlToolPoint(hi.x, hi.y);
    corners[3] = vlToolPoint(lo.x, hi.y);
  }
  Polyline *polygon = vlClosedPolygon(corners, 4, false);
  if (!polygon) return;
  Rectangle r{polygon};
  switch (d->viewKind) {
    case 1: selectInPlan(d, r); break;
    case 2:
      vlEachItem<Floor>(d->floors, [&](Floor *f) {
        // A floor is hit when its level lies between the lower and upper edge or exactly on one.
        // With edges at z 2 and 5, levels 3 and 5 are hit and level 6 is not. The extent in x
        // plays no part.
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
      vlEachItem<Task>(d->tasks, [&](Task *t) {
        if (r.segment(t->start, t->end)) toggle(t);
      });
      vlEachItem<Dependency>(d->dependencies, [&](Dependency *dep) {
        Vector a = vlToolPoint(0, 0), b = vlToolPoint(0, 0);
        vlDependencyEndPoints(dep, &a, &b);
        if (r.segment(a, b)) toggle(dep);
      });
      break;
    case 0x200:
      vlEachItem<View>(d->views, [&](View *v) {
        if (r.outline(v->rectangle)) toggle(v);
      });
      break;
    case 0x800000: {
      int i = 0;
      vlEachItem<Space>(d->spaces, [&](Space *s) {
        // The row number goes up for every space, touched or not, since a label's place follows
        // from the position of its space in the list.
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
  kvUtf8ToWide(text, out);
  // Cut before the case is changed, so query and names are shortened alike and compared in the
  // same form.
  if (out.size() > 256) out.resize(256);
  for (wchar_t &c : out) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return out;
}

#ifndef NDEBUG
// Every selected element of the model, whatever the view.
std::unordered_set<void *> selectedElements() {
  std::unordered_set<void *> out;
  List *list = mmNewList(mmCompareAddresses, nullptr);
  if (!list) return out;
  vlCollectSelectedOfTypes(list, -1);
  for (ListNode *n = list->first; n; n = n->next) out.insert(n->item);
  mmFreeList(list);
  return out;
}
#endif

}  // namespace

SelectionChange::SelectionChange() {
#ifndef NDEBUG
  // Debug builds take their own snapshot of the selection, which refresh uses to check that the
  // watch saw all the changes.
  before_ = selectedElements();
#endif
  // Must be open before the first flag changes: the watch supplies the earlier state of the
  // elements that refresh compares with their present one.
  vlOpenSelectionWatch(&watch_);
}

SelectionChange::~SelectionChange() { vlCloseSelectionWatch(&watch_); }

void SelectionChange::refresh(int mask, int flags) const {
  List *changed = mmNewList(mmCompareAddresses, nullptr);
  // Selected before and after, or not selected before and after: unchanged.
  for (const auto &[e, before] : watch_)
    if (changed && (before != 0) != (e->selected != 0) && !mmAppendItem(changed, e)) {
      mmFreeList(changed);  // no memory: the plain refresh
      changed = nullptr;
    }
#ifndef NDEBUG
  if (changed) {
    // Every flag that changed must have been seen: one the watch missed
    // would leave its element's solid in the old colour.
    const std::unordered_set<void *> after = selectedElements();
    std::unordered_set<void *> walked;
    for (const auto *from : {&before_, &after})
      for (void *e : *from)
        if (!(from == &before_ ? after : before_).count(e)) walked.insert(e);
    std::unordered_set<void *> seen;
    for (ListNode *n = changed->first; n; n = n->next) seen.insert(n->item);
    for (void *e : walked)
      if (!seen.count(e)) {
        std::fprintf(stderr, "a selected flag changed unseen by the watch (element %d)\n",
                     static_cast<ObjectHeader *>(e)->id);
        std::abort();
      }
  }
#endif
  vlRefreshElementEdit(changed, mask, flags);
  mmFreeList(changed);
}

int vlSelectTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(61, ""); break;
    case vlPhasePress:
      // Stored at the press too, so that a release without any drag finds it equal to the start
      // point and counts as a click.
      lastPointer = d->pointer;
      kvShowStatus(62, "");
      break;
    case vlPhaseDrag:
      lastPointer = d->pointer;
      kvShowPointerInfo(&d->pointer);
      break;
    case vlPhaseRelease: {
      // Has to exist before the first toggle and until refresh is called, so that the clearing of
      // the selection further down is covered as well.
      const SelectionChange change;
      const bool click = kwCompareVectors(&d->startPoint, &lastPointer) == 0;
      // A click with nothing picked takes the other branch, where the rectangle's four corners
      // coincide.
      if (click && d->picked) {
        if (vlObjectType(d->picked) & clickableKinds(d->viewKind)) {
          // The toggle comes first because pickUpColours acts on the new state of the flag.
          toggle(d->picked);
          if (d->viewKind == 1) pickUpColours(d, d->picked);
        }
      } else {
        selectInRectangle(d);
      }
      int32_t n = vlCountSelection();
      // With three elements selected, a click that toggles nothing unselects them all, and the
      // status then shows [0]. The count is set by hand because it was taken before the clearing.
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
      change.refresh(0x824317, 2);
      // Both statics outlive the call, so they are reset here for the next press; a count left
      // over would keep an empty click from clearing the selection.
      toggleCount = 0;
      lastPointer = vlToolPoint(0, 0);
      break;
    }
    default: break;
  }
  return 0;
}

int vlQuerySelectTool() {
  Document *d = vlVelor;
  if (d->phase != vlPhaseRelease) return 0;
  // A query replaces the selection instead of adding to it, so one that finds nothing leaves
  // nothing selected.
  vlUnselectAll();
  switch (d->currentAction) {
    case 57: {
      const std::wstring query = upperWide(vlDefaultSelectQuery);
      vlEachItem<Group>(d->groups, [&](Group *g) {
        // A record's first attribute is taken as its name, which is why groups without fields are
        // skipped.
        if (!g->fieldNames || !g->fieldNames->count) return;
        vlEachItem<ObjectHeader>(g->records, [&](ObjectHeader *e) {
          if (!e->attributes || !e->attributes->first || !e->attributes->first->item) return;
          const std::wstring name = upperWide(static_cast<const char *>(e->attributes->first->item));
          // A match anywhere in the name is enough, whatever the case: the query "wal" finds
          // "North Wall". An empty query is found in every name.
          if (name.find(query) != std::wstring::npos) vlSetSelected(e, 1);
        });
      });
      break;
    }
    case 58:
    case 59: {
      const double value = vlDefaultSelectValue;
      // Converting a double outside the int32_t range is undefined, so such values, infinities and
      // NaN end the query before the cast. Fractions are cut off: 3.9 looks for 3.
      if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) break;
      const int32_t v = static_cast<int32_t>(value);
      // All floors are searched, not just the current one. A slab matches by its fill; its line
      // colour isn't looked at.
      vlEachItem<Floor>(d->floors, [&](Floor *f) {
        vlEachItem<Sign>(f->signs, [&](Sign *s) {
          if (s->colour == v) vlSetSelected(s, 1);
        });
        vlEachItem<Slab>(f->slabs, [&](Slab *s) {
          if (s->fillColour == v) vlSetSelected(s, 1);
        });
      });
      break;
    }
    case 60: {
      const double value = vlDefaultSelectValue;
      if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) break;
      const int32_t v = static_cast<int32_t>(value);
      vlEachItem<Group>(d->groups, [&](Group *g) {
        vlEachItem<ObjectHeader>(g->records, [&](ObjectHeader *e) {
          // The value is a mask of kinds, so several can be asked for at once by adding their
          // bits. 0 matches no record.
          if (vlObjectType(e) & v) vlSetSelected(e, 1);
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
