// Signs: records, copies and links.
#include "model/sign.h"

#include "model/task.h"
#include "geometry/list.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/membership.h"

// Creates, copies, frees and links sign records. A new sign starts unregistered and unlinked;
// vlCopySign registers its copy but leaves linking to the caller. vlLinkSign and vlUnlinkSign both
// find the lists through the sign's group, task and floor pointers, so these must be set before
// linking and stay the same until unlinking.
Sign *vlNewSign() {
  Sign *sign = mmNew<Sign>();
  if (!sign) return nullptr;
  if (!vlInitObjectHeader(sign, vlTypeSign)) {
    vlFreeSign(sign);
    return nullptr;
  }
  vlInitSign(sign);
  return sign;
}

void vlInitSign(Sign *sign) {
  sign->selected = 0;
  sign->group = nullptr;
  sign->task = nullptr;
  sign->floor = nullptr;
  sign->position = Vector{};
  sign->style = 0;
  sign->colour = 8;
}

// Also runs on half-made signs: vlNewSign comes here after a failed header set-up, before any
// registration, and vlCopySign after a failed registration or header copy.
void vlFreeSign(void *item) {
  Sign *sign = static_cast<Sign *>(item);
  if (!sign) return;
  vlFreeObjectHeader(sign);
  vlUnregisterObject(sign);
  mmDelete(sign);
}

Sign *vlCopySign(const Sign *source) {
  Sign *copy = vlNewSign();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeSign(copy);
    return nullptr;
  }
  copy->task = source->task;
  copy->floor = source->floor;
  copy->position = source->position;
  copy->style = source->style;
  copy->colour = source->colour;
  return copy;
}

int vlLinkSign(Sign *sign) {
  return vlJoinLists(sign, {{sign->group ? sign->group->records : nullptr},
                            {sign->task ? sign->task->elements : nullptr},
                            {sign->floor ? sign->floor->signs : nullptr}});
}

void vlUnlinkSign(Sign *sign) {
  if (sign->group) vlLeaveList(sign->group->records, sign);
  if (sign->task) vlLeaveList(sign->task->elements, sign);
  if (sign->floor) vlLeaveList(sign->floor->signs, sign);
}
