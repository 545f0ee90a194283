// The cylindrical and polar sun-path diagrams through the charts' painter.
#include "pages/sunpath/sun_chart.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>
#include <utility>

#include "model/interface_text.h"
#include "pages/charts/chart_text.h"

namespace {

const unsigned char grey = 192;

std::wstring formatted(const wchar_t *pattern, double value) {
  wchar_t buffer[64];
  std::swprintf(buffer, 64, pattern, value);
  return buffer;
}

std::wstring number(int value) { return std::to_wstring(value); }

// The label of a month's path: the equinoxes and solstices by name, the
// other months as their 21st.
std::wstring monthLabel(int n) {
  switch (n) {
    case 2: return vlGetText(854);
    case 5: return vlGetText(856);
    case 8: return vlGetText(853);
    case 11: return vlGetText(857);
    default: return L"21/" + number(n + 1);
  }
}

std::wstring legendText(int n) { return L"21 " + std::wstring(vlGetText(453 + n)); }

void monthPen(kvChartPainter &painter, const kvSunChartInput &in, int n) {
  painter.SetPen(in.monthColour[n][0], in.monthColour[n][1], in.monthColour[n][2], 2, false);
}

void drawSun(kvChartPainter &painter, int x, int y) {
  painter.Disc(x, y, 5);
  const int rays[8][4] = {{5, 0, 10, 0},   {4, 4, 8, 8},     {0, 5, 0, 10},  {-4, 4, -8, 8},
                          {-5, 0, -10, 0}, {-4, -4, -8, -8}, {0, -5, 0, -10}, {4, -4, 8, -8}};
  for (const auto &r : rays) painter.Line(x + r[0], y + r[1], x + r[2], y + r[3]);
}

// A sun path's marker as drawn: a disc of radius r, outlined with a 2-pixel
// pen, centred at (x, y).
struct Marker {
  int x, y, r;
};

// True when the box comes within a pixel of the marker's outline.
bool touches(const kvTextBox &box, const Marker &m) {
  const int reach = m.r + 2;
  return m.x + reach >= box.left && m.x - reach <= box.right && m.y + reach >= box.top && m.y - reach <= box.bottom;
}

// True when the box keeps at least a pixel away from every marker's outline.
bool clearOfMarkers(const kvTextBox &box, const std::vector<Marker> &markers) {
  for (const Marker &m : markers)
    if (touches(box, m)) return false;
  return true;
}

// Which pixels the markers' outlines come within a pixel of (the reach of
// `touches`), as sums over rectangles from the top-left corner, so that a
// box is judged in four look-ups.
class MarkerReach {
 public:
  MarkerReach(const std::vector<Marker> &markers, int w, int h)
      : w(std::max(w, 0)), h(std::max(h, 0)), sums(size_t(this->w + 1) * size_t(this->h + 1), 0) {
    std::vector<int> hit(size_t(this->w) * size_t(this->h), 0);
    for (const Marker &m : markers) {
      const int reach = m.r + 2;
      for (int y = std::max(0, m.y - reach); y <= std::min(this->h - 1, m.y + reach); y++)
        for (int x = std::max(0, m.x - reach); x <= std::min(this->w - 1, m.x + reach); x++)
          hit[size_t(y) * size_t(this->w) + size_t(x)] = 1;
    }
    for (int y = 0; y < this->h; y++)
      for (int x = 0; x < this->w; x++)
        at(x + 1, y + 1) = hit[size_t(y) * size_t(this->w) + size_t(x)] + at(x, y + 1) + at(x + 1, y) - at(x, y);
  }
  // True when the box, edges included, keeps clear of every marker's reach.
  bool Clear(const kvTextBox &box) const {
    if (box.left < 0 || box.top < 0 || box.right >= w || box.bottom >= h) return false;
    const int x0 = box.left, y0 = box.top, x1 = box.right + 1, y1 = box.bottom + 1;
    return sums[index(x1, y1)] - sums[index(x0, y1)] - sums[index(x1, y0)] + sums[index(x0, y0)] == 0;
  }

