// The psychrometer page: the window-free chart painted at the page size.
#include "pages/psychrometer_page.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/region.h>
#include <wx/settings.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "engineering/solar.h"
#include "geometry/matrix.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/palette.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/chart_dc.h"
#include "pages/chart_page.h"
#include "pages/psychrometrics/psychro_chart.h"

namespace {

const int aiMonthColour[12] = {154, 214, 93, 44, 53, 204, 133, 14, 164, 175, 54, 5};

kvPsychroFrame lastFrame;
// True while the status bar shows this page's read-out.
bool readOutShown = false;

void clearReadOut() {
  kvDesk *desk = kvGetDesk();
  if (readOutShown && desk && desk->GetStatusBar()) desk->GetStatusBar()->SetStatusText(wxString(), 2);
  readOutShown = false;
}

std::wstring documentName() {
  if (!vlVelor) return std::wstring();
  std::wstring path = vlVelor->fileName;
  const size_t slash = path.find_last_of(L"/\\");
  if (slash != std::wstring::npos) path = path.substr(slash + 1);
  const size_t dot = path.find_last_of(L'.');
  if (dot != std::wstring::npos) path = path.substr(0, dot);
  return path;
}

// The drawing's size during the page's paint (a scrolled drawing taller than
// the page); otherwise the drawing is the context's size.
wxSize pageDrawing;
int pageHeight = 0;

void drawInto(wxDC &dc) {
  const wxSize size = pageDrawing.x > 0 ? pageDrawing : dc.GetSize();
  const wxPen pen = dc.GetPen();
  const wxBrush brush = dc.GetBrush();
  const wxColour text = dc.GetTextForeground();
  kvDcChartPainter painter(dc);
  kvDrawPsychrometerWith(painter, size.x, size.y, pageDrawing.x > 0 ? pageHeight : 0);
  dc.DestroyClippingRegion();
  dc.SetPen(pen);
  dc.SetBrush(brush);
  dc.SetTextForeground(text);
}

}  // namespace

const kvPsychroFrame &kvLastPsychroFrame() { return lastFrame; }

namespace {

kvPsychroChartInput chartInput(int width, int height, int pageHeight) {
  kvPsychroChartInput input;
  input.width = width;
  input.height = height;
  input.pageHeight = pageHeight;
  input.altitude = vlDefaultAltitude;
  input.meteo = vlDefaultMeteo;
  input.documentName = documentName();
  input.language = vlDefaultLanguage;
  for (int i = 0; i < 12; ++i)
    vlPaletteColour(aiMonthColour[i], &input.monthColour[i][0], &input.monthColour[i][1], &input.monthColour[i][2]);
  return input;
}

}  // namespace

kvPsychroFrame kvDrawPsychrometerWith(kvChartPainter &painter, int width, int height, int pageHeight) {
  lastFrame = kvDrawPsychroChart(painter, chartInput(width, height, pageHeight));
  return lastFrame;
}

kvPsychroDrawingSize kvPsychrometerDrawingSize(kvChartPainter &painter, int width, int pageHeight) {
  return kvPsychroChartSize(painter, chartInput(width, pageHeight, 0));
}

bool kvPsychrometerPage::Show(bool show) {
  if (!show) clearReadOut();
  return wxScrolled<wxPanel>::Show(show);
}

wxBEGIN_EVENT_TABLE(kvPsychrometerPage, wxScrolled<wxPanel>)
  EVT_PAINT(kvPsychrometerPage::OnPaint)
  EVT_MOUSE_EVENTS(kvPsychrometerPage::OnMouse)
  EVT_SIZE(kvPsychrometerPage::OnSize)
wxEND_EVENT_TABLE()

kvPsychrometerPage::kvPsychrometerPage(wxWindow *parent, int id)
    : wxScrolled<wxPanel>(parent, id, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE | wxVSCROLL | wxHSCROLL, "panel") {
  SetBackgroundColour(*wxWHITE);
  SetScrollRate(10, 10);
  ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_DEFAULT);
  // A drawing larger than the page shows scroll bars the user sees: GTK's
  // overlay scrolling would show them only under a moving pointer, leaving
  // no sign of the rows under the page or the plot beside it.
  kvKeepScrollBarsInSight(GetHandle());
  // The chart is never mirrored, even when the interface runs right to left.
  if (vlDefaultLanguage == 1) SetLayoutDirection(wxLayout_LeftToRight);
}

void kvDrawPsychrometricChart() {
  kvDesk *desk = kvGetDesk();
  if (desk && desk->GetDrawingDC()) drawInto(*desk->GetDrawingDC());
}

