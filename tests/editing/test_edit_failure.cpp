// The deletion and the boolean under failing allocations: undoing a deletion
// of every kind that needs lists to be linked again, and redoing a boolean,
// fail at the first, second, ... allocation until they go through. Every
// failed attempt leaves the model as it was (lists compared as sets, since a
// relink appends) and the checker passes.
#include <gtest/gtest.h>

#include <algorithm>

#include "editing/deletion.h"
#include "editing/geometral.h"
#include "model/task.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/transaction.h"
#include "tests/editing/editing_fixture.h"
#include "tests/model/link_failure_snapshot.h"

namespace {

ModelSnapshot sortedSnapshot() {
  ModelSnapshot s = ModelSnapshot::of(vlVelor);
  std::vector<const void *> &objects = s.items["objects"];
  while (!objects.empty() && !objects.back()) objects.pop_back();
  for (auto &entry : s.items) std::sort(entry.second.begin(), entry.second.end());
  for (auto it = s.items.begin(); it != s.items.end();)
    it = it->first.find("junction") != std::string::npos ? s.items.erase(it) : std::next(it);
  return s;
}

class EditFailureTest : public EditingTest {
 protected:
  void TearDown() override {
    mmFailAllocation(0);
    EditingTest::TearDown();
  }
  // Undo (or redo) under the n-th failing allocation until it succeeds.
  void failUntilDone(int (*step)()) {
    ModelSnapshot before = sortedSnapshot();
    Transaction *t = step == vlUndo ? vlLastDoneTransaction() : vlFirstUndoneTransaction();
    uint32_t n = 1;
    for (; n < 2000; n++) {
      mmFailAllocation(n);
      const int done = step();
      mmFailAllocation(0);
      ASSERT_EQ(vlCheckDocument(), 1) << "allocation " << n << ": " << vlDocumentFault();
      if (done) break;
      ASSERT_TRUE(kvSameModel(before, sortedSnapshot())) << "allocation " << n << " failed";
      ASSERT_EQ(step == vlUndo ? vlLastDoneTransaction() : vlFirstUndoneTransaction(), t);
    }
    ASSERT_LT(n, 2000u);
    EXPECT_GT(n, 2u) << "allocates nothing";
  }
};

TEST_F(EditFailureTest, UndoOfADeletionPutsEverythingBackOrNothing) {
  // Walls meeting at a corner, one with an opening, a slab, a sign, a text,
  // another floor, a task with a subtask that builds a wall.
  draw(30, 1, 1, 9, 1);
  draw(30, 9, 1, 9, 6);
  draw(16, 3, 1, 5, 1);
  draw(23, 20, 20, 24, 23);
  draw(22, 30, 30, 30, 30);
  draw(26, 35, 35, 35, 35);
  Floor *upper = vlCopyFloor(doc()->prototypes.floor);
  upper->level = 3;
  ASSERT_EQ(vlLinkFloor(upper), 1);
  Task *root = static_cast<Task *>(doc()->tasks->first->item);
  Task *task = vlCopyTask(doc()->prototypes.task);
  task->parent = root;
  ASSERT_EQ(vlLinkTask(task), 1);
  Task *child = vlCopyTask(doc()->prototypes.task);
  child->parent = task;
  ASSERT_EQ(vlLinkTask(child), 1);
  vlSetCurrentTask(task);
  draw(30, 40, 40, 45, 40);
  vlSetCurrentTask(root);
  const ModelSnapshot linked = sortedSnapshot();

  for (ListNode *n = floor()->walls->first; n; n = n->next) vlHeader(n->item)->selected = 1;
  vlHeader(floor()->slabs->first->item)->selected = 1;
  vlHeader(floor()->signs->first->item)->selected = 1;
  vlHeader(floor()->texts->first->item)->selected = 1;
  upper->selected = 1;
  task->selected = 1;
  doc()->currentAction = 45;
  press(70, 55);
  release(70, 55);
  ASSERT_EQ(vlLastDoneTransaction()->type, 45);
  expectSound();

  failUntilDone(vlUndo);
  // The allocation that fails last may be the tree sort's, which then keeps
  // the list as it stands: sorted again, the tasks are in tree order.
  vlSortTasks();
  EXPECT_TRUE(kvSameModel(linked, sortedSnapshot()));
}

TEST_F(EditFailureTest, RedoOfABooleanTakesEveryListOrNone) {
  draw(23, 10, 10, 20, 10);
  draw(23, 25, 25, 15, 25);
  Slab *a = static_cast<Slab *>(floor()->slabs->first->item);
  Slab *b = static_cast<Slab *>(floor()->slabs->last->item);
  for (auto [slab, points] : {std::pair{a, std::vector<Vector>{{20, 20, 0, 1}, {10, 20, 0, 1}}},
                              std::pair{b, std::vector<Vector>{{15, 15, 0, 1}, {25, 15, 0, 1}}}})
    for (const Vector &p : points)
      kwAppendPolylinePoint(static_cast<Polyline *>(slab->region->polylines->first->item), &p);
  a->selected = 1;
  const int32_t boolean = vlDefaultBoolean;
  vlDefaultBoolean = 1;  // a minus b
  doc()->currentAction = 36;
  press(24, 24);
  release(24, 24);
  vlDefaultBoolean = boolean;
  ASSERT_EQ(vlLastDoneTransaction()->type, 36);
  ASSERT_EQ(vlUndo(), 1);
  failUntilDone(vlRedo);
  EXPECT_FALSE(contains(floor()->slabs, a));
  EXPECT_FALSE(contains(a->composite->users, a));
}

}  // namespace
