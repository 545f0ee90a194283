// The relay's frames and the commands a client accepts from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/relay.h"
#include "model/interface_text.h"
#include "model/settings.h"

namespace {

// Builds relay frames byte by byte, runs them through the decoder, and checks which command texts
// are accepted and how a refused one is described. A frame is a tag byte, a four-byte length with
// the low byte first, and the payload; the encoder counts the text's closing NUL in that length.
// The decoder is fed slices of input and drained after each one, so its results must not depend on
// where the slices fall. The acceptance checks work on the text alone and need no decoder.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(RelayFrame, HelloAndCommandBytes) {
  EXPECT_EQ(kvEncodeFrame(kvRelayHello, "ali"), bytes({0xBE, 4, 0, 0, 0, 'a', 'l', 'i', 0}));
  // "(إعادة)" is 12 bytes of UTF-8: n = 13 with the NUL.
  const std::string redo = "(\xd8\xa5\xd8\xb9\xd8\xa7\xd8\xaf\xd8\xa9)";
  const std::string frame = kvEncodeFrame(kvRelayCommand, redo);
  ASSERT_EQ(frame.size(), 5u + 13u);
  EXPECT_EQ(frame.substr(0, 5), bytes({0xBF, 13, 0, 0, 0}));
  EXPECT_EQ(frame.substr(5), redo + std::string(1, '\0'));
}

struct Step {
  kvRelayDecoder::Result result;
  std::string command;
};

// Drains every result the bytes so far allow before feeding the next piece, so a piece may
// complete several frames or none. Waiting for more input is not recorded, and a malformed result
// is recorded as the last step. The piece must not be zero, or the loop would never advance.
std::vector<Step> decodeAll(const std::string &input, size_t piece) {
  kvRelayDecoder decoder;
  std::vector<Step> steps;
  for (size_t at = 0; at < input.size(); at += piece) {
    decoder.Feed(input.data() + at, std::min(piece, input.size() - at));
    for (;;) {
      std::string command;
      const kvRelayDecoder::Result r = decoder.Next(&command);
      if (r == kvRelayDecoder::kvNeedMore) break;
      steps.push_back({r, command});
      if (r == kvRelayDecoder::kvMalformed) return steps;
    }
  }
  return steps;
}

TEST(RelayDecoder, FramesInAnyPieces) {
  using R = kvRelayDecoder;
  const std::string two = kvEncodeFrame(kvRelayCommand, "(a)") + kvEncodeFrame(kvRelayHello, "x") +
                          kvEncodeFrame(kvRelayCommand, "(b)");
  // A 190 frame is skipped byte by byte: its tag, then its bytes read as tags
  // (none of them 191 here).
  for (size_t piece : {1u, 2u, 7u, 100u}) {
    // The input is 9 + 7 + 9 = 25 bytes: pieces of 1 and 2 split the length field, 7 ends inside
    // the first payload, and 100 delivers everything at once.
    const std::vector<Step> steps = decodeAll(two, piece);
    std::vector<std::string> commands;
    for (const Step &s : steps) {
      ASSERT_NE(s.result, R::kvMalformed);
      if (s.result == R::kvCommand) commands.push_back(s.command);
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"(a)", "(b)"})) << piece;
  }
}

// The three malformed rows hold a header and no payload, so the length must be refused as soon as
// it is read. The third is 0x100001, or 1048577, one more than 1 MB.
TEST(RelayDecoder, LengthsOutsideTheLimitAreMalformed) {
  using R = kvRelayDecoder;
  const struct {
    const char *name;
    std::string input;
    R::Result last;
    std::string command;
  } cases[] = {
      {"negative length", bytes({0xBF, 0xFF, 0xFF, 0xFF, 0xFF}), R::kvMalformed, ""},
      {"zero length", bytes({0xBF, 0, 0, 0, 0}), R::kvMalformed, ""},
      {"beyond 1 MB", bytes({0xBF, 1, 0, 0x10, 0}), R::kvMalformed, ""},
      {"no NUL: the text ends with the payload", bytes({0xBF, 2, 0, 0, 0, 'h', 'i'}), R::kvCommand, "hi"},
      {"text ends at its first NUL", bytes({0xBF, 4, 0, 0, 0, 'a', 0, 'b', 0}), R::kvCommand, "a"},
  };
  for (const auto &c : cases) {
    const std::vector<Step> steps = decodeAll(c.input, 64);
    ASSERT_FALSE(steps.empty()) << c.name;
    EXPECT_EQ(steps.back().result, c.last) << c.name;
    EXPECT_EQ(steps.back().command, c.command) << c.name;
  }
  // A truncated frame waits for the rest.
  kvRelayDecoder decoder;
  const std::string frame = kvEncodeFrame(kvRelayCommand, "(x)");
  // Only the closing NUL is held back: 8 of the 9 bytes arrive, with the text already complete,
  // yet the length decides when the frame ends.
  decoder.Feed(frame.data(), frame.size() - 1);
  std::string command;
  EXPECT_EQ(decoder.Next(&command), R::kvNeedMore);
}

