// The refreshes a text asks for after its first are held and run once at its
// end: a text of n walls regenerates twice at most; a primitive that reads the
// solids finds them as the refreshes asked for before it leave them; an error
// in the middle of a text still ends in the held refresh; and the solids,
// statuses and values after a text are those of the same expressions
// evaluated one text each (a refresh each). A text of one edit (a console
// line, a command from the relay) regenerates only what its edit touched:
// no whole regeneration, and the solids a regeneration from nothing makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/shell/refresh.h"
#include "editing/action.h"
#include "editing/property_setters.h"
#include "editing/selection.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/camera.h"
#include "model/document_lifecycle.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/solid_generation.h"
#include "model/task.h"
#include "model/text_conversion.h"
#include "model/transaction.h"
#include "model/user.h"
#include "script/held_refresh.h"
#include "tests/editing/solids_text.h"
#include "tests/script/script_test.h"
#include "views/scene/model_scene.h"

namespace {

// One solid as the views read it: its element, colour and kind, its corners by
// value and its faces by the places of their corners.
struct SolidPrint {
  int32_t element, kind;
  std::vector<double> numbers;
  std::vector<int> corners;
  bool operator==(const SolidPrint &) const = default;
};

std::vector<SolidPrint> printsOfSolids() {
  std::vector<SolidPrint> prints;
  for (ListNode *n = vlVelor->solids->first; n; n = n->next) {
    const Solid *s = static_cast<const Solid *>(n->item);
    SolidPrint p{s->elementId, s->kind, {s->colour, s->colour + 4}, {}};
    std::map<const Coordinate *, int> place;
    for (ListNode *c = s->coordinates->first; c; c = c->next) {
      const Coordinate *corner = static_cast<const Coordinate *>(c->item);
      place.emplace(corner, static_cast<int>(place.size()));
      p.numbers.insert(p.numbers.end(), {corner->position.x, corner->position.y, corner->position.z});
    }
    for (ListNode *f = s->faces->first; f; f = f->next)
      for (const Coordinate *v : static_cast<const Face *>(f->item)->vertices)
        p.corners.push_back(place.count(v) ? place[v] : -1);
    prints.push_back(std::move(p));
  }
  return prints;
}

// The ids of the elements that have solids.
std::set<int32_t> elementsWithSolids() {
  std::set<int32_t> ids;
  for (ListNode *n = vlVelor->solids->first; n; n = n->next) {
    const int32_t id = static_cast<const Solid *>(n->item)->elementId;
    if (id > 0) ids.insert(id);
  }
  return ids;
}

// (جدار group floor justification composite height '(x1 y1 x2 y2)), 4 m long.
std::wstring wallAt(double x, double y, int floor = 0) {
  return L"(جدار 0 " + std::to_wstring(floor) + L" 1 0 3 '(" + std::to_wstring(x) + L" " + std::to_wstring(y) +
         L" " + std::to_wstring(x + 4) + L" " + std::to_wstring(y) + L"))\n";
}

// n walls in a row `pitch` metres apart: 4 joins each to the next.
std::wstring rowOfWalls(int n, double pitch) {
  std::wstring text;
  for (int i = 0; i < n; i++) text += wallAt(pitch * i, 0);
  return text;
}

class HeldRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    init_interpreter();
    ASSERT_EQ(vlCreateDocument(0), 1);
    bridge().reset();
    // Every refresh a performer asks for runs as the application's does,
    // without windows.
    bridge().refresh = [](int mask, int flags) { kvRefreshViewsWith(mask, flags, kvRefreshWindows{}); };
    note_building_reads_script(false);  // as for a document no regeneration has read yet
    refreshSetting = vlDefaultRefresh;
    vlDefaultRefresh = 1;
    modelProcedure = valueOf(L"مجسم");
  }
  void TearDown() override {
    // The model procedure a case defines is not left to the other tests.
    define_variable(intern_symbol(L"مجسم"), modelProcedure, the_global_environment);
    vlDefaultRefresh = refreshSetting;
    set_evaluation_budget(-1);
    bridge().reset();
    vlDestroyDocument();
  }

  // Evaluates the text through the driver every text goes through (the
  // console's, the relay's); returns how many regenerations it caused.
  static unsigned run(const std::wstring &text) {
    const unsigned before = kvSolidsGeneration();
    kvEvaluateText(kvWideToUtf8String(text).c_str(), 0);
    return kvSolidsGeneration() - before;
  }
  static size_t wallsOfFloor(int index) {
    return static_cast<Floor *>(mmNthItem(vlVelor->floors, static_cast<uint32_t>(index)))->walls->count;
  }
  // The id the next element will get: the first free slot of the object table.
  static int nextId() {
    uint32_t i = 0;
    for (ListNode *n = vlVelor->objects->first; n; n = n->next, i++)
      if (!n->item) return static_cast<int>(i);
    return static_cast<int>(i);
  }
  // Gives the element the procedure named `procedure`: its group gets the
  // procedure field, the element that field's value.
  static void giveProcedure(ObjectHeader *element, const char *procedure) {
    ASSERT_NE(element, nullptr);
    Group *group = static_cast<Group *>(vlVelor->groups->first->item);
    // An element of no group yet (a task) joins the group's records too, as
    // the document's own check requires.
    if (element->group != group) {
      ASSERT_EQ(element->group, nullptr);
      element->group = group;
      ASSERT_TRUE(mmAppendItem(group->records, element));
    }
    char field[256];
    vlProcedureFieldName(field, sizeof field);
    char *name = static_cast<char *>(mmAllocate(std::strlen(field) + 1));
    std::strcpy(name, field);
    ASSERT_TRUE(mmAppendItem(group->fieldNames, name));
    while (!element->attributes || element->attributes->count + 1 < group->fieldNames->count)
      ASSERT_NE(vlAppendAttribute(element, ""), nullptr);
    ASSERT_NE(vlAppendAttribute(element, procedure), nullptr);
  }
  int32_t refreshSetting = 1;
  Cell *modelProcedure = nullptr;
  static Cell *valueOf(const wchar_t *name) { return lookup_variable_value(intern_symbol(name), the_global_environment); }
};

