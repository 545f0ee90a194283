/*
 * Builds the new report in a fresh block and swaps it in only once the copy is complete.
 */
#include "model/report_buffer.h"

#include <cstring>

#include "geometry/list.h"
#include "model/settings.h"

int vlReplaceReport(const char *text, size_t length) {
  char *copy = static_cast<char *>(mmAllocate(length + 1));
  if (!copy) return 0;
  if (length) std::memcpy(copy, text, length);
  copy[length] = 0;
  // Released after copying, so `text` may point into the old report.
  mmRelease(vlDefaultReport);
  vlDefaultReport = copy;
  return 1;
}
