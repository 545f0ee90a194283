// The phase-shift chart drawn through the charts' painter.
#include "pages/construction/phase_chart.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/interface_text.h"
#include "model/material.h"
#include "model/text_conversion.h"
#include "pages/charts/chart_axis.h"
#include "pages/charts/chart_text.h"

namespace {

const unsigned char grey = 192;

std::wstring wide(const char *utf8) {
  std::wstring out;
  if (!kvUtf8ToWide(utf8, out)) out.clear();
  return out;
}

struct Pixel {
  double x, y;
};

Pixel map(const Matrix &m, double t, double T) {
  Vector v{t, T, 0, 1};
  kwTransformVector(&v, &m);
  return {v.x, v.y};
}

// Every how many graduations `spacing` pixels apart a label is written, so
// that labels `extent` pixels long keep `gap` pixels between them: every one
// where they have room, else every 2nd, 4th, 5th or 10th (round values of a
// scale graduated in round steps), or as many as needed beyond.
int labelStride(double spacing, int extent, int gap) {
  const double needed = extent + gap;
  if (!(spacing > 0)) return 0;
  for (int k : {1, 2, 4, 5, 10})
    if (k * spacing >= needed) return k;
  return int(std::ceil(needed / spacing));
}

// The widest and tallest of the labels of `values` (decimals 0).
void widestLabel(kvChartPainter &painter, const std::vector<double> &values, double divisor, int *width, int *height) {
  *width = *height = 0;
  for (double v : values) {
    int w = 0, h = 0;
    painter.TextSize(kvChartLabel(v / divisor, 0), &w, &h);
    *width = std::max(*width, w), *height = std::max(*height, h);
  }
}

}  // namespace

