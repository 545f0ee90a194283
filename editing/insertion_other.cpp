// The insertion tools of the elements that are not load-bearing structure:
// lamps, signs, texts, dimensions, elevations, cameras and paths in the plan,
// rasters and their anchors, floors in the elevation view, tasks and
// dependencies in the schedule, spaces in the criteria chart and views on the
// presentation page, with the performers of the kinds the script does not
// share (element_edits.cpp holds those of signs, paths, lamps, dimensions,
// floors, elevations and cameras).
#include "editing/insertion_other.h"

#include <algorithm>
#include <cmath>

#include "app/bridge.h"
#include "editing/tool_support.h"
#include "editing/action.h"
#include "editing/transaction.h"
#include "model/dependency.h"
#include "engineering/layout.h"
#include "model/task.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/vector.h"
#include "model/anchor.h"
#include "model/camera.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/light.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/sign.h"
#include "model/solid_cache.h"
#include "model/space.h"
#include "model/text.h"
#include "model/transaction.h"
#include "model/view.h"

namespace {

// The element a tool is drawing, kept with its id so that an element freed
// behind the tool's back (its transaction dropped) is noticed.
struct Slot {
  // Compared by address and not read through until the id has been looked up, so a stale value
  // here does no harm.
  ObjectHeader *element = nullptr;
  // -1 goes with an empty slot; get() tests the pointer first, so the id is looked up just for a
  // slot that holds something.
  int32_t id = -1;

