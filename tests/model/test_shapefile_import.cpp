// Shapefile import of files written by shapelib's shpcreate and shpadd and by
// pyshp: points, arcs of several parts, polygons with holes, islands and
// several rings, z and measure types, types not taken, coordinates beyond the
// model, and damaged or missing files.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/path.h"
#include "model/document_check.h"
#include "model/exchange_import.h"
#include "model/shapefile_import.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/user.h"
#include "tests/model/exchange_fixture.h"

namespace {

using ShapefileImport = ExchangeTest;

TEST_F(ShapefileImport, PointsArcsAndPolygons) {
  const std::string points = file("points"), arcs = file("arcs"), polygons = file("polygons");
  run("cd '" + folder_ + "' && shpcreate points point && shpadd points 1 2 && shpadd points 3 4"
      " && shpcreate arcs arc && shpadd arcs 0 0 1 0 + 5 5 6 5 6 6"
      // a clockwise outer ring with a hole (as ESRI writes them), then three rings
      " && shpcreate polygons polygon && shpadd polygons 0 0 0 4 3 4 3 0 0 0 + 1 1 2 1 2 2 1 1"
      " && shpadd polygons 10 10 11 10 11 11 10 10 + 20 20 21 20 21 21 20 20 + 30 30 31 30 31 31 30 30");
  vlVelor->currentUser->origin = Vector{100, 0, 0, 1};
  ASSERT_EQ(vlImportShapefile(wide(points + ".shp").c_str()), 1);
  ASSERT_EQ(vlImportShapefile(wide(arcs + ".shp").c_str()), 1);
  ASSERT_EQ(vlImportShapefile(wide(polygons + ".shp").c_str()), 1);
  const Floor *floor = vlVelor->currentFloor;
  ASSERT_EQ(floor->signs->count, 2u);
  const Vector p = static_cast<Sign *>(floor->signs->last->item)->position;
  EXPECT_EQ(std::vector<double>({p.x, p.y}), std::vector<double>({103, 4}));
  ASSERT_EQ(floor->paths->count, 1u);
  EXPECT_EQ(static_cast<Path *>(floor->paths->first->item)->polyline->coordinates->count, 5u)
      << "the parts of an arc make one path";
  // The triangle inside the first ring is its hole; the three rings of the
  // second shape are slabs of their own.
  ASSERT_EQ(floor->slabs->count, 4u) << "one slab per outer ring";
  const double areas[] = {12 - 0.5, 0.5, 0.5, 0.5};
  const uint32_t rings[] = {2, 1, 1, 1};
  int i = 0;
  for (const Slab *slab : kvFloorSlabs()) {
    ASSERT_EQ(slab->region->polylines->count, rings[i]) << "slab " << i;
    const Polyline *ring = static_cast<Polyline *>(slab->region->polylines->first->item);
    EXPECT_EQ(ring->coordinates->count, i == 0 ? 4u : 3u) << "no repeated closing point";
    EXPECT_NEAR(vlSlabArea(slab), areas[i], 1e-9) << "slab " << i << " counter-clockwise";
    i++;
  }
  EXPECT_TRUE(bridge().statuses.empty());
}

// Files written by pyshp: polygons with holes and islands (a 10 x 10 square
// with a 2 x 2 hole is 96 m2, whatever the rings' turning sense), the z and
// measure variants of every type, types that are not taken, and a record far
// beyond what the model holds.
TEST_F(ShapefileImport, HolesZShapesAndWhatIsLeftOutFromPyshp) {
  python(
      "import shapefile\n"
      "square = [(0, 0), (0, 10), (10, 10), (10, 0), (0, 0)]\n"  // clockwise, as ESRI writes outer rings
      "hole = [(4, 4), (6, 4), (6, 6), (4, 6), (4, 4)]\n"
      "island = [(4.5, 4.5), (4.5, 5.5), (5.5, 5.5), (5.5, 4.5), (4.5, 4.5)]\n"
      "with shapefile.Writer('" + file("plain") + "', shapeType=shapefile.POLYGON) as w:\n"
      "    w.field('name', 'C')\n"
      "    w.poly([square, hole]); w.record('holed')\n"
      "    w.poly([square, hole[::-1], island]); w.record('same, hole turned, island')\n"
      "    w.poly([[(1e300, 0), (1e300, 1), (0, 1), (1e300, 0)]]); w.record('far')\n"
      "with shapefile.Writer('" + file("z") + "', shapeType=shapefile.POLYGONZ) as w:\n"
      "    w.field('name', 'C')\n"
      "    w.polyz([[(0, 0, 3), (0, 2, 3), (2, 2, 3), (2, 0, 3), (0, 0, 3)]]); w.record('z')\n"
      "with shapefile.Writer('" + file("lines") + "', shapeType=shapefile.POLYLINEZ) as w:\n"
      "    w.field('name', 'C')\n"
      "    w.linez([[(0, 0, 1), (5, 0, 2)]]); w.record('l')\n"
      "with shapefile.Writer('" + file("points") + "', shapeType=shapefile.POINTM) as w:\n"
      "    w.field('name', 'C')\n"
      "    w.pointm(7, 8, 99); w.record('p')\n"
      "with shapefile.Writer('" + file("multi") + "', shapeType=shapefile.MULTIPOINT) as w:\n"
      "    w.field('name', 'C')\n"
      "    w.multipoint([(1, 1), (2, 2)]); w.record('a')\n"
      "    w.multipoint([(3, 3)]); w.record('b')\n");
  ASSERT_EQ(vlImportShapefile(wide(file("plain.shp")).c_str()), 1);
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
  EXPECT_EQ(lastDetail(), "plain.shp: 1 shape with a coordinate beyond 1e9 m left out, at record 3");
  std::vector<Slab *> slabs = kvFloorSlabs();
  ASSERT_EQ(slabs.size(), 3u) << "two holed squares and the island";
  const double areas[] = {96, 96, 1};
  const uint32_t rings[] = {2, 2, 1};
  std::vector<double> volumes = kvSlabSolidVolumes();
  for (size_t i = 0; i < slabs.size(); i++) {
    EXPECT_EQ(slabs[i]->region->polylines->count, rings[i]) << "slab " << i;
    EXPECT_NEAR(vlSlabArea(slabs[i]), areas[i], 1e-9) << "slab " << i;
    EXPECT_NEAR(volumes[i], areas[i] * kvSlabThickness(), 1e-6) << "slab " << i;
  }
  bridge().reset();
  for (const char *name : {"z.shp", "lines.shp", "points.shp"}) ASSERT_EQ(vlImportShapefile(wide(file(name)).c_str()), 1);
  EXPECT_TRUE(bridge().statuses.empty());
  slabs = kvFloorSlabs();
  ASSERT_EQ(slabs.size(), 4u);
  const Polyline *outline = static_cast<Polyline *>(slabs[3]->region->polylines->first->item);
  EXPECT_EQ(static_cast<Coordinate *>(outline->coordinates->first->item)->position.z, 3);
  EXPECT_NEAR(vlSlabArea(slabs[3]), 4, 1e-9);
  const Floor *floor = vlVelor->currentFloor;
  ASSERT_EQ(floor->paths->count, 1u);
  const Polyline *line = static_cast<Path *>(floor->paths->first->item)->polyline;
  ASSERT_EQ(line->coordinates->count, 2u);
  EXPECT_EQ(static_cast<Coordinate *>(line->coordinates->last->item)->position.z, 2);
  ASSERT_EQ(floor->signs->count, 1u);
  const Vector p = static_cast<Sign *>(floor->signs->first->item)->position;
  EXPECT_EQ(std::vector<double>({p.x, p.y, p.z}), std::vector<double>({7, 8, 0})) << "a measure is no height";
  // Multi-points are not taken: nothing came in, and the file says why.
  const ElementCounts before = kvCountElements();
  ASSERT_EQ(vlImportShapefile(wide(file("multi.shp")).c_str()), 1);
  EXPECT_TRUE(kvCountElements() == before);
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportNothing});
  EXPECT_EQ(lastDetail(),
            "multi.shp: no points, lines or polylines in this file; 2 entities of 1 kind left out: MultiPoint");
}

