// Opening solids: the parts each style makes, their place in the wall's
// frame, their volumes and colours.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"
#include "model/opening.h"
#include "model/document.h"
#include "model/ifc_export.h"
#include "model/mesh_exchange.h"
#include "model/opening_solids.h"
#include "model/settings.h"
#include "tests/model/element_fixture.h"
#include "tests/model/web_ifc_measure.h"

namespace {

struct Box {
  double x0, y0, z0, x1, y1, z1;
};

void expectBounds(const Solid *s, Box b, const char *what, double e = 1e-6) {
  ASSERT_NE(s, nullptr) << what;
  EXPECT_NEAR(s->bounds.minimum.x, b.x0, e) << what;
  EXPECT_NEAR(s->bounds.minimum.y, b.y0, e) << what;
  EXPECT_NEAR(s->bounds.minimum.z, b.z0, e) << what;
  EXPECT_NEAR(s->bounds.maximum.x, b.x1, e) << what;
  EXPECT_NEAR(s->bounds.maximum.y, b.y1, e) << what;
  EXPECT_NEAR(s->bounds.maximum.z, b.z1, e) << what;
  EXPECT_EQ(kwCheckSolid(s), 1) << what;
}

class OpeningSolidsTest : public ElementTest {
 protected:
  Opening *newOpening(double width, double height, double frame, double glazing,
                      int32_t style) {
    Floor *floor = newFloor();
    Wall *wall = newWall(floor, {0, 0, 0, 1}, {5, 0, 0, 1});
    wall->composite = newComposite({{0.3, 1, 1000}});
    Opening *o = own(vlNewOpening(), vlFreeOpening);
    o->wall = wall;
    o->start = 1;
    o->end = 1 + width;
    o->height = height;
    o->frameWidth = 0.1;
    o->style = style;
    o->frameComposite = newComposite({{frame, 1, 1000}});
    o->glazingComposite = glazing > 0 ? newComposite({{glazing, 1, 1000}}) : nullptr;
    return o;
  }

  struct Parts {
    Solid *hole = nullptr, *frame = nullptr, *glazing = nullptr;
    ~Parts() {
      kwFreeSolid(hole);
      kwFreeSolid(frame);
      kwFreeSolid(glazing);
    }
  };

  void TearDown() override {
    vlDefaultSequence = 0;
    ElementTest::TearDown();
  }
};

TEST_F(OpeningSolidsTest, RectangularPartsSitInTheWall) {
  Opening *o = newOpening(1.2, 1.0, 0.1, 0.02, 0);
  Parts p;
  vlMakeOpeningSolids(o, &p.hole, &p.frame, &p.glazing);
  expectBounds(p.hole, {0, 0, 0, 1.2, 0.3, 1.0}, "hole");
  EXPECT_NEAR(kwSolidVolume(p.hole), 1.2 * 0.3 * 1.0, 1e-9);
  expectBounds(p.frame, {0, 0.2, 0, 1.2, 0.3, 1.0}, "frame");
  // The frame is the outline minus a 1.0 x 0.8 opening.
  EXPECT_NEAR(kwSolidVolume(p.frame), (1.2 * 1.0 - 1.0 * 0.8) * 0.1, 1e-9);
  expectBounds(p.glazing, {0.1, 0.24, 0.1, 1.1, 0.26, 0.9}, "glazing");
  EXPECT_NEAR(p.glazing->colour[3], 0.5, 0);
  EXPECT_NEAR(p.frame->colour[3], 1.0, 0);
}

TEST_F(OpeningSolidsTest, RectangularWithoutGlazingThicknessMakesHoleAndFrame) {
  Opening *o = newOpening(1.2, 1.0, 0.1, 0, 0);
  Parts p;
  vlMakeOpeningSolids(o, &p.hole, &p.frame, &p.glazing);
  EXPECT_NE(p.hole, nullptr);
  EXPECT_NE(p.frame, nullptr);
  EXPECT_EQ(p.glazing, nullptr);
}

TEST_F(OpeningSolidsTest, EllipticalAndArchedOutlines) {
  struct Case {
    int32_t style;
    double w, h;
    double holeVolume;  // area of the outline x 0.3
    double inset;       // where the outline meets the sill, from each side
  };
  const double pi = 3.141592653589793;
  // A segmental head: the circle of radius 0.5 cut 0.3 high.
  const double r = 0.5, d = r - 0.3;
  const double segment = r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
  const Case cases[] = {
      {1, 1.0, 1.0, pi * 0.25 * 0.3, 0},                  // round window
      {1, 1.2, 0.8, pi * 0.6 * 0.4 * 0.3, 0},             // ellipse
      // A flat segmental head: the circle through the top centre meets the
      // sill inside the opening's sides.
      {2, 1.0, 0.3, segment * 0.3, r - std::sqrt(r * r - d * d)},
      {2, 1.0, 2.1, (1.0 * 1.6 + pi * 0.125) * 0.3, 0},  // half circle over 1.6
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " " << c.w << " x " << c.h);
    Opening *o = newOpening(c.w, c.h, 0.1, 0.02, c.style);
    Parts p;
    vlMakeOpeningSolids(o, &p.hole, &p.frame, &p.glazing);
    // The 32-sided curves come within a few millimetres of the true outline.
    expectBounds(p.hole, {c.inset, 0, 0, c.w - c.inset, 0.3, c.h}, "hole", 2e-3);
    // 32 sides of a polygon come within 1 % of the curve.
    EXPECT_NEAR(kwSolidVolume(p.hole), c.holeVolume, 0.01 * c.holeVolume);
    ASSERT_NE(p.frame, nullptr);
    EXPECT_NEAR(p.frame->bounds.minimum.y, 0.2, 1e-6);
    EXPECT_NEAR(p.frame->bounds.maximum.y, 0.3, 1e-6);
    ASSERT_NE(p.glazing, nullptr);
    EXPECT_NEAR(p.glazing->bounds.minimum.y, 0.24, 1e-6);
    EXPECT_NEAR(p.glazing->bounds.maximum.y, 0.26, 1e-6);
  }
}

