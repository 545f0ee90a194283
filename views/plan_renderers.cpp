// Plan renderers of the kinds drawn as points, lines and areas: rasters,
// slabs, signs, paths, columns and dimensions. Each draws one element in model
// coordinates under the plan matrix that the scene has loaded.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "views/floor_canvas.h"
#include "views/plan_scene.h"
#include "views/scene/sign_symbols.h"

// ---- Tessellation ---------------------------------------------------------------

// One GLU tessellation of a polygon with any number of contours. The vertex
// copies and the vertices the tessellator makes where edges cross live until
// the polygon has been drawn. A self-crossing outline is still filled: the
// combine callback supplies the crossing points.
class Tessellation {
 public:
  // The polygon is opened here and closed in the destructor, so the object's scope is the drawing:
  // the GL colour and polygon mode wanted for the fill must be set before that scope ends and left
  // alone until then.
  Tessellation(bool twoDimensional) {
    tess = gluNewTess();
    // gluNewTess returns null when memory runs out; each method tests for that, so such a polygon
    // is simply left undrawn.
    if (!tess) return;
    gluTessCallback(tess, GLU_TESS_BEGIN, (_GLUfuncptr)glBegin);
    // glVertex2dv reads just the first two of the three stored numbers, so a flat polygon is drawn
    // at z = 0 from the same vertex records.
    gluTessCallback(tess, GLU_TESS_VERTEX,
                    twoDimensional ? (_GLUfuncptr)glVertex2dv : (_GLUfuncptr)glVertex3dv);
    gluTessCallback(tess, GLU_TESS_END, (_GLUfuncptr)glEnd);
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, (_GLUfuncptr)combine);
    gluTessCallback(tess, GLU_TESS_ERROR, (_GLUfuncptr)error);
    // With the normal given, the tessellator works in the xy plane and doesn't have to estimate a
    // plane from the vertices.
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, this);
  }
  ~Tessellation() {
    if (!tess) return;
    // GLU holds the contours until this call, which runs the begin, vertex and end callbacks. The
    // vertex copies are still alive here because members are destroyed after the destructor's
    // body.
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
  }
  void BeginContour() {
    if (tess) gluTessBeginContour(tess);
  }
  void EndContour() {
    if (tess) gluTessEndContour(tess);
  }
  // A vertex with an infinite or NaN coordinate is left out and the contour goes on with its next
  // one. GLU keeps the pointer it is given rather than a copy, hence the stored record; it is
  // passed twice, as the position and as the data the vertex callback receives.
  void Vertex(double x, double y, double z) {
    if (!tess || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    std::array<double, 3> &v = vertices.emplace_back(std::array<double, 3>{x, y, z});
    gluTessVertex(tess, v.data(), v.data());
  }

 private:
  // The last argument is the `this` given to gluTessBeginPolygon. The blend weights are ignored
  // because a polygon has one colour, so a crossing point needs a position and nothing more.
  static void combine(GLdouble position[3], void *[4], GLfloat[4], void **out, void *self) {
    auto *t = static_cast<Tessellation *>(self);
    *out = t->vertices.emplace_back(std::array<double, 3>{position[0], position[1], position[2]}).data();
  }
  static void error(GLenum) {}  // a malformed polygon draws what the tessellator could make of it

  GLUtesselator *tess = nullptr;
  // A vector would move its elements as it grows and leave GLU with dangling pointers;
  // emplace_back on a deque does not.
  std::deque<std::array<double, 3>> vertices;  // stable addresses
};

// ---- Shared helpers --------------------------------------------------------------

static void setStipple(int index) {
  // An index of 0 or less means a solid line, and one above 5 uses pattern 5. The factor 3
  // stretches each of the 16 pattern bits over 3 pixels, so a pattern repeats every 48. The caller
  // turns the stipple off again.
  if (index <= 0) return;
  glLineStipple(3, vlDefaultStipplePatterns[std::min(index, 5)]);
  glEnable(GL_LINE_STIPPLE);
}

// glLineWidth rejects a width of 0 or less and would keep the previous element's width, so 1 is
// the least.
static void lineWidth(int width) { glLineWidth((float)std::max(width, 1)); }

template <class Each>
static void eachVertex(const Polyline *polyline, Each each) {
  // A null polyline or one without coordinates gives no vertices, which lets callers pass list
  // items unchecked.
  for (ListNode *n = polyline && polyline->coordinates ? polyline->coordinates->first : nullptr; n; n = n->next)
    if (n->item) each(static_cast<const Coordinate *>(n->item)->position);
}

// ---- Rasters ----------------------------------------------------------------------

