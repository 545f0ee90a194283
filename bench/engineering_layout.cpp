// Layout optimisation benchmarks: one run over 30 spaces with generations of
// 100 members and 100 generations, and the fitness of one chromosome.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engineering/layout.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/space.h"

namespace {

// A bare document with `count` spaces of 8 to 20 m2, every third pair of
// which must touch; freed by the destructor.
struct Programme {
  List *runs;  // every generations list made, freed at the end

  explicit Programme(int count) {
    vlVelor = mmNew<Document>();
    vlVelor->spaces = mmNewList(mmCompareAddresses, vlFreeSpace);
    vlVelor->generations = mmNewList(mmCompareAddresses, vlFreeGeneration);
    runs = mmNewList(mmCompareAddresses, mmFreeList);
    mmAppendItem(runs, vlVelor->generations);
    for (int i = 0; i < count; i++) {
      Space *s = vlNewSpace();
      s->area = 8 + (i * 7) % 13;
      for (int k = 0; k < i; k++) vlAppendSpaceRelation(s, (i + k) % 3 == 0 ? 2 : 0);
      mmAppendItem(vlVelor->spaces, s);
    }
    vlDefaultOptimalMode = 1;
  }
  ~Programme() {
    mmFreeList(runs);
    mmFreeList(vlVelor->spaces);
    mmDelete(vlVelor);
    vlVelor = nullptr;
  }
  void run() {
    vlOptimiseLayout();
    if (vlVelor->generations != runs->last->item) mmAppendItem(runs, vlVelor->generations);
  }
};

void BM_OptimiseLayout(benchmark::State &state) {
  Programme programme(30);
  vlDefaultGenerationSize = static_cast<int32_t>(state.range(0));
  vlDefaultIterationCount = static_cast<int32_t>(state.range(1));
  srand(1);
  for (auto _ : state) {
    vlVelor->bestChromosome = nullptr;  // every run from random chromosomes
    programme.run();
  }
  state.counters["best"] = vlVelor->bestChromosome ? vlVelor->bestChromosome->fitness : 0;
}
BENCHMARK(BM_OptimiseLayout)->Args({100, 100})->Unit(benchmark::kMillisecond);

void BM_LayoutFitness(benchmark::State &state) {
  Programme programme(30);
  vlLayoutDomain(&dSpacesArea, &iStepX, &iStepY, &sLayoutBnd);
  vlDefaultChromosomeLength = 4 * 30;
  srand(1);
  Chromosome *c = vlNewChromosome();
  for (auto _ : state) {
    vlLayoutFitness(c);
    benchmark::DoNotOptimize(c->fitness);
  }
  vlVelor->bestChromosome = nullptr;
  vlFreeChromosome(c);
  vlDefaultChromosomeLength = 8;
}
BENCHMARK(BM_LayoutFitness)->Unit(benchmark::kMicrosecond);

}  // namespace
