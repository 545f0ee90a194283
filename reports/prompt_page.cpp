// kvPromptPage: the console page of the main window.
#include "reports/prompt_page.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "app/bridge.h"

wxBEGIN_EVENT_TABLE(kvPromptPage, wxPanel)
  EVT_TEXT_ENTER(1611, kvPromptPage::OnCommandEnter)
wxEND_EVENT_TABLE()

namespace {

// A left-to-right mark: the toolkit lays out each line of a text control in
// the direction of its first letter, so an Arabic word or a line of numbers
// alone would run right to left. Each transcript line begins with this mark.
const wxUniChar leftToRight(0x200E);

// The transcript control: its value is the text as appended, without the marks.
class kvTranscriptCtrl : public wxTextCtrl {
 public:
  kvTranscriptCtrl(wxWindow *parent, wxWindowID id)
      : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY,
                   wxDefaultValidator, "text") {}
  wxString GetValue() const override {
    wxString value = wxTextCtrl::GetValue();
    value.Replace(wxString(leftToRight), wxEmptyString);
    return value;
  }
};

}  // namespace

kvPromptPage::kvPromptPage(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  SetLayoutDirection(wxLayout_LeftToRight);
  transcript = new kvTranscriptCtrl(this, 1610);
  transcript->SetLayoutDirection(wxLayout_LeftToRight);
  // The transcript is read: the normal text colour on the normal background.
  transcript->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  transcript->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  input = new wxTextCtrl(this, 1611, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                         wxDefaultValidator, "text");
  input->SetLayoutDirection(wxLayout_LeftToRight);
  input->SetBackgroundColour(wxColour(192, 192, 192));
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(transcript, 1, wxEXPAND, 0);
  sizer->Add(input, 0, wxEXPAND, 0);
  SetSizer(sizer);
}

void kvPromptPage::AppendTranscript(const wxString &text) {
  wxString marked;
  for (wxUniChar c : text) {
    if (lineStart) marked += leftToRight;
    lineStart = c == '\n';
    marked += c;
  }
  transcript->AppendText(marked);
  std::wstring head;
  if (const size_t cut = tail.Appended(marked.ToStdWstring(), &head, std::wstring(1, wchar_t(0x200E))))
    transcript->Replace(0, static_cast<long>(cut), head);
}

void kvPromptPage::ClearTranscript() {
  transcript->SetValue(wxEmptyString);
  lineStart = true;
  tail.Clear();
}

void kvPromptPage::OnCommandEnter(wxCommandEvent &) {
  wxString line = input->GetValue();
  line.Replace(wxString(leftToRight), wxEmptyString);  // marks copied from the transcript
  line.Trim(true).Trim(false);
  if (line.empty()) return;
  input->SetValue(wxEmptyString);
  AppendTranscript(line + ": ");
  kvEvaluateText(line.utf8_str().data(), 1);
}
