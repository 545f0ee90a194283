// The interface test program: the real application with GoogleTest run from
// its event loop once start-up has finished. Arguments after the GoogleTest
// flags are the application's own (the start-up file).
#include <algorithm>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/transaction.h"
#include "panels/parameter_page.h"
#include "reports/prompt_page.h"
#include "tests/app/app_test.h"
#include "tests/support/skip_result.h"
#include "views/floor_canvas.h"

namespace apptest {

// Drives the application's windows from inside its own event loop and reads back what they show.
// Mouse and console helpers hand built events straight to window handlers, parameter-cell typing
// goes through simulated keys, and dialogs and screen reads use GTK and Xlib, with GTK functions
// looked up by name. Helpers whose effects need further events pump the loop before returning. The
// application class at the end holds the test run back until the main loop is running, then passes
// the outcome out as the program's exit code.
kvDesk *desk() { return kvGetDesk(); }
kvFloorCanvas *floorCanvas() { return desk() ? desk()->GetFloorCanvas() : nullptr; }

// The argument true makes a nested Yield return quietly instead of asserting, so this may be
// called while events are already being processed. Time is checked only between rounds, so a slow
// handler can make the wait longer than `ms`.
void pump(int ms) {
  wxStopWatch watch;
  while (watch.Time() < ms) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
}

bool pumpUntil(const std::function<bool()> &done, int ms) {
  wxStopWatch watch;
  while (watch.Time() < ms) {
    if (done()) return true;
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  // One last check counts a condition that came true during the final round; with `ms` 0 this is
  // the only check made.
  return done();
}

void mouse(wxEventType type, int x, int y, bool leftDown) { mouse(floorCanvas(), type, x, y, leftDown); }

// The event is processed synchronously: the handlers have run by the time this returns, but the
// real pointer has not moved. The window is dereferenced at once, so it must exist.
void mouse(wxWindow *canvas, wxEventType type, int x, int y, bool leftDown) {
  wxMouseEvent event(type);
  event.SetEventObject(canvas);
  event.SetId(canvas->GetId());
  event.m_x = x;
  event.m_y = y;
  event.m_leftDown = leftDown;
  canvas->GetEventHandler()->ProcessEvent(event);
}

void drawWall(int x1, int x2, int y) {
  // The tool is set directly in the document, before the first event, so that the canvas handles
  // the whole gesture under it. The release is sent with the button up, as a real release reports
  // it.
  vlVelor->currentAction = 30;
  mouse(wxEVT_MOTION, x1, y, false);
  mouse(wxEVT_LEFT_DOWN, x1, y, true);
  mouse(wxEVT_MOTION, x2, y, true);
  mouse(wxEVT_LEFT_UP, x2, y, false);
  pump(100);
}

void startNewDocument() {
  wxCommandEvent none;
  if (vlDocumentModified()) {
    // The hook answers the save question with No. It also reports a failure when the expected
    // dialog never appears, so an unmodified document has to take the other branch.
    wxTEST_DIALOG(desk()->OnNew(none), wxExpectModal<wxMessageDialog>(wxID_NO));
  } else {
    desk()->OnNew(none);
  }
}

void showSelected(ObjectHeader *element) {
  vlUnselectAll();
  // The flag is set after everything is unselected, and both it and `picked` are in place before
  // the grid is refreshed from them.
  element->selected = 1;
  vlVelor->picked = element;
  vlVelor->currentAction = 50;
  kvUpdateParameters();
  pump(100);
}

std::string statusText(int field) {
  return std::string(desk()->GetStatusBar()->GetStatusText(field).utf8_str());
}

void typeIntoParameterCell(int row, const char *text) {
  wxGrid *grid = desk()->GetParameterPage()->GetGrid();
  grid->SetFocus();
  grid->SetGridCursor(row, 1);
  grid->MakeCellVisible(row, 1);
  pump(100);
  // Simulated keys go to whichever window has the keyboard focus, hence the focus, cursor and pump
  // above. The pump between text and Enter lets the characters arrive before the edit is
  // committed.
  wxUIActionSimulator sim;
  sim.Text(text);
  pump(100);
  sim.Char(WXK_RETURN);
  pump(200);
}

void typeIntoGridCell(wxGrid *grid, int row, int column, const wxString &text) {
  grid->SetGridCursor(row, column);
  grid->EnableCellEditControl();
  // A failed assertion returns from this helper only; the calling test carries on with the failure
  // recorded.
  ASSERT_TRUE(grid->IsCellEditControlShown()) << row << "," << column;
  wxControl *control = grid->GetCellEditor(row, column)->GetControl();
  if (wxTextCtrl *t = dynamic_cast<wxTextCtrl *>(control)) t->SetValue(text);
  else if (wxComboBox *b = dynamic_cast<wxComboBox *>(control)) b->SetValue(text);
  else if (wxCheckBox *k = dynamic_cast<wxCheckBox *>(control)) k->SetValue(text == "1");
  else FAIL() << "no editor control";
  grid->DisableCellEditControl();
  pump(50);
}

void typeConsoleLine(const std::string &line) {
  kvPromptPage *page = desk()->GetPromptPage();
  page->GetInput()->SetValue(wxString::FromUTF8(line));
  // Setting the value alone runs no command, so the Enter event is built by hand and carries the
  // line as its string, as a real one does.
  wxCommandEvent enter(wxEVT_TEXT_ENTER, 1611);
  enter.SetEventObject(page->GetInput());
  enter.SetString(page->GetInput()->GetValue());
  page->GetInput()->GetEventHandler()->ProcessEvent(enter);
}

std::string consoleTranscript() {
  return std::string(desk()->GetPromptPage()->GetTranscript()->GetValue().utf8_str());
}

int currentFloorWalls() {
  Document *d = vlVelor;
  return d && d->currentFloor && d->currentFloor->walls ? (int)d->currentFloor->walls->count : 0;
}

wxImage planImage() {
  wxImage *image = floorCanvas()->Snapshot();
  if (!image) return wxImage();
  // wxImage shares its pixels by reference count, so the copy stays valid after the snapshot is
  // deleted.
  wxImage copy = *image;
  delete image;
  return copy;
}

wxImage onScreen(wxWindow *window) {
  auto display = kvGtkFunction<Display *()>("gdk_x11_get_default_xdisplay");
  Display *x = display ? display() : nullptr;
  if (!x) return wxImage();
  XSync(x, False);
  const wxSize size = window ? window->GetClientSize()
                             : wxSize(DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x)));
  // A right-to-left window mirrors its client x: its client origin maps to
  // the right edge, so the area's left is whichever end lies further left.
  wxPoint at = window ? window->ClientToScreen(wxPoint(0, 0)) : wxPoint(0, 0);
  if (window) at.x = std::min(at.x, window->ClientToScreen(wxPoint(size.x, 0)).x);
  if (size.x <= 0 || size.y <= 0) return wxImage();
  // The root window is read, not the window itself, so whatever overlaps the area is in the
  // picture too. The area must lie wholly on the screen, or the X server answers with an error.
  XImage *shot = XGetImage(x, DefaultRootWindow(x), at.x, at.y, size.x, size.y, AllPlanes, ZPixmap);
  if (!shot) return wxImage();
  wxImage image(size.x, size.y, false);
  unsigned char *rgb = image.GetData();
  for (int row = 0; row < size.y; row++)
    for (int column = 0; column < size.x; column++, rgb += 3) {
      const unsigned long pixel = XGetPixel(shot, column, row);
      // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: a pixel of
      // 0x336699 gives 51, 102, 153.
      rgb[0] = (pixel >> 16) & 255, rgb[1] = (pixel >> 8) & 255, rgb[2] = pixel & 255;
    }
  XDestroyImage(shot);
  return image;
}

