// The plan's heliodon, markers and distribution overlay in OpenGL: the
// drawing operations of views/scene/plan_overlays.* replayed in window
// pixels, with texts from the plan's label cache.
#include "views/plan_overlays.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/user.h"
#include "pages/group_page.h"
#include "views/floor_canvas.h"
#include "views/gl_routines.h"
#include "views/gl_text.h"
#include "views/plan_scene.h"
#include "views/scene/plan_overlays.h"

namespace {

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

namespace {

// Replays drawing operations with as few GL draws as the picture allows:
// consecutive lines go into one GL_LINES run and filled shapes into one
// GL_TRIANGLES run (a convex polygon as the fan GL makes of it), each vertex
// with its own colour, so that a layer of many small markers costs a few
// draws instead of thousands. Outlines of polygons become their edges, as
// the outline polygon mode draws them; only dashed outlines, whose dash
// pattern runs on around a loop, and concave polygons are drawn on their own.
class Replay {
 public:
  explicit Replay(kvGLTextCache *cache) : cache(cache) {
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    glMode = fill = modes[0] == GL_FILL;
    stippled = glIsEnabled(GL_LINE_STIPPLE);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // Blending source alpha over the picture leaves an opaque colour as it
    // is: opaque drawing may then go without it (see Blend).
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    blending = glIsEnabled(GL_BLEND);
    blends = blending && source == GL_SRC_ALPHA && destination == GL_ONE_MINUS_SRC_ALPHA;
    glDisable(GL_TEXTURE_2D);
  }

  void Run(const std::vector<kvDrawOp> &ops) {
    for (const kvDrawOp &op : ops) Do(op);
    Flush();
    SetMode(fill);
    Blend(true);
    if (cache) cache->Flush();
  }

 private:
  void Do(const kvDrawOp &op) {
    const std::vector<double> &xy = op.xy;
    const size_t n = xy.size() / 2;
    switch (op.kind) {
      case kvDrawOp::Colour:
        for (int i = 0; i < 4; i++) colour[i] = (float)op.rgba[i];
        break;
      case kvDrawOp::Fill:
        fill = op.mode;
        break;
      case kvDrawOp::Stipple:
        if ((bool)op.mode != stippled) {
          if (prim == GL_LINES) Flush();
          stippled = op.mode;
          if (stippled) glLineStipple(3, 0xAAAA), glEnable(GL_LINE_STIPPLE);
          else glDisable(GL_LINE_STIPPLE);
        }
        break;
      case kvDrawOp::Lines:
        for (size_t i = 0; i + 1 < n; i += 2) Line(xy[2 * i], xy[2 * i + 1], xy[2 * i + 2], xy[2 * i + 3]);
        break;
      case kvDrawOp::LineStrip:
      case kvDrawOp::LineLoop:
        Outline(xy.data(), n, op.kind == kvDrawOp::LineLoop);
        break;
      case kvDrawOp::Quads:
        for (size_t q = 0; q + 3 < n; q += 4) Polygon(&xy[2 * q], 4);
        break;
      case kvDrawOp::Triangles:
        for (size_t t = 0; t + 2 < n; t += 3) Polygon(&xy[2 * t], 3);
        break;
      case kvDrawOp::Polygon:
        if (fill && n > 3) {
          // Possibly concave (the camera icon): GL's own polygon.
          Flush();
          SetMode(true);
          Direct(GL_POLYGON, xy.data(), n);
        } else {
          Polygon(xy.data(), n);
        }
        break;
      case kvDrawOp::Ellipse: {
        // The ellipse leaves the polygon mode it is drawn in, as
        // vlDrawEllipse does.
        fill = op.mode;
        if (!op.mode && !stippled && op.rx == op.ry && StampCircle(op.cx, op.cy, op.rx, op.steps)) break;
        std::vector<double> &ring = scratch;
        ring.clear();
        for (int i = 0; i < op.steps; i++) {
          const double a = i * 2 * M_PI / op.steps;
          ring.push_back((float)(op.cx + op.rx * std::cos(a))), ring.push_back((float)(op.cy + op.ry * std::sin(a)));
        }
        Polygon(ring.data(), ring.size() / 2);
        break;
      }
      case kvDrawOp::Arc: {
        const int steps = op.steps < 1 ? 1 : op.steps;
        const double step = (op.to - op.from) / steps;
        std::vector<double> &arc = scratch;
        arc.clear();
        if (op.mode) arc.push_back(op.cx), arc.push_back(op.cy);
        for (int i = 0; i <= steps; i++) {
          const double a = op.from + i * step;
          arc.push_back((float)(op.cx + op.rx * std::cos(a))), arc.push_back((float)(op.cy + op.ry * std::sin(a)));
        }
        if (op.mode) {
          const bool own = fill;
          fill = true;
          Polygon(arc.data(), arc.size() / 2);
          fill = own;
        } else {
          Outline(arc.data(), arc.size() / 2, false);
        }
        break;
      }
      case kvDrawOp::Text:
        if (cache && cache->Batching()) {
          QueueText(op);
          break;
        }
        // A label made now may reset the atlas under the queued stamps.
        if (prim == kStamp && !cache->Has(wxString::FromUTF8(op.text), op.points)) Flush();
        if (cache && cache->Batching()) {
          glColor4fv(colour);
          kvDrawGLText(nullptr, wxString::FromUTF8(op.text), op.x, op.y, op.angle, op.points);
        } else {
          Flush();
          Blend(true);
          glColor4fv(colour);
          glEnable(GL_TEXTURE_2D);
          kvDrawGLText(nullptr, wxString::FromUTF8(op.text), op.x, op.y, op.angle, op.points);
          glDisable(GL_TEXTURE_2D);
          glMode = true;
        }
        break;
      case kvDrawOp::Element:
        Flush();
        Blend(true);
        if (cache) cache->Flush();
        drawElement(op.element, op.colourIndex);
        glPolygonMode(GL_FRONT_AND_BACK, glMode ? GL_FILL : GL_LINE);
        break;
    }
  }

