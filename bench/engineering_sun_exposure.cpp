// Sun exposure benchmarks: the document's year table for one site (351 sun
// positions) and the sun hours of one wall read from it.
#include <benchmark/benchmark.h>

#include "engineering/solar.h"
#include "model/sun_exposure.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/wall.h"

namespace {

// A bare document at a site in Colorado, freed by the destructor.
struct Site {
  Site() {
    vlVelor = mmNew<Document>();
    vlDefaultSolar = SolarRecord{};
    vlDefaultSolar.year = 2024, vlDefaultSolar.month = 5, vlDefaultSolar.day = 10;
    vlDefaultSolar.hour = 10, vlDefaultSolar.minute = 30;
    vlDefaultSolar.timeZone = -7, vlDefaultSolar.longitude = -105.18, vlDefaultSolar.latitude = 39.74;
    vlDefaultAltitude = 1830;
  }
  ~Site() {
    mmDelete(vlVelor);
    vlVelor = nullptr;
  }
};

void BM_SolarTable(benchmark::State &state) {
  Site site;
  for (auto _ : state) benchmark::DoNotOptimize(vlComputeSolarTable());
  state.counters["positions"] = benchmark::Counter(351, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SolarTable)->Unit(benchmark::kMicrosecond);

void BM_WallSunHours(benchmark::State &state) {
  Site site;
  vlComputeSolarTable();
  Wall wall;
  wall.end.x = 1;
  for (auto _ : state) benchmark::DoNotOptimize(vlWallSunHours(&wall));
}
BENCHMARK(BM_WallSunHours);

}  // namespace
