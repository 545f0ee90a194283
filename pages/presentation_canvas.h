// kvPresentationCanvas: the analysis page on which the printed sheet is laid
// out. It draws the sheet and its views through the presentation drawing
// (views/scene/page_drawing.h) and hands the pointer to the editing engine
// with the view kind 0x200: tools insert, pick, pan and zoom sheet views; the
// wheel zooms, or with Ctrl or Shift pans by a tenth of the page. The page
// keeps no state of its own: the pointer lives in the document. It takes the
// pointer only while the application is active, and repaints after a pointer
// event only when the drawing changed.
#pragma once

#include <wx/panel.h>

class wxDC;

// Brings the sheet into a page of width x height pixels when the
// presentation matrix puts all of it, shadow included, outside: the sheet
// is then fitted into the page, centred, with a margin. True when the matrix
// (and its inverse) changed. The page runs it at its first paint after
// being shown.
bool kvPlaceSheetInView(int width, int height);

class kvPresentationCanvas : public wxPanel {
 public:
  kvPresentationCanvas(wxWindow *parent, wxWindowID id);

  // Draws the sheet into `dc` over the rectangle (0, 0, width, height): the
  // grey ground, the presentation drawing, the overlays of the page and the
  // plus at the pointer. The paint and the tests call it.
  static void DrawPage(wxDC &dc, int width, int height);
  // How many times the page has been painted since start.
  static int PaintCount();
  // Repaints, except during a hover, which repaints once at its end when the
  // drawing changed.
  void Refresh(bool eraseBackground = true, const wxRect *rect = nullptr) override;

 private:
  void OnPaint(wxPaintEvent &event);
  void OnMouse(wxMouseEvent &event);
  void OnEraseBackground(wxEraseEvent &event);
  void OnWheel(wxMouseEvent &event);

  bool hovering = false;    // a hover is being handed to the tool
  bool placeSheet = true;   // the next paint brings a sheet out of view into it

  wxDECLARE_EVENT_TABLE();
};