  // A text into the open batch of the cache, in the current colour, as
  // kvDrawGLText queues it (which also leaves the polygon mode fill); the
  // label is looked up once by its UTF-8 text.
  void QueueText(const kvDrawOp &op) {
    if (Blank(op.text)) return;
    // The text leaves the GL filling polygons; the mode kept here follows,
    // so that an outline drawn next sets its own mode again.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMode = true;
    // The label the text was measured with, while the cache still holds it.
    const kvGLTextCache::Label *label = op.measured.label && op.measured.generation == cache->Generation()
                                            ? static_cast<const kvGLTextCache::Label *>(op.measured.label)
                                            : cache->Find(op.text, op.points);
    if (!label) {
      // A label made now may reset the atlas under the queued stamps.
      if (prim == kStamp) Flush();
      Blend(true);  // making it may draw the queued texts
      label = cache->Get(nullptr, std::string_view(op.text), op.points);
      if (!label) return;
    }
    cache->Queue(*label, op.x, op.y, op.angle, colour);
  }
  // True for a text of white space only, which draws nothing (the text's
  // trim takes ASCII white space alone).
  static bool Blank(const std::string &utf8) { return utf8.find_first_not_of(" \t\n\v\f\r") == std::string::npos; }

  // Blending on as the caller had it, or off. Opaque lines and fills come
  // out the same without it and spare the rasteriser reading back every
  // pixel they cover; they are drawn so, and only the textured quads and
  // translucent colours turn it on again, so that runs of opaque shapes
  // follow each other with no change of state between (each change costs
  // the GL a flush of what it holds).
  void Blend(bool on) {
    if (!blends || on == blending) return;
    if (on) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    blending = on;
  }

  void SetMode(bool filled) {
    if (filled == glMode) return;
    glPolygonMode(GL_FRONT_AND_BACK, filled ? GL_FILL : GL_LINE);
    glMode = filled;
  }

