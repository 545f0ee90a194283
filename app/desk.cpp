// kvDesk: construction of the main window, its status bar and panes, and the
// start-up file.
#include "app/desk.h"

#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/bridge.h"
#include "app/shell/command_table.h"
#include "app/startup.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/settings.h"
#include "panels/browser_page.h"
#include "panels/parameter_page.h"
#include "pages/analysis_canvas.h"
#include "reports/prompt_page.h"
#include "views/elevation_canvas.h"
#include "views/floor_canvas.h"
#include "views/model_canvas.h"

wxBEGIN_EVENT_TABLE(kvDesk, wxFrame)
  EVT_CLOSE(kvDesk::OnClose)
wxEND_EVENT_TABLE()

// The room a tools-pane button needs besides its picture's text: the icon
// column (25 pixels before the text, 30 after it in Arabic), 2 pixels after
// the text, and the toolkit's padding and border around the picture (up to 20
// pixels in the common themes until the pane's narrower padding applies).
static constexpr int kToolTextMargin[2] = {25 + 2 + 22, 30 + 2 + 22};

// 85 pixels in Arabic and 130 in the other languages, or wider when the
// longest tools-pane label of the language, measured in the font the buttons
// draw with, needs more; the toggles' labels count too. Measured once per
// language.
int kvToolButtonWidth() {
  const bool arabic = vlDefaultLanguage == 1;
  const int base = arabic ? 85 : 130;
  static int measured[5] = {};
  const int language = vlDefaultLanguage >= 0 && vlDefaultLanguage <= 4 ? vlDefaultLanguage : 0;
  if (!wxTheApp) return base;
  if (measured[language] == 0) {
    wxBitmap scratch(8, 8);
    wxMemoryDC dc(scratch);
    dc.SetFont(*wxNORMAL_FONT);
    int width = base;
    for (const kvToolGroup &group : kvToolGroups) {
      const wxString toggle = wxStripMenuCodes(kvApplication::GetText(group.label));
      width = std::max(width, dc.GetTextExtent(toggle).x + 24);
      for (int b = 0; b < group.count; b++)
        width = std::max(width, dc.GetTextExtent(kvApplication::GetText(group.buttons[b].label)).x +
                                    kToolTextMargin[arabic ? 1 : 0]);
    }
    measured[language] = width;
  }
  return measured[language];
}

// The window's icon: a small plan, two walls meeting at a corner.
static wxIcon windowIcon() {
  wxBitmap bitmap(32, 32);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(wxColour(38, 70, 83)));
  dc.Clear();
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(6, 6, 20, 5);
  dc.DrawRectangle(21, 6, 5, 20);
  dc.SelectObject(wxNullBitmap);
  wxIcon icon;
  icon.CopyFromBitmap(bitmap);
  return icon;
}

kvDesk::kvDesk()
    : wxFrame(nullptr, wxID_ANY, kvApplication::GetText(0), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, "frame") {
  SetBackgroundColour(*wxLIGHT_GREY);
  SetIcon(windowIcon());
  DragAcceptFiles(true);
  BindCommands();
  BindDisplayCommands();
  BindCollaboration();
  BuildInterface();
  // The text fields keep their editing keys while they have the focus.
  Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent &event) {
    event.Skip();
    BindAcceleratorsFor(wxWindow::FindFocus(), false);
  });
  // The status fields and the toolbars' rows follow the window's width.
  Bind(wxEVT_SIZE, [this](wxSizeEvent &event) {
    event.Skip();
    FitStatusFields();
    if (FitToolbars()) paneManager.Update();
  });
}

kvDesk::~kvDesk() {
  delete animationTimer;  // its ticks must not reach a window that is gone
  // A retired menu bar belongs to no frame any more.
  if (retired[retiredMenuBar]) retired[retiredMenuBar]->Destroy();
  retired[retiredMenuBar] = nullptr;
  paneManager.UnInit();
}

