// The distribution overlay written as drawing operations: the current group's
// members recoloured by interval (style 0) or given a chart at their
// reference point (styles 1 to 9), then the legend. Values that are not
// finite are never charted, charts whose largest value is not above 0 are
// skipped, and colour indexes stay in the palette.
//
// Notation: W, H the view; Wc, Hs, Rs the column width, height and radius
// settings; M the largest value of any data column, Mc of the chosen column;
// c0 the slab prototype's colour, c the running colour of a member.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/object.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/slab.h"
#include "panels/topics/distribution_topic.h"
#include "views/scene/distribution.h"
#include "views/scene/overlays.h"
#include "views/scene/plan_overlays.h"
#include "views/scene/rulers.h"

namespace {

const double kGrey[3] = {0.75, 0.75, 0.75};
const double kBlack[3] = {0, 0, 0};

// The attribute texts of a member, value 0 its name, into `texts`, whose
// storage serves every member in turn.
const std::vector<const char *> &attributesOf(const ObjectHeader *element, std::vector<const char *> &texts) {
  // The result is the buffer itself, so the texts of one member must be used up before the next
  // call.
  texts.clear();
  for (const ListNode *n = element->attributes ? element->attributes->first : nullptr; n; n = n->next)
    texts.push_back(n->item ? static_cast<const char *>(n->item) : "");
  return texts;
}

// strtod reads a leading number, so "12 m" gives 12 and a text without one gives 0; "inf" and
// "nan" parse as such, hence the finite tests elsewhere.
double number(const char *text) { return text ? std::strtod(text, nullptr) : 0; }

// A data value is charted when its layer is selected and it is above 0, or
// exactly 0 written as a text; negative and non-finite values never are.
bool charted(int layer, double v, const char *text) {
  if (!kvDistributionLayerSelected(layer) || !std::isfinite(v)) return false;
  return v > 0 || (v == 0 && text && *text);
}

// Draws the figures of one member relative to its window point: the offset e shifts a figure
// sideways from x, and base lifts it from y. It holds references to the recorder and the measure,
// so it must not outlive the call that made it.
struct Chart {
  kvOverlayRecorder &out;
  const kvTextMeasure &measure;
  double x, y;  // the member's reference point in the window
  int width;    // Wc

  // Palette colour `c`, filled unless it is colour 0.
  void paint(int c) {
    out.palette(c);
    out.fill(c != 0);
  }
  // `text` measured as `e` (see extent).
  void label(const char *text, int tx, int ty, const kvTextExtent &e) {
    out.colour(kBlack);
    out.text(text, tx, ty, 0, 8, e);
  }
  kvTextExtent extent(const char *text) { return measure(text, 8); }

  // Cylinder of height t whose bottom is at y + base (+ z for the ellipses).
  void cylinder(int c, double e, double base, int t, int z) {
    const double W = width, bottom = y + base;
    paint(c);
    out.shape(kvDrawOp::Quads, {x + e, bottom, x + e + W, bottom, x + e + W, bottom + t, x + e, bottom + t});
    const int ex = kvWindowCoordinate(x + e + W / 2), rx = kvWindowCoordinate(W / 2);
    out.ellipse(ex, kvWindowCoordinate(bottom + z), rx, 5, 8, true);
    unsigned char r = 0, g = 0, b = 0;
    // Offset 0 only wraps c into 0..249 for the lookup; the lid is then drawn at 90 percent of the
    // colour, so it stands out from the body.
    vlPaletteColour(kvDistributionNextColour(c, 0), &r, &g, &b);
    out.colour(r * 0.9 / 255, g * 0.9 / 255, b * 0.9 / 255);
    out.ellipse(ex, kvWindowCoordinate(bottom + t + z), rx, 5, 8, true);
    out.colour(kBlack);
    out.ellipse(ex, kvWindowCoordinate(bottom + t + z), rx, 5, 8, false);
    // Only the half from pi to 2 pi, the lower front rim, is outlined; the rear rim lies behind
    // the body.
    out.arc(ex, kvWindowCoordinate(bottom + z), rx, 5, M_PI, 2 * M_PI, 8, false);
    out.shape(kvDrawOp::Lines, {x + e, bottom, x + e, bottom + t, x + e + W, bottom, x + e + W, bottom + t});
  }

