// The sun-mask page and the two diagram routines that draw into the main
// window's drawing context. The expensive part, one ray per pixel against the
// model, runs once per change in the window-free code of pages/sunpath/, on a
// thread of its own over a copy of the solids' faces, so that the interface
// keeps taking every press, release and key meanwhile; the page keeps the
// rendered pixels and paints only those.
#include "pages/mask_page.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "geometry/face.h"
#include "geometry/face_index.h"
#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/sun_exposure.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/interface_text.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/wall.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/solid_generation.h"
#include "pages/analysis_canvas.h"
#include "pages/analysis_pages.h"
#include "pages/chart_page.h"
#include "pages/chart_dc.h"
#include "pages/sunpath/sun_chart.h"
#include "pages/sunpath/sun_diagram.h"

namespace {

bool bMaskPolar = false;
std::vector<unsigned char> maskPixels;  // RGB of the last diagram
int maskWidth = 0, maskHeight = 0;
int renderCount = 0;
std::wstring maskTitle;  // the title of the last diagram

// The readable size of the diagram (see kvMaskDrawingSize).
const int kMaskReadableWidth = 560, kMaskReadableHeight = 420;

const int aiMonthColour[12] = {154, 214, 93, 44, 53, 204, 133, 14, 164, 175, 54, 5};

SunSite documentSite() {
  return SunSite{vlDefaultSolar.year, vlDefaultSolar.timeZone, vlDefaultSolar.longitude, vlDefaultSolar.latitude,
                 vlDefaultAltitude};
}

// Every face of the document's solids, whole: the solids of the list are cut
// at the elevation, which must not change what the observer sees.
bool modelIndex(FaceIndex *index) {
  std::vector<Face *> faces;
  if (vlVelor && vlVelor->solids)
    for (ListNode *s = vlVelor->solids->first; s; s = s->next) {
      const Solid *solid = vlWholeSolid(static_cast<const Solid *>(s->item));
      if (!solid || !solid->faces) continue;
      for (ListNode *f = solid->faces->first; f; f = f->next) faces.push_back(static_cast<Face *>(f->item));
    }
  return !faces.empty() && index->build(faces);
}

// The point the diagram is seen from without a chosen opening: the plan
// view's centre at the current floor's level, computed from the document's
// plan matrix (not read back from the plan's last paint, whose pixel centre
// moves with the size of its window: an observer standing at a wall's face
// would then be inside the wall in one layout and outside it in another).
Vector observationCentre() {
  const Document *d = vlVelor;
  if (!d) return Vector{0, 0, 0, 1};
  return planViewCentre(d->viewTransforms[vlPlanTransform][0], d->currentFloor ? d->currentFloor->level : 0);
}

wxString decimals(const char *format) { return wxString::Format(format, static_cast<int>(vlDefaultPrecision)); }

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

std::vector<MonthPath> monthPaths() {
  std::vector<MonthPath> paths;
  const SunSite site = documentSite();
  // Rise and set come from the document's year table (days 0..11 are the 21st
  // of each month), the 5-minute steps from the diagrams' own inputs.
  for (int n = 0; n < 12; n++) paths.push_back(monthSunPath(site, n, vlVelor ? vlVelor->solarTable.records[n] : nullptr));
  return paths;
}

// The current form's lines and texts over the mask already painted; returns
// the title drawn. The cylindrical title carries the shares when they are
// known; while the mask is computed it says so instead.
std::wstring drawDiagram(kvChartPainter &painter, int w, int h, const std::vector<MonthPath> &paths,
                         const MaskShares *shares, bool masked, bool computing) {
  kvSunChartInput input;
  input.width = w;
  input.height = h;
  input.language = vlDefaultLanguage;
  input.precision = vlDefaultPrecision;
  input.paths = &paths;
  input.shares = bMaskPolar ? nullptr : shares;
  input.computing = computing;
  input.masked = masked && polarRadius(w, h) > 0;
  for (int n = 0; n < 12; n++)
    vlPaletteColour(aiMonthColour[n], &input.monthColour[n][0], &input.monthColour[n][1], &input.monthColour[n][2]);
  if (bMaskPolar) {
    // The present sun computed again with the diagrams' inputs.
    SunPosition sun;
    input.hasSun = presentSun(&sun);
    input.sunAzimuth = sun.azimuth, input.sunAltitude = sun.altitude;
    kvDrawPolarSunChart(painter, input);
  } else {
    // The present sun as the site's own computation left it in vlDefaultSolar.
    input.hasSun = true;
    input.sunAzimuth = vlDefaultSolar.azimuth, input.sunAltitude = 90 - vlDefaultSolar.zenith;
    kvDrawCylindricalSunChart(painter, input);
  }
  return kvSunChartTitle(input);
}

void showProgress(int percent) {
  kvDesk *desk = kvGetDesk();
  // While the main window is being destroyed (the application ends with a
  // mask still computed) its status bar and gauge may already be gone.
  wxGauge *gauge = desk && !desk->IsBeingDeleted() ? desk->GetGauge() : nullptr;
  if (gauge && percent >= 0 && percent <= gauge->GetRange() && gauge->GetValue() != percent) gauge->SetValue(percent);
}

}  // namespace

