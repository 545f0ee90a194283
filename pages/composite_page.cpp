// The composite page (see composite_page.h): three grids over the
// construction catalogue whose edits fire the catalogue actions, and the
// heat-flow profile of the current composite.
#include "pages/composite_page.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "editing/action.h"
#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/object.h"
#include "model/palette.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/chart_dc.h"
#include "pages/chart_page.h"
#include "pages/construction/heat_profile.h"
#include "pages/construction/pictures.h"
#include "pages/grid_headers.h"
#include "pages/icon_chooser.h"

namespace {

// Shows the catalogues of composites, layers and materials in three editable grids, beside a panel
// that draws the heat-flow profile of the current composite. The grids are filled from vlVelor
// with the header in row 0, the records in list order and a row for a new record, and that order
// is what maps a row back to its record. An edit is copied into the shared select settings, judged
// by Decide and, when accepted, sent off by Fire as a numbered action. Selecting a composite row
// changes the current composite and refills the layers. A rebuild asked for while an edit is being
// delivered waits until the grid's event is over.
const wxColour computedColour(245, 245, 245);
// Status texts of the page's own refusals.
constexpr int textNameTooLong = 1106;  // "The text is too long"
// Decide returns this negated, and OnCellChange turns it back into the number of the status text.
constexpr int textNotANumber = 1140;

wxString T(int n) { return kvApplication::GetText(n); }

// The inner call builds the format: a precision of 2 gives "%.2f", since the doubled percent sign
// becomes one.
wxString number(double value) { return wxString::Format(wxString::Format("%%.%df", kvChartPrecision()), value); }

// Hours as hours:minutes, the minutes rounded and never carried.
wxString hours(double h) {
  // 7.25 gives 7:15, and a value that is not finite gives 0:00.
  const double whole = std::isfinite(h) ? std::floor(h) : 0;
  return wxString::Format("%.0f:%02.0f", whole, std::isfinite(h) ? (h - whole) * 60 : 0);
}

template <class T>
T *nth(List *list, int index) {
  // A missing list, a negative index and one past the end all give null. T is not checked, so it
  // must be the type that the list holds.
  if (!list || index < 0) return nullptr;
  int i = 0;
  for (ListNode *node = list->first; node; node = node->next, ++i)
    if (i == index) return static_cast<T *>(node->item);
  return nullptr;
}

int count(List *list) { return list ? int(list->count) : 0; }

// Compares whole names byte by byte, so case counts. The record being edited is not left out of
// the search.
template <class T>
bool nameTaken(List *list, const char *name) {
  for (ListNode *node = list ? list->first : nullptr; node; node = node->next)
    if (std::strcmp(static_cast<T *>(node->item)->name, name) == 0) return true;
  return false;
}

wxGrid *newGrid(wxWindow *parent, int id, int columns, const wxSize &size) {
  wxGrid *grid = new wxGrid(parent, id, wxDefaultPosition, size, wxWANTS_CHARS, "grid");
  // The single row is the header; prepareRows keeps it and renews the rows below.
  grid->CreateGrid(1, columns, wxGrid::wxGridSelectCells);
  grid->SetGridLineColour(*wxBLACK);
  grid->SetRowLabelSize(0);
  grid->SetColLabelSize(0);
  grid->SetDefaultRowSize(20, true);
  return grid;
}

// Row 0 the header, rows 1..n the records, row n + 1 the new record.
void prepareRows(wxGrid *grid, int n) {
  grid->BeginBatch();
  grid->ClearGrid();
  // Deleting the old rows, rather than only clearing their text, also drops the editors, colours
  // and read-only marks set on them, so a former new-record row does not stay locked when it
  // becomes a record.
  if (grid->GetNumberRows() > 1) grid->DeleteRows(1, grid->GetNumberRows() - 1);
  grid->AppendRows(n + 1);
  grid->EndBatch();
}

// The array must hold one title for each column of the grid. The fitting comes last, once the
// titles stand in the cells.
void header(wxGrid *grid, const wxString *texts) {
  for (int c = 0; c < grid->GetNumberCols(); ++c) {
    grid->SetReadOnly(0, c);
    grid->SetCellBackgroundColour(0, c, *wxLIGHT_GREY);
    grid->SetCellAlignment(0, c, wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->SetCellValue(0, c, texts[c]);
  }
  kvFitHeaders(grid);
}

void computed(wxGrid *grid, int row, int col, const wxString &text) {
  grid->SetCellValue(row, col, text);
  grid->SetReadOnly(row, col);
  grid->SetCellBackgroundColour(row, col, computedColour);
}

void newRecordRow(wxGrid *grid, int row) {
  grid->SetCellValue(row, 0, "...");
  // Column 0 alone stays open to editing: what is entered there reaches Decide with the row just
  // past the last record.
  for (int c = 1; c < grid->GetNumberCols(); ++c) computed(grid, row, c, wxString());
}

wxArrayString materialNames() {
  wxArrayString names;
  for (ListNode *node = vlVelor->materials ? vlVelor->materials->first : nullptr; node; node = node->next)
    names.Add(wxString::FromUTF8(static_cast<Material *>(node->item)->name));
  return names;
}

// The chooser's cell: its label for the stored value, empty when the value
// has no picture.
void pictureCell(wxGrid *grid, int row, int col, double value, const char *const *(*picture)(int), int pictures) {
  // The grid takes over the editor and the renderer, so a new pair is made for each cell.
  grid->SetCellEditor(row, col, kvNewIconChooser(picture, pictures));
  grid->SetCellRenderer(row, col, new kvIconChooserRenderer);
  const int index = kvPictureIndex(value, pictures);
  grid->SetCellValue(row, col, index >= 0 ? wxString::Format("%d", index) : wxString());
}

}  // namespace

// ---- The profile panel ------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(kvCompositeDetail, wxPanel)
  EVT_PAINT(kvCompositeDetail::OnPaint)
  EVT_MOUSE_EVENTS(kvCompositeDetail::OnMouse)
wxEND_EVENT_TABLE()

kvCompositeDetail::kvCompositeDetail(wxWindow *parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  SetBackgroundColour(wxColour(250, 250, 250));
  // The section is never mirrored, even when the interface runs right to left.
  if (vlDefaultLanguage == 1) SetLayoutDirection(wxLayout_LeftToRight);
}

void kvCompositeDetail::OnPaint(wxPaintEvent &) {
  wxPaintDC dc(this);
  PrepareDC(dc);
  dc.Clear();
  // Without a current composite the panel stays blank, already cleared to its background.
  if (!vlVelor || !vlVelor->currentComposite) return;
  kvHeatProfileInput input;
  const wxSize size = GetSize();
  input.width = size.x;
  input.height = size.y;
  input.direction = direction;
  input.outside = vlDefaultExternalTemperature;
  input.inside = vlDefaultInternalTemperature;
  kvDcChartPainter painter(dc);
  kvDrawHeatProfile(painter, vlVelor->currentComposite, input);
}

void kvCompositeDetail::OnMouse(wxMouseEvent &event) {
  if (!event.LeftDown()) return;
  // Each left click steps through 0, 1, 2 and back to 0. The direction belongs to this panel alone
  // and changes nothing in the document.
  direction = (direction + 1) % 3;
  Refresh();
}

// ---- The page ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(kvCompositePage, wxPanel)
  EVT_GRID_CELL_CHANGED(kvCompositePage::OnCellChange)
  EVT_GRID_SELECT_CELL(kvCompositePage::OnSelectCell)
  EVT_SIZE(kvCompositePage::OnSize)
wxEND_EVENT_TABLE()

kvCompositePage::kvCompositePage(wxWindow *parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel") {
  SetBackgroundColour(*wxLIGHT_GREY);
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  wxStaticBox *box = new wxStaticBox(this, wxID_ANY, T(964), wxDefaultPosition, wxDefaultSize, 0, "groupBox");
  wxStaticBoxSizer *group = new wxStaticBoxSizer(box, wxHORIZONTAL);
  wxBoxSizer *left = new wxBoxSizer(wxVERTICAL), *right = new wxBoxSizer(wxVERTICAL);
  // The grids are children of the box, but their events still reach this page's event table,
  // because grid events propagate to the parent windows.
  compositeGrid = newGrid(box, 2301, 9, wxSize(200, 100));
  layerGrid = newGrid(box, 2303, 6, wxSize(200, 150));
  detail = new kvCompositeDetail(box, 2302);
  detail->SetSize(200, 100);
  // The section and its inside and outside labels need this height even in a
  // narrow pane (the labels then stand under the section); the material
  // grid under it scrolls.
  detail->SetMinSize(wxSize(-1, 180));
  materialGrid = newGrid(box, 2304, 14, wxSize(200, 100));
  left->Add(compositeGrid, 1, wxEXPAND | wxALL, 5);
  left->Add(layerGrid, 1, wxEXPAND | wxALL, 5);
  right->Add(detail, 1, wxEXPAND | wxALL, 5);
  right->Add(materialGrid, 1, wxEXPAND | wxALL, 5);
  group->Add(left, 1, wxEXPAND);
  group->Add(right, 1, wxEXPAND);
  sizer->Add(group, 1, wxEXPAND);
  SetSizer(sizer);
}

// Refills the grids before the page appears; on hiding, ends open edits and writes the selected
// rows into the records' selected marks. The page is hidden or shown only after that work.
bool kvCompositePage::Show(bool show) {
  if (compositeGrid && show) Reload();
  if (compositeGrid && !show && vlVelor) {
    // A pending edit is committed first (it may fire its action).
    for (wxGrid *grid : {compositeGrid, layerGrid, materialGrid})
      if (grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
    // Rows start at 1 because row 0 is the header. The list can be longer than the grid when an
    // edit just committed has changed it and the rebuild still waits, so the row is checked before
    // the selection is asked; a record without a row is stored as unselected.
    int r = 1;
    for (ListNode *node = vlVelor->composites ? vlVelor->composites->first : nullptr; node; node = node->next, ++r)
      static_cast<Composite *>(node->item)->selected = r < compositeGrid->GetNumberRows() && compositeGrid->IsInSelection(r, 0);
    r = 1;
    for (ListNode *node = vlVelor->materials ? vlVelor->materials->first : nullptr; node; node = node->next, ++r)
      static_cast<Material *>(node->item)->selected = r < materialGrid->GetNumberRows() && materialGrid->IsInSelection(r, 0);
  }
  return wxPanel::Show(show);
}

void kvCompositePage::Reload() {
  if (changing) {
    // The grid is still delivering the change: rebuild once it is over.
    reloadPending = true;
    return;
  }
  // Cleared before the work, so that a rebuild still queued by OnCellChange finds nothing left to
  // do.
  reloadPending = false;
  if (!vlVelor) return;
  ReloadComposites();
  ReloadLayers();
  ReloadMaterials();
}

void kvCompositePage::ReloadComposites() {
  const int n = count(vlVelor->composites);
  // The rows selected stay selected across the rebuild (they are the marks
  // the page stores when it hides); only the materials grid starts afresh.
  std::vector<int> selected;
  for (int r = 1; r < compositeGrid->GetNumberRows(); ++r)
    if (compositeGrid->IsInSelection(r, 0)) selected.push_back(r);
  prepareRows(compositeGrid, n);
  // Selections are remembered by row number, and those past the last record are dropped, which
  // keeps the new-record row out of the marks.
  for (int r : selected)
    if (r <= n) compositeGrid->SelectBlock(r, 0, r, 0, true);
  // The widths are set first; header then fits the header row again, with the new titles in place.
  LayoutCompositeGrid();
  const wxString titles[9] = {T(964) + wxString::Format(" [%d]", n),
                              T(818) + "\n" + T(581),
                              T(836) + "\n" + T(590),
                              "U" + T(499) + "\n" + T(601),
                              "U" + T(500) + "\n" + T(601),
                              "U" + T(504) + "\n" + T(601),
                              T(554) + "\n" + T(569),
                              T(528) + "\n" + T(575),
                              "*"};
  header(compositeGrid, titles);
  int r = 1;
  for (ListNode *node = vlVelor->composites->first; node; node = node->next, ++r) {
    const Composite *c = static_cast<const Composite *>(node->item);
    compositeGrid->SetCellValue(r, 0, wxString::FromUTF8(c->name));
    computed(compositeGrid, r, 1, number(vlCompositeThickness(c)));
    computed(compositeGrid, r, 2, number(vlCompositeWeight(c)));
    // The three directions 0 to 2 fill columns 3 to 5.
    for (int d = 0; d < 3; ++d) computed(compositeGrid, r, 3 + d, number(vlCompositeUValue(c, d)));
    computed(compositeGrid, r, 6, number(vlCompositeDamping(c)));
    computed(compositeGrid, r, 7, hours(vlCompositeTimeLag(c)));
    // The same count makes Decide refuse to empty the name of a composite in use.
    computed(compositeGrid, r, 8, wxString::Format("%d", count(c->users)));
  }
  newRecordRow(compositeGrid, n + 1);
}

void kvCompositePage::ReloadLayers() {
  if (!vlVelor) return;
  const Composite *composite = vlVelor->currentComposite;
  // With no current composite the list is null and n is 0, so the grid shows its header and the
  // new-record row.
  List *layers = composite ? composite->layers : nullptr;
  const int n = count(layers);
  prepareRows(layerGrid, n);
  LayoutLayerGrid();
  const wxString titles[6] = {T(979) + wxString::Format(" [%d]", n), T(818) + "\n" + T(581),
                              T(836) + "\n" + T(590),                "R\n" + T(584),
                              T(554) + "\n" + T(569),                T(528) + "\n" + T(575)};
  header(layerGrid, titles);
  const wxArrayString names = materialNames();
  int r = 1;
  for (ListNode *node = layers ? layers->first : nullptr; node; node = node->next, ++r) {
    const Layer *layer = static_cast<const Layer *>(node->item);
    // The false argument limits the choice to the listed names, so no free text can be entered for
    // a material. The list is read anew at each rebuild and follows the catalogue.
    layerGrid->SetCellEditor(r, 0, new wxGridCellChoiceEditor(names, false));
    layerGrid->SetCellValue(r, 0, layer->material ? wxString::FromUTF8(layer->material->name) : wxString());
    layerGrid->SetCellValue(r, 1, number(layer->thickness));
    computed(layerGrid, r, 2, number(vlLayerWeight(layer)));
    // A layer without a material shows 0 here and 0:00 in the last column, because both functions
    // are given the material itself.
    computed(layerGrid, r, 3, number(layer->material ? vlMaterialResistance(layer->material, layer->thickness, 0) : 0));
    computed(layerGrid, r, 4, number(vlLayerDamping(layer)));
    computed(layerGrid, r, 5, hours(layer->material ? vlMaterialTimeLag(layer->material, layer->thickness) : 0));
  }
  // A new layer begins with the choice of a material, so this cell gets the same editor as the
  // rows above.
  layerGrid->SetCellEditor(n + 1, 0, new wxGridCellChoiceEditor(names, false));
  newRecordRow(layerGrid, n + 1);
  // The profile is drawn from the same composite, so it is repainted whenever the layers are
  // refilled.
  detail->Refresh();
}

void kvCompositePage::ReloadMaterials() {
  if (!vlVelor) return;
  materialGrid->ClearSelection();
  const int n = count(vlVelor->materials);
  prepareRows(materialGrid, n);
  LayoutMaterialGrid();
  const wxString titles[14] = {T(992) + wxString::Format(" [%d]", n),
                               T(548) + "\n" + T(578),
                               T(536) + "\n" + T(599),
                               "C\n" + T(576),
                               T(538) + "\n" + T(586),
                               "E\n" + T(593),
                               T(684),
                               T(811),
                               T(775),
                               T(122),
                               T(516),
                               T(522),
                               T(542),
                               "*"};
  header(materialGrid, titles);
  int r = 1;
  for (ListNode *node = vlVelor->materials->first; node; node = node->next, ++r) {
    const Material *m = static_cast<const Material *>(node->item);
    materialGrid->SetCellValue(r, 0, wxString::FromUTF8(m->name));
    // The order must match the titles and the action's numbering: Decide passes column - 1 as x,
    // so density is 0 and elasticModulus is 4.
    const double plain[5] = {m->density, m->conductivity, m->specificHeat, m->humidityResistance, m->elasticModulus};
    for (int c = 0; c < 5; ++c) materialGrid->SetCellValue(r, 1 + c, number(plain[c]));
    pictureCell(materialGrid, r, 6, m->hatch, kvHatchPicture, kvHatchPictureCount);
    pictureCell(materialGrid, r, 7, m->texture, kvTexturePicture, kvTexturePictureCount);
    materialGrid->SetCellValue(r, 8, number(m->scale));
    unsigned char red = 0, green = 0, blue = 0;
    // The colour number is stored as a floating-point value, and converting one that is not finite
    // or does not fit an int is undefined in C++; such values use entry 0.
    vlPaletteColour(std::isfinite(m->colour) && std::fabs(m->colour) < 1e9 ? int(m->colour) : 0, &red, &green, &blue);
    // The colour is shown as the cell's background only; the cell has no text.
    materialGrid->SetCellBackgroundColour(r, 9, wxColour(red, green, blue, 255));
    const double shading[3] = {m->alpha, m->delta, m->xi};
    for (int c = 0; c < 3; ++c) materialGrid->SetCellValue(r, 10 + c, number(shading[c]));
    computed(materialGrid, r, 13, wxString::Format("%d", count(m->users)));
  }
  newRecordRow(materialGrid, n + 1);
}

void kvCompositePage::LayoutCompositeGrid() {
  const int w = kvGridRoom(compositeGrid);
  for (int c = 1; c <= 7; ++c) compositeGrid->SetColSize(c, 70);
  compositeGrid->SetColSize(8, 40);
  // The other columns take 7 * 70 + 40 = 530 pixels and the name gets the rest less one: a room of
  // 800 gives 269. At 590 or less it stays at 60 and the grid scrolls sideways.
  compositeGrid->SetColSize(0, w > 590 ? w - 531 : 60);
  compositeGrid->SetRowSize(0, 35);
  kvFitHeaders(compositeGrid);
}

void kvCompositePage::LayoutLayerGrid() {
  const int w = kvGridRoom(layerGrid);
  for (int c = 1; c <= 5; ++c) layerGrid->SetColSize(c, 70);
  // The five other columns take 350 pixels, so a room of 700 leaves 349 for the material's name,
  // and 60 is the least it gets.
  layerGrid->SetColSize(0, w > 410 ? w - 351 : 60);
  layerGrid->SetRowSize(0, 35);
  kvFitHeaders(layerGrid);
}

void kvCompositePage::LayoutMaterialGrid() {
  const int w = kvGridRoom(materialGrid);
  for (int c = 1; c <= 9; ++c) materialGrid->SetColSize(c, 70);
  for (int c = 10; c <= 13; ++c) materialGrid->SetColSize(c, 40);
  materialGrid->SetColSize(0, w > 730 ? w - 671 : 60);
  materialGrid->SetRowSize(0, 35);
  kvFitHeaders(materialGrid);
}

void kvCompositePage::OnSize(wxSizeEvent &) {
  // The sizer has to place the grids first, because the column widths are computed from the room
  // they then have. A hidden page stops after this; Show lays the columns out again through
  // Reload.
  Layout();
  if (!IsShown()) return;
  LayoutCompositeGrid();
  LayoutLayerGrid();
  LayoutMaterialGrid();
  detail->Refresh();
}

void kvCompositePage::OnSelectCell(wxGridEvent &event) {
  if (event.GetEventObject() == compositeGrid && vlVelor) {
    // While a cell of another grid is being edited the selection is refused, since refilling the
    // layers would remove the rows under an open editor.
    if (layerGrid->IsCellEditControlEnabled() || materialGrid->IsCellEditControlEnabled()) {
      event.Veto();
    } else if (event.GetRow() >= 1 && event.GetRow() <= count(vlVelor->composites)) {
      // Grid row 1 is list index 0. The header and the new-record row leave the current composite
      // as it is.
      vlSetCurrentComposite(nth<Composite>(vlVelor->composites, event.GetRow() - 1), 3);
      ReloadLayers();
    }
  }
  event.Skip();
}

// Turns a cell change into the number of the action to fire. A result of -1 refuses silently, and
// any other negative one refuses with the status text of the opposite number. The select settings
// must already hold the new text and, for materials, its value. On acceptance y is the record's
// index, or 0 for a new one, and x is used for a material's property column only.
int kvCompositePage::Decide(wxGrid *grid, int row, int col, const wxString &text, int *x, int *y) {
  const int i = row - 1;
  *x = 0;
  *y = i;
  const bool empty = text.empty();
  if (grid == compositeGrid) {
    const int n = count(vlVelor->composites);
    // The other columns are read-only, so a change in these rows is taken as one of the name: a
    // new text renames, an empty one asks for the other action.
    if (row >= 1 && row <= n) {
      if (!empty) return nameTaken<Composite>(vlVelor->composites, vlDefaultSelectQuery) ? -970 : 119;
      const Composite *c = nth<Composite>(vlVelor->composites, i);
      return c && count(c->users) > 0 ? -976 : 120;
    }
    if (row == n + 1 && col == 0 && !empty) {
      *y = 0;
      return nameTaken<Composite>(vlVelor->composites, vlDefaultSelectQuery) ? -967 : 118;
    }
    return -1;
  }
  if (grid == layerGrid) {
    const int n = vlVelor->currentComposite ? count(vlVelor->currentComposite->layers) : 0;
    if (col == 0 && row == n + 1) {
      *y = 0;
      return empty ? -1 : 122;
    }
    if (row < 1 || row > n) return -1;
    if (col == 0) return 123;
    if (col != 1) return -1;
    // An emptied thickness has an action of its own, except in the first row, where it is refused.
    if (empty) return row == 1 ? -991 : 125;
    // The thickness must be a finite number: text that is none is refused here,
    // so the cell goes back to the thickness it had.
    char *end = nullptr;
    // strtod also reads words such as "inf" and "nan" as numbers, so finding a number is not
    // enough and the value is tested as well.
    const double value = std::strtod(vlDefaultSelectQuery, &end);
    return end == vlDefaultSelectQuery || !std::isfinite(value) ? -textNotANumber : 124;
  }
  const int n = count(vlVelor->materials);
  // Columns 1 to 12 are the numeric properties, pictures and colour included; 13 is the computed
  // count of users.
  if (row >= 1 && row <= n && col >= 1 && col <= 12) {
    *x = col - 1;
    // Zero is accepted; negative, infinite and NaN values are refused, NaN because it fails the
    // first comparison.
    return vlDefaultSelectValue >= 0 && std::isfinite(vlDefaultSelectValue) ? 128 : -1001;
  }
  if (row >= 1 && row <= n && col == 0) {
    if (!empty) return nameTaken<Material>(vlVelor->materials, vlDefaultSelectQuery) ? -998 : 127;
    // The first material is the air of the resistance tables; a material some
    // layer is made of would leave that layer without one.
    const Material *m = nth<Material>(vlVelor->materials, i);
    return i == 0 || (m && count(m->users) > 0) ? -1004 : 129;
  }
  // A new material needs a name that no other has; emptying this cell falls through to the silent
  // refusal.
  if (row == n + 1 && col == 0 && !empty)
    return nameTaken<Material>(vlVelor->materials, vlDefaultSelectQuery) ? -995 : 126;
  return -1;
}

// Starts an action the way a pointer release does, with the action number set beforehand. Here x
// and y are the indices from Decide, not pixels. The caller has to save and restore currentAction
// around it.
void kvCompositePage::Fire(int action, int x, int y) {
  vlVelor->currentAction = action;
  vlPointerEvent(x, y, vlPhaseRelease);
}

void kvCompositePage::OnCellChange(wxGridEvent &event) {
  event.Skip();
  wxGrid *grid = wxDynamicCast(event.GetEventObject(), wxGrid);
  if (!vlVelor || (grid != compositeGrid && grid != layerGrid && grid != materialGrid)) return;
  // Fire overwrites the current action, so it is saved here and put back at the end. The returns
  // in between come before Fire and need no restoring.
  const int32_t action = vlVelor->currentAction;
  // An editor open in another grid makes the change be refused, because a rebuild may follow the
  // action and would remove that grid's rows during the edit.
  for (wxGrid *other : {compositeGrid, layerGrid, materialGrid})
    if (other != grid && other->IsCellEditControlEnabled()) {
      event.Veto();
      return;
    }
  const int row = event.GetRow(), col = event.GetCol();
  wxString text = grid->GetCellValue(row, col);
  text.Trim(true).Trim(false);
  // The limit is counted in UTF-8 bytes, not characters: an accented letter such as é takes two.
  // One byte of the field is left for the terminating zero, so a field of 64 bytes would hold 63.
  const wxScopedCharBuffer utf8 = text.utf8_str();
  // A text longer than the setting's field is refused whole, never cut.
  if (utf8.length() >= sizeof vlDefaultSelectQuery) {
    kvShowStatus(textNameTooLong, "");
    event.Veto();
    return;
  }
  // The extra byte copies the terminating zero, which the C string functions in Decide rely on.
  std::memcpy(vlDefaultSelectQuery, utf8.data(), utf8.length() + 1);
  // Only material properties use this value; a layer's thickness is parsed in Decide, where text
  // without a number has its own refusal.
  if (grid == materialGrid) vlDefaultSelectValue = std::strtod(vlDefaultSelectQuery, nullptr);
  int x = 0, y = 0;
  const int decision = Decide(grid, row, col, text, &x, &y);
  if (decision < 0) {
    if (decision != -1) kvShowStatus(-decision, "");
    // The veto makes the grid put back the text the cell had before.
    event.Veto();
  } else {
    // While this is set, a Reload called from within the action only leaves a note; rebuilding at
    // once would delete the row whose event is still being handled.
    changing = true;
    Fire(decision, x, y);
    changing = false;
    // CallAfter runs once this event has been handled. The flag is tested again there because
    // another Reload, such as one from Show, may have done the work by then.
    if (reloadPending) CallAfter([this] {
        if (reloadPending) Reload();
      });
  }
  vlVelor->currentAction = action;
}

wxWindow *kvNewCompositePage(wxWindow *parent, int id) { return new kvCompositePage(parent, id); }
