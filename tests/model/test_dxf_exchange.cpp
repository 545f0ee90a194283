// DXF exchange: the reader on hand-made files (line ends, long lines, values
// reset per entity, polyline kinds, several entity sections, damaged input,
// coordinates beyond the model, with what it says about them), imports of
// files written by ezdxf, and exports read back by ezdxf, also under a French
// locale.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/primitive.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "model/dxf_exchange.h"
#include "model/exchange_import.h"
#include "model/palette.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/user.h"
#include "tests/model/exchange_fixture.h"

namespace {

// Puts the line end after the last line too, so pieces made by separate calls can be joined as
// they stand.
std::string dxf(const std::vector<std::string> &lines, const char *end = "\n") {
  std::string out;
  for (const std::string &l : lines) out += l + end;
  return out;
}

const std::vector<std::string> kHead = {"0", "SECTION", "2", "ENTITIES"};
const std::vector<std::string> kTail = {"0", "ENDSEC", "0", "EOF"};

// Joins the parts between head and tail in the order given, which is also the order in which the
// shapes are expected.
std::vector<std::string> body(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out = kHead;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  out.insert(out.end(), kTail.begin(), kTail.end());
  return out;
}

TEST(DxfRead, Cases) {
  const std::vector<std::string> line1 = {"0", "LINE", "8", "0", "10", "1", "20", "2", "30", "3",
                                          "11", "4", "21", "5", "31", "6"};
  // Placed after line1 in a case, it must end at (0, 0, 0); an end of (4, 5, 6) would mean that
  // values leaked from the entity before.
  const std::vector<std::string> line2 = {"0", "LINE", "10", "7", "20", "8"};  // no end point
  const std::vector<std::string> point1 = {"0", "POINT", "10", "1"};            // lines 5 to 8
  const std::vector<std::vector<double>> keptPoint = {{0, 1, 0, 0}};
  // Two vertices, (0, 0, 0) and (1, 0, 2), with the flags left open, so the cases differ only in
  // how the same points are classed.
  auto polyline = [](const char *flags) {
    return std::vector<std::string>{"0", "POLYLINE", "70", flags, "0", "VERTEX", "10", "0", "20", "0",
                                    "0", "VERTEX", "10", "1", "20", "0", "30", "2", "0", "SEQEND"};
  };
  struct Case {
    const char *name;
    std::string text;
    // Kind 0 is a point, 1 a path and 2 a slab outline. A LINE from (1, 2, 3) to (4, 5, 6) is thus
    // written {1, 1, 2, 3, 4, 5, 6}.
    std::vector<std::vector<double>> shapes;  // kind, then x y z per point
    // The English text of the notes, empty when the reader has nothing to report. For a damaged
    // file it holds the line of the bad value: after the head (1 to 4) and point1 (5 to 8), a
    // POINT takes 9 and 10, its next group code 11 and the value 12.
    std::string notes;
  } cases[] = {
      {"LF line ends", dxf(body({line1})), {{1, 1, 2, 3, 4, 5, 6}}, ""},
      {"CR LF line ends", dxf(body({line1}), "\r\n"), {{1, 1, 2, 3, 4, 5, 6}}, ""},
      {"a short line is read whole", dxf(body({{"0", "POINT", "10", "5", "20", "6"}})), {{0, 5, 6, 0}}, ""},
      {"values reset at each entity", dxf(body({line1, line2})), {{1, 1, 2, 3, 4, 5, 6}, {1, 7, 8, 0, 0, 0, 0}},
       ""},
      {"group codes padded with blanks", dxf(body({{"  0", "POINT", " 10", "1.5", " 20", "-2e1"}})),
       {{0, 1.5, -20, 0}}, ""},
      {"a polyline with flag 1 is a slab outline", dxf(body({polyline("1")})), {{2, 0, 0, 0, 1, 0, 2}}, ""},
      {"a polyline without flag is a path",
       dxf(body({{"0", "POLYLINE"}, {"0", "VERTEX", "10", "3"}, {"0", "SEQEND"}})), {{1, 3, 0, 0}}, ""},
      {"an open 3-D polyline (flag 8) is a path", dxf(body({polyline("8")})), {{1, 0, 0, 0, 1, 0, 2}}, ""},
      {"a closed 3-D polyline (flag 9) is a path back to its start", dxf(body({polyline("9")})),
       {{1, 0, 0, 0, 1, 0, 2, 0, 0, 0}}, ""},
      {"a closed polyline with other bits (flag 129) is a slab", dxf(body({polyline("129")})),
       {{2, 0, 0, 0, 1, 0, 2}}, ""},
      {"a polyface mesh is left out with its vertices", dxf(body({polyline("64"), point1})), keptPoint,
       "1 entity left out: POLYFACE"},
      {"a polygon mesh is left out", dxf(body({polyline("16")})), {},
       "1 entity left out: POLYMESH"},
      {"a closed LWPOLYLINE is a slab at its elevation",
       dxf(body({{"0", "LWPOLYLINE", "90", "3", "70", "1", "38", "2.5", "10", "0", "20", "0", "10", "4", "20",
                  "0", "42", "0", "10", "4", "20", "3"}})),
       {{2, 0, 0, 2.5, 4, 0, 2.5, 4, 3, 2.5}}, ""},
      {"an open LWPOLYLINE is a path", dxf(body({{"0", "LWPOLYLINE", "10", "1", "20", "2", "10", "3", "20", "4"}})),
       {{1, 1, 2, 0, 3, 4, 0}}, ""},
      {"a second entity section is read too",
       dxf({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "1", "0", "ENDSEC", "0", "SECTION",
            "2", "BLOCKS", "0", "POINT", "10", "9", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
            "0", "POINT", "10", "2", "0", "ENDSEC", "0", "EOF"}),
       {{0, 1, 0, 0}, {0, 2, 0, 0}}, ""},
      {"no entity section imports nothing", dxf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "EOF"}), {},
       ""},
      {"other entities are counted by kind",
       dxf(body({{"0", "CIRCLE", "10", "1", "40", "2"}, {"0", "HATCH"}, {"0", "CIRCLE"}, point1})), keptPoint,
       "3 entities of 2 kinds left out: CIRCLE, HATCH"},
      {"a line of 2048 bytes is read", dxf(body({{"0", "POINT", "999", std::string(2048, 'c')}})),
       {{0, 0, 0, 0}}, ""},
      {"a line over 2048 bytes stops the reading there",
       dxf(body({point1, {"0", "POINT", "999", std::string(2049, 'c')}})), keptPoint,
       "the file is damaged at line 12; what comes before it was imported"},
      {"a decimal comma stops the reading there", dxf(body({point1, {"0", "POINT", "10", "1,5"}})), keptPoint,
       "the file is damaged at line 12; what comes before it was imported"},
      {"a group code that is not a number stops the reading there", dxf(body({point1, {"0", "POINT", "x", "1"}})),
       keptPoint, "the file is damaged at line 11; what comes before it was imported"},
      {"a flag that is not a number stops the reading there", dxf(body({point1, {"0", "POLYLINE", "70", "y"}})),
       keptPoint, "the file is damaged at line 12; what comes before it was imported"},
      {"a file cut short before EOF keeps what it holds", dxf({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "1"}),
       keptPoint, "the file ends at line 9 before its end mark; what comes before it was imported"},
      {"a file cut inside a pair", dxf({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "1", "20"}), keptPoint,
       "the file ends at line 10 before its end mark; what comes before it was imported"},
      {"an empty file", "", {}, "the file ends at line 1 before its end mark; what comes before it was imported"},
      {"a code line without its value after EOF", dxf(body({{"0", "POINT"}})) + "10\n", {{0, 0, 0, 0}}, ""},
      {"a coordinate of 1e9 is taken", dxf(body({{"0", "POINT", "10", "-1e9"}})), {{0, -1e9, 0, 0}}, ""},
      {"coordinates beyond 1e9 leave their entity out",
       dxf(body({{"0", "POINT", "10", "1e300"}, point1, {"0", "LINE", "21", "-1e999"}, {"0", "POINT", "30", "nan"}})),
       keptPoint, "3 shapes with a coordinate beyond 1e9 m left out, first at line 8"},
      {"a vertex beyond 1e9 leaves its polyline out",
       dxf(body({{"0", "POLYLINE", "70", "1"}, {"0", "VERTEX", "10", "0"}, {"0", "VERTEX", "20", "2e9"},
                 {"0", "VERTEX", "10", "3e9"}, {"0", "SEQEND"}, point1})),
       keptPoint, "1 shape with a coordinate beyond 1e9 m left out, at line 16"},
      {"a value too small for a double is 0", dxf(body({{"0", "POINT", "10", "1e-999"}})), {{0, 0, 0, 0}}, ""},
  };
  for (const Case &c : cases) {
    std::vector<ImportedShape> shapes;
    ImportNotes notes;
    // True even for damaged, cut or empty input: a partial reading is told through the notes, not
    // through the result.
    EXPECT_TRUE(vlReadDxfBytes(c.text.data(), c.text.size(), &shapes, &notes)) << c.name;
    EXPECT_EQ(kvNotesInEnglish(notes), c.notes) << c.name;
    // An assertion that ends the test, since the loop below indexes the expected shapes by the
    // number of shapes read.
    ASSERT_EQ(shapes.size(), c.shapes.size()) << c.name;
    for (size_t i = 0; i < shapes.size(); i++) {
      // Flattened to one row of numbers, so a wrong kind, a wrong coordinate and a wrong number of
      // points all show in a single comparison.
      std::vector<double> got = {static_cast<double>(shapes[i].kind)};
      for (const Vector &p : shapes[i].points) got.insert(got.end(), {p.x, p.y, p.z});
      EXPECT_EQ(got, c.shapes[i]) << c.name << " shape " << i;
    }
  }
  // Binary DXF is not read.
  const std::string binary = std::string("AutoCAD Binary DXF\r\n\x1a", 21) + std::string(1, '\0') + "rest";
  std::vector<ImportedShape> shapes;
  // False, unlike the damaged text files above, because nothing of a binary file is taken; the
  // null argument also shows that notes may be left out.
  EXPECT_FALSE(vlReadDxfBytes(binary.data(), binary.size(), &shapes, nullptr));
}

