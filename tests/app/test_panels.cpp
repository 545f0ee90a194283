// The property grid, the model browser and the prompt field in the running
// application, driven through the X server: the wall tool's height typed into
// its cell before a wall is drawn; a selected wall's construction changed in
// the grid and undone with the accelerator; a picture clicked in the list of
// each Style cell, stored and shown; the browser's branches and a topic
// entry that runs its procedure; the prompt field's colours.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "reports/prompt_page.h"
#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/opening.h"
#include "model/sign.h"
#include "model/wall.h"
#include "pages/icon_chooser.h"
#include "panels/browser_page.h"
#include "panels/parameter_page.h"
#include "panels/prompt.h"
#include "panels/topics/distribution_topic.h"
#include "panels/topics/style_pictures.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"

using namespace apptest;

namespace {

wxGrid *grid() { return desk()->GetParameterPage()->GetGrid(); }
std::string cell(int row, int col = 1) { return std::string(grid()->GetCellValue(row, col).utf8_str()); }

// Types `text` into grid row `row`'s value cell and presses Enter, through the
// X server's keyboard.
void typeIntoCell(int row, const char *text) { typeIntoParameterCell(row, text); }

// A real click in the middle of a window, through the X server.
void clickMiddle(wxWindow *window) {
  wxUIActionSimulator sim;
  const wxSize size = window->GetClientSize();
  sim.MouseMove(window->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
  pump(100);
  sim.MouseClick();
  pump(200);
}

// The wall most recently drawn on the current floor.
Wall *lastWall() {
  const Floor *floor = vlVelor->currentFloor;
  return floor && floor->walls && floor->walls->last ? static_cast<Wall *>(floor->walls->last->item) : nullptr;
}

void drawWall(double row) {
  const wxSize size = floorCanvas()->GetClientSize();
  const int y = int(size.y * row), x1 = size.x * 3 / 10, x2 = size.x * 6 / 10;
  mouse(wxEVT_MOTION, x1, y, false);
  mouse(wxEVT_LEFT_DOWN, x1, y, true);
  mouse(wxEVT_MOTION, (x1 + x2) / 2, y, true);
  mouse(wxEVT_MOTION, x2, y, true);
  mouse(wxEVT_LEFT_UP, x2, y, false);
  pump(50);
}

// A composite of one layer of `thickness` metres in the document's catalogue.
Composite *addComposite(const char *name, double thickness) {
  Composite *c = vlNewComposite();
  std::snprintf(c->name, sizeof c->name, "%s", name);
  mmAppendItem(vlVelor->composites, c);
  Layer *layer = vlNewLayer();
  layer->thickness = thickness;
  layer->composite = c;
  layer->material = static_cast<Material *>(vlVelor->materials->first->item);
  mmAppendItem(layer->material->users, layer);
  mmAppendItem(c->layers, layer);
  return c;
}

// The style cell of row `row` as the grid paints it, rows from the top.
wxImage paintedCell(int row, wxRect *rect) {
  *rect = grid()->CellToRect(row, 1);
  wxBitmap bitmap(rect->GetRight() + 1, rect->GetBottom() + 1);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxRED_BRUSH);
    dc.Clear();
    grid()->DrawCell(dc, wxGridCellCoords(row, 1));
  }
  return bitmap.ConvertToImage();
}

// How many opaque pixels of `xpm` the cell shows at the picture's place
// (centred across the cell, touching its top), and how many it has.
std::pair<int, int> pictureShown(const wxImage &cell, const wxRect &rect, const char *const *xpm) {
  const wxImage picture = wxBitmap(xpm).ConvertToImage();
  const int x0 = rect.x + (rect.width - picture.GetWidth()) / 2, y0 = rect.y;
  int opaque = 0, same = 0;
  for (int y = 0; y < picture.GetHeight(); y++)
    for (int x = 0; x < picture.GetWidth(); x++) {
      if (picture.HasMask() && picture.GetRed(x, y) == picture.GetMaskRed() &&
          picture.GetGreen(x, y) == picture.GetMaskGreen() && picture.GetBlue(x, y) == picture.GetMaskBlue())
        continue;
      opaque++;
      same += std::abs(cell.GetRed(x0 + x, y0 + y) - picture.GetRed(x, y)) < 8 &&
              std::abs(cell.GetGreen(x0 + x, y0 + y) - picture.GetGreen(x, y)) < 8 &&
              std::abs(cell.GetBlue(x0 + x, y0 + y) - picture.GetBlue(x, y)) < 8;
    }
  return {same, opaque};
}

}  // namespace

