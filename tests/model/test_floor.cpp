// Floors: the order of Document.floors by level, the deep copy that builds
// its own junctions, freeing with every element, and the membership lists
// that Link and Unlink of walls, beams and posts keep.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/task.h"
#include "model/dimension.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/text.h"
#include "tests/model/test_floor_fixture.h"

namespace {

std::vector<double> levels() {
  std::vector<double> out;
  for (ListNode *node = vlVelor->floors->first; node; node = node->next)
    out.push_back(static_cast<Floor *>(node->item)->level);
  return out;
}

TEST_F(FloorTest, Defaults) {
  Floor *f = vlNewFloor();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->type, vlTypeFloor);
  EXPECT_EQ(f->id, -1);
  EXPECT_EQ(f->level, 0);
  EXPECT_EQ(f->minorScale, 1000000);
  EXPECT_EQ(f->majorScale, 1);
  for (List *list : {f->beams, f->columns, f->dimensions, f->junctions, f->paths, f->rasters,
                     f->slabs, f->signs, f->texts, f->walls}) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(list->compare, mmCompareAddresses);
  }
  EXPECT_EQ(f->walls->free, vlFreeWall);
  EXPECT_EQ(f->junctions->free, vlFreeJunction);
  vlFreeFloor(f);
}

// Floors go after every floor of lower or equal level. The fixture's floor
// is at level 0.
TEST_F(FloorTest, LinkingKeepsTheLevelOrder) {
  Floor *same = vlNewFloor();
  ASSERT_EQ(vlRegisterObject(same), 1);
  EXPECT_EQ(vlFloorInsertPosition(same), 1u);  // equal to the only floor: after it
  vlFreeFloor(same);

  std::vector<Floor *> linked;
  for (double level : {3.0, 0.0, 3.0, 6.0, -3.0}) linked.push_back(newFloor(level));
  EXPECT_EQ(levels(), (std::vector<double>{-3, 0, 0, 3, 3, 6}));
  EXPECT_EQ(mmNthItem(vlVelor->floors, 1), floor);      // the first at level 0
  EXPECT_EQ(mmNthItem(vlVelor->floors, 2), linked[1]);  // then the one linked later
  EXPECT_EQ(mmNthItem(vlVelor->floors, 3), linked[0]);
  EXPECT_EQ(mmNthItem(vlVelor->floors, 4), linked[2]);
  EXPECT_SOUND();

  // Unlinking keeps the floor's elements; linking again puts it back by level.
  Wall *w = wall(0, 0, 4, 0, construction(0.2), 0, linked[2]);
  vlUnlinkFloor(linked[2]);
  EXPECT_EQ(levels(), (std::vector<double>{-3, 0, 0, 3, 6}));
  EXPECT_EQ(mmNthItem(linked[2]->walls, 0), w);
  EXPECT_SOUND();
  linked[2]->level = 10;
  vlLinkFloor(linked[2]);
  EXPECT_EQ(levels(), (std::vector<double>{-3, 0, 0, 3, 6, 10}));
  EXPECT_SOUND();
}

TEST_F(FloorTest, LinkingJoinsTheGroup) {
  Group *group = newGroup("Storeys", {"Name"});
  Floor *f = vlNewFloor();
  ASSERT_EQ(vlRegisterObject(f), 1);
  f->group = group;
  vlAppendAttribute(f, "first");
  f->level = 3;
  vlLinkFloor(f);
  EXPECT_EQ(mmIndexOf(group->records, f), 0);
  EXPECT_SOUND();
  vlUnlinkFloor(f);
  EXPECT_EQ(mmIndexOf(group->records, f), -1);
  EXPECT_EQ(mmIndexOf(vlVelor->floors, f), -1);
  EXPECT_SOUND();
  vlFreeFloor(f);
}

