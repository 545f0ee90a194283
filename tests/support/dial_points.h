// Every drawn point of the elevation dial's lines, half a pixel apart, for
// the tests that check that its texts cross none: the two rings (radius R -
// 35 and R - 30 about (cx, cy)), their ticks (every 5 degrees out to R - 30,
// every 15 out to R - 25), the altitude scale down from the centre and its
// nine ticks. Window pixels, y up.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

inline std::vector<std::pair<double, double>> dialLinePoints(int cx, int cy, double R) {
  const double r0 = R - 35, r1 = R - 30, r2 = R - 25, degree = M_PI / 180;
  std::vector<std::pair<double, double>> drawn;
  for (int i = 0; i < 720; i++) {
    const double a = i / 2.0 * degree;
    for (double r : {r0, r1}) drawn.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  for (int i = 0; i < 72; i++) {
    const double a = 5.0 * i * degree, reach = i % 3 == 0 ? r2 : r1;
    for (double r = r0; r <= reach; r += 0.5) drawn.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  for (double t = 0; t <= r0; t += 0.5) drawn.push_back({(double)cx, cy - t});
  for (int j = 0; j <= 8; j++)
    for (double x = cx - 5; x <= cx + 5; x += 0.5) drawn.push_back({x, double(cy - (int)(j * r0 / 9))});
  return drawn;
}
