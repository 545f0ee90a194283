// kvDesk: the main window. BuildInterface makes the status bar with its gauge
// and the docked panes (the plan view, the console and, until their windows
// exist, empty panels for the other panes); the accessors are how the bridge
// and the other windows reach them after any rebuild.
#pragma once

#include <wx/aui/aui.h>
#include <wx/frame.h>

#include <vector>

class wxGauge;
class wxPanel;
class wxDC;
class wxAuiToolBar;
class wxBoxSizer;
class wxToggleButton;
class wxBitmap;
struct kvToolbarTool;
class kvFloorCanvas;
class kvModelCanvas;
class kvElevationCanvas;
class wxTimer;
class wxTimerEvent;
class wxSocketClient;
class wxSocketEvent;
class kvPromptPage;
class kvParameterPage;
class kvBrowserPage;
class kvAnalysisCanvas;
class kvReportCanvas;
class kvConfigurationCanvas;

// Width of status field 0, of the gauge and of the tools pane.
int kvToolButtonWidth();
// Width of the tools pane: its buttons and a vertical scroll bar.
int kvToolsPaneWidth();

// A 16 x 16 toolbar picture on the button face, the face masked.
wxBitmap kvMakeToolBitmap(const char *const *xpm);
// A tools-pane button picture kvToolButtonWidth() x 21: the icon and the text,
// laid out right to left in Arabic; the face masked.
wxBitmap kvMakeLabelledBitmap(const char *const *xpm, const wxString &text);

class kvDesk : public wxFrame {
 public:
  kvDesk();
  ~kvDesk() override;

  // Makes the whole interface anew in the current language and pane layout.
  void BuildInterface();
  // Sets the status fields' widths for the window's width: fields 2 to 4
  // narrow down to their measured read-outs before field 1 cuts the greeting.
  void FitStatusFields();
  // Docks the display toolbar beside the generic one when both fit the
  // window's width, else on the row below; true when it moved.
  bool FitToolbars();
  // Rewrites vlDefaultInterfaceMode from the windows' own shown flags: the
  // panes shown and the analysis host's current page.
  void SaveInterfaceMode();
  // Takes the current interface down before a rebuild: the windows retired
  // by the previous call are destroyed, the current ones hidden, detached and
  // kept until the next call (an event of theirs may still be under way).
  void DetachPanes();
  // The language commands 1093 to 1096: Arabic, English, French, Spanish.
  void OnLanguage(wxCommandEvent &event);
  // Detaches the panes and builds the interface anew, iconised meanwhile.
  void RebuildInterface();
  // Opens the file named on the command line, or starts a new document.
  void OpenStartupFile();
  // Starts a new document: reset, empty model procedure, template script,
  // regeneration, Selection, empty console.
  void NewDocument();
  // Sets the title from Document.fileName.
  void UpdateTitle();

  kvFloorCanvas *GetFloorCanvas() const { return floorCanvas; }
  kvPromptPage *GetPromptPage() const { return promptPage; }
  kvParameterPage *GetParameterPage() const { return parameterPage; }
  kvBrowserPage *GetBrowserPage() const { return browserPage; }
  wxGauge *GetGauge() const { return gauge; }
  kvElevationCanvas *GetElevationCanvas() const { return elevationCanvas; }
  kvModelCanvas *GetModelCanvas() const { return modelCanvas; }
  wxWindow *GetAnalysisCanvas() const { return analysisPanel; }

  // ---- The analysis host and its pages (app/page_commands.cpp).
  kvAnalysisCanvas *GetAnalysisHost() const { return analysisHost; }
  kvReportCanvas *GetReportCanvas() const;
  kvConfigurationCanvas *GetConfigurationCanvas() const;
  // Binds the page commands and the report commands.
  void BindPageCommands();
  // The no-report page and the document's script into the analysis host.
  void ResetAnalysisHost();
  // Makes the report page the host's current page (command 1083).
  void ShowReportPage();

  void SetDrawingDC(wxDC *dc) { drawingDC = dc; }
  wxDC *GetDrawingDC() const { return drawingDC; }

  // ---- Menus, toolbars and tools pane (app/menus.cpp, app/toolbars.cpp,
  // app/tools_pane.cpp), made by every build.
  void BuildMenus();
  // Sets the accelerator table for the window that has the focus (see
  // kvIsTextEditingKey); `rebuilt` after the table's keys changed.
  void BindAcceleratorsFor(wxWindow *focus, bool rebuilt);
  void BuildToolbars();
  wxPanel *BuildToolsPane();
  wxAuiToolBar *GetGenericToolbar() const { return genericToolbar; }
  wxAuiToolBar *GetDisplayToolbar() const { return displayToolbar; }
  wxPanel *GetToolsPane() const { return toolsPane; }

  // ---- Commands (app/commands.cpp): binds every command to its handler, once.
  void BindCommands();
  void OnToolCommand(wxCommandEvent &event);
  void OnBeam(wxCommandEvent &event);
  void OnPost(wxCommandEvent &event);
  void OnOpening(wxCommandEvent &event);
  void OnOptimal(wxCommandEvent &event);
  void OnPath(wxCommandEvent &event);
  void OnRaster(wxCommandEvent &event);
  void OnSymbol(wxCommandEvent &event);
  void OnWall(wxCommandEvent &event);
  void OnDisplacement(wxCommandEvent &event);
  void OnDeletion(wxCommandEvent &event);
  void OnRotation(wxCommandEvent &event);
  void OnNavigation(wxCommandEvent &event);
  void OnToolGroup(wxCommandEvent &event);
  void OnUndo(wxCommandEvent &event);
  void OnRedo(wxCommandEvent &event);
  void OnSize(wxSizeEvent &event);

