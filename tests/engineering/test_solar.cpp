// Solar position: the published SPA example, values derived independently
// (solstice and equinox altitudes, the equation of time, polar days and
// nights), input validation and the site-record helper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <random>

#include "engineering/solar.h"
#include "engineering/solar_terms.h"
#include "tests/engineering/solar_example.h"

namespace {

// A record at Greenwich time on the given date and time, with the standard
// atmosphere of a site at sea level.
SolarRecord siteAt(int year, int month, int day, int hour, double latitude, double longitude = 0) {
  SolarRecord r = solarReportExample();
  r.year = year;
  r.month = month;
  r.day = day;
  r.hour = hour;
  r.minute = 0;
  r.second = 0;
  r.timeZone = 0;
  r.longitude = longitude;
  r.latitude = latitude;
  r.elevation = 0;
  r.pressure = 1013.25;
  return r;
}

double seconds(int h, int m, double s) { return h * 3600.0 + m * 60.0 + s; }

// The computed part of a record: everything after the function code.
bool sameComputedFields(const SolarRecord& a, const SolarRecord& b) {
  size_t offset = offsetof(SolarRecord, julianDay);
  return std::memcmp(reinterpret_cast<const char*>(&a) + offset, reinterpret_cast<const char*>(&b) + offset,
                     sizeof(SolarRecord) - offset) == 0;
}

TEST(SolarTerms, TablesHaveTheRowsOfTheStandard) {
  const int lRows[] = {64, 34, 20, 7, 3, 1};
  const int bRows[] = {5, 2};
  const int rRows[] = {40, 10, 6, 2, 1};
  ASSERT_EQ(std::size(L_TERMS), std::size(lRows));
  ASSERT_EQ(std::size(B_TERMS), std::size(bRows));
  ASSERT_EQ(std::size(R_TERMS), std::size(rRows));
  for (size_t i = 0; i < std::size(lRows); i++) EXPECT_EQ(L_TERMS[i].count, lRows[i]) << "L" << i;
  for (size_t i = 0; i < std::size(bRows); i++) EXPECT_EQ(B_TERMS[i].count, bRows[i]) << "B" << i;
  for (size_t i = 0; i < std::size(rRows); i++) EXPECT_EQ(R_TERMS[i].count, rRows[i]) << "R" << i;
  EXPECT_EQ(kYTermCount, 63);
  EXPECT_EQ(kPETermCount, 63);
  // First and last rows, where a shifted or truncated copy would show.
  EXPECT_EQ(L_TERMS[0].rows[0][0], 175347046);
  EXPECT_EQ(L_TERMS[0].rows[63][2], 4690.48);
  EXPECT_EQ(R_TERMS[0].rows[39][0], 26);
  EXPECT_EQ(Y_TERMS[62][0], 2);
  EXPECT_EQ(Y_TERMS[62][4], 2);
  EXPECT_EQ(PE_TERMS[0][0], -171996);
  EXPECT_EQ(PE_TERMS[62][0], -3);
}

TEST(SolarPosition, ReportExample) {
  SolarRecord r = solarReportExample();
  ASSERT_EQ(vlSolarPosition(&r), 0);
  EXPECT_NEAR(r.julianDay, 2452930.312847, 1e-6);
  EXPECT_NEAR(r.heliocentricLongitude, 24.0182616917, 1e-9);
  EXPECT_NEAR(r.heliocentricLatitude, -0.0001011219, 1e-9);
  EXPECT_NEAR(r.radiusVector, 0.9965422974, 1e-9);
  EXPECT_NEAR(r.nutationLongitude, -0.00399840, 1e-8);
  EXPECT_NEAR(r.nutationObliquity, 0.00166657, 1e-8);
  EXPECT_NEAR(r.trueObliquity, 23.440465, 1e-6);
  EXPECT_NEAR(r.apparentSunLongitude, 204.0085519281, 1e-9);
  EXPECT_NEAR(r.geocentricRightAscension, 202.22741, 1e-5);
  EXPECT_NEAR(r.geocentricDeclination, -9.31434, 1e-5);
  EXPECT_NEAR(r.observerHourAngle, 11.105902, 1e-6);
  EXPECT_NEAR(r.topocentricDeclination, -9.316179, 1e-6);
  EXPECT_NEAR(r.elevationNoRefraction, 39.872046, 1e-6);
  EXPECT_NEAR(r.topocentricElevation, 39.888378, 1e-6);
  EXPECT_NEAR(r.zenith, 50.11162, 1e-5);
  EXPECT_NEAR(r.azimuthAstro, 14.34024, 1e-5);
  EXPECT_NEAR(r.azimuth, 194.34024, 1e-5);
  EXPECT_NEAR(r.incidence, 25.18700, 1e-5);
  EXPECT_NEAR(r.equationOfTime, 14.6415, 1e-3);
  // Sunrise 06:12:43, transit 11:46:04.97, sunset 17:20:19 local time.
  EXPECT_NEAR(r.sunrise * 3600, seconds(6, 12, 43.5), 0.5);
  EXPECT_NEAR(r.transit * 3600, seconds(11, 46, 4.97), 0.1);
  EXPECT_NEAR(r.sunset * 3600, seconds(17, 20, 19.5), 0.5);
  EXPECT_LT(r.sunriseHourAngle, 0);
  EXPECT_GT(r.sunsetHourAngle, 0);
}

// The Earth values and the nutation of records across the whole range of
// years, at any time of day and with any delta t, against the sums of the
// published tables taken term by term in long double: within 3e-9 degrees
// (and 1e-12 astronomical units). Far from 2000 the plain double sums are
// themselves 1.5e-9 degrees off, the longitude being thousands of radians.
TEST(SolarPosition, EarthValuesAndNutationAsTheTablesSumTermByTerm) {
  using Long = long double;
  auto series = [](const SolarTermSeries* s, int n, Long jme) {
    Long value = 0, power = 1;
    for (int k = 0; k < n; k++, power *= jme) {
      Long sum = 0;
      for (int i = 0; i < s[k].count; i++)
        sum += s[k].rows[i][0] * std::cos(static_cast<Long>(s[k].rows[i][1]) + s[k].rows[i][2] * jme);
      value += sum * power;
    }
    return value / 1e8L;
  };
  const Long toDegrees = 180 / 3.14159265358979323846264338327950288L;
  std::mt19937 random(17);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int n = 0; n < 3000; n++) {
    SolarRecord r = siteAt(pick(-2000, 6000), pick(1, 12), pick(1, 28), pick(0, 23), 40);
    r.minute = pick(0, 59);
    r.second = pick(0, 59);
    r.timeZone = pick(-24, 24) / 2.0;
    r.deltaT = pick(-8000, 8000) / 4.0;
    r.function = pick(0, 3);
    ASSERT_EQ(vlSolarPosition(&r), 0);
    SCOPED_TRACE(testing::Message() << r.year << "-" << r.month << "-" << r.day << " " << r.hour << ":" << r.minute
                                    << " zone " << r.timeZone << " delta t " << r.deltaT);
    const Long jme = r.ephemerisMillennium;
    Long l = std::fmod(series(L_TERMS, 6, jme) * toDegrees, 360.0L);
    if (l < 0) l += 360;
    const double dl = static_cast<double>(std::fabs(r.heliocentricLongitude - l));
    EXPECT_LT(std::fmin(dl, 360 - dl), 3e-9);
    EXPECT_NEAR(r.heliocentricLatitude, static_cast<double>(series(B_TERMS, 2, jme) * toDegrees), 3e-9);
    EXPECT_NEAR(r.radiusVector, static_cast<double>(series(R_TERMS, 5, jme)), 1e-12);
    const Long x[5] = {r.moonMeanElongation, r.sunMeanAnomaly, r.moonMeanAnomaly, r.moonArgumentOfLatitude,
                       r.moonAscendingNode};
    Long psi = 0, epsilon = 0;
    for (int i = 0; i < kYTermCount; i++) {
      Long argument = 0;
      for (int j = 0; j < 5; j++) argument += x[j] * Y_TERMS[i][j];
      argument /= toDegrees;
      psi += (PE_TERMS[i][0] + r.ephemerisCentury * PE_TERMS[i][1]) * std::sin(argument);
      epsilon += (PE_TERMS[i][2] + r.ephemerisCentury * PE_TERMS[i][3]) * std::cos(argument);
    }
    EXPECT_NEAR(r.nutationLongitude, static_cast<double>(psi / 36000000.0L), 3e-9);
    EXPECT_NEAR(r.nutationObliquity, static_cast<double>(epsilon / 36000000.0L), 3e-9);
    if (HasFailure()) break;
  }
}

