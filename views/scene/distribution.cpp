/*
 * Turns interval text, settings and column values into the numbers from which charts and legend
 * are drawn. Bounds parsed from text feed the class lookup, and the legend scale reuses the chart
 * size rule, so its largest figure keeps the charts' proportion. The functions share no state and
 * can be called in any order.
 */
#include "views/scene/distribution.h"

#include <cmath>
#include <cstdlib>
#include <string>

std::vector<double> kvDistributionBounds(const char *intervals) {
  std::vector<double> bounds;
  if (!intervals || !*intervals) return bounds;
  const std::string text(intervals);
  size_t start = 0;
  for (;;) {
    const size_t dash = text.find('-', start);
    const std::string part = text.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
    char *end = nullptr;
    const double v = std::strtod(part.c_str(), &end);
    bounds.push_back(end != part.c_str() && std::isfinite(v) ? v : 0);
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return bounds;
}

int kvDistributionClass(const std::vector<double> &bounds, double value) {
  if (!std::isfinite(value)) return -1;
  for (size_t k = 0; k + 1 < bounds.size(); k++)
    if (bounds[k] <= value && value < bounds[k + 1]) return (int)k;
  return -1;
}

int kvDistributionNextColour(int index, int offset) {
  // Widened so that the sum cannot overflow; the second modulo lifts negatives: 10 with offset -20
  // gives -10, then 240.
  const long long next = (long long)index + offset;
  return (int)(((next % 250) + 250) % 250);
}

int kvDistributionSize(double pixels, double value, double largest) {
  if (!(largest > 0) || !std::isfinite(largest) || !std::isfinite(value) || !std::isfinite(pixels)) return 0;
  const double size = pixels * value / largest;
  if (!std::isfinite(size) || std::fabs(size) > 1e6) return 0;
  return (int)size;
}

kvLegendScale kvDistributionLegendScale(double mc, double pixels) {
  kvLegendScale scale;
  const double m = std::fabs(mc);
  // An infinite maximum would divide by ten forever; zero has no scale.
  if (!std::isfinite(m) || m <= 0 || !std::isfinite(pixels)) return scale;
  // For 250 and 40 pixels, q falls to 0.25 with k = 3, giving the values 300, 125 and 62.5 and the
  // size 40 * 300 / 250 = 48.
  double q = m;
  int k = 0;
  while (q > 1) q /= 10, k++;
  const double p = std::pow(10.0, k);
  scale.shown = true;
  scale.q = q;
  scale.k = k;
  scale.values[0] = (q + 0.05) * p;
  scale.values[1] = q / 2 * p;
  scale.values[2] = q / 4 * p;
  scale.size = kvDistributionSize(pixels, (q + 0.05) * p, m);
  return scale;
}
