// The symbol and text topics: typed texts into the prototype (or refused),
// the tag bounded by its 256-byte field, and the undoable text setters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "editing/property_setters.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/legend.h"
#include "model/sign.h"
#include "model/text.h"
#include "model/text_conversion.h"
#include "tests/shell/element_topic_fixture.h"

namespace {

// The tests build a topic for an action code, type into one of its rows through the fixture's
// edit, then read the document back to see where the text landed. With a tool's action the
// prototype changes. With action 50, which select sets, the topic follows the picked element and
// the edit can be undone. Here topic.rows is indexed from zero while the row given to edit counts
// from one, so edit row 3 is rows[2].
class AnnotationTopicTest : public ElementTopicTest {};

TEST_F(AnnotationTopicTest, SymbolAndTextToolsShowTheirRows) {
  kvTopic symbol = build(22);
  EXPECT_EQ(symbol.number, 22);
  EXPECT_EQ(symbol.title, L"Symbol");
  ASSERT_EQ(symbol.rows.size(), 4u);
  EXPECT_EQ(symbol.rows[2].label, L"Height");
  EXPECT_EQ(symbol.rows[3].kind, kvCellKind::IconChoice);
  EXPECT_EQ(symbol.rows[3].choices->size(), 16u);
  EXPECT_EQ(build(82).number, 22) << "the setter keeps its topic";

  kvTopic text = build(26);
  EXPECT_EQ(text.number, 26);
  EXPECT_EQ(text.title, L"Text");
  ASSERT_EQ(text.rows.size(), 5u);
  EXPECT_EQ(text.rows[4].kind, kvCellKind::Text);
  EXPECT_EQ(text.rows[4].value, L"-");
  EXPECT_EQ(build(95).number, 26);

  // A string read without its terminator shows its 255 first bytes.
  std::memset(doc()->prototypes.text->string, 'a', sizeof doc()->prototypes.text->string);
  // The field is filled to its last byte with no terminator, so the reader has to stop by the
  // field's size. 256 bytes of 'a' show as 255 letters.
  EXPECT_EQ(build(26).rows[4].value, std::wstring(255, L'a'));
  // A string that is not UTF-8 (written by another program) shows whole, its
  // bad byte marked, rather than as an empty row.
  std::strcpy(doc()->prototypes.text->string, "caf\xE9 au lait");
  // 0xE9 opens a three-byte UTF-8 sequence, but a space follows it, so that one byte becomes
  // U+FFFD and the text after it survives.
  EXPECT_EQ(build(26).rows[4].value, L"caf\uFFFD au lait");
}

// One typed text and its outcome. When refusal is not zero it is the status expected, and expected
// is not read, because the field is compared with its earlier value instead.
struct AnnotationCase {
  int action;
  int row;
  std::wstring typed;
  int refusal;  // 0: stored
  std::wstring expected;
};

// Reads the prototype itself rather than the topic, so a value that was merely displayed would not
// pass. Numbers come back in the grid's format, with the fixture's two decimals: typed 1.5 is
// expected as 1.50. Action 10 ignores the row, and anything other than 10 or 22 is taken as text.
std::wstring annotationField(int action, int row) {
  const Document *d = vlVelor;
  if (action == 10) return kvFormatReal(d->prototypes.dimension->offset);
  if (action == 22) return row == 3 ? kvFormatReal(d->prototypes.sign->position.z)
                                    : kvFormatInteger(d->prototypes.sign->style);
  if (row == 3) return kvFormatReal(d->prototypes.text->height);
  if (row == 4) return kvFormatReal(d->prototypes.text->angle);
  std::wstring out;
  kvUtf8ToWide(d->prototypes.text->string, out);
  return out;
}

class AnnotationEdit : public AnnotationTopicTest, public ::testing::WithParamInterface<AnnotationCase> {};

TEST_P(AnnotationEdit, StoresOrRefuses) {
  const AnnotationCase &c = GetParam();
  // Taken before the edit, so that a refusal can be shown to leave the field untouched.
  const std::wstring before = annotationField(c.action, c.row);
  const kvEditResult result = edit(c.action, c.row, c.typed);
  if (c.refusal) {
    EXPECT_EQ(result, kvEditRefused);
    // The fixture's edit clears the statuses first, so this code comes from the edit just made.
    EXPECT_EQ(lastStatus(), c.refusal);
    EXPECT_EQ(annotationField(c.action, c.row), before);
  } else {
    EXPECT_EQ(result, kvEditApplied);
    EXPECT_EQ(annotationField(c.action, c.row), c.expected);
    EXPECT_EQ(lastStatus(), 64) << "nothing selected";
  }
}

// The cases sit on the limits. Style 15 is the last of the sixteen choices and 16 is refused. The
// words nan and inf and the hexadecimal 0x5A are refused although the C library's strtod would
// read them. Spaces around Hall are trimmed. A tag of 255 one-byte letters just fills the 256-byte
// field with its terminator, and one letter more is refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, AnnotationEdit,
    ::testing::Values(AnnotationCase{22, 3, L"1.5", 0, L"1.50"}, AnnotationCase{22, 3, L"nan", 1105, L""},
                      AnnotationCase{22, 4, L"15", 0, L"15"}, AnnotationCase{22, 4, L"16", 1105, L""},
                      AnnotationCase{22, 4, L"2.5", 1105, L""}, AnnotationCase{22, 4, L"-1", 1105, L""},
                      AnnotationCase{26, 3, L"0.8", 0, L"0.80"}, AnnotationCase{26, 3, L"inf", 1105, L""},
                      AnnotationCase{26, 4, L"-90", 0, L"-90.00"}, AnnotationCase{26, 4, L"0x5A", 1105, L""},
                      AnnotationCase{26, 5, L"  Hall  ", 0, L"Hall"},
                      AnnotationCase{26, 5, L"Ελληνικά", 0, L"Ελληνικά"},
                      AnnotationCase{26, 5, std::wstring(255, L'x'), 0, std::wstring(255, L'x')},
                      AnnotationCase{26, 5, std::wstring(256, L'x'), 1106, L""},
                      // 128 two-byte characters need 256 bytes and the terminator.
                      AnnotationCase{26, 5, std::wstring(128, L'é'), 1106, L""},
                      AnnotationCase{10, 2, L"-1.5", 0, L"-1.50"}, AnnotationCase{10, 2, L"nan", 1105, L""}));

