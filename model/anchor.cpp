// Anchors: records, copies and links.
#include "model/anchor.h"

#include "geometry/list.h"
#include "model/group.h"
#include "model/membership.h"
#include "model/raster.h"

Anchor *vlNewAnchor() {
  Anchor *anchor = mmNew<Anchor>();
  if (!anchor) return nullptr;
  if (!vlInitObjectHeader(anchor, vlTypeAnchor)) {
    // Released through vlFreeAnchor rather than mmDelete alone, so that whatever the header
    // already holds goes too.
    vlFreeAnchor(anchor);
    return nullptr;
  }
  vlInitAnchor(anchor);
  return anchor;
}

// Clears the links without leaving any list: on a linked anchor, vlUnlinkAnchor could then no
// longer find the lists that hold it.
void vlInitAnchor(Anchor *anchor) {
  anchor->selected = 0;
  anchor->group = nullptr;
  anchor->raster = nullptr;
  anchor->imagePoint = Vector{};
  anchor->modelPoint = Vector{};
}

void vlFreeAnchor(void *item) {
  Anchor *anchor = static_cast<Anchor *>(item);
  if (!anchor) return;
  vlFreeObjectHeader(anchor);
  vlUnregisterObject(anchor);
  mmDelete(anchor);
}

Anchor *vlCopyAnchor(const Anchor *source) {
  Anchor *copy = vlNewAnchor();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeAnchor(copy);
    return nullptr;
  }
  copy->raster = source->raster;
  copy->imagePoint = source->imagePoint;
  copy->modelPoint = source->modelPoint;
  return copy;
}

int vlLinkAnchor(Anchor *anchor) {
  // A missing group or raster is passed as a null list.
  return vlJoinLists(anchor, {{anchor->group ? anchor->group->records : nullptr},
                              {anchor->raster ? anchor->raster->anchors : nullptr}});
}

// Goes by the group and raster the anchor has now, so unlink before changing either; otherwise the
// old list keeps its node.
void vlUnlinkAnchor(Anchor *anchor) {
  if (anchor->group) vlLeaveList(anchor->group->records, anchor);
  if (anchor->raster) vlLeaveList(anchor->raster->anchors, anchor);
}
