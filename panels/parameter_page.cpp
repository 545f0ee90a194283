// kvParameterPage: the grid as a thin view of panels/topics. See
// panels/parameter_page.h.
#include "panels/parameter_page.h"
#include "panels/sub_pages.h"
#include "panels/number_cell_editor.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/application.h"
#include "app/bridge.h"
#include "app/file_dialog.h"
#include "app/gtk_calls.h"
#include "model/document.h"
#include "model/palette.h"
#include "model/settings.h"
#include "pages/chart_dc.h"
#include "pages/charts/chart_text.h"
#include "pages/icon_chooser.h"

static const wxColour kGrey(192, 192, 192);
static const wxColour kTitle(173, 170, 173);

kvParameterPage::kvParameterPage(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid");
  grid->SetDefaultCellBackgroundColour(kGrey);
  grid->CreateGrid(1, 2, wxGrid::wxGridSelectCells);
  grid->SetGridLineColour(*wxBLACK);
  grid->SetColSize(0, 100);
  grid->SetCellSize(0, 0, 1, 2);
  grid->SetCellBackgroundColour(0, 0, kTitle);
  grid->SetRowLabelSize(0);
  grid->SetColLabelSize(0);
  grid->SetDefaultRowSize(20, true);
  // The scroll bar takes a strip of its own beside the cells, so that a topic
  // longer than the pane shows that it has more rows (GTK's overlay scroll
  // bar would show only under a moving pointer).
  kvKeepScrollBarsInSight(grid->GetHandle());
  // The bar comes and goes with the rows, narrowing or widening the cells'
  // area: the columns are fitted again to the width they then have.
  grid->GetGridWindow()->Bind(wxEVT_SIZE, [this](wxSizeEvent &event) {
    event.Skip();
    CallAfter([this] {
      const int columns = grid->GetColSize(0) + grid->GetColSize(1);
      if (grid->IsShown() && grid->GetGridWindow()->GetClientSize().x != columns) FitColumns();
    });
  });
  grid->Hide();
  // The picker pages are made when their tool first shows them (SubPage).
  grid->Bind(wxEVT_GRID_CELL_CHANGED, &kvParameterPage::OnParameterChanged, this);
  grid->Bind(wxEVT_GRID_SELECT_CELL, &kvParameterPage::OnParameterSelected, this);
  grid->GetGridWindow()->Bind(wxEVT_MOTION, &kvParameterPage::OnGridMotion, this);
  Bind(wxEVT_SIZE, &kvParameterPage::OnSize, this);
}

void kvParameterPage::UpdateParameters() {
  if (changing) {
    if (!rebuildPending) {
      rebuildPending = true;
      CallAfter([this] {
        rebuildPending = false;
        UpdateParameters();
      });
    }
    return;
  }
  Rebuild();
}

void kvParameterPage::FillRow(int r, const kvTopicRow &row) {
  grid->SetCellValue(r, 0, row.label);
  grid->SetCellBackgroundColour(r, 0, *wxWHITE);
  if (row.swatch >= 0 && row.swatch < vlPaletteSize) {
    unsigned char red = 255, green = 255, blue = 255;
    vlPaletteColour(row.swatch, &red, &green, &blue);
    grid->SetCellBackgroundColour(r, 0, wxColour(red, green, blue));
  }
  if (row.reserved) grid->SetCellTextColour(r, 0, *wxBLUE);
  grid->SetCellValue(r, 1, row.value);
  switch (row.kind) {
    case kvCellKind::AttributeTitle:
      grid->SetCellSize(r, 0, 1, 2);
      grid->SetCellBackgroundColour(r, 0, kTitle);
      return;
    case kvCellKind::Blank:
      grid->SetCellBackgroundColour(r, 0, kGrey);
      grid->SetReadOnly(r, 1);
      return;
    default:
      break;
  }
  grid->SetCellBackgroundColour(r, 1, *wxWHITE);
  switch (row.kind) {
    case kvCellKind::Label:
    case kvCellKind::AttributeFixed:
      grid->SetCellTextColour(r, 1, kGrey);
      grid->SetReadOnly(r, 1);
      break;
    case kvCellKind::LabelFlagged:
      grid->SetCellTextColour(r, 1, row.alarm ? *wxRED : kGrey);
      grid->SetReadOnly(r, 1);
      break;
    case kvCellKind::AttributeFile:
      grid->SetReadOnly(r, 1);
      break;
    case kvCellKind::Number:
      grid->SetCellEditor(r, 1, new kvNumberCellEditor(row.precision));
      break;
    case kvCellKind::Choice: {
      wxArrayString entries;
      if (row.choices)
        for (const std::wstring &entry : *row.choices) entries.Add(entry);
      grid->SetCellEditor(r, 1, new wxGridCellChoiceEditor(entries, false));
      break;
    }
    case kvCellKind::IconChoice:
      // The list of pictures opens below the cell; the cell shows the picture
      // of its label.
      grid->SetCellEditor(r, 1, kvNewIconChooser(row.pictures, row.choices ? (int)row.choices->size() : 0));
      grid->SetCellRenderer(r, 1, new kvIconChooserRenderer);
      grid->SetRowMinimalHeight(r, row.height);
      grid->SetRowSize(r, row.height);
      break;
    default:
      break;
  }
}

