// The document commands of the main window: New, Open, Merge, a dropped file,
// Save, Save as, Quit and the closing of the window. A command that would
// discard a modified document asks to save it first and goes on only when the
// user said No or the save succeeded; afterwards the interface is brought back
// in step with the document (title, panes, views, script definitions,
// Selection, console, scale).
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <string>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/file_dialog.h"
#include "app/raster_images.h"
#include "panels/browser_page.h"
#include "app/shell/command_table.h"
#include "app/startup.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/native_file.h"
#include "model/settings.h"
#include "views/scene/overlays.h"
#include "model/transaction.h"
#include "reports/prompt_page.h"

// The fitness procedure of the optimiser, defined empty after every
// replacement of the document, with the empty model procedure.
static const char *const emptyFitness = "(\xD8\xB9\xD8\xB1\xD9\x81 \xD9\x85\xD9\x84\xD8\xA7\xD8\xA1\xD9\x85\xD8\xA9 "
                                        "(\xD8\xAF\xD8\xA7\xD9\x84\xD8\xA9 () ))";

static void evaluateModelReset() {
  kvDefineEmptyModel();
  kvEvaluateText(emptyFitness, 0);
}

bool kvDesk::AskToSave(bool withCancel) {
  if (!vlDocumentModified()) return true;
  wxMessageDialog ask(this, kvApplication::GetText(25), kvApplication::GetText(3),
                      wxYES_NO | (withCancel ? wxCANCEL : 0));
  const int answer = ask.ShowModal();
  const kvSaveAnswer given = answer == wxID_YES ? kvAnswerYes : answer == wxID_NO ? kvAnswerNo : kvAnswerCancel;
  if (!withCancel && given == kvAnswerCancel) return false;  // the box closed without an answer
  const bool saved = given == kvAnswerYes && SaveDocument();
  return kvDiscardGoesOn(given, saved);
}


wxString kvDesk::ChooseFile(int title, const wxString &wildcard, long style) {
  kvFileDialog dialog(this, kvApplication::GetText(title), wxEmptyString, wxEmptyString, wildcard, style);
  dialog.Centre(wxBOTH);
  if (dialog.ShowModal() != wxID_OK) return wxEmptyString;
  wxString path = dialog.GetPath();
  dialog.Hide();
  return path;
}

void kvDesk::RestorePanes() {
  wxAuiPaneInfoArray &panes = paneManager.GetAllPanes();
  for (size_t i = 0; i < panes.GetCount(); i++)
    if (panes.Item(i).IsMaximized()) {
      paneManager.RestorePane(panes.Item(i));
      break;
    }
  paneManager.Update();
}

void kvDesk::ResetModelView() {
  // A document read or started anew shows no marker or band of the last one.
  kvClearOverlays();
  // A repaint of the 3-D view that first resets its camera.
  kvRefreshViews(4, 1 | 8);
}

void kvDesk::SelectAndClearConsole() {
  if (vlVelor) vlVelor->currentAction = 50;  // Selection
  kvUpdateParameters();
  if (promptPage) promptPage->ClearTranscript();
  if (GetStatusBar()) SetStatusText(wxEmptyString, 1);  // the last tool's prompt is stale
  kvShowScale();
}

void kvDesk::OnNew(wxCommandEvent &) {
  SaveInterfaceMode();
  if (!AskToSave(false)) return;
  ResetToNew();
}

void kvDesk::ResetToNew() {
  SetTitle(kvApplication::GetText(0));
  evaluateModelReset();
  vlInitDocument();
  if (browserPage) browserPage->Reset();
  if (vlVelor) vlVelor->fileName[0] = 0;
  RestorePanes();
  ResetModelView();
  kvRefreshViews(vlDefaultInterfaceMode, 6);
  SelectAndClearConsole();
  ResetAnalysisHost();
}

// After a document was read in place of the open one: title, panes, views,
// script definitions and the document's own script (unless Ctrl is held).
void kvDesk::ShowReadDocument() {
  if (browserPage) browserPage->Reset();  // before the script, which files its topics
  UpdateTitle();
  RestorePanes();
  ResetModelView();
  evaluateModelReset();
  kvEvaluateDocumentScript();
}

