// The sun-path diagrams without a window: their mapping, the sun paths, the
// shading mask of a simple model and the view-sector tint.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/face.h"
#include "geometry/face_index.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/interface_text.h"
#include "model/settings.h"
#include "pages/sunpath/sun_chart.h"
#include "pages/sunpath/sun_diagram.h"
#include "tests/support/chart_recorder.h"
#include "tests/engineering/solar_example.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(SunDiagramGeometry, SunAtEastFortyFiveLandsWhereTheFormulasSay) {
  // 800 x 600: X = 30 + 90 * 740 / 360 = 215, Y = 570 - 45 * 540 / 90 = 300.
  EXPECT_DOUBLE_EQ(cylindricalX(90, 800), 215);
  EXPECT_DOUBLE_EQ(cylindricalY(45, 600), 300);
  EXPECT_DOUBLE_EQ(cylindricalAzimuth(215, 800), 90);
  EXPECT_DOUBLE_EQ(cylindricalAltitude(300, 600), 45);
  // Polar: R = 300 - 70 = 230; zenith 45 is r = 115 to the right of the centre.
  EXPECT_EQ(polarRadius(800, 600), 230);
  const PixelPoint p = polarPoint(90, 45, 800, 600);
  EXPECT_EQ(p.x, 515);
  EXPECT_EQ(p.y, 300);
  double azimuth = 0, altitude = 0;
  ASSERT_TRUE(polarDirection(515, 300, 800, 600, &azimuth, &altitude));
  EXPECT_NEAR(azimuth, 90, 1e-9);
  EXPECT_NEAR(altitude, 45, 1e-9);
  // North is up, south down; outside the disc there is no direction.
  EXPECT_EQ(polarPoint(0, 90, 800, 600).y, 70);
  EXPECT_EQ(polarPoint(180, 90, 800, 600).y, 530);
  EXPECT_FALSE(polarDirection(400, 69, 800, 600, &azimuth, &altitude));

  // The same mapping as the matrix pair kept for the read-out.
  Matrix pair[2];
  ASSERT_TRUE(sunPathTransform(800, 600, pair));
  Vector v{90, 45, 0, 1};
  kwTransformVector(&v, &pair[0]);
  EXPECT_NEAR(v.x, 215, 1e-9);
  EXPECT_NEAR(v.y, 300, 1e-9);
  Vector back{400, 100, 0, 1};
  kwTransformVector(&back, &pair[1]);
  EXPECT_NEAR(back.x, cylindricalAzimuth(400, 800), 1e-9);
  EXPECT_NEAR(back.y, cylindricalAltitude(100, 600), 1e-9);
}

TEST(SunDiagramGeometry, SmallViewsMapNothing) {
  struct Case {
    int w, h;
    bool usable;
  } cases[] = {{60, 600, false}, {800, 60, false}, {0, 0, false}, {61, 61, true}, {800, 600, true}};
  for (const Case& c : cases) EXPECT_EQ(sunPlotUsable(c.w, c.h), c.usable) << c.w << " x " << c.h;
  FaceIndex empty;
  const SunMask small = cylindricalMask(empty, Vector{}, 60, 400);
  EXPECT_EQ(small.masked(), 0u);
  EXPECT_LT(polarRadius(140, 800), 1);
  EXPECT_EQ(polarMask(empty, Vector{}, 140, 800).masked(), 0u);
  // No matrix for a plot without room (its scale would be 0 or negative).
  Matrix pair[2];
  EXPECT_FALSE(sunPathTransform(60, 600, pair));
  EXPECT_FALSE(sunPathTransform(800, 0, pair));
  EXPECT_TRUE(polarSectorOutline(140, 800, 180, 60).empty());
}