TEST_F(OpeningSolidsTest, NothingForZeroWidthOrUnknownStyle) {
  for (int32_t style : {0, 1, 2}) {
    Opening *o = newOpening(0, 1.0, 0.1, 0.02, style);
    Parts p;
    vlMakeOpeningSolids(o, &p.hole, &p.frame, &p.glazing);
    EXPECT_EQ(p.hole, nullptr);
    EXPECT_EQ(p.frame, nullptr);
    EXPECT_EQ(p.glazing, nullptr);
  }
  for (int32_t style : {-1, 3, 1 << 30}) {
    Opening *o = newOpening(1.0, 1.0, 0.1, 0.02, style);
    Parts p;
    vlMakeOpeningSolids(o, &p.hole, &p.frame, &p.glazing);
    EXPECT_EQ(p.hole, nullptr);
    EXPECT_EQ(p.frame, nullptr);
    EXPECT_EQ(p.glazing, nullptr);
  }
}

TEST_F(OpeningSolidsTest, SelectionAndSequenceColours) {
  Task *task = newTask();
  struct Case {
    int32_t sequence, selected;
    double completion;
    double frameAlpha;
    bool selectedColour;
  };
  const Case cases[] = {
      {0, 0, 50, 1.0, false}, {1, 0, 99.5, 0.5, false}, {1, 0, 100, 1.0, false},
      {1, 1, 50, 0.5, true},  {0, 1, 0, 1.0, true},     {1, 0, NAN, 0.5, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.sequence << " " << c.selected << " " << c.completion);
    vlDefaultSequence = c.sequence;
    task->completion = c.completion;
    Opening *o = newOpening(1.0, 1.0, 0.1, 0.02, 1);
    o->task = task;
    o->selected = c.selected;
    Parts p;
    vlMakeOpeningSolids(o, &p.hole, &p.frame, &p.glazing);
    ASSERT_NE(p.frame, nullptr);
    ASSERT_NE(p.glazing, nullptr);
    EXPECT_EQ(p.frame->colour[3], c.frameAlpha);
    EXPECT_EQ(p.glazing->colour[3], 0.5);  // glazing is always half transparent
    if (c.selectedColour) {
      EXPECT_EQ(p.frame->colour[0], 200.0 / 255.0);
      EXPECT_EQ(p.glazing->colour[1], 1.0);
    }
  }
}

