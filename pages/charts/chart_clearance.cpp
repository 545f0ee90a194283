// Where a chart's label can stand (see chart_clearance.h).
#include "pages/charts/chart_clearance.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Turns labels into upright pixel boxes, tests those boxes against what a chart keeps clear, and
// searches candidate places for one that passes. Lines, circles and markers are stored already
// widened by pen and margin, so the tests compare plain geometry. Clear asks the texts first, with
// the gaps, then the markers and lines with the bare box. The nearest place is found by sorting
// the candidates by distance and taking the first that passes, so the order of the list decides
// the result. Markers are also indexed by cells, which the first query after a new marker
// rebuilds.
kvTextBox kvTextBoxAt(int x, int y, int width, int height, double angle) {
  // Screen y runs down, so a counter-clockwise turn by a maps the offset
  // (dx, dy) to (dx cos a + dy sin a, -dx sin a + dy cos a).
  const double a = angle * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  const double corners[4][2] = {{0, 0}, {double(width), 0}, {0, double(height)}, {double(width), double(height)}};
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto &p : corners) {
    const double px = p[0] * c + p[1] * s, py = -p[0] * s + p[1] * c;
    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
  }
  // The slack of 1e-9 absorbs rounding noise: at 90 degrees cos a is about 6e-17 instead of 0, and
  // a bare ceil would push an edge out by a pixel. A 40 x 10 text turned by 90 degrees gives
  // offsets from (0, -40) to (10, 0).
  return {x + kvChartTruncate(std::floor(x0 + 1e-9)), y + kvChartTruncate(std::floor(y0 + 1e-9)),
          x + kvChartTruncate(std::ceil(x1 - 1e-9)), y + kvChartTruncate(std::ceil(y1 - 1e-9))};
}

void kvClearance::AddLine(double x1, double y1, double x2, double y2, double width) {
  // A pixel past the pen's half width: the line's ends are truncated to
  // whole pixels where it is drawn.
  segments.push_back({x1, y1, x2, y2, width / 2 + 1});
}

void kvClearance::AddCircle(double cx, double cy, double r, double width) {
  // Radius 50 with a pen of 1 keeps the band from 48.5 to 51.5. For a tiny circle the inner radius
  // falls below 0, and a box around its centre then still counts as meeting it.
  rings.push_back({cx, cy, r - width / 2 - 1, r + width / 2 + 1});
}

void kvClearance::AddDisc(int cx, int cy, int r) {
  areas.push_back({cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2});
  cellsStale = true;
}

bool kvClearance::AreasMeet(const kvTextBox &box) const {
  if (areas.empty()) return false;
  // Rounds toward minus infinity, so -1 falls in cell -1 and -33 in cell -2; plain division would
  // put -1 in cell 0 with the pixels 0 to 31.
  auto floorDiv = [](int a) { return a >= 0 ? a / kCell : -((-a + kCell - 1) / kCell); };
  if (cellsStale) {
    int x0 = areas[0].left, y0 = areas[0].top, x1 = areas[0].right, y1 = areas[0].bottom;
    for (const kvTextBox &a : areas)
      x0 = std::min(x0, a.left), y0 = std::min(y0, a.top), x1 = std::max(x1, a.right), y1 = std::max(y1, a.bottom);
    cellLeft = floorDiv(x0), cellTop = floorDiv(y0);
    // The cap bounds the table's memory when markers lie very far apart; 4096 cells of 32 pixels
    // span 131072 pixels.
    columns = std::min(floorDiv(x1) - cellLeft + 1, 4096), rows = std::min(floorDiv(y1) - cellTop + 1, 4096);
    cells.assign(size_t(columns) * size_t(rows), {});
    // An area is listed in each cell it touches, so a box sharing just one of them still finds it.
    for (size_t i = 0; i < areas.size(); i++) {
      const kvTextBox &a = areas[i];
      for (int r = std::max(floorDiv(a.top) - cellTop, 0); r <= std::min(floorDiv(a.bottom) - cellTop, rows - 1); r++)
        for (int c = std::max(floorDiv(a.left) - cellLeft, 0); c <= std::min(floorDiv(a.right) - cellLeft, columns - 1);
             c++)
          cells[size_t(r) * size_t(columns) + size_t(c)].push_back(static_cast<int>(i));
    }
    cellsStale = false;
  }
  // The clamping leaves no cells to visit for a box wholly outside the table, which then meets
  // nothing.
  for (int r = std::max(floorDiv(box.top) - cellTop, 0); r <= std::min(floorDiv(box.bottom) - cellTop, rows - 1); r++)
    for (int c = std::max(floorDiv(box.left) - cellLeft, 0); c <= std::min(floorDiv(box.right) - cellLeft, columns - 1);
         c++)
      for (int i : cells[size_t(r) * size_t(columns) + size_t(c)])
        if (areas[size_t(i)].overlaps(box)) return true;
  return false;
}

