// The words of an HTML page as plain text (see reply_text.h).
#include "reports/html/reply_text.h"

#include <cwctype>

namespace {

// Length of the UTF-8 sequence that `lead` starts; 0 for a byte that starts none.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The character of the `length` bytes at `s` (a whole sequence by its
// lead), or U+FFFD when they are not one (a bad follower, an overlong form,
// a surrogate, beyond U+10FFFF).
wchar_t decode(const unsigned char *s, int length) {
  static const unsigned least[5] = {0, 0, 0x80, 0x800, 0x10000};
  unsigned c = length == 1 ? s[0] : s[0] & (0x7F >> length);
  for (int k = 1; k < length; k++) {
    if ((s[k] & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (s[k] & 0x3F);
  }
  if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  return static_cast<wchar_t>(c);
}

bool isBlock(const std::wstring &name) {
  static const wchar_t *const blocks[] = {L"p",     L"div", L"tr",  L"li", L"ul", L"ol", L"table", L"hr",
                                          L"h1",    L"h2",  L"h3",  L"h4", L"h5", L"h6", L"pre",   L"blockquote",
                                          L"title", L"dl",  L"dt",  L"dd", L"center", L"form", L"body"};
  for (const wchar_t *b : blocks)
    if (name == b) return true;
  return false;
}

// Longest entity or tag name kept: a longer one is not one we know.
constexpr size_t kHeldNameLimit = 16;

}  // namespace

void kvReplyText::Feed(const char *bytes, size_t count) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(bytes);
  size_t k = 0;
  // A character begun by the previous slice.
  while (!partial.empty() && k < count) {
    const int length = sequenceLength(static_cast<unsigned char>(partial[0]));
    if ((s[k] & 0xC0) != 0x80) {  // not a follower: the held bytes were no character
      Take(0xFFFD);
      partial.clear();
      break;
    }
    partial += static_cast<char>(s[k++]);
    if (static_cast<int>(partial.size()) == length) {
      Take(decode(reinterpret_cast<const unsigned char *>(partial.data()), length));
      partial.clear();
    }
  }
  while (k < count) {
    const int length = sequenceLength(s[k]);
    if (length == 0) {
      Take(0xFFFD);
      k++;
      continue;
    }
    if (k + length > count) {  // cut by the slice: read with the next one
      partial.assign(reinterpret_cast<const char *>(s + k), count - k);
      for (size_t f = 1; f < partial.size(); f++)
        if ((static_cast<unsigned char>(partial[f]) & 0xC0) != 0x80) {  // already broken
          partial.clear();
          break;
        }
      if (partial.empty()) {
        Take(0xFFFD);
        k++;
        continue;
      }
      return;
    }
    // A broken sequence is one U+FFFD for its lead; the reading goes on after it.
    int good = 1;
    while (good < length && (s[k + good] & 0xC0) == 0x80) good++;
    if (good < length) {
      Take(0xFFFD);
      k += good;
      continue;
    }
    Take(decode(s + k, length));
    k += length;
  }
}

void kvReplyText::Finish() {
  if (!partial.empty()) Take(0xFFFD);
  partial.clear();
  if (state == inEntity) EndEntity(false);
  // An unfinished tag is left out, as a browser does.
  state = inText;
  held.clear();
}

void kvReplyText::Take(wchar_t c) {
  switch (state) {
    case inText:
      if (c == L'<') {
        state = inTag;
        held.clear();
      } else if (c == L'&' && !skipping) {
        state = inEntity;
        held.clear();
      } else if (!skipping) {
        Put(c);
      }
      return;
    case inTag:
      if (c == L'>') EndTag();
      else if (held.size() < kHeldNameLimit) held += static_cast<wchar_t>(std::towlower(c));
      return;
    case inEntity:
      if (c == L';') {
        EndEntity(true);
      } else if ((std::iswalnum(c) || c == L'#') && c < 0x80 && held.size() < kHeldNameLimit) {
        held += c;
      } else {
        EndEntity(false);
        Take(c);  // read again as text
      }
      return;
  }
}

void kvReplyText::Put(wchar_t c) {
  if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f') {
    blank = !text.empty() && text.back() != L'\n' && text.back() != L'\t';
    return;
  }
  if (blank) text += L' ';
  blank = false;
  text += c;
}

void kvReplyText::Break() {
  blank = false;
  if (!text.empty() && text.back() != L'\n') text += L'\n';
}

void kvReplyText::EndTag() {
  state = inText;
  // The name: after an optional '/', up to a blank, '/' or the end.
  const bool closing = !held.empty() && held[0] == L'/';
  std::wstring name;
  for (size_t k = closing ? 1 : 0; k < held.size() && std::iswalnum(held[k]); k++) name += held[k];
  if (skipping) {
    if (closing && name == skipEnd) skipping = false;
    return;
  }
  if (!closing && (name == L"script" || name == L"style")) {
    skipping = true;
    skipEnd = name;
    return;
  }
  if (name == L"br") {
    blank = false;
    text += L'\n';
  } else if (isBlock(name)) {
    Break();
  } else if (!closing && (name == L"td" || name == L"th")) {
    blank = false;
    if (!text.empty() && text.back() != L'\n') text += L'\t';
  }
}

void kvReplyText::EndEntity(bool closed) {
  state = inText;
  static const struct {
    const wchar_t *name;
    wchar_t c;
  } named[] = {{L"lt", L'<'}, {L"gt", L'>'}, {L"amp", L'&'}, {L"quot", L'"'}, {L"apos", L'\''}, {L"nbsp", L' '}};
  if (closed) {
    for (const auto &n : named)
      if (held == n.name) return Put(n.c);
    if (held.size() >= 2 && held[0] == L'#') {
      const bool hex = held[1] == L'x' || held[1] == L'X';
      unsigned long value = 0;
      bool any = false, ok = true;
      for (size_t k = hex ? 2 : 1; k < held.size() && ok; k++) {
        const wchar_t d = held[k];
        int digit = d >= L'0' && d <= L'9' ? d - L'0' : hex && d >= L'a' && d <= L'f' ? d - L'a' + 10
                  : hex && d >= L'A' && d <= L'F' ? d - L'A' + 10 : -1;
        if (digit < 0 || value > 0x10FFFF) ok = false;
        else value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit), any = true;
      }
      if (ok && any) {
        const bool valid = value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        return Put(valid ? static_cast<wchar_t>(value) : 0xFFFD);
      }
    }
  }
  // Not an entity we know: as it came.
  Put(L'&');
  for (wchar_t c : held) Put(c);
  if (closed) Put(L';');
}
