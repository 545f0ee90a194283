// kvNumberCellEditor: the editor of the grids' number cells (the property
// grid's number rows, the knowledge base's values and certainties). It takes
// any text, typed or pasted, and hands it on as it stands; the grid's owner
// reads it by the one rule of the topics (kvParseNumber: its longest leading
// number, 0 without one), so "2.5 m" pasted is 2.5 as it is typed. (A filter
// on typed keys would make typing and pasting disagree: "1,5" typed would
// become "15"; wx's float editor empties a text that is not a plain number.)
#pragma once

#include <wx/grid.h>

class kvNumberCellEditor : public wxGridCellTextEditor {
 public:
  // Editing starts from the cell's number written with `precision` decimals
  // (0 to 15).
  explicit kvNumberCellEditor(int precision);

  void BeginEdit(int row, int col, wxGrid *grid) override;
  // A text that reads as the number the edit started from changes nothing
  // (it may differ in its decimals only).
  bool EndEdit(int row, int col, const wxGrid *grid, const wxString &oldval, wxString *newval) override;
  wxGridCellEditor *Clone() const override;

 private:
  int precision_;
  wxString start_;
};
