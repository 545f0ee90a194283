// The Gantt schedule page in the running application: its command shows the
// page, a fixture plan's bars are drawn dark at their days and rows, and
// dragging a bar's end with the expansion tool lengthens the task; undo
// gives the old end back.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <memory>

#include "app/bridge.h"
#include "app/desk.h"
#include "editing/transaction.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "pages/analysis_canvas.h"
#include "pages/planning/gantt_chart.h"
#include "pages/schedule_canvas.h"
#include "tests/app/app_test.h"

using namespace apptest;

static kvScheduleCanvas *page() {
  return static_cast<kvScheduleCanvas *>(desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::scheduleCanvas));
}

static Task *addTask(double start, double end, double row) {
  Document *d = vlVelor;
  Task *root = static_cast<Task *>(d->tasks->first->item);
  Task *t = vlNewTask();
  vlRegisterObject(t);
  t->parent = root;
  t->start = Vector{start, row, 0, 1};
  t->end = Vector{end, row, 0, 1};
  vlLinkTask(t);
  return t;
}

// The window point (y from the top) of a plane point under the page's view.
static wxPoint windowPoint(double x, double y) {
  kvGanttView view;
  view.transform = vlVelor->viewTransforms[vlScheduleTransform][0];
  const wxSize size = page()->GetClientSize();
  view.width = size.x, view.height = size.y;
  double wx = 0, wy = 0;
  view.Project(Vector{x, y, 0, 1}, &wx, &wy);
  return wxPoint((int)wx, size.y - (int)wy);
}

static int darkAlong(const wxImage &image, double from, double to, double row) {
  int dark = 0;
  for (double x = from + 0.25; x < to; x += 0.5) {
    const wxPoint p = windowPoint(x, row);
    dark += isDrawn(image, p.x, p.y);
  }
  return dark;
}

TEST(SchedulePage, ShowsTheBarsAndDraggingAnEndLengthensTheTaskUndoRestores) {
  Task *a = addTask(1, 4, -1);
  Task *b = addTask(5, 9, -2);
  kvRunCommand(1071);
  pump(300);
  ASSERT_TRUE(page()->IsShown());
  std::unique_ptr<wxImage> image(page()->Snapshot());
  ASSERT_TRUE(image && image->IsOk());
  EXPECT_EQ(darkAlong(*image, 1, 4, -1), 6) << "bar of the first task";
  EXPECT_EQ(darkAlong(*image, 5, 9, -2), 8) << "bar of the second task";
  EXPECT_EQ(darkAlong(*image, 5, 9, -1), 0) << "nothing beside the first bar's row";

  // The expansion tool drags the second task's end from day 9 to day 12.
  vlVelor->currentAction = 48;
  const wxPoint from = windowPoint(9, -2), to = windowPoint(12, -2);
  mouse(page(), wxEVT_MOTION, from.x, from.y, false);
  mouse(page(), wxEVT_LEFT_DOWN, from.x, from.y, true);
  mouse(page(), wxEVT_MOTION, (from.x + to.x) / 2, to.y, true);
  mouse(page(), wxEVT_MOTION, to.x, to.y, true);
  mouse(page(), wxEVT_LEFT_UP, to.x, to.y, false);
  pump(100);
  EXPECT_DOUBLE_EQ(b->end.x, 12);
  EXPECT_DOUBLE_EQ(b->start.x, 5);
  EXPECT_DOUBLE_EQ(a->end.x, 4);
  image.reset(page()->Snapshot());
  EXPECT_EQ(darkAlong(*image, 9, 12, -2), 6) << "the bar reaches its new end";

  vlUndo();
  pump(100);
  EXPECT_DOUBLE_EQ(b->end.x, 9);
  image.reset(page()->Snapshot());
  EXPECT_EQ(darkAlong(*image, 9.5, 12, -2), 0) << "the bar is back to its old end";
  vlVelor->currentAction = 50;
}
