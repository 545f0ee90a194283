// Planning records and computations: constructors, copies and links; the
// work-breakdown tree and its numbers; completion and costs; early and late
// dates over textbook networks, loops of links and a large layered plan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/engineering/test_planning_fixture.h"

namespace {

// ---- Records ------------------------------------------------------------------

TEST(PlanningRecords, NewRecordsHaveTheirDefaults) {
  Task *t = vlNewTask();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type, vlTypeTask);
  EXPECT_EQ(t->id, -1);
  EXPECT_EQ(t->taskType, vlTaskTypeProject);
  EXPECT_EQ(t->priority, 2);
  EXPECT_EQ(t->completion, 0);
  EXPECT_EQ(t->weight, 100);
  EXPECT_EQ(t->parent, nullptr);
  EXPECT_EQ(t->start.w, 1);
  ASSERT_NE(t->attributes, nullptr);
  for (List *list : {t->children, t->dependencies, t->assignments, t->elements}) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(list->free, nullptr);  // a task's own lists own nothing
  }
  vlFreeTask(t);

  Dependency *d = vlNewDependency();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->type, vlTypeDependency);
  EXPECT_EQ(d->kind, vlFinishToStart);
  EXPECT_EQ(d->predecessor, nullptr);
  vlFreeDependency(d);

  Assignment *a = vlNewAssignment();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->quantity, 5.0);
  EXPECT_EQ(a->rateKind, 0);
  vlFreeAssignment(a);
}

TEST(PlanningRecords, ConstructorsReleaseEverythingWhenAnAllocationFails) {
  // Run under the sanitizers: a failure at any allocation leaves no leak.
  for (uint32_t n = 1; n <= 8; n++) {
    mmFailAllocation(n);
    Task *t = vlNewTask();
    mmFailAllocation(0);
    vlFreeTask(t);
  }
  for (uint32_t n = 1; n <= 3; n++) {
    mmFailAllocation(n);
    Resource *r = vlNewResource();
    mmFailAllocation(0);
    vlFreeResource(r);
    mmFailAllocation(n);
    Dependency *d = vlNewDependency();
    mmFailAllocation(0);
    vlFreeDependency(d);
  }
}

TEST_F(PlanTest, CopiedTaskKeepsItsParentAndJoinsTheTreeWhenLinked) {
  Group *g = newGroup("Tasks", {"Name"});
  Task *root = task(nullptr);
  Task *first = task(root, 0, 4);
  first->group = g;
  first->taskType = vlTaskTypeControl;
  first->priority = 5;
  first->completion = 40;
  first->weight = 30;
  ASSERT_NE(vlAppendAttribute(first, "Walls"), nullptr);

  Task *copy = vlCopyTask(first);
  ASSERT_NE(copy, nullptr);
  EXPECT_GE(copy->id, 0);
  EXPECT_EQ(vlObjectById(copy->id), copy);
  EXPECT_EQ(copy->parent, root);
  EXPECT_EQ(copy->group, g);
  EXPECT_EQ(copy->end.x, 4);
  EXPECT_EQ(copy->taskType, vlTaskTypeControl);
  EXPECT_EQ(copy->priority, 5);
  EXPECT_EQ(copy->completion, 40);
  EXPECT_EQ(copy->weight, 30);
  ASSERT_EQ(copy->attributes->count, 1u);
  EXPECT_STREQ(static_cast<char *>(copy->attributes->first->item), "Walls");
  EXPECT_EQ(root->children->count, 1u);  // not linked yet

  char number[32];
  vlTaskNumber(copy, number, sizeof number);
  EXPECT_STREQ(number, "1.0");  // not among its parent's children
  vlLinkTask(copy);
  vlTaskNumber(copy, number, sizeof number);
  EXPECT_STREQ(number, "1.2");
  EXPECT_EQ(g->records->last->item, copy);
  EXPECT_EQ(vlVelor->tasks->last->item, copy);

  vlUnlinkTask(copy);
  EXPECT_EQ(root->children->count, 1u);
  EXPECT_EQ(mmIndexOf(g->records, copy), -1);
  EXPECT_EQ(mmIndexOf(vlVelor->tasks, copy), -1);
  int32_t id = copy->id;
  vlFreeTask(copy);
  EXPECT_EQ(vlObjectById(id), nullptr);
}

