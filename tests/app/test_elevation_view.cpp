// The elevation view in the running application: a wall across the section
// line shows as a grey cut with black edges, and the Simulation toggle runs
// the flow simulation over that cut, writing its files and pictures into the
// working directory, with the view's PNG export then being the pressure
// picture; a resize or a refresh runs it again, and during a run the window
// keeps answering: the gauge moves, a second click on the toggle stops it and
// the process falls back to idle, Escape ends it with its results.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/wall.h"
#include "panels/topics/settings_topics.h"
#include "tests/app/app_test.h"
#include "tests/support/scratch_directory.h"
#include "views/elevation_canvas.h"

using namespace apptest;

namespace {

kvElevationCanvas *elevation() { return desk()->GetElevationCanvas(); }

wxImage elevationImage() {
  wxImage *image = elevation()->Snapshot();
  if (!image) return wxImage();
  wxImage copy = *image;
  delete image;
  return copy;
}

bool isGrey(const wxImage &image, int x, int y) {
  const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
  return std::abs(r - 128) < 20 && std::abs(g - 128) < 20 && std::abs(b - 128) < 20;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The window pixel (from the top) of a model point under the elevation's
// view matrix and projection, as the canvas draws it.
wxPoint pixelOf(const Vector &p, wxSize size) {
  Vector q = p;
  kwTransformVector(&q, &vlVelor->viewTransforms[vlElevationTransform][0]);
  const double a = (double)size.y / size.x;
  return wxPoint((int)((q.x + 1) * size.x / 2), (int)((1 - q.y / a) * size.y / 2));
}

class ElevationView : public ::testing::Test {
 protected:
  void SetUp() override {
    desk()->ProcessCommand(1032);  // the Elevation view mode shows its pane
    ASSERT_TRUE(pumpUntil([] { return elevation()->IsShownOnScreen() && elevation()->GetClientSize().y > 50; }, 3000));
    Document *d = vlVelor;
    ASSERT_TRUE(d && d->currentElevation && d->currentFloor);
    // A wall square across the middle of the section line.
    const Vector s = d->currentElevation->start, e = d->currentElevation->end;
    Vector mid{(s.x + e.x) / 2, (s.y + e.y) / 2, 0, 1}, n;
    ASSERT_TRUE(vlElevationDirection(&n, d->currentElevation));
    Vector a{mid.x - 2 * n.x, mid.y - 2 * n.y, 0, 1}, b{mid.x + 2 * n.x, mid.y + 2 * n.y, 0, 1};
    wall = vlCopyWall(d->prototypes.wall);
    ASSERT_NE(wall, nullptr);
    vlPlaceWall(wall, &a, &b);
    ASSERT_EQ(vlLinkWall(wall), 1);
    kvRefreshViews(7, 2);
    pump(200);
    cut = mid;
    cut.z = 1;  // a metre up the wall
  }
  void TearDown() override {
    if (iFlowSimulation) desk()->ProcessCommand(1091);
    EXPECT_TRUE(pumpUntil([] { return !elevation()->FlowSimulationRunning(); }, 10000));
    if (wall) {
      vlUnlinkWall(wall);
      vlFreeWall(wall);
    }
    kvRefreshViews(7, 2);
    pump(100);
  }
  Wall *wall = nullptr;
  Vector cut;
};

TEST_F(ElevationView, AWallAcrossTheLineShowsItsCut) {
  const wxImage image = elevationImage();
  ASSERT_TRUE(image.IsOk());
  const wxSize size = elevation()->GetClientSize();
  ASSERT_EQ(image.GetWidth(), size.x);
  ASSERT_EQ(image.GetHeight(), size.y);
  const wxPoint p = pixelOf(cut, size);
  ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y) << p.x << "," << p.y;
  // The cut is the wall's thickness wide, on the wall's line (the wall lies
  // on one side of its drawn line): grey there, not elsewhere on the row.
  int grey = 0, near = 0;
  for (int x = 0; x < size.x; x++) {
    grey += isGrey(image, x, p.y);
    near += isGrey(image, x, p.y) && std::abs(x - p.x) <= 10;
  }
  EXPECT_GT(near, 0);
  EXPECT_EQ(grey, near);
  // Without the wall the row is free of grey.
  vlUnlinkWall(wall);
  vlFreeWall(wall);
  wall = nullptr;
  kvRefreshViews(7, 2);
  const wxImage without = elevationImage();
  int left = 0;
  for (int x = 0; x < size.x; x++) left += isGrey(without, x, p.y);
  EXPECT_EQ(left, 0);
}

// The current floor's marker at its level on the right edge: light grey with
// black upper-left and lower-right quarters. With the simulation on, the
// view shows the cut alone: no marker, no ruler.
TEST_F(ElevationView, LevelMarkersAndRulersGoWhileTheSimulationIsOn) {
  const int grid = vlDefaultGrid;
  vlDefaultGrid = 1;
  const wxSize size = elevation()->GetClientSize();
  const Vector level{0, 0, vlVelor->currentFloor->level, 1};
  const int cx = size.x - 12, cy = pixelOf(level, size).y;
  ASSERT_TRUE(cy > 10 && cy < size.y - 10) << cy;
  const wxImage image = elevationImage();
  auto dark = [](const wxImage &i, int x, int y) { return i.GetRed(x, y) < 60 && i.GetBlue(x, y) < 60; };
  EXPECT_TRUE(dark(image, cx - 3, cy - 3));
  EXPECT_TRUE(dark(image, cx + 3, cy + 3));
  EXPECT_NEAR(image.GetRed(cx + 3, cy - 3), 191, 12);
  EXPECT_NEAR(image.GetRed(cx - 3, cy + 3), 191, 12);
  // A grid line some rows above the level: grey across the view.
  int rulerRows = 0;
  for (int y = 0; y < size.y; y++) rulerRows += std::abs(image.GetRed(size.x / 2 - 150, y) - 191) < 12;
  EXPECT_GT(rulerRows, 3);

  iFlowSimulation = 1;  // switched without the command, and no refresh: nothing runs
  const wxImage simulated = elevationImage();
  iFlowSimulation = 0;
  vlDefaultGrid = grid;
  EXPECT_GT(simulated.GetRed(cx - 3, cy - 3), 245);
  EXPECT_GT(simulated.GetRed(cx + 3, cy - 3), 245);
  int greyRows = 0;
  for (int y = 0; y < size.y; y++) greyRows += std::abs(simulated.GetRed(size.x / 2 - 150, y) - 191) < 12;
  EXPECT_EQ(greyRows, 0);
}

// The wheel zooms the elevation through the zoom tool and gives back the
// tool in hand, the view kind and the drag vector.
TEST_F(ElevationView, TheWheelZoomsAndPutsTheDocumentBack) {
  Document *d = vlVelor;
  d->currentAction = 30;
  d->viewKind = 1;
  d->drag = Vector{1, 2, 3, 1};
  elevationImage();  // a paint leaves the view's matrices current for un-projection
  double scale = d->viewTransforms[vlElevationTransform][0].m[0][0];
  const wxSize size = elevation()->GetClientSize();
  for (int rotation : {-120, 120}) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(elevation());
    wheel.m_x = size.x / 2, wheel.m_y = size.y / 2;
    wheel.m_wheelRotation = rotation;
    wheel.m_wheelDelta = 120;
    elevation()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(d->currentAction, 30);
    EXPECT_EQ(d->viewKind, 1);
    EXPECT_EQ(d->drag.x, 1);
    EXPECT_EQ(d->drag.z, 3);
    const double now = d->viewTransforms[vlElevationTransform][0].m[0][0];
    EXPECT_NE(now, scale) << rotation;
    scale = now;
  }
  d->currentAction = 50;
}