wxImage kvPsychrometerImage(int width, int height) {
  if (width <= 0 || height <= 0) return wxImage();
  // A page too small for the readable plot is drawn as the larger page it
  // is laid out as, so that the picture holds the whole plot.
  {
    wxBitmap probe(1, 1, 24);
    wxMemoryDC dc(probe);
    dc.SetFont(kvChartFont());
    kvDcChartPainter painter(dc);
    const kvPsychroDrawingSize drawing = kvPsychrometerDrawingSize(painter, width, height);
    width = drawing.width;
    height = drawing.pageHeight;
  }
  wxBitmap bitmap(width, height, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetFont(kvChartFont());
  kvDesk *desk = kvGetDesk();
  if (desk) desk->SetDrawingDC(&dc);
  kvDrawPsychrometricChart();
  if (!desk) drawInto(dc);
  if (desk) desk->SetDrawingDC(nullptr);
  dc.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

bool kvPsychrometerPage::FitDrawingSize(wxDC &dc) {
  const wxSize client = GetClientSize();
  dc.SetFont(kvChartFont());
  kvDcChartPainter painter(dc);
  const kvPsychroDrawingSize size = kvPsychrometerDrawingSize(painter, client.x, client.y);
  wxSize drawing(size.width, size.height);
  // A drawing that fits only once the scroll bar has narrowed the page
  // keeps the bar: without it the wider page would lay its rows out anew
  // and might need the bar again, showing and hiding it in turn.
  if (drawing.y <= client.y && GetVirtualSize().y > client.y) {
    const int wider = client.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    if (kvPsychrometerDrawingSize(painter, wider, client.y).height > client.y) drawing.y = client.y + 1;
  }
  if (GetVirtualSize() == drawing) return false;
  SetVirtualSize(drawing);
  return true;
}

void kvPsychrometerPage::OnPaint(wxPaintEvent &) {
  wxPaintDC dc(this);
  // The climate or the language may have changed the rows since the last
  // size: the scrolled height follows before the drawing.
  FitDrawingSize(dc);
  DoPrepareDC(dc);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetFont(kvChartFont());
  kvDesk *desk = kvGetDesk();
  if (!desk) return;
  pageDrawing = wxSize(std::max(GetClientSize().x, GetVirtualSize().x), std::max(GetClientSize().y, GetVirtualSize().y));
  pageHeight = GetClientSize().y;
  desk->SetDrawingDC(&dc);
  kvDrawPsychrometricChart();
  desk->SetDrawingDC(nullptr);
  pageDrawing = wxSize();
}

void kvPsychrometerPage::OnSize(wxSizeEvent &event) {
  wxClientDC dc(this);
  FitDrawingSize(dc);
  Refresh(true);
  event.Skip();
}

void kvPsychrometerPage::OnMouse(wxMouseEvent &event) {
  double t = 0, w = 0;
  // Off the plot of the last drawing, or when the pointer leaves the page,
  // there is no air state: the read-out leaves the status bar.
  // The pointer in the drawing's pixels (the page may be scrolled).
  const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
  if (event.Leaving() || !kvPsychroPixelToAir(lastFrame, at.x, at.y, &t, &w)) {
    wxToolTip::Enable(false);
    clearReadOut();
    return;
  }
  // The air state through the inverse of the mapping the last drawing of the
  // chart stored (the page's paint or an image export).
  if (vlVelor) {
    Vector p{static_cast<double>(at.x), static_cast<double>(at.y), 0, 1};
    kwTransformVector(&p, &vlVelor->viewTransforms[vlPsychrometricTransform][1]);
    if (std::isfinite(p.x) && std::isfinite(p.y)) t = p.x, w = p.y;
  }
  const double pressure = kvStationPressure(vlDefaultAltitude);
  const kvAirState air = kvReadAirStateOnChart(t, w, pressure);
  if (vlVelor) {
    const int32_t kind = vlVelor->viewKind;
    vlVelor->viewKind = 0x80;
    const Vector point{air.t, air.w, air.rh, 1};
    kvShowPointerInfo(&point);
    vlVelor->viewKind = kind;
    readOutShown = true;
    // Above the saturation curve the relative humidity has no value: "-".
    kvDesk *desk = kvGetDesk();
    if (!std::isfinite(air.rh) && desk && desk->GetStatusBar()) {
      const wxString value = wxString::Format(wxString::Format("%%.%df", kvChartPrecision()), air.t) +
                             kvApplication::GetText(573) + kvApplication::GetText(1090) +
                             wxString::Format(wxString::Format("%%.%df", kvChartPrecision()), air.w) +
                             kvApplication::GetText(574) + kvApplication::GetText(1090) + "-" +
                             kvApplication::GetText(569);
      desk->GetStatusBar()->SetStatusText(value, 2);
    }
  }
  struct Line {
    int label;
    double value;
    int unit;
  };
  const Line lines[6] = {{608, air.t, 573}, {602, air.w, 574}, {765, air.rh, 569},
                         {664, air.h, 579}, {793, air.v, 587}, {652, air.td, 573}};
  wxString tip;
  for (int i = 0; i < 6; ++i) {
    if (i) tip += "\n";
    // Values with no meaning at the point (the dew point of dry air, the
    // relative humidity and dew point above saturation) are shown as "-".
    const wxString value = std::isfinite(lines[i].value) ? wxString::Format(": %.2f", lines[i].value) : ": -";
    tip += kvApplication::GetText(lines[i].label) + value + kvApplication::GetText(lines[i].unit);
  }
  wxToolTip::Enable(true);
  SetToolTip(tip);
}

wxWindow *kvNewPsychrometerPage(wxWindow *parent, int id) { return new kvPsychrometerPage(parent, id); }
