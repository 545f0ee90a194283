// The sun-mask page: the sun-path and shading-mask diagram of the site in its
// cylindrical or polar form, rendered off screen into kept pixels and painted
// from them.
#pragma once

#include <wx/panel.h>

#include <cstdint>
#include <string>
#include <vector>

class wxImage;
class kvChartPainter;

class kvMaskPage : public wxPanel {
 public:
  kvMaskPage(wxWindow *parent, int id);
  // Showing the page draws the diagram without the model's mask at once and
  // leaves the mask to the idle redraw.
  bool Show(bool show = true) override;
  // Renders the current form with the model's mask now and replaces the kept
  // pixels. A refresh of the views for a model change calls it while the page
  // is shown.
  void Redraw();

 private:
  void OnPaint(wxPaintEvent &event);
  void OnMouse(wxMouseEvent &event);
  void OnSize(wxSizeEvent &event);
  void OnIdle(wxIdleEvent &event);
  // Draws the current form into the kept pixels, casting the mask's rays
  // only when `withMask`.
  void Render(bool withMask);
  bool stale = false;  // a show or a size change waits for the idle redraw
  wxDECLARE_EVENT_TABLE();
};

// The kept pixels of the last diagram (RGB, rows from the top) as an image;
// an invalid image before the first redraw.
wxImage kvMaskImage();
// The form drawn: false cylindrical, true polar.
bool kvMaskPolar();
// How many diagrams have been rendered with the model's mask since start
// (each casts its rays; the quick drawing of a page being shown is not one).
int kvMaskRenderCount();
// The title of the last diagram, with its figures.
std::wstring kvMaskTitle();

// The lines and texts of the diagram of the document's site (without the
// model's mask) at width x height in the polar or cylindrical form, through
// any painter (for the tests of what the diagram writes).
void kvDrawSunDiagramWith(kvChartPainter &painter, int width, int height, bool polar);
