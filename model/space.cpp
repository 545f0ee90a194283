// Spaces: records, copies and the links that keep the criteria matrix
// triangular while a space is out of Document.spaces.
#include "model/space.h"

#include <cstring>

#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/membership.h"

Space *vlNewSpace() {
  Space *space = mmNew<Space>();
  if (!space) return nullptr;
  space->relations = mmNewList(mmCompareAddresses, mmRelease);
  if (!space->relations || !vlInitObjectHeader(space, vlTypeSpace)) {
    vlFreeSpace(space);
    return nullptr;
  }
  vlInitSpace(space);
  return space;
}

void vlInitSpace(Space *space) {
  space->selected = 0;
  space->group = nullptr;
  space->task = nullptr;
  space->spare = 0;
  space->colour = 8;
  space->area = 0;
  space->height = 3.0;
  std::strcpy(space->name, "-");
}

void vlFreeSpace(void *item) {
  Space *space = static_cast<Space *>(item);
  if (!space) return;
  vlFreeObjectHeader(space);
  if (space->relations) mmFreeList(space->relations);
  vlUnregisterObject(space);
  mmDelete(space);
}

static int32_t *newRelation(int32_t value) {
  int32_t *relation = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
  if (relation) *relation = value;
  return relation;
}

int vlAppendSpaceRelation(Space *space, int32_t value) {
  int32_t *relation = newRelation(value);
  if (!relation) return 0;
  if (!mmAppendItem(space->relations, relation)) {
    mmRelease(relation);
    return 0;
  }
  return 1;
}

Space *vlCopySpace(const Space *source) {
  Space *copy = vlNewSpace();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeSpace(copy);
    return nullptr;
  }
  copy->task = source->task;
  copy->spare = source->spare;
  copy->colour = source->colour;
  copy->area = source->area;
  copy->height = source->height;
  std::memcpy(copy->name, source->name, sizeof copy->name);
  copy->name[sizeof copy->name - 1] = 0;
  for (ListNode *node = source->relations->first; node; node = node->next) {
    int32_t value = node->item ? *static_cast<int32_t *>(node->item) : 0;
    if (!vlAppendSpaceRelation(copy, value)) {
      vlFreeSpace(copy);
      return nullptr;
    }
  }
  return copy;
}

// The node of `space` in Document.spaces and its index; null when absent.
static ListNode *spaceNode(const Space *space, uint32_t *index) {
  uint32_t i = 0;
  for (ListNode *node = vlVelor->spaces->first; node; node = node->next, i++)
    if (node->item == space) {
      *index = i;
      return node;
    }
  return nullptr;
}

// The relation value that the `i`-th space after the unlinked one holds for
// it (the node at index i of its row); null for a null entry or a row shorter
// than its index (a damaged file).
static ListNode *laterRelation(const ListNode *later, uint32_t i) {
  const Space *laterSpace = static_cast<const Space *>(later->item);
  return laterSpace ? mmNthNode(laterSpace->relations, i) : nullptr;
}

// Cuts the space's row back to its first `kept` values after an unlink that
// could not be completed: frees the marker and the stand-in values it made,
// and leaves the values still held by the later rows to them.
static void cutRow(Space *space, uint32_t kept, const ListNode *later) {
  ListNode *value = mmNthNode(space->relations, kept);
  if (value) {
    mmRelease(value->item);  // the marker
    value = value->next;
  }
  for (uint32_t i = 0; value; value = value->next, later = later->next, i++) {
    ListNode *relation = laterRelation(later, i);
    if (!relation || relation->item != value->item) mmRelease(value->item);
  }
  while (space->relations->count > kept) mmRemoveLast(space->relations);
}

