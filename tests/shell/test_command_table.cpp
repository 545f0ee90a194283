// The command vocabulary: every item of the menus, toolbars and tools pane is
// a command the main window handles; the two accelerator sets bind each key
// once; the build-time states follow the settings and the language; the Ctrl
// Symbol positions along the origin rubber line (a subdivision of 0 included);
// the save prompt's rule; and paths that do not fit their field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "app/shell/command_table.h"
#include "app/shell/refresh.h"
#include "model/settings.h"

namespace {

// Identifiers handled by the main window: the tool commands, Information (55),
// Undo and Redo, the window's own commands and the stock file commands.
bool isCommand(int id) {
  if (kvFindToolCommand(id) || id == 55 || id == 2 || id == 3) return true;
  if (id >= 1020 && id <= 1096) return true;
  for (int stock : {5000, 5002, 5003, 5004, 5006, 5010, 5011, 5013, 5014})
    if (id == stock) return true;
  return false;
}

TEST(CommandTable, EveryItemToolAndButtonIsACommand) {
  int items = 0;
  for (const kvMenu &m : kvMenus)
    for (int i = 0; i < m.count; i++)
      if (m.items[i].kind != kvItemSeparator) {
        EXPECT_TRUE(isCommand(m.items[i].id)) << m.items[i].id;
        items++;
      }
  EXPECT_EQ(items, 13 + 14 + 24 + 21 + 20 + 5);  // per menu, separators aside
  for (const kvToolbarTool *tools : {kvGenericTools, kvDisplayTools}) {
    const int n = tools == kvGenericTools ? kvGenericToolCount : kvDisplayToolCount;
    for (int i = 0; i < n; i++) {
      if (tools[i].kind == kvItemSeparator) continue;
      EXPECT_TRUE(isCommand(tools[i].id)) << tools[i].id;
      EXPECT_NE(tools[i].label, nullptr);
    }
    EXPECT_NE(tools[n - 1].kind, kvItemSeparator);  // the table is filled to its end
  }
  const int sizes[kvToolGroupCount] = {14, 12, 13, 3};
  for (int g = 0; g < kvToolGroupCount; g++) {
    EXPECT_EQ(kvToolGroups[g].id, 1060 + g);
    EXPECT_EQ(kvToolGroups[g].count, sizes[g]);
    for (int b = 0; b < kvToolGroups[g].count; b++) EXPECT_TRUE(isCommand(kvToolGroups[g].buttons[b].id));
  }
  EXPECT_EQ(kvToolCommands[kvToolCommandCount - 1].id, 54);
}

TEST(CommandTable, ToolBehaviours) {
  const std::pair<int, kvToolBehaviour> cases[] = {
      {30, kvToolCtrlInsert}, {22, kvToolCtrlInsert}, {38, kvToolCtrlMove}, {47, kvToolCtrlMove},
      {17, kvToolOptimal},    {21, kvToolRaster},     {45, kvToolDeletion}, {54, kvToolNavigation},
      {51, kvToolPlain},      {50, kvToolPlain},      {32, kvToolPlain},    {43, kvToolSubPage},
  };
  for (auto [id, behaviour] : cases) {
    const kvToolCommand *c = kvFindToolCommand(id);
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(c->behaviour, behaviour) << id;
  }
  for (int none : {0, 4, 11, 18, 20, 28, 31, 35, 40, 41, 46, 55, 56, 1060})
    EXPECT_EQ(kvFindToolCommand(none), nullptr) << none;
}

TEST(Accelerators, EachSetBindsEveryKeyOnce) {
  for (int language : {1, 2}) {
    std::set<std::pair<int, char>> keys;
    std::set<int> commands;
    for (const kvAccelerator &a : kvAccelerators) {
      const char key = kvAcceleratorKey(a, language);
      EXPECT_TRUE(key >= 'A' && key <= 'Z') << a.command;
      EXPECT_TRUE(keys.insert({a.modifiers, key}).second) << language << " " << a.modifiers << key;
      EXPECT_TRUE(commands.insert(a.command).second) << a.command;
      EXPECT_TRUE(isCommand(a.command)) << a.command;
    }
  }
  // A few keys a user relies on.
  const std::tuple<int, int, int, char> cases[] = {
      {1, 5002, kvAccelCtrl, 'D'}, {2, 5002, kvAccelCtrl, 'N'}, {1, 3, kvAccelCtrl, 'Y'},
      {2, 3, kvAccelCtrl, 'Z'},    {2, 1021, kvAccelCtrl, 'C'}, {2, 30, kvAccelCtrl | kvAccelAlt, 'W'},
      {1, 30, kvAccelCtrl | kvAccelAlt, 'V'}, {3, 6, kvAccelCtrl | kvAccelAlt, 'B'},
  };
  for (auto [language, command, modifiers, key] : cases) {
    bool found = false;
    for (const kvAccelerator &a : kvAccelerators)
      if (a.command == command) {
        found = true;
        EXPECT_EQ(a.modifiers, modifiers) << command;
        EXPECT_EQ(kvAcceleratorKey(a, language), key) << command << " in " << language;
      }
    EXPECT_TRUE(found) << command;
  }
}

TEST(BuildState, ChecksFollowTheirSettingsAndLanguagesTheLanguage) {
  int *settings[] = {&vlDefaultGrid, &vlDefaultHeliodon, &vlDefaultDistribution, &vlDefaultWalk,
                     &iRayTraceDisplay, &vlDefaultTimer};
  const int ids[] = {1040, 1041, 1050, 1043, 1081, 1092};
  for (int i = 0; i < 6; i++) {
    const int kept = *settings[i];
    *settings[i] = 0;
    EXPECT_EQ(kvCommandChecked(ids[i]), 0) << ids[i];
    *settings[i] = 7;
    EXPECT_EQ(kvCommandChecked(ids[i]), 1) << ids[i];
    *settings[i] = kept;
  }
  EXPECT_EQ(kvCommandChecked(5002), 0);

  EXPECT_FALSE(kvCommandEnabledAtBuild(1022, 2));
  EXPECT_FALSE(kvCommandEnabledAtBuild(1093, 1));
  EXPECT_TRUE(kvCommandEnabledAtBuild(1094, 1));
  EXPECT_FALSE(kvCommandEnabledAtBuild(1094, 2));
  EXPECT_TRUE(kvCommandEnabledAtBuild(1093, 2));
  EXPECT_TRUE(kvCommandEnabledAtBuild(5002, 1));
}

TEST(RubberLine, EndAndSymbolPositions) {
  const Vector p0{1, 2, 3, 0.5};
  Vector p1;
  kvRubberLineEnd(p0, 2, kwPi / 2, &p1);
  EXPECT_NEAR(p1.x, 1, 1e-12);
  EXPECT_NEAR(p1.y, 4, 1e-12);
  EXPECT_EQ(p1.z, 3);
  EXPECT_EQ(p1.w, 1);

  struct Case {
    double length;
    int subdivision;
    int count;
    double lastX;  // x of the last symbol along the x axis from x = 1
  } cases[] = {
      {4, 1, 2, 5},  {4, 4, 5, 5},  {0, 4, 1, 1},     {1e-11, 3, 1, 1},
      {4, 0, 2, 5},  {4, -3, 2, 5}, {NAN, 2, 1, 1},
  };
  for (const Case &c : cases) {
    const int n = kvSymbolCount(c.length, c.subdivision);
    EXPECT_EQ(n, c.count) << c.length << " " << c.subdivision;
    double x = 0, y = 0;
    kvSymbolPosition(p0, c.length, 0, c.subdivision, n - 1, &x, &y);
    if (!std::isnan(c.length)) {
      EXPECT_NEAR(x, c.lastX, 1e-12) << c.length << " " << c.subdivision;
    }
    EXPECT_TRUE(std::isfinite(y) || std::isnan(c.length));
  }
  double x, y;
  kvSymbolPosition(p0, 4, 0, 4, 1, &x, &y);  // fifths of the line
  EXPECT_NEAR(x, 2, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
}

TEST(SavePrompt, DiscardGoesOnOnlyAfterNoOrASuccessfulSave) {
  EXPECT_TRUE(kvDiscardGoesOn(kvAnswerNo, false));
  EXPECT_TRUE(kvDiscardGoesOn(kvAnswerYes, true));
  EXPECT_FALSE(kvDiscardGoesOn(kvAnswerYes, false));  // save failed or Save as cancelled
  EXPECT_FALSE(kvDiscardGoesOn(kvAnswerCancel, true));
  EXPECT_FALSE(kvDiscardGoesOn(kvAnswerCancel, false));
}

TEST(StorePath, RefusesAPathThatDoesNotFit) {
  char field[16];
  std::strcpy(field, "kept.png");
  EXPECT_EQ(kvStorePath(field, sizeof field, L"/a/b.png"), 1);
  EXPECT_STREQ(field, "/a/b.png");
  std::strcpy(field, "kept.png");
  // 15 bytes fit with the terminator; 16 do not, nor does a cut multi-byte character.
  EXPECT_EQ(kvStorePath(field, sizeof field, L"/abcdefghij.png"), 1);
  EXPECT_EQ(kvStorePath(field, sizeof field, L"/abcdefghijk.png"), 0);
  EXPECT_STREQ(field, "/abcdefghij.png");
  EXPECT_EQ(kvStorePath(field, sizeof field, L"/abcdefghi\u00e9.png"), 0);
  EXPECT_STREQ(field, "/abcdefghij.png");
  EXPECT_EQ(kvStorePath(field, sizeof field, L"/\u00e9\u00e9.png"), 1);
  EXPECT_STREQ(field, "/\xC3\xA9\xC3\xA9.png");
}

}  // namespace
