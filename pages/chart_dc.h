// The charts' painter on a wxDC: pages paint their charts into a window, a
// memory picture or a printer through it.
#pragma once

#include <wx/dc.h>

#include "pages/charts/chart_painter.h"

// Keeps no drawing state of its own: whatever is set through it stays in the wxDC after the
// painter is gone, which is why kvDrawChartOnDesk saves and restores the pen, brush and text
// colour around it.
class kvDcChartPainter : public kvChartPainter {
 public:
  explicit kvDcChartPainter(wxDC &dc) : dc(dc) {}
  void SetPen(unsigned char r, unsigned char g, unsigned char b, int width, bool dashed) override;
  void SetBrush(unsigned char r, unsigned char g, unsigned char b) override;
  void SetHatchBrush(unsigned char r, unsigned char g, unsigned char b) override;
  void SetPictureBrush(const char *const *xpm) override;
  void SetNoPen() override;
  void SetNoBrush() override;
  void SetTextColour(unsigned char r, unsigned char g, unsigned char b) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Rectangle(int x, int y, int width, int height) override;
  void Polygon(const int (*points)[2], int count) override;
  void Disc(int x, int y, int radius) override;
  void Text(const std::wstring &text, int x, int y, double angle) override;
  void TextSize(const std::wstring &text, int *width, int *height) override;
  void Clip(int x, int y, int width, int height) override;
  void Unclip() override;

 private:
  // Borrowed, not owned: the context must outlive the painter, and its font must be chosen before
  // any text is measured.
  wxDC &dc;
};
