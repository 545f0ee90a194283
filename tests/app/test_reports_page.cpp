// The analysis host, the report page and the script editor in the running
// application: the page commands switch pages, the report commands show the
// report page with the report, links are fetched from the server (a slow one
// given up at the deadline), the information tool's reply reaches the report
// page, the editor mirrors the document's script, colours comments, marks the
// error of a failing evaluation and refuses a script larger than the
// document's buffer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/grid.h>
#include <wx/html/htmlwin.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/form_post.h"
#include "app/shell/refresh.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "panels/parameter_page.h"
#include "reports/configuration_canvas.h"
#include "reports/report_canvas.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"

using namespace apptest;

static std::string text(int n) { return std::string(kvApplication::GetText(n).utf8_str()); }

static kvAnalysisCanvas *host() { return desk()->GetAnalysisHost(); }

// True while an exchange with the server is under way or not yet shown.
static bool exchanging() { return desk()->GetReportCanvas()->GetExchanges().Busy(); }

static std::string shownReport() { return std::string(desk()->GetReportCanvas()->ToText().utf8_str()); }

TEST(AnalysisHost, StartsWithTheSchedulePageAndSwitchesOnCommands) {
  ASSERT_NE(host(), nullptr);
  // The built-in interface mode shows the schedule page only.
  EXPECT_EQ(host()->GetCurrentPage(), host()->GetPage(kvAnalysisCanvas::scheduleCanvas));
  for (int p = 0; p < kvAnalysisCanvas::pageCount; p++)
    EXPECT_EQ(host()->GetPage(kvAnalysisCanvas::Page(p))->IsShown(), p == kvAnalysisCanvas::scheduleCanvas) << p;

  kvRunCommand(1072);
  EXPECT_EQ(host()->GetCurrentPage(), host()->GetPage(kvAnalysisCanvas::configurationCanvas));
  EXPECT_FALSE(host()->GetPage(kvAnalysisCanvas::scheduleCanvas)->IsShown());
  EXPECT_TRUE(desk()->GetConfigurationCanvas()->IsShown());

  // Every page, shown or hidden, covers the host's client area.
  host()->SetSize(host()->GetSize() + wxSize(-20, -10));
  pump(100);
  for (int p = 0; p < kvAnalysisCanvas::pageCount; p++)
    EXPECT_EQ(host()->GetPage(kvAnalysisCanvas::Page(p))->GetSize(), host()->GetClientSize()) << p;
}

TEST(ReportPage, ReportCommandsShowTheReport) {
  kvRunCommand(1071);  // the schedule page in front
  ASSERT_TRUE(host()->GetPage(kvAnalysisCanvas::scheduleCanvas)->IsShown());
  kvRunCommand(1090);
  pump(50);
  EXPECT_EQ(host()->GetCurrentPage(), desk()->GetReportCanvas());
  EXPECT_TRUE(desk()->GetReportCanvas()->IsShown());
  EXPECT_FALSE(host()->GetPage(kvAnalysisCanvas::scheduleCanvas)->IsShown());
  ASSERT_NE(vlDefaultReport, nullptr);
  EXPECT_EQ(std::string(vlDefaultReport).rfind("<HTML DIR='RTL'><HEAD>", 0), 0u);
  EXPECT_NE(shownReport().find(text(814)), std::string::npos) << shownReport();

  // The element report without a selection shows the no-report page and
  // keeps the thermal report in the buffer.
  const std::string kept = vlDefaultReport;
  kvRunCommand(1087);
  pump(50);
  EXPECT_EQ(std::string(vlDefaultReport), kept);
  EXPECT_EQ(shownReport().find(text(814)), std::string::npos);
  EXPECT_FALSE(shownReport().empty());

  // The components report in front; New puts the no-report page back.
  kvRunCommand(1088);
  pump(50);
  EXPECT_NE(shownReport().find(text(633)), std::string::npos);
  desk()->NewDocument();
  pump(50);
  EXPECT_EQ(shownReport().find(text(633)), std::string::npos);
  EXPECT_EQ(std::string(vlDefaultReport).find("<HTML DIR='RTL'> <BODY>"), 0u) << "the buffer stays";
}

