// Solar position: the NREL Solar Position Algorithm (SPA) for one site,
// date and time, its record, the year table of the document, and the
// current-date record with the site altitude.
#pragma once

#include <cstdint>

// One computation of the sun's position. The caller fills the inputs and
// calls vlSolarPosition, which fills the intermediate values and the outputs.
// All angles are in degrees.
struct SolarRecord {
  // Inputs: local date and time of the observer.
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;

  // Inputs: site and atmosphere.
  double deltaT = 0;           // terrestrial time minus universal time, seconds
  double timeZone = 0;         // hours, east positive
  double longitude = 0;        // east positive
  double latitude = 0;         // north positive
  double elevation = 0;        // metres
  double pressure = 0;         // mbar
  double temperature = 0;      // degrees Celsius
  double slope = 0;            // surface slope from the horizontal
  double azimuthRotation = 0;  // surface azimuth from south, negative toward east
  double refraction = 0;       // atmospheric refraction at sunrise and sunset

  // Input: what to compute. 0 zenith and azimuth; 1 also the incidence;
  // 2 also sunrise, transit and sunset; 3 all.
  int32_t function = 0;

  // Intermediate values, in the order the algorithm computes them.
  double julianDay = 0;
  double julianCentury = 0;
  double julianEphemerisDay = 0;
  double ephemerisCentury = 0;
  double ephemerisMillennium = 0;
  double heliocentricLongitude = 0;
  double heliocentricLatitude = 0;
  double radiusVector = 0;  // astronomical units
  double geocentricLongitude = 0;
  double geocentricLatitude = 0;
  double moonMeanElongation = 0;
  double sunMeanAnomaly = 0;
  double moonMeanAnomaly = 0;
  double moonArgumentOfLatitude = 0;
  double moonAscendingNode = 0;
  double nutationLongitude = 0;
  double nutationObliquity = 0;
  double meanObliquity = 0;  // arc seconds
  double trueObliquity = 0;
  double aberrationCorrection = 0;
  double apparentSunLongitude = 0;
  double meanSiderealTime = 0;      // at Greenwich
  double apparentSiderealTime = 0;  // at Greenwich
  double geocentricRightAscension = 0;
  double geocentricDeclination = 0;
  double observerHourAngle = 0;
  double horizontalParallax = 0;  // equatorial horizontal parallax
  double rightAscensionParallax = 0;
  double topocentricDeclination = 0;
  double topocentricRightAscension = 0;
  double topocentricHourAngle = 0;
  double elevationNoRefraction = 0;
  double refractionCorrection = 0;
  double topocentricElevation = 0;  // with the refraction correction

  // Outputs.
  double equationOfTime = 0;   // minutes
  double sunriseHourAngle = 0;
  double sunsetHourAngle = 0;
  double transitAltitude = 0;
  double zenith = 0;           // topocentric zenith angle
  double azimuthAstro = 0;     // westward from south, -180..180
  double azimuth = 0;          // eastward from north, 0..360
  double incidence = 0;        // on the sloped surface
  double transit = 0;          // local hours, 0..24
  double sunrise = 0;          // local hours, 0..24
  double sunset = 0;           // local hours, 0..24
};

// Rise, transit and set outputs of a day on which the sun neither rises nor sets.
constexpr double kSolarNoRiseSet = -99999;

// The document's year table: 13 days of 27 records, day after day. Days 0..11
// are the 21st of January to December, day 12 the date of vlDefaultSolar.
// Records 0..23 of a day are the whole hours, then sunrise, transit and sunset;
// record 12 also carries the day's sunrise and sunset.
constexpr int kSolarTableDays = 13;
constexpr int kSolarTableRecords = 27;
struct SolarTable {
  SolarRecord records[kSolarTableDays][kSolarTableRecords];
};

// Validates the inputs of the record and, when they are valid, computes it in
// place and returns 0: the intermediate values, the zenith and both azimuths
// always; the incidence for function 1 or 3; the equation of time and the
// rise, transit and set outputs for function 2 or 3. Otherwise returns the
// code of the first failed check (1..16) and leaves every computed field as
// it was.
int32_t vlSolarPosition(SolarRecord* record);

// Fills the site inputs of a fresh record from vlDefaultSolar and
// vlDefaultAltitude (time zone, longitude, latitude, elevation and the
// pressure of that altitude) with the standard atmosphere, surface and delta t
// of every site computation, and function 3. The date and time are left to the
// caller.
void vlInitSiteRecord(SolarRecord* record);

// Pressure in mbar of the standard atmosphere at an altitude in metres.
double vlSitePressure(double altitude);

// The current-date record of the document: only its date and time, time
// zone, longitude and latitude are set; its other inputs stay 0.
extern SolarRecord vlDefaultSolar;
// The site altitude in metres.
extern double vlDefaultAltitude;
