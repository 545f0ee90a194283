// The Escape press count (see escape_presses.h): an event filter that sees
// every event before any window does.
#include "app/escape_presses.h"

#include <wx/event.h>
#include <wx/eventfilter.h>

#include <atomic>

namespace {

class EscapeCounter : public wxEventFilter {
 public:
  EscapeCounter() { wxEvtHandler::AddFilter(this); }
  ~EscapeCounter() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent &event) override {
    // The hook comes first; a window that takes it leaves no key-down
    // event, so both count (a press counts once or twice: only a change
    // matters).
    const wxEventType type = event.GetEventType();
    if ((type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) &&
        static_cast<wxKeyEvent &>(event).GetKeyCode() == WXK_ESCAPE)
      presses++;
    return Event_Skip;
  }
  std::atomic<long> presses{0};
};

}  // namespace

long kvEscapePresses() {
  static EscapeCounter counter;
  return counter.presses.load();
}
