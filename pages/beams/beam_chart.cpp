// The beam diagrams: chain gathering with a kept analysis, ranges, the two
// view transforms and the drawing through the charts' painter.
#include "pages/beams/beam_chart.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <string>

#include "engineering/beam_analysis.h"
#include "geometry/list.h"
#include "geometry/vector.h"
#include "model/beam.h"
#include "model/document.h"
#include "model/interface_text.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/transaction.h"
#include "pages/charts/chart_axis.h"
#include "pages/charts/chart_text.h"
#include "views/scene/model_scene.h"

// ---- The kept analysis ----------------------------------------------------------------

namespace {

// What the analysis depends on besides the elements themselves: a change of
// the history or a regeneration marks a changed model; the structural
// settings are compared by value.
struct AnalysisKey {
  const Document *document = nullptr;
  unsigned generation = 0;
  const Transaction *lastDone = nullptr;
  uint32_t transactions = 0;
  double settings[9] = {};
  bool operator==(const AnalysisKey &o) const {
    if (document != o.document || generation != o.generation || lastDone != o.lastDone ||
        transactions != o.transactions)
      return false;
    for (int i = 0; i < 9; ++i)
      if (!(settings[i] == o.settings[i]) && !(std::isnan(settings[i]) && std::isnan(o.settings[i]))) return false;
    return true;
  }
};

bool analysisKept = false;
AnalysisKey keptKey;
unsigned analyses = 0;

AnalysisKey currentKey() {
  AnalysisKey key;
  key.document = vlVelor;
  key.generation = kvSolidsGeneration();
  key.lastDone = vlLastDoneTransaction();
  key.transactions = vlVelor && vlVelor->transactions ? vlVelor->transactions->count : 0;
  const double settings[9] = {vlDefaultGravity, double(vlDefaultLimitStateDesign), vlDefaultFcj, vlDefaultFe,
                              vlDefaultTheta,   vlDefaultGammaB, vlDefaultGammaS, vlDefaultCoating, 0};
  for (int i = 0; i < 9; ++i) key.settings[i] = settings[i];
  return key;
}

void analyseIfChanged() {
  const AnalysisKey key = currentKey();
  if (analysisKept && key == keptKey) return;
  vlAnalyseBeams(vlTypeBeam);
  ++analyses;
  // The analysis itself may touch nothing the key reads; take it afterwards
  // all the same, so that what it found is what is kept.
  keptKey = currentKey();
  analysisKept = true;
}

}  // namespace

void kvForgetBeamAnalysis() { analysisKept = false; }
unsigned kvBeamAnalysisCount() { return analyses; }

// ---- The chain --------------------------------------------------------------------------

bool kvGatherBeamChain(std::vector<kvBeamSpan> *chain) {
  chain->clear();
  if (!vlVelor) return false;
  List *selected = mmNewList(mmCompareAddresses, nullptr);
  if (!selected) return false;
  vlCollectSelectedOfTypes(selected, vlTypeBeam);
  Beam *beam = nullptr;
  if (selected->count == 1) {
    ObjectHeader *header = static_cast<ObjectHeader *>(selected->first->item);
    if (header && header->type == vlTypeBeam) beam = static_cast<Beam *>(header);
  }
  mmFreeList(selected);
  if (!beam) return false;

  analyseIfChanged();
  List *beams = mmNewList(mmCompareAddresses, nullptr);
  List *supports = mmNewList(mmCompareAddresses, nullptr);
  List *moments = mmNewList(mmCompareAddresses, mmRelease);
  if (beams && supports && moments) {
    vlSupportMoments(beam, beams, supports, moments);
    ListNode *support = supports->first;
    for (ListNode *node = beams->first; node; node = node->next, support = support ? support->next : nullptr) {
      const Beam *b = static_cast<const Beam *>(node->item);
      kvBeamSpan span;
      span.selected = b == beam;
      const double *arrays[4] = {b->shears, b->moments, b->rotations, b->deflections};
      // A beam left without samples (too short to analyse) adds no length.
      const bool sampled = arrays[0] && arrays[1] && arrays[2] && arrays[3];
      const uint32_t n = sampled ? b->sampleCount : 0;
      const Vector *point = support ? static_cast<const Vector *>(support->item) : nullptr;
      const bool forward = !point || kwDistance(&b->start, point) < 1e-10;
      if (sampled) {
        for (int q = 0; q < 4; ++q) span.values[q].resize(size_t(n) + 1);
        for (uint32_t j = 0; j <= n; ++j) {
          const uint32_t k = forward ? j : n - j;
          // Seen from the far end the shear and the slope change sign.
          span.values[kvBeamShear][j] = forward ? arrays[0][k] : -arrays[0][k];
          span.values[kvBeamMoment][j] = arrays[1][k];
          span.values[kvBeamRotation][j] = forward ? arrays[2][k] : -arrays[2][k];
          span.values[kvBeamDeflection][j] = arrays[3][k];
        }
      }
      chain->push_back(std::move(span));
    }
  }
  mmFreeList(beams);
  mmFreeList(supports);
  mmFreeList(moments);
  return !chain->empty();
}

