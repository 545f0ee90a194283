// The sun-mask page while its mask is still being computed for a building:
// a new document, another import, and finally the end of the application
// itself must each stop the computation first. The last case leaves the
// computation running on purpose, so that the program's own teardown (the
// main window destroyed with the page still computing) is what it checks.
#include <gtest/gtest.h>

#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/exchange_dispatch.h"
#include "model/document.h"
#include "pages/analysis_canvas.h"
#include "pages/mask_page.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

void importBuilding() {
  const std::wstring path = wxString::FromUTF8(KV_SOURCE_DIR "/docs/main-window.kvx").ToStdWstring();
  ASSERT_TRUE(kvRunImport(kvImportKvx, path.c_str()));
  kvRefreshViews(775, 2);
}

// Imports the building and brings up the mask page (from another page, so
// that it is shown anew), whose computation is then still running.
void showMaskOfBuilding() {
  importBuilding();
  kvRunCommand(1080);
  kvRunCommand(1075);
  ASSERT_TRUE(desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::maskPage)->IsShown());
  ASSERT_TRUE(kvMaskComputing());
}

}  // namespace

TEST(MaskWhileComputing, NewDocumentAndImportReplaceTheComputation) {
  showMaskOfBuilding();
  startNewDocument();
  pump(100);
  // The page shows the new, empty document, whose mask is drawn at once.
  kvRunCommand(1075);
  EXPECT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 5000));
  showMaskOfBuilding();
  // Another import while the first building's mask is computed.
  showMaskOfBuilding();
  EXPECT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 60000));
}

// Runs last: the program ends with the mask still being computed.
TEST(MaskWhileComputing, ZzTheApplicationEndsDuringTheComputation) {
  startNewDocument();
  showMaskOfBuilding();
}
