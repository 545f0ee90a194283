// What the Import command tells after bringing in a file made by another
// program: the status bar names the file and what was left out, in the
// interface language, and says so when nothing came in.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/testing.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/application.h"
#include "app/desk.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/settings.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

std::string text(int n) { return std::string(kvApplication::GetText(n).utf8_str()); }

// A file of this process in the test folder; removed by the test.
std::string scratch(const std::string &name) {
  return ::testing::TempDir() + "velor_import_" + std::to_string(getpid()) + "_" + name;
}

void import(const std::string &path) {
  wxTEST_DIALOG(desk()->ProcessCommand(1024), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
}

// Sets the interface language for the scope.
class Language {
 public:
  explicit Language(int language) : saved_(vlDefaultLanguage) { vlDefaultLanguage = language; }
  ~Language() { vlDefaultLanguage = saved_; }

 private:
  int saved_;
};

TEST(ImportMessages, WhatWasLeftOutIsSaidInTheInterfaceLanguage) {
  const std::string path = scratch("site.dxf");
  std::ofstream(path) << "0\nSECTION\n2\nENTITIES\n0\nHATCH\n0\nSPLINE\n0\nHATCH\n"
                         "0\nLWPOLYLINE\n70\n1\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n3\n"
                         "0\nPOINT\n10\n1e300\n0\nENDSEC\n0\nEOF\n";
  const std::string name = path.substr(path.rfind('/') + 1);
  const uint32_t slabs = vlVelor->currentFloor->slabs->count;
  {
    Language english(2);
    import(path);
    EXPECT_EQ(statusText(1), text(1162) + " " + name +
                                 ": 3 entities of 2 kinds left out: HATCH, SPLINE; 1 shape with a "
                                 "coordinate beyond 1e9 m left out, at line 30");
  }
  EXPECT_EQ(vlVelor->currentFloor->slabs->count, slabs + 1) << "the lightweight polyline comes in";
  {
    Language french(3);
    import(path);
    EXPECT_EQ(statusText(1), "Attention ! Le fichier n'a pas été importé en entier : " + name + ": 3 entités de 2 "
                             "types ignorées : HATCH, SPLINE; 1 forme ayant une coordonnée au-delà de 1e9 m "
                             "ignorée, à la ligne 30");
  }
  std::remove(path.c_str());
}

TEST(ImportMessages, NothingBroughtInIsSaid) {
  const std::string path = scratch("survey.xyz");
  std::ofstream(path) << "Easting Northing Height\n";
  const uint32_t signs = vlVelor->currentFloor->signs->count;
  Language english(2);
  import(path);
  EXPECT_EQ(vlVelor->currentFloor->signs->count, signs);
  const std::string name = path.substr(path.rfind('/') + 1);
  EXPECT_EQ(statusText(1), text(1163) + " " + name + ": no points, lines or polylines in this file");
  std::remove(path.c_str());
}

}  // namespace
