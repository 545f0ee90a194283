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
  kvCriteriaScene scene(double unitsPerPixel = 0.025) {
    kvGanttView view;
    view.transform = doc()->viewTransforms[vlCriteriaTransform][0];
    view.width = 800, view.height = 600;
    return kvBuildCriteriaScene(view, doc()->spaces, 5, 0.5, unitsPerPixel);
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

  EXPECT_TRUE(scene(1).labels.empty()) << "zoomed out: point size 0";
  EXPECT_EQ(scene(1).discs.size(), 3u);
}

}  // namespace
