// What a user reads in the panes of the main window, in the four languages
// and at a large and a small window: the tools pane's labels, the property
// grid's label column and title row, the grid pages' headers, the status
// bar's greeting and the display toolbar's tools are whole; a language switch keeps
// the tool and the plan's scale; the toolkit's own dialogs speak the language.
// Texts are measured in the font the window draws them with and compared
// with the room the window gives them.
#include <gtest/gtest.h>
#include <libintl.h>
#include <wx/aui/auibar.h>
#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>
#include <wx/translation.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "app/shell/command_table.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "panels/parameter_page.h"
#include "tests/app/app_test.h"
#include "tests/app/layout_support.h"
#include "views/floor_canvas.h"

using namespace apptest;

namespace {

const int kLanguages[] = {1, 2, 3, 4};
// Width of `text` in the normal font, as the tools pane's pictures draw it.
int normalWidth(const wxString &text) {
  wxBitmap scratch(8, 8);
  wxMemoryDC dc(scratch);
  dc.SetFont(*wxNORMAL_FONT);
  return dc.GetTextExtent(text).x;
}

// Height of `text` in a grid's cell font.
int cellHeight(wxGrid *grid, const wxString &text) {
  wxClientDC dc(grid->GetGridWindow());
  dc.SetFont(grid->GetDefaultCellFont());
  return dc.GetTextExtent(text).y;
}

// Width of `text` in a grid's cell font.
int cellWidth(wxGrid *grid, const wxString &text) {
  wxClientDC dc(grid->GetGridWindow());
  dc.SetFont(grid->GetDefaultCellFont());
  return dc.GetMultiLineTextExtent(text).x;
}

// The page's grids, in the order of the window tree.
// The allocated width of what a button shows inside its padding.
int contentWidth(wxWindow *button) {
  static auto *child = kvGtkFunction<void *(void *)>("gtk_bin_get_child");
  static auto *width = kvGtkFunction<int(void *)>("gtk_widget_get_allocated_width");
  return width(child(button->GetHandle()));
}

class EachLanguageAndSize : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    resize(kWindowSizes[0]);
    switchTo(1);
  }
};

}  // namespace

// Each button's picture holds its label after the icon (before it in
// Arabic), the button shows the picture whole, the pane shows the buttons
// whole, and each group's toggle holds its label.
TEST_F(EachLanguageAndSize, ToolsPaneLabelsAreWhole) {
  for (const wxSize &size : kWindowSizes)
    for (int language : kLanguages) {
      switchTo(language);
      resize(size);
      SCOPED_TRACE(std::string(kLanguageNames[language]) + " at " + std::to_string(size.x));
      wxWindow *pane = desk()->GetToolsPane();
      ASSERT_TRUE(pane && pane->IsShownOnScreen());
      const int textStart = language == 1 ? 30 : 25;  // the icon's column
      for (const kvToolGroup &g : kvToolGroups) {
        auto *toggle = dynamic_cast<wxToggleButton *>(pane->FindWindow(g.id));
        ASSERT_NE(toggle, nullptr);
        EXPECT_LE(normalWidth(toggle->GetLabelText()), contentWidth(toggle)) << utf8(toggle->GetLabelText());
        for (int b = 0; b < g.count; b++) {
          auto *button = dynamic_cast<wxBitmapButton *>(pane->FindWindow(g.buttons[b].id));
          ASSERT_NE(button, nullptr) << g.buttons[b].id;
          const wxString label = kvApplication::GetText(g.buttons[b].label);
          const int picture = button->GetBitmap().GetWidth();
          EXPECT_LE(normalWidth(label), picture - textStart) << utf8(label);
          EXPECT_GE(contentWidth(button), picture) << utf8(label);
          EXPECT_LE(button->GetRect().GetRight(), pane->GetClientSize().x) << utf8(label);
        }
      }
    }
}