// ---- Frames of one size ------------------------------------------------------------

// The frame of a size made for the first time and made again later, after
// frames of other sizes, is the same solid bit for bit, in every style: a
// frame does not depend on what was made before it.
TEST_F(OpeningSolidsTest, AFrameIsTheSameSolidTheFirstTimeAndAfter) {
  for (int32_t style : {0, 1, 2}) {
    // A width no other test gives a frame.
    Opening *o = newOpening(1.0 + style / 7.0 + 1.0 / 1024, 1.3, 0.1, 0.02, style);
    Opening *other = newOpening(0.9, 1.1, 0.1, 0.02, style);
    Parts first, between, again;
    vlMakeOpeningSolids(o, &first.hole, &first.frame, &first.glazing);
    vlMakeOpeningSolids(other, &between.hole, &between.frame, &between.glazing);
    vlMakeOpeningSolids(o, &again.hole, &again.frame, &again.glazing);
    ASSERT_TRUE(first.frame && again.frame) << "style " << style;
    EXPECT_EQ(kwCheckSolid(first.frame), 1) << "style " << style;
    EXPECT_EQ(meshOf(first.frame), meshOf(again.frame)) << "style " << style;
    EXPECT_NE(first.frame, again.frame);
  }
}

// A frame whose subtraction ran out of memory shows its outline whole; the
// next frame of that size, made with memory, has its inner opening: a frame
// made short of memory is never the one later frames are made from.
TEST_F(OpeningSolidsTest, AFrameMadeShortOfMemoryIsNotHandedOn) {
  const double h = 1.0, f = 0.1, tf = 0.1;
  auto widthOf = [](uint32_t n) { return 1.0 + n / 4096.0; };  // a new size each time
  auto opening = [&](uint32_t n) { return newOpening(widthOf(n), h, tf, 0.02, 0); };
  auto make = [](Opening *o, Parts *p) { vlMakeOpeningSolids(o, &p->hole, &p->frame, &p->glazing); };
  uint64_t allocations = 0;
  {
    Opening *o = opening(0);
    Parts p;
    const uint64_t before = mmAllocationCount();
    make(o, &p);
    allocations = mmAllocationCount() - before;
  }
  ASSERT_GT(allocations, 10u);
  int wholeOutlines = 0;
  for (uint32_t n = 1; n <= allocations; n++) {
    Opening *o = opening(n);
    const double w = widthOf(n);
    {
      Parts p;
      mmFailAllocation(n);
      make(o, &p);
      mmFailAllocation(0);
      if (p.frame && std::fabs(kwSolidVolume(p.frame) - w * h * tf) < 1e-9) wholeOutlines++;
    }
    Parts p;
    make(o, &p);
    ASSERT_NE(p.frame, nullptr) << "failing allocation " << n;
    EXPECT_NEAR(kwSolidVolume(p.frame), (w * h - (w - 2 * f) * (h - 2 * f)) * tf, 1e-9)
        << "failing allocation " << n;
  }
  EXPECT_GT(wholeOutlines, 0);  // some failures did leave the outline whole
}

// ---- Holes cut at once --------------------------------------------------------------

struct HoleAt {
  int32_t style;
  double start, end, sill, height;
};

struct HolesCase {
  const char *what;
  std::vector<HoleAt> holes;
};

class HolesCutAtOnce : public OpeningSolidsTest, public ::testing::WithParamInterface<HolesCase> {
 protected:
  // The hole of an opening of the style between start and end, moved to its
  // place in a wall 0.3 thick as solid generation moves it.
  Solid *hole(const HoleAt &at) {
    Opening *o = newOpening(at.end - at.start, at.height, 0.1, 0.02, at.style);
    o->start = at.start;
    o->end = at.end;
    Parts p;
    vlMakeOpeningSolids(o, &p.hole, &p.frame, &p.glazing);
    Solid *h = p.hole;
    p.hole = nullptr;
    if (h) kwTranslateSolid(h, at.start, 0, at.sill);
    return h;
  }
};