// Arcs are made of chords within 1 mm of them; the chords of a file's arcs
// are bounded, so that a file of thousands of huge arcs (half circles 10 km
// across) cannot take all the memory.
TEST(DxfRead, ArcChordsAreWithinAMillimetreAndBounded) {
  // A bulge is the tangent of a quarter of the arc's angle, so 1 gives a half circle; over a chord
  // of 10000 its radius is 5000.
  std::vector<std::string> arcs;
  for (int i = 0; i < 2000; i++)
    arcs.insert(arcs.end(), {"0", "LWPOLYLINE", "10", "0", "20", "0", "42", "1", "10", "10000", "20", "0"});
  const std::string text = dxf(body({arcs}));
  std::vector<ImportedShape> shapes;
  ASSERT_TRUE(vlReadDxfBytes(text.data(), text.size(), &shapes, nullptr));
  ASSERT_EQ(shapes.size(), 2000u);
  size_t total = 0;
  for (const ImportedShape &s : shapes) total += s.points.size();
  // At 1 mm the chords could be about sqrt(8 * 5000 * 0.001) = 6.3 m long, some 2480 for a half
  // circle and nearly five million for the file. The limit allows 550 points per arc on average,
  // so the bound has to take effect.
  EXPECT_LT(total, 1100000u);
  // The first half circle: every point on it (centre (5000, 0), the half
  // below the chord, as the bulge turns counter-clockwise from (0, 0)).
  const std::vector<Vector> &first = shapes.front().points;
  // The first arc must still be finely divided: the bound on the whole file may not flatten it to
  // a few chords.
  ASSERT_GT(first.size(), 1000u);
  // The largest distance between a chord and its arc, over all chords of the first half circle.
  double sagitta = 0;
  for (size_t i = 0; i < first.size(); i++) {
    // Checks the points themselves: they lie on the circle, and only the straight pieces between
    // them depart from it. The tolerance allows for rounding at this radius.
    EXPECT_NEAR(std::hypot(first[i].x - 5000, first[i].y), 5000, 1e-6);
    EXPECT_LE(first[i].y, 1e-9);
    if (i > 0) {
      const double chord = std::hypot(first[i].x - first[i - 1].x, first[i].y - first[i - 1].y);
      // The distance from the middle of a chord to the arc is r - sqrt(r * r - c * c / 4). With
      // 1000 equal chords each would be 15.7 m long and this about 0.006 m, inside the limit of
      // 0.01 below.
      sagitta = std::max(sagitta, 5000 - std::sqrt(5000.0 * 5000 - chord * chord / 4));
    }
  }
  // Zero would mean that the points do not advance along the arc at all.
  EXPECT_GT(sagitta, 0);
  EXPECT_LT(sagitta, 0.01) << "a radius of 5 km is past the millimetre but stays close";
  // A room-sized arc: within 1 mm.
  const std::string small = dxf(body({{"0", "LWPOLYLINE", "10", "0", "20", "0", "42", "-1", "10", "2", "20", "0"}}));
  // Emptied first, so that the count of 1 and shapes[0] below concern this file alone.
  shapes.clear();
  ASSERT_TRUE(vlReadDxfBytes(small.data(), small.size(), &shapes, nullptr));
  ASSERT_EQ(shapes.size(), 1u);
  const std::vector<Vector> &round = shapes[0].points;
  ASSERT_GT(round.size(), 3u);
  // Chord 2 and bulge -1 give a half circle of radius 1 around (1, 0). To stay within 1 mm a chord
  // may be at most about 0.089 long, so at least 36 of them are needed.
  for (size_t i = 1; i < round.size(); i++) {
    EXPECT_NEAR(std::hypot(round[i].x - 1, round[i].y), 1, 1e-12);
    EXPECT_GE(round[i].y, -1e-12) << "a negative bulge turns clockwise, above the chord";
    const double chord = std::hypot(round[i].x - round[i - 1].x, round[i].y - round[i - 1].y);
    EXPECT_LE(1 - std::sqrt(1 - chord * chord / 4), 0.001);
  }
}

