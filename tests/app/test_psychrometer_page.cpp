// The psychrometer page in the running application: its command shows the
// page, the chart drawn at the page's size has the saturation curve, and the
// pointer over the chart reads the air state in the tooltip and status bar.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include <cmath>
#include <cstring>
#include <string>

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
  const wxImage image = kvPsychrometerImage(size.x, size.y);
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetSize(), size);

  // The saturation curve is drawn in light grey where its air states map.
  const kvPsychroFrame frame = kvMakePsychroFrame(size.x, size.y);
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
  for (int y = size.y / 2; y < size.y / 2 + 20; y++)
    dark += image.GetRed(30, y) < 100 || image.GetRed(29, y) < 100;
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
  // The margin gives no read-out: the tooltip text stays that of the last state.
  mouse(page(), wxEVT_MOTION, 5, 5, false);
  pump(50);
  EXPECT_EQ(std::string(page()->GetToolTip()->GetTip().utf8_str()), tip);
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

// Dark pixels in the row band of one line of the recommendation list.
bool listLineDrawn(const wxImage &image, int line) {
  for (int y = 60 + 20 * line; y < 60 + 20 * line + 14; y++)
    for (int x = 500; x < 560 && x < image.GetWidth(); x++)
      if (darkNear(image, x, y)) return true;
  return false;
}

}  // namespace

TEST(PsychrometerPage, DrawsTheComfortZoneAndTheRecommendationsOfTheClimate) {
  // The picture of the chart as the page or the export draws it, wide enough
  // for the list's column at 500 pixels.
  const wxSize size(900, 600);
  double saved[vlMeteoRows][vlMeteoMonths];
  std::memcpy(saved, vlDefaultMeteo, sizeof saved);
  // Every month from 10 C at 90 % to 20 C at 50 %, no rain: 12 lines of
  // recommendations (six groups of one each).
  for (int i = 0; i < 12; i++) {
    vlDefaultMeteo[0][i] = 10, vlDefaultMeteo[1][i] = 20, vlDefaultMeteo[2][i] = 50, vlDefaultMeteo[3][i] = 90;
    for (int r = 4; r < vlMeteoRows; r++) vlDefaultMeteo[r][i] = 0;
  }
  const wxImage image = kvPsychrometerImage(size.x, size.y);
  const kvPsychroFrame frame = kvMakePsychroFrame(size.x, size.y);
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
  for (int line = 0; line < 12; line++) EXPECT_TRUE(listLineDrawn(image, line)) << "line " << line;
  EXPECT_FALSE(listLineDrawn(image, 12));

  // A hot desert year adds the outdoor-sleeping group: 14 lines.
  const double tmax[12] = {20, 23, 27, 33, 39, 42, 43, 43, 40, 34, 27, 22};
  const double tmin[12] = {8, 10, 14, 19, 25, 27, 28, 28, 25, 20, 14, 10};
  for (int i = 0; i < 12; i++) {
    vlDefaultMeteo[0][i] = tmin[i], vlDefaultMeteo[1][i] = tmax[i];
    vlDefaultMeteo[2][i] = 10, vlDefaultMeteo[3][i] = 30;
  }
  const wxImage desert = kvPsychrometerImage(size.x, size.y);
  for (int line = 0; line < 14; line++) EXPECT_TRUE(listLineDrawn(desert, line)) << "line " << line;
  std::memcpy(vlDefaultMeteo, saved, sizeof saved);
}
