// The optimisation chart drawn through the charts' painter: one column per
// chromosome of the last layout run, generation after generation, a dot at the
// height of each chromosome's evaluation coloured by its class, the best
// chromosome highlighted. Computed without any window; the optimisation page
// paints it and finds the dot under the pointer with the same frame.
#pragma once

#include <cstdint>
#include <string>

#include "pages/charts/chart_painter.h"

struct List;
struct Chromosome;
struct Matrix;

struct kvOptimisationInput {
  int width = 0, height = 0;
  int64_t generationSize = 0, iterations = 0;  // G and I of the settings
  const List *generations = nullptr;         // Document.generations
  const Chromosome *best = nullptr;          // drawn in the selection colour
  int language = 2;
  std::wstring title, generation, evaluation, element;  // interface texts 666, 672, 666 + 569, 660
  const int32_t *classPalette = nullptr;     // 12 palette indexes, by class of 12 percent
};

// The chart's mapping of (element index e, evaluation v in percent) to window
// pixels (y down): X = 30 + sx e, Y = (H - 30) - sy v. Not valid when G or I
// is not positive or the window is 60 pixels or less across or high: the
// chart then shows its title and frame only and no dot can be found.
struct kvOptimisationFrame {
  bool valid = false;
  double sx = 0, sy = 0;
  int width = 0, height = 0;
  int64_t columns = 0;  // n = G x I
  double x(double e) const { return 30 + sx * e; }
  double y(double v) const { return height - 30 - sy * v; }
  // The row-vector matrix of the mapping (Document.viewTransforms entry 7).
  void ToMatrix(Matrix *matrix) const;
};
kvOptimisationFrame kvOptimisationFrameOf(int width, int height, int64_t generationSize, int64_t iterations);

// Draws the chart; returns its frame.
kvOptimisationFrame kvDrawOptimisationChart(kvChartPainter &painter, const kvOptimisationInput &input);

// The palette index of a fitness: class trunc(fitness / 12) held within the
// 12 classes (a fitness of 144 and more takes the last, -12 and less the
// first).
int kvOptimisationClassIndex(double fitness, const int32_t *classPalette);

// The chromosome whose dot lies within 3 pixels of (px, py), the last one
// found; null outside the frame (30 pixels inside every edge), without a
// valid frame or when none is near. Duplicates have no dot but take their
// column.
Chromosome *kvOptimisationHit(const kvOptimisationFrame &frame, const List *generations, int px, int py);
