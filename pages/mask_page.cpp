// The sun-mask page and the two diagram routines that draw into the main
// window's drawing context. The expensive part, one ray per pixel against the
// model, runs once per change in the window-free code of pages/sunpath/; the
// page keeps the rendered pixels and paints only those.
#include "pages/mask_page.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "geometry/face.h"
#include "geometry/face_index.h"
#include "geometry/list.h"
#include "geometry/solid.h"
#include "engineering/sun_exposure.h"
#include "model/document.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/wall.h"
#include "model/palette.h"
#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/sunpath/sun_diagram.h"

namespace {

bool bMaskPolar = false;
std::vector<unsigned char> maskPixels;  // RGB of the last diagram
int maskWidth = 0, maskHeight = 0;
int renderCount = 0;

const int aiMonthColour[12] = {154, 214, 93, 44, 53, 204, 133, 14, 164, 175, 54, 5};

SunSite documentSite() {
  return SunSite{vlDefaultSolar.year, vlDefaultSolar.timeZone, vlDefaultSolar.longitude, vlDefaultSolar.latitude,
                 vlDefaultAltitude};
}

// Every face of the document's solids.
bool modelIndex(FaceIndex *index) {
  std::vector<Face *> faces;
  if (vlVelor && vlVelor->solids)
    for (ListNode *s = vlVelor->solids->first; s; s = s->next) {
      Solid *solid = static_cast<Solid *>(s->item);
      if (!solid || !solid->faces) continue;
      for (ListNode *f = solid->faces->first; f; f = f->next) faces.push_back(static_cast<Face *>(f->item));
    }
  return !faces.empty() && index->build(faces);
}

wxString decimals(const char *format) { return wxString::Format(format, static_cast<int>(vlDefaultPrecision)); }

wxColour monthColour(int n) {
  unsigned char r = 0, g = 0, b = 0;
  vlPaletteColour(aiMonthColour[n], &r, &g, &b);
  return wxColour(r, g, b);
}

wxString monthLabel(int n) {
  switch (n) {
    case 2: return kvApplication::GetText(854);
    case 5: return kvApplication::GetText(856);
    case 8: return kvApplication::GetText(853);
    case 11: return kvApplication::GetText(857);
    default: return wxString::Format("21/%d", n + 1);
  }
}

void drawSun(wxDC &dc, int x, int y) {
  dc.DrawCircle(x, y, 5);
  const int rays[8][4] = {{5, 0, 10, 0},   {4, 4, 8, 8},     {0, 5, 0, 10},  {-4, 4, -8, 8},
                          {-5, 0, -10, 0}, {-4, -4, -8, -8}, {0, -5, 0, -10}, {4, -4, 8, -8}};
  for (const auto &r : rays) dc.DrawLine(x + r[0], y + r[1], x + r[2], y + r[3]);
}

void drawLegend(wxDC &dc, int n, int w, int h) {
  const int ly = h - 300 + 20 * n;
  const wxString text = wxString(L"\u06D421 ") + kvApplication::GetText(453 + n);
  if (vlDefaultLanguage == 1) {
    const int tw = dc.GetTextExtent(text).x;
    dc.DrawLine(w - 50, ly, w - 60, ly + 10);
    dc.DrawText(text, w - 70 - tw, ly);
  } else {
    dc.DrawLine(50, ly, 60, ly + 10);
    dc.DrawText(text, 70, ly);
  }
}

// The one selected opening (other selected elements do not matter), or null.
const Opening *selectedOpening() {
  List *list = mmNewList(nullptr, nullptr);
  if (!list) return nullptr;
  vlCollectSelectedOfTypes(list, vlTypeOpening);
  const Opening *opening = nullptr;
  if (list->first && !list->first->next &&
      vlObjectType(static_cast<const ObjectHeader *>(list->first->item)) == vlTypeOpening)
    opening = static_cast<const Opening *>(list->first->item);
  mmFreeList(list);
  return opening && opening->wall ? opening : nullptr;
}

// The azimuth (degrees) that the opening's host wall faces.
double facingOf(const Opening *opening) { return vlWallAzimuth(opening->wall) * 180 / 3.14159265358979323846; }

bool presentSun(SunPosition *sun) {
  SolarRecord r = sunPathRecord(documentSite(), vlDefaultSolar.month, vlDefaultSolar.day, vlDefaultSolar.hour,
                                vlDefaultSolar.minute, vlDefaultSolar.second);
  if (vlSolarPosition(&r) != 0) return false;
  *sun = SunPosition{r.azimuth, 90 - r.zenith, r.hour, r.minute};
  return true;
}

// Paints the mask pixels grey on a white picture of the page.
wxBitmap maskBackground(const SunMask &mask, int w, int h) {
  wxImage image(w, h);
  unsigned char *data = image.GetData();
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char *p = data + (static_cast<size_t>(y) * w + x) * 3;
      p[0] = p[1] = p[2] = mask.at(x, y) ? 175 : 255;
    }
  return wxBitmap(image);
}

