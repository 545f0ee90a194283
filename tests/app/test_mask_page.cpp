// The sun-mask page in the running application: its command shows the page
// with the sun paths at once and the model's mask when the computation that
// follows has run, at the page's size; a click switches the form, the
// exported picture has the page's size, and a wall drawn in the plan masks the
// sky in the diagram at once.
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/tooltip.h>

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
#include "geometry/matrix.h"
#include "model/document.h"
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

static wxWindow *maskPage() { return desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::maskPage); }

static bool dark(const wxImage &image, int x, int y) {
  return image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
}

TEST(MaskPage, ShowsSwitchesFormsAndExportsAtThePageSize) {
  ASSERT_NE(desk()->GetAnalysisHost(), nullptr);
  kvRunCommand(1075);
  pump(200);
  ASSERT_TRUE(maskPage()->IsShown());
  const wxSize size = maskPage()->GetClientSize();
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
  EXPECT_EQ(kvMaskImage().GetSize(), maskPage()->GetClientSize());
  host->SetSize(hostSize);
  pump(300);
  const wxSize exported = maskPage()->GetClientSize();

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

// The page shown by its command, in the cylindrical form.
static kvMaskPage *cylindricalPage() {
  kvRunCommand(1075);
  pump(200);
  kvMaskPage *page = dynamic_cast<kvMaskPage *>(maskPage());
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
  const wxSize size = page->GetClientSize();
  // The cylindrical mapping is kept in the document: azimuth 90 and altitude
  // 45 land where the formulas say, and the pointer there reads them back.
  Vector v{90, 45, 0, 1};
  kwTransformVector(&v, &vlVelor->viewTransforms[vlSunPathTransform][0]);
  EXPECT_NEAR(v.x, 30 + 90.0 * (size.x - 60) / 360, 1e-9);
  EXPECT_NEAR(v.y, (size.y - 30) - 45.0 * (size.y - 60) / 90, 1e-9);
  mouse(page, wxEVT_MOTION, static_cast<int>(v.x), static_cast<int>(v.y), false);
  pump(50);
  ASSERT_NE(page->GetToolTip(), nullptr);
  const wxString tip = page->GetToolTip()->GetTip();
  double azimuth = 0, altitude = 0;
  ASSERT_TRUE(tip.AfterFirst(':').Trim(false).BeforeFirst(' ').ToCDouble(&azimuth)) << tip;
  ASSERT_TRUE(tip.AfterLast(':').Trim(false).BeforeFirst(' ').ToCDouble(&altitude)) << tip;
  // Within the pixel the pointer stands on.
  EXPECT_NEAR(azimuth, 90, 360.0 / (size.x - 60) + 0.01) << tip;
  EXPECT_NEAR(altitude, 45, 90.0 / (size.y - 60) + 0.01) << tip;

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
  // Due north, outside the sector, the sky is tinted turquoise (read between
  // the dashed altitude circles of 45 and 50 degrees, not on one).
  const PixelPoint north = polarPoint(0, 47.5, size.x, size.y);
  EXPECT_EQ(sector.GetRed(north.x + 3, north.y), 173);
  mouse(page, wxEVT_LEFT_DOWN, 5, 5, true);  // back to the cylindrical form
  pump(100);
}

// A wall drawn in the plan while the cylindrical form is shown masks the sky
// behind it as soon as the tool has placed it: the refresh that follows the
// edit renders the diagram, without waiting for the event loop to go idle.
TEST(MaskPage, AWallDrawnWithThePageShownMasksTheSkyAtOnce) {
  kvMaskPage *page = cylindricalPage();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(kvMaskPolar());
  ASSERT_TRUE(floorCanvas()->IsShownOnScreen());
  // The observation point is the view centre; north is +y.
  const Vector eye = vlVelor->viewCentre;
  planImage();  // the plan's matrices of its last paint
  const wxSize plan = floorCanvas()->GetClientSize();
  auto window = [&](double x, double y) {
    double wx = 0, wy = 0, wz = 0;
    gluProject(x, y, 0, dPlanModelview, dPlanProjection, iPlanViewport, &wx, &wy, &wz);
    return wxPoint(static_cast<int>(std::lround(wx)), plan.y - 1 - static_cast<int>(std::lround(wy)));
  };
  const wxPoint from = window(eye.x - 3, eye.y + 2), to = window(eye.x + 3, eye.y + 2);
  ASSERT_TRUE(wxRect(plan).Contains(from) && wxRect(plan).Contains(to));

  // Sky points north of the observation point, below the wall's top (56
  // degrees up) and off the grid lines (every 15 degrees of azimuth, 5 of
  // altitude): the share of them drawn in the mask's grey. A sun path may
  // cross a few of them.
  const wxSize size = page->GetClientSize();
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
  // No event has been handled since the release.
  const wxImage after = kvMaskImage().Copy();
  ASSERT_EQ(after.GetSize(), size);
  EXPECT_GT(maskedNorth(after), 0.8);

  vlUndo();
  pump(200);
  EXPECT_EQ(currentFloorWalls(), walls);
  EXPECT_LT(maskedNorth(kvMaskImage()), 0.2);
  vlVelor->currentAction = 50;
}

// The Mask command paints the page at once: right after it returns the page
// is shown with the sun paths and scales drawn and no ray cast yet, even with
// a model whose mask takes long; the mask follows from the event loop. Twelve
// walls in a ring around the observation point hide the low sky everywhere.
TEST(MaskPage, TheCommandShowsThePathsFirstAndTheMaskAfter) {
  kvMaskPage *page = cylindricalPage();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(kvMaskPolar());
  kvRunCommand(1071);  // another page in front while the ring is built
  pump(100);
  ASSERT_FALSE(page->IsShown());

  Document *d = vlVelor;
  const Vector eye = d->viewCentre;
  const double pi = 3.14159265358979323846;
  auto around = [&](double azimuth) {  // clockwise from north (+y), 4 m away
    return Vector{eye.x + 4 * std::sin(azimuth * pi / 180), eye.y + 4 * std::cos(azimuth * pi / 180), 0, 1};
  };
  std::vector<Wall *> ring;
  for (int k = 0; k < 12; k++) {
    Wall *wall = vlCopyWall(d->prototypes.wall);
    ASSERT_NE(wall, nullptr);
    wall->floor = d->currentFloor;
    wall->height = 3;
    const Vector start = around(30 * k), end = around(30 * (k + 1));
    vlPlaceWall(wall, &start, &end);
    ASSERT_EQ(vlLinkWall(wall), 1);
    ring.push_back(wall);
  }
  vlRegenerateBuildingSolids();

  // The share of the sky below the ring's top (it rises 36 degrees) drawn in
  // the mask's grey; the sun paths, their labels and the grid cover part of it.
  const wxSize size = page->GetClientSize();
  auto maskedShare = [&](const wxImage &image) {
    int masked = 0, points = 0;
    const int left = static_cast<int>(cylindricalX(0, size.x)), right = static_cast<int>(cylindricalX(360, size.x));
    const int top = static_cast<int>(cylindricalY(30, size.y)), bottom = static_cast<int>(cylindricalY(5, size.y));
    for (int y = top; y <= bottom; y++)
      for (int x = left + 1; x < right; x++) {
        masked += image.GetRed(x, y) == 175 && image.GetGreen(x, y) == 175 && image.GetBlue(x, y) == 175;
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
  EXPECT_EQ(kvMaskRenderCount(), renders) << "the mask was computed before the page was shown";
  const wxImage first = kvMaskImage().Copy();
  ASSERT_EQ(first.GetSize(), size);
  EXPECT_TRUE(dark(first, 30, size.y / 2) || dark(first, 29, size.y / 2));  // the frame
  EXPECT_GT(coloured(first), 500);
  EXPECT_LT(maskedShare(first), 0.05);
  // Until the mask is computed the title states no share (0 would read as
  // an open sky).
  EXPECT_EQ(kvMaskTitle(), std::wstring(vlGetText(719)));

  ASSERT_TRUE(pumpUntil([&] { return kvMaskRenderCount() > renders; }, 120000));
  pump(50);
  EXPECT_EQ(kvMaskRenderCount(), renders + 1);
  const wxImage masked = kvMaskImage().Copy();
  ASSERT_EQ(masked.GetSize(), size);
  EXPECT_GT(maskedShare(masked), 0.5);
  EXPECT_GT(coloured(masked), 500);

  // The title's figures, "<sky>% | <suns>%": the ring (3 m high, its inner
  // faces 3.7 to 3.9 m from the eye on the floor) hides the sky up to 37.5 to
  // 39 degrees, about 42 % of the plot. They are the same at another page size
  // and in every language.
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
  wxWindow *host = desk()->GetAnalysisHost();
  const wxSize hostSize = host->GetSize();
  const int language = vlDefaultLanguage;
  for (const wxSize other : {hostSize - wxSize(150, 90), hostSize}) {
    host->SetSize(other);
    pump(50);
    for (int l : {1, 2, 3, 4}) {
      vlDefaultLanguage = l;
      const int before = kvMaskRenderCount();
      kvRefreshViews(0x100, 1);
      pump(50);
      ASSERT_GT(kvMaskRenderCount(), before);
      EXPECT_EQ(figures(), figuresHere) << "page " << page->GetClientSize().x << " x " << page->GetClientSize().y
                                        << ", language " << l;
    }
  }
  vlDefaultLanguage = language;
  ASSERT_NE(page->GetClientSize(), wxSize(0, 0));

  for (Wall *wall : ring) {
    vlUnlinkWall(wall);
    vlFreeWall(wall);
  }
  vlRegenerateBuildingSolids();
  kvRefreshViews(0x100, 1);
  pump(100);
  EXPECT_LT(maskedShare(kvMaskImage()), 0.05);
}