namespace {

// Calls `visit` with each modal top-level GTK window on screen until it
// returns true.
template <class Visit>
void forEachModalWindow(Visit &&visit) {
  static auto *toplevels = kvGtkFunction<kvGtkList *()>("gtk_window_list_toplevels");
  static auto *freeList = kvGtkFunction<void(kvGtkList *)>("g_list_free");
  static auto *visible = kvGtkFunction<int(void *)>("gtk_widget_get_visible");
  static auto *modal = kvGtkFunction<int(void *)>("gtk_window_get_modal");
  kvGtkList *list = toplevels();
  for (kvGtkList *node = list; node; node = node->next)
    if (visible(node->data) && modal(node->data) && visit(node->data)) break;
  // Frees the list nodes only; the windows still belong to GTK.
  freeList(list);
}

}  // namespace

// Works in two passes and ends at most one dialog per call. The first looks for wx dialogs whose
// native window is not a GtkDialog, which EndModal can close; the second gives GtkDialog windows a
// response instead. Nested dialogs need a call each.
bool endModalDialog() {
  static auto *isA = kvGtkFunction<int(void *, unsigned long)>("g_type_check_instance_is_a");
  static auto *dialogType = kvGtkFunction<unsigned long()>("gtk_dialog_get_type");
  static auto *messageType = kvGtkFunction<unsigned long()>("gtk_message_dialog_get_type");
  static auto *respond = kvGtkFunction<void(void *, int)>("gtk_dialog_response");
  for (wxWindow *window : wxTopLevelWindows)
    if (auto *dialog = wxDynamicCast(window, wxDialog); dialog && dialog->IsModal() && dialog->IsShown())
      if (!isA(dialog->GetHandle(), dialogType())) {
        dialog->EndModal(wxID_CANCEL);
        return true;
      }
  bool ended = false;
  forEachModalWindow([&](void *window) {
    if (!isA(window, dialogType())) return false;
    respond(window, isA(window, messageType()) ? -9 : -6);  // GTK_RESPONSE_NO, GTK_RESPONSE_CANCEL
    // Records the success and stops the walk in one step.
    return ended = true;
  });
  return ended;
}

