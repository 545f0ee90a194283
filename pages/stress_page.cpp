// The beam stress page: paints the beam diagrams and reads them back under
// the pointer through the two transforms the last drawing stored.
#include "pages/stress_page.h"

#include <wx/dc.h>
#include <wx/tooltip.h>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/palette.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/beams/beam_chart.h"

// Hands the beam diagrams to the page as its drawing routine and turns the pointer position back
// into beam values. The drawing fills an input with size, language and curve colours; OnMouse
// later reads two transforms from the document, one for the forces and one for the deformations,
// and shows the results. The read-out therefore matches the picture only after a drawing has
// stored those transforms.
void kvDrawBeamDiagrams() {
  kvDrawChartOnDesk([](kvChartPainter &painter, int width, int height) {
    kvBeamChartInput input;
    input.width = width;
    input.height = height;
    input.language = vlDefaultLanguage;
    // The order is that of input.colour, so entry 0 colours the shear curve and entry 3 the
    // deflection.
    const int palette[4] = {31, 13, 72, 153};  // shear, moment, rotation, deflection
    for (int q = 0; q < 4; ++q)
      vlPaletteColour(palette[q], &input.colour[q][0], &input.colour[q][1], &input.colour[q][2]);
    kvDrawBeamDiagramsWith(painter, input);
  });
}

wxBEGIN_EVENT_TABLE(kvStressPage, kvChartPage)
  EVT_MOUSE_EVENTS(kvStressPage::OnMouse)
wxEND_EVENT_TABLE()

kvStressPage::kvStressPage(wxWindow *parent, int id) : kvChartPage(parent, id, kvDrawBeamDiagrams) {}

void kvStressPage::OnMouse(wxMouseEvent &event) {
  if (!InsidePlot(event) || !vlVelor) return;
  const double x = event.GetX(), y = event.GetY();
  double forces[3], deformations[3];
  // The same pointer height goes in twice because each transform yields two quantities, each with
  // its own scale.
  kvBeamUnmap(vlVelor->viewTransforms[vlBeamTransform], x, y, y, forces);
  kvBeamUnmap(vlVelor->viewTransforms[vlBeamTransform2], x, y, y, deformations);
  const int32_t kind = vlVelor->viewKind;
  // Switched only for the status read-out, then restored, so the document's active view is
  // unaffected.
  vlVelor->viewKind = 0x20000;
  const Vector point{forces[0], forces[1], forces[2], 1};
  kvShowPointerInfo(&point);
  vlVelor->viewKind = kind;

  const int precision = kvChartPrecision();
  // Formats are built in two steps: a precision of 2 turns this into ": %.2f", which then formats
  // the value.
  const wxString f = wxString::Format(": %%.%df", precision);
  const wxString e = wxString::Format(": %%.%de", precision);
  auto T = [](int n) { return kvApplication::GetText(n); };
  // The length is shown divided by 100, so 250 reads as 2.50 at precision 2. deformations[0] is
  // left out, as the position already comes from forces[0].
  wxString tip = T(705) + wxString::Format(f, forces[0] / 100) + T(581) + "\n" + T(780) +
                 wxString::Format(e, forces[1]) + T(590) + "\n" + T(721) + wxString::Format(e, forces[2]) +
                 T(591) + "\n" + T(774) + wxString::Format(e, deformations[1]) + T(594) + "\n" + T(646) +
                 wxString::Format(e, deformations[2]) + T(581);
  // The Arabic exponent marker: a blank and alef with hamza above.
  if (vlDefaultLanguage == 1) tip.Replace("e", wxString(L" \u0623"));
  // This switch applies to tool tips across the whole application, not just this page.
  wxToolTip::Enable(true);
  SetToolTip(tip);
}

wxWindow *kvNewStressPage(wxWindow *parent, int id) { return new kvStressPage(parent, id); }
