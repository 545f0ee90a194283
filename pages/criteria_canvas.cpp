// kvCriteriaCanvas: the space criteria chart, an OpenGL canvas with its own
// context. Each paint draws the scene of pages/criteria/criteria_chart.*
// (label boxes, relation lattice) under the document's criteria transform and
// the legend of the three relation values; the mouse goes to the editing
// engine with the view kind 0x800000, where the space, selection and
// expansion tools act.
#include <GL/gl.h>
#include <wx/dcclient.h>

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/chart_canvas.h"
#include "pages/criteria/criteria_chart.h"
#include "views/canvas_pointer.h"
#include "views/gl_canvas.h"
#include "views/gl_routines.h"

namespace {

void loadCriteriaMatrices(int w, int h) {
  kvLoadChartMatrices(w, h, vlVelor ? vlVelor->viewTransforms[vlCriteriaTransform][0] : Matrix{});
}

class kvCriteriaCanvas : public kvGLCanvas {
 public:
  kvCriteriaCanvas(wxWindow *parent, wxWindowID id)
      : kvGLCanvas(parent, id, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas") {
    textCache.capacity = 4096;
  }

 private:
  bool DrawFrame() override {
    if (!MakeCurrent()) return false;
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    if (w <= 0 || h <= 0) return false;
    Document *d = vlVelor;
    glViewport(0, 0, w, h);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadCriteriaMatrices(w, h);
    glDisable(GL_LIGHTING);
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    kvGanttView view;
    if (d) view.transform = d->viewTransforms[vlCriteriaTransform][0];
    view.width = w, view.height = h;
    // The scale memory: model units per pixel along x, kept when the grid
    // step projects to nothing.
    double ax, ay, bx, by;
    if (d && view.Project(Vector{0, 0, 0, 1}, &ax, &ay) && view.Project(Vector{d->gridStep.x, 0, 0, 1}, &bx, &by) &&
        (int)bx - (int)ax != 0)
      unitsPerPixel = d->gridStep.x / ((int)bx - (int)ax);
    wxClientDC dc(this);
    // A label's size as its texture will have it (the texture is the text
    // drawn with the same font).
    const kvCriteriaTextMeasure measure = [&dc](const std::wstring &text, int points, int *width, int *height) {
      dc.SetFont(kvGLTextFont(points));
      dc.GetTextExtent(wxString(text), width, height);
    };
    kvCriteriaScene scene;
    if (d)
      scene = kvBuildCriteriaScene(view, d->spaces, vlDefaultSpaceLabelLength, vlDefaultSpaceLabelWidth,
                                   unitsPerPixel, measure);

    kvBeginChartOverlay(w, h);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1);
    for (const kvCriteriaQuad &q : scene.swatches) {
      glColor3d(q.r, q.g, q.b);
      glBegin(GL_QUADS);
      for (const auto &p : q.points) glVertex2d(p[0], p[1]);
      glEnd();
    }
    glBegin(GL_LINES);
    for (const kvGanttStroke &s : scene.strokes) {
      glColor3d(s.r, s.g, s.b);
      glVertex2d(s.x1, s.y1);
      glVertex2d(s.x2, s.y2);
    }
    glEnd();
    for (const kvCriteriaDisc &c : scene.discs) {
      glColor3d(c.r, c.g, c.b);
      vlDrawCircle((int)c.x, (int)c.y, c.radius, 64, GL_FILL);
    }
    glEnable(GL_TEXTURE_2D);
    kvUseGLTextCache(&textCache);
    for (const kvGanttLabel &l : scene.labels) {
      glColor3d(l.r, l.g, l.b);
      kvDrawGLText(&dc, l.text, l.x, l.y, 0, l.angle);
    }
    // The legend of the three relation values, bottom left (right in Arabic).
    static const int texts[3] = {826, 764, 606};
    dc.SetFont(kvGLTextFont(8));
    const int th = dc.GetCharHeight();
    for (int k = 0; k < 3; k++) {
      double r, g, b;
      kvRelationColour(k, &r, &g, &b);
      glDisable(GL_TEXTURE_2D);
      glColor3d(r, g, b);
      vlDrawCircle(vlDefaultLanguage == 1 ? w - 30 : 30, 30 + 20 * k, 5, 64, GL_FILL);
      glColor3d(0, 0, 0);
      vlDrawCircle(vlDefaultLanguage == 1 ? w - 30 : 30, 30 + 20 * k, 5, 64, GL_LINE);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      glEnable(GL_TEXTURE_2D);
      // In Arabic the text ends 10 pixels before the disc, as it starts 10
      // pixels after it otherwise: a text longer than the 30 pixels left of
      // w - 40 moves left rather than covering its disc.
      const wxString text = kvApplication::GetText(texts[k]);
      const int x = vlDefaultLanguage == 1 ? std::min(w - 70, w - 40 - dc.GetTextExtent(text).x) : 40;
      kvDrawGLText(&dc, text, x, 35 + 20 * k - th, 0, 8);
    }
    kvUseGLTextCache(nullptr);
    kvEndChartOverlay(view, modelview, projection, viewport);
    return true;
  }

  void PointerEvent(wxMouseEvent &event) override {
    const wxSize size = GetClientSize();
    glViewport(0, 0, size.x, size.y);
    loadCriteriaMatrices(size.x, size.y);
    kvForwardCanvasMouse(this, event, 0x800000, kvPlanPan);
  }

  double unitsPerPixel = 0;
};

}  // namespace

wxWindow *kvNewCriteriaCanvas(wxWindow *parent, int id) { return new kvCriteriaCanvas(parent, id); }