void kvDesk::OnOpen(wxCommandEvent &) {
  if (!AskToSave(false)) return;
  const wxString path = ChooseFile(16, kvApplication::GetText(1038), wxFD_OPEN);
  if (path.empty()) return;
  SaveInterfaceMode();
  const int language = vlDefaultLanguage;
  const int32_t mode = vlDefaultInterfaceMode;
  const int32_t action = vlVelor ? vlVelor->currentAction : 50;
  if (vlVelor) vlVelor->currentAction = 0;  // the views ignore the pointer while the file is read
  if (!kvReadNativeFile(path)) {            // the reader has said why
    if (vlVelor) vlVelor->currentAction = action;  // the document is as it was
    return;
  }
  ShowReadDocument();
  // The file's language or pane layout: the interface is made anew in it.
  if (vlDefaultLanguage != language || vlDefaultInterfaceMode != mode) RebuildInterface();
  kvRefreshViews(vlDefaultInterfaceMode, 6);
  SelectAndClearConsole();
  ResetAnalysisHost();
}

void kvDesk::OnMerge(wxCommandEvent &) {
  const int language = vlDefaultLanguage;
  const int32_t mode = vlDefaultInterfaceMode;
  if (!AskToSave(false)) return;
  const wxString path = ChooseFile(19, kvApplication::GetText(1038), wxFD_OPEN);
  if (path.empty()) return;
  if (vlReadDocument(path.ToStdWstring().c_str(), 1) != 1) {
    kvForgetMissingRasters();
    return;
  }
  kvRelinkMissingRasters();
  RestorePanes();
  // A merged file never changes the language or the pane layout.
  vlDefaultLanguage = language;
  vlDefaultInterfaceMode = mode;
  if (browserPage) browserPage->Reset();
  kvRefreshViews(vlDefaultInterfaceMode, 6);
  SelectAndClearConsole();
  ResetAnalysisHost();
}

void kvDesk::OnDropFiles(wxDropFilesEvent &event) {
  if (event.GetNumberOfFiles() < 1 || !event.GetFiles()) return;
  if (!AskToSave(false)) return;
  SaveInterfaceMode();
  const int language = vlDefaultLanguage;
  const int32_t mode = vlDefaultInterfaceMode;
  if (!kvReadNativeFile(event.GetFiles()[0])) return;
  ShowReadDocument();
  // As Open: the dropped file's language and layout, never its messages
  // under menus of another language.
  if (vlDefaultLanguage != language || vlDefaultInterfaceMode != mode) RebuildInterface();
  kvRefreshViews(15, 6);
  SelectAndClearConsole();
  ResetAnalysisHost();
}

bool kvDesk::SaveDocument() {
  Document *d = vlVelor;
  if (!d) return false;
  if (!d->fileName[0]) return SaveDocumentAs();
  SaveInterfaceMode();  // the file keeps the layout of the moment
  if (vlWriteDocument(d->fileName) != 1) return false;  // the writer has shown text 26
  kvShowStatus(24, "");
  return true;
}

bool kvDesk::SaveDocumentAs() {
  const wxString path = ChooseFile(24, kvApplication::GetText(1038), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (path.empty()) return false;
  SaveInterfaceMode();
  // A path too long for the document's name field is refused by the writer.
  if (vlWriteDocument(path.ToStdWstring().c_str()) != 1) return false;
  UpdateTitle();
  kvShowStatus(24, "");
  return true;
}

void kvDesk::OnSave(wxCommandEvent &) { SaveDocument(); }

void kvDesk::OnSaveAs(wxCommandEvent &) { SaveDocumentAs(); }

void kvDesk::OnQuit(wxCommandEvent &) { Close(true); }

void kvDesk::OnClose(wxCloseEvent &event) {
  if (!AskToSave(true)) {
    // Cancel, or Yes with a save that failed or was cancelled: the window and
    // the document stay (also when the close was forced, as Quit does).
    if (event.CanVeto()) event.Veto();
    return;
  }
  Iconize(true);
  event.Skip();
}