int vlUnlinkSpace(Space *space) {
  uint32_t index = 0;
  ListNode *node = spaceNode(space, &index);
  // A space that is not in the list has no row to keep square; a marker would
  // send it to a position that does not exist when it is linked again.
  if (node) {
    // First the row takes the marker and every later space's relation to the
    // space (still held by the later rows too; "unknown" stands in for a row
    // shorter than its index), so that a failure can cut it back without
    // allocating. Then the later rows let go of the values.
    uint32_t kept = space->relations->count;
    bool made = vlAppendSpaceRelation(space, vlSpaceMarker);
    uint32_t i = 0;
    for (ListNode *later = node->next; made && later; later = later->next, i++) {
      ListNode *relation = laterRelation(later, i);
      made = relation ? mmAppendItem(space->relations, relation->item) != nullptr
                      : vlAppendSpaceRelation(space, 0) != 0;
    }
    if (!made) {
      cutRow(space, kept, node->next);
      return 0;
    }
    i = 0;
    for (ListNode *later = node->next; later; later = later->next, i++)
      if (ListNode *relation = laterRelation(later, i))
        mmRemoveNode(static_cast<Space *>(later->item)->relations, relation);
  }
  if (space->group) vlLeaveList(space->group->records, space);
  if (space->task) vlLeaveList(space->task->elements, space);
  vlLeaveList(vlVelor->spaces, space);
  return 1;
}

// Index of the first marker in the space's row, or -1.
static int32_t markerIndex(const Space *space) {
  int32_t i = 0;
  for (ListNode *node = space->relations->first; node; node = node->next, i++)
    if (node->item && *static_cast<int32_t *>(node->item) == vlSpaceMarker) return i;
  return -1;
}

// Takes back the values that vlLinkSpace put into the rows of the `count`
// spaces after `target` (value i at index i of the i-th row) for a link that
// cannot be completed; the values stay in the space's own row.
static void takeBackRelations(ListNode *target, uint32_t count, const List *row, uint32_t first) {
  ListNode *value = mmNthNode(row, first);
  for (uint32_t i = 0; i < count; i++, target = target->next, value = value->next) {
    Space *laterSpace = static_cast<Space *>(target->item);
    ListNode *moved = laterSpace ? mmNthNode(laterSpace->relations, i) : nullptr;
    if (moved && moved->item == value->item) mmRemoveNode(laterSpace->relations, moved);
  }
}

int vlLinkSpace(Space *space) {
  int32_t marker = markerIndex(space);
  uint32_t spaceCount = vlVelor->spaces->count;
  uint32_t after = marker < 0 ? 0 : space->relations->count - marker - 1;
  Group *group = space->group;
  Task *task = space->task;
  // The marker is trusted only when the spaces it names still exist; else the
  // space is appended like one that was never unlinked.
  if (marker < 0 || static_cast<uint32_t>(marker) + after > spaceCount)
    return vlJoinLists(space, {{vlVelor->spaces},
                               {group ? group->records : nullptr},
                               {task ? task->elements : nullptr}});
  // First every node is made, the values still held by the space's own row
  // too, so that a failure can take them all back without allocating.
  ListNode *first = mmNthNode(vlVelor->spaces, marker);
  ListNode *target = first;
  ListNode *value = mmNthNode(space->relations, marker)->next;
  uint32_t made = 0;
  bool failed = false;
  for (; made < after; made++, target = target->next, value = value->next) {
    Space *laterSpace = static_cast<Space *>(target->item);
    // A row shorter than its index (a damaged file) cannot take the value
    // back: it is dropped below, as is a value for a null entry.
    if (!laterSpace || made > laterSpace->relations->count) continue;
    if (!mmInsertItem(laterSpace->relations, value->item, made)) {
      failed = true;
      break;
    }
  }
  if (failed || !vlJoinLists(space, {{vlVelor->spaces, static_cast<uint32_t>(marker)},
                                     {group ? group->records : nullptr},
                                     {task ? task->elements : nullptr}})) {
    takeBackRelations(first, made, space->relations, marker + 1);
    return 0;
  }
  // Now the later rows own the values they took: cut the row back to the
  // values before the marker, freeing the marker and the dropped values.
  target = first;  // the node of the space that followed, now one place later
  value = mmNthNode(space->relations, marker)->next;
  for (uint32_t i = 0; i < after; i++, target = target->next) {
    ListNode *next = value->next;
    Space *laterSpace = static_cast<Space *>(target->item);
    ListNode *moved = laterSpace ? mmNthNode(laterSpace->relations, i) : nullptr;
    if (!moved || moved->item != value->item) mmRelease(value->item);
    mmRemoveNode(space->relations, value);
    value = next;
  }
  while (space->relations->count > static_cast<uint32_t>(marker)) {
    mmRelease(space->relations->last->item);
    mmRemoveLast(space->relations);
  }
  return 1;
}
