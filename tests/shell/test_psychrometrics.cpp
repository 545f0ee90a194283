// The moist-air relations, the chart frame and its inverse, the zones and the
// Mahoney analysis, all without a window.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "pages/psychrometrics/psychrometrics.h"

namespace {

TEST(Psychrometrics, ReferenceAirState) {
  double p = kvStationPressure(0);
  EXPECT_NEAR(p, 759.9998, 5e-5);
  kvAirState s = kvReadAirState(20, 7.2072, p);
  EXPECT_NEAR(s.rh, 50.00, 0.005);
  EXPECT_NEAR(s.h, 38.35, 0.005);
  EXPECT_NEAR(s.v, 0.84, 0.005);
  EXPECT_NEAR(s.td, 9.23, 0.005);
  EXPECT_NEAR(kvHumidityAtRH(100, 20, p), 14.58, 0.005);
  // The relations invert one another: w at RH gives RH back, and the dew
  // point is the temperature at which that w saturates.
  for (double t : {-10.0, 0.0, 17.5, 35.0, 55.0})
    for (double rh : {10.0, 55.0, 100.0}) {
      double w = kvHumidityAtRH(rh, t, p);
      EXPECT_NEAR(kvRelativeHumidity(t, w, p), rh, 1e-9) << t << " " << rh;
      EXPECT_NEAR(kvHumidityAtRH(100, kvDewPoint(w, p), p), w, 1e-9) << t << " " << rh;
    }
  // The wet-bulb line of tw passes the saturation curve at t = tw.
  EXPECT_NEAR(kvWetBulbHumidity(15, 15, p), kvHumidityAtRH(100, 15, p), 1e-9);
}

// The read-out of a point of the chart against moist-air physics written
// here: the saturation pressure of water after Alduchov and Eskridge (hPa),
// the mixing ratio w = 622 e / (p - e) g/kg. Below the saturation curve the
// relative humidity and the dew point agree with it; above the curve no air
// holds that vapour, so neither has a value (the chart reads "-").
TEST(Psychrometrics, ReadOutHasNoHumidityOrDewPointAboveSaturation) {
  const double pressureHPa = 1013.25, p = kvStationPressure(0);
  auto saturation = [](double t) { return 6.1094 * std::exp(17.625 * t / (t + 243.04)); };
  auto mixing = [&](double e) { return 622 * e / (pressureHPa - e); };
  const struct {
    double t, share;  // air temperature, vapour pressure as a share of saturation
  } cases[] = {{-5, 0.5}, {20, 0.3}, {20, 0.98}, {35, 0.6}, {20, 1.05}, {20, 2.9}, {5, 1.5}, {40, 1.2}};
  for (const auto &c : cases) {
    const double e = c.share * saturation(c.t), w = mixing(e);
    const kvAirState s = kvReadAirStateOnChart(c.t, w, p);
    EXPECT_DOUBLE_EQ(s.t, c.t);
    EXPECT_DOUBLE_EQ(s.w, w);
    // The enthalpy and specific volume follow their lines on either side.
    EXPECT_NEAR(s.h, 1.006 * c.t + w / 1000 * (2501 + 1.86 * c.t), 0.02 * std::fabs(s.h) + 0.5) << c.t;
    EXPECT_TRUE(std::isfinite(s.v)) << c.t;
    if (c.share <= 1) {
      EXPECT_NEAR(s.rh, 100 * c.share, 1.0) << c.t << " " << c.share;
      // The dew point: the temperature whose saturation pressure is e.
      const double l = std::log(e / 6.1094), dew = 243.04 * l / (17.625 - l);
      EXPECT_NEAR(s.td, dew, 0.3) << c.t << " " << c.share;
      EXPECT_LE(s.td, c.t + 1e-9);
    } else {
      EXPECT_TRUE(std::isnan(s.rh)) << c.t << " " << c.share << ": " << s.rh;
      EXPECT_TRUE(std::isnan(s.td)) << c.t << " " << c.share << ": " << s.td;
    }
  }
  // On the curve itself the air is saturated: 100 % and a dew point of t.
  const double wSaturated = kvHumidityAtRH(100, 25, p);
  EXPECT_NEAR(kvReadAirStateOnChart(25, wSaturated, p).rh, 100, 1e-9);
  EXPECT_NEAR(kvReadAirStateOnChart(25, wSaturated, p).td, 25, 1e-9);
}

TEST(Psychrometrics, PressureBeyondTheAtmosphereIsNotANumber) {
  EXPECT_LT(kvStationPressure(3000), kvStationPressure(0));
  EXPECT_TRUE(std::isfinite(kvStationPressure(44000)));
  EXPECT_TRUE(std::isnan(kvStationPressure(44400)));
  EXPECT_TRUE(std::isnan(kvStationPressure(1e6)));
}

TEST(PsychroFrame, CornersAndSmallDrawings) {
  struct Case {
    int w, h;
    bool plottable;
  } cases[] = {{800, 600, true}, {61, 61, true}, {60, 600, false}, {800, 60, false}, {10, 10, false}, {0, 0, false}};
  for (const Case& c : cases) {
    kvPsychroFrame f = kvMakePsychroFrame(c.w, c.h);
    EXPECT_EQ(f.plottable, c.plottable) << c.w << "x" << c.h;
    double t = 99, w = 99;
    bool read = kvPsychroPixelToAir(f, 30, c.h - 30, &t, &w);
    EXPECT_EQ(read, c.plottable) << c.w << "x" << c.h;
    if (!read) {
      EXPECT_EQ(t, 99);  // nothing written: no infinite coordinates leak out
      continue;
    }
    EXPECT_NEAR(t, -10, 1e-9);
    EXPECT_NEAR(w, 0, 1e-9);
    ASSERT_TRUE(kvPsychroPixelToAir(f, c.w - 30, 30, &t, &w));
    EXPECT_NEAR(t, 55, 1e-9);
    EXPECT_NEAR(w, 50, 1e-9);
    EXPECT_FALSE(kvPsychroPixelToAir(f, 29, 100 < c.h ? 100 : 40, &t, &w));
    EXPECT_FALSE(kvPsychroPixelToAir(f, 40, c.h - 29, &t, &w));
  }
}

void fill(kvClimateTable& m, double v) {
  for (auto& row : m)
    for (double& x : row) x = v;
}

TEST(BioclimaticZones, ZeroClimateAndWarmestMonth) {
  kvClimateTable m;
  fill(m, 0);
  kvPsychroFrame f = kvMakePsychroFrame(710, 560);
  kvBioclimaticZones z = kvComputeBioclimaticZones(f, kvStationPressure(0), m);
  ASSERT_TRUE(z.valid);
  EXPECT_DOUBLE_EQ(z.tn, 17.6);
  EXPECT_DOUBLE_EQ(z.dr, 0);
  EXPECT_NEAR(z.tn - z.tx, 8.97, 1e-12);
  // With no daily range zone 3 has no area: M and V stand at the comfort corners.
  EXPECT_EQ(z.m14.x, z.v14.x);
  EXPECT_EQ(z.m4.x, z.br.x);
  EXPECT_EQ(z.v4.x, z.br.x);
  EXPECT_NEAR(z.x[2] - z.x[1], 4, 1e-12);
  EXPECT_NEAR(z.x[4] - z.x[3], 4.8, 1e-12);
  EXPECT_TRUE(z.hasS12 && z.hasR14 && z.hasEX && z.hasEB);
  EXPECT_EQ(z.s12.y, z.tl.y);
  EXPECT_EQ(z.ex.x, z.e0.x);

  // Two months share the largest maximum: the earlier one is the warmest.
  m[1][3] = 30;
  m[0][3] = 10;
  m[1][7] = 30;
  m[0][7] = 20;
  kvWarmestMonth warm = kvFindWarmestMonth(m);
  EXPECT_EQ(warm.month, 3);
  EXPECT_DOUBLE_EQ(kvComputeBioclimaticZones(f, kvStationPressure(0), m).dr, 20);
}

TEST(BioclimaticZones, NonFiniteInputsDrawNoZone) {
  kvClimateTable m;
  fill(m, 15);
  kvPsychroFrame f = kvMakePsychroFrame(710, 560);
  ASSERT_TRUE(kvComputeBioclimaticZones(f, kvStationPressure(0), m).valid);
  EXPECT_FALSE(kvComputeBioclimaticZones(f, kvStationPressure(50000), m).valid);
  EXPECT_FALSE(kvComputeBioclimaticZones(kvMakePsychroFrame(60, 560), kvStationPressure(0), m).valid);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    kvClimateTable b;
    fill(b, 15);
    b[0][5] = bad;
    EXPECT_FALSE(kvComputeBioclimaticZones(f, kvStationPressure(0), b).valid);
  }
}

