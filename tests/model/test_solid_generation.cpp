// Solid generation: a table of elements with the bounds and volumes of the
// solids they become, colours and order, openings, procedures, the layout
// spaces, and the cut at the elevation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "engineering/layout.h"
#include "geometry/bounds.h"
#include "geometry/face.h"
#include "geometry/polyline.h"
#include "geometry/primitive.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/document_check.h"
#include "model/elevation.h"
#include "model/solid_cache.h"
#include "model/interface_text.h"
#include "model/junction.h"
#include "model/opening.h"
#include "model/opening_solids.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/solid_generation.h"
#include "model/space.h"
#include "tests/model/element_fixture.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

const double pi = 3.141592653589793;

struct Expected {
  double x0, y0, z0, x1, y1, z1;
  double volume;
};

class SolidGenerationTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    vlVelor->solids->free = kwFreeSolid;
    bridge().reset();
    concrete = newComposite({{0.3, 2.0, 2400}});
  }
  void TearDown() override {
    mmClearList(vlVelor->solids);
    vlDefaultSequence = 0;
    vlDefaultRadiation = 0;
    vlDefaultOptimalMode = 0;
    bridge().reset();
    ElementTest::TearDown();
  }

 public:  // reached from the case tables' lambdas
  std::vector<Solid *> solids() {
    std::vector<Solid *> out;
    for (ListNode *n = vlVelor->solids->first; n; n = n->next)
      out.push_back(static_cast<Solid *>(n->item));
    return out;
  }

  static void expectSolid(const Solid *s, const Expected &e, double tolerance = 1e-6) {
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->bounds.minimum.x, e.x0, tolerance);
    EXPECT_NEAR(s->bounds.minimum.y, e.y0, tolerance);
    EXPECT_NEAR(s->bounds.minimum.z, e.z0, tolerance);
    EXPECT_NEAR(s->bounds.maximum.x, e.x1, tolerance);
    EXPECT_NEAR(s->bounds.maximum.y, e.y1, tolerance);
    EXPECT_NEAR(s->bounds.maximum.z, e.z1, tolerance);
    EXPECT_NEAR(kwSolidVolume(s), e.volume, std::max(1e-9, 0.01 * e.volume));
    EXPECT_EQ(kwCheckSolid(s, KW_CHECK_ALLOW_EMPTY), 1);
  }

  Wall *wall(Floor *floor, Vector a, Vector b, double height = 3) {
    Wall *w = newWall(floor, a, b);
    w->composite = concrete;
    w->height = height;
    vlPlaceWall(w, &a, &b);
    return w;
  }

  Beam *beam(Floor *floor, Vector a, Vector b, double height) {
    Beam *e = own(vlNewBeam(), vlFreeBeam);
    EXPECT_EQ(vlRegisterObject(e), 1);
    e->floor = floor;
    e->composite = concrete;
    e->height = height;
    vlPlaceBeam(e, &a, &b);
    mmAppendItem(floor->beams, e);
    return e;
  }

  Slab *slab(Floor *floor, std::initializer_list<Vector> outline, double height) {
    Slab *e = own(vlNewSlab(), vlFreeSlab);
    EXPECT_EQ(vlRegisterObject(e), 1);
    e->floor = floor;
    e->composite = concrete;
    e->height = height;
    Polyline *p = kwNewPolyline();
    p->open = 0;
    for (const Vector &v : outline) kwAppendPolylinePoint(p, &v);
    mmAppendItem(e->region->polylines, p);
    mmAppendItem(floor->slabs, e);
    return e;
  }

  Column *column(Floor *floor, Vector at, double length, double angle) {
    Column *e = own(vlNewColumn(), vlFreeColumn);
    EXPECT_EQ(vlRegisterObject(e), 1);
    e->floor = floor;
    e->composite = concrete;
    e->position = at;
    e->length = length;
    e->angle = angle;
    mmAppendItem(floor->columns, e);
    return e;
  }

  Opening *opening(Wall *w, double start, double end) {
    Opening *o = own(vlNewOpening(), vlFreeOpening);
    EXPECT_EQ(vlRegisterObject(o), 1);
    o->wall = w;
    o->start = start;
    o->end = end;
    o->apron = 1.0;
    o->height = 1.0;
    o->frameComposite = newComposite({{0.1, 0.2, 600}});
    o->glazingComposite = newComposite({{0.02, 1.0, 2500}});
    mmAppendItem(w->openings, o);
    return o;
  }

  // The name of the procedure field in the current language.
  static std::string procedureField() {
    char name[256];
    vlProcedureFieldName(name, sizeof name);
    return name;
  }

  // Gives the element a group whose procedure field holds `value`.
  void giveProcedure(ObjectHeader *element, const char *value) {
    std::string field = procedureField();
    Group *g = newGroup("procedures", {"Name", field.c_str()});
    link(element, g, {"e", value});
  }

  Composite *concrete = nullptr;
};

