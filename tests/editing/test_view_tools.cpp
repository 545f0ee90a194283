// The view tools through the pointer road: pan, zoom by click, box and a box
// of no size, extents, and the view kinds that have no matrix. The recording
// bridge keeps the GL model-view matrix, so the window position of a model
// point after the tool is what a user would see.
#include "editing_fixture.h"

#include "app/bridge.h"
#include "geometry/matrix.h"
#include "model/wall.h"

namespace {

class ViewToolTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    kwIdentityMatrix(&plan()[0]);
    kwIdentityMatrix(&plan()[1]);
  }
  Matrix *plan() { return doc()->viewTransforms[vlPlanTransform]; }
  // Window pixel of a model point under the bridge's GL matrices.
  std::pair<int, int> window(double x, double y) {
    Vector p;
    p.x = x;
    p.y = y;
    int wx = -1, wy = -1;
    vlProjectPoint(&wx, &wy, &p);
    return {wx, wy};
  }
  // The pair's matrix and the GL matrix stay the same transform.
  void expectMatrixFollowsGl() {
    const double *m = &plan()[0].m[0][0];
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m[i], bridge().modelview[i], 1e-9) << i;
    Matrix product;
    kwMultiplyMatrices(&product, &plan()[0], &plan()[1]);
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 4; c++) EXPECT_NEAR(product.m[r][c], r == c ? 1 : 0, 1e-9);
  }
  double scale() {
    Vector s;
    kwGetScale(&s, &plan()[0]);
    return s.x;
  }
};

TEST_F(ViewToolTest, PanMovesWhatWasUnderThePressUnderTheRelease) {
  doc()->currentAction = 51;
  press(10, 10);
  drag(13, 14);
  release(13, 14);
  Vector a;
  a.x = 10;
  a.y = 10;
  kwTransformVector(&a, &plan()[0]);
  EXPECT_NEAR(a.x, 13, 1e-9);
  EXPECT_NEAR(a.y, 14, 1e-9);
  EXPECT_EQ(lastStatus(), 171);
  ASSERT_FALSE(bridge().refreshes.empty());
  EXPECT_EQ(bridge().refreshes.back().mask, 0x101);
}

TEST_F(ViewToolTest, ClickZoomKeepsThePointUnderThePointer) {
  struct Case {
    int action;
    double factor;
  } cases[] = {{52, 1 / 0.9}, {53, 0.9}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.action);
    const double before = scale();
    doc()->currentAction = c.action;
    press(20, 30);
    release(20, 30);
    EXPECT_NEAR(scale(), before * c.factor, 1e-9);
    EXPECT_EQ(window(20, 30), std::make_pair(200, 300));
    EXPECT_EQ(lastStatus(), 182);
    expectMatrixFollowsGl();
  }
}

TEST_F(ViewToolTest, BoxZoomFitsNineTenthsAndCentresTheBox) {
  doc()->currentAction = 52;
  press(10, 10);
  drag(30, 20);
  release(30, 20);
  // 20 x 10 m in an 80 x 60 m window: width is the tighter direction.
  EXPECT_NEAR(scale(), 0.9 * 80 / 20, 1e-9);
  EXPECT_EQ(window(20, 15), std::make_pair(400, 300));
  EXPECT_EQ(window(10, 15).first, 400 - 360);
  expectMatrixFollowsGl();

  // Zoom out by a box: the window shrinks into nine tenths of the box.
  const double before = scale();
  doc()->currentAction = 53;
  vlPointerEvent(100, 100, vlPhasePress);
  vlPointerEvent(300, 250, vlPhaseRelease);
  EXPECT_NEAR(scale(), before * 0.9 / std::min(800.0 / 200, 600.0 / 150), 1e-9);
  expectMatrixFollowsGl();
}

TEST_F(ViewToolTest, AZoomThatGivesNoFactorLeavesTheViewAsItWas) {
  // A window of no size makes every box ratio 0 (zoom in) or infinite
  // (zoom out): neither reaches the matrix.
  bridge().viewWidth = 0;
  bridge().viewHeight = 0;
  for (int action : {52, 53}) {
    SCOPED_TRACE(action);
    doc()->currentAction = action;
    const Matrix before = plan()[0];
    press(10, 10);
    release(30, 20);
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 4; c++) {
        EXPECT_EQ(plan()[0].m[r][c], before.m[r][c]);
        EXPECT_TRUE(std::isfinite(plan()[1].m[r][c]));
      }
    EXPECT_EQ(lastStatus(), 183);
  }
}

TEST_F(ViewToolTest, ExtentsFitsTheSelectedWall) {
  draw(30, 10, 10, 20, 10);
  Wall *wall = static_cast<Wall *>(floor()->walls->first->item);
  wall->selected = 1;
  doc()->currentAction = 54;
  press(1, 1);
  release(1, 1);
  EXPECT_NEAR(scale(), 0.9 * 80 / 10, 1e-9);
  EXPECT_EQ(window(15, 10), std::make_pair(400, 300));
  EXPECT_EQ(lastStatus(), 182);
  expectMatrixFollowsGl();
}

TEST_F(ViewToolTest, ViewsWithoutAMatrixAreLeftAlone) {
  doc()->viewKind = 4;  // the 3-D view
  const Matrix before = plan()[0];
  for (int action : {51, 52, 54}) {
    doc()->currentAction = action;
    vlPointerEvent(100, 100, vlPhasePress);
    vlPointerEvent(300, 200, vlPhaseRelease);
  }
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) EXPECT_EQ(plan()[0].m[r][c], before.m[r][c]);
  EXPECT_TRUE(bridge().refreshes.empty());
}

TEST_F(ViewToolTest, InformationAsksAboutThePressedElementOnly) {
  draw(30, 10, 10, 20, 10);
  doc()->currentAction = 55;
  press(15, 10);
  release(15, 10);
  EXPECT_EQ(bridge().informationRequests, 1);
  press(50, 50);
  EXPECT_EQ(lastStatus(), 64);
  release(50, 50);
  EXPECT_EQ(bridge().informationRequests, 1);
  EXPECT_EQ(lastStatus(), 64);
}

}  // namespace
