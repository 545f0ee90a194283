/*
 * Maps azimuth and altitude to pixels and back for a rectangular and a circular sun diagram, and
 * builds on that mapping the monthly sun paths, the shading masks, their shares and the tint of an
 * opening's view sector. A mask pass walks the plot's pixels, turns each into a direction, casts a
 * ray from the observation point and marks a hit in a SunMask. The cylindrical shares are then
 * read from the finished mask by mapping the path steps forward to pixels, so both passes must use
 * the same width and height. The functions share no global state; what persists is in the mask and
 * path objects the caller holds.
 */
#include "pages/sunpath/sun_diagram.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/face.h"
#include "geometry/face_index.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }
double degrees(double radians) { return radians * 180.0 / kPi; }
// fmod keeps the sign of its argument, hence the added turn: -30 becomes 330 and 400 becomes 40.
double normaliseDegrees(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

// A face closer than this to the observation point is the surface the
// observer stands on (a floor level is the top of its slab, the bottom of its
// walls): its hit distance is 0 give or take the rounding, which would mark or
// free whole rows of the sky at random.
constexpr double kMinimumHitDistance = 1e-3;

// A face along the ray beyond the observer's own surface.
bool rayHits(const FaceIndex& index, const Vector& from, const Vector& direction) {
  Line ray;
  ray.point = from;
  ray.direction = direction;
  double t = 0;
  return index.nearest(&ray, kMinimumHitDistance, std::numeric_limits<double>::infinity(), false, &t) >= 0;
}

struct Rect {
  int left, top, right, bottom;  // right and bottom excluded
};

}  // namespace

// The test is strict because the mappings back to degrees divide by w - 60 and h - 60.
bool sunPlotUsable(int w, int h) { return w > 2 * kSunPlotInset && h > 2 * kSunPlotInset; }

double cylindricalX(double azimuth, int w) { return kSunPlotInset + azimuth * (w - 2 * kSunPlotInset) / 360.0; }
// Rows grow downwards while altitude grows upwards: with h = 240 the horizon is row 210, 45
// degrees is row 120 and the zenith is row 30.
double cylindricalY(double altitude, int h) {
  return (h - kSunPlotInset) - altitude * (h - 2 * kSunPlotInset) / 90.0;
}
double cylindricalAzimuth(double x, int w) { return (x - kSunPlotInset) * 360.0 / (w - 2 * kSunPlotInset); }
double cylindricalAltitude(double y, int h) { return ((h - kSunPlotInset) - y) * 90.0 / (h - 2 * kSunPlotInset); }

bool sunPathTransform(int w, int h, Matrix pair[2]) {
  if (!sunPlotUsable(w, h)) return false;
  const double sx = (w - 2.0 * kSunPlotInset) / 360.0, sy = (h - 2.0 * kSunPlotInset) / 90.0;
  Matrix flip, scale, translate, m, inverse;
  // With row vectors the leftmost factor acts first, so the shift is given in degrees, before
  // scaling. For 420 x 240, sx = 1 and sy = 2: altitude 45 shifts by -105 to -60, scales to -120
  // and flips to 120, the same row cylindricalY gives.
  kwScaleMatrix(&flip, 1, -1, 1);
  kwScaleMatrix(&scale, sx, sy, 1);
  kwTranslationMatrix(&translate, kSunPlotInset / sx, -(h - kSunPlotInset) / sy, 0);
  kwMultiplyMatrices(&m, &scale, &flip);
  kwMultiplyMatrices(&m, &translate, &m);
  // The pair is written only after the inversion succeeds, so a failure leaves the caller's
  // matrices as they were.
  if (!kwInvertMatrix(&inverse, &m)) return false;
  pair[0] = m;
  pair[1] = inverse;
  return true;
}

// The result is positive only from a shorter side of 142 pixels, so callers must test it before
// using the disc.
int polarRadius(int w, int h) { return std::min(w, h) / 2 - 70; }

// In a 640 x 480 drawing R is 170, so azimuth 90 at zenith 45 lies 85 pixels right of the centre,
// at (405, 240). The radius is not checked here.
PixelPoint polarPoint(double azimuth, double zenith, int w, int h) {
  const double r = polarRadius(w, h) * zenith / 90.0;
  const double a = radians(azimuth);
  return PixelPoint{w / 2 + static_cast<int>(r * std::sin(a)), h / 2 - static_cast<int>(r * std::cos(a))};
}

