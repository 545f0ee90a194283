// Building-model primitives: each insertion takes the tools' transaction road
// (type, performer, status texts, undo), every argument, index and id is
// checked before anything changes, and removal never frees an element twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstring>
#include <set>
#include <vector>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "editing/element_edits.h"
#include "editing/transaction.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/building_sizes.h"
#include "model/composite.h"
#include "model/native_file.h"
#include "model/solid_generation.h"
#include "geometry/solid.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/transaction.h"
#include "model/wall.h"
#include "tests/script/script_test.h"

namespace {

class BuildingPrimitives : public ::testing::Test {
 protected:
  void SetUp() override {
    init_interpreter();
    ASSERT_EQ(vlCreateDocument(0), 1);
  }
  void TearDown() override { vlDestroyDocument(); }

  static Cell *run(const std::wstring &text) { return evaluate(text.c_str()); }
  static uint32_t transactions() { return vlVelor->transactions->count; }
  static Transaction *last() { return static_cast<Transaction *>(vlVelor->transactions->last->item); }
  static int lastStatus() { return bridge().statuses.empty() ? -1 : bridge().statuses.back().text; }
  static void expectSound() { EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault(); }
  // The id the next element will get: the first free slot of the object table.
  static int nextId() {
    uint32_t i = 0;
    for (ListNode *n = vlVelor->objects->first; n; n = n->next, i++)
      if (!n->item) return static_cast<int>(i);
    return static_cast<int>(i);
  }
  // The outer boundary of the slab with this id, as (x, y) pairs; empty when
  // the id names no slab.
  static std::vector<std::pair<double, double>> outerOfSlab(int id) {
    std::vector<std::pair<double, double>> out;
    const Slab *slab = static_cast<const Slab *>(static_cast<void *>(vlObjectOfTypes(id, vlTypeSlab)));
    if (!slab) return out;
    const Polyline *p = static_cast<const Polyline *>(mmNthItem(slab->region->polylines, 0));
    for (ListNode *n = p->coordinates->first; n; n = n->next) {
      const Vector &v = static_cast<Coordinate *>(n->item)->position;
      out.push_back({v.x, v.y});
    }
    return out;
  }
  // Inserts a wall from (x0, 0) to (x0 + 5, 0) and returns its id.
  static int wall(double x0) {
    int id = nextId();
    EXPECT_EQ(run(L"(جدار 0 0 1 0 3 '(" + std::to_wstring(x0) + L" 0 " + std::to_wstring(x0 + 5) + L" 0))"),
              true_cell);
    return id;
  }
};

struct InsertionCase {
  const wchar_t *text;
  int type;
  int doneText;
  int32_t elementType;
};

class InsertionRoad : public BuildingPrimitives, public ::testing::WithParamInterface<InsertionCase> {};

// Each insertion makes one transaction of its tool's type, shows the done
// text, and one undo shows the undone text and takes the element out.
TEST_P(InsertionRoad, OneTransactionOfTheToolsTypeThatUndoes) {
  const InsertionCase &c = GetParam();
  Group *group = vlVelor->currentGroup;
  Floor *floor = vlVelor->currentFloor;
  Composite *composite = vlVelor->currentComposite;
  int id = nextId();
  ASSERT_EQ(run(c.text), true_cell);
  ASSERT_EQ(transactions(), 1u);
  EXPECT_EQ(last()->type, c.type);
  EXPECT_EQ(last()->done, 1);
  EXPECT_EQ(lastStatus(), c.doneText);
  EXPECT_NE(vlObjectOfTypes(id, c.elementType), nullptr);
  expectSound();
  // The group, floor and composite current before are current again (a floor
  // insertion makes its new floor current through its performer).
  EXPECT_EQ(vlVelor->currentGroup, group);
  if (c.type != 13) {
    EXPECT_EQ(vlVelor->currentFloor, floor);
  }
  EXPECT_EQ(vlVelor->currentComposite, composite);
  ASSERT_EQ(run(L"(إلغاء)"), true_cell);
  EXPECT_EQ(last()->done, 0);
  EXPECT_EQ(lastStatus(), c.doneText + 1);
  EXPECT_EQ(vlVelor->currentFloor, floor);
  expectSound();
  ASSERT_EQ(run(L"(إعادة)"), true_cell);
  EXPECT_EQ(last()->done, 1);
  expectSound();
}

INSTANTIATE_TEST_SUITE_P(
    Elements, InsertionRoad,
    ::testing::Values(InsertionCase{L"(جدار 0 0 1 0 3 '(0 0 5 0))", 30, 217, vlTypeWall},
                      InsertionCase{L"(بلاطة 0 0 0 5 0 '(0 0 5 0 5 5) '(3 1 4 1 4 2))", 23, 308, vlTypeSlab},
                      InsertionCase{L"(رمز 0 0 3 8 2 2)", 22, 297, vlTypeSign},
                      InsertionCase{L"(مسار 0 0 1 2 '(0 0 1 1 2 0))", 19, 210, vlTypePath},
                      InsertionCase{L"(إنارة 0 '(1 1 2.5))", 15, 400, vlTypeLight},
                      InsertionCase{L"(طابق 0 3 1 100)", 13, 421, vlTypeFloor},
                      InsertionCase{L"(واجهة 0 '(0 -5 5 -5))", 12, 432, vlTypeElevation},
                      InsertionCase{L"(عمود 0 0 0 3 1 1)", 8, 272, vlTypeColumn},
                      InsertionCase{L"(مصورة 0 '(10 10 2 0 0 1))", 7, 409, vlTypeCamera},
                      InsertionCase{L"(بعد 0 0 0.5 0 0 5 0)", 10, 287, vlTypeDimension}));

TEST_F(BuildingPrimitives, WallFieldsComeFromTheArguments) {
  int id = wall(0);
  Wall *w = static_cast<Wall *>(static_cast<void *>(vlObjectOfTypes(id, vlTypeWall)));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->justification, 1);
  EXPECT_EQ(w->height, 3);
  EXPECT_EQ(w->start.x, 0);
  EXPECT_EQ(w->end.x, 5);
  EXPECT_EQ(w->floor, vlVelor->currentFloor);
  EXPECT_EQ(mmIndexOf(vlVelor->currentFloor->walls, w), 0);
}

