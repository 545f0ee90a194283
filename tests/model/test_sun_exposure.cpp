// The year table of sun positions and the sun exposure of walls, beams,
// slabs and faces: face azimuths, hour counts and sun classes on hand-made
// tables, and the table of real sites (mid latitude and polar).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engineering/solar.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/slab.h"
#include "model/sun_exposure.h"
#include "model/wall.h"
#include "tests/geometry/test_face_support.h"
#include "tests/model/document_fixture.h"

namespace {

constexpr double kDegree = kwPi / 180;

class SunTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    solar_ = vlDefaultSolar;
    altitude_ = vlDefaultAltitude;
  }
  void TearDown() override {
    vlDefaultSolar = solar_;
    vlDefaultAltitude = altitude_;
    DocumentTest::TearDown();
  }

  // A wall (and a beam) from start to end, not linked anywhere.
  static Wall wall(double x0, double y0, double x1, double y1) {
    Wall w;
    w.start = Vector{x0, y0, 0, 1};
    w.end = Vector{x1, y1, 0, 1};
    return w;
  }

  // A slab whose outer boundary has the given points; freed by the caller.
  static Slab *slab(std::initializer_list<Vector> points, double inclination = 0) {
    Slab *s = vlNewSlab();
    Polyline *outline = kwNewPolyline();
    outline->open = 0;
    for (const Vector &p : points) kwAppendPolylinePoint(outline, &p);
    mmAppendItem(s->region->polylines, outline);
    s->inclination = inclination;
    return s;
  }

  // Every monthly day: sunrise and sunset on record 12, hour h at azimuth(h).
  template <class Azimuth>
  void fillTable(double sunrise, double sunset, Azimuth azimuth) {
    for (int day = 0; day < 12; day++) {
      SolarRecord *records = vlVelor->solarTable.records[day];
      for (int h = 0; h < 24; h++) records[h].azimuth = azimuth(h);
      records[12].sunrise = sunrise;
      records[12].sunset = sunset;
    }
  }

  // A site in Colorado on 10 May 2024 at 10:30:15 local time.
  static void coloradoSite(double latitude = 39.74) {
    vlDefaultSolar = SolarRecord{};
    vlDefaultSolar.year = 2024, vlDefaultSolar.month = 5, vlDefaultSolar.day = 10;
    vlDefaultSolar.hour = 10, vlDefaultSolar.minute = 30, vlDefaultSolar.second = 15;
    vlDefaultSolar.timeZone = -7, vlDefaultSolar.longitude = -105.18, vlDefaultSolar.latitude = latitude;
    vlDefaultAltitude = 1830;
  }

 private:
  SolarRecord solar_;
  double altitude_ = 0;
};

// ---- Azimuths ---------------------------------------------------------------------------

TEST_F(SunTest, FaceAzimuthsPointToTheRightOfTheDrawingDirection) {
  struct Row {
    const char *what;
    double x0, y0, x1, y1, degrees;
  } rows[] = {
      {"west to east faces south", 0, 0, 1, 0, 180},  {"east to west faces north", 1, 0, 0, 0, 0},
      {"south to north faces east", 0, 0, 0, 2, 90},  {"north to south faces west", 0, 2, 0, 0, 270},
      {"ends that coincide face east", 3, 3, 3, 3, 90}, {"south-west to north-east", 0, 0, 1, 1, 135},
  };
  for (const Row &row : rows) {
    Wall w = wall(row.x0, row.y0, row.x1, row.y1);
    EXPECT_NEAR(vlWallAzimuth(&w), row.degrees * kDegree, 1e-12) << row.what;
    Beam b;
    b.start = w.start, b.end = w.end;
    EXPECT_NEAR(vlBeamAzimuth(&b), row.degrees * kDegree, 1e-12) << row.what;
  }
}

TEST_F(SunTest, SlabAzimuthIsTheLeftNormalOfItsFirstEdge) {
  struct Row {
    const char *what;
    std::initializer_list<Vector> points;
    double degrees;
  } rows[] = {
      {"edge to the east", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, 0},
      {"edge to the north", {{0, 0, 0, 1}, {0, 1, 0, 1}, {-1, 1, 0, 1}}, 270},
      {"edge to the west", {{1, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}}, 180},
      {"one point", {{1, 0, 0, 1}}, 0},
      {"a first edge of 1e-11", {{1, 0, 0, 1}, {1 + 1e-11, 0, 0, 1}, {1, 1, 0, 1}}, 0},
  };
  for (const Row &row : rows) {
    Slab *s = slab(row.points);
    EXPECT_NEAR(vlSlabAzimuth(s), row.degrees * kDegree, 1e-12) << row.what;
    vlFreeSlab(s);
  }
  Slab *empty = vlNewSlab();
  EXPECT_EQ(vlSlabAzimuth(empty), 0);
  vlFreeSlab(empty);
}

