#include "views/plan_labels.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/text.h"
#include "model/user.h"
#include "views/floor_canvas.h"
#include "views/gl_routines.h"
#include "views/gl_text.h"
#include "views/plan_overlays.h"
#include "views/plan_scene.h"
#include "views/scene/plan_overlays.h"
#include "views/scene/rulers.h"

namespace {

bool project(const Vector &p, double *x, double *y) {
  GLdouble z = 0;
  return gluProject(p.x, p.y, p.z, dPlanModelview, dPlanProjection, iPlanViewport, x, y, &z) == GL_TRUE &&
         std::isfinite(*x) && std::isfinite(*y) && std::fabs(*x) < 1e9 && std::fabs(*y) < 1e9;
}

// The element's name (its first attribute value); null when it has none.
const char *nameOf(const ObjectHeader *element) {
  const ListNode *n = element->attributes ? element->attributes->first : nullptr;
  return n && n->item ? static_cast<const char *>(n->item) : nullptr;
}

wxString utf8(const char *text) { return wxString::FromUTF8(text); }

void selectionOr(kvOverlayRecorder &out, const ObjectHeader *element, double r, double g, double b) {
  if (element->selected) out.colour(vlDefaultSelectionColour);
  else out.colour(r, g, b);
}

std::string utf8Of(const wxString &text) { return std::string(text.utf8_str()); }

using Extent = kvTextExtent;
Extent extentOf(kvGLTextCache *cache, const kvGLTextCache::Label *label) {
  return label ? Extent{label->width, label->height, label, cache->Generation()} : Extent{};
}
Extent measure(kvGLTextCache *cache, const wxString &text, int points) {
  return extentOf(cache, cache ? cache->Get(nullptr, text, points) : nullptr);
}
Extent measure(kvGLTextCache *cache, const std::string &utf8Text, int points) {
  return extentOf(cache, cache ? cache->Get(nullptr, std::string_view(utf8Text), points) : nullptr);
}

template <class T, class F>
void each(const List *list, F f) {
  for (const ListNode *n = list ? list->first : nullptr; n; n = n->next)
    if (n->item) f(static_cast<const T *>(n->item));
}

void drawAnchors(kvOverlayRecorder &out, const Floor *floor) {
  each<Raster>(floor->rasters, [&out](const Raster *raster) {
    Matrix toImage, toModel;
    const int made = vlDefaultGeoreference ? vlRasterGeoTransform(&toImage, raster) : vlRasterTransform(&toImage, raster);
    // A placement that cannot be inverted has no model position for its
    // anchors: they are skipped rather than drawn at no-number positions.
    if (!made || !kwInvertMatrix(&toModel, &toImage)) return;
    const bool valid = vlRasterAnchorsValid(raster) == 1;
    each<Anchor>(raster->anchors, [&](const Anchor *anchor) {
      if (kvPlanVisible(anchor) != 1) return;
      Vector p = anchor->imagePoint;
      kwTransformVector(&p, &toModel);
      double x, y;
      if (!project(p, &x, &y)) return;
      selectionOr(out, anchor, valid ? 0 : 1, valid ? 1 : 0, 0);
      out.shape(kvDrawOp::Lines, {x - 5, y, x + 6, y, x, y - 5, x, y + 6});
      out.circle((int)x, (int)y, 3, 4, false);
    });
  });
}

// A text's box in window pixels (left, bottom, right, top): upright (turned
// 90 degrees) or level, as the plan writes its figures and the heliodon's texts.
struct Box {
  int left, bottom, right, top;
  bool Covers(const Box &o) const {
    return std::min(right, o.right) > std::max(left, o.left) && std::min(top, o.top) > std::max(bottom, o.bottom);
  }
};
Box boxOf(int x, int y, int angle, const Extent &e) {
  return angle == 90 ? Box{x - e.h, y, x, y + e.w} : Box{x, y, x + e.w, y + e.h};
}

// The boxes of the texts the heliodon writes in a view of this size (the
// compass's degrees and quarters, the sun paths' dates), placed as the
// overlay pass places them.
std::vector<Box> heliodonTexts(kvGLTextCache *cache, const Document *d, int width, int height) {
  kvOverlayRecorder heliodon;
  kvDrawHeliodon(heliodon, width, height, d->solarTable,
                 [cache](const std::string &text, int points) { return measure(cache, text, points); });
  std::vector<Box> boxes;
  for (const kvDrawOp &op : heliodon.ops)
    if (op.kind == kvDrawOp::Text) boxes.push_back(boxOf(op.x, op.y, op.angle, op.measured));
  return boxes;
}

void drawRulers(kvOverlayRecorder &out, kvGLTextCache *cache, const Document *d, int width, int height) {
  const Vector origin = d->currentUser ? d->currentUser->origin : Vector{};
  const int precision = vlDefaultPrecision;
  const auto vertical = kvRulerGraduations(dPlanOriginX, dPlanGridPixelsX, width, d->gridStep.x, origin.x);
  const auto horizontal = kvRulerGraduations(dPlanOriginY, dPlanGridPixelsY, height, d->gridStep.y, origin.y);
  std::vector<double> lines;
  for (const kvGraduation &g : vertical) {
    const double x = g.n == 0 ? dPlanStepYWindowX : g.position;
    lines.insert(lines.end(), {x, 0, x, (double)height});
  }
  for (const kvGraduation &g : horizontal) lines.insert(lines.end(), {0, g.position, (double)width, g.position});
  out.shape(kvDrawOp::Lines, std::move(lines));
  // A figure that would lie under a text of the heliodon (its compass ring
  // reaches the edges of a large view) is left out; its grid line stays, and
  // the figures of the lines beside it say what it reads.
  const std::vector<Box> heliodon = vlDefaultHeliodon == 1 ? heliodonTexts(cache, d, width, height) : std::vector<Box>{};
  const auto clearOf = [](const std::vector<Box> &boxes, const Box &box) {
    return std::none_of(boxes.begin(), boxes.end(), [&](const Box &u) { return box.Covers(u); });
  };
  // The boxes of the upright figures along the bottom and top edges: a figure
  // of the side rulers that would cover one of them, in the view's corners,
  // is left out (its grid line stays).
  std::vector<Box> upright;
  for (const kvGraduation &g : vertical) {
    const std::string label = kvFormatPlanNumber(g.value, precision);
    const Extent e = measure(cache, label, 8);
    const int x = (int)g.position, top = height - e.w - kvTopRulerGap;
    for (int y : {5, top}) {
      const Box box = boxOf(x, y, 90, e);
      if (!clearOf(heliodon, box)) continue;
      out.text(label, x, y, 90, 8, e);
      upright.push_back(box);
    }
  }
  for (const kvGraduation &g : horizontal) {
    const std::string label = kvFormatPlanNumber(g.value, precision);
    const Extent e = measure(cache, label, 8);
    const int y = (int)g.position, right = width - e.w - 5;
    for (int x : {5, right}) {
      const Box box = boxOf(x, y, 0, e);
      if (clearOf(upright, box) && clearOf(heliodon, box)) out.text(label, x, y, 0, 8, e);
    }
  }
}

void drawScaleBar(kvOverlayRecorder &out, kvGLTextCache *cache, const Document *d) {
  const double s = dPlanGridPixelsX;
  const int precision = vlDefaultPrecision;
  std::string label = kvFormatPlanNumber(0, precision);
  out.text(label, 30 - measure(cache, label, 8).w / 2, 40, 0, 8);
  out.fill(true);
  for (int i = 0; i < 5; i++) {
    const double o = 5 * (i % 2);
    out.shape(kvDrawOp::Quads, {i * s + 30, 30 + o, (i + 1) * s + 30, 30 + o, (i + 1) * s + 30, 35 + o, i * s + 30, 35 + o});
    label = kvFormatPlanNumber((i + 1) * d->gridStep.x, precision);
    out.text(label, (int)((i + 1) * s - measure(cache, label, 8).w / 2) + 30, 40, 0, 8);
  }
}

}  // namespace

