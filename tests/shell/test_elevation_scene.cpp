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
#include "tests/support/dial_points.h"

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

// The boxes of the texts placed, with their sizes, of those written.
std::vector<kvLabelBox> writtenBoxes(const std::vector<kvSunLabel> &at, const std::vector<kvDialLabelSize> &sizes) {
  std::vector<kvLabelBox> boxes;
  for (size_t k = 0; k < at.size() && k < sizes.size(); k++)
    if (at[k].shown) boxes.push_back({at[k].x, at[k].y, at[k].x + sizes[k].width, at[k].y + sizes[k].height});
  return boxes;
}

// The altitude figures of a dial whose ninths of radius are shorter than the
// figures (6.7, 10 or 11 pixels a step for 13-pixel figures, or 3 in a tiny
// dial) are all written and never on one another. Where the dial has room
// (a ninth of 6 pixels or more) the centre's 90° keeps its own place,
// hanging from its tick right of the scale; at 11 pixels a step each figure
// stands beside its own tick: within 40 pixels of the scale on one side or
// the other, its tick's row within its height (off that row it reads as its
// neighbour's: the figures slid down, 60° by 15 pixels, level with 50°'s
// tick). In smaller dials the ring leaves too little room for that.
TEST(ElevationDial, AltitudeFiguresDoNotStack) {
  for (double r0 : {60.0, 100.0, 90.0, 30.0}) {
    SCOPED_TRACE(r0);
    kvDialTextInput in;
    in.w = in.h = 600, in.cx = in.cy = 300, in.R = r0 + 35;
    in.figures.assign(9, {21, 13});
    const kvDialTexts placed = kvPlaceDialTexts(in);
    ASSERT_EQ(placed.figures.size(), 9u);
    const std::vector<kvLabelBox> boxes = writtenBoxes(placed.figures, in.figures);
    ASSERT_EQ(boxes.size(), 9u);
    for (int i = 0; i < 9; i++)
      for (int j = i + 1; j < 9; j++) EXPECT_FALSE(boxes[i].meets(boxes[j])) << 90 - 10 * i << " on " << 90 - 10 * j;
    if (r0 < 54) continue;
    EXPECT_EQ(placed.figures[0].x, in.cx + 10);
    EXPECT_EQ(placed.figures[0].y, in.cy - 13);
    for (int i = 0; i < 9 && r0 >= 100; i++) {
      const int tick = in.cy - (int)(i * r0 / 9);
      EXPECT_TRUE(boxes[i].y0 <= tick && tick <= boxes[i].y1) << 90 - 10 * i;
      EXPECT_TRUE(boxes[i].x0 >= in.cx + 5 ? boxes[i].x0 <= in.cx + 50 : boxes[i].x1 >= in.cx - 50) << 90 - 10 * i;
    }
  }
}

