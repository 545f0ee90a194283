// Tags and names made of neutral characters (`_1`, `?*`, `:*`, the browser's
// `_0`) are script and model names: in the Arabic interface the grids and the
// model browser still show them left to right, while the stored value stays
// exactly as typed (an edit of the cell gives it back unmarked).
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/exchange_dispatch.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "pages/tables/grid_edits.h"
#include "panels/browser_page.h"
#include "tests/app/app_test.h"
#include "tests/app/layout_support.h"

using namespace apptest;

namespace {

// The ink of a text drawn in `box` of the image, cut to where it lies: each
// pixel's difference from the box's most common colour (its ground), scaled
// so that the darkest is 1. Empty when nothing is drawn.
using Patch = std::vector<std::vector<double>>;

Patch inkIn(const wxImage &image, wxRect box) {
  box.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
  if (box.IsEmpty()) return {};
  auto at = [&](int x, int y) { return image.GetData() + 3 * (y * image.GetWidth() + x); };
  std::map<unsigned long, int> colours;
  for (int y = box.y; y <= box.GetBottom(); y++)
    for (int x = box.x; x <= box.GetRight(); x++) {
      const unsigned char *p = at(x, y);
      colours[(unsigned long)p[0] << 16 | p[1] << 8 | p[2]]++;
    }
  const unsigned long ground =
      std::max_element(colours.begin(), colours.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
  const int g[3] = {int(ground >> 16), int(ground >> 8 & 255), int(ground & 255)};
  auto ink = [&](int x, int y) {
    const unsigned char *p = at(x, y);
    return std::abs(p[0] - g[0]) + std::abs(p[1] - g[1]) + std::abs(p[2] - g[2]);
  };
  int left = box.GetRight() + 1, right = -1, top = box.GetBottom() + 1, bottom = -1, darkest = 0;
  for (int y = box.y; y <= box.GetBottom(); y++)
    for (int x = box.x; x <= box.GetRight(); x++)
      if (const int d = ink(x, y); d > 120) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        darkest = std::max(darkest, d);
      }
  if (right < 0) return {};
  Patch patch(size_t(bottom - top + 1), std::vector<double>(size_t(right - left + 1)));
  for (int y = top; y <= bottom; y++)
    for (int x = left; x <= right; x++) patch[size_t(y - top)][size_t(x - left)] = double(ink(x, y)) / darkest;
  return patch;
}

// How far two patches differ, laid on each other at their top left corners.
double apart(const Patch &a, const Patch &b) {
  double sum = 0;
  const size_t rows = std::max(a.size(), b.size()), columns = std::max(a[0].size(), b[0].size());
  for (size_t y = 0; y < rows; y++)
    for (size_t x = 0; x < columns; x++) {
      const double p = y < a.size() && x < a[y].size() ? a[y][x] : 0;
      const double q = y < b.size() && x < b[y].size() ? b[y][x] : 0;
      sum += std::abs(p - q);
    }
  return sum;
}

// The text drawn left to right in the font, black on white, as a patch (a
// left-to-right mark first holds its characters in the order given).
Patch drawn(const wxString &text, const wxFont &font) {
  wxBitmap bitmap(200, 60, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetFont(font);
  dc.SetTextForeground(*wxBLACK);
  dc.DrawText(wxString(wxUniChar(0x200E)) + text, 10, 10);
  dc.SelectObject(wxNullBitmap);
  return inkIn(bitmap.ConvertToImage(), wxRect(0, 0, 200, 60));
}

// Empty when the text in `box` of the image looks like the text drawn left
// to right rather than like its characters in the reverse order.
std::string direction(const wxImage &image, const wxRect &box, const wxString &text, const wxFont &font) {
  const Patch shown = inkIn(image, box);
  if (shown.empty()) return "\"" + utf8(text) + "\" not drawn";
  wxString reversed;
  for (wxUniChar ch : text) reversed = wxString(ch) + reversed;
  const double forward = apart(shown, drawn(text, font)), backward = apart(shown, drawn(reversed, font));
  if (forward < backward) return "";
  return "\"" + utf8(text) + "\" reads right to left (" + std::to_string(forward) + " from it, " +
         std::to_string(backward) + " from \"" + utf8(reversed) + "\")";
}

// The rectangle of a logical box of a window's client area as it lies on
// screen: a right-to-left window mirrors its x.
wxRect onScreenBox(wxWindow *window, wxRect box) {
  if (window->GetLayoutDirection() == wxLayout_RightToLeft)
    box.x = window->GetClientSize().x - box.x - box.width;
  return box;
}

// Every cell of `grid` whose value is one of `texts`, checked as drawn.
std::string cellsRead(wxGrid *grid, const std::vector<wxString> &texts) {
  std::string found;
  int seen = 0;
  wxWindow *cells = grid->GetGridWindow();
  const wxImage image = onScreen(cells);
  for (int r = 0; r < grid->GetNumberRows(); r++)
    for (int c = 0; c < grid->GetNumberCols(); c++) {
      const wxString value = grid->GetCellValue(r, c);
      if (std::find(texts.begin(), texts.end(), value) == texts.end()) continue;
      seen++;
      wxRect box = grid->CellToRect(r, c);
      int x0 = 0, y0 = 0;
      grid->CalcScrolledPosition(box.x, box.y, &x0, &y0);
      box.SetPosition(wxPoint(x0, y0));
      box.Deflate(3, 1);  // inside the grid lines and the cursor's frame
      const std::string wrong = direction(image, onScreenBox(cells, box), value, grid->GetCellFont(r, c));
      if (!wrong.empty()) found += "\n cell (" + std::to_string(r) + ", " + std::to_string(c) + ") " + wrong;
    }
  if (seen < (int)texts.size()) found += "\n only " + std::to_string(seen) + " of the texts found";
  return found;
}

wxGrid *gridOf(kvAnalysisCanvas::Page page, int id) {
  for (wxGrid *grid : gridsOf(desk()->GetAnalysisHost()->GetPage(page)))
    if (grid->GetId() == id) return grid;
  return nullptr;
}

class LeftToRightTags : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::wstring path = wxString::FromUTF8(KV_SOURCE_DIR "/docs/main-window.kvx").ToStdWstring();
    ASSERT_TRUE(kvRunImport(kvImportKvx, path.c_str()));
    kvRefreshViews(775, 2);
    pump(300);
  }
};

}  // namespace

