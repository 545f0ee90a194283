// The psychrometric chart drawn into a recording surface: a known air state
// lands at its pixel and reads back, the saturation curve is labelled where it
// leaves the chart, and small drawings or bad climate values draw no curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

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

int thickLines(const Recorder& r) {
  int n = 0;
  for (const Stroke& s : r.lines) n += s.width == 3;
  return n;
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
