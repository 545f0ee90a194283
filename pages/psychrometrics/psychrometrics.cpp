/*
 * Computes the numbers behind the chart without shared state: relations of moist air, the linear
 * mapping between air states and pixels, and two analyses of the climate table. The humidity
 * relations rest on the mixing ratio w = 620.69 pv / (p - pv), pv being the vapour pressure,
 * solved for whichever quantity is wanted. A frame must be made before the zones, which are built
 * in degrees and g/kg, turned into pixels through it and completed by intersecting lines in pixel
 * space. The Mahoney analysis needs only the climate table. Both analyses leave their valid flag
 * false when the climate values they depend on are not finite.
 */
#include "psychrometrics.h"

#include <cmath>

double kvStationPressure(double altitude) {
  double base = 1 + altitude * 0.0065 / (-288);
  // The negated test also catches a NaN altitude, which would pass a plain base <= 0.
  if (!(base > 0)) return NAN;  // beyond the top of the standard atmosphere
  // The last factors turn hPa into mmHg: at altitude 0 the base is 1 and 1013.25 * 0.7500615 gives
  // 760.
  return 1013.25 * std::pow(base, 5.255) * 7.500615 / 10;
}

double kvSaturationPressure(double t) { return 4.58146078 * std::exp(17.2694 * t / (t + 238.3)); }

// With pv = rh / 100 * es this is 620.69 pv / (p - pv), divided through by pv. Where pv reaches p
// the divisor becomes 0, and past that the result is negative, so a very low pressure can yield
// humidities below zero.
double kvHumidityAtRH(double rh, double t, double p) {
  return 620.69 / ((100 * p / rh) / kvSaturationPressure(t) - 1);
}

// Inverse of kvHumidityAtRH: the vapour pressure w p / (620.69 + w) as a percentage of the
// saturation pressure.
double kvRelativeHumidity(double t, double w, double p) {
  double es = kvSaturationPressure(t);
  return w * 100 * p / (es * 620.69 + w * es);
}

double kvEnthalpy(double t, double w) { return 1.022 * t + w * (2.006 * t + 2445) / 1000; }

double kvSpecificVolume(double t, double w, double p) {
  return (w / 1000 + 0.62069) * 0.06237 * (t + 273.15) / (p * 0.018);
}

// Recovers the vapour pressure from w and solves the formula of kvSaturationPressure for t; l is
// that formula's exponent.
double kvDewPoint(double w, double p) {
  double l = std::log(w * p / ((w + 620.69) * 4.58146078));
  return 238.3 * l / (17.2694 - l);
}

// The vapour pressure falls below saturation at tw in proportion to t - tw; at t = tw the result
// is the saturation humidity itself.
double kvWetBulbHumidity(double tw, double t, double p) {
  double e = kvSaturationPressure(tw) - 0.000662 * p * (t - tw);
  return 620.69 * e / (p - e);
}

kvAirState kvReadAirState(double t, double w, double p) {
  return {t, w, kvRelativeHumidity(t, w, p), kvEnthalpy(t, w), kvSpecificVolume(t, w, p),
          kvDewPoint(w, p)};
}

kvPsychroFrame kvMakePsychroFrame(int width, int height) {
  return kvMakePsychroFrameIn(width, height, 30, 30, width - 30, height - 30);
}

kvPsychroFrame kvMakePsychroFrameIn(int width, int height, int left, int top, int right, int bottom) {
  kvPsychroFrame f;
  f.width = width;
  f.height = height;
  f.left = left, f.top = top, f.right = right, f.bottom = bottom;
  // Pixels per degree and per g/kg over the fixed spans: a plot from 30 to 680 across gives 10
  // pixels per degree.
  f.sx = (right - left) / 65.0;
  f.sy = (bottom - top) / 50.0;
  f.plottable = right > left && bottom > top;
  return f;
}

bool kvPsychroPixelToAir(const kvPsychroFrame& frame, int x, int y, double* t, double* w) {
  if (!frame.plottable) return false;
  if (x < frame.left || x > frame.right || y < frame.top || y > frame.bottom) return false;
  *t = (x - frame.left) / frame.sx - 10;
  *w = (frame.bottom - y) / frame.sy;
  return true;
}

