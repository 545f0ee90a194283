// Prints the moist-air relations over a grid of temperatures and humidities,
// one state per line, for the comparison with the independent implementation
// in check_psychrometrics.py.
#include <cstdio>

#include "pages/psychrometrics/psychrometrics.h"

int main() {
  for (double alt : {0.0, 1500.0, 3000.0}) {
    double p = kvStationPressure(alt);
    for (int t = -10; t <= 50; t += 5)
      for (int rh = 10; rh <= 100; rh += 10) {
        double w = kvHumidityAtRH(rh, t, p);
        kvAirState s = kvReadAirState(t, w, p);
        std::printf("%g %.10g %d %d %.10g %.10g %.10g %.10g %.10g\n", alt, p, t, rh, w, s.rh, s.h, s.v, s.td);
      }
  }
  return 0;
}
