// Cameras, lights, elevations and users: the derived viewing frame with its
// degenerate cases, the section direction and matrix, copies, membership and
// the user's starting floor, elevation and camera.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/list.h"
#include "geometry/matrix.h"
#include "model/camera.h"
#include "model/elevation.h"
#include "model/light.h"
#include "model/user.h"
#include "tests/model/element_fixture.h"

namespace {

using CameraTest = ElementTest;

// Places cameras and elevations at points with known geometry and compares what is derived from
// them: direction, distance, angles, side, up and matrix. A camera's viewer and target are the
// input and the rest of the frame follows from them, so vlPlaceCamera is the way to move one, and
// copying derives the frame afresh. The rows of a table each get a new record, and
// expectSoundFrame adds the rules that hold for a placed camera whatever its position. The later
// tests cover linking to the lists of vlVelor, from which a new user takes its starting ids.
void expectVector(const Vector &v, double x, double y, double z, double tolerance = 1e-12) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// The frame that every placed camera must have: side horizontal and at
// right angles to the line of sight, up at right angles to both, both of
// unit length (never vanishing, also for level and vertical lines of sight).
void expectSoundFrame(const Camera *camera) {
  // The direction runs from the target to the viewer, against the line of sight, and has unit
  // length. The right angles below hold for either sense, so they do not reveal a flipped sign.
  EXPECT_NEAR(kwVectorLength(&camera->direction), 1, 1e-12);
  EXPECT_NEAR(camera->side.z, 0, 1e-12);
  EXPECT_NEAR(kwDotVectors(&camera->side, &camera->direction), 0, 1e-12);
  EXPECT_NEAR(kwDotVectors(&camera->up, &camera->direction), 0, 1e-12);
  EXPECT_NEAR(kwDotVectors(&camera->up, &camera->side), 0, 1e-12);
  EXPECT_NEAR(kwVectorLength(&camera->side), 1, 1e-12);
  EXPECT_NEAR(kwVectorLength(&camera->up), 1, 1e-12);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) EXPECT_TRUE(std::isfinite(camera->matrix.m[r][c]));
}

// Viewer minus target is (5, 0, 1), of length sqrt(25 + 1). The zenith is the angle from the +z
// axis, acos(1 / sqrt(26)) or about 1.37 radians, and the azimuth is 0 because the viewer lies
// along +x from the target.
TEST_F(CameraTest, NewCameraIsPlacedAtItsDefaults) {
  Camera *camera = own(vlNewCamera(), vlFreeCamera);
  double root26 = std::sqrt(26.0);
  expectVector(camera->viewer, 5, 0, 2);
  expectVector(camera->target, 0, 0, 1);
  expectVector(camera->direction, 5 / root26, 0, 1 / root26);
  EXPECT_NEAR(camera->distance, root26, 1e-12);
  EXPECT_NEAR(camera->azimuth, 0, 1e-12);
  EXPECT_NEAR(camera->zenith, std::acos(1 / root26), 1e-12);
  EXPECT_NEAR(camera->fieldOfView, kwPi / 3, 1e-12);
  // side = (0, 0, 1) x (1, 0, 0); up = side x direction.
  expectVector(camera->side, 0, 1, 0);
  expectVector(camera->up, 1 / root26, 0, -5 / root26);
  Matrix expected;
  // The expected matrix is built from distance, azimuth and zenith alone, so the camera's matrix
  // must agree with these three fields.
  kwViewMatrix(&expected, root26, 0, std::acos(1 / root26));
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) EXPECT_NEAR(camera->matrix.m[r][c], expected.m[r][c], 1e-12);
  expectSoundFrame(camera);
}