TEST(SunDiagramGeometry, PolarViewSectorOutlines) {
  // 800 x 600: centre (400, 300), R' = 230. Facing south, each outline runs
  // from the west end of the horizon (azimuth 270) through the far point due
  // south at R' cos(tilt) to the east end (azimuth 90).
  struct Case {
    double facing, tilt;
    int farX, farY;
  } cases[] = {{180, 15, 400, 300 + 222}, {180, 60, 400, 300 + 115}, {0, 60, 400, 300 - 115},
               {90, 30, 400 + 199, 300}, {270, 75, 400 - 59, 300}};
  for (const Case& c : cases) {
    const std::vector<PixelPoint> outline = polarSectorOutline(800, 600, c.facing, c.tilt);
    ASSERT_EQ(outline.size(), 37u);
    EXPECT_NEAR(outline[18].x, c.farX, 1) << c.facing << " " << c.tilt;
    EXPECT_NEAR(outline[18].y, c.farY, 1) << c.facing << " " << c.tilt;
    // The ends lie on the horizon circle at facing -+ 90, whatever the tilt.
    for (int end : {0, 36}) {
      double azimuth = 0, altitude = 0;
      ASSERT_TRUE(polarDirection(outline[end].x + (outline[end].x < 400 ? 1 : 0),
                                 outline[end].y + (outline[end].y < 300 ? 1 : 0), 800, 600, &azimuth, &altitude));
      const double expected = c.facing + (end ? -90 : 90);
      EXPECT_NEAR(std::remainder(azimuth - expected, 360), 0, 1) << c.facing << " end " << end;
      EXPECT_NEAR(altitude, 0, 1);
    }
  }
}

TEST(SunDiagramMaskMap, ReadsAndWritesOnlyInsideTheView) {
  SunMask mask(10, 8);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {10, 0}, {0, 8}, {10, 8}}) {
    mask.set(x, y);
    EXPECT_FALSE(mask.at(x, y)) << x << "," << y;
  }
  EXPECT_EQ(mask.masked(), 0u);
  mask.set(9, 7);
  mask.set(9, 7);
  EXPECT_TRUE(mask.at(9, 7));
  EXPECT_EQ(mask.masked(), 1u);
}

TEST(SunDiagramSunPaths, DiagramInputsMatchThePublishedExample) {
  const SolarRecord example = solarReportExample();
  SunSite site{2003, example.timeZone, example.longitude, example.latitude, example.elevation};
  SolarRecord r = sunPathRecord(site, 10, 17, 12, 30, 30);
  EXPECT_EQ(r.deltaT, example.deltaT);
  EXPECT_EQ(r.temperature, example.temperature);
  EXPECT_EQ(r.slope, example.slope);
  EXPECT_EQ(r.azimuthRotation, example.azimuthRotation);
  EXPECT_EQ(r.refraction, example.refraction);
  EXPECT_EQ(r.function, example.function);
  // Standard atmosphere at 1830.14 m: 1013.25 (1 - 0.0065 * 1830.14 / 288)^5.255.
  EXPECT_NEAR(r.pressure, 811.8, 0.2);
  EXPECT_DOUBLE_EQ(sitePressure(0), 1013.25);
  // With the example's measured pressure the published position comes out.
  r.pressure = example.pressure;
  ASSERT_EQ(vlSolarPosition(&r), 0);
  EXPECT_NEAR(r.zenith, 50.11162, 1e-5);
  EXPECT_NEAR(r.azimuth, 194.34024, 1e-5);
}

