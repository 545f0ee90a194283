// The two docked toolbars of the main window (file commands, display toggles,
// languages and analysis pages) and the two drawing functions that make the
// pictures of the toolbars and of the tools pane.
#include <wx/aui/auibar.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>
#include <wx/settings.h>

#include <functional>

#include "app/application.h"
#include "app/desk.h"
#include "app/icons.h"
#include "app/key_hint.h"
#include "app/shell/command_table.h"
#include "model/settings.h"

// A bitmap filled with the button face, drawn on by `draw` (pictures with
// their own transparency), then masked where the face colour shows.
static wxBitmap faceBitmap(int width, int height, const std::function<void(wxMemoryDC &)> &draw) {
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  wxBitmap bitmap(width, height);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(face, wxBRUSHSTYLE_SOLID));
    dc.Clear();
    draw(dc);
    dc.SelectObject(wxNullBitmap);
  }
  bitmap.SetMask(new wxMask(bitmap, face));
  return bitmap;
}

wxBitmap kvMakeToolBitmap(const char *const *xpm) {
  return faceBitmap(16, 16, [xpm](wxMemoryDC &dc) {
    if (xpm) dc.DrawBitmap(wxBitmap(xpm), 0, 0, true);
  });
}

wxBitmap kvMakeLabelledBitmap(const char *const *xpm, const wxString &text) {
  return kvMakeLabelledBitmapOfWidth(xpm, text, kvToolButtonWidth());
}

wxBitmap kvMakeLabelledBitmapOfWidth(const char *const *xpm, const wxString &text, int width) {
  return faceBitmap(width, 21, [xpm, &text, width](wxMemoryDC &dc) {
    dc.SetFont(*wxNORMAL_FONT);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    if (vlDefaultLanguage == 1) {
      if (xpm) dc.DrawBitmap(wxBitmap(xpm), width - 25, 0, true);
      const int w = dc.GetTextExtent(text).x;
      dc.DrawText(text, width - w - 30, 5);
    } else {
      if (xpm) dc.DrawBitmap(wxBitmap(xpm), 0, 0, true);
      dc.DrawText(text, 25, 5);
    }
  });
}

// One toolbar of the table's tools, left to right in every language, docked
// at the top as the pane `name` with the caption text `caption`.
wxAuiToolBar *kvDesk::MakeToolbar(const kvToolbarTool *tools, int count, const char *name, int caption) {
  wxAuiToolBar *bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_OVERFLOW);
  bar->SetLayoutDirection(wxLayout_LeftToRight);
  for (int i = 0; i < count; i++) {
    const kvToolbarTool &tool = tools[i];
    if (tool.kind == kvItemSeparator) {
      bar->AddSeparator();
      continue;
    }
    const wxBitmap picture = kvMakeToolBitmap(kvToolbarPicture(tool.id, vlDefaultLanguage));
    // A tooltip that carries a key hint shows the key of the current language.
    const wxString tooltip = kvApplication::GetText(tool.tooltip).Contains("\t")
                                 ? kvLabelWithKeyHint(tool.tooltip, tool.id)
                                 : kvApplication::GetText(tool.tooltip);
    bar->AddTool(tool.id, tool.label, picture, tooltip, tool.kind == kvItemCheck ? wxITEM_CHECK : wxITEM_NORMAL);
    if (tool.kind == kvItemCheck) bar->ToggleTool(tool.id, kvCommandChecked(tool.id) != 0);
    if (!kvCommandEnabledAtBuild(tool.id, vlDefaultLanguage)) bar->EnableTool(tool.id, false);
  }
  bar->Realize();
  paneManager.AddPane(bar, wxAuiPaneInfo()
                               .Name(name)
                               .Caption(kvApplication::GetText(caption))
                               .ToolbarPane()
                               .Top()
                               .LeftDockable(false)
                               .RightDockable(false));
  return bar;
}

void kvDesk::BuildToolbars() {
  genericToolbar = MakeToolbar(kvGenericTools, kvGenericToolCount, "Generic toolbar", 10);
  displayToolbar = MakeToolbar(kvDisplayTools, kvDisplayToolCount, "Display toolbar", 150);
}

bool kvDesk::FitToolbars() {
  if (!genericToolbar || !displayToolbar) return false;
  wxAuiPaneInfo &display = paneManager.GetPane(displayToolbar);
  if (!display.IsOk()) return false;
  // Both toolbars with their grips and the dock's margins on one row, or the
  // display toolbar on a row of its own so that none of its tools goes into
  // the overflow menu.
  const int margins = 24;
  const int needed = genericToolbar->GetBestSize().x + displayToolbar->GetBestSize().x + margins;
  // A window not shown yet opens at the size of the screen's work area.
  const int width = IsShown() ? GetClientSize().x : wxGetClientDisplayRect().width;
  const int row = needed <= width ? 0 : 1;
  if (display.dock_row == row) return false;
  display.Row(row).Position(row == 0 ? 1 : 0);
  return true;
}
