// The exchange side of Import and Export: formats chosen by extension
// ignoring case, the script exchange file's text, and the dispatch to the
// readers and writers with their refreshes and failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/shell/exchange_dispatch.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/text_conversion.h"
#include "script/cells.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

// The last dot decides: "archive.dxf.gz" is looked up as "gz" and "trailing." as an empty
// extension, so neither gives a format.
TEST(ExchangeFormats, ByExtensionIgnoringCase) {
  struct Case {
    const wchar_t *path;
    // Format codes, with -1 where no reader or writer serves the extension. The two directions are
    // looked up separately, so "plan.PNG" can be exported but not imported.
    int import, export_;
  } cases[] = {
      {L"/tmp/Plan.DXF", kvImportDxf, kvExportDxf},
      {L"plan.PNG", -1, kvExportPng},
      {L"a.kvx", kvImportKvx, -1},
      {L"site.Shp", kvImportShp, -1},
      {L"chair.3DS", kvImport3ds, -1},
      {L"house.stl", -1, kvExportStl},
      {L"table.csv", kvImportCsv, kvExportCsv},
      {L"report.htm", -1, kvExportHtm},
      {L"model.ifc", kvImportIfc, kvExportIfc},
      {L"survey.xyz", kvImportXyz, -1},
      {L"dxf", kvImportDxf, kvExportDxf},  // no dot: the whole path is the extension
      {L"folder.dxf/file", -1, -1},
      {L"archive.dxf.gz", -1, -1},
      {L"trailing.", -1, -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(kvImportFormatOf(c.path), c.import) << c.path;
    EXPECT_EQ(kvExportFormatOf(c.path), c.export_) << c.path;
  }
}

// Joining adds no separator, so a break between two numbers fuses them: "(wall 0 0" and "5 0)"
// become "(wall 0 05 0)". The blank just after the first parenthesis goes too, as " ( + 1 2 )  "
// gives "(+ 1 2 )".
TEST(ExchangeFormats, ScriptTextOfLines) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char *name;
    Lines lines;
    std::string text;
  } cases[] = {
      {"a header before the first parenthesis", {"kvx 1.0", "(state a 1)", "(state b 2)"}, "(state a 1)(state b 2)"},
      {"lines joined with nothing between them", {"(wall 0 0", "5 0)"}, "(wall 0 05 0)"},
      {"blanks stripped at both ends", {"  ", " ( + 1 2 )  "}, "(+ 1 2 )"},
      {"no parenthesis gives a lone one", {"nothing here"}, "("},
      {"no lines", {}, "("},
  };
  for (const Case &c : cases) EXPECT_EQ(kvExchangeScriptText(c.lines), c.text) << c.name;
  // CR LF counts as one line end, as do a lone CR and a lone LF; the unterminated "d" is still a
  // line.
  EXPECT_EQ(kvSplitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
  // A final line end opens no further line: two feeds after "a" give "a" and one empty line, not
  // two.
  EXPECT_EQ(kvSplitLines("a\n\n"), (Lines{"a", ""}));
}

class ExchangeDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    init_interpreter();
    ASSERT_EQ(vlCreateDocument(0), 1);
    // Reset after the document is created, so that the tests count only what their own calls
    // record.
    bridge().reset();
    // An array, not a pointer to the literal, because mkdtemp writes the final name over the X's.
    char pattern[] = "/tmp/kv_dispatch_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    vlDestroyDocument();
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  // Widens byte by byte, which is right only for ASCII names; a UTF-8 letter of two bytes would
  // become two wide characters.
  std::wstring path(const std::string &name) {
    const std::string p = folder_ + "/" + name;
    return std::wstring(p.begin(), p.end());
  }
  void write(const std::string &name, const std::string &bytes) {
    // Binary mode keeps CR LF as given. The temporary stream closes at the end of the statement,
    // so the bytes are on file before a reader opens it.
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string folder_;
};

TEST_F(ExchangeDispatch, ImportRunsTheReaderAndRefreshes) {
  write("Plan.DXF", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n0\nENDSEC\n0\nEOF\n");
  write("chair.3ds", "not a 3ds file");
  EXPECT_EQ(kvRunImport(kvImportFormatOf(path("Plan.DXF")), path("Plan.DXF").c_str()), 1);
  EXPECT_EQ(vlVelor->currentFloor->signs->count, 1u);
  EXPECT_EQ(kvRunImport(kvImport3ds, path("chair.3ds").c_str()), 0);
  // Fatal on a mismatch, since the next lines index the first element.
  ASSERT_EQ(bridge().refreshes.size(), 1u) << "a refused file refreshes nothing";
  EXPECT_EQ(bridge().refreshes[0].mask, 775);
  EXPECT_EQ(bridge().refreshes[0].flags, 2);
  EXPECT_EQ(bridge().statusTexts(), std::vector<int>{17});
}

// The header holds no parenthesis and is dropped; both definitions must then run, as the sum 1 + 2
// needs each name.
TEST_F(ExchangeDispatch, KvxDefinesEveryNameOfTheFile) {
  write("defs.kvx", "Kettam exchange\r\n(state kvxa 1)\r\n(state kvxb 2)\r\n");
  EXPECT_EQ(kvRunImport(kvImportKvx, path("defs.kvx").c_str()), 1);
  EXPECT_TRUE(bridge().refreshes.empty());
  bridge().reset();
  kvEvaluateText("(+ kvxa kvxb)", 1);
  ASSERT_EQ(bridge().console.size(), 1u);
  // Only the first character is compared, which leaves the number's decimals out of the test.
  EXPECT_EQ(kvWideToUtf8String(bridge().console[0].line).substr(0, 1), "3");
}

TEST_F(ExchangeDispatch, ExportWritesOnlyThroughItsWriter) {
  mmAppendItem(vlVelor->solids, kwNewBox(1, 1, 1, 0));
  EXPECT_EQ(kvRunExport(kvExportStl, path("house.stl").c_str()), 1);
  EXPECT_EQ(access((folder_ + "/house0.stl").c_str(), F_OK), 0) << "the base name less its extension";
  EXPECT_NE(access((folder_ + "/house.stl").c_str(), F_OK), 0);
  // Unlike the STL export, the DXF one writes to the very path given, capitals included.
  EXPECT_EQ(kvRunExport(kvExportDxf, path("m.DXF").c_str()), 1);
  EXPECT_EQ(access((folder_ + "/m.DXF").c_str(), F_OK), 0);
  // The folders "no/such" don't exist, so the file can't be created.
  EXPECT_EQ(kvRunExport(kvExportIfc, path("no/such/m.ifc").c_str()), 0);
  EXPECT_EQ(bridge().statusTexts(), std::vector<int>{26});
}

}  // namespace
