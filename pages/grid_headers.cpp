// Column widths from the grids' header rows (see grid_headers.h).
#include "pages/grid_headers.h"

#include <wx/dcclient.h>
#include <wx/grid.h>

#include <algorithm>
#include <vector>

void kvFitHeaders(wxGrid *grid, int fill) {
  wxClientDC dc(grid->GetGridWindow());
  const int inset = 8;  // the cell's text inset on both sides and the grid line
  const int columns = grid->GetNumberCols();
  if (grid->GetNumberRows() < 1 || columns < 1) return;
  std::vector<int> needed(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    dc.SetFont(grid->GetCellFont(0, c));
    needed[size_t(c)] = dc.GetMultiLineTextExtent(grid->GetCellValue(0, c)).x + inset;
  }
  int gained = 0;
  for (int c = 0; c < columns; ++c)
    if (grid->GetColSize(c) < needed[size_t(c)]) {
      if (c != fill) gained += needed[size_t(c)] - grid->GetColSize(c);
      grid->SetColSize(c, needed[size_t(c)]);
    }
  if (fill >= 0 && fill < columns && gained > 0)
    grid->SetColSize(fill, std::max(needed[size_t(fill)], grid->GetColSize(fill) - gained));
}
