// Paint of the criteria chart with 200 spaces (19,900 relation discs) in a
// real window, the labels' textures kept between paints (run under Xvfb:
// LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a build/bench/bench_views
// --benchmark_filter=CriteriaPaint).
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <string>

#include "geometry/list.h"
#include "model/document.h"
#include "model/space.h"
#include "pages/analysis_pages.h"

namespace {

void BM_CriteriaPaint(benchmark::State &state) {
  Document *d = vlVelor;
  if (!d || !d->spaces) {
    state.SkipWithError("no document");
    return;
  }
  wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "criteria", wxDefaultPosition, wxSize(900, 700));
  wxWindow *canvas = kvNewCriteriaCanvas(frame, wxID_ANY);
  frame->Show();
  for (int i = 0; i < 50; i++) wxTheApp->Yield(true);
  const int count = 200;
  for (int i = 0; i < count; i++) {
    Space *s = vlNewSpace();
    s->area = 8 + i % 13;
    std::snprintf(s->name, sizeof s->name, "Space %d", i);
    for (int k = 0; k < i; k++) vlAppendSpaceRelation(s, (i + k) % 3);
    mmAppendItem(d->spaces, s);
  }
  // The whole lattice in the window.
  const wxSize size = canvas->GetClientSize();
  Matrix &m = d->viewTransforms[vlCriteriaTransform][0];
  m = Matrix{};
  const double units = 5 + count * 0.5 + 1;
  m.m[0][0] = m.m[1][1] = 1.8 / units;
  m.m[3][0] = -0.9;
  m.m[3][1] = -(double)size.y / size.x * 0.5;
  canvas->Refresh(false);
  canvas->Update();  // the first paint makes the label textures
  for (auto _ : state) {
    canvas->Refresh(false);
    canvas->Update();
    glFinish();
  }
  state.counters["discs"] = count * (count - 1) / 2;
  frame->Destroy();
  for (int i = 0; i < 50; i++) wxTheApp->Yield(true);
  mmClearList(d->spaces);
}
BENCHMARK(BM_CriteriaPaint)->Unit(benchmark::kMillisecond);

}  // namespace