void drawCylindrical(wxDC &dc, int w, int h, const std::vector<MonthPath> &paths, const SunMask &mask) {
  wxPen frame(*wxBLACK, 2), dash(wxColour(192, 192, 192), 1, wxPENSTYLE_SHORT_DASH), grid(wxColour(192, 192, 192), 1);
  dc.SetPen(frame);
  dc.DrawLine(30, h - 30, w - 30, h - 30);
  dc.DrawLine(w - 30, h - 30, w - 30, 30);
  dc.DrawLine(30, h - 30, 30, 30);
  dc.DrawLine(30, 30, w - 30, 30);
  wxString title = kvApplication::GetText(719);
  if (sunPlotUsable(w, h)) {
    const wxString azimuthTitle = kvApplication::GetText(615) + kvApplication::GetText(572);
    const wxSize te = dc.GetTextExtent(azimuthTitle);
    if (vlDefaultLanguage >= 1 && vlDefaultLanguage <= 4)
      dc.DrawText(azimuthTitle, (w - 30) - te.x + (vlDefaultLanguage <= 2 ? 25 : 35), (h - 30) + te.y / 2);
    dc.DrawRotatedText(kvApplication::GetText(840) + kvApplication::GetText(572), w, 30, -90);
    auto X = [w](double a) { return static_cast<int>(cylindricalX(a, w)); };
    auto Y = [h](double e) { return static_cast<int>(cylindricalY(e, h)); };
    for (int j = 15; j < 360; j += 15) {
      const bool compass = j % 45 == 0;
      const wxString label = compass ? kvApplication::GetText(491 + j / 45) : wxString::Format("%d", j);
      dc.SetPen(compass ? grid : dash);
      dc.DrawLine(X(j), h - 30, X(j), 30);
      dc.DrawText(label, X(j) - dc.GetTextExtent(label).x / 2, h - 30);
    }
    for (int k = 5; k < 90; k += 5) {
      dc.SetPen(k % 30 == 0 ? grid : dash);
      dc.DrawLine(30, Y(k), X(360) + 2, Y(k));
      const wxString label = wxString::Format("%d", k);
      dc.DrawText(label, X(360) + 2, Y(k) - dc.GetTextExtent(label).y / 2);
    }
    dc.SetClippingRegion(30, 30, w - 60, h - 60);
    for (int n = 0; n < 12; n++) {
      const MonthPath &path = paths[n];
      dc.SetPen(wxPen(monthColour(n), 2));
      for (const SunPosition &s : path.steps) {
        const int x = X(s.azimuth), y = Y(s.altitude);
        if (!(y < h - 30)) continue;
        const bool fullHour = s.minute == 0;
        dc.DrawCircle(x, y, fullHour ? 4 : 2);
        if (fullHour && (s.hour == 9 || s.hour == 12 || s.hour == 15))
          dc.DrawText(wxString::Format("%d", s.hour), x + 5, y);
      }
      if (path.hasSunrise) {
        const wxString label = monthLabel(n);
        const int hl = dc.GetTextExtent(label).y;
        if (n <= 5) dc.DrawRotatedText(label, X(path.sunrise.azimuth) - hl - 5, (h - 30) - 10, 90);
        else dc.DrawRotatedText(label, X(path.sunset.azimuth), (h - 30) - 10, 90);
      }
      drawLegend(dc, n, w, h);
    }
    // The present sun as the site's own computation left it in vlDefaultSolar
    // (the polar form computes it again with the diagrams' inputs).
    const double sunX = cylindricalX(vlDefaultSolar.azimuth, w), sunY = cylindricalY(90 - vlDefaultSolar.zenith, h);
    if (std::isfinite(sunX) && std::isfinite(sunY) && std::fabs(sunX) < 1e6 && std::fabs(sunY) < 1e6)
      drawSun(dc, static_cast<int>(sunX), static_cast<int>(sunY));
    dc.DestroyClippingRegion();
    title += wxString::Format(decimals(" %%.%df"), maskedSkyShare(mask)) + "%";
    const SunCount count = countShadedSuns(paths, mask);
    if (count.drawn) title += wxString::Format(decimals(" | %%.%df"), count.share()) + "%";
  }
  dc.DrawText(title, w / 2 - dc.GetTextExtent(title).x / 2, 10);
}

