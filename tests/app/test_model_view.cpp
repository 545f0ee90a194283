// The 3-D view, OpenGL text, snapshots, the plan's overlays and the display
// toggles in the running application: what a user sees (pixels read back from
// the views, the menu's check marks and the toolbar's toggles) after each step.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <cmath>
#include <cstring>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/display_toggles.h"
#include "app/shell/refresh.h"
#include "app/view_export.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/settings.h"
#include "tests/app/app_test.h"
#include "views/animation_frames.h"
#include "views/floor_canvas.h"
#include "views/gl_text.h"
#include "views/model_canvas.h"
#include "views/scene/model_scene.h"
#include "views/scene/overlays.h"
#include "views/scene/traced_frames.h"

using namespace apptest;

namespace {

kvModelCanvas *modelCanvas() { return desk()->GetModelCanvas(); }

// Shows the 3-D view's pane (the Perspective view mode) and waits until it
// is on screen with a size.
void showModelView() {
  desk()->ProcessCommand(1033);
  ASSERT_TRUE(pumpUntil([] { return modelCanvas()->IsShownOnScreen() && modelCanvas()->GetClientSize().y > 50; },
                        3000));
}

wxImage modelImage() {
  wxImage *image = modelCanvas()->Snapshot();
  if (!image) return wxImage();
  wxImage copy = *image;
  delete image;
  return copy;
}

void modelMouse(wxEventType type, int x, int y, bool leftDown) { mouse(modelCanvas(), type, x, y, leftDown); }

bool isWhite(const wxImage &image, int x, int y) {
  return image.GetRed(x, y) > 245 && image.GetGreen(x, y) > 245 && image.GetBlue(x, y) > 245;
}

// A red box of 1 m centred on the current camera's target, the only solid.
class ModelView : public ::testing::Test {
 protected:
  void SetUp() override {
    showModelView();
    Document *d = vlVelor;
    ASSERT_NE(d, nullptr);
    savedSolids = d->solids;
    d->solids = mmNewList(nullptr, kwFreeSolid);
    Solid *box = kwNewBox(1, 1, 1, 0);
    ASSERT_NE(box, nullptr);
    const Vector &t = d->currentCamera->target;
    Matrix m;
    kwTranslationMatrix(&m, t.x - (box->bounds.minimum.x + box->bounds.maximum.x) / 2,
                        t.y - (box->bounds.minimum.y + box->bounds.maximum.y) / 2,
                        t.z - (box->bounds.minimum.z + box->bounds.maximum.z) / 2);
    kwTransformSolid(box, &m);
    box->colour[0] = 1, box->colour[1] = 0, box->colour[2] = 0, box->colour[3] = 1;
    mmAppendItem(d->solids, box);
    kvSolidsChanged();
    grid = vlDefaultGrid, heliodon = vlDefaultHeliodon;
    vlDefaultGrid = vlDefaultHeliodon = 0;
    kvModelCanvas::ResetView();
  }
  void TearDown() override {
    Document *d = vlVelor;
    mmFreeList(d->solids);
    d->solids = savedSolids;
    kvSolidsChanged();
    vlDefaultGrid = grid, vlDefaultHeliodon = heliodon;
    kvModelCanvas::ResetView();
  }
  List *savedSolids = nullptr;
  int grid = 1, heliodon = 1;
};

TEST_F(ModelView, BoxIsDrawnLitOnWhite) {
  const wxImage image = modelImage();
  ASSERT_TRUE(image.IsOk());
  const wxSize size = modelCanvas()->GetClientSize();
  EXPECT_EQ(image.GetWidth(), size.x);
  EXPECT_EQ(image.GetHeight(), size.y);
  const int cx = image.GetWidth() / 2, cy = image.GetHeight() / 2;
  // The target is at the centre of the view: the box covers it, red and lit
  // (neither black nor the full colour: ambient plus diffuse light).
  EXPECT_GT(image.GetRed(cx, cy), 60);
  EXPECT_GT(image.GetRed(cx, cy), image.GetGreen(cx, cy) + 40);
  EXPECT_LT(image.GetGreen(cx, cy), 60);
  // The corners show the background.
  for (auto [x, y] : {std::pair{2, 2}, {image.GetWidth() - 3, 2}, {2, image.GetHeight() - 3},
                      {image.GetWidth() - 3, image.GetHeight() - 3}})
    EXPECT_TRUE(isWhite(image, x, y)) << x << "," << y;
  // The grid, when shown, draws grey lines on the ground.
  vlDefaultGrid = 1;
  const wxImage withGrid = modelImage();
  int changed = 0;
  for (int y = 0; y < image.GetHeight(); y += 2)
    for (int x = 0; x < image.GetWidth(); x += 2)
      if (isWhite(image, x, y) && !isWhite(withGrid, x, y)) changed++;
  EXPECT_GT(changed, 20);
}

TEST_F(ModelView, SolidsAreSentOncePerRegeneration) {
  modelImage();
  const unsigned sent = modelCanvas()->SolidsSent();
  modelImage();
  modelImage();
  EXPECT_EQ(modelCanvas()->SolidsSent(), sent);  // paints replay the list
  // A regeneration, a solid moved in place, radiation colours: sent again.
  kvSolidsChanged();
  modelImage();
  EXPECT_EQ(modelCanvas()->SolidsSent(), sent + 1);
  Solid *box = static_cast<Solid *>(vlVelor->solids->first->item);
  Matrix m;
  kwTranslationMatrix(&m, 0.25, 0, 0);
  kwTransformSolid(box, &m);
  modelImage();
  EXPECT_EQ(modelCanvas()->SolidsSent(), sent + 2);
  vlDefaultRadiation = 1;
  modelImage();
  vlDefaultRadiation = 0;
  EXPECT_EQ(modelCanvas()->SolidsSent(), sent + 3);
}

TEST_F(ModelView, PngExportWritesTheViewAsShown) {
  const wxString path = wxFileName::CreateTempFileName("kv3d") + ".png";
  ASSERT_TRUE(kvSaveViewPng(4, path));
  wxImage saved;
  ASSERT_TRUE(saved.LoadFile(path, wxBITMAP_TYPE_PNG));
  const wxImage shown = modelImage();
  ASSERT_EQ(saved.GetWidth(), shown.GetWidth());
  ASSERT_EQ(saved.GetHeight(), shown.GetHeight());
  // Rows from the top: the box's red at the centre, white at the top row.
  EXPECT_EQ(saved.GetRed(saved.GetWidth() / 2, saved.GetHeight() / 2),
            shown.GetRed(shown.GetWidth() / 2, shown.GetHeight() / 2));
  EXPECT_TRUE(isWhite(saved, saved.GetWidth() / 2, 1));
  wxRemoveFile(path);
  // A folder that does not exist: nothing written, failure reported.
  EXPECT_FALSE(kvSaveViewPng(4, "/nonexistent-folder/view.png"));
  EXPECT_FALSE(wxFileName::FileExists("/nonexistent-folder/view.png.part"));
  EXPECT_FALSE(kvSaveViewPng(8, path));  // no picture of that view here
}

TEST_F(ModelView, DragTurnsTheViewAndWheelZooms) {
  const wxImage before = modelImage();
  const wxSize size = modelCanvas()->GetClientSize();
  const int quarter = size.x / 4, y = size.y / 2;
  int x = size.x / 2 + quarter / 2;
  modelMouse(wxEVT_LEFT_DOWN, x, y, true);
  for (int i = 0; i < 4; i++) {
    x -= quarter / 4;
    modelMouse(wxEVT_MOTION, x, y, true);
  }
  modelMouse(wxEVT_LEFT_UP, x, y, false);
  // A quarter of the view's width turns by one radian (up to rounding).
  EXPECT_NEAR(dCameraRotationY, double(4 * (quarter / 4)) / quarter, 1e-9);
  EXPECT_EQ(dCameraRotationX, 0);
  const wxImage after = modelImage();
  int differing = 0;
  for (int j = 0; j < before.GetHeight(); j += 2)
    for (int i = 0; i < before.GetWidth(); i += 2)
      if (std::abs(before.GetRed(i, j) - after.GetRed(i, j)) + std::abs(before.GetGreen(i, j) - after.GetGreen(i, j)) > 30)
        differing++;
  EXPECT_GT(differing, 50);

  // A press and release without motion changes nothing.
  const double turned = dCameraRotationY;
  modelMouse(wxEVT_LEFT_DOWN, 10, 10, true);
  modelMouse(wxEVT_LEFT_UP, 10, 10, false);
  EXPECT_EQ(dCameraRotationY, turned);

  // Two turns away and two toward: the zoom comes back to 1.
  for (int rotation : {120, 120, -120, -120}) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(modelCanvas());
    wheel.m_wheelRotation = rotation;
    wheel.m_wheelDelta = 120;
    modelCanvas()->GetEventHandler()->ProcessEvent(wheel);
  }
  EXPECT_NEAR(dCameraZoom, 1, 1e-12);
}

