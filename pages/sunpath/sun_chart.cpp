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

// The months' legend: per month a stroke in the month's colour and "21
// <month>", one row every 20 pixels from h - 300 down; the stroke from
// (50, y) to (60, y + 10) and the text at (70, y), or in Arabic mirrored at
// the right edge, the text ending at w - 70. The legend has no box of its
// own: it keeps its own place where all of it is clear there (ownLegend),
// else each row is a label of its own, placed with the paths' labels (see
// placePathLabels). A row is never left out.
struct LegendRow {
  bool mirrored = false;  // the stroke right of the text
  kvTextBox box;          // the text and its stroke
};

// True when a legend row's box keeps a pixel clear of every path's marker,
// line and frame, and a few pixels (3 across, 1 up and down) clear of every
// text.
bool legendRowClear(kvChartTextPlacer &placer, const kvTextBox &box) {
  return placer.Obstacles().Clear(box.grown(1, 1), 2, 0);
}

// Places the rows not yet placed. Each goes where it covers no text and
// crosses no path: in its column (or the other side's), below the row before
// it and nearest its own place; else anywhere in its column; else the
// nearest such place across the plot. Only where the plot has none does it
// take the nearest place that covers no text (crossing a path), else the one
// that covers the fewest. Returns how many rows had no clear place.
int placeLegend(kvChartTextPlacer &placer, kvChartPainter &painter, const kvSunChartInput &in,
                const kvChartRect &plot, std::vector<LegendRow> &rows) {
  const int w = in.width, h = in.height;
  const bool arabic = in.language == 1;
  int unclear = 0;
  rows.resize(12);
  for (int n = 0; n < 12; n++) {
    if (rows[n].box.right > rows[n].box.left) continue;
    int tw = 0, th = 0;
    painter.TextSize(legendText(n), &tw, &th);
    const int height = std::max(th, 10);
    auto rowAt = [&](bool mirrored, int y) {
      const int edge = mirrored ? w - 50 : 50;
      return LegendRow{mirrored, mirrored ? kvTextBox{edge - 20 - tw, y, edge, y + height}
                                          : kvTextBox{edge, y, edge + 20 + tw, y + height}};
    };
    const int usual = h - 300 + 20 * n;
    auto nearestUsual = [&](std::vector<int> &ys) {
      std::stable_sort(ys.begin(), ys.end(), [&](int a, int b) { return std::abs(a - usual) < std::abs(b - usual); });
    };
    bool found = false;
    LegendRow row;
    for (bool ordered : {true, false}) {
      const int below = ordered && n && rows[n - 1].box.right > rows[n - 1].box.left ? rows[n - 1].box.top + 12 : 0;
      std::vector<int> ys;
      for (int y = std::max(plot.top + 2, below); y + height <= plot.bottom() - 2; y++) ys.push_back(y);
      nearestUsual(ys);
      for (bool mirrored : {arabic, !arabic}) {
        for (int y : ys) {
          const LegendRow r = rowAt(mirrored, y);
          if (r.box.inside(plot) && legendRowClear(placer, r.box)) {
            row = r, found = true;
            break;
          }
        }
        if (found) break;
      }
      if (found) break;
    }
    // Neither column has a clear place: the nearest clear place anywhere
    // across the drawing, in the plot or in the margins round its frame.
    std::vector<int> ys;
    for (int y = 2; y + height <= h - 2; y++) ys.push_back(y);
    nearestUsual(ys);
    for (size_t k = 0; !found && k < ys.size(); k++)
      for (int left = 2; left + 20 + tw <= w - 2; left += 2) {
        const kvTextBox box{left, ys[k], left + 20 + tw, ys[k] + height};
        if (!legendRowClear(placer, box)) continue;
        row = LegendRow{false, box}, found = true;
        break;
      }
    if (!found) {
      // A crowded plot: the nearest place in it that covers no text (and
      // crosses no line or frame), else the one that covers the fewest.
      unclear++;
      int least = -1;
      for (int left = plot.left + 2; least != 0 && left + 20 + tw <= plot.right() - 2; left += 2)
        for (int y : ys) {
          const LegendRow r{false, kvTextBox{left, y, left + 20 + tw, y + height}};
          if (!r.box.inside(plot)) continue;
          const int covered = placer.Covered(r.box.grown(3, 1)) + !placer.Obstacles().ClearOfLines(r.box.grown(1, 1));
          if (least < 0 || covered < least) least = covered, row = r;
          if (!covered) break;
        }
      if (least < 0) row = rowAt(arabic, usual);
    }
    placer.Reserve(row.box);
    rows[n] = row;
  }
  return unclear;
}

