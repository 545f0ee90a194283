// The sun-path diagrams without a window: their mapping, the sun paths, the
// shading mask of a simple model and the view-sector tint.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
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
  SunMask small(60, 400), disc(140, 800);
  EXPECT_TRUE(cylindricalMask(empty, Vector{}, &small));
  EXPECT_EQ(small.masked(), 0u);
  EXPECT_LT(polarRadius(140, 800), 1);
  EXPECT_TRUE(polarMask(empty, Vector{}, &disc));
  EXPECT_EQ(disc.masked(), 0u);
  // No plot, no share: nothing is divided by a width of 0.
  const MaskShares none = cylindricalShares(small, {monthSunPath(SunSite{}, 5)});
  EXPECT_EQ(none.sky, 0);
  EXPECT_EQ(none.suns.drawn, 0u);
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
  EXPECT_EQ(cylindricalShares(SunMask(800, 600), {night}).suns.drawn, 0u);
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

// Every sun position of the site's year whose truncated pixel lies above the
// plot's horizon line, as the pixel it is drawn on.
std::vector<std::pair<int, int>> drawnSunPixels(const std::vector<MonthPath>& paths, int w, int h) {
  std::vector<std::pair<int, int>> pixels;
  for (const MonthPath& p : paths)
    for (const SunPosition& s : p.steps) {
      const int x = static_cast<int>(cylindricalX(s.azimuth, w)), y = static_cast<int>(cylindricalY(s.altitude, h));
      if (y < h - 30) pixels.push_back({x, y});
    }
  return pixels;
}

TEST_F(SouthWall, MasksExactlyTheLowSouthernSky) {
  const int w = 800, h = 600;
  SunMask mask(w, h);
  ASSERT_TRUE(cylindricalMask(index, eye, &mask));
  int wrong = 0, behind = 0;
  for (int x = 30; x < w - 30; x++)
    for (int y = 30; y < h - 30; y++) {
      const bool hidden = behindWall(cylindricalAzimuth(x, w), cylindricalAltitude(y, h));
      behind += hidden;
      if (mask.at(x, y) != hidden) wrong++;
    }
  EXPECT_LT(wrong, 10);  // only pixels on the wall's top edge may differ
  EXPECT_FALSE(mask.at(static_cast<int>(cylindricalX(1, w)), static_cast<int>(cylindricalY(1, h))));  // north is open

  // The title's sky share is the share of the plot's pixels in the mask:
  // checked against the pixels that the rule hides, and close to the share of
  // the 360 x 90 degree plot that the region e < atan(-cos a) takes,
  // integrated finely (the pixels are a sampling of it).
  SunSite site{2003, 0, 0, 40, 0};
  std::vector<MonthPath> paths;
  for (int n = 0; n < 12; n++) paths.push_back(monthSunPath(site, n));
  const MaskShares shares = cylindricalShares(mask, paths);
  const double plot = (w - 60.0) * (h - 60.0);
  EXPECT_DOUBLE_EQ(shares.sky, 100.0 * static_cast<double>(mask.masked()) / plot);
  EXPECT_NEAR(shares.sky, 100.0 * behind / plot, 100.0 * 10 / plot);
  double area = 0;
  const int samples = 200000;
  for (int i = 0; i < samples; i++) {
    const double a = 90 + 180.0 * (i + 0.5) / samples;
    area += std::atan(-std::cos(a * kPi / 180)) * 180 / kPi * (180.0 / samples);
  }
  EXPECT_NEAR(shares.sky, 100 * area / (360 * 90), 0.5);
  // Low winter sun at noon is behind the wall, high summer sun is not: a sun
  // position counts as shaded when the rule hides the pixel it is drawn on.
  uint64_t shaded = 0;
  const auto suns = drawnSunPixels(paths, w, h);
  for (auto [x, y] : suns) shaded += behindWall(cylindricalAzimuth(x, w), cylindricalAltitude(y, h));
  EXPECT_EQ(shares.suns.drawn, suns.size());
  EXPECT_NEAR(static_cast<double>(shares.suns.shaded), static_cast<double>(shaded), 1);
  EXPECT_GT(shares.suns.shaded, 0u);
  EXPECT_LT(shares.suns.shaded, shares.suns.drawn);
}