// One computation of the model's mask. The thread reads only what the job
// holds: the index keeps its own copy of the faces' corners, so the model may
// change (and its solids be regenerated) while the rays are cast. Destroying
// the job stops the thread at its next column and waits for it.
struct kvMaskJob {
  kvMaskJob(int w, int h, bool polar) : mask(w, h), polar(polar) {}
  ~kvMaskJob() {
    cancel = true;
    if (thread.joinable()) thread.join();
  }
  FaceIndex index;
  Vector eye{};
  SunMask mask;
  bool polar;
  std::atomic<int> progress{0};
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};      // the thread has ended
  std::atomic<bool> complete{false};  // ... with every pixel cast
  std::thread thread;
};

void kvDrawSunDiagramWith(kvChartPainter &painter, int width, int height, bool polar) {
  const bool saved = bMaskPolar;
  bMaskPolar = polar;
  const std::vector<MonthPath> paths = monthPaths();
  const MaskShares shares = cylindricalShares(SunMask(width, height), paths);
  drawDiagram(painter, width, height, paths, &shares, false, false);
  bMaskPolar = saved;
}

wxBEGIN_EVENT_TABLE(kvMaskPage, wxScrolled<wxPanel>)
  EVT_PAINT(kvMaskPage::OnPaint)
  EVT_MOUSE_EVENTS(kvMaskPage::OnMouse)
  EVT_SIZE(kvMaskPage::OnSize)
  EVT_IDLE(kvMaskPage::OnIdle)
  EVT_TIMER(wxID_ANY, kvMaskPage::OnPoll)
wxEND_EVENT_TABLE()

kvMaskPage::kvMaskPage(wxWindow *parent, int id)
    : wxScrolled<wxPanel>(parent, id, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE | wxVSCROLL | wxHSCROLL, "panel"),
      poll(this) {
  SetBackgroundColour(*wxWHITE);
  SetScrollRate(10, 10);
  ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_DEFAULT);
  // A diagram larger than the page shows scroll bars the user sees: GTK's
  // overlay scrolling would show them only under a moving pointer.
  kvKeepScrollBarsInSight(GetHandle());
  if (vlDefaultLanguage == 1) SetLayoutDirection(wxLayout_LeftToRight);
}

kvMaskPage::~kvMaskPage() {
  poll.Stop();
  if (job) showProgress(0);
  job.reset();
}

bool kvMaskPage::Show(bool show) {
  // The sun paths and scales are drawn before the page appears, so that it
  // paints at once; the mask follows when its thread is done.
  if (show) Redraw();
  return wxScrolled<wxPanel>::Show(show);
}

wxSize kvMaskDrawingSize(const wxSize &client) {
  // Below this the months' legend has no place inside the plot clear of the
  // paths in every language.
  const wxSize readable(kMaskReadableWidth, kMaskReadableHeight);
  return wxSize(std::max(client.x, readable.x), std::max(client.y, readable.y));
}

wxSize kvMaskPage::DrawingSize() const { return kvMaskDrawingSize(GetClientSize()); }

void kvMaskPage::OnSize(wxSizeEvent &event) {
  // The scrolled size follows the page at once; a sash drag sends many size
  // events: mark the diagram stale and redraw it once, when the page is
  // idle. A hidden page is redrawn when it is shown.
  if (GetVirtualSize() != DrawingSize()) SetVirtualSize(DrawingSize());
  // The pointer's read-out takes the scales of the new size at once: a
  // pointer event may come before the idle redraw.
  StoreScales();
  if (IsShown()) stale = true;
  event.Skip();
}

void kvMaskPage::OnIdle(wxIdleEvent &) {
  if (stale && IsShown()) Redraw();
}

