// What a user sees of the running application: start-up, the wall tool in the
// plan view, the console, a start-up file that cannot be read, and the paint
// of a large floor.
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/opening.h"
#include "model/raster.h"
#include "model/palette.h"
#include "model/slab.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/settings.h"
#include "model/wall.h"
#include "reports/prompt_page.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"
#include "views/plan_scene.h"

using namespace apptest;

static std::string text(int n) { return std::string(kvApplication::GetText(n).utf8_str()); }

// Fraction of the columns from x1 to x2 with a drawn pixel within `band`
// rows of y.
static double drawnAlong(const wxImage &image, int x1, int x2, int y, int band) {
  int drawn = 0, total = 0;
  for (int x = x1; x <= x2; x++, total++)
    for (int dy = -band; dy <= band; dy++)
      if (isDrawn(image, x, y + dy)) {
        drawn++;
        break;
      }
  return total ? double(drawn) / total : 0;
}

// Draws a wall with the wall tool from 30% to 70% of the plan's width at
// mid-height; returns the row and the two columns.
struct Stroke {
  int y, x1, x2;
};
static Stroke drawWallWithTool() {
  wxSize size = floorCanvas()->GetClientSize();
  Stroke s{size.y / 2, size.x * 3 / 10, size.x * 7 / 10};
  vlVelor->currentAction = 30;
  mouse(wxEVT_MOTION, s.x1, s.y, false);
  mouse(wxEVT_LEFT_DOWN, s.x1, s.y, true);
  mouse(wxEVT_MOTION, (s.x1 + s.x2) / 2, s.y, true);
  mouse(wxEVT_MOTION, s.x2, s.y, true);
  mouse(wxEVT_LEFT_UP, s.x2, s.y, false);
  pump(100);
  return s;
}

TEST(Startup, MainWindowInArabicWithThePanes) {
  kvDesk *d = desk();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsShown());
  EXPECT_EQ(vlDefaultLanguage, 1);
  EXPECT_EQ(d->GetLayoutDirection(), wxLayout_RightToLeft);
  EXPECT_EQ(floorCanvas()->GetLayoutDirection(), wxLayout_LeftToRight);
  EXPECT_TRUE(floorCanvas()->IsShownOnScreen());
  EXPECT_TRUE(d->GetPromptPage()->IsShownOnScreen());
  EXPECT_EQ(std::string(d->GetTitle().utf8_str()).rfind(text(0), 0), 0u);
  ASSERT_NE(vlVelor, nullptr);
  EXPECT_EQ(vlVelor->currentAction, 50);
  EXPECT_NE(vlVelor->currentFloor, nullptr);
}

TEST(PlanView, WallToolTakesTwoPointsAndDrawsTheWall) {
  const int before = currentFloorWalls();
  Stroke s = drawWallWithTool();
  EXPECT_EQ(currentFloorWalls(), before + 1);
  EXPECT_EQ(statusText(1), text(217) + " ");  // "Wall is done"
  wxImage image = planImage();
  ASSERT_TRUE(image.IsOk());
  // The wall's faces run along the stroke; far from it the plan stays white.
  EXPECT_GT(drawnAlong(image, s.x1 + 5, s.x2 - 5, s.y, 25), 0.9);
  EXPECT_LT(drawnAlong(image, s.x1 + 5, s.x2 - 5, s.y / 4, 3), 0.05);
  vlVelor->currentAction = 50;
}

TEST(PlanView, PaintsWithoutCurrentFloorAndKeepsTheScaleForABadMatrix) {
  Document *d = vlVelor;
  Floor *floor = d->currentFloor;
  d->currentFloor = nullptr;  // every floor is drawn, the view centre lies at level 0
  wxImage image = planImage();
  EXPECT_TRUE(image.IsOk());
  EXPECT_EQ(d->viewCentre.z, 0);
  d->currentFloor = floor;

  // A plan matrix whose x scale is 0 or not finite gives no scale read-out.
  Matrix kept = d->viewTransforms[vlPlanTransform][0];
  const int32_t kind = d->viewKind;
  d->viewKind = 1;
  kvShowScale();
  const std::string shown = statusText(4);
  for (double bad : {0.0, double(NAN), double(INFINITY)}) {
    for (int c = 0; c < 3; c++) d->viewTransforms[vlPlanTransform][0].m[0][c] = c == 0 ? bad : 0;
    kvShowScale();
    EXPECT_EQ(statusText(4), shown) << bad;
  }
  d->viewTransforms[vlPlanTransform][0] = kept;
  d->viewKind = kind;
}

