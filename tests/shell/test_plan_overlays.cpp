// The plan's heliodon, markers and distribution overlay as drawing
// operations: positions in window pixels, colours and the guards against
// file-supplied numbers. Model points map to pixels at ten per metre; a text
// measures 6 pixels per byte by 10 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engineering/layout.h"
#include "engineering/solar.h"
#include "model/sun_exposure.h"
#include "model/camera.h"
#include "model/elevation.h"
#include "model/group.h"
#include "model/interface_text.h"
#include "model/light.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text_conversion.h"
#include "model/user.h"
#include "panels/topics/distribution_topic.h"
#include "tests/editing/editing_fixture.h"
#include "views/scene/plan_overlays.h"
#include "views/scene/traced_frames.h"

namespace {

const kvTextMeasure measure = [](const std::string &text, int) { return kvTextExtent{6 * (int)text.size(), 10}; };
const kvProjector project = [](const Vector &p, double *x, double *y) {
  *x = p.x * 10, *y = p.y * 10;
  return true;
};

const kvDrawOp *findText(const std::vector<kvDrawOp> &ops, const std::string &text) {
  for (const kvDrawOp &op : ops)
    if (op.kind == kvDrawOp::Text && op.text == text) return &op;
  return nullptr;
}

std::vector<std::string> texts(const std::vector<kvDrawOp> &ops) {
  std::vector<std::string> all;
  for (const kvDrawOp &op : ops)
    if (op.kind == kvDrawOp::Text) all.push_back(op.text);
  return all;
}

int count(const std::vector<kvDrawOp> &ops, kvDrawOp::Kind kind) {
  int n = 0;
  for (const kvDrawOp &op : ops) n += op.kind == kind;
  return n;
}

// The colour in force at each operation of `kind`, as (r, g, b, a).
std::vector<std::vector<double>> coloursOf(const std::vector<kvDrawOp> &ops, kvDrawOp::Kind kind) {
  std::vector<std::vector<double>> colours;
  std::vector<double> current{0, 0, 0, 1};
  for (const kvDrawOp &op : ops) {
    if (op.kind == kvDrawOp::Colour) current.assign(op.rgba, op.rgba + 4);
    if (op.kind == kind) colours.push_back(current);
  }
  return colours;
}

std::vector<double> paletteRgba(int index, double alpha = 1) {
  unsigned char r, g, b;
  vlPaletteColour(index, &r, &g, &b);
  return {r / 255.0, g / 255.0, b / 255.0, alpha};
}

// ---- Heliodon ----------------------------------------------------------------------

class PlanHeliodon : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    saved = vlDefaultLanguage;
    vlDefaultLanguage = 2;
  }
  void TearDown() override {
    vlDefaultLanguage = saved;
    EditingTest::TearDown();
  }
  int saved = 1;
};

TEST_F(PlanHeliodon, SkyPointsAndCompassLabelsOfAn800By600View) {
  const kvHeliodonFrame f = kvHeliodonGeometry(800, 600);
  EXPECT_EQ(f.cx, 400);
  EXPECT_EQ(f.cy, 300);
  EXPECT_EQ(f.r0, 265);
  EXPECT_EQ(f.r3, 280);
  const struct {
    double azimuth, zenith;
    int x, y;
  } suns[] = {{90, 45, 532, 300}, {180, 30, 400, 212}, {0, 0, 400, 300}, {270, 90, 135, 300}};
  for (const auto &s : suns) {
    int x = 0, y = 0;
    ASSERT_TRUE(kvHeliodonSkyPoint(f, s.azimuth, s.zenith, &x, &y));
    EXPECT_EQ(x, s.x) << s.azimuth;
    EXPECT_EQ(y, s.y) << s.azimuth;
  }
  int x, y;
  EXPECT_FALSE(kvHeliodonSkyPoint(f, NAN, 10, &x, &y));

  kvOverlayRecorder out;
  SolarTable table{};
  kvDrawHeliodon(out, 800, 600, table, measure);
  // Left edge and lower edge of each label: North centred with its top at
  // 580, East starting at 680, South's top at 20, West ending at 120.
  const struct {
    const char *text;
    int x, y;
  } labels[] = {{"North", 400 - 15, 570}, {"East", 680, 290}, {"South", 400 - 15, 10}, {"West", 120 - 24, 290}};
  for (const auto &l : labels) {
    const kvDrawOp *op = findText(out.ops, l.text);
    ASSERT_TRUE(op) << l.text;
    EXPECT_EQ(op->x, l.x) << l.text;
    EXPECT_EQ(op->y, l.y) << l.text;
  }
  EXPECT_TRUE(findText(out.ops, "15\xC2\xB0"));
  EXPECT_TRUE(findText(out.ops, "90\xC2\xB0"));  // the altitude scale's centre
}

