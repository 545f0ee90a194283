// Paint of the plan with its rulers on and 2,000 named dimensions, in a
// real window (run under Xvfb: LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a
// build/bench/bench_views --benchmark_filter=PlanPaint).
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/settings.h"
#include "model/sign.h"
#include "panels/topics/distribution_topic.h"
#include "views/scene/plan_overlays.h"
#include "model/object.h"
#include "views/floor_canvas.h"
#include "views/gl_canvas.h"

namespace {

// Arg 0: the view at the model origin; arg 1: at georeferenced coordinates
// (3.5e6, 5.0e6), with the dimensions placed there. Second arg 1: the
// distribution overlay on 1,000 signs as well (squares with their values).
void BM_PlanPaintWithRulersAndLabels(benchmark::State &state) {
  Document *d = vlVelor;
  if (!d || !d->currentFloor) {
    state.SkipWithError("no floor");
    return;
  }
  const double ox = state.range(0) ? 3.5e6 : 0, oy = state.range(0) ? 5.0e6 : 0;
  wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "plan", wxDefaultPosition, wxSize(800, 600));
  kvFloorCanvas *canvas = new kvFloorCanvas(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "plan");
  frame->Show();
  for (int i = 0; i < 50; i++) wxTheApp->Yield(true);
  const wxSize size = canvas->GetClientSize();
  Matrix &m = d->viewTransforms[vlPlanTransform][0];
  const double s = 2.0 / 20;  // 20 m across the view
  m.m[0][0] = m.m[1][1] = s;
  m.m[3][0] = -ox * s, m.m[3][1] = -oy * s;
  d->gridStep.x = d->gridStep.y = 1;
  vlDefaultGrid = 1;
  for (int i = 0; i < 2000; i++) {
    Dimension *dimension = vlNewDimension();
    const Vector start{ox - 10 + (i % 40) * 0.5, oy - 8 + (i / 40) * 0.3, 0, 1};
    const Vector end{start.x + 0.4, start.y, 0, 1};
    vlPlaceDimension(dimension, &start, &end, 0.1);
    vlAppendAttribute(dimension, ("D" + std::to_string(i)).c_str());
    mmAppendItem(d->currentFloor->dimensions, dimension);
  }
  Group *group = nullptr, *savedGroup = d->currentGroup;
  std::vector<Sign *> signs;
  if (state.range(1)) {
    group = vlNewGroup();
    for (const char *name : {"Name", "Area"}) {
      char *field = static_cast<char *>(mmAllocate(256));
      std::snprintf(field, 256, "%s", name);
      mmAppendItem(group->fieldNames, field);
    }
    for (int i = 0; i < 1000; i++) {
      Sign *sign = vlNewSign();
      sign->position = Vector{ox - 9 + (i % 40) * 0.45, oy - 7 + (i / 40) * 0.55, 0, 1};
      vlAppendAttribute(sign, "s");
      vlAppendAttribute(sign, std::to_string(1 + i % 97).c_str());
      mmAppendItem(group->records, sign);
      signs.push_back(sign);
    }
    d->currentGroup = group;
    vlDefaultDistribution = 1, vlDefaultDistributionStyle = 1, vlDefaultDistributionColumn = 1;
    vlDefaultDistributionHeight = 50;
  }
  canvas->DrawPlan();  // the first paint makes the label textures
  // The CPU time of the whole process per frame, the GL's rasterising
  // threads included: a figure that other work on the machine disturbs less
  // than the wall time.
  timespec p0, p1;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &p0);
  for (auto _ : state) {
    canvas->DrawPlan();
    glFinish();
    canvas->SwapBuffers();
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &p1);
  // KV_PLAN_READBACK=prefix: the last frame's pixels (RGB, rows from the
  // top) go to prefix_<arg0>_<arg1>.rgb, so that a change meant for speed
  // alone can be checked to leave the picture byte for byte as it was.
  if (const char *prefix = std::getenv("KV_PLAN_READBACK")) {
    canvas->DrawPlan();
    glFinish();
    wxImage *image = kvReadBackBuffer(size.x, size.y);
    const std::string name = std::string(prefix) + "_" + std::to_string(state.range(0)) + "_" +
                             std::to_string(state.range(1)) + ".rgb";
    if (FILE *f = image ? std::fopen(name.c_str(), "wb") : nullptr) {
      std::fwrite(image->GetData(), 3, (size_t)size.x * size.y, f);
      std::fclose(f);
    }
    delete image;
  }
  state.counters["proc"] = ((p1.tv_sec - p0.tv_sec) * 1e3 + (p1.tv_nsec - p0.tv_nsec) / 1e6) / state.iterations();
  state.counters["width"] = size.x;
  mmClearList(d->currentFloor->dimensions);
  if (group) {
    d->currentGroup = savedGroup;
    vlDefaultDistribution = 0;
    vlFreeGroup(group);
    for (Sign *sign : signs) vlFreeSign(sign);
  }
  canvas->MakeCurrent();
  frame->Destroy();
  for (int i = 0; i < 50; i++) wxTheApp->Yield(true);
}
BENCHMARK(BM_PlanPaintWithRulersAndLabels)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