// The altitude of the sun at transit is 90 - |latitude - declination|, with
// the declination about +23.44 at the June solstice, -23.44 at the December
// solstice and 0 at the equinoxes.
TEST(SolarPosition, TransitAltitudeAtSolsticesAndEquinoxes) {
  struct Case {
    int month, day;
    double latitude, altitude;
  };
  const Case cases[] = {
      {6, 21, 51.5, 61.94},   {12, 21, 51.5, 15.06}, {3, 20, 51.5, 38.5},  {9, 22, 51.5, 38.5},
      {6, 21, 23.44, 90.0},   {3, 20, 0, 90.0},      {6, 21, -33.9, 32.66}, {12, 21, -33.9, 79.54},
      {12, 21, -60, 53.44},   {6, 21, 60, 53.44},
  };
  for (const Case& c : cases) {
    SolarRecord r = siteAt(2021, c.month, c.day, 12, c.latitude);
    ASSERT_EQ(vlSolarPosition(&r), 0);
    EXPECT_NEAR(r.transitAltitude, c.altitude, 0.15) << c.month << "/" << c.day << " at " << c.latitude;

    // The same altitude from the position at the moment of transit (to the
    // whole second, a few thousandths of a degree near the zenith), where the
    // refraction correction lifts the sun by a few hundredths.
    SolarRecord atTransit = r;
    double t = r.transit;
    atTransit.hour = int(t);
    atTransit.minute = int((t - atTransit.hour) * 60);
    atTransit.second = int(((t - atTransit.hour) * 60 - atTransit.minute) * 60);
    ASSERT_EQ(vlSolarPosition(&atTransit), 0);
    EXPECT_NEAR(90 - atTransit.zenith - atTransit.refractionCorrection, r.transitAltitude, 0.03);
  }
}

