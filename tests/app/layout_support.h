// Helpers of the layout tests that walk the four languages at the two window
// sizes a new user meets (1600 x 1000 and 1024 x 700).
#pragma once

#include <gtest/gtest.h>
#include <wx/grid.h>

#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "model/settings.h"
#include "tests/app/app_test.h"

namespace apptest {

inline const char *const kLanguageNames[] = {"", "Arabic", "English", "French", "Spanish"};
inline const wxSize kWindowSizes[] = {{1600, 1000}, {1024, 700}};

inline std::string utf8(const wxString &s) { return std::string(s.utf8_str()); }

// Switches the interface to `language` (1 Arabic .. 4 Spanish) by its command.
inline void switchTo(int language) {
  if (vlDefaultLanguage != language) kvRunCommand(1092 + language);
  pump(150);
  ASSERT_EQ(vlDefaultLanguage, language);
}

// Gives the main window `size`, out of its maximised state.
inline void resize(const wxSize &size) {
  desk()->Maximize(false);
  desk()->SetSize(size);
  pump(300);
}

// Every grid below `window`, in the order of its children.
inline std::vector<wxGrid *> gridsOf(wxWindow *window) {
  std::vector<wxGrid *> out;
  for (wxWindow *child : window->GetChildren()) {
    if (auto *grid = dynamic_cast<wxGrid *>(child)) {
      out.push_back(grid);
      continue;
    }
    const std::vector<wxGrid *> inner = gridsOf(child);
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

}  // namespace apptest
