// The texts the analysis charts write, measured with the charts' own font in
// the running application: at the size the chart pages have in this window,
// in Arabic, English, French and Spanish, no text covers another and every
// text stays on the drawing. Run once per window size (see extra.cmake).
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "geometry/list.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/interface_text.h"
#include "model/material.h"
#include "model/palette.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "pages/beams/beam_chart.h"
#include "pages/chart_dc.h"
#include "pages/chart_page.h"
#include "pages/composite_page.h"
#include "pages/construction/heat_profile.h"
#include "pages/construction/phase_chart.h"
#include "pages/mask_page.h"
#include "pages/psychrometer_page.h"
#include "pages/psychrometrics/psychro_chart.h"
#include "pages/psychrometrics/psychrometrics.h"
#include "pages/sunpath/sun_chart.h"
#include "pages/sunpath/sun_diagram.h"
#include "tests/app/app_test.h"
#include "tests/app/layout_support.h"

using namespace apptest;

namespace {

struct Box {
  std::wstring text;
  double left, top, right, bottom;
};

struct Segment {
  int x1, y1, x2, y2;
};

// Draws into a memory picture with the chart font and keeps, for every text,
// the box its measured extent takes at its angle (turned about its top-left
// corner, counter-clockwise on the screen).
class MeasuringPainter : public kvDcChartPainter {
 public:
  explicit MeasuringPainter(wxDC &dc) : kvDcChartPainter(dc) {}
  std::vector<Box> boxes;
  std::vector<Segment> lines;
  void Line(int x1, int y1, int x2, int y2) override {
    lines.push_back({x1, y1, x2, y2});
    kvDcChartPainter::Line(x1, y1, x2, y2);
  }
  void Text(const std::wstring &text, int x, int y, double angle) override {
    int w = 0, h = 0;
    TextSize(text, &w, &h);
    const double a = angle * M_PI / 180;
    double xs[4], ys[4];
    const double along[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; i++) {
      const double dx = along[i][0] * w, dy = along[i][1] * h;
      // The text's x axis points along (cos a, -sin a) on the screen, its
      // y axis (downwards in the text) along (sin a, cos a).
      xs[i] = x + dx * std::cos(a) + dy * std::sin(a);
      ys[i] = y - dx * std::sin(a) + dy * std::cos(a);
    }
    boxes.push_back({text, *std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                     *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4)});
    kvDcChartPainter::Text(text, x, y, angle);
  }
};

std::string utf8(const std::wstring &text) { return std::string(wxString(text).utf8_str()); }

// Every pair of boxes that share more than a pixel's sliver, and every box
// off the width x height drawing.
std::string collisions(const std::vector<Box> &boxes, int width, int height) {
  std::string found;
  for (size_t i = 0; i < boxes.size(); i++) {
    const Box &a = boxes[i];
    if (a.left < -0.5 || a.top < -0.5 || a.right > width + 0.5 || a.bottom > height + 0.5)
      found += "\n off the drawing: \"" + utf8(a.text) + "\" at " + std::to_string(int(a.left)) + "," +
               std::to_string(int(a.top)) + " .. " + std::to_string(int(a.right)) + "," + std::to_string(int(a.bottom));
    for (size_t j = i + 1; j < boxes.size(); j++) {
      const Box &b = boxes[j];
      const double across = std::min(a.right, b.right) - std::max(a.left, b.left);
      const double down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
      if (across > 1 && down > 1)
        found += "\n \"" + utf8(a.text) + "\" covers \"" + utf8(b.text) + "\" (" + std::to_string(int(across)) +
                 " x " + std::to_string(int(down)) + " px)";
    }
  }
  return found;
}

// Every text that a line runs through (more than a pixel inside its box).
std::string crossings(const std::vector<Box> &boxes, const std::vector<Segment> &lines) {
  std::string found;
  for (const Box &b : boxes)
    for (const Segment &l : lines) {
      const int steps = std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1;
      for (int i = 0; i <= steps; i++) {
        const double x = l.x1 + (l.x2 - l.x1) * double(i) / steps, y = l.y1 + (l.y2 - l.y1) * double(i) / steps;
        if (x > b.left + 1 && x < b.right - 1 && y > b.top + 1 && y < b.bottom - 1) {
          found += "\n \"" + utf8(b.text) + "\" crossed by the line " + std::to_string(l.x1) + "," +
                   std::to_string(l.y1) + " .. " + std::to_string(l.x2) + "," + std::to_string(l.y2);
          break;
        }
      }
    }
  return found;
}