// A copy of a floor copies every element onto the new floor and joins the
// wall and beam copies into junctions of its own, mitred as in the source.
TEST_F(FloorTest, CopyingAFloorBuildsItsOwnJunctions) {
  Composite *c = construction(0.2);
  floor->level = 2.5;
  floor->minorScale = 500;
  Wall *a = wall(0, 0, 4, 0, c);
  Wall *b = wall(0, 0, 0, 3, c);
  beam(0, 0, 5, 0, c);
  beam(5, 0, 5, 5, c);
  Column *post = vlNewColumn();
  ASSERT_EQ(vlRegisterObject(post), 1);
  post->floor = floor;
  vlLinkColumn(post);

  Floor *copy = vlCopyFloor(floor);
  ASSERT_NE(copy, nullptr);
  keep(copy);
  EXPECT_NE(copy->id, floor->id);
  EXPECT_EQ(copy->level, 2.5);
  EXPECT_EQ(copy->minorScale, 500);
  EXPECT_EQ(copy->walls->count, 2u);
  EXPECT_EQ(copy->beams->count, 2u);
  EXPECT_EQ(copy->columns->count, 1u);
  EXPECT_EQ(copy->junctions->count, 2u);  // one of walls, one of beams
  for (List *list : {copy->walls, copy->beams, copy->columns})
    for (ListNode *node = list->first; node; node = node->next) {
      EXPECT_EQ(vlGetObjectFloor(vlHeader(node->item)), copy);
      EXPECT_EQ(mmIndexOf(floor->walls, node->item), -1);
    }
  Wall *a2 = static_cast<Wall *>(mmNthItem(copy->walls, 0));
  Wall *b2 = static_cast<Wall *>(mmNthItem(copy->walls, 1));
  ASSERT_NE(a2->startJunction, nullptr);
  EXPECT_EQ(a2->startJunction, b2->startJunction);
  EXPECT_NE(a2->startJunction, a->startJunction);
  EXPECT_NE(mmIndexOf(copy->junctions, a2->startJunction), -1);
  for (int k = 0; k < 4; k++) {
    EXPECT_TRUE(kvNear(a2->corners[k], a->corners[k].x, a->corners[k].y));
    EXPECT_TRUE(kvNear(b2->corners[k], b->corners[k].x, b->corners[k].y));
  }
  std::vector<Vector> source = kvPolylinePoints(a->startJunction->outline);
  std::vector<Vector> copied = kvPolylinePoints(a2->startJunction->outline);
  ASSERT_EQ(copied.size(), source.size());
  for (size_t k = 0; k < copied.size(); k++) EXPECT_TRUE(kvNear(copied[k], source[k].x, source[k].y));
  // The copies are not users of the construction until the floor is linked
  // with its elements.
  EXPECT_EQ(c->users->count, 4u);
  EXPECT_SOUND();
}

// Every kind of element of a floor is copied onto the copy, walls with their
// openings; freeing the copy gives back every id it took (and, under the
// sanitizers, frees each record once). The fixture frees the source floor
// the same way.
TEST_F(FloorTest, CopyingAndFreeingAFloorOfEveryKind) {
  auto place = [this](auto *element, auto link) {
    EXPECT_NE(element, nullptr);
    EXPECT_EQ(vlRegisterObject(element), 1);
    element->floor = floor;
    link(element);
  };
  place(vlNewSlab(), vlLinkSlab);
  place(vlNewDimension(), vlLinkDimension);
  place(vlNewPath(), vlLinkPath);
  place(vlNewRaster(), vlLinkRaster);
  place(vlNewSign(), vlLinkSign);
  place(vlNewText(), vlLinkText);
  place(vlNewColumn(), vlLinkColumn);
  beam(0, 0, 4, 0, construction(0.3));
  Wall *w = wall(0, 0, 4, 0, construction(0.2));
  Opening *window = vlNewOpening();
  ASSERT_EQ(vlRegisterObject(window), 1);
  window->wall = w;
  vlLinkOpening(window);
  EXPECT_SOUND();

  const int before = kvLiveIds();
  Floor *copy = vlCopyFloor(floor);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(kvLiveIds(), before + 11);  // the floor, nine elements, one opening
  List *Floor::*const kinds[] = {&Floor::beams, &Floor::columns, &Floor::dimensions,
                                 &Floor::paths, &Floor::rasters, &Floor::slabs,
                                 &Floor::signs, &Floor::texts,   &Floor::walls};
  for (auto kind : kinds) {
    ASSERT_EQ((copy->*kind)->count, 1u);
    ObjectHeader *element = vlHeader((copy->*kind)->first->item);
    EXPECT_NE(element, (floor->*kind)->first->item);
    EXPECT_EQ(vlGetObjectFloor(element), copy);
  }
  Wall *wallCopy = static_cast<Wall *>(copy->walls->first->item);
  ASSERT_EQ(wallCopy->openings->count, 1u);
  EXPECT_EQ(static_cast<Opening *>(wallCopy->openings->first->item)->wall, wallCopy);

  // Linked into the document, the copy is sound too.
  vlLinkFloor(copy);
  EXPECT_SOUND();
  vlUnlinkFloor(copy);
  vlFreeFloor(copy);
  EXPECT_EQ(kvLiveIds(), before);
  EXPECT_SOUND();
}

