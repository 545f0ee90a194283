// Tab-separated exchange of attribute tables: reading lines into cells,
// exporting the current group, the round trip, and a reading by Python's csv
// module with a tab dialect.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "model/exchange_import.h"
#include "model/settings.h"
#include "model/table_exchange.h"
#include "tests/model/document_fixture.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Copies each cell into a std::string, so the result outlives the lists it came from. The outer
// list's items are themselves lists, whose items are NUL-terminated texts. A line with one empty
// cell becomes {""}, while no lines at all become {}; the cases below tell the two apart.
Rows toRows(const List *rows) {
  Rows out;
  for (ListNode *r = rows->first; r; r = r->next) {
    out.emplace_back();
    const List *row = static_cast<const List *>(r->item);
    for (ListNode *c = row->first; c; c = c->next) out.back().emplace_back(static_cast<const char *>(c->item));
  }
  return out;
}

// The result 1 is expected for every input, also for no bytes, where the list simply stays empty.
// The rows are copied out before the list is freed, since the cells belong to it.
Rows readBytes(const std::string &bytes) {
  List *rows = mmNewList(mmCompareAddresses, mmFreeList);
  EXPECT_EQ(vlReadTsvBytes(bytes.data(), bytes.size(), rows), 1);
  Rows out = toRows(rows);
  mmFreeList(rows);
  return out;
}

TEST(TsvRead, LinesIntoCells) {
  // 300 bytes is past the 255 a cell keeps. The "n" after it shows that the surplus is skipped up
  // to the tab and does not spill into the next cell.
  const std::string longCell(300, 'x');
  // A 255-byte cut that would fall inside a two-byte letter backs off to it.
  const std::string arabic = std::string(253, 'a') + "\xd8\xa8\xd8\xa8";
  struct Case {
    const char *name;
    std::string bytes;
    Rows rows;
  } cases[] = {
      {"two tabs make an empty cell", "a\t\tb\n", {{"a", "", "b"}}},
      {"an empty line is one empty cell", "\n", {{""}}},
      {"the last line needs no line feed", "a\tb", {{"a", "b"}}},
      {"a trailing tab ends with an empty cell", "a\t\n", {{"a", ""}}},
      {"a CR of CR LF stays in the last cell", "a\tb\r\nc\r\n", {{"a", "b\r"}, {"c\r"}}},
      {"several lines", "A\tB\nx\ty\n\nz\n", {{"A", "B"}, {"x", "y"}, {""}, {"z"}}},
      {"a long cell is cut, the next cell stays aligned", longCell + "\tn\n",
       {{std::string(255, 'x'), "n"}}},
      {"a long line stays one row", std::string(200, 'p') + "\t" + std::string(200, 'q') + "\n",
       {{std::string(200, 'p'), std::string(200, 'q')}}},
      {"cut at a character boundary", arabic + "\n", {{std::string(253, 'a') + "\xd8\xa8"}}},
      {"nothing", "", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readBytes(c.bytes), c.rows);
  }
}

// Cells cut to their 255 bytes are said: how many, and where the first is.
TEST(TsvRead, CutCellsAreCountedAndSaid) {
  // The process id keeps test runs going on at the same time from writing the same file.
  const std::string path = ::testing::TempDir() + "kv_cut_cells_" + std::to_string(::getpid()) + ".csv";
  // The cells of 300, 256 and 999 bytes are cut and the one of exactly 255 is not, which makes
  // three. Row and column count from 1, so the first is the 'y' cell at row 2, column 2. The
  // temporary stream closes at the end of the statement, so the bytes are in the file before it is
  // read.
  std::ofstream(path, std::ios::binary) << "a\tb\nx\t" + std::string(300, 'y') + "\t" + std::string(256, 'z') +
                                               "\n" + std::string(255, 'w') + "\n" + std::string(999, 'v') + "\n";
  // The status detail is compared word for word below, so the language is fixed for the read. It
  // is put back before the first ASSERT, which would leave the test early and pass the changed
  // language on to later tests.
  const int language = vlDefaultLanguage;
  vlDefaultLanguage = 2;
  bridge().reset();
  List *rows = mmNewList(mmCompareAddresses, mmFreeList);
  EXPECT_EQ(vlReadTsv(std::wstring(path.begin(), path.end()).c_str(), rows), 1);
  EXPECT_EQ(rows->count, 4u);
  mmFreeList(rows);
  vlDefaultLanguage = language;
  unlink(path.c_str());
  // An ASSERT, because statuses[0] is read next and needs an entry to exist.
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
  const std::string name = path.substr(path.rfind('/') + 1);
  EXPECT_EQ(bridge().statuses[0].detail, name + ": 3 cells cut to 255 bytes, first at row 2, column 2");
  // Nothing cut, nothing said.
  bridge().reset();
  // With notes passed in, a cut would show up there; a cell of exactly 255 bytes must leave both
  // the notes and the bridge empty.
  ImportNotes notes;
  rows = mmNewList(mmCompareAddresses, mmFreeList);
  const std::string fits = std::string(255, 'w') + "\n";
  EXPECT_EQ(vlReadTsvBytes(fits.data(), fits.size(), rows, &notes), 1);
  mmFreeList(rows);
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(bridge().statuses.empty());
}

