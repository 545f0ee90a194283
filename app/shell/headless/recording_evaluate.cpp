// Recording stand-in for the script evaluation driver, for test executables
// that do not link the interpreter: it records the text and hands it to the
// test's own stand-in when one is set. Executables that link kv_shell get the
// real driver instead and must not link this file.
#include "app/bridge.h"
#include "app/shell/headless/recording_bridge.h"

void kvEvaluateText(const char *text, int) {
  bridge().evaluations.push_back(text ? text : "");
  if (bridge().evaluate) bridge().evaluate(text);
}