TEST_F(PlanHeliodon, SunPathsRunFromSunriseToSunsetWithTheirLabels) {
  SolarTable table{};
  const kvHeliodonFrame f = kvHeliodonGeometry(800, 600);
  for (int day = 0; day < 12; day++) {
    table.records[day][12].sunrise = 5.4, table.records[day][12].sunset = 18.6;
    for (int r = 0; r < kSolarTableRecords; r++) {
      table.records[day][r].azimuth = 60 + 10 * r;
      table.records[day][r].zenith = 4 + 8 * day;  // paths apart, so that each label has its room
    }
  }
  const std::vector<int> path = kvHeliodonPathRecords(table, 0);
  ASSERT_EQ(path.size(), 15u);
  EXPECT_EQ(path.front(), 24);
  EXPECT_EQ(path[1], 6);
  EXPECT_EQ(path[13], 18);
  EXPECT_EQ(path.back(), 26);
  // A polar day or night stores no rise and set: only the two end records,
  // never an hour outside the table.
  table.records[3][12].sunrise = kSolarNoRiseSet, table.records[3][12].sunset = kSolarNoRiseSet;
  EXPECT_EQ(kvHeliodonPathRecords(table, 3), (std::vector<int>{24, 26}));
  table.records[4][12].sunrise = NAN;
  EXPECT_EQ(kvHeliodonPathRecords(table, 4), (std::vector<int>{24, 26}));
  table.records[4][12].sunrise = -3, table.records[4][12].sunset = 40;
  EXPECT_EQ(kvHeliodonPathRecords(table, 4).size(), 26u);  // hours 0 to 23

  kvOverlayRecorder out;
  kvDrawHeliodon(out, 800, 600, table, measure);
  int x, y;
  kvHeliodonSkyPoint(f, table.records[0][24].azimuth, table.records[0][24].zenith, &x, &y);
  const kvDrawOp *january = findText(out.ops, "21/1");
  ASSERT_TRUE(january);
  EXPECT_EQ(january->x, x - 24 - 10);  // left of the sunrise point
  EXPECT_EQ(january->y, y - 5);
  kvHeliodonSkyPoint(f, table.records[11][26].azimuth, table.records[11][26].zenith, &x, &y);
  const kvDrawOp *december = findText(out.ops, "Winter solstice");
  ASSERT_TRUE(december);
  EXPECT_EQ(december->x, x + 10);  // right of the sunset point
}

// 6 pixels per character by 10: the width of the Arabic and accented words
// as a font gives it (counted in bytes, an Arabic word would be twice as
// wide as it is written).
int glyphs(const std::string &utf8) {
  return (int)std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; });
}
const kvTextMeasure measureGlyphs = [](const std::string &text, int) { return kvTextExtent{6 * glyphs(text), 10}; };

