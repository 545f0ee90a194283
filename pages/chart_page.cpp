/*
 * Paints charts on screen and into images along one path. OnPaint and kvChartImage each prepare a
 * white context with the chart font, then kvDrawChartInto lends it to the desk while the draw
 * callback runs. A callback that uses kvDrawChartOnDesk gets that context back from the desk,
 * wrapped in a painter and with its size. Without a desk the background stays blank.
 */
#include "pages/chart_page.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include "app/application.h"
#include "app/desk.h"
#include "model/settings.h"
#include "pages/chart_dc.h"
#include "pages/charts/chart_fonts.h"

wxBEGIN_EVENT_TABLE(kvChartPage, wxPanel)
  EVT_PAINT(kvChartPage::OnPaint)
wxEND_EVENT_TABLE()

kvChartPage::kvChartPage(wxWindow *parent, int id, void (*draw)())
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel"),
      draw(draw) {
  SetBackgroundColour(*wxWHITE);
  // The chart is never mirrored, even when the interface runs right to left.
  if (vlDefaultLanguage == 1) SetLayoutDirection(wxLayout_LeftToRight);
}

bool kvChartPage::InsidePlot(const wxMouseEvent &event) const {
  const wxSize size = GetClientSize();
  const int x = event.GetX(), y = event.GetY();
  // On a page 400 pixels wide x may run from 30 to 370; a page under 60 pixels in either direction
  // has no inside at all.
  if (x < 30 || x > size.x - 30 || y < 30 || y > size.y - 30) {
    // This switch acts on the whole application, and a true result does not turn the tips on
    // again.
    wxToolTip::Enable(false);
    return false;
  }
  return true;
}

int kvChartPrecision() { return vlDefaultPrecision < 0 ? 0 : vlDefaultPrecision > 20 ? 20 : vlDefaultPrecision; }

wxFont kvChartFont() {
  return wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, kvChartFontFamily);
}

void kvDrawChartInto(wxDC &dc, void (*draw)()) {
  kvDesk *desk = kvGetDesk();
  if (!desk || !draw) return;
  // The earlier context is put back afterwards, so a chart drawn while another is being painted
  // does not take away its context.
  wxDC *previous = desk->GetDrawingDC();
  desk->SetDrawingDC(&dc);
  draw();
  desk->SetDrawingDC(previous);
}

void kvDrawChartOnDesk(void (*chart)(kvChartPainter &painter, int width, int height)) {
  kvDesk *desk = kvGetDesk();
  wxDC *dc = desk ? desk->GetDrawingDC() : nullptr;
  if (!dc || !chart) return;
  const wxSize size = dc->GetSize();
  const wxPen pen = dc->GetPen();
  const wxBrush brush = dc->GetBrush();
  const wxColour text = dc->GetTextForeground();
  kvDcChartPainter painter(*dc);
  chart(painter, size.x, size.y);
  dc->DestroyClippingRegion();
  dc->SetPen(pen);
  dc->SetBrush(brush);
  dc->SetTextForeground(text);
}

void kvChartPage::OnPaint(wxPaintEvent &) {
  // A paint handler has to create a wxPaintDC even if nothing gets drawn, or Windows keeps asking
  // for the repaint.
  wxPaintDC dc(this);
  dc.Clear();
  dc.SetFont(kvChartFont());
  kvDrawChartInto(dc, draw);
}

wxImage kvChartImage(int width, int height, void (*draw)()) {
  if (width <= 0 || height <= 0) return wxImage();
  wxBitmap bitmap(width, height, 24);
  {
    // The inner scope ends the memory context, and so its hold on the bitmap, before the bitmap is
    // converted.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(kvChartFont());
    kvDrawChartInto(dc, draw);
    dc.SelectObject(wxNullBitmap);
  }
  return bitmap.ConvertToImage();
}
