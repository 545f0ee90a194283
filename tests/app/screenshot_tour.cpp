// The screenshot tour behind tests/app/screenshots.sh (a developer's tool, not
// a test): imports a small building, then saves the screen as the X server
// holds it as KV_SHOTS_DIR/KV_SHOTS_PREFIX<name>.png:
//   0                 the main window
//   <command>         each page command's page
//   topic<tool>       the property grid of each tool's topic
//   element_<kind>    the property grid of a selected element of the building
//   view<command>     the plan, elevation (with its dial) and 3-D views
//   console           the Prompt transcript after a script line
//   menu<m>           each menu of the menu bar opened
//   dialog_<name>     each dialog of the program, shown and then cancelled
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/command_table.h"
#include "app/shell/refresh.h"
#include "app/shell/exchange_dispatch.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/object.h"
#include "model/wall.h"
#include "model/settings.h"
#include "panels/parameter_page.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"

using namespace apptest;

namespace {

std::string setting(const char *name, const char *otherwise) {
  const char *value = std::getenv(name);
  return value && *value ? value : otherwise;
}

void saveScreen(const std::string &name) {
  static const std::string folder = setting("KV_SHOTS_DIR", ".");
  static const std::string prefix = setting("KV_SHOTS_PREFIX", "");
  const wxImage shot = onScreen(nullptr);
  ASSERT_TRUE(shot.IsOk());
  const std::string path = folder + "/" + prefix + name + ".png";
  EXPECT_TRUE(shot.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
}

void save(const std::string &name, int settle = 2500) {
  pump(settle);
  saveScreen(name);
}

// Runs `open`, which shows one modal dialog or more one after another, and
// saves the screen while each is up (dialog_<name>, dialog_<name>_2, ...),
// then ends it.
void shootDialog(const std::string &name, const std::function<void()> &open) {
  int shots = 0;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
    if (modalDialogRect().IsEmpty()) return;  // between two dialogs
    saveScreen("dialog_" + name + (shots ? "_" + std::to_string(shots + 1) : ""));
    endModalDialog();
    shots++;
  });
  timer.Start(2000);
  open();
  timer.Stop();
  pump(300);
  EXPECT_GT(shots, 0) << name << " showed no modal dialog";
}

template <class T>
T *firstOf(List *list) {
  return list && list->first ? static_cast<T *>(list->first->item) : nullptr;
}

}  // namespace

// The tour's building, imported once before the first shot.
class ScreenshotTour : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string building = setting("KV_SHOTS_BUILDING", "");
    wxInitAllImageHandlers();
    if (building.empty()) return;
    const std::wstring path = wxString::FromUTF8(building).ToStdWstring();
    ASSERT_EQ(kvImportFormatOf(path), kvImportKvx) << building;
    ASSERT_TRUE(kvRunImport(kvImportKvx, path.c_str())) << building;
    kvRefreshViews(775, 2);
  }
};

TEST_F(ScreenshotTour, MainWindowAndPages) {
  // The analysis pane in view (Display > Analysis), as the pages are seen.
  desk()->ProcessCommand(1034);
  save("0");
  for (int command : {1074, 1071, 1080, 1070, 1076, 1075, 1077, 1079, 1084, 1073, 1078, 1072, 1087, 1088,
                      1089, 1090})
  {
    kvRunCommand(command);
    save(std::to_string(command));
  }
}

TEST_F(ScreenshotTour, Topics) {
  // Where the property grid lies on the screen, for cutting it out of the shots.
  wxWindow *pane = desk()->GetParameterPage();
  const wxPoint at = pane->ClientToScreen(wxPoint(0, 0));
  std::printf("property grid at %d,%d size %dx%d\n", at.x, at.y, pane->GetClientSize().x, pane->GetClientSize().y);
  // Every tool of the menus and the tools pane that shows a topic.
  for (int tool : {50, 37, 38, 47, 49, 48, 39, 45, 51, 52, 53, 54, 33, 32, 34, 14, 19, 30, 16, 6, 8, 23, 22,
                   10, 25, 9, 24, 26, 17, 5, 15, 7, 13, 12, 29}) {
    kvRunCommand(tool);
    save("topic" + std::to_string(tool), 600);
  }
  // The selected elements of the building, one of each kind it holds.
  Floor *ground = firstOf<Floor>(vlVelor->floors);
  ASSERT_NE(ground, nullptr);
  Floor *upper = vlVelor->floors->first->next ? static_cast<Floor *>(vlVelor->floors->first->next->item) : ground;
  Wall *wall = firstOf<Wall>(ground->walls);
  ASSERT_NE(wall, nullptr);
  const struct {
    const char *kind;
    ObjectHeader *element;
  } elements[] = {{"wall", wall},
                  {"opening", firstOf<ObjectHeader>(wall->openings)},
                  {"slab", firstOf<ObjectHeader>(upper->slabs)},
                  {"floor", upper},
                  {"camera", firstOf<ObjectHeader>(vlVelor->cameras)},
                  {"task", firstOf<ObjectHeader>(vlVelor->tasks)}};
  for (const auto &e : elements) {
    if (!e.element) {
      ADD_FAILURE() << "the building has no " << e.kind;
      continue;
    }
    showSelected(e.element);
    save(std::string("element_") + e.kind, 600);
  }
  vlUnselectAll();
  kvRunCommand(50);
}

TEST_F(ScreenshotTour, ViewsAndConsole) {
  // The heliodon on: the sun in the plan and 3-D view, the dial in the elevation.
  if (vlDefaultHeliodon != 1) kvRunCommand(1041);
  for (int command : {1031, 1032, 1033}) {
    kvRunCommand(command);
    save("view" + std::to_string(command));
  }
  kvRunCommand(1031);
  typeConsoleLine("(\xd8\xac\xd8\xaf\xd8\xa7\xd8\xb1 0 0 1 0 3 '(12 0 16 0))");
  typeConsoleLine("(+ 1 2)");
  save("console", 800);
}

TEST_F(ScreenshotTour, Menus) {
  // F10 opens the first menu; the arrow away from the reading start moves on.
  const int next = vlDefaultLanguage == 1 ? WXK_LEFT : WXK_RIGHT;
  desk()->Raise();
  floorCanvas()->SetFocus();
  pump(200);
  wxUIActionSimulator sim;
  sim.Char(WXK_F10);
  for (int m = 0; m < kvMenuCount; m++) {
    save("menu" + std::to_string(m), 700);
    sim.Char(next);
  }
  sim.Char(WXK_ESCAPE);
  sim.Char(WXK_ESCAPE);
  pump(300);
}

TEST_F(ScreenshotTour, Dialogs) {
  shootDialog("about", [] { kvRunCommand(wxID_ABOUT); });
  shootDialog("message", [] { kvShowServerState(29); });
  shootDialog("page_setup", [] { kvRunCommand(wxID_PRINT_SETUP); });
  shootDialog("open", [] { kvRunCommand(wxID_OPEN); });
  shootDialog("merge", [] { kvRunCommand(1020); });
  shootDialog("import", [] { kvRunCommand(1024); });
  shootDialog("export", [] { kvRunCommand(1025); });
  shootDialog("save_as", [] { kvRunCommand(wxID_SAVEAS); });
}