kvPhaseChartResult kvDrawPhaseChart(kvChartPainter &painter, const kvPhaseChartInput &input) {
  kvPhaseChartResult result;
  const int W = input.width, H = input.height;
  painter.SetTextColour(0, 0, 0);
  // The titles first; a scale label or a name that would cover a text
  // already drawn is left out.
  kvChartTextPlacer placer(painter);
  const kvChartRect page{0, 0, W, H};
  const std::wstring title = kvChartText(739);
  int tw = 0, th = 0;
  painter.TextSize(title, &tw, &th);
  placer.Draw(title, W / 2 - tw / 2, 10, 0);

  // Thickness 0..500 mm across, time 0..900 min upward; a zero factor is 1.
  double sx = (W - 60) / 500.0, sy = (H - 60) / 900.0;
  if (sx == 0) sx = 1;
  if (sy == 0) sy = 1;
  Matrix &m = result.pair[0];
  kwIdentityMatrix(&m);
  m.m[0][0] = sx;
  m.m[1][1] = -sy;
  m.m[3][0] = 30;
  m.m[3][1] = H - 30;
  kwIdentityMatrix(&result.pair[1]);
  kwInvertMatrix(&result.pair[1], &m);
  if (vlVelor)
    for (int i = 0; i < 2; ++i) vlVelor->viewTransforms[vlPhaseShiftTransform][i] = result.pair[i];

  painter.SetPen(0, 0, 0, 2, false);
  painter.Line(30, H - 30, W - 30, H - 30);
  painter.Line(W - 30, H - 30, W - 30, 30);
  painter.Line(30, H - 30, 30, 30);
  painter.Line(30, 30, W - 30, 30);

  kvDrawBottomScaleTitle(placer, painter, kvChartText(818) + kvChartText(588), W - 30, H - 30, W, input.language);
  kvDrawRightScaleTitle(placer, painter, kvChartText(819) + kvChartText(575), W, 30);

  // A grid line every 50 mm, and every half hour (solid and labelled on the
  // whole hours); the frame's own lines are left out. On a short axis the
  // labels go to every other line or fewer, so that neighbours stay a
  // figure's width apart across and half a line apart up the time scale.
  const std::vector<double> thicknesses = kvChartTicks(1, 499, 50), halfHours = kvChartTicks(1, 899, 30);
  int figure = 0, widest = 0, tallest = 0;
  painter.TextSize(L"0", &figure, &th);
  widestLabel(painter, thicknesses, 1, &widest, &tallest);
  const int across = labelStride(50 * sx, widest, figure);
  std::vector<double> hours;
  for (double T : halfHours)
    if (std::fmod(T, 60) == 0) hours.push_back(T);
  widestLabel(painter, hours, 60, &widest, &tallest);
  const int upward = labelStride(60 * sy, tallest, tallest / 2);
  painter.SetPen(grey, grey, grey, 1, true);
  for (double t : thicknesses) {
    const int x = kvChartTruncate(map(m, t, 0).x);
    painter.Line(x, H - 30, x, 30);
    if (across == 0 || std::lround(t / 50) % across != 0) continue;
    const std::wstring label = kvChartLabel(t, 0);
    painter.TextSize(label, &tw, &th);
    placer.DrawIfFree(label, x - tw / 2, H - 30, 0, page);
  }
  for (double T : halfHours) {
    const int y = kvChartTruncate(map(m, 0, T).y);
    const bool hour = std::fmod(T, 60) == 0;
    painter.SetPen(grey, grey, grey, 1, !hour);
    painter.Line(30, y, W - 28, y);
    if (!hour || upward == 0 || std::lround(T / 60) % upward != 0) continue;
    const std::wstring label = kvChartLabel(T / 60, 0);
    painter.TextSize(label, &tw, &th);
    placer.DrawIfFree(label, W - 28, y - th / 2, 0, page);
  }

  painter.Clip(30, 30, W - 60, H - 60);
  painter.SetTextColour(0, 0, 0);
  painter.SetBrush(255, 255, 255);
  const unsigned char *mc = input.materialColour, *cc = input.compositeColour;
  painter.SetPen(mc[0], mc[1], mc[2], 2, false);
  const Pixel corner = map(m, 500, 900);
  for (ListNode *node = vlVelor && vlVelor->materials ? vlVelor->materials->first : nullptr; node;
       node = node->next) {
    const Material *material = static_cast<const Material *>(node->item);
    if (!material || !material->selected) continue;
    ++result.drawn;
    const double T1 = 60 * vlMaterialTimeLag(material, 0.01), T2 = 60 * vlMaterialTimeLag(material, 0.5);
    const Pixel p1 = map(m, 10, T1), p2 = map(m, 500, T2);
    painter.Line(kvChartTruncate(p1.x), kvChartTruncate(p1.y), kvChartTruncate(p2.x), kvChartTruncate(p2.y));
    painter.Disc(kvChartTruncate(p1.x), kvChartTruncate(p1.y), 3);
    const std::wstring name = wide(material->name);
    painter.TextSize(name, &tw, &th);
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double alpha = std::atan2(dy, dx);
    const double degrees = -alpha * 180 / M_PI;
    if (T2 > 900 && dy != 0) {
      // Where the line leaves the plot through its top edge.
      const double k = (corner.y - p1.y) / dy;
      const Pixel cross{p1.x + k * dx, corner.y};
      painter.Disc(kvChartTruncate(cross.x), kvChartTruncate(cross.y), 3);
      placer.DrawIfFree(name, kvChartTruncate(cross.x - std::cos(alpha) * tw) - 30,
                        kvChartTruncate(cross.y + std::sin(-alpha) * tw), degrees, page);
    } else {
      painter.Disc(kvChartTruncate(p2.x), kvChartTruncate(p2.y), 3);
      placer.DrawIfFree(name, kvChartTruncate(p2.x - std::cos(alpha) * tw) - 10,
                        kvChartTruncate(p2.y + std::sin(-alpha) * tw) - th, degrees, page);
    }
  }
  painter.SetPen(cc[0], cc[1], cc[2], 2, false);
  for (ListNode *node = vlVelor && vlVelor->composites ? vlVelor->composites->first : nullptr; node;
       node = node->next) {
    const Composite *composite = static_cast<const Composite *>(node->item);
    if (!composite || !composite->selected) continue;
    ++result.drawn;
    const Pixel p = map(m, 1000 * vlCompositeThickness(composite), 60 * vlCompositeTimeLag(composite));
    painter.Rectangle(kvChartTruncate(p.x) - 5, kvChartTruncate(p.y) - 5, 10, 10);
    const std::wstring name = wide(composite->name);
    painter.TextSize(name, &tw, &th);
    placer.DrawIfFree(name, kvChartTruncate(p.x) - tw / 2, kvChartTruncate(p.y) - th / 2 - 15, 0, page);
  }
  if (result.drawn == 0) kvShowStatus(740, "");
  painter.Unclip();
  return result;
}
