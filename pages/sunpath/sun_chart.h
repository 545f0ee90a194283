// The two sun-path diagrams of the sun-mask page drawn through the charts'
// painter: the frame, scales, month paths, legend, present sun and title over
// the mask the page has already painted. No text covers another, a path's
// marker or the frame: a label whose own place is taken moves to the nearest
// clear place along its line (its scale line, its ring, its path), else to
// the nearest clear place on the chart, and is left out only where the chart
// has none. The legend keeps its own place where that is clear; else its
// rows are placed with the paths' labels, in the order that leaves the
// fewest out or over a path, and are never left out.
#pragma once

#include <string>
#include <vector>

#include "pages/charts/chart_painter.h"
#include "pages/sunpath/sun_diagram.h"

struct kvSunChartInput {
  int width = 0, height = 0;
  int language = 2;   // 1 Arabic (legend right-aligned at the right edge), 2 to 4
  int precision = 2;  // decimals of the title's shares
  const std::vector<MonthPath> *paths = nullptr;  // the 12 months, January first
  const MaskShares *shares = nullptr;             // cylindrical: the title's figures, none while pending
  bool masked = false;                            // polar: the mask pass ran (grey outer circle)
  bool computing = false;                         // the mask is still being computed
  bool hasSun = false;                            // the present sun, azimuth and altitude
  double sunAzimuth = 0, sunAltitude = 0;
  unsigned char monthColour[12][3] = {};
};

// The diagram's title: "Mask shadow" with, in the cylindrical form, the
// masked share of the sky and of the sun positions when the plot has room and
// the shares are known; followed by an ellipsis while the mask is computed.
std::wstring kvSunChartTitle(const kvSunChartInput &input);
void kvDrawCylindricalSunChart(kvChartPainter &painter, const kvSunChartInput &input);
void kvDrawPolarSunChart(kvChartPainter &painter, const kvSunChartInput &input);