// The months' labels of the document's own sun paths never cover nor touch
// one another nor the diagram's other texts (the altitude figures along the
// south radius, the compass), in each language, in the plan pane of a
// 1024 x 700 window (the equinoxes share one path: their labels, written from
// both ends towards the centre, met there; the spring equinox's met the
// centre's "90°") and of a 1600 x 1000 one. The named days' labels
// (equinoxes, solstices) are all written; a month's number gives way.
TEST_F(PlanHeliodon, PathLabelsStandApart) {
  ASSERT_EQ(vlComputeSolarTable(), 0);
  const struct {
    int w, h;
  } views[] = {{310, 280}, {560, 440}};
  for (int language : {1, 2, 3, 4})
    for (const auto &v : views) {
      vlDefaultLanguage = language;
      SCOPED_TRACE(testing::Message() << "language " << language << ", " << v.w << " x " << v.h);
      kvOverlayRecorder out;
      kvDrawHeliodon(out, v.w, v.h, vlVelor->solarTable, measureGlyphs);
      std::vector<const kvDrawOp *> labels;
      for (int n : {853, 854, 856, 857}) {
        const kvDrawOp *op = findText(out.ops, kvWideToUtf8String(vlGetText(n)));
        ASSERT_TRUE(op) << "text " << n << " left out";
        labels.push_back(op);
      }
      for (int k = 1; k <= 12; k++)
        if (const kvDrawOp *op = findText(out.ops, "21/" + std::to_string(k))) labels.push_back(op);
      EXPECT_GE(labels.size(), 8u);
      std::vector<const kvDrawOp *> others;  // the altitude figures and the compass
      for (const kvDrawOp &op : out.ops)
        if (op.kind == kvDrawOp::Text && std::find(labels.begin(), labels.end(), &op) == labels.end())
          others.push_back(&op);
      EXPECT_EQ(others.size(), 9u + 24u);
      auto meet = [](const kvDrawOp &a, const kvDrawOp &b) {  // or stand less than 2 pixels apart
        const int aw = 6 * glyphs(a.text), bw = 6 * glyphs(b.text);
        return a.x < b.x + bw + 2 && b.x < a.x + aw + 2 && a.y < b.y + 10 + 2 && b.y < a.y + 10 + 2;
      };
      for (size_t i = 0; i < labels.size(); i++) {
        const kvDrawOp &a = *labels[i];
        for (size_t j = i + 1; j < labels.size(); j++) {
          const kvDrawOp &b = *labels[j];
          EXPECT_FALSE(meet(a, b)) << "\"" << a.text << "\" at (" << a.x << ", " << a.y << ") over \"" << b.text
                                   << "\" at (" << b.x << ", " << b.y << ")";
        }
        for (const kvDrawOp *b : others)
          EXPECT_FALSE(meet(a, *b)) << "\"" << a.text << "\" at (" << a.x << ", " << a.y << ") over the figure \""
                                    << b->text << "\" at (" << b->x << ", " << b->y << ")";
      }
    }
}

TEST_F(PlanHeliodon, NorthArrowStandsInTheReadingCorner) {
  for (bool arabic : {false, true}) {
    kvOverlayRecorder out;
    kvDrawNorthArrow(out, 640, 480, arabic, measure);
    const int x0 = arabic ? 640 - 80 : 80;
    const kvDrawOp *label = findText(out.ops, "North");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->x, x0 - label->text.size() * 3);
    EXPECT_EQ(label->y, 400 + 55);
    ASSERT_EQ(count(out.ops, kvDrawOp::Triangles), 2);
    const kvDrawOp &filled = out.ops[2];
    ASSERT_EQ(filled.kind, kvDrawOp::Triangles);
    EXPECT_EQ(filled.xy[0], x0);
    EXPECT_EQ(filled.xy[5], 400 + 50);  // the north arm
  }
}

