// The evaluation driver and the console: re-entrant evaluation, the end of the
// text as a delimiter, echo, invalid input, the transcript's lines.
#include <gtest/gtest.h>

#include <string>

#include "app/bridge.h"
#include "app/shell/console.h"
#include "model/settings.h"
#include "script/cells.h"
#include "script/printer.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

// Console lines as "text-number:detail" for compact comparison.
std::vector<std::string> lines() {
  std::vector<std::string> out;
  for (const auto &c : bridge().console)
    out.push_back(std::to_string(c.text) + ":" + kvWideToUtf8String(c.line));
  return out;
}

using Lines = std::vector<std::string>;

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    init_interpreter();
    bridge().reset();
    vlDefaultPrecision = 2;
  }
};

TEST_F(Driver, EmptyAndBlankTextsDoNothing) {
  kvEvaluateText("", 1);
  kvEvaluateText(" \t\n\r\f\v", 1);
  kvEvaluateText(nullptr, 1);
  EXPECT_TRUE(bridge().console.empty());
}

TEST_F(Driver, EchoPrintsEveryValueAndSilentEvaluationNothing) {
  kvEvaluateText("(+ 1 2) (_ 'a)", 1);
  EXPECT_EQ(lines(), (Lines{"1091:3.00", "1091:(", "1091:a", "1091:)"}));
  bridge().reset();
  kvEvaluateText("(+ 1 2)", 0);
  EXPECT_TRUE(bridge().console.empty());
}

TEST_F(Driver, TheEndOfTheTextIsADelimiter) {
  kvEvaluateText("42", 1);
  kvEvaluateText("1.5\n\n", 1);
  kvEvaluateText("'sym", 1);
  EXPECT_EQ(lines(), (Lines{"1091:42.00", "1091:1.50", "1091:sym"}));
}

TEST_F(Driver, ATextEndingInACommentIsNotIncomplete) {
  kvEvaluateText("(+ 1 1) ; the end\n;; more", 1);
  EXPECT_EQ(lines(), (Lines{"1091:2.00"}));
  EXPECT_TRUE(bridge().scriptPositions.empty());
}

TEST_F(Driver, AnUnclosedListEndsTheTextWithItsPosition) {
  kvEvaluateText("(+ 1 1) (+ 2", 1);
  EXPECT_EQ(lines(), (Lines{"1091:2.00", "1077:"}));
  EXPECT_EQ(bridge().scriptPositions, std::vector<long>{12});
}

TEST_F(Driver, ReaderNotesWithTheEmptyListGoOn) {
  kvEvaluateText("#t 5", 1);
  // #t: note, the empty list is evaluated (note) and printed; then t, then 5.
  EXPECT_EQ(lines(), (Lines{"1074:", "1083:", "1091:()", "1091:()", "1091:5.00"}));
}

TEST_F(Driver, InvalidUtf8EvaluatesNothing) {
  kvEvaluateText("(+ 1 2) \xC3(", 1);
  kvEvaluateText("\xED\xA0\x80", 1);  // a surrogate
  kvEvaluateText("\xC0\xAF", 1);      // an overlong form
  EXPECT_TRUE(bridge().console.empty());
}

TEST_F(Driver, ArabicTextReadsWhateverTheLocale) {
  kvEvaluateText("(عرف س ٣)", 1);  // an Arabic-Indic digit starts no datum
  kvEvaluateText("(عرف ص 3) (إذا (منعدم؟ '()) ص 0)", 1);
  EXPECT_EQ(lines(), (Lines{"1070:", "1091:\u221A", "1091:3.00"}));
}

// A primitive that evaluates another text, as a refresh running "(model)" does.
Cell *nestedProc(Cell *) {
  kvEvaluateText("(state inner-ran 1) (state inner-second 2)", 0);
  return true_cell;
}

TEST_F(Driver, NestedEvaluationLetsTheOuterTextGoOn) {
  define_variable(intern_symbol(L"nested"), make_primitive(nestedProc), the_global_environment);
  kvEvaluateText("(state before 1) (nested) (state after 3) after", 1);
  EXPECT_EQ(lines(), (Lines{"1091:\u221A", "1088:", "1091:\u221A", "1091:3.00"}));
  EXPECT_EQ(knBuffer, nullptr);
  EXPECT_EQ(knBufferPos, nullptr);
  bridge().reset();
  kvEvaluateText("inner-second", 1);
  EXPECT_EQ(lines(), (Lines{"1091:2.00"}));
}