struct RowCase {
  int walls;
  double pitch;
  unsigned regenerations;
};

class RowOfWalls : public HeldRefresh, public ::testing::WithParamInterface<RowCase> {};

// Each wall's performer asks for a regeneration; the text regenerates after
// its first wall and at its end, every wall with its solid.
TEST_P(RowOfWalls, RegeneratesAfterTheFirstAndAtTheEnd) {
  const RowCase c = GetParam();
  const int first = nextId();
  EXPECT_EQ(run(rowOfWalls(c.walls, c.pitch)), c.regenerations);
  EXPECT_EQ(wallsOfFloor(0), static_cast<size_t>(c.walls));
  EXPECT_GE(bridge().refreshes.size(), static_cast<size_t>(c.walls));  // each asked for one
  std::set<int32_t> walls;
  for (int i = 0; i < c.walls; i++) walls.insert(first + i);
  EXPECT_EQ(elementsWithSolids(), walls);
}

INSTANTIATE_TEST_SUITE_P(JoinedAndSeparate, RowOfWalls,
                         ::testing::Values(RowCase{1, 4, 1}, RowCase{2, 4, 2}, RowCase{8, 4, 2}, RowCase{8, 5, 2},
                                           RowCase{60, 4, 2}));

// The volume and a new solid's index, read in the middle of a text, count the
// walls made before them: the held regeneration runs first.
TEST_F(HeldRefresh, ReadsOfSolidsSeeTheWallsMadeBeforeThem) {
  const int first = nextId();
  // After the first wall, at the volume (for the second) and at the end.
  EXPECT_EQ(run(wallAt(0, 0) + wallAt(10, 0) + L"(عرف v (حجم '(1 2)))\n(عرف c (مكعب 1))\n" + wallAt(20, 0)), 3u);
  double expected = 0;
  for (ListNode *n = vlVelor->solids->first; n; n = n->next) {
    const Solid *s = static_cast<const Solid *>(n->item);
    if (s->elementId == first || s->elementId == first + 1) expected += kwSolidVolume(s);
  }
  EXPECT_GT(expected, 0);
  EXPECT_DOUBLE_EQ(numberOf(valueOf(L"v")), expected);
  EXPECT_EQ(show(valueOf(L"c")), "(3)");
  EXPECT_EQ(elementsWithSolids(), (std::set<int32_t>{first, first + 1, first + 2}));
}

