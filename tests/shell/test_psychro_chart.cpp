// The psychrometric chart drawn into a recording surface: a known air state
// lands at its pixel and reads back, the saturation curve is labelled where it
// leaves the chart, and small drawings or bad climate values draw no curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

#include <memory>

#include "geometry/matrix.h"
#include "model/document.h"
#include "model/interface_text.h"
#include "pages/psychrometrics/psychro_chart.h"
#include "tests/support/chart_recorder.h"

namespace {

using Stroke = kvRecordedStroke;
using Label = kvRecordedText;
using Recorder = kvChartRecorder;

// A climate whose January runs from 20 C at 50 % to 10 C at 90 %.
struct Climate {
  double meteo[10][12] = {};
  Climate() {
    for (int i = 0; i < 12; ++i) {
      meteo[0][i] = 10, meteo[1][i] = 20, meteo[2][i] = 50, meteo[3][i] = 90;
    }
  }
};

kvPsychroChartInput input(int w, int h, const Climate& climate) {
  kvPsychroChartInput in;
  in.width = w;
  in.height = h;
  in.meteo = climate.meteo;
  for (int i = 0; i < 12; ++i) in.monthColour[i][0] = static_cast<unsigned char>(10 + i);
  return in;
}

// The month lines and legend samples: 3 pixels wide in the months' colours
// (the zone outlines are black).
int thickLines(const Recorder& r) {
  int n = 0;
  for (const Stroke& s : r.lines) n += s.width == 3 && s.r != 0;
  return n;
}

bool hasSegment(const Recorder& r, bool dashed, int x1, int y1, int x2, int y2) {
  for (const Stroke& s : r.lines)
    if (s.width == 3 && s.r == 0 && s.g == 0 && s.b == 0 && s.dashed == dashed &&
        ((s.x1 == x1 && s.y1 == y1 && s.x2 == x2 && s.y2 == y2) ||
         (s.x1 == x2 && s.y1 == y2 && s.x2 == x1 && s.y2 == y1)))
      return true;
  return false;
}

bool hasText(const Recorder& r, const std::wstring& text, int x, int y) {
  for (const Label& l : r.texts)
    if (l.text == text && l.x == x && l.y == y) return true;
  return false;
}

// The first text that begins with prefix.
const Label* startingWith(const Recorder& r, const std::wstring& prefix) {
  for (const Label& l : r.texts)
    if (l.text.rfind(prefix, 0) == 0) return &l;
  return nullptr;
}

// The recorder writes 8 pixels a character in lines 12 high, 16 apart.
constexpr int kStep = 16;
int width(const std::wstring& text) { return 8 * static_cast<int>(text.size()); }

// A drawing 560 high whose plot is 650 x 500 pixels (10 pixels per degree and
// per g/kg): the width is found by drawing, since the side column takes its
// share of it.
int tenPixelWidth(const Climate& climate, int language) {
  for (int w = 900; w < 2000; ++w) {
    Recorder r;
    kvPsychroChartInput in = input(w, 560, climate);
    in.language = language;
    const kvPsychroFrame f = kvDrawPsychroChart(r, in);
    if (f.right - f.left == 650 && f.bottom - f.top == 500) return w;
  }
  return 0;
}

TEST(PsychroChart, AirStateLandsAtItsPixelAndReadsBack) {
  Climate climate;
  const int W = tenPixelWidth(climate, 2);
  ASSERT_GT(W, 0);
  Recorder r;
  const kvPsychroFrame f = kvDrawPsychroChart(r, input(W, 560, climate));
  ASSERT_TRUE(f.plottable);
  EXPECT_EQ(r.clipDepth, 0);
  // January's line starts at 20 C, 7.2072 g/kg (RH 50 %): 300 pixels right
  // of the plot's left edge and 72 above its bottom.
  bool found = false;
  for (const Stroke& s : r.lines)
    if (s.width == 3 && s.r == 10 && s.x1 == f.left + 300 && s.y1 == f.bottom - 73) found = true;
  EXPECT_TRUE(found) << "January's climate line does not start at its air state";
  double t = 0, w = 0;
  ASSERT_TRUE(kvPsychroPixelToAir(f, f.left + 300, f.bottom - 73, &t, &w));
  EXPECT_NEAR(t, 20, 1e-9);
  EXPECT_NEAR(kvRelativeHumidity(t, w, kvStationPressure(0)), 50, 1.0);
  // The frame's corners read back -10 C / 0 g/kg and 55 C / 50 g/kg; one
  // pixel outside reads nothing.
  ASSERT_TRUE(kvPsychroPixelToAir(f, f.left, f.bottom, &t, &w));
  EXPECT_NEAR(t, -10, 1e-9);
  EXPECT_NEAR(w, 0, 1e-9);
  ASSERT_TRUE(kvPsychroPixelToAir(f, f.right, f.top, &t, &w));
  EXPECT_NEAR(t, 55, 1e-9);
  EXPECT_NEAR(w, 50, 1e-9);
  EXPECT_FALSE(kvPsychroPixelToAir(f, f.left - 1, f.top + 10, &t, &w));
  EXPECT_FALSE(kvPsychroPixelToAir(f, f.right + 1, f.top + 10, &t, &w));
  // The saturation curve leaves through the top between 40 and 41 C, where
  // its label stands with its right end.
  const Label* saturation = r.find(L"100 %");
  ASSERT_NE(saturation, nullptr);
  EXPECT_EQ(saturation->y, f.top);
  EXPECT_GE(saturation->x + 40, f.left + 495);
  EXPECT_LE(saturation->x + 40, f.left + 505);
  // A line is labelled once at most, where it enters, and only where its
  // label covers no other text.
  auto labelled = [&](const std::wstring& prefix) {
    int n = 0;
    for (const Label& l : r.texts) n += l.text.rfind(prefix, 0) == 0;
    return n;
  };
  int lines = 0;
  for (const wchar_t* prefix : {L"45 ", L"120 ", L"0.850 ", L"0.900 ", L"15.000 ", L"25.000 "}) {
    EXPECT_LE(labelled(prefix), 1) << std::string(prefix, prefix + std::wcslen(prefix));
    lines += labelled(prefix);
  }
  EXPECT_GE(lines, 3);
  // Dew points up to 40 C (48.26 g/kg) have their scale line; 45 and 50 do not.
  auto leftLabel = [&](const wchar_t* text) {
    for (const Label& l : r.texts)
      if (l.text == text && l.x < f.left) return true;
    return false;
  };
  EXPECT_TRUE(leftLabel(L"40"));
  EXPECT_FALSE(leftLabel(L"45"));
  EXPECT_FALSE(leftLabel(L"50"));
}

// The climate of Climate (10 to 20 C, 50 to 90 %) gives Tm 15, Tn 22.25 and a
// daily range of 10. The pixel points below were worked out separately from
// the zone construction at 10 pixels per degree and per g/kg:
// TL (324, 410), TR (364, 410), BR (383, 490), BL (335, 490), M14 (414, 390),
// V14 (444, 390), V4 (479, 490), A12 (414, 410), A4 (429, 490), A90R (388, 341),
// E0 (472, 530), I0 (502, 530).
TEST(PsychroChart, ZonesLegendAndRecommendations) {
  Climate climate;
  const int W = tenPixelWidth(climate, 2);
  ASSERT_GT(W, 0);
  Recorder r;
  const kvPsychroFrame f = kvDrawPsychroChart(r, input(W, 560, climate));
  // The points above, for a plot whose top-left corner is (30, 30).
  const int dx = f.left - 30, dy = f.top - 30;
  auto segment = [&](bool dashed, int x1, int y1, int x2, int y2) {
    return hasSegment(r, dashed, x1 + dx, y1 + dy, x2 + dx, y2 + dy);
  };
  // The comfort zone, solid.
  EXPECT_TRUE(segment(false, 324, 410, 364, 410));
  EXPECT_TRUE(segment(false, 364, 410, 383, 490));
  EXPECT_TRUE(segment(false, 383, 490, 335, 490));
  EXPECT_TRUE(segment(false, 335, 490, 324, 410));
  // Strategy zones, dashed: zone 3 along 14 g/kg and down, zone 6's right
  // side, zone 5 along 14 g/kg to Tn + 15 and down to the axis.
  EXPECT_TRUE(segment(true, 414, 390, 444, 390));
  EXPECT_TRUE(segment(true, 444, 390, 479, 490));
  EXPECT_TRUE(segment(true, 414, 410, 429, 490));
  EXPECT_TRUE(segment(true, 444, 390, 502, 390));
  EXPECT_TRUE(segment(true, 502, 390, 502, 530));
  // The marks at their zones' points or, where an outline or a month's line
  // runs there, at the nearest place clear of them (within a few marks'
  // widths); none crossed by a 3-pixel line.
  struct Mark {
    const wchar_t* text;
    int x, y;
  } marks[] = {{L"[*]", 353, 450}, {L"[3]", 445, 440}, {L"[5]", 487, 510}, {L"[6]", 376, 372}, {L"[9]", 502, 341}};
  for (const Mark& m : marks) {
    const std::string name(m.text, m.text + 3);
    const Label* at = nullptr;
    for (const Label& l : r.texts)
      if (l.text == m.text && l.x >= f.left && l.x < f.right) at = &l;
    ASSERT_NE(at, nullptr) << name;
    EXPECT_LE(std::hypot(at->x - (m.x + dx), at->y - (m.y + dy)), 60) << name;
    for (const Stroke& s : r.lines) {
      if (s.width != 3) continue;
      for (int i = 0; i <= 100; i++) {
        const double x = s.x1 + (s.x2 - s.x1) * i / 100.0, y = s.y1 + (s.y2 - s.y1) * i / 100.0;
        EXPECT_FALSE(x > at->x - 1.5 && x < at->x + 24 + 1.5 && y > at->y - 1.5 && y < at->y + 12 + 1.5)
            << name << " crossed by the line " << s.x1 << "," << s.y1 << " .. " << s.x2 << "," << s.y2;
      }
    }
  }

  // Mahoney: every month has humidity group 4 (mean 70 %), a comfortable day
  // (20 C in the 15-to-20 band) and a cold night: H2 = 12, everything else 0.
  // Layout 1, Spacing 5, Air movement 7, Opening 9, Wall 12, Roof 14, in the
  // column right of the plot and its humidity scale, each text a line below
  // its heading and indented by 20 pixels; in Arabic right-aligned.
  const int rules[6][2] = {{704, 878}, {791, 882}, {607, 884}, {225, 886}, {213, 889}, {772, 891}};
  for (int language : {2, 1}) {
    SCOPED_TRACE(language);
    Recorder list;
    kvPsychroChartInput in = input(W, 560, climate);
    in.language = language;
    const kvPsychroFrame g = kvDrawPsychroChart(list, in);
    const Label* first = list.find(L"[" + std::wstring(vlGetText(rules[0][0])) + L"]");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->y, g.top);
    const int edge = language == 1 ? first->x + width(first->text) : first->x;  // the column's start edge
    int lastY = 0;
    for (int i = 0; i < 6; ++i) {
      const std::wstring heading = L"[" + std::wstring(vlGetText(rules[i][0])) + L"]";
      const std::wstring text = vlGetText(rules[i][1]);
      const Label* h = list.find(heading);
      const Label* t = startingWith(list, text.substr(0, 12));
      ASSERT_NE(h, nullptr) << i;
      ASSERT_NE(t, nullptr) << i;
      EXPECT_GT(h->y, lastY - (i == 0 ? 1000 : 0)) << i;
      EXPECT_EQ(t->y, h->y + kStep) << i;
      if (language == 1) {
        EXPECT_EQ(h->x + width(h->text), edge) << i;
        EXPECT_EQ(t->x + width(t->text), edge - 20) << i;
        EXPECT_LT(width(t->text), text.size() * 8 + 1) << i;
      } else {
        EXPECT_EQ(h->x, edge) << i;
        EXPECT_EQ(t->x, edge + 20) << i;
      }
      EXPECT_GT(std::min(h->x, t->x), g.right + 40) << i;
      lastY = t->y;
    }
    // The zones' legend in the same column, mark then name.
    const Label* star = nullptr;
    for (const Label& l : list.texts)
      if (l.text == L"[*]" && l.x > g.right) star = &l;
    ASSERT_NE(star, nullptr);
    const std::wstring confort = vlGetText(858);
    EXPECT_TRUE(hasText(list, confort, language == 1 ? edge - 32 - width(confort) : edge + 32, star->y));
    // No heading of a group without a recommendation that applies.
    EXPECT_EQ(list.find(L"[" + std::wstring(vlGetText(732)) + L"]"), nullptr);
    EXPECT_EQ(list.find(L"[" + std::wstring(vlGetText(759)) + L"]"), nullptr);
  }
}

