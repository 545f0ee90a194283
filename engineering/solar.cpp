// Solar position: the NREL Solar Position Algorithm (SPA) for one record,
// the site-record helper, and the current-date record with the site altitude.
//
// Notation, as in the algorithm: JD Julian day, JC Julian century, JDE/JCE/JME
// Julian ephemeris day, century and millennium; L, B, R heliocentric
// longitude, latitude and radius vector; theta, beta geocentric longitude and
// latitude; nu sidereal time; alpha, delta right ascension and declination;
// H hour angle; xi horizontal parallax; primes are topocentric values;
// e0 elevation without refraction. Every angle is in degrees.
#include "engineering/solar.h"

#include <cmath>
#include <vector>

#include "engineering/solar_terms.h"

SolarRecord vlDefaultSolar;
double vlDefaultAltitude = 0;

namespace {

constexpr double kPi = 3.1415926535897932384626433832795028841971;
// Rows of the nutation table (63 in the standard).
constexpr int kPETermsMost = 64;
// Apparent radius of the sun's disc, for sunrise and sunset.
constexpr double kSunRadius = 0.26667;

// Indexes of the three days around the date and of the three events.
enum { kDayBefore, kDayOf, kDayAfter, kDayCount };
enum { kTransit, kRise, kSet, kEventCount };

double rad2deg(double radians) { return (180.0 / kPi) * radians; }
double deg2rad(double degrees) { return (kPi / 180.0) * degrees; }

// asin and acos of a value that rounding may push a hair outside [-1, 1]
// (a sun exactly on the surface normal, an observer where the sun culminates
// at the zenith): clamping gives the limit angle instead of NaN.
double clampUnit(double value) { return value > 1 ? 1 : (value < -1 ? -1 : value); }
double asinDeg(double value) { return rad2deg(std::asin(clampUnit(value))); }
double acosDeg(double value) { return rad2deg(std::acos(clampUnit(value))); }

// An angle brought into [0, period).
double limitToPeriod(double degrees, double period) {
  degrees /= period;
  double limited = period * (degrees - std::floor(degrees));
  if (limited < 0) limited += period;
  return limited;
}

double limitDegrees(double degrees) { return limitToPeriod(degrees, 360.0); }
double limitDegrees180(double degrees) { return limitToPeriod(degrees, 180.0); }

double limitDegrees180pm(double degrees) {
  degrees /= 360.0;
  double limited = 360.0 * (degrees - std::floor(degrees));
  if (limited < -180.0)
    limited += 360.0;
  else if (limited > 180.0)
    limited -= 360.0;
  return limited;
}

double limitZeroToOne(double value) {
  double limited = value - std::floor(value);
  if (limited < 0) limited += 1.0;
  return limited;
}

double limitMinutes(double minutes) {
  double limited = minutes;
  if (limited < -20.0)
    limited += 1440.0;
  else if (limited > 20.0)
    limited -= 1440.0;
  return limited;
}

double dayFractionToLocalHour(double dayFraction, double timeZone) {
  return 24.0 * limitZeroToOne(dayFraction + timeZone / 24.0);
}

double thirdOrderPolynomial(double a, double b, double c, double d, double x) {
  return ((a * x + b) * x + c) * x + d;
}

// Range checks as "value within [low, high]", written so that NaN fails them.
bool within(double value, double low, double high) { return value >= low && value <= high; }
bool magnitudeAtMost(double value, double limit) { return std::fabs(value) <= limit; }

// The code of the first failed input check, or 0.
int32_t validateInputs(const SolarRecord& r) {
  if (r.year < -2000 || r.year > 6000) return 1;
  if (r.month < 1 || r.month > 12) return 2;
  if (r.day < 1 || r.day > 31) return 3;
  if (r.hour < 0 || r.hour > 24) return 4;
  if (r.minute < 0 || r.minute > 59) return 5;
  if (r.second < 0 || r.second > 59) return 6;
  if (!within(r.pressure, 0, 5000)) return 12;
  if (!(r.temperature > -273 && r.temperature <= 6000)) return 13;
  if (r.hour == 24 && r.minute > 0) return 5;
  if (r.hour == 24 && r.second > 0) return 6;
  if (!magnitudeAtMost(r.deltaT, 8000)) return 7;
  if (!magnitudeAtMost(r.timeZone, 12)) return 8;
  if (!magnitudeAtMost(r.longitude, 180)) return 9;
  if (!magnitudeAtMost(r.latitude, 90)) return 10;
  if (!magnitudeAtMost(r.refraction, 5)) return 16;
  if (!(r.elevation >= -6500000)) return 11;
  if (r.function == 1 || r.function == 3) {
    if (!magnitudeAtMost(r.slope, 360)) return 14;
    if (!magnitudeAtMost(r.azimuthRotation, 360)) return 15;
  }
  return 0;
}

double julianDay(int year, int month, int day, int hour, int minute, int second, double timeZone) {
  double dayDecimal = day + (hour - timeZone + (minute + second / 60.0) / 60.0) / 24.0;
  if (month < 3) {
    month += 12;
    year--;
  }
  double jd = std::floor(365.25 * (year + 4716.0)) + std::floor(30.6001 * (month + 1)) + dayDecimal - 1524.5;
  // Gregorian calendar from 15 October 1582 on. The century is an integer
  // quotient; the dates it applies to have positive years.
  if (jd > 2299160.0) {
    double a = year / 100;
    jd += 2 - a + std::floor(a / 4);
  }
  return jd;
}

double julianCentury(double jd) { return (jd - 2451545.0) / 36525.0; }
double julianEphemerisDay(double jd, double deltaT) { return jd + deltaT / 86400.0; }
double julianEphemerisCentury(double jde) { return (jde - 2451545.0) / 36525.0; }
double julianEphemerisMillennium(double jce) { return jce / 10.0; }

// ---- The Earth series near a base instant ----------------------------------------
// Each Earth value is (X0 + X1 JME + X2 JME^2 + ...) / 1e8, Xi the sum of
// A cos(B + C JME) over the terms of series i. The cosines are the whole cost
// of a position, and a year table asks for hundreds of instants a few hours
// apart. So the phases B + C JME0 of every term are taken once (by the
// library's cosine and sine) at a base instant JME0, the nearest ephemeris
// noon, and an instant within half a day of it turns them by
// u = C (JME - JME0): cos(p0 + u) = cos p0 cos u - sin p0 sin u, with cos u
// and sin u from their series to u^6 and u^7. |u| stays below 0.23 (the
// largest C, 161001 rad per millennium, over half a day), and the terms left
// out, weighed by each term's amplitude, add up to less than 3e-16 radians.
// The result differs from cosines taken one by one by rounding only, and
// depends on the instant alone, not on what was computed before.

// Every term of every series in one table: L0..L5, B0..B1, R0..R4.
struct EarthTerms {
  struct Term {
    double a, b, c;
  };
  std::vector<Term> terms;
  int begin[6 + 2 + 5 + 1];  // first term of each series; the last entry is the end
  EarthTerms() {
    int k = 0;
    auto add = [&](const SolarTermSeries* series, int n) {
      for (int s = 0; s < n; s++) {
        begin[k++] = static_cast<int>(terms.size());
        for (int i = 0; i < series[s].count; i++)
          terms.push_back({series[s].rows[i][0], series[s].rows[i][1], series[s].rows[i][2]});
      }
    };
    add(L_TERMS, 6);
    add(B_TERMS, 2);
    add(R_TERMS, 5);
    begin[k] = static_cast<int>(terms.size());
  }
};

const EarthTerms& earthTerms() {
  static const EarthTerms terms;
  return terms;
}

// Every term at one base instant: A cos(B + C JME0) and A sin(B + C JME0).
struct EarthBase {
  double jme = 0;
  bool set = false;
  struct Phase {
    double cosine, sine;
  };
  std::vector<Phase> phases;
};

// The base nearest to the ephemeris day; kept for the last few asked for.
const EarthBase& earthBase(double jde) {
  constexpr int kKept = 8;
  static thread_local EarthBase bases[kKept];
  static thread_local int next = 0;
  const double jme = (std::floor(jde + 0.5) - 2451545.0) / 365250.0;
  for (const EarthBase& base : bases)
    if (base.set && base.jme == jme) return base;
  EarthBase& base = bases[next];
  next = (next + 1) % kKept;
  const std::vector<EarthTerms::Term>& terms = earthTerms().terms;
  base.phases.resize(terms.size());
  for (size_t i = 0; i < terms.size(); i++) {
    const double phase = terms[i].b + terms[i].c * jme;
    base.phases[i] = {terms[i].a * std::cos(phase), terms[i].a * std::sin(phase)};
  }
  base.jme = jme;
  base.set = true;
  return base;
}

// The sums X of the 13 series at the ephemeris day `jde` (JME `jme`).
void earthSums(double jde, double jme, double (&x)[13]) {
  const EarthTerms& t = earthTerms();
  const EarthBase& base = earthBase(jde);
  const EarthTerms::Term* term = t.terms.data();
  const EarthBase::Phase* phase = base.phases.data();
  const double d = jme - base.jme;
  for (int s = 0; s < 13; s++) {
    // Two sums, so that the additions of successive terms need not wait on
    // each other.
    double sum[2] = {0, 0};
    for (int i = t.begin[s]; i < t.begin[s + 1]; i++) {
      const double u = term[i].c * d, v = u * u;
      const double cu = 1 + v * (-1.0 / 2 + v * (1.0 / 24 + v * (-1.0 / 720)));
      const double su = u * (1 + v * (-1.0 / 6 + v * (1.0 / 120 + v * (-1.0 / 5040))));
      sum[i & 1] += phase[i].cosine * cu - phase[i].sine * su;
    }
    x[s] = sum[0] + sum[1];
  }
}

// (X0 + X1 JME + X2 JME^2 + ...) / 1e8 over the `n` sums from `x`.
double earthValue(const double* x, int n, double jme) {
  double sum = 0, power = 1;
  for (int i = 0; i < n; i++, power *= jme) sum += x[i] * power;
  return sum / 1.0e8;
}

double geocentricLongitude(double l) {
  double theta = l + 180.0;
  if (theta >= 360.0) theta -= 360.0;
  return theta;
}

double meanElongationMoonSun(double jce) {
  return thirdOrderPolynomial(1.0 / 189474.0, -0.0019142, 445267.11148, 297.85036, jce);
}
double meanAnomalySun(double jce) {
  return thirdOrderPolynomial(-1.0 / 300000.0, -0.0001603, 35999.05034, 357.52772, jce);
}
double meanAnomalyMoon(double jce) {
  return thirdOrderPolynomial(1.0 / 56250.0, 0.0086972, 477198.867398, 134.96298, jce);
}
double argumentLatitudeMoon(double jce) {
  return thirdOrderPolynomial(1.0 / 327270.0, -0.0036825, 483202.017538, 93.27191, jce);
}
double ascendingLongitudeMoon(double jce) {
  return thirdOrderPolynomial(1.0 / 450000.0, 0.0020708, -1934.136261, 125.04452, jce);
}

// Nutation in longitude and obliquity, degrees. The argument of each row is
// the sum of the five arguments x times small whole multipliers, so its sine
// and cosine are products of the powers of e^(i x_j), taken from five sines
// and cosines instead of 63.
struct Turn {
  double cosine, sine;
  Turn times(const Turn& o) const {
    return {cosine * o.cosine - sine * o.sine, sine * o.cosine + cosine * o.sine};
  }
};

constexpr int kLargestMultiplier = 3;  // no multiplier of the rows is larger in size
constexpr int kPowers = 2 * kLargestMultiplier + 1;

// For each row, the powers its product takes: index j * kPowers + multiplier
// + kLargestMultiplier of each non-zero multiplier.
struct NutationRows {
  int count[kPETermsMost];
  int power[kPETermsMost][5];
  NutationRows() {
    for (int i = 0; i < kYTermCount && i < kPETermsMost; i++) {
      count[i] = 0;
      for (int j = 0; j < 5; j++) {
        int m = Y_TERMS[i][j];
        m = m < -kLargestMultiplier ? -kLargestMultiplier : m > kLargestMultiplier ? kLargestMultiplier : m;
        if (m != 0) power[i][count[i]++] = j * kPowers + m + kLargestMultiplier;
      }
    }
  }
};

void nutation(double jce, const double x[5], double* deltaPsi, double* deltaEpsilon) {
  static const NutationRows rows;
  Turn power[5 * kPowers];
  for (int j = 0; j < 5; j++) {
    const double angle = deg2rad(x[j]);
    const Turn e{std::cos(angle), std::sin(angle)}, inverse{e.cosine, -e.sine};
    Turn* p = power + j * kPowers + kLargestMultiplier;
    p[0] = {1, 0};
    for (int k = 1; k <= kLargestMultiplier; k++) {
      p[k] = p[k - 1].times(e);
      p[-k] = p[-k + 1].times(inverse);
    }
  }
  double sumPsi = 0;
  double sumEpsilon = 0;
  const int n = kYTermCount < kPETermsMost ? kYTermCount : kPETermsMost;
  for (int i = 0; i < n; i++) {
    Turn z{1, 0};
    for (int k = 0; k < rows.count[i]; k++) z = z.times(power[rows.power[i][k]]);
    sumPsi += (PE_TERMS[i][0] + jce * PE_TERMS[i][1]) * z.sine;
    sumEpsilon += (PE_TERMS[i][2] + jce * PE_TERMS[i][3]) * z.cosine;
  }
  *deltaPsi = sumPsi / 36000000.0;
  *deltaEpsilon = sumEpsilon / 36000000.0;
}

// Mean obliquity of the ecliptic, arc seconds.
double eclipticMeanObliquity(double jme) {
  double u = jme / 10.0;
  return 84381.448 +
         u * (-4680.93 +
              u * (-1.55 +
                   u * (1999.25 +
                        u * (-51.38 + u * (-249.67 + u * (-39.05 + u * (7.12 + u * (27.87 + u * (5.79 + u * 2.45)))))))));
}

double greenwichMeanSiderealTime(double jd, double jc) {
  return limitDegrees(280.46061837 + 360.98564736629 * (jd - 2451545.0) + jc * jc * (0.000387933 - jc / 38710000.0));
}

double geocentricRightAscension(double lamda, double epsilon, double beta) {
  double lamdaRad = deg2rad(lamda);
  double epsilonRad = deg2rad(epsilon);
  return limitDegrees(rad2deg(std::atan2(
      std::sin(lamdaRad) * std::cos(epsilonRad) - std::tan(deg2rad(beta)) * std::sin(epsilonRad), std::cos(lamdaRad))));
}

double geocentricDeclination(double beta, double epsilon, double lamda) {
  double betaRad = deg2rad(beta);
  double epsilonRad = deg2rad(epsilon);
  return asinDeg(std::sin(betaRad) * std::cos(epsilonRad) +
                 std::cos(betaRad) * std::sin(epsilonRad) * std::sin(deg2rad(lamda)));
}

// Parallax in right ascension and topocentric declination.
void rightAscensionParallaxAndTopocentricDeclination(double latitude, double elevation, double xi, double h,
                                                     double delta, double* deltaAlpha, double* deltaPrime) {
  double latRad = deg2rad(latitude);
  double xiRad = deg2rad(xi);
  double hRad = deg2rad(h);
  double deltaRad = deg2rad(delta);
  double u = std::atan(0.99664719 * std::tan(latRad));
  double y = 0.99664719 * std::sin(u) + elevation * std::sin(latRad) / 6378140.0;
  double x = std::cos(u) + elevation * std::cos(latRad) / 6378140.0;

  double deltaAlphaRad =
      std::atan2(-x * std::sin(xiRad) * std::sin(hRad), std::cos(deltaRad) - x * std::sin(xiRad) * std::cos(hRad));
  *deltaPrime = rad2deg(std::atan2((std::sin(deltaRad) - y * std::sin(xiRad)) * std::cos(deltaAlphaRad),
                                   std::cos(deltaRad) - x * std::sin(xiRad) * std::cos(hRad)));
  *deltaAlpha = rad2deg(deltaAlphaRad);
}

// Altitude of the sun above the horizon for a latitude, declination and hour angle.
double altitude(double latitude, double delta, double h) {
  double latRad = deg2rad(latitude);
  double deltaRad = deg2rad(delta);
  return asinDeg(std::sin(latRad) * std::sin(deltaRad) + std::cos(latRad) * std::cos(deltaRad) * std::cos(deg2rad(h)));
}

double refractionCorrection(double pressure, double temperature, double refraction, double e0) {
  double deltaE = 0;
  if (e0 >= -1 * (kSunRadius + refraction))
    deltaE = (pressure / 1010.0) * (283.0 / (273.0 + temperature)) * 1.02 /
             (60.0 * std::tan(deg2rad(e0 + 10.3 / (e0 + 5.11))));
  return deltaE;
}

// Topocentric azimuth, westward from south, -180..180.
double azimuthFromSouth(double hPrime, double latitude, double deltaPrime) {
  double hPrimeRad = deg2rad(hPrime);
  double latRad = deg2rad(latitude);
  return rad2deg(std::atan2(std::sin(hPrimeRad),
                            std::cos(hPrimeRad) * std::sin(latRad) - std::tan(deg2rad(deltaPrime)) * std::cos(latRad)));
}

double surfaceIncidence(double zenith, double azimuth180, double azimuthRotation, double slope) {
  double zenithRad = deg2rad(zenith);
  double slopeRad = deg2rad(slope);
  return acosDeg(std::cos(zenithRad) * std::cos(slopeRad) +
                 std::sin(slopeRad) * std::sin(zenithRad) * std::cos(deg2rad(azimuth180 - azimuthRotation)));
}

// Everything from the Julian day up to the geocentric right ascension and
// declination; the record's julianDay and deltaT must be set.
void computeGeocentricSunAnew(SolarRecord* r);

// The fields computeGeocentricSunAnew writes, copied from one record to
// another.
void copyGeocentricSun(SolarRecord* to, const SolarRecord& from) {
  double SolarRecord::*const fields[] = {
      &SolarRecord::julianCentury, &SolarRecord::julianEphemerisDay, &SolarRecord::ephemerisCentury,
      &SolarRecord::ephemerisMillennium, &SolarRecord::heliocentricLongitude, &SolarRecord::heliocentricLatitude,
      &SolarRecord::radiusVector, &SolarRecord::geocentricLongitude, &SolarRecord::geocentricLatitude,
      &SolarRecord::moonMeanElongation, &SolarRecord::sunMeanAnomaly, &SolarRecord::moonMeanAnomaly,
      &SolarRecord::moonArgumentOfLatitude, &SolarRecord::moonAscendingNode, &SolarRecord::nutationLongitude,
      &SolarRecord::nutationObliquity, &SolarRecord::meanObliquity, &SolarRecord::trueObliquity,
      &SolarRecord::aberrationCorrection, &SolarRecord::apparentSunLongitude, &SolarRecord::meanSiderealTime,
      &SolarRecord::apparentSiderealTime, &SolarRecord::geocentricRightAscension,
      &SolarRecord::geocentricDeclination};
  for (double SolarRecord::*field : fields) to->*field = from.*field;
}

// The geocentric sun depends only on the instant (Julian day and delta T),
// not on the site or the time of day of the record asking: the sun at 0 UT
// and at 0 TT of the three days around a date is the same for every record
// of that date. The last instants computed are kept, so a table of many
// records per day computes each day's suns once; results are the same
// values bit for bit.
void computeGeocentricSun(SolarRecord* r) {
  struct Known {
    double julianDay, deltaT;
    SolarRecord sun;
    uint64_t used = 0;  // 0: empty
  };
  constexpr int kKept = 8;
  static thread_local Known known[kKept];
  static thread_local uint64_t clock = 0;
  Known* oldest = &known[0];
  for (Known& k : known) {
    if (k.used && k.julianDay == r->julianDay && k.deltaT == r->deltaT) {
      k.used = ++clock;
      copyGeocentricSun(r, k.sun);
      return;
    }
    if (k.used < oldest->used) oldest = &k;
  }
  computeGeocentricSunAnew(r);
  oldest->julianDay = r->julianDay;
  oldest->deltaT = r->deltaT;
  copyGeocentricSun(&oldest->sun, *r);
  oldest->used = ++clock;
}

void computeGeocentricSunAnew(SolarRecord* r) {
  r->julianCentury = julianCentury(r->julianDay);
  r->julianEphemerisDay = julianEphemerisDay(r->julianDay, r->deltaT);
  r->ephemerisCentury = julianEphemerisCentury(r->julianEphemerisDay);
  r->ephemerisMillennium = julianEphemerisMillennium(r->ephemerisCentury);

  double sums[13];
  earthSums(r->julianEphemerisDay, r->ephemerisMillennium, sums);
  r->heliocentricLongitude = limitDegrees(rad2deg(earthValue(sums, 6, r->ephemerisMillennium)));
  r->heliocentricLatitude = rad2deg(earthValue(sums + 6, 2, r->ephemerisMillennium));
  r->radiusVector = earthValue(sums + 8, 5, r->ephemerisMillennium);
  r->geocentricLongitude = geocentricLongitude(r->heliocentricLongitude);
  r->geocentricLatitude = -r->heliocentricLatitude;

  double jce = r->ephemerisCentury;
  double x[5] = {
      r->moonMeanElongation = meanElongationMoonSun(jce),
      r->sunMeanAnomaly = meanAnomalySun(jce),
      r->moonMeanAnomaly = meanAnomalyMoon(jce),
      r->moonArgumentOfLatitude = argumentLatitudeMoon(jce),
      r->moonAscendingNode = ascendingLongitudeMoon(jce),
  };
  nutation(jce, x, &r->nutationLongitude, &r->nutationObliquity);

  r->meanObliquity = eclipticMeanObliquity(r->ephemerisMillennium);
  r->trueObliquity = r->nutationObliquity + r->meanObliquity / 3600.0;
  r->aberrationCorrection = -20.4898 / (3600.0 * r->radiusVector);
  r->apparentSunLongitude = r->geocentricLongitude + r->nutationLongitude + r->aberrationCorrection;
  r->meanSiderealTime = greenwichMeanSiderealTime(r->julianDay, r->julianCentury);
  r->apparentSiderealTime = r->meanSiderealTime + r->nutationLongitude * std::cos(deg2rad(r->trueObliquity));
  r->geocentricRightAscension =
      geocentricRightAscension(r->apparentSunLongitude, r->trueObliquity, r->geocentricLatitude);
  r->geocentricDeclination = geocentricDeclination(r->geocentricLatitude, r->trueObliquity, r->apparentSunLongitude);
}

double sunMeanLongitude(double jme) {
  return limitDegrees(
      280.4664567 +
      jme * (360007.6982779 + jme * (0.03032028 + jme * (1 / 49931.0 + jme * (-1 / 15300.0 + jme * (-1 / 2000000.0))))));
}

double equationOfTime(double m, double alpha, double deltaPsi, double epsilon) {
  return limitMinutes(4.0 * (m - 0.0057183 - alpha + deltaPsi * std::cos(deg2rad(epsilon))));
}

// Hour angle at sunrise and sunset, or -99999 when the sun does not cross
// the horizon that day.
double sunHourAngleAtRiseSet(double latitude, double deltaZero, double h0Prime) {
  double latRad = deg2rad(latitude);
  double deltaZeroRad = deg2rad(deltaZero);
  double argument = (std::sin(deg2rad(h0Prime)) - std::sin(latRad) * std::sin(deltaZeroRad)) /
                    (std::cos(latRad) * std::cos(deltaZeroRad));
  if (std::fabs(argument) <= 1) return limitDegrees180(rad2deg(std::acos(argument)));
  return kSolarNoRiseSet;
}

// Interpolates right ascension or declination of the three days at n.
double interpolateDays(const double values[kDayCount], double n) {
  double a = values[kDayOf] - values[kDayBefore];
  double b = values[kDayAfter] - values[kDayOf];
  if (std::fabs(a) >= 2.0) a = limitZeroToOne(a);
  if (std::fabs(b) >= 2.0) b = limitZeroToOne(b);
  return values[kDayOf] + n * (a + b + (b - a) * n) / 2.0;
}

double riseOrSetDayFraction(const double m[], const double h[], const double deltaPrime[], double latitude,
                            const double hPrime[], double h0Prime, int event) {
  return m[event] + (h[event] - h0Prime) / (360.0 * std::cos(deg2rad(deltaPrime[event])) *
                                            std::cos(deg2rad(latitude)) * std::sin(deg2rad(hPrime[event])));
}

void computeEquationOfTimeAndRiseTransitSet(SolarRecord* r) {
  double h0Prime = -1 * (kSunRadius + r->refraction);

  double m = sunMeanLongitude(r->ephemerisMillennium);
  r->equationOfTime = equationOfTime(m, r->geocentricRightAscension, r->nutationLongitude, r->trueObliquity);

  // The sidereal time at 0 UT of the day, then the sun at 0 TT of the day
  // before, the day itself and the day after.
  SolarRecord day = *r;
  day.hour = day.minute = day.second = 0;
  day.timeZone = 0;
  day.julianDay = julianDay(day.year, day.month, day.day, 0, 0, 0, 0);
  computeGeocentricSun(&day);
  double nu = day.apparentSiderealTime;

  double alpha[kDayCount];
  double delta[kDayCount];
  day.deltaT = 0;
  day.julianDay--;
  for (int i = 0; i < kDayCount; i++) {
    computeGeocentricSun(&day);
    alpha[i] = day.geocentricRightAscension;
    delta[i] = day.geocentricDeclination;
    day.julianDay++;
  }

  double mRts[kEventCount];
  mRts[kTransit] = (alpha[kDayOf] - r->longitude - nu) / 360.0;
  double h0 = sunHourAngleAtRiseSet(r->latitude, delta[kDayOf], h0Prime);
  if (h0 < 0) {
    r->sunriseHourAngle = r->sunsetHourAngle = r->transitAltitude = kSolarNoRiseSet;
    r->transit = r->sunrise = r->sunset = kSolarNoRiseSet;
    return;
  }

  mRts[kRise] = limitZeroToOne(mRts[kTransit] - h0 / 360.0);
  mRts[kSet] = limitZeroToOne(mRts[kTransit] + h0 / 360.0);
  mRts[kTransit] = limitZeroToOne(mRts[kTransit]);

  double hRts[kEventCount];
  double deltaPrime[kEventCount];
  double hPrime[kEventCount];
  for (int i = 0; i < kEventCount; i++) {
    double nuRts = nu + 360.985647 * mRts[i];
    double n = mRts[i] + r->deltaT / 86400.0;
    double alphaPrime = interpolateDays(alpha, n);
    deltaPrime[i] = interpolateDays(delta, n);
    hPrime[i] = limitDegrees180pm(nuRts + r->longitude - alphaPrime);
    hRts[i] = altitude(r->latitude, deltaPrime[i], hPrime[i]);
  }

  r->sunriseHourAngle = hPrime[kRise];
  r->sunsetHourAngle = hPrime[kSet];
  r->transitAltitude = hRts[kTransit];
  r->transit = dayFractionToLocalHour(mRts[kTransit] - hPrime[kTransit] / 360.0, r->timeZone);
  r->sunrise = dayFractionToLocalHour(
      riseOrSetDayFraction(mRts, hRts, deltaPrime, r->latitude, hPrime, h0Prime, kRise), r->timeZone);
  r->sunset = dayFractionToLocalHour(
      riseOrSetDayFraction(mRts, hRts, deltaPrime, r->latitude, hPrime, h0Prime, kSet), r->timeZone);
}

}  // namespace

