// kvElevationCanvas: the OpenGL window of the elevation view. Its paint draws
// the solids cut at the document's current elevation (white faces, black
// crease and border edges, grey section faces on top) and the overlays
// (level rulers, direction dial with the monthly sun markers, floor level
// markers, snap marker and drag feedback); its mouse handler turns mouse
// events into pointer events of the editing engine as view kind 2. With the
// Simulation toggle on it draws only the section faces and runs the section
// flow simulation over them at every refresh and size change
// (views/scene/flow_solver.h), on a worker thread of its own so that the
// window keeps answering.
#pragma once

#include <wx/timer.h>

#include <memory>
#include <vector>

#include "views/gl_canvas.h"

class wxImage;
struct Solid;

class kvElevationCanvas : public kvGLCanvas {
 public:
  kvElevationCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size, long style,
                    const wxString &name);
  ~kvElevationCanvas() override;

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

  // Asks for a run of the section flow simulation over the section as the
  // view shows it, writing its files and pictures into the working
  // directory: only while the Simulation toggle is on and the view is shown
  // and at least 3 x 3 pixels (true then). A run under way is dropped (it
  // writes nothing more); the new one starts at once, or as soon as the
  // dropped one has ended, from the view as it is then. The run steps on a
  // worker thread with its own copy of the section; every 50 ms the view
  // reads Escape (which stops it, its results written from the last step)
  // and the toggle (off drops it), and moves the gauge. When it ends the
  // pressure picture is kept and saved, and the view is repainted.
  bool RunFlowSimulation();
  // True from the start of a run until the view has taken its end.
  bool FlowSimulationRunning() const { return flowJob != nullptr; }

 protected:
  bool DrawFrame() override { return DrawElevation(); }
  void PointerEvent(wxMouseEvent &event) override;
  // A sash dragged sends many sizes: each drops the run under way, and the
  // watch starts one for the size the view has when that run has ended.
  void Resized() override;

 private:
  void DrawOverlays(wxDC *dc, int width, int height);
  void StartFlowRun();
  void OnFlowWatch(wxTimerEvent &event);
  // The run under way (its worker, its control and its result), a run asked
  // for meanwhile, and the 50 ms watch that runs while either exists.
  struct FlowJob;
  std::unique_ptr<FlowJob> flowJob;
  bool flowPending = false;
  wxTimer flowWatch;
};

// The last simulation run's pressure picture (W x H x 3 RGB bytes, rows from
// the top) with its size; empty before the first run.
struct kvSimulationPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
};
const kvSimulationPicture &kvLastSimulationPicture();

// What the last paint of the elevation view wrote over the scene, in window
// pixels (y up): the dial's centre and outer radius (R 0: no dial drawn),
// every dial text (its labels, altitude figures, bearings and months'
// labels, in that order) with the box of its measured extent, how many of
// them found no clear place, and the other texts (the rulers' figures and
// the floors' names) the dial keeps clear of. The interface tests compare it
// with the drawn pixels.
struct kvOverlayText {
  wxString text;
  int x = 0, y = 0, width = 0, height = 0;
};
struct kvDialRecord {
  int cx = 0, cy = 0, R = 0;
  std::vector<kvOverlayText> texts, others;
  int leftOut = 0;
};
const kvDialRecord &kvLastDial();
