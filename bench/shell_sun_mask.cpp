// The shading mask of the sun-path diagrams: one ray per pixel of a
// 1000 x 700 page over a model of about 10^5 triangles (spheres on a grid,
// seen from the middle of the grid), cylindrical and polar, index build included.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/face.h"
#include "geometry/face_index.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "pages/sunpath/sun_diagram.h"

namespace {

struct SphereGrid {
  std::vector<Solid*> solids;
  std::vector<Face*> faces;
  SphereGrid() {
    for (int i = 0; i < 5; i++)
      for (int j = 0; j < 5; j++) {
        Solid* s = kwNewSphere(1, 64, 32);
        kwTranslateSolid(s, i * 3.0 - 6, j * 3.0 - 6, 1);
        solids.push_back(s);
        for (ListNode* n = s->faces->first; n; n = n->next) faces.push_back(static_cast<Face*>(n->item));
      }
  }
  ~SphereGrid() {
    for (Solid* s : solids) kwFreeSolid(s);
  }
};

template <bool kPolar>
void BM_SunMask(benchmark::State& state) {
  SphereGrid grid;
  const Vector eye{1.5, 1.5, 0.5, 1};  // between the spheres, below their centres
  uint64_t masked = 0;
  for (auto _ : state) {
    FaceIndex index;
    index.build(grid.faces);
    SunMask mask(1000, 700);
    if (kPolar)
      polarMask(index, eye, &mask);
    else
      cylindricalMask(index, eye, &mask);
    masked = mask.masked();
    benchmark::DoNotOptimize(masked);
  }
  state.counters["faces"] = static_cast<double>(grid.faces.size());
  state.counters["masked"] = static_cast<double>(masked);
}
BENCHMARK(BM_SunMask<false>)->Name("BM_SunMaskCylindrical")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SunMask<true>)->Name("BM_SunMaskPolar")->Unit(benchmark::kMillisecond);

}  // namespace
