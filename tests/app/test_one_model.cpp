// One model, one answer. The sun mask's figures of a building do not depend
// on what the interface did before: the language it was switched to (which
// lays the windows out anew), another page shown in between, or the
// elevation's section line cutting the building; they equal the figures
// computed apart from the page over the whole solids of a regeneration from
// nothing. And the views follow a script that makes a floor, walls on it and
// then makes that floor current: the elevation shows the upper wall at once.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/exchange_dispatch.h"
#include "app/shell/refresh.h"
#include "geometry/face.h"
#include "geometry/face_index.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/interface_text.h"
#include "model/settings.h"
#include "model/solid_generation.h"
#include "pages/analysis_canvas.h"
#include "pages/mask_page.h"
#include "pages/sunpath/sun_diagram.h"
#include "tests/app/app_test.h"
#include "views/elevation_canvas.h"

using namespace apptest;

namespace {

kvMaskPage *maskPage() {
  return dynamic_cast<kvMaskPage *>(desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::maskPage));
}

// The figures of the title ("12.50% | 31.25%"), without its name and the
// marks that keep them in order in Arabic.
std::wstring titleFigures() {
  std::wstring title = kvMaskTitle();
  std::erase_if(title, [](wchar_t c) { return c >= 0x2066 && c <= 0x2069; });
  const std::wstring name = vlGetText(719);
  if (title.compare(0, name.size(), name) != 0) return L"?" + title;
  title = title.substr(name.size());
  return title.empty() || title[0] != L' ' ? title : title.substr(1);
}

// The figures once the computation under way (if any) has given them.
std::wstring figuresWhenDone() {
  EXPECT_TRUE(pumpUntil([] { return !kvMaskComputing(); }, 120000));
  pump(50);
  return titleFigures();
}

// The same figures computed apart from the page: the solids made again from
// nothing (no kept solid, no cut), one ray per pixel of a cylindrical drawing
// of the page's size from the plan's centre at the current floor's level,
// and the sun positions of the site's year table. The document's solids are
// then made and cut again as they were.
std::wstring referenceFigures(wxSize size) {
  Document *d = vlVelor;
  Elevation *elevation = d->currentElevation;
  d->currentElevation = nullptr;
  vlForgetCachedSolids();
  mmClearList(d->solids);
  kvRegenerateSolids(6);
  std::vector<Face *> faces;
  for (ListNode *s = d->solids->first; s; s = s->next) {
    const Solid *solid = static_cast<const Solid *>(s->item);
    for (ListNode *f = solid->faces ? solid->faces->first : nullptr; f; f = f->next)
      faces.push_back(static_cast<Face *>(f->item));
  }
  FaceIndex index;
  EXPECT_TRUE(index.build(faces));
  const Vector eye = planViewCentre(d->viewTransforms[vlPlanTransform][0], d->currentFloor->level);
  SunMask mask(size.x, size.y);
  cylindricalMask(index, eye, &mask);
  const SunSite site{vlDefaultSolar.year, vlDefaultSolar.timeZone, vlDefaultSolar.longitude, vlDefaultSolar.latitude,
                     vlDefaultAltitude};
  std::vector<MonthPath> paths;
  for (int n = 0; n < 12; n++) paths.push_back(monthSunPath(site, n, d->solarTable.records[n]));
  const MaskShares shares = cylindricalShares(mask, paths);
  d->currentElevation = elevation;
  kvRefreshViews(0x107, 6);
  wchar_t text[64];
  const int p = vlDefaultPrecision;
  std::swprintf(text, 64, L"%.*f%% | %.*f%%", p, shares.sky, p, shares.suns.share());
  return text;
}

void chooseLanguage(int language) {
  wxCommandEvent event(wxEVT_MENU, 1092 + language);
  desk()->ProcessWindowEvent(event);
  pump(300);
}

// True when some solid of the document is cut (not its whole self).
bool someSolidCut() {
  for (ListNode *s = vlVelor->solids->first; s; s = s->next)
    if (vlWholeSolid(static_cast<const Solid *>(s->item)) != s->item) return true;
  return false;
}

}  // namespace

