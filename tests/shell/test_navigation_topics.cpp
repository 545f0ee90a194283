// The pan and zoom topics, headless: the zoom box rows, both zoom passes
// driven through the zoom tool, corners in either order, the tool that was
// current kept, and a degenerate box that never reaches the zoom tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "model/document.h"
#include "model/settings.h"
#include "panels/topics/navigation_topics.h"
#include "panels/topics/topic.h"
#include "tests/editing/editing_fixture.h"

namespace {

class NavigationTopicTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    savedLanguage = vlDefaultLanguage;
    savedPrecision = vlDefaultPrecision;
    vlDefaultLanguage = 2;
    vlDefaultPrecision = 2;
    sZoomBox = kvZoomBox();
    // One stand-in projection for both views: model z also moves up the
    // window, so the plan's x-y and the elevation's x-z rectangles both have
    // an extent in window points.
    bridge().modelview[9] = 1;
  }
  void TearDown() override {
    vlDefaultLanguage = savedLanguage;
    vlDefaultPrecision = savedPrecision;
    sZoomBox = kvZoomBox();
    EditingTest::TearDown();
  }
  kvEditResult edit(int action, int row, const std::wstring &typed) {
    doc()->currentAction = action;
    kvTopic topic = kvBuildTopic();
    bridge().statuses.clear();
    bool rebuild = false;
    return kvApplyTopicEdit(topic, row, typed, &rebuild);
  }
  void setBox(double x1, double y1, double z1, double x2, double y2, double z2) {
    sZoomBox = kvZoomBox{{x1, y1, z1}, {x2, y2, z2}};
  }
  int zooms() const {
    const auto texts = bridge().statusTexts();
    return (int)std::count(texts.begin(), texts.end(), 182);
  }
  int savedLanguage = 1, savedPrecision = 2;
};

TEST_F(NavigationTopicTest, TopicsShowTheirTitlesAndTheBox) {
  doc()->currentAction = 51;
  kvTopic pan = kvBuildTopic();
  EXPECT_EQ(pan.number, 51);
  EXPECT_EQ(pan.title, L"Panoramic");
  EXPECT_TRUE(pan.rows.empty());

  const struct {
    int action;
    const wchar_t *title;
  } tools[] = {{52, L"Enlargement"}, {53, L"Reduction"}, {54, L"Exhaustive"}};
  for (const auto &t : tools) {
    doc()->currentAction = t.action;
    kvTopic topic = kvBuildTopic();
    EXPECT_EQ(topic.number, 52);
    EXPECT_EQ(doc()->parameterTopic, 52);
    EXPECT_EQ(topic.title, t.title);
    ASSERT_EQ(topic.rows.size(), 6u);
    for (const kvTopicRow &row : topic.rows) EXPECT_EQ(row.value, L"0.00");
    EXPECT_EQ(topic.rows[0].label, L"x:1 (m)");
    EXPECT_EQ(topic.rows[5].label, L"z:2 (m)");
  }
}

TEST_F(NavigationTopicTest, BoxZoomsPlanAndElevationInEitherOrder) {
  Matrix initial[vlViewTransformCount][2];
  std::memcpy(initial, doc()->viewTransforms, sizeof initial);
  double modelview[16];
  std::memcpy(modelview, bridge().modelview, sizeof modelview);
  setBox(10, 10, 0, 30, 20, 5);
  ASSERT_EQ(edit(53, 3, L"0"), kvEditApplied);  // a z row still runs both passes
  EXPECT_EQ(zooms(), 2);
  EXPECT_EQ(doc()->currentAction, 53);  // the zoom-out tool stays current
  EXPECT_EQ(doc()->viewKind, 1);
  Matrix ordered[vlViewTransformCount][2];
  std::memcpy(ordered, doc()->viewTransforms, sizeof ordered);
  EXPECT_NE(std::memcmp(ordered, initial, sizeof initial), 0);

  std::memcpy(doc()->viewTransforms, initial, sizeof initial);
  std::memcpy(bridge().modelview, modelview, sizeof modelview);
  setBox(30, 20, 5, 10, 10, 0);
  ASSERT_EQ(edit(52, 6, L"0"), kvEditApplied);
  EXPECT_EQ(zooms(), 2);
  EXPECT_EQ(std::memcmp(doc()->viewTransforms, ordered, sizeof ordered), 0);
  // The rows keep the corners as entered.
  doc()->currentAction = 52;
  EXPECT_EQ(kvBuildTopic().rows[0].value, L"30.00");
}

TEST_F(NavigationTopicTest, DegenerateBoxNeverReachesTheZoomTool) {
  Matrix initial[vlViewTransformCount][2];
  std::memcpy(initial, doc()->viewTransforms, sizeof initial);
  // The start values, then boxes of no height in one or both views.
  const double boxes[][6] = {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 5, 0, 0}, {1, 1, 1, 1, 9, 9}};
  for (const auto &b : boxes) {
    setBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(edit(52, 1, std::to_wstring(b[0])), kvEditApplied);
    EXPECT_EQ(zooms(), 0);
    EXPECT_EQ(std::memcmp(doc()->viewTransforms, initial, sizeof initial), 0);
  }
  // A box flat in z zooms the plan only.
  setBox(10, 10, 0, 30, 20, 0);
  EXPECT_EQ(edit(52, 1, L"10"), kvEditApplied);
  EXPECT_EQ(zooms(), 1);
  EXPECT_EQ(edit(52, 1, L"nan"), kvEditRefused);
  EXPECT_EQ(sZoomBox.first[0], 10);
}

}  // namespace
