// Layers: one thickness of one material inside a composite (construction).
// The composite owns its layers (vlFreeLayer); the material's users list and
// the layer's two pointers refer to records owned elsewhere.
#pragma once

struct Composite;
struct Material;

struct Layer {
  Composite *composite;  // the composite it belongs to
  Material *material;    // its material
  double thickness;      // metres
};

// A layer of 0.25 m without composite or material; null when allocation fails.
Layer *vlNewLayer();
// Releases the layer only; null is ignored. Free function of Composite.layers.
void vlFreeLayer(void *layer);

// Weight per square metre of the layer, N: vlDefaultGravity x t x rho, times
// 1.35 when vlDefaultLimitStateDesign is 1. 0 for a layer without material.
double vlLayerWeight(const Layer *layer);
// Damping of the daily temperature wave through the layer:
// exp(-t sqrt(omega / 2a)), omega = 2 pi / 86400; 1 when the material's
// diffusivity a is not > 0 (or the layer has no material).
double vlLayerDamping(const Layer *layer);
