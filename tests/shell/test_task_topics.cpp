// The task and dependency topics: rows of the prototype or the selected
// task, edits into the task prototype through the setters (or refused), the
// calendar dates, and a large plan with a loop of links.
#include <gtest/gtest.h>

#include <cmath>

#include "editing/property_setters.h"
#include "engineering/planning.h"
#include "tests/shell/element_topic_fixture.h"
#include "tests/shell/task_plan.h"

namespace {

// Fixture for the task topic tests. The tests build topics and type edits through the inherited
// helpers, then compare the rows with the document's own tasks.
class TaskTopicTest : public ElementTopicTest {
 protected:
  // Takes the first entry of the document's task list without checking, so the list must not be
  // empty.
  Task *root() { return static_cast<Task *>(doc()->tasks->first->item); }
};

TEST_F(TaskTopicTest, RowsOfTheRootLeafAndParentTasks) {
  kvTopic prototype = build(25);
  EXPECT_EQ(prototype.number, 25);
  EXPECT_EQ(prototype.title, L"Task");
  ASSERT_EQ(prototype.rows.size(), 20u);
  EXPECT_EQ(prototype.rows[6].label, L"Cost ($)");

  // Row 10 adds whole days to this date: 10.9 counts as 10, and January 30 plus 10 days is
  // February 9. The task runs backwards from 10.9 to 3, a span of 7.9 that row 16 shows as 7.
  doc()->date = Vector{2024, 1, 30, 1};
  Task *leaf = kvPlanTask(root(), 10.9, 3);
  select({leaf});
  kvTopic shown = build(50);
  EXPECT_EQ(shown.shownId, leaf->id);
  EXPECT_EQ(doc()->currentAction, 50);
  EXPECT_EQ(shown.rows[3].kind, kvCellKind::Number) << "a leaf's completion is edited";
  EXPECT_EQ(shown.rows[5].kind, kvCellKind::Text) << "a task with a parent has a weight";
  EXPECT_EQ(shown.rows[10].value, L"2024-02-09");
  EXPECT_EQ(shown.rows[16].value, L"7") << "duration of a reversed task";
  EXPECT_FALSE(shown.rows[4].value.empty()) << "the root's entry";

  // The root counts as a parent here because the leaf was planned under it above.
  select({root()});
  shown = build(25);
  EXPECT_EQ(doc()->currentAction, 50) << "the task tool shows the picked task under Selection";
  EXPECT_EQ(shown.rows[3].kind, kvCellKind::Label) << "a parent's completion is computed";
  EXPECT_EQ(shown.rows[5].kind, kvCellKind::Label);
  EXPECT_EQ(shown.rows[5].value, L"100.00");
  EXPECT_EQ(shown.rows[4].value, L"") << "no parent";
  EXPECT_EQ(shown.rows[19].value, L"1");

  EXPECT_EQ(build(9).number, 9);
  EXPECT_EQ(build(9).rows.size(), 1u);
}

// The setters' own actions are current only inside one apply: a rebuild then
// shows the Selection title alone, the task and slab setters as any other.
TEST_F(TaskTopicTest, SetterActionsShowTheSelectionTitleAlone) {
  for (int action : {83, 84, 85, 89, 90, 91, 92, 109}) {
    const kvTopic topic = build(action);
    EXPECT_EQ(topic.number, 0) << action;
    EXPECT_EQ(topic.title, L"Selection") << action;
    EXPECT_TRUE(topic.rows.empty()) << action;
    EXPECT_EQ(doc()->parameterTopic, 0) << action;
  }
}

// One typed edit. The row is one more than the index into the topic's rows: completion is rows[3]
// but row 4 here. The expected value is ignored when the edit is refused.
struct TaskCase {
  int row;
  const wchar_t *typed;
  bool refused;
  double expected;
};

// Reads back the prototype field behind an edited row, as a double so that one comparison serves
// them all. Row 6, the weight, falls to the default, as would a row not listed, so a new case
// needs its own branch.
double taskField(int row) {
  const Task *t = vlVelor->prototypes.task;
  switch (row) {
    case 2: return t->taskType;
    case 3: return t->priority;
    case 4: return t->completion;
    default: return t->weight;
  }
}

class TaskEdit : public TaskTopicTest, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(TaskEdit, StoresOrRefuses) {
  const TaskCase &c = GetParam();
  // A prototype with a parent shows an editable weight.
  doc()->prototypes.task->parent = root();
  // Read before the edit, so a refusal can be shown to leave the field untouched.
  const double before = taskField(c.row);
  const kvEditResult result = edit(25, c.row, c.typed);
  if (c.refused) {
    EXPECT_EQ(result, kvEditRefused);
    EXPECT_EQ(taskField(c.row), before);
    EXPECT_EQ(lastStatus(), 1105);
  } else {
    EXPECT_EQ(result, kvEditApplied);
    EXPECT_DOUBLE_EQ(taskField(c.row), c.expected);
    EXPECT_EQ(lastStatus(), 64);
  }
}

// Unknown words are not refused: "nothing" and "abc" store 0. Completion accepts 100 itself but
// not 100.5 or -1, and hexadecimal, infinite and NaN entries are refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, TaskEdit,
    ::testing::Values(TaskCase{2, L"Commitment", false, 4}, TaskCase{2, L"nothing", false, 0},
                      TaskCase{3, L"Minor", false, 4}, TaskCase{4, L"100", false, 100},
                      TaskCase{4, L"100.5", true, 0}, TaskCase{4, L"nan", true, 0},
                      TaskCase{4, L"-1", true, 0}, TaskCase{6, L"40", false, 40},
                      TaskCase{6, L"abc", false, 0}, TaskCase{6, L"0x20", true, 0},
                      TaskCase{6, L"inf", true, 0}));

