// Thermal values of constructions: U value, damping and time lag of the daily
// temperature wave, weight and modulus, with worked numbers; the air layer of
// the document's first material; thermal zone records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/settings.h"
#include "model/thermal_zone.h"
#include "tests/model/document_fixture.h"

namespace {

struct LayerSpec {
  double conductivity, density, specificHeat, modulus, thickness;
};

// A document whose first material is the air of the resistance tables, and
// helpers that build composites of fresh materials.
class Thermal : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    savedWind = vlDefaultWindSpeed;
    savedLimitState = vlDefaultLimitStateDesign;
    air = vlNewMaterial();
    mmAppendItem(vlVelor->materials, air);
  }
  void TearDown() override {
    vlDefaultWindSpeed = savedWind;
    vlDefaultLimitStateDesign = savedLimitState;
    for (Composite *composite : composites) vlFreeComposite(composite);
    for (ListNode *node = vlVelor->materials->first; node; node = node->next)
      vlFreeMaterial(node->item);
    DocumentTest::TearDown();
  }
  Material *material(double conductivity, double density, double specificHeat,
                     double modulus = 0) {
    Material *m = vlNewMaterial();
    m->conductivity = conductivity;
    m->density = density;
    m->specificHeat = specificHeat;
    m->elasticModulus = modulus;
    mmAppendItem(vlVelor->materials, m);
    return m;
  }
  Layer *addLayer(Composite *composite, Material *m, double thickness) {
    Layer *layer = vlNewLayer();
    layer->composite = composite;
    layer->material = m;
    layer->thickness = thickness;
    mmAppendItem(composite->layers, layer);
    mmAppendItem(m->users, layer);
    return layer;
  }
  Composite *composite(const std::vector<LayerSpec> &layers) {
    Composite *c = vlNewComposite();
    composites.push_back(c);
    for (const LayerSpec &s : layers)
      addLayer(c, material(s.conductivity, s.density, s.specificHeat, s.modulus), s.thickness);
    return c;
  }
  Material *air = nullptr;
  std::vector<Composite *> composites;
  int32_t savedWind = 0, savedLimitState = 0;
};

// Independent forms of the wave formulas: omega / 2a = pi / (86400 a), and a
// lag of t / 2 x sqrt(86400 / (pi a)) seconds.
double expectedDamping(double t, double a) { return std::exp(-t * std::sqrt(M_PI / (86400 * a))); }
double expectedLagHours(double t, double a) {
  return t / 2 * std::sqrt(86400 / (M_PI * a)) / 3600;
}

