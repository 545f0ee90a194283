// The sun-mask page while its mask is still being computed for a building:
// a new document (by New, by a dropped file, with the Refresh toggle off),
// another import, and finally the end of the application itself must each
// stop the computation first. The last case leaves the
// computation running on purpose, so that the program's own teardown (the
// main window destroyed with the page still computing) is what it checks.
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <functional>
#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/exchange_dispatch.h"
#include "model/document.h"
#include "model/native_file.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "pages/mask_page.h"
#include "tests/app/app_test.h"
#include "tests/support/scratch_directory.h"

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

// The share of the kept picture's pixels that the mask greys.
double maskedShare() {
  const wxImage image = kvMaskImage();
  if (!image.IsOk()) return 0;
  const unsigned char *p = image.GetData();
  const long n = (long)image.GetWidth() * image.GetHeight();
  long grey = 0;
  for (long i = 0; i < n; i++, p += 3) grey += p[0] == 175 && p[1] == 175 && p[2] == 175;
  return (double)grey / n;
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

// A document put in place of the building while its mask is computed, in
// the ways that bring no refresh of the page (a dropped file refreshes the
// views only; with the Refresh toggle off nothing is refreshed): the
// computation for the old building ends at once and the page shows the new,
// empty document; no mask of the old building is drawn later.
TEST(MaskWhileComputing, AReplacedDocumentNeverShowsTheOldMask) {
  // An empty document in a file whose layout is the window's (the mask page
  // in front), so that dropping it keeps the interface as it is.
  startNewDocument();
  kvRunCommand(1075);
  ASSERT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 5000));
  const double emptyShare = maskedShare();
  ScratchWorkingDirectory scratch("/tmp/kv_mask_replace_");
  ASSERT_TRUE(scratch.Ok());
  desk()->SaveInterfaceMode();
  ASSERT_EQ(vlWriteDocument(L"empty.vlf"), 1);
  const wxString emptyFile = wxGetCwd() + "/empty.vlf";

  const struct {
    const char *name;
    std::function<void()> replace;
  } ways[] = {
      {"a file dropped on the window",
       [&] {
         wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{emptyFile});  // the event frees them
         wxTEST_DIALOG(desk()->GetEventHandler()->ProcessEvent(drop), wxExpectModal<wxMessageDialog>(wxID_NO));
       }},
      {"New with the Refresh toggle off",
       [] {
         vlDefaultRefresh = 0;
         startNewDocument();
         vlDefaultRefresh = 1;
       }},
  };
  for (const auto &way : ways) {
    SCOPED_TRACE(way.name);
    showMaskOfBuilding();
    way.replace();
    EXPECT_FALSE(kvMaskComputing()) << "the old building's mask is still being computed";
    pump(200);
    EXPECT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 60000));
    EXPECT_LE(maskedShare(), emptyShare) << "the old building's mask is shown";
  }
}

// Runs last: the program ends with the mask still being computed.
TEST(MaskWhileComputing, ZzTheApplicationEndsDuringTheComputation) {
  startNewDocument();
  showMaskOfBuilding();
}
