// The year table of sun positions and the sun exposure of faces.
#include "model/sun_exposure.h"

#include <climits>
#include <cmath>

#include "engineering/solar.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "geometry/vector.h"
#include "model/beam.h"
#include "model/document.h"
#include "model/slab.h"
#include "model/wall.h"

// Index of the sunrise, transit and sunset records of a day, and of the hour
// whose record also carries the day's rise and set.
enum { kRiseRecord = 24, kTransitRecord = 25, kSetRecord = 26, kNoonRecord = 12 };
constexpr int kMonthDays = 12;  // days 0..11: the 21st of each month
constexpr int kOwnDay = 12;     // day 12: the date of vlDefaultSolar

// A double truncated toward zero into an int32; NaN gives INT32_MIN and values
// beyond the range the nearest end, which the solar validation refuses.
static int32_t truncate(double value) {
  if (!(value == value) || value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// ---- The table ------------------------------------------------------------------------

// Writes the site, date and time into a table record and computes it.
static int32_t computeRecord(SolarRecord *record, int32_t year, int32_t month, int32_t day, int32_t hour,
                             int32_t minute, int32_t second) {
  vlInitSiteRecord(record);
  record->year = year;
  record->month = month;
  record->day = day;
  record->hour = hour;
  record->minute = minute;
  record->second = second;
  return vlSolarPosition(record);
}

// Records 0..23 of a day, then its sunrise, transit and sunset records from
// record 12, each computed before the next is written.
static int32_t computeDay(SolarRecord *records, int32_t year, int32_t month, int32_t day, int32_t minute,
                          int32_t second) {
  int32_t codes = 0;
  for (int32_t hour = 0; hour < kRiseRecord; hour++)
    codes += computeRecord(&records[hour], year, month, day, hour, minute, second);
  const int events[] = {kRiseRecord, kTransitRecord, kSetRecord};
  for (int index : events) {
    const SolarRecord &noon = records[kNoonRecord];
    double t = index == kRiseRecord ? noon.sunrise : index == kTransitRecord ? noon.transit : noon.sunset;
    int32_t hour = truncate(t);
    int32_t minute = hour == INT32_MIN ? 0 : truncate((t - hour) * 60);
    codes += computeRecord(&records[index], year, month, day, hour, minute, 0);
  }
  return codes;
}

int32_t vlComputeSolarTable() {
  if (!vlVelor) return 0;
  vlSolarPosition(&vlDefaultSolar);  // the current sun of the views
  SolarTable &table = vlVelor->solarTable;
  int32_t year = vlDefaultSolar.year, codes = 0;
  for (int32_t month = 1; month <= kMonthDays; month++)
    codes += computeDay(table.records[month - 1], year, month, 21, 0, 0);
  codes += computeDay(table.records[kOwnDay], year, vlDefaultSolar.month, vlDefaultSolar.day,
                      vlDefaultSolar.minute, vlDefaultSolar.second);
  return codes;
}

// ---- Azimuths ---------------------------------------------------------------------------

// Azimuth, clockwise from +y in [0, 2 pi), of n = (0, 0, 1) x unit(d).
static double normalAzimuth(const Vector &d) {
  Vector unit, up{0, 0, 1, 0}, n;
  kwNormaliseVector(&unit, &d);
  kwCrossVectors(&n, &up, &unit);
  double azimuth = kwPi / 2 - std::atan2(n.y, n.x);
  azimuth = std::fmod(azimuth, 2 * kwPi);
  return azimuth < 0 ? azimuth + 2 * kwPi : azimuth;
}

// Azimuth of the right-hand normal of a wall or beam.
static double memberAzimuth(const Vector &start, const Vector &end) {
  Vector d{start.x - end.x, start.y - end.y, 0, 0};
  return normalAzimuth(d);
}

double vlBeamAzimuth(const Beam *beam) { return memberAzimuth(beam->start, beam->end); }
double vlWallAzimuth(const Wall *wall) { return memberAzimuth(wall->start, wall->end); }

double vlSlabAzimuth(const Slab *slab) {
  if (!slab->region || !slab->region->polylines || !slab->region->polylines->first) return 0;
  const Polyline *outer = static_cast<const Polyline *>(slab->region->polylines->first->item);
  if (!outer || !outer->coordinates || outer->coordinates->count < 2) return 0;
  const Vector &p0 = static_cast<const Coordinate *>(outer->coordinates->first->item)->position;
  const Vector &p1 = static_cast<const Coordinate *>(outer->coordinates->first->next->item)->position;
  Vector d{p1.x - p0.x, p1.y - p0.y, 0, 0};
  if (kwVectorLength(&d) <= 1e-10) return 0;
  return normalAzimuth(d);
}

// ---- Sun hours ----------------------------------------------------------------------------

// The mean daily count of hours with the sun within 75 degrees of the face
// azimuth (radians); `flat` counts every hour between sunrise and sunset.
static int32_t sunHours(double azimuth, bool flat) {
  if (!vlVelor) return 0;
  double face = azimuth * 180 / kwPi;
  int32_t count = 0;
  for (int day = 0; day < kMonthDays; day++) {
    const SolarRecord *records = vlVelor->solarTable.records[day];
    int32_t rise = truncate(records[kNoonRecord].sunrise), set = truncate(records[kNoonRecord].sunset);
    // Only the hourly records 0..23 are hours; a day without sunrise or
    // sunset (-99999) has rise + 1 > set and counts nothing.
    int64_t first = rise + int64_t{1}, last = set;
    if (first < 0) first = 0;
    if (last > kRiseRecord - 1) last = kRiseRecord - 1;
    for (int64_t hour = first; hour <= last; hour++)
      if (flat || std::fabs(records[hour].azimuth - face) < 75) count++;
  }
  return count / kMonthDays;
}

int32_t vlBeamSunHours(const Beam *beam) { return sunHours(vlBeamAzimuth(beam), false); }
int32_t vlWallSunHours(const Wall *wall) { return sunHours(vlWallAzimuth(wall), false); }
int32_t vlSlabSunHours(const Slab *slab) { return sunHours(vlSlabAzimuth(slab), slab->inclination == 0); }

// First and last whole hour of a day's daylight as indexes of the table's
// hourly records; false when the day has none. The sunrise and sunset come
// from the table: a day without them (polar night) or a value that is not
// finite must not turn into an index outside 0..23.
static bool daylightHours(const SolarRecord *noon, int* first, int* last) {
  double rise = noon->sunrise, set = noon->sunset;
  if (!std::isfinite(rise) || !std::isfinite(set)) return false;
  double from = fmax(std::trunc(rise) + 1, 0), to = fmin(std::trunc(set), 23);
  if (from > to) return false;
  *first = static_cast<int>(from);
  *last = static_cast<int>(to);
  return true;
}

int kwFaceSunExposure(Face *face, const SolarTable *table) {
  const double quarterTurn = 1.5707963267948966;
  int sunlit = 0;  // hours, up to 12 days of 24: more than the face's class holds
  for (int day = 0; table && day < 12; day++) {
    int first, last;
    if (!daylightHours(&table->records[day][12], &first, &last)) continue;
    for (int hour = first; hour <= last; hour++) {
      const SolarRecord *record = &table->records[day][hour];
      Matrix turn;
      kwRotationMatrix(&turn, 0, kwRadians(record->zenith - 90), kwRadians(90 - record->azimuth));
      Vector sun{1, 0, 0, 1};
      kwTransformVector(&sun, &turn);
      if (kwAngleBetween(&face->normal, &sun) < quarterTurn) sunlit++;
    }
  }
  const int sunClass = 11 - sunlit / 12;
  face->sunClass = static_cast<int8_t>(sunClass < 0 ? 0 : sunClass > 11 ? 11 : sunClass);
  return face->sunClass;
}