// ---- Sun hours on hand-made tables ------------------------------------------------------------

TEST_F(SunTest, HoursAfterSunriseUpToSunsetWithinSeventyFiveDegrees) {
  fillTable(6.4, 17.8, [](int h) { return 15.0 * h; });  // the sun turns 15 degrees an hour
  Slab *flat = slab({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}});
  EXPECT_EQ(vlSlabSunHours(flat), 11);  // hours 7 to 17
  flat->inclination = 0.1;  // inclined, it faces north (0): the sun is past 75 degrees all day
  EXPECT_EQ(vlSlabSunHours(flat), 0);
  vlFreeSlab(flat);
  Wall south = wall(0, 0, 1, 0);
  EXPECT_EQ(vlWallSunHours(&south), 9);  // 105 < 15 h < 255: hours 8 to 16
  Beam beam;
  beam.start = south.start, beam.end = south.end;
  EXPECT_EQ(vlBeamSunHours(&beam), 9);
}

TEST_F(SunTest, AzimuthsAreComparedWithoutWrappingAtNorth) {
  fillTable(5.5, 18.5, [](int) { return 10.0; });
  // A face at 350 degrees: the right-hand normal of a wall drawn towards 260.
  double toward = 260 * kDegree;
  Wall w = wall(0, 0, std::sin(toward), std::cos(toward));
  ASSERT_NEAR(vlWallAzimuth(&w), 350 * kDegree, 1e-9);
  EXPECT_EQ(vlWallSunHours(&w), 0);  // 340 apart, not 20
  fillTable(5.5, 18.5, [](int) { return 340.0; });
  EXPECT_EQ(vlWallSunHours(&w), 13);
  // A face at 5 degrees does not see a sun at 300.
  toward = 275 * kDegree;
  w = wall(0, 0, std::sin(toward), std::cos(toward));
  fillTable(5.5, 18.5, [](int) { return 300.0; });
  EXPECT_EQ(vlWallSunHours(&w), 0);
}

TEST_F(SunTest, CountIsTheYearlyTotalOverTwelveTruncated) {
  fillTable(6.4, 15.5, [](int) { return 0.0; });  // 9 hours a day
  for (int day = 4; day < 12; day++) vlVelor->solarTable.records[day][12].sunset = 14.9;  // 8 hours
  Slab *flat = slab({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}});
  EXPECT_EQ(vlSlabSunHours(flat), 8);  // 4 x 9 + 8 x 8 = 100 hours, 8.33 a day

  // Only the monthly days count: the document's own day never does, and a
  // day without sunrise counts nothing.
  fillTable(-99999, -99999, [](int) { return 0.0; });
  for (int h = 0; h < 27; h++) vlVelor->solarTable.records[12][h].sunrise = 1;
  vlVelor->solarTable.records[12][12].sunset = 23;
  EXPECT_EQ(vlSlabSunHours(flat), 0);
  // A sunset record of 24 (a day that ends at midnight) reads no record past 23.
  fillTable(0, 24, [](int) { return 0.0; });
  EXPECT_EQ(vlSlabSunHours(flat), 23);
  vlFreeSlab(flat);
}

// ---- The table of real sites ------------------------------------------------------------------

TEST_F(SunTest, TableHoldsTheHoursAndEventsOfEachDay) {
  coloradoSite();
  EXPECT_EQ(vlComputeSolarTable(), 0);
  const SolarTable &table = vlVelor->solarTable;

  // Any hourly record equals a site record computed on its own.
  SolarRecord june = {};
  vlInitSiteRecord(&june);
  june.year = 2024, june.month = 6, june.day = 21, june.hour = 14;
  ASSERT_EQ(vlSolarPosition(&june), 0);
  EXPECT_DOUBLE_EQ(table.records[5][14].zenith, june.zenith);
  EXPECT_DOUBLE_EQ(table.records[5][14].azimuth, june.azimuth);
  EXPECT_EQ(table.records[5][14].pressure, vlSitePressure(1830));
  EXPECT_EQ(table.records[5][14].slope, 30);

  for (int day = 0; day < 13; day++) {
    const SolarRecord *r = table.records[day];
    EXPECT_EQ(r[0].month, day < 12 ? day + 1 : 5);
    EXPECT_EQ(r[0].day, day < 12 ? 21 : 10);
    EXPECT_EQ(r[7].hour, 7);
    EXPECT_EQ(r[7].minute, day < 12 ? 0 : 30);
    EXPECT_EQ(r[7].second, day < 12 ? 0 : 15);
    const double events[] = {r[12].sunrise, r[12].transit, r[12].sunset};
    for (int e = 0; e < 3; e++) {
      EXPECT_EQ(r[24 + e].hour, static_cast<int>(events[e]));
      EXPECT_EQ(r[24 + e].minute, static_cast<int>((events[e] - static_cast<int>(events[e])) * 60));
      EXPECT_EQ(r[24 + e].second, 0);
    }
    // At sunrise and sunset the sun's centre stands just below the horizon
    // (its radius and the refraction), give or take the minute cut.
    EXPECT_NEAR(90 - r[24].zenith, -0.5, 0.75);
    EXPECT_NEAR(90 - r[26].zenith, -0.5, 0.75);
  }
  // The current sun of the views was computed too.
  EXPECT_NE(vlDefaultSolar.zenith, 0);

  // Editing the minute changes the document's own day only.
  SolarTable before = table;
  vlDefaultSolar.minute = 45;
  vlComputeSolarTable();
  EXPECT_EQ(std::memcmp(before.records, table.records, sizeof(SolarRecord) * 27 * 12), 0);
  EXPECT_NE(table.records[12][9].azimuth, before.records[12][9].azimuth);
  EXPECT_EQ(table.records[12][9].minute, 45);
}

