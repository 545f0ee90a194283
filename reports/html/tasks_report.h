// The tasks report: one row per selected task of the task tree with its
// work-breakdown number, name, cost, completion, value, dates, duration,
// number of elements, early and late dates and number of dependencies.
#pragma once

#include <string>

struct Task;

// The document's date (Document.date: year, month 1..12, day) plus the day
// offset truncated towards zero, as "YYYY-MM-DD". The date's coordinates are
// truncated to integers and normalised through the calendar (month 13 is the
// next January, day 0 the last day of the previous month). Offsets that are
// not finite count as 0; offsets and years are held to what a calendar date
// can show (about ±27,000 years).
std::wstring kvReportDate(double offset);

// The data rows of the task when selected and, depth first, of all its
// descendants in their stored order. Appends to `rows`.
void kvFormatTaskRows(std::wstring &rows, const Task *task);

// The whole page.
std::wstring kvFormatTasksReport();