TEST(Panels, WallToolHeightTypedBeforeDrawing) {
  desk()->Raise();
  pump(100);
  // The wall tool by a real click on its tools-pane button.
  clickMiddle(desk()->GetToolsPane()->FindWindow(30));
  ASSERT_EQ(vlVelor->currentAction, 30);
  ASSERT_TRUE(grid()->IsShown());
  EXPECT_EQ(vlVelor->parameterTopic, 30);
  EXPECT_EQ(grid()->GetNumberRows(), 11);
  EXPECT_EQ(cell(0, 0), std::string(kvApplication::GetText(213).utf8_str()));
  typeIntoCell(4, "2.4");
  ASSERT_TRUE(pumpUntil([] { return vlVelor->prototypes.wall->height == 2.4; }, 2000)) << cell(4);
  // No wall was selected: the prototype alone took it, and the rebuilt grid shows it.
  EXPECT_EQ(statusText(1).rfind(std::string(kvApplication::GetText(64).utf8_str()), 0), 0u) << statusText(1);
  ASSERT_TRUE(pumpUntil([] { return cell(4) == "2.40"; }, 2000)) << cell(4);
  EXPECT_EQ(vlVelor->currentAction, 30);

  // A refused number leaves the prototype as it was.
  typeIntoCell(4, "20000");
  pump(200);
  EXPECT_EQ(vlVelor->prototypes.wall->height, 2.4);

  const int before = vlVelor->currentFloor->walls->count;
  drawWall(0.5);
  ASSERT_EQ((int)vlVelor->currentFloor->walls->count, before + 1);
  EXPECT_EQ(lastWall()->height, 2.4);
}

TEST(Panels, CompositeOfASelectedWallChangedAndUndone) {
  desk()->ProcessCommand(30);
  drawWall(0.7);
  Wall *wall = lastWall();
  ASSERT_NE(wall, nullptr);
  Composite *old = wall->composite;
  addComposite("Stone 50", 0.5);
  // The selection tool is another part of the program: select through the core.
  showSelected(wall);
  ASSERT_EQ(vlVelor->parameterTopic, 30);
  EXPECT_EQ(vlVelor->currentAction, 50);
  const std::string oldWidth = cell(7);
  EXPECT_EQ(oldWidth, "0.25");
  // The attribute section follows the wall's rows.
  EXPECT_EQ(grid()->GetNumberRows(), 12 + (int)wall->attributes->count);

  // Choose the composite in the cell's own choice editor, commit with Enter.
  grid()->SetFocus();
  grid()->SetGridCursor(3, 1);
  grid()->EnableCellEditControl();
  pump(100);
  wxGridCellEditor *editor = grid()->GetCellEditor(3, 1);  // a reference of ours
  auto *combo = wxDynamicCast(editor->GetControl(), wxComboBox);
  editor->DecRef();
  ASSERT_NE(combo, nullptr);
  combo->SetStringSelection("Stone 50");
  grid()->SaveEditControlValue();  // EndEdit and ApplyEdit, then the change event
  grid()->DisableCellEditControl();
  ASSERT_TRUE(pumpUntil([&] { return wall->composite != old; }, 2000));
  EXPECT_STREQ(wall->composite->name, "Stone 50");
  ASSERT_TRUE(pumpUntil([] { return cell(7) == "0.50"; }, 2000)) << cell(7);
  EXPECT_EQ(vlVelor->currentAction, 50);

  // Undo by the accelerator of the Arabic set, Ctrl+Y.
  floorCanvas()->SetFocus();
  pump(50);
  {
    wxUIActionSimulator sim;
    sim.Char('Y', wxMOD_CONTROL);
  }
  ASSERT_TRUE(pumpUntil([&] { return wall->composite == old; }, 2000)) << statusText(1);
  ASSERT_TRUE(pumpUntil([&] { return cell(7) == oldWidth; }, 2000)) << cell(7);
  vlUnselectAll();
}

