// The PNG picture of the plan or the 3-D view (see view_export.h).
#include "app/view_export.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <memory>
#include <vector>

#include "app/application.h"
#include "app/desk.h"
#include "model/file_output.h"
#include "pages/analysis_canvas.h"
#include "pages/chart_page.h"
#include "pages/mask_page.h"
#include "pages/phase_shift_page.h"
#include "pages/psychrometer_page.h"
#include "pages/stress_page.h"
#include "views/elevation_canvas.h"
#include "pages/schedule_canvas.h"
#include "views/floor_canvas.h"
#include "views/model_canvas.h"

// Picks the picture by exact comparison, so `viewKind` is one value and not a mask: 3 matches no
// branch and gives null, as do a missing desk and a missing canvas. Kind 8 also depends on which
// analysis page is in front, and a page without a branch here gives null.
std::unique_ptr<wxImage> kvViewImage(int viewKind) {
  kvDesk *desk = kvGetDesk();
  std::unique_ptr<wxImage> image;
  if (!desk) return image;
  // The `unique_ptr` takes over the raw pointer from `Snapshot()`, which must therefore be a heap
  // image that nobody else deletes.
  if (viewKind == 1 && desk->GetFloorCanvas()) image.reset(desk->GetFloorCanvas()->Snapshot());
  if (viewKind == 2 && desk->GetElevationCanvas()) image.reset(desk->GetElevationCanvas()->Snapshot());
  if (viewKind == 4 && desk->GetModelCanvas()) image.reset(desk->GetModelCanvas()->Snapshot());
  // The analysis host exports the kept sun-mask diagram when that page is in front.
  if (viewKind == 8 && desk->GetAnalysisHost() &&
      desk->GetAnalysisHost()->GetCurrentPage() == desk->GetAnalysisHost()->GetPage(kvAnalysisCanvas::maskPage))
    image = std::make_unique<wxImage>(kvMaskImage().Copy());
  // The psychrometric chart is drawn afresh at the page's size.
  if (viewKind == 8 && desk->GetAnalysisHost() &&
      desk->GetAnalysisHost()->GetCurrentPage() == desk->GetAnalysisHost()->GetPage(kvAnalysisCanvas::psychrometerPage)) {
    const wxSize size = desk->GetAnalysisHost()->GetCurrentPage()->GetClientSize();
    image = std::make_unique<wxImage>(kvPsychrometerImage(size.x, size.y));
  }
  // The beam diagrams and the phase-shift chart too.
  if (viewKind == 8 && desk->GetAnalysisHost()) {
    kvAnalysisCanvas *host = desk->GetAnalysisHost();
    // Read before the page is known, hence the guard: with no page in front the size is 0 by 0.
    const wxSize size = host->GetCurrentPage() ? host->GetCurrentPage()->GetClientSize() : wxSize();
    if (host->GetCurrentPage() == host->GetPage(kvAnalysisCanvas::stressPage))
      image = std::make_unique<wxImage>(kvChartImage(size.x, size.y, kvDrawBeamDiagrams));
    if (host->GetCurrentPage() == host->GetPage(kvAnalysisCanvas::phaseShiftPage))
      image = std::make_unique<wxImage>(kvChartImage(size.x, size.y, kvDrawPhaseShiftChart));
  }
  // The Gantt schedule gives its own snapshot.
  if (viewKind == 0x10 && desk->GetAnalysisHost() &&
      desk->GetAnalysisHost()->GetCurrentPage() == desk->GetAnalysisHost()->GetPage(kvAnalysisCanvas::scheduleCanvas))
    image.reset(static_cast<kvScheduleCanvas *>(desk->GetAnalysisHost()->GetCurrentPage())->Snapshot());
  // An invalid image becomes null here, so callers need to test only the pointer.
  if (image && !image->IsOk()) image.reset();
  return image;
}

bool kvSaveViewPng(int viewKind, const wxString &path) {
  std::unique_ptr<wxImage> image = kvViewImage(viewKind);
  if (!image) return false;
  return kvSavePng(*image, path);
}

// Encodes the whole PNG in memory first, so an invalid image or a failed encoding returns before
// `path` is touched.
bool kvSavePng(const wxImage &image, const wxString &path) {
  // Silences wxWidgets log messages until the function returns; a failure shows only in the
  // result.
  wxLogNull quiet;
  wxMemoryOutputStream stream;
  // `SaveFile` needs wxWidgets' PNG handler registered beforehand and fails without it.
  if (!image.IsOk() || !image.SaveFile(stream, wxBITMAP_TYPE_PNG)) return false;
  std::vector<unsigned char> bytes(stream.GetLength());
  stream.CopyTo(bytes.data(), bytes.size());
  // The temporary UTF-8 buffer lives until the call ends, so its pointer must not be kept longer.
  return vlSaveBytesTo(path.utf8_str(), bytes.data(), bytes.size());
}
