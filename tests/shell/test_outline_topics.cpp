// The slab and path topics: rows from the prototype or the selected element,
// typed texts stored in the prototype or the line-style settings (or
// refused), and the undoable slab setters.
#include <gtest/gtest.h>

#include "model/path.h"
#include "model/slab.h"
#include "tests/shell/element_topic_fixture.h"

namespace {

// Drives the topic tables of actions 23, 19 and 50 through the fixture's build and edit helpers:
// build returns the rows to show, edit types a text into one row and reports it applied or
// refused. Under actions 23 and 19 an accepted text lands in the slab prototype or in the two
// global line settings. Under action 50 it goes to the selected slabs as a transaction that vlUndo
// reverses. Rows given to edit count from 1 while topic.rows counts from 0, so the slope at
// rows[5] is edited as row 6.
class OutlineTopicTest : public ElementTopicTest {};

TEST_F(OutlineTopicTest, SlabAndPathToolsShowTheirPrototypeRows) {
  kvTopic slab = build(23);
  EXPECT_EQ(slab.number, 23);
  EXPECT_EQ(doc()->parameterTopic, 23);
  EXPECT_EQ(slab.title, L"Slab");
  ASSERT_EQ(slab.rows.size(), 14u);
  EXPECT_EQ(slab.rows[2].label, L"Panel (Composite)");
  EXPECT_EQ(slab.rows[5].label, L"Slope (°)");
  EXPECT_EQ(slab.rows[6].kind, kvCellKind::Number);
  EXPECT_EQ(slab.rows[6].precision, 0);
  EXPECT_EQ(slab.rows[6].value, L"1");
  EXPECT_EQ(slab.rows[12].value, L"0");  // an empty outline has no points
  EXPECT_EQ(slab.rows[13].kind, kvCellKind::LabelFlagged);
  EXPECT_EQ(slab.rows[13].label.substr(0, 2), L"U↑") << "no influence: heat flows up";

  doc()->prototypes.slab->influence = 0.5;
  EXPECT_EQ(build(23).rows[13].label.substr(0, 2), L"U↓");

  kvTopic path = build(19);
  EXPECT_EQ(path.number, 19);
  EXPECT_EQ(path.title, L"Path");
  ASSERT_EQ(path.rows.size(), 6u);
  EXPECT_EQ(path.rows[2].label, L"Width (px)");
  EXPECT_EQ(path.rows[5].value, L"0");
}

// (action, grid row, typed text) -> the stored value, or refused.
struct OutlineCase {
  int action;
  int row;
  const wchar_t *typed;
  bool refused;
  // Not read when refused is set, so the refused cases simply pass 0.
  double expected;
};

// Reads back the place an edit should have written. Rows not named here fall through to the line
// smooth setting, so a case for another row needs its own branch first.
double outlineField(int action, int row) {
  const Slab *s = vlVelor->prototypes.slab;
  if (action == 23 && row == 4) return s->height;
  if (action == 23 && row == 5) return s->influence;
  if (action == 23 && row == 6) return s->inclination;
  const bool width = action == 23 ? row == 7 : row == 3;
  return width ? vlDefaultLineWidth : vlDefaultLineSmooth;
}

class OutlineEdit : public OutlineTopicTest, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(OutlineEdit, StoresOrRefuses) {
  const OutlineCase &c = GetParam();
  // Both settings are global and start at 2, a value that no accepted case stores, so a stored
  // text always shows as a change.
  vlDefaultLineWidth = 2;
  vlDefaultLineSmooth = 2;
  const double before = outlineField(c.action, c.row);
  const kvEditResult result = edit(c.action, c.row, c.typed);
  EXPECT_EQ(doc()->currentAction, c.action);
  if (c.refused) {
    EXPECT_EQ(result, kvEditRefused);
    EXPECT_EQ(outlineField(c.action, c.row), before);
    EXPECT_EQ(lastStatus(), 1105);
  } else {
    EXPECT_EQ(result, kvEditApplied);
    EXPECT_DOUBLE_EQ(outlineField(c.action, c.row), c.expected);
  }
}

// The pairs sit on both sides of a limit: 85 passes and 85.5 does not, a width of 10 passes and 0
// or 11 does not. A width of 3.9 is cut to 3, not rounded.
INSTANTIATE_TEST_SUITE_P(
    Rows, OutlineEdit,
    ::testing::Values(OutlineCase{23, 4, L"0.3", false, 0.3}, OutlineCase{23, 4, L"nan", true, 0},
                      OutlineCase{23, 5, L"0.5", false, 0.5}, OutlineCase{23, 5, L"0x10", true, 0},
                      OutlineCase{23, 6, L"85", false, 85}, OutlineCase{23, 6, L"85.5", true, 0},
                      OutlineCase{23, 6, L"-1", true, 0}, OutlineCase{23, 6, L"inf", true, 0},
                      OutlineCase{23, 7, L"10", false, 10}, OutlineCase{23, 7, L"3.9", false, 3},
                      OutlineCase{23, 7, L"0", true, 0}, OutlineCase{23, 7, L"11", true, 0},
                      OutlineCase{23, 7, L"abc", true, 0}, OutlineCase{23, 8, L"7", false, 7},
                      OutlineCase{23, 8, L"0", true, 0}, OutlineCase{23, 8, L"1e300", true, 0},
                      OutlineCase{19, 3, L"4", false, 4}, OutlineCase{19, 3, L"-inf", true, 0},
                      OutlineCase{19, 4, L"5", false, 5}, OutlineCase{19, 4, L"99999999999", true, 0}));

TEST_F(OutlineTopicTest, SelectedSlabsTakeTheHeightInOneUndoableTransaction) {
  draw(23, 10, 10, 14, 13);
  draw(23, 20, 20, 24, 23);
  Slab *a = static_cast<Slab *>(floor()->slabs->first->item);
  Slab *b = static_cast<Slab *>(floor()->slabs->last->item);
  ASSERT_NE(a, b);
  // With b already at the typed height, only a has a change to record, which the undo below makes
  // visible.
  b->height = 0.4;
  select({a, b});
  kvTopic shown = build(50);
  EXPECT_EQ(shown.number, 23);
  EXPECT_EQ(shown.shownId, a->id);
  EXPECT_EQ(shown.rows[12].value, L"2");  // the outline drawn so far
  const size_t before = doc()->transactions->count;
  EXPECT_EQ(edit(50, 4, L"0.4"), kvEditApplied);
  // One edit over two slabs adds a single transaction, so one undo takes it all back.
  ASSERT_EQ(doc()->transactions->count, before + 1);
  EXPECT_EQ(lastStatus(), 311);
  EXPECT_DOUBLE_EQ(a->height, 0.4);
  EXPECT_DOUBLE_EQ(b->height, 0.4);
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(lastStatus(), 312);
  EXPECT_DOUBLE_EQ(a->height, 0);
  EXPECT_DOUBLE_EQ(b->height, 0.4) << "already 0.4: not recorded";
  // Influence and slope each report their own status after the edit, 313 and 315, where the height
  // reported 311.
  for (auto [row, typed, done] : {std::tuple{5, L"0.5", 313}, std::tuple{6, L"30", 315}}) {
    EXPECT_EQ(edit(50, row, typed), kvEditApplied);
    EXPECT_EQ(lastStatus(), done);
  }
  EXPECT_DOUBLE_EQ(a->influence, 0.5);
  EXPECT_DOUBLE_EQ(a->inclination, 30);
  expectSound();
}

}  // namespace
