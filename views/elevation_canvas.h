// kvElevationCanvas: the OpenGL window of the elevation view. Its paint draws
// the solids cut at the document's current elevation (white faces, black
// crease and border edges, grey section faces on top) and the overlays
// (level rulers, direction dial with the monthly sun markers, floor level
// markers, snap marker and drag feedback); its mouse handler turns mouse
// events into pointer events of the editing engine as view kind 2. With the
// Simulation toggle on it draws only the section faces and runs the section
// flow simulation over them when asked (views/scene/flow_solver.h).
#pragma once

#include <wx/glcanvas.h>

#include <vector>

#include "views/gl_text.h"

class wxImage;
struct Solid;

class kvElevationCanvas : public wxGLCanvas {
 public:
  kvElevationCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size, long style,
                    const wxString &name);
  ~kvElevationCanvas() override;

  // Makes the canvas's GL context current; false when it has none or the
  // canvas is not shown.
  bool MakeCurrent();

  // The scene into the current GL buffer; the canvas's context must be current.
  static void Render();
  // Vertices of one solid inside a glBegin/glEnd pair opened by Render:
  // every face; the faces lying in the section plane; the edge lines.
  static void DrawSolidFaces(const Solid *solid);
  static void DrawSectionFaces(const Solid *solid);
  static void DrawSolidEdges(const Solid *solid);

  // Draws the whole view (scene and, without the simulation, the overlays)
  // into the back buffer; false when nothing was drawn (no context, an empty
  // view).
  bool DrawElevation();

  // The picture for the PNG export (rows from the top), owned by the caller.
  // With the simulation on: a copy of the last run's pressure picture when it
  // was made at the view's present size; otherwise the view as drawn, read
  // from the back buffer before the swap. Null without a context or with an
  // empty view.
  wxImage *Snapshot();

  // Runs the section flow simulation over the section as the view shows it,
  // writing its files and pictures into the working directory. Runs only
  // while the Simulation toggle is on, a run has been asked for
  // (kvRequestFlowSimulation), the view is shown and at least 3 x 3 pixels,
  // and no run is under way; the request is then taken. True when it ran.
  bool RunFlowSimulation();

  void OnPaint(wxPaintEvent &event);
  void OnEraseBackground(wxEraseEvent &) {}
  void OnSize(wxSizeEvent &event);
  void OnMouse(wxMouseEvent &event);

  // Labels' textures, kept between paints.
  kvGLTextCache textCache;

 private:
  void DrawOverlays(wxDC *dc, int width, int height);
  wxGLContext *context = nullptr;
  wxDECLARE_EVENT_TABLE();
};

// The last simulation run's pressure picture (W x H x 3 RGB bytes, rows from
// the top) with its size; empty before the first run.
struct kvSimulationPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
};
const kvSimulationPicture &kvLastSimulationPicture();
