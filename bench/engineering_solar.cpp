// Solar position: the cost of one full computation (position, incidence and
// rise-transit-set) and of the position alone, and of a year table's worth
// of site records.
#include <benchmark/benchmark.h>

#include "engineering/solar.h"
#include "tests/engineering/solar_example.h"

namespace {

// The report's site and moment, with the inputs of a site record.
SolarRecord exampleSite(int function) {
  SolarRecord r = solarReportExample();
  vlDefaultSolar = r;
  vlDefaultAltitude = r.elevation;
  vlInitSiteRecord(&r);
  r.function = function;
  return r;
}

void BM_SolarPosition(benchmark::State& state) {
  SolarRecord r = exampleSite(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(vlSolarPosition(&r));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SolarPosition)->Arg(0)->Arg(3);

// 13 days of 27 records, as the document's year table computes them.
void BM_SolarYearOfRecords(benchmark::State& state) {
  SolarTable table;
  SolarRecord site = exampleSite(3);
  for (auto _ : state) {
    for (int day = 0; day < kSolarTableDays; day++) {
      for (int i = 0; i < kSolarTableRecords; i++) {
        SolarRecord& r = table.records[day][i];
        r = site;
        r.month = day < 12 ? day + 1 : site.month;
        r.day = 21;
        r.hour = i < 24 ? i : 12;
        r.minute = 0;
        r.second = 0;
        benchmark::DoNotOptimize(vlSolarPosition(&r));
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SolarYearOfRecords);

}  // namespace