TEST_F(SolidGenerationTest, ElementsBecomeSolidsOfTheirBoundsAndVolumes) {
  const double t10 = std::tan(10 * pi / 180);
  struct Case {
    const char *what;
    std::function<void(SolidGenerationTest *, Floor *)> make;
    Expected expected;
  };
  const Case cases[] = {
      {"wall", [](SolidGenerationTest *t, Floor *f) { t->wall(f, {0, 0, 0, 1}, {5, 0, 0, 1}); },
       {0, 0, 3, 5, 0.3, 6, 5 * 0.3 * 3}},
      {"wall rising towards its end",
       [](SolidGenerationTest *t, Floor *f) {
         t->wall(f, {0, 0, 0, 1}, {5, 0, 0, 1})->inclination = 10;
       },
       {0, 0, 3, 5, 0.3, 6 + 5 * t10, 0.3 * (5 * 3 + 12.5 * t10)}},
      {"wall high at its start",
       [](SolidGenerationTest *t, Floor *f) {
         t->wall(f, {0, 0, 0, 1}, {5, 0, 0, 1})->inclination = -10;
       },
       {0, 0, 3, 5, 0.3, 6 + 5 * t10, 0.3 * (5 * 3 + 12.5 * t10)}},
      {"wall along y",
       [](SolidGenerationTest *t, Floor *f) { t->wall(f, {1, 1, 0, 1}, {1, 5, 0, 1}); },
       {0.7, 1, 3, 1, 5, 6, 4 * 0.3 * 3}},
      {"beam hanging under the level",
       [](SolidGenerationTest *t, Floor *f) { t->beam(f, {0, 0, 0, 1}, {4, 0, 0, 1}, 0.5); },
       {0, -0.15, 2.5, 4, 0.15, 3, 4 * 0.3 * 0.5}},
      {"slab",
       [](SolidGenerationTest *t, Floor *f) {
         t->slab(f, {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}, {0, 1, 0, 1}}, 0.2);
       },
       {0, 0, 2.7, 2, 1, 3.2, 2 * 1 * 0.5}},
      {"post turned by 90 degrees",
       [](SolidGenerationTest *t, Floor *f) { t->column(f, {2, 1, 0, 1}, 0.6, 90); },
       {1.85, 0.7, 3, 2.15, 1.3, 6, pi * 0.3 * 0.15 * 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Floor *floor = newFloor(3);
    vlVelor->currentFloor = floor;
    c.make(this, floor);
    vlBuildSolids();
    auto made = solids();
    ASSERT_EQ(made.size(), 1u);
    expectSolid(made[0], c.expected, 2e-3);
    mmClearList(vlVelor->solids);
    mmRemoveItem(vlVelor->floors, floor);
  }
}

TEST_F(SolidGenerationTest, PostOfNoLengthAndWallOfNoLengthMakeNothing) {
  Floor *floor = newFloor(0);
  column(floor, {0, 0, 0, 1}, 0, 0);
  wall(floor, {1, 1, 0, 1}, {1, 1, 0, 1});
  beam(floor, {1, 1, 0, 1}, {1, 1, 0, 1}, 0.3);
  vlBuildSolids();
  EXPECT_TRUE(solids().empty());
}

TEST_F(SolidGenerationTest, WallOpeningsAreCutAndTheirPartsComeFirst) {
  Floor *floor = newFloor(0);
  Wall *w = wall(floor, {0, 0, 0, 1}, {5, 0, 0, 1});
  Opening *o = opening(w, 1, 2.2);
  vlBuildSolids();
  auto made = solids();
  // Frame, wall body, then the half-transparent glazing at the back.
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0]->elementId, o->id);
  EXPECT_EQ(made[1]->elementId, w->id);
  EXPECT_EQ(made[2]->elementId, o->id);
  EXPECT_EQ(made[2]->colour[3], 0.5);
  EXPECT_EQ(made[1]->origin, 0);
  EXPECT_EQ(made[0]->origin, 1);
  expectSolid(made[1], {0, 0, 0, 5, 0.3, 3, 5 * 0.3 * 3 - 1.2 * 0.3 * 1.0});
  expectSolid(made[0], {1, 0.2, 1, 2.2, 0.3, 2, (1.2 * 1.0 - 1.0 * 0.8) * 0.1});
}

