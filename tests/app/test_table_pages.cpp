// The resource and knowledge-base pages in the running application: typing
// into their grids' cells (through the grids' own editors) edits the model
// through the undoable actions, a refusal puts the cell's text back, and the
// knowledge page shows the conclusions of the inference after each change.
#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <string>

#include "app/bridge.h"
#include "app/application.h"
#include "app/desk.h"
#include "editing/transaction.h"
#include "model/resource.h"
#include "geometry/list.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/fact.h"
#include "model/group.h"
#include "model/rule.h"
#include "pages/analysis_canvas.h"
#include "pages/group_page.h"
#include "tests/app/app_test.h"
#include "views/scene/plan_overlays.h"

using namespace apptest;

// Looks the window up by id among all the application's windows. The cast is unchecked and a
// missing window stays null, so the tests assert the pointer before using it.
static wxGrid *grid(int id) { return static_cast<wxGrid *>(wxWindow::FindWindowById(id)); }

// Zero-based in the document's list, while the grid has its header in row 0: resource(1) is the
// one shown in grid row 2.
static Resource *resource(int i) { return static_cast<Resource *>(mmNthItem(vlVelor->resources, i)); }

TEST(TablePages, ResourceGridInsertsRefusesAndUndoes) {
  kvRunCommand(1080);
  pump(200);
  wxGrid *resources = grid(3301);
  ASSERT_TRUE(resources && resources->IsShownOnScreen());
  ASSERT_EQ(resources->GetNumberRows(), 3) << "header, the resource \"-\", entry row";
  EXPECT_EQ(resources->GetCellValue(1, 0), "-");
  EXPECT_EQ(resources->GetCellValue(2, 0), "...");

  // Typing a name into the "..." row inserts a resource. Row 2 then holds Crane and the entry row
  // moves down to row 3.
  typeIntoGridCell(resources, 2, 0, "Crane");
  ASSERT_EQ(vlVelor->resources->count, 2u);
  EXPECT_STREQ(resource(1)->name, "Crane");
  pump(100);
  EXPECT_EQ(resources->GetNumberRows(), 4);
  EXPECT_EQ(resources->GetCellValue(2, 0), "Crane");
  EXPECT_EQ(resources->GetGridCursorRow(), 3) << "the cursor waits on the new entry row";

  // The rates start at column 3, so column 3 is rates[0] and column 6 is rates[3].
  typeIntoGridCell(resources, 2, 3, "12");
  EXPECT_EQ(resource(1)->rates[0], 12);
  typeIntoGridCell(resources, 2, 6, "-1");  // refused: the rate stays, the cell shows it again
  EXPECT_EQ(resource(1)->rates[3], 0);
  EXPECT_EQ(resources->GetCellValue(2, 6), "0.00");
  typeIntoGridCell(resources, 2, 0, "-");  // a taken name
  EXPECT_STREQ(resource(1)->name, "Crane");
  EXPECT_EQ(resources->GetCellValue(2, 0), "Crane");

  // Two undos are enough to get back to one resource because the two refused edits left nothing to
  // undo.
  vlUndo();  // the rate
  vlUndo();  // the insertion
  pump(100);
  EXPECT_EQ(vlVelor->resources->count, 1u);
  EXPECT_EQ(resources->GetNumberRows(), 3);
}

