// The wx-free view refresh: the switch, which solids each flag frees, the
// order in which windows are brought up to date, the 3-D reset rule, nested
// requests that must not recurse, and the radiation pass on an empty model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/solid_generation.h"
#include "model/wall.h"
#include "script/cells.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

class Refresh : public ::testing::Test {
 protected:
  void SetUp() override {
    init_interpreter();
    ASSERT_EQ(vlCreateDocument(0), 1);
    bridge().reset();
    vlDefaultRefresh = 1;
    vlDefaultRadiation = 0;
    vlDefaultLanguage = 2;
    windows.present = true;
    windows.resetModelView = [this] { resets++; };
    windows.update = [this](int bit) { updated.push_back(bit); };
  }
  void TearDown() override { vlDestroyDocument(); }

  // Appends a box solid of the given element id.
  void addSolid(int32_t elementId) {
    Solid *s = kwNewBox(1, 1, 1, 0);
    ASSERT_NE(s, nullptr);
    s->elementId = elementId;
    mmAppendItem(vlVelor->solids, s);
  }
  std::vector<int32_t> solidIds() const {
    std::vector<int32_t> ids;
    for (ListNode *n = vlVelor->solids->first; n; n = n->next) ids.push_back(static_cast<Solid *>(n->item)->elementId);
    return ids;
  }

  kvRefreshWindows windows;
  int resets = 0;
  std::vector<int> updated;
};

TEST_F(Refresh, SwitchedOffDoesNothing) {
  vlDefaultRefresh = 0;
  addSolid(0);
  kvRefreshViewsWith(0xFFFFFF, 15, windows);
  EXPECT_TRUE(updated.empty());
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(solidIds(), std::vector<int32_t>{0});
  EXPECT_TRUE(bridge().evaluations.empty());
}

TEST_F(Refresh, EachFlagFreesItsOwnSolidsAndImportedOnesSurvive) {
  struct Case {
    int flags;
    std::vector<int32_t> left;
  } cases[] = {
      {1, {0, -1, 7}},
      {2, {0, -1}},     // building solids freed (and rebuilt from no elements)
      {4, {-1, 7}},     // script solids freed; the undefined model procedure makes none
      {6, {-1}},
  };
  for (const Case &c : cases) {
    mmClearList(vlVelor->solids);
    addSolid(0);
    addSolid(-1);
    addSolid(7);
    kvRefreshViewsWith(0, c.flags, windows);
    EXPECT_EQ(solidIds(), c.left) << "flags " << c.flags;
  }
  EXPECT_TRUE(updated.empty());  // mask 0 touches no window
}

TEST_F(Refresh, ViewsFirstThenPagesInTheirOrder) {
  kvRefreshViewsWith(0x800000 | 0x20000 | 0x10 | 0x40 | 0x4000 | 0x8 | 4 | 2 | 1, 1, windows);
  EXPECT_EQ(updated, (std::vector<int>{1, 2, 4, 0x800000, 0x40, 0x10, 0x20000}));
}

TEST_F(Refresh, ModelViewResetOnlyWithMaskFourAndFlagsOneAndEight) {
  struct Case {
    int mask, flags, resets;
  } cases[] = {{4, 9, 1}, {4, 8, 0}, {1, 9, 0}, {5, 15, 1}};
  for (const Case &c : cases) {
    resets = 0;
    kvRefreshViewsWith(c.mask, c.flags, windows);
    EXPECT_EQ(resets, c.resets) << c.mask << "/" << c.flags;
  }
}

TEST_F(Refresh, WithoutMainWindowOnlyRegenerates) {
  windows.present = false;
  addSolid(0);
  kvRefreshViewsWith(0xFFFF, 13, windows);
  EXPECT_TRUE(updated.empty());
  EXPECT_EQ(resets, 0);
  EXPECT_TRUE(solidIds().empty());
}

TEST_F(Refresh, NestedRequestsJoinTheRunningRefreshWithoutRecursion) {
  int nested = 0;
  // Every window update asks for another refresh with a regeneration, as a
  // model procedure that refreshes would: it must not recurse or loop.
  windows.update = [&](int bit) {
    updated.push_back(bit);
    if (++nested < 100) kvRefreshViewsWith(0x2, 4, windows);
  };
  windows.resetModelView = [&] { kvRefreshViewsWith(0x1, 2, windows); };
  addSolid(5);
  kvRefreshViewsWith(0x4, 9, windows);
  // The reset's request (plan, building solids) joined the running refresh,
  // and so did the elevation named during the plan's update.
  EXPECT_EQ(updated, (std::vector<int>{1, 2, 4}));
  EXPECT_TRUE(solidIds().empty());
  // A later refresh runs normally again.
  updated.clear();
  windows.update = [&](int bit) { updated.push_back(bit); };
  kvRefreshViewsWith(0x2, 1, windows);
  EXPECT_EQ(updated, std::vector<int>{2});
}

