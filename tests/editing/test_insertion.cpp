// The insertion tools driven through the pointer road: press, drag and
// release in the plan, the performers' texts, links and junctions, undo and
// redo, the refusals, and a gesture that undo and redo must not disturb.
#include "editing_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/task.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/opening.h"
#include "model/slab.h"
#include "model/wall.h"

namespace {

template <class T>
T *firstOf(const List *list) {
  return list && list->first ? static_cast<T *>(list->first->item) : nullptr;
}

class InsertionTest : public EditingTest {
 protected:
  // The element is in every membership list a Link puts it in.
  void expectLinked(ObjectHeader *e, List *floorList, bool linked) {
    EXPECT_EQ(contains(floorList, e), linked);
    EXPECT_EQ(contains(e->group->records, e), linked);
    EXPECT_EQ(contains(vlGetObjectTask(e)->elements, e), linked);
  }
};

TEST_F(InsertionTest, WallRoadLinksUndoesAndRedoes) {
  draw(30, 1, 1, 5, 1);
  ASSERT_EQ(floor()->walls->count, 1u);
  Wall *wall = firstOf<Wall>(floor()->walls);
  EXPECT_DOUBLE_EQ(wall->start.x, 1);
  EXPECT_DOUBLE_EQ(wall->end.x, 5);
  EXPECT_DOUBLE_EQ(wall->end.y, 1);
  expectLinked(wall, floor()->walls, true);
  EXPECT_TRUE(contains(wall->composite->users, wall));
  EXPECT_EQ(lastStatus(), 217);
  ASSERT_FALSE(bridge().refreshes.empty());
  EXPECT_EQ(bridge().refreshes.back().mask, 0x4707);
  EXPECT_EQ(bridge().refreshes.back().flags, 2);
  EXPECT_EQ(doc()->phase, vlPhaseHover);
  expectSound();

  EXPECT_EQ(vlUndo(), 1);
  EXPECT_EQ(lastStatus(), 218);
  expectLinked(wall, floor()->walls, false);
  EXPECT_FALSE(contains(wall->composite->users, wall));
  expectSound();

  EXPECT_EQ(vlRedo(), 1);
  EXPECT_EQ(lastStatus(), 217);
  expectLinked(wall, floor()->walls, true);
  EXPECT_DOUBLE_EQ(wall->end.x, 5);  // redone as it was at the release
  expectSound();
}

TEST_F(InsertionTest, WallsMeetingAtACornerShareAMitredJunction) {
  draw(30, 1, 1, 5, 1);
  draw(30, 5, 1, 5, 4);  // the press snaps onto the first wall's end
  ASSERT_EQ(floor()->walls->count, 2u);
  Wall *first = firstOf<Wall>(floor()->walls);
  Wall *second = static_cast<Wall *>(floor()->walls->last->item);
  ASSERT_EQ(floor()->junctions->count, 1u);
  EXPECT_NE(first->endJunction, nullptr);
  EXPECT_EQ(first->endJunction, second->startJunction);
  expectSound();

  vlUndo();
  EXPECT_EQ(floor()->junctions->count, 0u);
  EXPECT_EQ(first->endJunction, nullptr);
  expectSound();
  vlRedo();
  EXPECT_EQ(floor()->junctions->count, 1u);
  EXPECT_EQ(first->endJunction, second->startJunction);
  expectSound();
}

// One row per two-point or point tool: the list it fills, its texts.
struct ToolCase {
  const char *name;
  int action;
  List *Floor::*kind;
  int done, undone, same;  // same: text of a press and release at one point
  bool keptAtOnePoint;     // what a press and release at one point make stays
};

class ToolRoadTest : public InsertionTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ToolRoadTest, InsertsUndoesAndRedoes) {
  const ToolCase &c = GetParam();
  draw(c.action, 2, 2, 6, 4);
  List *list = floor()->*c.kind;
  ASSERT_EQ(list->count, 1u);
  ObjectHeader *e = firstOf<ObjectHeader>(list);
  EXPECT_EQ(lastStatus(), c.done);
  expectSound();
  vlUndo();
  EXPECT_EQ(lastStatus(), c.undone);
  EXPECT_EQ(list->count, 0u);
  EXPECT_FALSE(contains(e->group->records, e));
  expectSound();
  vlRedo();
  EXPECT_EQ(lastStatus(), c.done);
  EXPECT_EQ(list->count, 1u);
  expectSound();
}

