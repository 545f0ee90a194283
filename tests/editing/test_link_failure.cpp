// The insertion tools and redo under failing allocations: for each tool the
// first, second, ... allocation of its commit (the press; the release for
// posts), and then of the redo of a whole element, fails until the element
// goes in. Every failed attempt must leave the model and the history exactly
// as they were (the undone edit that a commit would drop stays redoable) and
// show the tool's failure text; the checker passes after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "editing/insertion.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/floor.h"
#include "model/opening.h"
#include "model/transaction.h"
#include "model/wall.h"
#include "tests/editing/editing_fixture.h"
#include "tests/model/link_failure_snapshot.h"

namespace {

struct ToolCase {
  const char *name;
  int action;
  int (*tool)();
  int failure;          // the tool's "unable to insert" text
  bool commitsAtRelease;  // posts; the others commit at the press
  double x0, y0, x1, y1;  // the element drawn
};

// Walls and beams end at a corner of two others, so their join makes a new
// junction; the opening goes into the first wall.
const ToolCase cases[] = {
    {"Wall", 30, vlWallTool, 220, false, 9, 6, 4, 6},
    {"Beam", 6, vlBeamTool, 263, false, 9, 16, 4, 16},
    {"Post", 8, vlColumnTool, 274, true, 20, 20, 20, 20},
    {"Slab", 23, vlSlabTool, 310, false, 20, 20, 24, 23},
    {"Opening", 16, vlOpeningTool, 233, false, 3, 1, 5, 1},
};

void PrintTo(const ToolCase &c, std::ostream *os) { *os << c.name; }

// The model with the history: its transactions, in order, and their done
// flags. A failed press still registered and freed the tool's copy: the slot
// it leaves free at the end of the object table is no element, so free slots
// at the end are not compared.
ModelSnapshot snapshot() {
  ModelSnapshot s = ModelSnapshot::of(vlVelor);
  std::vector<const void *> &objects = s.items["objects"];
  while (!objects.empty() && !objects.back()) objects.pop_back();
  s.list("transactions", vlVelor->transactions);
  for (ListNode *n = vlVelor->transactions->first; n; n = n->next)
    s.numbers["done flags"].push_back(static_cast<Transaction *>(n->item)->done);
  return s;
}

class LinkFailureTest : public EditingTest, public ::testing::WithParamInterface<ToolCase> {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    draw(30, 1, 1, 9, 1);
    draw(30, 9, 1, 9, 6);
    draw(6, 1, 10, 9, 10);
    draw(6, 9, 10, 9, 16);
    expectSound();
  }

  void TearDown() override {
    mmFailAllocation(0);
    EditingTest::TearDown();
  }

  bool hasFailureText() const {
    std::vector<int> texts = bridge().statusTexts();
    return std::find(texts.begin(), texts.end(), GetParam().failure) != texts.end();
  }
};

TEST_P(LinkFailureTest, FailedCommitLeavesModelAndHistoryAsTheyWere) {
  const ToolCase &c = GetParam();
  // An undone edit at the tail: a commit drops it only once it has succeeded.
  draw(c.action, c.x0 + 0.5, c.y0, c.x1 + 0.5, c.y1);
  ASSERT_EQ(vlUndo(), 1);
  Transaction *undone = vlFirstUndoneTransaction();
  ASSERT_NE(undone, nullptr);
  ModelSnapshot before = snapshot();
  Transaction *newestDone = vlLastDoneTransaction();
  uint32_t n = 1;
  for (; n < 1000; n++) {
    bridge().statuses.clear();
    if (c.commitsAtRelease) {
      doc()->currentAction = c.action;
      press(c.x0, c.y0);
      mmFailAllocation(n);
      doc()->phase = vlPhaseRelease;
      c.tool();
      mmFailAllocation(0);
      doc()->phase = vlPhaseHover;
    } else {
      doc()->currentAction = 50;  // a slot that does nothing: only the pick runs
      press(c.x0, c.y0);
      doc()->currentAction = c.action;
      mmFailAllocation(n);
      doc()->phase = vlPhasePress;
      c.tool();
      mmFailAllocation(0);
      // Ended away from the press: a slab released on its press point is
      // withdrawn.
      drag(c.x1, c.y1);
      release(c.x1, c.y1);
    }
    ASSERT_EQ(vlCheckDocument(), 1) << "allocation " << n << ": " << vlDocumentFault();
    if (vlLastDoneTransaction() != newestDone) break;
    ASSERT_TRUE(kvSameModel(before, snapshot())) << "allocation " << n << " failed";
    EXPECT_TRUE(hasFailureText()) << "allocation " << n;
    EXPECT_EQ(vlFirstUndoneTransaction(), undone) << "allocation " << n;
  }
  ASSERT_LT(n, 1000u) << "never committed";
  EXPECT_EQ(vlLastDoneTransaction()->type, c.action);
  EXPECT_EQ(vlFirstUndoneTransaction(), nullptr);  // dropped by the commit that succeeded
}