namespace {

// True when the segment comes within `reach` of the box's inside (the box's
// interior, its edges shared with a neighbour not counting).
bool segmentMeets(double x1, double y1, double x2, double y2, double reach, const kvTextBox &b) {
  const double left = b.left - reach, right = b.right + reach, top = b.top - reach, bottom = b.bottom + reach;
  // Clip the segment to the grown box (Liang-Barsky).
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  // A negative p means the segment enters across that side as t grows, a positive one that it
  // leaves; q tells how far inside the side the start lies.
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      // Parallel to this side: starting on or beyond it means no contact, otherwise the side does
      // not limit t.
      if (q[i] <= 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    // Equality counts as a miss, so a segment that only touches the grown box's edge does not meet
    // it.
    if (t0 >= t1) return false;
  }
  return true;
}

bool ringMeets(double cx, double cy, double inner, double outer, const kvTextBox &b) {
  // The box misses the ring when its nearest point lies beyond the outer radius or its farthest
  // corner lies within the inner one. With the centre at (0, 0) and a band from 48.5 to 51.5, a
  // box from (0, 0) to (10, 10) has its farthest corner at 14.1 and stands free inside the circle.
  const double nx = std::clamp(cx, double(b.left), double(b.right)) - cx;
  const double ny = std::clamp(cy, double(b.top), double(b.bottom)) - cy;
  const double fx = std::max(std::fabs(b.left - cx), std::fabs(b.right - cx));
  const double fy = std::max(std::fabs(b.top - cy), std::fabs(b.bottom - cy));
  return std::hypot(nx, ny) < outer && std::hypot(fx, fy) > inner;
}

}  // namespace

bool kvClearance::Clear(const kvTextBox &box, int across, int down) const {
  // Boxes that share an edge do not overlap, so with across = 3 a text exactly 3 pixels away is
  // still accepted.
  const kvTextBox grown = box.grown(across, down);
  for (const kvTextBox &b : boxes)
    if (b.overlaps(grown)) return false;
  return !AreasMeet(box) && ClearOfLines(box);
}

bool kvClearance::ClearOfLines(const kvTextBox &box) const {
  for (const Segment &s : segments)
    if (segmentMeets(s.x1, s.y1, s.x2, s.y2, s.reach, box)) return false;
  for (const Ring &r : rings)
    if (ringMeets(r.cx, r.cy, r.inner, r.outer, box)) return false;
  return true;
}

bool kvClearance::ClearOfTexts(const kvTextBox &box) const { return TextsMet(box) == 0; }

int kvClearance::TextsMet(const kvTextBox &box) const {
  int met = 0;
  for (const kvTextBox &b : boxes) met += b.overlaps(box);
  return met;
}

int kvFirstClearPlace(const kvClearance &clearance, const std::vector<kvLabelSpot> &spots, int width, int height,
                      const kvChartRect &area, int across, int down) {
  for (size_t i = 0; i < spots.size(); i++) {
    const kvTextBox box = kvTextBoxAt(spots[i].x, spots[i].y, width, height, spots[i].angle);
    if (box.inside(area) && clearance.Clear(box, across, down)) return static_cast<int>(i);
  }
  return -1;
}

void kvSortSpotsNearest(std::vector<kvLabelSpot> &spots, const kvLabelSpot &at, int width, int height) {
  auto centre = [&](const kvLabelSpot &s, double *x, double *y) {
    const kvTextBox b = kvTextBoxAt(s.x, s.y, width, height, s.angle);
    *x = (b.left + b.right) / 2.0, *y = (b.top + b.bottom) / 2.0;
  };
  double ax = 0, ay = 0;
  centre(at, &ax, &ay);
  std::vector<std::pair<double, size_t>> order;
  for (size_t i = 0; i < spots.size(); i++) {
    double x = 0, y = 0;
    centre(spots[i], &x, &y);
    // A turned spot counts as a quarter of a pixel farther, which settles ties in favour of
    // unturned text; the stable sort keeps the given order for the rest.
    order.push_back({std::hypot(x - ax, y - ay) + (spots[i].angle != 0 ? 0.25 : 0), i});
  }
  std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<kvLabelSpot> sorted;
  for (const auto &o : order) sorted.push_back(spots[o.second]);
  spots.swap(sorted);
}

bool kvNearestClearPlace(const kvClearance &clearance, const kvLabelSpot &at, std::vector<kvLabelSpot> spots, int w,
                         int h, const kvChartRect &area, int across, int down, kvLabelSpot *place) {
  kvSortSpotsNearest(spots, at, w, h);
  // Put in front after sorting, so that the label's own place is tried before a spot at the same
  // distance.
  spots.insert(spots.begin(), at);
  int i = kvFirstClearPlace(clearance, spots, w, h, area, across, down);
  // Anywhere in the area, as `at` reads (and across); where no such place
  // is clear, turned to read upwards: a long label fits along an edge where
  // it finds no room across.
  auto anywhere = [&](std::initializer_list<double> angles) {
    std::vector<kvLabelSpot> all;
    for (double angle : angles) {
      // The box relative to its corner gives the start and end of the scan: a 40 x 10 text at 90
      // degrees has top -40, so y starts at area.top + 40. A label larger than the area yields no
      // places.
      const kvTextBox size = kvTextBoxAt(0, 0, w, h, angle);
      for (int y = area.top - size.top; y + size.bottom <= area.bottom(); y += 2)
        for (int x = area.left - size.left; x + size.right <= area.right(); x += 2) all.push_back({x, y, angle});
    }
    kvSortSpotsNearest(all, at, w, h);
    // The list and the index change together, because the place is read from the list searched
    // last.
    spots.swap(all);
    i = kvFirstClearPlace(clearance, spots, w, h, area, across, down);
  };
  if (i < 0) {
    if (at.angle == 0) anywhere({0.0});
    else anywhere({0.0, at.angle});
  }
  if (i < 0 && at.angle == 0) anywhere({90.0});
  if (i < 0) return false;
  *place = spots[size_t(i)];
  return true;
}
