// kvReportCanvas: the analysis page that shows HTML (reports, server replies,
// pages reached by links) and decides what a click on a link does: a link
// without target is fetched from the server, a link whose target is "script"
// runs its address as script, any other target turns the property grid into a
// server form. The builders of the report commands publish through it.
#pragma once

#include <wx/html/htmlwin.h>
#include <wx/vscroll.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reports/html/reply_text.h"
#include "reports/server_exchange.h"

// Largest reply body (bytes) that the report page lays out as HTML: the
// toolkit lays a page out in one go on the interface thread, some half a
// second a megabyte, so a larger one is shown as its text (kvReplyTextView).
inline constexpr size_t kvReplyPageLimit = 64 * 1024;

// The text of a server's reply too large to lay out as a page, over the
// report page while active (the page keeps it without room otherwise). It
// is read a slice at a time from idle events, so that the window answers
// between slices (a slice is a millisecond or two), and only the rows in
// sight are drawn, rows cut at the width of the view.
class kvReplyTextView : public wxVScrolledWindow {
 public:
  explicit kvReplyTextView(wxWindow *parent);

  // Starts showing the page `body` (UTF-8 HTML); the first slice is read at
  // once, the others from the event loop.
  void Start(std::string body);
  // Stops reading and lets the text go (the page shows another page).
  void Close();
  // True from Start to Close: the view lies over the page.
  bool Active() const { return active; }
  // True until the last slice has been read.
  bool Building() const { return building; }
  // Without room it takes no focus.
  bool AcceptsFocus() const override { return active; }
  // Bytes of the page read per slice.
  static constexpr size_t kSliceBytes = 128 * 1024;

  // The text read so far and the rows it is drawn in (start and length).
  const std::wstring &Text() const { return reader.Text(); }
  const std::vector<std::pair<size_t, size_t>> &Rows() const { return rows; }

 private:
  void Step();
  void Index(bool again);
  wxCoord OnGetRowHeight(size_t row) const override;
  void OnPaint(wxPaintEvent &event);
  void OnSize(wxSizeEvent &event);
  void OnIdle(wxIdleEvent &event);

  std::string body;
  size_t read = 0;
  bool active = false, building = false;
  kvReplyText reader;
  std::vector<std::pair<size_t, size_t>> rows;
  size_t columns = 0;
  wxCoord rowHeight = 16, charWidth = 8;
};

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
  // not hide the rest. A body larger than kvReplyPageLimit is shown as its
  // text in the reply view (status text 1220), read while the window answers.
  void ShowReply(const char *reply);
  // Replaces the shown page by an HTML text (and closes the reply view).
  bool SetPage(const wxString &source) override;
  // The view of a large reply's text (without room while not Active).
  kvReplyTextView *GetReplyView() const { return replyView; }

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
  kvReplyTextView *replyView = nullptr;  // a child window, over the page while active
  void OnSize(wxSizeEvent &event);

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
