// Start-up with a start-up file that cannot be read (missing or corrupt): the
// status bar says so and the document is a usable empty one.
#include <gtest/gtest.h>

#include "app/application.h"
#include "model/document.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"

using namespace apptest;

TEST(StartupFailure, ClearMessageAndUsableDocument) {
  const std::string alert(kvApplication::GetText(17).utf8_str());  // "Alert! Unable to read ..."
  EXPECT_EQ(statusText(1), alert + " ");
  ASSERT_NE(vlVelor, nullptr);
  ASSERT_NE(vlVelor->currentFloor, nullptr);
  const int before = currentFloorWalls();
  wxSize size = floorCanvas()->GetClientSize();
  vlVelor->currentAction = 30;
  mouse(wxEVT_LEFT_DOWN, size.x / 3, size.y / 2, true);
  mouse(wxEVT_MOTION, size.x * 2 / 3, size.y / 2, true);
  mouse(wxEVT_LEFT_UP, size.x * 2 / 3, size.y / 2, false);
  EXPECT_EQ(currentFloorWalls(), before + 1);
}