 private:
  size_t index(int x, int y) const { return size_t(y) * size_t(w + 1) + size_t(x); }
  int &at(int x, int y) { return sums[index(x, y)]; }
  int w, h;
  std::vector<int> sums;
};

// The months' legend: per month a stroke in the month's colour and "21
// <month>", one row every 20 pixels from h - 300 down; the stroke from
// (50, y) to (60, y + 10) and the text at (70, y), or in Arabic mirrored at
// the right edge, the text ending at w - 70. The legend has no box of its
// own: it is written before the paths, which stay in sight over it. Each row
// is a label of its own: where its place would cover a text, leave the plot
// or cross a path's marker, it moves up or down its column, nearest first,
// or to the other side, else to the nearest clear place across the plot;
// with no clear place, to the nearest one that covers
// no text (on a crowded plot anywhere across it or in its margins), else to
// the one that covers the fewest. A row is never left out.
struct LegendRow {
  bool mirrored = false;  // the stroke right of the text
  kvTextBox box;          // the text and its stroke
};

std::vector<LegendRow> placeLegend(kvChartTextPlacer &placer, kvChartPainter &painter, const kvSunChartInput &in,
                                   const kvChartRect &plot, const std::vector<Marker> &markers) {
  const int w = in.width, h = in.height;
  const bool arabic = in.language == 1;
  const MarkerReach clear(markers, w, h);
  std::vector<LegendRow> rows;
  for (int n = 0; n < 12; n++) {
    int tw = 0, th = 0;
    painter.TextSize(legendText(n), &tw, &th);
    const int height = std::max(th, 10);
    auto rowAt = [&](bool mirrored, int y) {
      const int edge = mirrored ? w - 50 : 50;
      return LegendRow{mirrored, mirrored ? kvTextBox{edge - 20 - tw, y, edge, y + height}
                                          : kvTextBox{edge, y, edge + 20 + tw, y + height}};
    };
    const int usual = h - 300 + 20 * n;
    std::vector<int> ys;
    for (int y = plot.top + 2; y + height <= plot.bottom() - 2; y++) ys.push_back(y);
    std::stable_sort(ys.begin(), ys.end(), [&](int a, int b) { return std::abs(a - usual) < std::abs(b - usual); });
    // The nearest clear place; else the nearest that covers no text; else
    // the one that covers the fewest.
    bool found = false, hasFree = false;
    LegendRow row, free, fewest;
    int least = -1;
    for (bool mirrored : {arabic, !arabic}) {
      for (int y : ys) {
        const LegendRow r = rowAt(mirrored, y);
        if (!r.box.inside(plot)) continue;
        const int covered = placer.Covered({r.box.left - 3, r.box.top - 1, r.box.right + 3, r.box.bottom + 1});
        if (least < 0 || covered < least) least = covered, fewest = r;
        if (covered) continue;
        if (!hasFree) free = r, hasFree = true;
        if (clearOfMarkers(r.box, markers)) {
          row = r, found = true;
          break;
        }
      }
      if (found) break;
    }
    // Neither column has a clear place: the nearest clear place anywhere
    // across the plot, before one that crosses a path.
    for (size_t i = 0; !found && i < ys.size(); i++)
      for (int left = plot.left + 2; left + 20 + tw <= plot.right() - 2; left++) {
        const kvTextBox box{left, ys[i], left + 20 + tw, ys[i] + height};
        if (!clear.Clear(box) ||
            placer.Covered({box.left - 3, box.top - 1, box.right + 3, box.bottom + 1}))
          continue;
        row = LegendRow{false, box}, found = true;
        break;
      }
    // On a crowded plot, anywhere across it or in the margins around it that
    // covers no text.
    std::vector<int> anywhere;
    for (int y = 2; y + height <= h - 2; y++) anywhere.push_back(y);
    std::stable_sort(anywhere.begin(), anywhere.end(),
                     [&](int a, int b) { return std::abs(a - usual) < std::abs(b - usual); });
    for (int left = 2; !found && !hasFree && left + 20 + tw <= w - 2; left += 8)
      for (int y : anywhere) {
        const LegendRow r{false, kvTextBox{left, y, left + 20 + tw, y + height}};
        if (placer.Covered({r.box.left - 3, r.box.top - 1, r.box.right + 3, r.box.bottom + 1}) == 0) {
          free = r, hasFree = true;
          break;
        }
      }
    if (!found) row = hasFree ? free : least >= 0 ? fewest : rowAt(arabic, usual);
    placer.Reserve(row.box);
    rows.push_back(row);
  }
  return rows;
}

void drawLegend(kvChartPainter &painter, const kvSunChartInput &in, const std::vector<LegendRow> &rows) {
  for (int n = 0; n < static_cast<int>(rows.size()); n++) {
    const kvTextBox &b = rows[n].box;
    monthPen(painter, in, n);
    if (rows[n].mirrored) {
      int tw = 0, th = 0;
      painter.TextSize(legendText(n), &tw, &th);
      painter.Line(b.right, b.top, b.right - 10, b.top + 10);
      painter.Text(legendText(n), b.right - 20 - tw, b.top, 0);
    } else {
      painter.Line(b.left, b.top, b.left + 10, b.top + 10);
      painter.Text(legendText(n), b.left + 20, b.top, 0);
    }
  }
}

// A place for a text: top-left corner and angle.
struct Spot {
  int x, y;
  double angle;
};

// The places beside a path's point p, nearest the path's end first: turned
// to read upwards on the outer side (left of a rising path, right of a
// setting one), then across on the outer side, the inner side, above and below.
void spotsBeside(std::vector<Spot> &spots, PixelPoint p, int outer, int tw, int th) {
  spots.push_back({outer < 0 ? p.x - th - 6 : p.x + 6, p.y, 90});
  spots.push_back({outer < 0 ? p.x - tw - 8 : p.x + 8, p.y - th / 2, 0});
  spots.push_back({outer < 0 ? p.x + 8 : p.x - tw - 8, p.y - th / 2, 0});
  spots.push_back({p.x - tw / 2, p.y - th - 7, 0});
  spots.push_back({p.x - tw / 2, p.y + 7, 0});
}

// Draws a label at the first spot where it stays within the area, keeps
// clear of every path's markers and covers no text; a label with no such
// spot is left out.
void drawClearOfPaths(kvChartTextPlacer &placer, const std::wstring &label, const std::vector<Spot> &spots,
                      const kvChartRect &area, const std::vector<Marker> &markers) {
  if (spots.empty()) return;
  const kvTextBox measured = placer.Measure(label, 0, 0, 0);
  for (const Spot &s : spots) {
    const kvTextBox box = kvTextBoxAt(s.x, s.y, measured.right, measured.bottom, s.angle);
    if (!box.inside(area) || !clearOfMarkers(box, markers)) continue;
    if (placer.DrawIfFree(label, s.x, s.y, s.angle, area)) return;
  }
}

// An hour of a path (9, 12 or 15) beside its marker at p: below right of it,
// else above right, below left, above left, over or under it.
void drawHour(kvChartTextPlacer &placer, kvChartPainter &painter, int hour, PixelPoint p, const kvChartRect &area,
              const std::vector<Marker> &markers) {
  const std::wstring text = number(hour);
  int tw = 0, th = 0;
  painter.TextSize(text, &tw, &th);
  const std::vector<Spot> spots = {{p.x + 7, p.y, 0},          {p.x + 7, p.y - th, 0},
                                   {p.x - 7 - tw, p.y, 0},     {p.x - 7 - tw, p.y - th, 0},
                                   {p.x - tw / 2, p.y - th - 7, 0}, {p.x - tw / 2, p.y + 7, 0}};
  drawClearOfPaths(placer, text, spots, area, markers);
}

// The path's points from the label's end towards the other: from sunrise for
// January to June, from sunset for July to December.
std::vector<PixelPoint> fromLabelEnd(std::vector<PixelPoint> points, int n) {
  if (n >= 6) std::reverse(points.begin(), points.end());
  return points;
}

}  // namespace