  // Looks the id up again at each call and empties the slot when the id no longer leads to the
  // same address. The tools therefore ask get() in every phase instead of keeping the pointer from
  // the press to the release.
  ObjectHeader *get() {
    if (element && vlObjectById(id) != element) *this = Slot();
    return element;
  }
  void hold(ObjectHeader *e) {
    element = e;
    id = e ? e->id : -1;
  }
  void forget() { *this = Slot(); }
};


// Wraps the new element (and the item current at the press, for the kinds
// that have one) in a transaction of the tool's type, pushes and applies it.
// On failure the element is freed and 0 returned.
int commit(int32_t type, ObjectHeader *element, void (*release)(void *), void *previous = nullptr,
           bool withPrevious = false) {
  // The transaction is filled completely before it is applied, because the performer reads the
  // element from item 0 of `objects` and the former current item from item 0 of `values`. With
  // `withPrevious` set a null `previous` is appended too, so the performers test that item before
  // using it.
  Transaction *t = vlNewTransaction();
  if (!t || !mmAppendItem(t->objects, element) || (withPrevious && !mmAppendItem(t->values, previous))) {
    if (t) {
      while (t->objects->count) mmRemoveLast(t->objects);
      // `objects` was emptied first because an undone transaction owns its elements and would free
      // them along with itself; the release below is then the one that frees the element.
      vlFreeTransaction(t);
    }
    release(element);
    return 0;
  }
  t->type = type;
  // The callers put the element in their slot just when this returns nonzero.
  return vlCommitTransaction(t);
}

// Shared performer for kinds that need no more than linking and unlinking. `text` is the status
// number for done and `text + 1` the one for undone: 368 gives 368 after an insertion and 369
// after its undo. A failed link puts the done flag back to 0 and returns before any status or
// refresh, so the views go on showing the unchanged document.
template <class T>
void performLink(Transaction *t, int (*link)(T *), void (*unlink)(T *), int text, int mask, int flags) {
  T *element = static_cast<T *>(mmNthItem(t->objects, 0));
  if (!element) return;
  if (t->done) {
    if (!link(element)) {
      t->done = 0;
      return;
    }
  } else {
    unlink(element);
  }
  kvShowStatus(t->done ? text : text + 1, "");
  kvRefreshViews(mask, flags);
}

// The common press of the tools that commit at once: in the tool's view kind
// and while not connected, the copy is placed by `place` and committed.
template <class T>
void pressAndCommit(Slot &slot, int32_t viewKind, int32_t type, T *(*copy)(const T *), const T *prototype,
                    void (*release)(void *), void (*place)(T *), int failure, void *previous = nullptr,
                    bool withPrevious = false) {
  Document *d = vlVelor;
  // Forgetting the former element first means that a press refused below leaves the slot empty,
  // which is what the failure test at the end looks at.
  slot.forget();
  if (d->viewKind == viewKind && !d->connected && prototype) {
    T *e = copy(prototype);
    if (e) {
      // The element gets its place before the commit, since the commit already links it and
      // refreshes the views. `place` is a plain function pointer, so the lambdas passed in capture
      // nothing and read the start point from vlVelor.
      place(e);
      if (commit(type, e, release, previous, withPrevious)) slot.hold(e);
    }
  }
  // A `failure` of 0 keeps a refused press silent.
  if (!slot.get() && failure) kvShowStatus(failure, "");
}

// The rectangle of a raster or view between two corners, ordered (min x,
// max y), (min x, min y), (max x, min y), (max x, max y).
void setCorners(Polyline *rectangle, const Vector &a, const Vector &b) {
  // The order of the corners does not depend on the direction of the drag. For a = (5, 1) and b =
  // (2, 4) the minima are 2 and 1 and the maxima 5 and 4, which gives (2, 4), (2, 1), (5, 1), (5,
  // 4). A rectangle with fewer than four points gets as many corners as it has points.
  if (!rectangle) return;
  const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  const Vector corners[4] = {vlToolPoint(x0, y1), vlToolPoint(x0, y0), vlToolPoint(x1, y0), vlToolPoint(x1, y1)};
  int i = 0;
  for (ListNode *n = rectangle->coordinates->first; n && i < 4; n = n->next, i++)
    static_cast<Coordinate *>(n->item)->position = corners[i];
}

// A pointer corrected to the proportions height / width of an image.
Vector proportioned(const Document *d, const Vector &drag, double ratio) {
  // The pointer's x is kept and y is worked out from it. While drag.x has the sign of the
  // horizontal distance, sx times that distance is its absolute value, and sy picks up or down.
  // Start (10, 10), pointer (14, 7), drag (4, -3) and ratio 0.5 give y = 10 - 4 * 0.5 = 8, so the
  // point is (14, 8). A drag component of 0 counts as negative.
  Vector p = d->pointer;
  const double sx = drag.x > 0 ? 1 : -1, sy = drag.y > 0 ? 1 : -1;
  p.y = d->startPoint.y + sy * sx * (p.x - d->startPoint.x) * ratio;
  return p;
}

// Four corners at one point on an element's rectangle (made when missing).
bool fourCorners(Polyline **rectangle, const Vector &p) {
  // The rectangle is made through the caller's pointer, so after a failure halfway it already
  // hangs on the element and the caller has just the element to free.
  if (!*rectangle) {
    *rectangle = kwNewPolyline();
    if (!*rectangle) return false;
    (*rectangle)->open = 0;
  }
  // Fills up to four points, so a copied rectangle that already has them is simply moved by the
  // loop below.
  while ((*rectangle)->coordinates->count < 4)
    if (!kwAppendPolylinePoint(*rectangle, &p)) return false;
  for (ListNode *n = (*rectangle)->coordinates->first; n; n = n->next)
    static_cast<Coordinate *>(n->item)->position = p;
  return true;
}

// Comparing the first two corners is enough after setCorners: they are (x0, y1) and (x0, y0) and
// differ by the height. With a ratio above 0 the height is zero just when the width is. Fewer than
// two points count as no size.
bool cornersDiffer(const Polyline *rectangle) {
  if (!rectangle || rectangle->coordinates->count < 2) return false;
  return kwCompareCoordinates(rectangle->coordinates->first->item, rectangle->coordinates->first->next->item) != 0;
}

// Takes back the insertion just committed of an element that came out with
// no size, and drops it from the history (it can never be redone).
void dropLastInsertion(ObjectHeader *element) {
  // Goes on just when the latest done transaction is the insertion of this very element, so that
  // no other edit can be undone by mistake. The element is freed here, so the caller must have
  // emptied its slot before and must not use the pointer afterwards.
  Transaction *last = vlLastDoneTransaction();
  if (!last || mmNthItem(last->objects, 0) != element) return;
  if (!vlUndo()) return;
  List *list = vlVelor->transactions;
  // After the undo the transaction is still in the history. It is removed just when it is the last
  // entry, because mmRemoveLast takes nothing else.
  if (list->last && list->last->item == last) {
    vlFreeTransaction(last);  // undone: frees the element
    mmRemoveLast(list);
  }
}

// One slot for each tool, filled at the press and emptied at the release, so that the phases,
// which arrive as separate calls, find the same element.
Slot lightSlot, signSlot, textSlot, dimensionSlot, elevationSlot, cameraSlot, pathSlot, rasterSlot, anchorSlot,
    floorSlot, taskSlot, spaceSlot, viewSlot;
// The end point of the path being drawn. It points into the path's own polyline, so it is used
// just after pathSlot.get() has confirmed that the path still exists.
Coordinate *pathMoving = nullptr;
// The type of the element under the pointer at the last hover, -1 for none. The press tests this
// remembered type, not what is picked at that moment.
int32_t pathHoverType = 0x800000;
// The corner up to which the view tool drew its last rubber band.
Vector viewCorner = vlToolPoint(0, 0);

// The dependency under construction lives only in the tool until release.
Dependency *dependency = nullptr;
// 1 when the press was nearer to the end of the predecessor, 0 when nearer to its start, -1 while
// nothing is being linked.
int fromTheEnd = -1;
// The point shown as pointer information while linking: an end of the task under the pointer, or
// the pointer itself over empty ground. Over the predecessor it keeps its last value.
Vector linkEnd = vlToolPoint(0, 0);

}  // namespace

// ---- Point tools -------------------------------------------------------------------------

int vlLightTool() {
  // The lamp is complete at the press: the later phases show texts and pointer information and let
  // go of the slot.
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(398, ""); break;
    case vlPhasePress:
      pressAndCommit<Light>(lightSlot, 1, 15, vlCopyLight, d->prototypes.light, vlFreeLight,
                            [](Light *l) {
                              // Just x and y are set, so the lamp keeps the height that came with
                              // the copy of the prototype.
                              l->position.x = vlVelor->startPoint.x;
                              l->position.y = vlVelor->startPoint.y;
                            },
                            402);
      break;
    case vlPhaseDrag:
      if (lightSlot.get() && d->viewKind == 1) {
        kvShowStatus(399, "");
        kvShowPointerInfo(&d->pointer);
      }
      break;
    case vlPhaseRelease: lightSlot.forget(); break;
  }
  return 0;
}

int vlSignTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(295, ""); break;
    case vlPhasePress:
      pressAndCommit<Sign>(signSlot, 1, 22, vlCopySign, d->prototypes.sign, vlFreeSign,
                           [](Sign *s) {
                             // As with the lamp, z stays as it came with the copy.
                             s->position.x = vlVelor->startPoint.x;
                             s->position.y = vlVelor->startPoint.y;
                           },
                           299);
      break;
    case vlPhaseDrag:
      if (signSlot.get()) {
        kvShowStatus(296, "");
        kvShowPointerInfo(&d->pointer);
      }
      break;
    case vlPhaseRelease: signSlot.forget(); break;
  }
  return 0;
}

int vlTextTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(366, ""); break;
    case vlPhasePress:
      // Outside the plan the failure number is 0, so a press there is refused without a text; 370
      // is shown just when the press fails in the plan.
      pressAndCommit<Text>(textSlot, 1, 26, vlCopyText, d->prototypes.text, vlFreeText,
                           [](Text *t) {
                             t->position.x = vlVelor->startPoint.x;
                             t->position.y = vlVelor->startPoint.y;
                           },
                           d->viewKind == 1 ? 370 : 0);
      break;
    case vlPhaseDrag:
      if (Text *t = static_cast<Text *>(static_cast<void *>(textSlot.get())); t && d->viewKind == 1) {
        // The text is already linked in the document, so writing its position moves it directly,
        // without a further transaction.
        t->position = d->pointer;
        kvShowStatus(367, "");
        kvShowPointerInfo(&d->pointer);
      }
      break;
    case vlPhaseRelease: textSlot.forget(); break;
  }
  return 0;
}

// Shows 368 when done and 369 when undone.
void vlPerformTextInsertion(Transaction *t) { performLink<Text>(t, vlLinkText, vlUnlinkText, 368, 0x201, 1); }

// ---- Two-point tools ---------------------------------------------------------------------

int vlDimensionTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(285, ""); break;
    case vlPhasePress:
      pressAndCommit<Dimension>(dimensionSlot, 1, 10, vlCopyDimension, d->prototypes.dimension, vlFreeDimension,
                                [](Dimension *m) {
                                  const Vector s = vlVelor->startPoint;
                                  // Both ends start at the press point, with the offset of the
                                  // prototype; the drag then pulls the second end away.
                                  vlPlaceDimension(m, &s, &s, vlVelor->prototypes.dimension->offset);
                                },
                                290);
      break;
    case vlPhaseDrag:
      if (Dimension *m = static_cast<Dimension *>(static_cast<void *>(dimensionSlot.get())); m && d->viewKind == 1) {
        const Vector s = d->startPoint, e = d->pointer;
        // Placing it anew from both ends at each drag, with the dimension's own offset, keeps the
        // values that depend on its ends in step with them.
        vlPlaceDimension(m, &s, &e, m->offset);
        kvShowStatus(286, "");
        kvShowPointerInfo(&m->end);
      }
      break;
    case vlPhaseRelease:
      if (Dimension *m = static_cast<Dimension *>(static_cast<void *>(dimensionSlot.get()))) {
        // The release just reports the outcome. The dimension was committed at the press, and one
        // whose ends coincide shows 289 but stays in the document.
        kvShowStatus(kwCompareVectors(&m->start, &m->end) ? 287 : 289, "");
        dimensionSlot.forget();
      }
      break;
  }
  return 0;
}

int vlElevationTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(430, ""); break;
    case vlPhasePress:
      // The elevation current before the press is recorded in the transaction's `values`, where
      // undoing can find it.
      pressAndCommit<Elevation>(elevationSlot, 1, 12, vlCopyElevation, d->prototypes.elevation, vlFreeElevation,
                                [](Elevation *e) {
                                  e->start = vlToolPoint(vlVelor->startPoint.x, vlVelor->startPoint.y);
                                  e->end = e->start;
                                },
                                435, d->currentElevation, true);
      break;
    case vlPhaseDrag:
      if (Elevation *e = static_cast<Elevation *>(static_cast<void *>(elevationSlot.get()))) {
        e->end = vlToolPoint(d->pointer.x, d->pointer.y);
        kvShowStatus(431, "");
        kvShowPointerInfo(&e->end);
      }
      break;
    case vlPhaseRelease:
      if (Elevation *e = static_cast<Elevation *>(static_cast<void *>(elevationSlot.get()))) {
        if (!kwCompareVectors(&e->start, &e->end)) kvShowStatus(434, "");
        // The drag changed the end without refreshing the views, so the final line is brought to
        // them here.
        kvRefreshViews(0x1, 1);
        elevationSlot.forget();
      }
      break;
  }
  return 0;
}

int vlCameraTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(407, ""); break;
    case vlPhasePress: {
      // A camera whose viewer and target coincide has no line of sight: it is
      // placed once the drag has moved the target away from the viewer.
      cameraSlot.forget();
      Camera *prototype = d->prototypes.camera;
      if (d->viewKind == 1 && !d->connected && prototype) {
        Camera *c = vlCopyCamera(prototype);
        if (c) {
          // Viewer and target share x and y at the press but take their heights from the
          // prototype, so a plan click, which gives just x and y, still yields the usual eye and
          // target levels.
          c->viewer = vlToolPoint(d->startPoint.x, d->startPoint.y, prototype->viewer.z);
          c->target = vlToolPoint(d->startPoint.x, d->startPoint.y, prototype->target.z);
          vlPlaceCamera(c, &c->viewer, &c->target);
          if (commit(7, c, vlFreeCamera, d->currentCamera, true)) cameraSlot.hold(c);
        }
      }
      if (!cameraSlot.get()) kvShowStatus(412, "");
      break;
    }
    case vlPhaseDrag:
      if (Camera *c = static_cast<Camera *>(static_cast<void *>(cameraSlot.get())); c && d->viewKind == 1) {
        const Vector viewer = c->viewer, target = vlToolPoint(d->pointer.x, d->pointer.y, c->target.z);
        // When the placing fails, as it does while both points coincide, the target is stored all
        // the same: the next drag and the comparison at the release then work with the point last
        // pointed at.
        if (!vlPlaceCamera(c, &viewer, &target)) c->target = target;
        kvShowStatus(408, "");
        kvShowPointerInfo(&c->target);
      }
      break;
    case vlPhaseRelease:
      if (Camera *c = static_cast<Camera *>(static_cast<void *>(cameraSlot.get()))) {
        // Coinciding points give 411; the camera itself stays, since it was committed at the
        // press.
        kvShowStatus(kwCompareVectors(&c->viewer, &c->target) ? 409 : 411, "");
        cameraSlot.forget();
      }
      break;
  }
  return 0;
}

int vlPathTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover:
      // Remembered for the press below, which must tell a start on free ground from a press on an
      // existing path.
      pathHoverType = d->picked ? vlObjectType(d->picked) : -1;
      if (pathHoverType == vlTypePath && (d->hitKind == 2 || d->hitKind == 3)) {
        // Over such a part of a path the pointer is handed to action 28; 19 is this tool's own
        // number, kept as the action to return to.
        d->returnAction = 19;
        d->currentAction = 28;
      } else {
        kvShowStatus(208, "");
      }
      break;
    case vlPhasePress:
      pathSlot.forget();
      pathMoving = nullptr;
      // A press that hits an existing path makes no new one. Like a press in another view or while
      // connected, it ends in text 212.
      if (d->viewKind == 1 && !(pathHoverType == vlTypePath && d->hitKind != 0) && !d->connected &&
          d->prototypes.path) {
        Path *p = vlCopyPath(d->prototypes.path);
        // Two points are appended at the same place: the first stays where the press was and the
        // second is the one the drag moves.
        if (p && p->polyline && kwAppendPolylinePoint(p->polyline, &d->startPoint) &&
            kwAppendPolylinePoint(p->polyline, &d->startPoint)) {
          Coordinate *moving = static_cast<Coordinate *>(p->polyline->coordinates->last->item);
          // pathMoving is set just after a successful commit, because a failed one frees the path
          // and its points with it.
          if (commit(19, p, vlFreePath)) {
            pathSlot.hold(p);
            pathMoving = moving;
          }
        } else {
          vlFreePath(p);
        }
      }
      if (!pathSlot.get()) kvShowStatus(212, "");
      break;
    case vlPhaseDrag:
      if (pathSlot.get() && d->viewKind == 1 && pathMoving) {
        pathMoving->position = d->pointer;
        kvShowStatus(209, "");
        kvShowPointerInfo(&pathMoving->position);
      }
      break;
    case vlPhaseRelease:
      if (pathSlot.get()) {
        // A path makes no building solid: the regeneration the refresh asks
        // for is followed as an edit of the path alone, which makes none again.
        List *drawn = mmNewList(nullptr, nullptr);
        // The list just borrows the path, which by now belongs to the document. It names the
        // element whose edit the refresh below is counted as.
        if (drawn && mmAppendItem(drawn, pathSlot.get())) vlBeginElementEdit(drawn);
        kvRefreshViews(0x4707, 2);
        // `count` is nonzero just when the append above succeeded and the edit was begun, so each
        // end matches a beginning. When memory ran out the refresh simply runs without the
        // bracket.
        if (drawn && drawn->count) vlEndElementEdit();
        mmFreeList(drawn);
        kvShowStatus(210, "");
        pathHoverType = 0x800000;
        pathSlot.forget();
        pathMoving = nullptr;
      }
      break;
  }
  return 0;
}

// ---- Image tools --------------------------------------------------------------------------

