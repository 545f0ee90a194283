// Palette: the 250 fixed colours that colour indexes of elements, materials
// and overlays stand for, their DXF colour numbers, and the conversions
// between an index or a packed 0xRRGGBB value and red, green, blue bytes.
#include "model/palette.h"

#include <cstdint>

// Row r holds entries 10 r to 10 r + 9. Entry 0 is the "no colour" marker
// 0xFFFFFFFF (it reads as white); 1 to 9 are greys; then 24 hue groups of
// ten, 15 degrees apart from red round to magenta: five shades of the
// saturated hue from dark to full, then five tints from lightest to darkest.
const uint32_t vlDefaultPalette[vlPaletteSize] = {
    0xFFFFFFFF, 0x000000, 0x393939, 0x5F5F5F, 0x7F7F7F, 0x999999, 0xB2B2B2, 0xCCCCCC, 0xDFDFDF, 0xFFFFFF,
    0x4C0000, 0x7F0000, 0x990000, 0xCC0000, 0xFF0000, 0xFF7F7F, 0xCC6666, 0x994C4C, 0x7F3F3F, 0x4C2626,
    0x4C1300, 0x7F1F00, 0x992600, 0xCC3900, 0xFF3F00, 0xFF9F7F, 0xCC7F66, 0x995F4C, 0x7F4F3F, 0x4C2F26,
    0x4C2600, 0x7F3F00, 0x994C00, 0xCC6600, 0xFF7F00, 0xFFBF7F, 0xCC9966, 0x99724C, 0x7F5F3F, 0x4C3926,
    0x4C3900, 0x7F5F00, 0x997200, 0xCC9900, 0xFFBF00, 0xFFDF7F, 0xCCB266, 0x99854C, 0x7F6F3F, 0x4C3F26,
    0x4C4C00, 0x7F7F00, 0x999900, 0xCCCC00, 0xFFFF00, 0xFFFF7F, 0xCCCC66, 0x99994C, 0x7F7F3F, 0x4C4C26,
    0x394C00, 0x5F7F00, 0x729900, 0x99CC00, 0xBFFF00, 0xDFFF7F, 0xB2CC66, 0x85994C, 0x6F7F3F, 0x3F4C26,
    0x264C00, 0x3F7F00, 0x4C9900, 0x66CC00, 0x7FFF00, 0xBFFF7F, 0x99CC66, 0x72994C, 0x5F7F3F, 0x394C26,
    0x134C00, 0x1F7F00, 0x269900, 0x39CC00, 0x3FFF00, 0x9FFF7F, 0x7FCC66, 0x5F994C, 0x4F7F3F, 0x2F4C26,
    0x004C00, 0x007F00, 0x009900, 0x00CC00, 0x00FF00, 0x7FFF7F, 0x66CC66, 0x4C994C, 0x3F7F3F, 0x264C26,
    0x004C13, 0x007F1F, 0x009926, 0x00CC39, 0x00FF3F, 0x7FFF9F, 0x66CC7F, 0x4C995F, 0x3F7F4F, 0x264C2F,
    0x004C26, 0x007F3F, 0x00994C, 0x00CC66, 0x00FF7F, 0x7FFFBF, 0x66CC99, 0x4C9972, 0x3F7F5F, 0x264C39,
    0x004C39, 0x007F5F, 0x009972, 0x00CC99, 0x00FFBF, 0x7FFFDF, 0x66CCB2, 0x4C9985, 0x3F7F6F, 0x264C3F,
    0x004C4C, 0x007F7F, 0x009999, 0x00CCCC, 0x00FFFF, 0x7FFFFF, 0x66CCCC, 0x4C9999, 0x3F7F7F, 0x264C4C,
    0x00394C, 0x005F7F, 0x007299, 0x0099CC, 0x00BFFF, 0x7FDFFF, 0x66B2CC, 0x4C8599, 0x3F6F7F, 0x263F4C,
    0x00264C, 0x003F7F, 0x004C99, 0x0066CC, 0x007FFF, 0x7FBFFF, 0x6699CC, 0x4C7299, 0x3F5F7F, 0x26394C,
    0x00134C, 0x001F7F, 0x002699, 0x0039CC, 0x003FFF, 0x7F9FFF, 0x667FCC, 0x4C5F99, 0x3F4F7F, 0x262F4C,
    0x00004C, 0x00007F, 0x000099, 0x0000CC, 0x0000FF, 0x7F7FFF, 0x6666CC, 0x4C4C99, 0x3F3F7F, 0x26264C,
    0x13004C, 0x1F007F, 0x260099, 0x3900CC, 0x3F00FF, 0x9F7FFF, 0x7F66CC, 0x5F4C99, 0x4F3F7F, 0x2F264C,
    0x26004C, 0x3F007F, 0x4C0099, 0x6600CC, 0x7F00FF, 0xBF7FFF, 0x9966CC, 0x724C99, 0x5F3F7F, 0x39264C,
    0x39004C, 0x5F007F, 0x720099, 0x9900CC, 0xBF00FF, 0xDF7FFF, 0xB266CC, 0x854C99, 0x6F3F7F, 0x3F264C,
    0x4C004C, 0x7F007F, 0x990099, 0xCC00CC, 0xFF00FF, 0xFF7FFF, 0xCC66CC, 0x994C99, 0x7F3F7F, 0x4C264C,
    0x4C0039, 0x7F005F, 0x990072, 0xCC0099, 0xFF00BF, 0xFF7FDF, 0xCC66B2, 0x994C85, 0x7F3F6F, 0x4C263F,
    0x4C0026, 0x7F003F, 0x99004C, 0xCC0066, 0xFF007F, 0xFF7FBF, 0xCC6699, 0x994C72, 0x7F3F5F, 0x4C2639,
    0x4C0013, 0x7F001F, 0x990026, 0xCC0039, 0xFF003F, 0xFF7F9F, 0xCC667F, 0x994C5F, 0x7F3F4C, 0x4C262F,
};

