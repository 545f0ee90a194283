// Palette: the colour table, its DXF colour numbers and the byte conversions.
#include "model/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>
#include <set>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Rgb &c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// Runs a byte-writing conversion on outputs preset to (7, 7, 7), so that a
// call which must leave them alone shows it.
template <typename F> Rgb written(F convert)
{
    unsigned char r = 7, g = 7, b = 7;
    convert(&r, &g, &b);
    return {r, g, b};
}
const Rgb untouched{7, 7, 7};

Rgb paletteColour(int index)
{
    return written([&](unsigned char *r, unsigned char *g, unsigned char *b) { vlPaletteColour(index, r, g, b); });
}
Rgb unpacked(int value)
{
    return written([&](unsigned char *r, unsigned char *g, unsigned char *b) { vlUnpackColour(value, r, g, b); });
}

TEST(Palette, ColourOfAnIndex)
{
    const struct { int index; Rgb expected; } cases[] = {
        {14, {255, 0, 0}}, {9, {255, 255, 255}}, {0, {255, 255, 255}}, {1, {0, 0, 0}},
        {5, {0x99, 0x99, 0x99}}, {134, {0, 0xFF, 0xFF}}, {249, {0x4C, 0x26, 0x2F}},
        // Outside the table: the fallback black, never the caller's old values.
        {250, {0, 0, 0}}, {-1, {0, 0, 0}}, {INT_MAX, {0, 0, 0}}, {INT_MIN, {0, 0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paletteColour(c.index), c.expected) << "index " << c.index;
}

TEST(Palette, IndexOfAColour)
{
    const struct { int r, g, b, expected; } cases[] = {
        {255, 0, 0, 14}, {1, 2, 3, 0}, {255, 255, 255, 9}, {0, 0, 0, 1},
        {255 + 256, 256, 0, 14},    // red and green are taken as bytes
        {0, 0xFE, 0x100, 94},       // blue is used whole: 0x00FE00 + 0x100 is 0x00FF00
        {0, 0, INT_MAX, 0}, {0, 0, INT_MIN, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vlPaletteIndex(c.r, c.g, c.b), c.expected) << Rgb{c.r, c.g, c.b};
    // Every entry but the marker 0 is found again from its own bytes.
    for (int i = 1; i < vlPaletteSize; i++) {
        Rgb c = paletteColour(i);
        EXPECT_EQ(vlPaletteIndex(c.r, c.g, c.b), i);
    }
}

TEST(Palette, TableShape)
{
    EXPECT_EQ(vlDefaultPalette[0], 0xFFFFFFFFu);
    std::set<uint32_t> seen(vlDefaultPalette, vlDefaultPalette + vlPaletteSize);
    EXPECT_EQ(seen.size(), size_t(vlPaletteSize)) << "a colour occurs twice";
    for (int i = 1; i <= 9; i++) {
        Rgb c = paletteColour(i);
        EXPECT_TRUE(c.r == c.g && c.g == c.b) << "entry " << i << " is no grey";
    }
    // The full colour of hue group g (entry 14 + 10 g) is saturated and lies
    // 15 g degrees round the colour wheel from red.
    for (int g = 0; g < 24; g++) {
        Rgb c = paletteColour(14 + 10 * g);
        int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
        ASSERT_EQ(high, 255);
        ASSERT_EQ(low, 0);
        double hue = c.r == high ? 60.0 * (c.g - c.b) / 255 : c.g == high ? 120 + 60.0 * (c.b - c.r) / 255
                                                                          : 240 + 60.0 * (c.r - c.g) / 255;
        hue = std::fmod(hue + 360, 360);
        EXPECT_NEAR(hue, 15.0 * g, 1.0) << "group " << g;
    }
}

TEST(Palette, DxfColourNumbers)
{
    EXPECT_EQ(vlAcadPalette[14], 10);
    EXPECT_EQ(vlAcadPalette[249], 249);
    const int greys[10] = {250, 250, 250, 251, 251, 252, 253, 254, 254, 255};
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(vlAcadPalette[i], greys[i]) << "entry " << i;
    const int offsets[10] = {8, 6, 4, 2, 0, 1, 3, 5, 7, 9};
    std::set<int> used;
    for (int g = 0; g < 24; g++)
        for (int k = 0; k < 10; k++) {
            int base = 10 + 10 * g;
            EXPECT_EQ(vlAcadPalette[base + k], base + offsets[k]) << "entry " << base + k;
            used.insert(vlAcadPalette[base + k]);
        }
    EXPECT_EQ(used.size(), 240u) << "two hue entries share a DXF colour";
}

TEST(Palette, UnpackAndPack)
{
    const struct { int value; Rgb expected; } cases[] = {
        {0xFF8040, {255, 128, 64}}, {0, {0, 0, 0}}, {0x1000000, {0, 0, 0}},
        {-1, {255, 255, 255}},   // entry 0 held in an int reads as white
        {0x1000001, untouched}, {INT_MAX, untouched},
    };
    for (const auto &c : cases)
        EXPECT_EQ(unpacked(c.value), c.expected) << std::hex << c.value;

    EXPECT_EQ(vlPackColour(255, 128, 64), 0xFF8040);
    EXPECT_EQ(vlPackColour(256 + 1, -256 + 2, 3), 0x010203);   // red and green masked
    EXPECT_EQ(vlPackColour(0, 0, 256), 0x100);                 // blue whole
    EXPECT_EQ(vlPackColour(255, 255, INT_MAX), int(0xFFFF00u + 0x7FFFFFFFu));   // wraps, no overflow
    for (int i = 1; i < vlPaletteSize; i++) {
        Rgb c = paletteColour(i);
        EXPECT_EQ(unpacked(vlPackColour(c.r, c.g, c.b)), c);
    }
}

} // namespace
