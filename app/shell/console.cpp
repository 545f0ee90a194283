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