using DxfExchange = ExchangeTest;

// Imported points are first turned about the file's origin by the rubber angle, then moved by the
// current user's origin. Two points are needed, because one at (0, 0) shows the move but not the
// turn.
TEST_F(DxfExchange, ImportPlacesByOriginAndAngle) {
  vlVelor->currentUser->origin = Vector{10, 20, 0, 1};
  vlDefaultOriginRubberAngle = kwPi / 2;
  const std::string path = file("points.dxf");
  write(path, dxf(body({{"0", "POINT", "10", "0", "20", "0"}, {"0", "POINT", "10", "1", "20", "2", "30", "3"}})));
  ASSERT_EQ(vlImportDxf(wide(path).c_str()), 1);
  // The angle is a global setting and not part of the document, so it is set back as soon as the
  // import has used it.
  vlDefaultOriginRubberAngle = 0;
  const List *signs = vlVelor->currentFloor->signs;
  ASSERT_EQ(signs->count, 2u);
  // The signs stand in the order of the file, so the first is the point at (0, 0), which the turn
  // leaves in place and the move brings to (10, 20).
  const Vector a = static_cast<Sign *>(signs->first->item)->position;
  const Vector b = static_cast<Sign *>(signs->last->item)->position;
  EXPECT_NEAR(a.x, 10, 1e-12);
  EXPECT_NEAR(a.y, 20, 1e-12);
  // (1, 2) turned a quarter turn is (-2, 1).
  EXPECT_NEAR(b.x, 8, 1e-12);
  // The turned point (-2, 1) moved by (10, 20) gives (8, 21); turning after the move would give
  // another place.
  EXPECT_NEAR(b.y, 21, 1e-12);
  // The turn is about the vertical axis, so the height of 3 passes through unchanged.
  EXPECT_NEAR(b.z, 3, 1e-12);
}

// Covers the older entity kinds: a point becomes a sign, a line and an open polyline become paths,
// and a closed polyline becomes a slab.
TEST_F(DxfExchange, ImportOfAFileWrittenByEzdxf) {
  const std::string path = file("site.dxf");
  python(
      "import ezdxf\n"
      "doc = ezdxf.new('R12')\n"
      "m = doc.modelspace()\n"
      "m.add_point((1, 2, 0))\n"
      "m.add_line((0, 0, 0), (5, 0, 0))\n"
      "m.add_polyline2d([(0, 0), (0, 4), (3, 4), (3, 0), (0, 0)], close=True)\n"  // clockwise
      "m.add_polyline2d([(0, 0), (1, 1), (2, 0)])\n"
      "doc.saveas('" + path + "')\n");
  ASSERT_EQ(vlImportDxf(wide(path).c_str()), 1);
  const Floor *floor = vlVelor->currentFloor;
  EXPECT_EQ(floor->signs->count, 1u);
  ASSERT_EQ(floor->paths->count, 2u);
  ASSERT_EQ(floor->slabs->count, 1u);
  // The paths keep the order of the file: the line with its two ends comes first, then the open
  // polyline with three vertices.
  EXPECT_EQ(static_cast<Path *>(floor->paths->first->item)->polyline->coordinates->count, 2u);
  EXPECT_EQ(static_cast<Path *>(floor->paths->last->item)->polyline->coordinates->count, 3u);
  const Slab *slab = static_cast<Slab *>(floor->slabs->first->item);
  ASSERT_EQ(slab->region->polylines->count, 1u);
  const Polyline *outline = static_cast<Polyline *>(slab->region->polylines->first->item);
  EXPECT_EQ(outline->coordinates->count, 4u) << "the repeated closing point is dropped";
  EXPECT_EQ(outline->open, 0);
  // In the order given, the 3 by 4 outline has a signed area of -12, so a result of +12 shows that
  // its direction was reversed.
  EXPECT_NEAR(vlSlabArea(slab), 12, 1e-9) << "the clockwise outline is turned counter-clockwise";
}

