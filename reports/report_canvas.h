// kvReportCanvas: the analysis page that shows HTML (reports, server replies,
// pages reached by links) and decides what a click on a link does: a link
// without target is fetched from the server, a link whose target is "script"
// runs its address as script, any other target turns the property grid into a
// server form. The builders of the report commands publish through it.
#pragma once

#include <wx/html/htmlwin.h>

class kvReportCanvas : public wxHtmlWindow {
 public:
  kvReportCanvas();
  kvReportCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position = wxDefaultPosition,
                 const wxSize &size = wxDefaultSize, long style = wxHW_SCROLLBAR_AUTO,
                 const wxString &name = wxEmptyString);

  // The one-row banner shown while the interface contacts the server.
  void ShowConnecting();
  // Shows vlDefaultReport (UTF-8 HTML).
  void ShowReport();
  // Shows the no-report page (interface text 1161).
  void ShowNoReport();

  void OnLinkClicked(const wxHtmlLinkInfo &link) override;

  // Gets `address` (a path with its query) from the configured server and
  // shows the reply, without storing it; a server that cannot be reached
  // after a few attempts, 5 s apart, gets message 29 and the page stays.
  void FetchLink(const wxString &address);

 private:

  wxDECLARE_DYNAMIC_CLASS(kvReportCanvas);
};

// The port of the server for fetched links; 0 (the default) is the port of
// the "http" service. Tests set it so that a loopback server needs no
// privileges.
extern int kvReportFetchPort;

// The report commands' builders: each builds its page from the document,
// replaces vlDefaultReport with it and shows it in the report page (the
// element report shows the no-report page when not exactly one element is
// selected). When the new report cannot be allocated the previous one stays
// and status text 1127 says so.
void kvBuildElementReport();
void kvBuildTasksReport();
void kvBuildThermalReport();
void kvBuildComponentsReport();