// The building of the manual's picture: its plan is centred on the outer face
// of a wall, where half a pixel of the plan's window decides whether the
// observer stands in the wall or beside it.
TEST(OneModel, TheMaskFiguresDependOnTheModelOnly) {
  const std::wstring path = wxString::FromUTF8(KV_SOURCE_DIR "/docs/main-window.kvx").ToStdWstring();
  ASSERT_TRUE(kvRunImport(kvImportKvx, path.c_str()));
  kvRefreshViews(775, 2);
  pump(200);
  kvRunCommand(1075);
  ASSERT_NE(maskPage(), nullptr);
  if (kvMaskPolar()) mouse(maskPage(), wxEVT_LEFT_DOWN, 5, 5, true);
  const std::wstring first = figuresWhenDone();
  const std::wstring reference = referenceFigures(maskPage()->DrawingSize());
  EXPECT_EQ(first, reference) << "as first shown";

  const int language = vlDefaultLanguage;
  for (int l : {3, 1, 2, 4, language}) {
    chooseLanguage(l);
    ASSERT_NE(maskPage(), nullptr);
    ASSERT_TRUE(maskPage()->IsShown());
    EXPECT_EQ(figuresWhenDone(), reference) << "language " << l;
  }

  // Another page in front, then the mask again.
  kvRunCommand(1071);
  pump(100);
  kvRunCommand(1075);
  EXPECT_EQ(figuresWhenDone(), reference) << "after another page";

  // The section line across the building, then back: the solids the views
  // show are cut, the mask sees the whole building.
  Elevation *elevation = vlVelor->currentElevation;
  ASSERT_NE(elevation, nullptr);
  const Vector start = elevation->start, end = elevation->end;
  elevation->start = Vector{4, -1, 0, 1};
  elevation->end = Vector{4, 7, 0, 1};
  kvRefreshViews(0x107, 6);
  EXPECT_TRUE(someSolidCut());
  EXPECT_EQ(figuresWhenDone(), reference) << "with the building cut";
  elevation->start = start;
  elevation->end = end;
  kvRefreshViews(0x107, 6);
  EXPECT_EQ(figuresWhenDone(), reference) << "with the section line back";
}

// The elevation's pixel of a model point under the view's matrix.
static wxPoint elevationPixel(const Vector &p, wxSize size) {
  Vector q = p;
  kwTransformVector(&q, &vlVelor->viewTransforms[vlElevationTransform][0]);
  const double a = (double)size.y / size.x;
  return wxPoint((int)((q.x + 1) * size.x / 2), (int)((1 - q.y / a) * size.y / 2));
}

// Typed in the console: a wall on the ground floor, a floor at 3 m and a wall
// on it, then the floor at 3 m made current by naming its level again. The
// elevation then shows the building of both floors, 0 to 6 m, at once.
TEST(OneModel, TheViewsShowAFloorMadeByAScript) {
  startNewDocument();
  desk()->ProcessCommand(1032);  // the Elevation view mode shows its pane
  kvElevationCanvas *view = desk()->GetElevationCanvas();
  ASSERT_TRUE(pumpUntil([&] { return view->IsShownOnScreen() && view->GetClientSize().y > 50; }, 3000));
  typeConsoleLine(
      "(gather (\u062C\u062F\u0627\u0631 0 0 1 0 3 (_ 0 -1 8 -1)) (\u0637\u0627\u0628\u0642 0 3 1 100) "
      "(\u062C\u062F\u0627\u0631 0 1 1 0 3 (_ 0 -1 8 -1)))");
  typeConsoleLine("(\u0637\u0627\u0628\u0642 0 3 1 100)");
  pump(300);
  ASSERT_NE(vlVelor->currentFloor, nullptr);
  ASSERT_EQ(vlVelor->currentFloor->level, 3);

  wxImage *shot = view->Snapshot();
  ASSERT_NE(shot, nullptr);
  const wxImage image = *shot;
  delete shot;
  const wxSize size = view->GetClientSize();
  // Along the middle of each wall, a metre and a half up: drawn, not the
  // white background.
  for (double z : {1.5, 4.5}) {
    int drawn = 0, points = 0;
    for (double x = 2; x <= 6; x += 0.5) {
      const wxPoint p = elevationPixel(Vector{x, -1, z, 1}, size);
      if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) continue;
      points++;
      drawn += image.GetRed(p.x, p.y) < 200 || image.GetGreen(p.x, p.y) < 200 || image.GetBlue(p.x, p.y) < 200;
    }
    ASSERT_GT(points, 4) << "the wall at " << z << " m is out of the view";
    EXPECT_EQ(drawn, points) << "wall at " << z << " m";
  }
}
