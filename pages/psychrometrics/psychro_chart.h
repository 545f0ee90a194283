// The bioclimatic psychrometric chart drawn through a small drawing interface,
// so that the page paints it into a window, the export into a memory picture
// and the tests into a recording stand-in. The geometry (frame, curves, scales,
// monthly lines) is computed here without any window.
#pragma once

#include <string>

#include "pages/psychrometrics/psychrometrics.h"

// What the chart needs of a drawing surface. Coordinates are pixels, y down.
class kvChartPainter {
 public:
  virtual ~kvChartPainter() = default;
  // The pen of the following lines: colour, width, dashed or solid.
  virtual void SetPen(unsigned char r, unsigned char g, unsigned char b, int width, bool dashed) = 0;
  virtual void SetTextColour(unsigned char r, unsigned char g, unsigned char b) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // Text with its top-left corner at (x, y), turned by angle degrees
  // (counter-clockwise positive).
  virtual void Text(const std::wstring& text, int x, int y, double angle) = 0;
  virtual void TextSize(const std::wstring& text, int* width, int* height) = 0;
  // Restricts the following drawing to the rectangle; Unclip lifts it.
  virtual void Clip(int x, int y, int width, int height) = 0;
  virtual void Unclip() = 0;
};

// The inputs of one drawing.
struct kvPsychroChartInput {
  int width = 0, height = 0;
  double altitude = 0;              // m; gives the station pressure
  const double (*meteo)[12] = nullptr;  // the climate table (10 rows of 12 months), may be null
  std::wstring documentName;        // shown in the title's brackets
  int language = 2;  // 1 Arabic (right-aligned month legend, final full stop), 2 English, 3 French, 4 Spanish
  unsigned char monthColour[12][3] = {};
};

// Draws the chart; returns its frame (not plottable at 60 pixels or less,
// when only the frame and the title are drawn). Non-finite climate values or
// pressure leave the affected lines out.
kvPsychroFrame kvDrawPsychroChart(kvChartPainter& painter, const kvPsychroChartInput& input);

// The saturation humidity at t for pressure p (the 100 % curve).
inline double kvSaturationHumidity(double t, double p) { return kvHumidityAtRH(100, t, p); }