wxRect modalDialogRect() {
  static auto *windowOf = kvGtkFunction<void *(void *)>("gtk_widget_get_window");
  static auto *extents = kvGtkFunction<void(void *, int *)>("gdk_window_get_frame_extents");
  wxRect rect;
  forEachModalWindow([&](void *window) {
    void *gdk = windowOf(window);
    // A window without a GDK window has no place on screen yet, so the walk goes on to the next.
    if (!gdk) return false;
    int r[4] = {0, 0, 0, 0};  // a GdkRectangle: x, y, width, height
    extents(gdk, r);
    rect = wxRect(r[0], r[1], r[2], r[3]);
    return true;
  });
  return rect;
}

OneShotServer::OneShotServer(const std::string &body, int trickle) {
  listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
    return;
  // The address left the port at 0, so the system picked a free one, read back here. Listening has
  // already begun, so a client may connect before the thread reaches accept. On the failure
  // returns above, the port stays 0 and no thread starts.
  port = ntohs(address.sin_port);
  server = std::thread([this, body, trickle] {
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) return;
    char buffer[4096];
    // The whole text so far is searched each time, so a blank line split between two reads is
    // still found.
    while (received.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    // A trickled page gives no length, so the client must read on until the connection closes.
    const std::string length = trickle ? "" : "Content-Length: " + std::to_string(body.size()) + "\r\n";
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n" + length + "\r\n" + body;
    // MSG_NOSIGNAL turns a hung-up client into an error return; otherwise SIGPIPE could end the
    // whole test program.
    if (send(client, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) received += "(write failed)";
    bool open = true;
    // With a trickle of 50 the loop lasts about 15 seconds at most (300 times 50 ms); a failed
    // send ends it early.
    for (int i = 0; trickle > 0 && open && i < 300; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(trickle));
      open = send(client, "z", 1, MSG_NOSIGNAL) == 1;
    }
    close(client);
  });
}

std::string OneShotServer::Request() {
  // The join comes first because the thread writes `received` without a lock. It blocks until the
  // exchange is over, so a client must have connected; a second call returns the same text.
  if (server.joinable()) server.join();
  return received;
}

OneShotServer::~OneShotServer() {
  if (listener >= 0) shutdown(listener, SHUT_RDWR);  // a server never reached stops waiting
  if (server.joinable()) server.join();
  // Closed only after the join, so the descriptor number cannot be reused while the thread still
  // holds it.
  if (listener >= 0) close(listener);
}

}  // namespace apptest

// A failed wx assertion fails the running test instead of opening a dialog.
static void failOnAssert(const wxString &file, int line, const wxString &function, const wxString &condition,
                         const wxString &message) {
  // This failure is not fatal: the running case continues after it.
  ADD_FAILURE() << "wx assertion " << condition.utf8_str() << " failed in " << function.utf8_str() << " at "
                << file.utf8_str() << ":" << line << ": " << message.utf8_str();
}

class kvTestApplication : public kvApplication {
 public:
  bool OnInit() override {
    // Set before the base start-up, so that assertions raised while the windows are built are
    // caught too.
    wxSetAssertHandler(failOnAssert);
    // The interface language the main window is first built in (1 to 4).
    if (const char *language = std::getenv("KV_TEST_LANGUAGE")) vlDefaultLanguage = std::atoi(language);
    return kvApplication::OnInit();
  }
  // The splash closes (and start-up ends) after its second; on a loaded
  // machine building the main window takes longer, and the splash's timer
  // fires inside start-up's own event processing, before the main loop runs.
  // Tests started there would end before the loop begins, their
  // ExitMainLoop would find no loop to end, and the program would wait
  // forever after its last case: so the cases always start from the main loop.
  void OnStarted() override {
    started = true;
    if (IsMainLoopRunning()) CallAfter([this] { RunTests(); });
  }
  int OnRun() override {
    // Takes over when start-up finished before the loop; otherwise `started` is still false here
    // and OnStarted queues the cases itself. Either way they are queued once.
    if (started) CallAfter([this] { RunTests(); });
    kvApplication::OnRun();
    // The base class's own return value is dropped. `result` begins at 1, so a loop that ends
    // without running the cases counts as a failure.
    return result;
  }

 private:
  void RunTests() {
    // Let the first paints and size events settle, as a user would see them.
    apptest::pump(300);
    result = kvResultWithSkips(RUN_ALL_TESTS());
    // Destroy sends no close event, so a document left modified by a case raises no question that
    // would hold up the exit.
    if (kvDesk *d = GetDesk()) d->Destroy();
    ExitMainLoop();
  }
  bool started = false;
  int result = 1;
};

wxIMPLEMENT_APP_NO_MAIN(kvTestApplication);

int main(int argc, char **argv) {
  // GoogleTest removes the flags it knows from argv, so it must run before wxEntry reads the rest.
  testing::InitGoogleTest(&argc, argv);
  return wxEntry(argc, argv);
}