// The Style cells of the symbol, opening and distribution topics: the cell's
// editor is the list of pictures; a picture clicked in it is stored as its
// index and the rebuilt cell shows that picture.
TEST(Panels, StyleCellsChooseAndShowTheirPictures) {
  const struct {
    int action, row, count, height;
    kvPictureTable pictures;
    std::function<int()> stored;
  } cases[] = {
      {22, 4, 16, 26, kvSymbolStyleIcons, [] { return (int)vlVelor->prototypes.sign->style; }},
      {16, 8, 3, 64, kvOpeningStylePicture, [] { return (int)vlVelor->prototypes.opening->style; }},
      {11, 7, 10, 48, kvDistributionStylePicture, [] { return (int)vlDefaultDistributionStyle; }},
  };
  vlUnselectAll();
  vlVelor->picked = nullptr;
  for (const auto &c : cases) {
    SCOPED_TRACE("action " + std::to_string(c.action));
    vlVelor->currentAction = c.action;
    kvUpdateParameters();
    pump(100);
    ASSERT_EQ(vlVelor->parameterTopic, c.action);
    EXPECT_EQ(grid()->GetRowSize(c.row), c.height);
    wxGridCellEditor *editor = grid()->GetCellEditor(c.row, 1);
    auto *chooser = dynamic_cast<kvIconChooserEditor *>(editor);
    editor->DecRef();
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->Count(), size_t(c.count));
    const int before = c.stored(), chosen = (before + c.count - 1) % c.count;
    EXPECT_EQ(cell(c.row), std::to_string(before));
    wxRect rect;
    auto [shown, opaque] = pictureShown(paintedCell(c.row, &rect), rect, c.pictures(before));
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(shown, opaque) << "the cell shows the picture of its style";

    // Open the list, click the picture, leave the cell.
    grid()->SetFocus();
    grid()->SetGridCursor(c.row, 1);
    grid()->MakeCellVisible(c.row, 1);
    grid()->EnableCellEditControl();
    pump(200);
    auto *list = wxDynamicCast(chooser->GetControl(), wxListCtrl);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsShown());
    EXPECT_EQ(list->GetItemCount(), c.count);
    EXPECT_EQ(list->GetSize().y, 150);
    list->EnsureVisible(chosen);
    pump(100);
    wxRect item;
    ASSERT_TRUE(list->GetItemRect(chosen, item, wxLIST_RECT_ICON));
    {
      wxUIActionSimulator sim;
      sim.MouseMove(list->ClientToScreen(item.GetPosition() + wxPoint(item.width / 2, item.height / 2)));
      pump(100);
      sim.MouseClick();
      pump(200);
    }
    ASSERT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), chosen);
    grid()->SaveEditControlValue();  // EndEdit and ApplyEdit, then the change event
    grid()->DisableCellEditControl();
    ASSERT_TRUE(pumpUntil([&] { return c.stored() == chosen; }, 2000)) << c.stored();
    ASSERT_TRUE(pumpUntil([&] { return cell(c.row) == std::to_string(chosen); }, 2000)) << cell(c.row);
    EXPECT_EQ(vlVelor->currentAction, c.action);
    std::tie(shown, opaque) = pictureShown(paintedCell(c.row, &rect), rect, c.pictures(chosen));
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(shown, opaque) << "the cell shows the chosen picture";
    EXPECT_LT(pictureShown(paintedCell(c.row, &rect), rect, c.pictures(before)).first, opaque);
  }
}

