// Wide texts and UTF-8: the bytes of each character as the Unicode standard
// gives them, fixed fields cut between characters, and bytes that are not
// UTF-8 shown as U+FFFD without losing the rest of the text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/text_conversion.h"

namespace {

// Texts that are valid both ways, with their UTF-8 bytes written out.
struct RoundCase {
  const char *name;
  std::wstring wide;
  std::string utf8;
};

const RoundCase roundCases[] = {
    {"empty", L"", ""},
    {"ascii", L"Wall 3 (north)", "Wall 3 (north)"},
    {"accented latin", L"\u00C9t\u00E9 \u00E0 la pla\u00E7a", "\xC3\x89t\xC3\xA9 \xC3\xA0 la pla\xC3\xA7" "a"},
    {"arabic", L"\u062C\u062F\u0627\u0631", "\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1"},
    {"three-byte", L"\u20AC\uFFFD", "\xE2\x82\xAC\xEF\xBF\xBD"},
    {"four-byte", L"a\U0001F600\U0010FFFF", "a\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
};

class RoundTrip : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTrip, BothWaysGiveTheStandardBytes) {
  const RoundCase &c = GetParam();
  EXPECT_EQ(kvWideToUtf8String(c.wide), c.utf8);
  std::wstring back = L"left over";
  EXPECT_TRUE(kvUtf8ToWide(c.utf8.c_str(), back));
  EXPECT_EQ(back, c.wide);
  EXPECT_EQ(kvFieldText(c.utf8.c_str(), 256), c.wide);
  char field[256];
  EXPECT_EQ(kvWideToUtf8(field, sizeof field, c.wide.c_str()), 1);
  EXPECT_EQ(std::string(field), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, RoundTrip, ::testing::ValuesIn(roundCases),
                         [](const auto &info) {
                           std::string name = info.param.name;
                           for (char &ch : name)
                             if (ch == ' ' || ch == '-') ch = '_';
                           return name;
                         });

// Bytes that are not UTF-8: each byte that starts no valid character is one
// U+FFFD, and what follows it is kept.
struct BadCase {
  const char *bytes;
  std::wstring shown;
};

const BadCase badCases[] = {
    {"caf\xE9", L"caf\uFFFD"},                                  // Latin-1
    {"a\xC3(b", L"a\uFFFD(b"},                                  // a lead byte without its follower
    {"abc\xE2\x82", L"abc\uFFFD\uFFFD"},                        // cut off at the end
    {"\x80x\xBF", L"\uFFFDx\uFFFD"},                            // lone continuation bytes
    {"\xC0\xAF/", L"\uFFFD\uFFFD/"},                            // overlong "/"
    {"\xED\xA0\x80z", L"\uFFFD\uFFFD\uFFFDz"},                  // a surrogate
    {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},          // past U+10FFFF
    {"\xFF\xFE\xD8\xAC", L"\uFFFD\uFFFD\u062C"},                // never in UTF-8, then an Arabic letter
};

class BadBytes : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadBytes, AreMarkedAndTheRestIsKept) {
  const BadCase &c = GetParam();
  std::wstring out;
  EXPECT_FALSE(kvUtf8ToWide(c.bytes, out));
  EXPECT_EQ(out, c.shown);
  EXPECT_EQ(kvFieldText(c.bytes, 256), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadBytes, ::testing::ValuesIn(badCases));

// Wide to UTF-8 into a fixed field: cut before a character that does not fit.
struct FieldCase {
  std::wstring text;
  size_t size;
  const char *expected;
  int whole;
};

const FieldCase fieldCases[] = {
    {L"abc", 4, "abc", 1},
    {L"abc", 3, "ab", 0},
    {L"\u00E9t\u00E9", 6, "\xC3\xA9t\xC3\xA9", 1},
    {L"\u00E9t\u00E9", 5, "\xC3\xA9t", 0},  // no half of the last letter
    {L"\u062C\u062F", 4, "\xD8\xAC", 0},     // room for one Arabic letter and the NUL
    {L"\U0001F600", 4, "", 0},
    {L"\U0001F600", 5, "\xF0\x9F\x98\x80", 1},
    {L"", 1, "", 1},
    {L"a", 1, "", 0},
    // Values that are no characters are written as U+FFFD.
    {std::wstring{wchar_t(0xD800), wchar_t(-1), wchar_t(0x110000)}, 10, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 1},
};

class WideToField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(WideToField, CutsBetweenCharacters) {
  const FieldCase &c = GetParam();
  char out[64];
  std::memset(out, 'X', sizeof out);
  EXPECT_EQ(kvWideToUtf8(out, c.size, c.text.c_str()), c.whole);
  EXPECT_STREQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WideToField, ::testing::ValuesIn(fieldCases));

TEST(TextConversionLimits, LongTextsAndMissingTexts) {
  std::wstring text(999, L'\u062C');
  char field[256];
  EXPECT_EQ(kvWideToUtf8(field, sizeof field, text.c_str()), 0);
  EXPECT_EQ(std::strlen(field), 254u);  // 127 two-byte letters
  char none[1] = {'X'};
  EXPECT_EQ(kvWideToUtf8(none, 0, L"a"), 0);
  EXPECT_EQ(none[0], 'X') << "no room: nothing written";
  EXPECT_EQ(kvWideToUtf8(field, sizeof field, nullptr), 1);
  EXPECT_STREQ(field, "");
  std::wstring out = L"x";
  EXPECT_TRUE(kvUtf8ToWide(nullptr, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(kvFieldText(nullptr, 256).empty());
  // A field without its terminator is read up to its size; a character the
  // size cuts is marked.
  const char unterminated[4] = {'a', 'b', '\xD8', '\xAC'};
  EXPECT_EQ(kvFieldText(unterminated, sizeof unterminated), L"ab\u062C");
  EXPECT_EQ(kvFieldText(unterminated, 3), L"ab\uFFFD");
}

// Copies of UTF-8 into fixed fields keep whole characters only.
struct CutCase {
  const char *text;
  size_t limit;
  size_t kept;
};

const CutCase cutCases[] = {
    {"abc", 5, 3},
    {"abc", 3, 3},
    {"abc", 2, 2},
    {"\xC3\xA9t", 1, 0},                  // inside the first letter
    {"\xD8\xAC\xD8\xAF", 3, 2},           // one Arabic letter of two
    {"a\xF0\x9F\x98\x80" "b", 4, 1},      // inside a four-byte character
    {"a\xF0\x9F\x98\x80" "b", 5, 5},      // just after it
    {"", 0, 0},
};

class CutLength : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutLength, EndsBetweenCharacters) {
  const CutCase &c = GetParam();
  EXPECT_EQ(kvUtf8CutLength(c.text, std::strlen(c.text), c.limit), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutLength, ::testing::ValuesIn(cutCases));

}  // namespace
