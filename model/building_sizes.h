// Sizes a building can have: what the element-making entries (script
// primitives, tools) accept for heights, thicknesses, widths, lengths,
// scales, styles and palette indexes, and the texts that say why a size or an
// outline was refused. A negative height turns a solid inside out, a size of
// 1e308 overflows the solid builders into NaN volumes, a style past its list
// picks no drawing, and all of them would flow on into quantities, analyses
// and saved files.
#pragma once

#include <cmath>

// The largest size of an element, metres (100 km: beyond any building, well
// within the precision of the solids).
inline constexpr double vlSizeLimit = 1e5;
// The largest floor scale (the property grid's bound; a new floor's minor
// scale is 1e6).
inline constexpr double vlScaleLimit = 1e9;

// The values one field of an element takes: from `low` to `high`, each end
// included unless marked open. NaN and infinities hold no range; nor does -0
// one that starts at a closed 0 (a size of -0 keeps its sign through the
// solid builders and the files).
struct vlFieldRange {
  double low, high;
  bool lowOpen = false, highOpen = false;

  bool holds(double value) const {
    if (!(lowOpen ? value > low : value >= low) || !(highOpen ? value < high : value <= high)) return false;
    return lowOpen || low != 0 || !std::signbit(value);
  }
};

// Heights, thicknesses, sills, distances along a wall: 0 to vlSizeLimit.
inline constexpr vlFieldRange vlSizeRange{0, vlSizeLimit};
// Lengths and widths of elements, which have none of 0: above 0 to vlSizeLimit.
inline constexpr vlFieldRange vlLengthRange{0, vlSizeLimit, true};
// Line widths in whole pixels: 1 to vlSizeLimit.
inline constexpr vlFieldRange vlLineWidthRange{1, vlSizeLimit};
// Levels and offsets, either side of 0.
inline constexpr vlFieldRange vlLevelRange{-vlSizeLimit, vlSizeLimit};
// Floor scales: above 0 to vlScaleLimit.
inline constexpr vlFieldRange vlScaleRange{0, vlScaleLimit, true};
// An entry of a list of `count` choices (a justification, a style, a palette
// index), given as a number that is truncated: above -1, below count.
constexpr vlFieldRange vlChoiceRange(int count) { return {-1, static_cast<double>(count), true, true}; }

// The lists of choices.
inline constexpr int vlJustificationCount = 3;  // wall: one face on the axis, centred, the other face
inline constexpr int vlOpeningStyleCount = 3;   // rectangular, elliptical, arch-headed
inline constexpr int vlSignStyleCount = 16;     // the point symbols

// True for a finite size from 0 to vlSizeLimit (NaN and -0 fail).
inline bool vlIsBuildingSize(double value) { return vlSizeRange.holds(value); }

// Interface texts of the refusals.
enum : int {
  vlTextSizeRefused = 1177,     // "Warning! A size no building can have is refused; ...:"
  vlTextOutlineNoArea = 1178,   // "Warning! An outline that encloses no area is refused (...):"
  vlTextOutlineOf = 1179,       // "outline %d of %d"
};
