// The criteria chart in the running application: the expansion tool pressed
// on a relation cell steps that relation (unknown, relation, adjacency) and
// undo steps it back; the wheel zooms and leaves the tool in hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
