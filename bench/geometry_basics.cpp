// Geometry basics: the costs that the rest of the system leans on most, list
// appends, the quadratic index walk of mmNthItem loops against a node walk,
// and matrix inversion. Run by hand: build/bench/bench_geometry.
#include <benchmark/benchmark.h>

#include "geometry/list.h"
#include "geometry/matrix.h"

static void BM_ListAppend(benchmark::State& state) {
  int item = 0;
  for (auto _ : state) {
    List* list = mmNewList(mmCompareAddresses, nullptr);
    for (int64_t i = 0; i < state.range(0); i++) mmAppendItem(list, &item);
    benchmark::DoNotOptimize(list->count);
    mmFreeList(list);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListAppend)->Range(64, 64 << 10);

// The common loop `for (i < count) mmNthItem(list, i)`: quadratic.
static void BM_ListIndexWalk(benchmark::State& state) {
  int item = 0;
  List* list = mmNewList(mmCompareAddresses, nullptr);
  for (int64_t i = 0; i < state.range(0); i++) mmAppendItem(list, &item);
  for (auto _ : state) {
    for (uint32_t i = 0; i < list->count; i++) benchmark::DoNotOptimize(mmNthItem(list, i));
  }
  state.SetComplexityN(state.range(0));
  mmFreeList(list);
}
BENCHMARK(BM_ListIndexWalk)->Range(64, 8 << 10)->Complexity(benchmark::oNSquared);

// The same visit along the nodes: linear.
static void BM_ListNodeWalk(benchmark::State& state) {
  int item = 0;
  List* list = mmNewList(mmCompareAddresses, nullptr);
  for (int64_t i = 0; i < state.range(0); i++) mmAppendItem(list, &item);
  for (auto _ : state) {
    for (ListNode* node = list->first; node; node = node->next) benchmark::DoNotOptimize(node->item);
  }
  state.SetComplexityN(state.range(0));
  mmFreeList(list);
}
BENCHMARK(BM_ListNodeWalk)->Range(64, 8 << 10)->Complexity(benchmark::oN);

static void BM_MatrixInvert(benchmark::State& state) {
  Matrix m, inverse;
  kwScaleMatrix(&m, 2, 3, 4);
  kwApplyRotation(&m, 0.1, 0.2, 0.3);
  kwApplyTranslation(&m, 5, 6, 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kwInvertMatrix(&inverse, &m));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MatrixInvert);

static void BM_MatrixMultiply(benchmark::State& state) {
  Matrix a, b;
  kwRotationMatrix(&a, 0.1, 0.2, 0.3);
  kwTranslationMatrix(&b, 1, 2, 3);
  for (auto _ : state) {
    kwMultiplyMatrices(&a, &a, &b);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MatrixMultiply);
