// Objects over the real element records: selection through floors, walls and
// rasters, the drawing-attribute accessors, reference points and zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/task.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/dimension.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/legend.h"
#include "model/light.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/wall.h"
#include "tests/model/document_fixture.h"

namespace {

// A document whose floors are real floors, freed with everything on them.
class FloorDocument : public DocumentTest {
 protected:
  // Order matters here: floors go first, then the loose elements, and DocumentTest::TearDown last,
  // because the two loops still read vlVelor and its lists.
  void TearDown() override {
    while (vlVelor->floors->count) {
      Floor *floor = static_cast<Floor *>(vlVelor->floors->first->item);
      // The floor leaves the list before it is freed, so Document.floors never points at a dead
      // record. It also shortens the list by one each pass, which is what ends the loop.
      mmRemoveFirst(vlVelor->floors);
      vlFreeFloor(floor);
    }
    for (auto &[element, release] : loose_) {
      // Each loose element is taken out of Document.cameras whatever its type, so a test may
      // append one there without having to undo it before the element is released.
      mmRemoveItem(vlVelor->cameras, element);
      release(element);
    }
    DocumentTest::TearDown();
  }

  // A registered floor named `name`, appended to Document.floors.
  Floor *addFloor(const char *name) {
    // A null result is reported with EXPECT, since gtest's fatal ASSERT macros need a function
    // returning void. The lines below would still run with the null pointer.
    Floor *floor = vlNewFloor();
    EXPECT_NE(floor, nullptr);
    vlRegisterObject(floor);
    vlAppendAttribute(floor, name);
    mmAppendItem(vlVelor->floors, floor);
    return floor;
  }

  // A registered element made by `make`, named, appended to `list` (which owns it).
  template <class Record>
  Record *add(Record *(*make)(), List *list, const char *name = "") {
    // The name becomes attribute 0, an empty string when none is given. Only the list membership
    // is set up: pointers back to the floor, wall or raster are left to the caller, who must set
    // them where the code under test follows them.
    Record *element = make();
    EXPECT_NE(element, nullptr);
    vlRegisterObject(element);
    vlAppendAttribute(element, name);
    mmAppendItem(list, element);
    return element;
  }

  // A registered element owned by the test, freed at the end.
  template <class Record>
  Record *loose(Record *(*make)(), void (*release)(void *)) {
    // Unlike add, this gives the element no name attribute and puts it in no list. The release
    // function is kept beside the pointer because loose_ mixes record types.
    Record *element = make();
    EXPECT_NE(element, nullptr);
    vlRegisterObject(element);
    loose_.push_back({element, release});
    return element;
  }

  // List order is kept, so comparing the result with an expected vector checks the sequence as
  // well as the membership.
  static std::vector<ObjectHeader *> items(List *list) {
    std::vector<ObjectHeader *> out;
    for (ListNode *node = list->first; node; node = node->next) out.push_back(vlHeader(node->item));
    return out;
  }

  template <class Collect>
  static std::vector<ObjectHeader *> collect(Collect collectInto) {
    // The list gets no free function, because the gathered elements still belong to their floors.
    // Its contents are copied out before the list goes, and the same elements can be gathered
    // again afterwards.
    List *list = mmNewList(mmCompareAddresses, nullptr);
    collectInto(list);
    std::vector<ObjectHeader *> out = items(list);
    mmFreeList(list);
    return out;
  }

