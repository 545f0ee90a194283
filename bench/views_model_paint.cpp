// Paint of the 3-D view and of GL labels in a real window (run under Xvfb with
// Mesa llvmpipe: LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a build/bench/bench_views).
// The solids are sent to GL once per regeneration; a paint replays them.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "views/gl_text.h"
#include "views/model_canvas.h"
#include "views/scene/model_scene.h"

namespace {

kvModelCanvas *canvas = nullptr;

void settle() {
  for (int i = 0; i < 50; i++) wxTheApp->Yield(true);
}

// Spheres spread over the ground until the solids hold `triangles` faces.
void fillSolids(long triangles) {
  Document *d = vlVelor;
  mmClearList(d->solids);
  long count = 0;
  for (int i = 0; count < triangles; i++) {
    Solid *s = kwNewSphere(0.4, 64, 64);
    if (!s) break;
    Matrix m;
    kwTranslationMatrix(&m, (i % 12) - 6, (i / 12 % 12) - 6, i / 144);
    kwTransformSolid(s, &m);
    s->colour[0] = 0.8, s->colour[1] = 0.5, s->colour[2] = 0.3;
    count += s->faces->count;
    mmAppendItem(d->solids, s);
  }
  kvSolidsChanged();
}

void paint() {
  canvas->DrawView();
  glFinish();
  canvas->SwapBuffers();
}

void BM_ModelPaint(benchmark::State &state) {
  fillSolids(state.range(0));
  paint();  // the first paint sends the solids to GL
  for (auto _ : state) paint();
  state.counters["triangles"] = double(vlVelor->solids->count ? state.range(0) : 0);
}
BENCHMARK(BM_ModelPaint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A paint right after a regeneration: the solids go to GL again.
void BM_ModelPaintAfterRegeneration(benchmark::State &state) {
  fillSolids(state.range(0));
  for (auto _ : state) {
    kvSolidsChanged();
    paint();
  }
}
BENCHMARK(BM_ModelPaintAfterRegeneration)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// 2,000 labels in window pixels, as a plan with many names draws them; with
// the view's label cache (arg 1) or making every texture anew (arg 0).
void BM_GLTextLabels(benchmark::State &state) {
  const bool cached = state.range(0) != 0;
  kvGLTextCache cache;
  auto draw = [&] {
    canvas->MakeCurrent();
    const wxSize size = canvas->GetClientSize();
    glViewport(0, 0, size.x, size.y);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, size.x, 0, size.y);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3d(0, 0, 0);
    kvUseGLTextCache(cached ? &cache : nullptr);
    for (int i = 0; i < 2000; i++)
      kvDrawGLText(nullptr, wxString::Format("W%d", i), (i % 20) * 30, (i / 20) * 6, 0, 8);
    kvUseGLTextCache(nullptr);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glFinish();
    canvas->SwapBuffers();
  };
  draw();
  for (auto _ : state) draw();
  state.counters["uploads"] = double(cache.Made());
  canvas->MakeCurrent();
  cache.Clear();
}
BENCHMARK(BM_GLTextLabels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

class kvBenchApplication : public wxApp {
 public:
  bool OnInit() override { return true; }
};
wxIMPLEMENT_APP_NO_MAIN(kvBenchApplication);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!wxEntryStart(argc, argv)) return 1;
  wxInitAllImageHandlers();
  if (!vlCreateDocument(0)) return 1;
  wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(640, 480));
  canvas = new kvModelCanvas(frame, 1400, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas");
  frame->Show();
  settle();
  if (!canvas->MakeCurrent()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  frame->Destroy();
  settle();
  vlDestroyDocument();
  wxEntryCleanup();
  return 0;
}
