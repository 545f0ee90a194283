// Legends: the title, box and class labels of the distribution overlay. Only
// the document's legend prototype exists; it is neither copied nor linked.
#pragma once

#include "geometry/vector.h"
#include "model/object.h"

struct List;

// Type code vlTypeLegend. The floor comes from FloorObject.
struct Legend : FloorObject {
  char title[256] = "Unnamed";  // UTF-8
  Vector corner1;               // first corner of the box
  Vector corner2;               // opposite corner
  List *labels = nullptr;       // one malloc'ed string per palette class; owned
};

// An unregistered legend with its attribute list, an empty label list
// (compare by string, free function the standard release) and the defaults
// of vlInitLegend; null when allocation fails (nothing is left).
Legend *vlNewLegend();
// Not selected, no group or floor, title "Unnamed", both corners (0, 0, 0, 1).
// The labels are left as they are.
void vlInitLegend(Legend *legend);
// Frees the attribute list and the labels with their strings, gives the id
// back and releases the legend. Null is ignored.
void vlFreeLegend(void *legend);
// The title becomes "Unnamed" and the labels are freed and removed.
void vlResetLegend(Legend *legend);