 private:
  std::vector<std::pair<void *, void (*)(void *)>> loose_;
};

// ---- Selection through floors ----------------------------------------------------

class FloorSelection : public FloorDocument {
 protected:
  // One opening hangs in a selected wall and the other in an unselected one, and the selected
  // anchor sits in an unselected raster. The slab, the second wall, the raster and both floors
  // start unselected. The tests then change single flags to see which elements appear or drop out.
  void SetUp() override {
    FloorDocument::SetUp();
    floor = addFloor("Ground");
    beam = add(vlNewBeam, floor->beams);
    raster = add(vlNewRaster, floor->rasters);
    anchor = add(vlNewAnchor, raster->anchors);
    // The add helper only fills lists, so the pointers from child to owner are set by hand here
    // and further down, for the anchor, the openings and everything that stands on a floor.
    anchor->raster = raster;
    slab = add(vlNewSlab, floor->slabs);
    wall = add(vlNewWall, floor->walls);
    hostedOpening = add(vlNewOpening, wall->openings);
    otherWall = add(vlNewWall, floor->walls);
    otherOpening = add(vlNewOpening, otherWall->openings);
    upper = addFloor("First");
    upperText = add(vlNewText, upper->texts);
    beam->floor = slab->floor = wall->floor = otherWall->floor = raster->floor = floor;
    upperText->floor = upper;
    hostedOpening->wall = wall;
    otherOpening->wall = otherWall;
    // Six flags are set, written straight into the headers. The tests below count from this state,
    // so adding an element here changes their expected lists.
    for (ObjectHeader *e : std::vector<ObjectHeader *>{beam, anchor, wall, hostedOpening,
                                                       otherOpening, upperText})
      e->selected = 1;
  }
  Floor *floor = nullptr, *upper = nullptr;
  Beam *beam = nullptr;
  Raster *raster = nullptr;
  Anchor *anchor = nullptr;
  Slab *slab = nullptr;
  Wall *wall = nullptr, *otherWall = nullptr;
  Opening *hostedOpening = nullptr, *otherOpening = nullptr;
  Text *upperText = nullptr;
};

// Six elements are selected but five are gathered: hostedOpening is left out because its wall is
// selected too, while otherOpening stays because otherWall is not.
TEST_F(FloorSelection, PlanGathersAnOpeningOrAnchorOnlyWithoutItsOwner) {
  vlVelor->viewKind = 1;
  EXPECT_EQ(collect([](List *l) { vlCollectSelection(l); }),
            (std::vector<ObjectHeader *>{beam, anchor, wall, otherOpening, upperText}));
  EXPECT_EQ(vlCountSelection(), 5);
  // Selecting the raster puts it in the anchor's place in the result. The anchor keeps its flag,
  // but its owner now stands for it.
  raster->selected = 1;
  EXPECT_EQ(collect([](List *l) { vlCollectSelection(l); }),
            (std::vector<ObjectHeader *>{beam, raster, wall, otherOpening, upperText}));
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
}

// Gathering by type skips the owner rule of the plan: hostedOpening comes out together with its
// selected wall, and later the anchor comes out together with its raster. A floor precedes the
// elements on it.
TEST_F(FloorSelection, TypeMaskGathersOpeningsWhateverTheirWall) {
  EXPECT_EQ(collect([](List *l) { vlCollectSelectedOfTypes(l, vlTypeWall | vlTypeOpening); }),
            (std::vector<ObjectHeader *>{wall, hostedOpening, otherOpening}));
  floor->selected = 1;
  raster->selected = 1;
  EXPECT_EQ(collect([](List *l) { vlCollectSelectedOfTypes(l, vlAllObjectTypes); }),
            (std::vector<ObjectHeader *>{floor, beam, raster, anchor, wall, hostedOpening,
                                         otherOpening, upperText}));
  // The flags are unchanged here. With this view kind the selected floor is the whole selection,
  // and the beam, wall and others on it are passed over.
  vlVelor->viewKind = 2;
  EXPECT_EQ(collect([](List *l) { vlCollectSelection(l); }), (std::vector<ObjectHeader *>{floor}));
}

// Four more flags join the six from SetUp, so floors, elements on both floors and children inside
// walls and rasters are all covered. The loop then reads flags directly, which would catch one
// left set on an element that gathering fails to visit.
TEST_F(FloorSelection, UnselectAllReachesEveryElementOnEveryFloor) {
  floor->selected = upper->selected = slab->selected = otherWall->selected = 1;
  vlUnselectAll();
  EXPECT_TRUE(collect([](List *l) { vlCollectSelectedOfTypes(l, vlAllObjectTypes); }).empty());
  for (ObjectHeader *e : std::vector<ObjectHeader *>{floor, upper, slab, otherWall, anchor,
                                                     hostedOpening, otherOpening, upperText})
    EXPECT_EQ(e->selected, 0);
}

// Floors long enough for their lists to be indexed: what the plan gathers must
// follow the lists' order whatever order the flags were set in, and leave out
// a selected element that is no longer in its list.
TEST_F(FloorDocument, PlanGathersInTheListsOrderWhateverTheOrderOfSelection) {
  Floor *ground = addFloor("Ground");
  Floor *first = addFloor("First");
  std::vector<Wall *> walls, upperWalls;
  std::vector<std::vector<Opening *>> openings;
  // Ground gets 100 walls of three openings each and First gets 70 walls. Each wall and opening
  // also gets its pointer to its owner, as add does not set it.
  for (int i = 0; i < 100; i++) {
    Wall *wall = add(vlNewWall, ground->walls);
    wall->floor = ground;
    walls.push_back(wall);
    openings.emplace_back();
    for (int k = 0; k < 3; k++) {
      Opening *opening = add(vlNewOpening, wall->openings);
      opening->wall = wall;
      openings.back().push_back(opening);
    }
  }
  for (int i = 0; i < 70; i++) {
    Wall *wall = add(vlNewWall, first->walls);
    wall->floor = first;
    upperWalls.push_back(wall);
  }
  // The beam is appended after First's 70 walls and still has to be gathered before them, so the
  // order follows the kinds of element, not the order in which they were created.
  Beam *beam = add(vlNewBeam, first->beams);
  beam->floor = first;
  vlVelor->viewKind = 1;

  // Each row holds the order in which flags are set and the order expected back. Where gathered is
  // shorter, the missing elements are openings whose wall is selected as well.
  struct Row {
    const char *name;
    std::vector<ObjectHeader *> selectedInThisOrder;
    std::vector<ObjectHeader *> gathered;
  };
  // In the third row openings[10][1] disappears because walls[10] is selected, while the two
  // openings of the unselected walls[50] stay and come between walls 10 and 60. In the last row
  // openings[51][1] disappears behind walls[51] in the same way.
  const Row rows[] = {
      {"walls from the back",
       {walls[99], walls[80], walls[3], walls[0]},
       {walls[0], walls[3], walls[80], walls[99]}},
      {"floors, then kinds, then walls",
       {upperWalls[69], beam, upperWalls[0], walls[50]},
       {walls[50], beam, upperWalls[0], upperWalls[69]}},
      {"openings after their wall, in their wall's order",
       {openings[50][2], walls[60], openings[50][0], openings[10][1], walls[10]},
       {walls[10], openings[50][0], openings[50][2], walls[60]}},
      {"the middle of both floors",
       {upperWalls[35], walls[49], openings[51][1], walls[51], upperWalls[34]},
       {walls[49], walls[51], upperWalls[34], upperWalls[35]}},
  };
  // Every row starts from an empty selection; otherwise the flags of the row before would show up
  // in its result.
  for (const Row &row : rows) {
    vlUnselectAll();
    for (ObjectHeader *e : row.selectedInThisOrder)
      if (e->type == vlTypeOpening)
        e->selected = 1;  // set directly, as files and scripts do
      else
        vlSetSelected(e, 1);
    EXPECT_EQ(collect([](List *l) { vlCollectSelection(l); }), row.gathered) << row.name;
    // The count has to agree with the gathered list, so it must leave out the openings of selected
    // walls too.
    EXPECT_EQ(vlCountSelection(), static_cast<int32_t>(row.gathered.size())) << row.name;
  }

  // A wall taken out of its floor (as a deletion does) stays selected, and is
  // not gathered until it is back in its place.
  vlUnselectAll();
  // Three neighbours are selected so that taking out the middle one leaves a gap between two that
  // must still be found.
  walls[40]->selected = walls[41]->selected = walls[42]->selected = 1;
  // Only the list changes; walls[41] keeps its flag and its floor pointer. Membership of the list
  // therefore decides, and the count drops to 2.
  mmRemoveItem(ground->walls, walls[41]);
  EXPECT_EQ(collect([](List *l) { vlCollectSelection(l); }),
            (std::vector<ObjectHeader *>{walls[40], walls[42]}));
  EXPECT_EQ(vlCountSelection(), 2);
  // Index 41 is the place the wall had before, so the gathered order is 40, 41, 42 again. Being
  // back in the list also means the wall is freed with its floor in TearDown.
  mmInsertItem(ground->walls, walls[41], 41);
  EXPECT_EQ(collect([](List *l) { vlCollectSelection(l); }),
            (std::vector<ObjectHeader *>{walls[40], walls[41], walls[42]}));
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
}

// ---- Drawing attributes ------------------------------------------------------------

using DrawingAttributes = FloorDocument;

// Every accessor is tried on every element, including types it does not serve. For those the
// setter must still return the element's type, and the getter must give 0.
TEST_F(DrawingAttributes, EachAccessorReachesItsTypesOnly) {
  Floor *floor = addFloor("Ground");
  Path *path = add(vlNewPath, floor->paths);
  Slab *slab = add(vlNewSlab, floor->slabs);
  Text *text = add(vlNewText, floor->texts);
  Sign *sign = add(vlNewSign, floor->signs);
  Wall *wall = add(vlNewWall, floor->walls);
  Light *light = loose(vlNewLight, vlFreeLight);
  Space *space = loose(vlNewSpace, vlFreeSpace);

  using Getter = int32_t (*)(const ObjectHeader *);
  using Setter = int32_t (*)(ObjectHeader *, int32_t);
  // The pointer beside each element names the field that must change, which differs by type: the
  // line brush is colour in a path or text but lineColour in a slab, whose fill is reached by
  // flooding instead.
  struct Row {
    const char *name;
    Getter get;
    Setter set;
    std::vector<std::pair<ObjectHeader *, int32_t *>> reached;
  };
  const Row rows[] = {
      {"line width", vlGetObjectLineWidth, vlSetObjectLineWidth,
       {{path, &path->lineWidth}, {slab, &slab->lineWidth}}},
      {"line smooth", vlGetObjectLineSmooth, vlSetObjectLineSmooth,
       {{path, &path->smoothing}, {slab, &slab->smoothing}}},
      {"line brush", vlGetObjectLineBrush, vlSetObjectLineBrush,
       {{path, &path->colour}, {slab, &slab->lineColour}, {text, &text->colour}}},
      {"flooding", vlGetObjectFlooding, vlSetObjectFlooding,
       {{light, &light->colour}, {sign, &sign->colour}, {slab, &slab->fillColour},
        {space, &space->colour}}},
      {"line stipple", vlGetObjectLineStipple, vlSetObjectLineStipple,
       {{path, &path->stipple}, {slab, &slab->stipple}}},
  };
  std::vector<ObjectHeader *> all = {path, slab, text, sign, wall, light, space};
  for (const Row &row : rows) {
    // Each element gets its own value, 41 for the first up to 47 for the seventh, so a getter that
    // returned something written to another element would not match.
    int32_t value = 40;
    for (ObjectHeader *element : all) {
      SCOPED_TRACE(std::string(row.name) + " on type " + std::to_string(element->type));
      // A null field means that the row does not list this element, and it turns the expected
      // getter result into 0.
      int32_t *field = nullptr;
      for (auto &[reached, f] : row.reached)
        if (reached == element) field = f;
      // The old value is put back after the check, so one row leaves nothing behind for the next.
      int32_t before = field ? *field : 0;
      EXPECT_EQ(row.set(element, ++value), element->type);
      EXPECT_EQ(row.get(element), field ? value : 0);
      if (field) {
        EXPECT_EQ(*field, value);
        *field = before;
      }
    }
    // Null is accepted by both sides: the setter answers -1, which differs from the element types
    // it returns otherwise, and the getter answers 0.
    EXPECT_EQ(row.set(nullptr, 3), -1);
    EXPECT_EQ(row.get(nullptr), 0);
  }
  // The slab's two colours stay apart.
  vlSetObjectFlooding(slab, 7);
  // Two different values are written before either is read. If both setters reached the same
  // field, the 9 would overwrite the 7 and a check below would fail.
  vlSetObjectLineBrush(slab, 9);
  EXPECT_EQ(slab->fillColour, 7);
  EXPECT_EQ(slab->lineColour, 9);
}

// ---- Reference points --------------------------------------------------------------

// A closed square polyline with corners (x0, y0) and (x1, y1).
Polyline *square(double x0, double y0, double x1, double y1) {
  // The corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1). The first is not repeated at the end;
  // clearing open is what closes the outline.
  Polyline *p = kwNewPolyline();
  for (Vector v : {Vector{x0, y0, 0, 1}, Vector{x1, y0, 0, 1}, Vector{x1, y1, 0, 1},
                   Vector{x0, y1, 0, 1}})
    kwAppendPolylinePoint(p, &v);
  p->open = 0;
  return p;
}

void setSquare(Slab *slab, double x0, double y0, double x1, double y1) {
  // This appends to the region and replaces nothing, so a second call on the same slab would leave
  // it with two outlines.
  mmAppendItem(slab->region->polylines, square(x0, y0, x1, y1));
}

using Centres = FloorDocument;

// Elements with two ends give the point halfway: the wall from (0, 0) to (4, 2) gives (2, 1), and
// the camera at (10, 0, 2) looking at the origin gives (5, 0, 1). Columns, signs, texts and lights
// give their position.
TEST_F(Centres, ReferencePointByType) {
  Floor *floor = addFloor("Ground");
  Wall *wall = add(vlNewWall, floor->walls);
  wall->start = {0, 0, 0, 1};
  wall->end = {4, 2, 0, 1};
  Beam *beam = add(vlNewBeam, floor->beams);
  beam->start = {1, 1, 3, 1};
  beam->end = {3, 1, 3, 1};
  Column *column = add(vlNewColumn, floor->columns);
  column->position = {7, 8, 0, 1};
  Dimension *dimension = add(vlNewDimension, floor->dimensions);
  dimension->start = {0, 0, 0, 1};
  dimension->end = {0, 6, 0, 1};
  Sign *sign = add(vlNewSign, floor->signs);
  sign->position = {2, 5, 1, 1};
  Text *text = add(vlNewText, floor->texts);
  text->position = {-1, -2, 0, 1};
  Slab *slab = add(vlNewSlab, floor->slabs);
  setSquare(slab, 0, 0, 4, 2);
  // No outline is added to this slab, so it has no centre and the output vector must stay as it
  // was.
  Slab *emptySlab = add(vlNewSlab, floor->slabs);
  Path *path = add(vlNewPath, floor->paths);
  for (Vector v : {Vector{0, 0, 0, 1}, Vector{10, 0, 0, 1}}) kwAppendPolylinePoint(path->polyline, &v);
  Legend *legend = loose(vlNewLegend, vlFreeLegend);
  legend->corner1 = {0, 0, 0, 1};
  legend->corner2 = {2, 4, 0, 1};
  Light *light = loose(vlNewLight, vlFreeLight);
  light->position = {3, 3, 3, 1};
  Camera *camera = loose(vlNewCamera, vlFreeCamera);
  camera->viewer = {10, 0, 2, 1};
  camera->target = {0, 0, 0, 1};
  // Nothing is set on the elevation, so the expected (5, -1, 0) comes from the values
  // vlNewElevation gives it.
  Elevation *elevation = loose(vlNewElevation, vlFreeElevation);
  Space *space = loose(vlNewSpace, vlFreeSpace);

  // A point that none of the elements has, used to see what the call leaves alone. The slab's
  // centre has x and y only, so its expected z is still -99; a space and null change nothing.
  const Vector untouched{-99, -99, -99, 1};
  struct Row {
    ObjectHeader *element;
    Vector expected;
  };
  const Row rows[] = {
      {wall, {2, 1, 0, 1}},        {beam, {2, 1, 3, 1}},       {column, {7, 8, 0, 1}},
      {dimension, {0, 3, 0, 1}},   {sign, {2, 5, 1, 1}},       {text, {-1, -2, 0, 1}},
      {slab, {2, 1, -99, 1}},      {emptySlab, untouched},     {path, {5, 0, 0, 1}},
      {legend, {1, 2, 0, 1}},      {light, {3, 3, 3, 1}},      {camera, {5, 0, 1, 1}},
      {elevation, {5, -1, 0, 1}},  {space, untouched},         {nullptr, untouched},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.element ? row.element->type : -1);
    // The vector is reset for every row. Otherwise a row expecting no change would be compared
    // with the previous element's point.
    Vector out = untouched;
    vlObjectCentre(&out, row.element);
    EXPECT_NEAR(out.x, row.expected.x, 1e-12);
    EXPECT_NEAR(out.y, row.expected.y, 1e-12);
    EXPECT_NEAR(out.z, row.expected.z, 1e-12);
  }
}