// A text must be exactly one command with the right number of plain integers. Blanks around it are
// allowed; a nested list, a second command or a number beyond 32 bits is refused.
TEST(RelayCommands, OnlyTheJournalsCommandsAreAccepted) {
  const struct {
    const wchar_t *text;
    bool accepted;
  } cases[] = {
      {L"(إعادة)", true},
      {L"  (إلغاء)  ", true},
      {L"(هندسي 0 128 12 3)", true},
      {L"(هندسي 0 128 12)", false},
      {L"(هندسي 0 128 12 3 4)", false},
      {L"(حذف 5)", true},
      {L"(حذف 5 7 19 -1)", true},
      {L"(حذف)", false},
      {L"(حذف 5 (عارض \"sh\"))", false},
      {L"(حذف_مقبض 4 2)", true},
      {L"(حذف_مقبض 4)", false},
      {L"(حذف 12345678901)", false},
      {L"(إعادة) (إلغاء)", false},
      {L"(define x 1)", false},
      {L"(حذف 5)(حذف 6)", false},
      {L"", false},
  };
  // The message gives the zero-based row, so case 3 is the command with three numbers instead of
  // four.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
    EXPECT_EQ(kvIsJournalCommand(cases[i].text), cases[i].accepted) << "case " << i;
}

// The users' announcements are taken with their arguments checked, the
// same way: nothing else in the frame can ride along.
TEST(RelayCommands, UserCommandsWithCheckedArguments) {
  // The name must be a quoted, non-empty string without line breaks, raw or escaped, though
  // escaped quotes are allowed. Four integers follow it, and 1.5 is not one. Journal commands pass
  // this check too.
  const struct {
    const char *text;  // UTF-8, as the frame carries it
    bool accepted;
  } cases[] = {
      {"(ربط_مستخدم \"Bob\" 1 0 0 0)", true},
      {" (ربط_مستخدم \"سامي \\\"الثاني\\\"\" 0 12 -1 3) ", true},
      {"(ربط_مستخدم \"Bob\" 1 0 0)", false},
      {"(ربط_مستخدم \"Bob\" 1 0 0 0 0)", false},
      {"(ربط_مستخدم \"\" 1 0 0 0)", false},
      {"(ربط_مستخدم \"Bob\\n\" 1 0 0 0)", false},
      {"(ربط_مستخدم \"Bo\nb\" 1 0 0 0)", false},
      {"(ربط_مستخدم \"Bob\" 1 0 0 0)(أمر 5002)", false},
      {"(ربط_مستخدم \"Bob\" 1 0 0 (أمر 5002))", false},
      {"(ربط_مستخدم \"Bob\" 1.5 0 0 0)", false},
      {"(ربط_مستخدم Bob 1 0 0 0)", false},
      {"(ربط_مستخدم \"Bob) (أمر 5002) (\" 1 0 0 0", false},
      {"(تحديث_مستخدم 0 1)", true},
      {"(تحديث_مستخدم -3 1)", true},
      {"(تحديث_مستخدم 0)", false},
      {"(تحديث_مستخدم 0 x)", false},
      {"(إعادة)", true},
      {"(إعادة\xff)", false},
      {"(define x 1)", false},
  };
  for (const auto &c : cases) EXPECT_EQ(kvIsPeerCommand(c.text), c.accepted) << c.text;
  // A name of 255 bytes fits the user's field; 256 do not.
  const std::string fits(255, 'a');
  EXPECT_TRUE(kvIsPeerCommand("(ربط_مستخدم \"" + fits + "\" 1 0 0 0)"));
  EXPECT_FALSE(kvIsPeerCommand("(ربط_مستخدم \"" + fits + "a\" 1 0 0 0)"));
  // The limit counts bytes, not characters: 128 letters of two bytes each are already one byte too
  // many.
  std::string arabic;
  for (int i = 0; i < 128; i++) arabic += "ج";  // 256 bytes
  EXPECT_FALSE(kvIsPeerCommand("(ربط_مستخدم \"" + arabic + "\" 1 0 0 0)"));
}

// A refused command is noted in one short line: its first 80 characters and
// its length, whatever it holds.
TEST(RelayCommands, RefusedCommandIsNotedShort) {
  vlDefaultLanguage = 2;
  // The language is set first because this text is looked up when the expected endings are built.
  const std::wstring unit = L" " + std::wstring(vlGetText(1119)) + L")";
  // Exactly 80 characters get no ellipsis. Each invalid byte or control character shows as one
  // U+FFFD, while the length stays that of the original bytes. The last row's literal is split
  // because b and c would otherwise be read as more digits of the hex escape.
  const struct {
    std::string text;
    std::wstring detail;
  } cases[] = {
      {"(نهاية)", L"(نهاية) (12" + unit},
      {std::string(80, 'x'), std::wstring(80, L'x') + L" (80" + unit},
      {std::string(1 << 20, 'x'), std::wstring(80, L'x') + L"\x2026 (1048576" + unit},
      {std::string(100, '\xff'), std::wstring(80, L'\xFFFD') + L"\x2026 (100" + unit},
      {"a\nb\rc\x1b", L"a\xFFFD" L"b\xFFFD" L"c\xFFFD (6" + unit},
  };
  for (const auto &c : cases) EXPECT_EQ(kvRefusedCommandDetail(c.text), c.detail) << c.text.substr(0, 20);
  // 81 Arabic letters: 80 shown and the ellipsis.
  std::string letters;
  // The cut counts characters but the length counts bytes, so 81 letters give 80 shown and 162
  // noted.
  for (int i = 0; i < 81; i++) letters += "ج";
  EXPECT_EQ(kvRefusedCommandDetail(letters), std::wstring(80, L'ج') + L"\x2026 (162" + unit);
}

}  // namespace
