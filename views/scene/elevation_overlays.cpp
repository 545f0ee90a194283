// The elevation overlays' numbers (see elevation_overlays.h).
#include "views/scene/elevation_overlays.h"

#include <algorithm>
#include <cmath>

#include "geometry/vector.h"
#include "pages/charts/chart_clearance.h"
#include "model/elevation.h"

bool kvElevationBearings(const Elevation *elevation, double bearings[3]) {
  if (!elevation) return false;
  Vector along;
  kwSubtractVectors(&along, &elevation->start, &elevation->end);
  const double length = std::hypot(along.x, along.y);
  if (!(length > kwEpsilon) || !std::isfinite(length)) return false;
  // (0, 0, 1) x (ax, ay, 0) = (-ay, ax, 0)
  const double nx = -along.y / length, ny = along.x / length;
  const double b1 = kwNormaliseRadians(kwPi / 2 - std::atan2(ny, nx));
  const double b2 = kwNormaliseRadians(b1 - kwPi / 2);
  const double b3 = kwNormaliseRadians(b2 - kwPi / 2);
  bearings[0] = kwDegrees(b1);
  bearings[1] = kwDegrees(b2);
  bearings[2] = kwDegrees(b3);
  return true;
}

int kvElevationSunRecord(const SolarTable &table, int day, double bearing) {
  if (day < 0 || day >= 12 || !std::isfinite(bearing)) return -1;
  const SolarRecord *records = table.records[day];
  const double rise = records[12].sunrise, set = records[12].sunset;
  // A day without sunrise or sunset (polar day or night) marks them -99999.
  if (!(rise >= 0 && rise <= 24) || !(set >= 0 && set <= 24)) return -1;
  const int first = (int)rise, last = (int)set + 1;
  int found = -1;
  for (int h = first; h <= last && h < kSolarTableRecords; h++) {
    const SolarRecord &r = records[h];
    double gap = std::fabs(std::fmod(bearing - r.azimuth, 360.0));
    if (gap > 180) gap = 360 - gap;
    if (gap < 10 && r.zenith >= 0 && r.zenith <= 90) found = h;
  }
  return found;
}

int kvDialLabelText(int theta) {
  switch (theta) {
    case 0: return 501;
    case 90: return 503;
    case 180: return 505;
    case 270: return 507;
    default: return 0;
  }
}

kvDialCorner kvDialLabelCorner(int theta, int cx, int cy, double r, int width, int height) {
  // Theta 0 is straight up: the point at angle theta + 90 degrees from +x.
  const double a = kwRadians(theta + 90.0), c = std::cos(a), s = std::sin(a);
  const int dx = theta == 0 || theta == 180 ? width / 2 : theta < 180 ? 0 : width;
  // On the upper half a label stands on its point, on the lower half it hangs
  // from it: either way away from the rings inside radius r (hanging from an
  // upper point, "Up" lay across them).
  const int dy = theta < 90 || theta > 270 ? 0 : height;
  return {cx + (int)(-r * c) - dx, cy + (int)(r * s) - dy};
}

int kvDialRadius(int w, int h, const std::vector<kvDialLabelSize> &sizes) {
  const int cx = w / 2, cy = h / 2;
  for (int R = w > h ? cy : cx; R > 35; R--) {
    bool inside = true;
    for (size_t i = 0; i < sizes.size() && inside; i++) {
      const kvDialCorner p = kvDialLabelCorner(int(15 * i), cx, cy, R - 20, sizes[i].width, sizes[i].height);
      inside = p.x >= 0 && p.y >= 0 && p.x + sizes[i].width <= w && p.y + sizes[i].height <= h;
    }
    if (inside) return R;
  }
  return 0;
}

int kvFirstClearSpot(const std::vector<kvDialCorner> &spots, int width, int height, std::vector<kvLabelBox> &taken) {
  for (size_t i = 0; i < spots.size(); i++) {
    const kvLabelBox box{spots[i].x, spots[i].y, spots[i].x + width, spots[i].y + height};
    bool clear = true;
    for (const kvLabelBox &other : taken) clear = clear && !box.meets(other);
    if (!clear) continue;
    taken.push_back(box);
    return (int)i;
  }
  return -1;
}

