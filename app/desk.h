// kvDesk: the main window. BuildInterface makes the status bar with its gauge
// and the docked panes (the plan view, the console and, until their windows
// exist, empty panels for the other panes); the accessors are how the bridge
// and the other windows reach them after any rebuild.
#pragma once

#include <wx/aui/aui.h>
#include <wx/frame.h>

class wxGauge;
class wxPanel;
class wxDC;
class kvFloorCanvas;
class kvPromptPage;

// Width of status field 0, of the gauge and of the tools pane.
int kvToolButtonWidth();

class kvDesk : public wxFrame {
 public:
  kvDesk();
  ~kvDesk() override;

  // Makes the whole interface anew in the current language and pane layout.
  void BuildInterface();
  // Opens the file named on the command line, or starts a new document.
  void OpenStartupFile();
  // Starts a new document: reset, empty model procedure, template script,
  // regeneration, Selection, empty console.
  void NewDocument();
  // Sets the title from Document.fileName.
  void UpdateTitle();

  kvFloorCanvas *GetFloorCanvas() const { return floorCanvas; }
  kvPromptPage *GetPromptPage() const { return promptPage; }
  wxGauge *GetGauge() const { return gauge; }
  wxWindow *GetElevationCanvas() const { return elevationPanel; }
  wxWindow *GetModelCanvas() const { return modelPanel; }
  wxWindow *GetAnalysisCanvas() const { return analysisPanel; }

  void SetDrawingDC(wxDC *dc) { drawingDC = dc; }
  wxDC *GetDrawingDC() const { return drawingDC; }

 private:
  void AddPane(wxWindow *window, const char *name, int caption, int direction, int row, int position,
               int bestWidth, bool maximise, int bit);
  void OnClose(wxCloseEvent &event);

  wxAuiManager paneManager;
  wxPanel *toolsPane = nullptr;
  wxPanel *browserPage = nullptr;
  kvPromptPage *promptPage = nullptr;
  wxPanel *parameterPage = nullptr;
  kvFloorCanvas *floorCanvas = nullptr;
  wxPanel *elevationPanel = nullptr;
  wxPanel *modelPanel = nullptr;
  wxPanel *analysisPanel = nullptr;
  wxGauge *gauge = nullptr;
  wxDC *drawingDC = nullptr;

  wxDECLARE_EVENT_TABLE();
};