// The body less every hole in one subtraction is the body less each hole in
// turn: closed, of the same volume, area and box. Holes that touch or overlap
// must be one hole by then: as two shells of one cutter they would leave a
// wall of no thickness between them, or cut their common part twice.
TEST_P(HolesCutAtOnce, GiveTheWallOfOneCutAtATime) {
  const HolesCase &c = GetParam();
  Solid *reference = kwNewBox(10, 0.3, 3, 0);
  std::vector<Solid *> holes;
  for (const HoleAt &at : c.holes) {
    Solid *h = hole(at);
    ASSERT_NE(h, nullptr);
    Solid *cut = kwSubtractSolids(reference, h);
    ASSERT_NE(cut, nullptr);
    kwFreeSolid(reference);
    reference = cut;
    holes.push_back(h);
  }
  Solid *body = vlCutHoles(kwNewBox(10, 0.3, 3, 0), holes);
  EXPECT_TRUE(holes.empty());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(kwCheckSolid(body), 1);
  EXPECT_NEAR(kwSolidVolume(body), kwSolidVolume(reference), 1e-9);
  EXPECT_NEAR(kwSolidArea(body), kwSolidArea(reference), 1e-9);
  expectBounds(body,
               {reference->bounds.minimum.x, reference->bounds.minimum.y, reference->bounds.minimum.z,
                reference->bounds.maximum.x, reference->bounds.maximum.y, reference->bounds.maximum.z},
               c.what, 1e-12);
  kwFreeSolid(body);
  kwFreeSolid(reference);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, HolesCutAtOnce,
    ::testing::Values(
        HolesCase{"apart, listed against the wall's direction",
                  {{0, 6, 7.2, 0.9, 1.2}, {0, 1, 2.2, 0.9, 1.2}, {0, 3, 4.2, 0.9, 1.2}}},
        HolesCase{"side by side, touching", {{0, 1, 2, 1, 1}, {0, 2, 3, 1, 1}, {0, 3, 4, 1.5, 1}}},
        HolesCase{"overlapping", {{0, 1, 2.5, 1, 1}, {0, 2, 3.5, 1.5, 1}}},
        HolesCase{"a window above a door", {{0, 4, 5, 0, 2.1}, {0, 4.2, 4.8, 2.4, 0.4}}},
        HolesCase{"one inside another", {{0, 1, 4, 0.5, 2}, {0, 2, 3, 1, 0.5}}},
        HolesCase{"round and arched", {{1, 1, 2, 1, 1}, {2, 3, 4, 0, 2.1}, {1, 4, 5, 1, 1}}},
        HolesCase{"past the wall's end and foot", {{0, 9.5, 10.5, 1, 1}, {0, -0.5, 0.5, -0.5, 1}}}),
    [](const ::testing::TestParamInfo<HolesCase> &info) {
      std::string name;
      for (const char *p = info.param.what; *p; p++)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// Holes of two styles touching along an edge, each standing inside the wall:
// the wall less them has the area of its faces computed from the exact
// shapes (the wall's six faces, less each hole's outline on its two faces,
// plus each hole's sides), whether they are cut one after the other in
// either order or united first. A hole whose faces lay a hair off the
// wall's faces (stood up by a rounded right angle) left sheets that thin,
// whose two sides counted: the three results differed from one another and
// from the reference by up to 2.8 m2, at the right volume.
TEST_F(OpeningSolidsTest, TouchingHolesLeaveTheAreaOfTheExactShapes) {
  const double thickness = 0.3;
  struct Placed {
    int32_t style;
    double start, end, sill, height;
  };
  const Placed placed[] = {{2, 3, 4, 0.2, 2.1}, {1, 4, 5, 1, 1}};
  Solid *holes[2] = {};
  double reference = 2 * (10 * thickness + 10 * 3 + thickness * 3);
  for (int k = 0; k < 2; k++) {
    const Placed &at = placed[k];
    Opening *o = newOpening(at.end - at.start, at.height, 0.1, 0.02, at.style);
    Parts p;
    vlMakeOpeningSolids(o, &p.hole, &p.frame, &p.glazing);
    ASSERT_NE(p.hole, nullptr);
    holes[k] = p.hole;
    p.hole = nullptr;
    kwTranslateSolid(holes[k], at.start, 0, at.sill);
    // A prism through the wall: its outline is its volume over the
    // thickness, its sides the rest of its area.
    const double outline = kwSolidVolume(holes[k]) / thickness;
    reference += -2 * outline + (kwSolidArea(holes[k]) - 2 * outline);
  }
  Solid *wall = kwNewBox(10, thickness, 3, 0);
  Solid *united = kwUnionSolids(holes[0], holes[1]);
  ASSERT_NE(united, nullptr);
  Solid *firstThen = kwSubtractSolids(wall, holes[0]);
  Solid *secondThen = kwSubtractSolids(wall, holes[1]);
  ASSERT_TRUE(firstThen && secondThen);
  struct Result {
    const char *what;
    Solid *s;
  } results[] = {{"united, then cut", kwSubtractSolids(wall, united)},
                 {"arched, then round", kwSubtractSolids(firstThen, holes[1])},
                 {"round, then arched", kwSubtractSolids(secondThen, holes[0])}};
  const double volume = 10 * thickness * 3 - kwSolidVolume(holes[0]) - kwSolidVolume(holes[1]);
  for (const Result &r : results) {
    ASSERT_NE(r.s, nullptr) << r.what;
    EXPECT_EQ(kwCheckSolid(r.s), 1) << r.what;
    EXPECT_NEAR(kwSolidVolume(r.s), volume, 1e-9) << r.what;
    EXPECT_NEAR(kwSolidArea(r.s), reference, 1e-9) << r.what;
    kwFreeSolid(r.s);
  }
  for (Solid *s : {wall, united, firstThen, secondThen, holes[0], holes[1]}) kwFreeSolid(s);
}

// The frame and glazing of every style, and a wall with the three holes cut
// from it, moved into place as solid generation moves them and given to the
// document (the test takes them back with takeSolidsBack). Arched frames had
// faces whose corners a rounding apart became one once moved.
class EveryStyleExported : public OpeningSolidsTest {
 protected:
  void SetUp() override {
    OpeningSolidsTest::SetUp();
    Solid *wall = kwNewBox(4, 0.3, 2.5, 0);
    ASSERT_NE(wall, nullptr);
    for (int32_t style : {0, 1, 2}) {
      Opening *o = newOpening(0.8, 0.9, 0.08, 0.02, style);
      Parts p;
      vlMakeOpeningSolids(o, &p.hole, &p.frame, &p.glazing);
      ASSERT_TRUE(p.hole && p.frame && p.glazing) << "style " << style;
      for (Solid *part : {p.hole, p.frame, p.glazing}) kwTranslateSolid(part, 0.2 + 1.2 * style, 0, 1.1);
      Solid *cut = kwSubtractSolids(wall, p.hole);
      ASSERT_NE(cut, nullptr) << "style " << style;
      kwFreeSolid(wall);
      wall = cut;
      for (Solid **part : {&p.frame, &p.glazing}) {
        mmAppendItem(vlVelor->solids, *part);
        *part = nullptr;
      }
    }
    mmAppendItem(vlVelor->solids, wall);
    for (ListNode *n = vlVelor->solids->first; n; n = n->next) {
      Solid *s = static_cast<Solid *>(n->item);
      kwTranslateSolid(s, 4.4, 0.25, 1.1);
      volumes.push_back(kwSolidVolume(s));
      faces.push_back(s->faces->count);
    }
    ASSERT_NE(mkdtemp(folder), nullptr);
  }

  void TearDown() override {
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    // The document's solids are the test's own: the document leaves them to
    // whoever made them.
    while (vlVelor->solids->last) {
      kwFreeSolid(static_cast<Solid *>(vlVelor->solids->last->item));
      mmRemoveLast(vlVelor->solids);
    }
    OpeningSolidsTest::TearDown();
  }

  // What the command prints, stdout and stderr together.
  static std::string run(const std::string &command) {
    std::string out;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    pclose(pipe);
    return out;
  }

  static std::wstring wide(const std::string &path) { return std::wstring(path.begin(), path.end()); }

  char folder[32] = "/tmp/kv_openings_XXXXXX";
  std::vector<double> volumes;
  std::vector<uint32_t> faces;
};

// Read back by admesh (the reader matches vertices by position, as every STL
// reader does): nothing to repair (no degenerate facet, no edge to join, no
// facet to reverse) and the volumes kept.
TEST_F(EveryStyleExported, ToStlThatReadsBackClean) {
  const std::string base = std::string(folder) + "/o";
  ASSERT_EQ(vlExportStl(wide(base).c_str()), 1);
  const std::regex repaired("(Degenerate facets|Edges fixed|Facets removed|Facets added|Facets reversed|"
                            "Backwards edges) +: +([0-9]+)");
  const std::regex disconnected("Facets with [0-9]+ disconnected edges? +: +([0-9]+)");
  const std::regex volume("Volume +: +([-0-9.]+)");
  for (size_t k = 0; k < volumes.size(); ++k) {
    const std::string name = base + std::to_string(k) + ".stl";
    const std::string out = run("admesh '" + name + "'");
    int lines = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), repaired); it != std::sregex_iterator(); ++it, ++lines)
      EXPECT_EQ((*it)[2].str(), "0") << name << ": " << (*it)[1];
    EXPECT_EQ(lines, 6) << out;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), disconnected); it != std::sregex_iterator(); ++it)
      EXPECT_EQ((*it)[1].str(), "0") << name << ": " << (*it)[0];
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, volume)) << out;
    EXPECT_NEAR(std::stod(m[1]), volumes[k], 1e-4 * volumes[k] + 1e-6) << name;
  }
}