// The two rectangles have centres (1, 1) and (12, 11), far enough apart to show which one was
// used.
TEST_F(Centres, RasterUsesTheGeoreferencedRectangleWhenAsked) {
  Floor *floor = addFloor("Ground");
  Raster *raster = add(vlNewRaster, floor->rasters);
  // A new raster already has both rectangles, so each is freed before its pointer is replaced.
  kwFreePolyline(raster->rectangle);
  raster->rectangle = square(0, 0, 2, 2);
  kwFreePolyline(raster->geoRectangle);
  raster->geoRectangle = square(10, 10, 14, 12);
  Vector out;
  vlObjectCentre(&out, raster);
  EXPECT_NEAR(out.x, 1, 1e-12);
  // This is a global setting, so it is switched on for the one call only and is back at 0 before
  // the results are checked.
  vlDefaultGeoreference = 1;
  vlObjectCentre(&out, raster);
  vlDefaultGeoreference = 0;
  EXPECT_NEAR(out.x, 12, 1e-12);
  EXPECT_NEAR(out.y, 11, 1e-12);
}

// ---- Zones -----------------------------------------------------------------------------

// A zoning floor "Region" with two zones side by side, North (y 0..10) and
// South (y -10..0), in a group whose second field is the thermal resistance;
// the building stands on a floor "Ground".
class Zones : public FloorDocument {
 protected:
  void SetUp() override {
    FloorDocument::SetUp();
    savedLanguage = vlDefaultLanguage;
    // The group below calls its field "Thermal resistance", the name looked up in language 2. In
    // language 3 the lookup finds no such field and the resistance reads as 0.
    vlDefaultLanguage = 2;
    Group *zoneGroup = newGroup("zones", {"Name", "Thermal resistance"});
    zoning = addFloor("Region");
    north = add(vlNewSlab, zoning->slabs);
    setSquare(north, 0, 0, 10, 10);
    south = add(vlNewSlab, zoning->slabs);
    setSquare(south, 0, -10, 10, 0);
    for (Slab *zone : {north, south}) {
      // The add helper has already given each zone an empty name. It is cleared so that the values
      // passed to link are the only attributes the zone has.
      mmClearList(zone->attributes);
      zone->floor = zoning;
    }
    link(north, zoneGroup, {"North", "2.5"});
    // South gets a name but no second value, so a column in it has a zone and still a resistance
    // of 0.
    link(south, zoneGroup, {"South"});
    ground = addFloor("Ground");
  }
  void TearDown() override {
    // The language is global and outlives the fixture. Restoring it here, not in the test bodies,
    // covers tests that change it again or stop early.
    vlDefaultLanguage = savedLanguage;
    FloorDocument::TearDown();
  }
  // The wall goes on Ground, not on the zoning floor: zones are found by position across floors.
  Wall *wallFrom(Vector a, Vector b) {
    Wall *wall = add(vlNewWall, ground->walls);
    wall->start = a;
    wall->end = b;
    return wall;
  }
  int savedLanguage = 1;
  Floor *zoning = nullptr, *ground = nullptr;
  Slab *north = nullptr, *south = nullptr;
};

