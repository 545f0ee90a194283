// The sun-mask page in the running application: its command shows the page
// with the sun paths at once and the model's mask when the computation that
// follows has run, at the page's size (larger where the page is smaller than its
// readable size: the page scrolls); a click switches the form, the
// exported picture has the diagram's size, and a wall drawn in the plan masks the
// sky in the diagram at once.
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/view_export.h"
#include "editing/transaction.h"
#include "engineering/solar.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/interface_text.h"
#include "model/opening.h"
#include "model/settings.h"
#include "model/solid_generation.h"
#include "model/wall.h"
#include "pages/analysis_canvas.h"
#include "pages/mask_page.h"
#include "pages/sunpath/sun_diagram.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"
#include "views/plan_scene.h"

using namespace apptest;

static kvMaskPage *maskPage() {
  return dynamic_cast<kvMaskPage *>(desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::maskPage));
}

static bool dark(const wxImage &image, int x, int y) {
  return image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
}

TEST(MaskPage, ShowsSwitchesFormsAndExportsAtThePageSize) {
  ASSERT_NE(desk()->GetAnalysisHost(), nullptr);
  kvRunCommand(1075);
  pump(200);
  ASSERT_NE(maskPage(), nullptr);
  ASSERT_TRUE(maskPage()->IsShown());
  // The diagram's size: the page's, or its readable size where the page is
  // smaller (the page scrolls over it).
  const wxSize size = maskPage()->DrawingSize();
  ASSERT_GT(size.x, 200);
  ASSERT_GT(size.y, 200);
  wxImage cylindrical = kvMaskImage().Copy();
  ASSERT_TRUE(cylindrical.IsOk());
  EXPECT_EQ(cylindrical.GetSize(), size);
  EXPECT_FALSE(kvMaskPolar());
  // The cylindrical frame's left edge runs at x = 30.
  EXPECT_TRUE(dark(cylindrical, 30, size.y / 2) || dark(cylindrical, 29, size.y / 2));

  mouse(maskPage(), wxEVT_LEFT_DOWN, size.x / 2, size.y / 2, true);
  pump(100);
  EXPECT_TRUE(kvMaskPolar());
  const wxImage polar = kvMaskImage().Copy();
  EXPECT_EQ(polar.GetSize(), size);
  bool differs = false;
  for (int x = 0; x < size.x && !differs; x++)
    if (polar.GetRed(x, size.y / 2) != cylindrical.GetRed(x, size.y / 2)) differs = true;
  EXPECT_TRUE(differs) << "the click did not switch the form";
  mouse(maskPage(), wxEVT_LEFT_DOWN, 5, 5, true);  // a click outside the diagram switches back
  pump(100);
  EXPECT_FALSE(kvMaskPolar());

  // A sash drag sends many size events; the diagram is rendered once, when
  // the page is idle, at the final size.
  const int before = kvMaskRenderCount();
  wxWindow *host = desk()->GetAnalysisHost();
  const wxSize hostSize = host->GetSize();
  for (int step = 1; step <= 5; step++) host->SetSize(hostSize - wxSize(4 * step, 2 * step));
  pump(300);
  EXPECT_EQ(kvMaskRenderCount(), before + 1);
  EXPECT_EQ(kvMaskImage().GetSize(), maskPage()->DrawingSize());
  host->SetSize(hostSize);
  pump(300);
  const wxSize exported = maskPage()->DrawingSize();

  const wxString path = wxFileName::CreateTempFileName("mask") + ".png";
  ASSERT_TRUE(kvSaveViewPng(8, path));
  wxImage saved(path, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(saved.IsOk());
  EXPECT_EQ(saved.GetSize(), exported);
  wxRemoveFile(path);
}

// A light grey pixel (an outline or a grid line), not the white sky.
static bool greyNear(const wxImage &image, int x, int y) {
  for (int dx = -1; dx <= 1; dx++)
    for (int dy = -1; dy <= 1; dy++) {
      const int r = image.GetRed(x + dx, y + dy), g = image.GetGreen(x + dx, y + dy);
      if (r == g && r > 150 && r < 230) return true;
    }
  return false;
}

// The window point of the plan where the model point (x, y) on the floor was
// drawn at the plan's last paint.
static wxPoint inPlan(double x, double y) {
  double wx = 0, wy = 0, wz = 0;
  gluProject(x, y, 0, dPlanModelview, dPlanProjection, iPlanViewport, &wx, &wy, &wz);
  const int height = floorCanvas()->GetClientSize().y;
  return wxPoint(static_cast<int>(std::lround(wx)), height - 1 - static_cast<int>(std::lround(wy)));
}

// The page shown by its command, in the cylindrical form.
static kvMaskPage *cylindricalPage() {
  kvRunCommand(1075);
  pump(200);
  kvMaskPage *page = maskPage();
  if (page && kvMaskPolar()) mouse(page, wxEVT_LEFT_DOWN, 5, 5, true);
  pump(100);
  return page;
}

TEST(MaskPage, KeepsTheMappingAndOutlinesTheSelectedOpeningsView) {
  kvMaskPage *page = cylindricalPage();
  ASSERT_NE(page, nullptr);
  kvRefreshViews(0x100, 1);
  pump(200);
  ASSERT_FALSE(kvMaskPolar());
  const wxSize size = page->DrawingSize();
  // The cylindrical mapping is kept in the document: azimuth 90 and altitude
  // 45 land where the formulas say, and the pointer there reads them back.
  Vector v{90, 45, 0, 1};
  kwTransformVector(&v, &vlVelor->viewTransforms[vlSunPathTransform][0]);
  EXPECT_NEAR(v.x, 30 + 90.0 * (size.x - 60) / 360, 1e-9);
  EXPECT_NEAR(v.y, (size.y - 30) - 45.0 * (size.y - 60) / 90, 1e-9);
  // The pointer at the window point, the read-out within the pixel it
  // stands on of azimuth 90 and altitude 45.
  const auto readsNinetyAndFortyFive = [&](wxPoint at) {
    mouse(page, wxEVT_MOTION, at.x, at.y, false);
    pump(50);
    ASSERT_NE(page->GetToolTip(), nullptr);
    const wxString tip = page->GetToolTip()->GetTip();
    double azimuth = 0, altitude = 0;
    ASSERT_TRUE(tip.AfterFirst(':').Trim(false).BeforeFirst(' ').ToCDouble(&azimuth)) << tip;
    ASSERT_TRUE(tip.AfterLast(':').Trim(false).BeforeFirst(' ').ToCDouble(&altitude)) << tip;
    EXPECT_NEAR(azimuth, 90, 360.0 / (size.x - 60) + 0.01) << tip;
    EXPECT_NEAR(altitude, 45, 90.0 / (size.y - 60) + 0.01) << tip;
  };
  const wxPoint point(static_cast<int>(v.x), static_cast<int>(v.y));
  readsNinetyAndFortyFive(point);
  // Scrolled sideways (the page on this screen is narrower than the
  // diagram), the pointer over the same point of the diagram reads the same.
  page->Scroll(10, 0);
  pump(50);
  const wxPoint shifted = page->CalcScrolledPosition(point);
  ASSERT_LT(shifted.x, point.x) << "the page does not scroll";
  readsNinetyAndFortyFive(shifted);
  page->Scroll(0, 0);
  pump(50);

  // The present sun stands where the site's computation put it, drawn in
  // December's grey (153): its right ray runs from X + 5 to X + 10.
  const SolarRecord solar = vlDefaultSolar;
  vlDefaultSolar.azimuth = 135;
  vlDefaultSolar.zenith = 45;
  kvRefreshViews(0x100, 1);
  pump(200);
  const wxImage withSun = kvMaskImage().Copy();
  vlDefaultSolar = solar;
  const int sunX = static_cast<int>(30 + 135.0 * (size.x - 60) / 360);
  const int sunY = static_cast<int>((size.y - 30) - 45.0 * (size.y - 60) / 90);
  int rayPixels = 0;
  for (int x = sunX + 6; x <= sunX + 9; x++) rayPixels += std::abs(withSun.GetRed(x, sunY) - 153) <= 10;
  EXPECT_GE(rayPixels, 3);

  // Polar form without a selected opening, then with one on a wall facing south.
  mouse(page, wxEVT_LEFT_DOWN, 5, 5, true);
  pump(200);
  ASSERT_TRUE(kvMaskPolar());
  const wxImage plain = kvMaskImage().Copy();
  Document *d = vlVelor;
  Wall *wall = vlCopyWall(d->prototypes.wall);
  const Vector start{0, 0, 0, 1}, end{4, 0, 0, 1};
  vlPlaceWall(wall, &start, &end);
  vlLinkWall(wall);
  Opening *opening = vlCopyOpening(d->prototypes.opening);
  opening->wall = wall;
  opening->start = 1, opening->end = 2;
  vlLinkOpening(opening);
  opening->selected = 1;
  kvRefreshViews(0x100, 1);
  pump(300);
  const wxImage sector = kvMaskImage().Copy();
  opening->selected = 0;
  // Points of the 15, 30 and 45 degree outlines, away from the south axis,
  // white before and light grey now.
  int candidates = 0, outlined = 0;
  for (double tilt : {15.0, 30.0, 45.0}) {
    const std::vector<PixelPoint> outline = polarSectorOutline(size.x, size.y, 180, tilt);
    for (int i : {10, 12, 14, 22, 24, 26}) {  // within 60 degrees of south: not tinted
      const PixelPoint p = outline[i];
      if (plain.GetRed(p.x, p.y) < 250) continue;
      candidates++;
      outlined += greyNear(sector, p.x, p.y);
    }
  }
  ASSERT_GE(candidates, 6);
  EXPECT_GE(outlined, candidates - 1);
  // Due north, outside the sector, the sky is tinted turquoise: read between
  // the dashed altitude circles of 45 and 50 degrees (not on one), across
  // the band, at every pixel that was open sky (pure white) without the opening;
  // the paths, their hours and the labels, which the selection does not
  // move, keep their own colours there.
  const PixelPoint north = polarPoint(0, 47.5, size.x, size.y);
  int sky = 0, tinted = 0;
  for (int dx = -40; dx <= 40; dx++) {
    const bool white = plain.GetRed(north.x + dx, north.y) == 255 && plain.GetGreen(north.x + dx, north.y) == 255 &&
                       plain.GetBlue(north.x + dx, north.y) == 255;
    if (!white) continue;  // a path, a label or the faint edge of a letter
    sky++;
    tinted += sector.GetRed(north.x + dx, north.y) == 173;
  }
  EXPECT_GE(sky, 6);
  EXPECT_EQ(tinted, sky);
  mouse(page, wxEVT_LEFT_DOWN, 5, 5, true);  // back to the cylindrical form
  pump(100);
}

// The azimuth and altitude of the page's tooltip.
static bool readOut(kvMaskPage *page, double *azimuth, double *altitude) {
  if (!page->GetToolTip()) return false;
  const wxString tip = page->GetToolTip()->GetTip();
  return tip.AfterFirst(':').Trim(false).BeforeFirst(' ').ToCDouble(azimuth) &&
         tip.AfterLast(':').Trim(false).BeforeFirst(' ').ToCDouble(altitude);
}

// The page made larger (as when the main window is maximised) with the
// pointer over it: the read-out of the pointer that comes before the page's
// redraw already uses the scales of the new size. Idle time, when the page
// redraws, is held back from the page meanwhile.
TEST(MaskPage, TheReadOutRightAfterAResizeUsesTheNewScales) {
  kvMaskPage *page = cylindricalPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 60000));
  wxWindow *host = desk()->GetAnalysisHost();
  const wxSize hostSize = host->GetSize();
  const wxSize before = page->DrawingSize();
  const int renders = kvMaskRenderCount();

  wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
  host->SetSize(hostSize + wxSize(240, 180));
  const bool grew = pumpUntil([&] { return page->DrawingSize().x > before.x + 100; }, 3000);
  const wxSize size = page->DrawingSize();
  double azimuth = -1, altitude = -1;
  const int x = 30 + (size.x - 60) * 3 / 4, y = 30 + (size.y - 60) / 4;
  if (grew) {
    mouse(page, wxEVT_MOTION, x, y, false);
    EXPECT_EQ(kvMaskRenderCount(), renders) << "the page was redrawn before the read-out";
    EXPECT_TRUE(readOut(page, &azimuth, &altitude));
  }
  wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);
  host->SetSize(hostSize);
  pump(300);
  ASSERT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 60000));
  ASSERT_TRUE(grew) << "the page kept its size";
  EXPECT_NEAR(azimuth, cylindricalAzimuth(x, size.x), 0.006);
  EXPECT_NEAR(altitude, cylindricalAltitude(y, size.y), 0.006);
}

