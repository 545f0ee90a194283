// What the 3-D view draws, as data: the camera matrix, the projection, the
// ground grid and the heliodon; the snap marker and rubber band bookkeeping;
// the display settings and the Demo animation step.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "app/shell/display_toggles.h"
#include "app/shell/refresh.h"
#include "engineering/solar.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/settings.h"
#include "views/scene/model_scene.h"
#include "views/scene/overlays.h"

namespace {

Vector transformed(Vector p, const Matrix &m) {
  kwTransformVector(&p, &m);
  return p;
}

void expectNear(const Vector &a, double x, double y, double z, double tolerance = 1e-9) {
  EXPECT_NEAR(a.x, x, tolerance);
  EXPECT_NEAR(a.y, y, tolerance);
  EXPECT_NEAR(a.z, z, tolerance);
}

Camera placedCamera(Vector viewer, Vector target) {
  Camera c;
  EXPECT_EQ(vlPlaceCamera(&c, &viewer, &target), 1);
  c.fieldOfView = M_PI / 3;
  return c;
}

TEST(ModelCamera, EyeAtOriginLookingDownMinusZWithUpUpward) {
  // Eye coordinates of OpenGL: the eye at the origin, looking along -z, +y up.
  const struct {
    Vector viewer, target;
  } cases[] = {
      {{5, 0, 2, 1}, {0, 0, 1, 1}},
      {{-3, 4, 10, 1}, {1, 1, 0, 1}},
      {{0, -8, 0.5, 1}, {0, 0, 0.5, 1}},
  };
  for (const auto &c : cases) {
    const Camera camera = placedCamera(c.viewer, c.target);
    Matrix m;
    kvModelCameraMatrix(&m, camera, 1, 0, 0);
    expectNear(transformed(c.viewer, m), 0, 0, 0, 1e-9);
    expectNear(transformed(c.target, m), 0, 0, -camera.distance, 1e-9);
    // A point above the target appears above the view's centre.
    Vector above = c.target;
    above.z += 1;
    EXPECT_GT(transformed(above, m).y, 0.1);
    // Zoom moves the eye away along the line of sight.
    kvModelCameraMatrix(&m, camera, 2, 0, 0);
    expectNear(transformed(c.target, m), 0, 0, -2 * camera.distance, 1e-9);
  }
}

TEST(ModelCamera, RotationTurnsAboutTheTarget) {
  const Camera camera = placedCamera({5, 0, 1, 1}, {0, 0, 1, 1});
  Matrix m;
  // A quarter turn about the vertical: the target stays put in the view, the
  // viewer's side of the model now faces sideways.
  kvModelCameraMatrix(&m, camera, 1, 0, M_PI / 2);
  expectNear(transformed(camera.target, m), 0, 0, -5);
  const Vector viewer = transformed(camera.viewer, m);
  EXPECT_NEAR(std::fabs(viewer.x), 5, 1e-9);
  EXPECT_NEAR(viewer.z, -5, 1e-9);
}

TEST(ModelProjection, Parameters) {
  kvModelProjection p = kvModelProjectionFor(300, 200, M_PI / 3, 10, 1, 1000, false);
  ASSERT_TRUE(p.valid);
  EXPECT_DOUBLE_EQ(p.aspect, 1.5);
  EXPECT_NEAR(p.fieldOfView, 60, 1e-9);
  EXPECT_NEAR(p.nearPlane, 1 / (1.5 * std::tan(M_PI / 6)), 1e-12);
  EXPECT_EQ(p.farPlane, 1000);
  p = kvModelProjectionFor(300, 200, M_PI / 3, 10, 0.5, 1000, true);
  EXPECT_TRUE(p.orthographic);
  EXPECT_DOUBLE_EQ(p.halfWidth, 5);
  EXPECT_DOUBLE_EQ(p.halfHeight, 5 / 1.5);
}

TEST(ModelProjection, DegenerateViewsAndAngles) {
  // A pane of no height or width is not painted.
  EXPECT_FALSE(kvModelProjectionFor(300, 0, 1, 10, 1, 1000, false).valid);
  EXPECT_FALSE(kvModelProjectionFor(0, 200, 1, 10, 1, 1000, false).valid);
  EXPECT_FALSE(kvModelProjectionFor(-5, 200, 1, 10, 1, 1000, false).valid);
  // An angle of 0, NaN or a half turn is held within bounds: finite planes.
  for (double angle : {0.0, -1.0, double(NAN), M_PI, 10.0}) {
    const kvModelProjection p = kvModelProjectionFor(300, 200, angle, 10, 1, 1000, false);
    ASSERT_TRUE(p.valid);
    EXPECT_TRUE(std::isfinite(p.nearPlane) && p.nearPlane > 0) << angle;
    EXPECT_GT(p.farPlane, p.nearPlane) << angle;
    EXPECT_GT(p.fieldOfView, 0) << angle;
    EXPECT_LT(p.fieldOfView, 180) << angle;
  }
  // A far plane not beyond the near one would make an empty frustum.
  const kvModelProjection p = kvModelProjectionFor(300, 200, 1, 10, 1, 0, false);
  EXPECT_GT(p.farPlane, p.nearPlane);
}

TEST(DragTurn, QuarterOfTheViewIsOneRadian) {
  double tx = 0, ty = 0;
  ASSERT_TRUE(kvDragTurn(200, 100, 100, 100, 400, 300, &tx, &ty));
  EXPECT_DOUBLE_EQ(ty, 1);  // leftward by a quarter of the width
  EXPECT_DOUBLE_EQ(tx, 0);
  ASSERT_TRUE(kvDragTurn(0, 0, 0, -75, 400, 300, &tx, &ty));
  EXPECT_DOUBLE_EQ(tx, 1);  // upward by a quarter of the height
  ASSERT_TRUE(kvDragTurn(0, 0, 1, 1, 7, 7, &tx, &ty));  // quarter 1 by integer division
  EXPECT_DOUBLE_EQ(ty, -1);
  // Under 4 pixels the quarter is 0: no turn at all, nothing infinite.
  for (auto [w, h] : {std::pair{3, 300}, {400, 3}, {0, 0}, {-5, 10}}) {
    tx = ty = 7;
    EXPECT_FALSE(kvDragTurn(0, 0, 1, 1, w, h, &tx, &ty)) << w << "x" << h;
    EXPECT_EQ(tx, 7);
    EXPECT_EQ(ty, 7);
  }
}

TEST(GroundGrid, ElevenLinesEachWay) {
  const struct {
    double gx, gy;
  } cases[] = {{1, 1}, {2, 0.5}, {0.1, 0.1}, {0.3, 7}};
  for (const auto &c : cases) {
    const std::vector<Vector> lines = kvGroundGridLines(c.gx, c.gy);
    ASSERT_EQ(lines.size(), 44u) << c.gx;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Vector &p : lines) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      EXPECT_EQ(p.z, 0);
    }
    EXPECT_NEAR(minX, -5 * c.gx, 1e-12);
    EXPECT_NEAR(maxX, 5 * c.gx, 1e-12);
    EXPECT_NEAR(minY, -5 * c.gy, 1e-12);
    EXPECT_NEAR(maxY, 5 * c.gy, 1e-12);
    // The last vertical line lies on the far edge (no line lost to rounding).
    EXPECT_NEAR(lines[42].x, 5 * c.gx, 1e-12);
  }
}