// ---- Ranges -----------------------------------------------------------------------------

namespace {

// One extreme rounded as the scale needs it; f its power of ten. An extreme
// that is not a normal number (zero, subnormal, infinite, not a number)
// counts as zero: scaling a subnormal up to 1 would take f past the largest
// double.
double roundedExtreme(double extreme, bool small, double *f) {
  double a = std::fabs(extreme);
  *f = 1;
  if (!std::isnormal(a)) return 0;
  if (small) {
    while (a < 1) a *= 10, *f *= 10;
    return std::ceil(a) / *f;
  }
  while (a > 10) a /= 10, *f *= 10;
  return std::ceil(a) * *f;
}

}  // namespace

kvBeamRange kvBeamRangeOf(double minimum, double maximum, bool small) {
  double fMin = 1, fMax = 1;
  const double rMin = roundedExtreme(minimum, small, &fMin);
  const double rMax = roundedExtreme(maximum, small, &fMax);
  const bool takeMax = rMax > rMin;
  const double r = takeMax ? rMax : rMin, f = takeMax ? fMax : fMin;
  kvBeamRange range;
  // An extreme whose rounding overflows, or whose scale from -R to R would
  // (near the largest double), gives no usable scale: the unit scale stands
  // in, as for a quantity that is zero.
  if (!std::isfinite(2 * r) || !std::isfinite(f)) return range;
  range.unit = small ? 1 / f : f;
  // Zero everywhere: one unit each way instead of an infinite pixel scale.
  range.range = r > 0 ? r : range.unit;
  return range;
}

// ---- Drawing ----------------------------------------------------------------------------

namespace {

const unsigned char grey = 192;

double factor(double f) { return f == 0 || !std::isfinite(f) ? 1 : f; }

// The pair mapping (s, a, b) to (30 + sx s, h - sa a, h + sb b), with its inverse.
void makePair(Matrix pair[2], double sx, double sa, double sb, int h) {
  Matrix &m = pair[0];
  kwIdentityMatrix(&m);
  m.m[0][0] = sx;
  m.m[1][1] = -sa;
  m.m[2][2] = sb;
  m.m[3][0] = 30;
  m.m[3][1] = h;
  m.m[3][2] = h;
  kwIdentityMatrix(&pair[1]);
  kwInvertMatrix(&pair[1], &m);
}

struct Point3 {
  double x, y, z;
};

Point3 map(const Matrix pair[2], double a, double b, double c) {
  Vector v{a, b, c, 1};
  kwTransformVector(&v, &pair[0]);
  return {v.x, v.y, v.z};
}

// "e" of the exponent written the Arabic way: a blank and alef with hamza above.
std::wstring arabicExponent(const std::wstring &s) {
  std::wstring out;
  for (wchar_t c : s) {
    if (c == L'e') out += L" \u0623";
    else out += c;
  }
  return out;
}

}  // namespace

