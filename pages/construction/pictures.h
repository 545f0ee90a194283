// The small pictures of the construction catalogue, in XPM form: the 34 hatch
// patterns of materials (16 x 16, picture 0 fully transparent, the others black
// lines on a transparent ground), shown by the heat-flow profile and the
// materials grid, and the 8 texture samples (32 x 16, picture 0 transparent).
#pragma once

inline constexpr int kvHatchPictureCount = 34;
inline constexpr int kvTexturePictureCount = 8;

// The picture at index, or null outside 0..count-1.
const char *const *kvHatchPicture(int index);
const char *const *kvTexturePicture(int index);

// The picture index of a stored hatch or texture value (a double from a file
// or a script): truncated toward zero; -1 when it lies outside the table or
// is not a number, so that no lookup leaves the table.
int kvPictureIndex(double value, int count);
