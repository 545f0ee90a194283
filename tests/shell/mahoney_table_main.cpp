// Reads climate tables from standard input, one per line (72 numbers: the
// twelve monthly minimum and maximum temperatures, minimum and maximum
// relative humidities, minimum and maximum precipitations), and prints for
// each its six Mahoney indicators and seventeen recommendation flags, for the
// comparison with the independent implementation in check_mahoney.py.
#include <cstdio>

#include "pages/psychrometrics/psychrometrics.h"

int main() {
  for (;;) {
    kvClimateTable meteo{};
    for (int row = 0; row < 6; ++row)
      for (int month = 0; month < 12; ++month)
        if (std::scanf("%lf", &meteo[row][month]) != 1) return 0;
    const kvMahoneyResult r = kvComputeMahoney(meteo);
    std::printf("%d %d %d %d %d %d %d ", r.valid, r.h1, r.h2, r.h3, r.a1, r.a2, r.a3);
    for (bool flag : r.recommend) std::printf("%d", flag ? 1 : 0);
    std::printf("\n");
  }
}
