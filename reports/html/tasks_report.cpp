// The tasks report (see tasks_report.h). The report computes nothing but the
// calendar dates and durations; every other figure is a planning value.
#include "reports/html/tasks_report.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engineering/planning.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "pages/planning/calendar.h"
#include "reports/html/report_frame.h"

namespace {

// A double truncated towards zero and held to [-limit, limit]; 0 when not finite.
int64_t truncated(double value, double limit) {
  // Must precede the cast: a NaN would fail both limit comparisons and reach the integer
  // conversion, which is undefined for it.
  if (!std::isfinite(value)) return 0;
  value = std::trunc(value);
  return static_cast<int64_t>(value < -limit ? -limit : value > limit ? limit : value);
}

int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) { return kvDaysFromCivil(y, m, d); }
void civilFromDays(int64_t z, int64_t *y, int64_t *m, int64_t *d) { kvCivilFromDays(z, y, m, d); }

const wchar_t *const center = L"CENTER";

// A language-sized black cell and a size-2 black cell.
void languageCell(std::wstring &rows, const std::wstring &text) {
  kvAppendCellOpening(rows, center, 0);
  kvAppendRun(rows, kvBlack, text);
  rows += L"</TD>";
}

void smallCell(std::wstring &rows, const std::wstring &text) {
  kvAppendCellOpening(rows, center, 0);
  kvAppendFontOpening(rows, kvBlack, L"2");
  rows += text;
  rows += L"</FONT></TD>";
}

std::wstring formatted(const char *format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

int32_t count(const List *list) { return list ? static_cast<int32_t>(list->count) : 0; }

}  // namespace

// Without a document the base date is 1970-01-01, so an offset of 31 gives 1970-02-01.
std::wstring kvReportDate(double offset) {
  const Document *d = vlVelor;
  const double limit = 10000000;  // days, about 27,000 years
  int64_t year = d ? truncated(d->date.x, 20000) : 1970;
  int64_t month = d ? truncated(d->date.y, 240000) - 1 : 0;  // month index, may roll over
  int64_t day = d ? truncated(d->date.z, limit) : 1;
  // Division that rounds down, which plain integer division does not do below zero: month 0 is
  // index -1, and (-1 - 11) / 12 takes one year off, where -1 / 12 would take none.
  year += (month >= 0 ? month : month - 11) / 12;
  // The remainder of a negative index is negative, so 12 is added before the second remainder: -1
  // becomes 11, December.
  month = ((month % 12) + 12) % 12;
  // The day is added as a distance from the first of the month, so it needs no range check: 2024,
  // month 3, day 0 is 1 March less one day, 29 February.
  const int64_t days = daysFromCivil(year, month + 1, 1) + (day - 1) + truncated(offset, limit);
  int64_t y, m, dd;
  civilFromDays(days, &y, &m, &dd);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(dd));
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