// A page too short for every recommendation and legend keeps the plot where
// it is and sets the rows it cannot hold under it, in a drawing as large as
// kvPsychroChartSize says (the page scrolls): there every text is drawn
// whole, none covers another, and no ellipsis is left; the drawing at the
// page's own size says with an ellipsis that rows are left out. Each legend
// stands whole in one column, its ten zones from "[*]" one under another,
// wherever the columns break.
TEST(PsychroChart, RowsThePageCannotHoldGoUnderIt) {
  Climate climate;
  const struct {
    const char* name;
    int w, h;
    bool grows;
  } cases[] = {
      {"wide and short: the side column, then rows under the plot", 1000, 300, true},
      {"narrow: rows under the plot only", 400, 360, true},
      {"two columns under the plot", 700, 380, true},
      {"three columns under the plot", 1000, 330, true},
      {"tall: the side column holds everything", 1000, 900, false},
  };
  const int texts[] = {704, 878, 791, 882, 607, 884, 225, 886, 213, 889, 772, 891};
  for (const auto& c : cases) {
    for (int language : {2, 1}) {
      SCOPED_TRACE(std::string(c.name) + ", language " + std::to_string(language));
      kvPsychroChartInput in = input(c.w, c.h, climate);
      in.language = language;
      Recorder measure;
      const kvPsychroDrawingSize size = kvPsychroChartSize(measure, in);
      EXPECT_EQ(size.height > c.h, c.grows);
      Recorder page;
      const kvPsychroFrame atPage = kvDrawPsychroChart(page, in);
      EXPECT_EQ(page.find(L"\u2026") != nullptr, c.grows);
      in.width = size.width;
      in.height = size.height;
      in.pageHeight = c.h;
      Recorder r;
      const kvPsychroFrame f = kvDrawPsychroChart(r, in);
      EXPECT_EQ(f.left, atPage.left);
      EXPECT_EQ(f.top, atPage.top);
      EXPECT_EQ(f.right, atPage.right);
      EXPECT_EQ(f.bottom, atPage.bottom);
      EXPECT_EQ(r.find(L"\u2026"), nullptr);
      std::wstring drawn;
      std::vector<const Label*> legend;
      for (const Label& l : r.texts) {
        drawn += l.text + L" ";
        if (l.angle != 0) continue;
        EXPECT_GE(l.x, 0) << std::string(l.text.begin(), l.text.end());
        EXPECT_LE(l.x + width(l.text), size.width);
        EXPECT_LE(l.y + 12, size.height);
        for (const Label& m : r.texts)
          if (&m < &l && m.angle == 0 && m.x < l.x + width(l.text) && l.x < m.x + width(m.text) && m.y < l.y + 12 &&
              l.y < m.y + 12)
            ADD_FAILURE() << "texts cover each other at " << l.x << "," << l.y << " and " << m.x << "," << m.y;
        if (l.text.size() == 3 && l.text[0] == L'[' && (l.y >= f.bottom || l.x >= f.right + 40))
          legend.push_back(&l);
      }
      for (int text : texts) EXPECT_NE(drawn.find(vlGetText(text)), std::wstring::npos) << text;
      for (int m = 0; m < 10; ++m) EXPECT_NE(drawn.find(vlGetText(858 + m)), std::wstring::npos) << 858 + m;
      for (int m = 0; m < 12; ++m) EXPECT_NE(drawn.find(vlGetText(453 + m)), std::wstring::npos) << 453 + m;
      ASSERT_EQ(legend.size(), 10u);
      for (int m = 0; m < 10; ++m) {
        EXPECT_EQ(legend[m]->text, m ? L"[" + std::to_wstring(m) + L"]" : std::wstring(L"[*]"));
        EXPECT_EQ(legend[m]->x, legend[0]->x) << "legend row " << m << " in another column";
        if (m) EXPECT_GT(legend[m]->y, legend[m - 1]->y);
      }
    }
  }
}