// A copy that cannot be completed is null and leaves no id taken; freeing a
// floor gives back the ids of every element it holds (and, run under the
// sanitizers, frees every record and junction exactly once).
TEST_F(FloorTest, CopyFailureAndFreeingGiveIdsBack) {
  Composite *c = construction(0.2);
  wall(0, 0, 4, 0, c);
  wall(4, 0, 4, 3, c);
  wall(4, 3, 0, 0, c);
  beam(0, 0, 5, 0, c);
  beam(0, 0, 0, 5, c);
  const int before = kvLiveIds();
  uint64_t start = mmAllocationCount();
  Floor *copy = vlCopyFloor(floor);
  uint64_t allocations = mmAllocationCount() - start;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->junctions->count, 4u);
  EXPECT_EQ(kvLiveIds(), before + 6);
  vlFreeFloor(copy);
  EXPECT_EQ(kvLiveIds(), before);
  // Each allocation of the copy failing in turn: no copy, or (when only a
  // junction could not be made, which joining does not report) a copy with
  // fewer junctions; either way freeing it gives every id back.
  for (uint32_t n = 1; n <= allocations; n++) {
    mmFailAllocation(n);
    copy = vlCopyFloor(floor);
    mmFailAllocation(0);
    if (copy) {
      EXPECT_LE(copy->junctions->count, 4u);
      EXPECT_EQ(kvLiveIds(), before + 6);
      vlFreeFloor(copy);
    }
    EXPECT_EQ(kvLiveIds(), before) << "failing allocation " << n;
  }
  EXPECT_SOUND();
}

