// The element report of one operation task (see element_report.h).
#include "reports/html/element_report.h"

#include "model/task.h"
#include "geometry/list.h"
#include "model/object.h"
#include "reports/html/report_frame.h"

static const wchar_t *const left = L"LEFT";

// A data cell holding one grey label run.
static void labelCell(std::wstring &page, int text) {
  kvAppendCellOpening(page, left, 0);
  kvAppendRun(page, kvGrey, kvEncodedText(text));
  page += L"</TD>";
}

// The heading, column headings and one row per child of type `type`.
static void childTable(std::wstring &page, const Task *task, int type, int heading) {
  // The rows are collected apart because the heading above them shows their count, which is known
  // only after the walk. With no matching child the table still appears, with "[0]" and no rows.
  std::wstring rows;
  int count = 0;
  for (ListNode *n = task->children ? task->children->first : nullptr; n; n = n->next) {
    const Task *child = static_cast<const Task *>(n->item);
    if (!child || child->taskType != type) continue;
    count++;
    kvAppendRowOpening(rows, kvRowData);
    // A cell of 4 and a single one make the five columns that the section heading spans.
    kvAppendCellOpening(rows, left, 4);
    kvAppendRun(rows, kvBlack, kvEncodeHtmlEntities(kvElementName(child)));
    rows += L"</TD>";
    kvAppendCellOpening(rows, left, 0);
    kvAppendRun(rows, kvBlack, kvEncodedText(650));
    rows += L"</TD></TR>";
  }
  page += kvTableOpening;
  kvAppendRowOpening(page, kvRowSection);
  kvAppendCellOpening(page, left, 5);
  kvAppendRun(page, kvWhite, kvEncodedText(heading));
  // The count has its own font opening, so "</FONT>" is written by hand here, unlike after
  // kvAppendRun(), where the callers close only the cell.
  kvAppendFontOpening(page, kvWhite, L"2");
  page += L" [" + std::to_wstring(count) + L"]</FONT></TD></TR>";
  kvAppendRowOpening(page, kvRowHeadings);
  kvAppendCellOpening(page, left, 4);
  kvAppendRun(page, kvWhite, kvEncodedText(804));
  page += L"</TD>";
  kvAppendCellOpening(page, left, 0);
  kvAppendRun(page, kvWhite, kvEncodedText(650));
  page += L"</TD></TR>";
  page += rows;
  page += L"</TABLE>";
}

std::wstring kvFormatElementReport(const Task *task) {
  std::wstring page;
  kvAppendReportOpening(page);
  // Without a task the page is just its opening and closing, still a complete page.
  if (!task) {
    page += kvReportClosing;
    return page;
  }
  page += kvTableOpening;
  kvAppendRowOpening(page, kvRowTitle);
  kvAppendCellOpening(page, L"CENTER", 5);
  // The bracketed kind is the title's one unencoded addition.
  kvAppendRun(page, kvWhite, kvEncodedText(661) + L" [" + kvReportText(330) + L"]");
  page += L"</TD></TR>";
  kvAppendRowOpening(page, kvRowSection);
  kvAppendCellOpening(page, left, 5);
  kvAppendRun(page, kvWhite, kvEncodedText(650));
  page += L"</TD></TR>";
  kvAppendRowOpening(page, kvRowData);
  kvAppendCellOpening(page, left, 4);
  kvAppendRun(page, kvGrey, kvEncodedText(804) + L": ");
  kvAppendRun(page, kvBlack, kvEncodeHtmlEntities(kvElementName(task)));
  page += L"</TD>";
  kvAppendCellOpening(page, left, 0);
  kvAppendRun(page, kvGrey, kvEncodedText(668) + L": ");
  kvAppendFontOpening(page, kvBlack, L"2");
  page += L"</FONT></TD></TR>";
  // Rows 4 and 5 carry labels only: the report has no values for them.
  static const int labels[2][5] = {{734, 824, 712, 795, 901}, {509, 510, 512, 513, 671}};
  // Five label cells per row match the width of 5 given to the title.
  for (const auto &row : labels) {
    kvAppendRowOpening(page, kvRowData);
    for (int text : row) labelCell(page, text);
    page += L"</TR>";
  }
  page += L"</TABLE>";
  // Only direct children are looked at, each table walking the list again for its own type;
  // children of other types appear in neither.
  childTable(page, task, vlTaskTypeEmission, 728);
  childTable(page, task, vlTaskTypeControl, 629);
  page += kvReportClosing;
  return page;
}

// `page` is cleared first, so it is empty on every path that builds no report, including the one
// where the list cannot be made.
int kvElementReportPage(std::wstring &page) {
  page.clear();
  List *selection = mmNewList(nullptr, nullptr);
  if (!selection) return 0;
  vlCollectSelection(selection);
  const bool one = selection->count == 1;
  if (one) {
    const ObjectHeader *element = vlHeader(selection->first->item);
    // The object type is tested first: only an object known to be a Task may be cast and have its
    // `taskType` read. A single element of another kind leaves `page` empty, yet the result is
    // still 1.
    if (vlObjectType(element) == vlTypeTask &&
        static_cast<const Task *>(element)->taskType == vlTaskTypeOperation)
      page = kvFormatElementReport(static_cast<const Task *>(element));
  }
  // The list is made here and must be freed here. The answer was kept in `one` because the count
  // cannot be read once the list is gone.
  mmFreeList(selection);
  return one ? 1 : 0;
}
