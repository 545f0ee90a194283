// kvPromptPage: the console. A read-only transcript above a one-line input; a
// line entered is echoed and evaluated with echo on, and what the interpreter
// prints arrives in the transcript through kvWriteConsole. Like the other
// pages it reads left to right in every interface language.
#pragma once

#include <wx/panel.h>

#include "app/shell/console.h"

class wxTextCtrl;

class kvPromptPage : public wxPanel {
 public:
  kvPromptPage(wxWindow *parent, wxWindowID id);

  // Appends the text as it stands (no line break added); past
  // kvConsoleKeptLines lines the oldest give way to a line saying how many
  // were dropped.
  void AppendTranscript(const wxString &text);
  void ClearTranscript();

  // The transcript's GetValue gives the text as appended.
  wxTextCtrl *GetTranscript() const { return transcript; }
  wxTextCtrl *GetInput() const { return input; }

  void OnCommandEnter(wxCommandEvent &event);

 private:
  wxTextCtrl *transcript = nullptr;
  wxTextCtrl *input = nullptr;
  bool lineStart = true;  // the next text appended begins a line of the transcript
  kvConsoleTail tail;     // the transcript keeps its last lines
  wxDECLARE_EVENT_TABLE();
};