// The solids of the list by element id, each as meshOf gives it.
std::map<int, std::vector<std::vector<double>>> meshes(const std::vector<Solid *> &list) {
  std::map<int, std::vector<std::vector<double>>> out;
  for (const Solid *s : list) out[s->elementId].push_back(meshOf(s));
  return out;
}

// Windows put into a wall one at a time, the building regenerated after
// each as an edit does, give the solids that one build of the finished
// model gives: windows of one size in three styles, some side by side,
// a round one touching an arched one, one over a door.
TEST_F(SolidGenerationTest, WindowsAddedOneByOneGiveTheWallBuiltAtOnce) {
  Floor *floor = newFloor(0);
  Wall *w = wall(floor, {0, 0, 0, 1}, {24, 0, 0, 1});
  struct At {
    double start, end, sill, height;
    int32_t style;
  };
  const At windows[] = {{1, 2.2, 1, 1, 0},   {3, 4.2, 1, 1, 1},   {5, 6.2, 1, 1, 2},   {6.2, 7.4, 1, 1, 0},
                        {9, 10, 0, 2.1, 2}, {10, 11, 0.5, 1, 1}, {13, 14, 0, 2.1, 0}, {13.2, 13.8, 2.3, 0.5, 0},
                        {16, 17.2, 1, 1, 0}, {19, 20.2, 1, 1, 1}, {22, 23.2, 1, 1, 2}};
  for (const At &at : windows) {
    Opening *o = opening(w, at.start, at.end);
    o->apron = at.sill;
    o->height = at.height;
    o->style = at.style;
    vlRegenerateBuildingSolids();
  }
  const auto oneByOne = meshes(solids());
  vlForgetCachedSolids();
  vlRegenerateBuildingSolids();
  const auto atOnce = meshes(solids());
  EXPECT_EQ(oneByOne, atOnce);
  ASSERT_EQ(atOnce.count(w->id), 1u);
  EXPECT_EQ(solids().size(), 1 + 2 * std::size(windows));
}

// The holes of a wall are each subtracted, never united first: the union of
// an arched hole and a round one touching it along an edge loses area. The
// wall that solid generation makes has the volume and area of its body less
// each hole in turn.
TEST_F(SolidGenerationTest, TouchingHolesAreCutEachAsItIs) {
  Floor *floor = newFloor(0);
  Wall *w = wall(floor, {0, 0, 0, 1}, {5, 0, 0, 1});
  Opening *arched = opening(w, 1, 2);
  arched->apron = 0;
  arched->height = 2.1;
  arched->style = 2;
  Opening *round = opening(w, 2, 3);  // its leftmost line on the arch's side
  round->apron = 0.5;
  round->style = 1;
  vlBuildSolids();
  Solid *body = nullptr;
  for (Solid *s : solids())
    if (s->elementId == w->id) body = s;
  ASSERT_NE(body, nullptr);
  Solid *reference = kwNewBox(5, 0.3, 3, 0);
  for (Opening *o : {arched, round}) {
    Solid *hole = nullptr, *frame = nullptr, *glazing = nullptr;
    vlMakeOpeningSolids(o, &hole, &frame, &glazing);
    ASSERT_NE(hole, nullptr);
    kwTranslateSolid(hole, o->start, 0, o->apron);
    Solid *cut = kwSubtractSolids(reference, hole);
    ASSERT_NE(cut, nullptr);
    for (Solid *done : {reference, hole, frame, glazing}) kwFreeSolid(done);
    reference = cut;
  }
  EXPECT_EQ(kwCheckSolid(body), 1);
  EXPECT_NEAR(kwSolidVolume(body), kwSolidVolume(reference), 1e-9);
  EXPECT_NEAR(kwSolidArea(body), kwSolidArea(reference), 1e-9);
  kwFreeSolid(reference);
}

