// Layers: records and per-layer weight and damping.
#include "model/layer.h"

#include <cmath>

#include "geometry/list.h"
#include "model/material.h"
#include "model/settings.h"

// Angular frequency of the daily temperature wave, radians per second.
static const double dailyOmega = 0.0000727220521664304;

// Load factor of the ultimate limit state.
static const double ultimateLoadFactor = 1.35;

Layer *vlNewLayer() {
  Layer *layer = mmNew<Layer>();
  if (!layer) return nullptr;
  layer->composite = nullptr;
  layer->material = nullptr;
  layer->thickness = 0.25;
  return layer;
}

void vlFreeLayer(void *layer) { mmDelete(static_cast<Layer *>(layer)); }

double vlLayerWeight(const Layer *layer) {
  if (!layer->material) return 0;
  double weight = vlDefaultGravity * layer->thickness * layer->material->density;
  if (vlDefaultLimitStateDesign == 1) weight *= ultimateLoadFactor;
  return weight;
}

double vlLayerDamping(const Layer *layer) {
  if (!layer->material) return 1;
  double diffusivity = vlMaterialDiffusivity(layer->material);
  // A diffusivity of 0 (no density or no specific heat) lets the wave pass;
  // a negative one (nonsense conductivity) would give a root of a negative.
  if (!(diffusivity > 0)) return 1;
  return std::exp(-layer->thickness * std::sqrt(dailyOmega / (2 * diffusivity)));
}
