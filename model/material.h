// Materials: the physical, rendering and shading properties of the
// construction catalogue (Document.materials), the thickness classes of air
// layers, and the quantities computed per material.
// Document.materials owns its materials (vlFreeMaterial); a material's users
// list only refers to the layers made of it, which their composites own.
#pragma once

struct List;

struct Material {
  char name[256];             // UTF-8
  int selected;               // set by the composite page when the row hides
  double density;             // kg per cubic metre
  double conductivity;        // W per metre and kelvin
  double specificHeat;        // J per kilogram and kelvin
  double humidityResistance;  // water-vapour resistance factor
  double elasticModulus;
  double hatch;               // hatch pattern of the construction profile
  double texture;             // procedural texture of generated solids (rounded)
  double scale;               // texture scale of generated solids
  double colour;              // palette index of generated solids (rounded)
  double alpha, delta, xi;    // shading coefficients of the ray tracer
  List *users;                // layers made of this material (owns nothing)
};

// The surface and air-layer resistance tables (dRsi, dRse, dAirResistance)
// and their range-checked readers live with the settings (model/settings.h).

// A material with an empty users list (compare by address, no free function)
// and the defaults of vlInitMaterial; null when allocation fails.
Material *vlNewMaterial();
// Writes the defaults into every field but the users list: empty name,
// selected 0, density 1.2, conductivity 0.03, specific heat 1000, humidity
// resistance, modulus, hatch and texture 0, scale 1, colour 9, shading
// coefficients 0.8, 0.6, 0.2.
void vlInitMaterial(Material *material);
// Frees the users list (not the layers) and the material; null is ignored.
// Free function of Document.materials.
void vlFreeMaterial(void *material);

// lambda / (rho c); 0 when the density or the specific heat is 0.
double vlMaterialDiffusivity(const Material *material);
// Time lag of `thickness` metres of the material, hours:
// t x 0.023032943298089033 / sqrt(a); 0 when the diffusivity a is not > 0.
double vlMaterialTimeLag(const Material *material, double thickness);
// Thermal resistance of `thickness` metres of the material for the heat-flow
// direction. The document's first material is air: its resistance is that of
// an unventilated air layer of that thickness (vlAirLayerResistance).
// Otherwise t / lambda when both are > 0, else 0.
double vlMaterialResistance(const Material *material, double thickness, int direction);
// sqrt(lambda rho c).
double vlMaterialEffusivity(const Material *material);