void kvBeamUnmap(const Matrix pair[2], double x, double y, double z, double out[3]) {
  Vector v{x, y, z, 1};
  kwTransformVector(&v, &pair[1]);
  out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

kvBeamPlot kvDrawBeamChart(kvChartPainter &painter, const std::vector<kvBeamSpan> *chain,
                           const kvBeamChartInput &input) {
  kvBeamPlot plot;
  const int W = input.width, H = input.height;
  painter.SetPen(0, 0, 0, 1, false);
  painter.SetTextColour(0, 0, 0);

  // The titles first; a scale label that would cover a text already drawn
  // is left out.
  kvChartTextPlacer placer(painter);
  const kvChartRect page{0, 0, W, H};
  std::wstring title = kvChartText(797);
  if (input.language == 1) title += L"\u06D4";
  int tw = 0, th = 0;
  painter.TextSize(title, &tw, &th);
  placer.Draw(title, W / 2 - tw / 2, 10, 0);
  if (!chain) return plot;

  uint32_t N = 0;
  double low[4], high[4];
  for (int q = 0; q < 4; ++q) low[q] = DBL_MAX, high[q] = -DBL_MAX;
  for (const kvBeamSpan &span : *chain) {
    N += span.samples();
    for (int q = 0; q < 4; ++q)
      for (double v : span.values[q]) {
        if (!std::isfinite(v)) continue;
        if (v < low[q]) low[q] = v;
        if (v > high[q]) high[q] = v;
      }
  }
  if (N == 0) return plot;
  for (int q = 0; q < 4; ++q) {
    if (low[q] > high[q]) low[q] = high[q] = 0;
    plot.range[q] = kvBeamRangeOf(low[q], high[q], q >= kvBeamRotation);
  }
  plot.total = N;
  plot.drawn = true;

  const double sx = factor((W - 60) / double(N));
  double sy[4];
  for (int q = 0; q < 4; ++q) sy[q] = factor((H - 60) / (2 * plot.range[q].range));
  const int h = H / 2;
  makePair(plot.pair9, sx, sy[kvBeamShear], sy[kvBeamMoment], h);
  makePair(plot.pair10, sx, sy[kvBeamRotation], sy[kvBeamDeflection], h);
  const int y0 = kvChartTruncate(map(plot.pair9, 0, 0, 0).y);
  auto sPixel = [&](double s) { return kvChartTruncate(map(plot.pair9, s, 0, 0).x); };

  // Frame and zero axis.
  painter.SetPen(0, 0, 0, 2, false);
  painter.Line(30, H - 30, W - 30, H - 30);
  painter.Line(W - 30, H - 30, W - 30, 30);
  painter.Line(30, H - 30, 30, 30);
  painter.Line(30, 30, W - 30, 30);
  painter.Line(30, y0, W - 30, y0);

  // Length title and scale: a grid line and label every metre, a tick every
  // ten centimetres, the ends left out.
  painter.SetTextColour(0, 0, 0);
  kvDrawBottomScaleTitle(placer, painter, kvChartText(705) + kvChartText(581), W - 30, H - 30, W, input.language);
  for (uint32_t s = 10; s < N; s += 10) {
    const int x = sPixel(s);
    if (s % 100 == 0) {
      painter.SetPen(grey, grey, grey, 1, true);
      painter.Line(x, H - 30, x, 30);
      const std::wstring label = kvChartLabel(0.01 * s, 0);
      painter.TextSize(label, &tw, &th);
      placer.DrawIfFree(label, x - tw / 2, H - 30, 0, page);
    } else {
      painter.SetPen(0, 0, 0, 1, false);
      painter.Line(x, H - 30, x, H - 25);
    }
  }

  // Value scales: rotation, deflection, shear, moment. The graduations are
  // -R + i u from a whole i, the two on the frame left out.
  struct Scale {
    int quantity, titleText, unitText;
    bool right, dashed;
  };
  const Scale scales[4] = {{kvBeamRotation, 774, 594, true, true},
                           {kvBeamDeflection, 646, 581, true, true},
                           {kvBeamShear, 780, 590, false, true},
                           {kvBeamMoment, 721, 591, false, false}};
  for (const Scale &scale : scales) {
    const kvBeamRange &r = plot.range[scale.quantity];
    wchar_t unit[64];
    std::swprintf(unit, 64, L" [%.0e]", r.unit);
    std::wstring name = kvChartText(scale.titleText) + unit + kvChartText(scale.unitText);
    if (input.language == 1) name = arabicExponent(name);
    painter.TextSize(name, &tw, &th);
    const bool upper = scale.quantity == kvBeamRotation || scale.quantity == kvBeamShear;
    // Reading downwards along the drawing's edge (the left one at least a
    // line's height in, so that the text stays on the drawing).
    // On a short drawing the lower scale's title yields to the upper one.
    const int x = scale.right ? W : std::max(15, th);
    if (upper) placer.Draw(name, x, 30, -90);
    else placer.DrawIfFree(name, x, H - 30 - tw, -90, page);
    if (scale.dashed) painter.SetPen(grey, grey, grey, 1, true);
    else painter.SetPen(grey, grey, grey, 1, false);
    for (double v : kvChartTicks(-r.range, r.range, r.unit)) {
      if (std::fabs(std::fabs(v) - r.range) <= r.unit * 1e-6) continue;
      int height = 0;
      switch (scale.quantity) {
        case kvBeamRotation: height = kvChartTruncate(map(plot.pair10, 30, v, 0).y); break;
        case kvBeamDeflection: height = kvChartTruncate(map(plot.pair10, 30, 0, v).z); break;
        case kvBeamShear: height = kvChartTruncate(map(plot.pair9, 30, v, 0).y); break;
        default: height = kvChartTruncate(map(plot.pair9, W - 30, 0, v).z); break;
      }
      painter.Line(30, height, W - 30, height);
      if (v < 0) continue;
      const std::wstring label = kvChartLabel(v / r.unit, 0);
      painter.TextSize(label, &tw, &th);
      placer.DrawIfFree(label, scale.right ? W - 28 : 30 - tw - 2, height - th / 2, 0, page);
    }
  }

  // First support, then each beam: its curves, its end support and its band.
  const int triangle[3][2] = {{30, y0}, {35, y0 + 10}, {25, y0 + 10}};
  painter.SetBrush(255, 255, 255);
  painter.Polygon(triangle, 3);
  Point3 p9 = map(plot.pair9, 0, 0, 0), p10 = map(plot.pair10, 0, 0, 0);
  uint32_t o = 0;
  auto pen = [&](int q) {
    painter.SetPen(input.colour[q][0], input.colour[q][1], input.colour[q][2], 2, false);
  };
  for (const kvBeamSpan &span : *chain) {
    const uint32_t n = span.samples();
    if (n > 0) {
      const std::vector<double> *v = span.values;
      const Point3 first9 = map(plot.pair9, o, v[kvBeamShear][0], v[kvBeamMoment][0]);
      // The jump of the shear at the support.
      pen(kvBeamShear);
      painter.Line(kvChartTruncate(first9.x), kvChartTruncate(first9.y), kvChartTruncate(p9.x), kvChartTruncate(p9.y));
      p9 = first9;
      p10 = map(plot.pair10, o, v[kvBeamRotation][0], -v[kvBeamDeflection][0]);
      for (uint32_t j = 1; j <= n; ++j) {
        const Point3 q9 = map(plot.pair9, o + j, v[kvBeamShear][j], v[kvBeamMoment][j]);
        const Point3 q10 = map(plot.pair10, o + j, v[kvBeamRotation][j], -v[kvBeamDeflection][j]);
        pen(kvBeamRotation);
        painter.Line(kvChartTruncate(p10.x), kvChartTruncate(p10.y), kvChartTruncate(q10.x), kvChartTruncate(q10.y));
        pen(kvBeamDeflection);
        painter.Line(kvChartTruncate(p10.x), kvChartTruncate(p10.z), kvChartTruncate(q10.x), kvChartTruncate(q10.z));
        pen(kvBeamShear);
        painter.Line(kvChartTruncate(p9.x), kvChartTruncate(p9.y), kvChartTruncate(q9.x), kvChartTruncate(q9.y));
        pen(kvBeamMoment);
        painter.Line(kvChartTruncate(p9.x), kvChartTruncate(p9.z), kvChartTruncate(q9.x), kvChartTruncate(q9.z));
        p9 = q9;
        p10 = q10;
      }
    }
    painter.SetPen(grey, grey, grey, 1, false);
    const int a = sPixel(o);
    o += n;
    const int b = sPixel(o);
    const int support[3][2] = {{b, y0}, {b + 5, y0 + 10}, {b - 5, y0 + 10}};
    painter.Polygon(support, 3);
    // The band 25 pixels high standing on the zero axis between the beam's ends.
    if (span.selected) painter.SetHatchBrush(0, 0, 0);
    else painter.SetHatchBrush(grey, grey, grey);
    painter.Rectangle(a, y0 - 25, b - a, 25);
  }
  return plot;
}

kvBeamPlot kvDrawBeamDiagramsWith(kvChartPainter &painter, const kvBeamChartInput &input) {
  std::vector<kvBeamSpan> chain;
  const bool found = kvGatherBeamChain(&chain);
  const kvBeamPlot plot = kvDrawBeamChart(painter, found ? &chain : nullptr, input);
  if (plot.drawn && vlVelor) {
    for (int i = 0; i < 2; ++i) {
      vlVelor->viewTransforms[vlBeamTransform][i] = plot.pair9[i];
      vlVelor->viewTransforms[vlBeamTransform2][i] = plot.pair10[i];
    }
  }
  return plot;
}
