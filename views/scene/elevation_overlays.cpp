// The elevation overlays' numbers (see elevation_overlays.h).
#include "views/scene/elevation_overlays.h"

#include <algorithm>
#include <cmath>

#include "geometry/vector.h"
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

std::vector<bool> kvDialLabelsShown(int cx, int cy, double r, const std::vector<kvDialLabelSize> &sizes) {
  std::vector<bool> shown(sizes.size(), false);
  std::vector<kvLabelBox> written;  // grown by the gap
  auto place = [&](size_t k, bool always) {
    const kvDialCorner p = kvDialLabelCorner(int(15 * k), cx, cy, r, sizes[k].width, sizes[k].height);
    const kvLabelBox box{p.x, p.y, p.x + sizes[k].width, p.y + sizes[k].height};
    for (const kvLabelBox &other : written)
      if (!always && box.meets(other)) return;
    shown[k] = true;
    written.push_back({box.x0 - kvDialLabelGap, box.y0 - kvDialLabelGap, box.x1 + kvDialLabelGap,
                       box.y1 + kvDialLabelGap});
  };
  for (size_t k = 0; k < sizes.size(); k += 6) place(k, true);
  for (size_t k = 2; k < sizes.size(); k += 2)
    if (k % 6) place(k, false);
  for (size_t k = 1; k < sizes.size(); k += 2) place(k, false);
  return shown;
}

std::vector<bool> kvAltitudeFiguresShown(double r0, int height) {
  std::vector<bool> shown(9, false);
  int last = 0;
  for (int j = 0; j <= 8; j++) {
    const int offset = (int)(j * r0 / 9);
    shown[j] = j == 0 || 4 * (offset - last) >= 3 * height;
    if (shown[j]) last = offset;
  }
  return shown;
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

bool kvDialRing::meets(const kvLabelBox &box) const {
  if (!(outer > 0)) return false;
  // The box's nearest and farthest points from the centre; the band's drawn
  // pixels reach half a pixel past either radius.
  const double nx = std::clamp(cx, box.x0, box.x1) - cx, ny = std::clamp(cy, box.y0, box.y1) - cy;
  const double fx = std::max(std::abs(box.x0 - cx), std::abs(box.x1 - cx));
  const double fy = std::max(std::abs(box.y0 - cy), std::abs(box.y1 - cy));
  return std::hypot(nx, ny) < outer + 1 && std::hypot(fx, fy) > inner - 1;
}

namespace {

// The first of `spots` whose box meets neither the ring nor a box of `taken`.
int firstClearOfRing(const std::vector<kvDialCorner> &spots, int width, int height, const kvDialRing &ring,
                     std::vector<kvLabelBox> &taken) {
  std::vector<kvDialCorner> clear;
  std::vector<int> index;
  for (size_t i = 0; i < spots.size(); i++)
    if (!ring.meets({spots[i].x, spots[i].y, spots[i].x + width, spots[i].y + height})) {
      clear.push_back(spots[i]);
      index.push_back((int)i);
    }
  const int spot = kvFirstClearSpot(clear, width, height, taken);
  return spot < 0 ? -1 : index[spot];
}

}  // namespace

std::vector<kvLabelBox> kvAltitudeFigureBoxes(const kvDialRing &ring, const std::vector<kvDialLabelSize> &sizes,
                                              const std::vector<kvLabelBox> &lines) {
  std::vector<kvLabelBox> boxes(9);
  const std::vector<bool> shown = kvAltitudeFiguresShown(ring.inner, sizes.empty() ? 0 : sizes[0].height);
  for (int j = 0; j < 9 && j < (int)sizes.size(); j++) {
    if (!shown[j]) continue;
    const int x = ring.cx + 10, y = ring.cy - (int)(j * ring.inner / 9);
    const kvLabelBox box{x, y - sizes[j].height, x + sizes[j].width, y};
    bool clear = j == 0 || !ring.meets(box);
    for (const kvLabelBox &line : lines) clear = clear && (j == 0 || !box.meets(line));
    if (clear) boxes[j] = box;
  }
  return boxes;
}

std::vector<kvSunLabel> kvPlaceBearings(const kvDialRing &ring, const kvDialLabelSize sizes[3],
                                        std::vector<kvLabelBox> &taken) {
  constexpr int gap = 3;
  const int cx = ring.cx, cy = ring.cy;
  std::vector<kvSunLabel> placed;
  for (int k = 0; k < 3; k++) {
    const int w = sizes[k].width, h = sizes[k].height;
    std::vector<kvDialCorner> spots;
    if (k == 1) {
      for (int y : {cy + 15, cy + 15 + h + gap, cy + 15 + 2 * (h + gap)}) spots.push_back({cx - w / 2, y});
    } else {
      // Out from the centre, then as far out as keeps the text a gap within
      // the ring at that height. Within the ring a side bearing keeps to its
      // side of the centre, reaching past it no further than the altitude
      // scale's ticks (5 pixels).
      const int heights[] = {cy - h / 2, cy + gap, cy - h - gap, cy + h + 2 * gap};
      for (int y : heights) spots.push_back({k == 0 ? cx + 50 : cx - w - 50, y});
      for (int y : heights) {
        const double dy = std::max(std::abs(y - cy), std::abs(y + h - cy)), r = ring.inner - gap;
        if (dy >= r) continue;
        const int reach = (int)std::sqrt(r * r - dy * dy);
        if (reach + 5 >= w) spots.push_back({k == 0 ? cx + reach - w : cx - reach, y});
      }
    }
    const int spot = firstClearOfRing(spots, w, h, ring, taken);
    placed.push_back(spot < 0 ? kvSunLabel{} : kvSunLabel{spots[spot].x, spots[spot].y, true});
  }
  return placed;
}

std::vector<kvSunLabel> kvPlaceSunLabels(const std::vector<kvSunMark> &marks, const std::vector<kvLabelBox> &keepClear,
                                         const kvDialRing &ring) {
  constexpr int markRadius = 4, gap = 2;
  std::vector<kvLabelBox> taken = keepClear;
  for (const kvSunMark &m : marks)
    taken.push_back({m.x - markRadius, m.y - markRadius, m.x + markRadius + 1, m.y + markRadius + 1});
  std::vector<kvSunLabel> labels;
  for (const kvSunMark &m : marks) {
    const int left = m.x - m.width, right = m.x + markRadius + gap, h = m.height, w = m.width;
    // The markers stand on the right half of the ring: further left is
    // further within it.
    const int further = left - w - gap;
    const std::vector<kvDialCorner> tries = {
        {left, m.y - 2 * h},    {right, m.y - 2 * h},   {left, m.y - 3 * h}, {right, m.y - 3 * h},
        {further, m.y - 2 * h}, {further, m.y - 3 * h}, {left, m.y + h},     {right, m.y + h},
        {left, m.y - 4 * h},    {right, m.y + 2 * h},   {further, m.y + h}};
    const int spot = firstClearOfRing(tries, m.width, m.height, ring, taken);
    labels.push_back(spot < 0 ? kvSunLabel{} : kvSunLabel{tries[spot].x, tries[spot].y, true});
  }
  return labels;
}

bool kvLevelMarkerY(double level, double gridStep, double stepPixels, double originY, double *y) {
  if (gridStep == 0 || !std::isfinite(gridStep)) return false;
  const double value = static_cast<float>(level / gridStep * stepPixels + originY);
  if (!std::isfinite(value)) return false;
  *y = value;
  return true;
}