// The horizon circle with its azimuth ticks and labels and the zenith rings.
void drawPolarDome(wxDC &dc, int w, int h, bool masked) {
  wxPen dash(wxColour(192, 192, 192), 1, wxPENSTYLE_SHORT_DASH), grid(wxColour(192, 192, 192), 1);
  const int R = polarRadius(w, h), cx = w / 2, cy = h / 2;
  if (masked) dc.SetPen(wxPen(wxColour(175, 175, 175), 1));
  dc.DrawCircle(cx, cy, R + 5);
  dc.SetPen(grid);
  dc.DrawCircle(cx, cy, R);
  const double pi = 3.14159265358979323846;
  for (int A = 0; A < 360; A += 5) {
    const double s = std::sin(A * pi / 180), c = std::cos(A * pi / 180);
    auto at = [&](double r) { return wxPoint(cx + static_cast<int>(r * s), cy - static_cast<int>(r * c)); };
    dc.DrawLine(at(R), at(R + 5));
    if (A % 15) continue;
    dc.DrawLine(at(R + 5), at(R + 10));
    const wxString label = A % 45 == 0 ? kvApplication::GetText(491 + A / 45) : wxString::Format(L"%d\u00B0", A);
    const wxSize te = dc.GetTextExtent(label);
    const wxPoint p = at(R + 15);
    const int shift = (A == 0 || A == 180) ? te.x / 2 : (A < 180 ? 0 : te.x);
    dc.DrawText(label, p.x - shift, p.y - te.y / 2);
  }
  dc.DrawLine(cx, cy, cx, cy + R);
  for (int k = 5; k < 90; k += 5) {
    dc.SetPen(k % 30 == 0 ? grid : dash);
    const int r = static_cast<int>(k * (R / 9.0) / 10);
    dc.DrawCircle(cx, cy, r);
    const wxString label = wxString::Format(L"%d\u00B0", 90 - k);
    dc.DrawText(label, cx + 10, cy + r - dc.GetTextExtent(label).y / 2);
  }
}