// A collaborator's command is script text: nothing it names is trusted.
TEST_F(BuildingPrimitives, EveryArgumentIndexAndIdIsCheckedBeforeAnythingChanges) {
  int wallId = wall(0);
  int lightId = -1;  // the default lamp's id: a live element that is no wall
  for (ListNode *n = vlVelor->lights->first; n; n = n->next) lightId = vlHeader(n->item)->id;
  ASSERT_GE(lightId, 0);
  const std::wstring w = std::to_wstring(wallId), l = std::to_wstring(lightId);
  const std::wstring refused[] = {
      L"(جدار 0 0 1 0 3 0 0 5 0)",            // six values in a flat run
      L"(جدار 5 0 1 0 3 '(0 0 5 0))",         // no group 5
      L"(جدار 0 1 1 0 3 '(0 0 5 0))",         // no floor 1
      L"(جدار 0 -1 1 0 3 '(0 0 5 0))",
      L"(جدار 0 0 1 7 3 '(0 0 5 0))",         // no composite 7
      L"(جدار 0 0 1 0 3 '(0 0 5))",           // three numbers for four
      L"(جدار 0 0 1 0 3 '(0 0 5 a))",
      L"(بلاطة 0 0 0 5 0 '(0 0 5 0 5))",      // an x without its y
      L"(بلاطة 0 0 0 5 0)",                   // no outline
      L"(رمز 0 0 1 8 2)",
      L"(مسار 0 0 1 1 '())",
      L"(مسار 0 0 1 1 '(0 0 1))",
      L"(فتحة 0 0 0 " + l + L" 1 2 1 1 0)",   // the host is not a wall
      L"(فتحة 0 0 0 999999 1 2 1 1 0)",
      L"(فتحة 0 0 0 -1 1 2 1 1 0)",
      L"(إنارة 0 '(1 1))",
      L"(طابق 0 3 1)",
      L"(واجهة 0 '(0 0 1))",
      L"(عمود 0 0 0 3 x 1)",
      L"(مصورة 0 '(1 1 1 1 1 1))",            // viewer on the target
      L"(مصورة 0 '(1 1 1 2 2))",
      L"(بعد 0 0 0.5 0 0 5)",
      L"(مقبض " + w + L" 0 1 1)",              // a wall has no vertices to edit
      L"(حذف_مقبض " + w + L" 0)",
      L"(حذف)",
      L"(حذف a)",
      L"(حذف 999999)",
      L"(حذف -1)",
      L"(هندسي 0 5 " + w + L" " + w + L")",   // kind 5 is no kind
      L"(هندسي 0 128 " + w + L" " + w + L")", // a wall is no floor
      L"(هندسي 9 4 0 0)",                     // no user 9
      L"(اختيار 5)",
      L"(انتقاء \"+\" \"g\" \"n\" \"*\")",
  };
  int32_t objects = static_cast<int32_t>(vlVelor->objects->count);
  const int next = nextId();
  for (const std::wstring &text : refused) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    bridge().reset();
    EXPECT_EQ(run(text), false_cell);
    EXPECT_EQ(transactions(), 1u);
    EXPECT_TRUE(bridge().statuses.empty());
    EXPECT_EQ(static_cast<int32_t>(vlVelor->objects->count), objects);
    EXPECT_EQ(nextId(), next);
  }
  expectSound();
}

// Ids that name nothing in the model are skipped; the current floor and the
// root entries stay, as with the delete tool.
TEST_F(BuildingPrimitives, RemovalSkipsUnknownIdsAndKeepsTheCurrentItems) {
  int first = wall(0);
  Floor *floor = vlVelor->currentFloor;
  std::wstring text = L"(حذف 999999 " + std::to_wstring(first) + L" " + std::to_wstring(floor->id) + L")";
  ASSERT_EQ(run(text), true_cell);
  EXPECT_EQ(last()->objects->count, 1u);
  EXPECT_EQ(floor->walls->count, 0u);
  EXPECT_TRUE(mmIndexOf(vlVelor->floors, floor) >= 0);
  EXPECT_EQ(run(L"(حذف " + std::to_wstring(floor->id) + L")"), false_cell);
  // Another floor is a kind the removal takes too, with what stands on it;
  // named after one of its walls, it is still taken out after the wall.
  ASSERT_EQ(run(L"(طابق 0 3 1 100)"), true_cell);
  Floor *upper = static_cast<Floor *>(vlVelor->floors->last->item);
  int onUpper = nextId();
  ASSERT_EQ(run(L"(جدار 0 1 1 0 3 '(0 0 5 0))"), true_cell);
  ASSERT_EQ(run(L"(حذف " + std::to_wstring(onUpper) + L" " + std::to_wstring(upper->id) + L")"), true_cell);
  EXPECT_EQ(vlVelor->floors->count, 1u);
  expectSound();
  run(L"(إلغاء)");
  EXPECT_EQ(vlVelor->floors->count, 2u);
  EXPECT_EQ(upper->walls->count, 1u);
  expectSound();
}

TEST_F(BuildingPrimitives, RemovalDropsRepeatedIdsAndUndoRestoresEveryElement) {
  int first = wall(0), second = wall(10);
  Floor *floor = vlVelor->currentFloor;
  std::wstring a = std::to_wstring(first), b = std::to_wstring(second);
  ASSERT_EQ(run(L"(حذف " + a + L" " + b + L" " + a + L" " + b + L")"), true_cell);
  EXPECT_EQ(transactions(), 3u);
  EXPECT_EQ(last()->type, 45);
  EXPECT_EQ(last()->objects->count, 2u);
  EXPECT_EQ(floor->walls->count, 0u);
  EXPECT_EQ(lastStatus(), 138);
  expectSound();
  ASSERT_EQ(run(L"(إلغاء)"), true_cell);
  EXPECT_EQ(floor->walls->count, 2u);
  EXPECT_EQ(lastStatus(), 139);
  expectSound();
  ASSERT_EQ(run(L"(إعادة)"), true_cell);
  EXPECT_EQ(floor->walls->count, 0u);
  // The document's teardown frees the removed walls once each (ASan checks).
}

// The items of a list, in order.
std::vector<void *> itemsOf(const List *list) {
  std::vector<void *> items;
  for (ListNode *n = list->first; n; n = n->next) items.push_back(n->item);
  return items;
}

// A removal of many elements at once (as the relay sends a selection) leaves
// every list of the model as taking them out one by one does: what stays
// keeps its order, among the group's records, the construction's users (each
// opening there twice, for its frame and its glazing), the floor's walls and
// its junctions, of which those between two removed walls or a removed and a
// kept one go. Undo brings every element back.
TEST_F(BuildingPrimitives, RemovalOfManyElementsKeepsTheOrderOfWhatStays) {
  Floor *floor = vlVelor->currentFloor;
  std::vector<int> walls, openings;
  for (int i = 0; i < 24; i++) {  // a row of walls joined end to end
    walls.push_back(wall(5.0 * i));
    openings.push_back(nextId());
    ASSERT_EQ(run(L"(فتحة 0 0 0 " + std::to_wstring(walls.back()) + L" 1 2 1 1 0)"), true_cell);
  }
  // Walls across the row at junctions 0, 4, 8 ... (x 5, 25, 45 ...), which
  // then join three walls: a removal of one leaves two.
  for (int k = 0; k < 23; k += 4) {
    std::wstring x = std::to_wstring(5 * (k + 1));
    ASSERT_EQ(run(L"(جدار 0 0 1 0 3 '(" + x + L" 0 " + x + L" 5))"), true_cell);
  }
  auto element = [](int id) { return static_cast<void *>(vlObjectById(id)); };
  const std::vector<void *> records = itemsOf(vlVelor->currentGroup->records);
  const std::vector<void *> users = itemsOf(vlVelor->currentComposite->users);
  const std::vector<void *> floorWalls = itemsOf(floor->walls);
  const std::vector<void *> junctions = itemsOf(floor->junctions);
  ASSERT_EQ(junctions.size(), 23u);
  // Walls 1, 2, 5, 6, 9, 10 ... go, with their openings, and the opening of
  // every kept wall but the first goes alone; the ids come last first.
  auto removedWall = [](int i) { return i % 4 == 1 || i % 4 == 2; };
  std::set<void *> gone;
  std::wstring text = L"(حذف";
  for (int i = 23; i >= 0; i--) {
    int id = removedWall(i) ? walls[i] : i ? openings[i] : -1;
    if (id < 0) continue;
    text += L" " + std::to_wstring(id);
    gone.insert(element(id));
    if (removedWall(i)) gone.insert(element(openings[i]));
  }
  ASSERT_EQ(run(text + L")"), true_cell);
  ASSERT_EQ(last()->type, 45);
  auto staying = [&](std::vector<void *> items) {
    std::erase_if(items, [&](void *e) { return gone.count(e) != 0; });
    return items;
  };
  EXPECT_EQ(itemsOf(vlVelor->currentGroup->records), staying(records));
  EXPECT_EQ(itemsOf(vlVelor->currentComposite->users), staying(users));
  EXPECT_EQ(itemsOf(floor->walls), staying(floorWalls));
  // Junction k joins walls k and k + 1: those between two kept walls stay,
  // and those that a wall across the row keeps at two walls.
  std::vector<void *> keptJunctions;
  for (int k = 0; k < 23; k++)
    if ((!removedWall(k) && !removedWall(k + 1)) || k % 4 == 0) keptJunctions.push_back(junctions[k]);
  EXPECT_EQ(keptJunctions.size(), 11u);
  EXPECT_EQ(itemsOf(floor->junctions), keptJunctions);
  expectSound();
  ASSERT_EQ(run(L"(إلغاء)"), true_cell);
  EXPECT_EQ(floor->walls->count, 30u);
  EXPECT_EQ(floor->junctions->count, 23u);
  for (int id : openings) EXPECT_TRUE(vlIsElementInModel(vlObjectById(id))) << id;
  expectSound();
}

