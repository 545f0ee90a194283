// Memberships: the all-or-none insertion of an element into its lists. See
// model/membership.h.
#include "model/membership.h"

#include "geometry/list.h"

// Removes the node that `membership` made: the last node for an append, the
// node at its index for an insertion. Undone latest first, so a list named
// twice (a dependency whose predecessor is its successor) loses the later
// node first and each removal finds its own node where it was put.
static void undoMembership(const Membership &membership) {
  if (!membership.list) return;
  if (membership.index == vlAppendAtEnd)
    mmRemoveLast(membership.list);
  else
    mmRemoveAt(membership.list, membership.index);
}

int vlJoinLists(void *item, std::initializer_list<Membership> memberships) {
  const Membership *begin = memberships.begin();
  for (const Membership *m = begin; m != memberships.end(); ++m) {
    if (!m->list) continue;
    ListNode *node = m->index == vlAppendAtEnd ? mmAppendItem(m->list, item)
                                               : mmInsertItem(m->list, item, m->index);
    if (!node) {
      while (m != begin) undoMembership(*--m);
      return 0;
    }
  }
  return 1;
}

void vlLeaveList(List *list, const void *item) {
  if (!list) return;
  if (list->compare != mmCompareAddresses) {
    mmRemoveItem(list, item);
    return;
  }
  // The two searches meet in the middle: each node is looked at once.
  ListNode *front = list->first, *back = list->last;
  for (uint32_t left = list->count; left > 0; left--) {
    if (front->item == item) {
      mmRemoveNode(list, front);
      return;
    }
    if (--left == 0) return;
    if (back->item == item) {
      mmRemoveNode(list, back);
      return;
    }
    front = front->next;
    back = back->previous;
  }
}
