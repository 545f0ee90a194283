// The language switch and the pane layout, the page commands, the information
// and help commands, the presentation page and the printout, in the running
// application: what a user sees after each command (menus, tips, status and
// console texts, direction, the pages in front, the printed page's pixels).
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/aui/aui.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "app/shell/command_table.h"
#include "app/shell/form_post.h"
#include "editing/action.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/native_file.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "pages/presentation_canvas.h"
#include "pages/printout.h"
#include "reports/prompt_page.h"
#include "reports/report_canvas.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"
#include "views/scene/page_drawing.h"

using namespace apptest;

namespace {

std::string text(int n) { return std::string(kvApplication::GetText(n).utf8_str()); }

void command(int id) { kvRunCommand(id); }

wxAuiManager &panes() { return *wxAuiManager::GetManager(desk()); }

kvAnalysisCanvas *host() { return desk()->GetAnalysisHost(); }

std::string scratch(const char *name) {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f = std::filesystem::temp_directory_path() / ("velor_language_" + std::to_string(getpid()));
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f;
  }();
  return (folder / name).string();
}

// Switches to `language` (1 to 4) with its command, as the Help menu does.
void switchTo(int language) {
  command(1092 + language);
  pump(150);
  ASSERT_EQ(vlDefaultLanguage, language);
}

std::string toolTip(wxAuiToolBar *bar, int id) {
  wxAuiToolBarItem *tool = bar ? bar->FindTool(id) : nullptr;
  return tool ? std::string(tool->GetShortHelp().utf8_str()) : std::string("(no tool)");
}

// Whether `handler` has a handler bound for events of `type` from `id`. The
// table is the toolkit's own, read through a derived view of the handler.
struct BoundHandlers : wxEvtHandler {
  static bool Has(wxEvtHandler *handler, wxEventType type, int id) {
    const DynamicEvents *events = static_cast<BoundHandlers *>(handler)->m_dynamicEvents;
    if (!events) return false;
    for (const wxDynamicEventTableEntry *e : *events) {
      if (!e || e->m_eventType != type) continue;
      if (e->m_id == wxID_ANY || e->m_id == id || (e->m_lastId != wxID_ANY && id >= e->m_id && id <= e->m_lastId))
        return true;
    }
    return false;
  }
};

// Answers the modal dialog of class D with `answer` (OK unless told) and
// keeps what `read` takes from it.
template <class D>
class ExpectAndRead : public wxExpectModalBase<D> {
 public:
  ExpectAndRead(wxString *seen, wxString (*read)(D *), int answer = wxID_OK)
      : seen(seen), read(read), answer(answer) {}

 protected:
  int OnInvoked(D *dialog) const override {
    *seen = read(dialog);
    return answer;
  }

 private:
  wxString *seen;
  wxString (*read)(D *);
  int answer;
};

}  // namespace

// Every item of the six menus and every tool of the two toolbars reaches a
// handler of the main window.
TEST(Commands, EveryMenuItemAndToolHasAHandler) {
  for (int m = 0; m < kvMenuCount; m++)
    for (int i = 0; i < kvMenus[m].count; i++) {
      const kvMenuItem &item = kvMenus[m].items[i];
      if (item.kind != kvItemSeparator) EXPECT_TRUE(BoundHandlers::Has(desk(), wxEVT_MENU, item.id)) << item.id;
    }
  for (const kvToolbarTool *tools : {kvGenericTools, kvDisplayTools})
    for (int i = 0; i < (tools == kvGenericTools ? kvGenericToolCount : kvDisplayToolCount); i++)
      if (tools[i].kind != kvItemSeparator) EXPECT_TRUE(BoundHandlers::Has(desk(), wxEVT_TOOL, tools[i].id)) << tools[i].id;
  EXPECT_TRUE(BoundHandlers::Has(desk(), wxEVT_BUTTON, 55));  // Information in the tools pane
}

// Every language: menus, tool tips, the status bar and the console's notes in
// it; the main window right to left in Arabic only, the plan never mirrored;
// the item of the language in use disabled.
TEST(Language, EveryLanguageRebuildsTheWholeInterface) {
  for (int language : {2, 3, 4, 1}) {
    switchTo(language);
    SCOPED_TRACE(language);
    wxMenuBar *bar = desk()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const int titles[6] = {10, 48, 150, 205, 161, 444};
    for (int m = 0; m < 6; m++) EXPECT_EQ(std::string(bar->GetMenuLabel(m).utf8_str()), text(titles[m]));
    for (int id = 1093; id <= 1096; id++) EXPECT_EQ(bar->IsEnabled(id), id - 1092 != language) << id;
    EXPECT_EQ(toolTip(desk()->GetDisplayToolbar(), 1040), text(679));
    EXPECT_EQ(toolTip(desk()->GetGenericToolbar(), 5014), text(451));
    EXPECT_EQ(statusText(1), text(1));
    EXPECT_EQ(desk()->GetLayoutDirection(), language == 1 ? wxLayout_RightToLeft : wxLayout_LeftToRight);
    EXPECT_EQ(floorCanvas()->GetLayoutDirection(), wxLayout_LeftToRight);
    EXPECT_TRUE(floorCanvas()->IsShownOnScreen());
    EXPECT_EQ(vlVelor->currentAction, 50);

    typeConsoleLine("(1 2)");  // a note of the interpreter
    EXPECT_NE(consoleTranscript().find(text(1082)), std::string::npos) << consoleTranscript();
  }
}

