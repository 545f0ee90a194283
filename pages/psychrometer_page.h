// The psychrometer page: the bioclimatic psychrometric chart at the page's
// size and the air state under the pointer (tooltip and status bar). When the
// plot's readable size or the recommendations and legends need more room
// than the page has, the drawing grows larger than the page and the page
// scrolls over it.
#pragma once

#include <wx/panel.h>
#include <wx/scrolwin.h>

class wxImage;

class kvPsychrometerPage : public wxScrolled<wxPanel> {
 public:
  kvPsychrometerPage(wxWindow *parent, int id);
  // Hiding the page (another page shown) takes its read-out off the status bar.
  bool Show(bool show = true) override;

 private:
  void OnPaint(wxPaintEvent &event);
  void OnMouse(wxMouseEvent &event);
  void OnSize(wxSizeEvent &event);
  // Makes the scrolled size the drawing's at the current page size and
  // language; says whether it changed.
  bool FitDrawingSize(wxDC &dc);
  wxDECLARE_EVENT_TABLE();
};

// Draws the chart into the main window's drawing context (kvDesk::SetDrawingDC
// set by the caller); nothing without one.
void kvDrawPsychrometricChart();
// The chart drawn off screen at width x height on white (the image export);
// larger when that is too small for the plot's readable size.
wxImage kvPsychrometerImage(int width, int height);
// The plot of the last drawing (page or export), which the read-out inverts;
// not plottable before the first drawing.
struct kvPsychroFrame;
const kvPsychroFrame &kvLastPsychroFrame();
// The chart of the document's site and climate at width x height through any
// painter (the page's, the export's, a test's recorder), laid out for a page
// pageHeight high (0: height).
class kvChartPainter;
kvPsychroFrame kvDrawPsychrometerWith(kvChartPainter &painter, int width, int height, int pageHeight = 0);
// The size of the page's drawing for a page width x pageHeight: the page's
// own, or more when the plot's readable size or the recommendations and
// legends need it (the page scrolls).
struct kvPsychroDrawingSize;
kvPsychroDrawingSize kvPsychrometerDrawingSize(kvChartPainter &painter, int width, int pageHeight);