bool polarDirection(double x, double y, int w, int h, double* azimuth, double* altitude) {
  const int radius = polarRadius(w, h);
  if (radius <= 0) return false;
  // The centre uses the same integer halves as polarPoint, which keeps the two mappings inverse to
  // each other up to truncation.
  const double dx = x - w / 2;
  const double dy = -(y - h / 2);
  const double d = std::sqrt(dx * dx + dy * dy);
  // Both outputs stay unwritten outside the disc.
  if (d > radius) return false;
  *azimuth = normaliseDegrees(degrees(kPi / 2 - std::atan2(dy, dx)));
  *altitude = (1 - d / radius) * 90.0;
  return true;
}

double sitePressure(double altitude) { return vlSitePressure(altitude); }

// Fills in the inputs only; vlSolarPosition must run on the record before its sun position or rise
// and set times are read.
SolarRecord sunPathRecord(const SunSite& site, int month, int day, int hour, int minute, int second) {
  SolarRecord r;
  r.year = site.year;
  r.month = month;
  r.day = day;
  r.hour = hour;
  r.minute = minute;
  r.second = second;
  r.deltaT = 67;
  r.timeZone = site.timeZone;
  r.longitude = site.longitude;
  r.latitude = site.latitude;
  r.elevation = site.altitude;
  r.pressure = sitePressure(site.altitude);
  r.temperature = 11;
  r.slope = 30;
  r.azimuthRotation = -10;
  r.refraction = 0.5667;
  r.function = 3;
  return r;
}

MonthPath monthSunPath(const SunSite& site, int n, const SolarRecord* day) {
  MonthPath path;
  // A table record is used as already calculated, so only the record built here goes through
  // vlSolarPosition.
  SolarRecord noon = day ? day[12] : sunPathRecord(site, n + 1, 21, 12, 0, 0);
  const bool noonValid = day || vlSolarPosition(&noon) == 0;
  int firstHour = 0, lastHour = 23;
  // Rise and set times outside a day (or not numbers) mean the sun neither
  // rises nor sets; the hours are clamped so the loop stays within one day.
  auto inDay = [](double hours) { return hours >= 0 && hours < 24; };
  // Comparisons with NaN are false, so such times also keep the whole-day range 0 to 23.
  if (noonValid && inDay(noon.sunrise) && inDay(noon.sunset)) {
    firstHour = static_cast<int>(noon.sunrise);
    lastHour = static_cast<int>(noon.sunset);
    auto at = [&](double hours, int record, SunPosition* out) {
      SolarRecord r;
      if (day) {
        r = day[record];
      } else {
        // Rounding can carry a time just short of midnight to 86400 seconds, which the clamp
        // brings back to 23:59:59. In the ordinary case 6.5125 hours is 23445 seconds, or 6:30:45.
        const int seconds = std::clamp(static_cast<int>(std::lround(hours * 3600)), 0, 24 * 3600 - 1);
        r = sunPathRecord(site, n + 1, 21, seconds / 3600, seconds / 60 % 60, seconds % 60);
        if (vlSolarPosition(&r) != 0) return false;
      }
      if (!std::isfinite(r.azimuth) || !std::isfinite(r.zenith)) return false;
      *out = SunPosition{r.azimuth, 90 - r.zenith, r.hour, r.minute};
      return true;
    };
    // Sunrise may be filled in although the sunset calculation fails, so both positions count only
    // when hasSunrise is true.
    path.hasSunrise = at(noon.sunrise, 24, &path.sunrise) && at(noon.sunset, 26, &path.sunset);
  }
  // Sunrise at 5.7 and sunset at 18.3 give steps from 5:00 to 18:55. The first and last ones can
  // therefore lie below the horizon, and cylindricalShares leaves those out.
  for (int i = firstHour * 12; i < (lastHour + 1) * 12; i++) {
    SolarRecord r = sunPathRecord(site, n + 1, 21, i / 12, (i % 12) * 5, 0);
    // A failed step is dropped, so neighbours in the list may be more than 5 minutes apart; use
    // their stored hour and minute, not their index.
    if (vlSolarPosition(&r) != 0) continue;
    path.steps.push_back(SunPosition{r.azimuth, 90 - r.zenith, i / 12, (i % 12) * 5});
  }
  return path;
}

Vector openingObservationPoint(const Vector& viewCentre, const Vector& wallStart, const Vector& wallEnd,
                               double openingStart, double openingEnd) {
  const double dx = wallEnd.x - wallStart.x, dy = wallEnd.y - wallStart.y, dz = wallEnd.z - wallStart.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // The negated comparison also catches a NaN length.
  if (!(length > 0) || !std::isfinite(length)) return viewCentre;
  // The opening's extent is a distance along the wall, turned here into a fraction of it. For a
  // wall from (0, 0, 0) to (4, 0, 0) and an opening from 1 to 3 this is 0.5, and the result is (2,
  // -0.01, 0).
  const double middle = (openingStart + openingEnd) / 2 / length;
  // d / |d| x (0, 0, 1): the horizontal right-hand side of the wall.
  const double rx = dy / length, ry = -dx / length;
  Vector o;
  o.x = wallStart.x + dx * middle + 0.01 * rx;
  o.y = wallStart.y + dy * middle + 0.01 * ry;
  o.z = wallStart.z + dz * middle;
  return o;
}