// What a regeneration and the joins of the current floor show, to compare a
// model with itself after an edit and its undo: every wall's points,
// corners, mitre states and the junctions at its ends (point, members in
// order, outline), and every building solid's faces by element id.
struct JoinsAndSolids {
  std::map<int, std::vector<double>> walls;
  std::map<int, std::vector<std::vector<double>>> solids;
  bool operator==(const JoinsAndSolids &) const = default;
};

std::vector<double> junctionOf(const Junction *j) {
  std::vector<double> v;
  if (!j) return v;
  v = {j->point.x, j->point.y, j->size};
  for (ListNode *n = j->members->first; n; n = n->next) v.push_back(static_cast<Wall *>(n->item)->id);
  for (ListNode *n = j->outline->coordinates->first; n; n = n->next) {
    const Vector &p = static_cast<Coordinate *>(n->item)->position;
    v.insert(v.end(), {p.x, p.y});
  }
  return v;
}

JoinsAndSolids joinsAndSolids() {
  JoinsAndSolids r;
  for (ListNode *n = vlVelor->currentFloor->walls->first; n; n = n->next) {
    const Wall *w = static_cast<Wall *>(n->item);
    std::vector<double> &v = r.walls[w->id];
    v = {w->start.x, w->start.y, w->end.x, w->end.y, double(w->startMitre), double(w->endMitre)};
    for (const Vector &c : w->corners) v.insert(v.end(), {c.x, c.y});
    for (const Junction *j : {w->startJunction, w->endJunction}) {
      std::vector<double> at = junctionOf(j);
      v.push_back(double(at.size()));
      v.insert(v.end(), at.begin(), at.end());
    }
  }
  vlForgetCachedSolids();
  vlRegenerateBuildingSolids();
  for (ListNode *n = vlVelor->solids->first; n; n = n->next) {
    const Solid *s = static_cast<Solid *>(n->item);
    std::vector<std::vector<double>> &faces = r.solids[s->elementId];
    for (ListNode *f = s->faces->first; f; f = f->next) {
      std::vector<double> face;
      for (const Coordinate *c : static_cast<Face *>(f->item)->vertices)
        face.insert(face.end(), {c->position.x, c->position.y, c->position.z});
      faces.push_back(face);
    }
    std::sort(faces.begin(), faces.end());
  }
  return r;
}

// The undo of a removal of many walls joins each wall that comes back
// through one index of its floor's wall ends: the walls meet the partners,
// junctions (corners, crosses, tees) and mitres they had, and the solids
// regenerated are those of before the removal; so does the redo's undo.
TEST_F(BuildingPrimitives, UndoOfARemovalGivesBackTheJoinsAndSolids) {
  // A grid of 4 x 2 cells of 5 m, every wall one cell long, one face on the
  // axis (mitred ends), with a window in every other wall.
  std::vector<int> ids;
  auto put = [&](double x0, double y0, double x1, double y1) {
    ids.push_back(nextId());
    ASSERT_EQ(run(L"(جدار 0 0 0 0 3 '(" + std::to_wstring(x0) + L" " + std::to_wstring(y0) + L" " +
                  std::to_wstring(x1) + L" " + std::to_wstring(y1) + L"))"),
              true_cell);
    if (ids.size() % 2) {
      ASSERT_EQ(run(L"(فتحة 0 0 0 " + std::to_wstring(ids.back()) + L" 1 2.2 0.9 1.2 " +
                    std::to_wstring(ids.size() % 3) + L")"),
                true_cell);
    }
  };
  for (int row = 0; row <= 2; row++)
    for (int i = 0; i < 4; i++) put(5.0 * i, 5.0 * row, 5.0 * i + 5, 5.0 * row);
  for (int col = 0; col <= 4; col++)
    for (int i = 0; i < 2; i++) put(5.0 * col, 5.0 * i + 5, 5.0 * col, 5.0 * i);  // drawn downwards
  const JoinsAndSolids before = joinsAndSolids();
  ASSERT_EQ(vlVelor->currentFloor->junctions->count, 15u);
  // Every third wall and the whole middle row go: corners, tees and crosses
  // lose members, some junctions go.
  std::wstring text = L"(حذف";
  int removed = 0;
  for (size_t i = 0; i < ids.size(); i++)
    if (i % 3 == 0 || (i >= 4 && i < 8)) {
      text += L" " + std::to_wstring(ids[i]);
      removed++;
    }
  ASSERT_GE(removed, 8);  // many at once
  ASSERT_EQ(run(text + L")"), true_cell);
  ASSERT_NE(joinsAndSolids(), before);
  expectSound();
  ASSERT_EQ(run(L"(إلغاء)"), true_cell);
  EXPECT_EQ(joinsAndSolids(), before);
  expectSound();
  ASSERT_EQ(run(L"(إعادة)"), true_cell);
  ASSERT_EQ(run(L"(إلغاء)"), true_cell);
  EXPECT_EQ(joinsAndSolids(), before);
  expectSound();
}

// A removed wall, or one whose insertion is undone, keeps its id but belongs
// to its transaction, which frees it when the history is cut: a second
// removal would free it twice, an opening would be left on a freed host.
TEST_F(BuildingPrimitives, ElementsOutOfTheModelAreRefusedThoughTheirIdsLive) {
  std::wstring a = std::to_wstring(wall(0));
  ASSERT_EQ(run(L"(حذف " + a + L")"), true_cell);
  EXPECT_EQ(run(L"(حذف " + a + L")"), false_cell);
  EXPECT_EQ(run(L"(فتحة 0 0 0 " + a + L" 1 2 1 1 0)"), false_cell);
  run(L"(إلغاء)");
  EXPECT_EQ(run(L"(فتحة 0 0 0 " + a + L" 1 2 1 1 0)"), true_cell);
  std::wstring b = std::to_wstring(wall(10));
  run(L"(إلغاء)");
  EXPECT_EQ(run(L"(حذف " + b + L")"), false_cell);
  EXPECT_EQ(run(L"(فتحة 0 0 0 " + b + L" 1 2 1 1 0)"), false_cell);
  std::wstring p = std::to_wstring(nextId());
  ASSERT_EQ(run(L"(مسار 0 0 1 1 '(0 0 1 0 2 0))"), true_cell);  // cuts the undone wall
  run(L"(إلغاء)");
  EXPECT_EQ(run(L"(مقبض " + p + L" 0 5 5)"), false_cell);
  EXPECT_EQ(run(L"(حذف_مقبض " + p + L" 0)"), false_cell);
  expectSound();
}

