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
#include "pages/psychrometrics/psychrometrics.h"
#include "tests/app/app_test.h"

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
  } charts[] = {
      {"psychrometer", [](kvChartPainter &p, int w, int h) { kvDrawPsychrometerWith(p, w, h); }},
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
      const std::vector<Box> boxes = textsOf(chart.draw, size);
      EXPECT_GE(boxes.size(), 5u) << chart.name << ", language " << l;
      EXPECT_EQ(collisions(boxes, size.x, size.y), "") << chart.name << ", language " << l;
    }
  }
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
        << utf8(firstText);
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
    }
  }
  vlDefaultLanguage = language;
}
