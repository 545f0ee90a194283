// Smoothed outlines kept between pointer events: hover picking runs on every
// mouse move, and smoothing a long slab outline each time costs more than the
// rest of the pick over a large floor.
#pragma once

#include <cstdint>

struct Region;

// The region smoothed with `steps` steps (kwSmoothRegion), made on first use
// and kept while the region's vertices stay the same (they are checked by a
// digest of their positions on every call). Null when it cannot be made. The
// cache owns the result; it is valid until the next call.
const Region *vlCachedSmoothRegion(const Region *region, int32_t steps);