TEST(SunDiagramSunPaths, MonthPathsFollowTheSeasons) {
  SunSite golden{2003, -7, -105.1786, 39.742476, 1830.14};
  const MonthPath june = monthSunPath(golden, 5);
  const MonthPath december = monthSunPath(golden, 11);
  ASSERT_TRUE(june.hasSunrise);
  ASSERT_TRUE(december.hasSunrise);
  auto highest = [](const MonthPath& p) {
    double best = -90;
    for (const SunPosition& s : p.steps) best = std::max(best, s.altitude);
    return best;
  };
  // Noon altitude 90 - latitude +- 23.44.
  EXPECT_NEAR(highest(june), 90 - 39.74 + 23.44, 0.3);
  EXPECT_NEAR(highest(december), 90 - 39.74 - 23.44, 0.3);
  EXPECT_LT(june.sunrise.azimuth, 90);  // summer sun rises north of east
  EXPECT_GT(december.sunrise.azimuth, 90);
  EXPECT_NEAR(june.sunrise.altitude, 0, 1.0);
  for (const MonthPath* p : {&june, &december}) {
    ASSERT_FALSE(p->steps.empty());
    EXPECT_EQ(p->steps.front().minute, 0);  // from the whole hour of sunrise
    EXPECT_LT(p->steps.front().altitude, 0.5);
  }
  // Polar night: no position above the horizon, so nothing is counted.
  SunSite north{2003, 0, 0, 80, 0};
  const MonthPath night = monthSunPath(north, 11);
  for (const SunPosition& s : night.steps) EXPECT_LT(s.altitude, 0);
  EXPECT_EQ(computeMaskShares(FaceIndex(), Vector{}, {night}).suns.drawn, 0u);
}

TEST(SunDiagramSunPaths, RiseAndSetComeFromTheYearTable) {
  SunSite site{2003, 0, 0, 40, 0};
  SolarRecord day[kSolarTableRecords] = {};
  day[12].sunrise = 7.9;
  day[12].sunset = 16.2;
  day[24].azimuth = 111, day[24].zenith = 90.5, day[24].hour = 7, day[24].minute = 54;
  day[26].azimuth = 249, day[26].zenith = 90.6, day[26].hour = 16, day[26].minute = 12;
  const MonthPath path = monthSunPath(site, 0, day);
  ASSERT_TRUE(path.hasSunrise);
  EXPECT_DOUBLE_EQ(path.sunrise.azimuth, 111);
  EXPECT_DOUBLE_EQ(path.sunrise.altitude, -0.5);
  EXPECT_DOUBLE_EQ(path.sunset.azimuth, 249);
  ASSERT_FALSE(path.steps.empty());
  // From 7:00 to 16:55 in 5-minute steps.
  EXPECT_EQ(path.steps.front().hour, 7);
  EXPECT_EQ(path.steps.front().minute, 0);
  EXPECT_EQ(path.steps.back().hour, 16);
  EXPECT_EQ(path.steps.back().minute, 55);
  EXPECT_EQ(path.steps.size(), 120u);
  // A day without rise and set (and a table that was never filled in with
  // times outside a day) covers the whole day and has no rise or set point.
  for (double time : {kSolarNoRiseSet, 30.0, std::nan("")}) {
    day[12].sunrise = day[12].sunset = time;
    const MonthPath whole = monthSunPath(site, 0, day);
    EXPECT_FALSE(whole.hasSunrise) << time;
    EXPECT_EQ(whole.steps.size(), 24u * 12) << time;
  }
}

TEST(SunDiagramObservationPoint, MiddleOfTheOpeningOnTheWallsRightSide) {
  const Vector centre{5, 6, 3, 1};
  const Vector o = openingObservationPoint(centre, Vector{0, 0, 0, 1}, Vector{4, 0, 0, 1}, 1, 3);
  EXPECT_DOUBLE_EQ(o.x, 2);
  EXPECT_DOUBLE_EQ(o.y, -0.01);
  EXPECT_DOUBLE_EQ(o.z, 0);
  // A wall of zero length has no direction: the view centre, never NaN.
  const Vector same = openingObservationPoint(centre, Vector{1, 1, 0, 1}, Vector{1, 1, 0, 1}, 0, 1);
  EXPECT_EQ(same.x, 5);
  EXPECT_EQ(same.y, 6);
  EXPECT_EQ(same.z, 3);
}

