/*
 * Checks that the recording bridge converts between window pixels and model points under a plan
 * projection, and that it keeps the calls made through it and answers for scripted keys. Each case
 * begins with reset(), since they share the one bridge() and its matrices and records.
 */
#include <gtest/gtest.h>

#include "app/bridge.h"
#include "geometry/vector.h"
#include "app/shell/headless/recording_bridge.h"

TEST(RecordingBridge, UnprojectsThroughAnOrthographicPlan) {
  bridge().reset();
  bridge().setOrtho(0, 8, 0, 6);  // 800 x 600 pixels show 8 x 6 metres
  Vector p;
  vlUnprojectPoint(&p, 400, 300, 0);
  EXPECT_NEAR(p.x, 4, 1e-12);
  EXPECT_NEAR(p.y, 3, 1e-12);
  EXPECT_EQ(p.w, 1);

  // The way back through the same plan: 2 of 8 metres across is 200 of 800 pixels, 1.5 of 6 is 150
  // of 600.
  int x = 0, y = 0;
  Vector q{2, 1.5, 0, 1};
  vlProjectPoint(&x, &y, &q);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 150);
}

TEST(RecordingBridge, ViewMatrixChangesShowInUnprojection) {
  bridge().reset();
  bridge().setOrtho(0, 8, 0, 6);
  vlGlTranslate(1, 1, 0);
  vlGlScale(2, 2, 1);
  Vector p;
  vlUnprojectPoint(&p, 400, 300, 0);
  // window centre is model (4, 3) before the transform: (4 - 1) / 2, (3 - 1) / 2
  EXPECT_NEAR(p.x, 1.5, 1e-12);
  EXPECT_NEAR(p.y, 1.0, 1e-12);
}

TEST(RecordingBridge, RecordsCallsAndScriptsKeys) {
  bridge().reset();
  kvShowStatus(217, "");
  kvRefreshViews(7, 2);
  kvSetProgress(50);
  kvWriteConsole(0, L"مرحبا");
  bridge().keys[1] = true;
  EXPECT_EQ(bridge().statusTexts(), std::vector<int>{217});
  ASSERT_EQ(bridge().refreshes.size(), 1u);
  EXPECT_EQ(bridge().refreshes[0].mask, 7);
  EXPECT_EQ(bridge().progress, std::vector<int>{50});
  EXPECT_EQ(bridge().transcript(), "مرحبا\n");
  EXPECT_EQ(kvIsKeyDown(1), 1);
  EXPECT_EQ(kvIsKeyDown(0), 0);
  EXPECT_EQ(kvIsKeyDown(7), 0);
}
