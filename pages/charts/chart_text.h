// Chart texts that never cover one another: the box a text takes when drawn
// at an angle, a placer that remembers the boxes already drawn and leaves out
// a secondary label (a curve's name) that would cover one or leave its area,
// and the wrapping of a long text into lines of a given width.
#pragma once

#include <string>
#include <vector>

#include "pages/charts/chart_axis.h"
#include "pages/charts/chart_clearance.h"
#include "pages/charts/chart_painter.h"

class kvChartTextPlacer {
 public:
  explicit kvChartTextPlacer(kvChartPainter &painter) : painter(painter) {}
  // Measures the text's box at (x, y, angle).
  kvTextBox Measure(const std::wstring &text, int x, int y, double angle);
  // True when the box covers no text placed so far.
  bool Free(const kvTextBox &box) const;
  // How many of the texts placed so far the box covers.
  int Covered(const kvTextBox &box) const;
  // Draws the text and keeps its box.
  void Draw(const std::wstring &text, int x, int y, double angle);
  // Keeps a box that a text drawn later will take.
  void Reserve(const kvTextBox &box) { clearance.AddBox(box); }
  // The lines, circles and markers drawn on the chart that the labels placed
  // by DrawNearest keep clear of, besides the texts.
  kvClearance &Obstacles() { return clearance; }
  // Draws the text at its own place `at` or, where that is taken (it would
  // leave `area`, come within `across` pixels across or `down` pixels up or
  // down of a text, or meet an obstacle), at the nearest clear one of
  // `spots` (the places along its line), else at the nearest clear place
  // anywhere in `area`; says whether it did (false: no clear place in the
  // area at all, nothing drawn).
  bool DrawNearest(const std::wstring &text, const kvLabelSpot &at, std::vector<kvLabelSpot> spots,
                   const kvChartRect &area, int across = 3, int down = 1, kvTextBox *drawn = nullptr);
  // The same place found and kept for the text, which the caller draws
  // there later (at `spot`); false, nothing kept, where there is none.
  bool PlaceNearest(const std::wstring &text, const kvLabelSpot &at, std::vector<kvLabelSpot> spots,
                    const kvChartRect &area, int across, int down, kvLabelSpot *spot);
  // Draws the text only when its box lies within area and comes no nearer
  // than 3 pixels across (1 down) to a text placed so far; says whether it did.
  bool DrawIfFree(const std::wstring &text, int x, int y, double angle, const kvChartRect &area);

 private:
  kvChartPainter &painter;
  kvClearance clearance;
};

// The text cut at blanks into lines no wider than width; a word wider than
// width stands on a line of its own.
std::vector<std::wstring> kvWrapChartText(kvChartPainter &painter, const std::wstring &text, int width);

// The height of a line of chart text (the font's measure of a tall and a
// deep letter).
int kvChartLineHeight(kvChartPainter &painter);

// The title of a scale that stands right of the plot: written across and
// ending at the drawing's right edge, just above the plot's top edge, when it
// covers nothing there; otherwise turned to read downwards along the right
// edge from the plot's top (the scale's labels, placed later, give way).
void kvDrawRightScaleTitle(kvChartTextPlacer &placer, kvChartPainter &painter, const std::wstring &title, int width,
                           int plotTop);

// The title of the scale under the plot: its right end 25 pixels (35 in
// French and Spanish, languages 3 and 4) past the plot's right edge, moved
// left as far as needed to stay on the drawing, its top half a line below
// the plot's bottom edge; languages other than 1 to 4 have none.
void kvDrawBottomScaleTitle(kvChartTextPlacer &placer, kvChartPainter &painter, const std::wstring &title,
                            int plotRight, int plotBottom, int width, int language);
