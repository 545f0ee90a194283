// The ray-traced display without its window: steps of the walk-through,
// smoothing, stills and the walk-through's frames.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/ray_tracer.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/settings.h"
#include "app/shell/headless/recording_bridge.h"
#include "views/scene/traced_frames.h"

namespace {

TEST(Walkthrough, StepsPerSpan) {
  struct Case {
    int frames, cameras, steps;
  } cases[] = {{250, 3, 125}, {250, 2, 250}, {1, 4, 4}, {10, 4, 4}, {0, 3, 3}, {250, 1, 0}, {250, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(kvWalkthroughSteps(c.frames, c.cameras), c.steps) << c.frames << " " << c.cameras;
}

TEST(TracedPicture, BlurIsATruncatedBoxOfRadiusOneWithEdgesRepeated) {
  // One red channel value of 90 in the middle of a 3 x 3 black picture:
  // after the rows every row-neighbour holds 30, after the columns the
  // centre and its four neighbours 10, the corners 10 too (30 / 3).
  std::vector<unsigned char> picture(27, 0);
  picture[3 * 4] = 90;
  kvBlurPicture(picture.data(), 3, 3);
  for (int i = 0; i < 9; i++) EXPECT_EQ(picture[3 * i], 10) << i;
  // Edges repeat: a lone corner of 9 spreads to 4 at the corner itself
  // ((9 + 9 + 0) / 3 = 6 along the row, then (6 + 6 + 0) / 3 = 4).
  std::vector<unsigned char> corner(27, 0);
  corner[1] = 9;  // green of pixel 0
  kvBlurPicture(corner.data(), 3, 3);
  EXPECT_EQ(corner[1], 4);
  EXPECT_EQ(corner[3 * 8 + 1], 0);
  // A flat picture stays flat.
  std::vector<unsigned char> flat(4 * 5 * 3, 77);
  kvBlurPicture(flat.data(), 4, 5);
  for (unsigned char b : flat) EXPECT_EQ(b, 77);
}

class TracedFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge().reset();
    ASSERT_EQ(vlCreateDocument(0), 1);
    walk = vlDefaultWalk;
    vlDefaultWalk = 0;
    influence = vlDefaultAmbientOcclusionInfluence;
    vlDefaultAmbientOcclusionInfluence = 0;
    frames = iFrameCount;
    Solid* box = kwNewBox(1, 1, 1, 0);
    mmAppendItem(vlVelor->solids, box);
  }
  void TearDown() override {
    kwFreeRenderState();
    vlDestroyDocument();
    vlDefaultWalk = walk;
    vlDefaultAmbientOcclusionInfluence = influence;
    iFrameCount = frames;
  }
  Camera* addCamera(Vector viewer, Vector target) {
    Camera* camera = vlCopyCamera(vlVelor->prototypes.camera);
    EXPECT_NE(camera, nullptr);
    EXPECT_EQ(vlPlaceCamera(camera, &viewer, &target), 1);
    EXPECT_EQ(vlLinkCamera(camera), 1);
    return camera;
  }
  int32_t walk;
  double influence;
  int frames;
};

TEST_F(TracedFrames, StillHasTheViewSizeAndIsSmoothedOnlyWithOcclusion) {
  std::vector<unsigned char> plain, smoothed;
  ASSERT_TRUE(kvTraceStill(16, 12, &plain));
  EXPECT_EQ(plain.size(), 16u * 12u * 3u);
  // An influence above 0 smooths the picture; with intensity 0 occlusion
  // darkens nothing, so the smoothed picture is the plain one blurred.
  vlDefaultAmbientOcclusionInfluence = 0.2;
  const uint8_t intensity = vlDefaultAmbientOcclusionIntensity;
  vlDefaultAmbientOcclusionIntensity = 0;
  ASSERT_TRUE(kvTraceStill(16, 12, &smoothed));
  vlDefaultAmbientOcclusionIntensity = intensity;
  std::vector<unsigned char> blurred = plain;
  kvBlurPicture(blurred.data(), 16, 12);
  EXPECT_EQ(smoothed, blurred);
  EXPECT_NE(smoothed, plain);
  EXPECT_FALSE(kvTraceStill(0, 12, &plain));
  EXPECT_EQ(plain.size(), 16u * 12u * 3u);  // kept as it was
}

TEST_F(TracedFrames, WalkthroughWritesEveryFrameAndPutsTheCameraBack) {
  ASSERT_EQ(vlVelor->cameras->count, 1u);  // a new document's one camera
  Camera* current = vlVelor->currentCamera;
  std::vector<unsigned char> last;
  int calls = 0;
  auto count = [&calls](int, const std::vector<unsigned char>&) { return ++calls > 0; };
  // Fewer than two cameras: nothing at all.
  EXPECT_EQ(kvTraceWalkthrough(8, 6, count, &last), 0);
  EXPECT_EQ(calls, 0);

  addCamera(Vector{0, 6, 2, 1}, Vector{0, 0, 0, 1});
  addCamera(Vector{-6, 0, 2, 1}, Vector{0, 0, 0, 1});
  const Vector viewer = current->viewer, target = current->target;
  iFrameCount = 6;  // 3 steps per span over 2 spans
  std::vector<int> numbers;
  std::vector<std::vector<unsigned char>> pictures;
  const int written = kvTraceWalkthrough(
      8, 6,
      [&](int frame, const std::vector<unsigned char>& picture) {
        numbers.push_back(frame);
        pictures.push_back(picture);
        return true;
      },
      &last);
  ASSERT_GT(written, 2);
  EXPECT_EQ(static_cast<int>(numbers.size()), written);
  for (int i = 0; i < written; i++) EXPECT_EQ(numbers[i], i + 1);
  for (const auto& p : pictures) EXPECT_EQ(p.size(), 8u * 6u * 3u);
  EXPECT_NE(pictures.front(), pictures[pictures.size() / 2]);  // the camera moved
  EXPECT_EQ(last, pictures.back());
  EXPECT_EQ(current->viewer.x, viewer.x);
  EXPECT_EQ(current->viewer.y, viewer.y);
  EXPECT_EQ(current->target.z, target.z);

  // A writer that fails stops the run at once.
  calls = 0;
  auto failing = [&calls](int, const std::vector<unsigned char>&) { return ++calls < 2; };
  EXPECT_EQ(kvTraceWalkthrough(8, 6, failing, &last), -2);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(current->viewer.x, viewer.x);
}

}  // namespace
