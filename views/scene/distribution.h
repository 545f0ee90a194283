// The numbers of the distribution overlay: interval bounds and the class of
// a value, the colour sequence, chart sizes and the legend's reference scale.
#pragma once

#include <vector>

// The bounds written as numbers separated by "-" (an empty or non-numeric
// part reads 0); null or empty text: none.
std::vector<double> kvDistributionBounds(const char *intervals);

// The interval k with bounds[k] <= value < bounds[k + 1]; -1 when none holds
// it (or the value is not finite).
int kvDistributionClass(const std::vector<double> &bounds, double value);

// The next colour of a sequence: `index` plus `offset`, taken modulo 250
// into the palette's 0..249.
int kvDistributionNextColour(int index, int offset);

// The size in pixels of a chart of `value` when `pixels` stand for `largest`:
// trunc(pixels * value / largest); 0 when the largest is not above 0 or any
// number is not finite, so such charts are skipped.
int kvDistributionSize(double pixels, double value, double largest);

// The reference figures of the square and circle legends for the column's
// largest value `mc`: q in (0, 1] and k with |mc| = q * 10^k, the three
// values (q + 0.05), q / 2 and q / 4 times 10^k and the large figure's size
// for `pixels`. Not shown when |mc| is 0 or not finite.
struct kvLegendScale {
  bool shown = false;
  double q = 0;
  int k = 0;
  double values[3] = {};
  int size = 0;
};
kvLegendScale kvDistributionLegendScale(double mc, double pixels);