// The property grid of the element tools' and the settings tools' topics:
// the value column holds every value (text or picture), the label column
// every label (on more lines where it must); the title row above the rows fits the
// pane's width, every line of it whole, the row as tall as its lines, and the
// lines together are the whole title (nothing cut off).
TEST_F(EachLanguageAndSize, PropertyGridTextsAreWhole) {
  const int tools[] = {50, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 19, 22, 23, 24, 25, 26, 30, 32, 33, 34, 37, 51, 52};
  for (const wxSize &size : kWindowSizes)
    for (int language : kLanguages) {
      switchTo(language);
      resize(size);
      kvParameterPage *page = desk()->GetParameterPage();
      ASSERT_NE(page, nullptr);
      for (int tool : tools) {
        kvRunCommand(tool);
        pump(50);
        wxGrid *grid = page->GetGrid();
        SCOPED_TRACE(std::string(kLanguageNames[language]) + " at " + std::to_string(size.x) + ", tool " +
                     std::to_string(tool));
        ASSERT_TRUE(grid->IsShown()) << "each of these tools shows its topic in the grid";
        const kvTopic &topic = page->GetTopic();
        const int lineHeight = cellHeight(grid, "Ay");
        // A text fits its column, or runs over more lines of a row tall
        // enough for them, each of its words whole.
        const auto whole = [&](int gridRow, int column) {
          const wxString text = grid->GetCellValue(gridRow, column);
          if (cellWidth(grid, text) + 4 <= grid->GetColSize(column)) return;
          EXPECT_GE(grid->GetRowSize(gridRow), 2 * lineHeight) << utf8(text);
          for (const wxString &word : wxSplit(text, ' ', 0))
            EXPECT_LE(cellWidth(grid, word) + 4, grid->GetColSize(column)) << utf8(text);
        };
        for (size_t r = 0; r < topic.rows.size(); r++) {
          const kvTopicRow &row = topic.rows[r];
          const int gridRow = int(r) + 1;
          if (row.kind == kvCellKind::AttributeTitle || topic.labelWidth != 100) continue;
          whole(gridRow, 0);
          // The value whole: its text, or the picture of a style cell.
          if (row.kind == kvCellKind::Blank || row.kind == kvCellKind::AttributeFile) continue;
          if (row.kind == kvCellKind::IconChoice) {
            wxGridCellAttr *attr = grid->GetOrCreateCellAttr(gridRow, 1);
            wxGridCellRenderer *renderer = grid->GetCellRenderer(gridRow, 1);
            wxClientDC dc(grid->GetGridWindow());
            EXPECT_LE(renderer->GetBestSize(*grid, *attr, dc, gridRow, 1).x, grid->GetColSize(1)) << utf8(row.label);
            renderer->DecRef();
            attr->DecRef();
          } else {
            whole(gridRow, 1);
          }
        }
        EXPECT_LE(grid->GetColSize(0) + grid->GetColSize(1), grid->GetGridWindow()->GetClientSize().x + 1);
        const int width =
            std::min(grid->GetColSize(0) + grid->GetColSize(1), grid->GetGridWindow()->GetClientSize().x);
        const wxString shown = grid->GetCellValue(0, 0);
        for (const wxString &line : wxSplit(shown, '\n', 0)) EXPECT_LE(cellWidth(grid, line) + 4, width) << utf8(line);
        wxClientDC dc(grid->GetGridWindow());
        dc.SetFont(grid->GetDefaultCellFont());
        EXPECT_LE(dc.GetMultiLineTextExtent(shown).y, grid->GetRowSize(0)) << utf8(shown);
        wxString joined = shown;
        joined.Replace("\n", " ");
        EXPECT_EQ(utf8(joined), utf8(topic.title));
      }
      kvRunCommand(50);
    }
}

// The pages whose grids carry their column headers in row 0 (composite,
// resources, knowledge base), at both window sizes: every header fits its
// column, measured in the font its cell is drawn with.
TEST_F(EachLanguageAndSize, GridHeadersAreWhole) {
  const struct {
    int command;
    kvAnalysisCanvas::Page page;
    size_t grids;
  } pages[] = {{1076, kvAnalysisCanvas::compositePage, 3},
               {1080, kvAnalysisCanvas::resourcePage, 2},
               {1073, kvAnalysisCanvas::knowledgePage, 5}};
  for (const wxSize &size : kWindowSizes)
    for (int language : kLanguages) {
      switchTo(language);
      resize(size);
      for (const auto &p : pages) {
        kvRunCommand(p.command);
        pump(200);
        SCOPED_TRACE(std::string(kLanguageNames[language]) + " at " + std::to_string(size.x) + ", page " +
                     std::to_string(p.command));
        wxWindow *page = desk()->GetAnalysisHost()->GetPage(p.page);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->IsShown());
        const std::vector<wxGrid *> grids = gridsOf(page);
        ASSERT_EQ(grids.size(), p.grids);
        for (wxGrid *grid : grids)
          for (int c = 0; c < grid->GetNumberCols(); c++) {
            const wxString header = grid->GetCellValue(0, c);
            EXPECT_FALSE(header.empty()) << grid->GetId() << " column " << c;
            wxClientDC dc(grid->GetGridWindow());
            dc.SetFont(grid->GetCellFont(0, c));
            EXPECT_LE(dc.GetMultiLineTextExtent(header).x + 4, grid->GetColSize(c))
                << grid->GetId() << ": " << utf8(header);
          }
      }
    }
}

// At 1024 x 700 the greeting in status field 1 is not cut, nor would the
// geometry messages be, and every tool of
// both toolbars is on the bar, none in the overflow menu.
TEST_F(EachLanguageAndSize, SmallWindowShowsGreetingAndEveryTool) {
  for (int language : kLanguages) {
    switchTo(language);
    resize(kWindowSizes[1]);
    SCOPED_TRACE(kLanguageNames[language]);
    wxStatusBar *bar = desk()->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(statusText(1), utf8(kvApplication::GetText(1)));
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(1, field));
    // The greeting and the messages of a geometry change done and undone.
    for (int text : {1, 57, 58})
      EXPECT_LE(bar->GetTextExtent(kvApplication::GetText(text)).x + 8, field.width) << "text " << text;
    EXPECT_FALSE(bar->GetField(1).IsEllipsized());
    for (wxAuiToolBar *toolbar : {desk()->GetGenericToolbar(), desk()->GetDisplayToolbar()}) {
      ASSERT_NE(toolbar, nullptr);
      for (int i = 0; i < int(toolbar->GetToolCount()); i++)
        EXPECT_TRUE(toolbar->GetToolFitsByIndex(i)) << "tool " << toolbar->FindToolByIndex(i)->GetId();
    }
  }
}