TEST_F(ModelView, WalkModeTurnsAndMovesTheWalkCamera) {
  const wxImage normal = modelImage();
  desk()->ProcessCommand(1043);  // Walk on: the walk camera takes the current one's place
  ASSERT_EQ(vlDefaultWalk, 1);
  // Freshly placed, it shows the picture of the current camera.
  const wxImage walking = modelImage();
  ASSERT_EQ(walking.GetWidth(), normal.GetWidth());
  int differing = 0;
  for (int y = 0; y < normal.GetHeight(); y++)
    for (int x = 0; x < normal.GetWidth(); x++)
      if (std::abs(normal.GetRed(x, y) - walking.GetRed(x, y)) > 8) differing++;
  EXPECT_LT(differing, normal.GetWidth() * normal.GetHeight() / 1000);
  const Camera *current = vlVelor->currentCamera;
  EXPECT_NEAR(vlDefaultCamera.viewer.x, current->viewer.x, 1e-9);
  EXPECT_NEAR(vlDefaultCamera.target.y, current->target.y, 1e-9);
  const Vector viewer = vlDefaultCamera.viewer;
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetEventObject(modelCanvas());
  wheel.m_wheelRotation = -120;  // toward the user: one metre forward
  wheel.m_wheelDelta = 120;
  modelCanvas()->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_NEAR(std::hypot(vlDefaultCamera.viewer.x - viewer.x, vlDefaultCamera.viewer.y - viewer.y), 1, 1e-9);
  EXPECT_EQ(vlDefaultCamera.viewer.z, viewer.z);
  desk()->ProcessCommand(1043);
  EXPECT_EQ(vlDefaultWalk, 0);
}