// Read back by web-ifc (the IFC reader of many viewers, from npm), which
// drops a triangle whose corners it finds in line or at one place: every
// proxy keeps every triangle of its solid, its mesh is closed when vertices
// are matched by position, and it holds the solid's volume. An arched frame
// lost 4 triangles.
TEST_F(EveryStyleExported, ToIfcThatWebIfcReadsWhole) {
  const std::string path = std::string(folder) + "/model.ifc", script = std::string(folder) + "/read.js";
  ASSERT_EQ(vlExportIfc(wide(path).c_str()), 1);
  FILE *f = std::fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(R"JS(
const fs = require('fs');
const W = require('web-ifc');
(async () => {
  const api = new W.IfcAPI();
  await api.Init();
  const model = api.OpenModel(new Uint8Array(fs.readFileSync(process.argv[2])));
  const proxies = [];
  api.StreamAllMeshes(model, mesh => {
    if (api.GetLineType(model, mesh.expressID) !== W.IFCBUILDINGELEMENTPROXY) return;
    const {triangles, closed, volume} = measure(api, model, mesh);
    proxies.push([mesh.expressID, triangles + ' ' + (closed ? 'closed' : 'open') + ' ' + Math.abs(volume)]);
  });
  proxies.sort((x, y) => x[0] - y[0]);
  console.log(proxies.map(x => x[1]).join('\n'));
})();
)JS",
             f);
  std::fputs(kWebIfcMeasure, f);
  std::fclose(f);
  const std::string got =
      run("NODE_PATH=/usr/local/lib/kv-node/node_modules node '" + script + "' '" + path + "'");
  std::istringstream lines(got);
  for (size_t k = 0; k < volumes.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "solid " << k << " of the file:\n" << got);
    uint32_t triangles = 0;
    std::string closed;
    double volume = -1;
    ASSERT_TRUE(lines >> triangles >> closed >> volume);
    EXPECT_EQ(triangles, faces[k]);
    EXPECT_EQ(closed, "closed");
    EXPECT_NEAR(volume, volumes[k], 1e-4 * volumes[k] + 1e-6);
  }
  std::string more;
  EXPECT_FALSE(lines >> more) << got;
}

}  // namespace

