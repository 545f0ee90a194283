// kvAnalysisCanvas: the panel of the "Analysis canvas" pane. It holds the
// fourteen analysis pages as its children: those whose ViewMask bit is set in
// vlDefaultInterfaceMode are made and shown with the host (the last of them
// becomes the current page); every other page is made the first time it is
// asked for, so that start-up and a language switch pay only for the pages on
// screen. It keeps every page made, shown or hidden, at its whole client size
// and records the page made visible last. It draws nothing itself.
#pragma once

#include <wx/panel.h>

class kvReportCanvas;
class kvConfigurationCanvas;

class kvAnalysisCanvas : public wxPanel {
 public:
  // The pages in creation order, with their window ids and ViewMask bits.
  enum Page {
    compositePage, configurationCanvas, criteriaCanvas, knowledgePage, groupPage, maskPage, optimalPage,
    phaseShiftPage, presentationCanvas, psychrometerPage, reportCanvas, resourcePage, stressPage,
    scheduleCanvas, pageCount
  };
  static int PageId(Page page);
  static int PageBit(Page page);

  kvAnalysisCanvas(wxWindow *parent, wxWindowID id);

  // The page, made (hidden) when it does not exist yet.
  wxWindow *GetPage(Page page);
  // The page when it has been made; null before.
  wxWindow *PageIfMade(Page page) const { return page >= 0 && page < pageCount ? pages[page] : nullptr; }
  kvReportCanvas *GetReportCanvas();
  kvConfigurationCanvas *GetConfigurationCanvas();
  wxWindow *GetCurrentPage() const { return currentPage; }
  void SetCurrentPage(wxWindow *page) { currentPage = page; }

  // Hides the current page (when there is one), makes `page` current and shows it.
  void ShowPage(Page page);
  // The no-report page into the report viewer, the document's script into
  // the editor and the sun mask of the document now (after start-up, New,
  // Open, a dropped file and Merge).
  void Reset();
  // Brings the page of one ViewMask bit up to date after a model change, only
  // when it is shown: the report page repaints, the script editor updates its
  // inspection, the sun mask renders its diagram again, the tables reload,
  // the other pages repaint.
  void UpdatePage(int bit);

 private:
  void OnSize(wxSizeEvent &event);
  // Makes page `page` at the host's client size, hidden.
  wxWindow *MakePage(Page page);

  wxWindow *pages[pageCount] = {};
  wxWindow *currentPage = nullptr;

  wxDECLARE_EVENT_TABLE();
};
