// kvModelCanvas: the 3-D view. Its paint draws the document's solids lit
// from a camera in perspective or orthographic projection, the rasters of the
// floors up to the current one, the dashed ground grid and the heliodon, or,
// with Render on, the ray-traced picture. The pointer turns the view about
// the camera target (or turns the walk camera), the wheel zooms (or walks).
// What it draws is computed in views/scene/model_scene.*; the solids are sent
// to GL once per regeneration (a display list), not at every paint.
#pragma once

#include <wx/stopwatch.h>

#include <vector>

#include "views/gl_canvas.h"

class wxImage;
struct Solid;

// The last ray-traced picture, RGB bytes rows from the top, with the size it
// was traced at (which need not be the view's present size). Empty while no
// picture was traced.
struct kvTracedPicture {
  std::vector<unsigned char> pixels;
  int width = 0, height = 0;
  bool Valid() const { return width > 0 && height > 0 && pixels.size() == (size_t)width * height * 3; }
};
extern kvTracedPicture pucRayTraceImage;

class kvModelCanvas : public kvGLCanvas {
 public:
  kvModelCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size, long style,
                const wxString &name);
  ~kvModelCanvas() override;

  // Walk camera placed at the current camera (in walk mode), rotations 0,
  // zoom 1.
  static void ResetView();

  // Computes the ray-traced picture for the view's size into pucRayTraceImage
  // (with Animation on, the walk-through with its frame files; the picture
  // is then the last frame). A trace that gives nothing keeps the picture.
  // While it runs, the view shows the rows traced so far at each progress
  // report; a trace asked for during a trace is not run.
  void RayTrace();
  // True while RayTrace runs.
  bool Tracing() const { return tracing; }

  // The scene into the current context (viewport set): clear, projection,
  // lights, camera, rasters, solids, grid, heliodon.
  void Render();
  static void DrawSolids(const Solid *solid);
  static void DrawGrid();
  static void DrawHeliodon();

  // The whole view (scene or traced picture, radiation legend) into the back
  // buffer; false when nothing was drawn (no context, an empty view).
  bool DrawView();

  // The view as shown (rows from the top), read from the back buffer before
  // any swap; with Render on, the traced picture at its own size (white at
  // the view's size when there is none). Null when there is nothing to show.
  // The caller deletes it.
  wxImage *Snapshot();

  // How many times the solids were sent to GL (once per regeneration).
  unsigned SolidsSent() const { return solidsSent; }

 protected:
  bool DrawFrame() override { return DrawView(); }
  void PaintFrame() override;
  void PointerEvent(wxMouseEvent &event) override;
  void Resized() override;

 private:
  void SendSolids();
  void DrawTracedPicture(int width, int height);
  // The twelve radiation classes with their ranges, labels measured once.
  void DrawRadiationLegend(int width, int height);

  unsigned int solidsList = 0;       // display list of every solid's triangles
  std::vector<size_t> solidsKey;     // what the list was made from
  unsigned solidsSent = 0;
  // The scene's matrices of the last paint, for the pointer read-out.
  double sceneModelview[16] = {}, sceneProjection[16] = {};
  int sceneViewport[4] = {};
  bool sceneValid = false;
  bool tracing = false;          // RayTrace is running
  wxStopWatch sinceTracedRows;   // since the view last showed the rows traced
};