std::wstring kvSunChartTitle(const kvSunChartInput &in) {
  std::wstring title = vlGetText(719);
  const bool usable = sunPlotUsable(in.width, in.height) && in.paths && in.paths->size() >= 12;
  if (usable && in.shares) {
    const std::wstring decimals = L"%." + number(std::clamp(in.precision, 0, 20)) + L"f";
    std::wstring figures = formatted(decimals.c_str(), in.shares->sky) + L"%";
    if (in.shares->suns.drawn) figures += formatted((L" | " + decimals).c_str(), in.shares->suns.share()) + L"%";
    // In the Arabic sentence the figures are set apart as a left-to-right
    // run (isolate marks, drawn with no width): otherwise the digits after
    // Arabic letters take the right-to-left order and "%", "." and "|" move
    // around them.
    if (in.language == 1) figures = L"\u2066" + figures + L"\u2069";
    title += L" " + figures;
  }
  if (in.computing) title += L" \u2026";
  return title;
}

namespace {

// The labels of the azimuth scale under the plot, centred under their grid
// lines and three spaces clear of the texts beside them, well more than the
// gap between the words of a name (near two spaces between Arabic words), so
// that neighbouring compass names do not read as one ("West North-West"). The compass points
// come first and are never left out: one that would come too near another
// text moves a little aside, one line down or turned upwards along its line
// inside the plot. The numbers take the room that is left and are left out
// where there is none.
void drawAzimuthLabels(kvChartTextPlacer &placer, kvChartPainter &painter, int w, int h,
                       const std::vector<Marker> &markers) {
  const kvChartRect page{0, 0, w, h};
  // A space as wide as the widest of the Latin and the Arabic letters' (the
  // Arabic names are drawn in a font of their own); alef joins no letter
  // after it, so the pair measures the space alone.
  int space = 0;
  for (const wchar_t *pair : {L"n", L"\u0627"}) {
    int spaced = 0, joined = 0, lineHeight = 0;
    painter.TextSize(std::wstring(pair) + L" " + pair, &spaced, &lineHeight);
    painter.TextSize(std::wstring(pair) + pair, &joined, &lineHeight);
    space = std::max(space, spaced - joined);
  }
  const int gap = std::max(3, 3 * space);
  auto drawApart = [&](const std::wstring &label, int x, int y) {
    const kvTextBox box = placer.Measure(label, x, y, 0);
    if (!box.inside(page) || !placer.Free({box.left - gap, box.top - 1, box.right + gap, box.bottom + 1}))
      return false;
    placer.Draw(label, x, y, 0);
    return true;
  };
  for (bool compass : {true, false})
    for (int j = 15; j < 360; j += 15) {
      if ((j % 45 == 0) != compass) continue;
      const std::wstring label = compass ? std::wstring(vlGetText(491 + j / 45)) : number(j);
      int tw = 0, th = 0;
      painter.TextSize(label, &tw, &th);
      const int x = static_cast<int>(cylindricalX(j, w)) - tw / 2;
      bool drawn = false;
      for (int row : {0, 1})
        for (int shift : {0, -tw / 4, tw / 4, -tw / 2, tw / 2}) {
          if (drawn || (!compass && shift)) continue;
          drawn = drawApart(label, x + shift, h - 30 + row * th);
        }
      // Where no place under the frame is free, the compass point stands
      // turned along its line, reading upwards, as low in the plot as the
      // paths leave room.
      // On so narrow a plot that the paths leave no room, it stands where it
      // crosses the fewest of their markers.
      const int line = static_cast<int>(cylindricalX(j, w));
      for (bool clear : {true, false}) {
        int best = -1, bestLeft = 0, bestBottom = 0;
        for (int bottom = h - 32; !drawn && compass && bottom - tw >= 32; bottom -= 2)
          for (int left : {line - th / 2, line + 2, line - th - 2}) {
            const kvTextBox box = kvTextBoxAt(left, bottom, tw, th, 90);
            if (drawn || !box.inside(kvChartRect{30, 30, w - 60, h - 60}) ||
                !placer.Free({box.left - 3, box.top - 1, box.right + 3, box.bottom + 1}))
              continue;
            if (clear) {
              if (clearOfMarkers(box, markers)) drawn = placer.DrawIfFree(label, left, bottom, 90, page);
              continue;
            }
            int crossed = 0;
            for (const Marker &m : markers) crossed += touches(box, m);
            if (best < 0 || crossed < best) best = crossed, bestLeft = left, bestBottom = bottom;
          }
        if (!drawn && !clear && best >= 0) drawn = placer.DrawIfFree(label, bestLeft, bestBottom, 90, page);
      }
      if (!drawn && compass) placer.Draw(label, x, h - 30, 0);
    }
}

// The labels of the altitude scale right of the frame, then its title: across
// above the plot, ending at the right edge, or else turned to read downwards
// from the plot's top at the right edge, or, where that would cover the
// scale's labels, at the left edge.
void drawAltitudeScale(kvChartTextPlacer &placer, kvChartPainter &painter, int w, int h) {
  const kvChartRect page{0, 0, w, h};
  for (int k = 5; k < 90; k += 5) {
    const std::wstring label = number(k);
    int tw = 0, th = 0;
    painter.TextSize(label, &tw, &th);
    placer.DrawIfFree(label, static_cast<int>(cylindricalX(360, w)) + 2,
                      static_cast<int>(cylindricalY(k, h)) - th / 2, 0, page);
  }
  const std::wstring title = std::wstring(vlGetText(840)) + vlGetText(572);
  int tw = 0, th = 0;
  painter.TextSize(title, &tw, &th);
  if (placer.DrawIfFree(title, w - 2 - tw, 30 - th - 1, 0, kvChartRect{0, 0, w, 30})) return;
  if (placer.DrawIfFree(title, w, 30, -90, page)) return;
  if (placer.DrawIfFree(title, th + 1, 30, -90, page)) return;
  placer.Draw(title, w, 30, -90);
}

}  // namespace

