// The report viewer and the report commands' builders (see report_canvas.h).
#include "reports/report_canvas.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/html/htmlcell.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "app/shell/form_post.h"
#include "model/document.h"
#include "model/settings.h"
#include "reports/html/components_report.h"
#include "reports/html/element_report.h"
#include "reports/html/report_frame.h"
#include "reports/html/tasks_report.h"
#include "reports/html/thermal_report.h"

wxIMPLEMENT_DYNAMIC_CLASS(kvReportCanvas, wxHtmlWindow);

wxBEGIN_EVENT_TABLE(kvReportCanvas, wxHtmlWindow)
  EVT_PAINT(kvReportCanvas::OnPaint)
  EVT_SIZE(kvReportCanvas::OnSize)
wxEND_EVENT_TABLE()

kvReportCanvas::kvReportCanvas() {}

kvReportCanvas::kvReportCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size,
                               long style, const wxString &name)
    : wxHtmlWindow(parent, id, position, size, style, name) {
  SetScrollRate(10, 10);
  // Reports are often wider than the pane (the components list has thirteen
  // columns): the scroll bars take strips of their own, so the user sees
  // that there is more and can reach it. GTK's overlay scrolling would show
  // them only under a moving pointer, over the page.
  kvKeepScrollBarsInSight(GetHandle());
  // Made now, without room, so that it is made ready with the page: made
  // and shown the first time a large reply comes, it cost the window a new
  // layout (every view painted again) at that moment.
  replyView = new kvReplyTextView(this);
  replyView->SetSize(0, 0, 0, 0);
}

void kvReportCanvas::ShowConnecting() {
  wxString page = wxString::Format(
      "<HTML><META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=utf-8'><BODY BGCOLOR='#FFFFFF'>"
      "<TABLE WIDTH='100%%' BORDER=0><TR BGCOLOR='#717071' NOSAVE><TD ALIGN='center' COLSPAN=7 NOSAVE>"
      "<FONT FACE='Arial, sans-serif' SIZE=%d COLOR='#FFFFFF'>",
      vlDefaultLanguage == 1 ? 4 : 2);
  page += kvApplication::GetText(28);
  page += "</FONT></TD></TR></TABLE></BODY></HTML>";
  SetPage(page);
}

void kvReportCanvas::ShowReport() { SetPage(wxString::FromUTF8(vlDefaultReport ? vlDefaultReport : "")); }

void kvReportCanvas::ShowNoReport() { SetPage(kvApplication::GetText(1161)); }

void kvReportCanvas::ShowReply(const char *reply) {
  const char *body = vlReplyBody(reply ? reply : "");
  const size_t length = std::strlen(body);
  if (length <= kvReplyPageLimit) {
    SetPage(wxString(kvFieldText(body, length)));
    return;
  }
  wxHtmlWindow::SetPage("<HTML><BODY></BODY></HTML>");
  // The view lies over the client area from its top left: the empty page
  // under it does not scroll.
  Scroll(0, 0);
  if (!replyView) replyView = new kvReplyTextView(this);
  replyView->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
  replyView->Start(std::string(body, length));
  kvShowStatus(1220, "");
}

bool kvReportCanvas::SetPage(const wxString &source) {
  if (replyView && replyView->Active()) {
    replyView->Close();
    replyView->SetSize(0, 0, 0, 0);
  }
  return wxHtmlWindow::SetPage(source);
}

void kvReportCanvas::OnSize(wxSizeEvent &event) {
  if (replyView && replyView->Active()) replyView->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
  event.Skip();
}

// ---- The text of a large reply -------------------------------------------------------

