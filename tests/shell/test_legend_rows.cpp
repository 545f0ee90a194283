// The legend sub-page's rows: index cells read as palette indexes, rows
// written back as the prototype's entries without gaps (title reset), long
// labels cut at a character boundary, and the entries read back as rows.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry/list.h"
#include "model/legend.h"
#include "panels/topics/legend_rows.h"
#include "tests/editing/editing_fixture.h"

namespace {

TEST(LegendRows, IndexCells) {
  const struct {
    const wchar_t *cell;
    long index;
  } cases[] = {{L"7", 7}, {L"  12", 12}, {L"", 0}, {L"   ", 0}, {L"abc", 0}, {L"300", 0}, {L"-3", 0},
               {L"250", 250}, {L"+5x", 5}, {L"99999999999999999999", 0}, {L"0", 0}};
  for (const auto &c : cases) EXPECT_EQ(kvLegendRowIndex(c.cell), c.index) << c.cell;
}

class LegendRowsTest : public EditingTest {
 protected:
  Legend *legend() { return doc()->prototypes.legend; }
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (ListNode *n = legend()->labels->first; n; n = n->next) out.push_back(static_cast<char *>(n->item));
    return out;
  }
};

TEST_F(LegendRowsTest, RowsBecomeEntriesWithoutGapsAndComeBack) {
  std::strcpy(legend()->title, "Roads map");
  std::vector<kvLegendRow> rows(250);
  rows[3] = {L"7", L"Roads"};
  rows[5] = {L"", L"  Paths"};  // no index: 0, the label keeps its blanks
  rows[6] = {L"  ", L""};       // blank: skipped
  rows[9] = {L"300", L"Rivers"};
  ASSERT_TRUE(kvWriteLegendRows(legend(), rows));
  EXPECT_STREQ(legend()->title, "Unnamed");
  EXPECT_EQ(entries(), (std::vector<std::string>{"7\tRoads", "0\t  Paths", "0\tRivers"}));

  const std::vector<kvLegendRow> back = kvLegendRowsOf(legend(), 250);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].index, L"7");
  EXPECT_EQ(back[0].label, L"Roads");
  EXPECT_EQ(back[1].label, L"  Paths");

  // A label longer than the entry is cut at a character boundary.
  rows.assign(250, {});
  rows[0] = {L"12", std::wstring(300, L'\u00e9')};
  ASSERT_TRUE(kvWriteLegendRows(legend(), rows));
  const std::string cut = entries().at(0);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_EQ(cut.size() % 2, 1u) << "\"12\\t\" and whole two-byte characters";
  // An entry without a TAB is both its index and its label.
  char *plain = static_cast<char *>(mmAllocate(256));
  std::strcpy(plain, "15");
  mmAppendItem(legend()->labels, plain);
  EXPECT_EQ(kvLegendRowsOf(legend(), 250).back().label, L"15");
  EXPECT_EQ(kvLegendRowsOf(legend(), 1).size(), 1u);
}

}  // namespace