void kvDesk::AddPane(wxWindow *window, const char *name, int caption, int direction, int row,
                     int position, int bestWidth, bool maximise, int bit) {
  wxAuiPaneInfo info;
  info.Name(name).Caption(kvApplication::GetText(caption)).Direction(direction).Row(row).Position(position)
      .CloseButton(true).MaximizeButton(maximise);
  if (bestWidth > 0) info.BestSize(bestWidth, 100).MinSize(bestWidth, 100);
  paneManager.AddPane(window, info);
  if (!(vlDefaultInterfaceMode & bit)) paneManager.GetPane(window).Hide();
}

// Formats `pattern`, itself made from "%%.%df" with the precision, with one value.
static wxString fixed(double value) {
  wxString format = wxString::Format("%%.%df", (int)vlDefaultPrecision);
  return wxString::Format(format, value);
}

void kvDesk::BuildInterface() {
  drawingDC = nullptr;
  SetLayoutDirection(vlDefaultLanguage == 1 ? wxLayout_RightToLeft : wxLayout_LeftToRight);
  if (paneManager.GetManagedWindow()) paneManager.UnInit();
  paneManager.SetManagedWindow(this);
  BuildMenus();

  wxStatusBar *bar = new wxStatusBar(this, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar");
  const int widths[5] = {kvToolButtonWidth(), -1, 320, 230, 230};
  bar->SetFieldsCount(5, widths);
  SetStatusBar(bar);
  FitStatusFields();
  bar->SetStatusText(kvApplication::GetText(1), 1);
  wxString zero = fixed(0);
  bar->SetStatusText(kvApplication::GetText(1056) + zero + kvApplication::GetText(1090) +
                         kvApplication::GetText(1057) + zero + kvApplication::GetText(1090) +
                         kvApplication::GetText(1058) + zero,
                     2);
  bar->SetStatusText(kvApplication::GetText(656) + ": " + zero, 3);
  kvShowScaleOn(bar);
  gauge = new wxGauge(bar, wxID_ANY, 100, wxPoint(2, 2), wxSize(kvToolButtonWidth(), 20),
                      long(wxGA_HORIZONTAL) | long(wxBORDER_NONE), wxDefaultValidator, "gauge");

  // Panes whose windows are not built yet are empty panels of the same place.
  BuildToolbars();
  FitToolbars();
  toolsPane = BuildToolsPane();
  AddPane(toolsPane, "Tools pane", 201, wxAUI_DOCK_LEFT, 0, 0, kvToolsPaneWidth(), false, 0x80000);
  floorCanvas = new kvFloorCanvas(this, 1200, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas");
  AddPane(floorCanvas, "Floor canvas", 151, wxAUI_DOCK_CENTER, 1, 1, 0, true, 1);
  elevationCanvas = new kvElevationCanvas(this, 1900, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas");
  AddPane(elevationCanvas, "Elevation canvas", 153, wxAUI_DOCK_CENTER, 1, 2, 0, true, 2);
  modelCanvas = new kvModelCanvas(this, 1400, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas");
  AddPane(modelCanvas, "Model canvas", 155, wxAUI_DOCK_CENTER, 2, 1, 0, true, 4);
  analysisPanel = analysisHost = new kvAnalysisCanvas(this, 2900);
  AddPane(analysisPanel, "Analysis canvas", 161, wxAUI_DOCK_CENTER, 2, 2, 0, true, 8);
  browserPage = new kvBrowserPage(this, 1100);
  AddPane(browserPage, "Browser pane", 618, wxAUI_DOCK_RIGHT, 0, 1, 230, true, 0x100000);
  parameterPage = new kvParameterPage(this, 2100);
  AddPane(parameterPage, "Parameter pane", 203, wxAUI_DOCK_RIGHT, 0, 2, 230, true, 0x200000);
  promptPage = new kvPromptPage(this, 1600);
  AddPane(promptPage, "Prompt pane", 754, wxAUI_DOCK_RIGHT, 0, 4, 230, true, 0x400000);
  paneManager.Update();
  browserPage->Reset();
  analysisHost->Reset();

  UpdateTitle();
  // A build while connected keeps the commands that would discard the shared
  // document disabled.
  ShowConnectionState(vlVelor && vlVelor->connected);
  if (vlVelor) vlVelor->currentAction = 50;  // the Selection command
  kvUpdateParameters();
}

void kvDesk::FitStatusFields() {
  wxStatusBar *bar = GetStatusBar();
  if (!bar || bar->GetFieldsCount() != 5) return;
  // Fields 2 to 4 are 320, 230 and 230 pixels wide while field 1 keeps room
  // for the greeting and the geometry messages; in a narrower window they give up width, each down to
  // what its read-out needs with large numbers, before field 1 is cut.
  const int wide[3] = {320, 230, 230};
  const wxString big = fixed(-8888.0);
  const wxString samples[3] = {
      kvApplication::GetText(1056) + big + kvApplication::GetText(1090) + kvApplication::GetText(1057) + big +
          kvApplication::GetText(1090) + kvApplication::GetText(1058) + big,
      kvApplication::GetText(656) + ": " + fixed(88888.0), kvApplication::GetText(775) + " 1/10000"};
  const int margin = 24;  // the field's border and the text's inset on both sides
  int narrow[3], slack = 0;
  for (int i = 0; i < 3; i++) {
    narrow[i] = std::min(wide[i], bar->GetTextExtent(samples[i]).x + margin);
    slack += wide[i] - narrow[i];
  }
  const int grip = 24;
  // Field 1 wants the widest of the greeting and the messages of a geometry
  // change done and undone (the longest that every edit shows there), and
  // of the message it shows now (an import's report may be long; one longer
  // than the window allows ends in an ellipsis, the whole in the field's tip).
  int message = bar->GetTextExtent(bar->GetStatusText(1)).x + margin;
  for (int text : {1, 57, 58}) message = std::max(message, bar->GetTextExtent(kvApplication::GetText(text)).x + margin);
  const int room = GetClientSize().x - kvToolButtonWidth() - grip - (wide[0] + wide[1] + wide[2]);
  const int missing = std::max(0, message - room);
  const double give = slack > 0 ? std::min(1.0, double(missing) / slack) : 0.0;
  int widths[5] = {kvToolButtonWidth(), -1, 0, 0, 0};
  for (int i = 0; i < 3; i++) widths[i + 2] = wide[i] - int(std::ceil((wide[i] - narrow[i]) * give));
  bar->SetStatusWidths(5, widths);
}

void kvDesk::SaveInterfaceMode() {
  int32_t mode = 0;
  // The pane windows' own shown flags: a pane closed with its close button
  // has hidden its window.
  const struct {
    wxWindow *window;
    int bit;
  } panes[] = {{floorCanvas, 1},         {elevationCanvas, 2},       {modelCanvas, 4},
               {analysisPanel, 8},       {toolsPane, 0x80000},      {browserPage, 0x100000},
               {parameterPage, 0x200000}, {promptPage, 0x400000}};
  for (const auto &pane : panes)
    if (pane.window && pane.window->IsShown()) mode |= pane.bit;
  // A page counts as shown when it is the host's current page, even while
  // the host's pane is hidden.
  if (analysisHost)
    for (int p = 0; p < kvAnalysisCanvas::pageCount; p++) {
      const wxWindow *page = analysisHost->PageIfMade(kvAnalysisCanvas::Page(p));
      if (page && page->IsShown()) mode |= kvAnalysisCanvas::PageBit(kvAnalysisCanvas::Page(p));
    }
  vlDefaultInterfaceMode = mode;
}

void kvDesk::DetachPanes() {
  RestorePanes();
  // The previous generation goes; its events have long been handled. The
  // gauge is a child of its status bar and goes first.
  for (wxWindow *&window : retired) {
    if (window) window->Destroy();
    window = nullptr;
  }
  wxMenuBar *menus = GetMenuBar();
  wxStatusBar *bar = GetStatusBar();
  if (menus) SetMenuBar(nullptr);
  if (bar) SetStatusBar(nullptr);
  SetAcceleratorTable(wxNullAcceleratorTable);
  const struct {
    Retired slot;
    wxWindow *window;
  } current[] = {
      {retiredGenericToolbar, genericToolbar}, {retiredDisplayToolbar, displayToolbar},
      {retiredMenuBar, menus},                 {retiredStatusBar, bar},
      {retiredToolsPane, toolsPane},           {retiredGauge, gauge},
      {retiredBrowser, browserPage},           {retiredParameters, parameterPage},
      {retiredConsole, promptPage},            {retiredAnalysis, analysisPanel},
      {retiredPlan, floorCanvas},              {retiredElevation, elevationCanvas},
      {retiredModel, modelCanvas},
  };
  for (const auto &c : current) {
    retired[c.slot] = c.window;
    if (c.window) c.window->Hide();
  }
  wxWindow *const docked[] = {genericToolbar, displayToolbar, toolsPane,     browserPage, parameterPage,
                              promptPage,     analysisPanel,  floorCanvas,   elevationCanvas, modelCanvas};
  for (wxWindow *window : docked)
    if (window) paneManager.DetachPane(window);
  // No accessor hands out a retired window.
  genericToolbar = displayToolbar = nullptr;
  toolsPane = nullptr;
  gauge = nullptr;
  browserPage = nullptr;
  parameterPage = nullptr;
  promptPage = nullptr;
  analysisPanel = nullptr;
  analysisHost = nullptr;
  floorCanvas = nullptr;
  elevationCanvas = nullptr;
  modelCanvas = nullptr;
  toolsSizer = nullptr;
  for (int g = 0; g < 4; g++) toolGroupToggles[g] = nullptr, toolGroupSizers[g] = nullptr;
  drawingDC = nullptr;
}

void kvDesk::RebuildInterface() {
  DetachPanes();
  kvApplyInterfaceLanguage();  // the new windows' direction and the toolkit's texts
  Iconize(true);
  BuildInterface();
  Iconize(false);
  Raise();
}

void kvDesk::OnLanguage(wxCommandEvent &event) {
  const int language = event.GetId() - 1092;
  if (language < 1 || language > 4) return;
  // The user's tool stays as it was: only the texts change language. The new
  // status bar shows the scale the views are drawn at.
  const int action = vlVelor ? vlVelor->currentAction : 50;
  vlDefaultLanguage = language;
  SaveInterfaceMode();
  RebuildInterface();
  if (vlVelor && action != vlVelor->currentAction) {
    vlVelor->currentAction = action;
    kvUpdateParameters();
  }
}

void kvDesk::UpdateTitle() {
  wxString name;
  if (vlVelor) name = wxFileName(wxString(vlVelor->fileName)).GetName();
  SetTitle(kvApplication::GetText(0) + name);
}

void kvDesk::NewDocument() {
  wxCommandEvent none;
  OnNew(none);
  SetStatusText(kvApplication::GetText(1), 1);  // a fresh start greets the user
}

void kvDesk::OpenStartupFile() {
  wxApp *app = wxTheApp;
  if (app->argc < 2) {
    NewDocument();
    return;
  }
  const int language = vlDefaultLanguage;
  const int32_t mode = vlDefaultInterfaceMode;
  if (!kvReadNativeFile(app->argv[1])) return;
  // A file of another language or layout than the template brings its own:
  // menus, tools and messages all speak the file's language.
  if (vlDefaultLanguage != language || vlDefaultInterfaceMode != mode) RebuildInterface();
  UpdateTitle();
  kvDefineEmptyModel();
  if (browserPage) browserPage->Reset();  // before the script, which files its topics
  kvEvaluateDocumentScript();
  kvRefreshViews(15, 6);
  ResetAnalysisHost();
}
