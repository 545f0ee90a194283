// Planning-table actions: task and parent changes, resources and their
// assignments, each with undo and redo; refusals; removals that must not
// leave the current resource or a task's list pointing at a removed record.
#include "table_actions_fixture.h"

namespace {

// Gives each test a root task with two sibling children, first and second. Tests choose the
// current task and resource, then fire actions by number with a column, a row, a text and a value.
class PlanningActionsTest : public TableActionsTest {
 protected:
  // The root is taken before newTask() runs, because newTask() reads it as the parent. Making it
  // current again and clearing the statuses gives each test the same start.
  void SetUp() override {
    TableActionsTest::SetUp();
    root = doc()->currentTask;
    first = newTask();
    second = newTask();
    vlSetCurrentTask(root);
    bridge().statuses.clear();
  }
  // A task under the root, linked as a file would link it.
  Task *newTask() {
    Task *task = vlCopyTask(doc()->prototypes.task);
    task->parent = root;
    EXPECT_EQ(vlLinkTask(task), 1);
    return task;
  }
  // Looks the row up afresh on each call, so after a removal or an undo the same index can give
  // another record. Tests that follow one record keep its pointer.
  Resource *resource(int i) { return nth<Resource>(doc()->resources, i); }
  // Rows count within the current resource's list, not the task's, so the result changes with
  // doc()->currentResource.
  Assignment *assignment(int i) { return nth<Assignment>(doc()->currentResource->assignments, i); }