// The legend at its own place, kept there before any label is placed, when
// every row of it is clear there; else nothing (placePathLabels places it).
std::vector<LegendRow> ownLegend(kvChartTextPlacer &placer, kvChartPainter &painter, const kvSunChartInput &in,
                                 const kvChartRect &plot) {
  std::vector<LegendRow> rows;
  for (int n = 0; n < 12; n++) {
    int tw = 0, th = 0;
    painter.TextSize(legendText(n), &tw, &th);
    const int y = in.height - 300 + 20 * n, height = std::max(th, 10), edge = in.language == 1 ? in.width - 50 : 50;
    const LegendRow row{in.language == 1, in.language == 1 ? kvTextBox{edge - 20 - tw, y, edge, y + height}
                                                           : kvTextBox{edge, y, edge + 20 + tw, y + height}};
    if (!row.box.inside(plot) || !placer.Obstacles().Clear(row.box, 3, 1)) return {};
    rows.push_back(row);
  }
  for (const LegendRow &row : rows) placer.Reserve(row.box);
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

// The places beside a path's point p, nearest the path's end first: turned
// to read upwards on the outer side (left of a rising path, right of a
// setting one), then across on the outer side, the inner side, above and below.
void spotsBeside(std::vector<kvLabelSpot> &spots, PixelPoint p, int outer, int tw, int th) {
  for (int far = 0; far <= 4 * th; far += 3) {
    spots.push_back({outer < 0 ? p.x - th - 6 - far : p.x + 6 + far, p.y, 90});
    spots.push_back({outer < 0 ? p.x - tw - 8 - far : p.x + 8 + far, p.y - th / 2, 0});
    spots.push_back({outer < 0 ? p.x + 8 + far : p.x - tw - 8 - far, p.y - th / 2, 0});
    spots.push_back({p.x - tw / 2, p.y - th - 7 - far, 0});
    spots.push_back({p.x - tw / 2, p.y + 7 + far, 0});
  }
}

// A label of a path (a month's name or one of its hours): its own place, the
// places along its line nearest first, and the gaps it keeps from other texts.
struct PathLabel {
  std::wstring text;
  kvLabelSpot at;
  std::vector<kvLabelSpot> along;
  int across = 3, down = 1;
  bool hour = false;
};

// An hour of a path (9, 12 or 15) beside its marker at p: right of it as
// the hour's own place, else the nearest clear place around the marker, up
// to five label heights away.
PathLabel hourLabel(kvChartPainter &painter, int hour, PixelPoint p) {
  PathLabel label{number(hour), {p.x + 5, p.y, 0}, {}, 2, 1, true};
  int tw = 0, th = 0;
  painter.TextSize(label.text, &tw, &th);
  for (int dy = -5 * th; dy <= 5 * th; dy += 2)
    for (int dx = -5 * th - tw; dx <= 5 * th; dx += 2) label.along.push_back({p.x + dx, p.y + dy, 0});
  return label;
}

// Where the paths' labels and the legend's rows went, in one order of
// placing them.
struct PathLayout {
  std::vector<std::pair<std::wstring, kvLabelSpot>> texts;  // the labels drawn and where
  std::vector<LegendRow> legend;
  int leftOut = 0;       // labels with no clear place in the plot
  int legendOnPaths = 0;  // legend rows with no clear place
};

// Places the paths' labels and the legend's rows not yet placed. Which
// comes first decides who gets the free room of a crowded plot: the orders
// are tried in turn (the legend first, as it is read first; then the months'
// labels, the hours and the legend; ...) and the first that leaves nothing
// out and crosses no path with the legend is kept, else the one that fails
// the fewest. Every label is placed from its text's measured size.
PathLayout placePathLabels(const kvChartTextPlacer &start, kvChartPainter &painter, const kvSunChartInput &in,
                           const kvChartRect &plot, const std::vector<LegendRow> &ownRows,
                           const std::vector<PathLabel> &labels) {
  enum Step { legendRows, months, hours };
  const Step orders[][3] = {{legendRows, months, hours}, {months, hours, legendRows}, {months, legendRows, hours},
                            {hours, months, legendRows}, {hours, legendRows, months}, {legendRows, hours, months}};
  PathLayout best;
  bool any = false;
  for (const auto &order : orders) {
    kvChartTextPlacer placer = start;
    PathLayout layout;
    layout.legend = ownRows;
    for (Step step : order) {
      if (step == legendRows) {
        layout.legendOnPaths = placeLegend(placer, painter, in, plot, layout.legend);
        continue;
      }
      for (const PathLabel &label : labels) {
        if (label.hour != (step == hours)) continue;
        kvLabelSpot spot;
        if (placer.PlaceNearest(label.text, label.at, label.along, plot, label.across, label.down, &spot))
          layout.texts.push_back({label.text, spot});
        else
          layout.leftOut++;
      }
    }
    const int failed = layout.leftOut + layout.legendOnPaths;
    if (!any || failed < best.leftOut + best.legendOnPaths) best = std::move(layout), any = true;
    if (failed == 0) break;
  }
  return best;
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
// lines. Every label keeps three spaces clear of the texts beside it, well
// more than the gap between the words of a name (near two spaces between
// Arabic words), so that neighbouring labels do not read as one ("West
// North-West", "West 285"). The compass points come first.
// Where its place under the frame is taken, a label moves along its line:
// aside or down under the frame while it stays across the line, else up into
// the plot, turned to read upwards beside its line or across it, nearest
// first, clear of the paths. A label with no clear place on its line is left
// out.
void drawAzimuthLabels(kvChartTextPlacer &placer, kvChartPainter &painter, int w, int h) {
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
  for (bool compass : {true, false})
    for (int j = 15; j < 360; j += 15) {
      if ((j % 45 == 0) != compass) continue;
      const std::wstring label = compass ? std::wstring(vlGetText(491 + j / 45)) : number(j);
      int tw = 0, th = 0;
      painter.TextSize(label, &tw, &th);
      const int line = static_cast<int>(cylindricalX(j, w));
      // Under the frame and across the line, within half the label's width
      // of centred; in the plot beside the line (turned) or across it.
      std::vector<kvLabelSpot> spots;
      for (int y = h - 30; y + th <= h; y += 2)
        for (int shift = -tw / 2; shift <= tw / 2; shift += 2) spots.push_back({line - tw / 2 + shift, y, 0});
      for (int bottom = h - 33; bottom - tw >= 33; bottom -= 2)
        for (int beside = 1; beside <= 9; beside += 2)
          for (int left : {line + beside, line - th - beside}) spots.push_back({left, bottom, 90});
      for (int top = h - 33 - th; top >= 33; top -= 2)
        for (int shift = -tw / 2; shift <= tw / 2; shift += 4) spots.push_back({line - tw / 2 + shift, top, 0});
      placer.DrawNearest(label, {line - tw / 2, h - 30, 0}, spots, page, std::max(3 * space, 2), 1);
    }
}

// The labels of the altitude scale right of the frame (each moved further
// right along its line where its place is taken), then its title: across
// above the plot, ending at the right edge, or else turned to read downwards
// from the plot's top at the right edge, or, where that would cover the
// scale's labels, at the left edge.
void drawAltitudeScale(kvChartTextPlacer &placer, kvChartPainter &painter, int w, int h) {
  const kvChartRect page{0, 0, w, h};
  for (int k = 5; k < 90; k += 5) {
    const std::wstring label = number(k);
    int tw = 0, th = 0;
    painter.TextSize(label, &tw, &th);
    // Along its level line, further right where its place is taken.
    const int x = static_cast<int>(cylindricalX(360, w)) + 2, y = static_cast<int>(cylindricalY(k, h)) - th / 2;
    std::vector<kvLabelSpot> spots;
    for (int right = x + 1; right + tw <= w; right++) spots.push_back({right, y, 0});
    placer.DrawNearest(label, {x, y, 0}, spots, page, 3, 1);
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
  for (const Marker &m : markers) placer.Obstacles().AddDisc(m.x, m.y, m.r);
  placer.Obstacles().AddLine(30, h - 30, w - 30, h - 30, 2);
  placer.Obstacles().AddLine(w - 30, h - 30, w - 30, 30, 2);
  placer.Obstacles().AddLine(30, h - 30, 30, 30, 2);
  placer.Obstacles().AddLine(30, 30, w - 30, 30, 2);
  std::vector<LegendRow> legend = ownLegend(placer, painter, in, plot);
  drawAzimuthLabels(placer, painter, w, h);
  drawAltitudeScale(placer, painter, w, h);
  // The paths' labels: the hours 9, 12 and 15 above the horizon, and each
  // month's name on the horizon, reading upwards: left of the sunrise for
  // January to June, right of the sunset for July to December; where another
  // path passes there, further along its own path.
  std::vector<PathLabel> labels;
  for (int n = 0; n < 12; n++) {
    const MonthPath &path = (*in.paths)[n];
    for (const SunPosition &s : path.steps)
      if (s.minute == 0 && (s.hour == 9 || s.hour == 12 || s.hour == 15) && Y(s.altitude) < h - 30)
        labels.push_back(hourLabel(painter, s.hour, PixelPoint{X(s.azimuth), Y(s.altitude)}));
    if (!path.hasSunrise) continue;
    PathLabel label{monthLabel(n), {}, {}};
    painter.TextSize(label.text, &tw, &th);
    label.at = n <= 5 ? kvLabelSpot{X(path.sunrise.azimuth) - th - 5, (h - 30) - 10, 90}
                      : kvLabelSpot{X(path.sunset.azimuth), (h - 30) - 10, 90};
    std::vector<PixelPoint> along;
    for (const Marker &m : monthMarkers[n]) along.push_back({m.x, m.y});
    for (const PixelPoint &p : fromLabelEnd(along, n)) spotsBeside(label.along, p, n <= 5 ? -1 : 1, tw, th);
    labels.push_back(std::move(label));
  }
  const PathLayout layout = placePathLabels(placer, painter, in, plot, legend, labels);
  painter.Clip(30, 30, w - 60, h - 60);
  painter.SetBrush(255, 255, 255);
  for (int n = 0; n < 12; n++) {
    monthPen(painter, in, n);
    for (const Marker &m : monthMarkers[n]) painter.Disc(m.x, m.y, m.r);
  }
  for (const auto &[text, spot] : layout.texts) painter.Text(text, spot.x, spot.y, spot.angle);
  if (sunShown) drawSun(painter, static_cast<int>(sunX), static_cast<int>(sunY));
  painter.Unclip();
  drawLegend(painter, in, layout.legend);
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
  // What the labels keep clear of: the paths' markers, the frame, the ring
  // of ticks between the horizon and the outer circle, the line down from
  // the centre.
  for (const Marker &m : markers) placer.Obstacles().AddDisc(m.x, m.y, m.r);
  placer.Obstacles().AddLine(30, 30, w - 30, 30, 2);
  placer.Obstacles().AddLine(w - 30, 30, w - 30, h - 30, 2);
  placer.Obstacles().AddLine(w - 30, h - 30, 30, h - 30, 2);
  placer.Obstacles().AddLine(30, h - 30, 30, 30, 2);
  if (R > 0) {
    placer.Obstacles().AddCircle(cx, cy, R + 5, 11);
    placer.Obstacles().AddLine(cx, cy, cx, cy + R);
  }
  std::vector<LegendRow> legend = ownLegend(placer, painter, in, plot);
  // The azimuth labels, the compass points first, each at R + 15 on its
  // line from the centre or, where that is taken, further out along it.
  auto ringLabels = [&](bool compass) {
    for (int A = 0; A < 360; A += 15) {
      if ((A % 45 == 0) != compass) continue;
      const double s = std::sin(A * pi / 180), c = std::cos(A * pi / 180);
      const std::wstring label = compass ? std::wstring(vlGetText(491 + A / 45)) : number(A) + L"\u00B0";
      painter.TextSize(label, &tw, &th);
      const int shift = (A == 0 || A == 180) ? tw / 2 : (A < 180 ? 0 : tw);
      auto spotAt = [&](double r) {
        return kvLabelSpot{cx + static_cast<int>(r * s) - shift, cy - static_cast<int>(r * c) - th / 2, 0};
      };
      std::vector<kvLabelSpot> spots;
      for (int r = R + 11; r <= R + 15 + w; r++) spots.push_back(spotAt(r));
      kvTextBox box;
      if (placer.DrawNearest(label, spotAt(R + 15), spots, plot, 3, 1, &box)) ring.push_back(box);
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
    ringLabels(false);
  }
  if (R > 0) {
    // The altitude of each ring beside the line down from the centre or,
    // where that is taken, at the nearest clear place round its ring (on
    // it, or just inside or outside it).
    for (int k = 5; k < 90; k += 5) {
      const int r = static_cast<int>(k * (R / 9.0) / 10);
      const std::wstring label = number(90 - k) + L"\u00B0";
      painter.TextSize(label, &tw, &th);
      std::vector<kvLabelSpot> spots;
      const int steps = std::max(24, static_cast<int>(pi * r));
      for (int i = 0; i < steps; i++) {
        const double phi = 2 * pi * i / steps;
        for (double along : {double(r), r - th / 2.0 - 1, r + th / 2.0 + 1}) {
          const int px = cx + static_cast<int>(along * std::sin(phi)), py = cy + static_cast<int>(along * std::cos(phi));
          spots.push_back({px - tw / 2, py - th / 2, 0});
        }
      }
      placer.DrawNearest(label, {cx + 10, cy + r - th / 2, 0}, spots, plot, 2, 0);
    }
  }
  // The paths' labels: the hours 9, 12 and 15 inside the horizon circle,
  // and each month's name beside the sunrise for January to June, the sunset
  // for July to December: just outside the horizon circle, inside it, beyond
  // the ring of azimuths, or where other paths pass there further along its
  // own path.
  std::vector<PathLabel> labels;
  for (int n = 0; n < months; n++) {
    const MonthPath &path = (*in.paths)[n];
    for (const SunPosition &s : path.steps) {
      const PixelPoint p = polarPoint(s.azimuth, 90 - s.altitude, w, h);
      if (s.minute == 0 && (s.hour == 9 || s.hour == 12 || s.hour == 15) && std::hypot(p.x - cx, p.y - cy) < R)
        labels.push_back(hourLabel(painter, s.hour, p));
    }
    if (!path.hasSunrise || monthMarkers[n].empty()) continue;
    PathLabel label{monthLabel(n), {}, {}};
    painter.TextSize(label.text, &tw, &th);
    const Marker end = n <= 5 ? monthMarkers[n].front() : monthMarkers[n].back();
    const int outer = end.x >= cx ? 1 : -1;
    {
      // Outside the dome at the point's height: past the ticks and the
      // azimuth labels on that side.
      const int top = end.y - th / 2, bottom = top + th;
      const int nearest = (top <= cy && cy <= bottom) ? 0 : std::min(std::abs(top - cy), std::abs(bottom - cy));
      const int ticks = R + 10;
      int clear = nearest < ticks ? static_cast<int>(std::sqrt(double(ticks) * ticks - double(nearest) * nearest)) : 0;
      for (const kvTextBox &b : ring)
        if (b.top <= bottom + 1 && top - 1 <= b.bottom) clear = std::max(clear, outer > 0 ? b.right - cx : cx - b.left);
      label.at = {outer > 0 ? cx + clear + 8 : cx - clear - 8 - tw, top, 0};
    }
    label.along.push_back({n <= 5 ? end.x - tw - 10 : end.x + 10, end.y - th / 2, 0});
    std::vector<PixelPoint> along;
    for (const Marker &m : monthMarkers[n]) along.push_back({m.x, m.y});
    for (const PixelPoint &p : fromLabelEnd(along, n)) spotsBeside(label.along, p, outer, tw, th);
    labels.push_back(std::move(label));
  }
  const PathLayout layout = placePathLabels(placer, painter, in, plot, legend, labels);
  painter.SetBrush(255, 255, 255);
  for (int n = 0; n < months; n++) {
    monthPen(painter, in, n);
    for (const Marker &m : monthMarkers[n]) painter.Disc(m.x, m.y, m.r);
  }
  for (const auto &[text, spot] : layout.texts) painter.Text(text, spot.x, spot.y, spot.angle);
  if (in.hasSun) drawSun(painter, sun.x, sun.y);
  drawLegend(painter, in, layout.legend);
}
