// Materials: records, resistance tables and per-material thermal quantities.
#include "model/material.h"

#include <cmath>

#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"

// Half of sqrt(86400 / pi) / 3600: the time lag per metre over sqrt(a).
static const double timeLagPerMetre = 0.023032943298089033;

Material *vlNewMaterial() {
  Material *material = mmNew<Material>();
  if (!material) return nullptr;
  // The list has no free function, so freeing it leaves the layers alone.
  material->users = mmNewList(mmCompareAddresses, nullptr);
  if (!material->users) {
    mmDelete(material);
    return nullptr;
  }
  vlInitMaterial(material);
  return material;
}

void vlInitMaterial(Material *material) {
  material->name[0] = 0;
  material->selected = 0;
  material->density = 1.2;
  material->conductivity = 0.03;
  material->specificHeat = 1000;
  material->humidityResistance = 0;
  material->elasticModulus = 0;
  material->hatch = 0;
  material->texture = 0;
  material->scale = 1.0;
  material->colour = 9;
  material->alpha = 0.8;
  material->delta = 0.6;
  material->xi = 0.2;
}

void vlFreeMaterial(void *item) {
  Material *material = static_cast<Material *>(item);
  if (!material) return;
  mmFreeList(material->users);
  mmDelete(material);
}

double vlMaterialDiffusivity(const Material *material) {
  // Either zero would make the divisor below zero.
  if (material->density == 0 || material->specificHeat == 0) return 0;
  return material->conductivity / (material->density * material->specificHeat);
}

double vlMaterialTimeLag(const Material *material, double thickness) {
  double diffusivity = vlMaterialDiffusivity(material);
  // Written as a negation so that NaN also gives 0, along with zero and negative values.
  if (!(diffusivity > 0)) return 0;
  // With the default properties the diffusivity is 0.03 / (1.2 x 1000) = 0.000025 and its root
  // 0.005, so 0.1 m lags about 0.46 hours.
  return thickness * timeLagPerMetre / std::sqrt(diffusivity);
}

// The document's first material stands for air.
static bool isAir(const Material *material) {
  // Air is told by its address at the head of the list, not by name or values, so putting another
  // material first changes which one counts as air.
  return vlVelor && vlVelor->materials && vlVelor->materials->first &&
         vlVelor->materials->first->item == material;
}

double vlMaterialResistance(const Material *material, double thickness, int direction) {
  // Tested first, so the conductivity stored for air plays no part here.
  if (isAir(material)) return vlAirLayerResistance(thickness, direction);
  if (thickness > 0 && material->conductivity > 0) return thickness / material->conductivity;
  return 0;
}

double vlMaterialEffusivity(const Material *material) {
  // The defaults give sqrt(0.03 x 1.2 x 1000) = 6; a negative product would give NaN.
  return std::sqrt(material->conductivity * material->density * material->specificHeat);
}