TEST_F(PlanTest, DependencyLinksIntoBothTasksAndTheDocument) {
  Group *g = newGroup("Links", {"Name"});
  Task *root = task(nullptr);
  Task *a = task(root, 0, 2), *b = task(root, 3, 5);
  Dependency *d = link(a, b, vlFinishToFinish);
  EXPECT_EQ(a->dependencies->first->item, d);
  EXPECT_EQ(b->dependencies->first->item, d);
  EXPECT_EQ(vlVelor->dependencies->count, 1u);

  d->group = g;
  Dependency *copy = vlCopyDependency(d);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, d->id);
  EXPECT_EQ(copy->predecessor, a);
  EXPECT_EQ(copy->successor, b);
  EXPECT_EQ(copy->kind, vlFinishToFinish);
  vlLinkDependency(copy);
  EXPECT_EQ(g->records->count, 1u);
  EXPECT_EQ(a->dependencies->count, 2u);
  vlUnlinkDependency(copy);
  EXPECT_EQ(g->records->count, 0u);
  EXPECT_EQ(a->dependencies->count, 1u);
  EXPECT_EQ(b->dependencies->count, 1u);
  EXPECT_EQ(vlVelor->dependencies->count, 1u);
  vlFreeDependency(copy);
}

// ---- The tree ---------------------------------------------------------------------

TEST_F(PlanTest, TreeNumbersDepthsAndPreOrder) {
  Task *root = task(nullptr);
  Task *a = task(root), *b = task(root);
  Task *b1 = task(b), *b2 = task(b);
  Task *b21 = task(b2);

  struct Row {
    Task *task;
    const char *number;
    int depth;
    int subtasks;
  } rows[] = {{root, "1", 0, 5},   {a, "1.1", 1, 0},     {b, "1.2", 1, 3},
              {b1, "1.2.1", 2, 0}, {b2, "1.2.2", 2, 1}, {b21, "1.2.2.1", 3, 0}};
  for (const Row &row : rows) {
    char number[32];
    EXPECT_EQ(vlTaskNumber(row.task, number, sizeof number), 1);
    EXPECT_STREQ(number, row.number);
    EXPECT_EQ(vlTaskDepth(row.task), row.depth) << row.number;
    EXPECT_EQ(vlCountSubtasks(row.task), row.subtasks) << row.number;
  }

  EXPECT_EQ(vlIsAncestorTask(root, b21), 1);
  EXPECT_EQ(vlIsAncestorTask(b, b21), 1);
  EXPECT_EQ(vlIsAncestorTask(a, b21), 0);
  EXPECT_EQ(vlIsAncestorTask(b21, b), 0);
  EXPECT_EQ(vlIsAncestorTask(b, b), 0);

  List *order = mmNewList(mmCompareAddresses, nullptr);
  vlCollectTaskTree(order, root);
  std::vector<Task *> got;
  for (ListNode *node = order->first; node; node = node->next) got.push_back(static_cast<Task *>(node->item));
  EXPECT_EQ(got, (std::vector<Task *>{root, a, b, b1, b2, b21}));
  mmFreeList(order);
}

TEST_F(PlanTest, NumberThatDoesNotFitIsCutAtAWholePart) {
  Task *root = task(nullptr);
  Task *t = root;
  for (int i = 0; i < 12; i++) t = task(t);
  char number[8];
  EXPECT_EQ(vlTaskNumber(t, number, sizeof number), 0);
  EXPECT_STREQ(number, "1.1.1.1");
  char one[1] = {'x'};
  EXPECT_EQ(vlTaskNumber(t, one, sizeof one), 0);
  EXPECT_STREQ(one, "");
}

TEST_F(PlanTest, LoopingParentsAndSharedChildrenEndTheWalks) {
  // Only a damaged file can give these; the walks must still end and the
  // collected order must not hold a task twice (it would be freed twice).
  Task *root = task(nullptr);
  Task *a = task(root), *b = task(a);
  mmAppendItem(b->children, a);  // a is its own grandchild
  a->parent = b;
  EXPECT_EQ(vlTaskDepth(a), 1);
  EXPECT_EQ(vlIsAncestorTask(root, a), 0);
  char number[32];
  vlTaskNumber(a, number, sizeof number);

  List *order = mmNewList(mmCompareAddresses, nullptr);
  vlCollectTaskTree(order, root);
  EXPECT_EQ(order->count, 3u);
  mmFreeList(order);
  // The sums over the subtree end as well (they once recursed forever).
  b->completion = 50;
  EXPECT_TRUE(std::isfinite(vlTaskCompletion(root)));
  EXPECT_EQ(vlTaskCost(root), 0);
  EXPECT_EQ(vlTaskCommitment(root), 0);
  EXPECT_EQ(vlTaskExpense(root), 0);
  mmRemoveItem(b->children, a);
}

