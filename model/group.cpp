// Groups: records and the column statistic of the plan's distribution legend.
#include "model/group.h"

#include <cfloat>
#include <cstdlib>

#include "geometry/list.h"
#include "model/object.h"

Group *vlNewGroup() {
  Group *group = mmNew<Group>();
  if (!group) return nullptr;
  group->fieldNames = mmNewList(mmCompareAddresses, mmRelease);
  group->records = mmNewList(mmCompareAddresses, nullptr);
  if (!group->fieldNames || !group->records) {
    vlFreeGroup(group);
    return nullptr;
  }
  mmKeepIndex(group->records);  // every element leaving the group is searched for
  vlInitGroup(group);
  return group;
}

void vlInitGroup(Group *group) {
  group->name[0] = 0;
  group->visible = 1;
  group->text[0] = 0;
}

void vlFreeGroup(void *item) {
  Group *group = static_cast<Group *>(item);
  if (!group) return;
  if (group->fieldNames) mmFreeList(group->fieldNames);
  if (group->records) mmFreeList(group->records);
  mmDelete(group);
}

double vlGroupStatistic(const Group *group, int column, int kind) {
  double value;
  switch (kind) {
    case vlStatisticMinimum: value = DBL_MAX; break;
    case vlStatisticMaximum: value = -DBL_MAX; break;
    case vlStatisticMean:
    case vlStatisticSum: value = 0; break;
    default: return 0;
  }
  // A negative column is a huge unsigned index: every record lacks it.
  uint32_t index = static_cast<uint32_t>(column);
  for (ListNode *node = group->records->first; node; node = node->next) {
    const ObjectHeader *element = static_cast<const ObjectHeader *>(node->item);
    if (!element || !element->attributes) continue;
    const char *text = static_cast<const char *>(mmNthItem(element->attributes, index));
    if (!text) continue;
    double number = strtod(text, nullptr);
    if (kind == vlStatisticMinimum) {
      if (number < value) value = number;
    } else if (kind == vlStatisticMaximum) {
      if (number > value) value = number;
    } else {
      value += number;
    }
  }
  if (kind == vlStatisticMean) {
    // Records without the column count in the divisor; a group without
    // records has no mean, and 0 keeps the legend's scale finite.
    if (group->records->count == 0) return 0;
    value /= group->records->count;
  }
  return value;
}
