// The criteria chart's scene (see criteria_chart.h).
//
// Notation: space i spans rows y = i W .. (i + 1) W; its label is the
// pentagon P0 (0, iW), P1 (L, iW), P2 (L + W/2, iW + W/2), P3 (L, (i+1)W),
// P4 (0, (i+1)W). Entry j of its relation list (with space i - 1 - j) is the
// diamond of centre Vm (L + (j+1)W/2, iW - jW/2), bottom Vb, right Vr, top Vt.
#include "pages/criteria/criteria_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/list.h"
#include "model/palette.h"
#include "model/space.h"
#include "model/text_conversion.h"
#include "panels/topics/topic.h"

void kvRelationColour(int value, double *r, double *g, double *b) {
  const double c = value == 0 ? 1 : value == 1 ? 0.8 : 0;
  *r = *g = *b = c;
}

static int cut(double v) { return v > -1e6 && v < 1e6 ? (int)v : v > 0 ? 1000000 : -1000000; }

kvCriteriaScene kvBuildCriteriaScene(const kvGanttView &view, const List *spaces, double L, double W,
                                     double unitsPerPixel, const kvCriteriaTextMeasure &measure) {
  kvCriteriaScene s;
  if (!spaces || !std::isfinite(L) || !std::isfinite(W)) return s;
  // The size follows the zoom, about half the row's height, but a text
  // smaller than the minimum is unreadable: it is written at the minimum
  // where it fits its box, and left out where it does not.
  const double f = unitsPerPixel > 0 ? 0.8 / unitsPerPixel : 1;
  const double size = W * f * 0.6;
  const int pointSize = size >= kvCriteriaMinimumPoints && size < 1000 ? (int)size
                        : size >= 1000                                 ? 1000
                                                                       : kvCriteriaMinimumPoints;
  auto at = [&](double x, double y, double *px, double *py) { return view.Project(Vector{x, y, 0, 1}, px, py); };
  const double margin = 50;
  auto visible = [&](double x, double y) {
    return x > -margin && x < view.width + margin && y > -margin && y < view.height + margin;
  };
  int i = 0;
  for (ListNode *n = spaces->first; n; n = n->next, i++) {
    const Space *space = static_cast<const Space *>(n->item);
    if (!space) continue;
    double p[5][2];
    const double corners[5][2] = {{0, i * W}, {L, i * W}, {L + W / 2, i * W + W / 2}, {L, (i + 1) * W}, {0, (i + 1) * W}};
    bool ok = true;
    for (int k = 0; k < 5; k++) ok = ok && at(corners[k][0], corners[k][1], &p[k][0], &p[k][1]);
    if (!ok) continue;
    double r = 0, g = 0.8, b = 0.8;
    if (!space->selected) {
      unsigned char cr, cg, cb;
      vlPaletteColour(space->colour, &cr, &cg, &cb);  // black outside the palette
      r = cr / 255.0, g = cg / 255.0, b = cb / 255.0;
    }
    const double sx = p[0][0] + (p[1][0] - p[0][0]) / 20;
    s.swatches.push_back({{{p[0][0], p[0][1]}, {sx, p[0][1]}, {sx, p[4][1]}, {p[4][0], p[4][1]}}, r, g, b});
    if (!space->selected) r = g = b = 0;
    for (int k = 0; k < 5; k++)
      s.strokes.push_back({p[k][0], p[k][1], p[(k + 1) % 5][0], p[(k + 1) % 5][1], 1, r, g, b, false});
    s.strokes.push_back({sx, p[0][1], sx, p[4][1], 1, r, g, b, false});
    if (visible(p[0][0], p[0][1])) {
      const std::wstring name = kvFieldText(space->name, sizeof space->name);
      wchar_t area[64];
      std::swprintf(area, 64, L" <%.2f>", std::isfinite(space->area) ? space->area : 0.0);
      const std::wstring text = kvStrip(name) + area;
      int w = 0, h = 0;
      if (measure) measure(text, pointSize, &w, &h);
      // Bottom-left corner 3 pixels above the box's lower edge, lowered to
      // the pixel above it when the text would reach the upper edge; the
      // text ends before the arrow.
      const int x = cut(p[0][0] + (p[1][0] - p[0][0]) / 10), bottom = cut(p[0][1]), top = cut(p[4][1]);
      const int y = std::min(bottom + 3, top - h);
      if (y > bottom && x + w < cut(p[1][0])) s.labels.push_back({-1, text, x, y, pointSize, r, g, b});
    }
    // The relation cells of the space with each earlier one.
    int j = 0;
    for (ListNode *c = space->relations ? space->relations->first : nullptr; c; c = c->next, j++) {
      const int value = c->item ? *static_cast<const int32_t *>(c->item) : 0;
      double vb[2], vr[2], vt[2], vm[2];
      if (!at(L + (j + 1) * W / 2, i * W - (j + 1) * W / 2, &vb[0], &vb[1]) ||
          !at(L + (j + 2) * W / 2, i * W - j * W / 2, &vr[0], &vr[1]) ||
          !at(L + (j + 1) * W / 2, i * W - (j - 1) * W / 2, &vt[0], &vt[1]) ||
          !at(L + (j + 1) * W / 2, i * W - j * W / 2, &vm[0], &vm[1]))
        continue;
      if (!visible(vm[0], vm[1])) continue;
      s.strokes.push_back({vb[0], vb[1], vr[0], vr[1], 1, 0, 0, 0, false});
      s.strokes.push_back({vr[0], vr[1], vt[0], vt[1], 1, 0, 0, 0, false});
      kvCriteriaDisc disc{vm[0], vm[1], cut((vr[0] - vb[0]) / 2), 0, 0, 0};
      kvRelationColour(value, &disc.r, &disc.g, &disc.b);
      s.discs.push_back(disc);
    }
  }
  return s;
}