// Editing a selected task reports status 342, not the prototype's 64, and a single undo restores
// the completion of 0.
TEST_F(TaskTopicTest, SelectedTaskTakesTheCompletionAndUndoes) {
  Task *a = kvPlanTask(root(), 0, 4);
  select({a});
  EXPECT_EQ(edit(50, 4, L"60"), kvEditApplied);
  EXPECT_EQ(lastStatus(), 342);
  EXPECT_DOUBLE_EQ(a->completion, 60);
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_DOUBLE_EQ(a->completion, 0);
  EXPECT_EQ(lastStatus(), 343);
}

TEST_F(TaskTopicTest, LoopedPlanOfFiveThousandTasksRebuilds) {
  std::vector<Task *> tasks = kvMakeLoopedPlan(5000);
  select({tasks[10]});
  kvTopic topic = build(50);
  // Action 50 with a task selected yields the task topic, number 25.
  ASSERT_EQ(topic.number, 25);
  TaskDates expected;
  expected.earlyStart = vlTaskEarlyStart(tasks[10]);
  EXPECT_EQ(topic.rows[11].value, kvFormatTaskDate(doc()->date, expected.earlyStart));
  select({tasks[4998]});
  // The 20 fixed rows are followed by one extra row and one for each attribute of the task.
  EXPECT_EQ(build(50).rows.size(), 20u + 1 + tasks[4998]->attributes->count);
}

// The task list numbers every task as vlTaskNumber does, nested ones and a
// task listed under another task than its parent included.
TEST_F(TaskTopicTest, TaskListNumbersAgreeWithTheWorkBreakdown) {
  Task *a = kvPlanTask(root(), 0, 1);
  Task *b = kvPlanTask(root(), 0, 1);
  Task *c = kvPlanTask(b, 0, 1);
  Task *stray = kvPlanTask(c, 0, 1);
  mmAppendItem(a->children, stray);  // listed under a as well (a damaged file)
  const kvChoiceLists lists = kvBuildChoiceLists(doc());
  ASSERT_EQ(lists.tasks->size(), doc()->tasks->count);
  size_t i = 0;
  // List entries are paired with document tasks by position, so both must keep the same order.
  for (ListNode *n = doc()->tasks->first; n; n = n->next, i++) {
    char number[256];
    vlTaskNumber(static_cast<Task *>(n->item), number, sizeof number);
    std::wstring wanted;
    for (const char *p = number; *p; p++) wanted += (wchar_t)*p;
    // The brackets make the match exact: [1.2] is not found inside [1.2.1].
    EXPECT_NE((*lists.tasks)[i].find(L"[" + wanted + L"]"), std::wstring::npos) << number;
  }
  EXPECT_NE(lists.tasks->back().find(L"[1.2.1.1]"), std::wstring::npos);
  // Takes the extra listing out again, leaving the task under its real parent before teardown.
  mmRemoveItem(a->children, stray);
}

// The vector holds year, month and day. One day before March 1 in leap year 2024 is February 29,
// and month 13 of 2023 carries into January 2024.
TEST(TaskDate, CalendarCarriesAndOutOfRangeShowsNothing) {
  EXPECT_EQ(kvFormatTaskDate(Vector{2024, 1, 30, 1}, 10.9), L"2024-02-09");
  EXPECT_EQ(kvFormatTaskDate(Vector{2024, 3, 1, 1}, -1), L"2024-02-29");
  EXPECT_EQ(kvFormatTaskDate(Vector{2023, 13, 1, 1}, 0), L"2024-01-01");
  EXPECT_EQ(kvFormatTaskDate(Vector{2024, 1, 1, 1}, std::nan("")), L"");
  EXPECT_EQ(kvFormatTaskDate(Vector{2024, 1, 1, 1}, 1e300), L"");
}

}  // namespace