TEST_F(BuildingPrimitives, AnOpeningGoesIntoItsHostWall) {
  int host = wall(0);
  int id = nextId();
  Composite *composite = vlVelor->currentComposite;
  ASSERT_EQ(run(L"(فتحة 0 0 0 " + std::to_wstring(host) + L" 1 2 0.9 1.2 1)"), true_cell);
  EXPECT_EQ(vlVelor->currentComposite, composite);
  EXPECT_EQ(vlVelor->prototypes.opening->frameComposite, mmNthItem(vlVelor->composites, 0));
  Opening *o = static_cast<Opening *>(static_cast<void *>(vlObjectOfTypes(id, vlTypeOpening)));
  ASSERT_NE(o, nullptr);
  Wall *w = static_cast<Wall *>(static_cast<void *>(vlObjectOfTypes(host, vlTypeWall)));
  EXPECT_EQ(o->wall, w);
  EXPECT_EQ(mmIndexOf(w->openings, o), 0);
  EXPECT_EQ(o->start, 1);
  EXPECT_EQ(o->end, 2);
  EXPECT_EQ(o->apron, 0.9);
  EXPECT_EQ(o->height, 1.2);
  EXPECT_EQ(o->style, 1);
  EXPECT_EQ(lastStatus(), 229);
  expectSound();
}

TEST_F(BuildingPrimitives, AFloorAtAnExistingLevelBecomesCurrentAndNoneIsMade) {
  Floor *ground = vlVelor->currentFloor;
  ASSERT_EQ(run(L"(طابق 0 3 1 100)"), true_cell);
  Floor *upper = static_cast<Floor *>(vlVelor->floors->last->item);
  ASSERT_NE(upper, ground);
  EXPECT_EQ(upper->level, 3);
  EXPECT_EQ(vlVelor->currentFloor, ground);  // a new floor is not made current
  ASSERT_EQ(run(L"(طابق 0 3 1 100)"), true_cell);
  EXPECT_EQ(vlVelor->currentFloor, upper);
  ASSERT_EQ(run(L"(طابق 0 0 1 100)"), true_cell);
  EXPECT_EQ(vlVelor->currentFloor, ground);
  EXPECT_EQ(transactions(), 1u);
  EXPECT_EQ(lastStatus(), 423);
  EXPECT_EQ(vlVelor->floors->count, 2u);
}

TEST_F(BuildingPrimitives, VertexEditsOfAPathUndo) {
  int id = nextId();
  ASSERT_EQ(run(L"(مسار 0 0 1 1 '(0 0 1 0 2 0))"), true_cell);
  Path *path = static_cast<Path *>(static_cast<void *>(vlObjectOfTypes(id, vlTypePath)));
  ASSERT_NE(path, nullptr);
  std::wstring p = std::to_wstring(id);
  ASSERT_EQ(run(L"(مقبض " + p + L" 1 0.5 1)"), true_cell);
  ASSERT_EQ(path->polyline->coordinates->count, 4u);
  auto at = [&](uint32_t i) { return static_cast<Coordinate *>(mmNthItem(path->polyline->coordinates, i))->position; };
  EXPECT_EQ(at(1).x, 0.5);
  EXPECT_EQ(at(1).y, 1);
  EXPECT_EQ(run(L"(مقبض " + p + L" 5 0 0)"), false_cell);  // past the end
  ASSERT_EQ(run(L"(حذف_مقبض " + p + L" 0)"), true_cell);
  EXPECT_EQ(lastStatus(), 148);
  EXPECT_EQ(path->polyline->coordinates->count, 3u);
  EXPECT_EQ(at(0).x, 0.5);
  EXPECT_EQ(run(L"(حذف_مقبض " + p + L" 3)"), false_cell);
  run(L"(إلغاء)");
  EXPECT_EQ(path->polyline->coordinates->count, 4u);
  EXPECT_EQ(at(0).x, 0);
  run(L"(إلغاء)");
  EXPECT_EQ(path->polyline->coordinates->count, 3u);
  EXPECT_EQ(at(1).x, 1);
  run(L"(إعادة)");
  EXPECT_EQ(at(1).x, 0.5);
  expectSound();
}

TEST_F(BuildingPrimitives, ASlabKeepsThreeVerticesAtLeast) {
  int id = nextId();
  ASSERT_EQ(run(L"(بلاطة 0 0 0 5 0 '(0 0 5 0 5 5))"), true_cell);
  EXPECT_EQ(run(L"(حذف_مقبض " + std::to_wstring(id) + L" 0)"), false_cell);
  ASSERT_EQ(run(L"(مقبض " + std::to_wstring(id) + L" 3 0 5)"), true_cell);
  EXPECT_EQ(run(L"(حذف_مقبض " + std::to_wstring(id) + L" 0)"), true_cell);
  expectSound();
}

// A slab corner put on top of the corner before or after it (the last one
// too, across the closing side) is refused with the text the vertex tools
// give; a path may repeat its points.
TEST_F(BuildingPrimitives, ASlabCornerOnItsNeighbourIsRefused) {
  const int id = nextId();
  ASSERT_EQ(run(L"(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 0 4))"), true_cell);
  const std::wstring s = std::to_wstring(id);
  const uint32_t before = transactions();
  for (const wchar_t *corner : {L" 1 0 0)", L" 1 4 0)", L" 0 0 4)", L" 4 0 0)", L" 4 0 4)"}) {
    SCOPED_TRACE(std::string(corner, corner + std::wcslen(corner)));
    bridge().reset();
    EXPECT_EQ(run(L"(مقبض " + s + corner), false_cell);
    EXPECT_EQ(lastStatus(), vlTextOutlineEditRefused);
    EXPECT_EQ(transactions(), before);
  }
  EXPECT_EQ(run(L"(مقبض " + s + L" 1 2 -1)"), true_cell);
  const int path = nextId();
  ASSERT_EQ(run(L"(مسار 0 0 1 1 '(0 0 1 0 2 0))"), true_cell);
  EXPECT_EQ(run(L"(مقبض " + std::to_wstring(path) + L" 1 0 0)"), true_cell);
  expectSound();
}

