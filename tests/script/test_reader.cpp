// Reader: one datum per call, its notes, where it leaves the position, and
// the bounds that keep hostile text from overflowing anything.
#include <gtest/gtest.h>

#include <string>

#include "script/printer.h"
#include "script/reader.h"
#include "tests/script/script_test.h"

namespace {

// An empty list prints as "()", which keeps it apart from a reader that gave up.
struct ReadResult {
  std::string datum;  // "none" when the reader gave up
  std::vector<int> notes;
  long position;      // characters consumed
};

// Reads the first datum of the text through the reader's global buffer and position. The
// interpreter is set up and the bridge reset first, so that the notes collected are those of this
// read alone.
ReadResult readOne(const std::wstring &text) {
  init_interpreter();
  bridge().reset();
  // The reader works on a writable copy ended by a zero, which marks the end of the text.
  std::vector<wchar_t> buffer(text.begin(), text.end());
  buffer.push_back(0);
  knBuffer = knBufferPos = buffer.data();
  Cell *datum = read_expression();
  ReadResult result{datum ? show(datum) : "none", consoleTexts(), static_cast<long>(knBufferPos - knBuffer)};
  // The buffer dies with this function, so the globals must not go on pointing into it; the
  // position is taken from them just before.
  knBuffer = knBufferPos = nullptr;
  return result;
}

// The position is checked for failed reads too, since it is where the reader stopped.
struct Case {
  const wchar_t *text;
  const char *datum;
  std::vector<int> notes;
  long position;
};

class Reader : public ::testing::TestWithParam<Case> {};

TEST_P(Reader, ReadsOneDatum) {
  const Case &c = GetParam();
  ReadResult r = readOne(c.text);
  EXPECT_EQ(r.datum, c.datum);
  EXPECT_EQ(r.notes, c.notes);
  EXPECT_EQ(r.position, c.position);
}

// A character that cannot begin a datum is not consumed (position 0), and one that cannot follow a
// datum is left unread: "12a" stops at 2, before the a. "1.2.3" yields 1.2 but consumes all five
// characters. Some errors give up, others return the empty list or what was read so far, so the
// datum and the note are both needed to tell them apart.
const Case cases[] = {
    {L"(+ 1 2)", "(+ 1 2)", {}, 7},
    {L"( )", "()", {}, 3},
    {L"x", "x", {}, 1},  // the end of the text is a delimiter
    {L"42", "42", {}, 2},
    {L"-5 ", "-5", {}, 2},
    {L"- 5", "-", {}, 1},
    {L"-x", "none", {kNoteBadInput}, 0},
    {L"+5", "none", {kNoteBadInput}, 0},
    {L"1.2.3 ", "1.2", {}, 5},
    {L"7. ", "7", {}, 2},
    {L".5", "none", {kNoteBadInput}, 0},
    {L"12a", "none", {kNoteNumberDelimiter}, 2},
    {L"1e5", "none", {kNoteNumberDelimiter}, 1},
    {L"\u0661", "none", {kNoteBadInput}, 0},  // an Arabic-Indic digit
    {L"#\u0635", "#t", {}, 2},
    {L"#\u062E(", "#f", {}, 2},
    {L"#t", "()", {kNoteUnknownLiteral}, 1},
    {L"#\\a", "#\\a", {}, 3},
    {L"#\\space", "#\\ ", {}, 7},
    {L"#\\newline)", "#\\\n", {}, 9},
    {L"#\\spade", "#\\ ", {kNoteUnexpectedCharacter}, 7},
    {L"#\\sp", "#\\ ", {kNoteIncompleteCharacter}, 4},
    {L"#\\ab", "#\\a", {kNoteCharacterDelimiter}, 3},
    {L"#\\(", "#\\(", {}, 3},
    {L"#\\", "()", {kNoteIncompleteCharacter}, 2},
    {L"\"a\\\"b\\nc\\t\"", "\"a\"b\nct\"", {}, 11},
    {L"\"\"", "\"\"", {}, 2},
    {L"\"abc", "()", {kNoteUnterminatedString}, 4},
    {L"\"abc\\", "()", {kNoteUnterminatedString}, 5},
    {L"(a . b)", "(a . b)", {}, 7},
    {L"(x a .b)", "(x)", {kNoteDotDelimiter}, 5},
    {L"(a . b c)", "()", {kNoteNoClosingParenthesis}, 7},
    {L"'x", "(???? x)", {}, 2},
    {L"'", "none", {kNoteIncomplete}, 1},
    {L"(a", "none", {kNoteIncomplete}, 2},
    {L"; only a comment", "none", {kNoteIncomplete}, 16},
    {L"\u061B comment\n(b)", "(b)", {}, 13},
    {L"abc?->x_1+", "abc?->x_1+", {}, 10},
    {L"a[", "()", {kNoteSymbolDelimiter}, 1},
    {L"[", "none", {kNoteBadInput}, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, Reader, ::testing::ValuesIn(cases));

// The bound is exact: 999 characters pass and the next one brings the note, with the position left
// before it. The quotes of a string do not count.
TEST(ReaderLimits, LongestSymbolAndStringAre999Characters) {
  std::wstring name(999, L'a');
  EXPECT_EQ(readOne(name).notes, std::vector<int>{});
  EXPECT_EQ(readOne(name + L"a").notes, std::vector<int>{kNoteSymbolTooLong});
  EXPECT_EQ(readOne(name + L"a").position, 999);
  EXPECT_EQ(readOne(L"\"" + name + L"\"").notes, std::vector<int>{});
  EXPECT_EQ(readOne(L"\"" + name + L"a\"").notes, std::vector<int>{kNoteStringTooLong});
}

// A number of 255 digits is read and one of 300 refused, with the note for a bad character after a
// number, as there is none of its own for length.
TEST(ReaderLimits, NumberTextIsBounded) {
  std::wstring digits(300, L'1');
  EXPECT_EQ(readOne(digits).datum, "none");
  EXPECT_EQ(readOne(digits).notes, std::vector<int>{kNoteNumberDelimiter});
  EXPECT_EQ(readOne(std::wstring(255, L'2')).notes, std::vector<int>{});
}

// A single note is expected, not one for each open level. Quotes nest as parentheses do, so a long
// run of them meets the same bound.
TEST(ReaderLimits, DeepNestingIsRefusedNotOverflowed) {
  ReadResult r = readOne(std::wstring(100000, L'(') + std::wstring(100000, L')'));
  EXPECT_EQ(r.datum, "none");
  EXPECT_EQ(r.notes, std::vector<int>{kNoteTooDeep});
  ReadResult quotes = readOne(std::wstring(100000, L'\'') + L"x");
  EXPECT_EQ(quotes.notes, std::vector<int>{kNoteTooDeep});
}

// Twice as many elements as the levels refused above: the length of a list does not count as
// depth.
TEST(ReaderLimits, LongListsReadInALoop) {
  std::wstring text = L"(";
  for (int i = 0; i < 200000; i++) text += L"a ";
  text += L")";
  ReadResult r = readOne(text);
  EXPECT_TRUE(r.notes.empty());
  EXPECT_EQ(r.position, static_cast<long>(text.size()));
}

// Counting from 0, the outer list closes at 9 and the inner at 6, so their pairs carry 10 and 7.
// The cells themselves are needed here, so the buffer is set up by hand.
TEST(ReaderOffsets, PairsOfAListRecordTheOffsetPastItsParenthesis) {
  init_interpreter();
  std::wstring text = L" (a (b) c) d";
  std::vector<wchar_t> buffer(text.begin(), text.end());
  buffer.push_back(0);
  knBuffer = knBufferPos = buffer.data();
  Cell *list = read_expression();
  knBuffer = knBufferPos = nullptr;
  // Every pair along the outer list has the same offset, not only the first.
  for (Cell *p = list; is_pair(p); p = cdr(p)) EXPECT_EQ(p->offset, 10);
  EXPECT_EQ(cadr(list)->offset, 7);
}

}  // namespace
