// The elevation's edge lines of a 100k-face model through the kept edge map.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "views/scene/section_edges.h"

namespace {

// Spheres until the faces number `triangles`; the lines of every solid as one
// elevation paint asks for them (the maps are made by the first pass).
void BM_SectionEdgeLines(benchmark::State &state) {
  std::vector<Solid *> solids;
  long faces = 0;
  for (int i = 0; faces < state.range(0); i++) {
    Solid *s = kwNewSphere(0.4, 64, 64);
    Matrix m;
    kwTranslationMatrix(&m, i % 12, i / 12, 0);
    kwTransformSolid(s, &m);
    faces += s->faces->count;
    solids.push_back(s);
  }
  const Vector d{0, 1, 0, 0}, shift{0, -0.001, 0, 0};
  std::vector<Vector> lines;
  for (auto _ : state) {
    lines.clear();
    for (const Solid *s : solids) kvSectionEdgeLines(s, d, shift, &lines);
    kvTrimSectionEdgeMaps();
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["faces"] = (double)faces;
  for (Solid *s : solids) kwFreeSolid(s);
  kvTrimSectionEdgeMaps();
  kvTrimSectionEdgeMaps();
}
BENCHMARK(BM_SectionEdgeLines)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
