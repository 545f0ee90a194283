// The analysis pages as a new user meets them, in the four languages at a
// large and a small window (1600 x 1000 and 1024 x 700 on a screen large
// enough for both): the grid pages show every grid and text box in sight,
// every header whole in its column and no column cut at a grid's edge,
// whichever way the page came up (its menu, a window resized or a language
// switch with the page open, a row added), in a new document and with a
// building.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/exchange_dispatch.h"
#include "geometry/list.h"
#include "model/composite.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "pages/chart_dc.h"
#include "pages/chart_page.h"
#include "pages/charts/chart_text.h"
#include "pages/composite_page.h"
#include "pages/mask_page.h"
#include "pages/psychrometer_page.h"
#include "pages/psychrometrics/psychro_chart.h"
#include "pages/construction/heat_profile.h"
#include "pages/tables/grid_edits.h"
#include "tests/app/app_test.h"
#include "tests/app/layout_support.h"

using namespace apptest;

namespace {

const struct GridPage {
  int command;
  kvAnalysisCanvas::Page page;
  size_t grids;
} kGridPages[] = {{1076, kvAnalysisCanvas::compositePage, 3},
                  {1080, kvAnalysisCanvas::resourcePage, 2},
                  {1073, kvAnalysisCanvas::knowledgePage, 5}};

// What is cut on the page as shown: a grid or text box pushed out of the
// page (a grid shows less than its header row in it, a text box less than a
// line), a header wider than its column, or a column that the grid's edge
// cuts (the cells in view end inside a column).
std::string cutOn(const GridPage &p) {
  wxWindow *page = desk()->GetAnalysisHost()->GetPage(p.page);
  if (!page || !page->IsShown()) return "page not shown";
  const std::vector<wxGrid *> grids = gridsOf(page);
  if (grids.size() != p.grids) return "grids: " + std::to_string(grids.size());
  std::string found;
  // Heights only: a right-to-left page mirrors its children's x.
  const int pageHeight = page->GetClientSize().y;
  for (wxWindow *child : page->GetChildren()) {
    auto *grid = dynamic_cast<wxGrid *>(child);
    if (!child->IsShown() || (!grid && !dynamic_cast<wxTextCtrl *>(child))) continue;
    const wxRect r = child->GetRect();
    const int seen = std::min(r.GetBottom() + 1, pageHeight) - std::max(r.y, 0);
    const int needed = grid ? grid->GetRowSize(0) : 20;
    if (r.width < 20 || seen < needed)
      found += "\n window " + std::to_string(child->GetId()) + " (" + std::to_string(r.width) + " x " +
               std::to_string(r.height) + " at y " + std::to_string(r.y) + ") shows " + std::to_string(seen) +
               " of its height in the page, less than " + std::to_string(needed);
  }
  for (wxGrid *grid : grids) {
    const std::string name = "grid " + std::to_string(grid->GetId());
    wxClientDC dc(grid->GetGridWindow());
    for (int c = 0; c < grid->GetNumberCols(); c++) {
      const wxString header = grid->GetCellValue(0, c);
      dc.SetFont(grid->GetCellFont(0, c));
      if (dc.GetMultiLineTextExtent(header).x + 4 > grid->GetColSize(c))
        found += "\n " + name + ": header \"" + utf8(header) + "\" wider than its column";
    }
    const int view = grid->GetGridWindow()->GetClientSize().x;
    int first = 0;
    grid->CalcUnscrolledPosition(0, 0, &first, nullptr);
    for (int c = 0; c < grid->GetNumberCols(); c++) {
      const int left = grid->CellToRect(0, c).x - first, right = left + grid->GetColSize(c);
      // More than the grid line of a column past the edge, less than all of
      // it (a first column wider than all the page can give it aside).
      if (left < view - 1 && right > view + 1 && left > 0)
        found += "\n " + name + ": column " + std::to_string(c) + " \"" + utf8(grid->GetCellValue(0, c)) +
                 "\" cut at the edge (" + std::to_string(left) + ".." + std::to_string(right) + " in " +
                 std::to_string(view) + ")";
    }
  }
  return found;
}

// Every grid page in every language at both sizes, brought up by its menu,
// then with the window resized under it, then with the language switched
// under it (from another language), then with a resource added.
void checkEveryPath(const wchar_t *resource) {
  for (const wxSize &size : kWindowSizes)
    for (int language : {1, 2, 3, 4}) {
      switchTo(language);
      resize(size);
      for (const GridPage &p : kGridPages) {
        const std::string where = std::string(kLanguageNames[language]) + " at " + std::to_string(size.x) +
                                  ", page " + std::to_string(p.command);
        kvRunCommand(p.command);
        pump(200);
        EXPECT_EQ(cutOn(p), "") << where << ", by its menu";
        resize(size == kWindowSizes[0] ? kWindowSizes[1] : kWindowSizes[0]);
        resize(size);
        EXPECT_EQ(cutOn(p), "") << where << ", after a resize";
        switchTo(language == 2 ? 3 : 2);
        switchTo(language);
        EXPECT_EQ(cutOn(p), "") << where << ", after a language switch";
      }
    }
  // A row added while the resource page is open.
  kvRunCommand(1080);
  pump(200);
  const int row = vlVelor->resources ? static_cast<int>(vlVelor->resources->count) + 1 : 1;
  ASSERT_TRUE(kvApplyCellEdit(kvResourceEdit(row, 0, resource)));
  pump(300);
  EXPECT_EQ(cutOn(kGridPages[1]), "") << "after a resource was added";
}

class GridPages : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    resize(kWindowSizes[0]);
    switchTo(1);
  }
};

}  // namespace