TEST_F(Zones, ElementsFindTheirZone) {
  Wall *inside = wallFrom({1, 1, 0, 1}, {5, 1, 0, 1});
  // One end lies in North and the other in South. A wall needs both ends in the same zone, so this
  // one has none.
  Wall *across = wallFrom({1, 1, 0, 1}, {1, -5, 0, 1});
  Wall *onEdge = wallFrom({0, 5, 0, 1}, {5, 5, 0, 1});  // start on the boundary: not strictly inside
  Opening *opening = add(vlNewOpening, inside->openings);
  opening->wall = inside;
  // It sits in the wall's list, but its wall pointer is not set. An opening finds its zone through
  // that pointer, so this one has none while its neighbour gets North.
  Opening *orphan = add(vlNewOpening, inside->openings);
  Column *column = add(vlNewColumn, ground->columns);
  column->position = {5, -5, 0, 1};
  Sign *sign = add(vlNewSign, ground->signs);
  sign->position = {20, 20, 0, 1};
  Text *text = add(vlNewText, ground->texts);
  text->position = {3, 3, 0, 1};
  Path *path = add(vlNewPath, ground->paths);
  // Only the second point is inside South; the first lies left of x = 0. The path still counts as
  // being in South.
  for (Vector v : {Vector{-5, -5, 0, 1}, Vector{5, -5, 0, 1}}) kwAppendPolylinePoint(path->polyline, &v);
  Slab *floorSlab = add(vlNewSlab, ground->slabs);
  // Only the corner (8, 8) lies strictly inside North and the rest reaches beyond it, yet the slab
  // belongs to North.
  setSquare(floorSlab, 8, 8, 12, 12);
  Slab *farSlab = add(vlNewSlab, ground->slabs);
  setSquare(farSlab, 30, 30, 31, 31);

  struct Row {
    ObjectHeader *element;
    const char *name;       // null: no zone
    double resistance;
  };
  // The text shows that name and resistance are answered separately: it lies in North but gets 0,
  // where the wall, the opening and the slab get 2.5. A zone also finds itself, and a floor has no
  // zone.
  const Row rows[] = {
      {inside, "North", 2.5},  {across, nullptr, 0},   {onEdge, nullptr, 0},
      {opening, "North", 2.5}, {orphan, nullptr, 0},   {column, "South", 0},
      {sign, nullptr, 0},      {text, "North", 0},     {path, "South", 0},
      {floorSlab, "North", 2.5}, {farSlab, nullptr, 0}, {north, "North", 2.5},
      {ground, nullptr, 0},    {nullptr, nullptr, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.element ? row.element->type : -1);
    const char *name = vlZoneName(row.element, "Region");
    if (row.name) {
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(name, row.name);
    } else {
      EXPECT_EQ(name, nullptr) << name;
    }
    EXPECT_DOUBLE_EQ(vlZoneResistance(row.element, "Region"), row.resistance);
    // No floor is called "Province", so even elements that have a zone under "Region" must get
    // null and 0.
    EXPECT_EQ(vlZoneName(row.element, "Province"), nullptr);
    EXPECT_EQ(vlZoneResistance(row.element, "Province"), 0);
  }
}