kvAirState kvReadAirStateOnChart(double t, double w, double p) {
  kvAirState s = kvReadAirState(t, w, p);
  // Negated so that a NaN saturation limit also blanks both values.
  if (!(w <= kvHumidityAtRH(100, t, p))) s.rh = s.td = NAN;
  return s;
}

// A NaN maximum fails the comparison and is passed over. With no maximum above 0 both temperatures
// stay 0, so callers then work with a mean and a daily swing of 0.
kvWarmestMonth kvFindWarmestMonth(const kvClimateTable& meteo) {
  kvWarmestMonth m;
  double best = 0;
  for (int i = 0; i < 12; ++i)
    if (meteo[1][i] > best) {
      best = meteo[1][i];
      m.month = i;
      m.tmax = meteo[1][i];
      m.tmin = meteo[0][i];
    }
  return m;
}

namespace {

struct Point2 {
  double x, y;
};

// Truncation toward zero of a pixel coordinate; callers have checked it is finite.
int truncate(double v) {
  // Clamped first because converting a double outside the range of int is undefined. NaN would
  // slip through both tests.
  if (v > 1e7) v = 1e7;
  if (v < -1e7) v = -1e7;
  return static_cast<int>(v);
}

kvPixel pixel(const kvPsychroFrame& f, double t, double w) {
  return {truncate(f.x(t)), truncate(f.y(w))};
}

Point2 toDouble(kvPixel p) { return {double(p.x), double(p.y)}; }

// Crossing of the lines a + s da and b + u db; false when they are parallel.
bool cross(Point2 a, Point2 da, Point2 b, Point2 db, kvPixel* out) {
  double det = da.x * db.y - da.y * db.x;
  if (std::fabs(det) < 1e-12) return false;
  // Solves for the distance along the first line only; out is written only when a crossing is
  // found.
  double s = ((b.x - a.x) * db.y - (b.y - a.y) * db.x) / det;
  double x = a.x + s * da.x, y = a.y + s * da.y;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  *out = {truncate(x), truncate(y)};
  return true;
}

}  // namespace

