// The pictures of the property grid's style cells, in XPM form, made once:
// the sixteen symbol styles (24 x 24, transparent, black and light grey,
// drawn from the plan view's own symbols), the three opening styles (64 x 64:
// a rectangular, an elliptical and an arch-headed window) and the ten
// distribution chart styles (48 x 48, one small chart of each kind). Each
// table returns picture i of style i, or null outside its styles; the
// pictures live as long as the program.
#pragma once

// A table of pictures: picture(i) for i in 0..count-1.
typedef const char *const *(*kvPictureTable)(int index);

inline constexpr int kvSymbolStyleCount = 16;
inline constexpr int kvOpeningStyleCount = 3;
inline constexpr int kvDistributionStyleCount = 10;

const char *const *kvSymbolStyleIcons(int style);
const char *const *kvOpeningStylePicture(int style);
const char *const *kvDistributionStylePicture(int style);