TEST(TablePages, KnowledgePageShowsTheConclusionsAfterEachChange) {
  kvRunCommand(1073);
  pump(200);
  wxGrid *concepts = grid(3501), *facts = grid(3505), *premises = grid(3503), *consequences = grid(3504);
  wxTextCtrl *conclusion = static_cast<wxTextCtrl *>(wxWindow::FindWindowById(3506));
  ASSERT_TRUE(concepts && facts && premises && consequences && conclusion);
  ASSERT_TRUE(concepts->IsShownOnScreen());
  EXPECT_EQ(conclusion->GetValue(), "");

  // Concepts a (text) and b (text, displayed); premise a = wet, consequence
  // b = slippery, working memory a = wet.
  typeIntoGridCell(concepts, 2, 0, "a");
  // The document starts with one concept in row 1, so "a" took the entry row 2 and "b" takes row
  // 3, which makes three concepts. Both exist before the premise, consequence and fact that name
  // them.
  typeIntoGridCell(concepts, 3, 0, "b");
  ASSERT_EQ(vlVelor->concepts->count, 3u);
  typeIntoGridCell(concepts, 3, 3, "1");
  typeIntoGridCell(premises, 1, 0, "a");
  typeIntoGridCell(premises, 1, 2, "wet");
  typeIntoGridCell(consequences, 1, 0, "b");
  typeIntoGridCell(consequences, 1, 2, "slippery");
  EXPECT_EQ(conclusion->GetValue(), "") << "no fact yet";
  typeIntoGridCell(facts, 1, 0, "a");
  typeIntoGridCell(facts, 1, 2, "dry");
  EXPECT_EQ(conclusion->GetValue(), "") << "a text fact is not another text";
  // Typed over the same cell, so the fact in row 1 changes from dry to wet and now matches the
  // premise.
  typeIntoGridCell(facts, 1, 2, "wet");
  pump(100);
  const std::string shown(conclusion->GetValue().utf8_str());
  EXPECT_NE(shown.find("b = slippery"), std::string::npos) << shown;

  // No certainty was typed before, so the 100 checked below is the value the fact was made with.
  typeIntoGridCell(facts, 1, 3, "150");  // refused silently: the certainty stays
  EXPECT_EQ(static_cast<Fact *>(vlVelor->workingMemory->first->item)->certainty, 100);
  EXPECT_EQ(facts->GetCellValue(1, 3), "100");
}

TEST(TablePages, GroupGridInsertsGroupsAndFieldsAndChoosesTheDistributionField) {
  kvRunCommand(1074);
  pump(200);
  wxGrid *groups = grid(2201);
  ASSERT_TRUE(groups && groups->IsShownOnScreen());
  ASSERT_EQ(groups->GetNumberCols(), 3);
  EXPECT_EQ(groups->GetCellValue(0, 0), kvApplication::GetText(804)) << "Tag";
  EXPECT_EQ(groups->GetCellValue(0, 2), "_1");
  EXPECT_EQ(groups->GetCellValue(1, 0), "-");
  EXPECT_EQ(groups->GetCellValue(1, 1), "1");
  EXPECT_EQ(groups->GetCellValue(1, 2), "...");
  EXPECT_EQ(groups->GetCellValue(2, 0), "...");

  typeIntoGridCell(groups, 2, 0, "Walls");
  ASSERT_EQ(vlVelor->groups->count, 2u);
  Group *walls = static_cast<Group *>(vlVelor->groups->last->item);
  EXPECT_EQ(vlVelor->currentGroup, walls);
  // Field i sits in column 2 + i. The fields must be typed in this order: the grid has only three
  // columns until Fire is added and the "..." cell moves on to column 3.
  typeIntoGridCell(groups, 2, 2, "Fire");
  typeIntoGridCell(groups, 2, 3, "Cost");
  ASSERT_EQ(walls->fieldNames->count, 2u);
  pump(100);
  // Two leading columns, two fields and the "..." cell make five.
  EXPECT_EQ(groups->GetNumberCols(), 5) << "the longest row fits";
  EXPECT_EQ(groups->GetCellValue(2, 3), "Cost");
  EXPECT_EQ(groups->GetCellValue(2, 4), "...");

  // Moves to another cell first, so that going to (2, 3) is a real cursor move wherever the typing
  // left it.
  groups->SetGridCursor(1, 0);
  groups->SetGridCursor(2, 3);
  // Column 3 gives field 3 - 2 = 1, while the attribute index counts one higher, 2.
  EXPECT_EQ(iDistributionField, 1) << "the second field";
  EXPECT_EQ(vlDefaultDistributionColumn, 2) << "the plan classifies by its attribute index";
  // The arguments are top, left, bottom, right: columns 2 and 3 of the Walls row, which are layers
  // 0 and 1.
  groups->SelectBlock(2, 2, 2, 3);
  EXPECT_TRUE(kvIsLayerSelected(0));
  EXPECT_TRUE(kvIsLayerSelected(1));
  groups->SetGridCursor(2, 0);
  // The field index is 0 here although no field is chosen; the distribution column of 0 is what
  // marks the name column.
  EXPECT_EQ(iDistributionField, 0);
  EXPECT_EQ(vlDefaultDistributionColumn, 0) << "the name column is no field";
  groups->ClearSelection();
  EXPECT_FALSE(kvIsLayerSelected(1));
  // An empty name neither removes nor renames the first group: the count stays at two and the cell
  // shows "-" again.
  typeIntoGridCell(groups, 1, 0, "");  // the first group stays
  EXPECT_EQ(vlVelor->groups->count, 2u);
  EXPECT_EQ(groups->GetCellValue(1, 0), "-");
}
