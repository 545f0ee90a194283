// What a new user sees first, read back from the X server as it is on screen:
// the 3-D view while the first Render-on traces its picture, the presentation
// page and the script editor of a new document.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/desk.h"
#include "app/shell/refresh.h"
#include "geometry/matrix.h"
#include "geometry/ray_tracer.h"
#include "model/document.h"
#include "model/transaction.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "pages/presentation_canvas.h"
#include "panels/browser_page.h"
#include "reports/configuration_canvas.h"
#include "tests/app/app_test.h"
#include "views/elevation_canvas.h"
#include "views/floor_canvas.h"
#include "views/gl_canvas.h"
#include "views/model_canvas.h"

using namespace apptest;

namespace {

// Share of the image's pixels for which `test` holds.
double share(const wxImage &image, const std::function<bool(int, int, int)> &test) {
  if (!image.IsOk()) return 0;
  long n = 0;
  for (int y = 0; y < image.GetHeight(); y++)
    for (int x = 0; x < image.GetWidth(); x++)
      if (test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))) n++;
  return double(n) / (double(image.GetWidth()) * image.GetHeight());
}

bool white(int r, int g, int b) { return r > 245 && g > 245 && b > 245; }

void freshDocument() {
  startNewDocument();
  pump(200);
}

// The analysis pane in view, beside the 3-D view.
void showAnalysisPane() {
  desk()->ProcessCommand(1034);
  pump(300);
}

// The views shown at start-up, the analysis page among them when it is drawn
// with GL.
std::vector<std::pair<const char *, kvGLCanvas *>> shownViews() {
  std::vector<std::pair<const char *, kvGLCanvas *>> views = {
      {"plan", desk()->GetFloorCanvas()}, {"elevation", desk()->GetElevationCanvas()},
      {"3-D", desk()->GetModelCanvas()},
      {"analysis page", dynamic_cast<kvGLCanvas *>(desk()->GetAnalysisHost()->GetCurrentPage())}};
  std::erase_if(views, [](const auto &view) { return !view.second || !view.second->IsShownOnScreen(); });
  return views;
}

}  // namespace

// From the main window's first showing until the program is idle, nothing
// changes, and each view on screen is painted once: drawing the main window
// around a view does not paint the view a second time. (Run first: later
// tests paint the views.)
TEST(StartUp, EachViewPaintsOnce) {
  const auto views = shownViews();
  ASSERT_GE(views.size(), 3u);
  pump(300);
  for (const auto &[name, view] : views) EXPECT_EQ(view->Paints(), 1) << name;
}

// A view covered by another window and uncovered again shows its picture
// again: its own window's expose paints it.
TEST(StartUp, UncoveredViewShowsItsPictureAgain) {
  kvGLCanvas *plan = desk()->GetFloorCanvas();
  plan->Refresh(false);
  pump(300);
  const wxImage before = onScreen(plan);
  ASSERT_TRUE(before.IsOk());
  ASSERT_GT(share(before, white), 0.5) << "the plan's white ground";
  const int paints = plan->Paints();
  wxFrame *cover = new wxFrame(nullptr, wxID_ANY, "", plan->GetScreenPosition(), plan->GetSize(),
                               wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR);
  cover->SetBackgroundColour(*wxBLACK);
  cover->Show();
  pump(300);
  EXPECT_LT(share(onScreen(nullptr).GetSubImage(wxRect(plan->GetScreenPosition(), plan->GetSize())), white), 0.1)
      << "the cover hides the plan";
  cover->Destroy();
  pump(300);
  EXPECT_GT(plan->Paints(), paints);
  const wxImage after = onScreen(plan);
  ASSERT_TRUE(after.IsOk());
  ASSERT_EQ(after.GetSize(), before.GetSize());
  EXPECT_EQ(std::memcmp(after.GetData(), before.GetData(), size_t(before.GetWidth()) * before.GetHeight() * 3), 0);
}

