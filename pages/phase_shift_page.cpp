// The phase-shift page: paints the chart and reads it back under the pointer
// through the transform the last drawing stored.
#include "pages/phase_shift_page.h"

#include <wx/dc.h>
#include <wx/tooltip.h>

#include <cmath>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/palette.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/construction/phase_chart.h"

// Also handed to the base page's constructor as its drawing function, so it takes no arguments and
// reads the language and the two palette colours anew at each drawing.
void kvDrawPhaseShiftChart() {
  kvDrawChartOnDesk([](kvChartPainter &painter, int width, int height) {
    kvPhaseChartInput input;
    input.width = width;
    input.height = height;
    input.language = vlDefaultLanguage;
    vlPaletteColour(153, &input.materialColour[0], &input.materialColour[1], &input.materialColour[2]);
    vlPaletteColour(73, &input.compositeColour[0], &input.compositeColour[1], &input.compositeColour[2]);
    kvDrawPhaseChart(painter, input);
  });
}

wxBEGIN_EVENT_TABLE(kvPhaseShiftPage, kvChartPage)
  EVT_MOUSE_EVENTS(kvPhaseShiftPage::OnMouse)
  EVT_SIZE(kvPhaseShiftPage::OnSize)
wxEND_EVENT_TABLE()

kvPhaseShiftPage::kvPhaseShiftPage(wxWindow *parent, int id) : kvChartPage(parent, id, kvDrawPhaseShiftChart) {}

void kvPhaseShiftPage::OnSize(wxSizeEvent &event) {
  // The chart is fitted to the window, so a new size needs a full repaint; Skip then lets the
  // default size handling go on.
  Refresh(true);
  event.Skip();
}

void kvPhaseShiftPage::OnMouse(wxMouseEvent &event) {
  if (!InsidePlot(event) || !vlVelor) return;
  Vector p{double(event.GetX()), double(event.GetY()), 0, 1};
  // Takes the pixel back to chart units with the matrix of the last drawing: x becomes the
  // thickness and y the time in minutes, hence the division by 60.
  kwTransformVector(&p, &vlVelor->viewTransforms[vlPhaseShiftTransform][1]);
  const double thickness = p.x, hours = p.y / 60;
  const int32_t kind = vlVelor->viewKind;
  // The pointer read-out depends on the view kind, so the document is switched to this page's kind
  // for the one call and restored straight after. Leaving early in between would leave the wrong
  // kind behind.
  vlVelor->viewKind = 0x800;
  const Vector point{thickness, hours, 0, 1};
  kvShowPointerInfo(&point);
  vlVelor->viewKind = kind;

  // Splits the time for the tip: 7.75 hours give 7 and 45, shown as 7:45. A value that is not
  // finite shows as 0:00.
  const double whole = std::isfinite(hours) ? std::floor(hours) : 0;
  const double minutes = std::isfinite(hours) ? (hours - whole) * 60 : 0;
  const wxString tip = kvApplication::GetText(818) +
                       wxString::Format(wxString::Format(": %%.%df", kvChartPrecision()), thickness) +
                       kvApplication::GetText(588) + "\n" + kvApplication::GetText(819) +
                       wxString::Format(": %.0f:%02.0f", whole, minutes) + kvApplication::GetText(575);
  wxToolTip::Enable(true);
  SetToolTip(tip);
}

wxWindow *kvNewPhaseShiftPage(wxWindow *parent, int id) { return new kvPhaseShiftPage(parent, id); }
