// The cylindrical and polar sun-path diagrams through the charts' painter.
#include "pages/sunpath/sun_chart.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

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

// The months' legend: a stroke in the month's colour and "21 <month>" per
// row, in a white box with a grey frame that the diagram's paths do not
// cross. The box goes in the corner of the area that covers the fewest of the
// paths' points and no text (nor avoid); in Arabic its rows are right-aligned.
// Rows run down a column and on into a further column when the area is not
// tall enough. Without a corner that has room, or when the box would take
// more than a quarter of the area, the legend is left out.
struct Legend {
  bool placed = false;
  kvTextBox box;
  int step = 0, rows = 0, columnWidth = 0;
};

Legend placeLegend(kvChartTextPlacer &placer, kvChartPainter &painter, const kvChartRect &area,
                   const kvTextBox *avoid, const std::vector<PixelPoint> &points) {
  Legend legend;
  legend.step = kvChartLineHeight(painter) + 4;
  int widest = 0;
  for (int n = 0; n < 12; n++) {
    int w = 0, h = 0;
    painter.TextSize(legendText(n), &w, &h);
    widest = std::max(widest, w);
  }
  legend.columnWidth = 20 + widest + 10;
  legend.rows = std::clamp((area.height - 12) / std::max(legend.step, 1), 1, 12);
  const int columns = (12 + legend.rows - 1) / legend.rows;
  const int bw = 10 + columns * legend.columnWidth, bh = 8 + legend.rows * legend.step;
  // A box that would take more than a quarter of the plot hides the paths it
  // explains: on so small a plot the legend is left out.
  if (4.0 * bw * bh > double(area.width) * area.height) return legend;
  const int inset = 4;
  const int lefts[2] = {area.left + inset, area.right() - inset - bw};
  const int tops[2] = {area.top + inset, area.bottom() - inset - bh};
  int fewest = -1;
  for (int top : tops)
    for (int left : lefts) {
      const kvTextBox box{left, top, left + bw, top + bh};
      if (!box.inside(area) || !placer.Free(box) || (avoid && avoid->overlaps(box))) continue;
      int covered = 0;
      for (const PixelPoint &p : points)
        if (p.x >= box.left - 4 && p.x <= box.right + 4 && p.y >= box.top - 4 && p.y <= box.bottom + 4) covered++;
      if (fewest < 0 || covered < fewest) fewest = covered, legend.box = box, legend.placed = true;
    }
  if (legend.placed) placer.Reserve(legend.box);
  return legend;
}

void drawLegend(kvChartPainter &painter, const kvSunChartInput &in, const Legend &legend) {
  if (!legend.placed) return;
  const kvTextBox &box = legend.box;
  painter.SetPen(grey, grey, grey, 1, false);
  painter.SetBrush(255, 255, 255);
  painter.Rectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
  const bool arabic = in.language == 1;
  for (int n = 0; n < 12; n++) {
    const int column = n / legend.rows, row = n % legend.rows;
    const int y = box.top + 4 + legend.step * row;
    const int edge = arabic ? box.right - 5 - legend.columnWidth * column : box.left + 5 + legend.columnWidth * column;
    const std::wstring text = legendText(n);
    int tw = 0, th = 0;
    painter.TextSize(text, &tw, &th);
    monthPen(painter, in, n);
    painter.Line(edge, y, arabic ? edge - 10 : edge + 10, y + 10);
    painter.Text(text, arabic ? edge - 20 - tw : edge + 20, y, 0);
  }
}

// A sun path's marker as drawn: a disc of radius r, outlined with a 2-pixel
// pen, centred at (x, y).
struct Marker {
  int x, y, r;
};

// True when the box keeps at least a pixel away from every marker's outline.
bool clearOfMarkers(const kvTextBox &box, const std::vector<Marker> &markers) {
  for (const Marker &m : markers) {
    const int reach = m.r + 2;
    if (m.x + reach >= box.left && m.x - reach <= box.right && m.y + reach >= box.top && m.y - reach <= box.bottom)
      return false;
  }
  return true;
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
  return title;
}

void kvDrawCylindricalSunChart(kvChartPainter &painter, const kvSunChartInput &in) {
  const int w = in.width, h = in.height;
  kvChartTextPlacer placer(painter);
  const kvChartRect page{0, 0, w, h}, plot{30, 30, w - 60, h - 60};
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
  kvDrawRightScaleTitle(placer, painter, std::wstring(vlGetText(840)) + vlGetText(572), w, 30);
  std::vector<PixelPoint> points;
  for (const MonthPath &path : *in.paths)
    for (const SunPosition &s : path.steps) points.push_back(PixelPoint{X(s.azimuth), Y(s.altitude)});
  const Legend legend = placeLegend(placer, painter, plot, nullptr, points);

  // Azimuths every 15 degrees (the compass points by name) and altitudes
  // every 5; a label that would cover another text is left out.
  for (int j = 15; j < 360; j += 15) {
    const bool compass = j % 45 == 0;
    const std::wstring label = compass ? std::wstring(vlGetText(491 + j / 45)) : number(j);
    painter.SetPen(grey, grey, grey, 1, !compass);
    painter.Line(X(j), h - 30, X(j), 30);
    painter.TextSize(label, &tw, &th);
    placer.DrawIfFree(label, X(j) - tw / 2, h - 30, 0, page);
  }
  for (int k = 5; k < 90; k += 5) {
    painter.SetPen(grey, grey, grey, 1, k % 30 != 0);
    painter.Line(30, Y(k), X(360) + 2, Y(k));
    const std::wstring label = number(k);
    painter.TextSize(label, &tw, &th);
    placer.DrawIfFree(label, X(360) + 2, Y(k) - th / 2, 0, page);
  }

  // The markers of every path as they will be drawn (above the horizon
  // line only), so that no month's label covers any path.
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
  drawLegend(painter, in, legend);
}