void kvDrawCylindricalSunChart(kvChartPainter &painter, const kvSunChartInput &in) {
  const int w = in.width, h = in.height;
  kvChartTextPlacer placer(painter);
  const kvChartRect plot{30, 30, w - 60, h - 60};
  painter.SetTextColour(0, 0, 0);
  painter.SetPen(0, 0, 0, 2, false);
  painter.Line(30, h - 30, w - 30, h - 30);
  painter.Line(w - 30, h - 30, w - 30, 30);
  painter.Line(30, h - 30, 30, 30);
  painter.Line(30, 30, w - 30, 30);
  const std::wstring title = kvSunChartTitle(in);
  const bool usable = sunPlotUsable(w, h) && in.paths && in.paths->size() >= 12;
  int tw = 0, th = 0;
  painter.TextSize(title, &tw, &th);
  placer.Draw(title, w / 2 - tw / 2, 10, 0);
  if (!usable) return;

  auto X = [w](double a) { return static_cast<int>(cylindricalX(a, w)); };
  auto Y = [h](double e) { return static_cast<int>(cylindricalY(e, h)); };
  kvDrawBottomScaleTitle(placer, painter, std::wstring(vlGetText(615)) + vlGetText(572), w - 30, h - 30, w,
                         in.language);
  // The grid every 15 degrees of azimuth (solid at the compass points) and
  // every 5 of altitude (solid every 30), then the scales' labels.
  for (int j = 15; j < 360; j += 15) {
    painter.SetPen(grey, grey, grey, 1, j % 45 != 0);
    painter.Line(X(j), h - 30, X(j), 30);
  }
  for (int k = 5; k < 90; k += 5) {
    painter.SetPen(grey, grey, grey, 1, k % 30 != 0);
    painter.Line(30, Y(k), X(360) + 2, Y(k));
  }

  // The markers of every path as they will be drawn (above the horizon
  // line only), so that no label covers any path.
  std::vector<std::vector<Marker>> monthMarkers(12);
  std::vector<Marker> markers;
  for (int n = 0; n < 12; n++)
    for (const SunPosition &s : (*in.paths)[n].steps) {
      const int x = X(s.azimuth), y = Y(s.altitude);
      if (!(y < h - 30)) continue;
      monthMarkers[n].push_back({x, y, s.minute == 0 ? 4 : 2});
    }
  for (const auto &m : monthMarkers) markers.insert(markers.end(), m.begin(), m.end());
  // The present sun with its rays, drawn last, is kept clear as well.
  const double sunX = cylindricalX(in.sunAzimuth, w), sunY = cylindricalY(in.sunAltitude, h);
  const bool sunShown = in.hasSun && std::isfinite(sunX) && std::isfinite(sunY) && std::fabs(sunX) < 1e6 &&
                        std::fabs(sunY) < 1e6;
  if (sunShown) markers.push_back({static_cast<int>(sunX), static_cast<int>(sunY), 10});
  drawAzimuthLabels(placer, painter, w, h, markers);
  drawAltitudeScale(placer, painter, w, h);
  const std::vector<LegendRow> legend = placeLegend(placer, painter, in, plot, markers);
  drawLegend(painter, in, legend);

  painter.Clip(30, 30, w - 60, h - 60);
  painter.SetBrush(255, 255, 255);
  for (int n = 0; n < 12; n++) {
    const MonthPath &path = (*in.paths)[n];
    monthPen(painter, in, n);
    for (const Marker &m : monthMarkers[n]) painter.Disc(m.x, m.y, m.r);
    for (const SunPosition &s : path.steps)
      if (s.minute == 0 && (s.hour == 9 || s.hour == 12 || s.hour == 15) && Y(s.altitude) < h - 30)
        drawHour(placer, painter, s.hour, PixelPoint{X(s.azimuth), Y(s.altitude)}, plot, markers);
    if (path.hasSunrise) {
      // On the horizon, reading upwards: left of the sunrise for January to
      // June, right of the sunset for July to December; where another path
      // passes there, further along its own path.
      const std::wstring label = monthLabel(n);
      painter.TextSize(label, &tw, &th);
      std::vector<Spot> spots;
      if (n <= 5) spots.push_back({X(path.sunrise.azimuth) - th - 5, (h - 30) - 10, 90});
      else spots.push_back({X(path.sunset.azimuth), (h - 30) - 10, 90});
      std::vector<PixelPoint> along;
      for (const Marker &m : monthMarkers[n]) along.push_back({m.x, m.y});
      for (const PixelPoint &p : fromLabelEnd(along, n)) spotsBeside(spots, p, n <= 5 ? -1 : 1, tw, th);
      drawClearOfPaths(placer, label, spots, plot, markers);
    }
  }
  if (sunShown) drawSun(painter, static_cast<int>(sunX), static_cast<int>(sunY));
  painter.Unclip();
}

