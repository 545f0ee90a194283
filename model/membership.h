// Memberships: putting an element into every list it belongs to (its group's
// records, its task's elements, its floor's list of its kind, its
// construction's users, a document list), all of them or none. Every Link of
// the placed records goes through vlJoinLists, so that an allocation that
// fails half-way leaves no element linked into some lists and not the others.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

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

// Takes the item out of the list as mmRemoveItem does: a long list that
// compares by address finds the item's node through its index, so that an
// element leaves the middle of a group's records or a floor's walls without
// a walk. While places are being kept (ListPlaces), notes where it stood.
void vlLeaveList(List *list, const void *item);

// Where items left their lists (vlLeaveList) so that they come back to the
// same places (vlJoinLists): the items next to each one as it left. Files and
// scripts see the order of the model's lists, so the undo of a deletion puts
// each element back where it was, not at the ends.
struct ListPlace {
  List *list;
  const void *item;
  const void *previous;  // the item before it; null at the front
  const void *next;      // the item after it; null at the end
};
using ListPlaces = std::vector<ListPlace>;

// While one of these lives, every vlLeaveList appends the place it empties
// to `into` (scopes nest: the inner one records).
class KeepPlaces {
 public:
  explicit KeepPlaces(ListPlaces &into);
  ~KeepPlaces();
  KeepPlaces(const KeepPlaces &) = delete;
  KeepPlaces &operator=(const KeepPlaces &) = delete;

 private:
  ListPlaces *outer_;
};

// While one of these lives, a membership of vlJoinLists that appends puts
// the item back at the place `from` kept for it in that list instead: before
// the item that followed it, else after the one before it, else at the end.
// Each place serves once, the latest first, so places kept in one order are
// given back in the reverse one: an item held twice gets both its nodes back.
class ReturnToPlaces {
 public:
  explicit ReturnToPlaces(ListPlaces &from);
  ~ReturnToPlaces();
  ReturnToPlaces(const ReturnToPlaces &) = delete;
  ReturnToPlaces &operator=(const ReturnToPlaces &) = delete;

 private:
  ListPlaces *outer_;
};
