// What the criteria chart draws, as data: each space as an arrow-shaped label
// box with a colour swatch and its name and area, and the triangular lattice
// of diamond cells holding the required relation of each pair of spaces as a
// disc (white unknown, grey relation, black adjacency). In window pixels with
// y upward, under the document's criteria transform; the criteria canvas
// turns it into OpenGL, tests read it without a window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pages/planning/gantt_chart.h"

struct List;

struct kvCriteriaQuad {
  double points[4][2];
  double r, g, b;
};
struct kvCriteriaDisc {
  double x, y;
  int radius;
  double r, g, b;
};
struct kvCriteriaScene {
  std::vector<kvCriteriaQuad> swatches;
  std::vector<kvGanttStroke> strokes;
  std::vector<kvCriteriaDisc> discs;
  std::vector<kvGanttLabel> labels;  // label texts; their angle holds the point size
};

// The disc colour of a relation value: 0 white, 1 grey (0.8), 2 and any other
// value black.
void kvRelationColour(int value, double *r, double *g, double *b);

// The width and height in pixels of a label text drawn at a point size.
using kvCriteriaTextMeasure = std::function<void(const std::wstring &text, int points, int *width, int *height)>;

// The smallest point size a space's label is written at: the legend's.
inline constexpr int kvCriteriaMinimumPoints = 8;

// The chart of `spaces` (Document.spaces) with labels L x W chart units
// (vlDefaultSpaceLabelLength, vlDefaultSpaceLabelWidth); `unitsPerPixel` is
// the scale memory of the canvas (model units per pixel along x, 0 before
// the first paint), which sets the label's point size, never below
// kvCriteriaMinimumPoints. A label text stands inside its box, measured with
// `measure`: one too tall for its row or too long for its box at that size
// is left out (the zoom makes room for it). Cells and discs outside the
// window are left out.
kvCriteriaScene kvBuildCriteriaScene(const kvGanttView &view, const List *spaces, double L, double W,
                                     double unitsPerPixel, const kvCriteriaTextMeasure &measure);
