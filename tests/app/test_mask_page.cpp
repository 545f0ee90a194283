// The sun-mask page in the running application: its command shows the page
// with the diagram rendered at the page's size, a click switches the form, and
// the exported picture has the page's size.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/view_export.h"
#include "pages/analysis_canvas.h"
#include "pages/mask_page.h"
#include "tests/app/app_test.h"

using namespace apptest;

static wxWindow *maskPage() { return desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::maskPage); }

static bool dark(const wxImage &image, int x, int y) {
  return image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
}

TEST(MaskPage, ShowsSwitchesFormsAndExportsAtThePageSize) {
  ASSERT_NE(desk()->GetAnalysisHost(), nullptr);
  kvRunCommand(1075);
  pump(200);
  ASSERT_TRUE(maskPage()->IsShown());
  const wxSize size = maskPage()->GetClientSize();
  ASSERT_GT(size.x, 200);
  ASSERT_GT(size.y, 200);
  wxImage cylindrical = kvMaskImage().Copy();
  ASSERT_TRUE(cylindrical.IsOk());
  EXPECT_EQ(cylindrical.GetSize(), size);
  EXPECT_FALSE(kvMaskPolar());
  // The cylindrical frame's left edge runs at x = 30.
  EXPECT_TRUE(dark(cylindrical, 30, size.y / 2) || dark(cylindrical, 29, size.y / 2));

  mouse(maskPage(), wxEVT_LEFT_DOWN, size.x / 2, size.y / 2, true);
  pump(100);
  EXPECT_TRUE(kvMaskPolar());
  const wxImage polar = kvMaskImage().Copy();
  EXPECT_EQ(polar.GetSize(), size);
  bool differs = false;
  for (int x = 0; x < size.x && !differs; x++)
    if (polar.GetRed(x, size.y / 2) != cylindrical.GetRed(x, size.y / 2)) differs = true;
  EXPECT_TRUE(differs) << "the click did not switch the form";
  mouse(maskPage(), wxEVT_LEFT_DOWN, 5, 5, true);  // a click outside the diagram switches back
  pump(100);
  EXPECT_FALSE(kvMaskPolar());

  // A sash drag sends many size events; the diagram is rendered once, when
  // the page is idle, at the final size.
  const int before = kvMaskRenderCount();
  wxWindow *host = desk()->GetAnalysisHost();
  const wxSize hostSize = host->GetSize();
  for (int step = 1; step <= 5; step++) host->SetSize(hostSize - wxSize(4 * step, 2 * step));
  pump(300);
  EXPECT_EQ(kvMaskRenderCount(), before + 1);
  EXPECT_EQ(kvMaskImage().GetSize(), maskPage()->GetClientSize());
  host->SetSize(hostSize);
  pump(300);
  const wxSize exported = maskPage()->GetClientSize();

  const wxString path = wxFileName::CreateTempFileName("mask") + ".png";
  ASSERT_TRUE(kvSaveViewPng(8, path));
  wxImage saved(path, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(saved.IsOk());
  EXPECT_EQ(saved.GetSize(), exported);
  wxRemoveFile(path);
}