// A zero-length member or a post stays, with its warning; a slab whose two
// corners are at one place is withdrawn (the slab tool's table below).
TEST_P(ToolRoadTest, PressAndReleaseAtOnePointLeavesADegenerateElementOrNone) {
  const ToolCase &c = GetParam();
  draw(c.action, 2, 2, 2, 2);
  EXPECT_EQ(lastStatus(), c.same);
  EXPECT_EQ((floor()->*c.kind)->count, c.keptAtOnePoint ? 1u : 0u);
  EXPECT_EQ(vlUndo(), c.keptAtOnePoint ? 1 : 0);
  EXPECT_EQ((floor()->*c.kind)->count, 0u);
  expectSound();
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolRoadTest,
    ::testing::Values(ToolCase{"wall", 30, &Floor::walls, 217, 218, 219, true},
                      ToolCase{"beam", 6, &Floor::beams, 260, 261, 262, true},
                      ToolCase{"post", 8, &Floor::columns, 272, 273, 272, true},
                      ToolCase{"slab", 23, &Floor::slabs, 308, 309, 1200, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InsertionTest, ToolsRefuseOutsideThePlanAndWhileConnected) {
  struct Refusal {
    int action, failure;
  } refusals[] = {{30, 220}, {6, 263}, {8, 274}, {23, 310}};
  for (const Refusal &r : refusals) {
    doc()->viewKind = 2;  // elevation view
    doc()->currentAction = r.action;
    press(2, 2);
    EXPECT_EQ(lastStatus(), r.failure) << r.action;
    release(2, 2);
    doc()->viewKind = 1;
  }
  doc()->connected = 1;
  for (const Refusal &r : refusals) {
    if (r.action == 8) continue;  // a post is refused at its release
    doc()->currentAction = r.action;
    press(2, 2);
    EXPECT_EQ(lastStatus(), r.failure) << r.action;
    release(2, 2);
  }
  draw(8, 3, 3, 3, 3);  // a post copied while connected is never committed
  EXPECT_EQ(doc()->transactions->count, 0u);
  for (auto kind : {&Floor::walls, &Floor::beams, &Floor::columns, &Floor::slabs})
    EXPECT_EQ((floor()->*kind)->count, 0u);
  expectSound();
}

TEST_F(InsertionTest, SlabStartsAsATwoPointOutlineFollowingThePointer) {
  draw(23, 1, 1, 4, 3);
  Slab *slab = firstOf<Slab>(floor()->slabs);
  ASSERT_NE(slab, nullptr);
  ASSERT_EQ(slab->region->polylines->count, 1u);
  Polyline *outline = firstOf<Polyline>(slab->region->polylines);
  EXPECT_EQ(outline->open, 0);
  ASSERT_EQ(outline->coordinates->count, 2u);
  Coordinate *moving = static_cast<Coordinate *>(outline->coordinates->last->item);
  EXPECT_DOUBLE_EQ(moving->position.x, 4);
  EXPECT_DOUBLE_EQ(moving->position.y, 3);
  EXPECT_TRUE(contains(slab->composite->users, slab));
}

// A slab tool gesture that leaves its two corners at one place, as the file
// keeps points (in single precision), is withdrawn: an open of the saved file
// would merge them. No slab, nothing to undo, the status says why. What the
// tool keeps is exactly what a save and an open give back.
TEST_F(InsertionTest, SlabGesturesKeepOnlyWhatASaveAndOpenGiveBack) {
  struct Case {
    const char *name;
    double left, bottom, zoom;  // the plan view's lower left corner; 1: a pixel is 0.1 m
    bool snap;                  // to the 0.5 m grid
    std::vector<std::pair<int, int>> pixels;  // press, drags, release at the last
    bool refused;
  } cases[] = {
      {"click", 0, 0, 1, true, {{20, 20}}, true},
      {"drag back to the press point", 0, 0, 1, true, {{20, 20}, {50, 40}, {20, 20}}, true},
      {"drag shorter than the grid, snapped back to the press point", 0, 0, 1, true, {{20, 20}, {21, 20}}, true},
      {"drag apart in memory, one point in the file", 20, 20, 1e6, false, {{86, 100}, {104, 100}}, true},
      {"drag along a grid line", 0, 0, 1, true, {{20, 20}, {60, 20}}, false},
      {"short drag to the next grid point", 0, 0, 1, true, {{20, 20}, {25, 20}}, false},
      {"diagonal drag", 0, 0, 1, true, {{10, 10}, {43, 37}}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(vlInitDocument(), 1);
    doc()->viewKind = 1;
    bridge().setOrtho(c.left, c.left + 80 / c.zoom, c.bottom, c.bottom + 60 / c.zoom);
    kwScaleMatrix(&doc()->viewTransforms[vlPlanTransform][0], c.zoom, c.zoom, c.zoom);  // the pick tolerance's scale
    if (!c.snap) doc()->snapStep = Vector{0, 0, 0, 1};
    bridge().statuses.clear();
    doc()->currentAction = 23;
    const auto [x0, y0] = c.pixels.front();
    vlPointerEvent(x0, y0, vlPhaseHover);
    vlPointerEvent(x0, y0, vlPhasePress);
    for (const auto &[x, y] : c.pixels) vlPointerEvent(x, y, vlPhaseDrag);
    vlPointerEvent(c.pixels.back().first, c.pixels.back().second, vlPhaseRelease);
    expectSound();
    EXPECT_EQ(floor()->slabs->count, c.refused ? 0u : 1u);
    EXPECT_EQ(doc()->transactions->count, c.refused ? 0u : 1u) << "a refused slab leaves nothing to undo";
    EXPECT_EQ(lastStatus(), c.refused ? 1200 : 308);
    EXPECT_EQ(doc()->currentAction, 23);

    const std::string inMemory = slabOutlines(floor());
    EXPECT_EQ(slabOutlinesFromTheFile(), inMemory);
  }
}

// A press whose release never came leaves its slab in the model, unless its
// two corners are at one place: it is withdrawn at the next press.
TEST_F(InsertionTest, SlabLeftByALostReleaseStaysOnlyWithItsCornersApart) {
  for (bool apart : {false, true}) {
    SCOPED_TRACE(apart ? "corners apart" : "corners at one place");
    ASSERT_EQ(vlInitDocument(), 1);
    doc()->viewKind = 1;
    doc()->currentAction = 23;
    event(2, 2, vlPhaseHover);
    press(2, 2);
    if (apart) drag(4, 2);
    press(10, 10);  // the release was lost
    drag(12, 12);
    release(12, 12);
    expectSound();
    EXPECT_EQ(floor()->slabs->count, apart ? 2u : 1u);
    EXPECT_EQ(doc()->transactions->count, apart ? 2u : 1u);
    const std::string inMemory = slabOutlines(floor());
    EXPECT_EQ(slabOutlinesFromTheFile(), inMemory);
  }
}

TEST_F(InsertionTest, HoveringAnEdgeOfAOneOutlineSlabHandsOverToTheVertexTool) {
  draw(23, 1, 1, 4, 1);
  doc()->currentAction = 23;
  event(2.5, 1, vlPhaseHover);  // on the outline's edge
  EXPECT_EQ(doc()->currentAction, 28);
  EXPECT_EQ(doc()->returnAction, 23);
}

TEST_F(InsertionTest, OpeningGoesIntoThePointedWallAndSwapsItsSides) {
  draw(30, 1, 1, 9, 1);
  Wall *wall = firstOf<Wall>(floor()->walls);
  doc()->currentAction = 16;
  press(5, 1);
  drag(3, 1);  // back past the press point
  release(3, 1);
  ASSERT_EQ(wall->openings->count, 1u);
  Opening *opening = firstOf<Opening>(wall->openings);
  EXPECT_EQ(opening->wall, wall);
  EXPECT_NEAR(opening->start, 2, 1e-9);
  EXPECT_NEAR(opening->end, 4, 1e-9);
  EXPECT_EQ(lastStatus(), 229);
  EXPECT_TRUE(contains(opening->group->records, opening));
  expectSound();

  // Pointing at the opening counts as pointing at its wall.
  draw(16, 3, 1, 3.5, 1);
  EXPECT_EQ(wall->openings->count, 2u);

  vlUndo();
  vlUndo();
  EXPECT_EQ(wall->openings->count, 0u);
  EXPECT_EQ(lastStatus(), 230);
  expectSound();
  vlRedo();
  EXPECT_EQ(wall->openings->count, 1u);
  expectSound();
}

// A press on the wall's body away from its axis (farther than the pick
// tolerance, nearer to a grid point beside the wall) still puts the opening
// into that wall, measured at the foot on the axis; a press beside the body
// is refused as before.
TEST_F(InsertionTest, OpeningPressOnTheWallsBodyPicksTheWall) {
  draw(30, 1, 1, 9, 1);
  Wall *wall = firstOf<Wall>(floor()->walls);
  ASSERT_NE(wall, nullptr);
  // A wall 0.8 m thick, centred on its axis.
  const double y = wall->start.y;
  const Vector corners[4] = {{1, y - 0.4, 0, 1}, {9, y - 0.4, 0, 1}, {9, y + 0.4, 0, 1}, {1, y + 0.4, 0, 1}};
  for (int i = 0; i < 4; i++) wall->corners[i] = corners[i];
  doc()->currentAction = 16;
  press(4.2, 1.3);  // the grid would take this to (4, 1.5), off the wall
  drag(6.2, 0.7);
  release(6.2, 0.7);
  ASSERT_EQ(wall->openings->count, 1u) << lastStatus();
  Opening *opening = firstOf<Opening>(wall->openings);
  EXPECT_NEAR(opening->start, 3.2, 1e-9);
  EXPECT_NEAR(opening->end, 5.2, 1e-9);
  EXPECT_EQ(lastStatus(), 229);
  expectSound();

  draw(16, 4, 1.7, 5, 1.7);  // beside the body
  EXPECT_EQ(wall->openings->count, 1u);
  std::vector<int> texts = bridge().statusTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), 233), texts.end());
}

