// Interpreter benchmarks: a recursive Fibonacci of 25, the ten-million-turn
// tail loop, and a procedure that builds a 1,000-element list, run a thousand
// times. Run by hand: build/bench/bench_script.
#include <benchmark/benchmark.h>

#include <cwchar>
#include <vector>

#include "script/cells.h"
#include "script/evaluator.h"

// The text is copied with its terminating null into a writable buffer, since the evaluator takes a
// non-const pointer and a literal must not be written to.
static Cell *run(const wchar_t *text) {
  std::vector<wchar_t> buffer(text, text + std::wcslen(text) + 1);
  return evaluate_buffer(buffer.data(), 0);
}

static void Fibonacci25(benchmark::State &state) {
  // Defined once outside the timed loop; later calls to run find the definition. fib 25 makes
  // 242,785 calls.
  run(L"(state (fib n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))");
  for (auto _ : state) benchmark::DoNotOptimize(run(L"(fib 25)"));
}
BENCHMARK(Fibonacci25)->Unit(benchmark::kMillisecond);

static void TailLoopTenMillion(benchmark::State &state) {
  // The recursive call is the last form within if, condition, and, or, allow and gather, so the
  // stack stays flat only if each of them passes on the tail position.
  run(L"(state (spin n) (if (= n 0) 'done"
      L"  (condition ((< n 0) 'never)"
      L"    (else (and #ص (or #خ (allow ((m (- n 1))) (gather 0 (spin m)))))))))");
  for (auto _ : state) benchmark::DoNotOptimize(run(L"(spin 10000000)"));
}
BENCHMARK(TailLoopTenMillion)->Unit(benchmark::kMillisecond);

static void BuildListThousandTimes(benchmark::State &state) {
  // Each model call conses 1,000 numbers and repeat drops the result, so one iteration makes a
  // million list cells that soon become garbage.
  run(L"(state (build n acc) (if (= n 0) acc (build (- n 1) (ثنائي n acc))))"
      L"(state (model) (build 1000 (_ 0)))"
      L"(state (repeat k) (if (= k 0) 'done (gather (model) (repeat (- k 1)))))");
  for (auto _ : state) benchmark::DoNotOptimize(run(L"(repeat 1000)"));
}
BENCHMARK(BuildListThousandTimes)->Unit(benchmark::kMillisecond);
