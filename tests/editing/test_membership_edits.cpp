// Giving selected elements another construction, group or task: the lists of
// users, members and task elements after the edit, its undo and its redo,
// order included (a table page and a saved file show it), on lists long
// enough to be searched through their index.
#include <algorithm>
#include <vector>

#include "editing/table_action_support.h"
#include "editing/transaction.h"
#include "model/opening.h"
#include "table_actions_fixture.h"

namespace {

using Items = std::vector<const void *>;

Items items(const List *list) {
  Items out;
  for (const ListNode *n = list->first; n; n = n->next) out.push_back(n->item);
  return out;
}
Items without(Items list, const void *item) {
  std::erase(list, item);
  return list;
}
Items with(Items list, const void *item) {
  list.push_back(item);
  return list;
}

class MembershipEditsTest : public TableActionsTest {
 protected:
  void SetUp() override {
    TableActionsTest::SetUp();
    fire(126, 0, 0, "Brick");
    fire(118, 0, 0, "Double");
    vlSetCurrentComposite(composite(0), 7);
    // More walls than a list holds before it is indexed, apart from each other.
    for (int i = 0; i < 70; i++) walls.push_back(drawWall(0, 3.0 * i, 5, 3.0 * i));
    wall = walls[10];
    vlUnselectAll();
    bridge().statuses.clear();
  }
  Composite *composite(int i) { return nth<Composite>(doc()->composites, i); }
  Group *group(int i) { return nth<Group>(doc()->groups, i); }

  // The edit fired with only `selected` selected, then undone and redone:
  // each stage's lists as `expect` gives them.
  struct Stages {
    std::vector<Items> done, undone;
  };
  void expectStages(const std::function<void()> &edit, const std::vector<const List *> &lists, const Stages &expect,
                    const std::function<void()> &doneFields, const std::function<void()> &undoneFields) {
    auto lookAt = [&](const std::vector<Items> &expected, const std::function<void()> &fields, const char *stage) {
      SCOPED_TRACE(stage);
      for (size_t i = 0; i < lists.size(); i++) EXPECT_EQ(items(lists[i]), expected[i]) << "list " << i;
      fields();
      expectSound();
    };
    const uint32_t history = doc()->transactions->count;
    edit();
    ASSERT_EQ(doc()->transactions->count, history + 1);
    lookAt(expect.done, doneFields, "done");
    ASSERT_EQ(vlUndo(), 1);
    lookAt(expect.undone, undoneFields, "undone");
    ASSERT_EQ(vlRedo(), 1);
    lookAt(expect.done, doneFields, "redone");
  }

