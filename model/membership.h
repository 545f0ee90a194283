// Memberships: putting an element into every list it belongs to (its group's
// records, its task's elements, its floor's list of its kind, its
// construction's users, a document list), all of them or none. Every Link of
// the placed records goes through vlJoinLists, so that an allocation that
// fails half-way leaves no element linked into some lists and not the others.
#pragma once

#include <cstdint>
#include <initializer_list>

struct List;

// Index of a Membership that appends rather than inserts.
inline constexpr uint32_t vlAppendAtEnd = UINT32_MAX;

// One list an element joins: null lists are skipped; index is the 0-based
// position to insert at, or vlAppendAtEnd.
struct Membership {
  List *list;
  uint32_t index = vlAppendAtEnd;
};

// Puts the item into each list of `memberships`, in order. Returns 1 when
// every node was made. When one cannot be (memory exhausted, or an index past
// the end of its list) the nodes made so far are removed again, latest first,
// and 0 is returned: every list is then exactly as it was. Allocates nothing
// on the way back.
int vlJoinLists(void *item, std::initializer_list<Membership> memberships);

// Takes the item out of the list as mmRemoveItem does with an address
// compare, looking for it from both ends at once: an element put in last (the
// undo of its insertion) or first leaves at once instead of after a walk of a
// large list (a group's records, a task's elements, a floor's walls). For
// lists that hold the item once, or from which every node of it leaves (a
// construction's users hold an opening twice when its frame and glazing share
// the construction): the list then ends as mmRemoveItem leaves it. A list
// that does not compare by address is searched by mmRemoveItem.
void vlLeaveList(List *list, const void *item);