int32_t vlSolarPosition(SolarRecord* record) {
  int32_t code = validateInputs(*record);
  if (code != 0) return code;

  SolarRecord* r = record;
  r->julianDay = julianDay(r->year, r->month, r->day, r->hour, r->minute, r->second, r->timeZone);
  computeGeocentricSun(r);

  r->observerHourAngle = limitDegrees(r->apparentSiderealTime + r->longitude - r->geocentricRightAscension);
  r->horizontalParallax = 8.794 / (3600.0 * r->radiusVector);
  rightAscensionParallaxAndTopocentricDeclination(r->latitude, r->elevation, r->horizontalParallax,
                                                  r->observerHourAngle, r->geocentricDeclination,
                                                  &r->rightAscensionParallax, &r->topocentricDeclination);
  r->topocentricRightAscension = r->geocentricRightAscension + r->rightAscensionParallax;
  r->topocentricHourAngle = r->observerHourAngle - r->rightAscensionParallax;

  r->elevationNoRefraction = altitude(r->latitude, r->topocentricDeclination, r->topocentricHourAngle);
  r->refractionCorrection = refractionCorrection(r->pressure, r->temperature, r->refraction, r->elevationNoRefraction);
  r->topocentricElevation = r->elevationNoRefraction + r->refractionCorrection;

  r->zenith = 90.0 - r->topocentricElevation;
  r->azimuthAstro = azimuthFromSouth(r->topocentricHourAngle, r->latitude, r->topocentricDeclination);
  r->azimuth = r->azimuthAstro + 180.0;

  if (r->function == 1 || r->function == 3)
    r->incidence = surfaceIncidence(r->zenith, r->azimuthAstro, r->azimuthRotation, r->slope);
  if (r->function == 2 || r->function == 3) computeEquationOfTimeAndRiseTransitSet(r);
  return 0;
}

double vlSitePressure(double altitude) { return 1013.25 * std::pow(1 - 0.0065 * altitude / 288, 5.255); }

void vlInitSiteRecord(SolarRecord* record) {
  record->deltaT = 67;
  record->timeZone = vlDefaultSolar.timeZone;
  record->longitude = vlDefaultSolar.longitude;
  record->latitude = vlDefaultSolar.latitude;
  record->elevation = vlDefaultAltitude;
  record->pressure = vlSitePressure(vlDefaultAltitude);
  record->temperature = 11;
  record->slope = 30;
  record->azimuthRotation = -10;
  record->refraction = 0.5667;
  record->function = 3;
}
