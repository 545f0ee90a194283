// The shared chart geometry: scales, graduations, frame and axes.
#include "pages/charts/chart_axis.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "model/interface_text.h"

// Both divisions, to pixels and back, rely on this test. Only equality is refused: low may exceed
// high, and pixelHigh may be less than pixelLow, as on a vertical axis whose values grow upwards.
bool kvChartScale::valid() const {
  return std::isfinite(low) && std::isfinite(high) && high != low && pixelHigh != pixelLow;
}

// Linear and not limited to the axis: with 0..10 on pixels 300..100, 2.5 gives 250 and 11 gives
// 80. An unusable scale or value falls back to pixelLow.
double kvChartScale::pixel(double v) const {
  if (!valid() || !std::isfinite(v)) return pixelLow;
  return pixelLow + (v - low) / (high - low) * (pixelHigh - pixelLow);
}

int kvChartScale::toPixel(double v) const {
  // The limits keep the rounded result within an int, even for values far off the axis.
  const double p = std::clamp(pixel(v), -1e6, 1e6);
  return static_cast<int>(std::lround(p));
}

double kvChartScale::value(double p) const {
  if (!valid() || !std::isfinite(p)) return low;
  return low + (p - pixelLow) / (pixelHigh - pixelLow) * (high - low);
}

std::vector<double> kvChartTicks(double low, double high, double step, int maxCount) {
  std::vector<double> ticks;
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(low) || !std::isfinite(high) || maxCount <= 0)
    return ticks;
  if (high < low) std::swap(low, high);
  const double slack = step * 1e-6;
  const double first = std::ceil((low - slack) / step);
  const double count = std::floor((high + slack) / step) - first + 1;
  if (!(count > 0)) return ticks;
  // The count stays a double until it has been compared with maxCount, since a tiny step could
  // give a number too large for an int.
  const int n = count > maxCount ? maxCount : static_cast<int>(count);
  ticks.reserve(n);
  for (int i = 0; i < n; ++i) {
    // Multiplying afresh each time keeps rounding errors from adding up along the axis.
    double v = (first + i) * step;
    if (std::fabs(v) < slack) v = 0;  // a graduation on zero reads 0, not 1e-17
    ticks.push_back(v);
  }
  return ticks;
}

// Rounds the raw step to 1, 2, 5 or 10 times a power of ten. A range of 100 with a target of 6
// gives 16.67, that is 1.667 times 10, so the step is 20; the target is thus approximate.
double kvChartNiceStep(double range, int targetCount) {
  range = std::fabs(range);
  if (!std::isfinite(range) || range == 0 || targetCount <= 0) return 1;
  const double raw = range / targetCount;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double unit = raw / power;
  const double nice = unit < 1.5 ? 1 : unit < 3.5 ? 2 : unit < 7.5 ? 5 : 10;
  return nice * power;
}

int kvChartTruncate(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e6, 1e6));
}

std::wstring kvChartText(int number) {
  const wchar_t *t = vlGetText(number);
  return t ? t : L"";
}

// The sign is judged on the printed text because rounding creates the case: -0.04 at one decimal
// prints as "-0.0" and is returned as "0.0".
std::wstring kvChartLabel(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 9);
  wchar_t text[64];
  std::swprintf(text, 64, L"%.*f", decimals, value);
  std::wstring s = text;
  // "-0", "-0.0" ... read as zero.
  if (s[0] == L'-' && s.find_first_not_of(L"-0.") == std::wstring::npos) s.erase(0, 1);
  return s;
}

void kvDrawChartFrame(kvChartPainter& painter, const kvChartRect& plot, const std::wstring& title) {
  painter.SetPen(0, 0, 0, 1, false);
  painter.SetTextColour(0, 0, 0);
  painter.Line(plot.left, plot.top, plot.right(), plot.top);
  painter.Line(plot.right(), plot.top, plot.right(), plot.bottom());
  painter.Line(plot.right(), plot.bottom(), plot.left, plot.bottom());
  painter.Line(plot.left, plot.bottom(), plot.left, plot.top);
  if (title.empty()) return;
  int tw = 0, th = 0;
  painter.TextSize(title, &tw, &th);
  // Centred over the plot: a 100-pixel title over a plot at 50, 400 wide, starts at 200. The plot
  // needs room above it for the text height plus 4 pixels.
  painter.Text(title, plot.left + plot.width / 2 - tw / 2, plot.top - th - 4, 0);
}

// Labels take the text colour already set on the painter. An invalid scale or a step that is not
// positive draws nothing.
void kvDrawChartAxis(kvChartPainter& painter, const kvChartRect& plot, const kvChartScale& scale, bool horizontal,
                     double step, int decimals, bool gridLines) {
  if (!scale.valid()) return;
  const std::vector<double> ticks = kvChartTicks(scale.low, scale.high, step);
  const unsigned char grey = 192;
  for (double v : ticks) {
    const int p = scale.toPixel(v);
    const std::wstring label = kvChartLabel(v, decimals);
    int tw = 0, th = 0;
    painter.TextSize(label, &tw, &th);
    if (horizontal) {
      if (gridLines) {
        painter.SetPen(grey, grey, grey, 1, true);
        painter.Line(p, plot.top, p, plot.bottom());
      }
      // Set again for each graduation, because the grid line before it leaves a dashed grey pen.
      painter.SetPen(0, 0, 0, 1, false);
      painter.Line(p, plot.bottom(), p, plot.bottom() + 5);
      painter.Text(label, p - tw / 2, plot.bottom() + 6, 0);
    } else {
      if (gridLines) {
        painter.SetPen(grey, grey, grey, 1, true);
        painter.Line(plot.left, p, plot.right(), p);
      }
      painter.SetPen(0, 0, 0, 1, false);
      painter.Line(plot.left - 5, p, plot.left, p);
      // Subtracting the text width aligns the labels on the right, 2 pixels clear of the tick
      // marks.
      painter.Text(label, plot.left - 7 - tw, p - th / 2, 0);
    }
  }
}