TEST(PageLayout, DrawsInTheFontSetOfTheRun) { checkChartFontSet(); }

TEST_F(GridPages, ShowWholeHeadersInANewDocument) { checkEveryPath(L"Crane"); }

TEST_F(GridPages, ShowWholeHeadersWithABuilding) {
  const std::wstring path = wxString::FromUTF8(KV_SOURCE_DIR "/docs/main-window.kvx").ToStdWstring();
  ASSERT_TRUE(kvRunImport(kvImportKvx, path.c_str()));
  kvRefreshViews(775, 2);
  checkEveryPath(L"Scaffold");
}


namespace {

// Draws as the composite page does, and keeps the box of every red text (the
// face temperatures) and every 2-pixel line (the face lines).
class FaceRecorder : public kvDcChartPainter {
 public:
  explicit FaceRecorder(wxDC &dc) : kvDcChartPainter(dc) {}
  struct Box {
    std::wstring text;
    int left, top, right, bottom;
  };
  std::vector<Box> labels;
  std::vector<int> faces;  // x of the vertical face lines
  void SetPen(unsigned char r, unsigned char g, unsigned char b, int width, bool dashed) override {
    faceLine = width == 2;
    kvDcChartPainter::SetPen(r, g, b, width, dashed);
  }
  void SetTextColour(unsigned char r, unsigned char g, unsigned char b) override {
    red = r == 255 && g == 0;
    kvDcChartPainter::SetTextColour(r, g, b);
  }
  void Line(int x1, int y1, int x2, int y2) override {
    if (faceLine && x1 == x2) faces.push_back(x1);
    kvDcChartPainter::Line(x1, y1, x2, y2);
  }
  void Text(const std::wstring &text, int x, int y, double angle) override {
    int w = 0, h = 0;
    TextSize(text, &w, &h);
    // Turned a quarter counter-clockwise about its top-left corner.
    if (red && angle == 90) labels.push_back({text, x, y - w, x + h, y});
    kvDcChartPainter::Text(text, x, y, angle);
  }

 private:
  bool faceLine = false, red = false;
};

}  // namespace

