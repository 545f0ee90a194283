// The evaluation driver: kvEvaluateText reads and evaluates a UTF-8 script
// text expression by expression in the global environment. It is re-entrant:
// a text evaluated from inside another (a refresh running "(model)", a
// procedure attribute, a performer) saves and restores the reader's buffer and
// position, so the outer text goes on with its next expression afterwards.
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/shell/console.h"
#include "script/cells.h"
#include "script/evaluator.h"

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