TEST(Panels, BrowserBranchesAndTopicEntries) {
  kvBrowserPage *page = desk()->GetBrowserPage();
  ASSERT_NE(page, nullptr);
  wxTreeCtrl *tree = page->GetTree();
  wxTreeItemIdValue cookie;
  const wxTreeItemId geometral = tree->GetFirstChild(tree->GetRootItem(), cookie);
  const wxTreeItemId topics = tree->GetNextChild(tree->GetRootItem(), cookie);
  ASSERT_TRUE(topics.IsOk());
  wxTreeItemIdValue c2;
  const wxTreeItemId floors = tree->GetFirstChild(geometral, c2);
  EXPECT_EQ(tree->GetChildrenCount(floors, false), vlVelor->floors->count);
  wxTreeItemIdValue c3;
  const wxTreeItemId floor = tree->GetFirstChild(floors, c3);
  ASSERT_TRUE(floor.IsOk());
  // The floor nearest level 0 is number 0, after the Arabic comma.
  EXPECT_NE(tree->GetItemText(floor).Find(wxString::FromUTF8(" [0\xD8\x8C 0.00]")), wxNOT_FOUND)
      << tree->GetItemText(floor);

  kvEvaluateText("(define browser-calls 0) (define (bump) (set! browser-calls (+ browser-calls 1)))", 0);
  kvAddTopic("Walls", "bump");
  kvAddTopic("Walls", "bump");
  kvAddTopic("Walls", "  ");
  ASSERT_EQ(tree->GetChildrenCount(topics, false), 1u);
  wxTreeItemIdValue c4;
  const wxTreeItemId walls = tree->GetFirstChild(topics, c4);
  EXPECT_EQ(tree->GetItemText(walls), "Walls");
  ASSERT_EQ(tree->GetChildrenCount(walls, false), 1u);
  wxTreeItemIdValue c5;
  const wxTreeItemId bump = tree->GetFirstChild(walls, c5);

  // Choosing the entry calls the procedure; the current action is untouched.
  const int32_t action = vlVelor->currentAction;
  tree->SelectItem(bump);
  pump(100);
  typeConsoleLine("browser-calls");
  EXPECT_NE(consoleTranscript().find("1"), std::string::npos) << consoleTranscript();
  EXPECT_EQ(vlVelor->currentAction, action);

  // Choosing a floor that is not current hands the geometral tool the user,
  // the kind, the floor's id and the current floor's id.
  Floor *upper = vlNewFloor();
  vlRegisterObject(upper);
  upper->level = 3;
  ASSERT_EQ(vlLinkFloor(upper), 1);
  kvUpdateBrowser(128, 1);
  pump(50);
  wxTreeItemIdValue c6;
  const wxTreeItemId top = tree->GetFirstChild(floors, c6);  // the highest floor first
  ASSERT_EQ(static_cast<kvBrowserItem *>(tree->GetItemData(top))->GetObject(), upper);
  const int32_t previousFloor = vlVelor->currentFloor->id;
  tree->SelectItem(top);
  pump(100);
  char query[64];
  std::snprintf(query, sizeof query, "0 128 %d %d", upper->id, previousFloor);
  EXPECT_STREQ(vlDefaultSelectQuery, query);
  EXPECT_EQ(vlVelor->currentAction, action);
  // The geometral tool has made the chosen floor current.
  EXPECT_EQ(vlVelor->currentFloor, upper);

  // A refill by the program selects nothing on the user's behalf.
  const size_t evaluations = consoleTranscript().size();
  kvUpdateBrowser(0x4000C4, 1);
  pump(100);
  EXPECT_EQ(consoleTranscript().size(), evaluations);
  EXPECT_EQ(vlVelor->currentAction, action);
}

TEST(Panels, PromptFieldColours) {
  wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "prompt");
  kvPrompt *prompt = new kvPrompt(frame, 74);
  frame->Show();
  prompt->SetCommittedValue("Legend");
  prompt->SetFocus();
  prompt->SetInsertionPointEnd();
  pump(200);
  EXPECT_EQ(prompt->GetForegroundColour(), *wxBLACK);
  wxUIActionSimulator sim;
  sim.Char('s');
  pump(200);
  EXPECT_EQ(prompt->GetValue(), "Legends");
  EXPECT_EQ(prompt->GetForegroundColour(), *wxRED);
  sim.Char(WXK_BACK);
  pump(200);
  EXPECT_EQ(prompt->GetForegroundColour(), *wxBLACK);
  sim.Char('x');
  pump(100);
  sim.Char(WXK_RETURN);
  pump(200);
  EXPECT_EQ(prompt->GetCommittedValue(), "Legendx");
  EXPECT_EQ(prompt->GetForegroundColour(), *wxBLACK);
  frame->Destroy();
  pump(100);
}

