// Script text evaluation and console. kvEvaluateText is declared with the
// bridge (app/bridge.h) and defined in console.cpp. Here: the console
// transcript, the text that kvWriteConsole appends to, one line per call (the
// interface text of the given number in the current language, the detail, a
// line break). The console page of the application shows the transcript; the
// headless runner prints it. The conversions between wide texts and UTF-8 are
// model/text_conversion.h.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "model/text_conversion.h"

// One console line: interface text `text`, then `detail`, then a line feed.
std::wstring kvConsoleLine(int text, const wchar_t *detail);

// Lines a console transcript keeps: the last ones, so that a flood of notes
// (a peer sending thousands of refused commands, a script printing in a
// loop) neither fills the memory nor slows every later line.
constexpr size_t kvConsoleKeptLines = 10000;

// The bookkeeping of a bounded transcript held elsewhere (a text control, a
// string): it follows what is appended and says when and how much of the
// front to replace by a head line telling how many lines were dropped
// (interface text 1185). The transcript then holds that head line and the
// last `keep` whole lines and the line being written. Lines are dropped a
// tenth of `keep` at a time, so each line appended costs the same however
// long the transcript has run.
class kvConsoleTail {
 public:
  explicit kvConsoleTail(size_t keep = kvConsoleKeptLines) : keep_(keep ? keep : 1) {}
  // Follows `text`, appended at the end of the transcript. Returns 0, or
  // the number of characters at the front of the transcript to replace by
  // OUT `head`: `mark` (a prefix the holder puts before every line) then the
  // head line and its line feed.
  size_t Appended(const std::wstring &text, std::wstring *head, const std::wstring &mark = L"");
  // The transcript was emptied.
  void Clear();
  size_t Dropped() const { return dropped_; }

 private:
  size_t keep_;
  std::deque<size_t> lines_;  // lengths of the whole lines held (line feed included), oldest first
  size_t partial_ = 0;        // characters of the line being written
  size_t headLength_ = 0;     // characters of the head line, 0 while none
  size_t dropped_ = 0;        // lines dropped so far
};

class kvConsoleTranscript {
 public:
  // Appends one console line (the oldest lines dropped as kvConsoleTail says).
  void Append(int text, const wchar_t *detail);
  // Empties the transcript (the Open command does).
  void Clear();
  const std::wstring &Text() const { return text_; }

 private:
  std::wstring text_;
  kvConsoleTail tail_;
};

// Raises the soft stack limit of the process to 64 MB when it is lower (and
// the hard limit allows): the main thread's stack then grows that far, so deep
// non-tail recursion in scripts (10,000 calls and more) runs before the
// interpreter's nesting bound stops it. Called once at start-up.
void kvRaiseStackLimit();
