// Lights: records, copies and links.
#include "model/light.h"

#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/membership.h"

// Makes lights, copies them and puts them into their lists. A copy is registered but in no list
// until vlLinkLight runs. vlFreeLight leaves the lists alone, so a linked light must go through
// vlUnlinkLight before it is freed directly.
Light *vlNewLight() {
  Light *light = mmNew<Light>();
  if (!light) return nullptr;
  if (!vlInitObjectHeader(light, vlTypeLight)) {
    vlFreeLight(light);
    return nullptr;
  }
  vlInitLight(light);
  return light;
}

void vlInitLight(Light *light) {
  light->selected = 0;
  light->group = nullptr;
  light->position = Vector{0, 0, 3, 1};
  light->colour = 8;
}

void vlFreeLight(void *item) {
  Light *light = static_cast<Light *>(item);
  if (!light) return;
  vlFreeObjectHeader(light);
  vlUnregisterObject(light);
  mmDelete(light);
}

Light *vlCopyLight(const Light *source) {
  Light *copy = vlNewLight();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeLight(copy);
    return nullptr;
  }
  copy->position = source->position;
  copy->colour = source->colour;
  return copy;
}

int vlLinkLight(Light *light) {
  // Without a group the second list is null and is skipped, so the light joins the document's list
  // alone.
  return vlJoinLists(light, {{vlVelor->lights}, {light->group ? light->group->records : nullptr}});
}

void vlUnlinkLight(Light *light) {
  vlLeaveList(vlVelor->lights, light);
  // The group must still be the one the light was linked with, or the old group's records keep it.
  if (light->group) vlLeaveList(light->group->records, light);
}