// The vertex primitives keep a slab outline to the rule every entry keeps:
// an insertion or removal that would leave sides crossing or touching, a
// spike out and back, fewer than three corners or an outline that had an
// area without one is refused with the text the vertex tools give, the slab
// and the history untouched; one that leaves the outline clockwise turns it
// round. Either way the slab keeps its solid, what is in
// memory is what a save and an open give back byte for byte, vertex indexes
// name the same corners after the open, and undo gives the outline back.
TEST_F(BuildingPrimitives, VertexEditsKeepTheOutlineAsEveryEntryKeepsIt) {
  struct Case {
    const char *name;
    const wchar_t *outline;
    const wchar_t *edit;  // the primitive and its arguments after the id
    bool refused;
    std::vector<std::pair<double, double>> after;  // the outline after an edit that is taken
  } cases[] = {
      {"insertion making a bow-tie", L"0 0 4 0 4 4 0 4", L"مقبض ID 1 2 6", true, {}},
      {"insertion onto another side", L"0 0 4 0 4 4 0 4", L"مقبض ID 1 2 4", true, {}},
      {"insertion of a spike out and back", L"0 0 4 0 4 4 0 4", L"مقبض ID 2 4 -2", true, {}},
      {"insertion onto a corner further on", L"0 0 4 0 4 4 0 4", L"مقبض ID 1 4 4", true, {}},
      {"insertion that turns the outline", L"0 0 1 0 0 1", L"مقبض ID 2 -5 -5", false,
       {{0, 1}, {-5, -5}, {1, 0}, {0, 0}}},
      {"insertion beside the outline", L"0 0 4 0 4 4 0 4", L"مقبض ID 1 2 -1", false,
       {{0, 0}, {2, -1}, {4, 0}, {4, 4}, {0, 4}}},
      {"removal of a triangle's corner", L"0 0 5 0 5 5", L"حذف_مقبض ID 0", true, {}},
      {"removal leaving the other corners in line", L"0 0 10 0 0 10 -10 0", L"حذف_مقبض ID 2", true, {}},
      {"removal of a gable's tip", L"0 0 10 0 10 10 5 15 0 10", L"حذف_مقبض ID 3", false,
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"removal making two sides cross", L"0 0 4 0 4 4 2 1 0 4", L"حذف_مقبض ID 1", true, {}},
      {"removal that turns the outline", L"0 1 -5 -5 1 0 0 0", L"حذف_مقبض ID 1", false, {{0, 0}, {1, 0}, {0, 1}}},
  };
  auto outer = outerOfSlab;
  auto volume = [](int id) {
    mmClearList(vlVelor->solids);
    vlBuildSolids();
    double total = 0;
    for (ListNode *n = vlVelor->solids->first; n; n = n->next)
      if (static_cast<const Solid *>(n->item)->elementId == id) total += kwSolidVolume(static_cast<Solid *>(n->item));
    return total;
  };
  auto encode = [] {
    std::vector<unsigned char> bytes;
    EXPECT_EQ(vlEncodeDocument(&bytes, 27), 1);
    return bytes;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    vlDestroyDocument();
    ASSERT_EQ(vlCreateDocument(0), 1);
    const int id = nextId();
    ASSERT_EQ(run(std::wstring(L"(بلاطة 0 0 0 5 0 '(") + c.outline + L"))"), true_cell);
    const auto before = outer(id);
    const uint32_t history = transactions();
    std::wstring edit = c.edit;
    edit.replace(edit.find(L"ID"), 2, std::to_wstring(id));
    bridge().reset();
    Cell *result = run(L"(" + edit + L")");
    if (c.refused) {
      EXPECT_EQ(result, false_cell);
      EXPECT_EQ(lastStatus(), vlTextOutlineEditRefused);
      EXPECT_EQ(outer(id), before);
      EXPECT_EQ(transactions(), history) << "nothing to undo or redo";
    } else {
      ASSERT_EQ(result, true_cell);
      EXPECT_EQ(outer(id), c.after);
      ASSERT_EQ(run(L"(إلغاء)"), true_cell);
      EXPECT_EQ(outer(id), before) << "undo gives the outline back";
      ASSERT_EQ(run(L"(إعادة)"), true_cell);
      EXPECT_EQ(outer(id), c.after);
    }
    const Slab *slab = static_cast<const Slab *>(static_cast<void *>(vlObjectOfTypes(id, vlTypeSlab)));
    ASSERT_NE(slab, nullptr);
    EXPECT_GT(vlSlabArea(slab), 0);
    EXPECT_NEAR(volume(id), vlSlabArea(slab) * vlCompositeThickness(slab->composite), 1e-9) << "the solid is there";
    expectSound();
    const auto inMemory = outer(id);
    const std::vector<unsigned char> saved = encode();
    ASSERT_EQ(vlReadDocumentBytes(saved.data(), saved.size(), 0), 1);
    EXPECT_EQ(outer(id), inMemory);
    EXPECT_TRUE(encode() == saved) << "save, open, save give the same bytes";
  }
}

TEST_F(BuildingPrimitives, AScriptEditDropsTheRedoHistory) {
  wall(0);
  run(L"(إلغاء)");
  wall(10);
  EXPECT_EQ(transactions(), 1u);
  EXPECT_EQ(run(L"(إعادة)"), true_cell);  // nothing to redo: still true
  EXPECT_EQ(lastStatus(), 56);
}

TEST_F(BuildingPrimitives, GeometralEditIsOneTransactionOfFourInts) {
  Floor *ground = vlVelor->currentFloor;
  run(L"(طابق 0 3 1 100)");
  Floor *upper = static_cast<Floor *>(vlVelor->floors->last->item);
  vlSetCurrentFloor(upper);
  std::wstring text = L"(هندسي 0 128 " + std::to_wstring(ground->id) + L" " + std::to_wstring(upper->id) + L")";
  vlVelor->connected = 1;
  ASSERT_EQ(run(text), true_cell);
  EXPECT_EQ(last()->type, 4);
  EXPECT_EQ(vlVelor->currentFloor, ground);
  EXPECT_EQ(lastStatus(), 57);
  run(L"(إلغاء)");
  EXPECT_EQ(vlVelor->currentFloor, upper);
  EXPECT_EQ(lastStatus(), 58);
  vlVelor->connected = 0;
}

// The select primitive runs the query selection by name: the walls whose
// name holds the text become selected and the status shows the count.
TEST_F(BuildingPrimitives, SelectByNameSelectsAndShowsTheCount) {
  ObjectHeader *a = vlObjectById(wall(0)), *b = vlObjectById(wall(10));
  ASSERT_TRUE(a && b && a->group);
  if (!a->group->fieldNames->count) {
    char *field = static_cast<char *>(mmAllocate(8));
    std::strcpy(field, "Name");
    mmAppendItem(a->group->fieldNames, field);
  }
  for (ObjectHeader *e : {a, b})
    if (!e->attributes->count) vlAppendAttribute(e, "");
  std::strcpy(static_cast<char *>(a->attributes->first->item), "Outer wall");
  std::strcpy(static_cast<char *>(b->attributes->first->item), "Door");
  vlVelor->viewKind = 1;
  ASSERT_EQ(run(L"(اختيار \"WALL\")"), true_cell);
  EXPECT_EQ(a->selected, 1);
  EXPECT_EQ(b->selected, 0);
  EXPECT_EQ(lastStatus(), 63);
  EXPECT_EQ(bridge().statuses.back().detail, "1");
  EXPECT_EQ(vlVelor->currentAction, 50);
}

TEST_F(BuildingPrimitives, TextArgumentsAreCutAtACharacterBoundary) {
  std::wstring longName(300, L'ج');  // two bytes each in UTF-8
  ASSERT_EQ(run(L"(اختيار \"" + longName + L"\")"), true_cell);
  std::string query = vlDefaultSelectQuery;
  EXPECT_EQ(query.size(), 254u);
  EXPECT_EQ(query.substr(0, 2), "\xd8\xac");
}