TEST_F(ModelView, TracedPictureKeepsItsOwnSize) {
  pucRayTraceImage = kvTracedPicture();
  desk()->ProcessCommand(1081);  // Render on: the view is traced at its size
  ASSERT_EQ(iRayTraceDisplay, 1);
  wxImage image = modelImage();
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetWidth(), modelCanvas()->GetClientSize().x);
  EXPECT_EQ(image.GetHeight(), modelCanvas()->GetClientSize().y);
  // The red box sits at the camera's target, in the middle of the picture.
  const int cx = image.GetWidth() / 2, cy = image.GetHeight() / 2;
  EXPECT_GT(image.GetRed(cx, cy), image.GetGreen(cx, cy) + 40);
  EXPECT_GT(image.GetRed(cx, cy), image.GetBlue(cx, cy) + 40);
  // A picture traced at another size is shown and exported at that size.
  pucRayTraceImage.width = 40, pucRayTraceImage.height = 30;
  pucRayTraceImage.pixels.assign(40 * 30 * 3, 0);
  for (size_t i = 0; i < pucRayTraceImage.pixels.size(); i += 3) pucRayTraceImage.pixels[i + 2] = 200;
  image = modelImage();
  EXPECT_EQ(image.GetWidth(), 40);
  EXPECT_EQ(image.GetHeight(), 30);
  EXPECT_EQ(image.GetBlue(20, 15), 200);
  ASSERT_TRUE(modelCanvas()->DrawView());
  unsigned char pixel[3] = {};
  const int h = modelCanvas()->GetClientSize().y;
  glReadBuffer(GL_BACK);
  glReadPixels(5, h - 5, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);  // inside the picture, top-left
  EXPECT_GT(pixel[2], 150);
  EXPECT_LT(pixel[0], 50);
  glReadPixels(100, h - 100, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);  // outside it: white
  EXPECT_GT(pixel[0], 245);
  desk()->ProcessCommand(1081);
  EXPECT_EQ(iRayTraceDisplay, 0);
  pucRayTraceImage = kvTracedPicture();
}

