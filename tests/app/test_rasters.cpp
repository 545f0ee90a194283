// Raster pictures in the running application: PNG, JPEG and TIFF files
// written by the test are loaded, drawn on the plan (pixels read back), saved
// with the document and read again; a picture that has gone is offered for
// relinking after the read, and cancelling leaves a black picture of the
// recorded size. Commands without a menu item reach the window's handlers;
// an information request the server cannot answer says so in a message box.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/image.h>
#include <wx/testing.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/app/app_test.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/form_post.h"
#include "reports/report_canvas.h"
#include "app/startup.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/anchor.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/native_file.h"
#include "model/raster.h"

using namespace apptest;

namespace {

std::string scratch(const char *name) {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f = std::filesystem::temp_directory_path() / ("velor_rasters_" + std::to_string(getpid()));
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f;
  }();
  return (folder / name).string();
}

// A 40 x 20 picture, red on the left half and blue on the right.
std::string writePicture(const char *name, wxBitmapType type) {
  wxImage image(40, 20);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 40; x++) image.SetRGB(x, y, x < 20 ? 220 : 20, 20, x < 20 ? 20 : 220);
  const std::string path = scratch(name);
  EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), type));
  return path;
}

struct Colours {
  int red = 0, blue = 0;
  double redX = 0, blueX = 0;  // mean columns
};

Colours planColours() {
  kvRefreshViews(1, 1);
  pump(50);
  const wxImage image = planImage();
  Colours c;
  for (int y = 0; y < image.GetHeight(); y++)
    for (int x = 0; x < image.GetWidth(); x++) {
      const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      if (r > 170 && g < 80 && b < 80) c.red++, c.redX += x;
      if (b > 170 && g < 80 && r < 80) c.blue++, c.blueX += x;
    }
  if (c.red) c.redX /= c.red;
  if (c.blue) c.blueX /= c.blue;
  return c;
}

// A raster of the picture on the current floor, 8 m by 4 m around the
// centre of the plan, as the raster tool makes it.
Raster *placeRaster(const std::string &path) {
  Document *d = vlVelor;
  Raster *raster = vlCopyRaster(d->prototypes.raster);
  std::snprintf(raster->fileName, sizeof raster->fileName, "%s", path.c_str());
  raster->width = 40;
  raster->height = 20;
  kvLoadRaster(raster);
  const Vector c = d->viewCentre;
  const Vector corners[4] = {{c.x - 4, c.y + 2, 0, 1}, {c.x - 4, c.y - 2, 0, 1}, {c.x + 4, c.y - 2, 0, 1},
                             {c.x + 4, c.y + 2, 0, 1}};
  int i = 0;
  for (ListNode *n = raster->rectangle->coordinates->first; n && i < 4; n = n->next)
    static_cast<Coordinate *>(n->item)->position = corners[i++];
  raster->floor = d->currentFloor;
  EXPECT_EQ(vlLinkRaster(raster), 1);
  kvPlaceRaster(raster);
  return raster;
}

Raster *firstRaster() {
  const Floor *floor = vlVelor->currentFloor;
  return floor && floor->rasters && floor->rasters->first ? static_cast<Raster *>(floor->rasters->first->item)
                                                          : nullptr;
}

class Rasters : public ::testing::Test {
 protected:
  void SetUp() override {
    vlInitDocument();
    vlVelor->viewKind = 1;
  }
  void TearDown() override { vlInitDocument(); }
};

TEST_F(Rasters, EachFormatShowsOnThePlanAndSurvivesSaveAndOpen) {
  struct Case {
    const char *file;
    wxBitmapType type;
  } cases[] = {{"plan.png", wxBITMAP_TYPE_PNG}, {"plan.jpg", wxBITMAP_TYPE_JPEG}, {"plan.tif", wxBITMAP_TYPE_TIFF}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    vlInitDocument();
    vlVelor->viewKind = 1;
    const Colours empty = planColours();
    EXPECT_EQ(empty.red, 0);
    Raster *raster = placeRaster(writePicture(c.file, c.type));
    ASSERT_EQ(raster->width, 40);
    ASSERT_EQ(raster->height, 20);
    EXPECT_GT(raster->pixels[0], 170);  // top-left red
    EXPECT_EQ(raster->alpha[0], 255);   // no alpha channel: opaque
    const Colours shown = planColours();
    EXPECT_GT(shown.red, 20);
    EXPECT_GT(shown.blue, 20);
    EXPECT_LT(shown.redX, shown.blueX);

    const std::string saved = scratch((std::string(c.file) + ".vlf").c_str());
    ASSERT_EQ(vlWriteDocument(wxString::FromUTF8(saved).ToStdWstring().c_str()), 1);
    vlInitDocument();
    vlVelor->viewKind = 1;
    EXPECT_EQ(planColours().red, 0);
    ASSERT_EQ(kvReadNativeFile(wxString::FromUTF8(saved)), 1);
    vlVelor->viewKind = 1;
    Raster *read = firstRaster();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->width, 40);
    EXPECT_GT(read->pixels[0], 170);
    const Colours again = planColours();
    EXPECT_GT(again.red, 20);
    EXPECT_GT(again.blue, 20);
  }
}

