// Paint of the elevation view in a real window (run under Xvfb with Mesa
// llvmpipe, as bench_views is): 100k faces of solids cut by the section.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/elevation.h"
#include "views/elevation_canvas.h"

namespace {

void BM_ElevationPaint(benchmark::State &state) {
  Document *d = vlVelor;
  if (!d || !d->currentElevation) {
    state.SkipWithError("no elevation");
    return;
  }
  wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "elevation", wxDefaultPosition, wxSize(800, 600));
  kvElevationCanvas *canvas = new kvElevationCanvas(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "elevation");
  frame->Show();
  for (int i = 0; i < 50; i++) wxTheApp->Yield(true);
  List *saved = d->solids;
  d->solids = mmNewList(nullptr, kwFreeSolid);
  long faces = 0;
  for (int i = 0; faces < state.range(0); i++) {
    Solid *s = kwNewSphere(0.4, 64, 64);
    Matrix m;
    kwTranslationMatrix(&m, i % 12, -1 + i / 12 % 3, i / 36);
    kwTransformSolid(s, &m);
    faces += s->faces->count;
    mmAppendItem(d->solids, s);
  }
  canvas->DrawElevation();  // the first paint makes the edge maps
  for (auto _ : state) {
    canvas->DrawElevation();
    glFinish();
    canvas->SwapBuffers();
  }
  state.counters["faces"] = (double)faces;
  mmFreeList(d->solids);
  d->solids = saved;
  canvas->MakeCurrent();
  frame->Destroy();
  for (int i = 0; i < 50; i++) wxTheApp->Yield(true);
}
BENCHMARK(BM_ElevationPaint)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