TEST(GroundGrid, NoGridForStepsThatAreNotPositive) {
  for (double bad : {0.0, -1.0, double(NAN), double(INFINITY), -double(INFINITY)}) {
    EXPECT_TRUE(kvGroundGridLines(bad, 1).empty()) << bad;
    EXPECT_TRUE(kvGroundGridLines(1, bad).empty()) << bad;
  }
}

TEST(Heliodon, DomePoints) {
  expectNear(kvHeliodonPoint(2, 0, 123), 0, 0, 2, 1e-12);  // the zenith above the centre
  expectNear(kvHeliodonPoint(2, 90, 90), 2, 0, 0, 1e-12);  // east on the horizon
  expectNear(kvHeliodonPoint(2, 90, 0), 0, 2, 0, 1e-12);   // north is +y
  expectNear(kvHeliodonPoint(2, 45, 180), 0, -1, 2 * std::cos(M_PI / 4), 1e-12);
}

TEST(Heliodon, CompassPathsAndStar) {
  static SolarTable table;  // large: not on the stack
  for (int j = 0; j < 12; j++) {
    table.records[j][12].sunrise = 6.5;
    table.records[j][12].sunset = 17.2;
    for (SolarRecord &r : table.records[j]) r.zenith = 60, r.azimuth = 180;
  }
  table.records[3][12].sunrise = kSolarNoRiseSet;  // polar day or night: no rise, no set
  table.records[3][12].sunset = kSolarNoRiseSet;
  table.records[4][12].sunset = NAN;
  SolarRecord sun;
  sun.zenith = 0, sun.azimuth = 0;
  const kvHeliodon h = kvHeliodonLines(1, table, &sun);
  // 73 angles: one tick each and, after the first, two circle segments.
  EXPECT_EQ(h.compass.size(), 2u * 73 + 4u * 72);
  ASSERT_EQ(h.paths.size(), 12u);
  EXPECT_EQ(h.paths[0].size(), 1u + 11u + 1u);  // sunrise, hours 7..17, sunset
  EXPECT_EQ(h.paths[3].size(), 0u);
  EXPECT_EQ(h.paths[4].size(), 1u);  // the sunrise only
  const double r0 = 5 - 5.0 / 40;
  for (const Vector &p : h.paths[0]) expectNear(p, 0, -r0 * 60 / 90, r0 * 0.5, 1e-9);
  // Seven segments about the sun at the dome's top, half-size 0.2.
  ASSERT_EQ(h.star.size(), 14u);
  for (size_t i = 0; i < h.star.size(); i += 2) {
    const Vector &a = h.star[i], &b = h.star[i + 1];
    expectNear(Vector{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, 1}, 0, 0, r0, 1e-12);
  }
  EXPECT_TRUE(kvHeliodonLines(1, table, nullptr).star.empty());
  for (double bad : {0.0, -2.0, double(NAN)}) {
    const kvHeliodon none = kvHeliodonLines(bad, table, &sun);
    EXPECT_TRUE(none.compass.empty() && none.paths.empty() && none.star.empty()) << bad;
  }
}

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vlCreateDocument(0), 1);
    kvClearOverlays();
    vlVelor->viewKind = 1;
  }
  void TearDown() override {
    kvClearOverlays();
    vlDestroyDocument();
  }
  const Vector a{1, 2, 0, 1}, b{3, 4, 0, 1};
};