// Link appends an element to every membership list it belongs to, Unlink
// removes it from all of them, for each kind of this module.
TEST_F(FloorTest, LinkAndUnlinkKeepEveryMembershipList) {
  Group *group = newGroup("Structure", {"Name"});
  Composite *c = construction(0.25);
  Task *task = vlNewTask();
  ASSERT_NE(task, nullptr);
  ASSERT_EQ(vlRegisterObject(task), 1);
  mmAppendItem(vlVelor->tasks, task);
  struct Kind {
    const char *name;
    std::function<ConstructedObject *()> make;
    std::function<void(ConstructedObject *)> link, unlink, free;
    List *Floor::*list;
  };
  const Kind kinds[] = {
      {"wall", [] { return static_cast<ConstructedObject *>(vlNewWall()); },
       [](ConstructedObject *e) { vlLinkWall(static_cast<Wall *>(e)); },
       [](ConstructedObject *e) { vlUnlinkWall(static_cast<Wall *>(e)); }, vlFreeWall,
       &Floor::walls},
      {"beam", [] { return static_cast<ConstructedObject *>(vlNewBeam()); },
       [](ConstructedObject *e) { vlLinkBeam(static_cast<Beam *>(e)); },
       [](ConstructedObject *e) { vlUnlinkBeam(static_cast<Beam *>(e)); }, vlFreeBeam,
       &Floor::beams},
      {"post", [] { return static_cast<ConstructedObject *>(vlNewColumn()); },
       [](ConstructedObject *e) { vlLinkColumn(static_cast<Column *>(e)); },
       [](ConstructedObject *e) { vlUnlinkColumn(static_cast<Column *>(e)); }, vlFreeColumn,
       &Floor::columns},
  };
  for (const Kind &kind : kinds) {
    SCOPED_TRACE(kind.name);
    ConstructedObject *first = kind.make();
    ConstructedObject *second = kind.make();
    for (ConstructedObject *e : {first, second}) {
      ASSERT_EQ(vlRegisterObject(e), 1);
      e->group = group;
      vlAppendAttribute(e, kind.name);
      e->floor = floor;
      e->composite = c;
      e->task = task;
      kind.link(e);
    }
    for (List *list : {group->records, task->elements, floor->*kind.list, c->users}) {
      EXPECT_EQ(mmIndexOf(list, first), static_cast<int32_t>(list->count) - 2);
      EXPECT_EQ(mmIndexOf(list, second), static_cast<int32_t>(list->count) - 1);
    }
    EXPECT_SOUND();
    kind.unlink(first);
    for (List *list : {group->records, task->elements, floor->*kind.list, c->users}) {
      EXPECT_EQ(mmIndexOf(list, first), -1);
      EXPECT_NE(mmIndexOf(list, second), -1);
    }
    EXPECT_SOUND();
    kind.link(first);  // back, now after the second
    EXPECT_EQ(mmIndexOf(floor->*kind.list, first), 1);
    EXPECT_SOUND();
    for (ConstructedObject *e : {first, second}) {
      kind.unlink(e);
      int32_t id = e->id;
      kind.free(e);
      EXPECT_EQ(vlObjectById(id), nullptr);
    }
    EXPECT_EQ(group->records->count, 0u);
    EXPECT_EQ(task->elements->count, 0u);
    EXPECT_EQ(c->users->count, 0u);
    EXPECT_SOUND();
  }
  // An element without group, floor or construction links into nothing.
  Wall *loose = vlNewWall();
  vlLinkWall(loose);
  vlUnlinkWall(loose);
  vlFreeWall(loose);
  EXPECT_SOUND();
  mmRemoveItem(vlVelor->tasks, task);
  vlFreeTask(task);
}

// The checker notices what a faulty edit of floors and junctions leaves.
TEST_F(FloorTest, CheckerFindsBrokenFloors) {
  Composite *c = construction(0.2);
  Wall *a = wall(0, 0, 4, 0, c);
  Wall *b = wall(0, 0, 0, 3, c);
  Floor *other = newFloor(3);
  Junction *junction = a->startJunction;
  ASSERT_NE(junction, nullptr);
  const struct {
    const char *what;
    std::function<void()> breakIt, mendIt;
  } rows[] = {
      {"wall pointing to another floor", [&] { a->floor = other; }, [&] { a->floor = floor; }},
      {"wall in the beams list", [&] { mmAppendItem(floor->beams, a); },
       [&] { mmRemoveLast(floor->beams); }},
      {"wall on two floors", [&] { mmAppendItem(other->walls, a); },
       [&] { mmRemoveLast(other->walls); }},
      {"floors out of level order", [&] { other->level = -1; }, [&] { other->level = 3; }},
      {"junction with one member", [&] { mmRemoveLast(junction->members); },
       [&] { mmAppendItem(junction->members, b); }},
      {"member not pointing back", [&] { b->startJunction = nullptr; },
       [&] { b->startJunction = junction; }},
      {"members out of angle order", [&] { mmReverseList(junction->members); },
       [&] { mmReverseList(junction->members); }},
      {"junction the floor does not hold", [&] { mmRemoveItem(floor->junctions, junction); },
       [&] { mmAppendItem(floor->junctions, junction); }},
      {"construction user that names another", [&] { a->composite = nullptr; },
       [&] { a->composite = c; }},
      {"construction user that is gone", [&] { vlUnregisterObject(b); },
       [&] { vlRegisterObject(b); }},
  };
  for (const auto &row : rows) {
    row.breakIt();
    EXPECT_EQ(vlCheckDocument(), 0) << row.what;
    row.mendIt();
    EXPECT_SOUND() << row.what;
  }
}

}  // namespace