// The walk-through writes its frames beside the executable, numbered from 1,
// as PNG pictures of the asked size; the current camera is put back.
TEST_F(ModelView, AnimationWritesItsFramesAsPictures) {
  Document *d = vlVelor;
  Camera *extra = vlCopyCamera(d->currentCamera);
  ASSERT_NE(extra, nullptr);
  const Vector viewer{-6, 4, 3, 1}, target = d->currentCamera->target;
  ASSERT_EQ(vlPlaceCamera(extra, &viewer, &target), 1);
  ASSERT_EQ(vlLinkCamera(extra), 1);
  const int frames = iFrameCount;
  iFrameCount = 2;  // two cameras: at least 2 steps on the one span
  const Vector before = d->currentCamera->viewer;
  const wxString folder = kvAnimationFolder();
  std::vector<unsigned char> last;
  ASSERT_TRUE(kvTraceAnimationFrames(64, 48, &last));
  EXPECT_EQ(last.size(), 64u * 48u * 3u);
  for (int frame = 1; frame <= 2; frame++) {
    wxImage picture(folder + wxString::Format("%08d.png", frame), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(picture.IsOk()) << frame;
    EXPECT_EQ(picture.GetWidth(), 64);
    EXPECT_EQ(picture.GetHeight(), 48);
  }
  EXPECT_EQ(d->currentCamera->viewer.x, before.x);
  iFrameCount = frames;
  vlUnlinkCamera(extra);
  vlFreeCamera(extra);
  wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// ---- OpenGL text ----

// Pixels of the label drawn in red on white into the 3-D view's back buffer.
int redLabelPixels(const wxString &text, kvGLTextCache *cache) {
  kvModelCanvas *canvas = modelCanvas();
  if (!canvas->MakeCurrent()) return -1;
  const wxSize size = canvas->GetClientSize();
  glViewport(0, 0, size.x, size.y);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, size.x, 0, size.y);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor3d(1, 0, 0);
  kvUseGLTextCache(cache);
  kvDrawGLText(nullptr, text, 10, 10, 0, 20);
  kvUseGLTextCache(nullptr);
  glDisable(GL_TEXTURE_2D);
  std::vector<unsigned char> pixels((size_t)size.x * size.y * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  int red = 0, other = 0;
  for (size_t i = 0; i < pixels.size(); i += 3) {
    if (pixels[i] > 200 && pixels[i + 1] < 120 && pixels[i + 2] < 120) red++;
    // Edges blend red into white: full red, green equal to blue. Anything
    // else (black, grey, another hue) is not the label's colour.
    else if (pixels[i] < 230 || std::abs(pixels[i + 1] - pixels[i + 2]) > 12) other++;
  }
  glEnable(GL_DEPTH_TEST);
  return other == 0 ? red : -other;
}

TEST(GLText, LatinAndArabicHaveExtentAndShowInTheirColour) {
  showModelView();
  ASSERT_TRUE(modelCanvas()->MakeCurrent());
  const wxString texts[] = {"Velor 3-D", wxString::FromUTF8("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd9\x83\xd9\x85")};
  for (const wxString &text : texts) {
    wxGLString string(text);
    string.setFont(kvGLTextFont(12));
    ASSERT_TRUE(string.consolidate(nullptr)) << text.utf8_str();
    EXPECT_GT(string.drawable.width, 10);
    EXPECT_GT(string.drawable.height, 5);
    EXPECT_GT(redLabelPixels(text, nullptr), 20) << text.utf8_str();
  }
}

TEST(GLText, BlankAndZeroWidthTextsDrawNothing) {
  showModelView();
  ASSERT_TRUE(modelCanvas()->MakeCurrent());
  wxGLString zeroWidth(wxString::FromUTF8("\xe2\x80\x8b"));  // a zero-width space
  zeroWidth.setFont(kvGLTextFont(12));
  EXPECT_FALSE(zeroWidth.consolidate(nullptr));
  wxGLString empty;
  EXPECT_FALSE(empty.consolidate(nullptr));
  EXPECT_EQ(redLabelPixels("    ", nullptr), 0);
}

TEST(GLText, CachedLabelsAreMadeOnce) {
  showModelView();
  ASSERT_TRUE(modelCanvas()->MakeCurrent());
  kvGLTextCache cache;
  const int first = redLabelPixels("Label 1", &cache);
  EXPECT_GT(first, 20);
  EXPECT_EQ(cache.Made(), 1u);
  EXPECT_EQ(redLabelPixels("Label 1", &cache), first);  // the same picture from the kept texture
  EXPECT_EQ(cache.Made(), 1u);
  redLabelPixels("Label 2", &cache);
  EXPECT_EQ(cache.Made(), 2u);
  cache.capacity = 2;
  redLabelPixels("Label 3", &cache);  // the least recently used label goes
  EXPECT_EQ(cache.Size(), 2u);
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0u);
}

// A cache's first atlas page is small and the later ones large: a label in
// the first page, one in a later page, and a label too wide for the small
// page made first in a cache, each shows as the same text drawn alone.
TEST(GLText, LabelsShowAsDrawnAloneInEveryPage) {
  showModelView();
  ASSERT_TRUE(modelCanvas()->MakeCurrent());
  kvGLTextCache small, wide;
  for (int i = 0; i < 80; i++) ASSERT_GT(redLabelPixels(wxString::Format("Label %d", i), &small), 20) << i;
  const wxString wideText = "A label far wider than the first page of an atlas";
  ASSERT_GT(redLabelPixels(wideText, &wide), 20);
  const struct {
    kvGLTextCache *cache;
    wxString text;
  } cases[] = {{&small, "Label 0"}, {&small, "Label 79"}, {&wide, wideText}};
  for (const auto &c : cases) {
    const int alone = redLabelPixels(c.text, nullptr);
    const int kept = redLabelPixels(c.text, c.cache);
    EXPECT_GT(alone, 20) << c.text;
    EXPECT_NEAR(kept, alone, alone / 10) << c.text;
  }
  EXPECT_EQ(small.Made(), 80u);
  small.Clear();
  wide.Clear();
}

// ---- Overlays in the plan ----

int cyanPixels(const wxImage &image) {
  int n = 0;
  for (int y = 0; y < image.GetHeight(); y++)
    for (int x = 0; x < image.GetWidth(); x++)
      if (image.GetRed(x, y) < 80 && image.GetGreen(x, y) > 200 && image.GetBlue(x, y) > 200) n++;
  return n;
}

int greyBandPixels(const wxImage &image) {
  int n = 0;
  for (int y = 0; y < image.GetHeight(); y++)
    for (int x = 0; x < image.GetWidth(); x++) {
      const int r = image.GetRed(x, y);
      if (r > 110 && r < 145 && image.GetGreen(x, y) == r && image.GetBlue(x, y) == r) n++;
    }
  return n;
}

TEST(PlanOverlays, MarkerAndBandStayUntilDrawnAgain) {
  Document *d = vlVelor;
  const int32_t kind = d->viewKind;
  d->viewKind = 1;
  kvClearOverlays();
  const int cyanBefore = cyanPixels(planImage());
  const Vector centre = d->viewCentre;
  kvDrawSnapMarker(&centre, 0);
  EXPECT_EQ(d->markerKind, 0);
  pump(50);
  // Shown after any number of repaints.
  EXPECT_GT(cyanPixels(planImage()), cyanBefore + 10);
  EXPECT_GT(cyanPixels(planImage()), cyanBefore + 10);
  kvDrawSnapMarker(&d->markerPoint, 4);
  EXPECT_EQ(d->markerKind, 4);
  EXPECT_EQ(cyanPixels(planImage()), cyanBefore);

  const int greyBefore = greyBandPixels(planImage());
  const Vector corner{centre.x + 1, centre.y + 1, centre.z, 1};
  kvDrawRubberBand(&centre, &corner);
  EXPECT_GT(greyBandPixels(planImage()), greyBefore + 10);
  kvDrawRubberBand(&centre, &corner);
  EXPECT_EQ(greyBandPixels(planImage()), greyBefore);
  d->viewKind = kind;
}

// ---- Display toggles ----

bool menuChecked(int id) {
  wxMenuItem *item = desk()->GetMenuBar()->FindItem(id);
  return item && item->IsChecked();
}

bool toolToggled(int id) {
  for (wxAuiToolBar *bar : {desk()->GetDisplayToolbar(), desk()->GetGenericToolbar()})
    if (bar && bar->FindTool(id)) return bar->GetToolToggled(id);
  return false;
}

bool hasTool(int id) {
  for (wxAuiToolBar *bar : {desk()->GetDisplayToolbar(), desk()->GetGenericToolbar()})
    if (bar && bar->FindTool(id)) return true;
  return false;
}

TEST(DisplayToggles, EachFlipsItsSettingAndBothChecks) {
  const int ids[] = {1040, 1041, 1042, 1043, 1044, 1045, 1046, 1048, 1049, 1050, 1081, 1082, 1091, 1092};
  for (int id : ids) {
    int *setting = kvDisplaySetting(id);
    ASSERT_NE(setting, nullptr);
    const int before = *setting;
    // From the menu (a command by number): the toolbar follows.
    desk()->ProcessCommand(id);
    EXPECT_EQ(*setting, !before) << id;
    EXPECT_EQ(menuChecked(id), *setting != 0) << id;
    if (hasTool(id)) {
      EXPECT_EQ(toolToggled(id), *setting != 0) << id;
    }
    // From the toolbar: the menu item follows.
    if (hasTool(id)) {
      wxCommandEvent tool(wxEVT_TOOL, id);
      tool.SetEventObject(desk()->GetDisplayToolbar());
      desk()->GetEventHandler()->ProcessEvent(tool);
    } else {
      desk()->ProcessCommand(id);
    }
    EXPECT_EQ(*setting, before) << id;
    EXPECT_EQ(menuChecked(id), before != 0) << id;
    if (hasTool(id)) {
      EXPECT_EQ(toolToggled(id), before != 0) << id;
    }
  }
}

TEST(DisplayToggles, FirstUseOfGridTurnsItOff) {
  ASSERT_EQ(vlDefaultGrid, 1);
  desk()->ProcessCommand(1040);
  EXPECT_EQ(vlDefaultGrid, 0);
  desk()->ProcessCommand(1040);
  EXPECT_EQ(vlDefaultGrid, 1);
}

TEST(DisplayToggles, DemoTimerExistsWhileOnAndStepsTheSequence) {
  EXPECT_EQ(desk()->GetAnimationTimer(), nullptr);
  vlDefaultTimerCount = 0;
  desk()->ProcessCommand(1092);
  ASSERT_NE(desk()->GetAnimationTimer(), nullptr);
  EXPECT_TRUE(desk()->GetAnimationTimer()->IsRunning());
  EXPECT_EQ(desk()->GetAnimationTimer()->GetInterval(), 100);
  // A tick steps the time through the task dates (or leaves it when there
  // is no task), never to the largest double.
  double expected = vlDefaultTimerCount;
  const bool steps = kvDemoStep(&expected);
  wxTimerEvent tick(*desk()->GetAnimationTimer());
  desk()->GetEventHandler()->ProcessEvent(tick);
  EXPECT_EQ(vlDefaultTimerCount, steps ? expected : 0);
  // A tick that arrives while a regeneration runs is dropped.
  const double before = vlDefaultTimerCount;
  kvRefreshWindows windows;
  windows.present = true;
  windows.update = [](int) {
    wxTimerEvent late(*desk()->GetAnimationTimer());
    desk()->GetEventHandler()->ProcessEvent(late);
  };
  kvRefreshViewsWith(4, 1, windows);
  EXPECT_EQ(vlDefaultTimerCount, before);
  desk()->ProcessCommand(1092);
  EXPECT_EQ(desk()->GetAnimationTimer(), nullptr);
  vlDefaultTimerCount = 0;
}

}  // namespace

