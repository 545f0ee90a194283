// Bounds and colours: axis-aligned boxes with their tolerance tests and the
// sRGB colour with blending in linear light. Exports the kw* functions of
// bounds.h; both records are usually embedded by value.
#include "geometry/bounds.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/list.h"

// ---- Bounds -----------------------------------------------------------------

Bounds* kwNewBounds() { return mmNew<Bounds>(); }

void kwFreeBounds(Bounds* bounds) { mmDelete(bounds); }

void kwComputeBounds(Bounds* bounds, const List* list) {
  if (!list->first) return;
  const Vector* first = static_cast<const Vector*>(list->first->item);
  bounds->minimum = *first;
  bounds->maximum = *first;
  bounds->minimum.w = bounds->maximum.w = 1;
  for (ListNode* node = list->first; node; node = node->next)
    kwGrowBounds(bounds, static_cast<const Vector*>(node->item));
}

// The three axes of a Vector, for the per-axis loops below.
static double axis(const Vector* v, int i) { return i == 0 ? v->x : i == 1 ? v->y : v->z; }
static double* slot(Vector* v, int i) { return i == 0 ? &v->x : i == 1 ? &v->y : &v->z; }

void kwComputeBoundsOfPoints(Bounds* bounds, const Vector* points, size_t count) {
  if (count == 0) return;
  bounds->minimum = points[0];
  bounds->maximum = points[0];
  bounds->minimum.w = bounds->maximum.w = 1;
#if defined(__SSE2__)
  // kwGrowBounds point by point, in lanes: max(x, highest) is x only where
  // x > highest, and min(x, lowest) x only where x < lowest (neither where x
  // or the bound is not a number); as the box only grows, lowest <= highest,
  // and x above the one is never below the other. Large arrays pass here (a
  // wall's solid after each cut), so the lanes pay.
  __m128d lowXY = _mm_loadu_pd(&points[0].x), highXY = lowXY, lowZ = _mm_set_sd(points[0].z), highZ = lowZ;
  for (size_t i = 0; i < count; i++) {
    const __m128d xy = _mm_loadu_pd(&points[i].x), z = _mm_load_sd(&points[i].z);
    highXY = _mm_max_pd(xy, highXY);
    lowXY = _mm_min_pd(xy, lowXY);
    highZ = _mm_max_sd(z, highZ);
    lowZ = _mm_min_sd(z, lowZ);
  }
  _mm_storeu_pd(&bounds->minimum.x, lowXY);
  _mm_storeu_pd(&bounds->maximum.x, highXY);
  _mm_store_sd(&bounds->minimum.z, lowZ);
  _mm_store_sd(&bounds->maximum.z, highZ);
#else
  for (size_t i = 0; i < count; i++) kwGrowBounds(bounds, &points[i]);
#endif
}

void kwGrowBounds(Bounds* bounds, const Vector* point) {
  for (int i = 0; i < 3; i++) {
    double p = axis(point, i);
    if (p > axis(&bounds->maximum, i))
      *slot(&bounds->maximum, i) = p;
    else if (p < axis(&bounds->minimum, i))
      *slot(&bounds->minimum, i) = p;
  }
}

int kwBoundsOverlap(const Bounds* a, const Bounds* b) {
  for (int i = 0; i < 3; i++)
    if (!(axis(&a->minimum, i) <= axis(&b->maximum, i) - kwEpsilon &&
          axis(&b->minimum, i) + kwEpsilon <= axis(&a->maximum, i)))
      return 0;
  return 1;
}

int kwBoundsContain(const Bounds* outer, const Bounds* inner) {
  for (int i = 0; i < 3; i++)
    if (!(axis(&outer->minimum, i) <= axis(&inner->minimum, i) + kwEpsilon &&
          axis(&inner->maximum, i) - kwEpsilon <= axis(&outer->maximum, i)))
      return 0;
  return 1;
}

int kwBoundsContainStrictly(const Bounds* outer, const Bounds* inner) {
  for (int i = 0; i < 3; i++)
    if (!(axis(&outer->minimum, i) <= axis(&inner->minimum, i) - kwEpsilon &&
          axis(&inner->maximum, i) + kwEpsilon <= axis(&outer->maximum, i)))
      return 0;
  return 1;
}

static bool touch(double p, double q) { return fabs(p - q) <= kwEpsilon; }

