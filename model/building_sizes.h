// Sizes a building can have: what the element-making entries (script
// primitives, tools) accept for heights, thicknesses, widths and lengths, and
// the texts that say why a size or an outline was refused. A negative height
// turns a solid inside out, a size of 1e308 overflows the solid builders into
// NaN volumes, and both would flow on into quantities and analyses.
#pragma once

// The largest size of an element, metres (100 km: beyond any building, well
// within the precision of the solids).
inline constexpr double vlSizeLimit = 1e5;

// True for a finite size from 0 to vlSizeLimit (NaN fails).
inline bool vlIsBuildingSize(double value) { return value >= 0 && value <= vlSizeLimit; }

// Interface texts of the refusals.
enum : int {
  vlTextSizeRefused = 1177,     // "Warning! A size no building can have is refused; ...:"
  vlTextOutlineNoArea = 1178,   // "Warning! An outline that encloses no area is refused (...):"
  vlTextOutlineOf = 1179,       // "outline %d of %d"
};
