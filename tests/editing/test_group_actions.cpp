// Group and attribute-table actions: each edit, its undo and redo, the
// refusals, the tab-separated import into the current group.
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "model/exchange_import.h"
#include "model/interface_text.h"
#include "model/native_file.h"
#include "table_actions_fixture.h"

namespace {

class GroupActionsTest : public TableActionsTest {
 protected:
  void SetUp() override {
    TableActionsTest::SetUp();
    // The primary group gets two fields; a second group "Doors" one member.
    fire(104, 0, 0, "Name");
    fire(104, 0, 0, "Cost");
    fire(98, 0, 0, "Doors");
    wall = drawWall(1, 1, 6, 1);
    vlSetCurrentGroup(primary());
    bridge().statuses.clear();
  }
  void TearDown() override {
    if (!path.empty()) unlink(path.c_str());
    TableActionsTest::TearDown();
  }
  Group *primary() { return nth<Group>(doc()->groups, 0); }
  Group *doors() { return nth<Group>(doc()->groups, 1); }

  void writeFile(const std::string &text) {
    // One file per test process: ctest runs the tests of this file at once.
    path = ::testing::TempDir() + "kv_group_import_" + std::to_string(::getpid()) + ".tsv";
    std::ofstream(path, std::ios::binary) << text;
    snprintf(vlDefaultFileName, sizeof vlDefaultFileName, "%s", path.c_str());
  }
  // A table with one header line and `records` lines of `cells` cells.
  static std::string table(int records, int cells) {
    std::string text;
    for (int r = 0; r <= records; r++) {
      for (int c = 0; c < cells; c++) text += (c ? "\t" : "") + std::string(r ? "v" : "f") + std::to_string(r * 10 + c);
      text += "\n";
    }
    return text;
  }

