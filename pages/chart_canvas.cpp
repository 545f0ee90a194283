// The OpenGL chart canvases' shared frame (see chart_canvas.h).
#include "pages/chart_canvas.h"

#include <GL/gl.h>

#include "model/document.h"
#include "model/settings.h"
#include "pages/planning/gantt_chart.h"
#include "views/gl_routines.h"

// The matrix goes to OpenGL exactly as stored. OpenGL reads the sixteen doubles column by column,
// so a matrix written for row vectors needs no transpose. GL_MODELVIEW is left as the current
// matrix mode.
void kvLoadChartMatrices(int w, int h, const Matrix &transform) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A 400 x 200 canvas gives 0.5, so y runs from -0.5 to 0.5 and a unit keeps the same length both
  // ways; a zero width must not reach the division.
  const double aspect = w > 0 ? (double)h / w : 1;
  // glOrtho rejects a far plane equal to the near one at 0, hence the fallback to 1.
  glOrtho(-1, 1, -aspect, aspect, 0, vlDefaultVisibility > 0 ? vlDefaultVisibility : 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(&transform.m[0][0]);
}

void kvBeginChartOverlay(int w, int h) {
  glEnable(GL_COLOR_MATERIAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // kvEndChartOverlay pops what is pushed here, so the two calls must stay paired.
  kvPushPixelProjection(w, h);
}

void kvEndChartOverlay(const kvGanttView &view, const double modelview[16], const double projection[16],
                       const int viewport[4]) {
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  const Document *d = vlVelor;
  if (d && d->phase == 1) {
    const int a = d->currentAction;
    double px, py;
    // Project comes last in the test, so px and py are read only after it has succeeded.
    if (a != 50 && a != 51 && a != 52 && a != 53 && d->picked && view.Project(d->pointer, &px, &py))
      vlDrawPickMarker(d->hitKind, px, py);
    vlDrawDragFeedback(modelview, projection, viewport);
  }
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  kvPopPixelProjection();
  glFlush();
}
