// The application as a new user meets it, in Arabic and in English: keys
// bind only what the accelerator table of the language binds, the menus show
// those keys in the order written, an accelerator chooses its tool, the
// console reads left to right, the tools pane scrolls and shows its pictures
// whole, and a new or opened document drops the last tool's prompt. What is
// checked is what GTK lays out and draws: accelerator closures, the positions
// of characters in the menu labels and the console, the allocation of the
// button pictures.
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "app/shell/command_table.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/transaction.h"
#include "model/user.h"
#include "reports/prompt_page.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"

using namespace apptest;

namespace {

std::string text(int n) { return std::string(kvApplication::GetText(n).utf8_str()); }

std::string scratch(const char *name) {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f =
        std::filesystem::temp_directory_path() / ("velor_first_use_" + std::to_string(getpid()));
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f;
  }();
  return (folder / name).string();
}

void command(int id) { desk()->ProcessCommand(id); }

void drawWall(double row) {
  const wxSize size = floorCanvas()->GetClientSize();
  const int y = int(size.y * row), x1 = size.x * 3 / 10, x2 = size.x * 6 / 10;
  mouse(wxEVT_MOTION, x1, y, false);
  mouse(wxEVT_LEFT_DOWN, x1, y, true);
  mouse(wxEVT_MOTION, x2, y, true);
  mouse(wxEVT_LEFT_UP, x2, y, false);
  pump(50);
}

// Keys pressed as a user presses them: the modifiers held down first, the
// letter pressed and released, the modifiers released.
void pressKeys(const std::vector<int> &modifiers, char letter) {
  desk()->Raise();
  floorCanvas()->SetFocus();
  pump(50);
  wxUIActionSimulator sim;
  for (int m : modifiers) sim.KeyDown(m);
  pump(50);
  sim.Char(letter);
  pump(100);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) sim.KeyUp(*m);
  pump(150);
}

