// Start-up with the fixture document on the command line: its walls are in
// the model and drawn, its script has run, the title names it, and the plan
// takes edits.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/application.h"
#include "app/desk.h"
#include "model/document.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"
#include "views/plan_scene.h"

using namespace apptest;

// Fraction of the pixels drawn along the model segment (x1, y1)-(x2, y2),
// looked for within `band` pixels across it.
static double drawnAlongModel(const wxImage &image, double x1, double y1, double x2, double y2, int band) {
  int drawn = 0, total = 0;
  for (int i = 1; i < 40; i++, total++) {
    double t = i / 40.0, wx, wy, wz;
    gluProject(x1 + t * (x2 - x1), y1 + t * (y2 - y1), 0, dPlanModelview, dPlanProjection, iPlanViewport, &wx, &wy,
               &wz);
    const int px = (int)std::lround(wx), py = image.GetHeight() - 1 - (int)std::lround(wy);
    bool found = false;
    for (int dx = -band; dx <= band && !found; dx++)
      for (int dy = -band; dy <= band && !found; dy++) found = isDrawn(image, px + dx, py + dy);
    drawn += found;
  }
  return double(drawn) / total;
}

TEST(FixtureDocument, OpensWithItsWallsScriptAndTitle) {
  EXPECT_EQ(std::string(desk()->GetTitle().utf8_str()),
            std::string(kvApplication::GetText(0).utf8_str()) + "app_fixture");
  EXPECT_EQ(currentFloorWalls(), 2) << statusText(1);

  wxImage image = planImage();
  ASSERT_TRUE(image.IsOk());
  EXPECT_GT(drawnAlongModel(image, 3, -1.5, 3, 1.5, 6), 0.9);     // the second wall
  EXPECT_GT(drawnAlongModel(image, -2, 3, 0, 3, 4), 0.9);         // the slab's edge
  EXPECT_GT(drawnAlongModel(image, -0.8, -2, 2.8, -2, 6), 0.9);   // the first wall, right of the door

  typeConsoleLine("fixture");
  EXPECT_NE(consoleTranscript().find("fixture: 42"), std::string::npos) << consoleTranscript();

  const wxSize size = floorCanvas()->GetClientSize();
  vlVelor->currentAction = 30;
  mouse(wxEVT_LEFT_DOWN, size.x / 4, size.y / 5, true);
  mouse(wxEVT_MOTION, size.x / 2, size.y / 5, true);
  mouse(wxEVT_LEFT_UP, size.x / 2, size.y / 5, false);
  EXPECT_EQ(currentFloorWalls(), 3);
}
