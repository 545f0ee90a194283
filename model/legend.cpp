// Legends: the record of the distribution overlay's legend.
#include "model/legend.h"

#include <cstring>

#include "geometry/list.h"

// Legends are built in steps, and a failure at either step hands the partly built record to
// vlFreeLegend, which therefore also meets one without labels or a finished header. Defaults come
// last. vlResetLegend drops title and labels but keeps box, group and floor.
Legend *vlNewLegend() {
  Legend *legend = mmNew<Legend>();
  if (!legend) return nullptr;
  legend->labels = mmNewList(mmCompareStrings, mmRelease);
  if (!legend->labels || !vlInitObjectHeader(legend, vlTypeLegend)) {
    vlFreeLegend(legend);
    return nullptr;
  }
  vlInitLegend(legend);
  return legend;
}

static void setUnnamed(Legend *legend) {
  // Clearing the whole array leaves no tail of a longer title behind the terminator.
  std::memset(legend->title, 0, sizeof legend->title);
  std::strcpy(legend->title, "Unnamed");
}

void vlInitLegend(Legend *legend) {
  legend->selected = 0;
  legend->group = nullptr;
  legend->floor = nullptr;
  setUnnamed(legend);
  legend->corner1 = Vector{};
  legend->corner2 = Vector{};
}

void vlFreeLegend(void *item) {
  Legend *legend = static_cast<Legend *>(item);
  if (!legend) return;
  vlFreeObjectHeader(legend);
  mmFreeList(legend->labels);
  vlUnregisterObject(legend);
  mmDelete(legend);
}

void vlResetLegend(Legend *legend) {
  setUnnamed(legend);
  if (legend->labels) mmClearList(legend->labels);
}