TEST_F(AnnotationTopicTest, SelectedDimensionMovesItsLineAndUndoes) {
  draw(10, 10, 10, 20, 10);
  // Stops the test here if nothing was drawn, since the next line dereferences the last item of
  // the list.
  ASSERT_GT(floor()->dimensions->count, 0u);
  Dimension *dimension = static_cast<Dimension *>(floor()->dimensions->last->item);
  // Offset and line start are copied by value, because the edit changes the dimension in place and
  // undo is checked against these copies.
  const double offset = dimension->offset;
  const Vector line = dimension->lineStart;
  select({dimension});
  kvTopic shown = build(50);
  EXPECT_EQ(shown.number, 10);
  ASSERT_EQ(shown.rows.size(), 2u + 1 + dimension->attributes->count);
  EXPECT_EQ(edit(50, 2, L"3"), kvEditApplied);
  EXPECT_EQ(lastStatus(), 291);
  EXPECT_DOUBLE_EQ(dimension->offset, 3);
  // A change in either coordinate is enough, so the check does not depend on the direction in
  // which the line shifts.
  EXPECT_FALSE(dimension->lineStart.x == line.x && dimension->lineStart.y == line.y) << "the line moved";
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(lastStatus(), 292);
  EXPECT_DOUBLE_EQ(dimension->offset, offset);
  EXPECT_DOUBLE_EQ(dimension->lineStart.x, line.x);
  EXPECT_DOUBLE_EQ(dimension->lineStart.y, line.y);
  expectSound();
}

