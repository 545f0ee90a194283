// The native file: saving and opening the 10-floor building of 1,000 walls
// with 300 openings (built by kvBuildBenchmarkBuilding, bench/model_generation.cpp).
// Run by hand: build/bench/bench_model.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/native_file.h"

void kvBuildBenchmarkBuilding(int floors, int walls, int openings);

namespace {

std::wstring temporaryPath() {
  std::string p = "/tmp/kv_bench_" + std::to_string(getpid()) + ".vlf";
  return std::wstring(p.begin(), p.end());
}

// Encoding in memory, then the whole save through the temporary file.
void EncodeBuilding(benchmark::State &state) {
  kvBuildBenchmarkBuilding(10, 100, 30);
  std::vector<unsigned char> bytes;
  for (auto _ : state) {
    vlEncodeDocument(&bytes, vlNewestFileVersion);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  vlInitDocument();
}
BENCHMARK(EncodeBuilding)->Unit(benchmark::kMillisecond);

void SaveBuilding(benchmark::State &state) {
  kvBuildBenchmarkBuilding(10, 100, 30);
  const std::wstring path = temporaryPath();
  for (auto _ : state) benchmark::DoNotOptimize(vlWriteDocument(path.c_str()));
  unlink(std::string(path.begin(), path.end()).c_str());
  vlInitDocument();
}
BENCHMARK(SaveBuilding)->Unit(benchmark::kMillisecond);

void OpenBuilding(benchmark::State &state) {
  kvBuildBenchmarkBuilding(10, 100, 30);
  const std::wstring path = temporaryPath();
  vlWriteDocument(path.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(vlReadDocument(path.c_str(), 0));
  unlink(std::string(path.begin(), path.end()).c_str());
  vlInitDocument();
}
BENCHMARK(OpenBuilding)->Unit(benchmark::kMillisecond);

// Opening 10 floors of 1,000 to 10,000 walls each (10,000 to 100,000 walls,
// in rows of ten joined end to end): joining and checking are linear.
void OpenLargeBuilding(benchmark::State &state) {
  kvBuildBenchmarkBuilding(10, static_cast<int>(state.range(0)), 0);
  const std::wstring path = temporaryPath();
  vlWriteDocument(path.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(vlReadDocument(path.c_str(), 0));
  state.counters["walls"] = 10 * state.range(0);
  unlink(std::string(path.begin(), path.end()).c_str());
  vlInitDocument();
}
BENCHMARK(OpenLargeBuilding)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
