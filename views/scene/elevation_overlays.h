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

// Which of the dial's 24 labels (`sizes` from theta 0 on, placed by
// kvDialLabelCorner at radius r round (cx, cy)) are written: in a small dial,
// whose labels would nearly touch, a label that comes closer than
// kvDialLabelGap pixels to one already written is left out. The four words
// are written first and always, then the figures of every 30 degrees, then
// those between them, so that a thinned dial keeps a regular step.
inline constexpr int kvDialLabelGap = 3;
std::vector<bool> kvDialLabelsShown(int cx, int cy, double r, const std::vector<kvDialLabelSize> &sizes);

// Which of the dial's altitude figures (90 at the centre, then 80 to 10,
// one every ninth of the radius r0) are written, figures being `height`
// pixels tall: in a small dial, whose figures would stand on one another,
// a figure less than three quarters of its height above the last one
// written is left out (the centre's 90 is always written).
std::vector<bool> kvAltitudeFiguresShown(double r0, int height);

// A text's box in window pixels, [x0, x1) x [y0, y1), y up.
struct kvLabelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool meets(const kvLabelBox &o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The first of `spots` (bottom-left corners) where a `width` x `height` text
// meets none of the boxes `taken`, which then takes its box; -1, nothing
// taken, when none is clear.
int kvFirstClearSpot(const std::vector<kvDialCorner> &spots, int width, int height, std::vector<kvLabelBox> &taken);

// The band of the dial's two rings and their ticks round (cx, cy), from
// radius `inner` to `outer` (window pixels): a text whose box meets it is
// written across them. A band of outer radius 0 meets nothing.
struct kvDialRing {
  int cx = 0, cy = 0;
  double inner = 0, outer = 0;
  bool meets(const kvLabelBox &box) const;
};

// A month's sun marker on the dial, its centre (x, y), and the size of its
// label ("21/11").
struct kvSunMark {
  int x = 0, y = 0;
  int width = 0, height = 0;
};

// Where each month's label is written: its bottom-left corner, or
// `shown` false when it is left out. A label goes first at (x - width,
// y - 2 height), left of and beside its marker; where that would cover a
// label placed before it or a marker (months whose suns stand at nearly the
// same height) or a text of `keepClear` (the dial's bearings and altitude
// figures), it tries the other side of its marker, then either side one
// label height lower, then a label's width further left at those two heights
// (further within the ring, the markers standing on its right half), then
// above its marker, then a label height further below or above, then further
// left above it; a spot across `ring` is not taken either. It is left out
// when none is clear.
struct kvSunLabel {
  int x = 0, y = 0;
  bool shown = false;
};
std::vector<kvSunLabel> kvPlaceSunLabels(const std::vector<kvSunMark> &marks,
                                         const std::vector<kvLabelBox> &keepClear = {}, const kvDialRing &ring = {});

// The boxes of the altitude figures written (`sizes` of 90 down to 10; a box
// of no width for a figure left out): those kvAltitudeFiguresShown writes,
// each 10 pixels right of the scale hanging from its tick, one every ninth
// of the ring's inner radius down from its centre; but for the centre's 90,
// a figure whose box meets the ring or a box of `lines` (the level lines
// drawn across the dial) is left out too.
std::vector<kvLabelBox> kvAltitudeFigureBoxes(const kvDialRing &ring, const std::vector<kvDialLabelSize> &sizes,
                                              const std::vector<kvLabelBox> &lines);

// Where the dial's three bearings are written (`sizes` of b1, b2, b3): b1
// right of the centre, b2 above it, b3 left of it, each at the first of its
// spots whose box meets neither `ring` nor a box of `taken` (the dial's
// other texts and drawn lines, the level lines), which then takes it. A
// side bearing goes first 50 pixels out from the centre, level with it, then
// just above or just below that height, then a line higher, then the same
// within the inner ring, as far out as it keeps a gap from it, on its side
// of the centre (where it fits; 5 pixels past the centre at most); b2 goes
// first 15 pixels above the centre, then one or two lines higher. A bearing
// with no clear spot is left out (`shown` false).
std::vector<kvSunLabel> kvPlaceBearings(const kvDialRing &ring, const kvDialLabelSize sizes[3],
                                        std::vector<kvLabelBox> &taken);

// The window y of the level marker of a floor at `level`: the level in z grid
// steps of `gridStep` model units, `stepPixels` pixels each, above the
// origin's y `originY`. False for a grid step of 0 or a result that is not
// finite: such markers are not drawn.
bool kvLevelMarkerY(double level, double gridStep, double stepPixels, double originY, double *y);