std::vector<Box> textsOf(const std::function<void(kvChartPainter &, int, int)> &chart, wxSize size,
                         const wxFont &font = kvChartFont(), std::vector<Segment> *lines = nullptr) {
  wxBitmap bitmap(size.x, size.y, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetFont(font);
  MeasuringPainter painter(dc);
  chart(painter, size.x, size.y);
  if (lines) *lines = painter.lines;
  dc.DestroyClippingRegion();
  dc.SelectObject(wxNullBitmap);
  return painter.boxes;
}

// A chain of two beams, a marked material and a marked composite, so that
// the stress and phase-shift charts have curves and names to write.
struct ChartContent {
  Beam *beams[2] = {};
  std::vector<Material *> materials;
  std::vector<Composite *> composites;
  ChartContent() {
    for (int i = 0; i < 2; i++) {
      Beam *beam = vlCopyBeam(vlVelor->prototypes.beam);
      beam->floor = vlVelor->currentFloor;
      const Vector a{4.0 * i, 20, 0, 1}, b{4.0 * i + 4, 20, 0, 1};
      vlPlaceBeam(beam, &a, &b);
      vlLinkBeam(beam);
      vlConnectBeam(beam);
      beams[i] = beam;
    }
    beams[0]->selected = 1;
    kvForgetBeamAnalysis();
    int n = 0;
    for (ListNode *node = vlVelor->materials ? vlVelor->materials->first : nullptr; node && n < 3; node = node->next)
      if (Material *m = static_cast<Material *>(node->item); m && !m->selected) m->selected = 1, materials.push_back(m), n++;
    n = 0;
    for (ListNode *node = vlVelor->composites ? vlVelor->composites->first : nullptr; node && n < 2; node = node->next)
      if (Composite *c = static_cast<Composite *>(node->item); c && !c->selected)
        c->selected = 1, composites.push_back(c), n++;
  }
  ~ChartContent() {
    for (Beam *beam : beams)
      if (beam) beam->selected = 0;
    for (Material *m : materials) m->selected = 0;
    for (Composite *c : composites) c->selected = 0;
    kvForgetBeamAnalysis();
  }
};

}  // namespace

TEST(ChartTexts, DrawsInTheFontSetOfTheRun) { checkChartFontSet(); }

TEST(ChartTexts, NoTextCoversAnotherOrLeavesTheChartInAnyLanguage) {
  ASSERT_NE(desk()->GetAnalysisHost(), nullptr);
  kvRunCommand(1079);
  pump(200);
  const wxSize size = desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::psychrometerPage)->GetClientSize();
  ASSERT_GT(size.x, 100);
  ASSERT_GT(size.y, 100);
  std::printf("window %d x %d, chart %d x %d\n", desk()->GetSize().x, desk()->GetSize().y, size.x, size.y);
  ChartContent content;
  const struct {
    const char *name;
    std::function<void(kvChartPainter &, int, int)> draw;
    bool scrolls = false;  // laid out larger than a page too small for it
  } charts[] = {
      {"psychrometer", [](kvChartPainter &p, int w, int h) { kvDrawPsychrometerWith(p, w, h); }, true},
      {"sun mask, cylindrical", [](kvChartPainter &p, int w, int h) { kvDrawSunDiagramWith(p, w, h, false); }},
      {"sun mask, polar", [](kvChartPainter &p, int w, int h) { kvDrawSunDiagramWith(p, w, h, true); }},
      {"phase shift",
       [](kvChartPainter &p, int w, int h) {
         kvPhaseChartInput input;
         input.width = w, input.height = h, input.language = vlDefaultLanguage;
         kvDrawPhaseChart(p, input);
       }},
      {"stress",
       [](kvChartPainter &p, int w, int h) {
         kvBeamChartInput input;
         input.width = w, input.height = h, input.language = vlDefaultLanguage;
         kvDrawBeamDiagramsWith(p, input);
       }},
  };
  const int language = vlDefaultLanguage;
  for (int l : {1, 2, 3, 4}) {
    vlDefaultLanguage = l;  // the texts follow at once; the windows stay as they are
    for (const auto &chart : charts) {
      wxSize at = size;
      // The sun-mask page lays its diagram out larger than a page too small
      // for it and scrolls over it.
      if (chart.name[0] == 's' && chart.name[1] == 'u') at = kvMaskDrawingSize(size);
      if (chart.scrolls) {
        wxBitmap bitmap(1, 1, 24);
        wxMemoryDC dc(bitmap);
        dc.SetFont(kvChartFont());
        kvDcChartPainter painter(dc);
        const kvPsychroDrawingSize drawing = kvPsychrometerDrawingSize(painter, size.x, size.y);
        at = wxSize(drawing.width, drawing.pageHeight);
      }
      const std::vector<Box> boxes = textsOf(chart.draw, at);
      EXPECT_GE(boxes.size(), 5u) << chart.name << ", language " << l;
      EXPECT_EQ(collisions(boxes, at.x, at.y), "") << chart.name << ", language " << l;
    }
  }
  vlDefaultLanguage = language;
}

