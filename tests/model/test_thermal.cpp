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

// EN ISO 6946, unventilated air layers: the table's rows at 0, 5, 7, 10, 15,
// 25, 50, 100 and 300 mm, linear between them, in dRsi's column order
// (horizontal, upward, downward). Upward heat flow meets the lowest
// resistance, which stops growing at 15 mm; horizontal stops at 25 mm;
// downward grows up to 300 mm. Expected values are the standard's rows and
// their hand-interpolated values.
TEST_F(Thermal, AirLayerResistanceFollowsTheIsoTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double thickness;
    double r[3];
  } cases[] = {
      {0.0025, {0.055, 0.055, 0.055}},  {0.005, {0.11, 0.11, 0.11}},     {0.006, {0.12, 0.12, 0.12}},
      {0.007, {0.13, 0.13, 0.13}},      {0.010, {0.15, 0.15, 0.15}},     {0.012, {0.158, 0.154, 0.158}},
      {0.015, {0.17, 0.16, 0.17}},      {0.020, {0.175, 0.16, 0.18}},    {0.025, {0.18, 0.16, 0.19}},
      {0.035, {0.18, 0.16, 0.198}},     {0.050, {0.18, 0.16, 0.21}},     {0.075, {0.18, 0.16, 0.215}},
      {0.100, {0.18, 0.16, 0.22}},      {0.200, {0.18, 0.16, 0.225}},    {0.300, {0.18, 0.16, 0.23}},
      // Past the table's thickest layer its last row holds.
      {3.0, {0.18, 0.16, 0.23}},        {1e300, {0.18, 0.16, 0.23}},     {inf, {0.18, 0.16, 0.23}},
      // No layer: nothing, also for thicknesses that are no number at all.
      {0, {0, 0, 0}},                   {-0.3, {0, 0, 0}},               {-1e300, {0, 0, 0}},
      {nan, {0, 0, 0}},                 {-inf, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.thickness);
    for (int direction = 0; direction < 3; direction++)
      EXPECT_NEAR(vlMaterialResistance(air, c.thickness, direction), c.r[direction], 1e-12) << direction;
  }
  // Only the first material is air: the same record elsewhere is t / lambda.
  Material *other = material(0.03, 1.2, 1000);
  EXPECT_NEAR(vlMaterialResistance(other, 0.06, 0), 2.0, 1e-12);
}

