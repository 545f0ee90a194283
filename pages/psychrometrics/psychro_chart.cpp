// The psychrometric chart: frame, property scales and curve families, the
// dew-point scale and the monthly climate lines, drawn through kvChartPainter.
#include "pages/psychrometrics/psychro_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "geometry/matrix.h"
#include "model/document.h"
#include "model/interface_text.h"
#include "pages/charts/chart_text.h"

namespace {

const unsigned char kGrey = 192;
// How far the humidity scale's ticks reach right of the plot.
const int kHumidityTick = 5;

// Truncates a pixel coordinate toward zero; refuses values that are not
// finite or far outside any drawing, so no undefined conversion happens.
bool toPixel(double v, int* out) {
  if (!std::isfinite(v) || std::fabs(v) > 1e7) return false;
  *out = static_cast<int>(v);
  return true;
}

bool pointOf(const kvPsychroFrame& f, double t, double w, kvPixel* p) {
  return toPixel(f.x(t), &p->x) && toPixel(f.y(w), &p->y);
}

// Month i's climate line: from its maximum temperature at its minimum
// humidity to its minimum temperature at its maximum humidity.
bool monthLine(const kvPsychroFrame& f, double pressure, const double (*meteo)[12], int i, kvPixel* a, kvPixel* b) {
  const double tmin = meteo[0][i], tmax = meteo[1][i], rhmin = meteo[2][i], rhmax = meteo[3][i];
  return pointOf(f, tmax, kvHumidityAtRH(rhmin, tmax, pressure), a) &&
         pointOf(f, tmin, kvHumidityAtRH(rhmax, tmin, pressure), b);
}

std::wstring formatReal(const wchar_t* pattern, double value) {
  wchar_t buffer[64];
  std::swprintf(buffer, 64, pattern, value);
  return buffer;
}

std::wstring formatInt(const wchar_t* pattern, int value) {
  wchar_t buffer[64];
  std::swprintf(buffer, 64, pattern, value);
  return buffer;
}

// One family of curves over the working table's whole degrees -10..55, from
// curve first to curve last (either way): humidity(c, t) gives curve c's
// humidity at t; label(c, p1, p2, xr, yt) draws the curve's label at the
// first segment where it qualifies and says so. Earlier curves' labels take
// their places first.
template <class Humidity, class Label>
void drawFamily(kvChartPainter& painter, const kvPsychroFrame& f, int first, int last, Humidity humidity,
                Label label) {
  const int xr = static_cast<int>(f.x(55)), yt = static_cast<int>(f.y(50));
  const int direction = first <= last ? 1 : -1;
  for (int c = first; c != last + direction; c += direction) {
    bool labelled = false;
    kvPixel p1;
    bool has1 = pointOf(f, -10, humidity(c, -10.0), &p1);
    for (int k = 1; k <= 65; ++k) {
      const double t = k - 10;
      kvPixel p2;
      const bool has2 = pointOf(f, t, humidity(c, t), &p2);
      if (has1 && has2) {
        painter.Line(p1.x, p1.y, p2.x, p2.y);
        if (!labelled) labelled = label(c, p1, p2, xr, yt);
      }
      p1 = p2;
      has1 = has2;
    }
  }
}

// The label rule of the enthalpy, specific-volume and wet-bulb lines: the
// label follows the segment's direction and stands where the line enters
// through the left edge (offset left) or through the top edge (offset top,
// from the crossing of the segment with the top edge when crossing is true).
// A label that would cover another text, or leave the plot, is left out and
// the line keeps looking for a place further on.
struct SlopedLabel {
  kvChartTextPlacer& placer;
  kvChartRect plot;
  int leftDx, leftDy, topDx, topDy;
  bool crossing;
  bool operator()(const std::wstring& text, kvPixel p1, kvPixel p2, int yt) const {
    const double angle = -std::atan2(p2.y - p1.y, p2.x - p1.x) * 180 / 3.14159265358979323846;
    if (p1.x == plot.left && p1.y >= yt) {
      return placer.DrawIfFree(text, p1.x + leftDx, p1.y + leftDy, angle, plot);
    }
    if (p1.y <= yt && p2.y >= yt) {
      int x = p2.x;
      if (crossing) {
        if (p2.y == p1.y) return false;
        if (!toPixel(p1.x + double(yt - p1.y) * (p2.x - p1.x) / (p2.y - p1.y), &x)) return false;
      }
      return placer.DrawIfFree(text, x + topDx, yt + topDy, angle, plot);
    }
    return false;
  }
};



// The outlines of the comfort zone (solid, first) and of the strategy zones
// (dashed), each a run of connected points; segments whose construction had
// no crossing are left out.
struct ZoneOutline {
  bool dashed = false;
  std::vector<kvPixel> points;
};
std::vector<ZoneOutline> zoneOutlines(const kvBioclimaticZones& z) {
  std::vector<ZoneOutline> o = {{false, {z.tl, z.tr, z.br, z.bl, z.tl}}, {true, {z.bl, kvPixel{z.hl.x, z.bl.y}, z.hl}}};
  if (z.hasS12) o.push_back({true, {z.tl, z.s12, z.hl}});
  if (z.hasR14) o.push_back({true, {z.tl, z.r14, z.m14}});
  o.push_back({true, {z.m14, z.m4, z.br}});
  o.push_back({true, {z.m14, z.v14, z.v4, z.m4}});
  o.push_back({true, {z.tl, z.a90l, z.a90r, z.a12, z.a4}});
  if (z.hasEX) o.push_back({true, {z.tr, z.ex, z.e0}});
  if (z.hasEB) o.push_back({true, {z.bl, z.eb}});
  o.push_back({true, {z.v14, kvPixel{z.i0.x, z.v14.y}, z.i0}});
  return o;
}

// The zone marks: "[*]" for the comfort zone and "[1]" to "[9]", each at its
// zone's point or, where that is taken (outside the plot, on a zone's
// outline, a month's line or another text), at the nearest clear place
// around it, spiralling out, else the nearest clear place in the plot. A
// mark is left out only where the plot has no clear place. "[8]" stands
// halfway between V4 and right, the plot's right edge (the drawing's edge
// lies beyond the side column, outside the plot).
struct ZoneMark {
  std::wstring text;
  int x = 0, y = 0;
  bool placed = false;
};
std::vector<ZoneMark> placeZoneMarks(kvChartTextPlacer& placer, const kvBioclimaticZones& z, int right,
                                     const kvChartRect& plot) {
  const int at[10][2] = {{(z.tl.x + z.br.x) / 2, (z.tl.y + z.br.y) / 2},
                         {(z.bl.x + z.hl.x) / 2, (z.tl.y + z.bl.y) / 2},
                         {(z.bl.x + z.m4.x) / 2, (z.m14.y + z.m4.y) / 2},
                         {(z.m14.x + z.m4.x + z.v14.x + z.v4.x) / 4, (z.v14.y + z.v4.y) / 2},
                         {(z.e0.x + z.eb.x) / 2, (z.eb.y + z.bl.y) / 2},
                         {(z.e0.x + z.i0.x) / 2, (z.bl.y + z.e0.y) / 2},
                         {(z.a90l.x + z.a4.x) / 2, (z.a90l.y + z.a90r.y) / 2},
                         {z.hl.x / 2, (z.bl.y + z.eb.y) / 2},
                         {(z.v4.x + right) / 2, (z.bl.y + z.e0.y) / 2},
                         {z.i0.x, z.a90r.y}};
  for (const ZoneOutline& o : zoneOutlines(z))
    for (size_t i = 1; i < o.points.size(); i++)
      placer.Obstacles().AddLine(o.points[i - 1].x, o.points[i - 1].y, o.points[i].x, o.points[i].y, 3);
  const kvChartRect inside{plot.left + 2, plot.top + 2, plot.width - 4, plot.height - 4};
  std::vector<ZoneMark> marks(10);
  for (int n = 0; n < 10; ++n) {
    ZoneMark& m = marks[n];
    m.text = n ? formatInt(L"[%d]", n) : std::wstring(L"[*]");
    const kvTextBox size = placer.Measure(m.text, 0, 0, 0);
    const kvLabelSpot own{at[n][0], at[n][1], 0};
    std::vector<kvLabelSpot> around;
    const int reach = 4 * (size.right + size.bottom);
    for (int dy = -reach; dy <= reach; dy += 2)
      for (int dx = -reach; dx <= reach; dx += 2) around.push_back({at[n][0] + dx, at[n][1] + dy, 0});
    kvLabelSpot spot;
    if (placer.PlaceNearest(m.text, own, around, inside, 2, 1, &spot)) m.x = spot.x, m.y = spot.y, m.placed = true;
  }
  return marks;
}

// The comfort zone and the strategy zones' outlines with their marks; drawn
// while the chart is clipped to its frame.
void drawZoneOutlines(kvChartPainter& painter, const kvBioclimaticZones& z, const std::vector<ZoneMark>& marks) {
  painter.SetTextColour(0, 0, 0);
  for (const ZoneOutline& o : zoneOutlines(z)) {
    painter.SetPen(0, 0, 0, 3, o.dashed);
    for (size_t i = 1; i < o.points.size(); i++)
      painter.Line(o.points[i - 1].x, o.points[i - 1].y, o.points[i].x, o.points[i].y);
  }
  for (const ZoneMark& m : marks)
    if (m.placed) painter.Text(m.text, m.x, m.y, 0);
}

// One row of the side column: a heading, an indented line, a zone's mark and
// name, or a row of month samples.
struct ColumnRow {
  enum Kind { heading, item, zone, months, gap } kind = gap;
  bool continued = false;  // a wrapped text's second or later line
  std::wstring text, mark;
  int firstMonth = 0, monthCount = 0;
};

// The side column right of the chart, in reading order: the Mahoney
// recommendations under their group headings, the zones' legend and the
// months' legend; long texts wrapped at blanks to the column's width.
struct SideColumn {
  int left = 0, right = 0;  // the column's pixels; empty when right <= left
  std::vector<ColumnRow> rows;
};

SideColumn layOutColumn(kvChartPainter& painter, const kvPsychroChartInput& in, int width) {
  SideColumn c;
  auto textWidth = [&](const std::wstring& s) {
    int w = 0, h = 0;
    painter.TextSize(s, &w, &h);
    return w;
  };
  const int indent = 20, markWidth = textWidth(L"[*]") + 8;
  auto wrapped = [&](ColumnRow::Kind kind, const std::wstring& text, int room, const std::wstring& mark = L"") {
    bool first = true;
    for (const std::wstring& line : kvWrapChartText(painter, text, room)) {
      ColumnRow r;
      r.kind = kind;
      r.text = line;
      r.continued = !first;
      if (first) r.mark = mark;
      first = false;
      c.rows.push_back(r);
    }
  };
  if (in.meteo) {
    const kvMahoneyResult r = kvComputeMahoney(*reinterpret_cast<const kvClimateTable*>(in.meteo));
    int lastHeading = 0;
    for (int n = 1; r.valid && n <= 17; ++n) {
      if (!r.recommend[n - 1]) continue;
      const int heading = kvMahoneyHeading(n);
      if (heading != lastHeading) {
        wrapped(ColumnRow::heading, L"[" + std::wstring(vlGetText(heading)) + L"]", width);
        lastHeading = heading;
      }
      wrapped(ColumnRow::item, vlGetText(878 + n - 1), width - indent);
    }
    if (!c.rows.empty()) c.rows.push_back(ColumnRow{});
  }
  for (int m = 0; m <= 9; ++m)
    wrapped(ColumnRow::zone, vlGetText(858 + m), width - markWidth, m ? formatInt(L"[%d]", m) : L"[*]");
  c.rows.push_back(ColumnRow{});
  // The months side by side, as many to a row as the width holds.
  int widest = 0;
  for (int i = 0; i < 12; ++i) widest = std::max(widest, textWidth(vlGetText(453 + i)));
  const int perRow = std::max(1, (width + 8) / (widest + 20 + 8));
  for (int i = 0; i < 12; i += perRow) {
    ColumnRow r;
    r.kind = ColumnRow::months;
    r.firstMonth = i;
    r.monthCount = std::min(perRow, 12 - i);
    c.rows.push_back(r);
  }
  return c;
}

// The column's natural width: its widest text unwrapped, within [min, max].
int columnWidth(kvChartPainter& painter, const kvPsychroChartInput& in, int least, int most) {
  const SideColumn wide = layOutColumn(painter, in, 1 << 20);
  int markWidth = 0, h = 0;
  painter.TextSize(L"[*]", &markWidth, &h);
  markWidth += 8;
  int widest = least;
  for (const ColumnRow& r : wide.rows) {
    int w = 0, h = 0;
    painter.TextSize(r.text, &w, &h);
    const int extra = r.kind == ColumnRow::item ? 20 : r.kind == ColumnRow::zone ? markWidth : 0;
    widest = std::max(widest, w + extra);
  }
  return std::min(widest, most);
}

// Draws the column from y = top down to bottom, one line of step pixels per
// row; left-aligned, or in Arabic right-aligned against the column's right
// edge. Rows past the bottom are left out and the last row shown says so
// with an ellipsis.
void drawColumn(kvChartTextPlacer& placer, kvChartPainter& painter, const SideColumn& c, int top, int bottom,
                int step, bool arabic, const unsigned char (*monthColour)[3]) {
  painter.SetTextColour(0, 0, 0);
  const int rowsRoom = std::max(0, (bottom - top) / step);
  int shown = static_cast<int>(c.rows.size());
  while (shown > 0 && c.rows[shown - 1].kind == ColumnRow::gap) --shown;
  const bool cut = shown > rowsRoom;
  if (cut) shown = rowsRoom > 0 ? rowsRoom - 1 : 0;
  // A text with its start (left, or right in Arabic) at offset from the
  // column's start edge.
  auto put = [&](const std::wstring& text, int offset, int y) {
    int w = 0, h = 0;
    painter.TextSize(text, &w, &h);
    placer.Draw(text, arabic ? c.right - offset - w : c.left + offset, y, 0);
  };
  for (int i = 0; i < shown; ++i) {
    const ColumnRow& r = c.rows[i];
    const int y = top + step * i;
    switch (r.kind) {
      case ColumnRow::heading: put(r.text, 0, y); break;
      case ColumnRow::item: put(r.text, 20, y); break;
      case ColumnRow::zone: {
        if (!r.mark.empty()) put(r.mark, 0, y);
        int w = 0, h = 0;
        painter.TextSize(L"[*]", &w, &h);
        put(r.text, w + 8, y);
        break;
      }
      case ColumnRow::months: {
        int widest = 0;
        for (int m = 0; m < 12; ++m) {
          int w = 0, h = 0;
          painter.TextSize(vlGetText(453 + m), &w, &h);
          widest = std::max(widest, w);
        }
        for (int k = 0; k < r.monthCount; ++k) {
          const int m = r.firstMonth + k, offset = k * (widest + 20 + 8);
          const unsigned char* colour = monthColour[m];
          painter.SetPen(colour[0], colour[1], colour[2], 3, false);
          const int x0 = arabic ? c.right - offset : c.left + offset, dx = arabic ? -10 : 10;
          painter.Line(x0, y + 2, x0 + dx, y + 12);
          put(vlGetText(453 + m), offset + 20, y);
        }
        break;
      }
      case ColumnRow::gap: break;
    }
  }
  if (cut && rowsRoom > 0) put(L"\u2026", 0, top + step * shown);
}

// The rows from first on, skipping the gaps that would open a column.
int skipGaps(const std::vector<ColumnRow>& rows, int first) {
  while (first < static_cast<int>(rows.size()) && rows[first].kind == ColumnRow::gap) ++first;
  return first;
}

// A run of rows [first, last) set in one column.
struct RowRun {
  int first = 0, last = 0;
};

bool isLegend(const ColumnRow& r) { return r.kind == ColumnRow::zone || r.kind == ColumnRow::months; }

// Where a column of rows from at that could hold them up to last ends: a
// wrapped text stays whole in one column and a heading goes with the text
// under it (unless that leaves the column empty); a legend (the zones', the
// months') is never broken, so that it reads from its first entry down in one
// place: it starts the next column, and a legend longer than the column
// leaves it empty (the caller then tries longer columns).
int columnEnd(const std::vector<ColumnRow>& rows, int at, int last) {
  const int n = static_cast<int>(rows.size());
  last = std::min(last, n);
  while (last < n && last - 1 > at && rows[last].continued) --last;
  if (last < n && last - 1 > at && rows[last - 1].kind == ColumnRow::heading) --last;
  if (last < n && last > at && isLegend(rows[last]) && rows[last].kind == rows[last - 1].kind) {
    int start = last;
    while (start > at && rows[start - 1].kind == rows[last].kind) --start;
    last = start;
  }
  return last;
}

// The rows from first on in at most count columns of per rows each, each
// column starting with no gap and ending where columnEnd says; says whether
// every row found a place.
bool splitRows(const std::vector<ColumnRow>& rows, int first, int count, int per, std::vector<RowRun>* runs) {
  const int n = static_cast<int>(rows.size());
  runs->clear();
  int at = skipGaps(rows, first);
  for (int k = 0; k < count && at < n && per > 0; ++k) {
    const int last = columnEnd(rows, at, at + per);
    runs->push_back({at, last});
    at = skipGaps(rows, last);
  }
  return at >= n;
}

// The fewest rows to a column that set every row from first on in count
// columns.
int rowsPerColumn(const std::vector<ColumnRow>& rows, int first, int count) {
  const int n = static_cast<int>(rows.size());
  std::vector<RowRun> runs;
  int per = std::max(1, (n - first + count - 1) / std::max(1, count));
  while (per < n && !splitRows(rows, first, count, per, &runs)) ++per;
  return per;
}

// The rows from first on in count columns from top down, in a drawing whose
// rows end at bottom: every row when they fit, each column taking the same
// share; otherwise the first columns full and the last with the rest, so that
// it is the one that says with an ellipsis what is left out.
std::vector<RowRun> flowRows(const std::vector<ColumnRow>& rows, int first, int count, int top, int bottom,
                             int step) {
  std::vector<RowRun> runs;
  const int per = rowsPerColumn(rows, first, count);
  if (top + per * step <= bottom && splitRows(rows, first, count, per, &runs)) return runs;
  runs.clear();
  const int n = static_cast<int>(rows.size()), room = std::max(0, (bottom - top) / step);
  for (int k = 0, at = first; k < count; ++k) {
    at = skipGaps(rows, at);
    if (at >= n) break;
    const int last = k + 1 < count ? std::min(at + room, n) : n;
    runs.push_back({at, last});
    at = last;
  }
  return runs;
}

// The chart's layout at a width, for a page of a given height: the plot's
// edges, the side column and the rows set below the plot. The plot gives up
// height to the rows where they need it, down to a floor; the rows that still
// find no room go under the page, in a drawing taller than the page (a page
// that scrolls).
struct ChartLayout {
  int lh = 0, step = 0;
  int XL = 0, XR = 0, YT = 0, YB = 0;
  int rightScale = 0;
  int gutter = 12, belowLeft = 0, belowRight = 0;
  // The side column (column > 0): its first sideRows rows run from YT down;
  // the others continue under the plot from flowTop, in flowColumns columns
  // of the same width across the drawing.
  int column = 0, columnLeft = 0;
  int sideRows = 0;
  // Without a side column, every row goes under the plot from flowTop, in
  // flowColumns columns of flowWidth.
  int flowTop = 0, flowColumns = 0, flowWidth = 0;
  SideColumn rows;
  // The page the chart is laid out for: the page's own size, or larger
  // where the page cannot hold the plot at its readable size (the page
  // then scrolls).
  int width = 0, height = 0;
  // The plot's readable height.
  int floor = 0;
  // The drawing's height that holds every row.
  int neededHeight = 0;
};

ChartLayout layOutChartAt(kvChartPainter& painter, const kvPsychroChartInput& in, int W, int H) {
  ChartLayout L;
  auto textWidth = [&](const std::wstring& s) {
    int w = 0, h = 0;
    painter.TextSize(s, &w, &h);
    return w;
  };
  // Every distance between texts follows the font's own measure.
  L.lh = kvChartLineHeight(painter), L.step = L.lh + 4;
  const int lh = L.lh, step = L.step;
  // The dew-point scale and its title left of the plot, the temperatures and
  // their title below it, the humidities and their title right of it, then
  // the side column; the plot takes what is left.
  const int dewWidth = textWidth(L"-10"), humidityWidth = textWidth(L"45");
  L.XL = 6 + lh + 4 + dewWidth + 2;
  // Right of the plot: the humidity ticks, the labels 2 pixels past them
  // (a tick running into a "1" reads as "]"), then the title.
  L.rightScale = kHumidityTick + 2 + humidityWidth + 4 + lh;
  L.YT = 10 + lh + 8;
  const int underPlot = lh + 2 + lh + 4;  // the temperatures and their title
  const int fullYB = H - underPlot;
  // The plot keeps a readable size first, whatever the page: 360 pixels
  // across and 240 high, more with a large font (45 figures across, 12 lines
  // high), so that its scale figures stand apart and its zone marks find
  // room; a page too small for it is laid out as one that holds it, and
  // scrolls. The column takes at most two fifths of the width and never the
  // plot's readable width. A drawing too narrow for a column of 20
  // characters beside such a plot gives the plot the whole width and sets
  // the column's rows below it instead; the rows that find no room go under
  // the page, which scrolls too.
  const int digit = textWidth(L"0");
  const int readableWidth = std::max(360, 45 * digit), readableHeight = std::max(240, 12 * step);
  W = std::max(W, L.XL + readableWidth + L.rightScale + 4);
  L.width = W, L.height = H;
  const int besidePlot = W - 10 - 12 - L.rightScale - L.XL - readableWidth;
  L.column = columnWidth(painter, in, 0, std::max(0, std::min(W * 2 / 5 - 20, besidePlot)));
  if (L.column < 20 * digit) L.column = 0;
  L.columnLeft = L.column ? W - 10 - L.column : W;
  L.XR = L.columnLeft - (L.column ? 12 : 4) - L.rightScale;
  // Rows under the plot keep between the two upright scale titles, which
  // may reach further down than a short plot.
  L.belowLeft = 6 + lh + 4, L.belowRight = W - 4 - lh - 4;
  const int belowSpan = L.belowRight - L.belowLeft;
  if (fullYB <= L.YT) {
    L.YB = fullYB;
    L.floor = readableHeight;
    L.neededHeight = H;
    return L;
  }
  const int n = [&] {
    L.flowWidth = L.column;
    if (!L.column) {
      // As many columns of 30 characters or more as the width holds, at
      // most three, in reading order (right to left in Arabic).
      L.flowColumns = std::clamp((belowSpan + L.gutter) / (30 * digit + L.gutter), 1, 3);
      L.flowWidth = (belowSpan - (L.flowColumns - 1) * L.gutter) / L.flowColumns;
    } else {
      L.flowColumns = std::max(1, (belowSpan + L.gutter) / (L.column + L.gutter));
    }
    L.rows = layOutColumn(painter, in, std::max(1, L.flowWidth));
    return static_cast<int>(L.rows.rows.size());
  }();
  // Below the plot, a gap, then the rows, to 4 pixels above the bottom.
  auto flowTopFor = [&](int yb) { return yb + underPlot + 6; };
  // The floor of the plot's height: six lines, and in a side layout the
  // upright titles' length (the rows under the plot pass under them).
  int floor = std::max(6 * step, readableHeight);
  if (L.column)
    floor = std::max({floor, (L.XR - L.XL) / 2, textWidth(std::wstring(vlGetText(602)) + vlGetText(574)),
                      textWidth(std::wstring(vlGetText(652)) + vlGetText(573))});
  L.floor = floor;
  if (L.column) {
    // The side column alone while it holds every row; otherwise the plot
    // gives up a line at a time until the rest fits under it. When even the
    // plot's floor leaves too little room, the plot keeps its whole height
    // and the rest goes under the page (a page shorter than the floor is
    // laid out taller, below).
    auto sideRowsFor = [&](int top) { return columnEnd(L.rows.rows, 0, std::max(0, (top - 4 - L.YT) / step)); };
    L.YB = fullYB;
    L.sideRows = sideRowsFor(H);
    L.flowTop = H + step / 2;
    std::vector<RowRun> runs;
    if (skipGaps(L.rows.rows, L.sideRows) < n) {
      for (int yb = fullYB - step;; yb -= step) {
        if (yb - L.YT < floor) yb = L.YT + floor;
        const int top = flowTopFor(yb), side = sideRowsFor(top);
        const bool fits = splitRows(L.rows.rows, side, L.flowColumns, std::max(0, (H - 4 - top) / step), &runs);
        if (fits) {
          L.YB = yb, L.sideRows = side, L.flowTop = top;
          break;
        }
        if (yb == L.YT + floor) break;
      }
    }
    const bool rest = skipGaps(L.rows.rows, L.sideRows) < n;
    L.neededHeight = rest ? L.flowTop + rowsPerColumn(L.rows.rows, L.sideRows, L.flowColumns) * step + 4 : H;
  } else {
    // The fewest rows under the plot that hold them all, where the plot
    // keeps its floor; otherwise as many as leave the plot its floor, and at
    // least the first heading and the whole text under it (so that the page
    // shows where the list begins), the rest going under the page.
    const int per = rowsPerColumn(L.rows.rows, 0, L.flowColumns);
    auto plotHeight = [&](int rows) { return H - 4 - rows * step - (underPlot + 6) - L.YT; };
    int firstText = skipGaps(L.rows.rows, 0);
    if (firstText < n && L.rows.rows[firstText].kind == ColumnRow::heading) ++firstText;
    if (firstText < n) ++firstText;
    while (firstText < n && L.rows.rows[firstText].continued) ++firstText;
    // A drawing cut at the page's height says with an ellipsis on a line of
    // its own that more rows follow.
    if (skipGaps(L.rows.rows, firstText) < n) ++firstText;
    int rows = per;
    if (plotHeight(rows) < floor)
      rows = std::min(per, std::max(firstText, (plotHeight(0) - floor) / step));
    L.flowTop = H - 4 - rows * step;
    L.YB = L.flowTop - 6 - underPlot;
    L.neededHeight = L.flowTop + per * step + 4;
  }
  L.neededHeight = std::max(H, L.neededHeight);
  return L;
}

// The layout for a page W x H, laid out taller where the page's height
// leaves the plot less than its readable height.
ChartLayout layOutChart(kvChartPainter& painter, const kvPsychroChartInput& in, int W, int H) {
  ChartLayout L = layOutChartAt(painter, in, W, H);
  for (int k = 0; k < 4 && L.YB - L.YT < L.floor; ++k)
    L = layOutChartAt(painter, in, W, L.height + L.floor - (L.YB - L.YT));
  return L;
}

}  // namespace

