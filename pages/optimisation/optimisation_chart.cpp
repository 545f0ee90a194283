// The optimisation chart (see optimisation_chart.h).
#include "pages/optimisation/optimisation_chart.h"

#include <algorithm>
#include <cmath>

#include "engineering/layout.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "model/palette.h"

// Truncates to whole pixels within a million either way, since converting a larger double to int
// is undefined. NaN fails both comparisons and gives -1000000.
static int cut(double v) { return v > -1e6 && v < 1e6 ? (int)v : v > 0 ? 1000000 : -1000000; }

kvOptimisationFrame kvOptimisationFrameOf(int width, int height, int64_t G, int64_t I) {
  kvOptimisationFrame f;
  f.width = width, f.height = height;
  // n = G x I in 64 bits: no wrapping, and no column width for an empty run.
  if (G <= 0 || I <= 0 || width <= 60 || height <= 60 || G > (int64_t)1 << 31 || I > (int64_t)1 << 31) return f;
  f.columns = G * I;
  f.sx = (width - 60) / (double)f.columns;
  f.sy = (height - 60) / 100.0;
  f.valid = true;
  return f;
}

// The translation stands in the fourth row because points are row vectors. The y scale is negative
// as evaluations grow upwards and pixels downwards: at height 560, an evaluation of 100 lands on
// 530 - 500 = 30.
void kvOptimisationFrame::ToMatrix(Matrix *m) const {
  kwIdentityMatrix(m);
  if (!valid) return;
  m->m[0][0] = sx;
  m->m[1][1] = -sy;
  m->m[3][0] = 30;
  m->m[3][1] = height - 30;
}

int kvOptimisationClassIndex(double fitness, const int32_t *palette) {
  // Clamped as a double before the cast, so a huge fitness cannot overflow the int. For example
  // 37.5 / 12 = 3.125 gives class 3, and a fitness that is not finite takes class 0.
  const double k = std::isfinite(fitness) ? std::trunc(fitness / 12) : 0;
  const int cls = (int)std::clamp(k, 0.0, 11.0);
  return palette ? palette[cls] : 0;
}

template <class F>
static void eachChromosome(const List *generations, F visit) {
  // The index runs on across generations and advances for an empty item too, so that drawing and
  // hit testing give a chromosome the same column.
  int64_t e = 0;
  for (ListNode *g = generations ? generations->first : nullptr; g; g = g->next) {
    const Generation *generation = static_cast<const Generation *>(g->item);
    if (!generation || !generation->chromosomes) continue;
    for (ListNode *c = generation->chromosomes->first; c; c = c->next, e++)
      if (c->item) visit(static_cast<Chromosome *>(c->item), e);
  }
}

