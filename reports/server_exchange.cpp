// The exchanges with the server on worker threads (see server_exchange.h).
#include "reports/server_exchange.h"

#include <wx/gauge.h>

#include <atomic>
#include <thread>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/form_post.h"
#include "reports/report_canvas.h"

struct kvServerExchanges::Job {
  std::shared_ptr<vlExchange> exchange;
  std::function<void(vlExchange &)> done;
  std::atomic<bool> finished{false};
  std::thread worker;
};

// The gauge moves this often while an exchange is under way.
static constexpr int kvPulsePeriod = 100;  // ms

kvServerExchanges::kvServerExchanges() {
  pulse.SetOwner(this);
  Bind(wxEVT_TIMER, &kvServerExchanges::OnPulse, this, pulse.GetId());
}

kvServerExchanges::~kvServerExchanges() {
  pulse.Stop();
  for (auto &job : jobs) job->exchange->cancel = true;
  for (auto &job : jobs) job->worker.join();
  // Nothing is posted any more; the base class drops what was.
}

void kvServerExchanges::Start(std::shared_ptr<vlExchange> exchange, std::function<void(vlExchange &)> work,
                              std::function<void(vlExchange &)> done) {
  for (auto &job : jobs) job->exchange->cancel = true;
  auto job = std::make_unique<Job>();
  job->exchange = std::move(exchange);
  job->done = std::move(done);
  Job *j = job.get();
  job->worker = std::thread([this, j, work = std::move(work)] {
    work(*j->exchange);
    j->finished.store(true, std::memory_order_release);
    CallAfter([this] { Collect(); });  // thread-safe: queued for the interface thread
  });
  jobs.push_back(std::move(job));
  if (!pulse.IsRunning()) pulse.Start(kvPulsePeriod);
}

void kvServerExchanges::Collect() {
  // Finished jobs leave the list before their `done` runs: a `done` may start
  // another exchange.
  std::vector<std::unique_ptr<Job>> finished;
  for (auto it = jobs.begin(); it != jobs.end();) {
    if ((*it)->finished.load(std::memory_order_acquire)) {
      (*it)->worker.join();
      finished.push_back(std::move(*it));
      it = jobs.erase(it);
    } else {
      ++it;
    }
  }
  kvDesk *desk = kvGetDesk();
  if (jobs.empty()) {
    pulse.Stop();
    if (wxGauge *gauge = desk ? desk->GetGauge() : nullptr) gauge->SetValue(0);
  }
  for (auto &job : finished)
    if (!job->exchange->cancel.load()) job->done(*job->exchange);
}

void kvServerExchanges::OnPulse(wxTimerEvent &) {
  kvDesk *desk = kvGetDesk();
  if (wxGauge *gauge = desk ? desk->GetGauge() : nullptr) gauge->Pulse();
}

void kvExchangeWithServer(std::shared_ptr<vlExchange> exchange, std::function<void(vlExchange &)> work,
                          std::function<void(vlExchange &)> done) {
  kvDesk *desk = kvGetDesk();
  kvReportCanvas *canvas = desk ? desk->GetReportCanvas() : nullptr;
  if (!canvas) {
    work(*exchange);
    done(*exchange);
    return;
  }
  canvas->GetExchanges().Start(std::move(exchange), std::move(work), std::move(done));
}