int vlRasterTool() {
  Document *d = vlVelor;
  Raster *prototype = d->prototypes.raster;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(378, ""); break;
    case vlPhasePress:
      rasterSlot.forget();
      // An image must be more than one unit wide and high, which also keeps the height / width
      // ratio of the drag above zero.
      if (d->viewKind == 1 && !d->connected && prototype && prototype->width > 1 && prototype->height > 1) {
        Raster *r = vlCopyRaster(prototype);
        // The four corners coincide at the press point, so the raster has no extent until the
        // first drag.
        if (r && fourCorners(&r->rectangle, d->startPoint)) {
          if (commit(21, r, vlFreeRaster)) rasterSlot.hold(r);
        } else {
          vlFreeRaster(r);
        }
      }
      if (!rasterSlot.get()) kvShowStatus(383, "");
      break;
    case vlPhaseDrag:
      if (Raster *r = static_cast<Raster *>(static_cast<void *>(rasterSlot.get())); r && d->viewKind == 1) {
        // An image 400 wide and 200 high has the ratio 0.5: dragging 10 to the right and upwards
        // makes a rectangle 10 wide and 5 high.
        const double ratio = r->width > 0 ? static_cast<double>(r->height) / r->width : 1;
        const Vector p = proportioned(d, d->drag, ratio);
        kvDrawRubberBand(&d->startPoint, &p);
        setCorners(r->rectangle, d->startPoint, p);
        kvShowStatus(379, "");
        kvShowPointerInfo(&p);
      }
      break;
    case vlPhaseRelease:
      if (Raster *r = static_cast<Raster *>(static_cast<void *>(rasterSlot.get()))) {
        // A raster of no size is taken out again: its placement could not be
        // inverted.
        if (cornersDiffer(r->rectangle)) {
          kvShowStatus(380, "");
        } else {
          // The slot is emptied before the raster is freed by the next call; from there on `r`
          // must not be used.
          rasterSlot.forget();
          dropLastInsertion(r);
          kvShowStatus(382, "");
        }
        kvRefreshViews(0x205, 1);
        rasterSlot.forget();
      }
      break;
  }
  return 0;
}

// Does not go through performLink because the raster must also be placed anew between the status
// text and the refresh.
void vlPerformRasterInsertion(Transaction *t) {
  Raster *r = static_cast<Raster *>(mmNthItem(t->objects, 0));
  if (!r) return;
  if (t->done) {
    if (!vlLinkRaster(r)) {
      t->done = 0;
      return;
    }
  } else {
    vlUnlinkRaster(r);
  }
  kvShowStatus(t->done ? 380 : 381, "");
  // Runs after an undo too: the raster is then out of the document but still owned by the
  // transaction, so the pointer is valid.
  kvPlaceRaster(r);
  kvRefreshViews(0x205, 1);
}

int vlAnchorTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(386, ""); break;
    case vlPhasePress: {
      anchorSlot.forget();
      // The anchor belongs to the raster under the pointer, so a press on anything else ends in
      // text 390.
      Raster *raster = vlObjectType(d->picked) == vlTypeRaster ? static_cast<Raster *>(static_cast<void *>(d->picked))
                                                                 : nullptr;
      Matrix m;
      if (raster && !d->connected && d->prototypes.anchor && vlRasterTransform(&m, raster)) {
        Anchor *a = vlCopyAnchor(d->prototypes.anchor);
        if (a) {
          // Must be set before the commit, since the performer places this raster anew as soon as
          // the anchor is linked.
          a->raster = raster;
          Vector p = d->startPoint;
          // Takes the press point from the plan into the raster's image, so the anchor marks a
          // spot of the picture and not of the plan.
          kwTransformVector(&p, &m);
          a->imagePoint.x = p.x;
          a->imagePoint.y = p.y;
          if (commit(5, a, vlFreeAnchor)) anchorSlot.hold(a);
        }
      }
      if (!anchorSlot.get()) kvShowStatus(390, "");
      break;
    }
    case vlPhaseDrag:
      if (anchorSlot.get()) {
        kvShowStatus(387, "");
        kvShowPointerInfo(&d->pointer);
      }
      break;
    case vlPhaseRelease:
      if (anchorSlot.get()) kvShowStatus(388, "");
      anchorSlot.forget();
      break;
  }
  return 0;
}

void vlPerformAnchorInsertion(Transaction *t) {
  Anchor *a = static_cast<Anchor *>(mmNthItem(t->objects, 0));
  if (!a) return;
  if (t->done) {
    if (!vlLinkAnchor(a)) {
      t->done = 0;
      return;
    }
  } else {
    vlUnlinkAnchor(a);
  }
  kvShowStatus(t->done ? 388 : 389, "");
  // Linking or unlinking an anchor can change how its raster lies in the plan, so the raster is
  // placed anew in both directions.
  if (a->raster) kvPlaceRaster(a->raster);
  kvRefreshViews(0x1, 1);
}

// ---- Tools of the other views -------------------------------------------------------------

int vlFloorTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(419, ""); break;
    case vlPhasePress:
      // In the elevation view the height comes from the z of the start point. The floor current at
      // the press is recorded for the undo.
      pressAndCommit<Floor>(floorSlot, 2, 13, vlCopyFloor, d->prototypes.floor, vlFreeFloor,
                            [](Floor *f) { f->level = vlVelor->startPoint.z; }, 423, d->currentFloor, true);
      break;
    case vlPhaseDrag:
      if (Floor *f = static_cast<Floor *>(static_cast<void *>(floorSlot.get())); f && d->viewKind == 2) {
        // The floor list stays sorted by level: the floor moves to its place
        // by exchanging items with its neighbours (nothing to allocate).
        if (std::isfinite(d->pointer.z)) {
          f->level = d->pointer.z;
          ListNode *node = d->floors->first;
          while (node && node->item != f) node = node->next;
          // The new level can break the order on one side at most, so just one of the two loops
          // does any work. Dragging the middle floor of 0, 3, 6 to 7 skips this loop and exchanges
          // once in the next, giving 0, 6, 7. Equal levels are not exchanged. The nodes stay where
          // they are and just their items change, so a node kept from before may now hold another
          // floor.
          while (node && node->previous && static_cast<Floor *>(node->previous->item)->level > f->level) {
            std::swap(node->item, node->previous->item);
            node = node->previous;
          }
          while (node && node->next && static_cast<Floor *>(node->next->item)->level < f->level) {
            std::swap(node->item, node->next->item);
            node = node->next;
          }
        }
        kvShowStatus(420, "");
        kvShowPointerInfo(&d->pointer);
      }
      break;
    case vlPhaseRelease: floorSlot.forget(); break;
  }
  return 0;
}

int vlTaskTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(332, ""); break;
    case vlPhasePress:
      pressAndCommit<Task>(taskSlot, 0x10, 25, vlCopyTask, d->prototypes.task, vlFreeTask,
                           [](Task *t) {
                             // The task begins with no length; the drag moves just the x of its
                             // end, so it stays on its row.
                             t->start = vlToolPoint(vlVelor->startPoint.x, vlVelor->startPoint.y);
                             t->end = t->start;
                           },
                           337, d->currentTask, true);
      break;
    case vlPhaseDrag:
      if (Task *t = static_cast<Task *>(static_cast<void *>(taskSlot.get())); t && d->viewKind == 0x10) {
        // The end is held at or after the start: with the start at 5, a pointer at 3 gives 5 and a
        // pointer at 9 gives 9.
        t->end.x = std::max(d->pointer.x, t->start.x);
        kvShowStatus(333, "");
        kvShowPointerInfo(&t->end);
      }
      break;
    case vlPhaseRelease:
      if (Task *t = static_cast<Task *>(static_cast<void *>(taskSlot.get()))) {
        if (t->start.x > t->end.x) std::swap(t->start.x, t->end.x);
        // A task without length shows 336 but remains, as it was committed at the press.
        kvShowStatus(kwCompareVectors(&t->start, &t->end) ? 334 : 336, "");
        kvRefreshViews(0x10, 1);
        taskSlot.forget();
      }
      break;
  }
  return 0;
}

void vlPerformTaskInsertion(Transaction *t) {
  Document *d = vlVelor;
  Task *task = static_cast<Task *>(mmNthItem(t->objects, 0));
  if (!task) return;
  if (t->done) {
    if (!vlLinkTask(task)) {
      t->done = 0;
      return;
    }
  } else {
    vlUnlinkTask(task);
    Task *previous = static_cast<Task *>(mmNthItem(t->values, 0));
    // The current task goes back to the one recorded at the press, but just when the task taken
    // out is still the current one; a choice made since then is kept.
    if (d->currentTask == task && previous) vlSetCurrentTask(previous);
  }
  // Sorted after linking and unlinking alike, before the views are refreshed from the list.
  vlSortTasks();
  kvShowStatus(t->done ? 334 : 335, "");
  kvUpdateParameters();
  kvRefreshViews(0x10, 1);
}

