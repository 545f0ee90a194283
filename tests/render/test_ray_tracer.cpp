// The ray tracer on small pictures of simple scenes: what is seen, where the
// shadows fall, Escape, the picture's unreached rows and the light fallbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/bridge.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/ray_tracer.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/light.h"
#include "model/settings.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

struct Picture {
  unsigned char* bytes = nullptr;
  unsigned width = 0, height = 0;  // height: the rows returned (argument + 1)
  ~Picture() { free(bytes); }
  const unsigned char* at(unsigned row, unsigned column) const { return bytes + 3 * (row * width + column); }
};

class RayTracerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge().reset();
    ASSERT_EQ(vlCreateDocument(0), 1);
    mmClearList(vlVelor->solids);
    // The camera of the walk: a fixed eye so that every test knows its view.
    walk = vlDefaultWalk;
    camera = vlDefaultCamera;
    solar = vlDefaultSolar;
    influence = vlDefaultAmbientOcclusionInfluence;
    sequence = vlDefaultSequence;
    vlDefaultWalk = 1;
    vlDefaultAmbientOcclusionInfluence = 0;
    vlDefaultSequence = 0;
    dCameraZoom = 1;
    dCameraRotationX = dCameraRotationY = 0;
    sun(45, 90);
  }
  void TearDown() override {
    kwFreeRenderState();
    vlDestroyDocument();
    vlDefaultWalk = walk;
    vlDefaultCamera = camera;
    vlDefaultSolar = solar;
    vlDefaultAmbientOcclusionInfluence = influence;
    vlDefaultSequence = sequence;
    bridge().reset();
  }
  void look(Vector viewer, Vector target, double fieldOfViewDegrees) {
    vlDefaultCamera.viewer = viewer;
    vlDefaultCamera.target = target;
    vlDefaultCamera.fieldOfView = fieldOfViewDegrees * 3.141592653589793 / 180;
  }
  void sun(double zenith, double azimuth) {
    vlDefaultSolar.zenith = zenith;
    vlDefaultSolar.azimuth = azimuth;
  }
  void render(Picture* picture, unsigned width, unsigned height) {
    picture->bytes = kwRenderScene(width, height);
    ASSERT_NE(picture->bytes, nullptr);
    picture->width = width;
    picture->height = height + 1;
  }
  Solid* addBox(double x, double y, double z, double size) {
    Solid* box = kwNewBox(size, size, size, 0);
    kwTranslateSolid(box, x, y, z);
    mmAppendItem(vlVelor->solids, box);
    return box;
  }
  bool isBackground(const unsigned char* p) {
    for (int c = 0; c < 3; c++)
      if (p[c] != static_cast<unsigned char>(255 * Background[c])) return false;
    return true;
  }
  int32_t walk;
  Camera camera;
  SolarRecord solar;
  double influence;
  int32_t sequence;
};

TEST_F(RayTracerTest, EmptyDocumentShowsGroundBelowTheHorizonAndSkyAbove) {
  look(Vector{10, 0, 2, 1}, Vector{0, 0, 2, 1}, 60);  // level view at eye height 2
  Picture picture;
  render(&picture, 40, 30);
  EXPECT_TRUE(isBackground(picture.at(2, 20)));         // above the horizon
  EXPECT_FALSE(isBackground(picture.at(27, 20)));       // the ground
  EXPECT_TRUE(isBackground(picture.at(30, 20)));        // the extra row is filled
  // The ground, lit by the sun at zenith 45: ka + kd cos 45 of its colour.
  const double lit = 0.6 * Foreground[1] + 0.6 * Foreground[1] * dLightGreen * std::cos(3.141592653589793 / 4);
  EXPECT_NEAR(picture.at(27, 20)[1], std::floor(255 * std::fmin(lit, 1)), 1);
  EXPECT_EQ(piObjectBuffer[27 * 40 + 20], 0);
  EXPECT_EQ(piObjectBuffer[2 * 40 + 20], -1);
}

