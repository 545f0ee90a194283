// The Display commands of the main window: the view modes that show and
// order panes, the display toggles (menu check items and display toolbar
// toggles kept alike), Description, and the Demo animation timer.
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/display_toggles.h"
#include "app/shell/refresh.h"
#include "app/startup.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "views/floor_canvas.h"
#include "views/model_canvas.h"

void kvDesk::BindDisplayCommands() {
  for (int id : {1040, 1041, 1042, 1043, 1044, 1045, 1046, 1048, 1049, 1050, 1081, 1082, 1091, 1092}) {
    Bind(wxEVT_MENU, &kvDesk::OnDisplayToggle, this, id);
    Bind(wxEVT_TOOL, &kvDesk::OnDisplayToggle, this, id);
  }
  for (int id : {1031, 1032, 1033, 1034, 1037, 1038}) Bind(wxEVT_MENU, &kvDesk::OnViewMode, this, id);
  Bind(wxEVT_MENU, &kvDesk::OnDescription, this, 1047);
  Bind(wxEVT_TIMER, &kvDesk::OnTimer, this);
}

// Rebuilds the property grid for `topic` as if it were the current action,
// then gives the action back.
static void showTopic(int topic) {
  Document *d = vlVelor;
  if (!d) return;
  const int32_t action = d->currentAction;
  d->currentAction = topic;
  kvUpdateParameters();
  if (vlVelor) vlVelor->currentAction = action;
}

void kvDesk::OnDisplayToggle(wxCommandEvent &event) {
  const int id = event.GetId();
  int *setting = kvDisplaySetting(id);
  if (!setting) return;
  *setting = *setting ? 0 : 1;
  // The menu item and the toolbar tool both show the new value, whichever
  // of them (or an accelerator, or a command run by number) sent the event.
  if (wxMenuBar *bar = GetMenuBar())
    if (wxMenuItem *item = bar->FindItem(id); item && item->IsCheckable()) item->Check(*setting != 0);
  for (wxAuiToolBar *toolbar : {displayToolbar, genericToolbar})
    if (toolbar && toolbar->FindTool(id)) {
      toolbar->ToggleTool(id, *setting != 0);
      toolbar->Refresh(false);
    }

  const bool on = *setting != 0;
  switch (id) {
    case 1040: kvRefreshViews(0x217, 1); break;
    case 1041: kvRefreshViews(0x207, 1); break;
    case 1042:
    case 1043:
      kvModelCanvas::ResetView();
      if (modelCanvas) modelCanvas->Refresh(false);
      break;
    case 1044: kvRefreshViews(4, 1); break;
    case 1045:
      if (on && floorCanvas && floorCanvas->IsShown()) floorCanvas->UpdateThermal();
      kvRefreshViews(1, 1);
      break;
    case 1046: kvRefreshViews(5, 2); break;
    case 1048: kvRefreshViews(0x205, 1); break;
    case 1049: kvRefreshViews(0x2247, 1); break;
    case 1050:
      kvRefreshViews(0x201, 1);
      showTopic(on ? 11 : 50);
      // The group page, where the distributed field is chosen, or back to
      // the schedule page.
      if (analysisHost) analysisHost->ShowPage(on ? kvAnalysisCanvas::groupPage : kvAnalysisCanvas::scheduleCanvas);
      break;
    case 1081:
      if (on) showTopic(31);
      else kvUpdateParameters();
      kvRefreshViews(4, 1);
      break;
    case 1082: kvRefreshViews(5, 2); break;
    case 1091:
      // On, the refresh of the elevation starts a run; off, the view drops
      // the run under way at its next look at the toggle.
      if (on) showTopic(35);
      else kvUpdateParameters();
      kvRefreshViews(2, 1);
      break;
    case 1092:
      if (on) {
        if (!animationTimer) animationTimer = new wxTimer(this);
        animationTimer->Start(100, wxTIMER_CONTINUOUS);
      } else if (animationTimer) {
        animationTimer->Stop();
        delete animationTimer;
        animationTimer = nullptr;
      }
      break;
    default: break;
  }
}

void kvDesk::OnTimer(wxTimerEvent &) {
  // A tick that finds the previous step's regeneration still under way (a
  // progress yield can deliver it) is dropped, never queued behind it.
  static bool stepping = false;
  if (stepping || kvRefreshRunning()) return;
  if (!kvDemoStep(&vlDefaultTimerCount)) return;  // no task: nothing to animate
  stepping = true;
  kvRefreshViews(7, 2);
  stepping = false;
}

void kvDesk::OnViewMode(wxCommandEvent &event) {
  const int id = event.GetId();
  auto pane = [this](const char *name) -> wxAuiPaneInfo & { return paneManager.GetPane(name); };
  switch (id) {
    case 1031:
    case 1032:
      pane("Floor canvas").Position(1);
      pane("Elevation canvas").Position(2);
      pane(id == 1031 ? "Floor canvas" : "Elevation canvas").Show();
      paneManager.Update();
      kvRefreshViews(id == 1031 ? 1 : 2, 4);
      break;
    case 1033:
    case 1034:
      pane("Model canvas").Position(1);
      pane("Analysis canvas").Position(2);
      pane(id == 1033 ? "Model canvas" : "Analysis canvas").Show();
      paneManager.Update();
      break;
    case 1037:
      pane("Tools pane").Show();
      paneManager.Update();
      break;
    case 1038:
      pane("Browser pane").Show();
      pane("Parameter pane").Show();
      pane("Prompt pane").Show();
      paneManager.Update();
      break;
    default: break;
  }
}

void kvDesk::OnDescription(wxCommandEvent &) {
  kvDefineEmptyModel();
  kvEvaluateDocumentScript();
  kvRefreshViews(7, 6);
}