// Memory that runs out at any allocation of a script edit, or of the undo of
// a removal, leaves a sound document that undo and redo can still walk.
TEST_F(BuildingPrimitives, EditsSurviveEachFailedAllocation) {
  const wchar_t *edits[] = {
      L"(جدار 0 0 1 0 3 '(0 0 5 0))", L"(بلاطة 0 0 0 5 0 '(0 0 5 0 5 5))", L"(رمز 0 0 1 8 2 2)",
      L"(مسار 0 0 1 1 '(0 0 1 1 2 0))", L"(طابق 0 3 1 100)", L"(مصورة 0 '(10 10 2 0 0 1))",
      L"(واجهة 0 '(0 -5 5 -5))", L"(بعد 0 0 0.5 0 0 5 0)", L"(إنارة 0 '(1 1 2.5))",
      L"(إلغاء)",  // of the removal made below
  };
  for (const wchar_t *edit : edits) {
    SCOPED_TRACE(&edit - edits);
    bool last = std::wcscmp(edit, L"(إلغاء)") == 0;
    uint32_t n = 1;
    for (; n < 400; n++) {
      vlDestroyDocument();
      ASSERT_EQ(vlCreateDocument(0), 1);
      if (last) {
        int a = wall(0), b = wall(10);
        run(L"(حذف " + std::to_wstring(a) + L" " + std::to_wstring(b) + L")");
      }
      uint64_t before = mmAllocationCount();
      mmFailAllocation(n);
      run(edit);
      bool failed = mmAllocationCount() - before >= n;
      mmFailAllocation(0);
      ASSERT_EQ(vlCheckDocument(), 1) << "allocation " << n << ": " << vlDocumentFault();
      run(L"(إلغاء)");
      run(L"(إعادة)");
      run(L"(إعادة)");
      ASSERT_EQ(vlCheckDocument(), 1) << "allocation " << n << " after undo and redo: " << vlDocumentFault();
      if (!failed) break;
    }
    EXPECT_GT(n, 1u);  // some allocation of the edit was made to fail
    EXPECT_LT(n, 400u);
  }
}

}  // namespace

// ---- Outlines and sizes as they enter ---------------------------------------------------

namespace {

using Outline = std::vector<std::pair<double, double>>;

// One script edit and what the document holds after it. A slab's outer
// boundary is kept without a closing repeat, counter-clockwise, first point
// first; its volume is the area of the points given times the construction's
// thickness. A refusal says why and adds nothing.
struct ShapeCase {
  const char *name;
  const wchar_t *text;
  int status;        // last status text: 308 slab done, 217 wall, 229 opening, 272 post, or the refusal
  const char *detail;  // of the refusal ("" when made)
  Outline kept;      // a slab's outer boundary as stored
  double area;       // the slab's area (outer minus holes), from the points given
};

void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.name; }

class ShapesAsTheyEnter : public BuildingPrimitives, public ::testing::WithParamInterface<ShapeCase> {
 protected:
  void TearDown() override {
    vlDefaultLanguage = language;
    BuildingPrimitives::TearDown();
  }
  const int language = vlDefaultLanguage;
  static std::vector<unsigned char> encode() {
    std::vector<unsigned char> bytes;
    EXPECT_EQ(vlEncodeDocument(&bytes, 27), 1);
    return bytes;
  }
  static Outline outerOf(const Slab *slab) {
    Outline out;
    const Polyline *outer = static_cast<const Polyline *>(mmNthItem(slab->region->polylines, 0));
    for (ListNode *n = outer->coordinates->first; n; n = n->next) {
      const Vector &p = static_cast<Coordinate *>(n->item)->position;
      out.push_back({p.x, p.y});
    }
    return out;
  }
  static Slab *lastSlab() {
    List *slabs = vlVelor->currentFloor->slabs;
    return slabs->last ? static_cast<Slab *>(slabs->last->item) : nullptr;
  }
  // The volume of the building solids made for the element with this id.
  static double solidVolume(int id) {
    mmClearList(vlVelor->solids);
    vlBuildSolids();
    double volume = 0;
    for (ListNode *n = vlVelor->solids->first; n; n = n->next) {
      const Solid *solid = static_cast<const Solid *>(n->item);
      if (solid->elementId == id) volume += kwSolidVolume(solid);
    }
    return volume;
  }
};

// Each case runs on a fresh document that holds one wall (id 6, 5 m long,
// 3 m high) for the openings.
TEST_P(ShapesAsTheyEnter, KeptAsASaveAndAnOpenGiveThemBack) {
  const ShapeCase &c = GetParam();
  vlDefaultLanguage = 2;  // the refusals' details in English
  const int host = wall(0);
  ASSERT_EQ(host, 6);
  const uint32_t before = transactions();
  const int id = nextId();
  bridge().reset();
  Cell *result = run(c.text);
  ASSERT_FALSE(bridge().statuses.empty());
  EXPECT_EQ(bridge().statuses.back().text, c.status);
  if (*c.detail) {
    EXPECT_EQ(result, false_cell);
    EXPECT_EQ(bridge().statuses.back().detail, c.detail);
    EXPECT_EQ(transactions(), before);
    EXPECT_EQ(nextId(), id);
    expectSound();
    return;
  }
  ASSERT_EQ(result, true_cell);
  ASSERT_EQ(transactions(), before + 1);
  if (!c.kept.empty()) {
    Slab *slab = lastSlab();
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(outerOf(slab), c.kept);
    EXPECT_NEAR(vlSlabArea(slab), c.area, 1e-9);
    EXPECT_NEAR(solidVolume(id), c.area * vlCompositeThickness(slab->composite), 1e-9);
  }
  // No inside-out or NaN solid, in the checker's eyes too.
  solidVolume(id);
  expectSound();
  // What is in memory is what an open of its save gives back, byte for byte,
  // and vertex indexes name the same corners.
  const std::vector<unsigned char> saved = encode();
  ASSERT_EQ(vlReadDocumentBytes(saved.data(), saved.size(), 0), 1);
  EXPECT_TRUE(encode() == saved);
  if (!c.kept.empty()) {
    ASSERT_NE(lastSlab(), nullptr);
    EXPECT_EQ(outerOf(lastSlab()), c.kept);
  }
}

const Outline kSquare4{{0, 0}, {4, 0}, {4, 4}, {0, 4}};