kvBioclimaticZones kvComputeBioclimaticZones(const kvPsychroFrame& f, double p,
                                            const kvClimateTable& meteo) {
  kvBioclimaticZones z;
  if (!f.plottable || !std::isfinite(p) || !(p > 0)) return z;
  double sum = 0;
  for (int i = 0; i < 12; ++i) sum += (meteo[0][i] + meteo[1][i]) / 2;
  z.tm = sum / 12;
  z.tn = 17.6 + 0.31 * z.tm;
  double w50 = kvHumidityAtRH(50, z.tn, p);
  double* x = z.x;
  // Left edge of the comfort zone at 12 g/kg. For tm = 20 at 760 mmHg, tn is 23.8 and w50 about
  // 9.11, so x[1] is about 21.09 and x[2] 25.09; down at 4 g/kg the edges move right to about
  // 22.51 and 27.31.
  x[1] = z.tn + 0.025 * (w50 - 12) * (z.tn - 14) - 2;
  x[2] = x[1] + 4;
  x[3] = x[1] + 0.2 * (x[1] - 14);
  x[4] = x[2] + 0.2 * (x[2] - 14);
  z.tx = z.tn + 0.36 - 9.33;
  kvWarmestMonth warm = kvFindWarmestMonth(meteo);
  z.dr = warm.tmax - warm.tmin;
  // The zones ending at x[5] and x[7] widen with the warmest month's daily swing: a swing of 10
  // degrees adds 5 and 8 degrees to x[2].
  x[5] = x[2] + 0.5 * z.dr;
  x[6] = x[5] + 0.2 * (x[5] - 14);
  x[7] = x[2] + 0.8 * z.dr;
  x[8] = x[7] + 0.2 * (x[7] - 14);
  x[9] = x[2] + 5;
  x[10] = x[9] + 0.1 * (x[9] - 14);
  x[11] = x[9] - 0.18 * (x[9] - 14);
  double es1 = kvSaturationPressure(x[1]);
  // Relative humidity of the corner (x[1], 12). Holding it one degree warmer gives wa, a second
  // point that fixes the direction of the line towards r14.
  double rha = 12 * 100 * p / (es1 * 620.69 + 12 * es1);
  double wa = kvHumidityAtRH(rha, x[1] + 1, p);
  double hlw = kvHumidityAtRH(100, z.tx, p);
  double a90l = kvHumidityAtRH(90, x[1], p), a90r = kvHumidityAtRH(90, x[11], p);
  // A non-finite climate value (or a pressure the formulas cannot use) makes
  // every zone undefined: draw none rather than let NaN reach the pixels.
  for (double v : {z.tm, z.dr, w50, x[1], x[5], x[6], x[7], x[8], x[10], x[11], wa, hlw, a90l, a90r})
    if (!std::isfinite(v)) return z;
  z.tl = pixel(f, x[1], 12);
  z.tr = pixel(f, x[2], 12);
  z.br = pixel(f, x[4], 4);
  z.bl = pixel(f, x[3], 4);
  z.hl = pixel(f, z.tx, hlw);
  z.m14 = pixel(f, x[5], 14);
  z.m4 = pixel(f, x[6], 4);
  z.v14 = pixel(f, x[7], 14);
  z.v4 = pixel(f, x[8], 4);
  z.a12 = pixel(f, x[9], 12);
  z.a4 = pixel(f, x[10], 4);
  z.a90l = pixel(f, x[1], a90l);
  z.a90r = pixel(f, x[11], a90r);
  z.e0 = pixel(f, z.tn + 12, 0);
  z.i0 = pixel(f, z.tn + 15, 0);
  // S12: the horizontal through TL against the saturation chord that reaches 12 g/kg.
  int k1 = -1;
  // k - 10 is the temperature, so the search covers the chart from -10 to 55 in whole degrees. At
  // 760 mmHg saturation first reaches 12 g/kg at 17 degrees, and the chord runs from 16 to 17.
  for (int k = 0; k <= 65; ++k)
    if (kvHumidityAtRH(100, k - 10, p) >= 12) {
      k1 = k;
      break;
    }
  // k1 = 0 has no chord end to its left on the chart, so s12 is left out then, as when nothing was
  // found.
  if (k1 >= 1) {
    double ta = k1 - 11, tb = k1 - 10;
    Point2 pa{f.x(ta), f.y(kvHumidityAtRH(100, ta, p))};
    Point2 pb{f.x(tb), f.y(kvHumidityAtRH(100, tb, p))};
    z.hasS12 = cross(toDouble(z.tl), {1, 0}, pa, {pb.x - pa.x, pb.y - pa.y}, &z.s12);
  }
  Point2 tl = toDouble(z.tl);
  Point2 ra{f.x(x[1] + 1), f.y(wa)};
  z.hasR14 = cross(toDouble(z.m14), {1, 0}, tl, {ra.x - tl.x, ra.y - tl.y}, &z.r14);
  // One step along the 0 degree wet-bulb line supplies the slope shared by the lines from tr and
  // bl. The first is cut by the vertical through e0, the second by the zero humidity axis.
  Point2 d0{f.x(-10), f.y(kvWetBulbHumidity(0, -10, p))};
  Point2 d1{f.x(-9), f.y(kvWetBulbHumidity(0, -9, p))};
  Point2 d{d1.x - d0.x, d1.y - d0.y};
  if (std::isfinite(d.x) && std::isfinite(d.y)) {
    z.hasEX = cross(toDouble(z.e0), {0, 1}, toDouble(z.tr), d, &z.ex);
    z.hasEB = cross(Point2{f.x(0), f.y(0)}, {1, 0}, toDouble(z.bl), d, &z.eb);
  }
  z.valid = true;
  return z;
}

