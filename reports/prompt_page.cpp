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
// Numbers after a right-to-left word are read as that word's numbers and run
// right to left with it, so that "(جدار 0 0 1 0 3)" would show reversed; a
// mark after each right-to-left word keeps the line's numbers and brackets in
// their written order, the word itself read right to left in its place.
const wxUniChar leftToRight(0x200E);

// Letters written right to left (Hebrew, Arabic and their presentation forms).
bool isRightToLeft(wxUniChar c) {
  const unsigned u = c.GetValue();
  return (u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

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
  for (size_t i = 0; i < text.length(); i++) {
    const wxUniChar c = text[i];
    if (lineStart) marked += leftToRight;
    lineStart = c == '\n';
    marked += c;
    // A word ends where no right-to-left letter follows, an underscore
    // joining two of them ("إسم_مستخدم") being part of the word.
    if (isRightToLeft(c)) {
      const size_t next = i + 1 < text.length() && text[i + 1] == '_' ? i + 2 : i + 1;
      if (next >= text.length() || !isRightToLeft(text[next])) marked += leftToRight;
    }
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