kvDialTexts kvPlaceDialTexts(const kvDialTextInput &in) {
  const int cx = in.cx, cy = in.cy;
  const double r0 = in.R - 35, r1 = in.R - 30, r2 = in.R - 25, r3 = in.R - 20;
  kvDialTexts out;
  out.ring.resize(in.ring.size());
  out.figures.resize(in.figures.size());
  out.bearings.resize(in.bearings.size());
  out.months.resize(in.months.size());
  if (!(r0 > 0)) return out;
  // What the texts keep clear of, as the canvas draws it.
  kvClearance clear;
  clear.AddCircle(cx, cy, (int)r0);
  clear.AddCircle(cx, cy, (int)r1);
  for (int i = 18; i <= 89; i++) {
    const double a = kwRadians(5.0 * i), c = std::cos(a), s = std::sin(a), reach = i % 3 ? r1 : r2;
    clear.AddLine(cx + (int)(-r0 * c), cy - (int)(r0 * s), cx + (int)(-reach * c), cy - (int)(reach * s));
  }
  clear.AddLine(cx, cy, cx, cy - (int)r0);
  for (int j = 0; j <= 8; j++) clear.AddLine(cx - 5, cy - (int)(j * r0 / 9), cx + 5, cy - (int)(j * r0 / 9));
  for (int row : in.levels) clear.AddLine(0, row, in.w, row, 2);
  for (int column : in.columns) clear.AddLine(column, 0, column, in.h, 2);
  for (const kvSunMark &m : in.months) clear.AddDisc(m.x, m.y, 4);
  for (const kvLabelBox &b : in.texts) clear.AddBox({b.x0, b.y0, b.x1, b.y1});
  // Every text keeps clear of the level markers' 20 pixels at each side.
  const kvChartRect beside{20, 0, in.w - 40, in.h};
  // A text at its own place `at`, else at the nearest clear one of `spots`
  // (or the first clear one in their order, `inOrder`), else at the nearest
  // clear place anywhere.
  auto place = [&](const kvDialLabelSize &size, const kvLabelSpot &at, const std::vector<kvLabelSpot> &spots,
                   const kvChartRect &area, int gap, bool inOrder = false) {
    kvLabelSpot spot;
    if (size.width <= 0) return kvSunLabel{};
    std::vector<kvLabelSpot> first{at};
    if (inOrder) first.insert(first.end(), spots.begin(), spots.end());
    const int i = kvFirstClearPlace(clear, first, size.width, size.height, area, gap, gap);
    if (i >= 0) spot = first[size_t(i)];
    else if (!kvNearestClearPlace(clear, at, inOrder ? std::vector<kvLabelSpot>{} : spots, size.width, size.height,
                                  area, gap, gap, &spot))
      return kvSunLabel{};
    clear.AddBox(kvTextBoxAt(spot.x, spot.y, size.width, size.height, 0));
    return kvSunLabel{spot.x, spot.y, true};
  };
  // The labels round the rings: the words, every 30 degrees, the others.
  std::vector<size_t> order;
  for (size_t k = 0; k < in.ring.size(); k += 6) order.push_back(k);
  for (size_t k = 2; k < in.ring.size(); k += 2)
    if (k % 6) order.push_back(k);
  for (size_t k = 1; k < in.ring.size(); k += 2) order.push_back(k);
  for (size_t k : order) {
    const kvDialLabelSize &z = in.ring[k];
    const int theta = int(15 * k);
    auto corner = [&](double r) {
      const kvDialCorner p = kvDialLabelCorner(theta, cx, cy, r, z.width, z.height);
      return kvLabelSpot{p.x, p.y, 0};
    };
    std::vector<kvLabelSpot> along;
    for (double r = r3 + 1; r <= r3 + in.R; r += 1) along.push_back(corner(r));
    out.ring[k] = place(z, corner(r3), along, beside, kvDialLabelGap);
  }
  // The altitude figures, hanging from their ticks right of the scale; a
  // figure whose place is taken keeps its tick's row within its height where
  // it can (further right, left of the scale, up to standing on its tick),
  // since one moved off that row reads as its neighbour's; else it stays as
  // near that row as it can.
  for (size_t j = 0; j < in.figures.size(); j++) {
    const kvDialLabelSize &z = in.figures[j];
    const int y = cy - (int)(j * r0 / 9);
    std::vector<int> shifts;
    for (int dy = 0; dy <= z.height; dy++) shifts.push_back(dy);
    for (int d = 1; d <= z.height; d++) shifts.push_back(-d), shifts.push_back(z.height + d);
    std::vector<kvLabelSpot> along;
    for (int dy : shifts)
      for (int dx = 0; dx <= 40; dx += 2) {
        along.push_back({cx + 10 + dx, y - z.height + dy, 0});
        along.push_back({cx - 10 - z.width - dx, y - z.height + dy, 0});
      }
    out.figures[j] = place(z, {cx + 10, y - z.height, 0}, along, beside, 1, true);
  }
  // The bearings along their lines through the centre.
  for (size_t k = 0; k < in.bearings.size() && k < 3; k++) {
    const kvDialLabelSize &z = in.bearings[k];
    const kvLabelSpot own = k == 0   ? kvLabelSpot{cx + 50, cy - z.height / 2, 0}
                            : k == 1 ? kvLabelSpot{cx - z.width / 2, cy + 15, 0}
                                     : kvLabelSpot{cx - z.width - 50, cy - z.height / 2, 0};
    std::vector<kvLabelSpot> along;
    for (int t = 6; t <= (int)r0; t += 2)
      for (int shift = -2 * z.height; shift <= 2 * z.height; shift += 2) {
        if (k == 1) along.push_back({cx - z.width / 2 + shift, cy + t, 0});
        else along.push_back({k == 0 ? cx + t : cx - z.width - t, cy - z.height / 2 + shift, 0});
      }
    out.bearings[k] = place(z, own, along, beside, kvDialLabelGap);
  }
  // The months' labels round their markers.
  for (size_t k = 0; k < in.months.size(); k++) {
    const kvSunMark &m = in.months[k];
    const kvDialLabelSize z{m.width, m.height};
    std::vector<kvLabelSpot> around;
    for (int dy = -5 * m.height; dy <= 5 * m.height; dy += 2)
      for (int dx = -5 * m.height - m.width; dx <= 5 * m.height; dx += 2) around.push_back({m.x + dx, m.y + dy, 0});
    out.months[k] = place(z, {m.x - m.width, m.y - 2 * m.height, 0}, around, beside, 2);
  }
  return out;
}

bool kvLevelMarkerY(double level, double gridStep, double stepPixels, double originY, double *y) {
  if (gridStep == 0 || !std::isfinite(gridStep)) return false;
  const double value = static_cast<float>(level / gridStep * stepPixels + originY);
  if (!std::isfinite(value)) return false;
  *y = value;
  return true;
}
