// The Import and Export commands in the running application: a DXF named in
// upper case comes in, an export named plan.PNG writes the picture, an
// unknown type leaves the chosen file as it was with a message, and an
// export's file is read back.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/application.h"
#include "app/desk.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/floor.h"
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

}  // namespace
