// What the elevation view draws, as numbers: the crease and border edges of
// the far side through the kept edge map, the dial's bearings and monthly sun
// markers, the level markers and the z rulers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "engineering/solar.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/solid.h"
#include "geometry/vector.h"
#include "model/elevation.h"
#include "model/interface_text.h"
#include "views/scene/elevation_overlays.h"
#include "views/scene/rulers.h"
#include "views/scene/section_edges.h"

namespace {

// Two triangles sharing the edge (0,0,0)-(0,0,1): one in the plane y = 0, the
// other turned about that edge by `angle` radians. `facing` is the sign of
// their normals' y.
Solid *hinge(double angle, int facing) {
  Solid *s = kwNewSolid();
  const Vector a{0, 0, 0, 1}, b{0, 0, 1, 1}, c{-1, 0, 0, 1}, e{std::cos(angle), std::sin(angle), 0, 1};
  Coordinate *ca = kwAddCoordinate(s, &a, 0), *cb = kwAddCoordinate(s, &b, 0);
  Coordinate *cc = kwAddCoordinate(s, &c, 0), *ce = kwAddCoordinate(s, &e, 0);
  Face *f1 = kwAddFace(s, ca, cb, cc);
  kwAddFace(s, ca, ce, cb);
  if (f1->normal.y * facing < 0) {  // wound the other way: make them again
    kwFreeSolid(s);
    s = kwNewSolid();
    ca = kwAddCoordinate(s, &a, 0), cb = kwAddCoordinate(s, &b, 0);
    cc = kwAddCoordinate(s, &c, 0), ce = kwAddCoordinate(s, &e, 0);
    kwAddFace(s, ca, cc, cb);
    kwAddFace(s, ca, cb, ce);
  }
  return s;
}

TEST(SectionEdges, CreasesBordersAndTheNearSide) {
  const Vector d{0, 1, 0, 0};  // looking along +y: faces with normal y < 0 are turned against it
  const struct {
    double angle;
    int facing;
    size_t lines;  // the four border edges, and the shared one when it is a crease
  } cases[] = {{0.01, -1, 4}, {0.02, -1, 5}, {0.0, -1, 4}, {0.02, 1, 0}, {0.5, 1, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angle);
    Solid *s = hinge(c.angle, c.facing);
    ASSERT_EQ(s->faces->count, 2u);
    std::vector<Vector> points;
    kvSectionEdgeLines(s, d, Vector{0.5, -0.25, 0, 0}, &points);
    EXPECT_EQ(points.size(), 2 * c.lines);
    for (const Vector &p : points) {  // shifted in x and y, z as it was
      const bool corner = (std::fabs(p.x - 0.5) < 1e-9 || std::fabs(p.x + 0.5) < 1e-9 ||
                           std::fabs(p.x - 0.5 - std::cos(c.angle)) < 1e-9);
      EXPECT_TRUE(corner) << p.x;
      EXPECT_TRUE(p.z == 0 || p.z == 1);
    }
    kwFreeSolid(s);
  }
  kvTrimSectionEdgeMaps();
  kvTrimSectionEdgeMaps();
}

TEST(SectionEdges, FacesInTheSectionPlane) {
  // The plane x = 2 seen along +x; a triangle in it, moved off it by a little.
  const Vector d{1, 0, 0, 0};
  const struct {
    double off;
    bool in;
  } cases[] = {{0, true}, {5e-11, true}, {-5e-11, true}, {2e-10, false}, {-2e-10, false}, {1e-3, false}};
  for (const auto &c : cases) {
    Solid *s = kwNewSolid();
    const Vector a{2 + c.off, 0, 0, 1}, b{2 + c.off, 1, 0, 1}, e{2 + c.off, 0, 1, 1};
    Face *f = kwAddFace(s, kwAddCoordinate(s, &a, 0), kwAddCoordinate(s, &b, 0), kwAddCoordinate(s, &e, 0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(kvFaceInSection(f, d, 2), c.in) << c.off;
    kwFreeSolid(s);
  }
}

TEST(SectionEdges, TheMapIsKeptUntilTheFacesChange) {
  Solid *s = hinge(0.3, -1);
  const Vector d{0, 1, 0, 0};
  std::vector<Vector> points;
  const size_t before = kvSectionEdgeMapsMade();
  kvSectionEdgeLines(s, d, Vector{}, &points);
  kvSectionEdgeLines(s, d, Vector{}, &points);
  EXPECT_EQ(kvSectionEdgeMapsMade(), before + 1);
  // A third face on the same solid: the map is made again and sees it.
  const Vector f{0, -1, 1, 1};
  Coordinate *cf = kwAddCoordinate(s, &f, 0);
  ListNode *n = s->coordinates->first;
  Coordinate *ca = static_cast<Coordinate *>(n->item), *cb = static_cast<Coordinate *>(n->next->item);
  ASSERT_NE(kwAddFace(s, cb, ca, cf), nullptr);
  points.clear();
  kvSectionEdgeLines(s, d, Vector{}, &points);
  EXPECT_EQ(kvSectionEdgeMapsMade(), before + 2);
  kwFreeSolid(s);
  kvTrimSectionEdgeMaps();
  kvTrimSectionEdgeMaps();
}

TEST(ElevationDial, BearingsOfTheSectionLine) {
  const struct {
    double x0, y0, x1, y1;
    double b1, b2, b3;
  } cases[] = {
      {0, 0, 10, 0, 180, 90, 0},
      {0, 0, 0, 10, 90, 0, 270},
      {0, 0, -3, 0, 0, 270, 180},
      {5, 5, 5, -5, 270, 180, 90},
  };
  for (const auto &c : cases) {
    Elevation e;
    e.start = {c.x0, c.y0, 0, 1};
    e.end = {c.x1, c.y1, 0, 1};
    double b[3];
    ASSERT_TRUE(kvElevationBearings(&e, b));
    EXPECT_NEAR(b[0], c.b1, 1e-9);
    EXPECT_NEAR(b[1], c.b2, 1e-9);
    EXPECT_NEAR(b[2], c.b3, 1e-9);
  }
  Elevation flat;
  flat.start = flat.end = {2, 2, 0, 1};
  double b[3];
  EXPECT_FALSE(kvElevationBearings(&flat, b));
  EXPECT_FALSE(kvElevationBearings(nullptr, b));
}

TEST(ElevationDial, SunMarkerOfAMonth) {
  static SolarTable table;
  for (auto &day : table.records)
    for (SolarRecord &r : day) r.azimuth = 90, r.zenith = 120;
  SolarRecord *jan = table.records[0];
  jan[12].sunrise = 6.5, jan[12].sunset = 17.2;  // hours 6 to 18 are looked at
  jan[9].azimuth = 175, jan[9].zenith = 60;
  jan[15].azimuth = 185, jan[15].zenith = 70;
  jan[17].azimuth = 181, jan[17].zenith = 95;    // below the horizon
  jan[19].azimuth = 180, jan[19].zenith = 80;    // past sunset + 1
  jan[10].azimuth = 3, jan[10].zenith = 50;      // just east of north
  SolarRecord *feb = table.records[1];
  feb[12].sunrise = feb[12].sunset = -99999;     // no sunrise
  feb[12].azimuth = 180, feb[12].zenith = 10;
  const struct {
    int day;
    double bearing;
    int record;
  } cases[] = {
      {0, 180, 15},   // the last match of the day wins
      {0, 171, 9},    {0, 195.5, -1},
      {0, 358, 10},   // 358 and 3 are 5 degrees apart across north
      {0, 8, 10},     {1, 180, -1},  {12, 180, -1}, {-1, 180, -1},
  };
  for (const auto &c : cases) EXPECT_EQ(kvElevationSunRecord(table, c.day, c.bearing), c.record) << c.day << " " << c.bearing;
}

TEST(ElevationDial, WordsAtTheQuarters) {
  EXPECT_EQ(kvDialLabelText(0), 501);
  EXPECT_EQ(kvDialLabelText(90), 503);
  EXPECT_EQ(kvDialLabelText(180), 505);
  EXPECT_EQ(kvDialLabelText(270), 507);
  EXPECT_EQ(kvDialLabelText(15), 0);
  EXPECT_EQ(kvDialLabelText(345), 0);
}

// The dial's labels stay within the view: in a nearly square view a wide
// word at the sides ("Izquierda", "Derecha") makes the dial smaller; in a
// wide view the dial keeps half the view's height.
TEST(ElevationDial, LabelsStayWithinTheView) {
  const auto labels = [](int side, int others) {
    std::vector<kvDialLabelSize> sizes(24, kvDialLabelSize{others, 13});
    sizes[0].width = sizes[12].width = 40;      // up, down
    sizes[6].width = sizes[18].width = side;   // right, left
    return sizes;
  };
  const struct {
    int w, h, side, others;
    int radius;  // 0: any radius that keeps the labels in, below half the shorter side
  } cases[] = {
      {300, 280, 55, 28, 0},    // the elevation pane of a 1024 x 700 window
      {300, 300, 60, 28, 0},    // square
      {280, 300, 60, 28, 0},    // taller than wide
      {900, 400, 60, 28, 200},  // wide: room at the sides, the dial keeps half the height
      {60, 60, 40, 28, 0},      // too small for any dial
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const std::vector<kvDialLabelSize> sizes = labels(c.side, c.others);
    const int R = kvDialRadius(c.w, c.h, sizes);
    if (c.radius) {
      EXPECT_EQ(R, c.radius);
    }
    if (c.w <= 60) {
      EXPECT_EQ(R, 0);
      continue;
    }
    EXPECT_GT(R, 35);
    EXPECT_LT(R, std::min(c.w, c.h) / 2 + (c.radius ? 1 : 0));
    for (int k = 0; k < 24; k++) {
      const kvDialCorner p = kvDialLabelCorner(15 * k, c.w / 2, c.h / 2, R - 20, sizes[k].width, sizes[k].height);
      EXPECT_GE(p.x, 0) << 15 * k;
      EXPECT_GE(p.y, 0) << 15 * k;
      EXPECT_LE(p.x + sizes[k].width, c.w) << 15 * k;
      EXPECT_LE(p.y + sizes[k].height, c.h) << 15 * k;
    }
    // Where it placed them: right of the right point, left of the left one,
    // centred above the top one.
    const int cx = c.w / 2, cy = c.h / 2, r = R - 20;
    EXPECT_EQ(kvDialLabelCorner(90, cx, cy, r, c.side, 13).x, cx + r);
    EXPECT_EQ(kvDialLabelCorner(270, cx, cy, r, c.side, 13).x, cx - r - c.side);
    EXPECT_EQ(kvDialLabelCorner(0, cx, cy, r, 40, 13).x, cx - 20);
    EXPECT_EQ(kvDialLabelCorner(0, cx, cy, r, 40, 13).y, cy + r);
  }
}

// No label of the dial lies across its rings (radius R - 30 and R - 35, the
// labels at R - 20): every label's box keeps its distance from the centre,
// "Up" and the figures beside it included, in a large and a small dial.
TEST(ElevationDial, LabelsStandClearOfTheRings) {
  for (int R : {60, 120, 300}) {
    SCOPED_TRACE(R);
    const int cx = 400, cy = 400, r1 = R - 30;
    for (int theta = 0; theta < 360; theta += 15) {
      const int width = theta % 90 == 0 ? 40 : 28, height = 13;
      const kvDialCorner p = kvDialLabelCorner(theta, cx, cy, R - 20, width, height);
      // The point of the box nearest the centre.
      const double nx = std::clamp(cx, p.x, p.x + width), ny = std::clamp(cy, p.y, p.y + height);
      EXPECT_GE(std::hypot(nx - cx, ny - cy), r1 + 5) << theta << " degrees";
    }
  }
}

// The altitude figures of a dial whose ninths of radius are shorter than
// the figures (a small dial: 6 or 7 pixels a step for 13-pixel figures)
// are written every other one, never on one another; a large dial writes
// them all.
TEST(ElevationDial, AltitudeFiguresDoNotStack) {
  const struct {
    double r0;
    int written;
  } cases[] = {{60, 5}, {100, 9}, {90, 9}, {30, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.r0);
    const std::vector<bool> shown = kvAltitudeFiguresShown(c.r0, 13);
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_TRUE(shown[0]);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), c.written);
    int last = 0;
    for (int j = 1; j <= 8; j++) {
      if (!shown[j]) continue;
      const int offset = (int)(j * c.r0 / 9);
      EXPECT_GE(offset - last, 10) << j;  // three quarters of 13, the digits' height
      last = offset;
    }
  }
}

// The sizes of the dial's 24 labels in a language (0 Arabic to 3 Spanish),
// as the canvas measures them: a text 7 pixels a character by 13.
std::vector<kvDialLabelSize> dialLabelSizes(int language) {
  const wchar_t *const *tables[] = {aStringAr, aStringEn, aStringFr, aStringSp};
  std::vector<kvDialLabelSize> sizes;
  for (int theta = 0; theta < 360; theta += 15) {
    const int word = kvDialLabelText(theta);
    const int glyphs = word ? (int)std::wcslen(tables[language][word]) : (int)std::to_string(theta).size() + 1;
    sizes.push_back({7 * glyphs, 13});
  }
  return sizes;
}

// The dial of the elevation pane of a 1024 x 700 window (300 x 280) and of
// a 1600 x 1000 one (560 x 440) in each language, as the canvas sizes it:
// its labels' sizes and its outer radius (the level markers take 20 pixels
// at each side). `check` runs for each, traced.
struct PaneDial {
  int w = 0, h = 0, cx = 0, cy = 0, R = 0;
  std::vector<kvDialLabelSize> sizes;
};
void forEachPaneDial(const std::function<void(const PaneDial &)> &check) {
  for (int language = 0; language < 4; language++)
    for (const auto &[w, h] : {std::pair{300, 280}, std::pair{560, 440}}) {
      SCOPED_TRACE(testing::Message() << "language " << language + 1 << ", " << w << " x " << h);
      PaneDial dial{w, h, w / 2, h / 2, 0, dialLabelSizes(language)};
      dial.R = kvDialRadius(w - 40, h, dial.sizes);
      ASSERT_GT(dial.R, 35);
      check(dial);
    }
}

// The dial's 24 labels of the elevation pane of a 1024 x 700 window (300 x
// 280) and of a 1600 x 1000 one (560 x 440), sized as the canvas sizes them
// (a text 7 pixels a character by 13): in each language the written labels
// keep a gap of kvDialLabelGap pixels between them (in the small Spanish dial
// "Izquierda" shrinks the dial and the figures round it nearly touched); the
// four words are always written, and the large dial writes every label.
TEST(ElevationDial, RingLabelsKeepAGap) {
  forEachPaneDial([](const PaneDial &dial) {
    const std::vector<kvDialLabelSize> &sizes = dial.sizes;
    const int R = dial.R, cx = dial.cx, cy = dial.cy;
    const bool all = dial.w > 300;
    const std::vector<bool> shown = kvDialLabelsShown(cx, cy, R - 20, sizes);
    ASSERT_EQ(shown.size(), 24u);
    for (int k : {0, 6, 12, 18}) EXPECT_TRUE(shown[k]) << "word at " << 15 * k;
    if (all) EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 24);
    std::vector<kvLabelBox> boxes(24);
    for (int k = 0; k < 24; k++) {
      const kvDialCorner p = kvDialLabelCorner(15 * k, cx, cy, R - 20, sizes[k].width, sizes[k].height);
      boxes[k] = {p.x, p.y, p.x + sizes[k].width, p.y + sizes[k].height};
    }
    for (int i = 0; i < 24; i++)
      for (int j = i + 1; j < 24; j++) {
        if (!shown[i] || !shown[j]) continue;
        const kvLabelBox &a = boxes[i], &b = boxes[j];
        const int gap = std::max(std::max(a.x0 - b.x1, b.x0 - a.x1), std::max(a.y0 - b.y1, b.y0 - a.y1));
        EXPECT_GE(gap, kvDialLabelGap) << "labels at " << 15 * i << " and " << 15 * j << " degrees";
      }
  });
}

