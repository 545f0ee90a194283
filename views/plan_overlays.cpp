// The plan's heliodon, markers and distribution overlay in OpenGL: the
// drawing operations of views/scene/plan_overlays.* replayed in window
// pixels, with texts from the plan's label cache.
#include "views/plan_overlays.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "app/shell/refresh.h"
#include "model/document.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "views/floor_canvas.h"
#include "views/gl_routines.h"
#include "views/gl_text.h"
#include "views/plan_scene.h"
#include "views/scene/plan_overlays.h"

namespace {

void vertices(const std::vector<double> &xy) {
  for (size_t i = 0; i + 1 < xy.size(); i += 2) glVertex2d(xy[i], xy[i + 1]);
}

GLenum primitive(kvDrawOp::Kind kind) {
  switch (kind) {
    case kvDrawOp::LineStrip: return GL_LINE_STRIP;
    case kvDrawOp::LineLoop: return GL_LINE_LOOP;
    case kvDrawOp::Quads: return GL_QUADS;
    case kvDrawOp::Triangles: return GL_TRIANGLES;
    case kvDrawOp::Polygon: return GL_POLYGON;
    default: return GL_LINES;
  }
}

// Draws the element with its colour field set to `colour` for the drawing.
template <class T>
void drawIn(const ObjectHeader *element, int32_t T::*field, int colour, void (*draw)(const T *)) {
  T *record = const_cast<T *>(static_cast<const T *>(element));
  const int32_t own = record->*field;
  record->*field = colour;
  draw(record);
  record->*field = own;
}

// A member of the distribution overlay in its interval's colour, drawn in
// model space with the plan's matrices; its own colour is given back after.
void drawElement(const ObjectHeader *element, int colour) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixd(dPlanProjection);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixd(dPlanModelview);
  if (element->type == vlTypeSign) drawIn<Sign>(element, &Sign::colour, colour, kvFloorCanvas::DrawSign);
  else if (element->type == vlTypeSlab) drawIn<Slab>(element, &Slab::fillColour, colour, kvFloorCanvas::DrawSlab);
  else if (element->type == vlTypePath) drawIn<Path>(element, &Path::colour, colour, kvFloorCanvas::DrawPath);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

bool project(const Vector &p, double *x, double *y) {
  GLdouble z = 0;
  return gluProject(p.x, p.y, p.z, dPlanModelview, dPlanProjection, iPlanViewport, x, y, &z) == GL_TRUE &&
         std::isfinite(*x) && std::isfinite(*y) && std::fabs(*x) < 1e9 && std::fabs(*y) < 1e9;
}

}  // namespace

void kvReplayOverlay(const std::vector<kvDrawOp> &ops, kvGLTextCache *cache) {
  int fill = -1;
  glDisable(GL_TEXTURE_2D);
  for (const kvDrawOp &op : ops) {
    switch (op.kind) {
      case kvDrawOp::Colour:
        glColor4d(op.rgba[0], op.rgba[1], op.rgba[2], op.rgba[3]);
        break;
      case kvDrawOp::Fill:
        fill = op.mode;
        glPolygonMode(GL_FRONT_AND_BACK, op.mode ? GL_FILL : GL_LINE);
        break;
      case kvDrawOp::Stipple:
        if (op.mode) glLineStipple(3, 0xAAAA), glEnable(GL_LINE_STIPPLE);
        else glDisable(GL_LINE_STIPPLE);
        break;
      case kvDrawOp::Ellipse:
        vlDrawEllipse(op.cx, op.cy, op.rx, op.ry, op.steps, op.mode ? GL_FILL : GL_LINE);
        fill = op.mode;
        break;
      case kvDrawOp::Arc:
        if (!op.mode) {
          vlDrawArc(op.cx, op.cy, op.rx, op.ry, op.from, op.to, op.steps, GL_LINE);
        } else {
          glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
          vlDrawArc(op.cx, op.cy, op.rx, op.ry, op.from, op.to, op.steps, GL_FILL);
          fill = 1;
        }
        break;
      case kvDrawOp::Text:
        glEnable(GL_TEXTURE_2D);
        kvDrawGLText(nullptr, wxString::FromUTF8(op.text), op.x, op.y, op.angle, op.points);
        glDisable(GL_TEXTURE_2D);
        fill = 1;
        break;
      case kvDrawOp::Element:
        if (cache) cache->Flush();
        drawElement(op.element, op.colourIndex);
        if (fill >= 0) glPolygonMode(GL_FRONT_AND_BACK, fill ? GL_FILL : GL_LINE);
        break;
      default:
        glBegin(primitive(op.kind));
        vertices(op.xy);
        glEnd();
        break;
    }
  }
  if (cache) cache->Flush();
}

void kvDrawPlanOverlays(kvGLTextCache *cache, int width, int height, int stage) {
  Document *d = vlVelor;
  if (!d || width <= 0 || height <= 0) return;
  const kvTextMeasure measure = [cache](const std::string &text, int points) {
    const kvGLTextCache::Label *label = cache ? cache->Get(nullptr, wxString::FromUTF8(text), points) : nullptr;
    return label ? kvTextExtent{label->width, label->height} : kvTextExtent{};
  };
  kvOverlayRecorder out;
  if (stage == 0) {
    out.colour(vlDefaultGreyColour);
    if (vlDefaultHeliodon == 1) {
      out.stipple(true);
      kvDrawHeliodon(out, width, height, d->solarTable, measure);
    } else {
      kvDrawNorthArrow(out, width, height, vlDefaultLanguage == 1, measure);
    }
    out.stipple(false);
    kvDrawPlanMarkers(out, d, project);
    kvDrawDistribution(out, d, width, height, project, measure);
  } else {
    kvDrawPickMarker(out, d, project);
  }
  kvReplayOverlay(out.ops, cache);
  glDisable(GL_LINE_STIPPLE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