  void Vertex(double x, double y) {
    opaque = opaque && colour[3] >= 1;
    const size_t at = vertices.size();
    vertices.resize(at + 6);
    float *v = &vertices[at];
    v[0] = (float)x, v[1] = (float)y, v[2] = colour[0], v[3] = colour[1], v[4] = colour[2], v[5] = colour[3];
  }
  void Begin(GLenum kind) {
    if (prim != kind) Flush();
    prim = kind;
  }
  void Line(double x1, double y1, double x2, double y2) {
    Begin(GL_LINES);
    Vertex(x1, y1), Vertex(x2, y2);
  }
  // An open strip or a closed loop of lines.
  void Outline(const double *xy, size_t n, bool closed) {
    if (n < 2) return;
    if (stippled) {
      Flush();
      Direct(closed ? GL_LINE_LOOP : GL_LINE_STRIP, xy, n);
      return;
    }
    for (size_t i = 0; i + 1 < n; i++) Line(xy[2 * i], xy[2 * i + 1], xy[2 * i + 2], xy[2 * i + 3]);
    if (closed && n > 2) Line(xy[2 * n - 2], xy[2 * n - 1], xy[0], xy[1]);
  }
  // A convex polygon in the current polygon mode.
  void Polygon(const double *xy, size_t n) {
    if (n < 3) return;
    if (!fill && stippled) {
      Flush();
      SetMode(false);
      Direct(GL_POLYGON, xy, n);
      return;
    }
    if (!fill) {
      Outline(xy, n, true);
      return;
    }
    Begin(GL_TRIANGLES);
    for (size_t i = 1; i + 1 < n; i++) Vertex(xy[0], xy[1]), Vertex(xy[2 * i], xy[2 * i + 1]), Vertex(xy[2 * i + 2], xy[2 * i + 3]);
  }
  void Direct(GLenum kind, const double *xy, size_t n) {
    Blend(colour[3] < 1);
    glColor4fv(colour);
    glBegin(kind);
    for (size_t i = 0; i < n; i++) glVertex2d(xy[2 * i], xy[2 * i + 1]);
    glEnd();
  }
  // A small circle outline (the markers of dimensions, anchors, lamps) as
  // one textured quad showing the pixels its lines cover, kept in the atlas
  // after they are read back once: thousands of such circles then cost a
  // few draws. The lines of a circle about an integer centre cover the same
  // pixels wherever it stands.
  bool StampCircle(int cx, int cy, int r, int steps) {
    if (!cache || r < 1 || r > 8 || steps < 3 || steps > 16) return false;
    const int key = r * 100 + steps, side = 2 * r + 4;
    const kvGLTextCache::Label *stamp = cache->Stamp(key);
    if (!stamp) {
      Flush();
      std::vector<unsigned char> alpha = CaptureCircle(r, steps, side);
      stamp = cache->PutStamp(key, side, side, alpha.data());
      if (!stamp) return false;
    }
    if (prim != kStamp || stampTexture != stamp->texture) Flush();
    prim = kStamp;
    stampTexture = stamp->texture;
    kvAppendLabelQuad(vertices, *stamp, cx - r - 2, cy - r - 2, 0, colour, cache->Window()[0] > 0 ? cache->Window() : nullptr);
    return true;
  }

  // The opacity of the pixels that the outline of a circle of radius r
  // about (r + 2, r + 2) covers, drawn and read back in the lower-left
  // corner of the view, whose pixels are put back afterwards.
  std::vector<unsigned char> CaptureCircle(int r, int steps, int side) {
    std::vector<unsigned char> saved((size_t)side * side * 4), red((size_t)side * side), alpha((size_t)side * side);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_BLEND), glDisable(GL_DEPTH_TEST), glDisable(GL_TEXTURE_2D), glDisable(GL_LINE_STIPPLE);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, saved.data());
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor3f(1, 1, 1);
    glRecti(0, 0, side, side);
    glColor3f(0, 0, 0);
    glBegin(GL_LINES);
    std::vector<float> ring;
    for (int i = 0; i < steps; i++) {
      const double a = i * 2 * M_PI / steps;
      ring.push_back((float)(r + 2 + r * std::cos(a))), ring.push_back((float)(r + 2 + r * std::sin(a)));
    }
    for (int i = 0; i < steps; i++) {
      const int j = (i + 1) % steps;
      glVertex2f(ring[2 * i], ring[2 * i + 1]), glVertex2f(ring[2 * j], ring[2 * j + 1]);
    }
    glEnd();
    glReadPixels(0, 0, side, side, GL_RED, GL_UNSIGNED_BYTE, red.data());
    for (size_t i = 0; i < red.size(); i++) alpha[i] = 255 - red[i];
    glRasterPos2i(0, 0);
    glDrawPixels(side, side, GL_RGBA, GL_UNSIGNED_BYTE, saved.data());
    glPopAttrib();
    return alpha;
  }