// The top ruler's figures stand upright along the top edge; the arrow's
// label keeps its spot over the north arm while that is clear of them and
// otherwise moves below them, beside the arm, clear of the arrow itself.
TEST_F(PlanHeliodon, NorthLabelKeepsClearOfTheTopRuler) {
  const int W = 640, H = 480;
  // Figures "1.00" and "-12.50": 36 pixels wide at most, ending 15 below the top.
  const std::vector<kvGraduation> ruler = {{100, 1, 1}, {140, -12.5, 2}};
  const int depth = kvTopRulerDepth(ruler, 2, measure);
  EXPECT_EQ(depth, 15 + 36);
  EXPECT_EQ(kvTopRulerDepth({}, 2, measure), 0);
  struct Case {
    int rulerDepth;
    bool overArm;  // the label stays centred over the north arm
  } cases[] = {{0, true}, {15, true}, {depth, false}, {120, false}};
  for (bool arabic : {false, true})
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << (arabic ? "arabic" : "latin") << ", ruler depth " << c.rulerDepth);
      kvOverlayRecorder out;
      kvDrawNorthArrow(out, W, H, arabic, measure, c.rulerDepth);
      const kvDrawOp *label = findText(out.ops, "North");
      ASSERT_TRUE(label);
      const int x0 = arabic ? W - 80 : 80, y0 = H - 80, w = 30, h = 10;
      const int left = label->x, right = label->x + w, bottom = label->y, top = label->y + h;
      EXPECT_LE(top, H - c.rulerDepth) << "in the ruler's figures";
      EXPECT_GE(left, 0);
      EXPECT_LE(right, W);
      if (c.overArm) {
        EXPECT_EQ(left, x0 - w / 2);
        EXPECT_EQ(bottom, y0 + 55);
        continue;
      }
      // Clear of the north arm's column and of the east and west arms' band.
      EXPECT_TRUE(right < x0 - 7 || left > x0 + 7);
      EXPECT_TRUE(bottom > y0 + 7 || top < y0 - 7);
      // Beside the arm, on the side away from the near edge.
      EXPECT_EQ(arabic, right < x0);
      if (c.rulerDepth == depth) EXPECT_GT(bottom, y0 + 7) << "beside the north arm, not below the arrow";
    }
}

// ---- Markers -------------------------------------------------------------------------

// The new document's own camera and elevation are set aside so that each
// test sees only the markers it adds.
class Markers : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    for (List *list : {doc()->cameras, doc()->elevations, doc()->lights}) {
      std::vector<void *> items;
      for (ListNode *n = list->first; n; n = n->next) items.push_back(n->item);
      for (void *item : items) mmRemoveItem(list, item), setAside.push_back({list, item});
    }
  }
  void TearDown() override {
    for (auto &[list, item] : setAside) mmAppendItem(list, item);
    vlDefaultOriginRubberLength = savedLength, vlDefaultOriginSubdivision = savedSubdivision;
    iFrameCount = 250;
    EditingTest::TearDown();
  }
  std::vector<std::pair<List *, void *>> setAside;
  double savedLength = vlDefaultOriginRubberLength;
  int32_t savedSubdivision = vlDefaultOriginSubdivision;
};

TEST_F(Markers, SnapPointsAlongTheOriginRubberLine) {
  doc()->currentUser->origin = Vector{1, 1, 0, 1};
  vlDefaultOriginRubberLength = 2, vlDefaultOriginRubberAngle = 0, vlDefaultOriginSubdivision = 4;
  kvOverlayRecorder out;
  kvDrawPlanMarkers(out, doc(), project);
  std::vector<std::pair<int, int>> circles;
  for (const kvDrawOp &op : out.ops)
    if (op.kind == kvDrawOp::Ellipse && op.rx == 3) circles.push_back({op.cx, op.cy});
  EXPECT_EQ(circles, (std::vector<std::pair<int, int>>{{15, 10}, {20, 10}, {25, 10}, {30, 10}}));

  // A subdivision read from a file is bounded, so the paint ends.
  vlDefaultOriginSubdivision = 2000000000;
  kvOverlayRecorder many;
  kvDrawPlanMarkers(many, doc(), project);
  EXPECT_LE(count(many.ops, kvDrawOp::Ellipse), 5000);
}

