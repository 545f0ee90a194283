// kvResourcePage: the resources of the document and the assignments of the
// current resource in two grids. A typed cell becomes one undoable resource
// or assignment action (pages/tables/grid_edits.*); selecting a resource row
// makes it current and lists its assignments.
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "app/application.h"
#include "app/gtk_calls.h"
#include "app/shell/refresh.h"
#include "model/assignment.h"
#include "engineering/planning.h"
#include "model/resource.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/grid_headers.h"
#include "pages/table_page.h"
#include "pages/tables/grid_edits.h"

namespace {

// The position in each table is the value stored in the document, so reordering entries would
// change the meaning of existing data.
const int styleTexts[3] = {692, 665, 803};
const int unitTexts[7] = {596, 571, 581, 583, 585, 577, 595};
// Same texts in the same order as the headings of the four rate columns of the resource grid, so
// that a rate kind reads like the column it refers to.
const int rateTexts[4] = {794, 733, 737, 726};

wxString text(int n) { return kvApplication::GetText(n); }

// The choice of a stored index, or the empty text outside the list (such
// values only come from files or scripts).
wxString choiceText(const int *texts, int count, double index) {
  // The range test comes before the cast, so a negative or NaN value never becomes an array index.
  return index >= 0 && index < count ? text(texts[(int)index]) : wxString();
}

wxArrayString choices(const int *texts, int count) {
  wxArrayString out;
  for (int i = 0; i < count; i++) out.Add(text(texts[i]));
  return out;
}

// In both grids row r shows list item r - 1, data starts at row 1, and the row after the last item
// is the entry row for a new one. The document holds the data and the current resource; the grids
// are refilled from it by Reload and ReloadAssignments.
class kvResourcePage : public kvTablePage {
 public:
  kvResourcePage(wxWindow *parent, wxWindowID id) : kvTablePage(parent, id, wxTAB_TRAVERSAL | wxNO_BORDER) {
    wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
    wxStaticBox *box = new wxStaticBox(this, wxID_ANY, text(938), wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    wxStaticBoxSizer *boxSizer = new wxStaticBoxSizer(box, wxHORIZONTAL);
    resources = NewGrid(3301, wxSize(200, 150), wxWANTS_CHARS, 8, 1);
    assignments = NewGrid(3302, wxSize(200, 150), wxWANTS_CHARS, 3, 1);
    boxSizer->Add(resources, 1, wxEXPAND | wxALL, 5);
    boxSizer->Add(assignments, 1, wxEXPAND | wxALL, 5);
    page->Add(boxSizer, 1, wxEXPAND);
    SetSizer(page);
    // A grid narrower than its columns keeps a scroll bar the user sees:
    // GTK's overlay scrolling would show one only under a moving pointer,
    // leaving no sign of the columns past the grid's edge.
    for (wxGrid *grid : {resources, assignments}) kvKeepScrollBarsInSight(grid->GetHandle());
    // Grid events travel up to the parent window, so one binding here serves both grids and the
    // handlers tell them apart by the event object.
    Bind(wxEVT_GRID_CELL_CHANGED, &kvResourcePage::OnCellChange, this);
    Bind(wxEVT_GRID_SELECT_CELL, &kvResourcePage::OnSelectCell, this);
    Bind(wxEVT_SIZE, &kvResourcePage::OnSize, this);
  }

  // Showing refills the grids from the document. Hiding closes an open cell editor first, which
  // makes wxGrid store the typed text and send it through OnCellChange before the page disappears.
  bool Show(bool show) override {
    if (show) {
      Reload();
    } else {
      for (wxGrid *g : {resources, assignments})
        if (g->IsCellEditControlEnabled()) g->DisableCellEditControl();
    }
    return wxPanel::Show(show);
  }

  void Reload() override {
    Document *d = vlVelor;
    const int n = d && d->resources ? (int)d->resources->count : 0;
    Refill(resources, n, {text(804), text(799), text(842), text(794), text(733), text(737), text(726), text(642)});
    LayoutResourceGrid();
    int r = 1;
    // The row advances in the loop header, so a node without an item still uses up its row and
    // later rows keep matching their list positions.
    for (ListNode *node = n ? d->resources->first : nullptr; node; node = node->next, r++) {
      const Resource *res = static_cast<const Resource *>(node->item);
      if (!res) continue;
      resources->SetCellValue(r, 0, wxString::FromUTF8(res->name));
      resources->SetCellValue(r, 1, choiceText(styleTexts, 3, res->style));
      // The false argument restricts the cell to the listed choices. The grid takes over the
      // editor, hence a new one for each cell.
      resources->SetCellEditor(r, 1, new wxGridCellChoiceEditor(choices(styleTexts, 3), false));
      resources->SetCellValue(r, 2, choiceText(unitTexts, 7, res->unit));
      resources->SetCellEditor(r, 2, new wxGridCellChoiceEditor(choices(unitTexts, 7), false));
      for (int k = 0; k < 4; k++) resources->SetCellValue(r, 3 + k, Number(res->rates[k]));
      // The cost is derived from the resource, so its column is read-only.
      resources->SetCellValue(r, 7, Number(vlResourceCost(res)));
      ReadOnly(resources, r, 7);
    }
    EntryRow(resources, n + 1);
    // The second grid depends on the current resource and its costs, so it is refilled along with
    // the first.
    ReloadAssignments();
  }

  // Without a document or current resource the count is 0 and only the entry row remains.
  void ReloadAssignments() {
    Document *d = vlVelor;
    const Resource *res = d ? d->currentResource : nullptr;
    const int m = res && res->assignments ? (int)res->assignments->count : 0;
    Refill(assignments, m, {text(330), text(824), text(659), text(642)});
    LayoutAssignmentGrid();
    const std::vector<std::wstring> labels = d ? kvTaskLabels(d->tasks) : std::vector<std::wstring>();
    wxArrayString taskChoices;
    for (const std::wstring &label : labels) taskChoices.Add(label);
    int r = 1;
    for (ListNode *node = m ? res->assignments->first : nullptr; node; node = node->next, r++) {
      const Assignment *a = static_cast<const Assignment *>(node->item);
      if (!a) continue;
      // The label is looked up by the task's position in the document's list, so the labels must
      // stay in that order. An assignment without a task gets -1 and an empty cell.
      const int index = a->task ? mmIndexOf(d->tasks, a->task) : -1;
      assignments->SetCellValue(r, 0, index >= 0 && index < (int)labels.size() ? wxString(labels[(size_t)index]) : "");
      assignments->SetCellEditor(r, 0, new wxGridCellChoiceEditor(taskChoices, false));
      assignments->SetCellValue(r, 1, choiceText(rateTexts, 4, a->rateKind));
      assignments->SetCellEditor(r, 1, new wxGridCellChoiceEditor(choices(rateTexts, 4), false));
      assignments->SetCellValue(r, 2, Number(a->quantity));
      assignments->SetCellValue(r, 3, Number(vlAssignmentCost(a)));
      ReadOnly(assignments, r, 3);
      // With this setting at 1, the cost of an assignment to a task that has subtasks is shown in
      // red.
      if (vlDefaultInspection == 1 && a->task && a->task->children && a->task->children->count > 0)
        assignments->SetCellTextColour(r, 3, *wxRED);
    }
    EntryRow(assignments, m + 1);
    // The entry row needs its own task list, since the loop above set editors on the existing
    // assignments only.
    assignments->SetCellEditor(m + 1, 0, new wxGridCellChoiceEditor(taskChoices, false));
  }

  void LayoutResourceGrid() {
    const int width = kvGridRoom(resources);
    // The other columns take 80 + 6 * 60 = 440 pixels and one is kept spare, so a room of 700
    // leaves 259 for the name. At 500 or less the name stays at 60 and the grid scrolls.
    resources->SetColSize(0, width > 500 ? width - 441 : 60);
    const int sizes[7] = {80, 60, 60, 60, 60, 60, 60};
    for (int c = 1; c < resources->GetNumberCols() && c < 8; c++) resources->SetColSize(c, sizes[c - 1]);
    kvFitHeaders(resources, width > 500 ? 0 : -1);
  }

  void LayoutAssignmentGrid() {
    const int width = kvGridRoom(assignments);
    // Same scheme with three columns of 60 pixels: a room of 400 gives the task column 219.
    assignments->SetColSize(0, width > 240 ? width - 181 : 60);
    for (int c = 1; c < assignments->GetNumberCols() && c < 4; c++) assignments->SetColSize(c, 60);
    kvFitHeaders(assignments, width > 240 ? 0 : -1);
  }

 private:
  void OnCellChange(wxGridEvent &event) {
    event.Skip();
    wxGrid *grid = static_cast<wxGrid *>(event.GetEventObject());
    if (OtherEditorOpen({resources, assignments}, grid)) {
      // Vetoing the change makes wxGrid put the old value back, so the cell does not show text the
      // document never received.
      event.Veto();
      return;
    }
    const int r = event.GetRow(), c = event.GetCol();
    const std::wstring typed = grid->GetCellValue(r, c).ToStdWstring();
    if (grid == resources) {
      const kvCellEdit edit = kvResourceEdit(r, c, typed);
      Apply(event, edit);
      // After an insertion the cursor goes to the new entry row.
      if (edit.action == 110 && vlVelor) {
        // Counted after Apply, so the new resource is included and the row is the one below it.
        const int row = (int)vlVelor->resources->count + 1;
        // Deferred until the grid has finished handling this change. The row is checked again when
        // the call runs, because the grid may have been refilled in between.
        CallAfter([this, row] {
          if (row < resources->GetNumberRows()) resources->SetGridCursor(row, 0);
        });
      }
    } else if (grid == assignments) {
      Apply(event, kvAssignmentEdit(r, c, typed));
    }
  }

  void OnSelectCell(wxGridEvent &event) {
    event.Skip();
    if (event.GetEventObject() != resources || !vlVelor) return;
    // Changing the resource would refill the assignment grid underneath its open editor, so the
    // selection is refused until that editor closes.
    if (assignments->IsCellEditControlEnabled()) {
      event.Veto();
      return;
    }
    const int r = event.GetRow();
    // Row 0 and the entry row stand for no resource; selecting them leaves the current one and its
    // assignments as they are.
    if (r >= 1 && r <= (int)vlVelor->resources->count) {
      vlVelor->currentResource = static_cast<Resource *>(mmNthItem(vlVelor->resources, (uint32_t)(r - 1)));
      ReloadAssignments();
    }
  }

  void OnSize(wxSizeEvent &) {
    // The sizer must resize the grids before their columns are fitted to the new room. A hidden
    // page skips the fitting, as Show repeats it through Reload.
    Layout();
    if (IsShown()) {
      LayoutResourceGrid();
      LayoutAssignmentGrid();
    }
  }

  wxGrid *resources = nullptr;
  wxGrid *assignments = nullptr;
};

}  // namespace

wxWindow *kvNewResourcePage(wxWindow *parent, int id) { return new kvResourcePage(parent, id); }
