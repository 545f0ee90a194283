// The plan's rulers and scale bar as plain numbers: which grid lines a view
// shows, where they fall in window pixels and what each one reads. Positions
// are computed as origin + n * step in double from the first visible line, so
// a view far from the model origin (georeferenced coordinates) costs only the
// lines it shows.
#pragma once

#include <string>
#include <vector>

struct kvGraduation {
  double position;  // window pixels along the ruler's axis
  double value;     // the coordinate it reads: n * grid step - user origin
  long long n;      // index of the grid line counted from the model origin
};

// The top ruler's figures stand upright and end this many pixels below the
// view's top edge.
constexpr int kvTopRulerGap = 15;

// The grid lines of one ruler axis: `origin` is the window position of the
// model origin's grid line, `pixels` the width of one grid step in pixels,
// `extent` the view's size along the axis, `gridStep` the step in model units
// and `userOrigin` the current user's origin along the axis. The line through
// the model origin (n = 0) is listed when it lies within [0, extent]; every
// other line when strictly inside (0, extent). Empty when the step is under
// 20 pixels or the numbers are not finite.
std::vector<kvGraduation> kvRulerGraduations(double origin, double pixels, double extent, double gridStep,
                                             double userOrigin);

// A number as every plan read-out writes it: fixed, `precision` decimals
// (clamped to 0..15).
std::string kvFormatPlanNumber(double value, int precision);

// The point size of a text element of model `height` when one pixel is
// `pixelSize` model units (0.8 of the height in pixels; a pixel size <= 0
// counts 1 point per unit). 0 when the text is not drawn: it truncates to 0,
// or it would be taller than the view (`viewWidth` x `viewHeight`), whose
// bitmap could exceed memory or the texture limit.
int kvTextPointSize(double height, double pixelSize, int viewWidth, int viewHeight);
