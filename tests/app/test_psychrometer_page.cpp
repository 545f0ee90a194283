// The psychrometer page in the running application: its command shows the
// page, the chart drawn at the page's size has the saturation curve, and the
// pointer over the chart reads the air state in the tooltip and status bar.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "engineering/solar.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "pages/psychrometer_page.h"
#include "pages/psychrometrics/psychrometrics.h"
#include "tests/app/app_test.h"

using namespace apptest;

static wxWindow *page() { return desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::psychrometerPage); }

TEST(PsychrometerPage, ShowsTheChartAndReadsTheAirStateUnderThePointer) {
  ASSERT_NE(desk()->GetAnalysisHost(), nullptr);
  kvRunCommand(1079);
  pump(200);
  ASSERT_TRUE(page()->IsShown());
  const wxSize size = page()->GetClientSize();
  ASSERT_GT(size.x, 200);
  ASSERT_GT(size.y, 200);
  // The picture of the chart is the page's size, or as wide as the page's
  // drawing where the plot needs more room than the page has.
  const wxImage image = kvPsychrometerImage(size.x, size.y);
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetWidth(), std::max(size.x, page()->GetVirtualSize().x));
  EXPECT_GE(image.GetHeight(), size.y);

  // The saturation curve is drawn in light grey where its air states map.
  const kvPsychroFrame frame = kvLastPsychroFrame();
  ASSERT_TRUE(frame.plottable);
  const double p = kvStationPressure(vlDefaultAltitude);
  int onCurve = 0;
  for (double t : {-7.0, 2.0, 12.0, 22.0, 27.0}) {
    const int x = static_cast<int>(frame.x(t)), y = static_cast<int>(frame.y(kvHumidityAtRH(100, t, p)));
    bool grey = false;
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++) {
        const int r = image.GetRed(x + dx, y + dy), g = image.GetGreen(x + dx, y + dy);
        if (r == g && r > 150 && r < 230) grey = true;
      }
    onCurve += grey;
  }
  EXPECT_GE(onCurve, 4) << "the saturation curve is missing";
  // The frame's left edge is black (where no scale line crosses it).
  int dark = 0;
  const int middle = (frame.top + frame.bottom) / 2;
  for (int y = middle; y < middle + 20; y++)
    dark += image.GetRed(frame.left, y) < 100 || image.GetRed(frame.left - 1, y) < 100;
  EXPECT_GE(dark, 15);

  // The pointer over 20 C, 7.2072 g/kg (50 % at sea level) reads the state.
  const int x = static_cast<int>(frame.x(20)), y = static_cast<int>(frame.y(kvHumidityAtRH(50, 20, p)));
  mouse(page(), wxEVT_MOTION, x, y, false);
  pump(50);
  ASSERT_NE(page()->GetToolTip(), nullptr);
  const std::string tip(page()->GetToolTip()->GetTip().utf8_str());
  int lines = 1;
  for (char c : tip) lines += c == '\n';
  EXPECT_EQ(lines, 6) << tip;
  double t = 0, w = 0;
  ASSERT_TRUE(kvPsychroPixelToAir(frame, x, y, &t, &w));
  const std::string rh = wxString::Format(": %.2f", kvRelativeHumidity(t, w, p)).utf8_str().data();
  EXPECT_NE(tip.find(rh), std::string::npos) << tip;
  EXPECT_NEAR(kvRelativeHumidity(t, w, p), 50, 2);
  const std::string status = statusText(2);
  EXPECT_NE(status.find("(%)"), std::string::npos) << "status bar: " << status;
  EXPECT_NE(status.find(rh.substr(2)), std::string::npos) << "status bar: " << status;
  // The margin gives no read-out: the tooltip text stays that of the last
  // state, and the status bar no longer shows it.
  mouse(page(), wxEVT_MOTION, 5, 5, false);
  pump(50);
  EXPECT_EQ(std::string(page()->GetToolTip()->GetTip().utf8_str()), tip);
  EXPECT_EQ(statusText(2), "");
  wxToolTip::Enable(true);
}