TEST_F(DxfExchange, DamagedFileKeepsWhatCameBeforeAndSaysWhere) {
  const std::string damaged = file("cut.dxf");
  write(damaged, dxf(body({{"0", "POINT", "10", "1"}, {"0", "LINE", "10", "oops"}})));
  // A damaged file still counts as imported; the status shown to the user is what tells that part
  // of it is missing.
  ASSERT_EQ(vlImportDxf(wide(damaged).c_str()), 1);
  EXPECT_EQ(vlVelor->currentFloor->signs->count, 1u);
  // The line whose value cannot be read is dropped whole instead of coming in with its end at
  // zero.
  EXPECT_EQ(vlVelor->currentFloor->paths->count, 0u);
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
  EXPECT_EQ(lastDetail(), "cut.dxf: the file is damaged at line 12; what comes before it was imported");
  // Unreadable files change nothing: a missing one, a binary DXF.
  bridge().reset();
  const std::string binary = file("binary.dxf");
  // The length of 22 keeps the final zero byte, at which a plain C string would end. The text
  // after it is a separate literal, because a 0 written directly behind \0 would be read as part
  // of the same octal escape.
  write(binary, std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "0\nPOINT\n");
  const ElementCounts before = kvCountElements();
  EXPECT_EQ(vlImportDxf(wide(file("missing.dxf")).c_str()), 0);
  EXPECT_EQ(vlImportDxf(wide(binary).c_str()), 0);
  // The detail belongs to the later of the two failed imports, the binary file.
  EXPECT_EQ(lastDetail(), "binary.dxf: a binary DXF file, which is not read: save the drawing as DXF text");
  EXPECT_TRUE(kvCountElements() == before);
  // One status for each failed import, both with the same text number, unlike the partial import
  // above.
  EXPECT_EQ(bridge().statusTexts(), (std::vector<int>{17, 17}));
}

// A file as other programs write it (ezdxf, R2000): lightweight polylines,
// 3-D polylines, a polyface mesh, entities the reader does not take, and a
// point far beyond what the model holds. Each comes in right or is said.
TEST_F(DxfExchange, ImportOfAnR2000FileWrittenByEzdxf) {
  const std::string path = file("plan.dxf");
  python(
      "import ezdxf\n"
      "doc = ezdxf.new('R2000')\n"
      "m = doc.modelspace()\n"
      "m.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True)\n"
      "m.add_lwpolyline([(0, 0), (5, 5), (9, 1)], dxfattribs={'elevation': 3})\n"
      "m.add_polyline3d([(0, 0, 0), (1, 0, 2), (1, 1, 4)])\n"
      "face = m.add_polyface()\n"
      "face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)])\n"
      "hatch = m.add_hatch()\n"
      "hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)])\n"
      "for i in range(3):\n"
      "    m.add_spline([(0, 0), (1, i + 1), (2, 0), (3, 1)])\n"
      "block = doc.blocks.new('B')\n"
      "block.add_point((0, 0))\n"
      "m.add_blockref('B', (2, 2))\n"
      "m.add_point((1e300, 0, 0))\n"
      "m.add_point((4, 5, 6))\n"
      "doc.saveas('" + path + "')\n");
  ASSERT_EQ(vlImportDxf(wide(path).c_str()), 1);
  const Floor *floor = vlVelor->currentFloor;
  // Two points are added to the drawing itself and one inside a block. The one at x = 1e300 is
  // dropped and the block's point is not brought in through its reference, so the sign that
  // remains is (4, 5, 6).
  ASSERT_EQ(floor->signs->count, 1u) << "the far point is left out";
  const Vector p = static_cast<Sign *>(floor->signs->first->item)->position;
  EXPECT_EQ(std::vector<double>({p.x, p.y, p.z}), std::vector<double>({4, 5, 6}));
  ASSERT_EQ(floor->paths->count, 2u);
  const Polyline *open = static_cast<Path *>(floor->paths->first->item)->polyline;
  ASSERT_EQ(open->coordinates->count, 3u);
  // A light polyline has one elevation for all its vertices, and it must end up as the z of each
  // coordinate.
  EXPECT_EQ(static_cast<Coordinate *>(open->coordinates->first->item)->position.z, 3) << "the elevation";
  const Polyline *spatial = static_cast<Path *>(floor->paths->last->item)->polyline;
  ASSERT_EQ(spatial->coordinates->count, 3u) << "the 3-D polyline is a path of its vertices";
  EXPECT_EQ(static_cast<Coordinate *>(spatial->coordinates->last->item)->position.z, 4);
  ASSERT_EQ(floor->slabs->count, 1u) << "only the closed polyline is a slab";
  // The square of 10 by 10 encloses 100 m2; its volume below is that area times the slab
  // thickness, which shows that a solid was built as well.
  EXPECT_NEAR(vlSlabArea(kvFloorSlabs()[0]), 100, 1e-9);
  const std::vector<double> volumes = kvSlabSolidVolumes();
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_NEAR(volumes[0], 100 * kvSlabThickness(), 1e-6);
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
  const std::string detail = lastDetail();
  // Cut before the line number, which depends on how ezdxf lays out the file. The six entities are
  // one hatch, one block reference, one polyface and three splines, listed by kind in alphabetical
  // order.
  EXPECT_EQ(detail.substr(0, detail.find(" at line ")),
            "plan.dxf: 6 entities of 4 kinds left out: HATCH, INSERT, POLYFACE, SPLINE; "
            "1 shape with a coordinate beyond 1e9 m left out,")
      << detail;
}