Cell *nestedRunawayProc(Cell *) {
  kvEvaluateText("(state (down n) (+ 1 (down n))) (down 1) (state inner-after 7)", 0);
  return true_cell;
}

TEST_F(Driver, ANestedTextPastTheNestingBoundAbandonsOnlyItsExpression) {
  define_variable(intern_symbol(L"nested-runaway"), make_primitive(nestedRunawayProc), the_global_environment);
  kvEvaluateText("(_ (nested-runaway) 1) inner-after", 1);
  EXPECT_EQ(lines(), (Lines{"1084:", "1091:(", "1088:", "1091: ", "1091:1.00", "1091:)", "1091:7.00"}));
}

TEST(ConsoleTranscript, LinesCarryTheInterfaceTextAndTheDetail) {
  kvConsoleTranscript transcript;
  transcript.Append(kTextEmpty, L"abc");
  transcript.Append(kTextEmpty, L"");
  EXPECT_EQ(transcript.Text(), L"abc\n\n");
  transcript.Clear();
  EXPECT_TRUE(transcript.Text().empty());
  int saved = vlDefaultLanguage;
  vlDefaultLanguage = 3;
  EXPECT_EQ(kvConsoleLine(kTextFalse, L""), L"Faux\n");
  vlDefaultLanguage = 2;
  EXPECT_EQ(kvConsoleLine(kNoteIncomplete, L"!"), L"[Note 1011] Incomplete expression!!\n");
  vlDefaultLanguage = saved;
}

// A transcript held by the tail's bookkeeping, written in pieces as a text
// control is: after each piece it must be the head line (when lines were
// dropped) and exactly the last lines of everything written, between `keep`
// and a tenth more of them.
TEST(ConsoleTail, KeepsTheLastLinesAndSaysHowManyWentWhateverThePieces) {
  const int saved = vlDefaultLanguage;
  vlDefaultLanguage = 2;
  const struct {
    const char *name;
    size_t keep;
    std::vector<std::wstring> pieces;  // written in turn, 30 times over
    std::wstring mark;
  } cases[] = {
      {"one line a piece", 10, {L"line\n"}, L""},
      {"lines cut across pieces", 10, {L"ab", L"c\nd", L"\n\n", L"efg"}, L""},
      {"many lines in one piece", 7, {L"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"}, L""},
      {"a prefix before every line", 20, {L"\x200Ex\n", L"\x200Ey = 2\n"}, L"\x200E"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    kvConsoleTail tail(c.keep);
    std::wstring held, all;
    for (int round = 0; round < 30; round++)
      for (const std::wstring &piece : c.pieces) {
        held += piece;
        all += piece;
        std::wstring head;
        if (const size_t cut = tail.Appended(piece, &head, c.mark)) held.replace(0, cut, head);
        // The reference: the lines of everything written, split afresh.
        std::vector<std::wstring> lines;
        for (size_t at = 0; at < all.size();) {
          const size_t end = all.find(L'\n', at);
          lines.push_back(all.substr(at, end == std::wstring::npos ? std::wstring::npos : end + 1 - at));
          at = end == std::wstring::npos ? all.size() : end + 1;
        }
        const bool partial = !all.empty() && all.back() != L'\n';
        const size_t whole = lines.size() - partial;
        ASSERT_LE(whole - tail.Dropped(), c.keep + c.keep / 10);
        if (tail.Dropped()) ASSERT_GE(whole - tail.Dropped(), c.keep);
        std::wstring expected =
            tail.Dropped() ? c.mark + L"[" + std::to_wstring(tail.Dropped()) + L" earlier lines dropped]\n" : L"";
        for (size_t i = tail.Dropped(); i < lines.size(); i++) expected += lines[i];
        ASSERT_EQ(held, expected);
      }
    EXPECT_GT(tail.Dropped(), 0u);
  }
  // The headless transcript keeps its tail the same way, and starts afresh
  // when emptied.
  kvConsoleTranscript transcript;
  for (size_t i = 0; i < kvConsoleKeptLines + kvConsoleKeptLines / 10 + 1; i++)
    transcript.Append(kTextEmpty, std::to_wstring(i).c_str());
  EXPECT_EQ(transcript.Text().substr(0, 30), L"[1001 earlier lines dropped]\n1");
  transcript.Clear();
  transcript.Append(kTextEmpty, L"a");
  EXPECT_EQ(transcript.Text(), L"a\n");
  vlDefaultLanguage = saved;
}

}  // namespace
