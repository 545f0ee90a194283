// Links under failing allocations: for every kind of placed element, the
// first, second, ... allocation of its Link (and, for walls and beams, of the
// join that follows) fails until the Link succeeds. Every failed attempt must
// report 0 and leave the document exactly as it was; the one that succeeds
// must put the element into each of its lists. The checker passes after each.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <type_traits>
#include <string>
#include <vector>

#include "model/dependency.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/light.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/view.h"
#include "model/wall.h"
#include "tests/model/link_failure_snapshot.h"

namespace {

// What a case prepares: the Link to run, the lists it must join, and how to
// free the element should it never be linked.
struct Prepared {
  std::function<int()> link;
  void *element;
  std::vector<List *> lists;
};

Document *d() { return vlVelor; }
Group *group() { return d()->currentGroup; }
Floor *floor() { return d()->currentFloor; }
Task *rootTask() { return static_cast<Task *>(d()->tasks->first->item); }
Composite *composite() { return static_cast<Composite *>(d()->composites->first->item); }

// A registered, placed, linked and joined wall or beam of the current floor.
template <class T>
T *member(T *(*copy)(const T *), T *prototype, double x0, double y0, double x1, double y1) {
  T *m = copy(prototype);
  m->floor = floor();
  m->composite = composite();
  m->task = rootTask();
  Vector a{x0, y0, 0, 1}, b{x1, y1, 0, 1};
  vlPlaceMember(m, &a, &b);
  EXPECT_EQ(vlLinkFloorElement(m, std::is_same_v<T, Wall> ? &Floor::walls : &Floor::beams), 1);
  EXPECT_EQ(vlJoinMember(m), 1);
  return m;
}

// Two members meeting at the origin and a third standing at (4, 0): the new
// one, from the origin to (4, 4), joins the junction at the origin and
// makes a new one with the third at (4, 4).
template <class T>
Prepared joinedMember(T *(*copy)(const T *), T *prototype, int (*link)(T *), int (*join)(T *),
                      void (*unlink)(T *), List *Floor::*kind) {
  member(copy, prototype, 0, 0, 4, 0);
  member(copy, prototype, 0, 0, 0, 4);
  member(copy, prototype, 4, 0, 4, 4);
  T *m = copy(prototype);
  m->floor = floor();
  m->composite = composite();
  m->task = rootTask();
  Vector a{0, 0, 0, 1}, b{4, 4, 0, 1};
  vlPlaceMember(m, &a, &b);
  // The apply of the insertion performers: link, join, and unlink again when
  // the join fails.
  auto apply = [=] {
    if (!link(m)) return 0;
    if (join(m)) return 1;
    unlink(m);
    return 0;
  };
  return {apply, m, {group()->records, rootTask()->elements, floor()->*kind, composite()->users}};
}

template <class T>
T *prepare(T *element) {
  EXPECT_NE(element, nullptr);
  return element;
}

struct LinkCase {
  const char *name;
  std::function<Prepared()> prepare;
};

const LinkCase cases[] = {
    {"Floor",
     [] {
       Floor *f = prepare(vlCopyFloor(d()->prototypes.floor));
       f->group = group();
       f->level = 3;
       return Prepared{[f] { return vlLinkFloor(f); }, f, {group()->records, d()->floors}};
     }},
    {"Wall",
     [] {
       return joinedMember<Wall>(vlCopyWall, d()->prototypes.wall, vlLinkWall, vlJoinWall, vlUnlinkWall,
                                 &Floor::walls);
     }},
    {"Beam",
     [] {
       return joinedMember<Beam>(vlCopyBeam, d()->prototypes.beam, vlLinkBeam, vlConnectBeam, vlUnlinkBeam,
                                 &Floor::beams);
     }},
    {"Column",
     [] {
       Column *c = prepare(vlCopyColumn(d()->prototypes.column));
       c->floor = floor();
       c->task = rootTask();
       c->composite = composite();
       return Prepared{[c] { return vlLinkColumn(c); }, c,
                       {group()->records, rootTask()->elements, floor()->columns, composite()->users}};
     }},
    {"Slab",
     [] {
       Slab *s = prepare(vlCopySlab(d()->prototypes.slab));
       s->floor = floor();
       s->task = rootTask();
       s->composite = composite();
       return Prepared{[s] { return vlLinkSlab(s); }, s,
                       {group()->records, rootTask()->elements, floor()->slabs, composite()->users}};
     }},
    {"Opening",
     [] {
       Wall *host = member(vlCopyWall, d()->prototypes.wall, 0, 0, 5, 0);
       Opening *o = prepare(vlCopyOpening(d()->prototypes.opening));
       o->wall = host;
       o->task = rootTask();
       // Frame and glazing of one construction: its users take the opening twice.
       o->frameComposite = composite();
       o->glazingComposite = composite();
       return Prepared{[o] { return vlLinkOpening(o); }, o,
                       {group()->records, rootTask()->elements, composite()->users, host->openings}};
     }},
    {"Dimension",
     [] {
       Dimension *x = prepare(vlCopyDimension(d()->prototypes.dimension));
       x->floor = floor();
       return Prepared{[x] { return vlLinkDimension(x); }, x, {group()->records, floor()->dimensions}};
     }},
    {"Text",
     [] {
       Text *x = prepare(vlCopyText(d()->prototypes.text));
       x->floor = floor();
       x->task = rootTask();
       return Prepared{[x] { return vlLinkText(x); }, x,
                       {group()->records, rootTask()->elements, floor()->texts}};
     }},
    {"Sign",
     [] {
       Sign *x = prepare(vlCopySign(d()->prototypes.sign));
       x->floor = floor();
       x->task = rootTask();
       return Prepared{[x] { return vlLinkSign(x); }, x,
                       {group()->records, rootTask()->elements, floor()->signs}};
     }},
    {"Path",
     [] {
       Path *x = prepare(vlCopyPath(d()->prototypes.path));
       x->floor = floor();
       x->task = rootTask();
       return Prepared{[x] { return vlLinkPath(x); }, x,
                       {group()->records, rootTask()->elements, floor()->paths}};
     }},
    {"Raster",
     [] {
       Raster *x = prepare(vlCopyRaster(d()->prototypes.raster));
       x->floor = floor();
       return Prepared{[x] { return vlLinkRaster(x); }, x, {group()->records, floor()->rasters}};
     }},
    {"Anchor",
     [] {
       Raster *r = prepare(vlCopyRaster(d()->prototypes.raster));
       r->floor = floor();
       EXPECT_EQ(vlLinkRaster(r), 1);
       Anchor *x = prepare(vlCopyAnchor(d()->prototypes.anchor));
       x->raster = r;
       return Prepared{[x] { return vlLinkAnchor(x); }, x, {group()->records, r->anchors}};
     }},
    {"Camera",
     [] {
       Camera *x = prepare(vlCopyCamera(d()->prototypes.camera));
       return Prepared{[x] { return vlLinkCamera(x); }, x, {group()->records, d()->cameras}};
     }},
    {"Light",
     [] {
       Light *x = prepare(vlCopyLight(d()->prototypes.light));
       return Prepared{[x] { return vlLinkLight(x); }, x, {group()->records, d()->lights}};
     }},
    {"Elevation",
     [] {
       Elevation *x = prepare(vlCopyElevation(d()->prototypes.elevation));
       return Prepared{[x] { return vlLinkElevation(x); }, x, {group()->records, d()->elevations}};
     }},
    {"View",
     [] {
       View *x = prepare(vlCopyView(d()->prototypes.view));
       return Prepared{[x] { return vlLinkView(x); }, x, {group()->records, d()->views}};
     }},
    {"Space",
     [] {
       Space *x = prepare(vlCopySpace(d()->prototypes.space));
       x->task = rootTask();
       // Its row: one relation to each space before it.
       for (uint32_t k = 0; k < d()->spaces->count; k++) EXPECT_EQ(vlAppendSpaceRelation(x, 1), 1);
       return Prepared{[x] { return vlLinkSpace(x); }, x, {group()->records, rootTask()->elements, d()->spaces}};
     }},
    {"SpaceBackInItsRow",
     [] {
       // Three more spaces; the middle one is taken out (its row keeps the
       // marker and the relations of the spaces after it) and linked back.
       Space *middle = nullptr;
       for (int i = 0; i < 3; i++) {
         Space *x = prepare(vlCopySpace(d()->prototypes.space));
         for (uint32_t k = 0; k < d()->spaces->count; k++) EXPECT_EQ(vlAppendSpaceRelation(x, 1 + k % 2), 1);
         EXPECT_EQ(vlLinkSpace(x), 1);
         if (i == 1) middle = x;
       }
       vlUnlinkSpace(middle);
       return Prepared{[middle] { return vlLinkSpace(middle); }, middle, {group()->records, d()->spaces}};
     }},
    {"Task",
     [] {
       Task *x = prepare(vlCopyTask(d()->prototypes.task));
       x->parent = rootTask();
       return Prepared{[x] { return vlLinkTask(x); }, x, {group()->records, rootTask()->children, d()->tasks}};
     }},
    {"Dependency",
     [] {
       Task *a = prepare(vlCopyTask(d()->prototypes.task));
       Task *b = prepare(vlCopyTask(d()->prototypes.task));
       a->parent = b->parent = rootTask();
       EXPECT_EQ(vlLinkTask(a), 1);
       EXPECT_EQ(vlLinkTask(b), 1);
       Dependency *x = prepare(vlCopyDependency(d()->prototypes.dependency));
       x->predecessor = a;
       x->successor = b;
       return Prepared{[x] { return vlLinkDependency(x); }, x,
                       {group()->records, a->dependencies, b->dependencies, d()->dependencies}};
     }},
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class LinkFailureTest : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override { ASSERT_EQ(vlCreateDocument(0), 1); }
  void TearDown() override {
    mmFailAllocation(0);
    vlDestroyDocument();
  }
};

TEST_P(LinkFailureTest, LinksIntoAllItsListsOrNone) {
  Prepared p = GetParam().prepare();
  ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  for (List *list : p.lists) ASSERT_EQ(mmIndexOf(list, p.element), -1);
  ModelSnapshot before = ModelSnapshot::of(vlVelor);
  uint32_t n = 1;
  for (; n < 1000; n++) {
    mmFailAllocation(n);
    int linked = p.link();
    mmFailAllocation(0);
    ASSERT_EQ(vlCheckDocument(), 1) << "allocation " << n << ": " << vlDocumentFault();
    if (linked) break;
    ASSERT_TRUE(kvSameModel(before, ModelSnapshot::of(vlVelor))) << "allocation " << n << " failed";
  }
  ASSERT_LT(n, 1000u) << "never linked";
  EXPECT_GT(n, 1u) << "linking allocates nothing";
  for (List *list : p.lists) EXPECT_GE(mmIndexOf(list, p.element), 0);
}

// The unlink of a space moves the later spaces' relations to it into its own
// row, which allocates: it too happens whole or not at all.
TEST_F(LinkFailureTest, SpaceUnlinkKeepsEveryRowOrChangesNothing) {
  std::vector<Space *> spaces;
  for (int i = 0; i < 4; i++) {
    Space *x = vlCopySpace(d()->prototypes.space);
    ASSERT_NE(x, nullptr);
    for (uint32_t k = 0; k < d()->spaces->count; k++) ASSERT_EQ(vlAppendSpaceRelation(x, 1 + (i + k) % 2), 1);
    ASSERT_EQ(vlLinkSpace(x), 1);
    spaces.push_back(x);
  }
  ModelSnapshot linked = ModelSnapshot::of(vlVelor);
  uint32_t n = 1;
  for (; n < 1000; n++) {
    mmFailAllocation(n);
    int unlinked = vlUnlinkSpace(spaces[1]);
    mmFailAllocation(0);
    ASSERT_EQ(vlCheckDocument(), 1) << "allocation " << n << ": " << vlDocumentFault();
    if (unlinked) break;
    ASSERT_TRUE(kvSameModel(linked, ModelSnapshot::of(vlVelor))) << "allocation " << n << " failed";
  }
  EXPECT_GT(n, 2u);
  EXPECT_EQ(mmIndexOf(d()->spaces, spaces[1]), -1);
  // Linked back, the spaces and every row are what they were (the group's
  // records have it at their end now).
  ASSERT_EQ(vlLinkSpace(spaces[1]), 1);
  auto rows = [](const ModelSnapshot &all) {
    ModelSnapshot only;
    for (auto &[name, items] : all.items)
      if (name.rfind("space", 0) == 0) only.items[name] = items;
    for (auto &[name, numbers] : all.numbers)
      if (name.rfind("space", 0) == 0) only.numbers[name] = numbers;
    return only;
  };
  EXPECT_TRUE(kvSameModel(rows(linked), rows(ModelSnapshot::of(vlVelor))));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LinkFailureTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<LinkCase> &info) { return info.param.name; });

}  // namespace