INSTANTIATE_TEST_SUITE_P(
    Script, ShapesAsTheyEnter,
    ::testing::Values(
        ShapeCase{"counter-clockwise square", L"(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 0 4))", 308, "", kSquare4, 16},
        ShapeCase{"closing repeat", L"(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 0 4 0 0))", 308, "", kSquare4, 16},
        ShapeCase{"clockwise", L"(بلاطة 0 0 0 5 0 '(0 0 0 4 4 4 4 0))", 308, "", kSquare4, 16},
        ShapeCase{"repeated points", L"(بلاطة 0 0 0 5 0 '(0 0 4 0 4 0 4 4 0 4 0 4))", 308, "", kSquare4, 16},
        ShapeCase{"clockwise hole closed by a repeat",
                  L"(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 0 4 0 0) '(1 1 1 2 2 2 2 1 1 1))", 308, "", kSquare4, 15},
        ShapeCase{"two points", L"(بلاطة 0 0 0 5 0 '(0 0 5 0))", vlTextOutlineNoArea, "outline 1 of 1", {}, 0},
        ShapeCase{"points in line", L"(بلاطة 0 0 0 5 0 '(0 0 1 1 2 2 3 3))", vlTextOutlineNoArea,
                  "outline 1 of 1", {}, 0},
        ShapeCase{"a triangle closed on its second point", L"(بلاطة 0 0 0 5 0 '(0 0 4 0 0 0))",
                  vlTextOutlineNoArea, "outline 1 of 1", {}, 0},
        ShapeCase{"bow-tie", L"(بلاطة 0 0 0 5 0 '(0 0 4 4 4 0 0 4))", vlTextOutlineCrossing, "outline 1 of 1",
                  {}, 0},
        ShapeCase{"crossing itself", L"(بلاطة 0 0 0 5 0 '(0 0 1 1 3 0 4 2))", vlTextOutlineCrossing,
                  "outline 1 of 1", {}, 0},
        ShapeCase{"bow-tie of unequal loops", L"(بلاطة 0 0 0 5 0 '(0 0 4 4 4 0 0 6))", vlTextOutlineCrossing,
                  "outline 1 of 1", {}, 0},
        ShapeCase{"a corner on another side", L"(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 2 0 0 4))", vlTextOutlineCrossing,
                  "outline 1 of 1", {}, 0},
        ShapeCase{"a point passed twice", L"(بلاطة 0 0 0 5 0 '(0 0 2 2 4 0 4 4 2 2 0 4))", vlTextOutlineCrossing,
                  "outline 1 of 1", {}, 0},
        ShapeCase{"a hole that crosses itself", L"(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 0 4) '(1 1 3 3 3 1 1 3))",
                  vlTextOutlineCrossing, "outline 2 of 2", {}, 0},
        ShapeCase{"a spike out and back", L"(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 2 4 2 6 2 4 0 4))", 308, "",
                  {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {0, 4}}, 16},
        ShapeCase{"a spike out and back at the first point", L"(بلاطة 0 0 0 5 0 '(2 6 2 4 0 4 0 0 4 0 4 4 2 4))",
                  308, "", {{2, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}}, 16},
        ShapeCase{"a spike out and back along a side", L"(بلاطة 0 0 0 5 0 '(0 0 6 0 4 0 4 4 0 4))", 308, "",
                  kSquare4, 16},
        ShapeCase{"hole of one point", L"(بلاطة 0 0 0 5 0 '(0 0 5 0 5 5) '(1 1))", vlTextOutlineNoArea,
                  "outline 2 of 2", {}, 0},
        ShapeCase{"hole of no area", L"(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 0 4) '(1 1 2 2 3 3))", vlTextOutlineNoArea,
                  "outline 2 of 2", {}, 0},
        ShapeCase{"slab wider than any building", L"(بلاطة 0 0 0 5 0 '(0 0 200000 0 0 4))", vlTextSizeRefused,
                  "200000", {}, 0},
        ShapeCase{"slab point beyond the import limit", L"(بلاطة 0 0 0 5 0 '(0 0 4 0 2000000000 4))",
                  vlTextSizeRefused, "2e+09", {}, 0},
        ShapeCase{"wall", L"(جدار 0 0 1 0 3 '(0 5 5 5))", 217, "", {}, 0},
        ShapeCase{"wall of height 0", L"(جدار 0 0 1 0 0 '(0 5 5 5))", 217, "", {}, 0},
        ShapeCase{"wall of negative height", L"(جدار 0 0 1 0 -3 '(0 5 5 5))", vlTextSizeRefused, "-3", {}, 0},
        ShapeCase{"wall of height 1e308", L"(state (e n) (if (= n 0) 1 (* 10 (e (- n 1))))) (جدار 0 0 1 0 (e 308) '(0 5 5 5))", vlTextSizeRefused, "1e+308", {}, 0},
        ShapeCase{"wall of infinite height", L"(جدار 0 0 1 0 (/ 1 0) '(0 5 5 5))", vlTextSizeRefused, "inf",
                  {}, 0},
        ShapeCase{"wall longer than any building", L"(جدار 0 0 1 0 3 '(0 0 300000 0))", vlTextSizeRefused,
                  "300000", {}, 0},
        ShapeCase{"opening", L"(فتحة 0 0 0 6 1 2 1 1 0)", 229, "", {}, 0},
        ShapeCase{"door on the floor", L"(فتحة 0 0 0 6 1 2 0 2.1 0)", 229, "", {}, 0},
        ShapeCase{"opening 1e6 m high", L"(فتحة 0 0 0 6 1 2 1 1000000 0)", vlTextSizeRefused, "1e+06", {}, 0},
        ShapeCase{"opening of height 1e308", L"(state (e n) (if (= n 0) 1 (* 10 (e (- n 1))))) (فتحة 0 0 0 6 1 2 1 (e 308) 0)", vlTextSizeRefused, "1e+308", {},
                  0},
        ShapeCase{"opening of negative height", L"(فتحة 0 0 0 6 1 2 1 -1 0)", vlTextSizeRefused, "-1", {}, 0},
        ShapeCase{"opening below the floor", L"(فتحة 0 0 0 6 1 2 -0.5 1 0)", vlTextSizeRefused, "-0.5", {}, 0},
        ShapeCase{"opening before the wall's start", L"(فتحة 0 0 0 6 -1 2 1 1 0)", vlTextSizeRefused, "-1", {},
                  0},
        ShapeCase{"opening of negative width", L"(فتحة 0 0 0 6 2 1 1 1 0)", vlTextSizeRefused, "-1", {}, 0},
        ShapeCase{"post", L"(عمود 0 0 0 3 1 1)", 272, "", {}, 0},
        ShapeCase{"post of negative height", L"(عمود 0 0 0 -3 1 1)", vlTextSizeRefused, "-3", {}, 0},
        ShapeCase{"basement floor", L"(طابق 0 -3 1 100)", 421, "", {}, 0},
        ShapeCase{"floor beyond any building", L"(طابق 0 1000000000 1 100)", vlTextSizeRefused, "1e+09", {},
                  0}));

// A smoothed slab is made from the closed spline through its corners, whose
// arcs overshoot a sharp corner: a narrow slit drawn with smoothing crosses
// itself and would make no solid. The slab primitive refuses it saying why,
// and the vertex primitive refuses to narrow a smoothed outline into one;
// drawn as it is (smoothing 1) the same outline comes in with its solid.
TEST_F(BuildingPrimitives, ASmoothedOutlineWhoseArcsCrossIsRefused) {
  const std::wstring slit = L"(بلاطة 0 0 0 5 0 '(0 0 10 0 10 10 5.2 10 5.2 1 4.8 1 4.8 10 0 10))";
  const int language = vlDefaultLanguage;
  vlDefaultLanguage = 2;
  vlVelor->prototypes.slab->smoothing = 8;
  bridge().reset();
  EXPECT_EQ(run(slit), false_cell);
  ASSERT_FALSE(bridge().statuses.empty());
  EXPECT_EQ(bridge().statuses.back().text, vlTextOutlineArcsCross);
  EXPECT_EQ(bridge().statuses.back().detail, "outline 1 of 1");
  EXPECT_EQ(transactions(), 0u);
  // A notch whose left side slants is smoothed without crossing; a corner
  // that makes that side upright, the notch a slit, is refused.
  const int id = nextId();
  ASSERT_EQ(run(L"(بلاطة 0 0 0 5 0 '(0 0 10 0 10 10 5.2 10 5.2 1 4.8 1 2 10 0 10))"), true_cell);
  bridge().reset();
  EXPECT_EQ(run(L"(مقبض " + std::to_wstring(id) + L" 6 4.8 10)"), false_cell);
  EXPECT_EQ(lastStatus(), vlTextOutlineEditRefused);
  EXPECT_EQ(transactions(), 1u);
  vlVelor->prototypes.slab->smoothing = 1;
  EXPECT_EQ(run(slit), true_cell);
  vlDefaultLanguage = language;
  mmClearList(vlVelor->solids);
  vlBuildSolids();
  for (ListNode *n = vlVelor->currentFloor->slabs->first; n; n = n->next) {
    const Slab *slab = static_cast<const Slab *>(n->item);
    double volume = 0;
    for (ListNode *m = vlVelor->solids->first; m; m = m->next)
      if (static_cast<const Solid *>(m->item)->elementId == slab->id) volume += kwSolidVolume(static_cast<Solid *>(m->item));
    EXPECT_NEAR(volume, vlSlabArea(slab) * vlCompositeThickness(slab->composite), 1e-6) << "slab " << slab->id;
  }
  expectSound();
}