// Unlike the task tool, this one commits at the release: a dependency needs two tasks, and the
// second is known just when the pointer is let go. Until then the object belongs to the tool,
// which must free it on each path that does not commit.
int vlDependencyTool() {
  Document *d = vlVelor;
  Task *picked = vlObjectType(d->picked) == vlTypeTask ? static_cast<Task *>(static_cast<void *>(d->picked)) : nullptr;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(356, ""); break;
    case vlPhasePress:
      if (dependency) vlFreeDependency(dependency);  // a lost release
      dependency = nullptr;
      if (picked && d->prototypes.dependency) {
        dependency = vlCopyDependency(d->prototypes.dependency);
        if (dependency) {
          dependency->predecessor = picked;
          dependency->successor = nullptr;
          // The nearer end of the pressed task decides from where the link leaves; equal distances
          // count as the end.
          fromTheEnd = kwDistance(&d->pointer, &picked->end) <= kwDistance(&d->pointer, &picked->start) ? 1 : 0;
          kvShowStatus(357, "");
        } else {
          kvShowStatus(363, "");
        }
      } else {
        kvShowStatus(361, "");
      }
      break;
    case vlPhaseDrag:
      if (!dependency) break;
      if (!picked) {
        dependency->successor = nullptr;
        linkEnd = d->pointer;
        kvShowStatus(361, "");
      } else if (picked == dependency->predecessor) {
        // Back over its own task the link has no successor, so letting go here discards it instead
        // of tying a task to itself.
        dependency->successor = nullptr;
        kvShowStatus(360, "");
      } else {
        dependency->successor = picked;
        // The kind combines both ends: 2 when the link leaves from the predecessor's end, plus 1
        // when it arrives at the successor's end. From the end to a start is 2 + 0 = 2, from a
        // start to an end 0 + 1 = 1. Equal distances count as the end, as at the press.
        if (kwDistance(&d->pointer, &picked->start) < kwDistance(&d->pointer, &picked->end)) {
          linkEnd = picked->start;
          dependency->kind = fromTheEnd == 1 ? 2 : 0;
        } else {
          linkEnd = picked->end;
          dependency->kind = fromTheEnd == 1 ? 3 : 1;
        }
        kvShowStatus(357, "");
      }
      kvShowPointerInfo(&linkEnd);
      break;
    case vlPhaseRelease:
      if (dependency && dependency->predecessor && dependency->successor) {
        if (!d->connected) {
          // The result is not needed: on success the dependency passes to the transaction and the
          // document, and on failure commit frees it. Either way the tool must drop its pointer
          // below.
          commit(9, dependency, vlFreeDependency);
        } else {
          vlFreeDependency(dependency);  // never committed while connected
        }
        dependency = nullptr;
        fromTheEnd = -1;
        linkEnd = vlToolPoint(0, 0);
        break;
      }
      if (dependency) {
        // Let go without a second task: the unfinished dependency was in no list, so freeing it is
        // all there is to take back.
        vlFreeDependency(dependency);
        dependency = nullptr;
        kvShowStatus(363, "");
      }
      fromTheEnd = -1;
      linkEnd = vlToolPoint(0, 0);
      kvRefreshViews(0x10, 1);
      break;
  }
  return 0;
}

// Shows 358 when done and 359 when undone.
void vlPerformDependencyInsertion(Transaction *t) {
  performLink<Dependency>(t, vlLinkDependency, vlUnlinkDependency, 358, 0x10, 1);
}

int vlSpaceTool() {
  Document *d = vlVelor;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(319, ""); break;
    case vlPhasePress: {
      spaceSlot.forget();
      if (d->viewKind == 0x800000 && !d->connected && d->prototypes.space) {
        Space *s = vlCopySpace(d->prototypes.space);
        bool ok = s != nullptr;
        // One "unknown" relation with every space already there.
        for (uint32_t i = 0; ok && i < d->spaces->count; i++) {
          int32_t *relation = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
          ok = relation && mmAppendItem(s->relations, relation);
          if (relation) {
            *relation = 0;
            // A relation that did not get into the list has no other owner and is released here;
            // those already in it are left to the space.
            if (!ok) mmRelease(relation);
          }
        }
        if (ok) {
          if (commit(24, s, vlFreeSpace, d->currentSpace, true)) spaceSlot.hold(s);
        } else if (s) {
          vlFreeSpace(s);
        }
      }
      if (!spaceSlot.get()) kvShowStatus(323, "");
      break;
    }
    case vlPhaseDrag:
      if (spaceSlot.get() && d->viewKind == 0x800000) kvShowStatus(320, "");
      break;
    case vlPhaseRelease:
      if (spaceSlot.get()) {
        kvRefreshViews(0x800000, 1);
        spaceSlot.forget();
      }
      break;
  }
  return 0;
}

// Here both directions can fail: a refused link puts the done flag back to 0 and a refused unlink
// puts it back to 1, so the flag keeps telling whether the space is in the document.
void vlPerformSpaceInsertion(Transaction *t) {
  Document *d = vlVelor;
  Space *s = static_cast<Space *>(mmNthItem(t->objects, 0));
  if (!s) return;
  if (t->done) {
    if (!vlLinkSpace(s)) {
      t->done = 0;
      return;
    }
  } else {
    if (!vlUnlinkSpace(s)) {
      t->done = 1;
      return;
    }
    Space *previous = static_cast<Space *>(mmNthItem(t->values, 0));
    // As with tasks, the recorded space becomes current again just when the one taken out was
    // current.
    if (d->currentSpace == s && previous) vlSetCurrentSpace(previous);
  }
  kvShowStatus(t->done ? 321 : 322, "");
  kvUpdateParameters();
  kvRefreshViews(0x800001, 1);
}

