// The property grid with more rows than its pane holds (most topics in a
// 1024 x 700 window): the grid shows its vertical scroll bar on a strip of
// its own, beside the cells, so that the user sees there are more rows (GTK's
// overlay scroll bar shows only under a moving pointer), the two columns
// stay within the cells' area left of the bar, and scrolling brings the last
// row wholly into view.
#include <gtest/gtest.h>
#include <wx/grid.h>

#include <string>

#include "app/desk.h"
#include "panels/parameter_page.h"
#include "tests/app/app_test.h"
#include "tests/app/layout_support.h"

using namespace apptest;

TEST(PropertyGridScrolling, LongTopicsShowTheirScrollBarBesideTheCells) {
  // Topics of many rows: opening, slab, task, wall, configuration, compass,
  // structure, origin.
  const int tools[] = {16, 23, 25, 30, 32, 33, 34, 37};
  int overflowing = 0;
  for (const wxSize &size : kWindowSizes)
    for (int language : {1, 2, 3, 4}) {
      switchTo(language);
      resize(size);
      kvParameterPage *page = desk()->GetParameterPage();
      ASSERT_NE(page, nullptr);
      for (int tool : tools) {
        kvRunCommand(tool);
        pump(80);
        wxGrid *grid = page->GetGrid();
        SCOPED_TRACE(std::string(kLanguageNames[language]) + " at " + std::to_string(size.x) + ", tool " +
                     std::to_string(tool));
        ASSERT_TRUE(grid->IsShown());
        int rows = 0;
        for (int r = 0; r < grid->GetNumberRows(); r++) rows += grid->GetRowSize(r);
        const wxSize cells = grid->GetGridWindow()->GetClientSize();
        EXPECT_LE(grid->GetColSize(0) + grid->GetColSize(1), cells.x + 1) << "the columns run under the bar";
        if (rows <= grid->GetClientSize().y) continue;
        overflowing++;
        EXPECT_GE(grid->GetSize().x - grid->GetClientSize().x, 5)
            << rows << " px of rows in a grid " << grid->GetClientSize().y << " px high without a scroll bar";
        // The last row, scrolled to, lies wholly in the cells' area.
        const int last = grid->GetNumberRows() - 1;
        grid->MakeCellVisible(last, 1);
        // GTK settles the scroll bar's size and the scrolled origin in later
        // events; on a loaded machine that takes longer than one short pump.
        const wxRect rect = grid->CellToRect(last, 1);
        int x = 0, y = 0;
        wxSize area;
        auto lastRowShown = [&] {
          area = grid->GetGridWindow()->GetClientSize();
          grid->CalcScrolledPosition(rect.GetRight(), rect.GetBottom(), &x, &y);
          return y <= area.y && x <= area.x;
        };
        pumpUntil(lastRowShown, 2000);
        lastRowShown();
        EXPECT_LE(y, area.y) << "the last row is below the cells' area";
        EXPECT_LE(x, area.x) << "the value column runs past the cells' area";
        grid->Scroll(0, 0);
      }
    }
  EXPECT_GE(overflowing, 8) << "no topic runs past its pane: the case is not tested";
  resize(kWindowSizes[0]);
  switchTo(1);
}
