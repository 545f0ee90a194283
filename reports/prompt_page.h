// kvPromptPage: the console. A read-only transcript above a one-line input; a
// line entered is echoed and evaluated with echo on, and what the interpreter
// prints arrives in the transcript through kvWriteConsole.
#pragma once

#include <wx/panel.h>

class wxTextCtrl;

class kvPromptPage : public wxPanel {
 public:
  kvPromptPage(wxWindow *parent, wxWindowID id);

  // Appends the text as it stands (no line break added).
  void AppendTranscript(const wxString &text);
  void ClearTranscript();

  wxTextCtrl *GetTranscript() const { return transcript; }
  wxTextCtrl *GetInput() const { return input; }

  void OnCommandEnter(wxCommandEvent &event);

 private:
  wxTextCtrl *transcript = nullptr;
  wxTextCtrl *input = nullptr;
  wxDECLARE_EVENT_TABLE();
};