// A wall drawn in the plan while the cylindrical form is shown masks the sky
// behind it: the refresh that follows the edit starts the mask's computation,
// and the diagram shows it when it is ready.
TEST(MaskPage, AWallDrawnWithThePageShownMasksTheSky) {
  kvMaskPage *page = cylindricalPage();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(kvMaskPolar());
  ASSERT_TRUE(floorCanvas()->IsShownOnScreen());
  // The observation point is the view centre; north is +y.
  const Vector eye = vlVelor->viewCentre;
  planImage();  // the plan's matrices of its last paint
  const wxSize plan = floorCanvas()->GetClientSize();
  const wxPoint from = inPlan(eye.x - 3, eye.y + 2), to = inPlan(eye.x + 3, eye.y + 2);
  ASSERT_TRUE(wxRect(plan).Contains(from) && wxRect(plan).Contains(to));

  // Sky points north of the observation point, below the wall's top (56
  // degrees up) and off the grid lines (every 15 degrees of azimuth, 5 of
  // altitude): the share of them drawn in the mask's grey. A sun path may
  // cross a few of them.
  const wxSize size = page->DrawingSize();
  auto maskedNorth = [&](const wxImage &image) {
    int masked = 0, points = 0;
    for (double azimuth : {3, 7, 11, 349, 353, 357})
      for (double altitude : {12, 17, 23, 28, 33}) {
        const int x = static_cast<int>(cylindricalX(azimuth, size.x));
        const int y = static_cast<int>(cylindricalY(altitude, size.y));
        masked += image.GetRed(x, y) == 175 && image.GetGreen(x, y) == 175;
        points++;
      }
    return double(masked) / points;
  };
  const wxImage before = kvMaskImage().Copy();
  ASSERT_EQ(before.GetSize(), size);
  ASSERT_LT(maskedNorth(before), 0.2);

  const int walls = currentFloorWalls();
  vlVelor->currentAction = 30;
  mouse(wxEVT_MOTION, from.x, from.y, false);
  mouse(wxEVT_LEFT_DOWN, from.x, from.y, true);
  mouse(wxEVT_MOTION, to.x, to.y, true);
  mouse(wxEVT_LEFT_UP, to.x, to.y, false);
  ASSERT_EQ(currentFloorWalls(), walls + 1);
  ASSERT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 60000));
  const wxImage after = kvMaskImage().Copy();
  ASSERT_EQ(after.GetSize(), size);
  EXPECT_GT(maskedNorth(after), 0.8);

  vlUndo();
  pump(50);
  ASSERT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 60000));
  EXPECT_EQ(currentFloorWalls(), walls);
  EXPECT_LT(maskedNorth(kvMaskImage()), 0.2);
  vlVelor->currentAction = 50;
}