Vector planViewCentre(const Matrix& planTransform, double level) {
  Vector centre{0, 0, 0, 1};
  Matrix inverse;
  // When the inversion fails the centre simply stays at the origin.
  if (kwInvertMatrix(&inverse, &planTransform)) kwTransformVector(&centre, &inverse);
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) centre.x = centre.y = 0;
  centre.z = level;
  centre.w = 1;
  return centre;
}

// Negative sizes become 0, and widening before the multiplication keeps the cell count from
// overflowing an int.
SunMask::SunMask(int w, int h) : w_(std::max(w, 0)), h_(std::max(h, 0)) {
  map_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0);
}

bool SunMask::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return false;
  return map_[static_cast<size_t>(y) * w_ + x] != 0;
}

void SunMask::set(int x, int y) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  uint8_t& cell = map_[static_cast<size_t>(y) * w_ + x];
  // Counting only the first mark keeps masked_ equal to the number of marked cells, however often
  // a pixel is set.
  if (!cell) masked_++;
  cell = 1;
}

// North is +y and east is +x, so azimuth 90 at altitude 0 gives (1, 0, 0). The vector has unit
// length, so a parameter along the ray is also a distance.
Vector sunDirection(double azimuth, double altitude) {
  const double a = radians(azimuth), e = radians(altitude);
  Vector d;
  d.x = std::cos(e) * std::sin(a);
  d.y = std::cos(e) * std::cos(a);
  d.z = std::sin(e);
  d.w = 1;
  return d;
}

bool cylindricalMask(const FaceIndex& index, const Vector& from, SunMask* mask, const MaskProgress& progress) {
  const int w = mask->width(), h = mask->height();
  // Nothing to cast counts as a completed pass, with the mask left as it was.
  if (!sunPlotUsable(w, h) || index.size() == 0) return true;
  const int columns = w - 2 * kSunPlotInset;
  // Columns form the outer loop so that progress can be reported, and the pass stopped, between
  // them. A stop requested after the last column, at 100 percent, still returns false.
  for (int x = kSunPlotInset; x <= w - kSunPlotInset - 1; x++) {
    const double a = cylindricalAzimuth(x, w);
    for (int y = kSunPlotInset; y <= h - kSunPlotInset - 1; y++)
      if (rayHits(index, from, sunDirection(a, cylindricalAltitude(y, h)))) mask->set(x, y);
    if (progress && !progress(100 * (x - kSunPlotInset + 1) / columns)) return false;
  }
  return true;
}

bool polarMask(const FaceIndex& index, const Vector& from, SunMask* mask, const MaskProgress& progress) {
  const int w = mask->width(), h = mask->height();
  const int radius = polarRadius(w, h);
  if (radius <= 0 || index.size() == 0) return true;
  const int cx = w / 2, cy = h / 2;
  for (int x = cx - radius; x < cx + radius; x++) {
    for (int y = cy - radius; y < cy + radius; y++) {
      double azimuth = 0, altitude = 0;
      // The loops cover the square around the disc; its corners are skipped here without casting a
      // ray.
      if (!polarDirection(x, y, w, h, &azimuth, &altitude)) continue;
      if (rayHits(index, from, sunDirection(azimuth, altitude))) mask->set(x, y);
    }
    if (progress && !progress(100 * (x - cx + radius + 1) / (2 * radius))) return false;
  }
  return true;
}

MaskShares cylindricalShares(const SunMask& mask, const std::vector<MonthPath>& paths) {
  MaskShares shares;
  const int w = mask.width(), h = mask.height();
  if (!sunPlotUsable(w, h)) return shares;
  // The divisor is the number of pixels cylindricalMask casts: at 420 x 240 that is 64800, so
  // 16200 marked pixels give 25 percent.
  shares.sky = 100.0 * static_cast<double>(mask.masked()) /
               (static_cast<double>(w - 2 * kSunPlotInset) * static_cast<double>(h - 2 * kSunPlotInset));
  for (const MonthPath& path : paths)
    for (const SunPosition& sun : path.steps) {
      const double X = cylindricalX(sun.azimuth, w), Y = cylindricalY(sun.altitude, h);
      // Finiteness is tested first because converting NaN or an infinity to int is undefined. With
      // h = 240, altitude 0 lands on row 210 and is left out, while altitude 1 lands on row 208
      // and counts.
      if (!std::isfinite(X) || !std::isfinite(Y) || !(static_cast<int>(Y) < h - kSunPlotInset)) continue;
      shares.suns.drawn++;
      if (mask.at(static_cast<int>(X), static_cast<int>(Y))) shares.suns.shaded++;
    }
  return shares;
}

