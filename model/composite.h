// Composites (constructions): ordered layers from one face to the other, and
// the quantities computed from them (thickness, weight, modulus, U value,
// damping and time lag of the daily temperature wave).
// Document.composites owns its composites (vlFreeComposite); a composite owns
// its layers but not the elements in its users list.
#pragma once

struct List;

struct Composite {
  char name[256];  // UTF-8
  int selected;    // set by the composite page when the row hides
  List *layers;    // Layer records, face to face (owned, vlFreeLayer)
  List *users;     // walls, beams, posts, slabs and openings using it (owns nothing)
};

// A composite with an empty layer list (compare by address, free function
// vlFreeLayer), an empty users list (compare by address, none) and the
// defaults of vlInitComposite; null when allocation fails.
Composite *vlNewComposite();
// Empty name, selected 0; the lists are left as they are.
void vlInitComposite(Composite *composite);
// Frees the layers with their records, the users list without the elements,
// then the composite; null is ignored. Free function of Document.composites.
void vlFreeComposite(void *composite);

// The quantities below take a null composite (an element read from a file
// can lack one) as a composite without layers.

// Sum of the layer thicknesses, metres. vlCompositeWidth is the same value
// under the name the wall and slab code use.
double vlCompositeThickness(const Composite *composite);
double vlCompositeWidth(const Composite *composite);
// Sum of elastic modulus x thickness over the layers, divided by the total
// thickness; 0 for a composite of zero total thickness.
double vlCompositeModulus(const Composite *composite);
// Sum of vlLayerWeight over the layers, N per square metre.
double vlCompositeWeight(const Composite *composite);
// Product of vlLayerDamping over the layers (1 without layers).
double vlCompositeDamping(const Composite *composite);
// Sum of vlMaterialTimeLag over the layers, hours.
double vlCompositeTimeLag(const Composite *composite);
// Thermal transmittance, W per square metre and kelvin:
// 1 / (sum of the layer resistances + dRsi[direction] + dRse[vlDefaultWindSpeed]).
// A direction or a stored wind class outside its table is taken at the
// nearest end of the table.
double vlCompositeUValue(const Composite *composite, int direction);

// Palette index that generated solids of an element of this construction
// take: the colour of the first layer's material, rounded. 9 (the default
// material colour) when the composite is null, has no layers, its first layer
// has no material, or the stored colour is not an index of the palette, so
// that an element read without a usable construction is still drawn.
int vlCompositeColour(const Composite *composite);
