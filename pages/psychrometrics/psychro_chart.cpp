// The psychrometric chart: frame, property scales and curve families, the
// dew-point scale and the monthly climate lines, drawn through kvChartPainter.
#include "pages/psychrometrics/psychro_chart.h"

#include <cmath>
#include <cstdio>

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
  return f;
}
