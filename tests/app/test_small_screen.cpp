// The program's dialogs on a 1024 x 700 screen, in the four interface
// languages: each one shown lies within the screen, so that its buttons and
// fields can be reached.
#include <gtest/gtest.h>
#include <wx/timer.h>

#include <functional>
#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "model/settings.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

// Runs `open`, which shows a modal dialog, and returns the dialog's screen
// rectangle once the toolkit has given it its size; the dialog is then
// cancelled.
wxRect shownDialog(const std::function<void()> &open) {
  wxRect shown;
  int ticks = 0;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
    const wxRect rect = modalDialogRect();
    if (rect.IsEmpty() || ++ticks < 4) return;  // mapped, then resized by the toolkit
    shown = rect;
    endModalDialog();
  });
  timer.Start(250);
  open();
  timer.Stop();
  pump(200);
  return shown;
}

}  // namespace

TEST(SmallScreen, DialogsLieWithinTheScreen) {
  const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
  ASSERT_EQ(screen.GetSize(), wxSize(1024, 700));
  const struct {
    const char *name;
    std::function<void()> open;
  } dialogs[] = {
      {"open", [] { kvRunCommand(wxID_OPEN); }},
      {"save as", [] { kvRunCommand(wxID_SAVEAS); }},
      {"import", [] { kvRunCommand(1024); }},
      {"page setup", [] { kvRunCommand(wxID_PRINT_SETUP); }},
      {"about", [] { kvRunCommand(wxID_ABOUT); }},
      {"message", [] { kvShowServerState(29); }},
  };
  for (int language : {1, 2, 3, 4}) {
    if (vlDefaultLanguage != language) kvRunCommand(1092 + language);
    pump(150);
    ASSERT_EQ(vlDefaultLanguage, language);
    for (const auto &d : dialogs) {
      const wxRect rect = shownDialog(d.open);
      ASSERT_FALSE(rect.IsEmpty()) << d.name << " showed no dialog in language " << language;
      EXPECT_TRUE(screen.Contains(rect)) << d.name << " in language " << language << " at " << rect.x << ","
                                         << rect.y << " size " << rect.width << "x" << rect.height;
    }
  }
}
