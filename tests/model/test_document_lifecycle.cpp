// The document's creation, reset and freeing: the defaults of a new
// document, what a reset keeps and what it sets back, the re-basing of the
// prototypes on the current group, the elevation view turned to its section,
// and creation under failed allocations (run under the sanitizers: no leak).
#include <gtest/gtest.h>

#include <cstring>

#include "model/resource.h"
#include "model/task.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "model/camera.h"
#include "model/dependency.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/concept.h"
#include "model/fact.h"
#include "model/dimension.h"
#include "model/legend.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/text.h"
#include "model/view.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/layer.h"
#include "model/light.h"
#include "model/material.h"
#include "model/rule.h"
#include "model/settings.h"
#include "model/space.h"
#include "model/thermal_zone.h"
#include "model/transaction.h"
#include "model/user.h"
#include "model/wall.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

template <class T>
T *first(const List *list) {
  return list && list->first ? static_cast<T *>(list->first->item) : nullptr;
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge().reset();
    ASSERT_EQ(vlCreateDocument(0), 1);
  }
  void TearDown() override { vlDestroyDocument(); }
  Document *doc() { return vlVelor; }
};

TEST_F(LifecycleTest, NewDocumentHasItsDefaults) {
  Document *d = doc();
  EXPECT_EQ(d->currentAction, 50);
  EXPECT_EQ(d->returnAction, 50);
  EXPECT_EQ(d->phase, 3);
  EXPECT_EQ(d->viewKind, 0x10);
  EXPECT_DOUBLE_EQ(d->pickTolerance, 0.01);
  EXPECT_DOUBLE_EQ(d->snapStep.x, 0.5);
  EXPECT_DOUBLE_EQ(d->snapStep.y, 0.5);
  EXPECT_EQ(d->hitIndex, -1);
  EXPECT_EQ(d->markerKind, 4);
  EXPECT_EQ(d->picked, nullptr);
  EXPECT_STREQ(d->scriptText, "");
  EXPECT_EQ(d->fileName[0], L'\0');
  EXPECT_EQ(d->savedTransaction, nullptr);
  EXPECT_EQ(vlDocumentModified(), 0);
  ASSERT_NE(vlDefaultReport, nullptr);
  EXPECT_STREQ(vlDefaultReport, "");

  ASSERT_EQ(d->floors->count, 1u);
  EXPECT_EQ(d->currentFloor, first<Floor>(d->floors));
  ASSERT_NE(d->currentCamera, nullptr);
  EXPECT_DOUBLE_EQ(d->currentCamera->viewer.x, 16);
  EXPECT_DOUBLE_EQ(d->currentCamera->viewer.y, -2);
  EXPECT_DOUBLE_EQ(d->currentCamera->viewer.z, 2);
  EXPECT_DOUBLE_EQ(d->currentCamera->target.x, 9);
  EXPECT_DOUBLE_EQ(d->currentCamera->target.y, 4.5);
  EXPECT_DOUBLE_EQ(d->currentCamera->target.z, 1.5);
  ASSERT_NE(d->currentElevation, nullptr);
  EXPECT_DOUBLE_EQ(d->currentElevation->end.x, 10);
  EXPECT_DOUBLE_EQ(first<Light>(d->lights)->position.y, -5);
  Task *task = d->currentTask;
  ASSERT_NE(task, nullptr);
  EXPECT_DOUBLE_EQ(task->end.x, 10);
  EXPECT_EQ(d->currentSpace, first<Space>(d->spaces));
  EXPECT_STREQ(d->currentResource->name, "-");
  EXPECT_EQ(d->currentUser, first<User>(d->users));
  EXPECT_EQ(d->users->count, 1u);

  // Each default element is registered and in its group's records.
  for (ObjectHeader *e : {static_cast<ObjectHeader *>(d->currentFloor),
                          static_cast<ObjectHeader *>(d->currentElevation),
                          static_cast<ObjectHeader *>(d->currentCamera),
                          static_cast<ObjectHeader *>(first<Light>(d->lights)),
                          static_cast<ObjectHeader *>(task),
                          static_cast<ObjectHeader *>(d->currentSpace)}) {
    EXPECT_EQ(vlObjectById(e->id), e);
    EXPECT_GE(mmIndexOf(d->currentGroup->records, e), 0);
  }
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
}

// The plan matrix: the translation (-8, -3, 0) multiplied on the left of the
// scale 0.1, so a point row vector is moved first, then scaled; its inverse
// is made with it.
TEST_F(LifecycleTest, ResetSetsThePlanTransformAndItsInverse) {
  Matrix *plan = doc()->viewTransforms[vlPlanTransform];
  Vector p{10, 20, 0, 1};
  kwTransformVector(&p, &plan[0]);
  EXPECT_NEAR(p.x, 0.2, 1e-12);
  EXPECT_NEAR(p.y, 1.7, 1e-12);
  kwTransformVector(&p, &plan[1]);
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 20, 1e-12);
}

