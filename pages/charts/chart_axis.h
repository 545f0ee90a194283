// What every chart shares: the plot rectangle, the mapping of values to
// pixels along an axis, graduations placed from an integer count (never by
// adding a step to itself, whose rounding drifts past the frame), and the
// frame, title and scales drawn through kvChartPainter.
#pragma once

#include <string>
#include <vector>

#include "pages/charts/chart_painter.h"

struct kvChartRect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool contains(int x, int y) const { return x >= left && x <= right() && y >= top && y <= bottom(); }
};

// A linear mapping of [low, high] onto the pixels [pixelLow, pixelHigh]
// (pixelHigh may be smaller, as for a vertical axis growing upwards). An empty
// or non-finite value range maps everything to pixelLow.
struct kvChartScale {
  double low = 0, high = 1;
  int pixelLow = 0, pixelHigh = 1;
  bool valid() const;
  double pixel(double value) const;  // not rounded; may lie outside the pixels
  int toPixel(double value) const;   // rounded and held within +-10^6 pixels
  double value(double pixel) const;  // the inverse; low for an empty pixel range
};

// The graduations low <= first + i * step <= high (i = 0, 1, ...), first being
// the smallest whole multiple of step not below low, both ends included within
// a millionth of a step. None when step is not positive or not finite, or the
// range is not finite; at most maxCount (the lines past it are left out).
std::vector<double> kvChartTicks(double low, double high, double step, int maxCount = 2000);

// A step of 1, 2 or 5 times a power of ten giving about targetCount
// graduations over range; 1 for an empty or non-finite range.
double kvChartNiceStep(double range, int targetCount);

// A pixel coordinate from a real one, truncated toward zero and held within
// +-10^6 (0 for a value that is not finite).
int kvChartTruncate(double value);

// The interface text of a number in the current language (empty for none).
std::wstring kvChartText(int number);

// A value as a label: fixed with the given decimals, "-0" written as "0".
std::wstring kvChartLabel(double value, int decimals);

// The frame of the plot (pen of width 1, black) and the title centred above it.
void kvDrawChartFrame(kvChartPainter& painter, const kvChartRect& plot, const std::wstring& title);

// The graduations of one axis, each with a tick of 5 pixels outside the plot,
// an optional dotted grey line across it and its label (decimals as given).
// horizontal: ticks along the bottom edge; otherwise along the left edge.
void kvDrawChartAxis(kvChartPainter& painter, const kvChartRect& plot, const kvChartScale& scale,
                     bool horizontal, double step, int decimals, bool gridLines);
