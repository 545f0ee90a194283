// The script editor: the analysis page (kvConfigurationCanvas) holding a rich
// text control (kvConfigurationCtrl) that edits the document's script. It
// colours comments blue, writes every change back into Document.scriptText at
// once (so Save stores the edited script), highlights the expression that
// opens at the caret while Inspection is on, marks interpreter error
// positions, shows the caret's line and column and finds a text.
#pragma once

#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>

class kvConfigurationCtrl : public wxRichTextCtrl {
 public:
  kvConfigurationCtrl(wxWindow *parent, wxWindowID id);

  // Loads Document.scriptText and colours every line; the caret stays where it was.
  void LoadScript();
  // Selects the expression that opens just after the caret (Inspection on).
  void HighlightExpression();
  bool IsInComment() const;

  // How many times the whole script has been coloured (for the paste rule:
  // one multi-character insertion colours once).
  long FullColourings() const { return fullColourings; }

  void OnTextChanged(wxCommandEvent &event);
  void OnKeyUp(wxKeyEvent &event);
  void OnMouse(wxMouseEvent &event);

 private:
  void ColourLine(long position);
  void ShowCaret();
  std::wstring Text() const;

  bool busy = false;  // loading or colouring: text events change nothing
  long fullColourings = 0;

  wxDECLARE_EVENT_TABLE();
};

class kvConfigurationCanvas : public wxPanel {
 public:
  kvConfigurationCanvas(wxWindow *parent, wxWindowID id);

  // Reloads the document's script into the editor (once the main window exists).
  void Reload();
  // Selects the character at `offset` when Inspection is on and it lies in the text.
  void MarkErrorPosition(unsigned long offset);
  // Highlights the expression at the caret, or clears the selection when
  // Inspection is off.
  void UpdateInspection();
  // Finds the next occurrence of `text` after the caret, wrapping once.
  void FindNext(const wxString &text);

  kvConfigurationCtrl *GetEditor() const { return editor; }

 private:
  kvConfigurationCtrl *editor = nullptr;
};
