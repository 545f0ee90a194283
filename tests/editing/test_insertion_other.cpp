// The insertion tools of the other elements, the vertex, boolean, geometral
// and origin tools, and the pickers of the elevation, schedule, criteria and
// presentation views, driven through the pointer road of their view kinds:
// element in its lists with its texts, undo back to the document as it was,
// redo.
#include "editing_fixture.h"

#include "editing/geometral.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/dependency.h"
#include "model/task.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/camera.h"
#include "model/composite.h"
#include "model/dimension.h"
#include "model/elevation.h"
#include "model/group.h"
#include "model/light.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/user.h"
#include "model/view.h"

namespace {

bool shown(int text) {
  const auto texts = bridge().statusTexts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class OtherToolTest : public EditingTest {
 protected:
  // Model z on the window's y (and model y on depth), as an elevation canvas does.
  void elevationView() {
    doc()->viewKind = 2;
    double *m = bridge().modelview;
    std::fill(m, m + 16, 0.0);
    m[0] = 1;
    m[2 * 4 + 1] = 1;
    m[1 * 4 + 2] = 1;
    m[15] = 1;
  }
};

struct PlanCase {
  const char *name;
  int action;
  std::function<List *(Document *)> list;
  int done, undone, mask, flags;
};

class PlanToolTest : public OtherToolTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanToolTest, InsertsUndoesAndRedoes) {
  const PlanCase &c = GetParam();
  List *list = c.list(doc());
  const uint32_t before = list->count;
  draw(c.action, 10, 10, 14, 12);
  ASSERT_EQ(list->count, before + 1);
  ObjectHeader *e = vlHeader(list->last->item);
  EXPECT_TRUE(contains(e->group->records, e));
  EXPECT_TRUE(shown(c.done));
  bool refreshed = false;
  for (const BridgeRefresh &r : bridge().refreshes) refreshed |= r.mask == c.mask && r.flags == c.flags;
  EXPECT_TRUE(refreshed);
  expectSound();
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(lastStatus(), c.undone);
  EXPECT_EQ(list->count, before);
  EXPECT_FALSE(contains(e->group->records, e));
  expectSound();
  ASSERT_EQ(vlRedo(), 1);
  EXPECT_EQ(list->count, before + 1);
  expectSound();
}

INSTANTIATE_TEST_SUITE_P(
    EveryPlanTool, PlanToolTest,
    ::testing::Values(PlanCase{"Lamp", 15, [](Document *d) { return d->lights; }, 400, 401, 0x5, 1},
                      PlanCase{"Sign", 22, [](Document *d) { return d->currentFloor->signs; }, 297, 298, 0x4307, 2},
                      PlanCase{"Text", 26, [](Document *d) { return d->currentFloor->texts; }, 368, 369, 0x201, 1},
                      PlanCase{"Dimension", 10, [](Document *d) { return d->currentFloor->dimensions; }, 287, 288,
                               0x201, 1},
                      PlanCase{"Elevation", 12, [](Document *d) { return d->elevations; }, 432, 433, 0x1, 1},
                      PlanCase{"Camera", 7, [](Document *d) { return d->cameras; }, 409, 410, 0x1, 1},
                      PlanCase{"Path", 19, [](Document *d) { return d->currentFloor->paths; }, 210, 211, 0x201, 1}),
    [](const ::testing::TestParamInfo<PlanCase> &info) { return info.param.name; });

TEST_F(OtherToolTest, TwoPointToolsFollowThePointerAndWarnWhenDegenerate) {
  draw(10, 10, 10, 14, 10);
  Dimension *m = static_cast<Dimension *>(floor()->dimensions->last->item);
  EXPECT_DOUBLE_EQ(m->end.x, 14);
  EXPECT_EQ(lastStatus(), 287);
  draw(10, 20, 20, 20, 20);
  EXPECT_EQ(lastStatus(), 289);
  draw(26, 30, 30, 33, 31);
  Text *t = static_cast<Text *>(floor()->texts->last->item);
  EXPECT_DOUBLE_EQ(t->position.x, 33);  // the text moves with the pointer
  draw(15, 5, 5, 8, 8);
  Light *l = static_cast<Light *>(doc()->lights->last->item);
  EXPECT_DOUBLE_EQ(l->position.x, 5);  // the lamp keeps its press point
  draw(12, 1, 1, 1, 1);
  EXPECT_EQ(lastStatus(), 434);
  draw(7, 40, 40, 43, 44);
  Camera *c = static_cast<Camera *>(doc()->cameras->last->item);
  EXPECT_DOUBLE_EQ(c->target.x, 43);
  EXPECT_EQ(lastStatus(), 409);
  expectSound();
}

TEST_F(OtherToolTest, InsertedElevationIsNotMadeCurrentAndUndoRestoresTheCurrentOne) {
  Elevation *current = doc()->currentElevation;
  draw(12, 10, 10, 20, 10);
  Elevation *added = static_cast<Elevation *>(doc()->elevations->last->item);
  EXPECT_EQ(doc()->currentElevation, current);
  vlSetCurrentElevation(added);
  vlUndo();
  EXPECT_EQ(doc()->currentElevation, current);
  expectSound();
}

TEST_F(OtherToolTest, FloorToolInsertsAtTheLevelPointedInTheElevation) {
  elevationView();
  Floor *ground = floor();
  doc()->currentAction = 13;
  vlPointerEvent(100, 30, vlPhasePress);
  vlPointerEvent(100, 60, vlPhaseDrag);
  vlPointerEvent(100, 60, vlPhaseRelease);
  ASSERT_EQ(doc()->floors->count, 2u);
  Floor *added = static_cast<Floor *>(doc()->floors->last->item);
  EXPECT_DOUBLE_EQ(added->level, 6);
  EXPECT_EQ(doc()->currentFloor, ground);
  EXPECT_TRUE(shown(421));
  expectSound();
  vlSetCurrentFloor(added);
  vlUndo();
  EXPECT_EQ(doc()->floors->count, 1u);
  EXPECT_EQ(doc()->currentFloor, ground);
  EXPECT_EQ(lastStatus(), 422);
  expectSound();
  // Pointed near the ground floor's level, the pick snaps the press onto it.
  vlRedo();
  doc()->viewKind = 2;
  doc()->currentAction = 50;
  vlPointerEvent(100, 60, vlPhaseHover);
  EXPECT_EQ(doc()->picked, added);
  EXPECT_EQ(doc()->hitKind, 2);
}

TEST_F(OtherToolTest, TasksAndDependenciesInTheSchedule) {
  doc()->viewKind = 0x10;
  const uint32_t before = doc()->tasks->count;
  draw(25, 2, 3, 7, 3);
  draw(25, 9, 5, 12, 5);
  draw(25, 15, 7, 13, 7);  // dragged to the left of its press: the end stays at the start
  ASSERT_EQ(doc()->tasks->count, before + 3);
  EXPECT_EQ(lastStatus(), 336);
  Task *a = nullptr, *b = nullptr;
  for (ListNode *n = doc()->tasks->first; n; n = n->next) {
    Task *t = static_cast<Task *>(n->item);
    if (t->start.x == 2 && t->start.y == 3) a = t;
    if (t->start.x == 9 && t->start.y == 5) b = t;
  }
  ASSERT_TRUE(a && b);
  EXPECT_DOUBLE_EQ(a->end.x, 7);
  expectSound();

  // Pressed near the end of a, released near the start of b: finish to start.
  draw(9, 7, 3, 9, 5);
  ASSERT_EQ(doc()->dependencies->count, 1u);
  Dependency *link = static_cast<Dependency *>(doc()->dependencies->first->item);
  EXPECT_EQ(link->predecessor, a);
  EXPECT_EQ(link->successor, b);
  EXPECT_EQ(link->kind, 2);
  EXPECT_TRUE(shown(358));
  expectSound();
  // Released over the first task again: nothing is made.
  draw(9, 2, 3, 6, 3);
  EXPECT_EQ(doc()->dependencies->count, 1u);
  EXPECT_TRUE(shown(363));
  vlUndo();
  EXPECT_EQ(doc()->dependencies->count, 0u);
  expectSound();
}

TEST_F(OtherToolTest, PickersOfTheScheduleAndTheElevation) {
  // Schedule: the end of a task's bar within the tolerance is taken as a
  // vertex of that task even though the bar is nearer; away from everything
  // the pointer is rounded to the sheet step.
  doc()->viewKind = 0x10;
  kwIdentityMatrix(&doc()->viewTransforms[vlScheduleTransform][0]);
  doc()->pickTolerance = 0.5;
  draw(25, 2, 3, 7, 3);
  Task *task = static_cast<Task *>(doc()->tasks->last->item);
  doc()->currentAction = 50;
  event(6.7, 3.1, vlPhaseHover);
  EXPECT_EQ(doc()->picked, task);
  EXPECT_EQ(doc()->hitKind, 0);
  EXPECT_EQ(doc()->hitIndex, 1);
  EXPECT_DOUBLE_EQ(doc()->pointer.x, 7);
  event(20.4, 10.6, vlPhaseHover);
  EXPECT_EQ(doc()->picked, nullptr);
  EXPECT_DOUBLE_EQ(doc()->pointer.x, 20);
  EXPECT_DOUBLE_EQ(doc()->pointer.y, 11);

  // Elevation: far from every level all three coordinates snap; with a z
  // step of 0 the height is left as it is.
  elevationView();
  kwIdentityMatrix(&doc()->viewTransforms[vlElevationTransform][0]);
  doc()->pickTolerance = 0.01;
  event(1.26, 4.74, vlPhaseHover);  // model x 1.26, z 4.74
  EXPECT_EQ(doc()->hitKind, 5);
  EXPECT_DOUBLE_EQ(doc()->pointer.x, 1.5);
  EXPECT_DOUBLE_EQ(doc()->pointer.z, 4.5);
  doc()->snapStep.z = 0;
  event(1.26, 4.74, vlPhaseHover);
  EXPECT_NEAR(doc()->pointer.z, 4.7, 1e-9);
}

TEST_F(OtherToolTest, SpaceInTheCriteriaChartCarriesARelationPerSpace) {
  doc()->viewKind = 0x800000;
  const uint32_t before = doc()->spaces->count;
  draw(24, 1, 1, 1, 1);
  ASSERT_EQ(doc()->spaces->count, before + 1);
  Space *s = static_cast<Space *>(doc()->spaces->last->item);
  EXPECT_EQ(s->relations->count, before);
  expectSound();
  vlUndo();
  EXPECT_EQ(doc()->spaces->count, before);
  expectSound();
  // The label box of the first space picks it.
  doc()->currentAction = 50;
  event(1, vlDefaultSpaceLabelWidth / 2, vlPhaseHover);
  EXPECT_EQ(doc()->picked, doc()->spaces->first->item);
  EXPECT_EQ(doc()->hitKind, 1);
}

TEST_F(OtherToolTest, ViewOnThePresentationPageKeepsThePlanProportions) {
  doc()->viewKind = 0x200;
  kwIdentityMatrix(&doc()->viewTransforms[vlPresentationTransform][0]);
  kwIdentityMatrix(&doc()->viewTransforms[vlPresentationTransform][1]);
  doc()->currentAction = 29;
  vlPointerEvent(100, 100, vlPhasePress);
  vlPointerEvent(300, 400, vlPhaseDrag);
  vlPointerEvent(300, 400, vlPhaseRelease);
  ASSERT_EQ(doc()->views->count, 1u);
  View *v = static_cast<View *>(doc()->views->first->item);
  Coordinate *top = static_cast<Coordinate *>(v->rectangle->coordinates->first->item);
  EXPECT_DOUBLE_EQ(top->position.y, 100 + 200 * 600.0 / 800);
  EXPECT_EQ(lastStatus(), 440);
  expectSound();
  // A view of no size is not made.
  vlPointerEvent(500, 500, vlPhasePress);
  vlPointerEvent(500, 500, vlPhaseRelease);
  EXPECT_EQ(doc()->views->count, 1u);
  EXPECT_TRUE(shown(442));
  // The page picker finds the view and its corner.
  doc()->currentAction = 50;
  vlPointerEvent(200, 200, vlPhaseHover);
  EXPECT_EQ(doc()->picked, v);
  EXPECT_EQ(doc()->hitKind, 1);
}

TEST_F(OtherToolTest, RasterKeepsTheImageProportionsAndOneOfNoSizeIsTakenOut) {
  Raster *prototype = doc()->prototypes.raster;
  // A 200 x 100 image, as the raster command loads it.
  mmRelease(prototype->pixels);
  mmRelease(prototype->alpha);
  prototype->width = 200;
  prototype->height = 100;
  prototype->pixels = static_cast<unsigned char *>(mmAllocate(200 * 100 * 3));
  prototype->alpha = static_cast<unsigned char *>(mmAllocate(200 * 100));
  draw(21, 10, 10, 20, 30);  // dragged up and right: the height follows the width
  ASSERT_EQ(floor()->rasters->count, 1u);
  Raster *r = static_cast<Raster *>(floor()->rasters->first->item);
  const Vector &topLeft = static_cast<Coordinate *>(r->rectangle->coordinates->first->item)->position;
  EXPECT_DOUBLE_EQ(topLeft.x, 10);
  EXPECT_DOUBLE_EQ(topLeft.y, 15);
  EXPECT_TRUE(shown(380));
  expectSound();
  // An anchor goes onto the raster under the pointer.
  draw(5, 12, 12, 12, 12);
  ASSERT_EQ(r->anchors->count, 1u);
  EXPECT_EQ(lastStatus(), 388);
  expectSound();
  vlUndo();
  EXPECT_EQ(r->anchors->count, 0u);
  EXPECT_EQ(lastStatus(), 389);
  draw(5, 50, 50, 50, 50);  // no raster there
  EXPECT_EQ(lastStatus(), 390);
  vlRedo();
  const size_t history = doc()->transactions->count;
  draw(21, 40, 40, 40, 40);
  EXPECT_EQ(lastStatus(), 382);
  EXPECT_EQ(floor()->rasters->count, 1u);
  EXPECT_EQ(doc()->transactions->count, history);
  expectSound();
}

TEST_F(OtherToolTest, UndoingTheFirstOptimisationRestoresNoGenerations) {
  List *before = doc()->generations;
  ASSERT_EQ(before->count, 0u);
  doc()->currentAction = 17;
  vlPointerEvent(0, 0, vlPhaseRelease);
  ASSERT_NE(doc()->generations, before);
  EXPECT_GT(doc()->generations->count, 0u);
  EXPECT_NE(doc()->bestChromosome, nullptr);
  EXPECT_EQ(lastStatus(), 248);
  vlUndo();
  EXPECT_EQ(doc()->generations, before);
  EXPECT_EQ(doc()->bestChromosome, nullptr);
  EXPECT_EQ(lastStatus(), 249);
  vlRedo();
  EXPECT_GT(doc()->generations->count, 0u);
  // The document and the history each free one of the two lists (ASan checks).
}

// ---- Vertex, boolean, geometral and origin ------------------------------------------

class ShapeToolTest : public OtherToolTest {
 protected:
  // A slab through the points, drawn with the slab tool and completed.
  Slab *slab(std::initializer_list<std::pair<double, double>> points) {
    auto p = points.begin();
    const auto first = *p++;
    const auto second = *p++;
    draw(23, first.first, first.second, second.first, second.second);
    Slab *s = static_cast<Slab *>(floor()->slabs->last->item);
    Polyline *outline = static_cast<Polyline *>(s->region->polylines->first->item);
    for (; p != points.end(); ++p) {
      Vector v{p->first, p->second, 0, 1};
      kwAppendPolylinePoint(outline, &v);
    }
    return s;
  }
  static std::string outline(const Slab *s) {
    std::string text;
    const Polyline *p = static_cast<Polyline *>(s->region->polylines->first->item);
    for (ListNode *n = p->coordinates->first; n; n = n->next) {
      const Vector &v = static_cast<Coordinate *>(n->item)->position;
      text += "(" + std::to_string(v.x) + "," + std::to_string(v.y) + ")";
    }
    return text;
  }
};

TEST_F(ShapeToolTest, SlabEdgeHandsOverToTheVertexToolAndBack) {
  Slab *s = slab({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
  const std::string before = outline(s);
  doc()->currentAction = 23;
  event(15, 10, vlPhaseHover);  // on the bottom edge
  ASSERT_EQ(doc()->currentAction, 28);
  event(15, 10, vlPhaseHover);  // the vertex tool's own hover
  press(15, 10);
  drag(15, 8);
  release(15, 8);
  EXPECT_EQ(static_cast<Polyline *>(s->region->polylines->first->item)->coordinates->count, 5u);
  EXPECT_EQ(lastStatus(), 373);
  expectSound();
  event(50, 50, vlPhaseHover);  // away from every edge: back to the slab tool
  EXPECT_EQ(doc()->currentAction, 23);
  vlUndo();
  EXPECT_EQ(outline(s), before);
  EXPECT_EQ(lastStatus(), 374);
}

TEST_F(ShapeToolTest, VertexThatTurnsTheOutlineIsUndoneAndRedoneExactly) {
  // A clockwise outline turned by the performer at the press, and a
  // counter-clockwise triangle turned by a drag that leaves it clockwise
  // without crossing itself.
  struct Case {
    std::initializer_list<std::pair<double, double>> points;
    double pressX, pressY, dragX, dragY;
  };
  const Case cases[] = {{{{10, 10}, {10, 20}, {20, 20}, {20, 10}}, 15, 10, 15, 5},
                        {{{10, 10}, {30, 10}, {10, 30}}, 20, 20, -90, -90}};
  for (const Case &c : cases) {
    Slab *s = slab(c.points);
    const std::string before = outline(s);
    doc()->returnAction = 50;
    doc()->currentAction = 28;
    event(c.pressX, c.pressY, vlPhaseHover);
    press(c.pressX, c.pressY);
    drag(c.dragX, c.dragY);
    release(c.dragX, c.dragY);
    const std::string after = outline(s);
    ASSERT_NE(after, before);
    EXPECT_GT(kwPolygonArea(static_cast<Polyline *>(s->region->polylines->first->item)), 0);
    vlUndo();
    EXPECT_EQ(outline(s), before);
    vlRedo();
    EXPECT_EQ(outline(s), after);
    vlUndo();
    EXPECT_EQ(outline(s), before);
    expectSound();
    vlUndo();  // the slab itself, so the next case draws on an empty floor
  }
}

TEST_F(ShapeToolTest, BooleanReplacesTheOperandsInEveryList) {
  Slab *a = slab({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
  Slab *b = slab({{25, 25}, {15, 25}, {15, 15}, {25, 15}});  // started outside a
  a->selected = 1;
  vlDefaultBoolean = 2;  // union
  doc()->currentAction = 36;
  press(24, 24);
  release(24, 24);
  ASSERT_EQ(floor()->slabs->count, 1u);
  Slab *result = static_cast<Slab *>(floor()->slabs->first->item);
  EXPECT_NEAR(kwRegionArea(result->region), 175, 1e-6);
  for (Slab *operand : {a, b}) {
    EXPECT_FALSE(contains(vlGetObjectTask(operand)->elements, operand));
    EXPECT_FALSE(contains(operand->composite->users, operand));
  }
  EXPECT_TRUE(contains(vlGetObjectTask(result)->elements, result));
  EXPECT_TRUE(contains(result->composite->users, result));
  EXPECT_EQ(lastStatus(), 101);
  expectSound();
  vlUndo();
  EXPECT_EQ(floor()->slabs->count, 2u);
  EXPECT_TRUE(contains(a->composite->users, a));
  EXPECT_FALSE(contains(result->composite->users, result));
  expectSound();
  // Only the pressed slab selected: nothing to combine.
  a->selected = 0;
  b->selected = 1;
  press(24, 24);
  release(24, 24);
  EXPECT_EQ(lastStatus(), 103);
  EXPECT_EQ(floor()->slabs->count, 2u);
}

// The boolean tool's results are outlines as every entry keeps them: a hole
// or a piece of no area (from a slab just started with the slab tool, two
// corners) is left out. What the tool leaves is what a save and open give back.
TEST_F(ShapeToolTest, BooleanResultsHaveAnAreaAndComeBackFromTheFile) {
  struct Case {
    const char *name;
    int boolean;
    std::initializer_list<std::pair<double, double>> pressed;
    int slabs, outlines;  // what remains on the floor; the outlines of the first
    double area;          // of the first slab
  } cases[] = {
      {"a hole cut", 1, {{15, 15}, {20, 15}, {20, 20}, {15, 20}}, 1, 2, 375},
      {"a notch cut from the side", 1, {{5, 15}, {20, 15}, {20, 20}, {5, 20}}, 1, 1, 350},
      {"union", 2, {{15, 15}, {35, 15}, {35, 20}, {15, 20}}, 1, 1, 425},
      {"intersection with a two-corner slab", 0, {{12, 12}, {18, 18}}, 0, 0, 0},
      {"subtraction of a two-corner slab", 1, {{12, 12}, {18, 18}}, 1, 1, 400},
      {"exclusion with a two-corner slab", 3, {{12, 12}, {18, 18}}, 1, 1, 400},
  };
  const int32_t boolean = vlDefaultBoolean;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(vlInitDocument(), 1);
    doc()->viewKind = 1;
    Slab *pressed = slab(c.pressed);  // first: the slab tool starts no slab on another
    Slab *selected = slab({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    selected->selected = 1;
    vlDefaultBoolean = c.boolean;
    doc()->currentAction = 36;
    // The press as the pick would leave it on the pressed slab.
    doc()->picked = pressed;
    for (int phase : {vlPhasePress, vlPhaseRelease}) {
      doc()->phase = phase;
      vlBooleanTool();
    }
    doc()->phase = vlPhaseHover;
    EXPECT_EQ(lastStatus(), 101);
    expectSound();
    EXPECT_EQ(floor()->slabs->count, static_cast<uint32_t>(c.slabs));
    if (c.slabs && floor()->slabs->count) {
      const Region *region = static_cast<Slab *>(floor()->slabs->first->item)->region;
      EXPECT_EQ(region->polylines->count, static_cast<uint32_t>(c.outlines));
      EXPECT_NEAR(kwRegionArea(region), c.area, 1e-9);
    }
    const std::string inMemory = slabOutlines(floor());
    EXPECT_EQ(inMemory.find("not as"), std::string::npos) << inMemory;
    EXPECT_EQ(slabOutlinesFromTheFile(), inMemory);
  }
  vlDefaultBoolean = boolean;
}

TEST_F(ShapeToolTest, GeometralSwitchesTheCurrentFloorAndUndoSwitchesBack) {
  Floor *ground = floor();
  Floor *upper = vlCopyFloor(doc()->prototypes.floor);
  upper->level = 3;
  ASSERT_EQ(vlLinkFloor(upper), 1);
  std::snprintf(vlDefaultSelectQuery, sizeof vlDefaultSelectQuery, "0 128 %d %d", upper->id, ground->id);
  doc()->currentAction = 4;
  vlPointerEvent(0, 0, vlPhaseRelease);
  EXPECT_EQ(doc()->currentFloor, upper);
  EXPECT_EQ(lastStatus(), 57);
  EXPECT_EQ(bridge().refreshes.back().mask, 0x7);
  vlUndo();
  EXPECT_EQ(doc()->currentFloor, ground);
  EXPECT_EQ(lastStatus(), 58);
  // Another kind switches nothing but still reads done.
  std::snprintf(vlDefaultSelectQuery, sizeof vlDefaultSelectQuery, "0 2 %d %d", upper->id, ground->id);
  vlPointerEvent(0, 0, vlPhaseRelease);
  EXPECT_EQ(doc()->currentFloor, ground);
  EXPECT_EQ(lastStatus(), 57);
  expectSound();
}

TEST_F(ShapeToolTest, OriginToolMovesTheOriginAndTheRubberLine) {
  const double length = vlDefaultOriginRubberLength, angle = vlDefaultOriginRubberAngle;
  draw(37, 10, 10, 10, 10);
  EXPECT_DOUBLE_EQ(doc()->currentUser->origin.x, 10);
  EXPECT_DOUBLE_EQ(vlDefaultOriginRubberLength, length);
  EXPECT_DOUBLE_EQ(vlDefaultOriginRubberAngle, angle);
  draw(37, 20, 20, 20, 23);
  EXPECT_DOUBLE_EQ(vlDefaultOriginRubberLength, 3);
  EXPECT_NEAR(vlDefaultOriginRubberAngle, M_PI / 2, 1e-12);
  EXPECT_EQ(lastStatus(), 69);
  vlDefaultOriginRubberLength = length;
  vlDefaultOriginRubberAngle = angle;
}

}  // namespace
