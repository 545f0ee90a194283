// Script text evaluation and console: the evaluation driver kvEvaluateText
// and the console transcript.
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

#include <vector>

#include "app/bridge.h"
#include "model/interface_text.h"
#include "model/text_conversion.h"
#include "script/evaluator.h"

std::wstring kvConsoleLine(int text, const wchar_t *detail) {
  std::wstring line = vlGetText(text);
  line += detail ? detail : L"";
  line += L'\n';
  return line;
}

size_t kvConsoleTail::Appended(const std::wstring &text, std::wstring *head, const std::wstring &mark) {
  for (wchar_t c : text) {
    partial_++;
    if (c == L'\n') {
      lines_.push_back(partial_);
      partial_ = 0;
    }
  }
  if (lines_.size() <= keep_ + keep_ / 10) return 0;
  size_t cut = headLength_;
  while (lines_.size() > keep_) {
    cut += lines_.front();
    lines_.pop_front();
    dropped_++;
  }
  *head = mark + kvConsoleLine(1185, L"");
  // The count stands where the text has its number (kept as the language
  // puts it).
  const size_t at = head->find(L"%d");
  if (at != std::wstring::npos) head->replace(at, 2, std::to_wstring(dropped_));
  headLength_ = head->size();
  return cut;
}

void kvConsoleTail::Clear() {
  lines_.clear();
  partial_ = headLength_ = dropped_ = 0;
}

void kvConsoleTranscript::Append(int text, const wchar_t *detail) {
  const std::wstring line = kvConsoleLine(text, detail);
  text_ += line;
  std::wstring head;
  if (const size_t cut = tail_.Appended(line, &head)) text_.replace(0, cut, head);
}

void kvConsoleTranscript::Clear() {
  text_.clear();
  tail_.Clear();
}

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
  if (!kvUtf8ToWide(text, wide)) return;  // text that is not UTF-8 evaluates as the empty text
  size_t length = wide.size();
  while (length > 0 && (wide[length - 1] == L' ' || wide[length - 1] == L'\t' || wide[length - 1] == L'\n' ||
                        wide[length - 1] == L'\r' || wide[length - 1] == L'\f' || wide[length - 1] == L'\v'))
    length--;
  if (length == 0) return;
  std::vector<wchar_t> buffer(wide.begin(), wide.begin() + length);
  buffer.push_back(0);

  evaluate_buffer(buffer.data(), echo);
}
