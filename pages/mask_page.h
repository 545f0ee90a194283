// The sun-mask page: the sun-path and shading-mask diagram of the site in its
// cylindrical or polar form, rendered off screen into kept pixels and painted
// from them. A page smaller than the diagram's readable size draws the
// diagram at that size and scrolls over it.
#pragma once

#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxImage;
class kvChartPainter;
class SunMask;
struct kvMaskJob;

class kvMaskPage : public wxScrolled<wxPanel> {
 public:
  kvMaskPage(wxWindow *parent, int id);
  ~kvMaskPage() override;
  // Showing the page redraws the diagram before it appears.
  bool Show(bool show = true) override;
  // Draws the current form at once with the sun paths and scales, and starts
  // the model's mask (one ray per pixel against a copy of the solids) on a
  // thread of its own; a computation still running for an earlier redraw is
  // stopped and thrown away. The diagram is drawn again with the mask when it
  // is ready, the main window's gauge showing the progress meanwhile. A
  // refresh of the views for a model change calls it while the page is shown.
  void Redraw();
  bool Computing() const { return job != nullptr; }
  // The size the diagram is drawn at for the page's present client size.
  wxSize DrawingSize() const;
  // The document was replaced (or merged into): a mask still being computed
  // is of the model before and is thrown away; a shown page draws the
  // document now, a hidden one when it is shown. The views' refresh after
  // such a command does not always reach the page (a dropped file refreshes
  // the views only; with the Refresh toggle off nothing is refreshed).
  void DocumentReplaced();

 private:
  void OnPaint(wxPaintEvent &event);
  void OnMouse(wxMouseEvent &event);
  void OnSize(wxSizeEvent &event);
  void OnIdle(wxIdleEvent &event);
  void OnPoll(wxTimerEvent &event);
  // Draws the current form into the kept pixels over the mask given, or,
  // without one, as the picture shown while the mask is being computed;
  // `cast` tells that rays were cast against the model for it.
  void Render(int w, int h, const SunMask *mask, bool cast);
  // Stores the diagram's mapping for the page's present size in the document
  // (the pointer's read-out inverts it).
  void StoreScales();
  bool stale = false;  // a size change waits for the idle redraw
  std::unique_ptr<kvMaskJob> job;  // the mask being computed, if any
  wxTimer poll;                    // watches the job's progress while it runs
  wxDECLARE_EVENT_TABLE();
};

// The size the diagram is drawn at on a page of the client size given: the
// page's own, or larger where the page is smaller than the readable size at
// which the months' legend finds room clear of the sun paths (the page then
// scrolls).
wxSize kvMaskDrawingSize(const wxSize &client);
// The kept pixels of the last diagram (RGB, rows from the top) as an image;
// an invalid image before the first redraw.
wxImage kvMaskImage();
// The form drawn: false cylindrical, true polar.
bool kvMaskPolar();
// How many diagrams have been drawn with their finished mask since start
// (the picture shown while the mask is computed is not one).
int kvMaskRenderCount();
// True while a mask is being computed for the page.
bool kvMaskComputing();
// The title of the last diagram, with its figures.
std::wstring kvMaskTitle();

// The lines and texts of the diagram of the document's site (without the
// model's mask) at width x height in the polar or cylindrical form, through
// any painter (for the tests of what the diagram writes).
void kvDrawSunDiagramWith(kvChartPainter &painter, int width, int height, bool polar);
