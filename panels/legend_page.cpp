// kvLegendPage: the legend sub-page of the property panel, a title field and
// a grid of 250 rows pairing a palette index (shown in its colour) with a
// label, that edits the legend prototype. Any cell change writes the whole
// grid back as the prototype's entries (panels/topics/legend_rows.*).
#include <wx/grid.h>
#include <wx/stattext.h>

#include <cwchar>

#include "app/application.h"
#include "app/bridge.h"
#include "model/document.h"
#include "model/legend.h"
#include "model/palette.h"
#include "panels/prompt.h"
#include "panels/sub_pages.h"
#include "panels/topics/legend_rows.h"

namespace {

const int rowCount = 250;

class kvLegendPage : public wxPanel {
 public:
  kvLegendPage(wxWindow *parent, wxWindowID id)
      : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
    tagLabel = new wxStaticText(this, wxID_ANY, kvApplication::GetText(804));
    titleField = new kvPrompt(this, 74);
    recordLabel = new wxStaticText(this, wxID_ANY, kvApplication::GetText(761));
    grid = new wxGrid(this, 73, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid");
    grid->CreateGrid(rowCount, 2);
    grid->SetColSize(0, 25);
    grid->SetColSize(1, 130);
    grid->SetRowLabelSize(0);
    grid->SetColLabelSize(0);
    grid->SetDefaultRowSize(25, true);
    titleField->Bind(wxEVT_TEXT_ENTER, &kvLegendPage::OnTextEnter, this);
    grid->Bind(wxEVT_GRID_CELL_CHANGED, &kvLegendPage::OnCellChange, this);
    Bind(wxEVT_SIZE, &kvLegendPage::OnSize, this);
    Bind(wxEVT_SHOW, [this](wxShowEvent &event) {
      event.Skip();
      if (event.IsShown()) Reload();
    });
  }

  void Reload() {
    Legend *legend = prototype();
    grid->ClearGrid();
    for (int r = 0; r < rowCount; r++) grid->SetCellBackgroundColour(r, 0, *wxWHITE);
    grid->ForceRefresh();
    if (!legend) return;
    titleField->SetCommittedValue(legend->title);
    int r = 0;
    for (const kvLegendRow &row : kvLegendRowsOf(legend, rowCount)) {
      // The colour of the stored index; white outside the palette.
      const long index = std::wcstol(row.index.c_str(), nullptr, 10);
      wxColour colour = *wxWHITE;
      if (index >= 0 && index < vlPaletteSize) {
        unsigned char red = 255, green = 255, blue = 255;
        vlPaletteColour((int)index, &red, &green, &blue);
        colour = wxColour(red, green, blue);
      }
      grid->SetCellValue(r, 0, row.index);
      grid->SetCellBackgroundColour(r, 0, colour);
      grid->SetCellValue(r, 1, row.label);
      r++;
    }
  }

 private:
  static Legend *prototype() { return vlVelor ? vlVelor->prototypes.legend : nullptr; }

  void OnTextEnter(wxCommandEvent &event) {
    event.Skip();
    if (Legend *legend = prototype())
      kvWideToUtf8(legend->title, sizeof legend->title, titleField->GetValue().ToStdWstring().c_str());
  }

  void OnCellChange(wxGridEvent &event) {
    event.Skip();
    std::vector<kvLegendRow> rows((size_t)rowCount);
    for (int r = 0; r < rowCount; r++)
      rows[(size_t)r] = {grid->GetCellValue(r, 0).ToStdWstring(), grid->GetCellValue(r, 1).ToStdWstring()};
    if (!kvWriteLegendRows(prototype(), rows)) kvShowStatus(1106, "");
    // The grid is refilled once the change event has left it.
    CallAfter([this] { Reload(); });
  }

  void OnSize(wxSizeEvent &) {
    const wxSize size = GetClientSize();
    tagLabel->SetSize(0, 70, 60, 20);
    titleField->SetSize(70, 70, 90, 20);
    recordLabel->SetSize(0, 95, 90, 20);
    grid->SetSize(0, 120, size.x, size.y);
  }

  wxStaticText *tagLabel;
  kvPrompt *titleField;
  wxStaticText *recordLabel;
  wxGrid *grid;
};

}  // namespace

wxPanel *kvNewLegendPage(wxWindow *parent, wxWindowID id) { return new kvLegendPage(parent, id); }
