// The Import and Export commands of the main window: the file dialogs with
// their filters, and the hand-over to the exchange dispatch (app/shell/
// exchange_dispatch.h) or, for PNG, to the picture of the view on screen.
// The format is known from the extension, ignoring case, before any file is
// touched; every writer replaces its file through a temporary file, so a
// file of an unknown type or a failed export leaves the chosen file as it was.
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/exchange_dispatch.h"
#include "app/view_export.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/transaction.h"
#include "pages/analysis_canvas.h"

// The filter of texts joined by "|".
static wxString joinedFilter(std::initializer_list<int> texts) {
  wxString filter;
  for (int text : texts) {
    if (!filter.empty()) filter += "|";
    filter += kvApplication::GetText(text);
  }
  return filter;
}

void kvDesk::OnImport(wxCommandEvent &) {
  if (vlVelor && vlVelor->transactions->count > 0) {
    wxMessageDialog ask(this, kvApplication::GetText(25), kvApplication::GetText(3), wxYES_NO);
    if (ask.ShowModal() == wxID_YES) SaveDocument();
  }
  const wxString path = ChooseFile(34, joinedFilter({1039, 1051, 1052, 1053, 1054, 1050, 1045}), wxFD_OPEN);
  if (path.empty()) return;
  const std::wstring wide = path.ToStdWstring();
  const int format = kvImportFormatOf(wide);
  if (format < 0) {
    kvShowStatus(1130, kvImportExtensions);
    return;
  }
  kvRunImport(format, wide.c_str());
}

// The view kind a PNG export pictures: the plan or the elevation when its
// pane is maximised; with the analysis pane maximised, the schedule (0x10) or
// the chart page in front (8: sun mask, psychrometric, phase-shift or stress
// chart); in every other case the 3-D view.
int kvDesk::ExportViewKind() {
  wxAuiPaneInfo &plan = paneManager.GetPane("Floor canvas");
  if (plan.IsOk() && plan.IsMaximized()) return 1;
  wxAuiPaneInfo &elevation = paneManager.GetPane("Elevation canvas");
  if (elevation.IsOk() && elevation.IsMaximized()) return 2;
  wxAuiPaneInfo &analysis = paneManager.GetPane("Analysis canvas");
  if (analysis.IsOk() && analysis.IsMaximized() && analysisHost) {
    const wxWindow *page = analysisHost->GetCurrentPage();
    if (page && page == analysisHost->GetPage(kvAnalysisCanvas::scheduleCanvas)) return 0x10;
    for (kvAnalysisCanvas::Page chart : {kvAnalysisCanvas::maskPage, kvAnalysisCanvas::psychrometerPage,
                                         kvAnalysisCanvas::phaseShiftPage, kvAnalysisCanvas::stressPage})
      if (page && page == analysisHost->GetPage(chart)) return 8;
  }
  return 4;
}

void kvDesk::OnExport(wxCommandEvent &) {
  const wxString path =
      ChooseFile(37, joinedFilter({1043, 1050, 1052, 1044, 1045, 1047}), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (path.empty()) return;
  const std::wstring wide = path.ToStdWstring();
  const int format = kvExportFormatOf(wide);
  if (format < 0) {
    kvShowStatus(1130, kvExportExtensions);
    return;
  }
  // The views under the closed dialog repaint before their picture is taken.
  if (wxTheApp) wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
  if (format != kvExportPng) {
    kvRunExport(format, wide.c_str());
    return;
  }
  if (!vlVelor) return;
  const int32_t viewKind = vlVelor->viewKind;
  vlVelor->viewKind = ExportViewKind();
  if (!kvSaveViewPng(vlVelor->viewKind, path)) kvShowStatus(26, "");
  if (vlVelor) vlVelor->viewKind = viewKind;
}