TEST_F(InsertionTest, OpeningIsRefusedOffAnyWallAndStaysPutOffItsWall) {
  draw(16, 20, 20, 22, 20);
  EXPECT_EQ(doc()->transactions->count, 0u);
  std::vector<int> texts = bridge().statusTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), 233), texts.end());

  draw(30, 1, 1, 9, 1);
  Wall *wall = firstOf<Wall>(floor()->walls);
  doc()->currentAction = 16;
  press(5, 1);
  drag(6, 1);
  drag(6, 7);  // off the wall: the opening keeps its last shape
  EXPECT_EQ(lastStatus(), 231);
  release(6, 7);
  Opening *opening = firstOf<Opening>(wall->openings);
  EXPECT_NEAR(opening->start, 4, 1e-9);
  EXPECT_NEAR(opening->end, 5, 1e-9);
}

// Undo and redo arriving from an accelerator between press and release are
// refused: the element being drawn stays in the model and in the tool's hands.
TEST_F(InsertionTest, UndoAndRedoAreRefusedDuringAGesture) {
  draw(30, 1, 1, 3, 1);
  doc()->currentAction = 30;
  press(1, 5);
  drag(4, 5);
  size_t transactions = doc()->transactions->count;
  EXPECT_EQ(vlUndo(), 0);
  EXPECT_EQ(vlRedo(), 0);
  EXPECT_EQ(doc()->transactions->count, transactions);
  drag(6, 5);
  release(6, 5);
  EXPECT_EQ(floor()->walls->count, 2u);
  Wall *drawn = static_cast<Wall *>(floor()->walls->last->item);
  EXPECT_DOUBLE_EQ(drawn->end.x, 6);
  expectSound();
  EXPECT_EQ(vlUndo(), 1);  // after the release they work again
  EXPECT_EQ(floor()->walls->count, 1u);
  expectSound();
}

