// Signs: records, copies and links.
#include "model/sign.h"

#include "engineering/task.h"
#include "geometry/list.h"
#include "model/floor.h"
#include "model/group.h"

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

void vlLinkSign(Sign *sign) {
  if (sign->group) mmAppendItem(sign->group->records, sign);
  if (sign->task) mmAppendItem(sign->task->elements, sign);
  if (sign->floor) mmAppendItem(sign->floor->signs, sign);
}

void vlUnlinkSign(Sign *sign) {
  if (sign->group) mmRemoveItem(sign->group->records, sign);
  if (sign->task) mmRemoveItem(sign->task->elements, sign);
  if (sign->floor) mmRemoveItem(sign->floor->signs, sign);
}
