// The element report: the card of one selected operation task with its
// children of the two listed sub-task types.
#pragma once

#include <string>

struct Task;

// The whole page of one operation task. Every name from the model is encoded
// as character references, so a name holding markup cannot plant a link
// (a link with target "script" would run its address when clicked).
std::wstring kvFormatElementReport(const Task *task);

// The element report command's choice for the document's current selection
// (collected by the current view kind): with exactly one selected element,
// `page` is the report of an operation task, or empty for anything else, and
// the result is 1 (publish `page`); with none or several, the result is 0
// (show the no-report page, keep the report buffer).
int kvElementReportPage(std::wstring &page);
