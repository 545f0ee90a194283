// The sixteen point symbols of signs, one per style 0..15, as data: an
// outline and a few extra strokes in pixels around the sign's point (x to the
// right, y up). The plan view draws them at every sign; the symbol pictures
// of the property grid are drawn from the same table.
#pragma once

struct kvSignSymbol {
  int count;               // points of the outline
  short outline[29][2];
  int strokeCount;         // extra strokes, each (x0, y0, x1, y1)
  short strokes[4][4];
};

inline constexpr int kvSignSymbolCount = 16;

// The symbol of `style`, or null outside 0..15.
const kvSignSymbol *kvSignSymbolOf(int style);
