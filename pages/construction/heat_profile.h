// The heat-flow profile of a composite: a section through its layers for the
// design temperatures, one hatched band per layer, the face lines, the
// temperature of every face, the temperature line and the steady heat flow
// through one square metre, for one of the three heat-flow directions
// (0 horizontal, inside at the left; 1 upward, outside at the top;
// 2 downward, inside at the top). Drawn through the charts' painter.
#pragma once

#include <vector>

#include "pages/charts/chart_painter.h"

struct Composite;

struct kvHeatProfileInput {
  int width = 0, height = 0;
  int direction = 0;
  double outside = 0, inside = 0;  // te and ti, degrees Celsius
};

struct kvHeatProfile {
  double flow = 0;                // q, W/m2
  std::vector<double> faces;      // face temperatures, first face first
};

// The values of the profile without drawing: q and the face temperatures in
// drawing order (direction 0 and 2 from the inside, 1 from the outside).
kvHeatProfile kvComputeHeatProfile(const Composite *composite, const kvHeatProfileInput &input);

// Draws the profile of the composite (nothing for none) and returns its values.
kvHeatProfile kvDrawHeatProfile(kvChartPainter &painter, const Composite *composite,
                                const kvHeatProfileInput &input);
