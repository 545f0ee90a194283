// The report builders over the fixture document: each report in each of the
// four languages against its golden page (the exported file, byte for byte),
// model names written as character references, the element report's choice,
// the task dates, the components report's edge cases and the report buffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engineering/planning.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/report_export.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/text_conversion.h"
#include "model/wall.h"
#include "reports/html/components_report.h"
#include "reports/html/element_report.h"
#include "reports/html/report_frame.h"
#include "reports/html/tasks_report.h"
#include "reports/html/thermal_report.h"
#include "tests/shell/report_fixture.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

std::string utf8(const std::wstring &text) { return kvWideToUtf8String(text); }

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    language_ = vlDefaultLanguage;
    operation_ = reportfixture::build();
    ASSERT_NE(vlVelor, nullptr);
  }
  void TearDown() override {
    vlDestroyDocument();
    vlDefaultLanguage = language_;
  }
  Task *operation_ = nullptr;
  int language_ = 1;
};

// The element report's page for the fixture's operation task as the command
// chooses it (the schedule's selection).
std::wstring elementPage() {
  std::wstring page;
  const int32_t kind = vlVelor->viewKind;
  vlVelor->viewKind = 0x10;
  kvElementReportPage(page);
  vlVelor->viewKind = kind;
  return page;
}

struct Golden {
  const char *name;
  std::function<std::wstring()> build;
};

}  // namespace

// Each report in each language is published, exported through the temporary
// file and compared with its golden page. KV_UPDATE_GOLDEN=1 rewrites them.
TEST_F(Reports, GoldenPagesInFourLanguages) {
  // Only the operation task and one child are selected in the schedule.
  for (ListNode *n = vlVelor->tasks->first; n; n = n->next) static_cast<Task *>(n->item)->selected = 0;
  operation_->selected = 1;
  static_cast<Task *>(operation_->children->first->item)->selected = 1;
  const Golden reports[] = {
      {"element", [this] { return kvFormatElementReport(operation_); }},
      {"tasks", kvFormatTasksReport},
      {"thermal", kvFormatThermalReport},
      {"components", kvFormatComponentsReport},
  };
  const char *languages[] = {"ar", "en", "fr", "es"};
  const bool update = std::getenv("KV_UPDATE_GOLDEN") != nullptr;
  char folder[] = "/tmp/kv_reports_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (int language = 1; language <= 4; language++) {
    vlDefaultLanguage = language;
    for (const Golden &r : reports) {
      SCOPED_TRACE(std::string(r.name) + " " + languages[language - 1]);
      const std::wstring page = r.build();
      ASSERT_EQ(kvPublishReport(page), 1);
      const std::string file = std::string(r.name) + "_" + languages[language - 1] + ".html";
      const std::string exported = std::string(folder) + "/" + file;
      ASSERT_EQ(vlExportReport(std::wstring(exported.begin(), exported.end()).c_str()), 1);
      const std::string bytes = readFile(exported);
      EXPECT_EQ(bytes, utf8(page));
      const std::string golden = std::string(KV_TEST_DATA) + "/reports/" + file;
      if (update) std::ofstream(golden, std::ios::binary) << bytes;
      EXPECT_EQ(bytes, readFile(golden));
      std::remove(exported.c_str());
    }
  }
  rmdir(folder);
}

// The zone headings of the thermal form, read back from the page's
// references: "1 Zone" .. "6 Zone" left to right; in Arabic the word, a
// no-break space and the figure, which the right-to-left page shows as the
// word with the figure after it and a blank between.
TEST_F(Reports, ThermalZoneHeadingsKeepTheirBlank) {
  const auto decoded = [](const std::wstring &page) {
    std::wstring text;
    for (size_t at = page.find(L"&#"); at != std::wstring::npos; at = page.find(L"&#", at + 2))
      text += static_cast<wchar_t>(std::stoul(page.substr(at + 2)));
    return text;
  };
  const struct {
    int language;
    std::wstring one, six;
  } cases[] = {
      {1, L"\u0627\u0644\u0645\u0646\u0637\u0642\u0629\u00A01", L"\u0627\u0644\u0645\u0646\u0637\u0642\u0629\u00A06"},
      {2, L"1 Zone", L"6 Zone"},
  };
  for (const auto &c : cases) {
    vlDefaultLanguage = c.language;
    const std::wstring text = decoded(kvFormatThermalReport());
    EXPECT_NE(text.find(c.one), std::wstring::npos) << c.language;
    EXPECT_NE(text.find(c.six), std::wstring::npos) << c.language;
  }
}

