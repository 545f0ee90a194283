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

TEST(PsychroChart, AirStateLandsAtItsPixelAndReadsBack) {
  // 710 x 560 gives 10 pixels per degree and per g/kg.
  Climate climate;
  Recorder r;
  const kvPsychroFrame f = kvDrawPsychroChart(r, input(710, 560, climate));
  ASSERT_TRUE(f.plottable);
  EXPECT_EQ(r.clipDepth, 0);
  // January's line starts at 20 C, 7.2072 g/kg (RH 50 %): pixel (330, 457).
  bool found = false;
  for (const Stroke& s : r.lines)
    if (s.width == 3 && s.r == 10 && s.x1 == 330 && s.y1 == 457) found = true;
  EXPECT_TRUE(found) << "January's climate line does not start at its air state";
  double t = 0, w = 0;
  ASSERT_TRUE(kvPsychroPixelToAir(f, 330, 457, &t, &w));
  EXPECT_NEAR(t, 20, 1e-9);
  EXPECT_NEAR(kvRelativeHumidity(t, w, kvStationPressure(0)), 50, 1.0);
  // The frame's corners read back -10 C / 0 g/kg and 55 C / 50 g/kg.
  ASSERT_TRUE(kvPsychroPixelToAir(f, 30, 530, &t, &w));
  EXPECT_NEAR(t, -10, 1e-9);
  EXPECT_NEAR(w, 0, 1e-9);
  ASSERT_TRUE(kvPsychroPixelToAir(f, 680, 30, &t, &w));
  EXPECT_NEAR(t, 55, 1e-9);
  EXPECT_NEAR(w, 50, 1e-9);
  // The saturation curve leaves through the top between 40 and 41 C, where
  // its label stands with its right end.
  const Label* saturation = r.find(L"100 %");
  ASSERT_NE(saturation, nullptr);
  EXPECT_EQ(saturation->y, 30);
  EXPECT_GE(saturation->x + 40, 525);
  EXPECT_LE(saturation->x + 40, 535);
  // Every enthalpy, specific-volume and wet-bulb line inside the chart is
  // labelled once, where it enters.
  auto labelled = [&](const std::wstring& prefix) {
    int n = 0;
    for (const Label& l : r.texts) n += l.text.rfind(prefix, 0) == 0;
    return n;
  };
  for (const wchar_t* prefix : {L"45 ", L"120 ", L"0.850 ", L"0.900 ", L"15.000 ", L"25.000 "})
    EXPECT_EQ(labelled(prefix), 1) << std::string(prefix, prefix + std::wcslen(prefix));
  // Dew points up to 40 C (48.26 g/kg) have their scale line; 45 and 50 do not.
  auto leftLabel = [&](const wchar_t* text) {
    for (const Label& l : r.texts)
      if (l.text == text && l.x < 30) return true;
    return false;
  };
  EXPECT_TRUE(leftLabel(L"40"));
  EXPECT_TRUE(leftLabel(L"-10"));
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
  Recorder r;
  kvDrawPsychroChart(r, input(710, 560, climate));
  // The comfort zone, solid.
  EXPECT_TRUE(hasSegment(r, false, 324, 410, 364, 410));
  EXPECT_TRUE(hasSegment(r, false, 364, 410, 383, 490));
  EXPECT_TRUE(hasSegment(r, false, 383, 490, 335, 490));
  EXPECT_TRUE(hasSegment(r, false, 335, 490, 324, 410));
  // Strategy zones, dashed: zone 3 along 14 g/kg and down, zone 6's right
  // side, zone 5 along 14 g/kg to Tn + 15 and down to the axis.
  EXPECT_TRUE(hasSegment(r, true, 414, 390, 444, 390));
  EXPECT_TRUE(hasSegment(r, true, 444, 390, 479, 490));
  EXPECT_TRUE(hasSegment(r, true, 414, 410, 429, 490));
  EXPECT_TRUE(hasSegment(r, true, 444, 390, 502, 390));
  EXPECT_TRUE(hasSegment(r, true, 502, 390, 502, 530));
  struct Mark {
    const wchar_t* text;
    int x, y;
  } marks[] = {{L"[*]", 353, 450}, {L"[3]", 445, 440}, {L"[5]", 487, 510},
               {L"[6]", 376, 372}, {L"[8]", 594, 510}, {L"[9]", 502, 341}};
  for (const Mark& m : marks)
    EXPECT_TRUE(hasText(r, m.text, m.x, m.y)) << std::string(m.text, m.text + 3);

  // The legend, left of the chart, one line of 20 pixels per zone.
  EXPECT_TRUE(hasText(r, L"[*]", 95, 60));
  EXPECT_TRUE(hasText(r, vlGetText(858), 120, 60));
  EXPECT_TRUE(hasText(r, L"[9]", 95, 240));
  EXPECT_TRUE(hasText(r, vlGetText(867), 120, 240));

  // Mahoney: every month has humidity group 4 (mean 70 %), a comfortable day
  // (20 C in the 15-to-20 band) and a cold night: H2 = 12, everything else 0.
  // Layout 1, Spacing 5, Air movement 7, Opening 9, Wall 12, Roof 14.
  const int rules[6][2] = {{704, 878}, {791, 882}, {607, 884}, {225, 886}, {213, 889}, {772, 891}};
  for (int language : {2, 1}) {
    Recorder list;
    kvPsychroChartInput in = input(710, 560, climate);
    in.language = language;
    kvDrawPsychroChart(list, in);
    for (int i = 0; i < 6; ++i) {
      const std::wstring heading = L"[" + std::wstring(vlGetText(rules[i][0])) + L"]";
      const std::wstring text = vlGetText(rules[i][1]);
      const int y = 60 + 40 * i;
      const int headingX = language == 1 ? 710 - 350 - 8 * static_cast<int>(heading.size()) : 500;
      const int textX = language == 1 ? 710 - 370 - 8 * static_cast<int>(text.size()) : 520;
      EXPECT_TRUE(hasText(list, heading, headingX, y)) << "language " << language << " rule " << i;
      EXPECT_TRUE(hasText(list, text, textX, y + 20)) << "language " << language << " rule " << i;
    }
    // The zone legend: right-aligned against the right edge in Arabic.
    const std::wstring confort = vlGetText(858);
    EXPECT_TRUE(hasText(list, L"[*]", language == 1 ? 710 - 95 - 24 : 95, 60)) << "language " << language;
    EXPECT_TRUE(hasText(list, confort, language == 1 ? 710 - 120 - 8 * static_cast<int>(confort.size()) : 120, 60))
        << "language " << language;
    // No heading of a group without a recommendation that applies.
    EXPECT_EQ(list.find(L"[" + std::wstring(vlGetText(732)) + L"]"), nullptr);
    EXPECT_EQ(list.find(L"[" + std::wstring(vlGetText(759)) + L"]"), nullptr);
  }
}

TEST(PsychroChart, StoresItsMappingForTheReadOut) {
  auto doc = std::make_unique<Document>();
  Document* before = vlVelor;
  vlVelor = doc.get();
  Climate climate;
  Recorder r;
  kvDrawPsychroChart(r, input(710, 560, climate));
  vlVelor = before;
  // 20 C at 7.2072 g/kg is the pixel (330, 457.9) and back.
  Vector v{20, 7.2072, 0, 1};
  kwTransformVector(&v, &doc->viewTransforms[vlPsychrometricTransform][0]);
  EXPECT_NEAR(v.x, 330, 1e-9);
  EXPECT_NEAR(v.y, 530 - 72.072, 1e-9);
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
      {"60 px wide: frame and title only", 60, 400, 0, 10, 0, false},
      {"60 px tall: frame and title only", 400, 60, 0, 10, 0, false},
      {"61 px: a chart", 61, 61, 0, 10, 24, true},
      {"altitude beyond the atmosphere", 710, 560, 50000, 10, 12, false},
      {"a NaN temperature loses one month", 710, 560, 0, nan, 23, true},
      {"an infinite temperature loses one month", 710, 560, 0, INFINITY, 23, true},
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
    if (c.w <= 60 || c.h <= 60) {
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