TEST_F(Markers, CamerasWithTheirIconAndPath) {
  const kvCameraIcon right = kvCameraIconPoints(100, 100, 200, 100, M_PI / 2);
  EXPECT_EQ(right.icon[0], 100);   // lens opening towards the target
  EXPECT_EQ(right.icon[1], 105);
  EXPECT_EQ(right.icon[6], 85);    // body behind the viewer
  EXPECT_NEAR(right.edges[2], 100 + 80 * std::cos(M_PI / 4), 1e-9);
  EXPECT_NEAR(right.edges[3], 100 + 80 * std::sin(M_PI / 4), 1e-9);
  const kvCameraIcon same = kvCameraIconPoints(100, 100, 100, 100, 1);  // direction 0: points right
  EXPECT_EQ(same.icon[6], 85);

  const struct {
    int cameras;
    int frames;
    int steps;
  } paths[] = {{2, 250, 250}, {10, 250, 27}, {300, 250, 300}};
  for (const auto &p : paths) EXPECT_EQ(kvWalkthroughSteps(p.frames, p.cameras), p.steps) << p.cameras;

  Camera *first = vlNewCamera();
  first->viewer = Vector{1, 1, 2, 1}, first->target = Vector{5, 1, 1, 1};
  mmAppendItem(doc()->cameras, first);
  kvOverlayRecorder one;
  kvDrawPlanMarkers(one, doc(), project);
  EXPECT_EQ(count(one.ops, kvDrawOp::LineStrip), 0);  // one camera: no path
  EXPECT_EQ(count(one.ops, kvDrawOp::Polygon), 2);    // icon filled and outlined

  Camera *second = vlNewCamera();
  second->viewer = Vector{8, 4, 2, 1}, second->target = Vector{8, 9, 1, 1};
  second->selected = 1;
  mmAppendItem(doc()->cameras, second);
  iFrameCount = 40;
  kvOverlayRecorder two;
  kvDrawPlanMarkers(two, doc(), project);
  ASSERT_EQ(count(two.ops, kvDrawOp::LineStrip), 1);
  for (const kvDrawOp &op : two.ops)
    if (op.kind == kvDrawOp::LineStrip) {
      EXPECT_GE(op.xy.size(), 2u * 40);
      EXPECT_NEAR(op.xy.back(), 40, 1e-6);  // ends at the second viewer
    }
  // The path takes the selected second camera's marker colour.
  const auto colours = coloursOf(two.ops, kvDrawOp::LineStrip);
  EXPECT_EQ(colours[0], (std::vector<double>{0, 0.8, 0.8, 1}));
}

