// The legend sub-page's rows (see legend_rows.h).
#include "panels/topics/legend_rows.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "app/bridge.h"
#include "geometry/list.h"
#include "model/legend.h"
#include "model/text_conversion.h"

// Converts between grid rows and the legend's list of heap lines, each an index, a tab and a
// label. Writing resets the legend first and passes every index cell through kvLegendRowIndex, so
// " 12abc" is stored as 12, while "-3", "251" and "x" become 0. Its digit loop stops once the
// value passes 1000, which keeps a long run of digits from overflowing.
long kvLegendRowIndex(const std::wstring &cell) {
  size_t i = 0;
  while (i < cell.size() && std::iswspace(cell[i])) i++;
  bool negative = false;
  if (i < cell.size() && (cell[i] == L'+' || cell[i] == L'-')) negative = cell[i++] == L'-';
  long value = 0;
  for (; i < cell.size() && cell[i] >= L'0' && cell[i] <= L'9'; i++) {
    value = value * 10 + (cell[i] - L'0');
    if (value > 1000) break;  // out of range whatever follows
  }
  if (negative) value = -value;
  return value < 0 || value > 250 ? 0 : value;
}

static bool blank(const std::wstring &s) {
  for (wchar_t c : s)
    if (!std::iswspace(c)) return false;
  return true;
}

bool kvWriteLegendRows(Legend *legend, const std::vector<kvLegendRow> &rows) {
  if (!legend) return false;
  vlResetLegend(legend);
  for (const kvLegendRow &row : rows) {
    // A row with only a label is still written, with index 0.
    if (blank(row.index) && blank(row.label)) continue;
    char *line = static_cast<char *>(mmAllocate(256));
    if (!line) return false;
    // The index has at most three digits, so the prefix takes at most 4 bytes and leaves 252 for
    // the label.
    const int prefix = std::snprintf(line, 256, "%ld\t", kvLegendRowIndex(row.index));
    kvWideToUtf8(line + prefix, 256 - (size_t)prefix, row.label.c_str());
    // The list owns the line only once the append succeeds; until then it must be released here.
    if (!mmAppendItem(legend->labels, line)) {
      mmRelease(line);
      return false;
    }
  }
  return true;
}

std::vector<kvLegendRow> kvLegendRowsOf(const Legend *legend, size_t limit) {
  std::vector<kvLegendRow> rows;
  // Null entries are skipped and do not count towards the limit.
  for (ListNode *n = legend && legend->labels ? legend->labels->first : nullptr; n && rows.size() < limit;
       n = n->next) {
    const char *entry = static_cast<const char *>(n->item);
    if (!entry) continue;
    const std::string text(entry, strnlen(entry, 256));
    const size_t tab = text.find('\t');
    kvLegendRow row;
    std::wstring whole;
    kvUtf8ToWide(text.c_str(), whole);
    if (tab == std::string::npos) {
      row.index = row.label = whole;
    } else {
      kvUtf8ToWide(text.substr(0, tab).c_str(), row.index);
      kvUtf8ToWide(text.substr(tab + 1).c_str(), row.label);
    }
    rows.push_back(row);
  }
  return rows;
}
