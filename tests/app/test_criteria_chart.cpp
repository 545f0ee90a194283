// The criteria chart in the running application: the expansion tool pressed
// on a relation cell steps that relation (unknown, relation, adjacency) and
// undo steps it back; the wheel zooms and leaves the tool in hand; the legend
// and the space labels read in every language, the labels also in a small
// window (the screen is large enough for 1600 x 1000).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/space.h"
#include "pages/analysis_canvas.h"
#include "pages/planning/gantt_chart.h"
#include "tests/app/app_test.h"
#include "tests/app/layout_support.h"

using namespace apptest;

static wxWindow *page() { return desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::criteriaCanvas); }

static wxPoint windowPoint(double x, double y) {
  kvGanttView view;
  view.transform = vlVelor->viewTransforms[vlCriteriaTransform][0];
  const wxSize size = page()->GetClientSize();
  view.width = size.x, view.height = size.y;
  double wx = 0, wy = 0;
  view.Project(Vector{x, y, 0, 1}, &wx, &wy);
  return wxPoint((int)std::lround(wx), size.y - (int)std::lround(wy));
}

TEST(CriteriaChart, ExpansionStepsARelationAndUndoRestores) {
  Document *d = vlVelor;
  mmClearList(d->spaces);
  for (int i = 0; i < 3; i++) {
    Space *s = vlNewSpace();
    s->area = 10;
    for (int k = 0; k < i; k++) vlAppendSpaceRelation(s, 0);
    mmAppendItem(d->spaces, s);
  }
  kvRunCommand(1070);
  pump(200);
  ASSERT_TRUE(page()->IsShownOnScreen());
  // Space 2's entry 1 (with space 0): the cell centred at (L + W, 2W - W/2).
  const double L = vlDefaultSpaceLabelLength, W = vlDefaultSpaceLabelWidth;
  const wxPoint cell = windowPoint(L + W, 2 * W - W / 2);
  Space *third = static_cast<Space *>(d->spaces->last->item);
  int32_t *relation = static_cast<int32_t *>(mmNthItem(third->relations, 1));
  d->currentAction = 48;
  mouse(page(), wxEVT_MOTION, cell.x, cell.y, false);
  mouse(page(), wxEVT_LEFT_DOWN, cell.x, cell.y, true);
  mouse(page(), wxEVT_LEFT_UP, cell.x, cell.y, false);
  pump(100);
  EXPECT_EQ(*relation, 1) << "unknown becomes relation";
  EXPECT_EQ(*static_cast<int32_t *>(mmNthItem(third->relations, 0)), 0) << "the neighbouring cell stays";
  vlUndo();
  EXPECT_EQ(*relation, 0);

  const Matrix before = d->viewTransforms[vlCriteriaTransform][0];
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetPosition(wxPoint(cell.x, cell.y));
  wheel.m_wheelRotation = -120;
  wheel.m_wheelDelta = 120;
  wheel.SetEventObject(page());
  page()->GetEventHandler()->ProcessEvent(wheel);
  pump(50);
  EXPECT_NE(d->viewTransforms[vlCriteriaTransform][0].m[0][0], before.m[0][0]) << "zoomed";
  EXPECT_EQ(d->currentAction, 48) << "the tool stays in hand";
  d->currentAction = 50;
}