  std::vector<Wall *> walls;
  Wall *wall = nullptr;
};

// Undo puts the element back at the end of its old construction's users.
TEST_F(MembershipEditsTest, ConstructionChangeOfAWall) {
  Composite *from = composite(0), *to = composite(1);
  const Items users = items(from->users), others = items(to->users);
  ASSERT_GE(users.size(), 70u);
  wall->selected = 1;
  vlSetCurrentComposite(to, 7);
  expectStages([&] { fire(121, 0, 0, nullptr, 1); }, {from->users, to->users},
               {{without(users, wall), with(others, wall)}, {with(without(users, wall), wall), others}},
               [&] { EXPECT_EQ(wall->composite, to); }, [&] { EXPECT_EQ(wall->composite, from); });
}

// A change to the construction the element already has (a transaction made
// before its construction was changed elsewhere): its older node goes, so it
// moves to the end of the users, each way.
TEST_F(MembershipEditsTest, ConstructionChangeToTheSameConstruction) {
  static const int selector = 1;
  Composite *same = composite(0);
  const Items users = items(same->users);
  Transaction *t = vlNewTransaction();
  ASSERT_NE(t, nullptr);
  t->type = 121;
  ASSERT_NE(mmAppendItem(t->values, same), nullptr);
  ASSERT_NE(mmAppendItem(t->values, const_cast<int *>(&selector)), nullptr);
  ASSERT_NE(mmAppendItem(t->objects, wall), nullptr);
  ASSERT_NE(mmAppendItem(t->objects, same), nullptr);
  const Items moved = with(without(users, wall), wall);
  expectStages([&] { ASSERT_EQ(vlCommitTransaction(t), 1); }, {same->users}, {{moved}, {moved}},
               [&] { EXPECT_EQ(wall->composite, same); }, [&] { EXPECT_EQ(wall->composite, same); });
}

// An opening is a user twice when its frame and glazing share a construction:
// the change takes out its older node, not the newer one.
TEST_F(MembershipEditsTest, ConstructionChangeOfAnOpeningListedTwice) {
  draw(16, 1, 0, 3, 0);  // an opening in the first wall, then a wall after it
  Opening *opening = static_cast<Opening *>(walls[0]->openings->first->item);
  drawWall(0, -3, 5, -3);
  vlUnselectAll();
  Composite *from = composite(0), *to = composite(1);
  ASSERT_EQ(opening->frameComposite, from);
  ASSERT_EQ(opening->glazingComposite, from);
  // The glazing leaves and comes back: its node is now after the last wall.
  opening->selected = 1;
  vlSetCurrentComposite(to, 7);
  fire(121, 0, 0, nullptr, 1);
  vlSetCurrentComposite(from, 7);
  fire(121, 0, 0, nullptr, 1);
  const Items users = items(from->users);
  ASSERT_EQ(users.back(), opening);
  ASSERT_EQ(std::count(users.begin(), users.end(), opening), 2);
  Items older = users;  // the frame's node, before the walls
  older.erase(std::find(older.begin(), older.end(), opening));
  vlSetCurrentComposite(to, 7);
  expectStages([&] { fire(121, 0, 0, nullptr, 2); }, {from->users, to->users},
               {{older, {opening}}, {with(older, opening), {}}},
               [&] { EXPECT_EQ(opening->frameComposite, to); }, [&] { EXPECT_EQ(opening->frameComposite, from); });
}

// The primary group holds every element: undo puts the wall back at its end.
TEST_F(MembershipEditsTest, GroupChangeOfAWall) {
  fire(98, 0, 0, "Doors");
  Group *primary = group(0), *doors = group(1);
  const Items members = items(primary->records);
  ASSERT_GE(members.size(), 70u);
  List *attributes = wall->attributes;
  wall->selected = 1;
  vlSetCurrentGroup(doors);
  expectStages([&] { fire(101); }, {primary->records, doors->records},
               {{without(members, wall), {wall}}, {with(without(members, wall), wall), {}}},
               [&] {
                 EXPECT_EQ(wall->group, doors);
                 EXPECT_NE(wall->attributes, attributes);
               },
               [&] {
                 EXPECT_EQ(wall->group, primary);
                 EXPECT_EQ(wall->attributes, attributes);
               });
}

// A change to the group the wall is already in (a transaction made before
// its group was changed elsewhere): the node just added goes, so the members
// keep their order, and the wall takes the transaction's attributes.
TEST_F(MembershipEditsTest, GroupChangeToTheSameGroup) {
  Group *primary = group(0);
  const Items members = items(primary->records);
  List *attributes = wall->attributes;
  Transaction *t = vlNewTransaction();
  ASSERT_NE(t, nullptr);
  t->type = 101;
  List *given = table_actions::emptyTexts(primary->fieldNames->count);
  ASSERT_NE(given, nullptr);
  ASSERT_NE(mmAppendItem(t->objects, wall), nullptr);
  ASSERT_NE(mmAppendItem(t->objects, primary), nullptr);
  ASSERT_NE(mmAppendItem(t->objects, given), nullptr);
  ASSERT_NE(mmAppendItem(t->values, primary), nullptr);
  expectStages([&] { ASSERT_EQ(vlCommitTransaction(t), 1); }, {primary->records}, {{members}, {members}},
               [&] { EXPECT_EQ(wall->attributes, given); }, [&] { EXPECT_EQ(wall->attributes, attributes); });
}

// Removing a group gives its members to the primary group at its end; undo
// takes those very nodes out again.
TEST_F(MembershipEditsTest, GroupRemovalGivesItsMembersBack) {
  fire(98, 0, 0, "Doors");
  Group *primary = group(0), *doors = group(1);
  for (Wall *w : {walls[5], walls[40], walls[20]}) w->selected = 1;
  vlSetCurrentGroup(doors);
  fire(101);
  const Items members = items(primary->records), moved = items(doors->records);
  ASSERT_EQ(moved.size(), 3u);
  Items given = members;
  given.insert(given.end(), moved.begin(), moved.end());
  expectStages([&] { fire(102, 0, 1); }, {primary->records, doors->records}, {{given, moved}, {members, moved}},
               [&] { EXPECT_EQ(walls[40]->group, primary); }, [&] { EXPECT_EQ(walls[40]->group, doors); });
}

TEST_F(MembershipEditsTest, TaskChangeOfAWall) {
  Task *from = wall->task;
  ASSERT_NE(from, nullptr);
  Task *to = vlCopyTask(doc()->prototypes.task);
  to->parent = from;
  ASSERT_EQ(vlLinkTask(to), 1);
  const Items elements = items(from->elements);
  ASSERT_GE(elements.size(), 70u);
  wall->selected = 1;
  vlSetCurrentTask(to);
  expectStages([&] { fire(108); }, {from->elements, to->elements},
               {{without(elements, wall), {wall}}, {with(without(elements, wall), wall), {}}},
               [&] { EXPECT_EQ(wall->task, to); }, [&] { EXPECT_EQ(wall->task, from); });
}

}  // namespace