// A wall 2000 long, 1 m south of the eye and reaching 1 m above it: a ray of
// azimuth a and altitude e meets its face when tan e < -cos a.
class SouthWall : public ::testing::Test {
 protected:
  void SetUp() override {
    wall = kwNewBox(2000, 0.2, 2, 0);
    ASSERT_NE(wall, nullptr);
    kwTranslateSolid(wall, -1000, -1.2, 0);
    std::vector<Face*> faces;
    for (ListNode* n = wall->faces->first; n; n = n->next) faces.push_back(static_cast<Face*>(n->item));
    ASSERT_TRUE(index.build(faces));
  }
  void TearDown() override { kwFreeSolid(wall); }
  static bool behindWall(double azimuth, double altitude) {
    return std::tan(altitude * kPi / 180) < -std::cos(azimuth * kPi / 180);
  }
  Solid* wall = nullptr;
  FaceIndex index;
  const Vector eye{0, 0, 1, 1};
};

TEST_F(SouthWall, MasksExactlyTheLowSouthernSky) {
  const int w = 800, h = 600;
  const SunMask mask = cylindricalMask(index, eye, w, h);
  // Hand computation of the share: the region e < atan(-cos a) over the
  // 360 x 90 degree plot, integrated finely.
  double area = 0;
  const int samples = 200000;
  for (int i = 0; i < samples; i++) {
    const double a = 90 + 180.0 * (i + 0.5) / samples;
    area += std::atan(-std::cos(a * kPi / 180)) * 180 / kPi * (180.0 / samples);
  }
  int wrong = 0;
  for (int x = 30; x < w - 30; x++)
    for (int y = 30; y < h - 30; y++)
      if (mask.at(x, y) != behindWall(cylindricalAzimuth(x, w), cylindricalAltitude(y, h))) wrong++;
  EXPECT_LT(wrong, 10);  // only pixels on the wall's top edge may differ
  EXPECT_FALSE(mask.at(static_cast<int>(cylindricalX(1, w)), static_cast<int>(cylindricalY(1, h))));  // north is open

  // Low winter sun at noon is behind the wall, high summer sun is not.
  SunSite site{2003, 0, 0, 40, 0};
  std::vector<MonthPath> paths;
  for (int n = 0; n < 12; n++) paths.push_back(monthSunPath(site, n));
  const MaskShares shares = computeMaskShares(index, eye, paths);
  EXPECT_NEAR(shares.sky, 100 * area / (360 * 90), 0.1);
  uint64_t drawn = 0, shaded = 0;
  for (const MonthPath& p : paths)
    for (const SunPosition& s : p.steps) {
      if (s.altitude <= 0) continue;
      drawn++;
      if (behindWall(s.azimuth, s.altitude)) shaded++;
    }
  EXPECT_EQ(shares.suns.drawn, drawn);
  EXPECT_NEAR(static_cast<double>(shares.suns.shaded), static_cast<double>(shaded), 1);
  EXPECT_GT(shares.suns.shaded, 0u);
  EXPECT_LT(shares.suns.shaded, shares.suns.drawn);
}

