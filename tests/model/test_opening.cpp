// Openings: areas of the three outlines with worked numbers, the arch checked
// against the disc-in-box shape that the opening solids build, frames wider
// than the opening, reversed sides, U values, copies and membership.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/list.h"
#include "model/opening.h"
#include "model/settings.h"
#include "tests/model/element_fixture.h"

namespace {

class OpeningTest : public ElementTest {
 protected:
  // Sets the geometry only; the apron, wall and constructions stay as vlNewOpening left them. The
  // tests use style 0 for a rectangle, 1 for an ellipse and 2 for an arch.
  Opening *opening(int32_t style, double start, double end, double height, double frame) {
    Opening *o = own(vlNewOpening(), vlFreeOpening);
    o->style = style;
    o->start = start;
    o->end = end;
    o->height = height;
    o->frameWidth = frame;
    return o;
  }
};

// The area of the arch's outline measured directly on the shape that is
// built, by the midpoint rule over thin vertical strips. The circle has
// radius w/2 and centre (w/2, h - w/2). A segmental head (centre at or below
// the sill) is the disc cut by the box [0, w] x [0, h]; a semicircular one
// is the upper half disc over the box [0, w] x [0, h - w/2].
double builtArchArea(double w, double h) {
  const int strips = 200000;
  // For a height of 2.1 and a width of 1 the centre is at 1.6, above the sill. For a height of 0.3
  // it is at -0.2, below it.
  double r = w / 2, cy = h - r, dx = w / strips, area = 0;
  for (int i = 0; i < strips; i++) {
    // The middle of the strip, measured from the circle's centre line. The max in the next line
    // keeps rounding from handing sqrt a negative number.
    double x = (i + 0.5) * dx - r;
    double half = std::sqrt(std::max(0.0, r * r - x * x));
    double top = std::min(h, cy + half);
    double bottom = cy > 0 ? 0 : std::max(0.0, cy - half);
    // With the centre below the sill the circle does not reach up to it near the sides, and top is
    // negative there. The max makes those strips count as nothing: at centre -0.2 and radius 0.5,
    // that is wherever half is under 0.2.
    area += std::max(0.0, top - bottom) * dx;
  }
  return area;
}

TEST_F(OpeningTest, AreasOfEveryStyle) {
  const double pi = kwPi;
  struct Case {
    const char *name;
    int32_t style;
    double start, end, height, frame;
    double area, glazed;
  } cases[] = {
      {"window 1.0 to 2.2", 0, 1.0, 2.2, 0.9, 0.1, 1.08, 1.0 * 0.7},
      {"ellipse 2 x 1", 1, 0, 2, 1, 0, pi / 2, pi / 2},
      {"ellipse 2 x 1 with frame", 1, 0, 2, 1, 0.1, pi / 2, pi * 1.8 * 0.8 / 4},
      {"arch 1 x 2.1: 1.6 under a half disc", 2, 0, 1, 2.1, 0, 1.6 + pi * 0.25 / 2,
       1.6 + pi * 0.25 / 2},
      {"arch 1 x 0.3: a segment of the r = 0.5 disc", 2, 0, 1, 0.3, 0, 0.19816835628273533,
       0.19816835628273533},
      {"arch 2 x 1: exactly a half disc", 2, 0, 2, 1, 0, pi / 2, pi / 2},
      {"arch 1 x 2.1 with frame: 0.8 x 1.9", 2, 0, 1, 2.1, 0.1, 1.6 + pi * 0.25 / 2,
       0.8 * 1.5 + pi * 0.16 / 2},
      // A frame wider than half the opening leaves no glass; the factors do
      // not multiply two negatives into a positive pane.
      {"frame wider than both halves", 0, 0, 1, 1, 0.6, 1, 0},
      {"frame wider than half the width", 0, 0, 1, 2, 0.6, 2, 0},
      {"ellipse with an oversized frame", 1, 0, 1, 1, 0.6, pi / 4, 0},
      {"arch with an oversized frame", 2, 0, 1, 1, 0.6, 0.5 + pi * 0.25 / 2, 0},
      {"start after end", 0, 2.2, 1.0, 0.9, 0.1, 0, 0},
      {"arch with start after end", 2, 2.2, 1.0, 0.9, 0.1, 0, 0},
      {"zero width", 0, 1, 1, 0.9, 0.1, 0, 0},
      {"negative height", 0, 0, 1, -1, 0, 0, 0},
      {"negative frame counts as none", 0, 0, 1, 1, -0.2, 1, 1},
      {"unknown style", 3, 0, 1, 1, 0.1, 0, 0},
      {"negative style", -1, 0, 1, 1, 0.1, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Opening *o = opening(c.style, c.start, c.end, c.height, c.frame);
    EXPECT_NEAR(vlOpeningArea(o), c.area, 1e-9);
    EXPECT_NEAR(vlOpeningGlazedArea(o), c.glazed, 1e-9);
    // Frame and glass must add up to the whole opening, and the frame may not drop below zero for
    // reversed, empty or unknown shapes either.
    EXPECT_NEAR(vlOpeningFrameArea(o), c.area - c.glazed, 1e-9);
    EXPECT_GE(vlOpeningFrameArea(o), 0);
  }
}

TEST_F(OpeningTest, ArchAreaIsThatOfTheBuiltShape) {
  // Segmental heads (w/2 >= h), the boundary case and semicircular heads.
  const double sizes[][2] = {{1.0, 0.1}, {1.0, 0.3}, {2.0, 0.5}, {1.2, 0.6},
                             {1.2, 0.61}, {1.0, 1.0}, {0.9, 2.4}, {3.0, 1.4}};
  for (const auto &size : sizes) {
    // Starting at 0.5 makes sure the width is taken as end minus start. The tolerance is wider
    // than for the worked areas because the strips only approximate the shape.
    Opening *o = opening(2, 0.5, 0.5 + size[0], size[1], 0);
    EXPECT_NEAR(vlOpeningArea(o), builtArchArea(size[0], size[1]), 1e-6)
        << size[0] << " x " << size[1];
  }
}

TEST_F(OpeningTest, UValueWeighsGlazingAndFrameByArea) {
  int direction = 0;
  // These are the air layers on both faces, which count towards the total resistance. The same
  // direction must go into the U value calls below, or the layer thicknesses no longer fit.
  double surfaces = vlInternalSurfaceResistance(direction) +
                    vlExternalSurfaceResistance(vlDefaultWindSpeed);
  // One layer of conductivity 1 whose thickness brings the total resistance
  // to 0.5 (U 2.0) and to 1.0 (U 1.0).
  Composite *glazing = newComposite({{0.5 - surfaces, 1.0, 2500}});
  Composite *frame = newComposite({{1.0 - surfaces, 1.0, 700}});
  // The expected values below rest on exactly 2.0 and 1.0, so the test stops here if the
  // constructions miss them.
  ASSERT_NEAR(vlCompositeUValue(glazing, direction), 2.0, 1e-12);
  ASSERT_NEAR(vlCompositeUValue(frame, direction), 1.0, 1e-12);

  // The first window has 0.7 of glass and 0.38 of frame in 1.08, giving about 1.65. A frame of 0.6
  // leaves no glass in a width of 1.2, so only the frame counts. Shapes without area must give 0
  // instead of dividing by zero.
  struct Case {
    const char *name;
    int32_t style;
    double start, end, frame, u;
  } cases[] = {
      {"window 1.0 to 2.2", 0, 1.0, 2.2, 0.1, (2.0 * 0.7 + 1.0 * 0.38) / 1.08},
      {"all glass", 0, 1.0, 2.2, 0, 2.0},
      {"all frame", 0, 1.0, 2.2, 0.6, 1.0},
      {"zero width", 0, 1.0, 1.0, 0.1, 0},
      {"start after end", 0, 2.2, 1.0, 0.1, 0},
      {"unknown style", 7, 1.0, 2.2, 0.1, 0},
  };
  for (const Case &c : cases) {
    Opening *o = opening(c.style, c.start, c.end, 0.9, c.frame);
    o->glazingComposite = glazing;
    o->frameComposite = frame;
    EXPECT_NEAR(vlOpeningUValue(o, direction), c.u, 1e-12) << c.name;
  }
}

TEST_F(OpeningTest, UValueWithoutConstructionsIsFinite) {
  // Neither construction is set on this opening, and the result must still be a positive, finite
  // number.
  Opening *o = opening(0, 1.0, 2.2, 0.9, 0.1);
  double u = vlOpeningUValue(o, 1);
  EXPECT_TRUE(std::isfinite(u));
  EXPECT_GT(u, 0);
}

// A new opening is unregistered, with id -1, while a copy gets an id of its own. Group and
// constructions are shared by pointer, not duplicated.
TEST_F(OpeningTest, NewAndCopy) {
  Opening *fresh = own(vlNewOpening(), vlFreeOpening);
  EXPECT_EQ(fresh->id, -1);
  EXPECT_EQ(fresh->type, vlTypeOpening);
  EXPECT_EQ(fresh->frameWidth, 0.1);
  EXPECT_EQ(fresh->apron, 1.1);
  EXPECT_EQ(fresh->height, 0.9);
  EXPECT_EQ(fresh->style, 0);

  Floor *floor = newFloor();
  Wall *wall = newWall(floor, {0, 0, 0, 1}, {5, 0, 0, 1});
  Group *group = newGroup("openings", {"name"});
  Composite *frame = newComposite({{0.06, 0.2, 700}});
  Composite *glass = newComposite({{0.02, 1.0, 2500}});
  Opening *source = opening(2, 1.0, 2.2, 1.4, 0.08);
  source->group = group;
  vlAppendAttribute(source, "W1");
  source->frameComposite = frame;
  source->glazingComposite = glass;
  source->wall = wall;
  source->apron = 0.8;
  source->angle = 30;
  // Three different values, so that a copy which mixed up the places would be noticed.
  source->spare[0] = 1;
  source->spare[1] = 2;
  source->spare[2] = 3;
  source->hinge = 1;

  Opening *copy = own(vlCopyOpening(source), vlFreeOpening);
  ASSERT_NE(copy, nullptr);
  EXPECT_GE(copy->id, 0);
  EXPECT_NE(copy->id, source->id);
  EXPECT_EQ(copy->group, group);
  EXPECT_STREQ(static_cast<char *>(copy->attributes->first->item), "W1");
  EXPECT_EQ(copy->frameComposite, frame);
  EXPECT_EQ(copy->glazingComposite, glass);
  EXPECT_EQ(copy->wall, wall);
  EXPECT_EQ(copy->start, 1.0);
  EXPECT_EQ(copy->end, 2.2);
  EXPECT_EQ(copy->frameWidth, 0.08);
  EXPECT_EQ(copy->apron, 0.8);
  EXPECT_EQ(copy->height, 1.4);
  EXPECT_EQ(copy->angle, 30);
  EXPECT_EQ(copy->spare[0], 1);
  EXPECT_EQ(copy->spare[1], 2);
  EXPECT_EQ(copy->spare[2], 3);
  EXPECT_EQ(copy->hinge, 1);
  EXPECT_EQ(copy->style, 2);
  // The copy points at its group, constructions and wall but is in none of their lists. Joining
  // them is left to vlLinkOpening.
  for (List *list : {group->records, frame->users, glass->users, wall->openings})
    EXPECT_EQ(mmIndexOf(list, copy), -1);
  expectSound();
}

TEST_F(OpeningTest, NewAndCopyUnderFailingAllocations) {
  // The source is complete before allocations start to fail, so only those made by the copy are
  // put to the test.
  Opening *source = opening(1, 0, 2, 1, 0.1);
  vlAppendAttribute(source, "W2");
  expectSurvivesFailingAllocations("new", [] { return vlNewOpening(); }, vlFreeOpening);
  expectSurvivesFailingAllocations(
      "copy", [source] { return vlCopyOpening(source); }, vlFreeOpening);
}

TEST_F(OpeningTest, LinkJoinsGroupTaskConstructionsAndWall) {
  Floor *floor = newFloor();
  Wall *wall = newWall(floor, {0, 0, 0, 1}, {5, 0, 0, 1});
  Group *group = newGroup("openings", {"name"});
  Composite *frame = newComposite({{0.06, 0.2, 700}});
  Composite *glass = newComposite({{0.02, 1.0, 2500}});
  Opening *prototype = opening(0, 1, 2, 1, 0.1);
  // The copy is registered and its pointers are filled in by hand before linking, since
  // vlLinkOpening joins the lists of whatever the opening points at.
  Opening *o = own(vlCopyOpening(prototype), vlFreeOpening);
  Task *task = newTask();
  o->group = group;
  o->task = task;
  o->frameComposite = frame;
  o->glazingComposite = glass;
  o->wall = wall;
  expectMembership(
      o, [o] { vlLinkOpening(o); }, [o] { vlUnlinkOpening(o); },
      {group->records, task->elements, frame->users, glass->users, wall->openings});
}

TEST_F(OpeningTest, OneConstructionForFrameAndGlazingIsUsedTwice) {
  Floor *floor = newFloor();
  Wall *wall = newWall(floor, {0, 0, 0, 1}, {5, 0, 0, 1});
  Composite *door = newComposite({{0.05, 0.15, 600}});
  Opening *o = own(vlCopyOpening(opening(0, 1, 2, 2.1, 0.05)), vlFreeOpening);
  o->frameComposite = o->glazingComposite = door;
  o->wall = wall;
  vlLinkOpening(o);
  // One entry for each use, so a door used as frame and glazing counts as 2. Unlinking must take
  // out both; removing only the first would leave the construction pointing at the opening.
  EXPECT_EQ(door->users->count, 2u);
  expectSound();
  vlUnlinkOpening(o);
  EXPECT_EQ(door->users->count, 0u);
  expectSound();
}

}  // namespace