// The title's figures for an observer at the origin and one slab 1e6 wide,
// against what each slab hides by hand: a roof every direction above the
// horizon, a floor none (also when the observer stands right on it, whatever
// the rounding of its level), a wall to the east exactly the azimuths
// between 0 and 180 below its top. The reference counts the plot's pixels and the drawn
// sun positions whose direction the rule hides.
TEST(SunDiagramShares, HandWorkedObservers) {
  const SunSite site{2003, 0, 0, 40, 0};
  std::vector<MonthPath> paths;
  for (int n = 0; n < 12; n++) paths.push_back(monthSunPath(site, n));
  const int w = 400, h = 300;
  const auto suns = drawnSunPixels(paths, w, h);
  ASSERT_GT(suns.size(), 100u);
  const double big = 1e6;
  auto all = [](double, double) { return true; };
  auto none = [](double, double) { return false; };
  // The wall's top stands 5e5 above the eye: the zenith itself passes over it.
  auto east = [&](double a, double e) {
    return a > 0 && a < 180 && std::tan(e * kPi / 180) < big / 2 * std::sin(a * kPi / 180);
  };
  struct Case {
    const char* name;
    double size[3], at[3];  // the slab's extent and its lowest corner
    double eyeZ;
    std::function<bool(double, double)> hides;
  } cases[] = {
      {"roof above", {big, big, 0.2}, {-big / 2, -big / 2, 1}, 0, all},
      {"floor below", {big, big, 0.2}, {-big / 2, -big / 2, -1.2}, 0, none},
      {"standing on the floor", {big, big, 0.2}, {-big / 2, -big / 2, -0.2}, 0, none},
      // A floor level of 0.3 on a slab whose top adds up to 0.1 + 0.2, a
      // rounding error above it: the observer is on the floor, not inside.
      {"standing on a rounded floor", {big, big, 0.1 + 0.2}, {-big / 2, -big / 2, 0}, 0.3, none},
      {"wall to the east", {0.2, big, big}, {1, -big / 2, -big / 2}, 0, east},
  };
  for (const Case& c : cases) {
    Solid* slab = kwNewBox(c.size[0], c.size[1], c.size[2], 0);
    ASSERT_NE(slab, nullptr);
    kwTranslateSolid(slab, c.at[0], c.at[1], c.at[2]);
    std::vector<Face*> faces;
    for (ListNode* n = slab->faces->first; n; n = n->next) faces.push_back(static_cast<Face*>(n->item));
    FaceIndex index;
    ASSERT_TRUE(index.build(faces));
    SunMask mask(w, h);
    ASSERT_TRUE(cylindricalMask(index, Vector{0, 0, c.eyeZ, 1}, &mask));
    uint64_t hidden = 0, shaded = 0;
    for (int x = 30; x < w - 30; x++)
      for (int y = 30; y < h - 30; y++) hidden += c.hides(cylindricalAzimuth(x, w), cylindricalAltitude(y, h));
    for (auto [x, y] : suns) shaded += c.hides(cylindricalAzimuth(x, w), cylindricalAltitude(y, h));
    const MaskShares shares = cylindricalShares(mask, paths);
    EXPECT_DOUBLE_EQ(shares.sky, 100.0 * static_cast<double>(hidden) / ((w - 60) * (h - 60))) << c.name;
    EXPECT_EQ(shares.suns.drawn, suns.size()) << c.name;
    EXPECT_EQ(shares.suns.shaded, shaded) << c.name;
    kwFreeSolid(slab);
  }
  // Without a model nothing is hidden and every drawn sun position counts.
  const MaskShares open = cylindricalShares(SunMask(w, h), paths);
  EXPECT_EQ(open.sky, 0);
  EXPECT_EQ(open.suns.drawn, suns.size());
  EXPECT_EQ(open.suns.shaded, 0u);
}

// A pass stopped by its progress callback says so and stops at once: the
// page throws such a mask away when the model changed meanwhile.
TEST_F(SouthWall, AStoppedPassSaysSo) {
  for (bool polar : {false, true}) {
    SunMask mask(800, 600);
    int calls = 0;
    const MaskProgress stopAtThird = [&](int) { return ++calls < 3; };
    EXPECT_FALSE(polar ? polarMask(index, eye, &mask, stopAtThird) : cylindricalMask(index, eye, &mask, stopAtThird));
    EXPECT_EQ(calls, 3);
    int last = -1;
    SunMask whole(800, 600);
    EXPECT_TRUE(polar ? polarMask(index, eye, &whole, [&](int p) { last = p; return true; })
                      : cylindricalMask(index, eye, &whole, [&](int p) { last = p; return true; }));
    EXPECT_EQ(last, 100);
  }
}

