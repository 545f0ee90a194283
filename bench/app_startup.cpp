// Start-up of the application, run under an X server (see startup.sh): the
// time from the start of the process to the first painted main window, and
// the resident memory at that moment. It is velor itself (the same
// application object and splash) with an entry point that watches the three
// views' first paints after the splash has closed, prints the figures and
// ends the program.
//
// Output, one line: "startup_ms=<n> shown_ms=<n> init_ms=<n> rss_kb=<n>
// base_ms=<n> toolkit_ms=<n> base_rss_kb=<n> init_rss_kb=<n>"
//   startup_ms  process start to the end of the last of the views' first paints
//   shown_ms    process start to the main window shown (the splash closed)
//   init_ms     process start to the end of the application's OnInit
//   rss_kb      resident set size when the main window is painted
//   base_ms     process start to the application object (libraries loaded)
//   toolkit_ms  process start to the start of OnInit (GTK and X set up)
//   base_rss_kb resident set size when the application object is made (the
//               libraries loaded, nothing of the program's own made yet)
//   init_rss_kb resident set size at the end of OnInit (main window built)
// With KV_STARTUP_SMAPS=<file> in the environment, /proc/self/smaps at the
// moment of the report is copied to <file>, for a breakdown of the memory
// by mapping; with KV_STARTUP_PAINTS=1 each view's first paint is printed
// on a line of its own ("paint <view> start_ms=<n> end_ms=<n>", the end
// taken when the event loop next comes back to idle work). A first paint is
// the first that draws the view: not the main window's drawing around it.
#include <time.h>
#include <unistd.h>
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/application.h"
#include "app/desk.h"
#include "views/elevation_canvas.h"
#include "views/floor_canvas.h"
#include "views/gl_canvas.h"
#include "views/model_canvas.h"

namespace {

// Milliseconds since the process started, from the kernel's record of its
// start (clock ticks since boot) and the boot-time clock.
double sinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command name (which may hold spaces) in parentheses.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && rest >> field; i++)
    if (i == 22) startTicks = std::strtoull(field.c_str(), nullptr, 10);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (now.tv_sec + now.tv_nsec / 1e9 - startTicks / ticks) * 1000;
}

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace

class kvStartupBench : public kvApplication {
 public:
  kvStartupBench() : baseMs(sinceProcessStart()), baseRss(residentKilobytes()) {}

  bool OnInit() override {
    toolkitMs = sinceProcessStart();
    const bool ok = kvApplication::OnInit();
    initMs = sinceProcessStart();
    initRss = residentKilobytes();
    return ok;
  }

  void OnStarted() override {
    shownMs = sinceProcessStart();
    kvDesk *desk = GetDesk();
    const struct {
      kvGLCanvas *view;
      const char *name;
    } shown[] = {{desk->GetFloorCanvas(), "plan"}, {desk->GetElevationCanvas(), "elevation"},
                 {desk->GetModelCanvas(), "model"}};
    for (const auto &[view, name] : shown) {
      if (!view || !view->IsShown()) continue;
      waiting++;
      view->Bind(wxEVT_PAINT, [this, view = view, name = name](wxPaintEvent &event) {
        event.Skip();  // the view's own paint runs after this
        if (painted.count(view)) return;
        // A paint that the view leaves to its own window's expose (the main
        // window drawn around it) draws nothing and does not count: the
        // first that draws is the last to find the view's count at 0.
        if (view->Paints() == 0) drawStart[view] = sinceProcessStart();
        // Taken once the paint is over, from the event loop.
        CallAfter([this, view, name] {
          if (painted.count(view) || view->Paints() == 0) return;
          painted.insert(view);
          if (std::getenv("KV_STARTUP_PAINTS"))
            std::printf("paint %s start_ms=%.0f end_ms=%.0f\n", name, drawStart[view], sinceProcessStart());
          if (painted.size() == waiting) Report();
        });
      });
    }
    if (!waiting) Report();
  }

  int OnRun() override {
    // On a loaded machine the splash may close, and the views paint, inside
    // start-up's own event processing: the report is then taken before the
    // main loop would start, and there is no loop to run.
    if (!reported) kvApplication::OnRun();
    return result;
  }

 private:
  void Report() {
    if (const char *smaps = std::getenv("KV_STARTUP_SMAPS")) {
      std::ifstream in("/proc/self/smaps");
      std::ofstream(smaps) << in.rdbuf();
    }
    std::printf(
        "startup_ms=%.0f shown_ms=%.0f init_ms=%.0f rss_kb=%ld base_ms=%.0f toolkit_ms=%.0f base_rss_kb=%ld "
        "init_rss_kb=%ld\n",
        sinceProcessStart(), shownMs, initMs, residentKilobytes(), baseMs, toolkitMs, baseRss, initRss);
    std::fflush(stdout);
    result = 0;
    reported = true;
    if (kvDesk *desk = GetDesk()) desk->Destroy();
    ExitMainLoop();
  }

  double baseMs = 0, toolkitMs = 0, initMs = 0, shownMs = 0;
  long baseRss = 0, initRss = 0;
  size_t waiting = 0;
  bool reported = false;
  std::set<kvGLCanvas *> painted;
  std::map<kvGLCanvas *, double> drawStart;
  int result = 1;
};

wxIMPLEMENT_APP(kvStartupBench);
