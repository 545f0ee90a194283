// The relay's frames and the commands a client accepts from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/relay.h"

namespace {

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
    const std::vector<Step> steps = decodeAll(two, piece);
    std::vector<std::string> commands;
    for (const Step &s : steps) {
      ASSERT_NE(s.result, R::kvMalformed);
      if (s.result == R::kvCommand) commands.push_back(s.command);
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"(a)", "(b)"})) << piece;
  }
}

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
  decoder.Feed(frame.data(), frame.size() - 1);
  std::string command;
  EXPECT_EQ(decoder.Next(&command), R::kvNeedMore);
}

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
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
    EXPECT_EQ(kvIsJournalCommand(cases[i].text), cases[i].accepted) << "case " << i;
}

}  // namespace
