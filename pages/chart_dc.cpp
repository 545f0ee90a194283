/*
 * Carries out the chart painter's calls on a borrowed wxDC. Pen, brush, text colour and clipping
 * are kept by the context itself, so a setting holds for the shapes drawn after it until another
 * call replaces it. Shapes and texts then go straight to the context in its own coordinates. No
 * font is set here: the caller selects one beforehand, and both text drawing and text measuring
 * depend on it.
 */
#include "pages/chart_dc.h"

#include <wx/bitmap.h>

#include <vector>

void kvDcChartPainter::SetPen(unsigned char r, unsigned char g, unsigned char b, int width, bool dashed) {
  dc.SetPen(wxPen(wxColour(r, g, b), width, dashed ? wxPENSTYLE_SHORT_DASH : wxPENSTYLE_SOLID));
}

void kvDcChartPainter::SetBrush(unsigned char r, unsigned char g, unsigned char b) {
  dc.SetBrush(wxBrush(wxColour(r, g, b)));
}

void kvDcChartPainter::SetHatchBrush(unsigned char r, unsigned char g, unsigned char b) {
  dc.SetBrush(wxBrush(wxColour(r, g, b), wxBRUSHSTYLE_VERTICAL_HATCH));
}

void kvDcChartPainter::SetPictureBrush(const char *const *xpm) {
  // Without a usable picture the brush turns transparent, so the shapes that follow show their
  // outline only instead of keeping the previous fill.
  if (!xpm) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    return;
  }
  // A stipple brush with a mask draws the picture's opaque pixels only.
  wxBitmap picture(xpm);
  if (!picture.IsOk()) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    return;
  }
  dc.SetBrush(wxBrush(picture));
}

void kvDcChartPainter::SetNoPen() { dc.SetPen(*wxTRANSPARENT_PEN); }

void kvDcChartPainter::SetNoBrush() { dc.SetBrush(*wxTRANSPARENT_BRUSH); }

void kvDcChartPainter::SetTextColour(unsigned char r, unsigned char g, unsigned char b) {
  dc.SetTextForeground(wxColour(r, g, b));
}

void kvDcChartPainter::Line(int x1, int y1, int x2, int y2) { dc.DrawLine(x1, y1, x2, y2); }

void kvDcChartPainter::Rectangle(int x, int y, int width, int height) { dc.DrawRectangle(x, y, width, height); }

void kvDcChartPainter::Polygon(const int (*points)[2], int count) {
  if (count < 2) return;
  std::vector<wxPoint> p(count);
  for (int i = 0; i < count; ++i) p[i] = wxPoint(points[i][0], points[i][1]);
  dc.DrawPolygon(count, p.data());
}

void kvDcChartPainter::Disc(int x, int y, int radius) { dc.DrawCircle(x, y, radius); }

void kvDcChartPainter::Text(const std::wstring &text, int x, int y, double angle) {
  // The angle is in degrees, counter-clockwise; unrotated text takes the plain call.
  if (angle == 0) dc.DrawText(wxString(text), x, y);
  else dc.DrawRotatedText(wxString(text), x, y, angle);
}

void kvDcChartPainter::TextSize(const std::wstring &text, int *width, int *height) {
  wxCoord w = 0, h = 0;
  dc.GetTextExtent(wxString(text), &w, &h);
  *width = w;
  *height = h;
}

// wxDC intersects a new region with the one in force, so a second Clip can only narrow the first
// until Unclip, which removes them together.
void kvDcChartPainter::Clip(int x, int y, int width, int height) { dc.SetClippingRegion(x, y, width, height); }

void kvDcChartPainter::Unclip() { dc.DestroyClippingRegion(); }