TEST(ReportPage, ConnectingBanner) {
  desk()->GetReportCanvas()->ShowConnecting();
  EXPECT_NE(shownReport().find(text(28)), std::string::npos) << shownReport();
  EXPECT_EQ(shownReport().find(text(1161)), std::string::npos);
}

// The colour the text at `position` is drawn in.
static wxColour colourAt(kvConfigurationCtrl *editor, long position) {
  wxRichTextObject *leaf = editor->GetBuffer().GetLeafObjectAtPosition(position);
  return leaf ? leaf->GetAttributes().GetTextColour() : wxColour();
}

// Puts `script` into the document and the editor, Inspection on.
static kvConfigurationCtrl *editorWith(const char *script) {
  std::snprintf(vlVelor->scriptText, vlScriptTextSize, "%s", script);
  desk()->ResetAnalysisHost();
  kvRunCommand(1072);
  pump(50);
  return desk()->GetConfigurationCanvas()->GetEditor();
}

TEST(ScriptEditor, ColoursCommentsAndWritesBack) {
  kvConfigurationCtrl *editor = editorWith("(define x 1) ; one\n;; two\n(\xD8\xB9\xD8\xB1\xD9\x81 y 2)");
  ASSERT_EQ(editor->GetValue(), wxString::FromUTF8(vlVelor->scriptText));
  EXPECT_EQ(colourAt(editor, 2), *wxBLACK);
  EXPECT_EQ(colourAt(editor, 12), *wxBLACK);
  EXPECT_EQ(colourAt(editor, 13), *wxBLUE);
  EXPECT_EQ(colourAt(editor, 20), *wxBLUE);
  EXPECT_EQ(colourAt(editor, 27), *wxBLACK);

  // Typing goes into the document's script at once; Save writes that script.
  editor->SetInsertionPointEnd();
  editor->WriteText(" ;z");
  editor->SendTextUpdatedEvent();
  pump(20);
  EXPECT_EQ(std::string(vlVelor->scriptText), std::string(editor->GetValue().utf8_str()));
  EXPECT_NE(std::string(vlVelor->scriptText).find(";z"), std::string::npos);
  EXPECT_EQ(colourAt(editor, editor->GetLastPosition() - 1), *wxBLUE);
  EXPECT_EQ(colourAt(editor, editor->GetLastPosition() - 4), *wxBLACK);
}

TEST(ScriptEditor, MarksTheErrorOfAFailingEvaluation) {
  kvConfigurationCtrl *editor = editorWith("(define (model) (box 1 1 1))\n(define size 10)\n");
  const int inspection = vlDefaultInspection;
  vlDefaultInspection = 1;
  editor->SelectNone();
  typeConsoleLine("(+ 1 2) )");
  pump(20);
  long from = -1, to = -1;
  editor->GetSelection(&from, &to);
  EXPECT_EQ(to - from, 1);
  EXPECT_EQ(from, 8) << "the offending character of the line";
  // With Inspection off the same error marks nothing.
  vlDefaultInspection = 0;
  editor->SelectNone();
  typeConsoleLine("(+ 1 2) )");
  editor->GetSelection(&from, &to);
  EXPECT_EQ(from, to);
  vlDefaultInspection = inspection;
}

TEST(ScriptEditor, LargePasteColoursOnceAndTooLargeIsRefused) {
  kvConfigurationCtrl *editor = editorWith("(define a 1)\n");
  // About 1 MB of script in one insertion: coloured once, stored whole.
  std::string block;
  while (block.size() < 1000000) block += "(box 1 2 3) ; a note that makes the line long enough\n";
  const long before = editor->FullColourings();
  editor->SetInsertionPointEnd();
  editor->WriteText(wxString::FromUTF8(block));
  editor->SendTextUpdatedEvent();
  pump(20);
  EXPECT_EQ(editor->FullColourings(), before + 1);
  EXPECT_EQ(std::string(vlVelor->scriptText), std::string(editor->GetValue().utf8_str()));
  EXPECT_GT(std::strlen(vlVelor->scriptText), block.size());
  EXPECT_EQ(colourAt(editor, editor->GetLastPosition() - 3), *wxBLUE);

  // Past the buffer: refused with a message, the stored script unchanged.
  const std::string stored = vlVelor->scriptText;
  editor->SetInsertionPointEnd();
  editor->WriteText(wxString(block.substr(0, 60000)));
  editor->SendTextUpdatedEvent();
  pump(20);
  EXPECT_EQ(std::string(vlVelor->scriptText), stored);
  EXPECT_EQ(std::string(editor->GetValue().utf8_str()), stored);
  EXPECT_EQ(statusText(1).rfind(text(1125), 0), 0u) << statusText(1);
}

