// The grids' number cell editor (see number_cell_editor.h).
#include "panels/number_cell_editor.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "panels/topics/topic.h"

// The number a text reads as; false for a text the rows refuse (an infinity,
// NaN, hex, a number beyond a double) or one with no text at all.
static bool readNumber(const wxString &text, double *value) {
  const std::wstring typed = text.ToStdWstring();
  return !kvStrip(typed).empty() && kvParseNumber(typed, -DBL_MAX, DBL_MAX, value);
}

kvNumberCellEditor::kvNumberCellEditor(int precision) : precision_(std::clamp(precision, 0, 15)) {}

void kvNumberCellEditor::BeginEdit(int row, int col, wxGrid *grid) {
  wxGridCellTextEditor::BeginEdit(row, col, grid);
  double value = 0;
  if (readNumber(grid->GetCellValue(row, col), &value)) {
    Text()->ChangeValue(wxString::Format("%.*f", precision_, value));
    Text()->SetInsertionPointEnd();
    Text()->SelectAll();
  }
  start_ = Text()->GetValue();
}

bool kvNumberCellEditor::EndEdit(int row, int col, const wxGrid *grid, const wxString &oldval, wxString *newval) {
  double before = 0, after = 0;
  const wxString text = Text()->GetValue();
  if (text == start_ || (readNumber(start_, &before) && readNumber(text, &after) && before == after)) return false;
  return wxGridCellTextEditor::EndEdit(row, col, grid, oldval, newval);
}

wxGridCellEditor *kvNumberCellEditor::Clone() const { return new kvNumberCellEditor(precision_); }