void kvParameterPage::Rebuild() {
  if (currentPage) currentPage->Hide();
  grid->BeginBatch();
  topic = kvBuildTopic();
  if (topic.number < 0) {
    // A picker tool: its sub-page takes the grid's place.
    grid->EndBatch();
    grid->Hide();
    wxPanel *page = nullptr;
    switch (vlVelor ? vlVelor->currentAction : 0) {
      case 27: page = SubPage(5); break;
      case 36: page = SubPage(0); break;
      case 42: page = SubPage(1); break;
      case 43: page = SubPage(2); break;
      case 44: page = SubPage(3); break;
      default: break;
    }
    if (page) {
      currentPage = page;
      PlaceChildren();
      page->Show();
    }
    return;
  }
  if (grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
  if (grid->GetNumberRows() > 1) grid->DeleteRows(1, grid->GetNumberRows() - 1);
  grid->SetCellValue(0, 0, topic.title);
  grid->AppendRows((int)topic.rows.size());
  for (size_t i = 0; i < topic.rows.size(); i++) FillRow((int)i + 1, topic.rows[i]);
  if (topic.labelWidth == 100)
    for (int r = 0; r < grid->GetNumberRows(); r++) grid->SetReadOnly(r, 0);
  FitColumns();
  grid->Show();
  grid->EndBatch();
  Layout();
}

int kvParameterPage::LabelColumnWidth() const {
  // The legend's narrow swatch column stays as the topic sets it; elsewhere
  // the label column is widened to the longest label in the grid's font.
  if (topic.labelWidth != 100) return topic.labelWidth;
  wxClientDC dc(grid->GetGridWindow());
  dc.SetFont(grid->GetDefaultCellFont());
  const int inset = 8;  // the cell's text inset on both sides and the grid line
  int width = topic.labelWidth;
  for (const kvTopicRow &row : topic.rows)
    if (row.kind != kvCellKind::AttributeTitle) width = std::max(width, dc.GetTextExtent(row.label).x + inset);
  return width;
}

int kvParameterPage::ValueColumnWidth() const {
  wxClientDC dc(grid->GetGridWindow());
  dc.SetFont(grid->GetDefaultCellFont());
  const int inset = 8;  // the cell's text inset on both sides and the grid line
  int width = 10;
  for (size_t i = 0; i < topic.rows.size() && int(i) + 1 < grid->GetNumberRows(); i++) {
    const kvTopicRow &row = topic.rows[i];
    if (row.kind == kvCellKind::AttributeTitle || row.kind == kvCellKind::Blank ||
        row.kind == kvCellKind::AttributeFile)
      continue;  // no value, or a path that may be of any length
    const int r = int(i) + 1;
    wxGridCellAttr *attr = grid->GetOrCreateCellAttr(r, 1);
    wxGridCellRenderer *renderer = grid->GetCellRenderer(r, 1);
    const int best = renderer->GetBestSize(*grid, *attr, dc, r, 1).x;
    renderer->DecRef();
    attr->DecRef();
    width = std::max(width, row.kind == kvCellKind::IconChoice ? best + 2 : best + inset);
    if (row.kind == kvCellKind::Choice && row.choices)
      for (const std::wstring &entry : *row.choices) width = std::max(width, dc.GetTextExtent(entry).x + inset);
  }
  return width;
}

namespace {

// A cell's text wrapped at blanks to the cell's width (a word too long for
// it stays whole): what kvWrappedCellRenderer draws and what sets the row's
// height.
wxArrayString wrappedLines(wxDC &dc, const wxString &text, int width) {
  kvDcChartPainter painter(dc);
  wxArrayString lines;
  for (const std::wstring &line : kvWrapChartText(painter, text.ToStdWstring(), width - 4)) lines.Add(line);
  return lines;
}

// Draws a cell's text on as many lines as the cell's width needs.
class kvWrappedCellRenderer : public wxGridCellStringRenderer {
 public:
  void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
            bool isSelected) override {
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);  // the background
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    int hAlign = wxALIGN_LEFT, vAlign = wxALIGN_CENTRE;
    attr.GetAlignment(&hAlign, &vAlign);
    wxRect inside = rect;
    inside.Deflate(2, 1);
    grid.DrawTextRectangle(dc, wrappedLines(dc, grid.GetCellValue(row, col), rect.width), inside, hAlign, vAlign);
  }
  wxGridCellRenderer *Clone() const override { return new kvWrappedCellRenderer; }
};

}  // namespace

