// The picker and variable pages in the running application: a click on the
// fill palette sets the prototypes' fill and the page's own tooltip, a
// pointer left of or above the palette clears it, the colour page keeps its
// tooltip; the variable sliders draw their troughs, thumbs and values, and a
// thumb dragged with the pointer stores its variable, shows its value and
// makes the model again.
#include <gtest/gtest.h>
#include <wx/slider.h>
#include <wx/uiaction.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "geometry/solid.h"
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


// Standard error of the process while the object lives, passed on to the
// real standard error at the end: what the toolkit warns.
class CapturedStderr {
 public:
  CapturedStderr() {
    std::fflush(stderr);
    saved = dup(2);
    file = std::tmpfile();
    if (file) dup2(fileno(file), 2);
  }
  ~CapturedStderr() { End(); }
  std::string End() {
    if (saved < 0) return text;
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    saved = -1;
    if (!file) return text;
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    std::fwrite(text.data(), 1, text.size(), stderr);
    return text;
  }

 private:
  int saved = -1;
  FILE *file = nullptr;
  std::string text;
};

// What a horizontal slider shows, read from its pixels on screen: the
// columns where anything is drawn over the page's background (the trough),
// and the middle of the columns drawn over most of the slider's height (the
// thumb); -1 where nothing is.
struct SliderPicture {
  int troughLeft = -1, troughRight = -1, thumb = -1;
};
SliderPicture sliderPicture(wxWindow *slider) {
  SliderPicture picture;
  const wxImage image = onScreen(slider);
  if (!image.IsOk()) return picture;
  const int w = image.GetWidth(), h = image.GetHeight();
  // The page's background: the colour of the slider's top-left corner.
  const int r0 = image.GetRed(0, 0), g0 = image.GetGreen(0, 0), b0 = image.GetBlue(0, 0);
  int thumbFirst = -1, thumbLast = -1;
  for (int x = 0; x < w; x++) {
    int drawn = 0;
    for (int y = 0; y < h; y++)
      drawn += std::abs(image.GetRed(x, y) - r0) + std::abs(image.GetGreen(x, y) - g0) +
                   std::abs(image.GetBlue(x, y) - b0) > 24;
    if (drawn >= 2) {
      if (picture.troughLeft < 0) picture.troughLeft = x;
      picture.troughRight = x;
    }
    if (drawn * 2 >= h) {
      if (thumbFirst < 0) thumbFirst = x;
      thumbLast = x;
    }
  }
  if (thumbFirst >= 0) picture.thumb = (thumbFirst + thumbLast) / 2;
  return picture;
}

// The height of the script-made solids (element 0) of the document.
double scriptSolidHeight() {
  double bottom = 1e300, top = -1e300;
  for (ListNode *n = vlVelor->solids ? vlVelor->solids->first : nullptr; n; n = n->next) {
    const Solid *solid = static_cast<const Solid *>(n->item);
    if (solid->elementId != 0) continue;
    bottom = std::min(bottom, solid->bounds.minimum.z);
    top = std::max(top, solid->bounds.maximum.z);
  }
  return top - bottom;
}