kvPsychroDrawingSize kvPsychroChartSize(kvChartPainter& painter, const kvPsychroChartInput& in) {
  const ChartLayout L = layOutChart(painter, in, in.width, in.height);
  return {L.width, std::max(L.height, L.neededHeight), L.height};
}

kvPsychroFrame kvDrawPsychroChart(kvChartPainter& painter, const kvPsychroChartInput& in) {
  const double pressure = kvStationPressure(in.altitude);
  const bool havePressure = std::isfinite(pressure) && pressure > 0;
  const bool arabic = in.language == 1;
  // The page's size lays the chart out (a page too small for the readable
  // plot as a larger one); a taller drawing sets below it the rows the page
  // has no room for.
  int tw = 0, th = 0;
  auto textWidth = [&](const std::wstring& s) {
    int w = 0, h = 0;
    painter.TextSize(s, &w, &h);
    return w;
  };
  const ChartLayout layout =
      layOutChart(painter, in, in.width, in.pageHeight > 0 ? std::min(in.pageHeight, in.height) : in.height);
  const int W = layout.width, H = layout.height, drawingHeight = std::max(in.height, H);
  const int lh = layout.lh, step = layout.step;
  kvChartTextPlacer placer(painter);
  const kvChartRect page{0, 0, W, drawingHeight};

  // Title: "Bioclimatic recommendations [name]"; a document never saved has
  // no name, and its title no empty brackets.
  std::wstring title = vlGetText(616);
  if (!in.documentName.empty()) title += L" [" + in.documentName + L"]";
  if (arabic) title += L"\u06D4";
  painter.SetPen(0, 0, 0, 1, false);
  painter.SetTextColour(0, 0, 0);
  painter.TextSize(title, &tw, &th);
  placer.Draw(title, W / 2 - tw / 2, 10, 0);

  const std::wstring bottomTitle = std::wstring(vlGetText(608)) + vlGetText(573);
  const std::wstring rightTitle = std::wstring(vlGetText(602)) + vlGetText(574);
  const std::wstring leftTitle = std::wstring(vlGetText(652)) + vlGetText(573);
  const int XL = layout.XL, XR = layout.XR, YT = layout.YT, YB = layout.YB, rightScale = layout.rightScale;
  const kvPsychroFrame f = kvMakePsychroFrameIn(W, H, XL, YT, XR, YB);
  painter.SetPen(0, 0, 0, 2, false);
  painter.Line(XL, YB, XR, YB);
  painter.Line(XR, YB, XR, YT);
  painter.Line(XL, YB, XL, YT);
  painter.Line(XL, YT, XR, YT);
  if (!f.plottable) return f;
  const kvChartRect plot{XL, YT, XR - XL, YB - YT};

  // The pixel mapping as the psychrometric pair of the document's view
  // transforms: translated by (10 + left / sx, -bottom / sy), scaled by
  // (sx, sy), then flipped; the page's read-out uses the inverse.
  if (vlVelor) {
    Matrix translate, scale, flip, m, inverse;
    kwTranslationMatrix(&translate, 10 + XL / f.sx, -YB / f.sy, 0);
    kwScaleMatrix(&scale, f.sx, f.sy, 1);
    kwScaleMatrix(&flip, 1, -1, 1);
    kwMultiplyMatrices(&m, &translate, &scale);
    kwMultiplyMatrices(&m, &m, &flip);
    if (kwInvertMatrix(&inverse, &m)) {
      vlVelor->viewTransforms[vlPsychrometricTransform][0] = m;
      vlVelor->viewTransforms[vlPsychrometricTransform][1] = inverse;
    }
  }

  // Axis titles: below the temperature labels, ending under the plot's
  // right edge; the humidity title right of its labels and the dew-point
  // title left of its labels, both reading downwards.
  if (in.language >= 1 && in.language <= 4) placer.Draw(bottomTitle, XR - textWidth(bottomTitle), YB + lh + 2, 0);
  placer.Draw(rightTitle, XR + rightScale, YT, -90);
  placer.Draw(leftTitle, 6 + lh, YT, -90);

  // The side column from the plot's top, then the rows under the plot in
  // columns, down to the drawing's bottom.
  const int n = static_cast<int>(layout.rows.rows.size());
  if (layout.XR > layout.XL && n > 0) {
    const bool side = layout.column > 0;
    const int columnWidth = side ? layout.column : layout.flowWidth;
    const bool flows = layout.flowTop + step <= drawingHeight - 4;
    int first = 0;
    if (side) {
      SideColumn column = layout.rows;
      column.left = layout.columnLeft;
      column.right = layout.columnLeft + layout.column;
      // With no room under the plot the column ends in an ellipsis when cut.
      if (flows) column.rows.resize(static_cast<size_t>(layout.sideRows));
      drawColumn(placer, painter, column, YT, flows ? layout.flowTop : H - 4, step, arabic, in.monthColour);
      first = flows ? layout.sideRows : n;
    }
    const std::vector<RowRun> runs =
        flowRows(layout.rows.rows, first, layout.flowColumns, layout.flowTop, drawingHeight - 4, step);
    for (int k = 0; k < static_cast<int>(runs.size()); ++k) {
      SideColumn part;
      part.rows.assign(layout.rows.rows.begin() + runs[k].first, layout.rows.rows.begin() + runs[k].last);
      const int offset = k * (columnWidth + layout.gutter);
      part.left = arabic ? layout.belowRight - offset - columnWidth : layout.belowLeft + offset;
      part.right = part.left + columnWidth;
      drawColumn(placer, painter, part, layout.flowTop, drawingHeight - 4, step, arabic, in.monthColour);
    }
  }

  // Temperature ticks and grid; a label that would touch its neighbour is
  // left out (the grid line stays).
  for (int t = -9; t <= 54; ++t) {
    const int x = static_cast<int>(f.x(t));
    if (t % 5 != 0) {
      painter.SetPen(0, 0, 0, 1, false);
      painter.Line(x, YB, x, YB + 5);
    } else {
      painter.SetPen(kGrey, kGrey, kGrey, 1, true);
      painter.Line(x, YB, x, YT);
      const std::wstring label = formatInt(L"%d", t);
      placer.DrawIfFree(label, x - textWidth(label) / 2, YB, 0, page);
    }
  }
  // Humidity ticks and grid.
  for (int w = 1; w <= 49; ++w) {
    const int y = static_cast<int>(f.y(w));
    if (w % 5 != 0) {
      painter.SetPen(0, 0, 0, 1, false);
      painter.Line(XR, y, XR + kHumidityTick, y);
    } else {
      painter.SetPen(kGrey, kGrey, kGrey, 1, true);
      painter.Line(XL, y, XR + 2, y);
      const std::wstring label = formatInt(L"%d", w);
      placer.DrawIfFree(label, XR + kHumidityTick + 2, y - lh / 2, 0, page);
    }
  }

  // The zones come before the curves' labels, so that their marks keep
  // their places.
  kvBioclimaticZones zones;
  std::vector<ZoneMark> marks;
  if (havePressure && in.meteo) {
    zones = kvComputeBioclimaticZones(f, pressure, *reinterpret_cast<const kvClimateTable*>(in.meteo));
    if (zones.valid) {
      // The marks keep clear of the months' climate lines drawn later too.
      for (int i = 0; i < 12; ++i) {
        kvPixel a, b;
        if (monthLine(f, pressure, in.meteo, i, &a, &b)) placer.Obstacles().AddLine(a.x, a.y, b.x, b.y, 3);
      }
      marks = placeZoneMarks(placer, zones, XR, plot);
    }
  }

  painter.Clip(XL, YT, XR - XL + 1, YB - YT + 1);
  painter.SetPen(kGrey, kGrey, kGrey, 1, false);
  painter.SetTextColour(kGrey, kGrey, kGrey);
  const SlopedLabel enthalpyLabel{placer, plot, 5, 5, 5, 5, false};
  const SlopedLabel volumeLabel{placer, plot, 15, -5, 20, 0, true};
  const SlopedLabel wetBulbLabel{placer, plot, 5, 5, 5, 5, true};
  if (havePressure) {
    // Relative humidity 100 % (the saturation curve, labelled first) down to
    // 10 %, labelled where the curve leaves through the top or reaches the
    // right edge.
    drawFamily(
        painter, f, 10, 1, [&](int c, double t) { return kvHumidityAtRH(10.0 * c, t, pressure); },
        [&](int c, kvPixel p1, kvPixel p2, int xr, int yt) {
          const std::wstring label = formatInt(L"%d %%", 10 * c);
          const int lw = textWidth(label);
          if (p1.y >= yt && p2.y <= yt) return placer.DrawIfFree(label, p1.x - lw, yt, 0, plot);
          if (p2.x == xr) return placer.DrawIfFree(label, p2.x - lw, p2.y - lh / 2, 0, plot);
          return false;
        });
    if (zones.valid) drawZoneOutlines(painter, zones, marks);
    painter.SetPen(kGrey, kGrey, kGrey, 1, false);
    painter.SetTextColour(kGrey, kGrey, kGrey);
  }
  // Enthalpy 0 to 150 kJ/kg.
  drawFamily(
      painter, f, 0, 10,
      [](int c, double t) { return (15.0 * c - 1.022 * t) * 1000 / (2.006 * t + 2445); },
      [&](int c, kvPixel p1, kvPixel p2, int, int yt) {
        return enthalpyLabel(formatInt(L"%d", 15 * c) + vlGetText(579), p1, p2, yt);
      });
  if (havePressure) {
    // Specific volume 0.775 to 1.025 m3/kg.
    drawFamily(
        painter, f, 0, 10,
        [&](int c, double t) {
          const double v = 0.775 + 0.025 * c;
          return (pressure * 0.018 * v / ((t + 273.15) * 0.06237) - 0.62069) * 1000;
        },
        [&](int c, kvPixel p1, kvPixel p2, int, int yt) {
          return volumeLabel(formatReal(L"%.3f", 0.775 + 0.025 * c) + vlGetText(587), p1, p2, yt);
        });
    // Wet bulb 0 to 50 C.
    drawFamily(
        painter, f, 0, 10, [&](int c, double t) { return kvWetBulbHumidity(5.0 * c, t, pressure); },
        [&](int c, kvPixel p1, kvPixel p2, int, int yt) {
          return wetBulbLabel(formatReal(L"%.3f", 5.0 * c) + vlGetText(573), p1, p2, yt);
        });
  }
  painter.Unclip();

  // Dew-point scale left of the frame, for the dew points whose saturation
  // humidity is within the chart; where the lines crowd at low dew points
  // only the labels with room are written.
  painter.SetPen(kGrey, kGrey, kGrey, 1, false);
  painter.SetTextColour(0, 0, 0);
  if (havePressure)
    for (int td = -10; td <= 50; td += 5) {
      const double w = 620.69 / (pressure / kvSaturationPressure(td) - 1);
      int y = 0;
      if (!(w >= 0 && w <= 50) || !toPixel(f.y(w), &y)) continue;
      painter.Line(XL, y, XR, y);
      const std::wstring label = formatInt(L"%d", td);
      placer.DrawIfFree(label, XL - textWidth(label) - 2, y - lh / 2, 0, page);
    }

  // Monthly climate lines: maximum temperature with minimum humidity to
  // minimum temperature with maximum humidity (their legend is in the column).
  for (int i = 0; i < 12; ++i) {
    const unsigned char* c = in.monthColour[i];
    painter.SetPen(c[0], c[1], c[2], 3, false);
    kvPixel a, b;
    if (in.meteo && havePressure && monthLine(f, pressure, in.meteo, i, &a, &b)) painter.Line(a.x, a.y, b.x, b.y);
  }
  return f;
}