// Sizes that no entry takes any more but an older file or a direct edit can
// still hold: the document checker refuses the inside-out and the NaN solids
// they make, and leaves alone the solids that are the user's own (a script's,
// a 3-D file's), whatever their orientation.
TEST_F(SolidGenerationTest, TheCheckerRefusesInsideOutAndNaNBuildingSolids) {
  struct Case {
    const char *what;
    std::function<void(SolidGenerationTest *, Floor *)> make;
    const char *fault;  // part of the checker's fault; null when sound
  };
  const Case cases[] = {
      {"wall", [](SolidGenerationTest *t, Floor *f) { t->wall(f, {0, 0, 0, 1}, {5, 0, 0, 1}); }, nullptr},
      {"wall of negative height",
       [](SolidGenerationTest *t, Floor *f) { t->wall(f, {0, 0, 0, 1}, {5, 0, 0, 1}, -3); }, "inside out"},
      // Stood up by an exact turn, its parts hold finite numbers only.
      {"opening of height 1e308",
       [](SolidGenerationTest *t, Floor *f) {
         t->opening(t->wall(f, {0, 0, 0, 1}, {5, 0, 0, 1}), 1, 2)->height = 1e308;
       },
       nullptr},
      // The volume of its parts is past the largest number.
      {"opening 1e308 wide and high",
       [](SolidGenerationTest *t, Floor *f) {
         t->opening(t->wall(f, {0, 0, 0, 1}, {5, 0, 0, 1}), 1, 1e308)->height = 1e308;
       },
       "not a number"},
      {"inside-out script and 3-D file solids",
       [](SolidGenerationTest *, Floor *) {
         for (int32_t id : {0, -1}) {
           Solid *box = kwNewBox(1, 1, 1, 0);
           for (ListNode *n = box->faces->first; n; n = n->next) kwFlipFace(static_cast<Face *>(n->item));
           box->elementId = id;
           box->origin = id ? 3 : 0;
           mmAppendItem(vlVelor->solids, box);
         }
       },
       nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Floor *floor = newFloor(0);
    vlVelor->currentFloor = floor;
    c.make(this, floor);
    vlBuildSolids();
    EXPECT_EQ(vlCheckDocumentRecords(), 1) << vlDocumentFault();
    if (c.fault) {
      EXPECT_EQ(vlCheckDocument(), 0);
      EXPECT_NE(std::string(vlDocumentFault()).find(c.fault), std::string::npos) << vlDocumentFault();
    } else {
      EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
    }
    mmClearList(vlVelor->solids);
    mmRemoveItem(vlVelor->floors, floor);
  }
}

TEST_F(SolidGenerationTest, FloorsAboveTheCurrentOneMakeNothing) {
  Floor *ground = newFloor(0), *first = newFloor(3);
  wall(ground, {0, 0, 0, 1}, {5, 0, 0, 1});
  wall(first, {0, 0, 0, 1}, {5, 0, 0, 1});
  vlVelor->currentFloor = ground;
  vlBuildSolids();
  EXPECT_EQ(solids().size(), 1u);
  mmClearList(vlVelor->solids);
  vlVelor->currentFloor = first;
  vlBuildSolids();
  ASSERT_EQ(solids().size(), 2u);
  EXPECT_NEAR(solids()[1]->bounds.minimum.z, 3, 1e-9);
}

TEST_F(SolidGenerationTest, SelectionSequenceAndInvisibleGroups) {
  Floor *floor = newFloor(0);
  Task *done = newTask(), *going = newTask();
  done->completion = 100;
  going->completion = 99.5;
  Wall *a = wall(floor, {0, 0, 0, 1}, {5, 0, 0, 1});
  Wall *b = wall(floor, {0, 2, 0, 1}, {5, 2, 0, 1});
  Wall *c = wall(floor, {0, 4, 0, 1}, {5, 4, 0, 1});
  Wall *hidden = wall(floor, {0, 6, 0, 1}, {5, 6, 0, 1});
  a->task = going;
  b->task = done;
  c->task = going;
  c->selected = 1;
  Group *g = newGroup("hidden", {"Name"});
  g->visible = 0;
  link(hidden, g, {"h"});
  vlDefaultSequence = 1;
  vlDefaultRadiation = 1;  // never overrides the selection
  vlBuildSolids();
  auto made = solids();
  ASSERT_EQ(made.size(), 3u);
  // Opaque first, then the transparent ones in reverse order.
  EXPECT_EQ(made[0]->elementId, b->id);
  EXPECT_EQ(made[1]->elementId, c->id);
  EXPECT_EQ(made[2]->elementId, a->id);
  EXPECT_EQ(made[0]->colour[3], 1.0);
  EXPECT_EQ(made[1]->colour[3], 0.5);
  EXPECT_EQ(made[1]->colour[0], 200.0 / 255.0);
  EXPECT_EQ(made[1]->colour[1], 1.0);
}

TEST_F(SolidGenerationTest, ProceduresAreCalledWithTheElementSizes) {
  Floor *floor = newFloor(2);
  Sign *sign = own(vlNewSign(), vlFreeSign);
  ASSERT_EQ(vlRegisterObject(sign), 1);
  sign->floor = floor;
  sign->position = {1, 2, 0.5, 1};
  mmAppendItem(floor->signs, sign);
  giveProcedure(sign, "tree");
  Sign *plain = own(vlNewSign(), vlFreeSign);
  ASSERT_EQ(vlRegisterObject(plain), 1);
  mmAppendItem(floor->signs, plain);
  giveProcedure(plain, "");  // an empty procedure makes no solid
  Column *post = column(floor, {0, 0, 0, 1}, 0.6, 0);
  giveProcedure(post, "pillar");
  // The stand-in interpreter makes a unit cube per call.
  bridge().evaluate = [](const char *) { mmAppendItem(vlVelor->solids, kwNewBox(1, 1, 1, 0)); };
  vlBuildSolids();
  ASSERT_EQ(bridge().evaluations.size(), 2u);
  EXPECT_EQ(bridge().evaluations[0], "(tree)");
  EXPECT_EQ(bridge().evaluations[1], "(pillar 0.60 0.30 3.00)");
  auto made = solids();
  ASSERT_EQ(made.size(), 2u);
  expectSolid(made[0], {1, 2, 2.5, 2, 3, 3.5, 1});
  EXPECT_EQ(made[0]->elementId, sign->id);
  EXPECT_EQ(made[0]->origin, 2);
  expectSolid(made[1], {-0.3, -0.15, 2, 0.7, 0.85, 3, 1});
  EXPECT_EQ(made[1]->origin, 2);
}

TEST_F(SolidGenerationTest, NumbersOfProcedureCallsUseADotInAnyLocale) {
  const char *old = setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  if (!setlocale(LC_NUMERIC, "fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
  Floor *floor = newFloor(0);
  giveProcedure(column(floor, {0, 0, 0, 1}, 0.25, 0), "p");
  vlBuildSolids();
  setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_EQ(bridge().evaluations.size(), 1u);
  EXPECT_EQ(bridge().evaluations[0], "(p 0.25 0.30 3.00)");
}

TEST_F(SolidGenerationTest, TaskProceduresOfNoDurationNeverGiveNaN) {
  Task *task = newTask();
  task->start = {5, 0, 0, 1};
  task->end = {5, 0, 0, 1};
  giveProcedure(task, "grow");
  vlDefaultTimer = 1;
  for (double t : {4.0, 5.0}) {
    vlDefaultTimerCount = t;
    vlBuildSolids();
  }
  vlDefaultTimer = 0;
  ASSERT_EQ(bridge().evaluations.size(), 2u);
  EXPECT_EQ(bridge().evaluations[0], "(grow 0.00)");
  EXPECT_EQ(bridge().evaluations[1], "(grow 100.00)");
}

TEST_F(SolidGenerationTest, LayoutSpacesReadTheGenesTheyHave) {
  Space *spaces[3];
  for (Space *&s : spaces) {
    s = own(vlNewSpace(), vlFreeSpace);
    ASSERT_EQ(vlRegisterObject(s), 1);
    s->area = 4;
    mmAppendItem(vlVelor->spaces, s);
  }
  // Space 0 has a zero width, space 1 a box, space 2 no genes at all.
  int32_t genes[] = {0, 0, 0, 2, 1, 1, 2, 3};
  Chromosome c;
  c.genes = genes;
  c.length = 8;
  vlVelor->bestChromosome = &c;
  vlDefaultOptimalMode = 1;
  double area;
  int32_t sx, sy;
  Bounds box;
  vlLayoutDomain(&area, &sx, &sy, &box);
  vlBuildSolids();
  vlVelor->bestChromosome = nullptr;
  auto made = solids();
  ASSERT_EQ(made.size(), 1u);
  const double u = vlDefaultSpaceUnitLength;
  EXPECT_EQ(made[0]->elementId, spaces[1]->id);
  EXPECT_EQ(made[0]->colour[3], 0.5);
  expectSolid(made[0], {box.minimum.x + u, box.minimum.y + u, 0, box.minimum.x + 3 * u,
                        box.minimum.y + 4 * u, 3, 2 * u * 3 * u * 3});
}

class SolidCutTest : public SolidGenerationTest {
 protected:
  void SetUp() override {
    SolidGenerationTest::SetUp();
    elevation = own(vlNewElevation(), vlFreeElevation);
    vlVelor->currentElevation = elevation;  // the section y = -1 looking north
  }
  Solid *add(double x, double y, double l, double w, int32_t id) {
    Solid *s = kwNewBox(l, w, 1, 0);
    kwTranslateSolid(s, x, y, 0);
    s->elementId = id;
    mmAppendItem(vlVelor->solids, s);
    return s;
  }
  Elevation *elevation = nullptr;
};

TEST_F(SolidCutTest, SolidsAreKeptEmptiedOrCut) {
  add(0, -3, 1, 1, 7);    // wholly on the cut side: stays, empty
  add(0, -1, 1, 1, 8);    // touches the plane: kept whole
  add(0, -2, 1, 3, 9);    // crosses it: cut to y -1 .. 1
  vlCutSolidsAtElevation();
  auto s = solids();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0]->faces->count, 0u);
  EXPECT_EQ(s[0]->elementId, 7);
  expectSolid(s[1], {0, -1, 0, 1, 0, 1, 1});
  expectSolid(s[2], {0, -1, 0, 1, 1, 1, 2});
  EXPECT_EQ(s[2]->elementId, 9);
}

TEST_F(SolidCutTest, ImportedAndScriptSolidsComeBackWhenTheElevationMoves) {
  add(0, -2, 1, 3, -1);  // read from a 3DS file
  add(0, -3, 1, 1, 0);   // made by the script
  vlCutSolidsAtElevation();
  expectSolid(solids()[0], {0, -1, 0, 1, 1, 1, 2});
  EXPECT_EQ(solids()[1]->faces->count, 0u);
  ASSERT_NE(vlUncutSolid(solids()[0]), nullptr);
  // Moving the section south gives the whole solids back.
  elevation->start = {0, -10, 0, 1};
  elevation->end = {10, -10, 0, 1};
  vlCutSolidsAtElevation();
  expectSolid(solids()[0], {0, -2, 0, 1, 1, 1, 3});
  expectSolid(solids()[1], {0, -3, 0, 1, -2, 1, 1});
  // Switching the camera rebuilds the building but keeps both.
  vlSetCurrentCamera(nullptr);
  ASSERT_EQ(solids().size(), 2u);
  EXPECT_EQ(solids()[0]->elementId, -1);
  EXPECT_EQ(solids()[1]->elementId, 0);
}

// A building solid's side of the section is told from its box where the box
// lies clear of the plane: at every place of the section about a wall's
// faces (on them, a rounding's width off, across the wall, far away), the
// wall is kept, emptied or cut as the same solid made by the script (whose
// points are walked one by one) is. The wall lies far from the origin and
// turned, where the rounding is coarse.
TEST_F(SolidCutTest, ABuildingSolidIsCutAsItsPointsSay) {
  Floor *floor = newFloor(0);
  wall(floor, {40000.25, 30000.5, 0, 1}, {40007.25, 30004.5, 0, 1});
  vlVelor->currentElevation = nullptr;
  vlRegenerateBuildingSolids();
  vlCutSolidsAtElevation();
  ASSERT_EQ(solids().size(), 1u);
  Solid *copy = kwCopySolid(solids()[0]);
  ASSERT_NE(copy, nullptr);
  copy->elementId = 0;
  mmAppendItem(vlVelor->solids, copy);
  const Bounds box = solids()[0]->bounds;
  // The points (in order of value: a copy lists them in another order) and
  // the number of faces.
  auto mesh = [](const Solid *s) {
    std::vector<std::string> points;
    char b[128];
    for (ListNode *n = s->coordinates->first; n; n = n->next) {
      const Vector &p = static_cast<const Coordinate *>(n->item)->position;
      std::snprintf(b, sizeof b, "%a %a %a\n", p.x, p.y, p.z);
      points.push_back(b);
    }
    std::sort(points.begin(), points.end());
    std::string out;
    for (const std::string &p : points) out += p;
    return out + std::to_string(s->faces->count) + " faces";
  };
  vlVelor->currentElevation = elevation;
  const std::string whole = mesh(copy);
  int told = 0, emptied = 0, kept = 0, cut = 0;
  for (double face : {box.minimum.y, box.maximum.y, (box.minimum.y + box.maximum.y) / 2})
    for (double off : {0.0, kwEpsilon, -kwEpsilon, 1e-11, -1e-11, 2e-12, -2e-12, 5.0, -5.0}) {
      const double y = face + off;
      SCOPED_TRACE("section at " + std::to_string(y));
      elevation->start = {0, y, 0, 1};
      elevation->end = {10, y, 0, 1};
      vlCutSolidsAtElevation();
      auto s = solids();
      ASSERT_EQ(s.size(), 2u);
      EXPECT_GT(s[0]->elementId, 0);
      EXPECT_EQ(s[1]->elementId, 0);
      EXPECT_EQ(mesh(s[0]), mesh(s[1]));
      told++;
      (s[1]->faces->count == 0 ? emptied : mesh(s[1]) == whole ? kept : cut)++;
    }
  EXPECT_EQ(told, 27);
  // Every outcome is met.
  EXPECT_GT(emptied, 0);
  EXPECT_GT(kept, 0);
  EXPECT_GT(cut, 0);
}

// A building solid cut at one section and cut again at another (the whole
// mesh put back, then cut) stays the cache's: the list still holds just the
// solids the cache knows, so the next edit need not regenerate everything.
TEST_F(SolidCutTest, ABuildingSolidCutAgainAtAnotherSectionStaysTheCaches) {
  Floor *floor = newFloor(0);
  wall(floor, {-3, -3, 0, 1}, {3, 3, 0, 1});
  vlRegenerateBuildingSolids();
  uint32_t tail = 99;
  for (double y : {-1.0, 1.0, -2.0}) {
    SCOPED_TRACE("section at " + std::to_string(y));
    elevation->start = {-10, y, 0, 1};
    elevation->end = {10, y, 0, 1};
    vlCutSolidsAtElevation();
    ASSERT_EQ(solids().size(), 1u);
    Bounds extent;
    kwComputeBounds(&extent, solids()[0]->coordinates);
    EXPECT_LT(extent.maximum.y - extent.minimum.y, 5.9);  // cut
    EXPECT_TRUE(vlOtherSolidsAtTheEnd(&tail));
    EXPECT_EQ(tail, 0u);
  }
}

TEST_F(SolidCutTest, RegenerationReplacesOnlyBuildingSolids) {
  Floor *floor = newFloor(0);
  wall(floor, {0, 0, 0, 1}, {5, 0, 0, 1});
  add(20, 20, 1, 1, 0);
  add(30, 30, 1, 1, -1);
  vlRegenerateBuildingSolids();
  vlRegenerateBuildingSolids();
  auto s = solids();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0]->elementId, 0);
  EXPECT_EQ(s[1]->elementId, -1);
  EXPECT_GT(s[2]->elementId, 0);
}

}  // namespace