namespace {

// The measured texts and the sun paths' markers (the discs of radius 2 and
// 4; the polar form's circles and the present sun have other radii).
class SunPathPainter : public MeasuringPainter {
 public:
  using MeasuringPainter::MeasuringPainter;
  struct Marker {
    int x, y, r;
  };
  std::vector<Marker> markers;
  void Disc(int x, int y, int radius) override {
    if (radius == 2 || radius == 4) markers.push_back({x, y, radius});
    kvDcChartPainter::Disc(x, y, radius);
  }
  std::vector<wxRect> rectangles;
  void Rectangle(int x, int y, int width, int height) override {
    rectangles.emplace_back(x, y, width, height);
    kvDcChartPainter::Rectangle(x, y, width, height);
  }
};

}  // namespace

// No text of the sun-mask diagram touches a sun path's marker (drawn with a
// 2-pixel pen, so it reaches a pixel past its radius): the month labels
// ("21/1", the equinoxes and solstices by name), the hours and the scales'
// labels, in both forms, at the size the page draws it, in every language. The legend's
// entries stand in their own white box over the paths; in the cylindrical
// form the paths are clipped to the plot, so only the texts within it count.
// A label with no clear place is left out, but on a page of some size most
// month labels find one; the legend's box hides no more than a quarter of the
// paths' markers. No text of the polar form crosses its frame. Every compass
// point, every month of the legend and every label of the altitude scale is
// written.
TEST(ChartTexts, SunPathTextsKeepClearOfThePaths) {
  kvRunCommand(1075);
  pump(200);
  // The size the page draws the diagram at (the page scrolls where it is
  // smaller).
  auto *page = dynamic_cast<kvMaskPage *>(desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::maskPage));
  ASSERT_NE(page, nullptr);
  const wxSize size = page->DrawingSize();
  ASSERT_GT(size.x, 200);
  ASSERT_GT(size.y, 200);
  const int language = vlDefaultLanguage;
  for (int l : {1, 2, 3, 4})
    for (bool polar : {false, true}) {
      vlDefaultLanguage = l;
      SCOPED_TRACE(std::string(polar ? "polar" : "cylindrical") + ", language " + std::to_string(l) + ", " +
                   std::to_string(size.x) + " x " + std::to_string(size.y));
      wxBitmap bitmap(size.x, size.y, 24);
      wxMemoryDC dc(bitmap);
      dc.SetFont(kvChartFont());
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      SunPathPainter painter(dc);
      kvDrawSunDiagramWith(painter, size.x, size.y, polar);
      int labelWidth = 0, labelHeight = 0;
      painter.TextSize(L"85", &labelWidth, &labelHeight);
      const bool crowded = (size.y - 60) / 18.0 < labelHeight + 2;
      dc.DestroyClippingRegion();
      dc.SelectObject(wxNullBitmap);
      ASSERT_GT(painter.markers.size(), 500u);
      for (const Box &box : painter.boxes) {
        // No text crosses the polar form's frame: each lies inside it or wholly outside it.
        const bool inside = box.left >= 30 && box.top >= 30 && box.right <= size.x - 30 && box.bottom <= size.y - 30;
        const bool outside = box.right <= 30 || box.bottom <= 30 || box.left >= size.x - 30 || box.top >= size.y - 30;
        if (polar) EXPECT_TRUE(inside || outside) << utf8(box.text) << " crosses the frame";
        if (box.text.compare(0, 3, L"21 ") == 0) continue;  // a legend entry
        // A compass point is never left out: on a plot too small to keep it
        // clear of the paths it may cross them.
        bool compassPoint = false;
        for (int t = 491; t <= 498; t++) compassPoint |= box.text == vlGetText(t);
        if (compassPoint && size.x < 500) continue;
        if (!polar && !(box.left > 30 && box.top > 30 && box.right < size.x - 30 && box.bottom < size.y - 30)) continue;
        std::string touched;
        for (const auto &m : painter.markers)
          if (m.x + m.r + 1 >= box.left && m.x - m.r - 1 <= box.right && m.y + m.r + 1 >= box.top &&
              m.y - m.r - 1 <= box.bottom)
            touched += " (" + std::to_string(m.x) + "," + std::to_string(m.y) + ")";
        EXPECT_EQ(touched, "") << utf8(box.text) << " at " << int(box.left) << "," << int(box.top) << " .. "
                               << int(box.right) << "," << int(box.bottom);
      }
      // Every compass point of the form and every month of the legend is
      // written (the cylindrical scale runs from 15 to 345 degrees, so it has
      // no North).
      for (int t = polar ? 491 : 492; t <= 498; t++) {
        int found = 0;
        for (const Box &b : painter.boxes) found += b.text == vlGetText(t);
        EXPECT_EQ(found, 1) << utf8(std::wstring(vlGetText(t)));
      }
      for (int n = 0; n < 12; n++) {
        int found = 0;
        for (const Box &b : painter.boxes) found += b.text == L"21 " + std::wstring(vlGetText(453 + n));
        EXPECT_EQ(found, 1) << "the legend's row of month " << n;
      }
      // The altitude scale right of the frame keeps every label that its
      // neighbours leave room for (every other one on a low plot, from 5 up to
      // 85 at the top); its title goes where it covers none of them.
      if (!polar)
        for (int k = 5; k < 90; k += crowded ? 10 : 5) {
          int found = 0;
          for (const Box &b : painter.boxes) found += b.text == std::to_wstring(k) && b.left >= size.x - 30;
          EXPECT_EQ(found, 1) << "altitude " << k;
        }
      // Every label of the diagram is written: the compass points and the
      // figures every 15 degrees of azimuth, the altitude scale (cylindrical)
      // or the altitude of each ring (polar), a label on every month's path,
      // the hours 9, 12 and 15 of every path above the horizon, the legend
      // and the titles. Listed as texts, what is missing is named.
      std::map<std::wstring, int> expected, drawn;
      for (const Box &b : painter.boxes) drawn[b.text]++;
      for (int A = polar ? 0 : 15; A < 360; A += 15)
        expected[A % 45 == 0 ? std::wstring(vlGetText(491 + A / 45)) : std::to_wstring(A) + (polar ? L"\u00B0" : L"")]++;
      for (int k = 5; k < 90; k += 5) expected[polar ? std::to_wstring(90 - k) + L"\u00B0" : std::to_wstring(k)]++;
      const SunSite site{vlDefaultSolar.year, vlDefaultSolar.timeZone, vlDefaultSolar.longitude,
                         vlDefaultSolar.latitude, vlDefaultAltitude};
      const int R = polarRadius(size.x, size.y);
      for (int n = 0; n < 12; n++) {
        const MonthPath path = monthSunPath(site, n);
        const int named[12] = {0, 0, 854, 0, 0, 856, 0, 0, 853, 0, 0, 857};
        if (path.hasSunrise)
          expected[named[n] ? std::wstring(vlGetText(named[n])) : L"21/" + std::to_wstring(n + 1)]++;
        for (const SunPosition &step : path.steps) {
          if (step.minute != 0 || (step.hour != 9 && step.hour != 12 && step.hour != 15)) continue;
          const PixelPoint p = polarPoint(step.azimuth, 90 - step.altitude, size.x, size.y);
          const bool shown = polar ? std::hypot(p.x - size.x / 2, p.y - size.y / 2) < R
                                   : int(cylindricalY(step.altitude, size.y)) < size.y - 30;
          if (shown) expected[std::to_wstring(step.hour)]++;
        }
        expected[L"21 " + std::wstring(vlGetText(453 + n))]++;
      }
      std::string missing;
      for (const auto &[text, count] : expected)
        if (drawn[text] < count) missing += " \"" + utf8(text) + "\" (" + std::to_string(count - drawn[text]) + ")";
      EXPECT_EQ(missing, "") << "labels left out";
      EXPECT_EQ(collisions(painter.boxes, size.x, size.y), "");
      // No text crosses the frame, nor in the polar form the ring of ticks
      // between the horizon (R) and the outer circle (R + 10).
      for (const Box &box : painter.boxes) {
        const bool inside = box.left >= 30 && box.top >= 30 && box.right <= size.x - 30 && box.bottom <= size.y - 30;
        const bool outside = box.right <= 30 || box.bottom <= 30 || box.left >= size.x - 30 || box.top >= size.y - 30;
        EXPECT_TRUE(inside || outside) << utf8(box.text) << " crosses the frame";
        if (!polar) continue;
        const double cx = size.x / 2, cy = size.y / 2;
        const double nx = std::clamp(cx, box.left, box.right) - cx, ny = std::clamp(cy, box.top, box.bottom) - cy;
        const double fx = std::max(std::fabs(box.left - cx), std::fabs(box.right - cx));
        const double fy = std::max(std::fabs(box.top - cy), std::fabs(box.bottom - cy));
        EXPECT_FALSE(std::hypot(nx, ny) < R + 10 && std::hypot(fx, fy) > R)
            << utf8(box.text) << " crosses the ticks at " << box.left << "," << box.top;
      }
      int months = 0;
      for (int n = 0; n < 12; n++) {
        const int named[12] = {0, 0, 854, 0, 0, 856, 0, 0, 853, 0, 0, 857};
        const std::wstring label = named[n] ? std::wstring(vlGetText(named[n])) : L"21/" + std::to_wstring(n + 1);
        for (const Box &b : painter.boxes) months += b.text == label;
      }
      if (size.x >= 500) EXPECT_GE(months, 4);
      // The legend's box (any rectangle but the polar form's frame) leaves
      // most of the paths it explains in sight.
      for (const wxRect &r : painter.rectangles) {
        if (r == wxRect(30, 30, size.x - 60, size.y - 60)) continue;
        size_t hidden = 0;
        for (const auto &m : painter.markers) hidden += r.Contains(m.x, m.y);
        EXPECT_LE(4 * hidden, painter.markers.size()) << "the legend's box hides " << hidden << " of "
                                                      << painter.markers.size() << " markers";
      }
    }
  vlDefaultLanguage = language;
}