// The pages' grids in Arabic and English: the group page's field header and
// a group named `_2`, the knowledge page's rule headers.
TEST_F(LeftToRightTags, GridCellsReadLeftToRight) {
  resize(wxSize(1600, 1000));
  for (int language : {1, 2}) {
    switchTo(language);
    const std::string where = kLanguageNames[language];
    kvRunCommand(1074);
    pump(300);
    wxGrid *groups = gridOf(kvAnalysisCanvas::groupPage, 2201);
    ASSERT_NE(groups, nullptr);
    const int row = (int)vlVelor->groups->count + 1;
    if (language == 1) {
      ASSERT_TRUE(kvApplyCellEdit(kvGroupEdit(row, 0, L"_2")));
    }
    pump(300);
    EXPECT_EQ(cellsRead(groups, {"_1", "_2"}), "") << where << ", group page";
    kvRunCommand(1073);
    pump(300);
    wxGrid *rules = gridOf(kvAnalysisCanvas::knowledgePage, 3502);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(cellsRead(rules, {"?*", ":*"}), "") << where << ", knowledge page";
  }
}

// An edit of a cell shows and gives back the stored value exactly, in Arabic:
// the group named `_2` opened in its editor and closed again keeps its name,
// and a name typed there is stored as typed.
TEST_F(LeftToRightTags, EditKeepsTheStoredValue) {
  switchTo(1);
  kvRunCommand(1074);
  pump(300);
  wxGrid *groups = gridOf(kvAnalysisCanvas::groupPage, 2201);
  ASSERT_NE(groups, nullptr);
  int row = -1;
  for (int r = 1; r < groups->GetNumberRows(); r++)
    if (groups->GetCellValue(r, 0) == "_2") row = r;
  if (row < 0) {
    row = (int)vlVelor->groups->count + 1;
    ASSERT_TRUE(kvApplyCellEdit(kvGroupEdit(row, 0, L"_2")));
    pump(300);
  }
  ASSERT_EQ(groups->GetCellValue(row, 0), "_2");
  groups->SetFocus();
  groups->SetGridCursor(row, 0);
  groups->EnableCellEditControl();
  pump(200);
  ASSERT_TRUE(groups->IsCellEditControlShown());
  wxGridCellEditor *cellEditor = groups->GetCellEditor(row, 0);
  auto *editor = dynamic_cast<wxTextCtrl *>(cellEditor->GetControl());
  cellEditor->DecRef();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(utf8(editor->GetValue()), "_2");
  groups->SaveEditControlValue();
  groups->DisableCellEditControl();
  pump(300);
  EXPECT_EQ(utf8(groups->GetCellValue(row, 0)), "_2");
  // A name typed in the editor is stored as typed.
  groups->EnableCellEditControl();
  pump(200);
  ASSERT_TRUE(groups->IsCellEditControlShown());
  editor->SetValue("_3");
  groups->SaveEditControlValue();
  groups->DisableCellEditControl();
  pump(300);
  EXPECT_EQ(utf8(groups->GetCellValue(row, 0)), "_3");
  const Group *g = static_cast<const Group *>(mmNthItem(vlVelor->groups, (uint32_t)(row - 1)));
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->name, "_3");
}

// The model browser's elevation and perspective tags in Arabic.
TEST_F(LeftToRightTags, BrowserTagsReadLeftToRight) {
  resize(wxSize(1600, 1000));
  switchTo(1);
  pump(300);
  wxTreeCtrl *tree = desk()->GetBrowserPage()->GetTree();
  tree->UnselectAll();
  pump(200);
  const wxImage image = onScreen(tree);
  std::string found;
  int seen = 0;
  std::vector<wxTreeItemId> items = {tree->GetRootItem()};
  for (size_t i = 0; i < items.size(); i++) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(items[i], cookie); child.IsOk();
         child = tree->GetNextChild(items[i], cookie))
      items.push_back(child);
    if (!i) continue;
    // The tag as the document names it, without any direction marks.
    wxString text;
    for (wxUniChar ch : tree->GetItemText(items[i]))
      if (ch != 0x200E && ch != 0x200F && (ch < 0x202A || ch > 0x202E) && (ch < 0x2066 || ch > 0x2069)) text += ch;
    if (text.empty() || text[0] != '_') continue;
    wxRect box;
    if (!tree->GetBoundingRect(items[i], box, true)) continue;
    seen++;
    const std::string wrong = direction(image, onScreenBox(tree, box), text, tree->GetFont());
    if (!wrong.empty()) found += "\n " + wrong;
  }
  EXPECT_GE(seen, 2);
  EXPECT_EQ(found, "");
}
