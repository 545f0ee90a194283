// The collaboration relay's wire format. See app/shell/relay.h.
#include "app/shell/relay.h"

#include <cstring>
#include <cwctype>

int kvRelayPort = 3000;

std::string kvEncodeFrame(unsigned char tag, const std::string &text) {
  const uint32_t n = static_cast<uint32_t>(text.size() + 1);
  std::string frame;
  frame.reserve(5 + n);
  frame.push_back(static_cast<char>(tag));
  for (int i = 0; i < 4; i++) frame.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  frame.append(text);
  frame.push_back('\0');
  return frame;
}

kvRelayDecoder::Result kvRelayDecoder::Next(std::string *command) {
  if (Pending() == 0) return kvNeedMore;
  const unsigned char tag = static_cast<unsigned char>(buffer_[start_]);
  if (tag != kvRelayCommand) {
    start_++;
  } else {
    if (Pending() < 5) return kvNeedMore;
    uint32_t raw = 0;
    for (int i = 0; i < 4; i++) raw |= static_cast<uint32_t>(static_cast<unsigned char>(buffer_[start_ + 1 + i])) << (8 * i);
    const int32_t n = static_cast<int32_t>(raw);
    if (n <= 0 || n > kvRelayMaxPayload) return kvMalformed;
    if (Pending() < 5 + static_cast<size_t>(n)) return kvNeedMore;
    const char *payload = buffer_.data() + start_ + 5;
    // The text ends at its NUL; a payload without one ends at its length.
    const void *nul = std::memchr(payload, '\0', static_cast<size_t>(n));
    command->assign(payload, nul ? static_cast<const char *>(nul) - payload : static_cast<size_t>(n));
    start_ += 5 + static_cast<size_t>(n);
  }
  // Drop what was read once it is most of the buffer.
  if (start_ > 4096 && start_ * 2 > buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return tag == kvRelayCommand ? kvCommand : kvSkipped;
}

namespace {

// A strict reader of one journal command.
struct Cursor {
  const std::wstring &text;
  size_t at;
  bool literal(const wchar_t *word) {
    const size_t n = std::wcslen(word);
    if (text.compare(at, n, word) != 0) return false;
    at += n;
    return true;
  }
  bool integer() {
    size_t p = at;
    if (p < text.size() && text[p] == L'-') p++;
    const size_t digits = p;
    while (p < text.size() && text[p] >= L'0' && text[p] <= L'9' && p - digits < 10) p++;
    if (p == digits || (p < text.size() && text[p] >= L'0' && text[p] <= L'9')) return false;
    at = p;
    return true;
  }
  // " n" repeated exactly `count` times.
  bool integers(int count) {
    for (int i = 0; i < count; i++)
      if (!literal(L" ") || !integer()) return false;
    return true;
  }
};

}  // namespace

bool kvIsJournalCommand(const std::wstring &raw) {
  size_t first = 0, last = raw.size();
  while (first < last && std::iswspace(raw[first])) first++;
  while (last > first && std::iswspace(raw[last - 1])) last--;
  const std::wstring text = raw.substr(first, last - first);
  if (text == L"(إعادة)" || text == L"(إلغاء)") return true;
  {
    Cursor c{text, 0};
    if (c.literal(L"(هندسي") && c.integers(4) && c.literal(L")") && c.at == text.size()) return true;
  }
  {
    Cursor c{text, 0};
    if (c.literal(L"(حذف_مقبض") && c.integers(2) && c.literal(L")") && c.at == text.size()) return true;
  }
  {
    Cursor c{text, 0};
    if (c.literal(L"(حذف") && c.integers(1)) {
      while (c.at < text.size() && text[c.at] == L' ')
        if (!c.integers(1)) return false;
      return c.literal(L")") && c.at == text.size();
    }
  }
  return false;
}
