// Where a chart's label can stand: what it must keep clear of (texts already
// written, lines, circles and markers drawn on the chart) and the search for
// the nearest clear place among the places a chart offers along the label's
// line. Pure geometry in pixels, so the charts (y down) and the views'
// overlays (y up) share it; a label measured in the font actually used is a
// box here, never a guessed width.
#pragma once

#include <vector>

#include "pages/charts/chart_axis.h"

// A box in pixels, edges included: [left, right] x [top, bottom].
struct kvTextBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool overlaps(const kvTextBox &other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  bool inside(const kvChartRect &area) const {
    return left >= area.left && right <= area.right() && top >= area.top && bottom <= area.bottom();
  }
  kvTextBox grown(int across, int down) const { return {left - across, top - down, right + across, bottom + down}; }
};

// The upright box around a text of width x height drawn with its top-left
// corner at (x, y), turned by angle degrees counter-clockwise about that corner.
kvTextBox kvTextBoxAt(int x, int y, int width, int height, double angle);

// A place offered to a label: its top-left corner and its angle.
struct kvLabelSpot {
  int x = 0, y = 0;
  double angle = 0;
};

class kvClearance {
 public:
  // A text written, or any area a label must not cover.
  void AddBox(const kvTextBox &box) { boxes.push_back(box); }
  // A line drawn with a pen `width` pixels wide.
  void AddLine(double x1, double y1, double x2, double y2, double width = 1);
  // A circle's outline of radius r drawn with a pen `width` pixels wide.
  void AddCircle(double cx, double cy, double r, double width = 1);
  // A marker of radius r drawn with a 2-pixel outline: the square it
  // reaches, a pixel past the outline, kept clear.
  void AddDisc(int cx, int cy, int r);
  // True when the box, grown by `across` pixels left and right and `down`
  // pixels up and down, meets nothing kept.
  bool Clear(const kvTextBox &box, int across = 0, int down = 0) const;
  // True when the box meets no line or circle (texts and markers not asked).
  bool ClearOfLines(const kvTextBox &box) const;
  // True when the box meets no kept text box (lines and markers not asked).
  bool ClearOfTexts(const kvTextBox &box) const;
  // How many kept text boxes the box meets.
  int TextsMet(const kvTextBox &box) const;

 private:
  struct Segment {
    double x1, y1, x2, y2, reach;
  };
  struct Ring {
    double cx, cy, inner, outer;  // the pixels between inner and outer radius
  };
  std::vector<kvTextBox> boxes;
  std::vector<kvTextBox> areas;  // kept clear without the texts' gaps
  // The areas by cells of kCell pixels, so that a box looks at those near it
  // only (a chart has thousands of markers); rebuilt after an area is added.
  static constexpr int kCell = 32;
  mutable std::vector<std::vector<int>> cells;
  mutable int cellLeft = 0, cellTop = 0, columns = 0, rows = 0;
  mutable bool cellsStale = true;
  bool AreasMeet(const kvTextBox &box) const;
  std::vector<Segment> segments;
  std::vector<Ring> rings;
};

// The first of `spots` where a width x height text lies within `area` and is
// clear (kvClearance::Clear with the gaps); -1 when none is.
int kvFirstClearPlace(const kvClearance &clearance, const std::vector<kvLabelSpot> &spots, int width, int height,
                     const kvChartRect &area, int across = 0, int down = 0);

// The spots ordered nearest first to `at` (the place a label is meant to
// have), measured between the centres of their boxes; at equal distance an
// unturned text before a turned one, then in the order given.
void kvSortSpotsNearest(std::vector<kvLabelSpot> &spots, const kvLabelSpot &at, int width, int height);

// Where a width x height label goes: its own place `at` when that lies in
// `area` and is clear (with the gaps), else the nearest clear one of `spots`
// (the places along its line), else the nearest clear place anywhere in
// `area`, read across or turned as `at` is, else (a label that reads across)
// the nearest clear place turned to read upwards. False when the area has
// none.
bool kvNearestClearPlace(const kvClearance &clearance, const kvLabelSpot &at, std::vector<kvLabelSpot> spots, int width,
                         int height, const kvChartRect &area, int across, int down, kvLabelSpot *place);