// In Arabic the masked shares in the cylindrical title keep their
// left-to-right order, "12.50% | 31.25%": the drawn title shows the figures
// exactly as the same figures drawn alone, and the marks that set them apart
// take no width.
TEST(ChartTexts, ArabicMaskTitleKeepsItsFiguresInOrder) {
  const int language = vlDefaultLanguage;
  vlDefaultLanguage = 1;
  std::vector<MonthPath> paths;
  for (int n = 0; n < 12; n++) paths.push_back(monthSunPath(SunSite{2003, 1, 2.35, 48.85, 35}, n));
  MaskShares shares;
  shares.sky = 12.5;
  shares.suns.drawn = 16, shares.suns.shaded = 5;
  kvSunChartInput in;
  in.width = 800, in.height = 500, in.language = 1, in.precision = 2;
  in.paths = &paths, in.shares = &shares;
  const std::wstring name = vlGetText(719), figures = L"12.50% | 31.25%";
  const std::vector<Box> boxes =
      textsOf([&](kvChartPainter &p, int, int) { kvDrawCylindricalSunChart(p, in); }, wxSize(800, 500));
  const Box *title = nullptr;
  for (const Box &b : boxes)
    if (b.text.compare(0, name.size(), name) == 0) title = &b;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, name + L" \u2066" + figures + L"\u2069");

  // Black ink of a text drawn alone in the chart font on white.
  auto ink = [](const std::wstring &text) {
    wxBitmap probe(1, 1, 24);
    wxMemoryDC measure(probe);
    measure.SetFont(kvChartFont());
    const wxSize extent = measure.GetTextExtent(wxString(text));
    measure.SelectObject(wxNullBitmap);
    wxBitmap bitmap(extent.x + 4, extent.y + 4, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(kvChartFont());
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(wxString(text), 2, 2);
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
  };
  const wxImage whole = ink(title->text), alone = ink(figures);
  EXPECT_EQ(whole.GetWidth(), ink(name + L" " + figures).GetWidth());
  // The figures' ink found in the title's: the offset where the fewest
  // pixels differ.
  auto dark = [](const wxImage &image, int x, int y) { return image.GetRed(x, y) < 128; };
  int inked = 0, fewest = -1;
  for (int y = 0; y < alone.GetHeight(); y++)
    for (int x = 0; x < alone.GetWidth(); x++) inked += dark(alone, x, y);
  ASSERT_GT(inked, 50);
  for (int dx = 0; dx + alone.GetWidth() <= whole.GetWidth(); dx++) {
    int differ = 0;
    for (int y = 0; y < alone.GetHeight() && y < whole.GetHeight(); y++)
      for (int x = 0; x < alone.GetWidth(); x++) differ += dark(alone, x, y) != dark(whole, x + dx, y);
    if (fewest < 0 || differ < fewest) fewest = differ;
  }
  EXPECT_LE(fewest, inked / 10) << "the figures are not drawn in their order (" << fewest << " of " << inked
                                << " pixels differ)";
  vlDefaultLanguage = language;
}

