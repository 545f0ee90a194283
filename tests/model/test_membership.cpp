// Leaving a list: the search from both ends takes out the node that the
// search from the front takes, wherever the item stands, in lists of odd and
// even length, and leaves the list as it was when the item is not there.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/list.h"
#include "model/membership.h"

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
  int v[6] = {0, 1, 2, 3, 4, 5};
  int absent = 9;
  for (size_t length : {1u, 2u, 5u, 6u}) {
    std::vector<int *> items;
    for (size_t i = 0; i < length; i++) items.push_back(&v[i]);
    std::vector<int *> leaving(items);
    leaving.push_back(&absent);
    for (int *item : leaving) {
      SCOPED_TRACE("length " + std::to_string(length) + ", item " + std::to_string(*item));
      List *expected = listOf(items, mmCompareAddresses), *list = listOf(items, mmCompareAddresses);
      mmRemoveItem(expected, item);
      vlLeaveList(list, item);
      EXPECT_EQ(itemsOf(list), itemsOf(expected));
      EXPECT_EQ(mmCheckList(list), 1);
      mmFreeList(expected);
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

}  // namespace