// Twelve walls 3 m high in a ring 4 m around the observation point, with
// their solids: they hide the low sky everywhere, and the mask of the page
// takes a while to compute.
struct WallRing {
  std::vector<Wall *> walls;
  WallRing() {
    Document *d = vlVelor;
    const Vector eye = d->viewCentre;
    const double pi = 3.14159265358979323846;
    auto around = [&](double azimuth) {  // clockwise from north (+y), 4 m away
      return Vector{eye.x + 4 * std::sin(azimuth * pi / 180), eye.y + 4 * std::cos(azimuth * pi / 180), 0, 1};
    };
    for (int k = 0; k < 12; k++) {
      Wall *wall = vlCopyWall(d->prototypes.wall);
      if (!wall) continue;
      wall->floor = d->currentFloor;
      wall->height = 3;
      const Vector start = around(30 * k), end = around(30 * (k + 1));
      vlPlaceWall(wall, &start, &end);
      if (vlLinkWall(wall) == 1) walls.push_back(wall);
    }
    vlRegenerateBuildingSolids();
  }
  ~WallRing() {
    for (Wall *wall : walls) {
      vlUnlinkWall(wall);
      vlFreeWall(wall);
    }
    vlRegenerateBuildingSolids();
  }
};

// The Mask command paints the page at once: right after it returns the page
// is shown with the sun paths and scales drawn, the title saying that the
// mask is being computed and no ray cast yet; the mask follows from a thread
// of its own. The title's sky share is the share of the plot's pixels that
// the mask covers.
TEST(MaskPage, TheCommandShowsThePathsFirstAndTheMaskAfter) {
  kvMaskPage *page = cylindricalPage();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(kvMaskPolar());
  kvRunCommand(1071);  // another page in front while the ring is built
  pump(100);
  ASSERT_FALSE(page->IsShown());
  WallRing ring;
  ASSERT_EQ(ring.walls.size(), 12u);

  // The share of the sky below the ring's top (it rises 36 degrees) drawn in
  // the mask's grey; the sun paths, their labels and the grid cover part of it.
  const wxSize size = page->DrawingSize();
  auto maskGrey = [](const wxImage &image, int x, int y) {
    return image.GetRed(x, y) == 175 && image.GetGreen(x, y) == 175 && image.GetBlue(x, y) == 175;
  };
  auto maskedShare = [&](const wxImage &image) {
    int masked = 0, points = 0;
    const int left = static_cast<int>(cylindricalX(0, size.x)), right = static_cast<int>(cylindricalX(360, size.x));
    const int top = static_cast<int>(cylindricalY(30, size.y)), bottom = static_cast<int>(cylindricalY(5, size.y));
    for (int y = top; y <= bottom; y++)
      for (int x = left + 1; x < right; x++) {
        masked += maskGrey(image, x, y);
        points++;
      }
    return double(masked) / points;
  };
  // Pixels in a month's colour: the sun paths and their legend.
  auto coloured = [](const wxImage &image) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); y++)
      for (int x = 0; x < image.GetWidth(); x++)
        n += image.GetRed(x, y) != image.GetGreen(x, y) || image.GetGreen(x, y) != image.GetBlue(x, y);
    return n;
  };

  const int renders = kvMaskRenderCount();
  kvRunCommand(1075);
  // No event has been handled since the command.
  EXPECT_TRUE(page->IsShown());
  EXPECT_TRUE(kvMaskComputing());
  EXPECT_EQ(kvMaskRenderCount(), renders) << "the mask was computed before the page was shown";
  const wxImage first = kvMaskImage().Copy();
  ASSERT_EQ(first.GetSize(), size);
  EXPECT_TRUE(dark(first, 30, size.y / 2) || dark(first, 29, size.y / 2));  // the frame
  EXPECT_GT(coloured(first), 500);
  EXPECT_LT(maskedShare(first), 0.05);
  // Until the mask is computed the title states no share (0 would read as
  // an open sky) but that it is being computed.
  EXPECT_EQ(kvMaskTitle(), std::wstring(vlGetText(719)) + L" \u2026");

  ASSERT_TRUE(pumpUntil([&] { return kvMaskRenderCount() > renders; }, 120000));
  pump(50);
  EXPECT_FALSE(kvMaskComputing());
  EXPECT_EQ(kvMaskRenderCount(), renders + 1);
  const wxImage masked = kvMaskImage().Copy();
  ASSERT_EQ(masked.GetSize(), size);
  EXPECT_GT(maskedShare(masked), 0.5);
  EXPECT_GT(coloured(masked), 500);

  // The title's figures, "<sky>% | <suns>%": the ring (3 m high, its inner
  // faces 3.7 to 3.9 m from the eye on the floor) hides the sky up to 37.5 to
  // 39 degrees, about 42 % of the plot.
  auto figures = [] {
    std::wstring title = kvMaskTitle();
    const std::wstring name = vlGetText(719);
    // Without the marks that keep the figures in order in Arabic.
    std::erase_if(title, [](wchar_t c) { return c >= 0x2066 && c <= 0x2069; });
    return title.compare(0, name.size(), name) == 0 ? title.substr(name.size()) : L"?" + title;
  };
  const std::wstring figuresHere = figures();
  ASSERT_NE(figuresHere.find(L'|'), std::wstring::npos) << "title: " << figuresHere;
  const double sky = std::wcstod(figuresHere.c_str(), nullptr);
  EXPECT_GT(sky, 100 * 37.0 / 90);
  EXPECT_LT(sky, 100 * 39.5 / 90);
  // Counted on the pictures: a plot pixel white before the mask and grey
  // with it is in the mask; one already drawn on (a path, a grid line, a
  // label) may or may not be. The figure lies between the two counts.
  int surely = 0, maybe = 0;
  for (int y = 30; y < size.y - 30; y++)
    for (int x = 30; x < size.x - 30; x++) {
      const bool white = first.GetRed(x, y) == 255 && first.GetGreen(x, y) == 255 && first.GetBlue(x, y) == 255;
      if (white) surely += maskGrey(masked, x, y);
      else maybe++;
    }
  const double plot = (size.x - 60.0) * (size.y - 60.0);
  const double precision = std::pow(10.0, -vlDefaultPrecision);
  EXPECT_GE(sky, 100 * surely / plot - precision);
  EXPECT_LE(sky, 100 * (surely + maybe) / plot + precision);
  // The figures do not depend on the language.
  const int language = vlDefaultLanguage;
  for (int l : {1, 2, 3, 4}) {
    vlDefaultLanguage = l;
    const int before = kvMaskRenderCount();
    kvRefreshViews(0x100, 1);
    ASSERT_TRUE(pumpUntil([&] { return kvMaskRenderCount() > before; }, 120000));
    EXPECT_EQ(figures(), figuresHere) << "language " << l;
  }
  vlDefaultLanguage = language;
}