// The psychrometer's bioclimatic recommendations for the document's climate
// are on the drawing at the page's size, in every language: beside the chart
// where the page has room for a column, below it where it has not. They are
// drawn in order from the first; when the room ends before the last, the
// list ends with an ellipsis. A text wrapped over several lines is read back
// by joining its lines.
TEST(ChartTexts, PsychrometerShowsTheRecommendations) {
  kvRunCommand(1079);
  pump(200);
  const wxSize size = desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::psychrometerPage)->GetClientSize();
  const kvMahoneyResult mahoney = kvComputeMahoney(*reinterpret_cast<const kvClimateTable *>(vlDefaultMeteo));
  ASSERT_TRUE(mahoney.valid);
  int first = 1;
  while (first <= 17 && !mahoney.recommend[first - 1]) first++;
  ASSERT_LE(first, 17) << "the climate calls for no recommendation";
  const int language = vlDefaultLanguage;
  for (int l : {1, 2, 3, 4}) {
    vlDefaultLanguage = l;
    SCOPED_TRACE("language " + std::to_string(l));
    std::wstring drawn;
    bool ellipsis = false;
    for (const Box &box : textsOf([](kvChartPainter &p, int w, int h) { kvDrawPsychrometerWith(p, w, h); }, size)) {
      drawn += box.text + L" ";
      ellipsis = ellipsis || box.text == L"\u2026";
    }
    const std::wstring heading = L"[" + std::wstring(vlGetText(kvMahoneyHeading(first))) + L"]";
    EXPECT_NE(drawn.find(heading + L" "), std::wstring::npos) << utf8(heading);
    const std::wstring firstText = vlGetText(878 + first - 1);
    EXPECT_NE(drawn.find(heading + L" " + firstText.substr(0, firstText.find(L' '))), std::wstring::npos)
        << utf8(firstText) << "\n drawn: " << utf8(drawn);
    bool missing = false;
    for (int n = first; n <= 17; n++) {
      if (!mahoney.recommend[n - 1]) continue;
      const std::wstring text = vlGetText(878 + n - 1);
      const bool whole = drawn.find(text) != std::wstring::npos;
      EXPECT_FALSE(whole && missing) << "drawn after one left out: " << utf8(text);
      missing = missing || !whole;
    }
    if (missing) EXPECT_TRUE(ellipsis);
  }
  vlDefaultLanguage = language;
}