TEST_F(AnnotationTopicTest, SelectedTextsTakeTheTagAndUndo) {
  doc()->currentAction = 26;
  event(10, 10, vlPhaseHover);
  press(10, 10);
  release(10, 10);
  ASSERT_EQ(floor()->texts->count, 1u);
  Text *text = static_cast<Text *>(floor()->texts->first->item);
  // Selecting also makes the text the picked element, which is why action 50 then builds the text
  // topic, number 26, carrying this element's id.
  select({text});
  kvTopic shown = build(50);
  EXPECT_EQ(shown.number, 26);
  EXPECT_EQ(shown.shownId, text->id);
  EXPECT_EQ(edit(50, 5, L"Entrance"), kvEditApplied);
  EXPECT_STREQ(text->string, "Entrance");
  EXPECT_EQ(lastStatus(), 352);
  // A second edit makes a second undo step. The first undo brings the height back from 1.25 to 0.5
  // and leaves the tag, the second restores "-", and one redo brings back the tag alone.
  EXPECT_EQ(edit(50, 3, L"1.25"), kvEditApplied);
  EXPECT_DOUBLE_EQ(text->height, 1.25);
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_DOUBLE_EQ(text->height, 0.5);
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(lastStatus(), 353);
  EXPECT_STREQ(text->string, "-");
  ASSERT_EQ(vlRedo(), 1);
  EXPECT_STREQ(text->string, "Entrance");
  expectSound();
}

// The setters are called directly here, without the grid's parsing in front of them, so the
// refusal has to come from their own check of the prototype's value.
TEST_F(AnnotationTopicTest, SetterRefusesAStyleOrNumberTheGridNeverStores) {
  doc()->prototypes.sign->style = 40;  // as a damaged file could leave it
  doc()->currentAction = 82;
  // The release phase is set before each setter call, and the hover phase is put back at the end.
  doc()->phase = vlPhaseRelease;
  bridge().statuses.clear();
  EXPECT_EQ(vlSetSignStyle(), 0);
  EXPECT_EQ(lastStatus(), 1105);
  doc()->prototypes.text->height = std::nan("");
  doc()->phase = vlPhaseRelease;
  EXPECT_EQ(vlSetTextHeight(), 0);
  EXPECT_EQ(lastStatus(), 1105);
  doc()->phase = vlPhaseHover;
}

}  // namespace

// The legend topic's lines, swatch and label.
namespace {

class LegendTopicTest : public ElementTopicTest {};

// A line is split at its first tab: the number before it picks the swatch and the rest is the
// label, so "3\ta\tb" gives swatch 3 and a label that keeps its second tab. Without a tab the
// whole line is the label, and "abc", having no number, gets swatch 0. Numbers outside 0 to 249,
// and nan, give -1 but keep their label.
TEST_F(LegendTopicTest, LinesGiveSwatchesWithinThePalette) {
  EXPECT_EQ(build(14).rows.size(), 0u) << "no lines: the title alone";
  const struct {
    const char *line;
    int swatch;
    const wchar_t *label;
  } cases[] = {{"12\tWood", 12, L"Wood"}, {"abc", 0, L"abc"},     {"7", 7, L"7"},
               {"249\tLast", 249, L"Last"}, {"250\tBeyond", -1, L"Beyond"}, {"-3\tBelow", -1, L"Below"},
               {"1e300\tHuge", -1, L"Huge"},  {"nan\tNot", -1, L"Not"},    {"3\ta\tb", 3, L"a\tb"}};
  List *labels = doc()->prototypes.legend->labels;
  for (const auto &c : cases) {
    char *text = static_cast<char *>(mmAllocate(strlen(c.line) + 1));
    strcpy(text, c.line);
    // The order of appending matters, as the rows are compared with the cases index by index.
    mmAppendItem(labels, text);
  }
  kvTopic topic = build(14);
  EXPECT_EQ(topic.number, 14);
  EXPECT_EQ(topic.title, L"Legend");
  EXPECT_EQ(topic.labelWidth, 25);
  EXPECT_EQ(topic.shownId, -1);
  // Must hold before the loop, which indexes the rows by the number of cases.
  ASSERT_EQ(topic.rows.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++) {
    EXPECT_EQ(topic.rows[i].swatch, cases[i].swatch) << cases[i].line;
    EXPECT_EQ(topic.rows[i].value, cases[i].label) << cases[i].line;
    // The legend's text goes in the value column and the label column stays empty.
    EXPECT_TRUE(topic.rows[i].label.empty());
  }
}

}  // namespace