// One month's climate repeated over the year; rows Tmin, Tmax, RHmin, RHmax, Pmin, Pmax.
kvMahoneyResult mahoney(double tmin, double tmax, double rhmin, double rhmax, double rain) {
  kvClimateTable m;
  fill(m, 0);
  for (int i = 0; i < 12; ++i) {
    m[0][i] = tmin;
    m[1][i] = tmax;
    m[2][i] = rhmin;
    m[3][i] = rhmax;
    m[4][i] = m[5][i] = rain;
  }
  return kvComputeMahoney(m);
}

std::string flags(const kvMahoneyResult& r) {
  std::string s;
  for (int n = 1; n <= 17; ++n)
    if (r.recommend[n - 1]) s += std::to_string(n) + " ";
  return s;
}

TEST(Mahoney, IndicatorsAndRecommendations) {
  struct Case {
    const char* name;
    double tmin, tmax, rhmin, rhmax, rain;
    int h1, h2, h3, a1, a2, a3;
    const char* recommend;
  } cases[] = {
      // Every value 0: cold all year.
      {"zero", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, "1 5 8 11 12 14 "},
      // Hot and humid (group 4, day above 27): air movement essential, heavy rain.
      {"hot humid", 24, 33, 70, 90, 250, 12, 0, 12, 0, 0, 0, "1 3 6 9 12 14 17 "},
      // Hot and dry with a large daily range: thermal storage, outdoor sleeping.
      {"hot dry", 20, 40, 10, 30, 0, 0, 0, 0, 12, 12, 0, "2 5 8 10 13 15 16 "},
      // Daily range exactly 10 counts for neither storage nor air movement by range.
      {"range 10", 25, 35, 40, 50, 0, 0, 0, 0, 0, 12, 0, "1 5 8 9 12 14 16 "},
  };
  for (const Case& c : cases) {
    kvMahoneyResult r = mahoney(c.tmin, c.tmax, c.rhmin, c.rhmax, c.rain);
    ASSERT_TRUE(r.valid) << c.name;
    EXPECT_EQ(r.h1, c.h1) << c.name;
    EXPECT_EQ(r.h2, c.h2) << c.name;
    EXPECT_EQ(r.h3, c.h3) << c.name;
    EXPECT_EQ(r.a1, c.a1) << c.name;
    EXPECT_EQ(r.a2, c.a2) << c.name;
    EXPECT_EQ(r.a3, c.a3) << c.name;
    EXPECT_EQ(flags(r), c.recommend) << c.name;
  }
  EXPECT_EQ(kvMahoneyHeading(11), 225);
  EXPECT_EQ(kvMahoneyHeading(17), 759);
}