TEST_F(Thermal, WorkedUValues) {
  struct Case {
    const char *what;
    std::vector<LayerSpec> layers;
    int direction, wind;
    double u;
  } cases[] = {
      {"0.2 m of lambda 1, wall, calm", {{1.0, 2000, 1000, 0, 0.2}}, 0, 0, 1 / (0.2 + 0.13 + 0.08)},
      {"no layers, slab with load, wind 10", {}, 2, 10, 1 / (0.17 + 0.02)},
      {"no layers, slab without load, wind 4", {}, 1, 4, 1 / (0.10 + 0.04)},
      {"two layers", {{0.5, 1000, 900, 0, 0.1}, {0.04, 30, 1400, 0, 0.08}}, 0, 2,
       1 / (0.2 + 2.0 + 0.13 + 0.06)},
      {"zero conductivity adds nothing", {{0.0, 1000, 900, 0, 0.1}}, 0, 0, 1 / (0.13 + 0.08)},
      {"negative thickness adds nothing", {{1.0, 1000, 900, 0, -0.3}}, 0, 0, 1 / (0.13 + 0.08)},
      // Stored indexes outside their tables are taken at the nearest end.
      {"wind class 42", {}, 0, 42, 1 / (0.13 + 0.02)},
      {"wind class -1", {}, 0, -1, 1 / (0.13 + 0.08)},
      {"direction 7", {}, 7, 0, 1 / (0.17 + 0.08)},
      {"direction -3", {}, -3, 0, 1 / (0.13 + 0.08)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vlDefaultWindSpeed = c.wind;
    EXPECT_NEAR(vlCompositeUValue(composite(c.layers), c.direction), c.u, 1e-12);
  }
  vlDefaultWindSpeed = 0;
  EXPECT_NEAR(vlCompositeUValue(composite({{1.0, 2000, 1000, 0, 0.2}}), 0), 2.4390243902439, 1e-12);
}

// EN ISO 6946, unventilated air layers: classes of whole millimetres and
// the columns in dRsi's order (horizontal, upward, downward); upward heat
// flow meets the lowest resistance, downward the highest.
TEST_F(Thermal, AirLayerResistanceByIsoMillimetres) {
  struct Case {
    double thickness;
    double r[3];
  } cases[] = {
      {0.0049, {0, 0, 0}},            {0.005, {0.11, 0.11, 0.11}},
      {0.006, {0.11, 0.11, 0.11}},    {0.007, {0.13, 0.13, 0.13}},
      {0.0099, {0.13, 0.13, 0.13}},   {0.010, {0.15, 0.15, 0.15}},
      {0.015, {0.17, 0.16, 0.17}},    {0.020, {0.17, 0.16, 0.17}},
      {0.0249, {0.17, 0.16, 0.17}},   {0.025, {0.18, 0.16, 0.19}},
      {0.06, {0.18, 0.16, 0.19}},     {0.25, {0.18, 0.16, 0.19}},
      {3.0, {0.18, 0.16, 0.19}},      {1e300, {0.18, 0.16, 0.19}},
      // A negative thickness is the thinnest class, not a huge unsigned one.
      {-0.3, {0, 0, 0}},              {-1e300, {0, 0, 0}},
      {std::numeric_limits<double>::quiet_NaN(), {0, 0, 0}},
      {std::numeric_limits<double>::infinity(), {0.18, 0.16, 0.19}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.thickness);
    for (int direction = 0; direction < 3; direction++)
      EXPECT_DOUBLE_EQ(vlMaterialResistance(air, c.thickness, direction), c.r[direction]);
  }
  // Only the first material is air: the same record elsewhere is t / lambda.
  Material *other = material(0.03, 1.2, 1000);
  EXPECT_NEAR(vlMaterialResistance(other, 0.06, 0), 2.0, 1e-12);
  // An air layer inside a composite: 0.25 m in a wall, calm.
  Composite *cavity = composite({});
  addLayer(cavity, air, 0.25);
  EXPECT_NEAR(vlCompositeUValue(cavity, 0), 1 / (0.18 + 0.13 + 0.08), 1e-12);
}

// A worked EN ISO 6946 wall, built independently: 20 mm gypsum plaster
// (lambda 0.40), 100 mm brick (0.77), 20 mm unventilated cavity, 100 mm
// mineral wool (0.040), 100 mm brick, Rsi 0.13 and Rse by wind class.
TEST_F(Thermal, WorkedIsoWallUValue) {
  Composite *wall = composite({{0.40, 1200, 1000, 0, 0.02}, {0.77, 1700, 1000, 0, 0.10}});
  addLayer(wall, air, 0.02);
  addLayer(wall, material(0.040, 30, 1000), 0.10);
  addLayer(wall, material(0.77, 1700, 1000), 0.10);
  const double layers = 0.02 / 0.40 + 0.10 / 0.77 + 0.17 + 0.10 / 0.040 + 0.10 / 0.77;
  struct Case {
    int wind;
    double rse;
  } cases[] = {{0, 0.08}, {2, 0.06}, {4, 0.04}, {10, 0.02}};
  for (const Case &c : cases) {
    vlDefaultWindSpeed = c.wind;
    EXPECT_NEAR(vlCompositeUValue(wall, 0), 1 / (0.13 + layers + c.rse), 0.001) << c.wind;
  }
  vlDefaultWindSpeed = 0;
  // 1 / (0.13 + 0.05 + 0.12987 + 0.17 + 2.5 + 0.12987 + 0.08) = 1 / 3.18974, calm.
  EXPECT_NEAR(vlCompositeUValue(wall, 0), 0.3135, 0.001);
  // A 20 mm cavity in a floor: upward 0.16, downward 0.17, never 0.
  EXPECT_NEAR(1 / vlCompositeUValue(wall, 1) - 0.10 - 0.08, layers - 0.01, 1e-9);
  EXPECT_NEAR(1 / vlCompositeUValue(wall, 2) - 0.17 - 0.08, layers, 1e-9);
}

TEST_F(Thermal, DampingAndTimeLag) {
  // Concrete: a = 1.75 / (2300 x 1000).
  double a = 1.75 / (2300.0 * 1000.0);
  Composite *concrete = composite({{1.75, 2300, 1000, 0, 0.2}});
  EXPECT_NEAR(vlMaterialDiffusivity(static_cast<Layer *>(concrete->layers->first->item)->material),
              a, 1e-20);
  EXPECT_NEAR(vlCompositeDamping(concrete), expectedDamping(0.2, a), 1e-12);
  EXPECT_NEAR(vlCompositeDamping(concrete), 0.25094, 1e-4);
  EXPECT_NEAR(vlCompositeTimeLag(concrete), expectedLagHours(0.2, a), 1e-9);
  EXPECT_NEAR(vlCompositeTimeLag(concrete), 5.281, 1e-3);

  // Layers multiply their damping and add their lags.
  double b = 0.04 / (30.0 * 1400.0);
  Composite *sandwich = composite({{1.75, 2300, 1000, 0, 0.1}, {0.04, 30, 1400, 0, 0.05}});
  EXPECT_NEAR(vlCompositeDamping(sandwich), expectedDamping(0.1, a) * expectedDamping(0.05, b),
              1e-12);
  EXPECT_NEAR(vlCompositeTimeLag(sandwich), expectedLagHours(0.1, a) + expectedLagHours(0.05, b),
              1e-9);

  // Without density or specific heat the wave passes: damping 1, no lag.
  for (LayerSpec s : {LayerSpec{1.0, 0, 1000, 0, 0.3}, LayerSpec{1.0, 1000, 0, 0, 0.3},
                      LayerSpec{-1.0, 1000, 1000, 0, 0.3}}) {
    Composite *c = composite({s});
    EXPECT_EQ(vlCompositeDamping(c), 1.0);
    EXPECT_EQ(vlCompositeTimeLag(c), 0.0);
  }
  EXPECT_EQ(vlCompositeDamping(composite({})), 1.0);
  EXPECT_EQ(vlCompositeTimeLag(composite({})), 0.0);
}

TEST_F(Thermal, WeightModulusAndThickness) {
  Composite *slab = composite({{1.75, 2500, 1000, 30000, 0.2}, {0.04, 100, 1000, 1000, 0.05}});
  vlDefaultLimitStateDesign = 1;
  EXPECT_NEAR(vlCompositeWeight(slab), 9.80665 * (0.2 * 2500 + 0.05 * 100) * 1.35, 1e-9);
  EXPECT_NEAR(vlLayerWeight(static_cast<Layer *>(slab->layers->first->item)),
              9.80665 * 0.2 * 2500 * 1.35, 1e-9);
  vlDefaultLimitStateDesign = 0;
  EXPECT_NEAR(vlCompositeWeight(slab), 9.80665 * (0.2 * 2500 + 0.05 * 100), 1e-9);

  EXPECT_NEAR(vlCompositeThickness(slab), 0.25, 1e-15);
  EXPECT_EQ(vlCompositeWidth(slab), vlCompositeThickness(slab));
  EXPECT_NEAR(vlCompositeModulus(slab), (30000 * 0.2 + 1000 * 0.05) / 0.25, 1e-9);

  // No layers, or layers of no thickness: 0, not 0 / 0.
  EXPECT_EQ(vlCompositeModulus(composite({})), 0.0);
  EXPECT_EQ(vlCompositeModulus(composite({{1, 1, 1, 500, 0}})), 0.0);
  EXPECT_EQ(vlCompositeWeight(composite({})), 0.0);

  // A missing composite counts as one without layers.
  EXPECT_EQ(vlCompositeThickness(nullptr), 0.0);
  EXPECT_EQ(vlCompositeModulus(nullptr), 0.0);
  EXPECT_EQ(vlCompositeWeight(nullptr), 0.0);
  EXPECT_EQ(vlCompositeDamping(nullptr), 1.0);
  EXPECT_EQ(vlCompositeTimeLag(nullptr), 0.0);
  vlDefaultWindSpeed = 0;
  EXPECT_NEAR(vlCompositeUValue(nullptr, 0), 1 / (0.13 + 0.08), 1e-12);

  Material *m = material(2.0, 8.0, 0.5);
  EXPECT_NEAR(vlMaterialEffusivity(m), std::sqrt(2.0 * 8.0 * 0.5), 1e-15);
}

TEST(ThermalZone, RecordsOwnTheirSpecifications) {
  ThermalZone *zone = vlNewThermalZone();
  ASSERT_NE(zone, nullptr);
  EXPECT_STREQ(zone->name, "");
  EXPECT_STREQ(zone->description, "");
  for (int i = 0; i < 3; i++) {
    ThermalSpecification *specification = vlNewThermalSpecification();
    ASSERT_NE(specification, nullptr);
    for (double value : specification->values) EXPECT_EQ(value, 0.0);
    EXPECT_EQ(specification->flag, 0);
    mmAppendItem(zone->specifications, specification);
  }
  vlFreeThermalZone(zone);  // the sanitizer build checks that nothing leaks
}

}  // namespace