// DXF colour number of each palette entry. Hue group g (entries H = 10 + 10 g
// onwards) maps to H + 8, H + 6, H + 4, H + 2, H, H + 1, H + 3, H + 5, H + 7, H + 9.
const int32_t vlAcadPalette[vlPaletteSize] = {
    250, 250, 250, 251, 251, 252, 253, 254, 254, 255,
     18,  16,  14,  12,  10,  11,  13,  15,  17,  19,
     28,  26,  24,  22,  20,  21,  23,  25,  27,  29,
     38,  36,  34,  32,  30,  31,  33,  35,  37,  39,
     48,  46,  44,  42,  40,  41,  43,  45,  47,  49,
     58,  56,  54,  52,  50,  51,  53,  55,  57,  59,
     68,  66,  64,  62,  60,  61,  63,  65,  67,  69,
     78,  76,  74,  72,  70,  71,  73,  75,  77,  79,
     88,  86,  84,  82,  80,  81,  83,  85,  87,  89,
     98,  96,  94,  92,  90,  91,  93,  95,  97,  99,
    108, 106, 104, 102, 100, 101, 103, 105, 107, 109,
    118, 116, 114, 112, 110, 111, 113, 115, 117, 119,
    128, 126, 124, 122, 120, 121, 123, 125, 127, 129,
    138, 136, 134, 132, 130, 131, 133, 135, 137, 139,
    148, 146, 144, 142, 140, 141, 143, 145, 147, 149,
    158, 156, 154, 152, 150, 151, 153, 155, 157, 159,
    168, 166, 164, 162, 160, 161, 163, 165, 167, 169,
    178, 176, 174, 172, 170, 171, 173, 175, 177, 179,
    188, 186, 184, 182, 180, 181, 183, 185, 187, 189,
    198, 196, 194, 192, 190, 191, 193, 195, 197, 199,
    208, 206, 204, 202, 200, 201, 203, 205, 207, 209,
    218, 216, 214, 212, 210, 211, 213, 215, 217, 219,
    228, 226, 224, 222, 220, 221, 223, 225, 227, 229,
    238, 236, 234, 232, 230, 231, 233, 235, 237, 239,
    248, 246, 244, 242, 240, 241, 243, 245, 247, 249,
};

void vlPaletteColour(int index, unsigned char *red, unsigned char *green, unsigned char *blue)
{
    // An index from a file or a script may lie outside the table: it reads as
    // black (entry 1) rather than leaving whatever the caller's variables held.
    uint32_t colour = index >= 0 && index < vlPaletteSize ? vlDefaultPalette[index] : vlDefaultPalette[1];
    *red = (unsigned char)(colour >> 16);
    *green = (unsigned char)(colour >> 8);
    *blue = (unsigned char)colour;
}

int vlPaletteIndex(int red, int green, int blue)
{
    // Blue is used whole, as callers have always passed it; the sum is formed
    // in 64 bits so that no blue value can overflow it.
    int64_t wanted = (int64_t)(red & 0xFF) * 65536 + (int64_t)(green & 0xFF) * 256 + blue;
    int found = 0;
    for (int i = 0; i < vlPaletteSize; i++)
        if ((int64_t)vlDefaultPalette[i] == wanted)
            found = i;
    return found;
}

void vlUnpackColour(int value, unsigned char *red, unsigned char *green, unsigned char *blue)
{
    if (value > 0x1000000)
        return;
    *red = (unsigned char)(value >> 16);
    *green = (unsigned char)(value >> 8);
    *blue = (unsigned char)value;
}

int vlPackColour(int red, int green, int blue)
{
    // Formed in unsigned arithmetic so that a large blue wraps instead of
    // overflowing.
    return (int)((uint32_t)(red & 0xFF) * 65536u + (uint32_t)(green & 0xFF) * 256u + (uint32_t)blue);
}
