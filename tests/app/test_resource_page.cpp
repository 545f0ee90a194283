// The resource page in a pane narrower than its grids' columns (the analysis
// pane of a 1024 x 700 window): each grid whose columns run past its edge
// shows a scroll bar, so that the user sees there are more columns.
#include <gtest/gtest.h>
#include <wx/grid.h>

#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

void gridsOf(wxWindow *window, std::vector<wxGrid *> *out) {
  for (wxWindow *child : window->GetChildren()) {
    if (auto *grid = dynamic_cast<wxGrid *>(child))
      out->push_back(grid);
    else
      gridsOf(child, out);
  }
}

}  // namespace

TEST(ResourcePage, GridsWiderThanThePaneShowTheirScrollBar) {
  const int language = vlDefaultLanguage;
  for (int l : {1, 2, 3, 4}) {
    if (vlDefaultLanguage != l) kvRunCommand(1092 + l);
    kvRunCommand(1080);
    pump(300);
    SCOPED_TRACE("language " + std::to_string(l));
    wxWindow *page = desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::resourcePage);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsShown());
    std::vector<wxGrid *> grids;
    gridsOf(page, &grids);
    ASSERT_EQ(grids.size(), 2u);
    int wider = 0;
    for (wxGrid *grid : grids) {
      int columns = 0;
      for (int c = 0; c < grid->GetNumberCols(); c++) columns += grid->GetColSize(c);
      if (columns <= grid->GetClientSize().x) continue;
      wider++;
      // The scroll bar takes its own strip under the cells instead of lying
      // over them unseen.
      EXPECT_GE(grid->GetSize().y - grid->GetClientSize().y, 5) << grid->GetId();
    }
    EXPECT_GE(wider, 1) << "no grid is wider than the pane at this window size";
  }
  if (vlDefaultLanguage != language) kvRunCommand(1092 + language);
}
