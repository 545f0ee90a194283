// kvKnowledgePage: the knowledge base in five grids (concepts, rules, the
// current rule's premises and consequences, the working memory) and the
// conclusions of one forward inference pass, run after every refill of the
// facts. A typed cell becomes one undoable knowledge-base action
// (pages/tables/grid_edits.*); number cells take any text, typed or pasted,
// and are read by the number rule of the property grid.
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "app/application.h"
#include "app/shell/inference.h"
#include "geometry/list.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/fact.h"
#include "model/rule.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/grid_headers.h"
#include "pages/table_page.h"
#include "pages/tables/grid_edits.h"
#include "panels/number_cell_editor.h"

namespace {

// Copies the lists of the document in vlVelor into grids as text and sends typed cells back as
// edits. OnCellChange turns a cell's new text into an edit through kvKnowledgeEdit and passes the
// result to Apply. Selecting a rule sets the document's currentRule, from which the premise and
// consequence grids are refilled. The grids hold no model pointers: a row number is the only link
// to a list item, so filling and editing must count rows alike.
wxString text(int n) { return kvApplication::GetText(n); }
// A heading with its number of entries: a count of 3 appends " [3]" to the text.
wxString counted(int n, int count) { return text(n) + wxString::Format(" [%d]", count); }

// In each grid row 0 holds the headings, row r the list's item r - 1, and row n + 1 is the entry
// row after n items.
class kvKnowledgePage : public kvTablePage {
 public:
  kvKnowledgePage(wxWindow *parent, wxWindowID id)
      : kvTablePage(parent, id, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE) {
    wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
    SetSizer(page);
    wxStaticBox *box = new wxStaticBox(this, wxID_ANY, text(701), wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    wxStaticBoxSizer *boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    page->Add(boxSizer, 1, wxEXPAND, 0);
    // Each grid asks no more height than its header row, an entry row and a
    // scroll bar, so that on a short page the working memory and the
    // conclusion below the rules keep their row in sight.
    conceptGrid = NewGrid(3501, wxSize(450, 70), 0, 1, 5);
    ruleGrid = NewGrid(3502, wxSize(200, 70), 0, 1, 3);
    premiseGrid = NewGrid(3503, wxSize(200, 70), 0, 1, 4);
    consequenceGrid = NewGrid(3504, wxSize(200, 70), 0, 1, 4);
    factGrid = NewGrid(3505, wxSize(450, 70), 0, 1, 4);
    conclusionText = new wxTextCtrl(this, 3506, "", wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text");
    conclusionText->SetBackgroundColour(*wxLIGHT_GREY);
    wxBoxSizer *upper = new wxBoxSizer(wxHORIZONTAL), *rules = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer *facts = new wxBoxSizer(wxVERTICAL), *lower = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(conceptGrid, 0, wxEXPAND | wxALL, 5);
    rules->Add(ruleGrid, 1, wxEXPAND | wxALL, 5);
    upper->Add(rules, 1, wxEXPAND);
    facts->Add(premiseGrid, 1, wxEXPAND | wxALL, 5);
    facts->Add(consequenceGrid, 1, wxEXPAND | wxALL, 5);
    upper->Add(facts, 1, wxEXPAND);
    lower->Add(factGrid, 0, wxEXPAND | wxALL, 5);
    lower->Add(conclusionText, 1, wxEXPAND | wxALL, 5);
    // The rules take three quarters of the height, the working memory the
    // rest, never less than its grid's own.
    boxSizer->Add(upper, 3, wxEXPAND);
    boxSizer->Add(lower, 1, wxEXPAND);
    // Grid events travel up to the parent window, so one handler on the page serves all the grids
    // and tells them apart by the event's object.
    Bind(wxEVT_GRID_CELL_CHANGED, &kvKnowledgePage::OnCellChange, this);
    Bind(wxEVT_GRID_SELECT_CELL, &kvKnowledgePage::OnSelectCell, this);
    Bind(wxEVT_SIZE, &kvKnowledgePage::OnSize, this);
  }

  bool Show(bool show) override {
    if (show) {
      ReloadConcepts();
      ReloadFacts();
      ReloadRules();
    } else {
      for (wxGrid *g : grids())
        if (g->IsCellEditControlEnabled()) g->DisableCellEditControl();
    }
    return wxPanel::Show(show);
  }

  void Reload() override {
    ReloadConcepts();
    ReloadRules();
    ReloadFacts();
  }

  void ReloadConcepts() {
    const List *concepts = vlVelor ? vlVelor->concepts : nullptr;
    // Without a document or a list the count is 0, and only the headings and the entry row remain.
    const int n = concepts ? (int)concepts->count : 0;
    Refill(conceptGrid, n, {counted(1005, n), text(824), text(770), text(655), "*"});
    Layout(conceptGrid, 251, 310, {70, 70, 70, 40});
    wxArrayString types;
    types.Add(text(810));
    types.Add(text(724));
    int r = 1;
    // The row advances for a null item too. Its row stays blank, but the rows after it still match
    // their positions in the list.
    for (ListNode *node = n ? concepts->first : nullptr; node; node = node->next, r++) {
      const Concept *c = static_cast<const Concept *>(node->item);
      if (!c) continue;
      conceptGrid->SetCellValue(r, 0, wxString::FromUTF8(c->name));
      conceptGrid->SetCellValue(r, 1, text(c->type == 0 ? 810 : 724));
      conceptGrid->SetCellEditor(r, 1, new wxGridCellChoiceEditor(types, false));
      for (int k = 0; k < 2; k++) {
        // The bool editor and renderer take "1" as checked and the empty text as cleared. Column 2
        // is the request flag, column 3 the display flag.
        conceptGrid->SetCellValue(r, 2 + k, (k ? c->display : c->request) ? "1" : "");
        // SetCellEditor takes over a reference, so each cell is given an editor of its own.
        conceptGrid->SetCellEditor(r, 2 + k, new wxGridCellBoolEditor);
        conceptGrid->SetCellRenderer(r, 2 + k, new wxGridCellBoolRenderer);
      }
      conceptGrid->SetCellValue(r, 4, wxString::Format("%d", c->facts ? (int)c->facts->count : 0));
      ReadOnly(conceptGrid, r, 4);
    }
    EntryRow(conceptGrid, n + 1);
    conceptGrid->SetRowSize(0, 35);
  }

  // Refills the premises and consequences as well, since both depend on the current rule.
  void ReloadRules() {
    const List *rules = vlVelor ? vlVelor->rules : nullptr;
    const int n = rules ? (int)rules->count : 0;
    Refill(ruleGrid, n, {counted(1028, n), "?*", ":*"});
    Layout(ruleGrid, 81, 140, {40, 40});
    int r = 1;
    for (ListNode *node = n ? rules->first : nullptr; node; node = node->next, r++) {
      const Rule *rule = static_cast<const Rule *>(node->item);
      if (!rule) continue;
      ruleGrid->SetCellValue(r, 0, wxString::FromUTF8(rule->name));
      ruleGrid->SetCellValue(r, 1, wxString::Format("%d", rule->premises ? (int)rule->premises->count : 0));
      ruleGrid->SetCellValue(r, 2, wxString::Format("%d", rule->conclusions ? (int)rule->conclusions->count : 0));
      ReadOnly(ruleGrid, r, 1);
      ReadOnly(ruleGrid, r, 2);
    }
    EntryRow(ruleGrid, n + 1);
    ruleGrid->SetRowSize(0, 35);
    ReloadPremises();
    ReloadConsequences();
  }

  void ReloadPremises() { FillFacts(premiseGrid, kvPremiseGrid, 742); }
  void ReloadConsequences() { FillFacts(consequenceGrid, kvConsequenceGrid, 637); }
  // The order matters: the report is read only after the inference has run.
  void ReloadFacts() {
    FillFacts(factGrid, kvFactGrid, 1018);
    kvRunInference();
    conclusionText->SetValue(wxString::FromUTF8(vlDefaultReport));
  }

 private:
  // Show closes open editors through this list and OnCellChange looks for them in it, so a new
  // grid has to be added here.
  std::vector<wxGrid *> grids() const { return {conceptGrid, factGrid, ruleGrid, premiseGrid, consequenceGrid}; }

  // Column 0 takes the width the others leave (less `rest` pixels) once the
  // grid is wider than `wide`; every column is at least as wide as its header.
  static void Layout(wxGrid *grid, int rest, int wide, std::initializer_list<int> sizes) {
    const int width = kvGridRoom(grid);
    grid->SetColSize(0, width > wide ? width - rest : 60);
    int c = 1;
    for (int size : sizes)
      if (c < grid->GetNumberCols()) grid->SetColSize(c++, size);
    kvFitHeaders(grid, width > wide ? 0 : -1);
  }

  // Serves three grids, because the working memory, premises and consequences are all lists of
  // Fact; `which` picks the list.
  void FillFacts(wxGrid *grid, kvKnowledgeGrid which, int header) {
    Document *d = vlVelor;
    const int n = kvKnowledgeCount(which);
    Refill(grid, n, {counted(header, n), text(630), text(827), text(621)});
    Layout(grid, 211, 270, {70, 70, 70});
    // The names are collected anew at each fill, so that the choices follow concepts added or
    // renamed since.
    wxArrayString concepts, operators;
    for (ListNode *node = d && d->concepts ? d->concepts->first : nullptr; node; node = node->next)
      if (node->item) concepts.Add(wxString::FromUTF8(static_cast<Concept *>(node->item)->name));
    for (const wchar_t *op : kvOperatorTexts) operators.Add(op);
    // Without a current rule the premises and consequences have no list, and the loop below fills
    // nothing.
    const List *list = which == kvFactGrid ? d->workingMemory
                       : !d->currentRule  ? nullptr
                       : which == kvPremiseGrid ? d->currentRule->premises
                                                : d->currentRule->conclusions;
    int r = 1;
    for (ListNode *node = n && list ? list->first : nullptr; node; node = node->next, r++) {
      const Fact *f = static_cast<const Fact *>(node->item);
      if (!f) continue;
      grid->SetCellValue(r, 0, f->concept_ ? wxString::FromUTF8(f->concept_->name) : wxString());
      grid->SetCellEditor(r, 0, new wxGridCellChoiceEditor(concepts, false));
      // An operator outside 0 to 5 shows as empty text instead of reading past the table.
      grid->SetCellValue(r, 1, f->operator_ >= 0 && f->operator_ < 6 ? kvOperatorTexts[f->operator_] : L"");
      grid->SetCellEditor(r, 1, new wxGridCellChoiceEditor(operators, false));
      const bool number = f->concept_ && f->concept_->type == 1;
      // The value is a fixed array that may be filled to its last byte without a terminator. The
      // bounded copy gives strtod a terminated string.
      const std::string value(f->value, strnlen(f->value, sizeof f->value));
      // For a numeric concept, text that does not begin with a number is shown as 0, which is what
      // strtod returns for it.
      grid->SetCellValue(r, 2, number ? Number(std::strtod(value.c_str(), nullptr)) : wxString::FromUTF8(value));
      if (number) grid->SetCellEditor(r, 2, new kvNumberCellEditor(vlDefaultPrecision));
      grid->SetCellValue(r, 3, wxString::Format("%d", f->certainty));
      grid->SetCellEditor(r, 3, new kvNumberCellEditor(0));
      grid->SetRowLabelValue(r, wxString::Format("%d", r));
    }
    EntryRow(grid, n + 1);
    grid->SetRowLabelValue(n + 1, "");
    grid->SetCellEditor(n + 1, 0, new wxGridCellChoiceEditor(concepts, false));
    grid->SetRowSize(0, 35);
  }

  void OnCellChange(wxGridEvent &event) {
    event.Skip();
    wxGrid *grid = static_cast<wxGrid *>(event.GetEventObject());
    // While an editor is open in another grid the change is refused; on the veto wxGrid puts the
    // old text back.
    if (OtherEditorOpen(grids(), grid)) {
      event.Veto();
      return;
    }
    const kvKnowledgeGrid which = grid == conceptGrid     ? kvConceptGrid
                                  : grid == ruleGrid      ? kvRuleGrid
                                  : grid == premiseGrid   ? kvPremiseGrid
                                  : grid == consequenceGrid ? kvConsequenceGrid
                                                          : kvFactGrid;
    const int r = event.GetRow(), c = event.GetCol();
    // The grid already holds the new text when this event arrives, so it is read from the cell.
    // The row is passed as the grid counts it, headings included: the first item is row 1.
    Apply(event, kvKnowledgeEdit(which, r, c, grid->GetCellValue(r, c).ToStdWstring()));
  }

  void OnSelectCell(wxGridEvent &event) {
    event.Skip();
    if (event.GetEventObject() != ruleGrid || !vlVelor) return;
    // Choosing a rule refills grids, which would pull the cells from under an open editor. The
    // veto keeps the old selection and the current rule. The rule grid is not tested, as it is not
    // refilled here.
    for (wxGrid *g : {conceptGrid, factGrid, premiseGrid, consequenceGrid})
      if (g->IsCellEditControlEnabled()) {
        event.Veto();
        return;
      }
    const int r = event.GetRow();
    // The headings and the entry row stand for no rule and leave the current one unchanged. Row 3
    // picks the item at position 2, counted from 0.
    if (r >= 1 && r <= (int)vlVelor->rules->count) {
      vlVelor->currentRule = static_cast<Rule *>(mmNthItem(vlVelor->rules, (uint32_t)(r - 1)));
      ReloadPremises();
      ReloadConsequences();
    }
  }

  void OnSize(wxSizeEvent &) {
    // The qualified name is needed because the static Layout above hides the window's own. It runs
    // first, so that the columns are measured against the grids' new widths.
    wxPanel::Layout();
    // A hidden page can wait: Show reloads every grid, and each reload sets the widths.
    if (!IsShown()) return;
    // These sizes repeat those of the reload functions and must be changed with them.
    Layout(conceptGrid, 251, 310, {70, 70, 70, 40});
    Layout(factGrid, 211, 270, {70, 70, 70});
    Layout(ruleGrid, 81, 140, {40, 40});
    Layout(premiseGrid, 211, 270, {70, 70, 70});
    Layout(consequenceGrid, 211, 270, {70, 70, 70});
  }

  wxGrid *conceptGrid, *ruleGrid, *premiseGrid, *consequenceGrid, *factGrid;
  // A child window of the page, which wxWidgets destroys together with it.
  wxTextCtrl *conclusionText;
};

}  // namespace

// The class is local to this source, so other code gets the page through this function, as a plain
// window owned by its parent.
wxWindow *kvNewKnowledgePage(wxWindow *parent, int id) { return new kvKnowledgePage(parent, id); }
