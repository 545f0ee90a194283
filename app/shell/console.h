// Script text evaluation and console. kvEvaluateText and kvWideToUtf8 are
// declared with the bridge (app/bridge.h) and defined in console.cpp. Here:
// the console transcript, the text that kvWriteConsole appends to, one line per
// call (the interface text of the given number in the current language, the
// detail, a line break), and the UTF-8 form of wide texts. The console page of
// the application shows the transcript; the headless runner prints it.
#pragma once

#include <string>

// One console line: interface text `text`, then `detail`, then a line feed.
std::wstring kvConsoleLine(int text, const wchar_t *detail);

// The UTF-8 form of a wide text, whole (for texts that have no fixed field).
// Code points that are not characters become U+FFFD.
std::string kvWideToUtf8String(const std::wstring &text);

// The UTF-8 text as wide characters; false (and `out` empty) when it is not
// valid UTF-8.
bool kvUtf8ToWide(const char *text, std::wstring &out);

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