// A file written before outlines were kept so (a clockwise outline closed by
// a repeat of its first point) opens with the outline as the script would
// have made it, and saves as it opened.
TEST_F(BuildingPrimitives, AnOlderFilesClockwiseOutlineOpensNormalised) {
  ASSERT_EQ(run(L"(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 0 4))"), true_cell);
  Slab *slab = static_cast<Slab *>(vlVelor->currentFloor->slabs->last->item);
  Polyline *outer = static_cast<Polyline *>(slab->region->polylines->first->item);
  mmReverseList(outer->coordinates);  // 0 4, 4 4, 4 0, 0 0
  Vector repeat = static_cast<Coordinate *>(outer->coordinates->first->item)->position;
  kwAppendPolylinePoint(outer, &repeat);
  std::vector<unsigned char> old;
  ASSERT_EQ(vlEncodeDocument(&old, 27), 1);
  ASSERT_EQ(vlReadDocumentBytes(old.data(), old.size(), 0), 1);
  slab = static_cast<Slab *>(vlVelor->currentFloor->slabs->last->item);
  outer = static_cast<Polyline *>(slab->region->polylines->first->item);
  std::vector<std::pair<double, double>> kept;
  for (ListNode *n = outer->coordinates->first; n; n = n->next) {
    const Vector &p = static_cast<Coordinate *>(n->item)->position;
    kept.push_back({p.x, p.y});
  }
  EXPECT_EQ(kept, (std::vector<std::pair<double, double>>{{0, 4}, {0, 0}, {4, 0}, {4, 4}}));
  std::vector<unsigned char> opened, again;
  ASSERT_EQ(vlEncodeDocument(&opened, 27), 1);
  ASSERT_EQ(vlReadDocumentBytes(opened.data(), opened.size(), 0), 1);
  ASSERT_EQ(vlEncodeDocument(&again, 27), 1);
  EXPECT_TRUE(opened == again);
}

// Sizes, styles and indexes no element can have are refused by every
// insertion with the wall's message and its value, before any id or
// transaction is made; the values at the ends of each range are taken.
struct RangeCase {
  const char *name;
  const wchar_t *text;
  const char *refused;  // the value the refusal shows; "" when the element is made
};

void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.name; }

class FieldRanges : public BuildingPrimitives, public ::testing::WithParamInterface<RangeCase> {};

// Each case runs on a document that holds one wall of 10 m (id 6) for the
// openings.
TEST_P(FieldRanges, RefusedWithTheValueOrMade) {
  const RangeCase &c = GetParam();
  vlDefaultLanguage = 2;
  ASSERT_EQ(nextId(), 6);
  ASSERT_EQ(run(L"(جدار 0 0 1 0 3 '(0 0 10 0))"), true_cell);
  const uint32_t before = transactions();
  const int id = nextId();
  bridge().reset();
  Cell *result = run(c.text);
  if (!*c.refused) {
    EXPECT_EQ(result, true_cell);
    EXPECT_EQ(transactions(), before + 1);
    expectSound();
    return;
  }
  EXPECT_EQ(result, false_cell);
  ASSERT_FALSE(bridge().statuses.empty());
  EXPECT_EQ(bridge().statuses.back().text, vlTextSizeRefused);
  EXPECT_EQ(bridge().statuses.back().detail, c.refused);
  EXPECT_EQ(transactions(), before);
  EXPECT_EQ(nextId(), id);
  expectSound();
}

INSTANTIATE_TEST_SUITE_P(
    Script, FieldRanges,
    ::testing::Values(
        RangeCase{"path of infinite width", L"(مسار 0 0 1 (/ 1 0) '(0 0 1 1))", "inf"},
        RangeCase{"path of width -1", L"(مسار 0 0 1 -1 '(0 0 1 1))", "-1"},
        RangeCase{"path wider than any building", L"(مسار 0 0 1 100000.5 '(0 0 1 1))", "100000.5"},
        RangeCase{"path of the widest width", L"(مسار 0 0 1 100000 '(0 0 1 1))", ""},
        RangeCase{"path of a colour past the palette", L"(مسار 0 0 250 1 '(0 0 1 1))", "250"},
        RangeCase{"path longer than any building", L"(مسار 0 0 1 1 '(0 0 200000 0))", "200000"},
        RangeCase{"opening style past the list", L"(فتحة 0 0 0 6 1 2 1 1 100000.5)", "100000.5"},
        RangeCase{"opening style -1", L"(فتحة 0 0 0 6 1 2 1 1 -1)", "-1"},
        RangeCase{"arch-headed opening", L"(فتحة 0 0 0 6 1 2 1 1 2)", ""},
        RangeCase{"opening past its wall's end", L"(فتحة 0 0 0 6 9 12 1 1 0)", "12"},
        RangeCase{"opening up to its wall's end", L"(فتحة 0 0 0 6 8 10 1 1 0)", ""},
        RangeCase{"opening of no width", L"(فتحة 0 0 0 6 3 3 1 1 0)", "0"},
        RangeCase{"wall of infinite justification", L"(جدار 0 0 (/ 1 0) 0 3 '(0 5 5 5))", "inf"},
        RangeCase{"wall justification 7", L"(جدار 0 0 7 0 3 '(0 5 5 5))", "7"},
        RangeCase{"wall justification -1", L"(جدار 0 0 -1 0 3 '(0 5 5 5))", "-1"},
        RangeCase{"wall justification 2", L"(جدار 0 0 2 0 3 '(0 5 5 5))", ""},
        RangeCase{"wall of no length", L"(جدار 0 0 1 0 3 '(2 2 2 2))", "0"},
        RangeCase{"wall of height -0", L"(جدار 0 0 1 0 (* -1 0) '(0 5 5 5))", "-0"},
        RangeCase{"sign style past the list", L"(رمز 0 0 100000.5 8 2 2)", "100000.5"},
        RangeCase{"sign colour past the palette", L"(رمز 0 0 3 100000.5 2 2)", "100000.5"},
        RangeCase{"last sign style and colour", L"(رمز 0 0 15 249 2 2)", ""},
        RangeCase{"sign beyond the import limit", L"(رمز 0 0 3 8 2000000000 2)", "2e+09"},
        RangeCase{"slab colour past the palette", L"(بلاطة 0 0 0 -1 0 '(0 0 4 0 4 4))", "-1"},
        RangeCase{"floor of negative major scale", L"(طابق 0 3 -100000.5 100)", "-100000.5"},
        RangeCase{"floor of negative minor scale", L"(طابق 0 3 1 -100000.5)", "-100000.5"},
        RangeCase{"floor of scale 0", L"(طابق 0 3 0 100)", "0"},
        RangeCase{"floor of a new floor's scales", L"(طابق 0 3 1 1000000)", ""},
        RangeCase{"floor of scale 2e9", L"(طابق 0 3 2000000000 100)", "2e+09"},
        RangeCase{"elevation line of no length", L"(واجهة 0 '(1 1 1 1))", "0"},
        RangeCase{"dimension of no length", L"(بعد 0 0 0.5 1 1 1 1)", "0"},
        RangeCase{"lamp beyond any building", L"(إنارة 0 '(1 1 200000))", "200000"}));

}  // namespace