struct BrokenText {
  const char *name;
  const wchar_t *after;  // what follows two walls
  long budget;           // evaluation steps allowed, -1 for any number
  size_t walls;          // the walls the text makes
};

class BrokenTexts : public HeldRefresh, public ::testing::WithParamInterface<BrokenText> {};

// A text that fails or is cut short in the middle still runs its held refresh
// once, with the walls made before the failure.
TEST_P(BrokenTexts, StillRunTheHeldRefresh) {
  const BrokenText c = GetParam();
  set_evaluation_budget(c.budget);
  EXPECT_EQ(run(wallAt(0, 0) + wallAt(10, 0) + c.after), 2u);
  EXPECT_EQ(wallsOfFloor(0), c.walls);
  EXPECT_EQ(elementsWithSolids().size(), c.walls);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BrokenTexts,
    ::testing::Values(BrokenText{"UnknownProcedure", L"(لا_شيء 1)\n(جدار 0 0 1 0 3 '(20 0 24 0))", -1, 3},
                      BrokenText{"ReaderGivesUp", L"(جدار 0 0 1 0 3 '(20 0", -1, 2},
                      BrokenText{"EndlessLoopAbandoned",
                                 L"(عرف (دوامة) (دوامة))\n(دوامة)\n(جدار 0 0 1 0 3 '(20 0 24 0))", 5000, 2}),
    [](const ::testing::TestParamInfo<BrokenText> &info) { return std::string(info.param.name); });

// The refresh primitive regenerates at once, with the refresh held before it
// and the model procedure, which is a text of its own inside this one: the
// held refresh runs once at the end and the model procedure only where asked.
TEST_F(HeldRefresh, TheRefreshPrimitiveAndTheModelProcedureNestSoundly) {
  EXPECT_EQ(run(L"(عرف n 0)\n(عرف (مجسم) (غير n (+ n 1)) (مكعب 1))\n" + wallAt(0, 0) + wallAt(10, 0) +
                L"(تجديد)\n" + wallAt(20, 0)),
            3u);
  EXPECT_EQ(show(valueOf(L"n")), "1");
  size_t scriptSolids = 0;
  for (ListNode *n = vlVelor->solids->first; n; n = n->next)
    scriptSolids += static_cast<const Solid *>(n->item)->elementId == 0;
  EXPECT_EQ(scriptSolids, 1u);
  EXPECT_EQ(elementsWithSolids().size(), 3u);
}

// Once a regeneration has evaluated the procedure of an element, the
// regenerations a text asks for run at once: the procedure reads the script's
// variables as they are at each edit, not as the text leaves them.
TEST_F(HeldRefresh, ProceduresOfElementsSeeTheVariablesOfEachEdit) {
  const int sign = nextId();
  run(L"(عرف k 1)\n(عرف (شكل) (مكعب k))\n(رمز 0 0 0 0 1 1)");
  giveProcedure(vlObjectOfTypes(sign, vlTypeSign), "شكل");
  kvRefreshViewsWith(0, 2, kvRefreshWindows{});  // as after an edit of its attributes

  EXPECT_EQ(run(wallAt(10, 0) + L"(غير k 2)\n" + wallAt(20, 0) + L"(غير k 3)"), 2u);
  double volume = -1;
  for (ListNode *n = vlVelor->solids->first; n; n = n->next)
    if (static_cast<const Solid *>(n->item)->elementId == sign) volume = kwSolidVolume(static_cast<Solid *>(n->item));
  EXPECT_NEAR(volume, 8, 1e-9);  // made when k was 2
}

