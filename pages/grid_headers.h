// Column widths for the pages' grids whose row 0 holds the column headers
// (the toolkit's own column labels are hidden there).
#pragma once

class wxGrid;

// Widens every column whose header (row 0), measured in the header cell's
// font, is wider than the column, so that no header is cut at either side.
// When `fill` names a column, that column gives back what the others gained,
// down to the width of its own header, so the columns keep the width the
// page gave them where the room allows. Then shows whole columns only (see
// kvShowWholeColumns).
void kvFitHeaders(wxGrid *grid, int fill = -1);

// The width the page's sizer gives the grid (its own width when no sizer
// places it): the room its columns are laid out in.
int kvGridRoom(wxGrid *grid);

// Once the event in progress is handled, every grid of the grid's page gets
// at least the room of its first column, and a grid whose columns run past
// its room ends at the last column that it shows whole, so that no header or
// value is cut at its edge; the scroll bar brings the others into view. A
// grid whose columns fit keeps all its room.
void kvShowWholeColumns(wxGrid *grid);
