// What the chart pages share: a white panel that paints its chart at its own
// size through the main window's drawing context, never mirrored, and the
// same chart drawn off screen for the image export.
#pragma once

#include <wx/panel.h>

class kvChartPainter;
class wxDC;
class wxImage;

class kvChartPage : public wxPanel {
 public:
  // draw paints into kvDesk::GetDrawingDC (the caller lends it).
  kvChartPage(wxWindow *parent, int id, void (*draw)());

 protected:
  // The page's pointer read-out; true when the pointer lies on the plot
  // (inset 30 pixels, edges included); otherwise tool tips are switched off.
  bool InsidePlot(const wxMouseEvent &event) const;

 private:
  void OnPaint(wxPaintEvent &event);
  void (*draw)();
  wxDECLARE_EVENT_TABLE();
};

// vlDefaultPrecision held within 0..20 for the read-out formats.
int kvChartPrecision();
// The 10-point fixed-pitch font of the charts.
wxFont kvChartFont();
// Draws a chart into the main window's drawing context (lent by the caller)
// through the charts' painter, at the context's size; the context's pen,
// brush and text colour are restored and its clipping lifted afterwards.
// Nothing without a drawing context.
void kvDrawChartOnDesk(void (*chart)(kvChartPainter &painter, int width, int height));
// Lends dc to the main window for one call of draw and takes it back.
void kvDrawChartInto(wxDC &dc, void (*draw)());
// The chart drawn off screen at width x height on white.
wxImage kvChartImage(int width, int height, void (*draw)());
