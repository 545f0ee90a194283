// The main road with the mouse and the keyboard: the wall tool chosen from the
// tools pane, two walls drawn, one undone with the accelerator, Save as, New,
// Open again; the menus, toolbars and tools pane as built in Arabic; the Ctrl
// click that inserts a wall on the origin rubber line; the save prompts of New and
// Close, where a failed or cancelled save keeps the document; Merge, a dropped
// file, a failed Open; and paths too long for their fields.
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/filedlg.h>
#include <wx/testing.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/application.h"
#include "app/desk.h"
#include "app/shell/command_table.h"
#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/transaction.h"
#include "model/user.h"
#include "model/wall.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"

using namespace apptest;

namespace {

std::string text(int n) { return std::string(kvApplication::GetText(n).utf8_str()); }
std::string title() { return std::string(desk()->GetTitle().utf8_str()); }

// A scratch folder for the saved files, emptied at the start.
std::string scratch(const char *name) {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f = std::filesystem::temp_directory_path() / ("velor_commands_" + std::to_string(getpid()));
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f;
  }();
  return (folder / name).string();
}

// A real click in the middle of a window, through the X server.
void click(wxWindow *window) {
  wxUIActionSimulator sim;
  // The middle through the window's own client mapping, right to left in Arabic.
  const wxSize size = window->GetClientSize();
  const wxPoint at = window->ClientToScreen(wxPoint(size.x / 2, size.y / 2));
  sim.MouseMove(at);
  pump(100);
  sim.MouseDown();
  pump(50);
  sim.MouseUp();
  pump(150);
}

// A wall drawn with the current tool in the plan at row `row` (fraction of the height).
void drawWall(double row) {
  const wxSize size = floorCanvas()->GetClientSize();
  const int y = int(size.y * row), x1 = size.x * 3 / 10, x2 = size.x * 6 / 10;
  mouse(wxEVT_MOTION, x1, y, false);
  mouse(wxEVT_LEFT_DOWN, x1, y, true);
  mouse(wxEVT_MOTION, (x1 + x2) / 2, y, true);
  mouse(wxEVT_MOTION, x2, y, true);
  mouse(wxEVT_LEFT_UP, x2, y, false);
  pump(50);
}

void command(int id) { desk()->ProcessCommand(id); }

// Walls on every floor of the document.
int allWalls() {
  int walls = 0;
  for (ListNode *n = vlVelor->floors->first; n; n = n->next) {
    const Floor *floor = static_cast<const Floor *>(n->item);
    walls += floor->walls ? int(floor->walls->count) : 0;
  }
  return walls;
}

// A document that differs from its last save: one wall drawn with the tool.
void modify() {
  command(30);
  drawWall(0.3);
  ASSERT_TRUE(vlDocumentModified());
}

}  // namespace

