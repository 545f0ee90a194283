// kvStyleRenderer: the value cell of the opening topic's Style row. Shows the
// picture of the style whose label ("0", "1", "2") the cell holds: a
// rectangular, an elliptical and an arch-headed window, with the label.
#pragma once

#include <wx/grid.h>

class kvStyleRenderer : public wxGridCellStringRenderer {
 public:
  void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
            bool isSelected) override;
  wxSize GetBestSize(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, int row, int col) override;
  wxGridCellRenderer *Clone() const override { return new kvStyleRenderer; }
};
