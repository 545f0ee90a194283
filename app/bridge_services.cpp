// The rest of the real bridge: refresh, progress, keys, console, and the
// services whose windows are not built yet.
#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/progress.h"
#include "app/shell/console.h"
#include "app/shell/form_post.h"
#include "model/report_buffer.h"
#include "app/shell/refresh.h"
#include "pages/analysis_canvas.h"
#include "reports/report_canvas.h"
#include "model/document.h"
#include "model/interface_text.h"
#include "model/settings.h"
#include "reports/prompt_page.h"
#include "views/elevation_canvas.h"
#include "views/floor_canvas.h"
#include "views/model_canvas.h"
#include "views/scene/overlays.h"

double dCameraZoom = 1;
double dCameraRotationX = 0;
double dCameraRotationY = 0;

// The window of a view kind that has one in this build.
static wxWindow *viewWindow(kvDesk *desk, int viewKind) {
  switch (viewKind) {
    case 1: return desk->GetFloorCanvas();
    case 2: return desk->GetElevationCanvas();
    case 4: return desk->GetModelCanvas();
    case 8: return desk->GetAnalysisCanvas();
    case 0x200: return desk->GetPresentationCanvas();
    default: return nullptr;
  }
}

void kvRefreshViews(int mask, int flags) {
  kvDesk *desk = kvGetDesk();
  kvRefreshWindows windows;
  windows.present = desk != nullptr;
  windows.resetModelView = [] { kvModelCanvas::ResetView(); };
  windows.rayTrace = [desk] {
    if (kvModelCanvas *view = desk ? desk->GetModelCanvas() : nullptr) view->RayTrace();
  };
  windows.runFlowSimulation = [desk] {
    // The run starts from the event loop once the command that asked for it
    // has returned (its menu check shown); it finds the toggle as it is then.
    if (kvElevationCanvas *view = desk ? desk->GetElevationCanvas() : nullptr)
      view->CallAfter([view] { view->RunFlowSimulation(); });
  };
  windows.update = [desk](int bit) {
    // The three views repaint shown or not; the pages (not built yet) only when shown.
    if (wxWindow *w = viewWindow(desk, bit); w && bit != 8) w->Refresh();
    if (bit >= 0x10 && desk->GetAnalysisHost()) desk->GetAnalysisHost()->UpdatePage(bit);
  };
  kvRefreshViewsWith(mask, flags, windows);
}

void kvRefreshCurrentView() {
  kvDesk *desk = kvGetDesk();
  if (!desk || !vlVelor) return;
  int kind = vlVelor->viewKind;
  if (kind == 8) return;
  if (wxWindow *w = viewWindow(desk, kind)) w->Refresh();
}

void kvGetViewSize(int *width, int *height) {
  kvDesk *desk = kvGetDesk();
  if (!desk || !vlVelor) return;
  wxWindow *w = viewWindow(desk, vlVelor->viewKind);
  if (!w) return;
  wxSize size = w->GetClientSize();
  if (width) *width = size.x;
  if (height) *height = size.y;
}

int kvIsKeyDown(int key) {
  static const wxKeyCode codes[3] = {WXK_CONTROL, WXK_ESCAPE, WXK_SHIFT};
  if (key < 0 || key > 2) return 0;
  // Without a display there is no keyboard to ask (a headless start-up).
  if (!wxTheApp) return 0;
  return wxGetKeyState(codes[key]) ? 1 : 0;
}

static bool yielding = false;

void kvSetProgress(int percent) {
  kvDesk *desk = kvGetDesk();
  wxGauge *gauge = desk ? desk->GetGauge() : nullptr;
  if (!gauge) return;
  // Equal values cost nothing; values outside the range are ignored.
  if (percent == gauge->GetValue() || percent > gauge->GetRange() || percent < 0) return;
  gauge->SetValue(percent);
  // Showing the step costs a repaint of every pane that waits for one (a
  // plan or a chart can take a tenth of a second each), so it is done at most
  // every 100 ms and at the last step, not at each of a loop's hundred steps.
  static auto lastShown = std::chrono::steady_clock::time_point();
  const auto now = std::chrono::steady_clock::now();
  if (percent != gauge->GetRange() && percent != 0 && now - lastShown < std::chrono::milliseconds(100)) return;
  lastShown = now;
  gauge->Update();
  // A layout run shows each new generation on the optimisation page, when
  // that page is in front.
  if (desk->GetAnalysisHost()) desk->GetAnalysisHost()->UpdatePage(0x8000);
  // Let the gauge repaint during long work without letting a command re-enter.
  yielding = true;
  wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
  yielding = false;
}

