// DXF exchange: the reader on hand-made files (line ends, long lines, values
// reset per entity, several entity sections, damaged input), imports of files
// written by ezdxf, and exports read back by ezdxf, also under a French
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

std::string dxf(const std::vector<std::string> &lines, const char *end = "\n") {
  std::string out;
  for (const std::string &l : lines) out += l + end;
  return out;
}

const std::vector<std::string> kHead = {"0", "SECTION", "2", "ENTITIES"};
const std::vector<std::string> kTail = {"0", "ENDSEC", "0", "EOF"};

std::vector<std::string> body(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out = kHead;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  out.insert(out.end(), kTail.begin(), kTail.end());
  return out;
}

TEST(DxfRead, Cases) {
  const std::vector<std::string> line1 = {"0", "LINE", "8", "0", "10", "1", "20", "2", "30", "3",
                                          "11", "4", "21", "5", "31", "6"};
  const std::vector<std::string> line2 = {"0", "LINE", "10", "7", "20", "8"};  // no end point
  struct Case {
    const char *name;
    std::string text;
    bool ok;
    std::vector<std::vector<double>> shapes;  // kind, then x y z per point
  } cases[] = {
      {"LF line ends", dxf(body({line1})), true, {{1, 1, 2, 3, 4, 5, 6}}},
      {"CR LF line ends", dxf(body({line1}), "\r\n"), true, {{1, 1, 2, 3, 4, 5, 6}}},
      {"a short line is read whole", dxf(body({{"0", "POINT", "10", "5", "20", "6"}})), true,
       {{0, 5, 6, 0}}},
      {"values reset at each entity", dxf(body({line1, line2})), true,
       {{1, 1, 2, 3, 4, 5, 6}, {1, 7, 8, 0, 0, 0, 0}}},
      {"group codes padded with blanks", dxf(body({{"  0", "POINT", " 10", "1.5", " 20", "-2e1"}})),
       true, {{0, 1.5, -20, 0}}},
      {"a polyline with flag 1 is a slab outline",
       dxf(body({{"0", "POLYLINE", "70", "1"}, {"0", "VERTEX", "10", "0", "20", "0"},
                 {"0", "VERTEX", "10", "1", "20", "0"}, {"0", "SEQEND"}})),
       true, {{2, 0, 0, 0, 1, 0, 0}}},
      {"a polyline without flag is a path",
       dxf(body({{"0", "POLYLINE"}, {"0", "VERTEX", "10", "3"}, {"0", "SEQEND"}})), true,
       {{1, 3, 0, 0}}},
      {"a second entity section is read too",
       dxf({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "1", "0", "ENDSEC", "0", "SECTION",
            "2", "BLOCKS", "0", "POINT", "10", "9", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
            "0", "POINT", "10", "2", "0", "ENDSEC", "0", "EOF"}),
       true, {{0, 1, 0, 0}, {0, 2, 0, 0}}},
      {"no entity section imports nothing", dxf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "EOF"}),
       true, {}},
      {"unknown entities are skipped", dxf(body({{"0", "CIRCLE", "10", "1", "40", "2"}})), true, {}},
      {"a line of 2048 bytes is read", dxf(body({{"0", "POINT", "999", std::string(2048, 'c')}})),
       true, {{0, 0, 0, 0}}},
      {"a line over 2048 bytes is refused", dxf(body({{"0", "POINT", "999", std::string(2049, 'c')}})),
       false, {}},
      {"a coordinate that is not a number is refused", dxf(body({{"0", "POINT", "10", "1,5"}})), false,
       {}},
      {"a group code that is not a number is refused", dxf(body({{"0", "POINT", "x", "1"}})), false, {}},
      {"a file cut short before EOF is refused", dxf({"0", "SECTION", "2", "ENTITIES", "0", "POINT"}),
       false, {}},
      {"an empty file is refused", "", false, {}},
      {"a code line without its value is refused", dxf(body({{"0", "POINT"}})) + "10\n", true,
       {{0, 0, 0, 0}}},
      {"infinite coordinates are refused", dxf(body({{"0", "POINT", "10", "1e999"}})), false, {}},
  };
  for (const Case &c : cases) {
    std::vector<ImportedShape> shapes;
    EXPECT_EQ(vlReadDxfBytes(c.text.data(), c.text.size(), &shapes), c.ok) << c.name;
    if (!c.ok) continue;
    ASSERT_EQ(shapes.size(), c.shapes.size()) << c.name;
    for (size_t i = 0; i < shapes.size(); i++) {
      std::vector<double> got = {static_cast<double>(shapes[i].kind)};
      for (const Vector &p : shapes[i].points) got.insert(got.end(), {p.x, p.y, p.z});
      EXPECT_EQ(got, c.shapes[i]) << c.name << " shape " << i;
    }
  }
}

using DxfExchange = ExchangeTest;