namespace {

// A mesh as text: coordinates by value in list order, faces by their corners'
// places in that list.
std::string meshText(const Solid *s) {
  std::string out;
  char b[128];
  std::vector<const Coordinate *> listed;
  for (ListNode *n = s->coordinates->first; n; n = n->next) {
    const Coordinate *c = static_cast<const Coordinate *>(n->item);
    listed.push_back(c);
    std::snprintf(b, sizeof b, "v %a %a %a\n", c->position.x, c->position.y, c->position.z);
    out += b;
  }
  for (ListNode *n = s->faces->first; n; n = n->next) {
    out += "f";
    for (const Coordinate *c : static_cast<const Face *>(n->item)->vertices)
      out += " " + std::to_string(std::find(listed.begin(), listed.end(), c) - listed.begin());
    out += "\n";
  }
  return out;
}

// The holes of n windows 0.6 m wide, a metre apart, in a wall 0.3 m thick;
// the first one `shift` further along.
std::vector<Solid *> windowHoles(size_t n, double shift = 0) {
  std::vector<Solid *> holes;
  for (size_t i = 0; i < n; i++) {
    Solid *h = kwNewBox(0.6, 0.3, 1.2, 0);
    kwTranslateSolid(h, 0.2 + static_cast<double>(i) + (i == 0 ? shift : 0), 0, 0.9);
    holes.push_back(h);
  }
  return holes;
}

// The wall (one object for the kept bodies) of length 40 less n holes, and
// the holes that cut cost.
std::string cutWall(const void *wall, size_t n, uint64_t *cut = nullptr, double shift = 0) {
  std::vector<Solid *> holes = windowHoles(n, shift);
  const uint64_t before = vlHolesCut();
  Solid *body = vlCutWallHoles(wall, kwNewBox(40, 0.3, 3, 0), holes);
  if (cut) *cut = vlHolesCut() - before;
  EXPECT_TRUE(holes.empty());
  if (!body) return "nothing";
  EXPECT_EQ(kwCheckSolid(body), 1);
  std::string text = meshText(body);
  kwFreeSolid(body);
  return text;
}

}  // namespace