TEST_F(Reports, EncodingOfTextsAndNames) {
  EXPECT_EQ(kvEncodeHtmlEntities(L"abc"), L"&#97;&#98;&#99;");
  EXPECT_EQ(kvEncodeHtmlEntities(L""), L"");
  EXPECT_EQ(kvEncodeHtmlEntities(L"\U0001F600<"), L"&#128512;&#60;");
  // A field that is not UTF-8 is read up to its size, bad bytes as U+FFFD.
  const char bad[4] = {'a', '\xC3', '(', 'b'};
  EXPECT_EQ(kvFieldText(bad, sizeof bad), L"a\xFFFD(b");

  // No report writes a name's markup: the child whose name holds a script
  // link, the task, wall and floor names with tags, quotes and ampersands.
  vlDefaultLanguage = 2;
  for (const std::wstring &page :
       {kvFormatElementReport(operation_), kvFormatTasksReport(), kvFormatComponentsReport()}) {
    const std::string html = utf8(page);
    EXPECT_EQ(html.find("<A"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("<wall>"), std::string::npos);
    EXPECT_EQ(html.find("\"floor\""), std::string::npos);
    EXPECT_EQ(html.find("& "), std::string::npos);
    for (unsigned char c : html) EXPECT_LT(c, 0x80) << "model text must reach the page as references";
  }
  // The name is there as references.
  EXPECT_NE(utf8(kvFormatElementReport(operation_)).find(utf8(kvEncodeHtmlEntities(L"<A HREF="))),
            std::string::npos);
}

TEST_F(Reports, ElementReportFollowsTheSelection) {
  vlDefaultLanguage = 2;
  ASSERT_EQ(kvPublishReport(L"previous"), 1);
  std::wstring page = L"x";
  struct Case {
    const char *what;
    std::function<void()> select;
    int publish;
    bool empty;
  } cases[] = {
      {"nothing", [] {}, 0, true},
      {"the operation task", [this] { operation_->selected = 1; }, 1, false},
      {"two tasks",
       [this] {
         operation_->selected = 1;
         static_cast<Task *>(vlVelor->tasks->first->item)->selected = 1;
       },
       0, true},
      {"a project task", [] { static_cast<Task *>(vlVelor->tasks->first->item)->selected = 1; }, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (ListNode *n = vlVelor->tasks->first; n; n = n->next) static_cast<Task *>(n->item)->selected = 0;
    c.select();
    const int32_t kind = vlVelor->viewKind;
    vlVelor->viewKind = 0x10;
    EXPECT_EQ(kvElementReportPage(page), c.publish);
    vlVelor->viewKind = kind;
    EXPECT_EQ(page.empty(), c.empty);
  }
  // An operation task without children: both lists count 0.
  Task *alone = reportfixture::task(operation_, vlTaskTypeOperation, "Alone", 0, 1, false);
  const std::string html = utf8(kvFormatElementReport(alone));
  size_t zero = 0, rows = 0, at = 0;
  while ((at = html.find("<TR BGCOLOR='#E3E3E3'", at)) != std::string::npos) rows++, at++;
  EXPECT_EQ(rows, 3u) << "the card's rows only, no child rows";
  at = 0;
  while ((at = html.find(" [0]</FONT>", at)) != std::string::npos) zero++, at++;
  EXPECT_EQ(zero, 2u);
}

TEST_F(Reports, TaskDatesDurationsAndRows) {
  struct Case {
    double offset;
    const wchar_t *date;
  } cases[] = {
      {0, L"2011-03-25"},  {2.9, L"2011-03-27"}, {5.1, L"2011-03-30"},  {-1.5, L"2011-03-24"},
      {7, L"2011-04-01"},  {282, L"2012-01-01"}, {-84, L"2010-12-31"},  {1e300, L"29390-04-19"},
  };
  for (const Case &c : cases) EXPECT_EQ(kvReportDate(c.offset), c.date) << c.offset;
  EXPECT_EQ(kvReportDate(std::nan("")), L"2011-03-25");
  // Month 13 and day 0 roll through the calendar.
  vlVelor->date = Vector{2011, 13, 0, 1};
  EXPECT_EQ(kvReportDate(0), L"2011-12-31");

  // Only a leaf deep in the tree: exactly one row, with its full number.
  for (ListNode *n = vlVelor->tasks->first; n; n = n->next) static_cast<Task *>(n->item)->selected = 0;
  Task *leaf = static_cast<Task *>(mmNthItem(operation_->children, 2));
  leaf->selected = 1;
  std::wstring rows;
  kvFormatTaskRows(rows, static_cast<Task *>(vlVelor->tasks->first->item));
  const std::string html = utf8(rows);
  EXPECT_EQ(html.rfind("<TR ", 0), 0u);
  EXPECT_EQ(html.find("<TR ", 1), std::string::npos);
  EXPECT_NE(html.find("COLOR='#000000'>1.1.3</FONT>"), std::string::npos);
  EXPECT_NE(html.find(">36</FONT>"), std::string::npos) << "duration |40 - 4|";
  // The dates of the one walk over the plan agree with the one-task functions.
  for (double date : {vlTaskEarlyStart(leaf), vlTaskLateStart(leaf), vlTaskEarlyEnd(leaf), vlTaskLateEnd(leaf)})
    EXPECT_NE(html.find(utf8(kvEncodeHtmlEntities(kvReportDate(date)))), std::string::npos) << date;
}

TEST_F(Reports, ComponentsSectionsAndAlarms) {
  vlDefaultLanguage = 2;
  // Nothing selected: summary zeros, no element or subtotal rows.
  for (ListNode *f = vlVelor->floors->first; f; f = f->next) {
    Floor *floor = static_cast<Floor *>(f->item);
    for (ListNode *n = floor->walls->first; n; n = n->next) static_cast<Wall *>(n->item)->selected = 0;
    for (ListNode *n = floor->slabs->first; n; n = n->next) static_cast<Slab *>(n->item)->selected = 0;
  }
  std::string html = utf8(kvFormatComponentsReport());
  EXPECT_EQ(html.find("#EDEDED"), std::string::npos);
  size_t zeros = 0, at = 0;
  while ((at = html.find("<B><I>0.00</I></B>", at)) != std::string::npos) zeros++, at++;
  EXPECT_EQ(zeros, 5u);

  // Γ is negative when outside is warmer than inside; without a zone floor
  // every U value is red.
  vlDestroyDocument();
  reportfixture::build();
  const double inside = vlDefaultInternalTemperature, outside = vlDefaultExternalTemperature;
  vlDefaultInternalTemperature = 10;
  vlDefaultExternalTemperature = 30;
  html = utf8(kvFormatComponentsReport());
  vlDefaultInternalTemperature = inside;
  vlDefaultExternalTemperature = outside;
  EXPECT_NE(html.find("<B><I>-"), std::string::npos);
  EXPECT_NE(html.find("COLOR='#FF0000'>"), std::string::npos);
  at = 0;
  size_t alarms = 0;
  while ((at = html.find("COLOR='#FF0000'>", at)) != std::string::npos) alarms++, at++;
  EXPECT_EQ(alarms, 4u) << "the wall, its two openings and the slab";
  // The wall, the opening and the slab subtotals are all there.
  at = 0;
  size_t subtotals = 0;
  while ((at = html.find("#EDEDED", at)) != std::string::npos) subtotals++, at++;
  EXPECT_EQ(subtotals, 3u);
}

// The buffer takes a report of any size: a page far larger than the 64 KB it
// starts with is stored whole; the previous report stays when the new buffer
// cannot be had.
TEST(ReportBuffer, GrowsWithTheReportAndKeepsTheOldOneOnFailure) {
  ASSERT_EQ(vlCreateDocument(0), 1);
  std::wstring big(300000, L'\x062C');  // 600,000 bytes of UTF-8
  ASSERT_EQ(kvPublishReport(big), 1);
  EXPECT_EQ(std::strlen(vlDefaultReport), 600000u);
  ASSERT_EQ(kvPublishReport(L"small"), 1);
  mmFailAllocation(1);
  EXPECT_EQ(kvPublishReport(big), 0);
  mmFailAllocation(0);
  EXPECT_STREQ(vlDefaultReport, "small");
  vlDestroyDocument();
}

TEST(ReportExport, RefusedPathsShowTheWriteFailure) {
  bridge().reset();
  EXPECT_EQ(vlExportReport(L"/nonexistent-folder/report.html"), 0);
  EXPECT_EQ(vlExportReport(std::wstring(300, L'a').c_str()), 0);
  EXPECT_EQ(bridge().statusTexts(), (std::vector<int>{26, 26}));
}
