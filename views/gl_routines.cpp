// The core's OpenGL helpers and the projection bridge functions.
#include "views/gl_routines.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "app/bridge.h"
#include "geometry/vector.h"
#include "geometry/matrix.h"
#include "model/document.h"
#include "views/scene/overlays.h"

// Draws small immediate-mode overlays (arcs, ellipses, drag outlines, pick markers) and converts
// points between model and window. The drawing helpers emit window-pixel vertices, so a pixel
// projection has to be loaded around them, and they change GL state such as colour or polygon mode
// instead of saving it. The two conversions branch on the view: the presentation page goes through
// the document's own matrix pair, other views through the matrices and viewport GL holds at the
// time of the call.
void kvPushPixelProjection(int width, int height, bool yDown) {
  glMatrixMode(GL_PROJECTION);
  // GL guarantees a projection stack of only two entries, so each push needs its pop before the
  // next push.
  glPushMatrix();
  glLoadIdentity();
  if (yDown)
    glOrtho(0, width, height, 0, -1, 1);
  else
    glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void kvPopPixelProjection() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void vlDrawArc(int cx, int cy, int rx, int ry, double startAngle, double endAngle, int steps, int mode) {
  // Keeps the division below defined; zero or negative steps give one straight span.
  if (steps < 1) steps = 1;
  const double step = (endAngle - startAngle) / steps;
  if (mode == GL_LINE) {
    glBegin(GL_LINE_STRIP);
  } else {
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f((float)cx, (float)cy);
  }
  // Both ends count, so n steps emit n + 1 rim points: 0 to pi in 4 steps gives five, pi/4 apart.
  for (int i = 0; i <= steps; i++) {
    double a = startAngle + i * step;
    glVertex2f((float)(cx + rx * std::cos(a)), (float)(cy + ry * std::sin(a)));
  }
  glEnd();
}

void vlDrawEllipse(int cx, int cy, int rx, int ry, int steps, int mode) {
  glPolygonMode(GL_FRONT_AND_BACK, (GLenum)mode);
  glBegin(GL_POLYGON);
  // Stops short of the full turn because GL_POLYGON closes itself; 8 steps place vertices every 45
  // degrees, the last at 315.
  for (int i = 0; i < steps; i++) {
    double a = i * 2 * M_PI / steps;
    glVertex2f((float)(cx + rx * std::cos(a)), (float)(cy + ry * std::sin(a)));
  }
  glEnd();
}

void vlDrawCircle(int cx, int cy, int r, int steps, int mode) { vlDrawEllipse(cx, cy, r, r, steps, mode); }

void vlDrawDragFeedback(const double modelview[16], const double projection[16], const int viewport[4]) {
  Document *d = vlVelor;
  if (!d) return;
  GLdouble x1 = 0, y1 = 0, x2 = 0, y2 = 0, z = 0;
  gluProject((float)d->startPoint.x, (float)d->startPoint.y, (float)d->startPoint.z, modelview, projection,
             viewport, &x1, &y1, &z);
  gluProject((float)d->pointer.x, (float)d->pointer.y, (float)d->pointer.z, modelview, projection, viewport,
             &x2, &y2, &z);
  glColor3d(0, 0.8, 0.8);
  glLineWidth(2);
  // Each pattern bit covers three pixels, so gaps and dashes are both three pixels long.
  glLineStipple(3, 0xAAAA);
  glEnable(GL_LINE_STIPPLE);
  switch (d->currentAction) {
    case 37: case 47: case 49: case 51:
      glBegin(GL_LINES);
      glVertex2d(x1, y1);
      glVertex2d(x2, y2);
      glEnd();
      break;
    case 50: case 52: case 53:
      // The two projected points are opposite corners, so the sides stay parallel to the window's
      // edges however the model is turned.
      glBegin(GL_LINE_LOOP);
      glVertex2d(x1, y1);
      glVertex2d(x2, y1);
      glVertex2d(x2, y2);
      glVertex2d(x1, y2);
      glEnd();
      break;
    default:
      break;
  }
  glLineWidth(1);
  glDisable(GL_LINE_STIPPLE);
}

static void lineLoop(std::initializer_list<std::pair<double, double>> points) {
  glBegin(GL_LINE_LOOP);
  for (const auto &p : points) glVertex2d(p.first, p.second);
  glEnd();
}

void vlDrawPickMarker(int hitKind, double x, double y) {
  glColor3d(1, 0.5, 0.1);
  glLineWidth(1);
  switch (hitKind) {
    case 0:
      vlDrawCircle((int)x, (int)y, 4, 8, GL_LINE);
      // The circle leaves polygon mode at line, so fill is put back here.
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      glBegin(GL_LINES);
      glVertex2d(x - 6, y - 6), glVertex2d(x + 6, y + 6);
      glVertex2d(x - 6, y + 6), glVertex2d(x + 6, y - 6);
      glEnd();
      break;
    case 1: lineLoop({{x - 6, y - 6}, {x + 6, y - 6}, {x + 6, y + 6}, {x - 6, y + 6}}); break;
    // The order crosses itself: up one diagonal, along the top, down the other diagonal, back
    // along the bottom.
    case 2: lineLoop({{x - 4, y - 6}, {x + 4, y + 6}, {x - 4, y + 6}, {x + 4, y - 6}}); break;
    case 5:
      glBegin(GL_LINES);
      glVertex2d(x - 8, y), glVertex2d(x + 8, y);
      glVertex2d(x, y - 8), glVertex2d(x, y + 8);
      glEnd();
      lineLoop({{x - 4, y - 4}, {x + 4, y - 4}, {x + 4, y + 4}, {x - 4, y + 4}});
      break;
    default: break;
  }
}

// Reads live GL state, so the view's own matrices must be loaded, not a pixel projection.
static void currentMatrices(GLdouble modelview[16], GLdouble projection[16], GLint viewport[4]) {
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
}

// The presentation page draws on a device context, not with OpenGL: its
// window points (y downward) are the page's matrix pair applied to page
// points, whatever GL context happens to be current.
static bool onPresentationPage() { return vlVelor && vlVelor->viewKind == 0x200; }

void vlProjectPoint(int *x, int *y, const Vector *point) {
  if (onPresentationPage()) {
    Vector v{point->x, point->y, point->z, 1};
    kwTransformVector(&v, &vlVelor->viewTransforms[vlPresentationTransform][0]);
    *x = kvWindowCoordinate(v.x);
    *y = kvWindowCoordinate(v.y);
    return;
  }
  GLdouble modelview[16], projection[16], wx = 0, wy = 0, wz = 0;
  GLint viewport[4];
  currentMatrices(modelview, projection, viewport);
  // The 2e9 limit stays below the int maximum of 2147483647, keeping the casts defined; a failed
  // or out-of-range projection yields (0, 0).
  if (gluProject((float)point->x, (float)point->y, (float)point->z, modelview, projection, viewport, &wx, &wy,
                 &wz) != GL_TRUE || !std::isfinite(wx) || !std::isfinite(wy) || std::fabs(wx) > 2e9 ||
      std::fabs(wy) > 2e9) {
    *x = 0;
    *y = 0;
    return;
  }
  *x = (int)wx;  // truncated toward zero
  *y = (int)wy;
}

// Outside the presentation page, y counts upward from the bottom, as GL does; no flip is made
// here.
void vlUnprojectPoint(Vector *out, int x, int y, int readDepth) {
  if (onPresentationPage()) {
    *out = Vector{double(x), double(y), 0, 1};
    // Entry 1 of the pair leads from window to page; vlProjectPoint uses entry 0 for the other
    // direction.
    kwTransformVector(out, &vlVelor->viewTransforms[vlPresentationTransform][1]);
    return;
  }
  GLdouble modelview[16], projection[16], ox = 0, oy = 0, oz = 0;
  GLint viewport[4];
  currentMatrices(modelview, projection, viewport);
  GLfloat depth = 0;
  if (readDepth == 1) {
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // 1.0 is the far limit, normally the cleared background, so a miss falls back to the near
    // plane, as when no depth is read.
    if (depth == 1.0f) depth = 0;
  }
  // A matrix product that cannot be inverted gives the model origin.
  if (gluUnProject(x, y, depth, modelview, projection, viewport, &ox, &oy, &oz) != GL_TRUE) ox = oy = oz = 0;
  out->x = ox;
  out->y = oy;
  out->z = oz;
  out->w = 1;
}

void vlGlTranslate(double x, double y, double z) { glTranslated(x, y, z); }

// Multiplies onto the current matrix, so call order counts: after a translation by 10, scaling by
// 2 sends x = 3 to 16.
void vlGlScale(double x, double y, double z) { glScaled(x, y, z); }
