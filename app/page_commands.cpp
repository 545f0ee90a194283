// The analysis page commands and the report commands of the main window. A
// page command hides the analysis host's current page, makes its page current
// and shows it; the pane itself is neither shown nor raised. A report command
// shows the report page the same way, then builds its report into it.
#include "app/bridge.h"
#include "app/desk.h"
#include "model/document.h"
#include "pages/analysis_canvas.h"
#include "reports/report_canvas.h"

namespace {

struct PageCommand {
  int id;
  kvAnalysisCanvas::Page page;
};

const PageCommand pageCommands[] = {
    {1070, kvAnalysisCanvas::criteriaCanvas},   {1071, kvAnalysisCanvas::scheduleCanvas},
    {1072, kvAnalysisCanvas::configurationCanvas}, {1073, kvAnalysisCanvas::knowledgePage},
    {1074, kvAnalysisCanvas::groupPage},        {1075, kvAnalysisCanvas::maskPage},
    {1076, kvAnalysisCanvas::compositePage},    {1077, kvAnalysisCanvas::phaseShiftPage},
    {1078, kvAnalysisCanvas::presentationCanvas}, {1079, kvAnalysisCanvas::psychrometerPage},
    {1080, kvAnalysisCanvas::resourcePage},     {1083, kvAnalysisCanvas::reportCanvas},
    {1084, kvAnalysisCanvas::stressPage},
};

struct ReportCommand {
  int id;
  void (*build)();
};

const ReportCommand reportCommands[] = {
    {1087, kvBuildElementReport},
    {1088, kvBuildComponentsReport},
    {1089, kvBuildTasksReport},
    {1090, kvBuildThermalReport},
};

}  // namespace

kvReportCanvas *kvDesk::GetReportCanvas() const {
  return analysisHost ? analysisHost->GetReportCanvas() : nullptr;
}

kvConfigurationCanvas *kvDesk::GetConfigurationCanvas() const {
  return analysisHost ? analysisHost->GetConfigurationCanvas() : nullptr;
}

void kvDesk::ResetAnalysisHost() {
  if (analysisHost) analysisHost->Reset();
}

void kvDesk::ShowReportPage() {
  if (analysisHost) analysisHost->ShowPage(kvAnalysisCanvas::reportCanvas);
}

void kvDesk::BindPageCommands() {
  for (const PageCommand &c : pageCommands) {
    const kvAnalysisCanvas::Page page = c.page;
    const int id = c.id;
    Bind(wxEVT_MENU, [this, page, id](wxCommandEvent &) {
      if (!analysisHost) return;
      // Presentation first turns the property grid to its topic, leaving the
      // current action as it was.
      if (id == 1078 && vlVelor) {
        const int32_t action = vlVelor->currentAction;
        vlVelor->currentAction = 20;
        kvUpdateParameters();
        vlVelor->currentAction = action;
      }
      analysisHost->ShowPage(page);
    }, c.id);
  }
  for (const ReportCommand &c : reportCommands) {
    void (*build)() = c.build;
    Bind(wxEVT_MENU, [this, build](wxCommandEvent &) {
      ShowReportPage();
      build();
    }, c.id);
  }
}
