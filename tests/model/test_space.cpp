// Spaces: records, copies, and the criteria matrix kept triangular while
// spaces leave Document.spaces and come back (the relation of the spaces at
// indexes a < b is value b - a - 1 of space b's row).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "tests/model/document_fixture.h"
#include "model/group.h"
#include "model/space.h"

namespace {

using Row = std::vector<int32_t>;

Row rowOf(const Space *space) {
  Row row;
  for (ListNode *node = space->relations->first; node; node = node->next)
    row.push_back(*static_cast<int32_t *>(node->item));
  return row;
}

class Spaces : public DocumentTest {
 protected:
  void TearDown() override {
    for (Space *space : made) vlFreeSpace(space);
    vlFreeSpace(prototype);
    DocumentTest::TearDown();
  }
  // Links n spaces copied from the prototype; the relation of the spaces at
  // indexes a < b is 10 b + a (never the marker), so every value is traceable.
  std::vector<Space *> programme(int n) {
    rooms = newGroup("Rooms", {"Name"});
    std::vector<Space *> spaces;
    for (int b = 0; b < n; b++) {
      Space *space = vlCopySpace(prototype);
      EXPECT_NE(space, nullptr);
      made.push_back(space);
      space->group = rooms;
      for (int k = 0; k < b; k++) vlAppendSpaceRelation(space, 10 * b + (b - k - 1));
      vlLinkSpace(space);
      spaces.push_back(space);
    }
    return spaces;
  }
  std::vector<Space *> order() {
    std::vector<Space *> spaces;
    for (ListNode *node = vlVelor->spaces->first; node; node = node->next)
      spaces.push_back(static_cast<Space *>(node->item));
    return spaces;
  }
  // The rows that the listed spaces (in Document.spaces order) should hold
  // when they are all that is left of the programme.
  static std::vector<Row> expectedRows(const std::vector<int> &present) {
    std::vector<Row> rows;
    for (size_t i = 0; i < present.size(); i++) {
      Row row;
      for (size_t k = 0; k < i; k++) row.push_back(10 * present[i] + present[i - k - 1]);
      rows.push_back(row);
    }
    return rows;
  }
  Space *prototype = vlNewSpace();
  Group *rooms = nullptr;
  std::vector<Space *> made;
};

TEST_F(Spaces, RecordDefaultsAndCopy) {
  EXPECT_EQ(prototype->type, vlTypeSpace);
  EXPECT_EQ(prototype->id, -1);
  EXPECT_EQ(prototype->colour, 8);
  EXPECT_EQ(prototype->area, 0.0);
  EXPECT_EQ(prototype->height, 3.0);
  EXPECT_STREQ(prototype->name, "-");
  EXPECT_EQ(prototype->spare, 0);
  EXPECT_EQ(prototype->task, nullptr);
  EXPECT_EQ(prototype->group, nullptr);

  Group *group = newGroup("Rooms", {"Name", "Use"});
  prototype->group = group;
  vlAppendAttribute(prototype, "Kitchen");
  vlAppendAttribute(prototype, "cooking");
  prototype->spare = 7, prototype->colour = 12, prototype->area = 14.5, prototype->height = 2.7;
  std::strcpy(prototype->name, "K");
  vlAppendSpaceRelation(prototype, 2);
  vlAppendSpaceRelation(prototype, 1);

  Space *copy = vlCopySpace(prototype);
  ASSERT_NE(copy, nullptr);
  made.push_back(copy);
  EXPECT_GE(copy->id, 0);
  EXPECT_EQ(vlObjectById(copy->id), copy);
  EXPECT_EQ(copy->group, group);
  EXPECT_EQ(copy->spare, 7);
  EXPECT_EQ(copy->colour, 12);
  EXPECT_EQ(copy->area, 14.5);
  EXPECT_EQ(copy->height, 2.7);
  EXPECT_STREQ(copy->name, "K");
  EXPECT_EQ(rowOf(copy), (Row{2, 1}));
  // New buffers, and linked nowhere.
  EXPECT_NE(copy->relations->first->item, prototype->relations->first->item);
  EXPECT_NE(copy->attributes->first->item, prototype->attributes->first->item);
  EXPECT_STREQ(static_cast<char *>(copy->attributes->last->item), "cooking");
  EXPECT_EQ(group->records->count, 0u);
  EXPECT_EQ(vlVelor->spaces->count, 0u);

  vlInitSpace(copy);
  EXPECT_EQ(copy->group, nullptr);
  EXPECT_EQ(copy->colour, 8);
  EXPECT_STREQ(copy->name, "-");
  EXPECT_EQ(rowOf(copy), (Row{2, 1}));  // Init keeps the row
}

// The worked example: K, L, M; taking L out leaves M with its relation to K
// and L with [r(L,K), marker, r(M,L)]; putting L back restores everything.
TEST_F(Spaces, UnlinkKeepsTheMatrixTriangular) {
  std::vector<Space *> s = programme(3);
  Space *K = s[0], *L = s[1], *M = s[2];
  EXPECT_EQ(rowOf(M), (Row{21, 20}));
  vlUnlinkSpace(L);
  EXPECT_EQ(order(), (std::vector<Space *>{K, M}));
  EXPECT_EQ(rowOf(M), (Row{20}));
  EXPECT_EQ(rowOf(L), (Row{10, vlSpaceMarker, 21}));
  EXPECT_EQ(mmIndexOf(rooms->records, L), -1);
  vlLinkSpace(L);
  EXPECT_EQ(order(), (std::vector<Space *>{K, L, M}));
  EXPECT_EQ(rowOf(K), Row{});
  EXPECT_EQ(rowOf(L), (Row{10}));
  EXPECT_EQ(rowOf(M), (Row{21, 20}));
  EXPECT_GE(mmIndexOf(rooms->records, L), 0);

  vlUnlinkSpace(K);
  EXPECT_EQ(rowOf(K), (Row{vlSpaceMarker, 10, 20}));
  EXPECT_EQ(rowOf(L), Row{});
  EXPECT_EQ(rowOf(M), (Row{21}));
  vlLinkSpace(K);
  EXPECT_EQ(order(), (std::vector<Space *>{K, L, M}));
  EXPECT_EQ(rowOf(L), (Row{10}));
  EXPECT_EQ(rowOf(M), (Row{21, 20}));
}

// Every space of a programme of five taken out, then several at once taken
// out and put back in reverse order (as a deletion and its undo do): the rows
// of the spaces left always describe their relations, and the programme comes
// back exactly.
TEST_F(Spaces, UnlinkAndLinkInAnyOrder) {
  struct Case {
    std::vector<int> removed;  // programme indexes, in unlink order
  } cases[] = {{{0}}, {{1}}, {{2}}, {{3}}, {{4}}, {{1, 3}}, {{3, 1}},
               {{0, 4}}, {{4, 3, 2}}, {{0, 1, 2, 3, 4}}, {{2, 0, 4, 1}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.removed));
    mmClearList(vlVelor->spaces);
    std::vector<Space *> s = programme(5);
    std::vector<int> present = {0, 1, 2, 3, 4};
    for (int r : c.removed) {
      vlUnlinkSpace(s[r]);
      std::erase(present, r);
      std::vector<Row> rows = expectedRows(present);
      std::vector<Space *> now = order();
      ASSERT_EQ(now.size(), present.size());
      for (size_t i = 0; i < now.size(); i++) {
        EXPECT_EQ(now[i], s[present[i]]);
        EXPECT_EQ(rowOf(now[i]), rows[i]);
      }
      EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
    }
    for (auto it = c.removed.rbegin(); it != c.removed.rend(); ++it) vlLinkSpace(s[*it]);
    EXPECT_EQ(order(), s);
    std::vector<Row> rows = expectedRows({0, 1, 2, 3, 4});
    for (int i = 0; i < 5; i++) EXPECT_EQ(rowOf(s[i]), rows[i]) << "space " << i;
    EXPECT_EQ(rooms->records->count, 5u);
    EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  }
}

