// Lights ("Lamp" in the interface): point lights of the renderer.
// Document.lights owns the lights (vlFreeLight).
#pragma once

#include <cstdint>

#include "geometry/vector.h"
#include "model/object.h"

// Type code vlTypeLight.
struct Light : ObjectHeader {
  Vector position{0, 0, 3, 1};  // z is the lamp's height property
  int32_t colour = 8;           // palette index (the flooding)
};

// An unregistered light with its attribute list and the defaults of
// vlInitLight; null when allocation fails.
Light *vlNewLight();
// Not selected, no group, position (0, 0, 3, 1), colour 8.
void vlInitLight(Light *light);
// Frees the attribute list, gives the id back and releases the light; it
// does not unlink. Null is ignored. Free function of Document.lights.
void vlFreeLight(void *light);
// A registered copy: same group, attribute copies, position and colour. Not
// linked. Null when allocation fails.
Light *vlCopyLight(const Light *source);
// Appends the light to Document.lights and its group's records.
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkLight(Light *light);
// Removes the light from the same lists.
void vlUnlinkLight(Light *light);
