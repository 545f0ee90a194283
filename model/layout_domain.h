// The layout domain: the ground on which the layout optimiser
// (engineering/layout.h) lays out the document's spaces, and on which the
// model shows its best layout.
#pragma once

#include <cstdint>

#include "geometry/bounds.h"

struct Polyline;

// The layout domain. OUT area: the sum of the spaces' areas. The site is the
// first selected slab of the current floor whose region area exceeds that
// sum: OUT box is the bounding box of its outer boundary and the OUT steps
// are its sides in cells, rounded. Without such a slab the domain is a
// rectangle of about three times the total area in the ratio
// vlDefaultLayoutRatio from the origin. A cell size or ratio that is not a
// positive finite number gives 0 steps.
void vlLayoutDomain(double *area, int32_t *stepsX, int32_t *stepsY, Bounds *box);

// The outer boundary of the site: that of the first selected slab of the
// current floor whose region is larger than `area`; null when there is none.
const Polyline *vlLayoutSite(double area);