kvReplyTextView::kvReplyTextView(wxWindow *parent) : wxVScrolledWindow(parent, wxID_ANY) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(wxFont(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  charWidth = std::max(1, dc.GetCharWidth());
  rowHeight = std::max(1, dc.GetCharHeight() + 2);
  Bind(wxEVT_PAINT, &kvReplyTextView::OnPaint, this);
  Bind(wxEVT_SIZE, &kvReplyTextView::OnSize, this);
  Bind(wxEVT_IDLE, &kvReplyTextView::OnIdle, this);
}

void kvReplyTextView::Start(std::string page) {
  Close();
  body = std::move(page);
  active = building = true;
  Step();
}

void kvReplyTextView::Close() {
  active = building = false;
  body = std::string();
  read = 0;
  reader = kvReplyText();
  rows.clear();
  SetRowCount(0);
}

void kvReplyTextView::Step() {
  const size_t count = std::min(kSliceBytes, body.size() - read);
  reader.Feed(body.data() + read, count);
  read += count;
  if (read == body.size()) {
    reader.Finish();
    building = false;
    body = std::string();
  }
  Index(false);
  // The next slices come from idle events: the event loop handles what is
  // waiting (keys, paints, queued events) before each one.
  if (building) wxWakeUpIdle();
}

void kvReplyTextView::OnIdle(wxIdleEvent &event) {
  if (!building) return;
  Step();
  if (building) event.RequestMore();
}

// Cuts the text into rows at its line ends and at the width of the view
// (after a blank where the row has one in its second half).
// The last row may grow with the next slice, so it is cut again with the
// rest; `again` cuts the whole text anew (the width changed).
void kvReplyTextView::Index(bool again) {
  const std::wstring &text = reader.Text();
  if (again) rows.clear();
  size_t start = 0;
  if (!rows.empty()) {
    start = rows.back().first;
    rows.pop_back();
  }
  const size_t width = std::max<size_t>(16, columns);
  for (size_t k = start; k < text.size(); k++) {
    if (text[k] == L'\n') {
      rows.push_back({start, k - start});
      start = k + 1;
    } else if (k - start >= width) {
      // At the last blank of the row's second half, else within the word.
      size_t cut = k;
      while (cut > start + width / 2 && text[cut - 1] != L' ') cut--;
      if (cut == start + width / 2) cut = k;
      rows.push_back({start, cut - start});
      start = cut;
    }
  }
  rows.push_back({start, text.size() - start});
  SetRowCount(rows.size());
  Refresh();
}

wxCoord kvReplyTextView::OnGetRowHeight(size_t) const { return rowHeight; }

void kvReplyTextView::OnSize(wxSizeEvent &event) {
  const size_t fit = static_cast<size_t>(std::max(1, GetClientSize().x / charWidth - 1));
  if (fit != columns) {
    columns = fit;
    Index(true);
  }
  event.Skip();
}

void kvReplyTextView::OnPaint(wxPaintEvent &) {
  wxPaintDC dc(this);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetFont(GetFont());
  dc.SetTextForeground(*wxBLACK);
  const std::wstring &text = reader.Text();
  const size_t first = GetVisibleRowsBegin(), last = std::min(GetVisibleRowsEnd(), rows.size());
  for (size_t row = first; row < last; row++) {
    const auto [start, length] = rows[row];
    std::wstring line = text.substr(start, length);
    for (wchar_t &c : line)
      if (c == L'\t') c = L' ';
    dc.DrawText(wxString(line), 4, static_cast<wxCoord>((row - first) * rowHeight));
  }
}

void kvReportCanvas::OnPaint(wxPaintEvent &event) {
  wxHtmlWindow::OnPaint(event);
  wxHtmlContainerCell *cells = GetInternalRepresentation();
  int x = 0, y = 0, unitX = 0, unitY = 0;
  GetViewStart(&x, &y);
  GetScrollPixelsPerUnit(&unitX, &unitY);
  // The toolkit drew the cells from y × 16 + the update box's top on, where
  // the view starts at y × unitY: the rows between are left to draw.
  const int missed = y * (wxHTML_SCROLL_STEP - unitY);
  if (!cells || missed <= 0) return;
  const wxRect box = GetUpdateRegion().GetBox();
  const int top = y * unitY + box.GetTop(), bottom = std::min(top + missed, y * unitY + box.GetBottom());
  wxPaintDC dc(this);
  PrepareDC(dc);
  dc.SetMapMode(wxMM_TEXT);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetLayoutDirection(GetLayoutDirection());
  // Only those rows: the cells the toolkit drew are not drawn over again.
  dc.SetClippingRegion(0, top, std::max(GetVirtualSize().x, cells->GetWidth()), bottom - top + 1);
  wxHtmlRenderingInfo info;
  wxDefaultHtmlRenderingStyle style;
  info.SetSelection(m_selection);
  info.SetStyle(&style);
  cells->Draw(dc, 0, 0, top, bottom, info);
}

// Copies a link's text into a 256-byte setting; a text that does not fit is
// refused, never cut into another address.
static bool storeSetting(char (&field)[256], const wxString &text) {
  std::wstring wide = text.ToStdWstring();
  char copy[256];
  if (!kvWideToUtf8(copy, sizeof copy, wide.c_str())) return false;
  std::memcpy(field, copy, sizeof copy);
  return true;
}

void kvReportCanvas::OnLinkClicked(const wxHtmlLinkInfo &link) {
  const wxString target = link.GetTarget(), address = link.GetHref();
  if (target.empty()) {
    FetchLink(address);
    return;
  }
  if (target == "script") {
    kvEvaluateText(
        "(\xD8\xB9\xD8\xB1\xD9\x81 \xD9\x85\xD8\xAC\xD8\xB3\xD9\x85 (\xD8\xAF\xD8\xA7\xD9\x84\xD8\xA9 () ()))"
        "(state model (function () ()))(retiens maquette (fonction () ()))"
        "(reten maqueta (funci\xC3\xB3n () ()))",
        0);
    kvEvaluateText(address.utf8_str(), 0);
    kvRefreshViews(7, 6);
    return;
  }
  // A form: the page and its field labels go to the property grid.
  char page[256], fields[256];
  if (!storeSetting(page, address) || !storeSetting(fields, target)) {
    kvShowStatus(1126, "");
    return;
  }
  std::memcpy(vlDefaultServerPage, page, sizeof page);
  std::memcpy(vlDefaultServerFields, fields, sizeof fields);
  if (vlVelor) vlVelor->currentAction = 55;
  kvUpdateParameters();
}

void kvReportCanvas::FetchLink(const wxString &address) {
  const std::string host(vlDefaultServerIP, strnlen(vlDefaultServerIP, sizeof vlDefaultServerIP));
  const std::string request = vlPageRequest(host.c_str(), address.utf8_str());
  exchanges->Start(
      std::make_shared<vlExchange>(), [host, request](vlExchange &x) { vlExchangeWith(x, host.c_str(), request); },
      [this](vlExchange &x) {
        const int text = vlExchangeText(x);
        // The fetched page is shown, not stored: vlDefaultReport keeps the report.
        if (x.result) ShowReply(x.reply.get());
        if (text) kvShowStatus(text, "");
        else if (!x.result) kvAlert(kvApplication::GetText(29), kvApplication::GetText(3), nullptr);
      });
}

// ---- The report commands' builders -----------------------------------------------------

static kvReportCanvas *reportPage() {
  kvDesk *desk = kvGetDesk();
  return desk ? desk->GetReportCanvas() : nullptr;
}

// Stores the page and shows it.
static void publish(const std::wstring &page) {
  if (!kvPublishReport(page)) {
    kvShowStatus(1127, "");
    return;
  }
  if (kvReportCanvas *viewer = reportPage()) viewer->ShowReport();
}

void kvBuildElementReport() {
  std::wstring page;
  if (kvElementReportPage(page)) publish(page);
  else if (kvReportCanvas *viewer = reportPage()) viewer->ShowNoReport();
}

void kvBuildTasksReport() { publish(kvFormatTasksReport()); }

void kvBuildThermalReport() { publish(kvFormatThermalReport()); }

void kvBuildComponentsReport() { publish(kvFormatComponentsReport()); }