TEST(ElevationLevels, MarkersAndRulersInZ) {
  double y = 0;
  ASSERT_TRUE(kvLevelMarkerY(3, 1, 40, 100, &y));
  EXPECT_DOUBLE_EQ(y, 220);
  ASSERT_TRUE(kvLevelMarkerY(-2.5, 0.5, 30, 200, &y));
  EXPECT_DOUBLE_EQ(y, 50);
  EXPECT_FALSE(kvLevelMarkerY(3, 0, 40, 100, &y));  // a z step of 0: no marker, no division by it
  EXPECT_FALSE(kvLevelMarkerY(3, NAN, 40, 100, &y));
  // The user's origin at z = 3 and a step of 1 (40 pixels): the line through
  // the model origin reads -3.00, the next one up -2.00.
  const auto lines = kvRulerGraduations(100, 40, 300, 1, 3);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(kvFormatPlanNumber(lines[2].value, 2), "-3.00");
  EXPECT_DOUBLE_EQ(lines[2].position, 100);
  EXPECT_EQ(kvFormatPlanNumber(lines[3].value, 2), "-2.00");
  EXPECT_TRUE(kvRulerGraduations(100, 0, 300, 0, 3).empty());   // a z step of 0
  EXPECT_TRUE(kvRulerGraduations(100, 19, 300, 1, 3).empty());  // 19 pixels: no ruler
}

}  // namespace

