// Views: records, copies, links and the transform of a sheet viewport.
#include "model/view.h"

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/document.h"
#include "model/group.h"
#include "model/membership.h"
#include "model/raster.h"

// A failure after the allocation goes through vlFreeView, which therefore also receives views
// whose rectangle is null or whose header was not initialised.
View *vlNewView() {
  View *view = mmNew<View>();
  if (!view) return nullptr;
  view->rectangle = vlNewPlacementRectangle();
  if (!view->rectangle || !vlInitObjectHeader(view, vlTypeView)) {
    vlFreeView(view);
    return nullptr;
  }
  vlInitView(view);
  return view;
}

// Needs the rectangle in place. It overwrites the group without leaving its records, so a linked
// view must be unlinked first.
void vlInitView(View *view) {
  view->selected = 0;
  view->group = nullptr;
  vlClearPlacementRectangle(view->rectangle);
  view->width = 1;
  view->height = 1;
  kwIdentityMatrix(&view->matrix);
}

void vlFreeView(void *item) {
  View *view = static_cast<View *>(item);
  if (!view) return;
  vlFreeObjectHeader(view);
  kwFreePolyline(view->rectangle);
  vlUnregisterObject(view);
  mmDelete(view);
}

View *vlCopyView(const View *source) {
  View *copy = vlNewView();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeView(copy);
    return nullptr;
  }
  vlCopyPlacementCorners(copy->rectangle, source->rectangle);
  copy->width = source->width;
  copy->height = source->height;
  copy->matrix = source->matrix;
  return copy;
}

int vlLinkView(View *view) {
  return vlJoinLists(view, {{view->group ? view->group->records : nullptr}, {vlVelor->views}});
}

// Reads the group as it is now: if it changed since vlLinkView, the old group's records would keep
// a pointer to this view.
void vlUnlinkView(View *view) {
  if (view->group) vlLeaveList(view->group->records, view);
  vlLeaveList(vlVelor->views, view);
}

double vlViewAngle(const View *view) { return vlPlacementAngle(view->rectangle); }

// Corners 1 and 2 lying 5 apart with a width of 2 give 2.5. The 0 for a width that is not positive
// avoids the division and makes vlViewTransform return 0.
double vlViewScale(const View *view) {
  if (view->width <= 0) return 0;
  return vlPlacementLength(view->rectangle) / view->width;
}

int vlViewTransform(Matrix *out, const View *view) {
  return vlPlacementTransform(out, view->rectangle, vlViewScale(view), vlViewAngle(view));
}
