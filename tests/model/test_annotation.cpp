// Annotations: dimension placing, path lengths, defaults, deep copies and
// the membership of dimensions, texts, signs and paths; the legend's reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/dimension.h"
#include "model/legend.h"
#include "model/path.h"
#include "model/sign.h"
#include "model/text.h"
#include "tests/model/element_fixture.h"

namespace {

using AnnotationTest = ElementTest;

// Takes annotation records through New, field by field setup and then placing, measuring,
// resetting, copying or linking, with the expected numbers worked out by hand. Records that a test
// keeps go through own together with the Free function of their type, so the tests handle plain
// pointers. A floor or group pointer in a record does not make it a member: only Link puts it into
// the lists and Unlink takes it out, and a fresh copy is in none. Computed points are compared
// within 1e-12 and must have z = 0, whatever the height of the measured points.
void expectPoint(const Vector &v, double x, double y) {
  EXPECT_NEAR(v.x, x, 1e-12);
  EXPECT_NEAR(v.y, y, 1e-12);
  EXPECT_NEAR(v.z, 0, 1e-12);
}

TEST_F(AnnotationTest, PlaceDimension) {
  // The dimension line is the measured segment shifted by offset along its left-hand normal (-dy,
  // dx) / length. From (0, 0) to (3, 4) the normal is (-0.8, 0.6), so offset 1 gives a line from
  // (-0.8, 0.6) to (2.2, 4.6), and offset -1 puts it on the other side. A segment of zero length
  // has no direction; the normal expected then is +y, so (2, 2) with offset 1 gives (2, 3) for
  // both ends.
  struct Case {
    const char *name;
    Vector start, end;
    double offset;
    double x1, y1, x2, y2;
  } cases[] = {
      {"3-4-5 on the left", {0, 0, 7, 1}, {3, 4, 7, 1}, 1, -0.8, 0.6, 2.2, 4.6},
      {"negative offset lies on the right", {0, 0, 0, 1}, {3, 4, 0, 1}, -1, 0.8, -0.6, 3.8, 3.4},
      {"leftwards along x", {5, 2, 0, 1}, {1, 2, 0, 1}, 0.5, 5, 1.5, 1, 1.5},
      {"no offset", {1, 1, 0, 1}, {1, 3, 0, 1}, 0, 1, 1, 1, 3},
      {"zero length stays at its point", {2, 2, 0, 1}, {2, 2, 0, 1}, 1, 2, 3, 2, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Dimension *d = own(vlNewDimension(), vlFreeDimension);
    d->start.z = 9;  // z of the measured points is not the placing's business
    vlPlaceDimension(d, &c.start, &c.end, c.offset);
    // Measured coordinates and the offset are stored as given, hence the exact comparisons. The
    // first row passes z = 7, yet start.z must still be 9.
    EXPECT_EQ(d->start.x, c.start.x);
    EXPECT_EQ(d->end.y, c.end.y);
    EXPECT_EQ(d->start.z, 9);
    EXPECT_EQ(d->offset, c.offset);
    expectPoint(d->lineStart, c.x1, c.y1);
    expectPoint(d->lineEnd, c.x2, c.y2);
  }
}

TEST_F(AnnotationTest, PathLength) {
  // The two legs give 3 + 4 = 7 and the single slanting segment 5. Smoothing above 1 measures a
  // curve, but with two points there is no corner to round, so the length stays that of the
  // segment. A path of one point or none has no segment and length 0 instead of an error.
  struct Case {
    const char *name;
    std::vector<Vector> points;
    int32_t smoothing;
    double length;
  } cases[] = {
      {"two segments", {{0, 0, 0, 1}, {3, 0, 0, 1}, {3, 4, 0, 1}}, 1, 7},
      {"smoothing 0 counts as none", {{0, 0, 0, 1}, {3, 0, 0, 1}, {3, 4, 0, 1}}, 0, 7},
      {"a spline of two points is the segment", {{0, 0, 0, 1}, {3, 4, 0, 1}}, 5, 5},
      {"one point", {{1, 1, 0, 1}}, 4, 0},
      {"empty", {}, 1, 0},
  };
  for (const Case &c : cases) {
    Path *path = own(vlNewPath(), vlFreePath);
    for (const Vector &p : c.points) kwAppendPolylinePoint(path->polyline, &p);
    path->smoothing = c.smoothing;
    EXPECT_NEAR(vlPathLength(path), c.length, 1e-12) << c.name;
  }
  // A smoothed corner is measured along the curve, not along the legs.
  Path *bend = own(vlNewPath(), vlFreePath);
  for (Vector p : {Vector{0, 0, 0, 1}, Vector{3, 0, 0, 1}, Vector{3, 4, 0, 1}})
    kwAppendPolylinePoint(bend->polyline, &p);
  bend->smoothing = 8;
  // The curve's length is bounded, not pinned to a number: it must differ clearly from the 7 of
  // the legs and exceed 5, the straight distance between the end points (0, 0) and (3, 4).
  EXPECT_GT(std::fabs(vlPathLength(bend) - 7), 0.01);
  EXPECT_GT(vlPathLength(bend), 5);
  // Measuring must not alter the path: points worked out for the smooth curve may not end up in
  // its own polyline.
  EXPECT_EQ(bend->polyline->coordinates->count, 3u);
}

TEST_F(AnnotationTest, Defaults) {
  Text *text = own(vlNewText(), vlFreeText);
  EXPECT_STREQ(text->string, "-");
  EXPECT_EQ(text->colour, 1);
  EXPECT_EQ(text->height, 0.5);
  EXPECT_EQ(text->aspect, 1.0);
  Sign *sign = own(vlNewSign(), vlFreeSign);
  EXPECT_EQ(sign->colour, 8);
  EXPECT_EQ(sign->style, 0);
  Path *path = own(vlNewPath(), vlFreePath);
  EXPECT_EQ(path->polyline->open, 1);
  EXPECT_EQ(path->colour, 1);
  EXPECT_EQ(path->smoothing, 1);
  Dimension *dimension = own(vlNewDimension(), vlFreeDimension);
  EXPECT_EQ(dimension->offset, 1.0);
  Legend *legend = own(vlNewLegend(), vlFreeLegend);
  EXPECT_STREQ(legend->title, "Unnamed");
  // A New function hands out an unregistered record, marked by id -1; the Copy functions return
  // records with an id of 0 or more. Code that looks records up by id depends on this difference.
  for (ObjectHeader *element : std::initializer_list<ObjectHeader *>{text, sign, path, dimension, legend})
    EXPECT_EQ(element->id, -1);
  EXPECT_EQ(text->type, vlTypeText);
  EXPECT_EQ(sign->type, vlTypeSign);
  EXPECT_EQ(path->type, vlTypePath);
  EXPECT_EQ(dimension->type, vlTypeDimension);
  EXPECT_EQ(legend->type, vlTypeLegend);
}

TEST_F(AnnotationTest, ResetLegendFreesItsLabels) {
  Legend *legend = own(vlNewLegend(), vlFreeLegend);
  std::strcpy(legend->title, "Sun hours");
  for (const char *label : {"0 - 2", "2 - 4", "4 - 6"}) {
    // The labels list frees its strings on reset, so it needs heap blocks from mmAllocate and
    // could not hold the literals themselves. The extra byte is for the terminating zero: "0 - 2"
    // takes 6 bytes.
    char *copy = static_cast<char *>(mmAllocate(std::strlen(label) + 1));
    std::strcpy(copy, label);
    mmAppendItem(legend->labels, copy);
  }
  vlResetLegend(legend);
  EXPECT_STREQ(legend->title, "Unnamed");
  EXPECT_EQ(legend->labels->count, 0u);  // the strings are freed (the sanitizer build checks)
}

// The sources get values unlike their defaults, for instance colour 12 and smoothing 4 where a new
// path has 1 and 1. A field left out of a copy function would then show its default and fail here.
TEST_F(AnnotationTest, CopiesAreDeepAndUnlinked) {
  Floor *floor = newFloor();
  Group *group = newGroup("notes", {"name"});

  Path *path = own(vlNewPath(), vlFreePath);
  for (Vector p : {Vector{0, 0, 0, 1}, Vector{3, 0, 0, 1}, Vector{3, 4, 0, 1}})
    kwAppendPolylinePoint(path->polyline, &p);
  path->group = group;
  vlAppendAttribute(path, "route");
  path->floor = floor;
  path->colour = 12;
  path->lineWidth = 3;
  path->smoothing = 4;
  path->stipple = 2;
  Path *pathCopy = own(vlCopyPath(path), vlFreePath);
  EXPECT_EQ(pathCopy->floor, floor);
  EXPECT_EQ(pathCopy->group, group);
  EXPECT_STREQ(static_cast<char *>(pathCopy->attributes->first->item), "route");
  EXPECT_EQ(pathCopy->colour, 12);
  EXPECT_EQ(pathCopy->lineWidth, 3);
  EXPECT_EQ(pathCopy->smoothing, 4);
  EXPECT_EQ(pathCopy->stipple, 2);
  EXPECT_EQ(pathCopy->polyline->open, 1);
  ASSERT_EQ(pathCopy->polyline->coordinates->count, 3u);
  // Two checks for a deep copy: the first coordinate is another object, and moving it to x = 10
  // leaves the source's point at 0. Sharing the coordinates would also free them twice.
  Coordinate *moved = static_cast<Coordinate *>(pathCopy->polyline->coordinates->first->item);
  EXPECT_NE(moved, path->polyline->coordinates->first->item);
  moved->position.x = 10;
  EXPECT_EQ(static_cast<Coordinate *>(path->polyline->coordinates->first->item)->position.x, 0);

  Text *text = own(vlNewText(), vlFreeText);
  text->floor = floor;
  text->position = {1, 2, 3, 1};
  text->spare = 4;
  text->colour = 5;
  text->height = 0.3;
  text->angle = 45;
  std::strcpy(text->string, "Hall");
  text->aspect = 2.5;
  Text *textCopy = own(vlCopyText(text), vlFreeText);
  EXPECT_EQ(textCopy->floor, floor);
  EXPECT_EQ(textCopy->position.y, 2);
  EXPECT_EQ(textCopy->spare, 4);
  EXPECT_EQ(textCopy->colour, 5);
  EXPECT_EQ(textCopy->height, 0.3);
  EXPECT_EQ(textCopy->angle, 45);
  EXPECT_STREQ(textCopy->string, "Hall");
  EXPECT_EQ(textCopy->aspect, 2.5);

  Sign *sign = own(vlNewSign(), vlFreeSign);
  sign->floor = floor;
  sign->position = {4, 5, 1.2, 1};
  sign->style = 15;
  sign->colour = 3;
  Sign *signCopy = own(vlCopySign(sign), vlFreeSign);
  EXPECT_EQ(signCopy->floor, floor);
  EXPECT_EQ(signCopy->position.z, 1.2);
  EXPECT_EQ(signCopy->style, 15);
  EXPECT_EQ(signCopy->colour, 3);

  Dimension *dimension = own(vlNewDimension(), vlFreeDimension);
  dimension->floor = floor;
  Vector a{0, 0, 0, 1}, b{3, 4, 0, 1};
  // Offset 2 shifts the line by (-1.6, 1.2), which gives lineStart (-1.6, 1.2) and lineEnd (1.4,
  // 5.2). The copy must hold the same numbers as the source, so they are compared without a
  // tolerance.
  vlPlaceDimension(dimension, &a, &b, 2);
  Dimension *dimensionCopy = own(vlCopyDimension(dimension), vlFreeDimension);
  EXPECT_EQ(dimensionCopy->floor, floor);
  EXPECT_EQ(dimensionCopy->offset, 2);
  EXPECT_EQ(dimensionCopy->end.y, 4);
  EXPECT_EQ(dimensionCopy->lineStart.x, dimension->lineStart.x);
  EXPECT_EQ(dimensionCopy->lineEnd.y, dimension->lineEnd.y);

  for (ObjectHeader *copy : std::initializer_list<ObjectHeader *>{pathCopy, textCopy, signCopy, dimensionCopy}) {
    EXPECT_GE(copy->id, 0);
    // The lookup must lead to the copy itself; an id shared with the source could not satisfy this
    // for both.
    EXPECT_EQ(vlObjectById(copy->id), copy);
  }
  // Sources and copies point to the floor, and the two paths to the group as well, but nothing was
  // linked. The caller of a Copy function has to link the result before the lists know it.
  for (List *list : {floor->paths, floor->texts, floor->signs, floor->dimensions, group->records})
    EXPECT_EQ(list->count, 0u);
  expectSound();
}

TEST_F(AnnotationTest, NewAndCopyUnderFailingAllocations) {
  Path *path = own(vlNewPath(), vlFreePath);
  // Two points and an attribute give the path copy nested parts to allocate, so a failure can also
  // strike when the copy is half built.
  for (Vector p : {Vector{0, 0, 0, 1}, Vector{3, 0, 0, 1}}) kwAppendPolylinePoint(path->polyline, &p);
  vlAppendAttribute(path, "edge");
  Text *text = own(vlNewText(), vlFreeText);
  Sign *sign = own(vlNewSign(), vlFreeSign);
  Dimension *dimension = own(vlNewDimension(), vlFreeDimension);
  expectSurvivesFailingAllocations("new path", [] { return vlNewPath(); }, vlFreePath);
  // The source is made beforehand and its pointer captured by value, so the helper repeats the
  // copying alone while allocations fail.
  expectSurvivesFailingAllocations("copy path", [=] { return vlCopyPath(path); }, vlFreePath);
  expectSurvivesFailingAllocations("new text", [] { return vlNewText(); }, vlFreeText);
  expectSurvivesFailingAllocations("copy text", [=] { return vlCopyText(text); }, vlFreeText);
  expectSurvivesFailingAllocations("new sign", [] { return vlNewSign(); }, vlFreeSign);
  expectSurvivesFailingAllocations("copy sign", [=] { return vlCopySign(sign); }, vlFreeSign);
  expectSurvivesFailingAllocations("new dimension", [] { return vlNewDimension(); }, vlFreeDimension);
  expectSurvivesFailingAllocations(
      "copy dimension", [=] { return vlCopyDimension(dimension); }, vlFreeDimension);
  expectSurvivesFailingAllocations("new legend", [] { return vlNewLegend(); }, vlFreeLegend);
}

TEST_F(AnnotationTest, LinkJoinsGroupTaskAndFloor) {
  Floor *floor = newFloor();
  Group *group = newGroup("notes", {"name"});
  // Each element is a registered copy of a fresh record, on the floor and in
  // the group, so Link has every list to join.
  Task *task = newTask();
  auto place = [&](auto *element) {
    element->group = group;
    element->floor = floor;
    // The test is made at compile time, because a type without a task member would not compile
    // with the assignment even if it were never run.
    if constexpr (std::is_base_of_v<TaskObject, std::remove_pointer_t<decltype(element)>>)
      element->task = task;
    return element;
  };
  // Source and copy are separate records and each needs its own release, hence the nested own
  // calls. Only the copy is linked.
  Dimension *dimension = place(own(vlCopyDimension(own(vlNewDimension(), vlFreeDimension)), vlFreeDimension));
  Text *text = place(own(vlCopyText(own(vlNewText(), vlFreeText)), vlFreeText));
  Sign *sign = place(own(vlCopySign(own(vlNewSign(), vlFreeSign)), vlFreeSign));
  Path *path = place(own(vlCopyPath(own(vlNewPath(), vlFreePath)), vlFreePath));
  // A dimension is expected in two lists, its group's and its floor's. Texts, signs and paths
  // carry a task and must join task->elements as well; a new list that Link joins belongs in these
  // braces too.
  expectMembership(
      dimension, [=] { vlLinkDimension(dimension); }, [=] { vlUnlinkDimension(dimension); },
      {group->records, floor->dimensions});
  expectMembership(
      text, [=] { vlLinkText(text); }, [=] { vlUnlinkText(text); }, {group->records, task->elements, floor->texts});
  expectMembership(
      sign, [=] { vlLinkSign(sign); }, [=] { vlUnlinkSign(sign); }, {group->records, task->elements, floor->signs});
  expectMembership(
      path, [=] { vlLinkPath(path); }, [=] { vlUnlinkPath(path); }, {group->records, task->elements, floor->paths});
}

}  // namespace