// A long message in status field 1 (an import's report of what it left out)
// gets the room of the read-outs: whole at 1600 x 1000 in every language; in
// a window too narrow for it, cut with an ellipsis and whole in the field's tip.
TEST_F(EachLanguageAndSize, LongStatusMessagesCanBeRead) {
  for (const wxSize &size : kWindowSizes)
    for (int language : kLanguages) {
      switchTo(language);
      resize(size);
      SCOPED_TRACE(std::string(kLanguageNames[language]) + " at " + std::to_string(size.x));
      const wxString detail = wxString::Format(kvApplication::GetText(1164), 12, 3, "TEXT, MTEXT, DIMENSION");
      kvShowStatus(1162, detail.utf8_str());
      pump(100);
      wxStatusBar *bar = desk()->GetStatusBar();
      const wxString shown = bar->GetStatusText(1);
      wxRect field;
      ASSERT_TRUE(bar->GetFieldRect(1, field));
      const bool fits = bar->GetTextExtent(shown).x + 8 <= field.width;
      if (size.x >= 1600) {
        EXPECT_TRUE(fits) << utf8(shown) << " in " << field.width;
      }
      // Where it cannot fit, the toolkit ends it in an ellipsis and shows the
      // whole in the field's tip.
      EXPECT_EQ(bar->GetField(1).IsEllipsized(), !fits);
      EXPECT_TRUE(bar->HasFlag(wxSTB_SHOW_TIPS));
      kvShowStatus(1, "");
      pump(50);
    }
}

// The user's tool (here the compass, a settings topic) and the plan's scale
// after a zoom stay through a language switch.
TEST(LanguageSwitch, KeepsTheToolAndTheScale) {
  switchTo(1);
  // The X pointer rests on the status bar, so that no view reports the
  // pointer (and its own scale) while the test moves it over the plan.
  wxStatusBar *bar = desk()->GetStatusBar();
  wxUIActionSimulator().MouseMove(bar->ClientToScreen(wxPoint(bar->GetClientSize().x / 2, 4)));
  pump(50);
  drawWall(200, 500, 300);
  kvRunCommand(54);  // fits the drawing: a scale other than the start's
  const wxSize plan = floorCanvas()->GetClientSize();
  mouse(wxEVT_MOTION, plan.x / 2, plan.y / 2, false);
  pump(50);
  const std::string arabicScale = statusText(4);
  const std::string label = utf8(kvApplication::GetText(775));
  ASSERT_EQ(arabicScale.rfind(label, 0), 0u) << arabicScale;
  const std::string value = arabicScale.substr(label.size());
  ASSERT_NE(value, " 1/100");
  kvRunCommand(33);
  pump(50);
  const int topic = desk()->GetParameterPage()->GetTopic().number;

  switchTo(2);
  EXPECT_EQ(vlVelor->currentAction, 33);
  EXPECT_EQ(desk()->GetParameterPage()->GetTopic().number, topic);
  EXPECT_EQ(statusText(4), utf8(kvApplication::GetText(775)) + value);
  switchTo(1);
  EXPECT_EQ(desk()->GetParameterPage()->GetTopic().number, topic);
  kvRunCommand(50);
}

// The toolkit's own texts and direction follow the interface language: GTK's
// dialogs (file chooser, page setup) translate through its gettext domain,
// wxWidgets' through its catalogue (Debian has French and Spanish ones), and
// windows made in Arabic run right to left.
TEST(LanguageSwitch, ToolkitSpeaksTheInterfaceLanguage) {
  static auto *direction = kvGtkFunction<int()>("gtk_widget_get_default_direction");
  ASSERT_NE(direction, nullptr);
  const int leftToRight = 1, rightToLeft = 2;
  const struct {
    int language;
    const char *gtkCancel;  // GTK's "_Cancel" in the language
    const char *wxCancel;   // wxWidgets' "Cancel"
    int direction;
  } cases[] = {
      {1, "\xd8\xa3_\xd9\x84\xd8\xba\xd9\x90", "Cancel", rightToLeft},
      {2, "_Cancel", "Cancel", leftToRight},
      {3, "A_nnuler", "Annuler", leftToRight},
      {4, "_Cancelar", "Cancelar", leftToRight},
  };
  for (const auto &c : cases) {
    switchTo(c.language);
    SCOPED_TRACE(kLanguageNames[c.language]);
    EXPECT_STREQ(dgettext("gtk30", "_Cancel"), c.gtkCancel);
    EXPECT_EQ(utf8(wxGetTranslation("Cancel")), c.wxCancel);
    EXPECT_EQ(direction(), c.direction);
  }
  switchTo(1);
}
