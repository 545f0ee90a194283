// Walls: placing by justification, quantities and U values with worked
// numbers, copies with their openings, and the freeing of ids.
#include <gtest/gtest.h>

#include <cstring>

#include "model/opening.h"
#include "model/settings.h"
#include "tests/model/test_floor_fixture.h"

namespace {

// An opening of w x h metres from `start` along the wall, set into it.
Opening *setOpening(Wall *wall, double start, double width, double height) {
  Opening *o = vlNewOpening();
  EXPECT_NE(o, nullptr);
  EXPECT_EQ(vlRegisterObject(o), 1);
  o->wall = wall;
  o->start = start;
  o->end = start + width;
  o->height = height;
  o->style = vlOpeningRectangular;
  vlLinkOpening(o);
  return o;
}

// The placed corners for each justification (walls) or alignment (beams),
// also for a construction without layers or without any construction, which
// place a wall of thickness 0 on its axis.
TEST_F(FloorTest, PlacingByJustification) {
  const struct {
    const char *what;
    bool isBeam;
    int32_t justification;
    double thickness;
    double corners[4][2];
  } rows[] = {
      {"wall, thickness left of the axis", false, 0, 0.2, {{0, 0}, {4, 0}, {4, 0.2}, {0, 0.2}}},
      {"wall, centred", false, 1, 0.2, {{0, -0.1}, {4, -0.1}, {4, 0.1}, {0, 0.1}}},
      {"wall, thickness right of the axis", false, 2, 0.2, {{0, 0}, {4, 0}, {4, -0.2}, {0, -0.2}}},
      {"wall, unknown justification as 0", false, 7, 0.2, {{0, 0}, {4, 0}, {4, 0.2}, {0, 0.2}}},
      {"wall, construction without layers", false, 1, 0, {{0, 0}, {4, 0}, {4, 0}, {0, 0}}},
      {"wall, no construction", false, 0, -1, {{0, 0}, {4, 0}, {4, 0}, {0, 0}}},
      {"beam, centred", true, 1, 0.3, {{0, -0.15}, {4, -0.15}, {4, 0.15}, {0, 0.15}}},
      {"beam, left of the axis", true, 0, 0.3, {{0, 0}, {4, 0}, {4, 0.3}, {0, 0.3}}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Composite *c = row.thickness < 0 ? nullptr
                   : row.thickness == 0 ? construction({})
                                        : construction(row.thickness);
    JunctionMember *member;
    if (row.isBeam) member = beam(0, 0, 4, 0, c, row.justification);
    else member = wall(0, 0, 4, 0, c, row.justification);
    for (int k = 0; k < 4; k++)
      EXPECT_TRUE(kvNear(member->corners[k], row.corners[k][0], row.corners[k][1])) << k;
    if (row.thickness <= 0) {
      EXPECT_EQ(vlCompositeColour(c), 9);
    }
    EXPECT_SOUND();
    // Out again, so that the next row is placed alone.
    if (row.isBeam) {
      vlDisconnectBeam(static_cast<Beam *>(member));
      vlUnlinkBeam(static_cast<Beam *>(member));
      vlFreeBeam(member);
    } else {
      remove(static_cast<Wall *>(member));
      vlFreeWall(member);
    }
  }
  EXPECT_SOUND();
}

// Placing takes x and y only and turns the outline with the wall.
TEST_F(FloorTest, PlacingKeepsZAndTurnsWithTheWall) {
  Wall *w = vlNewWall();
  ASSERT_NE(w, nullptr);
  w->composite = construction(0.2);
  w->start.z = 1.5;
  w->startMitre = 1;
  Vector a{1, 1, 9, 1}, b{1, 4, 9, 1};
  vlPlaceWall(w, &a, &b);
  EXPECT_EQ(w->start.z, 1.5);
  EXPECT_EQ(w->end.z, 0.0);
  EXPECT_EQ(w->startMitre, 0);
  EXPECT_TRUE(kvNear(w->corners[0], 1, 1));
  EXPECT_TRUE(kvNear(w->corners[1], 1, 4));
  EXPECT_TRUE(kvNear(w->corners[2], 0.8, 4));
  EXPECT_TRUE(kvNear(w->corners[3], 0.8, 1));
  vlFreeWall(w);
}

// Gross and net areas and volumes, and the heat flow through the wall, with
// worked numbers. Layers: 0.2 m of brick (lambda 0.8, R 0.25) and 0.05 m of
// insulation (lambda 0.04, R 1.25); with Rsi 0.13 (horizontal flow) and Rse
// 0.08 (wind class 0) the U value is 1 / 1.71.
TEST_F(FloorTest, QuantitiesAndUValues) {
  vlDefaultWindSpeed = 0;
  Composite *layered = construction({{0.2, 0.8}, {0.05, 0.04}});
  const struct {
    const char *what;
    double x1, height;
    double openingStart, openingWidth, openingHeight;  // width 0: none
    double gross, grossVolume, net, netVolume;
  } rows[] = {
      {"4 m wall of height 3", 4, 3, 0, 0, 0, 12, 3.0, 12, 3.0},
      {"with a 1 x 2 opening", 4, 3, 1, 1, 2, 12, 3.0, 10, 2.5},
      {"with an opening set backwards (start after end)", 4, 3, 2, -1, 2, 12, 3.0, 12, 3.0},
      {"of length 0 with an opening", 0, 3, 0, 1, 2, 0, 0, 0, 0},
      {"openings larger than the wall", 1, 1, 0, 2, 2, 1, 0.25, 0, 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Wall *w = wall(0, 0, row.x1, 0, layered);
    w->height = row.height;
    if (row.openingWidth != 0) setOpening(w, row.openingStart, row.openingWidth, row.openingHeight);
    EXPECT_NEAR(vlWallGrossArea(w), row.gross, 1e-12);
    EXPECT_NEAR(vlWallGrossVolume(w), row.grossVolume, 1e-12);
    EXPECT_NEAR(vlWallNetArea(w), row.net, 1e-12);
    EXPECT_NEAR(vlWallNetVolume(w), row.netVolume, 1e-12);
    EXPECT_NEAR(vlCompositeUValue(w->composite, 0) * vlWallNetArea(w), row.net / 1.71, 1e-12);
    EXPECT_SOUND();
    remove(w);
    vlFreeWall(w);
  }
  // The gross area measures the wall in three dimensions.
  Wall *sloped = wall(0, 0, 3, 0, layered);
  sloped->end.z = 4;
  EXPECT_NEAR(vlWallGrossArea(sloped), 15, 1e-12);

  // Without a construction, or with one without layers, a wall is 0 thick:
  // no volume, only the surface resistances, and the default colour.
  for (Composite *none : {static_cast<Composite *>(nullptr), construction({})}) {
    Wall *w = wall(0, 0, 4, 0, none);
    EXPECT_EQ(vlWallGrossVolume(w), 0);
    EXPECT_EQ(vlWallNetVolume(w), 0);
    EXPECT_NEAR(vlCompositeUValue(w->composite, 0), 1 / 0.21, 1e-12);
    EXPECT_EQ(vlCompositeColour(w->composite), 9);
  }
  EXPECT_SOUND();
}

// The colour of generated solids comes from the first layer's material,
// and falls back to 9 for anything that is not a palette index.
TEST_F(FloorTest, ConstructionColour) {
  Composite *c = construction({{0.2, 0.8}, {0.1, 0.04}});
  Material *first = static_cast<Layer *>(c->layers->first->item)->material;
  const struct {
    double stored;
    int colour;
  } rows[] = {{42, 42}, {41.6, 42}, {0, 0}, {249, 249}, {250, 9}, {-1, 9}, {NAN, 9}, {1e300, 9}};
  for (const auto &row : rows) {
    first->colour = row.stored;
    EXPECT_EQ(vlCompositeColour(c), row.colour) << row.stored;
  }
  static_cast<Layer *>(c->layers->first->item)->material = nullptr;
  EXPECT_EQ(vlCompositeColour(c), 9);
  static_cast<Layer *>(c->layers->first->item)->material = first;
}

// A copy has its own id, the same group and attribute values in new
// buffers, the same geometry and copies of the openings hosted by it; no
// junctions, and it is linked nowhere.
TEST_F(FloorTest, CopyingAWallCopiesItsOpenings) {
  Group *group = newGroup("Walls", {"Name", "Fire rating"});
  Composite *c = construction(0.2);
  Wall *a = wall(0, 0, 4, 0, c);
  Wall *b = wall(0, 0, 0, 3, c);
  vlUnlinkWall(b);
  b->group = group;
  vlAppendAttribute(b, "north");
  vlAppendAttribute(b, "EI 60");
  b->height = 2.7;
  b->inclination = 5;
  vlLinkWall(b);
  Opening *door = setOpening(b, 0.5, 0.9, 2.1);
  ASSERT_NE(a->startJunction, nullptr);

  Wall *copy = vlCopyWall(b);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, b->id);
  EXPECT_EQ(vlObjectById(copy->id), copy);
  EXPECT_EQ(copy->group, group);
  ASSERT_EQ(copy->attributes->count, 2u);
  EXPECT_STREQ(static_cast<char *>(copy->attributes->last->item), "EI 60");
  EXPECT_NE(copy->attributes->last->item, b->attributes->last->item);
  EXPECT_EQ(copy->floor, floor);
  EXPECT_EQ(copy->composite, c);
  EXPECT_EQ(copy->height, 2.7);
  EXPECT_EQ(copy->inclination, 5);
  for (int k = 0; k < 4; k++) EXPECT_TRUE(kvNear(copy->corners[k], b->corners[k].x, b->corners[k].y));
  EXPECT_EQ(copy->startJunction, nullptr);
  EXPECT_EQ(copy->endJunction, nullptr);
  ASSERT_EQ(copy->openings->count, 1u);
  Opening *doorCopy = static_cast<Opening *>(copy->openings->first->item);
  EXPECT_NE(doorCopy, door);
  EXPECT_EQ(doorCopy->wall, copy);
  EXPECT_EQ(doorCopy->end, door->end);
  EXPECT_EQ(vlObjectById(doorCopy->id), doorCopy);
  EXPECT_EQ(mmIndexOf(floor->walls, copy), -1);
  EXPECT_EQ(mmIndexOf(group->records, copy), -1);
  EXPECT_EQ(mmIndexOf(c->users, copy), -1);
  EXPECT_SOUND();

  // Freeing the copy gives back its id and those of its openings.
  int32_t ids[] = {copy->id, doorCopy->id};
  vlFreeWall(copy);
  for (int32_t id : ids) EXPECT_EQ(vlObjectById(id), nullptr);
  EXPECT_SOUND();
}

// A copy that cannot be completed (every allocation in turn failing) is
// null and leaves no id taken.
TEST_F(FloorTest, CopyingAWallSurvivesAllocationFailure) {
  Wall *w = wall(0, 0, 4, 0, construction(0.2));
  vlAppendAttribute(w, "south");
  setOpening(w, 1, 1, 1);
  setOpening(w, 2.5, 1, 1);
  const int before = kvLiveIds();
  Wall *copy = nullptr;
  for (uint32_t n = 1; !copy && n < 200; n++) {
    mmFailAllocation(n);
    copy = vlCopyWall(w);
    mmFailAllocation(0);
    if (!copy) {
      EXPECT_EQ(kvLiveIds(), before) << "failing allocation " << n;
    }
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->openings->count, 2u);
  EXPECT_EQ(kvLiveIds(), before + 3);
  vlFreeWall(copy);
  EXPECT_EQ(kvLiveIds(), before);
  EXPECT_SOUND();
}

}  // namespace