TEST_F(Markers, ElevationDiscsLampsAndLayout) {
  Elevation *current = vlNewElevation(), *other = vlNewElevation();
  other->start = Vector{0, 5, 0, 1}, other->end = Vector{10, 5, 0, 1};
  other->selected = 1;
  mmAppendItem(doc()->elevations, current);
  mmAppendItem(doc()->elevations, other);
  doc()->currentElevation = current;
  Light *plain = vlNewLight(), *coloured = vlNewLight();
  plain->colour = 0, coloured->colour = 3;
  mmAppendItem(doc()->lights, plain);
  mmAppendItem(doc()->lights, coloured);
  kvOverlayRecorder out;
  kvDrawPlanMarkers(out, doc(), project);

  std::vector<std::vector<double>> discs, lampFills;
  std::vector<double> current4{0, 0, 0, 1};
  for (const kvDrawOp &op : out.ops) {
    if (op.kind == kvDrawOp::Colour) current4.assign(op.rgba, op.rgba + 4);
    if (op.kind == kvDrawOp::Ellipse && op.rx == 8 && op.mode == 1) discs.push_back(current4);
    if (op.kind == kvDrawOp::Ellipse && op.rx == 4 && op.mode == 1) lampFills.push_back(current4);
  }
  ASSERT_EQ(discs.size(), 4u);
  EXPECT_EQ(discs[0], (std::vector<double>{0.8, 0.8, 0.8, 1}));  // the current elevation
  EXPECT_EQ(discs[2], (std::vector<double>{1, 1, 1, 1}));
  ASSERT_EQ(lampFills.size(), 2u);
  EXPECT_EQ(lampFills[0][3], 0);  // colour 0: nothing visible
  EXPECT_EQ(lampFills[1], paletteRgba(3));

  // A chromosome made before a third space was added covers two spaces.
  for (int i = 0; i < 3; i++) {
    Space *space = vlNewSpace();
    space->area = 20;
    mmAppendItem(doc()->spaces, space);
  }
  Chromosome chromosome;
  int32_t genes[8] = {0, 0, 2, 2, 3, 1, 2, 3};
  chromosome.genes = genes, chromosome.length = 8;
  doc()->bestChromosome = &chromosome;
  kvOverlayRecorder layout;
  kvDrawPlanMarkers(layout, doc(), project);
  doc()->bestChromosome = nullptr;
  EXPECT_EQ(count(layout.ops, kvDrawOp::Quads), 2);
}

TEST_F(Markers, PickMarkerOnlyForToolsThatPick) {
  Sign *sign = vlNewSign();
  doc()->picked = sign;
  doc()->pointer = Vector{2, 3, 0, 1};
  doc()->phase = 1;
  const struct {
    int action, hitKind;
    int shapes;  // operations after the colour
  } cases[] = {{5, 0, 2}, {5, 1, 1}, {5, 2, 1}, {5, 5, 2}, {5, 3, 0}, {50, 0, -1}, {51, 0, -1}, {53, 5, -1}};
  for (const auto &c : cases) {
    doc()->currentAction = c.action, doc()->hitKind = c.hitKind;
    kvOverlayRecorder out;
    kvDrawPickMarker(out, doc(), project);
    EXPECT_EQ((int)out.ops.size(), c.shapes + 1) << c.action << " " << c.hitKind;
    if (!out.ops.empty()) {
      EXPECT_EQ(out.ops[0].rgba[1], 0.5);
    }
  }
  doc()->picked = nullptr;
  doc()->phase = vlPhaseHover;
  vlFreeSign(sign);
}

// ---- Distribution overlay ----------------------------------------------------------

class DistributionOverlay : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    group = vlNewGroup();
    for (const char *name : {"Name", "A", "B", "C", "D"}) {
      char *field = static_cast<char *>(mmAllocate(256));
      std::snprintf(field, 256, "%s", name);
      mmAppendItem(group->fieldNames, field);
    }
    savedGroup = doc()->currentGroup;
    doc()->currentGroup = group;
    vlDefaultDistribution = 1;
    vlDefaultDistributionStyle = 0;
    vlDefaultDistributionColumn = 1;
    vlDefaultDistributionOffset = 1;
    vlDefaultPrecision = 2;
    vlDefaultLanguage = 2;
    c0 = doc()->prototypes.slab->fillColour;
  }
  void TearDown() override {
    doc()->currentGroup = savedGroup;
    vlFreeGroup(group);
    for (Sign *s : members) vlFreeSign(s);
    vlDefaultDistribution = 0;
    vlDefaultDistributionStyle = 0;
    vlDefaultDistributionColumn = 1;
    kvDistributionLayers.clear();
    setText(&vlDefaultDistributionIntervals, nullptr);
    setText(&vlDefaultDistributionIntervalTags, nullptr);
    setText(&vlDefaultDistributionTitle, nullptr);
    EditingTest::TearDown();
  }
  static void setText(char **setting, const char *text) {
    mmRelease(*setting);
    *setting = nullptr;
    if (!text) return;
    *setting = static_cast<char *>(mmAllocate(std::strlen(text) + 1));
    std::strcpy(*setting, text);
  }
  // A sign at (x, y) with the name and data values given.
  Sign *member(double x, double y, std::initializer_list<const char *> values) {
    Sign *sign = vlNewSign();
    sign->position = Vector{x, y, 0, 1};
    for (const char *v : values) vlAppendAttribute(sign, v);
    mmAppendItem(group->records, sign);
    members.push_back(sign);
    return sign;
  }
  std::vector<kvDrawOp> draw() {
    kvOverlayRecorder out;
    kvDrawDistribution(out, doc(), 800, 600, project, measure);
    return out.ops;
  }
  Group *group = nullptr, *savedGroup = nullptr;
  std::vector<Sign *> members;
  int c0 = 0;
};