// Whatever the page's size, a user can read every recommendation of the
// document's climate and both legends: the page's drawing (taller than the
// page when they need the room, the page then scrolls) draws each text whole,
// with no ellipsis, and no text covers another or leaves the drawing.
TEST(ChartTexts, PsychrometerPageDrawsEveryRecommendationAndLegendWhole) {
  kvRunCommand(1079);
  pump(200);
  wxWindow *page = desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::psychrometerPage);
  const wxSize size = page->GetClientSize();
  const kvMahoneyResult mahoney = kvComputeMahoney(*reinterpret_cast<const kvClimateTable *>(vlDefaultMeteo));
  ASSERT_TRUE(mahoney.valid);
  const int language = vlDefaultLanguage;
  for (int l : {1, 2, 3, 4}) {
    vlDefaultLanguage = l;
    SCOPED_TRACE("language " + std::to_string(l));
    kvPsychroDrawingSize drawing;
    {
      wxBitmap bitmap(1, 1, 24);
      wxMemoryDC dc(bitmap);
      dc.SetFont(kvChartFont());
      kvDcChartPainter painter(dc);
      drawing = kvPsychrometerDrawingSize(painter, size.x, size.y);
    }
    ASSERT_GE(drawing.width, size.x);
    ASSERT_GE(drawing.height, size.y);
    const std::vector<Box> boxes =
        textsOf([&](kvChartPainter &p, int w, int h) { kvDrawPsychrometerWith(p, w, h, size.y); },
                wxSize(drawing.width, drawing.height));
    EXPECT_EQ(collisions(boxes, drawing.width, drawing.height), "");
    std::wstring drawn;
    for (const Box &box : boxes) {
      drawn += box.text + L" ";
      EXPECT_NE(box.text, L"\u2026");
    }
    std::vector<int> texts;
    for (int n = 1; n <= 17; n++)
      if (mahoney.recommend[n - 1]) texts.push_back(878 + n - 1), texts.push_back(kvMahoneyHeading(n));
    for (int m = 0; m <= 9; m++) texts.push_back(858 + m);
    for (int m = 0; m < 12; m++) texts.push_back(453 + m);
    for (int text : texts)
      EXPECT_NE(drawn.find(vlGetText(text)), std::wstring::npos) << "text " << text << " " << utf8(std::wstring(vlGetText(text)));
    // The page repainted in this language scrolls over the drawing.
    page->Refresh();
    page->Update();
    pump(100);
    EXPECT_EQ(page->GetVirtualSize(), wxSize(drawing.width, drawing.height));
  }
  vlDefaultLanguage = language;
}