// How a text ends: with an expression that changes what a regeneration
// reads without asking for one, so that the solids keep what the last
// refresh made.
struct TextEnd {
  const char *name;
  std::vector<std::wstring> expressions;  // GROUP stands for the first group's name
};

class TextEnds : public HeldRefresh, public ::testing::WithParamInterface<TextEnd> {};

// One text, or each of its expressions as a text of its own (a refresh after
// each edit, as before): the same solids in the same order, the same statuses
// and the same values read on the way. The expressions make joined and
// separate walls, an opening, script solids and a floor, undo, redo and
// remove, then end as the case says.
TEST_P(TextEnds, OneTextLeavesWhatOneRefreshPerEditLeaves) {
  const int first = nextId();
  std::vector<std::wstring> expressions = {
      L"(عرف a (مكعب 1))",
      wallAt(0, 0),
      wallAt(4, 0),
      wallAt(8, 0),
      L"(جدار 0 0 1 0 3 '(12 0 12 6))",
      L"(فتحة 0 0 0 " + std::to_wstring(first + 1) + L" 1 2 1 1 0)",
      L"(عرف v (حجم '(1 2 3)))",
      wallAt(0, 10),
      L"(إلغاء)",
      L"(إلغاء)",
      L"(إعادة)",
      L"(حذف " + std::to_wstring(first + 2) + L")",
      wallAt(30, 0),
      L"(طابق 0 3 1 100)",
      wallAt(0, 20, 1),
      L"(عرف b (مكعب 2))",
      wallAt(40, 0),
      L"(عرف w (حجم '(2 3)))",
  };
  const std::wstring group = kvFieldText(static_cast<Group *>(vlVelor->groups->first->item)->name, 256);
  for (std::wstring e : GetParam().expressions) {
    if (const size_t at = e.find(L"GROUP"); at != std::wstring::npos) e.replace(at, 5, group);
    expressions.push_back(e);
  }
  struct Outcome {
    std::vector<SolidPrint> solids;
    std::vector<int> statuses;
    std::string values;
  };
  auto outcome = [&] {
    return Outcome{printsOfSolids(), bridge().statusTexts(),
                   show(valueOf(L"a")) + show(valueOf(L"v")) + show(valueOf(L"b")) + show(valueOf(L"w"))};
  };
  std::wstring text;
  for (const auto &e : expressions) text += e + L"\n";
  const unsigned once = run(text);
  const Outcome held = outcome();

  vlDestroyDocument();
  ASSERT_EQ(vlCreateDocument(0), 1);
  bridge().statuses.clear();
  unsigned each = 0;
  for (const auto &e : expressions) each += run(e);
  const Outcome asked = outcome();

  EXPECT_LT(once, each);
  EXPECT_GT(held.solids.size(), 8u);
  ASSERT_EQ(held.solids.size(), asked.solids.size());
  for (size_t i = 0; i < held.solids.size(); i++) EXPECT_TRUE(held.solids[i] == asked.solids[i]) << "solid " << i;
  EXPECT_EQ(held.statuses, asked.statuses);
  EXPECT_EQ(held.values, asked.values);
}

INSTANTIATE_TEST_SUITE_P(
    Identity, TextEnds,
    ::testing::Values(TextEnd{"WithAWall", {wallAt(50, 0)}},
                      // the new floor becomes current; its walls are not made
                      TextEnd{"MakingTheNewFloorCurrent", {wallAt(50, 0), L"(طابق 0 3 1 100)"}},
                      TextEnd{"SelectingByAttribute", {wallAt(50, 0), L"(انتقاء \"+\" \"GROUP\" \"\" \"*\" \"\")"}},
                      TextEnd{"Unselecting", {L"(انتقاء \"+\" \"GROUP\" \"\" \"*\" \"\")", wallAt(50, 0), L"(ترك)"}}),
    [](const ::testing::TestParamInfo<TextEnd> &info) { return std::string(info.param.name); });