TEST(Commands, MenusToolbarsAndToolsPaneInArabic) {
  ASSERT_EQ(vlDefaultLanguage, 1);
  wxMenuBar *bar = desk()->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), 6u);
  const int titles[6] = {10, 48, 150, 205, 161, 444};
  for (int m = 0; m < 6; m++) EXPECT_EQ(std::string(bar->GetMenuLabel(m).utf8_str()), text(titles[m])) << m;
  // The hint after the label is shown, and binds nothing by itself.
  wxMenuItem *item = bar->FindItem(5002);
  ASSERT_NE(item, nullptr);
  EXPECT_NE(std::string(item->GetItemLabel().utf8_str()).find("^"), std::string::npos);
  EXPECT_FALSE(bar->IsEnabled(1093));  // Arabic names the current language
  EXPECT_TRUE(bar->IsEnabled(1094));
  EXPECT_FALSE(bar->IsEnabled(1022));  // Disconnection
  EXPECT_EQ(bar->IsChecked(1040), vlDefaultGrid != 0);

  wxAuiToolBar *display = desk()->GetDisplayToolbar();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetToolToggled(1041), vlDefaultHeliodon != 0);
  EXPECT_FALSE(display->GetToolEnabled(1093));
  EXPECT_EQ(display->GetLayoutDirection(), wxLayout_LeftToRight);
  ASSERT_NE(desk()->GetGenericToolbar(), nullptr);
  EXPECT_EQ(desk()->GetGenericToolbar()->GetToolCount(), size_t(kvGenericToolCount));

  // Four groups, 42 buttons 85 pixels wide in Arabic; folding a group hides its buttons.
  wxPanel *pane = desk()->GetToolsPane();
  int buttons = 0;
  for (const kvToolGroup &g : kvToolGroups)
    for (int b = 0; b < g.count; b++) {
      auto *button = dynamic_cast<wxBitmapButton *>(pane->FindWindow(g.buttons[b].id));
      ASSERT_NE(button, nullptr) << g.buttons[b].id;
      EXPECT_GE(button->GetSize().x, 85);
      buttons++;
    }
  EXPECT_EQ(buttons, 42);
  auto *toggle = dynamic_cast<wxToggleButton *>(pane->FindWindow(1061));
  ASSERT_NE(toggle, nullptr);
  wxWindow *selection = pane->FindWindow(50);
  EXPECT_TRUE(selection->IsShown());
  toggle->SetValue(false);
  wxCommandEvent fold(wxEVT_TOGGLEBUTTON, 1061);
  fold.SetInt(0);
  fold.SetEventObject(toggle);
  toggle->GetEventHandler()->ProcessEvent(fold);
  EXPECT_FALSE(selection->IsShown());
  toggle->SetValue(true);
  fold.SetInt(1);
  toggle->GetEventHandler()->ProcessEvent(fold);
  EXPECT_TRUE(selection->IsShown());
}

