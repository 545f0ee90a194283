// Memory running out while a table action builds or applies its
// transaction: the action is not recorded and the document is exactly as it
// was; once memory suffices the same action goes through.
#include "table_actions_fixture.h"

namespace {

// Seeds a small document on top of the table fixture, so that the rows of the test have existing
// entries, a selected wall and a current group to act on.
class TableActionFailuresTest : public TableActionsTest {
 protected:
  void SetUp() override {
    TableActionsTest::SetUp();
    fire(104, 0, 0, "Name");
    fire(98, 0, 0, "Doors");
    drawWall(1, 1, 6, 1)->selected = 1;
    vlSetCurrentGroup(nth<Group>(doc()->groups, 0));
    fire(130, 0, 0, "Height");
  }
};

TEST_F(TableActionFailuresTest, EveryFailingAllocationLeavesTheDocumentAsItWas) {
  // The order matters: nothing is undone between rows, so each action starts from the document
  // that the earlier successful ones left.
  const EditCase cases[] = {
      {"insert group", 98, 0, 0, "Windows", 0, 904},
      {"insert field", 104, 0, 0, "Cost", 0, 922},
      {"remove field", 106, 2, 0, nullptr, 0, 928},
      {"group change", 101, 0, 0, nullptr, 0, 916},
      {"remove group", 102, 0, 1, nullptr, 0, 918},
      {"attribute", 107, 0, 0, "x", 0, 931},
      {"insert resource", 110, 0, 0, "Crane", 0, 939},
      {"insert assignment", 114, 0, 0, nullptr, 0, 952},
      {"remove assignment", 117, 0, 0, nullptr, 0, 961},
      {"insert composite", 118, 0, 0, "Double", 0, 965},
      {"insert layer", 122, 0, 0, "| |", 0, 980},
      {"remove layer", 125, 0, 1, nullptr, 0, 989},
      {"insert material", 126, 0, 0, "Brick", 0, 993},
      {"remove material", 129, 0, 1, nullptr, 0, 1002},
      {"insert concept", 130, 0, 0, "Width", 0, 1006},
      {"insert fact", 134, 2, 0, "Height", 0, 1019},
      {"remove fact", 139, 2, 0, nullptr, 0, 1025},
      {"insert rule", 140, 0, 0, "Second", 0, 1029},
      {"remove rule", 142, 0, 1, nullptr, 0, 1035},
  };
  for (const EditCase &c : cases) {
    SCOPED_TRACE(c.name);
    bool done = false;
    // Fails the first allocation, then the second, and so on until the action is recorded. If five
    // allocations must all succeed, n = 1 to 5 leave no record and n = 6 goes through.
    for (uint32_t n = 1; n < 200 && !done; n++) {
      // Set before the snapshot, so that this reset never counts as a change.
      vlSetCurrentGroup(nth<Group>(doc()->groups, 0));
      const State before = state();
      const uint32_t history = doc()->transactions->count;
      mmFailAllocation(n);
      fire(c.action, c.x, c.y, c.query, c.value);
      // Switched off before the checks, whose own allocations must not fail.
      mmFailAllocation(0);
      expectSound();
      if (doc()->transactions->count != history) {
        done = true;
        EXPECT_EQ(lastStatus(), c.doneText);
      } else {
        // A mismatch ends the whole test, since later attempts would start from a damaged
        // document.
        ASSERT_TRUE(same(before, state())) << "allocation " << n;
      }
    }
    // Fails if 199 attempts never recorded the action.
    EXPECT_TRUE(done);
  }
}

}  // namespace