namespace {

TEST_F(SolidGenerationTest, JunctionsOfThreeWallsFillTheirMitre) {
  Floor *floor = newFloor(1);
  floor->junctions->free = vlFreeJunction;  // the floor's list owns them
  Wall *a = wall(floor, {0, 0, 0, 1}, {4, 0, 0, 1});
  Wall *b = wall(floor, {4, 0, 0, 1}, {4, 4, 0, 1});
  Wall *c = wall(floor, {4, 0, 0, 1}, {8, 0, 0, 1});
  for (Wall *w : {a, b, c}) vlJoinWall(w);
  ASSERT_EQ(floor->junctions->count, 1u);
  Junction *j = static_cast<Junction *>(floor->junctions->first->item);
  Wall *first = static_cast<Wall *>(j->members->first->item);
  vlBuildSolids();
  std::vector<Solid *> fill;
  for (Solid *s : solids())
    if (s->kind == KW_EXTRUSION) fill.push_back(s);
  ASSERT_EQ(fill.size(), 1u);
  EXPECT_EQ(fill[0]->elementId, first->id);
  EXPECT_EQ(fill[0]->origin, 1);
  EXPECT_NEAR(fill[0]->bounds.minimum.z, 1, 1e-9);
  EXPECT_NEAR(fill[0]->bounds.maximum.z, 1 + j->size, 1e-9);
  EXPECT_GT(kwSolidVolume(fill[0]), 0);
  // Selecting any member selects the fill.
  mmClearList(vlVelor->solids);
  b->selected = 1;
  vlBuildSolids();
  for (Solid *s : solids()) {
    if (s->kind == KW_EXTRUSION) {
      EXPECT_EQ(s->colour[0], 200.0 / 255.0);
    }
  }
}

}  // namespace

