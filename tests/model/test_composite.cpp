// Construction catalogue records: defaults, what each list owns, and
// constructors that fail cleanly when an allocation fails.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "geometry/list.h"
#include "model/composite.h"
#include "model/layer.h"
#include "model/material.h"

namespace {

TEST(Material, Defaults) {
  Material *m = vlNewMaterial();
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name, "");
  EXPECT_EQ(m->selected, 0);
  EXPECT_EQ(m->density, 1.2);
  EXPECT_EQ(m->conductivity, 0.03);
  EXPECT_EQ(m->specificHeat, 1000.0);
  EXPECT_EQ(m->humidityResistance, 0.0);
  EXPECT_EQ(m->elasticModulus, 0.0);
  EXPECT_EQ(m->hatch, 0.0);
  EXPECT_EQ(m->texture, 0.0);
  EXPECT_EQ(m->scale, 1.0);
  EXPECT_EQ(m->colour, 9.0);
  EXPECT_EQ(m->alpha, 0.8);
  EXPECT_EQ(m->delta, 0.6);
  EXPECT_EQ(m->xi, 0.2);
  ASSERT_NE(m->users, nullptr);
  EXPECT_EQ(m->users->count, 0u);
  EXPECT_EQ(m->users->free, nullptr);
  vlFreeMaterial(m);

  Layer *layer = vlNewLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->thickness, 0.25);
  EXPECT_EQ(layer->material, nullptr);
  EXPECT_EQ(layer->composite, nullptr);
  vlFreeLayer(layer);
}

// A composite frees its layers but not its users; a material frees neither
// the layers in its users list. Run under the sanitizers this also shows that
// nothing leaks or is freed twice.
TEST(Composite, OwnsItsLayersOnly) {
  Material *brick = vlNewMaterial();
  Composite *wall = vlNewComposite();
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->layers->free, vlFreeLayer);
  EXPECT_EQ(wall->users->free, nullptr);
  for (int i = 0; i < 3; i++) {
    Layer *layer = vlNewLayer();
    layer->composite = wall;
    layer->material = brick;
    mmAppendItem(wall->layers, layer);
    mmAppendItem(brick->users, layer);
  }
  int user = 0;  // an element stand-in the composite must not free
  mmAppendItem(wall->users, &user);
  std::strcpy(wall->name, "Brick wall");
  wall->selected = 1;
  vlInitComposite(wall);
  EXPECT_STREQ(wall->name, "");
  EXPECT_EQ(wall->selected, 0);
  EXPECT_EQ(wall->layers->count, 3u);  // Init leaves the lists alone
  EXPECT_EQ(vlCompositeThickness(wall), 0.75);

  vlFreeMaterial(brick);  // forgets the layers, which stay alive
  EXPECT_EQ(static_cast<Layer *>(wall->layers->first->item)->thickness, 0.25);
  vlFreeComposite(wall);
  EXPECT_EQ(user, 0);
}

// Every constructor of this module, with the N-th allocation made to fail for
// each N until the constructor succeeds: a failure returns null and leaks
// nothing (the sanitizer build checks the leaks).
TEST(CatalogueRecords, AllocationFailureGivesNullAndLeaksNothing) {
  struct Constructor {
    const char *what;
    std::function<bool()> make;  // true when the record was made (and freed)
  } constructors[] = {
      {"material", [] { Material *m = vlNewMaterial(); vlFreeMaterial(m); return m != nullptr; }},
      {"layer", [] { Layer *l = vlNewLayer(); vlFreeLayer(l); return l != nullptr; }},
      {"composite", [] { Composite *c = vlNewComposite(); vlFreeComposite(c); return c != nullptr; }},
  };
  for (const Constructor &c : constructors) {
    SCOPED_TRACE(c.what);
    int failures = 0;
    for (uint32_t n = 1; n < 20; n++) {
      mmFailAllocation(n);
      bool made = c.make();
      mmFailAllocation(0);
      if (made) break;
      failures++;
    }
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
