// Lists: insertion, access, removal and reordering keep the links consistent
// (mmCheckList after every hostile sequence), items are freed only through
// the free function, and a failed node allocation leaves the list as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "geometry/list.h"
#include "geometry/list_deferred_index.h"

namespace {

int items[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// A list of pointers into items[], by the given indexes.
List* makeList(std::initializer_list<int> values, ListCompare compare = mmCompareAddresses) {
  List* list = mmNewList(compare, nullptr);
  for (int v : values) mmAppendItem(list, &items[v]);
  return list;
}

// The items as their values, walked forwards; also checks the backward walk.
std::vector<int> contents(const List* list) {
  std::vector<int> forward, backward;
  for (ListNode* node = list->first; node; node = node->next)
    forward.push_back(*static_cast<int*>(node->item));
  for (ListNode* node = list->last; node; node = node->previous)
    backward.insert(backward.begin(), *static_cast<int*>(node->item));
  EXPECT_EQ(forward, backward);
  return forward;
}

std::vector<int> values(std::initializer_list<int> v) { return v; }

TEST(List, NewListIsEmptyAndSound) {
  List* list = mmNewList(nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->first, nullptr);
  EXPECT_EQ(list->last, nullptr);
  EXPECT_EQ(list->count, 0u);
  EXPECT_EQ(mmCheckList(list), 1);
  EXPECT_EQ(mmNthNode(list, 0), nullptr);
  mmFreeList(list);
}

TEST(List, InsertAtEveryIndex) {
  struct Case {
    uint32_t index;
    std::vector<int> expected;  // after inserting 7 into 0, 1, 2
    bool inserted;
  };
  const Case cases[] = {
      {0, {7, 0, 1, 2}, true},   {1, {0, 7, 1, 2}, true},  {2, {0, 1, 7, 2}, true},
      {3, {0, 1, 2, 7}, true},   {4, {0, 1, 2}, false},    {0xFFFFFFFFu, {0, 1, 2}, false},
  };
  for (const Case& c : cases) {
    List* list = makeList({0, 1, 2});
    ListNode* node = mmInsertItem(list, &items[7], c.index);
    EXPECT_EQ(node != nullptr, c.inserted) << c.index;
    EXPECT_EQ(contents(list), c.expected) << c.index;
    EXPECT_EQ(list->count, c.expected.size());
    EXPECT_EQ(mmCheckList(list), 1);
    mmFreeList(list);
  }
}

TEST(List, InsertIntoEmptyListMakesBothEnds) {
  List* list = makeList({});
  ListNode* node = mmInsertItem(list, &items[3], 0);
  EXPECT_EQ(list->first, node);
  EXPECT_EQ(list->last, node);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(node->previous, nullptr);
  EXPECT_EQ(mmCheckList(list), 1);
  mmFreeList(list);
}

TEST(List, IndexAccessFailsOutOfRange) {
  List* list = makeList({4, 5, 6});
  EXPECT_EQ(mmNthItem(list, 0), &items[4]);
  EXPECT_EQ(mmNthItem(list, 2), &items[6]);
  EXPECT_EQ(mmNthItem(list, 3), nullptr);
  EXPECT_EQ(mmNthItem(list, static_cast<uint32_t>(-1)), nullptr);
  mmFreeList(list);
}

TEST(List, SearchNeedsACompareFunction) {
  List* list = makeList({1, 2, 3});
  EXPECT_EQ(mmIndexOf(list, &items[3]), 2);
  EXPECT_EQ(mmFindItem(list, &items[2]), &items[2]);
  EXPECT_EQ(mmIndexOf(list, &items[5]), -1);
  mmFreeList(list);

  List* blind = makeList({1, 2, 3}, nullptr);
  EXPECT_EQ(mmIndexOf(blind, &items[1]), -1);
  EXPECT_EQ(mmFindItem(blind, &items[1]), nullptr);
  // Removing by key without a compare function does nothing (and calls nothing).
  mmRemoveItem(blind, &items[1]);
  EXPECT_EQ(contents(blind), values({1, 2, 3}));
  EXPECT_EQ(mmCheckList(blind), 1);
  mmFreeList(blind);
}

TEST(List, CompareByValue) {
  int key = 5;
  List* list = makeList({3, 5, 5}, mmCompareIntegers);
  EXPECT_EQ(mmIndexOf(list, &key), 1);
  mmRemoveItem(list, &key);
  EXPECT_EQ(contents(list), values({3, 5}));
  mmFreeList(list);
}

TEST(List, RemoveAtEveryPosition) {
  struct Case {
    uint32_t index;
    std::vector<int> expected;
  };
  const Case cases[] = {{0, {1, 2, 3}}, {1, {0, 2, 3}}, {3, {0, 1, 2}}, {4, {0, 1, 2, 3}},
                        {0xFFFFFFFFu, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    List* list = makeList({0, 1, 2, 3});
    mmRemoveAt(list, c.index);
    EXPECT_EQ(contents(list), c.expected) << c.index;
    EXPECT_EQ(list->count, c.expected.size());
    EXPECT_EQ(mmCheckList(list), 1);
    mmFreeList(list);
  }
}

TEST(List, RemovingTheOnlyNodeEmptiesTheList) {
  for (int way = 0; way < 5; way++) {
    List* list = makeList({6});
    switch (way) {
      case 0: mmRemoveFirst(list); break;
      case 1: mmRemoveLast(list); break;
      case 2: mmRemoveNode(list, list->first); break;
      case 3: mmRemoveItem(list, &items[6]); break;
      case 4: mmRemoveAt(list, 0); break;
    }
    EXPECT_EQ(list->first, nullptr) << way;
    EXPECT_EQ(list->last, nullptr) << way;
    EXPECT_EQ(list->count, 0u) << way;
    EXPECT_EQ(mmCheckList(list), 1);
    mmRemoveFirst(list);  // and removing from an empty list is harmless
    mmRemoveLast(list);
    EXPECT_EQ(mmCheckList(list), 1);
    mmFreeList(list);
  }
}

// Records the items handed to a free function.
std::vector<int> freedItems;
void recordFree(void* item) { freedItems.push_back(*static_cast<int*>(item)); }

TEST(List, ClearFreesNonNullItemsFrontToBack) {
  freedItems.clear();
  List* list = mmNewList(nullptr, recordFree);
  mmAppendItem(list, &items[2]);
  mmAppendItem(list, nullptr);
  mmAppendItem(list, &items[5]);
  mmClearList(list);
  EXPECT_EQ(freedItems, values({2, 5}));
  EXPECT_EQ(list->count, 0u);
  EXPECT_EQ(mmCheckList(list), 1);
  // Still usable with the same functions; removing a node never frees.
  mmAppendItem(list, &items[1]);
  mmRemoveFirst(list);
  EXPECT_EQ(freedItems, values({2, 5}));
  mmFreeList(list);
}

TEST(List, ListOfListsFreesThroughMmFreeList) {
  List* outer = mmNewList(nullptr, mmFreeList);
  for (int i = 0; i < 3; i++) {
    List* inner = mmNewList(nullptr, nullptr);
    mmAppendItem(inner, &items[i]);
    mmAppendItem(outer, inner);
  }
  mmFreeList(outer);  // the sanitizer build reports any leak
  mmFreeList(nullptr);
}

TEST(List, ReverseTwiceRestores) {
  List* list = makeList({0, 1, 2, 3});
  mmReverseList(list);
  EXPECT_EQ(contents(list), values({3, 2, 1, 0}));
  EXPECT_EQ(mmCheckList(list), 1);
  mmReverseList(list);
  EXPECT_EQ(contents(list), values({0, 1, 2, 3}));
  mmFreeList(list);

  List* one = makeList({4});
  ListNode* only = one->first;
  mmReverseList(one);
  EXPECT_EQ(one->first, only);
  EXPECT_EQ(mmCheckList(one), 1);
  mmFreeList(one);
}

TEST(List, MoveLastOfTwoToFrontSwapsThem) {
  List* list = makeList({0, 1});
  ListNode* second = list->last;
  EXPECT_EQ(mmMoveToFront(list, second), second);
  EXPECT_EQ(contents(list), values({1, 0}));
  EXPECT_EQ(list->first->previous, nullptr);
  EXPECT_EQ(list->last->next, nullptr);
  EXPECT_EQ(mmCheckList(list), 1);
  mmMoveToBack(list, list->first);
  EXPECT_EQ(contents(list), values({0, 1}));
  EXPECT_EQ(mmCheckList(list), 1);
  mmFreeList(list);
}

TEST(List, MoveFromTheMiddle) {
  List* list = makeList({0, 1, 2, 3});
  mmMoveToFront(list, mmNthNode(list, 2));
  EXPECT_EQ(contents(list), values({2, 0, 1, 3}));
  mmMoveToBack(list, mmNthNode(list, 1));
  EXPECT_EQ(contents(list), values({2, 1, 3, 0}));
  EXPECT_EQ(list->count, 4u);
  EXPECT_EQ(mmCheckList(list), 1);
  mmFreeList(list);
}

TEST(List, Rotations) {
  struct Case {
    bool left;
    uint32_t n;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {true, 0, {0, 1, 2}},  {true, 1, {1, 2, 0}},  {true, 2, {2, 0, 1}},
      {true, 3, {0, 1, 2}},  {false, 1, {2, 0, 1}}, {false, 3, {0, 1, 2}},
      {false, 0xFFFFFFFFu, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    List* list = makeList({0, 1, 2});
    if (c.left)
      mmRotateLeft(list, c.n);
    else
      mmRotateRight(list, c.n);
    EXPECT_EQ(contents(list), c.expected) << c.left << " " << c.n;
    EXPECT_EQ(mmCheckList(list), 1);
    mmFreeList(list);
  }
}

TEST(List, CompareFunctions) {
  int a = 1, b = 2;
  double x = 1.5, y = 2.5, nan = NAN;
  EXPECT_EQ(mmCompareIntegers(&a, &b), -1);
  EXPECT_EQ(mmCompareIntegers(&b, &a), 1);
  EXPECT_EQ(mmCompareIntegers(&a, &a), 0);
  EXPECT_EQ(mmCompareIntegers(&a, nullptr), 0);
  EXPECT_EQ(mmCompareDoubles(&x, &y), -1);
  EXPECT_EQ(mmCompareDoubles(&y, &x), 1);
  EXPECT_EQ(mmCompareDoubles(&x, &nan), 0);
  EXPECT_EQ(mmCompareDoubles(nullptr, &x), 0);
  EXPECT_LT(mmCompareStrings("abc", "abd"), 0);
  EXPECT_EQ(mmCompareStrings("abc", "abc"), 0);
  EXPECT_EQ(mmCompareStrings("abc", nullptr), 0);
  EXPECT_EQ(mmCompareAddresses(&items[1], &items[2]), -1);
  EXPECT_EQ(mmCompareAddresses(&items[2], &items[1]), 1);
  EXPECT_EQ(mmCompareAny(&a, &x), 0);
}

TEST(List, CheckerCatchesBrokenLinks) {
  List* list = makeList({0, 1, 2});
  list->count = 2;
  EXPECT_EQ(mmCheckList(list), 0);
  list->count = 4;
  EXPECT_EQ(mmCheckList(list), 0);
  list->count = 3;
  ListNode* middle = list->first->next;
  middle->previous = nullptr;
  EXPECT_EQ(mmCheckList(list), 0);
  middle->previous = list->first;
  list->last->next = list->first;  // a cycle must not hang the checker
  EXPECT_EQ(mmCheckList(list), 0);
  list->last->next = nullptr;
  EXPECT_EQ(mmCheckList(list), 1);
  EXPECT_EQ(mmCheckList(nullptr), 0);
  mmFreeList(list);
}

TEST(List, FailedNodeAllocationLeavesTheListUnchanged) {
  // Every insertion, with its node allocation made to fail.
  for (int way = 0; way < 5; way++) {
    List* list = makeList({0, 1, 2});
    ListNode* first = list->first;
    ListNode* last = list->last;
    mmFailAllocation(1);
    ListNode* node = nullptr;
    switch (way) {
      case 0: node = mmAppendItem(list, &items[7]); break;
      case 1: node = mmPrependItem(list, &items[7]); break;
      case 2: node = mmInsertItem(list, &items[7], 1); break;
      case 3: node = mmInsertItem(list, &items[7], 0); break;
      case 4: node = mmInsertItem(list, &items[7], 3); break;
    }
    EXPECT_EQ(node, nullptr) << way;
    EXPECT_EQ(contents(list), values({0, 1, 2})) << way;
    EXPECT_EQ(list->first, first);
    EXPECT_EQ(list->last, last);
    EXPECT_EQ(mmCheckList(list), 1);
    // The failure fires once: the next insertion works.
    EXPECT_NE(mmAppendItem(list, &items[3]), nullptr);
    EXPECT_EQ(mmCheckList(list), 1);
    mmFreeList(list);
  }
  mmFailAllocation(1);
  EXPECT_EQ(mmNewList(nullptr, nullptr), nullptr);
  mmFailAllocation(0);
}

TEST(List, LongHostileSequenceStaysSound) {
  // A fixed pseudo-random mix of every operation, checked after each step
  // against a std::vector model of the list.
  List* list = mmNewList(mmCompareAddresses, nullptr);
  std::vector<int*> model;
  uint32_t state = 12345;
  auto next = [&state](uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  };
  for (int step = 0; step < 3000; step++) {
    int* item = &items[next(8)];
    uint32_t size = static_cast<uint32_t>(model.size());
    switch (next(9)) {
      case 0: mmAppendItem(list, item); model.push_back(item); break;
      case 1: mmPrependItem(list, item); model.insert(model.begin(), item); break;
      case 2: {
        uint32_t at = next(size + 2);
        mmInsertItem(list, item, at);
        if (at <= size) model.insert(model.begin() + at, item);
        break;
      }
      case 3: {
        uint32_t at = next(size + 2);
        mmRemoveAt(list, at);
        if (at < size) model.erase(model.begin() + at);
        break;
      }
      case 4: {
        mmRemoveItem(list, item);
        for (size_t i = 0; i < model.size(); i++)
          if (model[i] == item) {
            model.erase(model.begin() + i);
            break;
          }
        break;
      }
      case 5: mmReverseList(list); std::reverse(model.begin(), model.end()); break;
      case 6: {
        uint32_t n = next(size + 2);
        mmRotateLeft(list, n);
        if (n > 0 && n < size) std::rotate(model.begin(), model.begin() + n, model.end());
        break;
      }
      case 7:
        if (size > 0) {
          uint32_t at = next(size);
          mmMoveToFront(list, mmNthNode(list, at));
          std::rotate(model.begin(), model.begin() + at, model.begin() + at + 1);
        }
        break;
      case 8:
        if (size > 0) {
          uint32_t at = next(size);
          mmMoveToBack(list, mmNthNode(list, at));
          std::rotate(model.begin() + at, model.begin() + at + 1, model.end());
        }
        break;
    }
    ASSERT_EQ(mmCheckList(list), 1) << "step " << step;
    ASSERT_EQ(list->count, model.size());
    uint32_t i = 0;
    for (ListNode* node = list->first; node; node = node->next, i++)
      ASSERT_EQ(node->item, model[i]) << "step " << step;
  }
  mmFreeList(list);
}

// ---- The index of a long list ------------------------------------------------------

// A long list compared by address, checked against a std::vector model: after
// each step the order is the same, and every item's node found by mmFindNode
// is the first node holding it (null when none does).
class LongList {
 public:
  // `kept`: marked by mmKeepIndex before it is filled.
  explicit LongList(uint32_t length, bool kept = false) : pool_(400) {
    for (size_t i = 0; i < pool_.size(); i++) pool_[i] = static_cast<int>(i);
    list_ = mmNewList(mmCompareAddresses, nullptr);
    if (kept) mmKeepIndex(list_);
    for (uint32_t i = 0; i < length; i++) append(static_cast<int>(i));
  }
  // A kept list filled with the items of `other` in its order (as a model's
  // lists are filled from a file), on the same pool.
  LongList(const LongList& other, bool kept) : LongList(0, kept) {
    pool_ = other.pool_;
    for (ListNode* node = other.list_->first; node; node = node->next)
      append(static_cast<int>(static_cast<int*>(node->item) - other.pool_.data()));
  }
  LongList& operator=(const LongList&) = delete;
  ~LongList() { mmFreeList(list_); }
  bool indexed() const { return list_->index != nullptr; }
  void keep() { mmKeepIndex(list_); }
  void* item(int v) { return &pool_[static_cast<size_t>(v)]; }
  void append(int v) {
    mmAppendItem(list_, item(v));
    model_.push_back(item(v));
  }
  ptrdiff_t first(int v) const {
    auto at = std::find(model_.begin(), model_.end(), &pool_[static_cast<size_t>(v)]);
    return at == model_.end() ? -1 : at - model_.begin();
  }
  void remove(int v) {
    mmRemoveItem(list_, item(v));
    if (ptrdiff_t at = first(v); at >= 0) model_.erase(model_.begin() + at);
  }
  void insert(int v, uint32_t at) {
    mmInsertItem(list_, item(v), at);
    model_.insert(model_.begin() + at, item(v));
  }
  // Puts v in front of the first node of `before` by a node made apart.
  void linkBefore(int v, int before) {
    ListNode* node = mmNewNode();
    node->item = item(v);
    mmLinkNodeBefore(list_, mmFindNode(list_, item(before)), node);
    model_.insert(model_.begin() + first(before), item(v));
  }
  // Changes the item of the node at `at` behind the list functions' back.
  void setDirectly(uint32_t at, int v) {
    mmNthNode(list_, at)->item = item(v);
    model_[at] = item(v);
  }
  void removeAt(uint32_t at) {
    mmRemoveAt(list_, at);
    model_.erase(model_.begin() + at);
  }
  uint32_t length() const { return static_cast<uint32_t>(model_.size()); }
  void reverse() {
    mmReverseList(list_);
    std::reverse(model_.begin(), model_.end());
  }
  void frontToBack(uint32_t n) {
    mmRotateLeft(list_, n);
    std::rotate(model_.begin(), model_.begin() + n, model_.end());
  }
  // The order, and the first node of every item of the pool.
  void check() {
    ASSERT_EQ(mmCheckList(list_), 1);
    ASSERT_EQ(list_->count, model_.size());
    std::vector<ListNode*> nodes;
    for (ListNode* node = list_->first; node; node = node->next) nodes.push_back(node);
    for (size_t i = 0; i < nodes.size(); i++) ASSERT_EQ(nodes[i]->item, model_[i]) << "at " << i;
    for (size_t v = 0; v < pool_.size(); v++) {
      const ptrdiff_t at = first(static_cast<int>(v));
      ASSERT_EQ(mmFindNode(list_, item(static_cast<int>(v))), at < 0 ? nullptr : nodes[static_cast<size_t>(at)])
          << "item " << v;
    }
  }
  void clear() {
    mmClearList(list_);
    model_.clear();
  }

 private:
  std::vector<int> pool_;
  std::vector<void*> model_;
  List* list_;
};

TEST(ListIndex, EverySearchFindsTheFirstNodeThroughEveryChange) {
  const struct {
    const char* name;
    std::function<void(LongList&)> steps;
  } cases[] = {
      {"front, middle and end removed by item, then an absent one",
       [](LongList& l) { l.remove(0), l.remove(100), l.remove(199), l.remove(100), l.remove(399); }},
      {"an item held twice and three times loses its first node each time",
       [](LongList& l) {
         l.append(5), l.insert(5, 150), l.insert(7, 2), l.append(7), l.append(7);
         l.check();
         l.remove(5), l.remove(7), l.remove(5), l.remove(7);
       }},
      {"removed and put back before the item after it: the old order",
       [](LongList& l) {
         l.remove(120), l.remove(121), l.linkBefore(121, 122), l.linkBefore(120, 121);
       }},
      {"an item changed behind the list's back is found, the old one is not",
       [](LongList& l) {
         l.check();  // the index is made
         l.setDirectly(50, 300), l.setDirectly(60, 10);
         l.check();
         l.remove(300), l.remove(10), l.remove(10), l.remove(50);
       }},
      {"a node changed behind the list's back then taken out by place",
       [](LongList& l) {
         l.check();
         l.setDirectly(30, 301);
         l.removeAt(30);
         l.check();
         l.remove(31), l.append(31);
       }},
      {"reversed and turned: nodes keep their items",
       [](LongList& l) {
         l.check();
         l.reverse(), l.frontToBack(17), l.remove(150), l.insert(150, 3);
       }},
      {"cleared once indexed, then filled again",
       [](LongList& l) {
         l.check();
         l.clear();
         for (int v = 0; v < 100; v++) l.append(v);
         l.remove(50);
       }},
      {"a short list grows long while searched",
       [](LongList& l) {
         for (int v = 8; v < 80; v++) {
           l.append(v);
           l.remove(v - 4);
         }
         l.append(2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LongList l(std::string(c.name).rfind("a short", 0) == 0 ? 8 : 200);
    c.steps(l);
    l.check();
  }
}

// A list marked by mmKeepIndex has its index as soon as it is long, before
// any search (`indexed` is read before the searches of the check), and every
// search still finds the first node holding the item, as a walk does.
TEST(ListIndex, AKeptListIsIndexedBeforeItsFirstSearchAndStaysRight) {
  const struct {
    const char* name;
    uint32_t length;  // items appended first
    bool kept;        // marked before they were appended
    std::function<void(LongList&)> steps;
    bool indexed;
  } cases[] = {
      {"one item short of the length", mmIndexFrom - 1, true, [](LongList&) {}, false},
      {"appended up to the length", mmIndexFrom - 1, true, [](LongList& l) { l.append(300); }, true},
      {"put in the middle up to the length", mmIndexFrom - 1, true, [](LongList& l) { l.insert(300, 20); }, true},
      {"linked in by a node made apart up to the length", mmIndexFrom - 1, true,
       [](LongList& l) { l.linkBefore(300, 30); }, true},
      {"appended, put in the middle and at the front, then removed by item and by place", 200, true,
       [](LongList& l) {
         l.append(5), l.insert(300, 100), l.insert(301, 0), l.insert(7, 150);
         l.remove(0), l.remove(300), l.remove(5), l.removeAt(10), l.removeAt(l.length() - 1);
       },
       true},
      {"emptied but one by removals: the index stays", 200, true,
       [](LongList& l) {
         for (int v = 0; v < 199; v++) l.remove(v);
       },
       true},
      {"an item changed directly, its node taken out: made again at the next insertion", 200, true,
       [](LongList& l) {
         l.setDirectly(40, 310);
         l.removeAt(40);
         l.append(311);
       },
       true},
      {"emptied, then filled again past the length", 200, true,
       [](LongList& l) {
         l.clear();
         for (int v = 0; v < 70; v++) l.append(v);
       },
       true},
      {"emptied and filled short of the length", 200, true,
       [](LongList& l) {
         l.clear();
         for (int v = 0; v < 10; v++) l.append(v);
       },
       false},
      {"reversed and turned", 200, true, [](LongList& l) { l.reverse(), l.frontToBack(17), l.insert(150, 3); }, true},
      {"marked when long already", 200, false, [](LongList& l) { l.keep(); }, true},
      {"never marked: no index until searched", 200, false, [](LongList& l) { l.append(300), l.insert(301, 9); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LongList l(c.length, c.kept);
    c.steps(l);
    EXPECT_EQ(l.indexed(), c.indexed);
    l.check();
  }
}

// A kept list filled from another one holds its own index: changes to either
// leave every search of both right.
TEST(ListIndex, AKeptListCopiedFromAnotherIsIndexedOnItsOwn) {
  LongList source(150, true);
  source.insert(3, 100);  // an item held twice
  LongList copy(source, true);
  EXPECT_TRUE(copy.indexed());
  source.remove(3), source.remove(60), source.clear();
  copy.remove(3), copy.insert(60, 0), copy.remove(149);
  EXPECT_TRUE(copy.indexed());
  copy.check();
  source.check();
}

// Kept lists filled between mmDeferKeptIndexes and mmMakeDeferredIndexes (a
// file read) get their index at the end only, at the outermost end when the
// pairs nest; a search in between makes the index of the list it searches,
// and a list freed in between is forgotten (the list made next, likely at
// its address, is not kept and must get no index).
TEST(ListIndex, KeptListsFilledInADeferredSpanAreIndexedAtItsEnd) {
  mmDeferKeptIndexes();
  LongList filled(200, true), searched(200, true), shortList(mmIndexFrom - 1, true);
  auto gone = std::make_unique<LongList>(200, true);
  mmDeferKeptIndexes();
  EXPECT_FALSE(filled.indexed());
  searched.remove(7), searched.insert(7, 150);
  EXPECT_TRUE(searched.indexed());
  gone.reset();
  LongList unkept(200);
  mmMakeDeferredIndexes();
  EXPECT_FALSE(filled.indexed()) << "the inner end made the indexes";
  filled.append(300), filled.remove(3);
  mmMakeDeferredIndexes();
  EXPECT_TRUE(filled.indexed());
  EXPECT_FALSE(shortList.indexed());
  EXPECT_FALSE(unkept.indexed());
  // Outside the span a kept list is indexed as it fills again.
  LongList after(200, true);
  EXPECT_TRUE(after.indexed());
  for (LongList* l : {&filled, &searched, &shortList, &unkept, &after}) l->check();
}

// Random appends, insertions, removals by item and by place and items changed
// directly on a kept list whose items are held by several nodes (so that
// pairs of the index collide, move back when one leaves, and go stale):
// every search finds what a walk finds, after every step.
TEST(ListIndex, RandomChangesOfAKeptListLeaveEverySearchAsAWalk) {
  std::mt19937 random(75);
  LongList l(100, true);
  int fresh = 200;  // items 200 on are not used otherwise
  for (int step = 0; step < 3000; step++) {
    const int v = static_cast<int>(random() % 160);
    const uint32_t length = l.length();
    switch (random() % 8) {
      case 0:
      case 1: l.append(v); break;
      case 2: l.insert(v, length ? static_cast<uint32_t>(random() % (length + 1)) : 0); break;
      case 3:
      case 4: l.remove(v); break;
      case 5:
        if (length) l.removeAt(static_cast<uint32_t>(random() % length));
        break;
      case 6:  // an item no other node holds (what the index promises to find)
        if (length && fresh < 400) l.setDirectly(static_cast<uint32_t>(random() % length), fresh++);
        break;
      case 7:
        if (length > 80) l.remove(v), l.remove(v + 1), l.remove(v + 2);
        break;
    }
    if (step % 10 == 0 || step > 2900) {
      SCOPED_TRACE(step);
      ASSERT_NO_FATAL_FAILURE(l.check());
    }
  }
}

// ---- Allocation ----------------------------------------------------------------

// Every size comes back zero-filled, aligned for its records and apart from
// every other live block, also when the block reused was left dirty.
TEST(Allocation, BlocksAreZeroedAlignedAndDistinct) {
  for (int round = 0; round < 2; round++) {
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (size_t size : {1, 7, 8, 12, 16, 24, 40, 48, 144, 552, 576, 577, 4000})
      for (int copy = 0; copy < 3; copy++) {
        auto* block = static_cast<unsigned char*>(mmAllocate(size));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size % 16 == 0 ? 16 : 8), 0u) << size;
        for (size_t i = 0; i < size; i++) ASSERT_EQ(block[i], 0) << size << " byte " << i;
        for (auto& [other, otherSize] : live)
          EXPECT_TRUE(block + size <= other || other + otherSize <= block) << size;
        live.emplace_back(block, size);
      }
    for (auto& [block, size] : live) {
      std::memset(block, 0xA5, size);  // dirty for the next round
      mmRelease(block);
    }
  }
}

// A worker thread builds records and ends; the main thread frees them (as
// the regeneration's workers build solids that the document frees later).
// Over many rounds the blocks released on one thread serve the others: the
// pool does not grow with the rounds.
TEST(Allocation, BlocksReleasedOnAnotherThreadAreReused) {
  constexpr int kRecords = 20000;
  auto round = [] {
    std::vector<void*> made;
    std::thread worker([&made] {
      for (int i = 0; i < kRecords; i++) {
        made.push_back(mmAllocate(144));
        made.push_back(mmAllocate(24));
      }
    });
    worker.join();
    for (void* block : made) mmRelease(block);
  };
  round();
  const uint64_t first = mmPoolBytes();
  for (int i = 0; i < 30; i++) round();
  // One round's records take about 3.4 MB; slack for the slabs of the
  // threads' partly cut slabs, but nothing like 30 rounds' worth.
  EXPECT_LE(mmPoolBytes(), first + (8u << 20));
}

}  // namespace
