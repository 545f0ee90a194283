// Slabs: records, copies, links and the quantities measured on their region.
#include "model/slab.h"

#include <cmath>

#include "model/task.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/composite.h"
#include "model/floor.h"
#include "model/group.h"

// Creates, copies, frees and links slab records, and measures areas, lengths, weights and volumes
// from their regions. Each slab owns one region, made with it and replaced whole when it is
// copied. The measuring functions go through MeasuredRegion, which supplies the drawn region or a
// temporary smoothed one; weight, load and volume are then products of those areas. The rectangle
// test reads the drawn outline directly.
Slab *vlNewSlab() {
  Slab *slab = mmNew<Slab>();
  if (!slab) return nullptr;
  slab->region = kwNewRegion();
  // When the region fails, the header is not initialised at all, so vlFreeSlab must accept a slab
  // in that state.
  if (!slab->region || !vlInitObjectHeader(slab, vlTypeSlab)) {
    vlFreeSlab(slab);
    return nullptr;
  }
  vlInitSlab(slab);
  return slab;
}

void vlInitSlab(Slab *slab) {
  slab->selected = 0;
  slab->group = nullptr;
  slab->task = nullptr;
  slab->floor = nullptr;
  slab->composite = nullptr;
  slab->height = 0;
  slab->influence = 0;
  slab->inclination = 0;
  slab->fillColour = 8;
  slab->lineColour = 1;
  slab->lineWidth = 1;
  slab->smoothing = 1;
  slab->stipple = 0;
}

void vlFreeSlab(void *item) {
  Slab *slab = static_cast<Slab *>(item);
  if (!slab) return;
  vlFreeObjectHeader(slab);
  kwFreeRegion(slab->region);
  vlUnregisterObject(slab);
  mmDelete(slab);
}

Slab *vlCopySlab(const Slab *source) {
  Slab *copy = vlNewSlab();
  if (!copy) return nullptr;
  // Held apart from the copy until every step that can fail is done: on failure this region and
  // the copy's own empty one are each freed once.
  Region *region = source->region ? kwCopyRegion(source->region) : kwNewRegion();
  if (!region || !vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    kwFreeRegion(region);
    vlFreeSlab(copy);
    return nullptr;
  }
  kwFreeRegion(copy->region);
  copy->region = region;
  // Closes every polyline of the copy, whatever the source's open flags say.
  for (ListNode *node = region->polylines->first; node; node = node->next)
    if (node->item) static_cast<Polyline *>(node->item)->open = 0;
  copy->task = source->task;
  copy->floor = source->floor;
  copy->composite = source->composite;
  copy->height = source->height;
  copy->influence = source->influence;
  copy->inclination = source->inclination;
  copy->fillColour = source->fillColour;
  copy->lineColour = source->lineColour;
  copy->lineWidth = source->lineWidth;
  copy->smoothing = source->smoothing;
  copy->stipple = source->stipple;
  return copy;
}

// The member pointer selects which of the floor's lists is used; linking and unlinking must name
// the same one.
int vlLinkSlab(Slab *slab) { return vlLinkFloorElement(slab, &Floor::slabs); }
void vlUnlinkSlab(Slab *slab) { vlUnlinkFloorElement(slab, &Floor::slabs); }

// ---- Quantities ---------------------------------------------------------------------

namespace {
// The region a quantity is measured on: the slab's own, or the smoothed one
// made for the measurement and freed with this record.
struct MeasuredRegion {
  const Region *region = nullptr;
  Region *made = nullptr;

  // If smoothing fails, region becomes null and the quantities come out as 0, not as those of the
  // unsmoothed outline.
  explicit MeasuredRegion(const Slab *slab) {
    region = slab->region;
    if (region && slab->smoothing > 1) {
      made = kwSmoothRegion(region, slab->smoothing);
      region = made;
    }
  }
  ~MeasuredRegion() { kwFreeRegion(made); }
  // A copied record would free the same smoothed region twice.
  MeasuredRegion(const MeasuredRegion &) = delete;
  MeasuredRegion &operator=(const MeasuredRegion &) = delete;

  // The result is borrowed: with smoothing it dies with this record, so callers keep the record
  // alive while they measure.
  const Polyline *outline() const {
    return region && region->polylines ? static_cast<const Polyline *>(mmNthItem(region->polylines, 0))
                                       : nullptr;
  }
};
}  // namespace

double vlSlabArea(const Slab *slab) {
  MeasuredRegion measured(slab);
  return measured.region ? kwRegionArea(measured.region) : 0;
}

double vlSlabOutlineArea(const Slab *slab) {
  MeasuredRegion measured(slab);
  const Polyline *outline = measured.outline();
  return outline ? kwPolygonArea(outline) : 0;
}

double vlSlabPerimeter(const Slab *slab) {
  MeasuredRegion measured(slab);
  return measured.region ? kwRegionPerimeter(measured.region) : 0;
}

double vlSlabOutlinePerimeter(const Slab *slab) {
  MeasuredRegion measured(slab);
  const Polyline *outline = measured.outline();
  return outline ? kwPolylineLength(outline) : 0;
}

double vlSlabWeight(const Slab *slab) { return vlSlabArea(slab) * vlCompositeWeight(slab->composite); }

double vlSlabLoad(const Slab *slab) { return vlSlabArea(slab) * slab->influence; }

// Uses the composite's thickness, not slab->height: an area of 10 and a thickness of 0.2 give 2.
double vlSlabVolume(const Slab *slab) {
  return vlSlabArea(slab) * vlCompositeThickness(slab->composite);
}

double vlSlabOutlineVolume(const Slab *slab) {
  return vlSlabOutlineArea(slab) * vlCompositeThickness(slab->composite);
}

int vlSlabIsRectangle(const Slab *slab) {
  const Polyline *outline =
      slab->region && slab->region->polylines
          ? static_cast<const Polyline *>(mmNthItem(slab->region->polylines, 0))
          : nullptr;
  // Exactly four vertices are required, so the loop below cannot run past the end of the list.
  if (!outline || !outline->coordinates || outline->coordinates->count != 4) return 0;
  const Vector *corner[4];
  ListNode *node = outline->coordinates->first;
  for (int i = 0; i < 4; i++, node = node->next) {
    if (!node->item) return 0;
    corner[i] = &static_cast<const Coordinate *>(node->item)->position;
  }
  // Corners (0,0), (4,0), (4,3), (0,3) give diagonals of 5 and 5, hence 1; with the third corner
  // at (5,3) they are about 5.83 and 5, hence 0.
  double first = kwDistance(corner[0], corner[2]);
  double second = kwDistance(corner[1], corner[3]);
  return first > kwEpsilon && std::fabs(first - second) < kwEpsilon ? 1 : 0;
}
