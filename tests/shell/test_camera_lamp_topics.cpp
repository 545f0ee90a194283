// The camera and lamp topics: heights typed into the prototype (or refused)
// and the undoable camera height, whose view follows the new eye point.
#include <gtest/gtest.h>

#include <cstring>

#include "model/anchor.h"
#include "model/camera.h"
#include "model/light.h"
#include "model/raster.h"
#include "tests/shell/element_topic_fixture.h"

namespace {

class CameraLampTopicTest : public ElementTopicTest {};

// `expected` is read only when `refused` is false; in the refused rows its 0 is a filler, since
// those are compared with the height held before the edit.
struct HeightCase {
  int action;
  int row;
  const wchar_t *typed;
  bool refused;
  double expected;
};

// Reads the prototype itself, so the check does not depend on how the topic prints a height.
// Action 15 ignores the row; for the other action, row 2 is the eye and any other row the target.
double heightField(int action, int row) {
  const Document *d = vlVelor;
  if (action == 15) return d->prototypes.light->position.z;
  return row == 2 ? d->prototypes.camera->viewer.z : d->prototypes.camera->target.z;
}

class HeightEdit : public CameraLampTopicTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(HeightEdit, StoresOrRefuses) {
  const HeightCase &c = GetParam();
  const double before = heightField(c.action, c.row);
  EXPECT_EQ(build(c.action).number, c.action);
  const kvEditResult result = edit(c.action, c.row, c.typed);
  if (c.refused) {
    EXPECT_EQ(result, kvEditRefused);
    EXPECT_EQ(lastStatus(), 1105);
    EXPECT_EQ(heightField(c.action, c.row), before);
  } else {
    EXPECT_EQ(result, kvEditApplied);
    EXPECT_DOUBLE_EQ(heightField(c.action, c.row), c.expected);
    EXPECT_EQ(lastStatus(), 64);
  }
}

// "nan" and "0x2" are forms the C library's number parsing accepts, so their refusal has to come
// from a stricter rule. "1e6" is an ordinary finite number and is refused too, while a negative
// target height is stored.
INSTANTIATE_TEST_SUITE_P(Rows, HeightEdit,
                         ::testing::Values(HeightCase{7, 2, L"1.7", false, 1.7}, HeightCase{7, 3, L"-2", false, -2},
                                           HeightCase{7, 2, L"nan", true, 0}, HeightCase{7, 3, L"1e6", true, 0},
                                           HeightCase{15, 2, L"2.5", false, 2.5},
                                           HeightCase{15, 2, L"0x2", true, 0}));

TEST_F(CameraLampTopicTest, SelectedCameraFollowsItsNewEyeHeightAndUndoes) {
  Camera *camera = static_cast<Camera *>(doc()->cameras->first->item);
  // Both values are kept before the edit because one undo has to bring back the zenith derived
  // from the eye point as well as the height.
  const double oldZ = camera->viewer.z, oldZenith = camera->zenith;
  select({camera});
  EXPECT_EQ(build(50).number, 7);
  // With a camera selected the edit lands on that camera and reports 413, where a prototype edit
  // reports 64.
  EXPECT_EQ(edit(50, 2, L"40"), kvEditApplied);
  EXPECT_EQ(lastStatus(), 413);
  EXPECT_DOUBLE_EQ(camera->viewer.z, 40);
  EXPECT_NE(camera->zenith, oldZenith) << "the view follows the eye point";
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(lastStatus(), 414);
  EXPECT_DOUBLE_EQ(camera->viewer.z, oldZ);
  EXPECT_DOUBLE_EQ(camera->zenith, oldZenith);
  expectSound();
}

}  // namespace

// The anchor and raster topics.
namespace {

class AnchorTopicTest : public ElementTopicTest {};

TEST_F(AnchorTopicTest, AnchorRowsAndEdits) {
  kvTopic anchor = build(5);
  EXPECT_EQ(anchor.number, 5);
  EXPECT_EQ(anchor.title, L"Anchor");
  ASSERT_EQ(anchor.rows.size(), 5u);
  EXPECT_EQ(anchor.rows[1].kind, kvCellKind::Text);
  EXPECT_EQ(build(61).number, 0) << "the coordinate setters fall to the default topic";
  doc()->prototypes.anchor->imagePoint.x = 12.9;
  doc()->prototypes.anchor->imagePoint.y = -0.5;
  // The rows hold text made when the topic was built, so it is built again to show the new point.
  // The fractions are cut towards zero: 12.9 gives 12, and -0.5 gives 0 without a sign, where
  // rounding down would give -1.
  anchor = build(5);
  EXPECT_EQ(anchor.rows[3].value, L"12");
  EXPECT_EQ(anchor.rows[4].value, L"0");
  // The cases run in order on one point, so each expects what the earlier ones left: x stays 12.5
  // from the first case on, and the last two refusals must keep y at -7. Reordering them changes
  // the expected values.
  const struct {
    int row;
    const wchar_t *typed;
    kvEditResult result;
    double x, y;
  } cases[] = {{2, L"12.5", kvEditApplied, 12.5, 0}, {3, L"abc", kvEditApplied, 12.5, 0},
               {3, L"-7", kvEditApplied, 12.5, -7}, {2, L"nan", kvEditRefused, 12.5, -7},
               {3, L"0x10", kvEditRefused, 12.5, -7}};
  for (const auto &c : cases) {
    EXPECT_EQ(edit(5, c.row, c.typed), c.result) << c.typed;
    EXPECT_DOUBLE_EQ(doc()->prototypes.anchor->modelPoint.x, c.x) << c.typed;
    EXPECT_DOUBLE_EQ(doc()->prototypes.anchor->modelPoint.y, c.y) << c.typed;
    EXPECT_EQ(lastStatus(), c.result == kvEditApplied ? 64 : 1105) << c.typed;
  }
}

TEST_F(AnchorTopicTest, RasterRowsShowTheImageAndAnUnterminatedName) {
  // Fills the whole array, leaving no terminating zero, so the row's text must end by a length
  // limit, here 255 characters.
  std::memset(doc()->prototypes.raster->fileName, 'f', sizeof doc()->prototypes.raster->fileName);
  kvTopic raster = build(21);
  EXPECT_EQ(raster.number, 21);
  ASSERT_EQ(raster.rows.size(), 6u);
  EXPECT_EQ(raster.rows[1].value, L"1");
  EXPECT_EQ(raster.rows[5].value, std::wstring(255, L'f'));
}

}  // namespace