TEST(Console, EchoesEvaluatesAndPrints) {
  typeConsoleLine("  (+ 1 2)  ");
  EXPECT_NE(consoleTranscript().find("(+ 1 2): 3"), std::string::npos) << consoleTranscript();
  EXPECT_TRUE(desk()->GetPromptPage()->GetInput()->GetValue().empty());

  // Blanks only: nothing is evaluated and the input keeps them.
  const std::string before = consoleTranscript();
  typeConsoleLine("   ");
  EXPECT_EQ(consoleTranscript(), before);
  EXPECT_EQ(std::string(desk()->GetPromptPage()->GetInput()->GetValue().utf8_str()), "   ");
  desk()->GetPromptPage()->GetInput()->SetValue("");
}

TEST(Console, WallPrimitiveShowsTheWallInPlan) {
  const int before = currentFloorWalls();
  const size_t echoed = consoleTranscript().size();
  typeConsoleLine("(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 0 0 3 '(-2 0 2 0))");
  // An unbound primitive would answer with an unbound variable (1085) or an
  // unknown procedure (1082) and add no wall.
  const std::string all = consoleTranscript();
  const std::string transcript = all.substr(std::min(echoed, all.size()));
  EXPECT_EQ(transcript.find(text(1085)), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find(text(1082)), std::string::npos) << transcript;
  ASSERT_EQ(currentFloorWalls(), before + 1) << consoleTranscript();
  pump(100);
  wxImage image = planImage();
  ASSERT_TRUE(image.IsOk());
  // The wall's axis from (-2, 0) to (2, 0) placed by the last paint's matrices.
  double x1, y1, x2, y2, z;
  gluProject(-2, 0, 0, dPlanModelview, dPlanProjection, iPlanViewport, &x1, &y1, &z);
  gluProject(2, 0, 0, dPlanModelview, dPlanProjection, iPlanViewport, &x2, &y2, &z);
  const int row = image.GetHeight() - 1 - (int)std::lround(y1);
  EXPECT_GT(drawnAlong(image, (int)x1 + 3, (int)x2 - 3, row, 25), 0.9);
}

// A polygon of the points (x, y) as a one-outline region.
static Region *outline(std::initializer_list<std::pair<double, double>> points) {
  Region *region = kwNewRegion();
  Polyline *p = kwNewPolyline();
  p->open = 0;
  for (auto [x, y] : points) {
    Vector v{x, y, 0, 1};
    kwAppendPolylinePoint(p, &v);
  }
  mmAppendItem(region->polylines, p);
  return region;
}

// The image pixel of a model point under the last paint's matrices.
static wxPoint pixelOf(const wxImage &image, double x, double y) {
  double wx, wy, wz;
  gluProject(x, y, 0, dPlanModelview, dPlanProjection, iPlanViewport, &wx, &wy, &wz);
  return wxPoint((int)std::lround(wx), image.GetHeight() - 1 - (int)std::lround(wy));
}

