// Wide (UTF-32) and UTF-8 texts (see text_conversion.h).
#include "model/text_conversion.h"

#include <cstring>

namespace {

// Converts between wide characters and UTF-8 through two helpers: encode turns one code point into
// bytes, and decode turns a run of bytes into a wide string. Both put this replacement character
// where the input is not a valid character and carry on. The functions around them differ in what
// bounds the text: a fixed buffer, a NUL or a field size. kvUtf8CutLength converts nothing and
// only finds where bytes may be cut.
constexpr wchar_t replacement = 0xFFFD;

// UTF-8 bytes of one code point into `out` (room for 4); the byte count.
int encode(wchar_t character, char *out) {
  long c = static_cast<long>(character);
  if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement;
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  // For example U+20AC becomes E2 82 AC: its top 4 bits, then two groups of 6.
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Appends the `length` bytes of `text` decoded to `out`; false when some
// bytes were not UTF-8 (each became one U+FFFD).
bool decode(const unsigned char *text, size_t length, std::wstring &out) {
  static const unsigned long smallest[4] = {0, 0x80, 0x800, 0x10000};
  bool valid = true;
  for (size_t i = 0; i < length;) {
    const unsigned char b = text[i];
    // The lead byte gives the number of continuation bytes; -1 marks a stray continuation byte or
    // a value from F8 up.
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < length;
    // The mask keeps the lead byte's own bits: 0x1F with one extra byte, 0x0F with two, 0x07 with
    // three.
    unsigned long code = extra <= 0 ? b : b & (0x3F >> extra);
    for (int k = 1; ok && k <= extra; k++) {
      if ((text[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        code = (code << 6) | (text[i + k] & 0x3F);
    }
    // Refuses overlong forms too: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    if (ok && (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) ok = false;
    if (!ok) {
      out += replacement;
      valid = false;
      // Steps over one byte only, so E2 41 gives U+FFFD and then A.
      i++;
      continue;
    }
    out += static_cast<wchar_t>(code);
    i += static_cast<size_t>(extra) + 1;
  }
  return valid;
}

}  // namespace

int kvWideToUtf8(char *out, size_t size, const wchar_t *text) {
  if (!out || size == 0) return 0;
  size_t used = 0;
  for (const wchar_t *p = text ? text : L""; *p; p++) {
    char bytes[4];
    const int n = encode(*p, bytes);
    if (used + n > size - 1) {  // cut before a character that does not fit
      out[used] = 0;
      return 0;
    }
    std::memcpy(out + used, bytes, n);
    used += n;
  }
  out[used] = 0;
  return 1;
}

std::string kvWideToUtf8String(const std::wstring &text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    char bytes[4];
    out.append(bytes, encode(c, bytes));
  }
  return out;
}

bool kvUtf8ToWide(const char *text, std::wstring &out) {
  out.clear();
  if (!text) return true;
  return decode(reinterpret_cast<const unsigned char *>(text), std::strlen(text), out);
}

std::wstring kvFieldText(const char *field, size_t size) {
  std::wstring out;
  if (field) decode(reinterpret_cast<const unsigned char *>(field), strnlen(field, size), out);
  return out;
}

size_t kvUtf8CutLength(const char *text, size_t length, size_t limit) {
  if (length <= limit) return length;
  // text[n] is the first byte dropped; while it is a continuation byte the cut lies inside a
  // character. With E2 82 AC and a limit of 2, n goes from 2 to 0.
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
  return n;
}
