// The collaboration relay's wire format. See app/shell/relay.h.
#include "app/shell/relay.h"

#include <algorithm>
#include <cstring>

#include "model/interface_text.h"
#include "model/text_conversion.h"
#include "reports/html/report_frame.h"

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

// A strict reader of one command a peer may send, over its UTF-8 bytes
// between blanks at either end: nothing is copied or decoded on the way, so a
// long foreign text is refused at its first byte out of place.
struct Cursor {
  const std::string &text;
  size_t at, end;

  explicit Cursor(const std::string &text) : text(text), at(0), end(text.size()) {
    static const char blanks[] = " \t\n\v\f\r";
    while (at < end && std::strchr(blanks, text[at])) at++;
    while (end > at && std::strchr(blanks, text[end - 1])) end--;
  }
  bool literal(const char *word) {
    const size_t n = std::strlen(word);
    if (end - at < n || text.compare(at, n, word) != 0) return false;
    at += n;
    return true;
  }
  bool integer() {
    size_t p = at;
    if (p < end && text[p] == '-') p++;
    const size_t digits = p;
    while (p < end && text[p] >= '0' && text[p] <= '9' && p - digits < 10) p++;
    if (p == digits || (p < end && text[p] >= '0' && text[p] <= '9')) return false;
    at = p;
    return true;
  }
  // " n" repeated exactly `count` times.
  bool integers(int count) {
    for (int i = 0; i < count; i++)
      if (!literal(" ") || !integer()) return false;
    return true;
  }
  // A string literal of a user's name (see kvIsPeerCommand).
  bool name() {
    if (!literal("\"")) return false;
    std::string value;
    while (at < end && text[at] != '"') {
      char c = text[at];
      if (c == '\\') {
        if (at + 1 >= end || (text[at + 1] != '"' && text[at + 1] != '\\')) return false;
        c = text[++at];
      } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        return false;
      }
      value += c;
      at++;
      if (value.size() > 255) return false;
    }
    if (at >= end || value.empty()) return false;
    at++;
    std::wstring wide;
    return kvUtf8ToWide(value.c_str(), wide);
  }
  // The command ends here.
  bool close() { return literal(")") && at == end; }
};

bool journalCommand(const std::string &text) {
  if (Cursor c(text); c.literal("(إعادة") && c.close()) return true;
  if (Cursor c(text); c.literal("(إلغاء") && c.close()) return true;
  if (Cursor c(text); c.literal("(هندسي") && c.integers(4) && c.close()) return true;
  if (Cursor c(text); c.literal("(حذف_مقبض") && c.integers(2) && c.close()) return true;
  Cursor c(text);
  if (!c.literal("(حذف") || !c.integers(1)) return false;
  while (c.at < c.end && text[c.at] == ' ')
    if (!c.integers(1)) return false;
  return c.close();
}

bool userCommand(const std::string &text) {
  if (Cursor c(text); c.literal("(ربط_مستخدم ") && c.name() && c.integers(4) && c.close()) return true;
  Cursor c(text);
  return c.literal("(تحديث_مستخدم") && c.integers(2) && c.close();
}

}  // namespace

bool kvIsJournalCommand(const std::wstring &text) { return journalCommand(kvWideToUtf8String(text)); }

bool kvIsPeerCommand(const std::string &text) { return journalCommand(text) || userCommand(text); }

std::wstring kvRefusedCommandDetail(const std::string &text) {
  // No character takes more than 4 bytes: the shown characters and the one
  // after them (which says whether there are more) lie in the first bytes.
  std::wstring shown = kvFieldText(text.data(), std::min(text.size(), 4 * (kvRefusedShown + 1)));
  const bool more = shown.size() > kvRefusedShown || text.size() > 4 * (kvRefusedShown + 1);
  if (shown.size() > kvRefusedShown) shown.resize(kvRefusedShown);
  for (wchar_t &c : shown)
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) c = L'\xFFFD';
  if (more) shown += L'\x2026';
  return shown + L" (" + std::to_wstring(text.size()) + L" " + vlGetText(1119) + L")";
}
