// The script editor (see configuration_canvas.h). The text rules (comments,
// expressions, search) are window-free in reports/script_text.
#include "reports/configuration_canvas.h"

#include <wx/sizer.h>

#include <cstring>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "app/shell/console.h"
#include "app/shell/refresh.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/text_conversion.h"
#include "pages/analysis_canvas.h"
#include "reports/script_text/script_text.h"

wxBEGIN_EVENT_TABLE(kvConfigurationCtrl, wxRichTextCtrl)
  EVT_TEXT(wxID_ANY, kvConfigurationCtrl::OnTextChanged)
  EVT_KEY_UP(kvConfigurationCtrl::OnKeyUp)
  EVT_MOUSE_EVENTS(kvConfigurationCtrl::OnMouse)
wxEND_EVENT_TABLE()

// The two styles, made anew for each colouring.
static wxRichTextAttr style(const wxColour &colour) {
  wxRichTextAttr attr;
  attr.SetTextColour(colour);
  if (kvDesk *desk = kvGetDesk()) attr.SetFont(desk->GetFont());
  return attr;
}

kvConfigurationCtrl::kvConfigurationCtrl(wxWindow *parent, wxWindowID id)
    : wxRichTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                     wxRE_MULTILINE | wxVSCROLL | wxHSCROLL | wxALWAYS_SHOW_SB | wxWANTS_CHARS, wxDefaultValidator,
                     "text") {
  SetBackgroundColour(wxColour(192, 192, 192));
  // Both scroll bars stay on screen, as the style asks: GTK's overlay
  // scrolling would hide them until the pointer moves over the editor, and
  // an empty script would then show as a plain grey page with no sign of a
  // text area.
  AlwaysShowScrollbars(true, true);
  kvKeepScrollBarsInSight(GetHandle());
}

std::wstring kvConfigurationCtrl::Text() const { return GetValue().ToStdWstring(); }

void kvConfigurationCtrl::LoadScript() {
  const long caret = GetCaretPosition();
  Document *d = vlVelor;
  const std::wstring text = wxString::FromUTF8(d && d->scriptText ? d->scriptText : "").ToStdWstring();
  busy = true;
  // The buffer is built paragraph by paragraph, each line as its code run and
  // its comment run with their styles, in one pass over the text: styling a
  // range at a time after loading costs a walk of the buffer per comment.
  Clear();
  wxRichTextBuffer &buffer = GetBuffer();
  buffer.DeleteChildren();
  wxRichTextAttr normal = style(*wxBLACK), comment = style(*wxBLUE);
  const long length = static_cast<long>(text.size());
  for (long start = 0; start <= length;) {
    long end = start;
    while (end < length && text[static_cast<size_t>(end)] != L'\n') end++;
    const long split = kvLineCommentStart(text, start, end);
    const long codeEnd = split >= 0 ? split : end;
    wxRichTextParagraph *paragraph = new wxRichTextParagraph(&buffer);
    paragraph->AppendChild(new wxRichTextPlainText(text.substr(start, codeEnd - start), paragraph, &normal));
    if (split >= 0) paragraph->AppendChild(new wxRichTextPlainText(text.substr(split, end - split), paragraph, &comment));
    buffer.AppendChild(paragraph);
    start = end + 1;
  }
  buffer.UpdateRanges();
  buffer.Invalidate(wxRICHTEXT_ALL);
  SetInsertionPoint(0);
  LayoutContent(true);
  Refresh();
  fullColourings++;
  busy = false;
  if (caret != -1 && caret < length) {
    SetCaretPosition(caret, false);
    HighlightExpression();
  }
}

void kvConfigurationCtrl::ColourLine(long position) {
  const std::wstring text = Text();
  long start = 0, end = 0;
  kvLineAround(text, position, &start, &end);
  busy = true;
  if (end > start) SetStyle(start, end, style(*wxBLACK));
  const long comment = kvLineCommentStart(text, start, end);
  if (comment >= 0) SetStyle(comment, end, style(*wxBLUE));
  busy = false;
}