// What this program writes (3DFACEs) brings nothing in, and says so.
TEST_F(DxfExchange, ImportOfOurOwnExportSaysWhyNothingCameIn) {
  // A box has six sides and the export writes two faces for each, hence the 12 entities counted in
  // the detail below.
  mmAppendItem(vlVelor->solids, kwNewBox(1, 1, 1, 0));
  const std::string path = file("ours.dxf");
  ASSERT_EQ(vlExportDxf(wide(path).c_str()), 1);
  const ElementCounts before = kvCountElements();
  // The import answers 1 although nothing comes in: the file was read, and the status says that it
  // held nothing usable.
  ASSERT_EQ(vlImportDxf(wide(path).c_str()), 1);
  EXPECT_TRUE(kvCountElements() == before);
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportNothing});
  EXPECT_EQ(lastDetail(),
            "ours.dxf: no points, lines or polylines in this file; 12 entities of 1 kind left out: 3DFACE");
}

// Closed polylines that enclose no area (points in line, corners that only
// repeat each other) make no slab: each is left out and counted, beside the
// outlines that come in; a bow-tie whose loops cancel is said to cross. A
// file of nothing else says so.
TEST_F(DxfExchange, OutlinesOfNoAreaAreLeftOutAndCounted) {
  // One file mixes good and unusable outlines, the other holds unusable ones alone, because the
  // two end in different statuses: partial and nothing.
  const std::string mixed = file("mixed.dxf"), flat = file("flat.dxf");
  python(
      "import ezdxf\n"
      "doc = ezdxf.new('R2000')\n"
      "m = doc.modelspace()\n"
      "m.add_lwpolyline([(0, 0), (4, 0), (4, 3), (0, 3)], close=True)\n"              // 12 m2
      "m.add_lwpolyline([(0, 0), (1, 0), (3, 0)], close=True)\n"                       // in line
      "m.add_lwpolyline([(0, 0), (2, 2), (2, 0), (0, 2)], close=True)\n"               // bow-tie, loops cancel
      "m.add_lwpolyline([(5, 5), (5, 5), (6, 6), (5, 5)], close=True)\n"               // two distinct corners
      "m.add_polyline2d([(0, 10), (1, 11), (2, 12)], close=True)\n"                    // in line, older kind
      "m.add_lwpolyline([(0, 20), (4, 20), (4, 21), (0, 23), (2, 21)], close=True)\n"  // 5 m2
      "doc.saveas('" + mixed + "')\n"
      "doc = ezdxf.new('R2000')\n"
      "m = doc.modelspace()\n"
      "m.add_lwpolyline([(0, 0), (1, 1), (2, 2), (3, 3)], close=True)\n"
      "m.add_lwpolyline([(0, 0), (1, 0), (0, 0), (1, 0)], close=True)\n"
      "doc.saveas('" + flat + "')\n");
  ASSERT_EQ(vlImportDxf(wide(mixed).c_str()), 1);
  const std::vector<Slab *> slabs = kvFloorSlabs();
  ASSERT_EQ(slabs.size(), 2u);
  EXPECT_NEAR(vlSlabArea(slabs[0]), 12, 1e-9);
  // With y measured from 20, the corners (0, 0), (4, 0), (4, 1), (0, 3), (2, 1) give cross
  // products of 4, 12 and -6; half their sum of 10 is 5. The inward corner at (2, 1) must not make
  // the outline count as crossing itself.
  EXPECT_NEAR(vlSlabArea(slabs[1]), 5, 1e-9);
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
  // Six outlines go in: two become slabs, three have no area, and the bow-tie makes the sixth. The
  // signed area of the bow-tie is also 0, yet it is counted under crossing and not under no area.
  EXPECT_EQ(lastDetail(),
            "mixed.dxf: 3 outlines of no area left out; outlines that cross or touch themselves left out: 1");

  bridge().reset();
  const ElementCounts before = kvCountElements();
  ASSERT_EQ(vlImportDxf(wide(flat).c_str()), 1);
  // The counts of elements are equal before and after, so no empty slab or other leftover remains
  // from the outlines that were refused.
  EXPECT_TRUE(kvCountElements() == before);
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportNothing});
  EXPECT_EQ(lastDetail(), "flat.dxf: 2 outlines of no area left out");
}