// Spinning processes that load every processor of the machine while a test
// runs; stopped (by their ids) when it ends.
struct BusyMachine {
  std::vector<pid_t> children;
  BusyMachine() {
    const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    for (long i = 0; i < processors; i++) {
      const pid_t child = fork();
      if (child == 0) {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (child > 0) children.push_back(child);
    }
  }
  ~BusyMachine() {
    for (pid_t child : children) kill(child, SIGKILL);
    for (pid_t child : children) waitpid(child, nullptr, 0);
  }
};

// With the page in front and a model with solids, each wall drawn in the plan
// by a real drag (press, move, release through the X server, queued at once)
// changes the model while the mask of the last change is still computed, on
// a machine that other processes keep busy: no press or release is lost or
// taken out of order, so every drag makes its wall from its press to its
// release. The page stays answering and shows the last model's mask at the
// end.
TEST(MaskPage, WallsDrawnWhileTheMaskIsComputedAreNeverLost) {
  kvMaskPage *page = cylindricalPage();
  ASSERT_NE(page, nullptr);
  WallRing ring;
  ASSERT_EQ(ring.walls.size(), 12u);
  ASSERT_TRUE(floorCanvas()->IsShownOnScreen());
  const Vector eye = vlVelor->viewCentre;
  planImage();  // the plan's matrices of its last paint
  const wxSize plan = floorCanvas()->GetClientSize();
  auto screen = [&](double x, double y) {
    const wxPoint p = inPlan(x, y);
    EXPECT_TRUE(wxRect(plan).Contains(p));
    return floorCanvas()->ClientToScreen(p);
  };

  // Each drag's press changes nothing yet, its release adds a wall and starts
  // the mask again: the drags come while the last one is computed.
  BusyMachine busy;
  kvRefreshViews(0x100, 1);
  vlVelor->currentAction = 30;
  const int walls = currentFloorWalls();
  wxUIActionSimulator sim;
  int made = 0;
  for (int i = 0; i < 10; i++) {
    const double y = eye.y - 2.7 + 0.6 * i;
    const wxPoint from = screen(eye.x - 1.5, y), to = screen(eye.x + 1.5, y);
    sim.MouseMove(from);
    pump(30);
    sim.MouseDown();
    sim.MouseMove(to);
    sim.MouseUp();
    if (!pumpUntil([&] { return currentFloorWalls() == walls + i + 1; }, 10000)) break;
    made++;
    // The wall runs from the press to the release, not from one point.
    const Floor *floor = vlVelor->currentFloor;
    const Wall *wall = static_cast<const Wall *>(floor->walls->last->item);
    EXPECT_GT(std::hypot(wall->end.x - wall->start.x, wall->end.y - wall->start.y), 2.5) << "drag " << i;
    pump(100);  // a moment of the mask's computation before the next drag
  }
  EXPECT_EQ(made, 10);
  EXPECT_EQ(currentFloorWalls(), walls + made);
  vlVelor->currentAction = 50;
  ASSERT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 120000));
  for (int i = 0; i < made; i++) vlUndo();
  pump(50);
  ASSERT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 120000));
}
