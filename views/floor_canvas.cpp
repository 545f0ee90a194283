// kvFloorCanvas: the plan view's window, its paint frame and its pointer input.
#include "views/floor_canvas.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/bridge.h"
#include "editing/action.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/settings.h"
#include "pages/sunpath/sun_diagram.h"
#include "views/canvas_pointer.h"
#include "views/gl_canvas.h"
#include "views/gl_routines.h"
#include "views/plan_labels.h"
#include "views/plan_overlays.h"
#include "views/plan_scene.h"
#include "views/scene/overlays.h"

kvFloorCanvas::kvFloorCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size,
                             long style, const wxString &name)
    : kvGLCanvas(parent, id, position, size, style, name) {
  // The Delete key deletes the selection, as the delete tool's release does,
  // and gives the tool in hand back.
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent &event) {
    Document *d = vlVelor;
    if (event.GetKeyCode() != WXK_DELETE || !d || d->phase == 0 || d->phase == 1 || !MakeCurrent()) {
      event.Skip();
      return;
    }
    const int32_t action = d->currentAction, viewKind = d->viewKind;
    d->currentAction = 45;
    d->viewKind = 1;
    vlPointerEvent(0, 0, vlPhaseRelease);
    if (vlVelor) {
      vlVelor->currentAction = action;
      vlVelor->viewKind = viewKind;
    }
    Refresh(false);
  });
}

// The label layer of the paint under way (see GetLabelDC).
static struct {
  bool painting = false;
  wxSize size;
  std::unique_ptr<wxBitmap> bitmap;
  std::unique_ptr<wxMemoryDC> dc;
} labelLayer;

wxDC *kvFloorCanvas::GetLabelDC() {
  if (!labelLayer.painting) return nullptr;
  if (!labelLayer.dc) {
    const int width = iPlanViewport[2], height = iPlanViewport[3];
    if (width <= 0 || height <= 0) return nullptr;
    labelLayer.bitmap = std::make_unique<wxBitmap>(width, height);
    labelLayer.dc = std::make_unique<wxMemoryDC>(*labelLayer.bitmap);
    labelLayer.dc->SetBackground(*wxWHITE_BRUSH);
    labelLayer.dc->Clear();
    labelLayer.dc->SetFont(wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT));
    labelLayer.dc->SetTextForeground(*wxBLACK);
  }
  return labelLayer.dc.get();
}