TEST_F(SouthWall, PolarMaskAgreesWithTheRule) {
  const int w = 800, h = 600;
  SunMask mask(w, h);
  ASSERT_TRUE(polarMask(index, eye, &mask));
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

// The month legend of both forms: each entry is "21 <month>" with a stroke
// in the month's colour beside it (on its right when it is right-aligned),
// never left out. It has no box hiding the
// diagram. Where its place is clear, the rows start at h - 300, 20 pixels
// apart, the stroke from (50, y) to (60, y + 10) and the text at (70, y); in
// Arabic mirrored at the right edge, the text ending at w - 70. Elsewhere it
// moves within the plot, its rows evenly spaced, and on a plot of some size
// covers no other text.
TEST(SunChartLegend, EntriesStandWhereTheyBelongOrMoveButAreNeverLeftOut) {
  const SunSite site{2003, 1, 2.35, 48.85, 35};
  std::vector<MonthPath> paths;
  for (int n = 0; n < 12; n++) paths.push_back(monthSunPath(site, n));
  const int language = vlDefaultLanguage;
  for (int l : {1, 2, 3, 4})
    for (bool polar : {false, true})
      // The page draws both forms at 560 x 420 at the least (it scrolls
      // where it is smaller).
      for (auto [w, h] : {std::pair{1100, 600}, std::pair{760, 440}, std::pair{560, 420}}) {
        vlDefaultLanguage = l;
        kvChartRecorder rec;
        kvSunChartInput in;
        in.width = w, in.height = h, in.language = l, in.paths = &paths;
        for (int n = 0; n < 12; n++) in.monthColour[n][0] = static_cast<unsigned char>(10 + n);
        if (polar) kvDrawPolarSunChart(rec, in);
        else kvDrawCylindricalSunChart(rec, in);
        const std::string where = std::string(polar ? "polar " : "cylindrical ") + std::to_string(w) + " x " +
                                  std::to_string(h) + ", language " + std::to_string(l);
        // No box but the polar form's frame.
        for (const kvRecordedFill& f : rec.fills)
          EXPECT_TRUE(f.kind != 'r' || (polar && f.coords == std::vector<int>{30, 30, w - 60, h - 60}))
              << where << ": a box over the diagram";
        std::vector<const kvRecordedText*> entries;
        for (int n = 0; n < 12; n++) {
          const std::wstring entry = L"21 " + std::wstring(vlGetText(453 + n));
          const kvRecordedText* t = rec.find(entry);
          ASSERT_NE(t, nullptr) << where << ", month " << n;
          entries.push_back(t);
          const int tw = 8 * static_cast<int>(entry.size());
          EXPECT_TRUE(t->x >= 30 && t->y >= 30 && t->x + tw <= w - 30 && t->y + 12 <= h - 30) << where << ", month " << n;
          // The stroke in the month's colour just before the text.
          bool stroke = false;
          for (const kvRecordedStroke& s : rec.lines)
            stroke |= s.r == 10 + n && s.y1 == t->y && s.y2 == t->y + 10 &&
                      ((s.x1 == t->x + tw + 20 && s.x2 == s.x1 - 10) || (s.x1 == t->x - 20 && s.x2 == s.x1 + 10));
          EXPECT_TRUE(stroke) << where << ", month " << n;
          for (const kvRecordedText& other : rec.texts) {
            if (&other == t || other.angle != 0 || w < 500) continue;  // a small plot has no room for all
            const int ow = 8 * static_cast<int>(other.text.size());
            EXPECT_FALSE(other.x < t->x + tw && t->x < other.x + ow && other.y < t->y + 12 && t->y < other.y + 12)
                << where << ": the entry of month " << n << " covers another text";
          }
        }
        const int step = entries[1]->y - entries[0]->y;
        EXPECT_GE(step, 12) << where;
        if (w == 1100) {  // a plot whose legend place no path crosses
          for (int n = 0; n < 12; n++) {
            const int tw = 8 * static_cast<int>(entries[n]->text.size());
            EXPECT_EQ(entries[n]->y, h - 300 + 20 * n) << where;
            EXPECT_EQ(l == 1 ? entries[n]->x + tw : entries[n]->x, l == 1 ? w - 70 : 70) << where;
          }
        }
      }
  vlDefaultLanguage = language;
}

}  // namespace