TEST(ScriptEditor, FindNextWrapsOnce) {
  kvConfigurationCtrl *editor = editorWith("abc x abc y");
  kvConfigurationCanvas *page = desk()->GetConfigurationCanvas();
  editor->SetCaretPosition(4);
  page->FindNext("abc");
  long from = -1, to = -1;
  editor->GetSelection(&from, &to);
  EXPECT_EQ(from, 6);
  EXPECT_EQ(to, 9);
  page->FindNext("abc");
  editor->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
}

TEST(ReportPage, LinksRunScriptOrOpenAForm) {
  kvReportCanvas *viewer = desk()->GetReportCanvas();
  // Target "script": the address runs as script (and model is emptied first).
  viewer->OnLinkClicked(wxHtmlLinkInfo("(state linked 7)", "script"));
  typeConsoleLine("linked");
  EXPECT_NE(consoleTranscript().find("7.00"), std::string::npos) << consoleTranscript();

  // Any other target (a capital S included) hands a form to the property grid.
  const int32_t action = vlVelor->currentAction;
  viewer->OnLinkClicked(wxHtmlLinkInfo("/forms/site.php", "a-b-c"));
  EXPECT_STREQ(vlDefaultServerPage, "/forms/site.php");
  EXPECT_STREQ(vlDefaultServerFields, "a-b-c");
  EXPECT_EQ(vlVelor->currentAction, 55);
  viewer->OnLinkClicked(wxHtmlLinkInfo("/x.php", "Script"));
  EXPECT_STREQ(vlDefaultServerFields, "Script");

  // A link too long for the 256-byte settings is refused whole.
  viewer->OnLinkClicked(wxHtmlLinkInfo(wxString('p', 300), "a"));
  EXPECT_STREQ(vlDefaultServerPage, "/x.php");
  EXPECT_EQ(statusText(1).rfind(text(1126), 0), 0u) << statusText(1);
  vlVelor->currentAction = action;
}

