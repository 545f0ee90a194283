// Bounds and colours: the axis-aligned box that pre-tests every expensive
// geometric query (tolerance kwEpsilon, either "touching counts" or "by more
// than kwEpsilon"), and the floating-point sRGB colour with its blending in
// linear light.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/vector.h"

struct List;

// minimum <= maximum on each axis once filled; both corners have w = 1.
// flag: the ray tracer's shadow mark, 0 on creation.
struct Bounds {
  Vector minimum;
  Vector maximum;
  int32_t flag = 0;
};

// red, green, blue (sRGB-encoded) and alpha, each in 0..1.
struct Colour {
  double red = 1;
  double green = 1;
  double blue = 1;
  double alpha = 1;
};

// ---- Bounds -----------------------------------------------------------------

Bounds* kwNewBounds();  // both corners (0, 0, 0, 1), flag 0; null on failure
void kwFreeBounds(Bounds* bounds);
// Box of a list whose items begin with a Vector (Coordinates); an empty list
// leaves the bounds unchanged. The flag is not touched.
void kwComputeBounds(Bounds* bounds, const List* list);
void kwGrowBounds(Bounds* bounds, const Vector* point);
// Box of `count` points, as kwComputeBounds of a list holding them in that
// order; no points leave the bounds unchanged. The flag is not touched.
void kwComputeBoundsOfPoints(Bounds* bounds, const Vector* points, size_t count);
// 1 when the boxes overlap or touch within kwEpsilon on all three axes.
// Inline: the booleans ask it of every face of a large solid.
inline int kwBoundsIntersect(const Bounds* a, const Bounds* b) {
  return a->minimum.x <= b->maximum.x + kwEpsilon && b->minimum.x - kwEpsilon <= a->maximum.x &&
         a->minimum.y <= b->maximum.y + kwEpsilon && b->minimum.y - kwEpsilon <= a->maximum.y &&
         a->minimum.z <= b->maximum.z + kwEpsilon && b->minimum.z - kwEpsilon <= a->maximum.z;
}
// 1 when the boxes overlap by at least kwEpsilon on all three axes.
int kwBoundsOverlap(const Bounds* a, const Bounds* b);
// 1 when inner lies in outer within kwEpsilon (touching allowed).
int kwBoundsContain(const Bounds* outer, const Bounds* inner);
// 1 when inner lies in outer with a margin of at least kwEpsilon on every side.
int kwBoundsContainStrictly(const Bounds* outer, const Bounds* inner);
// The face of a against which b lies: 1 min x, 2 max x, 3 min y, 4 max y,
// 5 min z, 6 max z; 0 for none (and for edge or corner contacts).
int kwBoundsContactFace(const Bounds* a, const Bounds* b);
// 2 outside by more than kwEpsilon, 3 within kwEpsilon of a face, 1 inside.
int kwClassifyPointInBounds(const Bounds* bounds, const Vector* point);
void kwUnionBounds(Bounds* out, const Bounds* a, const Bounds* b);
void kwPrintBounds(const Bounds* bounds);

// ---- Colours ------------------------------------------------------------------

Colour* kwNewColour();  // (1, 1, 1, 1); null on failure
void kwFreeColour(Colour* colour);
// out = the colour at fraction t from a to b, mixed in linear light; red,
// green and blue of out are written, its alpha is not.
void kwBlendColours(const Colour* a, const Colour* b, double t, Colour* out);
// sRGB to linear light for red, green and blue (alpha not written).
void kwLineariseColour(const Colour* colour, Colour* out);
// From hue (degrees), saturation and lightness (percent); alpha not written.
void kwColourFromHsl(Colour* colour, double hue, double saturation, double lightness);
double kwHueToChannel(double m1, double m2, double hue);
// 0 when red, green and blue are exactly equal, else 1.
int kwCompareColours(const Colour* a, const Colour* b);