void kvMaskPage::Redraw() {
  stale = false;
  // Whatever an earlier redraw started is out of date now.
  poll.Stop();
  job.reset();
  const wxSize size = DrawingSize();
  if (GetVirtualSize() != size) SetVirtualSize(size);
  const int w = std::max(size.x, 1), h = std::max(size.y, 1);
  auto next = std::make_unique<kvMaskJob>(w, h, bMaskPolar);
  const bool room = bMaskPolar ? polarRadius(w, h) > 0 : sunPlotUsable(w, h);
  if (!room || !modelIndex(&next->index)) {
    // Nothing to cast: the diagram is complete as it is.
    showProgress(0);
    renderCount++;
    Render(w, h, &next->mask, false);
    return;
  }
  next->eye = observationCentre();
  if (const Opening *opening = selectedOpening())
    next->eye = openingObservationPoint(next->eye, opening->wall->start, opening->wall->end, opening->start,
                                        opening->end);
  Render(w, h, nullptr, false);
  kvMaskJob *j = next.get();
  j->thread = std::thread([j] {
    const MaskProgress progress = [j](int percent) {
      j->progress = percent;
      return !j->cancel.load();
    };
    const bool complete = j->polar ? polarMask(j->index, j->eye, &j->mask, progress)
                                   : cylindricalMask(j->index, j->eye, &j->mask, progress);
    j->complete = complete;
    j->done = true;
  });
  job = std::move(next);
  showProgress(0);
  poll.Start(50);
}

void kvMaskPage::DocumentReplaced() {
  if (IsShown()) {
    Redraw();
    return;
  }
  poll.Stop();
  if (job) showProgress(0);
  job.reset();
}

void kvMaskPage::OnPoll(wxTimerEvent &) {
  if (!job) {
    poll.Stop();
    return;
  }
  showProgress(job->progress.load());
  if (!job->done) return;
  poll.Stop();
  std::unique_ptr<kvMaskJob> finished = std::move(job);
  finished->thread.join();
  showProgress(0);
  if (!finished->complete) return;
  renderCount++;
  Render(finished->mask.width(), finished->mask.height(), &finished->mask, true);
}

void kvMaskPage::StoreScales() {
  // Both forms store the cylindrical mapping; the read-out inverts it.
  const wxSize size = DrawingSize();
  if (vlVelor) sunPathTransform(std::max(size.x, 1), std::max(size.y, 1), vlVelor->viewTransforms[vlSunPathTransform]);
}

void kvMaskPage::Render(int w, int h, const SunMask *mask, bool cast) {
  const std::vector<MonthPath> paths = monthPaths();
  if (vlVelor) sunPathTransform(w, h, vlVelor->viewTransforms[vlSunPathTransform]);
  const Opening *opening = selectedOpening();
  const SunMask empty(w, h);
  const MaskShares shares = cylindricalShares(mask ? *mask : empty, paths);

  wxBitmap bitmap = maskBackground(mask ? *mask : empty, w, h);
  {
    wxMemoryDC dc(bitmap);
    dc.SetFont(kvChartFont());
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetTextForeground(*wxBLACK);
    kvDesk *desk = kvGetDesk();
    if (desk) desk->SetDrawingDC(&dc);
    kvDcChartPainter painter(dc);
    maskTitle = drawDiagram(painter, w, h, paths, mask ? &shares : nullptr, cast, !mask);
    dc.DestroyClippingRegion();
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
  DoPrepareDC(dc);
  dc.DrawBitmap(wxBitmap(kvMaskImage()), 0, 0, false);
}

void kvMaskPage::OnMouse(wxMouseEvent &event) {
  if (event.LeftDown()) {
    bMaskPolar = !bMaskPolar;
    Redraw();
    return;
  }
  // The pointer in the diagram's pixels (the page may be scrolled), the
  // diagram at the size it was drawn.
  const wxSize size = DrawingSize();
  const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
  const int w = size.x, h = size.y, x = at.x, y = at.y;
  double azimuth = 0, altitude = 0;
  bool inside = false;
  if (bMaskPolar) {
    inside = polarDirection(x, y, w, h, &azimuth, &altitude);
  } else if (vlVelor && sunPlotUsable(w, h) && x >= 30 && x <= w - 30 && y >= 30 && y <= h - 30) {
    // Through the inverse of the mapping for the page's size now: the
    // window's size may have changed before its size event came.
    StoreScales();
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

bool kvMaskComputing() {
  kvDesk *desk = kvGetDesk();
  kvAnalysisCanvas *host = desk ? desk->GetAnalysisHost() : nullptr;
  kvMaskPage *page = host ? dynamic_cast<kvMaskPage *>(host->GetPage(kvAnalysisCanvas::maskPage)) : nullptr;
  return page && page->Computing();
}

std::wstring kvMaskTitle() { return maskTitle; }

wxWindow *kvNewMaskPage(wxWindow *parent, int id) { return new kvMaskPage(parent, id); }