// U values of constructions by the standard's method, written out by hand:
// U = 1 / (Rsi + sum of the layers' d / lambda + the air layers' tabulated
// resistance (interpolated) + Rse), with Rsi 0.13 horizontal, 0.10 upward,
// 0.17 downward and Rse of the wind class (0.04 at class 4, the standard's
// conventional value).
TEST_F(Thermal, UValuesOfConstructionsByTheIsoMethod) {
  const double AIR = 0;  // a layer of the document's first material
  struct Layer {
    double conductivity, thickness;
  };
  struct Case {
    const char *what;
    std::vector<Layer> layers;
    int direction, wind;
    double u;
  } cases[] = {
      {"cavity wall, 50 mm cavity",
       {{0.77, 0.102}, {AIR, 0.050}, {0.19, 0.100}, {0.57, 0.013}}, 0, 4,
       1 / (0.13 + 0.102 / 0.77 + 0.18 + 0.100 / 0.19 + 0.013 / 0.57 + 0.04)},
      {"timber-frame wall, 12 mm service gap",
       {{0.25, 0.0125}, {0.035, 0.140}, {AIR, 0.012}, {0.13, 0.011}}, 0, 4,
       1 / (0.13 + 0.0125 / 0.25 + 0.140 / 0.035 + 0.158 + 0.011 / 0.13 + 0.04)},
      {"pitched roof, 100 mm void, heat flow upward",
       {{0.25, 0.0125}, {AIR, 0.100}, {0.04, 0.200}, {0.13, 0.020}}, 1, 4,
       1 / (0.10 + 0.0125 / 0.25 + 0.16 + 0.200 / 0.04 + 0.020 / 0.13 + 0.04)},
      {"suspended floor, 300 mm void, heat flow downward",
       {{0.13, 0.022}, {AIR, 0.300}, {0.035, 0.100}}, 2, 4,
       1 / (0.17 + 0.022 / 0.13 + 0.23 + 0.100 / 0.035 + 0.04)},
      {"slab over a 75 mm void, downward, calm",
       {{2.0, 0.150}, {AIR, 0.075}}, 2, 0,
       1 / (0.17 + 0.150 / 2.0 + 0.215 + 0.08)},
      {"double glazing, 12 mm gap", {{1.0, 0.004}, {AIR, 0.012}, {1.0, 0.004}}, 0, 4,
       1 / (0.13 + 0.004 + 0.158 + 0.004 + 0.04)},
      {"brick wall with a 3 mm gap", {{0.77, 0.215}, {AIR, 0.003}}, 0, 2,
       1 / (0.13 + 0.215 / 0.77 + 0.066 + 0.06)},
      {"two air layers, 20 and 8 mm", {{AIR, 0.020}, {0.2, 0.015}, {AIR, 0.008}}, 0, 4,
       1 / (0.13 + 0.175 + 0.015 / 0.2 + (0.13 + 0.02 / 3) + 0.04)},
      {"flat roof, 35 mm gap, upward, windy",
       {{1.75, 0.200}, {AIR, 0.035}, {0.03, 0.080}}, 1, 10,
       1 / (0.10 + 0.200 / 1.75 + 0.16 + 0.080 / 0.03 + 0.02)},
      {"timber floor on 20 mm battens, downward", {{0.13, 0.025}, {AIR, 0.020}}, 2, 4,
       1 / (0.17 + 0.025 / 0.13 + 0.18 + 0.04)},
      {"block wall, 200 mm cavity", {{0.5, 0.100}, {AIR, 0.200}, {0.5, 0.100}}, 0, 4,
       1 / (0.13 + 0.100 / 0.5 + 0.18 + 0.100 / 0.5 + 0.04)},
      {"ceiling board with a 6 mm gap, upward", {{0.2, 0.010}, {AIR, 0.006}}, 1, 4,
       1 / (0.10 + 0.010 / 0.2 + 0.12 + 0.04)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Composite *built = composite({});
    for (const Layer &l : c.layers)
      addLayer(built, l.conductivity == AIR ? air : material(l.conductivity, 1000, 1000), l.thickness);
    vlDefaultWindSpeed = c.wind;
    EXPECT_NEAR(vlCompositeUValue(built, c.direction), c.u, 0.001);
  }
}

// A worked EN ISO 6946 wall, built independently: 20 mm gypsum plaster
// (lambda 0.40), 100 mm brick (0.77), 20 mm unventilated cavity (0.175,
// halfway between the 15 and 25 mm rows), 100 mm mineral wool (0.040), 100 mm
// brick, Rsi 0.13 and Rse by wind class.
TEST_F(Thermal, WorkedIsoWallUValue) {
  Composite *wall = composite({{0.40, 1200, 1000, 0, 0.02}, {0.77, 1700, 1000, 0, 0.10}});
  addLayer(wall, air, 0.02);
  addLayer(wall, material(0.040, 30, 1000), 0.10);
  addLayer(wall, material(0.77, 1700, 1000), 0.10);
  const double layers = 0.02 / 0.40 + 0.10 / 0.77 + 0.175 + 0.10 / 0.040 + 0.10 / 0.77;
  struct Case {
    int wind;
    double rse;
  } cases[] = {{0, 0.08}, {2, 0.06}, {4, 0.04}, {10, 0.02}};
  for (const Case &c : cases) {
    vlDefaultWindSpeed = c.wind;
    EXPECT_NEAR(vlCompositeUValue(wall, 0), 1 / (0.13 + layers + c.rse), 0.001) << c.wind;
  }
  vlDefaultWindSpeed = 0;
  // 1 / (0.13 + 0.05 + 0.12987 + 0.175 + 2.5 + 0.12987 + 0.08) = 1 / 3.19474, calm.
  EXPECT_NEAR(vlCompositeUValue(wall, 0), 0.3130, 0.001);
  // The 20 mm cavity in a floor: upward 0.16, downward 0.18, never 0.
  EXPECT_NEAR(1 / vlCompositeUValue(wall, 1) - 0.10 - 0.08, layers - 0.015, 1e-9);
  EXPECT_NEAR(1 / vlCompositeUValue(wall, 2) - 0.17 - 0.08, layers + 0.005, 1e-9);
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
