// The floor, elevation and space topics: rows of the prototype or the
// selected element, edits into the prototype (or refused) and the undoable
// space setters.
#include <gtest/gtest.h>

#include <string>

#include "model/floor.h"
#include "model/space.h"
#include "model/text_conversion.h"
#include "tests/shell/element_topic_fixture.h"

namespace {

// Checks the same rows in two settings: with a tool current, where an edit goes into the
// prototype, and with elements selected under action 50, where it changes those elements and can
// be undone. The prototype edits are a table of cases run by one parameterised test. The selection
// tests run edits in sequence and then step back through them with vlUndo.
class SpaceTopicTest : public ElementTopicTest {};

TEST_F(SpaceTopicTest, ToolsShowTheirPrototypeRows) {
  kvTopic space = build(24);
  EXPECT_EQ(space.number, 24);
  EXPECT_EQ(space.title, L"Space");
  ASSERT_EQ(space.rows.size(), 5u);
  EXPECT_EQ(space.rows[2].value, L"0.00");
  EXPECT_EQ(space.rows[3].value, L"3.00");
  EXPECT_EQ(space.rows[4].kind, kvCellKind::Text);
  EXPECT_EQ(space.rows[4].value, L"-");
  EXPECT_EQ(build(88).number, 24);
  kvTopic floor = build(13);
  EXPECT_EQ(floor.title, L"Floor");
  ASSERT_EQ(floor.rows.size(), 3u);
  EXPECT_EQ(floor.rows[1].label, L"Minor");
  EXPECT_EQ(build(12).rows.size(), 1u);
}

// A refusal of 0 means the text is accepted and expected holds the field as formatted text.
// Otherwise refusal is the status number to be posted and expected is not read.
struct SpaceCase {
  int action;
  int row;
  std::wstring typed;
  int refusal;
  std::wstring expected;
};

// Reads the prototype directly and not the topic's rows, so a value that was only displayed would
// not pass. For action 24 a row other than 3 or 4 gives the name.
std::wstring spaceField(int action, int row) {
  const Document *d = vlVelor;
  if (action == 13) return kvFormatReal(row == 2 ? d->prototypes.floor->minorScale : d->prototypes.floor->majorScale);
  if (row == 3) return kvFormatReal(d->prototypes.space->area);
  if (row == 4) return kvFormatReal(d->prototypes.space->height);
  std::wstring out;
  kvUtf8ToWide(d->prototypes.space->name, out);
  return out;
}

class SpaceEdit : public SpaceTopicTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceEdit, StoresOrRefuses) {
  const SpaceCase &c = GetParam();
  // Taken before the edit, because a refusal must leave the field exactly as it was.
  const std::wstring before = spaceField(c.action, c.row);
  const kvEditResult result = edit(c.action, c.row, c.typed);
  if (c.refusal) {
    EXPECT_EQ(result, kvEditRefused);
    EXPECT_EQ(lastStatus(), c.refusal);
    EXPECT_EQ(spaceField(c.action, c.row), before);
  } else {
    EXPECT_EQ(result, kvEditApplied);
    EXPECT_EQ(spaceField(c.action, c.row), c.expected);
  }
}

// Names lose their outer blanks, so "  Kitchen " is stored as "Kitchen". An over-long name is
// refused with 1106, a number out of range or not finite with 1105.
INSTANTIATE_TEST_SUITE_P(
    Rows, SpaceEdit,
    ::testing::Values(SpaceCase{24, 3, L"42.5", 0, L"42.50"}, SpaceCase{24, 3, L"-4", 1105, L""},
                      SpaceCase{24, 3, L"1e9", 1105, L""}, SpaceCase{24, 4, L"2.7", 0, L"2.70"},
                      SpaceCase{24, 4, L"nan", 1105, L""}, SpaceCase{24, 5, L"  Kitchen ", 0, L"Kitchen"},
                      SpaceCase{24, 5, std::wstring(300, L'k'), 1106, L""},
                      SpaceCase{13, 2, L"500", 0, L"500.00"}, SpaceCase{13, 3, L"2", 0, L"2.00"},
                      SpaceCase{13, 3, L"infinity", 1105, L""}));

TEST_F(SpaceTopicTest, SelectedSpacesAreRenamedInOneUndoableTransaction) {
  Space *a = static_cast<Space *>(doc()->spaces->first->item);
  select({a});
  // Under action 50 the topic follows the selection: a selected space brings up the space topic,
  // 24.
  EXPECT_EQ(build(50).number, 24);
  EXPECT_EQ(edit(50, 5, L" Hall "), kvEditApplied);
  EXPECT_STREQ(a->name, "Hall");
  EXPECT_EQ(lastStatus(), 328);
  EXPECT_EQ(edit(50, 3, L"20"), kvEditApplied);
  EXPECT_DOUBLE_EQ(a->area, 20);
  // The two edits are undone separately, latest first: the area returns to 0, then the name to
  // "-".
  ASSERT_EQ(vlUndo(), 1);
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(lastStatus(), 329);
  EXPECT_STREQ(a->name, "-");
  EXPECT_DOUBLE_EQ(a->area, 0);
  expectSound();
}

TEST_F(SpaceTopicTest, FloorScaleRecordsEverySelectedFloorAndUndoes) {
  Floor *a = floor();
  // Set directly, without a transaction, so that the first edit types the value already there.
  a->majorScale = 2;
  select({a});
  EXPECT_EQ(build(50).number, 13);
  const size_t before = doc()->transactions->count;
  EXPECT_EQ(edit(50, 3, L"2"), kvEditApplied);
  ASSERT_EQ(doc()->transactions->count, before + 1) << "recorded though already 2";
  EXPECT_EQ(lastStatus(), 424);
  EXPECT_EQ(edit(50, 2, L"250"), kvEditApplied);
  EXPECT_DOUBLE_EQ(a->minorScale, 250);
  // One undo takes back only the 250 typed last. The major scale reads 2 in any case, as its edit
  // did not change it.
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(lastStatus(), 427);
  EXPECT_DOUBLE_EQ(a->minorScale, 1000000);
  EXPECT_DOUBLE_EQ(a->majorScale, 2);
  // While this is set the edit still reports kvEditApplied, so only the unchanged scale shows that
  // nothing was stored.
  doc()->connected = 1;
  EXPECT_EQ(edit(50, 3, L"5"), kvEditApplied);
  EXPECT_DOUBLE_EQ(a->majorScale, 2) << "not while connected";
  doc()->connected = 0;
  expectSound();
}

}  // namespace