TEST_F(LifecycleTest, NewDocumentHasOneOfEachCatalogueEntry) {
  Document *d = doc();
  ASSERT_EQ(d->materials->count, 1u);
  Material *material = first<Material>(d->materials);
  EXPECT_STREQ(material->name, "| |");
  ASSERT_EQ(d->composites->count, 1u);
  Composite *composite = first<Composite>(d->composites);
  EXPECT_STREQ(composite->name, "-");
  EXPECT_EQ(d->currentComposite, composite);
  ASSERT_EQ(composite->layers->count, 1u);
  Layer *layer = first<Layer>(composite->layers);
  EXPECT_EQ(layer->material, material);
  EXPECT_EQ(layer->composite, composite);
  EXPECT_EQ(first<Layer>(material->users), layer);
  EXPECT_EQ(d->groups->count, 1u);
  EXPECT_STREQ(d->currentGroup->name, "-");
  EXPECT_STREQ(first<Concept>(d->concepts)->name, "-");
  EXPECT_EQ(d->currentRule, first<Rule>(d->rules));
  EXPECT_STREQ(d->currentRule->name, "-");
  EXPECT_EQ(d->currentThermalZone, first<ThermalZone>(d->thermalZones));
  // New elements inherit the current items through the prototypes.
  EXPECT_EQ(d->prototypes.wall->composite, composite);
  EXPECT_EQ(d->prototypes.wall->floor, d->currentFloor);
  EXPECT_EQ(d->prototypes.wall->group, d->currentGroup);
}

TEST_F(LifecycleTest, ResetEmptiesTheModelAndSetsBackItsSettings) {
  Document *d = doc();
  for (int i = 0; i < 3; i++) {
    Wall *wall = vlCopyWall(d->prototypes.wall);
    Vector a{double(i), 0, 0, 1}, b{double(i), 4, 0, 1};
    vlPlaceWall(wall, &a, &b);
    vlLinkWall(wall);
  }
  const int language = vlDefaultLanguage;
  const int32_t interfaceMode = vlDefaultInterfaceMode;
  vlDefaultLanguage = 3;
  int32_t mode = vlDefaultInterfaceMode = 0x7;
  vlDefaultExternalTemperature = 12;
  vlDefaultLineWidth = vlDefaultLineBrush = vlDefaultLineSmooth = 5;
  d->currentAction = 30;
  d->hitKind = 2;
  d->parameterTopic = 30;
  std::strcpy(d->scriptText, "(define x 1)");

  EXPECT_EQ(vlInitDocument(), 1);
  EXPECT_EQ(d->currentFloor->walls->count, 0u);
  EXPECT_EQ(d->floors->count, 1u);
  EXPECT_EQ(d->groups->count, 1u);
  EXPECT_EQ(d->materials->count, 1u);
  EXPECT_EQ(vlDefaultLanguage, 3);
  EXPECT_EQ(vlDefaultInterfaceMode, mode);
  EXPECT_DOUBLE_EQ(vlDefaultExternalTemperature, -5.0);
  EXPECT_EQ(vlDefaultLineWidth, 1);
  EXPECT_EQ(vlDefaultLineBrush, 1);
  EXPECT_EQ(vlDefaultLineSmooth, 1);
  EXPECT_EQ(d->currentAction, 50);
  EXPECT_EQ(d->hitKind, 2);          // kept
  EXPECT_EQ(d->parameterTopic, 30);  // kept
  EXPECT_STREQ(d->scriptText, "");
  // The ids start again from the lowest free slot: the table was emptied.
  EXPECT_EQ(d->currentFloor->id, 0);
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  vlDefaultLanguage = language;  // settings are process-wide: leave them as found
  vlDefaultInterfaceMode = interfaceMode;
}

