// Palette: the 250 fixed colours behind every colour index (vlDefaultPalette),
// their DXF colour numbers (vlAcadPalette), and conversions between an index
// or a packed 0xRRGGBB value and red, green, blue bytes. Static data only.
#pragma once

#include <cstdint>

inline constexpr int vlPaletteSize = 250;

// The colours 0xRRGGBB by index. Entry 0 is 0xFFFFFFFF (reads as white),
// 1 to 9 greys, 10 to 249 24 hue groups of ten. No colour occurs twice.
extern const uint32_t vlDefaultPalette[vlPaletteSize];

// DXF colour number of each palette entry (used by the DXF export).
extern const int32_t vlAcadPalette[vlPaletteSize];

// Writes the red, green and blue bytes of palette entry `index` (red from
// bits 16 to 23, green 8 to 15, blue 0 to 7). An index outside 0..249 gives
// black, the fallback colour.
void vlPaletteColour(int index, unsigned char *red, unsigned char *green, unsigned char *blue);

// Index of the palette entry equal to red x 65536 + green x 256 + blue, red
// and green taken as bytes and blue whole. The last matching entry wins;
// 0 when no entry matches.
int vlPaletteIndex(int red, int green, int blue);

// Writes the bytes of bits 16 to 23, 8 to 15 and 0 to 7 of `value` when the
// value is not above 0x1000000 (so entry 0's 0xFFFFFFFF, which is -1 as an
// int, reads as white); larger values leave the OUT values unchanged.
void vlUnpackColour(int value, unsigned char *red, unsigned char *green, unsigned char *blue);

// red x 65536 + green x 256 + blue, red and green masked to a byte and blue
// used whole (a blue outside 0..255 spills into green and red, modulo 2^32).
int vlPackColour(int red, int green, int blue);