TEST_F(PlanTest, DeepTreesNeedNoDeepStack) {
  // A chain of 200,000 tasks: completion and cost walk it without recursion.
  Task *root = task(nullptr), *t = root;
  for (int i = 0; i < 200000; i++) t = task(t);
  t->completion = 40;
  EXPECT_DOUBLE_EQ(vlTaskCompletion(root), 40);
  EXPECT_EQ(vlTaskCost(root), 0);
  EXPECT_EQ(vlTaskOutstanding(root), 0);
}

// ---- Completion and cost ----------------------------------------------------------

TEST_F(PlanTest, CompletionIsTheMeanOfTheWeightedChildren) {
  struct Row {
    double completion1, weight1, completion2, weight2, expected;
  } rows[] = {{100, 100, 0, 100, 50}, {100, 100, 100, 50, 75}, {40, 100, 80, 100, 60}};
  for (const Row &row : rows) {
    Task *root = task(nullptr);
    Task *x = task(root), *y = task(root);
    x->completion = row.completion1, x->weight = row.weight1;
    y->completion = row.completion2, y->weight = row.weight2;
    EXPECT_DOUBLE_EQ(vlTaskCompletion(root), row.expected);
  }
  Task *leaf = task(nullptr);
  leaf->weight = 50, leaf->completion = 100;
  EXPECT_DOUBLE_EQ(vlTaskCompletion(leaf), 50);

  // A parent child counts with its own completion, not its weight.
  Task *root = task(nullptr);
  Task *parent = task(root), *leafChild = task(root);
  Task *grand = task(parent);
  grand->completion = 80;
  leafChild->completion = 20;
  parent->weight = 1;
  EXPECT_DOUBLE_EQ(vlTaskCompletion(root), 50);
}

TEST_F(PlanTest, AssignmentCostByRateKind) {
  Resource *r = resource(10, 15, 12, 7);
  Task *t = task(nullptr);
  struct Row {
    double kind, cost;
  } rows[] = {{0, 50},  {1, 75},  {1.7, 75}, {2, 60}, {3, 35},   {-0.5, 50},
              {4, 0},   {-1, 0},  {3.999, 35}, {std::nan(""), 0}, {1e300, 0}, {-1e300, 0}};
  for (const Row &row : rows) {
    Assignment a;
    a.resource = r, a.task = t, a.quantity = 5, a.rateKind = row.kind;
    EXPECT_DOUBLE_EQ(vlAssignmentCost(&a), row.cost) << row.kind;
  }
  Assignment orphan;
  EXPECT_EQ(vlAssignmentCost(&orphan), 0);
}

TEST_F(PlanTest, CostsSumLeavesAndParentsIgnoreTheirOwnAssignments) {
  Resource *mason = resource(10);
  Resource *crane = resource(0, 0, 12);
  Task *root = task(nullptr);
  Task *walls = task(root), *roof = task(root);
  Task *blocks = task(walls);
  assign(mason, blocks, 4);           // 40
  assign(crane, blocks, 5, 2);        // 60
  assign(mason, walls, 100);          // a parent's own: not counted
  assign(mason, roof, 2);             // 20
  EXPECT_DOUBLE_EQ(vlTaskCost(blocks), 100);
  EXPECT_DOUBLE_EQ(vlTaskCost(walls), 100);
  EXPECT_DOUBLE_EQ(vlTaskCost(root), 120);
  EXPECT_DOUBLE_EQ(vlResourceCost(mason), 1060);
  EXPECT_DOUBLE_EQ(vlResourceCost(crane), 60);
  roof->completion = 50;
  EXPECT_DOUBLE_EQ(vlTaskValue(roof), 1000);  // completion in percent times cost
}