bool kvIsYieldingForProgress() { return yielding; }

void kvWriteConsole(int text, const wchar_t *line) {
  kvDesk *desk = kvGetDesk();
  kvPromptPage *page = desk ? desk->GetPromptPage() : nullptr;
  if (!page) return;
  page->AppendTranscript(wxString(kvConsoleLine(text, line)));
}

int kvIsReservedGroup(const char *name) {
  std::wstring wide;
  if (!kvUtf8ToWide(name, wide) || wide.empty()) return 0;
  for (int n : {817, 899, 900, 901, 745})
    if (wide == kvApplication::GetText(n).ToStdWstring()) return 1;
  return 0;
}

// The marker and the band are kept as state (views/scene/overlays.h) and
// drawn last by the view's paint: drawing twice to erase does not work on
// GTK3's device contexts. A change repaints the view, which shows it.
void kvDrawSnapMarker(const Vector *point, int kind) {
  if (!point || !vlVelor) return;
  if (kvToggleSnapMarker(*point, kind)) kvRefreshCurrentView();
}

void kvDrawRubberBand(const Vector *first, const Vector *second) {
  if (!first || !second || !vlVelor) return;
  if (kvToggleRubberBand(*first, *second)) kvRefreshCurrentView();
}

void kvRunCommand(int id) {
  kvDesk *desk = kvGetDesk();
  if (!desk || !desk->GetMenuBar()) return;  // no menus: nothing to run
  // A command that no menu item carries still reaches the window's handlers.
  if (!desk->GetMenuBar()->FindItem(id)) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(desk);
    desk->HandleWindowEvent(event);
    return;
  }
  desk->ProcessCommand(id);
}

void kvSendRemoteCommand(const wchar_t *text) {
  if (kvDesk *desk = kvGetDesk()) desk->SendRemoteCommand(text ? wxString(text) : wxString());
}

// The server forms' progress: the connecting banner (state -1), the report
// page brought forward (0), or a failure message of that text number.
void kvShowServerState(int state) {
  kvDesk *desk = kvGetDesk();
  if (!desk) return;
  if (state < 0) {
    // The exchange runs away from the interface: the banner paints as soon
    // as the event loop runs again.
    if (kvReportCanvas *canvas = desk->GetReportCanvas()) canvas->ShowConnecting();
  } else if (state == 0) {
    desk->ShowReportPage();
  } else {
    kvAlert(wxString(vlGetText(state)), wxString(vlGetText(3)), desk);
  }
}

void kvShowServerReply(const char *reply) {
  kvDesk *desk = kvGetDesk();
  if (kvReportCanvas *canvas = desk ? desk->GetReportCanvas() : nullptr) {
    canvas->ShowReply(reply);
    desk->ShowReportPage();
  }
}

// The information tool's request: the element's form posted to the server
// page, on a worker thread. The whole reply is kept in the report buffer and
// its body given to the report page, which is not brought forward: the reply
// is seen when the report page is the one shown. A failed post says so; with
// no server set nothing is asked and nothing changes.
void kvShowObjectInformation(ObjectHeader *element) {
  if (vlDefaultBrowser == 0) return;
  const std::string host(vlDefaultServerIP, strnlen(vlDefaultServerIP, sizeof vlDefaultServerIP));
  const std::string page(vlDefaultServerPage, strnlen(vlDefaultServerPage, sizeof vlDefaultServerPage));
  const std::string request = vlFormRequest(host.c_str(), page.c_str(), vlInformationForm(element));
  kvExchangeWithServer(
      std::make_shared<vlExchange>(), [host, request](vlExchange &x) { vlExchangeWith(x, host.c_str(), request); },
      [](vlExchange &x) {
        const int text = vlExchangeText(x);
        kvDesk *desk = kvGetDesk();
        if (text) kvShowStatus(text, "");
        if (!x.result) {
          if (!text && desk) kvAlert(wxString(vlGetText(29)), wxString(vlGetText(3)), desk);
          return;
        }
        const char *reply = x.reply.get();
        if (!vlReplaceReport(reply, std::strlen(reply))) kvShowStatus(1127, "");
        if (kvReportCanvas *canvas = desk ? desk->GetReportCanvas() : nullptr) canvas->ShowReply(reply);
      });
}