void kvDrawPolarSunChart(kvChartPainter &painter, const kvSunChartInput &in) {
  const int w = in.width, h = in.height;
  kvChartTextPlacer placer(painter);
  const kvChartRect page{0, 0, w, h}, plot{30, 30, w - 60, h - 60};
  painter.SetTextColour(0, 0, 0);
  painter.SetPen(0, 0, 0, 2, false);
  painter.SetNoBrush();
  const std::wstring title = vlGetText(719);
  int tw = 0, th = 0;
  painter.TextSize(title, &tw, &th);
  placer.Draw(title, w / 2 - tw / 2, 10, 0);
  painter.Rectangle(30, 30, w - 60, h - 60);
  const int R = polarRadius(w, h), cx = w / 2, cy = h / 2;
  const double pi = 3.14159265358979323846;
  // The dome and the ring of its azimuth labels, which the legend keeps out of.
  int widestAzimuth = 0;
  for (int A = 0; A < 360; A += 45) {
    painter.TextSize(vlGetText(491 + A / 45), &tw, &th);
    widestAzimuth = std::max(widestAzimuth, tw);
  }
  const int reach = R + 15 + widestAzimuth;
  const kvTextBox dome{cx - reach, cy - R - 15 - th, cx + reach, cy + R + 15 + th};
  std::vector<kvTextBox> ring;  // the azimuth labels drawn
  // The markers of every path as they will be drawn: rise and set always,
  // the 5-minute steps inside the horizon circle.
  const int months = in.paths ? std::min(static_cast<int>(in.paths->size()), 12) : 0;
  std::vector<std::vector<Marker>> monthMarkers(months);
  std::vector<Marker> markers;
  std::vector<PixelPoint> points;
  for (int n = 0; n < months; n++) {
    const MonthPath &path = (*in.paths)[n];
    for (const SunPosition &s : path.steps) {
      const PixelPoint p = polarPoint(s.azimuth, 90 - s.altitude, w, h);
      points.push_back(p);
      if (std::hypot(p.x - cx, p.y - cy) < R) monthMarkers[n].push_back({p.x, p.y, s.minute == 0 ? 4 : 2});
    }
    if (path.hasSunrise) {
      const PixelPoint rise = polarPoint(path.sunrise.azimuth, 90 - path.sunrise.altitude, w, h);
      const PixelPoint set = polarPoint(path.sunset.azimuth, 90 - path.sunset.altitude, w, h);
      points.push_back(rise);
      points.push_back(set);
      monthMarkers[n].insert(monthMarkers[n].begin(), Marker{rise.x, rise.y, 2});
      monthMarkers[n].push_back({set.x, set.y, 2});
    }
    markers.insert(markers.end(), monthMarkers[n].begin(), monthMarkers[n].end());
  }
  const PixelPoint sun = polarPoint(in.sunAzimuth, 90 - in.sunAltitude, w, h);
  if (in.hasSun) markers.push_back({sun.x, sun.y, 10});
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
      const std::wstring label = A % 45 == 0 ? std::wstring(vlGetText(491 + A / 45)) : number(A) + L"\u00B0";
      painter.TextSize(label, &tw, &th);
      // Within the frame: where the label at R + 15 would cross it, a little
      // nearer the ticks, else left out.
      const int shift = (A == 0 || A == 180) ? tw / 2 : (A < 180 ? 0 : tw);
      for (int lift : {15, 11}) {
        int px, py;
        at(R + lift, &px, &py);
        if (placer.DrawIfFree(label, px - shift, py - th / 2, 0, plot)) {
          ring.push_back(placer.Measure(label, px - shift, py - th / 2, 0));
          break;
        }
      }
    }
    painter.Line(cx, cy, cx, cy + R);
    for (int k = 5; k < 90; k += 5) {
      painter.SetPen(grey, grey, grey, 1, k % 30 != 0);
      const int r = static_cast<int>(k * (R / 9.0) / 10);
      painter.Disc(cx, cy, r);
      const std::wstring label = number(90 - k) + L"\u00B0";
      painter.TextSize(label, &tw, &th);
      if (clearOfMarkers(placer.Measure(label, cx + 10, cy + r - th / 2, 0), markers))
        placer.DrawIfFree(label, cx + 10, cy + r - th / 2, 0, plot);
    }
  }
  const Legend legend = placeLegend(placer, painter, plot, R > 0 ? &dome : nullptr, points);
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
  drawLegend(painter, in, legend);
}