// Rings of no area written by pyshp: a polygon whose only ring has its
// points in line makes no slab, a hole of no area leaves its slab whole, and
// a bow-tie whose loops cancel is neither (said to cross); each is counted in
// the message.
TEST_F(ShapefileImport, RingsOfNoAreaAreLeftOutAndCounted) {
  python(
      "import shapefile\n"
      "square = [(0, 0), (0, 10), (10, 10), (10, 0), (0, 0)]\n"
      "with shapefile.Writer('" + file("flat") + "', shapeType=shapefile.POLYGON) as w:\n"
      "    w.field('name', 'C')\n"
      "    w.poly([[(20, 0), (21, 0), (23, 0), (20, 0)]]); w.record('in line')\n"
      "    w.poly([square, [(4, 4), (5, 5), (6, 6), (4, 4)]]); w.record('hole in line')\n"
      "    w.poly([[(30, 0), (32, 2), (32, 0), (30, 2), (30, 0)]]); w.record('bow-tie')\n"
      "    w.poly([[(40, 0), (40, 1), (41, 1), (40, 0)]]); w.record('triangle')\n");
  ASSERT_EQ(vlImportShapefile(wide(file("flat.shp")).c_str()), 1);
  const std::vector<Slab *> slabs = kvFloorSlabs();
  ASSERT_EQ(slabs.size(), 2u);
  EXPECT_EQ(slabs[0]->region->polylines->count, 1u) << "the hole of no area is not kept";
  EXPECT_NEAR(vlSlabArea(slabs[0]), 100, 1e-9);
  EXPECT_NEAR(vlSlabArea(slabs[1]), 0.5, 1e-9);
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
  EXPECT_EQ(lastDetail(),
            "flat.shp: 2 outlines of no area left out; outlines that cross or touch themselves left out: 1");
}

