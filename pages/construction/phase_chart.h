// The phase-shift chart: the time lag of the daily temperature wave against
// thickness, a line per marked material (10 to 500 mm) and a square per
// marked composite, drawn through the charts' painter without any window.
#pragma once

#include "geometry/matrix.h"
#include "pages/charts/chart_painter.h"

struct kvPhaseChartInput {
  int width = 0, height = 0;
  int language = 2;                     // 1 Arabic, 2 English, 3 French, 4 Spanish
  unsigned char materialColour[3] = {};  // palette 153
  unsigned char compositeColour[3] = {}; // palette 73
};

struct kvPhaseChartResult {
  Matrix pair[2];  // (thickness mm, time min, 0) -> pixels, and its inverse
  int drawn = 0;   // marked materials and composites drawn
};

// Draws the chart from the document's marks (Material.selected and
// Composite.selected), stores the transform in pair 5 of
// Document.viewTransforms and, when nothing is marked, shows the warning
// (text 740) in the status bar.
kvPhaseChartResult kvDrawPhaseChart(kvChartPainter& painter, const kvPhaseChartInput& input);
