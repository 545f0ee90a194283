// Column widths for the pages' grids whose row 0 holds the column headers
// (the toolkit's own column labels are hidden there).
#pragma once

class wxGrid;

// Widens every column whose header (row 0), measured in the header cell's
// font, is wider than the column, so that no header is cut at either side.
// When `fill` names a column, that column gives back what the others gained,
// down to the width of its own header, so the columns keep the width the
// page gave them where the room allows.
void kvFitHeaders(wxGrid *grid, int fill = -1);