// A release that never came: the next press starts a new element and the
// earlier one stays in the model.
TEST_F(InsertionTest, LostReleaseKeepsTheEarlierElement) {
  doc()->currentAction = 30;
  press(1, 1);
  drag(3, 1);
  press(1, 4);
  drag(3, 4);
  release(3, 4);
  EXPECT_EQ(floor()->walls->count, 2u);
  expectSound();
  doc()->currentAction = 8;
  press(5, 5);
  press(6, 6);  // the first post was never committed: it is let go
  release(6, 6);
  EXPECT_EQ(floor()->columns->count, 1u);
  expectSound();
}

// Every allocation the wall tool makes at a press (the copy, the transaction,
// the history node) fails in turn: the press either makes a whole wall or
// reports 220 and leaves nothing behind, and the document stays sound.
TEST_F(InsertionTest, WallPressSurvivesEachFailedAllocation) {
  uint64_t before = mmAllocationCount();
  vlFreeWall(vlCopyWall(doc()->prototypes.wall));
  const uint32_t toolAllocations = static_cast<uint32_t>(mmAllocationCount() - before) + 4;
  for (uint32_t n = 1; n <= toolAllocations; n++) {
    size_t walls = floor()->walls->count, transactions = doc()->transactions->count;
    doc()->currentAction = 50;  // a slot that does nothing yet: only the pick runs
    press(2 * n, 2);
    doc()->currentAction = 30;
    bridge().statuses.clear();
    // The press point was picked already; only the tool's own work can fail.
    mmFailAllocation(n);
    doc()->phase = vlPhasePress;
    vlWallTool();
    mmFailAllocation(0);
    release(2 * n, 2);
    EXPECT_EQ(vlCheckDocument(), 1) << n << ": " << vlDocumentFault();
    EXPECT_EQ(bridge().statusTexts().front(), 220) << n;
    EXPECT_EQ(doc()->transactions->count, transactions) << n;
    EXPECT_EQ(floor()->walls->count, walls) << n;
  }
  draw(30, 1, 1, 3, 1);  // and the next press works
  EXPECT_EQ(floor()->walls->count, 1u);
}

}  // namespace
