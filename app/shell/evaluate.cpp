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
#include "script/printer.h"
#include "script/reader.h"

void kvEvaluateText(const char *text, int echo) {
  init_interpreter();
  std::wstring wide;
  kvUtf8ToWide(text, wide);  // text that is not UTF-8 evaluates as the empty text
  size_t length = wide.size();
  while (length > 0 && (wide[length - 1] == L' ' || wide[length - 1] == L'\t' || wide[length - 1] == L'\n' ||
                        wide[length - 1] == L'\r' || wide[length - 1] == L'\f' || wide[length - 1] == L'\v'))
    length--;
  if (length == 0) return;
  std::vector<wchar_t> buffer(wide.begin(), wide.begin() + length);
  buffer.push_back(0);

  wchar_t *outerBuffer = knBuffer, *outerPosition = knBufferPos;
  knBuffer = buffer.data();
  knBufferPos = knBuffer;
  // The end of the text is a delimiter, and a text that ends in blanks or a
  // comment is simply used up.
  while (!reader_at_end()) {
    Cell *expression = read_expression();
    if (!expression) break;  // the reader gave up: the rest of the text is dropped
    Cell *value = eval(expression, the_global_environment);
    if (echo == 1) print_value(nil_cell, value);
  }
  knBuffer = outerBuffer;
  knBufferPos = outerPosition;
}
