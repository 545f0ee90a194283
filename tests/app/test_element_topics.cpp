// Element topics of the property grid in the running application: a slab's
// height, a text's tag and a task's completion typed into the real grid for
// the selected element, each change seen in the document and undone with
// the accelerator.
#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

#include <string>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/object.h"
#include "model/slab.h"
#include "model/text.h"
#include "panels/parameter_page.h"
#include "tests/app/app_test.h"
#include "tests/shell/task_plan.h"
#include "views/floor_canvas.h"

using namespace apptest;

namespace {

wxGrid *grid() { return desk()->GetParameterPage()->GetGrid(); }
// Column 1 holds the values; the text is copied out as UTF-8, so it can be compared with plain
// literals.
std::string cell(int row) { return std::string(grid()->GetCellValue(row, 1).utf8_str()); }

void typeIntoCell(int row, const char *text) { typeIntoParameterCell(row, text); }

// Undo by the accelerator of the Arabic set, Ctrl+Y, from the plan.
void undoByKey() {
  // The key goes to whichever window has the focus, so the canvas takes it from the grid first and
  // the pump lets that change settle.
  floorCanvas()->SetFocus();
  pump(50);
  wxUIActionSimulator sim;
  sim.Char('Y', wxMOD_CONTROL);
}

// Picks the tool by its command, then presses at the first point, moves through the midpoint and
// releases at the second, in canvas pixels. Equal points make it a plain click.
void gesture(int action, int x1, int y1, int x2, int y2) {
  desk()->ProcessCommand(action);
  mouse(wxEVT_MOTION, x1, y1, false);
  mouse(wxEVT_LEFT_DOWN, x1, y1, true);
  mouse(wxEVT_MOTION, (x1 + x2) / 2, (y1 + y2) / 2, true);
  mouse(wxEVT_MOTION, x2, y2, true);
  mouse(wxEVT_LEFT_UP, x2, y2, false);
  pump(50);
}

}  // namespace

TEST(ElementTopics, SlabHeightTypedAndUndone) {
  desk()->Raise();
  pump(100);
  const wxSize size = floorCanvas()->GetClientSize();
  // Multiplying before dividing keeps the integer fractions: a canvas 1000 wide is dragged from x
  // = 300 to 600, through 450.
  gesture(23, size.x * 3 / 10, size.y / 3, size.x * 6 / 10, size.y / 2);
  ASSERT_GT(vlVelor->currentFloor->slabs->count, 0u);
  Slab *slab = static_cast<Slab *>(vlVelor->currentFloor->slabs->last->item);
  const double old = slab->height;
  showSelected(slab);
  ASSERT_EQ(vlVelor->parameterTopic, 23);
  typeIntoCell(4, "0.75");
  // 0.75 has an exact binary form, so comparing doubles with == is sound here.
  ASSERT_TRUE(pumpUntil([&] { return slab->height == 0.75; }, 2000)) << cell(4);
  ASSERT_TRUE(pumpUntil([] { return cell(4) == "0.75"; }, 2000)) << cell(4);
  undoByKey();
  ASSERT_TRUE(pumpUntil([&] { return slab->height == old; }, 2000)) << statusText(1);
  vlUnselectAll();
}

TEST(ElementTopics, TextTagTypedAndUndone) {
  const wxSize size = floorCanvas()->GetClientSize();
  gesture(26, size.x / 2, size.y * 2 / 3, size.x / 2, size.y * 2 / 3);
  ASSERT_GT(vlVelor->currentFloor->texts->count, 0u);
  Text *text = static_cast<Text *>(vlVelor->currentFloor->texts->last->item);
  // A copy, not the pointer, so the old tag survives the edit.
  const std::string old = text->string;
  showSelected(text);
  ASSERT_EQ(vlVelor->parameterTopic, 26);
  typeIntoCell(5, "Entrance");
  ASSERT_TRUE(pumpUntil([&] { return std::string(text->string) == "Entrance"; }, 2000)) << cell(5);
  ASSERT_TRUE(pumpUntil([] { return cell(5) == "Entrance"; }, 2000)) << cell(5);
  undoByKey();
  ASSERT_TRUE(pumpUntil([&] { return std::string(text->string) == old; }, 2000)) << statusText(1);
  vlUnselectAll();
}

TEST(ElementTopics, TaskCompletionTypedAndUndone) {
  Task *root = static_cast<Task *>(vlVelor->tasks->first->item);
  Task *task = kvPlanTask(root, 0, 5);
  ASSERT_NE(task, nullptr);
  showSelected(task);
  ASSERT_EQ(vlVelor->parameterTopic, 25);
  // The row count follows the task's attributes: with two of them, 21 + 1 + 2 = 24 rows.
  ASSERT_EQ(grid()->GetNumberRows(), 21 + 1 + (int)task->attributes->count);
  typeIntoCell(4, "60");
  ASSERT_TRUE(pumpUntil([&] { return task->completion == 60; }, 2000)) << cell(4);
  // Out of its bounds: refused, nothing changes.
  typeIntoCell(4, "150");
  // A fixed wait, because completion is already 60 and a wait for that value would end before the
  // entry was handled.
  pump(200);
  EXPECT_EQ(task->completion, 60);
  // One undo must lead from 60 straight to 0, which also shows that the refused 150 left no undo
  // step of its own.
  undoByKey();
  ASSERT_TRUE(pumpUntil([&] { return task->completion == 0; }, 2000)) << statusText(1);
  vlUnselectAll();
}
