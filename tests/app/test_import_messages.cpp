// What the Import command tells after bringing in a file made by another
// program: the status bar names the file and what was left out, in the
// interface language, and says so when nothing came in.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/testing.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// A shapefile cut inside its sixth record (written by pyshp, then cut)
// brings in its five whole records, and one that is no shapefile nothing:
// the status bar names the file and what is wrong with it.
TEST(ImportMessages, ADamagedShapefileSaysWhereItStopped) {
  const std::string base = scratch("wells");
  const std::string program = scratch("wells.py");
  std::ofstream(program) << "import shapefile\n"
                            "with shapefile.Writer('" << base << "', shapeType=shapefile.POINT) as w:\n"
                            "    w.field('n', 'N')\n"
                            "    for i in range(6): w.point(i, i); w.record(i)\n"
                            "shp = open('" << base << ".shp', 'rb').read()\n"
                            "open('" << base << ".shp', 'wb').write(shp[:100 + 5 * 28 + 10])\n"
                            "open('" << base << "_junk.shp', 'wb').write(b'x' * 300)\n"
                            "open('" << base << "_junk.shx', 'wb').write(b'y' * 300)\n";
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + program + "'").c_str()), 0);
  const std::string name = base.substr(base.rfind('/') + 1);
  const uint32_t signs = vlVelor->currentFloor->signs->count;
  Language english(2);
  import(base + ".shp");
  EXPECT_EQ(vlVelor->currentFloor->signs->count, signs + 5);
  EXPECT_EQ(statusText(1), text(1162) + " " + name +
                               ".shp: the file is cut inside record 6; the records before it were imported");
  import(base + "_junk.shp");
  EXPECT_EQ(vlVelor->currentFloor->signs->count, signs + 5);
  EXPECT_EQ(statusText(1), text(17) + " " + name + "_junk.shp: not a shapefile: it does not start with a "
                                                    "shapefile's header");
  for (const char *end : {".py", ".shp", ".shx", ".dbf", "_junk.shp", "_junk.shx"})
    std::remove((base + end).c_str());
}

}  // namespace
