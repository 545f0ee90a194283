// The layout domain: the ground the layout optimiser lays the spaces out on.
// See model/layout_domain.h.
#include "model/layout_domain.h"

#include <climits>
#include <cmath>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/space.h"

// Rounded to the nearest integer, halves away from zero, as an int32: NaN
// gives 0 and values beyond the range the nearest end.
static int32_t roundToInt(double value) {
  double rounded = std::round(value);
  // NaN is the one value unequal to itself. It must leave here, since it would fail both range
  // tests below and reach the cast, which is undefined for it.
  if (!(rounded == rounded)) return 0;
  if (rounded >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (rounded <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

static bool positiveFinite(double value) { return value > 0 && std::isfinite(value); }

static double totalSpaceArea() {
  double area = 0;
  for (ListNode *node = vlVelor->spaces->first; node; node = node->next)
    if (node->item) area += static_cast<const Space *>(node->item)->area;
  return area;
}

// Takes the first selected slab in list order whose region area is strictly greater than `area`.
// The slab's region keeps the returned polyline, and vlVelor must not be null.
const Polyline *vlLayoutSite(double area) {
  const Floor *floor = vlVelor->currentFloor;
  if (!floor || !floor->slabs) return nullptr;
  for (ListNode *node = floor->slabs->first; node; node = node->next) {
    const Slab *slab = static_cast<const Slab *>(node->item);
    if (!slab || !slab->selected || !slab->region || !slab->region->polylines) continue;
    if (kwRegionArea(slab->region) > area) {
      // The first slab large enough ends the search, even if its polyline list is empty.
      ListNode *outer = slab->region->polylines->first;
      return outer ? static_cast<const Polyline *>(outer->item) : nullptr;
    }
  }
  return nullptr;
}

void vlLayoutDomain(double *area, int32_t *stepsX, int32_t *stepsY, Bounds *box) {
  // Without a document the outputs keep the caller's values.
  if (!vlVelor) return;
  double u = vlDefaultSpaceUnitLength, ratio = vlDefaultLayoutRatio;
  *area = totalSpaceArea();
  const Polyline *outline = vlLayoutSite(*area);
  bool usable = positiveFinite(u);
  if (outline && outline->coordinates) {
    *box = Bounds{};
    kwComputeBounds(box, outline->coordinates);
    *stepsX = usable ? roundToInt((box->maximum.x - box->minimum.x) / u) : 0;
    *stepsY = usable ? roundToInt((box->maximum.y - box->minimum.y) / u) : 0;
    return;
  }
  // The ratio matters only without a site. The grid covers about three times the space area: area
  // 100, ratio 3 and unit 1 give sqrt(100) = 10 steps in y and 30 in x.
  usable = usable && positiveFinite(ratio);
  *stepsY = usable ? roundToInt(std::sqrt(3 * *area / ratio) / u) : 0;
  *stepsX = usable ? roundToInt(*stepsY * ratio) : 0;
  *box = Bounds{};
  box->maximum = Vector{u * *stepsX, u * *stepsY, 0, 1};
  // An infinite or NaN unit times 0 steps is NaN, so the maximum is reset.
  if (!usable) box->maximum = Vector{};
}
