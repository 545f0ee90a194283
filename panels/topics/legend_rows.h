// The legend sub-page's rows without the window: each row of its grid pairs
// a palette index text with a label; the legend prototype keeps them as
// entries "index TAB label".
#pragma once

#include <string>
#include <vector>

struct Legend;

struct kvLegendRow {
  std::wstring index;  // as typed or as stored
  std::wstring label;
};

// The palette index of an index cell: the leading base-10 integer (leading
// blanks skipped, an optional sign), 0 for none and for a value below 0 or
// above 250.
long kvLegendRowIndex(const std::wstring &cell);

// Resets the legend (title "Unnamed", no entries), then appends one entry
// per row whose cells are not both blank, in row order. A label that does not
// fit the 256-byte entry is cut at a character boundary. False when memory
// ran out (the entries made so far stay).
bool kvWriteLegendRows(Legend *legend, const std::vector<kvLegendRow> &rows);

// The rows of the legend's entries (at most `limit`): each split at its first
// TAB (an entry without one is both its index and its label).
std::vector<kvLegendRow> kvLegendRowsOf(const Legend *legend, size_t limit);
