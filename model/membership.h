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