// The legend of the three relation values in each language: every entry's
// text is drawn whole beside its disc, on the side away from the chart's
// edge (right of the disc, left of it in Arabic), and never over the disc.
TEST(CriteriaChart, LegendTextsStandBesideTheirDiscs) {
  mmClearList(vlVelor->spaces);  // the legend alone
  for (int language : {1, 2, 3, 4}) {
    if (vlDefaultLanguage != language) kvRunCommand(1092 + language);
    kvRunCommand(1070);
    pump(300);
    SCOPED_TRACE("language " + std::to_string(language));
    ASSERT_TRUE(page()->IsShownOnScreen());
    const wxImage shown = onScreen(page());
    ASSERT_TRUE(shown.IsOk());
    const int w = shown.GetWidth(), h = shown.GetHeight();
    const int cx = language == 1 ? w - 30 : 30;
    for (int k = 0; k < 3; k++) {
      const int cy = h - (30 + 20 * k);
      // The text's drawn columns in the entry's row, the disc's box left out.
      int first = w, last = -1;
      for (int y = cy - 9; y <= cy + 9; y++)
        for (int x = 0; x < w; x++)
          if ((x < cx - 7 || x > cx + 7) && isDrawn(shown, x, y)) first = std::min(first, x), last = std::max(last, x);
      ASSERT_GE(last, 0) << "entry " << k << " has a text";
      if (language == 1) EXPECT_LT(last, cx - 6) << "entry " << k << ": the text ends before the disc";
      else EXPECT_GT(first, cx + 6) << "entry " << k << ": the text starts after the disc";
    }
    // The unknown value's disc is white inside: no text over it.
    for (int y = h - 32; y <= h - 28; y++)
      for (int x = cx - 2; x <= cx + 2; x++)
        if ((x - cx) * (x - cx) + (y - h + 30) * (y - h + 30) <= 5)
          EXPECT_GT(shown.GetRed(x, y) + shown.GetGreen(x, y) + shown.GetBlue(x, y), 3 * 230) << x << "," << y;
  }
  kvRunCommand(1093);
}

// The rows of text ink inside the label box of space `i` (its outline, its
// swatch and a pixel beside each left out): 0 when it holds no text.
static int inkHeight(const wxImage &shown, int i) {
  const double L = vlDefaultSpaceLabelLength, W = vlDefaultSpaceLabelWidth;
  const wxPoint lowerLeft = windowPoint(0, i * W), upperRight = windowPoint(L, (i + 1) * W);
  const int left = lowerLeft.x + (upperRight.x - lowerLeft.x) / 20 + 2;
  int first = -1, last = -1;
  for (int y = upperRight.y + 2; y <= lowerLeft.y - 2; y++)
    for (int x = left; x <= upperRight.x - 2; x++)
      if (isDrawn(shown, x, y)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

// Four spaces (one named in Arabic) under the criteria view as a new document
// has it and zoomed in twice and three times: every label box holds a text
// whose letters are at least 6 pixels high (an 8-point text) or no text; in
// rows of 20 pixels or more every label is written.
TEST(ReadableLabels, CriteriaLabelsAreReadableOrLeftOut) {
  Document *d = vlVelor;
  mmClearList(d->spaces);
  const char *names[] = {"Hall", "Kitchen", "\xd8\xba\xd8\xb1\xd9\x81\xd8\xa9", "Bath"};
  for (int i = 0; i < 4; i++) {
    Space *s = vlNewSpace();
    std::strcpy(s->name, names[i]);
    s->area = 4 + 3 * i;
    for (int k = 0; k < i; k++) vlAppendSpaceRelation(s, k % 3);
    mmAppendItem(d->spaces, s);
  }
  const Matrix view = d->viewTransforms[vlCriteriaTransform][0];
  for (const wxSize &size : kWindowSizes)
    for (int language : {1, 2, 3, 4}) {
      switchTo(language);
      resize(size);
      kvRunCommand(1070);
      pump(200);
      ASSERT_TRUE(page()->IsShownOnScreen());
      for (double zoom : {1.0, 2.0, 3.0}) {
        Matrix &m = d->viewTransforms[vlCriteriaTransform][0];
        m = view;
        for (int k = 0; k < 3; k++) m.m[k][k] *= zoom;
        page()->Refresh();
        pump(300);
        const int row = windowPoint(0, 0).y - windowPoint(0, vlDefaultSpaceLabelWidth).y;
        SCOPED_TRACE(std::string(kLanguageNames[language]) + " at " + std::to_string(size.x) + ", rows of " +
                     std::to_string(row) + " pixels");
        const wxImage shown = onScreen(page());
        ASSERT_TRUE(shown.IsOk());
        for (int i = 0; i < 4; i++) {
          const int ink = inkHeight(shown, i);
          EXPECT_TRUE(ink == 0 || ink >= 6) << names[i] << ": text " << ink << " pixels high";
          if (row >= 20) EXPECT_GE(ink, 6) << names[i] << " is left out";
        }
      }
      d->viewTransforms[vlCriteriaTransform][0] = view;
    }
  mmClearList(d->spaces);
}
