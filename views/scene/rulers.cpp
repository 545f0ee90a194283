/*
 * Turns an axis's origin, step and extent into the grid lines a view shows, in ascending index
 * order, and formats numbers and sizes text for the plan. The functions share no state. Unusable
 * input yields an empty list or size 0, not an error.
 */
#include "views/scene/rulers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::vector<kvGraduation> kvRulerGraduations(double origin, double pixels, double extent, double gridStep,
                                             double userOrigin) {
  std::vector<kvGraduation> lines;
  if (!std::isfinite(origin) || !std::isfinite(pixels) || !std::isfinite(extent) || !std::isfinite(gridStep) ||
      !std::isfinite(userOrigin) || pixels < 20 || extent <= 0)
    return lines;
  // The first line right of the left edge; beyond 2^53 steps the index
  // cannot be told apart from its neighbours, so nothing is shown.
  const double first = std::floor(-origin / pixels) + 1;
  // Past this size n++ would leave n unchanged and the loop below would not end.
  if (std::fabs(first) > 9007199254740992.0) return lines;
  const bool originShown = origin >= 0 && origin <= extent;
  for (double n = first;; n++) {
    const double position = origin + n * pixels;
    if (position >= extent) break;
    if (n == 0 && originShown) continue;  // listed below, in its place
    // Rounding in the division can still put the first line at or left of the edge.
    if (position > 0) lines.push_back({position, n * gridStep - userOrigin, (long long)n});
  }
  if (originShown) {
    const kvGraduation zero{origin, -userOrigin, 0};
    // With origin 100, pixels 50 and extent 200, it goes between n = -1 and n = 1.
    lines.insert(std::lower_bound(lines.begin(), lines.end(), zero,
                                  [](const kvGraduation &a, const kvGraduation &b) { return a.n < b.n; }),
                 zero);
  }
  return lines;
}

std::string kvFormatPlanNumber(double value, int precision) {
  if (value == 0) value = 0;  // no "-0.00" for the origin's line
  // Holds the largest double: 309 digits, sign, point and 15 decimals.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(precision, 0, 15), value);
  return buffer;
}

int kvTextPointSize(double height, double pixelSize, int viewWidth, int viewHeight) {
  const double f = pixelSize > 0 ? 0.8 / pixelSize : 1;
  const double size = height * f;
  if (!std::isfinite(size) || size < 1) return 0;
  // Also keeps the cast below within int range.
  if (size > std::max(viewWidth, viewHeight)) return 0;
  return (int)size;
}