namespace {

// Comfort limits [band][limit][group]: band 0 above 20, 1 from 15 to 20, 2
// below 15; limits day lower, day upper, night lower, night upper.
const int kComfort[3][4][4] = {
    {{26, 25, 23, 22}, {34, 31, 29, 27}, {17, 17, 17, 17}, {25, 24, 23, 21}},
    {{23, 22, 21, 20}, {32, 30, 28, 25}, {14, 14, 14, 14}, {23, 22, 21, 20}},
    {{21, 20, 19, 18}, {30, 27, 26, 24}, {12, 12, 12, 12}, {21, 20, 19, 18}},
};

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

kvMahoneyResult kvComputeMahoney(const kvClimateTable& meteo) {
  kvMahoneyResult r;
  kvWarmestMonth warm = kvFindWarmestMonth(meteo);
  double amt = (warm.tmax + warm.tmin) / 2;
  if (!std::isfinite(amt)) return r;
  // The boundaries 15 and 20 both belong to the middle band.
  int band = amt > 20 ? 0 : (amt >= 15 ? 1 : 2);
  for (int i = 0; i < 12; ++i) {
    double tmin = meteo[0][i], tmax = meteo[1][i];
    double rhm = (meteo[2][i] + meteo[3][i]) / 2;
    double rain = (meteo[4][i] + meteo[5][i]) / 2;
    // A month with a non-finite value counts for no indicator.
    if (!std::isfinite(tmin) || !std::isfinite(tmax) || !std::isfinite(rhm) || !std::isfinite(rain))
      continue;
    int g = rhm < 30 ? 1 : rhm < 50 ? 2 : rhm < 70 ? 3 : 4;
    const auto& lim = kComfort[band];
    // A temperature equal to a limit counts as comfortable. With band 0 and 40 % humidity (g = 2),
    // a maximum of 35 exceeds 31 and a minimum of 18 lies within 17 to 24, so day is 2 and night
    // 1; the swing of 17 then raises both a1 and a2.
    int day = tmax < double(lim[0][g - 1]) ? 0 : tmax > double(lim[1][g - 1]) ? 2 : 1;
    int night = tmin < double(lim[2][g - 1]) ? 0 : tmin > double(lim[3][g - 1]) ? 2 : 1;
    double dr = tmax - tmin;
    if (day == 2 && (g == 4 || ((g == 2 || g == 3) && dr < 10))) ++r.h1;
    if (day == 1 && g == 4) ++r.h2;
    if (rain > 200) ++r.h3;
    if (g <= 3 && dr > 10) ++r.a1;
    if ((night == 2 && g <= 2) || (day == 2 && night == 1 && g <= 2 && dr > 10)) ++r.a2;
    if (day == 0) ++r.a3;
  }
  // Flags f[0] to f[14] form groups in which exactly one is set: 0-1, 2-4, 5-7, 8-10, 11-12 and
  // 13-14. The groups match the repeated numbers in kvMahoneyHeading, so a changed range must
  // leave no gap or overlap within its group. f[15] and f[16] stand alone.
  auto& f = r.recommend;
  f[0] = r.a1 <= 10 || (in(r.a1, 11, 12) && in(r.a3, 5, 12));
  f[1] = in(r.a1, 11, 12) && in(r.a3, 0, 4);
  f[2] = in(r.h1, 11, 12);
  f[3] = in(r.h1, 2, 10);
  f[4] = in(r.h1, 0, 1);
  f[5] = in(r.h1, 3, 12) || (in(r.h1, 1, 2) && in(r.a1, 0, 5));
  f[6] = (in(r.h1, 1, 2) && in(r.a1, 6, 12)) || (r.h1 == 0 && in(r.h2, 2, 12));
  f[7] = r.h1 == 0 && in(r.h2, 0, 1);
  f[8] = in(r.a1, 0, 1) && r.a3 == 0;
  f[9] = in(r.a1, 11, 12) && in(r.a3, 0, 1);
  f[10] = !f[8] && !f[9];
  f[11] = in(r.a1, 0, 2);
  f[12] = in(r.a1, 3, 12);
  f[13] = in(r.a1, 0, 5);
  f[14] = in(r.a1, 6, 12);
  f[15] = in(r.a2, 2, 12);
  f[16] = in(r.h3, 3, 12);
  r.valid = true;
  return r;
}

int kvMahoneyHeading(int n) {
  static const int heading[17] = {704, 704, 791, 791, 791, 607, 607, 607, 225,
                                  225, 225, 213, 213, 772, 772, 732, 759};
  return n >= 1 && n <= 17 ? heading[n - 1] : 0;
}
