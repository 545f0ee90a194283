// The one drawing surface of the analysis charts. A chart computes its
// geometry without any window and draws through this interface, so that a
// page paints it into a window, an export into a memory picture and a test
// into a recording stand-in. Coordinates are pixels, y down.
#pragma once

#include <string>

class kvChartPainter {
 public:
  virtual ~kvChartPainter() = default;
  // The pen of the following lines and outlines: colour, width, dashed or solid.
  virtual void SetPen(unsigned char r, unsigned char g, unsigned char b, int width, bool dashed) = 0;
  // The fill of the following rectangles, polygons and discs.
  virtual void SetBrush(unsigned char r, unsigned char g, unsigned char b) = 0;
  // A fill of vertical hatch lines in the colour, the background showing
  // between them; painters without patterns fill plainly.
  virtual void SetHatchBrush(unsigned char r, unsigned char g, unsigned char b) { SetBrush(r, g, b); }
  // A fill tiled with a picture in XPM form (transparent pixels leave the
  // background visible); painters without pictures fill white.
  virtual void SetPictureBrush(const char* const* xpm) {
    (void)xpm;
    SetBrush(255, 255, 255);
  }
  // No outline for the following rectangles, polygons and discs.
  virtual void SetNoPen() {}
  // No fill: the following rectangles, polygons and discs are outlines only.
  virtual void SetNoBrush() {}
  virtual void SetTextColour(unsigned char r, unsigned char g, unsigned char b) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // Filled with the brush and outlined with the pen.
  virtual void Rectangle(int x, int y, int width, int height) = 0;
  virtual void Polygon(const int (*points)[2], int count) = 0;
  virtual void Disc(int x, int y, int radius) = 0;
  // Text with its top-left corner at (x, y), turned by angle degrees
  // (counter-clockwise positive).
  virtual void Text(const std::wstring& text, int x, int y, double angle) = 0;
  virtual void TextSize(const std::wstring& text, int* width, int* height) = 0;
  // Restricts the following drawing to the rectangle; Unclip lifts it.
  virtual void Clip(int x, int y, int width, int height) = 0;
  virtual void Unclip() = 0;
};