// The dial's 24 labels of the elevation pane of a 1024 x 700 window (300 x
// 280) and of a 1600 x 1000 one (560 x 440), sized as the canvas sizes them
// (a text 7 pixels a character by 13), with nothing else on the dial: in each
// language every label is written, the four words at their own places, each
// label on its own ray (at its own place or further out along it), and the
// labels keep a gap of kvDialLabelGap pixels between them (in the small
// Spanish dial "Izquierda" shrinks the dial and the figures round it nearly
// touched).
TEST(ElevationDial, RingLabelsKeepAGap) {
  forEachPaneDial([](const PaneDial &dial) {
    kvDialTextInput in;
    in.w = dial.w, in.h = dial.h, in.cx = dial.cx, in.cy = dial.cy, in.R = dial.R, in.ring = dial.sizes;
    const kvDialTexts placed = kvPlaceDialTexts(in);
    ASSERT_EQ(placed.ring.size(), 24u);
    const std::vector<kvLabelBox> boxes = writtenBoxes(placed.ring, dial.sizes);
    ASSERT_EQ(boxes.size(), 24u);
    const double r3 = dial.R - 20;
    for (int k = 0; k < 24; k++) {
      const kvDialLabelSize &z = dial.sizes[k];
      const kvDialCorner own = kvDialLabelCorner(15 * k, dial.cx, dial.cy, r3, z.width, z.height);
      if (k % 6 == 0) {
        EXPECT_EQ(placed.ring[k].x, own.x) << "word at " << 15 * k;
        EXPECT_EQ(placed.ring[k].y, own.y) << "word at " << 15 * k;
      }
      bool onRay = false;
      for (double r = r3; r <= r3 + dial.R && !onRay; r += 1) {
        const kvDialCorner p = kvDialLabelCorner(15 * k, dial.cx, dial.cy, r, z.width, z.height);
        onRay = p.x == placed.ring[k].x && p.y == placed.ring[k].y;
      }
      EXPECT_TRUE(onRay) << "label at " << 15 * k << " off its ray";
      for (int j = k + 1; j < 24; j++) {
        const kvLabelBox &a = boxes[k], &b = boxes[j];
        const int gap = std::max(std::max(a.x0 - b.x1, b.x0 - a.x1), std::max(a.y0 - b.y1, b.y0 - a.y1));
        EXPECT_GE(gap, kvDialLabelGap) << "labels at " << 15 * k << " and " << 15 * j << " degrees";
      }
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
// few pixels apart) are written apart: every one is written, none covers
// another or a marker; a lone label stays left of and below its marker. Nor
// do they cover the dial's bearings: in a small dial (a 1024 x 700 window in
// Spanish, whose wide side words shrink it) December's label came over the
// "<90.00°>" under its marker, which keeps its own place.
TEST(ElevationDial, SunLabelsKeepApart) {
  struct Case {
    const char *name;
    std::vector<kvSunMark> marks;
    bool bearings = false;  // the dial centred so that "<90.00°>" lies under the first label's own place
  } cases[] = {
      {"lone", {{200, 150, 36, 14}}},
      {"two a pixel apart", {{200, 150, 36, 14}, {201, 151, 36, 14}}},
      {"three on one spot", {{200, 150, 36, 14}, {200, 150, 36, 14}, {200, 150, 36, 14}}},
      {"a row of twelve", {}},
      {"over a bearing", {{170, 160, 36, 14}, {172, 164, 36, 14}}, true},
  };
  for (int k = 0; k < 12; k++) cases[3].marks.push_back({150 + 5 * k, 150 + 3 * (k % 6), 36, 14});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kvDialTextInput in;
    // A large dial whose rings lie well outside the markers; with bearings,
    // b2 ("<90.00°>", 60 x 14) has its own place at (125, 130) under them.
    in.w = in.h = 600, in.cx = in.cy = 300, in.R = 300;
    if (c.bearings) in.cx = 155, in.cy = 115, in.R = 120, in.bearings = {{63, 14}, {60, 14}, {49, 14}};
    in.months = c.marks;
    const kvDialTexts placed = kvPlaceDialTexts(in);
    ASSERT_EQ(placed.months.size(), c.marks.size());
    std::vector<kvDialLabelSize> sizes;
    for (const kvSunMark &m : c.marks) sizes.push_back({m.width, m.height});
    const std::vector<kvLabelBox> labels = writtenBoxes(placed.months, sizes);
    ASSERT_EQ(labels.size(), c.marks.size());
    if (c.bearings) {
      ASSERT_TRUE(placed.bearings[1].shown);
      EXPECT_EQ(placed.bearings[1].x, 125);
      EXPECT_EQ(placed.bearings[1].y, 130);
      const kvLabelBox b2{125, 130, 185, 144};
      for (const kvLabelBox &l : labels) EXPECT_FALSE(l.meets(b2)) << "a month over the bearing";
    } else {
      EXPECT_EQ(placed.months[0].x, c.marks[0].x - c.marks[0].width);
      EXPECT_EQ(placed.months[0].y, c.marks[0].y - 2 * c.marks[0].height);
    }
    for (size_t i = 0; i < labels.size(); i++) {
      for (size_t j = 0; j < c.marks.size(); j++) {
        const kvSunMark &b = c.marks[j];
        EXPECT_FALSE(labels[i].meets({b.x - 4, b.y - 4, b.x + 5, b.y + 5})) << i << " covers marker " << j;
        if (j > i) {
          EXPECT_FALSE(labels[i].meets(labels[j])) << i << " over " << j;
        }
      }
    }
  }
}

// The dial of the elevation pane of a 1024 x 700 window (300 x 280) and of a
// 1600 x 1000 one (560 x 440) in each language, built as the canvas builds it
// (texts 7 pixels a character by 13), with a floor's level line through its
// centre and another lower down, the rulers' lines every 24 pixels or none,
// and the suns of several months close together high on its right: every
// label, altitude figure, bearing and month's label is written, within the
// view, crossing no drawn point of the rings, their ticks, the altitude
// scale or a level line, covering no marker and meeting no other text. Before,
// the small dial wrote 16 of its 24 labels and a level line struck figures
// out or through.
TEST(ElevationDial, EveryTextStandsClearOfLinesAndTexts) {
  constexpr int glyph = 7, height = 13;
  for (bool rulers : {false, true})
    forEachPaneDial([&](const PaneDial &dial) {
      SCOPED_TRACE(rulers ? "with rulers" : "without rulers");
      const int R = dial.R, cx = dial.cx, cy = dial.cy;
      const double r0 = R - 35;
      kvDialTextInput in;
      in.w = dial.w, in.h = dial.h, in.cx = cx, in.cy = cy, in.R = R, in.ring = dial.sizes;
      in.levels = {cy, cy - (int)r0 / 2};
      if (rulers)
        for (int row = 7; row < dial.h; row += 24) in.levels.push_back(row);
      in.figures.assign(9, {3 * glyph, height});
      in.bearings = {{9 * glyph, height}, {8 * glyph, height}, {7 * glyph, height}};
      for (double alt : {62.0, 61.0, 58.0, 50.0, 49.0}) {
        const double a = kwRadians(alt);
        in.months.push_back({cx + (int)(r0 * std::cos(a)), cy + (int)(r0 * std::sin(a)), 5 * glyph, height});
      }
      const kvDialTexts placed = kvPlaceDialTexts(in);
      // Every drawn point of the dial's lines and of the level lines.
      std::vector<std::pair<double, double>> drawn = dialLinePoints(cx, cy, R);
      for (int row : in.levels)
        for (double x = 0; x <= dial.w; x += 0.5) drawn.push_back({x, (double)row});
      struct Text {
        std::string name;
        kvLabelBox box;
      };
      std::vector<Text> texts;
      auto collect = [&](const char *kind, const std::vector<kvSunLabel> &at, const std::vector<kvDialLabelSize> &sizes) {
        ASSERT_EQ(at.size(), sizes.size());
        for (size_t k = 0; k < at.size(); k++) {
          EXPECT_TRUE(at[k].shown) << kind << " " << k << " left out";
          if (at[k].shown)
            texts.push_back({std::string(kind) + " " + std::to_string(k),
                             {at[k].x, at[k].y, at[k].x + sizes[k].width, at[k].y + sizes[k].height}});
        }
      };
      collect("label", placed.ring, in.ring);
      collect("figure", placed.figures, in.figures);
      collect("bearing", placed.bearings, in.bearings);
      std::vector<kvDialLabelSize> monthSizes;
      for (const kvSunMark &m : in.months) monthSizes.push_back({m.width, m.height});
      collect("month", placed.months, monthSizes);
      for (size_t i = 0; i < texts.size(); i++) {
        const kvLabelBox &b = texts[i].box;
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= dial.w && b.y1 <= dial.h) << texts[i].name << " off the view";
        for (const auto &[x, y] : drawn)
          if (x > b.x0 - 0.5 && x < b.x1 + 0.5 && y > b.y0 - 0.5 && y < b.y1 + 0.5) {
            ADD_FAILURE() << texts[i].name << " crosses a line at (" << x << ", " << y << ")";
            break;
          }
        for (const kvSunMark &m : in.months)
          EXPECT_FALSE(b.x0 < m.x + 5 && m.x - 4 < b.x1 && b.y0 < m.y + 5 && m.y - 4 < b.y1)
              << texts[i].name << " covers a marker";
        for (size_t j = i + 1; j < texts.size(); j++) EXPECT_FALSE(b.meets(texts[j].box)) << texts[i].name << " over " << texts[j].name;
      }
      // Neighbouring labels round the rings do not read as one.
      for (size_t i = 0; i < 24; i++)
        for (size_t j = i + 1; j < 24; j++) {
          const kvLabelBox &a = texts[i].box, &c = texts[j].box;
          EXPECT_GE(std::max(std::max(a.x0 - c.x1, c.x0 - a.x1), std::max(a.y0 - c.y1, c.y0 - a.y1)), kvDialLabelGap)
              << texts[i].name << " and " << texts[j].name;
        }
    });
}