// The plan of a wall's holes: blocks of vlHolesPerCut, each at once, then
// the holes left one at a time.
TEST_F(OpeningSolidsTest, AWallsHolesAreCutInBlocksThenOneByOne) {
  static_assert(vlHolesPerCut == 8, "the table is written for blocks of 8");
  const struct {
    size_t holes;
    std::vector<size_t> stops;
  } plans[] = {
      {0, {}},
      {5, {5}},
      {8, {8}},
      {13, {8, 9, 10, 11, 12, 13}},
      {16, {8, 16}},
      {19, {8, 16, 17, 18, 19}},
      {63, {8, 16, 24, 32, 40, 48, 56, 57, 58, 59, 60, 61, 62, 63}},
      {64, {8, 16, 24, 32, 40, 48, 56, 64}},
  };
  for (const auto &plan : plans) EXPECT_EQ(vlHoleCutStops(plan.holes), plan.stops) << plan.holes << " holes";
}

// A wall's holes are cut by that plan, and the bodies after its last two
// subtractions and at the plan's boundaries are kept for its next build:
// whatever was cut for that wall before (nothing, the wall with one or two
// windows fewer as when windows are put in, with one more as when that is
// undone, or with its first window elsewhere), the wall is the same solid,
// bit for bit. A window put in at the end of the list cuts that window alone,
// or the block of vlHolesPerCut it ends (every vlHolesPerCut-th), however
// many holes the wall has; its undo and the same wall again cut nothing.
// Around the ends of the first blocks and of the eighth.
TEST_F(OpeningSolidsTest, AWallIsTheSameSolidWhateverWasCutForItBefore) {
  const size_t block = vlHolesPerCut, square = block * block;
  const int wall = 0;
  for (size_t n : {block - 1, block, block + 1, 2 * block - 1, 2 * block, 2 * block + 1, 3 * block + 2, square - 1,
                   square, square + 1, square + block, square + block + 1}) {
    vlForgetKeptCuts();
    const std::string fromNothing = cutWall(&wall, n);
    // Holes cut when a window is put in: one, or the block n ends.
    const size_t putIn = n < block ? n : n % block != 0 ? 1 : block;
    const size_t again = n < block ? n : 0, any = SIZE_MAX;
    const struct {
      const char *what;
      std::vector<size_t> before;  // the holes of the builds before, in turn
      double shift;                // of the first hole in those builds
      size_t most;                 // holes n's cut may cut
    } roads[] = {
        {"a window put in", {n - 1}, 0, putIn},
        {"two windows put in one after the other", {n - 2, n - 1}, 0, putIn},
        {"a window put in and taken out again", {n, n + 1}, 0, again},
        {"the same wall again", {n}, 0, again},
        {"a window taken out", {n + 1}, 0, any},
        {"the first window moved", {n}, 0.05, any},
    };
    for (const auto &road : roads) {
      SCOPED_TRACE(std::to_string(n) + " holes after " + road.what);
      vlForgetKeptCuts();
      for (size_t holes : road.before) cutWall(&wall, holes, nullptr, road.shift);
      uint64_t cut = 0;
      EXPECT_EQ(cutWall(&wall, n, &cut), fromNothing);
      EXPECT_LE(cut, road.most);
    }
  }
  vlForgetKeptCuts();
}

