// The pictures of the grid's style cells, headless: every style the symbol,
// opening and distribution topics offer has its own picture of the named
// size, readable as XPM, with something drawn on it; no lookup leaves a table.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/element_topic_fixture.h"

namespace {

// An XPM picture read back: its size, its colours by key, its pixel rows.
struct Xpm {
  int width = 0, height = 0;
  std::set<std::string> colours;
  std::vector<std::string> rows;
};

// Reads the lines the way an XPM reader does; fails the test on a malformed one.
Xpm readXpm(const char *const *xpm) {
  Xpm out;
  int count = 0, perPixel = 0;
  std::istringstream header(xpm[0]);
  header >> out.width >> out.height >> count >> perPixel;
  EXPECT_EQ(perPixel, 1);
  std::set<char> keys;
  for (int i = 1; i <= count; i++) {
    const std::string line = xpm[i];
    EXPECT_GE(line.size(), 5u) << line;
    keys.insert(line[0]);
    EXPECT_EQ(line.substr(1, 3), " c ") << line;
    out.colours.insert(line.substr(4));
  }
  for (int y = 0; y < out.height; y++) {
    const std::string row = xpm[1 + count + y];
    EXPECT_EQ((int)row.size(), out.width);
    for (char c : row) EXPECT_TRUE(keys.count(c)) << "pixel key " << c;
    out.rows.push_back(row);
  }
  return out;
}

int drawnPixels(const Xpm &picture) {
  int n = 0;
  for (const std::string &row : picture.rows)
    for (char c : row) n += c != ' ';
  return n;
}

class StylePictureTest : public ElementTopicTest {};

TEST_F(StylePictureTest, EveryOfferedStyleHasItsOwnPicture) {
  const struct {
    int action;
    size_t row;    // index in the topic's rows (grid row - 1)
    size_t count;  // styles offered
    int side;      // picture width and height
    std::set<std::string> colours;  // the only colours allowed; empty: any
  } cases[] = {
      {22, 3, 16, 24, {"None", "#000000", "#DFDFDF"}},
      {16, 7, 3, 64, {}},
      {11, 6, 10, 48, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("action " + std::to_string(c.action));
    const kvTopic topic = build(c.action);
    ASSERT_GT(topic.rows.size(), c.row);
    const kvTopicRow &row = topic.rows[c.row];
    EXPECT_EQ(row.label, L"Style");
    ASSERT_EQ(row.kind, kvCellKind::IconChoice);
    ASSERT_NE(row.pictures, nullptr);
    ASSERT_EQ(row.choices->size(), c.count);
    std::set<std::vector<std::string>> seen;
    for (size_t i = 0; i < c.count; i++) {
      EXPECT_EQ((*row.choices)[i], std::to_wstring(i));
      const char *const *xpm = row.pictures((int)i);
      ASSERT_NE(xpm, nullptr) << "style " << i;
      const Xpm picture = readXpm(xpm);
      EXPECT_EQ(picture.width, c.side) << "style " << i;
      EXPECT_EQ(picture.height, c.side) << "style " << i;
      for (const std::string &colour : picture.colours) {
        if (!c.colours.empty()) EXPECT_TRUE(c.colours.count(colour)) << colour;
      }
      EXPECT_GT(drawnPixels(picture), c.side) << "style " << i << " is drawn";
      EXPECT_TRUE(seen.insert(picture.rows).second) << "style " << i << " looks like another";
    }
    EXPECT_EQ(row.pictures(-1), nullptr);
    EXPECT_EQ(row.pictures((int)c.count), nullptr);
  }
}

}  // namespace
