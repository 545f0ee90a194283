// The psychrometer page in the running application: its command shows the
// page, the chart drawn at the page's size has the saturation curve, and the
// pointer over the chart reads the air state in the tooltip and status bar.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include <cmath>
#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "engineering/solar.h"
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
