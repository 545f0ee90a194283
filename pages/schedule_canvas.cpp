// The Gantt schedule page (see schedule_canvas.h).
#include "pages/schedule_canvas.h"

#include <GL/gl.h>
#include <wx/datetime.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cmath>

#include "app/application.h"
#include "app/bridge.h"
#include "app/shell/refresh.h"
#include "editing/action.h"
#include "engineering/solar.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/chart_canvas.h"
#include "pages/planning/gantt_chart.h"
#include "views/canvas_pointer.h"
#include "views/gl_canvas.h"
#include "views/gl_routines.h"

// Builds each frame from scratch: Draw sets the viewport, loads the matrices, collects grid, links
// and bars into a scene, then strokes its lines and writes its labels inside a chart overlay.
// Painting and mouse handling both load their matrices through loadScheduleMatrices, so a pointer
// position is read under the same transform the chart was drawn with. The order in Draw matters,
// because SetupView takes its size from the current GL viewport.
wxWindow *kvNewScheduleCanvas(wxWindow *parent, int id) {
  return new kvScheduleCanvas(parent, id, wxDefaultPosition, wxDefaultSize, 0x10001, "GLCanvas");
}

kvScheduleCanvas::kvScheduleCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size,
                                   long style, const wxString &name)
    : kvGLCanvas(parent, id, position, size, style, name) {
  // Every bar has two labels: keep them all between paints of a large plan.
  textCache.capacity = 65536;
}

// The schedule's projection and model-view for a w x h viewport.
static void loadScheduleMatrices(int w, int h) {
  kvLoadChartMatrices(w, h, vlVelor ? vlVelor->viewTransforms[vlScheduleTransform][0] : Matrix{});
}

void kvScheduleCanvas::SetupView(int) {
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLint viewport[4];
  // The size comes from GL, not from the window, so callers must call glViewport first.
  glGetIntegerv(GL_VIEWPORT, viewport);
  loadScheduleMatrices(viewport[2], viewport[3]);
  glDisable(GL_LIGHTING);
  glFlush();
}

// The lines of the scene, with the GL state changed only between runs of
// equal pen.
static void drawStrokes(const std::vector<kvGanttStroke> &strokes) {
  const kvGanttStroke *pen = nullptr;
  bool open = false;
  for (const kvGanttStroke &s : strokes) {
    if (!pen || pen->width != s.width || pen->dashed != s.dashed || pen->r != s.r || pen->g != s.g ||
        pen->b != s.b) {
      // GL accepts no width or stipple change between glBegin and glEnd, so the open batch is
      // closed first. Strokes with pens A, A, B thus make two batches.
      if (open) glEnd();
      glLineWidth((float)s.width);
      if (s.dashed) glEnable(GL_LINE_STIPPLE);
      else glDisable(GL_LINE_STIPPLE);
      glColor3d(s.r, s.g, s.b);
      glBegin(GL_LINES);
      open = true;
      // Points into the caller's vector, which stays unchanged during the loop.
      pen = &s;
    }
    glVertex2d(s.x1, s.y1);
    glVertex2d(s.x2, s.y2);
  }
  // An empty scene never opened a batch, so there is none to close.
  if (open) glEnd();
  glDisable(GL_LINE_STIPPLE);
  glLineWidth(1);
}

bool kvScheduleCanvas::Draw() {
  if (!MakeCurrent()) return false;
  const wxSize size = GetClientSize();
  const int W = size.x, H = size.y;
  if (W <= 0 || H <= 0) return false;
  glViewport(0, 0, W, H);
  SetupView(GL_RENDER);
  Document *d = vlVelor;
  // The matrices of the chart, for the drag feedback.
  GLdouble modelview[16], projection[16];
  GLint viewport[4];
  // Read before the overlay begins, while the chart's own matrices are still loaded;
  // kvEndChartOverlay receives them below.
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);

  kvGanttView view;
  if (d) view.transform = d->viewTransforms[vlScheduleTransform][0];
  view.width = W;
  view.height = H;

  wxClientDC dc(this);
  // Keeps x running from the left in a right-to-left interface too, matching the scene's
  // coordinates.
  dc.SetLayoutDirection(wxLayout_LeftToRight);
  dc.SetFont(kvGLTextFont(8));
  // Measured in the size 8 font that the labels are drawn with below.
  const int th = dc.GetCharHeight();

  kvGanttScene scene;
  double ax = 0, ay = 0, bx = 0, by = 0;
  if (vlDefaultGrid == 1 && d && view.Project(Vector{0, 0, 0, 1}, &ax, &ay) &&
      view.Project(Vector{1, 0, 0, 1}, &bx, &by)) {
    kvGanttGridInput grid;
    grid.x0 = ax;
    // The pixel width of one unit along the chart's x axis: origin at 40 and unit point at 52 give
    // 12.
    grid.pd = std::fabs(bx - ax);
    grid.width = W, grid.height = H, grid.textHeight = th;
    // Clamped while still double, since converting an out-of-range double to int is undefined. A
    // stored month of 0 becomes 1.
    grid.origin = kvGanttDate{(int)std::clamp(d->date.x, -1e6, 1e6), (int)std::clamp(d->date.y, 1.0, 12.0),
                              (int)std::clamp(d->date.z, 1.0, 31.0)};
    const wxDateTime now = wxDateTime::Today();
    // wxDateTime counts months from 0, so January needs the added 1.
    grid.today = kvGanttDate{now.GetYear(), (int)now.GetMonth() + 1, now.GetDay()};
    grid.solar = kvGanttDate{vlDefaultSolar.year, vlDefaultSolar.month, vlDefaultSolar.day};
    kvGanttDateGrid(scene, grid);
  }
  if (d) kvGanttLinksAndBars(scene, view, d->tasks, d->dependencies, th);

  kvBeginChartOverlay(W, H);
  // Alternating bits, each stretched over three pixels, give dashes and gaps of three pixels. Only
  // strokes that enable stippling use it.
  glLineStipple(3, 0xAAAA);

  // With texturing on, a bound texture would tint the plain lines; the labels get it back
  // afterwards.
  glDisable(GL_TEXTURE_2D);
  drawStrokes(scene.strokes);
  glEnable(GL_TEXTURE_2D);
  kvUseGLTextCache(&textCache);
  for (const kvGanttLabel &label : scene.labels) {
    glColor3d(label.r, label.g, label.b);
    // A number of 0 or more selects an interface text in the current language; a negative one
    // means the label carries its own text.
    const wxString text = label.textNumber >= 0 ? kvApplication::GetText(label.textNumber) : wxString(label.text);
    kvDrawGLText(&dc, text, label.x, label.y, label.angle, 8);
  }
  // The cache belongs to this canvas, so it is withdrawn once the labels are done.
  kvUseGLTextCache(nullptr);
  kvEndChartOverlay(view, modelview, projection, viewport);
  return true;
}

wxImage *kvScheduleCanvas::Snapshot() { return SnapshotFrame(); }

void kvScheduleCanvas::PointerEvent(wxMouseEvent &event) {
  // The core un-projects under the chart's matrices, whatever was loaded last.
  const wxSize size = GetClientSize();
  glViewport(0, 0, size.x, size.y);
  loadScheduleMatrices(size.x, size.y);
  kvForwardCanvasMouse(this, event, 0x10, kvPlanPan);
}