TEST(TsvRead, MissingFileSaysSo) {
  bridge().reset();
  List *rows = mmNewList(mmCompareAddresses, mmFreeList);
  // A failed read returns 0 and adds no rows, and the list remains the caller's to free.
  EXPECT_EQ(vlReadTsv(L"/nonexistent/folder/table.csv", rows), 0);
  EXPECT_EQ(rows->count, 0u);
  ASSERT_FALSE(bridge().statuses.empty());
  EXPECT_EQ(bridge().statuses.back().text, 17);
  mmFreeList(rows);
}

// Gives each test its own temporary folder, on top of the document that DocumentTest sets up.
class TsvExport : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // Cleared after the base set-up, so the tests see only the statuses of their own export.
    bridge().reset();
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kv_tsv_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(system(command.c_str()), 0);
    DocumentTest::TearDown();
  }
  std::wstring path(const char *name) {
    const std::string p = folder + "/" + name;
    return std::wstring(p.begin(), p.end());
  }
  // Read in binary, so line ends are compared byte for byte. A file that cannot be opened gives ""
  // too, which is why the tests assert the result of vlExportTsv first.
  std::string contents(const char *name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder;
};

TEST_F(TsvExport, WritesFieldsThenRecords) {
  Group *group = newGroup("Rooms", {"A", "B"});
  // vlExportTsv takes only a path; the group it writes is the document's current one.
  vlVelor->currentGroup = group;
  link(newRegistered(vlTypeSign), group, {"x", "y"});
  link(newRegistered(vlTypeSign), group, {});  // no attributes: no line
  // The tab inside the value goes out as it is, without quotes or escape, so this line would read
  // back as three cells. The round trip below uses values without tabs.
  link(newRegistered(vlTypeSign), group, {"tab\there", ""});
  ASSERT_EQ(vlExportTsv(path("rooms.csv").c_str()), 1);
  EXPECT_EQ(contents("rooms.csv"), "A\tB\nx\ty\ntab\there\t\n");
}

// With no fields there is not even a line feed for the header: the file has zero bytes.
TEST_F(TsvExport, GroupWithoutFieldsOrAttributesWritesAnEmptyFile) {
  Group *group = newGroup("Empty", {});
  vlVelor->currentGroup = group;
  link(newRegistered(vlTypeSign), group, {});
  ASSERT_EQ(vlExportTsv(path("empty.csv").c_str()), 1);
  EXPECT_EQ(contents("empty.csv"), "");
}

TEST_F(TsvExport, UnwritableTargetFailsWithText26AndLeavesNothing) {
  vlVelor->currentGroup = newGroup("Rooms", {"A"});
  EXPECT_EQ(vlExportTsv(L"/nonexistent/folder/rooms.csv"), 0);
  ASSERT_FALSE(bridge().statuses.empty());
  EXPECT_EQ(bridge().statuses.back().text, 26);
}

// What is exported reads back as the same table, and Python's csv module
// with a tab dialect (no quoting) sees the same rows.
TEST_F(TsvExport, RoundTripAndAnIndependentReader) {
  Group *group = newGroup("Rooms", {"Name", "Area", "Note"});
  vlVelor->currentGroup = group;
  link(newRegistered(vlTypeSign), group, {"Kitchen", "12.5", "north"});
  // The empty last value is written as a trailing tab, and reading turns that back into an empty
  // third cell.
  link(newRegistered(vlTypeSign), group, {"\xd8\xba\xd8\xb1\xd9\x81\xd8\xa9", "20", ""});
  link(newRegistered(vlTypeSign), group, {"Hall", "", "a \"quoted\" word"});
  ASSERT_EQ(vlExportTsv(path("rooms.csv").c_str()), 1);
  const Rows expected = {{"Name", "Area", "Note"},
                         {"Kitchen", "12.5", "north"},
                         {"\xd8\xba\xd8\xb1\xd9\x81\xd8\xa9", "20", ""},
                         {"Hall", "", "a \"quoted\" word"}};
  List *rows = mmNewList(mmCompareAddresses, mmFreeList);
  ASSERT_EQ(vlReadTsv(path("rooms.csv").c_str(), rows), 1);
  EXPECT_EQ(toRows(rows), expected);
  mmFreeList(rows);

  // Python prints each row's cells joined by '|' (no cell holds one).
  const std::string command =
      "python3 -c \"import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "  for row in csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE): print('|'.join(row))\" '" +
      folder + "/rooms.csv'";
  // Inside the shell's double quotes the backslash and t reach Python unchanged, and Python reads
  // them as a tab. The file's path follows in single quotes as sys.argv[1].
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose waits for Python to end; a status other than 0 means it could not be run or the script
  // failed.
  ASSERT_EQ(pclose(pipe), 0) << "python3 is needed by this test";
  std::string joined;
  for (const auto &row : expected) {
    // The bar goes before each cell but the first, so an empty cell still shows: the last row
    // becomes Hall||a "quoted" word.
    for (size_t i = 0; i < row.size(); i++) joined += (i ? "|" : "") + row[i];
    joined += "\n";
  }
  EXPECT_EQ(output, joined);
}

}  // namespace