void kvParameterPage::FitColumns() {
  const int width = grid->GetGridWindow()->GetClientSize().x > 0 ? grid->GetGridWindow()->GetClientSize().x
                                                                  : grid->GetClientSize().x;
  int labelWidth = LabelColumnWidth();
  wxClientDC dc(grid->GetGridWindow());
  dc.SetFont(grid->GetDefaultCellFont());
  const int inset = 8;  // the cell's text inset on both sides and the grid line
  if (topic.labelWidth == 100) {
    // Labels and values whole on one line where the width allows; otherwise
    // the values keep their width first, and the labels wrap, never
    // narrower than their longest word; a value that still does not fit
    // wraps too.
    int longestWord = 0;
    for (const kvTopicRow &row : topic.rows)
      if (row.kind != kvCellKind::AttributeTitle)
        for (const wxString &word : wxSplit(row.label, ' ', 0))
          longestWord = std::max(longestWord, dc.GetTextExtent(word).x + inset);
    const int values = ValueColumnWidth();
    if (labelWidth + values > width) labelWidth = std::max({width - values, longestWord, width * 2 / 5});
    labelWidth = std::min(labelWidth, std::max(width - 40, 40));
  }
  grid->SetColSize(0, labelWidth);
  grid->SetColSize(1, std::max(width - labelWidth, 10));
  const int columns[2] = {grid->GetColSize(0), grid->GetColSize(1)};
  const int lineHeight = dc.GetTextExtent("Ay").y;
  for (size_t i = 0; i < topic.rows.size() && int(i) + 1 < grid->GetNumberRows(); i++) {
    const kvTopicRow &row = topic.rows[i];
    if (row.kind == kvCellKind::AttributeTitle || topic.labelWidth != 100) continue;
    const int r = int(i) + 1;
    size_t lines = 1;
    for (int c = 0; c < 2; c++) {
      // A picture cell keeps its renderer; a text that fits keeps the plain one.
      if (c == 1 && (row.kind == kvCellKind::IconChoice || row.kind == kvCellKind::Blank)) continue;
      const wxString text = grid->GetCellValue(r, c);
      const bool wraps = dc.GetTextExtent(text).x + inset > columns[c];
      grid->SetCellRenderer(r, c, wraps ? static_cast<wxGridCellRenderer *>(new kvWrappedCellRenderer)
                                        : new wxGridCellStringRenderer);
      if (wraps) lines = std::max(lines, wrappedLines(dc, text, columns[c]).size());
    }
    const int base = row.height > 0 ? row.height : 20;
    grid->SetRowSize(r, std::max(base, int(lines) * lineHeight + 4));
  }
  FitSpanningRows();
}

void kvParameterPage::FitSpanningRows() {
  const int rows = grid->GetNumberRows();
  cutTexts.assign(size_t(std::max(rows, 0)), wxString());
  if (rows < 1) return;
  // The spanning cell shows what of both columns lies within the grid (the
  // whole of both before the grid is first laid out).
  const int columns = grid->GetColSize(0) + grid->GetColSize(1), inside = grid->GetGridWindow()->GetClientSize().x;
  const int width = inside > 0 ? std::min(columns, inside) : columns;
  const int inset = 8;  // the cell's text inset on both sides and the grid line
  const int room = std::max(width - inset, 10);
  wxClientDC dc(grid->GetGridWindow());
  dc.SetFont(grid->GetDefaultCellFont());
  kvDcChartPainter painter(dc);
  auto fit = [&](int r, const std::wstring &text) {
    wxString shown;
    for (const std::wstring &line : kvWrapChartText(painter, text, room)) {
      if (!shown.empty()) shown += "\n";
      if (dc.GetTextExtent(line).x <= room) {
        shown += line;
      } else {
        shown += wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, room);
        cutTexts[size_t(r)] = text;
      }
    }
    grid->SetCellValue(r, 0, shown);
    grid->SetRowSize(r, std::max(20, dc.GetMultiLineTextExtent(shown).y + 4));
  };
  fit(0, topic.title);
  for (size_t i = 0; i < topic.rows.size() && int(i) + 1 < rows; i++)
    if (topic.rows[i].kind == kvCellKind::AttributeTitle) fit(int(i) + 1, topic.rows[i].label);
}