// Keys that edit text stay with the field that has the focus, although the
// main window binds them as accelerators: in the grid's cell editor Ctrl+A
// selects, Ctrl+X cuts, Ctrl+V pastes, and the typed value is what the cell
// takes; the topic stays and no command runs. In the console's input Ctrl+A
// selects the line too.
TEST(Panels, EditingKeysInATextFieldEditItsText) {
  desk()->Raise();
  desk()->ProcessCommand(30);
  pump(100);
  ASSERT_EQ(vlVelor->parameterTopic, 30);
  const int topic = vlVelor->parameterTopic, action = vlVelor->currentAction;
  grid()->SetFocus();
  grid()->SetGridCursor(4, 1);
  grid()->MakeCellVisible(4, 1);
  pump(100);
  wxUIActionSimulator sim;
  sim.Text("1.5");
  pump(100);
  ASSERT_TRUE(grid()->IsCellEditControlEnabled());
  for (const char key : {'A', 'X'}) {
    sim.Char(key, wxMOD_CONTROL);
    pump(100);
  }
  sim.Text("2");
  sim.Char('V', wxMOD_CONTROL);
  pump(100);
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(pumpUntil([] { return vlVelor->prototypes.wall->height == 21.5; }, 2000)) << cell(4);
  EXPECT_EQ(vlVelor->parameterTopic, topic);
  EXPECT_EQ(vlVelor->currentAction, action);
  EXPECT_TRUE(pumpUntil([] { return cell(4) == "21.50"; }, 2000)) << cell(4);
  typeIntoCell(4, "3");

  wxTextCtrl *input = desk()->GetPromptPage()->GetInput();
  input->SetFocus();
  pump(100);
  sim.Text("abc");
  sim.Char('A', wxMOD_CONTROL);
  sim.Text("x");
  pump(200);
  EXPECT_EQ(input->GetValue(), "x");
  EXPECT_EQ(vlVelor->parameterTopic, topic);
  input->SetValue(wxEmptyString);
  // Away from a text field the accelerator runs its command again.
  floorCanvas()->SetFocus();
  pump(100);
  sim.Char('A', wxMOD_CONTROL);
  EXPECT_TRUE(pumpUntil([&] { return vlVelor->parameterTopic != topic || vlVelor->currentAction != action; }, 2000));
  desk()->ProcessCommand(30);
  pump(100);
}

// A number cell reads a pasted text as it reads a typed one: its leading
// number, 0 when it has none. Each text goes through the real clipboard into
// the grid's own editor of a selected wall's row (double-click, Ctrl+A,
// Ctrl+V, Return), and the wall and the rebuilt cell show what it reads.
// (The grid's float editor emptied a text that was not a number, which then
// read 0: "2.5 m" pasted gave a wall 0 m high.)
TEST(Panels, PastedNumbersReadAsTyped) {
  desk()->Raise();
  desk()->ProcessCommand(30);
  drawWall(0.2);
  Wall *wall = lastWall();
  ASSERT_NE(wall, nullptr);
  const struct {
    const char *text;
    int row;  // 4 height (0 to 10000 m), 5 inclination (-89.99 to 89.99 degrees)
    double read;
  } cases[] = {
      {"2.5 m", 4, 2.5}, {"4.5x", 4, 4.5},    {"1,5", 4, 1},         {"abc", 4, 0},
      {"", 4, 0},        {" 7.25 ", 4, 7.25}, {"-0.5e1z", 5, -5},    {"12e-1deg", 5, 1.2},
  };
  auto doubleClickCell = [](int row) {
    grid()->MakeCellVisible(row, 1);
    pump(100);
    const wxRect rect = grid()->CellToRect(row, 1);
    const wxPoint centre = grid()->CalcScrolledPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(grid()->GetGridWindow()->ClientToScreen(centre));
    pump(100);
    sim.MouseDblClick();
    pump(200);
  };
  auto stored = [wall](int row) { return row == 4 ? wall->height : wall->inclination; };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("pasted \"") + c.text + "\"");
    // A value other than the one read, so that the paste is a change.
    wall->height = 3.75;
    wall->inclination = 10;
    showSelected(wall);
    ASSERT_EQ(vlVelor->parameterTopic, 30);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(c.text)));
    wxTheClipboard->Close();
    doubleClickCell(c.row);
    ASSERT_TRUE(grid()->IsCellEditControlEnabled());
    wxUIActionSimulator sim;
    sim.Char('A', wxMOD_CONTROL);
    // An empty clipboard pastes nothing (GTK leaves the selection): the empty
    // text is what cutting the selection leaves.
    sim.Char(*c.text ? 'V' : 'X', wxMOD_CONTROL);
    pump(200);
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(pumpUntil([&] { return stored(c.row) == c.read; }, 2000)) << stored(c.row);
    EXPECT_TRUE(pumpUntil([&] { return cell(c.row) == wxString::Format("%.2f", c.read).ToStdString(); }, 2000))
        << cell(c.row);
  }

  // The cell's own text copied and pasted after itself: "3.000" is what the
  // editor starts from (three decimals), "3.0003.000" reads as its longest
  // leading number, 3.0003.
  wall->height = 3;
  showSelected(wall);
  doubleClickCell(4);
  ASSERT_TRUE(grid()->IsCellEditControlEnabled());
  {
    wxUIActionSimulator sim;
    sim.Char('A', wxMOD_CONTROL);
    sim.Char('C', wxMOD_CONTROL);
    pump(100);
    sim.Char(WXK_END);
    sim.Char('V', wxMOD_CONTROL);
    pump(200);
    sim.Char(WXK_RETURN);
  }
  EXPECT_TRUE(pumpUntil([&] { return wall->height == 3.0003; }, 2000)) << wall->height;
  vlUnselectAll();
  desk()->ProcessCommand(30);
  pump(100);
}