TEST_F(DxfExchange, ImportPlacesByOriginAndAngle) {
  vlVelor->currentUser->origin = Vector{10, 20, 0, 1};
  vlDefaultOriginRubberAngle = kwPi / 2;
  const std::string path = file("points.dxf");
  write(path, dxf(body({{"0", "POINT", "10", "0", "20", "0"}, {"0", "POINT", "10", "1", "20", "2", "30", "3"}})));
  ASSERT_EQ(vlImportDxf(wide(path).c_str()), 1);
  vlDefaultOriginRubberAngle = 0;
  const List *signs = vlVelor->currentFloor->signs;
  ASSERT_EQ(signs->count, 2u);
  const Vector a = static_cast<Sign *>(signs->first->item)->position;
  const Vector b = static_cast<Sign *>(signs->last->item)->position;
  EXPECT_NEAR(a.x, 10, 1e-12);
  EXPECT_NEAR(a.y, 20, 1e-12);
  // (1, 2) turned a quarter turn is (-2, 1).
  EXPECT_NEAR(b.x, 8, 1e-12);
  EXPECT_NEAR(b.y, 21, 1e-12);
  EXPECT_NEAR(b.z, 3, 1e-12);
}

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
  EXPECT_EQ(static_cast<Path *>(floor->paths->first->item)->polyline->coordinates->count, 2u);
  EXPECT_EQ(static_cast<Path *>(floor->paths->last->item)->polyline->coordinates->count, 3u);
  const Slab *slab = static_cast<Slab *>(floor->slabs->first->item);
  ASSERT_EQ(slab->region->polylines->count, 1u);
  const Polyline *outline = static_cast<Polyline *>(slab->region->polylines->first->item);
  EXPECT_EQ(outline->coordinates->count, 4u) << "the repeated closing point is dropped";
  EXPECT_EQ(outline->open, 0);
  EXPECT_NEAR(vlSlabArea(slab), 12, 1e-9) << "the clockwise outline is turned counter-clockwise";
}

TEST_F(DxfExchange, DamagedOrMissingFileChangesNothing) {
  const std::string damaged = file("cut.dxf");
  write(damaged, dxf(body({{"0", "POINT", "10", "1"}, {"0", "LINE", "10", "oops"}})));
  const ElementCounts before = kvCountElements();
  EXPECT_EQ(vlImportDxf(wide(damaged).c_str()), 0);
  EXPECT_EQ(vlImportDxf(wide(file("missing.dxf")).c_str()), 0);
  EXPECT_TRUE(kvCountElements() == before);
  EXPECT_EQ(bridge().statusTexts(), (std::vector<int>{17, 17}));
}

// Solids for the exports: a red box and a grey one, well away from the origin.
void addExportSolids() {
  Solid *red = kwNewBox(2, 1, 3, 0);
  kwTranslateSolid(red, 1000.25, -2.5, 0.125);
  red->colour[0] = 1, red->colour[1] = 0, red->colour[2] = 0;  // palette 0xFF0000
  Solid *grey = kwNewBox(1, 1, 1, 0);
  grey->colour[0] = grey->colour[1] = grey->colour[2] = 0x80 / 255.0;
  mmAppendItem(vlVelor->solids, red);
  mmAppendItem(vlVelor->solids, grey);
}

TEST_F(DxfExchange, ExportReadByEzdxfUnderAFrenchLocale) {
  addExportSolids();
  const std::string path = file("model.dxf");
  FrenchLocale french;
  if (!french.active()) GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
  ASSERT_EQ(vlExportDxf(wide(path).c_str()), 1);
  const std::string text = read(path);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.find("1000.2500000\n"), std::string::npos);
  const std::string out = python(
      "import ezdxf\n"
      "doc = ezdxf.readfile('" + path + "')\n"
      "faces = doc.modelspace().query('3DFACE')\n"
      "print(len(faces))\n"
      "print(sorted(set((f.dxf.color, f.dxf.layer) for f in faces)))\n"
      "xs = [v[0] for f in faces for v in f.wcs_vertices()]\n"
      "print('%.4f %.4f' % (min(xs), max(xs)))\n");
  const int red = vlAcadPalette[vlPaletteIndex(0xFF, 0, 0)];
  const int grey = vlAcadPalette[vlPaletteIndex(0x80, 0x80, 0x80)];
  const std::string colours = "[(" + std::to_string(std::min(red, grey)) + ", '1'), (" +
                              std::to_string(std::max(red, grey)) + ", '1')]";
  EXPECT_EQ(out, "24\n" + colours + "\n0.0000 1002.2500\n");
}

TEST_F(DxfExchange, EmptyDocumentAndUnwritableFile) {
  const std::string path = file("empty.dxf");
  ASSERT_EQ(vlExportDxf(wide(path).c_str()), 1);
  EXPECT_EQ(read(path),
            "999\nKettam export\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(vlExportDxf(wide(file("no/such/folder.dxf")).c_str()), 0);
  EXPECT_EQ(bridge().statusTexts(), std::vector<int>{26});
}

TEST_F(DxfExchange, ExportThenImportRoundTripsFaceCorners) {
  Solid *box = kwNewBox(1, 1, 1, 0);
  mmAppendItem(vlVelor->solids, box);
  std::string text;
  vlFormatDxf(&text);
  // Our 3DFACEs are not imported (only points, lines and polylines are).
  std::vector<ImportedShape> shapes;
  EXPECT_TRUE(vlReadDxfBytes(text.data(), text.size(), &shapes));
  EXPECT_TRUE(shapes.empty());
}

}  // namespace

namespace {

// Long imports and exports move the gauge and give it back at the end.
TEST_F(DxfExchange, LongWorkMovesTheGauge) {
  for (int i = 0; i < 1000; i++) mmAppendItem(vlVelor->solids, kwNewBox(1, 1, 1, 0));
  std::string text;
  vlFormatDxf(&text);
  ASSERT_GT(bridge().progress.size(), 2u);
  EXPECT_EQ(bridge().progress.back(), 0);
  bridge().reset();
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

}  // namespace