// Texts of one edit each, as console lines and the relay's commands are
// evaluated, on a plan the section crosses (solids are cut).
class OneEditTexts : public HeldRefresh {
 protected:
  void SetUp() override {
    HeldRefresh::SetUp();
    Elevation *e = vlVelor->currentElevation;
    ASSERT_NE(e, nullptr);
    e->start = Vector{0, 12, 0, 1};
    e->end = Vector{40, 12, 0, 1};
    vlSetCurrentElevation(e);
  }
  // A wall from (x0, y0) to (x1, y1) on the ground floor; its id.
  static int wall(double x0, double y0, double x1, double y1) {
    const int id = nextId();
    run(L"(جدار 0 0 1 0 3 '(" + std::to_wstring(x0) + L" " + std::to_wstring(y0) + L" " + std::to_wstring(x1) +
        L" " + std::to_wstring(y1) + L"))");
    EXPECT_NE(vlObjectOfTypes(id, vlTypeWall), nullptr);
    return id;
  }
  static std::wstring id(int value) { return std::to_wstring(value); }
};

// Insertions of every kind, windows, vertex edits, removals, the geometral
// edit of a camera and of another participant's elevation, undo and redo,
// on two rows of rooms whose walls meet at corners, T and cross junctions.
TEST_F(OneEditTexts, EveryEditOfOneElementRegeneratesOnlyWhatItTouches) {
  // Two rows of two rooms of 4 m: corners, T junctions and a cross at (14, 14).
  for (double y : {10.0, 14.0, 18.0})
    for (double x : {10.0, 14.0}) wall(x, y, x + 4, y);
  int crossWall = 0, sideWall = 0;
  for (double x : {10.0, 14.0, 18.0})
    for (double y : {10.0, 14.0}) {
      const int w = wall(x, y, x, y + 4);
      if (x == 14 && y == 10) crossWall = w;
      if (x == 18 && y == 10) sideWall = w;
    }
  const int slab = nextId();
  run(L"(بلاطة 0 0 0 5 0 '(25 16 28 16 28 19 25 19))");
  ASSERT_NE(vlObjectOfTypes(slab, vlTypeSlab), nullptr);
  ASSERT_NE(vlVelor->currentCamera, nullptr);
  const int camera = nextId();
  run(L"(مصورة 0 '(30 10 2 34 12 1))");
  const int firstCamera = vlVelor->currentCamera->id;
  const int elevation = nextId();
  run(L"(واجهة 0 '(0 30 10 30))");
  const int firstElevation = vlVelor->currentElevation->id;
  run(L"(ربط_مستخدم \"peer\" 0 0 " + id(firstElevation) + L" " + id(firstCamera) + L")");
  ASSERT_EQ(vlVelor->users->count, 2u);
  regenerate();
  ASSERT_EQ(differenceFromNothing(), "");
  int window = 0, post = 0, newWall = 0;
  const std::wstring undo = L"(إلغاء)", redo = L"(إعادة)";
  const struct {
    const char *name;
    std::function<std::wstring()> text;
  } steps[] = {
      {"a wall drawn from a T, making a cross",
       [&] {
         newWall = nextId();
         return L"(جدار 0 0 1 0 3 '(14 18 14 21))";
       }},
      {"undone", [&] { return undo; }},
      {"redone", [&] { return redo; }},
      {"a window put in a wall at the cross",
       [&] {
         window = nextId();
         return L"(فتحة 0 0 0 " + id(crossWall) + L" 1 2 0.9 1.2 0)";
       }},
      {"undone", [&] { return undo; }},
      {"redone", [&] { return redo; }},
      {"a post put in",
       [&] {
         post = nextId();
         return std::wstring(L"(عمود 0 0 0 3 27.25 14.25)");
       }},
      {"undone", [&] { return undo; }},
      {"redone", [&] { return redo; }},
      {"a sign put in", [&] { return std::wstring(L"(رمز 0 0 3 8 22 22)"); }},
      {"a path drawn", [&] { return std::wstring(L"(مسار 0 0 1 2 '(24 22 28 23 30 22))"); }},
      {"a lamp put in", [&] { return std::wstring(L"(إنارة 0 '(32 10 2.5))"); }},
      {"a dimension put in", [&] { return std::wstring(L"(بعد 0 0 0.5 10 22 14 22)"); }},
      {"undone", [&] { return undo; }},
      {"a slab corner put in", [&] { return L"(مقبض " + id(slab) + L" 2 28.5 17.5)"; }},
      {"undone", [&] { return undo; }},
      {"redone", [&] { return redo; }},
      {"that corner removed", [&] { return L"(حذف_مقبض " + id(slab) + L" 2)"; }},
      {"undone", [&] { return undo; }},
      {"a wall at the cross removed", [&] { return L"(حذف " + id(crossWall) + L")"; }},
      {"undone", [&] { return undo; }},
      {"redone", [&] { return redo; }},
      {"undone again", [&] { return undo; }},
      {"a wall at a T, the window and the post removed together",
       [&] { return L"(حذف " + id(sideWall) + L" " + id(window) + L" " + id(post) + L")"; }},
      {"undone", [&] { return undo; }},
      {"the slab removed", [&] { return L"(حذف " + id(slab) + L")"; }},
      {"undone", [&] { return undo; }},
      {"the new camera made current", [&] { return L"(هندسي 0 4 " + id(camera) + L" " + id(firstCamera) + L")"; }},
      {"undone", [&] { return undo; }},
      {"redone", [&] { return redo; }},
      // Connected, the relay's command for another participant changes
      // that participant's record, not this document's current elevation.
      {"another participant's elevation switched",
       [&] {
         vlVelor->connected = 1;
         return L"(هندسي 1 64 " + id(elevation) + L" " + id(firstElevation) + L")";
       }},
  };
  int number = 0;
  for (const auto &step : steps) {
    SCOPED_TRACE(std::to_string(++number) + ": " + step.name);
    const Transaction *newest = vlLastDoneTransaction();
    const uint64_t whole = vlWholeRegenerations();
    run(step.text());
    EXPECT_EQ(vlWholeRegenerations(), whole) << "a whole regeneration";
    EXPECT_NE(vlLastDoneTransaction(), newest) << "nothing done";
    ASSERT_EQ(differenceFromNothing(), "");
  }
  EXPECT_EQ(vlNthUser(vlVelor, 1)->elevationId, elevation);
  EXPECT_EQ(vlVelor->currentElevation->id, firstElevation);
  vlVelor->connected = 0;
  EXPECT_NE(vlObjectOfTypes(newWall, vlTypeWall), nullptr);
}

