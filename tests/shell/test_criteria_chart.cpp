// The criteria chart's scene under a new document's criteria view (800 x 600
// pixels, 40 pixels a unit): label boxes and their texts, the relation
// lattice's cells and disc colours, selection, a colour index outside the
// palette, and labels hidden when zoomed far out.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry/list.h"
#include "model/space.h"
#include "pages/criteria/criteria_chart.h"
#include "tests/editing/editing_fixture.h"

namespace {

class CriteriaChartTest : public EditingTest {
 protected:
  Space *space(const char *name, double area, std::initializer_list<int> relations) {
    Space *s = vlNewSpace();
    std::strcpy(s->name, name);
    s->area = area;
    for (int r : relations) vlAppendSpaceRelation(s, r);
    mmAppendItem(doc()->spaces, s);
    return s;
  }
  // Under the criteria view zoomed by `zoom` about the chart's origin, the
  // scale memory given apart; texts 3/4 of their point size wide a character
  // and 3/2 of it high.
  kvCriteriaScene scene(double unitsPerPixel = 0.025, double zoom = 1) {
    kvGanttView view;
    view.transform = doc()->viewTransforms[vlCriteriaTransform][0];
    for (int k = 0; k < 2; k++) view.transform.m[k][k] *= zoom;
    view.width = 800, view.height = 600;
    const kvCriteriaTextMeasure measure = [](const std::wstring &text, int points, int *width, int *height) {
      *width = points * 3 / 4 * int(text.size());
      *height = points * 3 / 2;
    };
    return kvBuildCriteriaScene(view, doc()->spaces, 5, 0.5, unitsPerPixel, measure);
  }
};

TEST_F(CriteriaChartTest, LabelsAndTheRelationLattice) {
  mmClearList(doc()->spaces);
  space(" Hall ", 12, {});
  Space *kitchen = space("Kitchen", 9.5, {1});
  space("Bath", 4, {2, 0});
  kvCriteriaScene s = scene();
  ASSERT_EQ(s.swatches.size(), 3u);
  ASSERT_EQ(s.discs.size(), 3u) << "n (n - 1) / 2 cells";
  ASSERT_EQ(s.labels.size(), 3u);
  EXPECT_EQ(s.labels[0].text, L"Hall <12.00>");
  EXPECT_EQ(s.labels[0].angle, 9) << "point size 0.5 x 0.8 / 0.025 x 0.6";
  // Space 0's box: x 0 -> 80, L = 5 -> 280; row 0 from y 180 to 200.
  EXPECT_DOUBLE_EQ(s.swatches[0].points[0][0], 80);
  EXPECT_DOUBLE_EQ(s.swatches[0].points[0][1], 180);
  EXPECT_DOUBLE_EQ(s.swatches[0].points[1][0], 90) << "a twentieth of the box";
  EXPECT_DOUBLE_EQ(s.swatches[0].points[2][1], 200);
  EXPECT_NEAR(s.labels[0].x, 100, 1);
  EXPECT_EQ(s.labels[0].y, 183);
  // Bath's entry 1 (with Hall): centre (5.5, 0.75), half-width 10 pixels.
  const kvCriteriaDisc &hallBath = s.discs[2];
  EXPECT_DOUBLE_EQ(hallBath.x, 300);
  EXPECT_DOUBLE_EQ(hallBath.y, 210);
  EXPECT_EQ(hallBath.radius, 5);
  EXPECT_EQ(hallBath.r, 1) << "unknown: white";
  EXPECT_EQ(s.discs[0].r, 0.8) << "Kitchen-Hall relation: grey";
  EXPECT_EQ(s.discs[1].r, 0) << "Bath-Kitchen adjacency: black";

  kitchen->selected = 1;
  kitchen->colour = 300;  // outside the palette
  s = scene();
  EXPECT_EQ(s.swatches[1].g, 0.8) << "selected: cyan";
  kitchen->selected = 0;
  s = scene();
  EXPECT_EQ(s.swatches[1].r + s.swatches[1].g + s.swatches[1].b, 0) << "an index outside the palette: black";

  EXPECT_TRUE(scene(1, 0.025).labels.empty()) << "zoomed out: no room for the smallest size";
  EXPECT_EQ(scene(1, 0.025).discs.size(), 3u);
}

// A label is written at the zoom's size (0.48 of the row's height in points)
// or at the smallest readable size, and only where it fits its box: under the
// row's upper edge (lowered towards the lower edge when it must) and before
// the arrow. A text that cannot fit is left out, never drawn smaller.
TEST_F(CriteriaChartTest, LabelsAreReadableOrLeftOut) {
  mmClearList(doc()->spaces);
  space("Hall", 12, {});
  space("A space with a name too long for its box", 30, {0});
  const struct {
    double zoom;  // rows of 20 x zoom pixels, boxes of 200 x zoom
    int points;   // 0: left out
    int raised;   // pixels from the box's lower edge
  } cases[] = {
      {1, 9, 3},       // the zoom's size, 13 pixels high
      {0.6875, 8, 1},  // 6 points by the zoom: the minimum, lowered to fit a 13-pixel row
      {0.625, 0, 0},   // 12-pixel rows hold no 12-pixel text above their edge
      {0.2, 0, 0},
      {5, 48, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("zoom " + std::to_string(c.zoom));
    const kvCriteriaScene s = scene(0.025 / c.zoom, c.zoom);
    ASSERT_EQ(s.swatches.size(), 2u);
    if (c.points == 0) {
      EXPECT_TRUE(s.labels.empty());
      continue;
    }
    ASSERT_EQ(s.labels.size(), 1u) << "the long name is left out";
    EXPECT_EQ(s.labels[0].text, L"Hall <12.00>");
    EXPECT_EQ(s.labels[0].angle, c.points);
    EXPECT_EQ(s.labels[0].y, int(s.swatches[0].points[0][1]) + c.raised);
  }
}

}  // namespace