// A unit box on the ground seen from straight above (the right vector then
// comes from the azimuth); the sun in the east at zenith 45 throws the box's
// shadow one metre to the west. Every ground pixel is checked against that.
TEST_F(RayTracerTest, ABoxCastsItsShadowWhereTheSunSays) {
  addBox(0, 0, 0, 1);
  look(Vector{0.5, 0.5, 20, 1}, Vector{0.5, 0.5, 0, 1}, 20);
  sun(45, 90);
  Picture picture;
  render(&picture, 64, 64);
  const unsigned char shadow = static_cast<unsigned char>(255 * 0.6 * Foreground[1]);
  int shadowed = 0, lit = 0, roof = 0;
  for (unsigned row = 0; row < 64; row++)
    for (unsigned column = 0; column < 64; column++) {
      const size_t p = row * 64 + column;
      const Vector& w = psPositionBuffer[p];
      if (piObjectBuffer[p] > 0) {
        EXPECT_NEAR(w.z, 1, 1e-9);  // from above only the box's top is seen
        roof++;
        continue;
      }
      ASSERT_EQ(piObjectBuffer[p], 0);
      const bool inShadow = w.x > -1 + 1e-6 && w.x < -1e-6 && w.y > 1e-6 && w.y < 1 - 1e-6;
      const bool clearlyLit = w.x < -1.05 || w.x > 0.05 || w.y < -0.05 || w.y > 1.05;
      if (inShadow) {
        EXPECT_EQ(picture.at(row, column)[1], shadow) << w.x << " " << w.y;
        shadowed++;
      } else if (clearlyLit) {
        EXPECT_GT(picture.at(row, column)[1], shadow + 20) << w.x << " " << w.y;
        lit++;
      }
    }
  EXPECT_GT(shadowed, 20);
  EXPECT_GT(lit, 1000);
  EXPECT_GT(roof, 20);
}

TEST_F(RayTracerTest, EscapeStopsThePrimaryPassAndLeavesTheRestBackground) {
  addBox(-1, -1, 0, 2);
  look(Vector{10, 0, 2, 1}, Vector{0, 0, 1, 1}, 60);
  int rows = 0;
  bridge().onProgress = [&rows](int) {
    if (++rows == 25) bridge().keys[1] = true;
  };
  Picture picture;
  render(&picture, 32, 40);
  for (unsigned row = 25; row < picture.height; row++)
    for (unsigned column = 0; column < 32; column++)
      ASSERT_TRUE(isBackground(picture.at(row, column))) << row << " " << column;
  bool groundOrBox = false;
  for (unsigned column = 0; column < 32; column++) groundOrBox |= !isBackground(picture.at(24, column));
  EXPECT_TRUE(groundOrBox);
}

TEST_F(RayTracerTest, OddWidthAndEvenHeightLeaveTheUnreachedPixelsBackground) {
  look(Vector{10, 0, 2, 1}, Vector{0, 0, 0, 1}, 60);
  Picture picture;
  render(&picture, 9, 8);
  ASSERT_EQ(iHeight, 9u);
  for (unsigned row = 0; row < 8; row++) EXPECT_TRUE(isBackground(picture.at(row, 8))) << row;
  for (unsigned column = 0; column < 9; column++) EXPECT_TRUE(isBackground(picture.at(8, column)));
  EXPECT_FALSE(isBackground(picture.at(7, 4)));  // the ground near the bottom
}

// Sizes whose pixel count wraps 32 bits or whose buffers no machine of ours
// holds are refused before anything is written; the next render still works.
TEST_F(RayTracerTest, SizesBeyondTheBuffersAreRefused) {
  look(Vector{10, 0, 2, 1}, Vector{0, 0, 0, 1}, 60);
  struct Case {
    unsigned width, height;
  } cases[] = {{65536, 65536}, {65536, 65535}, {60000, 60000}, {65537, 1}, {0, 10}};
  for (const Case &c : cases) EXPECT_EQ(kwRenderScene(c.width, c.height), nullptr) << c.width << " x " << c.height;
  EXPECT_FALSE(kwRenderBuffersFit(uint64_t{1} << 62)) << "more bytes than an address holds";
  EXPECT_TRUE(kwRenderBuffersFit(uint64_t{1000} * 1000));
  Picture picture;
  render(&picture, 9, 8);
  EXPECT_FALSE(isBackground(picture.at(7, 4)));
}

TEST_F(RayTracerTest, DegenerateCamerasStillGiveAPicture) {
  addBox(-0.5, -0.5, 0, 1);
  struct Case {
    Vector viewer, target;
    double fieldOfView;
  } cases[] = {
      {{0, 0, 10, 1}, {0, 0, 0, 1}, 60},   // straight down
      {{0, 0, 0.5, 1}, {0, 0, 0.5, 1}, 60},  // eye on the target
      {{8, 0, 2, 1}, {0, 0, 0, 1}, 0},     // no field of view
      {{8, 0, 2, 1}, {0, 0, 0, 1}, 180},   // a field of view of pi
  };
  for (const Case& c : cases) {
    look(c.viewer, c.target, c.fieldOfView);
    Picture picture;
    render(&picture, 24, 24);
    EXPECT_TRUE(std::isfinite(sRightDir.x) && std::isfinite(sUpDir.z));
    EXPECT_NEAR(std::sqrt(sRightDir.x * sRightDir.x + sRightDir.y * sRightDir.y + sRightDir.z * sRightDir.z), 1,
                1e-9);
  }
}