TEST_F(DistributionOverlay, IntervalsRecolourMembersAndListNonEmptyClasses) {
  const struct {
    const char *intervals, *tags;
    std::vector<const char *> values;
    std::vector<int> colours;  // per drawn member, as an offset from c0
    std::vector<std::string> rows;
  } cases[] = {
      {"0-10-20", nullptr, {"5", "15", "25"}, {0, 1}, {"[0.00-10.00]", "[10.00-20.00]"}},
      {"0-10-20-30", nullptr, {"5", "25"}, {0, 1}, {"[0.00-10.00]", "[20.00-30.00]"}},
      {"0-10-20", "Low\t High ", {"5", "15"}, {0, 1}, {"Low", "High"}},
      {"0-10", nullptr, {"inf", "1e999", "nan", "3"}, {0}, {"[0.00-10.00]"}},
  };
  for (const auto &c : cases) {
    setText(&vlDefaultDistributionIntervals, c.intervals);
    setText(&vlDefaultDistributionIntervalTags, c.tags);
    mmClearList(group->records);
    for (const char *v : c.values) member(0, 0, {"m", v});
    const std::vector<kvDrawOp> ops = draw();
    std::vector<int> colours;
    for (const kvDrawOp &op : ops)
      if (op.kind == kvDrawOp::Element) colours.push_back(op.colourIndex - c0);
    EXPECT_EQ(colours, c.colours) << c.intervals;
    EXPECT_EQ(texts(ops), c.rows) << c.intervals;
  }
  vlDefaultDistributionColumn = 0;  // no column: title only
  setText(&vlDefaultDistributionTitle, "Map");
  const std::vector<kvDrawOp> ops = draw();
  EXPECT_EQ(texts(ops), (std::vector<std::string>{"Map"}));
  EXPECT_EQ(count(ops, kvDrawOp::Element), 0);
}

TEST_F(DistributionOverlay, SquareLegendScale) {
  vlDefaultDistributionStyle = 1;
  vlDefaultDistributionHeight = 100;
  member(10, 10, {"a", "73"});
  member(20, 10, {"b", "20"});
  const std::vector<kvDrawOp> ops = draw();
  // The member's square: side trunc(100 * 20 / 73) = 27, half 13.
  bool memberSquare = false, legendSquare = false;
  for (const kvDrawOp &op : ops)
    if (op.kind == kvDrawOp::Quads) {
      memberSquare |= op.xy[0] == 200 - 13 && op.xy[4] == 200 + 13;
      legendSquare |= op.xy[0] == 30 && op.xy[4] == 30 + 106;
    }
  EXPECT_TRUE(memberSquare);
  EXPECT_TRUE(legendSquare);
  const kvDrawOp *large = findText(ops, "78.00");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->y, 30 + 106);
  EXPECT_TRUE(findText(ops, "36.50"));
  EXPECT_TRUE(findText(ops, "18.25"));
  // An infinite value is left out: the scale stays that of 73 and the
  // paint ends.
  member(30, 10, {"c", "inf"});
  const std::vector<kvDrawOp> infinite = draw();
  EXPECT_TRUE(findText(infinite, "78.00"));
  EXPECT_FALSE(findText(infinite, "inf"));
}