// ---- One GL context for every view ----

bool samePicture(const wxImage &a, const wxImage &b) {
  return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
         std::memcmp(a.GetData(), b.GetData(), (size_t)a.GetWidth() * a.GetHeight() * 3) == 0;
}

// The views draw with one GL context: a view's picture is the same whichever
// view drew before it, and a pointer in the plan after the 3-D view has drawn
// lands where it points (it un-projects with the plan's own matrices).
TEST_F(ModelView, EachViewDrawsAndPointsWhateverViewDrewLast) {
  ASSERT_TRUE(floorCanvas()->IsShownOnScreen());
  planImage();
  const wxImage planAfterPlan = planImage();
  const wxImage modelAfterPlan = modelImage();
  const wxImage modelAfterModel = modelImage();
  const wxImage planAfterModel = planImage();
  EXPECT_TRUE(samePicture(planAfterPlan, planAfterModel));
  EXPECT_TRUE(samePicture(modelAfterPlan, modelAfterModel));
  EXPECT_GT(modelAfterModel.GetWidth(), 50);

  modelImage();
  const wxSize plan = floorCanvas()->GetClientSize();
  const int x1 = plan.x * 3 / 10, x2 = plan.x * 6 / 10, y = plan.y * 2 / 3;
  const int walls = currentFloorWalls();
  drawWall(x1, x2, y);
  ASSERT_EQ(currentFloorWalls(), walls + 1);
  const wxImage after = planImage();
  int drawn = 0, total = 0;
  for (int x = x1 + 10; x <= x2 - 10; x++, total++)
    for (int dy = -4; dy <= 4; dy++)
      if (isDrawn(after, x, y + dy)) {
        drawn++;
        break;
      }
  EXPECT_GT(drawn, total * 9 / 10);
}