void drawPolar(wxDC &dc, int w, int h, const std::vector<MonthPath> &paths, bool masked) {
  dc.SetPen(wxPen(*wxBLACK, 2));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  const wxString title = kvApplication::GetText(719);
  dc.DrawText(title, w / 2 - dc.GetTextExtent(title).x / 2, 10);
  dc.DrawRectangle(30, 30, w - 60, h - 60);
  const int R = polarRadius(w, h), cx = w / 2, cy = h / 2;
  // Without room for the dome (R <= 0) the title, frame, rise and set points
  // and legend are still drawn.
  if (R > 0) drawPolarDome(dc, w, h, masked);
  dc.SetBrush(*wxWHITE_BRUSH);
  for (int n = 0; n < 12; n++) {
    const MonthPath &path = paths[n];
    dc.SetPen(wxPen(monthColour(n), 2));
    const wxString label = monthLabel(n);
    const wxSize te = dc.GetTextExtent(label);
    if (path.hasSunrise) {
      const PixelPoint p = polarPoint(path.sunrise.azimuth, 90 - path.sunrise.altitude, w, h);
      dc.DrawCircle(p.x, p.y, 2);
      if (n <= 5) dc.DrawText(label, p.x - te.x - 10, p.y - te.y / 2);
    }
    for (const SunPosition &s : path.steps) {
      const PixelPoint p = polarPoint(s.azimuth, 90 - s.altitude, w, h);
      if (std::hypot(p.x - cx, p.y - cy) >= R) continue;
      const bool fullHour = s.minute == 0;
      dc.DrawCircle(p.x, p.y, fullHour ? 4 : 2);
      if (fullHour && (s.hour == 9 || s.hour == 12 || s.hour == 15))
        dc.DrawText(wxString::Format("%d", s.hour), p.x + 5, p.y);
    }
    if (path.hasSunrise) {
      const PixelPoint p = polarPoint(path.sunset.azimuth, 90 - path.sunset.altitude, w, h);
      dc.DrawCircle(p.x, p.y, 2);
      if (n >= 6) dc.DrawText(label, p.x + 10, p.y - te.y / 2);
    }
    drawLegend(dc, n, w, h);
  }
  SunPosition sun;
  if (presentSun(&sun)) {
    const PixelPoint p = polarPoint(sun.azimuth, 90 - sun.altitude, w, h);
    drawSun(dc, p.x, p.y);
  }
}

}  // namespace

wxBEGIN_EVENT_TABLE(kvMaskPage, wxPanel)
  EVT_PAINT(kvMaskPage::OnPaint)
  EVT_MOUSE_EVENTS(kvMaskPage::OnMouse)
  EVT_SIZE(kvMaskPage::OnSize)
  EVT_IDLE(kvMaskPage::OnIdle)
wxEND_EVENT_TABLE()

kvMaskPage::kvMaskPage(wxWindow *parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel") {
  SetBackgroundColour(*wxWHITE);
  if (vlDefaultLanguage == 1) SetLayoutDirection(wxLayout_LeftToRight);
}

bool kvMaskPage::Show(bool show) {
  if (show) Redraw();
  return wxPanel::Show(show);
}

void kvMaskPage::OnSize(wxSizeEvent &) {
  // A sash drag sends many size events: mark the diagram stale and redraw it
  // once, when the page is idle. A hidden page is redrawn when it is shown.
  // A model change does not wait: the refresh of the views redraws at once.
  if (IsShown()) stale = true;
}

void kvMaskPage::OnIdle(wxIdleEvent &) {
  if (stale && IsShown()) Redraw();
}

