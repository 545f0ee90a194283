// The camera and lamp topics: heights typed into the prototype (or refused)
// and the undoable camera height, whose view follows the new eye point.
#include <gtest/gtest.h>

#include "model/camera.h"
#include "model/light.h"
#include "tests/shell/element_topic_fixture.h"

namespace {

class CameraLampTopicTest : public ElementTopicTest {};

struct HeightCase {
  int action;
  int row;
  const wchar_t *typed;
  bool refused;
  double expected;
};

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

INSTANTIATE_TEST_SUITE_P(Rows, HeightEdit,
                         ::testing::Values(HeightCase{7, 2, L"1.7", false, 1.7}, HeightCase{7, 3, L"-2", false, -2},
                                           HeightCase{7, 2, L"nan", true, 0}, HeightCase{7, 3, L"1e6", true, 0},
                                           HeightCase{15, 2, L"2.5", false, 2.5},
                                           HeightCase{15, 2, L"0x2", true, 0}));

TEST_F(CameraLampTopicTest, SelectedCameraFollowsItsNewEyeHeightAndUndoes) {
  Camera *camera = static_cast<Camera *>(doc()->cameras->first->item);
  const double oldZ = camera->viewer.z, oldZenith = camera->zenith;
  select({camera});
  EXPECT_EQ(build(50).number, 7);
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
