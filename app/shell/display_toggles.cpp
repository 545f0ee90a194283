// Display toggles and the Demo animation step (see display_toggles.h).
#include "app/shell/display_toggles.h"

#include <cfloat>
#include <cmath>

#include "app/shell/refresh.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"

int *kvDisplaySetting(int id) {
  switch (id) {
    case 1040: return &vlDefaultGrid;
    case 1041: return &vlDefaultHeliodon;
    case 1042: return &vlDefaultOrthographic;
    case 1043: return &vlDefaultWalk;
    case 1044: return &vlDefaultRadiation;
    case 1045: return &iThermalDisplay;
    case 1046: return &vlDefaultSequence;
    case 1048: return &vlDefaultGeoreference;
    case 1049: return &vlDefaultInspection;
    case 1050: return &vlDefaultDistribution;
    case 1081: return &iRayTraceDisplay;
    case 1082: return &iAnimation;
    case 1091: return &iFlowSimulation;
    case 1092: return &vlDefaultTimer;
    default: return nullptr;
  }
}

bool kvDemoStep(double *count) {
  Document *d = vlVelor;
  double lo = DBL_MAX, hi = -DBL_MAX;
  for (const ListNode *n = d && d->tasks ? d->tasks->first : nullptr; n; n = n->next) {
    const Task *t = static_cast<const Task *>(n->item);
    if (!t) continue;
    if (std::isfinite(t->start.x) && t->start.x < lo) lo = t->start.x;
    if (std::isfinite(t->end.x) && t->end.x > hi) hi = t->end.x;
  }
  // Without a task the span is empty: the time would jump to the largest
  // double and every view would draw the sequence at that date.
  if (lo == DBL_MAX || hi == -DBL_MAX) return false;
  double next = *count + 1;
  if (!(next <= hi) || next < lo) next = lo;  // also a NaN count
  *count = next;
  return true;
}