void kvFormatTaskRows(std::wstring &rows, const Task *root) {
  // Depth first with an explicit stack (a damaged tree that loops back is
  // walked once per task), children in their stored order.
  std::vector<const Task *> stack{root};
  std::unordered_set<const Task *> seen;
  // The early and late dates of every task in one walk of the plan (the
  // one-task functions each walk the links again: quadratic on large plans).
  std::unordered_map<const Task *, TaskDates> dates;
  const List *tasks = vlVelor ? vlVelor->tasks : nullptr;
  if (tasks && tasks->count) {
    std::vector<TaskDates> all(tasks->count);
    vlComputeTaskDates(tasks, all.data());
    // The index counts list positions, so it also advances past nodes without an item; otherwise
    // later tasks would get their neighbours' dates.
    size_t i = 0;
    for (ListNode *n = tasks->first; n; n = n->next, i++)
      if (n->item) dates[static_cast<const Task *>(n->item)] = all[i];
  }
  // A task reached through the tree but absent from the document's list has no entry in the map,
  // and its four dates are then computed singly.
  auto datesOf = [&](const Task *task) {
    const auto found = dates.find(task);
    if (found != dates.end()) return found->second;
    return TaskDates{vlTaskEarlyStart(task), vlTaskEarlyEnd(task), vlTaskLateStart(task), vlTaskLateEnd(task)};
  };
  while (!stack.empty()) {
    const Task *task = stack.back();
    stack.pop_back();
    if (!task) continue;
    // A task met again is dropped before its row is written and before its children are pushed,
    // which is what ends a loop.
    if (!seen.insert(task).second) continue;
    // Selection decides only whether the row is written; the children of an unselected task are
    // still visited.
    if (task->selected) {
      char number[256];
      vlTaskNumber(task, number, sizeof number);
      kvAppendRowOpening(rows, kvRowData);
      smallCell(rows, kvFieldText(number, sizeof number));
      languageCell(rows, kvEncodeHtmlEntities(kvElementName(task)));
      smallCell(rows, kvEncodeHtmlEntities(formatted("%.2f", vlTaskCost(task))));
      smallCell(rows, kvEncodeHtmlEntities(formatted("%.2f%%", vlTaskCompletion(task))));
      smallCell(rows, kvEncodeHtmlEntities(formatted("%.2f", vlTaskValue(task))));
      smallCell(rows, kvEncodeHtmlEntities(kvReportDate(task->start.x)));
      smallCell(rows, kvEncodeHtmlEntities(kvReportDate(task->end.x)));
      // The difference is taken before truncation, so a start of 3.5 and an end of 10.2 give 6,
      // although the two date cells use offsets 3 and 10.
      smallCell(rows, std::to_wstring(truncated(std::fabs(task->end.x - task->start.x), 2147483647.0)));
      smallCell(rows, std::to_wstring(count(task->elements)));
      const TaskDates taskDates = datesOf(task);
      // From here the order is early start, late start, early end, late end. Cells are matched to
      // headings by position alone, so a change here needs the same change in the heading list of
      // kvFormatTasksReport.
      smallCell(rows, kvEncodeHtmlEntities(kvReportDate(taskDates.earlyStart)));
      smallCell(rows, kvEncodeHtmlEntities(kvReportDate(taskDates.lateStart)));
      smallCell(rows, kvEncodeHtmlEntities(kvReportDate(taskDates.earlyEnd)));
      smallCell(rows, kvEncodeHtmlEntities(kvReportDate(taskDates.lateEnd)));
      smallCell(rows, std::to_wstring(count(task->dependencies)));
      rows += L"</TR>";
    }
    // The list is walked forwards through its next links, so the children are gathered first and
    // then pushed in reverse. For A, B, C the stack receives C, B, A; A is popped first and its
    // whole subtree is written before B.
    std::vector<const Task *> children;
    for (ListNode *n = task->children ? task->children->first : nullptr; n; n = n->next)
      children.push_back(static_cast<const Task *>(n->item));
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
}

std::wstring kvFormatTasksReport() {
  std::wstring page;
  kvAppendReportOpening(page);
  page += kvTableOpening;
  for (auto [colour, text] : {std::pair{kvRowTitle, 807}, {kvRowSection, 806}}) {
    kvAppendRowOpening(page, colour);
    // The span equals the number of headings below and of cells in each task row; adding a column
    // means changing all three.
    kvAppendCellOpening(page, center, 14);
    kvAppendRun(page, kvWhite, kvEncodedText(text));
    page += L"</TD></TR>";
  }
  kvAppendRowOpening(page, kvRowHeadings);
  for (int text : {763, 804, 642, 631, 827, 508, 511, 659, 747, 895, 896, 897, 898, 354}) {
    kvAppendCellOpening(page, center, 0);
    kvAppendRun(page, kvWhite, kvEncodedText(text));
    page += L"</TD>";
  }
  page += L"</TR>";
  const Document *d = vlVelor;
  // Only the first task in the list is taken as the root; the others appear if they can be reached
  // through its children. With no document or no tasks the page keeps its headings and has no data
  // rows.
  if (d && d->tasks && d->tasks->first) kvFormatTaskRows(page, static_cast<const Task *>(d->tasks->first->item));
  page += L"</TABLE>";
  page += kvReportClosing;
  return page;
}
