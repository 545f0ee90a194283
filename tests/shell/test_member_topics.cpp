// The beam and post topics: rows of the prototype or the selected member,
// edits into the prototype (or refused), and the undoable height of selected
// beams, which are placed and joined again.
#include <gtest/gtest.h>

#include "model/beam.h"
#include "model/column.h"
#include "tests/shell/element_topic_fixture.h"

namespace {

// Edits typed into a member topic go to the prototype when a beam or post tool is active, and to
// the selected beams under action 50. Rows are numbered from 1 in edit but from 0 in the built
// topic, so the beam height shown in rows[3] is edited as row 4. The status number tells the
// outcomes apart: 64 for a stored prototype value, 1105 for a refusal, 266 for changed beams and
// 267 for their undo.
class MemberTopicTest : public ElementTopicTest {};

TEST_F(MemberTopicTest, BeamAndPostToolsShowTheirRows) {
  kvTopic beam = build(6);
  EXPECT_EQ(beam.number, 6);
  EXPECT_EQ(beam.title, L"Beam");
  ASSERT_EQ(beam.rows.size(), 9u);
  EXPECT_EQ(beam.rows[3].value, L"0.30");
  EXPECT_EQ(beam.rows[4].value, L"0.00") << "a prototype has no length";
  EXPECT_EQ(beam.rows[8].value, L"0.00");
  kvTopic post = build(67);
  EXPECT_EQ(post.number, 8);
  ASSERT_EQ(post.rows.size(), 8u);
  EXPECT_EQ(post.rows[2].value, L"0.20");
  EXPECT_EQ(post.rows[4].value, L"3.00");
}

struct MemberCase {
  int action;
  int row;
  const wchar_t *typed;
  bool refused;
  double expected;
};

// Reads the field that an edit of this row should reach. The row is ignored for beams, whose cases
// all use row 4, and any post row other than 3 and 5 reads the angle, so a case for a new row
// needs a branch here.
double memberField(int action, int row) {
  const Document *d = vlVelor;
  if (action == 6) return d->prototypes.beam->height;
  return row == 3 ? d->prototypes.column->length : row == 5 ? d->prototypes.column->height : d->prototypes.column->angle;
}

class MemberEdit : public MemberTopicTest, public ::testing::WithParamInterface<MemberCase> {};

TEST_P(MemberEdit, StoresOrRefuses) {
  const MemberCase &c = GetParam();
  // Read before the edit, so that a refusal can be shown to leave the old value; expected is
  // unused in those cases.
  const double before = memberField(c.action, c.row);
  const kvEditResult result = edit(c.action, c.row, c.typed);
  if (c.refused) {
    EXPECT_EQ(result, kvEditRefused);
    EXPECT_EQ(lastStatus(), 1105);
    EXPECT_EQ(memberField(c.action, c.row), before);
  } else {
    EXPECT_EQ(result, kvEditApplied);
    EXPECT_DOUBLE_EQ(memberField(c.action, c.row), c.expected);
    EXPECT_EQ(lastStatus(), 64);
  }
}

// An empty height is accepted as 0, while negative, non-finite and hexadecimal input is refused.
// 1e5 is finite but still refused as a post length.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemberEdit,
    ::testing::Values(MemberCase{6, 4, L"0.45", false, 0.45}, MemberCase{6, 4, L"", false, 0},
                      MemberCase{6, 4, L"-0.1", true, 0}, MemberCase{6, 4, L"nan", true, 0},
                      MemberCase{8, 3, L"0.35", false, 0.35}, MemberCase{8, 3, L"1e5", true, 0},
                      MemberCase{8, 5, L"2.7", false, 2.7}, MemberCase{8, 5, L"0X3", true, 0},
                      MemberCase{8, 6, L"45", false, 45}, MemberCase{8, 6, L"-inf", true, 0}));

TEST_F(MemberTopicTest, SelectedBeamsTakeTheHeightAndUndo) {
  draw(6, 10, 10, 20, 10);
  // Starts where the first beam ends, at (20, 10), so the height change has a joint to rebuild.
  draw(6, 20, 10, 20, 20);
  ASSERT_EQ(floor()->beams->count, 2u);
  Beam *a = static_cast<Beam *>(floor()->beams->first->item);
  Beam *b = static_cast<Beam *>(floor()->beams->last->item);
  select({a, b});
  kvTopic shown = build(50);
  EXPECT_EQ(shown.number, 6);
  EXPECT_EQ(shown.rows[4].value, L"10.00");
  EXPECT_EQ(edit(50, 4, L"0.5"), kvEditApplied);
  EXPECT_EQ(lastStatus(), 266);
  EXPECT_DOUBLE_EQ(a->height, 0.5);
  EXPECT_DOUBLE_EQ(b->height, 0.5);
  expectSound();
  // One undo must restore both beams, so the edit of a whole selection counts as a single step.
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(lastStatus(), 267);
  EXPECT_DOUBLE_EQ(a->height, 0.3);
  EXPECT_DOUBLE_EQ(b->height, 0.3);
  expectSound();
}

}  // namespace