TEST_P(LinkFailureTest, FailedRedoLeavesModelAndHistoryAsTheyWere) {
  const ToolCase &c = GetParam();
  draw(c.action, c.x0, c.y0, c.x1, c.y1);
  Transaction *t = vlLastDoneTransaction();
  ASSERT_EQ(t->type, c.action);
  ASSERT_EQ(vlUndo(), 1);
  ModelSnapshot before = snapshot();
  uint32_t n = 1;
  for (; n < 1000; n++) {
    bridge().statuses.clear();
    mmFailAllocation(n);
    int redone = vlRedo();
    mmFailAllocation(0);
    ASSERT_EQ(vlCheckDocument(), 1) << "allocation " << n << ": " << vlDocumentFault();
    if (redone) break;
    ASSERT_TRUE(kvSameModel(before, snapshot())) << "allocation " << n << " failed";
    EXPECT_TRUE(hasFailureText()) << "allocation " << n;
    EXPECT_EQ(vlFirstUndoneTransaction(), t) << "allocation " << n;
  }
  ASSERT_LT(n, 1000u) << "never redone";
  EXPECT_GT(n, 1u) << "the redo allocates nothing";
  EXPECT_EQ(vlLastDoneTransaction(), t);
  // Undone and redone once more, the element is back where the tool put it
  // with the same corners (its junctions are made anew, at new addresses).
  auto shapes = [] {
    ModelSnapshot s = snapshot();
    for (auto it = s.items.begin(); it != s.items.end();)
      it = it->first.find("junction") != std::string::npos ? s.items.erase(it) : std::next(it);
    return s;
  };
  ModelSnapshot redone = shapes();
  ASSERT_EQ(vlUndo(), 1);
  ASSERT_EQ(vlRedo(), 1);
  EXPECT_TRUE(kvSameModel(redone, shapes()));
}

INSTANTIATE_TEST_SUITE_P(EveryTool, LinkFailureTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<ToolCase> &info) { return info.param.name; });

// The floor-wide links of the deletion and duplication performers: the
// floor's elements go back into their groups' records, tasks' elements and
// constructions' users all together or not at all.
class FloorLinkFailureTest : public EditingTest {
 protected:
  static ModelSnapshot sorted(ModelSnapshot s) {
    for (auto &entry : s.items) std::sort(entry.second.begin(), entry.second.end());
    return s;
  }
};

TEST_F(FloorLinkFailureTest, PutsEveryElementBackOrNone) {
  draw(30, 1, 1, 9, 1);
  draw(30, 9, 1, 9, 6);
  draw(6, 1, 10, 9, 10);
  draw(8, 20, 20, 20, 20);
  draw(23, 20, 30, 24, 33);
  draw(16, 3, 1, 5, 1);
  struct {
    const char *name;
    int (*link)(Floor *, int);
  } links[] = {{"group records", vlLinkFloorGroupRecords},
               {"task elements", vlLinkFloorTaskElements},
               {"composite users", vlLinkFloorCompositeUsers}};
  for (auto &c : links) {
    SCOPED_TRACE(c.name);
    ModelSnapshot linked = snapshot();
    ASSERT_EQ(c.link(floor(), 0), 1);
    ModelSnapshot before = snapshot();
    uint32_t n = 1;
    for (; n < 1000; n++) {
      mmFailAllocation(n);
      int done = c.link(floor(), 1);
      mmFailAllocation(0);
      if (done) break;
      ASSERT_TRUE(kvSameModel(before, snapshot())) << "allocation " << n << " failed";
    }
    EXPECT_GT(n, 2u) << "links fewer than two elements";
    // Every element is back once, though the lists' order is the floor's.
    EXPECT_TRUE(kvSameModel(sorted(linked), sorted(snapshot())));
    expectSound();
  }
}

}  // namespace
