// The elevation view's direction dial in the running application, at the two
// window sizes a new user meets and in the four languages: every label round
// the rings ("Up", 15°, ... 345°), the nine altitude figures, the three
// bearings and a label for every month's sun marker are drawn, inside the
// view, each on drawn pixels, none across the rings, their ticks, the
// altitude scale or a level line (read off the picture), and none over
// another text. With the rulers' lines and without, and with a second floor
// whose level line runs through the dial's centre.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/object.h"
#include "model/settings.h"
#include "tests/app/app_test.h"
#include "tests/app/layout_support.h"
#include "tests/support/dial_points.h"
#include "views/elevation_canvas.h"
#include "views/scene/elevation_overlays.h"

using namespace apptest;

namespace {

kvElevationCanvas *elevation() { return desk()->GetElevationCanvas(); }

// The view as painted (rows from the top); the paint also leaves its record
// of the overlays' texts in kvLastDial.
wxImage paintedElevation() {
  wxImage *image = elevation()->Snapshot();
  if (!image) return wxImage();
  wxImage copy = *image;
  delete image;
  return copy;
}

// A pixel that is not the view's white: the dial and the rulers are light
// grey, level lines and edges black.
bool inked(const wxImage &image, int x, int yUp) {
  const int y = image.GetHeight() - 1 - yUp;
  if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return false;
  return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 235;
}

struct Box {
  std::string name;
  int x0, y0, x1, y1;  // [x0, x1) x [y0, y1), y up
  bool meets(const Box &o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box boxOf(const kvOverlayText &t) { return {utf8(t.text), t.x, t.y, t.x + t.width, t.y + t.height}; }

// The rows (y up) that a line runs along from one side of the view to the
// other, and the columns of the lines drawn from its bottom to its top: the
// level lines of floors and rulers and the rulers' vertical, stippled, leave
// over a third of their row or column drawn; a row or column through texts
// or the dial far less.
struct Lines {
  std::vector<int> rows, columns;
};
Lines linesAcross(const wxImage &image) {
  Lines found;
  const int w = image.GetWidth(), h = image.GetHeight();
  for (int y = 0; y < h; y++) {
    int drawn = 0;
    for (int x = 11; x < w - 19; x++) drawn += inked(image, x, y);
    if (3 * drawn >= w - 30) found.rows.push_back(y);
  }
  for (int x = 0; x < w; x++) {
    int drawn = 0;
    for (int y = 0; y < h; y++) drawn += inked(image, x, y);
    if (5 * drawn >= 2 * h) found.columns.push_back(x);
  }
  return found;
}

// What is wrong with the dial as drawn in `image` and recorded in `dial`.
std::string dialFaults(const wxImage &image, const kvDialRecord &dial) {
  std::string found;
  const int w = image.GetWidth(), h = image.GetHeight(), cx = dial.cx, cy = dial.cy;
  if (dial.R <= 35) return "no dial drawn in a view of " + std::to_string(w) + " x " + std::to_string(h);
  const double r0 = dial.R - 35, r1 = dial.R - 30;
  // The texts the dial is to write: the labels clockwise from the top, the
  // altitude figures from the centre down, the three bearings, then the months.
  std::vector<std::string> expected;
  for (int theta = 0; theta < 360; theta += 15) {
    const int word = kvDialLabelText(theta);
    expected.push_back(word ? utf8(kvApplication::GetText(word)) : std::to_string(theta) + "\u00B0");
  }
  for (int j = 0; j <= 8; j++) expected.push_back(std::to_string(90 - 10 * j) + "\u00B0");
  if (dial.leftOut) found += "\n " + std::to_string(dial.leftOut) + " texts left out";
  if (dial.texts.size() < expected.size() + 3)
    found += "\n " + std::to_string(dial.texts.size()) + " texts written";
  std::vector<Box> texts;
  for (size_t k = 0; k < dial.texts.size(); k++) {
    const std::string text = utf8(dial.texts[k].text);
    if (k < expected.size() && text != expected[k]) found += "\n text " + std::to_string(k) + " is " + text;
    if (k >= expected.size() && k < expected.size() + 3 && (text.front() != '<' || text.back() != '>'))
      found += "\n bearing " + text;
    if (k >= expected.size() + 3 && text.rfind("21/", 0) != 0) found += "\n month " + text;
    texts.push_back(boxOf(dial.texts[k]));
  }
  const std::vector<std::pair<double, double>> lines = dialLinePoints(cx, cy, dial.R);
  // The rings are where the record says: their dashes drawn along an arc of
  // each (stippled, half of a ring is drawn).
  for (double from : {30.0, 120.0, 210.0, 300.0})
    for (double r : {r0, r1}) {
      int on = 0, points = 0;
      for (double degrees = from; degrees < from + 30; degrees += 0.5, points++) {
        const double a = kwRadians(degrees);
        const int x = cx + (int)std::lround(r * std::cos(a)), y = cy + (int)std::lround(r * std::sin(a));
        bool near = false;
        for (int d = 0; d < 9; d++) near = near || inked(image, x + d % 3 - 1, y + d / 3 - 1);
        on += near;
      }
      if (4 * on < points)
        found += "\n ring of radius " + std::to_string((int)r) + " not drawn from " + std::to_string((int)from) +
                 " degrees: " + std::to_string(on) + " of " + std::to_string(points);
    }
  const Lines across = linesAcross(image);
  std::printf("  lines across the view: %zu rows, %zu columns\n", across.rows.size(), across.columns.size());
  std::vector<Box> others;
  for (const kvOverlayText &t : dial.others) others.push_back(boxOf(t));
  for (size_t i = 0; i < texts.size(); i++) {
    const Box &b = texts[i];
    if (b.x0 < 0 || b.y0 < 0 || b.x1 > w || b.y1 > h) found += "\n " + b.name + " off the view";
    int ink = 0;
    for (int x = b.x0; x < b.x1; x++)
      for (int y = b.y0; y < b.y1; y++) ink += inked(image, x, y);
    if (!ink) found += "\n " + b.name + " not drawn";
    for (const auto &[x, y] : lines)
      if (x > b.x0 - 0.5 && x < b.x1 - 0.5 && y > b.y0 - 0.5 && y < b.y1 - 0.5) {
        found += "\n " + b.name + " crosses the dial at " + std::to_string((int)x) + "," + std::to_string((int)y);
        break;
      }
    for (int row : across.rows)
      if (row >= b.y0 && row < b.y1) {
        found += "\n " + b.name + " struck through by a level line at row " + std::to_string(row);
        break;
      }
    for (int column : across.columns)
      if (column >= b.x0 && column < b.x1) {
        found += "\n " + b.name + " struck through by a vertical line at column " + std::to_string(column);
        break;
      }
    for (size_t j = i + 1; j < texts.size(); j++)
      if (b.meets(texts[j])) found += "\n " + b.name + " over " + texts[j].name;
    for (const Box &o : others)
      if (b.meets(o)) found += "\n " + b.name + " over the ruler or floor text " + o.name;
  }
  return found;
}

// The window row (y up) of the level `z` on the section line, as the view's
// matrix and projection place it.
double rowOfLevel(double z, const wxSize &size) {
  Vector q = vlVelor->currentElevation->start;
  q.z = z;
  kwTransformVector(&q, &vlVelor->viewTransforms[vlElevationTransform][0]);
  const double a = (double)size.y / size.x;
  return (q.y / a + 1) * size.y / 2;
}

struct Situation {
  const char *name;
  int grid;         // the rulers and their lines drawn (1, 24 pixels or more apart) or not (0)
  bool upperFloor;  // a second floor, named, whose level line runs through the dial's centre
};

class ElevationDialLayout : public ::testing::Test {
 protected:
  void SetUp() override { grid = vlDefaultGrid, step = vlVelor->gridStep.z; }
  void TearDown() override {
    vlDefaultGrid = grid, vlVelor->gridStep.z = step;
    removeFloor();
    switchTo(2);
  }
  // A floor at the level whose line runs through the middle of the view.
  void addFloor() {
    const wxSize size = elevation()->GetClientSize();
    const double y0 = rowOfLevel(0, size), y1 = rowOfLevel(1, size);
    ASSERT_GT(std::fabs(y1 - y0), 1);
    added = vlNewFloor();
    ASSERT_NE(added, nullptr);
    added->level = (size.y / 2 + 0.5 - y0) / (y1 - y0);
    ASSERT_NE(vlAppendAttribute(added, "Mezzanine"), nullptr);
    ASSERT_EQ(vlLinkFloor(added), 1);
    kvRefreshViews(7, 2);
    pump(100);
  }
  void removeFloor() {
    if (!added) return;
    vlUnlinkFloor(added);
    vlFreeFloor(added);
    added = nullptr;
    kvRefreshViews(7, 2);
    pump(100);
  }
  // Rulers whose lines stand the least whole number of half metres apart
  // that gives 24 pixels or more.
  void rulersOn() {
    const wxSize size = elevation()->GetClientSize();
    const double metre = std::fabs(rowOfLevel(1, size) - rowOfLevel(0, size));
    vlVelor->gridStep.z = std::ceil(2 * 24 / metre) / 2;
  }
  int grid = 1;
  double step = 1;
  Floor *added = nullptr;
};

}  // namespace

TEST_F(ElevationDialLayout, EveryTextIsDrawnClearOfLinesAndTexts) {
  const Situation situations[] = {
      {"rulers on", 1, false},
      {"rulers off", 0, false},
      {"rulers on, a floor's line through the centre", 1, true},
      {"rulers off, a floor's line through the centre", 0, true},
  };
  for (const wxSize &window : kWindowSizes) {
    resize(window);
    for (int language : {1, 2, 3, 4}) {
      switchTo(language);
      desk()->ProcessCommand(1032);  // the Elevation view mode shows its pane
      ASSERT_TRUE(pumpUntil([] { return elevation()->IsShownOnScreen() && elevation()->GetClientSize().y > 50; }, 3000));
      for (const Situation &s : situations) {
        SCOPED_TRACE(std::string(kLanguageNames[language]) + " at " + std::to_string(window.x) + " x " +
                     std::to_string(window.y) + ", " + s.name);
        vlDefaultGrid = s.grid;
        if (s.grid) rulersOn();
        if (s.upperFloor && !added) addFloor();
        if (!s.upperFloor) removeFloor();
        const wxImage image = paintedElevation();
        ASSERT_TRUE(image.IsOk());
        const kvDialRecord &dial = kvLastDial();
        std::printf("%s %dx%d: view %d x %d, dial R %d, %zu texts, %zu others\n", kLanguageNames[language], window.x,
                    window.y, image.GetWidth(), image.GetHeight(), dial.R, dial.texts.size(), dial.others.size());
        EXPECT_EQ(dialFaults(image, dial), "");
        if (std::getenv("KV_DIAL_PICTURES"))
          image.SaveFile(std::string(std::getenv("KV_DIAL_PICTURES")) + "/dial-" + std::to_string(language) + "-" +
                             std::to_string(window.x) + "-" + std::to_string(&s - situations) + ".png",
                         wxBITMAP_TYPE_PNG);
      }
    }
  }
}