void kvMaskPage::Redraw() {
  stale = false;
  renderCount++;
  const wxSize size = GetClientSize();
  const int w = std::max(size.x, 1), h = std::max(size.y, 1);
  std::vector<MonthPath> paths;
  const SunSite site = documentSite();
  // Rise and set come from the document's year table (days 0..11 are the 21st
  // of each month), the 5-minute steps from the diagrams' own inputs.
  for (int n = 0; n < 12; n++) paths.push_back(monthSunPath(site, n, vlVelor ? vlVelor->solarTable.records[n] : nullptr));
  // Both forms store the cylindrical mapping; the read-out inverts it.
  if (vlVelor) sunPathTransform(w, h, vlVelor->viewTransforms[vlSunPathTransform]);
  FaceIndex index;
  const bool hasModel = modelIndex(&index);
  Vector eye = vlVelor ? vlVelor->viewCentre : Vector{};
  const Opening *opening = selectedOpening();
  if (opening) eye = openingObservationPoint(eye, opening->wall->start, opening->wall->end, opening->start, opening->end);
  auto progress = [](int percent) { kvSetProgress(percent); };
  const SunMask mask = !hasModel ? SunMask(w, h)
                       : bMaskPolar ? polarMask(index, eye, w, h, progress)
                                    : cylindricalMask(index, eye, w, h, progress);

  wxBitmap bitmap = maskBackground(mask, w, h);
  {
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetTextForeground(*wxBLACK);
    kvDesk *desk = kvGetDesk();
    if (desk) desk->SetDrawingDC(&dc);
    if (bMaskPolar) drawPolar(dc, w, h, paths, hasModel && polarRadius(w, h) > 0);
    else drawCylindrical(dc, w, h, paths, mask);
    if (bMaskPolar && opening) {
      // The opening's view as five outlines, tilted 15 to 75 degrees.
      dc.SetPen(wxPen(wxColour(192, 192, 192), 1));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      for (int tilt = 15; tilt <= 75; tilt += 15) {
        std::vector<wxPoint> outline;
        for (const PixelPoint &p : polarSectorOutline(w, h, facingOf(opening), tilt)) outline.emplace_back(p.x, p.y);
        if (!outline.empty()) dc.DrawPolygon(static_cast<int>(outline.size()), outline.data(), 0, 0, wxODDEVEN_RULE);
      }
    }
    if (desk) desk->SetDrawingDC(nullptr);
    dc.SelectObject(wxNullBitmap);
  }
  const wxImage image = bitmap.ConvertToImage();
  maskPixels.assign(image.GetData(), image.GetData() + static_cast<size_t>(w) * h * 3);
  // The opening's view sector, tinted on the bytes (an AND drawing function
  // does nothing on every toolkit port).
  if (opening) {
    const double facing = facingOf(opening);
    if (bMaskPolar) tintPolarSector(maskPixels.data(), w, h, facing);
    else tintCylindricalSector(maskPixels.data(), w, h, facing);
  }
  maskWidth = w;
  maskHeight = h;
  Refresh(true);
}

void kvMaskPage::OnPaint(wxPaintEvent &) {
  wxPaintDC dc(this);
  dc.Clear();
  if (maskPixels.empty()) return;
  dc.DrawBitmap(wxBitmap(kvMaskImage()), 0, 0, false);
}

void kvMaskPage::OnMouse(wxMouseEvent &event) {
  if (event.LeftDown()) {
    bMaskPolar = !bMaskPolar;
    Redraw();
    return;
  }
  const wxSize size = GetClientSize();
  const int w = size.x, h = size.y, x = event.GetX(), y = event.GetY();
  double azimuth = 0, altitude = 0;
  bool inside = false;
  if (bMaskPolar) {
    inside = polarDirection(x, y, w, h, &azimuth, &altitude);
  } else if (vlVelor && sunPlotUsable(w, h) && x >= 30 && x <= w - 30 && y >= 30 && y <= h - 30) {
    // Through the inverse of the mapping the last drawing stored.
    Vector p{static_cast<double>(x), static_cast<double>(y), 0, 1};
    kwTransformVector(&p, &vlVelor->viewTransforms[vlSunPathTransform][1]);
    azimuth = p.x;
    altitude = p.y;
    inside = true;
  }
  if (!inside) {
    wxToolTip::Enable(false);
    return;
  }
  if (vlVelor) {
    const int32_t kind = vlVelor->viewKind;
    vlVelor->viewKind = 0x100;
    const Vector point{azimuth, altitude, 0, 1};
    kvShowPointerInfo(&point);
    vlVelor->viewKind = kind;
  }
  const wxString value = decimals(": %%.%df");
  const wxString format = kvApplication::GetText(615) + value + kvApplication::GetText(572) + "\n" +
                          kvApplication::GetText(840) + value + kvApplication::GetText(572);
  wxToolTip::Enable(true);
  SetToolTip(wxString::Format(format, azimuth, altitude));
}

wxImage kvMaskImage() {
  if (maskPixels.empty()) return wxImage();
  // The image borrows the kept bytes without copying them.
  return wxImage(maskWidth, maskHeight, maskPixels.data(), true);
}

bool kvMaskPolar() { return bMaskPolar; }

int kvMaskRenderCount() { return renderCount; }

wxWindow *kvNewMaskPage(wxWindow *parent, int id) { return new kvMaskPage(parent, id); }
