// Shapefile import of files written by shapelib's shpcreate and shpadd:
// points, arcs of several parts, polygons with holes and several rings, and
// damaged or missing files.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/path.h"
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
  ASSERT_EQ(floor->slabs->count, 5u) << "one slab per ring";
  const double areas[] = {12, 0.5, 0.5, 0.5, 0.5};
  int i = 0;
  for (ListNode *n = floor->slabs->first; n; n = n->next, i++) {
    const Slab *slab = static_cast<Slab *>(n->item);
    ASSERT_EQ(slab->region->polylines->count, 1u);
    const Polyline *ring = static_cast<Polyline *>(slab->region->polylines->first->item);
    EXPECT_EQ(ring->coordinates->count, i == 0 ? 4u : 3u) << "no repeated closing point";
    EXPECT_NEAR(vlSlabArea(slab), areas[i], 1e-9) << "slab " << i << " counter-clockwise";
  }
}

TEST_F(ShapefileImport, DamagedOrMissingFilesChangeNothing) {
  const std::string cut = file("cut");
  run("cd '" + folder_ + "' && shpcreate cut polygon && shpadd cut 0 0 0 4 3 4 3 0 0 0"
      " && shpadd cut 10 10 11 10 11 11 10 10");
  // Cut the main file inside its second record: the first must not come in alone.
  const std::string bytes = read(cut + ".shp");
  write(cut + ".shp", bytes.substr(0, bytes.size() - 20));
  const ElementCounts before = kvCountElements();
  EXPECT_EQ(vlImportShapefile(wide(cut + ".shp").c_str()), 0);
  EXPECT_EQ(vlImportShapefile(wide(file("missing.shp")).c_str()), 0);
  EXPECT_TRUE(kvCountElements() == before);
  EXPECT_EQ(bridge().statusTexts(), (std::vector<int>{17, 17}));
}

}  // namespace