// The model browser draws its fold buttons itself, a triangle pointing to the
// label when folded and down when unfolded, so that showing the main window
// loads no SVG renderer for a theme picture (some 6 MB of the start-up
// memory). Run before any page is shown.
TEST(StartUp, BrowserFoldButtonsNeedNoSvgRenderer) {
  wxTreeCtrl *tree = desk()->GetBrowserPage()->GetTree();
  ASSERT_TRUE(pumpUntil([tree] { return tree->IsShownOnScreen(); }, 3000));
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
  ASSERT_TRUE(first.IsOk());
  ASSERT_TRUE(tree->ItemHasChildren(first));
  // The size of the button's dark triangle, left of the item's picture and label.
  auto button = [&] {
    tree->Refresh();
    pump(300);
    const wxImage shot = onScreen(tree);
    wxRect item;  // the label's
    if (!shot.IsOk() || !tree->GetBoundingRect(first, item, true)) return wxSize();
    int left = shot.GetWidth(), right = -1, top = shot.GetHeight(), bottom = -1;
    for (int y = std::max(0, item.y); y < std::min(shot.GetHeight(), item.GetBottom() + 1); y++)
      for (int x = 0; x < std::min(shot.GetWidth(), item.x); x++)
        if (shot.GetRed(x, y) == 77 && shot.GetGreen(x, y) == 77 && shot.GetBlue(x, y) == 77) {  // its grey
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return right < 0 ? wxSize() : wxSize(right - left + 1, bottom - top + 1);
  };
  tree->Expand(first);
  const wxSize unfolded = button();
  EXPECT_GT(unfolded.x, unfolded.y) << "unfolded: pointing down";
  EXPECT_GE(unfolded.y, 4);
  tree->Collapse(first);
  const wxSize folded = button();
  EXPECT_GT(folded.y, folded.x) << "folded: pointing to the label";
  EXPECT_GE(folded.x, 4);
  tree->Expand(first);
  pump(100);

  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    EXPECT_EQ(line.find("librsvg"), std::string::npos) << line;
    EXPECT_EQ(line.find("pixbufloader-svg"), std::string::npos) << line;
  }
}

// The browser's item pictures show their lines on the tree's own ground:
// no pixel between a picture's lines takes a colour that is neither the
// drawing's (black, white, grey) nor the ground's, such as a fringe of a
// mask colour round smoothed edges.
TEST(StartUp, BrowserPicturesHaveNoFringe) {
  wxTreeCtrl *tree = desk()->GetBrowserPage()->GetTree();
  ASSERT_TRUE(pumpUntil([tree] { return tree->IsShownOnScreen(); }, 3000));
  tree->ExpandAll();
  tree->Refresh();
  pump(300);
  const wxImage shot = onScreen(tree);
  ASSERT_TRUE(shot.IsOk());
  int pictures = 0, dark = 0;
  std::function<void(wxTreeItemId)> visit = [&](wxTreeItemId parent) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk(); item = tree->GetNextChild(parent, cookie)) {
      wxRect label;
      if (tree->GetBoundingRect(item, label, true) && label.y >= 0 && label.GetBottom() < shot.GetHeight()) {
        pictures++;
        // The picture: the 16 pixels left of the label (and a few of slack).
        for (int y = label.y; y <= label.GetBottom(); y++)
          for (int x = std::max(0, label.x - 20); x < std::min(shot.GetWidth(), label.x); x++) {
            const int r = shot.GetRed(x, y), g = shot.GetGreen(x, y), b = shot.GetBlue(x, y);
            if (r < 60 && g < 60 && b < 60) dark++;
            EXPECT_LT(std::max({std::abs(r - g), std::abs(g - b), std::abs(r - b)}), 40)
                << "a coloured pixel at (" << x << ", " << y << ") beside " << tree->GetItemText(item);
          }
      }
      visit(item);
    }
  };
  visit(tree->GetRootItem());
  EXPECT_GE(pictures, 3);
  EXPECT_GT(dark, 20) << "the pictures' lines are drawn";
}

// Start-up makes only the analysis page on screen; a page command makes its
// page the first time, at the host's size, and shows it. (Run first: the
// later tests show pages.)
TEST(StartUp, OnlyThePageOnScreenIsMade) {
  kvAnalysisCanvas *host = desk()->GetAnalysisHost();
  ASSERT_NE(host->GetCurrentPage(), nullptr);
  for (int p = 0; p < kvAnalysisCanvas::pageCount; p++) {
    const auto page = kvAnalysisCanvas::Page(p);
    if (host->PageIfMade(page) != host->GetCurrentPage()) EXPECT_EQ(host->PageIfMade(page), nullptr) << p;
  }
  showAnalysisPane();
  desk()->ProcessCommand(1080);  // the resource page
  wxWindow *made = host->PageIfMade(kvAnalysisCanvas::resourcePage);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(host->GetCurrentPage(), made);
  EXPECT_TRUE(made->IsShown());
  EXPECT_EQ(made->GetSize(), host->GetClientSize());
  EXPECT_EQ(made->GetId(), kvAnalysisCanvas::PageId(kvAnalysisCanvas::resourcePage));
}