TEST(Mahoney, BandEdgesAndBadValues) {
  // AMT exactly 20 is in the 15-to-20 band, where a maximum of 25 is above
  // the day lower limit (23) of group 1; just above 20 the limit is 26.
  EXPECT_EQ(mahoney(15, 25, 10, 20, 0).a3, 0);
  EXPECT_EQ(mahoney(15.2, 25, 10, 20, 0).a3, 12);
  // A mean humidity of 100 % is group 4: a comfortable day there counts for H2.
  EXPECT_EQ(mahoney(20, 26, 100, 100, 0).h2, 12);
  kvClimateTable m;
  fill(m, 10);
  m[1][2] = std::numeric_limits<double>::quiet_NaN();
  kvMahoneyResult skip = kvComputeMahoney(m);
  ASSERT_TRUE(skip.valid);
  EXPECT_EQ(skip.a3, 11);  // the month with NaN counts for nothing
  m[1][2] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(kvComputeMahoney(m).valid);  // warmest month infinite: no list
}

// A hot desert year: monthly normals of Riyadh rounded to whole numbers
// (mean daily maximum and minimum, morning and afternoon relative humidity,
// rain), the kind of climate used as the hot-dry example of the Mahoney
// tables. Indicator table worked by hand with the tables' rules, month by
// month (HG humidity group, day/night stress 0 cold 1 comfort 2 hot):
//   the warmest month is July (43/28, August ties later): AMT 35.5, band above 20
//   (the tables' own AMT (43 + 8) / 2 = 25.5 gives the same band);
//   Jan 20/8 RH 47.5 HG2 day0 night0 DR12: A1 A3     Jul 43/28 RH 14 HG1 day2 night2: A1 A2
//   Feb 23/10 RH 40 HG2 day0 night0 DR13: A1 A3      Aug 43/28 RH 15.5 HG1 day2 night2: A1 A2
//   Mar 27/14 RH 36 HG2 day1 night0 DR13: A1         Sep 40/25 RH 17.5 HG1 day2 night1 DR15: A1 A2
//   Apr 33/19 RH 32.5 HG2 day2 night1 DR14: A1 A2    Oct 34/20 RH 24.5 HG1 day1 (34 is not above 34): A1
//   May 39/25 RH 21 HG1 day2 night1 (25 is not above 25) DR14: A1 A2
//   Jun 42/27 RH 14 HG1 day2 night2 DR15: A1 A2      Nov 27/14 RH 36 HG2 day1 night0 DR13: A1
//                                                    Dec 22/10 RH 45 HG2 day0 night0 DR12: A1 A3
//   H1 0, H2 0, H3 0 (no month above 200 mm), A1 12, A2 6, A3 3.
// Recommendations: 2 courtyard (A1 11-12, A3 0-4), 5 compact estates, 8 no air
// movement, 11 medium openings (A3 3 rules out 10), 13 heavy walls, 15 heavy
// roofs, 16 outdoor sleeping.
TEST(Mahoney, HotDesertYearWorkedByHand) {
  const double tmax[12] = {20, 23, 27, 33, 39, 42, 43, 43, 40, 34, 27, 22};
  const double tmin[12] = {8, 10, 14, 19, 25, 27, 28, 28, 25, 20, 14, 10};
  const double rhMorning[12] = {65, 55, 50, 45, 30, 20, 20, 22, 25, 35, 50, 60};
  const double rhAfternoon[12] = {30, 25, 22, 20, 12, 8, 8, 9, 10, 14, 22, 30};
  const double rain[12] = {12, 8, 20, 25, 8, 0, 0, 0, 0, 1, 6, 12};
  kvClimateTable m;
  fill(m, 0);
  for (int i = 0; i < 12; ++i) {
    m[0][i] = tmin[i];
    m[1][i] = tmax[i];
    m[2][i] = rhAfternoon[i];
    m[3][i] = rhMorning[i];
    m[4][i] = m[5][i] = rain[i];
  }
  EXPECT_EQ(kvFindWarmestMonth(m).month, 6);
  const kvMahoneyResult r = kvComputeMahoney(m);
  ASSERT_TRUE(r.valid);
  EXPECT_EQ((std::array<int, 6>{r.h1, r.h2, r.h3, r.a1, r.a2, r.a3}), (std::array<int, 6>{0, 0, 0, 12, 6, 3}));
  EXPECT_EQ(flags(r), "2 5 8 11 13 15 16 ");
}

}  // namespace
