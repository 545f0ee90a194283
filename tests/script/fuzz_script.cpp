// Fuzz target over the reader and the evaluator: the input is a script text,
// evaluated with echo on through the driver, in the interpreter state that
// earlier inputs left (as a long session does). Every input gets a step budget
// so that script loops end. Inputs that use append are skipped: doubling a
// list in a few steps makes memory, not a fault, the limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/bridge.h"
#include "app/shell/console.h"
#include "script/cells.h"
#include "script/evaluator.h"
#include "app/shell/headless/recording_bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  if (text.find("\xd8\xb6\xd9\x85") != std::string::npos) return 0;  // ضم
  init_interpreter();
  set_evaluation_budget(10000);
  kvEvaluateText(text.c_str(), 1);
  set_evaluation_budget(-1);
  // The console lines as the console page would show them.
  kvConsoleTranscript transcript;
  for (const auto &line : bridge().console) transcript.Append(line.text, line.line.c_str());
  bridge().reset();
  return 0;
}