// The heat-flow section's face temperatures, turned along their face lines,
// never lie over another face line (a thin layer puts the next line within a
// label's height), in Arabic at both window sizes, for the composite of a new
// document and for one of thin and thick layers; measured in the section's
// own font at the size the page gives it.
TEST_F(GridPages, FaceTemperaturesKeepOffTheFaceLines) {
  // Drawn only, never put into the document.
  Composite *thin = vlNewComposite();
  std::vector<Material *> materials;
  const double thicknesses[] = {0.012, 0.2, 0.05, 0.008, 0.1};
  for (double t : thicknesses) {
    Material *m = vlNewMaterial();
    m->conductivity = 0.5 + t, m->density = 1000, m->specificHeat = 1000;
    materials.push_back(m);
    Layer *layer = vlNewLayer();
    layer->composite = thin, layer->material = m, layer->thickness = t;
    mmAppendItem(thin->layers, layer);
  }
  Composite *const first = vlVelor->currentComposite;
  switchTo(1);
  for (const wxSize &size : kWindowSizes) {
    resize(size);
    kvRunCommand(1076);
    pump(300);
    auto *page = dynamic_cast<kvCompositePage *>(desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::compositePage));
    ASSERT_NE(page, nullptr);
    kvCompositeDetail *detail = page->GetDetail();
    for (const wxSize &drawn : {detail->GetSize(), wxSize(detail->GetSize().x * 2, detail->GetSize().y)})
      for (Composite *composite : {first, thin}) {
        wxBitmap bitmap(drawn.x, drawn.y, 24);
        wxMemoryDC dc(bitmap);
        dc.SetFont(detail->GetFont());
        FaceRecorder recorder(dc);
        kvHeatProfileInput input;
        input.width = drawn.x, input.height = drawn.y;
        input.outside = vlDefaultExternalTemperature, input.inside = vlDefaultInternalTemperature;
        kvDrawHeatProfile(recorder, composite, input);
        dc.SelectObject(wxNullBitmap);
        for (const auto &label : recorder.labels)
          for (int x : recorder.faces)
            // The line's two pixels (x - 1 and x) wholly or partly inside.
            EXPECT_FALSE(x > label.left && x - 1 < label.right)
                << utf8(label.text) << " at " << label.left << ".." << label.right << " over the face line at " << x
                << ", section " << drawn.x << " x " << drawn.y << (composite == thin ? ", thin layers" : "");
      }
  }
  vlFreeComposite(thin);
  for (Material *m : materials) vlFreeMaterial(m);
}

namespace {

// Keeps, in drawing order, the box of every text and every disc.
class SunRecorder : public kvDcChartPainter {
 public:
  explicit SunRecorder(wxDC &dc) : kvDcChartPainter(dc) {}
  struct Box {
    std::wstring text;
    int left, top, right, bottom;
  };
  struct Disc {
    int x, y, r;
  };
  std::vector<Box> texts;
  std::vector<Disc> discs;
  void Disc(int x, int y, int radius) override {
    discs.push_back({x, y, radius});
    kvDcChartPainter::Disc(x, y, radius);
  }
  void Text(const std::wstring &text, int x, int y, double angle) override {
    int w = 0, h = 0;
    TextSize(text, &w, &h);
    const kvTextBox box = kvTextBoxAt(x, y, w, h, angle);
    texts.push_back({text, box.left, box.top, box.right, box.bottom});
    kvDcChartPainter::Text(text, x, y, angle);
  }
};

// Shows the page by its command in the language at the window size; returns
// the page's client size, at which its chart is drawn.
wxSize shownPage(int language, const wxSize &window, int command, kvAnalysisCanvas::Page page) {
  switchTo(language);
  resize(window);
  kvRunCommand(command);
  pump(300);
  return desk()->GetAnalysisHost()->GetPage(page)->GetClientSize();
}

// A bitmap of the size with a drawing context on it in the chart font.
struct OffScreen {
  explicit OffScreen(const wxSize &size) : bitmap(size.x, size.y, 24), dc(bitmap) { dc.SetFont(kvChartFont()); }
  wxBitmap bitmap;
  wxMemoryDC dc;
};

// The cylindrical sun-path diagram of the mask page as the page draws it, in
// the four languages at both window sizes.
struct ShownMask {
  wxSize drawing;  // the size the page draws the diagram at
  std::string where;
};

ShownMask shownMask(int language, const wxSize &window) {
  const wxSize client = shownPage(language, window, 1075, kvAnalysisCanvas::maskPage);
  auto *page = dynamic_cast<kvMaskPage *>(desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::maskPage));
  const wxSize drawing = page ? page->DrawingSize() : client;
  return {drawing, std::string(kLanguageNames[language]) + ", window " + std::to_string(window.x) + " x " +
                       std::to_string(window.y) + ", diagram " + std::to_string(drawing.x) + " x " +
                       std::to_string(drawing.y)};
}

}  // namespace