  // Box of height t with a 5-pixel oblique depth, its bottom at y + base.
  void box(int c, double e, double base, int t, double v) {
    const double W = width, b = y + base, z = v == 0 ? 1 : 0;
    paint(c);
    out.shape(kvDrawOp::Quads, {x + e, b + t + z, x + e + W, b + t + z, x + e + W + 5, b + t + 5, x + e + 5, b + t + 5,  //
                                x + e, b, x + e + W + 1, b, x + e + W + 1, b + t, x + e, b + t});
    if (v > 0)
      out.shape(kvDrawOp::Quads, {x + e + W + 1, b, x + e + W + 5, b + 5, x + e + W + 5, b + t + 5, x + e + W + 1, b + t});
    out.colour(kBlack);
    out.shape(kvDrawOp::Lines, {x + e, b, x + e + W, b,                          // front
                                x + e + W, b, x + e + W, b + t,                  //
                                x + e + W, b + t, x + e, b + t,                  //
                                x + e, b + t, x + e, b,                          //
                                x + e + W, b, x + e + W + 5, b + 5,              // side
                                x + e + W + 5, b + 5, x + e + W + 5, b + t + 5,  //
                                x + e + W, b + t, x + e + W + 5, b + t + 5,      //
                                x + e + 5, b + t + 5, x + e + W + 5, b + t + 5,  // top
                                x + e, b + t, x + e + 5, b + t + 5});
  }

  void pyramid(int c, double e, int t) {
    // The apex sits over the middle of the base with its 5-pixel depth included, and 5 pixels
    // above t; the integer halving puts it at 12 for a width of 20.
    const double W = width, ax = x + e + (width + 5) / 2, ay = y + t + 5;
    paint(c);
    out.shape(kvDrawOp::Triangles, {x + e, y, x + e + W, y, ax, ay, x + e + W, y, x + e + W + 5, y + 5, ax, ay});
    out.colour(kBlack);
    out.shape(kvDrawOp::Lines, {x + e, y, x + e + W, y, x + e + W, y, x + e + W + 5, y + 5, x + e + W + 5, y + 5, ax, ay,
                                x + e, y, ax, ay, x + e + W, y, ax, ay});
  }
};

}  // namespace