void kvDrawPolarSunChart(kvChartPainter &painter, const kvSunChartInput &in) {
  const int w = in.width, h = in.height;
  kvChartTextPlacer placer(painter);
  const kvChartRect plot{30, 30, w - 60, h - 60};
  painter.SetTextColour(0, 0, 0);
  painter.SetPen(0, 0, 0, 2, false);
  painter.SetNoBrush();
  const std::wstring title = kvSunChartTitle(in);
  int tw = 0, th = 0;
  painter.TextSize(title, &tw, &th);
  placer.Draw(title, w / 2 - tw / 2, 10, 0);
  painter.Rectangle(30, 30, w - 60, h - 60);
  const int R = polarRadius(w, h), cx = w / 2, cy = h / 2;
  const double pi = 3.14159265358979323846;
  std::vector<kvTextBox> ring;  // the azimuth labels drawn
  // The markers of every path as they will be drawn: rise and set always,
  // the 5-minute steps inside the horizon circle.
  const int months = in.paths ? std::min(static_cast<int>(in.paths->size()), 12) : 0;
  std::vector<std::vector<Marker>> monthMarkers(months);
  std::vector<Marker> markers;
  for (int n = 0; n < months; n++) {
    const MonthPath &path = (*in.paths)[n];
    for (const SunPosition &s : path.steps) {
      const PixelPoint p = polarPoint(s.azimuth, 90 - s.altitude, w, h);
      if (std::hypot(p.x - cx, p.y - cy) < R) monthMarkers[n].push_back({p.x, p.y, s.minute == 0 ? 4 : 2});
    }
    if (path.hasSunrise) {
      const PixelPoint rise = polarPoint(path.sunrise.azimuth, 90 - path.sunrise.altitude, w, h);
      const PixelPoint set = polarPoint(path.sunset.azimuth, 90 - path.sunset.altitude, w, h);
      monthMarkers[n].insert(monthMarkers[n].begin(), Marker{rise.x, rise.y, 2});
      monthMarkers[n].push_back({set.x, set.y, 2});
    }
    markers.insert(markers.end(), monthMarkers[n].begin(), monthMarkers[n].end());
  }
  const PixelPoint sun = polarPoint(in.sunAzimuth, 90 - in.sunAltitude, w, h);
  if (in.hasSun) markers.push_back({sun.x, sun.y, 10});
  // The azimuth labels: the compass points first (never left out), then,
  // after the legend, the numbers every 15 degrees and the altitude rings'
  // labels where room is left.
  auto ringLabels = [&](bool compass) {
    for (int A = 0; A < 360; A += 15) {
      if ((A % 45 == 0) != compass) continue;
      const double s = std::sin(A * pi / 180), c = std::cos(A * pi / 180);
      auto at = [&](double r, int *x, int *y) {
        *x = cx + static_cast<int>(r * s);
        *y = cy - static_cast<int>(r * c);
      };
      const std::wstring label = compass ? std::wstring(vlGetText(491 + A / 45)) : number(A) + L"\u00B0";
      painter.TextSize(label, &tw, &th);
      // Within the frame: where the label at R + 15 would cross it, a little
      // nearer the ticks.
      const int shift = (A == 0 || A == 180) ? tw / 2 : (A < 180 ? 0 : tw);
      bool drawn = false;
      for (int lift : {15, 11}) {
        int px, py;
        at(R + lift, &px, &py);
        if (placer.DrawIfFree(label, px - shift, py - th / 2, 0, plot)) {
          ring.push_back(placer.Measure(label, px - shift, py - th / 2, 0));
          drawn = true;
          break;
        }
      }
      // A compass point with no room outside the ring stands just inside
      // it, else where it belongs.
      if (!drawn && compass) {
        int px, py;
        at(R - 5, &px, &py);
        const int inner = (A == 0 || A == 180) ? tw / 2 : (A < 180 ? tw : 0);
        const int down = A == 0 ? 0 : A == 180 ? -th : -th / 2;
        if (placer.DrawIfFree(label, px - inner, py + down, 0, plot)) {
          ring.push_back(placer.Measure(label, px - inner, py + down, 0));
        } else {
          at(R + 15, &px, &py);
          placer.Draw(label, px - shift, py - th / 2, 0);
          ring.push_back(placer.Measure(label, px - shift, py - th / 2, 0));
        }
      }
    }
  };
  if (R > 0) {
    if (in.masked) painter.SetPen(175, 175, 175, 1, false);
    painter.Disc(cx, cy, R + 5);
    painter.SetPen(grey, grey, grey, 1, false);
    painter.Disc(cx, cy, R);
    for (int A = 0; A < 360; A += 5) {
      const double s = std::sin(A * pi / 180), c = std::cos(A * pi / 180);
      auto at = [&](double r, int *x, int *y) {
        *x = cx + static_cast<int>(r * s);
        *y = cy - static_cast<int>(r * c);
      };
      int x1, y1, x2, y2;
      at(R, &x1, &y1);
      at(R + 5, &x2, &y2);
      painter.Line(x1, y1, x2, y2);
      if (A % 15) continue;
      at(R + 10, &x1, &y1);
      painter.Line(x2, y2, x1, y1);
    }
    painter.Line(cx, cy, cx, cy + R);
    for (int k = 5; k < 90; k += 5) {
      painter.SetPen(grey, grey, grey, 1, k % 30 != 0);
      painter.Disc(cx, cy, static_cast<int>(k * (R / 9.0) / 10));
    }
    ringLabels(true);
  }
  const std::vector<LegendRow> legend = placeLegend(placer, painter, in, plot, markers);
  drawLegend(painter, in, legend);
  if (R > 0) {
    ringLabels(false);
    for (int k = 5; k < 90; k += 5) {
      const int r = static_cast<int>(k * (R / 9.0) / 10);
      const std::wstring label = number(90 - k) + L"\u00B0";
      painter.TextSize(label, &tw, &th);
      if (clearOfMarkers(placer.Measure(label, cx + 10, cy + r - th / 2, 0), markers))
        placer.DrawIfFree(label, cx + 10, cy + r - th / 2, 0, plot);
    }
  }
  painter.SetBrush(255, 255, 255);
  for (int n = 0; n < months; n++) {
    const MonthPath &path = (*in.paths)[n];
    monthPen(painter, in, n);
    for (const Marker &m : monthMarkers[n]) painter.Disc(m.x, m.y, m.r);
    for (const SunPosition &s : path.steps) {
      const PixelPoint p = polarPoint(s.azimuth, 90 - s.altitude, w, h);
      if (s.minute == 0 && (s.hour == 9 || s.hour == 12 || s.hour == 15) && std::hypot(p.x - cx, p.y - cy) < R)
        drawHour(placer, painter, s.hour, p, plot, markers);
    }
    if (!path.hasSunrise) continue;
    // Beside the sunrise for January to June, the sunset for July to
    // December: just outside the horizon circle, inside it, beyond the ring
    // of azimuths, or where other paths pass there further along its own path.
    const std::wstring label = monthLabel(n);
    painter.TextSize(label, &tw, &th);
    const Marker end = n <= 5 ? monthMarkers[n].front() : monthMarkers[n].back();
    const int outer = end.x >= cx ? 1 : -1;
    std::vector<Spot> spots;
    {
      // Outside the dome at the point's height: past the ticks and the
      // azimuth labels on that side.
      const int top = end.y - th / 2, bottom = top + th;
      const int nearest = (top <= cy && cy <= bottom) ? 0 : std::min(std::abs(top - cy), std::abs(bottom - cy));
      const int ticks = R + 10;
      int clear = nearest < ticks ? static_cast<int>(std::sqrt(double(ticks) * ticks - double(nearest) * nearest)) : 0;
      for (const kvTextBox &b : ring)
        if (b.top <= bottom + 1 && top - 1 <= b.bottom) clear = std::max(clear, outer > 0 ? b.right - cx : cx - b.left);
      spots.push_back({outer > 0 ? cx + clear + 8 : cx - clear - 8 - tw, top, 0});
    }
    spots.push_back({n <= 5 ? end.x - tw - 10 : end.x + 10, end.y - th / 2, 0});
    std::vector<PixelPoint> along;
    for (const Marker &m : monthMarkers[n]) along.push_back({m.x, m.y});
    for (const PixelPoint &p : fromLabelEnd(along, n)) spotsBeside(spots, p, outer, tw, th);
    drawClearOfPaths(placer, label, spots, plot, markers);
  }
  if (in.hasSun) drawSun(painter, sun.x, sun.y);
}
