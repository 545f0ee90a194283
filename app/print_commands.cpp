// The information, help and print commands of the main window: About, the
// help documents of the Help menu, Print setup, Review (the print preview),
// Print, and Information, which fetches the server's information page into
// the report page.
#include <wx/button.h>
#include <wx/cmdline.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/splash_page.h"
#include "app/view_export.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "pages/printout.h"
#include "reports/report_canvas.h"

void kvDesk::BindPrintCommands() {
  Bind(wxEVT_MENU, &kvDesk::OnAbout, this, wxID_ABOUT);
  Bind(wxEVT_MENU, &kvDesk::OnPrintSetup, this, wxID_PRINT_SETUP);
  Bind(wxEVT_MENU, &kvDesk::OnPreview, this, wxID_PREVIEW);
  Bind(wxEVT_MENU, &kvDesk::OnPrint, this, wxID_PRINT);
  Bind(wxEVT_MENU, &kvDesk::OnInformation, this, 55);
  Bind(wxEVT_BUTTON, &kvDesk::OnInformation, this, 55);
}

wxWindow *kvDesk::GetPresentationCanvas() const {
  return analysisHost ? analysisHost->GetPage(kvAnalysisCanvas::presentationCanvas) : nullptr;
}

void kvDesk::OnAbout(wxCommandEvent &) {
  wxDialog dialog(this, wxID_ANY, kvApplication::GetText(451), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog");
  dialog.Centre(wxBOTH);
  if (vlDefaultLanguage == 1) dialog.SetLayoutDirection(wxLayout_RightToLeft);
  wxBitmap picture;
  const wxString file = kvApplication::GetProgramFolder() + "/_.png";
  if (wxFileName::FileExists(file)) picture.LoadFile(file, wxBITMAP_TYPE_PNG);
  if (!picture.IsOk()) picture = kvBuiltInPicture();
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticBitmap(&dialog, wxID_ANY, picture), 1, wxALL, 10);
  sizer->Add(new wxStaticLine(&dialog, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  // The release text, where the interface texts give one: an empty one
  // would stand as a blank line between the picture and the button.
  const wxString release = kvApplication::GetText(2);
  if (!release.empty()) sizer->Add(new wxStaticText(&dialog, wxID_ANY, release), 0, wxALL, 15);
  // The button that closes the box (so do Escape and the title bar's box).
  wxButton *close = new wxButton(&dialog, wxID_OK, kvCloseLabel());
  close->SetDefault();
  sizer->Add(close, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 10);
  dialog.SetEscapeId(wxID_OK);
  dialog.SetSizer(sizer);
  dialog.SetAutoLayout(true);
  sizer->Fit(&dialog);
  dialog.ShowModal();
}

void kvDesk::OnHelpDocument(wxCommandEvent &event) {
  const size_t i = size_t(event.GetId() - 1100);
  if (event.GetId() < 1100 || i >= helpDocuments.size()) return;
  const wxString path = kvApplication::GetProgramFolder() + "/" + kvApplication::GetText(444) + "/" +
                        helpDocuments[i] + ".pdf";
  // The viewer (with any options of its own) and the path as one argument:
  // no shell reads the name, so quotes and other signs in it stay as they are.
  wxArrayString words = wxCmdLineParser::ConvertStringToArgs(wxString::FromUTF8(vlDefaultViewer));
  if (words.empty()) return;
  words.Add(path);
  std::vector<wxCharBuffer> storage;
  std::vector<const char *> argv;
  for (const wxString &word : words) storage.push_back(word.utf8_str());
  for (const wxCharBuffer &word : storage) argv.push_back(word.data());
  argv.push_back(nullptr);
  wxExecute(argv.data(), wxEXEC_ASYNC);
}

// Print data of the presentation's paper and orientation.
static wxPrintData presentationPrintData() {
  wxPrintData data;
  data.SetPaperId(wxPaperSize(kvPaperOfFormat(vlDefaultPresentationFormat)));
  data.SetOrientation(vlDefaultPresentationOrientation == 0 ? wxLANDSCAPE : wxPORTRAIT);
  return data;
}

void kvDesk::OnPrintSetup(wxCommandEvent &) {
  wxPageSetupDialogData setup(presentationPrintData());
  setup.SetMarginTopLeft(wxPoint(int(vlDefaultPresentationLeftMargin * 10), int(vlDefaultPresentationTopMargin * 10)));
  setup.SetMarginBottomRight(
      wxPoint(int(vlDefaultPresentationRightMargin * 10), int(vlDefaultPresentationBottomMargin * 10)));
  wxPageSetupDialog dialog(this, &setup);
  dialog.ShowModal();
  // Confirmed or not, the paper and orientation shown are taken back; the
  // margins keep their settings.
  const wxPrintData &chosen = dialog.GetPageSetupDialogData().GetPrintData();
  vlDefaultPresentationOrientation = chosen.GetOrientation() == wxLANDSCAPE ? 0 : 1;
  vlDefaultPresentationFormat = kvFormatOfPaper(chosen.GetPaperId());
  kvRefreshViews(0x200, 1);
  kvUpdateParameters();
}

int kvDesk::PrintViewKind() {
  if (paneManager.GetPane("Floor canvas").IsMaximized()) return 1;
  if (paneManager.GetPane("Elevation canvas").IsMaximized()) return 2;
  if (paneManager.GetPane("Analysis canvas").IsMaximized() && analysisHost &&
      analysisHost->GetCurrentPage() == GetPresentationCanvas())
    return 0x200;
  return 0;
}

// The view that Review and Print put on paper; with no pane maximised the
// status bar says which panes they print, and 0 is returned.
static int printedViewKind(kvDesk *desk) {
  const int kind = desk->PrintViewKind();
  if (!kind) kvShowStatus(1176, "");
  return kind;
}

// True when the view of `kind` has something to put on paper: the
// presentation always, the plan or the elevation when it shows a picture.
// Otherwise the user is told, and no empty page is offered as the print.
static bool printable(wxWindow *parent, int kind) {
  if (kind == 0x200 || kvViewImage(kind)) return true;
  kvAlert(kvApplication::GetText(1100), kvApplication::GetText(3), parent);
  return false;
}

void kvDesk::OnPreview(wxCommandEvent &) {
  Document *d = vlVelor;
  const int kind = printedViewKind(this);
  if (!d || !kind || !printable(this, kind)) return;
  d->viewKind = kind;  // the printout reads it at every page it renders
  wxPrintDialogData data(presentationPrintData());
  wxPrintPreview *preview = new wxPrintPreview(new kvPrintout, new kvPrintout, &data);
  if (!preview->IsOk()) {
    delete preview;
    wxMessageBox("There was a problem previewing.\nPerhaps your current printer is not set correctly?", "Previewing",
                 wxOK);
    return;
  }
  wxPreviewFrame *frame =
      new wxPreviewFrame(preview, this, "Preview", wxPoint(100, 100), wxSize(600, 650),
                         wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER, "frame");
  frame->Centre(wxBOTH);
  frame->Initialize();
  frame->Show();
}

void kvDesk::OnPrint(wxCommandEvent &) {
  Document *d = vlVelor;
  const int kind = printedViewKind(this);
  if (!d || !kind || !printable(this, kind)) return;
  d->viewKind = kind;
  wxPrintDialogData data(presentationPrintData());
  wxPrinter printer(&data);
  kvPrintout printout;
  // A page that could not be printed is reported by the printer, never
  // passed off as printed.
  if (!printer.Print(this, &printout, true) && wxPrinter::GetLastError() == wxPRINTER_ERROR)
    kvAlert(kvApplication::GetText(1100), kvApplication::GetText(3), this);
}

void kvDesk::OnInformation(wxCommandEvent &) {
  kvReportCanvas *canvas = GetReportCanvas();
  if (!canvas) return;
  // The banner shows until the reply comes; the window answers meanwhile.
  canvas->ShowConnecting();
  ShowReportPage();
  const wxString query = wxString::Format("?_0=%d&_2=%d", 1000, int(vlDefaultLanguage));
  canvas->FetchLink(wxString::FromUTF8(vlDefaultServerPage) + query);
}
