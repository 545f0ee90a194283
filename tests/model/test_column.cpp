// Posts: defaults, the plan section by length, construction and angle, and
// copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/model/test_floor_fixture.h"

namespace {

// Checks a post from its defaults through its plan section to its copy. vlColumnSection turns
// position, length, angle and the thickness of the construction into four corners, which the table
// compares by extent and area. The posts are made and freed by hand here, so a post that was
// linked must be unlinked before it is freed.
TEST_F(FloorTest, ColumnDefaults) {
  Column *c = vlNewColumn();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type, vlTypeColumn);
  EXPECT_EQ(c->length, 0.2);
  EXPECT_EQ(c->height, 3.0);
  EXPECT_EQ(c->angle, 0);
  EXPECT_EQ(c->position.w, 1);
  EXPECT_EQ(c->composite, nullptr);
  vlFreeColumn(c);
}

// The section's extent in plan. A post of length 0, or whose construction
// has no layers or is missing, has a section of width 0, never a NaN.
TEST_F(FloorTest, ColumnSection) {
  // Length lies along x and thickness along y before the turn, which is given in degrees about the
  // position (1, 1). A 0.2 square turned by 45 degrees reaches half its diagonal, sqrt(0.02), each
  // way. With length 0 and 30 degrees only the thickness is left: 0.1 * sin(30) = 0.05 in x and
  // 0.1 * cos(30) in y.
  const struct {
    const char *what;
    double length, thickness, angle;  // thickness < 0: no construction
    double xmin, xmax, ymin, ymax;
  } rows[] = {
      {"turned by 90 degrees", 0.4, 0.2, 90, 0.9, 1.1, 0.8, 1.2},
      {"unturned", 0.4, 0.2, 0, 0.8, 1.2, 0.9, 1.1},
      {"turned by 45 degrees", 0.2, 0.2, 45, 1 - std::sqrt(0.02), 1 + std::sqrt(0.02),
       1 - std::sqrt(0.02), 1 + std::sqrt(0.02)},
      {"of length 0", 0, 0.2, 30, 1 - 0.05, 1 + 0.05, 1 - 0.1 * std::cos(kwPi / 6),
       1 + 0.1 * std::cos(kwPi / 6)},
      {"without layers", 0.4, 0, 0, 0.8, 1.2, 1, 1},
      {"without construction", 0, -1, 0, 1, 1, 1, 1},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Column *post = vlNewColumn();
    ASSERT_NE(post, nullptr);
    post->position = Vector{1, 1, 2, 1};
    post->length = row.length;
    post->angle = row.angle;
    // Thickness 0 means a construction with an empty layer list, which is a different case from
    // having no construction at all.
    post->composite = row.thickness < 0    ? nullptr
                      : row.thickness == 0 ? construction({})
                                           : construction(row.thickness);
    Vector corners[4];
    vlColumnSection(post, corners);
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (const Vector &v : corners) {
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
      EXPECT_EQ(v.z, 2);
      xmin = std::min(xmin, v.x), xmax = std::max(xmax, v.x);
      ymin = std::min(ymin, v.y), ymax = std::max(ymax, v.y);
    }
    EXPECT_NEAR(xmin, row.xmin, 1e-12);
    EXPECT_NEAR(xmax, row.xmax, 1e-12);
    EXPECT_NEAR(ymin, row.ymin, 1e-12);
    EXPECT_NEAR(ymax, row.ymax, 1e-12);
    // The extents alone would also fit corners listed in crossing order; the area would not. The
    // -1 that marks a missing construction counts as thickness 0.
    EXPECT_NEAR(kvPolygonArea(corners, 4), row.length * std::max(row.thickness, 0.0), 1e-12);
    vlFreeColumn(post);
  }
}

TEST_F(FloorTest, CopyingAPost) {
  Group *group = newGroup("Posts", {"Name"});
  Column *post = vlNewColumn();
  // vlNewColumn does not register the post, so this is done by hand to give it an id that the
  // copy's can be compared with.
  ASSERT_EQ(vlRegisterObject(post), 1);
  post->group = group;
  vlAppendAttribute(post, "P1");
  post->floor = floor;
  post->composite = construction(0.3);
  post->position = Vector{2, 3, 0, 1};
  post->length = 0.5;
  post->height = 4;
  post->angle = 15;
  // The source is linked on purpose: the copy must stay out of the floor's and the group's lists
  // even when the source is in them.
  vlLinkColumn(post);

  Column *copy = vlCopyColumn(post);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, post->id);
  EXPECT_EQ(copy->group, group);
  EXPECT_STREQ(static_cast<char *>(copy->attributes->first->item), "P1");
  EXPECT_EQ(copy->floor, floor);
  EXPECT_EQ(copy->composite, post->composite);
  EXPECT_EQ(copy->position.y, 3);
  EXPECT_EQ(copy->length, 0.5);
  EXPECT_EQ(copy->height, 4);
  EXPECT_EQ(copy->angle, 15);
  EXPECT_EQ(mmIndexOf(floor->columns, copy), -1);
  EXPECT_EQ(mmIndexOf(group->records, copy), -1);
  EXPECT_SOUND();
  vlFreeColumn(copy);
  vlUnlinkColumn(post);
  vlFreeColumn(post);
  EXPECT_SOUND();
}

}  // namespace