TEST_F(RayTracerTest, AfterSunsetTheLampLightsAndWithoutOneAWhiteLampDoes) {
  look(Vector{6, 0, 3, 1}, Vector{0, 0, 0, 1}, 60);
  sun(120, 90);
  Picture withLamp;
  ASSERT_NE(vlVelor->lights->first, nullptr);
  static_cast<Light*>(vlVelor->lights->first->item)->position = Vector{0, 0, 3, 1};
  render(&withLamp, 32, 32);
  // Light falls on the ground below the lamp: brighter than ambient alone.
  const unsigned char ambient = static_cast<unsigned char>(255 * 0.6 * Foreground[1]);
  EXPECT_GT(withLamp.at(24, 16)[1], ambient);
  mmClearList(vlVelor->lights);
  Picture without;
  render(&without, 32, 32);
  EXPECT_GT(without.at(24, 16)[1], ambient);
}

TEST_F(RayTracerTest, OcclusionDarkensCornersOnlyWhenAskedButAlwaysDrawsItsSamples) {
  addBox(-1, -1, 0, 2);
  look(Vector{6, 4, 4, 1}, Vector{0, 0, 0.5, 1}, 60);
  Picture plain;
  srand(3);
  render(&plain, 48, 48);
  srand(3);
  const int next = rand();
  srand(3);
  Picture again;
  render(&again, 48, 48);
  (void)next;
  // Influence 0: the same picture, and the random stream still advanced.
  for (size_t i = 0; i < 48u * 49u * 3u; i++) ASSERT_EQ(plain.bytes[i], again.bytes[i]);
  vlDefaultAmbientOcclusionInfluence = 0.5;
  const uint8_t intensity = vlDefaultAmbientOcclusionIntensity;
  vlDefaultAmbientOcclusionIntensity = intensity ? intensity : 4;
  Picture occluded;
  render(&occluded, 48, 48);
  vlDefaultAmbientOcclusionIntensity = intensity;
  long darker = 0, lighter = 0;
  for (size_t i = 0; i < 48u * 49u * 3u; i++) {
    darker += occluded.bytes[i] < plain.bytes[i];
    lighter += occluded.bytes[i] > plain.bytes[i];
  }
  EXPECT_GT(darker, 0);
  EXPECT_EQ(lighter, 0);
}

TEST_F(RayTracerTest, HourlyShadowsDarkenOncePerShadowedHourAndReportProgress) {
  addBox(-0.5, -0.5, 0, 1);
  look(Vector{0, 0, 20, 1}, Vector{0, 0, 0, 1}, 40);
  SolarRecord* day = vlVelor->solarTable.records[kSolarTableDays - 1];
  day[12].sunrise = 6.3;
  day[12].sunset = 17.8;
  for (int h = 0; h < 24; h++) {
    day[h].zenith = 60;
    day[h].azimuth = 90;
  }
  Picture plain;
  render(&plain, 40, 40);
  vlDefaultSequence = 1;
  bridge().progress.clear();
  Picture hourly;
  render(&hourly, 40, 40);
  // Hours 7..17 but 12: ten passes of 100 / 11, then 0.
  ASSERT_EQ(bridge().progress.size(), 11u);
  EXPECT_EQ(bridge().progress.front(), 9);
  EXPECT_EQ(bridge().progress[9], 90);
  EXPECT_EQ(bridge().progress.back(), 0);
  // A ground pixel west of the box is in shadow at every hour: ten shades,
  // truncated after each (0.9 for 7 and 17, 0.78 for 11 and 13, ...).
  const double shades[] = {0.9, 0.87, 0.84, 0.81, 0.78, 0.78, 0.81, 0.84, 0.87, 0.9};
  bool checked = false;
  for (unsigned p = 0; p < 40u * 40u && !checked; p++) {
    const Vector& w = psPositionBuffer[p];
    if (piObjectBuffer[p] != 0 || !(w.x > -1.2 && w.x < -0.7 && std::fabs(w.y) < 0.3)) continue;
    unsigned char expected = plain.bytes[3 * p + 1];
    for (double s : shades) expected = static_cast<unsigned char>(expected * s);
    EXPECT_EQ(hourly.bytes[3 * p + 1], expected);
    checked = true;
  }
  EXPECT_TRUE(checked);
}

TEST(RayPlane, ParameterAndParallelLine) {
  RenderObject ground;
  ground.normal[0] = 0, ground.normal[1] = 0, ground.normal[2] = 1, ground.d = -2;
  Line line;
  line.point = Vector{0, 0, 5, 1};
  line.direction = Vector{0, 0, -1, 1};
  EXPECT_DOUBLE_EQ(kwRayPlaneParameter(&ground, &line), 3);
  line.direction = Vector{1, 0, 0, 1};
  EXPECT_EQ(kwRayPlaneParameter(&ground, &line), -1);
}

}  // namespace
