// Small helpers shared by the tool handlers: model points, walking a List of
// one element kind, closed polygons made from points, and the box of a text.
#pragma once

#include "geometry/list.h"
#include "geometry/vector.h"

struct ObjectHeader;
struct Polyline;
struct Text;

// The point (x, y, z) with w = 1.
inline Vector vlToolPoint(double x, double y, double z = 0) {
  Vector v;
  v.x = x;
  v.y = y;
  v.z = z;
  v.w = 1;
  return v;
}

// Calls visit with every non-null item of the list (null list: nothing).
template <class T, class Visit>
void vlEachItem(const List *list, Visit visit) {
  for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
    if (n->item) visit(static_cast<T *>(n->item));
}

// A new closed polyline through the points, turned counter-clockwise when
// `counterClockwise`; null when memory runs out. Freed with kwFreePolyline.
Polyline *vlClosedPolygon(const Vector *points, int count, bool counterClockwise);

// The four corners of a text's box in the plan: its height times its drawn
// width-to-height ratio long, centred on its position along the baseline,
// rising by its height, turned by its angle (degrees).
void vlTextBoxCorners(const Text *text, Vector corners[4]);

// The outline the vertex tools edit: a path's polyline, or the outer boundary
// (first polyline of the region) of a slab; null for any other element.
Polyline *vlVertexOutline(const ObjectHeader *element);

// What a tool's edit of one corner left in a slab outline, judged by the
// rule every entry keeps outlines by (kwMendOutline; its turning does not
// count, the tools keep outlines counter-clockwise themselves) on the corners
// as the file keeps them (single precision), from least to most harmful:
enum OutlineFault : int {
  vlOutlineSound = 0,        // as every entry keeps it
  vlArcsCross = 1,           // the closed spline of the slab's smoothing crosses itself
  vlOutlineCrossing = 2,     // two sides cross or touch
  vlOutlineWithoutArea = 3,  // fewer than three corners, or no area enclosed
  vlCornerOnNeighbour = 4,   // a corner on the corner beside it, or a spike out and back: an open of the saved file drops it
};
// Null counts as sound; an outline that cannot be copied (memory ran out)
// as one with a corner on its neighbour, so that the edit is refused. The
// arcs are judged when `owner` is a slab whose smoothing is above 1.
OutlineFault vlOutlineFault(const Polyline *outline, const ObjectHeader *owner = nullptr);
// True when an edit that leaves the fault `after` where the outline had
// `before` is refused: it made the outline worse, or left a point that an
// open of the saved file would drop (what is in memory must be what a save
// and an open give back, whatever the outline was before).
inline bool vlOutlineEditRefused(OutlineFault before, OutlineFault after) {
  return after > before || after == vlCornerOnNeighbour;
}

struct Transaction;
// Undoes `t` when it is the newest done transaction and takes it out of the
// history, freeing it with what it owns undone: a tool's edit that must
// leave no trace, not even one to redo. 1 when it did.
int vlWithdrawTransaction(Transaction *t);

// The refresh after a tool's edit of `elements` (kvRefreshViews with `mask`
// and `flags`), followed as the edit of those elements: a regeneration of the
// building solids it asks for makes again only their solids and those of
// what they join, or joined at the press (vlPrepareElementEdit). Null
// `elements`: the plain refresh.
void vlRefreshElementEdit(const List *elements, int mask, int flags);

// Forgets, when it goes out of scope, the joins a gesture's press noted for
// its release (vlPrepareElementEdit): they serve that release only, also one
// that makes no edit or makes it while connected.
struct ForgetPreparedEdit {
  ForgetPreparedEdit() = default;
  ForgetPreparedEdit(const ForgetPreparedEdit &) = delete;
  ForgetPreparedEdit &operator=(const ForgetPreparedEdit &) = delete;
  ~ForgetPreparedEdit();
};
