// kvGroupPage: the document's groups in one grid, a row per group with its
// name, visibility and field names. A typed cell becomes one undoable group
// action (pages/tables/grid_edits.*), whose refusals come from the engine;
// selecting a cell makes its group current and chooses the field of the
// distribution overlay.
#include "pages/group_page.h"

#include <wx/sizer.h>

#include <algorithm>

#include "app/application.h"
#include "app/bridge.h"
#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/group.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/table_page.h"
#include "pages/tables/grid_edits.h"

// Shows the document's groups as grid rows and turns typing and selection back into document
// changes. Reload rebuilds the cells from vlVelor, typed text goes through kvGroupEdit to Apply,
// and selecting a field cell sets the current group and this field number before the views are
// refreshed. The handlers and the selection query share one layout: list position i is row i + 1
// and field k is column k + 2, so a change to Reload's layout must be carried through to them.
// Code outside the class reaches the page through shownPage.
int iDistributionField = 0;

namespace {

const wxColour headerGrey(173, 170, 173);

class kvGroupPage;
kvGroupPage *shownPage = nullptr;  // the page of the current interface build

class kvGroupPage : public kvTablePage {
 public:
  kvGroupPage(wxWindow *parent, wxWindowID id) : kvTablePage(parent, id, wxTAB_TRAVERSAL | wxNO_BORDER) {
    wxBoxSizer *sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    // The three handlers below compare the event's id with 2201, so the number must change in all
    // of them together.
    grid = NewGrid(2201, wxSize(100, 150), 0, 2, 1);
    grid->SetDefaultCellBackgroundColour(*wxLIGHT_GREY);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 5);
    Bind(wxEVT_GRID_CELL_CHANGED, &kvGroupPage::OnCellChange, this);
    Bind(wxEVT_GRID_SELECT_CELL, &kvGroupPage::OnSelectCell, this);
    Bind(wxEVT_GRID_RANGE_SELECT, &kvGroupPage::OnRangeSelect, this);
    shownPage = this;
  }
  ~kvGroupPage() override {
    // When the interface is rebuilt, a new page may register before the old one is destroyed; the
    // test keeps the old page from clearing the new one's pointer.
    if (shownPage == this) shownPage = nullptr;
  }

  // Fills the grid afresh before it appears, and on hiding closes a cell editor left open, so that
  // no edit stays pending on a hidden page.
  bool Show(bool show) override {
    if (show) Reload();
    else if (grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
    return wxPanel::Show(show);
  }

  void Reload() override {
    Document *d = vlVelor;
    const List *groups = d ? d->groups : nullptr;
    const int n = groups ? (int)groups->count : 0;
    // m is the last column's index, the one holding the entry cell of the group with the most
    // fields. Three fields take columns 2 to 4 and the entry cell column 5, so m = 5; the minimum
    // of 2 leaves room for the entry cell of a group without fields.
    int m = 2;
    for (ListNode *node = n ? groups->first : nullptr; node; node = node->next)
      if (node->item) m = std::max(m, (int)static_cast<Group *>(node->item)->fieldNames->count + 2);
    std::vector<wxString> headers = {kvApplication::GetText(804), kvApplication::GetText(564)};
    for (int c = 2; c <= m; c++) headers.push_back(wxString::Format("_%d", c - 1));
    Refill(grid, n, headers);
    grid->SetColSize(1, 20);
    for (int c = 0; c <= m; c++) grid->SetCellBackgroundColour(0, c, headerGrey);
    // Cells past a row's entry cell stay light grey and read-only.
    for (int r = 1; r <= n + 1; r++)
      for (int c = 0; c <= m; c++) {
        grid->SetCellBackgroundColour(r, c, *wxLIGHT_GREY);
        grid->SetReadOnly(r, c);
      }
    int r = 1;
    for (ListNode *node = n ? groups->first : nullptr; node; node = node->next, r++) {
      const Group *g = static_cast<const Group *>(node->item);
      // A null item still uses up its row, which stays grey and read-only, so later groups keep
      // row = list position + 1.
      if (!g) continue;
      white(r, 0, wxString::FromUTF8(g->name), kvIsReservedGroup(g->name) == 1);
      // "1" and the empty string are the values the bool editor and renderer read as ticked and
      // unticked.
      white(r, 1, g->visible ? "1" : "", false);
      grid->SetCellEditor(r, 1, new wxGridCellBoolEditor);
      grid->SetCellRenderer(r, 1, new wxGridCellBoolRenderer);
      int c = 2;
      for (ListNode *f = g->fieldNames->first; f; f = f->next, c++) {
        const char *field = static_cast<const char *>(f->item);
        white(r, c, field ? wxString::FromUTF8(field) : "", field && kvIsReservedGroup(field) == 1);
      }
      // c has moved one past the last field here, so the entry cell directly follows the names.
      white(r, c, "...", false);
    }
    white(n + 1, 0, "...", false);
  }

  // Looks at the current group's row only, so a field selected in another group's row does not
  // count. Without a document, or with a negative index for the current group, the answer is
  // false.
  bool IsLayerSelected(int field) const {
    Document *d = vlVelor;
    const int index = d ? mmIndexOf(d->groups, d->currentGroup) : -1;
    return index >= 0 && grid->IsInSelection(index + 1, field + 2);
  }

 private:
  // Opens a cell that Reload has first made grey and read-only, so it must run after that pass. A
  // reserved name only turns blue; its cell still accepts typing.
  void white(int r, int c, const wxString &value, bool reserved) {
    grid->SetCellValue(r, c, value);
    grid->SetCellBackgroundColour(r, c, *wxWHITE);
    grid->SetReadOnly(r, c, false);
    if (reserved) grid->SetCellTextColour(r, c, *wxBLUE);
  }

  void OnCellChange(wxGridEvent &event) {
    event.Skip();
    if (event.GetId() != 2201) return;
    const int r = event.GetRow(), c = event.GetCol();
    // The grid already holds the new text when this event arrives, so it is read from the cell.
    Apply(event, kvGroupEdit(r, c, grid->GetCellValue(r, c).ToStdWstring()));
  }

  void OnSelectCell(wxGridEvent &event) {
    event.Skip();
    if (event.GetId() != 2201 || !vlVelor) return;
    const int field = kvGroupFieldAt(event.GetRow(), event.GetCol());
    // A negative field leaves the current group and field as they were. The row - 1 below relies
    // on this test to stop the header row, where the unsigned index would wrap.
    if (field < 0) return;
    vlSetCurrentGroup(static_cast<Group *>(mmNthItem(vlVelor->groups, (uint32_t)(event.GetRow() - 1))));
    iDistributionField = field;
    if (vlDefaultDistribution == 1) kvRefreshViews(0x201, 1);
  }

  // Dragging out a range changes what IsLayerSelected answers without changing the current group,
  // so the views are refreshed here too while the distribution setting is 1.
  void OnRangeSelect(wxGridRangeSelectEvent &event) {
    event.Skip();
    if (event.GetId() == 2201 && vlDefaultDistribution == 1) kvRefreshViews(0x201, 1);
  }

  wxGrid *grid = nullptr;
};

}  // namespace

bool kvIsLayerSelected(int field) { return shownPage && shownPage->IsLayerSelected(field); }

wxWindow *kvNewGroupPage(wxWindow *parent, int id) { return new kvGroupPage(parent, id); }