// The rulers' recording of the last paint, kept until the next one.
static const std::vector<kvDrawOp> *rulers = nullptr;

const std::vector<kvDrawOp> &kvLastPlanRulers() {
  static const std::vector<kvDrawOp> none;
  return rulers ? *rulers : none;
}

void kvDrawPlanLabels(kvGLTextCache *cache, int width, int height) {
  Document *d = vlVelor;
  const Floor *floor = d ? d->currentFloor : nullptr;
  if (!floor || width <= 0 || height <= 0) return;
  double x, y;
  // Everything but the slab names is recorded and drawn in a few batched
  // draws at the end. The recording keeps its storage from one paint to the
  // next: a plan of thousands of labels then allocates no list per paint.
  static kvOverlayRecorder out;
  out.ops.clear();

  each<Beam>(floor->beams, [&](const Beam *beam) {
    const char *name = nameOf(beam);
    if (kvPlanVisible(beam) != 1 || !name) return;
    Vector centre{};
    vlObjectCentre(&centre, beam);
    if (!project(centre, &x, &y)) return;
    selectionOr(out, beam, 0, 0, 0);
    const wxString text = utf8(name);
    const Extent e = measure(cache, text, 8);
    out.text(utf8Of(text), (int)(x - e.w / 2), (int)(y - e.h / 2), 0, 8, e);
  });

  drawAnchors(out, floor);

  each<Dimension>(floor->dimensions, [&](const Dimension *dimension) {
    if (kvPlanVisible(dimension) != 1) return;
    selectionOr(out, dimension, 0, 0, 0);
    const double dx = dimension->end.x - dimension->start.x, dy = dimension->end.y - dimension->start.y;
    const double angle = std::atan2(dy, dx) * 180 / M_PI;
    const char *name = nameOf(dimension);
    const std::string text = name && *name ? std::string(name) : kvFormatPlanNumber(std::hypot(dx, dy), vlDefaultPrecision);
    const Extent e = measure(cache, text, 8);
    const Vector mid{(dimension->lineStart.x + dimension->lineEnd.x) / 2, (dimension->lineStart.y + dimension->lineEnd.y) / 2,
                     (dimension->lineStart.z + dimension->lineEnd.z) / 2, 1};
    double ux = dimension->lineEnd.x - dimension->lineStart.x, uy = dimension->lineEnd.y - dimension->lineStart.y;
    const double length = std::hypot(ux, uy);
    if (length > 0) ux = ux / length * -e.w / 2, uy = uy / length * -e.w / 2;
    else ux = uy = 0;
    if (project(mid, &x, &y)) out.text(text, (int)x + (int)ux, (int)y + (int)uy, (int)angle, 8, e);
    if (project(dimension->lineStart, &x, &y)) out.circle((int)x, (int)y, 2, 8, false);
    if (project(dimension->lineEnd, &x, &y)) out.circle((int)x, (int)y, 2, 8, false);
  });

  each<Text>(floor->texts, [&](const Text *constText) {
    Text *text = const_cast<Text *>(constText);
    if (kvPlanVisible(text) != 1) return;
    if (text->selected) selectionOr(out, text, 0, 0, 0);
    else out.palette(text->colour);
    char content[257];
    std::memcpy(content, text->string, 256);
    content[256] = 0;
    wxString stripped = utf8(content);
    stripped.Trim(true).Trim(false);
    const int points = kvTextPointSize(text->height, dPlanPixelSizeX, width, height);
    // The ratio is measured at the label size whatever the text's own size.
    const Extent base = measure(cache, stripped, 8);
    if (base.h > 0) text->aspect = (double)base.w / base.h;
    // A label wider than any texture could be is not made.
    if (0.6 * points * stripped.length() > 16384) return;
    if (points <= 0 || !project(text->position, &x, &y)) return;
    const Extent e = measure(cache, stripped, points);
    const double r = text->angle * M_PI / 180;
    out.text(utf8Of(stripped), (int)x + (int)(std::cos(r) * -e.w / 2), (int)y + (int)(std::sin(r) * -e.w / 2),
             (int)text->angle, points, e);
  });

  // The window-sized label layer is made only when a slab has a name to
  // write into it.
  each<Slab>(floor->slabs, [&](const Slab *slab) {
    const char *name = nameOf(slab);
    if (kvPlanVisible(slab) != 1 || !name) return;
    Vector centre{};
    vlObjectCentre(&centre, slab);
    wxDC *labels = project(centre, &x, &y) ? kvFloorCanvas::GetLabelDC() : nullptr;
    if (!labels) return;
    selectionOr(out, slab, 0, 0, 0);
    const wxString text = utf8(name);
    wxCoord w = 0, h = 0;
    labels->GetTextExtent(text, &w, &h);
    labels->DrawText(text, (int)(x - w / 2), height - (int)(y + h / 2));
  });
  kvReplayOverlay(out.ops, cache);
  out.ops.clear();

  // Rulers and scale bar: grey, the rulers dashed, over the element labels.
  out.colour(vlDefaultGreyColour);
  if (vlDefaultGrid == 1) {
    out.stipple(true);
    drawRulers(out, cache, d, width, height);
  } else if (dPlanGridPixelsX > 20) {
    out.stipple(false);
    drawScaleBar(out, cache, d);
  }
  out.stipple(false);
  kvReplayOverlay(out.ops, cache);
  rulers = &out.ops;
  glColor3d(vlDefaultGreyColour[0], vlDefaultGreyColour[1], vlDefaultGreyColour[2]);
  glDisable(GL_LINE_STIPPLE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_TEXTURE_2D);
}