// The x of each character of the transcript's text as the text view lays it
// out (the view's own GTK widget), with the characters.
std::vector<std::pair<wchar_t, int>> transcriptPositions() {
  wxTextCtrl *transcript = desk()->GetPromptPage()->GetTranscript();
  auto *child = kvGtkFunction<void *(void *)>("gtk_bin_get_child");
  auto *buffer = kvGtkFunction<void *(void *)>("gtk_text_view_get_buffer");
  auto *iterAt = kvGtkFunction<void(void *, void *, int)>("gtk_text_buffer_get_iter_at_offset");
  auto *location = kvGtkFunction<void(void *, const void *, int *)>("gtk_text_view_get_iter_location");
  std::vector<std::pair<wchar_t, int>> positions;
  if (!child || !buffer || !iterAt || !location) return positions;
  void *view = child(transcript->GetHandle());
  const wxString text = transcript->wxTextCtrl::GetValue();  // with the direction marks
  alignas(16) char iter[256];
  for (size_t i = 0; i < text.length(); i++) {
    iterAt(buffer(view), iter, int(i));
    int rect[4];
    location(view, iter, rect);
    positions.emplace_back(wchar_t(text[i].GetValue()), rect[0]);
  }
  return positions;
}

// A script line echoed in the transcript reads left to right in every
// language, an Arabic word first: its numbers and brackets in their written
// order to the right of the word.
TEST(Panels, TranscriptEchoesScriptLinesLeftToRight) {
  kvPromptPage *page = desk()->GetPromptPage();
  page->ClearTranscript();
  page->AppendTranscript(wxString::FromUTF8("(جدار 0 0 1 0 3 '(12 0 16 0)): "));
  pump(200);
  const auto positions = transcriptPositions();
  ASSERT_FALSE(positions.empty());
  int lastDigit = -1, arabicRight = -1;
  std::string order;
  for (const auto &[c, x] : positions) {
    if (c >= 0x0600 && c <= 0x06FF) arabicRight = std::max(arabicRight, x);
    if (!std::iswdigit(c)) continue;
    EXPECT_GT(x, arabicRight) << "digit " << char(c) << " left of the Arabic word";
    EXPECT_GT(x, lastDigit) << "digit " << char(c) << " out of its order";
    lastDigit = x;
    order += char(c);
  }
  EXPECT_EQ(order, "0010312016" "0");
  EXPECT_EQ(consoleTranscript(), "(جدار 0 0 1 0 3 '(12 0 16 0)): ");
  page->ClearTranscript();
}