// The width the toolkit gives the accelerator beside the label of menu item
// `id` (0 when it writes none), measured as the menu lays the label out.
int toolkitAcceleratorWidth(wxMenuItem *item) {
  static auto *childOf = kvGtkFunction<void *(void *)>("gtk_bin_get_child");
  static auto *accelLabelType = kvGtkFunction<unsigned long()>("gtk_accel_label_get_type");
  static auto *isA = kvGtkFunction<int(void *, unsigned long)>("g_type_check_instance_is_a");
  static auto *measure = kvGtkFunction<void(void *, int *, int *)>("gtk_widget_get_preferred_width");
  static auto *accelWidth = kvGtkFunction<unsigned(void *)>("gtk_accel_label_get_accel_width");
  if (!childOf || !accelLabelType || !isA || !measure || !accelWidth || !item->GetMenuItem()) return -1;
  void *label = childOf(item->GetMenuItem());
  if (!label || !isA(label, accelLabelType())) return 0;
  int least = 0, natural = 0;
  measure(label, &least, &natural);
  return int(accelWidth(label));
}

// No item writes a toolkit accelerator beside its label (a stock item whose
// shortcut was dropped wrote "-/-"): the key, where the language binds one,
// is in the label itself, in Arabic and English alike.
TEST(Language, MenuItemsShowTheirKeyOrNothing) {
  for (int language : {1, 2}) {
    switchTo(language);
    SCOPED_TRACE(language);
    wxMenuBar *bar = desk()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    for (int m = 0; m < kvMenuCount; m++)
      for (int i = 0; i < kvMenus[m].count; i++) {
        const kvMenuItem &item = kvMenus[m].items[i];
        if (item.kind == kvItemSeparator) continue;
        wxMenuItem *shown = bar->FindItem(item.id);
        ASSERT_NE(shown, nullptr) << item.id;
        EXPECT_EQ(toolkitAcceleratorWidth(shown), 0) << item.id << " " << shown->GetItemLabel().utf8_str();
      }
    // New shows the key of this language after its label.
    const std::string label(bar->FindItem(wxID_NEW)->GetItemLabel().utf8_str());
    const std::string key = language == 1 ? "^D" : "^N";
    EXPECT_EQ(label.substr(label.size() - key.size()), key) << label;
  }
  switchTo(1);
}

// The dialogs the program opens speak the interface language: a message
// box's one button says OK (in Arabic "agreed", not GTK's "yes"), the About
// box has a button that closes it, the page setup dialog's title and the file
// dialog's column headings are translated.
TEST(Language, DialogsSpeakTheInterfaceLanguage) {
  const struct {
    int language;
    const char *ok, *close, *pageSetup, *type;
  } cases[] = {
      {1, "موافق", "أغلق", "إعداد الصفحة", "النوع"},
      {2, "OK", "Close", "Page Setup", "Type"},
      {3, nullptr, "Fermer", nullptr, "Type"},
      {4, nullptr, "Cerrar", nullptr, "Tipo"},
  };
  for (const auto &c : cases) {
    switchTo(c.language);
    SCOPED_TRACE(c.language);
    wxString ok;
    wxTEST_DIALOG(kvShowServerState(29), ExpectAndRead<wxMessageDialog>(&ok, [](wxMessageDialog *box) {
                    wxString label = box->GetOKLabel();  // with GTK's mnemonic mark
                    label.Replace("_", "");
                    return label;
                  }));
    EXPECT_FALSE(ok.empty());
    if (c.ok) EXPECT_EQ(std::string(ok.utf8_str()), c.ok);

    wxString close;
    wxTEST_DIALOG(command(wxID_ABOUT), ExpectAndRead<wxDialog>(&close, [](wxDialog *about) {
                    auto *button = wxDynamicCast(about->FindWindow(wxID_OK), wxButton);
                    return button && button->IsShown() ? button->GetLabelText() : wxString("(no button)");
                  }));
    EXPECT_EQ(std::string(close.utf8_str()), c.close);

    const wxString title = wxGetTranslation("Page Setup");
    if (c.pageSetup) EXPECT_EQ(std::string(title.utf8_str()), c.pageSetup);
    else EXPECT_NE(title, "Page Setup");

    wxString headings;
    wxTEST_DIALOG(command(1024), ExpectAndRead<wxFileDialog>(&headings, [](wxFileDialog *dialog) {
                    static auto *title = kvGtkFunction<const char *(void *)>("gtk_tree_view_column_get_title");
                    wxString all;
                    kvForEachTreeColumn(dialog->GetHandle(), [&](void *column) {
                      const char *heading = title ? title(column) : nullptr;
                      if (heading && *heading) all += wxString::FromUTF8(heading) + "|";
                    });
                    return all;
                  }, wxID_CANCEL));
    EXPECT_NE(headings.Find(wxString::FromUTF8(c.type) + "|"), wxNOT_FOUND) << headings.utf8_str();
    if (std::strcmp(c.type, "Type") != 0) EXPECT_EQ(headings.Find("Type|"), wxNOT_FOUND) << headings.utf8_str();
  }
  switchTo(1);
}