namespace {

template <class T>
T *findChild(wxWindow *window) {
  for (wxWindow *child : window->GetChildren()) {
    if (T *found = dynamic_cast<T *>(child)) return found;
    if (T *found = findChild<T>(child)) return found;
  }
  return nullptr;
}

}  // namespace

// The composite page's heat-flow profile of the current composite, in its
// three directions, at the size and in the font of its panel: the texts do
// not cover each other, and in the horizontal section no face line or
// temperature line runs through a text.
TEST(ChartTexts, HeatFlowProfileInAnyLanguage) {
  kvRunCommand(1076);
  pump(300);
  kvCompositeDetail *detail = findChild<kvCompositeDetail>(desk()->GetAnalysisHost());
  ASSERT_NE(detail, nullptr);
  ASSERT_NE(vlVelor->currentComposite, nullptr);
  const wxSize size = detail->GetSize();
  std::printf("heat-flow profile %d x %d\n", size.x, size.y);
  ASSERT_GT(size.x, 50);
  ASSERT_GT(size.y, 50);
  const int language = vlDefaultLanguage;
  for (int l : {1, 2, 3, 4}) {
    vlDefaultLanguage = l;
    for (int direction = 0; direction < 3; direction++) {
      std::vector<Segment> lines;
      const std::vector<Box> boxes = textsOf(
          [direction](kvChartPainter &p, int w, int h) {
            kvHeatProfileInput input;
            input.width = w, input.height = h, input.direction = direction;
            input.outside = vlDefaultExternalTemperature, input.inside = vlDefaultInternalTemperature;
            kvDrawHeatProfile(p, vlVelor->currentComposite, input);
          },
          size, detail->GetFont(), &lines);
      EXPECT_EQ(collisions(boxes, size.x, size.y), "") << "direction " << direction << ", language " << l;
      if (direction == 0) EXPECT_EQ(crossings(boxes, lines), "") << "language " << l;
      // Both sides are named in the horizontal section, whatever the size.
      if (direction == 0)
        for (int side : {514, 515})
          EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const Box &b) { return b.text == vlGetText(side); }))
              << "text " << side << ", language " << l;
    }
  }
  vlDefaultLanguage = language;
}