// ANDing turns white into the tint and leaves black lines black, and repeating it with the same
// colour changes nothing more. Rows are packed at 3 bytes a pixel without padding.
void tintPixels(uint8_t* rgb, int w, int h, RgbColour colour, const std::function<bool(int, int)>& inside) {
  if (!rgb) return;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (!inside(x, y)) continue;
      uint8_t* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
      p[0] &= colour.r;
      p[1] &= colour.g;
      p[2] &= colour.b;
    }
}

void tintCylindricalSector(uint8_t* rgb, int w, int h, double wallAzimuth) {
  if (!sunPlotUsable(w, h)) return;
  auto X = [w](double a) { return static_cast<int>(cylindricalX(a, w)); };
  auto Y = [h](double e) { return static_cast<int>(cylindricalY(e, h)); };
  const double a1 = normaliseDegrees(wallAzimuth - 60), a2 = normaliseDegrees(wallAzimuth + 60);
  std::vector<Rect> rects{{X(0), Y(90), X(360), Y(60)}};
  // For a wall azimuth of 180 the view runs from 120 to 240 and leaves a band on each side. For 30
  // it runs from 330 through north to 90, so the outside is the single band from 90 to 330.
  if (a2 > a1) {
    rects.push_back({X(0), Y(90), X(a1), Y(0)});
    rects.push_back({X(a2), Y(90), X(360), Y(0)});
  } else {
    rects.push_back({X(a2), Y(90), X(a1), Y(0)});
  }
  // The rectangles overlap above 60 degrees; the first match decides, so a pixel is tinted once.
  tintPixels(rgb, w, h, kSectorTint, [&](int x, int y) {
    for (const Rect& r : rects)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  });
}

std::vector<PixelPoint> polarSectorOutline(int w, int h, double wallAzimuth, double tilt) {
  std::vector<PixelPoint> points;
  const double radius = std::min(w, h) / 2.0 - 70;
  if (!(radius > 0) || !std::isfinite(wallAzimuth) || !std::isfinite(tilt)) return points;
  const int cx = w / 2, cy = h / 2;
  // Turns a compass azimuth, clockwise from north, into a counter-clockwise angle from the x axis.
  // At 640 x 480 with azimuth 90 and tilt 0 the turn is 0, and alpha 0 gives (490, 240).
  const double turn = radians(90 - wallAzimuth), c = std::cos(turn), s = std::sin(turn);
  for (int alpha = -90; alpha <= 90; alpha += 5) {
    // (R cos alpha cos tilt, R sin alpha), turned counter-clockwise by 90 - azimuth, y up.
    const double px = radius * std::cos(radians(alpha)) * std::cos(radians(tilt));
    const double py = radius * std::sin(radians(alpha));
    const double vx = px * c - py * s, vy = px * s + py * c;
    points.push_back(PixelPoint{cx + static_cast<int>(vx), cy + static_cast<int>(-vy)});
  }
  return points;
}

void tintPolarSector(uint8_t* rgb, int w, int h, double wallAzimuth) {
  const double radius = std::min(w, h) / 2.0 - 70;
  if (!(radius > 0)) return;
  const double cx = w / 2, cy = h / 2;
  const double a = radians(wallAzimuth);
  const double ux = std::sin(a), uy = std::cos(a);  // facing direction, y up
  const double cosTilt = std::cos(radians(60));
  tintPixels(rgb, w, h, kSectorTint, [&](int x, int y) {
    const double dx = x - cx, dy = -(y - cy);
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > radius) return false;
    // The half ellipse in front of the opening: along u up to R cos 60, across up to R.
    const double along = dx * ux + dy * uy, across = dx * uy - dy * ux;
    if (along >= 0) {
      // The ellipse reaches R / 2 ahead and R to each side. With R = 170, a pixel 80 straight
      // ahead is tinted and one 90 ahead is not.
      const double p = along / (radius * cosTilt), q = across / radius;
      if (p * p + q * q <= 1) return true;
    }
    if (d == 0) return false;
    const double azimuth = normaliseDegrees(degrees(kPi / 2 - std::atan2(dy, dx)));
    double off = std::fabs(normaliseDegrees(azimuth - wallAzimuth));
    // Folds the difference to at most 180 so that north is no seam: azimuth 350 against a wall at
    // 10 gives 340, then 20, which is inside the view.
    if (off > 180) off = 360 - off;
    return off > 60;
  });
}
