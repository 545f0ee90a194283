// The components report: the thermal take-off of the building envelope. The
// selected walls with all their openings and the selected slabs, floor by
// floor, each with its floor, group, composite, orientation, dimensions,
// area, volume, U value and heat-loss coefficient, a subtotal per kind, and a
// summary (volume, envelope area, opening rate, total heat-loss coefficient
// and heat-loss power at the design temperature difference).
#pragma once

#include <string>

// The whole page. Text is built by appending to five buffers (summary, list
// head, walls, openings, slabs) joined once at the end, so the work is linear
// in the number of listed elements.
std::wstring kvFormatComponentsReport();
