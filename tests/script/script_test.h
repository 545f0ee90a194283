// Helpers of the interpreter's tests: evaluate a wide text the way the driver
// does (reader, eval in the global environment) and read back the console.
#pragma once

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "model/interface_text.h"
#include "script/cells.h"
#include "script/evaluator.h"
#include "app/shell/headless/recording_bridge.h"

// Evaluates every expression of `text` and returns the last value (nil_cell
// when none was read). The console is cleared first.
inline Cell *evaluate(const wchar_t *text) {
  init_interpreter();
  bridge().reset();
  std::vector<wchar_t> buffer(text, text + std::wcslen(text) + 1);
  return evaluate_buffer(buffer.data(), 0);
}

// The interface-text numbers of the console lines written so far.
inline std::vector<int> consoleTexts() {
  std::vector<int> texts;
  for (const auto &line : bridge().console) texts.push_back(line.text);
  return texts;
}

// A compact rendering for assertions: (1 2 . x), "text", #\a, #t, #f,
// numbers with %g, <primitive>, <procedure>.
inline std::string show(Cell *c) {
  auto narrow = [](const wchar_t *w) {
    std::string out;
    for (; *w; w++) out += *w < 0x80 ? static_cast<char>(*w) : '?';
    return out;
  };
  char number[64];
  switch (c->tag) {
    case kEmptyList: return "()";
    case kBoolean: return c == true_cell ? "#t" : "#f";
    case kSymbol: return narrow(c->symbol.name);
    case kNumber: std::snprintf(number, sizeof number, "%g", c->number); return number;
    case kCharacter: return std::string("#\\") + narrow(std::wstring(1, static_cast<wchar_t>(c->character)).c_str());
    case kString: return "\"" + narrow(c->string) + "\"";
    case kPrimitive: return "<primitive>";
    case kProcedure: return "<procedure>";
    case kPair: {
      std::string out = "(" + show(c->pair.car);
      Cell *rest = c->pair.cdr;
      for (int n = 0; rest->tag == kPair && n < 50; rest = rest->pair.cdr, n++) out += " " + show(rest->pair.car);
      if (rest->tag == kPair) return out + " ...)";
      if (rest != nil_cell) out += " . " + show(rest);
      return out + ")";
    }
    default: return "?";
  }
}

inline double numberOf(Cell *c) { return c->tag == kNumber ? c->number : -12345.678; }
