// The Import and Export commands in the running application: a DXF named in
// upper case comes in, an export named plan.PNG writes the picture, an
// unknown type leaves the chosen file as it was with a message, an export's
// file is read back, and with the analysis pane maximised the picture is the
// page in front (the Gantt schedule, a chart).
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "model/task.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/object.h"
#include "pages/analysis_canvas.h"
#include "pages/planning/gantt_chart.h"
#include "pages/psychrometer_page.h"
#include "pages/psychrometrics/psychrometrics.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

std::string text(int n) { return std::string(kvApplication::GetText(n).utf8_str()); }

std::string scratch(const char *name) {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f = std::filesystem::temp_directory_path() / ("velor_exchange_" + std::to_string(getpid()));
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f;
  }();
  return (folder / name).string();
}

void command(int id) { desk()->ProcessCommand(id); }

std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ExchangeCommands, ImportByExtensionIgnoringCase) {
  const std::string path = scratch("Plan.DXF");
  std::ofstream(path) << "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n0\nPOINT\n10\n2\n0\nENDSEC\n0\nEOF\n";
  const uint32_t before = vlVelor->currentFloor->signs->count;
  ASSERT_EQ(vlVelor->transactions->count, 0u) << "a new document asks nothing";
  wxTEST_DIALOG(command(1024), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  EXPECT_EQ(vlVelor->currentFloor->signs->count, before + 2);
}

TEST(ExchangeCommands, ExportChoosesByExtensionBeforeTouchingTheFile) {
  mmAppendItem(vlVelor->solids, kwNewBox(1, 1, 1, 0));
  const std::string unknown = scratch("keep.PNGX");
  std::ofstream(unknown) << "precious";
  wxTEST_DIALOG(command(1025), wxExpectModal<wxFileDialog>(wxString::FromUTF8(unknown)));
  EXPECT_EQ(contents(unknown), "precious");
  EXPECT_EQ(statusText(1), text(1130) + " png, ifc, dxf, stl, csv, htm");

  const std::string picture = scratch("plan.PNG");
  std::ofstream(picture) << "old";
  wxTEST_DIALOG(command(1025), wxExpectModal<wxFileDialog>(wxString::FromUTF8(picture)));
  EXPECT_EQ(contents(picture).substr(1, 3), "PNG");

  const std::string faces = scratch("model.Dxf");
  wxTEST_DIALOG(command(1025), wxExpectModal<wxFileDialog>(wxString::FromUTF8(faces)));
  EXPECT_NE(contents(faces).find("3DFACE"), std::string::npos);

  const std::string unwritable = scratch("no/such/model.ifc");
  wxTEST_DIALOG(command(1025), wxExpectModal<wxFileDialog>(wxString::FromUTF8(unwritable)));
  EXPECT_EQ(statusText(1), text(26) + " ");
}

wxAuiManager &panes() { return *wxAuiManager::GetManager(desk()); }

wxWindow *page(kvAnalysisCanvas::Page p) { return desk()->GetAnalysisHost()->GetPage(p); }

// Exports to `name` through the command with the analysis pane maximised and
// the page of `showCommand` in front; the picture read back.
wxImage exportMaximisedPage(int showCommand, const char *name) {
  kvRunCommand(showCommand);
  panes().MaximizePane(panes().GetPane("Analysis canvas"));
  panes().Update();
  pump(300);
  const int32_t viewKind = vlVelor->viewKind;
  const std::string path = scratch(name);
  desk()->SetStatusText(wxEmptyString, 1);
  wxTEST_DIALOG(command(1025), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  EXPECT_EQ(vlVelor->viewKind, viewKind) << "the view kind is given back";
  EXPECT_NE(statusText(1), text(26) + " ") << name;
  wxImage image;
  if (std::filesystem::exists(path)) image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
  return image;
}

void restorePanes() {
  panes().RestoreMaximizedPane();
  panes().Update();
  pump(200);
}

TEST(ExchangeCommands, ExportWithTheAnalysisPaneMaximisedWritesTheScheduleInFront) {
  Task *root = static_cast<Task *>(vlVelor->tasks->first->item);
  const struct {
    double start, end, row;
  } bars[] = {{1, 4, -1}, {5, 9, -2}};
  std::vector<Task *> tasks;
  for (const auto &b : bars) {
    Task *t = vlNewTask();
    vlRegisterObject(t);
    t->parent = root;
    t->start = Vector{b.start, b.row, 0, 1};
    t->end = Vector{b.end, b.row, 0, 1};
    vlLinkTask(t);
    tasks.push_back(t);
  }
  const wxImage image = exportMaximisedPage(1071, "gantt.png");
  wxWindow *schedule = page(kvAnalysisCanvas::scheduleCanvas);
  const wxSize size = schedule->GetClientSize();
  restorePanes();
  ASSERT_TRUE(image.IsOk()) << "no picture written";
  EXPECT_EQ(image.GetSize(), size);
  // Each bar is dark along its days in its row, where the page's view puts
  // them; nothing is drawn in the first bar's row beside it.
  kvGanttView view;
  view.transform = vlVelor->viewTransforms[vlScheduleTransform][0];
  view.width = size.x, view.height = size.y;
  auto darkAlong = [&](double from, double to, double row) {
    int dark = 0;
    for (double x = from + 0.25; x < to; x += 0.5) {
      double wx = 0, wy = 0;
      view.Project(Vector{x, row, 0, 1}, &wx, &wy);
      dark += isDrawn(image, (int)wx, size.y - (int)wy);
    }
    return dark;
  };
  EXPECT_EQ(darkAlong(1, 4, -1), 6);
  EXPECT_EQ(darkAlong(5, 9, -2), 8);
  EXPECT_EQ(darkAlong(5, 9, -1), 0);
  for (Task *t : tasks) {
    vlUnlinkTask(t);
    vlFreeTask(t);
  }
}

TEST(ExchangeCommands, ExportWithTheAnalysisPaneMaximisedWritesTheChartInFront) {
  const wxImage image = exportMaximisedPage(1079, "chart.png");
  const wxSize size = page(kvAnalysisCanvas::psychrometerPage)->GetClientSize();
  restorePanes();
  ASSERT_TRUE(image.IsOk()) << "no picture written";
  EXPECT_EQ(image.GetSize(), size);
  // The chart as the page draws it at that size, pixel for pixel, with its
  // frame's black left edge.
  const wxImage drawn = kvPsychrometerImage(size.x, size.y);
  ASSERT_EQ(drawn.GetSize(), size);
  EXPECT_EQ(std::memcmp(image.GetData(), drawn.GetData(), size_t(size.x) * size.y * 3), 0);
  const int left = kvLastPsychroFrame().left;
  int dark = 0;
  for (int y = size.y / 2; y < size.y / 2 + 20; y++)
    dark += image.GetRed(left, y) < 100 || image.GetRed(left - 1, y) < 100;
  EXPECT_GE(dark, 15);
}

}  // namespace