// The equation of time is about +16.4 minutes on 3 November and -14.2
// minutes on 11 February: the sun crosses the Greenwich meridian at about
// 11:43:36 and 12:14:12 GMT.
TEST(SolarPosition, TransitFollowsTheEquationOfTime) {
  struct Case {
    int month, day;
    double transit;
  };
  const Case cases[] = {{11, 3, seconds(11, 43, 36)}, {2, 11, seconds(12, 14, 12)}};
  for (const Case& c : cases) {
    SolarRecord r = siteAt(2021, c.month, c.day, 12, 45);
    ASSERT_EQ(vlSolarPosition(&r), 0);
    EXPECT_NEAR(r.transit * 3600, c.transit, 30) << c.month << "/" << c.day;
    EXPECT_NEAR(r.transit * 60, 720 - r.equationOfTime, 0.2);
  }
  // Fifteen degrees east with one hour of time zone: the same local transit.
  SolarRecord greenwich = siteAt(2021, 11, 3, 12, 45);
  SolarRecord east = siteAt(2021, 11, 3, 12, 45, 15);
  east.timeZone = 1;
  ASSERT_EQ(vlSolarPosition(&greenwich), 0);
  ASSERT_EQ(vlSolarPosition(&east), 0);
  EXPECT_NEAR(east.transit * 3600, greenwich.transit * 3600, 2);
}