// The title's figures for an observer at the origin and one slab 1e6 wide,
// worked out by hand: a roof hides every direction above the horizon, a
// floor none (also when the observer stands right on it, whatever the
// rounding of its level), a wall to the east
// exactly the azimuths 0..180, that is half of the plot and the morning sun.
TEST(SunDiagramShares, HandWorkedObservers) {
  const SunSite site{2003, 0, 0, 40, 0};
  std::vector<MonthPath> paths;
  for (int n = 0; n < 12; n++) paths.push_back(monthSunPath(site, n));
  uint64_t drawn = 0, morning = 0;
  for (const MonthPath& p : paths)
    for (const SunPosition& s : p.steps)
      if (s.altitude > 0) drawn++, morning += s.azimuth > 0 && s.azimuth < 180;
  ASSERT_GT(morning, 0u);
  ASSERT_LT(morning, drawn);
  const double big = 1e6;
  struct Case {
    const char* name;
    double size[3], at[3];  // the slab's extent and its lowest corner
    double eyeZ;
    double sky;
    uint64_t shaded;
  } cases[] = {
      {"roof above", {big, big, 0.2}, {-big / 2, -big / 2, 1}, 0, 100, drawn},
      {"floor below", {big, big, 0.2}, {-big / 2, -big / 2, -1.2}, 0, 0, 0},
      {"standing on the floor", {big, big, 0.2}, {-big / 2, -big / 2, -0.2}, 0, 0, 0},
      // A floor level of 0.3 on a slab whose top adds up to 0.1 + 0.2, a
      // rounding error above it: the observer is on the floor, not inside.
      {"standing on a rounded floor", {big, big, 0.1 + 0.2}, {-big / 2, -big / 2, 0}, 0.3, 0, 0},
      {"wall to the east", {0.2, big, big}, {1, -big / 2, -big / 2}, 0, 50, morning},
  };
  for (const Case& c : cases) {
    Solid* slab = kwNewBox(c.size[0], c.size[1], c.size[2], 0);
    ASSERT_NE(slab, nullptr);
    kwTranslateSolid(slab, c.at[0], c.at[1], c.at[2]);
    std::vector<Face*> faces;
    for (ListNode* n = slab->faces->first; n; n = n->next) faces.push_back(static_cast<Face*>(n->item));
    FaceIndex index;
    ASSERT_TRUE(index.build(faces));
    const MaskShares shares = computeMaskShares(index, Vector{0, 0, c.eyeZ, 1}, paths);
    EXPECT_DOUBLE_EQ(shares.sky, c.sky) << c.name;
    EXPECT_EQ(shares.suns.drawn, drawn) << c.name;
    EXPECT_EQ(shares.suns.shaded, c.shaded) << c.name;
    kwFreeSolid(slab);
  }
  // Without a model nothing is hidden and every sun position counts.
  const MaskShares open = computeMaskShares(FaceIndex(), Vector{}, paths);
  EXPECT_EQ(open.sky, 0);
  EXPECT_EQ(open.suns.drawn, drawn);
  EXPECT_EQ(open.suns.shaded, 0u);
}

TEST_F(SouthWall, PolarMaskAgreesWithTheRule) {
  const int w = 800, h = 600;
  const SunMask mask = polarMask(index, eye, w, h);
  int wrong = 0, inside = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      double a = 0, e = 0;
      if (!polarDirection(x, y, w, h, &a, &e)) {
        EXPECT_FALSE(mask.at(x, y));
        continue;
      }
      inside++;
      if (mask.at(x, y) != behindWall(a, e)) wrong++;
    }
  EXPECT_GT(mask.masked(), 0u);
  EXPECT_LT(wrong, inside / 500);
}

TEST(SunDiagramTint, AndsTurquoiseOutsideTheOpeningsSector) {
  const int w = 800, h = 600;
  auto pixel = [&](std::vector<uint8_t>& rgb, int x, int y) { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; };
  auto at = [](double a, double e) {
    return std::pair<int, int>{static_cast<int>(cylindricalX(a, 800)), static_cast<int>(cylindricalY(e, 600))};
  };
  struct Case {
    double wall, a, e;
    bool tinted;
  } cases[] = {{180, 180, 30, false}, {180, 180, 75, true}, {180, 0, 30, true}, {180, 125, 30, false},
               {180, 115, 30, true},  {0, 10, 30, false},   {0, 350, 30, false}, {0, 180, 30, true}};
  for (const Case& c : cases) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 255);
    tintCylindricalSector(rgb.data(), w, h, c.wall);
    auto [x, y] = at(c.a, c.e);
    const uint8_t* p = pixel(rgb, x, y);
    EXPECT_EQ(p[0] == 173 && p[1] == 234 && p[2] == 234, c.tinted) << c.wall << " " << c.a << " " << c.e;
    if (!c.tinted) EXPECT_EQ(p[0], 255);
  }
  // Black stays black under AND.
  std::vector<uint8_t> black(static_cast<size_t>(w) * h * 3, 0);
  tintCylindricalSector(black.data(), w, h, 180);
  for (uint8_t b : black) ASSERT_EQ(b, 0);

  // Polar, opening facing south: the north is tinted, the low southern sky
  // in front is not, the steep sky in front (inside the 60 degree outline) is.
  struct Polar {
    double a, e;
    bool tinted;
  } polar[] = {{0, 10, true}, {180, 10, false}, {180, 80, true}, {100, 10, true}};
  for (const Polar& c : polar) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 255);
    tintPolarSector(rgb.data(), w, h, 180);
    const PixelPoint p = polarPoint(c.a, 90 - c.e, w, h);
    EXPECT_EQ(pixel(rgb, p.x, p.y)[0] == 173, c.tinted) << c.a << " " << c.e;
  }
}

