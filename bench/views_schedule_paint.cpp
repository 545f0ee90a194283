// Paint of the Gantt schedule with 5,000 tasks linked in a chain, every bar in
// the window, at day zoom (40 pixels a day: day lines with weekday labels) and
// year zoom (0.05 pixels a day: year lines), in a real window (run under
// Xvfb: LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a build/bench/bench_views
// --benchmark_filter=SchedulePaint).
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <string>

#include "app/shell/refresh.h"
#include "model/dependency.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/object.h"
#include "pages/schedule_canvas.h"

namespace {

// Arg: pixels per day times 100.
void BM_SchedulePaint(benchmark::State &state) {
  Document *d = vlVelor;
  if (!d || !d->tasks || !d->tasks->first) {
    state.SkipWithError("no document");
    return;
  }
  wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "schedule", wxDefaultPosition, wxSize(800, 600));
  kvScheduleCanvas *canvas = new kvScheduleCanvas(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas");
  frame->Show();
  for (int i = 0; i < 50; i++) wxTheApp->Yield(true);
  const int count = 5000;
  Task *root = static_cast<Task *>(d->tasks->first->item);
  Task *previous = nullptr;
  for (int i = 0; i < count; i++) {
    Task *t = vlNewTask();
    vlRegisterObject(t);
    t->parent = root;
    t->start = Vector{i * 0.5, -i * 1.0, 0, 1};
    t->end = Vector{i * 0.5 + 3, -i * 1.0, 0, 1};
    t->completion = i % 100;
    vlAppendAttribute(t, ("Task " + std::to_string(i)).c_str());
    vlLinkTask(t);
    if (previous) {
      Dependency *link = vlNewDependency();
      vlRegisterObject(link);
      link->predecessor = previous, link->successor = t;
      vlLinkDependency(link);
    }
    previous = t;
  }
  // Every row in the window's height; the days at the asked zoom.
  const double pd = state.range(0) / 100.0;
  const wxSize size = canvas->GetClientSize();
  Matrix &m = d->viewTransforms[vlScheduleTransform][0];
  m = Matrix{};
  m.m[0][0] = pd * 2 / size.x;
  m.m[1][1] = (2.0 * size.y / size.x) / (count + 2);
  m.m[3][0] = -0.9;
  m.m[3][1] = (double)size.y / size.x * 0.95;
  vlDefaultGrid = 1;
  canvas->Draw();  // the first paint makes the label textures
  for (auto _ : state) {
    canvas->Draw();
    glFinish();
    canvas->SwapBuffers();
  }
  state.counters["tasks"] = count;
  frame->Destroy();
  for (int i = 0; i < 50; i++) wxTheApp->Yield(true);
  vlInitDocument();
}
BENCHMARK(BM_SchedulePaint)->Arg(4000)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
