// Openings: records, copies, links, areas and the U value of the whole
// opening.
#include "model/opening.h"

#include <cmath>

#include "model/task.h"
#include "geometry/list.h"
#include "model/composite.h"
#include "model/group.h"
#include "model/membership.h"
#include "model/wall.h"

Opening *vlNewOpening() {
  Opening *opening = mmNew<Opening>();
  if (!opening) return nullptr;
  if (!vlInitObjectHeader(opening, vlTypeOpening)) {
    vlFreeOpening(opening);
    return nullptr;
  }
  vlInitOpening(opening);
  return opening;
}

void vlInitOpening(Opening *opening) {
  opening->selected = 0;
  opening->group = nullptr;
  opening->task = nullptr;
  opening->frameComposite = nullptr;
  opening->glazingComposite = nullptr;
  opening->wall = nullptr;
  opening->start = 0;
  opening->end = 0;
  opening->frameWidth = 0.1;
  opening->apron = 1.1;
  opening->height = 0.9;
  opening->angle = 0;
  for (double &spare : opening->spare) spare = 0;
  opening->hinge = 0;
  opening->style = vlOpeningRectangular;
}

void vlFreeOpening(void *item) {
  Opening *opening = static_cast<Opening *>(item);
  if (!opening) return;
  vlFreeObjectHeader(opening);
  vlUnregisterObject(opening);
  mmDelete(opening);
}

Opening *vlCopyOpening(const Opening *source) {
  Opening *copy = vlNewOpening();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeOpening(copy);
    return nullptr;
  }
  copy->task = source->task;
  copy->frameComposite = source->frameComposite;
  copy->glazingComposite = source->glazingComposite;
  copy->wall = source->wall;
  copy->start = source->start;
  copy->end = source->end;
  copy->frameWidth = source->frameWidth;
  copy->apron = source->apron;
  copy->height = source->height;
  copy->angle = source->angle;
  for (int i = 0; i < 3; i++) copy->spare[i] = source->spare[i];
  copy->hinge = source->hinge;
  copy->style = source->style;
  return copy;
}

int vlLinkOpening(Opening *opening) {
  Composite *frame = opening->frameComposite, *glazing = opening->glazingComposite;
  return vlJoinLists(opening, {{opening->group ? opening->group->records : nullptr},
                               {opening->task ? opening->task->elements : nullptr},
                               {frame ? frame->users : nullptr},
                               {glazing ? glazing->users : nullptr},
                               {opening->wall ? opening->wall->openings : nullptr}});
}

void vlUnlinkOpening(Opening *opening) {
  if (opening->group) vlLeaveList(opening->group->records, opening);
  if (opening->task) vlLeaveList(opening->task->elements, opening);
  if (opening->frameComposite) vlLeaveList(opening->frameComposite->users, opening);
  if (opening->glazingComposite) vlLeaveList(opening->glazingComposite->users, opening);
  if (opening->wall) vlLeaveList(opening->wall->openings, opening);
}

// ---- Areas ------------------------------------------------------------------------

// x when it is positive, else 0 (also for NaN): a negative width (start after
// end), height or frame width, or a frame wider than half the opening, leaves
// nothing of that factor rather than a negative area.
static double positive(double x) { return x > 0 ? x : 0; }

// The arch that the opening solids build: a disc of radius r = w/2 whose top
// touches the height h, cut by the w x h box. When r < h that is a w x (h - r)
// rectangle under a half disc; otherwise the segment of rise h of that disc
// (its chord is shorter than w unless r = h).
static double archArea(double w, double h) {
  double r = w / 2;
  if (r < h) return w * (h - r) + kwPi * r * r / 2;
  double d = r - h;  // from the centre down to the chord, 0 <= d < r
  return r * r * std::acos(d / r) - d * std::sqrt(positive(r * r - d * d));
}

// Area of the style's outline in a w x h box (both already not negative).
static double outlineArea(int32_t style, double w, double h) {
  if (w <= 0 || h <= 0) return 0;
  switch (style) {
    case vlOpeningRectangular: return w * h;
    case vlOpeningElliptical: return kwPi * w * h / 4;
    case vlOpeningArched: return archArea(w, h);
    default: return 0;
  }
}

static double openingWidth(const Opening *opening) { return positive(opening->end - opening->start); }

double vlOpeningArea(const Opening *opening) {
  return outlineArea(opening->style, openingWidth(opening), positive(opening->height));
}

double vlOpeningGlazedArea(const Opening *opening) {
  double frame = 2 * positive(opening->frameWidth);
  return outlineArea(opening->style, positive(openingWidth(opening) - frame),
                     positive(positive(opening->height) - frame));
}

double vlOpeningFrameArea(const Opening *opening) {
  return positive(vlOpeningArea(opening) - vlOpeningGlazedArea(opening));
}

double vlOpeningUValue(const Opening *opening, int direction) {
  double area = vlOpeningArea(opening);
  if (!(area > 0)) return 0;
  double glazing = vlCompositeUValue(opening->glazingComposite, direction);
  double frame = vlCompositeUValue(opening->frameComposite, direction);
  return (glazing * vlOpeningGlazedArea(opening) + frame * vlOpeningFrameArea(opening)) / area;
}
