// The psychrometric chart: frame, property scales and curve families, the
// dew-point scale and the monthly climate lines, drawn through kvChartPainter.
#include "pages/psychrometrics/psychro_chart.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "geometry/matrix.h"
#include "model/document.h"
#include "model/interface_text.h"

namespace {

const unsigned char kGrey = 192;

// Truncates a pixel coordinate toward zero; refuses values that are not
// finite or far outside any drawing, so no undefined conversion happens.
bool toPixel(double v, int* out) {
  if (!std::isfinite(v) || std::fabs(v) > 1e7) return false;
  *out = static_cast<int>(v);
  return true;
}

bool pointOf(const kvPsychroFrame& f, double t, double w, kvPixel* p) {
  return toPixel(f.x(t), &p->x) && toPixel(f.y(w), &p->y);
}

std::wstring formatReal(const wchar_t* pattern, double value) {
  wchar_t buffer[64];
  std::swprintf(buffer, 64, pattern, value);
  return buffer;
}

std::wstring formatInt(const wchar_t* pattern, int value) {
  wchar_t buffer[64];
  std::swprintf(buffer, 64, pattern, value);
  return buffer;
}

// One family of curves over the working table's whole degrees -10..55:
// humidity(c, t) gives curve c's humidity at t; label(c, p1, p2, xr, yt) draws
// the curve's label at the first segment where it qualifies and says so.
template <class Humidity, class Label>
void drawFamily(kvChartPainter& painter, const kvPsychroFrame& f, int first, int last, Humidity humidity,
                Label label) {
  const int xr = static_cast<int>(f.x(55)), yt = static_cast<int>(f.y(50));
  for (int c = first; c <= last; ++c) {
    bool labelled = false;
    kvPixel p1;
    bool has1 = pointOf(f, -10, humidity(c, -10.0), &p1);
    for (int k = 1; k <= 65; ++k) {
      const double t = k - 10;
      kvPixel p2;
      const bool has2 = pointOf(f, t, humidity(c, t), &p2);
      if (has1 && has2) {
        painter.Line(p1.x, p1.y, p2.x, p2.y);
        if (!labelled) labelled = label(c, p1, p2, xr, yt);
      }
      p1 = p2;
      has1 = has2;
    }
  }
}

// The label rule of the enthalpy, specific-volume and wet-bulb lines: the
// label follows the segment's direction and stands where the line enters
// through the left edge (offset left) or through the top edge (offset top,
// from the crossing of the segment with the top edge when crossing is true).
struct SlopedLabel {
  kvChartPainter& painter;
  int leftDx, leftDy, topDx, topDy;
  bool crossing;
  bool operator()(const std::wstring& text, kvPixel p1, kvPixel p2, int yt) const {
    const double angle = -std::atan2(p2.y - p1.y, p2.x - p1.x) * 180 / 3.14159265358979323846;
    if (p1.x == 30 && p1.y >= yt) {
      painter.Text(text, p1.x + leftDx, p1.y + leftDy, angle);
      return true;
    }
    if (p1.y <= yt && p2.y >= yt) {
      int x = p2.x;
      if (crossing) {
        if (p2.y == p1.y) return false;
        if (!toPixel(p1.x + double(yt - p1.y) * (p2.x - p1.x) / (p2.y - p1.y), &x)) return false;
      }
      painter.Text(text, x + topDx, yt + topDy, angle);
      return true;
    }
    return false;
  }
};


// The comfort zone and the strategy zones' outlines with their marks; drawn
// while the chart is clipped to its frame. Segments whose construction had no
// crossing are left out.
void drawZoneOutlines(kvChartPainter& painter, const kvBioclimaticZones& z, int W) {
  // Each outline is a run of connected segments.
  auto path = [&](std::initializer_list<kvPixel> points) {
    const kvPixel* previous = nullptr;
    for (const kvPixel& p : points) {
      if (previous) painter.Line(previous->x, previous->y, p.x, p.y);
      previous = &p;
    }
  };
  auto mark = [&](int n, int x, int y) {
    painter.Text(n ? formatInt(L"[%d]", n) : std::wstring(L"[*]"), x, y, 0);
  };
  painter.SetTextColour(0, 0, 0);
  painter.SetPen(0, 0, 0, 3, false);
  path({z.tl, z.tr, z.br, z.bl, z.tl});
  mark(0, (z.tl.x + z.br.x) / 2, (z.tl.y + z.br.y) / 2);

  painter.SetPen(0, 0, 0, 3, true);
  path({z.bl, kvPixel{z.hl.x, z.bl.y}, z.hl});
  if (z.hasS12) path({z.tl, z.s12, z.hl});
  mark(1, (z.bl.x + z.hl.x) / 2, (z.tl.y + z.bl.y) / 2);

  if (z.hasR14) path({z.tl, z.r14, z.m14});
  path({z.m14, z.m4, z.br});
  mark(2, (z.bl.x + z.m4.x) / 2, (z.m14.y + z.m4.y) / 2);

  path({z.m14, z.v14, z.v4, z.m4});
  mark(3, (z.m14.x + z.m4.x + z.v14.x + z.v4.x) / 4, (z.v14.y + z.v4.y) / 2);

  path({z.tl, z.a90l, z.a90r, z.a12, z.a4});
  mark(6, (z.a90l.x + z.a4.x) / 2, (z.a90l.y + z.a90r.y) / 2);

  if (z.hasEX) path({z.tr, z.ex, z.e0});
  if (z.hasEB) path({z.bl, z.eb});
  mark(4, (z.e0.x + z.eb.x) / 2, (z.eb.y + z.bl.y) / 2);

  path({z.v14, kvPixel{z.i0.x, z.v14.y}, z.i0});
  mark(5, (z.e0.x + z.i0.x) / 2, (z.bl.y + z.e0.y) / 2);

  mark(7, z.hl.x / 2, (z.bl.y + z.eb.y) / 2);
  mark(8, (z.v4.x + W) / 2, (z.bl.y + z.e0.y) / 2);
  mark(9, z.i0.x, z.a90r.y);
}

// Text with its left edge at x, or in Arabic its right edge at x.
void alignedText(kvChartPainter& painter, const std::wstring& text, int x, int y, bool rightAligned) {
  int tw = 0, th = 0;
  if (rightAligned) painter.TextSize(text, &tw, &th);
  painter.Text(text, rightAligned ? x - tw : x, y, 0);
}

// The zones' legend: the mark and the name of each zone, one line of 20 pixels each.
void drawZoneLegend(kvChartPainter& painter, int W, bool arabic) {
  painter.SetTextColour(0, 0, 0);
  for (int m = 0; m <= 9; ++m) {
    const int y = 60 + 20 * m;
    const std::wstring mark = m ? formatInt(L"[%d]", m) : std::wstring(L"[*]");
    alignedText(painter, mark, arabic ? W - 95 : 95, y, arabic);
    alignedText(painter, vlGetText(858 + m), arabic ? W - 120 : 120, y, arabic);
  }
}

// The Mahoney recommendations that apply, under their group headings.
void drawMahoneyList(kvChartPainter& painter, const kvMahoneyResult& r, int W, bool arabic) {
  if (!r.valid) return;
  painter.SetTextColour(0, 0, 0);
  const int x0 = arabic ? 350 : 500;
  const int edge = arabic ? W - x0 : x0, indent = arabic ? -20 : 20;
  int y = 60, lastHeading = 0;
  for (int n = 1; n <= 17; ++n) {
    if (!r.recommend[n - 1]) continue;
    const int heading = kvMahoneyHeading(n);
    if (heading != lastHeading) {
      alignedText(painter, L"[" + std::wstring(vlGetText(heading)) + L"]", edge, y, arabic);
      lastHeading = heading;
      y += 20;
    }
    alignedText(painter, vlGetText(878 + n - 1), edge + indent, y, arabic);
    y += 20;
  }
}

}  // namespace

