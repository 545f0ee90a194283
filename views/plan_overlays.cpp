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
    alphaTested = glIsEnabled(GL_ALPHA_TEST);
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
        for (size_t q = 0; q + 3 < n; q += 4)
          if (!StampRectangle(&xy[2 * q])) Polygon(&xy[2 * q], 4);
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
  // Adds the quad of `stamp` with its bottom-left corner at (x, y) to the
  // run of stamps, which one texture serves.
  void PutStamp(const kvGLTextCache::Label &stamp, int x, int y) {
    if (prim != kStamp || stampTexture != stamp.texture) Flush();
    prim = kStamp;
    stampTexture = stamp.texture;
    opaque = opaque && colour[3] >= 1;
    kvAppendLabelQuad(vertices, stamp, x, y, 0, colour, cache->Window()[0] > 0 ? cache->Window() : nullptr);
  }

  // The stamp kept under `key`, or the one `capture` reads back now (the
  // opacity of width x height pixels, rows from the bottom) and puts in the
  // atlas; null when the atlas has no room.
  template <class Capture>
  const kvGLTextCache::Label *Kept(int key, int width, int height, Capture capture) {
    if (const kvGLTextCache::Label *stamp = cache->Stamp(key)) return stamp;
    Flush();
    const std::vector<unsigned char> alpha = capture();
    return cache->PutStamp(key, width, height, alpha.data());
  }

  // A small circle outline (the markers of dimensions, anchors, lamps) as
  // one textured quad showing the pixels its lines cover, kept in the atlas
  // after they are read back once: thousands of such circles then cost a
  // few draws. The lines of a circle about an integer centre cover the same
  // pixels wherever it stands.
  bool StampCircle(int cx, int cy, int r, int steps) {
    if (!cache || r < 1 || r > 8 || steps < 3 || steps > 16) return false;
    const int side = 2 * r + 4;
    const kvGLTextCache::Label *stamp = Kept(r * 100 + steps, side, side, [&] {
      std::vector<float> ring, lines;
      for (int i = 0; i < steps; i++) {
        const double a = i * 2 * M_PI / steps;
        ring.push_back((float)(r + 2 + r * std::cos(a))), ring.push_back((float)(r + 2 + r * std::sin(a)));
      }
      for (int i = 0; i < steps; i++) {
        const int j = (i + 1) % steps;
        lines.insert(lines.end(), {ring[2 * i], ring[2 * i + 1], ring[2 * j], ring[2 * j + 1]});
      }
      return CaptureLines(lines, side, side);
    });
    if (!stamp) return false;
    PutStamp(*stamp, cx - r - 2, cy - r - 2);
    return true;
  }

  // An axis-aligned rectangle (x0, y0), (x1, y0), (x1, y1), (x0, y1) of up
  // to 64 whole pixels a side whose corners stand on sixteenths of a pixel,
  // as the distribution overlay's squares mostly come: filled, as a quad on
  // an opaque texel of the atlas (the texture then gives the very colour of
  // the vertices), and outlined, as a stamp of the pixels its four lines
  // cover (the same wherever it stands, its corners alike in their pixels). Fill, outline and the next member's fill so follow each
  // other in one run of stamps instead of alternating runs of triangles and
  // lines. False, with nothing drawn, for any other quad.
  bool StampRectangle(const double *xy) {
    if (!cache || (!fill && stippled)) return false;
    float f[8];
    for (int i = 0; i < 8; i++) f[i] = (float)xy[i];
    if (!(f[1] == f[3] && f[2] == f[4] && f[5] == f[7] && f[6] == f[0])) return false;
    const float w = f[2] - f[0], h = f[5] - f[1];
    if (!(w >= 1 && w <= 64 && h >= 1 && h <= 64)) return false;
    // The corner's place within its pixel, in sixteenths: lines whose ends
    // stand alike within their pixels cover alike pixels.
    const float ix = std::floor(f[0]), iy = std::floor(f[1]);
    const float fx = (f[0] - ix) * 16, fy = (f[1] - iy) * 16;
    if (std::fabs(f[0]) > 1e6f || std::fabs(f[1]) > 1e6f || fx != std::floor(fx) || fy != std::floor(fy) ||
        w != std::floor(w) || h != std::floor(h))
      return false;
    if (fill) {
      const kvGLTextCache::Label *solid = Kept(kSolidKey, 1, 1, [] { return std::vector<unsigned char>{255}; });
      if (!solid) return false;
      if (prim != kStamp || stampTexture != solid->texture) Flush();
      prim = kStamp;
      stampTexture = solid->texture;
      opaque = opaque && colour[3] >= 1;
      // Every corner at the texel's middle: every pixel samples it.
      const float u = (solid->u0 + solid->u1) / 2, v = (solid->v0 + solid->v1) / 2;
      const float uv[8] = {u, v, u, v, u, v, u, v};
      kvAppendQuad(vertices, f, colour, uv);
      return true;
    }
    const int iw = (int)w, ih = (int)h;
    const int key = kRectangleKey + ((iw * 65 + ih) * 16 + (int)fx) * 16 + (int)fy;
    const kvGLTextCache::Label *stamp = Kept(key, iw + 5, ih + 5, [&] {
      const float a = 2 + fx / 16, b = a + w, c = 2 + fy / 16, d = c + h;
      return CaptureLines({a, c, b, c, b, c, b, d, b, d, a, d, a, d, a, c}, iw + 5, ih + 5);
    });
    if (!stamp) return false;
    PutStamp(*stamp, (int)ix - 2, (int)iy - 2);
    return true;
  }

  // The opacity of the pixels that the GL lines `lines` (x1, y1, x2, y2
  // each) cover in a width x height block, drawn in black on white and read
  // back in the lower-left corner of the view, whose pixels are put back
  // afterwards.
  std::vector<unsigned char> CaptureLines(const std::vector<float> &lines, int width, int height) {
    const size_t count = (size_t)width * height;
    std::vector<unsigned char> saved(count * 4), red(count), alpha(count);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_BLEND), glDisable(GL_DEPTH_TEST), glDisable(GL_TEXTURE_2D), glDisable(GL_LINE_STIPPLE);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, saved.data());
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor3f(1, 1, 1);
    glRecti(0, 0, width, height);
    glColor3f(0, 0, 0);
    glBegin(GL_LINES);
    for (size_t i = 0; i + 1 < lines.size(); i += 2) glVertex2f(lines[i], lines[i + 1]);
    glEnd();
    glReadPixels(0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, red.data());
    for (size_t i = 0; i < count; i++) alpha[i] = 255 - red[i];
    glRasterPos2i(0, 0);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, saved.data());
    glPopAttrib();
    return alpha;
  }

  void Flush() {
    if (vertices.empty()) return;
    if (prim == kStamp) {
      // The stamps' texels are clear or opaque (lines and fills without
      // smoothing): in opaque colours they either leave a pixel or cover
      // it, which the alpha test does without blending.
      const bool tested = opaque && !alphaTested;
      Blend(!tested);
      opaque = true;
      if (tested) glAlphaFunc(GL_GREATER, 0.5f), glEnable(GL_ALPHA_TEST);
      SetMode(true);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, stampTexture);
      kvSetTextureSampling(true);  // the stamps stand on whole pixels
      kvDrawColouredQuads(vertices.data(), vertices.size() / 32, true);
      kvSetTextureSampling(false);
      if (tested) glDisable(GL_ALPHA_TEST);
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
  bool alphaTested = false;               // the caller tests alpha
  float colour[4] = {0, 0, 0, 1};
  static constexpr GLenum kStamp = 0xFFFF;  // textured quads of stamps
  // Stamp keys: circles r * 100 + steps, rectangles from here, the opaque texel.
  static constexpr int kRectangleKey = 100000, kSolidKey = 99999;
  GLenum prim = GL_LINES;
  unsigned int stampTexture = 0;
  std::vector<float> vertices;  // x, y, r, g, b, a (and u, v for stamps)
  std::vector<double> scratch;  // the outline of the ellipse or arc in hand
};

}  // namespace

void kvReplayOverlay(const std::vector<kvDrawOp> &ops, kvGLTextCache *cache) { Replay(cache).Run(ops); }

void kvDrawPlanOverlays(kvGLTextCache *cache, int width, int height, int stage) {
  Document *d = vlVelor;
  if (!d || width <= 0 || height <= 0) return;
  const kvTextMeasure measure = [cache](const std::string &text, int points) {
    const kvGLTextCache::Label *label = cache ? cache->Get(nullptr, std::string_view(text), points) : nullptr;
    return label ? kvTextExtent{label->width, label->height, label, cache->Generation()} : kvTextExtent{};
  };
  // Kept from one paint to the next, as the labels' recording is.
  static kvOverlayRecorder out;
  out.ops.clear();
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
  out.ops.clear();
  glDisable(GL_LINE_STIPPLE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
