// kvPrompt: a one-line field that tells the text being typed from the text
// last committed. The text is black while it equals the committed text and red
// while it differs; Enter commits. The legend page uses it for its title.
#pragma once

#include <wx/textctrl.h>

class kvPrompt : public wxTextCtrl {
 public:
  kvPrompt(wxWindow *parent, wxWindowID id);

  // Sets the field and the committed text to the UTF-8 text, in black.
  void SetCommittedValue(const char *text);
  const wxString &GetCommittedValue() const { return committed; }

 private:
  void OnPromptKey(wxKeyEvent &event);

  wxString committed;
};