// Outlines that would make a slab with no solid: a spike out and back is
// dropped and the slab comes in whole; sides that cross (a bow-tie enclosing
// 8 m2, arcs crossing near a corner) and, for a smoothed slab prototype, a
// narrow slit whose smoothed arcs cross are left out and said. Every slab
// that comes in has its solid.
TEST_F(DxfExchange, OutlinesThatWouldMakeNoSolidAreMendedOrLeftOutAndSaid) {
  const std::string path = file("outlines.dxf");
  python(
      "import ezdxf\n"
      "doc = ezdxf.new('R2000')\n"
      "m = doc.modelspace()\n"
      "m.add_lwpolyline([(0, 0), (4, 0), (4, 4), (2, 4), (2, 6), (2, 4), (0, 4)], close=True)\n"  // spike
      "m.add_lwpolyline([(10, 0), (14, 4), (14, 0), (10, 4)], close=True)\n"  // bow-tie
      "m.add_lwpolyline([(20, 0, -0.5), (24, 0, 0), (20, 0.5, 0)], format='xyb', close=True)\n"  // arcs
      "m.add_lwpolyline([(30, 0), (40, 0), (40, 10), (35.2, 10), (35.2, 1), (34.8, 1), (34.8, 10), (30, 10)],"
      " close=True)\n"  // slit
      "doc.saveas('" + path + "')\n");
  struct Case {
    // The smoothing of the slab prototype, which the imported slabs take over. With 8 the narrow
    // slit is refused as well, so one slab fewer comes in than with 1.
    int smoothing;
    size_t slabs;
    // With smoothing 1 the first slab is 4 by 4 = 16 once its spike is gone, and the slit one is
    // 10 * 10 - 0.4 * 9 = 96.4. The list is empty for smoothing 8, where no areas are given to
    // compare.
    std::vector<double> areas;  // of the slabs that come in, from the points given (smoothing 1)
    const char *detail;
  } cases[] = {
      {1, 2, {16, 96.4}, "outlines.dxf: outlines that cross or touch themselves left out: 2"},
      {8, 1, {}, "outlines.dxf: outlines that cross or touch themselves left out: 2; "
                 "outlines whose smoothed arcs cross left out: 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.smoothing);
    // Empties the model between the cases, so the slab count below is that of one import.
    ASSERT_EQ(vlInitDocument(), 1);
    // Set after the reset, so that nothing the reset does to the prototypes can undo it.
    vlVelor->prototypes.slab->smoothing = c.smoothing;
    // Clears the recorded statuses last, so the list compared below holds what this import reports
    // and nothing earlier.
    bridge().reset();
    ASSERT_EQ(vlImportDxf(wide(path).c_str()), 1);
    ASSERT_EQ(kvFloorSlabs().size(), c.slabs);
    kvExpectSlabsWithTheirSolids(c.areas);
    ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
    EXPECT_EQ(lastDetail(), c.detail);
  }
}

// Solids for the exports: a red box and a grey one, well away from the origin.
void addExportSolids() {
  Solid *red = kwNewBox(2, 1, 3, 0);
  // The box is 2 wide, so it reaches from x = 1000.25 to 1002.25. Numbers with a fraction are
  // needed for the decimal sign to matter in the exported text.
  kwTranslateSolid(red, 1000.25, -2.5, 0.125);
  red->colour[0] = 1, red->colour[1] = 0, red->colour[2] = 0;  // palette 0xFF0000
  Solid *grey = kwNewBox(1, 1, 1, 0);
  // Divided by 255 because a solid's colour runs from 0 to 1; the export test looks up the same
  // 0x80 in the palette. This box stays at the origin and sets the smallest x.
  grey->colour[0] = grey->colour[1] = grey->colour[2] = 0x80 / 255.0;
  mmAppendItem(vlVelor->solids, red);
  mmAppendItem(vlVelor->solids, grey);
}

TEST_F(DxfExchange, ExportReadByEzdxfUnderAFrenchLocale) {
  addExportSolids();
  const std::string path = file("model.dxf");
  // Created before the export, so that numbers are written while the French locale, with its
  // decimal comma, is in force.
  FrenchLocale french;
  if (!french.active()) GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
  ASSERT_EQ(vlExportDxf(wide(path).c_str()), 1);
  const std::string text = read(path);
  // The lines of the file end with a line feed alone.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Seven decimals and a point: a comma here would mean that the locale reached the number
  // formatting.
  EXPECT_NE(text.find("1000.2500000\n"), std::string::npos);
  const std::string out = python(
      "import ezdxf\n"
      "doc = ezdxf.readfile('" + path + "')\n"
      "faces = doc.modelspace().query('3DFACE')\n"
      "print(len(faces))\n"
      "print(sorted(set((f.dxf.color, f.dxf.layer) for f in faces)))\n"
      "xs = [v[0] for f in faces for v in f.wcs_vertices()]\n"
      "print('%.4f %.4f' % (min(xs), max(xs)))\n");
  // The export writes AutoCAD colour numbers, so the expected ones are found the same way: from
  // red, green and blue to a palette index, and from there through vlAcadPalette.
  const int red = vlAcadPalette[vlPaletteIndex(0xFF, 0, 0)];
  const int grey = vlAcadPalette[vlPaletteIndex(0x80, 0x80, 0x80)];
  // Python prints its set sorted, so the smaller colour number must come first whichever of the
  // two boxes it belongs to.
  const std::string colours = "[(" + std::to_string(std::min(red, grey)) + ", '1'), (" +
                              std::to_string(std::max(red, grey)) + ", '1')]";
  // Two boxes of 12 faces make 24; x runs from 0, the grey box, to 1002.25, the far side of the
  // red one.
  EXPECT_EQ(out, "24\n" + colours + "\n0.0000 1002.2500\n");
}

TEST_F(DxfExchange, EmptyDocumentAndUnwritableFile) {
  const std::string path = file("empty.dxf");
  // An empty document is not a failure: the export writes a complete file whose entity section is
  // empty, compared below byte for byte.
  ASSERT_EQ(vlExportDxf(wide(path).c_str()), 1);
  EXPECT_EQ(read(path),
            "999\nKettam export\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  // The folder does not exist, so the file cannot be opened for writing and the export answers 0.
  EXPECT_EQ(vlExportDxf(wide(file("no/such/folder.dxf")).c_str()), 0);
  // The list was not cleared between the two exports, so a single entry also shows that the
  // successful one reported no status.
  EXPECT_EQ(bridge().statusTexts(), std::vector<int>{26});
}

}  // namespace

namespace {

// Long imports and exports move the gauge and give it back at the end.
TEST_F(DxfExchange, LongWorkMovesTheGauge) {
  // Enough solids to make the export report its progress several times; the same number of faces
  // in one box would be over too soon.
  for (int i = 0; i < 1000; i++) mmAppendItem(vlVelor->solids, kwNewBox(1, 1, 1, 0));
  std::string text;
  vlFormatDxf(&text);
  // More than two reports mean that the gauge moved during the work, beyond a start and an end.
  ASSERT_GT(bridge().progress.size(), 2u);
  EXPECT_EQ(bridge().progress.back(), 0);
  bridge().reset();
  // The text is put together from separate pieces, which fits because dxf ends each of them with a
  // line feed.
  std::string points = dxf(kHead);
  for (int i = 0; i < 2000; i++) points += "0\nPOINT\n10\n" + std::to_string(i) + "\n";
  points += dxf(kTail);
  const std::string path = file("many.dxf");
  write(path, points);
  ASSERT_EQ(vlImportDxf(wide(path).c_str()), 1);
  EXPECT_EQ(vlVelor->currentFloor->signs->count, 2000u);
  ASSERT_GT(bridge().progress.size(), 2u);
  EXPECT_EQ(bridge().progress.back(), 0);
}

// Entities left out are counted in the singular and the plural as the
// counts ask, in every language: files written by ezdxf with one circle,
// four circles, and four circles and two texts beside a point that comes in.
TEST_F(DxfExchange, LeftOutEntitiesAreCountedInTheRightNumber) {
  // The names match the number of entities left out: one circle, four circles, and four circles
  // with two texts. The point in each file comes in, so the import is partial and not empty.
  python("import ezdxf\n"
         "for name, circles, texts in (('one', 1, 0), ('four', 4, 0), ('six', 4, 2)):\n"
         "    doc = ezdxf.new('R12')\n"
         "    m = doc.modelspace()\n"
         "    m.add_point((1, 2, 0))\n"
         "    for i in range(circles): m.add_circle((i, 0), 1)\n"
         "    for i in range(texts): m.add_text('t')\n"
         "    doc.saveas('" + file("") + "' + name + '.dxf')\n");
  struct Case {
    // The setting that chooses the language of the detail: as the expected texts show, 1 is
    // Arabic, 2 English, 3 French and 4 Spanish.
    int language;
    const char *file;
    std::string detail;
  } cases[] = {
      {2, "one", "one.dxf: 1 entity left out: CIRCLE"},
      {2, "four", "four.dxf: 4 entities of 1 kind left out: CIRCLE"},
      {2, "six", "six.dxf: 6 entities of 2 kinds left out: CIRCLE, TEXT"},
      {3, "one", "one.dxf: 1 entité ignorée : CIRCLE"},
      {3, "four", "four.dxf: 4 entités de 1 type ignorées : CIRCLE"},
      {4, "one", "one.dxf: 1 entidad omitida: CIRCLE"},
      {4, "four", "four.dxf: 4 entidades de 1 tipo omitidas: CIRCLE"},
      {1, "one", "one.dxf: أُهمل 1 كيان: CIRCLE"},
      {1, "four", "four.dxf: أُهملت كيانات عددها 4 من 1 نوع: CIRCLE"},
      {1, "six", "six.dxf: أُهملت كيانات عددها 6 من أنواع عددها 2: CIRCLE, TEXT"},
  };
  // The document is not emptied between the cases, so signs pile up; the checks therefore look at
  // the status and its detail, not at counts of elements.
  for (const Case &c : cases) {
    vlDefaultLanguage = c.language;
    // Without this the statuses of earlier cases would still be in the list, and the comparison
    // with a single entry would fail.
    bridge().reset();
    ASSERT_EQ(vlImportDxf(wide(file(std::string(c.file) + ".dxf")).c_str()), 1);
    ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial}) << c.file;
    EXPECT_EQ(lastDetail(), c.detail) << c.language << " " << c.file;
  }
}

}  // namespace