// Every row of the months' legend is written where its text crosses no sun
// path's marker, and the page, where it is smaller than the diagram, scrolls
// over all of it: scrolled to its end, the last pixels of the diagram are in
// view, and the kept picture is the diagram at that size.
TEST_F(GridPages, LegendRowsCrossNoPathAndThePageScrollsOverThePlot) {
  for (const wxSize &window : kWindowSizes)
    for (int language : {1, 2, 3, 4}) {
      const ShownMask shown = shownMask(language, window);
      wxWindow *page = desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::maskPage);
      auto *scrolled = dynamic_cast<wxScrolled<wxPanel> *>(page);
      ASSERT_NE(scrolled, nullptr);
      scrolled->Scroll(100000, 100000);
      pump(100);
      int rateX = 0, rateY = 0;
      scrolled->GetScrollPixelsPerUnit(&rateX, &rateY);
      const wxPoint start = scrolled->GetViewStart();
      const wxSize client = page->GetClientSize();
      EXPECT_GE(start.x * rateX + client.x, shown.drawing.x) << shown.where;
      EXPECT_GE(start.y * rateY + client.y, shown.drawing.y) << shown.where;
      EXPECT_EQ(kvMaskImage().GetSize(), shown.drawing) << shown.where;
      scrolled->Scroll(0, 0);

      OffScreen off(shown.drawing);
      SunRecorder painter(off.dc);
      kvDrawSunDiagramWith(painter, shown.drawing.x, shown.drawing.y, false);
      // The legend's rows are the texts "21 ..." written one after another.
      size_t firstRow = 0;
      while (firstRow < painter.texts.size() && painter.texts[firstRow].text.compare(0, 3, L"21 ") != 0) firstRow++;
      ASSERT_LE(firstRow + 12, painter.texts.size()) << shown.where;
      for (size_t n = firstRow; n < firstRow + 12; n++) {
        const auto &t = painter.texts[n];
        for (const auto &m : painter.discs) {
          // A path's marker with its 2-pixel outline, and a pixel around it.
          if (m.r > 4) continue;
          const int reach = m.r + 2;
          const bool crosses = m.x + reach >= t.left && m.x - reach <= t.right && m.y + reach >= t.top &&
                               m.y - reach <= t.bottom;
          if (!crosses) continue;
          ADD_FAILURE() << utf8(t.text) << " at " << t.left << "," << t.top << " crosses the marker at " << m.x
                        << "," << m.y << " (" << shown.where << ")";
          break;
        }
      }
    }
}

// The labels under the plot (compass points, figures, the scale's title)
// stand further apart than the words inside a name (the Arabic names' word
// gap is near two spaces wide): at least three spaces, so that neighbouring
// names do not read as one ("West North-West").
TEST_F(GridPages, AzimuthLabelsStandClearlyApart) {
  for (const wxSize &window : kWindowSizes)
    for (int language : {1, 2, 3, 4}) {
      const ShownMask shown = shownMask(language, window);
      OffScreen off(shown.drawing);
      SunRecorder painter(off.dc);
      // Three times the widest space of the Latin and the Arabic letters.
      int gap = 0;
      for (const wchar_t *pair : {L"n", L"\u0627"}) {
        int spaced = 0, joined = 0, th = 0;
        painter.TextSize(std::wstring(pair) + L" " + pair, &spaced, &th);
        painter.TextSize(std::wstring(pair) + pair, &joined, &th);
        gap = std::max(gap, 3 * (spaced - joined));
      }
      ASSERT_GT(gap, 0);
      kvDrawSunDiagramWith(painter, shown.drawing.x, shown.drawing.y, false);
      std::vector<SunRecorder::Box> under;
      for (const auto &t : painter.texts)
        if (t.top >= shown.drawing.y - 30) under.push_back(t);
      // The scale's title and at least a few labels beside it.
      ASSERT_GE(under.size(), 4u) << shown.where;
      for (size_t i = 0; i < under.size(); i++)
        for (size_t k = i + 1; k < under.size(); k++) {
          const auto &a = under[i], &b = under[k];
          if (a.bottom < b.top || b.bottom < a.top) continue;  // on different lines
          const int apart = std::max(b.left - a.right, a.left - b.right);
          EXPECT_GE(apart, gap) << "\"" << utf8(a.text) << "\" and \"" << utf8(b.text) << "\" stand " << apart
                                << " pixels apart (" << shown.where << ")";
        }
    }
}

