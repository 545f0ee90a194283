// Memberships: the all-or-none insertion of an element into its lists. See
// model/membership.h.
#include "model/membership.h"

#include <algorithm>
#include <cstddef>

#include "geometry/list.h"

namespace {

ListPlaces *keeping = nullptr;    // where vlLeaveList notes places
ListPlaces *returning = nullptr;  // the places vlJoinLists gives back

// The node the item goes in front of to stand where `returning` kept it in
// the list (null: at the end), and the number of that place; -1 when no place
// not in `used` was kept for it there.
ptrdiff_t keptPlace(List *list, const void *item, const std::vector<size_t> &used, ListNode **before) {
  if (!returning) return -1;
  for (size_t i = returning->size(); i-- > 0;) {
    const ListPlace &place = (*returning)[i];
    if (place.list != list || place.item != item) continue;
    if (std::find(used.begin(), used.end(), i) != used.end()) continue;
    ListNode *next = place.next ? mmFindNode(list, place.next) : nullptr;
    ListNode *previous = !next && place.previous ? mmFindNode(list, place.previous) : nullptr;
    if (next)
      *before = next;
    else if (previous)
      *before = previous->next;
    else  // neither neighbour is there: the front when it stood first, else the end
      *before = place.previous ? nullptr : list->first;
    return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

}  // namespace

KeepPlaces::KeepPlaces(ListPlaces &into) : outer_(keeping) { keeping = &into; }
KeepPlaces::~KeepPlaces() { keeping = outer_; }
ReturnToPlaces::ReturnToPlaces(ListPlaces &from) : outer_(returning) { returning = &from; }
ReturnToPlaces::~ReturnToPlaces() { returning = outer_; }

// A new node for the item linked in front of `before` (at the end when it is
// null); null when none can be made.
static ListNode *insertBefore(List *list, ListNode *before, void *item) {
  ListNode *node = mmNewNode();
  if (!node) return nullptr;
  node->item = item;
  mmLinkNodeBefore(list, before, node);
  return node;
}

int vlJoinLists(void *item, std::initializer_list<Membership> memberships) {
  const Membership *begin = memberships.begin();
  ListNode *made[16];
  ListNode **node = made;
  std::vector<ListNode *> more;  // beyond 16 memberships
  std::vector<size_t> used;      // the kept places given back
  if (memberships.size() > 16) {
    more.resize(memberships.size());
    node = more.data();
  }
  for (const Membership *m = begin; m != memberships.end(); ++m) {
    ListNode *&n = node[m - begin];
    n = nullptr;
    if (!m->list) continue;
    ListNode *before = nullptr;
    ptrdiff_t place = -1;
    if (m->index != vlAppendAtEnd)
      n = mmInsertItem(m->list, item, m->index);
    else if ((place = keptPlace(m->list, item, used, &before)) >= 0)
      n = insertBefore(m->list, before, item), used.push_back(static_cast<size_t>(place));
    else
      n = mmAppendItem(m->list, item);
    if (!n) {
      // The nodes made so far leave again, latest first; each is its own
      // node, also in a list named twice (a dependency whose predecessor is
      // its successor).
      while (m != begin) {
        --m;
        if (m->list) mmRemoveNode(m->list, node[m - begin]);
      }
      return 0;
    }
  }
  // Each place serves once; they are used up only when the item is back.
  std::sort(used.begin(), used.end());
  for (size_t i = used.size(); i-- > 0;) returning->erase(returning->begin() + static_cast<ptrdiff_t>(used[i]));
  return 1;
}

void vlLeaveList(List *list, const void *item) {
  if (!list) return;
  ListNode *node = mmFindNode(list, item);
  if (!node) return;
  if (keeping)
    keeping->push_back(ListPlace{list, item, node->previous ? node->previous->item : nullptr,
                                 node->next ? node->next->item : nullptr});
  mmRemoveNode(list, node);
}
