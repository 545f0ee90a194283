// The grid pages' shared conventions (see table_page.h).
#include "pages/table_page.h"

#include <algorithm>

#include "model/settings.h"
#include "pages/tables/grid_edits.h"

// Builds the pages' grids, refills them and passes cell edits on. Refill resizes a grid and resets
// its cells, so ReadOnly and EntryRow have to run after it, or their locks and colours are lost.
// Apply raises changing while an edit runs, and RequestReload reads that flag to choose between
// reloading at once and queueing a reload.
static const wxColour computed(245, 245, 245);

kvTablePage::kvTablePage(wxWindow *parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, style, "panel") {
  SetBackgroundColour(*wxLIGHT_GREY);
}

void kvTablePage::RequestReload() {
  if (!changing) {
    Reload();
    return;
  }
  // Several requests during one edit share a single queued Reload. The flag drops before that
  // Reload runs, so a later request can queue again.
  if (reloadPending) return;
  reloadPending = true;
  CallAfter([this] {
    reloadPending = false;
    Reload();
  });
}

wxGrid *kvTablePage::NewGrid(wxWindowID id, const wxSize &size, long style, int rows, int columns) {
  wxGrid *grid = new wxGrid(this, id, wxDefaultPosition, size, style, "grid");
  grid->CreateGrid(rows, columns, wxGrid::wxGridSelectCells);
  grid->SetGridLineColour(*wxBLACK);
  grid->SetRowLabelSize(0);
  grid->SetColLabelSize(0);
  grid->SetDefaultRowSize(20, true);
  return grid;
}

void kvTablePage::Refill(wxGrid *grid, int records, const std::vector<wxString> &headers) {
  grid->BeginBatch();
  grid->ClearGrid();
  // With 3 records this makes 5 rows: row 0 survives the deletion below and 4 are appended. The
  // grid therefore needs a first row and column already, and headers at least one text.
  const int rows = records + 2, columns = (int)headers.size();
  if (grid->GetNumberRows() > 1) grid->DeleteRows(1, grid->GetNumberRows() - 1);
  if (grid->GetNumberCols() > 1) grid->DeleteCols(1, grid->GetNumberCols() - 1);
  grid->AppendRows(rows - 1);
  grid->AppendCols(columns - 1);
  // Cells keep no attributes from the previous fill.
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++) {
      grid->SetReadOnly(r, c, false);
      grid->SetCellBackgroundColour(r, c, *wxWHITE);
      grid->SetCellTextColour(r, c, *wxBLACK);
      grid->SetCellEditor(r, c, new wxGridCellTextEditor);
      grid->SetCellRenderer(r, c, new wxGridCellStringRenderer);
    }
  for (int c = 0; c < columns; c++) {
    grid->SetCellValue(0, c, headers[(size_t)c]);
    grid->SetReadOnly(0, c);
    grid->SetCellBackgroundColour(0, c, *wxLIGHT_GREY);
    grid->SetCellAlignment(0, c, wxALIGN_CENTRE, wxALIGN_CENTRE);
  }
  grid->EndBatch();
}

void kvTablePage::ReadOnly(wxGrid *grid, int row, int column) {
  grid->SetReadOnly(row, column);
  grid->SetCellBackgroundColour(row, column, computed);
}

void kvTablePage::EntryRow(wxGrid *grid, int row) {
  grid->SetCellValue(row, 0, "...");
  for (int c = 1; c < grid->GetNumberCols(); c++) ReadOnly(grid, row, c);
}

wxString kvTablePage::Number(double value) {
  // A precision of 2 makes the inner Format yield "%.2f". The clamp keeps a negative setting from
  // producing a malformed format.
  const int precision = std::clamp(vlDefaultPrecision, 0, 20);
  return wxString::Format(wxString::Format("%%.%df", precision), value);
}

void kvTablePage::Apply(wxGridEvent &event, const kvCellEdit &edit) {
  changing = true;
  if (!kvApplyCellEdit(edit)) event.Veto();
  changing = false;
}

bool kvTablePage::OtherEditorOpen(const std::vector<wxGrid *> &grids, const wxGrid *except) const {
  for (const wxGrid *g : grids)
    if (g != except && g->IsCellEditControlEnabled()) return true;
  return false;
}
