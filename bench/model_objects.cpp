// Object table: registering the elements of a large import, reusing freed ids
// and looking elements up by id. Run by hand: build/bench/bench_model.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/list.h"
#include "model/document.h"
#include "model/object.h"

namespace {

// A root with just the object table, bound to vlVelor for one benchmark.
struct TableDocument {
  TableDocument() {
    document = mmNew<Document>();
    document->objects = mmNewList(mmCompareAddresses, nullptr);
    vlVelor = document;
  }
  ~TableDocument() {
    mmFreeList(document->objects);
    mmDelete(document);
    vlVelor = nullptr;
  }
  Document *document;
};

// An import: n new elements registered one after another.
void ImportElements(benchmark::State &state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<ObjectHeader> elements(n);
  for (auto _ : state) {
    TableDocument document;
    for (ObjectHeader &element : elements) vlRegisterObject(&element);
    benchmark::DoNotOptimize(document.document->objects->count);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(ImportElements)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Editing a large model: every other element deleted and as many added again,
// each taking the lowest free id.
void ReuseFreedIds(benchmark::State &state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<ObjectHeader> elements(n), added(n / 2);
  TableDocument document;
  for (ObjectHeader &element : elements) vlRegisterObject(&element);
  for (auto _ : state) {
    for (size_t i = 0; i < n; i += 2) vlUnregisterObject(&elements[i]);
    for (ObjectHeader &element : added) vlRegisterObject(&element);
    state.PauseTiming();
    for (ObjectHeader &element : added) vlUnregisterObject(&element);
    for (size_t i = 0; i < n; i += 2) vlRegisterObject(&elements[i]);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(ReuseFreedIds)->Arg(100000)->Unit(benchmark::kMillisecond);

// Looking up every id of a large table, as a file writer resolving references.
void LookUpById(benchmark::State &state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<ObjectHeader> elements(n);
  TableDocument document;
  for (ObjectHeader &element : elements) vlRegisterObject(&element);
  for (auto _ : state)
    for (int32_t id = 0; id < static_cast<int32_t>(n); id++)
      benchmark::DoNotOptimize(vlObjectById(id));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(LookUpById)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