TEST_F(SunTest, PolarWinterHasNoSunAndItsEventRecordsAreRefused) {
  coloradoSite(80);
  int32_t codes = vlComputeSolarTable();
  EXPECT_GT(codes, 0);
  EXPECT_EQ(codes % 4, 0);  // each refused record: hour out of range
  const SolarRecord *december = vlVelor->solarTable.records[11];
  EXPECT_EQ(december[12].sunrise, kSolarNoRiseSet);
  for (int e = 24; e < 27; e++) {
    EXPECT_EQ(december[e].hour, -99999);
    EXPECT_EQ(december[e].zenith, 0);  // never computed: the outputs stay as they were
  }
  // Every monthly day without a sunrise counts nothing, whatever the face.
  int polar = 0;
  for (int day = 0; day < 12; day++) polar += vlVelor->solarTable.records[day][12].sunrise == kSolarNoRiseSet;
  EXPECT_GE(polar, 8);  // polar nights and polar days
  for (double degrees : {0.0, 90.0, 180.0, 270.0}) {
    double toward = (degrees - 90) * kDegree;
    Wall w = wall(0, 0, std::sin(toward), std::cos(toward));
    EXPECT_LE(vlWallSunHours(&w), 12 - polar) << degrees;
  }
}

// A solar table whose twelve monthly days have daylight from sunrise to
// sunset, the sun in the east-south-east (azimuth 100) until noon and in the
// west-south-west (260) after, always 45 degrees from the zenith.
std::unique_ptr<SolarTable> solarTable(double sunrise, double sunset) {
  auto table = std::make_unique<SolarTable>();
  for (int day = 0; day < kSolarTableDays; day++) {
    table->records[day][12].sunrise = sunrise;
    table->records[day][12].sunset = sunset;
    for (int hour = 0; hour < 24; hour++) {
      table->records[day][hour].zenith = 45;
      table->records[day][hour].azimuth = hour <= 12 ? 100 : 260;
    }
  }
  return table;
}

TEST(Face, SunExposureClasses) {
  // Hours 7..18 each day: six with the sun in the east, six in the west, all
  // of them south of the east-west line.
  auto table = solarTable(6.5, 18.2);
  struct Case {
    const char* name;
    Vector a, b, c;  // counter-clockwise seen from the normal's side
    int expected;
  };
  const Case cases[] = {
      {"roof (up): 12 hours a day", {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, 0},
      {"floor (down): never", {0, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, 11},
      {"east wall: 6 hours", {0, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, 5},
      {"west wall: 6 hours", {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, 5},
      {"north wall: never", {0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}, 11},
      {"south wall: 12 hours", {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    Triangle t(c.a, c.b, c.c);
    EXPECT_EQ(kwFaceSunExposure(t.face, table.get()), c.expected) << c.name;
    EXPECT_EQ(t.face->sunClass, c.expected) << c.name;
  }
}

TEST(Face, SunExposureWithoutDaylightOrWithBrokenTimes) {
  Triangle roof({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1});
  // Sunset before the first whole hour after sunrise: no hour counts.
  EXPECT_EQ(kwFaceSunExposure(roof.face, solarTable(6.5, 6.9).get()), 11);
  // Polar night markers, times beyond the day and non-finite times must not
  // index records outside the day's 24 hours (the sanitizer build checks).
  const double times[][2] = {{kSolarNoRiseSet, kSolarNoRiseSet},
                             {-5, 1e9},
                             {NAN, 18},
                             {6, INFINITY},
                             {-1e300, 1e300}};
  for (const auto& time : times) {
    int sunClass = kwFaceSunExposure(roof.face, solarTable(time[0], time[1]).get());
    EXPECT_GE(sunClass, 0);
    EXPECT_LE(sunClass, 11);
  }
  EXPECT_EQ(kwFaceSunExposure(roof.face, solarTable(-5, 1e9).get()), 0);
  EXPECT_EQ(kwFaceSunExposure(roof.face, nullptr), 11);
}

}  // namespace
