// The psychrometer page as a new user meets it, in the four languages at a
// large and a small window (1600 x 1000 and 1024 x 700 on a screen large
// enough for both): the plot keeps a readable size whatever the pane (its
// scale figures apart, its ten zone marks whole and clear of one another),
// the page scrolls over what it cannot show, and the zones' legend lists its
// ten entries from "[*]" down in one column. No zone's outline or month's
// line runs through a zone mark. Run with the charts' named face and with it
// hidden (extra.cmake).
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "model/interface_text.h"
#include "pages/analysis_canvas.h"
#include "pages/chart_dc.h"
#include "pages/chart_page.h"
#include "pages/psychrometer_page.h"
#include "pages/psychrometrics/psychro_chart.h"
#include "tests/app/app_test.h"
#include "tests/app/layout_support.h"

using namespace apptest;

namespace {

struct Drawn {
  std::wstring text;
  int x, y, w, h;
  double angle;
  bool overlaps(const Drawn &o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// Draws with the chart font and keeps every text with its measured extent.
class RecordingPainter : public kvDcChartPainter {
 public:
  using kvDcChartPainter::kvDcChartPainter;
  std::vector<Drawn> texts;
  // The lines drawn 3 pixels wide: the zones' outlines and the months' lines.
  struct Thick {
    int x1, y1, x2, y2;
  };
  std::vector<Thick> thick;
  int width = 1;
  void SetPen(unsigned char r, unsigned char g, unsigned char b, int w, bool dashed) override {
    width = w;
    kvDcChartPainter::SetPen(r, g, b, w, dashed);
  }
  void Line(int x1, int y1, int x2, int y2) override {
    if (width >= 3) thick.push_back({x1, y1, x2, y2});
    kvDcChartPainter::Line(x1, y1, x2, y2);
  }
  void Text(const std::wstring &text, int x, int y, double angle) override {
    int w = 0, h = 0;
    TextSize(text, &w, &h);
    texts.push_back({text, x, y, w, h, angle});
    kvDcChartPainter::Text(text, x, y, angle);
  }
};

bool isMark(const Drawn &d) { return d.angle == 0 && d.text.size() == 3 && d.text[0] == L'[' && d.text[2] == L']'; }

std::string readableFaults(wxWindow *page) {
  std::string found;
  const wxSize client = page->GetClientSize(), drawing = page->GetVirtualSize();
  wxBitmap bitmap(drawing.x, drawing.y, 24);
  wxMemoryDC dc(bitmap);
  dc.SetFont(kvChartFont());
  RecordingPainter painter(dc);
  // The drawing as the page paints it.
  const kvPsychroFrame f = kvDrawPsychrometerWith(painter, drawing.x, drawing.y, client.y);
  if (!f.plottable) return "no plot";
  const int width = f.right - f.left, height = f.bottom - f.top;
  if (width < 360 || height < 240)
    found += "\n plot " + std::to_string(width) + " x " + std::to_string(height) + " in a page " +
             std::to_string(client.x) + " x " + std::to_string(client.y);
  std::vector<const Drawn *> across, up, marks, legend;
  for (const Drawn &d : painter.texts) {
    if (d.angle != 0) continue;
    if (d.y == f.bottom && d.x + d.w > f.left && d.x < f.right) across.push_back(&d);
    // The humidity figures stand 2 pixels past the scale's 5-pixel ticks.
    if (d.x == f.right + 7 && d.y < f.bottom) up.push_back(&d);
    const bool inPlot = d.x >= f.left && d.x + d.w <= f.right && d.y >= f.top && d.y + d.h <= f.bottom;
    if (isMark(d)) (inPlot ? marks : legend).push_back(&d);
  }
  // The scale figures: all written, none touching its neighbour.
  if (across.size() != 12) found += "\n temperature figures: " + std::to_string(across.size()) + " of 12";
  if (up.size() != 9) found += "\n humidity figures: " + std::to_string(up.size()) + " of 9";
  for (const std::vector<const Drawn *> *figures : {&across, &up})
    for (const Drawn *a : *figures)
      for (const Drawn *b : *figures)
        if (a < b && Drawn{a->text, a->x - 1, a->y - 1, a->w + 2, a->h + 2, 0}.overlaps(*b))
          found += "\n figures " + utf8(a->text) + " and " + utf8(b->text) + " touch";
  // The zone marks: all ten inside the plot, none over another.
  if (marks.size() != 10) found += "\n zone marks in the plot: " + std::to_string(marks.size()) + " of 10";
  for (const Drawn *a : marks)
    for (const Drawn *b : marks)
      if (a < b && a->overlaps(*b)) found += "\n zone marks " + utf8(a->text) + " and " + utf8(b->text) + " overlap";
  // No outline or month's line runs through a mark (the pen reaches a pixel
  // and a half from the line's middle).
  for (const Drawn *m : marks)
    for (const auto &l : painter.thick) {
      const int steps = std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1;
      for (int i = 0; i <= steps; i++) {
        const double x = l.x1 + (l.x2 - l.x1) * double(i) / steps, y = l.y1 + (l.y2 - l.y1) * double(i) / steps;
        if (x > m->x - 1.5 && x < m->x + m->w + 1.5 && y > m->y - 1.5 && y < m->y + m->h + 1.5) {
          found += "\n zone mark " + utf8(m->text) + " crossed by the line " + std::to_string(l.x1) + "," +
                   std::to_string(l.y1) + " .. " + std::to_string(l.x2) + "," + std::to_string(l.y2);
          break;
        }
      }
    }
  // The legend: "[*]" to "[9]" one under another in one column (their
  // right edges in line in Arabic), each with its zone's name on its line.
  auto edge = [](const Drawn *d) { return vlDefaultLanguage == 1 ? d->x + d->w : d->x; };
  if (legend.size() != 10) {
    found += "\n legend marks: " + std::to_string(legend.size()) + " of 10";
  } else {
    for (int m = 0; m < 10; m++) {
      const std::wstring mark = m ? L"[" + std::to_wstring(m) + L"]" : std::wstring(L"[*]");
      if (legend[m]->text != mark) found += "\n legend row " + std::to_string(m) + " is " + utf8(legend[m]->text);
      if (edge(legend[m]) != edge(legend[0]) || (m && legend[m]->y <= legend[m - 1]->y))
        found += "\n legend row " + utf8(legend[m]->text) + " not under " + utf8(legend[0]->text) + " (" +
                 std::to_string(legend[m]->x) + "," + std::to_string(legend[m]->y) + " and " +
                 std::to_string(legend[0]->x) + "," + std::to_string(legend[0]->y) + ")";
      bool named = false;
      const std::wstring name = vlGetText(858 + m);
      for (const Drawn &d : painter.texts)
        named = named || (d.y == legend[m]->y && !name.empty() && name.rfind(d.text, 0) == 0);
      if (!named) found += "\n legend row " + utf8(mark) + " without its name " + utf8(name);
    }
  }
  // The page reaches every part of the drawing by scrolling.
  if (drawing.x < client.x || drawing.y < client.y) found += "\n drawing smaller than the page";
  auto *scrolled = dynamic_cast<wxScrolled<wxPanel> *>(page);
  if (!scrolled) return found + "\n the page does not scroll";
  scrolled->Scroll(drawing.x, drawing.y);
  const wxPoint end = scrolled->CalcUnscrolledPosition(wxPoint(client.x, client.y));
  scrolled->Scroll(0, 0);
  if (end.x < drawing.x - 10 || end.y < drawing.y - 10)
    found += "\n scrolled to its end the page shows up to " + std::to_string(end.x) + "," + std::to_string(end.y) +
             " of " + std::to_string(drawing.x) + " x " + std::to_string(drawing.y);
  if (f.right + 30 > drawing.x) found += "\n the plot's right scale off the drawing";
  return found;
}

}  // namespace

TEST(PsychrometerLayout, DrawsInTheFontSetOfTheRun) { checkChartFontSet(); }

TEST(PsychrometerLayout, ReadablePlotAndOneLegendInEveryLanguageAndSize) {
  for (const wxSize &window : kWindowSizes) {
    resize(window);
    for (int language : {1, 2, 3, 4}) {
      SCOPED_TRACE(std::string(kLanguageNames[language]) + " at " + std::to_string(window.x) + " x " +
                   std::to_string(window.y));
      switchTo(language);
      kvRunCommand(1079);
      pump(300);
      wxWindow *page = desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::psychrometerPage);
      ASSERT_TRUE(page && page->IsShown());
      page->Refresh();
      page->Update();
      pump(100);
      EXPECT_EQ(readableFaults(page), "");
    }
  }
  switchTo(2);
}