int vlViewTool() {
  Document *d = vlVelor;
  View *prototype = d->prototypes.view;
  switch (d->phase) {
    case vlPhaseHover: kvShowStatus(438, ""); break;
    case vlPhasePress: {
      viewSlot.forget();
      if (prototype) {
        const int32_t kind = d->viewKind;
        // The view kind is set to the plan for the one call, so that the size asked for is that of
        // the plan and not of the presentation page. It must be put back before the test below,
        // which depends on the real kind.
        d->viewKind = 1;
        kvGetViewSize(&prototype->width, &prototype->height);
        d->viewKind = kind;
      }
      if (d->viewKind == 0x200 && prototype && prototype->width > 1 && prototype->height > 1) {
        View *v = vlCopyView(prototype);
        if (!v) {
          kvShowStatus(443, "");
        } else if (!fourCorners(&v->rectangle, d->startPoint)) {
          vlFreeView(v);
        } else {
          // The view keeps a copy of the plan transform of this moment, so moving about in the
          // plan later does not alter what it recorded.
          v->matrix = d->viewTransforms[vlPlanTransform][0];
          viewCorner = d->startPoint;
          // The view is held without being committed; it stays the tool's own until the release.
          // The slot works all the same because it looks up the id, not the transaction.
          viewSlot.hold(v);
          kvShowStatus(439, "");
        }
      }
      if (!viewSlot.get()) kvShowStatus(443, "");
      break;
    }
    case vlPhaseDrag:
      if (View *v = static_cast<View *>(static_cast<void *>(viewSlot.get())); v && d->viewKind == 0x200) {
        // The band to the former corner is drawn first and then the one to the new corner, which
        // is why viewCorner is updated after both.
        kvDrawRubberBand(&d->startPoint, &viewCorner);
        const double ratio = v->width > 0 ? static_cast<double>(v->height) / v->width : 1;
        const Vector p = proportioned(d, d->drag, ratio);
        kvDrawRubberBand(&d->startPoint, &p);
        setCorners(v->rectangle, d->startPoint, p);
        viewCorner = p;
        kvShowPointerInfo(&p);
      }
      break;
    case vlPhaseRelease:
      if (View *v = static_cast<View *>(static_cast<void *>(viewSlot.get()))) {
        // Emptied before either branch, since the view then passes to the transaction or is freed.
        viewSlot.forget();
        // A view of no size is not committed: its transform could not be
        // inverted.
        if (cornersDiffer(v->rectangle))
          commit(29, v, vlFreeView);
        else {
          vlFreeView(v);
          kvShowStatus(442, "");
        }
        kvDrawSnapMarker(&d->markerPoint, 4);
      }
      break;
  }
  return 0;
}

// Shows 440 when done and 441 when undone.
void vlPerformViewInsertion(Transaction *t) { performLink<View>(t, vlLinkView, vlUnlinkView, 440, 0x200, 1); }

// The cases are the same numbers the tools use as transaction types. Views and dependencies have
// no case, because they are not committed before their release. Outside the press and the drag the
// answer is null, whatever a slot may still hold.
ObjectHeader *vlOtherElementUnderConstruction() {
  Document *d = vlVelor;
  if (!d || (d->phase != vlPhasePress && d->phase != vlPhaseDrag)) return nullptr;
  switch (d->currentAction) {
    case 15: return lightSlot.get();
    case 22: return signSlot.get();
    case 26: return textSlot.get();
    case 10: return dimensionSlot.get();
    case 12: return elevationSlot.get();
    case 7: return cameraSlot.get();
    case 19: return pathSlot.get();
    case 21: return rasterSlot.get();
    case 5: return anchorSlot.get();
    case 13: return floorSlot.get();
    case 25: return taskSlot.get();
    case 24: return spaceSlot.get();
    default: return nullptr;
  }
}

// ---- Optimisation --------------------------------------------------------------------------

int vlOptimalTool() {
  Document *d = vlVelor;
  // The run starts once, when the button is let go; the other phases do nothing.
  if (d->phase != vlPhaseRelease) return 0;
  Transaction *t = vlNewTransaction();
  if (!t) return 0;
  t->type = 17;
  // Both are kept before the run replaces them, as they are needed to tell whether anything was
  // made and to go back if it cannot be recorded.
  List *before = d->generations;
  Chromosome *best = d->bestChromosome;
  // The old list goes in first and the new one second; the performer relies on this order, taking
  // item 0 to undo and item 1 to do.
  if (!mmAppendItem(t->objects, before)) {
    vlFreeTransaction(t);
    return 0;
  }
  vlOptimiseLayout();
  // A run that made nothing leaves the document's list: nothing to commit.
  if (d->generations == before || !mmAppendItem(t->objects, d->generations)) {
    if (d->generations != before) {
      // The new list cannot be recorded: the document goes back to the old one.
      mmFreeList(d->generations);
      d->generations = before;
      d->bestChromosome = best;
    }
    // Just the old list is in the transaction at this point, and the document still uses it, so it
    // is taken out before the transaction is freed.
    mmRemoveLast(t->objects);
    vlFreeTransaction(t);
    return 0;
  }
  // Already in place: the road's apply sets it again from the transaction.
  vlCommitTransaction(t);
  return 0;
}

void vlPerformOptimal(Transaction *t) {
  Document *d = vlVelor;
  // Doing and undoing are the same step with another index: the document is pointed at one of the
  // two lists, and both stay recorded in the transaction.
  List *generations = static_cast<List *>(mmNthItem(t->objects, t->done ? 1 : 0));
  if (!generations) return;
  d->generations = generations;
  Generation *last = generations->last ? static_cast<Generation *>(generations->last->item) : nullptr;
  // The best chromosome is not recorded but found again as the first one of the last generation;
  // it is null when there is no generation or the last one is empty, so it does not keep pointing
  // into the other list.
  d->bestChromosome = last && last->chromosomes && last->chromosomes->first
                          ? static_cast<Chromosome *>(last->chromosomes->first->item)
                          : nullptr;
  kvShowStatus(t->done ? 248 : 249, "");
  kvRefreshViews(0x7, 6);
}
