// The optimisation page in the running application: after a layout run over
// three spaces the page shows the chromosomes as dots; the pointer over a dot
// shows its evaluation, a click makes it the best chromosome and a double
// click runs the optimisation again from it (action 17), the page repainting
// as the generations come.
#include <gtest/gtest.h>
#include <wx/tooltip.h>

#include <cstring>
#include <string>

#include "app/application.h"
#include "app/desk.h"
#include "engineering/layout.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/space.h"
#include "pages/analysis_canvas.h"
#include "pages/optimisation/optimisation_chart.h"
#include "tests/app/app_test.h"

using namespace apptest;

static wxWindow *page() { return desk()->GetAnalysisHost()->GetPage(kvAnalysisCanvas::optimalPage); }

TEST(OptimalPage, DotsReadOutChooseAndRunAgain) {
  Document *d = vlVelor;
  for (int i = 0; i < 3; i++) {
    Space *s = vlNewSpace();
    s->area = 10 + i;
    for (int k = 0; k < i; k++) vlAppendSpaceRelation(s, 2);
    mmAppendItem(d->spaces, s);
  }
  vlDefaultOptimalMode = 1;
  vlDefaultGenerationSize = 6;
  vlDefaultIterationCount = 4;
  vlDefaultPrecision = 2;
  vlOptimiseLayout();
  ASSERT_EQ(d->generations->count, 4u);
  desk()->GetAnalysisHost()->ShowPage(kvAnalysisCanvas::optimalPage);
  pump(200);
  ASSERT_TRUE(page()->IsShownOnScreen());

  // The first chromosome of the second generation.
  const wxSize size = page()->GetClientSize();
  const kvOptimisationFrame frame = kvOptimisationFrameOf(size.x, size.y, 6, 4);
  const Generation *second = static_cast<Generation *>(mmNthItem(d->generations, 1));
  Chromosome *c = static_cast<Chromosome *>(second->chromosomes->first->item);
  const int x = (int)(frame.x(6) + frame.sx / 2), y = (int)frame.y(c->fitness);
  ASSERT_EQ(kvOptimisationHit(frame, d->generations, x, y), c);
  mouse(page(), wxEVT_MOTION, x, y, false);
  ASSERT_NE(page()->GetToolTip(), nullptr);
  const std::string tip(page()->GetToolTip()->GetTip().utf8_str());
  const std::string value(wxString::Format("%.2f", c->fitness).utf8_str());
  EXPECT_EQ(tip, std::string(kvApplication::GetText(666).utf8_str()) + value +
                     std::string(kvApplication::GetText(569).utf8_str()));
  mouse(page(), wxEVT_MOTION, 10, 10, false);
  EXPECT_EQ(page()->GetToolTip(), nullptr) << "no read-out in the margin";

  mouse(page(), wxEVT_LEFT_DOWN, x, y, true);
  EXPECT_EQ(d->bestChromosome, c);

  // A double click runs again from the chosen chromosome.
  const List *before = d->generations;
  int paints = 0;
  page()->Bind(wxEVT_PAINT, [&](wxPaintEvent &event) {
    paints++;
    event.Skip();
  });
  mouse(page(), wxEVT_LEFT_DCLICK, x, y, false);
  EXPECT_NE(d->generations, before);
  EXPECT_EQ(d->generations->count, 4u);
  EXPECT_EQ(d->currentAction, 17);
  EXPECT_GE(paints, 1) << "the chart follows the run";
  pump(100);
  d->currentAction = 50;
}
