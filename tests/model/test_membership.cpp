// Leaving a list: the item's first node leaves, wherever the item stands, in
// lists of odd and even length, short and long (indexed), and the list stays
// as it was when the item is not there. Items that left while their places
// were kept come back to the same places.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/list.h"
#include "model/membership.h"

#include <string>

namespace {

std::vector<void *> itemsOf(const List *list) {
  std::vector<void *> out;
  for (ListNode *n = list->first; n; n = n->next) out.push_back(n->item);
  return out;
}

List *listOf(const std::vector<int *> &items, ListCompare compare) {
  List *list = mmNewList(compare, nullptr);
  for (int *item : items) mmAppendItem(list, item);
  return list;
}

TEST(Membership, LeavingAListTakesTheItemsNodeFromEitherEnd) {
  static int v[200];
  for (int i = 0; i < 200; i++) v[i] = i;
  int absent = 999;
  for (size_t length : {1u, 2u, 5u, 6u, 200u}) {
    std::vector<int *> items;
    for (size_t i = 0; i < length; i++) items.push_back(&v[i]);
    std::vector<int *> leaving(items);
    leaving.push_back(&absent);
    for (int *item : leaving) {
      SCOPED_TRACE("length " + std::to_string(length) + ", item " + std::to_string(*item));
      List *list = listOf(items, mmCompareAddresses);
      std::vector<void *> expected(items.begin(), items.end());
      auto at = std::find(expected.begin(), expected.end(), item);
      if (at != expected.end()) expected.erase(at);
      vlLeaveList(list, item);
      EXPECT_EQ(itemsOf(list), expected);
      EXPECT_EQ(mmCheckList(list), 1);
      mmFreeList(list);
    }
  }
}

TEST(Membership, LeavingAListThatComparesOtherwiseOrHoldsAnItemTwice) {
  int a = 1, b = 2, c = 3, sameAsB = 2;
  // Compared by value: the first item equal to the key leaves, as
  // mmRemoveItem takes it, though another address is named.
  List *byValue = listOf({&a, &b, &c, &b}, mmCompareIntegers);
  vlLeaveList(byValue, &sameAsB);
  EXPECT_EQ(itemsOf(byValue), (std::vector<void *>{&a, &c, &b}));
  mmFreeList(byValue);
  // An item held twice, both of whose nodes leave (an opening whose frame
  // and glazing share a construction): the others keep their order.
  List *twice = listOf({&b, &a, &c, &b}, mmCompareAddresses);
  vlLeaveList(twice, &b);
  vlLeaveList(twice, &b);
  EXPECT_EQ(itemsOf(twice), (std::vector<void *>{&a, &c}));
  EXPECT_EQ(mmCheckList(twice), 1);
  mmFreeList(twice);
  vlLeaveList(nullptr, &a);  // nothing to leave
}

// Items leave one or two lists in the given order while their places are
// kept, then join again in the reverse order (as an undo does): every list is
// as it was. A list named twice in one join takes both nodes of an item held
// twice (an opening whose frame and glazing share a construction).
TEST(Membership, ItemsThatLeftComeBackToTheirPlaces) {
  static int v[100];
  auto items = [](std::initializer_list<int> values) {
    std::vector<int *> out;
    for (int i : values) out.push_back(&v[i]);
    return out;
  };
  std::vector<int *> longList;
  for (int i = 0; i < 90; i++) longList.push_back(&v[i]);
  const struct {
    const char *name;
    std::vector<int *> first, second;  // the second list may be empty
    std::vector<int> leaving;          // in order; each leaves both lists
    bool twiceInOneJoin = false;       // joins name the first list twice
  } cases[] = {
      {"one from the middle of a long list", longList, {}, {45}},
      {"three neighbours, the middle one first", longList, {}, {45, 44, 46}},
      {"the front and the end", items({1, 2, 3, 4}), {}, {1, 4}},
      {"every item", items({1, 2, 3}), {}, {2, 3, 1}},
      {"in two lists of different orders", items({1, 2, 3, 4, 5}), items({5, 3, 1, 4, 2}), {3, 4}},
      {"an item held twice, each node on its own", items({2, 1, 3, 2, 4}), {}, {2, 2}},
      {"an item held twice side by side, both nodes in one join", items({1, 2, 2, 3}), {}, {2}, true},
      {"an item held twice apart, both nodes in one join", items({2, 1, 3, 2}), {}, {2}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    List *first = listOf(c.first, mmCompareAddresses), *second = listOf(c.second, mmCompareAddresses);
    const std::vector<void *> before = itemsOf(first), beforeSecond = itemsOf(second);
    ListPlaces places;
    {
      KeepPlaces keep(places);
      for (int i : c.leaving) {
        vlLeaveList(first, &v[i]);
        if (c.twiceInOneJoin) vlLeaveList(first, &v[i]);
        vlLeaveList(second, &v[i]);
      }
    }
    {
      ReturnToPlaces back(places);
      for (size_t k = c.leaving.size(); k-- > 0;) {
        int *item = &v[c.leaving[k]];
        if (c.twiceInOneJoin)
          ASSERT_EQ(vlJoinLists(item, {{first}, {first}, {c.second.empty() ? nullptr : second}}), 1);
        else
          ASSERT_EQ(vlJoinLists(item, {{first}, {c.second.empty() ? nullptr : second}}), 1);
      }
    }
    EXPECT_EQ(itemsOf(first), before);
    EXPECT_EQ(itemsOf(second), beforeSecond);
    EXPECT_EQ(mmCheckList(first), 1);
    mmFreeList(first);
    mmFreeList(second);
  }
}

// A place whose neighbours are gone: the item stands first when it stood
// first, else last; without places kept, joining appends.
TEST(Membership, AnItemWhoseNeighboursAreGoneComesBackAtItsEnd) {
  int a = 1, b = 2, c = 3, d = 4, e = 5;
  List *list = listOf({&a, &b, &c, &d}, mmCompareAddresses);
  ListPlaces places;
  {
    KeepPlaces keep(places);
    vlLeaveList(list, &a);  // first: before b
    vlLeaveList(list, &c);  // between b and d
  }
  vlLeaveList(list, &b);
  vlLeaveList(list, &d);
  ASSERT_EQ(vlJoinLists(&e, {{list}}), 1);
  {
    ReturnToPlaces back(places);
    ASSERT_EQ(vlJoinLists(&c, {{list}}), 1);
    ASSERT_EQ(vlJoinLists(&a, {{list}}), 1);
    ASSERT_EQ(vlJoinLists(&b, {{list}}), 1);  // no place kept: at the end
  }
  EXPECT_EQ(itemsOf(list), (std::vector<void *>{&a, &e, &c, &b}));
  mmFreeList(list);
}

}  // namespace