// A task whose procedure makes no solid while the task is finished: the
// build that met it could not cache it, so the edit of its completion (which
// names only the task's elements) regenerates everything, and the cube the
// procedure makes for the unfinished task is there, as made from nothing.
TEST_F(OneEditTexts, AProcedureThatMadeNoSolidLeavesEditsToTheWholeRegeneration) {
  wall(10, 10, 14, 10);
  run(L"(عرف (شكل c) (if (< c 100) (مكعب 1) 0))");
  Task *task = vlNewTask();
  ASSERT_EQ(vlRegisterObject(task), 1);
  ASSERT_EQ(vlLinkTask(task), 1);
  task->completion = 100;
  giveProcedure(task, "شكل");
  regenerate();
  ASSERT_EQ(differenceFromNothing(), "");
  auto cubes = [task] {
    int count = 0;
    for (ListNode *n = vlVelor->solids->first; n; n = n->next)
      count += static_cast<const Solid *>(n->item)->elementId == task->id;
    return count;
  };
  ASSERT_EQ(cubes(), 0);
  vlUnselectAll();
  task->selected = 1;
  vlVelor->prototypes.task->completion = 50;
  vlVelor->phase = vlPhaseRelease;
  EXPECT_EQ(vlSetTaskCompletion(), 1);
  vlVelor->phase = vlPhaseHover;
  EXPECT_EQ(cubes(), 1);
  EXPECT_EQ(differenceFromNothing(), "");
}

}  // namespace