// Lays the label layer over the view as one textured quad, when a label was
// written into it in this paint; a paint without such labels makes no
// window-sized bitmap and uploads no texture.
static void layLabelLayer(int width, int height) {
  if (!labelLayer.dc) return;
  labelLayer.dc->SelectObject(wxNullBitmap);
  wxImage image = labelLayer.bitmap->ConvertToImage();
  labelLayer.dc.reset();
  labelLayer.bitmap.reset();
  GLuint texture = kvFloorCanvas::MakeTextTexture(image);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColor3d(1, 1, 1);
  glBegin(GL_QUADS);
  glNormal3d(0, 0, 1);
  glTexCoord2d(0, 0), glVertex2d(0, 0);
  glTexCoord2d(1, 0), glVertex2d(width, 0);
  glTexCoord2d(1, 1), glVertex2d(width, height);
  glTexCoord2d(0, 1), glVertex2d(0, height);
  glEnd();
  glDeleteTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// A model point in the overlay's window pixels (y upward) under the plan's
// own matrices and viewport.
static bool overlayPoint(const Vector &p, double *x, double *y) {
  GLdouble wz = 0;
  return gluProject(p.x, p.y, p.z, dPlanModelview, dPlanProjection, iPlanViewport, x, y, &wz) == GL_TRUE &&
         std::isfinite(*x) && std::isfinite(*y);
}

// The snap markers (cyan) and rubber bands (grey) shown in the plan, drawn
// last over everything in one-pixel solid lines.
static void drawOverlays(int width, int height) {
  const std::vector<kvOverlayShape> &shapes = kvOverlayShapes(1);
  if (shapes.empty()) return;
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LINE_STIPPLE);
  glLineWidth(1);
  for (const kvOverlayShape &shape : shapes) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!overlayPoint(shape.first, &x1, &y1) || !overlayPoint(shape.second, &x2, &y2)) continue;
    if (shape.kind < 0) {
      const int left = kvWindowCoordinate(x1), bottom = kvWindowCoordinate(y1);
      const int w = kvWindowCoordinate(x2 - x1), h = kvWindowCoordinate(y2 - y1);
      if (w == 0 || h == 0) continue;
      glColor3d(128 / 255.0, 128 / 255.0, 128 / 255.0);
      glBegin(GL_LINE_LOOP);
      glVertex2d(left + 0.5, bottom + 0.5);
      glVertex2d(left + w + 0.5, bottom + 0.5);
      glVertex2d(left + w + 0.5, bottom + h + 0.5);
      glVertex2d(left + 0.5, bottom + h + 0.5);
      glEnd();
      continue;
    }
    // The strokes are laid out with y downward, as on a device context.
    const int px = kvWindowCoordinate(x1), py = kvWindowCoordinate(height - y1);
    const kvMarkerStrokes strokes = kvMarkerStrokesFor(shape.kind, px, py);
    glColor3d(0, 1, 1);
    glBegin(GL_LINES);
    for (int i = 0; i < strokes.lineCount; i++) {
      glVertex2d(strokes.lines[i][0] + 0.5, height - strokes.lines[i][1] + 0.5);
      glVertex2d(strokes.lines[i][2] + 0.5, height - strokes.lines[i][3] + 0.5);
    }
    if (strokes.square) {
      const double l = px - 5 + 0.5, r = px + 5 + 0.5, t = height - (py - 5) + 0.5, b = height - (py + 5) + 0.5;
      const double corners[5][2] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
      for (int i = 0; i < 4; i++) glVertex2d(corners[i][0], corners[i][1]), glVertex2d(corners[i + 1][0], corners[i + 1][1]);
    }
    glEnd();
    if (strokes.circle) vlDrawCircle(px, height - py, 5, 24, GL_LINE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  (void)width;
}

bool kvFloorCanvas::DrawPlan() {
  if (!MakeCurrent()) return false;
  // The viewport follows the client size even when no size event came.
  wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) return false;  // a collapsed pane: nothing to draw
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_LIGHTING);
  // The plan scene is opaque: it is drawn without the blending that the
  // overlays below leave on, as on the first paint, which spares the
  // rasteriser reading back the pixels of every line.
  glDisable(GL_BLEND);
  kvUseGLTextCache(&textCache);
  Render();

  Document *d = vlVelor;
  const int width = iPlanViewport[2], height = iPlanViewport[3];
  // The model point at the view's centre, from the plan matrix itself: a
  // window pixel's centre would move it by half a pixel with the window's size.
  if (d)
    d->viewCentre =
        planViewCentre(d->viewTransforms[vlPlanTransform][0], d->currentFloor ? d->currentFloor->level : 0);

  // Overlays in window pixels.
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  kvPushPixelProjection(width, height);

  // The texts of the labels and overlays are queued and drawn together,
  // one texture bind per atlas page, at the end of each layer.
  textCache.BeginBatch(width, height);
  labelLayer.painting = true;
  kvDrawPlanLabels(&textCache, width, height);
  textCache.Flush();
  layLabelLayer(width, height);
  labelLayer.painting = false;
  kvDrawPlanOverlays(&textCache, width, height, 0);
  kvDrawPlanOverlays(&textCache, width, height, 1);
  textCache.EndBatch();
  glDisable(GL_TEXTURE_2D);
  if (d && d->phase == 1) vlDrawDragFeedback(dPlanModelview, dPlanProjection, iPlanViewport);
  drawOverlays(width, height);
  kvUseGLTextCache(nullptr);

  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  kvPopPixelProjection();
  glFlush();
  return true;
}

wxImage *kvFloorCanvas::Snapshot() { return SnapshotFrame(); }

void kvFloorCanvas::PointerEvent(wxMouseEvent &event) { kvForwardCanvasMouse(this, event, 1, kvPlanPan); }