TEST_F(Zones, FloorWithoutSlabsOrNamesHoldsNoZone) {
  Wall *inside = wallFrom({1, 1, 0, 1}, {5, 1, 0, 1});
  // This floor has the name asked for but no slabs, so there is nothing the wall could lie in.
  Floor *bare = addFloor("Thermal zoning");
  (void)bare;
  EXPECT_EQ(vlZoneName(inside, "Thermal zoning"), nullptr);
  EXPECT_EQ(vlZoneResistance(inside, "Thermal zoning"), 0);
  // A floor without attributes never matches, not even the empty name.
  Floor *nameless = addFloor("");
  // addFloor stored an empty string as attribute 0, which would equal the empty name asked for.
  // Clearing the list leaves the floor with no name at all.
  mmClearList(nameless->attributes);
  EXPECT_EQ(vlZoneName(inside, ""), nullptr);
  // In another language the field of the resistance is named otherwise.
  vlDefaultLanguage = 3;
  EXPECT_EQ(vlZoneResistance(inside, "Region"), 0);
  // The zone's name does not depend on the language, so it is still found after the resistance is
  // lost.
  EXPECT_STREQ(vlZoneName(inside, "Region"), "North");
}

// ---- Task order ------------------------------------------------------------------------

class TaskOrder : public DocumentTest {
 protected:
  void TearDown() override {
    // Document.tasks may have been replaced by a list that frees its tasks.
    vlVelor->tasks->free = nullptr;
    // The fixture frees the tasks itself because some, such as one missing from the document, are
    // in no document list. The list's free function is cleared first so that no task is freed
    // twice.
    for (Task *task : tasks) vlFreeTask(task);
    DocumentTest::TearDown();
  }
  // A registered task under `parent` (appended to its children), in no document list.
  Task *task(const char *name, Task *parent) {
    // The caller appends the task to Document.tasks, or leaves it out, and so chooses the unsorted
    // order. Children stand under their parent in the order of creation.
    Task *t = vlNewTask();
    EXPECT_NE(t, nullptr);
    vlRegisterObject(t);
    vlAppendAttribute(t, name);
    t->parent = parent;
    if (parent) mmAppendItem(parent->children, t);
    tasks.push_back(t);
    return t;
  }
  // Joins the first attribute of every task. With names of one letter the whole order reads as a
  // single string.
  std::string order() const {
    std::string out;
    for (ListNode *node = vlVelor->tasks->first; node; node = node->next)
      out += static_cast<const char *>(mmNthItem(vlHeader(node->item)->attributes, 0));
    return out;
  }
  std::vector<Task *> tasks;
};

