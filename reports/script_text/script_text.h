// The script editor's rules over its text, free of any window: where comments
// begin, whether a position is inside a comment, which parenthesised
// expression starts at the caret, and where the next match of a search lies.
// Positions are character indexes into the wide text; lines end at '\n', which
// counts as one character. The caret position is the index of the character
// just before the caret, -1 at the very start.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A comment begins at ';' or at the Arabic semicolon U+061B and runs to the end
// of its line.
inline bool kvIsCommentStart(wchar_t c) { return c == L';' || c == L'\x061B'; }

// The position where the comment of the line [start, end) begins, or -1.
long kvLineCommentStart(const std::wstring &text, long start, long end);

// The line holding `position`: OUT start and end (end excluded, the '\n' not
// in it). The first line whose start <= position <= end.
void kvLineAround(const std::wstring &text, long position, long *start, long *end);

// Every comment as [from, to), in text order: one pass over the text.
std::vector<std::pair<long, long>> kvCommentRanges(const std::wstring &text);

// True when the caret stands in a comment: scanning back from the caret
// position, a ';' or U+061B comes before a line break. False for -1.
bool kvIsInComment(const std::wstring &text, long caret);

// The expression that opens just after the caret: when the character after
// the caret is '(' and the caret is not in a comment, OUT [from, to) runs from
// that parenthesis through its match (parentheses in comments skipped, those in
// strings counted), or to the end of the text when it has none. False otherwise.
bool kvExpressionRange(const std::wstring &text, long caret, long *from, long *to);

// The next occurrence of `pattern` (case-sensitive) at or after `start`, or,
// when there is none and start > 0, the first in the whole text. OUT match.
// False when the text from `start` is empty or nothing matches.
bool kvFindNext(const std::wstring &text, long start, const std::wstring &pattern, long *match);
