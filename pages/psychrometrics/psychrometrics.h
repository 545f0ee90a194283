// Moist-air relations of the bioclimatic chart, its pixel frame, the comfort
// and strategy zones built from the climate table, and the Mahoney analysis.
// Everything here is plain computation (no window), so the chart, the page's
// pointer read-out and the tests share one implementation. Units: air and dew
// point temperatures in degrees C, absolute humidity in g of water per kg of
// dry air, relative humidity in %, pressures in mmHg.
#pragma once

#include <array>

// Station pressure of the standard atmosphere at the altitude (m): 760 mmHg at
// sea level. Above about 44.3 km the atmosphere model has no pressure; NaN then.
double kvStationPressure(double altitude);
// Saturation vapour pressure over water (Magnus-type formula).
double kvSaturationPressure(double t);
// Absolute humidity of air at relative humidity rh, temperature t, pressure p.
double kvHumidityAtRH(double rh, double t, double p);
double kvRelativeHumidity(double t, double w, double p);
double kvEnthalpy(double t, double w);                 // kJ/kg
double kvSpecificVolume(double t, double w, double p);  // m3/kg
double kvDewPoint(double w, double p);                  // -inf at w = 0
// Absolute humidity on the wet-bulb line of wet-bulb temperature tw at t.
double kvWetBulbHumidity(double tw, double t, double p);

// The six values of the pointer read-out.
struct kvAirState {
  double t, w, rh, h, v, td;
};
kvAirState kvReadAirState(double t, double w, double p);
// The read-out of a point of the chart: as kvReadAirState, but above the
// saturation curve (no air holds that much vapour at t) the relative humidity
// and the dew point, which would read over 100 % and above t, are NaN; the
// enthalpy and specific volume follow their lines, which the chart draws
// there too.
kvAirState kvReadAirStateOnChart(double t, double w, double p);

// The chart's frame: t from -10 to 55 across, w from 0 to 50 up, over the
// plot rectangle [left, right] x [top, bottom] of a W x H drawing.
struct kvPsychroFrame {
  int width = 0, height = 0;
  int left = 30, top = 30, right = 0, bottom = 0;
  double sx = 0, sy = 0;
  // False when the plot has no width or no height: the scale is then zero or
  // negative and cannot be inverted, so only the frame and the title are
  // drawn and the pointer gets no read-out.
  bool plottable = false;
  double x(double t) const { return left + sx * (t + 10); }
  double y(double w) const { return bottom - sy * w; }
};
// The plot inset 30 pixels from every edge of the drawing.
kvPsychroFrame kvMakePsychroFrame(int width, int height);
// The plot over the given rectangle of a width x height drawing.
kvPsychroFrame kvMakePsychroFrameIn(int width, int height, int left, int top, int right, int bottom);
// Air temperature and humidity under the pixel (x, y); false (and nothing
// written) when the frame is not plottable or the pixel is off the plot.
bool kvPsychroPixelToAir(const kvPsychroFrame& frame, int x, int y, double* t, double* w);

struct kvPixel {
  int x = 0, y = 0;
};

// The climate table as the document holds it: 10 rows of 12 months.
using kvClimateTable = double[10][12];

// The warmest month: the first with the largest maximum temperature, searched
// from 0 with a strictly-greater comparison; -1 when no maximum is above 0.
struct kvWarmestMonth {
  int month = -1;
  double tmax = 0, tmin = 0;
};
kvWarmestMonth kvFindWarmestMonth(const kvClimateTable& meteo);

// The comfort zone and the strategy zones in pixels. Segments whose ends
// cannot be computed (parallel construction lines, no saturation chord at
// 12 g/kg) are left out; with a non-finite climate or pressure nothing is
// valid and no zone is drawn.
struct kvBioclimaticZones {
  bool valid = false;
  double tm = 0, tn = 0, x[12] = {}, tx = 0, dr = 0;
  kvPixel tl, tr, br, bl, hl, m14, m4, v14, v4, a12, a4, a90l, a90r, e0, i0;
  kvPixel s12, r14, ex, eb;
  bool hasS12 = false, hasR14 = false, hasEX = false, hasEB = false;
};
kvBioclimaticZones kvComputeBioclimaticZones(const kvPsychroFrame& frame, double p,
                                            const kvClimateTable& meteo);

// Mahoney tables: the six indicators (months counted) and the 17 flags.
struct kvMahoneyResult {
  bool valid = false;  // false when the warmest month's temperatures are not finite
  int h1 = 0, h2 = 0, h3 = 0, a1 = 0, a2 = 0, a3 = 0;
  std::array<bool, 17> recommend{};  // recommendation n is recommend[n - 1]
};
kvMahoneyResult kvComputeMahoney(const kvClimateTable& meteo);
// The heading text number of recommendation n (1 to 17) and its own text (878 + n - 1).
int kvMahoneyHeading(int n);
