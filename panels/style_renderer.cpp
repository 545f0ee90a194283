// kvStyleRenderer. See panels/style_renderer.h.
#include "panels/style_renderer.h"

#include <wx/dc.h>

// Paints the background, then a picture chosen by the number in the cell's text, then that text
// beside it. Text that is no number, or a number outside 0 to 2, gets no picture.
void kvStyleRenderer::Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
                           bool isSelected) {
  // Calls past the string renderer to the base class, which fills the background only; otherwise
  // the label would be drawn twice.
  wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
  const wxString label = grid.GetCellValue(row, col);
  long style = -1;
  if (!label.ToLong(&style)) style = -1;
  // The picture: a 64 x 64 square at the cell's start, the window drawn in it.
  const int side = std::min(64, rect.height);
  const wxRect box(rect.x + 2, rect.y + (rect.height - side) / 2, side - 4, side - 4);
  dc.SetPen(wxPen(*wxBLACK, 2));
  dc.SetBrush(wxBrush(wxColour(200, 225, 245)));
  const wxRect pane = box.Deflate(8, 4);
  switch (style) {
    case 0:
      dc.DrawRectangle(pane);
      break;
    case 1:
      dc.DrawEllipse(pane);
      break;
    case 2: {
      // At side 64 the pane is 44 x 52, so r is 22: a 44 x 30 rectangle under a half circle.
      const int r = pane.width / 2;
      dc.DrawRectangle(pane.x, pane.y + r, pane.width, pane.height - r);
      dc.DrawEllipticArc(pane.x, pane.y, pane.width, 2 * r, 0, 180);
      dc.DrawLine(pane.x, pane.y + r, pane.x + pane.width, pane.y + r);
      break;
    }
    default:
      break;
  }
  dc.SetTextForeground(attr.GetTextColour());
  dc.SetFont(attr.GetFont());
  dc.DrawText(label, rect.x + side + 4, rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

wxSize kvStyleRenderer::GetBestSize(wxGrid &, wxGridCellAttr &, wxDC &, int, int) { return wxSize(96, 64); }