// The cylindrical diagram's month legend: each entry is "21 <month>" with
// nothing after or before it, in a white box in a corner of the plot that no
// sun path crosses, drawn over the paths; in Arabic right-aligned at the box's
// right edge. A small plot may have no corner clear of the paths (then the
// box covers the fewest) or no room at all (then no entry is drawn).
TEST(SunChartLegend, EntriesSitInABoxThatNoPathCrosses) {
  const SunSite site{2003, 1, 2.35, 48.85, 35};
  std::vector<MonthPath> paths;
  for (int n = 0; n < 12; n++) paths.push_back(monthSunPath(site, n));
  const int language = vlDefaultLanguage;
  for (int l : {1, 2, 3, 4})
    for (auto [w, h] : {std::pair{760, 440}, std::pair{1100, 600}, std::pair{310, 290}}) {
      vlDefaultLanguage = l;
      kvChartRecorder rec;
      kvSunChartInput in;
      in.width = w, in.height = h, in.language = l, in.paths = &paths;
      for (int n = 0; n < 12; n++) in.monthColour[n][0] = static_cast<unsigned char>(10 + n);
      kvDrawCylindricalSunChart(rec, in);
      const std::string where = std::to_string(w) + " x " + std::to_string(h) + ", language " + std::to_string(l);
      const kvRecordedFill* box = nullptr;
      for (const kvRecordedFill& f : rec.fills)
        if (f.kind == 'r') box = &f;
      if (!box) {  // no room: no entry at all
        EXPECT_EQ(rec.find(L"21 " + std::wstring(vlGetText(453))), nullptr) << where;
        continue;
      }
      ASSERT_NE(box, nullptr) << where;
      const int left = box->coords[0], top = box->coords[1], right = left + box->coords[2],
                bottom = top + box->coords[3];
      EXPECT_TRUE(left >= 30 && top >= 30 && right <= w - 30 && bottom <= h - 30) << where;
      for (int n = 0; n < 12; n++) {
        const std::wstring entry = L"21 " + std::wstring(vlGetText(453 + n));
        const kvRecordedText* t = rec.find(entry);
        ASSERT_NE(t, nullptr) << where << ", month " << n;
        EXPECT_TRUE(t->x >= left && t->x + 8 * static_cast<int>(entry.size()) <= right && t->y >= top &&
                    t->y + 12 <= bottom)
            << where << ", month " << n;
        if (l == 1) EXPECT_GT(t->x + 8 * static_cast<int>(entry.size()), right - 40) << where;
      }
      int crossing = 0;
      for (const kvRecordedFill& f : rec.fills)
        if (f.kind == 'd' && f.coords[0] + f.coords[2] > left && f.coords[0] - f.coords[2] < right &&
            f.coords[1] + f.coords[2] > top && f.coords[1] - f.coords[2] < bottom)
          crossing++;
      if (w >= 700) {
        EXPECT_EQ(crossing, 0) << where;  // a corner clear of the paths
      }
    }
  vlDefaultLanguage = language;
}

}  // namespace