// Deletions and their undos arrive in stack order, in any mix: a long random
// sequence of unlinks and relinks keeps every row right at every step.
TEST_F(Spaces, RandomUndoHistoryKeepsEveryRow) {
  const int n = 8;
  std::vector<Space *> s = programme(n);
  std::vector<int> present = {0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<int> removed;  // the undo stack
  std::mt19937 random(12345);
  for (int step = 0; step < 400; step++) {
    bool unlink = removed.empty() || (!present.empty() && random() % 2);
    if (unlink) {
      int r = present[random() % present.size()];
      vlUnlinkSpace(s[r]);
      std::erase(present, r);
      removed.push_back(r);
    } else {
      int r = removed.back();
      removed.pop_back();
      vlLinkSpace(s[r]);
      present.insert(std::upper_bound(present.begin(), present.end(), r), r);
    }
    std::vector<Row> rows = expectedRows(present);
    std::vector<Space *> now = order();
    ASSERT_EQ(now.size(), present.size()) << "step " << step;
    for (size_t i = 0; i < now.size(); i++) {
      ASSERT_EQ(now[i], s[present[i]]) << "step " << step;
      ASSERT_EQ(rowOf(now[i]), rows[i]) << "step " << step;
    }
    ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  }
}

// Link and Unlink keep the three lists a space belongs to: its group's
// records, its task's elements and Document.spaces.
TEST_F(Spaces, MembershipOfGroupTaskAndDocument) {
  Task *task = vlNewTask();
  ASSERT_NE(task, nullptr);
  std::vector<Space *> s = programme(3);
  for (Space *space : s) {
    vlUnlinkSpace(space);
    space->task = task;
    vlLinkSpace(space);
  }
  EXPECT_EQ(task->elements->count, 3u);
  Space *middle = s[1];
  vlUnlinkSpace(middle);
  EXPECT_EQ(mmIndexOf(task->elements, middle), -1);
  EXPECT_EQ(mmIndexOf(rooms->records, middle), -1);
  EXPECT_EQ(mmIndexOf(vlVelor->spaces, middle), -1);
  EXPECT_EQ(task->elements->count, 2u);
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  vlLinkSpace(middle);
  EXPECT_GE(mmIndexOf(task->elements, middle), 0);
  EXPECT_GE(mmIndexOf(rooms->records, middle), 0);
  EXPECT_EQ(mmIndexOf(vlVelor->spaces, middle), 1);
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  vlFreeTask(task);  // the spaces stay alive
}

TEST_F(Spaces, SpacesThatWereNeverUnlinkedAreAppended) {
  std::vector<Space *> s = programme(2);
  Space *extra = vlCopySpace(prototype);
  made.push_back(extra);
  extra->group = rooms;
  vlLinkSpace(extra);
  EXPECT_EQ(order().back(), extra);

  // A space that is not in the list gets no marker from Unlink, so linking it
  // later cannot send it to a position that does not exist.
  Space *loose = vlCopySpace(prototype);
  made.push_back(loose);
  loose->group = rooms;
  vlAppendSpaceRelation(loose, 1);
  vlUnlinkSpace(loose);
  EXPECT_EQ(rowOf(loose), (Row{1}));
  vlLinkSpace(loose);
  EXPECT_EQ(order().back(), loose);

  // A marker naming spaces that are gone (a row from elsewhere) is not
  // trusted: the space is appended and keeps its row.
  Space *stray = vlCopySpace(prototype);
  made.push_back(stray);
  stray->group = rooms;
  for (int32_t value : {0, 1, 2, 0, vlSpaceMarker, 2, 2, 2, 2, 2, 2})
    vlAppendSpaceRelation(stray, value);
  vlLinkSpace(stray);
  EXPECT_EQ(order().back(), stray);
  EXPECT_EQ(rowOf(stray).size(), 11u);
  for (Space *space : s) EXPECT_LE(rowOf(space).size(), 1u);
}

// A copy that cannot be completed is not left registered and leaks nothing.
TEST_F(Spaces, CopyFailsCleanly) {
  prototype->group = newGroup("Rooms", {"Name"});
  vlAppendAttribute(prototype, "Hall");
  for (int i = 0; i < 4; i++) vlAppendSpaceRelation(prototype, i % 3);
  int failures = 0;
  for (uint32_t n = 1; n < 40; n++) {
    uint32_t tableBefore = vlVelor->objects->count;
    mmFailAllocation(n);
    Space *copy = vlCopySpace(prototype);
    mmFailAllocation(0);
    if (copy) {
      made.push_back(copy);
      break;
    }
    failures++;
    for (ListNode *node = vlVelor->objects->first; node; node = node->next)
      EXPECT_EQ(node->item, nullptr);
    EXPECT_LE(vlVelor->objects->count, tableBefore + 1);
  }
  EXPECT_GT(failures, 5);
}

}  // namespace
