// Test fixture for floors and their elements: a document (DocumentTest) with
// one linked floor, constructions of a given thickness kept in
// Document.composites, and helpers that place, link and join walls and beams
// the way the insertion performer does. The fixture frees every floor of the
// document (with its elements and junctions) and the constructions.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/document_check.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/wall.h"
#include "tests/model/document_fixture.h"

// The model stays sound: the document checker passes (its finding is printed
// when it does not).
#define EXPECT_SOUND() EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault()

// Shoelace area of a polygon given as corners (positive counter-clockwise).
inline double kvPolygonArea(const Vector *corners, int count) {
  double twice = 0;
  for (int i = 0; i < count; i++) {
    const Vector &a = corners[i], &b = corners[(i + 1) % count];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

// The points of a polyline, in order.
inline std::vector<Vector> kvPolylinePoints(const Polyline *polyline) {
  std::vector<Vector> points;
  for (ListNode *node = polyline->coordinates->first; node; node = node->next)
    points.push_back(static_cast<const Coordinate *>(node->item)->position);
  return points;
}

// The number of live ids in the object table.
inline int kvLiveIds() {
  int live = 0;
  for (uint32_t id = 0; id < vlVelor->objects->count; id++) live += vlObjectById(id) != nullptr;
  return live;
}

inline ::testing::AssertionResult kvNear(const Vector &actual, double x, double y) {
  if (std::fabs(actual.x - x) < 1e-9 && std::fabs(actual.y - y) < 1e-9)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << x
                                       << ", " << y << ")";
}

class FloorTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    floor = newFloor(0);
  }

  void TearDown() override {
    while (vlVelor->floors->first) {
      Floor *f = static_cast<Floor *>(vlVelor->floors->first->item);
      vlUnlinkFloor(f);
      vlFreeFloor(f);
    }
    for (Floor *f : loose_) vlFreeFloor(f);
    loose_.clear();
    while (vlVelor->composites->first) {
      Composite *c = static_cast<Composite *>(vlVelor->composites->first->item);
      mmRemoveFirst(vlVelor->composites);
      vlFreeComposite(c);
    }
    for (Material *m : materials_) vlFreeMaterial(m);
    materials_.clear();
    DocumentTest::TearDown();
  }

  // A registered floor of that level, linked into Document.floors.
  Floor *newFloor(double level) {
    Floor *f = vlNewFloor();
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(vlRegisterObject(f), 1);
    f->level = level;
    vlLinkFloor(f);
    return f;
  }

  // A floor the test keeps out of the document (a copy); freed at the end.
  void keep(Floor *f) { loose_.push_back(f); }

  // A construction of one layer per (thickness, conductivity) pair, in
  // Document.composites; conductivity 0 makes a layer without material.
  Composite *construction(std::initializer_list<std::pair<double, double>> layers) {
    Composite *c = vlNewComposite();
    EXPECT_NE(c, nullptr);
    for (auto [thickness, conductivity] : layers) {
      Layer *layer = vlNewLayer();
      layer->composite = c;
      layer->thickness = thickness;
      if (conductivity > 0) {
        Material *m = vlNewMaterial();
        m->conductivity = conductivity;
        materials_.push_back(m);
        layer->material = m;
      }
      mmAppendItem(c->layers, layer);
    }
    mmAppendItem(vlVelor->composites, c);
    return c;
  }
  Composite *construction(double thickness) { return construction({{thickness, 0.0}}); }

  // A wall on `on` (the fixture's floor by default) from (x0, y0) to (x1, y1):
  // registered, placed, linked and joined.
  Wall *wall(double x0, double y0, double x1, double y1, Composite *c, int32_t justification = 0,
             Floor *on = nullptr) {
    Wall *w = vlNewWall();
    EXPECT_NE(w, nullptr);
    EXPECT_EQ(vlRegisterObject(w), 1);
    w->floor = on ? on : floor;
    w->composite = c;
    w->justification = justification;
    Vector a{x0, y0, 0, 1}, b{x1, y1, 0, 1};
    vlPlaceWall(w, &a, &b);
    vlLinkWall(w);
    vlJoinWall(w);
    return w;
  }

  Beam *beam(double x0, double y0, double x1, double y1, Composite *c, int32_t alignment = 1,
             double height = 0.3) {
    Beam *b = vlNewBeam();
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(vlRegisterObject(b), 1);
    b->floor = floor;
    b->composite = c;
    b->alignment = alignment;
    b->height = height;
    Vector p{x0, y0, 0, 1}, q{x1, y1, 0, 1};
    vlPlaceBeam(b, &p, &q);
    vlLinkBeam(b);
    vlConnectBeam(b);
    return b;
  }

  // What a deletion does: detach, unlink; the caller then owns the element.
  void remove(Wall *w) {
    vlDetachWall(w);
    vlUnlinkWall(w);
  }

  Floor *floor = nullptr;

 private:
  std::vector<Floor *> loose_;
  std::vector<Material *> materials_;
};
