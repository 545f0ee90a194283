// The refreshes a text asks for after its first are held and run once at its
// end: a text of n walls regenerates twice at most; a primitive that reads the
// solids finds them as the refreshes asked for before it leave them; an error
// in the middle of a text still ends in the held refresh; and the solids,
// statuses and values after a text are those of the same expressions
// evaluated one text each (a refresh each).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/shell/refresh.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/solid_generation.h"
#include "model/text_conversion.h"
#include "script/held_refresh.h"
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
  // The sign's group gets the procedure field, the sign the procedure's name.
  Group *group = static_cast<Group *>(vlVelor->groups->first->item);
  char field[256];
  vlProcedureFieldName(field, sizeof field);
  char *name = static_cast<char *>(mmAllocate(std::strlen(field) + 1));
  std::strcpy(name, field);
  ASSERT_TRUE(mmAppendItem(group->fieldNames, name));
  ObjectHeader *element = vlObjectOfTypes(sign, vlTypeSign);
  ASSERT_NE(element, nullptr);
  while (!element->attributes || element->attributes->count + 1 < group->fieldNames->count)
    ASSERT_NE(vlAppendAttribute(element, ""), nullptr);
  ASSERT_NE(vlAppendAttribute(element, "شكل"), nullptr);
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

}  // namespace