void kvConfigurationCtrl::OnTextChanged(wxCommandEvent &) {
  Document *d = vlVelor;
  if (busy || !d || !d->scriptText) return;
  const std::string utf8 = kvWideToUtf8String(Text());
  // A script that does not fit the document's buffer is refused whole: the
  // insertion is taken back (or, when that does not give the stored script,
  // the stored script is loaded again) and the status bar says why.
  if (utf8.size() >= static_cast<size_t>(vlScriptTextSize)) {
    kvShowStatus(1125, "");
    busy = true;
    if (CanUndo()) Undo();
    busy = false;
    if (kvWideToUtf8String(Text()) != d->scriptText) LoadScript();
    return;
  }
  const size_t stored = std::strlen(d->scriptText);
  std::memcpy(d->scriptText, utf8.c_str(), utf8.size() + 1);
  if (utf8.size() > stored + 3) {
    // A paste or another insertion of several characters: colour it all once.
    const long insertion = GetInsertionPoint();
    LoadScript();
    SetFocus();
    SetInsertionPoint(insertion);
    return;
  }
  ColourLine(GetInsertionPoint());
}

bool kvConfigurationCtrl::IsInComment() const { return kvIsInComment(Text(), GetCaretPosition()); }

void kvConfigurationCtrl::HighlightExpression() {
  if (vlDefaultInspection != 1) return;
  long from = 0, to = 0;
  if (!kvExpressionRange(Text(), GetCaretPosition(), &from, &to)) return;
  SetSelection(from, to);
  ShowPosition(from);
}

void kvConfigurationCtrl::ShowCaret() {
  long column = 0, line = 0;
  PositionToXY(GetAdjustedCaretPosition(GetCaretPosition()), &column, &line);
  Document *d = vlVelor;
  if (!d) return;
  const int32_t kind = d->viewKind;
  d->viewKind = 0x40;
  Vector point{static_cast<double>(line), static_cast<double>(column), 0, 1};
  kvShowPointerInfo(&point);
  d->viewKind = kind;
}

void kvConfigurationCtrl::OnKeyUp(wxKeyEvent &event) {
  HighlightExpression();
  ShowCaret();
  event.Skip();
}

void kvConfigurationCtrl::OnMouse(wxMouseEvent &event) {
  if (event.LeftUp()) HighlightExpression();
  ShowCaret();
  event.Skip();
}

kvConfigurationCanvas::kvConfigurationCanvas(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  SetBackgroundColour(wxColour(192, 192, 192));
  editor = new kvConfigurationCtrl(this, 2010);
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(editor, 1, wxEXPAND, 0);
  SetSizer(sizer);
  Reload();
}

void kvConfigurationCanvas::Reload() {
  if (!kvGetDesk()) return;  // the first load comes from the host's Reset
  editor->Hide();
  editor->LoadScript();
  editor->Show();
}

void kvConfigurationCanvas::MarkErrorPosition(unsigned long offset) {
  const long length = editor->GetLastPosition();
  if (length <= 0 || offset >= static_cast<unsigned long>(length) || vlDefaultInspection != 1) return;
  editor->SetSelection(static_cast<long>(offset), static_cast<long>(offset) + 1);
  editor->ShowPosition(static_cast<long>(offset));
}

void kvConfigurationCanvas::UpdateInspection() {
  if (vlDefaultInspection == 1) editor->HighlightExpression();
  else editor->SelectNone();
}

void kvConfigurationCanvas::FindNext(const wxString &text) {
  const long start = editor->GetAdjustedCaretPosition(editor->GetCaretPosition());
  long match = 0;
  const std::wstring pattern = text.ToStdWstring();
  if (!kvFindNext(editor->GetValue().ToStdWstring(), start, pattern, &match)) return;
  const long end = match + static_cast<long>(pattern.size());
  editor->SetSelection(match, end);
  editor->ShowPosition(match);
  editor->SetCaretPosition(end);
}

// The editor when the analysis host has made it (it is made when first shown).
static kvConfigurationCanvas *madeEditorPage() {
  kvDesk *desk = kvGetDesk();
  kvAnalysisCanvas *host = desk ? desk->GetAnalysisHost() : nullptr;
  return host ? static_cast<kvConfigurationCanvas *>(host->PageIfMade(kvAnalysisCanvas::configurationCanvas)) : nullptr;
}

// The selection topic's Tag search: a hidden editor is not searched.
void kvFindInScript(const wchar_t *text) {
  kvConfigurationCanvas *page = madeEditorPage();
  if (page && text && *text && page->IsShownOnScreen()) page->FindNext(wxString(text));
}

// The interpreter's reader and evaluator mark their error positions here.
void kvShowScriptPosition(long offset) {
  // Marks are made only with Inspection on; the editor is then made, so that
  // the mark waits for the user in a page not shown yet.
  if (vlDefaultInspection != 1) return;
  kvDesk *desk = kvGetDesk();
  kvConfigurationCanvas *page = desk ? desk->GetConfigurationCanvas() : nullptr;
  if (page && offset >= 0) page->MarkErrorPosition(static_cast<unsigned long>(offset));
}
