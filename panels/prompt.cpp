// kvPrompt. See panels/prompt.h.
#include "panels/prompt.h"

// Recolours the field on each key release by comparing its text with the committed text. Enter
// moves the committed text first, so the same release already paints it black.
kvPrompt::kvPrompt(wxWindow *parent, wxWindowID id)
    : wxTextCtrl(parent, id, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER, wxDefaultValidator,
                 "text") {
  Bind(wxEVT_KEY_UP, &kvPrompt::OnPromptKey, this);
}

void kvPrompt::SetCommittedValue(const char *text) {
  committed = wxString::FromUTF8(text ? text : "");
  // ChangeValue, unlike SetValue, raises no text event.
  ChangeValue(committed);
  SetForegroundColour(*wxBLACK);
  Refresh();
}

void kvPrompt::OnPromptKey(wxKeyEvent &event) {
  if (event.GetKeyCode() == WXK_RETURN) committed = GetValue();
  SetForegroundColour(GetValue() == committed ? *wxBLACK : *wxRED);
  Refresh(true);
  event.Skip();
}