  Task *root = nullptr, *first = nullptr, *second = nullptr;
};

TEST_F(PlanningActionsTest, ResourceAndAssignmentEditsUndoAndRedo) {
  fire(110, 0, 0, "Crane");
  vlSetCurrentTask(first);
  fire(114);
  fire(114);
  // The cases share one document and build on each other. The two assignments made above take rows
  // 0 and 1, the inserted one becomes row 2, action 115 moves that row to second, and action 117
  // removes it, leaving second with none.
  const EditCase cases[] = {
      {"insert resource", 110, 0, 0, "Mason", 0, 939,
       [&] { EXPECT_STREQ(resource(2)->name, "Mason"); }},
      {"rename resource", 111, 0, 1, "Lift", 0, 942, [&] { EXPECT_STREQ(resource(1)->name, "Lift"); }},
      {"second rate", 112, 3, 0, nullptr, 12.5, 945,
       [&] {
         // Column 3 lands in rates[1]. The check on rates[0] would catch a column shifted by one.
         EXPECT_EQ(resource(0)->rates[1], 12.5);
         EXPECT_EQ(resource(0)->rates[0], 0);
       }},
      {"insert assignment", 114, 0, 0, nullptr, 0, 952,
       [&] {
         Assignment *a = static_cast<Assignment *>(doc()->currentResource->assignments->last->item);
         EXPECT_EQ(a->task, first);
         // The case passes 0 as its value, so the quantity of 5 comes from the insertion itself.
         EXPECT_EQ(a->quantity, 5.0);
         EXPECT_EQ(first->assignments->last->item, a);
       }},
      {"assignment to another task", 115, 0, 2, nullptr, 0, 955,
       [&] {
         // The assignment keeps row 2 in its resource's list; only the task lists change.
         EXPECT_EQ(assignment(2)->task, second);
         EXPECT_EQ(indexIn(first->assignments, assignment(2)), -1);
         EXPECT_GE(indexIn(second->assignments, assignment(2)), 0);
       }},
      {"quantity", 116, 1, 0, nullptr, 7, 958, [&] { EXPECT_EQ(assignment(0)->quantity, 7); }},
      {"rate kind", 116, 0, 0, nullptr, 2, 958, [&] { EXPECT_EQ(assignment(0)->rateKind, 2); }},
      {"remove assignment", 117, 0, 2, "0 128 5 3", 0, 961,
       [&] { EXPECT_EQ(second->assignments->count, 0u); }},
  };
  for (const auto &c : cases) {
    // Action 115 hands the assignment to the current task, so second must be current for that
    // case, while action 114 needs first.
    vlSetCurrentTask(c.action == 115 ? second : first);
    expectEdit(c);
  }
}

TEST_F(PlanningActionsTest, UndoOfAnAssignmentRemovalPutsItBackAtItsRowNotAtTheQuerysNumber) {
  vlSetCurrentTask(first);
  for (int i = 0; i < 3; i++) fire(114);
  Assignment *middle = assignment(1);
  // The query still holds an earlier action's text.
  fire(117, 0, 1, "0 128 5 3");
  vlUndo();
  // Comparing pointers shows that the same record returns to row 1, between its two neighbours.
  EXPECT_EQ(assignment(1), middle);
}

// Undo of an assignment insertion takes out that assignment even when
// another one was appended to the same lists since (here by undoing the
// removal of a resource whose assignment serves the same task).
TEST_F(PlanningActionsTest, UndoOfAnInsertionRemovesThatAssignment) {
  fire(110, 0, 0, "Crane");
  vlSetCurrentTask(first);
  doc()->currentResource = resource(1);
  fire(114);
  Assignment *crane = assignment(0);
  doc()->currentResource = resource(0);
  fire(114);
  Assignment *mine = assignment(0);
  // The task's list goes from crane, mine to mine alone, then to mine, crane after the undo.
  // Undoing the insertion by dropping the last entry would therefore take the wrong one.
  fire(113, 0, 1);  // the crane's assignment leaves the task
  vlUndo();         // and comes back after mine
  ASSERT_EQ(first->assignments->last->item, crane);
  vlUndo();         // the insertion of mine
  EXPECT_EQ(indexIn(first->assignments, mine), -1);
  EXPECT_GE(indexIn(first->assignments, crane), 0);
  EXPECT_EQ(indexIn(resource(0)->assignments, mine), -1);
  expectSound();
}

TEST_F(PlanningActionsTest, RemovingTheCurrentResourceMovesTheCurrentOne) {
  fire(110, 0, 0, "Crane");
  doc()->currentResource = resource(1);
  vlSetCurrentTask(first);
  for (int i = 0; i < 3; i++) fire(114);
  // Kept as a pointer because resource(1) no longer finds the crane once it is removed.
  Resource *crane = resource(1);
  expectRoundTrip("current resource", [&] { fire(113, 0, 1); }, 948, [&] {
    EXPECT_EQ(doc()->currentResource, resource(0));
    EXPECT_EQ(first->assignments->count, 0u);
    EXPECT_EQ(crane->assignments->count, 3u) << "they stay with their resource";
  });
  vlUndo();
  EXPECT_EQ(doc()->currentResource, crane);
}

TEST_F(PlanningActionsTest, TaskChangeMovesSelectedElementsIntoTheCurrentTask) {
  Wall *a = drawWall(1, 1, 6, 1);
  Wall *b = drawWall(1, 5, 6, 5);
  vlSetCurrentTask(first);
  Wall *c = drawWall(1, 9, 6, 9);  // already in the current task
  // The wall c is selected too but already belongs to first, so it must not be listed twice: a, b
  // and c make 3.
  a->selected = b->selected = c->selected = 1;
  expectRoundTrip("two pairs", [&] { fire(108); }, 933, [&] {
    EXPECT_EQ(a->task, first);
    EXPECT_EQ(b->task, first);
    EXPECT_EQ(doc()->picked, b);
    EXPECT_EQ(first->elements->count, 3u);
  });
  // An element whose task is none (an unresolved index read from a file).
  mmRemoveItem(a->task->elements, a);
  // Cleared only after the removal above, which reaches the list through a->task.
  a->task = nullptr;
  b->selected = c->selected = 0;
  vlSetCurrentTask(second);
  expectRoundTrip("old task none", [&] { fire(108); }, 933, [&] { EXPECT_EQ(a->task, second); });
  vlUndo();
  // The undo has to restore the missing task as null, not leave second in place.
  EXPECT_EQ(a->task, nullptr);
}

TEST_F(PlanningActionsTest, ParentChangeRefusesCyclesAndNoChange) {
  second->selected = 1;
  vlSetCurrentTask(first);
  expectRoundTrip("sibling under sibling", [&] { fire(109); }, 933, [&] {
    EXPECT_EQ(second->parent, first);
    EXPECT_EQ(indexIn(root->children, second), -1);
    EXPECT_GE(indexIn(first->children, second), 0);
  });
  second->selected = 0;
  // The root under its own descendant.
  root->selected = 1;
  // The current task is still first, a child of root, so the change would close a loop from root
  // to first and back.
  expectRefused("ancestor", [&] { fire(109); }, 937);
  root->selected = 0;
  expectRefused("nothing selected", [&] { fire(109); }, 937);
}

TEST_F(PlanningActionsTest, RefusalsRecordNothing) {
  fire(110, 0, 0, "Crane");
  vlSetCurrentTask(first);
  fire(114);
  // There are two resources and one assignment here, so resource row 5 and assignment rows 3 and 9
  // lie past the end. Indexes out of range expect -1, values that are not finite expect 1140.
  const std::vector<RefusalCase> cases = {
      {"duplicate resource", 110, 0, 0, "Crane", 0, 941},
      {"rename to an existing resource", 111, 0, 1, "-", 0, 944},
      {"remove the first resource", 113, 0, 0, nullptr, 0, 950},
      {"resource row past the list", 111, 0, 5, "X", 0, -1},
      {"value column past the six", 112, 6, 0, nullptr, 1, -1},
      {"negative value column", 112, -4, 0, nullptr, 1, -1},
      {"rate not a number", 112, 2, 0, nullptr, NAN, 1140},
      {"rate infinite", 112, 2, 0, nullptr, INFINITY, 1140},
      {"assignment column past the two", 116, 2, 0, nullptr, 1, -1},
      {"assignment row past the list", 117, 0, 3, nullptr, 0, -1},
      {"assignment update past the list", 115, 0, 9, nullptr, 0, -1},
      {"quantity not a number", 116, 1, 0, nullptr, NAN, 1140},
  };
  expectRefusals(cases);
}

TEST_F(PlanningActionsTest, WhileConnectedNothingHappensButRefusalsShow) {
  fire(110, 0, 0, "Crane");
  vlSetCurrentTask(first);
  fire(114);
  first->selected = 1;
  // Set after the preparation, since the actions above would change nothing once connected.
  doc()->connected = 1;
  expectRefused("duplicate resource", [&] { fire(110, 0, 0, "Crane"); }, 941);
  expectRefused("rename to an existing one", [&] { fire(111, 0, 1, "-"); }, 944);
  expectRefused("first resource", [&] { fire(113, 0, 0); }, 950);
  // Row 1 and the unused name "Fresh" avoid the three refusals checked above.
  for (int action = 108; action <= 117; action++)
    expectRefused("action " + std::to_string(action), [&] { fire(action, 0, 1, "Fresh", 1); }, -1);
}

}  // namespace