// The first Render-on of the run, on a new document with one wall: while the
// tracer works, the 3-D view shows the rows traced so far (the sky at the
// top), not a white view; once traced it shows the picture that a second
// Render-on would show at once.
TEST(FirstRender, ViewShowsTheTraceAsItGoesThenThePicture) {
  freshDocument();
  desk()->ProcessCommand(1033);
  kvModelCanvas *view = desk()->GetModelCanvas();
  ASSERT_TRUE(pumpUntil([view] { return view->IsShownOnScreen() && view->GetClientSize().y > 100; }, 3000));
  const wxSize plan = floorCanvas()->GetClientSize();
  drawWall(plan.x * 3 / 10, plan.x * 6 / 10, plan.y / 2);
  ASSERT_EQ(currentFloorWalls(), 1);
  pucRayTraceImage = kvTracedPicture();  // no picture of an earlier trace to fall back on

  // Looked at from the view's paints during the trace (the first of them
  // draws, and the screen then holds what the earlier ones drew), again
  // whenever the tracer has reported another tenth of its work.
  wxImage during;
  int tracingPaints = 0, lookedAt = -100;
  auto afterPaint = [&](wxPaintEvent &event) {
    event.Skip();
    if (!view->Tracing() || tracingPaints++ == 0) return;
    const int done = desk()->GetGauge()->GetValue();
    if (done < lookedAt + 10) return;
    lookedAt = done;
    during = onScreen(view);
  };
  view->Bind(wxEVT_PAINT, afterPaint);
  desk()->ProcessCommand(1081);  // Render on: traces before it returns
  view->Unbind(wxEVT_PAINT, afterPaint);
  ASSERT_EQ(iRayTraceDisplay, 1);
  pump(300);
  const wxImage after = onScreen(view);

  ASSERT_TRUE(during.IsOk()) << "the view was not painted during the trace";
  EXPECT_LT(share(during, white), 0.5) << "the view was white while the first picture was traced";
  // The top rows are traced first: the background of the sky, as in the picture.
  ASSERT_TRUE(pucRayTraceImage.Valid());
  const unsigned char *sky = pucRayTraceImage.pixels.data();
  EXPECT_NEAR(during.GetRed(10, 2), sky[0], 12);
  EXPECT_NEAR(during.GetGreen(10, 2), sky[1], 12);
  EXPECT_NEAR(during.GetBlue(10, 2), sky[2], 12);

  // Afterwards the screen shows the traced picture itself.
  ASSERT_TRUE(after.IsOk());
  ASSERT_EQ(after.GetWidth(), pucRayTraceImage.width);
  long differing = 0;
  for (int y = 0; y < after.GetHeight() && y < pucRayTraceImage.height; y += 7)
    for (int x = 0; x < after.GetWidth(); x += 7) {
      const unsigned char *p = &pucRayTraceImage.pixels[3 * ((size_t)y * pucRayTraceImage.width + x)];
      if (std::abs(after.GetRed(x, y) - p[0]) + std::abs(after.GetGreen(x, y) - p[1]) +
              std::abs(after.GetBlue(x, y) - p[2]) > 30)
        differing++;
    }
  EXPECT_EQ(differing, 0) << "the screen does not show the traced picture";
  desk()->ProcessCommand(1081);
  pump(100);
}

// A new document's presentation page shows its sheet: the default placement
// puts an A0 sheet below a page of less than 590 pixels, which is brought
// into view with its shadow. A sheet the user leaves partly in view stays.
TEST(FirstSight, PresentationPageShowsTheSheet) {
  freshDocument();
  showAnalysisPane();
  desk()->ProcessCommand(1078);
  wxWindow *page = desk()->GetPresentationCanvas();
  ASSERT_TRUE(pumpUntil([page] { return page->IsShownOnScreen(); }, 3000));
  ASSERT_LT(page->GetClientSize().y, 590) << "the pane is too tall for the sheet to start out of view";
  pump(300);
  const wxImage shown = onScreen(page);
  EXPECT_GT(share(shown, white), 0.3) << "no sheet on the page";
  const double shadow = share(shown, [](int r, int g, int b) { return r == 108 && g == 108 && b == 108; });
  EXPECT_GT(shadow, 0.002) << "no shadow beside the sheet";
  // The sheet lies whole inside the page: no white on its outer rows and columns.
  const int w = shown.GetWidth(), h = shown.GetHeight();
  for (int x = 0; x < w; x += 5) {
    EXPECT_FALSE(white(shown.GetRed(x, 0), shown.GetGreen(x, 0), shown.GetBlue(x, 0))) << x;
    EXPECT_FALSE(white(shown.GetRed(x, h - 1), shown.GetGreen(x, h - 1), shown.GetBlue(x, h - 1))) << x;
  }

  // Panned so that only a corner shows: shown again, the page keeps it there.
  Matrix &m = vlVelor->viewTransforms[vlPresentationTransform][0];
  m.m[3][0] = w - 20;
  const Matrix panned = m;
  desk()->ProcessCommand(1072);
  desk()->ProcessCommand(1078);
  pump(300);
  EXPECT_EQ(std::memcmp(&m, &panned, sizeof m), 0);
  EXPECT_FALSE(kvPlaceSheetInView(w, h));
  // Wholly out of view: brought back, with a matching inverse.
  m.m[3][0] = w + 50;
  ASSERT_TRUE(kvPlaceSheetInView(w, h));
  Matrix product;
  kwMultiplyMatrices(&product, &vlVelor->viewTransforms[vlPresentationTransform][0],
                     &vlVelor->viewTransforms[vlPresentationTransform][1]);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(product.m[i][j], i == j ? 1 : 0, 1e-9);
}

