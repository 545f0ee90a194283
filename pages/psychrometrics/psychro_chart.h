// The bioclimatic psychrometric chart drawn through the charts' painter, so
// that the page paints it into a window, the export into a memory picture
// and the tests into a recording stand-in. The geometry (frame, curves, scales,
// comfort and strategy zones, monthly lines, Mahoney recommendations) is
// computed here without any window.
#pragma once

#include <string>

#include "pages/charts/chart_painter.h"
#include "pages/psychrometrics/psychrometrics.h"

// The inputs of one drawing.
struct kvPsychroChartInput {
  int width = 0, height = 0;
  // The height of the page that shows the drawing (0: height): the plot and
  // its columns are laid out for it, and a taller drawing (a page that
  // scrolls) sets under it the rows the page has no room for.
  int pageHeight = 0;
  double altitude = 0;              // m; gives the station pressure
  const double (*meteo)[12] = nullptr;  // the climate table (10 rows of 12 months), may be null
  std::wstring documentName;        // shown in the title's brackets
  int language = 2;  // 1 Arabic (right-aligned month legend, final full stop), 2 English, 3 French, 4 Spanish
  unsigned char monthColour[12][3] = {};
};

// Draws the chart; returns its frame (not plottable at 60 pixels or less,
// when only the frame and the title are drawn). A plottable drawing also
// stores its pixel mapping as the psychrometric pair of the open document's
// view transforms. Non-finite climate values or
// pressure leave the affected lines out.
kvPsychroFrame kvDrawPsychroChart(kvChartPainter& painter, const kvPsychroChartInput& input);

// The size of the drawing for a page input.width x input.height: the page's
// width, or more where the plot needs it to keep its readable size; the
// page's height when the recommendations and legends fit on it beside the
// plot, more when some go under it or the plot needs it. Drawn at this size
// with input.pageHeight the page's height, nothing is cut.
struct kvPsychroDrawingSize {
  int width = 0, height = 0;
  int pageHeight = 0;  // the page's height as laid out (at least the plot's)
};
kvPsychroDrawingSize kvPsychroChartSize(kvChartPainter& painter, const kvPsychroChartInput& input);

// The saturation humidity at t for pressure p (the 100 % curve).
inline double kvSaturationHumidity(double t, double p) { return kvHumidityAtRH(100, t, p); }