TEST_F(TaskOrder, TreeOrderWithOrphansKept) {
  Task *root = task("R", nullptr);
  Task *a = task("A", root);
  Task *b = task("B", root);
  Task *a1 = task("a", a);
  Task *gone = task("X", nullptr);  // a task no longer in the document
  Task *orphan = task("O", gone);
  // The list starts as R, B, O, a, A. Sorting puts each parent before its children and finishes
  // one branch before the next: R, A, a, B. O hangs under X, which is not in the list, so it
  // cannot be reached from R and goes to the end.
  for (Task *t : {root, b, orphan, a1, a}) mmAppendItem(vlVelor->tasks, t);
  // Kept only to compare addresses. The sort puts a new list in place of this one, so the pointer
  // must not be followed afterwards.
  List *before = vlVelor->tasks;

  vlSortTasks();
  EXPECT_EQ(order(), "RAaBO");
  EXPECT_NE(vlVelor->tasks, before);
  // The new list must carry the same duties as a document list: it frees its tasks and compares
  // them by address.
  EXPECT_EQ(vlVelor->tasks->free, vlFreeTask);
  EXPECT_EQ(vlVelor->tasks->compare, mmCompareAddresses);
  EXPECT_EQ(mmCheckList(vlVelor->tasks), 1);

  // Sorting again changes nothing; whichever allocation fails, no task is
  // lost and the list stays sound.
  vlSortTasks();
  EXPECT_EQ(order(), "RAaBO");
  for (uint32_t n = 1; n <= 12; n++) {
    // Moving B to the end gives every round something to sort, even when the previous round
    // succeeded.
    mmRemoveItem(vlVelor->tasks, b);
    mmAppendItem(vlVelor->tasks, b);
    mmFailAllocation(n);
    vlSortTasks();
    // The failure is switched off before order() and the checks run, so that only the sort meets
    // it.
    mmFailAllocation(0);
    std::string got = order();
    // After a failure the tasks may stand in either order, so only their names are compared.
    // Capitals sort before small letters, which gives "ABORa".
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, "ABORa") << n;
    EXPECT_EQ(mmCheckList(vlVelor->tasks), 1) << n;
  }
  // With no failing allocation the full order comes back, so the failed rounds left the parent and
  // child links intact.
  vlSortTasks();
  EXPECT_EQ(order(), "RAaBO");
}

TEST_F(TaskOrder, CurrentTaskBecomesTheParentOfNewTasks) {
  Task *prototype = vlNewTask();
  vlVelor->prototypes.task = prototype;
  Task *root = task("R", nullptr);
  vlSetCurrentTask(root);
  EXPECT_EQ(prototype->parent, root);
  EXPECT_EQ(vlVelor->currentTask, root);
  // The prototype belongs to this test. The document's pointer is cleared before the task is
  // freed, so that DocumentTest::TearDown does not meet a dead record.
  vlVelor->prototypes.task = nullptr;
  vlFreeTask(prototype);
}

}  // namespace