// The phase-shift chart at the page's size in every language: the figures of
// each scale stand apart (a figure's width across the thickness scale, half
// a line up the time scale), as many as have room, with nothing marked.
TEST(ChartTexts, PhaseShiftFiguresStandApart) {
  kvRunCommand(1077);
  pump(200);
  const wxSize size = desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::phaseShiftPage)->GetClientSize();
  ASSERT_GT(size.x, 200);
  ASSERT_GT(size.y, 200);
  // Nothing marked, whatever earlier tests left.
  std::vector<int *> marks;
  for (List *list : {vlVelor->materials, vlVelor->composites})
    for (ListNode *node = list ? list->first : nullptr; node; node = node->next) {
      int *mark = list == vlVelor->materials ? &static_cast<Material *>(node->item)->selected
                                                 : &static_cast<Composite *>(node->item)->selected;
      if (*mark) marks.push_back(mark), *mark = 0;
    }
  wxBitmap probe(1, 1, 24);
  wxMemoryDC measure(probe);
  measure.SetFont(kvChartFont());
  const int figure = measure.GetTextExtent("0").x, line = measure.GetTextExtent("0").y;
  measure.SelectObject(wxNullBitmap);
  const int language = vlDefaultLanguage;
  for (int l : {1, 2, 3, 4}) {
    vlDefaultLanguage = l;
    SCOPED_TRACE("language " + std::to_string(l) + ", " + std::to_string(size.x) + " x " + std::to_string(size.y));
    const std::vector<Box> boxes = textsOf(
        [](kvChartPainter &p, int w, int h) {
          kvPhaseChartInput input;
          input.width = w, input.height = h, input.language = vlDefaultLanguage;
          kvDrawPhaseChart(p, input);
        },
        size);
    EXPECT_EQ(collisions(boxes, size.x, size.y), "");
    std::vector<Box> across, upward;
    for (const Box &b : boxes) {
      const bool number = !b.text.empty() && b.text.find_first_not_of(L"0123456789") == std::wstring::npos;
      if (number && b.top >= size.y - 30) across.push_back(b);
      else if (number && b.left >= size.x - 30) upward.push_back(b);
    }
    std::sort(across.begin(), across.end(), [](const Box &a, const Box &b) { return a.left < b.left; });
    std::sort(upward.begin(), upward.end(), [](const Box &a, const Box &b) { return a.top < b.top; });
    EXPECT_GE(across.size(), 2u);
    EXPECT_GE(upward.size(), 3u);
    for (size_t i = 1; i < across.size(); i++)
      EXPECT_GE(across[i].left - across[i - 1].right, figure)
          << utf8(across[i - 1].text) << " and " << utf8(across[i].text);
    for (size_t i = 1; i < upward.size(); i++)
      EXPECT_GE(upward[i].top - upward[i - 1].bottom, line / 2 - 1)
          << utf8(upward[i - 1].text) << " and " << utf8(upward[i].text);
  }
  vlDefaultLanguage = language;
  for (int *mark : marks) *mark = 1;
}
