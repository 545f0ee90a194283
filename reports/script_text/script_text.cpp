// The script editor's text rules (see script_text.h).
#include "reports/script_text/script_text.h"

long kvLineCommentStart(const std::wstring &text, long start, long end) {
  // An `end` past the text is harmless because the size test stops the scan; `start` has no such
  // check and must not be negative.
  for (long i = start; i < end && i < static_cast<long>(text.size()); i++)
    if (kvIsCommentStart(text[static_cast<size_t>(i)])) return i;
  return -1;
}

// A position on a '\n' belongs to the line it ends: in "ab\ncd", 2 gives [0, 2) and 3 gives [3,
// 5).
void kvLineAround(const std::wstring &text, long position, long *start, long *end) {
  const long length = static_cast<long>(text.size());
  if (position < 0) position = 0;
  if (position > length) position = length;
  long s = position;
  while (s > 0 && text[static_cast<size_t>(s - 1)] != L'\n') s--;
  long e = position;
  while (e < length && text[static_cast<size_t>(e)] != L'\n') e++;
  *start = s;
  *end = e;
}

std::vector<std::pair<long, long>> kvCommentRanges(const std::wstring &text) {
  std::vector<std::pair<long, long>> ranges;
  const long length = static_cast<long>(text.size());
  for (long i = 0; i < length; i++) {
    if (!kvIsCommentStart(text[static_cast<size_t>(i)])) continue;
    long e = i;
    while (e < length && text[static_cast<size_t>(e)] != L'\n') e++;
    ranges.emplace_back(i, e);
    // Resuming at the line break keeps a second ';' in the same comment from opening another
    // range.
    i = e;  // the next line
  }
  return ranges;
}

bool kvIsInComment(const std::wstring &text, long caret) {
  // For an empty text this leaves -1, so the loop reads nothing.
  if (caret >= static_cast<long>(text.size())) caret = static_cast<long>(text.size()) - 1;
  for (long i = caret; i >= 0; i--) {
    const wchar_t c = text[static_cast<size_t>(i)];
    if (c == L'\n') return false;
    if (kvIsCommentStart(c)) return true;
  }
  return false;
}

bool kvExpressionRange(const std::wstring &text, long caret, long *from, long *to) {
  const long length = static_cast<long>(text.size());
  if (length == 0 || kvIsInComment(text, caret)) return false;
  if (caret + 1 < 0 || caret >= length || caret + 1 >= length || text[static_cast<size_t>(caret + 1)] != L'(')
    return false;
  // The opening parenthesis is already counted, so the scan starts behind it. For "(a)" with caret
  // -1, i runs from 1 to 3, giving [0, 3).
  long depth = 1, i = caret + 2;
  while (depth > 0 && i < length) {
    if (kvIsCommentStart(text[static_cast<size_t>(i)]))
      while (i < length && text[static_cast<size_t>(i)] != L'\n') i++;
    // Skipping a comment may have reached the end of the text, so the index is tested again before
    // reading.
    if (i < length) {
      if (text[static_cast<size_t>(i)] == L'(') depth++;
      else if (text[static_cast<size_t>(i)] == L')') depth--;
    }
    i++;
  }
  // After a comment that ends the text, the increment above leaves i at length + 1.
  if (depth != 0 || i > length) i = length;
  *from = caret + 1;
  *to = i;
  return true;
}

bool kvFindNext(const std::wstring &text, long start, const std::wstring &pattern, long *match) {
  const long length = static_cast<long>(text.size());
  if (start < 0) start = 0;
  if (start >= length || pattern.empty()) return false;
  size_t k = text.find(pattern, static_cast<size_t>(start));
  // The second search covers the whole text, so it also finds a match straddling `start`: "aba" in
  // "xaba" from 2 gives 1.
  if (k == std::wstring::npos && start > 0) k = text.find(pattern);
  if (k == std::wstring::npos) return false;
  *match = static_cast<long>(k);
  return true;
}
