// Ray tracer: octree build and pictures of a scene of about 10^5 (or 10^6)
// triangles; items per second are pixels (one primary and one shadow ray).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/bridge.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/ray_tracer.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/settings.h"

// side x side spheres of n x n/2 segments on the ground, 3 m apart.
static void makeScene(int side, int n) {
  vlCreateDocument(0);
  // The new document's solids are emptied, so only the spheres added below are rendered and
  // counted.
  mmClearList(vlVelor->solids);
  for (int i = 0; i < side; i++)
    for (int j = 0; j < side; j++) {
      // With n = 64 a sphere has 64 by 32 segments.
      Solid* s = kwNewSphere(1, n, n / 2);
      // Raising the unit sphere by 1 rests it on the plane z = 0; centres 3 apart leave a gap of 1
      // between neighbours.
      kwTranslateSolid(s, i * 3.0, j * 3.0, 1);
      mmAppendItem(vlVelor->solids, s);
    }
  vlDefaultWalk = 1;
  // Centres run from 0 to (side - 1) * 3, so half of that is the middle of the grid: 6 for side 5.
  const double middle = (side - 1) * 1.5;
  vlDefaultCamera.target = Vector{middle, middle, 0, 1};
  // The offsets grow with side, so the view scales with the grid: for side 5 the viewer stands at
  // (-4, -6.5, 7.5).
  vlDefaultCamera.viewer = Vector{middle - side * 2.0, middle - side * 2.5, side * 1.5, 1};
  vlDefaultCamera.fieldOfView = 1.0;
  vlDefaultAmbientOcclusionInfluence = 0;
  vlDefaultSequence = 0;
  vlDefaultSolar.zenith = 40;
  vlDefaultSolar.azimuth = 135;
}

static long long triangles() {
  long long count = 0;
  for (ListNode* n = vlVelor->solids->first; n; n = n->next) count += static_cast<Solid*>(n->item)->faces->count;
  return count;
}

static void BM_RenderPicture(benchmark::State& state) {
  makeScene(static_cast<int>(state.range(0)), 64);
  // The height keeps a 4:3 picture: a width of 160 gives 120 rows.
  const unsigned w = static_cast<unsigned>(state.range(1)), h = w * 3 / 4;
  for (auto _ : state) {
    unsigned char* picture = kwRenderScene(w, h);
    benchmark::DoNotOptimize(picture);
    // Each call hands over a buffer that the caller must release with free, or every iteration
    // would leak a picture.
    free(picture);
  }
  // The faces are counted here because triangles() walks the document's solids, which must still
  // exist.
  state.counters["triangles"] = static_cast<double>(triangles());
  state.SetItemsProcessed(state.iterations() * w * h);
  kwFreeRenderState();
  vlDestroyDocument();
}
// 25 spheres of ~4,000 triangles: 10^5; 250 would be 10^6.
BENCHMARK(BM_RenderPicture)->Args({5, 160})->Args({5, 320})->Unit(benchmark::kMillisecond);
// A side of 16 gives 256 spheres, about 10^6 triangles.
BENCHMARK(BM_RenderPicture)->Args({16, 160})->Unit(benchmark::kMillisecond);

static void BM_RenderWithOcclusion(benchmark::State& state) {
  makeScene(5, 64);
  // This must follow makeScene, which sets the influence to 0.
  vlDefaultAmbientOcclusionInfluence = 0.5;
  vlDefaultAmbientOcclusionIntensity = 2;
  for (auto _ : state) {
    unsigned char* picture = kwRenderScene(640, 480);
    benchmark::DoNotOptimize(picture);
    free(picture);
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  vlDefaultAmbientOcclusionInfluence = 0;
  kwFreeRenderState();
  vlDestroyDocument();
}
BENCHMARK(BM_RenderWithOcclusion)->Unit(benchmark::kMillisecond)->Iterations(1);
