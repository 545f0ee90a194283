// Building long lists: a tail-recursive loop that conses n numbers onto a
// list kept live to the end, for n = 10^5, 10^6 and 3 x 10^6. The time per
// element should stay flat as n grows (the collector's work linear in the
// cells made). Run by hand: build/bench/bench_script --benchmark_filter=BuildList
#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cwchar>
#include <string>
#include <vector>

#include "script/cells.h"
#include "script/evaluator.h"

namespace {

Cell *run(const std::wstring &text) {
  std::vector<wchar_t> buffer(text.begin(), text.end());
  buffer.push_back(0);
  return evaluate_buffer(buffer.data(), 0);
}

void BuildList(benchmark::State &state) {
  run(L"(state (build n l) (if (= n 0) l (build (- n 1) (ثنائي n l))))");
  const std::wstring call = L"(رتبة (build " + std::to_wstring(state.range(0)) + L" (_ 0)) 0)";
  const GC_word before = GC_get_gc_no();
  for (auto _ : state) benchmark::DoNotOptimize(run(call));
  state.counters["collections"] =
      benchmark::Counter(static_cast<double>(GC_get_gc_no() - before), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BuildList)->Arg(100000)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond);

}  // namespace
