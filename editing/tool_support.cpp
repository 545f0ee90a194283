// Helpers shared by the tool handlers. See editing/tool_support.h.
#include "editing/tool_support.h"

#include "app/bridge.h"
#include "editing/transaction.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/path.h"
#include "model/solid_generation.h"
#include "model/slab.h"
#include "model/text.h"

// The caller owns the returned polyline. Null means an allocation or an append failed, and then
// nothing is left to free.
Polyline *vlClosedPolygon(const Vector *points, int count, bool counterClockwise) {
  Polyline *p = kwNewPolyline();
  if (!p) return nullptr;
  p->open = 0;
  for (int i = 0; i < count; i++)
    if (!kwAppendPolylinePoint(p, &points[i])) {
      kwFreePolyline(p);
      return nullptr;
    }
  // A negative area marks a clockwise ring, so its order is turned round. Without the flag the
  // points keep the order given; they are not forced clockwise.
  if (counterClockwise && kwPolygonArea(p) < 0) mmReverseList(p->coordinates);
  return p;
}

// The position is the middle of the text's bottom edge, so the box is shifted back by half its
// length before it is turned and placed. With height 2, aspect 3, angle 0 and position (10, 5),
// the length is 6 and the corners run from (7, 5) to (13, 7).
void vlTextBoxCorners(const Text *t, Vector corners[4]) {
  const double length = t->height * t->aspect;
  Matrix shift, turn, place, m1, m;
  kwTranslationMatrix(&shift, -0.5 * length, 0, 0);
  kwRotationMatrix(&turn, 0, 0, kwRadians(t->angle));
  kwTranslationMatrix(&place, t->position.x, t->position.y, 0);
  kwMultiplyMatrices(&m1, &shift, &turn);
  kwMultiplyMatrices(&m, &m1, &place);
  corners[0] = vlToolPoint(0, 0);
  corners[1] = vlToolPoint(length, 0);
  corners[2] = vlToolPoint(length, t->height);
  corners[3] = vlToolPoint(0, t->height);
  for (int i = 0; i < 4; i++) kwTransformVector(&corners[i], &m);
}

// The polyline still belongs to the element, so callers must not free it. For a slab only the
// region's first polyline counts.
Polyline *vlVertexOutline(const ObjectHeader *element) {
  switch (vlObjectType(element)) {
    case vlTypePath: return static_cast<const Path *>(element)->polyline;
    case vlTypeSlab: {
      const Region *region = static_cast<const Slab *>(element)->region;
      return region && region->polylines ? static_cast<Polyline *>(mmNthItem(region->polylines, 0)) : nullptr;
    }
    default: return nullptr;
  }
}

// A missing outline counts as sound, while a failed copy is reported as a fault. Mending works on
// the copy, so the caller's outline stays as it was.
OutlineFault vlOutlineFault(const Polyline *outline, const ObjectHeader *owner) {
  if (!outline || !outline->coordinates) return vlOutlineSound;
  Polyline *copy = kwCopyPolyline(outline);
  if (!copy) return vlCornerOnNeighbour;
  // Judged as the file keeps points, in single precision: corners apart in
  // memory but one point in the file are merged by an open.
  for (ListNode *n = copy->coordinates->first; n; n = n->next) {
    Vector &p = static_cast<Coordinate *>(n->item)->position;
    p.x = kwStoredCoordinate(p.x), p.y = kwStoredCoordinate(p.y), p.z = kwStoredCoordinate(p.z);
  }
  const int32_t smoothing = vlObjectType(owner) == vlTypeSlab ? static_cast<const Slab *>(owner)->smoothing : 1;
  const int fault = kwMendOutline(copy, smoothing);
  // Compared before the copy is freed, and it outranks the mender's verdict: five corners mended
  // to four give vlCornerOnNeighbour whatever the fault code.
  const bool dropped = copy->coordinates->count != outline->coordinates->count;
  kwFreePolyline(copy);
  if (dropped) return vlCornerOnNeighbour;
  switch (fault) {
    case KW_OUTLINE_SOUND: return vlOutlineSound;
    case KW_OUTLINE_ARCS_CROSS: return vlArcsCross;
    case KW_OUTLINE_CROSSING: return vlOutlineCrossing;
    default: return vlOutlineWithoutArea;
  }
}

// On 1 the transaction has been undone and freed, so the caller's pointer is dead.
int vlWithdrawTransaction(Transaction *t) {
  Document *d = vlVelor;
  if (!d || !t || vlLastDoneTransaction() != t || !vlUndo()) return 0;
  // A committed transaction is the newest of the list: the undone tail was
  // dropped when it was pushed.
  if (!d->transactions->last || d->transactions->last->item != t) return 0;
  mmRemoveLast(d->transactions);
  vlFreeTransaction(t);
  return 1;
}

void vlRefreshElementEdit(const List *elements, int mask, int flags) {
  if (elements) vlBeginElementEdit(elements);
  kvRefreshViews(mask, flags);
  if (elements) vlEndElementEdit();
}

// Being a destructor, this clears the prepared edit on early returns too.
ForgetPreparedEdit::~ForgetPreparedEdit() { vlPrepareElementEdit(nullptr); }
