// Helpers of the layout tests that walk the four languages at the two window
// sizes a new user meets (1600 x 1000 and 1024 x 700).
#pragma once

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "model/settings.h"
#include "pages/chart_page.h"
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

// The layout tests run twice (see extra.cmake): with the fonts the charts
// name, and with those hidden by a fontconfig configuration of the test's
// own (KV_CHART_FONTS=hidden), so that the fallback face draws them. The
// charts' named face is fixed-pitch and the fallback is not: says whether
// the run draws in the font set it is registered for, skipping a run that
// asks for the named face on a machine without it.
inline void checkChartFontSet() {
  wxBitmap probe(1, 1, 24);
  wxMemoryDC dc(probe);
  dc.SetFont(kvChartFont());
  const bool fixedPitch = dc.GetTextExtent("iiiiii").x == dc.GetTextExtent("MMMMMM").x;
  dc.SelectObject(wxNullBitmap);
  const char *set = std::getenv("KV_CHART_FONTS");
  const bool hidden = set && std::string(set) == "hidden";
  std::printf("chart font: %s (%s)\n", fixedPitch ? "fixed pitch" : "proportional", hidden ? "hidden" : "named");
  if (hidden) EXPECT_FALSE(fixedPitch) << "the charts' named face is not hidden";
  else if (!fixedPitch) GTEST_SKIP() << "the charts' named face is not installed (scripts/install-deps.sh installs it)";
}

}  // namespace apptest