TEST_F(Refresh, ViewKindIsKept) {
  vlVelor->viewKind = 0x10;
  windows.update = [](int) { vlVelor->viewKind = 1; };
  kvRefreshViewsWith(7, 1, windows);
  EXPECT_EQ(vlVelor->viewKind, 0x10);
}

TEST_F(Refresh, RadiationOfAnEmptyModelSetsTheGaugeToZeroOnce) {
  vlDefaultRadiation = 1;
  kvRefreshViewsWith(4, 1, windows);
  EXPECT_EQ(bridge().progress, std::vector<int>{0});
  bridge().progress.clear();
  addSolid(0);
  addSolid(0);
  kvClassifyRadiation();
  EXPECT_EQ(bridge().progress, (std::vector<int>{50, 100, 0}));
  vlDefaultRadiation = 0;
}

// Beside a model's building solids the script's are freed, made again by the
// model procedure, turned to the model's orientation once and cut at the
// elevation at every refresh, whatever the flags and however the list came
// to be: each refresh leaves the list a refresh from nothing leaves.
TEST_F(Refresh, ScriptSolidsBesideTheBuildingAreMadeTurnedAndCutOnce) {
  for (int i = 0; i < 3; i++) {
    Wall *w = vlCopyWall(vlVelor->prototypes.wall);
    w->floor = vlVelor->currentFloor;
    Vector a{-6.0, 5.0 + 2 * i, 0, 1}, b{6.0, 5.0 + 2 * i, 0, 1};
    vlPlaceWall(w, &a, &b);
    ASSERT_EQ(vlLinkWall(w), 1);
  }
  // A section across the script's box and none of the walls.
  Elevation *e = vlVelor->currentElevation;
  ASSERT_NE(e, nullptr);
  e->start = Vector{-10, 2, 0, 1};
  e->end = Vector{10, 2, 0, 1};
  vlSetCurrentElevation(e);
  const double angle = vlDefaultOriginRubberAngle;
  vlDefaultOriginRubberAngle = 1.5707963267948966;
  // The model procedure makes `boxes` boxes of 4 m.
  int boxes = 0;
  auto defineModel = [&boxes] {
    std::string text = "(state (model) 0";
    for (int i = 0; i < boxes; i++) text += " (\xd9\x85\xd9\x83\xd8\xb9\xd8\xa8 4)";
    kvEvaluateText((text + ")").c_str(), 0);
  };
  // The solids, one line each, sorted: a refresh of the script's solids alone
  // appends them after the building's, one from nothing puts them first.
  auto listText = [] {
    std::vector<std::string> lines;
    char line[200];
    for (ListNode *n = vlVelor->solids->first; n; n = n->next) {
      const Solid *s = static_cast<Solid *>(n->item);
      std::snprintf(line, sizeof line, "%d %u [%.3f %.3f %.3f] [%.3f %.3f %.3f]\n", s->elementId,
                    s->faces->count, s->bounds.minimum.x, s->bounds.minimum.y, s->bounds.minimum.z,
                    s->bounds.maximum.x, s->bounds.maximum.y, s->bounds.maximum.z);
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string &l : lines) out += l;
    return out;
  };
  auto fromNothing = [&] {
    vlForgetCachedSolids();
    mmClearList(vlVelor->solids);
    kvRefreshViewsWith(0, 6, windows);
    return listText();
  };
  struct Step {
    int flags;
    int boxes;
  } steps[] = {{2, 0}, {4, 0}, {4, 1}, {4, 1}, {6, 1}, {4, 2}, {2, 2}, {4, 0}, {6, 0}, {4, 1}, {4, 1}};
  // Every run of the first n steps, each from a fresh list, against the
  // same model refreshed from nothing.
  const int count = static_cast<int>(std::size(steps));
  for (int n = 1; n <= count; n++) {
    vlForgetCachedSolids();
    mmClearList(vlVelor->solids);
    for (int i = 0; i < n; i++) {
      boxes = steps[i].boxes;
      defineModel();
      kvRefreshViewsWith(0, steps[i].flags, windows);
    }
    const std::string refreshed = listText();
    EXPECT_EQ(refreshed, fromNothing()) << "after " << n << " steps";
  }
  vlDefaultOriginRubberAngle = angle;
}