// The plot keeps a readable size whatever the page, before the lists take
// room beside or under it: at least 360 x 240 pixels, its scale figures apart
// from one another and every zone mark inside it, clear of the others. A page
// too small for it scrolls over a drawing larger than the page, laid out as
// kvPsychroChartSize says. Panes of a 1600 x 1000 and a 1024 x 700 window, a
// wide short page and a page smaller than the plot alone.
TEST(PsychroChart, PlotKeepsAReadableSize) {
  Climate climate;
  const struct {
    const char* name;
    int w, h;
  } cases[] = {{"pane at 1600 x 1000", 560, 560},
               {"pane at 1024 x 700", 316, 277},
               {"wide and short", 1000, 300},
               {"smaller than the plot", 200, 150}};
  for (const auto& c : cases)
    for (int language : {1, 2, 3, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", language " + std::to_string(language));
      kvPsychroChartInput in = input(c.w, c.h, climate);
      in.language = language;
      Recorder measure;
      const kvPsychroDrawingSize size = kvPsychroChartSize(measure, in);
      EXPECT_GE(size.width, c.w);
      EXPECT_GE(size.height, c.h);
      in.width = size.width;
      in.height = size.height;
      in.pageHeight = c.h;
      Recorder r;
      const kvPsychroFrame f = kvDrawPsychroChart(r, in);
      EXPECT_GE(f.right - f.left, 360);
      EXPECT_GE(f.bottom - f.top, 240);
      // The figures under the plot keep a gap between them, those right of it
      // a line apart; all of them are written.
      std::vector<const Label*> across, up, marks;
      for (const Label& l : r.texts) {
        if (l.angle != 0) continue;
        EXPECT_LE(l.x + width(l.text), size.width) << std::string(l.text.begin(), l.text.end());
        if (l.y == f.bottom && l.x + width(l.text) > f.left && l.x < f.right) across.push_back(&l);
        if (l.x == f.right + 7) up.push_back(&l);  // past the 5-pixel ticks
        if (l.text.size() == 3 && l.text[0] == L'[' && l.x >= f.left && l.x < f.right && l.y >= f.top &&
            l.y < f.bottom)
          marks.push_back(&l);
      }
      EXPECT_EQ(across.size(), 12u);
      EXPECT_EQ(up.size(), 9u);
      for (const Label* a : across)
        for (const Label* b : across)
          if (a != b && a->x <= b->x) EXPECT_GE(b->x - (a->x + width(a->text)), 3) << "figures touch at " << b->x;
      for (const Label* a : up)
        for (const Label* b : up)
          if (a != b && a->y <= b->y) EXPECT_GE(b->y - (a->y + 12), 2) << "figures touch at " << b->y;
      // The ten zone marks, each whole inside the plot and clear of the others.
      std::string placed;
      for (const Label* m : marks) placed += std::string(m->text.begin(), m->text.end());
      EXPECT_EQ(marks.size(), 10u) << placed;
      for (const Label* a : marks) {
        EXPECT_LE(a->x + width(a->text), f.right) << std::string(a->text.begin(), a->text.end());
        EXPECT_LE(a->y + 12, f.bottom) << std::string(a->text.begin(), a->text.end());
        for (const Label* b : marks)
          if (a < b && a->x < b->x + 24 && b->x < a->x + 24 && a->y < b->y + 12 && b->y < a->y + 12)
            ADD_FAILURE() << "marks over each other: " << std::string(a->text.begin(), a->text.end()) << " and "
                          << std::string(b->text.begin(), b->text.end());
      }
    }
}

