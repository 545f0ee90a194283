// The knowledge-base page's number cells in the running application: a value
// of a number concept and a certainty pasted through the real clipboard into
// the grid's own editor read as the same characters typed, by the number rule
// of the property grid (the longest leading number, 0 when there is none).
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/fact.h"
#include "tests/app/app_test.h"

using namespace apptest;

static wxGrid *grid(int id) { return static_cast<wxGrid *>(wxWindow::FindWindowById(id)); }

// Double-clicks cell (r, c) through the X server, which opens its editor.
static void doubleClickCell(wxGrid *g, int r, int c) {
  g->MakeCellVisible(r, c);
  pump(100);
  const wxRect rect = g->CellToRect(r, c);
  const wxPoint centre = g->CalcScrolledPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
  wxUIActionSimulator sim;
  sim.MouseMove(g->GetGridWindow()->ClientToScreen(centre));
  pump(100);
  sim.MouseDblClick();
  pump(200);
}

static Fact *firstFact() {
  return vlVelor->workingMemory && vlVelor->workingMemory->first
             ? static_cast<Fact *>(vlVelor->workingMemory->first->item)
             : nullptr;
}

// The working-memory fact of a number concept; each text of the table goes
// through the clipboard into its value (column 2) or certainty (column 3):
// double-click, Ctrl+A, Ctrl+V, Return. The fact keeps the number read, its
// value stored as a plain number, and the refilled cell shows it. (The grid's
// float editor emptied a text that was not a plain number: "2.5 m" pasted
// gave the value 0, and "80 %" pasted as a certainty removed the fact.)
TEST(KnowledgePage, PastedNumbersReadAsTyped) {
  desk()->Raise();
  kvRunCommand(1073);
  pump(200);
  wxGrid *concepts = grid(3501), *facts = grid(3505);
  ASSERT_TRUE(concepts && facts && facts->IsShownOnScreen());
  typeIntoGridCell(concepts, 2, 0, "length");
  typeIntoGridCell(concepts, 2, 1, kvApplication::GetText(724));  // the type Number
  typeIntoGridCell(facts, 1, 0, "length");
  ASSERT_NE(firstFact(), nullptr);
  ASSERT_EQ(facts->GetCellValue(1, 2), "0.00") << "a number concept's value cell";

  const struct {
    const char *text;
    int column;  // 2 the value, 3 the certainty (0 to 100)
    double read;
  } cases[] = {
      {"2.5 m", 2, 2.5}, {"4.5x", 2, 4.5}, {"1,5", 2, 1},    {"-0.5e1z", 2, -5},
      {"", 2, 0},        {"abc", 2, 0},    {"80 %", 3, 80}, {"12.7x", 3, 12},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("pasted \"") + c.text + "\" into column " + std::to_string(c.column));
    // A value other than the one read, so that the paste is a change.
    Fact *fact = firstFact();
    ASSERT_NE(fact, nullptr);
    std::strcpy(fact->value, "3.75");
    fact->certainty = 50;
    kvRefreshViews(0x40000, 0);
    pump(100);
    ASSERT_EQ(facts->GetCellValue(1, 2), "3.75");
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(c.text)));
    wxTheClipboard->Close();
    doubleClickCell(facts, 1, c.column);
    ASSERT_TRUE(facts->IsCellEditControlEnabled());
    wxUIActionSimulator sim;
    sim.Char('A', wxMOD_CONTROL);
    // An empty clipboard pastes nothing (GTK leaves the selection): the empty
    // text is what cutting the selection leaves.
    sim.Char(*c.text ? 'V' : 'X', wxMOD_CONTROL);
    pump(200);
    sim.Char(WXK_RETURN);
    pump(200);
    fact = firstFact();
    ASSERT_NE(fact, nullptr) << "the fact is kept";
    if (c.column == 2) {
      char *end = nullptr;
      const double stored = std::strtod(fact->value, &end);
      EXPECT_EQ(stored, c.read) << fact->value;
      EXPECT_TRUE(end != fact->value && *end == 0) << "stored as a plain number: " << fact->value;
      EXPECT_TRUE(pumpUntil([&] { return facts->GetCellValue(1, 2) == wxString::Format("%.2f", c.read); }, 2000))
          << facts->GetCellValue(1, 2);
    } else {
      EXPECT_EQ(fact->certainty, (int)c.read);
      EXPECT_TRUE(pumpUntil([&] { return facts->GetCellValue(1, 3) == wxString::Format("%d", (int)c.read); }, 2000))
          << facts->GetCellValue(1, 3);
    }
  }
}