kvPsychroFrame kvDrawPsychroChart(kvChartPainter& painter, const kvPsychroChartInput& in) {
  const double pressure = kvStationPressure(in.altitude);
  const bool havePressure = std::isfinite(pressure) && pressure > 0;
  const int W = in.width, H = in.height;
  int tw = 0, th = 0;

  // Title: "Bioclimatic recommendations [name]".
  std::wstring title = std::wstring(vlGetText(616)) + L" [" + in.documentName + L"]";
  if (in.language == 1) title += L"\u06D4";
  painter.SetPen(0, 0, 0, 1, false);
  painter.SetTextColour(0, 0, 0);
  painter.TextSize(title, &tw, &th);
  painter.Text(title, W / 2 - tw / 2, 10, 0);

  const kvPsychroFrame f = kvMakePsychroFrame(W, H);
  const int XL = 30, XR = f.plottable ? static_cast<int>(f.x(55)) : W - 30;
  const int YB = H - 30, YT = f.plottable ? static_cast<int>(f.y(50)) : 30;

  painter.SetPen(0, 0, 0, 2, false);
  painter.Line(XL, YB, XR, YB);
  painter.Line(XR, YB, XR, YT);
  painter.Line(XL, YB, XL, YT);
  painter.Line(XL, YT, XR, YT);
  if (!f.plottable) return f;

  // The pixel mapping as the psychrometric pair of the document's view
  // transforms: translated by (10 + 30 / sx, -(H - 30) / sy), scaled by
  // (sx, sy), then flipped; the page's read-out uses the inverse.
  if (vlVelor) {
    Matrix translate, scale, flip, m, inverse;
    kwTranslationMatrix(&translate, 10 + 30 / f.sx, -(H - 30) / f.sy, 0);
    kwScaleMatrix(&scale, f.sx, f.sy, 1);
    kwScaleMatrix(&flip, 1, -1, 1);
    kwMultiplyMatrices(&m, &translate, &scale);
    kwMultiplyMatrices(&m, &m, &flip);
    if (kwInvertMatrix(&inverse, &m)) {
      vlVelor->viewTransforms[vlPsychrometricTransform][0] = m;
      vlVelor->viewTransforms[vlPsychrometricTransform][1] = inverse;
    }
  }

  // Axis titles.
  std::wstring bottom = std::wstring(vlGetText(608)) + vlGetText(573);
  painter.TextSize(bottom, &tw, &th);
  if (in.language >= 1 && in.language <= 4)
    painter.Text(bottom, XR - tw + (in.language <= 2 ? 25 : 35), YB + th / 2, 0);
  painter.Text(std::wstring(vlGetText(602)) + vlGetText(574), XR + 30, YT, -90);
  painter.Text(std::wstring(vlGetText(652)) + vlGetText(573), XL - 15, YT, -90);

  // Temperature ticks and grid.
  for (int t = -9; t <= 54; ++t) {
    const int x = static_cast<int>(f.x(t));
    if (t % 5 != 0) {
      painter.SetPen(0, 0, 0, 1, false);
      painter.Line(x, YB, x, YB + 5);
    } else {
      painter.SetPen(kGrey, kGrey, kGrey, 1, true);
      painter.Line(x, YB, x, YT);
      const std::wstring label = formatInt(L"%d", t);
      painter.TextSize(label, &tw, &th);
      painter.Text(label, x - tw / 2, YB, 0);
    }
  }
  // Humidity ticks and grid.
  for (int w = 1; w <= 49; ++w) {
    const int y = static_cast<int>(f.y(w));
    if (w % 5 != 0) {
      painter.SetPen(0, 0, 0, 1, false);
      painter.Line(XR, y, XR + 5, y);
    } else {
      painter.SetPen(kGrey, kGrey, kGrey, 1, true);
      painter.Line(XL, y, XR + 2, y);
      const std::wstring label = formatInt(L"%d", w);
      painter.TextSize(label, &tw, &th);
      painter.Text(label, XR + 2, y - th / 2, 0);
    }
  }

  painter.Clip(XL, YT, XR - XL + 1, YB - YT + 1);
  painter.SetPen(kGrey, kGrey, kGrey, 1, false);
  painter.SetTextColour(kGrey, kGrey, kGrey);
  const SlopedLabel enthalpyLabel{painter, 5, 5, 5, 5, false};
  const SlopedLabel volumeLabel{painter, 15, -5, 20, 0, true};
  const SlopedLabel wetBulbLabel{painter, 5, 5, 5, 5, true};
  if (havePressure) {
    // Relative humidity 10 % to 100 % (the last is the saturation curve),
    // labelled where the curve leaves through the top or reaches the right edge.
    drawFamily(
        painter, f, 1, 10, [&](int c, double t) { return kvHumidityAtRH(10.0 * c, t, pressure); },
        [&](int c, kvPixel p1, kvPixel p2, int xr, int yt) {
          const std::wstring label = formatInt(L"%d %%", 10 * c);
          int lw = 0, lh = 0;
          painter.TextSize(label, &lw, &lh);
          if (p1.y >= yt && p2.y <= yt) {
            painter.Text(label, p1.x - lw, yt, 0);
            return true;
          }
          if (p2.x == xr) {
            painter.Text(label, p2.x - lw, p2.y - lh / 2, 0);
            return true;
          }
          return false;
        });
    if (in.meteo) {
      const kvBioclimaticZones zones =
          kvComputeBioclimaticZones(f, pressure, *reinterpret_cast<const kvClimateTable*>(in.meteo));
      if (zones.valid) drawZoneOutlines(painter, zones, W);
      painter.SetPen(kGrey, kGrey, kGrey, 1, false);
      painter.SetTextColour(kGrey, kGrey, kGrey);
    }
  }
  // Enthalpy 0 to 150 kJ/kg.
  drawFamily(
      painter, f, 0, 10,
      [](int c, double t) { return (15.0 * c - 1.022 * t) * 1000 / (2.006 * t + 2445); },
      [&](int c, kvPixel p1, kvPixel p2, int, int yt) {
        return enthalpyLabel(formatInt(L"%d", 15 * c) + vlGetText(579), p1, p2, yt);
      });
  if (havePressure) {
    // Specific volume 0.775 to 1.025 m3/kg.
    drawFamily(
        painter, f, 0, 10,
        [&](int c, double t) {
          const double v = 0.775 + 0.025 * c;
          return (pressure * 0.018 * v / ((t + 273.15) * 0.06237) - 0.62069) * 1000;
        },
        [&](int c, kvPixel p1, kvPixel p2, int, int yt) {
          return volumeLabel(formatReal(L"%.3f", 0.775 + 0.025 * c) + vlGetText(587), p1, p2, yt);
        });
    // Wet bulb 0 to 50 C.
    drawFamily(
        painter, f, 0, 10, [&](int c, double t) { return kvWetBulbHumidity(5.0 * c, t, pressure); },
        [&](int c, kvPixel p1, kvPixel p2, int, int yt) {
          return wetBulbLabel(formatReal(L"%.3f", 5.0 * c) + vlGetText(573), p1, p2, yt);
        });
  }
  painter.Unclip();

  // Dew-point scale left of the frame, for the dew points whose saturation
  // humidity is within the chart.
  painter.SetPen(kGrey, kGrey, kGrey, 1, false);
  painter.SetTextColour(0, 0, 0);
  if (havePressure)
    for (int td = -10; td <= 50; td += 5) {
      const double w = 620.69 / (pressure / kvSaturationPressure(td) - 1);
      int y = 0;
      if (!(w >= 0 && w <= 50) || !toPixel(f.y(w), &y)) continue;
      painter.Line(XL, y, XR, y);
      const std::wstring label = formatInt(L"%d", td);
      painter.TextSize(label, &tw, &th);
      painter.Text(label, XL - tw - 2, y - th / 2, 0);
    }

  drawZoneLegend(painter, W, in.language == 1);

  // Monthly climate lines: maximum temperature with minimum humidity to
  // minimum temperature with maximum humidity, and the month legend.
  for (int i = 0; i < 12; ++i) {
    const unsigned char* c = in.monthColour[i];
    painter.SetPen(c[0], c[1], c[2], 3, false);
    if (in.meteo && havePressure) {
      const double tmin = in.meteo[0][i], tmax = in.meteo[1][i];
      const double rhmin = in.meteo[2][i], rhmax = in.meteo[3][i];
      kvPixel a, b;
      if (pointOf(f, tmax, kvHumidityAtRH(rhmin, tmax, pressure), &a) &&
          pointOf(f, tmin, kvHumidityAtRH(rhmax, tmin, pressure), &b))
        painter.Line(a.x, a.y, b.x, b.y);
    }
    const int y = 280 + 20 * i;
    const std::wstring name = vlGetText(453 + i);
    painter.TextSize(name, &tw, &th);
    if (in.language == 1) {
      painter.Line(W - 100, y, W - 110, y + 10);
      painter.Text(name, W - 120 - tw, y, 0);
    } else {
      painter.Line(100, y, 110, y + 10);
      painter.Text(name, 120, y, 0);
    }
  }

  if (in.meteo)
    drawMahoneyList(painter, kvComputeMahoney(*reinterpret_cast<const kvClimateTable*>(in.meteo)), W,
                    in.language == 1);
  return f;
}
