// Conversions between the two forms of text the program holds: wide texts
// (UTF-32, one wchar_t a character) in the interface, the interface-text
// tables and the interpreter, and UTF-8 bytes in the model's records, files
// and script texts. Nothing here depends on a locale or a window.
//
// Wide to UTF-8: a value that is not a character (negative, a surrogate, past
// U+10FFFF) is written as U+FFFD. UTF-8 to wide: every byte that does not
// begin a whole, shortest, valid character becomes one U+FFFD and the reading
// goes on with the next byte, so a text with a bad byte is still shown whole;
// the callers that must refuse such a text (the script driver) ask whether
// it was valid.
#pragma once

#include <cstddef>
#include <string>

// Converts a wide text to UTF-8 into `out` of `size` bytes, always
// NUL-terminated (when size > 0), cut before a character that does not fit,
// never inside one. Returns 1 when the whole text fitted, 0 when it was cut
// (or there is no room at all). A null text converts as the empty text.
int kvWideToUtf8(char *out, size_t size, const wchar_t *text);

// The UTF-8 form of a wide text, whole (for texts that have no fixed field).
std::string kvWideToUtf8String(const std::wstring &text);

// The NUL-terminated UTF-8 text as wide characters into `out` (a null text
// is the empty text). True when the text was valid UTF-8; false when some
// bytes were not, each of them then being one U+FFFD in `out`.
bool kvUtf8ToWide(const char *text, std::wstring &out);

// A UTF-8 field of `size` bytes (NUL-terminated when shorter) as a wide text,
// read at most `size` bytes, with the same decoding; a null field is empty.
std::wstring kvFieldText(const char *field, size_t size);

// How many of the `length` bytes of the UTF-8 `text` a copy keeps when it may
// hold at most `limit` bytes: all of them when they fit, otherwise `limit`
// bytes less the start of a character the limit would cut.
size_t kvUtf8CutLength(const char *text, size_t length, size_t limit);
