// The psychrometer page: the window-free chart painted at the page size.
#include "pages/psychrometer_page.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/region.h>
#include <wx/tooltip.h>

#include <cmath>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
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

void drawInto(wxDC &dc) {
  const wxSize size = dc.GetSize();
  const wxPen pen = dc.GetPen();
  const wxBrush brush = dc.GetBrush();
  const wxColour text = dc.GetTextForeground();
  kvDcChartPainter painter(dc);
  kvDrawPsychrometerWith(painter, size.x, size.y);
  dc.DestroyClippingRegion();
  dc.SetPen(pen);
  dc.SetBrush(brush);
  dc.SetTextForeground(text);
}

}  // namespace

const kvPsychroFrame &kvLastPsychroFrame() { return lastFrame; }

kvPsychroFrame kvDrawPsychrometerWith(kvChartPainter &painter, int width, int height) {
  kvPsychroChartInput input;
  input.width = width;
  input.height = height;
  input.altitude = vlDefaultAltitude;
  input.meteo = vlDefaultMeteo;
  input.documentName = documentName();
  input.language = vlDefaultLanguage;
  for (int i = 0; i < 12; ++i)
    vlPaletteColour(aiMonthColour[i], &input.monthColour[i][0], &input.monthColour[i][1], &input.monthColour[i][2]);
  lastFrame = kvDrawPsychroChart(painter, input);
  return lastFrame;
}

bool kvPsychrometerPage::Show(bool show) {
  if (!show) clearReadOut();
  return wxPanel::Show(show);
}

wxBEGIN_EVENT_TABLE(kvPsychrometerPage, wxPanel)
  EVT_PAINT(kvPsychrometerPage::OnPaint)
  EVT_MOUSE_EVENTS(kvPsychrometerPage::OnMouse)
  EVT_SIZE(kvPsychrometerPage::OnSize)
wxEND_EVENT_TABLE()

kvPsychrometerPage::kvPsychrometerPage(wxWindow *parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel") {
  SetBackgroundColour(*wxWHITE);
  // The chart is never mirrored, even when the interface runs right to left.
  if (vlDefaultLanguage == 1) SetLayoutDirection(wxLayout_LeftToRight);
}

void kvDrawPsychrometricChart() {
  kvDesk *desk = kvGetDesk();
  if (desk && desk->GetDrawingDC()) drawInto(*desk->GetDrawingDC());
}

wxImage kvPsychrometerImage(int width, int height) {
  if (width <= 0 || height <= 0) return wxImage();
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

void kvPsychrometerPage::OnPaint(wxPaintEvent &) {
  wxPaintDC dc(this);
  dc.Clear();
  dc.SetFont(kvChartFont());
  kvDesk *desk = kvGetDesk();
  if (!desk) return;
  desk->SetDrawingDC(&dc);
  kvDrawPsychrometricChart();
  desk->SetDrawingDC(nullptr);
}

void kvPsychrometerPage::OnSize(wxSizeEvent &event) {
  Refresh(true);
  event.Skip();
}

void kvPsychrometerPage::OnMouse(wxMouseEvent &event) {
  double t = 0, w = 0;
  // Off the plot of the last drawing, or when the pointer leaves the page,
  // there is no air state: the read-out leaves the status bar.
  if (event.Leaving() || !kvPsychroPixelToAir(lastFrame, event.GetX(), event.GetY(), &t, &w)) {
    wxToolTip::Enable(false);
    clearReadOut();
    return;
  }
  // The air state through the inverse of the mapping the last drawing of the
  // chart stored (the page's paint or an image export).
  if (vlVelor) {
    Vector p{static_cast<double>(event.GetX()), static_cast<double>(event.GetY()), 0, 1};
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
