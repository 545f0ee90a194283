// The editing tools in the running application: a wall selected with the
// mouse in the plan, deleted with the Delete key and brought back by Undo,
// each step checked on what the user sees (status text, the plan's pixels).
#include <gtest/gtest.h>
#include <wx/menu.h>

#include "app/application.h"
#include "app/shell/refresh.h"
#include "app/desk.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/wall.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"

using namespace apptest;

namespace {

std::string text(int n) { return std::string(kvApplication::GetText(n).utf8_str()); }

// Fraction of the columns from x1 to x2 with a drawn pixel near row y.
double drawnAlong(const wxImage &image, int x1, int x2, int y) {
  int drawn = 0, total = 0;
  for (int x = x1; x <= x2; x++, total++)
    for (int dy = -3; dy <= 3; dy++)
      if (isDrawn(image, x, y + dy)) {
        drawn++;
        break;
      }
  return total ? double(drawn) / total : 0;
}

void click(int x, int y) {
  mouse(wxEVT_MOTION, x, y, false);
  mouse(wxEVT_LEFT_DOWN, x, y, true);
  mouse(wxEVT_LEFT_UP, x, y, false);
  pump(100);
}

TEST(EditingTools, SelectAWallDeleteItWithTheKeyAndUndo) {
  Document *d = vlVelor;
  ASSERT_TRUE(d);
  const wxSize size = floorCanvas()->GetClientSize();
  const int y = size.y / 2, x1 = size.x * 3 / 10, x2 = size.x * 7 / 10;
  const int before = currentFloorWalls();
  // The heliodon's dashed sun paths cross the middle of the view, over the
  // wall's edges: the north arrow in its corner leaves the wall uncovered.
  const int heliodon = vlDefaultHeliodon;
  vlDefaultHeliodon = 0;
  drawWall(x1, x2, y);
  ASSERT_EQ(currentFloorWalls(), before + 1);

  d->currentAction = 50;
  click((x1 + x2) / 2, y);
  EXPECT_EQ(statusText(1).rfind(text(63), 0), 0u) << statusText(1);  // "Selected objects: "
  Wall *wall = static_cast<Wall *>(d->currentFloor->walls->last->item);
  ASSERT_EQ(wall->selected, 1);

  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_DELETE;
  floorCanvas()->GetEventHandler()->ProcessEvent(key);
  pump(200);
  EXPECT_EQ(currentFloorWalls(), before);
  EXPECT_EQ(statusText(1), text(138) + " ");  // "Deletion is done"
  EXPECT_EQ(d->currentAction, 50);
  wxImage image = planImage();
  ASSERT_TRUE(image.IsOk());
  EXPECT_LT(drawnAlong(image, x1 + 10, x2 - 10, y), 0.05);

  wxCommandEvent undo(wxEVT_MENU, 3);
  desk()->GetEventHandler()->ProcessEvent(undo);
  pump(200);
  EXPECT_EQ(currentFloorWalls(), before + 1);
  EXPECT_EQ(statusText(1), text(139) + " ");  // "Deletion is undone"
  image = planImage();
  EXPECT_GT(drawnAlong(image, x1 + 10, x2 - 10, y), 0.9);
  vlDefaultHeliodon = heliodon;
}

}  // namespace
