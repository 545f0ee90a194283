// Script text evaluation and console: the evaluation driver kvEvaluateText,
// the console transcript and the conversions between wide texts and UTF-8.
// kvWideToUtf8 (bounded, for the model's fixed fields) and kvWideToUtf8String
// share one encoder of a code point.
//
// kvEvaluateText reads and evaluates a UTF-8 script text expression by
// expression in the global environment. It is re-entrant: a text evaluated
// from inside another (a refresh running "(model)", a procedure attribute, a
// performer) saves and restores the reader's buffer and position, so the outer
// text goes on with its next expression afterwards. It lives in this file, with
// what every user of the driver also calls, because the recording stand-in of
// the bridge carries a weak kvEvaluateText: the strong one here must be linked
// whenever this file is.
#include "app/shell/console.h"

#include <sys/resource.h>

#include <cstring>
#include <vector>

#include "app/bridge.h"
#include "model/interface_text.h"
#include "script/evaluator.h"

// UTF-8 bytes of one code point into `out` (room for 4); a value that is not
// a character (negative, a surrogate, past U+10FFFF) encodes U+FFFD.
static int encodeUtf8(wchar_t character, char *out) {
  long c = static_cast<long>(character);
  if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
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

int kvWideToUtf8(char *out, size_t size, const wchar_t *text) {
  if (!out || size == 0) return 0;
  size_t used = 0;
  for (const wchar_t *p = text ? text : L""; *p; p++) {
    char bytes[4];
    int n = encodeUtf8(*p, bytes);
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
    out.append(bytes, encodeUtf8(c, bytes));
  }
  return out;
}

bool kvUtf8ToWide(const char *text, std::wstring &out) {
  out.clear();
  const auto *p = reinterpret_cast<const unsigned char *>(text ? text : "");
  while (*p) {
    unsigned long c = *p;
    int extra;
    unsigned long minimum;
    if (c < 0x80) {
      extra = 0, minimum = 0;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, minimum = 0x80, c &= 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, minimum = 0x800, c &= 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, minimum = 0x10000, c &= 0x07;
    } else {
      out.clear();
      return false;
    }
    p++;
    for (int i = 0; i < extra; i++, p++) {
      if ((*p & 0xC0) != 0x80) {  // also stops at the terminator
        out.clear();
        return false;
      }
      c = (c << 6) | (*p & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.clear();
      return false;
    }
    out += static_cast<wchar_t>(c);
  }
  return true;
}

std::wstring kvConsoleLine(int text, const wchar_t *detail) {
  std::wstring line = vlGetText(text);
  line += detail ? detail : L"";
  line += L'\n';
  return line;
}

void kvConsoleTranscript::Append(int text, const wchar_t *detail) { text_ += kvConsoleLine(text, detail); }

void kvConsoleTranscript::Clear() { text_.clear(); }

void kvRaiseStackLimit() {
  const rlim_t wanted = 64UL * 1024 * 1024;
  struct rlimit limit {};
  if (getrlimit(RLIMIT_STACK, &limit) != 0) return;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    limit.rlim_cur = (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted) ? wanted : limit.rlim_max;
    setrlimit(RLIMIT_STACK, &limit);
  }
}

void kvEvaluateText(const char *text, int echo) {
  std::wstring wide;
  kvUtf8ToWide(text, wide);  // text that is not UTF-8 evaluates as the empty text
  size_t length = wide.size();
  while (length > 0 && (wide[length - 1] == L' ' || wide[length - 1] == L'\t' || wide[length - 1] == L'\n' ||
                        wide[length - 1] == L'\r' || wide[length - 1] == L'\f' || wide[length - 1] == L'\v'))
    length--;
  if (length == 0) return;
  std::vector<wchar_t> buffer(wide.begin(), wide.begin() + length);
  buffer.push_back(0);

  evaluate_buffer(buffer.data(), echo);
}