// b lies against a on axis i (either side).
static bool touchOnAxis(const Bounds* a, const Bounds* b, int i) {
  return touch(axis(&b->maximum, i), axis(&a->minimum, i)) ||
         touch(axis(&b->minimum, i), axis(&a->maximum, i));
}

// b overlaps a by more than kwEpsilon on axis i.
static bool overlapOnAxis(const Bounds* a, const Bounds* b, int i) {
  double size = axis(&b->maximum, i) - axis(&b->minimum, i);
  return axis(&b->minimum, i) > axis(&a->minimum, i) - size + kwEpsilon &&
         axis(&b->minimum, i) < axis(&a->maximum, i) - kwEpsilon;
}

int kwBoundsContactFace(const Bounds* a, const Bounds* b) {
  // Edge and corner contacts: touching on two axes at once.
  for (int i = 0; i < 3; i++)
    for (int j = i + 1; j < 3; j++)
      if (touchOnAxis(a, b, i) && touchOnAxis(a, b, j)) return 0;
  for (int i = 0; i < 3; i++) {
    int other1 = (i + 1) % 3, other2 = (i + 2) % 3;
    if (!overlapOnAxis(a, b, other1) || !overlapOnAxis(a, b, other2)) continue;
    if (touch(axis(&b->maximum, i), axis(&a->minimum, i))) return 2 * i + 1;
    if (touch(axis(&b->minimum, i), axis(&a->maximum, i))) return 2 * i + 2;
  }
  return 0;
}

int kwClassifyPointInBounds(const Bounds* bounds, const Vector* point) {
  bool onFace = false;
  for (int i = 0; i < 3; i++) {
    double p = axis(point, i), lo = axis(&bounds->minimum, i), hi = axis(&bounds->maximum, i);
    if (p < lo - kwEpsilon || p > hi + kwEpsilon) return 2;
    if (fabs(p - lo) <= kwEpsilon || fabs(p - hi) <= kwEpsilon) onFace = true;
  }
  return onFace ? 3 : 1;
}

void kwUnionBounds(Bounds* out, const Bounds* a, const Bounds* b) {
  for (int i = 0; i < 3; i++) {
    *slot(&out->minimum, i) = fmin(axis(&a->minimum, i), axis(&b->minimum, i));
    *slot(&out->maximum, i) = fmax(axis(&a->maximum, i), axis(&b->maximum, i));
  }
}

void kwPrintBounds(const Bounds* bounds) {
  kwPrintVector(&bounds->minimum);
  kwPrintVector(&bounds->maximum);
}

// ---- Colours ------------------------------------------------------------------

Colour* kwNewColour() { return mmNew<Colour>(); }

void kwFreeColour(Colour* colour) { mmDelete(colour); }

static double linearise(double c) {
  return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}

static double encode(double c) {
  return c <= 0.0031308 ? 12.92 * c : 1.055 * pow(c, 0.4166666666666667) - 0.055;
}

void kwLineariseColour(const Colour* colour, Colour* out) {
  out->red = linearise(colour->red);
  out->green = linearise(colour->green);
  out->blue = linearise(colour->blue);
}

void kwBlendColours(const Colour* a, const Colour* b, double t, Colour* out) {
  Colour la, lb;
  kwLineariseColour(a, &la);
  kwLineariseColour(b, &lb);
  out->red = encode((1 - t) * la.red + t * lb.red);
  out->green = encode((1 - t) * la.green + t * lb.green);
  out->blue = encode((1 - t) * la.blue + t * lb.blue);
}

double kwHueToChannel(double m1, double m2, double hue) {
  double h = fmod(hue, 360);
  if (h < 0) h += 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

void kwColourFromHsl(Colour* colour, double hue, double saturation, double lightness) {
  double s = saturation / 100, l = lightness / 100;
  if (s == 0) {
    colour->red = colour->green = colour->blue = l;
    return;
  }
  double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  double m1 = 2 * l - m2;
  colour->red = kwHueToChannel(m1, m2, hue + 120);
  colour->green = kwHueToChannel(m1, m2, hue);
  colour->blue = kwHueToChannel(m1, m2, hue - 120);
}

int kwCompareColours(const Colour* a, const Colour* b) {
  return a->red == b->red && a->green == b->green && a->blue == b->blue ? 0 : 1;
}