namespace {

// Everything a solid holds that placing it may change, bit for bit: the
// mesh, each face's plane, the box, the inverse and the kind.
std::string placedText(const Solid *s) {
  std::string out = meshText(s);
  char b[160];
  auto vector = [&](const Vector &v) {
    std::snprintf(b, sizeof b, " %a %a %a %a", v.x, v.y, v.z, v.w);
    out += b;
  };
  for (ListNode *n = s->coordinates->first; n; n = n->next) vector(static_cast<const Coordinate *>(n->item)->position);
  out += "\nnormals";
  for (ListNode *n = s->faces->first; n; n = n->next) vector(static_cast<const Face *>(n->item)->normal);
  out += "\nbox";
  vector(s->bounds.minimum);
  vector(s->bounds.maximum);
  out += "\ninverse";
  for (const auto &row : s->inverse.m)
    for (double v : row) {
      std::snprintf(b, sizeof b, " %a", v);
      out += b;
    }
  return out + "\nkind " + std::to_string(s->kind);
}

// windowHoles made already, each known by its place along the wall.
std::vector<WallHole> madeWallHoles(size_t n) {
  std::vector<WallHole> out;
  for (Solid *h : windowHoles(n)) {
    WallHole hole;
    char b[64];
    std::snprintf(b, sizeof b, "%a", h->bounds.minimum.x);
    hole.inputs = b;
    hole.solid = h;
    hole.made = true;
    out.push_back(std::move(hole));
  }
  return out;
}

}  // namespace

// A wall's solid made at its place (turned and moved into the model) where
// it comes from a cut body is the solid that cutting and then moving it by
// kwTransformSolid makes, bit for bit, by either road (from nothing, or from
// the body kept when a window was put in before); a wall of few holes comes
// back unplaced, for the caller to move.
TEST_F(OpeningSolidsTest, AWallMadeAtItsPlaceIsTheWallMovedThere) {
  const size_t block = vlHolesPerCut;
  const int wall = 0;
  Matrix turn, move, placing;
  kwRotationMatrix(&turn, 0, 0, 0.7);
  kwTranslationMatrix(&move, 1234.5, -678.25, 3.1);
  kwMultiplyMatrices(&placing, &turn, &move);
  for (size_t n : {block - 1, block, block + 1, 2 * block + 3}) {
    for (bool kept : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (kept ? " holes, a window put in" : " holes, from nothing"));
      vlForgetKeptCuts();
      std::vector<WallHole> holes = madeWallHoles(n);
      Solid *moved = vlCutWallHoles(&wall, kwNewBox(40, 0.3, 3, 0), holes);
      ASSERT_NE(moved, nullptr);
      kwTransformSolid(moved, &placing);
      vlForgetKeptCuts();
      if (kept) {
        holes = madeWallHoles(n - 1);
        kwFreeSolid(vlCutWallHoles(&wall, kwNewBox(40, 0.3, 3, 0), holes));
      }
      const uint64_t before = vlHolesCut();
      holes = madeWallHoles(n);
      bool placed = false;
      Solid *made = vlCutWallHoles(&wall, kwNewBox(40, 0.3, 3, 0), holes, placing, &placed);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(placed, n >= block);
      if (kept && n > block) EXPECT_EQ(vlHolesCut() - before, n % block ? 1u : block);
      if (!placed) kwTransformSolid(made, &placing);
      EXPECT_EQ(kwCheckSolid(made), 1);
      EXPECT_EQ(placedText(made), placedText(moved));
      kwFreeSolid(made);
      kwFreeSolid(moved);
    }
  }
  vlForgetKeptCuts();
}