// Rings that would make a slab with no solid, written by pyshp: a spike out
// and back is dropped and its slab comes in whole, a ring whose sides cross
// or touch is neither a slab nor a hole, and with a smoothed slab prototype a
// narrow slit whose smoothed arcs cross is left out; each is said. Every slab
// that comes in has its solid.
TEST_F(ShapefileImport, RingsThatWouldMakeNoSolidAreMendedOrLeftOutAndSaid) {
  python(
      "import shapefile\n"
      "with shapefile.Writer('" + file("rings") + "', shapeType=shapefile.POLYGON) as w:\n"
      "    w.field('name', 'C')\n"
      "    w.poly([[(0, 0), (0, 4), (2, 4), (2, 6), (2, 4), (4, 4), (4, 0), (0, 0)]]); w.record('spike')\n"
      "    w.poly([[(10, 0), (10, 4), (14, 0), (14, 4), (10, 0)]]); w.record('bow-tie')\n"
      "    w.poly([[(20, 0), (20, 4), (24, 4), (24, 0), (20, 0)], [(21, 1), (23, 3), (22, 1), (21, 2), (21, 1)]]);"
      " w.record('hole touching itself')\n"
      "    w.poly([[(30, 0), (30, 10), (34.8, 10), (34.8, 1), (35.2, 1), (35.2, 10), (40, 10), (40, 0), (30, 0)]]);"
      " w.record('slit')\n");
  struct Case {
    int smoothing;
    size_t slabs;
    std::vector<double> areas;  // of the slabs that come in, from the points given (smoothing 1)
    const char *detail;
  } cases[] = {
      {1, 3, {16, 16, 96.4}, "rings.shp: outlines that cross or touch themselves left out: 2"},
      {8, 2, {}, "rings.shp: outlines that cross or touch themselves left out: 2; "
                 "outlines whose smoothed arcs cross left out: 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.smoothing);
    ASSERT_EQ(vlInitDocument(), 1);
    vlVelor->prototypes.slab->smoothing = c.smoothing;
    bridge().reset();
    ASSERT_EQ(vlImportShapefile(wide(file("rings.shp")).c_str()), 1);
    ASSERT_EQ(kvFloorSlabs().size(), c.slabs);
    kvExpectSlabsWithTheirSolids(c.areas);
    ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
    EXPECT_EQ(lastDetail(), c.detail);
  }
}

TEST_F(ShapefileImport, MissingFilesChangeNothing) {
  const ElementCounts before = kvCountElements();
  EXPECT_EQ(vlImportShapefile(wide(file("missing.shp")).c_str()), 0);
  EXPECT_EQ(lastDetail(), "") << "a file that is not there needs no reason";
  // A whole main file without its index: refused, naming the missing file.
  run("cd '" + folder_ + "' && shpcreate lone polygon && shpadd lone 0 0 0 4 3 4 3 0 0 0 && rm lone.shx");
  EXPECT_EQ(vlImportShapefile(wide(file("lone.shp")).c_str()), 0);
  EXPECT_EQ(lastDetail(), "lone.shp: its index file lone.shx is missing");
  EXPECT_TRUE(kvCountElements() == before);
  EXPECT_EQ(bridge().statusTexts(), (std::vector<int>{17, 17}));
}

// Damaged files written by pyshp and then spoiled: every whole record before
// the damage comes in, and the status names the file and what is wrong.
struct DamageCase {
  const char *name;
  const char *target;  // "points" (six points, records of 28 bytes from byte 100) or
                       // "squares" (three polygons of one square ring, records of 136 bytes)
  const char *damage;  // Python statements spoiling its shp and shx (bytearrays)
  int result;          // of the import
  int status;          // the one status shown
  size_t signs, slabs; // what came in
  const char *detail;
};

void PrintTo(const DamageCase &c, std::ostream *os) { *os << c.name; }

class ShapefileDamage : public ShapefileImport, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ShapefileDamage, KeepsTheWholeRecordsBeforeItAndSaysWhy) {
  const DamageCase &c = GetParam();
  const std::string base = file(c.target);
  python("import shapefile, struct\n"
         "square = lambda x: [[(x, 0), (x, 4), (x + 3, 4), (x + 3, 0), (x, 0)]]\n"
         "with shapefile.Writer('" + file("points") + "', shapeType=shapefile.POINT) as w:\n"
         "    w.field('n', 'N')\n"
         "    for i in range(6): w.point(i, 2 * i); w.record(i)\n"
         "with shapefile.Writer('" + file("squares") + "', shapeType=shapefile.POLYGON) as w:\n"
         "    w.field('n', 'N')\n"
         "    for i in range(3): w.poly(square(10 * i)); w.record(i)\n"
         "shp = bytearray(open('" + base + ".shp', 'rb').read())\n"
         "shx = bytearray(open('" + base + ".shx', 'rb').read())\n" +
         c.damage + "\n"
         "open('" + base + ".shp', 'wb').write(shp)\n"
         "open('" + base + ".shx', 'wb').write(shx)\n");
  bridge().reset();
  EXPECT_EQ(vlImportShapefile(wide(base + ".shp").c_str()), c.result);
  const ElementCounts after = kvCountElements();
  EXPECT_EQ(after.signs, c.signs);
  EXPECT_EQ(after.slabs, c.slabs);
  EXPECT_EQ(bridge().statusTexts(), std::vector<int>{c.status});
  EXPECT_EQ(lastDetail(), c.detail);
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShapefileDamage,
    ::testing::Values(
        DamageCase{"cut inside the sixth record", "points", "shp = shp[:100 + 5 * 28 + 10]", 1,
                   vlTextImportPartial, 5, 0,
                   "points.shp: the file is cut inside record 6; the records before it were imported"},
        DamageCase{"cut inside the first record", "points", "shp = shp[:110]", 1, vlTextImportNothing, 0, 0,
                   "points.shp: the file is cut inside record 1; the records before it were imported"},
        DamageCase{"cut inside a polygon", "squares", "shp = shp[:100 + 136 + 50]", 1, vlTextImportPartial, 0, 1,
                   "squares.shp: the file is cut inside record 2; the records before it were imported"},
        DamageCase{"not shapefiles", "points", "shp = bytearray(b'x' * 300); shx = bytearray(b'y' * 150)", 0, 17,
                   0, 0, "points.shp: not a shapefile: it does not start with a shapefile's header"},
        DamageCase{"an index that is not one", "points", "shx = bytearray(b'y' * 150)", 0, 17, 0, 0,
                   "points.shp: its index file points.shx cannot be read"},
        DamageCase{"an index cut inside an entry", "points", "shx = shx[:100 + 8 * 3 + 4]", 0, 17, 0, 0,
                   "points.shp: its index file points.shx cannot be read"},
        DamageCase{"a record whose head disagrees with the index", "points",
                   "shp[100 + 3 * 28 + 4:100 + 3 * 28 + 8] = struct.pack('>i', 500)", 1, vlTextImportPartial, 3, 0,
                   "points.shp: record 4 is damaged; the records before it were imported"},
        DamageCase{"a polygon claiming a million parts", "squares",
                   "shp[100 + 136 + 8 + 36:100 + 136 + 8 + 40] = struct.pack('<i', 1000000)", 1,
                   vlTextImportPartial, 0, 1, "squares.shp: record 2 is damaged; the records before it were imported"}));

}  // namespace