TEST(PlanView, SelfCrossingSlabIsFilledAndOutOfRangeIndexesAreClamped) {
  Document *d = vlVelor;
  Slab *slab = vlCopySlab(d->prototypes.slab);
  ASSERT_NE(slab, nullptr);
  kwFreeRegion(slab->region);
  slab->region = outline({{-1, 3}, {1, 5}, {1, 3}, {-1, 5}});  // a bow tie crossing at (0, 4)
  slab->fillColour = 999;  // past the palette: its last colour
  slab->lineColour = -5;
  slab->stipple = 42;
  slab->lineWidth = 0;
  vlLinkSlab(slab);
  // A zero-length wall with an opening: the opening has no direction and is skipped.
  Wall *wall = vlCopyWall(d->prototypes.wall);
  Vector p{3, -3, 0, 1};
  vlPlaceWall(wall, &p, &p);
  vlLinkWall(wall);
  Opening *opening = vlCopyOpening(d->prototypes.opening);
  opening->wall = wall;
  opening->start = 0, opening->end = 0.5;
  vlLinkOpening(opening);

  // The fill is read on a plan without the grid's and the heliodon's lines
  // and labels, which may pass over the slab in a narrow plan.
  const int grid = vlDefaultGrid, heliodon = vlDefaultHeliodon;
  vlDefaultGrid = vlDefaultHeliodon = 0;
  wxImage image = planImage();
  vlDefaultGrid = grid, vlDefaultHeliodon = heliodon;
  ASSERT_TRUE(image.IsOk());
  unsigned char r, g, b;
  vlPaletteColour(vlPaletteSize - 1, &r, &g, &b);
  for (double x : {-0.6, 0.6}) {
    wxPoint at = pixelOf(image, x, 4);
    ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < image.GetWidth() && at.y < image.GetHeight());
    EXPECT_NEAR(image.GetRed(at.x, at.y), r, 2) << x;
    EXPECT_NEAR(image.GetGreen(at.x, at.y), g, 2) << x;
    EXPECT_NEAR(image.GetBlue(at.x, at.y), b, 2) << x;
  }
}

TEST(PlanView, SequencePaletteClampsCompletion) {
  struct Case {
    double completion;
    int index;
  } cases[] = {{0, 14}, {9.9, 14}, {55, 84}, {100, 164}, {110, 164}, {-20, 14}, {double(NAN), 14}};
  for (const Case &c : cases) EXPECT_EQ(kvSequencePaletteIndex(c.completion), c.index) << c.completion;
}

TEST(PlanView, TextTextureMakesWhiteTransparentAndTurnsRowsUpsideDown) {
  wxImage image(2, 2);
  image.SetRGB(0, 0, 255, 255, 255);  // top row
  image.SetRGB(1, 0, 254, 255, 255);
  image.SetRGB(0, 1, 10, 20, 30);     // bottom row
  image.SetRGB(1, 1, 255, 255, 255);
  ASSERT_TRUE(floorCanvas()->MakeCurrent());
  GLuint texture = kvFloorCanvas::MakeTextTexture(image);
  unsigned char texels[2 * 2 * 4];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glDeleteTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, 0);
  const unsigned char expected[2 * 2 * 4] = {10, 20, 30, 255,    255, 255, 255, 0,   // texture row 0: the bottom row
                                             255, 255, 255, 0,   254, 255, 255, 255};
  for (int i = 0; i < 16; i++) EXPECT_EQ(texels[i], expected[i]) << i;
}

TEST(PlanView, CollapsedViewPaintsNothing) {
  kvFloorCanvas *canvas = floorCanvas();
  wxSize size = canvas->GetSize();
  canvas->SetSize(0, 0);
  wxImage *image = canvas->Snapshot();
  EXPECT_EQ(image, nullptr);
  delete image;
  canvas->SetSize(size);
  EXPECT_TRUE(planImage().IsOk());
}

TEST(PlanView, MouseReachesTheCoreOnlyWithAnActionAndLeavingEndsADrag) {
  Document *d = vlVelor;
  d->currentAction = 0;
  d->phase = 3;
  const Vector pointer = d->pointer;
  mouse(wxEVT_LEFT_DOWN, 50, 50, true);
  EXPECT_EQ(d->phase, 3);
  EXPECT_EQ(d->pointer.x, pointer.x);
  EXPECT_EQ(d->pointer.y, pointer.y);

  // A wall tool drag that leaves the canvas is released where it left.
  const int before = currentFloorWalls();
  const wxSize size = floorCanvas()->GetClientSize();
  d->currentAction = 30;
  mouse(wxEVT_LEFT_DOWN, size.x / 3, size.y * 3 / 4, true);
  mouse(wxEVT_MOTION, size.x / 2, size.y * 3 / 4, true);
  EXPECT_EQ(d->phase, 1);
  mouse(wxEVT_LEAVE_WINDOW, size.x / 2, size.y * 3 / 4, true);
  EXPECT_EQ(d->phase, 3);
  EXPECT_EQ(currentFloorWalls(), before + 1);
  EXPECT_EQ(statusText(1), text(217) + " ");
  d->currentAction = 50;
}