TEST_F(DistributionOverlay, NoChartsWhenTheLargestValueIsNotAboveZero) {
  kvDistributionLayers = {true};
  member(10, 10, {"a", "0"});
  member(20, 10, {"b", "-3"});
  for (int style : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
    vlDefaultDistributionStyle = style;
    const std::vector<kvDrawOp> ops = draw();
    EXPECT_EQ(count(ops, kvDrawOp::Quads) + count(ops, kvDrawOp::Ellipse) + count(ops, kvDrawOp::Arc) +
                  count(ops, kvDrawOp::Triangles),
              style >= 3 ? 1 : 0)  // styles 3 to 9: only the legend's swatch
        << style;
  }
}

TEST_F(DistributionOverlay, CylindersSkipNegativeValuesAndStartHalfTheRowLeft) {
  vlDefaultDistributionStyle = 3;
  vlDefaultDistributionWidth = 16;
  kvDistributionLayers = {true, true, true, true};
  member(10, 10, {"a", "10", "0", "-5"});
  member(50, 50, {"b", "20", "", "1"});
  const std::vector<kvDrawOp> ops = draw();
  std::vector<std::vector<double>> bodies;
  for (const kvDrawOp &op : ops)
    if (op.kind == kvDrawOp::Quads && op.xy.size() == 8 && op.xy[1] == 100) bodies.push_back(op.xy);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0][0], 100 - 24);          // n = 3, W = 16
  EXPECT_EQ(bodies[0][5] - bodies[0][1], 50);  // 100 * 10 / 20
  EXPECT_EQ(bodies[1][0], 100 - 24 + 16);
  EXPECT_EQ(bodies[1][5] - bodies[1][1], 0);   // the written 0
  // Legend: one swatch per selected layer, colours stepping from c0.
  const auto swatches = coloursOf(ops, kvDrawOp::Quads);
  EXPECT_TRUE(findText(ops, "Name"));
  EXPECT_TRUE(findText(ops, "C"));
  EXPECT_EQ(swatches.back(), paletteRgba((c0 + 3) % 250));

  kvDistributionLayers = {false, true};
  const std::vector<kvDrawOp> second = draw();
  EXPECT_FALSE(findText(second, "10"));  // layer 0 not selected
  EXPECT_TRUE(findText(second, "0"));
}

TEST_F(DistributionOverlay, RoseSectorsCloseUpOverValuesNotCharted) {
  vlDefaultDistributionStyle = 9;
  vlDefaultDistributionRadius = 50;
  kvDistributionLayers = {true, true, true, true};
  member(0, 0, {"a", "10", "-1", "10", "10"});
  const std::vector<kvDrawOp> ops = draw();
  std::vector<std::pair<double, double>> sectors;
  for (const kvDrawOp &op : ops)
    if (op.kind == kvDrawOp::Arc && op.mode == 1) sectors.push_back({op.from, op.to});
  ASSERT_EQ(sectors.size(), 3u);
  EXPECT_DOUBLE_EQ(sectors[1].first, M_PI / 2);  // the third value takes the second quarter
  EXPECT_DOUBLE_EQ(sectors[2].second, 3 * M_PI / 2);
}

TEST_F(DistributionOverlay, NothingWithoutTwoFieldsOrWithTheSwitchOff) {
  member(0, 0, {"a", "5"});
  setText(&vlDefaultDistributionTitle, "Map");
  setText(&vlDefaultDistributionIntervals, "0-10");
  EXPECT_FALSE(draw().empty());
  vlDefaultDistribution = 0;
  EXPECT_TRUE(draw().empty());
  vlDefaultDistribution = 1;
  mmClearList(group->fieldNames);
  char *only = static_cast<char *>(mmAllocate(256));
  std::strcpy(only, "Name");
  mmAppendItem(group->fieldNames, only);
  EXPECT_TRUE(draw().empty());
}

}  // namespace
