// The analysis host (see analysis_canvas.h).
#include "pages/analysis_canvas.h"

#include "model/settings.h"
#include "pages/analysis_pages.h"
#include "pages/composite_page.h"
#include "pages/mask_page.h"
#include "pages/table_page.h"
#include "reports/configuration_canvas.h"
#include "reports/report_canvas.h"

namespace {

// One row per page, indexed directly by kvAnalysisCanvas::Page, so the rows must stay in the order
// of that enum.
struct PageRow {
  int id;
  int bit;
  // Makes the page as a child of the parent, which by the rules of wxWidgets destroys it along
  // with itself.
  wxWindow *(*create)(wxWindow *parent, int id);
};

// These two wrappers give canvases that are constructed directly the same signature as the
// creation functions of the other pages.
wxWindow *newConfigurationCanvas(wxWindow *parent, int id) { return new kvConfigurationCanvas(parent, id); }
wxWindow *newReportCanvas(wxWindow *parent, int id) {
  return new kvReportCanvas(parent, id, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, wxEmptyString);
}

// In creation order (the order decides the current page at construction).
const PageRow rows[kvAnalysisCanvas::pageCount] = {
    {2300, 0x400, kvNewCompositePage},       {2000, 0x40, newConfigurationCanvas},
    {4100, 0x800000, kvNewCriteriaCanvas},   {3500, 0x40000, kvNewKnowledgePage},
    {2200, 0x1000, kvNewGroupPage},          {3600, 0x100, kvNewMaskPage},
    {3700, 0x8000, kvNewOptimalPage},        {3900, 0x800, kvNewPhaseShiftPage},
    {3800, 0x200, kvNewPresentationCanvas},  {3200, 0x80, kvNewPsychrometerPage},
    {3100, 0x20, newReportCanvas},           {3300, 0x2000, kvNewResourcePage},
    {3400, 0x20000, kvNewStressPage},        {1800, 0x10, kvNewScheduleCanvas},
};

// The order in which a size change reaches the pages.
const kvAnalysisCanvas::Page sizeOrder[kvAnalysisCanvas::pageCount] = {
    kvAnalysisCanvas::compositePage,    kvAnalysisCanvas::configurationCanvas, kvAnalysisCanvas::criteriaCanvas,
    kvAnalysisCanvas::knowledgePage,    kvAnalysisCanvas::groupPage,           kvAnalysisCanvas::maskPage,
    kvAnalysisCanvas::optimalPage,      kvAnalysisCanvas::phaseShiftPage,      kvAnalysisCanvas::presentationCanvas,
    kvAnalysisCanvas::psychrometerPage, kvAnalysisCanvas::reportCanvas,        kvAnalysisCanvas::resourcePage,
    kvAnalysisCanvas::scheduleCanvas,   kvAnalysisCanvas::stressPage,
};

}  // namespace

wxBEGIN_EVENT_TABLE(kvAnalysisCanvas, wxPanel)
  EVT_SIZE(kvAnalysisCanvas::OnSize)
wxEND_EVENT_TABLE()

int kvAnalysisCanvas::PageId(Page page) { return rows[page].id; }
// Indexes the table unchecked, unlike GetPage: the page must be from 0 to pageCount - 1.
int kvAnalysisCanvas::PageBit(Page page) { return rows[page].bit; }

kvAnalysisCanvas::kvAnalysisCanvas(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  SetBackgroundColour(*wxWHITE);
  for (int p = 0; p < pageCount; p++) {
    // A mode of 0x50 holds 0x40 and 0x10, so configurationCanvas and scheduleCanvas are made. Both
    // stay shown, and scheduleCanvas, the later row, becomes current.
    if (!(vlDefaultInterfaceMode & rows[p].bit)) continue;
    MakePage(Page(p))->Show();
    currentPage = pages[p];
  }
}

// Stores the new page without looking at the slot, so it is called only for an empty one;
// otherwise the earlier page would remain a child that the host no longer tracks.
wxWindow *kvAnalysisCanvas::MakePage(Page page) {
  wxWindow *made = rows[page].create(this, rows[page].id);
  // wxWidgets creates child windows shown; hiding the page keeps it from covering the others until
  // the constructor or ShowPage shows it.
  made->Hide();
  const wxSize size = GetClientSize();
  // OnSize reaches only pages that already exist, so a page made later has to take the present
  // size here.
  made->SetSize(0, 0, size.x, size.y);
  pages[page] = made;
  // A page made after the host's reset starts as a reset would leave it.
  if (page == reportCanvas) static_cast<kvReportCanvas *>(made)->ShowNoReport();
  return made;
}

wxWindow *kvAnalysisCanvas::GetPage(Page page) {
  if (page < 0 || page >= pageCount) return nullptr;
  return pages[page] ? pages[page] : MakePage(page);
}

// Makes the page when it is missing, so code that must not create it tests the slot first, as
// Reset does. The cast holds because the reportCanvas row creates a kvReportCanvas.
kvReportCanvas *kvAnalysisCanvas::GetReportCanvas() {
  return static_cast<kvReportCanvas *>(GetPage(reportCanvas));
}

kvConfigurationCanvas *kvAnalysisCanvas::GetConfigurationCanvas() {
  return static_cast<kvConfigurationCanvas *>(GetPage(configurationCanvas));
}

// The page is fetched before anything is hidden, so an invalid value leaves the display as it was.
// Only the current page is hidden; others shown by the constructor stay shown.
void kvAnalysisCanvas::ShowPage(Page page) {
  wxWindow *shown = GetPage(page);
  if (!shown) return;
  if (currentPage) currentPage->Hide();
  currentPage = shown;
  currentPage->Show();
}

void kvAnalysisCanvas::Reset() {
  // Pages not made yet load what they show when they are made.
  if (pages[reportCanvas]) GetReportCanvas()->ShowNoReport();
  if (pages[configurationCanvas]) GetConfigurationCanvas()->Reload();
  if (pages[maskPage]) static_cast<kvMaskPage *>(pages[maskPage])->DocumentReplaced();
}

void kvAnalysisCanvas::UpdatePage(int bit) {
  for (int p = 0; p < pageCount; p++) {
    // The bit is compared for equality, not tested as a mask: 0x60 would match neither the 0x40
    // row nor the 0x20 row.
    if (rows[p].bit != bit || !pages[p] || !pages[p]->IsShown()) continue;
    // Pages with an update of their own are picked out first, and the rest fall through to a
    // repaint, which for the report page does not erase the background.
    if (p == configurationCanvas) GetConfigurationCanvas()->UpdateInspection();
    else if (p == compositePage) static_cast<kvCompositePage *>(pages[p])->Reload();
    else if (p == maskPage) static_cast<kvMaskPage *>(pages[p])->Redraw();
    else if (kvTablePage *table = dynamic_cast<kvTablePage *>(pages[p])) table->RequestReload();
    else pages[p]->Refresh(p != reportCanvas);
  }
}

// Takes the client size rather than the event's size, which is that of the whole window. Hidden
// pages are resized too, so they fit when shown next.
void kvAnalysisCanvas::OnSize(wxSizeEvent &) {
  const wxSize size = GetClientSize();
  for (Page p : sizeOrder)
    if (pages[p]) pages[p]->SetSize(0, 0, size.x, size.y);
}
