// The selection form's Tag row in the running application: the name typed
// into it selects by name and is looked for in the model script editor when
// that page is shown (from the caret on, wrapping once); a hidden editor is
// left as it was.
#include <gtest/gtest.h>
#include <wx/grid.h>

#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "model/document.h"
#include "model/settings.h"
#include "panels/parameter_page.h"
#include "reports/configuration_canvas.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

std::string text(int n) { return std::string(kvApplication::GetText(n).utf8_str()); }

// The editor's selection as [from, to).
std::pair<long, long> selection(kvConfigurationCtrl *editor) {
  long from = -1, to = -1;
  editor->GetSelection(&from, &to);
  return {from, to};
}

// The selection form in the grid, as the select tool shows it with nothing picked.
void showSelectionForm() {
  vlVelor->picked = nullptr;
  vlVelor->currentAction = 50;
  kvUpdateParameters();
  pump(100);
}

TEST(TagSearch, TagRowSelectsTheNameInTheShownScriptEditor) {
  const char *script = "(define door 1)\n(define window 2) ; door and window\n";
  std::snprintf(vlVelor->scriptText, vlScriptTextSize, "%s", script);
  desk()->ResetAnalysisHost();
  kvRunCommand(1072);  // the script editor page in front
  pump(100);
  kvConfigurationCanvas *page = desk()->GetConfigurationCanvas();
  ASSERT_TRUE(page && page->IsShownOnScreen());
  kvConfigurationCtrl *editor = page->GetEditor();
  editor->SetCaretPosition(0);

  showSelectionForm();
  wxGrid *grid = desk()->GetParameterPage()->GetGrid();
  ASSERT_EQ(grid->GetCellValue(1, 0), kvApplication::GetText(804));  // "Tag"

  // First "door" after the caret: offset 8; the query itself ran too.
  typeIntoParameterCell(1, "door");
  EXPECT_EQ(std::string(vlDefaultSelectQuery), "door");
  EXPECT_EQ(statusText(1).rfind(text(63), 0), 0u) << statusText(1);
  EXPECT_EQ(selection(editor), std::make_pair(8L, 12L));

  // The next search goes on from the caret: the "door" of the comment.
  const long comment = static_cast<long>(std::string(script).find("; door") + 2);
  showSelectionForm();
  typeIntoParameterCell(1, "door");
  EXPECT_EQ(selection(editor), std::make_pair(comment, comment + 4));

  // "define" after the comment wraps once to the start of the script.
  showSelectionForm();
  typeIntoParameterCell(1, "define");
  EXPECT_EQ(selection(editor), std::make_pair(1L, 7L));

  // With the editor hidden the script is not searched.
  kvRunCommand(1071);  // the schedule page in front
  pump(100);
  ASSERT_FALSE(page->IsShownOnScreen());
  editor->SetCaretPosition(0);
  editor->SelectNone();
  showSelectionForm();
  typeIntoParameterCell(1, "window");
  EXPECT_EQ(std::string(vlDefaultSelectQuery), "window");
  EXPECT_FALSE(editor->HasSelection());
}

}  // namespace