TEST_F(CameraTest, PlacingCases) {
  // Azimuth and zenith describe where the viewer stands as seen from the target. For (0, -4, 3)
  // the plan direction is -y, hence -pi/2, and the height is 3 of a distance of 5, hence
  // acos(0.6). A viewer below the target has a zenith beyond pi/2.
  struct Case {
    const char *name;
    double previousAzimuth;
    Vector viewer, target;
    double azimuth, zenith;
  } cases[] = {
      {"from the north-east", 0, {3, 3, 1, 1}, {0, 0, 1, 1}, kwPi / 4, kwPi / 2},
      {"from the south, above", 0, {0, -4, 3, 1}, {0, 0, 0, 1}, -kwPi / 2, std::acos(0.6)},
      {"from below, looking up", 0, {-4, 0, -3, 1}, {0, 0, 0, 1}, kwPi, std::acos(-0.6)},
      // A vertical line of sight has no horizontal direction of its own: the
      // camera keeps its heading instead of getting zero side and up vectors.
      {"straight down, heading +x", 0, {2, 1, 10, 1}, {2, 1, 0, 1}, 0, 0},
      {"straight down, heading +y", kwPi / 2, {0, 0, 5, 1}, {0, 0, 0, 1}, kwPi / 2, 0},
      {"straight up, heading -x", kwPi, {0, 0, -5, 1}, {0, 0, 0, 1}, kwPi, kwPi},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Camera *camera = own(vlNewCamera(), vlFreeCamera);
    // The old azimuth matters only for the vertical rows, where it is the heading to keep. In the
    // other rows the points determine the azimuth and the 0 set here is replaced.
    camera->azimuth = c.previousAzimuth;
    EXPECT_EQ(vlPlaceCamera(camera, &c.viewer, &c.target), 1);
    EXPECT_NEAR(camera->azimuth, c.azimuth, 1e-12);
    EXPECT_NEAR(camera->zenith, c.zenith, 1e-12);
    EXPECT_NEAR(camera->distance, kwDistance(&c.viewer, &c.target), 1e-12);
    expectSoundFrame(camera);
  }
}

// The table above checks the angles and the right angles of the frame, which a reversed side and
// up would also pass. This test fixes their signs for a heading of +y.
TEST_F(CameraTest, StraightDownKeepsTheHeadingInItsFrame) {
  Camera *camera = own(vlNewCamera(), vlFreeCamera);
  camera->azimuth = kwPi / 2;
  Vector viewer{0, 0, 5, 1}, target{0, 0, 0, 1};
  ASSERT_EQ(vlPlaceCamera(camera, &viewer, &target), 1);
  // direction (0, 0, 1), horizontal (0, 1, 0): side (-1, 0, 0), up (0, 1, 0).
  expectVector(camera->side, -1, 0, 0);
  expectVector(camera->up, 0, 1, 0);
}

