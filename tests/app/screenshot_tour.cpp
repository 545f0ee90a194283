// The screenshot tour behind tests/app/screenshots.sh (a developer's tool, not
// a test): imports a small building, then saves the screen as the X server
// holds it, first the main window, then after each page command, as
// KV_SHOTS_DIR/KV_SHOTS_PREFIX<command>.png (command 0: the main window).
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>
#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/exchange_dispatch.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

std::string setting(const char *name, const char *otherwise) {
  const char *value = std::getenv(name);
  return value && *value ? value : otherwise;
}

}  // namespace

TEST(ScreenshotTour, MainWindowAndPages) {
  const std::string folder = setting("KV_SHOTS_DIR", ".");
  const std::string prefix = setting("KV_SHOTS_PREFIX", "");
  const std::string building = setting("KV_SHOTS_BUILDING", "");
  wxInitAllImageHandlers();
  if (!building.empty()) {
    const std::wstring path = wxString::FromUTF8(building).ToStdWstring();
    ASSERT_EQ(kvImportFormatOf(path), kvImportKvx) << building;
    ASSERT_TRUE(kvRunImport(kvImportKvx, path.c_str())) << building;
    kvRefreshViews(775, 2);
  }
  // The analysis pane in view (Display > Analysis), as the pages are seen.
  desk()->ProcessCommand(1034);
  const auto save = [&](int command) {
    pump(2500);
    const wxImage shot = onScreen(nullptr);
    ASSERT_TRUE(shot.IsOk());
    const std::string path = folder + "/" + prefix + std::to_string(command) + ".png";
    EXPECT_TRUE(shot.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
  };
  save(0);
  for (int command : {1074, 1071, 1080, 1070, 1076, 1075, 1077, 1079, 1084, 1073, 1078, 1072, 1087, 1088,
                      1089, 1090}) {
    kvRunCommand(command);
    save(command);
  }
}