// Month labels of suns at nearly the same height (November and December, a
// few pixels apart) are written apart: no label covers another or a marker;
// a lone label stays left of and below its marker. Nor do they cover the
// dial's bearings and altitude figures: in a small dial (a 1024 x 700 window
// in Spanish, whose wide side words shrink it) December's label came over
// the "<90.00°>" under its marker.
TEST(ElevationDial, SunLabelsKeepApart) {
  struct Case {
    const char *name;
    std::vector<kvSunMark> marks;
    std::vector<kvLabelBox> keepClear;
    bool firstMoves = false;
  } cases[] = {
      {"lone", {{200, 150, 36, 14}}, {}},
      {"two a pixel apart", {{200, 150, 36, 14}, {201, 151, 36, 14}}, {}},
      {"three on one spot", {{200, 150, 36, 14}, {200, 150, 36, 14}, {200, 150, 36, 14}}, {}},
      {"a row of twelve", {}, {}},
      // Markers at (170, 160) and (172, 164) over the bearing "<90.00°>", 60 x 14,
      // whose box the first label's spot below its marker meets; a figure right of them.
      {"over a bearing", {{170, 160, 36, 14}, {172, 164, 36, 14}}, {{125, 130, 185, 144}, {180, 132, 198, 145}}, true},
  };
  for (int k = 0; k < 12; k++) cases[3].marks.push_back({150 + 5 * k, 150 + 3 * (k % 6), 36, 14});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto labels = kvPlaceSunLabels(c.marks, c.keepClear);
    ASSERT_EQ(labels.size(), c.marks.size());
    EXPECT_TRUE(labels[0].shown);
    if (!c.firstMoves) {
      EXPECT_EQ(labels[0].x, c.marks[0].x - c.marks[0].width);
      EXPECT_EQ(labels[0].y, c.marks[0].y - 2 * c.marks[0].height);
    }
    if (c.marks.size() <= 3)
      for (const auto &l : labels) EXPECT_TRUE(l.shown);
    for (size_t i = 0; i < labels.size(); i++) {
      if (!labels[i].shown) continue;
      const kvSunMark &a = c.marks[i];
      const int x0 = labels[i].x, y0 = labels[i].y, x1 = x0 + a.width, y1 = y0 + a.height;
      for (const kvLabelBox &k : c.keepClear)
        EXPECT_FALSE(x0 < k.x1 && k.x0 < x1 && y0 < k.y1 && k.y0 < y1) << i << " over a bearing or figure";
      for (size_t j = 0; j < labels.size(); j++) {
        const kvSunMark &b = c.marks[j];
        EXPECT_FALSE(x0 < b.x + 5 && b.x - 4 < x1 && y0 < b.y + 5 && b.y - 4 < y1) << i << " covers marker " << j;
        if (j == i || !labels[j].shown) continue;
        EXPECT_FALSE(x0 < labels[j].x + b.width && labels[j].x < x1 && y0 < labels[j].y + b.height && labels[j].y < y1)
            << i << " over " << j;
      }
    }
  }
}

