// kvOptimalPage: the chromosomes of the last layout optimisation as dots of
// their evaluation (pages/optimisation/optimisation_chart.*). Hovering a dot
// shows its evaluation, a click makes it the best chromosome (the views show
// its layout) and a double click runs the optimisation again from it.
#include <wx/dcclient.h>
#include <wx/panel.h>

#include <algorithm>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "editing/action.h"
#include "engineering/layout.h"
#include "geometry/matrix.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/chart_dc.h"
#include "pages/optimisation/optimisation_chart.h"

// Draws the chart into the main window's drawing context at its size and
// writes the chart's matrix into the document.
void kvDrawOptimisationChart() {
  kvDesk *desk = kvGetDesk();
  // The context is only there while a page has lent one, so a call outside painting returns here
  // and leaves the stored transforms as they were.
  wxDC *dc = desk ? desk->GetDrawingDC() : nullptr;
  Document *d = vlVelor;
  if (!dc || !d) return;
  kvOptimisationInput in;
  const wxSize size = dc->GetSize();
  in.width = size.x, in.height = size.y;
  in.generationSize = vlDefaultGenerationSize;
  in.iterations = vlDefaultIterationCount;
  // The list and the best chromosome are passed as pointers into the document, so both must stay
  // alive until the chart is drawn.
  in.generations = d->generations;
  in.best = d->bestChromosome;
  in.language = vlDefaultLanguage;
  in.title = kvApplication::GetText(666).ToStdWstring();
  in.generation = kvApplication::GetText(672).ToStdWstring();
  in.evaluation = (kvApplication::GetText(666) + kvApplication::GetText(569)).ToStdWstring();
  in.element = kvApplication::GetText(660).ToStdWstring();
  in.classPalette = vlDefaultRadiationPalette;
  // The painter sets its own pens, brushes and text colours on a context that belongs to the
  // caller, so the present ones are kept here and put back at the end.
  const wxPen pen = dc->GetPen();
  const wxBrush brush = dc->GetBrush();
  const wxColour text = dc->GetTextForeground();
  kvDcChartPainter painter(*dc);
  const kvOptimisationFrame frame = kvDrawOptimisationChart(painter, in);
  // Entry 0 maps (element index, evaluation) to window pixels and entry 1 maps back. The frame
  // just drawn fills them, so they fit what is on the screen. An invalid frame writes the
  // identity, and a matrix that cannot be inverted leaves the identity in entry 1.
  frame.ToMatrix(&d->viewTransforms[vlOptimisationTransform][0]);
  if (!kwInvertMatrix(&d->viewTransforms[vlOptimisationTransform][1], &d->viewTransforms[vlOptimisationTransform][0]))
    kwIdentityMatrix(&d->viewTransforms[vlOptimisationTransform][1]);
  dc->DestroyClippingRegion();
  dc->SetPen(pen);
  dc->SetBrush(brush);
  dc->SetTextForeground(text);
}

namespace {

// A panel that keeps no chart state of its own: painting and hit testing both start from the
// document and the settings each time, so a new run needs only a repaint.
class kvOptimalPage : public wxPanel {
 public:
  kvOptimalPage(wxWindow *parent, wxWindowID id)
      : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel") {
    SetBackgroundColour(*wxWHITE);
    // Keeps x running from the left in this language too, as the chart's mapping and the hit test
    // count pixels from the left edge.
    if (vlDefaultLanguage == 1) SetLayoutDirection(wxLayout_LeftToRight);
    Bind(wxEVT_PAINT, &kvOptimalPage::OnPaint, this);
    // Both scales depend on the client size, so a new size moves every dot and the whole page is
    // drawn again.
    Bind(wxEVT_SIZE, [this](wxSizeEvent &) { Refresh(true); });
    for (const wxEventTypeTag<wxMouseEvent> &type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
                             wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
      Bind(type, &kvOptimalPage::OnMouse, this);
  }

 private:
  void OnPaint(wxPaintEvent &) {
    wxPaintDC dc(this);
    PrepareDC(dc);
    dc.Clear();
    dc.SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    kvDesk *desk = kvGetDesk();
    if (!desk) return;
    // The context is a local of this handler, so it is lent for this one call and must be taken
    // back before the function returns, or the desk would keep a dangling pointer.
    desk->SetDrawingDC(&dc);
    kvDrawOptimisationChart();
    desk->SetDrawingDC(nullptr);
  }

  void OnMouse(wxMouseEvent &event) {
    Document *d = vlVelor;
    const wxSize size = GetClientSize();
    // Built from the same size and settings as the drawing, not read from the stored matrix. If
    // the two ever used different inputs, the pointer would find dots beside the ones shown.
    const kvOptimisationFrame frame =
        kvOptimisationFrameOf(size.x, size.y, vlDefaultGenerationSize, vlDefaultIterationCount);
    Chromosome *c = d ? kvOptimisationHit(frame, d->generations, event.GetX(), event.GetY()) : nullptr;
    if (!c) {
      UnsetToolTip();
      return;
    }
    // Builds the number format first: a precision of 2 gives "%.2f". The clamp keeps a bad setting
    // from making an unusable format.
    const wxString format = wxString::Format("%%.%df", std::clamp(vlDefaultPrecision, 0, 20));
    SetToolTip(kvApplication::GetText(666) + wxString::Format(format, c->fitness) + kvApplication::GetText(569));
    // A double click arrives after a plain press, which has already selected the dot through the
    // branch below. The action number must be set before the release is sent, because the pointer
    // event acts on the current action.
    if (event.LeftDClick()) {
      d->bestChromosome = c;
      d->currentAction = 17;
      vlPointerEvent(0, 0, vlPhaseRelease);
    } else if (event.LeftDown()) {
      d->bestChromosome = c;
      kvRefreshViews(7, 6);
      Refresh(false);  // the highlight follows at once
    }
  }
};

}  // namespace

// The parent window owns the page and deletes it with its other children.
wxWindow *kvNewOptimalPage(wxWindow *parent, int id) { return new kvOptimalPage(parent, id); }