TEST_F(PlanTest, CommitmentExpenseAndDelayOfConstraints) {
  struct Row {
    double completion;
    bool assigned;
    double commitment, expense;
  } rows[] = {{100, true, 80, 80}, {60, true, 80, 0}, {100, false, 0, 0}};
  for (const Row &row : rows) {
    Resource *r = resource(16);
    Task *root = task(nullptr);
    Task *c = task(root);
    c->taskType = vlTaskTypeConstraint;
    c->completion = row.completion;
    if (row.assigned) assign(r, c, 5);
    EXPECT_DOUBLE_EQ(vlTaskCommitment(root), row.commitment);
    EXPECT_DOUBLE_EQ(vlTaskExpense(root), row.expense);
    EXPECT_DOUBLE_EQ(vlTaskOutstanding(root), row.commitment - row.expense);
    EXPECT_EQ(vlTaskCommitment(c), 0);  // never the task itself
  }

  // A constraint below 100 % is descended for the expense: a constraint
  // grandchild at 100 % is spent; for the commitment the child counts whole.
  Resource *r = resource(1);
  Task *root = task(nullptr);
  Task *outer = task(root);
  outer->taskType = vlTaskTypeConstraint;
  outer->completion = 50;
  Task *inner = task(outer);
  inner->taskType = vlTaskTypeConstraint;
  inner->completion = 100;
  assign(r, inner, 30);
  assign(r, outer, 1);  // gives outer an assignment; a parent's own cost is not counted
  EXPECT_DOUBLE_EQ(vlTaskCommitment(root), 30);
  EXPECT_DOUBLE_EQ(vlTaskExpense(root), 30);
}

// ---- Dates and links ------------------------------------------------------------------

TEST_F(PlanTest, MetFinishToStartLinkMovesTheDates) {
  struct Row {
    double successorStart;
    int32_t kind;
    int met;
    double successorEarlyStart, predecessorLateEnd;
  } rows[] = {
      {10, vlFinishToStart, 1, 5, 10},   // met: S early at 5, P late at 10
      {3, vlFinishToStart, 0, 3, 5},     // not met: nothing moves
      {10, vlStartToStart, 1, 10, 5},    // other kinds never move dates
      {10, vlFinishToFinish, 1, 10, 5},
      {10, vlStartToFinish, 1, 10, 5},
  };
  for (const Row &row : rows) {
    Task *root = task(nullptr);
    Task *p = task(root, 0, 5), *s = task(root, row.successorStart, row.successorStart + 2);
    Dependency *d = link(p, s, row.kind);
    EXPECT_EQ(vlIsDependencyMet(d), row.met);
    EXPECT_DOUBLE_EQ(vlTaskEarlyStart(s), row.successorEarlyStart);
    EXPECT_DOUBLE_EQ(vlTaskEarlyEnd(s), row.successorEarlyStart + 2);
    EXPECT_DOUBLE_EQ(vlTaskLateEnd(p), row.predecessorLateEnd);
    EXPECT_DOUBLE_EQ(vlTaskLateStart(p), row.predecessorLateEnd - 5);
    EXPECT_DOUBLE_EQ(vlTaskEarlyStart(p), 0);
    EXPECT_DOUBLE_EQ(vlTaskLateEnd(s), row.successorStart + 2);
  }
}

TEST_F(PlanTest, TextbookNetworkGivesTheCriticalPath) {
  // A(3) precedes B(2) and C(4), both precede D(2); every task is drawn at
  // its earliest dates. Critical path A-C-D; B has two days of float.
  Task *root = task(nullptr);
  Task *a = task(root, 0, 3), *b = task(root, 3, 5), *c = task(root, 3, 7), *d = task(root, 7, 9);
  link(a, b), link(a, c), link(b, d), link(c, d);
  struct Row {
    Task *task;
    double es, ee, ls, le;
  } rows[] = {{a, 0, 3, 0, 3}, {b, 3, 5, 5, 7}, {c, 3, 7, 3, 7}, {d, 7, 9, 7, 9}};
  std::vector<TaskDates> all(vlVelor->tasks->count);
  EXPECT_EQ(vlComputeTaskDates(vlVelor->tasks, all.data()), 0);
  for (const Row &row : rows) {
    EXPECT_DOUBLE_EQ(vlTaskEarlyStart(row.task), row.es);
    EXPECT_DOUBLE_EQ(vlTaskEarlyEnd(row.task), row.ee);
    EXPECT_DOUBLE_EQ(vlTaskLateStart(row.task), row.ls);
    EXPECT_DOUBLE_EQ(vlTaskLateEnd(row.task), row.le);
    const TaskDates &dates = all[mmIndexOf(vlVelor->tasks, row.task)];
    EXPECT_DOUBLE_EQ(dates.earlyStart, row.es);
    EXPECT_DOUBLE_EQ(dates.earlyEnd, row.ee);
    EXPECT_DOUBLE_EQ(dates.lateStart, row.ls);
    EXPECT_DOUBLE_EQ(dates.lateEnd, row.le);
  }

  // Drawn later than its predecessors allow, a task's early start moves back
  // to the largest early end before it; it is not clamped to its own start.
  d->start.x = 8, d->end.x = 10;
  EXPECT_DOUBLE_EQ(vlTaskEarlyStart(d), 7);
  EXPECT_DOUBLE_EQ(vlTaskEarlyEnd(d), 9);
  EXPECT_DOUBLE_EQ(vlTaskLateEnd(c), 8);
}

