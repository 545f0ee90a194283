// kvFloorCanvas: the OpenGL window of the plan view. Its paint draws the plan
// scene and the overlays; its mouse handler turns mouse events into pointer
// events of the editing engine with the canvas's own GL context current. The
// static drawing operations (scene and per-kind renderers) live in
// views/plan_scene.cpp, views/plan_renderers.cpp and views/wall_renderers.cpp.
#pragma once

#include "views/gl_canvas.h"

class wxDC;
class wxImage;
struct Solid;
struct Raster;
struct Slab;
struct Sign;
struct Path;
struct Column;
struct Dimension;
struct Wall;
struct Beam;
struct Opening;

class kvFloorCanvas : public kvGLCanvas {
 public:
  kvFloorCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size, long style,
                const wxString &name);

  // The image of the plan as the next paint shows it (rows from the top), read
  // from the back buffer; null without a GL context or with an empty view.
  // The caller deletes it.
  wxImage *Snapshot();
  void UpdateThermal() {}

  // The plan scene and its parts; the canvas's context must be current.
  static void Render();
  static void DrawSolidFootprint(const Solid *solid);
  static unsigned int MakeTextTexture(const wxImage &image);
  static void DrawRaster(const Raster *raster);
  static void DrawSlab(const Slab *slab);
  static void DrawSign(const Sign *sign);
  static void DrawPath(const Path *path);
  static void DrawColumn(const Column *column);
  static void DrawDimension(const Dimension *dimension);
  static void DrawBeam(const Beam *beam);
  static void DrawWall(const Wall *wall);
  static void DrawOpening(const Opening *opening);

  // The label layer of the paint under way: a white bitmap of the view's size
  // (system font, black text) into which labels that are not drawn straight
  // into GL are written; made on first use, laid over the plan once the
  // labels are done (white stays transparent). Null outside a paint.
  static wxDC *GetLabelDC();

  // Draws the whole plan (scene and overlays) into the back buffer; returns
  // false when nothing was drawn (no context, an empty view).
  bool DrawPlan();

 protected:
  bool DrawFrame() override { return DrawPlan(); }
  void PointerEvent(wxMouseEvent &event) override;
};