// Runs each simulation test in a fresh working directory, where the runs
// write, with the simulation's Time set for it.
class FlowSimulation : public ElevationView {
 protected:
  void SetUp() override {
    ElevationView::SetUp();
    here = std::make_unique<ScratchWorkingDirectory>("/tmp/kv_flow_app_");
    ASSERT_TRUE(here->Ok());
    time = vlDefaultSimulationTime;
  }
  void TearDown() override {
    ElevationView::TearDown();  // the toggle off and the run ended: nothing more is written here
    vlDefaultSimulationTime = time;
    here.reset();
  }
  // The kept pressure picture, once a run at `size` has ended.
  static bool pictureAt(wxSize size) {
    const kvSimulationPicture &p = kvLastSimulationPicture();
    return !elevation()->FlowSimulationRunning() && p.width == size.x && p.height == size.y;
  }
  std::unique_ptr<ScratchWorkingDirectory> here;
  int32_t time = 0;
};

TEST_F(FlowSimulation, TheToggleRunsOverTheSectionAndAResizeOrARefreshRunsAgain) {
  vlDefaultSimulationTime = 1;  // 1000 steps
  const wxSize size = elevation()->GetClientSize();

  desk()->ProcessCommand(1091);
  EXPECT_EQ(iFlowSimulation, 1);
  ASSERT_TRUE(pumpUntil([] { return access("test2.png", F_OK) == 0; }, 120000));
  const std::string uvp = readFile("UVP.plt");
  std::ostringstream zone;
  zone << "I=" << size.x + 1 << ", J=" << size.y + 1 << "\n";
  EXPECT_NE(uvp.find(zone.str()), std::string::npos) << uvp.substr(0, 80);
  EXPECT_FALSE(readFile("Central_U.plt").empty());

  // The section picture holds the cut in black where the view shows it.
  wxLogNull quiet;
  wxImage section("test1.png", wxBITMAP_TYPE_PNG), pressure("test2.png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(section.IsOk());
  ASSERT_TRUE(pressure.IsOk());
  EXPECT_EQ(section.GetSize(), size);
  const wxPoint p = pixelOf(cut, size);
  int black = 0;
  for (int x = 0; x < size.x; x++) black += section.GetRed(x, p.y) < 64 && std::abs(x - p.x) <= 10;
  EXPECT_GT(black, 0);
  EXPECT_GT(section.GetRed(2, 2), 200);

  // While the toggle is on the export is the pressure picture of the run.
  const wxImage snapshot = elevationImage();
  ASSERT_TRUE(snapshot.IsOk());
  EXPECT_EQ(std::string((const char *)snapshot.GetData(), size.x * size.y * 3),
            std::string((const char *)pressure.GetData(), size.x * size.y * 3));

  // A resize runs it again: the export is then the new run's picture, of the new size.
  ASSERT_TRUE(pumpUntil([] { return !elevation()->FlowSimulationRunning(); }, 10000));
  ASSERT_EQ(unlink("test2.png"), 0);
  elevation()->SetSize(size.x - 40, size.y - 30);
  const wxSize smaller = elevation()->GetClientSize();
  ASSERT_NE(smaller, size);
  ASSERT_TRUE(pumpUntil([&] { return pictureAt(smaller); }, 120000));
  const wxImage resized = elevationImage();
  wxImage saved("test2.png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(resized.IsOk() && saved.IsOk());
  EXPECT_EQ(resized.GetSize(), smaller);
  EXPECT_EQ(saved.GetSize(), smaller);
  EXPECT_EQ(std::string((const char *)resized.GetData(), smaller.x * smaller.y * 3),
            std::string((const char *)saved.GetData(), smaller.x * smaller.y * 3));
  EXPECT_NE(readFile("UVP.plt").find("I=" + std::to_string(smaller.x + 1) + ", J="), std::string::npos);

  // So does a refresh of the elevation (an edit).
  ASSERT_EQ(unlink("UVP.plt"), 0);
  kvRefreshViews(2, 2);
  EXPECT_TRUE(pumpUntil([] { return access("UVP.plt", F_OK) == 0 && !elevation()->FlowSimulationRunning(); }, 120000));

  desk()->ProcessCommand(1091);
  EXPECT_EQ(iFlowSimulation, 0);
  desk()->SendSizeEvent();
  pump(200);
}

// Seconds of processor time the process has used.
double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// A long run: the window handles events meanwhile (bounds far above the
// 100 ms aimed at, so that a loaded machine does not fail the test), the
// gauge moves, and a second click on the toggle, posted like a user's, drops
// the run: nothing is written, the gauge goes back to 0 and the process
// stops computing.
TEST_F(FlowSimulation, ALongRunLeavesTheWindowAnsweringAndASecondClickStopsIt) {
  vlDefaultSimulationTime = 100;  // the default: 100,000 steps, minutes of work
  desk()->ProcessCommand(1091);
  ASSERT_TRUE(pumpUntil([] { return elevation()->FlowSimulationRunning(); }, 5000));
  for (int k = 0; k < 5; k++) {
    bool handled = false;
    desk()->CallAfter([&handled] { handled = true; });
    EXPECT_TRUE(pumpUntil([&] { return handled; }, 1000)) << "posted event " << k;
  }
  wxGauge *gauge = desk()->GetGauge();
  ASSERT_NE(gauge, nullptr);
  EXPECT_TRUE(pumpUntil([&] { return gauge->GetValue() > 0; }, 60000));
  EXPECT_TRUE(elevation()->FlowSimulationRunning());

  wxQueueEvent(desk(), new wxCommandEvent(wxEVT_MENU, 1091));
  EXPECT_TRUE(pumpUntil([] { return iFlowSimulation == 0; }, 1000));
  EXPECT_TRUE(pumpUntil([] { return !elevation()->FlowSimulationRunning(); }, 5000));
  EXPECT_EQ(gauge->GetValue(), 0);
  EXPECT_NE(access("UVP.plt", F_OK), 0);  // the dropped run wrote no results
  EXPECT_NE(access("test2.png", F_OK), 0);
  // Idle: over a second of the event loop the process uses well under half a core.
  const double before = processSeconds();
  pump(1000);
  EXPECT_LT(processSeconds() - before, 0.5);
}

// Escape during a run ends it, and its results are written from the last
// step made: held, and tapped, a press and a release sent together through
// the X server, over before any look at the key state could see it down.
TEST_F(FlowSimulation, EscapeEndsARunWithItsResults) {
  vlDefaultSimulationTime = 100;
  for (const bool tap : {true, false}) {
    SCOPED_TRACE(tap ? "tap" : "hold");
    for (const char *file : {"UVP.plt", "test2.png"}) unlink(file);
    if (!iFlowSimulation) desk()->ProcessCommand(1091);
    else kvRefreshViews(2, 2);
    ASSERT_TRUE(pumpUntil([] { return elevation()->FlowSimulationRunning(); }, 5000));
    wxUIActionSimulator keyboard;
    const wxSize size = elevation()->GetClientSize();
    keyboard.MouseMove(elevation()->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    elevation()->SetFocus();
    pump(300);
    ASSERT_TRUE(elevation()->FlowSimulationRunning());
    bool ended = false;
    if (tap) {
      keyboard.Char(WXK_ESCAPE);
      ended = pumpUntil([] { return !elevation()->FlowSimulationRunning(); }, 10000);
    } else {
      keyboard.KeyDown(WXK_ESCAPE);
      ended = pumpUntil([] { return !elevation()->FlowSimulationRunning(); }, 10000);
      keyboard.KeyUp(WXK_ESCAPE);
    }
    pump(100);
    ASSERT_TRUE(ended);
    EXPECT_EQ(iFlowSimulation, 1);  // Escape ends the run, not the simulation
    EXPECT_EQ(access("UVP.plt", F_OK), 0);
    EXPECT_EQ(access("test2.png", F_OK), 0);
    EXPECT_TRUE(pictureAt(elevation()->GetClientSize()));
    EXPECT_EQ(desk()->GetGauge()->GetValue(), 0);
  }
}

}  // namespace