  // ---- Document commands (app/document_commands.cpp).
  void OnNew(wxCommandEvent &event);
  void OnOpen(wxCommandEvent &event);
  void OnMerge(wxCommandEvent &event);
  void OnSave(wxCommandEvent &event);
  void OnSaveAs(wxCommandEvent &event);
  void OnQuit(wxCommandEvent &event);
  void OnDropFiles(wxDropFilesEvent &event);
  // ---- Import and Export (app/exchange_commands.cpp).
  void OnImport(wxCommandEvent &event);
  void OnExport(wxCommandEvent &event);
  int ExportViewKind();
  // Saves under Document.fileName, or asks for a name when it is empty; true
  // when the file was written.
  bool SaveDocument();
  // Asks for a name and saves under it; false when cancelled or not written.
  bool SaveDocumentAs();

  // ---- Display toggles, view modes and the Demo timer (app/display_commands.cpp).
  void BindDisplayCommands();
  void OnDisplayToggle(wxCommandEvent &event);
  void OnViewMode(wxCommandEvent &event);
  void OnDescription(wxCommandEvent &event);
  void OnTimer(wxTimerEvent &event);
  wxTimer *GetAnimationTimer() const { return animationTimer; }

  // ---- Information, help and print (app/print_commands.cpp).
  void BindPrintCommands();
  void OnAbout(wxCommandEvent &event);
  void OnHelpDocument(wxCommandEvent &event);
  void OnPrintSetup(wxCommandEvent &event);
  void OnPreview(wxCommandEvent &event);
  void OnPrint(wxCommandEvent &event);
  void OnInformation(wxCommandEvent &event);
  // The view kind that Review and Print put on paper: 1 when the plan pane is
  // maximised, else 2 for the elevation pane, else 0x200 when the analysis
  // pane is maximised with the presentation page in front; 0 for none.
  int PrintViewKind();
  wxWindow *GetPresentationCanvas() const;

  // ---- Collaboration client (app/collaboration.cpp).
  void BindCollaboration();
  void OnConnect(wxCommandEvent &event);
  void OnDisconnect(wxCommandEvent &event);
  void OnSocket(wxSocketEvent &event);
  // Sends one script command to the relay (tag 191); false when there is no
  // connection or the write failed.
  bool SendRemoteCommand(const wxString &text);
  // Enables the commands and the console as the connection state asks.
  void ShowConnectionState(bool connected);
  // Ends a connection whose frames can no longer be read, keeping the local
  // document, and shows interface text `text`.
  void DropRelayConnection(int text);
  // Handles the whole frames read from the relay for at most a slice of
  // time; the rest waits for the events queued meanwhile (a flood of frames
  // leaves the window answering).
  void HandleRelayFrames();
  // New without its save prompt: the empty document and the reset interface.
  void ResetToNew();

 private:
  void AddPane(wxWindow *window, const char *name, int caption, int direction, int row, int position,
               int bestWidth, bool maximise, int bit);
  void OnClose(wxCloseEvent &event);
  wxAuiToolBar *MakeToolbar(const kvToolbarTool *tools, int count, const char *name, int caption);
  void DragAlongRubberLine(int action);
  void UndoOrRedo(int action);
  // Asks to save a modified document (Yes, No and, for `withCancel`, Cancel);
  // true when the command that discards it may go on.
  bool AskToSave(bool withCancel);
  // A path chosen in a file dialog titled by text `title`; empty when cancelled.
  wxString ChooseFile(int title, const wxString &wildcard, long style);
  void RestorePanes();
  void ResetModelView();
  void ShowReadDocument();
  void SelectAndClearConsole();

  wxAuiManager paneManager;
  wxPanel *toolsPane = nullptr;
  kvBrowserPage *browserPage = nullptr;
  kvPromptPage *promptPage = nullptr;
  kvParameterPage *parameterPage = nullptr;
  kvFloorCanvas *floorCanvas = nullptr;
  kvElevationCanvas *elevationCanvas = nullptr;
  kvModelCanvas *modelCanvas = nullptr;
  wxPanel *analysisPanel = nullptr;
  kvAnalysisCanvas *analysisHost = nullptr;
  wxGauge *gauge = nullptr;
  wxDC *drawingDC = nullptr;
  wxSocketClient *relaySocket = nullptr;
  wxTimer *animationTimer = nullptr;  // exists while the Demo animation runs
  wxAuiToolBar *genericToolbar = nullptr;
  wxAuiToolBar *displayToolbar = nullptr;
  wxBoxSizer *toolsSizer = nullptr;
  wxToggleButton *toolGroupToggles[4] = {};
  // The windows retired by the last DetachPanes, in the order they are
  // destroyed by the next one.
  enum Retired {
    retiredGenericToolbar, retiredDisplayToolbar, retiredToolsPane, retiredGauge, retiredStatusBar,
    retiredBrowser, retiredParameters, retiredConsole, retiredAnalysis, retiredPlan, retiredElevation,
    retiredModel, retiredMenuBar, retiredCount
  };
  wxWindow *retired[retiredCount] = {};
  // The help documents of the Help menu (file names without ".pdf"), the
  // i-th under command 1100 + i.
  std::vector<wxString> helpDocuments;
  wxBoxSizer *toolGroupSizers[4] = {};
  bool acceleratorsLeaveTextKeys = false;

  wxDECLARE_EVENT_TABLE();
};

// Writes the scale read-out into field 4 of `bar` (see kvShowScale).
void kvShowScaleOn(wxStatusBar *bar);