kvOptimisationFrame kvDrawOptimisationChart(kvChartPainter &p, const kvOptimisationInput &in) {
  const int W = in.width, H = in.height;
  const kvOptimisationFrame f = kvOptimisationFrameOf(W, H, in.generationSize, in.iterations);
  int tw = 0, th = 0;
  p.SetPen(0, 0, 0, 1, false);
  p.SetTextColour(0, 0, 0);
  const std::wstring title = in.title + (in.language == 1 ? L"\u06d4" : L"");
  p.TextSize(title, &tw, &th);
  p.Text(title, W / 2 - tw / 2, 10, 0);

  // The frame: 30 pixels inside every edge.
  const int left = 30, right = f.valid ? cut(f.x((double)f.columns)) : W - 30, bottom = H - 30, top = f.valid ? cut(f.y(100)) : 30;
  p.SetPen(0, 0, 0, 2, false);
  p.Line(left, bottom, right, bottom);
  p.Line(right, bottom, right, top);
  p.Line(left, bottom, left, top);
  p.Line(left, top, right, top);
  // Everything below needs the scales, so an invalid frame ends here with only the title and the
  // border drawn.
  if (!f.valid) return f;

  p.SetTextColour(0, 0, 0);
  p.TextSize(in.generation, &tw, &th);
  if (in.language == 1 || in.language == 2) p.Text(in.generation, right - tw + 25, bottom + th / 2, 0);
  else if (in.language == 3 || in.language == 4) p.Text(in.generation, right - tw + 35, bottom + th / 2, 0);
  p.Text(in.evaluation, right + 30, top, -90);
  p.Text(in.element, left - 15, top, -90);

  // Generation numbers under the middle of each generation, dashed
  // boundaries between them (visited per generation: G x I columns can be
  // far more than the pixels across).
  const int64_t G = in.generationSize, I = std::min<int64_t>(in.iterations, 100000);
  p.SetPen(192, 192, 192, 1, true);
  for (int64_t g = 0; g < I; g++) {
    // With G = 20, the third generation (g = 2) has its boundary at column 40 and its number 3 at
    // column 50. Columns 0 and n are left out because the border is already there, and with G = 1
    // no boundaries are drawn at all.
    const int64_t middle = g * G + G / 2, boundary = g * G;
    if (middle >= 1 && middle <= f.columns - 1) {
      const std::wstring number = std::to_wstring(g + 1);
      p.TextSize(number, &tw, &th);
      p.Text(number, cut(f.x((double)middle)) - tw / 2, bottom, 0);
    }
    if (boundary >= 1 && boundary <= f.columns - 1 && G / 2 != 0) {
      const int x = cut(f.x((double)boundary));
      p.Line(x, bottom, x, top);
    }
  }
  // Evaluation scale on the right: ticks, and dashed lines with labels every 5 %.
  for (int j = 1; j <= 99; j++) {
    const int y = cut(f.y(j));
    if (j % 5) {
      p.SetPen(0, 0, 0, 1, false);
      p.Line(right, y, right + 5, y);
    } else {
      p.SetPen(192, 192, 192, 1, true);
      p.Line(left, y, right + 2, y);
      const std::wstring label = std::to_wstring(j);
      p.TextSize(label, &tw, &th);
      p.Text(label, right + 5, y - th / 2, 0);
    }
  }

  // An evaluation below 0 or above 100 falls outside the frame; the clip keeps such dots off the
  // labels and scales already drawn around it.
  p.Clip(left, top, right - left, bottom - top);
  // Moves a dot from the left edge of its column to the middle; in columns narrower than two
  // pixels the shift is 0.
  const int half = cut(f.sx / 2);
  eachChromosome(in.generations, [&](const Chromosome *c, int64_t e) {
    // The index has been counted by the walk already, so skipping a duplicate leaves its column
    // empty instead of moving later dots.
    if (c->duplicate) return;
    unsigned char r = 0, g = 204, b = 204;
    if (c != in.best) vlPaletteColour(kvOptimisationClassIndex(c->fitness, in.classPalette), &r, &g, &b);
    // A fitness that is not finite is sent far below the plot, where the clip hides it. The hit
    // test skips the same chromosomes, so an unseen dot cannot be picked.
    const double v = std::isfinite(c->fitness) ? std::clamp(c->fitness, -1e6, 1e6) : -1e6;
    p.SetPen(0, 0, 0, 1, false);
    p.SetBrush(r, g, b);
    p.Disc(cut(f.x((double)e)) + half, cut(f.y(v)), 3);
  });
  p.Unclip();
  return f;
}

// Measures to the unrounded centre of each dot. The walk follows the drawing order and later
// matches replace earlier ones, so where dots overlap the one painted on top is returned.
Chromosome *kvOptimisationHit(const kvOptimisationFrame &f, const List *generations, int px, int py) {
  if (!f.valid || px < 30 || px > f.width - 30 || py < 30 || py > f.height - 30) return nullptr;
  Chromosome *found = nullptr;
  eachChromosome(generations, [&](Chromosome *c, int64_t e) {
    if (c->duplicate || !std::isfinite(c->fitness)) return;
    const double x = f.x((double)e) + f.sx / 2, y = f.y(c->fitness);
    if (std::hypot(x - px, y - py) < 3) found = c;
  });
  return found;
}