// A refresh that asks for no regeneration still finds the solids of the
// model as it is now: another floor made current (the building solids are
// those of the floors up to it) makes them again, another section line cuts
// them again; and the whole solids behind the cut ones are at hand for the
// computations that must not depend on the section.
TEST_F(Refresh, AnotherCurrentFloorOrSectionLineRemakesTheSolids) {
  Document *d = vlVelor;
  Floor *ground = d->currentFloor;
  ASSERT_NE(ground, nullptr);
  Floor *upper = vlCopyFloor(d->prototypes.floor);
  ASSERT_NE(upper, nullptr);
  upper->level = 3;
  ASSERT_EQ(vlLinkFloor(upper), 1);
  std::vector<int32_t> walls;
  for (Floor *floor : {ground, upper}) {
    Wall *wall = vlCopyWall(d->prototypes.wall);
    ASSERT_NE(wall, nullptr);
    wall->floor = floor;
    const Vector start{0, 2, 0, 1}, end{8, 2, 0, 1};
    vlPlaceWall(wall, &start, &end);
    ASSERT_EQ(vlLinkWall(wall), 1);
    walls.push_back(wall->id);
  }
  ASSERT_NE(d->currentElevation, nullptr);
  d->currentElevation->start = Vector{0, -1, 0, 1};
  d->currentElevation->end = Vector{10, -1, 0, 1};
  vlSetCurrentFloor(ground);
  kvRefreshViewsWith(7, 2, windows);
  EXPECT_EQ(solidIds(), std::vector<int32_t>{walls[0]});

  vlSetCurrentFloor(upper);
  kvRefreshViewsWith(7, 1, windows);
  EXPECT_EQ(solidIds(), walls);
  vlSetCurrentFloor(ground);
  kvRefreshViewsWith(2, 1, windows);
  EXPECT_EQ(solidIds(), std::vector<int32_t>{walls[0]});

  // The section line along the walls' middle: each keeps the half the
  // elevation looks at, and its whole solid is the uncut one.
  vlSetCurrentFloor(upper);
  kvRefreshViewsWith(7, 1, windows);
  double whole = 0;
  for (ListNode *n = d->solids->first; n; n = n->next) whole += kwSolidVolume(static_cast<Solid *>(n->item));
  const Bounds &b = static_cast<Solid *>(d->solids->first->item)->bounds;
  const double middle = (b.minimum.y + b.maximum.y) / 2;
  d->currentElevation->start = Vector{0, middle, 0, 1};
  d->currentElevation->end = Vector{10, middle, 0, 1};
  kvRefreshViewsWith(2, 1, windows);
  double cut = 0, kept = 0;
  for (ListNode *n = d->solids->first; n; n = n->next) {
    const Solid *s = static_cast<Solid *>(n->item);
    cut += kwSolidVolume(s);
    kept += kwSolidVolume(vlWholeSolid(s));
  }
  EXPECT_GT(whole, 0);
  EXPECT_LT(cut, whole * 0.9);
  EXPECT_NEAR(kept, whole, whole * 1e-9);
}

TEST_F(Refresh, ModelCallInTheInterfaceLanguage) {
  EXPECT_STREQ(kvModelCall(2), L"(model)");
  EXPECT_STREQ(kvModelCall(3), L"(maquette)");
  EXPECT_STREQ(kvModelCall(4), L"(maqueta)");
  EXPECT_STREQ(kvModelCall(1), L"(\u0645\u062C\u0633\u0645)");
}

}  // namespace

// While the simulation is on, every refresh that names the elevation runs it
// again, before the view is brought up to date; with the toggle off, or a
// refresh of other windows, nothing runs.
TEST(RefreshFlowSimulation, EveryElevationRefreshRunsItWhileTheToggleIsOn) {
  init_interpreter();
  ASSERT_EQ(vlCreateDocument(0), 1);
  vlDefaultRefresh = 1;
  const int saved = iFlowSimulation;
  std::vector<std::string> calls;
  kvRefreshWindows windows;
  windows.present = true;
  windows.runFlowSimulation = [&] { calls.push_back("run"); };
  windows.update = [&](int bit) { calls.push_back("update " + std::to_string(bit)); };
  struct Case {
    int toggle, mask, flags;
    std::vector<std::string> expected;
  } cases[] = {
      {1, 2, 2, {"run", "update 2"}},  // an edit
      {1, 2, 1, {"run", "update 2"}},
      {1, 1, 1, {"update 1"}},         // the plan only
      {0, 2, 1, {"update 2"}},         // the toggle is off
  };
  for (const Case &c : cases) {
    iFlowSimulation = c.toggle;
    calls.clear();
    kvRefreshViewsWith(c.mask, c.flags, windows);
    EXPECT_EQ(calls, c.expected) << "toggle " << c.toggle << ", mask " << c.mask << ", flags " << c.flags;
  }
  iFlowSimulation = saved;
  vlDestroyDocument();
}
