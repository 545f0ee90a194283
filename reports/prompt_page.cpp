// kvPromptPage: the console page of the main window.
#include "reports/prompt_page.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "app/bridge.h"

wxBEGIN_EVENT_TABLE(kvPromptPage, wxPanel)
  EVT_TEXT_ENTER(1611, kvPromptPage::OnCommandEnter)
wxEND_EVENT_TABLE()

kvPromptPage::kvPromptPage(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  const wxColour grey(192, 192, 192);
  transcript = new wxTextCtrl(this, 1610, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text");
  transcript->SetBackgroundColour(grey);
  transcript->SetForegroundColour(wxColour(150, 150, 150));
  input = new wxTextCtrl(this, 1611, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                         wxDefaultValidator, "text");
  input->SetBackgroundColour(grey);
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(transcript, 1, wxEXPAND, 0);
  sizer->Add(input, 0, wxEXPAND, 0);
  SetSizer(sizer);
}

void kvPromptPage::AppendTranscript(const wxString &text) { transcript->AppendText(text); }

void kvPromptPage::ClearTranscript() { transcript->SetValue(wxEmptyString); }

void kvPromptPage::OnCommandEnter(wxCommandEvent &) {
  wxString line = input->GetValue();
  line.Trim(true).Trim(false);
  if (line.empty()) return;
  input->SetValue(wxEmptyString);
  AppendTranscript(line + ": ");
  kvEvaluateText(line.utf8_str().data(), 1);
}