  void Flush() {
    if (vertices.empty()) return;
    if (prim == kStamp) {
      Blend(true);
      SetMode(true);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, stampTexture);
      kvSetTextureSampling(true);  // the stamps stand on whole pixels
      kvDrawColouredQuads(vertices.data(), vertices.size() / 32, true);
      kvSetTextureSampling(false);
      glBindTexture(GL_TEXTURE_2D, 0);
      glDisable(GL_TEXTURE_2D);
      vertices.clear();
      glColor4fv(colour);
      return;
    }
    if (prim == GL_TRIANGLES) SetMode(true);
    Blend(!opaque);
    opaque = true;
    glBegin(prim);
    // The colour is given again only where it changes: GL keeps it for the
    // vertices that follow.
    const float *last = nullptr;
    for (size_t i = 0; i < vertices.size(); i += 6) {
      const float *rgba = &vertices[i + 2];
      if (!last || std::memcmp(rgba, last, 4 * sizeof(float)) != 0) glColor4fv(rgba), last = rgba;
      glVertex2fv(&vertices[i]);
    }
    glEnd();
    vertices.clear();
    glColor4fv(colour);
  }

  kvGLTextCache *cache;
  bool glMode = true, fill = true, stippled = false;
  bool blends = false, blending = false;  // the caller blends (source alpha over); GL blends now
  bool opaque = true;                     // the vertices in hand are opaque
  float colour[4] = {0, 0, 0, 1};
  static constexpr GLenum kStamp = 0xFFFF;  // textured quads of stamps
  GLenum prim = GL_LINES;
  unsigned int stampTexture = 0;
  std::vector<float> vertices;  // x, y, r, g, b, a (and u, v for stamps)
  std::vector<double> scratch;  // the outline of the ellipse or arc in hand
};

}  // namespace

void kvReplayOverlay(const std::vector<kvDrawOp> &ops, kvGLTextCache *cache) { Replay(cache).Run(ops); }

static kvOverlayRecorder recorders[2];

const std::vector<kvDrawOp> &kvLastPlanOverlays() { return recorders[0].ops; }

void kvDrawPlanOverlays(kvGLTextCache *cache, int width, int height, int stage) {
  Document *d = vlVelor;
  if (!d || width <= 0 || height <= 0) return;
  const kvTextMeasure measure = [cache](const std::string &text, int points) {
    const kvGLTextCache::Label *label = cache ? cache->Get(nullptr, std::string_view(text), points) : nullptr;
    return label ? kvTextExtent{label->width, label->height, label, cache->Generation()} : kvTextExtent{};
  };
  // Kept from one paint to the next, as the labels' recording is; one per
  // stage, so that the first stage's stays readable after the paint.
  kvOverlayRecorder &out = recorders[stage == 0 ? 0 : 1];
  out.ops.clear();
  if (stage == 0) {
    out.colour(vlDefaultGreyColour);
    if (vlDefaultHeliodon == 1) {
      out.stipple(true);
      kvDrawHeliodon(out, width, height, d->solarTable, measure);
    } else {
      // The top ruler's figures, when the label pass drew them, keep the
      // arrow's label out of their band.
      int rulerDepth = 0;
      if (vlDefaultGrid == 1) {
        const double origin = d->currentUser ? d->currentUser->origin.x : 0;
        rulerDepth = kvTopRulerDepth(kvRulerGraduations(dPlanOriginX, dPlanGridPixelsX, width, d->gridStep.x, origin),
                                     vlDefaultPrecision, measure);
      }
      kvDrawNorthArrow(out, width, height, vlDefaultLanguage == 1, measure, rulerDepth);
    }
    out.stipple(false);
    kvDrawPlanMarkers(out, d, project);
    // The layers charted are the field cells selected on the group page.
    const Group *group = d->currentGroup;
    const int fields = group && group->fieldNames ? (int)group->fieldNames->count : 0;
    kvDistributionLayers.assign(fields, false);
    for (int j = 0; j < fields; j++) kvDistributionLayers[j] = kvIsLayerSelected(j);
    kvDrawDistribution(out, d, width, height, project, measure);
  } else {
    kvDrawPickMarker(out, d, project);
  }
  kvReplayOverlay(out.ops, cache);
  glDisable(GL_LINE_STIPPLE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