TEST_F(PlanTest, LoopsOfMetLinksEndAndAreReported) {
  // A runs backwards from day 10 to 5, B from 5 to 10; linked both ways,
  // both links are met. Zero-length C and D at one date form a second loop,
  // and E is linked to itself, as a file or a script may give.
  Task *root = task(nullptr);
  Task *a = task(root, 10, 5), *b = task(root, 5, 10);
  Task *c = task(root, 4, 4), *d = task(root, 4, 4), *e = task(root, 1, 1);
  link(a, b), link(b, a), link(c, d), link(d, c), link(e, e);
  for (Task *t : {a, b, c, d, e}) {
    EXPECT_TRUE(std::isfinite(vlTaskEarlyStart(t)));
    EXPECT_TRUE(std::isfinite(vlTaskLateEnd(t)));
  }
  // Asked from A, the link back into A is the one left out: B keeps its own
  // start (5), so A starts early at B's early end, 10.
  EXPECT_DOUBLE_EQ(vlTaskEarlyStart(a), 10);
  EXPECT_DOUBLE_EQ(vlTaskEarlyStart(e), 1);
  std::vector<TaskDates> all(vlVelor->tasks->count);
  EXPECT_GT(vlComputeTaskDates(vlVelor->tasks, all.data()), 0);
}

TEST_F(PlanTest, LayeredPlanOfTwoThousandTasksIsComputedInOneWalk) {
  // 200 layers of 10 tasks of one day, each task linked to every task of the
  // layer before: 10^199 paths lead to the last layer, so only a walk that
  // visits each task once ends at all.
  const int layers = 200, width = 10;
  Task *root = task(nullptr);
  std::vector<Task *> previous, current;
  for (int layer = 0; layer < layers; layer++) {
    current.clear();
    for (int i = 0; i < width; i++) {
      Task *t = task(root, layer, layer + 1);
      for (Task *p : previous) link(p, t);
      current.push_back(t);
    }
    previous.swap(current);
  }
  std::vector<TaskDates> all(vlVelor->tasks->count);
  EXPECT_EQ(vlComputeTaskDates(vlVelor->tasks, all.data()), 0);
  EXPECT_DOUBLE_EQ(vlTaskEarlyEnd(previous.back()), layers);
  EXPECT_DOUBLE_EQ(vlTaskLateStart(static_cast<Task *>(root->children->first->item)), 0);
  for (uint32_t i = 1; i < vlVelor->tasks->count; i += 97) {
    const Task *t = static_cast<Task *>(mmNthItem(vlVelor->tasks, i));
    EXPECT_DOUBLE_EQ(all[i].earlyStart, t->start.x);
    EXPECT_DOUBLE_EQ(all[i].lateEnd, t->end.x);
  }
}

TEST_F(PlanTest, LinkEndPointsByKind) {
  Task *root = task(nullptr);
  Task *p = task(root, 1, 2), *s = task(root, 3, 4);
  p->start.y = p->end.y = 10;
  s->start.y = s->end.y = 20;
  struct Row {
    int32_t kind;
    double startX, endX;
  } rows[] = {{0, 1, 3}, {1, 1, 4}, {2, 2, 3}, {3, 2, 4}, {4, -7, -8}, {-1, -7, -8}};
  for (const Row &row : rows) {
    Dependency *d = link(p, s, row.kind);
    Vector start{-7, 0, 0, 1}, end{-8, 0, 0, 1};
    vlDependencyEndPoints(d, &start, &end);
    EXPECT_EQ(start.x, row.startX) << row.kind;
    EXPECT_EQ(end.x, row.endX) << row.kind;
    if (row.kind >= 0 && row.kind <= 3) {
      EXPECT_EQ(start.y, 10);
      EXPECT_EQ(end.y, 20);
    }
  }
}

}  // namespace
