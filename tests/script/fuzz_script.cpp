// Fuzz target over the reader and the evaluator: the input is a script text,
// evaluated with echo on through the driver. Every evaluation gets a step
// budget so that script loops end; nothing the text says may crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/bridge.h"
#include "script/cells.h"
#include "script/evaluator.h"
#include "tests/support/recording_bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  init_interpreter();
  std::string text(reinterpret_cast<const char *>(data), size);
  set_evaluation_budget(200000);
  kvEvaluateText(text.c_str(), 1);
  set_evaluation_budget(-1);
  bridge().reset();
  return 0;
}