void kvDrawRasterQuad(const Raster *raster, double z) {
  if (!raster->pixels || raster->width <= 0 || raster->height <= 0) return;
  const Polyline *corners = (vlDefaultGeoreference && vlRasterAnchorsValid(raster) && raster->geoRectangle)
                                ? raster->geoRectangle
                                : raster->rectangle;
  if (!corners || !corners->coordinates || corners->coordinates->count < 4) return;
  // A placement without an inverse (zero width, coinciding corners) or a
  // picture larger than a texture may be is not drawn.
  Matrix inverse;
  // The inverse itself is not used; the call only tells whether one exists, for whichever of the
  // two rectangles was chosen above.
  if (!(corners == raster->rectangle ? vlRasterTransform(&inverse, raster) : vlRasterGeoTransform(&inverse, raster)))
    return;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (raster->width > largest || raster->height > largest) return;
  GLuint name = kvMakeTexture(GL_RGB, raster->width, raster->height, raster->pixels);
  // Texture coordinates follow the order of the rectangle's corners: the first corner takes (0,
  // 0), the second (0, 1), and so on round.
  static const double textureCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Under GL's default modulating texture environment, white leaves the picture's colours
  // unchanged.
  glColor3d(1, 1, 1);
  glBegin(GL_QUADS);
  glNormal3d(0, 0, 1);
  int i = 0;
  eachVertex(corners, [&](const Vector &p) {
    // A rectangle may hold more than four coordinates; a fifth would start another quad.
    if (i >= 4) return;
    glTexCoord2d(textureCorners[i][0], textureCorners[i][1]);
    glVertex3d(p.x, p.y, z);
    i++;
  });
  glEnd();
  glDeleteTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void kvFloorCanvas::DrawRaster(const Raster *raster) {
  if (kvPlanVisible(raster)) kvDrawRasterQuad(raster, 0);
}

// ---- Slabs ------------------------------------------------------------------------

void kvFloorCanvas::DrawSlab(const Slab *slab) {
  if (!kvPlanVisible(slab) || !slab->region) return;
  // The smoothed region is a temporary owned by this call, used for both fill and outline and
  // freed at the end. Without one, the slab's own region is drawn.
  Region *smooth = slab->smoothing > 1 ? kwSmoothRegion(slab->region, slab->smoothing) : nullptr;
  const Region *region = smooth ? smooth : slab->region;
  const List *polylines = region->polylines;

  if (slab->fillColour != 0) {
    kvPaletteGlColour(slab->fillColour);
    Tessellation tess(false);
    // The first polyline that has coordinates is the outer contour; those skipped for lack of them
    // don't count.
    bool outer = true;
    for (ListNode *n = polylines ? polylines->first : nullptr; n; n = n->next) {
      const Polyline *p = static_cast<const Polyline *>(n->item);
      if (!p || !p->coordinates) continue;
      tess.BeginContour();
      if (outer) {
        eachVertex(p, [&](const Vector &v) { tess.Vertex(v.x, v.y, v.z); });
      } else {  // holes from their last vertex to their first
        for (ListNode *c = p->coordinates->last; c; c = c->previous) {
          const Vector &v = static_cast<const Coordinate *>(c->item)->position;
          tess.Vertex(v.x, v.y, v.z);
        }
      }
      tess.EndContour();
      outer = false;
    }
  }

  kvPlanElementColour(slab, slab->floor, slab->task, slab->lineColour);
  lineWidth(slab->lineWidth);
  setStipple(slab->stipple);
  for (ListNode *n = polylines ? polylines->first : nullptr; n; n = n->next) {
    glBegin(GL_LINE_LOOP);
    eachVertex(static_cast<const Polyline *>(n->item), [](const Vector &v) { glVertex3f((float)v.x, (float)v.y, (float)v.z); });
    glEnd();
  }
  // Width and stipple are GL state that outlives the element. Columns and dimensions set neither,
  // so they rely on this reset.
  glDisable(GL_LINE_STIPPLE);
  glPointSize(1);
  glLineWidth(1);
  if (smooth) kwFreeRegion(smooth);
}

// ---- Signs ------------------------------------------------------------------------

void kvFloorCanvas::DrawSign(const Sign *sign) {
  if (!kvPlanVisible(sign)) return;
  const Document *d = vlVelor;
  // Grey for another floor takes precedence over the selection colour, in the fill and the lines
  // alike.
  bool grey = d && sign->floor != d->currentFloor;
  auto fill = [&] {
    if (grey) glColor3dv(vlDefaultGreyColour);
    else if (sign->selected) glColor3dv(vlDefaultSelectionColour);
    else kvPaletteGlColour(sign->colour);
  };
  auto line = [&] {
    if (grey) glColor3dv(vlDefaultGreyColour);
    else if (sign->selected) glColor3dv(vlDefaultSelectionColour);
    else glColor3d(0, 0, 0);
  };
  const kvSignSymbol *symbol = kvSignSymbolOf(sign->style);
  if (!symbol) return;
  const kvSignSymbol &s = *symbol;
  const double x = sign->position.x, y = sign->position.y;
  // Symbol offsets are scaled by the plan's pixel size: with a size of 0.05, an offset of 4 lands
  // 0.2 from the sign's position.
  auto at = [&](double i, double j, double out[2]) {
    out[0] = x + i * dPlanPixelSizeX;
    out[1] = y + j * dPlanPixelSizeY;
  };

  fill();
  glPolygonMode(GL_FRONT_AND_BACK, sign->colour != 0 ? GL_FILL : GL_LINE);
  {
    // The braces matter: the fill is drawn when `tess` is destroyed, which must come before the
    // line colour and polygon mode are set below.
    Tessellation tess(true);
    tess.BeginContour();
    for (int k = 0; k < s.count; k++) {
      double p[2];
      at(s.outline[k][0], s.outline[k][1], p);
      tess.Vertex(p[0], p[1], 0);
    }
    tess.EndContour();
  }
  line();
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glBegin(GL_LINE_LOOP);
  for (int k = 0; k < s.count; k++) {
    double p[2];
    at(s.outline[k][0], s.outline[k][1], p);
    glVertex2dv(p);
  }
  glEnd();
  if (s.strokeCount) {
    glBegin(GL_LINES);
    // Each stroke is four numbers, the x and y of its start and then of its end.
    for (int k = 0; k < s.strokeCount; k++) {
      double a[2], b[2];
      at(s.strokes[k][0], s.strokes[k][1], a);
      at(s.strokes[k][2], s.strokes[k][3], b);
      glVertex2dv(a);
      glVertex2dv(b);
    }
    glEnd();
  }
}

// ---- Paths ------------------------------------------------------------------------

void kvFloorCanvas::DrawPath(const Path *path) {
  if (!kvPlanVisible(path) || !path->polyline) return;
  kvPlanElementColour(path, path->floor, path->task, path->colour);
  Polyline *spline = path->smoothing != 1 ? kwOpenSpline(path->polyline, path->smoothing) : nullptr;
  // If no spline comes back, the path's own polyline is drawn.
  const Polyline *drawn = spline ? spline : path->polyline;
  lineWidth(path->lineWidth);
  setStipple(path->stipple);
  glBegin(GL_LINE_STRIP);
  eachVertex(drawn, [](const Vector &v) { glVertex3f((float)v.x, (float)v.y, (float)v.z); });
  glEnd();
  glDisable(GL_LINE_STIPPLE);
  glEnable(GL_POINT_SMOOTH);
  // Signed, so that widths 0 and 1 give dots of 1 pixel rather than a wrapped size.
  const int32_t dot = (int32_t)path->lineWidth - 2;
  // A line width of 5 gives dots of 3 pixels.
  glPointSize(dot > 0 ? (float)dot : 1.0f);
  glBegin(GL_POINTS);
  eachVertex(drawn, [](const Vector &v) { glVertex3f((float)v.x, (float)v.y, (float)v.z); });
  glEnd();
  glPointSize(1);
  glLineWidth(1);
  if (spline) kwFreePolyline(spline);
}

// ---- Columns and dimensions ------------------------------------------------------

void kvFloorCanvas::DrawColumn(const Column *column) {
  if (!kvPlanVisible(column)) return;
  kvPlanElementColour(column, column->floor, column->task, -1);
  // Without a composite the thickness is 0 and the outline collapses to a line of the column's
  // length.
  const double t = column->composite ? vlCompositeThickness(column->composite) : 0, l = column->length;
  Matrix r, move, m;
  kwRotationMatrix(&r, 0, 0, column->angle * M_PI / 180);
  kwTranslationMatrix(&move, column->position.x, column->position.y, column->position.z);
  kwMultiplyMatrices(&m, &r, &move);
  // The corners lie about the column's own centre: length 4 and thickness 2 give x from -2 to 2
  // and y from -1 to 1.
  const double corners[4][2] = {{-l / 2, -t / 2}, {l / 2, -t / 2}, {l / 2, t / 2}, {-l / 2, t / 2}};
  glBegin(GL_LINE_LOOP);
  for (const auto &c : corners) {
    Vector v{c[0], c[1], 0, 1};
    kwTransformVector(&v, &m);
    // The height from the column's position is dropped, so the outline is drawn at z = 0.
    glVertex3f((float)v.x, (float)v.y, 0);
  }
  glEnd();
}

void kvFloorCanvas::DrawDimension(const Dimension *dimension) {
  if (!kvPlanVisible(dimension)) return;
  const Document *d = vlVelor;
  if (d && dimension->floor != d->currentFloor) glColor3dv(vlDefaultGreyColour);
  else if (dimension->selected) glColor3dv(vlDefaultSelectionColour);
  else glColor3d(0, 0, 0);
  // Four points make three joined segments, with the dimension line itself in the middle.
  glBegin(GL_LINE_STRIP);
  for (const Vector *v : {&dimension->start, &dimension->lineStart, &dimension->lineEnd, &dimension->end})
    glVertex3f((float)v->x, (float)v->y, (float)v->z);
  glEnd();
}