// The variation tool shows every slider with its trough and thumb and every
// field with its whole value, without a warning of the toolkit; a thumb
// dragged with the pointer stores its variable, shows it in the field and
// makes the model again from the script, whose box is 1 + 8 x variable 1
// high.
TEST(SubPages, SliderDraggedChangesTheVariableAndTheModel) {
  // The model procedure under its name in the interface language: "(model)".
  const std::string model(wxString(kvModelCall(vlDefaultLanguage)).utf8_str());
  kvEvaluateText(("(state " + model + " (متوج 1 1 (+ 1 (* 8 (متغير 1)))))").c_str(), 0);
  vlDefaultVariable[0] = 0.1;
  kvRefreshViews(0x4207, 4);
  ASSERT_NEAR(scriptSolidHeight(), 1.8, 1e-9);
  desk()->Raise();

  CapturedStderr warnings;
  showTool(27);
  wxWindow *page = parameters()->variationPage;
  ASSERT_TRUE(page->IsShown());
  // The page's first rows in sight, drawn.
  pump(300);
  auto *slider = dynamic_cast<wxSlider *>(page->FindWindow(3501));
  ASSERT_NE(slider, nullptr);
  wxTextCtrl *text = nullptr;
  for (wxWindow *child : page->GetChildren())
    if (child->GetId() == 3501 && dynamic_cast<wxTextCtrl *>(child)) text = static_cast<wxTextCtrl *>(child);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(slider->GetValue(), 10);
  EXPECT_EQ(text->GetValue(), "0.10");

  // Every row in sight shows its trough, its thumb where its value puts it,
  // and the whole of its field's value: the text drawn at least as wide as it
  // is in the field's font, and no control covering the row below.
  const int visibleRows = 4;
  const bool rightToLeft = page->GetLayoutDirection() == wxLayout_RightToLeft;
  for (int i = 0; i < visibleRows; i++) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    auto *s = dynamic_cast<wxSlider *>(page->FindWindow(3501 + i));
    ASSERT_NE(s, nullptr);
    ASSERT_LT(s->GetRect().GetBottom(), page->GetClientSize().y);
    const SliderPicture p = sliderPicture(s);
    const int width = s->GetClientSize().x;
    EXPECT_GE(p.troughLeft, 0);
    EXPECT_GE(p.troughRight - p.troughLeft, width * 3 / 4) << "trough of " << width << " px";
    ASSERT_GE(p.thumb, 0) << "no thumb drawn";
    double at = double(p.thumb - p.troughLeft) / std::max(1, p.troughRight - p.troughLeft);
    if (rightToLeft) at = 1 - at;  // the values grow leftwards in Arabic
    EXPECT_NEAR(at, s->GetValue() / 100.0, 0.2) << "thumb at " << p.thumb;
  }
  for (wxWindow *child : page->GetChildren()) {
    auto *field = dynamic_cast<wxTextCtrl *>(child);
    if (!field || field->GetId() >= 3501 + visibleRows) continue;
    SCOPED_TRACE("field " + std::to_string(field->GetId() - 3500));
    const wxImage image = onScreen(field);
    ASSERT_TRUE(image.IsOk());
    int first = -1, last = -1;
    for (int x = 0; x < image.GetWidth(); x++)
      for (int y = 0; y < image.GetHeight(); y++)
        if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 110) {
          if (first < 0) first = x;
          last = x;
        }
    const int written = field->GetTextExtent(field->GetValue()).x;
    EXPECT_GE(last - first + 1, written - 2) << "\"" << field->GetValue() << "\" drawn " << last - first + 1
                                             << " px of " << written;
    EXPECT_LT(last, image.GetWidth() - 2) << "the value runs to the field's edge";
    const wxRect below = page->FindWindow(field->GetId() + 1)->GetRect();
    EXPECT_LT(field->GetRect().GetBottom(), below.y);
  }

  // Drag the first thumb with the pointer to about 60%.
  const SliderPicture before = sliderPicture(slider);
  ASSERT_GE(before.thumb, 0);
  const int y = slider->GetClientSize().y / 2;
  const int target = before.troughLeft + (before.troughRight - before.troughLeft) * (rightToLeft ? 4 : 6) / 10;
  {
    wxUIActionSimulator sim;
    sim.MouseMove(slider->ClientToScreen(wxPoint(before.thumb, y)));
    pump(100);
    sim.MouseDown();
    pump(100);
    for (int step = 1; step <= 10; step++) {
      sim.MouseMove(slider->ClientToScreen(wxPoint(before.thumb + (target - before.thumb) * step / 10, y)));
      pump(30);
    }
    sim.MouseUp();
    pump(300);
  }
  const int position = slider->GetValue();
  EXPECT_GT(position, 25);
  EXPECT_LT(position, 85);
  EXPECT_DOUBLE_EQ(vlDefaultVariable[0], position / 100.0);
  EXPECT_EQ(text->GetValue(), wxString::Format("%.2f", position / 100.0));
  EXPECT_TRUE(pumpUntil([&] { return std::abs(scriptSolidHeight() - (1 + 8 * position / 100.0)) < 1e-9; }, 2000))
      << scriptSolidHeight();
  const SliderPicture after = sliderPicture(slider);
  // The thumb is drawn more than half way to where it was dragged (GTK moves
  // it by the pointer's motion from where the thumb was grabbed).
  EXPECT_GT((after.thumb - before.thumb) * (target > before.thumb ? 1 : -1), std::abs(target - before.thumb) / 2)
      << "thumb drawn at " << after.thumb << ", dragged from " << before.thumb << " to " << target;

  // Hidden and shown again, and the pane resized: still no warning.
  showTool(50);
  showTool(27);
  const wxSize size = page->GetSize();
  page->SetSize(size.x - 20, size.y);
  pump(200);
  page->SetSize(size);
  pump(200);
  const std::string log = warnings.End();
  EXPECT_EQ(log.find("Negative content"), std::string::npos) << log.substr(0, 400);
  EXPECT_EQ(log.find("GtkScale"), std::string::npos) << log.substr(0, 400);
  showTool(50);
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
