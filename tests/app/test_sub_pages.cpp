// The picker and variable pages in the running application: a click on the
// fill palette sets the prototypes' fill and the page's own tooltip, a
// pointer left of or above the palette clears it, the colour page keeps its
// tooltip, and a dragged slider stores its variable and shows its value.
#include <gtest/gtest.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "model/document.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/slab.h"
#include "panels/parameter_page.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

kvParameterPage *parameters() { return desk()->GetParameterPage(); }

void showTool(int action) {
  vlVelor->currentAction = action;
  kvUpdateParameters();
  pump(50);
}

std::string tooltip(wxWindow *w) { return std::string(w->GetToolTipText().utf8_str()); }

// The picker pages are made when their tool first shows them: the page then
// covers the whole pane in place of the grid, and the grid comes back with
// the next tool. (Run first: no picker tool has been used yet.)
TEST(SubPages, PageMadeOnFirstUseFillsThePane) {
  EXPECT_EQ(parameters()->stipplePage, nullptr);
  EXPECT_TRUE(parameters()->GetGrid()->IsShown());
  showTool(44);
  wxWindow *page = parameters()->stipplePage;
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsShown());
  EXPECT_FALSE(parameters()->GetGrid()->IsShown());
  EXPECT_EQ(page->GetRect(), wxRect(wxPoint(0, 0), parameters()->GetClientSize()));
  showTool(50);
  EXPECT_FALSE(page->IsShown());
  EXPECT_TRUE(parameters()->GetGrid()->IsShown());
  showTool(44);
  EXPECT_EQ(parameters()->stipplePage, page);
  EXPECT_TRUE(page->IsShown());
}

TEST(SubPages, FillPaletteClickSetsThePrototypesAndItsTooltip) {
  showTool(43);
  wxWindow *page = parameters()->fillPage;
  ASSERT_TRUE(page->IsShown());
  EXPECT_FALSE(parameters()->GetGrid()->IsShown());
  // Cell 13: column 3, row 1.
  mouse(page, wxEVT_LEFT_DOWN, 22 * 3 + 5, 16 + 5, true);
  EXPECT_EQ(vlVelor->prototypes.slab->fillColour, 13);
  unsigned char r = 0, g = 0, b = 0;
  vlPaletteColour(13, &r, &g, &b);
  EXPECT_EQ(tooltip(page), "13 [" + std::to_string(r) + "-" + std::to_string(g) + "-" + std::to_string(b) + "]");
  // Left of the palette is outside: the tooltip is cleared, nothing chosen.
  mouse(page, wxEVT_MOTION, -3, 20, false);
  EXPECT_EQ(tooltip(page), "");
  mouse(page, wxEVT_LEFT_DOWN, -3, -3, true);
  EXPECT_EQ(vlVelor->prototypes.slab->fillColour, 13);

  // The colour page has its own tooltip and keeps it outside the palette.
  showTool(42);
  wxWindow *colour = parameters()->brushPage;
  ASSERT_TRUE(colour->IsShown());
  EXPECT_FALSE(page->IsShown());
  mouse(colour, wxEVT_MOTION, 2, 2, false);
  EXPECT_EQ(tooltip(colour), "0 [-]");
  mouse(colour, wxEVT_MOTION, 230, 2, false);
  EXPECT_EQ(tooltip(colour), "0 [-]");
}

TEST(SubPages, SliderMoveStoresTheVariable) {
  showTool(27);
  wxWindow *page = parameters()->variationPage;
  ASSERT_TRUE(page->IsShown());
  auto *slider = dynamic_cast<wxSlider *>(page->FindWindow(3501));
  ASSERT_NE(slider, nullptr);
  slider->SetValue(37);
  wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, 3501, 37, wxHORIZONTAL);
  track.SetEventObject(slider);
  slider->GetEventHandler()->ProcessEvent(track);
  EXPECT_DOUBLE_EQ(vlDefaultVariable[0], 0.37);
  wxScrollEvent release(wxEVT_SCROLL_THUMBRELEASE, 3501, 37, wxHORIZONTAL);
  release.SetEventObject(slider);
  slider->GetEventHandler()->ProcessEvent(release);
  wxTextCtrl *text = nullptr;
  for (wxWindow *child : page->GetChildren())
    if (child->GetId() == 3501 && dynamic_cast<wxTextCtrl *>(child)) text = static_cast<wxTextCtrl *>(child);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetValue(), "0.37");
  showTool(50);
  EXPECT_FALSE(page->IsShown());
}

}  // namespace