  Wall *wall = nullptr;  // a member of "Doors"
  std::string path;
};

TEST_F(GroupActionsTest, EachEditUndoesAndRedoes) {
  const EditCase cases[] = {
      {"insert group", 98, 0, 0, "Windows", 0, 904},
      {"rename group", 100, 0, 1, "Portes", 0, 913},
      {"hide group", 103, 0, 1, nullptr, 0, 916},
      {"insert field", 104, 0, 1, "Width", 0, 922},
      {"rename field", 105, 3, 0, "Price", 0, 925},
      {"remove field", 106, 2, 0, nullptr, 0, 928},
      {"update attribute", 107, 0, 0, "12", 0, 931},
      {"remove group with a member", 102, 0, 1, nullptr, 0, 918},
  };
  for (const EditCase &c : cases) {
    // Field edits and the removal's undo make the edited group current:
    // start from it so that undo gives back the same document.
    vlSetCurrentGroup(nth<Group>(doc()->groups, c.y));
    expectEdit(c);
  }
}

TEST_F(GroupActionsTest, EditsChangeWhatThePagesShow) {
  fire(98, 0, 0, "Windows");
  EXPECT_EQ(doc()->currentGroup, nth<Group>(doc()->groups, 2));
  EXPECT_EQ(doc()->prototypes.wall->group, doc()->currentGroup);

  fire(104, 0, 1, "Width");
  EXPECT_EQ(texts(doors()->fieldNames), "[Width|]");
  EXPECT_EQ(texts(wall->attributes), "[|]");  // an empty text for the new field
  fire(104, 0, 0, "Height");
  EXPECT_EQ(texts(primary()->fieldNames), "[Name|Cost|Height|]");
  EXPECT_EQ(doc()->prototypes.wall->attributes->count, 3u) << "prototypes follow the new field";

  const ObjectHeader *first = vlHeader(primary()->records->first->item);
  doc()->picked = nullptr;
  fire(107, 2, 0, "3.5");
  EXPECT_STREQ(nth<char>(first->attributes, 2), "3.5");
  EXPECT_EQ(doc()->picked, nullptr) << "the first application only repaints";

  fire(106, 3, 0);  // column 3 is field 1
  EXPECT_EQ(texts(primary()->fieldNames), "[Name|Height|]");
  EXPECT_STREQ(nth<char>(first->attributes, 1), "3.5");
  vlUndo();
  EXPECT_EQ(texts(primary()->fieldNames), "[Name|Cost|Height|]");
  EXPECT_STREQ(nth<char>(first->attributes, 2), "3.5");

  // Removing "Doors": its member moves to the primary group with empty
  // attributes for the primary group's fields; undo gives back its own.
  fire(107, 0, 0, "kept");
  fire(102, 0, 1);
  EXPECT_EQ(wall->group, primary());
  EXPECT_EQ(texts(wall->attributes), "[|||]");
  vlUndo();
  EXPECT_EQ(wall->group, doors());
  EXPECT_EQ(indexIn(doc()->groups, doors()), 1);
  EXPECT_EQ(texts(wall->attributes), "[|]");
  expectSound();
}

TEST_F(GroupActionsTest, GroupChangeMovesTheSelectionToTheCurrentGroup) {
  Wall *other = drawWall(1, 5, 6, 5);  // in the primary group, current
  ASSERT_EQ(other->group, primary());
  vlSetCurrentGroup(doors());
  wall->selected = 1;
  other->selected = 1;
  expectRoundTrip("one pair", [&] { fire(101); }, 916, [&] {
    EXPECT_EQ(other->group, doors());
    EXPECT_EQ(texts(other->attributes), "[]");
    EXPECT_EQ(doc()->picked, other);
  });
  // Nothing selected: nothing recorded, nothing shown.
  wall->selected = other->selected = 0;
  expectRefused("nothing selected", [&] { fire(101); }, -1);
}

TEST_F(GroupActionsTest, RefusalsRecordNothing) {
  const std::vector<RefusalCase> cases = {
      {"duplicate group", 98, 0, 0, "Doors", 0, 906},
      {"rename to an existing group", 100, 0, 1, "-", 0, 915},
      {"remove the primary group", 102, 0, 0, nullptr, 0, 920},
      {"duplicate field", 104, 0, 0, "Cost", 0, 924},
      {"rename to an existing field", 105, 2, 0, "Cost", 0, 927},
      {"group row past the list", 100, 0, 7, "X", 0, -1},
      {"negative row", 102, 0, -3, nullptr, 0, -1},
      {"field column before the fields", 105, 1, 0, "X", 0, -1},
      {"field column past the fields", 106, 9, 0, nullptr, 0, -1},
      {"attribute past the record's", 107, 5, 0, "X", 0, -1},
      {"record past the group's", 107, 0, 99, "X", 0, -1},
      {"visibility not a number", 103, 0, 1, nullptr, NAN, 1140},
      {"visibility past an int", 103, 0, 1, nullptr, 1e300, 1140},
  };
  expectRefusals(cases);
}

TEST_F(GroupActionsTest, WhileConnectedOnlyTheImportActsAndRefusalsStillShow) {
  doc()->connected = 1;
  expectRefused("duplicate group", [&] { fire(98, 0, 0, "Doors"); }, 906);
  expectRefused("primary group", [&] { fire(102, 0, 0); }, 920);
  for (int action = 98; action <= 107; action++) {
    if (action == 99) continue;
    expectRefused("action " + std::to_string(action), [&] { fire(action, 2, 1, "Fresh", 1); }, -1);
  }
  writeFile(table(static_cast<int>(primary()->records->count), 2));
  expectRoundTrip("import", [&] { fire(99); }, 907);
}

TEST_F(GroupActionsTest, ImportTakesAFileThatFitsTheCurrentGroup) {
  const int records = static_cast<int>(primary()->records->count);
  writeFile(table(records, 3));
  expectRoundTrip("three fields", [&] { fire(99); }, 907, [&] {
    EXPECT_EQ(texts(primary()->fieldNames), "[f0|f1|f2|]");
    EXPECT_EQ(texts(vlHeader(primary()->records->first->item)->attributes), "[v10|v11|v12|]");
    EXPECT_EQ(texts(vlHeader(primary()->records->last->item)->attributes),
              "[v" + std::to_string(records * 10) + "|v" + std::to_string(records * 10 + 1) + "|v" +
                  std::to_string(records * 10 + 2) + "|]");
    // The field count changed from 2 to 3: the prototypes follow.
    EXPECT_EQ(doc()->prototypes.wall->attributes->count, 3u);
  });
  vlUndo();
  EXPECT_EQ(doc()->prototypes.wall->attributes->count, 2u);
  // An element made after the import carries one attribute per field.
  vlRedo();
  Wall *made = drawWall(2, 8, 7, 8);
  EXPECT_EQ(made->attributes->count, 3u);
}

TEST_F(GroupActionsTest, ImportRefusesAFileThatDoesNotFit) {
  const int records = static_cast<int>(primary()->records->count);
  std::string ragged = table(records, 2);
  ragged.insert(ragged.find('\n') + 1, "extra\t");
  const struct {
    const char *name;
    std::string text;
  } cases[] = {
      {"one line short", table(records - 1, 2)},
      {"one line more", table(records + 1, 2)},
      {"a line with one cell more", ragged},
      {"empty file", ""},
  };
  for (const auto &c : cases) {
    writeFile(c.text);
    expectRefused(c.name, [&] { fire(99); }, 909);
  }
  snprintf(vlDefaultFileName, sizeof vlDefaultFileName, "%s", "/nonexistent/kv/table.tsv");
  expectRefused("missing file", [&] { fire(99); }, 909);
}

TEST_F(GroupActionsTest, AttributeOfTheProcedureFieldRegeneratesOnUndoAndRedo) {
  vlDefaultLanguage = 2;  // English, whose text is plain ASCII
  std::string procedure;
  for (const wchar_t *c = vlGetText(745); *c; c++) procedure += static_cast<char>(*c);
  ASSERT_EQ(procedure, "Procedure");
  fire(105, 3, 0, procedure.c_str());  // field 1 becomes the procedure field
  bridge().refreshes.clear();
  fire(107, 1, 0, "(box 1 1 1)");
  ASSERT_FALSE(bridge().refreshes.empty());
  EXPECT_EQ(bridge().refreshes.back().mask, 0x213) << "the caller regenerates after the first application";
  vlUndo();
  EXPECT_EQ(bridge().refreshes.back().mask, 0x7);
  EXPECT_EQ(bridge().refreshes.back().flags, 2);
  fire(107, 0, 0, "name");
  vlUndo();
  EXPECT_EQ(bridge().refreshes.back().mask, 0x213);
  EXPECT_EQ(bridge().refreshes.back().flags, 1);
  vlDefaultLanguage = 1;
}

// A long text is cut to 255 bytes at a character boundary wherever it is
// stored; the exchange never reaches past a 256-byte buffer.
TEST_F(GroupActionsTest, LongTextsAreCutAtACharacterBoundary) {
  std::string text(254, 'a');
  text += "\xC3\xA9\xC3\xA9";  // two 2-byte characters across the 255th byte
  strncpy(vlDefaultSelectQuery, text.c_str(), sizeof vlDefaultSelectQuery - 1);
  vlDefaultSelectQuery[sizeof vlDefaultSelectQuery - 1] = 0;
  fire(107, 0, 0);
  const char *stored = nth<char>(vlHeader(primary()->records->first->item)->attributes, 0);
  EXPECT_EQ(strlen(stored), 254u);
  vlUndo();
  vlRedo();
  EXPECT_EQ(strlen(stored), 254u);
}

// Field names and attributes read from a file are full 256-byte buffers:
// renaming a field or updating an attribute exchanges whole buffers with
// them (the sanitizer build catches a shorter one).
// The import takes a file whose cells are too long, cut, and says so after
// the status of the edit itself.
TEST_F(GroupActionsTest, ImportSaysWhichCellsItCut) {
  const int language = vlDefaultLanguage;
  vlDefaultLanguage = 2;
  const int records = static_cast<int>(primary()->records->count);
  std::string text = table(records, 2);
  text.insert(text.find('\n') + 1, std::string(300, 'L'));  // the first record's first cell
  writeFile(text);
  fire(99);
  vlDefaultLanguage = language;
  EXPECT_EQ(texts(vlHeader(primary()->records->first->item)->attributes), "[" + std::string(255, 'L') + "|v11|]");
  ASSERT_GE(bridge().statuses.size(), 2u);
  EXPECT_EQ(bridge().statuses[bridge().statuses.size() - 2].text, 907);
  EXPECT_EQ(bridge().statuses.back().text, vlTextImportPartial);
  const std::string name = path.substr(path.rfind('/') + 1);
  EXPECT_EQ(bridge().statuses.back().detail, name + ": 1 cells cut to 255 bytes, first at row 2, column 1");
}

TEST_F(GroupActionsTest, NamesReadFromAFileTakeALongRename) {
  fire(105, 2, 0, "A");
  fire(107, 0, 0, "b");
  std::vector<unsigned char> bytes;
  ASSERT_EQ(vlEncodeDocument(&bytes, 27), 1);
  ASSERT_EQ(vlReadDocumentBytes(bytes.data(), bytes.size(), 0), 1);
  const std::string longText(255, 'x');
  fire(105, 2, 0, longText.c_str());
  EXPECT_EQ(texts(primary()->fieldNames), "[" + longText + "|Cost|]");
  vlSetCurrentGroup(primary());
  fire(107, 0, 0, longText.c_str());
  vlUndo();
  vlUndo();
  EXPECT_EQ(texts(primary()->fieldNames), "[A|Cost|]");
  expectSound();
}

}  // namespace