// At the equator on an equinox the day lasts twelve hours plus about seven
// minutes of sun disc and refraction; the sun rises due east and sets due west.
TEST(SolarPosition, EquinoxDayAtTheEquator) {
  SolarRecord r = siteAt(2021, 3, 20, 12, 0);
  ASSERT_EQ(vlSolarPosition(&r), 0);
  EXPECT_NEAR((r.sunset - r.sunrise) * 60, 12 * 60 + 7, 1.5);

  SolarRecord morning = siteAt(2021, 3, 20, 6, 0);
  morning.minute = 30;
  SolarRecord evening = siteAt(2021, 3, 20, 17, 0);
  evening.minute = 30;
  ASSERT_EQ(vlSolarPosition(&morning), 0);
  ASSERT_EQ(vlSolarPosition(&evening), 0);
  EXPECT_NEAR(morning.azimuth, 90, 0.5);
  EXPECT_NEAR(evening.azimuth, 270, 0.5);
}

// The azimuth eastward from north is the astronomical azimuth plus 180:
// north of the tropics the noon sun is due south, south of them due north.
TEST(SolarPosition, AzimuthFromNorth) {
  struct Case {
    double latitude;
    int hour;
    double low, high;  // expected range of the azimuth from north
  };
  const Case cases[] = {
      {51.5, 12, 175, 185},  // south at noon
      {-33.9, 12, 0, 360},   // north: near 0 or near 360
      {51.5, 8, 90, 135},    // morning: south-east
      {51.5, 16, 225, 270},  // afternoon: south-west
  };
  for (const Case& c : cases) {
    SolarRecord r = siteAt(2021, 9, 22, c.hour, c.latitude);
    ASSERT_EQ(vlSolarPosition(&r), 0);
    EXPECT_DOUBLE_EQ(r.azimuth, r.azimuthAstro + 180);
    EXPECT_GE(r.azimuthAstro, -180);
    EXPECT_LE(r.azimuthAstro, 180);
    EXPECT_GE(r.azimuth, c.low) << c.latitude << " " << c.hour;
    EXPECT_LE(r.azimuth, c.high) << c.latitude << " " << c.hour;
  }
  SolarRecord southern = siteAt(2021, 9, 22, 12, -33.9);
  ASSERT_EQ(vlSolarPosition(&southern), 0);
  EXPECT_NEAR(std::fabs(southern.azimuthAstro), 180, 5);
}

// Polar day and night: the position is computed, the six rise-transit-set
// outputs are -99999 and the call succeeds.
TEST(SolarPosition, PolarDayAndNight) {
  struct Case {
    double latitude;
    int month;
    bool sunUp;
  };
  const Case cases[] = {{80, 6, true}, {80, 12, false}, {-80, 12, true}, {-80, 6, false}, {90, 6, true}, {-90, 6, false}};
  for (const Case& c : cases) {
    SolarRecord r = siteAt(2021, c.month, 21, 12, c.latitude);
    ASSERT_EQ(vlSolarPosition(&r), 0) << c.latitude;
    EXPECT_TRUE(std::isfinite(r.zenith));
    EXPECT_TRUE(std::isfinite(r.azimuth));
    EXPECT_EQ(r.zenith < 90, c.sunUp) << c.latitude << " " << c.month;
    for (double v : {r.sunriseHourAngle, r.sunsetHourAngle, r.transitAltitude, r.transit, r.sunrise, r.sunset})
      EXPECT_EQ(v, kSolarNoRiseSet) << c.latitude << " " << c.month;
  }
}

TEST(SolarPosition, MidnightOfHour24IsTheNextDay) {
  SolarRecord late = solarReportExample();
  late.hour = 24;
  late.minute = 0;
  late.second = 0;
  SolarRecord next = solarReportExample();
  next.day = 18;
  next.hour = 0;
  next.minute = 0;
  next.second = 0;
  ASSERT_EQ(vlSolarPosition(&late), 0);
  ASSERT_EQ(vlSolarPosition(&next), 0);
  EXPECT_NEAR(late.julianDay, next.julianDay, 1e-9);
  EXPECT_NEAR(late.zenith, next.zenith, 1e-9);
  EXPECT_NEAR(late.azimuth, next.azimuth, 1e-9);
}

