// What the elevation view's overlays show, as numbers: the bearings of the
// direction dial, the month's sun marker on the dial, the dial's labels and
// the height of a floor's level marker. The canvas (views/elevation_canvas)
// draws them; the rulers use kvRulerGraduations (rulers.h) along z.
#pragma once

#include <vector>

#include "engineering/solar.h"

struct Elevation;

// The three bearings written on the dial, in degrees within [0, 360): b1 of
// the direction n = (0, 0, 1) x unit(start - end) as a compass bearing
// (clockwise from +y), b2 = b1 - 90 and b3 = b2 - 90. False, nothing written,
// for an elevation whose two points coincide.
bool kvElevationBearings(const Elevation *elevation, double bearings[3]);

// The record of day `day` (0..11) of the table whose sun stands within 10
// degrees of azimuth of `bearing` (degrees; the difference is taken across
// 0/360, so 355 and 3 are 8 apart) and above the horizon (zenith 0..90),
// among the hours from the day's sunrise hour to one past its sunset hour
// (record 12 holds them): the last such record wins. -1 when none, when the
// day has no sunrise or sunset, or when `day` is out of range.
int kvElevationSunRecord(const SolarTable &table, int day, double bearing);

// The dial's label at angle theta (0..345 in steps of 15): the interface text
// number of the word ("Up" 501 at 0, "Right" 503 at 90, "Down" 505 at 180,
// "Left" 507 at 270), or 0 when the label is the number of degrees.
int kvDialLabelText(int theta);

// The bottom-left corner (window pixels, y up) of the dial's label at angle
// theta (0..345) of `width` x `height` pixels, for a dial centred at (cx, cy)
// whose labels stand at radius r: at the top and bottom centred on their
// point, on the right half starting at it, on the left half ending at it; on
// the upper half above it, else below it (the rings inside r stay clear).
struct kvDialCorner {
  int x = 0, y = 0;
};
kvDialCorner kvDialLabelCorner(int theta, int cx, int cy, double r, int width, int height);

// The dial's outer radius R in a view of w x h pixels (its labels at R - 20,
// one every 15 degrees, `sizes` giving the width and height of each from
// theta 0 on): half the view's shorter side, or less where a label would
// reach past an edge of the view (a wide word at the sides of a nearly square
// view); 0 when no dial of radius over 35 keeps its labels in the view.
struct kvDialLabelSize {
  int width = 0, height = 0;
};
int kvDialRadius(int w, int h, const std::vector<kvDialLabelSize> &sizes);

// A text's box in window pixels, [x0, x1) x [y0, y1), y up.
struct kvLabelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool meets(const kvLabelBox &o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The first of `spots` (bottom-left corners) where a `width` x `height` text
// meets none of the boxes `taken`, which then takes its box; -1, nothing
// taken, when none is clear.
int kvFirstClearSpot(const std::vector<kvDialCorner> &spots, int width, int height, std::vector<kvLabelBox> &taken);

// A month's sun marker on the dial, its centre (x, y), and the size of its
// label ("21/11").
struct kvSunMark {
  int x = 0, y = 0;
  int width = 0, height = 0;
};

// A label's bottom-left corner, `shown` false when it is left out.
struct kvSunLabel {
  int x = 0, y = 0;
  bool shown = false;
};

// Labels of the dial closer than this across or up and down to another
// read as one.
inline constexpr int kvDialLabelGap = 3;

// The dial's texts and what they keep clear of, in window pixels (y up), as
// the canvas draws them in a view of w x h pixels: the dial round (cx, cy)
// of outer radius R (its rings at R - 35 and R - 30, the ticks out to
// R - 25), the sizes of its 24 labels (from theta 0 on, at R - 20), of its
// nine altitude figures (90 at the centre down to 10, one every ninth of
// R - 35 down the scale), of its bearings (b1, b2, b3; none when the
// elevation has no direction), the months' sun markers with their labels'
// sizes, the rows of the level lines drawn across the view, the columns of
// the lines drawn up it (the rulers' vertical through the model origin), and
// the boxes of the other texts written over the view (the rulers' figures,
// the floors' names).
struct kvDialTextInput {
  int w = 0, h = 0, cx = 0, cy = 0;
  double R = 0;
  std::vector<kvDialLabelSize> ring, figures, bearings;
  std::vector<kvSunMark> months;
  std::vector<int> levels, columns;
  std::vector<kvLabelBox> texts;
};
struct kvDialTexts {
  std::vector<kvSunLabel> ring, figures, bearings, months;
};
// Where each text goes: at its own place (kvDialLabelCorner for the labels;
// (cx + 10, yj - height) for the figure of tick yj; b1 50 pixels right of the
// centre, b2 15 above it, b3 50 left of it, level with it; a month's label
// left of and above its marker, at (x - width, y - 2 height)) when that keeps
// clear of the rings, the ticks, the altitude scale, the level lines, the
// markers and the texts placed before it (the labels first, the four words
// before the figures, then the altitude figures, the bearings and the
// months); else at the nearest clear place along its line (a label out along
// its ray, a figure beside its tick on either side of the scale, a bearing
// along its line through the centre, a month's label round its marker), else
// the nearest clear place in the view; left out only where the view has none.
// Every text keeps clear of the level markers' 20 pixels at each side and of
// the other texts (`texts`).
kvDialTexts kvPlaceDialTexts(const kvDialTextInput &in);

// The window y of the level marker of a floor at `level`: the level in z grid
// steps of `gridStep` model units, `stepPixels` pixels each, above the
// origin's y `originY`. False for a grid step of 0 or a result that is not
// finite: such markers are not drawn.
bool kvLevelMarkerY(double level, double gridStep, double stepPixels, double originY, double *y);