namespace {

// Keeps the short horizontal black lines (the ticks of a scale right of a
// plot) and the texts of figures only, as drawn.
class TickRecorder : public kvDcChartPainter {
 public:
  explicit TickRecorder(wxDC &dc) : kvDcChartPainter(dc) {}
  struct Tick {
    int left, right, y;  // the pixels from left to right inclusive
  };
  struct Figure {
    std::wstring text;
    int x, y;
  };
  std::vector<Tick> ticks;
  std::vector<Figure> figures;
  void SetPen(unsigned char r, unsigned char g, unsigned char b, int width, bool dashed) override {
    blackThin = r == 0 && g == 0 && b == 0 && width == 1 && !dashed;
    kvDcChartPainter::SetPen(r, g, b, width, dashed);
  }
  void Line(int x1, int y1, int x2, int y2) override {
    // The last point of a line is not drawn.
    if (blackThin && y1 == y2 && std::abs(x2 - x1) <= 8)
      ticks.push_back({std::min(x1, x2 + (x2 > x1 ? -1 : 1)), std::max(x1, x2 + (x2 > x1 ? -1 : 1)), y1});
    kvDcChartPainter::Line(x1, y1, x2, y2);
  }
  void Text(const std::wstring &text, int x, int y, double angle) override {
    if (angle == 0 && !text.empty() && text.find_first_not_of(L"-0123456789") == std::wstring::npos)
      figures.push_back({text, x, y});
    kvDcChartPainter::Text(text, x, y, angle);
  }

 private:
  bool blackThin = false;
};

// The inked pixels of a text in the chart font, relative to its top-left
// corner: left, top, right, bottom inclusive.
wxRect inkOf(const std::wstring &text) {
  wxMemoryDC dc;
  dc.SetFont(kvChartFont());
  const wxSize size = dc.GetTextExtent(text);
  wxBitmap bitmap(size.x + 2, size.y + 2, 24);
  dc.SelectObject(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetTextForeground(*wxBLACK);
  dc.DrawText(text, 0, 0);
  dc.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
  for (int y = 0; y < image.GetHeight(); y++)
    for (int x = 0; x < image.GetWidth(); x++)
      if (image.GetRed(x, y) < 128) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                                    bottom = std::max(bottom, y);
  return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

}  // namespace

// The psychrometric chart at its page's size in the four languages at both
// window sizes: the figures of the humidity scale right of the plot keep a
// pixel clear of the scale's ticks (a tick running into a "1" reads as "]").
TEST_F(GridPages, HumidityFiguresKeepClearOfTheTicks) {
  for (const wxSize &window : kWindowSizes)
    for (int language : {1, 2, 3, 4}) {
      const wxSize size = shownPage(language, window, 1079, kvAnalysisCanvas::psychrometerPage);
      OffScreen off(size);
      TickRecorder painter(off.dc);
      kvDrawPsychrometerWith(painter, size.x, size.y);
      ASSERT_FALSE(painter.ticks.empty());
      int checked = 0;
      for (const auto &f : painter.figures) {
        const wxRect ink = inkOf(f.text);
        const int left = f.x + ink.x, top = f.y + ink.y, bottom = f.y + ink.GetBottom();
        bool besideTicks = false;
        for (const auto &t : painter.ticks) {
          if (t.y < top - 1 || t.y > bottom + 1 || f.x < t.left) continue;
          besideTicks = true;
          EXPECT_LT(t.right + 1, left) << utf8(f.text) << " at " << f.x << "," << f.y << " meets the tick at "
                                       << t.left << ".." << t.right << "," << t.y << " ("
                                       << kLanguageNames[language] << ", " << size.x << " x " << size.y << ")";
        }
        checked += besideTicks;
      }
      EXPECT_GT(checked, 0) << kLanguageNames[language] << " at " << window.x << ": no figure beside the ticks";
    }
}
