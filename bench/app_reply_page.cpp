// How long a server's reply holds the window while the report page shows it,
// run under an X server (xvfb-run -a build/bench/bench_reply_page). It is
// velor itself (the same application object and main window); each run gives
// the report page a reply of n bytes of HTML (paragraphs of words and a
// table row every tenth one), as an exchange's `done` does:
//   LaidOutAsHtml/n  the page laid out by the toolkit (how every reply was
//                    shown before; still the way for n up to kvReplyPageLimit)
//   ShownAsText/n    the report page's own choice (its text, read in slices,
//                    past kvReplyPageLimit)
// The time is the call's (the window held until it returns). Counter
// longest_hold_ms: the longest time the event loop was held from the call
// until the page is whole: the call itself or one turn of the loop after it
// (a slice and whatever was waiting). A key pressed meanwhile waits at most
// that long; it should stay flat as n grows.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/stopwatch.h>

#include <algorithm>
#include <string>

#include "app/application.h"
#include "app/desk.h"
#include "bench/app_bench.h"
#include "reports/report_canvas.h"

namespace {

std::string page(int64_t bytes) {
  std::string reply = "HTTP/1.0 200 OK\r\nContent-type: text/html\r\n\r\n<html><body><h1>Page</h1>";
  for (int row = 0; static_cast<int64_t>(reply.size()) < bytes; row++) {
    if (row % 10 == 0)
      reply += "<table><tr><td>" + std::to_string(row) + "</td><td>cell</td><td>cell &amp; more</td></tr></table>";
    reply += "<p>Paragraph " + std::to_string(row) +
             " with some words of a server page, <b>bold</b> and <i>slanted</i>, long enough to wrap.</p>\n";
  }
  return reply + "</body></html>";
}

void show(benchmark::State &state, bool html) {
  const std::string reply = page(state.range(0));
  kvDesk *desk = kvGetDesk();
  kvReportCanvas *viewer = desk->GetReportCanvas();
  desk->ShowReportPage();
  // The window's own first paints are not the reply's.
  for (wxStopWatch settle; settle.Time() < 500;) wxTheApp->Yield(true);
  double longest = 0;
  for (auto _ : state) {
    wxStopWatch call;
    if (html) viewer->SetPage(wxString::FromUTF8(reply.substr(reply.find("\r\n\r\n") + 4)));
    else viewer->ShowReply(reply.c_str());
    longest = std::max(longest, call.TimeInMicro().ToDouble() / 1000);
    state.PauseTiming();
    kvReplyTextView *view = viewer->GetReplyView();
    while (view && view->Active() && view->Building()) {
      wxStopWatch turn;
      wxTheApp->Yield(true);
      longest = std::max(longest, turn.TimeInMicro().ToDouble() / 1000);
    }
    viewer->SetPage("<html><body></body></html>");
    wxTheApp->Yield(true);
    state.ResumeTiming();
  }
  state.counters["longest_hold_ms"] = longest;
}

void LaidOutAsHtml(benchmark::State &state) { show(state, true); }
BENCHMARK(LaidOutAsHtml)->Arg(1 << 14)->Arg(1 << 16)->Arg(1 << 18)->Arg(1 << 20)->Iterations(3)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void ShownAsText(benchmark::State &state) { show(state, false); }
BENCHMARK(ShownAsText)->Arg(1 << 14)->Arg(1 << 16)->Arg(1 << 18)->Arg(1 << 20)->Arg(2 << 20)->Iterations(3)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(kvBenchApplication);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  return wxEntry(argc, argv);
}