TEST(Commands, MainRoadWithTheMouseAndTheKeyboard) {
  desk()->Raise();
  pump(100);
  // The wall tool from the tools pane, by a real click on its button.
  click(desk()->GetToolsPane()->FindWindow(30));
  ASSERT_EQ(vlVelor->currentAction, 30);
  const int before = currentFloorWalls();
  drawWall(0.4);
  drawWall(0.6);
  ASSERT_EQ(currentFloorWalls(), before + 2);

  // Undo with the accelerator of the Arabic set, Ctrl+Y.
  floorCanvas()->SetFocus();
  pump(50);
  {
    wxUIActionSimulator sim;
    sim.Char('Y', wxMOD_CONTROL);
  }
  ASSERT_TRUE(pumpUntil([&] { return currentFloorWalls() == before + 1; }, 2000)) << statusText(1);

  const std::string path = scratch("road.vlf");
  wxTEST_DIALOG(command(5004), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(title(), text(0) + "road");
  EXPECT_EQ(statusText(1), text(24) + " ");
  EXPECT_FALSE(vlDocumentModified());

  command(5002);  // not modified: no prompt
  EXPECT_EQ(currentFloorWalls(), 0);
  EXPECT_EQ(title(), text(0));
  EXPECT_EQ(vlVelor->currentAction, 50);

  wxTEST_DIALOG(command(5000), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  EXPECT_EQ(currentFloorWalls(), before + 1);
  EXPECT_EQ(title(), text(0) + "road");
  EXPECT_EQ(vlVelor->currentAction, 50);
  EXPECT_FALSE(vlDocumentModified());
}

TEST(Commands, MenuAcceleratorAndButtonChooseTheSameTool) {
  desk()->Raise();
  command(50);
  ASSERT_EQ(vlVelor->currentAction, 50);
  command(16);  // the menu item
  EXPECT_EQ(vlVelor->currentAction, 16);
  floorCanvas()->SetFocus();
  pump(50);
  {
    wxUIActionSimulator sim;
    sim.Char('V', wxMOD_CONTROL | wxMOD_ALT);  // Wall in the Arabic set
  }
  EXPECT_TRUE(pumpUntil([] { return vlVelor->currentAction == 30; }, 2000));
  click(desk()->GetToolsPane()->FindWindow(8));
  EXPECT_EQ(vlVelor->currentAction, 8);
  command(50);
}

TEST(Commands, CtrlWallIsInsertedAlongTheOriginRubberLine) {
  wxCommandEvent none;
  desk()->OnNew(none);
  command(23);
  vlVelor->currentUser->origin = Vector{1, 2, 0, 1};
  vlDefaultOriginRubberLength = 3;
  vlDefaultOriginRubberAngle = kwPi / 2;
  desk()->Raise();
  floorCanvas()->SetFocus();
  wxUIActionSimulator sim;
  sim.KeyDown(WXK_CONTROL);
  pump(100);
  command(30);  // the menu item with Ctrl held only chooses the tool
  EXPECT_EQ(currentFloorWalls(), 0);
  command(23);
  // The tools-pane button clicked with Ctrl held inserts.
  wxWindow *button = desk()->GetToolsPane()->FindWindow(30);
  sim.MouseMove(button->ClientToScreen(wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2)));
  pump(100);
  sim.MouseClick();
  pump(100);
  sim.KeyUp(WXK_CONTROL);
  pump(100);
  ASSERT_EQ(currentFloorWalls(), 1);
  EXPECT_EQ(vlVelor->currentAction, 23);  // the tool in place stays
  Wall *w = static_cast<Wall *>(vlVelor->currentFloor->walls->first->item);
  EXPECT_NEAR(w->start.x, 1, 1e-9);
  EXPECT_NEAR(w->start.y, 2, 1e-9);
  EXPECT_NEAR(w->end.x, 1, 1e-9);
  EXPECT_NEAR(w->end.y, 5, 1e-9);
  // Without Ctrl the command only chooses the tool.
  command(30);
  EXPECT_EQ(currentFloorWalls(), 1);
  EXPECT_EQ(vlVelor->currentAction, 30);
  command(50);
}

TEST(Commands, SavePromptOfNew) {
  wxCommandEvent none;
  // No: the document is discarded without saving.
  modify();
  wxTEST_DIALOG(command(5002), wxExpectModal<wxMessageDialog>(wxID_NO));
  EXPECT_EQ(currentFloorWalls(), 0);

  // Yes with a save that fails: New is cancelled, the document stays.
  modify();
  const int walls = currentFloorWalls();
  std::swprintf(vlVelor->fileName, vlFileNameSize, L"/nonexistent-folder/kept.vlf");
  wxTEST_DIALOG(command(5002), wxExpectModal<wxMessageDialog>(wxID_YES));
  EXPECT_EQ(currentFloorWalls(), walls);
  EXPECT_EQ(statusText(1), text(26) + " ");
  EXPECT_TRUE(vlDocumentModified());

  // Yes with Save as cancelled: New is cancelled too.
  vlVelor->fileName[0] = 0;
  wxTEST_DIALOG(command(5002), wxExpectModal<wxMessageDialog>(wxID_YES),
                wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
  EXPECT_EQ(currentFloorWalls(), walls);

  // Yes with a save that succeeds: saved, then the new document.
  const std::string path = scratch("prompted.vlf");
  wxTEST_DIALOG(command(5002), wxExpectModal<wxMessageDialog>(wxID_YES),
                wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(currentFloorWalls(), 0);
  EXPECT_EQ(title(), text(0));
  desk()->OnNew(none);
}

TEST(Commands, CloseWithAModifiedDocumentAnswersThePrompt) {
  modify();
  const int walls = currentFloorWalls();
  // Cancel keeps the window and the document; Quit behaves the same.
  wxTEST_DIALOG(desk()->Close(), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
  pump(50);
  EXPECT_FALSE(desk()->IsBeingDeleted());
  EXPECT_TRUE(desk()->IsShown());
  wxTEST_DIALOG(command(5006), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
  pump(50);
  EXPECT_FALSE(desk()->IsBeingDeleted());
  // Yes with a save that fails keeps them as well.
  std::swprintf(vlVelor->fileName, vlFileNameSize, L"/nonexistent-folder/kept.vlf");
  wxTEST_DIALOG(desk()->Close(), wxExpectModal<wxMessageDialog>(wxID_YES));
  pump(50);
  EXPECT_FALSE(desk()->IsBeingDeleted());
  EXPECT_EQ(currentFloorWalls(), walls);
  EXPECT_EQ(statusText(1), text(26) + " ");
  vlVelor->fileName[0] = 0;
  wxCommandEvent none;
  wxTEST_DIALOG(desk()->OnNew(none), wxExpectModal<wxMessageDialog>(wxID_NO));
}

TEST(Commands, MergeKeepsTitleAndLanguageAndADropOpens) {
  startNewDocument();
  command(30);
  drawWall(0.5);
  const std::string path = scratch("merged.vlf");
  wxTEST_DIALOG(command(5004), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  ASSERT_EQ(title(), text(0) + "merged");

  command(5002);
  command(30);
  drawWall(0.3);
  wxTEST_DIALOG(command(1020), wxExpectModal<wxMessageDialog>(wxID_NO),
                wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  EXPECT_EQ(allWalls(), 2);  // the file's floor joins the document's
  EXPECT_EQ(title(), text(0));  // a merge names no file
  EXPECT_EQ(vlDefaultLanguage, 1);
  EXPECT_EQ(vlVelor->currentAction, 50);

  // A file dropped on the window replaces the document, after the prompt.
  wxString *files = new wxString[1]{wxString::FromUTF8(path)};  // the event frees them
  wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
  wxTEST_DIALOG(desk()->GetEventHandler()->ProcessEvent(drop), wxExpectModal<wxMessageDialog>(wxID_NO));
  EXPECT_EQ(allWalls(), 1);
  EXPECT_EQ(title(), text(0) + "merged");
  EXPECT_FALSE(vlDocumentModified());
}

// Paths longer than their 255-byte fields are refused with a status text and
// never cut into the name of another file.
TEST(Commands, PathsThatDoNotFitAreRefused) {
  std::filesystem::path deep = scratch("");
  while (deep.string().size() < 300) deep /= std::string(60, 'd');
  std::filesystem::create_directories(deep);
  wxImage picture(4, 3);
  const std::string shortImage = scratch("picture.png"), longImage = (deep / "picture.png").string();
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(shortImage), wxBITMAP_TYPE_PNG));
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(longImage), wxBITMAP_TYPE_PNG));

  Raster *prototype = vlVelor->prototypes.raster;
  wxTEST_DIALOG(command(21), wxExpectModal<wxFileDialog>(wxString::FromUTF8(shortImage)));
  EXPECT_EQ(vlVelor->currentAction, 21);
  EXPECT_STREQ(prototype->fileName, shortImage.c_str());
  EXPECT_EQ(prototype->width, 4);
  EXPECT_EQ(prototype->height, 3);
  wxTEST_DIALOG(command(21), wxExpectModal<wxFileDialog>(wxString::FromUTF8(longImage)));
  EXPECT_STREQ(prototype->fileName, shortImage.c_str());
  EXPECT_EQ(statusText(1), text(383) + " ");

  const std::string before = title();
  const std::string longDocument = (deep / "long.vlf").string();
  wxTEST_DIALOG(command(5004), wxExpectModal<wxFileDialog>(wxString::FromUTF8(longDocument)));
  EXPECT_EQ(statusText(1), text(26) + " ");
  EXPECT_EQ(title(), before);
  EXPECT_FALSE(std::filesystem::exists(longDocument));
  command(50);
}

TEST(Commands, ActionsThatRunAtOnceStayCurrent) {
  // Exhaustive fits the plan whatever view the pointer was in last, and
  // gives that view kind back.
  vlVelor->viewKind = 4;
  command(54);
  EXPECT_EQ(vlVelor->currentAction, 54);
  EXPECT_EQ(vlVelor->viewKind, 4);
  vlVelor->viewKind = 1;
  command(45);  // nothing selected: nothing deleted
  EXPECT_EQ(vlVelor->currentAction, 45);
  command(50);
}

TEST(Commands, FailedOpenLeavesTheDocumentAndNoTool) {
  const std::string path = scratch("damaged.vlf");
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a model file at all, not even close", f);
  std::fclose(f);
  const int walls = allWalls();
  const std::string before = title();
  command(54);  // a tool is chosen before the Open
  if (vlDocumentModified()) {
    wxTEST_DIALOG(command(5000), wxExpectModal<wxMessageDialog>(wxID_NO),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  } else {
    wxTEST_DIALOG(command(5000), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  }
  EXPECT_EQ(statusText(1), text(17) + " ");
  EXPECT_EQ(allWalls(), walls);
  EXPECT_EQ(title(), before);
  EXPECT_EQ(vlVelor->currentAction, 54);  // the tool is still the one chosen
  command(50);
}