namespace {

// Everything a solid holds, its mesh in list order, bit for bit.
std::string describe(const Solid *s) {
  std::string out;
  char buffer[160];
  auto add = [&](const char *format, auto... values) {
    std::snprintf(buffer, sizeof buffer, format, values...);
    out += buffer;
  };
  add("solid %d kind %d origin %d colour %a %a %a %a material %p\n", s->elementId, s->kind, s->origin,
      s->colour[0], s->colour[1], s->colour[2], s->colour[3], static_cast<const void *>(s->material));
  std::map<const Coordinate *, int> index;
  for (ListNode *n = s->coordinates->first; n; n = n->next) {
    const Coordinate *c = static_cast<const Coordinate *>(n->item);
    index.emplace(c, static_cast<int>(index.size()));
    add(" %a %a %a\n", c->position.x, c->position.y, c->position.z);
  }
  for (ListNode *n = s->faces->first; n; n = n->next) {
    const Face *f = static_cast<const Face *>(n->item);
    add(" face %d %d %d\n", index[f->vertices[0]], index[f->vertices[1]], index[f->vertices[2]]);
  }
  return out;
}

// The first regeneration and cut on several threads give, solid for solid
// and in the same order, what one thread gives: walls with windows, their T
// junctions, the cut of every one the section crosses, and the whole solid
// kept behind each cut one. Enough elements and solids that their keys, the
// cut and the records of their contents are shared by the threads too.
TEST_F(SolidCutTest, ThreadsRegenerateAndCutWhatOneThreadDoes) {
  Floor *floor = newFloor(0);
  floor->junctions->free = vlFreeJunction;  // the floor's list owns them
  for (int i = 0; i < 200; i++) {
    const double x = 2.0 * i;
    Wall *crossing = wall(floor, {x, -3, 0, 1}, {x, 0, 0, 1});  // the section y = -1 crosses it
    if (i % 3 != 2) opening(crossing, 1, 2.2);
    wall(floor, {x, 0, 0, 1}, {x, 2, 0, 1});
    wall(floor, {x, 0, 0, 1}, {x + 2, 0, 0, 1});
  }
  for (ListNode *n = floor->walls->first; n; n = n->next) vlJoinWall(static_cast<Wall *>(n->item));
  ASSERT_GE(floor->junctions->count, 200u);
  auto regenerate = [&](int threads) {
    vlSetRegenerationThreads(threads);
    vlForgetCachedSolids();
    mmClearList(vlVelor->solids);
    vlRegenerateBuildingSolids();
    vlCutSolidsAtElevation();
    std::string all;
    int cut = 0;
    for (Solid *s : solids()) {
      all += describe(s);
      const Solid *whole = vlWholeSolid(s);
      if (whole != s) {
        cut++;
        all += "whole " + describe(whole);
      }
    }
    EXPECT_GE(cut, 300) << threads << " threads";
    return all;
  };
  const std::string serial = regenerate(1);
  for (int threads : {2, 3, 8}) EXPECT_TRUE(regenerate(threads) == serial) << threads << " threads";
  vlSetRegenerationThreads(0);
  vlForgetCachedSolids();
}

}  // namespace