TEST_F(Overlays, MarkerBookkeeping) {
  Document *d = vlVelor;
  EXPECT_EQ(d->markerKind, 4);  // a reset document shows no marker
  // An erase right after the reset draws nothing.
  EXPECT_FALSE(kvToggleSnapMarker(d->markerPoint, 4));
  EXPECT_TRUE(kvOverlayShapes(1).empty());
  // Draw, then move: erase at the remembered point, draw at the new one.
  EXPECT_TRUE(kvToggleSnapMarker(a, 0));
  EXPECT_EQ(d->markerKind, 0);
  ASSERT_EQ(kvOverlayShapes(1).size(), 1u);
  EXPECT_TRUE(kvToggleSnapMarker(d->markerPoint, 4));
  EXPECT_EQ(d->markerKind, 4);
  EXPECT_EQ(d->markerPoint.x, a.x);
  EXPECT_TRUE(kvOverlayShapes(1).empty());
  // A second erase draws nothing and leaves kind 4.
  EXPECT_FALSE(kvToggleSnapMarker(d->markerPoint, 4));
  EXPECT_EQ(d->markerKind, 4);
  // Kind 5 twice at one point without an erase: the second removes the
  // first, while the state says shown.
  kvToggleSnapMarker(b, 5);
  kvToggleSnapMarker(b, 5);
  EXPECT_TRUE(kvOverlayShapes(1).empty());
  EXPECT_EQ(d->markerKind, 5);
}

TEST_F(Overlays, ViewKindsDecideTheWindow) {
  Document *d = vlVelor;
  kvToggleSnapMarker(a, 1);
  // An erase after the view kind changed draws in the other view and still
  // records kind 4.
  d->viewKind = 2;
  kvToggleSnapMarker(d->markerPoint, 4);
  EXPECT_EQ(kvOverlayShapes(1).size(), 1u);
  EXPECT_EQ(kvOverlayShapes(2).size(), 1u);
  EXPECT_EQ(d->markerKind, 4);
  // Outside the four view kinds nothing is drawn nor remembered.
  for (int kind : {4, 8, 0x20, 0}) {
    d->viewKind = kind;
    d->markerKind = 2;
    EXPECT_FALSE(kvToggleSnapMarker(b, 0));
    EXPECT_FALSE(kvToggleRubberBand(a, b));
    EXPECT_EQ(d->markerKind, 2);
    EXPECT_EQ(d->markerPoint.x, a.x);
  }
}