// A page too short for its recommendations scrolls over a taller drawing;
// scrolled down, the pointer still reads the air state drawn under it.
TEST(PsychrometerPage, ScrolledPageReadsTheStateDrawnUnderThePointer) {
  kvRunCommand(1079);
  pump(200);
  auto *scrolled = dynamic_cast<wxScrolled<wxPanel> *>(page());
  ASSERT_NE(scrolled, nullptr);
  ASSERT_GT(page()->GetVirtualSize().y, page()->GetClientSize().y) << "the page holds every row at this size";
  scrolled->Scroll(0, 3);
  page()->Update();
  pump(100);
  const wxPoint origin = scrolled->CalcUnscrolledPosition(wxPoint(0, 0));
  ASSERT_GT(origin.y, 0);
  const kvPsychroFrame frame = kvLastPsychroFrame();
  ASSERT_TRUE(frame.plottable);
  const double p = kvStationPressure(vlDefaultAltitude);
  const int x = static_cast<int>(frame.x(20)), y = static_cast<int>(frame.y(kvHumidityAtRH(50, 20, p)));
  ASSERT_GT(y - origin.y, 0);
  mouse(page(), wxEVT_MOTION, x, y - origin.y, false);
  pump(50);
  ASSERT_NE(page()->GetToolTip(), nullptr);
  const std::string tip(page()->GetToolTip()->GetTip().utf8_str());
  double t = 0, w = 0;
  ASSERT_TRUE(kvPsychroPixelToAir(frame, x, y, &t, &w));
  EXPECT_NE(tip.find(wxString::Format(": %.2f", kvRelativeHumidity(t, w, p)).utf8_str().data()), std::string::npos)
      << tip;
  mouse(page(), wxEVT_LEAVE_WINDOW, 0, 0, false);
  scrolled->Scroll(0, 0);
  pump(50);
}

// Above the saturation curve no air holds the vapour under the pointer: the
// relative humidity and the dew point read "-" (they would read over 100 %
// and above the air temperature). The read-out leaves the status bar when
// the pointer leaves the page and when another page is shown.
TEST(PsychrometerPage, ReadOutAboveSaturationAndLeavingThePage) {
  kvRunCommand(1079);
  pump(200);
  const kvPsychroFrame frame = kvLastPsychroFrame();
  ASSERT_TRUE(frame.plottable);
  const double p = kvStationPressure(vlDefaultAltitude);
  // 20 C at three times its saturation humidity (RH 290 % by the formula).
  const double w = 3 * kvHumidityAtRH(100, 20, p);
  ASSERT_LT(w, 50);
  const int x = static_cast<int>(frame.x(20)), y = static_cast<int>(frame.y(w));
  mouse(page(), wxEVT_MOTION, x, y, false);
  pump(50);
  ASSERT_NE(page()->GetToolTip(), nullptr);
  const std::string tip(page()->GetToolTip()->GetTip().utf8_str());
  const std::string rh = std::string(kvApplication::GetText(765).utf8_str()) + ": -";
  const std::string dew = std::string(kvApplication::GetText(652).utf8_str()) + ": -";
  EXPECT_NE(tip.find(rh), std::string::npos) << tip;
  EXPECT_NE(tip.find(dew), std::string::npos) << tip;
  EXPECT_EQ(tip.find("289"), std::string::npos) << tip;
  const std::string status = statusText(2);
  const std::string noHumidity = "-" + std::string(kvApplication::GetText(569).utf8_str());  // "- (%)"
  EXPECT_NE(status.find(noHumidity), std::string::npos) << status;
  EXPECT_EQ(status.find("nan"), std::string::npos) << status;
  // Below the curve the values come back.
  mouse(page(), wxEVT_MOTION, x, static_cast<int>(frame.y(kvHumidityAtRH(50, 20, p))), false);
  pump(50);
  EXPECT_NE(statusText(2).find("(%)"), std::string::npos);
  EXPECT_EQ(statusText(2).find(noHumidity), std::string::npos) << statusText(2);
  // Leaving the page takes it off the status bar.
  mouse(page(), wxEVT_LEAVE_WINDOW, x, y, false);
  pump(50);
  EXPECT_EQ(statusText(2), "");
  // So does showing another page (the sun mask).
  mouse(page(), wxEVT_MOTION, x, y, false);
  pump(50);
  EXPECT_NE(statusText(2), "");
  kvRunCommand(1075);
  pump(200);
  EXPECT_FALSE(page()->IsShown());
  EXPECT_EQ(statusText(2), "");
  wxToolTip::Enable(true);
}