// The script editor of a new document is an empty grey text area with both
// scroll bars on screen, not a plain grey page.
TEST(FirstSight, ScriptEditorShowsItsScrollBars) {
  freshDocument();
  showAnalysisPane();
  desk()->ProcessCommand(1072);
  kvConfigurationCtrl *editor = desk()->GetConfigurationCanvas()->GetEditor();
  ASSERT_TRUE(pumpUntil([editor] { return editor->IsShownOnScreen(); }, 3000));
  pump(300);
  EXPECT_TRUE(editor->GetValue().empty());
  wxWindow *page = desk()->GetConfigurationCanvas();
  const wxImage shown = onScreen(page);
  ASSERT_TRUE(shown.IsOk());
  const int w = shown.GetWidth(), h = shown.GetHeight();
  auto grey = [&](int x, int y) {
    return shown.GetRed(x, y) == 192 && shown.GetGreen(x, y) == 192 && shown.GetBlue(x, y) == 192;
  };
  // The text area itself is the light grey ground.
  EXPECT_TRUE(grey(w / 3, h / 3));
  // A band along the right edge and one along the bottom hold the scroll
  // bars: not all light grey.
  int rightBand = 0, bottomBand = 0;
  for (int y = h / 4; y < h * 3 / 4; y++)
    for (int x = w - 12; x < w - 2; x++) rightBand += !grey(x, y);
  for (int x = w / 4; x < w * 3 / 4; x++)
    for (int y = h - 12; y < h - 2; y++) bottomBand += !grey(x, y);
  EXPECT_GT(rightBand, 0) << "no vertical scroll bar";
  EXPECT_GT(bottomBand, 0) << "no horizontal scroll bar";
}

// The grey of a new document's script page is the editor itself, not the
// page behind it: the editor fills the page, and a character typed there goes
// into the editor and the document's script and is drawn in the text area.
TEST(FirstSight, ScriptEditorFillsThePageAndTakesTyping) {
  freshDocument();
  showAnalysisPane();
  desk()->ProcessCommand(1072);
  kvConfigurationCanvas *page = desk()->GetConfigurationCanvas();
  kvConfigurationCtrl *editor = page->GetEditor();
  ASSERT_TRUE(pumpUntil([editor] { return editor->IsShownOnScreen(); }, 3000));
  pump(300);
  ASSERT_TRUE(editor->GetValue().empty());
  EXPECT_EQ(page->GetSize(), desk()->GetAnalysisHost()->GetClientSize());
  EXPECT_EQ(editor->GetScreenRect(), wxRect(page->ClientToScreen(wxPoint(0, 0)), page->GetClientSize()));
  EXPECT_GT(editor->GetClientSize().x, page->GetClientSize().x / 2);
  EXPECT_GT(editor->GetClientSize().y, page->GetClientSize().y / 2);

  const wxImage before = onScreen(editor);
  ASSERT_TRUE(before.IsOk());
  const wxColour ground = editor->GetBackgroundColour();
  auto isGround = [&](const wxImage &image, int x, int y) {
    return image.GetRed(x, y) == ground.Red() && image.GetGreen(x, y) == ground.Green() &&
           image.GetBlue(x, y) == ground.Blue();
  };
  const int w = before.GetWidth(), h = before.GetHeight();
  EXPECT_TRUE(isGround(before, w / 3, h / 3));
  EXPECT_TRUE(isGround(before, 30, 12));

  editor->SetFocus();
  pump(200);
  wxUIActionSimulator sim;
  sim.Text("W");
  ASSERT_TRUE(pumpUntil([editor] { return !editor->GetValue().empty(); }, 3000));
  pump(300);
  EXPECT_EQ(editor->GetValue(), "W");
  EXPECT_STREQ(vlVelor->scriptText, "W");
  // The letter is drawn in black at the top left of the text area.
  const wxImage after = onScreen(editor);
  ASSERT_TRUE(after.IsOk());
  int ink = 0;
  for (int y = 0; y < std::min(30, h); y++)
    for (int x = 0; x < std::min(40, w); x++)
      ink += after.GetRed(x, y) + after.GetGreen(x, y) + after.GetBlue(x, y) < 3 * 100;
  EXPECT_GT(ink, 5) << "the typed letter is not on screen";
  startNewDocument();
  pump(200);
}