// Each input check in its order. The record's computed fields are those of
// its previous successful computation whenever a check fails.
TEST(SolarPosition, ValidationCodes) {
  struct Case {
    const char* name;
    void (*change)(SolarRecord&);
    int code;
  };
  const Case cases[] = {
      {"year -2001", [](SolarRecord& r) { r.year = -2001; }, 1},
      {"year 6001", [](SolarRecord& r) { r.year = 6001; }, 1},
      {"month 0", [](SolarRecord& r) { r.month = 0; }, 2},
      {"month 13", [](SolarRecord& r) { r.month = 13; }, 2},
      {"day 0", [](SolarRecord& r) { r.day = 0; }, 3},
      {"day 32", [](SolarRecord& r) { r.day = 32; }, 3},
      {"hour -1", [](SolarRecord& r) { r.hour = -1; }, 4},
      {"hour 25", [](SolarRecord& r) { r.hour = 25; }, 4},
      {"hour -99999 (a day without sunrise)", [](SolarRecord& r) { r.hour = -99999; }, 4},
      {"minute 60", [](SolarRecord& r) { r.minute = 60; }, 5},
      {"second 60", [](SolarRecord& r) { r.second = 60; }, 6},
      {"second -1", [](SolarRecord& r) { r.second = -1; }, 6},
      {"pressure -1", [](SolarRecord& r) { r.pressure = -1; }, 12},
      {"pressure 5001", [](SolarRecord& r) { r.pressure = 5001; }, 12},
      {"temperature -273", [](SolarRecord& r) { r.temperature = -273; }, 13},
      {"temperature 6001", [](SolarRecord& r) { r.temperature = 6001; }, 13},
      {"24:01", [](SolarRecord& r) { r.hour = 24, r.minute = 1, r.second = 0; }, 5},
      {"24:00:01", [](SolarRecord& r) { r.hour = 24, r.minute = 0, r.second = 1; }, 6},
      {"24:01 with a bad pressure", [](SolarRecord& r) { r.hour = 24, r.minute = 1, r.pressure = -1; }, 12},
      {"delta t 8001", [](SolarRecord& r) { r.deltaT = 8001; }, 7},
      {"delta t -8001", [](SolarRecord& r) { r.deltaT = -8001; }, 7},
      {"time zone 12.5", [](SolarRecord& r) { r.timeZone = 12.5; }, 8},
      {"time zone 13", [](SolarRecord& r) { r.timeZone = 13; }, 8},
      {"time zone -13", [](SolarRecord& r) { r.timeZone = -13; }, 8},
      {"longitude 180.5", [](SolarRecord& r) { r.longitude = 180.5; }, 9},
      {"latitude -90.5", [](SolarRecord& r) { r.latitude = -90.5; }, 10},
      {"refraction 5.5", [](SolarRecord& r) { r.refraction = 5.5; }, 16},
      {"refraction before latitude", [](SolarRecord& r) { r.refraction = 6, r.latitude = 91; }, 10},
      {"elevation -6500001", [](SolarRecord& r) { r.elevation = -6500001; }, 11},
      {"slope 361", [](SolarRecord& r) { r.slope = 361; }, 14},
      {"azimuth rotation -361", [](SolarRecord& r) { r.azimuthRotation = -361; }, 15},
      {"slope 361, function 1", [](SolarRecord& r) { r.slope = 361, r.function = 1; }, 14},
      {"slope 361, function 2", [](SolarRecord& r) { r.slope = 361, r.function = 2; }, 0},
      {"azimuth rotation 361, function 0", [](SolarRecord& r) { r.azimuthRotation = 361, r.function = 0; }, 0},
      // Limits that are still valid.
      {"hour 24:00:00", [](SolarRecord& r) { r.hour = 24, r.minute = 0, r.second = 0; }, 0},
      {"time zone -12", [](SolarRecord& r) { r.timeZone = -12; }, 0},
      {"year -2000", [](SolarRecord& r) { r.year = -2000; }, 0},
      {"year 6000", [](SolarRecord& r) { r.year = 6000; }, 0},
      {"31 February", [](SolarRecord& r) { r.month = 2, r.day = 31; }, 0},
      // Values that are not numbers fail the check of their field instead
      // of passing every comparison and spreading NaN through the record.
      {"pressure NaN", [](SolarRecord& r) { r.pressure = NAN; }, 12},
      {"temperature NaN", [](SolarRecord& r) { r.temperature = NAN; }, 13},
      {"delta t NaN", [](SolarRecord& r) { r.deltaT = NAN; }, 7},
      {"time zone NaN", [](SolarRecord& r) { r.timeZone = NAN; }, 8},
      {"longitude NaN", [](SolarRecord& r) { r.longitude = NAN; }, 9},
      {"latitude NaN", [](SolarRecord& r) { r.latitude = NAN; }, 10},
      {"refraction NaN", [](SolarRecord& r) { r.refraction = NAN; }, 16},
      {"elevation NaN", [](SolarRecord& r) { r.elevation = NAN; }, 11},
      {"slope NaN", [](SolarRecord& r) { r.slope = NAN; }, 14},
      {"azimuth rotation NaN", [](SolarRecord& r) { r.azimuthRotation = NAN; }, 15},
      {"longitude infinite", [](SolarRecord& r) { r.longitude = INFINITY; }, 9},
  };
  SolarRecord computed = solarReportExample();
  ASSERT_EQ(vlSolarPosition(&computed), 0);
  for (const Case& c : cases) {
    SolarRecord r = computed;
    c.change(r);
    EXPECT_EQ(vlSolarPosition(&r), c.code) << c.name;
    if (c.code != 0) {
      EXPECT_TRUE(sameComputedFields(r, computed)) << c.name;
    } else {
      EXPECT_TRUE(std::isfinite(r.zenith) && std::isfinite(r.azimuth)) << c.name;
    }
  }
}