TEST_F(LifecycleTest, CurrentGroupGivesEveryHeaderPrototypeOneValuePerField) {
  Document *d = doc();
  Group *group = vlNewGroup();
  for (const char *name : {"Name", "Cost", "Note"}) {
    char *field = static_cast<char *>(mmAllocate(std::strlen(name) + 1));
    std::strcpy(field, name);
    mmAppendItem(group->fieldNames, field);
  }
  mmAppendItem(d->groups, group);
  const DocumentPrototypes &p = d->prototypes;
  ObjectHeader *prototypes[] = {p.anchor, p.beam,    p.camera, p.column, p.dimension,
                                p.elevation, p.floor, p.legend, p.light, p.dependency,
                                p.opening, p.path,  p.raster, p.sign,   p.slab,
                                p.space,  p.text,    p.view,   p.wall,   p.task};
  vlSetCurrentGroup(group);
  EXPECT_EQ(d->currentGroup, group);
  for (ObjectHeader *prototype : prototypes) {
    EXPECT_EQ(prototype->group, group);
    ASSERT_EQ(prototype->attributes->count, 3u);
    for (ListNode *n = prototype->attributes->first; n; n = n->next)
      EXPECT_STREQ(static_cast<char *>(n->item), "");
  }
  vlSetCurrentGroup(first<Group>(d->groups));  // the default group has no fields
  for (ObjectHeader *prototype : prototypes) EXPECT_EQ(prototype->attributes->count, 0u);
}

TEST_F(LifecycleTest, ElevationViewKeepsItsZoomAndFacesTheSection) {
  Document *d = doc();
  Matrix *pair = d->viewTransforms[vlElevationTransform];
  Vector before;
  kwGetScale(&before, &pair[0]);
  Elevation *elevation = first<Elevation>(d->elevations);
  elevation->start = Vector{0, 5, 0, 1};
  elevation->end = Vector{10, 5, 0, 1};
  vlSetCurrentElevation(elevation);
  EXPECT_EQ(d->currentElevation, elevation);
  Vector after;
  kwGetScale(&after, &pair[0]);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
  Matrix product;
  kwMultiplyMatrices(&product, &pair[0], &pair[1]);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) EXPECT_NEAR(product.m[r][c], r == c ? 1 : 0, 1e-9);
  // A section on the other side of the origin moves the depth the other way.
  Vector t1;
  kwGetTranslation(&t1, &pair[0]);
  elevation->start = Vector{0, -5, 0, 1};
  elevation->end = Vector{10, -5, 0, 1};
  vlSetCurrentElevation(elevation);
  Vector t2;
  kwGetTranslation(&t2, &pair[0]);
  EXPECT_FALSE(t1.x == t2.x && t1.y == t2.y && t1.z == t2.z);
}

TEST(LifecycleFreeing, DestroyLeavesNoDocumentAndCreateWorksAgain) {
  ASSERT_EQ(vlCreateDocument(0), 1);
  vlDestroyDocument();
  EXPECT_EQ(vlVelor, nullptr);
  EXPECT_EQ(vlDefaultReport, nullptr);
  vlDestroyDocument();  // twice is harmless
  ASSERT_EQ(vlCreateDocument(7), 1);
  EXPECT_EQ(vlVelor->value, 7);
  vlDestroyDocument();
}

// A fact asserted into the working memory belongs to no rule: the reset and
// the freeing release it (the sanitizer build reports it otherwise) and take
// it off its concept; a rule's fact only leaves the list.
TEST(LifecycleFreeing, ResetAndDestroyReleaseFactsThatBelongToNoRule) {
  ASSERT_EQ(vlCreateDocument(0), 1);
  auto *concept_ = static_cast<Concept *>(vlVelor->concepts->first->item);
  for (int round = 0; round < 2; round++) {
    Fact *loose = vlNewFact();
    ASSERT_NE(loose, nullptr);
    loose->concept_ = concept_;
    loose->flags |= vlFactInWorkingMemory;
    vlLinkFact(loose);
    ASSERT_EQ(vlVelor->workingMemory->count, 1u);
    if (round == 0) {
      vlInitDocument();
      EXPECT_EQ(vlVelor->workingMemory->count, 0u);
      concept_ = static_cast<Concept *>(vlVelor->concepts->first->item);
      EXPECT_EQ(concept_->facts->count, 0u);
    }
  }
  vlDestroyDocument();
}

// Each allocation of the creation fails in turn: either the document is made
// whole (a failure inside the reset leaves a sound, emptier document) or it
// is not made at all, and nothing leaks.
TEST(LifecycleFreeing, CreationSurvivesEachFailedAllocation) {
  uint64_t before = mmAllocationCount();
  ASSERT_EQ(vlCreateDocument(0), 1);
  const uint64_t total = mmAllocationCount() - before;
  vlDestroyDocument();
  for (uint64_t n = 1; n <= total; n++) {
    mmFailAllocation(static_cast<uint32_t>(n));
    int made = vlCreateDocument(0);
    mmFailAllocation(0);
    if (made) {
      ASSERT_NE(vlVelor, nullptr) << n;
    } else if (vlVelor) {
      EXPECT_EQ(vlCheckDocument(), 1) << n << ": " << vlDocumentFault();
    }
    vlDestroyDocument();
    EXPECT_EQ(vlVelor, nullptr);
  }
}

}  // namespace
