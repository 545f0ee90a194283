// The optimisation chart of a run over 30 spaces (100 generations of 100
// chromosomes: 10,000 dots), drawn through a painter that only counts, as the
// page draws it after each generation's progress step.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engineering/layout.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/space.h"
#include "pages/optimisation/optimisation_chart.h"

namespace {

// Drawing is reduced to counting, so the time measured is the chart's own work and not that of a
// graphics library.
class CountingPainter : public kvChartPainter {
 public:
  long calls = 0;
  void SetPen(unsigned char, unsigned char, unsigned char, int, bool) override { calls++; }
  void SetBrush(unsigned char, unsigned char, unsigned char) override { calls++; }
  void SetTextColour(unsigned char, unsigned char, unsigned char) override { calls++; }
  void Line(int, int, int, int) override { calls++; }
  void Rectangle(int, int, int, int) override { calls++; }
  void Polygon(const int (*)[2], int) override { calls++; }
  void Disc(int, int, int) override { calls++; }
  void Text(const std::wstring &, int, int, double) override { calls++; }
  // A fixed size of 8 by 12 per character stands in for a font: "Evaluation" measures 80 by 12.
  // Measuring is not counted as a call.
  void TextSize(const std::wstring &text, int *w, int *h) override { *w = 8 * (int)text.size(), *h = 12; }
  void Clip(int, int, int, int) override {}
  void Unclip() override {}
};

void BM_OptimisationChart(benchmark::State &state) {
  // The document is put together by hand with just the two lists set here, which is why the end of
  // the function frees each part itself.
  vlVelor = mmNew<Document>();
  vlVelor->spaces = mmNewList(mmCompareAddresses, vlFreeSpace);
  vlVelor->generations = mmNewList(mmCompareAddresses, vlFreeGeneration);
  for (int i = 0; i < 30; i++) {
    Space *s = vlNewSpace();
    // Areas stay between 8 and 20; for i = 2 the area is 9.
    s->area = 8 + (i * 7) % 13;
    // Space i gets one relation for each space before it, 435 in all for 30 spaces. For i = 3 the
    // values are 2, 0, 0.
    for (int k = 0; k < i; k++) vlAppendSpaceRelation(s, (i + k) % 3 == 0 ? 2 : 0);
    mmAppendItem(vlVelor->spaces, s);
  }
  vlDefaultOptimalMode = 1;
  vlDefaultGenerationSize = 100;
  vlDefaultIterationCount = 100;
  // The optimiser may put another list in vlVelor->generations, so the original pointer is kept
  // for freeing.
  List *first = vlVelor->generations;
  // A fixed seed starts rand() from the same state each time this function runs.
  srand(1);
  vlOptimiseLayout();
  kvOptimisationInput in;
  in.width = 1200, in.height = 700;
  in.generationSize = 100, in.iterations = 100;
  // Read after the optimiser has run, so the chart gets the list and best chromosome it left
  // behind.
  in.generations = vlVelor->generations;
  in.best = vlVelor->bestChromosome;
  in.classPalette = vlDefaultRadiationPalette;
  in.title = in.generation = in.evaluation = in.element = L"Evaluation";
  CountingPainter painter;
  for (auto _ : state) kvDrawOptimisationChart(painter, in);
  // The painter adds up over all iterations; dividing gives the calls of one paint.
  state.counters["calls"] = (double)painter.calls / state.iterations();
  // The first list is freed separately only if it was replaced; otherwise the next line would free
  // it twice.
  if (vlVelor->generations != first) mmFreeList(first);
  mmFreeList(vlVelor->generations);
  mmFreeList(vlVelor->spaces);
  mmDelete(vlVelor);
  vlVelor = nullptr;
}
BENCHMARK(BM_OptimisationChart)->Unit(benchmark::kMicrosecond);

}  // namespace
