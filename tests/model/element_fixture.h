// Test fixture for the placed elements of a floor: a document (DocumentTest)
// with floors carrying all their element lists, walls carrying their opening
// lists, and composites of layers of fresh materials. Every record made
// through the fixture, or handed to it with `own`, is freed at the end of
// the test; the lists themselves own nothing.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "model/task.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/composite.h"
#include "model/document_check.h"
#include "model/floor.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/wall.h"
#include "tests/model/document_fixture.h"

// One layer of a test composite: thickness (m), conductivity (W/m K) and
// density (kg/m3).
struct TestLayer {
  double thickness, conductivity, density;
};

class ElementTest : public DocumentTest {
 protected:
  void TearDown() override {
    for (auto it = frees_.rbegin(); it != frees_.rend(); ++it) (*it)();
    frees_.clear();
    DocumentTest::TearDown();
  }

  // Frees `record` with `release` at the end of the test (before the floors,
  // walls and composites that it may point to).
  template <class T>
  T *own(T *record, void (*release)(void *)) {
    EXPECT_NE(record, nullptr);
    frees_.push_back([record, release] { release(record); });
    return record;
  }

  // A registered floor in Document.floors with its ten lists.
  Floor *newFloor(double level = 0) {
    Floor *floor = mmNew<Floor>();
    EXPECT_EQ(vlInitObjectHeader(floor, vlTypeFloor), 1);
    EXPECT_EQ(vlRegisterObject(floor), 1);
    floor->level = level;
    for (List **list : floorLists(floor)) *list = mmNewList(mmCompareAddresses, nullptr);
    mmAppendItem(vlVelor->floors, floor);
    frees_.push_back([floor] {
      for (List **list : floorLists(floor)) mmFreeList(*list);
      vlUnregisterObject(floor);
      vlFreeObjectHeader(floor);
      mmDelete(floor);
    });
    return floor;
  }

  // A registered wall from `start` to `end` in the floor's walls, with an
  // empty opening list.
  Wall *newWall(Floor *floor, Vector start, Vector end) {
    Wall *wall = mmNew<Wall>();
    EXPECT_EQ(vlInitObjectHeader(wall, vlTypeWall), 1);
    EXPECT_EQ(vlRegisterObject(wall), 1);
    wall->floor = floor;
    wall->start = start;
    wall->end = end;
    wall->openings = mmNewList(mmCompareAddresses, nullptr);
    mmAppendItem(floor->walls, wall);
    frees_.push_back([wall] {
      mmFreeList(wall->openings);
      vlUnregisterObject(wall);
      vlFreeObjectHeader(wall);
      mmDelete(wall);
    });
    return wall;
  }

  // A registered task in Document.tasks, the root of nothing.
  Task *newTask() {
    Task *prototype = own(vlNewTask(), vlFreeTask);
    Task *task = own(vlCopyTask(prototype), vlFreeTask);
    mmAppendItem(vlVelor->tasks, task);
    return task;
  }

  // A composite in Document.composites with one layer of a fresh material
  // (kept out of Document.materials, whose first entry would be taken for
  // air) per TestLayer.
  Composite *newComposite(std::initializer_list<TestLayer> layers) {
    Composite *composite = vlNewComposite();
    EXPECT_NE(composite, nullptr);
    for (const TestLayer &spec : layers) {
      Material *material = vlNewMaterial();
      material->conductivity = spec.conductivity;
      material->density = spec.density;
      Layer *layer = vlNewLayer();
      layer->composite = composite;
      layer->material = material;
      layer->thickness = spec.thickness;
      mmAppendItem(composite->layers, layer);
      mmAppendItem(material->users, layer);
      frees_.push_back([material] { vlFreeMaterial(material); });
    }
    mmAppendItem(vlVelor->composites, composite);
    frees_.push_back([composite] { vlFreeComposite(composite); });
    return composite;
  }

  // The document checker, with its finding on failure.
  void expectSound() { EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault(); }

  // Link must add the element once to each of `lists` (and to nothing else
  // the checker sees as broken); Unlink must take it out of every one of them.
  void expectMembership(ObjectHeader *element, const std::function<void()> &link,
                        const std::function<void()> &unlink, std::initializer_list<List *> lists) {
    for (List *list : lists) ASSERT_EQ(mmIndexOf(list, element), -1);
    link();
    for (List *list : lists) {
      EXPECT_GE(mmIndexOf(list, element), 0);
      EXPECT_EQ(list->last->item, element);  // appended
    }
    expectSound();
    unlink();
    for (List *list : lists) EXPECT_EQ(mmIndexOf(list, element), -1);
    expectSound();
  }

  // Number of live elements in the object table.
  static uint32_t liveElements() {
    uint32_t live = 0;
    for (ListNode *node = vlVelor->objects->first; node; node = node->next) live += node->item != nullptr;
    return live;
  }

  // Runs `make` with the first, second, ... allocation failing until it
  // succeeds: every failed attempt must give null and leave no element
  // registered (leaks show in the sanitizer build). The record finally made
  // is checked by `check` and released.
  void expectSurvivesFailingAllocations(const char *name, const std::function<void *()> &make,
                                        void (*release)(void *),
                                        const std::function<void(void *)> &check = nullptr) {
    uint32_t live = liveElements();
    for (uint32_t n = 1; n < 1000; n++) {
      mmFailAllocation(n);
      void *made = make();
      mmFailAllocation(0);
      if (made) {
        if (check) check(made);
        release(made);
        EXPECT_EQ(liveElements(), live) << name;
        return;
      }
      EXPECT_EQ(liveElements(), live) << name << ": allocation " << n << " failed";
    }
    ADD_FAILURE() << name << " never succeeded";
  }

 private:
  static std::vector<List **> floorLists(Floor *floor) {
    return {&floor->beams, &floor->columns, &floor->dimensions, &floor->junctions,
            &floor->paths, &floor->rasters, &floor->slabs,      &floor->signs,
            &floor->texts, &floor->walls};
  }

  std::vector<std::function<void()>> frees_;
};

// Every coordinate of a solid (in list order) and the corners of every face
// (in order), to compare two solids bit for bit.
inline std::vector<double> meshOf(const Solid *s) {
  std::vector<double> v;
  for (ListNode *n = s->coordinates->first; n; n = n->next) {
    const Vector &p = static_cast<Coordinate *>(n->item)->position;
    v.insert(v.end(), {p.x, p.y, p.z});
  }
  for (ListNode *n = s->faces->first; n; n = n->next)
    for (const Coordinate *c : static_cast<Face *>(n->item)->vertices)
      v.insert(v.end(), {c->position.x, c->position.y, c->position.z});
  return v;
}