// The scale read-out shows the scale the plan is drawn at, in every language
// and right after each switch, whatever view the pointer was last in.
TEST(Language, ScaleReadOutFollowsThePlanAcrossSwitches) {
  Matrix &plan = vlVelor->viewTransforms[vlPlanTransform][0];
  const Matrix kept = plan;
  const int32_t kind = vlVelor->viewKind;
  plan.m[0][0] = 13.7 / 187.5, plan.m[0][1] = plan.m[0][2] = 0;
  vlVelor->viewKind = 0x10;  // the kind a new document starts with
  // The X pointer rests on the status bar: no view reports the pointer.
  wxStatusBar *bar = desk()->GetStatusBar();
  wxUIActionSimulator().MouseMove(bar->ClientToScreen(wxPoint(bar->GetClientSize().x / 2, 4)));
  pump(50);
  const int first = vlDefaultLanguage;
  for (int i = 1; i <= 4; i++) {  // each language once, each switch a real one
    const int language = (first + i - 1) % 4 + 1;
    switchTo(language);
    EXPECT_EQ(statusText(4), text(775) + " 1/187") << language;
  }
  plan = kept;
  vlVelor->viewKind = kind;
  kvShowScale();
}

// The windows retired by a switch live, hidden, until the next switch; the
// console starts empty but the interpreter keeps what was defined; a pane
// closed before and the page in front come back as they were.
TEST(Language, RebuildKeepsLayoutAndDefinitionsNotTheTranscript) {
  switchTo(1);
  typeConsoleLine("(state kept-over 7)");
  panes().GetPane("Prompt pane").Hide();
  panes().Update();
  command(1075);  // the sun-mask page in front
  wxWeakRef<wxWindow> firstPlan(floorCanvas());

  switchTo(2);
  EXPECT_TRUE(firstPlan);
  EXPECT_FALSE(firstPlan->IsShown());
  EXPECT_NE(floorCanvas(), firstPlan.get());
  EXPECT_FALSE(desk()->GetPromptPage()->IsShown());
  EXPECT_FALSE(panes().GetPane("Prompt pane").IsShown());
  EXPECT_EQ(host()->GetCurrentPage(), host()->GetPage(kvAnalysisCanvas::maskPage));
  EXPECT_TRUE(host()->GetPage(kvAnalysisCanvas::maskPage)->IsShown());
  EXPECT_FALSE(host()->GetPage(kvAnalysisCanvas::scheduleCanvas)->IsShown());

  command(1038);  // the side panes back
  EXPECT_TRUE(consoleTranscript().empty()) << consoleTranscript();
  typeConsoleLine("kept-over");
  EXPECT_NE(consoleTranscript().find("7"), std::string::npos) << consoleTranscript();

  switchTo(1);
  EXPECT_FALSE(firstPlan);  // destroyed by the second rebuild
  command(1071);
}

