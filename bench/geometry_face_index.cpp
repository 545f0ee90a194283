// The triangle hierarchy of the ray tracer: build time and primary rays per
// second (one thread) over spheres laid on a grid, about 10^5 or 10^6 faces.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/face.h"
#include "geometry/face_index.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"

namespace {

struct Scene {
  std::vector<Solid*> solids;
  std::vector<Face*> faces;
  explicit Scene(int side) {
    for (int i = 0; i < side; i++)
      for (int j = 0; j < side; j++) {
        Solid* s = kwNewSphere(1, 64, 32);
        kwTranslateSolid(s, i * 3.0, j * 3.0, 1);
        solids.push_back(s);
        for (ListNode* n = s->faces->first; n; n = n->next) {
          Face* f = static_cast<Face*>(n->item);
          f->facing = 1;
          faces.push_back(f);
        }
      }
  }
  ~Scene() {
    for (Solid* s : solids) kwFreeSolid(s);
  }
};

void BM_FaceIndexBuild(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    FaceIndex index;
    benchmark::DoNotOptimize(index.build(scene.faces));
  }
  state.counters["faces"] = static_cast<double>(scene.faces.size());
}
BENCHMARK(BM_FaceIndexBuild)->Arg(5)->Arg(16)->Unit(benchmark::kMillisecond);

// Rays from one eye over the whole grid, as a 640 x 480 picture would cast.
void BM_FaceIndexPrimaryRays(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Scene scene(side);
  FaceIndex index;
  index.build(scene.faces);
  const double extent = side * 3.0;
  long long rays = 0, hits = 0;
  for (auto _ : state) {
    for (int row = 0; row < 480; row++)
      for (int column = 0; column < 640; column++) {
        Line ray;
        ray.point = Vector{-extent * 0.5, -extent * 0.6, extent * 0.8, 1};
        ray.direction = Vector{extent * (0.2 + column / 640.0), extent * (0.2 + row / 480.0), -extent * 0.8, 1};
        double t;
        hits += index.nearest(&ray, 1e-10, 1e300, true, &t) >= 0;
        rays++;
      }
  }
  state.SetItemsProcessed(rays);
  state.counters["hit_share"] = rays ? static_cast<double>(hits) / rays : 0;
}
BENCHMARK(BM_FaceIndexPrimaryRays)->Arg(5)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
