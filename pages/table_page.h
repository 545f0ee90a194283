// kvTablePage: what the grid pages (resources, knowledge base) share. Their
// grids hide the toolkit's labels; row 0 is a read-only light grey header,
// rows 1..n the records and row n + 1 the entry row whose first cell shows
// "..."; computed cells are read-only on (245, 245, 245). A page reloads from
// the document when the analysis host asks (its refresh bit), deferred when
// the request comes from inside one of its own cell-change handlers.
#pragma once

#include <wx/grid.h>
#include <wx/panel.h>

#include <string>
#include <vector>

class kvTablePage : public wxPanel {
 public:
  kvTablePage(wxWindow *parent, wxWindowID id, long style);
  // Refills every grid from the document.
  virtual void Reload() = 0;
  // Reload now, or once the cell change in progress has returned.
  void RequestReload();

 protected:
  // A grid with the page conventions: `columns` columns, no labels, black
  // lines, rows of 20 pixels, cell selection.
  wxGrid *NewGrid(wxWindowID id, const wxSize &size, long style, int rows, int columns);
  // Empties the grid and gives it a header row, `records` record rows and the
  // entry row, with the header texts (light grey, centred, read-only).
  static void Refill(wxGrid *grid, int records, const std::vector<wxString> &headers);
  static void ReadOnly(wxGrid *grid, int row, int column);
  // "..." in the first cell, the others read-only.
  static void EntryRow(wxGrid *grid, int row);
  // A number with vlDefaultPrecision decimals.
  static wxString Number(double value);
  // Applies a cell edit decided window-free; vetoes the event when refused.
  void Apply(wxGridEvent &event, const struct kvCellEdit &edit);
  // True when another grid of the page than `except` has an open editor.
  bool OtherEditorOpen(const std::vector<wxGrid *> &grids, const wxGrid *except) const;

  bool changing = false;
  bool reloadPending = false;
};