TEST(SolarPosition, RejectedFreshRecordKeepsZeros) {
  SolarRecord r;
  r.month = 1;
  r.day = 1;
  r.timeZone = 13;
  EXPECT_EQ(vlSolarPosition(&r), 8);
  EXPECT_TRUE(sameComputedFields(r, SolarRecord()));
}

// Function 0 computes the position only; 1 adds the incidence; 2 the
// equation of time and rise-transit-set; 3 everything.
TEST(SolarPosition, FunctionCodeSelectsOutputs) {
  for (int function = 0; function <= 3; function++) {
    SolarRecord r = solarReportExample();
    r.function = function;
    ASSERT_EQ(vlSolarPosition(&r), 0);
    EXPECT_NEAR(r.zenith, 50.11162, 1e-5);
    bool incidence = function == 1 || function == 3;
    bool riseSet = function == 2 || function == 3;
    EXPECT_EQ(r.incidence != 0, incidence) << function;
    EXPECT_EQ(r.equationOfTime != 0, riseSet) << function;
    EXPECT_EQ(r.sunrise != 0, riseSet) << function;
    EXPECT_EQ(r.transit != 0, riseSet) << function;
    EXPECT_EQ(r.sunset != 0, riseSet) << function;
  }
}

// A surface facing the sun squarely has an incidence of 0. Rounding can put
// the cosine a hair above 1; the angle must still be a number.
TEST(SolarPosition, IncidenceOnASurfaceFacingTheSun) {
  for (int hour = 8; hour <= 16; hour++) {
    for (int minute = 0; minute < 60; minute += 5) {
      SolarRecord r = solarReportExample();
      r.hour = hour;
      r.minute = minute;
      ASSERT_EQ(vlSolarPosition(&r), 0);
      r.slope = r.zenith;
      r.azimuthRotation = r.azimuthAstro;
      ASSERT_EQ(vlSolarPosition(&r), 0);
      ASSERT_TRUE(std::isfinite(r.incidence)) << hour << ":" << minute;
      EXPECT_NEAR(r.incidence, 0, 1e-5) << hour << ":" << minute;
    }
  }
}