void kvParameterPage::OnGridMotion(wxMouseEvent &event) {
  event.Skip();
  int x = 0, y = 0;
  grid->CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
  const int r = grid->YToRow(y);
  wxWindow *window = grid->GetGridWindow();
  if (r >= 0 && size_t(r) < cutTexts.size() && !cutTexts[size_t(r)].empty()) {
    if (window->GetToolTipText() != cutTexts[size_t(r)]) window->SetToolTip(cutTexts[size_t(r)]);
  } else if (window->GetToolTip()) {
    window->UnsetToolTip();
  }
}

void kvParameterPage::OnParameterChanged(wxGridEvent &event) {
  const int r = event.GetRow(), c = event.GetCol();
  const wxString value = grid->GetCellValue(r, c);
  bool rebuild = true;
  changing = true;
  kvApplyTopicEdit(topic, r, value.ToStdWstring(), &rebuild);
  changing = false;
  // The grid is rebuilt once the change event has left the grid.
  if (rebuild) {
    rebuildPending = true;
    CallAfter([this] {
      rebuildPending = false;
      UpdateParameters();
    });
  }
}

void kvParameterPage::OnParameterSelected(wxGridEvent &event) {
  event.Skip();  // the cursor moves on whatever happens here
  const int r = event.GetRow(), c = event.GetCol();
  if (topic.firstAttributeRow < 0 || r < topic.firstAttributeRow || (size_t)r > topic.rows.size()) return;
  const kvTopicRow &row = topic.rows[(size_t)r - 1];
  if (row.kind != kvCellKind::AttributeFile) return;
  if (c == 1) {
    // Deferred: a modal dialog inside the grid's selection handler would
    // leave the grid in the middle of moving its cursor.
    CallAfter([this, r] {
      kvFileDialog dialog(this, kvApplication::GetText(16), "", "", kvApplication::GetText(1048), wxFD_OPEN,
                          wxDefaultPosition, wxDefaultSize, "filedlg");
      if (dialog.ShowModal() != wxID_OK) return;
      if (r >= grid->GetNumberRows()) return;
      grid->SetCellValue(r, 1, dialog.GetPath());
      kvApplyAttributeText(topic, r, kvStrip(dialog.GetPath().ToStdWstring()));
    });
  } else {
    const std::string path = kvStrip(grid->GetCellValue(r, 1).ToStdWstring()).empty()
                                 ? std::string()
                                 : std::string(grid->GetCellValue(r, 1).utf8_str());
    kvOpenInViewer(vlDefaultViewer, path, [](const std::vector<std::string> &args) {
      // An argument vector: no shell ever reads the path.
      wxString a0 = wxString::FromUTF8(args[0].c_str()), a1 = wxString::FromUTF8(args[1].c_str());
      const wchar_t *argv[3] = {a0.wc_str(), a1.wc_str(), nullptr};
      return wxExecute(argv, wxEXEC_ASYNC) > 0;
    });
  }
}

wxPanel *kvParameterPage::SubPage(int slot) {
  // The boolean, colour, fill, stipple, legend and variable tools' pages, in
  // slot order, with their window ids. Made hidden, at the pane's size.
  static const int ids[6] = {2800, 1700, 2500, 4200, 2700, 3500};
  wxPanel **pages[6] = {&booleanPage, &brushPage, &fillPage, &stipplePage, &legendPage, &variationPage};
  if (slot < 0 || slot >= 6) return nullptr;
  if (!*pages[slot]) {
    *pages[slot] = kvMakeSubPage(this, slot, ids[slot]);
    const wxSize size = GetClientSize();
    (*pages[slot])->SetSize(0, 0, size.x, size.y);
  }
  return *pages[slot];
}

void kvParameterPage::PlaceChildren() {
  const wxSize size = GetClientSize();
  for (wxWindow *w : {(wxWindow *)grid, (wxWindow *)booleanPage, (wxWindow *)brushPage, (wxWindow *)fillPage,
                      (wxWindow *)stipplePage, (wxWindow *)legendPage, (wxWindow *)variationPage})
    if (w) w->SetSize(0, 0, size.x, size.y);
  if (grid->IsShown()) FitColumns();
  else grid->SetColSize(1, std::max(size.x - grid->GetColSize(0), 10));
}

void kvParameterPage::OnSize(wxSizeEvent &event) {
  event.Skip();
  if (IsShown()) PlaceChildren();
}
