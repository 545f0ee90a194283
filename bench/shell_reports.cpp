// The reports: the components report of the 10-floor building of 1,000 walls
// (300 openings), every wall selected, built by appending and published into
// the report buffer. Run by hand: build/bench/bench_shell.
#include <benchmark/benchmark.h>

#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/wall.h"
#include "reports/html/components_report.h"
#include "reports/html/report_frame.h"

void kvBuildBenchmarkBuilding(int floors, int walls, int openings);

namespace {

void selectEveryWall() {
  for (ListNode *f = vlVelor->floors->first; f; f = f->next)
    for (ListNode *w = static_cast<Floor *>(f->item)->walls->first; w; w = w->next)
      static_cast<Wall *>(w->item)->selected = 1;
}

void ComponentsReport(benchmark::State &state) {
  kvBuildBenchmarkBuilding(static_cast<int>(state.range(1)), 100, 30);
  selectEveryWall();
  vlDefaultLanguage = static_cast<int>(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::wstring page = kvFormatComponentsReport();
    kvPublishReport(page);
    bytes = page.size();
  }
  state.counters["characters"] = static_cast<double>(bytes);
  vlDefaultLanguage = 1;
  vlInitDocument();
}
// Language (1 Arabic, 2 English), floors of 100 walls: 10 floors is the
// building of the figures; 20 and 40 show that the time grows linearly.
BENCHMARK(ComponentsReport)->Args({1, 10})->Args({2, 10})->Args({2, 20})->Args({2, 40})->Unit(benchmark::kMillisecond);

}  // namespace
