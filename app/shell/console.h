// Script text evaluation and console. kvEvaluateText is declared with the
// bridge (app/bridge.h) and defined in console.cpp. Here: the console
// transcript, the text that kvWriteConsole appends to, one line per call (the
// interface text of the given number in the current language, the detail, a
// line break). The console page of the application shows the transcript; the
// headless runner prints it. The conversions between wide texts and UTF-8 are
// model/text_conversion.h.
#pragma once

#include <string>

#include "model/text_conversion.h"

// One console line: interface text `text`, then `detail`, then a line feed.
std::wstring kvConsoleLine(int text, const wchar_t *detail);

class kvConsoleTranscript {
 public:
  // Appends one console line.
  void Append(int text, const wchar_t *detail);
  // Empties the transcript (the Open command does).
  void Clear();
  const std::wstring &Text() const { return text_; }

 private:
  std::wstring text_;
};

// Raises the soft stack limit of the process to 64 MB when it is lower (and
// the hard limit allows): the main thread's stack then grows that far, so deep
// non-tail recursion in scripts (10,000 calls and more) runs before the
// interpreter's nesting bound stops it. Called once at start-up.
void kvRaiseStackLimit();