// The dial of the elevation pane of a 1024 x 700 window (300 x 280) and of a
// 1600 x 1000 one (560 x 440) in each language, built as the canvas builds it
// (texts 7 pixels a character by 13), with a floor's level line through its
// centre and another lower down, and the winter suns high on its right: the
// bearings, the months' labels and the altitude figures are written where
// they cross no drawn point of the rings, their ticks, the altitude scale or
// a level line, and meet no other text. In the large dial the bearings stood
// on the level line through the centre and a figure on the lower one; in the
// small one "<0.00°>", "<180.00°>", the months' labels and the lowest figure
// lay across the rings.
TEST(ElevationDial, TextsCrossNoLineOrText) {
  constexpr int glyph = 7, height = 13;
  forEachPaneDial([&](const PaneDial &dial) {
    const std::vector<kvDialLabelSize> &sizes = dial.sizes;
    const int R = dial.R, cx = dial.cx, cy = dial.cy;
    const double r0 = R - 35, r1 = R - 30, r2 = R - 25;
    // Every drawn point of the dial's lines and of the level lines.
    std::vector<std::pair<double, double>> drawn;
    for (int i = 0; i < 720; i++) {
      const double a = kwRadians(i / 2.0);
      for (double r : {r0, r1}) drawn.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    for (int i = 0; i < 72; i++) {
      const double a = kwRadians(5.0 * i), reach = i % 3 == 0 ? r2 : r1;
      for (double r = r0; r <= reach; r += 0.5) drawn.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    for (double t = 0; t <= r0; t += 0.5) drawn.push_back({(double)cx, cy - t});
    for (int j = 0; j <= 8; j++)
      for (double x = cx - 5; x <= cx + 5; x += 0.5) drawn.push_back({x, double(cy - (int)(j * r0 / 9))});
    const int levels[] = {cy, cy - (int)r0 / 2};
    for (int row : levels)
      for (double x = 11; x <= dial.w - 19; x += 0.5) drawn.push_back({x, (double)row});
    // The labels round the dial.
    std::vector<kvLabelBox> texts;
    const std::vector<bool> written = kvDialLabelsShown(cx, cy, R - 20, sizes);
    for (int k = 0; k < 24; k++) {
      if (!written[k]) continue;
      const kvDialCorner p = kvDialLabelCorner(15 * k, cx, cy, R - 20, sizes[k].width, sizes[k].height);
      texts.push_back({p.x, p.y, p.x + sizes[k].width, p.y + height});
    }
    // What the canvas gives the placing: the texts, the altitude scale, the
    // level lines.
    const kvDialRing ring{cx, cy, r0, r2};
    std::vector<kvLabelBox> levelBoxes;
    for (int row : levels) levelBoxes.push_back({0, row - 1, dial.w, row + 2});
    std::vector<kvLabelBox> taken = texts;
    taken.push_back({cx - 5, cy - (int)r0, cx + 6, cy + 1});
    taken.insert(taken.end(), levelBoxes.begin(), levelBoxes.end());
    // The altitude figures but the centre's 90 (which hangs from the centre).
    std::vector<std::pair<std::string, kvLabelBox>> placed;
    const std::vector<kvLabelBox> figures =
        kvAltitudeFigureBoxes(ring, std::vector<kvDialLabelSize>(9, {3 * glyph, height}), levelBoxes);
    ASSERT_EQ(figures.size(), 9u);
    for (int j = 0; j < 9; j++) {
      if (figures[j].x1 == figures[j].x0) continue;
      taken.push_back(figures[j]);
      if (j > 0) placed.push_back({"figure " + std::to_string(90 - 10 * j), figures[j]});
    }
    const kvDialLabelSize bearings[3] = {{9 * glyph, height}, {8 * glyph, height}, {7 * glyph, height}};
    const std::vector<kvSunLabel> spots = kvPlaceBearings(ring, bearings, taken);
    ASSERT_EQ(spots.size(), 3u);
    std::vector<kvSunMark> marks;
    for (double alt : {62.0, 58.0, 50.0}) {
      const double a = kwRadians(alt);
      marks.push_back({cx + (int)(r0 * std::cos(a)), cy + (int)(r0 * std::sin(a)), 5 * glyph, height});
    }
    const std::vector<kvSunLabel> months = kvPlaceSunLabels(marks, taken, ring);
    // The large dial has room for every text; the small one for "<90.00°>"
    // and the first month at least.
    const bool large = dial.w > 300;
    for (int k = 0; k < 3; k++) {
      if (large || k == 1) EXPECT_TRUE(spots[k].shown) << "bearing " << k + 1;
      if (spots[k].shown)
        placed.push_back({"bearing " + std::to_string(k + 1),
                          {spots[k].x, spots[k].y, spots[k].x + bearings[k].width, spots[k].y + height}});
    }
    for (size_t k = 0; k < months.size(); k++) {
      if (large || k == 0) EXPECT_TRUE(months[k].shown) << "month " << k;
      if (months[k].shown)
        placed.push_back({"month " + std::to_string(k),
                          {months[k].x, months[k].y, months[k].x + marks[k].width, months[k].y + height}});
    }
    for (size_t i = 0; i < placed.size(); i++) {
      const kvLabelBox &b = placed[i].second;
      for (const auto &[x, y] : drawn)
        if (x > b.x0 - 0.5 && x < b.x1 + 0.5 && y > b.y0 - 0.5 && y < b.y1 + 0.5) {
          ADD_FAILURE() << placed[i].first << " crosses a line at (" << x << ", " << y << ")";
          break;
        }
      for (const kvLabelBox &t : texts) EXPECT_FALSE(b.meets(t)) << placed[i].first << " over a label";
      // Figures stand three quarters of their height apart: their boxes may meet.
      for (size_t j = i + 1; j < placed.size(); j++)
        if (placed[j].first.rfind("figure", 0) != 0)
          EXPECT_FALSE(b.meets(placed[j].second)) << placed[i].first << " over " << placed[j].first;
    }
  });
}