namespace {

bool darkNear(const wxImage &image, int x, int y) {
  for (int dx = -1; dx <= 1; dx++)
    for (int dy = -1; dy <= 1; dy++) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= image.GetWidth() || py >= image.GetHeight()) continue;
      if (image.GetRed(px, py) < 80 && image.GetGreen(px, py) < 80 && image.GetBlue(px, py) < 80) return true;
    }
  return false;
}

// The lines of text in the column right of the plot: runs of pixel rows
// with ink between blank rows.
int columnLines(const wxImage &image, int left) {
  int lines = 0;
  bool inked = false;
  for (int y = 0; y < image.GetHeight(); y++) {
    bool any = false;
    for (int x = left; x < image.GetWidth() && !any; x++)
      any = image.GetRed(x, y) < 80 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80;
    lines += any && !inked;
    inked = any;
  }
  return lines;
}

}  // namespace

TEST(PsychrometerPage, DrawsTheComfortZoneAndTheRecommendationsOfTheClimate) {
  // The picture of the chart as the page or the export draws it, tall
  // enough for the column right of the plot to hold every row (a shorter
  // picture sets the rest under the plot).
  const wxSize size(1100, 900);
  double saved[vlMeteoRows][vlMeteoMonths];
  std::memcpy(saved, vlDefaultMeteo, sizeof saved);
  // Every month from 10 C at 90 % to 20 C at 50 %, no rain: 12 lines of
  // recommendations (six groups of one each).
  for (int i = 0; i < 12; i++) {
    vlDefaultMeteo[0][i] = 10, vlDefaultMeteo[1][i] = 20, vlDefaultMeteo[2][i] = 50, vlDefaultMeteo[3][i] = 90;
    for (int r = 4; r < vlMeteoRows; r++) vlDefaultMeteo[r][i] = 0;
  }
  const wxImage image = kvPsychrometerImage(size.x, size.y);
  const kvPsychroFrame frame = kvLastPsychroFrame();
  const kvBioclimaticZones zones =
      kvComputeBioclimaticZones(frame, kvStationPressure(vlDefaultAltitude), vlDefaultMeteo);
  ASSERT_TRUE(zones.valid);
  // The comfort zone's four sides are drawn 3 pixels wide in black (grey
  // curves drawn later may cross a side at a point).
  const kvPixel corners[5] = {zones.tl, zones.tr, zones.br, zones.bl, zones.tl};
  for (int side = 0; side < 4; side++) {
    int dark = 0;
    for (double f : {0.2, 0.35, 0.5, 0.65, 0.8}) {
      const kvPixel a = corners[side], b = corners[side + 1];
      dark += darkNear(image, a.x + static_cast<int>(f * (b.x - a.x)), a.y + static_cast<int>(f * (b.y - a.y)));
    }
    EXPECT_GE(dark, 4) << "side " << side;
  }
  // The recommendations (12 lines or more when wrapped) and the legends
  // stand in their own column right of the plot and its humidity scale.
  const int column = frame.right + 40;
  EXPECT_GE(columnLines(image, column), 12);

  // A hot desert year adds the outdoor-sleeping group: 14 lines.
  const double tmax[12] = {20, 23, 27, 33, 39, 42, 43, 43, 40, 34, 27, 22};
  const double tmin[12] = {8, 10, 14, 19, 25, 27, 28, 28, 25, 20, 14, 10};
  for (int i = 0; i < 12; i++) {
    vlDefaultMeteo[0][i] = tmin[i], vlDefaultMeteo[1][i] = tmax[i];
    vlDefaultMeteo[2][i] = 10, vlDefaultMeteo[3][i] = 30;
  }
  const wxImage desert = kvPsychrometerImage(size.x, size.y);
  EXPECT_GE(columnLines(desert, column), 14);
  std::memcpy(vlDefaultMeteo, saved, sizeof saved);
}
