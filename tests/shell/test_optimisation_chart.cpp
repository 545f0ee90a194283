// The optimisation chart: generation numbers and boundaries per column, the
// evaluation scale, dot colours by class and the best chromosome's colour,
// the dot found under the pointer, and the empty runs (G or I of 0, which
// once divided by zero and wrapped the column count) drawing the frame only.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <new>

#include "engineering/layout.h"
#include "geometry/list.h"
#include "model/palette.h"
#include "model/settings.h"
#include "pages/optimisation/optimisation_chart.h"
#include "tests/support/chart_recorder.h"

namespace {

// Generations of chromosomes with the given fitnesses (best first), freed
// with the list.
struct LayoutRun {
  List *generations = mmNewList(nullptr, vlFreeGeneration);
  explicit LayoutRun(std::initializer_list<std::initializer_list<double>> fitnesses) {
    for (auto g : fitnesses) {
      Generation *generation = vlNewGeneration();
      double previous = NAN;
      for (double f : g) {
        Chromosome *c = static_cast<Chromosome *>(mmAllocate(sizeof(Chromosome)));
        new (c) Chromosome();
        c->fitness = f;
        c->duplicate = f == previous;
        previous = f;
        mmAppendItem(generation->chromosomes, c);
      }
      mmAppendItem(generations, generation);
    }
  }
  ~LayoutRun() { mmFreeList(generations); }
  Chromosome *at(int g, int i) const {
    return static_cast<Chromosome *>(
        mmNthItem(static_cast<Generation *>(mmNthItem(generations, g))->chromosomes, i));
  }
};

kvOptimisationInput input(int64_t G, int64_t I, const List *generations) {
  kvOptimisationInput in;
  in.width = 660;  // 600 pixels of columns
  in.height = 560;  // 5 pixels a percent
  in.generationSize = G;
  in.iterations = I;
  in.generations = generations;
  in.title = L"Evaluation";
  in.generation = L"Generation";
  in.evaluation = L"Evaluation (%)";
  in.element = L"Element";
  in.classPalette = vlDefaultRadiationPalette;
  return in;
}

std::vector<std::wstring> numbersUnder(const kvChartRecorder &r, int bottom) {
  std::vector<std::wstring> out;
  for (const kvRecordedText &t : r.texts)
    if (t.y == bottom && t.angle == 0) out.push_back(t.text);
  return out;
}

TEST(OptimisationChart, GenerationScaleAndEvaluationScale) {
  kvChartRecorder r;
  const kvOptimisationFrame f = kvDrawOptimisationChart(r, input(12, 5, nullptr));
  ASSERT_TRUE(f.valid);
  EXPECT_EQ(f.columns, 60);
  EXPECT_DOUBLE_EQ(f.sx, 10);
  std::vector<int> boundaries, middles;
  for (const kvRecordedStroke &s : r.lines)
    if (s.dashed && s.x1 == s.x2) boundaries.push_back((s.x1 - 30) / 10);
  for (const kvRecordedText &t : r.texts)
    if (t.y == 530 && t.angle == 0) middles.push_back((t.x + 4 - 30) / 10);  // a digit is 8 wide
  EXPECT_EQ(boundaries, (std::vector<int>{12, 24, 36, 48}));
  EXPECT_EQ(middles, (std::vector<int>{6, 18, 30, 42, 54}));
  EXPECT_EQ(numbersUnder(r, 530), (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5"}));
  // Dashed lines and labels every 5 %, ticks between.
  int dashedAcross = 0, ticks = 0;
  for (const kvRecordedStroke &s : r.lines) {
    if (s.dashed && s.y1 == s.y2) dashedAcross++;
    if (!s.dashed && s.y1 == s.y2 && s.x2 - s.x1 == 5) ticks++;
  }
  EXPECT_EQ(dashedAcross, 19);
  EXPECT_EQ(ticks, 80);

  // G = 1: every column from 1 to n - 1 labelled with its index plus 1, no boundary.
  kvChartRecorder one;
  kvDrawOptimisationChart(one, input(1, 4, nullptr));
  EXPECT_EQ(numbersUnder(one, 530), (std::vector<std::wstring>{L"2", L"3", L"4"}));
  for (const kvRecordedStroke &s : one.lines) EXPECT_FALSE(s.dashed && s.x1 == s.x2);
}

TEST(OptimisationChart, DotsColouredByClassAndTheBestHighlighted) {
  LayoutRun run({{100, 95, 95, 50}, {150, -20, 12}});
  kvOptimisationInput in = input(4, 2, run.generations);
  in.best = run.at(1, 2);
  kvChartRecorder r;
  const kvOptimisationFrame f = kvDrawOptimisationChart(r, in);
  std::vector<std::array<int, 3>> colours;
  std::vector<int> columns;
  for (const kvRecordedFill &d : r.fills)
    if (d.kind == 'd') {
      colours.push_back({d.r, d.g, d.b});
      columns.push_back((int)std::lround((d.coords[0] - 30 - f.sx / 2) / f.sx));
    }
  EXPECT_EQ(columns, (std::vector<int>{0, 1, 3, 4, 5, 6})) << "the duplicate keeps its column, without a dot";
  const std::vector<std::array<int, 3>> expected = {
      {0x00, 0xbf, 0xff}, {0x00, 0xff, 0xff}, {0xbf, 0xff, 0x00},
      {0x00, 0x00, 0xff},  // 150: past the last class, drawn in the last
      {0xff, 0x00, 0x00},  // -20: the first class (clipped by the frame)
      {0, 204, 204},       // the best chromosome
  };
  EXPECT_EQ(colours, expected);

  // The dot under the pointer; not the duplicate, nothing near the edge.
  const int x = (int)(f.x(1) + f.sx / 2), y = (int)f.y(95);
  EXPECT_EQ(kvOptimisationHit(f, run.generations, x, y), run.at(0, 1));
  EXPECT_EQ(kvOptimisationHit(f, run.generations, (int)(f.x(2) + f.sx / 2), y), nullptr);
  EXPECT_EQ(kvOptimisationHit(f, run.generations, x + 5, y), nullptr);
  EXPECT_EQ(kvOptimisationHit(f, run.generations, 20, y), nullptr);
}

TEST(OptimisationChart, EmptyRunsDrawTheFrameOnly) {
  LayoutRun run({{50}});
  const struct {
    int64_t G, I;
    int width;
  } cases[] = {{0, 5, 660}, {12, 0, 660}, {-1, 5, 660}, {12, -3, 660}, {4, 1, 60}, {INT32_MAX, INT32_MAX, 660}};
  for (const auto &c : cases) {
    kvOptimisationInput in = input(c.G, c.I, run.generations);
    in.width = c.width;
    kvChartRecorder r;
    const kvOptimisationFrame f = kvDrawOptimisationChart(r, in);
    if (c.G == INT32_MAX) {
      EXPECT_TRUE(f.valid) << "a huge run still finishes";
      continue;
    }
    EXPECT_FALSE(f.valid) << c.G << " " << c.I;
    EXPECT_EQ(r.lines.size(), 4u) << "the frame";
    EXPECT_TRUE(r.fills.empty());
    EXPECT_EQ(kvOptimisationHit(f, run.generations, 100, 100), nullptr);
  }
}

}  // namespace
