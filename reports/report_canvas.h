// kvReportCanvas: the analysis page that shows HTML (reports, server replies,
// pages reached by links) and decides what a click on a link does: a link
// without target is fetched from the server, a link whose target is "script"
// runs its address as script, any other target turns the property grid into a
// server form. The builders of the report commands publish through it.
#pragma once

#include <wx/html/htmlwin.h>

#include <memory>

#include "reports/server_exchange.h"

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
  // Shows the body of a server's reply (the text after the blank line that
  // ends its header; nothing when there is none), decoded as UTF-8: bytes that
  // are not UTF-8, as at the end of a reply cut short, show as U+FFFD and do
  // not hide the rest.
  void ShowReply(const char *reply);

  void OnLinkClicked(const wxHtmlLinkInfo &link) override;

  // Lets the toolkit draw the page, then draws the rows that it left out.
  // The toolkit takes the view start in its own scroll step of 16 pixels
  // while this page scrolls by 10, so once the page is scrolled down it
  // draws only the cells from 16 pixels a step on: the rows at the top of the
  // update region stayed blank. They are drawn here at the real position.
  void OnPaint(wxPaintEvent &event);

  // Gets `address` (a path with its query) from the configured server and
  // shows the reply's body, without storing it. The exchange is the form
  // post's GET (app/shell/form_post.h) on a worker thread: the call returns at
  // once and the reply is shown when it has come. Its time-outs and its
  // overall deadline bound the wait; a reply cut short is shown as far as it
  // came, with a status that says so (vlExchangeText), and so is a server
  // that answers nothing. A server that cannot be reached gets message 29;
  // the page stays as it was.
  void FetchLink(const wxString &address);

  // The exchanges with the server under way; they end with the page.
  kvServerExchanges &GetExchanges() { return *exchanges; }

 private:
  std::unique_ptr<kvServerExchanges> exchanges = std::make_unique<kvServerExchanges>();

  wxDECLARE_DYNAMIC_CLASS(kvReportCanvas);
  wxDECLARE_EVENT_TABLE();
};

// The report commands' builders: each builds its page from the document,
// replaces vlDefaultReport with it and shows it in the report page (the
// element report shows the no-report page when not exactly one element is
// selected). When the new report cannot be allocated the previous one stays
// and status text 1127 says so.
void kvBuildElementReport();
void kvBuildTasksReport();
void kvBuildThermalReport();
void kvBuildComponentsReport();