// The current-date record (pressure 0, delta t 0, no refraction, function 0)
// and a site record for the same moment differ by the refraction correction
// that only the site record applies, and slightly by delta t.
TEST(SolarPosition, CurrentDateRecordAgainstSiteRecord) {
  SolarRecord current;
  current.year = 2021;
  current.month = 6;
  current.day = 21;
  current.hour = 10;
  current.longitude = 2.35;
  current.latitude = 48.86;
  current.timeZone = 1;
  ASSERT_EQ(vlSolarPosition(&current), 0);
  EXPECT_EQ(current.refractionCorrection, 0);
  EXPECT_EQ(current.incidence, 0);
  EXPECT_EQ(current.sunrise, 0);

  SolarRecord saved = vlDefaultSolar;
  double savedAltitude = vlDefaultAltitude;
  vlDefaultSolar = current;
  vlDefaultAltitude = 0;
  SolarRecord site;
  site.year = 2021;
  site.month = 6;
  site.day = 21;
  site.hour = 10;
  vlInitSiteRecord(&site);
  ASSERT_EQ(vlSolarPosition(&site), 0);
  vlDefaultSolar = saved;
  vlDefaultAltitude = savedAltitude;

  EXPECT_GT(site.refractionCorrection, 0.01);
  EXPECT_NEAR(current.zenith - site.zenith, site.refractionCorrection, 0.01);
  EXPECT_NEAR(current.azimuth, site.azimuth, 0.02);
}

TEST(SiteRecord, FillsTheSiteInputs) {
  SolarRecord saved = vlDefaultSolar;
  double savedAltitude = vlDefaultAltitude;
  vlDefaultSolar.timeZone = -5;
  vlDefaultSolar.longitude = -74;
  vlDefaultSolar.latitude = 40.7;
  vlDefaultAltitude = 1000;

  SolarRecord r = solarReportExample();
  ASSERT_EQ(vlSolarPosition(&r), 0);
  SolarRecord before = r;
  vlInitSiteRecord(&r);
  vlDefaultSolar = saved;
  vlDefaultAltitude = savedAltitude;

  EXPECT_EQ(r.deltaT, 67);
  EXPECT_EQ(r.timeZone, -5);
  EXPECT_EQ(r.longitude, -74);
  EXPECT_EQ(r.latitude, 40.7);
  EXPECT_EQ(r.elevation, 1000);
  EXPECT_NEAR(r.pressure, 898.7, 0.3);  // the standard atmosphere at 1000 m
  EXPECT_EQ(r.temperature, 11);
  EXPECT_EQ(r.slope, 30);
  EXPECT_EQ(r.azimuthRotation, -10);
  EXPECT_EQ(r.refraction, 0.5667);
  EXPECT_EQ(r.function, 3);
  // The date and the previous results are the caller's.
  EXPECT_EQ(r.year, before.year);
  EXPECT_EQ(r.second, before.second);
  EXPECT_TRUE(sameComputedFields(r, before));
}

TEST(SiteRecord, PressureOfTheAltitude) {
  EXPECT_DOUBLE_EQ(vlSitePressure(0), 1013.25);
  EXPECT_NEAR(vlSitePressure(1830.14), 811.7, 0.5);
  EXPECT_LT(vlSitePressure(8848), 320);
}

// Above about 44 km the pressure formula has no real value; such a site is
// rejected with the pressure code rather than computed into NaN.
TEST(SiteRecord, AltitudeBeyondTheAtmosphereIsRejected) {
  double savedAltitude = vlDefaultAltitude;
  vlDefaultAltitude = 50000;
  SolarRecord r = solarReportExample();
  vlInitSiteRecord(&r);
  vlDefaultAltitude = savedAltitude;
  EXPECT_EQ(vlSolarPosition(&r), 12);
  EXPECT_EQ(r.zenith, 0);
}

}  // namespace
