/*
 * Passes page drawing calls on to a wxDC held by reference, which must outlive the device; pen,
 * brush and clip stay set on it between calls.
 */
#include "views/page_dc.h"

#include <wx/dc.h>

#include <vector>

void kvPageDC::SetClip(int left, int top, int width, int height) {
  dc.SetClippingRegion(left, top, width, height);
}

void kvPageDC::ClearClip() { dc.DestroyClippingRegion(); }

void kvPageDC::SetPen(kvPageColour colour) {
  dc.SetPen(colour.transparent ? *wxTRANSPARENT_PEN : wxPen(wxColour(colour.r, colour.g, colour.b), 1, wxPENSTYLE_SOLID));
}

void kvPageDC::SetBrush(kvPageColour colour) {
  dc.SetBrush(colour.transparent ? *wxTRANSPARENT_BRUSH : wxBrush(wxColour(colour.r, colour.g, colour.b), wxBRUSHSTYLE_SOLID));
}

void kvPageDC::Rectangle(int left, int top, int width, int height) { dc.DrawRectangle(left, top, width, height); }

// Copies the pairs into wxPoints, as DrawPolygon needs. Under the odd-even rule, areas enclosed
// twice stay unfilled.
void kvPageDC::Polygon(const int (*points)[2], int count) {
  std::vector<wxPoint> corners;
  for (int i = 0; i < count; i++) corners.emplace_back(points[i][0], points[i][1]);
  dc.SetLogicalFunction(wxCOPY);
  dc.DrawPolygon((int)corners.size(), corners.data(), 0, 0, wxODDEVEN_RULE);
}