// A link without target is fetched from the server with an HTTP GET and shown;
// the report buffer keeps the last report. The server is a one-shot loopback
// server in a thread of the test.
TEST(ReportPage, PlainLinkIsFetchedAndShownNotStored) {
  OneShotServer server("<HTML><BODY>Fetched \xD8\xB5\xD9\x81\xD8\xAD\xD8\xA9</BODY></HTML>");
  ASSERT_NE(server.Port(), 0);
  std::snprintf(vlDefaultServerIP, sizeof vlDefaultServerIP, "127.0.0.1");
  vlFormPostPort = server.Port();
  kvRunCommand(1090);
  const std::string kept = vlDefaultReport;
  desk()->GetReportCanvas()->OnLinkClicked(wxHtmlLinkInfo("/pages/one.html?x=1"));
  const std::string request = server.Request();
  EXPECT_TRUE(pumpUntil([] { return !exchanging(); }, 5000));
  vlFormPostPort = 80;
  EXPECT_EQ(request.rfind("GET /pages/one.html?x=1 HTTP/1.0\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("User-agent: Kettam"), std::string::npos) << request;
  EXPECT_NE(shownReport().find("Fetched \xD8\xB5\xD9\x81\xD8\xAD\xD8\xA9"), std::string::npos) << shownReport();
  EXPECT_EQ(std::string(vlDefaultReport), kept);
}

// The Information command against a server that sends its page a byte every
// 2 s, each well within the time-out of a read: the exchange runs away from
// the interface, so real X events (a pointer moved over the report page)
// are answered while it is under way. The exchange's
// deadline (5 s here instead of 30) gives the server up: the page shows
// what came and the status says the server took too long.
TEST(ReportPage, DrippingServerLeavesTheWindowAnswering) {
  OneShotServer server("<HTML><BODY>Slow page ", 2000);
  ASSERT_NE(server.Port(), 0);
  std::snprintf(vlDefaultServerIP, sizeof vlDefaultServerIP, "127.0.0.1");
  std::snprintf(vlDefaultServerPage, sizeof vlDefaultServerPage, "/plugin/index.php");
  vlFormPostPort = server.Port();
  vlFormPostDeadline = 5;
  kvRunCommand(1071);  // the schedule page in front
  const std::string kept = vlDefaultReport;
  kvReportCanvas *viewer = desk()->GetReportCanvas();
  kvRunCommand(55);
  EXPECT_TRUE(exchanging()) << "the command returns while the server is still sending";
  EXPECT_EQ(host()->GetCurrentPage(), viewer);
  EXPECT_NE(shownReport().find(text(28)), std::string::npos) << shownReport();

  // Pings: the pointer moved over the report page by the X server; each
  // motion is handled while the exchange is still under way.
  long motions = 0;
  auto counter = [&motions](wxMouseEvent &event) {
    motions++;
    event.Skip();
  };
  viewer->Bind(wxEVT_MOTION, counter);
  wxUIActionSimulator sim;
  const wxSize size = viewer->GetClientSize();
  for (int ping = 0; ping < 4; ping++) {
    const long before = motions;
    wxStopWatch watch;
    sim.MouseMove(viewer->ClientToScreen(wxPoint(size.x / 4 + ping * 20, size.y / 2)));
    ASSERT_TRUE(pumpUntil([&] { return motions > before; }, 2000)) << "ping " << ping;
    const long answered = watch.Time();
    EXPECT_TRUE(exchanging()) << "ping " << ping << " answered during the exchange";
    std::printf("ping %d answered in %ld ms\n", ping, answered);
    pump(400);
  }
  viewer->Unbind(wxEVT_MOTION, counter);

  ASSERT_TRUE(pumpUntil([] { return !exchanging(); }, 15000));
  const std::string request = server.Request();
  vlFormPostPort = 80;
  vlFormPostDeadline = 30;
  EXPECT_EQ(request.rfind("GET /plugin/index.php?_0=1000&_2=" + std::to_string(vlDefaultLanguage) + " HTTP/1.0\r\n", 0),
            0u)
      << request;
  const std::string shown = shownReport();
  EXPECT_NE(shown.find("Slow page z"), std::string::npos) << shown;
  EXPECT_LT(std::count(shown.begin(), shown.end(), 'z'), 5);
  EXPECT_EQ(statusText(1), text(1117) + " ");
  EXPECT_EQ(std::string(vlDefaultReport), kept);
}

// A server's page larger than the toolkit can lay out without holding the
// window is shown as its text, read a slice at a time from the event loop:
// an event queued once the reply is given to the page is handled before the
// page is whole, so a key pressed then would be too. The whole text comes
// (first and last words, entities read, every row within the view's width)
// and is drawn; the next small page is laid out as HTML again.
TEST(ReportPage, LargeReplyIsShownAsTextBetweenEvents) {
  std::string reply = "HTTP/1.0 200 OK\r\nContent-type: text/html\r\n\r\n<html><head><style>p {}</style></head>"
                      "<body><h1>Rapport \xD8\xAC</h1>";
  int paragraphs = 0;
  for (; reply.size() < 1900 * 1024; paragraphs++)
    reply += "<p>Row " + std::to_string(paragraphs) + " of the table &amp; its words, long enough to wrap once the view "
             "is narrow: " + std::string(120, 'w') + "</p>\n";
  reply += "<p>Last row</p></body></html>";
  kvReportCanvas *viewer = desk()->GetReportCanvas();
  desk()->ShowReportPage();
  pump(100);

  viewer->ShowReply(reply.c_str());
  kvReplyTextView *view = viewer->GetReplyView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->Active());
  EXPECT_EQ(view->GetSize(), viewer->GetClientSize());
  EXPECT_TRUE(view->Building()) << "the call returns with the first slice read";
  bool handled = false, wholeThen = true;
  viewer->CallAfter([&] {
    handled = true;
    wholeThen = !view->Building();
  });
  ASSERT_TRUE(pumpUntil([&] { return handled; }, 5000));
  EXPECT_FALSE(wholeThen) << "the queued event waited for the whole page";
  ASSERT_TRUE(pumpUntil([&] { return !view->Building(); }, 20000));
  EXPECT_EQ(statusText(1), text(1220) + " ");

  const std::wstring &shown = view->Text();
  EXPECT_EQ(shown.rfind(L"Rapport \u062C\nRow 0 of the table & its words", 0), 0u) << wxString(shown.substr(0, 80));
  EXPECT_EQ(shown.substr(shown.size() - 10), L"\nLast row\n");
  size_t widest = 0;
  for (const auto &row : view->Rows()) widest = std::max(widest, row.second);
  const int charWidth = view->GetCharWidth();
  EXPECT_LE(static_cast<int>(widest) * charWidth, view->GetClientSize().x) << widest << " characters";
  EXPECT_GT(view->Rows().size(), static_cast<size_t>(paragraphs));

  // What is on screen: dark text on white, at the top and at the end.
  for (bool end : {false, true}) {
    if (end) view->ScrollToRow(view->Rows().size() - 1);
    view->Update();
    pump(100);
    const wxImage image = onScreen(view);
    ASSERT_TRUE(image.IsOk());
    int dark = 0;
    for (int y = 0; y < std::min(40, image.GetHeight()); y++)
      for (int x = 0; x < image.GetWidth(); x++) dark += isDrawn(image, x, y);
    EXPECT_GT(dark, 20) << (end ? "at the end" : "at the top");
  }

  viewer->ShowReply("HTTP/1.0 200 OK\r\n\r\n<html><body>Small page</body></html>");
  EXPECT_FALSE(view->Active());
  EXPECT_TRUE(view->Text().empty());
  EXPECT_NE(shownReport().find("Small page"), std::string::npos) << shownReport();
}

// The two forms of the property grid, filled through the X server's
// keyboard, in each interface language: the information form (reached by a
// link whose target names its fields) gets the server page and shows the
// reply without storing it; the record form posts its lines and the whole
// reply becomes the report, its body the shown page. Either way the report
// page comes forward with the reply in place of the banner.
TEST(ReportPage, EachFormsReplyIsShown) {
  const int language = vlDefaultLanguage;
  std::snprintf(vlDefaultServerIP, sizeof vlDefaultServerIP, "127.0.0.1");
  for (int lang = 1; lang <= 4; lang++) {
    SCOPED_TRACE("language " + std::to_string(lang));
    vlDefaultLanguage = lang;
    {
      kvRunCommand(1071);
      const std::string kept = vlDefaultReport;
      OneShotServer server("<HTML><BODY>Ville trouv\xC3\xA9" "e " + std::to_string(lang) + "</BODY></HTML>");
      ASSERT_NE(server.Port(), 0);
      vlFormPostPort = server.Port();
      desk()->GetReportCanvas()->OnLinkClicked(wxHtmlLinkInfo("/forms/city.php", "Name-City"));
      pump(100);
      typeIntoParameterCell(2, "Paris");
      const std::string request = server.Request();
      ASSERT_TRUE(pumpUntil([] { return !exchanging(); }, 5000));
      EXPECT_EQ(request.rfind("GET /forms/city.php?_0=1001&_2=" + std::to_string(lang) + "&_3=Paris HTTP/1.0\r\n", 0),
                0u)
          << request;
      EXPECT_EQ(host()->GetCurrentPage(), desk()->GetReportCanvas());
      EXPECT_NE(shownReport().find("Ville trouv\xC3\xA9" "e " + std::to_string(lang)), std::string::npos)
          << shownReport();
      EXPECT_EQ(shownReport().find(text(28)), std::string::npos) << "the banner is gone";
      EXPECT_EQ(std::string(vlDefaultReport), kept) << "the page is shown, not stored";
    }
    {
      kvRunCommand(1071);
      mmClearList(vlVelor->recordLines);
      for (const char *line : {"form\t7", "Name\tAnn", "Age\t30"}) {
        char *copy = static_cast<char *>(mmAllocate(std::strlen(line) + 1));
        std::strcpy(copy, line);
        mmAppendItem(vlVelor->recordLines, copy);
      }
      vlVelor->currentAction = 56;
      kvUpdateParameters();
      pump(100);
      OneShotServer server("<HTML><BODY>Fiche enregistr\xC3\xA9" "e " + std::to_string(lang) + "</BODY></HTML>");
      ASSERT_NE(server.Port(), 0);
      vlFormPostPort = server.Port();
      typeIntoParameterCell(2, "31");
      const std::string request = server.Request();
      ASSERT_TRUE(pumpUntil([] { return !exchanging(); }, 5000));
      EXPECT_NE(request.find("\r\n\r\n__0=1"), std::string::npos) << request;
      EXPECT_NE(request.find("&__5=" + std::to_string(lang) + "&_1=Ann&_2=31"), std::string::npos) << request;
      EXPECT_EQ(host()->GetCurrentPage(), desk()->GetReportCanvas());
      EXPECT_NE(shownReport().find("Fiche enregistr\xC3\xA9" "e " + std::to_string(lang)), std::string::npos)
          << shownReport();
      EXPECT_EQ(shownReport().find("200 OK"), std::string::npos) << "the body only";
      EXPECT_EQ(std::string(vlDefaultReport).rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
      EXPECT_EQ(std::string(desk()->GetParameterPage()->GetGrid()->GetCellValue(2, 0).utf8_str()), "_2");
    }
  }
  vlFormPostPort = 80;
  vlDefaultLanguage = language;
  vlVelor->currentAction = 50;
  kvUpdateParameters();
}

static void click(int x, int y) {
  mouse(wxEVT_MOTION, x, y, false);
  mouse(wxEVT_LEFT_DOWN, x, y, true);
  mouse(wxEVT_LEFT_UP, x, y, false);
  pump(100);
}

// The information tool posts the element's form to the server page: the
// whole reply becomes the report and the report page gets its body, without
// coming forward. With no server set nothing is asked and nothing changes.
TEST(Information, ToolGivesTheReplysBodyToTheReportPage) {
  const wxSize size = floorCanvas()->GetClientSize();
  const int y = size.y / 2, x1 = size.x * 3 / 10, x2 = size.x * 7 / 10;
  const int walls = currentFloorWalls();
  drawWall(x1, x2, y);
  ASSERT_EQ(currentFloorWalls(), walls + 1);
  kvRunCommand(1071);  // the schedule page in front
  wxWindow *front = host()->GetCurrentPage();
  ASSERT_NE(front, desk()->GetReportCanvas());

  const int browser = vlDefaultBrowser;
  std::snprintf(vlDefaultServerIP, sizeof vlDefaultServerIP, "127.0.0.1");
  std::snprintf(vlDefaultServerPage, sizeof vlDefaultServerPage, "/plugin/index.php");
  {
    OneShotServer server("<HTML><BODY>Mur porteur \xD8\xAC</BODY></HTML>");
    ASSERT_NE(server.Port(), 0);
    vlFormPostPort = server.Port();
    vlDefaultBrowser = 1;
    vlVelor->currentAction = 55;
    click((x1 + x2) / 2, y);
    const std::string request = server.Request();
    EXPECT_TRUE(pumpUntil([] { return !exchanging(); }, 5000));
    EXPECT_EQ(request.rfind("POST /plugin/index.php HTTP/1.0\r\n", 0), 0u) << request;
    EXPECT_EQ(host()->GetCurrentPage(), front) << "the report page is not brought forward";
    EXPECT_NE(shownReport().find("Mur porteur \xD8\xAC"), std::string::npos) << shownReport();
    EXPECT_EQ(shownReport().find("200 OK"), std::string::npos) << "the body only: " << shownReport();
    EXPECT_EQ(std::string(vlDefaultReport).rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
  }
  {
    // A server that would answer: a request made all the same would show.
    OneShotServer server("<HTML><BODY>Asked all the same</BODY></HTML>");
    vlFormPostPort = server.Port();
    vlDefaultBrowser = 0;
    const std::string report = vlDefaultReport, shown = shownReport();
    click((x1 + x2) / 2, y);
    EXPECT_EQ(host()->GetCurrentPage(), front);
    EXPECT_EQ(std::string(vlDefaultReport), report);
    EXPECT_EQ(shownReport(), shown);
  }
  vlFormPostPort = 80;
  vlDefaultBrowser = browser;
  vlVelor->currentAction = 50;
}