// A document saved in French comes back in French in an interface that was
// switched to Arabic; the same language and layout again rebuild nothing.
TEST(Language, OpenBringsTheFilesLanguage) {
  switchTo(3);
  const std::string path = scratch("french.vlf");
  wxTEST_DIALOG(command(5004), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  ASSERT_TRUE(std::filesystem::exists(path));
  switchTo(1);
  ASSERT_EQ(std::string(desk()->GetMenuBar()->GetMenuLabel(0).utf8_str()), text(10));

  wxTEST_DIALOG(command(5000), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  pump(100);
  EXPECT_EQ(vlDefaultLanguage, 3);
  EXPECT_EQ(std::string(desk()->GetMenuBar()->GetMenuLabel(0).utf8_str()), text(10));
  EXPECT_EQ(text(10).find("Fichier"), 0u) << "the French title of the File menu";
  EXPECT_EQ(desk()->GetLayoutDirection(), wxLayout_LeftToRight);

  wxWeakRef<wxWindow> plan(floorCanvas());
  wxTEST_DIALOG(command(5000), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  pump(100);
  EXPECT_EQ(floorCanvas(), plan.get());  // not rebuilt

  // Dropped on the window, the file brings its language too.
  switchTo(1);
  wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{wxString::FromUTF8(path)});  // the event frees it
  desk()->GetEventHandler()->ProcessEvent(drop);
  pump(100);
  EXPECT_EQ(vlDefaultLanguage, 3);
  EXPECT_EQ(std::string(desk()->GetMenuBar()->GetMenuLabel(0).utf8_str()), text(10));
  switchTo(1);
}

// A rebuild during a collaboration keeps New, Open, Save, Connection, Import
// and the console disabled and Disconnection enabled.
TEST(Language, RebuildWhileConnectedKeepsTheConnectionState) {
  vlVelor->connected = 1;
  switchTo(2);
  wxMenuBar *bar = desk()->GetMenuBar();
  for (int id : {5002, 5000, 5003, 1021, 1024}) EXPECT_FALSE(bar->IsEnabled(id)) << id;
  EXPECT_TRUE(bar->IsEnabled(1022));
  EXPECT_FALSE(desk()->GetPromptPage()->IsEnabled());
  vlVelor->connected = 0;
  switchTo(1);
  bar = desk()->GetMenuBar();
  for (int id : {5002, 5000, 5003, 1021, 1024}) EXPECT_TRUE(bar->IsEnabled(id)) << id;
  EXPECT_FALSE(bar->IsEnabled(1022));
  EXPECT_TRUE(desk()->GetPromptPage()->IsEnabled());
}

// With the analysis pane hidden a page command changes the page in front and
// leaves the pane hidden; Presentation keeps the current tool.
TEST(PageCommands, SwitchThePageOfAHiddenPane) {
  panes().GetPane("Analysis canvas").Hide();
  panes().Update();
  vlVelor->currentAction = 30;
  command(1078);
  EXPECT_EQ(host()->GetCurrentPage(), desk()->GetPresentationCanvas());
  EXPECT_FALSE(host()->IsShown());
  EXPECT_EQ(vlVelor->currentAction, 30);
  command(1084);
  EXPECT_EQ(host()->GetCurrentPage(), host()->GetPage(kvAnalysisCanvas::stressPage));
  EXPECT_FALSE(desk()->GetPresentationCanvas()->IsShown());
  panes().GetPane("Analysis canvas").Show();
  panes().Update();
  pump(100);
  EXPECT_TRUE(host()->GetPage(kvAnalysisCanvas::stressPage)->IsShownOnScreen());
  vlVelor->currentAction = 50;
  // Distribution on shows the group page, off the schedule page.
  command(1050);
  EXPECT_EQ(host()->GetCurrentPage(), host()->GetPage(kvAnalysisCanvas::groupPage));
  command(1050);
  EXPECT_EQ(host()->GetCurrentPage(), host()->GetPage(kvAnalysisCanvas::scheduleCanvas));
}

// The presentation page in front of the analysis host, painted once.
static wxWindow *shownPresentationPage() {
  command(1078);
  pump(150);
  return desk()->GetPresentationCanvas();
}

// The wheel over the presentation page zooms (without keys) or pans by a
// tenth of the page (Ctrl across, Shift down, against the turn), and gives
// the tool in hand back.
TEST(PresentationPage, WheelZoomsAndPansByATenth) {
  wxWindow *page = shownPresentationPage();
  ASSERT_TRUE(page->IsShownOnScreen());
  const wxSize size = page->GetClientSize();
  Matrix &m = vlVelor->viewTransforms[vlPresentationTransform][0];
  auto wheel = [&](int rotation, bool ctrl, bool shift) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.SetEventObject(page);
    event.m_x = size.x / 2;
    event.m_y = size.y / 2;
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    event.m_controlDown = ctrl;
    event.m_shiftDown = shift;
    page->GetEventHandler()->ProcessEvent(event);
  };
  vlVelor->currentAction = 29;  // the sheet-view tool
  const struct {
    int rotation;
    bool ctrl, shift;
    double dx, dy;  // pixels the page moves
  } pans[] = {
      {-120, true, false, size.x / 10.0, 0},   {120, true, false, -size.x / 10.0, 0},
      {-120, false, true, 0, size.y / 10.0},   {120, false, true, 0, -size.y / 10.0},
      {-120, true, true, size.x / 10.0, size.y / 10.0},
  };
  for (const auto &p : pans) {
    const double x = m.m[3][0], y = m.m[3][1];
    wheel(p.rotation, p.ctrl, p.shift);
    EXPECT_NEAR(m.m[3][0] - x, p.dx, 1e-6) << p.rotation << p.ctrl << p.shift;
    EXPECT_NEAR(m.m[3][1] - y, p.dy, 1e-6) << p.rotation << p.ctrl << p.shift;
    EXPECT_EQ(vlVelor->currentAction, 29);
  }
  const double scale = std::fabs(m.m[0][0]);
  wheel(-120, false, false);
  EXPECT_GT(std::fabs(m.m[0][0]), scale * 1.01);
  wheel(120, false, false);
  wheel(120, false, false);
  EXPECT_LT(std::fabs(m.m[0][0]), scale * 0.99);
  EXPECT_EQ(vlVelor->currentAction, 29);
  vlVelor->currentAction = 50;
}

// The pointer on the presentation page reaches the sheet-view tool: a left
// press, drag and release insert a view; right-button presses are only
// hovers; leaving the page during a drag ends it there.
TEST(PresentationPage, PointerReachesTheTool) {
  wxWindow *page = shownPresentationPage();
  ASSERT_TRUE(page->IsShownOnScreen());
  const wxSize size = page->GetClientSize();
  auto views = [] { return vlVelor->views ? int(vlVelor->views->count) : 0; };
  const int x1 = size.x * 3 / 10, y1 = size.y * 3 / 10, x2 = size.x * 6 / 10, y2 = size.y * 6 / 10;
  const struct {
    const char *gesture;
    wxEventType press, release;
    bool leave;  // the pointer leaves the page instead of the release
    int added;
  } gestures[] = {
      {"left drag", wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, false, 1},
      {"right drag", wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, false, 0},
      {"left drag out of the page", wxEVT_LEFT_DOWN, wxEVT_LEAVE_WINDOW, true, 1},
  };
  for (const auto &g : gestures) {
    SCOPED_TRACE(g.gesture);
    command(29);  // the sheet-view tool
    ASSERT_EQ(vlVelor->currentAction, 29);
    const int before = views();
    const bool left = g.press == wxEVT_LEFT_DOWN;
    vlVelor->viewKind = 1;
    mouse(page, wxEVT_MOTION, x1, y1, false);
    mouse(page, g.press, x1, y1, left);
    mouse(page, wxEVT_MOTION, (x1 + x2) / 2, (y1 + y2) / 2, left);
    mouse(page, wxEVT_MOTION, x2, y2, left);
    mouse(page, g.release, x2, y2, false);
    pump(50);
    EXPECT_EQ(views(), before + g.added);
    EXPECT_EQ(vlVelor->phase, vlPhaseHover);
    EXPECT_EQ(vlVelor->viewKind, 1);  // the page gives the view kind back
  }
  // The new view is outlined on the page where it was drawn.
  wxBitmap shown(size.x, size.y);
  {
    wxMemoryDC dc(shown);
    kvPresentationCanvas::DrawPage(dc, size.x, size.y);
  }
  const wxImage image = shown.ConvertToImage();
  int dark = 0;
  for (int x = x1 + 5; x < x2 - 5; x++) dark += isDrawn(image, x, y1) || isDrawn(image, x, y1 - 1) || isDrawn(image, x, y1 + 1);
  EXPECT_GT(dark, (x2 - x1 - 10) * 8 / 10);
  vlVelor->currentAction = 50;
  command(1071);
}

// The page repaints after a pointer event only when its drawing changed (the
// plus at the pointer moved), and takes no pointer while another application
// is the active one.
TEST(PresentationPage, RepaintsOnlyForAChangeAndOnlyWhileActive) {
  wxWindow *page = shownPresentationPage();
  ASSERT_TRUE(page->IsShownOnScreen());
  wxTheApp->SetActive(true, page);
  const wxSize size = page->GetClientSize();
  command(29);  // the sheet-view tool
  mouse(page, wxEVT_MOTION, size.x / 3, size.y / 3, false);
  pump(100);
  const int painted = kvPresentationCanvas::PaintCount();
  for (int i = 0; i < 3; i++) mouse(page, wxEVT_MOTION, size.x / 3, size.y / 3, false);
  pump(100);
  EXPECT_EQ(kvPresentationCanvas::PaintCount(), painted) << "the pointer stood still";
  mouse(page, wxEVT_MOTION, size.x / 2, size.y / 2, false);
  pump(100);
  EXPECT_GT(kvPresentationCanvas::PaintCount(), painted) << "the plus moved";

  const int views = vlVelor->views ? int(vlVelor->views->count) : 0;
  const Vector pointer = vlVelor->pointer;
  wxTheApp->SetActive(false, nullptr);
  const int x1 = size.x * 3 / 10, y1 = size.y * 3 / 10, x2 = size.x * 6 / 10, y2 = size.y * 6 / 10;
  mouse(page, wxEVT_MOTION, x1, y1, false);
  mouse(page, wxEVT_LEFT_DOWN, x1, y1, true);
  mouse(page, wxEVT_MOTION, x2, y2, true);
  mouse(page, wxEVT_LEFT_UP, x2, y2, false);
  wxTheApp->SetActive(true, page);
  EXPECT_EQ(vlVelor->views ? int(vlVelor->views->count) : 0, views) << "a drag while inactive added a view";
  EXPECT_EQ(std::memcmp(&pointer, &vlVelor->pointer, sizeof pointer), 0);
  EXPECT_EQ(vlVelor->phase, vlPhaseHover);
  vlVelor->currentAction = 50;
  command(1071);
  pump(50);
}

namespace {

// The box of the pixels of colour (r, g, b) in `image`; false when none.
bool boxOf(const wxImage &image, int r, int g, int b, wxRect *box) {
  int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
  for (int y = 0; y < image.GetHeight(); y++)
    for (int x = 0; x < image.GetWidth(); x++)
      if (image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return false;
  *box = wxRect(wxPoint(left, top), wxPoint(right, bottom));
  return true;
}

bool isBlack(const wxImage &image, int x, int y) {
  return image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
}
bool isWhite(const wxImage &image, int x, int y) {
  return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
}

// Prints page 1 of a printout into a memory bitmap of w x h device units.
wxImage printInto(int w, int h, bool *printed) {
  wxBitmap bitmap(w, h);
  wxMemoryDC dc(bitmap);
  kvPrintout printout;
  printout.SetDC(&dc);
  *printed = printout.OnPrintPage(1);
  printout.SetDC(nullptr);
  dc.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

}  // namespace

// The presentation printed on A4 and A0 sheets: the page's window scaled by
// the smaller ratio, centred and framed, the sheet drawn at the same scale,
// and the page's transform exactly as it was afterwards.
TEST(Printout, PresentationOnA4AndA0) {
  command(1078);
  pump(150);
  wxWindow *page = desk()->GetPresentationCanvas();
  ASSERT_TRUE(page->IsShownOnScreen());
  vlVelor->viewKind = 0x200;
  vlVelor->currentAction = 54;  // the sheet fitted to the page
  vlPointerEvent(0, 0, vlPhaseRelease);
  vlVelor->currentAction = 50;
  const wxSize view = page->GetClientSize();

  // The page as the window shows it: the sheet's shadow.
  wxBitmap shown(view.x, view.y);
  wxRect shadow;
  {
    wxMemoryDC dc(shown);
    kvPresentationCanvas::DrawPage(dc, view.x, view.y);
  }
  ASSERT_TRUE(boxOf(shown.ConvertToImage(), 108, 108, 108, &shadow));

  const Matrix before[2] = {vlVelor->viewTransforms[vlPresentationTransform][0],
                            vlVelor->viewTransforms[vlPresentationTransform][1]};
  const struct {
    const char *paper;
    int w, h;  // device units: 10 per mm for A4, 1 per mm for A0 landscape
  } sheets[] = {{"A4", 2100, 2970}, {"A0", 1189, 841}};
  for (const auto &sheet : sheets) {
    SCOPED_TRACE(sheet.paper);
    bool printed = false;
    vlVelor->viewKind = 0x200;
    const wxImage image = printInto(sheet.w, sheet.h, &printed);
    ASSERT_TRUE(printed);
    const double s = std::min(double(sheet.w) / view.x, double(sheet.h) / view.y);
    const double left = (sheet.w - view.x * s) / 2, top = (sheet.h - view.y * s) / 2;
    EXPECT_NEAR(dPageClipLeft, left, 1e-9);
    EXPECT_NEAR(dPageClipTop, top, 1e-9);
    EXPECT_NEAR(dPageClipWidth, view.x * s, 1e-9);
    EXPECT_NEAR(dPageClipHeight, view.y * s, 1e-9);
    // The frame on the area's edges; paper outside it left white.
    const int l = int(left), t = int(top), r = int(left) + int(view.x * s) - 1, b = int(top) + int(view.y * s) - 1;
    EXPECT_TRUE(isBlack(image, l, (t + b) / 2));
    EXPECT_TRUE(isBlack(image, r, (t + b) / 2));
    EXPECT_TRUE(isBlack(image, (l + r) / 2, t));
    EXPECT_TRUE(isBlack(image, (l + r) / 2, b));
    if (l > 1) EXPECT_TRUE(isWhite(image, l - 2, (t + b) / 2));
    if (t > 1) EXPECT_TRUE(isWhite(image, (l + r) / 2, t - 2));
    // The sheet's shadow where the window shows it, scaled by s (a window
    // pixel of rounding at either end).
    wxRect printedShadow;
    ASSERT_TRUE(boxOf(image, 108, 108, 108, &printedShadow));
    EXPECT_NEAR(printedShadow.GetLeft(), left + shadow.GetLeft() * s, 2 * s + 2);
    EXPECT_NEAR(printedShadow.GetTop(), top + shadow.GetTop() * s, 2 * s + 2);
    EXPECT_NEAR(printedShadow.GetRight(), left + shadow.GetRight() * s, 2 * s + 2);
    EXPECT_NEAR(printedShadow.GetBottom(), top + shadow.GetBottom() * s, 2 * s + 2);
    // Printing leaves the page's transform as it was, to the last bit.
    EXPECT_EQ(std::memcmp(before, vlVelor->viewTransforms[vlPresentationTransform], sizeof before), 0);
  }

  // The printout has one page.
  kvPrintout printout;
  EXPECT_TRUE(printout.HasPage(1));
  EXPECT_FALSE(printout.HasPage(2));
  int from = 0, to = 0, first = 0, last = 0;
  printout.GetPageInfo(&first, &last, &from, &to);
  EXPECT_EQ(first + last + from + to, 4);
  command(1071);
}

// The plan prints the picture it shows; a view with no picture prints
// nothing and says so.
TEST(Printout, PlanPrintsItsPictureAndAnEmptyViewFails) {
  typeConsoleLine("(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 0 0 3 '(-2 0 2 0))");
  pump(200);
  const wxImage plan = planImage();
  ASSERT_TRUE(plan.IsOk());
  int drawnInPlan = 0;
  for (int y = 0; y < plan.GetHeight(); y++)
    for (int x = 0; x < plan.GetWidth(); x++) drawnInPlan += isDrawn(plan, x, y);
  ASSERT_GT(drawnInPlan, 0);

  vlVelor->viewKind = 1;
  bool printed = false;
  const int w = plan.GetWidth() * 2, h = plan.GetHeight() * 3;
  const wxImage image = printInto(w, h, &printed);
  EXPECT_TRUE(printed);
  // Twice the size, centred vertically: the same picture, scaled.
  const int top = (h - plan.GetHeight() * 2) / 2;
  int drawnInPrint = 0;
  for (int y = top + 2; y < top + plan.GetHeight() * 2 - 2; y++)
    for (int x = 2; x < w - 2; x++) drawnInPrint += isDrawn(image, x, y);
  EXPECT_GT(drawnInPrint, drawnInPlan * 2);
  EXPECT_LT(drawnInPrint, drawnInPlan * 8);
  for (int x = 0; x < w; x += 7) EXPECT_TRUE(isWhite(image, x, top / 2)) << x;

  vlVelor->viewKind = 2;  // the elevation prints its picture too
  printInto(200, 300, &printed);
  EXPECT_TRUE(printed);
  // A view with no picture of its own (the analysis pane in front, whose
  // page in front is not a chart) is refused, never printed as an empty page.
  vlVelor->viewKind = 8;
  printInto(200, 300, &printed);
  EXPECT_FALSE(printed);
  vlVelor->viewKind = 1;
}

// Review and Print with no maximised pane open nothing and say in the status
// bar, in each language, which panes they print; with the plan maximised the
// preview frame opens at 600 x 650 and the plan keeps its transform.
TEST(Printout, ReviewOpensThePreviewOfTheMaximisedPlan) {
  auto previews = [] {
    int n = 0;
    for (wxWindow *w : wxTopLevelWindows) n += dynamic_cast<wxPreviewFrame *>(w) != nullptr;
    return n;
  };
  for (int language : {1, 2, 3, 4}) {
    switchTo(language);
    for (int id : {5013, 5010}) {
      desk()->GetStatusBar()->SetStatusText("", 1);
      command(id);
      EXPECT_EQ(previews(), 0);
      EXPECT_NE(text(1176), "");
      EXPECT_EQ(statusText(1).find(text(1176)), 0u) << language << " " << id << ": " << statusText(1);
    }
  }
  switchTo(1);

  const Matrix plan = vlVelor->viewTransforms[vlPlanTransform][0];
  panes().MaximizePane(panes().GetPane("Floor canvas"));
  panes().Update();
  pump(200);
  command(5013);
  pump(300);
  wxPreviewFrame *frame = nullptr;
  for (wxWindow *w : wxTopLevelWindows)
    if (auto *f = dynamic_cast<wxPreviewFrame *>(w)) frame = f;
  ASSERT_NE(frame, nullptr);
  // 650 high; at least 600 wide (the toolkit widens it to its tool bar).
  EXPECT_EQ(frame->GetSize().y, 650);
  EXPECT_GE(frame->GetSize().x, 600);
  EXPECT_EQ(vlVelor->viewKind, 1);
  frame->Close(true);
  pump(200);
  EXPECT_EQ(std::memcmp(&plan, &vlVelor->viewTransforms[vlPlanTransform][0], sizeof plan), 0);
  panes().RestoreMaximizedPane();

  // The presentation page in front of the maximised analysis pane.
  command(1078);
  panes().MaximizePane(panes().GetPane("Analysis canvas"));
  panes().Update();
  pump(200);
  command(5013);
  pump(300);
  frame = nullptr;
  for (wxWindow *w : wxTopLevelWindows)
    if (auto *f = dynamic_cast<wxPreviewFrame *>(w)) frame = f;
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(vlVelor->viewKind, 0x200);
  frame->Close(true);
  pump(200);
  panes().RestoreMaximizedPane();
  panes().Update();
  command(1071);
  vlVelor->viewKind = 1;
  pump(100);
}

// The About box as shown, in each language: its title, no empty line, every
// text it shows whole within its control, and its one button, clicked,
// closes it.
TEST(Information, AboutIsWholeAndItsButtonClosesIt) {
  for (int language : {1, 2, 3, 4}) {
    switchTo(language);
    SCOPED_TRACE(language);
    std::string title, faults;
    bool clicked = false, forced = false;
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
      wxDialog *about = nullptr;
      for (wxWindow *window : wxTopLevelWindows)
        if (auto *dialog = wxDynamicCast(window, wxDialog); dialog && dialog->IsModal() && dialog->IsShown())
          about = dialog;
      if (!about || ++ticks < 4) return;  // mapped, then sized by the toolkit
      if (clicked) {
        if (ticks > 30 && !forced) forced = endModalDialog();
        return;
      }
      title = about->GetTitle().utf8_str();
      for (wxWindow *child : about->GetChildren()) {
        wxString label;
        if (auto *line = wxDynamicCast(child, wxStaticText)) label = line->GetLabel();
        else if (auto *button = wxDynamicCast(child, wxButton)) label = button->GetLabelText();
        else continue;
        if (label.empty()) {
          faults += "an empty line; ";
          continue;
        }
        const wxSize need = child->GetTextExtent(label), room = child->GetClientSize();
        if (need.x > room.x || need.y > room.y)
          faults += "\"" + std::string(label.utf8_str()) + "\" needs " + std::to_string(need.x) + " x " +
                    std::to_string(need.y) + " in " + std::to_string(room.x) + " x " + std::to_string(room.y) + "; ";
      }
      auto *close = wxDynamicCast(about->FindWindow(wxID_OK), wxButton);
      if (!close || !close->IsShown()) {
        faults += "no button; ";
        forced = endModalDialog();
        clicked = true;
        return;
      }
      wxUIActionSimulator mouse;
      mouse.MouseMove(close->ClientToScreen(wxPoint(close->GetClientSize().x / 2, close->GetClientSize().y / 2)));
      mouse.MouseClick();
      clicked = true;
    });
    timer.Start(100);
    command(wxID_ABOUT);
    timer.Stop();
    EXPECT_TRUE(clicked) << "no About box shown";
    EXPECT_FALSE(forced) << "its button left the box open";
    EXPECT_EQ(title, text(451));
    EXPECT_EQ(faults, "");
  }
  switchTo(1);
}

// A server name that never resolves: a few attempts, then message 29 and the
// banner stays; the interface does not wait for ever.
// The exchange with the server runs on a worker thread: lets the event loop
// run until it has ended and its reply or message is shown.
static bool serverAnswered() {
  return pumpUntil([] { return !desk()->GetReportCanvas()->GetExchanges().Busy(); }, 15000);
}

TEST(Information, UnknownServerGivesUpWithAMessage) {
  char kept[sizeof vlDefaultServerIP];
  std::memcpy(kept, vlDefaultServerIP, sizeof kept);
  std::snprintf(vlDefaultServerIP, sizeof vlDefaultServerIP, "no-such-host.invalid");
  wxString message;
  wxTEST_DIALOG((command(55), serverAnswered()),
                ExpectAndRead<wxMessageDialog>(&message, [](wxMessageDialog *d) { return d->GetMessage(); }));
  std::memcpy(vlDefaultServerIP, kept, sizeof kept);
  EXPECT_EQ(std::string(message.utf8_str()), text(29));
  EXPECT_EQ(host()->GetCurrentPage(), desk()->GetReportCanvas());
  command(1071);
}

// Information asks the server page for the information page in the
// interface language and shows the reply on the report page without keeping
// it as the report.
TEST(Information, AsksTheServerInTheInterfaceLanguage) {
  OneShotServer server("<HTML><BODY>Informations du serveur</BODY></HTML>");
  ASSERT_NE(server.Port(), 0);
  std::snprintf(vlDefaultServerIP, sizeof vlDefaultServerIP, "127.0.0.1");
  std::snprintf(vlDefaultServerPage, sizeof vlDefaultServerPage, "/plugin/index.php");
  vlFormPostPort = server.Port();
  const std::string report = vlDefaultReport;
  const int language = vlDefaultLanguage;
  vlDefaultLanguage = 3;
  command(1071);
  command(55);
  vlDefaultLanguage = language;
  const std::string request = server.Request();
  EXPECT_TRUE(serverAnswered());
  vlFormPostPort = 80;
  EXPECT_EQ(request.rfind("GET /plugin/index.php?_0=1000&_2=3 HTTP/1.", 0), 0u) << request;
  EXPECT_NE(request.find("User-agent: Kettam"), std::string::npos) << request;
  EXPECT_EQ(host()->GetCurrentPage(), desk()->GetReportCanvas());
  EXPECT_NE(std::string(desk()->GetReportCanvas()->ToText().utf8_str()).find("Informations du serveur"),
            std::string::npos);
  EXPECT_EQ(std::string(vlDefaultReport), report);
  command(1071);
}

// A help document whose name holds quotes, a dollar and blanks reaches the
// viewer whole, as one argument: no shell reads it.
TEST(Help, DocumentReachesTheViewerAsOneArgument) {
  switchTo(2);
  const std::string folder = std::string(kvApplication::GetProgramFolder().utf8_str()) + "/" + text(444);
  std::filesystem::create_directories(folder);
  const std::string name = "Guide \"one\" $(touch x) 'two'";
  std::ofstream(folder + "/" + name + ".pdf") << "%PDF-1.4\n";
  const std::string viewer = scratch("viewer.sh"), seen = scratch("seen.txt");
  std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << seen << "'\n";
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  std::snprintf(vlDefaultViewer, sizeof vlDefaultViewer, "%s", viewer.c_str());
  switchTo(3);
  switchTo(2);  // the Help menu lists the document now
  ASSERT_NE(desk()->GetMenuBar()->FindItem(1100), nullptr);
  EXPECT_EQ(std::string(desk()->GetMenuBar()->FindItem(1100)->GetItemLabelText().utf8_str()), name);
  command(1100);
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(seen) && std::filesystem::file_size(seen) > 0; }, 5000));
  pump(100);
  std::ifstream in(seen);
  std::string count, path;
  std::getline(in, count);
  std::getline(in, path);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(path, folder + "/" + name + ".pdf");
  std::filesystem::remove_all(folder);
  switchTo(1);
}