// Runs in passes over the group's records: largest values, interval counts for style 0, then the
// charts, and last the legend, which builds on the maxima, counts and c0 found before. All drawing
// goes to the recorder.
void kvDrawDistribution(kvOverlayRecorder &out, const Document *d, int width, int height, const kvProjector &project,
                        const kvTextMeasure &measure) {
  const Group *group = d ? d->currentGroup : nullptr;
  // Value 0 is the member's name, so at least two fields are needed to have one data column.
  if (vlDefaultDistribution != 1 || !group || !group->fieldNames || group->fieldNames->count < 2) return;
  const int F = (int)std::min<long long>(group->fieldNames->count, 1 << 20);
  const int style = vlDefaultDistributionStyle, column = vlDefaultDistributionColumn, offset = vlDefaultDistributionOffset;
  const double Wc = vlDefaultDistributionWidth, Hs = vlDefaultDistributionHeight, Rs = vlDefaultDistributionRadius;
  const int c0 = kvDistributionNextColour(d->prototypes.slab ? d->prototypes.slab->fillColour : 0, 0);
  const bool columnChosen = column >= 1 && column <= F - 1;

  // M over the data columns and Mc of the chosen one. A value that is not a
  // finite number ("inf", "1e999") is left out: it has no place on a scale.
  double M = -DBL_MAX, Mc = -DBL_MAX;
  std::vector<const char *> held;
  for (const ListNode *n = group->records ? group->records->first : nullptr; n; n = n->next) {
    if (!n->item) continue;
    const std::vector<const char *> &texts = attributesOf(static_cast<const ObjectHeader *>(n->item), held);
    for (int c = 1; c < F && c < (int)texts.size(); c++) {
      const double v = number(texts[c]);
      if (!std::isfinite(v)) continue;
      M = std::max(M, v);
      if (c == column) Mc = std::max(Mc, v);
    }
  }
  // The start value still in place means the chosen column held no finite number; 0 then makes
  // styles 1 and 2 skip both charts and legend figures.
  if (Mc == -DBL_MAX) Mc = 0;
  const std::vector<double> bounds = kvDistributionBounds(vlDefaultDistributionIntervals);
  std::vector<int> counts(bounds.size() + 1, 0);

  // A member with fewer attributes than the column asks for reads 0 there, so it falls in the
  // interval that holds 0.
  auto value = [&](const std::vector<const char *> &texts, int i) { return i < (int)texts.size() ? number(texts[i]) : 0.0; };
  if (M > -DBL_MAX) {
    // Counting has to finish before any member is drawn, because an interval's colour depends on
    // which earlier intervals are empty.
    if (style == 0 && columnChosen)
      for (const ListNode *n = group->records ? group->records->first : nullptr; n; n = n->next) {
        const int k = n->item ? kvDistributionClass(bounds, value(attributesOf(static_cast<const ObjectHeader *>(n->item), held), column)) : -1;
        if (k >= 0) counts[k]++;
      }

    for (const ListNode *n = group->records ? group->records->first : nullptr; n; n = n->next) {
      const ObjectHeader *member = static_cast<const ObjectHeader *>(n->item);
      if (!member) continue;
      const std::vector<const char *> &texts = attributesOf(member, held);
      Vector centre{};
      vlObjectCentre(&centre, member);
      double x = 0, y = 0;
      // Style 0 recolours the element itself and needs no window point; a chart whose point does
      // not project is dropped.
      if (style != 0 && !project(centre, &x, &y)) continue;
      Chart chart{out, measure, x, y, (int)Wc};
      // Each member starts again from c0, so that one column has the same colour at every member.
      int c = c0;
      // The name takes index 0, so this is the number of data values the member really has, and -1
      // when it has no attributes.
      const int data = (int)texts.size() - 1;

      if (style == 0) {
        if (!columnChosen) continue;
        const double v = value(texts, column);
        const bool drawable = member->type == vlTypeSign || member->type == vlTypeSlab || member->type == vlTypePath;
        // c moves on only past intervals that hold members: with counts 3, 0, 2, c0 = 5 and offset
        // 10, the first interval gets 5 and the third 15. The legend steps in the same way.
        for (size_t k = 0; k + 1 < bounds.size(); k++) {
          if (drawable && kvDistributionClass(bounds, v) == (int)k) out.element(member, c);
          if (counts[k]) c = kvDistributionNextColour(c, offset);
        }
      } else if (style == 1 || style == 2) {
        if (!columnChosen || !(Mc > 0) || !std::isfinite(Mc) || column >= (int)texts.size()) continue;
        const double v = value(texts, column);
        if (!std::isfinite(v)) continue;
        if (style == 1) {
          const int s = kvDistributionSize(Hs, v, Mc), h = s / 2;
          const std::vector<double> square{x - h, y - h, x + h, y - h, x + h, y + h, x - h, y + h};
          chart.paint(c0);
          out.shape(kvDrawOp::Quads, square);
          out.colour(kBlack);
          out.fill(false);
          out.shape(kvDrawOp::Quads, square);
        } else {
          const int r = kvDistributionSize(Rs, v, Mc);
          out.palette(c0);
          out.circle(kvWindowCoordinate(x), kvWindowCoordinate(y), r, 32, true);
          out.colour(kBlack);
          out.circle(kvWindowCoordinate(x), kvWindowCoordinate(y), r, 32, false);
        }
        const kvTextExtent e = chart.extent(texts[column]);
        chart.label(texts[column], kvWindowCoordinate(x - e.w / 2), kvWindowCoordinate(y - e.h / 2), e);
      } else if (style >= 3 && style <= 9 && M > 0 && std::isfinite(M) && data > 0) {
        // Sizes from here on are relative to M, the maximum of all data columns, so that the
        // columns of one member can be compared.
        if (style == 3 || style == 5 || style == 7) {
          // The row starts half its full width to the left of the point: three values of width 20
          // begin at -30.
          double e = -kvWindowCoordinate(data * Wc / 2);
          for (int j = 0; j < data; j++) {
            const double v = value(texts, j + 1);
            if (charted(j, v, texts[j + 1])) {
              const int t = kvDistributionSize(Hs, v, M);
              const kvTextExtent w = chart.extent(texts[j + 1]);
              if (style == 3) {
                chart.cylinder(c, e, 0, t, 0);
                chart.label(texts[j + 1], kvWindowCoordinate(x + e + Wc / 2 - w.w / 2), kvWindowCoordinate(y + t + 3), w);
              } else {
                if (style == 5) chart.box(c, e, 0, t, v);
                else chart.pyramid(c, e, t);
                chart.label(texts[j + 1], kvWindowCoordinate(x + e + Wc / 2 - w.w / 2 + 3), kvWindowCoordinate(y + t + 3), w);
              }
              // A value that is not charted takes no room, so the next one closes up.
              e += Wc;
            }
            // The colour moves on for skipped values too, which ties it to the column and not to
            // the position.
            c = kvDistributionNextColour(c, offset);
          }
        } else if (style == 4 || style == 6) {
          const double e = -kvWindowCoordinate(Wc / 2);
          double f = 0;
          // The stack is built from the last column upwards, so column 1 ends on top.
          for (int i = data; i >= 1; i--) {
            const double v = value(texts, i);
            if (!charted(i - 1, v, texts[i])) continue;
            // Walking backwards rules out a running colour, so it is computed from the index: c0 =
            // 60, offset 100 and i = 3 give 260 modulo 250 = 10, the colour style 3 reaches for
            // that column. The product is taken as long long against overflow.
            const int own = kvDistributionNextColour(c0, (int)((long long)(i - 1) * offset % 250));
            const int t = kvDistributionSize(Hs, v, M);
            const kvTextExtent w = chart.extent(texts[i]);
            if (style == 4) {
              chart.cylinder(own, e, f, t, v == 0 ? 1 : 0);
              chart.label(texts[i], kvWindowCoordinate(x + e + Wc + 5), kvWindowCoordinate(y + f + t / 2 - w.h), w);
            } else {
              chart.box(own, e, f, t, v);
              chart.label(texts[i], kvWindowCoordinate(x + e + Wc + 10), kvWindowCoordinate(y + f + t / 2 - w.h + 5), w);
            }
            // The next figure overlaps by one pixel so that the border lines coincide: a height of
            // 20 moves the base by 19. A zero value adds no height.
            if (v > 0) f += t - 1;
          }
        } else if (style == 8) {
          for (int j = 0; j < data; j++) {
            const double v = value(texts, j + 1);
            if (charted(j, v, texts[j + 1])) {
              const int r = kvDistributionSize(Rs, v, M);
              out.colour(kBlack);
              // Every circle stands on the reference point, its centre r above it, so circles of
              // different sizes nest and their labels separate at y + 2r.
              out.circle(kvWindowCoordinate(x), kvWindowCoordinate(y) + r, r, 32, false);
              const kvTextExtent w = chart.extent(texts[j + 1]);
              chart.paint(c);
              // The plate reaches 2 pixels past the text on both sides and, unless c is 0, covers
              // the circle's line behind the label.
              out.shape(kvDrawOp::Quads, {x - w.w / 2 - 2, y + 2 * r - w.h / 2, x + w.w / 2 + 2, y + 2 * r - w.h / 2,
                                          x + w.w / 2 + 2, y + 2 * r + w.h / 2, x - w.w / 2 - 2, y + 2 * r + w.h / 2});
              chart.label(texts[j + 1], kvWindowCoordinate(x - w.w / 2), kvWindowCoordinate(y + 2 * r - w.h / 2 - 3), w);
            }
            c = kvDistributionNextColour(c, offset);
          }
        } else {  // style 9, a rose of sectors
          const double delta = 2 * M_PI / data;
          double a = 0;
          for (int j = 0; j < data; j++) {
            const double v = value(texts, j + 1);
            if (charted(j, v, texts[j + 1])) {
              const int r = kvDistributionSize(Rs, v, M);
              out.palette(c);
              out.arc(kvWindowCoordinate(x), kvWindowCoordinate(y), r, r, a, a + delta, 32, true);
              out.colour(kBlack);
              out.arc(kvWindowCoordinate(x), kvWindowCoordinate(y), r, r, a, a + delta, 32, false);
              out.shape(kvDrawOp::Lines, {x, y, x + r * std::cos(a), y + r * std::sin(a), x, y,
                                          x + r * std::cos(a + delta), y + r * std::sin(a + delta)});
              const kvTextExtent w = chart.extent(texts[j + 1]);
              // The label is centred on the sector's bisector at r + 5, just outside the arc: r =
              // 40 gives 45.
              const double m = a + delta / 2, reach = (2.0 * r + 10) / 2;
              chart.label(texts[j + 1], kvWindowCoordinate(x + std::cos(m) * reach) - w.w / 2, kvWindowCoordinate(y + std::sin(m) * reach) - w.h / 2, w);
              // The angle moves on only for charted values, so the shares of skipped ones are left
              // as a single gap at the end.
              a += delta;
            }
            c = kvDistributionNextColour(c, offset);
          }
        }
      }
    }
  }

  // The legend.
  const bool arabic = vlDefaultLanguage == 1;
  out.colour(kBlack);
  if (vlDefaultDistributionTitle && *vlDefaultDistributionTitle) {
    const kvTextExtent e = measure(vlDefaultDistributionTitle, 12);
    out.text(vlDefaultDistributionTitle, width / 2 + e.w / 2, height - e.h / 2 - 20, 0, 12);
  }
  if (vlDefaultDistributionSource && *vlDefaultDistributionSource) {
    const kvTextExtent e = measure(vlDefaultDistributionSource, 10);
    out.text(vlDefaultDistributionSource, arabic ? width - e.w - 10 : 20, e.h / 2, 0, 10);
  }
  int c = c0, row = 30;
  const int precision = vlDefaultPrecision;
  if (style == 1 || style == 2) {
    if (column == 0) return;
    // The scale uses the same pixel setting as the charts, so its largest figure has the size a
    // chart of that value would get.
    const kvLegendScale scale = kvDistributionLegendScale(Mc, style == 1 ? Hs : Rs);
    if (!scale.shown || scale.size <= 0) return;
    out.colour(kGrey);
    out.fill(false);
    const int largest = scale.size;
    for (int i = 0; i < 3; i++) {
      const int size = largest >> i;  // the size, its half and its quarter
      const std::string label = kvFormatPlanNumber(scale.values[i], precision);
      const kvTextExtent e = measure(label, 8);
      if (style == 1) {
        const double left = arabic ? width - size - 30 : 30;
        // The squares share one lower corner: the left one or, when mirrored, the right one at
        // width - 30.
        out.shape(kvDrawOp::Quads, {left, 30, left + size, 30, left + size, 30.0 + size, left, 30.0 + size});
        out.text(label, arabic ? width - e.w - 32 : 32, 30 + size, 0, 8);
      } else {
        const int cx = arabic ? width - largest - 30 : largest + 30;
        out.circle(cx, 30 + size, size, 32, false);
        out.text(label, arabic ? width - largest - e.w / 2 - 30 : largest - e.w / 2 + 30, 30 + 2 * size, 0, 8);
      }
    }
    return;
  }
  // Draws one legend row in the current colour and moves row up by 20; c is left to the caller,
  // who advances it by its own rule.
  auto swatch = [&](const std::string &label) {
    const double left = arabic ? width - 40 : 30;
    out.palette(c);
    out.fill(c != 0);
    out.shape(kvDrawOp::Quads, {left, (double)row, left + 10, (double)row, left + 10, row + 10.0, left, row + 10.0});
    out.colour(kBlack);
    out.text(label, arabic ? width - measure(label, 8).w - 50 : 50, row, 0, 8);
    row += 20;
  };
  if (style == 0) {
    if (column == 0) return;
    std::vector<std::string> tags;
    if (vlDefaultDistributionIntervalTags) {
      std::string rest = vlDefaultDistributionIntervalTags;
      // Empty tags are kept, so each tag stays with its interval: "low", tab, tab, "high" gives
      // three, the middle one empty.
      for (size_t tab; (tab = rest.find('\t')) != std::string::npos; rest.erase(0, tab + 1)) tags.push_back(rest.substr(0, tab));
      tags.push_back(rest);
    }
    for (size_t k = 0; k + 1 < bounds.size(); k++) {
      // Empty intervals take neither a row nor a colour, in step with the drawing loop above, so
      // the swatches match the members.
      if (!counts[k]) continue;
      std::string label = k < tags.size() ? tags[k] : "";
      // A tag of blanks alone counts as missing, and the interval's bounds are shown in brackets
      // instead.
      const size_t first = label.find_first_not_of(" \t\r\n\v\f");
      label = first == std::string::npos ? "" : label.substr(first, label.find_last_not_of(" \t\r\n\v\f") - first + 1);
      if (label.empty())
        label = "[" + kvFormatPlanNumber(bounds[k], precision) + "-" + kvFormatPlanNumber(bounds[k + 1], precision) + "]";
      swatch(label);
      c = kvDistributionNextColour(c, offset);
    }
    return;
  }
  int k = 0;
  for (const ListNode *n = group->fieldNames->first; n; n = n->next, k++) {
    if (kvDistributionLayerSelected(k)) swatch(n->item ? static_cast<const char *>(n->item) : "");
    // The colour moves on for an unselected field too, so changing the selection does not recolour
    // the other swatches.
    c = kvDistributionNextColour(c, offset);
  }
}
