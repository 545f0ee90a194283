// Velor as a benchmark program: the application itself (the same application
// object and main window) runs the benchmarks from its event loop once the
// main window has opened its start-up file, then destroys the window and ends
// the loop. Each app_*.cpp benchmark defines its application from this one
// (wxIMPLEMENT_APP_NO_MAIN) and a main that initialises Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include "app/application.h"
#include "app/desk.h"

class kvBenchApplication : public kvApplication {
 public:
  void OnStarted() override {
    started = true;
    if (IsMainLoopRunning()) CallAfter([this] { Run(); });
  }
  int OnRun() override {
    if (started) CallAfter([this] { Run(); });
    kvApplication::OnRun();
    return 0;
  }

 protected:
  // The benchmarks and what they need around them.
  virtual void RunBenchmarks() { benchmark::RunSpecifiedBenchmarks(); }

 private:
  void Run() {
    RunBenchmarks();
    if (kvDesk *d = GetDesk()) d->Destroy();
    ExitMainLoop();
  }
  bool started = false;
};