TEST(PsychroChart, StoresItsMappingForTheReadOut) {
  auto doc = std::make_unique<Document>();
  Document* before = vlVelor;
  vlVelor = doc.get();
  Climate climate;
  const int W = tenPixelWidth(climate, 2);
  Recorder r;
  const kvPsychroFrame f = kvDrawPsychroChart(r, input(W, 560, climate));
  vlVelor = before;
  // 20 C at 7.2072 g/kg is 300 pixels right of the plot's left edge and
  // 72.072 above its bottom, and back.
  Vector v{20, 7.2072, 0, 1};
  kwTransformVector(&v, &doc->viewTransforms[vlPsychrometricTransform][0]);
  EXPECT_NEAR(v.x, f.left + 300, 1e-9);
  EXPECT_NEAR(v.y, f.bottom - 72.072, 1e-9);
  kwTransformVector(&v, &doc->viewTransforms[vlPsychrometricTransform][1]);
  EXPECT_NEAR(v.x, 20, 1e-9);
  EXPECT_NEAR(v.y, 7.2072, 1e-9);
}

TEST(PsychroChart, SmallOrBadInputsDrawNoCurves) {
  Climate climate;
  struct Case {
    const char* name;
    int w, h;
    double altitude, nanValue;
    int expectThick;  // 12 legend samples plus the month lines drawn
    bool curves;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"80 px wide: laid out as wide as the readable plot, legends under the page", 80, 700, 0, 10, 12, true},
      {"60 px tall: laid out as tall as the readable plot, legends under the page", 700, 60, 0, 10, 12, true},
      {"altitude beyond the atmosphere", 1000, 700, 50000, 10, 12, false},
      {"a NaN temperature loses one month", 1000, 700, 0, nan, 23, true},
      {"an infinite temperature loses one month", 1000, 700, 0, INFINITY, 23, true},
  };
  for (const Case& c : cases) {
    Climate table;
    table.meteo[0][3] = c.nanValue;
    Recorder r;
    kvPsychroChartInput in = input(c.w, c.h, table);
    in.altitude = c.altitude;
    const kvPsychroFrame f = kvDrawPsychroChart(r, in);
    EXPECT_EQ(thickLines(r), c.expectThick) << c.name;
    EXPECT_EQ(r.find(L"100 %") != nullptr || r.find(L"10 %") != nullptr, c.curves) << c.name;
    if (!c.curves && c.altitude == 0) {
      EXPECT_FALSE(f.plottable) << c.name;
      EXPECT_EQ(r.texts.size(), 1u) << c.name;  // the title
      EXPECT_EQ(r.lines.size(), 4u) << c.name;  // the frame
      double t = 0, w = 0;
      EXPECT_FALSE(kvPsychroPixelToAir(f, c.w / 2, c.h / 2, &t, &w)) << c.name;
    }
    for (const Stroke& s : r.lines) {
      EXPECT_LT(std::abs(s.x1) + std::abs(s.x2), 100000) << c.name;
      EXPECT_LT(std::abs(s.y1) + std::abs(s.y2), 100000) << c.name;
    }
  }
}

}  // namespace