// A real click in the middle of a window, with Ctrl held when `ctrl`.
void click(wxWindow *window, bool ctrl) {
  wxUIActionSimulator sim;
  const wxSize size = window->GetClientSize();
  sim.MouseMove(window->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
  pump(100);
  if (ctrl) sim.KeyDown(WXK_CONTROL);
  pump(50);
  sim.MouseDown();
  pump(50);
  sim.MouseUp();
  pump(100);
  if (ctrl) sim.KeyUp(WXK_CONTROL);
  pump(100);
}

// ---- What GTK shows -------------------------------------------------------------------

struct PangoBox {
  int x, y, width, height;
};

// Number of keyboard shortcuts GTK holds for a menu item.
int toolkitShortcuts(wxMenuItem *item) {
  static auto *closures = kvGtkFunction<kvGtkList *(void *)>("gtk_widget_list_accel_closures");
  static auto *freeList = kvGtkFunction<void(kvGtkList *)>("g_list_free");
  kvGtkList *list = closures(item->GetMenuItem());
  int count = 0;
  for (kvGtkList *node = list; node; node = node->next) count++;
  freeList(list);
  return count;
}

// The left edge, in Pango units, of the last occurrence of `c` in the label
// of a menu item as GTK lays it out; INT_MIN when the label has none.
int labelCharacterLeft(wxMenuItem *item, char c) {
  static auto *child = kvGtkFunction<void *(void *)>("gtk_bin_get_child");
  static auto *labelText = kvGtkFunction<const char *(void *)>("gtk_label_get_text");
  static auto *layout = kvGtkFunction<void *(void *)>("gtk_label_get_layout");
  static auto *position = kvGtkFunction<void(void *, int, PangoBox *)>("pango_layout_index_to_pos");
  void *label = child(item->GetMenuItem());
  const char *utf8 = labelText(label);
  const char *at = std::strrchr(utf8, c);
  if (!at) return INT_MIN;
  PangoBox box{};
  position(layout(label), int(at - utf8), &box);
  return std::min(box.x, box.x + box.width);
}

// Left edges, in pixels of the text view, of the characters of each line of
// the console transcript, as shown (format marks included, as GTK holds them).
std::vector<std::vector<int>> transcriptLines(std::vector<std::wstring> *texts) {
  struct Rectangle {
    int x, y, width, height;
  };
  static auto *buffer = kvGtkFunction<void *(void *)>("gtk_text_view_get_buffer");
  static auto *iterAt = kvGtkFunction<void(void *, void *, int)>("gtk_text_buffer_get_iter_at_offset");
  static auto *location = kvGtkFunction<void(void *, const void *, Rectangle *)>("gtk_text_view_get_iter_location");
  wxTextCtrl *transcript = desk()->GetPromptPage()->GetTranscript();
  void *view = transcript->GetConnectWidget();
  const std::wstring shown = transcript->wxTextCtrl::GetValue().ToStdWstring();
  std::vector<std::vector<int>> lines(1);
  texts->assign(1, std::wstring());
  alignas(16) unsigned char iter[256] = {};  // a GtkTextIter, larger than GTK's
  for (size_t i = 0; i < shown.size(); i++) {
    if (shown[i] == L'\n') {
      lines.emplace_back();
      texts->emplace_back();
      continue;
    }
    iterAt(buffer(view), iter, int(i));
    Rectangle r{};
    location(view, iter, &r);
    lines.back().push_back(r.x);
    texts->back() += shown[i];
  }
  return lines;
}

// The allocated width of what a button shows inside its padding.
int contentWidth(wxWindow *button) {
  static auto *child = kvGtkFunction<void *(void *)>("gtk_bin_get_child");
  static auto *width = kvGtkFunction<int(void *)>("gtk_widget_get_allocated_width");
  return width(child(button->GetHandle()));
}

double luminance(const wxColour &c) { return 0.299 * c.Red() + 0.587 * c.Green() + 0.114 * c.Blue(); }

// The hint shown after a menu label, without its format mark.
std::string shownHint(wxMenuItem *item) {
  wxString label = item->GetItemLabel();
  label.Replace(wxString(wxUniChar(0x200E)), wxEmptyString);
  const int gap = label.Find("    ");
  return gap == wxNOT_FOUND ? std::string() : std::string(label.Mid(gap).Trim(false).utf8_str());
}

struct HintCase {
  int id;
  const char *arabic, *other;  // the hint shown; empty for none
};

// Undo and Redo trade keys between the sets; Symmetry and Origin have texts
// with a hint and no key in either table.
const HintCase hintCases[] = {
    {3, "^Y", "^Z"},     {2, "^U", "^Y"},   {5002, "^D", "^N"}, {5006, "^I", "^Q"}, {30, "~^V", "~^W"},
    {38, "~P", "~D"},    {6, "~^Z", "~^B"}, {49, "", ""},       {37, "", ""},       {1047, "^J", "^E"},
};

void checkHints(bool arabic) {
  wxMenuBar *bar = desk()->GetMenuBar();
  for (const HintCase &c : hintCases) {
    wxMenuItem *item = bar->FindItem(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_EQ(shownHint(item), arabic ? c.arabic : c.other) << c.id;
  }
}

// Every tools-pane button is at least kvToolButtonWidth() wide and GTK gives its picture
// all the room the picture needs.
void checkButtonsWhole() {
  wxWindow *pane = desk()->GetToolsPane();
  for (const kvToolGroup &g : kvToolGroups)
    for (int b = 0; b < g.count; b++) {
      auto *button = dynamic_cast<wxBitmapButton *>(pane->FindWindow(g.buttons[b].id));
      ASSERT_NE(button, nullptr) << g.buttons[b].id;
      EXPECT_GE(button->GetSize().x, kvToolButtonWidth()) << g.buttons[b].id;
      EXPECT_GE(contentWidth(button), button->GetBitmap().GetWidth()) << g.buttons[b].id;
    }
}

}  // namespace

TEST(FirstUse, OnlyTheAcceleratorsOfTheLanguageBindKeys) {
  ASSERT_EQ(vlDefaultLanguage, 1);
  EXPECT_EQ(statusText(1), text(1));  // the start-up's new document keeps the greeting
  // No menu item carries a shortcut of the toolkit (stock items had Ctrl+N,
  // Ctrl+O, Ctrl+S, Ctrl+Q, Ctrl+P).
  wxMenuBar *bar = desk()->GetMenuBar();
  for (size_t m = 0; m < bar->GetMenuCount(); m++)
    for (wxMenuItem *item : bar->GetMenu(m)->GetMenuItems())
      if (!item->IsSeparator()) {
        EXPECT_EQ(toolkitShortcuts(item), 0) << item->GetId();
      }

  // A saved drawing: Ctrl+N and Ctrl+S do nothing in Arabic, Ctrl+D is New.
  startNewDocument();
  command(30);
  drawWall(0.4);
  const std::string path = scratch("keys.vlf");
  wxTEST_DIALOG(command(5004), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  ASSERT_FALSE(vlDocumentModified());
  ASSERT_EQ(currentFloorWalls(), 1);
  desk()->SetStatusText(wxEmptyString, 1);
  pressKeys({WXK_CONTROL}, 'N');
  ASSERT_EQ(currentFloorWalls(), 1);  // else the next key would open the save dialog
  pressKeys({WXK_CONTROL}, 'S');
  EXPECT_EQ(statusText(1), "");
  pressKeys({WXK_CONTROL}, 'D');
  EXPECT_EQ(currentFloorWalls(), 0);
}

TEST(FirstUse, MenuHintsShowTheKeysOfTheLanguageInTheirOrder) {
  checkHints(true);
  // Right to left, the hint still reads "~^V" from left to right.
  wxMenuBar *bar = desk()->GetMenuBar();
  for (int id : {30, 38, 3}) {
    wxMenuItem *item = bar->FindItem(id);
    const std::string hint = shownHint(item);
    for (size_t i = 1; i < hint.size(); i++)
      EXPECT_LT(labelCharacterLeft(item, hint[i - 1]), labelCharacterLeft(item, hint[i]))
          << id << " " << hint;
  }
}

TEST(FirstUse, AnAcceleratorChoosesItsTool) {
  startNewDocument();
  struct Case {
    int action;
    char key;  // Ctrl+Alt and this key in the Arabic set
  } cases[] = {{30, 'V'}, {8, 'U'}, {16, 'T'}, {19, 'L'}, {6, 'Z'}};
  for (const Case &c : cases) {
    command(50);
    pressKeys({WXK_CONTROL, WXK_ALT}, c.key);
    EXPECT_EQ(vlVelor->currentAction, c.action) << c.key;
  }
  EXPECT_EQ(vlVelor->transactions->count, 0u);
  EXPECT_EQ(currentFloorWalls(), 0);
}

TEST(FirstUse, CtrlClickInsertsOnlyAlongARubberLineOfSomeLength) {
  startNewDocument();
  command(50);
  vlVelor->currentUser->origin = Vector{1, 2, 0, 1};
  vlDefaultOriginRubberAngle = 0;
  wxWindow *pane = desk()->GetToolsPane();
  desk()->Raise();
  pump(100);
  // A rubber line of length 0 carries no element: each tool says so.
  vlDefaultOriginRubberLength = 0;
  const struct {
    int tool, refusal;
  } refusals[] = {{30, 219}, {6, 262}, {19, 1120}, {16, 232}};
  for (const auto &r : refusals) {
    desk()->SetStatusText(wxEmptyString, 1);
    click(pane->FindWindow(r.tool), true);
    EXPECT_EQ(statusText(1), text(r.refusal) + " ") << r.tool;
  }
  EXPECT_EQ(vlVelor->transactions->count, 0u);
  EXPECT_EQ(vlVelor->currentAction, 50);
  // Of length 3 the wall goes in; a click without Ctrl only chooses the tool.
  vlDefaultOriginRubberLength = 3;
  click(pane->FindWindow(30), true);
  EXPECT_EQ(currentFloorWalls(), 1);
  EXPECT_EQ(vlVelor->currentAction, 50);
  click(pane->FindWindow(30), false);
  EXPECT_EQ(currentFloorWalls(), 1);
  EXPECT_EQ(vlVelor->currentAction, 30);
  command(50);
}

TEST(FirstUse, TheConsoleReadsLeftToRight) {
  startNewDocument();
  kvPromptPage *page = desk()->GetPromptPage();
  EXPECT_EQ(page->GetLayoutDirection(), wxLayout_LeftToRight);
  wxTextCtrl *transcript = page->GetTranscript();
  EXPECT_GT(std::abs(luminance(transcript->GetForegroundColour()) - luminance(transcript->GetBackgroundColour())),
            120);

  typeConsoleLine("'(0 -3 6 -3)");
  typeConsoleLine("\"\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1");  // an Arabic string left open: a note
  typeConsoleLine("'\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1");   // an Arabic symbol
  pump(200);
  const std::string shown = consoleTranscript();
  EXPECT_EQ(shown.rfind("'(0 -3 6 -3): ", 0), 0u) << shown;  // the line as typed
  std::vector<std::wstring> texts;
  const std::vector<std::vector<int>> lines = transcriptLines(&texts);
  ASSERT_GE(lines.size(), 4u) << shown;
  // The numbers line runs left to right character by character; every line
  // starts at the left with its first character.
  const std::vector<int> &numbers = lines[0];
  for (size_t i = 1; i < numbers.size(); i++) EXPECT_LE(numbers[i - 1], numbers[i]) << i;
  for (size_t l = 0; l < lines.size(); l++) {
    if (lines[l].empty()) continue;
    const int leftmost = *std::min_element(lines[l].begin(), lines[l].end());
    size_t first = 0;  // the first character that is not a format mark
    while (first < texts[l].size() && texts[l][first] == 0x200E) first++;
    ASSERT_LT(first, lines[l].size());
    EXPECT_EQ(lines[l][first], leftmost) << "line " << l;
  }
}

TEST(FirstUse, TheToolsPaneScrollsToEveryButton) {
  auto *pane = dynamic_cast<wxScrolledWindow *>(desk()->GetToolsPane());
  ASSERT_NE(pane, nullptr);
  const wxRect status = desk()->GetStatusBar()->GetScreenRect();
  const wxRect shown = pane->GetScreenRect();
  EXPECT_LE(shown.GetBottom(), status.GetTop());
  int step = 1;
  pane->GetScrollPixelsPerUnit(nullptr, &step);
  ASSERT_GT(step, 0);
  for (const kvToolGroup &g : kvToolGroups)
    for (int b = 0; b < g.count; b++) {
      wxWindow *button = pane->FindWindow(g.buttons[b].id);
      int top = 0;
      pane->CalcUnscrolledPosition(0, button->GetPosition().y, nullptr, &top);
      pane->Scroll(0, top / step);
      pump(20);
      const wxRect at = button->GetScreenRect();
      EXPECT_GE(at.GetTop(), shown.GetTop()) << g.buttons[b].id;
      EXPECT_LE(at.GetBottom(), shown.GetBottom()) << g.buttons[b].id;
    }
  pane->Scroll(0, 0);
  checkButtonsWhole();
}

TEST(FirstUse, NewAndOpenDropTheLastToolsPrompt) {
  startNewDocument();
  command(30);
  const wxSize size = floorCanvas()->GetClientSize();
  mouse(wxEVT_MOTION, size.x / 2, size.y / 2, false);
  ASSERT_EQ(statusText(1), text(215) + " ");
  command(5002);
  EXPECT_EQ(statusText(1), "");

  const std::string path = scratch("prompt.vlf");
  wxTEST_DIALOG(command(5004), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  command(30);
  mouse(wxEVT_MOTION, size.x / 2, size.y / 2, false);
  ASSERT_EQ(statusText(1), text(215) + " ");
  wxTEST_DIALOG(command(5000), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  EXPECT_EQ(statusText(1), "");
}

// Run in an application started in English (KV_TEST_LANGUAGE=2).
TEST(FirstUseEnglish, HintsKeysAndButtons) {
  ASSERT_EQ(vlDefaultLanguage, 2);
  checkHints(false);
  checkButtonsWhole();
  startNewDocument();
  command(30);
  drawWall(0.4);
  const std::string path = scratch("english.vlf");
  wxTEST_DIALOG(command(5004), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  pressKeys({WXK_CONTROL}, 'Y');  // Redo here, with nothing to redo; Undo in Arabic
  EXPECT_EQ(currentFloorWalls(), 1);
  pressKeys({WXK_CONTROL}, 'N');
  EXPECT_EQ(currentFloorWalls(), 0);
}
