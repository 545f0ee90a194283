// What a flood from the collaboration relay costs the application, run under
// an X server (xvfb-run -a build/bench/bench_relay_flood). It is velor itself
// (the same application object and main window) connected to a relay played
// by this program on a loopback port, which sends:
//   Announcements/n  n users announced ("(ربط_مستخدم "u..." 0 0 0 0)"), each
//                    shown in the browser's user branch;
//   Refused/n        n small frames no peer may send (a script command of
//                    about a hundred bytes), each noted on the console.
// Each run starts from a new document and a new connection, and ends when the
// application has handled the last frame (the browser shows the last user).
// Counters: cpu_us_per_frame (process CPU, user and system, over the run
// divided by n) and rss_growth_kb (resident memory after the run less before
// it). Both should stay flat as n grows: a cost per frame that grows with n
// is a cost that grows with the square of the flood.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/application.h"
#include "app/desk.h"
#include "app/shell/relay.h"
#include "bench/app_bench.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/user.h"
#include "panels/browser_page.h"

namespace {

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The relay: a loopback listener and the one client connection it accepts.
class LoopbackRelay {
 public:
  bool Listen() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        listen(listener_, 1) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
      return false;
    port_ = ntohs(address.sin_port);
    return true;
  }
  int Port() const { return port_; }
  bool Accept() {
    client_ = accept(listener_, nullptr, nullptr);
    return client_ >= 0;
  }
  void Close() {
    if (client_ >= 0) close(client_);
    client_ = -1;
  }
  // Sends all bytes, letting the application read whenever the socket is full.
  bool Send(const std::string &bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(client_, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        wxTheApp->Yield(true);
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  int listener_ = -1, client_ = -1, port_ = 0;
};

LoopbackRelay relay;

size_t browserUsers() {
  wxTreeCtrl *tree = kvGetDesk()->GetBrowserPage()->GetTree();
  wxTreeItemIdValue cookie;
  wxTreeItemId branch = tree->GetFirstChild(tree->GetRootItem(), cookie);
  for (int i = 0; i < 2 && branch.IsOk(); i++) branch = tree->GetNextChild(tree->GetRootItem(), cookie);
  return branch.IsOk() ? tree->GetChildrenCount(branch, false) : 0;
}

// A new document connected to the relay; false when the connection fails.
bool connectNew() {
  kvDesk *desk = kvGetDesk();
  relay.Close();
  desk->DropRelayConnection(0);
  desk->ResetToNew();
  std::snprintf(vlDefaultServerIP, sizeof vlDefaultServerIP, "127.0.0.1");
  vlRenameUser(vlVelor, vlVelor->currentUser, "bench");
  kvRelayPort = relay.Port();
  wxCommandEvent none;
  desk->OnConnect(none);
  if (!relay.Accept()) return false;
  wxStopWatch watch;
  while (!vlVelor->connected && watch.Time() < 10000) wxTheApp->Yield(true);
  return vlVelor->connected;
}

// Sends the frames, then one last announcement, and waits until the
// browser shows it.
void flood(benchmark::State &state, const std::string &frames, const char *what) {
  const std::string last = kvEncodeFrame(kvRelayCommand, "(ربط_مستخدم \"last\" 0 0 0 0)");
  for (auto _ : state) {
    state.PauseTiming();
    if (!connectNew()) {
      state.SkipWithError("no connection to the loopback relay");
      return;
    }
    const size_t users = vlVelor->users->count;
    const size_t expected = users + 1 + (std::string(what) == "announcements" ? state.range(0) : 0);
    wxTheApp->Yield(true);
    const double cpu = processCpuSeconds();
    const long rss = residentKb();
    state.ResumeTiming();
    if (!relay.Send(frames + last)) {
      state.SkipWithError("the relay could not send");
      return;
    }
    wxStopWatch watch;
    while ((vlVelor->users->count < expected || browserUsers() < expected) && watch.Time() < 600000) {
      wxTheApp->Yield(true);
      wxMilliSleep(1);
    }
    state.PauseTiming();
    if (vlVelor->users->count < expected || browserUsers() < expected) {
      state.SkipWithError("the last frame was not handled");
      return;
    }
    state.counters["cpu_us_per_frame"] = (processCpuSeconds() - cpu) * 1e6 / static_cast<double>(state.range(0));
    state.counters["rss_growth_kb"] = static_cast<double>(residentKb() - rss);
    state.ResumeTiming();
  }
}

void Announcements(benchmark::State &state) {
  std::string frames;
  for (int64_t i = 0; i < state.range(0); i++)
    frames += kvEncodeFrame(kvRelayCommand, "(ربط_مستخدم \"u" + std::to_string(i) + "\" 0 0 0 0)");
  flood(state, frames, "announcements");
}
BENCHMARK(Announcements)->Arg(5000)->Arg(20000)->Arg(80000)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void Refused(benchmark::State &state) {
  std::string frames;
  const std::string command = "(أمر 5002) ; " + std::string(80, 'x');
  for (int64_t i = 0; i < state.range(0); i++) frames += kvEncodeFrame(kvRelayCommand, command);
  flood(state, frames, "refused");
}
BENCHMARK(Refused)->Arg(50000)->Arg(100000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class kvRelayBenchApplication : public kvBenchApplication {
  void RunBenchmarks() override {
    if (relay.Listen()) benchmark::RunSpecifiedBenchmarks();
    relay.Close();
    if (kvDesk *d = GetDesk()) d->DropRelayConnection(0);
  }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(kvRelayBenchApplication);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  return wxEntry(argc, argv);
}