// The wheel runs the zoom tool for one notch; the tool and the view kind in
// place before are in place again afterwards.
TEST(PlanView, WheelGivesTheToolAndViewKindBack) {
  Document *d = vlVelor;
  d->currentAction = 30;
  d->viewKind = 4;
  const Matrix before = d->viewTransforms[vlPlanTransform][0];
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_x = 100, wheel.m_y = 100;
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  floorCanvas()->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_EQ(d->currentAction, 30);
  EXPECT_EQ(d->viewKind, 4);
  d->viewTransforms[vlPlanTransform][0] = before;
  d->currentAction = 50;
  d->viewKind = 1;
}

TEST(PlanPaintTiming, ThousandWallsWithOpenings) {
  Document *d = vlVelor;
  ASSERT_TRUE(d && d->currentFloor && d->prototypes.wall && d->prototypes.opening);
  for (int i = 0; i < 1000; i++) {
    Wall *w = vlCopyWall(d->prototypes.wall);
    ASSERT_NE(w, nullptr);
    const double x = (i % 40) * 0.5 - 10, y = (i / 40) * 0.5 - 6;
    Vector a{x, y, 0, 1}, b{x + 0.45, y, 0, 1};
    vlPlaceWall(w, &a, &b);
    vlLinkWall(w);
    vlJoinWall(w);
    if (i % 3 == 0 && i < 900) {
      Opening *o = vlCopyOpening(d->prototypes.opening);
      ASSERT_NE(o, nullptr);
      o->wall = w;
      o->start = 0.1;
      o->end = 0.35;
      o->apron = (i % 2) ? 1.1 : 0;
      vlLinkOpening(o);
    }
  }
  planImage();  // first paint
  const int paints = 10;
  wxStopWatch watch;
  for (int i = 0; i < paints; i++) planImage();
  const double ms = watch.Time() / double(paints);
  std::printf("plan paint of %d walls: %.1f ms per paint (%dx%d)\n", currentFloorWalls(), ms,
              floorCanvas()->GetClientSize().x, floorCanvas()->GetClientSize().y);
  RecordProperty("paint_ms", std::to_string(ms));
  EXPECT_GE(currentFloorWalls(), 1000);

  // A scanned plan of 2048 x 1536 pixels under the walls: its image is
  // uploaded at every paint.
  Raster *raster = vlCopyRaster(d->prototypes.raster);
  ASSERT_NE(raster, nullptr);
  const int w = 2048, h = 1536;
  unsigned char *pixels = static_cast<unsigned char *>(mmAllocate((size_t)w * h * 3));
  ASSERT_NE(pixels, nullptr);
  for (size_t i = 0; i < (size_t)w * h * 3; i++) pixels[i] = (unsigned char)(i * 7);
  mmRelease(raster->pixels);
  raster->pixels = pixels;
  raster->width = w, raster->height = h;
  int corner = 0;
  const double corners[4][2] = {{-10, -8}, {-10, 8}, {10, 8}, {10, -8}};
  for (ListNode *n = raster->rectangle->coordinates->first; n && corner < 4; n = n->next, corner++) {
    Coordinate *c = static_cast<Coordinate *>(n->item);
    c->position.x = corners[corner][0], c->position.y = corners[corner][1];
  }
  raster->floor = d->currentFloor;
  ASSERT_EQ(vlLinkRaster(raster), 1);
  planImage();
  wxStopWatch rasterWatch;
  for (int i = 0; i < paints; i++) planImage();
  std::printf("plan paint with a %dx%d raster: %.1f ms per paint\n", w, h, rasterWatch.Time() / double(paints));
}