// A document saved in French by one run of the application (the file named
// by KV_FRENCH_FILE) ...
TEST(StartupFile, WriteAFrenchDocument) {
  const char *path = std::getenv("KV_FRENCH_FILE");
  ASSERT_NE(path, nullptr) << "KV_FRENCH_FILE names the document to write";
  switchTo(3);
  ASSERT_EQ(vlWriteDocument(wxString::FromUTF8(path).ToStdWstring().c_str()), 1);
  switchTo(1);
}

// ... starts another run, begun in Arabic, in French: menus, tips and status
// texts alike.
TEST(StartupFile, OpensInTheFilesLanguage) {
  ASSERT_GE(wxTheApp->argc, 2) << "started with the document written by StartupFile.WriteAFrenchDocument";
  EXPECT_EQ(vlDefaultLanguage, 3);
  EXPECT_EQ(std::string(desk()->GetMenuBar()->GetMenuLabel(0).utf8_str()), text(10));
  EXPECT_EQ(text(10).find("Fichier"), 0u);
  EXPECT_EQ(toolTip(desk()->GetDisplayToolbar(), 1040), text(679));
  EXPECT_EQ(desk()->GetLayoutDirection(), wxLayout_LeftToRight);
  EXPECT_FALSE(desk()->GetMenuBar()->IsEnabled(1095));
}

// Print setup shows the presentation's paper and orientation and, left as it
// was, keeps them (A0 to A4, either way round) and the margins.
TEST(Printout, PrintSetupKeepsThePaperShown) {
  const double margin = vlDefaultPresentationLeftMargin;
  const int keptFormat = vlDefaultPresentationFormat, keptOrientation = vlDefaultPresentationOrientation;
  for (int format = 0; format <= 4; format++)
    for (int orientation : {0, 1}) {
      vlDefaultPresentationFormat = format;
      vlDefaultPresentationOrientation = orientation;
      wxString title;
      wxTEST_DIALOG(command(5011), ExpectAndRead<wxDialog>(&title, [](wxDialog *d) { return d->GetTitle(); }));
      EXPECT_EQ(vlDefaultPresentationFormat, format);
      EXPECT_EQ(vlDefaultPresentationOrientation, orientation) << format;
    }
  EXPECT_EQ(vlDefaultPresentationLeftMargin, margin);
  vlDefaultPresentationFormat = keptFormat;
  vlDefaultPresentationOrientation = keptOrientation;
}