// Curved sides, entity axes, drawing units and closed 3-D polylines, in files
// written by ezdxf. ezdxf also gives the reference: the entity's outline in
// drawing coordinates (its own flattening of the arcs), turned into metres,
// as its area and its extent.
TEST_F(DxfExchange, ArcsAxesUnitsAndClosedPolylinesOfFilesWrittenByEzdxf) {
  struct Case {
    const char *name;
    const char *version;
    int units;          // $INSUNITS, -1 for none
    // Reaches Python through std::to_string, which keeps six decimals: 0.0254 and 0.001 arrive
    // whole, but a smaller factor could be cut.
    double metres;      // per drawing unit
    // For example, the polyline with round ends is a rectangle of 4 by 2 with a half circle of
    // radius 1 at each end, about 11.14 m2. The round room in inches is a circle 2.54 m across,
    // about 5.07 m2.
    std::string entity; // Python adding one entity to the model space `m`
    // Selects which list of the floor is examined below. Flat closed polylines become slabs, while
    // the closed 3-D one becomes a path, since its points do not share one height.
    int kind;           // what it imports as (ImportedShape::Kind)
    const char *status; // detail of the status, "" for none
  } cases[] = {
      {"light polyline with round ends", "R2000", -1, 1,
       "m.add_lwpolyline([(0, 0, 0, 0, 0), (4, 0, 0, 0, 1), (4, 2, 0, 0, 0), (0, 2, 0, 0, 1)], close=True)",
       ImportedShape::Slab, ""},
      {"2-D polyline with round ends", "R12", -1, 1,
       "m.add_polyline2d([(0, 0, 0), (4, 0, 1), (4, 2, 0), (0, 2, 1)], format='xyb', close=True)",
       ImportedShape::Slab, ""},
      {"bulges bending inwards and on the closing side", "R2000", -1, 1,
       "m.add_lwpolyline([(0, 0, 0, 0, 0), (6, 0, 0, 0, -0.4), (6, 3, 0, 0, 0), (0, 3, 0, 0, 0.25)], close=True)",
       ImportedShape::Slab, ""},
      {"open polyline with an arc", "R2000", -1, 1,
       "m.add_lwpolyline([(0, 0, 0, 0, 0.7), (5, 0, 0, 0, 0), (5, 5, 0, 0, 0)])", ImportedShape::Path, ""},
      {"extrusion downwards mirrors x", "R2000", -1, 1,
       "m.add_lwpolyline([(1, 0), (3, 0), (3, 1), (1, 1)], close=True, dxfattribs={'extrusion': (0, 0, -1)})",
       ImportedShape::Slab, ""},
      {"2-D polyline with extrusion downwards and an elevation", "R12", -1, 1,
       "m.add_polyline2d([(1, 0), (3, 0), (3, 1), (1, 1)], close=True, "
       "dxfattribs={'extrusion': (0, 0, -1), 'elevation': (0, 0, 2)})",
       ImportedShape::Slab, ""},
      {"slanted extrusion", "R2000", -1, 1,
       "m.add_lwpolyline([(1, 2), (4, 2), (4, 6)], dxfattribs={'extrusion': (0.3, -0.5, 0.8), 'elevation': 1.5})",
       ImportedShape::Path, ""},
      {"extrusion along x", "R12", -1, 1,
       "m.add_polyline2d([(0, 0, 0), (2, 0, 0.5), (2, 3, 0)], format='xyb', dxfattribs={'extrusion': (1, 0, 0)})",
       ImportedShape::Path, ""},
      {"room drawn in millimetres", "R2000", 4, 0.001,
       "m.add_lwpolyline([(0, 0), (4000, 0), (4000, 3000), (0, 3000)], close=True)", ImportedShape::Slab,
       "room.dxf: drawing units mm turned into metres"},
      {"round room drawn in inches", "R2000", 1, 0.0254,
       "m.add_lwpolyline([(0, 0, 0, 0, 1), (100, 0, 0, 0, 1)], close=True)", ImportedShape::Slab,
       "room.dxf: drawing units in turned into metres"},
      {"drawing in metres says nothing", "R2000", 6, 1,
       "m.add_lwpolyline([(0, 0), (4, 0), (4, 3)], close=True)", ImportedShape::Slab, ""},
      {"closed 3-D polyline keeps its closing side", "R2000", -1, 1,
       "m.add_polyline3d([(0, 0, 0), (3, 0, 1), (3, 2, 2), (0, 2, 1)], close=True)", ImportedShape::Path, ""},
  };
  // Read once from the first document; the volumes of later cases count on a new document having
  // the same thickness.
  const double thickness = kvSlabThickness();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The same name is written anew for each case, and the expected details begin with it. The
    // flattening distance is divided by the metres per unit because ezdxf measures it in drawing
    // units: 0.01 mm is 0.01 units in a drawing in millimetres.
    const std::string path = file("room.dxf");
    // The reference outline: ezdxf's own flattening within 0.01 mm, in
    // drawing coordinates, then in metres; a closed polyline's outline ends
    // where it starts.
    const std::string out = python(
        std::string("import ezdxf\nfrom ezdxf import path\n") + "doc = ezdxf.new('" + c.version + "')\n" +
        (c.units >= 0 ? "doc.header['$INSUNITS'] = " + std::to_string(c.units) + "\n" : "") +
        "m = doc.modelspace()\n" + "e = " + c.entity + "\n" + "doc.saveas('" + path + "')\n" +
        "s = " + std::to_string(c.metres) + "\n" +
        "p = [v * s for v in path.make_path(e).flattening(0.00001 / s)]\n"
        "if p[0].isclose(p[-1]) and len(p) > 1: p = p[:-1]\n"
        "a = sum(u.x * v.y - v.x * u.y for u, v in zip(p, p[1:] + p[:1])) / 2\n"
        "print(abs(a), *[f(q[k] for q in p) for k in range(3) for f in (min, max)])\n");
    // Python prints the area first, then the smallest and largest value for x, y and z in turn;
    // the reading below must follow that order.
    std::istringstream reference(out);
    double area = 0, low[3], high[3];
    reference >> area >> low[0] >> high[0] >> low[1] >> high[1] >> low[2] >> high[2];
    // Stops the case when a number is missing, as when the script failed, so that no check runs on
    // values that were not read; the raw output is shown instead.
    ASSERT_TRUE(reference) << out;
    bridge().reset();
    ASSERT_EQ(vlImportDxf(wide(path).c_str()), 1);
    // Drawings in metres or without a unit expect an empty detail; those in millimetres or inches
    // must name the unit that was converted.
    EXPECT_EQ(lastDetail(), c.status);
    const Polyline *line = nullptr;
    if (c.kind == ImportedShape::Slab) {
      ASSERT_EQ(vlVelor->currentFloor->slabs->count, 1u);
      const Slab *slab = kvFloorSlabs()[0];
      ASSERT_EQ(slab->region->polylines->count, 1u);
      line = static_cast<Polyline *>(slab->region->polylines->first->item);
      // Each chord of an arc lies within 1 mm of it: the area within the
      // thin crescents of the sides.
      EXPECT_NEAR(vlSlabArea(slab), area, 0.002 * (high[0] - low[0] + high[1] - low[1]) + 1e-9);
      const std::vector<double> volumes = kvSlabSolidVolumes();
      ASSERT_EQ(volumes.size(), 1u);
      // Compared with the slab's own area and not with ezdxf's, so the allowance for chords drops
      // out and the tolerance can be tight.
      EXPECT_NEAR(volumes[0], vlSlabArea(slab) * thickness, 1e-6);
    } else {
      ASSERT_EQ(vlVelor->currentFloor->paths->count, 1u);
      line = static_cast<Path *>(vlVelor->currentFloor->paths->first->item)->polyline;
    }
    // Starts with the bounds the wrong way round, so the first point sets both the smallest and
    // the largest value of each axis.
    double got[3][2] = {{1e300, -1e300}, {1e300, -1e300}, {1e300, -1e300}};
    for (ListNode *n = line->coordinates->first; n; n = n->next) {
      const Vector &p = static_cast<Coordinate *>(n->item)->position;
      const double v[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; k++) got[k][0] = std::min(got[k][0], v[k]), got[k][1] = std::max(got[k][1], v[k]);
    }
    for (int k = 0; k < 3; k++) {
      // The 2 mm cover the chords of the import, up to 1 mm off their arcs, and the much finer
      // flattening of the reference.
      EXPECT_NEAR(got[k][0], low[k], 0.002) << "axis " << k;
      EXPECT_NEAR(got[k][1], high[k], 0.002) << "axis " << k;
    }
    // Picks out its row by the word "closed" in the name together with the kind, so renaming that
    // row would silently skip these checks.
    if (c.kind == ImportedShape::Path && std::string(c.name).find("closed") != std::string::npos) {
      // Four vertices and the start repeated at the end; without the repeated point the closing
      // side would be lost.
      ASSERT_EQ(line->coordinates->count, 5u);
      const Vector a = static_cast<Coordinate *>(line->coordinates->first->item)->position;
      const Vector b = static_cast<Coordinate *>(line->coordinates->last->item)->position;
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "the path ends where it starts";
    }
    // The next case asserts a count of 1 and reads the first item, so it needs an empty floor.
    // Creating the new document here also leaves one standing when the loop ends, as there was
    // when it began.
    vlDestroyDocument();
    ASSERT_EQ(vlCreateDocument(0), 1);
  }
}
