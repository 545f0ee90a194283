// The selection query form of the property grid, headless: each row selects
// by its criterion, then the views holding the selection are fitted and the
// first planar element's floor becomes current; an over-long name is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/floor.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/slab.h"
#include "panels/topics/selection_topic.h"
#include "panels/topics/topic.h"
#include "model/solid_generation.h"
#include "tests/editing/editing_fixture.h"
#include "tests/editing/solids_text.h"

namespace {

class SelectionTopicTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    savedLanguage = vlDefaultLanguage;
    vlDefaultLanguage = 2;
  }
  void TearDown() override {
    vlDefaultLanguage = savedLanguage;
    EditingTest::TearDown();
  }
  kvEditResult edit(int row, const std::wstring &typed) {
    doc()->currentAction = 50;
    doc()->picked = nullptr;
    kvTopic topic = kvBuildTopic();
    bridge().statuses.clear();
    bridge().refreshes.clear();
    bool rebuild = false;
    return kvApplyTopicEdit(topic, row, typed, &rebuild);
  }
  bool refreshed(int mask, int flags) const {
    for (const auto &r : bridge().refreshes)
      if (r.mask == mask && r.flags == flags) return true;
    return false;
  }
  int savedLanguage = 1;
};

TEST_F(SelectionTopicTest, FormShowsItsRowsAndKindBits) {
  doc()->currentAction = 50;
  doc()->prototypes.slab->fillColour = 0;
  kvTopic topic = kvBuildTopic();
  EXPECT_EQ(topic.number, 50);
  EXPECT_EQ(topic.title, L"Selection");
  ASSERT_EQ(topic.rows.size(), 4u);
  EXPECT_EQ(topic.rows[0].kind, kvCellKind::Empty);
  EXPECT_EQ(topic.rows[1].value, L"");  // fill 0 shows nothing
  EXPECT_EQ(topic.rows[3].kind, kvCellKind::Choice);
  EXPECT_EQ(topic.rows[3].value, L"");
  doc()->prototypes.slab->fillColour = 7;
  EXPECT_EQ(kvBuildTopic().rows[1].value, L"7");

  EXPECT_EQ(kvKindTypeBits(L"Wall"), 0x80000);
  EXPECT_EQ(kvKindTypeBits(L"Lamp"), 512);
  EXPECT_EQ(kvKindTypeBits(L"Post"), 8);
  EXPECT_EQ(kvKindTypeBits(L""), 0x800000);
  EXPECT_EQ(kvKindTypeBits(L"wall"), 0x800000);  // compared exactly
}

TEST_F(SelectionTopicTest, KindQuerySelectsAndFitsThePlan) {
  draw(30, 10, 10, 20, 10);
  draw(30, 10, 20, 20, 20);
  ObjectHeader *wall = static_cast<ObjectHeader *>(floor()->walls->first->item);
  Floor *wallFloor = floor();
  vlUnselectAll();
  doc()->viewKind = 4;
  EXPECT_EQ(edit(4, L"Wall"), kvEditApplied);
  EXPECT_EQ(wall->selected, 1);
  EXPECT_EQ(doc()->currentFloor, wallFloor);
  EXPECT_TRUE(refreshed(0x800017, 2));
  EXPECT_EQ(doc()->viewKind, 4);          // the fitting leaves the view as it was
  EXPECT_EQ(doc()->currentAction, 50);    // and the select tool current

  // The empty entry selects nothing and repaints only the plan.
  EXPECT_EQ(edit(4, L""), kvEditApplied);
  EXPECT_EQ(wall->selected, 0);
  EXPECT_TRUE(refreshed(1, 1));
  EXPECT_FALSE(refreshed(0x800017, 2));
}

// A query colours the solids of what it selects and of what it leaves:
// those are made again, not the whole model (a walk of every element at
// 100,000 walls), and the list is what a regeneration from nothing makes.
// A query that makes another floor current builds what that floor shows.
TEST_F(SelectionTopicTest, AQueryMakesAgainTheSolidsWhoseSelectionChanged) {
  bridge().refresh = [](int, int flags) {
    if (flags & 2) vlRegenerateBuildingSolids();
    if (flags & 6) vlCutSolidsAtElevation();
  };
  draw(30, 10, 10, 20, 10);
  draw(30, 15, 10, 15, 20);  // a T
  draw(6, 10, 14, 20, 14);
  Floor *ground = floor();
  Floor *upper = vlCopyFloor(doc()->prototypes.floor);
  upper->level = 3;
  ASSERT_EQ(vlLinkFloor(upper), 1);
  vlSetCurrentFloor(upper);
  draw(8, 12, 12, 12, 12);  // a post up there
  vlSetCurrentFloor(ground);
  vlUnselectAll();
  regenerate();
  const struct {
    const wchar_t *kind;
    bool whole;  // the query made another floor current
  } cases[] = {{L"Beam", false}, {L"Wall", false}, {L"Post", true}, {L"Wall", true}, {L"Beam", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    const uint64_t whole = vlWholeRegenerations();
    EXPECT_EQ(edit(4, c.kind), kvEditApplied);
    EXPECT_EQ(vlWholeRegenerations() - whole, c.whole ? 1u : 0u);
    ASSERT_EQ(differenceFromNothing(), "");
  }
  bridge().refresh = nullptr;
}

TEST_F(SelectionTopicTest, QueryTextsAreBoundedAndNumbersChecked) {
  std::strcpy(vlDefaultSelectQuery, "kept");
  // 300 bytes do not fit the 256-byte query field: refused, field unchanged.
  bridge().scriptSearches.clear();
  EXPECT_EQ(edit(1, std::wstring(300, L'w')), kvEditRefused);
  EXPECT_STREQ(vlDefaultSelectQuery, "kept");
  EXPECT_EQ(lastStatus(), 1106);
  EXPECT_TRUE(bridge().scriptSearches.empty());  // a refused name is not searched either
  EXPECT_EQ(edit(1, L"wal"), kvEditApplied);
  EXPECT_STREQ(vlDefaultSelectQuery, "wal");
  EXPECT_EQ(bridge().scriptSearches, std::vector<std::wstring>{L"wal"});
  EXPECT_EQ(edit(2, L"7"), kvEditApplied);  // the other rows search nothing
  EXPECT_EQ(bridge().scriptSearches.size(), 1u);

  EXPECT_EQ(edit(3, L"2.5"), kvEditApplied);
  EXPECT_DOUBLE_EQ(vlDefaultSelectCloseness, 2.5);
  EXPECT_EQ(edit(3, L"abc"), kvEditApplied);  // no number reads 0
  EXPECT_DOUBLE_EQ(vlDefaultSelectCloseness, 0);
  EXPECT_EQ(edit(2, L"inf"), kvEditRefused);
  EXPECT_EQ(edit(2, L"7"), kvEditApplied);
}

}  // namespace