// A refused placing returns 0 and leaves the camera as it was, so a caller can go on using the old
// view. The second row differs by 1e-12 in z: the two doubles are not equal, yet they count as
// coinciding, since dividing by so small a distance would give a meaningless direction.
TEST_F(CameraTest, CoincidingOrNonFinitePointsAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *name;
    Vector viewer, target;
  } cases[] = {
      {"viewer on the target", {1, 2, 3, 1}, {1, 2, 3, 1}},
      {"closer than the tolerance", {1, 2, 3, 1}, {1, 2, 3 + 1e-12, 1}},
      {"not a number", {nan, 0, 0, 1}, {0, 0, 0, 1}},
      {"infinite", {0, 0, 0, 1}, {0, HUGE_VAL, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Camera *camera = own(vlNewCamera(), vlFreeCamera);
    // A plain structure copy serves as the snapshot; only its numbers are read. The tolerance of 0
    // below demands that the fields are untouched, not merely recomputed to nearly the same
    // values.
    Camera before = *camera;
    EXPECT_EQ(vlPlaceCamera(camera, &c.viewer, &c.target), 0);
    expectVector(camera->viewer, before.viewer.x, before.viewer.y, before.viewer.z, 0);
    expectVector(camera->target, before.target.x, before.target.y, before.target.z, 0);
    expectVector(camera->side, before.side.x, before.side.y, before.side.z, 0);
    expectVector(camera->up, before.up.x, before.up.y, before.up.z, 0);
    EXPECT_EQ(camera->distance, before.distance);
    EXPECT_EQ(camera->azimuth, before.azimuth);
    EXPECT_EQ(camera->zenith, before.zenith);
  }
}

// Viewer minus target is (9, 9, 3), which gives the distance sqrt(171), about 13.08, and the
// azimuth pi/4. The copy must show these values and not the 99 and the zero side vector put into
// the source.
TEST_F(CameraTest, CopyRecomputesTheDerivedFields) {
  Group *group = newGroup("cameras", {"name"});
  Camera *source = own(vlNewCamera(), vlFreeCamera);
  source->group = group;
  Vector viewer{10, 10, 4, 1}, target{1, 1, 1, 1};
  vlPlaceCamera(source, &viewer, &target);
  // The field of view does not follow from the two points, so the copy has to take it over from
  // the source; otherwise it would fall back to the default pi/3.
  source->fieldOfView = 0.5;
  // Derived fields that no longer match the points (a hand-edited record).
  source->distance = 99;
  source->side = Vector{};
  source->matrix.m[3][3] = 7;
  Camera *copy = own(vlCopyCamera(source), vlFreeCamera);
  EXPECT_GE(copy->id, 0);
  EXPECT_EQ(copy->group, group);
  expectVector(copy->viewer, 10, 10, 4);
  expectVector(copy->target, 1, 1, 1);
  EXPECT_NEAR(copy->distance, std::sqrt(81 + 81 + 9.0), 1e-12);
  EXPECT_NEAR(copy->azimuth, kwPi / 4, 1e-12);
  EXPECT_NEAR(copy->matrix.m[3][3], 1, 1e-12);
  EXPECT_EQ(copy->fieldOfView, 0.5);
  expectSoundFrame(copy);
  // The copy knows its group but is in neither list until vlLinkCamera is called.
  EXPECT_EQ(mmIndexOf(vlVelor->cameras, copy), -1);
  EXPECT_EQ(mmIndexOf(group->records, copy), -1);
}

TEST_F(CameraTest, ElevationDirectionAndMatrix) {
  // The view looks to the left of the line from start to end, along (-dy, dx) / length, so
  // swapping the ends turns it round. From (2, 0) to (2, 5) this gives (-5, 0) / 5 = (-1, 0).
  struct Case {
    const char *name;
    Vector start, end;
    double dx, dy;
  } cases[] = {
      {"default looks towards +y", {0, -1, 0, 1}, {10, -1, 0, 1}, 0, 1},
      {"reversed looks towards -y", {10, -1, 0, 1}, {0, -1, 0, 1}, 0, -1},
      {"northwards looks towards -x", {2, 0, 0, 1}, {2, 5, 0, 1}, -1, 0},
      {"diagonal", {1, 1, 0, 1}, {4, 4, 0, 1}, -std::sqrt(0.5), std::sqrt(0.5)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Elevation *elevation = own(vlNewElevation(), vlFreeElevation);
    elevation->start = c.start;
    elevation->end = c.end;
    Vector direction;
    EXPECT_EQ(vlElevationDirection(&direction, elevation), 1);
    expectVector(direction, c.dx, c.dy, 0);
    // The section line runs along +x from the origin; the view looks along +y.
    Matrix m;
    vlElevationMatrix(&m, elevation);
    // kwTransformVector overwrites its argument, so the points are copied first. Start must land
    // on the origin, end at its distance along +x (sqrt(18) for the diagonal), and the point one
    // unit ahead at (0, 1, 0), which rules out a mirrored or scaled matrix.
    Vector start = c.start, end = c.end;
    Vector ahead{c.start.x + c.dx, c.start.y + c.dy, 0, 1};
    kwTransformVector(&start, &m);
    kwTransformVector(&end, &m);
    kwTransformVector(&ahead, &m);
    expectVector(start, 0, 0, 0);
    expectVector(end, kwDistance(&c.start, &c.end), 0, 0);
    expectVector(ahead, 0, 1, 0);
  }
}

TEST_F(CameraTest, DegenerateElevationHasNoDirection) {
  Elevation *elevation = own(vlNewElevation(), vlFreeElevation);
  elevation->start = elevation->end = Vector{3, 4, 0, 1};
  // Filled with ones so that the zeros expected afterwards must have been written by the call. A
  // caller can rely on a zero vector together with the return value 0.
  Vector direction{1, 1, 1, 1};
  EXPECT_EQ(vlElevationDirection(&direction, elevation), 0);
  expectVector(direction, 0, 0, 0);
  Matrix m;
  // Even without a direction the matrix must be usable and still move the start point (3, 4) to
  // the origin.
  vlElevationMatrix(&m, elevation);
  Vector p{3, 4, 0, 1};
  kwTransformVector(&p, &m);
  expectVector(p, 0, 0, 0);
}

TEST_F(CameraTest, LightAndElevationDefaultsAndCopies) {
  Light *light = own(vlNewLight(), vlFreeLight);
  expectVector(light->position, 0, 0, 3);
  EXPECT_EQ(light->colour, 8);
  light->position = {1, 2, 4, 1};
  light->colour = 20;
  Light *lightCopy = own(vlCopyLight(light), vlFreeLight);
  expectVector(lightCopy->position, 1, 2, 4);
  EXPECT_EQ(lightCopy->colour, 20);
  EXPECT_GE(lightCopy->id, 0);

  Elevation *elevation = own(vlNewElevation(), vlFreeElevation);
  expectVector(elevation->start, 0, -1, 0);
  expectVector(elevation->end, 10, -1, 0);
  // Only the end is changed, so the copy is checked with one default point and one edited point.
  elevation->end = {7, 7, 0, 1};
  Elevation *elevationCopy = own(vlCopyElevation(elevation), vlFreeElevation);
  expectVector(elevationCopy->start, 0, -1, 0);
  expectVector(elevationCopy->end, 7, 7, 0);
  EXPECT_GE(elevationCopy->id, 0);
  expectSound();
}

TEST_F(CameraTest, NewAndCopyUnderFailingAllocations) {
  Camera *camera = own(vlNewCamera(), vlFreeCamera);
  Light *light = own(vlNewLight(), vlFreeLight);
  Elevation *elevation = own(vlNewElevation(), vlFreeElevation);
  expectSurvivesFailingAllocations("new camera", [] { return vlNewCamera(); }, vlFreeCamera);
  expectSurvivesFailingAllocations("copy camera", [=] { return vlCopyCamera(camera); }, vlFreeCamera);
  expectSurvivesFailingAllocations("new light", [] { return vlNewLight(); }, vlFreeLight);
  expectSurvivesFailingAllocations("copy light", [=] { return vlCopyLight(light); }, vlFreeLight);
  expectSurvivesFailingAllocations("new elevation", [] { return vlNewElevation(); }, vlFreeElevation);
  expectSurvivesFailingAllocations(
      "copy elevation", [=] { return vlCopyElevation(elevation); }, vlFreeElevation);
  // A user is only ever constructed here, so unlike the other three types it has no copying case.
  expectSurvivesFailingAllocations("new user", [] { return vlNewUser(); }, vlFreeUser);
}

TEST_F(CameraTest, LinkJoinsDocumentListAndGroup) {
  Group *group = newGroup("views", {"name"});
  Camera *camera = own(vlCopyCamera(own(vlNewCamera(), vlFreeCamera)), vlFreeCamera);
  Light *light = own(vlCopyLight(own(vlNewLight(), vlFreeLight)), vlFreeLight);
  Elevation *elevation =
      own(vlCopyElevation(own(vlNewElevation(), vlFreeElevation)), vlFreeElevation);
  // The group has to be set before linking, as Link takes the list to join from this pointer. The
  // lists of vlVelor need no pointer in the record.
  camera->group = light->group = elevation->group = group;
  expectMembership(
      camera, [=] { vlLinkCamera(camera); }, [=] { vlUnlinkCamera(camera); },
      {vlVelor->cameras, group->records});
  expectMembership(
      light, [=] { vlLinkLight(light); }, [=] { vlUnlinkLight(light); },
      {vlVelor->lights, group->records});
  expectMembership(
      elevation, [=] { vlLinkElevation(elevation); }, [=] { vlUnlinkElevation(elevation); },
      {vlVelor->elevations, group->records});
}

TEST_F(CameraTest, NewUserStandsOnTheFirstFloorElevationAndCamera) {
  // Made while there is no floor and no linked elevation or camera, so each id falls back to -1.
  User *lost = own(vlNewUser(), vlFreeUser);
  EXPECT_STREQ(lost->name, "-");
  EXPECT_EQ(lost->floorId, -1);
  EXPECT_EQ(lost->elevationId, -1);
  EXPECT_EQ(lost->cameraId, -1);

  Floor *floor = newFloor();
  // A second floor, so that the test can tell the first floor from the last one.
  newFloor(3);
  Elevation *elevation = own(vlCopyElevation(own(vlNewElevation(), vlFreeElevation)), vlFreeElevation);
  Camera *camera = own(vlCopyCamera(own(vlNewCamera(), vlFreeCamera)), vlFreeCamera);
  // The copies are in no list yet, and a new user looks for its elevation and camera at
  // construction. Both must therefore be linked before vlNewUser is called.
  vlLinkElevation(elevation);
  vlLinkCamera(camera);
  User *user = own(vlNewUser(), vlFreeUser);
  EXPECT_EQ(user->floorId, floor->id);
  EXPECT_EQ(user->elevationId, elevation->id);
  EXPECT_EQ(user->cameraId, camera->id);
  expectVector(user->origin, 0, 0, 0);
  EXPECT_EQ(user->origin.w, 1);
  EXPECT_EQ(user->state, 0);
  vlUnlinkElevation(elevation);
  vlUnlinkCamera(camera);
  expectSound();
}

}  // namespace
