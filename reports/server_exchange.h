// kvServerExchanges: the exchanges with the server under way, each on a
// worker thread of its own, so that the window answers while the server is
// slow. The report page owns it; the bridge's kvExchangeWithServer starts
// exchanges through it. A finished exchange is handed back to the interface
// thread (posted to this handler), where its `done` runs.
#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

struct vlExchange;

class kvServerExchanges : public wxEvtHandler {
 public:
  kvServerExchanges();
  // Cancels what is under way and waits for the workers (a tenth of a second
  // at most); no `done` runs any more.
  ~kvServerExchanges() override;

  // Starts `work` on a worker thread; `done` runs on the interface thread
  // when it has finished. The exchanges under way are cancelled first: their
  // `done` never runs. The gauge pulses while any exchange is under way.
  void Start(std::shared_ptr<vlExchange> exchange, std::function<void(vlExchange &)> work,
             std::function<void(vlExchange &)> done);

  // True while an exchange is under way or its `done` has not yet run.
  bool Busy() const { return !jobs.empty(); }

 private:
  struct Job;
  void Collect();
  void OnPulse(wxTimerEvent &event);
  std::vector<std::unique_ptr<Job>> jobs;
  wxTimer pulse;
};
