// The dispatcher and the action table: every slot filled, the raw point of
// the actions above 55, press, drag and release bookkeeping, no picking while
// panning or zooming, and the views without un-projection.
#include "editing_fixture.h"

#include "model/wall.h"

namespace {

// No set-up of its own: the tests use the EditingTest document and bridge as they come.
class ActionTest : public EditingTest {};

TEST_F(ActionTest, TableHasAHandlerInEverySlotButTheFirst) {
  // Slot 0 stays null, so an action number of 0 has nothing to run; real actions start at 1.
  EXPECT_EQ(vlPerformAction[0], nullptr);
  for (int action = 1; action < vlActionCount; action++)
    EXPECT_NE(vlPerformAction[action], nullptr) << action;
  // A non-null check would also pass a table shifted by one slot, so five tools are pinned to
  // their numbers.
  EXPECT_EQ(vlPerformAction[30], vlWallTool);
  EXPECT_EQ(vlPerformAction[6], vlBeamTool);
  EXPECT_EQ(vlPerformAction[8], vlColumnTool);
  EXPECT_EQ(vlPerformAction[16], vlOpeningTool);
  EXPECT_EQ(vlPerformAction[23], vlSlabTool);
}

TEST_F(ActionTest, NoOpSlotsClearTheStatusInEveryPhase) {
  for (int action : {1, 11, 14, 18, 20, 27, 31, 32, 33, 34, 35, 56, 73, 74}) {
    doc()->currentAction = action;
    for (int phase : {vlPhaseHover, vlPhasePress, vlPhaseDrag, vlPhaseRelease}) {
      // Cleared before each event, so the last status can only come from this phase of this
      // action.
      bridge().statuses.clear();
      vlPointerEvent(10, 10, phase);
      // Stops the test here, because back() on an empty vector is undefined.
      ASSERT_FALSE(bridge().statuses.empty()) << action << " " << phase;
      EXPECT_EQ(bridge().statuses.back().text, 1091);
    }
  }
}

TEST_F(ActionTest, EveryActionNumberMayBeCurrent) {
  for (int action = 1; action < vlActionCount; action++) {
    doc()->currentAction = action;
    for (int phase : {vlPhaseHover, vlPhasePress, vlPhaseDrag, vlPhaseRelease})
      vlPointerEvent(100, 100, phase);
    // Whatever the handlers did to the number, expectSound below runs with the last action
    // current.
    doc()->currentAction = action;
  }
  expectSound();
  // Outside the table nothing runs.
  for (int action : {0, -1, vlActionCount, 1000}) {
    doc()->currentAction = action;
    EXPECT_EQ(vlPointerEvent(10, 10, vlPhasePress), 0);
  }
  doc()->currentAction = 30;
  // Action 30 has a handler, so only the unknown phase 7 can be the reason for the 0.
  EXPECT_EQ(vlPointerEvent(10, 10, 7), 0);
}

TEST_F(ActionTest, ActionsAboveFiftyFiveGetTheRawWindowPoint) {
  // Distinct non-zero values, so any write to either vector shows. An ordinary press would set the
  // start point and zero the drag.
  doc()->startPoint = Vector{1, 2, 3, 1};
  doc()->drag = Vector{4, 5, 6, 1};
  doc()->currentAction = 61;
  vlPointerEvent(123, 45, vlPhasePress);
  EXPECT_DOUBLE_EQ(doc()->pointer.x, 123);
  EXPECT_DOUBLE_EQ(doc()->pointer.y, 45);
  EXPECT_DOUBLE_EQ(doc()->pointer.z, 0);
  EXPECT_DOUBLE_EQ(doc()->pointer.w, 1);
  EXPECT_DOUBLE_EQ(doc()->startPoint.x, 1);  // untouched, even for a press
  EXPECT_DOUBLE_EQ(doc()->drag.x, 4);
}

TEST_F(ActionTest, PressDragReleaseRecordTheGesture) {
  doc()->currentAction = 50;  // selection: no tool built yet, the bookkeeping still runs
  press(2, 3);
  EXPECT_DOUBLE_EQ(doc()->startPoint.x, 2);
  EXPECT_DOUBLE_EQ(doc()->startPoint.y, 3);
  EXPECT_EQ(doc()->phase, vlPhasePress);
  drag(5, 7);
  // The drag is the current point minus the start: (5, 7) - (2, 3) = (3, 4).
  EXPECT_DOUBLE_EQ(doc()->drag.x, 3);
  EXPECT_DOUBLE_EQ(doc()->drag.y, 4);
  EXPECT_EQ(doc()->phase, vlPhaseDrag);
  release(5, 7);
  // A release does not stay the current phase; the document goes back to hover, ready for the next
  // gesture.
  EXPECT_EQ(doc()->phase, vlPhaseHover);
  // Compared as a difference, since the events before may have raised the counter too.
  int before = bridge().pointerInfoCalls;
  event(6, 6, vlPhaseHover);
  EXPECT_EQ(bridge().pointerInfoCalls, before + 1);
}

// A click without motion must not carry the previous gesture's vector.
TEST_F(ActionTest, PressZeroesTheDragVector) {
  doc()->currentAction = 50;
  press(1, 1);
  drag(4, 5);
  release(4, 5);
  // The first gesture left a drag of (3, 4). No drag event follows this press, so the old vector
  // would survive if nothing reset it.
  press(2, 2);
  release(2, 2);
  EXPECT_DOUBLE_EQ(doc()->drag.x, 0);
  EXPECT_DOUBLE_EQ(doc()->drag.y, 0);
  EXPECT_DOUBLE_EQ(doc()->drag.z, 0);
}

TEST_F(ActionTest, PanAndZoomUnprojectWithoutPicking) {
  draw(30, 1, 1, 5, 1);
  doc()->currentAction = 50;
  event(3, 1, vlPhaseHover);
  ObjectHeader *wall = doc()->picked;
  ASSERT_NE(wall, nullptr);
  for (int action : {51, 52, 53}) {
    doc()->currentAction = action;
    // Far from the wall, which runs from (1, 1) to (5, 1): a pick made here could not find it
    // again.
    event(20.04, 20.04, vlPhaseHover);
    EXPECT_EQ(doc()->picked, wall) << action;
    EXPECT_NEAR(doc()->pointer.x, 20.0, 0.051);  // un-projected, not snapped
  }
}

TEST_F(ActionTest, ViewsWithoutUnprojectionKeepThePointer) {
  doc()->currentAction = 50;
  event(2, 3, vlPhaseHover);
  // A copy by value, as the next event works on the same document field.
  Vector before = doc()->pointer;
  doc()->viewKind = 4;  // the 3-D view
  event(40, 50, vlPhaseHover);
  EXPECT_DOUBLE_EQ(doc()->pointer.x, before.x);
  EXPECT_DOUBLE_EQ(doc()->pointer.y, before.y);
}

TEST_F(ActionTest, PresentationPointGoesThroughTheInversePageMatrix) {
  doc()->currentAction = 50;
  doc()->viewKind = 0x200;
  vlPointerEvent(100, 200, vlPhaseHover);
  Vector expected{100, 200, 0, 1};
  // Transforms the vector in place, so expected starts as the raw window point and ends as the
  // page point.
  kwTransformVector(&expected, &doc()->viewTransforms[vlPresentationTransform][1]);
  EXPECT_NEAR(doc()->pointer.x, expected.x, 1e-9);
  EXPECT_NEAR(doc()->pointer.y, expected.y, 1e-9);
}

}  // namespace
