// Sheet views: angle, scale and transform of the viewport (refused for a
// zero width or coinciding corners), defaults, copies and membership.
#include <gtest/gtest.h>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/view.h"
#include "tests/model/element_fixture.h"

namespace {

using ViewTest = ElementTest;

// Overwrites the positions of the view's own coordinates in list order. Give no more corners than
// the rectangle has, four for a new view, since the node is not checked for null.
void setCorners(View *view, std::initializer_list<Vector> corners) {
  ListNode *node = view->rectangle->coordinates->first;
  for (const Vector &c : corners) {
    static_cast<Coordinate *>(node->item)->position = c;
    node = node->next;
  }
}

// Angle and scale follow from the second and third corners: the scale is their distance over the
// width, 20 / 10 = 2 for "level". The transform takes a sheet point into the viewport: (14, 7)
// less the corner (10, 5) is (4, 2), and halved (2, 1). For "upright", (-2, 4) turned back by a
// quarter is (4, 2), again giving (2, 1).
TEST_F(ViewTest, AngleScaleAndTransform) {
  struct Case {
    const char *name;
    Vector corner1, corner2;
    int32_t width;
    double angle, scale;
    Vector sheet;
    double x, y;
  } cases[] = {
      {"level", {10, 5, 0, 1}, {30, 5, 0, 1}, 10, 0, 2, {14, 7, 0, 1}, 2, 1},
      {"upright", {0, 0, 0, 1}, {0, 8, 0, 1}, 4, kwPi / 2, 2, {-2, 4, 0, 1}, 2, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    View *view = own(vlNewView(), vlFreeView);
    setCorners(view, {{0, 0, 0, 1}, c.corner1, c.corner2, {0, 0, 0, 1}});
    view->width = c.width;
    EXPECT_NEAR(vlViewAngle(view), c.angle, 1e-12);
    EXPECT_NEAR(vlViewScale(view), c.scale, 1e-12);
    Matrix m;
    ASSERT_EQ(vlViewTransform(&m, view), 1);
    Vector p = c.sheet;
    kwTransformVector(&p, &m);
    EXPECT_NEAR(p.x, c.x, 1e-12);
    EXPECT_NEAR(p.y, c.y, 1e-12);
  }
}

TEST_F(ViewTest, SingularViewportsAreRefused) {
  struct Case {
    const char *name;
    Vector corner1, corner2;
    int32_t width;
  } cases[] = {
      {"zero width", {0, 0, 0, 1}, {10, 0, 0, 1}, 0},
      {"negative width", {0, 0, 0, 1}, {10, 0, 0, 1}, -1},
      {"new view: all corners at the origin", {0, 0, 0, 1}, {0, 0, 0, 1}, 1},
  };
  for (const Case &c : cases) {
    View *view = own(vlNewView(), vlFreeView);
    setCorners(view, {{0, 0, 0, 1}, c.corner1, c.corner2, {0, 0, 0, 1}});
    view->width = c.width;
    EXPECT_EQ(vlViewScale(view), 0) << c.name;
    Matrix m;
    // A marker value: a refused transform must return 0 and leave the caller's matrix untouched.
    m.m[0][0] = 5;
    EXPECT_EQ(vlViewTransform(&m, view), 0) << c.name;
    EXPECT_EQ(m.m[0][0], 5) << c.name;
  }
}

TEST_F(ViewTest, DefaultsAndCopy) {
  View *view = own(vlNewView(), vlFreeView);
  EXPECT_EQ(view->type, vlTypeView);
  EXPECT_EQ(view->rectangle->open, 0);
  EXPECT_EQ(view->rectangle->coordinates->count, 4u);
  EXPECT_EQ(view->width, 1);
  EXPECT_EQ(view->height, 1);
  EXPECT_EQ(view->matrix.m[2][2], 1);
  EXPECT_EQ(view->matrix.m[3][0], 0);

  setCorners(view, {{1, 1, 0, 1}, {5, 1, 0, 1}, {5, 4, 0, 1}, {1, 4, 0, 1}});
  view->width = 640;
  view->height = 480;
  view->matrix.m[3][0] = 12;
  View *copy = own(vlCopyView(view), vlFreeView);
  EXPECT_GE(copy->id, 0);
  EXPECT_NE(copy->rectangle, view->rectangle);
  EXPECT_EQ(copy->rectangle->open, 0);
  // Walks both lists in step: the copy has coordinates of its own at equal positions, so moving a
  // corner of one view leaves the other alone.
  for (ListNode *a = view->rectangle->coordinates->first, *b = copy->rectangle->coordinates->first;
       a; a = a->next, b = b->next) {
    EXPECT_NE(a->item, b->item);
    EXPECT_EQ(kwCompareCoordinates(a->item, b->item), 0);
  }
  EXPECT_EQ(copy->width, 640);
  EXPECT_EQ(copy->height, 480);
  EXPECT_EQ(copy->matrix.m[3][0], 12);
  // A copy is not entered in the document's views; that takes vlLinkView.
  EXPECT_EQ(mmIndexOf(vlVelor->views, copy), -1);

  // Resets a used view in place. The last corner stood at (1, 4), so a y of 0 shows that the
  // corners went back as well as the sizes and the matrix.
  vlInitView(view);
  EXPECT_EQ(view->width, 1);
  EXPECT_EQ(view->matrix.m[3][0], 0);
  EXPECT_EQ(static_cast<Coordinate *>(view->rectangle->coordinates->last->item)->position.y, 0);
}

// The source view is made before any allocation is made to fail, so the second run tests the
// copying alone.
TEST_F(ViewTest, NewAndCopyUnderFailingAllocations) {
  View *view = own(vlNewView(), vlFreeView);
  expectSurvivesFailingAllocations("new", [] { return vlNewView(); }, vlFreeView);
  expectSurvivesFailingAllocations("copy", [=] { return vlCopyView(view); }, vlFreeView);
}

TEST_F(ViewTest, LinkJoinsGroupAndDocument) {
  Group *group = newGroup("sheets", {"name"});
  View *view = own(vlCopyView(own(vlNewView(), vlFreeView)), vlFreeView);
  // vlLinkView is given only the view, so the group must be set on it first. Linking then concerns
  // two lists, the group's records and the document's views.
  view->group = group;
  expectMembership(
      view, [view] { vlLinkView(view); }, [view] { vlUnlinkView(view); },
      {group->records, vlVelor->views});
}

}  // namespace
