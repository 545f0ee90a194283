// The psychrometer page: the bioclimatic psychrometric chart at the page's
// size and the air state under the pointer (tooltip and status bar).
#pragma once

#include <wx/panel.h>

class wxImage;

class kvPsychrometerPage : public wxPanel {
 public:
  kvPsychrometerPage(wxWindow *parent, int id);
  // Hiding the page (another page shown) takes its read-out off the status bar.
  bool Show(bool show = true) override;

 private:
  void OnPaint(wxPaintEvent &event);
  void OnMouse(wxMouseEvent &event);
  void OnSize(wxSizeEvent &event);
  wxDECLARE_EVENT_TABLE();
};

// Draws the chart into the main window's drawing context (kvDesk::SetDrawingDC
// set by the caller); nothing without one.
void kvDrawPsychrometricChart();
// The chart drawn off screen at width x height on white (the image export).
wxImage kvPsychrometerImage(int width, int height);
// The plot of the last drawing (page or export), which the read-out inverts;
// not plottable before the first drawing.
struct kvPsychroFrame;
const kvPsychroFrame &kvLastPsychroFrame();
// The chart of the document's site and climate at width x height through any
// painter (the page's, the export's, a test's recorder).
class kvChartPainter;
kvPsychroFrame kvDrawPsychrometerWith(kvChartPainter &painter, int width, int height);