TEST_F(Overlays, RubberBandDrawnAgainIsRemoved) {
  EXPECT_TRUE(kvToggleRubberBand(a, b));
  ASSERT_EQ(kvOverlayShapes(1).size(), 1u);
  EXPECT_EQ(kvOverlayShapes(1)[0].kind, -1);
  EXPECT_TRUE(kvToggleRubberBand(a, {5, 5, 0, 1}));  // a moved band: both until the old is drawn again
  EXPECT_EQ(kvOverlayShapes(1).size(), 2u);
  kvToggleRubberBand(a, b);
  ASSERT_EQ(kvOverlayShapes(1).size(), 1u);
  EXPECT_EQ(kvOverlayShapes(1)[0].second.x, 5);
  // A caller that never erases cannot grow the state without end.
  for (int i = 0; i < 1000; i++) kvToggleRubberBand(a, {double(i), 1, 0, 1});
  EXPECT_LE(kvOverlayShapes(1).size(), 64u);
}

TEST(OverlayStrokes, MarkerShapesAndTruncation) {
  kvMarkerStrokes s = kvMarkerStrokesFor(5, 10, 20);
  ASSERT_EQ(s.lineCount, 2);
  EXPECT_EQ(std::vector<int>(s.lines[0], s.lines[0] + 4), (std::vector<int>{5, 20, 16, 20}));
  EXPECT_EQ(std::vector<int>(s.lines[1], s.lines[1] + 4), (std::vector<int>{10, 25, 10, 14}));
  s = kvMarkerStrokesFor(0, 0, 0);
  EXPECT_EQ(s.lineCount, 2);
  EXPECT_TRUE(s.circle);
  EXPECT_TRUE(kvMarkerStrokesFor(1, 0, 0).square);
  EXPECT_TRUE(kvMarkerStrokesFor(2, 0, 0).circle);
  s = kvMarkerStrokesFor(4, 0, 0);
  EXPECT_FALSE(s.lineCount || s.circle || s.square);
  EXPECT_EQ(kvWindowCoordinate(10.9), 10);
  EXPECT_EQ(kvWindowCoordinate(-0.7), 0);
  EXPECT_EQ(kvWindowCoordinate(NAN), 0);
  EXPECT_EQ(kvWindowCoordinate(1e300), 2147483647);
}

TEST(DisplaySettings, EveryToggleHasItsSetting) {
  const struct {
    int id;
    int *setting;
  } table[] = {{1040, &vlDefaultGrid},        {1041, &vlDefaultHeliodon},   {1042, &vlDefaultOrthographic},
               {1043, &vlDefaultWalk},        {1044, &vlDefaultRadiation},  {1045, &iThermalDisplay},
               {1046, &vlDefaultSequence},    {1048, &vlDefaultGeoreference}, {1049, &vlDefaultInspection},
               {1050, &vlDefaultDistribution}, {1081, &iRayTraceDisplay},   {1082, &iAnimation},
               {1091, &iFlowSimulation},      {1092, &vlDefaultTimer}};
  for (const auto &t : table) EXPECT_EQ(kvDisplaySetting(t.id), t.setting) << t.id;
  for (int id : {1047, 1039, 1051, 0, 1031}) EXPECT_EQ(kvDisplaySetting(id), nullptr) << id;
}

class DemoStep : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(vlCreateDocument(0), 1); }
  void TearDown() override { vlDestroyDocument(); }
  void addTask(double start, double end) {
    Task *t = vlNewTask();
    ASSERT_NE(t, nullptr);
    t->start.x = start;
    t->end.x = end;
    ASSERT_TRUE(mmAppendItem(vlVelor->tasks, t));
  }
};

TEST_F(DemoStep, StepsThroughTheTaskDates) {
  // The new document's own tasks lie inside the span added here.
  for (ListNode *n = vlVelor->tasks->first; n; n = n->next)
    static_cast<Task *>(n->item)->start.x = 5, static_cast<Task *>(n->item)->end.x = 6;
  addTask(3, 7);
  addTask(5, 10);
  const struct {
    double before, after;
  } cases[] = {{10, 3}, {0, 3}, {3, 4}, {8.5, 9.5}, {9, 10}, {NAN, 3}, {-1e300, 3}};
  for (const auto &c : cases) {
    double count = c.before;
    EXPECT_TRUE(kvDemoStep(&count));
    EXPECT_EQ(count, c.after) << c.before;
  }
}

TEST_F(DemoStep, NothingWithoutTasks) {
  List *kept = vlVelor->tasks;
  vlVelor->tasks = mmNewList(nullptr, nullptr);
  double count = 5;
  EXPECT_FALSE(kvDemoStep(&count));
  EXPECT_EQ(count, 5);  // not the largest double
  mmFreeList(vlVelor->tasks);
  vlVelor->tasks = kept;
}

}  // namespace
