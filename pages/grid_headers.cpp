// Column widths from the grids' header rows (see grid_headers.h).
#include "pages/grid_headers.h"

#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include "app/gtk_calls.h"

#include <algorithm>
#include <vector>

namespace {

// The sizer's item that places the grid, or null.
wxSizerItem *placing(wxGrid *grid) {
  wxSizer *sizer = grid->GetContainingSizer();
  return sizer ? sizer->GetItem(grid, true) : nullptr;
}

}  // namespace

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
  kvShowWholeColumns(grid);
}

int kvGridRoom(wxGrid *grid) {
  wxSizerItem *item = placing(grid);
  return item && item->GetRect().width > 0 ? item->GetRect().width : grid->GetSize().x;
}

namespace {

// The window whose sizer lays out the grid (the page).
wxWindow *pageOf(wxGrid *grid) {
  for (wxWindow *w = grid->GetParent(); w; w = w->GetParent())
    if (w->GetSizer()) return w;
  return nullptr;
}

void gridsIn(wxWindow *window, std::vector<wxGrid *> *out) {
  for (wxWindow *child : window->GetChildren()) {
    if (auto *grid = dynamic_cast<wxGrid *>(child)) out->push_back(grid);
    else gridsIn(child, out);
  }
}

// What the grid takes besides its cells: its border and a vertical scroll bar
// (the grid's client size follows its size at once, the cell window's only
// once the toolkit has resized it).
int besidesCells(wxGrid *grid) {
  return std::max(0, grid->GetSize().x - grid->GetClientSize().x + grid->GetRowLabelSize());
}

// The grid narrowed to the whole columns its room shows; true when its size
// changed.
bool trim(wxGrid *grid) {
  wxSizerItem *item = placing(grid);
  if (!item || item->GetRect().IsEmpty()) return false;
  const wxRect room = item->GetRect();
  const int besides = besidesCells(grid);
  const int cells = room.width - besides;
  int total = 0;
  for (int c = 0; c < grid->GetNumberCols(); ++c) total += grid->GetColSize(c);
  int whole = 0, last = -1;
  if (total > cells) {
    // From the first column in view, as far as whole columns reach.
    int first = 0;
    grid->CalcUnscrolledPosition(0, 0, &first, nullptr);
    for (int c = 0; c < grid->GetNumberCols(); ++c) {
      if (grid->CellToRect(0, c).x < first) continue;
      if (whole + grid->GetColSize(c) > cells) break;
      whole += grid->GetColSize(c);
      last = c;
    }
  }
  // GTK keeps a scrolled window at least as wide as its scroll bars need:
  // where that is wider than the whole columns, the last of them takes the
  // difference, so that the cells in view still end at a column's edge.
  static auto *preferred = kvGtkFunction<void(void *, int *, int *)>("gtk_widget_get_preferred_width");
  int least = 0, natural = 0;
  if (preferred && last >= 0) preferred(grid->GetHandle(), &least, &natural);
  if (last >= 0 && whole + besides < least) {
    grid->SetColSize(last, grid->GetColSize(last) + least - besides - whole);
    whole = least - besides;
  }
  const int width = whole > 0 ? whole + besides : room.width;
  if (grid->GetSize() == wxSize(width, room.height) && grid->GetPosition() == room.GetPosition()) return false;
  grid->SetSize(room.x, room.y, width, room.height);
  return true;
}

// One pass over the page's grids: each asks at least the room of its first
// column (so that even a narrow page shows one column whole), the page lays
// them out, and each is narrowed to its whole columns. The sizes the toolkit
// reports settle once the grids have been resized, so a pass that changed
// something asks for another, up to `passes` in all.
void arrange(wxWindow *page, int passes) {
  std::vector<wxGrid *> grids;
  gridsIn(page, &grids);
  bool changed = false;
  // The scroll bars take their own strips, as the sizes here count them, and
  // show the user that there are more columns (GTK's overlay scrolling would
  // show them only under a moving pointer).
  for (wxGrid *grid : grids) {
    if (!placing(grid) || grid->GetNumberCols() < 1) continue;
    kvKeepScrollBarsInSight(grid->GetHandle());
    const int least = grid->GetColSize(0) + besidesCells(grid);
    if (grid->GetMinSize().x != least) grid->SetMinSize(wxSize(least, grid->GetMinSize().y)), changed = true;
  }
  page->Layout();
  for (wxGrid *grid : grids) changed = trim(grid) || changed;
  if (changed && passes > 1) page->CallAfter([page, passes] { arrange(page, passes - 1); });
}

}  // namespace

void kvShowWholeColumns(wxGrid *grid) {
  wxWindow *page = pageOf(grid);
  if (!page) return;
  // After the page's own layout of the event in progress.
  page->CallAfter([page] { arrange(page, 3); });
}