TEST_F(Rasters, MissingPictureIsOfferedAfterTheReadAndCancelGivesBlack) {
  const std::string picture = writePicture("gone.png", wxBITMAP_TYPE_PNG);
  placeRaster(picture);
  const std::string saved = scratch("gone.vlf");
  ASSERT_EQ(vlWriteDocument(wxString::FromUTF8(saved).ToStdWstring().c_str()), 1);
  std::filesystem::remove(picture);
  vlInitDocument();
  wxTEST_DIALOG(EXPECT_EQ(kvReadNativeFile(wxString::FromUTF8(saved)), 1),
                wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL).Describe("the relink dialog"));
  Raster *read = firstRaster();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->width, 40);
  EXPECT_EQ(read->height, 20);
  EXPECT_EQ(read->pixels[0], 0);
  EXPECT_EQ(read->pixels[40 * 20 * 3 - 1], 0);
  EXPECT_STREQ(read->fileName, picture.c_str());

  // Relinked to a picture of the recorded size: the new path is kept.
  const std::string moved = writePicture("moved.png", wxBITMAP_TYPE_PNG);
  vlInitDocument();
  wxTEST_DIALOG(EXPECT_EQ(kvReadNativeFile(wxString::FromUTF8(saved)), 1),
                wxExpectModal<wxFileDialog>(wxString::FromUTF8(moved)));
  read = firstRaster();
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->fileName, moved.c_str());
  EXPECT_GT(read->pixels[0], 170);
}

TEST_F(Rasters, AnchorsTurnThePicture) {
  Raster *raster = placeRaster(writePicture("turn.png", wxBITMAP_TYPE_PNG));
  EXPECT_EQ(raster->geoWidth, 40);  // the rectangle's top edge is level: a plain copy
  EXPECT_EQ(raster->geoHeight, 20);
  // A quarter turn: image (0, 0) at (0, 0), image (40, 20) at (-20, 40).
  for (int k = 0; k < 2; k++) {
    Anchor *a = vlCopyAnchor(vlVelor->prototypes.anchor);
    a->raster = raster;
    a->imagePoint = k ? Vector{40, 20, 0, 1} : Vector{0, 0, 0, 1};
    a->modelPoint = k ? Vector{-20, 40, 0, 1} : Vector{0, 0, 0, 1};
    ASSERT_EQ(vlLinkAnchor(a), 1);
  }
  kvPlaceRaster(raster);
  EXPECT_NEAR(raster->geoWidth, 20, 2);
  EXPECT_NEAR(raster->geoHeight, 40, 2);
  const Coordinate *topLeft = static_cast<Coordinate *>(raster->geoRectangle->coordinates->first->item);
  EXPECT_NEAR(topLeft->position.x, -20, 1e-9);
  EXPECT_NEAR(topLeft->position.y, 0, 1e-9);
}

TEST_F(Rasters, OversizedPictureIsScaledDown) {
  wxImage image(5000, 10);
  image.SetRGB(wxRect(0, 0, 5000, 10), 220, 20, 20);
  const std::string path = scratch("wide.png");
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
  Raster *raster = vlCopyRaster(vlVelor->prototypes.raster);
  std::snprintf(raster->fileName, sizeof raster->fileName, "%s", path.c_str());
  raster->width = 5000;
  raster->height = 10;
  kvLoadRaster(raster);
  EXPECT_EQ(raster->width, 4096);
  EXPECT_EQ(raster->height, 8);
  EXPECT_GT(raster->pixels[(4096 * 8 - 1) * 3], 170);  // the last pixel is read from the picture
  // A recorded size the file does not have: the picture is brought to it.
  raster->width = 30;
  raster->height = 3;
  kvLoadRaster(raster);
  EXPECT_EQ(raster->width, 30);
  EXPECT_EQ(raster->height, 3);
  EXPECT_GT(raster->pixels[(30 * 3 - 1) * 3], 170);
  vlFreeRaster(raster);
}

TEST(RunCommand, ReachesHandlersWithoutAMenuItem) {
  const int id = 7321;  // carried by no menu item
  int calls = 0;
  auto handler = [&](wxCommandEvent &) { calls++; };
  desk()->Bind(wxEVT_MENU, handler, id);
  kvRunCommand(id);
  EXPECT_EQ(calls, 1);
  desk()->Unbind(wxEVT_MENU, handler, id);
}

// The exchange with the server runs on a worker thread: lets the event loop
// run until it has ended and its reply or message is shown.
static bool serverAnswered() {
  return pumpUntil([] { return !desk()->GetReportCanvas()->GetExchanges().Busy(); }, 15000);
}

TEST(Information, UnreachableServerShowsTheConnectionText) {
  vlDefaultBrowser = 1;
  std::snprintf(vlDefaultServerIP, sizeof vlDefaultServerIP, "127.0.0.1");
  vlFormPostPort = 9;  // discard: nobody listens on loopback
  const std::string before = vlDefaultReport;
  wxTEST_DIALOG((kvShowObjectInformation(nullptr), serverAnswered()),
                wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the failure message"));
  EXPECT_EQ(before, vlDefaultReport);
  vlDefaultBrowser = 0;
  kvShowObjectInformation(nullptr);  // no request, no message
  vlFormPostPort = 80;
}

}  // namespace
